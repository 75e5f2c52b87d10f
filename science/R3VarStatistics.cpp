/*
 * Builds histograms of the x, y and optional z values of a point set, plus a joint X-Y histogram.
 * With limits passed in, missing ones are completed from the data, the result is stored as the
 * domain and a mask of the points inside may be made; the histograms then share those limits and
 * that mask. The other route starts from the stored domain and projects it back into window
 * coordinates. The joint histogram comes last, because it takes its extent from the finished X and
 * Y histograms. A parent window must be set before anything can be built.
 */
#include "science/R3VarStatistics.h"

#include "util/QEL.h"
#include "datawindows/RField.h"
#include "drawing/RWindow.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "util/NumericRanges.h"

#include <QBitArray>

#include <algorithm>
#include <memory>

namespace {

// Extremes and number of the usable values; 1e10 and -1e10 when none.
int usableExtremes(int n, const double* v, double& lo, double& hi)
{
    // The limits start reversed so that the first usable value replaces both. A null array skips
    // the loop and keeps them reversed.
    lo = QEL::largeDOUBLE;
    hi = QEL::missDOUBLE;
    int k = 0;
    for (int i = 0; v && i < n; ++i) {
        if (!isUsableValue(v[i]))
            continue;
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
        ++k;
    }
    return k;
}

int fieldPoints(const RField* field)
{
    // The smaller of the two numbers keeps reads inside the field's arrays; a null field or a
    // negative number gives 0.
    return field ? std::max(0, std::min(field->pointCount, field->capacity)) : 0;
}

void rounded(double& lo, double& hi)
{
    double first = 0;
    double last = 0;
    double firstMajor = 0;
    double minor = 0;
    double major = 0;
    // Only the outer limits of the scale are kept; the tick values are dropped.
    autoScale(lo, hi, first, last, firstMajor, minor, major);
    lo = first;
    hi = last;
}

double binEnd(const RHistogram* h)
{
    // This lies slightly beyond the upper limit asked for, because RHistogram widens its bins by
    // 0.1 %: 0 to 100 in 100 bins has width 1.001 and ends at 100.1.
    return h->start + h->binCount * h->binWidth;
}

} // namespace

R3VarStatistics::R3VarStatistics(RWindow* parent_, RField* field)
{
    // The parent comes first, since setup builds nothing without one. Unset limits then make the
    // data decide every range.
    setParent(parent_);
    setup(field, QEL::missDOUBLE, QEL::largeDOUBLE, QEL::missDOUBLE, QEL::largeDOUBLE, QEL::missDOUBLE,
          QEL::largeDOUBLE);
}

R3VarStatistics::R3VarStatistics(RWindow* parent_, int n, double* x, QString xLabel, double* y, QString yLabel,
                                 double* z, QString zLabel, int nx, int ny)
{
    setParent(parent_);
    setup(n, x, xLabel, y, yLabel, z, zLabel, nx, ny);
}

R3VarStatistics::~R3VarStatistics()
{
    clearHistograms();
}

void R3VarStatistics::setup(RField* field, double xmin, double xmax, double ymin, double ymax, double zmin,
                            double zmax)
{
    if (!field) {
        // Without a field the histograms go, but the stored domain stays.
        clearHistograms();
        return;
    }
    setup(fieldPoints(field), field->xData, field->yData, field->zData, field->xLabel, field->yLabel,
          field->zLabel, xmin, xmax, ymin, ymax, zmin, zmax);
}

void R3VarStatistics::setup(int n, double* x, double* y, double* z, QString xLabel, QString yLabel,
                            QString zLabel, double xmin, double xmax, double ymin, double ymax, double zmin,
                            double zmax)
{
    // Clearing before the checks means that bad arguments leave no histograms rather than old
    // ones.
    clearHistograms();
    if (n <= 0 || !parent || !x || !y)
        return;
    // This must precede limitDomain, which takes a missing z range from domain[4] and domain[5].
    zValid = usableExtremes(n, z, domain[4], domain[5]);
    std::unique_ptr<QBitArray> mask;
    // The limits are this method's own copies and are completed in place, so the caller does not
    // see the changes. The mask stays null unless both x and y limits were given, and a null mask
    // admits every point.
    const int zCount = limitDomain(n, x, y, z, xmin, xmax, ymin, ymax, zmin, zmax, mask);

    hx = new RHistogram(maxVarBins, xmin, xmax, n, x, xLabel, mask.get());
    hy = new RHistogram(maxVarBins, ymin, ymax, n, y, yLabel, mask.get());
    adopt(hx, RProjector::X);
    adopt(hy, RProjector::Y);
    if (zCount != 0 && z) {
        hz = new RHistogram(maxVarBins, zmin, zmax, n, z, zLabel, mask.get());
        adopt(hz, RProjector::Z);
    }
    // The joint cells span exactly the ranges of hx and hy, widening included, so both views cover
    // the same values.
    if (hx->count > 0 && hy->count > 0) {
        int nx = 0;
        int ny = 0;
        parent->getXYBinCounts(maxVarBins, nx, ny);
        h2D = new RHistogram2D;
        h2D->window = parent;
        h2D->setup(nx, hx->start, binEnd(hx), ny, hy->start, binEnd(hy), n, x, y, xLabel, yLabel, mask.get());
    }
}

