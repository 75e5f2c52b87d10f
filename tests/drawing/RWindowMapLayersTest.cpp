/*
 * Checks how RWindow draws the layers of a map: which files are found for a series, in which order
 * and colours the sets are drawn, and where map paths appear. The fixture builds a series folder
 * in a temporary directory, and the tests put their files there before drawing. Results are read
 * from recorded shapes, PostScript markers or pictures. The last tests compare coastlines drawn
 * from kept strokes with coastlines stroked directly; those strokes outlive a single window, so
 * the two tests that call drawCoastlinesKept forget them before and after.
 */
#include "DrawingFixtures.h"
#include "MapResourceFiles.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "TestFiles.h"
#include "drawing/RClipSwitcher.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RMapPath.h"
#include "maps/RGeographicMap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {
struct LayerFixture
{
    LayerFixture(double west, double east, double south, double north) : map(west, east, south, north)
    {
        // Only the layers a case adds.
        map.setAutoLayerProperties(true, false, false, false, false, false);
        map.setDefaultMapLayers();
        map.series.baseDir = dir.path() + "/";
        map.series.name = "Series";
        // A global grid of 30-degree tiles.
        map.series.westLon = 0;
        map.series.eastLon = 360;
        map.series.southLat = -90;
        map.series.northLat = 90;
        map.series.tileWidth = 30;
        map.series.tileHeight = 30;
        // seriesDirPath() is asked only after the base folder and name are set; the tests write
        // their files there.
        QDir().mkpath(map.seriesDirPath());
        window = std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, &device);
    }
    // Colours are palette numbers, where the tests use -1 for none and -2 for automatic.
    void addLayer(RMapLayerSet::ID id, int key, const QString& name, int fill, int line)
    {
        RMapLayer layer(name);
        layer.fillColor = fill;
        layer.lineColor = line;
        map.layerSets[id].layers.insert(key, layer);
    }
    // Declared first and so destroyed last: the files stay until the window and map are gone.
    QTemporaryDir dir;
    RecordingDevice device {fortyWidth, fortyHeight};
    RGeographicMap map;
    std::unique_ptr<RWindow> window;
};

// Closed, and with all five points stroked, so it can be filled as well as drawn as a line.
const std::vector<CdtSegment> island = {{box(5, 5, 10, 10), 5}};
} // namespace

TEST(WindowMapLayers, TiledBathymetryFromContourFilesOverlaysFromSegments)
{
    LayerFixture f(0, 60, 0, 30);
    f.map.series.type = RMapLayerSeries::Tiled;
    const QList<int> tiles = f.map.series.tileList(&f.map);
    // The 60 x 30 degree map covers two tiles of 30 degrees.
    ASSERT_GE(tiles.size(), 2);
    for (int tile : tiles) {
        // Folders are numbered from 0 by the size of the tile number: tiles 1 and -1 both lead to
        // folder 0.
        const QString folder = f.map.seriesDirPath() + "tile_data/" + QString::number(std::abs(tile) - 1) + "/";
        QDir().mkpath(folder);
        writeFile(folder + "b2000m.csp", cspBytes(-2000, {box(5, 5, 10, 10)}, false));
        writeFile(folder + "Rivers.cdt", cdtBytes(island, false));
    }
    // The bathymetry has a fill and no line, the rivers a line and no fill, so the fills counted
    // below come from the bathymetry alone.
    f.addLayer(RMapLayerSet::OceanBathymetry, -2000, "2000m", 3, -1);
    f.addLayer(RMapLayerSet::PreCoastlines, 0, "Rivers", -1, 2);
    PostscriptBody document;
    EXPECT_TRUE(f.window->drawMapLayers(nullptr, &document.ps, true));
    const QByteArray body = document.body();
    // The contour block is written once for all tiles, the segment block once for each tile. The
    // fills match the tile count because each contour file holds one box and the rivers add none.
    EXPECT_EQ(body.count("%<CSP=b2000m.csp>"), 1);
    EXPECT_EQ(body.count("fill\n"), tiles.size());
    EXPECT_EQ(body.count("%<CDT=Rivers>"), tiles.size());
    EXPECT_TRUE(body.startsWith("%<MapLayers>\ngsave\n%<ClipPath>"));
    // The bathymetry set comes before the pre-coastline set.
    EXPECT_LT(body.indexOf("CSP="), body.indexOf("CDT="));

    // Outside the tile grid the list is empty and nothing is drawn.
    f.map.series.southLat = -90;
    f.map.series.northLat = -60;
    PostscriptBody empty;
    f.window->drawMapLayers(nullptr, &empty.ps, true);
    EXPECT_FALSE(empty.body().contains("CDT="));
}

