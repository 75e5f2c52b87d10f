/*
 * Builds contour polygons node by node and moves them to and from files, keeping beside the one
 * node list the runs of nodes that are to be stroked. addNode fills the list and tracks the run in
 * progress; endPolygon must follow the last node, or a run that reaches the end is never recorded.
 * The readers replace the whole content and leave the polygon empty when a record fails. Given a
 * map, they project each node as it is read, while the writers turn a copy back to
 * longitude/latitude, so saving does not alter the polygon.
 */
#include "gobjects/RSegmentedPolygon.h"

#include "drawing/RColorScale.h"
#include "gobjects/ContourFileValues.h"
#include "gobjects/RContour.h"
#include "maps/RGeographicMap.h"
#include "util/RMemArea.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {
using contourfile::bytesLeft;
using contourfile::readValue;
using contourfile::reverseBytes;

// Truncated toward zero and kept inside the 32-bit range, so far or undefined nodes cannot overflow.
int32_t fileInteger(double coordinate, double offset, double inverseStep)
{
    const double v = std::trunc((coordinate - offset) * inverseStep);
    // The negated test also catches NaN, which fails every comparison and becomes 0. The cast
    // below then sees only values that fit, since converting an out-of-range double to an integer
    // is undefined.
    if (!(v > INT32_MIN))
        return v != v ? 0 : INT32_MIN;
    return v < INT32_MAX ? int32_t(v) : INT32_MAX;
}

// A segment needs two nodes to make a line. The end is added up in 64 bits because a start near
// the int limit would overflow. With n = 10, start 8 and count 2 fit, but start 9 and count 2 do
// not.
bool segmentsFit(const std::vector<int>& starts, const std::vector<int>& counts, int n)
{
    for (size_t k = 0; k < starts.size(); ++k) {
        if (starts[k] < 0 || counts[k] < 2 || int64_t(starts[k]) + counts[k] > n)
            return false;
    }
    return true;
}

// The m start and count pairs that readPair gives; false when one cannot be read or a segment
// does not lie inside the n points.
template<typename ReadPair>
bool readSegments(std::vector<int>& starts, std::vector<int>& counts, int m, int n, ReadPair readPair)
{
    // Callers must check m against the bytes left first, or a damaged count would reserve a huge
    // array. On failure the arrays keep what was read so far, so callers clear the polygon.
    starts.reserve(size_t(m));
    counts.reserve(size_t(m));
    for (int k = 0; k < m; ++k) {
        int start = 0, count = 0;
        if (!readPair(start, count))
            return false;
        starts.push_back(start);
        counts.push_back(count);
    }
    return segmentsFit(starts, counts, n);
}

// The nodes as longitude/latitude when a map is given.
QPolygonF unprojected(const QPolygonF& nodes, RGeographicMap* map)
{
    QPolygonF copy = nodes;
    if (map)
        map->unproject(copy);
    return copy;
}

void writePoints(FILE* file, const QPointF* points, int n)
{
    for (int k = 0; k < n; ++k)
        std::fprintf(file, "%g %g\n", points[k].x(), points[k].y());
}
} // namespace

// Without a scale -2 comes back unchanged, as does every other colour, -1 for none included.
double contourColor(double color, double level, const RColorScale* scale)
{
    return color == -2 && scale ? scale->colorfIndex(level) : color;
}

// The state of an open segment is copied too, so addNode can carry on in the copy where the source
// stopped.
RSegmentedPolygon::RSegmentedPolygon(const RSegmentedPolygon& other)
    : points(other.points), segmentStarts(other.segmentStarts), segmentCounts(other.segmentCounts),
      openStart(other.openStart), openCount(other.openCount), segmentOpen(other.segmentOpen)
{
}

void RSegmentedPolygon::clear()
{
    points.clear();
    segmentStarts.clear();
    segmentCounts.clear();
    // The tolerances are settings, not content, and survive a clear.
    openStart = -1;
    openCount = -1;
    segmentOpen = false;
}

