/*
 * Counts x-y pairs into a grid of cells, computes their statistics, and draws, exports or
 * gap-fills the grid. setup does the computing and leaves grid, statistics and limits in public
 * members; the other methods work from those and never see the input arrays again. A window must
 * be assigned before setup, because its projector converts coordinates for the means and its
 * domain gives the axis directions. draw asks the same window again for domain, projection and
 * layout, so it must still exist then. fillIsolatedZeros changes the counts in place, so later
 * drawings and exports show the filled values.
 */
#include "science/RHistogram2D.h"

#include "util/QEL.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "maps/RGeographicMap.h"
#include "science/RHistogram.h"
#include "util/AppStatus.h"
#include "util/NumericRanges.h"
#include "util/PlaneGeometry.h"
#include "util/Regression.h"
#include "util/RSaveFile.h"

#include <QBitArray>
#include <QPainter>

#include <cmath>

namespace {

bool usablePair(double x, double y)
{
    return isUsableValue(x) && isUsableValue(y);
}

// Cell number of an offset from the grid start, or -1 for none. With cells 2 wide and 5 of them,
// offset 7.5 gives 3, while offset 10 gives 5 and so -1: the far edge belongs to no cell.
int cellIndex(double offset, double reciprocal, int cells)
{
    const double f = offset * reciprocal;
    // Negated so that a NaN quotient is rejected too, and placed before the cast because
    // converting an out-of-range double to int is undefined.
    if (!(f > -1.0 && f < cells))
        return -1;
    return static_cast<int>(f);
}

// autoScale of lo..hi kept in the direction of the previous range.
void autoScaleAxis(double lo, double hi, double& prevMin, double& prevMax)
{
    // Read before the limits are overwritten below. Equal limits count as descending.
    const bool ascending = prevMin < prevMax;
    double first = 0;
    double last = 0;
    double firstMajor = 0;
    double minor = 0;
    double major = 0;
    if (ascending)
        autoScale(lo, hi, first, last, firstMajor, minor, major);
    else
        autoScale(hi, lo, first, last, firstMajor, minor, major);
    prevMin = first;
    prevMax = last;
}

} // namespace

// The window is still null here, so setup applies no projection: means and deviations come out in
// the coordinates passed in. For converted statistics, default-construct, assign the window and
// then call setup.
RHistogram2D::RHistogram2D(int nx_, double x0, double x1, int ny_, double y0, double y1, int n, const double* x,
                           const double* y, const QString& xLabel_, const QString& yLabel_, const QBitArray* mask)
{
    if (nx_ > 0 && ny_ > 0)
        setup(nx_, x0, x1, ny_, y0, y1, n, x, y, xLabel_, yLabel_, mask);
}

// Also drops the window, so assign it again before the next setup. Labels, limits and statistics
// keep their last values.
void RHistogram2D::init()
{
    nx = 0;
    ny = 0;
    pointCount = 0;
    counts.clear();
    window = nullptr;
}

