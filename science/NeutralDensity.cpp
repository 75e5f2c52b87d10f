/*
 * Labels the samples of one cast with neutral density by comparing them with the reference casts
 * at the four corners of the surrounding grid cell. NDopen loads two binary tables into a
 * GAMMA_N_INFO handle and NDread then points that handle at one cell, so loading comes first and a
 * handle serves one position at a time. For a sample and a corner with data, NDgamma_n finds the
 * pressure where the cast is neutrally level with the sample and reads gamma there, or
 * extrapolates past the cast's ends. The corner labels are averaged by closeness and basin, and
 * their disagreement can widen the error bars.
 */
#include "science/NeutralDensity.h"

#include "util/System.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Axes first, then two integers per cell: (90 + 45 + 33 + 2 * 4050) * 4 = 33072 bytes, which the
// static_assert in NDopen pins down.
constexpr long llpBytes = (ndLongitudes + ndLatitudes + ndLevels + 2 * ndCells) * 4;
constexpr long dataFloats = long(ndCells) * 4 * ndLevels;
// Failure codes share the return value with real pressures, which are not negative here, so a
// result above -99 is a pressure. Callers compare with these same constants, because -99.1 has no
// exact float form.
constexpr float outsideCast = -99.0f;
constexpr float badCast = -99.1f;
constexpr float multipleCrossings = -99.2f;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Whole arrays only: a short file is not a data set.
bool readAll(std::FILE* f, void* target, size_t bytes)
{
    return std::fread(target, 1, bytes, f) == bytes;
}

// Consumes one byte, so it belongs after the last read. Together with readAll it accepts a file of
// exactly the expected length.
bool atEnd(std::FILE* f)
{
    return std::fgetc(f) == EOF;
}

// count is in 4-byte values, not bytes; floats and 32-bit integers are swapped alike.
void swap4(void* data, size_t count)
{
    swapBytes4(static_cast<unsigned char*>(data), count);
}

// EOS-80 (UNESCO 1983) density anomaly rho - 1000 in kg/m^3; t in deg C, p in dbar. Formed as an
// anomaly throughout, since single precision cannot resolve neutral differences in rho itself.
float sigmaEOS80(float s, float t, float p)
{
    // The compressibility terms below take pressure in bar, hence dbar / 10.
    const float P = p / 10.0f;
    // The clamp keeps a slightly negative salinity from turning the square root, and with it the
    // whole density, into NaN.
    const float sr = std::sqrt(std::max(s, 0.0f));
    const float sigmaW
        = ((((6.536332e-9f * t - 1.120083e-6f) * t + 1.001685e-4f) * t - 9.095290e-3f) * t + 6.793952e-2f) * t
        - 0.157406f; // 999.842594 - 1000
    const float sigma0 = sigmaW
        + s * ((((5.3875e-9f * t - 8.2467e-7f) * t + 7.6438e-5f) * t - 4.0899e-3f) * t + 8.24493e-1f)
        + s * sr * ((-1.6546e-6f * t + 1.0227e-4f) * t - 5.72466e-3f) + 4.8314e-4f * s * s;
    const float kw = (((-5.155288e-5f * t + 1.360477e-2f) * t - 2.327105f) * t + 148.4206f) * t + 19652.21f;
    const float k0 = kw + s * (((-6.1670e-5f * t + 1.09987e-2f) * t - 0.603459f) * t + 54.6746f)
        + s * sr * ((-5.3009e-4f * t + 1.6483e-2f) * t + 7.944e-2f);
    const float aw = ((-5.77905e-7f * t + 1.16092e-4f) * t + 1.43713e-3f) * t + 3.239908f;
    const float a = aw + s * ((-1.6078e-6f * t - 1.0981e-5f) * t + 2.2838e-3f) + 1.91075e-4f * s * sr;
    const float bw = (5.2787e-8f * t - 6.12293e-6f) * t + 8.50935e-5f;
    const float b = bw + s * ((9.1697e-10f * t + 2.0816e-8f) * t - 9.9348e-7f);
    // Secant bulk modulus in bar, quadratic in pressure; at P = 0 it reduces to k0 and the result
    // to sigma0.
    const float k = k0 + (a + b * P) * P;
    const float x = P / k;
    // Equals (1000 + sigma0) / (1 - x) - 1000, rearranged so that two numbers near 1000 are never
    // subtracted.
    return sigma0 + (1000.0f + sigma0) * x / (1.0f - x);
}

