#include "drawing/PolylineThinning.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RContour.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {
constexpr qint32 cdiMark = 17;

quint32 swapped32(quint32 v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

void swapWords(void* words, int count)
{
    auto* w = static_cast<quint32*>(words);
    for (int k = 0; k < count; ++k)
        w[k] = swapped32(w[k]);
}

QString tilePath(const QString& directory, int tile, const QString& fileName)
{
    return directory + "tile_data/" + QString::number(std::abs(tile) - 1) + "/" + fileName;
}

// A layer file read in large pieces at the offsets asked for: whole runs of the segments a map
// selects come with one read each, and a small map never reads the rest of a large file.
class LayerFileReader
{
public:
    explicit LayerFileReader(const QString& path)
        : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        struct stat info;
        if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            size = qint64(info.st_size);
    }
    ~LayerFileReader()
    {
        if (fd >= 0)
            ::close(fd);
    }
    LayerFileReader(const LayerFileReader&) = delete;
    LayerFileReader& operator=(const LayerFileReader&) = delete;

    bool isOpen() const { return fd >= 0; }
    // The n bytes at offset, null when the file ends before them.
    const char* bytesAt(qint64 offset, qint64 n)
    {
        if (offset < 0 || n < 0)
            return nullptr;
        if (offset < start || offset + n > start + qint64(filled)) {
            if (!fill(offset, n))
                return nullptr;
        }
        return piece.data() + (offset - start);
    }

private:
    bool fill(qint64 offset, qint64 n)
    {
        // No room beyond the file's end: most tiles and contour files are far smaller than a piece.
        const qint64 rest = size < 0 ? pieceSize : std::max<qint64>(0, size - offset);
        const size_t wanted = size_t(std::max<qint64>(n, std::min(pieceSize, rest)));
        if (piece.size() < wanted)
            piece.resize(wanted);
        start = offset;
        filled = 0;
        while (filled < wanted) {
            const ssize_t got = ::pread(fd, piece.data() + filled, wanted - filled, off_t(offset) + off_t(filled));
            if (got <= 0)
                break;
            filled += size_t(got);
        }
        return qint64(filled) >= n;
    }

    static constexpr qint64 pieceSize = 1 << 18;
    int fd;
    // The file's size when known, else -1.
    qint64 size = -1;
    std::vector<char> piece;
    qint64 start = 0;
    size_t filled = 0;
};

// A segment's header (point count, line point count) in the machine's byte order; swap tells whether
// the file's is the other one. False for a count outside 1 .. maxPathPoints, which ends the file.
bool readableHeader(qint32* header, bool& swap)
{
    swap = quint32(header[0]) > quint32(RWindow::maxPathPoints);
    if (swap)
        swapWords(header, 2);
    return header[0] >= 1 && header[0] <= RWindow::maxPathPoints;
}

// One segment as readCDTSegment reads it from a stream at offset, which then moves past it: 1 with
// the points, 0 at the end. The points are used where they were read when the file's byte order and
// their alignment allow it, else copied to room.
int readSegment(LayerFileReader& file, qint64& offset, FPoint* room, const FPoint*& points, int& n, int& m)
{
    qint32 header[2];
    bool swap = false;
    const char* stored = file.bytesAt(offset, qint64(sizeof header));
    if (!stored)
        return 0;
    std::memcpy(header, stored, sizeof header);
    if (!readableHeader(header, swap))
        return 0;
    const qint64 bytes = qint64(header[0]) * qint64(sizeof(FPoint));
    stored = file.bytesAt(offset + qint64(sizeof header), bytes);
    if (!stored)
        return 0;
    if (!swap && reinterpret_cast<quintptr>(stored) % alignof(FPoint) == 0) {
        points = reinterpret_cast<const FPoint*>(stored);
    } else {
        std::memcpy(room, stored, size_t(bytes));
        if (swap)
            swapWords(room, 2 * header[0]);
        points = room;
    }
    offset += qint64(sizeof header) + bytes;
    n = header[0];
    m = header[1];
    return 1;
}