void R3VarStatistics::setupZ(RField* field, double xmin, double xmax, double ymin, double ymax, double zmin,
                             double zmax)
{
    // Deleted before the checks, so an unusable field leaves no Z histogram. The X, Y and joint
    // histograms are not rebuilt, though limitDomain stores the x and y domain again.
    delete hz;
    hz = nullptr;
    const int n = fieldPoints(field);
    zValid = usableExtremes(n, field ? field->zData : nullptr, domain[4], domain[5]);
    // A null field has n == 0, so the test stops before field is dereferenced.
    if (n == 0 || !parent || !field->xData || !field->yData)
        return;
    const double* z = field->zData;
    std::unique_ptr<QBitArray> mask;
    const int zCount = limitDomain(n, field->xData, field->yData, z, xmin, xmax, ymin, ymax, zmin, zmax, mask);
    if (zCount != 0 && z) {
        hz = new RHistogram(maxVarBins, zmin, zmax, n, z, field->zLabel, mask.get());
        adopt(hz, RProjector::Z);
    }
}

void R3VarStatistics::setup(int n, double* x, QString xLabel, double* y, QString yLabel, double* z,
                            QString zLabel, int nx, int ny)
{
    clearHistograms();
    if (!parent || domain[0] == QEL::missDOUBLE || n <= 0 || !x || !y)
        return;
    // The domain is in user coordinates but the points are in window coordinates, so its two
    // corners are projected before rounding and binning.
    double x0 = domain[0], y0 = domain[2], x1 = domain[1], y1 = domain[3];
    if (parent->projector) {
        parent->projector->project(x0, y0);
        parent->projector->project(x1, y1);
    }
    rounded(x0, x1);
    rounded(y0, y1);
    // No mask is used here: points outside the range still enter count and mean, though not the
    // bins.
    hx = new RHistogram(maxVarBins, x0, x1, n, x, xLabel);
    hy = new RHistogram(maxVarBins, y0, y1, n, y, yLabel);
    adopt(hx, RProjector::X);
    adopt(hy, RProjector::Y);
    // The z range needs no projection, as the projector handles only x and y.
    if (z && domain[4] != QEL::missDOUBLE) {
        double z0 = domain[4];
        double z1 = domain[5];
        rounded(z0, z1);
        hz = new RHistogram(maxVarBins, z0, z1, n, z, zLabel);
        adopt(hz, RProjector::Z);
    }
    if (hx->count > 0 && hy->count > 0) {
        h2D = new RHistogram2D;
        h2D->window = parent;
        h2D->setup(nx, hx->start, binEnd(hx), ny, hy->start, binEnd(hy), n, x, y, xLabel, yLabel);
    }
}

int R3VarStatistics::limitDomain(int n, const double* x, const double* y, const double* z, double& xmin,
                                 double& xmax, double& ymin, double& ymax, double& zmin, double& zmax,
                                 std::unique_ptr<QBitArray>& mask)
{
    // The lower limit alone decides whether a range counts as given; the upper one is not looked
    // at.
    const bool xGiven = xmin != QEL::missDOUBLE;
    const bool yGiven = ymin != QEL::missDOUBLE;
    if (!xGiven)
        usableExtremes(n, x, xmin, xmax);
    if (!yGiven)
        usableExtremes(n, y, ymin, ymax);
    const bool zGiven = zmin != QEL::missDOUBLE;
    if (!zGiven) {
        // These are the extremes of all points, stored by the caller beforehand. A given z range
        // is used for binning but not stored in the domain.
        zmin = domain[4];
        zmax = domain[5];
    }
    storeDomain(xmin, xmax, ymin, ymax);
    // With only one of the two ranges given no point is masked out, so the count over all points
    // holds.
    if (!(xGiven && yGiven))
        return zValid;
    mask = selection(n, x, y, xmin, xmax, ymin, ymax);
    return maskedZ(n, z, *mask, zGiven, zmin, zmax);
}

void R3VarStatistics::storeDomain(double xmin, double xmax, double ymin, double ymax)
{
    domain[0] = xmin, domain[1] = xmax, domain[2] = ymin, domain[3] = ymax;
    if (parent->projector) {
        // The limits are converted as two corner points, (xmin, ymin) and (xmax, ymax). Without a
        // projector the window coordinates are stored as they are.
        parent->projector->unproject(domain[0], domain[2]);
        parent->projector->unproject(domain[1], domain[3]);
    }
}

