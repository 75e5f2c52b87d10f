/*
 * Checks how RWindow reads and draws .cdt, .cdi and .csp map files. The tests build small files
 * from segment lists, or copy installed ones, into a temporary directory and draw them onto a
 * recording device, an image or a PostScript body. The expected output is either worked out by
 * hand or comes from drawSegmentBySegment, a plain second way of drawing the same file. The
 * fixture opens its painter on construction and ends it when the shapes are asked for, so the
 * drawing has to come first.
 */
#include "DrawingFixtures.h"
#include "FileMutations.h"
#include "MapResourceFiles.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "TestFiles.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// A plain map window over the domain, 20 x 10 cm, recording what it draws.
struct MapFixture
{
    MapFixture(double west, double east, double south, double north) : map(west, east, south, north)
    {
        window = std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, &device);
        painter.begin(&device);
    }
    // The polygons and polylines drawn, in order.
    std::vector<DrawnItem> shapes()
    {
        // Ending the painter closes the recording, so the fixture can draw nothing more once its
        // shapes have been taken.
        painter.end();
        std::vector<DrawnItem> found;
        for (const DrawnItem& item : device.items) {
            if (item.kind == DrawnItem::Polygon || item.kind == DrawnItem::Polyline)
                found.push_back(item);
        }
        return found;
    }
    // Members are destroyed in reverse order: the painter goes first, while its device still
    // exists, and the window goes before the map and device whose addresses it was given.
    RecordingDevice device {fortyWidth, fortyHeight};
    RGeographicMap map;
    std::unique_ptr<RWindow> window;
    QPainter painter;
};

// Three points with the middle one a degree higher: line(10, 20, 5) gives (10, 5), (15, 6), (20,
// 5). With different end longitudes the line is open, which the fill tests rely on.
std::vector<QPointF> line(double lon1, double lon2, double lat)
{
    return {{lon1, lat}, {(lon1 + lon2) / 2, lat + 1}, {lon2, lat}};
}