// The window's matrix applied to points exactly as QTransform::map computes it, without its
// per-point call for the types a map window has.
class PixelMapping
{
public:
    explicit PixelMapping(const QTransform& matrix)
        : matrix(matrix), type(matrix.type()), m11(matrix.m11()), m22(matrix.m22()), dx(matrix.dx()),
          dy(matrix.dy())
    {
    }
    // pixels[k] from (xOf(k), yOf(k)) for k < n.
    template<typename X, typename Y> void map(int n, X xOf, Y yOf, QPointF* pixels) const
    {
        switch (type) {
        case QTransform::TxNone:
            for (int k = 0; k < n; ++k)
                new (pixels + k) QPointF(xOf(k), yOf(k));
            break;
        case QTransform::TxTranslate:
            for (int k = 0; k < n; ++k)
                new (pixels + k) QPointF(xOf(k) + dx, yOf(k) + dy);
            break;
        case QTransform::TxScale:
            for (int k = 0; k < n; ++k)
                new (pixels + k) QPointF(m11 * xOf(k) + dx, m22 * yOf(k) + dy);
            break;
        default:
            for (int k = 0; k < n; ++k)
                new (pixels + k) QPointF(matrix.map(QPointF(xOf(k), yOf(k))));
            break;
        }
    }

private:
    const QTransform& matrix;
    QTransform::TransformationType type;
    double m11, m22, dx, dy;
};

// What the segments of one file share on the screen: the map, the pixel mapping and room for the
// segment's geographic and pixel points.
struct SegmentScreen
{
    SegmentScreen(RGeographicMap* map, const QTransform& matrix, std::vector<unsigned char>& lonLatRoom,
                  std::vector<unsigned char>& pixelRoom, double lineThinning = 0)
        : map(map), plain(map->mapType() == RGeographicMap::DefaultProjection), toPixel(matrix),
          lonLatRoom(lonLatRoom), pixelRoom(pixelRoom), lineThinning(lineThinning)
    {
    }
    // Draws the segment, longitudes less shift; closed segments only when filling.
    void draw(QPainter* painter, const FPoint* points, int count, bool fill, double shift)
    {
        if (!painter || !points || count < 1)
            return;
        if (fill && (points[0].x != points[count - 1].x || points[0].y != points[count - 1].y))
            return;
        const size_t bytes = size_t(count) * sizeof(QPointF);
        if (pixelRoom.size() < bytes)
            pixelRoom.resize(bytes);
        auto* pixels = reinterpret_cast<QPointF*>(pixelRoom.data());
        if (plain) {
            // Nothing projected nor hidden (only the oblique orthographic map hides points): the
            // pixels come from the stored points at once.
            toPixel.map(
                count, [points, shift](int k) { return double(points[k].x) - shift; },
                [points](int k) { return double(points[k].y); }, pixels);
        } else {
            if (lonLatRoom.size() < bytes)
                lonLatRoom.resize(bytes);
            auto* lonLat = reinterpret_cast<DPoint*>(lonLatRoom.data());
            for (int k = 0; k < count; ++k)
                lonLat[k] = {double(points[k].x) - shift, double(points[k].y)};
            if (!map->isVisible(lonLat, count))
                return;
            if (map->hasInteriorSeam() && map->projectAcrossSeam(lonLat, count, fill, pieces)) {
                for (const QPolygonF& piece : qAsConst(pieces)) {
                    const int n = piece.size();
                    if (pixelRoom.size() < size_t(n) * sizeof(QPointF))
                        pixelRoom.resize(size_t(n) * sizeof(QPointF));
                    auto* piecePixels = reinterpret_cast<QPointF*>(pixelRoom.data());
                    toPixel.map(
                        n, [&piece](int k) { return piece[k].x(); }, [&piece](int k) { return piece[k].y(); },
                        piecePixels);
                    if (fill)
                        painter->drawPolygon(piecePixels, n, Qt::OddEvenFill);
                    else
                        painter->drawPolyline(piecePixels, n);
                }
                return;
            }
            map->project(count, lonLat);
            toPixel.map(
                count, [lonLat](int k) { return lonLat[k].x; }, [lonLat](int k) { return lonLat[k].y; }, pixels);
        }
        if (fill)
            painter->drawPolygon(pixels, count, Qt::OddEvenFill);
        else if (lineThinning > 0 && skipsBlankRings && strokesNoPixel(pixels, count))
            return;
        else
            painter->drawPolyline(pixels, lineThinning > 0 ? thinPolyline(pixels, count, lineThinning) : count);
    }

    RGeographicMap* map;
    bool plain;
    PixelMapping toPixel;
    std::vector<unsigned char>& lonLatRoom;
    std::vector<unsigned char>& pixelRoom;
    double lineThinning;
    // The pieces of a segment that crosses the map's seam.
    QVector<QPolygonF> pieces;
    // Whether the painter strokes with the raster engine's aliased solid one-pixel pen at one device pixel
    // per pixel, so that rings within a pixel, which set nothing, can be left out.
    bool skipsBlankRings = false;
};