TEST(WindowMapLayers, SingleFileSeriesReadsSetFolders)
{
    LayerFixture f(-180, 180, -90, 90);
    // The pre-coastline set is read from the overlays folder, the coastline from the series folder
    // itself.
    QDir().mkpath(f.map.seriesDirPath() + "overlays");
    writeFile(f.map.seriesDirPath() + "overlays/Lakes.cdt", cdtBytes(island, false));
    writeFile(f.map.seriesDirPath() + "World.cdt", cdtBytes(island, false));
    // A fill resolving to -1 is not filled; the line is still drawn.
    f.addLayer(RMapLayerSet::PreCoastlines, 0, "Lakes", -2, 4);
    f.addLayer(RMapLayerSet::Coastlines, 0, "World", -2, 1);
    // Names from outside may not leave the series folder.
    writeFile(f.dir.filePath("x.cdt"), cdtBytes(island, false));
    // Three ways out of the folder: parent steps, an absolute path and a step with a backslash.
    // None may leave a block in the output.
    f.addLayer(RMapLayerSet::PostTopography, 0, "../../x", 3, 1);
    f.addLayer(RMapLayerSet::PostTopography, 1, f.dir.filePath("x"), 3, 1);
    f.addLayer(RMapLayerSet::PostTopography, 2, "..\\x", 3, 1);
    PostscriptBody document;
    f.window->drawMapLayers(nullptr, &document.ps, true);
    const QByteArray body = document.body();
    const QByteArray lakes = body.mid(body.indexOf("%<CDT=Lakes>"));
    EXPECT_EQ(body.count("%<CDT=Lakes>"), 1);
    EXPECT_TRUE(lakes.left(lakes.indexOf("%</CDT=Lakes>")).contains("stroke\n"));
    // The coastline fill is automatic (160), its line palette position 1.
    EXPECT_EQ(body.count("%<CDT=World>"), 2);
    EXPECT_FALSE(body.contains("CDT=x"));
    EXPECT_FALSE(body.contains("CDT=.."));
}

TEST(WindowMapLayers, CoastlinesFallBackToPalettePositions)
{
    struct
    {
        const char* name;
        bool hasLayer;
        int fill;
        int line;
        size_t shapes;
    } cases[] = {
        {"no layers", false, 0, 0, 0},
        {"fallback colours", true, 5, -1, 2},
    };
    for (const auto& c : cases) {
        LayerFixture f(-180, 180, -90, 90);
        writeFile(f.map.seriesDirPath() + "Coast.cdt", cdtBytes(island, false));
        if (c.hasLayer) {
            // Key 1 only: the default layer "World" is used, whose colours are automatic and none.
            f.addLayer(RMapLayerSet::Coastlines, 1, "Coast", c.fill, c.line);
            writeFile(f.map.seriesDirPath() + "World.cdt", cdtBytes(island, false));
        }
        // The set keeps its place in the table but carries another set's id, for which no
        // automatic coastline colours are found; that forces the fallback.
        f.map.layerSets[RMapLayerSet::Coastlines].id = RMapLayerSet::PreCoastlines;
        QPainter painter(&f.device);
        // Fill and line are both asked for, so the polygon is shapes[0] and the stroke shapes[1].
        // The layer's own fill 5 is not expected, because key 1 is not the one used.
        f.window->drawCoastlines(&painter, nullptr, true, true);
        painter.end();
        std::vector<DrawnItem> shapes;
        for (const DrawnItem& item : f.device.items) {
            if (item.kind == DrawnItem::Polygon || item.kind == DrawnItem::Polyline)
                shapes.push_back(item);
        }
        ASSERT_EQ(shapes.size(), c.shapes) << c.name;
        if (shapes.empty())
            continue;
        // The set gives no automatic colours here: fill 7, thin solid lines of palette 0.
        EXPECT_EQ(shapes[0].brush.color(), f.window->colorScale.colorf(7)) << c.name;
        EXPECT_EQ(shapes[1].pen.color(), f.window->colorScale.colorf(0)) << c.name;
        EXPECT_EQ(shapes[1].pen.style(), Qt::SolidLine) << c.name;
        EXPECT_EQ(shapes[1].pen.width(), f.window->pixelLineWidth(lwVeryThin)) << c.name;
    }
}

