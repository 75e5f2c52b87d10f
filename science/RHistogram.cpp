/*
 * Counts values into equal-width bins, gathers their statistics and draws the result as a stepped
 * outline with axes. All constructors and setup forms end in the one that takes a bin number and
 * limits: automatic forms first get rounded limits from the data, and step forms first turn the
 * step into a bin number. Drawing reads the members left by that setup and builds a temporary
 * window for the plot; the borrowed window only supplies the projection, limits and tick spacing
 * of the axis.
 */
#include "science/RHistogram.h"

#include "util/QEL.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "util/AppStatus.h"
#include "util/NumericRanges.h"

#include <QBitArray>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace {

bool admitted(const QBitArray* mask, int i)
{
    // Values beyond the end of a short mask are refused, which also keeps testBit within its valid
    // indexes.
    return !mask || (i < mask->size() && mask->testBit(i));
}

// Extremes of the usable values, mask ignored; false when there are none.
bool usableRange(int n, const double* values, double& lo, double& hi)
{
    lo = QEL::largeDOUBLE;
    hi = QEL::missDOUBLE;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        if (!isUsableValue(v))
            continue;
        // The first usable value sets both limits; later ones can only widen them.
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    return any;
}

// The rounded range autoScale gives over the usable values, mask ignored.
void automaticRange(int n, const double* values, double& first, double& last)
{
    double lo = 0;
    double hi = 0;
    usableRange(n, values, lo, hi);
    double firstMajor = 0;
    double minor = 0;
    double major = 0;
    autoScale(lo, hi, first, last, firstMajor, minor, major);
}

// A truncated bin index, or -1 outside the int range.
int binIndex(double offset, double reciprocal, int nBins)
{
    const double f = offset * reciprocal;
    // The test is written as a negation so that NaN is refused as well. It must come before the
    // cast, since converting a double outside the int range is undefined.
    if (!(f > -1.0 && f < nBins))
        return -1;
    return static_cast<int>(f);
}

} // namespace

RHistogram::RHistogram(int nBins, int n, const double* values, const QString& title, const QBitArray* mask)
{
    // If setup refuses the arguments, the default member values remain and the histogram is empty.
    setup(nBins, n, values, title, mask);
}

RHistogram::RHistogram(int nBins, double lo, double hi, int n, const double* values, const QString& title,
                       const QBitArray* mask)
{
    setup(nBins, lo, hi, n, values, title, mask);
}

RHistogram::RHistogram(double step, double lo, double hi, int n, const double* values, const QString& title,
                       const QBitArray* mask)
{
    setup(step, lo, hi, n, values, title, mask);
}

RHistogram::RHistogram(double step, int n, const double* values, const QString& title, const QBitArray* mask)
{
    setup(step, n, values, title, mask);
}

void RHistogram::init()
{
    count = 0;
    binCount = 0;
    counts.clear();
    window = nullptr;
}

void RHistogram::setup(int nBins, double lo, double hi, int n, const double* values, const QString& title_,
                       const QBitArray* mask)
{
    // Nothing has been written yet, so a refused call keeps the earlier contents.
    if (nBins < 1 || n < 1 || !values)
        return;
    binCount = nBins;
    start = lo;
    title = title_;
    // Widened so that a value equal to hi still lands in the last bin.
    binWidth = ((hi - lo) * 0.001 + hi - lo) / nBins;
    // Equal limits would give a width of 0 and an infinite reciprocal below. Ranges so narrow that
    // a bin is under 1e-9 get width 1 too.
    if (std::fabs(binWidth) < 1e-9)
        binWidth = 1;
    counts.assign(static_cast<size_t>(nBins), 0.0);
    mean = QEL::missDOUBLE;
    maximum = QEL::missDOUBLE;
    minimum = QEL::largeDOUBLE;
    standardDeviation = QEL::largeDOUBLE;
    count = 0;

    // With 0 to 10 in 5 bins the width is 10.01 / 5 = 2.002, so the value 10 gives 4.995 and
    // truncates to bin 4, the last one. Unwidened it would give 5 and be lost.
    const double reciprocal = 1.0 / binWidth;
    double sum = 0;
    double sumSq = 0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        if (!isUsableValue(v) || !admitted(mask, i))
            continue;
        // The statistics take in each admitted usable value, even one outside the bins, so count
        // can exceed totalCount().
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        sum += v;
        sumSq += v * v;
        ++used;
        const int k = binIndex(v - lo, reciprocal, nBins);
        if (k >= 0)
            counts[static_cast<size_t>(k)] += 1;
    }
    // With nothing used, mean and maximum stay at -1e10 and minimum at 1e10, as set above.
    if (used > 0) {
        count = used;
        mean = sum / used;
    }
    if (used > 1) {
        // This is the sample variance, hence the division by used - 1. For 1, 2 and 3 the sum is
        // 6, the mean 2 and the sum of squares 14, giving (14 - 12) / 2 = 1.
        const double variance = (sumSq - sum * mean) / (used - 1);
        // Rounding can push the difference slightly below zero for nearly equal values; the square
        // root would then be NaN.
        standardDeviation = variance > 0 ? std::sqrt(variance) : 0;
    }
}