bool strokesOnePixelLines(QPainter* painter)
{
    if (!painter || !painter->isActive() || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QPen pen = painter->pen();
    const QPainter::RenderHints hints = painter->renderHints();
    return pen.style() == Qt::SolidLine && pen.widthF() <= 1 && painter->worldTransform().type() == QTransform::TxNone
        && !(hints & QPainter::Antialiasing) && !(hints & QPainter::Qt4CompatiblePainting);
}
} // namespace

int RWindow::readCDTSegment(FILE* file, FPoint* points, int* n, int* m)
{
    if (!file || !points || !n || !m)
        return 0;
    qint32 header[2];
    bool swap = false;
    if (std::fread(header, sizeof(qint32), 2, file) != 2 || !readableHeader(header, swap))
        return 0;
    if (std::fread(points, sizeof(FPoint), size_t(header[0]), file) != size_t(header[0]))
        return 0;
    if (swap)
        swapWords(points, 2 * header[0]);
    *n = header[0];
    *m = header[1];
    return 1;
}

bool RWindow::readCDIInfo(FILE* file, CDIINFO* info, bool swap)
{
    if (!file || !info || std::fread(info, sizeof(CDIINFO), 1, file) != 1)
        return false;
    if (swap)
        swapWords(info, 5);
    return true;
}

void RWindow::drawCdt(QPainter* painter, RPostscript* ps, const QString& path, bool fill)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    LayerFileReader cdt(path);
    if (!cdt.isOpen())
        return;
    const QString name = "CDT=" + QFileInfo(path).fileName().section('.', 0, 0);
    RAaSwitcher aa(painter, false);
    if (ps) {
        ps->objectBegin(name, true);
        if (clipping)
            clipPS(ps, nullptr);
    }
    if (pointBuffer1.size() < size_t(maxPathPoints) * sizeof(FPoint))
        allocatePointArrays();
    auto* room = reinterpret_cast<FPoint*>(pointBuffer1.data());
    const FPoint* points = room;
    SegmentScreen screen(map, matrix, pointBuffer3, pointBuffer2, fill ? 0 : cdtLineThinning);
    screen.skipsBlankRings = !fill && strokesOnePixelLines(painter);
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    const bool wraps = west < 0;
    auto drawSegment = [&](int n, int m, bool asStored, bool shifted) {
        // A line never runs past the segment's own points.
        const int count = fill ? n : std::min(std::max(m, 0), n);
        if (asStored) {
            screen.draw(painter, points, count, fill, 0);
            if (ps)
                drawCdtPass(nullptr, ps, points, count, fill, 0);
        }
        if (shifted) {
            screen.draw(painter, points, count, fill, 360);
            if (ps)
                drawCdtPass(nullptr, ps, points, count, fill, 360);
        }
    };

    QString indexPath = path;
    const int dot = indexPath.lastIndexOf('.');
    indexPath = (dot > indexPath.lastIndexOf('/') ? indexPath.left(dot) : indexPath) + ".cdi";
    LayerFileReader cdi(indexPath);
    const char* markBytes = cdi.isOpen() ? cdi.bytesAt(0, sizeof(qint32)) : nullptr;
    if (markBytes) {
        qint32 mark = 0;
        std::memcpy(&mark, markBytes, sizeof mark);
        const bool swap = mark != cdiMark;
        CDIINFO info;
        for (qint64 at = sizeof mark; const char* record = cdi.bytesAt(at, sizeof info); at += sizeof info) {
            std::memcpy(&info, record, sizeof info);
            if (swap)
                swapWords(&info, 5);
            const bool asStored = map->isBBInMap(info.west, info.south, info.east, info.north, false);
            const bool shifted =
                wraps && map->isBBInMap(info.west - 360.0f, info.south, info.east - 360.0f, info.north, false);
            if (!asStored && !shifted)
                continue;
            int n = 0, m = 0;
            qint64 offset = info.offset;
            if (info.offset < 0 || !readSegment(cdt, offset, room, points, n, m))
                continue;
            drawSegment(n, m, asStored, shifted);
        }
    } else {
        int n = 0, m = 0;
        qint64 offset = 0;
        while (readSegment(cdt, offset, room, points, n, m)) {
            const bool asStored = map->isPolygonInMap(points, n, 0, false);
            const bool shifted = wraps && map->isPolygonInMap(points, n, 360, false);
            drawSegment(n, m, asStored, shifted);
        }
    }
    if (ps)
        ps->objectEnd(name, true);
}

