/*
 * Checks how stations from an import file are matched to stations stored in a collection, and how
 * the settings that steer the matching are kept on disk. Importer turns an ImportSpec into an
 * RImportStation, matches() runs a finder on it, and the ids are compared with a table. Criteria
 * reach a finder through the collection's settings file, so saveCriteria() has to run before the
 * finder is constructed. The finder's second constructor argument selects identifier mode, where
 * LOCAL_CDI_ID and EDMO code decide instead of labels, position and time. The last two tests need
 * a settings file but no collection.
 */
#include "collops/RStationFinder.h"

#include "MatchingTestCollection.h"
#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "util/Formatting.h"
#include "util/RConfig.h"

#include <QBitArray>

#include <functional>
#include <memory>
#include <vector>

namespace {
using namespace matchingtest;
using Criteria = RStationFinder::Criteria;
using Ids = std::vector<int>;

// The member order lets a table row read as cruise, station label, type, longitude, latitude, then
// date and time. A null edmo or cdi leaves that identifier unset on the station, while an empty
// text would still be set.
struct ImportSpec
{
    const char* cruise;
    const char* station;
    const char* type;
    double lon, lat;
    double year, month, day, hour, minute;
    const char* edmo = nullptr;
    const char* cdi = nullptr;
};

// Station 0 as an import file would describe it.
const ImportSpec station0 = {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0};

// save() takes the identifier and time settings before longitude and latitude, unlike the arrays
// in expectCriteria(). The flags all share one type, so two swapped ones would still compile. A
// failed ASSERT leaves just this helper; the calling test goes on.
void saveCriteria(const QString& path, Criteria c)
{
    ASSERT_TRUE(RStationFinder::save(path, c.checkCruise, c.checkStation, c.checkType, c.checkEdmo, c.checkCdi,
                                     c.checkTime, c.timeTol, c.checkLon, c.lonTol, c.checkLat, c.latTol, c.aliases));
}

Criteria loadCriteria(const QString& path)
{
    Criteria c;
    // Starts the map with an entry that no settings contain, so a load that merely added aliases
    // would show up as a surplus one.
    c.aliases.insert("stale", "entry");
    RStationFinder::load(path, c.checkCruise, c.checkStation, c.checkType, c.checkEdmo, c.checkCdi, c.checkTime,
                         c.timeTol, c.checkLon, c.lonTol, c.checkLat, c.latTol, c.aliases);
    return c;
}

// Both arrays list the flags in the same order, so the number in a failure message is a position:
// 0 is the cruise check, 5 the time check, 7 the LOCAL_CDI_ID check. A new flag has to go into
// both arrays and raise the loop limit.
void expectCriteria(const Criteria& a, const Criteria& b)
{
    const bool flagsA[]
        = {a.checkCruise, a.checkStation, a.checkType, a.checkLon, a.checkLat, a.checkTime, a.checkEdmo, a.checkCdi};
    const bool flagsB[]
        = {b.checkCruise, b.checkStation, b.checkType, b.checkLon, b.checkLat, b.checkTime, b.checkEdmo, b.checkCdi};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(flagsA[i], flagsB[i]) << "check " << i;
    EXPECT_DOUBLE_EQ(a.lonTol, b.lonTol);
    EXPECT_DOUBLE_EQ(a.latTol, b.latTol);
    EXPECT_DOUBLE_EQ(a.timeTol, b.timeTol);
    EXPECT_EQ(a.aliases, b.aliases);
}

// Builds import stations against the metadata layout of one collection and owns the latest of
// them.
class Importer
{
public:
    explicit Importer(RCollection* coll) : info(coll->collectionInfo()) { }

    RImportStation* station(const ImportSpec& spec, bool described = true)
    {
        // Replaces the station of the previous call, so a pointer returned earlier dangles from
        // here on. With described set to false the station gets no collection info.
        imported = std::make_unique<RImportStation>(described ? &info : nullptr);
        RCoreMetaData& core = imported->coreMetaData();
        core.cruise = spec.cruise;
        core.station = spec.station;
        core.type = spec.type;
        core.longitude = spec.lon;
        core.latitude = spec.lat;
        core.year = spec.year;
        core.month = spec.month;
        core.day = spec.day;
        core.hour = spec.hour;
        core.minute = spec.minute;
        // The identifiers are set by index, and the index comes from the collection's info. A null
        // text skips the call.
        if (spec.edmo)
            imported->setMetaValue(info.metaVarIndexOf(V::METAEDMOCODE), spec.edmo, '0', nullptr);
        if (spec.cdi)
            imported->setMetaValue(info.metaVarIndexOf(V::METALOCALCDIID), spec.cdi, '0', nullptr);
        return imported.get();
    }

