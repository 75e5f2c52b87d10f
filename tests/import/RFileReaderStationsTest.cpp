/*
 * Checks what an import reader does with stations once its columns are connected. One group
 * decides whether two rows belong to the same station, using the connected meta variables and the
 * tolerances for position and time, and completes a partial time of day. Another converts
 * pressure, depth and temperature in the station's containers, which needs the latitude, the key
 * variables and a reader flag. The last unpacks a connection into separate parameters for the
 * target, the source column and the default. Connections are set on the reader first, because
 * comparison, conversion and unpacking look them up there.
 */
#include "import/RFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RKeyVarInfo.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "science/EOS80.h"
#include "util/RMessageList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ReaderTestSupport.h"

namespace {
using V = QELVariable;
using QF = QELQualityFlagSet;
constexpr double miss = QEL::missDOUBLE;

// A row of one station: 1 May 2020 12:00:00 at 10 E, 50 N.
RCoreMetaData row()
{
    RCoreMetaData c;
    c.localCdiId = "id";
    c.cruise = "C";
    c.station = "S";
    c.type = "B";
    c.year = 2020;
    c.month = 5;
    c.day = 1;
    c.hour = 12;
    c.minute = 0;
    c.second = 0;
    c.longitude = 10;
    c.latitude = 50;
    return c;
}

const QList<int> allKeys = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

QList<int> without(QList<int> keys, std::initializer_list<int> gone)
{
    for (int k : gone)
        keys.removeAll(k);
    return keys;
}

// Pressure, depth, temperature, salinity, and a text column.
QELCollectionInfo profileDescription()
{
    // The order sets the keys used in the tests: 0 pressure, 1 depth, 2 temperature, 3 salinity, 4
    // text. Variables 2 and 4 have flag schemes other than QEL, so parameters read from the wrong
    // variable show up.
    QELVarPtrList dataVars;
    dataVars.append(new V("Pressure", "dbar", V::BASIC, 1, V::FLOAT, 21, QF::QEL));
    dataVars.append(new V("Depth", "m", V::BASIC, 1, V::FLOAT, 21, QF::QEL));
    dataVars.append(new V("Temperature", "degC", V::BASIC, 3, V::DOUBLE, 21, QF::ARGO));
    dataVars.append(new V("Salinity", "psu", V::BASIC, 3, V::FLOAT, 21, QF::QEL));
    dataVars.append(new V("Label", "", V::BASIC, 0, V::TEXT, 12, QF::WOCEBOTTLE));
    QELVarPtrList metaVars;
    metaVars.append(new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21, QF::QEL));
    metaVars.append(new V("Station", "", V::METASTATION, 0, V::TEXT, 21, QF::QEL));
    return QELCollectionInfo(metaVars, dataVars, 0, {}, QELCollection::Ocean, QELCollection::Profiles, QF::QEL,
                             QF::QEL);
}

// Has no column, because the values to convert already lie in the station's containers and the
// connector only has to name the conversion.
RVarConnector* converting(ConversionType type)
{
    return new RVarConnector(nullptr, type, 1.0, 0.0, RDateTime(), QString());
}
} // namespace