void RHistogram2D::setup(int nx_, double x0, double x1, int ny_, double y0, double y1, int n, const double* x,
                         const double* y, const QString& xLabel_, const QString& yLabel_, const QBitArray* mask)
{
    // Returns before anything is touched, so the previous grid and statistics survive a bad size.
    if (nx_ < 1 || ny_ < 1)
        return;
    nx = nx_;
    xStart = x0;
    xLabel = xLabel_;
    // Negative for a descending range, which binning handles: from 10 to 0 in 5 cells the width is
    // -2, and x = 7 gives -3 * -0.5 = 1.5, cell 1.
    xWidth = (x1 - x0) / nx;
    // A collapsed range would make the reciprocal below infinite. With x0 = x1 = 5 and 10 cells,
    // the grid then runs from 5 to 15.
    if (std::fabs(xWidth) < 1e-9)
        xWidth = 1;
    ny = ny_;
    yStart = y0;
    yLabel = yLabel_;
    yWidth = (y1 - y0) / ny;
    if (std::fabs(yWidth) < 1e-9)
        yWidth = 1;
    counts.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0.0);
    // Missing input is no early return: the grid is still zeroed and the old statistics are still
    // reset.
    if (n < 0 || !x || !y)
        n = 0;

    RProjector* projector = window ? window->projector : nullptr;
    const bool convert = projector && !projector->isLinearProjection();
    const double rx = 1.0 / xWidth;
    const double ry = 1.0 / yWidth;
    int used = 0;
    // Two sets of sums: the s ones in window coordinates for the correlation, the u ones in user
    // coordinates for means, deviations and axis limits.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    double ux = 0, uy = 0, uxx = 0, uyy = 0;
    double uxMin = QEL::largeDOUBLE, uxMax = QEL::missDOUBLE, uyMin = QEL::largeDOUBLE, uyMax = QEL::missDOUBLE;
    for (int i = 0; i < n; ++i) {
        const double vx = x[i];
        const double vy = y[i];
        // With a mask shorter than the data, the pairs beyond its end are left out.
        if (!usablePair(vx, vy) || (mask && (i >= mask->size() || !mask->testBit(i))))
            continue;
        double px = vx;
        double py = vy;
        if (convert)
            projector->unproject(px, py);
        // Counted before the cell is looked up, so a pair that falls in no cell still enters the
        // statistics and pointCount can exceed the sum of the counts.
        ++used;
        sx += vx, sy += vy, sxx += vx * vx, syy += vy * vy, sxy += vx * vy;
        ux += px, uy += py, uxx += px * px, uyy += py * py;
        uxMin = std::min(uxMin, px), uxMax = std::max(uxMax, px);
        uyMin = std::min(uyMin, py), uyMax = std::max(uyMax, py);
        const int i0 = cellIndex(vx - x0, rx, nx);
        const int j0 = cellIndex(vy - y0, ry, ny);
        if (i0 >= 0 && j0 >= 0)
            counts[static_cast<size_t>(i0) + static_cast<size_t>(j0) * static_cast<size_t>(nx)] += 1;
    }
    if (used > 0) {
        validateRange(uxMin, uxMax);
        validateRange(uyMin, uyMax);
    }

    pointCount = 0;
    intercept = slope = correlation = rmsResidual = QEL::missDOUBLE;
    if (used >= 2) {
        // The line covers every complete pair, masked or not. The arrays go to the fit as they are
        // unless a non-finite coordinate, which the fit would not skip, makes a copy necessary.
        double coefficients[2] = {QEL::missDOUBLE, QEL::missDOUBLE};
        bool finite = true;
        // A value minus itself is 0 only when it is finite; NaN and infinities give NaN.
        for (int i = 0; i < n && finite; ++i)
            finite = (x[i] - x[i] == 0 || x[i] == QEL::missDOUBLE) && (y[i] - y[i] == 0 || y[i] == QEL::missDOUBLE);
        std::vector<double> fx, fy;
        const double* px = x;
        const double* py = y;
        int pairs = n;
        if (!finite) {
            for (int i = 0; i < n; ++i) {
                // Tested as a pair, so that both copies stay aligned.
                if (usablePair(x[i], y[i])) {
                    fx.push_back(x[i]);
                    fy.push_back(y[i]);
                }
            }
            px = fx.data();
            py = fy.data();
            pairs = static_cast<int>(fx.size());
        }
        // When the fit fails, intercept, slope and residual stay missing, but the correlation is
        // still computed.
        if (polyFit(1, coefficients, pairs, px, py, nullptr)) {
            intercept = coefficients[0];
            slope = coefficients[1];
            // Divided by the number of pairs summed, so that it is a mean over those pairs.
            double s = 0;
            int summed = 0;
            for (int k = 0; k < pairs; ++k) {
                if (!usablePair(px[k], py[k]))
                    continue;
                const double r = py[k] - (intercept + slope * px[k]);
                s += r * r;
                ++summed;
            }
            // summed cannot be 0: at least two usable pairs were found above, and the fitted
            // arrays contain them.
            rmsResidual = std::sqrt(s / summed);
        }
        const double mx = sx / used;
        const double my = sy / used;
        // Sample variance from the running sums: for 1, 2, 3 it is (14 - 6 * 2) / 2 = 1.
        const double varX = (sxx - sx * mx) / (used - 1);
        const double varY = (syy - sy * my) / (used - 1);
        // A coordinate that does not vary leaves the correlation missing instead of dividing by
        // zero.
        if (varX > 0 && varY > 0)
            correlation = (sxy - mx * used * my) / (used - 1) / std::sqrt(varX) / std::sqrt(varY);
        pointCount = used;
    }

    if (window) {
        // Supplies the axis direction for the scaling below; with no usable pair these limits stay
        // as they are.
        window->userDomain(xMin, xMax, yMin, yMax);
    } else {
        xMin = QEL::missDOUBLE, xMax = QEL::largeDOUBLE, yMin = QEL::missDOUBLE, yMax = QEL::largeDOUBLE;
    }
    if (used >= 1) {
        autoScaleAxis(uxMin, uxMax, xMin, xMax);
        autoScaleAxis(uyMin, uyMax, yMin, yMax);
    }

    xMean = yMean = QEL::missDOUBLE;
    xStdDev = yStdDev = QEL::largeDOUBLE;
    if (used > 0) {
        xMean = ux / used;
        yMean = uy / used;
        pointCount = used;
    }
    if (used > 1) {
        const double vx = (uxx - ux * xMean) / (used - 1);
        const double vy = (uyy - uy * yMean) / (used - 1);
        // Rounding can push the variance of equal values slightly below 0, where the square root
        // would be NaN.
        xStdDev = vx > 0 ? std::sqrt(vx) : 0;
        yStdDev = vy > 0 ? std::sqrt(vy) : 0;
    }
}

