/*
 * Marks the current station or sample in a painted data window and, outside surface scope, traces
 * the whole profile of that station. One method gathers the position and the profile in projected
 * coordinates; the other draws them and frees the arrays it was handed. A missing coordinate means
 * there is no mark and a zero count means there is no profile, so either can be drawn without the
 * other.
 */
#include "datawindows/RDataWindow.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RIsoVariable.h"
#include "drawing/RWindowRedirector.h"
#include "util/GeoHelpers.h"
#include "views/RView.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double miss = QEL::missDOUBLE;

} // namespace

// The caller owns the arrays put into xs and ys and must release them with delete[]. Passing null
// for either skips the profile and yields the mark alone.
void RDataWindow::getHighlightCurrentData(double& x, double& y, bool& bottle, double** xs, double** ys, int& n)
{
    // The outputs get their empty values first, so each early return below leaves a result that
    // the caller can test and delete[].
    x = y = miss;
    n = 0;
    bottle = false;
    if (xs)
        *xs = nullptr;
    if (ys)
        *ys = nullptr;
    if (!painted || !drawn || field.pointCount <= 0 || !view || !collection || !projector)
        return;

    if (scope == SURFACE) {
        RIsoVariable* xIso = axisIsoVar(RProjector::X);
        RIsoVariable* yIso = axisIsoVar(RProjector::Y);
        if (!xIso || !yIso)
            return;
        // value(k) is read below, so an isosurface variable without its value array is initialised
        // first.
        for (RIsoVariable* iso : {xIso, yIso})
            if (!iso->values())
                iso->init();
        const int k = view->currentValID();
        if (k < 0)
            return;
        x = xIso->value(k);
        y = yIso->value(k);
    } else {
        // axisVar gives none for the built-in coordinates behind isosurface variables and for
        // meta variables: neither has a profile to show.
        QELVariable* xv = axisVar(RProjector::X);
        QELVariable* yv = axisVar(RProjector::Y);
        RStation* station = collection->station();
        if (!xv || !yv || !station || view->currentStation < 0
            || station->readData(view->currentStation) != QEL::NoErr)
            return;
        const double* xd = station->data(xv, true);
        const double* yd = station->data(yv, true);
        const int count = station->sampleCount();
        if (!xd || !yd || count <= 0)
            return;
        bottle = station->metaStringStationType() == QLatin1String("B");
        const int k = view->currentSample;
        // Without a sample in range the mark stays missing, but the profile is still delivered.
        if (k >= 0 && k < count) {
            x = xd[k];
            y = yd[k];
        }
        // Copies, because the folding and projection below overwrite their input.
        if (xs && ys) {
            *xs = new double[size_t(count)];
            *ys = new double[size_t(count)];
            std::copy(xd, xd + count, *xs);
            std::copy(yd, yd + count, *ys);
            // The profile lies where the loaded samples lie: longitudes folded as on loading.
            if (isGeographicWindow()) {
                double x0, x1, y0, y1;
                userDomain(x0, x1, y0, y1);
                ::adjustLongitude(x0, x1, *xs, count, QEL::LonRelative);
            }
            projector->project(count, *xs, *ys);
            n = count;
        }
    }

    // The mark gets the same folding and projection as the profile, which keeps it on the curve.
    if (x == miss || y == miss)
        return;
    if (isGeographicWindow()) {
        double x0, x1, y0, y1;
        userDomain(x0, x1, y0, y1);
        ::adjustLongitude(x0, x1, &x, 1, QEL::LonRelative);
    }
    if (!projector->project(x, y))
        x = y = miss;
}

void RDataWindow::highlightCurrent(QPainter* painter, QSize size)
{
    if (!painter || !painted || !drawn || field.pointCount <= 0)
        return;
    double x, y;
    bool bottle;
    double* xs = nullptr;
    double* ys = nullptr;
    int n = 0;
    getHighlightCurrentData(x, y, bottle, &xs, &ys, n);
    const bool mark = x != miss && y != miss;
    if (!mark && n <= 0) {
        delete[] xs;
        delete[] ys;
        return;
    }

    RWindowRedirector redirect(this, size.width(), size.height(), 1, false);
    painter->save();
    // RWindow::clipping is not part of the painter's state, so painter->restore() does not bring
    // it back and it is reset by hand.
    const bool wasClipping = RWindow::clipping;
    clipToClipRegion(painter);
    const int color = hlColorD;
    if (n > 0) {
        const bool dots = highlightStyle == HighlightDots || highlightStyle == HighlightCurveAndDots;
        const bool curve = highlightStyle == HighlightCurve || highlightStyle == HighlightCurveAndDots;
        const SymbolType symbol = bottle && dots ? stDot : SymbolType(-1);
        const LineWidth width = curve ? LineWidth(1) : LineWidth(-1);
        drawCurve(painter, nullptr, xs, ys, n, miss, symbol, 0.95, color, color, width, lsSolid);
    }
    delete[] xs;
    delete[] ys;
    if (mark) {
        const RColorScale& scale = RWindow::parent ? RWindow::parent->colorScale : colorScale;
        drawMark(painter, x, y, scale.colors.at(size_t(color)), defaultPixelLineWidth());
    }
    painter->restore();
    RWindow::clipping = wasClipping;
}
