#include "maps/QELMapDomain.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {
const double miss = QEL::missDOUBLE;
const QString deg = QString(QChar(0x00B0));

std::array<double, 6> values(const QELMapDomain& m)
{
    std::array<double, 6> v;
    m.domainValues(v[0], v[1], v[2], v[3], v[4], v[5]);
    return v;
}

struct Pos
{
    double lon, lat;
};

QELMapDomain fromPositions(const std::vector<Pos>& positions)
{
    QELMapDomain m;
    for (const Pos& p : positions)
        m.append(p.lon, p.lat);
    return m;
}
} // namespace

TEST(QELMapDomain, PositionsInBothConventions)
{
    struct
    {
        std::vector<Pos> positions;
        std::array<double, 6> raw;
        double west, east, range;
        std::array<double, 4> domain; // not enlarged on request
    } cases[] = {
        // across the date line: 0..360 is narrower
        {{{170, 0}, {-170, 10}}, {170, -170, 190, 170, 0, 10}, 170, 190, 20, {170, 190, 0, 10}},
        // same latitude: the domain is enlarged
        {{{170, 0}, {-170, 0}}, {170, -170, 190, 170, 0, 0}, 170, 190, 20, {168.5, 191.5, -10.075, 10.075}},
        // across Greenwich: -180..180 is narrower
        {{{-10, 0}, {10, 5}}, {10, -10, 350, 10, 0, 5}, -10, 10, 20, {-10, 10, 0, 5}},
        // 180 itself; a tall, narrow domain is opened east-west
        {{{180, 0}, {180, 1}},
         {180, -180, 180, -180, 0, 1},
         180,
         180,
         0,
         {179.42498096080715, 180.57501903919285, -0.075, 1.075}},
        // a tie keeps 0..360
        {{{10, 0}, {20, 5}}, {10, 10, 20, 20, 0, 5}, 10, 20, 10, {10, 20, 0, 5}},
        // single position: margin only
        {{{10, 20}}, {10, 10, 10, 10, 20, 20}, 10, 10, 0, {9.925, 10.075, 19.925, 20.075}},
        // missing parts are skipped
        {{{10, 20}, {miss, 30}, {50, miss}}, {10, 10, 10, 10, 20, 20}, 10, 10, 0, {9.925, 10.075, 19.925, 20.075}},
        // at the pole the flat domain cannot open northwards
        {{{0, 90}, {10, 90}}, {0, 0, 10, 10, 90, 90}, 0, 10, 10, {-0.75, 10.75, 89.925, 90}},
        // 0 and 360 are kept apart in the 0..360 form
        {{{0, 0}, {360, 1}}, {0, 0, 360, 0, 0, 1}, 0, 0, 0, {-0.57501903919285, 0.57501903919285, -0.075, 1.075}},
    };
    for (const auto& c : cases) {
        const QELMapDomain m = fromPositions(c.positions);
        const std::array<double, 6> raw = values(m);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(raw[i], c.raw[i]) << c.positions[0].lon << " value " << i;
        EXPECT_DOUBLE_EQ(m.westLongitude(), c.west) << c.positions[0].lon;
        EXPECT_DOUBLE_EQ(m.eastLongitude(), c.east) << c.positions[0].lon;
        EXPECT_DOUBLE_EQ(m.longitudeRange(), c.range) << c.positions[0].lon;
        EXPECT_DOUBLE_EQ(m.centerLongitude(), (c.west + c.east) / 2) << c.positions[0].lon;
        std::array<double, 4> d;
        ASSERT_TRUE(m.domain(d[0], d[1], d[2], d[3], false));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(d[i], c.domain[i], 1e-9) << c.positions[0].lon << " limit " << i;
    }
}

