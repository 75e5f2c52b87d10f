/*
 * Holds a polyline or polygon and keeps two forms of it: the given points in x and y, and the
 * points to draw, derived from them by implementPoly. On a geographic map the longitudes are first
 * made continuous, then a smooth path is replaced by curve points, and a map path is built from
 * the result. Any change to x, y, the smoothing or the window's projection needs implementPoly
 * again, or drawing and picking use the old shape. draw also leaves the rectangles of the end
 * symbols, which capture reads afterwards. Moving, cloning and saving work on the given points,
 * not on the derived ones.
 */
#include "gobjects/RPath.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapPath.h"
#include "util/NURBS.h"
#include "util/NumericRanges.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// A cubic curve needs at least four control points; shorter paths stay straight even when
// smoothing is on.
constexpr int smoothDegree = 3;
constexpr int maxSmoothPoints = 1000;

bool isMissingLon(double lon)
{
    // The marker is compared exactly, so it must never be shifted or rounded like a real
    // longitude.
    return lon == QEL::missDOUBLE;
}
} // namespace

RPath::RPath(RWindow* owner, RObjectType type, RPathType pathType, const double* x, const double* y, int n,
             int strokeCount, double fillColor, double lineColor, LineWidth lineWidth, LineStyle lineStyle, bool smooth,
             RPathTerminalType startType, double startSize, RPathTerminalType endType, double endSize, bool postData,
             bool clipping, bool dragging)
    : RGObject(owner, type, postData, clipping, dragging), lineColor(lineColor), fillColor(fillColor),
      smoothing(smooth), lineStyle(lineStyle), lineWidth(lineWidth), pathType(pathType), startType(startType),
      endType(endType), startSize(startSize), endSize(endSize)
{
    setPoly(x, y, n, strokeCount);
}

RPath::RPath(RWindow* owner, RObjectType type, RPathType pathType, const float* x, const float* y, int n,
             int strokeCount, double fillColor, double lineColor, LineWidth lineWidth, LineStyle lineStyle, bool smooth,
             RPathTerminalType startType, double startSize, RPathTerminalType endType, double endSize, bool postData,
             bool clipping, bool dragging)
    : RPath(owner, type, pathType, static_cast<const double*>(nullptr), nullptr, 0, strokeCount, fillColor, lineColor,
            lineWidth, lineStyle, smooth, startType, startSize, endType, endSize, postData, clipping, dragging)
{
    // The delegated constructor has set up an empty path with all properties in place, so the
    // smoothing flag is already known when the points arrive.
    setPoly(x, y, n, strokeCount);
}

RPath::RPath(RWindow* owner, RObjectType type, RPathType pathType, const double* x, const double* y, int n,
             int strokeCount, const QList<RGObject*>* objects)
    : RPath(owner, type, pathType, static_cast<const double*>(nullptr), nullptr, 0, strokeCount, -1, 12, lwMedium,
            lsSolid, false, tmNone, 3.0, tmNone, 3.0, true, true, true)
{
    const RPath* model = nullptr;
    if (objects) {
        for (const RGObject* object : *objects) {
            // The first object of the same type serves as the model for line, fill, end symbols
            // and flags. The type test is what makes the cast to RPath valid. Without a match the
            // defaults passed above remain.
            if (object && object->objType == type) {
                model = static_cast<const RPath*>(object);
                break;
            }
        }
    }
    if (model) {
        setProperties(model->smoothing, model->lineColor, model->fillColor, model->lineWidth, model->lineStyle);
        setTerminalProperties(model->startType, model->startSize, model->endType, model->endSize);
        this->postData = model->postData;
        this->clipping = model->clipping;
        this->dragging = model->dragging;
    }
    // Comes last because setPoly derives the drawn points from the smoothing flag, which the model
    // may just have changed.
    setPoly(x, y, n, strokeCount);
}

RPath::~RPath()
{
    clear();
}

void RPath::clear()
{
    x.clear();
    y.clear();
    drawX.clear();
    drawY.clear();
    startRect = QRect();
    endRect = QRect();
    mapPath.reset();
}