// Moves the parcel adiabatically from p to pr before taking its density, so parcels from different
// depths become comparable at one pressure.
float sigmaAt(float s, float t, float p, float pr)
{
    float sig;
    NDsvan(s, NDtheta(s, t, p, pr), pr, sig);
    return sig;
}

// The Japan Sea, enclosed by its straits: below its sills it is a basin of its own.
const float japanSea[][2] = {{129.0f, 33.5f}, {131.5f, 34.0f}, {140.5f, 41.0f}, {141.0f, 45.8f},
                             {142.5f, 52.5f}, {139.0f, 52.5f}, {127.5f, 40.0f}, {129.0f, 33.5f}};
constexpr float japanSeaSill = 200.0f; // dbar, below the deepest sill
constexpr float southernOceanLatitude = -20.0f; // south of it all basins connect

// Even-odd rule: each polygon edge crossed by a ray from the point towards larger x flips the
// answer. The last vertex repeats the first, which makes a zero-length edge that never flips it.
bool inJapanSea(float x, float y)
{
    const int n = int(sizeof japanSea / sizeof japanSea[0]);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const float xi = japanSea[i][0], yi = japanSea[i][1], xj = japanSea[j][0], yj = japanSea[j][1];
        // The first test is true only when yi and yj differ, so the division after it cannot be by
        // zero.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace

// The anomaly is taken against water of salinity 35 and 0 deg C at the same pressure; the factor
// 1e8 brings it to the customary unit. Callers that want only the density use the sigma output.
float NDsvan(float s, float t, float p, float& sigma)
{
    sigma = sigmaEOS80(s, t, p);
    const float standard = sigmaEOS80(35.0f, 0.0f, p);
    // 1/rho - 1/rho_std = (sigma_std - sigma) / (rho rho_std), free of cancellation.
    return (standard - sigma) / ((1000.0f + sigma) * (1000.0f + standard)) * 1e8f;
}

// A polynomial nested in pressure, with salinity entering as its departure from 35.
float NDatg(float s, float t, float p)
{
    const float ds = s - 35.0f;
    return (((-2.1687e-16f * t + 1.8676e-14f) * t - 4.6206e-13f) * p
            + ((2.7759e-12f * t - 1.1351e-10f) * ds + ((-5.4481e-14f * t + 8.733e-12f) * t - 6.7795e-10f) * t
               + 1.8741e-8f))
        * p
        + (-4.2393e-8f * t + 1.8932e-6f) * ds + ((6.6228e-10f * t - 6.836e-8f) * t + 8.5258e-6f) * t + 3.5803e-5f;
}

// Fourth-order Runge-Kutta integration of the lapse rate from p0 to pr (Fofonoff and Millard 1983).
float NDtheta(float s, float t0, float p0, float pr)
{
    // Negative when the parcel is raised. With pr equal to p0 the step is zero and t0 comes back
    // unchanged.
    const float h = pr - p0;
    float p = p0;
    float xk = h * NDatg(s, t0, p);
    float t = t0 + 0.5f * xk;
    // q carries a blend of the earlier slopes from stage to stage, so the order of the t, q and p
    // updates matters: t needs the old q.
    float q = xk;
    // The lapse rate is sampled once at p0, twice at the midpoint and once at pr; p therefore
    // advances by half a step here and again before the last stage.
    p += 0.5f * h;
    xk = h * NDatg(s, t, p);
    t += 0.29289322f * (xk - q);
    q = 0.58578644f * xk + 0.121320344f * q;
    xk = h * NDatg(s, t, p);
    t += 1.707106781f * (xk - q);
    q = 3.414213562f * xk - 4.121320344f * q;
    p += 0.5f * h;
    xk = h * NDatg(s, t, p);
    return t + (xk - 2.0f * q) / 6.0f;
}

void NDsig_vals(float s1, float t1, float p1, float s2, float t2, float p2, float pr, float& sig1, float& sig2)
{
    sig1 = sigmaAt(s1, t1, p1, pr);
    sig2 = sigmaAt(s2, t2, p2, pr);
}

// For x = {0, 10, 20}, z = 10 gives 1, since a level belongs to the interval below it in pressure
// order, and z = 20 gives 1 as well, so that k + 1 stays a valid index.
int NDindx(const float* x, int n, float z)
{
    if (n < 2 || z < x[0] || z > x[n - 1])
        return -1;
    if (z == x[n - 1])
        return n - 2;
    const int k = int(std::upper_bound(x, x + n, z) - x) - 1;
    // For ordered values k is already in range; a NaN passes the comparisons above and the clamp
    // then holds it at n - 2.
    return std::clamp(k, 0, n - 2);
}

// The curvature term vanishes at both ends, so the curve meets gl and gu exactly. Between (0, 26)
// and (10, 27) with a = 0.2, p = 5 gives p1 = -0.5, p2 = 0.5 and 26.45, against 26.5 on the
// straight line.
float NDgamma_qdr(float pl, float gl, float a, float pu, float gu, float p)
{
    const float p1 = (p - pu) / (pu - pl);
    const float p2 = (p - pl) / (pu - pl);
    return (a * p1 + (gu - gl)) * p2 + gl;
}

// Does not check the range: pAt outside the interval extrapolates, and the two levels must have
// different pressures.
void NDstp_interp(const float* s, const float* t, const float* p, int k, float pAt, float& sOut, float& tOut)
{
    const float r = (pAt - p[k]) / (p[k + 1] - p[k]);
    sOut = s[k] + r * (s[k + 1] - s[k]);
    tOut = t[k] + r * (t[k + 1] - t[k]);
}

// The reference pressure moves with pAt, so the difference is not linear in pAt and its zero has
// to be searched for. At pAt = p[k] it equals the level difference NDdepth_ns computes.
float NDe_solve(const float* s, const float* t, const float* p, int k, float s0, float t0, float p0, float pAt)
{
    float sc, tc;
    NDstp_interp(s, t, p, k, pAt, sc, tc);
    const float pm = 0.5f * (p0 + pAt);
    float sigCast, sigSample;
    NDsig_vals(sc, tc, pAt, s0, t0, p0, pm, sigCast, sigSample);
    return sigCast - sigSample;
}

namespace {

// Root of f over [lo, hi] with f(lo) and f(hi) of opposite sign: regula falsi with bisection safeguard.
template<typename F> float solveInterval(float lo, float hi, float flo, float fhi, F f)
{
    for (int i = 0; i < 40; ++i) {
        if (flo == 0.0f)
            return lo;
        if (fhi == 0.0f)
            return hi;
        // Zero of the straight line through both ends: lo = 0, hi = 10, flo = -1, fhi = 3 gives
        // 2.5.
        float x = lo - flo * (hi - lo) / (fhi - flo);
        // Regula falsi can leave one end fixed for many steps, so every third step halves the
        // interval. The negated test also catches a NaN or an estimate rounded onto an end.
        if (!(x > lo && x < hi) || i % 3 == 2)
            x = 0.5f * (lo + hi);
        const float fx = f(x);
        // Near 4000 dbar neighbouring floats are about 2.4e-4 apart, so the bracket may never
        // shrink below 1e-4; the limit of 40 steps then ends the search.
        if (fx == 0.0f || hi - lo < 1e-4f)
            return x;
        // The end with the same sign as fx is replaced, which keeps the root bracketed.
        if ((fx < 0.0f) == (flo < 0.0f)) {
            lo = x;
            flo = fx;
        } else {
            hi = x;
            fhi = fx;
        }
    }
    return 0.5f * (lo + hi);
}

// Crossings of a difference profile e[0..n-1]: intervals where the sign changes; a zero at a level counts once.
int crossingIntervals(const float* e, int n, int* intervals, int maxOut)
{
    int count = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const bool atLevel = e[k] == 0.0f;
        // Strict on both sides, so a zero at level k + 1 is left for the next round. For e = {-2,
        // 0, 3} only interval 1 is recorded.
        const bool between = (e[k] < 0.0f && e[k + 1] > 0.0f) || (e[k] > 0.0f && e[k + 1] < 0.0f);
        if (atLevel || between) {
            if (count < maxOut)
                intervals[count] = k;
            ++count;
        }
    }
    // The last level starts no interval of its own, so a zero there is booked to the one before
    // it; n must be at least 2 for that index to exist.
    if (n > 0 && e[n - 1] == 0.0f) {
        if (count < maxOut)
            intervals[count] = n - 2;
        ++count;
    }
    // The full count, which may exceed maxOut; entries beyond maxOut are not stored.
    return count;
}

} // namespace

