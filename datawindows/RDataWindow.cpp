/*
 * Holds the settings of a plot window and decides, when one changes, how much has to be done
 * again. A setter stores new values and either only erases the drawing or also marks update steps
 * through setToDo, which takes the later steps with it. Ranges pass through a state called
 * automatic here, marked by missDOUBLE and largeDOUBLE: makeAutomatic sets it, and checkAxisRanges
 * replaces it with real limits once data are loaded. New windows go through construct and
 * initFresh, copies and overlays through construct and initFromParent, and axis variables are set
 * after that or copied before.
 */
#include "datawindows/RDataWindow.h"

#include "util/host/RMainWindowServices.h"
#include "datawindows/RDivaManager.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "drawing/AxisMarks.h"
#include "gobjects/RColorBar.h"
#include "gobjects/RPath.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "views/RView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

// Shared by all data windows, so setHighlightColor changes it for every one of them.
int RDataWindow::hlColorD = 12;

namespace {

// Axis limits and mark sizes closer together than this count as unchanged, which spares a redraw
// for rounding noise.
constexpr double rangeTolerance = 1e-9;

RWindow* canvasOf(RView* view)
{
    // Window -1 is the view's canvas, which becomes the parent of the data window; without a view
    // there is no parent.
    return view ? view->window(-1, false) : nullptr;
}

bool isAutomatic(double lo, double hi)
{
    // largeDOUBLE is tested as the first limit too, because a reversed automatic axis carries its
    // limits in swapped order.
    return lo == QEL::missDOUBLE || lo == QEL::largeDOUBLE || hi == QEL::largeDOUBLE;
}

bool sameSpecs(const QMap<double, RContourSpec>& a, const QMap<double, RContourSpec>& b)
{
    // Equal sizes are needed for the walk below, which tests only the first iterator for its end.
    // QMap keeps its keys sorted, so equal maps meet pair by pair.
    if (a.size() != b.size())
        return false;
    for (auto i = a.cbegin(), j = b.cbegin(); i != a.cend(); ++i, ++j) {
        const RContourSpec& s = i.value();
        const RContourSpec& t = j.value();
        if (i.key() != j.key() || s.level != t.level || s.fontSize != t.fontSize || s.labelCount != t.labelCount
            || s.labelColor != t.labelColor || s.lineColor != t.lineColor || s.lineStyle != t.lineStyle
            || s.lineWidth != t.lineWidth || s.fillColor != t.fillColor)
            return false;
    }
    return true;
}

} // namespace

// Construction

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPaintDevice* device)
    : QObject(nullptr), RWindow(canvasOf(view), device), RGObject(this, otDataWindow, false, false, false)
{
    // construct has to run first: initFresh reads the DIVA manager that it sets.
    construct(view, collection, progress);
    initFresh(collection, STATION);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPainter* painter)
    : QObject(nullptr), RWindow(canvasOf(view), painter), RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, STATION);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, WindowScope scope)
    : QObject(nullptr), RWindow(canvasOf(view), static_cast<QPaintDevice*>(nullptr)),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, view ? view->progress : nullptr);
    initFresh(collection, scope);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, double xMin, double xMax,
                         double xLength, double xOffset, double yMin, double yMax, double yLength, double yOffset,
                         QPaintDevice* device)
    : QObject(nullptr), RWindow(canvasOf(view), xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, device),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, STATION);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, double xMin, double xMax,
                         double xLength, double xOffset, double yMin, double yMax, double yLength, double yOffset,
                         QPainter* painter)
    : QObject(nullptr), RWindow(canvasOf(view), xMin, xMax, xLength, xOffset, yMin, yMax, yLength, yOffset, painter),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, STATION);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map,
                         double xLength, double xOffset, double yLength, double yOffset, QPaintDevice* device)
    : QObject(nullptr), RWindow(canvasOf(view), map, xLength, xOffset, yLength, yOffset, device),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, STATION);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map,
                         double xLength, double xOffset, double yLength, double yOffset, QPainter* painter)
    : QObject(nullptr), RWindow(canvasOf(view), map, xLength, xOffset, yLength, yOffset, painter),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, STATION);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPaintDevice* device,
                         WindowScope scope, double xLength, double xOffset, double yLength, double yOffset, int xId,
                         bool xReversed, int yId, bool yReversed, int zId, bool zReversed)
    : QObject(nullptr), RWindow(canvasOf(view), QEL::missDOUBLE, QEL::largeDOUBLE, xLength, xOffset, QEL::missDOUBLE,
                                QEL::largeDOUBLE, yLength, yOffset, device),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, scope);
    // Follows initFresh because the scope set there decides whether the numbers name isosurface or
    // data variables.
    setAxesFromIds(xId, xReversed, yId, yReversed, zId, zReversed);
}

RDataWindow::RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPaintDevice* device,
                         double xLength, double xOffset, double yLength, double yOffset, const RVarIdentifier& x,
                         const RVarIdentifier& y, const RVarIdentifier& z, bool xReversed, bool yReversed,
                         bool zReversed)
    : QObject(nullptr), RWindow(canvasOf(view), QEL::missDOUBLE, QEL::largeDOUBLE, xLength, xOffset, QEL::missDOUBLE,
                                QEL::largeDOUBLE, yLength, yOffset, device),
      RGObject(this, otDataWindow, false, false, false)
{
    construct(view, collection, progress);
    initFresh(collection, STATION);
    // The axes come last, so that their ranges and pending steps are reset on a window that is
    // already fully set up.
    setAxisVariable(RProjector::X, x, xReversed);
    setAxisVariable(RProjector::Y, y, yReversed);
    setAxisVariable(RProjector::Z, z, zReversed);
}

RDataWindow::RDataWindow(RDataWindow* parentWindow, RProgress* progress, bool overlay, double dx, double dy)
    : QObject(nullptr), RWindow(parentWindow->RWindow::parent, parentWindow->canvasWidth, parentWindow->canvasHeight),
      RGObject(this, otDataWindow, false, false, false)
{
    RDataWindow* p = parentWindow;
    construct(p->view, p->collection, progress);
    divaManager = p->divaManager;
    if (overlay) {
        // An overlay has to lie exactly on its parent, so any offset given is dropped.
        dx = 0;
        dy = 0;
    }
    double l, o, L, O;
    p->geometryBB(l, o, L, O);
    setGeometryBB(l, o + dx, L, O + dy);
    // Assigned directly rather than through setAxisVariable, which would make the ranges
    // automatic. They must be in place before initFromParent, where setDivaProperties asks whether
    // this is a map or a section.
    xVar = p->xVar;
    yVar = p->yVar;
    zVar = p->zVar;
    xReversed = p->xReversed;
    yReversed = p->yReversed;
    zReversed = p->zReversed;

    initFromParent(p, overlay);

    double px0, px1, py0, py1;
    // On a geographic map the parent's map is handed over as a whole; otherwise domain and
    // projection types are copied axis by axis.
    if (p->projector && p->projector->projectionType(RProjector::X) == RProjector::GeographicMap) {
        setGeographicMap(p->geographicMap());
    } else {
        p->userDomain(px0, px1, py0, py1);
        const RProjector::ProjectionType xt
            = p->projector ? p->projector->projectionType(RProjector::X) : RProjector::dfltProjection;
        const RProjector::ProjectionType yt
            = p->projector ? p->projector->projectionType(RProjector::Y) : RProjector::dfltProjection;
        setProjector(px0, px1, py0, py1, xt, yt);
        p->geometry(l, o, L, O);
        setGeometry(l, o + dx, L, O + dy, false);
    }
    double x0, x1, y0, y1;
    windowDomain(x0, x1, y0, y1);
    // The new window has no points of its own yet, so its first statistics are computed from the
    // parent's field.
    statistics.setup(&p->field, x0, x1, y0, y1, colorScale.zMin, colorScale.zMax);

    p->geometry(l, o, L, O);
    setGeometry(l, o + dx, L, O + dy, false);
    deleteGObjects(-1);
}

RDataWindow::~RDataWindow()
{
    // Isopycnic gridding that is still under way is dropped before the members go; the colour bar
    // belongs to this window and is deleted with it.
    discardIsopycnicGridding();
    delete colorBar;
}

