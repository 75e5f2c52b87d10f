#include "drawing/RWindow.h"

#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "gobjects/RLegend.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"
#include "util/NumericRanges.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

double RWindow::dfltAxisTic = QEL::largeDOUBLE;

namespace {
constexpr double geometryTolerance = 1e-7;
constexpr double domainTolerance = 1e-9;
constexpr int pixelLimit = 10000;

int deviceWidth(const QPaintDevice* device)
{
    return device ? device->width() : 0;
}

int deviceHeight(const QPaintDevice* device)
{
    return device ? device->height() : 0;
}

QPaintDevice* painterDevice(const QPainter* painter)
{
    return painter ? painter->device() : nullptr;
}

// Long side first.
QSizeF paperSize()
{
    return RTextRenderer::instance()->cmPaperSize();
}

bool anyDifferent(const double (&a)[4], const double (&b)[4], double tolerance)
{
    for (int i = 0; i < 4; ++i) {
        if (isDifferent(a[i], b[i], tolerance))
            return true;
    }
    return false;
}

// v within -limit..limit before it is truncated, NaN to -limit: truncation of values beyond int is undefined.
int clampedTo(double v, double limit)
{
    if (v > limit)
        return int(limit);
    if (v >= -limit)
        return static_cast<int>(v);
    return -int(limit);
}

// Values far outside the canvas are clamped first.
int clampedPixel(double v)
{
    return clampedTo(v, pixelLimit);
}

// Far beyond any page, and safe to truncate and to subtract from another.
int clampedPSPosition(double v)
{
    return clampedTo(v, 1e9);
}

// Window edges in pixels, far beyond any canvas: safe to truncate, to subtract from another and
// to widen by a margin.
int clampedEdge(double v)
{
    return clampedTo(v, 1e8);
}
} // namespace

RWindow::RWindow(RWindow* parent, QPaintDevice* device)
    : RWindow(parent, deviceWidth(device), deviceHeight(device))
{
}

RWindow::RWindow(RWindow* parent, QPainter* painter) : RWindow(parent, painterDevice(painter)) { }

RWindow::RWindow(RWindow* parent, int width, int height) : parent(parent)
{
    initPageGeometry();
    setTransformations();
    finishConstruction(width, height, dfltAxisAlignment);
}

RWindow::RWindow(RWindow* parent, double xMin, double xMax, double xLength, double xOffset, double yMin,
                 double yMax, double yLength, double yOffset, QPaintDevice* device)
    : parent(parent)
{
    initDomainGeometry(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset);
    setTransformations();
    finishConstruction(deviceWidth(device), deviceHeight(device), dfltAxisAlignment);
}

RWindow::RWindow(RWindow* parent, double xMin, double xMax, double xLength, double xOffset, double yMin,
                 double yMax, double yLength, double yOffset, QPainter* painter)
    : RWindow(parent, xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, painterDevice(painter))
{
}

RWindow::RWindow(RWindow* parent, RGeographicMap* map, double xLength, double xOffset, double yLength,
                 double yOffset, QPaintDevice* device)
    : parent(parent)
{
    setGeometryBB(xLength, xOffset, yLength, yOffset);
    setGeographicMap(map);
    finishConstruction(deviceWidth(device), deviceHeight(device), dfltMapColorBarAlignment);
}

RWindow::RWindow(RWindow* parent, RGeographicMap* map, double xLength, double xOffset, double yLength,
                 double yOffset, QPainter* painter)
    : RWindow(parent, map, xLength, xOffset, yLength, yOffset, painterDevice(painter))
{
}

RWindow::~RWindow()
{
    deleteGObjects(-1);
    releaseProjector();
}

void RWindow::initPageGeometry()
{
    const QSizeF paper = paperSize();
    setGeometryBB(paper.width(), 0, paper.height(), 0);
    setProjector(0, paper.width(), 0, paper.height(), RProjector::dfltProjection, RProjector::dfltProjection);
    geometryBB(xLength, xOffset, yLength, yOffset);
}