// Takes the sample-to-cast density difference at each level, each pair at its own mid pressure,
// and refines the single sign change inside its interval. On a failure code k stays -1.
float NDdepth_ns(const float* s, const float* t, const float* p, int n, float s0, float t0, float p0, int& k)
{
    k = -1;
    if (n < 2 || n > ndMaxCast)
        return badCast;
    float e[ndMaxCast];
    for (int i = 0; i < n; ++i) {
        float sigCast, sigSample;
        NDsig_vals(s[i], t[i], p[i], s0, t0, p0, 0.5f * (p0 + p[i]), sigCast, sigSample);
        e[i] = sigCast - sigSample;
    }
    // Two slots are enough, because more than one crossing is rejected whatever its position.
    int intervals[2];
    const int crossings = crossingIntervals(e, n, intervals, 2);
    if (crossings == 0)
        return outsideCast;
    if (crossings > 1)
        return multipleCrossings;
    k = intervals[0];
    if (e[k] == 0.0f)
        return p[k];
    // Reached only when the zero lies at the deepest level, the one case booked to the interval
    // before it.
    if (e[k + 1] == 0.0f)
        return p[k + 1];
    const int kk = k;
    return solveInterval(p[kk], p[kk + 1], e[kk], e[kk + 1],
                         [&](float x) { return NDe_solve(s, t, p, kk, s0, t0, p0, x); });
}

