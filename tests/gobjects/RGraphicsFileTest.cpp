/*
 * Writes small vector files with GDAL and checks what RGraphicsFile makes of them: what it draws
 * on a recording device or in PostScript, what it reports about their contents, which points it
 * hands out and which record it saves. MapFixture supplies the map window and collects the drawn
 * items, while graphicsFile() builds the object with the few settings the tests vary. Several
 * tests call getRGFileInfo() before getPoints() or saving, because the object learns the kind of
 * its contents there and later results depend on it. Status 0 means success throughout.
 */
#include "gobjects/RGraphicsFile.h"

#include "OgrFiles.h"
#include "TestFiles.h"
#include "GObjectRecord.h"
#include "drawing/DrawingFixtures.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RecordingDevice.h"
#include "gobjects/DataForOGR.h"
#include "maps/RGeographicMap.h"
#include "util/RProgress.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

namespace {
using ogrfiles::fromWkt;
using ogrfiles::writeLayer;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinite = std::numeric_limits<double>::infinity();

// A plain map window over the domain, 20 x 10 cm, recording what it draws.
struct MapFixture
{
    // The window is made in the body because it takes pointers to the map and the device, which
    // are ready by then.
    MapFixture(double west, double east, double south, double north) : map(west, east, south, north)
    {
        window = std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, &device);
    }
    // What one draw of the object asked the painter for, pen widths and symbols included.
    std::vector<DrawnItem> drawn(RGraphicsFile& file)
    {
        // Without this, items of an earlier draw would be counted again when a test draws twice on
        // one fixture.
        device.items.clear();
        QPainter painter(&device);
        file.draw(&painter, nullptr, window.get());
        // Painting is finished before the items are copied, and the device is free for the next
        // painter.
        painter.end();
        return device.items;
    }
    // Gives the pixel rectangle of a longitude and latitude box, for comparison with recorded
    // shapes.
    QRectF pixelBox(double west, double east, double south, double north)
    {
        double x0 = west, y0 = south, x1 = east, y1 = north;
        // project() changes its arguments in place, hence the copies above.
        map.project(x0, y0);
        map.project(x1, y1);
        // Pixel rows grow downwards, so the top left corner pairs the west edge with the north
        // edge.
        return QRectF(window->pixelPoint(x0, y1), window->pixelPoint(x1, y0));
    }
    // The order of these members matters: the window is declared last, so it is destroyed before
    // the map and device it points to.
    RecordingDevice device {fortyWidth, fortyHeight};
    RGeographicMap map;
    std::unique_ptr<RWindow> window;
};

// The defaults give no fill and a thin line in color 1. The file counts as a coastline file only
// if its name ends in lower-case ".cdt".
std::unique_ptr<RGraphicsFile> graphicsFile(RWindow* window, const QString& path, double fill = -1, double line = 1,
                                            LineWidth width = lwThin, bool dragging = false, RProgress* progress = nullptr)
{
    return std::make_unique<RGraphicsFile>(window, progress, path, path.endsWith(".cdt"), stSquare, 3, fill, 1, lwThin,
                                           lsSolid, line, width, lsSolid, true, false, dragging);
}

// Items of the shapes drawn, symbols and paths alike, without texts.
std::vector<DrawnItem> shapes(const std::vector<DrawnItem>& items)
{
    std::vector<DrawnItem> found;
    for (const DrawnItem& item : items) {
        // Texts are left out so that tests can count or measure the shapes alone.
        if (item.kind != DrawnItem::Text)
            found.push_back(item);
    }
    return found;
}

// Web Mercator, whose coordinates are metres, so they are far too large to pass for degrees.
OGRSpatialReference mercator()
{
    OGRSpatialReference reference;
    reference.importFromEPSG(3857);
    return reference;
}

OGRSpatialReference wgs84()
{
    OGRSpatialReference reference;
    reference.SetWellKnownGeogCS("WGS84");
    return reference;
}

