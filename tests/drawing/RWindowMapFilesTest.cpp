#include "DrawingFixtures.h"
#include "FileMutations.h"
#include "MapResourceFiles.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "TestFiles.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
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
        painter.end();
        std::vector<DrawnItem> found;
        for (const DrawnItem& item : device.items) {
            if (item.kind == DrawnItem::Polygon || item.kind == DrawnItem::Polyline)
                found.push_back(item);
        }
        return found;
    }
    RecordingDevice device {fortyWidth, fortyHeight};
    RGeographicMap map;
    std::unique_ptr<RWindow> window;
    QPainter painter;
};

std::vector<QPointF> line(double lon1, double lon2, double lat)
{
    return {{lon1, lat}, {(lon1 + lon2) / 2, lat + 1}, {lon2, lat}};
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
    for (const auto& c : cases) {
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

TEST(WindowMapFiles, OnlyClosedSegmentsAreFilled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("World.cdt");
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
    writeFile(cdt, cdtOriginal);
    for (const FileMutation& m : fileMutations(cdiOriginal, 117, 120)) {
        writeFile(cdi, m.bytes);
        drawAll();
    }
    for (const FileMutation& m : fileMutations(cspOriginal, 118, 120)) {
        writeFile(csp, m.bytes);
        drawAll();
    }
    SUCCEED();
}
