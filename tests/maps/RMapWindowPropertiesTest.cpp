#include "MapWindowFixture.h"

#include "collection/RCollectionInventory.h"
#include "drawing/PostscriptBody.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace maptest;

TEST(RMapWindowProperties, HighlightColourStaysInThePalettesFirst32)
{
    const int before = RMapWindow::highlightColor();
    RMapWindow::setHighlightColor(5);
    EXPECT_EQ(RMapWindow::highlightColor(), 5);
    for (int bad : {32, -1, 100}) {
        RMapWindow::setHighlightColor(bad);
        EXPECT_EQ(RMapWindow::highlightColor(), 5) << bad;
    }
    RMapWindow::setHighlightColor(31);
    EXPECT_EQ(RMapWindow::highlightColor(), 31);
    RMapWindow::setHighlightColor(before);
}

TEST(RMapWindowProperties, DecimalsFollowTheMapExtent)
{
    const struct
    {
        double west, east, south, north;
        int x, y;
    } cases[] = {
        // One decimal below 400 degrees, but none around the whole globe.
        {10, 10.4, 50, 50.3, 4, 4}, {-180, 180, -90, 90, 0, 1}, {0, 2, 0, 20, 3, 2}, {0, 29, 0, 31, 2, 1},
        {0, 300, 0, 31, 1, 1},
    };
    for (const auto& c : cases) {
        MapView v({}, c.west, c.east, c.south, c.north);
        EXPECT_EQ(v.map->decimalCount(RProjector::X), c.x) << c.east - c.west;
        EXPECT_EQ(v.map->decimalCount(RProjector::Y), c.y) << c.north - c.south;
        EXPECT_EQ(v.map->decimalCount(RProjector::Z), 0);
    }
}

TEST(RMapWindowProperties, DefaultsAndTheirTests)
{
    MapView v({});
    RMapWindow& m = *v.map;
    EXPECT_EQ(m.seriesName, "(automatic)");
    EXPECT_TRUE(m.hasDefaultAxisProperties());
    EXPECT_TRUE(m.hasDefaultSymbolProperties());
    EXPECT_TRUE(m.hasDefaultAnnotationProperties());
    EXPECT_EQ(m.objType, otMapWindow);
    EXPECT_FALSE(m.postData || m.RGObject::clipping || m.dragging);
    EXPECT_EQ(m.createClone(&m), nullptr);
    EXPECT_EQ(m.createCopy(&m), nullptr);
    EXPECT_FALSE(m.translate(5, 5, &m));

    m.setAnnotationProperties(RMapWindow::StationLabel, 12);
    EXPECT_FALSE(m.hasDefaultAnnotationProperties());
    m.setAnnotationProperties(RMapWindow::NoAnnotation, 14);
    EXPECT_TRUE(m.hasDefaultAnnotationProperties());
    m.setSymbolProperties(stDot, 1, 0.7, 0.25);
    EXPECT_FALSE(m.hasDefaultSymbolProperties());
    m.setAxisProperties(true, true, 3);
    EXPECT_FALSE(m.hasDefaultAxisProperties());
    bool labels = false;
    bool grid = false;
    int color = 0;
    m.axisProperties(labels, grid, color);
    EXPECT_TRUE(labels && grid);
    EXPECT_EQ(color, 3);

    EXPECT_FALSE(m.setSeriesName("(automatic)"));
    EXPECT_TRUE(m.setSeriesName("Glob/HR\\"));
    EXPECT_EQ(m.seriesName, "GlobHR");
    EXPECT_FALSE(m.setSeriesName("/GlobHR"));
}

