/*
 * Traces contour polygons on small grids whose crossings can be computed by hand, then writes,
 * reads and damages contour files. Tracing tests check that rings are closed, counter-clockwise
 * around high ground and stroked only where a line belongs. File tests build the binary format
 * byte by byte, with counts that may contradict the data, to show that good records survive bad
 * ones. Tracing may alter the grid's values, so a grid used for several levels carries those
 * changes on.
 */
#include "../drawing/MapResourceFiles.h"
#include "FileMutations.h"
#include "TestFiles.h"
#include "datawindows/RField.h"
#include "gobjects/RContour.h"
#include "gobjects/RGObject.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RSegmentedPolygon.h"
#include "util/PlaneGeometry.h"

#include <QDataStream>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace {
// The shoelace sum, positive for a counter-clockwise ring. It pairs neighbouring points only, so
// the ring must repeat its first point at the end; the unit square 0,0 1,0 1,1 0,1 0,0 gives 1.
double signedArea(const QPolygonF& p)
{
    double area = 0;
    for (int k = 0; k + 1 < p.size(); ++k)
        area += p[k].x() * p[k + 1].y() - p[k + 1].x() * p[k].y();
    return area / 2;
}

// A grid on nodes 0, 1, 2, ... along both axes, values row after row.
struct Grid
{
    Grid(int nx, int ny, std::vector<double> values) : nx(nx), ny(ny), z(std::move(values))
    {
        for (int i = 0; i < nx; ++i)
            x.push_back(i);
        for (int j = 0; j < ny; ++j)
            y.push_back(j);
    }
    // Hands over the grid's own value array without a copy, which is how a contour can move values
    // in place.
    std::unique_ptr<RContour> contour(double level)
    {
        return std::make_unique<RContour>(x.data(), nx, y.data(), ny, z.data(), RContourSpec(level));
    }
    int nx;
    int ny;
    std::vector<double> z;
    std::vector<double> x;
    std::vector<double> y;
};

// A grid of zeros with the listed nodes set.
Grid gridWith(int nx, int ny, std::vector<std::pair<int, double>> nodes)
{
    // The listed indexes count row after row, column + nx * row, so 4 in a 3 x 3 grid is the
    // centre. A node listed twice keeps the last value.
    std::vector<double> z(size_t(nx * ny), 0.0);
    for (const auto& n : nodes)
        z[size_t(n.first)] = n.second;
    return Grid(nx, ny, z);
}

bool contains(const RSegmentedPolygon* p, double x, double y)
{
    return myPtInPolygon(p->points, x, y);
}

// One polygon record of a binary contour-polygon file, fields as given (possibly damaged).
struct Record
{
    // The counts n and m are written as they stand, independent of the lists beside them, so a
    // record can announce more or fewer items than it holds.
    qint32 n;
    std::vector<QPointF> points;
    qint32 m;
    std::vector<std::pair<qint32, qint32>> segments;
};

QByteArray levelFile(double level, qint32 count, const std::vector<Record>& records, bool bigEndian,
                     qint16 version = 1)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The byte order must be set before the first value is written, or the header would be in the
    // stream's default order.
    out.setByteOrder(byteOrder(bigEndian));
    // The header takes 2 + 2 + 8 + 4 = 16 bytes. Version 1 read in the wrong byte order appears as
    // 256.
    out << qint16(21571) << version << level << count;
    for (const Record& r : records) {
        out << r.n;
        // Records of fewer than 3 points are read as their count alone.
        if (r.n < 3 && r.points.empty())
            continue;
        out << 1.0 << 0.0 << 1.0 << 0.0;
        // The x values of all points come first and then the y values, as 32-bit integers, so
        // fractions in the points are lost.
        for (const QPointF& p : r.points)
            out << qint32(p.x());
        for (const QPointF& p : r.points)
            out << qint32(p.y());
        out << r.m;
        for (const auto& s : r.segments)
            out << s.first << s.second;
    }
    return bytes;
}

