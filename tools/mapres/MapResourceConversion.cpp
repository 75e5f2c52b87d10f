/*
 * Turns shore shapes, line shapes and a gridded elevation table into map segments, a one-degree
 * summary and a netCDF file. readShapes yields raw points, ringsFromShore and linesFromShape move
 * them to longitudes 0 to 360, and appendRing and appendLine cut them into segments of limited
 * length. readGrid supplies the other source, whose contour regions from traceRegions are rings of
 * the same kind. A ring is closed, with one cut flag per edge: a nonzero flag marks an edge that
 * bounds the filling but is not drawn as outline. cdtBytes and cdiBytes must get the same segment
 * list in the same order, since the index holds offsets into the data.
 */
#include "MapResourceConversion.h"

#include "gobjects/RContour.h"
#include "gobjects/RSegmentedPolygon.h"
#include "util/RSaveFile.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <netcdf.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace MapResourceConversion {

namespace {

constexpr double nodeStep = 1.0 / 3.0;
constexpr int gridLonCount = 1080;
// One column more than a full turn of 1080: the last lies 360 degrees east of the first, and
// readGrid does not use it.
constexpr int sourceColumns = 1081;
constexpr int sourceRows = 540;

// Exact on purpose of use: QPointF's own == is fuzzy and would merge distinct points that lie very
// close together.
bool samePoint(const QPointF& a, const QPointF& b) { return a.x() == b.x() && a.y() == b.y(); }

// Shoelace sum over a closed ring, positive when it runs counter-clockwise with y upwards: the
// unit square from (0,0) over (1,0) gives 1. The sign tells outer rings from holes in
// traceRegions.
double signedArea(const std::vector<QPointF>& p)
{
    double a = 0;
    for (size_t k = 0; k + 1 < p.size(); ++k)
        a += p[k].x() * p[k + 1].y() - p[k + 1].x() * p[k].y();
    return 0.5 * a;
}

// Consecutive repeats removed, keeping the flag of the edge that remains.
void dropRepeats(Ring& ring)
{
    if (ring.points.empty())
        return;
    std::vector<QPointF> points{ring.points.front()};
    std::vector<char> cut;
    // cut[k - 1] belongs to the edge arriving at point k, so points A A B with flags 1 0 become A
    // B with flag 0: the edge of no length goes, the real one keeps its flag.
    for (size_t k = 1; k < ring.points.size(); ++k) {
        if (samePoint(ring.points[k], points.back()))
            continue;
        points.push_back(ring.points[k]);
        cut.push_back(ring.cut[k - 1]);
    }
    ring.points.swap(points);
    ring.cut.swap(cut);
}

// Sutherland-Hodgman against one half-plane: axis 0 is x, 1 is y; keepBelow keeps v <= c.
// The pieces along the clipping line are cuts. Input and output are closed rings.
Ring clip(const Ring& ring, int axis, double c, bool keepBelow)
{
    auto value = [axis](const QPointF& p) { return axis == 0 ? p.x() : p.y(); };
    auto inside = [&](const QPointF& p) { return keepBelow ? value(p) <= c : value(p) >= c; };
    auto crossing = [&](const QPointF& s, const QPointF& e) {
        // Called just for edges with one end inside and one outside, so the two values differ and
        // the division is defined.
        const double t = (c - value(s)) / (value(e) - value(s));
        // The clipped coordinate is then set to c itself, because rounding could leave it slightly
        // off; both halves of a split share the line exactly, and eastOf can test for x equal to
        // 0.
        QPointF p = s + t * (e - s);
        if (axis == 0)
            p.setX(c);
        else
            p.setY(c);
        return p;
    };
    std::vector<QPointF> out;
    // One flag per output point, for the edge that leads to it. The square (0,0) (2,0) (2,2)
    // (0,2), undrawn nowhere and kept at x <= 1, gives points (1,0) (1,2) (0,2) (0,0) with arrive
    // 0 1 0 0.
    std::vector<char> arrive;
    // The ring needs at least one point, or this unsigned count wraps round.
    const size_t n = ring.points.size() - 1;
    for (size_t k = 0; k < n; ++k) {
        const QPointF& s = ring.points[k];
        const QPointF& e = ring.points[k + 1];
        const bool sIn = inside(s);
        const bool eIn = inside(e);
        if (eIn) {
            if (!sIn) {
                // Coming back inside, the ring first runs along the clipping line from where it
                // left, and that stretch is a cut; the rest of the edge keeps its own flag.
                out.push_back(crossing(s, e));
                arrive.push_back(1);
            }
            out.push_back(e);
            arrive.push_back(ring.cut[k]);
        } else if (sIn) {
            out.push_back(crossing(s, e));
            arrive.push_back(ring.cut[k]);
        }
    }
    Ring result;
    if (out.size() < 3)
        return result;
    result.points = out;
    result.points.push_back(out.front());
    // Shifts the flags from arriving to leaving edges; the closing edge takes arrive[0]. In the
    // example above they become 1 0 0 0, so the edge from (1,0) to (1,2) is the cut.
    for (size_t k = 0; k < out.size(); ++k)
        result.cut.push_back(arrive[(k + 1) % out.size()]);
    dropRepeats(result);
    return result;
}

// Four points are a closed triangle, the smallest ring with an area; slivers with practically none
// are dropped too.
bool usable(const Ring& ring)
{
    return ring.points.size() >= 4 && std::fabs(signedArea(ring.points)) > 1e-12;
}

// Fills a ring of any length by halving it until the pieces fit into one segment. The pieces carry
// 0 as their second value, and appendRing adds the outline separately.
void appendFill(Ring ring, std::vector<Segment>& segments, int depth)
{
    // Has to come before densifyCuts, which reads the first point and so cannot take the empty
    // ring that clip may return.
    if (!usable(ring))
        return;
    // Cuts from one piece's clipping overlap in opposite directions and cancel when filled; projected
    // as long chords of a curved meridian they would not, so they are kept short.
    densifyCuts(ring, 0.5);
    // The point count is taken after densifying, since the added points count too. The depth limit
    // ends the recursion for a ring that halving does not shorten; such a piece yields no segment.
    if (int(ring.points.size()) <= maxSegmentPoints || depth > 48) {
        if (int(ring.points.size()) <= maxSegmentPoints)
            segments.push_back({ring.points, 0});
        return;
    }
    double w = 1e300, e = -1e300, s = 1e300, n = -1e300;
    for (const QPointF& p : ring.points) {
        w = std::min(w, p.x());
        e = std::max(e, p.x());
        s = std::min(s, p.y());
        n = std::max(n, p.y());
    }
    // Halves the longer side of the box, so pieces stay compact: one 40 wide and 10 high is split
    // at its middle x. Equal sides split in x.
    const int axis = (e - w) >= (n - s) ? 0 : 1;
    const double middle = axis == 0 ? 0.5 * (w + e) : 0.5 * (s + n);
    appendFill(clip(ring, axis, middle, true), segments, depth + 1);
    appendFill(clip(ring, axis, middle, false), segments, depth + 1);
}

// A closed line would be filled as a piece of land: it is split in two.
void appendOpen(const std::vector<QPointF>& line, std::vector<Segment>& segments)
{
    if (line.size() < 2)
        return;
    if (samePoint(line.front(), line.back())) {
        if (line.size() < 3)
            return;
        // Both halves keep the middle node, so the line shows no gap: A B C D A becomes A B C and
        // C D A.
        const size_t middle = line.size() / 2;
        appendOpen(std::vector<QPointF>(line.begin(), line.begin() + long(middle) + 1), segments);
        appendOpen(std::vector<QPointF>(line.begin() + long(middle), line.end()), segments);
        return;
    }
    segments.push_back({line, int(line.size())});
}

QPointF eastOf(QPointF p, bool west)
{
    // A piece west of Greenwich ends at 360, not 0: the points -1 and 0 become 359 and 360, where
    // 0 left alone would draw a line back across the whole map.
    if (p.x() < 0 || (west && p.x() == 0))
        p.setX(p.x() + 360);
    return p;
}

// The same narrowing to float that cdiBytes applies to its boxes, so the boxes agree with the
// stored points.
void writeFloat(QDataStream& out, double v) { out << float(v); }

// Owns the handle and closes it on each way out of readText; file is null when opening failed.
struct GzFile
{
    gzFile file = nullptr;
    explicit GzFile(const QString& path) : file(gzopen(QFile::encodeName(path).constData(), "rb")) {}
    ~GzFile()
    {
        if (file)
            gzclose(file);
    }
};

// The whole file as text (gzip streams are unpacked, plain text passes through).
bool readText(const QString& path, QByteArray& text)
{
    GzFile gz(path);
    if (!gz.file)
        return false;
    char buffer[1 << 16];
    for (;;) {
        const int n = gzread(gz.file, buffer, sizeof buffer);
        // A negative count is a read or unpacking error; text may by then hold the part read
        // before it.
        if (n < 0)
            return false;
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    return true;
}

// Rows of numbers, one vector per non-empty line.
bool parseRows(const QByteArray& text, std::vector<std::vector<double>>& rows)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        std::vector<double> row;
        // The copy ends in a null character at the line end. strtod skips newlines as blanks, so
        // on the raw buffer it could take a number from the next line.
        std::string line(p, lineEnd);
        const char* q = line.c_str();
        for (;;) {
            while (*q == ' ' || *q == '\t' || *q == '\r')
                ++q;
            if (!*q)
                break;
            char* next = nullptr;
            const double v = std::strtod(q, &next);
            // strtod consumed nothing, so this is not a number: one such word, a column heading
            // for example, rejects the whole text.
            if (next == q)
                return false;
            row.push_back(v);
            q = next;
        }
        if (!row.empty())
            rows.push_back(std::move(row));
        p = lineEnd + 1;
    }
    return true;
}