int RHistogram2D::countsMinMax(double& min, double& max) const
{
    const int n = static_cast<int>(counts.size());
    // An empty grid is reported with min above max and a return value of 0.
    if (n <= 0 || nx < 1 || ny < 1) {
        min = QEL::largeDOUBLE;
        max = QEL::missDOUBLE;
        return 0;
    }
    mimaex(n, counts.data(), QEL::missDOUBLE, min, max);
    return n;
}

void RHistogram2D::userDomain(double& xMin_, double& xMax_, double& yMin_, double& yMax_) const
{
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
}

QRect RHistogram2D::draw(QPainter* painter, RPostscript* ps, double xLength, double xOffset, double yLength,
                         double yOffset, double fontSizeFactor, const RColorScale* colorScale)
{
    RAaSwitcher aa(painter, false);
    if (nx < 1 || ny < 1 || counts.empty())
        return QRect();

    double cMin = 0;
    double c = 0;
    countsMinMax(cMin, c);
    // Keeps the range from being empty and the largest count inside the half-open last bin: a
    // maximum of 9 gives 0 to 10.
    c += 1;
    std::vector<double> xc(static_cast<size_t>(nx));
    std::vector<double> yc(static_cast<size_t>(ny));
    for (int i = 0; i < nx; ++i)
        xc[static_cast<size_t>(i)] = xStart + (i + 0.5) * xWidth;
    for (int j = 0; j < ny; ++j)
        yc[static_cast<size_t>(j)] = yStart + (j + 0.5) * yWidth;
    std::vector<float> blank(counts.size());
    std::vector<double> filled;
    for (size_t k = 0; k < counts.size(); ++k) {
        blank[k] = counts[k] == 0 ? 1.0f : 0.0f;
        if (counts[k] != 0)
            filled.push_back(counts[k]);
    }
    // The literal must stay an int: 10.0 would select the constructor that takes a bin width.
    const RHistogram countHistogram(10, 0, c, static_cast<int>(filled.size()), filled.data(), QString());

    // The grid's own edges serve as the drawing domain unless a window supplies one.
    double dxMin = xStart, dxMax = xStart + nx * xWidth, dyMin = yStart, dyMax = yStart + ny * yWidth;
    RGeographicMap* map = nullptr;
    double gl = xLength, go = xOffset, hl = yLength, ho = yOffset;
    if (window) {
        window->userDomain(dxMin, dxMax, dyMin, dyMax);
        if (window->projector && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
            map = window->geographicMap();
        if (!map) {
            double wl = 0, wo = 0, vl = 0, vo = 0;
            window->geometry(wl, wo, vl, vo);
            // Fits the window's width-to-height ratio into the given rectangle; map windows skip
            // this.
            if (wl > 0 && vl > 0)
                fitGeometryToBBGeometry(gl, go, hl, ho, xLength, xOffset, yLength, yOffset, wl / vl);
        }
    }

    RWindow w(nullptr, dxMin, dxMax, gl, go, dyMin, dyMax, hl, ho, painter);
    if (map) {
        w.setGeographicMap(map);
    } else if (window && window->projector) {
        w.setProjector(dxMin, dxMax, dyMin, dyMax, window->projector->projectionType(RProjector::X),
                       window->projector->projectionType(RProjector::Y));
    }
    if (ps)
        w.psSetWindow(ps);
    // Works on a copy, so the adjustments below leave the caller's scale unchanged.
    if (colorScale)
        w.colorScale = *colorScale;
    w.colorScale.setup(0, c, -0.1, 1.5);
    int median = 0;
    int strength = 0;
    w.colorScale.autoAdjust(0, c, &countHistogram, median, strength);
    w.setFontSizeFactor(fontSizeFactor);
    const double fs = w.defaultFontSize();

    w.drawClipPath(painter, ps, 0, lwThinMedium);
    w.drawShadedField(painter, ps, xc.data(), nx, yc.data(), ny, counts.data(), blank.data(), 0.5f, nullptr);

    if (map) {
        if (!map->layerSets[RMapLayerSet::Coastlines].layers.isEmpty()) {
            w.setPen(painter, ps, 0, lwVeryThin, lsSolid);
            w.clip(painter, -1, lwNone);
            w.drawCoastlines(painter, ps, false, true);
            w.unclip(painter);
        }
        w.drawMapFrame(painter, ps, 0, lwThin, true, true, -1);
    } else {
        // Without a window the spacings are automatic.
        double xa = QEL::largeDOUBLE, xb = QEL::largeDOUBLE, ya = QEL::largeDOUBLE, yb = QEL::largeDOUBLE;
        int mode = 0;
        if (window) {
            window->axisPropertiesEx(RProjector::X, mode, xa, xb);
            window->axisPropertiesEx(RProjector::Y, mode, ya, yb);
        }
        int axisType = -1;
        w.drawXAxis(painter, ps, dyMin, axisType, xLabel, QString(), xa, xb, -1, 0, true, nullptr, 1);
        axisType = -1;
        w.drawYAxis(painter, ps, dxMin, axisType, yLabel, ya, yb, -1, 0, true, nullptr, 1, 0);
        w.drawClipPath(painter, ps, 0, lwThinMedium);
    }

    w.drawStamp(painter, ps, QStringLiteral("Quelara"), -1, 0);
    RColorBar bar(&w, 1, false);
    bar.draw(painter, ps, 1.05 * fs, 0, QEL::largeDOUBLE);
    bar.drawTitle(painter, ps, QStringLiteral("Count"), 1.2 * fs, 0);

    // While printing, psBoundingBox keeps the box of the last screen drawing.
    if (!(*AppStatus::instance() & AppStatus::Printing)) {
        RPostscript box;
        box.bbFromScrBb(psBoundingBox, w.boundingRect, w.effCanvasHeight, w.xPixelsPerCm, w.yPixelsPerCm, true);
    }
    return w.boundingRect;
}

bool RHistogram2D::exportToSpreadsheet(const QString& path) const
{
    RSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("Cruise\tStation\tDmy\tX\tY\tCount\tXleft\tYbottom\tXright\tYtop\n");
    // %g with a point whatever the locale.
    auto g = [](double v) { return QByteArray::number(v, 'g', 6); };
    // Cells are named i/j, with i running fastest as in counts. For a descending axis, left is the
    // larger edge. An empty grid writes just the header.
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const double left = xStart + i * xWidth;
            const double bottom = yStart + j * yWidth;
            const QByteArray fields[] = {g(left + 0.5 * xWidth), g(bottom + 0.5 * yWidth),
                                         g(counts[static_cast<size_t>(i + j * nx)]), g(left), g(bottom),
                                         g(left + xWidth), g(bottom + yWidth)};
            QByteArray line = "Histogram2D\t" + QByteArray::number(i) + '/' + QByteArray::number(j) + "\t0";
            for (const QByteArray& field : fields)
                line += '\t' + field;
            file.write(line + '\n');
        }
    }
    return file.commit();
}