TEST(RFileReaderStations, RowsBelongToOneStationByConnectionsAndTolerances)
{
    // Confirmed means that key 1, the station, is connected. The tolerances then apply: 0.05
    // degrees and 30 minutes pass within 0.1 and 1. Without that key positions and times must be
    // equal, so 30 minutes alone already separate the rows.
    const struct
    {
        const char* what;
        // Keys with a connector. A difference in a field whose key is missing here is ignored, as
        // for the cruise without key 0. LOCAL_CDI_ID is the exception: differing ones separate the
        // rows even with nothing connected.
        QList<int> connected;
        // A null function stands for rows that both lack a date.
        std::function<void(RCoreMetaData&)> changeB;
        // In degrees and hours: 12:00 against a row without hour is 12 hours, so 12 passes and
        // 11.9 does not.
        double positionTolerance, timeTolerance;
        bool same;
    } cases[] = {
        {"confirmed, 0.05 degrees and 30 minutes apart", allKeys,
         [](RCoreMetaData& b) { b.longitude += 0.05, b.latitude -= 0.05, b.minute = 30; }, 0.1, 1, true},
        {"unconfirmed, 0.05 degrees and 30 minutes apart", without(allKeys, {1}),
         [](RCoreMetaData& b) { b.longitude += 0.05, b.latitude -= 0.05, b.minute = 30; }, 0.1, 1, false},
        {"unconfirmed, only 30 minutes apart", without(allKeys, {1}), [](RCoreMetaData& b) { b.minute = 30; }, 0.1, 1,
         false},
        {"unconfirmed, equal", without(allKeys, {1}), [](RCoreMetaData&) {}, 0.1, 1, true},
        {"confirmed, 2 hours apart", allKeys, [](RCoreMetaData& b) { b.hour = 14; }, 0.1, 1, false},
        {"confirmed, latitude 0.2 apart", allKeys, [](RCoreMetaData& b) { b.latitude += 0.2; }, 0.1, 1, false},
        {"other LOCAL_CDI_ID, everything connected", allKeys, [](RCoreMetaData& b) { b.localCdiId = "id2"; }, 1e9, 1e9,
         false},
        {"other LOCAL_CDI_ID, nothing connected", {}, [](RCoreMetaData& b) { b.localCdiId = "id2"; }, 1e9, 1e9, false},
        {"other cruise, connected", allKeys, [](RCoreMetaData& b) { b.cruise = "D"; }, 0.1, 1, false},
        {"other cruise, not connected", without(allKeys, {0}), [](RCoreMetaData& b) { b.cruise = "D"; }, 0.1, 1, true},
        {"other type, connected", allKeys, [](RCoreMetaData& b) { b.type = "C"; }, 0.1, 1, false},
        {"other station, connected", allKeys, [](RCoreMetaData& b) { b.station = "T"; }, 0.1, 1, false},
        {"other station, not connected", without(allKeys, {1}), [](RCoreMetaData& b) { b.station = "T"; }, 0.1, 1,
         true},
        // The row without hour counts from midnight: 12 hours earlier.
        {"12:00 against no hour, tolerance 12", allKeys, [](RCoreMetaData& b) { b.hour = b.minute = b.second = miss; },
         0.1, 12, true},
        {"12:00 against no hour, tolerance 11.9", allKeys,
         [](RCoreMetaData& b) { b.hour = b.minute = b.second = miss; }, 0.1, 11.9, false},
        {"12:00 against no hour, hour not connected", without(allKeys, {1, 8}),
         [](RCoreMetaData& b) { b.hour = b.minute = miss; }, 0.1, 1, true},
        {"other day, date not connected", without(allKeys, {1, 7}), [](RCoreMetaData& b) { b.day = 2; }, 0.1, 1, true},
        {"one date missing", allKeys, [](RCoreMetaData& b) { b.day = miss; }, 0.1, 1e9, false},
        {"both dates missing, unconfirmed", without(allKeys, {1}), nullptr, 0.1, 1, true},
        {"one longitude missing", allKeys, [](RCoreMetaData& b) { b.longitude = miss; }, 0.1, 1, false},
    };
    for (const auto& c : cases) {
        TestReader reader(nullptr, "a.txt", QString());
        for (int key : c.connected)
            reader.connectTargetMetaVar(key, new RVarConnector("x"));
        RCoreMetaData a = row(), b = row();
        if (c.changeB) {
            c.changeB(b);
        } else {
            a.year = a.month = a.day = b.year = b.month = b.day = miss;
        }
        EXPECT_EQ(reader.compareMetaData(a, b, c.positionTolerance, c.timeTolerance), c.same) << c.what;
        // The order of the rows must not matter, also when the missing value is on the other side.
        EXPECT_EQ(reader.compareMetaData(b, a, c.positionTolerance, c.timeTolerance), c.same) << c.what;
    }
}

TEST(RFileReaderStations, LongitudesAcrossGreenwichAndTheDateLineAreClose)
{
    TestReader reader(nullptr, "a.txt", QString());
    for (int key : allKeys)
        reader.connectTargetMetaVar(key, new RVarConnector("x"));
    const struct
    {
        // Each pair is 0.07 degrees apart the short way round: from 359.95 it is 0.05 to 360 and
        // 0.02 beyond, from 179.99 it is 0.01 to 180 and 0.06 beyond. A plain difference would
        // give 359.93 for the first.
        double a, b;
    } pairs[] = {{359.95, 0.02}, {-0.05, 0.02}, {179.99, -179.94}, {179.99, 180.06}};
    for (const auto& p : pairs) {
        RCoreMetaData a = row(), b = row();
        a.longitude = p.a;
        b.longitude = p.b;
        for (bool swap : {false, true}) {
            const RCoreMetaData& first = swap ? b : a;
            const RCoreMetaData& second = swap ? a : b;
            // The limits lie just above and just below 0.07, which leaves room for rounding and
            // still pins the distance.
            EXPECT_TRUE(reader.compareMetaData(first, second, 0.0701, 1)) << p.a << " " << p.b;
            EXPECT_FALSE(reader.compareMetaData(first, second, 0.0699, 1)) << p.a << " " << p.b;
        }
    }
}

