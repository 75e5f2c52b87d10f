#include "derived/DerivedKinds.h"

#include "collection/DataValues.h"
#include "collops/RStation.h"
#include "science/TEOS10.h"
#include "util/NumericRanges.h"
#include "util/Regression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double miss = QEL::missDOUBLE;
// The grids of bottle stations and of the gridded derivatives and integral.
constexpr int gridNodes = 100;
// The stability kinds grid bottle data with spacings growing by this factor.
constexpr double bottleGridFactor = 1.04;
// Cycles per hour of one radian per second, and back, as the stored values have always used them.
constexpr double cyclesPerHour = 573.066;
constexpr double radiansPerSecond = 0.001745329;
constexpr double degreesPerRadian = 57.29577951308232;
// Stability ratios over salinity steps this small are noise.
constexpr double smallestSalinityStep = 0.0001;
// Steps of the profile coordinate below this have no slope.
constexpr double smallestStep = 1e-10;

bool isBottleStation(const RStation* station)
{
    return station->metaStringStationType() == QLatin1String("B");
}

// The local linear estimate of one position from the data; missing when none. Beyond the data
// the estimator needs a second target, the nearest end of the data, to size its window.
double estimateAt(int n, const double* x, const double* y, double at)
{
    double lo = 0.0, hi = 0.0;
    if (mimaex(n, x, miss, lo, hi) == 0)
        return miss;
    const double targets[2] = {at, at < lo ? lo : hi};
    double estimates[2] = {miss, miss}, spreads[2] = {0.0, 0.0};
    int first = 0, last = 0;
    linest(n, x, y, miss, at < lo || at > hi ? 2 : 1, targets, estimates, spreads, lo, hi, first, last);
    return estimates[0];
}

// Bottle profiles of at most 100 values of the variable, and profiles with a tenth or more of
// them missing, are gridded; the others are differentiated sample by sample.
bool differentiatesDirectly(const DerivedFrame& f, int valueCount)
{
    const int n = f.sampleCount;
    if (valueCount <= gridNodes && isBottleStation(f.station))
        return false;
    return (static_cast<int64_t>(n) - valueCount) * 100 / n < 10;
}

// The grid of the profile coordinate x and the estimates of y at its nodes; false when x has no values.
bool gridEstimates(const DerivedFrame& f, const double* x, const double* y, double* grid, double* estimates,
                   double* work)
{
    double lo = 0.0, hi = 0.0;
    if (mimaex(f.sampleCount, x, miss, lo, hi) == 0)
        return false;
    setup1DGrid(grid, gridNodes, lo, hi, f.station->primaryVarGridStepFactor());
    int first = 0, last = 0;
    linest(f.sampleCount, x, y, miss, gridNodes, grid, estimates, work, lo, hi, first, last);
    return true;
}

} // namespace