void RPath::setPoly(const double* x, const double* y, int n, int strokeCount)
{
    // This empties x and y before the new points are copied, so the arguments must not point into
    // this path's own vectors.
    clear();
    // A negative count stands for all n points.
    this->strokeCount = strokeCount < 0 ? n : strokeCount;
    if (x && y && n > 0) {
        this->x.assign(x, x + n);
        this->y.assign(y, y + n);
    }
    implementPoly();
}

void RPath::setPoly(const float* x, const float* y, int n, int strokeCount)
{
    std::vector<double> dx, dy;
    if (x && y && n > 0) {
        dx.assign(x, x + n);
        dy.assign(y, y + n);
    }
    // The count is settled here against the caller's n. Null arrays or an n of zero or less give
    // an empty path.
    setPoly(dx.data(), dy.data(), static_cast<int>(dx.size()), strokeCount < 0 ? n : strokeCount);
}

void RPath::implementPoly()
{
    const bool onMap
        = window && window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
    if (onMap)
        validateLongitudes();
    const int n = static_cast<int>(x.size());
    if (smoothing && n >= smoothDegree + 1) {
        // The count referred to the given points and has no meaning for the curve points, so it is
        // dropped.
        strokeCount = -1;
        // Five curve points per given point, up to the cap: 4 points give 20, 200 give 1000, and
        // 300 still give 1000.
        const int m = std::min(5 * n, maxSmoothPoints);
        drawX.assign(m, 0);
        drawY.assign(m, 0);
        NURBSCurveEvalPoints(drawX.data(), drawY.data(), m, x.data(), y.data(), n, smoothDegree);
    } else {
        drawX = x;
        drawY = y;
    }
    // draw and pixelPolygons prefer the map path whenever there is one, so an old one must go even
    // if no new one is made.
    mapPath.reset();
    if (onMap && window->geographicMap() && !drawX.empty()) {
        // The map path moves points off the seam; the drawn points stay as they are.
        std::vector<double> lons = drawX;
        std::vector<double> lats = drawY;
        mapPath = std::make_unique<RMapPath>(lons.data(), lats.data(), static_cast<int>(lons.size()), strokeCount);
    }
}

// Rewrites x in place so that neighbouring points do not jump by a full turn. First the whole path
// is moved by one turn if it lies out of range, then either all longitudes are made positive or
// the stretches beyond a wrap are lowered. Missing longitudes are left out of the range and are
// never shifted.
void RPath::validateLongitudes()
{
    const size_t n = x.size();
    double lo = 0, hi = 0;
    bool any = false;
    for (double lon : x) {
        if (isMissingLon(lon))
            continue;
        lo = any ? std::min(lo, lon) : lon;
        hi = any ? std::max(hi, lon) : lon;
        any = true;
    }
    if (!any)
        return;
    auto shift = [&](size_t from, size_t to, double by) {
        for (size_t i = from; i < to; ++i) {
            if (!isMissingLon(x[i]))
                x[i] += by;
        }
    };
    // Only whole turns are added, to the whole path, so its shape is kept: -400 to -350 becomes
    // -40 to 10. hi must follow, as the next test reads it.
    if (lo < -360) {
        shift(0, n, 360);
        hi += 360;
    }
    if (hi > 360)
        shift(0, n, -360);

    auto crossing
        = [&](size_t i) { return !isMissingLon(x[i - 1]) && !isMissingLon(x[i]) && isCrossingGM(x[i - 1], x[i]); };
    bool crosses = false;
    for (size_t i = 1; i < n && !crosses; ++i)
        crosses = crossing(i);
    if (!crosses) {
        adjustLongitudePositive(x.data(), static_cast<int>(n));
        return;
    }
    // Stretches on the high side of a wrap (as 359 to 1) go below 0, so the path runs on across it.
    size_t start = 0;
    bool pending = false;
    for (size_t i = 1; i < n; ++i) {
        // Same sign as isCrossingGM counts it: a step from or to 0 is no wrap.
        if (!crossing(i) || x[i - 1] * x[i] <= 0)
            continue;
        // A step down, as 359 to 1, ends a high stretch, which is lowered: 350, 359, 1, 10 becomes
        // -10, -1, 1, 10. The shift stops before i, so the next crossing test still sees the
        // unshifted value.
        if (x[i] < x[i - 1]) {
            shift(start, i, -360);
            pending = false;
        } else {
            // A step up, as 1 to 359, begins a high stretch whose end is not known yet; it is
            // lowered at the next step down or after the loop.
            pending = true;
        }
        start = i;
    }
    // The path ended inside a high stretch: 10, 1, 359, 350 becomes 10, 1, -1, -10.
    if (pending)
        shift(start, n, -360);
}