// A closed unit square starting at x = at: four corners, the closing copy, and one segment from
// point 0 over all 5 points.
Record ring(int at)
{
    return {5, {{double(at), 0}, {double(at) + 1, 0}, {double(at) + 1, 1}, {double(at), 1}, {double(at), 0}}, 1,
            {{0, 5}}};
}

// Closes the file when the pointer goes out of scope. A unique_ptr does not call its deleter for
// null, so a failed open does no harm here.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
} // namespace

TEST(Contour, TracesRingsAroundTheRegionsAboveTheLevel)
{
    // Every node above: one unstroked ring half a spacing outside the nodes.
    Grid all(3, 3, std::vector<double>(9, 5.0));
    auto full = all.contour(1);
    ASSERT_EQ(full->polygons().size(), 1u);
    const RSegmentedPolygon* frame = full->polygons()[0];
    // No segment means that nothing of the frame is drawn as a line; the ring is there for
    // filling.
    EXPECT_TRUE(frame->segmentStarts.empty());
    const QRectF bounds = frame->points.boundingRect();
    EXPECT_EQ(bounds, QRectF(QPointF(-0.5, -0.5), QPointF(2.5, 2.5)));
    // Collinear frame nodes collapse: two per side, and the closing copy.
    EXPECT_EQ(frame->points.size(), 9);
    EXPECT_EQ(frame->points.first(), frame->points.last());
    EXPECT_GT(signedArea(frame->points), 0);

    // Level 6 lies above the value 5 of the nodes, so there is no region to surround.
    EXPECT_TRUE(all.contour(6)->polygons().empty());

    // One interior node: four crossings and the closing copy, all stroked, counter-clockwise.
    Grid bump = gridWith(3, 3, {{4, 5.0}});
    auto ringContour = bump.contour(1);
    ASSERT_EQ(ringContour->polygons().size(), 1u);
    const RSegmentedPolygon* ring = ringContour->polygons()[0];
    EXPECT_EQ(ring->points.size(), 5);
    EXPECT_EQ(ring->segmentStarts, std::vector<int>{0});
    EXPECT_EQ(ring->segmentCounts, std::vector<int>{5});
    EXPECT_EQ(ring->points.first(), ring->points.last());
    EXPECT_GT(signedArea(ring->points), 0);
    // Between 5 and 0 the level 1 is crossed at (5 - 1) / 5 = 0.8 of the spacing from the node,
    // along one axis at each point.
    for (const QPointF& p : ring->points)
        EXPECT_NEAR(std::fabs(p.x() - 1) + std::fabs(p.y() - 1), 0.8, 1e-12);

    // A saddle cell: each high corner is cut off by its own ring.
    Grid saddle = gridWith(4, 4, {{5, 5.0}, {10, 5.0}});
    auto cut = saddle.contour(1);
    ASSERT_EQ(cut->polygons().size(), 2u);
    for (const RSegmentedPolygon* p : cut->polygons()) {
        EXPECT_EQ(p->points.size(), 5);
        // Comparing for inequality demands that a ring holds exactly one of the two nodes; a
        // joined ring would hold both.
        EXPECT_NE(contains(p, 1, 1), contains(p, 2, 2));
    }

    // Undefined nodes lie below every level and the lines next to them are not stroked.
    Grid hole = gridWith(4, 3, {{5, 5.0}, {6, -1e10}});
    auto holed = hole.contour(1);
    ASSERT_EQ(holed->polygons().size(), 1u);
    EXPECT_TRUE(holed->polygons()[0]->hasNonStrokeSegments());
    // Even a limit of 100 points removes nothing, because a ring with unstroked parts does not
    // count as short.
    EXPECT_EQ(holed->removeShortPolygons(100), 0);
}

