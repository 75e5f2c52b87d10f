/*
 * Least-squares fits of lines, polynomials and planes, local linear estimates on a set of targets,
 * and two helpers for spatial correlation. Both linreg forms run through weightedLine, while
 * polyFit and planeFit sum up normal equations and hand them to solveNormal. For local estimates,
 * sortedPoints first brings the data into strictly ascending x, then estimateInWindow picks a run
 * of neighbouring points for a target and fits a line to it; linest does this for a whole list of
 * targets, LocalLinearEstimator for one target at a time on points prepared once. Failure is
 * reported through the return value or a missing value.
 */
#include "util/Regression.h"

#include "util/QEL.h"
#include "util/LinearAlgebra.h"
#include "util/NumericRanges.h"
#include "util/RandomSequence.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace {

constexpr double missing = QEL::missDOUBLE;

// The comparison is exact, so a missing value that has been scaled or rounded on the way counts as
// present.
bool present(double v)
{
    return v != missing;
}

// Shared by both linreg forms; sigma may be null for unit weights.
int weightedLine(int n, const double* x, const double* y, const double* sigma, double& xMean, double& yMean,
                 double& slope, double& intercept, double& slopeVar, double& interceptVar, double& sxTerm, double& r,
                 double& rms, double& chi2)
{
    // Zeroed before the first return, so a result of 0 leaves the slope, intercept and statistics
    // at 0. Only the two means may already be set then, when the x do not differ enough for a
    // line.
    xMean = yMean = slope = intercept = slopeVar = interceptVar = sxTerm = r = rms = chi2 = 0;
    if (n <= 1 || !x || !y)
        return 0;
    double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!present(x[i]) || !present(y[i]))
            continue;
        // A sigma of 2 gives a weight of 0.25; the sigma of a used point must not be 0.
        const double w = sigma ? 1 / (sigma[i] * sigma[i]) : 1;
        s += w;
        sx += w * x[i];
        sy += w * y[i];
        sxx += w * x[i] * x[i];
        sxy += w * x[i] * y[i];
        ++count;
    }
    if (count == 0)
        return 0;
    xMean = sx / s;
    yMean = sy / s;
    // The determinant of the normal equations, 0 when all x are equal. For x = 0, 1, 2 with unit
    // weights it is 3 * 5 - 3 * 3 = 6. The limit below is absolute, so it depends on the units of
    // x.
    const double d = s * sxx - sx * sx;
    if (std::fabs(d) < 1e-12)
        return 0;
    // The intercept comes first because the slope is derived from it; sxx cannot be 0 once the
    // determinant has passed. With x = 0, 1, 2 and y = 1, 3, 5 the intercept is (9 * 5 - 3 * 13) /
    // 6 = 1 and the slope (13 - 1 * 3) / 5 = 2.
    intercept = (sy * sxx - sx * sxy) / d;
    slope = (sxy - intercept * sx) / sxx;
    slopeVar = s / d;
    interceptVar = sxx / d;
    // The covariance of slope and intercept with its sign reversed.
    sxTerm = sx / d;

    // A second pass, since residuals need the finished line. Only chi2 uses sigma here: rms and r
    // take each point alike, though r measures deviations from the weighted means.
    double e2 = 0, c2 = 0, dxy = 0, dxx = 0, dyy = 0;
    for (int i = 0; i < n; ++i) {
        if (!present(x[i]) || !present(y[i]))
            continue;
        const double e = y[i] - (slope * x[i] + intercept);
        const double sg = sigma ? sigma[i] : 1;
        e2 += e * e;
        c2 += (e / sg) * (e / sg);
        const double dx = x[i] - xMean, dy = y[i] - yMean;
        dxy += dx * dy;
        dxx += dx * dx;
        dyy += dy * dy;
    }
    rms = std::sqrt(e2 / count);
    // Two parameters were fitted, hence count - 2; with two points the sum stays undivided.
    chi2 = count > 2 ? c2 / (count - 2) : c2;
    const double nm1 = count - 1;
    const double den = std::sqrt((dyy / nm1) * (dxx / nm1));
    // Equal y give a zero denominator, and r is then 0 instead of NaN.
    r = den > 0 ? (dxy / nm1) / den : 0;
    return count;
}

// Solves the symmetric normal equations in place; false when they are not positive definite.
bool solveNormal(int n, double* matrix, const double* rhs, double* solution)
{
    std::vector<double> diag(static_cast<size_t>(n));
    if (!LACholeskyDcmp(n, matrix, diag.data()))
        return false;
    // Needs the matrix and diag just as the successful decomposition left them; the product after
    // it then uses the overwritten matrix, so callers cannot reuse theirs.
    LAInvertCholDcmp(n, matrix, diag.data());
    LAMVMultiply(n, n, matrix, rhs, solution);
    return true;
}

