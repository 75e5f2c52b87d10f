/*
 * Checks how an import reader feeds the variables of a target collection from a file's columns,
 * through maps from a target key to a connector. The cases declare columns in code, run an
 * association function and compare the keys, columns, conversions and connector objects left in
 * the map. One connector may stand under several date and time keys, so the cases tell connectors
 * apart by pointer, and local maps are emptied with disconnectTargetVars. The data associations of
 * a reader start from an empty map, while the meta association with chosen connections and the
 * list form for data keep what is already connected.
 */
#include "import/RFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "util/RMessageList.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ImportDescription.h"
#include "ReaderTestSupport.h"
#include "TestFiles.h"

namespace {
using V = QELVariable;
using QF = QELQualityFlagSet;
using Map = RFileReader::ConnectionMap;

// The first of the six date and time keys, 5 to 10, which a single time column can feed together.
constexpr int YEAR = 5;

// A reader over a file in its own folder, so that a settings file can lie beside it.
struct Reader
{
    // The reader gets its path before the file exists; the body writes the file afterwards. The
    // one line in it plays no part, as the columns come from column().
    Reader() : reader(nullptr, dir.filePath("data.txt"), QString()) { writeFile(dir.filePath("data.txt"), "x\n"); }

    // Numbers the columns 0, 1, 2 in the order of the calls, which thus stand for the column order
    // of a file. The tests compare the returned pointer with what a connector feeds from.
    RImportVariable* column(const QString& name, const QString& units, V::VarType type = V::BASIC)
    {
        return reader.createImportVar(reader.importVariables().size(), name, units, 2, type, V::FLOAT, 4, QF::QEL,
                                      QString());
    }

    // Must stay declared before reader: members are initialised in this order and the reader's
    // path comes from dir. The folder also outlives the reader on destruction.
    QTemporaryDir dir;
    TestReader reader;
};

// Makes a target without meta variables; primary is an index into vars, and the keys of the data
// connections are indices into it too.
QELCollectionInfo dataTarget(const std::vector<std::pair<const char*, const char*>>& vars, int primary)
{
    QELVarPtrList dataVars;
    for (const auto& v : vars)
        dataVars.append(new V(v.first, v.second, V::BASIC, 2, V::FLOAT, 21, QF::QEL));
    return QELCollectionInfo(QELVarPtrList(), dataVars, primary, {}, QELCollection::Ocean, QELCollection::Profiles,
                             QF::QEL, QF::QEL);
}

// Compares pointers, not contents, so it finds the keys that share this very connector and passes
// over equal copies.
QList<int> keysHolding(const Map& map, const RVarConnector* c)
{
    QList<int> keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() == c)
            keys.append(it.key());
    return keys;
}

// Counts connector objects instead of keys: six keys sharing one connector give 1, six keys with a
// clone each give 6.
int distinctConnectors(const Map& map)
{
    return QSet<RVarConnector*>(map.cbegin(), map.cend()).size();
}

// Ascending like the keys of a map, since the lists are compared element by element.
const QList<int> dateKeys = {5, 6, 7};
const QList<int> timeKeys = {8, 9, 10};
const QList<int> both = {5, 6, 7, 8, 9, 10};
const QList<int> yearKey = {5};
// In the table of conversions this means an empty map for a time column, but the given target
// alone for a chosen association.
const QList<int> none = {};
} // namespace