TEST(Contour, RandomGridsGiveClosedRings)
{
    // Every edge above the level has a successor, so every ring ends on its first point; the
    // filled area lies within the frame.
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int nx = 2 + int(random() % 30), ny = 2 + int(random() % 30);
        std::vector<double> z(size_t(nx * ny));
        // About one node in ten is undefined. The others are whole thousandths below 1, so some
        // equal the levels 0.1, 0.5 or 0.9 exactly and bring the shifting of values into play.
        for (double& v : z)
            v = random() % 10 == 0 ? -1e10 : double(random() % 1000) / 1000;
        Grid g(nx, ny, z);
        for (double level : {0.1, 0.5, 0.9}) {
            auto contour = g.contour(level);
            double area = 0;
            for (const RSegmentedPolygon* p : contour->polygons()) {
                // Must stop the test on too few points, since the next line reads the first and
                // last one.
                ASSERT_GE(p->points.size(), 3) << trial;
                EXPECT_EQ(p->points.first(), p->points.last()) << trial << " " << level;
                // Areas are added with their sign, so a clockwise ring around a hole would
                // subtract. The frame lies half a spacing outside the nodes and covers nx * ny,
                // the upper bound tested below.
                area += signedArea(p->points);
            }
            EXPECT_GE(area, 0) << trial;
            EXPECT_LE(area, double(nx) * ny) << trial;
        }
    }
}

TEST(Contour, FieldsAreTracedOnTheirGrid)
{
    // A 4 x 3 field with one high node at column 2, row 1, on nodes 10, 20, ... and 100, 200, ...
    RField field;
    ASSERT_TRUE(field.allocateGrid(4, 3));
    for (int i = 0; i < 4; ++i)
        field.xNodes[i] = 10 * (i + 1);
    for (int j = 0; j < 3; ++j)
        field.yNodes[j] = 100 * (j + 1);
    for (int k = 0; k < 12; ++k)
        field.estimate[k] = k == 6 ? 5 : 0;
    const RContour bySpec(&field, RContourSpec(1, 2));
    // Width comes before style here, followed by label count, label colour and font size. The fill
    // colour is not among them and stays at -1.
    const RContour byValues(&field, 1, 2, lwThick, lsDotted, 3, 4, 14);
    for (const RContour* contour : {&bySpec, &byValues}) {
        ASSERT_EQ(contour->polygons().size(), 1u);
        EXPECT_TRUE(contains(contour->polygons()[0], 30, 200));
        EXPECT_EQ(contour->spec().lineColor, 2);
    }
    EXPECT_EQ(byValues.spec().lineWidth, lwThick);
    EXPECT_EQ(byValues.spec().lineStyle, lsDotted);
    EXPECT_EQ(byValues.spec().labelCount, 3);
    EXPECT_EQ(byValues.spec().labelColor, 4);
    EXPECT_EQ(byValues.spec().fontSize, 14);
    EXPECT_EQ(byValues.spec().fillColor, -1);
    // Without a grid nothing is traced.
    RField empty;
    EXPECT_TRUE(RContour(&empty, RContourSpec(1)).polygons().empty());
}

TEST(Contour, GridsBeyondSixteenBitIndexesTrace)
{
    // 40,000 nodes along X: a bump near the far end is traced where it lies.
    const int nx = 40000;
    Grid g = gridWith(nx, 3, {{nx + 35000, 5.0}});
    auto contour = g.contour(1);
    ASSERT_EQ(contour->polygons().size(), 1u);
    const RSegmentedPolygon* ring = contour->polygons()[0];
    EXPECT_EQ(ring->points.size(), 5);
    EXPECT_TRUE(contains(ring, 35000, 1));
}

