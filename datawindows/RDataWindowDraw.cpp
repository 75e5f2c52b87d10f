// How a data window renders itself once its data are loaded and its field estimated: the plot area,
// the data layer of every plot mode, the axes with their titles, the colour bar and the unit boxes.

#include "datawindows/RDataWindow.h"

#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVariable.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RColorBar.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RMapWindow.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace {

// Station profiles with fewer samples are drawn smoothly; long ones would only get slow.
constexpr int smoothStationLimit = 250;
constexpr double titleFontFactor = 1.2;
constexpr double colorBarFontFactor = 1.05;
constexpr double colorBarTitleFontFactor = 1.3;
constexpr double noDataFontFactor = 1.75;
// Where labels and boxes of the drawing stand out against any palette.
constexpr int messageColor = 7;
constexpr int labelColor = 8;
constexpr int eraseColor = 15;
constexpr int unitBoxBackground = 31;

bool isCalendarAxis(int type)
{
    return type >= 2 && type <= 9;
}

// Page cm of a projected position of the window.
double pageX(const RWindow& w, double x)
{
    return w.xOffset + (x - w.xMin) / w.xUnitsPerCm;
}

double pageY(const RWindow& w, double y)
{
    return w.yOffset + (y - w.yMin) / w.yUnitsPerCm;
}

// The data layer's "Drawing data" level: one increment per drawn layer, the level gone when an
// increment reports an abort or when the layer ends.
class DataProgress
{
public:
    DataProgress(RProgress* progress, int steps)
        : progress(progress), level(progress && steps > 0 ? progress->pushLevel(RProgress::DrawingData, steps, 1.0) : 0)
    {
    }
    DataProgress(const DataProgress&) = delete;
    DataProgress& operator=(const DataProgress&) = delete;
    ~DataProgress() { end(); }

    // True when the user aborted, in this step or inside the primitive just drawn.
    bool stepAborted()
    {
        if (!progress)
            return false;
        const bool aborted = (level && progress->increment(false)) || progress->isAborted();
        if (aborted)
            end();
        return aborted;
    }
    void end()
    {
        if (level)
            progress->deleteLevel(level);
        level = 0;
    }

private:
    RProgress* progress;
    int level;
};

} // namespace

QEL::Status RDataWindow::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    const bool screen = painter && !offScreen;
    // Exported drawings carry the window's graphics objects; on screen they keep their own pieces.
    const bool withObjects = ps || offScreen;
    // An image of the window covers what the screen's window covers.
    if (painter) {
        const int margin = int(0.25 * xPixelsPerCm);
        RWindow::boundingRect = plotRect.adjusted(-margin, -margin, margin, margin);
    }
    deleteGObjects(-2);
    if (ps) {
        ps->objectBegin("DataWindow", false);
        psSetWindow(ps);
    }
    if (field.pointCount <= 0) {
        if (screen)
            drawNoDataWarning(painter);
    } else {
        if (withObjects)
            drawGObjects(painter, ps, false);
        drawPrepare(painter, ps);
        if (screen)
            drawn = true;
        drawData(painter, ps);
        drawFinish(painter, ps);
        drawFinalFrame(painter, ps);
        if (withObjects)
            drawGObjects(painter, ps, true);
    }
    if (ps)
        ps->objectEnd("DataWindow", false);
    if (screen)
        RGObject::boundingRect = RWindow::boundingRect;
    return QEL::NoErr;
}

void RDataWindow::drawFinalFrame(QPainter* painter, RPostscript* ps)
{
    if (isGeographicWindow())
        drawMapFrame(painter, ps, axisColor, defaultLineWidth(), drawGrid, true, -1);
    else
        drawClipPath(painter, ps, axisColor, defaultLineWidth());
}

void RDataWindow::drawPrepare(QPainter* painter, RPostscript* ps)
{
    RClipSwitcher clipped(this, painter, true, nullptr);
    drawBackground(painter, ps, backgroundColor);
    if (isGeographicWindow()) {
        if (!isValid(RProjector::Z))
            normalizePlotMode();
        // A gridded field covers the ocean layers, and an overlay shows its parent's.
        const bool covered = isValid(RProjector::Z) && isGriddingMode(plotMode);
        if (!covered && windowType != OverlayWindow) {
            drawMapLayerSet(painter, ps, RMapLayerSet::PreBathymetry, false);
            drawMapLayerSet(painter, ps, RMapLayerSet::OceanBathymetry, false);
        }
    }
    drawFinalFrame(painter, ps);
}

