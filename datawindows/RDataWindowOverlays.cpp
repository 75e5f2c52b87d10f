/*
 * Draws what lies over or around a data window's plot: the bathymetry layer nearest to the surface
 * a map shows, density contours over a temperature-salinity plot, and the framed outline with its
 * labels. The two overlays check for themselves whether the window suits them and leave without
 * drawing when it does not. Isopycnals are computed on a separate local grid in window
 * coordinates, with their levels supplied by isopycnalLevels. The outline goes to a painter alone
 * and finishes by updating the window's extents and its drawn and painted flags.
 */
#include "datawindows/RDataWindow.h"

#include "collops/RCollection.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "maps/RGeographicMap.h"
#include "science/EOS80.h"
#include "science/TEOS10.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "views/RView.h"

#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
// Isopycnals are contoured on a coarse fixed grid: density varies smoothly over a T-S domain.
constexpr int isopycnalNodes = 25;
// Bounds the contouring work when the step is small against the range; levels beyond the cap are
// dropped at the high end.
constexpr int maxIsopycnalLevels = 50;
constexpr double isopycnalLabelFactor = 0.9;
} // namespace

void RDataWindow::drawBathyOverlay(QPainter* painter, RPostscript* ps, int color)
{
    RIsoVariable* iso = axisIsoVar(RProjector::Z);
    RGeographicMap* map = geographicMap();
    if (!iso || !map || !collection || !isGeographicWindow())
        return;
    const double value = iso->surfaceValue();
    // These values give no single depth below the sea surface, so there is no layer to look for.
    if (value == 0 || value == RIsoVariable::firstSample || value == RIsoVariable::lastSample)
        return;
    // Pressure in dbar is close enough to depth in m to choose a layer.
    const int surface = iso->surfaceVarId();
    if (!collection->isDepthVariable(surface) && !collection->isPressureVariable(surface))
        return;
    const QString layer = map->findClosestBathyLayer(value, QEL::largeDOUBLE);
    if (layer.isEmpty())
        return;

    QList<int> tiles = map->series.tileList(map);
    // A named object, so that the switched clipping covers whichever drawing branch runs and ends
    // with the method.
    RClipSwitcher clip(this, painter, true, nullptr);
    setBrush(painter, ps, color, true);
    setPen(painter, ps, color, lwNone, lsSolid);
    switch (map->series.type) {
    case RMapLayerSeries::Tiled:
        if (!tiles.isEmpty()) {
            // Tiles keep each layer's polygons as a contour file named after the layer.
            QString dir, base, ext;
            // The base name alone carries over: a layer file with base name 1000m is looked up as
            // b1000m.csp in the series directory.
            decomposePathEx(layer, dir, base, ext);
            drawCsp(painter, ps, &tiles, map->seriesDirPath(), "b" + base + ".csp", color, -1, lwThin, lsSolid);
        }
        break;
    case RMapLayerSeries::SingleFile:
        drawCdt(painter, ps, layer, true);
        break;
    }
}

QMap<double, RContourSpec> RDataWindow::isopycnalLevels(double lo, double hi, double step) const
{
    QMap<double, RContourSpec> levels;
    // Written as a negated comparison so that a NaN step is refused together with zero and
    // negative ones.
    if (!(step > 0) || !std::isfinite(lo) || !std::isfinite(hi))
        return levels;
    // Whole steps between the ends, both of which get a level: lo 20, hi 28 and step 2 give n = 4
    // and five levels. A hi more than a full step below lo makes n negative and the result empty.
    const int n = int((hi - lo) / step);
    if (n < 0)
        return levels;
    const double labelSize = isopycnalLabelFactor * defaultFontSize();
    for (int i = 0, count = std::min(n + 1, maxIsopycnalLevels); i < count; ++i) {
        // Multiplying afresh keeps rounding errors from adding up over the levels, as repeated
        // addition would.
        const double level = lo + i * step;
        levels.insert(level, RContourSpec(level, isopycnalColor, isopycnalLineStyle, isopycnalLineWidth, 1,
                                          isopycnalColor, labelSize, -1));
    }
    return levels;
}