// An axis file holds one number per line; a line with two fails the read. Values are appended, so
// the caller passes an empty vector.
bool readColumn(const QString& path, std::vector<double>& values)
{
    QByteArray text;
    std::vector<std::vector<double>> rows;
    if (!readText(path, text) || !parseRows(text, rows))
        return false;
    for (const auto& row : rows) {
        if (row.size() != 1)
            return false;
        values.push_back(row[0]);
    }
    return true;
}

// Stroke flags of a traced polygon per edge: an edge is stroked when both nodes lie in one run.
Ring ringFromPolygon(const RSegmentedPolygon& polygon)
{
    Ring ring;
    const int n = polygon.points.size();
    for (int k = 0; k < n; ++k)
        ring.points.push_back(polygon.points[k]);
    if (ring.points.size() < 2)
        return Ring();
    if (!samePoint(ring.points.front(), ring.points.back()))
        ring.points.push_back(ring.points.front());
    // Edges start as cuts, and the runs below clear the flag where the contour is really drawn.
    ring.cut.assign(ring.points.size() - 1, 1);
    for (size_t s = 0; s < polygon.segmentStarts.size(); ++s) {
        const int start = polygon.segmentStarts[s];
        // A run of count nodes has count - 1 edges: start 3 and count 4 clear edges 3, 4 and 5.
        // The second test keeps a run within the ring.
        for (int k = start; k + 1 < start + polygon.segmentCounts[s] && k < int(ring.cut.size()); ++k)
            ring.cut[size_t(k)] = 0;
    }
    // The trace's frame lies half a node outside: exactly on 0, 360 and the poles.
    for (QPointF& p : ring.points) {
        if (std::fabs(p.x()) < 1e-9)
            p.setX(0);
        if (std::fabs(p.x() - 360) < 1e-9)
            p.setX(360);
        if (std::fabs(std::fabs(p.y()) - 90) < 1e-9)
            p.setY(p.y() < 0 ? -90 : 90);
    }
    // Snapping to the frame can make neighbouring points equal, so repeats are removed after it.
    dropRepeats(ring);
    return ring;
}