bool RDataWindow::drawData(QPainter* painter, RPostscript* ps)
{
    const int n = field.pointCount;
    const bool hasZ = isValid(RProjector::Z);
    const bool gridding = hasZ && field.zData && isGriddingMode(plotMode);

    if (painter && !offScreen && n > 0) {
        dataPointSet.px.fill(RPointSet::noPosition);
        dataPointSet.py.fill(RPointSet::noPosition);
        const int stored = std::min({n, int(dataPointSet.px.size()), int(dataPointSet.py.size())});
        for (int i = 0; i < stored; ++i) {
            if (gridding && field.zData[i] == QEL::missDOUBLE)
                continue;
            const int px = pixelX(field.xData[i]);
            const int py = pixelY(field.yData[i]);
            if (px >= left && px <= right + 1 && py >= top && py <= bottom + 1) {
                dataPointSet.px[i] = qint16(px);
                dataPointSet.py[i] = qint16(py);
            }
        }
    }

    if (colorScale.autoAdjusting) {
        int median, strength;
        colorScale.autoAdjust(colorScale.zMin, colorScale.zMax, statistics.histogram(RProjector::Z), median,
                              strength);
    }

    RMapWindow* map = view ? view->mapWin : nullptr;
    if (scope == STATION) {
        RClipSwitcher clipped(this, painter, true, nullptr);
        if (!map)
            return true;
        const RPickStatSet& picks = map->pickedStations;
        // The first pick ends on top.
        for (int k = std::min(picks.count(), int(dataPointSet.firstPoint.size())) - 1; k >= 0; --k) {
            const int first = dataPointSet.firstPoint.at(k);
            const int count = std::min(dataPointSet.sampleCount(k), n - first);
            if (first < 0 || count <= 0)
                continue;
            RAaSwitcher smooth(painter, count < smoothStationLimit);
            SymbolType symbol;
            int fill, frameColor, curveColor;
            LineWidth frameWidth;
            LineStyle style;
            RTextAlign align;
            picks.properties(k, symbol, fill, frameWidth, frameColor, curveColor, style, align);
            const double* x = field.xData + first;
            const double* y = field.yData + first;
            drawErrorBars(painter, ps, count, x, y, field.xErr ? field.xErr + first : nullptr,
                          field.yErr ? field.yErr + first : nullptr, curveColor, lwThin, lsSolid);
            drawCurve(painter, ps, x, y, count, QEL::missDOUBLE, SymbolType(-1), 0, -1, curveColor, lineWidth, style);
            drawSymbols(painter, ps, x, y, count, symbol, symbolSize, frameColor, frameWidth, style, fill);
        }
        return true;
    }
    if (scope != SCATTER && scope != SECTION && scope != SURFACE)
        return true;

    QELVariable* x = axisVar(RProjector::X);
    auto* xDerived = dynamic_cast<RDrvdVariable*>(x);
    const bool sectionBathymetry = scope == SECTION && map && map->section.implemented && xDerived
                                   && xDerived->drvdType() == DRVDVART::SECTION_COORDINATE;
    const bool bathyOverlay = scope == SURFACE && hasZ && isGeographicWindow() && collection
                              && !collection->hasNetCdfInventory();

    RAaSwitcher aliased(painter, false);
    const int steps = gridding ? (drawDataMarks ? 1 : 0) : (hasZ && drawDataMarks && plotMode != ArrowsMode ? 2 : 1);
    DataProgress progressed(progress, steps);
    RClipSwitcher clipped(this, painter, true, nullptr);

    auto marks = [&](double size, double color, bool valuesOnly) {
        RWindow::drawDataMarks(painter, ps, n, field.xData, field.yData, field.zData, field.valid, size, color, -1, 1,
                               valuesOnly, progress, true);
    };
    auto arrows = [&]() {
        if (field.arrowU && field.arrowV)
            drawDataArrows(painter, ps, n, field.xData, field.yData, field.zData, field.valid, field.arrowU,
                           field.arrowV, arrowScale, arrowColor, arrowLineWidth, arrowLineStyle, 1, progress);
    };

    if (!gridding) {
        if (sectionBathymetry)
            map->section.drawBathymetry(painter, ps, this);
        if (bathyOverlay)
            drawBathyOverlay(painter, ps, 7);
        if (!hasZ) {
            if (plotMode == ArrowsMode)
                arrows();
            else
                marks(symbolSize, symbolColor, false);
            return !progressed.stepAborted();
        }
        if (drawDataMarks && plotMode != ArrowsMode) {
            marks(dataMarkSize, dataMarkColor, false);
            if (progressed.stepAborted())
                return false;
        }
        switch (plotMode) {
        case NumbersMode:
            drawDataNumbers(painter, ps, n, field.xData, field.yData, field.zData, field.valid, 5 * symbolSize, -2,
                            decimalCount(RProjector::Z), 1, progress);
            break;
        case ArrowsMode:
            arrows();
            break;
        case SizedDotsMode:
            drawDataSizedDots(painter, ps, n, field.xData, field.yData, field.zData, field.valid, 10 * symbolSize,
                              symbolColor, dataMarkColor, lineWidth, 1, progress);
            break;
        default:
            marks(symbolSize, -2, false);
            break;
        }
        return !progressed.stepAborted();
    }

    QPolygonF clipPolygon;
    RStationFilter* filter = view ? view->stationFilter : nullptr;
    const bool clipsToFilter = scope == SURFACE && isGeographicWindow() && filter && filter->checkPolygon
                               && collection && !collection->hasNetCdfInventory();
    if (clipsToFilter) {
        clipPolygon = filter->polygon;
        projector->project(clipPolygon);
    }
    QPolygonF* polygon = clipsToFilter ? &clipPolygon : nullptr;
    if (field.estimate) {
        const float hidingLimit = float(maxNormDistance);
        if (drawShaded && !hasFilledContours())
            drawShadedField(painter, ps, field.xNodes, field.nx, field.yNodes, field.ny, field.estimate,
                            field.normDist, hideBadEstimates ? hidingLimit : float(QEL::largeDOUBLE), polygon);
        if (drawContours) {
            if (autoContours)
                autoContourLineSpecs(1, 0, -1, -1, nullptr);
            drawContouredField(painter, ps, field.xNodes, field.nx, field.yNodes, field.ny, field.estimate,
                               contourSpecs, polygon, &field, hidingLimit);
            if (hideBadEstimates)
                eraseField(painter, ps, field.xNodes, field.nx, field.yNodes, field.ny, field.normDist, hidingLimit,
                           backgroundColor < 0 ? eraseColor : backgroundColor, polygon);
        }
    }
    if (sectionBathymetry)
        map->section.drawBathymetry(painter, ps, this);
    if (bathyOverlay)
        drawBathyOverlay(painter, ps, 7);
    if (drawDataMarks) {
        marks(dataMarkSize, dataMarkColor, true);
        return !progressed.stepAborted();
    }
    return !progress || !progress->isAborted();
}