// Takes X as salinity and Y as temperature; the kind of the Y variable decides whether anything is
// drawn and which equation of state applies.
void RDataWindow::drawIsopycnals(QPainter* painter, RPostscript* ps)
{
    auto* y = dynamic_cast<RDrvdVariable*>(axisVar(RProjector::Y));
    if (!y)
        return;
    const DRVDVART::VarType kind = y->drvdType();
    if (kind != DRVDVART::POTTEMP && kind != DRVDVART::TEOS_POTTEMP && kind != DRVDVART::TEOS_CONSTEMP)
        return;
    // The reference the variable's own values were computed at; a variable without one uses 0.
    const double p0 = y->fParam(0, 0.0);
    const double pr = isopycnalRefPressure;

    // Opened after the early returns, so that this objectBegin is matched by the objectEnd at the
    // bottom.
    if (ps) {
        ps->objectBegin("Isopycnals", true);
        if (RWindow::clipping)
            clipPS(ps, nullptr);
    }
    // Contouring wants ascending nodes; a reversed axis has a descending projected domain.
    const double x0 = std::min(xMin, xMax), x1 = std::max(xMin, xMax);
    const double y0 = std::min(yMin, yMax), y1 = std::max(yMin, yMax);
    RField grid;
    // The field serves as a holder of node and estimate arrays. Its one point, at the domain
    // centre, merely satisfies the grid setup; the estimates are filled in below instead of being
    // gridded from data.
    if (grid.setup(1, QString(), QString(), QString(), false, false, false, false)) {
        grid.pointCount = 1;
        grid.xData[0] = 0.5 * (x0 + x1);
        grid.yData[0] = 0.5 * (y0 + y1);
    }
    if (grid.pointCount == 1
        && grid.setupGrid(x0, x1, 1, y0, y1, 1, isopycnalNodes, isopycnalNodes, EquidistantGrid) > 0
        && grid.nx == isopycnalNodes && grid.ny == isopycnalNodes) {
        TEOS10 teos;
        // Started the wrong way round, so that minimum stays above maximum when no node gets a
        // value.
        double minimum = QEL::largeDOUBLE;
        double maximum = QEL::missDOUBLE;
        for (int iy = 0; iy < grid.ny; ++iy) {
            for (int ix = 0; ix < grid.nx; ++ix) {
                // Copies, because unproject overwrites its arguments and the nodes are still
                // needed in window coordinates for drawing.
                double salinity = grid.xNodes[ix];
                double temperature = grid.yNodes[iy];
                double value = QEL::missDOUBLE;
                if (!projector || projector->unproject(salinity, temperature)) {
                    // Conservative temperature goes straight to density, less 1000: 1027.5 becomes
                    // 27.5. The potential temperatures are first moved from their own reference p0
                    // to pr, because sigma needs the temperature referenced to the same pressure
                    // as the density.
                    value = kind == DRVDVART::TEOS_CONSTEMP
                                ? teos.gsw_rho(salinity, temperature, pr) - 1000
                                : sigma(pr, theta(p0, temperature, salinity, pr), salinity);
                }
                if (!std::isfinite(value))
                    value = QEL::missDOUBLE;
                // Stored row by row with X running fastest: ix 3, iy 2 on 25 columns is element
                // 53.
                grid.estimate[ix + grid.nx * iy] = value;
                if (value != QEL::missDOUBLE) {
                    minimum = std::min(minimum, value);
                    maximum = std::max(maximum, value);
                }
            }
        }
        if (minimum <= maximum) {
            double lo, hi, firstMajor, minor, major;
            // The minor spacing becomes the contour step; the major values are not used.
            autoScale(minimum, maximum, lo, hi, firstMajor, minor, major);
            const QMap<double, RContourSpec> levels = isopycnalLevels(lo, hi, minor);
            if (!levels.isEmpty())
                drawContouredField(painter, ps, grid.xNodes, grid.nx, grid.yNodes, grid.ny, grid.estimate, levels,
                                   nullptr, nullptr, 3);
        }
    }

    // Outside the grid test, so the reference pressure is shown even when no level was contoured.
    const QString label = "~$s~#" + toSubOrSuperscript(QString::number(pr, 'g', 6), "~_");
    drawString(painter, ps, label, xMin + 0.1 * xUnitsPerCm, yMax - 0.01 * yUnitsPerCm, 0,
               2 * isopycnalLabelFactor * defaultFontSize(), RTextAlign::LeftTop, isopycnalColor, -1, -1, lwNone,
               lsSolid);
    if (ps)
        ps->objectEnd("Isopycnals", true);
}