struct Box
{
    double w, e, s, n;
};

Box boxOf(const std::vector<QPointF>& points)
{
    // Starts inside out, so that the first point sets all four sides.
    Box b{1e300, -1e300, 1e300, -1e300};
    for (const QPointF& p : points) {
        b.w = std::min(b.w, p.x());
        b.e = std::max(b.e, p.x());
        b.s = std::min(b.s, p.y());
        b.n = std::max(b.n, p.y());
    }
    return b;
}

// Where a hole joins the ring straight above its highest node: a bridge of two cut edges from the
// point p on edge `edge` of ring `ring`. Holes are taken from the highest down, so the edge above
// always bounds the region around the hole (its outer ring or a hole joined before).
struct Bridge
{
    // Index into HoleJoiner::rings, where outer rings come first and joined holes follow; hole
    // below is an index of the same kind.
    size_t ring;
    size_t edge;
    // Position of p on the edge as a fraction from its first node; it orders several bridges on
    // one edge.
    double along;
    QPointF p;
    size_t hole;
    // The hole's highest node, where walk enters and leaves it.
    size_t top;
};

// Merges each outer ring and its holes into a single closed ring, as a segment can hold just one.
// The constructor finds the bridges; joined then walks the rings and takes a detour round each
// hole.
class HoleJoiner
{
public:
    // outerCount reads rings.size() after the move into rings, which relies on rings being
    // declared before it.
    HoleJoiner(std::vector<Ring> outers, std::vector<Ring> holes) : rings(std::move(outers)), outerCount(rings.size())
    {
        for (const Ring& r : rings)
            boxes.push_back(boxOf(r.points));
        std::vector<std::pair<double, size_t>> order;
        // The negated top makes the ascending sort go from north to south: tops 10 and 40 are
        // stored as -10 and -40, and 40 comes first.
        for (size_t h = 0; h < holes.size(); ++h)
            order.push_back({-boxOf(holes[h].points).n, h});
        std::sort(order.begin(), order.end());
        for (const auto& entry : order)
            join(std::move(holes[entry.second]));
    }

