/*
 * Evaluates seawater formulas as plain functions of pressure, temperature and salinity, and
 * differentiates sampled profiles. Constant coefficient tables are reduced by one shared
 * polynomial routine and then combined in salinity and pressure, with dbar turned into bar where a
 * fit is written in bar. Some results build on others: density inverts the specific volume, and
 * potential temperature integrates the lapse rate. Apart from the constant tables there is no
 * state, so calls may come in any order. The profile functions share one test of which samples
 * count as neighbours.
 */
#include "science/EOS80.h"

#include "util/QEL.h"
#include "science/TEOS10.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr double degToRad = 0.017453292519943295;

// Polynomial with coefficients in ascending powers.
template<std::size_t N> double horner(const double (&c)[N], double x)
{
    // Starts at the highest power and works down: {1, 2, 3} at x = 2 runs 3, then 3 * 2 + 2 = 8,
    // then 8 * 2 + 1 = 17. A one-entry table skips the loop and gives its constant.
    double r = c[N - 1];
    // The test decrements before the body runs, so c[0] is still added and the unsigned index
    // needs no comparison with a negative value.
    for (std::size_t i = N - 1; i-- > 0;)
        r = r * x + c[i];
    return r;
}

// Coefficients, ascending powers of t: Millero and Poisson 1981, Millero et al. 1980 (UNESCO Tech. Pap. 44, 1983).
const double rhoW[] = {999.842594, 6.793952e-2, -9.095290e-3, 1.001685e-4, -1.120083e-6, 6.536332e-9};
// These three enter EOS80 multiplied by s, s^1.5 and s^2 in turn, so at s = 0 only the table above
// remains.
const double rhoS1[] = {8.24493e-1, -4.0899e-3, 7.6438e-5, -8.2467e-7, 5.3875e-9};
const double rhoS15[] = {-5.72466e-3, 1.0227e-4, -1.6546e-6};
const double rhoS2 = 4.8314e-4;
// The k tables form the bulk modulus at zero pressure, the a tables its factor of P and the b
// tables its factor of P^2, with P in bar.
const double kW[] = {19652.21, 148.4206, -2.327105, 1.360477e-2, -5.155288e-5};
const double kS1[] = {54.6746, -0.603459, 1.09987e-2, -6.1670e-5};
const double kS15[] = {7.944e-2, 1.6483e-2, -5.3009e-4};
const double aW[] = {3.239908, 1.43713e-3, 1.16092e-4, -5.77905e-7};
const double aS1[] = {2.2838e-3, -1.0981e-5, -1.6078e-6};
const double aS15 = 1.91075e-4;
const double bW[] = {8.50935e-5, -6.12293e-6, 5.2787e-8};
const double bS1[] = {-9.9348e-7, 2.0816e-8, 9.1697e-10};

// Sound speed, rows by power of P (bar), ascending powers of t: Chen and Millero 1977 (UNESCO 1983).
const double cw0[] = {1402.388, 5.03711, -5.80852e-2, 3.3420e-4, -1.47800e-6, 3.1464e-9};
const double cw1[] = {0.153563, 6.8982e-4, -8.1788e-6, 1.3621e-7, -6.1185e-10};
const double cw2[] = {3.1260e-5, -1.7107e-6, 2.5974e-8, -2.5335e-10, 1.0405e-12};
const double cw3[] = {-9.7729e-9, 3.8504e-10, -2.3643e-12};
const double sa0[] = {1.389, -1.262e-2, 7.164e-5, 2.006e-6, -3.21e-8};
const double sa1[] = {9.4742e-5, -1.2580e-5, -6.4885e-8, 1.0507e-8, -2.0122e-10};
const double sa2[] = {-3.9064e-7, 9.1041e-9, -1.6002e-10, 7.988e-12};
const double sa3[] = {1.100e-10, 6.649e-12, -3.389e-13};
const double sb0[] = {-1.922e-2, -4.42e-5};
const double sb1[] = {7.3637e-5, 1.7945e-7};
// Unlike the tables above, this one is evaluated in P, not in t.
const double sd[] = {1.727e-3, -7.9836e-6};