// A labelColor of -2 picks the default colour, other negative values leave out the window number
// and scope, and the rest are used as given.
void RDataWindow::drawOutline(QPainter* painter, const QPixmap& pixmap, int color, LineWidth width, int labelColor)
{
    RAaSwitcher aa(painter, false);
    // The axis labels lie outside the frame, where clipping to the plot would cut them off.
    RClipSwitcher clip(this, painter, false, nullptr);
    double x0, x1, y0, y1;
    viewportDomain(x0, x1, y0, y1, true);
    const double dx = 0.1 * xUnitsPerCm;
    const double dy = 0.1 * yUnitsPerCm;
    const double xm = 0.5 * (x0 + x1);
    const double ym = 0.5 * (y0 + y1);
    const double f = defaultFontSize();
    const bool overlay = windowType == OverlayWindow;

    // The edges are inclusive pixels, hence the + 1: left 10 and right 109 span 100 pixels. The
    // frame follows, so that the pixmap does not cover it.
    if (painter && !pixmap.isNull())
        painter->drawPixmap(QRect(left, top, right - left + 1, bottom - top + 1), pixmap);
    drawFrame(painter, nullptr, true, color, width);

    // The arrows point the way values grow.
    const QString xLabel = xReversed ? "<< " + axisFullLabel(RProjector::X) : axisFullLabel(RProjector::X) + " >>";
    const QString yLabel = yReversed ? "<< " + axisFullLabel(RProjector::Y) : axisFullLabel(RProjector::Y) + " >>";
    drawString(painter, nullptr, xLabel, xm, y0 - dy, 0, f, RTextAlign::CenterTop, color, -1, -1, lwNone, lsSolid);
    drawString(painter, nullptr, yLabel, x0 - dx, ym, 90, f, RTextAlign::CenterBottom, color, -1, -1, lwNone,
               lsSolid);
    drawString(painter, nullptr, axisFullLabel(RProjector::Z), overlay ? x0 : x1, y1 + dy, 0, f,
               overlay ? RTextAlign::LeftBottom : RTextAlign::RightBottom, color, -1, -1, lwNone, lsSolid);

    // An overlay labels the left corner so that it does not hide its parent's label.
    if (labelColor == -2)
        labelColor = overlay ? 7 : 8;
    if (labelColor >= 0) {
        const double size = 1.1 * f;
        const double x = overlay ? x0 + dx : x1 - dx;
        const RTextAlign alignment = overlay ? RTextAlign::LeftTop : RTextAlign::RightTop;
        const int number = view ? view->windowID(this) : QEL::missINT32;
        drawString(painter, nullptr, QStringLiteral("Window %1").arg(number), x, y1 - dy, 0, size, alignment,
                   labelColor, 30, -1, lwNone, lsSolid);
        // The text is the enumerator's own name, so renaming a WindowScope value changes what
        // users read here.
        drawString(painter, nullptr, QString::fromLatin1(QMetaEnum::fromType<WindowScope>().valueToKey(scope)), x,
                   y1 - dy + ryUsrLineSpacing(size), 0, size, alignment, labelColor, 30, -1, lwNone, lsSolid);
    }

    // Room for the axis labels left of and below the frame.
    RWindow::setBoundingRect(true);
    QRect rect = RWindow::boundingRect;
    // Widens by 15 percent of the current width: a rectangle 400 pixels wide starting at 100 then
    // starts at 40. The bottom edge moves down in the same way by the height.
    rect.setLeft(int(rect.left() - 0.15 * (rect.right() - rect.left() + 1)));
    rect.setBottom(int(rect.bottom() + 0.15 * (rect.bottom() - rect.top() + 1)));
    RWindow::setBoundingRect(rect, 0, false);
    // The object's extent is the window's: the canvas finds windows by it.
    RGObject::boundingRect = RWindow::boundingRect;
    drawn = true;
    painted = true;
}