void RWindow::drawCdt(QPainter* painter, RPostscript* ps, QList<int>* tiles, const QString& directory,
                      const QString& fileName, bool fill)
{
    if (!tiles || !geographicMap())
        return;
    for (int tile : *tiles)
        drawCdt(painter, ps, tilePath(directory, tile, fileName), fill);
}

void RWindow::drawCdtPass(QPainter* painter, RPostscript* ps, const FPoint* points, int count, bool fill,
                          double shift)
{
    RGeographicMap* map = geographicMap();
    if (!map || !points || count < 1)
        return;
    if (fill && (points[0].x != points[count - 1].x || points[0].y != points[count - 1].y))
        return;
    if (painter)
        SegmentScreen(map, matrix, pointBuffer3, pointBuffer2).draw(painter, points, count, fill, shift);
    if (!ps)
        return;
    const bool plain = map->mapType() == RGeographicMap::DefaultProjection;
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    // Round the globe on a map with a seam inside, the domain's meridian edges are one line across the map, not
    // its outline: nothing is pressed onto them.
    const bool clampLongitudes = !(map->hasInteriorSeam() && map->goesRoundTheGlobe());
    std::vector<DPoint> lonLat(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double lon = double(points[k].x) - shift;
        const double lat = points[k].y;
        lonLat[size_t(k)] = {clampLongitudes ? std::max(west, std::min(east, lon)) : lon,
                             std::max(south, std::min(north, lat))};
    }
    if (!map->isVisible(lonLat.data(), count))
        return;
    QVector<QPolygonF> pieces;
    if (map->hasInteriorSeam() && map->projectAcrossSeam(lonLat.data(), count, fill, pieces)) {
        for (const QPolygonF& piece : qAsConst(pieces)) {
            if (psWritePath(ps, piece) != QEL::NoErr || ps->writeC(fill ? "fill\n" : "stroke\n") != QEL::NoErr)
                return;
        }
        return;
    }
    if (!plain)
        map->project(count, lonLat.data());
    int lastX = psX(lonLat[0].x);
    int lastY = psY(lonLat[0].y);
    QEL::Status status = ps->write("np\n%d %d M\n", lastX, lastY);
    for (int k = 1; k < count && status == QEL::NoErr; ++k) {
        const int x = psX(lonLat[size_t(k)].x);
        const int y = psY(lonLat[size_t(k)].y);
        if (x == lastX && y == lastY && k + 1 < count)
            continue;
        status = ps->write("%d %d R\n", x - lastX, y - lastY);
        lastX = x;
        lastY = y;
    }
    if (status == QEL::NoErr)
        ps->writeC(fill ? "fill\n" : "stroke\n");
}

void RWindow::drawCsp(QPainter* painter, RPostscript* ps, QList<int>* tiles, const QString& directory,
                      const QString& fileName, double fill, double line, LineWidth width, LineStyle style)
{
    RGeographicMap* map = geographicMap();
    if (!map || !tiles)
        return;
    const QString name = "CSP=" + fileName;
    if (ps) {
        ps->objectBegin(name, true);
        if (clipping)
            clipPS(ps, nullptr);
    }
    RContour contour;
    for (int tile : *tiles) {
        if (!contour.read(tilePath(directory, tile, fileName), true, nullptr))
            continue;
        RContourSpec& spec = contour.spec();
        spec.fillColor = fill;
        spec.lineColor = line;
        spec.lineWidth = width;
        spec.lineStyle = style;
        if (tile < 0)
            contour.adjustXCoords(-360);
        if (map->hasInteriorSeam()) {
            QVector<QPolygonF> rings, strokes;
            contour.projectAcrossSeam(map, rings, strokes);
            if (fill > -1)
                drawRingsFilled(painter, ps, spec, rings);
            for (const QPolygonF& stroke : qAsConst(strokes))
                if (line > -1)
                    drawPoly(painter, ps, stroke, -1, line, width, style);
            continue;
        }
        contour.project(map);
        if (fill > -1)
            drawContourFilled(painter, ps, &contour);
        if (line > -1) {
            for (const RSegmentedPolygon* polygon : contour.polygons())
                drawSegmentedPolygon(painter, ps, polygon, line, width, style);
        }
    }
    if (ps)
        ps->objectEnd(name, true);
}