bool RPath::isClosed() const
{
    // Judged on the given points, not the smoothed ones. A single point is never closed, while two
    // equal points are.
    const size_t n = x.size();
    return n > 1 && !isDifferent(x.front(), x.back(), 1e-9) && !isDifferent(y.front(), y.back(), 1e-9);
}

void RPath::properties(bool& smooth, double& lineColor, double& fillColor, LineWidth& lineWidth,
                       LineStyle& lineStyle) const
{
    smooth = smoothing;
    lineColor = this->lineColor;
    fillColor = this->fillColor;
    lineWidth = this->lineWidth;
    lineStyle = this->lineStyle;
}

void RPath::setProperties(bool smooth, double lineColor, double fillColor, LineWidth lineWidth, LineStyle lineStyle)
{
    smoothing = smooth;
    this->lineColor = lineColor;
    this->fillColor = fillColor;
    this->lineWidth = lineWidth;
    this->lineStyle = lineStyle;
}

void RPath::terminalProperties(RPathTerminalType& startType, double& startSize, RPathTerminalType& endType,
                               double& endSize) const
{
    startType = this->startType;
    startSize = this->startSize;
    endType = this->endType;
    endSize = this->endSize;
}

void RPath::setTerminalProperties(RPathTerminalType startType, double startSize, RPathTerminalType endType,
                                  double endSize)
{
    this->startType = startType;
    this->startSize = startSize;
    this->endType = endType;
    this->endSize = endSize;
}

QList<QPolygon> RPath::pixelPolygons() const
{
    QList<QPolygon> polygons;
    if (!window || !window->projector)
        return polygons;
    // A map path may yield several polygons, so callers must loop over the result and not expect a
    // single outline.
    if (mapPath)
        return mapPath->pixPolygons(window, false);
    QPolygon pixels;
    for (size_t i = 0; i < drawX.size(); ++i) {
        double px = drawX[i], py = drawY[i];
        // Points that cannot be projected are left out and their neighbours joined, just as draw
        // does, so that the picked shape matches the drawn one.
        if (window->projector->project(px, py))
            pixels << window->pixelPoint(px, py);
    }
    if (!pixels.isEmpty())
        polygons << pixels;
    return polygons;
}

QEL::Status RPath::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    // Cleared before the early return, so that a path that cannot be drawn leaves no old
    // rectangles to be picked.
    boundingRect = QRect();
    startRect = QRect();
    endRect = QRect();
    if (!window || !window->projector)
        return QEL::NoErr;
    RClipSwitcher clip(window, painter, clipping, nullptr);
    QEL::Status status = psObjectBegin(ps, "PathObject");
    // An open path is never filled, whatever its fill colour. A fractional palette position is
    // cut: 12.7 fills with 12.
    const double fill = isClosed() ? std::trunc(fillColor) : -1;
    // One millimetre in pixels, as room around the line.
    const double margin = 0.1 * window->xPixelsPerCm;
    if (mapPath) {
        window->drawMapPath(painter, ps, mapPath.get(), lineColor, lineWidth, lineStyle, fill);
    } else {
        QPolygonF projected;
        for (size_t i = 0; i < drawX.size(); ++i) {
            double px = drawX[i], py = drawY[i];
            if (window->projector->project(px, py))
                projected << QPointF(px, py);
        }
        window->drawPoly(painter, ps, projected, fill, lineColor, lineWidth, lineStyle);
    }
    for (const QPolygon& pixels : pixelPolygons())
        setBoundingRect(pixels, margin, true);
    if (drawX.size() > 1) {
        // Each end takes its direction from the drawn point next to it, so on a smooth path the
        // symbols follow the curve.
        const size_t last = drawX.size() - 1;
        if (startType != tmNone)
            startRect = drawTerminal(painter, ps, 0, 1, startType, startSize);
        if (endType != tmNone)
            endRect = drawTerminal(painter, ps, last, last - 1, endType, endSize);
    }
    return psObjectEnd(ps, "PathObject", status);
}