// Variance with n - 1 in the denominator: 1, 2, 3 give (14 - 36 / 3) / 2 = 1. Fewer than two
// values give 0, which planeFit treats as a constant coordinate.
double sampleVariance(int n, const double* v)
{
    if (n < 2)
        return 0;
    double s = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        s += v[i];
        s2 += v[i] * v[i];
    }
    return (s2 - s * s / n) / (n - 1);
}

} // namespace

// Returns the number of points used, or 0 when no line could be fitted. Points with a missing x or
// y are skipped, so the count can be below n.
int linreg(int n, const double* x, const double* y, const double* sigma, double& xMean, double& yMean, double& slope,
           double& intercept, double& slopeVar, double& interceptVar, double& sxTerm, double& r, double& rms,
           double& chi2)
{
    return weightedLine(n, x, y, sigma, xMean, yMean, slope, intercept, slopeVar, interceptVar, sxTerm, r, rms, chi2);
}

int linreg(int n, const double* x, const double* y, double& xMean, double& yMean, double& slope, double& intercept,
           double& slopeVar, double& interceptVar, double& sxTerm, double& r, double& rms, double& chi2)
{
    return weightedLine(n, x, y, nullptr, xMean, yMean, slope, intercept, slopeVar, interceptVar, sxTerm, r, rms, chi2);
}

namespace {

// The usable points sorted by x, equal x merged into the mean of their y; false with fewer than two
// distinct ones.
bool sortedPoints(int n, const double* x, const double* y, double miss, std::vector<double>& xs,
                  std::vector<double>& ys)
{
    xs.clear();
    ys.clear();
    if (n <= 1 || !x || !y)
        return false;
    std::vector<int> order(static_cast<size_t>(n));
    // Profiles mostly come sorted: where every x lies above the one before, that order is the only one.
    bool ascending = true;
    // Strictly above, so ties go to indexx, and so does a NaN, for which the comparison is false.
    for (int i = 1; i < n && ascending; ++i)
        ascending = x[i] > x[i - 1];
    if (ascending)
        std::iota(order.begin(), order.end(), 0);
    else
        indexx(n, x, order.data());
    xs.reserve(static_cast<size_t>(n));
    ys.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        // Tested against the caller's missing value, and only after sorting, so missing entries
        // take part in the sort but never reach xs.
        if (x[i] == miss || y[i] == miss)
            continue;
        // Sorting puts equal x side by side, so looking at the last one kept is enough. The result
        // is strictly ascending, which the window walk in linest and the division by the x range
        // rely on.
        if (!xs.empty() && xs.back() == x[i]) {
            ys.back() = (ys.back() + y[i]) / 2;
            continue;
        }
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    return xs.size() >= 2 && xs.front() != xs.back();
}

// Slope and intercept of linreg with unit weights, the same sums in the same order, without the residual
// statistics that local estimates do not use; false where linreg gives 0.
bool unitWeightLine(int n, const double* x, const double* y, double& slope, double& intercept)
{
    double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!present(x[i]) || !present(y[i]))
            continue;
        s += 1;
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
        ++count;
    }
    if (n <= 1 || count == 0)
        return false;
    const double d = s * sxx - sx * sx;
    if (std::fabs(d) < 1e-12)
        return false;
    intercept = (sy * sxx - sx * sxy) / d;
    slope = (sxy - intercept * sx) / sxx;
    return true;
}

// The line of the last window of points, which the next targets of a grid often share.
struct LastLine
{
    // No real window starts at -1, so the first comparison always leads to a fit. A failed fit is
    // remembered too. The entry holds only for one pair of xs and ys and must not be carried over
    // to other data.
    int lo = -1, hi = -1;
    bool fitted = false;
    double slope = 0, intercept = 0;
};