    std::vector<Ring> joined()
    {
        // Built here because the constructor has by now found all bridges; walk depends on these
        // lists and on their order by edge, then along the edge.
        bridgesOf.assign(rings.size(), {});
        for (size_t b = 0; b < bridges.size(); ++b)
            bridgesOf[bridges[b].ring].push_back(b);
        for (auto& list : bridgesOf) {
            std::sort(list.begin(), list.end(), [this](size_t a, size_t b) {
                return std::make_pair(bridges[a].edge, bridges[a].along) < std::make_pair(bridges[b].edge, bridges[b].along);
            });
        }
        std::vector<Ring> result;
        // Holes get no ring of their own in the result: they appear inside the outer ring that
        // leads to them.
        for (size_t r = 0; r < outerCount; ++r) {
            Ring out;
            walk(r, 0, 0, out);
            dropRepeats(out);
            result.push_back(std::move(out));
        }
        return result;
    }

private:
    void join(Ring hole)
    {
        size_t top = 0;
        // The last point repeats the first and is left out.
        for (size_t k = 1; k + 1 < hole.points.size(); ++k) {
            if (hole.points[k].y() > hole.points[top].y())
                top = k;
        }
        const QPointF t = hole.points[top];
        double bestY = 1e300;
        Bridge best{0, 0, 0, QPointF(), 0, top};
        bool found = false;
        for (size_t r = 0; r < rings.size(); ++r) {
            const Box& b = boxes[r];
            if (t.x() < b.w || t.x() > b.e || b.n <= t.y())
                continue;
            const auto& p = rings[r].points;
            for (size_t k = 0; k + 1 < p.size(); ++k) {
                const QPointF& a = p[k];
                const QPointF& c = p[k + 1];
                // Takes an edge's left end but not its right one, so a node exactly above is not
                // counted twice: of edges 4 to 5 and 5 to 6, x = 5 meets just the second. Vertical
                // edges fail both tests, which keeps the division below from being by zero.
                if (!((a.x() <= t.x() && t.x() < c.x()) || (c.x() <= t.x() && t.x() < a.x())))
                    continue;
                const double f = (t.x() - a.x()) / (c.x() - a.x());
                const double y = a.y() + f * (c.y() - a.y());
                // Strictly above, and the nearest so far; at equal height the edge found first
                // stays.
                if (y > t.y() && y < bestY) {
                    bestY = y;
                    best.ring = r;
                    best.edge = k;
                    best.along = f;
                    found = true;
                }
            }
        }
        // A hole with nothing above it cannot lie inside a region; it is left out.
        if (!found)
            return;
        best.p = QPointF(t.x(), bestY);
        // The index the hole gets from the push_back below, so it must be read before that. boxes
        // grows along with rings to keep their indices equal.
        best.hole = rings.size();
        bridges.push_back(best);
        boxes.push_back(boxOf(hole.points));
        rings.push_back(std::move(hole));
    }

    void add(Ring& out, const QPointF& p, char cut) const
    {
        // The first point has no edge leading to it, so its flag is dropped and cut stays one
        // shorter than points.
        if (!out.points.empty())
            out.cut.push_back(cut);
        out.points.push_back(p);
    }

    // Ring r from node start round to it again, with every hole bridged to it on the way.
    void walk(size_t r, size_t start, char arrive, Ring& out) const
    {
        // Recursion ends because a hole is bridged to a ring that was in the list before it, so
        // indices grow with each step down.
        const Ring& ring = rings[r];
        const size_t n = ring.points.size() - 1;
        add(out, ring.points[start], arrive);
        const std::vector<size_t>& list = bridgesOf[r];
        for (size_t s = 0; s < n; ++s) {
            const size_t k = (start + s) % n;
            // Finds the first bridge on edge k by binary search, as the list is sorted by edge.
            auto b = std::lower_bound(list.begin(), list.end(), k,
                                      [this](size_t index, size_t edge) { return bridges[index].edge < edge; });
            for (; b != list.end() && bridges[*b].edge == k; ++b) {
                // The detour goes to p, down to the hole's top, round the hole, and back to p. The
                // way there and back are both cuts, so the bridge has no width in the filling and
                // no outline; the parts of the edge itself keep its flag.
                add(out, bridges[*b].p, ring.cut[k]);
                walk(bridges[*b].hole, bridges[*b].top, 1, out);
                add(out, bridges[*b].p, 1);
            }
            add(out, ring.points[k + 1], ring.cut[k]);
        }
    }

    std::vector<Ring> rings;
    size_t outerCount;
    std::vector<Box> boxes;
    std::vector<Bridge> bridges;
    // Per ring, its bridges in edge order and along each edge.
    std::vector<std::vector<size_t>> bridgesOf;
};

// Closes a file still open when the scope ends; an id of -1 means there is nothing to close.
struct NcFile
{
    int id = -1;
    ~NcFile()
    {
        if (id >= 0)
            nc_close(id);
    }
};

} // namespace

