/*
 * Checks the two matchers used on collection data: RSampleMatcher, which finds a sample by its Z
 * value within a depth-dependent tolerance, and RStationMatcher, which compares stored stations
 * with a reference or an identification. The sample tests work on plain arrays and settings files.
 * The station tests use a small stored collection: setReference() takes a station and returns the
 * id range worth scanning, then compare() judges stations one by one, while stationIDs() does the
 * whole search in one call and drops the reference at the end. Both matchers keep their settings
 * in a named RConfig group.
 */
#include "collops/RStationMatcher.h"
#include "collops/RSampleMatcher.h"

#include "MatchingTestCollection.h"
#include "collops/RStation.h"
#include "util/Calendar.h"
#include "util/RConfig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
using namespace matchingtest;
using Ids = QList<int>;

// The expected values follow the larger of the lower bound and the magnitude of offset + factor *
// z. For z = 500 that is 0.01 * 500 = 5, above the bound 2. With offset -4 and z = 100 the sum is
// -4 + 1 = -3 and counts as 3; with offset -1 it is 0, so the bound 0.5 applies.
TEST(RSampleMatcher, ToleranceGrowsLinearlyAboveTheLowerBound)
{
    const struct
    {
        double lowerBound, offset, factor, z, expected;
    } cases[] = {
        {2.0, 0.0, 0.01, 0, 2},   {2.0, 0.0, 0.01, 500, 5},  {2.0, 0.0, 0.01, -500, 5},   {2.0, 0.0, 0.01, 200, 2},
        {0.5, 1.0, 0.02, 100, 3}, {0.5, -4.0, 0.01, 100, 3}, {0.5, -1.0, 0.01, 100, 0.5}, {0.0, 0.0, 0.0, 1000, 0.0},
    };
    for (const auto& c : cases) {
        RSampleMatcher m;
        m.setProperties(true, c.lowerBound, c.offset, c.factor);
        EXPECT_DOUBLE_EQ(m.tolerance(c.z), c.expected)
            << c.lowerBound << " " << c.offset << " " << c.factor << " z " << c.z;
    }
}

// The search runs in array order and takes the first value whose distance is strictly below the
// tolerance. For z = 100 the default tolerance is 2: 97 is 3 away and fails, 99 is 1 away and
// gives index 1, although 101 is just as near.
TEST(RSampleMatcher, SampleIdIsTheFirstWithinTheToleranceNotTheClosest)
{
    const RSampleMatcher m;
    const double values[] = {97, 99, 101};
    EXPECT_EQ(m.sampleID(100, values, 3), 1);

    // At z = 500 the tolerance is 0.01 * 500 = 5, so 497 qualifies at a distance of 3; the lower
    // bound of 2 alone would not admit it. The leading missing value must be passed over without
    // shifting the index.
    const double deep[] = {miss, 480, 497, 503};
    const struct
    {
        double z;
        const double* values;
        int count;
        int expected;
    } cases[] = {
        {100, values, 1, -1}, // 97 is 3 away, the tolerance 2
        {98, values, 3, 0}, // 97 and 99 both 1 away: the first
        {102, values, 3, 2}, //
        {95, values, 3, -1}, // 97 exactly 2 away: not smaller than the tolerance
        {100, values, 0, -1}, //
        {100, values, -3, -1}, //
        {100, nullptr, 3, -1}, //
        {500, deep, 4, 2}, // tolerance 5: 497
        {miss, deep, 4, -1}, // a missing Z matches nothing, not even the missing value
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.sampleID(c.z, c.values, c.count), c.expected) << "z " << c.z << " count " << c.count;
}

// This overload takes the add flag last, while the four-argument one takes it first. One percent
// becomes the factor 0.01, the offset is set to 0, and a negative range still yields a positive
// lower bound.
TEST(RSampleMatcher, RangeAndPercentGiveFactorAndLowerBound)
{
    RSampleMatcher m;
    m.setProperties(-500.0, 1.0, false);
    bool add = true;
    double lowerBound = 0, offset = 1, factor = 0;
    m.properties(add, lowerBound, offset, factor);
    EXPECT_FALSE(add);
    EXPECT_DOUBLE_EQ(factor, 0.01);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_DOUBLE_EQ(lowerBound, 0.25);
}