TEST(QELMapDomain, GridBoxesAndDomains)
{
    QELMapDomain grid;
    const double lons[] = {5, -5};
    const double lats[] = {miss, 3};
    grid.append(2, lons, 2, lats); // the grid form does not skip missing values
    EXPECT_EQ(values(grid), (std::array<double, 6> {5, -5, 355, 5, miss, 3}));
    grid.clear();
    grid.append(0, lons, 2, lats);
    EXPECT_TRUE(grid.isEmpty());

    QELMapDomain parallel;
    parallel.append(2, lons, lats);
    EXPECT_EQ(values(parallel), (std::array<double, 6> {355, -5, 355, -5, 3, 3}));

    struct
    {
        double w, e, s, n;
        std::array<double, 6> raw;
        std::array<double, 4> domain;
    } boxes[] = {
        // the whole globe from missing limits
        {miss, 0, miss, 0, {0, -180, 360, 179, -90, 90}, {-180, 180, -90, 90}},
        // a box across Greenwich registers -10..10 in the -180..180 form
        {-10, 10, 0, 5, {0, -10, 359, 10, 0, 5}, {-10, 10, 0, 5}},
        // across the date line
        {170, 190, -5, 5, {170, -180, 190, 179, -5, 5}, {170, 190, -5, 5}},
        // wider than 360: the whole globe
        {-200, 200, -10, 10, {0, -180, 359, 179, -10, 10}, {-180, 180, -10, 10}},
        // west above east: only the two ends
        {30, 20, 0, 5, {20, 20, 30, 30, 0, 5}, {20, 30, 0, 5}},
    };
    for (const auto& b : boxes) {
        QELMapDomain m(b.w, b.e, b.s, b.n);
        EXPECT_EQ(values(m), b.raw) << b.w << " " << b.e;
        std::array<double, 4> d;
        ASSERT_TRUE(m.domain(d[0], d[1], d[2], d[3], false));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(d[i], b.domain[i], 1e-9) << b.w << " " << b.e << " limit " << i;

        // appending a domain to an empty one describes the same area
        QELMapDomain copy;
        copy.append(m);
        std::array<double, 4> dc;
        ASSERT_TRUE(copy.domain(dc[0], dc[1], dc[2], dc[3], false));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(dc[i], d[i], 1e-9) << b.w << " " << b.e << " appended limit " << i;
    }

    QELMapDomain absurd;
    absurd.append(0, 1e300, 0, 1); // would sample without end
    EXPECT_FALSE(absurd.isEmpty());
    absurd.clear();
    absurd.append(miss, 10, 0, 1);
    EXPECT_TRUE(absurd.isEmpty());
}

TEST(QELMapDomain, EmptyDomain)
{
    QELMapDomain empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(values(empty), (std::array<double, 6> {1e10, 1e10, -1e10, -1e10, 1e10, -1e10}));
    double w = 1, e = 2, s = 3, n = 4;
    EXPECT_FALSE(empty.domain(w, e, s, n, true));
    EXPECT_EQ((std::array<double, 4> {w, e, s, n}), (std::array<double, 4> {1, 2, 3, 4}));

    QELMapDomain box(0, 10, 0, 10);
    const std::array<double, 6> before = values(box);
    box.append(empty);
    EXPECT_EQ(values(box), before);
    EXPECT_FALSE(empty.intersects(&box));
    EXPECT_FALSE(box.intersects(&empty));
    EXPECT_FALSE(empty.isInsideOf(&box));
    EXPECT_FALSE(box.isInsideOf(&empty));
    EXPECT_FALSE(box.intersects(nullptr));
    EXPECT_FALSE(box.isInsideOf(nullptr));

    box.clear();
    EXPECT_TRUE(box.isEmpty());
}