// The first two columns both fit the target's Depth, as case does not count in names or units, and
// the first is taken. Salinity has no units in the file but psu in the target, so it stays
// unconnected.
TEST(RFileReaderConnections, DataVariablesConnectByNameAndUnitsFirstColumnWinning)
{
    Reader r;
    RImportVariable* depth = r.column("Depth", "m");
    r.column("depth", "M");
    RImportVariable* temp = r.column("Temp", "degC");
    r.column("Salinity", "");
    r.column("Temp", "degC", V::METABASIC); // a meta column never feeds a data variable
    // The result tells whether the primary variable is connected, not whether anything is: with
    // primary 2, Salinity, it is false although Depth and Temp are fed.
    const struct
    {
        int primary;
        bool connected;
    } cases[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        const QELCollectionInfo target = dataTarget({{"Depth", "m"}, {"Temp", "degC"}, {"Salinity", "psu"}}, c.primary);
        // Key 2 finds no column, so a connector left there would show up in the keys below. It
        // must be gone, as must those of the previous round.
        r.reader.connectTargetDataVar(2, new RVarConnector("stale"));
        EXPECT_EQ(r.reader.autoConnectTargetDataVars(&target), c.connected) << c.primary;
        EXPECT_EQ(r.reader.dataVarConnections().keys(), QList<int>({0, 1})) << c.primary;
        EXPECT_EQ(r.reader.dataVarConnector(0)->importVariable(), depth);
        EXPECT_EQ(r.reader.dataVarConnector(1)->importVariable(), temp);
        EXPECT_EQ(r.reader.dataVarConnector(1)->conversionType(), CnvIdentity);
    }

    // The list form keeps what the map holds and tells whether anything is connected.
    const QELCollectionInfo target = dataTarget({{"Depth", "m"}, {"Temp", "degC"}, {"Salinity", "psu"}}, 0);
    Map map;
    // Column Depth would fit key 0, so only a function that respects existing entries leaves this
    // connector in place.
    auto* kept = new RVarConnector("kept");
    map.insert(0, kept);
    EXPECT_TRUE(RFileReader::autoConnectTargetDataVars(target.dataVars(), r.reader.importVariables(), map));
    EXPECT_EQ(map.value(0), kept);
    EXPECT_EQ(map.value(1)->importVariable(), temp);
    // Releases the connectors and empties the map. The list form would keep leftovers, so the
    // check for an empty map below depends on this step.
    RFileReader::disconnectTargetVars(map);
    const QELCollectionInfo salinityOnly = dataTarget({{"Salinity", "psu"}}, 0);
    EXPECT_FALSE(RFileReader::autoConnectTargetDataVars(salinityOnly.dataVars(), r.reader.importVariables(), map));
    EXPECT_TRUE(map.isEmpty());
}

// Covers the three ways to a meta connection: a column named x reaches longitude by its type,
// Latitude is found by name, and the ISO time stamp is recognised from its name and spread over
// the date and time keys.
TEST(RFileReaderConnections, MetaVariablesConnectByTypeThenNameThenDateAliases)
{
    const QELCollectionInfo target = importtest::description(false);
    {
        Reader r;
        RImportVariable* lon = r.column("x", "", V::METALONGITUDE);
        r.column("Latitude", "degrees_north"); // the target's latitude has no units: by name alone
        // This column and the next both fit key 1. Here the second one ends up connected, unlike
        // data variables, where the first column wins.
        r.column("STATION", "");
        RImportVariable* laterStation = r.column("station", "");
        RImportVariable* stamp = r.column("yyyy-mm-ddThh:mm:ss", "");
        EXPECT_TRUE(r.reader.autoConnectTargetMetaVars(&target));
        EXPECT_EQ(r.reader.metaVarConnector(3)->importVariable(), lon);
        EXPECT_EQ(r.reader.metaVarConnector(4)->importVariable()->nameLabel(), "Latitude");
        EXPECT_EQ(r.reader.metaVarConnector(1)->importVariable(), laterStation);
        RVarConnector* time = r.reader.metaVarConnector(YEAR);
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->importVariable(), stamp);
        EXPECT_EQ(time->conversionType(), CnvIsoDateTime);
        // One connector serves all six keys, which pointer identity proves; equal conversions
        // under each key would not.
        EXPECT_EQ(keysHolding(r.reader.metaVarConnections(), time), both);
        // Longitude, latitude, station and time are connected by now, but keys 0 and 2 are not.
        // Constant texts are enough to fill them, as the second check shows.
        EXPECT_FALSE(RFileReader::hasMandatoryMetaVarConnections(r.reader.metaVarConnections()));
        r.reader.connectTargetMetaVar(0, new RVarConnector("C"));
        r.reader.connectTargetMetaVar(2, new RVarConnector("B"));
        EXPECT_TRUE(RFileReader::hasMandatoryMetaVarConnections(r.reader.metaVarConnections()));

        // Six connectors at this point: one for each key from 0 to 4 and the shared one for 5 to
        // 10.
        const int before = distinctConnectors(r.reader.metaVarConnections());
        // Disconnecting one key must take out every key with the same connector, or the others
        // would point to a released object. Key 8 therefore removes 5 to 10, and five connectors
        // remain.
        r.reader.disconnectTargetMetaVar(8);
        EXPECT_EQ(r.reader.metaVarConnections().keys(), QList<int>({0, 1, 2, 3, 4}));
        EXPECT_EQ(distinctConnectors(r.reader.metaVarConnections()), before - 1);
    }
    {
        // A file that has its date already takes no alias; without a latitude the file fails.
        Reader r;
        r.column("Longitude", "degrees_east");
        RImportVariable* y = r.column("Year", "");
        r.column("Month", "");
        r.column("Day", "");
        // Would serve as an alias for the time of day, but the connected Year column keeps aliases
        // out, so key 8 stays free.
        r.column("hh:mm", "");
        // The longitude is found but no latitude, and both are needed for a true result. The
        // connections made so far remain in the map all the same.
        EXPECT_FALSE(r.reader.autoConnectTargetMetaVars(&target));
        EXPECT_FALSE(RFileReader::hasLatLonMetaVarConnections(r.reader.metaVarConnections()));
        EXPECT_EQ(r.reader.metaVarConnector(YEAR)->importVariable(), y);
        EXPECT_FALSE(r.reader.metaVarConnections().contains(8));
    }
}

