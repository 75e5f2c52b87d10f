/*
 * Checks how nodes flagged as stroked or not become a polygon with stroked segments, and how such
 * polygons survive storage. Nodes are added in order and the polygon is ended before its segments
 * are examined. Files in a temporary directory then carry it through text and binary records, with
 * malformed text that must be turned down, and through the graphics object format, which is
 * compared byte for byte. Each file is closed after writing and opened anew for reading.
 */
#include "TestFiles.h"
#include "gobjects/RContour.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"
#include "util/RMemArea.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
struct Node
{
    double x;
    double y;
    bool stroke;
};

// Lets unique_ptr close the file at the end of a scope. unique_ptr does not call its deleter for a
// null pointer, so a failed fopen needs no special treatment here.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Returns an empty holder when fopen fails. The path is encoded the way the platform expects for
// file names.
File openFile(const QString& path, const char* mode)
{
    return File(std::fopen(QFile::encodeName(path).constData(), mode));
}

// Adds the nodes in the given order and then ends the polygon, so the segments can be read from
// the result.
RSegmentedPolygon built(const std::vector<Node>& nodes)
{
    RSegmentedPolygon polygon;
    for (const Node& n : nodes)
        polygon.addNode(QPointF(n.x, n.y), n.stroke);
    polygon.endPolygon();
    return polygon;
}
} // namespace

// A segment is a run of at least two stroked nodes, given by its first index and its length. In
// the second case nodes 0 to 2 and 5 to 7 are stroked, giving starts 0, 5 and counts 3, 3. One
// stroked node between unstroked ones makes no segment.
TEST(SegmentedPolygon, NodesGroupIntoStrokedSegments)
{
    struct
    {
        const char* name;
        std::vector<Node> nodes;
        std::vector<QPointF> points;
        // Indices into points after merging, paired by position with counts.
        std::vector<int> starts;
        std::vector<int> counts;
        bool nonStroke;
    } cases[] = {
        {"all stroked", {{0, 0, true}, {1, 0, true}, {1, 1, true}}, {{0, 0}, {1, 0}, {1, 1}}, {0}, {3}, false},
        {"three, two off, three",
         {{0, 0, true}, {1, 1, true}, {2, 3, true}, {4, 4, false}, {5, 6, false}, {7, 7, true}, {8, 9, true},
          {10, 10, true}},
         {{0, 0}, {1, 1}, {2, 3}, {4, 4}, {5, 6}, {7, 7}, {8, 9}, {10, 10}},
         {0, 5},
         {3, 3},
         true},
        {"single stroked node", {{0, 0, false}, {1, 1, true}, {2, 3, false}}, {{0, 0}, {1, 1}, {2, 3}}, {}, {}, true},
        // Unstroked runs along a vertical or horizontal line keep the first and the latest node.
        {"vertical run", {{0, 0, false}, {0, 1, false}, {0, 2, false}, {0, 3, false}}, {{0, 0}, {0, 3}}, {}, {}, true},
        {"horizontal run", {{0, 5, false}, {1, 5, false}, {2, 5, false}, {3, 5, false}}, {{0, 5}, {3, 5}}, {}, {}, true},
        // A stroked run that returns to the node before the last replaces the last.
        {"stroked return", {{0, 0, true}, {1, 0, true}, {0, 0, true}}, {{0, 0}, {0, 0}}, {0}, {2}, false},
    };
    for (const auto& c : cases) {
        const RSegmentedPolygon p = built(c.nodes);
        EXPECT_EQ(std::vector<QPointF>(p.points.begin(), p.points.end()), c.points) << c.name;
        EXPECT_EQ(p.segmentStarts, c.starts) << c.name;
        EXPECT_EQ(p.segmentCounts, c.counts) << c.name;
        EXPECT_EQ(p.hasNonStrokeSegments(), c.nonStroke) << c.name;
        const int segments = int(c.counts.size());
        // The number of segments is one past the last valid index, and asking for it yields an
        // empty result or null.
        EXPECT_TRUE(p.strokeSegment(segments).isEmpty()) << c.name;
        EXPECT_EQ(p.strokeSegmentData(segments), nullptr) << c.name;
        // Cases without segments have no counts[0] to compare with.
        if (segments)
            EXPECT_EQ(p.strokeSegment(0).size(), c.counts[0]) << c.name;
    }
    // Zero merge tolerances keep every node.
    RSegmentedPolygon kept;
    // Set before the first node is added. With the default tolerances this vertical unstroked run
    // would shrink to its first and latest node, as in the table above.
    kept.setMergeTolerances(0, 0);
    for (double y : {0.0, 1.0, 2.0})
        kept.addNode(QPointF(0, y), false);
    EXPECT_EQ(kept.points.size(), 3);
    // The plain map projects nothing; shifting moves every node.
    RGeographicMap plain(-180, 180, -90, 90);
    RSegmentedPolygon shifted = built({{10, 20, true}, {30, 40, true}});
    shifted.project(&plain);
    // The shift is added to x alone: 30 - 360 = -330, while y stays at 40.
    shifted.adjustXCoords(-360);
    EXPECT_EQ(shifted.points.at(1), QPointF(-330, 40));
}