TEST(WindowMapLayers, PlainWindowsDrawNoMapLayers)
{
    auto window = fortyWindow();
    PostscriptBody document;
    // On a plain window the call returns false, and the body has to stay empty after the path call
    // too.
    EXPECT_FALSE(window->drawMapLayers(nullptr, &document.ps, true));
    RMapPath path;
    window->drawMapPath(nullptr, &document.ps, &path, 1, lwThin, lsSolid, 3);
    EXPECT_EQ(document.body(), QByteArray());
}

TEST(WindowMapLayers, MapPathsDrawnFromTheirWesternCopy)
{
    // On a map from -60 to 40 degrees, a path at 300..320 is drawn once, from -60..-40.
    struct
    {
        const char* name;
        double west;
        double east;
        double lon1;
        double lon2;
        double drawnLon;
        int copies;
    } cases[] = {
        {"western copy", -60, 40, 300, 320, -60, 1},
        {"as stored", -60, 40, 10, 20, 10, 1},
        {"outside", -60, 40, 100, 120, 0, 0},
    };
    // 300 - 360 = -60 and 320 - 360 = -40 lie on the map; 10..20 is already on it; 100..120 falls
    // outside both as stored and at -260..-240.
    for (const auto& c : cases) {
        LayerFixture f(c.west, c.east, -30, 30);
        RMapPath path;
        auto* piece = new RSegmentedPolygon;
        // Five nodes, from the south-west corner round to the same corner again.
        for (const QPointF& p : box(c.lon1, -10, c.lon2, 10))
            piece->points << p;
        piece->segmentStarts = {0};
        piece->segmentCounts = {3};
        path.addPiece(piece);
        QPainter painter(&f.device);
        f.window->drawMapPath(&painter, nullptr, &path, 1, lwThin, lsSolid, 3);
        painter.end();
        const auto polygons = f.device.itemsOf(DrawnItem::Polygon);
        const auto lines = f.device.itemsOf(DrawnItem::Polyline);
        ASSERT_EQ(int(polygons.size()), c.copies) << c.name;
        ASSERT_EQ(int(lines.size()), c.copies) << c.name;
        if (c.copies) {
            const double x = f.window->matrix.map(QPointF(c.drawnLon, -10)).x();
            EXPECT_NEAR(polygons[0].geometry.first().x(), x, 1e-6) << c.name;
            // Only the stroked segment: three of the five nodes.
            EXPECT_EQ(lines[0].geometry.size(), 3) << c.name;
            EXPECT_NEAR(lines[0].geometry.first().x(), x, 1e-6) << c.name;
        }
    }
}