    // Has to stay declared before imported: members are destroyed in reverse order, and the
    // station was given the address of this object.
    QELCollectionInfo info;
    std::unique_ptr<RImportStation> imported;
};

// The finder fills an array supplied by the caller and returns the number of ids. The 16 slots
// exceed the handful of stations in the test collections; a larger collection would need a larger
// buffer. The filler -7 is not a station id, so a slot that was counted but not written spoils the
// comparison. A negative count becomes an empty list.
Ids matches(RStationFinder& finder, RImportStation* station, bool all, QBitArray* skip = nullptr)
{
    std::vector<int> buffer(16, -7);
    const int n = finder.findMatchingStationIDs(station, buffer.data(), skip, all);
    return Ids(buffer.begin(), buffer.begin() + std::max(n, 0));
}

class StationFinderTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, which dereferences both
    // collections without a check.
    void SetUp() override { ASSERT_TRUE(withIds.opened && withoutIds.opened); }

    MatchingCollection withIds {true};
    MatchingCollection withoutIds {false};
};

TEST_F(StationFinderTest, DefaultChecksAndTolerances)
{
    RStationFinder finder(withIds.coll.get(), false);
    Importer importer(withIds.coll.get());
    // Station 0 lies at 10 E, 50 N at noon on 17 May 2001, station 5 six hours later. An import at
    // 13:00 on the 18th is 25/24 = 1.04 days from station 0 but 19/24 = 0.79 from station 5, so
    // just 5 remains. A longitude of -9.95 is taken as 350.05, within 0.1 of 350. By contrast,
    // 0.05 does not reach station 2, which 359.95 does, because the difference is not wrapped
    // around the circle.
    const struct
    {
        ImportSpec spec;
        Ids expected;
        const char* what;
    } cases[] = {
        {station0, {0, 5}, "station 0, and station 5 six hours later"},
        {{"AR07", "1", "C", 10.1, 50.0, 2001, 5, 17, 12, 0}, {0, 5}, "0.1 degree east: the tolerance"},
        {{"AR07", "1", "C", 10.2, 50.0, 2001, 5, 17, 12, 0}, {}, "0.2 degree east"},
        {{"AR07", "1", "C", 10.0, 49.9, 2001, 5, 17, 12, 0}, {0, 5}, "0.1 degree south"},
        {{"AR07", "1", "C", 10.0, 50.2, 2001, 5, 17, 12, 0}, {}, "0.2 degree north"},
        {{"AR07", "2", "B", -9.95, 50.0, 2001, 5, 17, 12, 0}, {1}, "negative longitude against 350 degrees"},
        {{"AR07", "2", "B", 350.0, 50.0, 2001, 5, 17, 12, 0}, {1}, "350 degrees as stored"},
        {{"AR07", "1", "C", 10.0, 50.0, 2001, 5, 18, 12, 0}, {0, 5}, "one day later: the tolerance"},
        {{"AR07", "1", "C", 10.0, 50.0, 2001, 5, 18, 13, 0}, {5}, "25 hours after station 0"},
        {{"AR07", "1", "C", 10.0, 50.0, miss, miss, miss, miss, miss}, {}, "no date"},
        {{"AR07", "3", "C", 359.95, 10.0, 2001, 5, 18, miss, miss}, {2}, "C matches CTD; a day without time"},
        {{"AR07", "3", "C", 0.05, 10.0, 2001, 5, 18, miss, miss}, {}, "no comparison across the seam"},
        {{"M45", "1", "", 10.0, 50.0, 2001, 5, 17, 12, 0}, {3}, "two empty types"},
        {{"M45", "1", "Cast", 10.0, 50.0, 2001, 5, 17, 12, 0}, {4}, "first character of the type"},
        {{"AR07", "2", "C", 10.0, 50.0, 2001, 5, 17, 12, 0}, {}, "other station label"},
        {{"XX", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0}, {}, "unknown cruise, every other key agreeing"},
        {{"ar07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0}, {}, "cruise labels are case-sensitive"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matches(finder, importer.station(c.spec), true), c.expected) << c.what;
        // The expected ids are in ascending order, so asking for a single match must give the
        // front one, or nothing if the list is empty.
        const Ids first = c.expected.empty() ? Ids() : Ids {c.expected.front()};
        EXPECT_EQ(matches(finder, importer.station(c.spec), false), first) << c.what;
    }
}

// An alias leads from the import cruise to the collection cruise. With M45 mapped to AR07, an M45
// import no longer finds station 3, while an AR07 import is unaffected because AR07 is the value
// and not the key.
TEST_F(StationFinderTest, SettingsOfTheCollection)
{
    const struct
    {
        std::function<void(Criteria&)> adjust;
        ImportSpec spec;
        bool identifiers;
        Ids expected;
        const char* what;
    } cases[] = {
        {[](Criteria& c) { c.aliases.insert("ar-07", "AR07"); },
         {"ar-07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0},
         true,
         {0, 5},
         "an alias names the collection cruise"},
        {[](Criteria& c) { c.aliases.insert("M45", "AR07"); }, station0, true, {0, 5}, "an alias for a known cruise"},
        {[](Criteria& c) { c.aliases.insert("M45", "AR07"); },
         {"M45", "1", "", 10.0, 50.0, 2001, 5, 17, 12, 0},
         true,
         {},
         "an aliased cruise is not its own cruise"},
        {[](Criteria& c) { c.checkCruise = false; },
         {"XX", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0},
         true,
         {0, 4, 5},
         "without the cruise check every cruise counts"},
        {[](Criteria& c) { c.checkTime = false; },
         {"AR07", "1", "C", 10.0, 50.0, miss, miss, miss, miss, miss},
         true,
         {0, 5},
         "without the time check a missing date counts"},
        {[](Criteria& c) { c.checkType = false; },
         {"AR07", "3", "X", 359.95, 10.0, 2001, 5, 18, miss, miss},
         true,
         {2},
         "without the type check"},
        {[](Criteria& c) { c.checkLon = false; },
         {"AR07", "3", "C", 0.05, 10.0, 2001, 5, 18, miss, miss},
         true,
         {2},
         "without the longitude check"},
        {[](Criteria& c) {
             // The import is 0.25 degree off in both directions, inside 0.3, and one hour or 0.042
             // day after station 0. Station 5 is five hours away, 0.21 day, and so falls outside
             // the 0.1 day allowed.
             c.lonTol = 0.3;
             c.latTol = 0.3;
             c.timeTol = 0.1;
         },
         {"AR07", "1", "C", 10.25, 50.25, 2001, 5, 17, 13, 0},
         true,
         {0},
         "tolerances of the settings"},
        {[](Criteria& c) { c.checkEdmo = true; },
         {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, "486"},
         true,
         {0, 5},
         "same EDMO code"},
        {[](Criteria& c) { c.checkEdmo = true; },
         {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, "487"},
         true,
         {},
         "other EDMO code"},
        {[](Criteria& c) { c.checkEdmo = true; },
         {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, "486"},
         false,
         {0, 5},
         "a collection without EDMO code drops the check"},
        {[](Criteria& c) { c.checkCdi = true; },
         {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, nullptr, "A1"},
         true,
         {0, 5},
         "same LOCAL_CDI_ID"},
        {[](Criteria& c) { c.checkCdi = true; },
         {"AR07", "1", "C", 10.0, 50.0, 2001, 5, 17, 12, 0, nullptr, "A2"},
         true,
         {},
         "other LOCAL_CDI_ID"},
    };
    for (const auto& c : cases) {
        MatchingCollection& target = c.identifiers ? withIds : withoutIds;
        Criteria criteria;
        c.adjust(criteria);
        // The cases share two collections, but the full set of criteria is written each time, so
        // nothing carries over from the case before. The finder comes after the save in order to
        // see it.
        saveCriteria(target.coll->settingsFilePath(), criteria);
        RStationFinder finder(target.coll.get(), false);
        Importer importer(target.coll.get());
        EXPECT_EQ(matches(finder, importer.station(c.spec), true), c.expected) << c.what;
    }
}

// A missing EDMO code has two outcomes. If the collection lacks the variable, the check is
// dropped, as the settings cases show. Here the collection has it but the import station carries
// no description, so the check fails and station0 loses its usual matches 0 and 5.
TEST_F(StationFinderTest, IdentifierChecksNeedTheImportDescription)
{
    Criteria criteria;
    criteria.checkEdmo = true;
    saveCriteria(withIds.coll->settingsFilePath(), criteria);
    RStationFinder finder(withIds.coll.get(), false);
    Importer importer(withIds.coll.get());
    RImportStation* station = importer.station(station0, false);
    EXPECT_EQ(matches(finder, station, true), Ids());
}

TEST_F(StationFinderTest, SkippedStationsAndTheFirstMatch)
{
    RStationFinder finder(withIds.coll.get(), false);
    Importer importer(withIds.coll.get());
    // Bits are indexed by station id, and a set bit takes that station out of the search.
    QBitArray skip(withIds.coll->stationCount());
    skip.setBit(0);
    EXPECT_EQ(matches(finder, importer.station(station0), true, &skip), Ids {5});
    EXPECT_EQ(matches(finder, importer.station(station0), false, &skip), Ids {5});
    skip.setBit(5);
    EXPECT_EQ(matches(finder, importer.station(station0), true, &skip), Ids());

    const ImportSpec station1 = {"AR07", "2", "B", -10.0, 50.0, 2001, 5, 17, 12, 0};
    unsigned int accession = 7;
    EXPECT_EQ(finder.firstMatchingStationID(importer.station(station1), &accession, nullptr), 1);
    EXPECT_EQ(accession, accessionOf(1));
    // Bits 0 and 5 are both set by now, which leaves station0 without a candidate. The result is
    // -1, and the caller's accession number must keep its previous value.
    EXPECT_EQ(finder.firstMatchingStationID(importer.station(station0), &accession, &skip), -1);
    EXPECT_EQ(accession, accessionOf(1)) << "no match leaves the accession number";
    EXPECT_EQ(finder.firstMatchingStationID(importer.station(station0), nullptr, nullptr), 0);

    // Stations added later are not seen.
    withIds.append(dfltStations()[0], 2000);
    // The finder was constructed before the append and keeps working with the stations it knew
    // then.
    EXPECT_EQ(matches(finder, importer.station(station0), true), (Ids {0, 5}));
}

// Both identifier checks are switched off in the saved criteria, to show that identifier mode
// applies them regardless.
TEST_F(StationFinderTest, IdentifierModeMatchesLocalCdiIdAndEdmoCodeOnly)
{
    Criteria criteria;
    criteria.checkCdi = false;
    criteria.checkEdmo = false;
    saveCriteria(withIds.coll->settingsFilePath(), criteria);
    RStationFinder finder(withIds.coll.get(), true);
    QBitArray skip(withIds.coll->stationCount());
    skip.setBit(4);
    const struct
    {
        const char* cdi;
        int edmo;
        QBitArray* skip;
        Ids expected;
    } cases[] = {
        {"A1", 486, nullptr, {0, 4, 5}}, {"A1", 486, &skip, {0, 5}}, {"A1", 487, nullptr, {}},
        {"A3", 487, nullptr, {2}},       {"a1", 486, nullptr, {}},   {"M1", QEL::missINT32, nullptr, {3}},
    };
    for (const auto& c : cases) {
        std::vector<int> buffer(16, -7);
        // The LOCAL_CDI_ID is passed as a hash, not as text, and case matters: a1 finds nothing
        // where A1 finds 0, 4 and 5. The code has to agree as well, so A1 with 487 is empty.
        // QEL::missINT32 is a usable code here and finds station 3.
        const int n = finder.findMatchingCdiStationIDs(hashFor(QString(c.cdi)), c.edmo, buffer.data(), c.skip);
        EXPECT_EQ(Ids(buffer.begin(), buffer.begin() + n), c.expected) << c.cdi << " " << c.edmo;
    }

    // Position, time and labels do not count in identifier mode.
    Importer importer(withIds.coll.get());
    // Shares just the code 486 and the id A2 with station 1; labels, position and date are far
    // from it.
    const ImportSpec elsewhere = {"XX", "9", "X", 100.0, -20.0, 1990, 1, 1, 0, 0, "486", "A2"};
    EXPECT_EQ(matches(finder, importer.station(elsewhere), true), Ids {1});

    // Without identifiers in the collection the search reports a count of 0, not an error value.
    RStationFinder without(withoutIds.coll.get(), true);
    std::vector<int> buffer(16, -7);
    EXPECT_EQ(without.findMatchingCdiStationIDs(hashFor(QStringLiteral("A1")), 486, buffer.data(), nullptr), 0);
}

TEST(RStationFinderSettings, DefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings";
    Criteria dflt;
    RStationFinder::defaultProps(dflt.checkCruise, dflt.checkStation, dflt.checkType, dflt.checkEdmo, dflt.checkCdi,
                                 dflt.checkTime, dflt.timeTol, dflt.checkLon, dflt.lonTol, dflt.checkLat, dflt.latTol,
                                 dflt.aliases);
    const bool dfltFlags[] = {dflt.checkCruise, dflt.checkStation, dflt.checkType, dflt.checkLon,
                              dflt.checkLat,    dflt.checkTime,    dflt.checkEdmo, dflt.checkCdi};
    const bool expectedFlags[] = {true, true, true, true, true, true, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dfltFlags[i], expectedFlags[i]) << "check " << i;
    EXPECT_DOUBLE_EQ(dflt.lonTol, 0.1);
    EXPECT_DOUBLE_EQ(dflt.latTol, 0.1);
    EXPECT_DOUBLE_EQ(dflt.timeTol, 1.0);
    EXPECT_TRUE(dflt.aliases.isEmpty());
    // Nothing has been written to the path yet, so the load must deliver the defaults and also
    // remove the stale alias.
    expectCriteria(loadCriteria(path), dflt);

    Criteria c;
    c.checkCruise = false;
    c.checkType = false;
    c.checkEdmo = true;
    c.checkLat = false;
    // Has more digits than the file keeps: six significant digits are written, giving 0.123457.
    // The expected value is therefore rounded before the final comparison.
    c.lonTol = 0.123456789;
    c.latTol = 2.5;
    c.timeTol = 0.0001;
    c.aliases = {{"b-1", "B1"}, {"a 0", "A0"}};
    saveCriteria(path, c);
    {
        RConfig config(path, nullptr, QStringLiteral("Station Finder"));
        // Eight checks, three tolerances and two alias lists make 13 keys.
        EXPECT_EQ(config.groupEntryKeys().size(), 13);
        EXPECT_EQ(config.getEntry("CheckCruiseLabel"), "0");
        EXPECT_EQ(config.getEntry("CheckEdmoCode"), "1");
        EXPECT_EQ(config.getEntry("LongitudeTolerance"), "0.123457");
        EXPECT_EQ(config.getEntry("TimeTolerance"), "0.0001");
        // QMap iterates in key order, so "a 0" comes before "b-1" whatever the order of insertion.
        // The two lists are parallel: the n-th alias belongs to the n-th cruise.
        EXPECT_EQ(config.getEntry("CruiseAliases"), "a 0|b-1|");
        EXPECT_EQ(config.getEntry("Cruises"), "A0|B1|");
    }
    c.lonTol = 0.123457;
    expectCriteria(loadCriteria(path), c);
}

// The alias lists are paired by position and must have equal length; three aliases against two
// cruises give an empty map, not a partial one. The last separator may be absent, and a lone
// separator stands for one empty cruise name.
TEST(RStationFinderSettings, ListsAndFlagsAsRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings";
    const struct
    {
        const char* aliases;
        const char* cruises;
        QMap<QString, QString> expected;
    } cases[] = {
        {"a|", "A|", {{"a", "A"}}},
        {"a|b|", "A|B|", {{"a", "A"}, {"b", "B"}}},
        {"a|b|c|", "A|B|", {}},
        {"", "", {}},
        {"", "A|", {}},
        {"a|", "|", {{"a", ""}}},
        {"a|b", "A|B", {{"a", "A"}, {"b", "B"}}},
    };
    for (const auto& c : cases) {
        {
            RConfig config(path, nullptr, QStringLiteral("Station Finder"));
            // The cases share one file, so keys of the previous case are removed first. The inner
            // scope ends the RConfig object before loadCriteria() reads the file.
            config.clearGroup();
            config.setEntry(QStringLiteral("CruiseAliases"), QString(c.aliases));
            config.setEntry(QStringLiteral("Cruises"), QString(c.cruises));
            config.setEntry(QStringLiteral("CheckCruiseLabel"), QStringLiteral("7"));
            config.setEntry(QStringLiteral("CheckStationLabel"), QStringLiteral("0"));
        }
        const Criteria read = loadCriteria(path);
        EXPECT_EQ(read.aliases, c.expected) << c.aliases << " / " << c.cruises;
        // A flag of 7 reads as true: non-zero is what counts, not the digit 1.
        EXPECT_TRUE(read.checkCruise);
        EXPECT_FALSE(read.checkStation);
        EXPECT_TRUE(read.checkType) << "a missing key keeps the default";
        EXPECT_DOUBLE_EQ(read.lonTol, 0.1);
    }
}

} // namespace
