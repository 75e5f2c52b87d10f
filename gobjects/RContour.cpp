/*
 * Traces closed rings around the parts of a grid above one level, and reads, writes, projects and
 * filters such rings. constructPath drives the tracing: setGs lists the crossed grid edges in a
 * fixed order, firstFrom picks a start, findNextGs steps on from edge to edge through findGs, and
 * addPoint puts each crossing on the newest polygon. Traced edges are only marked Used, and packGs
 * drops them between rings, because the searches rely on the list's order. The grid arrays are
 * borrowed and z is altered by tracing, while the polygons are owned and deleted by clear.
 */
#include "gobjects/RContour.h"

#include "util/QEL.h"
#include "datawindows/RField.h"
#include "gobjects/ContourFileValues.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
// Cannot be -1: findGs compares i and j with the same value, and -1 is a valid index for frame
// edges.
constexpr int none = QEL::missINT32;
constexpr int growthStep = 10000;
constexpr int16_t levelTag = 21571;

// Lets unique_ptr close the file on every return path; it does not call the deleter for a null
// pointer.
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
} // namespace

// Width comes before style here but after it in RContourSpec, so the two change places in the
// call. The fill colour -1 means no fill.
RContour::RContour(double level, double lineColor, LineWidth width, LineStyle style, int labelCount,
                   double labelColor, double fontSize)
    : contourSpec(level, lineColor, style, width, labelCount, labelColor, fontSize, -1)
{
}

RContour::RContour(RField* field, double level, double lineColor, LineWidth width, LineStyle style, int labelCount,
                   double labelColor, double fontSize)
    : RContour(level, lineColor, width, style, labelCount, labelColor, fontSize)
{
    setGrid(field);
    constructPath();
}

RContour::RContour(RField* field, const RContourSpec& spec)
    : contourSpec(spec)
{
    setGrid(field);
    constructPath();
}

RContour::RContour(double* x, int nx, double* y, int ny, double* z, const RContourSpec& spec)
    : contourSpec(spec), z(z), nx(nx), ny(ny), x(x), y(y)
{
    constructPath();
}

// The result of read is dropped, so after a failure the object simply has no polygons.
RContour::RContour(const QString& path, int binary, RGeographicMap* map)
{
    read(path, binary, map);
}

RContour::~RContour()
{
    clear();
}

// Keeps the field's own arrays without copying them, so the field must outlive any later
// constructPath, and the level adjustment in setGs changes its estimates. With a null field z
// stays null in a new object and constructPath yields no polygons.
void RContour::setGrid(RField* field)
{
    if (!field)
        return;
    z = field->estimate;
    nx = field->nx;
    ny = field->ny;
    x = field->xNodes;
    y = field->yNodes;
}

void RContour::addPolygon(RSegmentedPolygon* polygon)
{
    if (polygon)
        polygonList.push_back(polygon);
}

// Leaves the stored polygons in longitude/latitude, unlike project. Both outputs are emptied
// first, so a null map gives empty lists.
void RContour::projectAcrossSeam(RGeographicMap* map, QVector<QPolygonF>& rings, QVector<QPolygonF>& strokes) const
{
    rings.clear();
    strokes.clear();
    if (!map)
        return;
    QVector<QPolygonF> pieces;
    std::vector<DPoint> path;
    auto add = [&](const QPolygonF& points, bool ring, QVector<QPolygonF>& into) {
        path.resize(size_t(points.size()));
        for (int k = 0; k < points.size(); ++k)
            path[size_t(k)] = {points[k].x(), points[k].y()};
        // On true the map has delivered the projected pieces; otherwise the path is projected
        // whole, on a copy, since points may belong to the polygon.
        if (map->projectAcrossSeam(path.data(), int(path.size()), ring, pieces)) {
            into << pieces;
            return;
        }
        QPolygonF whole = points;
        map->project(whole);
        into << whole;
    };
    for (const RSegmentedPolygon* polygon : polygonList) {
        add(polygon->points, true, rings);
        for (int k = 0; k < int(polygon->segmentStarts.size()); ++k)
            add(polygon->strokeSegment(k), false, strokes);
    }
}

void RContour::clear()
{
    for (RSegmentedPolygon* polygon : polygonList)
        delete polygon;
    polygonList.clear();
}

