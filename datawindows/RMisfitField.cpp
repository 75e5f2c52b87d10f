#include "datawindows/RMisfitField.h"

#include "datawindows/RField.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "maps/RGeographicMap.h"
#include "util/AppStatus.h"
#include "util/NumericRanges.h"
#include "util/PlaneGeometry.h"
#include "util/QEL.h"
#include "util/RootSearch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Scale position of zero misfit: the middle colour of the palette.
constexpr double zeroPosition = 0.51;

} // namespace

RMisfitField::RMisfitField(RWindow* owner, RColorScale colorScale, RField* field, const double* estimates,
                           double dotSize)
    : owner(owner), scale(std::move(colorScale)), dotSize(dotSize), field(field)
{
    n = field && field->zData ? std::max(0, field->pointCount) : 0;
    misfits.reset(new double[size_t(std::max(n, 1))]);
    double sum = 0, squares = 0;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        const double z = field->zData[i];
        const double e = estimates ? estimates[i] : QEL::missDOUBLE;
        if (z == QEL::missDOUBLE || e == QEL::missDOUBLE) {
            misfits[i] = QEL::missDOUBLE;
            continue;
        }
        const double m = e - z;
        misfits[i] = m;
        sum += m;
        squares += m * m;
        ++counted;
    }
    if (counted > 0) {
        meanMisfit = sum / counted;
        rmsMisfit = std::sqrt(squares / counted);
    }
    mimaex(n, misfits.get(), QEL::missDOUBLE, minMisfit, maxMisfit);
    hist.reset(new RHistogram(10, minMisfit, maxMisfit, n, misfits.get(), QString()));
}

RMisfitField::~RMisfitField() = default;

void RMisfitField::centreOnZero(RColorScale& scale, double mn, double mx, double* k, double* low, double* high)
{
    // Without misfits, or with one value only, the range has no width: a symmetric one keeps zero
    // in the middle.
    if (mn == QEL::missDOUBLE || !(mx > mn)) {
        const double half = mn != QEL::missDOUBLE && std::fabs(mn) > 0 ? std::fabs(mn) : 1;
        mn = -half;
        mx = half;
    }
    const double f = 2.5 / std::max(std::fabs(mn), std::fabs(mx));
    const double h = mx * f;
    if (k)
        *k = f;
    if (low)
        *low = f * mn;
    if (high)
        *high = h;
    scale.setup(mn, mx, f * mn, h);
    RootSearch search;
    int status = 0;
    double x = h, fx = 0;
    int result = search.iterateTowardsZero(&status, h - 1.5, h + 1.5, 0.001, &x, &fx, 100);
    while (result == RootSearch::Evaluate) {
        scale.setup(mn, mx, f * mn, x);
        fx = scale.projectedValue(0) - zeroPosition;
        result = search.iterateTowardsZero(&status, h - 1.5, h + 1.5, 0.001, &x, &fx, 100);
    }
    // The scale keeps the position the search ended on.
    scale.setup(mn, mx, f * mn, x);
}

void RMisfitField::draw(QPainter* painter, RPostscript* ps, double xLength, double xOffset, double yLength,
                        double yOffset, double fontSizeFactor)
{
    if (!misfits || !hist || !owner || !owner->projector || !field)
        return;
    RAaSwitcher antialiasing(painter, false);

    RGeographicMap* map = owner->geographicMap();
    const bool geographic = map && owner->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
    double ux0, ux1, uy0, uy1;
    owner->userDomain(ux0, ux1, uy0, uy1);
    std::unique_ptr<RWindow> window;
    if (geographic) {
        window.reset(new RWindow(nullptr, map, xLength, xOffset, yLength, yOffset, painter));
    } else {
        double w = xLength, l = xOffset, h = yLength, b = yOffset;
        if (owner->xLength > 0 && owner->yLength > 0)
            fitGeometryToBBGeometry(w, l, h, b, xLength, xOffset, yLength, yOffset, owner->xLength / owner->yLength);
        window.reset(new RWindow(nullptr, ux0, ux1, w, l, uy0, uy1, h, b, painter));
        window->setProjector(ux0, ux1, uy0, uy1, owner->projector->projectionType(RProjector::X),
                             owner->projector->projectionType(RProjector::Y));
    }
    RWindow& win = *window;

    centreOnZero(scale, minMisfit, maxMisfit);
    win.colorScale = scale;

    win.setFontSizeFactor(fontSizeFactor);
    const double F = win.defaultFontSize();
    if (ps)
        win.psSetWindow(ps);

    const QString stats = QStringLiteral("mean=%1, rms=%2")
                              .arg(meanMisfit, 0, 'g', -1)
                              .arg(rmsMisfit, 0, 'g', -1);
    win.drawString(painter, ps, stats, win.projectedFromPageX(win.xOffset),
                   win.projectedFromPageY(win.yOffset + win.yLength + 1.5), 0, 0.75 * F,
                   RTextAlign(RTextAlign::LeftBottom), 0, -1, -1, lwNone, lsSolid);

    win.drawClipPath(painter, ps, 0, LineWidth(2));
    win.drawDataMarks(painter, ps, n, field->xData, field->yData, misfits.get(), field->valid, dotSize, -2, -1, 1,
                      true, nullptr, true);

    if (geographic) {
        if (!map->layerSets[RMapLayerSet::Coastlines].layers.isEmpty()) {
            win.setPen(painter, ps, 0, LineWidth(0), lsSolid);
            RClipSwitcher clipped(&win, painter, true, nullptr);
            win.drawCoastlines(painter, ps, false, true);
        }
        win.drawMapFrame(painter, ps, 0, LineWidth(1), true, true, -1);
    } else {
        int align, type;
        double tic, longTic;
        owner->axisPropertiesEx(RProjector::X, align, tic, longTic);
        type = -1;
        win.drawXAxis(painter, ps, uy0, type, field->xLabel, QString(), tic, longTic, -1, 0, true, nullptr, 1);
        owner->axisPropertiesEx(RProjector::Y, align, tic, longTic);
        type = -1;
        win.drawYAxis(painter, ps, ux0, type, field->yLabel, tic, longTic, -1, 0, true, nullptr, 1, 0);
        win.drawClipPath(painter, ps, 0, LineWidth(2));
    }

    win.drawStamp(painter, ps, QStringLiteral("Quelara"), -1, 0);

    RColorBar bar(&win, 1, false);
    bar.draw(painter, ps, 1.05 * F, 0, 1e10);
    bar.drawTitle(painter, ps, QStringLiteral("Estimate-Data Misfits: ") + field->zLabel, 1.2 * F, 0);

    // Screen drawings remember their box for a later PostScript output of the page.
    if (!(*AppStatus::instance() & AppStatus::Printing)) {
        win.setBoundingRect(true);
        RPostscript plain;
        const RPostscript& writer = ps ? *ps : plain;
        writer.bbFromScrBb(psBoundingBox, win.boundingRect, win.effCanvasHeight, win.xPixelsPerCm,
                           win.yPixelsPerCm, true);
    }
}