TEST(Contour, BorderRingsComeFirstAndAreNeverRemovedAsShort)
{
    // An interior bump low in the grid and a region along the top border.
    Grid g = gridWith(5, 5, {{6, 5.0}, {20, 5.0}, {21, 5.0}, {22, 5.0}, {23, 5.0}, {24, 5.0}});
    auto contour = g.contour(1);
    ASSERT_EQ(contour->polygons().size(), 2u);
    const RSegmentedPolygon* border = contour->polygons()[0];
    EXPECT_TRUE(border->hasNonStrokeSegments());
    EXPECT_TRUE(contains(border, 2, 4));
    EXPECT_TRUE(contains(contour->polygons()[1], 1, 1));
    // The line along the region's lower edge is stroked; the frame part is not.
    ASSERT_EQ(border->segmentCounts.size(), 1u);
    // From 0 at y = 3 to 5 at y = 4 the level 1 is reached after a fifth of the way, at 3.2.
    for (const QPointF& p : border->strokeSegment(0))
        EXPECT_NEAR(p.y(), 3.2, 1e-12);
    // The limit is a number of points: the bump's ring has 5, so it passes a limit of 3 and falls
    // to one of 6. The border region stays in both cases, as the same object.
    EXPECT_EQ(contour->removeShortPolygons(3), 0);
    EXPECT_EQ(contour->removeShortPolygons(6), 1);
    ASSERT_EQ(contour->polygons().size(), 1u);
    EXPECT_EQ(contour->polygons()[0], border);
}

TEST(Contour, LevelsEqualToGridValuesMoveTheValuesInPlace)
{
    // A value equal to the level is multiplied by 0.9999999999, which moves it towards zero: 1
    // ends below its level, -2 above. Scaling cannot move 0, which becomes a tiny negative number
    // instead. The value 1.5 differs from the level and stays.
    struct
    {
        double level;
        double value;
        double moved;
    } cases[] = {
        {1, 1, 0.9999999999},
        {-2, -2, -2 * 0.9999999999},
        {0, 0, -1.000000082740371e-10},
        {1, 1.5, 1.5},
    };
    for (const auto& c : cases) {
        Grid g = gridWith(3, 3, {{4, c.value}});
        g.z[0] = c.value;
        // The contour is dropped at once; what counts is the change left in the grid.
        g.contour(c.level);
        EXPECT_EQ(g.z[4], c.moved) << c.level;
        EXPECT_EQ(g.z[0], c.moved) << c.level;
        // A second contour of the same grid sees the moved values and moves nothing more.
        g.contour(c.level);
        EXPECT_EQ(g.z[4], c.moved) << c.level;
    }
}

TEST(Contour, ContourFilesRoundTripInBothFormsAndByteOrders)
{
    QTemporaryDir dir;
    // The nodes are (1, 1), (4, 1) and (2, 3). The last lies on the top border, so the files must
    // also carry a ring that is only partly stroked.
    Grid g = gridWith(6, 4, {{7, 5.0}, {10, 5.0}, {20, 5.0}});
    auto traced = g.contour(1);
    ASSERT_EQ(traced->polygons().size(), 3u);
    for (bool binary : {false, true}) {
        const QString path = dir.filePath(binary ? "level.bin" : "level.txt");
        {
            // The inner scope closes the file before it is read back.
            std::unique_ptr<FILE, FileCloser> out(std::fopen(QFile::encodeName(path).constData(), "wb"));
            EXPECT_EQ(traced->write(out.get(), binary, nullptr, 1e-6, 0, 1e-6, 0), 3) << binary;
        }
        RContour read(path, binary, nullptr);
        EXPECT_EQ(read.spec().level, 1) << binary;
        ASSERT_EQ(read.polygons().size(), 3u) << binary;
        for (size_t k = 0; k < 3; ++k) {
            const RSegmentedPolygon* a = traced->polygons()[k];
            const RSegmentedPolygon* b = read.polygons()[k];
            ASSERT_EQ(a->points.size(), b->points.size()) << binary;
            for (int p = 0; p < a->points.size(); ++p) {
                EXPECT_NEAR(a->points[p].x(), b->points[p].x(), 1e-5) << binary;
                EXPECT_NEAR(a->points[p].y(), b->points[p].y(), 1e-5) << binary;
            }
            // Segments are whole numbers and must match exactly, unlike the coordinates, which may
            // be rounded in the file.
            EXPECT_EQ(a->segmentStarts, b->segmentStarts) << binary;
            EXPECT_EQ(a->segmentCounts, b->segmentCounts) << binary;
        }
    }
    // Files of either byte order: the other order's version reads as 256.
    const std::vector<std::vector<QPointF>> rings = {box(10, 20, 11.5, 21), box(-5, -5, -4, -4.25)};
    for (bool big : {false, true}) {
        const QString path = dir.filePath(big ? "big.csp" : "little.csp");
        writeFile(path, cspBytes(-2000, rings, big));
        RContour contour;
        ASSERT_TRUE(contour.read(path, true, nullptr)) << big;
        EXPECT_EQ(contour.spec().level, -2000);
        ASSERT_EQ(contour.polygons().size(), 2u);
        EXPECT_EQ(contour.polygons()[0]->points.at(2), QPointF(11.5, 21));
        EXPECT_EQ(contour.polygons()[1]->points.at(0), QPointF(-5, -5));
        // Shifts the points already read: 10 - 360 = -350.
        contour.adjustXCoords(-360);
        EXPECT_EQ(contour.polygons()[0]->points.at(0).x(), -350);
    }
    // Nothing to write writes nothing; a header announcing no polygon reads as false.
    RContour empty(3, 0, lwVeryThin, lsSolid, 1, 0, 10);
    const QString path = dir.filePath("empty.bin");
    {
        // Opening for writing creates the file even though nothing is written, so an empty file is
        // what the check below finds.
        std::unique_ptr<FILE, FileCloser> out(std::fopen(QFile::encodeName(path).constData(), "wb"));
        EXPECT_EQ(empty.write(out.get(), true, nullptr, 1, 0, 1, 0), 0);
    }
    EXPECT_EQ(fileBytes(path), QByteArray());
    writeFile(path, levelFile(4, 0, {}, false));
    EXPECT_FALSE(empty.read(path, 1, nullptr));
    EXPECT_FALSE(empty.read(dir.filePath("missing.csp"), 1, nullptr));
}