void RWindow::initDomainGeometry(double xMin, double xMax, double xLength, double xOffset, double yMin,
                                 double yMax, double yLength, double yOffset)
{
    setGeometryBB(xLength, xOffset, yLength, yOffset);
    geometryBB(this->xLength, this->xOffset, this->yLength, this->yOffset);
    setProjector(xMin, xMax, yMin, yMax, RProjector::Linear, RProjector::Linear);
}

void RWindow::finishConstruction(int width, int height, int zAlignment)
{
    canvasWidth = width;
    canvasHeight = height;
    offScreen = false;
    clipping = false;
    setTransformations();
    axisAlignment[0] = axisAlignment[1] = dfltAxisAlignment;
    axisAlignment[2] = zAlignment;
    std::fill(std::begin(axisTic), std::end(axisTic), dfltAxisTic);
    createGObjectTemplates();
    allocatePointArrays();
}

void RWindow::releaseProjector()
{
    if (ownsProjector)
        delete projector;
    projector = nullptr;
    ownsProjector = false;
}

bool RWindow::setGeometry(double xLength, double xOffset, double yLength, double yOffset, bool alsoBoundingBox)
{
    const double given[4] = {xLength, xOffset, yLength, yOffset};
    const double plot[4] = {this->xLength, this->xOffset, this->yLength, this->yOffset};
    const double box[4] = {bbXLength, bbXOffset, bbYLength, bbYOffset};
    const bool changed = anyDifferent(given, alsoBoundingBox ? box : plot, geometryTolerance);
    this->xLength = xLength;
    this->xOffset = xOffset;
    this->yLength = yLength;
    this->yOffset = yOffset;
    if (alsoBoundingBox)
        setGeometryBB(xLength, xOffset, yLength, yOffset);
    setTransformations();
    return changed;
}

bool RWindow::setGeometryBB(double xLength, double xOffset, double yLength, double yOffset)
{
    const double given[4] = {xLength, xOffset, yLength, yOffset};
    const double box[4] = {bbXLength, bbXOffset, bbYLength, bbYOffset};
    const bool changed = anyDifferent(given, box, geometryTolerance);
    bbXLength = xLength;
    bbXOffset = xOffset;
    bbYLength = yLength;
    bbYOffset = yOffset;
    return changed;
}

void RWindow::geometry(double& xLength, double& xOffset, double& yLength, double& yOffset) const
{
    xLength = this->xLength;
    xOffset = this->xOffset;
    yLength = this->yLength;
    yOffset = this->yOffset;
}

void RWindow::geometryBB(double& xLength, double& xOffset, double& yLength, double& yOffset) const
{
    xLength = bbXLength;
    xOffset = bbXOffset;
    yLength = bbYLength;
    yOffset = bbYOffset;
}

bool RWindow::sameGeometryBB(const RWindow* other, double tolerance) const
{
    if (!other)
        return false;
    return !isDifferent(bbXOffset, other->bbXOffset, tolerance) && !isDifferent(bbYOffset, other->bbYOffset, tolerance)
        && !isDifferent(bbYLength, other->bbYLength, tolerance) && !isDifferent(bbXLength, other->bbXLength, tolerance);
}

bool RWindow::storeProjectedDomain(double xMin, double xMax, double yMin, double yMax)
{
    const double given[4] = {xMin, xMax, yMin, yMax};
    const double stored[4] = {this->xMin, this->xMax, this->yMin, this->yMax};
    if (!anyDifferent(given, stored, domainTolerance))
        return false;
    this->xMin = xMin;
    this->xMax = xMax;
    this->yMin = yMin;
    this->yMax = yMax;
    setTransformations();
    return true;
}

