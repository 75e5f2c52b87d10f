#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The drawing window asks maps for this many outline points per edge.
constexpr int mapOutlinePoints = 361;

QPainterPath closedPath(const QPolygonF& polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// A user point of one window to the projected point of another at the same canvas pixel, unrounded.
void toProjectedOf(const RWindow& from, const RWindow& to, double& x, double& y)
{
    from.projector->project(x, y);
    to.projectedFromPixel(from.left + (x - from.xMin) * from.xPixelsPerUnit,
                          from.bottom + (y - from.yMin) * from.yPixelsPerUnit, x, y);
}
} // namespace

int RWindow::clipPath(QPolygonF& polygon) const
{
    polygon.clear();
    if (RGeographicMap* map = geographicMap())
        return map->mapClipPath(polygon, mapOutlinePoints);
    polygon << QPointF(xMin, yMin) << QPointF(xMax, yMin) << QPointF(xMax, yMax) << QPointF(xMin, yMax)
            << QPointF(xMin, yMin);
    return polygon.size();
}

QPolygon RWindow::clipPixelPath() const
{
    QPolygonF path;
    clipPath(path);
    QPolygon pixels;
    pixels.reserve(path.size());
    for (const QPointF& p : qAsConst(path))
        pixels << pixelPoint(p.x(), p.y());
    return pixels;
}

void RWindow::clip(QPainter* painter, double color, LineWidth width)
{
    clipping = true;
    if (!painter)
        return;
    if (RGeographicMap* map = geographicMap()) {
        // The plain map's outline is its frame, drawn elsewhere.
        QPolygonF path;
        clipPath(path);
        if (width >= 0 && map->mapType() != RGeographicMap::DefaultProjection) {
            painter->setClipping(false);
            drawPoly(painter, nullptr, path, -1, color, width, lsSolid);
        }
        painter->setClipPath(closedPath(matrix.map(path)), Qt::ReplaceClip);
        return;
    }
    if (width >= 0) {
        painter->setClipping(false);
        painter->setPen(QPen(QBrush(colorScale.colorf(color)), pixelLineWidth(width), Qt::SolidLine, Qt::SquareCap,
                             Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(plotRect);
    }
    painter->setClipRect(plotRect, Qt::ReplaceClip);
}

void RWindow::unclip(QPainter* painter)
{
    if (painter)
        painter->setClipRect(drawableArea(), Qt::ReplaceClip);
    clipping = false;
}

QEL::Status RWindow::clipPS(RPostscript* ps, const QPolygonF* extra) const
{
    if (!ps)
        return QEL::NoErr;
    QPolygonF path;
    clipPath(path);
    auto clipTo = [&](const QPolygonF& polygon) {
        if (polygon.isEmpty())
            return QEL::NoErr;
        const QEL::Status status = psWritePath(ps, polygon);
        return status == QEL::NoErr ? ps->writeC("clip\n") : status;
    };
    QEL::Status status = ps->objectBegin("ClipPath", false);
    if (status == QEL::NoErr)
        status = clipTo(path);
    if (status == QEL::NoErr && extra)
        status = clipTo(*extra);
    if (status == QEL::NoErr)
        status = ps->objectEnd("ClipPath", false);
    return status;
}

void RWindow::clip(QPainter* painter, RPostscript*, const RWindow* other) const
{
    if (!painter || !other)
        return;
    // Both windows share the canvas: the other's outline in pixels is the clip, whatever the
    // projections of the two windows.
    QPolygonF path;
    other->clipPath(path);
    painter->setClipPath(closedPath(other->matrix.map(path)), Qt::ReplaceClip);
}

int RWindow::convertCoords(const RWindow* other, double* x, double* y, int count, bool adjustLongitudes) const
{
    if (!other || !other->projector || !projector || count <= 0)
        return 0;
    if (adjustLongitudes && other->geographicMap()) {
        double west, east, south, north;
        other->userDomain(west, east, south, north);
        adjustLongitude(west, east, x, count, QEL::LonRelative);
    }
    for (int i = 0; i < count; ++i)
        toProjectedOf(*other, *this, x[i], y[i]);
    return projector->unproject(count, x, y);
}

void RWindow::convertCoords(const RWindow* other, QPolygonF& polygon, bool adjustLongitudes) const
{
    if (!other || !other->projector || !projector)
        return;
    if (adjustLongitudes && other->geographicMap()) {
        double west, east, south, north;
        other->userDomain(west, east, south, north);
        // One shift for the whole polygon keeps it in one piece.
        double shift = 0;
        for (const QPointF& p : qAsConst(polygon)) {
            double lon = p.x();
            adjustLongitude(west, east, &lon, 1, QEL::LonCentered);
            if (lon != p.x()) {
                shift = lon - p.x();
                break;
            }
        }
        if (shift != 0) {
            for (QPointF& p : polygon)
                p.rx() += shift;
        }
    }
    for (QPointF& p : polygon) {
        double x = p.x();
        double y = p.y();
        toProjectedOf(*other, *this, x, y);
        projector->unproject(x, y);
        p = QPointF(x, y);
    }
}