// A layer file drawn the plain way, segment by segment from a stream: chosen by its index box (or by
// its points), the points projected and mapped one by one through the window's matrix.
void drawSegmentBySegment(RWindow& window, RGeographicMap& map, QPainter& painter, const QString& path, bool fill)
{
    FILE* cdt = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!cdt)
        return;
    double west, east, south, north;
    map.domain(west, east, south, north);
    // Only on a map that begins west of 0 is a second copy of a segment tried, moved 360 degrees
    // west: stored 340..350 becomes -20..-10.
    const bool wraps = west < 0;
    std::vector<FPoint> points(RWindow::maxPathPoints);
    auto draw = [&](int count, double shift) {
        // A segment counts as closed only if its first and last point are equal in both
        // coordinates, compared as the stored floats. Open ones are left out of a fill.
        if (fill && (points[0].x != points[size_t(count - 1)].x || points[0].y != points[size_t(count - 1)].y))
            return;
        // The shift is subtracted in double precision and the buffer is left as read, so a second
        // copy starts again from the stored values.
        std::vector<DPoint> lonLat;
        for (int k = 0; k < count; ++k)
            lonLat.push_back({points[size_t(k)].x - shift, points[size_t(k)].y});
        // Visibility is tested on longitudes and latitudes, so this has to come before the
        // projection replaces them in place.
        if (count < 1 || !map.isVisible(lonLat.data(), count))
            return;
        if (map.mapType() != RGeographicMap::DefaultProjection)
            map.project(count, lonLat.data());
        QPolygonF pixels;
        for (const DPoint& p : lonLat)
            pixels << window.matrix.map(QPointF(p.x, p.y));
        if (fill)
            painter.drawPolygon(pixels, Qt::OddEvenFill);
        else
            painter.drawPolyline(pixels);
    };
    auto segment = [&](int n, int m, bool asStored, bool shifted) {
        // A fill needs the whole outline, all n points; a line strokes only the first m, held
        // within 0..n. With n = 3 and m = 2 two points are stroked, with m = 9 three, with m = -1
        // none.
        const int count = fill ? n : std::min(std::max(m, 0), n);
        // The stored copy comes before the shifted one; the comparison with drawCdt goes item by
        // item, so this order counts.
        if (asStored)
            draw(count, 0);
        if (shifted)
            draw(count, 360);
    };
    QString indexPath = path;
    indexPath.replace(".cdt", ".cdi");
    FILE* cdi = std::fopen(QFile::encodeName(indexPath).constData(), "rb");
    qint32 mark = 0;
    int n = 0, m = 0;
    // An index that is missing or shorter than four bytes sends the drawing to the branch that
    // reads the whole file.
    if (cdi && std::fread(&mark, 4, 1, cdi) == 1) {
        RWindow::CDIINFO info;
        // A mark that reads as 17 means the index is in this machine's byte order; for any other
        // value readCDIInfo is passed true, for the opposite order.
        while (RWindow::readCDIInfo(cdi, &info, mark != 17)) {
            const bool asStored = map.isBBInMap(info.west, info.south, info.east, info.north, false);
            const bool shifted =
                wraps && map.isBBInMap(info.west - 360.0f, info.south, info.east - 360.0f, info.north, false);
            // The seek happens only for a box that overlaps the map in one of its two places. An
            // entry with a negative offset, or whose segment cannot be read, is skipped and the
            // loop goes on to the next entry.
            if ((asStored || shifted) && info.offset >= 0 && std::fseek(cdt, info.offset, SEEK_SET) == 0
                && RWindow::readCDTSegment(cdt, points.data(), &n, &m))
                segment(n, m, asStored, shifted);
        }
    } else {
        // Without an index the segments are read from the start until a read returns 0, and the
        // points take the place of the box in both overlap tests.
        while (RWindow::readCDTSegment(cdt, points.data(), &n, &m))
            segment(n, m, map.isPolygonInMap(points.data(), n, 0, false),
                    wraps && map.isPolygonInMap(points.data(), n, 360, false));
    }
    if (cdi)
        std::fclose(cdi);
    std::fclose(cdt);
}
} // namespace

TEST(WindowMapFiles, SegmentsReadAlikeInBothByteOrders)
{
    QTemporaryDir dir;
    std::vector<CdtSegment> segments = {{line(10, 20, 5), 3}, {box(1, 2, 3, 4), 5}};
    // A segment beyond the largest count ends the file: the one after it is never read.
    CdtSegment tooLong {std::vector<QPointF>(1501, QPointF(1, 1)), 2};
    segments.push_back(tooLong);
    segments.push_back({line(0, 1, 0), 3});
    for (bool big : {false, true}) {
        const QString path = dir.filePath("s.cdt");
        writeFile(path, cdtBytes(segments, big));
        FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
        ASSERT_NE(file, nullptr);
        // readCDTSegment is given no buffer size, so the buffer has to hold the largest count a
        // segment may have.
        std::vector<FPoint> points(RWindow::maxPathPoints);
        int n = 0, m = 0;
        ASSERT_EQ(RWindow::readCDTSegment(file, points.data(), &n, &m), 1) << big;
        EXPECT_EQ(n, 3);
        EXPECT_EQ(m, 3);
        EXPECT_EQ(points[1].x, 15.0f);
        EXPECT_EQ(points[1].y, 6.0f);
        ASSERT_EQ(RWindow::readCDTSegment(file, points.data(), &n, &m), 1) << big;
        EXPECT_EQ(n, 5);
        EXPECT_EQ(points[2].x, 3.0f);
        EXPECT_EQ(RWindow::readCDTSegment(file, points.data(), &n, &m), 0) << big;
        std::fclose(file);
    }
}