bool readMeta(const QString& path, int64_t dataSize, std::vector<MetaRecord>& records, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = "cannot open " + path;
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        bool ok[5] = {};
        MetaRecord r;
        // Fields go by position. The fourth is checked to be a number but not kept, and the second
        // and fifth are not looked at.
        if (f.size() == 8) {
            r.level = f[0].toInt(&ok[0]);
            r.count = f[2].toInt(&ok[1]);
            r.offset = f[5].toLongLong(&ok[2]);
            r.bytes = f[6].toLongLong(&ok[3]);
            f[3].toDouble(&ok[4]);
            r.mark = f[7];
        }
        // A point takes two floats of 4 bytes, so 5 points must say 40 bytes. Because the range is
        // checked against dataSize here, readShapes can cut records out without testing again.
        if (f.size() != 8 || !std::all_of(ok, ok + 5, [](bool b) { return b; }) || r.count < 1 ||
            r.bytes != int64_t(r.count) * 8 || r.offset < 0 || r.offset + r.bytes > dataSize) {
            error = QString("%1:%2: not a record inside the data").arg(path).arg(lineNumber);
            return false;
        }
        records.push_back(r);
    }
    return true;
}

bool readShapes(const QString& dataPath, const QString& metaPath, const std::vector<int>& levels,
                std::vector<std::vector<QPointF>>& shapes, QString& error)
{
    QFile data(dataPath);
    if (!data.open(QIODevice::ReadOnly)) {
        error = "cannot open " + dataPath;
        return false;
    }
    const QByteArray bytes = data.readAll();
    std::vector<MetaRecord> records;
    if (!readMeta(metaPath, bytes.size(), records, error))
        return false;
    // An empty levels list selects every record.
    for (const MetaRecord& r : records) {
        if (!levels.empty() && std::find(levels.begin(), levels.end(), r.level) == levels.end())
            continue;
        QDataStream in(bytes.mid(int(r.offset), int(r.bytes)));
        in.setByteOrder(QDataStream::LittleEndian);
        // QDataStream otherwise expects 8 bytes for a float as well, and would read two stored
        // values as one.
        in.setFloatingPointPrecision(QDataStream::SinglePrecision);
        std::vector<QPointF> shape(size_t(r.count));
        for (QPointF& p : shape) {
            float lon = 0, lat = 0;
            in >> lon >> lat;
            p = QPointF(lon, lat);
        }
        shapes.push_back(std::move(shape));
    }
    return true;
}

std::vector<Ring> ringsFromShore(const std::vector<QPointF>& shape)
{
    Ring ring;
    ring.points = shape;
    if (ring.points.empty())
        return {};
    if (!samePoint(ring.points.front(), ring.points.back()))
        ring.points.push_back(ring.points.front());
    for (size_t k = 0; k + 1 < ring.points.size(); ++k) {
        const QPointF& a = ring.points[k];
        const QPointF& b = ring.points[k + 1];
        // Pieces split at the date line or at Greenwich (Antarctica) are closed along the meridian.
        const bool dateLine = (std::fabs(a.x()) == 180 || a.x() == 0) && a.x() == b.x();
        // An edge along the south pole closes a piece and is no shore, so it is filled but not
        // drawn.
        const bool pole = a.y() == -90 && b.y() == -90;
        ring.cut.push_back(dateLine || pole);
    }
    dropRepeats(ring);
    std::vector<Ring> rings;
    // First the part with x >= 0, then the part with x <= 0. A ring from -10 to 20 gives one from
    // 0 to 20 and one from 350 to 360; the new edges on the Greenwich meridian are cuts, so no
    // line appears there.
    for (bool west : {false, true}) {
        Ring part = clip(ring, 0, 0, west);
        if (!usable(part))
            continue;
        for (QPointF& p : part.points)
            p = eastOf(p, west);
        rings.push_back(std::move(part));
    }
    return rings;
}

std::vector<std::vector<QPointF>> linesFromShape(const std::vector<QPointF>& shape)
{
    std::vector<std::vector<QPointF>> pieces;
    std::vector<QPointF> piece;
    auto finish = [&]() {
        if (piece.size() >= 2) {
            // One point west of 0 puts the piece on the 360 side, so that its end at Greenwich
            // becomes 360 and not 0.
            const bool west = std::any_of(piece.begin(), piece.end(), [](const QPointF& p) { return p.x() < 0; });
            for (QPointF& p : piece)
                p = eastOf(p, west);
            pieces.push_back(piece);
        }
        piece.clear();
    };
    for (size_t k = 0; k < shape.size(); ++k) {
        const QPointF& p = shape[k];
        if (!piece.empty()) {
            const QPointF a = piece.back();
            // A step of more than 180 degrees, such as from 179 to -179, is a passage of the date
            // line and not a line across the map: the piece ends and a new one starts without an
            // added point.
            if (std::fabs(p.x() - a.x()) > 180) {
                finish();
            } else if ((a.x() < 0 && p.x() > 0) || (a.x() > 0 && p.x() < 0)) {
                // Latitude where the line meets Greenwich: from (-1,10) to (3,14) it is 10 + 1 * 4
                // / 4 = 11. The point ends one piece and starts the next, becoming 360 in the
                // western piece and 0 in the eastern.
                const QPointF zero(0, a.y() + (0 - a.x()) * (p.y() - a.y()) / (p.x() - a.x()));
                piece.push_back(zero);
                finish();
                piece.push_back(zero);
            }
        }
        piece.push_back(p);
    }
    finish();
    return pieces;
}

