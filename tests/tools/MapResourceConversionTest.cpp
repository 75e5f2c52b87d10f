#include "LayerFileChecks.h"
#include "MapResourceConversion.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace MapResourceConversion;

namespace {

bool insideOddEven(const std::vector<QPointF>& ring, QPointF p)
{
    bool inside = false;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
        const QPointF a = ring[k], b = ring[k + 1];
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
            inside = !inside;
    }
    return inside;
}

// Every closed segment is filled on its own, as the drawing does.
bool filled(const std::vector<Segment>& segments, QPointF p)
{
    for (const Segment& s : segments) {
        if (s.points.front() == s.points.back() && insideOddEven(s.points, p))
            return true;
    }
    return false;
}

bool isClosed(const Segment& s) { return s.points.front() == s.points.back(); }

// The stroked edges (those of segments with m > 0), so tests can look for strokes along cuts.
std::vector<std::pair<QPointF, QPointF>> strokedEdges(const std::vector<Segment>& segments)
{
    std::vector<std::pair<QPointF, QPointF>> edges;
    for (const Segment& s : segments) {
        for (int k = 0; k + 1 < s.m; ++k)
            edges.push_back({s.points[size_t(k)], s.points[size_t(k + 1)]});
    }
    return edges;
}

void expectDrawable(const std::vector<Segment>& segments)
{
    for (const Segment& s : segments) {
        ASSERT_LE(s.points.size(), size_t(maxSegmentPoints));
        if (s.m == 0) {
            EXPECT_TRUE(isClosed(s));
        } else {
            EXPECT_TRUE(!isClosed(s) || size_t(s.m) == s.points.size());
        }
    }
}

std::vector<QPointF> circle(QPointF centre, double radius, int count)
{
    std::vector<QPointF> points;
    for (int k = 0; k < count; ++k) {
        const double a = 2 * M_PI * k / count;
        points.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    points.push_back(points.front());
    return points;
}

Ring uncutRing(const std::vector<QPointF>& points)
{
    Ring ring;
    ring.points = points;
    ring.cut.assign(points.size() - 1, 0);
    return ring;
}

} // namespace

TEST(MapResourceConversionTest, MetaRecordsMustLieInsideTheData)
{
    struct Case
    {
        const char* line;
        int64_t dataSize;
        bool ok;
    } cases[] = {
        {"1 10.5 4 -1.0 1.0 0 32 1\n", 32, true},
        {"5 1.2 4 -65.1 -65.0 8 32 19463\n", 40, true},
        {"1 10.5 4 -1.0 1.0 0 32 0-E\n", 31, false}, // runs past the end
        {"1 10.5 4 -1.0 1.0 0 24 1\n", 64, false},   // byte count is not 8 per point
        {"1 10.5 4 -1.0 1.0 -8 32 1\n", 64, false},
        {"1 10.5 4 -1.0 1.0 0 32\n", 64, false},     // a field missing
        {"x 10.5 4 -1.0 1.0 0 32 1\n", 64, false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString path = dir.filePath("meta.dat");
        writeFile(path, QByteArray(c.line));
        std::vector<MetaRecord> records;
        QString error;
        EXPECT_EQ(readMeta(path, c.dataSize, records, error), c.ok);
        EXPECT_EQ(records.size(), c.ok ? 1u : 0u);
    }
}

// The layouts the converter relies on, checked on the published files themselves.
TEST(MapResourceConversionTest, PublishedShapeFilesMatchTheirMetaFiles)
{
    const QString coast = sharedDataDir() + "coast/";
    for (const char* prefix : {"gshhs_c", "gshhs_l", "gshhs_i", "rivers_l", "countries_l"}) {
        SCOPED_TRACE(prefix);
        QString meta = coast + prefix;
        meta.insert(meta.indexOf('_'), "meta");
        const int64_t size = QFileInfo(coast + prefix + ".dat").size();
        std::vector<MetaRecord> records;
        QString error;
        ASSERT_TRUE(readMeta(meta + ".dat", size, records, error)) << error.toStdString();
        int64_t next = 0;
        for (const MetaRecord& r : records) {
            ASSERT_EQ(r.offset, next);
            next += r.bytes;
        }
        EXPECT_EQ(next, size);
    }
}

TEST(MapResourceConversionTest, PublishedGridHas540RowsOf1081ValuesOnThirdDegreeAxes)
{
    const QString coast = sharedDataDir() + "coast/";
    Grid grid;
    QString error;
    ASSERT_TRUE(readGrid(coast + "etopo20data.gz", coast + "etopo20lats.gz", coast + "etopo20lons.gz", grid, error))
        << error.toStdString();
    ASSERT_EQ(grid.lonCount(), 1080);
    ASSERT_EQ(grid.latCount(), 540);
    EXPECT_NEAR(grid.lon.front(), 1.0 / 6, 1e-12);
    EXPECT_NEAR(grid.lon.back(), 360 - 1.0 / 6, 1e-12);
    EXPECT_NEAR(grid.lat.front(), -90 + 1.0 / 6, 1e-12);
    EXPECT_NEAR(grid.lat.back(), 90 - 1.0 / 6, 1e-12);
    // The first source value (20 1/6 E, 89 5/6 S) lands on node 60 of row 0.
    EXPECT_EQ(grid.z[60], 2804.0);
}

TEST(MapResourceConversionTest, GridOfWrongShapeIsRefused)
{
    QTemporaryDir dir;
    QByteArray lons, lats, row;
    for (int k = 0; k < 1081; ++k)
        lons += QByteArray::number(20 + 1.0 / 6 + k / 3.0, 'f', 6) + "\n";
    for (int k = 0; k < 540; ++k)
        lats += QByteArray::number(-90 + 1.0 / 6 + k / 3.0, 'f', 6) + "\n";
    for (int k = 0; k < 1081; ++k)
        row += "1 ";
    row += "\n";
    writeFile(dir.filePath("lons"), lons);
    writeFile(dir.filePath("lats"), lats);
    struct Case
    {
        int rows;
        QByteArray extra;
        bool ok;
    } cases[] = {{540, "", true}, {539, "", false}, {540, "1 2\n", false}};
    for (const Case& c : cases) {
        writeFile(dir.filePath("data"), row.repeated(c.rows) + c.extra);
        Grid grid;
        QString error;
        EXPECT_EQ(readGrid(dir.filePath("data"), dir.filePath("lats"), dir.filePath("lons"), grid, error), c.ok)
            << c.rows;
    }
    writeFile(dir.filePath("data"), row.repeated(540));
    writeFile(dir.filePath("lons"), lons + "400\n");
    Grid grid;
    QString error;
    EXPECT_FALSE(readGrid(dir.filePath("data"), dir.filePath("lats"), dir.filePath("lons"), grid, error));
}

TEST(MapResourceConversionTest, ShortUncutRingIsOneSegmentDrawnWhole)
{
    std::vector<Segment> segments;
    appendRing(uncutRing(circle(QPointF(20, 10), 2, 100)), segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].m, 101);
    EXPECT_TRUE(isClosed(segments[0]));
}