void RSegmentedPolygon::addNode(QPointF point, bool stroke)
{
    const int n = points.size();
    bool replace = false;
    if (n >= 2) {
        const QPointF& last = points.at(n - 1);
        const QPointF& before = points.at(n - 2);
        const double dx1 = point.x() - last.x(), dy1 = point.y() - last.y();
        const double dx2 = point.x() - before.x(), dy2 = point.y() - before.y();
        // On an unstroked run along one axis the middle node adds nothing to the fill: (0,0),
        // (0,1), (0,2) becomes (0,0), (0,2). The shared coordinate must match exactly; the
        // tolerance only limits the distance from the node before the last.
        if (!segmentOpen && !stroke) {
            replace = (dx1 == 0 && dx2 == 0 && std::fabs(dy2) < verticalTolerance)
                || (dy1 == 0 && dy2 == 0 && std::fabs(dx2) < horizontalTolerance);
        } else if (segmentOpen && stroke) {
            // A stroked line that goes from a to b and straight back to a would show a spike.
            // Overwriting b with the new node removes it and leaves a twice.
            replace = std::fabs(dy2) < yCoincidence && std::fabs(dx2) < xCoincidence;
        }
    }
    if (segmentOpen && !stroke) {
        segmentOpen = false;
        // A single stroked node makes no line and is dropped. The unstroked node that ends the run
        // is not counted in it.
        if (openCount >= 2) {
            segmentStarts.push_back(openStart);
            segmentCounts.push_back(openCount);
        }
    } else if (!segmentOpen && stroke) {
        segmentOpen = true;
        // The new node will get index n, because a change between stroked and unstroked never
        // replaces a node; both replace cases need the open state and the flag to agree.
        openStart = n;
        openCount = 0;
    }
    // A replacement leaves the number of points as it was, so the count must stay too, or the
    // segment would reach past its nodes.
    if (segmentOpen && !replace)
        ++openCount;
    if (replace)
        points[n - 1] = point;
    else
        points.append(point);
}

void RSegmentedPolygon::endPolygon()
{
    if (segmentOpen && openCount >= 2) {
        segmentStarts.push_back(openStart);
        segmentCounts.push_back(openCount);
    }
    segmentOpen = false;
    openStart = -1;
    openCount = -1;
}

// Compares totals only: 10 nodes with segments of 4 and 3 leave 3 unstroked. This relies on
// segments that do not overlap, as addNode makes them.
bool RSegmentedPolygon::hasNonStrokeSegments() const
{
    int64_t stroked = 0;
    for (int count : segmentCounts)
        stroked += count;
    return stroked < points.size();
}

QPolygonF RSegmentedPolygon::strokeSegment(int k) const
{
    const QPointF* first = strokeSegmentData(k);
    if (!first)
        return QPolygonF();
    // The arrays are public, so the count is limited to the nodes that follow the start, and a
    // negative one gives an empty polygon.
    const int available = int(points.constData() + points.size() - first);
    QPolygonF segment;
    const int count = std::max(0, std::min(segmentCounts[size_t(k)], available));
    segment.reserve(count);
    for (int i = 0; i < count; ++i)
        segment.append(first[i]);
    return segment;
}

// The pointer leads into the storage of points and is valid only until points is changed.
const QPointF* RSegmentedPolygon::strokeSegmentData(int k) const
{
    if (k < 0 || k >= static_cast<int>(segmentCounts.size()) || k >= static_cast<int>(segmentStarts.size()))
        return nullptr;
    const int start = segmentStarts[size_t(k)];
    if (start < 0 || start >= points.size())
        return nullptr;
    return points.constData() + start;
}

void RSegmentedPolygon::adjustXCoords(double dx)
{
    for (QPointF& point : points)
        point.rx() += dx;
}

void RSegmentedPolygon::project(RGeographicMap* map)
{
    if (map && map->mapType() != RGeographicMap::DefaultProjection)
        map->project(points);
}

