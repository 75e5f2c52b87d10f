#include "collops/RMetaVarInfoSet.h"

#include "collection/QELCompositeLabel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using V = QELVariable;
using S = RMetaVarInfoSet;
} // namespace

TEST(RMetaVarInfoSet, MandatoryEntries)
{
    const S set(S::Mandatory);
    struct
    {
        const char* label;
        const char* units;
        V::VarType varType;
        V::ValueType valueType;
        int bytes;
        int decimals;
    } expected[] = {
        {"Cruise", "", V::METACRUISE, V::INDEXED_TEXT, 4, 0},
        {"Station", "", V::METASTATION, V::TEXT, 21, 0},
        {"Type", "", V::METATYPE, V::TEXT, 2, 0},
        {"Longitude", "degrees_east", V::METALONGITUDE, V::FLOAT, 4, 3},
        {"Latitude", "degrees_north", V::METALATITUDE, V::FLOAT, 4, 3},
        {"Year", "", V::METAYEAR, V::SHORT, 2, 0},
        {"Month", "", V::METAMONTH, V::BYTE, 1, 0},
        {"Day", "", V::METADAY, V::BYTE, 1, 0},
        {"Hour", "", V::METAHOUR, V::BYTE, 1, 0},
        {"Minute", "", V::METAMINUTE, V::BYTE, 1, 0},
        {"Second", "", V::METASECOND, V::FLOAT, 4, 0},
        {"Accession Number", "", V::METAACCESSIONNUMBER, V::UNSIGNED_INTEGER, 4, 0},
    };
    ASSERT_EQ(set.size(), 12);
    for (int i = 0; i < 12; ++i) {
        const RMetaVarInfo& info = set.at(i);
        EXPECT_EQ(info.label, expected[i].label);
        EXPECT_EQ(info.units, expected[i].units) << i;
        EXPECT_EQ(info.varType, expected[i].varType) << i;
        EXPECT_EQ(set.varTypeAt(i), expected[i].varType) << i;
        EXPECT_EQ(info.valueType, expected[i].valueType) << i;
        EXPECT_EQ(info.byteSize, expected[i].bytes) << i;
        EXPECT_EQ(info.decimalCount, expected[i].decimals) << i;
        EXPECT_EQ(info.qfSetID, QELQualityFlagSet::QEL) << i;
        EXPECT_EQ(info.conversionType, 0) << i;
        // The list position is the mandatory meta-variable id.
        EXPECT_EQ(V::metaVarIDByVarType(info.varType), i);
    }
    EXPECT_EQ(set.firstIndexOf(V::METADAY), 7);
    EXPECT_EQ(set.firstIndexOf(V::METAYEAR), 5);
    EXPECT_EQ(set.firstIndexOf(V::METABOTDEPTH), -1);
}