TEST(WindowMapFiles, SegmentsDrawnAsStoredOrShiftedWest)
{
    // On a map from -30 to 30 degrees, 340..350 is drawn once 360 degrees west and 10..20 once as
    // stored; 100..110 never. With an index only the listed overlapping segments are read.
    QTemporaryDir dir;
    const std::vector<CdtSegment> segments = {{line(340, 350, 0), 3}, {line(10, 20, 0), 3}, {line(100, 110, 0), 3}};
    struct
    {
        const char* name;
        bool index;
        bool bigIndex;
        std::vector<int> listed;
        std::vector<double> firstLons; // of the lines drawn, in order
    } cases[] = {
        {"no index", false, false, {}, {-20, 10}},
        {"index of all", true, false, {0, 1, 2}, {-20, 10}},
        {"index of one", true, false, {1}, {10}},
        {"big-endian index", true, true, {0, 2}, {-20}},
    };
    // A segment left out of the index is not drawn even if it lies on the map: with {0, 2} listed,
    // 340..350 appears at -20, 10..20 is missing and 100..110 is off the map.
    for (const auto& c : cases) {
        // A file name for each case keeps one case's index from being found by another, above all
        // by the one without an index.
        const QString path = dir.filePath(QString("%1.cdt").arg(c.name).replace(' ', '_'));
        writeFile(path, cdtBytes(segments, false));
        QString indexPath = path;
        indexPath.replace(".cdt", ".cdi");
        if (c.index)
            writeFile(indexPath, cdiBytes(segments, c.listed, c.bigIndex));
        MapFixture f(-30, 30, -10, 10);
        f.window->drawCdt(&f.painter, nullptr, path, false);
        const auto shapes = f.shapes();
        ASSERT_EQ(shapes.size(), c.firstLons.size()) << c.name;
        for (size_t k = 0; k < shapes.size(); ++k) {
            EXPECT_EQ(shapes[k].kind, DrawnItem::Polyline) << c.name;
            EXPECT_NEAR(shapes[k].geometry.first().x(), f.window->matrix.map(QPointF(c.firstLons[k], 0)).x(), 1e-6)
                << c.name;
        }
    }
}