void RSegmentedPolygon::setMergeTolerances(double horizontal, double vertical)
{
    horizontalTolerance = horizontal;
    verticalTolerance = vertical;
}

void RSegmentedPolygon::setCoincidenceTolerances(double x, double y)
{
    xCoincidence = x;
    yCoincidence = y;
}

int RSegmentedPolygon::readAscii(FILE* file, RGeographicMap* map)
{
    clear();
    int n = 0;
    if (std::fscanf(file, "%d", &n) != 1 || n < 3)
        return 0;
    // A node line takes at least four characters ("0 0\n").
    if (int64_t(n) * 4 > bytesLeft(file))
        return 0;
    points.reserve(n);
    for (int k = 0; k < n; ++k) {
        double x = 0, y = 0;
        if (std::fscanf(file, "%lg %lg", &x, &y) != 2) {
            clear();
            return 0;
        }
        if (map)
            map->project(x, y);
        points.append(QPointF(x, y));
    }
    int m = 0;
    // A pair takes at least four characters with its separator, so this bounds m before the arrays
    // are reserved.
    if (std::fscanf(file, "%d", &m) != 1 || m < 0 || int64_t(m) * 4 > bytesLeft(file)) {
        clear();
        return 0;
    }
    const bool read = readSegments(segmentStarts, segmentCounts, m, n, [file](int& start, int& count) {
        return std::fscanf(file, "%d %d", &start, &count) == 2;
    });
    if (!read) {
        clear();
        return 0;
    }
    return n;
}

// The record holds the node count, step and offset for x, then for y, all x integers, all y
// integers, the segment count and the segment pairs. write produces the same order, so both must
// change together.
int RSegmentedPolygon::readBinary(FILE* file, bool swap, RMemArea* area, RGeographicMap* map)
{
    clear();
    if (!area)
        return 0;
    int32_t n = 0;
    if (!readValue(file, n, swap) || n < 3)
        return 0;
    // The four doubles and both integer arrays must be in the file before anything is reserved.
    if (n > INT_MAX / 8 || 32 + int64_t(n) * 8 > bytesLeft(file))
        return 0;
    area->request(0, 4 * n);
    area->request(1, 4 * n);
    auto* xs = reinterpret_cast<int32_t*>(area->regionAddress(0));
    auto* ys = reinterpret_cast<int32_t*>(area->regionAddress(1));
    double xStep = 0, xOffset = 0, yStep = 0, yOffset = 0;
    if (!xs || !ys || !readValue(file, xStep, swap) || !readValue(file, xOffset, swap) || !readValue(file, yStep, swap)
        || !readValue(file, yOffset, swap) || std::fread(xs, 4, size_t(n), file) != size_t(n)
        || std::fread(ys, 4, size_t(n), file) != size_t(n)) {
        // Nothing has been added to points yet, so only the buffers need clearing.
        area->clear();
        return 0;
    }
    points.reserve(n);
    for (int32_t k = 0; k < n; ++k) {
        if (swap) {
            reverseBytes(xs[k]);
            reverseBytes(ys[k]);
        }
        // With step 0.5 and offset 10 a stored 7 gives 13.5. The bytes must be reversed before
        // this.
        double x = xs[k] * xStep + xOffset;
        double y = ys[k] * yStep + yOffset;
        if (map)
            map->project(x, y);
        points.append(QPointF(x, y));
    }
    area->clear();
    int32_t m = 0;
    if (!readValue(file, m, swap) || m < 0 || int64_t(m) * 8 > bytesLeft(file)) {
        clear();
        return 0;
    }
    const bool read = readSegments(segmentStarts, segmentCounts, m, n, [file, swap](int& start, int& count) {
        return readValue(file, start, swap) && readValue(file, count, swap);
    });
    if (!read) {
        clear();
        return 0;
    }
    return n;
}