// Files of one import are associated with the same target one after the other: what the target
// holds at each association decides, however little it changed since the last.
TEST(RFileReaderConnections, EachAssociationSeesTheTargetAsItIsThen)
{
    Reader r;
    // Names of no quantity, so that only the name and units associate.
    RImportVariable* alpha = r.column("Alpha", "a");
    RImportVariable* beta = r.column("Beta", "b");
    RImportVariable* pos = r.column("pos", "", V::METALONGITUDE);
    RImportVariable* lat = r.column("Lat", "");
    QELCollectionInfo target = dataTarget({{"Alpha", "a"}, {"Beta", "b"}}, 0);
    // Starts from a fresh map at each call, so that no earlier connection can hide a wrong answer.
    // The result has one entry per target variable, null where nothing feeds it.
    const auto connected = [&](const QELVarPtrList& vars) {
        Map map;
        RFileReader::autoConnectTargetDataVars(vars, r.reader.importVariables(), map);
        QList<RImportVariable*> fed;
        for (int i = 0; i < vars.size(); ++i)
            fed.append(map.value(i) ? map.value(i)->importVariable() : nullptr);
        // Releases the connectors only; the collected pointers are to the reader's columns and
        // stay valid.
        RFileReader::disconnectTargetVars(map);
        return fed;
    };
    using Fed = QList<RImportVariable*>;
    EXPECT_EQ(connected(target.dataVars()), (Fed{alpha, beta}));
    EXPECT_EQ(connected(target.dataVars()), (Fed{alpha, beta}));
    // Changes the variable in place: the list keeps its size and its pointers, so only a look at
    // the name itself reveals the difference.
    target.dataVar(1)->setName(QStringLiteral("Gamma"));
    EXPECT_EQ(connected(target.dataVars()), (Fed{alpha, nullptr}));
    target.dataVar(1)->setName(QStringLiteral("Beta"));
    target.dataVar(0)->setUnits(QStringLiteral("c"));
    EXPECT_EQ(connected(target.dataVars()), (Fed{nullptr, beta}));
    // The same variables in another order.
    QELVarPtrList swapped = target.dataVars();
    // Swaps in the copy of the list, not in the target. Beta is now at index 0 and found, Alpha at
    // index 1 still has units c and is not; the target's own order gives the reverse again below.
    swapped.swapItemsAt(0, 1);
    EXPECT_EQ(connected(swapped), (Fed{beta, nullptr}));
    EXPECT_EQ(connected(target.dataVars()), (Fed{nullptr, beta}));

    // Meta variables connect by type first: a changed type is a changed target.
    QELVarPtrList metaVars;
    metaVars.append(new V("Longitude", "", V::METALONGITUDE, 2, V::FLOAT, 21, QF::QEL));
    metaVars.append(new V("Lat", "", V::METABASIC, 2, V::FLOAT, 21, QF::QEL));
    const QELCollectionInfo meta(metaVars, QELVarPtrList(), 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QF::QEL, QF::QEL);
    // The same for meta variables: entry 0 can be fed by type only, as no column is called
    // Longitude, and entry 1 by name.
    const auto metaFed = [&] {
        Map map;
        RFileReader::autoConnectTargetMetaVars(meta.metaVars(), r.reader.importVariables(), map);
        const Fed fed{map.value(0) ? map.value(0)->importVariable() : nullptr,
                      map.value(1) ? map.value(1)->importVariable() : nullptr};
        RFileReader::disconnectTargetVars(map);
        return fed;
    };
    EXPECT_EQ(metaFed(), (Fed{pos, lat}));
    // The column pos has longitude type, so it no longer fits entry 0, and no other column has the
    // new type or the name.
    meta.metaVar(0)->setType(V::METALATITUDE);
    EXPECT_EQ(metaFed(), (Fed{nullptr, lat}));
}