TEST(WindowMapFiles, LayerFilesDrawTheSamePixelsAsSegmentBySegment)
{
    // The installed coastline and a bathymetry layer, with their indexes and without, and small files
    // whose points cannot be read in place: big-endian, and segments off the 4-byte alignment.
    QTemporaryDir dir;
    const QString series = QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/");
    const QString worldCopy = dir.filePath("World.cdt");
    const QString depthCopy = dir.filePath("2000m.cdt");
    // Only the layer files are copied, so the copies are drawn without an index.
    ASSERT_TRUE(QFile::copy(series + "World.cdt", worldCopy));
    ASSERT_TRUE(QFile::copy(series + "bathymetry/2000m.cdt", depthCopy));
    const std::vector<CdtSegment> small = {{box(-10, 0, 10, 20), 5}, {line(340, 350, 0), 3},
                                           {box(170, -5, 190, 5), 5}, {line(5, 6, 1), 2}};
    const QString big = dir.filePath("big.cdt");
    writeFile(big, cdtBytes(small, true));
    writeFile(dir.filePath("big.cdi"), cdiBytes(small, {0, 1, 2, 3}, true));
    // Two bytes before the first segment, and the index's offsets moved past them.
    const QString odd = dir.filePath("odd.cdt");
    writeFile(odd, QByteArray(2, '\0') + cdtBytes(small, false));
    QByteArray oddIndex = cdiBytes(small, {0, 1, 2, 3}, false);
    for (int k = 0; k < 4; ++k) {
        qint32 offset;
        // Entry k follows the 4-byte mark and k entries of 24 bytes, and its offset follows 16
        // bytes of box: positions 20, 44, 68 and 92.
        std::memcpy(&offset, oddIndex.constData() + 4 + 24 * k + 16, 4);
        offset += 2;
        std::memcpy(oddIndex.data() + 4 + 24 * k + 16, &offset, 4);
    }
    writeFile(dir.filePath("odd.cdi"), oddIndex);
    const QStringList files = {series + "World.cdt", worldCopy, series + "bathymetry/2000m.cdt", depthCopy, big, odd};
    struct
    {
        const char* name;
        RGeographicMap::MapType type;
        double west, east, south, north;
    } maps[] = {
        {"plain global", RGeographicMap::DefaultProjection, -180, 180, -90, 90},
        {"plain North Sea", RGeographicMap::DefaultProjection, -2, 8, 50, 60},
        {"plain Pacific", RGeographicMap::DefaultProjection, 120, 290, -60, 60},
        {"Mollweide", RGeographicMap::Mollweide, -180, 180, -90, 90},
        {"north polar", RGeographicMap::OrthographicNorthPolar, -180, 180, 40, 90},
        {"oblique", RGeographicMap::OrthographicOblique, -70, 10, 10, 70},
        {"Mercator", RGeographicMap::Mercator, -6, 36, 30, 46},
    };
    QMap<QString, int> drawnItems;
    for (const auto& c : maps) {
        RGeographicMap map(c.west, c.east, c.south, c.north, RMapLayerSeries(), true, c.type);
        QImage fast(600, 400, QImage::Format_ARGB32);
        QImage plain(600, 400, QImage::Format_ARGB32);
        // One window serves the images and the recorders, which works because they all have the
        // same 600 x 400 pixels.
        RWindow window(nullptr, &map, 20, 1, 12, 1, &fast);
        for (const QString& file : files) {
            for (bool fill : {true, false}) {
                const auto paint = [&](QPaintDevice* device, bool segmentBySegment) {
                    QPainter painter(device);
                    painter.setPen(fill ? QPen(Qt::NoPen) : QPen(Qt::black, 0));
                    painter.setBrush(fill ? QBrush(QColor(150, 150, 150)) : QBrush(Qt::NoBrush));
                    if (segmentBySegment)
                        drawSegmentBySegment(window, map, painter, file, fill);
                    else
                        window.drawCdt(&painter, nullptr, file, fill);
                };
                fast.fill(Qt::white);
                plain.fill(Qt::white);
                paint(&fast, false);
                paint(&plain, true);
                const std::string what = std::string(c.name) + " " + file.toStdString() + (fill ? " filled" : " lines");
                EXPECT_TRUE(fast == plain) << what;
                // The very points handed to the painter agree, not only the pixels they set.
                RecordingDevice fastCalls(600, 400), plainCalls(600, 400);
                paint(&fastCalls, false);
                paint(&plainCalls, true);
                // Equal counts have to hold before the loop reads both lists at the same position.
                ASSERT_EQ(fastCalls.items.size(), plainCalls.items.size()) << what;
                drawnItems[file] += int(fastCalls.items.size());
                for (size_t k = 0; k < fastCalls.items.size(); ++k) {
                    EXPECT_EQ(fastCalls.items[k].kind, plainCalls.items[k].kind) << what;
                    ASSERT_EQ(fastCalls.items[k].geometry, plainCalls.items[k].geometry) << what << " item " << k;
                }
            }
        }
    }
    // Two empty drawings would also be equal, so each file must have drawn something on at least
    // one map.
    for (const QString& file : files)
        EXPECT_GT(drawnItems.value(file), 0) << file.toStdString();
}

TEST(WindowMapFiles, OnlyClosedSegmentsAreFilled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("World.cdt");
    // The three-point line is open and the box closed, so a fill gives one shape and stroking
    // gives two.
    writeFile(path, cdtBytes({{line(0, 10, 0), 3}, {box(20, -5, 40, 5), 5}}, false));
    struct
    {
        bool fill;
        std::vector<DrawnItem::Kind> kinds;
    } cases[] = {{true, {DrawnItem::Polygon}}, {false, {DrawnItem::Polyline, DrawnItem::Polyline}}};
    for (const auto& c : cases) {
        MapFixture f(-180, 180, -90, 90);
        PostscriptBody document;
        f.window->drawCdt(&f.painter, &document.ps, path, c.fill);
        const auto shapes = f.shapes();
        ASSERT_EQ(shapes.size(), c.kinds.size()) << c.fill;
        for (size_t k = 0; k < shapes.size(); ++k)
            EXPECT_EQ(shapes[k].kind, c.kinds[k]) << c.fill;
        const QByteArray body = document.body();
        EXPECT_TRUE(body.startsWith("%<CDT=World>\ngsave\n")) << body.constData();
        EXPECT_EQ(body.count("fill\n"), c.fill ? 1 : 0);
        EXPECT_EQ(body.count("stroke\n"), c.fill ? 0 : 2);
    }
    // A missing file draws and writes nothing.
    MapFixture f(-180, 180, -90, 90);
    PostscriptBody document;
    f.window->drawCdt(&f.painter, &document.ps, dir.filePath("none.cdt"), true);
    EXPECT_TRUE(f.shapes().empty());
    EXPECT_EQ(document.body(), QByteArray());
}