void RDataWindow::drawFinish(QPainter* painter, RPostscript* ps)
{
    RWindow* canvas = view ? view->window(-1, false) : nullptr;
    // Titles belong to the canvas, so that they can stand beside the window.
    auto toCanvas = [&](double x, double y, double& cx, double& cy) {
        cx = canvas ? canvas->projectedFromPageX(pageX(*this, x)) : x;
        cy = canvas ? canvas->projectedFromPageY(pageY(*this, y)) : y;
    };
    auto pageToCanvas = [&](double cmX, double cmY, double& cx, double& cy) {
        cx = canvas ? canvas->projectedFromPageX(cmX) : projectedFromPageX(cmX);
        cy = canvas ? canvas->projectedFromPageY(cmY) : projectedFromPageY(cmY);
    };
    RWindow* owner = canvas ? canvas : this;
    RDateTime reference(0, 1, 1, 0, 0, 0.0);

    QString stamp = QCoreApplication::applicationName();
    if (plotMode == DivaMode)
        stamp += QStringLiteral(" / DIVA");
    drawStamp(painter, ps, stamp, -1, 0);

    const bool screen = painter && !offScreen;
    if (isGeographicWindow()) {
        RClipSwitcher clipped(this, painter, true, nullptr);
        for (RMapLayerSet::ID id : {RMapLayerSet::PreCoastlines, RMapLayerSet::Coastlines, RMapLayerSet::PreTopography,
                                    RMapLayerSet::LandTopography, RMapLayerSet::PostTopography})
            drawMapLayerSet(painter, ps, id, false);
    } else if (projector) {
        if (isopycnalsOn && allowsIsopycnals())
            drawIsopycnals(painter, ps);
        double ux0, ux1, uy0, uy1;
        projector->domain(ux0, ux1, uy0, uy1);
        const double titleSize = titleFontFactor * defaultFontSize();
        const int sectionKind = view && view->mapWin ? view->mapWin->section.coordinateKind : 0;
        auto wantsTitle = [&](int alignment, int type, int varId) {
            return alignment != 0 && autoLabel && !isCalendarAxis(type)
                   && !(varId == sectionCoordinateVarId && sectionKind != RSection::Distance);
        };
        auto addTitle = [&](RProjector::AxisID axis, double cx, double cy, double angle, RTextAlign align,
                            RAnnotationType type) {
            const QString text = axisFullLabel(axis);
            if (text.isEmpty())
                return;
            auto* title = new RAnnotation(owner, text, cx, cy, titleSize, angle, align, axisColor, -1, -1, lwNone,
                                          lsSolid, type, true, false, false);
            gObjList.append(title);
            // Drawings that carry the graphics objects draw the title with them.
            if (screen && !ps) {
                title->draw(painter, nullptr, owner);
                RWindow::setBoundingRect(title->boundingRect, 0, true);
            }
        };
        // Without a painter the labels cannot be measured: PostScript titles stand where the
        // screen's stood.
        auto extent = [&](double measured, double& remembered) {
            if (screen)
                remembered = measured;
            else if (!painter && remembered != QEL::missDOUBLE)
                measured = remembered;
            return measured == QEL::missDOUBLE ? 0.0 : measured;
        };

        int xAlign, yAlign;
        double xTic, xLongTic, yTic, yLongTic;
        axisPropertiesEx(RProjector::X, xAlign, xTic, xLongTic);
        axisPropertiesEx(RProjector::Y, yAlign, yTic, yLongTic);

        const int xType = axisType(RProjector::X, &reference);
        int type = xType;
        const double xAxisAt = xAlign == 2 ? uy1 : uy0;
        const double depth = extent(drawXAxis(painter, ps, xAxisAt, type, QString(), QString(), xTic, xLongTic, -1,
                                              axisColor, drawGrid, &reference, xAlign),
                                    xTitleOffset);
        if (wantsTitle(xAlign, xType, xVar.id)) {
            double px = ux0, py = xAxisAt;
            projector->project(px, py);
            double cx, cy;
            pageToCanvas(pageX(*this, (xMin + xMax) / 2), pageY(*this, py) - depth, cx, cy);
            addTitle(RProjector::X, cx, cy, 0,
                     RTextAlign(xAlign == 2 ? RTextAlign::CenterBottom : RTextAlign::CenterTop), atXAxisTitle);
        }

        const int yType = axisType(RProjector::Y, &reference);
        type = yType;
        const double yAxisAt = yAlign == 2 ? ux1 : ux0;
        const double width = extent(drawYAxis(painter, ps, yAxisAt, type, QString(), yTic, yLongTic, -1, axisColor,
                                              drawGrid, &reference, yAlign, 0),
                                    yTitleOffset);
        if (wantsTitle(yAlign, yType, yVar.id)) {
            double px = yAxisAt, py = uy0;
            projector->project(px, py);
            double cx, cy;
            pageToCanvas(pageX(*this, px) - width, pageY(*this, (yMin + yMax) / 2), cx, cy);
            addTitle(RProjector::Y, cx, cy, 90,
                     RTextAlign(yAlign == 2 ? RTextAlign::CenterTop : RTextAlign::CenterBottom), atYAxisTitle);
        }
    }

    int zAlign;
    double zTic, zLongTic;
    axisPropertiesEx(RProjector::Z, zAlign, zTic, zLongTic);
    delete colorBar;
    colorBar = new RColorBar(this, zAlign, windowType == OverlayWindow);
    switch (colorBarType()) {
    case 1:
        colorBar->draw(painter, ps, colorBarFontFactor * defaultFontSize(), axisColor, zLongTic);
        break;
    case 2:
        colorBar->draw(painter, ps, &contourSpecs, colorBarFontFactor * defaultFontSize(), axisColor);
        break;
    default:
        break;
    }
    if (autoLabel && scope != STATION && isValid(RProjector::Z)) {
        const QString text = axisFullLabel(RProjector::Z);
        if (!text.isEmpty()) {
            RTextAlign align;
            double x, y, cx, cy;
            colorBar->getTitlePos(align, x, y);
            toCanvas(x, y, cx, cy);
            gObjList.append(new RAnnotation(owner, text, cx, cy, colorBarTitleFontFactor * defaultFontSize(), 0, align,
                                            0, -1, -1, lwNone, lsSolid, atColorBarTitle, true, false, false));
        }
    }

    autoCreateLegend();

    if (plotMode == SizedDotsMode && unitDotTemplate) {
        const RUnitDot& t = *unitDotTemplate;
        double lo, hi;
        getRange(RProjector::Z, lo, hi);
        QELVariable* z = axisVar(RProjector::Z);
        const QString text = QStringLiteral("%1 [%2]").arg(hi, 0, 'g', -1).arg(z ? z->unitLabel(false) : QString());
        const double dotSize = 10 * symbolSize;
        gObjList.append(new RUnitDot(t.window, t.x, t.y, dotSize, symbolColor, dataMarkColor, lineWidth, text, 0,
                                     dotSize / 4.5 * defaultFontSize(), unitBoxBackground, 0, lwVeryThin, true, false,
                                     true));
    }
    if (plotMode == ArrowsMode && unitArrowTemplate) {
        const RUnitArrow& t = *unitArrowTemplate;
        auto* arrow = new RUnitArrow(t.window, t.x, t.y, t.arrowLength, QString(), t.arrowColor, t.fontSize,
                                     t.backgroundColor, t.frameColor, t.frameWidth, t.postData, t.clipping, t.dragging);
        t.savePropertiesTo(arrow);
        arrow->text = QStringLiteral("%1 ").arg(arrowScale, 0, 'g', -1) + arrowUnits();
        gObjList.append(arrow);
    }
}