void RDataWindow::construct(RView* ownerView, RCollection* coll, RProgress* reporter)
{
    view = ownerView;
    collection = coll;
    // May stay null; initFresh then falls back to the manager's default values.
    divaManager = ownerView && ownerView->mainWindow ? ownerView->mainWindow->divaManager() : nullptr;
    colorBar = nullptr;
    xVar = yVar = zVar = RVarIdentifier::missing();
    yTitleOffset = QEL::missDOUBLE;
    xTitleOffset = QEL::missDOUBLE;
    progress = reporter;
}

void RDataWindow::initFresh(RCollection* coll, WindowScope newScope)
{
    dataPointSet.window = this;
    dataPointSet.resize(0, 0);
    statistics.setParent(this);
    // All steps start as pending. The bits must exist before the setters below run, since several
    // of them call setToDo.
    pendingSteps = QBitArray(EndOfSteps + 1, true);
    collection = coll;
    setScope(newScope);
    setPlotMode(ColoredDots);
    setWindowType(OrdinaryWindow);
    setArrowProperties(-1, -1, 1.0, 0, lwThin, lsSolid);
    setAxisProperties(dfltAutoLabel, dfltDrawAxisGrid, dfltAxisColor);
    setContourProperties(nullptr, false, false);
    // Sample marks start switched on unless the collection has a netCDF inventory.
    setDataMarkProperties(!coll || !coll->hasNetCdfInventory(), dfltMarkColor, dfltMarkSize);
    setGeneralProperties(dfltBackgroundColor, dfltHighlightStyle);
    setGriddingProperties(true, dfltAutoScales, dfltIsopycnicGridding, dfltScaleLen, dfltScaleLen);
    setHideBadProperties(true, dfltMaxNormDist);
    setIsopycnalProperties(false, 0.0, 8, lwThin, lsSolid);
    setLineProperties(dfltLineColor, dfltLineWidth, dfltLineStyle);
    setOutlierFilterProperties(false, 3.0, 1.5, 1.5);
    // The program-wide DIVA settings; the manager's defaults while there is none.
    double divaSnr = RDivaManager::dfltDivaSNR, poorman, lengthFactor;
    int divaNonNegative = RDivaManager::dfltDivaNonNegativity, divaThreads;
    int divaSecPoly = RDivaManager::dfltDivaUseSecPoly;
    QString divaBathyFile = QString::fromLatin1(RDivaManager::dfltDivaBathyFn);
    // The call also returns poorman, lengthFactor and divaThreads, which are not kept per window.
    if (divaManager)
        divaManager->divaAppProperties(divaSnr, poorman, lengthFactor, divaNonNegative, divaThreads, divaSecPoly,
                                       divaBathyFile);
    setDivaProperties(divaSnr, divaNonNegative, divaBathyFile, RDivaManager::dfltDivaBathyDepth, divaSecPoly);
    // Scatter windows start with symbol sizes of their own.
    if (newScope == SCATTER)
        setSymbolProperties(dfltSymbolType, dfltSymbolColor, dfltScatterSymbolSize, dfltScatterSymbolSizeSmall);
    else
        setSymbolProperties(dfltSymbolType, dfltSymbolColor, dfltSymbolSize, dfltSymbolSizeSmall);
}

void RDataWindow::initFromParent(RDataWindow* p, bool overlay)
{
    dataPointSet.window = this;
    dataPointSet.resize(0, 0);
    statistics.setParent(this);
    pendingSteps = QBitArray(EndOfSteps + 1, true);
    collection = p->collection;
    setScope(p->scope);
    setWindowType(overlay ? OverlayWindow : OrdinaryWindow);
    // An overlay starts with dots; initOverlayWindow chooses its gridding mode later.
    setPlotMode(overlay ? ColoredDots : p->plotMode);
    setArrowProperties(p->arrowXVar, p->arrowYVar, p->arrowScale, p->arrowColor, p->arrowLineWidth,
                       p->arrowLineStyle);
    setAxisProperties(p->autoLabel, p->drawGrid, p->axisColor);
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        int align;
        double tic, ticLong;
        p->axisPropertiesEx(axis, align, tic, ticLong);
        setAxisPropertiesEx(axis, align, tic, ticLong);
    }
    colorScale = p->colorScale;
    // The contour levels are copied in any case, but they are drawn only if the parent has a Z
    // variable and a gridding mode.
    bool contours = false;
    if (!p->isValid(RProjector::Z))
        p->normalizePlotMode();
    else if (p->isGriddingMode(p->plotMode))
        contours = p->drawContours;
    setContourProperties(&p->contourSpecs, contours, false);
    setDataMarkProperties(p->drawDataMarks, p->dataMarkColor, p->dataMarkSize);
    if (overlay)
        setGeneralProperties(dfltBackgroundColor, dfltHighlightStyle);
    else
        setGeneralProperties(p->backgroundColor, p->highlightStyle);
    // Given lengths count only without automatic scale lengths; take them over as they are.
    setGriddingProperties(p->drawShaded, p->autoScaleLengths, p->isopycnicGridding, p->xScaleLength,
                          p->yScaleLength);
    // setGriddingProperties rounds to two decimals, turning 1.234 into 1.23, and may return before
    // storing anything. The assignments keep the parent's exact lengths.
    xScaleLength = p->xScaleLength;
    yScaleLength = p->yScaleLength;
    setDivaProperties(p->divaSignalToNoise, p->divaNonNegativity, p->divaBathymetryFile, p->divaBathymetryValue,
                      p->divaUseSectionPolygon);
    // setDivaProperties can pass over bathymetry and section polygon when they have no effect in
    // this kind of window, so they are copied here regardless.
    divaBathymetryFile = p->divaBathymetryFile;
    divaBathymetryValue = p->divaBathymetryValue;
    divaUseSectionPolygon = p->divaUseSectionPolygon;
    setHideBadProperties(p->hideBadEstimates, p->maxNormDistance);
    setIsopycnalProperties(p->isopycnalsOn, p->isopycnalRefPressure, p->isopycnalColor, p->isopycnalLineWidth,
                           p->isopycnalLineStyle);
    setLineProperties(p->lineColor, p->lineWidth, p->lineStyle);
    setOutlierFilterProperties(p->outlierFilterOn, p->outlierParams[0], p->outlierParams[1], p->outlierParams[2]);
    setSymbolProperties(p->symbolType, p->symbolColor, p->symbolSize, p->smallSymbolSize);
    setFontSize(p->fontPoints);
    setFontSizeFactor(p->fontSizeFactor);
    setSampleFilter(p->sampleFilter);
}

void RDataWindow::setAxesFromIds(int xId, bool xRev, int yId, bool yRev, int zId, bool zRev)
{
    // In SURFACE windows the numbers are positions in the isosurface variable set, elsewhere data
    // variable numbers of the collection.
    const int kind = scope == SURFACE ? RVarIdentifier::IsoVar : RVarIdentifier::DataVar;
    // A Y number of -1 asks for the default: isosurface variable 1 in a SURFACE window, else the
    // collection's primary variable, or 0 without a collection.
    if (yId == -1) {
        if (scope == SURFACE) {
            yId = 1;
            yRev = false;
        } else {
            yId = collection ? collection->primaryVarID() : 0;
        }
    }
    auto identifier = [kind](int id) {
        // missINT32 leaves the axis without a variable, which is how a window without Z is
        // described.
        return id == QEL::missINT32 ? RVarIdentifier::missing() : RVarIdentifier(id, kind);
    };
    setAxisVariable(RProjector::X, identifier(xId), xRev);
    setAxisVariable(RProjector::Y, identifier(yId), yRev);
    setAxisVariable(RProjector::Z, identifier(zId), zRev);
}