TEST(RSampleMatcher, SettingsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings";
    {
        // Puts a foreign group into the file first, to prove later that save() leaves other groups
        // alone. At this point the file exists but has no sample matcher group, so the constructor
        // has to fall back on defaults.
        RConfig other(path, nullptr, QStringLiteral("Other"));
        other.setEntry(QStringLiteral("Key"), QStringLiteral("kept"));
    }
    RSampleMatcher fresh(path);
    // The variables start with values other than the expected defaults, so an output that is not
    // written would be noticed.
    bool add = false;
    double lowerBound = 0, offset = 1, factor = 0;
    fresh.properties(add, lowerBound, offset, factor);
    EXPECT_TRUE(add);
    EXPECT_DOUBLE_EQ(lowerBound, 2.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_DOUBLE_EQ(factor, 0.01);

    RSampleMatcher m;
    m.setProperties(false, 0.125, -1.5, 0.0123456789);
    ASSERT_TRUE(m.save(path));
    {
        RConfig config(path, nullptr, QStringLiteral("Sample Matcher"));
        EXPECT_EQ(config.getEntry("AddNonMatchingSamples"), "0");
        EXPECT_EQ(config.getEntry("ToleranceLowerBound"), "0.125");
        EXPECT_EQ(config.getEntry("ToleranceOffset"), "-1.5");
        EXPECT_EQ(config.getEntry("ToleranceFactor"), "0.0123457");
        config.setGroup(QStringLiteral("Other"));
        EXPECT_EQ(config.getEntry("Key"), "kept");
    }
    RSampleMatcher back(path);
    back.properties(add, lowerBound, offset, factor);
    EXPECT_FALSE(add);
    EXPECT_DOUBLE_EQ(lowerBound, 0.125);
    EXPECT_DOUBLE_EQ(offset, -1.5);
    EXPECT_DOUBLE_EQ(factor, 0.0123457);

    // Keys missing from an existing group keep their defaults; any non-zero flag is true.
    {
        RConfig config(path, nullptr, QStringLiteral("Sample Matcher"));
        config.clearGroup();
        config.setEntry(QStringLiteral("AddNonMatchingSamples"), 7);
        config.setEntry(QStringLiteral("ToleranceFactor"), 0.5);
    }
    // Fills the matcher with values unlike the defaults. The load must then reset the lower bound
    // and offset, whose keys are missing, and not keep the 9s.
    back.setProperties(false, 9, 9, 9);
    back.load(path);
    back.properties(add, lowerBound, offset, factor);
    EXPECT_TRUE(add);
    EXPECT_DOUBLE_EQ(lowerBound, 2.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_DOUBLE_EQ(factor, 0.5);
}

// The members follow the argument order of RStationMatcher::setProperties() and properties(), so a
// brace list reads like a call. Reordering them would silently change the meaning of the tables
// below.
struct Props
{
    bool cruise, station, type, edmo, cdi, time;
    double timeTol;
    bool lon;
    double lonTol;
    bool lat;
    double latTol;
};

Props propsOf(const RStationMatcher& m)
{
    Props p {};
    m.properties(p.cruise, p.station, p.type, p.edmo, p.cdi, p.time, p.timeTol, p.lon, p.lonTol, p.lat, p.latTol);
    return p;
}

// The number in a failure message is the position in these arrays: 3 is the EDMO check, 5 the time
// check, 7 the latitude check.
void expectProps(const Props& a, const Props& b)
{
    const bool fa[] = {a.cruise, a.station, a.type, a.edmo, a.cdi, a.time, a.lon, a.lat};
    const bool fb[] = {b.cruise, b.station, b.type, b.edmo, b.cdi, b.time, b.lon, b.lat};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fa[i], fb[i]) << "check " << i;
    EXPECT_DOUBLE_EQ(a.timeTol, b.timeTol);
    EXPECT_DOUBLE_EQ(a.lonTol, b.lonTol);
    EXPECT_DOUBLE_EQ(a.latTol, b.latTol);
}

// Identifier checks are off by default; the tolerances are one day and 0.1 degree.
const Props dfltProps = {true, true, true, false, false, true, 1.0, true, 0.1, true, 0.1};

// Tolerances are raised to at least 1e-4 on entry, even where the check is off: a latitude
// tolerance of -1 with its check disabled still becomes 1e-4. A value of 5e-5 is lifted, 2e-4
// passes unchanged. tolerances() must report the same adjusted numbers as properties().
TEST(RStationMatcher, PropertiesInTheirOrderWithTheSmallestTolerance)
{
    RStationMatcher m;
    expectProps(propsOf(m), dfltProps);
    EXPECT_TRUE(m.cruiseAliases().isEmpty());

    const struct
    {
        Props given, expected;
    } cases[] = {
        {{false, true, false, true, false, true, 3.0, false, 0.5, true, 0.25},
         {false, true, false, true, false, true, 3.0, false, 0.5, true, 0.25}},
        {{true, false, true, false, true, false, 0.0, true, 0.0, false, -1.0},
         {true, false, true, false, true, false, 1e-4, true, 1e-4, false, 1e-4}},
        {{true, true, true, true, true, true, 5e-5, true, 2e-4, true, 1e-4},
         {true, true, true, true, true, true, 1e-4, true, 2e-4, true, 1e-4}},
    };
    for (const auto& c : cases) {
        const Props& g = c.given;
        m.setProperties(g.cruise, g.station, g.type, g.edmo, g.cdi, g.time, g.timeTol, g.lon, g.lonTol, g.lat,
                        g.latTol);
        expectProps(propsOf(m), c.expected);
        double timeTol = 0, lonTol = 0, latTol = 0;
        m.tolerances(timeTol, lonTol, latTol);
        EXPECT_DOUBLE_EQ(timeTol, c.expected.timeTol);
        EXPECT_DOUBLE_EQ(lonTol, c.expected.lonTol);
        EXPECT_DOUBLE_EQ(latTol, c.expected.latTol);
    }
}

TEST(RStationMatcher, SettingsGroup)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings";
    {
        // Fills the group partly, so one load shows both cases: the present keys are taken over,
        // the remaining checks and tolerances get their defaults.
        RConfig config(path, nullptr, QStringLiteral("Station Matcher"));
        config.setEntry(QStringLiteral("CruiseAliases"), QStringLiteral("m45|x|"));
        config.setEntry(QStringLiteral("Cruises"), QStringLiteral("M45|X|"));
        config.setEntry(QStringLiteral("CheckTime"), 0);
        config.setEntry(QStringLiteral("LatitudeTolerance"), 0.5);
    }
    RStationMatcher m(path);
    expectProps(propsOf(m), {true, true, true, false, false, false, 1.0, true, 0.1, true, 0.5});
    EXPECT_EQ(m.cruiseAliases(), (QMap<QString, QString> {{"m45", "M45"}, {"x", "X"}}));

    m.setProperties(false, true, false, true, true, true, 0.25, false, 0.123456789, true, 2);
    const QString copy = dir.path() + "/copy";
    ASSERT_TRUE(m.save(copy));
    {
        RConfig config(copy, nullptr, QStringLiteral("Station Matcher"));
        // Eight checks, three tolerances and the two alias lists. The aliases came from the first
        // file and are saved along, since setProperties() does not touch them.
        EXPECT_EQ(config.groupEntryKeys().size(), 13);
        EXPECT_EQ(config.getEntry("CheckCruiseLabel"), "0");
        EXPECT_EQ(config.getEntry("CheckLocalCdiId"), "1");
        EXPECT_EQ(config.getEntry("LongitudeTolerance"), "0.123457");
        EXPECT_EQ(config.getEntry("CruiseAliases"), "m45|x|");
        EXPECT_EQ(config.getEntry("Cruises"), "M45|X|");
    }
    RStationMatcher back(copy);
    expectProps(propsOf(back), {false, true, false, true, true, true, 0.25, false, 0.123457, true, 2});
    EXPECT_EQ(back.cruiseAliases(), m.cruiseAliases());

    // Without the group the checks and tolerances return to their defaults; the aliases stay.
    back.load(dir.path() + "/none");
    // The aliases behave differently in RStationFinder::load(), which empties the map when no
    // settings are found.
    expectProps(propsOf(back), dfltProps);
    EXPECT_EQ(back.cruiseAliases(), m.cruiseAliases());
}

