/*
 * Works on plain arrays the caller owns: axis limits, extremes, bins, searches, table
 * interpolation and smoothing. No state lasts between calls except one constant weight table,
 * built on first use and read by the moving average. Templates in the unnamed namespaces hold the
 * loops that overloads for several number types share. Unusable input that is caught gives a
 * marker, 0, -1 or an untouched output instead of an exception, so callers have to test what they
 * get.
 */
#include "util/NumericRanges.h"

#include "util/QEL.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// The running extremes start at the type's own markers, whatever missing the caller passes.
template<typename T> int minMaxExcept(int n, const T* values, T missing, T typeMissing, T typeLarge, T& min, T& max)
{
    // The minimum works down from the large marker and the maximum up from the missing marker, so
    // a value has to lie between the two markers to be recorded as both.
    min = typeLarge;
    max = typeMissing;
    if (!values)
        return 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const T v = values[i];
        if (v == missing)
            continue;
        ++count;
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }
    if (count == 0) {
        // Nothing was counted, so the starting values are exchanged and the caller gets missing as
        // minimum and large as maximum.
        min = typeMissing;
        max = typeLarge;
    }
    return count;
}

template<typename T> int nearest(double x, double y, const T* xs, const T* ys, int n, double xScale, double yScale)
{
    if (n <= 0 || xScale == 0 || yScale == 0 || !xs || !ys)
        return -1;
    // Squared distances suffice for comparing. A point at 1e32 or beyond, or with a NaN
    // coordinate, is not chosen; among equally near points the first wins.
    double best = 1e32;
    int result = -1;
    for (int i = 0; i < n; ++i) {
        const double dx = (x - xs[i]) / xScale;
        const double dy = (y - ys[i]) / yScale;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

// exp(-k * EXPARGINC) for k = 0..200.
const std::array<double, 201>& decayTable()
{
    static const std::array<double, 201> table = [] {
        std::array<double, 201> t {};
        for (int k = 0; k <= 200; ++k)
            t[k] = std::exp(-k * EXPARGINC);
        return t;
    }();
    return table;
}

} // namespace

int rangeValueCount(double start, double step, double end)
{
    if (step == 0)
        return -1;
    // Both ends count, hence the + 1: 0 to 2 in steps of 0.5 gives 4 + 1 = 5.
    return truncatedInt((end - start) / step + 1.0, -1);
}

bool isDifferent(double a, double b, double tolerance)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return true;
    const double scale = std::max({XEPS, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) / scale > tolerance;
}

bool validateRange(double& lo, double& hi)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || isDifferent(lo, hi, 1e-9))
        return false;
    // The margin is about a tenth of the value, held between 0.001 and 1: 5 and 5 become 4.5 and
    // 5.5, while 0 and 0 become -0.001 and 0.001.
    const double d = std::min(1.0, std::max(0.001, std::fabs(0.05 * (lo + hi))));
    lo -= d;
    hi += d;
    return true;
}

void autoScale(double lo, double hi, double& first, double& last, double& firstMajor, double& minor, double& major)
{
    // Infinite or NaN limits cannot be scaled; they are treated as an absent range.
    if (lo == QEL::missDOUBLE || !std::isfinite(lo) || !std::isfinite(hi)) {
        first = firstMajor = QEL::missDOUBLE;
        last = minor = major = QEL::largeDOUBLE;
        return;
    }
    if (hi - lo == 0) {
        lo -= 1;
        hi += 1;
    }
    const double r = std::fabs(lo - hi);
    // Picks a power of ten that fits into the range about 3.2 to 31.6 times; the factors 2 and 5
    // then keep the range below 7 major spacings. For 3 to 47, k is 4 and major stays 10. For 0 to
    // 10, major starts at 1, k is 10 and major becomes 2.
    major = std::pow(10.0, std::floor(std::log10(r) - 0.5));
    const int k = static_cast<int>(r / major);
    if (k >= 7 && k <= 12)
        major *= 2;
    else if (k >= 13)
        major *= 5;
    minor = major / 2;
    if (lo < hi) {
        first = std::floor(lo / minor) * minor;
        last = std::ceil(hi / minor) * minor;
        firstMajor = std::ceil(lo / major) * major;
    } else {
        // The rounding directions swap so that the limits still enclose the range: 47 to 3 with
        // spacings 10 and 5 gives first 50, last 0 and firstMajor 40. The spacings change sign
        // only after serving as positive divisors.
        first = std::ceil(lo / minor) * minor;
        last = std::floor(hi / minor) * minor;
        firstMajor = std::floor(lo / major) * major;
        major = -major;
        minor = -minor;
    }
}

double boundedValue(double value, double lo, double hi, double fallback)
{
    if (std::isnan(value))
        return value;
    return (lo <= value && value <= hi) ? value : fallback;
}

int boundedValue(int value, int lo, int hi, int fallback)
{
    return (lo <= value && value <= hi) ? value : fallback;
}

short boundedValue(short value, short lo, short hi, short fallback)
{
    return (lo <= value && value <= hi) ? value : fallback;
}