bool RDataWindow::initOverlayWindow(RDataWindow* parentWindow)
{
    const double fontSize = defaultFontSize();
    double lo, hi;
    getRange(RProjector::Z, lo, hi);
    // A weighted-average or DIVA mode already chosen for the overlay stays; otherwise the overlay
    // grids in the same way as its parent.
    if (plotMode != WeightedAverageMode && plotMode != DivaMode && parentWindow)
        plotMode = parentWindow->plotMode;
    // Only lines are drawn, so the parent's colours stay visible underneath. The old levels go,
    // since the new ones are derived from the current Z range.
    drawShaded = false;
    drawContours = true;
    autoContours = false;
    contourSpecs.clear();
    if (lo == QEL::missDOUBLE)
        return false;
    double first, last, firstMajor, minor, major;
    autoScale(lo, hi, first, last, firstMajor, minor, major);
    // Guards the division below. The overlay then has no contour levels and the caller is told so.
    if (minor == 0)
        return false;
    const int count = static_cast<int>((last - first) / minor);
    for (int i = 0; i <= count; ++i) {
        // From 0 to 10 in steps of 2 this makes the six levels 0 to 10. Rounding matters because
        // the level is also the map key: three steps of 0.1 would otherwise give
        // 0.30000000000000004.
        const double level = myround(first + i * minor, 6);
        contourSpecs.insert(level, RContourSpec(level, 30, lsSolid, lwThin, 1, 30, fontSize, -1));
    }
    return true;
}

// Update steps

void RDataWindow::setToDo(WindowAction action)
{
    if (action > EndOfSteps)
        return;
    // Marks the step and those with higher numbers, since later results build on earlier ones. A
    // negative action marks nothing and only erases the drawing, while EndOfSteps sets its own bit
    // and leaves the drawing alone.
    if (action >= 0) {
        for (int i = action; i <= EndOfSteps; ++i)
            pendingSteps.setBit(i);
        if (action == EndOfSteps)
            return;
    }
    erase();
}

void RDataWindow::setDone(WindowAction action)
{
    if (action < 0)
        return;
    // The mirror image of setToDo: finishing a step also settles those before it, and later ones
    // stay pending.
    for (int i = 0; i <= qMin<int>(action, EndOfSteps); ++i)
        pendingSteps.clearBit(i);
}

bool RDataWindow::isToDo(WindowAction action) const
{
    // Numbers outside the list of steps count as not pending, which keeps testBit within its
    // range.
    return action >= 0 && action <= EndOfSteps && pendingSteps.testBit(action);
}

// Property groups

void RDataWindow::generalProperties(int& background, HighLightStyle& style) const
{
    background = backgroundColor;
    style = highlightStyle;
}

bool RDataWindow::setGeneralProperties(int background, HighLightStyle style)
{
    // Unchanged values return false without erasing, so the caller can tell whether the window
    // needs drawing again. Most setters that follow keep to this pattern.
    if (background == backgroundColor && style == highlightStyle)
        return false;
    backgroundColor = background;
    highlightStyle = style;
    erase();
    return true;
}

void RDataWindow::axisProperties(bool& labels, bool& grid, int& color) const
{
    labels = autoLabel;
    grid = drawGrid;
    color = axisColor;
}

bool RDataWindow::setAxisProperties(bool labels, bool grid, int color)
{
    if (labels == autoLabel && grid == drawGrid && color == axisColor)
        return false;
    autoLabel = labels;
    drawGrid = grid;
    axisColor = color;
    erase();
    return true;
}

void RDataWindow::arrowProperties(int& xVarId, int& yVarId, double& scale, int& color, LineWidth& width,
                                  LineStyle& style) const
{
    xVarId = arrowXVar;
    yVarId = arrowYVar;
    scale = arrowScale;
    color = arrowColor;
    width = arrowLineWidth;
    style = arrowLineStyle;
}

bool RDataWindow::setArrowProperties(int xVarId, int yVarId, double scale, int color, LineWidth width,
                                     LineStyle style)
{
    if (xVarId == arrowXVar && yVarId == arrowYVar && scale == arrowScale && color == arrowColor
        && width == arrowLineWidth && style == arrowLineStyle)
        return false;
    arrowXVar = xVarId;
    arrowYVar = yVarId;
    arrowScale = scale;
    arrowColor = color;
    arrowLineWidth = width;
    arrowLineStyle = style;
    // Only the drawing is dropped here; loaded data and pending steps stay as they are.
    erase();
    return true;
}

void RDataWindow::arrowVarIDs(int& xVarId, int& yVarId) const
{
    xVarId = arrowXVar;
    yVarId = arrowYVar;
}

void RDataWindow::isopycnalProperties(bool& draw, double& refPressure, int& color, LineWidth& width,
                                      LineStyle& style) const
{
    draw = isopycnalsOn;
    refPressure = isopycnalRefPressure;
    color = isopycnalColor;
    width = isopycnalLineWidth;
    style = isopycnalLineStyle;
}

bool RDataWindow::setIsopycnalProperties(bool draw, double refPressure, int color, LineWidth width, LineStyle style)
{
    if (draw == isopycnalsOn && refPressure == isopycnalRefPressure && color == isopycnalColor
        && width == isopycnalLineWidth && style == isopycnalLineStyle)
        return false;
    isopycnalsOn = draw;
    isopycnalRefPressure = refPressure;
    isopycnalColor = color;
    isopycnalLineWidth = width;
    isopycnalLineStyle = style;
    erase();
    return true;
}

void RDataWindow::lineProperties(int& color, LineWidth& width, LineStyle& style) const
{
    color = lineColor;
    width = lineWidth;
    style = lineStyle;
}

bool RDataWindow::setLineProperties(int color, LineWidth width, LineStyle style)
{
    if (color == lineColor && width == lineWidth && style == lineStyle)
        return false;
    lineColor = color;
    lineWidth = width;
    lineStyle = style;
    erase();
    return true;
}

void RDataWindow::symbolProperties(SymbolType& type, int& color, double& size, double& smallSize) const
{
    type = symbolType;
    color = symbolColor;
    size = symbolSize;
    smallSize = smallSymbolSize;
}

bool RDataWindow::setSymbolProperties(SymbolType type, int color, double size, double smallSize)
{
    if (type == symbolType && color == symbolColor && size == symbolSize && smallSize == smallSymbolSize)
        return false;
    symbolType = type;
    symbolColor = color;
    symbolSize = size;
    smallSymbolSize = smallSize;
    erase();
    return true;
}

bool RDataWindow::setContourProperties(const QMap<double, RContourSpec>* specs, bool draw, bool automatic)
{
    bool changed = false;
    if (draw != drawContours || automatic != autoContours) {
        drawContours = draw;
        autoContours = automatic;
        changed = true;
    }
    // A null pointer means that the levels stay as they are and only the two switches are looked
    // at.
    if (specs && !sameSpecs(*specs, contourSpecs)) {
        contourSpecs = *specs;
        changed = true;
    }
    if (changed)
        erase();
    return changed;
}

void RDataWindow::dataMarkProperties(bool& draw, int& color, double& size) const
{
    draw = drawDataMarks;
    color = dataMarkColor;
    size = dataMarkSize;
}

bool RDataWindow::setDataMarkProperties(bool draw, int color, double size)
{
    // A size within the tolerance of the old one is not stored, so the window keeps its previous
    // size exactly.
    if (draw == drawDataMarks && color == dataMarkColor && !isDifferent(size, dataMarkSize, rangeTolerance))
        return false;
    drawDataMarks = draw;
    dataMarkColor = color;
    dataMarkSize = size;
    erase();
    return true;
}

void RDataWindow::griddingProperties(bool& shaded, bool& autoScale, bool& isopycnic, double& xLength,
                                     double& yLength) const
{
    shaded = drawShaded;
    autoScale = autoScaleLengths;
    isopycnic = isopycnicGridding;
    xLength = xScaleLength;
    yLength = yScaleLength;
}

int RDataWindow::setGriddingProperties(bool shaded, bool autoScale, bool isopycnic, double xLength, double yLength)
{
    // Happens on every call, also when no setting turns out to be different.
    discardIsopycnicGridding();
    int result = 0;
    if (shaded != drawShaded) {
        drawShaded = shaded;
        erase();
        // The result adds up: 1 for changed shading, 2 for changed gridding, 3 for both. Shading
        // alone needs a redraw but no new grid.
        result = 1;
    }
    // Comparing rounded lengths means that 1.234 against a stored 1.23 is no change and the grid
    // is kept.
    xLength = myround(xLength, 2);
    yLength = myround(yLength, 2);
    if (autoScale == autoScaleLengths && isopycnic == isopycnicGridding) {
        // With automatic lengths on before and after, the lengths passed in do not matter.
        if (autoScaleLengths)
            return result;
        if (myround(xScaleLength, 2) == xLength && myround(yScaleLength, 2) == yLength)
            return result;
    }
    autoScaleLengths = autoScale;
    isopycnicGridding = isopycnic;
    xScaleLength = xLength;
    yScaleLength = yLength;
    // Grid and estimates depend on these settings, the loaded data do not, so work resumes at
    // GridSetup.
    setToDo(GridSetup);
    erase();
    return result + 2;
}