// The estimate at t from the points lo..hi (lo < 0: the pair around t), the window widened until
// it spans enough of the data; false when it does not.
bool estimateInWindow(const std::vector<double>& xs, const std::vector<double>& ys, double t, int lo, int hi,
                      double scale, double width, double& estimate, double& spread, LastLine& last)
{
    const int count = static_cast<int>(xs.size());
    if (lo < 0) {
        // The first x above t becomes the upper end, clamped so that a neighbour below exists. For
        // xs = 1, 2, 3 and t = 2.5 the pair is 1, 2 by index; for t = 0 it is 0, 1, and the line
        // is extrapolated.
        hi = static_cast<int>(std::upper_bound(xs.begin(), xs.end(), t) - xs.begin());
        if (hi == 0)
            hi = 1;
        else if (hi >= count)
            hi = count - 1;
        lo = hi - 1;
    }

    // With the scale of a target list this is the share of the window width that the points span.
    // For a single target the whole x range counts as 50, so the 0.3 asked for below is 0.6 % of
    // the range.
    double covered = std::fabs((xs[hi] - xs[lo]) * scale);
    for (;;) {
        // Moves the window towards a t outside it, until t is enclosed or the data end.
        const bool growLow = t < xs[lo] && lo > 0;
        const bool growHigh = t > xs[hi] && hi < count - 1;
        if (!growLow && !growHigh)
            break;
        if (growLow)
            --lo;
        if (growHigh)
            ++hi;
        covered = std::fabs((xs[hi] - xs[lo]) * scale);
    }
    if (t >= xs[lo] && t <= xs[hi]) {
        // Takes one more point on each side that has any left. A t beyond the data skips this and
        // must do with the span it has.
        while (covered < 0.3 && (lo > 0 || hi < count - 1)) {
            if (lo > 0)
                --lo;
            if (hi < count - 1)
                ++hi;
            covered = std::fabs((xs[hi] - xs[lo]) * scale);
        }
    }
    // On false, estimate and spread keep what the caller put there.
    if (covered < 0.3)
        return false;

    const int points = hi - lo + 1;
    if (lo != last.lo || hi != last.hi) {
        last.lo = lo;
        last.hi = hi;
        last.fitted = unitWeightLine(points, xs.data() + lo, ys.data() + lo, last.slope, last.intercept);
    }
    if (!last.fitted)
        return false;
    estimate = last.slope * t + last.intercept;
    double distance = 0;
    for (int k = lo; k <= hi; ++k)
        distance += std::fabs(xs[k] - t);
    // Mean distance of the points from t in units of width: points 1, 2, 3 with t = 2 and width 2
    // give 2 / 3 / 2 = 0.33.
    spread = distance / points / width;
    return true;
}

} // namespace

// Returns 1 when the points have fewer than two distinct x, leaving xMin and xMax untouched,
// otherwise 0. A target without an estimate keeps miss, and -miss as its spread. The targets
// should ascend for firstInside and lastInside to bound those within the data.
int linest(int n, const double* x, const double* y, double miss, int m, const double* targets, double* estimates,
           double* spreads, double& xMin, double& xMax, int& firstInside, int& lastInside)
{
    for (int i = 0; i < m; ++i) {
        estimates[i] = miss;
        spreads[i] = -miss;
    }
    // After a return of 1 a loop from firstInside to lastInside runs zero times.
    firstInside = -1;
    lastInside = -2;
    std::vector<double> xs, ys;
    if (!sortedPoints(n, x, y, miss, xs, ys))
        return 1;
    xMin = xs.front();
    xMax = xs.back();

    const int count = int(xs.size());
    int below = 0, above = 0;
    LastLine lastLine;
    for (int i = 0; i < m; ++i) {
        const double t = targets[i];
        if (t >= xMin && firstInside < 0)
            firstInside = i;
        if (t <= xMax)
            lastInside = i;

        double scale = 50 / (xMax - xMin);
        double width = 1;
        int lo = -1, hi = -1;
        if (m > 1) {
            // Half the window width: the mean step to both neighbours, or the one step there is at
            // either end of the list. Targets 0, 10, 20 give h = 10 for the middle one and a
            // window from 0 to 20.
            double h;
            if (i == 0)
                h = std::fabs(targets[1] - targets[0]);
            else if (i == m - 1)
                h = std::fabs(targets[m - 1] - targets[m - 2]);
            else
                h = std::fabs(targets[i + 1] - targets[i - 1]) / 2;
            double left = t - h, right = t + h;
            // A target outside the data gets a window of the same width, shifted to start or end
            // at the nearest data end, so it is extrapolated from the points closest to it.
            if (t < xMin) {
                left = xMin;
                right = xMin + 2 * h;
            } else if (t > xMax) {
                left = xMax - 2 * h;
                right = xMax;
            }
            width = right - left;
            scale = 1 / width;
            // Fails only for a NaN, as from a NaN target. Every comparison of the walk would then
            // be false and keep the positions of the target before, so the searches set them anew.
            if (left == left && right == right) {
                // lower_bound of left and upper_bound of right walked from those of the target before, which
                // lie a step or two away on a grid of targets; the x are strictly ascending.
                while (below > 0 && xs[size_t(below - 1)] >= left)
                    --below;
                while (below < count && xs[size_t(below)] < left)
                    ++below;
                while (above > 0 && xs[size_t(above - 1)] > right)
                    --above;
                while (above < count && xs[size_t(above)] <= right)
                    ++above;
            } else {
                below = int(std::lower_bound(xs.begin(), xs.end(), left) - xs.begin());
                above = int(std::upper_bound(xs.begin(), xs.end(), right) - xs.begin());
            }
            // A line needs two points; with fewer, lo stays -1 and the pair around t is used. For
            // xs = 0, 4, 8, 12 and a window from 3 to 9, below is 1 and above 3, giving points 1
            // to 2.
            if (above - below >= 2) {
                lo = below;
                hi = above - 1;
            }
        }
        // The result can be ignored because a failure leaves the missing values entered at the
        // start.
        estimateInWindow(xs, ys, t, lo, hi, scale, width, estimates[i], spreads[i], lastLine);
    }
    return 0;
}

