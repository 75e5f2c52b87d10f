#include "collops/RStationFilter.h"

#include "FilterTestCollection.h"

#include "collection/PCollectionInventory.h"
#include "util/QEL.h"
#include "collection/RCollectionInventory.h"
#include "collops/RStation.h"
#include "derived/RMacro.h"
#include "maps/RGeographicMap.h"
#include "util/Calendar.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

using FilterSetup = std::function<void(RStationFilter&)>;

constexpr int noDay = QEL::missINT32;
constexpr short noTime = QEL::missINT16;

// Day time in units of 1/14400 day (6 seconds).
short clock(int hour, int minute, int second = 0)
{
    return static_cast<short>((hour * 3600 + minute * 60 + second) / 6);
}

// Availability of data variables 0 to 7 for stations 0 to 9.
struct Availability
{
    Availability()
    {
        for (AvailabilityRow& bits : rows)
            bits.fill(false, 10);
    }
    void set(int varId, int stationId) { rows[static_cast<size_t>(varId)].setBit(stationId, true); }

    std::vector<AvailabilityRow> rows = std::vector<AvailabilityRow>(8);
};

struct Station
{
    int id = 1;
    double lon = 10;
    double lat = 20;
    int day = gregorianDay(2005, 12, 31);
    short time = clock(12, 0);
};

struct Case
{
    const char* name;
    FilterSetup setup;
    Station station;
    bool valid;
};

void runCases(const Case* cases, size_t n, const Availability& availability, RGeographicMap* map = nullptr)
{
    for (size_t i = 0; i < n; ++i) {
        const Case& c = cases[i];
        RStationFilter filter(nullptr, map);
        c.setup(filter);
        filter.enableChecks();
        const Station& s = c.station;
        EXPECT_EQ(filter.isValid(s.id, s.lon, s.lat, s.day, s.time, &availability.rows, nullptr), c.valid)
            << c.name;
    }
}

Station at(int day, short time)
{
    Station s;
    s.day = day;
    s.time = time;
    return s;
}

Station withId(int id)
{
    Station s;
    s.id = id;
    return s;
}

Station atPosition(double lon, double lat)
{
    Station s;
    s.lon = lon;
    s.lat = lat;
    return s;
}

} // namespace

TEST(RStationFilter, NewAndRelaxedFiltersRestrictNothing)
{
    RGeographicMap map;
    RStationFilter filter(nullptr, &map);
    EXPECT_TRUE(filter.isRelaxed());
    EXPECT_FALSE(filter.relax());

    struct
    {
        const char* name;
        FilterSetup setup;
        bool relaxed;
    } cases[] = {
        {"cruise list of the one pattern *",
         [](RStationFilter& f) { f.setNames({"*"}, "*", "0", "99999999", 0, 99999999); }, true},
        {"* and another pattern",
         [](RStationFilter& f) {
             f.setNames({"*", "M*"}, "*", "0", "99999999", 0, 99999999);
         },
         false},

        {"station type", [](RStationFilter& f) { f.setNames({"*"}, "B", "0", "99999999", 0, 99999999); }, false},
        {"id range", [](RStationFilter& f) { f.setNames({"*"}, "*", "0", "99999999", 0, 10); }, false},
        {"inversion alone", [](RStationFilter& f) { f.isInverting = true; }, false},
        {"period of all years", [](RStationFilter& f) { f.setPeriod(-99999, 5, 5, 5, 5, 99999, 6, 6, 6, 6); }, true},
        {"season clamped to the whole year", [](RStationFilter& f) { f.setSeason(0, 0, 13, 40); }, true},
        {"whole day", [](RStationFilter& f) { f.setDayTime(-1, -5, 30, 70); }, true},
        {"domain covering the map", [](RStationFilter& f) { f.setDomain(-180, 180, -90, 90); }, true},
        {"domain", [](RStationFilter& f) { f.setDomain(0, 10, 0, 10); }, false},
        {"empty required list with or-logic", [](RStationFilter& f) { f.setRequiredVarIDs({}, true); }, true},
        {"required ids", [](RStationFilter& f) { f.setRequiredVarIDs({1}, false); }, false},
    };
    // A label range up to twenty z switches the label test off, though it is no default.
    filter.setNames({"*"}, "*", "0", QString(20, 'z'), 0, 99999999);
    EXPECT_TRUE(filter.isRelaxed());
    EXPECT_TRUE(filter.relax());

    for (const auto& c : cases) {
        RStationFilter f(nullptr, &map);
        c.setup(f);
        EXPECT_EQ(f.isRelaxed(), c.relaxed) << c.name;
        EXPECT_EQ(f.relax(), !c.relaxed) << c.name;
        EXPECT_TRUE(f.isRelaxed()) << c.name;
    }
}

TEST(RStationFilter, SettersClampAndGiveBackWholeMinutes)
{
    RStationFilter f(nullptr, nullptr);
    double v[10];
    EXPECT_TRUE(f.setPeriod(2000, 13, 0, 25, 70, 2001, 1, 1, 0, 0));
    f.period(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_EQ(std::vector<double>(v, v + 10), (std::vector<double> {2000, 12, 1, 23, 59, 2001, 1, 1, 0, 0}));
    EXPECT_FALSE(f.setPeriod(2000, 12, 1, 23, 59, 2001, 1, 1, 0, 0));
    // Years far beyond any int day number still give an ordered period, not an overflow.
    f.setPeriod(2000, 1, 1, 0, 0, 1e12, 1, 1, 0, 0);
    EXPECT_GT(f.periodEnd, f.periodStart);
    f.setPeriod(-1e12, 1, 1, 0, 0, 2000, 1, 1, 0, 0);
    EXPECT_LT(f.periodStart, f.periodEnd);
    f.setPeriod(2000, 12, 1, 23, 59, 2001, 1, 1, 0, 0);
    EXPECT_TRUE(f.setPeriod(-99999, 5, 5, 5, 5, 99999, 6, 6, 6, 6));
    EXPECT_EQ(f.periodStart, -1e10);
    EXPECT_EQ(f.periodEnd, 1e10);
    f.period(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_EQ(std::vector<double>(v, v + 10), (std::vector<double> {-99999, 1, 1, 0, 0, 99999, 12, 31, 23, 59}));

    EXPECT_TRUE(f.setSeason(11, 1, 2, 28));
    EXPECT_EQ(f.seasonWrap, 366);
    f.season(v[0], v[1], v[2], v[3]);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double> {11, 1, 2, 28}));
    EXPECT_TRUE(f.setSeason(0, 0, 13, 40));
    EXPECT_EQ(f.seasonStart, -1e10);
    EXPECT_EQ(f.seasonWrap, 0);

    EXPECT_TRUE(f.setDayTime(22, 0, 2, 0));
    EXPECT_EQ(f.dayTimeWrap, 1);
    EXPECT_TRUE(f.setDayTime(-3, 75, 24, -1));
    f.dayTime(v[0], v[1], v[2], v[3]);
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double> {0, 59, 23, 0}));

    // Every whole minute of the day survives a set and get, at the start and at the end.
    for (int minute = 0; minute < 1440; ++minute) {
        const int h = minute / 60;
        const int m = minute % 60;
        f.setDayTime(h, m, h, m);
        f.dayTime(v[0], v[1], v[2], v[3]);
        ASSERT_EQ(std::vector<double>(v, v + 4), (std::vector<double> {double(h), double(m), double(h), double(m)}))
            << h << ":" << m;
        f.setPeriod(1990, 6, 15, h, m, 2005, 12, 31, h, m);
        f.period(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
        ASSERT_EQ(std::vector<double>(v, v + 10),
                  (std::vector<double> {1990, 6, 15, double(h), double(m), 2005, 12, 31, double(h), double(m)}))
            << h << ":" << m;
    }
}