TEST(Contour, DamagedFilesKeepTheirGoodRecords)
{
    QTemporaryDir dir;
    // Close to the largest 32-bit number, so multiplying it by the size of an item overflows 32
    // bits.
    const qint32 huge = 2147483000;
    // The result tells whether the header was usable, not whether each record was good. A ring
    // takes 88 bytes after the 16 of the header, so the second starts at 104 and a cut at 130
    // falls inside it. With huge counts the good ring comes first; elsewhere it follows the bad
    // one and shows that reading goes on. In the last case the version 256 makes the reader swap
    // the bytes: the count 2 becomes 33554432, still positive, but no record fits the file.
    struct
    {
        const char* name;
        QByteArray bytes;
        bool result;
        size_t polygons;
    } cases[] = {
        {"intact", levelFile(7, 2, {ring(0), ring(5)}, false), true, 2},
        {"other byte order", levelFile(7, 2, {ring(0), ring(5)}, true), true, 2},
        {"truncated in the second record", levelFile(7, 2, {ring(0), ring(5)}, false).left(130), true, 1},
        {"truncated header", levelFile(7, 2, {}, false).left(9), false, 0},
        {"huge polygon count", levelFile(7, huge, {ring(0), ring(5)}, false), true, 2},
        {"negative polygon count", levelFile(7, -5, {ring(0)}, false), false, 0},
        {"huge point count", levelFile(7, 2, {ring(5), {huge, ring(0).points, 1, {{0, 5}}}}, false), true, 1},
        {"negative point count", levelFile(7, 2, {{-3, {}, 0, {}}, ring(5)}, false), true, 1},
        {"huge segment count", levelFile(7, 2, {ring(5), {5, ring(0).points, huge, {{0, 5}}}}, false), true, 1},
        {"segment past the points", levelFile(7, 2, {{5, ring(0).points, 1, {{2, 4}}}, ring(5)}, false), true, 1},
        {"segment of one node", levelFile(7, 2, {{5, ring(0).points, 1, {{0, 1}}}, ring(5)}, false), true, 1},
        {"negative segment start", levelFile(7, 2, {{5, ring(0).points, 1, {{-1, 3}}}, ring(5)}, false), true, 1},
        {"two-point record", levelFile(7, 2, {{2, {}, 0, {}}, ring(5)}, false), true, 1},
        {"swapped version, own order", levelFile(7, 2, {ring(0), ring(5)}, false, 256), true, 0},
    };
    const QString path = dir.filePath("damaged.csp");
    for (const auto& c : cases) {
        writeFile(path, c.bytes);
        RContour contour;
        EXPECT_EQ(contour.read(path, 1, nullptr), c.result) << c.name;
        EXPECT_EQ(contour.polygons().size(), c.polygons) << c.name;
        for (const RSegmentedPolygon* p : contour.polygons()) {
            EXPECT_EQ(p->points.size(), 5) << c.name;
            EXPECT_EQ(p->segmentCounts, std::vector<int>{5}) << c.name;
        }
    }
    // Random damage: no crash, and nothing kept beyond what the bytes can hold.
    const QByteArray original = levelFile(50, 3, {ring(0), ring(2), ring(5)}, false);
    for (const FileMutation& m : fileMutations(original, 30, 300)) {
        writeFile(path, m.bytes);
        RContour contour;
        // The result is ignored, as damage may or may not spoil the header; only what is kept
        // matters.
        contour.read(path, 1, nullptr);
        EXPECT_LE(contour.polygons().size(), 3u) << m.what.toStdString();
        // A point takes two 32-bit integers, 8 bytes, so a file cannot hold more points than an
        // eighth of its size.
        for (const RSegmentedPolygon* p : contour.polygons())
            EXPECT_LE(p->points.size(), m.bytes.size() / 8) << m.what.toStdString();
    }
    // Text files bound their counts by what is left of the file too.
    struct
    {
        const char* name;
        QByteArray text;
        bool result;
        size_t polygons;
    } texts[] = {
        {"intact", "5 2\n3\n0 0\n1 0\n1 1\n1\n0 3\n3\n2 2\n3 2\n3 3\n0\n", true, 2},
        {"huge polygon count", "5 2000000000\n3\n0 0\n1 0\n1 1\n1\n0 3\n", true, 1},
        {"two-point record then a good one", "5 2\n2\n3\n0 0\n1 0\n1 1\n1\n0 3\n", true, 1},
        {"no header", "five\n", false, 0},
    };
    for (const auto& t : texts) {
        writeFile(path, t.text);
        RContour contour;
        // The second argument 0 selects the text form, as against 1 for binary above.
        EXPECT_EQ(contour.read(path, 0, nullptr), t.result) << t.name;
        EXPECT_EQ(contour.polygons().size(), t.polygons) << t.name;
    }
}