// Every code of the conversion table with the keys each distribution function gives it.
TEST(RFileReaderConnections, ConversionsFeedTheirDateAndTimeKeys)
{
    // Row {10, yearKey, dateKeys} reads: a time column of code 10 fills key 5 alone, a chosen
    // association fills 5, 6 and 7. Row {30, both, none} fills 5 to 10 for a time column, but only
    // the given target when chosen.
    const struct
    {
        int code;
        QList<int> timeColumn; // connectTargetTimeMetaVars
        QList<int> chosen; // connectConvertToTargetVar; empty: the given target
    } table[] = {
        {-1, dateKeys, dateKeys}, {2, dateKeys, dateKeys},  {3, both, both},          {4, both, both},
        {5, dateKeys, dateKeys},  {6, both, both},          {7, both, dateKeys},      {8, both, dateKeys},
        {9, both, dateKeys},      {10, yearKey, dateKeys},  {11, both, dateKeys},     {12, timeKeys, timeKeys},
        {13, timeKeys, timeKeys}, {14, timeKeys, timeKeys}, {15, timeKeys, timeKeys}, {16, timeKeys, timeKeys},
        {17, timeKeys, timeKeys}, {18, timeKeys, none},     {30, both, none},         {31, both, both},
        {32, both, both},         {33, both, both},         {34, both, both},         {35, both, both},
        {40, timeKeys, timeKeys}, {50, dateKeys, dateKeys}, {51, dateKeys, dateKeys}, {52, both, both},
        {53, dateKeys, dateKeys}, {54, dateKeys, dateKeys}, {55, both, none},         {56, dateKeys, dateKeys},
        {0, none, none},          {1, none, none},          {19, none, none},         {75, none, none},
        {76, none, none},         {101, none, none},        {103, none, none},        {110, none, none},
    };
    RImportVariable v("t", "", 0, V::BASIC, V::DOUBLE, 8, QF::QEL, QString());
    // Itself a date key, so date conversions include it. Time conversions do not: code 12 fills 8,
    // 9 and 10 and leaves the given 7 unconnected.
    const int given = 7;
    for (const auto& row : table) {
        const auto code = static_cast<ConversionType>(row.code);
        Map map;
        RFileReader::connectTargetTimeMetaVars(code, &v, map);
        EXPECT_EQ(map.keys(), row.timeColumn) << row.code;
        if (!map.isEmpty()) {
            EXPECT_EQ(distinctConnectors(map), 1) << row.code;
            EXPECT_EQ(map.first()->conversionType(), code) << row.code;
        }
        RFileReader::disconnectTargetVars(map);

        // Built at run time so that the text has a counted buffer, which a literal has not. The
        // connector made from it shares that buffer, and this shows when the connector is gone.
        QString probe = QString::fromLatin1("probe");
        auto* c = new RVarConnector(&v, code, 2.0, 3.0, RDateTime(), probe);
        // Takes over the connector and puts clones into the map, so c must not be used after this
        // call.
        RFileReader::connectConvertToTargetVar(given, c, map);
        EXPECT_EQ(holders(probe), 0) << row.code; // the connector passed in is gone
        const QList<int> expected = row.chosen.isEmpty() ? QList<int> {given} : row.chosen;
        EXPECT_EQ(map.keys(), expected) << row.code;
        // One clone per key here, in contrast to connectTargetTimeMetaVars above, which puts a
        // single connector under all its keys.
        EXPECT_EQ(distinctConnectors(map), expected.size()) << row.code;
        for (const RVarConnector* clone : qAsConst(map)) {
            EXPECT_EQ(clone->importVariable(), &v);
            EXPECT_EQ(clone->conversionType(), code) << row.code;
            EXPECT_EQ(clone->factor(), 2.0);
        }
        RFileReader::disconnectTargetVars(map);
    }

    // A connector the map holds already is released there, not deleted twice.
    Map map;
    // Stands under keys 3 and 4 and is passed in as well. The call must drop both entries and
    // delete the object once; what remains is a clone under key 7.
    auto* held = new RVarConnector(&v, CnvGeneralLinear, 1.0, 0.0, RDateTime(), QString());
    map.insert(3, held);
    map.insert(4, held);
    RFileReader::connectConvertToTargetVar(given, held, map);
    EXPECT_EQ(map.keys(), QList<int> {given});
    EXPECT_NE(map.value(given), held);
    RFileReader::disconnectTargetVars(map);
}