void RDataWindow::divaProperties(double& signalToNoise, int& nonNegative, QString& bathymetryFile,
                                 double& bathymetryValue, int& sectionPolygon) const
{
    signalToNoise = divaSignalToNoise;
    nonNegative = divaNonNegativity;
    bathymetryFile = divaBathymetryFile;
    bathymetryValue = divaBathymetryValue;
    sectionPolygon = divaUseSectionPolygon;
}

bool RDataWindow::setDivaProperties(double signalToNoise, int nonNegative, const QString& bathymetryFile,
                                    double bathymetryValue, int sectionPolygon)
{
    bool changed = signalToNoise != divaSignalToNoise || nonNegative != divaNonNegativity;
    // Bathymetry matters only in map windows and the section polygon only along a section.
    // Elsewhere a difference in these alone counts as no change, and the new values are not
    // stored.
    if (!changed && (bathymetryFile != divaBathymetryFile || bathymetryValue != divaBathymetryValue))
        changed = isMapWindow();
    if (!changed && sectionPolygon != divaUseSectionPolygon)
        changed = scope == SECTION && xVar.id == sectionCoordinateVarId;
    if (!changed)
        return false;
    divaSignalToNoise = signalToNoise;
    divaNonNegativity = nonNegative;
    divaBathymetryFile = bathymetryFile;
    divaBathymetryValue = bathymetryValue;
    divaUseSectionPolygon = sectionPolygon;
    // Other plot modes do not use the DIVA settings, so they keep their field and their drawing.
    if (plotMode == DivaMode) {
        setToDo(FieldEstimation);
        erase();
    }
    return true;
}

void RDataWindow::hideBadProperties(bool& hide, double& maxDistance) const
{
    hide = hideBadEstimates;
    maxDistance = maxNormDistance;
}

void RDataWindow::eraseProperties(bool& hide, double& maxDistance) const
{
    hideBadProperties(hide, maxDistance);
}

bool RDataWindow::setHideBadProperties(bool hide, double maxDistance)
{
    if (hide == hideBadEstimates && maxDistance == maxNormDistance)
        return false;
    hideBadEstimates = hide;
    maxNormDistance = maxDistance;
    // Nothing is estimated again: the distance limit is applied when drawing.
    erase();
    return true;
}

void RDataWindow::outlierFilterProperties(bool& on, double& p1, double& p2, double& p3) const
{
    on = outlierFilterOn;
    p1 = outlierParams[0];
    p2 = outlierParams[1];
    p3 = outlierParams[2];
}

bool RDataWindow::setOutlierFilterProperties(bool on, double p1, double p2, double p3)
{
    if (on == outlierFilterOn && p1 == outlierParams[0] && p2 == outlierParams[1] && p3 == outlierParams[2])
        return false;
    outlierFilterOn = on;
    outlierParams[0] = p1;
    outlierParams[1] = p2;
    outlierParams[2] = p3;
    // The filter decides which samples enter the field, so the data have to be loaded anew.
    setToDo(LoadData);
    erase();
    return true;
}

bool RDataWindow::setScope(WindowScope newScope)
{
    // AnyScope and unknown numbers from files are no scope of a window.
    if (newScope == scope || newScope < STATION || newScope > SURFACE)
        return false;
    scope = newScope;
    // Scope determines which samples belong in the window, so everything from loading onwards is
    // repeated.
    setToDo(LoadData);
    erase();
    return true;
}

bool RDataWindow::setPlotMode(WindowPlotMode mode)
{
    if (mode == plotMode)
        return false;
    // Arrows take their components from the two arrow variables, so switching to or from them
    // changes what has to be loaded.
    if (mode == ArrowsMode || plotMode == ArrowsMode)
        setToDo(LoadData);
    // Done before the old mode is examined: a gridding mode without a Z variable is then already
    // dots and has no grid to clear.
    normalizePlotMode();
    // This tests the mode being left. Its grid goes even when another gridding mode follows,
    // because the grid types can differ.
    if (isGriddingMode(plotMode))
        field.clearGrid();
    plotMode = mode;
    setToDo(GridSetup);
    erase();
    return true;
}

bool RDataWindow::setWindowType(WindowType type)
{
    if (type == windowType)
        return false;
    windowType = type;
    erase();
    return true;
}

bool RDataWindow::setSampleFilter(const QELSampleFilter& filter)
{
    if (filter == sampleFilter)
        return false;
    sampleFilter = filter;
    // Filtering takes place during loading, so a new filter cannot be met by redrawing alone.
    setToDo(LoadData);
    erase();
    return true;
}

bool RDataWindow::isReversed(RProjector::AxisID axis) const
{
    switch (axis) {
    case RProjector::X:
        return xReversed;
    case RProjector::Y:
        return yReversed;
    case RProjector::Z:
        return zReversed;
    }
    return false;
}

bool RDataWindow::setReversed(RProjector::AxisID axis, bool reversed)
{
    bool* flag = axis == RProjector::X ? &xReversed
                 : axis == RProjector::Y ? &yReversed
                 : axis == RProjector::Z ? &zReversed
                                         : nullptr;
    // Only the flag changes here and the limits stay as they are. setAxisVariable goes further and
    // makes the range automatic, so that checkAxisRanges can lay it out in the new direction.
    if (!flag || *flag == reversed)
        return false;
    *flag = reversed;
    erase();
    return true;
}

void RDataWindow::setHighlightColor(int color)
{
    // Numbers outside 0 to 31 are ignored and the previous colour stays.
    if (color >= 0 && color <= 31)
        hlColorD = color;
}

// Predicates

bool RDataWindow::hasDefaultAxisProperties() const
{
    return autoLabel && drawGrid && axisColor == 0;
}

bool RDataWindow::hasDefaultLineProperties() const
{
    return lineColor == 0 && lineWidth == lwThin && lineStyle == lsSolid;
}

bool RDataWindow::hasDefaultSymbolProperties() const
{
    return symbolColor == 0 && symbolSize == dfltSymbolSize && smallSymbolSize == dfltSymbolSizeSmall
           && symbolType == stDot;
}

bool RDataWindow::hasFilledContours() const
{
    for (const RContourSpec& spec : contourSpecs) {
        // A fill colour of -1 stands for a contour without filling, so one other value is enough.
        if (spec.fillColor != -1)
            return true;
    }
    return false;
}

void RDataWindow::normalizePlotMode()
{
    // Without Z only dots and arrows can be drawn. This changes the stored mode, so a gridding
    // mode does not come back when Z is set again later.
    if (!isValid(RProjector::Z) && plotMode != ColoredDots && plotMode != ArrowsMode)
        plotMode = ColoredDots;
}

bool RDataWindow::isGriddingMode(WindowPlotMode mode) const
{
    return mode == QuickGriddingMode || mode == WeightedAverageMode || mode == DivaMode;
}

bool RDataWindow::isGridding()
{
    // The stored mode may still be one that needs Z, so it is corrected before being judged; this
    // is why the method is not const.
    normalizePlotMode();
    return isValid(RProjector::Z) && isGriddingMode(plotMode);
}

int RDataWindow::griddingMode() const
{
    // Looks at the plot mode alone. Unlike isGridding it does not ask for a Z variable, and modes
    // without gridding give -1.
    switch (plotMode) {
    case QuickGriddingMode:
        return QuickGridding;
    case WeightedAverageMode:
        return WeightedAverageGridding;
    case DivaMode:
        return DivaGridding;
    default:
        return -1;
    }
}

GridType RDataWindow::gridType() const
{
    // Weighted average and DIVA work on an adaptive grid; the remaining modes report an
    // equidistant one.
    return plotMode == WeightedAverageMode || plotMode == DivaMode ? AdaptiveGrid : EquidistantGrid;
}

bool RDataWindow::isSectionWindow() const
{
    return scope == SECTION && xVar.id == sectionCoordinateVarId;
}