TEST(MapResourceConversionTest, LongRingBecomesClosedFillPiecesAndOpenOutlines)
{
    const std::vector<QPointF> ring = circle(QPointF(100, 0), 20, 5000);
    std::vector<Segment> segments;
    appendRing(uncutRing(ring), segments);
    expectDrawable(segments);
    double fillArea = 0;
    size_t outlineEdges = 0;
    for (const Segment& s : segments) {
        if (s.m == 0) {
            double a = 0;
            for (size_t k = 0; k + 1 < s.points.size(); ++k)
                a += s.points[k].x() * s.points[k + 1].y() - s.points[k + 1].x() * s.points[k].y();
            fillArea += std::fabs(0.5 * a);
        } else {
            outlineEdges += s.points.size() - 1;
        }
    }
    EXPECT_NEAR(fillArea, M_PI * 400, 1.0);
    // The cuts between pieces come in short steps, so that projected pieces still meet along them.
    double longest = 0;
    for (const Segment& s : segments) {
        for (size_t k = 0; s.m == 0 && k + 1 < s.points.size(); ++k)
            longest = std::max(longest, std::hypot(s.points[k + 1].x() - s.points[k].x(),
                                                   s.points[k + 1].y() - s.points[k].y()));
    }
    EXPECT_LE(longest, 0.5 + 1e-9);
    EXPECT_EQ(outlineEdges, 5000u);
    for (QPointF p : {QPointF(100, 0), QPointF(119, 0), QPointF(85, -10)})
        EXPECT_TRUE(filled(segments, p)) << p.x() << " " << p.y();
    for (QPointF p : {QPointF(121, 0), QPointF(84, -14)})
        EXPECT_FALSE(filled(segments, p)) << p.x() << " " << p.y();
}

