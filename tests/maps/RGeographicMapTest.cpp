#include "maps/RGeographicMap.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(RGeographicMap, ClipPathIsTheDomainRectangle)
{
    RGeographicMap map(-20, 40, 10, 50);
    QPolygonF outline(QVector<QPointF>{{1, 1}});
    EXPECT_EQ(map.mapClipPath(outline, 4), 0);
    EXPECT_TRUE(outline.isEmpty());
    EXPECT_EQ(map.mapClipPath(outline, 361), 5);
    EXPECT_EQ(outline, QPolygonF({{-20, 10}, {40, 10}, {40, 50}, {-20, 50}, {-20, 10}}));
}

TEST(RGeographicMap, ProjectorFormsStayVisibleThroughTheMap)
{
    RGeographicMap map(-20, 40, 10, 50);
    QPolygonF polygon(QVector<QPointF>{{5, 15}, {6, 16}});
    EXPECT_EQ(map.project(polygon), 2);
    EXPECT_EQ(map.unproject(polygon), 2);
    double x[2] = {1, 2};
    double y[2] = {3, 4};
    EXPECT_EQ(map.project(2, x, y), 2);
    QPointF point(7, 8);
    EXPECT_TRUE(map.unproject(point));
    EXPECT_EQ(point, QPointF(7, 8));
}