bool RDataWindow::allowsIsopycnicGridding(int mode, int* densityVar) const
{
    // GAMMA_N is preferred as the density and TEOS_POTDENSITY is the substitute. Without either
    // the output is left untouched.
    int id = collection ? collection->derivedVarId(DRVDVART::GAMMA_N) : QEL::missINT32;
    if (id == QEL::missINT32 && collection)
        id = collection->derivedVarId(DRVDVART::TEOS_POTDENSITY);
    if (id == QEL::missINT32)
        return false;
    // Filled in as soon as a density exists, so the caller may receive an id although the answer
    // is false because of the mode or the kind of window.
    if (densityVar)
        *densityVar = id;
    return mode == DivaGridding && isSectionWindow();
}

bool RDataWindow::allowsIsopycnals() const
{
    if (!collection)
        return false;
    QELVariable* y = nullptr;
    if (yVar.kind == RVarIdentifier::DataVar) {
        y = collection->dataVar(yVar.id);
    } else if (yVar.kind == RVarIdentifier::IsoVar) {
        RIsoVariable* iso = isoVar(yVar.id);
        // Basic isosurface variables such as longitude or time have no data variable behind them
        // and cannot carry isopycnals.
        if (iso && !RIsoVariable::isBasicId(iso->varId()))
            y = collection->dataVar(iso->varId());
    }
    // Casting a null pointer gives null again, so this one test covers a missing variable and one
    // that is not derived.
    auto* derived = dynamic_cast<RDrvdVariable*>(y);
    if (!derived)
        return false;
    switch (derived->drvdType()) {
    case DRVDVART::POTTEMP:
    case DRVDVART::TEOS_POTTEMP: {
        // Isopycnals need a matching pair of axes. These two temperatures go with the collection's
        // key salinity on X, while TEOS_CONSTEMP below asks for TEOS_ABSSAL.
        RKeyVarInfo* keys = collection->keyVarInfo();
        const int salinity = keys ? keys->varID(KVSalinity, RKeyVarInfo::IdentifyCallback()) : QEL::missINT32;
        return salinity != QEL::missINT32 && xVar.id == salinity;
    }
    case DRVDVART::TEOS_CONSTEMP: {
        auto* x = dynamic_cast<RDrvdVariable*>(axisVar(RProjector::X));
        return x && x->drvdType() == DRVDVART::TEOS_ABSSAL;
    }
    default:
        return false;
    }
}

int RDataWindow::colorBarType() const
{
    // 0 means no colour bar, 1 the continuous colour scale and 2 the fill colours of the contours.
    // Numbers and sized dots show Z without colours.
    if (plotMode == NumbersMode || plotMode == SizedDotsMode || !isValid(RProjector::Z) || colorBarAlignment() == 0)
        return 0;
    if (plotMode == ArrowsMode)
        return arrowColor == -2 ? 1 : 0;
    if (!isGriddingMode(plotMode))
        return 1;
    // Filled contours take precedence over shading. A gridded window with neither shows plain
    // lines and needs no bar.
    if (hasFilledContours())
        return 2;
    return drawShaded ? 1 : 0;
}

void RDataWindow::clipToClipRegion(QPainter* painter)
{
    // Without a clip region of its own the window's rectangle is used, and no frame is drawn
    // around it.
    if (clipRegion.isEmpty())
        clip(painter, -1, lwNone);
    else if (painter)
        painter->setClipRegion(clipRegion);
}

void RDataWindow::appendPolylineAsGraphicsObject(int n, const double* x, const double* y)
{
    if (n < 1 || !x || !y)
        return;
    // Copies are needed because unproject changes the coordinates in place and the caller's arrays
    // are const.
    std::vector<double> xs(x, x + n);
    std::vector<double> ys(y, y + n);
    if (projector && projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        projector->unproject(n, xs.data(), ys.data());
    gObjList.prepend(new RPath(this, otPolyline, ptDefault, xs.data(), ys.data(), n, -1, -1.0, 12.0, lwMedium,
                               lsSolid, false, tmNone, 3.0, tmNone, 3.0, true, true, false));
    // The object stays in the list without a view, but there is nothing to record an undo step or
    // repaint.
    if (!view)
        return;
    view->addUndoStep(QStringLiteral("Draw Fitted Curve"));
    view->paint(view->windowID(this), false);
    if (view->mainWindow)
        view->mainWindow->enableActionCurrGOChanged();
}

// Axis variables

RVarIdentifier RDataWindow::axisVarIdentifier(RProjector::AxisID axis) const
{
    switch (axis) {
    case RProjector::X:
        return xVar;
    case RProjector::Y:
        return yVar;
    case RProjector::Z:
        return zVar;
    }
    return RVarIdentifier::missing();
}

int RDataWindow::axisVarID(RProjector::AxisID axis) const
{
    return axisVarIdentifier(axis).id;
}

int RDataWindow::axisID(const RVarIdentifier& identifier) const
{
    // The search goes X, Y, Z and stops at the first match, so a variable shown on both X and Z is
    // reported as X.
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        if (axisVarIdentifier(axis) == identifier)
            return axis;
    }
    return -1;
}

bool RDataWindow::isValid(RProjector::AxisID axis) const
{
    return axisVarID(axis) != QEL::missINT32;
}

RIsoVariable* RDataWindow::isoVar(int id) const
{
    return view && view->isoVarSet ? view->isoVarSet->var(id) : nullptr;
}

QELVariable* RDataWindow::axisVar(RProjector::AxisID axis) const
{
    const RVarIdentifier v = axisVarIdentifier(axis);
    if (!collection || v.isMissing())
        return nullptr;
    // A data variable is looked up directly; an isosurface variable leads to the data variable it
    // was made from. Basic isosurface variables and metadata variables give null, so callers must
    // test the result.
    if (v.kind == RVarIdentifier::DataVar)
        return collection->dataVar(v.id);
    if (v.kind == RVarIdentifier::IsoVar) {
        RIsoVariable* iso = isoVar(v.id);
        if (!iso || RIsoVariable::isBasicId(iso->varId()))
            return nullptr;
        return collection->dataVar(iso->varId());
    }
    return nullptr;
}

RIsoVariable* RDataWindow::axisIsoVar(RProjector::AxisID axis) const
{
    const RVarIdentifier v = axisVarIdentifier(axis);
    return v.kind == RVarIdentifier::IsoVar && !v.isMissing() ? isoVar(v.id) : nullptr;
}

RIsoVariable* RDataWindow::isoSurfaceVar() const
{
    if (scope != SURFACE)
        return nullptr;
    // In arrow mode the surface is that of the X component, whatever Z holds.
    if (plotMode == ArrowsMode)
        return isoVar(arrowXVar);
    if (RIsoVariable* z = axisIsoVar(RProjector::Z))
        return z;
    RIsoVariable* x = axisIsoVar(RProjector::X);
    RIsoVariable* y = axisIsoVar(RProjector::Y);
    // Without Z the two axes decide, but only if both lie on the same surface; otherwise no single
    // surface describes the window.
    if (x && y && x->surfaceVarId() == y->surfaceVarId())
        return x;
    return nullptr;
}

bool RDataWindow::isLogicalMap(WindowScope scope, int xId, int yId, RCollection* collection)
{
    // The order matters: longitude must be on X and latitude on Y. In SURFACE windows these are
    // the isosurface variables 0 and 1.
    if (scope == SURFACE)
        return xId == 0 && yId == 1;
    if (xId == longitudeVarId && yId == latitudeVarId)
        return true;
    if (!collection)
        return false;
    // Data variables that hold longitude and latitude make a map just as well as the two reserved
    // ids.
    QELVariable* x = collection->dataVar(xId);
    QELVariable* y = collection->dataVar(yId);
    return x && y && x->isLongitude() && y->isLatitude();
}

bool RDataWindow::isMapWindow() const
{
    return isLogicalMap(scope, xVar.id, yVar.id, collection);
}

QString RDataWindow::axisLabel(RProjector::AxisID axis) const
{
    if (scope == SURFACE) {
        RIsoVariable* iso = axisIsoVar(axis);
        // This label is already the full one, which is why axisFullLabel adds no units in SURFACE
        // windows.
        return iso ? iso->fullLabel(false) : QString();
    }
    QELVariable* v = axisVar(axis);
    return v ? v->nameLabel(false) : QString();
}