// Units are read without regard to case, with a date alone or with a time after a T. Units without
// a reference count from 1 January of year 0, but a reference that cannot be read connects
// nothing.
TEST(RFileReaderConnections, TimeColumnsTakeTheirReferenceFromTheUnits)
{
    // Seconds the units do not name stay missing in the reference and count as 0.
    const double unnamed = QEL::missDOUBLE;
    // Where connected is false the remaining numbers are not looked at.
    const struct
    {
        const char* units;
        bool connected;
        int year, month, day, hour, minute;
        double seconds;
    } cases[] = {
        {"days since 1950-01-01", true, 1950, 1, 1, 0, 0, unnamed},
        {"Days SINCE 2001-02-03T06:30:15", true, 2001, 2, 3, 6, 30, 15.0},
        {"days", true, 0, 1, 1, 0, 0, 0.0},
        {"", true, 0, 1, 1, 0, 0, 0.0},
        {"days since the launch", false, 0, 0, 0, 0, 0, 0.0}, // unreadable: no dates counted from year 0
    };
    for (const auto& c : cases) {
        RImportVariable v("t", c.units, 0, V::BASIC, V::DOUBLE, 8, QF::QEL, QString());
        Map map;
        RFileReader::connectTargetTimeMetaVars(CnvDaysSince, &v, map);
        // Stops the test on a wrong size, because first() below needs a map that is not empty.
        ASSERT_EQ(map.size(), c.connected ? 6 : 0) << c.units;
        if (c.connected) {
            // The six keys share one connector, so the first entry speaks for all.
            const RDateTime& r = map.first()->referenceDateTime();
            EXPECT_EQ(r.year, c.year) << c.units;
            EXPECT_EQ(r.month, c.month) << c.units;
            EXPECT_EQ(r.day, c.day) << c.units;
            EXPECT_EQ(r.hour, c.hour) << c.units;
            EXPECT_EQ(r.minute, c.minute) << c.units;
            EXPECT_EQ(r.seconds, c.seconds) << c.units;
        }
        RFileReader::disconnectTargetVars(map);
    }
}