// Specific heat, ascending powers of t: Millero et al. 1973, pressure terms of Fofonoff (UNESCO 1983).
const double cp0[] = {4217.4, -3.720283, 0.1412855, -2.654387e-3, 2.093236e-5};
const double cp0S1[] = {-7.643575, 0.1072763, -1.38385e-3};
const double cp0S15[] = {0.1770383, -4.07718e-3, 5.148e-5};
const double cp1P1[] = {-0.49592, 1.45747e-2, -3.13885e-4, 2.0357e-6, 1.7168e-8};
const double cp1P2[] = {2.4931e-4, -1.08645e-5, 2.87533e-7, -4.0027e-9, 2.2956e-11};
const double cp1P3[] = {-5.422e-8, 2.6380e-9, -6.5637e-11, 6.136e-13};
const double cp2SP1[] = {4.9247e-3, -1.28315e-4, 9.802e-7, 2.5941e-8, -2.9179e-10};
const double cp2S15P1[] = {-1.2331e-4, -1.517e-6, 3.122e-8};
const double cp2SP2[] = {-2.9558e-6, 1.17054e-7, -2.3905e-9, 1.8448e-11};
const double cp2S15P2 = 9.971e-8;
const double cp2SP3[] = {5.540e-10, -1.7682e-11, 3.513e-13};
// A single factor of t, so cpsw multiplies by t itself instead of calling horner.
const double cp2S15P3t = -1.4300e-12;

// Adiabatic lapse rate in deg C/dbar with p in dbar, ascending powers of t: Bryden 1973 (UNESCO 1983).
const double atgA[] = {3.5803e-5, 8.5258e-6, -6.836e-8, 6.6228e-10};
const double atgB[] = {1.8932e-6, -4.2393e-8};
const double atgC[] = {1.8741e-8, -6.7795e-10, 8.733e-12, -5.4481e-14};
const double atgD[] = {-1.1351e-10, 2.7759e-12};
const double atgE[] = {-4.6206e-13, 1.8676e-14, -2.1687e-16};

// Spiciness b[i][j] of pt^i (s - 35)^j: Flament 2002, Prog. Oceanogr. 54, table 1.
const double spice[6][5] = {
    {0, 7.7442e-01, -5.85e-03, -9.84e-04, -2.06e-04},
    {5.1655e-02, 2.034e-03, -2.742e-04, -8.5e-06, 1.36e-05},
    {6.64783e-03, -2.4681e-04, -1.428e-05, 3.337e-05, 7.894e-06},
    {-5.4023e-05, 7.326e-06, 7.0036e-06, -3.0412e-06, -1.0853e-06},
    {3.949e-07, -3.029e-08, -3.8209e-07, 1.0012e-07, 4.7133e-08},
    {-6.36e-10, -1.309e-09, 6.048e-09, -1.1409e-09, -6.676e-10},
};

bool isUsable(const double* v, const double* z, int j)
{
    return z[j] != QEL::missDOUBLE && v[j] != QEL::missDOUBLE;
}

bool isNeighbour(const double* v, const double* z, int i, int j)
{
    // Depths closer than 1e-10 count as equal, which keeps calDerivative from dividing by zero.
    // Sample i is not tested for missing values here; calDerivative does that before it searches.
    return isUsable(v, z, j) && std::fabs(z[j] - z[i]) >= 1e-10;
}

} // namespace

double EOS80(double p, double t, double s)
{
    const double P = 0.1 * p;
    // The absolute value keeps a slightly negative salinity from turning the whole result into
    // NaN.
    const double sr = std::sqrt(std::fabs(s));
    const double rho0 = horner(rhoW, t) + (horner(rhoS1, t) + horner(rhoS15, t) * sr + rhoS2 * s) * s;
    const double v0 = 1000.0 / rho0;
    // Within 1e-4 dbar of zero pressure the compression term is dropped and the bulk modulus need
    // not be evaluated.
    if (std::fabs(P) < 1e-5)
        return v0;
    const double k0 = horner(kW, t) + (horner(kS1, t) + horner(kS15, t) * sr) * s;
    const double a = horner(aW, t) + (horner(aS1, t) + aS15 * sr) * s;
    const double b = horner(bW, t) + horner(bS1, t) * s;
    const double k = k0 + (a + b * P) * P;
    return v0 * (1.0 - P / k);
}