// GoogleTest creates a new fixture object for each test, so every test gets its own collection.
class StationMatcherTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(target.opened); }

    RCollection* coll() { return target.coll.get(); }

    MatchingCollection target {true};
};

TEST_F(StationMatcherTest, StationIdsOfAnIdentification)
{
    // Half a day is added to reach noon, the time of station 0.
    const double day = gregorianDay(2001, 5, 17) + 0.5;
    const struct
    {
        const char* cruise;
        const char* station;
        const char* type;
        double day, lon, lat;
        Ids expected;
    } cases[] = {
        {"", "", "", miss, miss, miss, {0, 1, 2, 3, 4, 5}},
        {"AR07", "", "", miss, miss, miss, {0, 1, 2, 5}},
        {"ar07", "", "", miss, miss, miss, {}},
        {"AR07", "1", "C", miss, miss, miss, {0, 5}},
        {"", "3", "C", miss, miss, miss, {}},
        {"", "", "", day, 10.0, 50.0, {0, 3, 4, 5}},
        {"", "", "", day - 0.75, miss, miss, {0, 1, 3, 4, 5}},
        {"", "", "", miss, 10.05, 49.95, {0, 3, 4, 5}},
        {"", "", "", miss, 359.95, miss, {2}},
        {"", "", "", miss, -0.05, miss, {}},
    };
    // An empty text or a missing number leaves that key out of the comparison, so the first case
    // returns all six stations. At day - 0.75 station 5, a quarter day after noon, is exactly 1.0
    // day away and still matches. Type C with label 3 finds nothing, though the finder accepts
    // station 2 for it, and -0.05 is not converted to 359.95.
    RStationMatcher m;
    for (const auto& c : cases) {
        // Starts with a foreign id, because stationIDs() must replace the contents of the list and
        // not append to it.
        Ids ids = {99};
        EXPECT_EQ(m.stationIDs(coll(), &ids, c.cruise, c.station, c.type, c.day, c.lon, c.lat), c.expected.size());
        EXPECT_EQ(ids, c.expected) << c.cruise << "/" << c.station << "/" << c.type << " " << c.day << " " << c.lon;
    }
    RStation any(coll(), 10);
    ASSERT_EQ(any.readData(0), QEL::NoErr);
    EXPECT_EQ(m.compare(&any), -1) << "the reference is cleared afterwards";
}