// Draws the symbol at point p, pointing away from its neighbour q, and returns the square that
// capture uses for picking. The result is an empty rectangle if either point cannot be projected
// or the type has no symbol.
QRect RPath::drawTerminal(QPainter* painter, RPostscript* ps, size_t p, size_t q, RPathTerminalType type, double size)
{
    double px = mapLongitude(drawX[p], QEL::LonRelative), py = drawY[p];
    double qx = mapLongitude(drawX[q], QEL::LonRelative), qy = drawY[q];
    if (!window->projector->project(px, py) || !window->projector->project(qx, qy))
        return QRect();
    // On the page, away from the path.
    const double a = angle(qx, qy, px, py, 1 / window->xUnitsPerCm, 1 / window->yUnitsPerCm);
    // The size is in millimetres: 3 gives 0.3 cm.
    const double cm = size / 10;
    switch (type) {
    case tmArrowHead:
        window->drawArrowHead(painter, ps, px, py, cm, a, lineColor, lineWidth, lineStyle);
        break;
    case tmFilledDot:
    case tmOpenDot: {
        // The dot's border is one step below the line width, kept between -1 and 2: a width of 3
        // gives 2, as does 6, and 0 gives -1.
        const LineWidth border = static_cast<LineWidth>(std::max(-1, lineWidth < 4 ? lineWidth - 1 : 2));
        window->drawSymbols(painter, ps, &px, &py, 1, stDot, size, lineColor, border, lsSolid,
                            type == tmFilledDot ? lineColor : -1);
        break;
    }
    case tmBar: {
        // Half the bar on either side, across the direction on the page.
        const double along = a * M_PI / 180;
        // The offset is the direction turned by 90 degrees, in centimetres, and each axis is then
        // scaled on its own, so the bar stays square to the path on the page even if the axes
        // differ in scale. For an angle of 0, hx is 0 and the bar stands upright.
        const double hx = -0.5 * cm * std::sin(along) * window->xUnitsPerCm;
        const double hy = 0.5 * cm * std::cos(along) * window->yUnitsPerCm;
        window->drawLine(painter, ps, px - hx, py - hy, px + hx, py + hy, lineColor, lineWidth, lineStyle);
        break;
    }
    default:
        return QRect();
    }
    // The symbol's size plus half the pen and two pixels to spare: at 40 pixels per cm, size 3 and
    // a 2 pixel pen give 15, and an arrow head 30.
    int side = static_cast<int>(window->xPixelsPerCm * size * 0.1 + window->pixelLineWidth(lineWidth) / 2.0 + 2);
    if (type == tmArrowHead)
        side *= 2;
    const QRect rect = centeredRect(window->pixelX(px), window->pixelY(py), side, side);
    setBoundingRect(rect, 0, true);
    return rect;
}

void RPath::capture(QPixmap* pixmap, RWindow* target)
{
    drawForCapture(pixmap, target);
    if (!window)
        return;
    // Half the pen plus two pixels, so that thin lines can still be hit: a 5 pixel pen gives 4.
    const int half = window->pixelLineWidth(lineWidth) / 2 + 2;
    const bool filled = isClosed() && fillColor > -1;
    for (QPolygon pixels : pixelPolygons()) {
        if (filled)
            capturePolygon(pixmap, pixels, half, true, false);
        QPolygon band;
        if (filled && pixels.size() > 2) {
            // The outline is picked too where its pen reaches beyond the fill. Its band starts and
            // ends half way along the first edge, so that the closing corner is joined like the others.
            const QPoint middle = (pixels.at(0) + pixels.at(1)) / 2;
            // A closed outline A, B, C, A becomes M, B, C, A, M with M the middle of A and B. The
            // repeated last point keeps the corner at A, so only the first point is removed.
            pixels.removeFirst();
            pixels.prepend(middle);
            pixels << middle;
            bandPolygon(pixels, band, half + 1);
        } else {
            bandPolygon(pixels, band, half);
        }
        capturePolygon(pixmap, band, 2, true, false);
    }
    // These rectangles were set by the last draw; an end without a symbol has an invalid one and
    // is skipped.
    for (const QRect& rect : {startRect, endRect}) {
        if (rect.isValid())
            captureRect(pixmap, rect, 2, true, false);
    }
}