TEST(RStationFilter, StationTestOfEachCriterion)
{
    Availability availability;
    availability.set(3, 1);
    availability.set(5, 2);
    availability.set(3, 3);
    availability.set(5, 3);
    availability.set(7, 4);
    const int lastDay = gregorianDay(2005, 12, 31);
    const auto period = [](RStationFilter& f) { f.setPeriod(2000, 1, 1, 0, 0, 2005, 12, 31, 23, 59); };
    const auto season = [](RStationFilter& f) { f.setSeason(11, 1, 2, 28); };
    const auto summer = [](RStationFilter& f) { f.setSeason(6, 1, 8, 31); };
    const auto night = [](RStationFilter& f) { f.setDayTime(22, 0, 2, 0); };
    const auto orIds = [](RStationFilter& f) { f.setRequiredVarIDs({3, 5}, true); };
    const auto andIds = [](RStationFilter& f) { f.setRequiredVarIDs({3, 5}, false); };
    const auto expression = [](RStationFilter& f) { ASSERT_TRUE(f.setRequiredVarExpression("3 .and. 5 .or. 7")); };
    const auto square = [](RStationFilter& f) {
        const double x[] = {0, 20, 20, 0};
        const double y[] = {0, 0, 40, 40};
        f.setPolygon(x, y, 4);
    };
    const Case cases[] = {
        {"relaxed", [](RStationFilter&) {}, Station(), true},
        {"id below the range", [](RStationFilter& f) { f.setNames({"*"}, "*", "0", "99999999", 2, 5); }, withId(1),
         false},
        {"first id of the range", [](RStationFilter& f) { f.setNames({"*"}, "*", "0", "99999999", 1, 5); }, withId(1),
         true},
        {"id above the range", [](RStationFilter& f) { f.setNames({"*"}, "*", "0", "99999999", 0, 0); }, withId(1),
         false},
        {"domain bounds are inside", [](RStationFilter& f) { f.setDomain(10, 30, 0, 20); }, atPosition(10, 20), true},
        {"west of the domain", [](RStationFilter& f) { f.setDomain(10, 30, 0, 20); }, atPosition(9.99, 20), false},
        {"north of the domain", [](RStationFilter& f) { f.setDomain(10, 30, 0, 20); }, atPosition(20, 20.01), false},
        {"inside the polygon", square, atPosition(10, 20), true},
        {"outside the polygon", square, atPosition(25, 20), false},
        {"period end at 23:59:54", period, at(lastDay, clock(23, 59, 54)), true},
        {"period end at 23:59:59.99", period, at(lastDay, 14399), true},
        {"day after the period", period, at(lastDay + 1, 0), false},
        {"period start", period, at(gregorianDay(2000, 1, 1), 0), true},
        {"before the period", period, at(gregorianDay(1999, 12, 31), clock(23, 59, 54)), false},
        {"period and unknown day", period, at(noDay, 0), false},
        {"period and unknown time", period, at(lastDay, noTime), true},
        {"season: 15 December", season, at(gregorianDay(2003, 12, 15), 0), true},
        {"season: 10 January", season, at(gregorianDay(2004, 1, 10), 0), true},
        {"season: 1 June", season, at(gregorianDay(2004, 6, 1), 0), false},
        {"season: last day at 00:00", season, at(gregorianDay(2003, 2, 28), 0), true},
        {"season: last day at 12:00", season, at(gregorianDay(2003, 2, 28), clock(12, 0)), true},
        {"season: 1 March", season, at(gregorianDay(2003, 3, 1), 0), false},
        {"season: 29 February", season, at(gregorianDay(2004, 2, 29), 0), false},
        {"season: 31 October at 23:59", season, at(gregorianDay(2003, 10, 31), clock(23, 59)), false},
        {"season: first day", season, at(gregorianDay(2003, 11, 1), 0), true},
        {"summer: 31 August at 12:00", summer, at(gregorianDay(2003, 8, 31), clock(12, 0)), true},
        {"summer: 1 September", summer, at(gregorianDay(2003, 9, 1), 0), false},
        {"summer: 31 May at 23:59", summer, at(gregorianDay(2003, 5, 31), clock(23, 59)), false},
        {"season and unknown day", season, at(noDay, 0), false},
        {"night: 23:00", night, at(lastDay, clock(23, 0)), true},
        {"night: 01:00", night, at(lastDay, clock(1, 0)), true},
        {"night: 02:00", night, at(lastDay, clock(2, 0)), true},
        {"night: 02:00:06", night, at(lastDay, clock(2, 0, 6)), false},
        {"night: 12:00", night, at(lastDay, clock(12, 0)), false},
        {"night and unknown time", night, at(lastDay, noTime), false},
        {"night and unknown day", night, at(noDay, clock(23, 0)), true},
        {"or-logic: data for 5 only", orIds, withId(2), true},
        {"or-logic: no data", orIds, withId(4), false},
        {"and-logic: data for 5 only", andIds, withId(2), false},
        {"and-logic: data for both", andIds, withId(3), true},
        {"expression: 3 and 5", expression, withId(3), true},
        {"expression: 3 only", expression, withId(1), false},
        {"expression: 7 only", expression, withId(4), true},
        {"expression: nothing", expression, withId(0), false},
        {"ids beyond the arrays have no data",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({3, 99, -1}, true);
         },
         withId(1), true},
        {"and-logic with an id beyond the arrays",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({3, 99}, false);
         },
         withId(1), false},
        {"expression with an id beyond the arrays",
         [](RStationFilter& f) { ASSERT_TRUE(f.setRequiredVarExpression("3 .and. 99")); }, withId(1), false},
    };
    RGeographicMap map;
    runCases(cases, sizeof cases / sizeof cases[0], availability, &map);
}