// The chosen connectors point to columns of the first reader. The next reader must look up its own
// columns by name and units and carry over the conversion with factor, offset and reference.
TEST(RFileReaderConnections, ChosenAssociationsCarryOverToTheNextFile)
{
    const QELCollectionInfo target = importtest::description(false);
    Reader first;
    RImportVariable* firstDepth = first.column("Depth", "m");
    RImportVariable* firstStamp = first.column("time_ISO8601", "");
    RImportVariable* firstLat = first.column("lat", "");
    RImportVariable* firstGone = first.column("Gone", "");
    RFileReader::ChosenConnections chosenData, chosenMeta;
    RDateTime reference(1990, 5, 6, 0, 0, 0.0);
    // Owns the chosen connectors, while the two maps hold plain pointers. The readers have to
    // connect copies; if they kept these objects, they would be deleted twice.
    std::vector<std::unique_ptr<RVarConnector>> owned;
    const auto chosen = [&](RImportVariable* v, ConversionType type, const QString& text = QString()) {
        owned.emplace_back(v ? new RVarConnector(v, CnvIdentity, 1.0, 0.0, RDateTime(), QString())
                             : new RVarConnector(text));
        // Values unlike the 1.0, 0.0 and empty reference of the constructor, so that a conversion
        // that was not carried over shows.
        owned.back()->setConversion(type, 2.0, 3.0, reference);
        return owned.back().get();
    };
    chosenData.insert(0, chosen(firstDepth, CnvPressureToDepth));
    // Key 1 gets a second entry below, for a column the next file lacks; this one must still be
    // applied.
    chosenData.insert(1, chosen(firstStamp, CnvGeneralLinear));
    chosenData.insert(2, chosen(nullptr, CnvIdentity, "label"));
    chosenData.insert(1, chosen(firstGone, CnvIdentity)); // visited first: the later entry wins
    chosenMeta.insert(4, chosen(firstLat, CnvGeneralLinear));
    chosenMeta.insert(5, chosen(firstStamp, CnvGeneralLinear));
    chosenMeta.insert(0, chosen(nullptr, CnvIdentity, "C7"));
    chosenMeta.insert(1, chosen(firstGone, CnvIdentity));

    Reader next;
    // Differs from the first file's column in case only and must be found for it.
    RImportVariable* depth = next.column("DEPTH", "M");
    RImportVariable* stamp = next.column("time_ISO8601", "");
    RImportVariable* lat = next.column("lat", "");
    // The choice for key 1 is a column this file does not have, so this connector must survive.
    // The data connector under key 7 below must vanish instead.
    auto* station = new RVarConnector("kept");
    next.reader.connectTargetMetaVar(1, station);
    next.reader.connectTargetDataVar(7, new RVarConnector("stale"));

    EXPECT_TRUE(next.reader.autoConnectTargetDataVars(&target, chosenData));
    EXPECT_EQ(next.reader.dataVarConnections().keys(), QList<int>({0, 1, 2}));
    const RVarConnector* d = next.reader.dataVarConnector(0);
    EXPECT_EQ(d->importVariable(), depth);
    EXPECT_EQ(d->conversionType(), CnvPressureToDepth);
    EXPECT_EQ(d->factor(), 2.0);
    EXPECT_EQ(d->offset(), 3.0);
    EXPECT_EQ(d->referenceDateTime().year, 1990);
    EXPECT_TRUE(d->defaultText().isEmpty());
    // The user's choice holds over what the name implies.
    EXPECT_EQ(next.reader.dataVarConnector(1)->importVariable(), stamp);
    EXPECT_EQ(next.reader.dataVarConnector(1)->conversionType(), CnvGeneralLinear);
    EXPECT_EQ(next.reader.dataVarConnector(2)->importVariable(), nullptr);
    EXPECT_EQ(next.reader.dataVarConnector(2)->defaultText(), "label");
    // A pressure to depth conversion is among the chosen ones here. The reader plain at the end
    // has only a linear one, which leaves the flag false.
    EXPECT_TRUE(next.reader.hasSpecialConversions);

    EXPECT_FALSE(next.reader.autoConnectTargetMetaVars(&target, chosenMeta)); // no longitude
    EXPECT_EQ(next.reader.metaVarConnector(1), station);
    EXPECT_EQ(next.reader.metaVarConnector(0)->defaultText(), "C7");
    EXPECT_EQ(next.reader.metaVarConnector(4)->importVariable(), lat);
    EXPECT_EQ(next.reader.metaVarConnector(4)->factor(), 2.0);
    // Here the name's own conversion applies.
    EXPECT_EQ(next.reader.metaVarConnector(5)->conversionType(), CnvIsoDateTime);
    // A constant text counts as a longitude. The second association then succeeds, as it keeps
    // this connector.
    next.reader.connectTargetMetaVar(3, new RVarConnector("0"));
    EXPECT_TRUE(next.reader.autoConnectTargetMetaVars(&target, chosenMeta));

    Reader plain;
    plain.column("Depth", "m");
    RFileReader::ChosenConnections linear;
    linear.insert(0, chosen(firstDepth, CnvGeneralLinear));
    EXPECT_TRUE(plain.reader.autoConnectTargetDataVars(&target, linear));
    EXPECT_FALSE(plain.reader.hasSpecialConversions);
}