TEST(RMapWindowProperties, ADomainChangeReselectsTheStations)
{
    MapView v({station("A", "1", 0, 20), station("A", "2", 10, 30)});
    v.capture();
    ASSERT_FALSE(v.map->isToDo(RMapWindow::SelectStations));
    EXPECT_FALSE(v.map->setDomain(-20, 40, 10, 50, false));
    EXPECT_FALSE(v.map->isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(v.map->setDomain(-10, 30, 10, 50, false));
    EXPECT_TRUE(v.map->isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(v.map->pieces.isEmpty());
    double west, east, south, north;
    v.map->mapDomain().domain(west, east, south, north, false);
    EXPECT_EQ(west, -10);
    EXPECT_EQ(east, 30);
    v.capture();
    double w2, e2, s2, n2;
    v.map->validStatDomain().domain(w2, e2, s2, n2, false);
    EXPECT_DOUBLE_EQ(w2, 0);
    EXPECT_DOUBLE_EQ(e2, 10);
    EXPECT_DOUBLE_EQ(s2, 20);
    EXPECT_DOUBLE_EQ(n2, 30);
}

TEST(RMapWindowProperties, ViewportPixmapCoversThePlotArea)
{
    MapView v({station("A", "1", 0, 20)});
    EXPECT_TRUE(v.map->viewportPixMap().isNull());
    v.capture();
    const QPixmap viewport = v.map->viewportPixMap();
    EXPECT_EQ(viewport.size(), v.map->plotRect.size());
    // The piece reaches at least a quarter centimetre and two pixels beyond the plot area.
    const int margin = int(0.25 * v.map->xPixelsPerCm) + 2;
    EXPECT_TRUE(v.map->pieces.first().rect().contains(v.map->plotRect.adjusted(-margin, -margin, margin, margin)));
}

TEST(RMapWindowProperties, FullDrawingForPostscriptAndImages)
{
    MapView v({station("A", "1", 0, 20), station("A", "2", 10, 30)});
    v.map->setColorBarAlignment(1);
    {
        PostscriptBody out;
        EXPECT_EQ(v.map->draw(nullptr, &out.ps, v.map), QEL::NoErr);
        const QByteArray body = out.body();
        EXPECT_TRUE(body.startsWith("%<MapWindow>\n")) << body.left(40).toStdString();
        EXPECT_TRUE(body.contains("%</MapWindow>")) << body.right(60).toStdString();
        EXPECT_TRUE(body.contains("%<MapColorBar>"));
    }
    EXPECT_EQ(v.map->validStations.size(), 2);
    EXPECT_FALSE(v.map->drawn);
    QPixmap image(v.map->effCanvasWidth, v.map->effCanvasHeight);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        v.map->draw(&painter, nullptr, v.map);
    }
    EXPECT_TRUE(v.map->drawn);
}

TEST(RMapWindowProperties, HighlightedStationsOnTheCanvas)
{
    MapView v({station("A", "1", 0, 20), station("B", "1", 10, 30)});
    v.map->setSymbolProperties(stSquare, 1, 2.0, 0.2);
    v.map->setAxisProperties(true, false, 0);
    v.capture();
    RCanvas& canvas = v.window.canvasWidget;
    canvas.resizeCanvas(v.map->effCanvasWidth, v.map->effCanvasHeight);
    const QPoint at(v.map->validStations.px[1], v.map->validStations.py[1]);
    const auto canvasColor = [&] {
        canvas.endPainting();
        return canvas.displayPixmap()->toImage().pixelColor(at).rgb();
    };
    v.map->highlightStation(1);
    EXPECT_EQ(canvasColor(), v.map->colorScale.colors.at(12).rgb());
    // A negative id paints the map back.
    v.map->highlightStation(-1);
    EXPECT_EQ(canvasColor(), v.map->colorScale.colors.at(1).rgb());
    v.map->highlightCruise("B", v.data.collection.collectionInventory()->cruiseInfo("B"));
    EXPECT_EQ(canvasColor(), v.map->colorScale.colors.at(12).rgb());
    v.map->highlightCruise("", v.data.collection.collectionInventory()->cruiseInfo("B"));
    EXPECT_EQ(canvasColor(), v.map->colorScale.colors.at(1).rgb());
}

TEST(RMapWindowProperties, CurrentStationMarkOnlyOverAPaintedMap)
{
    MapView v({station("A", "1", 0, 20), station("B", "1", 10, 33)});
    v.capture();
    v.view.currentStation = 1;
    const QPoint at(v.map->validStations.px[1], v.map->validStations.py[1]);
    const QSize size(v.map->effCanvasWidth, v.map->effCanvasHeight);
    for (bool painted : {false, true}) {
        v.map->painted = painted;
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            v.map->highlightCurrent(&painter, size);
        }
        const QRgb expected = painted ? v.view.window(-1, false)->colorScale.colors.at(RMapWindow::highlightColor()).rgb()
                                      : QColor(Qt::white).rgb();
        EXPECT_EQ(image.pixelColor(at).rgb(), expected) << painted;
    }
}