bool RWindow::setProjector(double xMin, double xMax, double yMin, double yMax, RProjector::ProjectionType xType,
                           RProjector::ProjectionType yType)
{
    const bool hadProjector = projector != nullptr;
    const bool typesChanged = hadProjector
        && (projector->projectionType(RProjector::X) != xType || projector->projectionType(RProjector::Y) != yType);
    releaseProjector();
    projector = new RProjector(xMin, xMax, yMin, yMax, xType, yType);
    ownsProjector = true;
    double x0, x1, y0, y1;
    projector->projectedDomain(x0, x1, y0, y1);
    if (storeProjectedDomain(x0, x1, y0, y1))
        return true;
    if (!hadProjector || typesChanged) {
        setTransformations();
        return true;
    }
    return false;
}

bool RWindow::setUserDomain(double xMin, double xMax, double yMin, double yMax)
{
    if (!projector)
        return false;
    QList<RGObject*> moved;
    for (RGObject* object : qAsConst(gObjList)) {
        if (object->dragging && object->convertCoords(parent))
            moved.append(object);
    }
    const bool changed = projector->setDomain(xMin, xMax, yMin, yMax);
    double x0, x1, y0, y1;
    projector->projectedDomain(x0, x1, y0, y1);
    storeProjectedDomain(x0, x1, y0, y1);
    for (RGObject* object : qAsConst(moved))
        object->convertCoords(this);
    return changed;
}

void RWindow::userDomain(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    if (projector) {
        projector->domain(xMin, xMax, yMin, yMax);
        return;
    }
    xMin = this->xMin;
    xMax = this->xMax;
    yMin = this->yMin;
    yMax = this->yMax;
}

bool RWindow::setViewportDomain(double xMin, double xMax, double yMin, double yMax)
{
    return storeProjectedDomain(xMin, xMax, yMin, yMax);
}

void RWindow::setViewport(double xMin, double xMax, double xLength, double xOffset, double yMin, double yMax,
                          double yLength, double yOffset)
{
    this->xMin = xMin;
    this->xMax = xMax;
    this->yMin = yMin;
    this->yMax = yMax;
    this->xLength = xLength;
    this->xOffset = xOffset;
    this->yLength = yLength;
    this->yOffset = yOffset;
    setTransformations();
}

void RWindow::viewportDomain(double& xMin, double& xMax, double& yMin, double& yMax, bool boundingBox) const
{
    xMin = this->xMin;
    xMax = this->xMax;
    yMin = this->yMin;
    yMax = this->yMax;
    if (!boundingBox)
        return;
    xMin += (bbXOffset - xOffset) * xUnitsPerCm;
    xMax += ((bbXOffset + bbXLength) - (xOffset + xLength)) * xUnitsPerCm;
    yMin += (bbYOffset - yOffset) * yUnitsPerCm;
    yMax += ((bbYOffset + bbYLength) - (yOffset + yLength)) * yUnitsPerCm;
}

void RWindow::viewport(bool boundingBox, QRect& rect, double& xMin, double& xMax, double& xLength,
                       double& xOffset, double& yMin, double& yMax, double& yLength, double& yOffset) const
{
    viewportDomain(xMin, xMax, yMin, yMax, boundingBox);
    if (boundingBox) {
        geometryBB(xLength, xOffset, yLength, yOffset);
        rect = boundingRect;
    } else {
        geometry(xLength, xOffset, yLength, yOffset);
        rect = plotRect;
    }
}

bool RWindow::setGeographicMap(RGeographicMap* map)
{
    if (!map) {
        geometryBB(xLength, xOffset, yLength, yOffset);
        setTransformations();
        return false;
    }
    releaseProjector();
    projector = map;
    updateGeographicMap();
    return true;
}

void RWindow::updateGeographicMap()
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    double x0, x1, y0, y1;
    double xl = xLength, xo = xOffset, yl = yLength, yo = yOffset;
    map->centeredViewport(x0, x1, xl, xo, y0, y1, yl, yo, bbXLength, bbXOffset, bbYLength, bbYOffset);
    storeProjectedDomain(x0, x1, y0, y1);
    xLength = xl;
    xOffset = xo;
    yLength = yl;
    yOffset = yo;
    setTransformations();
}