TEST(RStationFilter, StationTestOrderAndCruiseFlag)
{
    RStationFilter filter(nullptr, nullptr);
    filter.setNames({"M*"}, "*", "0", "99999999", 0, 10);
    filter.enableChecks();
    const unsigned char invalid = 0;
    const unsigned char valid = 1;
    Availability availability;
    // A given cruise flag decides the cruise, so no metadata is needed.
    EXPECT_FALSE(filter.isValid(1, 0, 0, noDay, noTime, &availability.rows, &invalid));
    EXPECT_TRUE(filter.isValid(1, 0, 0, noDay, noTime, &availability.rows, &valid));
    EXPECT_FALSE(filter.isValid(11, 0, 0, noDay, noTime, &availability.rows, &valid));
    EXPECT_TRUE(filter.isValidCruise("M12"));
    EXPECT_FALSE(filter.isValidCruise("m12"));
    EXPECT_FALSE(filter.isValidCruise("XM12"));
    filter.setNames({}, "*", "0", "99999999", 0, 10);
    filter.enableChecks();
    EXPECT_FALSE(filter.isValidCruise("M12"));
    filter.setNames({"*", "A?[0-9]"}, "*", "0", "99999999", 0, 10);
    filter.enableChecks();
    EXPECT_FALSE(filter.allCruises);
    EXPECT_TRUE(filter.isValidCruise("anything"));
}

TEST(RStationFilter, DomainAndPolygonFollowTheMap)
{
    RGeographicMap map(-180, 180, -90, 90);
    RStationFilter f(nullptr, &map);
    double w, e, s, n;
    EXPECT_TRUE(f.setDomain(350, 10, -20, 20));
    f.domain(w, e, s, n);
    EXPECT_EQ(std::vector<double>({w, e, s, n}), std::vector<double>({-10, 10, -20, 20}));
    EXPECT_FALSE(f.setDomain(350, 10, -20, 20));
    EXPECT_TRUE(f.setDomain(-180, 180, -90, 90));
    EXPECT_EQ(f.lonMin, -1e10);
    EXPECT_FALSE(f.setDomain(-179.99995, 179.99995, -89.99995, 89.99995));
    EXPECT_TRUE(f.setDomain(-179.9998, 180, -90, 90));

    struct
    {
        const char* name;
        std::vector<double> x, y;
        int count;
    } polygons[] = {
        {"all outside", {190, 200, 195}, {0, 0, 10}, 0},
        {"on the map's edge only", {-180, 0, 0}, {0, 100, 95}, 0},
        {"open triangle", {0, 10, 5}, {0, 0, 10}, 4},
        {"closed triangle", {0, 10, 5, 0}, {0, 0, 10, 0}, 4},
        {"one vertex inside", {170, 200, 200}, {0, 0, 10}, 4},
        {"two points", {0, 10}, {0, 0}, 0},
    };
    for (const auto& p : polygons) {
        EXPECT_EQ(f.setPolygon(p.x.data(), p.y.data(), static_cast<int>(p.x.size())), p.count) << p.name;
        EXPECT_EQ(f.polygon.size(), p.count) << p.name;
        if (p.count) {
            EXPECT_EQ(f.polygon.first(), f.polygon.last()) << p.name;
        }
    }
    const float fx[] = {0, 10, 5};
    const float fy[] = {0, 0, 10};
    EXPECT_EQ(f.setPolygon(fx, fy, 3), 4);
    f.setDomain(0, 10, 0, 10);
    EXPECT_TRUE(f.polygon.isEmpty());
    f.enableChecks();
    EXPECT_TRUE(f.checkDomain);
    EXPECT_TRUE(f.clearDomain());
    EXPECT_FALSE(f.checkDomain);
    EXPECT_FALSE(f.clearDomain());
}

TEST(RStationFilter, ValidatePolygonDropsWhatNoLongerMeetsTheMap)
{
    RGeographicMap map(-180, 180, -90, 90);
    RStationFilter f(nullptr, &map);
    f.setDomain(100, 120, 0, 10);
    f.enableChecks();
    map.setDomain(-50, 50, -60, 60);
    f.validatePolygon();
    EXPECT_FALSE(f.checkDomain);
    EXPECT_EQ(f.lonMin, -1e10);

    map.setDomain(-180, 180, -90, 90);
    f.setDomain(40, 60, 0, 10);
    f.enableChecks();
    map.setDomain(-50, 50, -60, 60);
    f.validatePolygon();
    EXPECT_TRUE(f.checkDomain);
    EXPECT_EQ(f.lonMin, 40);
    EXPECT_EQ(f.lonMax, 60);
    Availability none;
    EXPECT_TRUE(f.isValid(1, 45, 5, noDay, noTime, &none.rows, nullptr));

    // Longitudes come into the map's convention before the test.
    map.setDomain(0, 360, -90, 90);
    const double x[] = {-20, -10, -15};
    const double y[] = {0, 0, 10};
    ASSERT_EQ(f.setPolygon(x, y, 3), 0);
    map.setDomain(-180, 180, -90, 90);
    ASSERT_EQ(f.setPolygon(x, y, 3), 4);
    f.enableChecks();
    map.setDomain(0, 360, -90, 90);
    f.validatePolygon();
    EXPECT_TRUE(f.checkPolygon);
    EXPECT_EQ(f.polygon.first().x(), 340);
    map.setDomain(0, 100, -90, 90);
    f.validatePolygon();
    EXPECT_FALSE(f.checkPolygon);
    EXPECT_TRUE(f.polygon.isEmpty());
}