TEST(SegmentedPolygon, RecordsRoundTripAndShortRecordsAreRejected)
{
    QTemporaryDir dir;
    // Each coordinate is a multiple of the 0.25 step used for writing, for example 10.75 = 43 *
    // 0.25, so the binary record loses nothing and the points can be compared exactly.
    const RSegmentedPolygon original
        = built({{0.5, 1.25, false}, {10.75, 1.25, true}, {10.75, 20.5, true}, {0.5, 20.5, true}, {0.5, 1.25, false}});
    // Makes sure that the record holds a segment that neither starts at node 0 nor reaches the
    // last one.
    ASSERT_EQ(original.segmentStarts, std::vector<int>{1});
    for (bool binary : {false, true}) {
        const QString path = dir.filePath(binary ? "record.bin" : "record.txt");
        {
            File out = openFile(path, "wb");
            original.write(out.get(), binary, nullptr, 0.25, 0, 0.25, 0);
        }
        File in = openFile(path, "rb");
        RSegmentedPolygon read;
        RMemArea area;
        const int n = binary ? read.readBinary(in.get(), false, &area, nullptr) : read.readAscii(in.get(), nullptr);
        EXPECT_EQ(n, 5) << binary;
        EXPECT_EQ(read.points, original.points) << binary;
        EXPECT_EQ(read.segmentStarts, original.segmentStarts) << binary;
        EXPECT_EQ(read.segmentCounts, original.segmentCounts) << binary;
        // Binary reading needs a scratch area.
        std::rewind(in.get());
        if (binary)
            EXPECT_EQ(read.readBinary(in.get(), false, nullptr, nullptr), 0);
    }
    // The writer truncates toward zero on the step grid.
    const QString truncated = dir.filePath("truncated.bin");
    {
        File out = openFile(truncated, "wb");
        // With a step of 1 and no offset, 0.7 and -0.7 both become 0 and 1.9 becomes 1. Rounding
        // down would turn -0.7 into -1, and rounding to nearest would turn 1.9 into 2.
        built({{0.7, -0.7, true}, {1.9, 0, true}, {0, 1, true}}).write(out.get(), true, nullptr, 1, 0, 1, 0);
    }
    {
        File in = openFile(truncated, "rb");
        RSegmentedPolygon read;
        RMemArea area;
        ASSERT_EQ(read.readBinary(in.get(), false, &area, nullptr), 3);
        EXPECT_EQ(read.points.at(0), QPointF(0, 0));
        EXPECT_EQ(read.points.at(1), QPointF(1, 0));
    }
    // The text is a point count, the points, a segment count and then a start and a length for
    // each segment. Fewer than three points are rejected, and so is a segment that leaves the
    // points: start 1 with length 3 needs four of them. Huge counts must fail instead of being
    // believed.
    struct
    {
        const char* name;
        QByteArray text;
        // Both the expected return value and the number of points held afterwards; 0 stands for a
        // rejected record.
        int points;
    } texts[] = {
        {"two points", "2\n0 0\n1 0\n0\n", 0},
        {"three points", "3\n0 0\n1 0\n1 1\n1\n0 3\n", 3},
        {"segment past the end", "3\n0 0\n1 0\n1 1\n1\n1 3\n", 0},
        {"segment of one node", "3\n0 0\n1 0\n1 1\n1\n0 1\n", 0},
        {"negative start", "3\n0 0\n1 0\n1 1\n1\n-1 2\n", 0},
        {"count beyond the file", "2000000000\n0 0\n", 0},
        {"segments beyond the file", "3\n0 0\n1 0\n1 1\n900000000\n0 3\n", 0},
        {"no number", "x\n", 0},
    };
    for (const auto& t : texts) {
        const QString path = dir.filePath("t.txt");
        writeFile(path, t.text);
        File in = openFile(path, "rb");
        RSegmentedPolygon read;
        EXPECT_EQ(read.readAscii(in.get(), nullptr), t.points) << t.name;
        // A rejected record must not leave the points read before the error behind.
        EXPECT_EQ(read.points.size(), t.points) << t.name;
    }
}

// The same polygon is saved twice into one file. As a polygon it has all five points, the fill
// colour 7 and line width 0; as a polyline it has just the stroked nodes 1 and 2, line width 3 and
// no fill. The comparison covers the whole file, so the order of the keys and the line breaks
// count too.
TEST(SegmentedPolygon, GraphicsObjectRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("contour.gob");
    RSegmentedPolygon p = built({{0, 0, false}, {1, 0, true}, {1, 1, true}, {0, 1, false}, {0, 0, false}});
    const RContourSpec spec(2.5, 3, lsDashed, lwMedium, 1, 0, 10, 7);
    {
        File out = openFile(path, "wb");
        p.saveAsGObjPolygon(out.get(), spec, nullptr, nullptr);
        p.saveAsGObjPolyline(out.get(), spec, nullptr, nullptr);
    }
    EXPECT_EQ(fileBytes(path),
              QByteArray(":POLYGON\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\ndoSmooth=0\nLineColor=3\nLineType=1\n"
                         "LineWidth=0\nFillColor=7\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\n"
                         "SymbolSizeAtEnd=1\nnPts=5\nnStrokePts=5\n0 0\n1 0\n1 1\n0 1\n0 0\n"
                         ":POLYLINE\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\ndoSmooth=0\nLineColor=3\nLineType=1\n"
                         "LineWidth=3\nFillColor=-1\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\n"
                         "SymbolSizeAtEnd=1\nnPts=2\nnStrokePts=2\n1 0\n1 1\n"));
}
