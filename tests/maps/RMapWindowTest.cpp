/*
 * Checks a map window without a view: its two update flags, its conversion from pixels to map
 * coordinates, and the geographic map it borrows. The window keeps only a pointer to that map, so
 * either of the two may be destroyed first. A last test covers the map itself and how it shifts
 * polygon longitudes into its own range.
 */
#include "maps/RMapWindow.h"

#include "maps/RGeographicMap.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RMapWindow, UpdateStepsAndPixelTransformation)
{
    RMapWindow window(nullptr);
    EXPECT_TRUE(window.isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(window.isToDo(RMapWindow::DrawLater));
    window.setDone(RMapWindow::SelectStations);
    window.setDone(RMapWindow::DrawLater);
    // Setting the drawing step leaves the selection done; setting the selection step, further
    // down, brings the drawing with it.
    window.setToDo(RMapWindow::DrawLater);
    EXPECT_FALSE(window.isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(window.isToDo(RMapWindow::DrawLater));
    window.setDone(RMapWindow::DrawLater);
    // A value that is no step leaves both flags as they are.
    window.setToDo(static_cast<RMapWindow::MapAction>(-1));
    EXPECT_FALSE(window.isToDo(RMapWindow::DrawLater));
    window.setToDo(RMapWindow::SelectStations);
    EXPECT_TRUE(window.isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(window.isToDo(RMapWindow::DrawLater));

    RGeographicMap map(-20, 40, 10, 50);
    window.setGeographicMap(&map);
    EXPECT_EQ(window.projector, &map);
    window.left = 100;
    window.bottom = 500;
    window.xPixelsPerUnit = 10;
    window.yPixelsPerUnit = -10;
    double lon = 0;
    double lat = 0;
    // left and bottom are the pixels of the map's west and south borders: (300 - 100) / 10 = 20
    // degrees east of -20 gives 0, and (300 - 500) / -10 = 20 degrees north of 10 gives 30.
    window.projectedFromPixel(300, 300, lon, lat);
    EXPECT_DOUBLE_EQ(lon, 0);
    EXPECT_DOUBLE_EQ(lat, 30);
}

TEST(RMapWindow, AWindowMayOutliveTheMapItBorrows)
{
    auto window = std::make_unique<RMapWindow>(nullptr);
    auto map = std::make_unique<RGeographicMap>(-20, 40, 10, 50);
    window->setGeographicMap(map.get());
    double west, east, south, north;
    window->userDomain(west, east, south, north);
    EXPECT_EQ(west, -20);
    EXPECT_EQ(north, 50);
    // No map given keeps the borrowed one and leaves it whole.
    EXPECT_FALSE(window->setGeographicMap(nullptr));
    EXPECT_EQ(window->projector, map.get());
    EXPECT_EQ(map->projectionType(RProjector::X), RProjector::GeographicMap);
    window->setGeographicMap(map.get());
    // The map goes first on purpose, leaving the window with a stale pointer that its destructor
    // must not follow.
    map.reset();
    window.reset(); // must not reach into the map, which is gone
}

TEST(RGeographicMap, PolygonLongitudesFollowTheMap)
{
    RGeographicMap map(0, 360, -90, 90);
    EXPECT_EQ(map.projectionType(RProjector::X), RProjector::GeographicMap);
    EXPECT_TRUE(map.isLinearProjection());
    QPolygonF polygon({{-20, 0}, {10, 0}, {-15, 10}});
    // Longitudes below the map's west border of 0 gain 360, so -20 becomes 340 and -15 becomes
    // 345; 10 already fits.
    map.adjustLongitude(&polygon, QEL::LonRelative);
    EXPECT_EQ(polygon, QPolygonF({{340, 0}, {10, 0}, {345, 10}}));
    double w, e, s, n;
    map.mapDomain().domain(w, e, s, n, false);
    EXPECT_EQ(s, -90);
    EXPECT_EQ(n, 90);
}