std::unique_ptr<QBitArray> R3VarStatistics::selection(int n, const double* x, const double* y, double xmin,
                                                       double xmax, double ymin, double ymax)
{
    auto mask = std::make_unique<QBitArray>(n, true);
    const double dx = xmax - xmin;
    const double dy = ymax - ymin;
    for (int i = 0; i < n; ++i) {
        // Fractions of the range make the test work for descending limits as well: with 10 to 0,
        // the value 4 gives -6 / -10 = 0.6 and stays. Both limits count as inside. For a
        // zero-width range a value equal to the limit gives NaN, fails all the comparisons and
        // stays, while other values become infinite and are dropped.
        const double fx = (x[i] - xmin) / dx;
        const double fy = (y[i] - ymin) / dy;
        if (fx < 0 || fx > 1 || fy < 0 || fy > 1)
            mask->clearBit(i);
    }
    return mask;
}

int R3VarStatistics::maskedZ(int n, const double* z, const QBitArray& mask, bool zGiven, double& zmin,
                             double& zmax)
{
    double lo = QEL::largeDOUBLE;
    double hi = QEL::missDOUBLE;
    int k = 0;
    for (int i = 0; z && i < n; ++i) {
        if (!mask.testBit(i) || !isUsableValue(z[i]))
            continue;
        lo = std::min(lo, z[i]);
        hi = std::max(hi, z[i]);
        ++k;
    }
    // The extremes of the selected points replace those of all points, in the domain as well.
    // zValid is not touched and remains the count before masking.
    if (!zGiven) {
        domain[4] = zmin = lo;
        domain[5] = zmax = hi;
    }
    return k;
}

void R3VarStatistics::adopt(RHistogram* h, RProjector::AxisID axis) const
{
    h->window = parent;
    h->axis = axis;
}

RHistogram* R3VarStatistics::histogram(RProjector::AxisID axis) const
{
    switch (axis) {
    case RProjector::X:
        return hx;
    case RProjector::Y:
        return hy;
    case RProjector::Z:
        return hz;
    }
    return nullptr;
}

void R3VarStatistics::setParent(RWindow* parent_)
{
    // Existing histograms are only pointed at the new window; their bins still reflect the old
    // window's coordinates until the next setup.
    parent = parent_;
    if (hx)
        adopt(hx, RProjector::X);
    if (hy)
        adopt(hy, RProjector::Y);
    if (hz)
        adopt(hz, RProjector::Z);
    if (h2D)
        h2D->window = parent;
}

void R3VarStatistics::clear()
{
    // Unsetting the domain also keeps the setup that bins over it from building anything until a
    // new one is stored. clearHistograms alone leaves the domain in place.
    setUserDomain(QEL::missDOUBLE, QEL::largeDOUBLE, QEL::missDOUBLE, QEL::largeDOUBLE, QEL::missDOUBLE,
                  QEL::largeDOUBLE);
    clearHistograms();
}

void R3VarStatistics::clearHistograms()
{
    delete hx;
    delete hy;
    delete hz;
    delete h2D;
    // The pointers must be reset, because setParent, histogram and the next clear all rely on null
    // meaning absent.
    hx = hy = hz = nullptr;
    h2D = nullptr;
}

void R3VarStatistics::setUserDomain(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
{
    domain[0] = xmin, domain[1] = xmax, domain[2] = ymin, domain[3] = ymax, domain[4] = zmin, domain[5] = zmax;
}

void R3VarStatistics::userDomain(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin,
                                 double& zmax) const
{
    xmin = domain[0], xmax = domain[1], ymin = domain[2], ymax = domain[3], zmin = domain[4], zmax = domain[5];
}

bool R3VarStatistics::userRange(RProjector::AxisID axis, double& lo, double& hi) const
{
    if (axis < RProjector::X || axis > RProjector::Z) {
        lo = QEL::missDOUBLE;
        hi = QEL::largeDOUBLE;
    } else {
        // The limits lie in pairs by axis: Y, with index 1, reads domain[2] and domain[3].
        lo = domain[2 * axis];
        hi = domain[2 * axis + 1];
    }
    return lo != QEL::missDOUBLE && hi != QEL::largeDOUBLE;
}

bool R3VarStatistics::vwpRange(RProjector::AxisID axis, double& lo, double& hi) const
{
    // This value marks a missing histogram and makes the result false; hi is then left as the
    // caller had it.
    lo = QEL::largeDOUBLE;
    if (const RHistogram* h = histogram(axis)) {
        lo = h->start;
        hi = binEnd(h);
    }
    return lo != QEL::missDOUBLE && lo != QEL::largeDOUBLE;
}

void R3VarStatistics::vwpDomain(double& xmin, double& xmax, double& ymin, double& ymax) const
{
    // The results are not passed on, so a caller recognises a missing histogram by a lower limit
    // of 1e10.
    vwpRange(RProjector::X, xmin, xmax);
    vwpRange(RProjector::Y, ymin, ymax);
}