QString RDataWindow::axisUnits(RProjector::AxisID axis) const
{
    if (scope == SURFACE) {
        RIsoVariable* iso = axisIsoVar(axis);
        return iso ? iso->unitLabel(false) : QString();
    }
    QELVariable* v = axisVar(axis);
    return v ? v->unitLabel(false) : QString();
}

QString RDataWindow::axisFullLabel(RProjector::AxisID axis) const
{
    QString label = axisLabel(axis);
    if (scope != SURFACE) {
        const QString units = axisUnits(axis);
        // Variables without units get no empty brackets.
        if (!units.isEmpty())
            label += QStringLiteral(" [") + units + QLatin1Char(']');
    }
    return label;
}

QString RDataWindow::arrowUnits() const
{
    if (arrowXVar < 0)
        return QString();
    if (scope == SURFACE) {
        RIsoVariable* iso = isoVar(arrowXVar);
        return iso ? iso->unitLabel(false) : QString();
    }
    QELVariable* v = collection ? collection->dataVar(arrowXVar) : nullptr;
    return v ? v->unitLabel(false) : QString();
}

int RDataWindow::decimalCount(RProjector::AxisID axis) const
{
    const RVarIdentifier v = axisVarIdentifier(axis);
    if (!collection || v.isMissing())
        return 0;
    QELVariable* var = nullptr;
    switch (v.kind) {
    case RVarIdentifier::MetaVar:
        var = collection->metaVar(v.id);
        break;
    case RVarIdentifier::DataVar:
        var = collection->dataVar(v.id);
        break;
    case RVarIdentifier::IsoVar:
        // Isosurface variables 0 and 1 are the station's longitude and latitude, so their decimals
        // come from the metadata variables.
        if (v.id == 0 || v.id == 1) {
            const int index = collection->metaVarID(v.id == 0 ? QELVariable::METALONGITUDE : QELVariable::METALATITUDE);
            var = index >= 0 ? collection->metaVar(index) : nullptr;
        } else if (RIsoVariable* iso = isoVar(v.id)) {
            var = collection->dataVar(iso->varId());
        }
        break;
    }
    return var ? var->decimalCount(0) : 0;
}

int RDataWindow::axisType(QELVariable* var, RDateTime* reference) const
{
    if (!var)
        return -1;
    // The codes are -1 for an ordinary axis, 0 for longitude, 1 for latitude and 2 to 9 for the
    // forms of time.
    if (var->isLongitude())
        return 0;
    if (var->isLatitude())
        return 1;
    const TimeType type = collection ? collection->timeType(var) : NotATime;
    if (type == NotATime)
        return -1;
    // The reference date is read from the variable's name and units, and only for time variables;
    // for others the caller's object stays unchanged.
    if (reference)
        reference->setDateTime(var->nameLabel(false), var->unitLabel(false));
    return axisTypeFromTimeType(type);
}

int RDataWindow::axisType(RProjector::AxisID axis, RDateTime* reference) const
{
    if (scope != SURFACE)
        return axisType(axisVar(axis), reference);
    RIsoVariable* iso = axisIsoVar(axis);
    if (!iso)
        return -1;
    switch (iso->varId()) {
    case RIsoVariable::longitudeId:
        return 0;
    case RIsoVariable::latitudeId:
        return 1;
    case RIsoVariable::timeId:
    case RIsoVariable::dayOfYearId:
        // Both basic time variables count from the start of year 0, and they differ only in the
        // code: 2 for time, 4 for day of the year.
        if (reference)
            reference->setDateTime(0, 1, 1, 0, 0, 0.0);
        return iso->varId() == RIsoVariable::timeId ? 2 : 4;
    default:
        break;
    }
    QELVariable* var = collection ? collection->dataVar(iso->varId()) : nullptr;
    return axisType(var, reference);
}

int RDataWindow::axisTypeFromTimeType(TimeType type)
{
    switch (type) {
    case TimeChronologicalJulianDate:
        return 9;
    case TimeDayOfYear:
    case TimeDayOfMonth:
    case TimeDaysSince:
        return 4;
    case TimeHoursSince:
        return 5;
    case TimeMinutesSince:
        return 6;
    case TimeSecondsSince:
        return 7;
    case TimeMillisecondsSince:
        return 8;
    default:
        // Time types without a case of their own are shown with the general code 2, so isTimeAxis
        // holds for them as well.
        return 2;
    }
}

bool RDataWindow::isTimeAxis(RProjector::AxisID axis) const
{
    const int type = axisType(axis, nullptr);
    return type >= 2 && type <= 9;
}