// The caller must replace its pointer with the result, even on failure, because the old block is
// then already freed. The first test also keeps count + more within 32 bits. count is ignored for
// a null array and changes only on success.
ContourGridSegment* RContour::allocGs(ContourGridSegment* segments, int& count, int more)
{
    if (more <= 0 || count > INT32_MAX - more) {
        std::free(segments);
        return nullptr;
    }
    const size_t entries = size_t(segments ? count : 0) + size_t(more);
    auto* grown = static_cast<ContourGridSegment*>(std::realloc(segments, entries * sizeof(ContourGridSegment)));
    if (!grown) {
        std::free(segments);
        return nullptr;
    }
    count = int(entries);
    return grown;
}

ContourGridSegment* RContour::setGs(int* count)
{
    *count = 0;
    // The frame points need a node spacing on each axis.
    if (!z || !x || !y || nx < 2 || ny < 2)
        return nullptr;
    const double level = contourSpec.level;
    const int64_t nodes = int64_t(nx) * ny;
    // A node exactly on the level would make the product in crossed zero, so its edges would be
    // missing and rings would break. Scaling moves the value towards zero: at level 5 it becomes
    // 4.9999999995, just below, and at level -5 it becomes -4.9999999995, just above. Zero cannot
    // be moved by scaling, hence the subtraction.
    for (int64_t k = 0; k < nodes; ++k) {
        if (z[k] == level)
            z[k] = level != 0 ? z[k] * 0.9999999999 : z[k] - 1.000000082740371e-10;
    }
    int capacity = 0;
    ContourGridSegment* segments = allocGs(nullptr, capacity, growthStep);
    int n = 0;
    // After a failed growth segments is null and further calls do nothing; the outer loop then
    // stops at the end of the row.
    auto append = [&](int i, int j, uint8_t kind) {
        if (!segments)
            return;
        if (n == capacity)
            segments = allocGs(segments, capacity, growthStep);
        if (segments)
            segments[n++] = ContourGridSegment{i, j, kind};
    };
    // True only when the two nodes lie strictly on opposite sides of the level.
    auto crossed = [level](double a, double b) { return (b - level) * (a - level) < 0; };
    // Starts at -1 to include the frame. Row -1 gives only Y edges and column -1 only X edges. A
    // frame edge counts as crossed when its one real node is above the level, since the frame is
    // taken as below. This loop order is the sort order findGs bisects on.
    for (int j = -1; j <= ny - 1 && segments; ++j) {
        for (int i = -1; i <= nx - 1; ++i) {
            if (j >= 0) {
                const bool xCrossed = i == -1 ? value(0, j) > level
                    : i == nx - 1              ? value(nx - 1, j) > level
                                               : crossed(value(i, j), value(i + 1, j));
                if (xCrossed)
                    append(i, j, ContourGridSegment::XEdge);
            }
            if (i >= 0) {
                const bool yCrossed = j == -1 ? value(i, 0) > level
                    : j == ny - 1              ? value(i, ny - 1) > level
                                               : crossed(value(i, j), value(i, j + 1));
                if (yCrossed)
                    append(i, j, ContourGridSegment::YEdge);
            }
        }
    }
    if (!segments)
        return nullptr;
    *count = n;
    return segments;
}

bool RContour::isFrame(const ContourGridSegment& s) const
{
    return (s.kind == ContourGridSegment::YEdge && (s.j == -1 || s.j == ny - 1))
        || (s.kind == ContourGridSegment::XEdge && (s.i == -1 || s.i == nx - 1));
}

int RContour::firstFrom(const ContourGridSegment* segments, int n, int noneValue, int& frameFrom,
                        int& usedFrom) const
{
    // Used edges never become free again, so both searches may go on from where they stopped.
    while (frameFrom < n && !isFrame(segments[frameFrom]))
        ++frameFrom;
    // Rings touching the frame are therefore all started before any ring inside the grid. Both
    // start indexes refer to the current array and must go back to 0 after packGs.
    if (frameFrom < n)
        return frameFrom;
    while (usedFrom < n && segments[usedFrom].kind == ContourGridSegment::Used)
        ++usedFrom;
    return usedFrom < n ? usedFrom : noneValue;
}