// Here the reference pressure is fixed, unlike in NDe_solve. A zero at either end of the interval
// is returned at once by solveInterval, so no special case is needed.
float NDscv_solve(const float* s, const float* t, const float* p, int k, float sigma0, float pr)
{
    auto f = [&](float x) {
        float sc, tc;
        NDstp_interp(s, t, p, k, x, sc, tc);
        return sigmaAt(sc, tc, x, pr) - sigma0;
    };
    return solveInterval(p[k], p[k + 1], f(p[k]), f(p[k + 1]), f);
}

// A cast too short or too long yields no crossings, and the caller's error bars then stay as they
// were. Several crossings are valid here, whereas NDdepth_ns rejects them.
int NDdepth_scv(const float* s, const float* t, const float* p, int n, float s0, float t0, float pr, float* out,
                int maxOut)
{
    if (n < 2 || n > ndMaxCast)
        return 0;
    // The sample sits at pr already: one common reference pressure for the whole cast.
    const float sigma0 = sigmaAt(s0, t0, pr, pr);
    float e[ndMaxCast];
    for (int i = 0; i < n; ++i)
        e[i] = sigmaAt(s[i], t[i], p[i], pr) - sigma0;
    int intervals[ndMaxCast];
    const int count = std::min(crossingIntervals(e, n, intervals, ndMaxCast), maxOut);
    for (int c = 0; c < count; ++c)
        out[c] = NDscv_solve(s, t, p, intervals[c], sigma0, pr);
    return count;
}