TEST(RMetaVarInfoSet, SelectionsAndTables)
{
    struct
    {
        S::Selection selection;
        int size;
    } sizes[] = {{S::Selection(), 0},
                 {S::Mandatory, 12},
                 {S::Optional, 23},
                 {S::Aliases, 40},
                 {S::Mandatory | S::Optional, 35},
                 {S::Optional | S::Aliases, 63},
                 {S::Mandatory | S::Optional | S::Aliases, 75}};
    for (const auto& c : sizes)
        EXPECT_EQ(S(c.selection).size(), c.size) << int(c.selection);

    const S none {S::Selection()};
    for (V::VarType t : {V::METACRUISE, V::METABOTDEPTH, V::METABASIC}) {
        EXPECT_EQ(none.firstIndexOf(t), -1);
        EXPECT_EQ(none.firstMetaVariableOf(t), nullptr);
    }

    const S mandOpt(S::Mandatory | S::Optional);
    EXPECT_EQ(mandOpt.at(12).label, "LOCAL_CDI_ID");
    EXPECT_EQ(mandOpt.at(34).label, "SECT_ID");
    EXPECT_EQ(mandOpt.at(34).varType, V::METABASIC);

    const S optAlias(S::Optional | S::Aliases);
    EXPECT_EQ(optAlias.indexListFor(V::METABOTDEPTH), QList<int>({2, 3, 4}));
    EXPECT_EQ(optAlias.at(23).label, "mon/day/yr");
    EXPECT_EQ(optAlias.at(23).conversionType, -1);
    // Eight date layouts, each with its year entry first.
    EXPECT_EQ(optAlias.indexListFor(V::METAYEAR), QList<int>({23, 26, 29, 38, 41, 44, 47, 50}));
    EXPECT_EQ(optAlias.indexListFor(V::METASECOND), QList<int>({36, 37, 55, 58}));

    const S optional(S::Optional);
    struct
    {
        int index;
        const char* label;
        const char* units;
        V::VarType varType;
        V::ValueType valueType;
        QELQualityFlagSet::QFSetID scheme;
    } optionals[] = {
        {1, "EDMO_code", "", V::METAEDMOCODE, V::INTEGER, QELQualityFlagSet::QEL},
        {5, "Data Type", "", V::METAGTSPPDATATYPE, V::INDEXED_TEXT, QELQualityFlagSet::GTSPP},
        {6, "Originator's Cruise", "", V::METAORIGCRUISE, V::INDEXED_TEXT, QELQualityFlagSet::WOD},
        {10, "Instrument Depth", "m", V::METASENSORDEPTH, V::INDEXED_TEXT, QELQualityFlagSet::GTSPP},
        {11, "Duration", "days", V::METADURATION, V::INTEGER, QELQualityFlagSet::GTSPP},
        {15, "P01 Contributor Codes", "", V::METASDNP01CONTRIBUTORCODES, V::INDEXED_TEXT,
         QELQualityFlagSet::SEADATANET},
        {21, "Cruise Report", "", V::METACRUISEREPORTLINK, V::INDEXED_TEXT, QELQualityFlagSet::QEL},
    };
    for (const auto& c : optionals) {
        const RMetaVarInfo& info = optional.at(c.index);
        EXPECT_EQ(info.label, c.label);
        EXPECT_EQ(info.units, c.units) << c.label;
        EXPECT_EQ(info.varType, c.varType) << c.label;
        EXPECT_EQ(info.valueType, c.valueType) << c.label;
        EXPECT_EQ(info.byteSize, 4) << c.label;
        EXPECT_EQ(info.qfSetID, c.scheme) << c.label;
    }

    const S aliases(S::Aliases);
    struct
    {
        int index;
        const char* label;
        V::VarType varType;
        V::ValueType valueType;
        int bytes;
        int conversion;
    } aliasCases[] = {
        {2, "mon/day/yr", V::METADAY, V::BYTE, 1, -1},     {6, "yyyy-mm-dd", V::METAYEAR, V::SHORT, 2, 52},
        {9, "yyyy-mm-ddthh", V::METAHOUR, V::BYTE, 1, 52}, {14, "yyyy-mm-dd hh:mm:ss", V::METASECOND, V::FLOAT, 4, 52},
        {16, "yyyymmdd", V::METAMONTH, V::BYTE, 1, 2},     {21, "ddmmyyyy", V::METAYEAR, V::SHORT, 2, 51},
        {29, "yyyy/mm/dd", V::METADAY, V::BYTE, 1, 54},    {32, "hh:mm", V::METASECOND, V::FLOAT, 4, 40},
        {34, "hhmm", V::METAMINUTE, V::BYTE, 1, 18},       {36, "Lon", V::METALONGITUDE, V::FLOAT, 4, 0},
        {37, "Lat", V::METALATITUDE, V::FLOAT, 4, 0},      {38, "EXPOCODE", V::METACRUISE, V::INDEXED_TEXT, 4, 0},
        {39, "STNNBR", V::METASTATION, V::TEXT, 21, 0},
    };
    for (const auto& c : aliasCases) {
        const RMetaVarInfo& info = aliases.at(c.index);
        EXPECT_EQ(info.label, c.label) << c.index;
        EXPECT_EQ(info.varType, c.varType) << c.index;
        EXPECT_EQ(info.valueType, c.valueType) << c.index;
        EXPECT_EQ(info.byteSize, c.bytes) << c.index;
        EXPECT_EQ(info.conversionType, c.conversion) << c.index;
    }
    EXPECT_EQ(aliases.at(36).decimalCount, 3);
    EXPECT_EQ(aliases.infoListFor(V::METALATITUDE).size(), 1);
}