TEST(Contour, GraphicsObjectRecordsForEveryPolygon)
{
    QTemporaryDir dir;
    // The nodes (1, 1) and (3, 1) are parted by a zero node, which gives two separate rings.
    Grid g = gridWith(5, 3, {{6, 5.0}, {8, 5.0}});
    RContour contour(g.x.data(), g.nx, g.y.data(), g.ny, g.z.data(), RContourSpec(1, 2, lsSolid, lwThin));
    const QString path = dir.filePath("c.gob");
    auto gob = RGObject::openGobForWrite(path, true);
    ASSERT_TRUE(gob);
    contour.saveAsGObjPolygon(gob->stream(), nullptr, nullptr);
    contour.saveAsGObjPolyline(gob->stream(), nullptr, nullptr);
    // The file has to be closed before its bytes are read.
    ASSERT_TRUE(gob->close());
    const QByteArray bytes = fileBytes(path);
    // Both calls write to the same stream, so the header stands once at the start, followed by two
    // polygon and two polyline records.
    EXPECT_TRUE(bytes.startsWith("%GOB1.04 graphics objects\n\n:POLYGON\n"));
    EXPECT_EQ(bytes.count(":POLYGON\n"), 2);
    EXPECT_EQ(bytes.count(":POLYLINE\n"), 2);
    EXPECT_EQ(bytes.count("LineWidth=1\n"), 2);
}
