#include "maps/RGeographicMap.h"
#include "maps/RMapLayer.h"
#include "util/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(MapLayer, DefaultsNamesAndFolders)
{
    const RMapLayer layer("World");
    EXPECT_EQ(layer.lineColor, -1);
    EXPECT_EQ(layer.fillColor, -2);
    EXPECT_EQ(layer.lineStyle, 0);
    EXPECT_EQ(layer.lineWidth, 0);
    EXPECT_EQ(RMapLayerSet::mapLayerSetName(RMapLayerSet::LandTopography), "Land topography");
    EXPECT_EQ(RMapLayerSet::coastDir("/r/", "GlobHR", RMapLayerSet::OceanBathymetry), "/r/GlobHR/bathymetry/");
    EXPECT_EQ(RMapLayerSet::coastDir("/r/", "GlobHR", RMapLayerSet::Coastlines), "/r/GlobHR/");
    EXPECT_EQ(RMapLayerSet::coastDir("/r/", "", RMapLayerSet::OceanBathymetry), "/r/");
    struct
    {
        const char* name;
        bool plain;
    } names[] = {{"World", true}, {"2000m", true}, {"a.b", true}, {"../x", false}, {"/x", false}, {"a/b", false},
                 {"..\\x", false}, {"C:x", false}, {"..", false}, {"", false}, {"x..y", false}};
    for (const auto& n : names)
        EXPECT_EQ(RMapLayer::isPlainName(n.name), n.plain) << n.name;
}

TEST(MapLayer, AutomaticColours)
{
    RMapLayerSet bathymetry(RMapLayerSet::OceanBathymetry);
    for (int k = 0; k < 3; ++k)
        bathymetry.layers.insert(k, RMapLayer(QString::number(k)));
    RMapLayerSet coast(RMapLayerSet::Coastlines);
    RMapLayerSet overlays(RMapLayerSet::PreCoastlines);
    struct
    {
        const char* name;
        const RMapLayerSet* set;
        int index;
        int topoCount;
        int color;
        bool colored;
        double expected;
    } cases[] = {
        {"fixed colour", &overlays, 0, 0, 4, true, 4},
        {"overlay automatic", &overlays, 0, 0, -2, true, -1},
        {"first bathymetry", &bathymetry, 0, 0, -2, true, 159},
        {"middle bathymetry", &bathymetry, 1, 0, -2, true, 152},
        {"last bathymetry", &bathymetry, 2, 0, -2, true, 145},
        {"grey first", &bathymetry, 0, 0, -2, false, 16 * 1.85f},
        {"coast without topography", &coast, 0, 0, -2, true, 160},
        {"coast with topography", &coast, 0, 3, -2, true, 161},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.set->colorfIndex(c.index, c.topoCount, c.color, c.colored), c.expected, 1e-5) << c.name;
}

TEST(MapLayer, MapBoxesVisibilityAndSeries)
{
    RGeographicMap map(-30, 30, -10, 10);
    EXPECT_TRUE(map.isBBInMap(10, 0, 20, 5, false));
    EXPECT_FALSE(map.isBBInMap(340, 0, 350, 5, false));
    EXPECT_TRUE(map.isBBInMap(340, 0, 350, 5, true));
    const FPoint points[] = {{340, 0}, {350, 1}};
    EXPECT_FALSE(map.isPolygonInMap(points, 2, 0, false));
    EXPECT_TRUE(map.isPolygonInMap(points, 2, 360, false));
    const QPointF qpoints[] = {{10, 20}, {20, 30}};
    EXPECT_FALSE(map.isPolygonInMap(qpoints, 2, 0, false));

    // Oblique orthographic about (0, 0): the visible hemisphere ends 90 degrees away.
    RGeographicMap oblique(-180, 180, -90, 90);
    oblique.setMapType(RGeographicMap::OrthographicOblique, 0, 0);
    const double front[] = {10, 0};
    const double back[] = {170, 0, -150, 10};
    EXPECT_TRUE(oblique.isVisible(front, 1));
    EXPECT_FALSE(oblique.isVisible(back, 2));
    EXPECT_FALSE(oblique.isDomainFullyVisible());
    EXPECT_NEAR(oblique.visibleLongitudeRange(45), 90, 1e-9);
    RGeographicMap small(-40, 40, -40, 40);
    small.setMapType(RGeographicMap::OrthographicOblique, 0, 0);
    EXPECT_TRUE(small.isDomainFullyVisible());
    RGeographicMap tilted(-180, 180, -90, 90);
    tilted.setMapType(RGeographicMap::OrthographicOblique, 0, 45);
    EXPECT_NEAR(tilted.visibleLongitudeRange(-30), std::acos(std::tan(M_PI / 6)) * 180 / M_PI, 1e-9);
    EXPECT_EQ(tilted.visibleLongitudeRange(-60), 0);
    EXPECT_EQ(tilted.visibleLongitudeRange(50), 180);
    EXPECT_TRUE(map.isVisible(back, 2));

    map.series.baseDir = "/res/coast/";
    map.series.name = "GlobLR";
    EXPECT_EQ(map.seriesDirPath(), "/res/coast/GlobLR/");
    EXPECT_TRUE(map.series.tileList(&map).isEmpty());
    map.series.type = RMapLayerSeries::Tiled;
    const QList<int> tiles = map.series.tileList(&map);
    EXPECT_FALSE(tiles.isEmpty());
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [](int t) { return t < 0; }));
}

TEST(MapLayer, LabelPositionsByMapType)
{
    struct
    {
        const char* name;
        RGeographicMap::MapType type;
        double west, east, south, north;
        double nearest;
        int latAlign;
        double lonLabelLat;
        int lonAlign;
    } cases[] = {
        {"plain", RGeographicMap::DefaultProjection, -20, 40, 10, 50, 10, 7, 10, 1},
        {"Mercator", RGeographicMap::Mercator, -20, 40, 10, 50, 10, 7, 10, 1},
        {"north polar full circle", RGeographicMap::OrthographicNorthPolar, -180, 180, 0, 90, 0, 0, 0, 1},
        {"south polar", RGeographicMap::OrthographicSouthPolar, -60, 60, -90, -30, -30, 7, -30, 2},
        {"equatorial inside", RGeographicMap::OrthographicEquatorial, -60, 60, -50, 50, 0, 7, 0, 1},
        {"equatorial north", RGeographicMap::OrthographicEquatorial, -60, 60, 20, 50, 30, 7, 20, 1},
        {"Mollweide north edge", RGeographicMap::Mollweide, -60, 60, -50, 20, 30, 7, 20, 2},
    };
    for (const auto& c : cases) {
        RGeographicMap map(c.west, c.east, c.south, c.north);
        map.setMapType(c.type, (c.west + c.east) / 2, (c.south + c.north) / 2);
        int alignment = -1;
        EXPECT_EQ(map.latitudeLabelXPos(alignment), c.west) << c.name;
        EXPECT_EQ(alignment, c.latAlign) << c.name;
        EXPECT_EQ(map.longitudeLabelYPos(c.nearest, std::fabs(c.nearest), alignment), c.lonLabelLat) << c.name;
        EXPECT_EQ(alignment, c.lonAlign) << c.name;
    }
}