TEST(QELMapDomain, CopiesAreDeep)
{
    QELMapDomain a(0, 10, 0, 10);
    QELMapDomain b(a);
    QELMapDomain c;
    c = a;
    a.append(50, 50);
    EXPECT_EQ(b.eastLongitude(), 10);
    EXPECT_EQ(c.northLatitude(), 10);
    b.setDomainValues(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(values(b), (std::array<double, 6> {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(a.eastLongitude(), 50);
    c = c;
    EXPECT_EQ(c.northLatitude(), 10);
}

TEST(QELMapDomain, IntersectionAndContainment)
{
    struct Box
    {
        double w, e, s, n;
    };
    struct
    {
        Box a, b;
        bool intersects, aInsideB;
    } cases[] = {
        {{0, 10, 0, 10}, {5, 15, 5, 15}, true, false},
        {{0, 10, 0, 10}, {20, 30, 0, 10}, false, false},
        {{10, 20, 10, 20}, {0, 30, 0, 30}, true, true},
        {{0, 30, 0, 30}, {10, 20, 10, 20}, true, false},
        {{0, 30, 10, 20}, {10, 20, 0, 30}, true, false}, // crossing like a plus sign
        {{0, 10, 0, 10}, {10, 20, 0, 10}, true, false}, // touching edges
        {{350, 355, 0, 10}, {-20, 20, -30, 30}, true, true},
        {{-20, 20, -30, 30}, {350, 355, 0, 10}, true, false},
        {{-10, 10, 0, 10}, {350, 355, 0, 5}, true, false},
        {{-10, 10, 0, 10}, {100, 110, 0, 10}, false, false},
        {{170, 190, 0, 10}, {-175, -170, 0, 10}, true, false},
        {{-175, -170, 0, 10}, {170, 190, 0, 10}, true, true},
        {{5, 5, 5, 5}, {0, 10, 0, 10}, true, true}, // a point domain
        {{0, 10, 0, 10}, {0, 10, 20, 30}, false, false},
    };
    for (const auto& c : cases) {
        QELMapDomain a(c.a.w, c.a.e, c.a.s, c.a.n), b(c.b.w, c.b.e, c.b.s, c.b.n);
        EXPECT_EQ(a.intersects(&b), c.intersects) << c.a.w << ".." << c.a.e << " with " << c.b.w << ".." << c.b.e;
        EXPECT_EQ(b.intersects(&a), c.intersects) << c.b.w << ".." << c.b.e << " with " << c.a.w << ".." << c.a.e;
        EXPECT_EQ(a.isInsideOf(&b), c.aInsideB) << c.a.w << ".." << c.a.e << " in " << c.b.w << ".." << c.b.e;
    }
}

TEST(QELMapDomain, RangeTexts)
{
    struct
    {
        std::vector<Pos> positions;
        int decimals;
        QString lonText, latText;
    } cases[] = {
        {{{-10, 0}, {10, 5}}, 0, "10" + deg + "W - 10" + deg + "E", "EQ - 5" + deg + "N"},
        {{{170, -12.25}, {-170, 0.5}}, 1, "170" + deg + "E - 190" + deg + "E", "12.3" + deg + "S - 0.5" + deg + "N"},
        {{{0, -1}, {0, 1}}, 1, "0" + deg + " - 0" + deg, "1" + deg + "S - 1" + deg + "N"},
    };
    for (const auto& c : cases) {
        const QELMapDomain m = fromPositions(c.positions);
        EXPECT_EQ(m.longitudeRangeString(c.decimals), c.lonText);
        EXPECT_EQ(m.latitudeRangeString(c.decimals), c.latText);
    }
}

TEST(QELMapDomain, LongitudesBeyondOneTurnAreFoldedAndNonFiniteOnesSkipped)
{
    // Once |lon| >= 2^53 adding a turn changes nothing; each limit must still land in its convention.
    struct
    {
        double lon;
        double in360, in180;
    } cases[] = {
        {-8e18, 280, -80},
        {-8e18 - 4096, 144, 144},
        {1e300, 0, 0},
        {725, 5, 5},
        {-725, 355, -5},
        // one turn is still shifted once, as before
        {-360, 0, 0},
        {360, 360, 0},
        {540, 180, -180},
    };
    for (const auto& c : cases) {
        const QELMapDomain m = fromPositions({{c.lon, 1}});
        const auto v = values(m);
        EXPECT_DOUBLE_EQ(v[0], c.in360) << c.lon;
        EXPECT_DOUBLE_EQ(v[1], c.in180) << c.lon;
        ASSERT_GE(v[0], 0) << c.lon;
        ASSERT_LE(v[0], 360) << c.lon;
        ASSERT_GE(v[1], -180) << c.lon;
        ASSERT_LT(v[1], 180) << c.lon;
    }

    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    for (const Pos& p : std::vector<Pos> {{nan, 0}, {0, nan}, {inf, 0}, {-inf, 0}, {0, inf}})
        EXPECT_TRUE(fromPositions({p}).isEmpty()) << p.lon << " " << p.lat;

    // Merging such a domain, or a box at such a west, ends and keeps the limits in range.
    QELMapDomain summary;
    summary.append(fromPositions({{-8e18, 0}, {10, 5}}));
    summary.append(-8e18, 10, 0, 5);
    summary.append(-8e18, -8e18 + 4096, 0, 5);
    const auto v = values(summary);
    EXPECT_GE(v[0], 0);
    EXPECT_LE(v[2], 360);
    EXPECT_GE(v[1], -180);
    EXPECT_LT(v[3], 180);
}