TEST(MapResourceConversionTest, ShoreAcrossGreenwichIsCutThereAndNotStrokedAlongTheCut)
{
    const std::vector<QPointF> square{{-10, 0}, {10, 0}, {10, 10}, {-10, 10}, {-10, 0}};
    std::vector<Ring> rings = ringsFromShore(square);
    ASSERT_EQ(rings.size(), 2u);
    std::vector<Segment> segments;
    for (Ring& ring : rings) {
        densifyCuts(ring, 1.0);
        appendRing(ring, segments);
    }
    expectDrawable(segments);
    for (const Segment& s : segments) {
        for (const QPointF& p : s.points) {
            EXPECT_TRUE((p.x() >= 0 && p.x() <= 10) || (p.x() >= 350 && p.x() <= 360)) << p.x();
        }
    }
    for (const auto& edge : strokedEdges(segments)) {
        const bool alongCut = (edge.first.x() == 0 && edge.second.x() == 0) ||
                              (edge.first.x() == 360 && edge.second.x() == 360);
        EXPECT_FALSE(alongCut) << edge.first.y() << " " << edge.second.y();
    }
    for (QPointF p : {QPointF(5, 5), QPointF(355, 5), QPointF(0.5, 9.5), QPointF(359.5, 0.5)})
        EXPECT_TRUE(filled(segments, p)) << p.x();
    EXPECT_FALSE(filled(segments, QPointF(180, 5)));
}

TEST(MapResourceConversionTest, AntarcticClosingEdgesAreNotStroked)
{
    // An east piece closed along the date line and the pole, as the shoreline file stores it.
    const std::vector<QPointF> east{{0, -70}, {90, -66}, {180, -75}, {180, -90}, {0, -90}, {0, -70}};
    std::vector<Segment> segments;
    for (Ring& ring : ringsFromShore(east)) {
        densifyCuts(ring, 1.0);
        appendRing(ring, segments);
    }
    expectDrawable(segments);
    for (const auto& edge : strokedEdges(segments)) {
        EXPECT_FALSE(edge.first.y() == -90 && edge.second.y() == -90);
        EXPECT_FALSE(edge.first.x() == edge.second.x() && (edge.first.x() == 180 || edge.first.x() == 0));
    }
    EXPECT_TRUE(filled(segments, QPointF(90, -80)));
}

TEST(MapResourceConversionTest, LinesAreSplitAtGreenwichAndTheDateLine)
{
    struct Case
    {
        std::vector<QPointF> line;
        std::vector<std::vector<QPointF>> pieces;
    } cases[] = {
        {{{-10, 0}, {10, 2}}, {{{350, 0}, {360, 1}}, {{0, 1}, {10, 2}}}},
        {{{170, 5}, {179, 5}, {-179, 6}, {-170, 6}}, {{{170, 5}, {179, 5}}, {{181, 6}, {190, 6}}}},
        {{{-20, 0}, {-10, 0}, {0, 0}}, {{{340, 0}, {350, 0}, {360, 0}}}},
        {{{5, 0}, {10, 0}}, {{{5, 0}, {10, 0}}}},
    };
    for (const Case& c : cases) {
        const auto pieces = linesFromShape(c.line);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            ASSERT_EQ(pieces[k].size(), c.pieces[k].size());
            for (size_t p = 0; p < pieces[k].size(); ++p) {
                EXPECT_NEAR(pieces[k][p].x(), c.pieces[k][p].x(), 1e-9);
                EXPECT_NEAR(pieces[k][p].y(), c.pieces[k][p].y(), 1e-9);
            }
        }
    }
}

TEST(MapResourceConversionTest, LongAndClosedLinesBecomeOpenPiecesThatJoin)
{
    struct Case
    {
        std::vector<QPointF> line;
    } cases[] = {{circle(QPointF(50, 50), 5, 4000)}, {circle(QPointF(50, 50), 5, 20)}};
    for (const Case& c : cases) {
        std::vector<Segment> segments;
        appendLine(c.line, segments);
        ASSERT_GE(segments.size(), 2u);
        expectDrawable(segments);
        size_t edges = 0;
        for (size_t k = 0; k < segments.size(); ++k) {
            EXPECT_FALSE(isClosed(segments[k]));
            EXPECT_EQ(size_t(segments[k].m), segments[k].points.size());
            edges += segments[k].points.size() - 1;
            if (k > 0) {
                EXPECT_EQ(segments[k].points.front(), segments[k - 1].points.back());
            }
        }
        EXPECT_EQ(edges, c.line.size() - 1);
    }
}

namespace {

// A plateau above 0 over a 10 x 10 degree grid with a basin below 0 in its middle.
Grid plateauWithBasin()
{
    Grid grid;
    for (int k = 0; k < 10; ++k) {
        grid.lon.push_back(0.5 + k);
        grid.lat.push_back(-4.5 + k);
    }
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            const bool basin = i >= 4 && i <= 5 && j >= 4 && j <= 5;
            const bool plateau = i >= 1 && i <= 8 && j >= 1 && j <= 8;
            grid.z.push_back(basin ? -100 : plateau ? 100 : -50);
        }
    }
    return grid;
}

} // namespace

