#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"

#include "TestFiles.h"
#include "util/PlaneGeometry.h"
#include "util/VectorBuilds.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr double deg = M_PI / 180;

using Map = RGeographicMap;

std::unique_ptr<Map> makeMap(Map::MapType type, double west, double east, double south, double north,
                             double poleLon, double poleLat)
{
    return std::make_unique<Map>(west, east, south, north, RMapLayerSeries(), true, type, poleLon, poleLat);
}

void expectDomain(const Map& map, double west, double east, double south, double north, const char* name)
{
    double w, e, s, n;
    map.domain(w, e, s, n);
    EXPECT_DOUBLE_EQ(w, west) << name;
    EXPECT_DOUBLE_EQ(e, east) << name;
    EXPECT_DOUBLE_EQ(s, south) << name;
    EXPECT_DOUBLE_EQ(n, north) << name;
}
} // namespace

TEST(RGeographicMap, MapTypesKeepThePoleInsideTheDomain)
{
    RGeographicMap map(-20, 40, 10, 50);
    EXPECT_EQ(map.mapType(), RGeographicMap::DefaultProjection);
    struct
    {
        RGeographicMap::MapType type;
        double poleLon;
        double poleLat;
        double lon;
        double lat;
    } cases[] = {
        {RGeographicMap::Mollweide, 30, 20, 30, 20},
        {RGeographicMap::OrthographicOblique, 200, 20, 10, 20},
        {RGeographicMap::Mercator, 0, -70, 0, 30},
    };
    for (const auto& c : cases) {
        map.setMapType(c.type, c.poleLon, c.poleLat);
        EXPECT_EQ(map.mapType(), c.type);
        EXPECT_FALSE(map.isLinearProjection());
        double lon, lat;
        map.pole(lon, lat);
        EXPECT_EQ(lon, c.lon) << c.type;
        EXPECT_EQ(lat, c.lat) << c.type;
    }
    // A new domain moves a pole that falls outside it.
    map.setDomain(100, 120, 10, 50);
    double lon, lat;
    map.pole(lon, lat);
    EXPECT_EQ(lon, 110);

    // Construction places the pole by the same rule.
    const auto mollweide = makeMap(Map::Mollweide, -20, 20, -10, 10, 200, 0);
    mollweide->pole(lon, lat);
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(lat, 0);
}