TEST(RStationFilter, RequiredVariableProgramIsPostfix)
{
    struct
    {
        const char* tokens;
        const char* program;
    } cases[] = {
        {"#1 & #2 | #3", "#1 #2 & #3 |"},
        {"#1 | #2 & #3", "#1 #2 #3 & |"},
        {"#1 | #2 | #3", "#1 #2 | #3 |"},
        {"#1 & #2 & #3 | #4 & #5", "#1 #2 & #3 & #4 #5 & |"},
        {"#1", "#1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RStationFilter::requiredVarProgram(QString(c.tokens).split(' ')), c.program) << c.tokens;

    struct
    {
        const char* expression;
        bool compiles;
        QList<int> ids;
    } expressions[] = {
        {"3 .and. 5 .or. 7", true, {3, 5, 7}},
        {"3 .and. 5", true, {3, 5}},
        {"3 .AND. 5", false, {3, 0, 5}},
        {"3  .and. 5", false, {3, 0, 5}},
        {".or. 4", false, {4}},
        {"2 .and. .or. 4", false, {2, 4}},
        {"6", true, {6}},
    };
    for (const auto& c : expressions) {
        RStationFilter f(nullptr, nullptr);
        f.setRequiredVarIDs({1}, true);
        EXPECT_EQ(f.setRequiredVarExpression(c.expression), c.compiles) << c.expression;
        EXPECT_EQ(f.requiredVarIds, c.ids) << c.expression;
        EXPECT_EQ(f.requiredVarMacro != nullptr, c.compiles) << c.expression;
        EXPECT_EQ(f.requiredVarExpression, c.compiles ? QString(c.expression) : QString()) << c.expression;
        EXPECT_TRUE(f.useOrLogic) << c.expression;
        f.enableChecks();
        EXPECT_TRUE(f.checkRequiredVars) << c.expression;
        EXPECT_TRUE(f.clearRequiredVarsFilter()) << c.expression;
        EXPECT_FALSE(f.clearRequiredVarsFilter()) << c.expression;
        EXPECT_EQ(f.requiredVarMacro, nullptr);
        EXPECT_FALSE(f.useOrLogic);
    }

    // An empty expression requires no variable at all, not variable 0.
    RStationFilter f(nullptr, nullptr);
    f.setRequiredVarExpression("3 .and. 5");
    EXPECT_TRUE(f.setRequiredVarExpression(""));
    EXPECT_TRUE(f.requiredVarIds.isEmpty());
    EXPECT_EQ(f.requiredVarMacro, nullptr);
    EXPECT_TRUE(f.isRelaxed());
}

TEST(RStationFilter, CopiesOwnTheirExpression)
{
    Availability availability;
    availability.set(3, 1);
    auto source = std::make_unique<RStationFilter>(nullptr, nullptr);
    ASSERT_TRUE(source->setRequiredVarExpression("3 .or. 5"));
    source->setSeason(11, 1, 2, 28);
    source->isInverting = true;
    source->enableChecks();
    RStationFilter copy(*source);
    ASSERT_NE(copy.requiredVarMacro, nullptr);
    EXPECT_NE(copy.requiredVarMacro.get(), source->requiredVarMacro.get());
    source.reset();
    EXPECT_TRUE(copy.isInverting);
    EXPECT_EQ(copy.seasonWrap, 366);
    EXPECT_EQ(copy.requiredVarExpression, "3 .or. 5");
    EXPECT_TRUE(copy.isValid(1, 0, 0, gregorianDay(2003, 12, 1), 0, &availability.rows, nullptr));
    EXPECT_FALSE(copy.isValid(2, 0, 0, gregorianDay(2003, 12, 1), 0, &availability.rows, nullptr));
}

namespace {

using filtertest::StoredStation;

// Station ids 0 to 6.
std::vector<StoredStation> metaStations()
{
    return {
        {"M12", "15", "B", 500, "ARGO-1", 0},    {"SO1", "9", "C", 50, "argo", 1},
        {"M13", "ABC", "b", -1e10, "Glider", 2}, {"M14", "B50", "B", 1000, "", 0},
        {"M15", "B", "B", 100, "x", 0},          {"M16", "Z999", "B", 100, "x", 4294967295u},
        {"M17", "20", "B", 100.5, "x", 0},
    };
}

struct MetaCase
{
    const char* name;
    FilterSetup setup;
    int stationId;
    bool valid;
};

} // namespace

TEST(RStationFilter, StationTestOfMetadataCriteria)
{
    using filtertest::BotDepthId;
    using filtertest::PlatformId;
    using filtertest::ProjectId;
    const auto depth = [](RStationFilter& f) { ASSERT_TRUE(f.appendMetaVarRangeFilter(BotDepthId, 100, 1000)); };
    const auto project = [](QStringList patterns, Qt::CaseSensitivity cs) {
        return [patterns, cs](RStationFilter& f) { ASSERT_TRUE(f.appendMetaVarStringFilter(ProjectId, patterns, cs)); };
    };
    const auto platform = [](QStringList patterns) {
        return [patterns](RStationFilter& f) {
            ASSERT_TRUE(f.appendMetaVarStringFilter(PlatformId, patterns, Qt::CaseInsensitive));
        };
    };
    const auto labels = [](const char* first, const char* last) {
        return [first, last](RStationFilter& f) { f.setNames({"*"}, "*", first, last, 0, 99999999); };
    };
    const MetaCase cases[] = {
        {"bottom depth inside", depth, 0, true},
        {"bottom depth at the upper bound", depth, 3, true},
        {"bottom depth below", depth, 1, false},
        {"bottom depth missing", depth, 2, false},
        {"range on a vanished variable",
         [](RStationFilter& f) { f.metaVarRangeFilters.append(RRangeFilter(99, 0, 1)); }, 0, false},
        {"wildcard on a vanished variable is ignored",
         [](RStationFilter& f) {
             f.metaVarStringFilters.append(RStringFilter(nullptr, 99, {"none"}, Qt::CaseSensitive));
         },
         0, true},
        {"text wildcard", project({"ARGO*"}, Qt::CaseSensitive), 0, true},
        {"text wildcard is case-sensitive", project({"ARGO*"}, Qt::CaseSensitive), 1, false},
        {"plain text, case-insensitive", project({"ARGO"}, Qt::CaseInsensitive), 1, true},
        {"plain text, case-sensitive", project({"ARGO"}, Qt::CaseSensitive), 1, false},
        {"second pattern", project({"none", "Gl?der"}, Qt::CaseSensitive), 2, true},
        {"indexed text wildcard through the pool", platform({"A*"}), 1, true},
        {"indexed text wildcard, other text", platform({"A*"}), 2, false},
        {"plain pattern not in the pool", platform({"Submarine"}), 5, false},
        {"plain pattern by pool index", platform({"ARGO"}), 0, true},
        {"plain pattern, other pool index", platform({"ARGO"}), 1, false},
        {"plain pattern by pool index is exact", platform({"argo"}), 0, false},
        {"station type", [](RStationFilter& f) { f.setNames({"*"}, "B", "0", "99999999", 0, 99999999); }, 0, true},
        {"station type is case-sensitive",
         [](RStationFilter& f) { f.setNames({"*"}, "B", "0", "99999999", 0, 99999999); }, 2, false},
        {"numeric labels: 15", labels("10", "20"), 0, true},
        {"numeric labels: 9", labels("10", "20"), 1, false},
        {"numeric labels: ABC", labels("10", "20"), 2, false},
        {"numeric labels: last", labels("10", "20"), 6, true},
        {"text labels: B50", labels("A1", "Z99"), 3, true},
        {"text labels: B is too short", labels("A1", "Z99"), 4, false},
        {"text labels: Z999 is too long", labels("A1", "Z99"), 5, false},
        {"cruise pattern", [](RStationFilter& f) { f.setNames({"M1?"}, "*", "0", "99999999", 0, 99999999); }, 0, true},
        {"cruise pattern, other cruise",
         [](RStationFilter& f) { f.setNames({"M1?"}, "*", "0", "99999999", 0, 99999999); }, 1, false},
    };
    filtertest::Collection data(metaStations());
    Availability availability;
    for (const auto& c : cases) {
        RStationFilter filter(&data.collection, nullptr);
        c.setup(filter);
        filter.enableChecks();
        EXPECT_EQ(filter.isValid(c.stationId, 0, 0, noDay, noTime, &availability.rows, nullptr), c.valid) << c.name;
    }

    // Metadata are read only when a metadata criterion is active, and only once per station.
    RStationFilter filter(&data.collection, nullptr);
    filter.setNames({"*"}, "*", "0", "99999999", 1, 99999999);
    filter.enableChecks();
    const int reads = data.storage->metaReads;
    EXPECT_FALSE(filter.isValid(0, 0, 0, noDay, noTime, &availability.rows, nullptr));
    EXPECT_TRUE(filter.isValid(2, 0, 0, noDay, noTime, &availability.rows, nullptr));
    EXPECT_EQ(data.storage->metaReads, reads);
    depth(filter);
    filter.enableChecks();
    EXPECT_TRUE(filter.isValid(3, 0, 0, noDay, noTime, &availability.rows, nullptr));
    EXPECT_TRUE(filter.isValid(3, 0, 0, noDay, noTime, &availability.rows, nullptr));
    EXPECT_EQ(data.storage->metaReads, reads + 1);
}

TEST(RStationFilter, MetaVariableFilterLists)
{
    using filtertest::BotDepthId;
    using filtertest::PlatformId;
    using filtertest::PrimVarMaxId;
    using filtertest::ProjectId;
    filtertest::Collection data;
    RStationFilter f(&data.collection, nullptr);
    EXPECT_FALSE(f.appendMetaVarRangeFilter(ProjectId, 0, 1));
    EXPECT_FALSE(f.appendMetaVarRangeFilter(40, 0, 1));
    EXPECT_FALSE(f.appendMetaVarRangeFilter(BotDepthId, -1e10, 1e10));
    EXPECT_TRUE(f.appendMetaVarRangeFilter(BotDepthId, 0, 10));
    EXPECT_TRUE(f.appendMetaVarRangeFilter(PrimVarMaxId, 0, 10));
    EXPECT_TRUE(f.appendMetaVarRangeFilter(BotDepthId, 0, 10));
    EXPECT_EQ(f.metaVarRangeFilters, QList<RRangeFilter>({{PrimVarMaxId, 0, 10}, {BotDepthId, 0, 10}}));
    EXPECT_EQ(RStationFilter::rangeFilterIndexOf(BotDepthId, f.metaVarRangeFilters), 1);
    EXPECT_TRUE(f.appendMetaVarRangeFilter(BotDepthId, -1e10, 1e10));
    EXPECT_EQ(RStationFilter::rangeFilterIndexOf(BotDepthId, f.metaVarRangeFilters), -1);
    EXPECT_TRUE(f.removeMetaVarRangeFilter(PrimVarMaxId));
    EXPECT_FALSE(f.removeMetaVarRangeFilter(PrimVarMaxId));
    EXPECT_FALSE(f.clearMetaVarRangeFilters());

    EXPECT_FALSE(f.appendMetaVarStringFilter(BotDepthId, {"x"}, Qt::CaseSensitive));
    EXPECT_FALSE(f.appendMetaVarStringFilter(ProjectId, {}, Qt::CaseSensitive));
    EXPECT_TRUE(f.appendMetaVarStringFilter(ProjectId, {"a*"}, Qt::CaseSensitive));
    // Only the patterns count as a change, not the case sensitivity; the filter is replaced anyway.
    EXPECT_TRUE(f.appendMetaVarStringFilter(ProjectId, {"a*"}, Qt::CaseInsensitive));
    EXPECT_EQ(f.metaVarStringFilters.first().caseSensitivity, Qt::CaseInsensitive);
    EXPECT_TRUE(f.appendMetaVarStringFilter(PlatformId, {"ARGO", "G*"}, Qt::CaseSensitive));
    EXPECT_EQ(RStationFilter::stringFilterIndexOf(PlatformId, f.metaVarStringFilters), 1);
    const RStringFilter& platform = f.metaVarStringFilters.at(1);
    EXPECT_TRUE(platform.isIndexedText);
    EXPECT_FALSE(platform.indexOnly);
    EXPECT_TRUE(platform.regExps.at(0).isEmpty());
    EXPECT_EQ(platform.poolIndexes.at(1), QEL::largeUINT32);
    EXPECT_TRUE(f.appendMetaVarStringFilter(PlatformId, {}, Qt::CaseSensitive));
    EXPECT_EQ(f.metaVarStringFilters.size(), 1);
    EXPECT_TRUE(f.clearMetaVarStringFilters());

    struct
    {
        const char* pattern;
        bool wildcard;
    } patterns[] = {{"ARGO", false}, {"A*", true}, {"A?", true},  {"[AB]", true}, {"[A", false},
                    {"^A", true},    {"!A", true}, {"A|B", true}, {"A.B", false}};
    for (const auto& p : patterns)
        EXPECT_EQ(RStringFilter::isWildCardExpression(p.pattern), p.wildcard) << p.pattern;

    // Plain patterns on indexed text are compared by pool index only, so case does not matter.
    RStringFilter byIndex(&data.collection, PlatformId, {"ARGO"}, Qt::CaseInsensitive);
    EXPECT_TRUE(byIndex.indexOnly);
    EXPECT_EQ(byIndex.poolIndexes.at(0), 0u);
    EXPECT_TRUE(byIndex.matches(0, QString()));
    EXPECT_FALSE(byIndex.matches(1, "ARGO"));
    EXPECT_TRUE(RStringFilter(&data.collection, ProjectId, {"a"}, Qt::CaseSensitive)
                == RStringFilter(nullptr, ProjectId, {"a"}, Qt::CaseSensitive));

    EXPECT_TRUE(f.appendRequiredVarID(5));
    EXPECT_FALSE(f.appendRequiredVarID(5));
    EXPECT_FALSE(f.appendRequiredVarID(6));
    EXPECT_FALSE(f.appendRequiredVarID(-1));
    EXPECT_EQ(f.requiredVarIds, QList<int>({5}));
}

namespace {

// Stations 0 to 5 for the test by id; the inventory takes position, day and day time from them.
// Station 2 has no date, station 3 no time, station 5 lies east of the map.
std::vector<StoredStation> idStations()
{
    const double miss = QEL::missDOUBLE;
    return {
        {"M12", "15", "B", 500, "x", 0, 10, 20, 2005, 12, 31, 23, 0},
        {"SO1", "9", "C", 50, "x", 1, 25, 20, 2006, 1, 1, 1, 0},
        {"M13", "ABC", "B", 100, "x", 2, 10, 20, miss, miss, miss, 12, 0},
        {"M14", "B50", "B", 1000, "x", 0, 10, 20, 2003, 12, 15, miss, miss},
        {"M12", "20", "B", 100, "x", 0, 10, 30, 2004, 1, 10, 2, 0},
        {"M15", "12", "B", 100, "x", 0, 45, 20, 2004, 1, 10, 2, 0},
    };
}

} // namespace

TEST(RStationFilter, StationTestByIdReadsTheInventory)
{
    filtertest::Collection data(idStations());
    RCollectionInventory* inventory = data.collection.collectionInventory();
    ASSERT_TRUE(inventory && inventory->isLoaded());
    PCollectionInventory* arrays = inventory->implementation();
    ASSERT_EQ(arrays->stationsHeld(), 6);
    // The same availability in the inventory and for the station-based test.
    Availability availability;
    const std::pair<int, int> bits[] = {{3, 0}, {5, 1}, {3, 2}, {5, 2}, {3, 4}};
    for (const auto& b : bits) {
        arrays->setAvailability(b.first, b.second, true);
        availability.set(b.first, b.second);
    }
    const std::vector<StoredStation> stations = idStations();

    const auto names
        = [](QStringList cruises, const char* type, const char* first, const char* last, int from, int to) {
              return [=](RStationFilter& f) { f.setNames(cruises, type, first, last, from, to); };
          };
    const auto square = [](RStationFilter& f) {
        const double x[] = {0, 20, 20, 0};
        const double y[] = {0, 0, 40, 40};
        f.setPolygon(x, y, 4);
    };
    const auto period = [](RStationFilter& f) { f.setPeriod(2005, 1, 1, 0, 0, 2005, 12, 31, 23, 59); };
    const auto season = [](RStationFilter& f) { f.setSeason(12, 1, 12, 31); };
    const auto night = [](RStationFilter& f) { f.setDayTime(22, 0, 2, 0); };
    const struct
    {
        const char* name;
        FilterSetup setup;
        const char* valid; // stations 0 to 5
    } cases[] = {
        {"relaxed", [](RStationFilter&) {}, "111111"},
        {"id range", names({"*"}, "*", "0", "99999999", 1, 3), "011100"},
        {"domain", [](RStationFilter& f) { f.setDomain(5, 20, 15, 25); }, "101100"},
        {"polygon", square, "101110"},
        {"period", period, "100000"},
        {"season rejects the unknown day", season, "100100"},
        {"day time rejects the unknown time", night, "110011"},
        {"required ids, or-logic",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({3, 5}, true);
         },
         "111010"},
        {"required ids, and-logic",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({3, 5}, false);
         },
         "001000"},
        {"required expression", [](RStationFilter& f) { ASSERT_TRUE(f.setRequiredVarExpression("3 .and. 5 .or. 5")); },
         "011000"},
        {"bottom depth range",
         [](RStationFilter& f) { ASSERT_TRUE(f.appendMetaVarRangeFilter(filtertest::BotDepthId, 100, 500)); },
         "101011"},
        {"platform by pool index",
         [](RStationFilter& f) {
             ASSERT_TRUE(f.appendMetaVarStringFilter(filtertest::PlatformId, {"ARGO"}, Qt::CaseSensitive));
         },
         "100111"},
        {"station type", names({"*"}, "B", "0", "99999999", 0, 99999999), "101111"},
        {"numeric labels", names({"*"}, "*", "10", "20", 0, 99999999), "100011"},
        {"cruise pattern", names({"M1[23]"}, "*", "0", "99999999", 0, 99999999), "101010"},
    };
    RGeographicMap map(-20, 40, -10, 50);
    for (const auto& c : cases) {
        RStationFilter filter(&data.collection, &map);
        c.setup(filter);
        filter.enableChecks();
        for (int id = 0; id < 6; ++id) {
            const StoredStation& s = stations[static_cast<size_t>(id)];
            const int stationDay = s.year == QEL::missDOUBLE
                ? noDay
                : gregorianDay(static_cast<int>(s.year), static_cast<int>(s.month), static_cast<int>(s.day));
            const short time = s.hour == QEL::missDOUBLE ? noTime : clock(static_cast<int>(s.hour), 0);
            const bool expected = c.valid[id] == '1';
            EXPECT_EQ(filter.isValid(id, s.lon, s.lat, stationDay, time, &availability.rows, nullptr), expected)
                << c.name << ", station-based, station " << id;
            EXPECT_EQ(filter.isValid(id, false, nullptr), expected) << c.name << ", by id, station " << id;
        }
    }

    // The map check; a given cruise flag decides the cruise.
    RStationFilter filter(&data.collection, &map);
    filter.enableChecks();
    EXPECT_TRUE(filter.isValid(4, true, nullptr));
    EXPECT_TRUE(filter.isValid(5, false, nullptr));
    EXPECT_FALSE(filter.isValid(5, true, nullptr));
    const unsigned char invalid = 0;
    EXPECT_FALSE(filter.isValid(4, false, &invalid));
    EXPECT_FALSE(filter.isValid(6, false, nullptr));

    // The map window's pass: cruises judged once, each station then by its cruise's flag.
    names({"M12", "SO?"}, "*", "0", "99999999", 0, 99999999)(filter);
    ASSERT_TRUE(filter.setRequiredVarExpression("5"));
    filter.enableChecks();
    inventory->setCruiseValidity(&filter, true, false);
    const bool* cruiseFlags = inventory->cruiseValidFlagData();
    ASSERT_NE(cruiseFlags, nullptr);
    QString passed;
    for (int id = 0; id < 6; ++id) {
        const unsigned char cruiseValid = cruiseFlags[inventory->cruiseID(id)] ? 1 : 0;
        passed += filter.isValid(id, true, &cruiseValid) ? '1' : '0';
    }
    EXPECT_EQ(passed, "010000");
    filter.relax();

    // Day and time are the inventory's, not the station's own.
    period(filter);
    filter.enableChecks();
    EXPECT_TRUE(filter.isValid(0, false, nullptr));
    arrays->setGregorianDay(0, gregorianDay(2006, 1, 1));
    EXPECT_FALSE(filter.isValid(0, false, nullptr));
    // Without an inventory the station's own date counts, and no data are known.
    inventory->clear();
    EXPECT_TRUE(filter.isValid(0, false, nullptr));
    filter.setRequiredVarIDs({3}, true);
    filter.enableChecks();
    EXPECT_FALSE(filter.isValid(0, false, nullptr));
}