TEST(RMetaVarInfoSet, MatchingColumnLabels)
{
    const S all(S::Mandatory | S::Optional | S::Aliases);
    const S optional(S::Optional);
    const S aliases(S::Aliases);
    struct
    {
        const S* set;
        const char* label;
        bool exact;
        QList<int> indexes;
    } cases[] = {
        {&all, "cruise", true, {0}},
        {&all, "Bot. Depth [m]", true, {14}},
        {&all, "Bot. Depth", true, {16}},
        {&all, "Bot. Depth [m]", false, {14, 16}},
        {&all, "Longitude [degrees_east]", true, {3, 71}},
        {&all, "Longitude [degrees_east]", false, {3, 71}},
        {&all, "Longitude", true, {3, 71}},
        // A special form is matched by prefix even when exactness is asked.
        {&all, "LAT (deg)", true, {72}},
        {&all, "latitude", true, {4, 72}},
        {&all, "yyyy-mm-ddThh:mm:ss", true, {41, 42, 43, 44, 46, 48}},
        {&aliases, "mon/day/yr", false, {0, 1, 2}},
        {&aliases, "mon/day/yr", true, {0, 1, 2}},
        {&aliases, "HHMM", true, {33, 34, 35}},
        {&aliases, "hh:mm:ss", false, {30, 31, 32}},
        {&optional, "Depth", false, {}},
        {&optional, "Bot", false, {}},
        {&all, "Station label", true, {}},
        {&all, "Station label", false, {1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.set->matchingIndexList(c.label, c.exact), c.indexes) << c.label << " " << c.exact;
        EXPECT_EQ(c.set->firstMatchingIndex(c.label, c.exact), c.indexes.isEmpty() ? -1 : c.indexes.first()) << c.label;
    }
}

// An exact match is every entry whose full label equals the column label but for case, as a
// comparison of each finds them: in other cases, with letters that fold to ASCII ones, with a
// lone surrogate.
TEST(RMetaVarInfoSet, ExactMatchesAsTheComparisonFindsThem)
{
    const S all(S::Mandatory | S::Optional | S::Aliases);
    QStringList fullLabels;
    for (int i = 0; i < all.size(); ++i)
        fullLabels << QELCompositeLabel(all.at(i).label, all.at(i).units).label();
    QStringList labels;
    for (const QString& full : fullLabels) {
        QString longS = full.toLower();
        longS.replace(QLatin1Char('s'), QChar(0x017f));
        QString kelvin = full.toUpper();
        kelvin.replace(QLatin1Char('K'), QChar(0x212a));
        labels << full << full.toUpper() << full.toLower() << longS << kelvin << full + QLatin1Char(' ')
               << full.left(full.size() - 1) << full + QChar(0xd800) << QChar(0xdc00) + full;
    }
    labels << QString() << QStringLiteral("Stat\u0130on");
    for (const QString& label : labels) {
        if (label.startsWith(QLatin1String("yyyy-mm-dd"), Qt::CaseInsensitive)
            || label.startsWith(QLatin1String("lon"), Qt::CaseInsensitive)
            || label.startsWith(QLatin1String("lat"), Qt::CaseInsensitive))
            continue; // special forms, matched by prefix
        QList<int> expected;
        for (int i = 0; i < fullLabels.size(); ++i)
            if (label.compare(fullLabels.at(i), Qt::CaseInsensitive) == 0)
                expected << i;
        EXPECT_EQ(all.matchingIndexList(label, true), expected) << label.toStdString();
    }
}

TEST(RMetaVarInfoSet, BuildingMetaVariables)
{
    struct
    {
        CollectionFormat format;
        int count;
        V::ValueType cruiseType;
        int cruiseBytes;
    } cases[] = {{QELCF6, 12, V::INDEXED_TEXT, 4},
                 {QELCF5, 11, V::TEXT, 21},
                 {NETCDF, 11, V::TEXT, 81},
                 {QELGENERIC, 11, V::INDEXED_TEXT, 4},
                 {static_cast<CollectionFormat>(0), 11, V::INDEXED_TEXT, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(S::mandatoryMetaVarCount(c.format), c.count);
        QELVarPtrList vars = S::mandatoryMetaVars(c.format);
        ASSERT_EQ(vars.size(), c.count);
        EXPECT_EQ(vars.at(0)->valueType(), c.cruiseType) << c.format;
        EXPECT_EQ(vars.at(0)->valueByteSize(), c.cruiseBytes) << c.format;
        EXPECT_EQ(vars.at(3)->fullLabel(), "Longitude [degrees_east]");
        EXPECT_EQ(vars.at(3)->decimalCount(), 3);
        EXPECT_EQ(vars.at(5)->type(), V::METAYEAR);
        EXPECT_EQ(vars.at(5)->valueByteSize(), 2);
        EXPECT_EQ(vars.at(10)->nameLabel(), "Second");
        vars.clear();
    }

    QELVarPtrList minMax = S::primaryVarMinMaxVars();
    ASSERT_EQ(minMax.size(), 2);
    EXPECT_EQ(minMax.at(0)->fullLabel(), "PrimaryVarMin");
    EXPECT_EQ(minMax.at(0)->type(), V::METAPRIMVARMIN);
    EXPECT_EQ(minMax.at(1)->type(), V::METAPRIMVARMAX);
    EXPECT_EQ(minMax.at(1)->decimalCount(), 2);
    EXPECT_EQ(minMax.at(1)->valueType(), V::FLOAT);
    minMax.clear();

    std::unique_ptr<V> botDepth(S::bottomDepthVar());
    EXPECT_EQ(botDepth->fullLabel(), "Bot. Depth [m]");
    EXPECT_EQ(botDepth->type(), V::METABOTDEPTH);
    EXPECT_EQ(botDepth->decimalCount(), 0);

    const S optional(S::Optional);
    std::unique_ptr<V> dataType(optional.metaVariableAt(5));
    EXPECT_EQ(dataType->nameLabel(), "Data Type");
    EXPECT_EQ(dataType->qfSet().setID(), QELQualityFlagSet::GTSPP);
    EXPECT_EQ(dataType->valueType(), V::INDEXED_TEXT);
    std::unique_ptr<V> edmo(optional.firstMetaVariableOf(V::METAEDMOCODE));
    EXPECT_EQ(edmo->valueType(), V::INTEGER);
}