LocalLinearEstimator::LocalLinearEstimator(int n, const double* x, const double* y, double missing) : miss(missing)
{
    ready = sortedPoints(n, x, y, missing, xs, ys);
}

double LocalLinearEstimator::estimate(double t) const
{
    double value = miss, spread = 0;
    LastLine line;
    // The same scale and width as linest with a single target, so both give the same estimate.
    // ready must be tested first: without points, xs.front() and xs.back() are not allowed.
    if (!ready || !estimateInWindow(xs, ys, t, -1, -1, 50 / (xs.back() - xs.front()), 1, value, spread, line))
        return miss;
    return value;
}

// The coefficients run from the constant term upwards and are written only on success. Fewer
// distinct x than order + 1 make the matrix singular.
bool polyFit(int order, double* coefficients, int n, const double* x, const double* y, const double* sigma)
{
    if (order < 0 || !coefficients || !x || !y)
        return false;
    const int size = order + 1;
    std::vector<double> matrix(static_cast<size_t>(size * size), 0.0), rhs(static_cast<size_t>(size), 0.0);
    // The matrix entry at j, k sums x to the power j + k, so order 2 needs the powers 0 to 4.
    std::vector<double> powers(static_cast<size_t>(2 * order + 1));
    for (int i = 0; i < n; ++i) {
        if (!present(x[i]) || !present(y[i]))
            continue;
        const double w = sigma ? 1 / (sigma[i] * sigma[i]) : 1;
        double p = 1;
        for (double& v : powers) {
            v = p;
            p *= x[i];
        }
        for (int j = 0; j < size; ++j) {
            rhs[j] += w * y[i] * powers[j];
            for (int k = 0; k < size; ++k)
                matrix[j * size + k] += w * powers[j + k];
        }
    }
    std::vector<double> solution(static_cast<size_t>(size));
    if (!solveNormal(size, matrix.data(), rhs.data(), solution.data()))
        return false;
    std::copy(solution.begin(), solution.end(), coefficients);
    return true;
}

double polyVal(int order, const double* coefficients, double x)
{
    // Horner's scheme from the highest power down: coefficients 1, 2, 3 at x = 2 give 3, then 8,
    // then 17.
    double v = 0;
    for (int i = order; i >= 0; --i)
        v = v * x + coefficients[i];
    return v;
}

// Newton's method from x0, which decides the root found when there are several. It stops on the
// size of the polynomial value, not of the step. For coefficients -4, 0, 1 and x0 = 3 the value is
// 5 and the derivative 6, so the next x is 2.17.
double polyZero(int order, const double* coefficients, double x0)
{
    constexpr int maxSteps = 100;
    double x = x0;
    for (int step = 0;; ++step) {
        const double p = polyVal(order, coefficients, x);
        if (std::fabs(p) <= 1e-8)
            return x;
        if (step == maxSteps)
            return missing;
        double dp = 0;
        for (int i = order - 1; i >= 0; --i)
            dp = dp * x + (i + 1) * coefficients[i + 1];
        // A flat spot or an overflow leaves no usable step; a NaN value ends here as well.
        if (dp == 0 || !std::isfinite(dp))
            return missing;
        x -= p / dp;
    }
}