double sigma(double p, double t, double s)
{
    // Volume in cm^3/g inverts to density: 0.97 gives 1030.93 kg/m^3 and so an anomaly of 30.93.
    return 1000.0 / EOS80(p, t, s) - 1000.0;
}

double v350p(double p)
{
    const double P = 0.1 * p;
    // With s and t fixed the bulk modulus is a plain quadratic in P. At p = 0 the result is
    // 0.972662; gvCalcVelocities subtracts this function from EOS80 to get its anomalies.
    return (1.0 - P / (21582.27 + 3.359406 * P + 5.03217e-5 * P * P)) * 9.72662e-4 * 1000.0;
}

double soundSpeed(double p, double t, double s)
{
    const double P = 0.1 * p;
    const double sr = std::sqrt(std::fabs(s));
    const double cw = ((horner(cw3, t) * P + horner(cw2, t)) * P + horner(cw1, t)) * P + horner(cw0, t);
    const double a = ((horner(sa3, t) * P + horner(sa2, t)) * P + horner(sa1, t)) * P + horner(sa0, t);
    const double b = horner(sb0, t) + horner(sb1, t) * P;
    const double d = horner(sd, P);
    return cw + (a + b * sr + d * s) * s;
}

double cpsw(double p, double t, double s)
{
    const double P = 0.1 * p;
    const double sr = std::sqrt(std::fabs(s));
    const double c0 = horner(cp0, t) + (horner(cp0S1, t) + horner(cp0S15, t) * sr) * s;
    const double c1 = ((horner(cp1P3, t) * P + horner(cp1P2, t)) * P + horner(cp1P1, t)) * P;
    const double a = (horner(cp2SP1, t) + horner(cp2S15P1, t) * sr) * s;
    const double b = (horner(cp2SP2, t) + cp2S15P2 * sr) * s;
    const double c = (horner(cp2SP3, t) + cp2S15P3t * t * sr) * s;
    // Neither pressure correction has a constant term, so at p = 0 both vanish and c0 alone
    // remains.
    const double c2 = ((c * P + b) * P + a) * P;
    return c0 + c1 + c2;
}

double adtg(double p, double t, double s)
{
    const double ds = s - 35.0;
    const double g = horner(atgA, t) + horner(atgB, t) * ds + (horner(atgC, t) + horner(atgD, t) * ds) * p
        + horner(atgE, t) * p * p;
    // Scaled to thousandths of a degree; theta multiplies by 0.001 to undo this, so the two
    // factors must change together.
    return 1000.0 * g;
}

double theta(double p, double t, double s, double pr)
{
    // One fourth-order Runge-Kutta step with Gill's constants from p to pr.
    const double h = pr - p;
    // The step h is negative when pr is the lower pressure, and the same formulas then carry the
    // water upwards.
    double xk = adtg(p, t, s) * h * 0.001;
    double tt = t + 0.5 * xk;
    double q = xk;
    double pp = p + 0.5 * h;
    xk = adtg(pp, tt, s) * h * 0.001;
    tt += 0.29289322 * (xk - q);
    // q carries a weighted mix of the earlier slopes into the next stage, so the order of these
    // updates of tt and q matters.
    q = 0.58578644 * xk + 0.121320344 * q;
    xk = adtg(pp, tt, s) * h * 0.001;
    tt += 1.707106781 * (xk - q);
    q = 3.414213562 * xk - 4.121320344 * q;
    pp += 0.5 * h;
    xk = adtg(pp, tt, s) * h * 0.001;
    // With pr equal to p every xk and q is zero and t comes back unchanged.
    return tt + (xk - 2.0 * q) / 6.0;
}

double tfreeze(double p, double s)
{
    return (-0.0575 + 1.710523e-3 * std::sqrt(std::fabs(s)) - 2.154996e-4 * s) * s - 7.53e-4 * p;
}