// Owns the arrays that getPoints() adds to the lists. A failed ASSERT returns from the test at
// once, and the destructor still frees them.
struct ElementsGuard
{
    ~ElementsGuard()
    {
        for (double* p : xs)
            delete[] p;
        for (double* p : ys)
            delete[] p;
    }
    // Entry i is the number of points in both xs[i] and ys[i].
    QList<int> counts;
    QList<double*> xs;
    QList<double*> ys;
};
} // namespace

TEST(RGraphicsFile, PolygonsDrawOnlyTheirOuterRing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("holes.shp");
    ASSERT_TRUE(writeLayer(path, wkbPolygon,
                           {{fromWkt("POLYGON ((10 10,30 10,30 30,10 30,10 10),(15 15,25 15,25 25,15 25,15 15))"), ""}}));
    MapFixture f(0, 40, 0, 40);
    auto file = graphicsFile(f.window.get(), path, 2, 1);
    const std::vector<DrawnItem> items = shapes(f.drawn(*file));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(items.empty());
    // The hole's box is half as wide; every fill and outline spans the outer ring.
    const QRectF outer = f.pixelBox(10, 30, 10, 30);
    for (const DrawnItem& item : items) {
        // Two pixels leave room for rounding. A shape drawn for the hole would be about half the
        // expected size and fail clearly.
        EXPECT_NEAR(item.geometry.boundingRect().width(), outer.width(), 2);
        EXPECT_NEAR(item.geometry.boundingRect().height(), outer.height(), 2);
    }
    // The object's box is the whole plot area and not the extent of its shapes.
    EXPECT_EQ(file->boundingRect, f.window->plotRect);
    EXPECT_TRUE(file->clipping);
}

// The map covers 0 to 40 degrees both ways. A point at -350 lies at 10 after a full turn and must
// be drawn, and a multi-polygon needs just one member inside to show up.
TEST(RGraphicsFile, FeaturesOutsideTheMapAreSkipped)
{
    struct
    {
        const char* name;
        OGRwkbGeometryType type;
        const char* wkt;
        // Whether at least one shape is expected; the number of shapes is not checked.
        bool drawn;
    } cases[] = {
        {"line inside", wkbLineString, "LINESTRING (5 5,20 20)", true},
        {"line beyond the domain", wkbLineString, "LINESTRING (100 60,120 70)", false},
        {"point inside", wkbPoint, "POINT (20 20)", true},
        {"point beyond the domain", wkbPoint, "POINT (50 20)", false},
        {"point west of 0 on the map's side", wkbPoint, "POINT (-350 20)", true},
        {"multi-polygon member inside", wkbMultiPolygon,
         "MULTIPOLYGON (((100 60,110 60,110 70,100 60)),((5 5,9 5,9 9,5 5)))", true},
        {"multi-polygon outside", wkbMultiPolygon, "MULTIPOLYGON (((100 60,110 60,110 70,100 60)))", false},
        {"multi-line inside", wkbMultiLineString, "MULTILINESTRING ((5 5,9 9),(10 10,12 12))", true},
    };
    for (const auto& c : cases) {
        // A new folder for each case lets them all use the same file name with different geometry
        // types.
        QTemporaryDir dir;
        const QString path = dir.filePath("f.shp");
        ASSERT_TRUE(writeLayer(path, c.type, {{fromWkt(c.wkt), ""}})) << c.name;
        MapFixture f(0, 40, 0, 40);
        auto file = graphicsFile(f.window.get(), path);
        EXPECT_EQ(!shapes(f.drawn(*file)).empty(), c.drawn) << c.name;
    }
}