bool RPath::translate(int dx, int dy, RWindow*)
{
    if ((dx == 0 && dy == 0) || !dragging || !window || !window->projector || x.empty())
        return false;
    // The mouse distance in projected units: 20 pixels at 40 pixels per unit move the path by 0.5.
    const double ox = dx / window->xPixelsPerUnit;
    const double oy = dy / window->yPixelsPerUnit;
    RGeographicMap* map = window->geographicMap();
    // Work is done on copies, so that one point failing leaves the whole path where it was.
    std::vector<double> nx = x;
    std::vector<double> ny = y;
    for (size_t i = 0; i < nx.size(); ++i) {
        double u = mapLongitude(nx[i], QEL::LonRelative);
        double v = ny[i];
        if (!window->projector->project(u, v))
            return false;
        // The shift is made in projected space, so the path keeps its shape on the page while its
        // longitudes and latitudes may change unevenly.
        u += ox;
        v += oy;
        if (!window->projector->unproject(u, v))
            return false;
        if (map) {
            u = mapLongitude(u, QEL::LonRelative);
            // On a map a single point outside the domain refuses the whole move.
            if (!map->isInsideDomain(u, v, 0.0, 0.0))
                return false;
        }
        nx[i] = u;
        ny[i] = v;
    }
    x = nx;
    y = ny;
    implementPoly();
    erase();
    return true;
}

bool RPath::convertCoords(RWindow* newOwner)
{
    if (!takeOwner(newOwner, x.data(), y.data(), static_cast<int>(x.size())))
        return false;
    // The derived points and the map path depend on the window's projection, so they are made anew
    // after the change of owner.
    implementPoly();
    return true;
}

RPath* RPath::createClone(RWindow* target)
{
    // The given points are passed, not the curve points, which the clone's constructor would
    // otherwise smooth a second time. The caller owns the clone.
    return new RPath(target ? target : window, objType, pathType, x.data(), y.data(), static_cast<int>(x.size()),
                     strokeCount, fillColor, lineColor, lineWidth, lineStyle, smoothing, startType, startSize, endType,
                     endSize, postData, clipping, dragging);
}

RPath* RPath::createCopy(RWindow* target)
{
    RPath* copy = createClone(target);
    copy->shiftHalfCentimetre(copy->x.data(), copy->y.data(), static_cast<int>(copy->x.size()));
    // The shift changed only x and y; without this call the copy would still be drawn on top of
    // the original.
    copy->implementPoly();
    return copy;
}

// Writes the given points with the smoothing flag rather than the curve, so a reader has to smooth
// them again. The point lines follow the keys, as many as nPts says. On a map the longitudes are
// those left by validateLongitudes, so they can be negative, and nStrokePts is -1 for a path that
// has been smoothed.
void RPath::save(FILE* file, RWindow* target)
{
    std::fprintf(file, objType == otPolygon ? ":POLYGON\n" : ":POLYLINE\n");
    saveCommonKeys(file, target);
    std::fprintf(file,
                 "doSmooth=%d\nLineColor=%g\nLineType=%d\nLineWidth=%d\nFillColor=%g\nSymbolTypeAtStart=%d\n"
                 "SymbolSizeAtStart=%g\nSymbolTypeAtEnd=%d\nSymbolSizeAtEnd=%g\nnPts=%d\nnStrokePts=%d\n",
                 smoothing ? 1 : 0, lineColor, static_cast<int>(lineStyle), static_cast<int>(lineWidth), fillColor,
                 static_cast<int>(startType), startSize, static_cast<int>(endType), endSize, static_cast<int>(x.size()),
                 strokeCount);
    for (size_t i = 0; i < x.size(); ++i)
        std::fprintf(file, "%g %g\n", x[i], y[i]);
}