namespace {

// Twelve stations for the comparison of the station test by id with its recorded answers: points on
// the domain's and the polygon's edges, one east of the map, one west of 0 as 350, one without
// longitude, a leap day, dates and times unknown, a missing bottom depth.
std::vector<StoredStation> tableStations()
{
    const double miss = QEL::missDOUBLE;
    return {
        {"M12", "15", "B", 500, "x", 0, 10, 20, 2005, 12, 31, 23, 0},
        {"SO1", "9", "C", 50, "y", 1, 25, 20, 2006, 1, 1, 1, 0},
        {"M13", "ABC", "B", 100, "x", 2, 10, 20, miss, miss, miss, 12, 0},
        {"M14", "B50", "B", 1000, "X1", 0, 10, 20, 2003, 12, 15, miss, miss},
        {"M12", "20", "B", 100, "x", 0, 10, 30, 2004, 1, 10, 2, 0},
        {"M15", "12", "B", 100, "x", 0, 45, 20, 2004, 1, 10, 2, 0},
        {"M12", "16", "A", miss, "proj", 1, -15, -5, 2000, 2, 29, 22, 30},
        {"SO2", "7", "B", 250, "x", 2, 350, 10, 1999, 6, 15, 6, 0},
        {"M12", "100", "C", 300, "z", 0, 20, 40, 2010, 11, 30, 0, 0},
        {"X1", "A1", "B", 100, "x", 1, miss, 20, 2005, 3, 1, 12, 0},
        {"M12", "Z99", "B", 100, "x", 0, 5, 15, 2005, 12, 1, 0, 0},
        {"SO1", "B", "B", 100, "x", 0, 39, 49, 1995, 7, 4, 23, 59},
    };
}

// The filters of the comparison: every criterion alone, at an edge where one exists, and together.
struct TableFilter
{
    const char* name;
    FilterSetup setup;
    // The criteria need neither the position nor the station's metadata.
    bool inventoryOnly;
};

std::vector<TableFilter> tableFilters()
{
    const auto names = [](QStringList cruises, const char* type, const char* first, const char* last, int from,
                          int to) { return [=](RStationFilter& f) { f.setNames(cruises, type, first, last, from, to); }; };
    const auto square = [](RStationFilter& f) {
        const double x[] = {0, 20, 20, 0};
        const double y[] = {0, 0, 40, 40};
        f.setPolygon(x, y, 4);
    };
    const auto period = [](RStationFilter& f) { f.setPeriod(2005, 1, 1, 0, 0, 2005, 12, 31, 23, 59); };
    const auto required = [](RStationFilter& f) { f.setRequiredVarIDs({3, 5}, true); };
    return {
        {"relaxed", [](RStationFilter&) {}, true},
        {"id range", names({"*"}, "*", "0", "99999999", 1, 3), true},
        {"domain", [](RStationFilter& f) { f.setDomain(5, 20, 15, 25); }, false},
        {"polygon", square, false},
        {"period", period, true},
        {"period to a minute", [](RStationFilter& f) { f.setPeriod(2004, 1, 10, 2, 0, 2005, 12, 31, 22, 59); },
         true},
        {"season", [](RStationFilter& f) { f.setSeason(12, 1, 12, 31); }, true},
        {"season across the year end", [](RStationFilter& f) { f.setSeason(11, 30, 2, 29); }, true},
        {"night", [](RStationFilter& f) { f.setDayTime(22, 0, 2, 0); }, true},
        {"day", [](RStationFilter& f) { f.setDayTime(6, 0, 18, 0); }, true},
        {"required ids, or-logic", required, true},
        {"required ids, and-logic", [](RStationFilter& f) { f.setRequiredVarIDs({3, 5}, false); }, true},
        {"required id without data anywhere", [](RStationFilter& f) { f.setRequiredVarIDs({4}, false); }, true},
        {"required expression", [](RStationFilter& f) { ASSERT_TRUE(f.setRequiredVarExpression("3 .and. 5 .or. 1")); },
         true},
        {"bottom depth range",
         [](RStationFilter& f) { ASSERT_TRUE(f.appendMetaVarRangeFilter(filtertest::BotDepthId, 100, 500)); }, false},
        {"platform by pool index",
         [](RStationFilter& f) {
             ASSERT_TRUE(f.appendMetaVarStringFilter(filtertest::PlatformId, {"ARGO"}, Qt::CaseSensitive));
         },
         false},
        {"platform wildcard",
         [](RStationFilter& f) {
             ASSERT_TRUE(f.appendMetaVarStringFilter(filtertest::PlatformId, {"G*", "Argo?aut"}, Qt::CaseSensitive));
         },
         false},
        {"project wildcard, any case",
         [](RStationFilter& f) {
             ASSERT_TRUE(f.appendMetaVarStringFilter(filtertest::ProjectId, {"x*"}, Qt::CaseInsensitive));
         },
         false},
        {"station type", names({"*"}, "B", "0", "99999999", 0, 99999999), false},
        {"numeric labels", names({"*"}, "*", "10", "20", 0, 99999999), false},
        {"text labels", names({"*"}, "*", "A1", "Z99", 0, 99999999), false},
        {"cruise pattern", names({"M1[23]", "SO?"}, "*", "0", "99999999", 0, 99999999), false},
        {"no cruise", names({}, "*", "0", "99999999", 0, 99999999), false},
        {"period, domain and required ids",
         [=](RStationFilter& f) {
             period(f);
             f.setDomain(0, 30, 10, 30);
             required(f);
         },
         false},
        {"season, platform and cruises",
         [=](RStationFilter& f) {
             f.setSeason(12, 1, 3, 31);
             ASSERT_TRUE(f.appendMetaVarStringFilter(filtertest::PlatformId, {"ARGO"}, Qt::CaseSensitive));
             names({"M*"}, "*", "0", "99999999", 0, 99999999)(f);
         },
         false},
        {"id range, night and polygon",
         [=](RStationFilter& f) {
             names({"*"}, "*", "0", "99999999", 0, 10)(f);
             f.setDayTime(22, 0, 2, 0);
             square(f);
         },
         false},
    };
}

// The verdicts by id of stations 0 to 11 in the four ways callers ask: plain, with the map check,
// with the map check and the cruise given valid, plain with the cruise given valid.
struct TableVerdicts
{
    const char* plain;
    const char* mapCheck;
    const char* cruiseGiven;
    const char* plainCruiseGiven;
};

} // namespace