int calcDynamicHeight(DerivedFrame& f)
{
    if (!f.inputs.hasValues(3))
        return 0;
    const double pr = f.variable.fParam(0, 0.0);
    if (!f.hasGoodCoverage(1, 0.0, miss) || !f.hasGoodCoverage(2, 0.0, miss) || !f.inputs.hasValues(3))
        return 0;
    const int n = f.sampleCount;
    const double* z = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    double zmin = 0.0, zmax = 0.0;
    if (mimaex(n, z, miss, zmin, zmax) == 0 || !(zmax > pr))
        return 0;
    WorkRegions work(f.variable.workArea(), 4, n);
    if (!work.ok())
        return 0;
    double* p = work[0];
    double* d = work[1];
    double* e = work[2];
    double* spreads = work[3];
    std::fill(p, p + n, miss);
    std::fill(d, d + n, miss);

    TEOS10& teos = teos10Of(f);
    // Shared with the station's other TEOS-10 kinds of the same inputs.
    TeosStationArrays arrays(f, t, s);
    const double* saValues = arrays.absoluteSalinity();
    const double* ctValues = arrays.conservativeTemperature();
    int valid = 0;
    double deepest = miss;
    for (int i = 0; i < n; ++i) {
        if (!inWindow(z[i], verticalMin, verticalMax))
            continue;
        p[i] = f.pressureFlag == 1 ? z[i] : teos.gsw_p_from_z(-z[i], f.latitude, 0.0);
        if (!inWindow(s[i], salinityMin, salinityMax) || !inWindow(t[i], temperatureMin, temperatureMax))
            continue;
        const double sa = saValues ? saValues[i] : teos.gsw_SA_from_SP(s[i], p[i], f.longitude, f.latitude);
        if (!inWindow(sa, salinityMin, salinityMax))
            continue;
        const double ct = ctValues ? ctValues[i] : teos.gsw_CT_from_t(sa, t[i], p[i]);
        if (!inWindow(ct, temperatureMin, temperatureMax))
            continue;
        d[i] = teos.gsw_specvol_anom(sa, ct, p[i]) * 1000.0;
        ++valid;
        deepest = std::max(deepest, z[i]);
    }
    if (valid < 2 || !(deepest > pr))
        return 0;

    // The sum runs down to the first sample without a pressure or an estimate; the samples below
    // stay missing. Estimates are asked only above it, so that none spans the gap.
    int targets = 0;
    while (targets < n && p[targets] != miss)
        ++targets;
    double lo = 0.0, hi = 0.0;
    int first = 0, last = 0;
    linest(n, p, d, miss, targets, p, e, spreads, lo, hi, first, last);
    int m = std::min(last + 1, targets);
    for (int k = 0; k < m; ++k) {
        if (e[k] == miss) {
            m = k;
            break;
        }
    }
    if (m <= 0)
        return 0;

    // The trapezoidal integral of -e over pressure, in dynamic metres.
    double* dh = f.values;
    dh[0] = 0.0;
    for (int k = 1; k < m; ++k)
        dh[k] = dh[k - 1] + (p[k - 1] - p[k]) * (e[k - 1] + e[k]) / 2.0;
    double reference = interpolatedValue(m, p, dh, miss, pr);
    if (reference == miss)
        reference = estimateAt(m, p, dh, pr);
    const bool referenced = reference != miss && std::fabs(reference) < 10.0;
    for (int k = 0; k < m; ++k) {
        dh[k] = referenced ? dh[k] - reference : miss;
        if (d[k] != miss)
            f.flags[k] = f.flag(k);
    }
    return m;
}

