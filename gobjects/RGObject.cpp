/*
 * Holds what all graphics objects share: capturing their pixels, repainting and picking them, and
 * moving their points. A drawing goes into a transparent pixmap, the parts it covers are cut out
 * as pieces with optional pick polygons, and paint then works from these pieces alone. Whatever
 * changes an object's position calls erase, so that the next paint with a pixmap and a window
 * captures it afresh. Points are moved through the owner window's projection, and the PostScript
 * helpers wrap an object's output in a named block.
 */
#include "gobjects/RGObject.h"

#include "gobjects/RGraphicsFile.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RPostscript.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "util/NumericRanges.h"
#include "util/PlaneGeometry.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <vector>

RGObject::RGObject(RWindow* owner, RObjectType type, bool postData, bool clipping, bool dragging)
    : window(owner), objType(type), postData(postData), clipping(clipping), dragging(dragging)
{
}

void RGObject::adjustLongitude(RGeographicMap*, QEL::LonConversion) { }

bool RGObject::convertCoords(RWindow*)
{
    return false;
}

int RGObject::saveInFile(const QString&, DataForOGR*)
{
    return 6;
}

QPainter* RGObject::initCapture(QPixmap* pixmap)
{
    // Pieces of an earlier capture must go first, or they would be painted along with the new
    // ones.
    erase();
    // Transparency keeps everything the object does not cover out of the pieces cut later.
    pixmap->fill(Qt::transparent);
    auto* painter = new QPainter(pixmap);
    painter->setRenderHint(QPainter::Antialiasing, true);
    return painter;
}

void RGObject::captureRect(QPixmap* pixmap, const QRect& rect, int margin, bool keepPick, bool replace)
{
    capturePolygon(pixmap, QPolygon(rect, true), margin, keepPick, replace);
}

void RGObject::capturePolygon(QPixmap* pixmap, const QPolygon& polygon, int margin, bool keepPick, bool replace)
{
    if (replace) {
        pickPolygons.clear();
        pieces.clear();
    }
    QPolygon region = polygon;
    // The 2 extra pixels keep strokes that run along the plot frame from losing their outer edge.
    if (clipping && window)
        region = region.intersected(QPolygon(window->plotRect.adjusted(-2, -2, 2, 2), true));
    // With replace set the old pieces are already gone here, so an object wholly outside the plot
    // ends up with none.
    if (region.isEmpty())
        return;
    // An index found by pieceAt also fits the list of pieces only while every capture since the
    // last reset kept its pick polygon.
    if (keepPick)
        pickPolygons.append(region);
    pieces.append(RPixmap(pixmap, region.boundingRect().adjusted(-margin, -margin, margin, margin)));
}

void RGObject::capturePolyline(QPixmap* pixmap, const QPolygon& polyline, int margin, bool keepPick, bool replace)
{
    if (replace) {
        pickPolygons.clear();
        pieces.clear();
    }
    QPolygon band;
    bandPolygon(polyline, band, 6);
    // The lists were already reset above, hence false for replace.
    capturePolygon(pixmap, band, margin, keepPick, false);
}

void RGObject::erase()
{
    pickPolygons.clear();
    pieces.clear();
    boundingRect = QRect();
    painted = false;
}

void RGObject::paint(QPainter* painter, QPixmap* capturePixmap, RWindow* window)
{
    // Pieces serve as a cache: a second paint costs no drawing, and an erased object is captured
    // again here.
    if (capturePixmap && window && pieces.isEmpty())
        capture(capturePixmap, window);
    for (const RPixmap& piece : qAsConst(pieces))
        piece.paint(painter);
    painted = true;
}

int RGObject::pieceAt(int x, int y) const
{
    // Runs backwards because later pieces are painted over earlier ones, so the topmost hit wins.
    for (int i = pickPolygons.size() - 1; i >= 0; --i) {
        if (myPtInPolygonI(pickPolygons.at(i), x, y))
            return i;
    }
    return -1;
}