void densifyCuts(Ring& ring, double step)
{
    Ring dense;
    // The ring must not be empty.
    dense.points.push_back(ring.points.front());
    for (size_t k = 0; k + 1 < ring.points.size(); ++k) {
        const QPointF a = ring.points[k];
        const QPointF b = ring.points[k + 1];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // A cut of length 1.2 with step 0.5 becomes three parts of 0.4. The small subtraction
        // keeps a length that is a whole multiple of the step from gaining a part through
        // rounding. Other edges stay as they are.
        const int parts = ring.cut[k] ? std::max(1, int(std::ceil(length / step - 1e-9))) : 1;
        for (int s = 1; s < parts; ++s) {
            dense.points.push_back(a + (b - a) * (double(s) / parts));
            dense.cut.push_back(1);
        }
        dense.points.push_back(b);
        dense.cut.push_back(ring.cut[k]);
    }
    ring = std::move(dense);
}

// A ring that is short and has no cuts serves as filling and outline in one segment. Otherwise the
// filling goes out as clipped pieces and the outline as open lines beside it.
void appendRing(Ring ring, std::vector<Segment>& segments)
{
    dropRepeats(ring);
    if (!usable(ring))
        return;
    const bool uncut = std::none_of(ring.cut.begin(), ring.cut.end(), [](char c) { return c != 0; });
    if (uncut && int(ring.points.size()) <= maxSegmentPoints) {
        segments.push_back({ring.points, int(ring.points.size())});
        return;
    }
    appendFill(ring, segments, 0);
    // Outline runs start after a cut, so that a run across the ring's first node stays whole.
    const size_t n = ring.cut.size();
    size_t start = 0;
    // Ends at the first cut, which exists because uncut is false. A long ring without cuts starts
    // at node 0 and forms one run.
    if (!uncut) {
        while (!ring.cut[start])
            ++start;
    }
    std::vector<QPointF> run;
    auto flush = [&]() {
        // Consecutive pieces share a node, hence the step of one less than the limit: with a limit
        // of 4, ten points give nodes 0-3, 3-6 and 6-9.
        for (size_t from = 0; from + 1 < run.size(); from += maxSegmentPoints - 1) {
            const size_t to = std::min(run.size(), from + maxSegmentPoints);
            appendOpen(std::vector<QPointF>(run.begin() + long(from), run.begin() + long(to)), segments);
        }
        run.clear();
    };
    for (size_t s = 0; s < n; ++s) {
        const size_t k = (start + s) % n;
        // A cut ends the current run, and the next drawn edge starts a new one with both of its
        // nodes.
        if (ring.cut[k]) {
            flush();
            continue;
        }
        if (run.empty())
            run.push_back(ring.points[k]);
        run.push_back(ring.points[k + 1]);
    }
    // The last run is not followed by a cut and still has to be written.
    flush();
}

// Splits like the outline runs in appendRing, with shared nodes; a line of fewer than two points
// adds nothing.
void appendLine(const std::vector<QPointF>& line, std::vector<Segment>& segments)
{
    for (size_t from = 0; from + 1 < line.size(); from += maxSegmentPoints - 1) {
        const size_t to = std::min(line.size(), from + maxSegmentPoints);
        appendOpen(std::vector<QPointF>(line.begin() + long(from), line.begin() + long(to)), segments);
    }
}

QByteArray cdtBytes(const std::vector<Segment>& segments)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (const Segment& s : segments) {
        // Two 4-byte integers and then 8 bytes per point: cdiBytes computes its offsets from
        // exactly this layout.
        out << qint32(s.points.size()) << qint32(s.m);
        for (const QPointF& p : s.points) {
            writeFloat(out, p.x());
            writeFloat(out, p.y());
        }
    }
    return bytes;
}

QByteArray cdiBytes(const std::vector<Segment>& segments)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(17);
    qint64 offset = 0;
    for (const Segment& s : segments) {
        // The box of the stored single-precision values, so that it holds every point read back.
        float w = std::numeric_limits<float>::max(), e = -w, so = w, n = -w;
        for (const QPointF& p : s.points) {
            w = std::min(w, float(p.x()));
            e = std::max(e, float(p.x()));
            so = std::min(so, float(p.y()));
            n = std::max(n, float(p.y()));
        }
        out << w << so << e << n << qint32(offset) << qint32(0);
        // Start of the next segment in the data: segments of 5 and 3 points lie at 0 and 48, and
        // the data end at 80.
        offset += 8 + 8 * qint64(s.points.size());
    }
    return bytes;
}