// The points are first drawn without a line color to get the number of shapes the symbols need. A
// draw with a line must then produce more shapes than that, and one with width lwNone must not.
TEST(RGraphicsFile, MultiPointsDrawTheirLineOnlyWithAWidth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.shp");
    ASSERT_TRUE(writeLayer(path, wkbMultiPoint, {{fromWkt("MULTIPOINT ((5 5),(10 10),(20 5))"), ""}}));
    MapFixture f(0, 40, 0, 40);
    // Line color -1 turns the connecting line off, although a width is set.
    auto symbolsOnly = graphicsFile(f.window.get(), path, 2, -1, lwThin);
    const size_t symbols = shapes(f.drawn(*symbolsOnly)).size();
    // With no symbols at all, the comparisons below would say nothing about the line.
    ASSERT_GT(symbols, 0u);
    struct
    {
        LineWidth width;
        bool withLine;
    } cases[] = {{lwNone, false}, {lwThin, true}};
    for (const auto& c : cases) {
        auto file = graphicsFile(f.window.get(), path, 2, 1, c.width);
        EXPECT_EQ(shapes(f.drawn(*file)).size() > symbols, c.withLine) << c.width;
    }
}

TEST(RGraphicsFile, PostScriptObjectNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ps.shp");
    ASSERT_TRUE(writeLayer(path, wkbLineString, {{fromWkt("LINESTRING (5 5,20 20)"), ""}}));
    MapFixture f(0, 40, 0, 40);
    PostscriptBody document;
    // The window has to be set up in the document before an object can be drawn into it.
    ASSERT_EQ(f.window->psSetWindow(&document.ps), QEL::NoErr);
    auto file = graphicsFile(f.window.get(), path);
    EXPECT_EQ(file->draw(nullptr, &document.ps, f.window.get()), QEL::NoErr);
    const QByteArray body = document.body();
    const QByteArray name = "Shapefile=" + path.toLocal8Bit();
    // The path must appear in the comment that opens the object, directly before its graphics
    // state is saved.
    EXPECT_TRUE(body.contains("%<" + name + ">\ngsave\n")) << body.left(300).constData();
    EXPECT_TRUE(body.contains("ClipPath"));
    // The first line segment must come after the name. If there were none, indexOf() would give -1
    // and the check would fail.
    EXPECT_GT(body.indexOf(" L\n"), body.indexOf(name));
}