TEST(RStationFilter, StationTestByIdKeepsItsAnswers)
{
    // Recorded from the test that read every station and looked the inventory up per station; the
    // second table holds the answers without an inventory (the stations' own dates, no data known).
    const TableVerdicts withInventory[] = {
        {"111111111111", "111110111011", "111110111011", "111111111111"},
        {"011100000000", "011100000000", "011100000000", "011100000000"},
        {"101100000010", "101100000010", "101100000010", "101100000010"},
        {"101110001010", "101110001010", "101110001010", "101110001010"},
        {"100000000110", "100000000010", "100000000010", "100000000110"},
        {"000011000110", "000010000010", "000010000010", "000011000110"},
        {"100100000010", "100100000010", "100100000010", "100100000010"},
        {"110111101010", "110110101010", "110110101010", "110111101010"},
        {"110011101011", "110010101011", "110010101011", "110011101011"},
        {"001000010100", "001000010000", "001000010000", "001000010100"},
        {"111000101001", "111000101001", "111000101001", "111000101001"},
        {"001000000000", "001000000000", "001000000000", "001000000000"},
        {"000000000000", "000000000000", "000000000000", "000000000000"},
        {"001010010000", "001010010000", "001010010000", "001010010000"},
        {"101011011111", "101010011011", "101010011011", "101011011111"},
        {"100111001011", "100110001011", "100110001011", "100111001011"},
        {"011000110100", "011000110000", "011000110000", "011000110100"},
        {"101111010111", "101110010011", "101110010011", "101111010111"},
        {"101111010111", "101110010011", "101110010011", "101111010111"},
        {"100011100000", "100010100000", "100010100000", "100011100000"},
        {"001100000110", "001100000010", "001100000010", "001100000110"},
        {"111010111011", "111010111011", "111110111011", "111111111111"},
        {"000000000000", "000000000000", "111110111011", "111111111111"},
        {"100000000000", "100000000000", "100000000000", "100000000000"},
        {"100111000010", "100110000010", "100110000010", "100111000010"},
        {"100010001010", "100010001010", "100010001010", "100010001010"},
    };
    const TableVerdicts withoutInventory[] = {
        {"111111111111", "111110111011", "111110111011", "111111111111"},
        {"011100000000", "011100000000", "011100000000", "011100000000"},
        {"101100000010", "101100000010", "101100000010", "101100000010"},
        {"101110001010", "101110001010", "101110001010", "101110001010"},
        {"100000000110", "100000000010", "100000000010", "100000000110"},
        {"000011000110", "000010000010", "000010000010", "000011000110"},
        {"100100000010", "100100000010", "100100000010", "100100000010"},
        {"110111101010", "110110101010", "110110101010", "110111101010"},
        {"110011101011", "110010101011", "110010101011", "110011101011"},
        {"001000010100", "001000010000", "001000010000", "001000010100"},
        {"000000000000", "000000000000", "000000000000", "000000000000"},
        {"000000000000", "000000000000", "000000000000", "000000000000"},
        {"000000000000", "000000000000", "000000000000", "000000000000"},
        {"000000000000", "000000000000", "000000000000", "000000000000"},
        {"101011011111", "101010011011", "101010011011", "101011011111"},
        {"100111001011", "100110001011", "100110001011", "100111001011"},
        {"011000110100", "011000110000", "011000110000", "011000110100"},
        {"101111010111", "101110010011", "101110010011", "101111010111"},
        {"101111010111", "101110010011", "101110010011", "101111010111"},
        {"100011100000", "100010100000", "100010100000", "100011100000"},
        {"001100000110", "001100000010", "001100000010", "001100000110"},
        {"111010111011", "111010111011", "111110111011", "111111111111"},
        {"000000000000", "000000000000", "111110111011", "111111111111"},
        {"000000000000", "000000000000", "000000000000", "000000000000"},
        {"100111000010", "100110000010", "100110000010", "100111000010"},
        {"100010001010", "100010001010", "100010001010", "100010001010"},
    };
    const std::vector<TableFilter> filters = tableFilters();
    ASSERT_EQ(filters.size(), std::size(withInventory));
    ASSERT_EQ(filters.size(), std::size(withoutInventory));
    RGeographicMap map(-20, 40, -10, 50);
    for (const bool inventoryKept : {true, false}) {
        filtertest::Collection data(tableStations());
        RCollectionInventory* inventory = data.collection.collectionInventory();
        ASSERT_TRUE(inventory && inventory->isLoaded());
        const std::pair<int, int> bits[] = {{3, 0}, {5, 1}, {3, 2}, {5, 2}, {1, 4}, {3, 6}, {1, 7}, {5, 8}, {3, 11}};
        for (const auto& b : bits)
            inventory->implementation()->setAvailability(b.first, b.second, true);
        if (!inventoryKept)
            inventory->clear();
        const TableVerdicts* recorded = inventoryKept ? withInventory : withoutInventory;
        const unsigned char valid = 1;
        const unsigned char invalid = 0;
        for (size_t k = 0; k < filters.size(); ++k) {
            const TableFilter& t = filters[k];
            RStationFilter filter(&data.collection, &map);
            t.setup(filter);
            filter.enableChecks();
            QString plain, mapCheck, cruiseGiven, plainCruiseGiven;
            for (int id = 0; id < 12; ++id) {
                plain += filter.isValid(id, false, nullptr) ? '1' : '0';
                // The work station then holds the station tested.
                EXPECT_EQ(data.collection.station()->stationID(), id) << t.name;
                mapCheck += filter.isValid(id, true, nullptr) ? '1' : '0';
                cruiseGiven += filter.isValid(id, true, &valid) ? '1' : '0';
                plainCruiseGiven += filter.isValid(id, false, &valid) ? '1' : '0';
                EXPECT_FALSE(filter.isValid(id, false, &invalid)) << t.name << ", station " << id;
            }
            EXPECT_EQ(plain, recorded[k].plain) << t.name;
            EXPECT_EQ(mapCheck, recorded[k].mapCheck) << t.name;
            EXPECT_EQ(cruiseGiven, recorded[k].cruiseGiven) << t.name;
            EXPECT_EQ(plainCruiseGiven, recorded[k].plainCruiseGiven) << t.name;
        }
    }
}