bool readGrid(const QString& dataPath, const QString& latPath, const QString& lonPath, Grid& grid, QString& error)
{
    std::vector<double> lons, lats;
    if (!readColumn(lonPath, lons) || !readColumn(latPath, lats)) {
        error = "cannot read the grid axes";
        return false;
    }
    // Checks each step by itself; the first values are tested below, which together fixes the
    // whole axis.
    auto regular = [](const std::vector<double>& v) {
        for (size_t k = 1; k < v.size(); ++k) {
            if (std::fabs(v[k] - v[k - 1] - nodeStep) > 1e-5)
                return false;
        }
        return true;
    };
    if (lons.size() != size_t(sourceColumns) || lats.size() != size_t(sourceRows) || !regular(lons) ||
        !regular(lats) || std::fabs(lons[0] - (20 + 1.0 / 6)) > 1e-5 || std::fabs(lats[0] + 90 - 1.0 / 6) > 1e-5) {
        error = "the grid axes are not 1081 longitudes from 20 1/6 and 540 latitudes from -89 5/6 by 1/3 degree";
        return false;
    }
    QByteArray text;
    std::vector<std::vector<double>> rows;
    if (!readText(dataPath, text) || !parseRows(text, rows) || rows.size() != size_t(sourceRows) ||
        std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.size() != size_t(sourceColumns); })) {
        error = "the grid is not 540 rows of 1081 values";
        return false;
    }
    grid.lon.resize(gridLonCount);
    // Coordinates are computed anew, so they do not carry the rounding of the axis files: node 0
    // lies at 1/6 and node 1079 at 359 5/6.
    for (int k = 0; k < gridLonCount; ++k)
        grid.lon[size_t(k)] = (2 * k + 1) / 6.0;
    grid.lat.resize(sourceRows);
    for (int j = 0; j < sourceRows; ++j)
        grid.lat[size_t(j)] = -90 + (2 * j + 1) / 6.0;
    grid.z.resize(size_t(gridLonCount) * sourceRows);
    // Source column s lies at 20 1/6 + s / 3 degrees, node k at 1/6 + k / 3.
    for (int j = 0; j < sourceRows; ++j) {
        // Turns the rows from a start at 20 1/6 to one at 1/6: node 60 takes column 0, and node 0
        // takes column 1020, which lies at 360 1/6. Rows already run from south to north.
        for (int k = 0; k < gridLonCount; ++k)
            grid.z[size_t(j) * gridLonCount + size_t(k)] = rows[size_t(j)][size_t((k - 60 + gridLonCount) % gridLonCount)];
    }
    return true;
}

std::vector<Ring> traceRegions(const Grid& grid, double level)
{
    // Copies, because the grid is const and the contour is handed writable pointers.
    std::vector<double> x = grid.lon, y = grid.lat, z = grid.z;
    RContourSpec spec(level);
    RContour contour(x.data(), grid.lonCount(), y.data(), grid.latCount(), z.data(), spec);
    // The winding sorts the rings: positive area is the outer edge of a region, anything else that
    // is usable is a hole in one.
    std::vector<Ring> outers, holes;
    for (const RSegmentedPolygon* polygon : contour.polygons()) {
        Ring ring = ringFromPolygon(*polygon);
        if (!usable(ring))
            continue;
        (signedArea(ring.points) > 0 ? outers : holes).push_back(std::move(ring));
    }
    return HoleJoiner(std::move(outers), std::move(holes)).joined();
}

Ring globeRing()
{
    Ring ring;
    ring.points = {QPointF(0, -90), QPointF(360, -90), QPointF(360, 90), QPointF(0, 90), QPointF(0, -90)};
    // The frame is no coast, so its four sides are filled to but not drawn. Densified to 1 degree
    // they make 1080 edges.
    ring.cut.assign(4, 1);
    densifyCuts(ring, 1.0);
    return ring;
}