// Fits z = a * x + b * y + c. No value is tested for being missing, so callers must pass present
// ones only.
bool planeFit(int n, const double* x, const double* y, const double* z, double& a, double& b, double& c)
{
    a = b = c = 0;
    if (n <= 0 || !x || !y || !z)
        return false;
    double sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, sxy = 0, sxz = 0, syz = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sz += z[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
        sxz += x[i] * z[i];
        syz += y[i] * z[i];
    }
    // Stands only if the solving fails: false then comes with a level plane at the mean of z.
    c = sz / n;
    double solution[3];
    // A constant x cannot be told apart from the constant term and would make the full system
    // singular, so its term is dropped and a stays 0. Points on a slanted line pass both variance
    // tests; that case is left to the decomposition.
    if (sampleVariance(n, x) < 1e-8) {
        double matrix[] = {syy, sy, sy, double(n)};
        const double rhs[] = {syz, sz};
        if (!solveNormal(2, matrix, rhs, solution))
            return false;
        b = solution[0];
        c = solution[1];
    } else if (sampleVariance(n, y) < 1e-8) {
        double matrix[] = {sxx, sx, sx, double(n)};
        const double rhs[] = {sxz, sz};
        if (!solveNormal(2, matrix, rhs, solution))
            return false;
        a = solution[0];
        c = solution[1];
    } else {
        double matrix[] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, double(n)};
        const double rhs[] = {sxz, syz, sz};
        if (!solveNormal(3, matrix, rhs, solution))
            return false;
        a = solution[0];
        b = solution[1];
        c = solution[2];
    }
    return true;
}

// Derives the two length scales from the typical offset between places near the data and their
// nearest point with a z. x1 must differ from x0 and y1 from y0, as both differences are divided
// by.
void autoLengthScales(int n, const double* x, const double* y, const double* z, double x0, double x1, double nx,
                      double y0, double y1, double ny, double& lx, double& ly)
{
    constexpr double randMax = 2147483647.0;
    lx = ly = 0.1;
    bool anyPosition = false;
    for (int i = 0; i < n && !anyPosition; ++i)
        anyPosition = present(x[i]) && present(y[i]);
    if (!anyPosition)
        return;
    // The draw reaches the last index only for the largest random value, so when that index holds
    // the only position it is taken directly instead of drawing for ever.
    bool drawable = n == 1;
    for (int i = 0; i < n - 1 && !drawable; ++i)
        drawable = present(x[i]) && present(y[i]);

    // A fixed seed makes equal input give equal scales. The order of the draws below, index, then
    // x, then y, is part of the result.
    RandomSequence random(1);
    const int samples = std::min(n, 100);
    double sumU = 0, sumV = 0;
    int found = 0;
    for (int s = 0; s < samples; ++s) {
        int k;
        do {
            k = static_cast<int>(random.next() * double(n - 1) / randMax);
            if (!drawable)
                k = n - 1;
        } while (!present(x[k]) || !present(y[k]));
        // Shifts the drawn point by up to 5 % of the range either way, so that it does not simply
        // find itself at distance 0.
        const double sx = x[k] + (random.next() / randMax - 0.5) * 2 * 0.05 * (x1 - x0);
        const double sy = y[k] + (random.next() / randMax - 0.5) * 2 * 0.05 * (y1 - y0);
        double best = 1e10, bestU = 0, bestV = 0;
        for (int i = 0; i < n; ++i) {
            if (!present(z[i]))
                continue;
            // Offsets are counted in steps of a grid with nx by ny steps over the range, which
            // makes x and y comparable.
            const double u = (x[i] - sx) * nx / (x1 - x0);
            const double v = (y[i] - sy) * ny / (y1 - y0);
            if (u == 0 || v == 0)
                continue;
            const double d = u * u + v * v;
            if (d < best) {
                best = d;
                bestU = std::fabs(u);
                bestV = std::fabs(v);
            }
        }
        if (best < 1e10) {
            sumU += bestU;
            sumV += bestV;
            ++found;
        }
    }
    if (found > 0) {
        // With nx = 100 and a mean offset of 2 steps this gives 225 * 2 / 100 = 4.5. The lower
        // limit also keeps the ratio below from dividing by 0.
        lx = std::clamp(225 * sumU / nx / found, 0.1, 25.0);
        ly = std::clamp(225 * sumV / ny / found, 0.1, 25.0);
    }
    const double ratio = lx / ly;
    // Scales more than a factor of 5 apart are both replaced by their mean: 4.5 and 0.5 become 2.5
    // each.
    if (ratio < 0.2 || ratio > 5)
        lx = ly = (lx + ly) / 2;
}

// Gaussian decay without a factor of one half: at a distance of lx along x alone the result is
// variance / e, about 0.37 of the variance. lx and ly must not be 0.
double covariance(double xa, double xb, double ya, double yb, double variance, double lx, double ly)
{
    const double dx = (xa - xb) / lx, dy = (ya - yb) / ly;
    return variance * std::exp(-(dx * dx + dy * dy));
}