bool RWindow::deleteNonMapProjector()
{
    if (!ownsProjector)
        return false;
    releaseProjector();
    return true;
}

RGeographicMap* RWindow::geographicMap() const
{
    return ownsProjector ? nullptr : dynamic_cast<RGeographicMap*>(projector);
}

void RWindow::setColorScale(double zMin, double zMax, double nlLow, double nlHigh, const QString& paletteName)
{
    colorScale = RColorScale(zMin, zMax, nlLow, nlHigh, paletteName);
}

void RWindow::getRange(RProjector::AxisID axis, double& low, double& high) const
{
    double x0, x1, y0, y1;
    userDomain(x0, x1, y0, y1);
    switch (axis) {
    case RProjector::X:
        low = x0;
        high = x1;
        break;
    case RProjector::Y:
        low = y0;
        high = y1;
        break;
    case RProjector::Z:
        low = colorScale.zMin;
        high = colorScale.zMax;
        break;
    default:
        low = QEL::missDOUBLE;
        high = QEL::largeDOUBLE;
        break;
    }
    if (low > high)
        std::swap(low, high);
    validateRange(low, high);
}

void RWindow::getXYBinCounts(int count, int& xCount, int& yCount) const
{
    if (xLength >= yLength) {
        xCount = count;
        yCount = static_cast<int>(count * yLength / xLength);
    } else {
        yCount = count;
        xCount = static_cast<int>(count * xLength / yLength);
    }
}

void RWindow::setCanvas(int width, int height, bool offScreen)
{
    canvasWidth = width;
    canvasHeight = height;
    this->offScreen = offScreen;
    clipping = false;
    setTransformations();
}

void RWindow::setupPageMetrics(int width, int height)
{
    const bool set = width > 0 && height > 0;
    const int w = set ? width : 1000;
    const int h = set ? height : 800;
    const QSizeF paper = paperSize();
    const double longSide = paper.width();
    const double shortSide = paper.height();
    // The paper is turned to the canvas's orientation and fitted into it.
    const double p = w > h ? std::min(w / longSide, h / shortSide) : std::min(w / shortSide, h / longSide);
    xPixelsPerCm = yPixelsPerCm = p;
    effCanvasWidth = w;
    effCanvasHeight = h;
    pageWidth = w / p;
    pageHeight = h / p;
}

void RWindow::setTransformations()
{
    setupPageMetrics(canvasWidth, canvasHeight);
    const double p = xPixelsPerCm;
    left = clampedEdge(p * xOffset);
    right = clampedEdge((xOffset + xLength) * p);
    bottom = clampedEdge(effCanvasHeight - yOffset * p);
    top = clampedEdge(bottom - p * yLength);
    plotRect = QRect(QPoint(left, top), QPoint(right, bottom));

    // No scale may become infinite.
    if (xMax == xMin)
        xMax = xMin + 1;
    if (yMax == yMin)
        yMax = yMin + 1;
    if (xLength == 0)
        xLength = 1;
    if (yLength == 0)
        yLength = 1;

    xUnitsPerCm = (xMax - xMin) / xLength;
    xPixelsPerUnit = (right - left) / (xMax - xMin);
    xPSUnitsPerUnit = 100 * xLength / (xMax - xMin);
    yUnitsPerCm = (yMax - yMin) / yLength;
    yPixelsPerUnit = (top - bottom) / (yMax - yMin);
    yPSUnitsPerUnit = 100 * yLength / (yMax - yMin);

    if (left <= right && top <= bottom) {
        const int m = parent ? static_cast<int>(0.15 * p) : 0;
        boundingRect = QRect(QPoint(left - m, top - m), QPoint(right + m, bottom + m))
                           .intersected(QRect(0, 0, effCanvasWidth, effCanvasHeight));
    } else {
        boundingRect = plotRect;
    }

    matrix = QTransform(xPixelsPerUnit, 0, 0, yPixelsPerUnit, left - xMin * xPixelsPerUnit,
                        bottom - yMin * yPixelsPerUnit);

    if (offScreen)
        return;
    anchorTemplates();
    for (RGObject* object : qAsConst(gObjList))
        object->erase();
}