int RDataWindow::setAxisVariable(RProjector::AxisID axis, const RVarIdentifier& identifier, bool reversed)
{
    if (axis != RProjector::X && axis != RProjector::Y && axis != RProjector::Z)
        return 0;
    RVarIdentifier& current = axis == RProjector::X ? xVar : axis == RProjector::Y ? yVar : zVar;
    bool& currentReversed = axis == RProjector::X ? xReversed : axis == RProjector::Y ? yReversed : zReversed;
    // Counts the changes: 1 for a new variable or a new direction, 2 for both, 0 for neither.
    int result = 0;
    if (identifier != current) {
        if (axis == RProjector::Z) {
            erase();
            // The old colour range and contour levels belong to the previous variable's values, so
            // the range turns automatic and contouring is switched off.
            colorScale.setZRange(QEL::missDOUBLE, QEL::largeDOUBLE);
            if (drawContours || autoContours) {
                drawContours = false;
                autoContours = false;
                erase();
            }
        } else {
            const int newX = axis == RProjector::X ? identifier.id : xVar.id;
            const int newY = axis == RProjector::Y ? identifier.id : yVar.id;
            // If the new pair is no longer a map, a plain projector must replace the geographic
            // one before makeAutomatic, which does not touch geographic maps.
            if (!isLogicalMap(scope, newX, newY, collection)) {
                double x0, x1, y0, y1;
                userDomain(x0, x1, y0, y1);
                setProjector(x0, x1, y0, y1, RProjector::dfltProjection, RProjector::dfltProjection);
            }
            erase();
            makeAutomatic(axis);
        }
        statistics.clear();
        // Assigned only now, since the map test above combines the new variable with the present
        // one on the other axis.
        current = identifier;
        setToDo(LoadData);
        erase();
        result = 1;
    }
    if (reversed != currentReversed) {
        currentReversed = reversed;
        erase();
        // The limits are stored in drawing order, so they are given up and filled in again the
        // other way round by checkAxisRanges. The loaded points remain usable.
        invalidateAxisRange(axis);
        setToDo(Statistics);
        erase();
        ++result;
    }
    if (result != 0 && isMapWindow()) {
        // A pair of longitude and latitude takes over the station map's projection. If that map
        // has none, a null map is passed.
        RGeographicMap* map = nullptr;
        RMapWindow* mapWindow = view ? view->mapWin : nullptr;
        if (mapWindow && mapWindow->projector
            && mapWindow->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
            map = mapWindow->geographicMap();
        setGeographicMap(map);
    }
    return result;
}

bool RDataWindow::checkAxisVars()
{
    const bool surface = scope == SURFACE;
    QList<int> ids;
    if (surface) {
        if (view && view->isoVarSet)
            ids = view->isoVarSet->varIDList(true, true);
    } else if (collection) {
        ids = collection->dataVarIdList(true, true);
    }
    const int kind = surface ? RVarIdentifier::IsoVar : RVarIdentifier::DataVar;
    bool replaced = false;
    // The section coordinate is in neither list and is accepted as it is. A replacement counts
    // only if setAxisVariable changed something, so an unavailable default does not lead to a
    // reload on every call.
    if (xVar.id != sectionCoordinateVarId && !ids.contains(xVar.id)
        && setAxisVariable(RProjector::X, RVarIdentifier(surface ? 0 : 1, kind), false) != 0) {
        makeAutomatic(RProjector::X);
        statistics.clear();
        replaced = true;
    }
    if (yVar.id != sectionCoordinateVarId && !ids.contains(yVar.id)
        && setAxisVariable(RProjector::Y, RVarIdentifier(surface ? 1 : 0, kind), false) != 0) {
        makeAutomatic(RProjector::Y);
        statistics.clear();
        replaced = true;
    }
    // A missing Z is a legitimate state and is not filled with a default.
    if (zVar.id != sectionCoordinateVarId && !zVar.isMissing() && !ids.contains(zVar.id)
        && setAxisVariable(RProjector::Z, RVarIdentifier(surface ? 0 : 1, kind), false) != 0) {
        makeAutomatic(RProjector::Z);
        statistics.clear();
        replaced = true;
    }
    if (replaced) {
        setToDo(LoadData);
        erase();
    }
    return replaced;
}

int RDataWindow::mappedVarID(int id, const QELVarPtrList& list) const
{
    QELVariable* v = collection ? collection->dataVar(id) : nullptr;
    if (!v)
        return QEL::missINT32;
    // The full label is tried first, so a variable with the same units wins over one that merely
    // shares the name.
    int index = list.indexOf(v->fullLabel(true), Qt::CaseInsensitive);
    if (index < 0)
        index = list.indexOfName(v->nameLabel(false), Qt::CaseInsensitive);
    return index < 0 ? QEL::missINT32 : list.at(index)->varID();
}

bool RDataWindow::changeCollectionTo(RCollection* newCollection)
{
    // SURFACE windows refer to positions in the isosurface variable set, not to the collection, so
    // their ids need no translation.
    if (scope != SURFACE && newCollection) {
        const QELVarPtrList list = newCollection->dataVarPtrList(true, true);
        for (RVarIdentifier* v : {&xVar, &yVar, &zVar}) {
            const int mapped = mappedVarID(v->id, list);
            // An axis variable without a counterpart keeps its old number; checkAxisVars can
            // replace it once the new collection is in place.
            if (mapped != QEL::missINT32)
                v->id = mapped;
        }
        QELSampleFilter filter;
        for (int id : sampleFilter.rangeFilterVarIDs()) {
            const int mapped = mappedVarID(id, list);
            // The filter is built from scratch, so a range on a variable missing from the new
            // collection drops out and cannot hit an unrelated variable of the same number.
            if (mapped != QEL::missINT32)
                filter.setRangeFilter(mapped, sampleFilter.rangeFilter(id));
        }
        for (int id : sampleFilter.qualityFilterVarIDs()) {
            const int mapped = mappedVarID(id, list);
            if (mapped == QEL::missINT32)
                continue;
            QELVariable* before = collection->dataVar(id);
            QELVariable* after = newCollection->dataVar(mapped);
            // Quality flags have a meaning only within their flag set, so the filter is carried
            // over only when both variables use the same one.
            if (before && after && collection->shownQfSet(before) == newCollection->shownQfSet(after))
                filter.setQualityFilter(mapped, sampleFilter.qualityFilter(id));
        }
        sampleFilter = filter;
    }
    // Assigned last, because mappedVarID looks up the old ids in the collection held until now.
    collection = newCollection;
    return true;
}

// Ranges

void RDataWindow::makeAutomatic(RProjector::AxisID axis)
{
    if (axis == RProjector::Z) {
        colorScale.setZRange(QEL::missDOUBLE, QEL::largeDOUBLE);
        return;
    }
    // A geographic map is the station map's own: its domain is never made automatic from here.
    if (!projector || projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        return;
    // Both axes are set in one call, so the other axis's present limits are read first and passed
    // back unchanged.
    double x0, x1, y0, y1;
    userDomain(x0, x1, y0, y1);
    if (axis == RProjector::X)
        setUserDomain(QEL::missDOUBLE, QEL::largeDOUBLE, y0, y1);
    else if (axis == RProjector::Y)
        setUserDomain(x0, x1, QEL::missDOUBLE, QEL::largeDOUBLE);
}

void RDataWindow::invalidateAxisRange(RProjector::AxisID axis)
{
    makeAutomatic(axis);
    // Histograms made for the old limits would no longer fit the range that follows.
    statistics.clear();
}

void RDataWindow::getRange(RProjector::AxisID axis, double& lo, double& hi) const
{
    RWindow::getRange(axis, lo, hi);
    // Even one open limit replaces both, so the result is a pair from the same source: the range
    // kept by the isosurface or data variable.
    if (lo == QEL::missDOUBLE || hi == QEL::largeDOUBLE) {
        if (scope == SURFACE && axisVarIdentifier(axis).kind == RVarIdentifier::IsoVar) {
            if (RIsoVariable* iso = axisIsoVar(axis)) {
                lo = iso->rangeMin();
                hi = iso->rangeMax();
            }
        } else if (QELVariable* v = axisVar(axis)) {
            lo = v->minVal();
            hi = v->maxVal();
        }
    }
    validateRange(lo, hi);
}

void RDataWindow::userMinMaxRange(RProjector::AxisID axis, double& lo, double& hi) const
{
    lo = QEL::missDOUBLE;
    hi = QEL::largeDOUBLE;
    // The data extremes mean nothing without points, so the caller gets the open pair and can
    // recognise it.
    if (field.pointCount == 0 || !isValid(axis))
        return;
    switch (axis) {
    case RProjector::X:
        lo = dataXMin;
        hi = dataXMax;
        break;
    case RProjector::Y:
        lo = dataYMin;
        hi = dataYMax;
        break;
    case RProjector::Z:
        lo = dataZMin;
        hi = dataZMax;
        break;
    }
}

bool RDataWindow::userFullRange(RProjector::AxisID axis, double& lo, double& hi, bool enlarge) const
{
    userMinMaxRange(axis, lo, hi);
    validateRange(lo, hi);
    if (lo == QEL::missDOUBLE)
        return false;
    if (hi != QEL::largeDOUBLE && enlarge) {
        // The section coordinate is given a margin of 0.01; for other variables missDOUBLE is
        // passed in its place.
        autoEnlargeRange(lo, hi, axisVarID(axis) == sectionCoordinateVarId ? 0.01 : QEL::missDOUBLE);
        return true;
    }
    return hi != QEL::largeDOUBLE;
}

bool RDataWindow::userFullRange(RProjector::AxisID axis, QMap<RVarIdentifier, QPair<double, double>>& ranges,
                                bool enlarge) const
{
    double lo, hi;
    if (!isValid(axis) || !userFullRange(axis, lo, hi, enlarge))
        return false;
    const RVarIdentifier key = axisVarIdentifier(axis);
    auto it = ranges.find(key);
    // Called for several windows in turn, this collects one common range per variable. With 0 to
    // 10 stored, 5 to 12 widens it to 0 to 12 and returns true, and 2 to 11 after that returns
    // false.
    if (it == ranges.end()) {
        ranges.insert(key, qMakePair(lo, hi));
        return true;
    }
    const QPair<double, double> united(std::min(it->first, lo), std::max(it->second, hi));
    if (united == *it)
        return false;
    *it = united;
    return true;
}

void RDataWindow::automaticRange(RProjector::AxisID axis, double& lo, double& hi) const
{
    userMinMaxRange(axis, lo, hi);
    validateRange(lo, hi);
    if (lo != QEL::missDOUBLE && hi != QEL::largeDOUBLE)
        autoEnlargeRange(lo, hi, axisVarID(axis) == sectionCoordinateVarId ? 0.01 : QEL::missDOUBLE);
}

int RDataWindow::setRange(const RVarIdentifier& var, double a, double b, bool adjustScaleLengths)
{
    if (var.isMissing())
        return 0;
    // The limits may come in either order; the direction of drawing is taken from the axis's own
    // flag further down.
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const bool automatic = lo == QEL::missDOUBLE || hi == QEL::largeDOUBLE;
    // Automatic limits are taken from the data extremes, which are valid only after loading.
    if (isToDo(LoadData) && loadData())
        setDone(LoadData);
    int count = 0;
    double x0, x1, y0, y1;
    userDomain(x0, x1, y0, y1);
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y}) {
        if (var != axisVarIdentifier(axis))
            continue;
        double l = lo, h = hi;
        // Worked out per axis from this window's data, so l and h can still be open if the window
        // has no points.
        if (automatic)
            automaticRange(axis, l, h);
        const bool reversed = isReversed(axis);
        // A reversed axis stores its upper limit first: 0 to 100 becomes 100 to 0.
        const double n0 = reversed ? h : l;
        const double n1 = reversed ? l : h;
        // References into the four limits, so that writing to them below changes just this axis's
        // part of the domain.
        double& c0 = axis == RProjector::X ? x0 : y0;
        double& c1 = axis == RProjector::X ? x1 : y1;
        if (!isDifferent(n0, c0, rangeTolerance) && !isDifferent(n1, c1, rangeTolerance))
            continue;
        // A geographic map is the station map's own: it never takes automatic limits from here.
        if (isAutomatic(std::min(n0, n1), std::max(n0, n1)) && projector
            && projector->projectionType(RProjector::X) == RProjector::GeographicMap)
            continue;
        // Must run before the old limits are overwritten, as the new length follows from the ratio
        // of both ranges.
        if (adjustScaleLengths && isGridding())
            adjustScaleLength(c0, c1, n0, n1, axis == RProjector::X ? xScaleLength : yScaleLength);
        c0 = n0;
        c1 = n1;
        setUserDomain(x0, x1, y0, y1);
        const bool linear = projector && projector->projectionType(axis) == RProjector::Linear;
        // On a linear axis the loaded points stay usable and only the later work is repeated;
        // other projections start again with loading.
        setToDo(linear ? Statistics : LoadData);
        erase();
        ++count;
    }
    // Not an alternative to the loop above: a variable can be on an axis and on Z at once, and
    // both are then changed and counted.
    if (var == zVar) {
        double l = lo, h = hi;
        if (automatic)
            automaticRange(RProjector::Z, l, h);
        if (zReversed ? colorScale.setZRange(h, l) : colorScale.setZRange(l, h)) {
            windowDomain(x0, x1, y0, y1);
            // Only the Z part of the statistics depends on the colour range, so X and Y are left
            // alone and no step is marked as pending.
            statistics.setupZ(&field, x0, x1, y0, y1, l, h);
            erase();
            ++count;
        }
    }
    // Real limits are also stored with the variable, where getRange finds them whenever an axis
    // showing it is automatic. This is not part of the count.
    if (var.kind == RVarIdentifier::DataVar && lo != QEL::missDOUBLE && hi != QEL::largeDOUBLE && collection) {
        if (QELVariable* v = collection->dataVar(var.id))
            v->setRange(lo, hi);
    }
    return count;
}