void RGObject::activePolygonCoordsAt(int index, QList<int>& xs, QList<int>& ys) const
{
    xs.clear();
    ys.clear();
    if (index < 0 || index >= pickPolygons.size())
        return;
    for (const QPoint& p : pickPolygons.at(index)) {
        xs.append(p.x());
        ys.append(p.y());
    }
}

QPixmap RGObject::compositePixmap(QPoint& origin) const
{
    origin = QPoint(0, 0);
    if (pieces.isEmpty())
        return QPixmap();
    // A single piece needs no composing and is handed out as it is.
    if (pieces.size() == 1) {
        origin = QPoint(pieces.first().x, pieces.first().y);
        return pieces.first().pixmap;
    }
    QRect united;
    for (const RPixmap& piece : pieces)
        united = united.united(piece.rect());
    QPixmap composed(united.size());
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    // Canvas positions become positions in the united rectangle: a piece at x 40 with the union
    // starting at 25 is drawn at 15.
    for (const RPixmap& piece : pieces)
        painter.drawPixmap(piece.x - united.x(), piece.y - united.y(), piece.pixmap);
    origin = united.topLeft();
    return composed;
}

RPixmap RGObject::croppedRootPixmap(const QRect& rect) const
{
    return RPixmap(rect, pieces.isEmpty() ? nullptr : &pieces.first());
}

void RGObject::drawTransparentRoot(QPainter* painter, const QRect& rect, double opacity) const
{
    painter->setOpacity(opacity);
    croppedRootPixmap(rect).paint(painter);
    // The painter leaves with opacity 1, whatever it had before.
    painter->setOpacity(1);
}

void RGObject::setBoundingRect(const QPolygon& polygon, double margin, bool unite)
{
    setBoundingRect(polygon.boundingRect(), margin, unite);
}

void RGObject::setBoundingRect(const int* xs, const int* ys, int n, double margin, bool unite)
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    mimaex(n, xs, QEL::missINT32, x0, x1);
    mimaex(n, ys, QEL::missINT32, y0, y1);
    // A vertical line with every x at 50 would have width 0, which Qt treats as an invalid
    // rectangle; it gets width 1 instead.
    setBoundingRect(QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)), margin, unite);
}

bool RGObject::translateBase(int dx, int dy, double& x, double& y) const
{
    if ((dx == 0 && dy == 0) || !dragging || !window || !window->projector)
        return false;
    // Pixels become projected units: 20 pixels at 40 pixels per unit are 0.5.
    const double ox = dx / window->xPixelsPerUnit;
    const double oy = dy / window->yPixelsPerUnit;
    RGeographicMap* map = window->geographicMap();
    // Work is done on copies, so x and y keep their values when a projection step fails.
    double nx = x;
    double ny = y;
    if (map) {
        double west = 0, east = 0, south = 0, north = 0;
        // The longitude has to be in the range of the map's domain before it is projected.
        map->domain(west, east, south, north);
        ::adjustLongitude(west, east, &nx, 1, QEL::LonRelative);
    }
    if (!window->projector->project(nx, ny))
        return false;
    // The offset is added between projecting and unprojecting, so the point moves by the same
    // distance on the page wherever it lies on the map.
    nx += ox;
    ny += oy;
    if (!window->projector->unproject(nx, ny))
        return false;
    if (map)
        adjustLongitudePositive(&nx, 1);
    x = nx;
    y = ny;
    return true;
}

bool RGObject::translatePoints(int dx, int dy, double* x, double* y, int n)
{
    bool moved = false;
    // The call stands left of the || on purpose: the other way round, the first point that moved
    // would stop all later ones from being moved.
    for (int i = 0; i < n; ++i)
        moved = translateBase(dx, dy, x[i], y[i]) || moved;
    if (moved)
        erase();
    return moved;
}