// compare() has three results: 0 for a match, 1 for a difference and -1 while no reference is set.
TEST_F(StationMatcherTest, ReferenceStation)
{
    RStationMatcher m;
    RStation other(coll(), 10);
    ASSERT_EQ(other.readData(0), QEL::NoErr);
    EXPECT_EQ(m.compare(&other), -1);

    RStation ref(coll(), 10);
    ASSERT_EQ(ref.readData(3), QEL::NoErr);
    int first = -5, last = -5;
    // The range spans the first to the last station of the reference cruise, here 3 and 4.
    m.setReference(coll(), &ref, first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4);

    ASSERT_EQ(ref.readData(0), QEL::NoErr);
    m.setReference(coll(), &ref, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    // Stations 3 and 4 lie inside the range 0 to 5 but belong to another cruise, so the range just
    // narrows the scan and compare() still has to decide for each station.
    const int expected[] = {0, 1, 1, 1, 1, 0};
    for (int id = 0; id < 6; ++id) {
        ASSERT_EQ(other.readData(id), QEL::NoErr);
        EXPECT_EQ(m.compare(&other), expected[id]) << "station " << id;
    }

    // The reference switched the identifier checks on; a later identification keeps them.
    Ids ids;
    // The same fresh query returned six stations before. Now the identifiers of station 0 still
    // count, which leaves the three stations that share A1 and 486.
    EXPECT_EQ(m.stationIDs(coll(), &ids, "", "", "", miss, miss, miss), 3);
    EXPECT_EQ(ids, (Ids {0, 4, 5}));

    // Without the cruise check the whole collection is worth comparing.
    m.setProperties(false, true, true, false, false, true, 1, true, 0.1, true, 0.1);
    m.setReference(coll(), &ref, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
}

TEST_F(StationMatcherTest, ReferenceCruiseThroughTheAliases)
{
    const QString path = target.dir.path() + "/aliases";
    {
        RConfig config(path, nullptr, QStringLiteral("Station Matcher"));
        config.setEntry(QStringLiteral("CruiseAliases"), QStringLiteral("M45|"));
        config.setEntry(QStringLiteral("Cruises"), QStringLiteral("AR07|"));
    }
    RStationMatcher m(path);
    RStation ref(coll(), 10);
    ASSERT_EQ(ref.readData(4), QEL::NoErr);
    int first = -5, last = -5;
    m.setReference(coll(), &ref, first, last);
    // setReference() writes the mapped cruise into the caller's station. Code that needs the
    // stored cruise again has to read the station anew. The range follows the mapped name, hence 0
    // to 5 and not 3 to 4.
    EXPECT_EQ(ref.metaStringValue(QELVariable::METACRUISE), "AR07");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    // Station 4 agrees with stations 0 and 5 in all but the cruise, which the alias mapped; as
    // stored it keeps its own cruise.
    RStation other(coll(), 10);
    const int expected[] = {0, 1, 1, 1, 1, 0};
    for (int id = 0; id < 6; ++id) {
        ASSERT_EQ(other.readData(id), QEL::NoErr);
        EXPECT_EQ(m.compare(&other), expected[id]) << "station " << id;
    }
}

} // namespace