bool RWindow::isInsideViewport(double x, double y) const
{
    if (x == QEL::missDOUBLE || y == QEL::missDOUBLE)
        return false;
    const int px = pixelX(x);
    const int py = pixelY(y);
    return left <= px && px <= right && top <= py && py <= bottom;
}

bool RWindow::isInsideUserDomain(double x, double y) const
{
    if (!projector)
        return false;
    projector->unproject(x, y);
    return projector->isInsideDomain(x, y, 0.0, 0.0);
}

bool RWindow::isProjectedCoord(double px, double py, bool checkDomain) const
{
    if (!projector)
        return false;
    double x, y;
    projectedFromPixel(px, py, x, y);
    return projector->isProjectedCoord(x, y, checkDomain);
}

void RWindow::projectedFromPixel(double px, double py, double& x, double& y) const
{
    x = (px - left) / xPixelsPerUnit + xMin;
    y = (py - bottom) / yPixelsPerUnit + yMin;
}

int RWindow::pixelX(double x) const
{
    return clampedPixel((x - xMin) * xPixelsPerUnit + left);
}

int RWindow::pixelY(double y) const
{
    return clampedPixel((y - yMin) * yPixelsPerUnit + bottom);
}

int RWindow::psX(double x) const
{
    return clampedPSPosition((x - xMin) * xPSUnitsPerUnit);
}

int RWindow::psY(double y) const
{
    return clampedPSPosition((y - yMin) * yPSUnitsPerUnit);
}

double RWindow::projectedFromPageX(double cm) const
{
    return xMin + xUnitsPerCm * (cm - xOffset);
}

double RWindow::projectedFromPageY(double cm) const
{
    return yMin + yUnitsPerCm * (cm - yOffset);
}

void RWindow::setBoundingRect(bool useBoundingBox)
{
    if (!useBoundingBox) {
        boundingRect = plotRect;
        return;
    }
    const int x1 = pixelX(projectedFromPageX(bbXOffset));
    const int x2 = pixelX(projectedFromPageX(bbXOffset + bbXLength));
    const int y1 = pixelY(projectedFromPageY(bbYOffset + bbYLength));
    const int y2 = pixelY(projectedFromPageY(bbYOffset));
    boundingRect = QRect(QPoint(x1, y1), QPoint(x2, y2));
}

void RWindow::setBoundingRect(const QRect& rect, double margin, bool extend)
{
    if (!rect.isValid()) {
        // Extending by nothing keeps what the window covers; restoring a saved rectangle takes it as it was.
        if (!extend)
            boundingRect = rect;
        return;
    }
    const int m = static_cast<int>(margin);
    QRect r = rect.adjusted(-m, -m, m, m);
    if (extend && boundingRect.isValid())
        r = r.united(boundingRect);
    boundingRect = r.intersected(drawableArea());
}

void RWindow::setBoundingRect(const QPolygon& polygon, double margin, bool extend)
{
    setBoundingRect(polygon.boundingRect(), margin, extend);
}

QRect RWindow::scaledRect(const QRect& rect, double factor)
{
    const int x1 = static_cast<int>(rect.x() * factor);
    const int y1 = static_cast<int>(rect.y() * factor);
    return QRect(x1, y1, static_cast<int>(rect.width() * factor), static_cast<int>(rect.height() * factor));
}

bool RWindow::setFontSize(double size)
{
    const bool changed = size != fontPoints;
    fontPoints = size;
    return changed;
}

bool RWindow::setFontSizeFactor(double factor)
{
    const bool changed = factor != fontSizeFactor;
    fontSizeFactor = factor;
    return changed;
}

bool RWindow::setFontSizeDeviceFactor(double factor)
{
    const bool changed = factor != fontSizeDeviceFactor;
    fontSizeDeviceFactor = factor;
    return changed;
}