TEST(WindowMapLayers, CoastlineOverStationsSetsThePixelsOfAFreshStroke)
{
    // The coastline's strokes under the stations are laid over them again rather than drawn anew;
    // the picture is the one of stroking directly each time, also where the clip is no rectangle.
    struct
    {
        const char* name;
        RGeographicMap::MapType type;
        double west, east, south, north;
    } cases[] = {
        {"plain, fractional borders", RGeographicMap::DefaultProjection, -170.3, 175.7, -71.1, 83.3},
        {"plain North Sea", RGeographicMap::DefaultProjection, -2, 8, 50, 60},
        {"Mollweide", RGeographicMap::Mollweide, -180, 180, -90, 90},
        {"oblique", RGeographicMap::OrthographicOblique, -70, 10, 10, 70},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        RGeographicMap map(c.west, c.east, c.south, c.north, RMapLayerSeries(), true, c.type);
        map.setAutoLayerProperties(true, false, false, false, false, false);
        map.setDefaultMapLayers();
        map.series.baseDir = dir.path() + "/";
        map.series.name = "Series";
        QDir().mkpath(map.seriesDirPath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/World.cdt"),
                                map.seriesDirPath() + "World.cdt"));
        // The default sets are emptied, so that World is the one layer left to draw.
        for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
            map.layerSets[id].layers.clear();
        RMapLayer world("World");
        world.fillColor = 7;
        world.lineColor = 1;
        map.layerSets[RMapLayerSet::Coastlines].layers.insert(0, world);
        QImage laid(700, 500, QImage::Format_ARGB32_Premultiplied);
        QImage stroked(700, 500, QImage::Format_ARGB32_Premultiplied);
        RWindow window(nullptr, &map, 22, 1, 14, 1, &laid);
        // Red squares of 2 x 2 pixels in columns 7 apart and rows 5 apart, each column starting up
        // to 4 pixels lower, so that they hide scattered bits of the stroke.
        const auto stations = [](QPainter& painter) {
            for (int x = 0; x < 700; x += 7)
                for (int y = (x / 7) % 5; y < 500; y += 5)
                    painter.fillRect(x, y, 2, 2, Qt::red);
        };
        for (QImage* image : {&laid, &stroked}) {
            image->fill(Qt::transparent);
            QPainter painter(image);
            // Antialiased edges are partly transparent, so strokes laid a second time have to
            // blend just as a new stroke does.
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Declared after the painter and so destroyed before it, at the end of each picture;
            // it is in place for all the drawing below.
            RClipSwitcher clip(&window, &painter, true, nullptr);
            // drawMapLayers makes both passes itself; the other picture gets them by two calls,
            // fill first and then line. After the stations both ask for the line once more.
            if (image == &laid) {
                window.drawMapLayers(&painter, nullptr, true);
            } else {
                window.drawCoastlines(&painter, nullptr, true, false);
                window.drawCoastlines(&painter, nullptr, false, true);
            }
            stations(painter);
            window.drawCoastlines(&painter, nullptr, false, true);
        }
        EXPECT_TRUE(laid == stroked) << c.name;
        // The strokes are there: the coastline colour covers stations.
        EXPECT_NE(laid, QImage(laid.size(), laid.format())) << c.name;
    }
}

TEST(WindowMapLayers, KeptCoastlinesSetThePixelsOfAFreshStroke)
{
    // Each step draws the kept coastline in a new window onto a new picture; the result must be the
    // picture of stroking directly, whether the step's state matches the strokes kept before or not.
    QTemporaryDir dir;
    // The maps share one series folder, since dir is captured by reference; each call returns a
    // new map whose only layer is World, with line palette position 1.
    const auto makeMap = [&dir](double west, double east, double south, double north) {
        auto map = std::make_unique<RGeographicMap>(west, east, south, north, RMapLayerSeries(), true);
        map->setAutoLayerProperties(true, false, false, false, false, false);
        map->setDefaultMapLayers();
        map->series.baseDir = dir.path() + "/";
        map->series.name = "Series";
        for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
            map->layerSets[id].layers.clear();
        RMapLayer world("World");
        world.lineColor = 1;
        map->layerSets[RMapLayerSet::Coastlines].layers.insert(0, world);
        return map;
    };
    {
        const auto map = makeMap(0, 1, 0, 1);
        QDir().mkpath(map->seriesDirPath());
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/World.cdt"),
                                map->seriesDirPath() + "World.cdt"));
    }
    // Each step after the first changes one thing against the step before or nothing at all, so
    // the order of the rows is part of the test.
    struct
    {
        const char* name;
        double west, east, south, north;
        int width;
        int lineColor;
        bool clipped;
        bool otherFile;
    } steps[] = {
        {"first", -180, 180, -90, 90, 520, 1, false, false},
        {"same state, other window", -180, 180, -90, 90, 520, 1, false, false},
        {"other domain", -30, 40, 20, 70, 520, 1, false, false},
        {"other picture size", -30, 40, 20, 70, 400, 1, false, false},
        {"other line colour", -30, 40, 20, 70, 400, 4, false, false},
        {"clipped to the plot", -30, 40, 20, 70, 400, 4, true, false},
        {"clipped again", -30, 40, 20, 70, 400, 4, true, false},
        {"replaced file", -30, 40, 20, 70, 400, 4, true, true},
    };
    // The strokes are kept outside the windows, so anything left by an earlier test has to go
    // before the first step.
    RWindow::forgetKeptCoastlines();
    for (const auto& step : steps) {
        const auto map = makeMap(step.west, step.east, step.south, step.north);
        map->layerSets[RMapLayerSet::Coastlines].layers[0].lineColor = step.lineColor;
        // The new file takes the same path, so only the file itself differs from the step before.
        // It stays in place afterwards, so this step has to come last.
        if (step.otherFile)
            writeFile(map->seriesDirPath() + "World.cdt", cdtBytes({{box(5, 50, 30, 60), 5}}, false));
        QImage kept(step.width, 260, QImage::Format_RGB32);
        QImage stroked(kept.size(), kept.format());
        for (QImage* image : {&kept, &stroked}) {
            image->fill(Qt::white);
            QPainter painter(image);
            RWindow window(nullptr, map.get(), 40, 1.5, 20, 0.5, &painter);
            if (step.clipped)
                window.clip(&painter, -1, lwNone);
            // The strokes have to lie over a background that is not all white; a kept picture that
            // brought its own background along would differ here.
            painter.fillRect(100, 100, 200, 50, Qt::red);
            if (image == &kept)
                window.drawCoastlinesKept(&painter);
            else
                window.drawCoastlines(&painter, nullptr, false, true);
        }
        EXPECT_TRUE(kept == stroked) << step.name;
        // The strokes are there.
        QImage plain(kept.size(), kept.format());
        plain.fill(Qt::white);
        QPainter(&plain).fillRect(100, 100, 200, 50, Qt::red);
        EXPECT_NE(kept, plain) << step.name;
    }
    RWindow::forgetKeptCoastlines();
}