// Covers each kind of contents, then files that are refused. On failure the type is 0, the list of
// names is empty and the count is -1. Latitudes may pass the pole by a tiny amount: 90.0000023 is
// accepted and -90.00001 is not.
TEST(RGraphicsFile, FileInfoOfEveryKind)
{
    QTemporaryDir dir;
    // The case functions capture this by reference, so it has to live as long as the table.
    const OGRSpatialReference projected = mercator();
    struct
    {
        const char* name;
        // Creates the file when its case runs and returns the path. The two last cases return a
        // path without creating anything.
        std::function<QString()> make;
        int status;
        int type;
        QStringList names;
        int count;
    } cases[] = {
        {"points with names",
         [&] {
             const QString p = dir.filePath("points.shp");
             writeLayer(p, wkbPoint, {{fromWkt("POINT (10 50)"), "a"}, {fromWkt("POINT (-20 -30)"), "b"}});
             return p;
         },
         0, 5, {"Name"}, 2},
        {"lines",
         [&] {
             const QString p = dir.filePath("lines.shp");
             writeLayer(p, wkbLineString, {{fromWkt("LINESTRING (0 0,1 1)"), ""}});
             return p;
         },
         0, 11, {"FID"}, 1},
        {"polygons",
         [&] {
             const QString p = dir.filePath("polygons.shp");
             writeLayer(p, wkbPolygon, {{fromWkt("POLYGON ((0 0,1 0,1 1,0 0))"), ""}});
             return p;
         },
         0, 12, {"FID"}, 1},
        {"multi-points",
         [&] {
             const QString p = dir.filePath("multi.shp");
             writeLayer(p, wkbMultiPoint, {{fromWkt("MULTIPOINT ((0 0),(1 1))"), ""}});
             return p;
         },
         0, 30, {"FID"}, 1},
        {"a latitude at the pole's tolerance",
         [&] {
             const QString p = dir.filePath("pole.shp");
             writeLayer(p, wkbPoint, {{fromWkt("POINT (0 90.0000023)"), ""}});
             return p;
         },
         0, 5, {"FID"}, 1},
        {"projected with its reference",
         [&] {
             const QString p = dir.filePath("mercator.shp");
             writeLayer(p, wkbPoint, {{fromWkt("POINT (1113194.9 6446275.8)"), ""}}, &projected);
             return p;
         },
         0, 5, {"FID"}, 1},
        {"projected without reference",
         [&] {
             // The same metres as in the case before, but without a reference they can only be
             // read as degrees, and a latitude of 6446275.8 is refused.
             const QString p = dir.filePath("bare.shp");
             writeLayer(p, wkbPoint, {{fromWkt("POINT (1113194.9 6446275.8)"), ""}});
             return p;
         },
         7, 0, {}, -1},
        {"beyond the pole's tolerance",
         [&] {
             const QString p = dir.filePath("beyond.shp");
             writeLayer(p, wkbPoint, {{fromWkt("POINT (0 -90.00001)"), ""}});
             return p;
         },
         7, 0, {}, -1},
        {"no feature",
         [&] {
             const QString p = dir.filePath("empty.shp");
             writeLayer(p, wkbPoint, {});
             return p;
         },
         7, 0, {}, -1},
        {"no file", [&] { return dir.filePath("none.shp"); }, 2, 0, {}, -1},
        {"no name", [] { return QString(); }, 2, 0, {}, -1},
    };
    for (const auto& c : cases) {
        const QString path = c.make();
        auto file = graphicsFile(nullptr, path);
        // 99 is none of the expected results, so an output that is left unset fails the checks
        // below.
        RObjectType type = RObjectType(99);
        const QStringList* names = nullptr;
        int count = 99;
        EXPECT_EQ(file->getRGFileInfo(&type, &names, &count), c.status) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        // The list must be handed out even on failure, where it is empty.
        ASSERT_NE(names, nullptr) << c.name;
        // Shape files without fields get one from GDAL; only a named field is of interest there.
        if (c.names != QStringList {"FID"}) {
            EXPECT_EQ(*names, c.names) << c.name;
        }
        EXPECT_EQ(count, c.count) << c.name;
        // The general type query must agree with what the examination found and give 0 if it
        // failed.
        EXPECT_EQ(RGObject::getObjType(file.get()), c.status == 0 ? c.type : 0) << c.name;
    }

    // A ".cdt" file tells nothing and leaves the outputs alone.
    const QString cdt = dir.filePath("coast.cdt");
    writeFile(cdt, QByteArray(16, '\0'));
    auto coast = graphicsFile(nullptr, cdt);
    RObjectType type = RObjectType(99);
    const QStringList* names = nullptr;
    int count = 99;
    // Status 6 sets this case apart from the failures above, which do overwrite the outputs.
    EXPECT_EQ(coast->getRGFileInfo(&type, &names, &count), 6);
    EXPECT_EQ(type, 99);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(count, 99);
    // The equivalent type is the graphics file itself, yet the type query below still gives 0.
    EXPECT_EQ(coast->objTypeEquiv, otGraphicsFile);
    EXPECT_EQ(RGObject::getObjType(coast.get()), 0);
}