void RDataWindow::drawNoDataWarning(QPainter* painter)
{
    if (!painter)
        return;
    drawOutline(painter, QPixmap(), 7, lwThin, 7);
    const double xm = (xMin + xMax) / 2;
    const double ym = (yMin + yMax) / 2;
    const double d = 0.025 * defaultFontSize() * yUnitsPerCm;
    // Label sizes exclude the font-size factor, which the label drawing applies.
    const double size = defaultFontSize() / fontSizeFactor;
    auto text = [&](const QString& line, double y, RTextAlign::TA align, int color, double points) {
        drawString(painter, nullptr, line, xm, y, 0, points, RTextAlign(align), color, -1, -1, lwNone, lsSolid);
    };
    RMapWindow* map = view ? view->mapWin : nullptr;
    if (scope == SECTION && !(map && map->section.implemented)) {
        text(QStringLiteral("Define a section using"), ym + d, RTextAlign::CenterBottom, labelColor, size);
        text(QStringLiteral("Manage Section > Define Section"), ym, RTextAlign::CenterCenter, labelColor, size);
        text(QStringLiteral("to add data to the plot."), ym - d, RTextAlign::CenterTop, labelColor, size);
    } else if (scope == STATION) {
        text(QStringLiteral("Press '+' to add the data of"), ym + d, RTextAlign::CenterCenter, labelColor, size);
        text(QStringLiteral("the current station to the plot."), ym - d, RTextAlign::CenterCenter, labelColor, size);
    } else {
        text(QStringLiteral("No Data"), ym, RTextAlign::CenterCenter, messageColor, noDataFontFactor * size);
    }
}