bool RDataWindow::adjustScaleLength(double a0, double a1, double b0, double b1, double& length)
{
    // Open limits have no extent to compare, so the length stays.
    if (a0 == QEL::missDOUBLE || a0 == QEL::largeDOUBLE || b0 == QEL::missDOUBLE || b0 == QEL::largeDOUBLE)
        return false;
    const double a = std::fabs(a1 - a0);
    const double b = std::fabs(b1 - b0);
    if (a == b || a == 0 || b == 0)
        return false;
    // The length keeps its extent in axis units: when a range of 100 shrinks to 50, a length of 5
    // becomes 10, as 5 * 100 equals 10 * 50. It does not fall below 0.1.
    length = std::max(0.1, a / b * length);
    return true;
}

bool RDataWindow::checkAxisRanges()
{
    // The data extremes are not valid before loading, and limits fixed from them would no longer
    // be automatic afterwards.
    if (isToDo(LoadData))
        return false;
    bool changed = false;
    double x0, x1, y0, y1;
    userDomain(x0, x1, y0, y1);
    double first, last, firstMajor, minor, major;
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y}) {
        double& c0 = axis == RProjector::X ? x0 : y0;
        double& c1 = axis == RProjector::X ? x1 : y1;
        // Limits that are already real are left alone, so calling this repeatedly does no harm to
        // a range the user has set.
        if (!isAutomatic(c0, c1))
            continue;
        double lo = axis == RProjector::X ? dataXMin : dataYMin;
        double hi = axis == RProjector::X ? dataXMax : dataYMax;
        validateRange(lo, hi);
        // The sources are tried in turn: first the extremes of the loaded data, then the range
        // kept with the variable.
        if (isAutomatic(lo, hi))
            getRange(axis, lo, hi);
        double sectionLo, sectionHi;
        if (axisVarID(axis) == sectionCoordinateVarId && view && view->mapWin
            && view->mapWin->section.getCoordinateRange(sectionLo, sectionHi)) {
            // A section's axis takes the section's exact extent, without the rounding to
            // convenient limits that autoScale gives the others.
            first = sectionLo;
            last = sectionHi;
        } else if (isAutomatic(lo, hi)) {
            // Nothing to take the range from yet.
            continue;
        } else {
            autoScale(lo, hi, first, last, firstMajor, minor, major);
        }
        // Limits are stored in drawing order, so the upper one comes first on a reversed axis.
        if (isReversed(axis))
            std::swap(first, last);
        c0 = first;
        c1 = last;
        // The four limits are passed together, so an X range found in the first round is still
        // there when Y is set.
        changed |= setUserDomain(x0, x1, y0, y1);
    }
    if (isValid(RProjector::Z) && isAutomatic(colorScale.zMin, colorScale.zMax)) {
        double lo = dataZMin, hi = dataZMax;
        validateRange(lo, hi);
        if (isAutomatic(lo, hi))
            getRange(RProjector::Z, lo, hi);
        if (!isAutomatic(lo, hi)) {
            autoScale(lo, hi, first, last, firstMajor, minor, major);
            if (zReversed)
                std::swap(first, last);
            // Only the limits are new; the non-linear settings of the colour scale are passed back
            // as they were.
            changed |= colorScale.setup(first, last, colorScale.nlLow, colorScale.nlHigh);
        }
    }
    return changed;
}

void RDataWindow::setVarRange(RProjector::AxisID axis)
{
    const RVarIdentifier v = axisVarIdentifier(axis);
    if (v.isMissing())
        return;
    double lo, hi;
    // The extent of a section is exact, so the data variable is told not to round it. Otherwise
    // the range found by the statistics is used, and without one nothing is updated.
    bool nice = true;
    if (v.id == sectionCoordinateVarId && view && view->mapWin && view->mapWin->section.getCoordinateRange(lo, hi))
        nice = false;
    else if (!statistics.userRange(axis, lo, hi))
        return;
    if (v.kind == RVarIdentifier::DataVar) {
        if (QELVariable* var = collection ? collection->dataVar(v.id) : nullptr)
            var->updateRange(lo, hi, nice);
    } else if (v.kind == RVarIdentifier::IsoVar) {
        if (RIsoVariable* iso = isoVar(v.id))
            iso->updateRange(lo, hi, true);
    }
}

bool RDataWindow::calcStatistics()
{
    if (isToDo(LoadData))
        return false;
    // The statistics need real limits for window and colours, so automatic ranges are settled
    // first. The second call below only touches ranges that are still open.
    checkAxisRanges();
    double x0, x1, y0, y1;
    windowDomain(x0, x1, y0, y1);
    statistics.setup(&field, x0, x1, y0, y1, colorScale.zMin, colorScale.zMax);
    checkAxisRanges();
    // Without a single histogram there were no usable values, and the ranges kept with the
    // variables are left as they are.
    if (statistics.histogram(RProjector::X) || statistics.histogram(RProjector::Y)
        || statistics.histogram(RProjector::Z)) {
        setVarRange(RProjector::X);
        setVarRange(RProjector::Y);
        setVarRange(RProjector::Z);
    }
    return true;
}

void RDataWindow::setVarStatistics(RField* other)
{
    // The points come from another field, but the limits are this window's own, so only what falls
    // into its present ranges is evaluated.
    double x0, x1, y0, y1;
    windowDomain(x0, x1, y0, y1);
    statistics.setup(other, x0, x1, y0, y1, colorScale.zMin, colorScale.zMax);
}

// Graphics-object interface

RGObject* RDataWindow::createClone(RWindow* window)
{
    (void)window;
    // Data windows are not duplicated through the graphics-object interface; the constructor
    // taking a parent window does that. Callers have to expect null.
    return nullptr;
}

RGObject* RDataWindow::createCopy(RWindow* window)
{
    (void)window;
    return nullptr;
}

void RDataWindow::erase()
{
    // Only the drawing is given up. Data, grid and pending steps stay, so a window that is merely
    // erased can be drawn again without loading.
    RGObject::erase();
    drawn = false;
}

void RDataWindow::save(FILE* file, RWindow* window)
{
    (void)file;
    (void)window;
}

bool RDataWindow::translate(int dx, int dy, RWindow* window)
{
    (void)dx;
    (void)dy;
    (void)window;
    // The result says that nothing was moved; the window's position is set through its geometry
    // instead.
    return false;
}