int RContour::findFirstGs(const ContourGridSegment* segments, int n, int noneValue) const
{
    int frameFrom = 0, usedFrom = 0;
    return firstFrom(segments, n, noneValue, frameFrom, usedFrom);
}

// Edges marked Used keep their i and j, so the order needed for the bisection survives tracing;
// they just match no kind. A window that is empty after clamping returns noneValue without reading
// the array.
int RContour::findGs(int i, int j, int kind, const ContourGridSegment* segments, int n, int from, int to,
                     int noneValue)
{
    if (kind == 0 || i == noneValue || j == noneValue || n <= 0)
        return noneValue;
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    // The edges stay in row, then column order (compaction keeps it), and each edge is there once: a
    // bisection finds what a scan of the window would, without walking windows two rows long.
    auto before = [i, j](const ContourGridSegment& s) { return s.j < j || (s.j == j && s.i < i); };
    int lo = from, hi = to + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(segments[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    // At most two entries share a node, the X edge and then the Y edge.
    for (int k = lo; k <= to && segments[k].i == i && segments[k].j == j; ++k) {
        if (segments[k].kind == kind)
            return k;
    }
    return noneValue;
}

int RContour::findNextGs(const ContourGridSegment* segments, int n, const ContourGridSegment& current, int a,
                         int noneValue) const
{
    const int i = current.i, j = current.j;
    // One row holds at most nx + 1 X edges and nx Y edges, so the same edge one row away is at
    // most 2 * nx + 1 entries off. Removing entries only shortens distances, so the windows hold
    // after packGs too.
    const int wide = 2 * nx + 3;
    struct Candidate
    {
        int i, j, kind, from, to;
    };
    Candidate candidates[3];
    if (current.kind == ContourGridSegment::XEdge) {
        // The direction keeps the higher node on the left, in index terms. With values 1 at i and
        // 5 at i + 1 and level 3, the trace goes towards j - 1. The tests for -1 and nx - 1 come
        // first because value must not be called for a frame node.
        const bool rising = i == -1 || (i != nx - 1 && value(i, j) < value(i + 1, j));
        if (rising) {
            // Into the cell below.
            candidates[0] = {i + 1, j - 1, ContourGridSegment::YEdge, a - wide, a - 1};
            candidates[1] = {i, j - 1, ContourGridSegment::XEdge, a - wide, a - 1};
            candidates[2] = {i, j - 1, ContourGridSegment::YEdge, a - 2 * nx - 9, a - 1};
        } else {
            // Into the cell above.
            candidates[0] = {i, j, ContourGridSegment::YEdge, a + 1, a + 1};
            candidates[1] = {i, j + 1, ContourGridSegment::XEdge, a + 1, a + wide};
            candidates[2] = {i + 1, j, ContourGridSegment::YEdge, a + 1, a + 4};
        }
    } else if (current.kind == ContourGridSegment::YEdge) {
        const bool rising = j == -1 || (j != ny - 1 && value(i, j) < value(i, j + 1));
        if (rising) {
            // Into the cell to the right.
            candidates[0] = {i, j + 1, ContourGridSegment::XEdge, a + 1, a + wide};
            candidates[1] = {i + 1, j, ContourGridSegment::YEdge, a + 1, a + 2};
            candidates[2] = {i, j, ContourGridSegment::XEdge, a - 1, a - 1};
        } else {
            // Into the cell to the left.
            candidates[0] = {i - 1, j, ContourGridSegment::XEdge, a - 3, a - 1};
            candidates[1] = {i - 1, j, ContourGridSegment::YEdge, a - 2, a - 1};
            candidates[2] = {i - 1, j + 1, ContourGridSegment::XEdge, a + 1, a + wide};
        }
    } else {
        return noneValue;
    }
    // The order matters when all four edges of a cell are crossed. Trying the left turn first
    // bends the line round the higher node beside it, so two high nodes on a diagonal are kept
    // apart rather than joined.
    for (const Candidate& c : candidates) {
        const int found = findGs(c.i, c.j, c.kind, segments, n, c.from, c.to, noneValue);
        if (found != noneValue)
            return found;
    }
    return noneValue;
}

int RContour::packGs(ContourGridSegment* segments, int n)
{
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        if (segments[k].kind != ContourGridSegment::Used)
            segments[kept++] = segments[k];
    }
    return kept;
}

// Frame points lie half a node spacing outside the grid: with x[0] = 10 and x[1] = 12 the left one
// is at 9. They are never stroked.
void RContour::addPoint(const ContourGridSegment& s)
{
    if (polygonList.empty())
        return;
    const double level = contourSpec.level;
    const int i = s.i, j = s.j;
    QPointF point;
    bool stroke = false;
    if (s.kind == ContourGridSegment::XEdge) {
        if (i == -1) {
            point = QPointF(x[0] - 0.5 * (x[1] - x[0]), y[j]);
        } else if (i == nx - 1) {
            point = QPointF(x[nx - 1] + 0.5 * (x[nx - 1] - x[nx - 2]), y[j]);
        } else {
            const double a = value(i, j), b = value(i + 1, j);
            // Linear interpolation: nodes at 10 and 20 with values 2 and 6 and level 3 give 10 +
            // 10 * 1 / 4 = 12.5. The divisor is not zero, as a crossed edge has different values
            // at its ends.
            point = QPointF(x[i] + (x[i + 1] - x[i]) * (level - a) / (b - a), y[j]);
            // An edge with an undefined node still gets a point, so that the ring closes for
            // filling, but the stretch is not a real contour line.
            stroke = a != QEL::missDOUBLE && b != QEL::missDOUBLE;
        }
    } else if (s.kind == ContourGridSegment::YEdge) {
        if (j == -1) {
            point = QPointF(x[i], y[0] - 0.5 * (y[1] - y[0]));
        } else if (j == ny - 1) {
            point = QPointF(x[i], y[ny - 1] + 0.5 * (y[ny - 1] - y[ny - 2]));
        } else {
            const double a = value(i, j), b = value(i, j + 1);
            point = QPointF(x[i], y[j] + (y[j + 1] - y[j]) * (level - a) / (b - a));
            stroke = a != QEL::missDOUBLE && b != QEL::missDOUBLE;
        }
    } else {
        return;
    }
    polygonList.back()->addNode(point, stroke);
}

void RContour::constructPath()
{
    clear();
    if (!z)
        return;
    int n = 0;
    ContourGridSegment* segments = setGs(&n);
    if (!segments)
        return;
    int used = 0;
    int frameFrom = 0, usedFrom = 0;
    // Every pass marks at least its starting edge as Used, so the loop ends.
    while (n > 0) {
        const int s = firstFrom(segments, n, none, frameFrom, usedFrom);
        if (s == none)
            break;
        polygonList.push_back(new RSegmentedPolygon);
        const ContourGridSegment first = segments[s];
        ContourGridSegment current = first;
        addPoint(current);
        segments[s].kind = ContourGridSegment::Used;
        ++used;
        int at = s;
        // The start is already marked Used here, so the trace cannot step back onto it; it stops
        // when none of the three candidates is free.
        for (int next = findNextGs(segments, n, current, at, none); next != none;
             next = findNextGs(segments, n, current, at, none)) {
            current = segments[next];
            addPoint(current);
            segments[next].kind = ContourGridSegment::Used;
            ++used;
            at = next;
        }
        // The ring closes on its first edge.
        segments[s].kind = first.kind;
        // With the start made available again, one more search from the last edge can reach it,
        // and its point is added a second time to close the ring.
        const int last = findNextGs(segments, n, current, at, none);
        if (last != none) {
            addPoint(segments[last]);
            segments[last].kind = ContourGridSegment::Used;
            if (last != s)
                ++used;
        }
        segments[s].kind = ContourGridSegment::Used;
        polygonList.back()->endPolygon();
        // Compacting once half the edges are used keeps the trace linear; the search windows only
        // shrink by it, so the rings are the same as with a compaction after every ring.
        if (2 * used >= n) {
            // Moves entries, so s, at and the search starts are invalid afterwards; this is why it
            // happens only between rings. With n = 10 it runs once 5 edges are used.
            n = packGs(segments, n);
            used = 0;
            frameFrom = 0;
            usedFrom = 0;
        }
    }
    std::free(segments);
}

int RContour::removeShortPolygons(int minPoints)
{
    int removed = 0;
    // Goes backwards so that erasing an entry does not shift those still to be visited.
    for (size_t k = polygonList.size(); k-- > 0;) {
        RSegmentedPolygon* polygon = polygonList[k];
        if (polygon->points.size() < minPoints && !polygon->hasNonStrokeSegments()) {
            delete polygon;
            polygonList.erase(polygonList.begin() + std::ptrdiff_t(k));
            ++removed;
        }
    }
    return removed;
}

void RContour::adjustXCoords(double dx)
{
    for (RSegmentedPolygon* polygon : polygonList)
        polygon->adjustXCoords(dx);
}

void RContour::project(RGeographicMap* map)
{
    for (RSegmentedPolygon* polygon : polygonList)
        polygon->project(map);
}

// The old polygons are gone even when the file cannot be opened.
bool RContour::read(const QString& path, int binary, RGeographicMap* map)
{
    clear();
    std::unique_ptr<FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file)
        return false;
    return read(file.get(), binary, map);
}