void convertListValues(QList<double>* list, double factor, double offset, double origin)
{
    if (!list)
        return;
    for (double& v : *list)
        v = (v - origin) * factor + offset;
}

int truncatedInt(double value, int invalid)
{
    // Strictly between the neighbours of the range, so that every fraction inside truncates into it.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        return invalid;
    return static_cast<int>(value);
}

// For -7 and 3 the quotient truncates to -2, which leaves -7 + 6 = -1.
double FORTRAN_mod(double a, double b)
{
    if (a == 0 || b == 0)
        return 0;
    // std::trunc agrees with a 32-bit truncation where that exists and stays defined beyond it.
    return a - std::trunc(a / b) * b;
}

int findBin(const double* edges, int n, double x)
{
    if (!edges || n < 2 || std::isnan(x))
        return -1;
    const bool ascending = edges[1] > edges[0];
    // lo is the index of the smallest edge and hi that of the largest, so one loop serves both
    // directions; in a descending array lo starts above hi.
    int lo = ascending ? 0 : n - 1;
    int hi = ascending ? n - 1 : 0;
    if (x < edges[lo] || x > edges[hi])
        return -1;
    // edges[lo] <= x holds throughout, so an x on an inner edge goes to the interval above it in
    // value. With edges 0, 10, 20, 30 and x = 20, mid 1 and then mid 2 become lo, which gives
    // interval 2.
    while (std::abs(hi - lo) > 1) {
        const int mid = (lo + hi) / 2;
        if (edges[lo] <= x && x < edges[mid])
            hi = mid;
        else
            lo = mid;
    }
    return std::min(lo, hi);
}

int findIndex(const double* values, int n, double target, double tolerancePercent)
{
    if (!values || n <= 0 || !std::isfinite(target))
        return QEL::missINT32;
    // The floor of 1e-12 lets values that differ only by rounding match even at 0 per cent. At 1
    // per cent, 99.5 matches 100.
    const double tolerance = std::max(1e-12, std::fabs(tolerancePercent * 0.01));
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        if (!std::isfinite(v))
            continue;
        if (std::fabs(v - target) / std::max({XEPS, std::fabs(target), std::fabs(v)}) <= tolerance)
            return i;
    }
    return QEL::missINT32;
}

void doBinCounting(const double* values, int n, double lo, double hi, int bins, double* centres, double* counts,
                   int& firstUsed, int& lastUsed)
{
    firstUsed = lastUsed = -1;
    if (bins <= 0)
        return;
    const double range = hi - lo;
    for (int i = 0; i < bins; ++i) {
        centres[i] = lo + (i + 0.5) * range / bins;
        counts[i] = 0;
    }
    if (!values)
        return;
    for (int j = 0; j < n; ++j) {
        // f runs from 0 at lo to 1 at hi. The negated test also drops NaN, and with lo equal to
        // hi, where the division gives NaN or infinity, nothing is counted.
        const double f = (values[j] - lo) / range;
        if (!(f >= 0 && f <= 1))
            continue;
        // With 5 bins over 0 to 10, the value 3 gives 1.5 and lands in bin 1; the value 10 gives
        // 5, which the cap brings back to bin 4.
        counts[std::min(static_cast<int>(f * bins), bins - 1)] += 1;
    }
    for (int i = 0; i < bins; ++i) {
        if (counts[i] > 0) {
            if (firstUsed < 0)
                firstUsed = i;
            lastUsed = i;
        }
    }
}

// Only index is sorted, values stay in place: 3, 1, 2 gives 1, 2, 0.
void indexx(int n, const double* values, int* index)
{
    if (n <= 0)
        return;
    for (int j = 0; j < n; ++j)
        index[j] = j;
    // Stable: equal values keep their order. A NaN goes after every number, so that the order stays strict
    // and weak whatever the values hold.
    std::stable_sort(index, index + n, [values](int a, int b) {
        const double x = values[a];
        const double y = values[b];
        return !std::isnan(x) && (std::isnan(y) || x < y);
    });
}

int mimaex(int n, const int* values, int missing, int& min, int& max)
{
    return minMaxExcept(n, values, missing, QEL::missINT32, 2147483646, min, max);
}

int mimaex(int n, const float* values, float missing, float& min, float& max)
{
    return minMaxExcept(n, values, missing, QEL::missFLOAT, QEL::largeFLOAT, min, max);
}

int mimaex(int n, const double* values, double missing, double& min, double& max)
{
    return minMaxExcept(n, values, missing, QEL::missDOUBLE, QEL::largeDOUBLE, min, max);
}

int myMinMax(int n, const double* values, double missing, double& meanStep, int& minIndex, double& min, int& maxIndex,
             double& max)
{
    meanStep = 0;
    minIndex = maxIndex = -1;
    min = QEL::missDOUBLE;
    max = QEL::largeDOUBLE;
    if (!values)
        return 0;
    int count = 0;
    double stepSum = 0;
    double previous = 0;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        if (v == missing)
            continue;
        if (count == 0) {
            min = max = v;
            minIndex = maxIndex = i;
        } else {
            // Steps bridge missing values: 1, missing, 4, 2 has the steps 3 and 2, so meanStep
            // becomes 2.5.
            stepSum += std::fabs(v - previous);
            if (v < min) {
                min = v;
                minIndex = i;
            }
            if (v > max) {
                max = v;
                maxIndex = i;
            }
        }
        previous = v;
        ++count;
    }
    if (count > 1)
        meanStep = stepSum / (count - 1);
    return count;
}