// Single points of a file are gathered into one element, while each line, polygon or multi-point
// has its own. Point longitudes are moved into 0..360, so -10 and -370 both become 350 and 190
// stays. Lines keep theirs as stored, such as -10.
TEST(RGraphicsFile, PointsOfEveryGeometry)
{
    QTemporaryDir dir;
    const OGRSpatialReference projected = mercator();
    const OGRSpatialReference geographic = wgs84();
    struct
    {
        const char* name;
        OGRwkbGeometryType type;
        // One name belongs to each feature, so the first case expects three names but a single
        // element.
        std::vector<ogrfiles::Feature> features;
        // Null means plain longitude and latitude, and also selects the GeoPackage format below.
        const OGRSpatialReference* reference;
        // One entry per element: its points as lon, lat pairs.
        std::vector<std::vector<double>> elements;
        QStringList names;
    } cases[] = {
        {"points together, longitudes raised into 0..360",
         wkbPoint,
         {{fromWkt("POINT (-10 5)"), "a"}, {fromWkt("POINT (-370 6)"), "b"}, {fromWkt("POINT (190 7)"), "c"}},
         nullptr,
         {{350, 5, 350, 6, 190, 7}},
         {"a", "b", "c"}},
        {"projected points in longitude and latitude",
         wkbPoint,
         {{fromWkt("POINT (1113194.9079327357 6446275.841017158)"), "m"}},
         &projected,
         {{10, 50}},
         {"m"}},
        {"a line each",
         wkbLineString,
         {{fromWkt("LINESTRING (-10 1,2 3)"), "a"}, {fromWkt("LINESTRING (4 5,6 7,8 9)"), "b"}},
         nullptr,
         {{-10, 1, 2, 3}, {4, 5, 6, 7, 8, 9}},
         {"a", "b"}},
        {"outer rings only",
         wkbPolygon,
         {{fromWkt("POLYGON ((0 0,0 4,4 4,0 0),(1 1,2 2,1 2,1 1))"), "p"}},
         nullptr,
         {{0, 0, 0, 4, 4, 4, 0, 0}},
         {"p"}},
        {"a multi-point of its own",
         wkbMultiPoint,
         {{fromWkt("MULTIPOINT ((-1 2),(3 4))"), "m"}},
         nullptr,
         {{359, 2, 3, 4}},
         {"m"}},
        {"coordinates that are not finite",
         wkbLineString,
         {{ogrfiles::line({{0, 0}, {notANumber, 1}, {-infinite, 2}, {3, infinite}, {4, 4}}), "n"}},
         nullptr,
         {{0, 0, 4, 4}},
         // The file failed its examination, so its fields are not known.
         {}},
    };
    // The loop variable must be a reference, since its address minus the start of the table gives
    // the case number used as the file name. The first case becomes "0.gpkg", which is opened
    // again after the loop.
    for (auto& c : cases) {
        // Shape files refuse coordinates that are not finite; a GeoPackage keeps them.
        const QString path = dir.filePath(QString::number(&c - cases) + (c.reference ? ".shp" : ".gpkg"));
        ASSERT_TRUE(writeLayer(path, c.type, c.features, c.reference ? c.reference : &geographic,
                               c.reference ? "ESRI Shapefile" : "GPKG"))
            << c.name;
        auto file = graphicsFile(nullptr, path);
        // Tells a points file; a first feature reaching an infinite latitude is not geographic.
        file->getRGFileInfo(nullptr, nullptr, nullptr);
        ElementsGuard e;
        QStringList values;
        // Field 0 is the name field; its values are collected next to the points.
        ASSERT_EQ(file->getPoints(&e.counts, &e.xs, &e.ys, 0, &values), 0) << c.name;
        // Checked with ASSERT because the loop below uses the same index for the expected
        // elements.
        ASSERT_EQ(e.counts.size(), static_cast<int>(c.elements.size())) << c.name;
        for (int i = 0; i < e.counts.size(); ++i) {
            const std::vector<double>& expected = c.elements[i];
            // The expected list is flat, with two numbers per point: a count of 3 needs 6 entries.
            ASSERT_EQ(e.counts[i] * 2, static_cast<int>(expected.size())) << c.name << " " << i;
            for (int k = 0; k < e.counts[i]; ++k) {
                // Point k has its longitude at 2k and its latitude at 2k + 1.
                EXPECT_NEAR(e.xs[i][k], expected[2 * k], 1e-6) << c.name << " " << i << " " << k;
                EXPECT_NEAR(e.ys[i][k], expected[2 * k + 1], 1e-6) << c.name << " " << i << " " << k;
            }
        }
        EXPECT_EQ(values, c.names) << c.name;
    }

    auto file = graphicsFile(nullptr, dir.filePath("0.gpkg"));
    QList<int> counts;
    QList<double*> xs;
    // A null list for the latitudes is refused with status 1, although the file itself can be
    // read.
    EXPECT_EQ(file->getPoints(&counts, &xs, nullptr, -1, nullptr), 1);
    ElementsGuard e;
    // Status 2 is the one getRGFileInfo() gives for a file that does not exist.
    EXPECT_EQ(graphicsFile(nullptr, dir.filePath("none.shp"))->getPoints(&e.counts, &e.xs, &e.ys, -1, nullptr), 2);
}