QByteArray elevationSummary(const Grid& grid)
{
    // One value per one-degree cell, 180 rows of 360 from the south, starting at the opposite
    // extreme so that the first node replaces it.
    std::vector<qint16> minima(64800, std::numeric_limits<qint16>::max());
    std::vector<qint16> maxima(64800, std::numeric_limits<qint16>::min());
    // Three nodes per degree in each direction, none on a cell border.
    for (int j = 0; j < grid.latCount(); ++j) {
        const int row = std::min(179, std::max(0, int(std::floor(grid.lat[size_t(j)] + 90))));
        for (int i = 0; i < grid.lonCount(); ++i) {
            const int column = std::min(359, std::max(0, int(std::floor(grid.lon[size_t(i)]))));
            const double v = std::round(grid.z[size_t(j) * size_t(grid.lonCount()) + size_t(i)]);
            // Limited before the conversion, since a double outside the range of qint16 has no
            // defined result.
            const qint16 e = qint16(std::max(-32768.0, std::min(32767.0, v)));
            const size_t cell = size_t(row) * 360 + size_t(column);
            minima[cell] = std::min(minima[cell], e);
            maxima[cell] = std::max(maxima[cell], e);
        }
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << qint16(1);
    // The minima of all cells come first, then the maxima, each with longitude running fastest.
    for (qint16 v : minima)
        out << v;
    for (qint16 v : maxima)
        out << v;
    return bytes;
}

bool writeElevationNetCdf(const QString& path, const Grid& grid, QString& error)
{
    const QString temporary = path + ".tmp";
    const QByteArray name = QFile::encodeName(temporary);
    // One column more than the grid: the first is repeated 360 degrees further east, so the map
    // closes without a gap.
    const size_t nx = size_t(grid.lonCount()) + 1;
    const size_t ny = size_t(grid.latCount());
    std::vector<double> lon(grid.lon);
    lon.push_back(grid.lon.front() + 360);
    // The source gives sixteenths of a metre from about -9,030 to 6,230 m; quarters around -1,400 m fit
    // 16 bits, within 0.125 m.
    const double scale = 0.25, offset = -1400.0;
    std::vector<short> height(nx * ny);
    for (size_t j = 0; j < ny; ++j) {
        for (size_t i = 0; i < nx; ++i) {
            const double v = grid.z[j * size_t(grid.lonCount()) + (i % size_t(grid.lonCount()))];
            // Stored as quarter metres above the offset: -1000 m gives 400 / 0.25 = 1600, and 1600
            // * 0.25 - 1400 is -1000 again. The lower limit stays clear of -32767, the netCDF fill
            // value for short.
            height[j * nx + i] = short(std::max(-32766.0, std::min(32767.0, std::round((v - offset) / scale))));
        }
    }
    int status = NC_NOERR;
    {
        // The inner scope makes sure the file is closed before it is removed or renamed below.
        NcFile file;
        int lonDim = 0, latDim = 0, lonVar = 0, latVar = 0, heightVar = 0;
        auto text = [&](int var, const char* key, const char* value) {
            return nc_put_att_text(file.id, var, key, std::strlen(value), value);
        };
        // Keeps the first error. The calls after it still run, but their results no longer change
        // status.
        auto step = [&](int s) {
            if (status == NC_NOERR)
                status = s;
        };
        step(nc_create(name.constData(), NC_CLOBBER, &file.id));
        if (status != NC_NOERR)
            file.id = -1;
        step(nc_def_dim(file.id, "lon", nx, &lonDim));
        step(nc_def_dim(file.id, "lat", ny, &latDim));
        step(nc_def_var(file.id, "lon", NC_DOUBLE, 1, &lonDim, &lonVar));
        step(nc_def_var(file.id, "lat", NC_DOUBLE, 1, &latDim, &latVar));
        // Latitude first, so longitude runs fastest, as in height.
        const int dims[2] = {latDim, lonDim};
        step(nc_def_var(file.id, "Height", NC_SHORT, 2, dims, &heightVar));
        step(text(lonVar, "units", "degrees_east"));
        step(text(latVar, "units", "degrees_north"));
        step(text(heightVar, "units", "m"));
        step(text(heightVar, "long_name", "elevation above sea level"));
        step(nc_put_att_double(file.id, heightVar, "scale_factor", NC_DOUBLE, 1, &scale));
        step(nc_put_att_double(file.id, heightVar, "add_offset", NC_DOUBLE, 1, &offset));
        step(text(NC_GLOBAL, "title", "Global elevation on a 20-minute grid"));
        step(text(NC_GLOBAL, "source", "NOAA ETOPO5, resampled to 20 minutes (public domain)"));
        // Ends define mode: dimensions, variables and attributes have to come before it, the
        // values after it.
        step(nc_enddef(file.id));
        step(nc_put_var_double(file.id, lonVar, lon.data()));
        step(nc_put_var_double(file.id, latVar, grid.lat.data()));
        step(nc_put_var_short(file.id, heightVar, height.data()));
        if (file.id >= 0) {
            // Closed by hand because closing may still write data, and its status counts as well;
            // the id of -1 then stops the destructor from closing again.
            step(nc_close(file.id));
            file.id = -1;
        }
    }
    if (status != NC_NOERR) {
        QFile::remove(temporary);
        error = QString("%1: %2").arg(path, nc_strerror(status));
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        error = "cannot create " + path;
        return false;
    }
    return true;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    return RSaveFile::writeFile(path, bytes);
}

} // namespace MapResourceConversion