void NDgamma_errors(const float* s, const float* t, const float* p, const float* g, const float* a, int n, float s0,
                    float t0, float p0, float pns, int k, float gammaNs, float& pthError, float& scvLow, float& scvHigh)
{
    pthError = 0.0f;
    scvLow = 0.0f;
    scvHigh = 0.0f;
    // Needs a full interval k, k + 1; otherwise the zeros set above stand.
    if (k < 0 || k + 1 >= n)
        return;
    auto gammaAt = [&](float x) {
        const int i = NDindx(p, n, x);
        // A pressure outside the cast returns the label itself, which adds nothing to any error.
        return i < 0 ? gammaNs : NDgamma_qdr(p[i], g[i], a[i], p[i + 1], g[i + 1], x);
    };
    // Pressure-theta error: the surface found from the interpolated cast against the one found by
    // interpolating the level differences, expressed in gamma.
    float sl, su;
    NDsig_vals(s[k], t[k], p[k], s0, t0, p0, 0.5f * (p0 + p[k]), sl, su);
    const float el = sl - su;
    NDsig_vals(s[k + 1], t[k + 1], p[k + 1], s0, t0, p0, 0.5f * (p0 + p[k + 1]), sl, su);
    const float eu = sl - su;
    if (eu != el) {
        // Straight-line zero of the two level differences: levels at 100 and 200 dbar with el =
        // -0.02 and eu = 0.06 give 125 dbar. Equal differences have no such zero and would divide
        // by zero.
        const float pLinear = p[k] - el * (p[k + 1] - p[k]) / (eu - el);
        if (pLinear >= p[k] && pLinear <= p[k + 1])
            pthError = std::fabs(gammaAt(pLinear) - gammaNs);
    }
    // Crossings of the surface through the sample at pns with one common reference pressure:
    // the spread of their gamma values bounds the label from below and above.
    float sNs, tNs;
    NDstp_interp(s, t, p, k, pns, sNs, tNs);
    float crossings[ndMaxCast];
    const int count = NDdepth_scv(s, t, p, n, sNs, tNs, pns, crossings, ndMaxCast);
    for (int c = 0; c < count; ++c) {
        const float gc = gammaAt(crossings[c]);
        // A crossing below the label in gamma widens only the low bar and one above only the high
        // bar; the widest gap wins.
        scvLow = std::max(scvLow, gammaNs - gc);
        scvHigh = std::max(scvHigh, gc - gammaNs);
    }
}

// The sign is opposite to NDe_solve: negative means the sample is lighter than the cast level.
float NDgoor_solve(const float* s, const float* t, const float* p, int k, float s0, float t0, float p0)
{
    float sigSample, sigCast;
    NDsig_vals(s0, t0, p0, s[k], t[k], p[k], 0.5f * (p0 + p[k]), sigSample, sigCast);
    return sigSample - sigCast;
}

// Meant for a sample that crosses no surface in the cast, so the two crossing errors are zero.
void NDgoor(const float* s, const float* t, const float* p, const float* g, int n, float s0, float t0, float p0,
            float& gammaOut, float& pthError, float& scvLow, float& scvHigh)
{
    scvLow = 0.0f;
    scvHigh = 0.0f;
    // Lighter than the top of the cast: extrapolate from its top, else from its bottom.
    const float dTop = NDgoor_solve(s, t, p, 0, s0, t0, p0);
    const int k = dTop < 0.0f ? 0 : n - 1;
    const float d = k == 0 ? dTop : NDgoor_solve(s, t, p, k, s0, t0, p0);
    // A density difference is carried over one to one as a gamma difference: a top label of 25.0
    // and d = -0.4 give 24.6 with an error of 0.2.
    gammaOut = g[k] + d;
    // An extrapolated label is trusted to half the distance it was carried.
    pthError = 0.5f * std::fabs(d);
}

bool NDocean_test(float x1, float y1, int io1, float x2, float y2, int io2, float z)
{
    // Comes before the basin codes, so below the sill two positions on opposite sides of the
    // outline are kept apart even when their codes agree.
    if (z > japanSeaSill && inJapanSea(x1, y1) != inJapanSea(x2, y2))
        return false;
    if (io1 == io2)
        return true;
    return y1 <= southernOceanLatitude && y2 <= southernOceanLatitude;
}

GAMMA_N_INFO* NDgammanInfo(QString directory)
{
    // The parentheses zero the structure, and NDopen relies on that: a non-zero loaded would make
    // it return at once.
    GAMMA_N_INFO* info = new (std::nothrow) GAMMA_N_INFO();
    if (!info)
        return nullptr;
    if (NDopen(info, directory.toLocal8Bit().constData()) != 0) {
        NDclose(info);
        delete info;
        return nullptr;
    }
    return info;
}