// Draws and reads vertices that are NaN or infinite. Drawing only has to finish and leave the
// usual bounding box, while the points handed out must all be finite.
TEST(RGraphicsFile, CoordinatesThatAreNotFiniteAreDrawnWithoutHarm)
{
    QTemporaryDir dir;
    const OGRSpatialReference geographic = wgs84();
    struct
    {
        const char* name;
        OGRwkbGeometryType type;
        OGRGeometry* geometry;
    } cases[] = {
        {"line", wkbLineString, ogrfiles::line({{notANumber, 0}, {-infinite, 1}, {5, 5}, {10, infinite}, {20, 20}})},
        {"point", wkbPoint, new OGRPoint(-infinite, 5)},
        {"multi-point", wkbMultiPoint, [] {
             // The multi-point takes ownership of the points added directly, so they need no
             // delete here.
             auto* points = new OGRMultiPoint;
             points->addGeometryDirectly(new OGRPoint(notANumber, 5));
             points->addGeometryDirectly(new OGRPoint(-infinite, 5));
             points->addGeometryDirectly(new OGRPoint(5, 5));
             return points;
         }()},
    };
    for (auto& c : cases) {
        const QString path = dir.filePath(QString(c.name) + ".gpkg");
        ASSERT_TRUE(writeLayer(path, c.type, {{c.geometry, ""}}, &geographic, "GPKG")) << c.name;
        // A map of the whole world, so that the finite vertices are not skipped for lying outside
        // it.
        MapFixture f(-180, 180, -90, 90);
        auto file = graphicsFile(f.window.get(), path, 2, 1);
        f.drawn(*file);
        EXPECT_EQ(file->boundingRect, f.window->plotRect) << c.name;
        ElementsGuard e;
        file->getRGFileInfo(nullptr, nullptr, nullptr);
        EXPECT_EQ(file->getPoints(&e.counts, &e.xs, &e.ys, -1, nullptr), 0) << c.name;
        // Checks whatever is left after filtering; an element with no points passes too.
        for (int i = 0; i < e.counts.size(); ++i) {
            for (int k = 0; k < e.counts[i]; ++k)
                EXPECT_TRUE(std::isfinite(e.xs[i][k]) && std::isfinite(e.ys[i][k])) << c.name;
        }
    }
}