TEST(RFileReaderStations, DayTimeIsCompletedOnlyWithAnHour)
{
    const struct
    {
        double hour, minute, second;
        // Number of fields set to 0: hour 14 alone gives 2, 14:05 gives 1. Without an hour nothing
        // is filled, so minute 30 on its own keeps its missing second.
        int completed;
        double minuteAfter, secondAfter;
    } cases[] = {
        {14, miss, miss, 2, 0, 0},         {14, 5, miss, 1, 5, 0},
        {14, 5, 6.5, 0, 5, 6.5},           {miss, 30, miss, 0, 30, miss},
        {miss, miss, miss, 0, miss, miss},
    };
    for (const auto& c : cases) {
        RCoreMetaData core;
        core.hour = c.hour;
        core.minute = c.minute;
        core.second = c.second;
        EXPECT_EQ(RFileReader::autoCompleteDayTimeData(core), c.completed) << c.hour << " " << c.minute;
        EXPECT_EQ(core.hour, c.hour);
        EXPECT_EQ(core.minute, c.minuteAfter);
        EXPECT_EQ(core.second, c.secondAfter);
    }
}

TEST(RFileReaderStations, SpecialConversionsUseLatitudeAndKeyVariables)
{
    const QELCollectionInfo info = profileDescription();
    const double lat = 45;
    // Three levels, with gaps in different places: level 1 has no salinity and level 2 no
    // pressure. Depth has no gap, so the result shows whether depth or pressure was used.
    const std::vector<double> pressures = {0, 1000, miss};
    const std::vector<double> depths = {0, 500, 2000};
    const std::vector<double> thetas = {20, 10, 2};
    const std::vector<double> salinities = {35, miss, 34.9};
    std::vector<double> inSituByDepth, inSituByPressure;
    for (size_t i = 0; i < thetas.size(); ++i) {
        // A level without salinity or pressure keeps the value it came with. Level 1 therefore
        // stays at 10 on both ways, while level 2 is converted through depth 2000 and stays at 2
        // through pressure.
        const bool withSalinity = salinities[i] != miss;
        inSituByDepth.push_back(withSalinity ? theta(0, thetas[i], salinities[i], calPress(depths[i], lat))
                                             : thetas[i]);
        inSituByPressure.push_back(
            withSalinity && pressures[i] != miss ? theta(0, thetas[i], salinities[i], pressures[i]) : thetas[i]);
    }
    const std::vector<double> depthsFromPressure = {calDepth(0, lat), calDepth(1000, lat), miss};
    const std::vector<double> pressuresFromDepth = {calPress(0, lat), calPress(500, lat), calPress(2000, lat)};
    ASSERT_EQ(depthsFromPressure[0], 0.0);
    // Makes sure that conversion visibly changes level 2; with equal values the cases could not
    // tell converted from untouched temperatures.
    ASSERT_NE(inSituByDepth[2], thetas[2]);

    struct Expected
    {
        // An empty temperature means that it is worked out in the loop from the expected pressure.
        std::vector<double> pressure, depth, temperature;
    };
    const struct
    {
        const char* what;
        QMap<int, ConversionType> conversions; // target to conversion
        // Depth goes before pressure where both exist: the first temperature case expects the
        // values through depth, and pressure counts once the depth key is -2.
        int depthKey, pressureKey, salinityKey; // -2: the collection has none
        // Copied to hasSpecialConversions. When false, the connectors' conversions are left undone
        // and no warning appears.
        bool flagged;
        double latitude;
        Expected expected;
    } cases[] = {
        {"pressure to depth", {{0, CnvPressureToDepth}}, 1, 0, 3, true, lat, {depthsFromPressure, depths, thetas}},
        {"depth to pressure", {{1, CnvDepthToPressure}}, 1, 0, 3, true, lat, {pressures, pressuresFromDepth, thetas}},
        {"potential temperature through depth",
         {{2, CnvPotentialToInSituTemperature}},
         1,
         0,
         3,
         true,
         lat,
         {pressures, depths, inSituByDepth}},
        {"potential temperature through pressure",
         {{2, CnvPotentialToInSituTemperature}},
         -2,
         0,
         3,
         true,
         lat,
         {pressures, depths, inSituByPressure}},
        {"no salinity key variable",
         {{2, CnvPotentialToInSituTemperature}},
         1,
         0,
         -2,
         true,
         lat,
         {pressures, depths, thetas}},
        {"salinity not filled by the station",
         {{2, CnvPotentialToInSituTemperature}},
         1,
         0,
         4,
         true,
         lat,
         {pressures, depths, thetas}},
        {"no vertical key variable",
         {{2, CnvPotentialToInSituTemperature}},
         -2,
         -2,
         3,
         true,
         lat,
         {pressures, depths, thetas}},
        // The pressure column holds depths converted first; the temperatures use the result.
        {"second pass sees the first",
         {{0, CnvDepthToPressure}, {2, CnvPotentialToInSituTemperature}},
         -2,
         0,
         3,
         true,
         lat,
         {{calPress(0, lat), calPress(1000, lat), miss}, depths, {}}},
        {"flag not set", {{0, CnvPressureToDepth}}, 1, 0, 3, false, lat, {pressures, depths, thetas}},
        {"no latitude", {{0, CnvPressureToDepth}}, 1, 0, 3, true, miss, {pressures, depths, thetas}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        TestReader reader(nullptr, "a.txt", QString());
        reader.hasSpecialConversions = c.flagged;
        for (auto it = c.conversions.cbegin(); it != c.conversions.cend(); ++it)
            reader.connectTargetDataVar(it.key(), converting(it.value()));
        RKeyVarInfo keyVars(dir.filePath(QString("%1.settings").arg(c.what)), info.dataVarCount());
        keyVars.setVarID(KVDepth, c.depthKey);
        keyVars.setVarID(KVPressure, c.pressureKey);
        keyVars.setVarID(KVSalinity, c.salinityKey);

        RImportStation station(&info);
        // Variable 4 is left out. Its container below is filled all the same, so a salinity key of
        // 4 would bring in the sevens if the active list were ignored.
        station.setActiveTargetVarIDs({0, 1, 2, 3});
        station.coreMetaData().cruise = "C1";
        station.coreMetaData().station = "S1";
        station.coreMetaData().latitude = c.latitude;
        station.varDataContainerAt(0).values = pressures;
        station.varDataContainerAt(1).values = depths;
        station.varDataContainerAt(2).values = thetas;
        station.varDataContainerAt(3).values = salinities;
        station.varDataContainerAt(4).values = {7, 7, 7}; // a container the station does not fill
        RMessageList messages;
        // Changes the station's containers in place and takes the pressure conversion before the
        // temperature. Without a latitude it leaves the values alone and gives one warning with
        // cruise and station.
        reader.applySpecialConversions(&station, &keyVars, RKeyVarInfo::IdentifyCallback(), &messages);

        Expected expected = c.expected;
        // The pressure container held depths that were converted first, so the temperature has to
        // follow from the converted pressures and not from the numbers put in.
        if (expected.temperature.empty()) {
            for (size_t i = 0; i < thetas.size(); ++i)
                expected.temperature.push_back(salinities[i] == miss || expected.pressure[i] == miss
                                                   ? thetas[i]
                                                   : theta(0, thetas[i], salinities[i], expected.pressure[i]));
        }
        EXPECT_EQ(station.varDataContainerAt(0).values, expected.pressure) << c.what;
        EXPECT_EQ(station.varDataContainerAt(1).values, expected.depth) << c.what;
        EXPECT_EQ(station.varDataContainerAt(2).values, expected.temperature) << c.what;
        EXPECT_EQ(station.varDataContainerAt(3).values, salinities) << c.what;
        const QStringList warnings = c.latitude == miss
            ? QStringList {"WARNING:\tSpecial conversions skipped: no latitude [C1 S1]."}
            : QStringList();
        EXPECT_EQ(messages.lines, warnings) << c.what;
    }
}

// What getConnectionPrms gives for one key, every output first set to a value it must replace.
struct Unpacked
{
    // The member initialisers run before this body, so an output that the call leaves alone keeps
    // its odd start value. The caller passes a before that differs from the column it expects.
    Unpacked(const RFileReader& reader, int key, RImportStation* station, RImportVariable* before)
    {
        importVar = before;
        // key must be connected: for an unknown one constFind returns the end iterator, which
        // holds no connector.
        reader.getConnectionPrms(reader.dataVarConnections().constFind(key), station, targetID, targetVar, qfSet,
                                 defaultFlag, isNumeric, container, importVar, infileID, origin2, origin3, origin4,
                                 conversion, factor, offset, defaultValue, defaultText);
    }
    int targetID = -5, infileID = -5, origin2 = -5, origin3 = -5, origin4 = -5;
    // Neither null nor a real object, so both possible results differ from it. It is compared and
    // never followed.
    QELVariable* targetVar = reinterpret_cast<QELVariable*>(1);
    QELQualityFlagSet qfSet = QF::IODE;
    char defaultFlag = 'x';
    bool isNumeric = false;
    RVarDataContainer* container = reinterpret_cast<RVarDataContainer*>(1);
    RImportVariable* importVar = nullptr;
    ConversionType conversion = CnvIsoDate;
    double factor = 0, offset = 0, defaultValue = 0;
    QString defaultText = "before";
};

TEST(RFileReaderStations, ConnectionParametersUnpackTheConnection)
{
    const QELCollectionInfo info = profileDescription();
    RImportStation station(&info);
    TestReader reader(nullptr, "a.txt", QString());
    RImportVariable* column = reader.createImportVar(4, "Temp", "degC", 3, V::BASIC, V::FLOAT, 4, QF::QEL, QString());
    // The four numbers come back as infileID, origin2, origin3 and origin4; distinct values reveal
    // a mix-up.
    column->setOrigin(4, 5, 6, 7);
    reader.connectTargetDataVar(2, new RVarConnector(column, CnvGeneralLinear, 2.0, 3.0, RDateTime(), QString()));
    // A constant for the text variable: its number is still parsed into defaultValue, but
    // isNumeric is false, as the target is TEXT.
    reader.connectTargetDataVar(4, new RVarConnector("12.5"));
    const struct
    {
        int key;
        bool fromColumn;
        int origins[4];
        ConversionType conversion;
        double factor, offset, defaultValue;
        const char* defaultText;
        bool numeric;
    } cases[] = {
        {2, true, {4, 5, 6, 7}, CnvGeneralLinear, 2.0, 3.0, miss, "", true},
        {4, false, {-1, -1, -1, -1}, CnvIdentity, 1.0, 0.0, 12.5, "12.5", false},
    };
    for (const auto& c : cases) {
        const Unpacked u(reader, c.key, &station, c.fromColumn ? nullptr : column);
        EXPECT_EQ(u.targetID, c.key);
        EXPECT_EQ(u.targetVar, info.dataVar(c.key));
        EXPECT_EQ(u.isNumeric, c.numeric);
        EXPECT_EQ(u.qfSet.setID(), info.dataVar(c.key)->qfSet().setID());
        EXPECT_EQ(u.defaultFlag, info.dataVar(c.key)->qfSet().defaultQfVal(false));
        // The address must be that of the station's own container, so that values written through
        // it reach the station.
        EXPECT_EQ(u.container, &station.varDataContainerAt(c.key));
        EXPECT_EQ(u.importVar, c.fromColumn ? column : nullptr);
        EXPECT_EQ(u.infileID, c.origins[0]);
        EXPECT_EQ(u.origin2, c.origins[1]);
        EXPECT_EQ(u.origin3, c.origins[2]);
        EXPECT_EQ(u.origin4, c.origins[3]);
        EXPECT_EQ(u.conversion, c.conversion);
        EXPECT_EQ(u.factor, c.factor);
        EXPECT_EQ(u.offset, c.offset);
        EXPECT_EQ(u.defaultValue, c.defaultValue);
        EXPECT_EQ(u.defaultText, c.defaultText);
    }

    // A key outside the station's description gives no variable and no container.
    reader.connectTargetDataVar(9, new RVarConnector("1"));
    const Unpacked outside(reader, 9, &station, column);
    EXPECT_EQ(outside.targetID, 9);
    EXPECT_EQ(outside.targetVar, nullptr);
    EXPECT_EQ(outside.container, nullptr);
    EXPECT_EQ(outside.importVar, nullptr);
    EXPECT_EQ(outside.defaultValue, 1.0);
}