bool RGObject::translateAll(int dx, int dy, double* x, double* y, int n)
{
    if ((dx == 0 && dy == 0) || !dragging || n <= 0)
        return false;
    // The caller's arrays are written only after the last point has succeeded, so a refused move
    // leaves the shape undistorted.
    std::vector<double> nx(x, x + n);
    std::vector<double> ny(y, y + n);
    for (int i = 0; i < n; ++i) {
        if (!translateBase(dx, dy, nx[i], ny[i]))
            return false;
    }
    std::copy(nx.begin(), nx.end(), x);
    std::copy(ny.begin(), ny.end(), y);
    erase();
    return true;
}

void RGObject::drawForCapture(QPixmap* pixmap, RWindow* target)
{
    // The painter is destroyed on return, which ends painting on the pixmap before the caller cuts
    // pieces out of it.
    std::unique_ptr<QPainter> painter(initCapture(pixmap));
    draw(painter.get(), nullptr, target);
}

bool RGObject::takeOwner(RWindow* newOwner, double* x, double* y, int n)
{
    if (!newOwner || newOwner == window)
        return false;
    // Must run before the owner is replaced, since the old window tells which coordinates the
    // points are in.
    if (n > 0)
        newOwner->convertCoords(window, x, y, n, true);
    window = newOwner;
    // The kept pixels were drawn for the old window.
    erase();
    return true;
}

void RGObject::shiftHalfCentimetre(double* x, double* y, int n) const
{
    if (!window)
        return;
    for (int i = 0; i < n; ++i) {
        x[i] += 0.5 * window->xUnitsPerCm;
        y[i] += 0.5 * window->yUnitsPerCm;
    }
}

double RGObject::mapLongitude(double lon, QEL::LonConversion conversion) const
{
    RGeographicMap* map = window ? window->geographicMap() : nullptr;
    if (!map)
        return lon;
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    ::adjustLongitude(west, east, &lon, 1, conversion);
    return lon;
}

QEL::Status RGObject::psObjectBegin(RPostscript* ps, const char* name) const
{
    if (!ps || !window)
        return QEL::NoErr;
    // The block is opened before the clip path and the coordinate system are set, so both belong
    // to it.
    const QEL::Status status = ps->objectBegin(name, true);
    if (clipping)
        window->clipPS(ps, nullptr);
    window->psSetUsrSys(ps, true);
    return status;
}

QEL::Status RGObject::psObjectEnd(RPostscript* ps, const char* name, QEL::Status status) const
{
    if (!ps || !window)
        return status;
    // The block is closed even when drawing failed, and the earlier failure is the one reported.
    const QEL::Status end = ps->objectEnd(name, true);
    return status == QEL::NoErr ? end : status;
}

int RGObject::getObjType(const RGObject* object)
{
    if (!object)
        return 0;
    if (object->objType != otGraphicsFile)
        return object->objType;
    // Graphics files report the kind of their contents; ".cdt" files and unknown contents count as other.
    auto* file = const_cast<RGraphicsFile*>(dynamic_cast<const RGraphicsFile*>(object));
    RObjectType type = RObjectType(0);
    if (!file || file->isCdt || file->getRGFileInfo(&type, nullptr, nullptr) != 0)
        return 0;
    return type;
}

void RGObject::setBoundingRect(const QRect& rect, double margin, bool unite)
{
    QRect r = rect;
    // Clipping comes before widening, so the result may reach beyond the plot rectangle by the
    // margin.
    if (clipping && window)
        r = r.intersected(window->plotRect);
    // The fraction is dropped: a margin of 2.9 widens by 2 pixels.
    const int m = static_cast<int>(margin);
    if (unite && boundingRect.isValid()) {
        if (r.isValid())
            boundingRect = boundingRect.united(r.adjusted(-m, -m, m, m));
    } else {
        boundingRect = r.adjusted(-m, -m, m, m);
    }
    // The two points are corners, so Qt sees a valid rectangle of one pixel at the origin.
    if (!boundingRect.isValid())
        boundingRect = QRect(QPoint(0, 0), QPoint(0, 0));
}

bool RGObject::isTemplate() const
{
    return objType == otLegend || objType == otUnitDot || objType == otUnitArrow;
}