int calcStabilityKind(DerivedFrame& f)
{
    using D = DRVDVART::VarType;
    const D kind = f.variable.drvdType();
    if (!f.inputs.hasValues(3) || !f.hasGoodCoverage(1, 0.0, miss) || !f.hasGoodCoverage(2, 0.0, miss)
        || !f.inputs.hasValues(3))
        return 0;
    const int n = f.sampleCount;
    const double* z = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    WorkRegions work(f.variable.workArea(), 6, std::max(n, gridNodes));
    if (!work.ok())
        return 0;
    double* lp = work[0];
    double* lt = work[1];
    double* ls = work[2];
    double* mids = work[3];
    double* results = work[4];
    double* scratch = work[5];

    TEOS10& teos = teos10Of(f);
    const double lat = f.latitude;
    const bool isPressure = f.pressureFlag == 1;
    const auto pressure = [&](double v) { return isPressure ? v : teos.gsw_p_from_z(-v, lat, 0.0); };
    const double g = teos.gsw_grav(lat, 0.0);

    // The levels: the samples, or for bottle data the nodes of a grid over the common range of
    // temperature and salinity with one node more at each end.
    int m = 0;
    if (!isBottleStation(f.station)) {
        for (int i = 0; i < n; ++i) {
            if (!inWindow(s[i], salinityMin, salinityMax) || !inWindow(t[i], temperatureMin, temperatureMax)
                || !inWindow(z[i], verticalMin, verticalMax))
                continue;
            lp[m] = pressure(z[i]);
            lt[m] = t[i];
            ls[m] = s[i];
            ++m;
        }
    } else {
        double zmin = 0.0, zmax = 0.0, lo = 0.0, hi = 0.0;
        if (mimaex(n, z, miss, zmin, zmax) == 0)
            return 0;
        setup1DGrid(lp, gridNodes, zmin, zmax, bottleGridFactor);
        int firstT = 0, lastT = 0, firstS = 0, lastS = 0;
        linest(n, z, t, miss, gridNodes, lp, lt, scratch, lo, hi, firstT, lastT);
        linest(n, z, s, miss, gridNodes, lp, ls, scratch, lo, hi, firstS, lastS);
        const int first = std::max(std::max(firstT, firstS) - 1, 0);
        const int last = std::min(std::min(lastT, lastS) + 1, gridNodes - 1);
        m = std::max(last - first + 1, 0);
        for (int k = 0; k < m; ++k) {
            lp[k] = pressure(lp[first + k]);
            lt[k] = lt[first + k];
            ls[k] = ls[first + k];
        }
    }

    // Absolute Salinity in place of the salinity; the Turner angle and the stability ratio work
    // with Conservative Temperature.
    const bool conservative = kind == DRVDVART::TEOS_TURNERANGLE || kind == DRVDVART::TEOS_STABILITYRATIO;
    for (int k = 0; k < m; ++k) {
        // A node without an estimate has no water.
        const double sa = ls[k] == miss || lt[k] == miss ? miss : teos.gsw_SA_from_SP(ls[k], lp[k], f.longitude, lat);
        ls[k] = sa;
        if (conservative && sa != miss)
            lt[k] = teos.gsw_CT_from_t(sa, lt[k], lp[k]);
    }
    if (m < 2)
        return 0;

    int pairs = 0;
    for (int k = 0; k + 1 < m; ++k) {
        if (ls[k] == miss || ls[k + 1] == miss)
            continue;
        const double pm = (lp[k] + lp[k + 1]) / 2.0;
        const double sam = (ls[k] + ls[k + 1]) / 2.0;
        double result = 0.0;
        if (!conservative) {
            const double h = (lp[k + 1] - lp[k]) / 2.0;
            if (h == 0.0)
                continue;
            const double tm = (lt[k] + lt[k + 1]) / 2.0;
            // Both parcels moved adiabatically to the mid pressure.
            const double dT = teos.gsw_adiabatic_lapse_rate_t_exact(sam, tm, pm) * 10000.0 * h;
            const double va = teos.gsw_specvol_t_exact(ls[k], lt[k] + dT, pm) * 1000.0;
            const double vb = teos.gsw_specvol_t_exact(ls[k + 1], lt[k + 1] - dT, pm) * 1000.0;
            const double gv = g / ((va + vb) / 2.0);
            const double n2 = -0.1 * gv * gv * ((vb - va) / 2.0) / h;
            result = std::copysign(std::sqrt(std::fabs(n2)) * cyclesPerHour, n2);
        } else {
            double alpha = 0.0, beta = 0.0;
            teos.gsw_rho_alpha_beta(sam, (lt[k] + lt[k + 1]) / 2.0, pm, alpha, beta);
            const double dsa = ls[k] - ls[k + 1];
            const double dct = lt[k] - lt[k + 1];
            if (!(std::fabs(dsa) > smallestSalinityStep))
                continue;
            result = kind == DRVDVART::TEOS_TURNERANGLE
                ? std::atan2(alpha * dct + beta * dsa, alpha * dct - beta * dsa) * degreesPerRadian
                : (alpha * dct) / (beta * dsa);
        }
        mids[pairs] = pm;
        results[pairs] = result;
        ++pairs;
    }
    if (pairs < 2)
        return 0;

    double* samplePressures = scratch;
    for (int i = 0; i < n; ++i)
        samplePressures[i] = z[i] == miss ? miss : pressure(z[i]);
    interpolate(pairs, mids, results, miss, n, samplePressures, f.values);

    if (kind == DRVDVART::POTVORTICITY) {
        // N from cycles per hour to radians per second, squared, times f/g, in 10^-12 1/(m s).
        const double factor = std::fabs(teos.gsw_f(lat) / g * 1e12);
        for (int i = 0; i < n; ++i) {
            if (f.values[i] != miss) {
                const double w = f.values[i] * radiansPerSecond;
                f.values[i] = w * w * factor;
            }
        }
    } else if (kind == DRVDVART::TEOS_TURNERANGLE) {
        for (int i = 0; i < n; ++i)
            if (std::fabs(f.values[i]) > 180.0)
                f.values[i] = miss;
    }
    return n;
}