void RSegmentedPolygon::write(FILE* file, bool binary, RGeographicMap* map, double xStep, double xOffset,
                              double yStep, double yOffset) const
{
    const int n = points.size();
    // Both readers reject records of fewer than 3 points.
    if (n < 3)
        return;
    const QPolygonF nodes = unprojected(points, map);
    const int32_t m = int32_t(std::min(segmentStarts.size(), segmentCounts.size()));
    if (!binary) {
        std::fprintf(file, "%d\n", n);
        writePoints(file, nodes.constData(), n);
        std::fprintf(file, "%d\n", m);
        for (int32_t k = 0; k < m; ++k)
            std::fprintf(file, "%d %d\n", segmentStarts[size_t(k)], segmentCounts[size_t(k)]);
        return;
    }
    const int32_t count = n;
    std::fwrite(&count, 4, 1, file);
    const double steps[4] = {xStep, xOffset, yStep, yOffset};
    std::fwrite(steps, 8, 4, file);
    // All x values come first and all y values after them, so one write gives the two arrays in
    // the order readBinary expects.
    std::vector<int32_t> integers(size_t(n) * 2);
    const double xInverse = 1 / xStep, yInverse = 1 / yStep;
    for (int k = 0; k < n; ++k) {
        // Truncation loses up to one step: with step 0.5 and offset 0, 1.3 becomes 2 and is read
        // back as 1.0.
        integers[size_t(k)] = fileInteger(nodes.at(k).x(), xOffset, xInverse);
        integers[size_t(n + k)] = fileInteger(nodes.at(k).y(), yOffset, yInverse);
    }
    std::fwrite(integers.data(), 4, integers.size(), file);
    std::fwrite(&m, 4, 1, file);
    for (int32_t k = 0; k < m; ++k) {
        const int32_t pair[2] = {segmentStarts[size_t(k)], segmentCounts[size_t(k)]};
        std::fwrite(pair, 4, 2, file);
    }
}

// The outline covers all nodes, unstroked pieces included, because both counts are n. The line
// width is fixed at 0, while the polylines take theirs from spec.
void RSegmentedPolygon::saveAsGObjPolygon(FILE* file, const RContourSpec& spec, RGeographicMap* map,
                                          RColorScale* scale) const
{
    const int n = points.size();
    std::fprintf(file,
                 ":POLYGON\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\ndoSmooth=0\nLineColor=%d\nLineType=%d\n"
                 "LineWidth=0\nFillColor=%d\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\n"
                 "SymbolSizeAtEnd=1\nnPts=%d\nnStrokePts=%d\n",
                 int(contourColor(spec.lineColor, spec.level, scale)), int(spec.lineStyle),
                 int(contourColor(spec.fillColor, spec.level, scale)), n, n);
    const QPolygonF nodes = unprojected(points, map);
    writePoints(file, nodes.constData(), n);
}

void RSegmentedPolygon::saveAsGObjPolyline(FILE* file, const RContourSpec& spec, RGeographicMap* map,
                                           RColorScale* scale) const
{
    const int line = int(contourColor(spec.lineColor, spec.level, scale));
    const int segments = int(std::min(segmentStarts.size(), segmentCounts.size()));
    for (int k = 0; k < segments; ++k) {
        // strokeSegment returns a copy, so each segment is unprojected without touching points.
        // The counts written come from this copy and match the lines that follow.
        const QPolygonF nodes = unprojected(strokeSegment(k), map);
        std::fprintf(file,
                     ":POLYLINE\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\ndoSmooth=0\nLineColor=%d\nLineType=%d\n"
                     "LineWidth=%d\nFillColor=-1\nSymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\n"
                     "SymbolSizeAtEnd=1\nnPts=%d\nnStrokePts=%d\n",
                     line, int(spec.lineStyle), int(spec.lineWidth), nodes.size(), nodes.size());
        writePoints(file, nodes.constData(), nodes.size());
    }
}