int NDopen(GAMMA_N_INFO* info, const char* directory)
{
    if (!info)
        return 1;
    // A loaded handle is kept as it is, even for another directory; call NDclose first to switch
    // data sets.
    if (info->loaded)
        return 0;
    const std::string dir = directory ? directory : "";
    File llp(std::fopen((dir + "llp.fdt").c_str(), "rb"));
    if (!llp)
        return 1;
    // Read into a scratch copy so that a short file leaves the handle as it was.
    auto axes = std::make_unique<GAMMA_N_INFO>();
    if (!readAll(llp.get(), axes->longitudes, sizeof axes->longitudes)
        || !readAll(llp.get(), axes->latitudes, sizeof axes->latitudes)
        || !readAll(llp.get(), axes->pressures, sizeof axes->pressures)
        || !readAll(llp.get(), axes->levelCounts, sizeof axes->levelCounts)
        || !readAll(llp.get(), axes->oceanCodes, sizeof axes->oceanCodes) || !atEnd(llp.get()))
        return 1;
    llp.reset();
    File stga(std::fopen((dir + "stga.fdt").c_str(), "rb"));
    if (!stga)
        return 1;
    // Owned by this function until it is stored in info, so the failure exits below must delete it
    // themselves.
    float* data = new (std::nothrow) float[dataFloats];
    if (!data)
        return 1;
    if (!readAll(stga.get(), data, dataFloats * sizeof(float)) || !atEnd(stga.get())) {
        delete[] data;
        return 1;
    }
    // Both files share one byte order; a second level of about 10 dbar shows it is the machine's.
    const float second = axes->pressures[1];
    // Written as a negated range so that a NaN from wrongly ordered bytes also leads to the swap.
    if (!(second >= 9.0f && second <= 11.0f)) {
        swap4(axes->longitudes, ndLongitudes);
        swap4(axes->latitudes, ndLatitudes);
        swap4(axes->pressures, ndLevels);
        swap4(axes->levelCounts, ndCells);
        swap4(axes->oceanCodes, ndCells);
        swap4(data, dataFloats);
    }
    // The counts later serve as array bounds for the profiles, so they are checked after any swap
    // and before anything reaches the handle.
    for (int c = 0; c < ndCells; ++c)
        if (axes->levelCounts[c] < 0 || axes->levelCounts[c] > ndLevels) {
            delete[] data; // neither byte order gives a sane grid
            return 1;
        }
    std::memcpy(info->longitudes, axes->longitudes, sizeof info->longitudes);
    std::memcpy(info->latitudes, axes->latitudes, sizeof info->latitudes);
    std::memcpy(info->pressures, axes->pressures, sizeof info->pressures);
    std::memcpy(info->levelCounts, axes->levelCounts, sizeof info->levelCounts);
    std::memcpy(info->oceanCodes, axes->oceanCodes, sizeof info->oceanCodes);
    info->data = data;
    info->loaded = 1;
    static_assert(llpBytes == 33072, "layout of llp.fdt");
    return 0;
}

void NDclose(GAMMA_N_INFO* info)
{
    if (!info)
        return;
    // Frees the table but not the handle. Clearing the fields lets a second call do nothing
    // further and lets NDopen load again.
    if (info->loaded)
        delete[] info->data;
    info->data = nullptr;
    info->loaded = 0;
    // These pointers lead into the freed table and would dangle.
    std::memset(info->cornerProfiles, 0, sizeof info->cornerProfiles);
}

// Drops the data pointer without freeing it, so it is for a handle that holds no table; a loaded
// one goes through NDclose.
void NDinitialize(GAMMA_N_INFO* info)
{
    if (!info)
        return;
    info->data = nullptr;
    info->loaded = 0;
}