int RHistogram2D::fillIsolatedZeros()
{
    if (ny < 3 || nx < 3 || counts.size() < static_cast<size_t>(nx) * static_cast<size_t>(ny))
        return 0;
    auto at = [this](int i, int j) -> double& { return counts[static_cast<size_t>(i + j * nx)]; };
    int total = 0;
    int filled = 0;
    // Repeats because a filled cell can serve as a neighbour for others, even within the same
    // pass. It ends because each fill turns a zero into a positive mean and nothing turns back.
    do {
        filled = 0;
        for (int j = 1; j < ny - 1; ++j) {
            for (int i = 1; i < nx - 1; ++i) {
                if (at(i, j) != 0)
                    continue;
                const double l = at(i - 1, j), r = at(i + 1, j), b = at(i, j - 1), t = at(i, j + 1);
                // Needs positive cells on two opposite sides; left and bottom alone do not
                // qualify.
                if (!((l > 0 && r > 0) || (b > 0 && t > 0)))
                    continue;
                double sum = 0;
                int k = 0;
                for (double v : {l, r, b, t}) {
                    if (v > 0)
                        sum += v, ++k;
                }
                // Zero neighbours stay out of the mean: 2, 4, 6 and 0 give 12 / 3 = 4. Counts may
                // no longer be whole numbers afterwards, and pointCount is not changed.
                at(i, j) = sum / k;
                ++filled;
            }
        }
        total += filled;
    } while (filled > 0);
    return total;
}
