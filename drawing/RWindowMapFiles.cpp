#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RContour.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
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

struct FileCloser
{
    void operator()(FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

FileHandle openBinary(const QString& path)
{
    return FileHandle(std::fopen(QFile::encodeName(path).constData(), "rb"));
}

QString tilePath(const QString& directory, int tile, const QString& fileName)
{
    return directory + "tile_data/" + QString::number(std::abs(tile) - 1) + "/" + fileName;
}
} // namespace

int RWindow::readCDTSegment(FILE* file, FPoint* points, int* n, int* m)
{
    if (!file || !points || !n || !m)
        return 0;
    qint32 header[2];
    if (std::fread(header, sizeof(qint32), 2, file) != 2)
        return 0;
    const bool swap = quint32(header[0]) > quint32(maxPathPoints);
    if (swap)
        swapWords(header, 2);
    if (header[0] < 1 || header[0] > maxPathPoints)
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
    FileHandle cdt = openBinary(path);
    if (!cdt)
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
    auto* points = reinterpret_cast<FPoint*>(pointBuffer1.data());
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    const bool wraps = west < 0;
    auto drawSegment = [&](int n, int m, bool asStored, bool shifted) {
        // A line never runs past the segment's own points.
        const int count = fill ? n : std::min(std::max(m, 0), n);
        if (asStored)
            drawCdtPass(painter, ps, points, count, fill, 0);
        if (shifted)
            drawCdtPass(painter, ps, points, count, fill, 360);
    };

    QString indexPath = path;
    const int dot = indexPath.lastIndexOf('.');
    indexPath = (dot > indexPath.lastIndexOf('/') ? indexPath.left(dot) : indexPath) + ".cdi";
    FileHandle cdi = openBinary(indexPath);
    qint32 mark = 0;
    if (cdi && std::fread(&mark, sizeof(mark), 1, cdi.get()) == 1) {
        const bool swap = mark != cdiMark;
        CDIINFO info;
        // Segments the index selects mostly follow one another; seeking only over gaps keeps the
        // stdio buffer, which every fseek would drop.
        long position = 0;
        while (readCDIInfo(cdi.get(), &info, swap)) {
            const bool asStored = map->isBBInMap(info.west, info.south, info.east, info.north, false);
            const bool shifted =
                wraps && map->isBBInMap(info.west - 360.0f, info.south, info.east - 360.0f, info.north, false);
            if (!asStored && !shifted)
                continue;
            int n = 0, m = 0;
            if (info.offset < 0)
                continue;
            if (long(info.offset) != position) {
                position = -1;
                if (std::fseek(cdt.get(), long(info.offset), SEEK_SET) != 0)
                    continue;
            }
            if (!readCDTSegment(cdt.get(), points, &n, &m)) {
                position = -1;
                continue;
            }
            position = long(info.offset) + long(2 * sizeof(qint32)) + long(n) * long(sizeof(FPoint));
            drawSegment(n, m, asStored, shifted);
        }
    } else {
        int n = 0, m = 0;
        while (readCDTSegment(cdt.get(), points, &n, &m)) {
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
    const bool plain = map->mapType() == RGeographicMap::DefaultProjection;
    std::vector<DPoint> lonLat(static_cast<size_t>(count));
    auto load = [&](bool clamp) {
        double west = 0, east = 0, south = 0, north = 0;
        map->domain(west, east, south, north);
        for (int k = 0; k < count; ++k) {
            double lon = points[k].x - shift;
            double lat = points[k].y;
            if (clamp) {
                lon = std::max(west, std::min(east, lon));
                lat = std::max(south, std::min(north, lat));
            }
            lonLat[size_t(k)] = {lon, lat};
        }
        if (!map->isVisible(lonLat.data(), count))
            return false;
        if (!plain)
            map->project(count, lonLat.data());
        return true;
    };
    if (painter && load(false)) {
        QPolygonF pixels(count);
        for (int k = 0; k < count; ++k)
            pixels[k] = matrix.map(QPointF(lonLat[size_t(k)].x, lonLat[size_t(k)].y));
        if (fill)
            painter->drawPolygon(pixels, Qt::OddEvenFill);
        else
            painter->drawPolyline(pixels);
    }
    if (!ps || !load(true))
        return;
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