int NDread(float longitude, float latitude, GAMMA_N_INFO* info)
{
    if (!info || !info->loaded)
        return 1;
    // Negated ranges also turn NaN away.
    if (!(longitude >= 0.0f && longitude <= 360.0f) || !(latitude >= -88.0f && latitude < 88.0f))
        return 1; // the cell and its northern neighbour must lie inside the table
    int i = int(std::floor(longitude / 4.0f));
    // Longitude 360 gives index 90 and is the same meridian as column 0.
    if (i >= ndLongitudes)
        i = 0;
    // Just below 88 the sum can round up to 176 and give row 44, which has no northern neighbour;
    // the limit keeps j + 1 in the table.
    const int j = std::min(int(std::floor((latitude + 88.0f) / 4.0f)), ndLatitudes - 2);
    // The grid closes on itself: the eastern neighbour of column 89 is column 0.
    const int east = i == ndLongitudes - 1 ? 0 : i + 1;
    info->cornerCoordinates[0] = info->longitudes[i];
    info->cornerCoordinates[1] = i == ndLongitudes - 1 ? 0.0f : info->longitudes[i] + 4.0f;
    info->cornerCoordinates[2] = info->latitudes[j];
    info->cornerCoordinates[3] = info->latitudes[j] + 4.0f;
    const int cells[4]
        = {j * ndLongitudes + i, (j + 1) * ndLongitudes + i, j * ndLongitudes + east, (j + 1) * ndLongitudes + east};
    int land = 0;
    for (int c = 0; c < 4; ++c) {
        // A cell takes 4 * 33 = 132 floats. Longitude 14 and latitude 10 give i = 3, j = 24, cell
        // 2163 and offset 285516. The corner pointers are views into this table, valid until
        // NDclose.
        float* block = info->data + long(cells[c]) * 4 * ndLevels;
        for (int q = 0; q < 4; ++q)
            info->cornerProfiles[q][c] = block + q * ndLevels;
        info->cornerLevelCounts[c] = info->levelCounts[cells[c]];
        info->cornerOceanCodes[c] = info->oceanCodes[cells[c]];
        if (info->cornerLevelCounts[c] == 0)
            ++land;
    }
    // One corner with data is enough; NDgamma_n skips the corners with a level count of 0.
    return land == 4 ? 1 : 0;
}