TEST(RGeographicMap, PoleSettingAndDefaultPoleLatitudes)
{
    RGeographicMap map(-20, 40, 10, 50);
    map.setMapType(Map::Mollweide, 10, 20);
    EXPECT_FALSE(map.setProjectionPole(Map::Mollweide, 10, 20));
    EXPECT_TRUE(map.setProjectionPole(Map::Mercator, 10, 20));
    EXPECT_TRUE(map.setProjectionPole(Map::Mercator, 10, 21));
    EXPECT_EQ(map.mapType(), Map::Mercator);

    struct
    {
        Map::MapType type;
        double current;
        double expected;
    } cases[] = {
        {Map::DefaultProjection, 0, 30},     {Map::OrthographicNorthPolar, 0, 90},
        {Map::OrthographicEquatorial, 45, 0}, {Map::OrthographicSouthPolar, 0, -90},
        {Map::Mollweide, 45, 0},              {Map::OrthographicOblique, 45, 45},
        {Map::OrthographicOblique, 60, 30},   {Map::ObliqueMollweide, 60, 60},
        {Map::Mercator, -5, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Map::dfltPoleLatitude(c.type, 10, 50, c.current), c.expected) << c.type << " " << c.current;
}

TEST(RGeographicMap, DomainRepairByMapType)
{
    struct
    {
        double west, east, south, north;
        Map::MapType type;
        double w, e, s, n;
        int corrections;
    } cases[] = {
        {-10, 10, 20, 60, Map::OrthographicSouthPolar, -180, 180, -90, 0, 1},
        {-10, 10, -30, 20, Map::OrthographicSouthPolar, -10, 10, -30, 0, 1},
        {-10, 10, -30, 20, Map::OrthographicNorthPolar, -10, 10, 0, 20, 1},
        {-10, 10, -30, -5, Map::OrthographicNorthPolar, -180, 180, 0, 90, 1},
        {0, 10, -89, -88.9, Map::Mercator, 0, 10, -85, -84.5, 2},
        {0, 10, -88, 88, Map::Mercator, 0, 10, -85, 85, 2},
        {0, 10, -88, 88, Map::Mollweide, 0, 10, -88, 88, 0},
    };
    for (const auto& c : cases) {
        double w = c.west, e = c.east, s = c.south, n = c.north;
        EXPECT_EQ(Map::validateMapDomain(w, e, s, n, c.type), c.corrections) << c.type;
        EXPECT_EQ(w, c.w) << c.type;
        EXPECT_EQ(e, c.e) << c.type;
        EXPECT_EQ(s, c.s) << c.type;
        EXPECT_DOUBLE_EQ(n, c.n) << c.type;
    }
}

TEST(RGeographicMap, CopyPassesTheDomainThroughAMapDomain)
{
    auto map = makeMap(Map::Mollweide, 0, 360, -60, 60, 180, 0);
    map->setAutoLayerProperties(false, false, true, true, true, true);
    map->series.name = "GlobLR";
    map->layerSets[RMapLayerSet::PreCoastlines].addLayer(RMapLayer("Extra"));
    const RGeographicMap copy(map.get());
    expectDomain(copy, -180, 180, -60, 60, "copy");
    EXPECT_EQ(copy.mapType(), Map::Mollweide);
    double lon, lat;
    copy.pole(lon, lat);
    EXPECT_EQ(lon, 180);
    bool flags[6];
    copy.autoLayerProperties(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
    EXPECT_EQ(std::vector<bool>(flags, flags + 6), std::vector<bool>({false, false, true, true, true, true}));
    EXPECT_EQ(copy.series.name, "GlobLR");
    EXPECT_EQ(copy.layerSets[RMapLayerSet::PreCoastlines].layers.size(), 1);
    // Sets are copies, not shared.
    map->layerSets[RMapLayerSet::PreCoastlines].layers.clear();
    EXPECT_EQ(copy.layerSets[RMapLayerSet::PreCoastlines].layers.size(), 1);
}

TEST(RGeographicMap, CenteredViewportOfThePlainMap)
{
    RGeographicMap map(0, 60, 0, 30);
    double xMin, xMax, yMin, yMax;
    double xLength = 0, xOffset = 0, yLength = 0, yOffset = 0;
    EXPECT_EQ(map.centeredViewport(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, 20, 1, 10, 1), 1);
    const double aspect = std::cos(30 * 0.00872665) * 60 / 30;
    EXPECT_EQ(xMin, 0);
    EXPECT_EQ(xMax, 60);
    EXPECT_EQ(yMin, 0);
    EXPECT_EQ(yMax, 30);
    EXPECT_DOUBLE_EQ(yLength, 10);
    EXPECT_DOUBLE_EQ(xLength, 10 * aspect);
    EXPECT_DOUBLE_EQ(xOffset, 1 + (20 - xLength) / 2);
    EXPECT_EQ(yOffset, 1);
    double lon, lat;
    map.pole(lon, lat);
    EXPECT_EQ(lon, 30);
    // The same box again changes nothing.
    EXPECT_EQ(map.centeredViewport(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, 20, 1, 10, 1), 0);
    // A tall box: the width decides.
    EXPECT_EQ(map.centeredViewport(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, 10, 0, 30, 0), 1);
    EXPECT_DOUBLE_EQ(xLength, 10);
    EXPECT_DOUBLE_EQ(yOffset, (30 - 10 / aspect) / 2);
}

TEST(RGeographicMap, CenteredViewportOfProjectedTypes)
{
    // A north polar hemisphere is a circle: a square page; the equator is lifted to 0.1.
    auto polar = makeMap(Map::OrthographicNorthPolar, -180, 180, 0, 90, 0, 90);
    double xMin, xMax, yMin, yMax;
    double xLength = 0, xOffset = 0, yLength = 0, yOffset = 0;
    EXPECT_EQ(polar->centeredViewport(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, 20, 0, 10, 0), 3);
    expectDomain(*polar, -180, 180, 0.1, 90, "polar");
    // The extent comes from a sampled outline.
    EXPECT_NEAR(xMax - xMin, yMax - yMin, 0.002);
    EXPECT_NEAR(xLength, 10, 0.01);
    EXPECT_EQ(yLength, 10);
    // An equatorial map reaches at most 89.999 degrees from its central meridian.
    auto equatorial = makeMap(Map::OrthographicEquatorial, -150, 150, -60, 60, 0, 0);
    EXPECT_GE(equatorial->centeredViewport(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, 20, 0, 10, 0),
              2);
    expectDomain(*equatorial, -89.999, 89.999, -60, 60, "equatorial");
}

TEST(RGeographicMap, FittingTheDomainToABoxMovesEachSideAtMost20Degrees)
{
    struct
    {
        double west, east, south, north;
        double w, e, s, n;
    } capped[] = {
        {0, 10, 0, 80, -20, 30, 0, 80},
        {0, 100, 0, 10, 0, 100, -20, 30},
    };
    const RGeographicMap plain;
    for (const auto& c : capped) {
        double w = c.west, e = c.east, s = c.south, n = c.north;
        EXPECT_TRUE(plain.fitDomainToBBSize(w, e, s, n, 1));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(e, c.e);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(n, c.n);
    }
    // Within the cap the box's aspect is reached, with the widening scaled by 1 / cos of the mean latitude.
    double w = 0, e = 10, s = 0, n = 12;
    plain.fitDomainToBBSize(w, e, s, n, 1);
    const double ratio = (e - w) * std::cos((s + n) * 0.00872665) / (n - s);
    EXPECT_GE(ratio, 1);
    EXPECT_LT(ratio, 1.001);
    EXPECT_NEAR(w + e, 10, 1e-12);
    // Other types are left alone.
    auto mercator = makeMap(Map::Mercator, 0, 10, 0, 80, 5, 0);
    w = 0, e = 10, s = 0, n = 80;
    mercator->fitDomainToBBSize(w, e, s, n, 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(e, 10);
}

TEST(RGeographicMap, ProjectionCasesPerType)
{
    const double polarEdge = std::cos(0.01 * deg);
    enum Op { Project, Unproject };
    struct
    {
        const char* name;
        Map::MapType type;
        double poleLon;
        Op op;
        double x, y;
        bool result;
        double ex, ey;
        double tolerance;
    } cases[] = {
        {"north polar pole", Map::OrthographicNorthPolar, 0, Project, 0, 90, true, 0, 0, 1e-15},
        {"north polar equator", Map::OrthographicNorthPolar, 0, Project, 0, 0, true, 0, -1, 1e-7},
        {"north polar 90 east", Map::OrthographicNorthPolar, 0, Project, 90, 0, true, 1, 0, 1e-7},
        {"north polar below the equator", Map::OrthographicNorthPolar, 0, Project, 0, -30, true, 0, -polarEdge, 1e-15},
        {"north polar outside", Map::OrthographicNorthPolar, 0, Unproject, 2, 0, false, 90,
         std::acos(0.999999) / deg, 1e-9},
        {"south polar equator", Map::OrthographicSouthPolar, 0, Project, 0, 0, true, 0, 1, 1e-7},
        {"equatorial clamp", Map::OrthographicEquatorial, 0, Project, 100, 0, true, std::sin(89.99 * deg), 0, 1e-15},
        {"Mollweide east edge", Map::Mollweide, 0, Project, 180, 0, true, 0.9003163162 * 179.99 * deg, 0, 1e-15},
        {"Mollweide north pole", Map::Mollweide, 0, Project, 0, 90, true, 0, 1.4142135623, 1e-15},
        {"Mollweide 45 south", Map::Mollweide, 0, Project, 0, -45, true, 0, -0.8372734721, 1e-15},
        {"Mollweide 45 north, one radian", Map::Mollweide, 0, Project, 1 / deg, 45, true, 0.7255714861,
         0.8372734721, 1e-15},
        {"Mercator pole", Map::Mercator, 20, Project, 20, 90, true, 0, std::log(std::tan(89.9 * deg / 2 + M_PI / 4)),
         1e-12},
        {"Mercator beyond 7", Map::Mercator, 20, Unproject, 0, 10, true, 20, std::atan(std::sinh(7.0)) / deg, 1e-12},
        {"plain outside", Map::DefaultProjection, 0, Unproject, 400, 0, false, 400, 0, 0},
        {"plain inside", Map::DefaultProjection, 0, Unproject, 300, -80, true, 300, -80, 0},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, -180, 180, -90, 90, c.poleLon, 0);
        map->setProjectionPole(c.type, c.poleLon, c.type == Map::OrthographicNorthPolar  ? 90
                                                   : c.type == Map::OrthographicSouthPolar ? -90
                                                                                           : 0);
        double x = c.x, y = c.y;
        const bool result = c.op == Project ? map->project(x, y) : map->unproject(x, y);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_NEAR(x, c.ex, c.tolerance) << c.name;
        EXPECT_NEAR(y, c.ey, c.tolerance) << c.name;
    }
}

TEST(RGeographicMap, ObliqueOrthographicHorizon)
{
    auto map = makeMap(Map::OrthographicOblique, -180, 180, -90, 90, 0, 45);
    // The far side is drawn on the horizon circle.
    const double farSide[][2] = {{180, -30}, {150, 0}, {-120, -40}};
    for (const auto& p : farSide) {
        double x = p[0], y = p[1];
        EXPECT_TRUE(map->project(x, y));
        EXPECT_NEAR(std::hypot(x, y), 1, 1e-12) << p[0] << " " << p[1];
    }
    // A near-side point stays inside.
    double x = 10, y = 40;
    map->project(x, y);
    EXPECT_LT(std::hypot(x, y), 0.5);
    // An array starting exactly opposite the pole takes the fixed direction, whatever came before.
    double xs[] = {180, 0}, ys[] = {-45, 45};
    EXPECT_EQ(map->project(2, xs, ys), 2);
    EXPECT_NEAR(xs[0], M_SQRT1_2, 1e-12);
    EXPECT_NEAR(ys[0], M_SQRT1_2, 1e-12);
    // Points outside the circle are pulled onto it.
    x = 0;
    y = 2;
    EXPECT_FALSE(map->unproject(x, y));
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

TEST(RGeographicMap, RoundTripsOverAGrid)
{
    struct
    {
        const char* name;
        Map::MapType type;
        double poleLon, poleLat;
        double lonFrom, lonTo, latFrom, latTo;
        double tolerance;
        // Only the near hemisphere of the oblique orthographic map, with a margin from the horizon.
        bool nearSide;
    } cases[] = {
        {"plain", Map::DefaultProjection, 0, 0, -180, 180, -90, 90, 0, false},
        {"north polar", Map::OrthographicNorthPolar, 30, 90, -149, 209, 1, 89.5, 1e-8, false},
        {"equatorial", Map::OrthographicEquatorial, 10, 0, -79, 99, -85, 85, 1e-8, false},
        {"south polar", Map::OrthographicSouthPolar, -60, -90, -239, 119, -89.5, -1, 1e-8, false},
        {"oblique orthographic", Map::OrthographicOblique, 20, 30, -160, 200, -89, 89, 1e-8, true},
        {"Mercator", Map::Mercator, -30, 0, -209, 149, -89, 89, 1e-8, false},
        {"Mollweide", Map::Mollweide, 0, 0, -175, 175, -60, 60, 0.005, false},
        {"oblique Mollweide", Map::ObliqueMollweide, 40, 0, -135, 215, -85, 85, 1e-9, false},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, -180, 180, -90, 90, c.poleLon, c.poleLat);
        map->setProjectionPole(c.type, c.poleLon, c.poleLat);
        if (c.type == Map::OrthographicOblique) {
            map->setMapType(c.type, c.poleLon, c.poleLat);
            double lon, lat;
            map->pole(lon, lat);
            ASSERT_EQ(lon, c.poleLon);
            ASSERT_EQ(lat, c.poleLat);
        }
        int checked = 0;
        for (double lat = c.latFrom; lat <= c.latTo; lat += 4.25) {
            for (double lon = c.lonFrom; lon <= c.lonTo; lon += 6.5) {
                const double d = (lon - c.poleLon) * deg;
                if (c.nearSide
                    && std::sin(c.poleLat * deg) * std::sin(lat * deg)
                            + std::cos(c.poleLat * deg) * std::cos(lat * deg) * std::cos(d)
                        < 0.05)
                    continue;
                double x = lon, y = lat;
                map->project(x, y);
                EXPECT_TRUE(map->unproject(x, y)) << c.name << " " << lon << " " << lat;
                EXPECT_NEAR(x, lon, c.tolerance) << c.name << " " << lon << " " << lat;
                EXPECT_NEAR(y, lat, c.tolerance) << c.name << " " << lon << " " << lat;
                ++checked;
            }
        }
        EXPECT_GT(checked, 100) << c.name;
    }
}

namespace {
// The angle in degrees between two positions on the sphere.
double angleBetween(double lon1, double lat1, double lon2, double lat2)
{
    const double a[3] = {std::cos(lat1 * deg) * std::cos(lon1 * deg), std::cos(lat1 * deg) * std::sin(lon1 * deg),
                         std::sin(lat1 * deg)};
    const double b[3] = {std::cos(lat2 * deg) * std::cos(lon2 * deg), std::cos(lat2 * deg) * std::sin(lon2 * deg),
                         std::sin(lat2 * deg)};
    const double cross = std::hypot(a[1] * b[2] - a[2] * b[1], std::hypot(a[2] * b[0] - a[0] * b[2],
                                                                           a[0] * b[1] - a[1] * b[0]));
    return std::atan2(cross, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / deg;
}

// How far out of the oblique Mollweide's ellipse (half-axes sqrt 2 across, 2 sqrt 2 along) a point lies: 1 on it.
double ellipseRadius(double x, double y)
{
    return std::sqrt(x * x / 2 + y * y / 8);
}

// The area of a polygon of the map in its units, the joins of several rings enclosing nothing.
double polygonArea(const QPolygonF& polygon)
{
    double sum = 0;
    for (int k = 0; k + 1 < polygon.size(); ++k)
        sum += polygon[k].x() * polygon[k + 1].y() - polygon[k + 1].x() * polygon[k].y();
    return sum / 2;
}
} // namespace

// The whole globe on a 2 degree grid: every point inside the ellipse and only the seam on its rim, every point
// inside the projected domain, and back through the inverse to where it came from.
TEST(RGeographicMap, ObliqueMollweideDrawsTheGlobeOnceAndInvertsIt)
{
    for (const double poleLon : {0.0, 40.0, -150.0}) {
        SCOPED_TRACE(poleLon);
        auto map = makeMap(Map::ObliqueMollweide, poleLon - 180, poleLon + 180, -90, 90, poleLon, 0);
        double x0, x1, y0, y1;
        map->projectedDomain(x0, x1, y0, y1);
        EXPECT_NEAR(x0, -M_SQRT2, 1e-9);
        EXPECT_NEAR(x1, M_SQRT2, 1e-9);
        EXPECT_NEAR(y0, -2 * M_SQRT2, 1e-9);
        EXPECT_NEAR(y1, 2 * M_SQRT2, 1e-9);
        int points = 0, onRim = 0;
        double worst = 0;
        for (int i = 0; i < 180; ++i) {
            for (int j = 0; j < 90; ++j) {
                const double lon = -180 + 2 * i, lat = -90 + 2 * j;
                double x = lon, y = lat;
                map->project(x, y);
                ++points;
                const double r = ellipseRadius(x, y);
                ASSERT_LE(r, 1 + 1e-9) << lon << " " << lat;
                onRim += r > 1 - 1e-6 ? 1 : 0;
                ASSERT_TRUE(x >= x0 - 1e-12 && x <= x1 + 1e-12 && y >= y0 - 1e-12 && y <= y1 + 1e-12)
                    << lon << " " << lat << ": " << x << " " << y;
                EXPECT_TRUE(map->unproject(x, y)) << lon << " " << lat;
                worst = std::max(worst, angleBetween(lon, lat, x, y));
            }
        }
        EXPECT_EQ(points, 16200);
        // The rim holds the seam (the equator beyond 90 degrees from the centre) and the two poles of the turn.
        EXPECT_LE(onRim, 162);
        EXPECT_LT(worst, 1e-6);
    }

    // North is up and east to the right: the centre in the middle, the poles half-way up and down the long axis,
    // the far side of the equator at both ends.
    auto map = makeMap(Map::ObliqueMollweide, -180, 180, -90, 90, 0, 0);
    const double up = 0.9003163162 * M_PI;
    // The Mollweide of 30 degrees: sqrt 2 sin t with 2t + sin 2t = pi sin 30 degrees.
    double t = 0;
    for (int k = 0; k < 50; ++k)
        t -= (2 * t + std::sin(2 * t) - M_PI / 2) / (2 + 2 * std::cos(2 * t));
    const double across30 = M_SQRT2 * std::sin(t);
    const struct
    {
        double lon, lat, x, y;
    } places[] = {{0, 0, 0, 0}, {0, 90, 0, up / 2}, {0, -90, 0, -up / 2}, {180, 0, 0, up},
                  {90, 0, 1.4142135623, 0}, {-90, 0, -1.4142135623, 0}, {30, 0, across30, 0}, {0, 30, 0, 0.9003163162 * M_PI / 6}};
    for (const auto& p : places) {
        double x = p.lon, y = p.lat;
        map->project(x, y);
        // Half-degree tables: the Mollweide to within 1e-6 between their entries.
        EXPECT_NEAR(x, p.x, 1e-6) << p.lon << " " << p.lat;
        EXPECT_NEAR(y, p.y, 1e-6) << p.lon << " " << p.lat;
    }
    // A point beyond the ellipse is pulled onto its rim.
    double x = 2, y = 0.5;
    EXPECT_FALSE(map->unproject(x, y));
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

// The outline of a domain and the projected domain: the domain's edges where they bound the map, otherwise the
// rings of the turned globe joined along the rim. What the outline encloses is what the domain holds: its points
// inside, the points around it outside, and its area that of the domain (the map keeps areas).
TEST(RGeographicMap, ObliqueMollweideOutlineEnclosesTheDomain)
{
    const struct
    {
        const char* name;
        double west, east, south, north, poleLon;
        bool bounds;
    } cases[] = {
        {"hemisphere about the centre", -90, 90, -90, 90, 0, true},
        {"regional", -40, 30, 10, 60, -5, true},
        {"south of the equator", -120, 120, -60, -5, 0, true},
        {"the whole globe", -180, 180, -90, 90, 0, false},
        {"the whole globe as the viewport keeps it", -179.9999, 179.9999, -90, 90, 0, false},
        {"across the seam", -120, 120, -60, 60, 0, false},
        {"north, on the equator", -120, 120, 0, 60, 0, false},
        {"south, on the equator", -120, 120, -60, 0, 0, false},
        {"round the globe without the poles", -180, 180, -70, 70, 0, false},
        {"round the globe to the north pole", -180, 180, -30, 90, 0, false},
        {"beside the centre across the seam", 100, 170, -20, 20, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = makeMap(Map::ObliqueMollweide, c.west, c.east, c.south, c.north, c.poleLon, 0);
        map->setProjectionPole(Map::ObliqueMollweide, c.poleLon, 0);
        expectDomain(*map, c.west, c.east, c.south, c.north, c.name);
        EXPECT_EQ(map->outlineBoundsMap(), c.bounds);
        const bool round = map->goesRoundTheGlobe();
        QPolygonF outline;
        ASSERT_GT(map->mapClipPath(outline, 361), 8);
        EXPECT_EQ(outline.first(), outline.last());
        // Round the whole globe the outline is the rim alone, without the meridian edges across the map.
        if (round && c.south == -90 && c.north == 90) {
            for (const QPointF& p : qAsConst(outline))
                ASSERT_NEAR(ellipseRadius(p.x(), p.y()), 1, 1e-9) << c.name << " " << p.x() << " " << p.y();
        }
        const double area = (c.east - c.west) * deg * (std::sin(c.north * deg) - std::sin(c.south * deg));
        EXPECT_NEAR(std::fabs(polygonArea(outline)), area, 0.003 * area);
        double x0, x1, y0, y1;
        map->projectedDomain(x0, x1, y0, y1);
        for (double lon = c.west - 10; lon <= c.east + 10; lon += 2.5) {
            for (double lat = std::max(-89.0, c.south - 10); lat <= std::min(89.0, c.north + 10); lat += 2.5) {
                // Round the globe the meridian edges are one line inside the map, which points are kept off.
                double margin = std::min(lat - c.south, c.north - lat);
                if (!round)
                    margin = std::min({margin, lon - c.west, c.east - lon});
                else if (std::fabs(std::remainder(lon - c.west, 360)) < 1)
                    continue;
                // The seam is the rim of the map.
                if (std::fabs(margin) < 1 || (lat == 0 && std::fabs(std::remainder(lon - c.poleLon, 360)) > 89))
                    continue;
                double x = lon, y = lat;
                map->project(x, y);
                if (margin > 0)
                    ASSERT_TRUE(x >= x0 && x <= x1 && y >= y0 && y <= y1) << lon << " " << lat;
                EXPECT_EQ(outline.containsPoint(QPointF(x, y), Qt::OddEvenFill), margin > 0) << lon << " " << lat;
            }
        }
    }

    // The hemisphere about the centre is the circle of radius sqrt 2.
    auto hemisphere = makeMap(Map::ObliqueMollweide, -90, 90, -90, 90, 0, 0);
    double x0, x1, y0, y1;
    hemisphere->projectedDomain(x0, x1, y0, y1);
    for (double v : {-x0, x1, -y0, y1})
        EXPECT_NEAR(v, M_SQRT2, 1e-6);
}

// Lines and rings that cross the seam come in pieces that end on the rim; a ring's pieces are closed along the
// rim around what it encloses, whichever way round it runs. Rectangles of the map go back to the boxes they cover.
TEST(RGeographicMap, ObliqueMollweideCutsPathsAtTheSeam)
{
    auto map = makeMap(Map::ObliqueMollweide, -180, 180, -90, 90, 0, 0);
    QVector<QPolygonF> pieces;
    auto ringOf = [](double west, double east, double south, double north) {
        std::vector<DPoint> ring;
        for (int k = 0; k < 40; ++k)
            ring.push_back({west + k * (east - west) / 40, south});
        for (int k = 0; k < 40; ++k)
            ring.push_back({east, south + k * (north - south) / 40});
        for (int k = 0; k < 40; ++k)
            ring.push_back({east - k * (east - west) / 40, north});
        for (int k = 0; k < 40; ++k)
            ring.push_back({west, north - k * (north - south) / 40});
        ring.push_back(ring.front());
        return ring;
    };
    const struct
    {
        const char* name;
        double west, east, south, north;
        int pieces;
    } rings[] = {
        {"a square on the far side of the equator", 170, 190, -5, 5, 2},
        {"a square round the pole of the turn in the east", 80, 100, -10, 10, 1},
        {"a square beside the centre", 10, 30, -5, 5, 0},
    };
    for (const auto& c : rings) {
        SCOPED_TRACE(c.name);
        std::vector<DPoint> ring = ringOf(c.west, c.east, c.south, c.north);
        const double area = (c.east - c.west) * deg * (std::sin(c.north * deg) - std::sin(c.south * deg));
        for (bool reversed : {false, true}) {
            if (reversed)
                std::reverse(ring.begin(), ring.end());
            const bool cut = map->projectAcrossSeam(ring.data(), int(ring.size()), true, pieces);
            EXPECT_EQ(cut, c.pieces > 0);
            EXPECT_EQ(pieces.size(), c.pieces);
            double total = 0;
            for (const QPolygonF& piece : pieces) {
                EXPECT_EQ(piece.first(), piece.last());
                total += polygonArea(piece);
            }
            if (cut)
                EXPECT_NEAR(total, area, 0.01 * area);
        }
    }

    // A meridian beyond 90 degrees from the centre, in two pieces that meet the rim where the equator is.
    std::vector<DPoint> meridian;
    for (double lat = -60; lat <= 60; lat += 5)
        meridian.push_back({150, lat});
    ASSERT_TRUE(map->projectAcrossSeam(meridian.data(), int(meridian.size()), false, pieces));
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_NEAR(ellipseRadius(pieces[0].last().x(), pieces[0].last().y()), 1, 1e-9);
    EXPECT_NEAR(ellipseRadius(pieces[1].first().x(), pieces[1].first().y()), 1, 1e-9);
    EXPECT_NEAR(pieces[0].last().x(), pieces[1].first().x(), 1e-12);
    EXPECT_EQ(pieces[0].size() + pieces[1].size(), int(meridian.size()) + 2);
    // Other types draw every path as it is.
    auto mollweide = makeMap(Map::Mollweide, -180, 180, -90, 90, 0, 0);
    EXPECT_FALSE(mollweide->projectAcrossSeam(meridian.data(), int(meridian.size()), false, pieces));

    // A rectangle round the north pole covers every longitude up to the pole; one beside the centre its box.
    double cornerLon = 0.2, cornerLat = 1.2;
    ASSERT_TRUE(map->unproject(cornerLon, cornerLat));
    double x0 = -0.2, x1 = 0.2, y0 = 1.2, y1 = 1.6;
    map->unprojectRect(x0, x1, y0, y1);
    EXPECT_EQ(x0, -180);
    EXPECT_EQ(x1, 180);
    EXPECT_EQ(y1, 90);
    EXPECT_NEAR(y0, cornerLat, 0.01);
    double west = 10, south = -20, east = 40, north = 30;
    map->project(west, south);
    map->project(east, north);
    x0 = std::min(west, east), x1 = std::max(west, east), y0 = std::min(south, north), y1 = std::max(south, north);
    map->unprojectRect(x0, x1, y0, y1);
    EXPECT_LT(x0, 10.5);
    EXPECT_GT(x1, 39.5);
    EXPECT_LT(y0, -19.5);
    EXPECT_GT(y1, 29.5);
}

TEST(RGeographicMap, ArrayFormsAgreeWithThePointForms)
{
    // The polar forward and the Mercator inverse array forms run four points at a time through other
    // maths functions: within 1e-12 of the point form, NaN where it is NaN, at every length and in both builds.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<double> firsts = {0, -0.0, 20, 200, -160, 1e6, -1e6, nan, inf, -inf, 19.999999, 110};
    std::vector<double> seconds
        = {0, -0.0, 90, -90, 0.01, -0.01, 0.005, -0.005, 45, -45, 7, -7, 6.999, -8, 1e-300, 100, nan, inf, -inf};
    std::vector<double> lons, lats;
    for (double a : firsts)
        for (double b : seconds) {
            lons.push_back(a);
            lats.push_back(b);
        }
    unsigned state = 91u;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1664525u + 1013904223u;
        lons.push_back(-200 + 400 * ((state >> 8) / 16777216.0));
        state = state * 1664525u + 1013904223u;
        lats.push_back(-95 + 190 * ((state >> 8) / 16777216.0));
    }
    const auto agree = [](double a, double b) {
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    };
    const struct
    {
        const char* name;
        Map::MapType type;
        double poleLat;
        bool inverse;
    } cases[] = {{"north polar", Map::OrthographicNorthPolar, 90, false},
                 {"south polar", Map::OrthographicSouthPolar, -90, false},
                 {"Mercator inverse", Map::Mercator, 0, true}};
    for (const bool avx2 : {true, false}) {
        vectorBuilds::useAvx2(avx2);
        for (const auto& c : cases) {
            auto map = makeMap(c.type, -180, 180, -90, 90, 20, c.poleLat);
            map->setProjectionPole(c.type, 20, c.poleLat);
            // Mercator map coordinates are radians: the latitudes serve as y over and beyond the clamp at 7.
            std::vector<double> xs = lons, ys = lats;
            if (c.inverse)
                for (double& y : ys)
                    y /= 10;
            for (const int n : {1, 2, 3, 4, 5, 7, 9, int(xs.size())}) {
                std::vector<double> ax(xs.begin(), xs.begin() + n), ay(ys.begin(), ys.begin() + n);
                EXPECT_EQ(c.inverse ? map->unproject(n, ax.data(), ay.data()) : map->project(n, ax.data(), ay.data()),
                          n);
                for (int i = 0; i < n; ++i) {
                    double x = xs[size_t(i)], y = ys[size_t(i)];
                    c.inverse ? map->unproject(x, y) : map->project(x, y);
                    if (!agree(ax[size_t(i)], x) || !agree(ay[size_t(i)], y)) {
                        ADD_FAILURE() << c.name << (avx2 ? "" : ", baseline build") << ", " << n << " points, ("
                                      << xs[size_t(i)] << ", " << ys[size_t(i)] << "): (" << ax[size_t(i)] << ", "
                                      << ay[size_t(i)] << ") against (" << x << ", " << y << ")";
                        break;
                    }
                }
            }
        }
    }
    vectorBuilds::useAvx2(true);
}

TEST(RGeographicMap, ArrayAndPolygonFormsCountTrueResults)
{
    auto map = makeMap(Map::OrthographicNorthPolar, -180, 180, 0, 90, 0, 90);
    QPolygonF polygon(QVector<QPointF> {{0, 0.5}, {3, 0}, {0, -1.5}});
    EXPECT_EQ(map->unproject(polygon), 1);
    float fx[] = {0.5f, 2}, fy[] = {0, 0};
    EXPECT_EQ(map->unproject(2, fx, fy), 1);
    EXPECT_NEAR(fx[1], 90, 1e-4);
    // Float forms keep the pulled position rather than a missing value.
    float x = 2, y = 0;
    EXPECT_FALSE(map->unproject(x, y));
    EXPECT_NEAR(x, 90, 1e-4);
    QPolygonF lonLat(QVector<QPointF> {{0, 45}, {90, 45}});
    EXPECT_EQ(map->project(lonLat), 2);
    EXPECT_NEAR(lonLat[1].x(), std::cos(45 * deg), 1e-12);

    // The plain map leaves everything as it is and counts all points.
    RGeographicMap plain;
    QPolygonF same(QVector<QPointF> {{500, 0}, {10, 10}});
    EXPECT_EQ(plain.project(same), 2);
    EXPECT_EQ(same[0], QPointF(500, 0));
    EXPECT_EQ(plain.unproject(same), 1);
}

TEST(RGeographicMap, ProjectedDomainAndRectangles)
{
    RGeographicMap plain(-20, 40, 10, 50);
    double x0, x1, y0, y1;
    plain.projectedDomain(x0, x1, y0, y1);
    EXPECT_EQ(std::vector<double>({x0, x1, y0, y1}), std::vector<double>({-20, 40, 10, 50}));

    auto polar = makeMap(Map::OrthographicNorthPolar, -180, 180, 0, 90, 30, 90);
    polar->projectedDomain(x0, x1, y0, y1);
    // The extent of a sampled outline of the circle.
    EXPECT_NEAR(x0, -1, 3e-3);
    EXPECT_NEAR(x1, 1, 3e-3);
    EXPECT_NEAR(y0, -1, 3e-3);
    EXPECT_NEAR(y1, 1, 3e-3);

    x0 = -0.5, x1 = 0.5, y0 = -0.5, y1 = 0.5;
    polar->unprojectRect(x0, x1, y0, y1);
    EXPECT_EQ(x0, 30 - 180);
    EXPECT_EQ(x1, 30 + 180);
    EXPECT_EQ(y1, 90);
    EXPECT_NEAR(y0, std::acos(0.5 * M_SQRT2) / deg, 1e-9);

    // A Mercator rectangle back to its box.
    auto mercator = makeMap(Map::Mercator, -180, 180, -80, 80, 0, 0);
    x0 = -10 * deg, x1 = 20 * deg, y0 = 0, y1 = 0.5;
    mercator->unprojectRect(x0, x1, y0, y1);
    EXPECT_NEAR(x0, -10, 1e-12);
    EXPECT_NEAR(x1, 20, 1e-12);
    EXPECT_NEAR(y0, 0, 1e-12);
    EXPECT_NEAR(y1, std::atan(std::sinh(0.5)) / deg, 1e-12);
}

TEST(RGeographicMap, ObliqueSetUpSwitchesNearAPole)
{
    auto map = makeMap(Map::OrthographicOblique, -180, 180, 0, 90, 0, 88);
    EXPECT_EQ(map->mapType(), Map::OrthographicNorthPolar);
    double lon, lat;
    map->pole(lon, lat);
    EXPECT_EQ(lat, 90);

    // Away from a pole the type stays and the domain shrinks to the visible hemisphere.
    auto tilted = makeMap(Map::OrthographicOblique, -180, 180, -90, 90, 0, 40);
    EXPECT_EQ(tilted->mapType(), Map::OrthographicOblique);
    double w, e, s, n;
    tilted->domain(w, e, s, n);
    EXPECT_EQ(n, 90);
    EXPECT_NEAR(s, -50, 0.1);
    EXPECT_EQ(tilted->visibleLongitudeRange(60), 180);
    // Each band keeps its widest horizon point: never narrower than the true horizon, at most a band wider.
    const double horizon = std::acos(std::tan(40 * deg) * std::tan(30 * deg)) / deg;
    EXPECT_GE(tilted->visibleLongitudeRange(-30), horizon);
    EXPECT_LT(tilted->visibleLongitudeRange(-30), horizon + 1.5);
    EXPECT_EQ(tilted->visibleLongitudeRange(-60), 0);
    EXPECT_EQ(tilted->visibleLongitudeRange(95), 0);
}

TEST(RGeographicMap, ObliqueVisibility)
{
    auto map = makeMap(Map::OrthographicOblique, -180, 180, -90, 90, 0, 0);
    const DPoint front[] = {{10, 0}};
    const DPoint back[] = {{170, 0}, {-150, 10}};
    EXPECT_TRUE(map->isVisible(front, 1));
    EXPECT_FALSE(map->isVisible(back, 2));
    EXPECT_TRUE(map->isInsideVisibleLonRange(10.0, 0.0));
    EXPECT_FALSE(map->isInsideVisibleLonRange(120.0f, 0.0f));
    EXPECT_TRUE(map->isInsideDomain(10.0, 20.0, 0.0, 0.0));
    EXPECT_FALSE(map->isInsideDomain(89.9, 80.0, 0.0, 0.0));

    auto small = makeMap(Map::OrthographicOblique, -40, 40, -40, 40, 0, 0);
    EXPECT_TRUE(small->isDomainFullyVisible());
    auto wide = makeMap(Map::OrthographicOblique, -100, 100, 0, 80, 0, 60);
    EXPECT_FALSE(wide->isDomainFullyVisible());
    // Other types see all of their domain.
    RGeographicMap plain;
    EXPECT_TRUE(plain.isVisible(back, 2));
    EXPECT_TRUE(plain.isDomainFullyVisible());

    // A projected point off the globe is not a map coordinate.
    EXPECT_TRUE(map->isProjectedCoord(0.1, 0.1, true));
    EXPECT_FALSE(map->isProjectedCoord(1.5, 0.0, false));
}

TEST(RGeographicMap, BoxesAndPolygonsInTheMap)
{
    RGeographicMap small(0, 10, 0, 10);
    RGeographicMap centred(-30, 30, 0, 10);
    struct
    {
        const char* name;
        const RGeographicMap* map;
        double lonMin, latMin, lonMax, latMax;
        bool align;
        bool expected;
    } cases[] = {
        {"overlapping", &small, 5, 5, 15, 15, false, true},
        {"wider than the map", &small, -50, 5, 60, 6, false, true},
        {"taller than the map", &small, 5, -50, 6, 60, false, true},
        {"outside", &small, -5, -5, -1, -1, false, false},
        {"containing the map", &small, -1, -1, 11, 11, false, true},
        {"other convention unaligned", &centred, 330, 0, 340, 10, false, false},
        {"other convention aligned", &centred, 330, 0, 340, 10, true, true},
        {"far west aligned", &small, -355, 2, -352, 3, true, true},
        {"many turns wide", &small, 1000, 2, 1.2e11, 3, false, true},
        {"wider than any count of map widths", &small, -3e38, 2, 3e38, 3, false, true},
        {"many turns wide elsewhere", &small, 1000, 20, 1.2e11, 30, false, false},
        {"no number", &small, std::nan(""), 2, 5, 3, false, false},
        {"no number for latitude", &small, 2, 2, 5, std::nan(""), false, false},
        {"infinite", &small, -INFINITY, 2, INFINITY, 3, false, false},
        {"latitudes far beyond", &small, 2, -1e30, 5, 1e30, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.map->isBBInMap(c.lonMin, c.latMin, c.lonMax, c.latMax, c.align), c.expected) << c.name;
        EXPECT_EQ(c.map->isBBInMap(float(c.lonMin), float(c.latMin), float(c.lonMax), float(c.latMax), c.align),
                  c.expected)
            << c.name;
    }
    // Far east of every turn: folded into one first.
    EXPECT_TRUE(small.isBBInMap(360.0 * 1e8 + 5, 2.0, 360.0 * 1e8 + 6, 3.0, false));
    EXPECT_FALSE(small.isBBInMap(360.0 * 1e8 + 50, 2.0, 360.0 * 1e8 + 60, 3.0, false));
    EXPECT_TRUE(small.isBBInMap(-360.0 * 1e8 + 5, 2.0, -360.0 * 1e8 + 6, 3.0, false));
    const FPoint points[] = {{340, 0}, {350, 1}};
    EXPECT_FALSE(centred.isPolygonInMap(points, 2, 0.0f, false));
    EXPECT_TRUE(centred.isPolygonInMap(points, 2, 360.0f, false));
    EXPECT_FALSE(centred.isPolygonInMap(points, 0, 360.0f, false));
    const QPolygonF polygon(QVector<QPointF> {{10, 20}, {20, 30}});
    EXPECT_FALSE(centred.isPolygonInMap(polygon, 0, false));
    EXPECT_FALSE(small.isPolygonInMap(polygon.constData(), 1, 0, false));
    EXPECT_FALSE(small.isPolygonInMap(QPolygonF(), 0, false));
}

TEST(RGeographicMap, ClipPathByType)
{
    RGeographicMap plain(-20, 40, 10, 50);
    QPolygonF outline(QVector<QPointF> {{1, 1}});
    EXPECT_EQ(plain.mapClipPath(outline, 4), 0);
    EXPECT_TRUE(outline.isEmpty());
    EXPECT_EQ(plain.mapClipPath(outline, 361), 5);
    EXPECT_EQ(outline, QPolygonF({{-20, 10}, {40, 10}, {40, 50}, {-20, 50}, {-20, 10}}));

    auto mollweide = makeMap(Map::Mollweide, -180, 180, -90, 90, 0, 0);
    EXPECT_EQ(mollweide->mapClipPath(outline, 7), 1);
    EXPECT_EQ(mollweide->mapClipPath(outline, 361), 357);
    EXPECT_EQ(outline.first(), outline.last());

    auto polar = makeMap(Map::OrthographicNorthPolar, -180, 180, 0, 90, 0, 90);
    EXPECT_EQ(polar->mapClipPath(outline, 361), 361);
    for (const QPointF& p : outline)
        ASSERT_NEAR(std::hypot(p.x(), p.y()), 1, 1e-6);

    auto oblique = makeMap(Map::OrthographicOblique, -180, 180, -90, 90, 0, 30);
    EXPECT_EQ(oblique->mapClipPath(outline, 361), 361);
    for (const QPointF& p : outline)
        ASSERT_NEAR(std::hypot(p.x(), p.y()), 1, 1e-3);
}

TEST(RGeographicMap, LabelPositionsByMapType)
{
    struct
    {
        const char* name;
        RGeographicMap::MapType type;
        double west, east, south, north;
        double poleLat;
        double nearest;
        double latLabelLon;
        RTextAlign::TA latAlign;
        double lonLabelLat;
        RTextAlign::TA lonAlign;
    } cases[] = {
        {"plain", Map::DefaultProjection, -20, 40, 10, 50, 30, 10, -20, RTextAlign::RightCenter, 10,
         RTextAlign::CenterTop},
        {"Mercator", Map::Mercator, -20, 40, 10, 50, 30, 10, -20, RTextAlign::RightCenter, 10, RTextAlign::CenterTop},
        {"north polar full circle", Map::OrthographicNorthPolar, -180, 180, 0, 90, 90, 0, -180,
         RTextAlign::CenterCenter, 0, RTextAlign::CenterTop},
        {"south polar", Map::OrthographicSouthPolar, -60, 60, -90, -30, -90, -30, -60, RTextAlign::RightCenter, -30,
         RTextAlign::CenterBottom},
        {"equatorial inside", Map::OrthographicEquatorial, -60, 60, -50, 50, 0, 0, -60, RTextAlign::RightCenter, 0,
         RTextAlign::CenterTop},
        {"equatorial north", Map::OrthographicEquatorial, -60, 60, 20, 50, 0, 30, -60, RTextAlign::RightCenter, 20,
         RTextAlign::CenterTop},
        {"Mollweide north edge", Map::Mollweide, -60, 60, -50, 20, 0, 30, -60, RTextAlign::RightCenter, 20,
         RTextAlign::CenterBottom},
        {"oblique, pole off the equator", Map::OrthographicOblique, -30, 30, 10, 80, 40, 20, -30,
         RTextAlign::RightCenter, 10, RTextAlign::CenterTop},
        // Between the parallels (ticks up to the north pole), nearest the domain's middle.
        {"oblique, pole on the equator", Map::OrthographicOblique, -40, 40, -40, 40, 0, 0, -40,
         RTextAlign::RightCenter, -15, RTextAlign::CenterCenter},
    };
    for (const auto& c : cases) {
        auto map = makeMap(c.type, c.west, c.east, c.south, c.north, (c.west + c.east) / 2, c.poleLat);
        ASSERT_EQ(map->mapType(), c.type) << c.name;
        expectDomain(*map, c.west, c.east, c.south, c.north, c.name);
        RTextAlign align(RTextAlign::LeftBottom);
        EXPECT_EQ(map->latitudeLabelXPos(align), c.latLabelLon) << c.name;
        EXPECT_EQ(align.alignment(), c.latAlign) << c.name;
        EXPECT_EQ(map->longitudeLabelYPos(c.nearest, std::fabs(c.nearest), align), c.lonLabelLat) << c.name;
        EXPECT_EQ(align.alignment(), c.lonAlign) << c.name;
    }
    // A hemisphere-wide oblique map labels latitudes between meridians near the pole longitude.
    auto wide = makeMap(Map::OrthographicOblique, -180, 180, -90, 90, 10, 30);
    double w, e, s, n;
    wide->domain(w, e, s, n);
    ASSERT_GT(e - w, 300);
    RTextAlign align;
    const double lon = wide->latitudeLabelXPos(align);
    EXPECT_NE(lon, w);
    EXPECT_LT(std::fabs(lon - 10), 30);
}

TEST(RGeographicMap, Distances)
{
    EXPECT_NEAR(Map::greatCircleDistance(0, 0, 180, 0), M_PI * 6371.0088, 1e-9);
    EXPECT_NEAR(Map::greatCircleDistance(0, 0, 0, 90), M_PI / 2 * 6371.0088, 1e-9);
    RGeographicMap plain;
    EXPECT_EQ(plain.distance(0, 0, 3, 4), calDistance(0, 0, 3, 4));
    // The equator is a straight line on Mercator and Mollweide maps.
    for (Map::MapType type : {Map::Mercator, Map::Mollweide}) {
        auto map = makeMap(type, -180, 180, -80, 80, 0, 0);
        EXPECT_NEAR(map->distance(0, 0, 10, 0), calDistance(0, 0, 10, 0), 1e-3) << type;
    }
    // Across the date line on a full polar map the longitudes are kept continuous: the chord is a
    // little shorter than the parallel, never the way round.
    auto polar = makeMap(Map::OrthographicNorthPolar, -180, 180, 0, 90, 0, 90);
    const double d = polar->distance(170, 80, -170, 80);
    EXPECT_LT(d, calDistance(170, 80, 190, 80));
    EXPECT_GT(d, 0.98 * calDistance(170, 80, 190, 80));
}

TEST(RGeographicMap, DefaultLayersFollowTheAutomaticFlags)
{
    RGeographicMap map;
    EXPECT_FALSE(map.layerSets[RMapLayerSet::OceanBathymetry].layers.isEmpty());
    const QMap<int, RMapLayer>& coast = map.layerSets[RMapLayerSet::Coastlines].layers;
    ASSERT_TRUE(coast.contains(0));
    EXPECT_EQ(coast[0].name, "World");
    EXPECT_EQ(coast[0].lineColor, 17);
    EXPECT_EQ(coast[0].fillColor, -2);
    EXPECT_TRUE(map.layerSets[RMapLayerSet::LandTopography].layers.isEmpty());
    EXPECT_TRUE(map.layerSets[RMapLayerSet::PostTopography].layers.isEmpty());

    EXPECT_TRUE(map.setAutoLayerProperties(false, false, true, false, true, true));
    EXPECT_FALSE(map.setAutoLayerProperties(false, false, true, false, true, true));
    map.setDefaultMapLayers();
    EXPECT_TRUE(map.layerSets[RMapLayerSet::OceanBathymetry].layers.isEmpty());
    EXPECT_EQ(map.layerSets[RMapLayerSet::Coastlines].layers[0].fillColor, -1);
    struct
    {
        const char* name;
        int line;
        int fill;
    } post[] = {{"Lakes", 9, 9},
                {"Rivers_Major", 9, -1},
                {"Rivers_Medium", 9, -1},
                {"Rivers_Minor", 9, -1},
                {"Borders_National", 12, -1}};
    const RMapLayerSet& set = map.layerSets[RMapLayerSet::PostTopography];
    EXPECT_EQ(set.layers.size(), 5);
    for (const auto& p : post) {
        int key = 0;
        ASSERT_TRUE(set.findLayer(p.name, key)) << p.name;
        EXPECT_EQ(set.layers[key].lineColor, p.line) << p.name;
        EXPECT_EQ(set.layers[key].fillColor, p.fill) << p.name;
        EXPECT_EQ(set.layers[key].lineStyle, 0) << p.name;
        EXPECT_EQ(set.layers[key].lineWidth, 0) << p.name;
    }
    for (int i = 0; i < RMapLayerSet::maxLayerSetCount; ++i)
        EXPECT_EQ(map.layerSets[i].id, i);
}

TEST(RGeographicMap, SeriesPathsAndClosestBathymetryLayer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RGeographicMap map;
    map.series.baseDir = dir.path() + "/";
    map.series.name = "Series";
    EXPECT_EQ(map.seriesDirPath(), dir.path() + "/Series/");
    EXPECT_EQ(map.coastPathFromName("overlays", "Lakes"), dir.path() + "/Series/overlays/Lakes.cdt");
    EXPECT_EQ(map.coastPathFromName("", "World"), dir.path() + "/Series/World.cdt");
    const QString bathymetry = dir.path() + "/Series/bathymetry/";
    for (const char* name : {"2000m.cdt", "500m.cdt", "1000m.cdt", "Backgrd.cdt", "1100m.txt"})
        writeFile(bathymetry + name, "x");
    struct
    {
        double depth, maxDifference;
        const char* expected;
    } cases[] = {
        {1200, 500, "1000m.cdt"}, {1200, 100, nullptr}, {300, 500, nullptr}, {2000, 0, "2000m.cdt"},
        {99999, 1e9, "2000m.cdt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.findClosestBathyLayer(c.depth, c.maxDifference),
                  c.expected ? bathymetry + c.expected : QString())
            << c.depth << " " << c.maxDifference;
}

namespace {
// A summary whose every cell is 0 except the marked ones; swapped writes the other byte order.
QByteArray elevationSummary(bool swapped, int size)
{
    std::vector<qint16> values(1 + 2 * 64800, 0);
    values[0] = 1;
    auto cell = [](int row, int column) { return size_t(row * 360 + column); };
    qint16* low = values.data() + 1;
    qint16* high = low + 64800;
    low[cell(100, 10)] = -500; // the north-east corner cell, still read
    high[cell(90, 0)] = 700; // the south-west corner cell
    for (auto rc : {std::make_pair(101, 10), std::make_pair(90, 11), std::make_pair(89, 0),
                    std::make_pair(90, 359)}) {
        low[cell(rc.first, rc.second)] = -9000;
        high[cell(rc.first, rc.second)] = 9000;
    }
    if (swapped)
        for (qint16& v : values)
            v = qbswap(v);
    QByteArray bytes(reinterpret_cast<const char*>(values.data()), int(values.size() * 2));
    return bytes.left(size);
}
} // namespace

TEST(RGeographicMap, ElevationSummaryInBothByteOrders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/";
    const QString path = folder + "GEBCO08_1x1_min_max_elevation.dat";
    const int full = 2 + 2 * 129600;
    struct
    {
        const char* name;
        bool swapped;
        int size;
        bool loads;
    } cases[] = {
        {"native", false, full, true},
        {"swapped", true, full, true},
        {"one byte short", false, full - 1, false},
        {"empty", false, 0, false},
    };
    for (const auto& c : cases) {
        RGeographicMap::releaseElevationData();
        writeFile(path, elevationSummary(c.swapped, c.size));
        RGeographicMap::loadElevationData(folder);
        EXPECT_EQ(RGeographicMap::isElevationDataLoaded(), c.loads) << c.name;
        RGeographicMap map(0, 10, 0, 10);
        double low = 0, high = 0;
        map.elevationRange(low, high);
        EXPECT_EQ(low, c.loads ? -500 : 1e10) << c.name;
        EXPECT_EQ(high, c.loads ? 700 : -1e10) << c.name;
    }
    // Not a summary: the mark is neither 1 nor 1 swapped.
    RGeographicMap::releaseElevationData();
    QByteArray bytes = elevationSummary(false, full);
    bytes[0] = 7;
    bytes[1] = 0;
    writeFile(path, bytes);
    RGeographicMap::loadElevationData(folder);
    EXPECT_FALSE(RGeographicMap::isElevationDataLoaded());

    // Loaded once per run: a later load keeps the first summary.
    writeFile(path, elevationSummary(false, full));
    RGeographicMap::loadElevationData(folder);
    writeFile(path, QByteArray(full, '\0'));
    RGeographicMap::loadElevationData(folder);
    RGeographicMap map(0, 10, 0, 10);
    double low = 0, high = 0;
    map.elevationRange(low, high);
    EXPECT_EQ(low, -500);
    // West of Greenwich the columns wrap to the eastern end.
    map.setDomain(-1, 0, 0, 1);
    map.elevationRange(low, high);
    EXPECT_EQ(high, 9000);
    RGeographicMap::releaseElevationData();
}

namespace {
// An installed or user series folder with its settings file.
void writeSeries(const QString& coastDir, const QString& name, const char* general)
{
    writeFile(coastDir + name + "/" + name + ".settings",
              QByteArray("[Resolution]\nLongitudeRes = 0.1\nLatitudeRes = 0.1\n[Domain]\nWestLongitude = 0\n"
                         "EastLongitude = 360\nSouthLatitude = -90\nNorthLatitude = 90\n[General]\n")
                  + general);
}
} // namespace

TEST(RGeographicMap, ChoosingTheLayerSeries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString install = dir.path() + "/install/coast/", user = dir.path() + "/user/coast/";
    writeSeries(install, "GlobHR", "FileType = 1\n");
    writeSeries(install, "GlobLR", "FileType = 1\n");
    writeSeries(user, "Tiles", "FileType = 2\nTileWidth = 10\nTileHeight = 10\n");
    RMapLayerSeriesFamily family(install, user);
    ASSERT_TRUE(family.contains("Tiles"));

    RGeographicMap map(family.series("GlobHR"), true);
    map.layerSets[RMapLayerSet::PreCoastlines].addLayer(RMapLayer("Extra"));
    // The same named series changes nothing and keeps the layers.
    EXPECT_FALSE(map.updateMapLayerSeries("GlobHR", &family, false));
    EXPECT_EQ(map.layerSets[RMapLayerSet::PreCoastlines].layers.size(), 1);
    // The automatic choice (the other covering series) always rebuilds the layers.
    for (int pass = 0; pass < 2; ++pass) {
        map.layerSets[RMapLayerSet::PreCoastlines].addLayer(RMapLayer("Extra"));
        EXPECT_TRUE(map.updateMapLayerSeries("(automatic)", &family, false)) << pass;
        EXPECT_EQ(map.series.name, "GlobLR");
        EXPECT_TRUE(map.layerSets[RMapLayerSet::PreCoastlines].layers.isEmpty());
    }
    EXPECT_TRUE(map.updateMapLayerSeries("GlobHR", &family, false));
    EXPECT_EQ(map.series.name, "GlobHR");
    // A tiled series that would need hundreds of missing tiles gives way to the best series.
    EXPECT_TRUE(map.updateMapLayerSeries("Tiles", &family, true));
    EXPECT_EQ(map.series.name, "GlobLR");
    // On a small domain the tiled series is taken.
    map.setDomain(10, 12, 10, 12);
    EXPECT_TRUE(map.updateMapLayerSeries("Tiles", &family, true));
    EXPECT_EQ(map.series.name, "Tiles");

    EXPECT_TRUE(map.setBestMapLayerSeries("GlobHR", &family, false));
    EXPECT_FALSE(map.setBestMapLayerSeries("GlobHR", &family, false));
    EXPECT_EQ(map.series.name, "GlobHR");
    EXPECT_EQ(map.seriesDirPath(), install + "GlobHR/");
}

// A map whose series folder exists keeps its series; one whose folder is gone falls back to the
// global "GlobHR".
TEST(RGeographicMap, ValidatingTheLayerSeries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString install = dir.path() + "/install/coast/", user = dir.path() + "/user/coast/";
    writeSeries(install, "GlobHR", "FileType = 1\n");
    writeSeries(install, "GlobLR", "FileType = 1\n");
    writeSeries(user, "Regional", "FileType = 1\n");
    RMapLayerSeriesFamily family(install, user);
    ASSERT_TRUE(family.contains("Regional"));

    RGeographicMap kept(family.series("GlobLR"), true);
    EXPECT_FALSE(kept.validateLayerSeries(&family));
    EXPECT_EQ(kept.series.name, "GlobLR");

    RGeographicMap moved(family.series("Regional"), true);
    ASSERT_TRUE(QDir(user + "Regional").removeRecursively());
    EXPECT_TRUE(moved.validateLayerSeries(&family));
    EXPECT_EQ(moved.series.name, "GlobHR");
    EXPECT_EQ(moved.seriesDirPath(), install + "GlobHR/");
}

TEST(RGeographicMap, MapsLoadTheSummaryFromTheInstalledCoastFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RGeographicMap::releaseElevationData();
    RMapLayerSeries series;
    series.installDir = dir.path() + "/";
    writeFile(series.installDir + "GEBCO08_1x1_min_max_elevation.dat", elevationSummary(false, 2 + 2 * 129600));
    RGeographicMap map(0, 10, 0, 10, series);
    EXPECT_TRUE(RGeographicMap::isElevationDataLoaded());
    double low = 0, high = 0;
    map.elevationRange(low, high);
    EXPECT_EQ(low, -500);
    EXPECT_EQ(high, 700);
    RGeographicMap::releaseElevationData();
}

TEST(RGeographicMap, DefaultLayersReachOnlyTheDepthsAndHeightsOfTheDomain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RGeographicMap::releaseElevationData();
    RMapLayerSeries series;
    series.installDir = dir.path() + "/";
    series.baseDir = dir.path() + "/";
    series.name = "Test";
    writeFile(series.installDir + "GEBCO08_1x1_min_max_elevation.dat", elevationSummary(false, 2 + 2 * 129600));
    const QString seriesDir = series.baseDir + "Test/";
    const RMapLayerSet ocean(RMapLayerSet::OceanBathymetry);
    const RMapLayerSet land(RMapLayerSet::LandTopography);
    for (const char* name : {"1000m", "100m", "500m", "510m", "520m", "50m", "Backgrd", "x5m", "+20m"})
        writeFile(RMapLayerSet::coastDir(QString(), seriesDir, ocean.id) + name + ".cdt", "");
    for (const char* name : {"1000m", "200m", "700m", "717m", "718m", "Backgrd"})
        writeFile(RMapLayerSet::coastDir(QString(), seriesDir, land.id) + name + ".cdt", "");

    // The domain reaches -500 m and 700 m: limits 512.5 and 717.5, in the folder's name order.
    RGeographicMap map(0, 10, 0, 10, series);
    ASSERT_TRUE(RGeographicMap::isElevationDataLoaded());
    EXPECT_EQ(series.defaultLayers(&ocean, &map), (QStringList {"Backgrd", "+20m", "100m", "500m", "50m", "510m"}));
    EXPECT_EQ(series.defaultLayers(&land, &map), (QStringList {"200m", "700m", "717m"}));
    EXPECT_TRUE(series.defaultLayers(nullptr, &map).isEmpty());
    EXPECT_TRUE(series.defaultLayers(&ocean, nullptr).size() == 19);

    RMapLayerSet set(RMapLayerSet::LandTopography);
    EXPECT_EQ(set.setDefaultLayers(&map, 20), 3);
    RGeographicMap::releaseElevationData();
}