double spiciness(double pt, double s)
{
    const double ds = s - 35.0;
    double r = 0.0;
    // Each row is first reduced in s - 35, then the rows are nested in pt from the highest power
    // down. At s = 35 a row shrinks to its first entry, so pt = 0 gives 0 there.
    for (int i = 5; i >= 0; --i) {
        const double row = horner(spice[i], ds);
        r = r * pt + row;
    }
    return r;
}

double coriolis(double lat)
{
    // Negative in the southern hemisphere and zero at the equator, which callers that divide by it
    // must exclude.
    return 1.45842e-4 * std::sin(lat * degToRad);
}

double gravity(double lat)
{
    const double phi = std::fabs(lat) * degToRad;
    const double s1 = std::sin(phi);
    const double s2 = std::sin(2.0 * phi);
    return 9.780318 * (1.0 + 5.3024e-3 * s1 * s1 - 5.9e-6 * s2 * s2);
}

double calPressEOS80(double depth, double lat)
{
    if (depth == QEL::missDOUBLE)
        return QEL::missDOUBLE;
    const double x = std::sin(lat * degToRad);
    const double c = 1.0 - (5.92e-3 + 5.25e-3 * x * x);
    // Takes the smaller root of a quadratic, the one that is zero at depth 0. At the equator 1000
    // m gives about 1008 dbar.
    return (c - std::sqrt(c * c - 8.84e-6 * depth)) * 226244.3;
}

double calDepthEOS80(double p, double lat)
{
    const double x0 = std::sin(lat * degToRad);
    const double x = x0 * x0;
    const double num = (((-1.82e-15 * p + 2.279e-10) * p - 2.2512e-5) * p + 9.72659) * p;
    return num / (9.780318 * (1.0 + (5.2788e-3 + 2.36e-5 * x) * x) + 1.092e-6 * p);
}

double calPress(double depth, double lat)
{
    // The TEOS-10 functions take height, positive upwards, hence the changed sign.
    return TEOS10().gsw_p_from_z(-depth, lat, 0.0);
}

double calDepth(double p, double lat)
{
    return -TEOS10().gsw_z_from_p(p, lat, 0.0);
}

double decibarsFromDecibars(double p, double)
{
    return p;
}

double decibarsFromMeters(double depth, double lat)
{
    return TEOS10().gsw_p_from_z(-depth, lat, 0.0);
}

double decibarsFromFeet(double depth, double lat)
{
    return TEOS10().gsw_p_from_z(-0.3048 * depth, lat, 0.0);
}

double decibarsFromKPa(double value, double)
{
    return value * 0.1;
}

double decibarsFromPSI(double value, double)
{
    // Goes through bar: 100 psi are 6.89476 bar, or 68.9476 dbar.
    return value * 0.0689476 * 10.0;
}

int previousSampleID(int i, int, const double* v, const double* z)
{
    for (int j = i - 1; j >= 0; --j)
        if (isNeighbour(v, z, i, j))
            return j;
    return -1;
}

int nextSampleID(int i, int n, const double* v, const double* z)
{
    for (int j = i + 1; j < n; ++j)
        if (isNeighbour(v, z, i, j))
            return j;
    return -1;
}

void calDerivative(int n, const double* v, const double* z, double* dBack, double* dFwd, double fill)
{
    // Filling comes before any value is read, so the output arrays must not overlap v or z.
    for (int i = 0; i < n; ++i) {
        dBack[i] = fill;
        dFwd[i] = fill;
    }
    for (int i = 0; i < n; ++i) {
        if (!isUsable(v, z, i))
            continue;
        // Samples at the same depth are stepped over: with z = 0, 10, 10, 20 and v = 1, 2, 3, 5
        // the third sample pairs backwards with the first, giving (3 - 1) / 10 = 0.2.
        const int b = previousSampleID(i, n, v, z);
        if (b >= 0)
            dBack[i] = (v[i] - v[b]) / (z[i] - z[b]);
        const int f = nextSampleID(i, n, v, z);
        if (f >= 0)
            dFwd[i] = (v[f] - v[i]) / (z[f] - z[i]);
    }
}