bool RContour::read(FILE* file, int binary, RGeographicMap* map)
{
    clear();
    double level = contourSpec.level;
    int32_t count = 0;
    bool swap = false;
    // The smallest record a count can stand for: a rejected point count alone, or "3" and a blank.
    int64_t smallestRecord = 2;
    if (binary) {
        int16_t tag = 0, version = 0;
        if (!contourfile::readValue(file, tag, false) || !contourfile::readValue(file, version, false))
            return false;
        // write stores version 1. Read in the other byte order, the bytes 00 01 become 256, which
        // is over 100 and so turns on swapping for the values that follow.
        swap = version > 100;
        if (!contourfile::readValue(file, level, swap) || !contourfile::readValue(file, count, swap))
            return false;
        smallestRecord = 4;
    } else if (std::fscanf(file, "%lg %d", &level, &count) != 2) {
        return false;
    }
    if (count < 1)
        return false;
    // Limits a count that the rest of the file cannot hold: with 40 bytes left, a binary record
    // stands for at most 10 polygons.
    count = int32_t(std::min<int64_t>(count, contourfile::bytesLeft(file) / smallestRecord));
    for (int32_t k = 0; k < count && !std::feof(file); ++k) {
        auto polygon = std::make_unique<RSegmentedPolygon>();
        const int points = binary ? polygon->readBinary(file, swap, &area, map) : polygon->readAscii(file, map);
        // A polygon with no points is not released and is deleted by its unique_ptr.
        if (points >= 1)
            polygonList.push_back(polygon.release());
    }
    // Set only here, so a failed read leaves the specification's level as it was.
    contourSpec.level = level;
    return true;
}