void RHistogram::setup(int nBins, int n, const double* values, const QString& title_, const QBitArray* mask)
{
    // Checked here as well, because automaticRange reads the values before the called setup can
    // refuse them.
    if (nBins < 1 || n < 1 || !values)
        return;
    double first = 0;
    double last = 0;
    automaticRange(n, values, first, last);
    setup(nBins, first, last, n, values, title_, mask);
}

void RHistogram::setup(double step, double lo, double hi, int n, const double* values, const QString& title_,
                       const QBitArray* mask)
{
    if (step == 0 || lo == hi || n < 1 || !values || !std::isfinite(step))
        return;
    // The direction comes from the limits and the sign of the given step is ignored, so a
    // descending range gets a negative bin width.
    const double s = hi > lo ? std::fabs(step) : -std::fabs(step);
    // Rounding up covers the whole range and may extend it: 0 to 10 with step 3 gives 4 bins and
    // an upper limit of 12. The usual widening then makes each bin 3.003 wide.
    const double bins = std::ceil((hi - lo) / s);
    // This bounds the memory for the bins and keeps the cast to int valid; NaN fails the test too.
    if (!(bins >= 1 && bins < 1e8))
        return;
    const int nBins = static_cast<int>(bins);
    setup(nBins, lo, lo + nBins * s, n, values, title_, mask);
}

void RHistogram::setup(double step, int n, const double* values, const QString& title_, const QBitArray* mask)
{
    if (step == 0 || n < 1 || !values)
        return;
    double first = 0;
    double last = 0;
    automaticRange(n, values, first, last);
    setup(step, first, last, n, values, title_, mask);
}

int RHistogram::countsMinMax(double& min, double& max) const
{
    // Both members are public and can disagree, so the smaller size keeps reads inside the vector.
    const int n = static_cast<int>(counts.size()) < binCount ? static_cast<int>(counts.size()) : binCount;
    if (n <= 0) {
        min = QEL::largeDOUBLE;
        max = QEL::missDOUBLE;
        return 0;
    }
    mimaex(n, counts.data(), QEL::missDOUBLE, min, max);
    return n;
}

double RHistogram::totalCount() const
{
    double total = 0;
    // Values outside the bins are not in this sum, so it can be smaller than count.
    for (int k = 0; k < binCount && k < static_cast<int>(counts.size()); ++k)
        total += counts[static_cast<size_t>(k)];
    return total;
}