TEST(MapResourceConversionTest, TracedHoleIsCutOpenToItsEnclosingRing)
{
    const std::vector<Ring> rings = traceRegions(plateauWithBasin(), 0);
    ASSERT_EQ(rings.size(), 1u);
    std::vector<Segment> segments;
    for (Ring ring : rings)
        appendRing(ring, segments);
    expectDrawable(segments);
    EXPECT_TRUE(filled(segments, QPointF(2.5, -2.5)));
    EXPECT_TRUE(filled(segments, QPointF(7.6, 3.4)));
    EXPECT_FALSE(filled(segments, QPointF(5.0, 0.0)));
    EXPECT_FALSE(filled(segments, QPointF(0.3, 0.0)));
    // The bridge from the basin is a cut: every stroked edge lies on a contour line, none on x = const
    // spanning the plateau between the basin (north edge near 1) and the plateau's edge (near 4).
    for (const auto& edge : strokedEdges(segments)) {
        const bool bridge = edge.first.x() == edge.second.x() && std::fabs(edge.first.y() - edge.second.y()) > 2;
        EXPECT_FALSE(bridge);
    }
}

TEST(MapResourceConversionTest, RegionTouchingTheFrameIsCutAlongIt)
{
    Grid grid;
    for (int k = 0; k < 6; ++k) {
        grid.lon.push_back(0.5 + k);
        grid.lat.push_back(-2.5 + k);
    }
    grid.z.assign(36, 10.0);
    const std::vector<Ring> rings = traceRegions(grid, 0);
    ASSERT_EQ(rings.size(), 1u);
    std::vector<Segment> segments;
    for (Ring ring : rings) {
        densifyCuts(ring, 1.0);
        appendRing(ring, segments);
    }
    ASSERT_FALSE(segments.empty());
    for (const Segment& s : segments)
        EXPECT_EQ(s.m, 0);
    // The frame lies half a node outside: on x = 0 and 6, y = -3 and 3.
    EXPECT_TRUE(filled(segments, QPointF(0.1, 0)));
    EXPECT_TRUE(filled(segments, QPointF(5.9, 1)));
    EXPECT_TRUE(filled(segments, QPointF(3, -2.95)));
    EXPECT_FALSE(filled(segments, QPointF(3, 3.05)));
}

TEST(MapResourceConversionTest, WrittenFilesReadBackThroughTheDrawingReader)
{
    std::vector<Segment> segments;
    appendRing(uncutRing(circle(QPointF(100, 0), 20, 5000)), segments);
    appendLine({{1, 1}, {2, 2}, {3, 1}}, segments);
    QTemporaryDir dir;
    const QString cdt = dir.filePath("Layer.cdt");
    ASSERT_TRUE(writeBytes(cdt, cdtBytes(segments)));
    ASSERT_TRUE(writeBytes(dir.filePath("Layer.cdi"), cdiBytes(segments)));
    checkLayerFile(cdt);
    const std::vector<ReadSegment> read = readLayerFile(cdt);
    ASSERT_EQ(read.size(), segments.size());
    EXPECT_EQ(read.back().m, 3);
    EXPECT_EQ(read.back().points[1], QPointF(2, 2));
}

TEST(MapResourceConversionTest, SummaryHoldsTheExtremesOfTheNineNodesOfEachCell)
{
    Grid grid;
    for (int k = 0; k < 1080; ++k)
        grid.lon.push_back((2 * k + 1) / 6.0);
    for (int j = 0; j < 540; ++j)
        grid.lat.push_back(-90 + (2 * j + 1) / 6.0);
    grid.z.assign(1080 * 540, 0.0);
    // Cell row 100 (10..11 N), column 20 (20..21 E): nodes 300..302 by 60..62.
    grid.z[size_t(300) * 1080 + 60] = -4321;
    grid.z[size_t(302) * 1080 + 62] = 1234.4;
    grid.z[size_t(303) * 1080 + 62] = 9000; // the next row up
    const QByteArray bytes = elevationSummary(grid);
    ASSERT_EQ(bytes.size(), 259202);
    auto at = [&](int offset) {
        qint16 v = 0;
        std::memcpy(&v, bytes.constData() + offset, 2);
        return v;
    };
    const int cell = 100 * 360 + 20;
    EXPECT_EQ(at(0), 1);
    EXPECT_EQ(at(2 + 2 * cell), -4321);
    EXPECT_EQ(at(2 + 129600 + 2 * cell), 1234);
    EXPECT_EQ(at(2 + 129600 + 2 * (cell + 360)), 9000);
    EXPECT_EQ(at(2 + 2 * (cell + 360)), 0);
}