TEST(RStationFilter, SeasonTestKeepsItsAnswersOnEveryDay)
{
    // The answer as the date gives it: month and day of gregorianDate on the leap reference year.
    const auto byDate = [](const RStationFilter& f, int dayNumber, short time) {
        int year = 0, month = 0, day = 0;
        gregorianDate(dayNumber, year, month, day);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        double x = gregorianDayOfYear(RStationFilter::refYear, month, day) + (time == noTime ? 0.0 : time / 14400.0);
        if (f.seasonStart > x)
            x += f.seasonWrap;
        return !(f.seasonStart > x || x >= f.seasonEnd + 1.0 + f.seasonWrap);
    };
    const struct
    {
        double firstMonth, firstDay, lastMonth, lastDay;
    } seasons[] = {{12, 1, 12, 31}, {11, 30, 2, 29}, {2, 29, 3, 1}, {1, 1, 1, 1}, {3, 1, 2, 28}, {6, 15, 6, 14}};
    // Days before day 1, a century year that is no leap year and one that is, each with its
    // neighbours, at midnight, at noon and without a time.
    const std::pair<int, int> spans[] = {{-1500, 1500},
                                         {gregorianDay(1899, 12, 1), gregorianDay(1901, 3, 31)},
                                         {gregorianDay(1999, 12, 1), gregorianDay(2001, 3, 31)},
                                         {gregorianDay(2099, 2, 1), gregorianDay(2100, 3, 31)}};
    const Availability none;
    for (const auto& season : seasons) {
        RStationFilter filter(nullptr, nullptr);
        filter.setSeason(season.firstMonth, season.firstDay, season.lastMonth, season.lastDay);
        filter.enableChecks();
        for (const auto& span : spans) {
            for (int n = span.first; n <= span.second; ++n) {
                for (short time : {short(0), clock(12, 0), noTime}) {
                    ASSERT_EQ(filter.isValid(0, 0, 0, n, time, &none.rows, nullptr), byDate(filter, n, time))
                        << season.firstMonth << "/" << season.firstDay << " to " << season.lastMonth << "/"
                        << season.lastDay << ", day " << n << ", time " << time;
                }
            }
        }
    }
}