// Names and contents that would lead GDAL to the network, into an archive or on to another file
// must give status 2. Each case goes through every way of using the file: examining, getting
// points, drawing and saving a copy.
TEST(RGraphicsFile, OnlyLocalFilesAreRead)
{
    QTemporaryDir dir;
    const QString shp = dir.filePath("real.shp");
    ASSERT_TRUE(writeLayer(shp, wkbPoint, {{fromWkt("POINT (10 10)"), ""}}));
    const QString vrt = dir.filePath("indirect.vrt");
    // This small XML file holds no shapes itself but points to the real shape file.
    writeFile(vrt, QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"real\"><SrcDataSource>%1</SrcDataSource>"
                                  "</OGRVRTLayer></OGRVRTDataSource>")
                       .arg(shp)
                       .toUtf8());
    // GDAL itself reads the virtual file; the graphics file must not.
    {
        // Shows that the virtual file is valid and that GDAL can open it. The refusals below are
        // then due to RGraphicsFile and not to a broken test file.
        ogrfiles::SourcePtr direct(
            GDALDataset::Open(vrt.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        ASSERT_NE(direct, nullptr);
    }
    const QString vrtAsShp = dir.filePath("disguised.shp");
    // With a ".shp" name the contents are still those of the virtual format, so a check of the
    // name alone would let it through.
    ASSERT_TRUE(QFile::copy(vrt, vrtAsShp));
    // GDAL can open a folder of shape files as one source, so a folder has to be refused as well.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.shp"));
    struct
    {
        const char* name;
        QString path;
        int status;
    } cases[] = {
        {"local shape file", shp, 0},
        {"network name", "/vsicurl/http://127.0.0.1:9/real.shp", 2},
        {"virtual name of a local file", "/vsizip/" + shp, 2},
        {"URL", "http://127.0.0.1:9/real.shp", 2},
        {"virtual format", vrt, 2},
        {"virtual format under another name", vrtAsShp, 2},
        {"directory", dir.filePath("folder.shp"), 2},
    };
    for (const auto& c : cases) {
        MapFixture f(0, 40, 0, 40);
        auto file = graphicsFile(f.window.get(), c.path);
        EXPECT_EQ(file->getRGFileInfo(nullptr, nullptr, nullptr), c.status) << c.name;
        ElementsGuard e;
        EXPECT_EQ(file->getPoints(&e.counts, &e.xs, &e.ys, -1, nullptr), c.status) << c.name;
        // With neither a painter nor a PostScript document, only the status is of interest.
        EXPECT_EQ(file->drawOGRFile(nullptr, nullptr, f.window.get()), c.status) << c.name;
        EXPECT_EQ(shapes(f.drawn(*file)).empty(), c.status != 0) << c.name;
        QTemporaryDir out;
        // Declared after its folder, so it is destroyed first, while the folder still exists.
        DataForOGR output;
        ASSERT_EQ(output.openOGRFileForWrite(QFile::encodeName(out.filePath("copy.shp")).constData()), 0);
        // The output is already open and writable, so a status other than 0 comes from reading the
        // source.
        EXPECT_EQ(file->saveInFile(out.filePath("copy.shp"), &output), c.status) << c.name;
    }
}

TEST(RGraphicsFile, FixedAndItsRecord)
{
    QTemporaryDir dir;
    const QString points = dir.filePath("p.shp");
    const QString lines = dir.filePath("l.shp");
    const QString cdt = dir.filePath("c.cdt");
    ASSERT_TRUE(writeLayer(points, wkbPoint, {{fromWkt("POINT (1 1)"), ""}}));
    ASSERT_TRUE(writeLayer(lines, wkbLineString, {{fromWkt("LINESTRING (1 1,2 2)"), ""}}));
    writeFile(cdt, QByteArray());
    MapFixture f(0, 40, 0, 40);
    const QByteArray common = "coordinates=1\nclip=1\niOrder=1\nisFixed=1\nLineColor=3\nLineType=1\nLineWidth=2\n"
                              "FillColor=4\n";
    struct
    {
        const char* name;
        QString path;
        // Whether the contents are examined before saving. The symbol lines are dropped only once
        // the file is known to hold no points, so the unexamined line file still has them.
        bool learn;
        QByteArray symbolLines;
    } cases[] = {
        {"points", points, true, "symbolNo=0\nsymbolSize=2.5\nBorderColor=6\nBorderWidth=1\n"},
        {"contents not yet known", lines, false, "symbolNo=0\nsymbolSize=2.5\nBorderColor=6\nBorderWidth=1\n"},
        {"lines", lines, true, ""},
        {"coastline file", cdt, true, ""},
    };
    for (const auto& c : cases) {
        // The last argument asks for dragging, but the object must not take it over, as the next
        // check shows.
        RGraphicsFile file(f.window.get(), nullptr, c.path, c.path.endsWith(".cdt"), stDot, 2.5, 4.7, 6, lwThin,
                           lsSolid, 3.9, lwThinMedium, lsDashed, true, true, true);
        EXPECT_FALSE(file.dragging) << c.name;
        // The object is tied to the map and refuses to be moved.
        EXPECT_FALSE(file.translate(5, 5, f.window.get())) << c.name;
        if (c.learn)
            file.getRGFileInfo(nullptr, nullptr, nullptr);
        // Shape files are saved under the same ":CDT-FILE" tag as coastline files.
        EXPECT_EQ(recordOf(file, f.window.get()),
                  ":CDT-FILE\nFile=" + c.path.toLocal8Bit() + "\n" + common + c.symbolLines)
            << c.name;

        // Set by hand, so that the check on the clone shows it is reset and not copied.
        file.dragging = true;
        // Without a new window the clone stays in the window of its original.
        std::unique_ptr<RGraphicsFile> clone(file.createClone(nullptr));
        EXPECT_FALSE(clone->dragging) << c.name;
        EXPECT_EQ(clone->window, f.window.get());
        EXPECT_EQ(clone->fileName, c.path);
        EXPECT_EQ(clone->isCdt, file.isCdt);
        // What the original learned is not passed on: a clone of the examined points file starts
        // again with type 0 and an element count of -1. Only a coastline file has its type from
        // the start.
        EXPECT_EQ(clone->objTypeEquiv, file.isCdt ? otGraphicsFile : RObjectType(0)) << c.name;
        EXPECT_EQ(clone->elementCount, -1);
        SymbolType type;
        double size, fill, line;
        int border;
        LineWidth borderWidth, width;
        LineStyle borderStyle, style;
        clone->properties(type, size, fill, border, borderWidth, borderStyle, line, width, style);
        EXPECT_EQ(type, stDot);
        EXPECT_EQ(size, 2.5);
        // Unlike the saved record, the clone keeps the fractions of its colors.
        EXPECT_EQ(fill, 4.7);
        EXPECT_EQ(border, 6);
        EXPECT_EQ(line, 3.9);
        EXPECT_EQ(width, lwThinMedium);
        EXPECT_EQ(style, lsDashed);
    }
}

// The callback asks to stop as soon as drawing is reported. The small file reports no progress, so
// the request is never made and both points appear. The large one stops after its first symbol.
TEST(RGraphicsFile, LargeFilesShowProgressAndCanBeAborted)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.shp");
    const QString large = dir.filePath("large.shp");
    ASSERT_TRUE(writeLayer(small, wkbPoint, {{fromWkt("POINT (5 5)"), ""}, {fromWkt("POINT (6 6)"), ""}}));
    std::vector<ogrfiles::Feature> many;
    // 28 bytes per point record in the ".shp" file.
    const int count = static_cast<int>(RGraphicsFile::progressFileSize / 28) + 100;
    // Longitudes run from 5 to 34 and latitudes from 5 to 33, all inside the map. A low symbol
    // count can therefore only come from the abort.
    for (int i = 0; i < count; ++i)
        many.push_back({new OGRPoint(5 + (i % 30), 5 + (i % 29)), ""});
    ASSERT_TRUE(writeLayer(large, wkbPoint, std::move(many)));
    // Guards the assumption about the record size; below the limit the large case would test
    // nothing.
    ASSERT_GT(QFileInfo(large).size(), RGraphicsFile::progressFileSize);

    struct
    {
        const char* name;
        QString path;
        bool abort;
        bool progressShown;
        size_t symbols;
    } cases[] = {
        {"small file", small, true, false, 2},
        {"large file aborted at the first feature", large, true, true, 1},
    };
    for (const auto& c : cases) {
        std::vector<RProgress::Task> tasks;
        // Keeps each reported task for the check below. Returning true asks for the abort, and
        // this is limited to the drawing task.
        RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
            tasks.push_back(task);
            return c.abort && task == RProgress::DrawingGraphicsObjects;
        }));
        MapFixture f(0, 40, 0, 40);
        // A fill without an outline keeps each symbol to a single item, so items can be counted as
        // points.
        auto file = graphicsFile(f.window.get(), c.path, 2, -1, lwThin, false, &progress);
        const size_t drawn = shapes(f.drawn(*file)).size();
        EXPECT_EQ(std::count(tasks.begin(), tasks.end(), RProgress::DrawingGraphicsObjects) > 0, c.progressShown)
            << c.name;
        // Every progress level that was opened must be closed again, after an abort too.
        EXPECT_EQ(progress.levelCount(), 0) << c.name;
        // A filled square is one item.
        EXPECT_EQ(drawn, c.symbols) << c.name;
    }
}