// Automatic connections come first, so that the file's changes can be told from them: key 0 moves
// from the Cruise column to Ship.
TEST(RFileReaderConnections, SettingsFileBesideTheDataOverridesAndIsLogged)
{
    const QELCollectionInfo target = importtest::description(false);
    Reader r;
    RImportVariable* ship = r.column("Ship", "");
    RImportVariable* cruise = r.column("Cruise", "");
    RImportVariable* stationColumn = r.column("Station", "");
    r.column("Longitude", "degrees_east");
    r.column("Latitude", "degrees_north");
    ASSERT_TRUE(r.reader.autoConnectTargetMetaVars(&target));
    ASSERT_EQ(r.reader.metaVarConnector(0)->importVariable(), cruise);
    // Only the section for meta variables counts, so Type becomes B, not X, with the blank after
    // it trimmed. Angle brackets name a column, other text is a constant. Target names match in
    // any case, column names exactly, so <ship> finds nothing. A missing column, an empty value or
    // an unknown target changes nothing: Station keeps its automatic column.
    const QByteArray settings = "[Other]\nType = X\n"
                                "[MetaVar Connections]\n"
                                "cruise = <Ship>\n"
                                "Type = B \n"
                                "Station = <Missing>\n"
                                "Bot. Depth =\n"
                                "Nowhere = <Ship>\n"
                                "Year = <ship>\n";
    const QString path = r.dir.filePath("qel_auto_import_settings");
    ASSERT_TRUE(writeFile(path, settings));
    RMessageList messages;
    r.reader.autoConnectTargetMetaVarsFromFile(&target, "qel_auto_import_settings", &messages);

    EXPECT_EQ(r.reader.metaVarConnector(0)->importVariable(), ship);
    EXPECT_EQ(r.reader.metaVarConnector(0)->conversionType(), CnvIdentity);
    EXPECT_EQ(r.reader.metaVarConnector(2)->importVariable(), nullptr);
    EXPECT_EQ(r.reader.metaVarConnector(2)->defaultText(), "B");
    EXPECT_EQ(r.reader.metaVarConnector(1)->importVariable(), stationColumn);
    EXPECT_FALSE(r.reader.metaVarConnections().contains(YEAR)); // names compare exactly
    EXPECT_FALSE(r.reader.metaVarConnections().contains(12));
    // Only settings that took effect are logged, under the target's own spelling: cruise becomes
    // Cruise. Type comes first although the file lists it second, so the log does not follow the
    // lines of the file.
    EXPECT_EQ(
        messages.lines,
        QStringList({"INFO:\tqel_auto_import_settings: Type = B", "INFO:\tqel_auto_import_settings: Cruise = <Ship>"}));
    // Reading must leave the user's file as it was, byte for byte.
    EXPECT_EQ(fileBytes(path), settings);

    // No file, or none by that name: nothing changes.
    RMessageList none;
    r.reader.autoConnectTargetMetaVarsFromFile(&target, "absent", &none);
    // A folder exists under its name but cannot be read as settings, and must count as no file,
    // without a message.
    QDir(r.dir.path()).mkdir("folder");
    r.reader.autoConnectTargetMetaVarsFromFile(&target, "folder", &none);
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_EQ(r.reader.metaVarConnector(0)->importVariable(), ship);
}

// A label declared for a meta and a data column: the chosen data association feeds from the data
// column, the meta one from the meta column, whichever the file lists first.
TEST(RFileReaderConnections, ChosenAssociationsFindTheColumnOfTheirKind)
{
    Reader r;
    // Declared first on purpose: a search by label alone would stop here and feed the data
    // variable from the meta column.
    RImportVariable* metaLon = r.column("Longitude", "degrees_east", V::METALONGITUDE);
    RImportVariable* dataLon = r.column("Longitude", "degrees_east");
    const QELCollectionInfo target = dataTarget({{"Longitude", "degrees_east"}}, 0);
    // Copies have addresses of their own, so the columns can be found only by what they declare,
    // as with columns chosen in another file.
    RImportVariable dataClone(*dataLon);
    RImportVariable metaClone(*metaLon);
    RFileReader::ChosenConnections chosen;
    // Lives on the stack, so the reader must connect a copy and never delete this one.
    RVarConnector chosenData(&dataClone, CnvIdentity, 1.0, 0.0, RDateTime(), QString());
    chosen.insert(0, &chosenData);
    ASSERT_TRUE(r.reader.autoConnectTargetDataVars(&target, chosen));
    EXPECT_EQ(r.reader.dataVarConnections().value(0)->importVariable(), dataLon);
    EXPECT_EQ(r.reader.findImportVarByVar(&metaClone), metaLon);
}