QRect RHistogram::draw(QPainter* painter, RPostscript* ps, double xLength, double xOffset, double yLength,
                       double yOffset, double fontSizeFactor, int lineColor, int fillColor,
                       const RColorScale* colorScale)
{
    RAaSwitcher aa(painter, false);
    // The outline below reads counts[0] and binCount entries, so an empty or inconsistent
    // histogram must leave here.
    if (binCount < 1 || static_cast<int>(counts.size()) < binCount)
        return QRect();

    const double x0 = start;
    const double x1 = start + binCount * binWidth;
    double cMin = 0;
    double c = 0;
    countsMinMax(cMin, c);
    double top = 0;
    double first = 0;
    double countMinor = 0;
    double countMajor = 0;
    double firstMajor = 0;
    // The added 1 leaves room above the highest bar and keeps the scale from collapsing when every
    // bin is empty.
    autoScale(0, c + 1, first, top, firstMajor, countMinor, countMajor);
    double xMinor = 0;
    double xMajor = 0;
    double xFirst = 0;
    double xLast = 0;
    // Only the tick distances are used; the plot keeps the exact limits x0 and x1 rather than the
    // rounded ones.
    autoScale(x0, x1, xFirst, xLast, firstMajor, xMinor, xMajor);

    // A type other than Linear can only come from an existing window, which is what lets the axis
    // code below use window without a null check.
    RProjector::ProjectionType type = RProjector::Linear;
    if (window && window->projector && !window->geographicMap() && (axis == RProjector::X || axis == RProjector::Y))
        type = window->projector->projectionType(static_cast<RProjector::AxisID>(axis));

    RWindow w(nullptr, x0, x1, xLength, xOffset, 0, top, yLength, yOffset, painter);
    if (colorScale)
        w.colorScale = *colorScale;
    w.setFontSizeFactor(fontSizeFactor);
    if (ps)
        w.psSetWindow(ps);

    QPolygonF outline;
    // Two points open the outline, 2 * binCount - 1 form the steps and two close it, which makes 2
    // * binCount + 3.
    outline.reserve(2 * binCount + 3);
    // The outline rises from the base line and returns to it. Counts 3 and 5 from 0 with width 1
    // give (0,0), (0,3), (1,3), (1,5), (2,5), (2,0), (0,0).
    outline << QPointF(x0, 0) << QPointF(x0, counts[0]);
    for (int k = 1; k <= binCount; ++k) {
        const double x = x0 + k * binWidth;
        outline << QPointF(x, counts[static_cast<size_t>(k - 1)]);
        if (k < binCount)
            outline << QPointF(x, counts[static_cast<size_t>(k)]);
    }
    outline << QPointF(x1, 0) << QPointF(x0, 0);
    // Clipping is set and removed only for a painter; the two calls must stay paired around the
    // polygon.
    if (painter)
        w.clip(painter, -1, lwNone);
    w.drawPoly(painter, ps, outline, fillColor, lineColor, lwThin, lsSolid);
    if (painter)
        w.unclip(painter);

    double valueLo = x0;
    // The bars lie in window coordinates and are already drawn in the linear plot. Only now is the
    // projector set, so that the axes show user values; setting it earlier would move the bars.
    if (type != RProjector::Linear) {
        double xmin = 0;
        double xmax = 0;
        double ymin = 0;
        double ymax = 0;
        window->userDomain(xmin, xmax, ymin, ymax);
        const double lo = axis == RProjector::X ? xmin : ymin;
        const double hi = axis == RProjector::X ? xmax : ymax;
        w.setProjector(lo, hi, 0, top, type, RProjector::Linear);
        int mode = 0;
        window->axisPropertiesEx(static_cast<RProjector::AxisID>(axis), mode, xMinor, xMajor);
        // The Y axis is placed by a value on the X axis, which is now in user coordinates, so x0
        // no longer fits.
        valueLo = lo;
    }

    // -1: plain labels, not longitudes or latitudes.
    int reference = -1;
    w.drawXAxis(painter, ps, 0, reference, title, QString(), xMinor, xMajor, -1, 0, false, nullptr, 1);
    // Set again so that the Y axis gets plain labels whatever the X axis call left in the
    // variable.
    reference = -1;
    w.drawYAxis(painter, ps, valueLo, reference, QStringLiteral("Count"), countMinor, countMajor, -1, 0, false,
                nullptr, 1, 0);
    w.drawStamp(painter, ps, QStringLiteral("Quelara"), -1, 0);
    w.drawClipPath(painter, ps, 0, lwThinMedium);

    // While printing, the box of the last screen drawing is kept.
    if (!(*AppStatus::instance() & AppStatus::Printing)) {
        RPostscript box;
        box.bbFromScrBb(psBoundingBox, w.boundingRect, w.effCanvasHeight, w.xPixelsPerCm, w.yPixelsPerCm, true);
    }
    return w.boundingRect;
}