int RContour::write(FILE* file, bool binary, RGeographicMap* map, double xStep, double xOffset, double yStep,
                    double yOffset) const
{
    if (polygonList.empty())
        return 0;
    // read takes this count as the number of polygon records that follow, so it must agree with
    // what RSegmentedPolygon::write puts out for short polygons.
    int32_t count = 0;
    for (const RSegmentedPolygon* polygon : polygonList)
        count += polygon->points.size() >= 3 ? 1 : 0;
    if (binary) {
        // Written in the machine's own byte order; read detects the order from the version.
        const int16_t header[2] = {levelTag, 1};
        std::fwrite(header, 2, 2, file);
        std::fwrite(&contourSpec.level, 8, 1, file);
        std::fwrite(&count, 4, 1, file);
    } else {
        // %g keeps six significant digits, so 1.23456789 is stored as 1.23457, while the binary
        // form keeps the full double.
        std::fprintf(file, "%g %d\n", contourSpec.level, count);
    }
    for (const RSegmentedPolygon* polygon : polygonList)
        polygon->write(file, binary, map, xStep, xOffset, yStep, yOffset);
    return count;
}

void RContour::saveAsGObjPolygon(FILE* file, RGeographicMap* map, RColorScale* scale) const
{
    for (const RSegmentedPolygon* polygon : polygonList)
        polygon->saveAsGObjPolygon(file, contourSpec, map, scale);
}

void RContour::saveAsGObjPolyline(FILE* file, RGeographicMap* map, RColorScale* scale) const
{
    for (const RSegmentedPolygon* polygon : polygonList)
        polygon->saveAsGObjPolyline(file, contourSpec, map, scale);
}