double RWindow::defaultFontSize() const
{
    return (fontPoints > 0 ? fontPoints : automaticFontSize()) * fontSizeFactor;
}

double RWindow::automaticFontSize() const
{
    const QSizeF paper = paperSize();
    const double e = std::pow(0.75 * (xLength / pageWidth + yLength / pageHeight), 0.49);
    double f = 1.2;
    if (pageHeight > paper.height())
        f = std::sqrt(paper.height() / pageHeight);
    else if (pageWidth > paper.width())
        f = std::sqrt(paper.width() / pageWidth);
    return 14 * e * f;
}

double RWindow::labelBaseSize(double size) const
{
    if (size > 0)
        return size;
    return fontPoints > 0 ? fontPoints : automaticFontSize();
}

double RWindow::ryUsrLineSpacing(double points) const
{
    return points / RPostscript::ptPerCm * yUnitsPerCm * -1.1;
}

LineWidth RWindow::defaultLineWidth() const
{
    return (xLength / pageWidth) * (yLength / pageHeight) <= 0.1 ? lwThin : lwThinMedium;
}

int RWindow::defaultPixelLineWidth() const
{
    return canvasWidth <= 1920 ? 1 : 3;
}

int RWindow::pixelLineWidth(LineWidth width) const
{
    if (width < 0 || width >= sizeLWidths)
        return 1;
    return pixelLineWidth(LineWidthI[width].mm);
}

int RWindow::pixelLineWidth(double mm) const
{
    return static_cast<int>(std::max(1.0, std::fabs(mm) * 0.1 * xPixelsPerCm));
}

double RWindow::cmLineWidth(LineWidth width)
{
    if (width < 0 || width >= sizeLWidths)
        return 0.05;
    return LineWidthI[width].mm * 0.1;
}

bool RWindow::setAxisPropertiesEx(RProjector::AxisID axis, int alignment, double tic, double longTic)
{
    if (axis < RProjector::X || axis > RProjector::Z)
        return false;
    double& t = axisTic[2 * axis];
    double& lt = axisTic[2 * axis + 1];
    const bool changed = axisAlignment[axis] != alignment || t != tic || lt != longTic;
    axisAlignment[axis] = alignment;
    t = tic;
    lt = longTic;
    return changed;
}

void RWindow::axisPropertiesEx(RProjector::AxisID axis, int& alignment, double& tic, double& longTic) const
{
    if (axis < RProjector::X || axis > RProjector::Z) {
        alignment = dfltAxisAlignment;
        tic = longTic = QEL::largeDOUBLE;
        return;
    }
    alignment = axisAlignment[axis];
    tic = axisTic[2 * axis];
    longTic = axisTic[2 * axis + 1];
}

QEL::Status RWindow::psSetWindow(RPostscript* ps) const
{
    if (!ps)
        return QEL::FileErr;
    QEL::Status status = ps->writeC("/usrclip? false def /frame? false def 0 setgray\n");
    if (status != QEL::NoErr)
        return status;
    status = psSetUsrSys(ps, true);
    // The writer keeps its first failure for close, so the palette's status is not lost.
    colorScale.psSetPalette(ps);
    return status;
}

QEL::Status RWindow::psSetUsrSys(RPostscript* ps, bool psSystem) const
{
    if (!ps)
        return QEL::FileErr;
    if (!psSystem)
        return ps->setUsrSys(xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset);
    const int w = static_cast<int>((xMax - xMin) * xPSUnitsPerUnit);
    const int h = static_cast<int>((yMax - yMin) * yPSUnitsPerUnit);
    return ps->setUsrSys(0, w, xLength, xOffset, 0, h, yLength, yOffset);
}

void RWindow::allocatePointArrays()
{
    pointBuffer1.assign(maxPathPoints * 8, 0);
    pointBuffer2.resize(maxPathPoints * 16);
    pointBuffer3.resize(maxPathPoints * 16);
}