int NDgamma_n(double* s, double* t, double* p, int n, double longitude, double latitude, double* gamma, double* dgLow,
              double* dgHigh, double missing, GAMMA_N_INFO* info)
{
    if (longitude < 0.0)
        longitude += 360.0;
    // Follows the shift because a tiny negative longitude rounds to exactly 360 there.
    if (longitude == 360.0)
        longitude = 0.0;
    if (latitude > 64.0 || latitude < -80.0 || !(longitude >= 0.0 && longitude <= 360.0))
        return 1;
    const float lon = float(longitude), lat = float(latitude);
    if (NDread(lon, lat, info) != 0)
        return 1;

    for (int i = 0; i < n; ++i) {
        // NaN fails these comparisons and is marked missing too.
        const bool ok = s[i] >= 0 && s[i] <= 42 && t[i] >= -2.5 && t[i] <= 40 && p[i] >= 0 && p[i] <= 10000;
        // gamma doubles as the marker for samples to skip, so missing must be an ordinary number
        // other than 0.
        gamma[i] = dgLow[i] = dgHigh[i] = ok ? 0.0 : missing;
    }

    // Corners in the order south row (west, east), then north row (west, east).
    const int order[4] = {0, 2, 1, 3};
    const float west = info->cornerCoordinates[0];
    const float eastForDistance = west + 4.0f; // the stored east edge wraps to 0 in the last column
    const float south = info->cornerCoordinates[2], north = info->cornerCoordinates[3];
    const float cornerX[4] = {west, west, eastForDistance, eastForDistance};
    const float cornerY[4] = {south, north, south, north};

    int nearest = -1;
    float best = 0.0f;
    for (int c : order) {
        if (info->cornerLevelCounts[c] == 0)
            continue;
        const float dx = cornerX[c] - lon, dy = cornerY[c] - lat;
        const float d = dx * dx + dy * dy;
        // Squared distance in plain degrees; on a tie the corner earlier in the order is kept.
        if (nearest < 0 || d < best) {
            nearest = c;
            best = d;
        }
    }
    // The sample has no basin code of its own and borrows that of the nearest corner with data.
    // NDread has ensured there is one, so nearest is not -1.
    const int sampleOcean = info->cornerOceanCodes[nearest];

    auto fortranMod = [](float a, float b) { return (a == 0.0f || b == 0.0f) ? 0.0f : a - std::trunc(a / b) * b; };
    const float rx = std::fabs(fortranMod(lon, 4.0f)) / 4.0f;
    // The offset 80 makes the argument non-negative for accepted latitudes and, as a multiple of
    // 4, leaves the place within the cell unchanged.
    const float ry = std::fabs(fortranMod(lat + 80.0f, 4.0f)) / 4.0f;
    // Bilinear weights summing to 1. Longitude 13 and latitude 11 give rx = 0.25 and ry = 0.75, so
    // the north-west corner gets 0.5625 and the south-east one 0.0625.
    const float cornerWeight[4] = {(1 - rx) * (1 - ry), (1 - rx) * ry, rx * (1 - ry), rx * ry};

    for (int i = 0; i < n; ++i) {
        if (gamma[i] == missing)
            continue;
        const float s0 = float(s[i]), t0 = float(t[i]), p0 = float(p[i]);
        float sumGamma = 0, sumError = 0, sumWeight = 0, maxLow = 0, maxHigh = 0;
        float weights[4], values[4];
        int used = 0;
        for (int c : order) {
            const int levels = info->cornerLevelCounts[c];
            if (levels == 0)
                continue;
            const float* cs = info->cornerProfiles[0][c];
            const float* ct = info->cornerProfiles[1][c];
            const float* cg = info->cornerProfiles[2][c];
            const float* ca = info->cornerProfiles[3][c];
            const float* cp = info->pressures;
            // The small addition keeps a corner in play when the sample sits on a grid line: its
            // bilinear weight is 0, yet it may be the only one with data. A corner of another
            // basin has no share in the weighted means.
            float w = NDocean_test(lon, lat, sampleOcean, cornerX[c], cornerY[c], info->cornerOceanCodes[c], p0)
                ? cornerWeight[c] + 1e-6f
                : 0.0f;
            int k = -1;
            const float pns = NDdepth_ns(cs, ct, cp, levels, s0, t0, p0, k);
            float gc = 0, pth = 0, low = 0, high = 0;
            if (pns > -99.0f) {
                const int kk = NDindx(cp, levels, pns);
                if (kk < 0)
                    continue; // a surface outside the cast's pressures contributes nothing
                gc = NDgamma_qdr(cp[kk], cg[kk], ca[kk], cp[kk + 1], cg[kk + 1], pns);
                NDgamma_errors(cs, ct, cp, cg, ca, levels, s0, t0, p0, pns, kk, gc, pth, low, high);
            } else if (pns == outsideCast) {
                NDgoor(cs, ct, cp, cg, levels, s0, t0, p0, gc, pth, low, high);
                const float excess = gc - cg[levels - 1];
                // Extrapolation past the densest label fades out: an excess of 0.15 halves the
                // weight and 0.3 or more removes it. Labels from the light end keep their full
                // weight.
                if (excess > 0.0f)
                    w *= 1.0f - std::min(0.3f, excess) / 0.3f;
            } else {
                // Several crossings or an unusable cast give no single label, so the corner is
                // left out.
                continue;
            }
            // Also drops NaN, which would otherwise spoil all the sums.
            if (gc > 0.0f) {
                sumGamma += w * gc;
                sumError += w * pth;
                maxLow = std::max(maxLow, low);
                maxHigh = std::max(maxHigh, high);
                weights[used] = w;
                values[used] = gc;
                ++used;
                sumWeight += w;
            }
        }
        // Zero when no corner gave a label or all that did had weight 0; the sample then becomes
        // missing instead of dividing by zero.
        if (sumWeight != 0.0f) {
            const float g = sumGamma / sumWeight;
            const float e1 = sumError / sumWeight;
            float spread = 0;
            for (int u = 0; u < used; ++u)
                spread += weights[u] * std::fabs(values[u] - g);
            spread /= sumWeight;
            gamma[i] = g;
            // The largest single error counts, not the sum, and never less than 0.0005. The two
            // bars differ only through the crossing errors.
            dgLow[i] = std::max({0.0005f, e1, spread, maxLow});
            dgHigh[i] = std::max({0.0005f, e1, spread, maxHigh});
        } else {
            gamma[i] = dgLow[i] = dgHigh[i] = missing;
        }
    }
    // Success means the position was usable; single samples may still hold missing.
    return 0;
}