TEST(WindowMapLayers, ThinnedKeptCoastlinesLookLikeTheFullStroke)
{
    // The installed world coastline over the whole globe on a picture of the wizard's preview size:
    // thinned to half a pixel, few pixels differ, and all but a very few ink pixels of either picture
    // have one of the other next to them. A kept thinned stroke is never laid for an unthinned call.
    QTemporaryDir dir;
    RGeographicMap map(-180, 180, -90, 90, RMapLayerSeries(), true);
    map.setAutoLayerProperties(true, false, false, false, false, false);
    map.setDefaultMapLayers();
    map.series.baseDir = dir.path() + "/";
    map.series.name = "Series";
    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        map.layerSets[id].layers.clear();
    RMapLayer world("World");
    world.lineColor = 1;
    map.layerSets[RMapLayerSet::Coastlines].layers.insert(0, world);
    QDir().mkpath(map.seriesDirPath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/World.cdt"),
                            map.seriesDirPath() + "World.cdt"));
    // The result is not checked, because the drawing works without an index too.
    QFile::copy(QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/World.cdi"), map.seriesDirPath() + "World.cdi");

    RWindow::forgetKeptCoastlines();
    enum Drawing { Full, Thinned, KeptAfterThinned };
    // Each call uses a new window and picture; only the strokes kept by RWindow pass from one call
    // to the next.
    const auto draw = [&map](Drawing drawing) {
        QImage image(520, 260, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        RWindow window(nullptr, &map, 40, 1.5, 20, 0.5, &painter);
        if (drawing == Full)
            window.drawCoastlines(&painter, nullptr, false, true);
        else
            window.drawCoastlinesKept(&painter, drawing == Thinned ? 0.5 : 0);
        return image;
    };
    const QImage full = draw(Full);
    const QImage thinned = draw(Thinned);
    // Has to follow the thinned drawing directly: the thinned strokes are then the kept ones, and
    // a call with tolerance 0 must still give the full picture.
    EXPECT_TRUE(draw(KeptAfterThinned) == full);

    const auto ink = [](const QImage& image, int x, int y) {
        // The bounds come first, so pixel() is asked only for points in the picture and a
        // neighbour beyond the edge counts as no ink.
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != qRgb(255, 255, 255);
    };
    const auto inkNear = [&ink](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(image, x + dx, y + dy))
                    return true;
        return false;
    };
    int differing = 0, stroked = 0, strays = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            stroked += ink(full, x, y);
            if (full.pixel(x, y) == thinned.pixel(x, y))
                continue;
            ++differing;
            // A stroke moved by one pixel differs but is no stray; a stray is ink with none of the
            // other picture's ink within one pixel.
            if ((ink(full, x, y) && !inkNear(thinned, x, y)) || (ink(thinned, x, y) && !inkNear(full, x, y)))
                ++strays;
        }
    }
    // Without enough ink the two limits below would say little, and two blank pictures would meet
    // them.
    ASSERT_GT(stroked, 5000);
    // 520 x 260 is 135200 pixels, so fewer than 4506 may differ.
    EXPECT_LT(differing, full.width() * full.height() / 30);
    // Integer division: 5001 to 5999 ink pixels allow 5 strays.
    EXPECT_LE(strays, stroked / 1000);
    RWindow::forgetKeptCoastlines();
}