namespace {

// The m - 1 mid-points of a table and the slopes between its entries; missing beside a missing entry.
void differences(int m, const double* x, const double* y, double* mids, double* slopes)
{
    for (int j = 0; j + 1 < m; ++j) {
        mids[j] = (x[j] + x[j + 1]) / 2.0;
        slopes[j] = y[j] == miss || y[j + 1] == miss ? miss : (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
    }
}

// The first derivative as the mean of the slopes on both sides of each sample.
int directDerivative(DerivedFrame& f, const double* x, const double* y)
{
    const int n = f.sampleCount;
    int count = 0;
    double before = miss;
    for (int k = 0; k + 1 < n; ++k) {
        const double dx = x[k + 1] - x[k];
        const bool usable
            = x[k] != miss && x[k + 1] != miss && y[k] != miss && y[k + 1] != miss && std::fabs(dx) > smallestStep;
        const double after = usable ? (y[k + 1] - y[k]) / dx : miss;
        f.values[k] = RDrvdVariable::averageVal(before, after, miss);
        count += f.values[k] != miss;
        before = after;
    }
    if (n >= 2) {
        f.values[n - 1] = before;
        count += before != miss;
    }
    return count;
}

// The second derivative from each sample's two neighbours; the first and last samples have none.
int directSecondDerivative(DerivedFrame& f, const double* x, const double* y)
{
    const int n = f.sampleCount;
    f.values[0] = miss;
    f.values[n - 1] = miss;
    int count = 0;
    for (int i = 0; i + 2 < n; ++i) {
        const double x0 = x[i], x1 = x[i + 1], x2 = x[i + 2];
        const double y0 = y[i], y1 = y[i + 1], y2 = y[i + 2];
        if (x0 == miss || x1 == miss || x2 == miss || y0 == miss || y1 == miss || y2 == miss)
            continue;
        // The distance of the two mid-points; x turning back on itself has none.
        const double between = (x1 + (x2 - x1) / 2.0) - (x0 + (x1 - x0) / 2.0);
        if (!(std::fabs(x1 - x0) > smallestStep) || !(std::fabs(x2 - x1) > smallestStep)
            || !(std::fabs(between) > smallestStep))
            continue;
        f.values[i + 1] = ((y2 - y1) / (x2 - x1) - (y1 - y0) / (x1 - x0)) / between;
        ++count;
    }
    return count;
}

// The derivative of the given order (1 or 2) of input 1 along input 0.
int differentiate(DerivedFrame& f, int order)
{
    if (!f.inputs.hasValues(2) || !f.hasGoodCoverage(1, miss, miss) || !f.inputs.hasValues(2))
        return 0;
    const int n = f.sampleCount;
    const double* x = f.inputs.values.at(0);
    const double* y = f.inputs.values.at(1);
    if (differentiatesDirectly(f, DataValues::nonMissCount(y, n)))
        return order == 1 ? directDerivative(f, x, y) : directSecondDerivative(f, x, y);

    // On the grid: the slopes of the estimates between the nodes, and for the second derivative
    // the slopes of those between their mid-points.
    WorkRegions work(f.variable.workArea(), 5, std::max(n, gridNodes));
    if (!work.ok())
        return 0;
    double* positions = work[0];
    double* table = work[1];
    double* mids = work[2];
    double* slopes = work[3];
    if (!gridEstimates(f, x, y, positions, table, work[4]))
        return 0;
    int m = gridNodes;
    for (int k = 0; k < order; ++k) {
        differences(m--, positions, table, mids, slopes);
        std::swap(positions, mids);
        std::swap(table, slopes);
    }
    interpolate(m, positions, table, miss, n, x, f.values);
    return n;
}

} // namespace

int calcDerivative(DerivedFrame& f)
{
    return differentiate(f, 1);
}

int calcSecondDerivative(DerivedFrame& f)
{
    return differentiate(f, 2);
}

int calcIntegral(DerivedFrame& f)
{
    if (!f.inputs.hasValues(2))
        return 0;
    const int n = f.sampleCount;
    const double x0 = f.variable.fParam(0, 0.0);
    double xmin = 0.0, xmax = 0.0;
    if (mimaex(n, f.inputs.values.at(0), miss, xmin, xmax) == 0)
        return 0;
    if (!f.hasGoodCoverage(1, x0 < xmin ? x0 : miss, miss) || !(xmax > x0) || !f.inputs.hasValues(2))
        return 0;
    const double* x = f.inputs.values.at(0);
    const double* y = f.inputs.values.at(1);
    WorkRegions work(f.variable.workArea(), 4, std::max(n, gridNodes));
    if (!work.ok())
        return 0;
    double* grid = work[0];
    double* e = work[1];
    double* integral = work[2];
    if (!gridEstimates(f, x, y, grid, e, work[3]))
        return 0;
    // A node without an estimate ends what can be summed.
    integral[0] = e[0] == miss ? miss : 0.0;
    for (int j = 1; j < gridNodes; ++j)
        integral[j] = integral[j - 1] == miss || e[j] == miss || e[j - 1] == miss
            ? miss
            : integral[j - 1] + (grid[j] - grid[j - 1]) * (e[j] + e[j - 1]) / 2.0;

    const int used = gridNodes - 1;
    double reference = interpolatedValue(used, grid, integral, miss, x0);
    if (reference == miss)
        reference = estimateAt(used, grid, integral, x0);
    if (reference != miss) {
        for (int j = 0; j < gridNodes; ++j)
            if (integral[j] != miss)
                integral[j] -= reference;
        interpolate(used, grid, integral, miss, n, x, f.values);
    }
    return n;
}