int nearestPoint(double x, double y, const double* xs, const double* ys, int n, double xScale, double yScale)
{
    return nearest(x, y, xs, ys, n, xScale, yScale);
}

int nearestPoint(double x, double y, const float* xs, const float* ys, int n, double xScale, double yScale)
{
    return nearest(x, y, xs, ys, n, xScale, yScale);
}

double interpolatedValue(int n, const double* xs, const double* ys, double missing, double x)
{
    if (n < 2 || !xs || !ys)
        return missing;
    for (int j = 0; j + 1 < n; ++j) {
        const double x0 = xs[j], x1 = xs[j + 1], y0 = ys[j], y1 = ys[j + 1];
        if (x0 == missing || x1 == missing || y0 == missing || y1 == missing || x0 == x1)
            continue;
        // The product is not positive when x lies between the two ends, whichever is larger, so
        // the table may run either way. From (1, 10) to (3, 20), x = 2 gives 15.
        if ((x - x1) * (x - x0) <= 0)
            return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    }
    return missing;
}

void interpolate(int n, const double* xs, const double* ys, double missing, int m, const double* targets,
                 double* results)
{
    for (int i = 0; i < m; ++i)
        results[i] = (targets ? interpolatedValue(n, xs, ys, missing, targets[i]) : missing);
}

namespace {

// True when no x lies below the one before it (NaN counts as out of order): the points a node's
// cut-off reaches then form one run of indexes.
bool neverDescends(int n, const double* xs)
{
    // The loop compares pairs, so a single NaN would pass without this test.
    if (n > 0 && std::isnan(xs[0]))
        return false;
    for (int j = 1; j < n; ++j) {
        if (!(xs[j] >= xs[j - 1]))
            return false;
    }
    return true;
}

} // namespace

int movingAverage(int n, const double* xs, const double* ys, double missing, int m, const double* targets,
                  double* results, const double* widths)
{
    const std::array<double, 201>& w = decayTable();
    const bool sorted = neverDescends(n, xs);
    int filled = 0;
    for (int i = 0; i < m; ++i) {
        results[i] = missing;
        const double t = targets[i];
        const double width = widths[i];
        // A width that is not positive reaches no point (a negative one would index before the table).
        if (!(width > 0))
            continue;
        int first = 0;
        int last = n;
        if (sorted) {
            // A little beyond the cut-off, with room for the rounding of t +- reach; the test below
            // decides as the full loop does, visiting the same points in the same order.
            const double reach = EXPMAXARG / 3 * width * (1 + 1e-9) + 4 * DBL_EPSILON * std::fabs(t);
            first = static_cast<int>(std::lower_bound(xs, xs + n, t - reach) - xs);
            last = static_cast<int>(std::upper_bound(xs + first, xs + n, t + reach) - xs);
        }
        double weightSum = 0;
        double valueSum = 0;
        for (int j = first; j < last; ++j) {
            if (xs[j] == missing || ys[j] == missing)
                continue;
            // At width 3, a distance of 0.25 gives a = 0.25, pos = 2.5 and k = 2, so the weight
            // lies halfway between exp(-0.2) and exp(-0.3), about 0.78. Because a stays below 20,
            // k is at most 199 and w[k + 1] is still in the table.
            const double a = 3 * std::fabs(t - xs[j]) / width;
            if (!(a < EXPMAXARG))
                continue;
            const double pos = a * EXPARGIINC;
            const int k = static_cast<int>(pos);
            const double weight = w[k] + (pos - k) * (w[k + 1] - w[k]);
            weightSum += weight;
            valueSum += weight * ys[j];
        }
        if (weightSum > 0) {
            results[i] = valueSum / weightSum;
            ++filled;
        }
    }
    return filled;
}

void setup1DGrid(double* nodes, int n, double lo, double hi, double factor)
{
    if (!nodes || n < 6)
        return;
    nodes[0] = 0;
    double spacing = 1;
    for (int i = 1; i < n; ++i) {
        nodes[i] = nodes[i - 1] + spacing;
        spacing *= factor;
    }
    const double origin = nodes[2];
    // Two nodes end up beyond each end of the range. Six nodes with factor 2 start as 0, 1, 3, 7,
    // 15, 31; for 0 to 8, s is 8 / 4 = 2 and they become -6, -4, 0, 8, 24, 56. With n >= 6 the two
    // reference nodes are distinct.
    const double s = std::max(0.001, hi - lo) / (nodes[n - 3] - origin);
    for (int i = 0; i < n; ++i)
        nodes[i] = lo + (nodes[i] - origin) * s;
}