TEST(WindowMapFiles, PostscriptClampsFilledLandToTheDomain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Land.cdt");
    writeFile(path, cdtBytes({{box(-10, 0, 10, 20), 5}}, false));
    MapFixture f(0, 20, -10, 10);
    PostscriptBody document;
    f.window->drawCdt(nullptr, &document.ps, path, true);
    const QByteArray body = document.body();
    // (-10, 0) clamps to (0, 0), (10, 20) to (10, 10).
    const QByteArray start = "np\n" + QByteArray::number(f.window->psX(0)) + " " +
        QByteArray::number(f.window->psY(0)) + " M\n";
    EXPECT_TRUE(body.contains(start)) << body.constData();
    // The second corner (10, 0) lies inside, giving a move of 10 degrees east; the third is
    // clamped at latitude 10, giving a move of 10 degrees north, not 20.
    EXPECT_TRUE(body.contains(QByteArray::number(f.window->psX(10) - f.window->psX(0)) + " 0 R\n"));
    EXPECT_TRUE(body.contains("0 " + QByteArray::number(f.window->psY(10) - f.window->psY(0)) + " R\n"));
}

TEST(WindowMapFiles, DamagedFilesNeverCrash)
{
    QTemporaryDir dir;
    const std::vector<CdtSegment> segments = {{box(-10, 0, 10, 20), 5}, {line(340, 350, 0), 3}, {line(5, 6, 1), 2}};
    const QString cdt = dir.filePath("d.cdt");
    const QString cdi = dir.filePath("d.cdi");
    const QString tileDir = dir.path() + "/";
    QDir().mkpath(dir.filePath("tile_data/0"));
    const QString csp = dir.filePath("tile_data/0/b50m.csp");
    const QByteArray cdtOriginal = cdtBytes(segments, false);
    const QByteArray cdiOriginal = cdiBytes(segments, {0, 1, 2}, false);
    const QByteArray cspOriginal = cspBytes(-50, {box(0, 0, 1, 1), box(2, 2, 3, 3)}, true);
    // Both numbers lead to folder 0, which is abs(tile) - 1.
    QList<int> tiles = {1, -1};
    MapFixture f(-30, 30, -10, 30);
    auto drawAll = [&] {
        f.window->drawCdt(&f.painter, nullptr, cdt, true);
        f.window->drawCdt(&f.painter, nullptr, cdt, false);
        f.window->drawCsp(&f.painter, nullptr, &tiles, tileDir, "b50m.csp", 3, 1, lwThin, lsSolid);
    };
    writeFile(cdi, cdiOriginal);
    writeFile(csp, cspOriginal);
    for (const FileMutation& m : fileMutations(cdtOriginal, 116, 120)) {
        writeFile(cdt, m.bytes);
        drawAll();
    }
    // The layer file is restored so that the damaged indexes lead into whole segments.
    writeFile(cdt, cdtOriginal);
    for (const FileMutation& m : fileMutations(cdiOriginal, 117, 120)) {
        writeFile(cdi, m.bytes);
        drawAll();
    }
    for (const FileMutation& m : fileMutations(cspOriginal, 118, 120)) {
        writeFile(csp, m.bytes);
        drawAll();
    }
    // Nothing is compared: the test passes if each drawing call returns.
    SUCCEED();
}
