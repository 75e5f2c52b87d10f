/*
 * Computes the seawater carbonate system from a pair of measured quantities. Equilibrium constants
 * are built for one temperature, salinity and pressure, moved to a common pH scale, corrected for
 * pressure and then moved to the requested scale. With TA and DIC known, pH is found numerically
 * as the point where the model alkalinity equals TA, and the species follow from it in closed
 * form. The other solvers first derive the missing one of TA and DIC at the input conditions, then
 * run the TA and DIC solver at the output conditions. No mutable state is kept between calls.
 */
#include "science/OceanCarbonate.h"

#include <cmath>
#include <initializer_list>

// The header's extern declaration must be seen first, because a namespace-scope const otherwise
// gets internal linkage. The unit fits pressures in bar and volumes in cm^3/mol, as pressureFactor
// uses them.
const double RGasConstant = 83.14472;

namespace {

// K0 (Weiss 1974): A1..A3, B1..B3.
const double k0Weiss[] = {-60.2409, 93.4517, 23.3585, 0.023517, -0.023656, 0.0047036};
// K1, K2 total scale (Roy et al. 1993, DOE 1994): a1..a7, b1..b7.
const double k1Roy[] = {2.83655, -2307.1266, -1.5529413, -0.20760841, -4.0484, 0.08468345, -0.00654208};
const double k2Roy[] = {-9.226508, -3351.6106, -0.2005743, -0.106901773, -23.9722, 0.1130822, -0.00846934};
// K1, K2 seawater scale (Mehrbach et al. 1973 refitted by Dickson and Millero 1987): a1..a5, b1..b4.
const double k1Mehrbach[] = {3670.7, -62.008, 9.7944, -0.0118, 0.000116};
const double k2Mehrbach[] = {1394.7, 4.777, -0.0184, 0.000118};
// K1, K2 total scale (Lueker et al. 2000, Best Practices 2007): a1..a5, b1..b5.
const double k1Lueker[] = {3633.86, -61.2172, 9.6777, -0.011555, 0.0001152};
const double k2Lueker[] = {471.78, 25.929, -3.16967, -0.01781, 0.0001122};
// KW seawater scale (Millero 1995): a1..a7.
const double kwMillero[] = {148.9802, -13847.26, -23.6521, -5.977, 118.67, 1.0495, -0.01615};
// KB total scale (Dickson 1990): a1..a5, b1..b3, c1..c3, d1.
const double kbDickson[]
    = {-8966.90, -2890.53, -77.942, 1.728, -0.0996, 148.0248, 137.1942, 1.62142, -24.4344, -25.085, -0.2474, 0.053105};
// KS free scale (Dickson 1990): a1..a3, b1..b3, c1..c3, d1, e1.
const double ksDickson[] = {-4276.1, 141.328, -23.093, -13856, 324.57, -47.986, 35474, -771.54, 114.723, -2698, 1776};
// KP1, KP2 (a..g), KP3 (a, b, d..g) and KSi (a..i) seawater scale (Millero 1995, Yao and Millero 1995).
const double kp1Millero[] = {-4576.752, 115.54, -18.453, -106.736, 0.69171, -0.65643, -0.01844};
const double kp2Millero[] = {-8814.715, 172.1033, -27.927, -160.34, 1.3566, 0.37335, -0.05778};
const double kp3Millero[] = {-3070.75, -18.126, 17.27039, 2.81197, -44.99486, -0.09984};
const double ksiMillero[] = {-8904.2, 117.4, -19.334, -458.79, 3.5913, 188.74, -1.5998, -12.1652, 0.07871};
// log10 KCa and log10 KAr (Mucci 1983): 1..9.
const double kcaMucci[] = {-171.9065, -0.077993, 2839.319, 71.595, -0.77712, 0.0028426, 178.34, -0.07711, 0.0041249};
const double karMucci[] = {-171.945, -0.077993, 2903.293, 71.595, -0.068393, 0.0017276, 88.135, -0.10018, 0.0059415};

// Pressure corrections (Millero 1995): a0, a1, a2 of the volume change, b0, b1 of the compressibility.
enum PressureRow { prK1, prK2, prKW, prKS, prKF, prKB, prKP1, prKP2, prKP3, prKCa, prCount };
// Rows are indexed by PressureRow, so both lists must keep the same order. The last two columns
// are stored a thousand times too large, and pressureFactor divides them by 1000.
const double pressureMillero[prCount][5] = {
    {-25.5, 0.1271, 0, -3.08, 0.0877},          {-15.82, -0.0219, 0, 1.13, -0.1475},
    {-20.02, 0.1119, -0.001409, -5.13, 0.0794}, {-18.03, 0.0466, 0.000316, -4.53, 0.09},
    {-9.78, -0.009, -0.000942, -3.91, 0.054},   {-29.48, 0.1622, -0.002608, -2.84, 0},
    {-14.51, 0.1211, -0.000321, -2.67, 0.0427}, {-23.12, 0.1758, -0.002647, -5.15, 0.09},
    {-26.57, 0.202, -0.003042, -4.08, 0.0714},  {-48.76, 0.5304, 0, -11.76, 0.3692},
};

// Starts as all zeros with valid false, which is what a rejected set returns; callers test valid
// before they divide by a constant. Total concentrations are in mol/kg.
struct Constants
{
    double K0 = 0, K1 = 0, K2 = 0, KW = 0, KS = 0, KF = 0, KB = 0, KP1 = 0, KP2 = 0, KP3 = 0, KSi = 0, KCa = 0, KAr = 0;
    double TB = 0, TS = 0, TF = 0, TCa = 0;
    // Ratios of H between scales: total H is free H times freeToTot, or seawater-scale H times
    // swsToTot. The default of 1 means no shift in pH.
    double freeToTot = 1, swsToTot = 1;
    bool valid = false;
};

// Returns the factor that takes a constant from surface pressure to Pbar. For K1 at T = 0 and 400
// bar, dV is -25.5 and dK is -0.00308; the exponent is 0.449 - 0.011 = 0.438 and the factor about
// 1.55. a0Shift lets one table row serve two minerals: aragonite uses -48.76 + 2.8 = -45.96.
double pressureFactor(const double* c, double T, double Pbar, double RT, double a0Shift = 0.0)
{
    const double dV = c[0] + a0Shift + c[1] * T + c[2] * T * T;
    const double dK = (c[3] + c[4] * T) / 1000.0;
    return std::exp(-dV * Pbar / RT + 0.5 * dK * Pbar * Pbar / RT);
}

// Works in a fixed order: constants at surface pressure, then all acid constants except KS and KF
// to the seawater scale, then pressure, then the target scale. T is in deg C, P in dbar. S must
// not be negative because its square root is taken; only the set number is checked here, the
// solvers check the rest.
Constants equilibriumConstants(double P, double T, double S, int set, int scale)
{
    Constants c;
    if (set < 0 || set > 3)
        return c;
    ocsSWConstituents(S, c.TB, c.TS, c.TF, c.TCa);
    const double TK = T + 273.15;
    const double lnTK = std::log(TK);
    const double sqrtS = std::sqrt(S);
    // Ionic strength of seawater. For S = 35 this is 697.34 / 964.825 = 0.7228.
    const double I = 19.924 * S / (1000.0 - 1.005 * S);
    const double sqrtI = std::sqrt(I);
    // Logarithm of the factor from mol per kg of water to mol per kg of seawater. Adding it inside
    // an exponent multiplies the constant by that factor, 0.964825 at S = 35. Only fits given per
    // kg of water take it.
    const double toSeawater = std::log(1.0 - 0.001005 * S);

    const double T100 = TK / 100.0;
    const double* w = k0Weiss;
    c.K0 = std::exp(w[0] + w[1] / T100 + w[2] * std::log(T100) + S * (w[3] + w[4] * T100 + w[5] * T100 * T100));

    if (set == 0) {
        const double* a = k1Roy;
        const double* b = k2Roy;
        c.K1 = std::exp(a[0] + a[1] / TK + a[2] * lnTK + (a[3] + a[4] / TK) * sqrtS + a[5] * S + a[6] * S * sqrtS
                        + toSeawater);
        c.K2 = std::exp(b[0] + b[1] / TK + b[2] * lnTK + (b[3] + b[4] / TK) * sqrtS + b[5] * S + b[6] * S * sqrtS
                        + toSeawater);
    } else if (set == 1) {
        const double* a = k1Mehrbach;
        const double* b = k2Mehrbach;
        c.K1 = std::pow(10.0, -(a[0] / TK + a[1] + a[2] * lnTK + a[3] * S + a[4] * S * S));
        // This K2 fit has no lnTK term, so b[2] and b[3] belong to S and S squared. In set 3 the
        // same indices mean lnTK and S.
        c.K2 = std::pow(10.0, -(b[0] / TK + b[1] + b[2] * S + b[3] * S * S));
    } else if (set == 3) {
        const double* a = k1Lueker;
        const double* b = k2Lueker;
        c.K1 = std::pow(10.0, -(a[0] / TK + a[1] + a[2] * lnTK + a[3] * S + a[4] * S * S));
        c.K2 = std::pow(10.0, -(b[0] / TK + b[1] + b[2] * lnTK + b[3] * S + b[4] * S * S));
    }

    if (set == 2) {
        const double I2 = 0.7223 * S / 35.0;
        const double pK1
            = -126.3405 + 6320.18 / TK + 19.568 * lnTK + (19.894 - 840.39 / TK - 3.0189 * lnTK) * sqrtS + 0.00679 * S;
        const double pK2
            = -90.1833 + 5143.69 / TK + 14.613 * lnTK + (17.176 - 690.59 / TK - 2.6719 * lnTK) * sqrtS + 0.02169 * S;
        c.K1 = std::pow(10.0, -pK1);
        c.K2 = std::pow(10.0, -pK2);
        c.KW = std::pow(10.0, -(2.241 + 3441.0 / TK - 0.09415 * sqrtS));
        c.KB = std::pow(10.0, -(5.5076 + 1030.5 / TK - 0.015469 * S + 0.00015339 * S * S));
        c.KS = std::pow(10.0, -(647.58 / TK - 6.3451 + 0.019085 * TK - 0.5208 * std::sqrt(I2)));
        c.KF = std::exp(1590.2 / TK - 12.641 + 1.525 * std::sqrt(I2));
    } else {
        const double* a = kwMillero;
        c.KW = std::exp(a[0] + a[1] / TK + a[2] * lnTK + (a[3] + a[4] / TK + a[5] * lnTK) * sqrtS + a[6] * S);
        const double* b = kbDickson;
        c.KB = std::exp((b[0] + b[1] * sqrtS + b[2] * S + b[3] * S * sqrtS + b[4] * S * S) / TK + b[5] + b[6] * sqrtS
                        + b[7] * S + (b[8] + b[9] * sqrtS + b[10] * S) * lnTK + b[11] * sqrtS * TK);
        const double* s = ksDickson;
        c.KS = std::exp(s[0] / TK + s[1] + s[2] * lnTK + (s[3] / TK + s[4] + s[5] * lnTK) * sqrtI
                        + (s[6] / TK + s[7] + s[8] * lnTK) * I + s[9] / TK * I * sqrtI + s[10] / TK * I * I
                        + toSeawater);
        c.KF = std::exp(1590.2 / TK - 12.641 + 1.525 * sqrtI + toSeawater);
    }

    const double* p = kp1Millero;
    c.KP1 = std::exp(p[0] / TK + p[1] + p[2] * lnTK + (p[3] / TK + p[4]) * sqrtS + (p[5] / TK + p[6]) * S);
    p = kp2Millero;
    c.KP2 = std::exp(p[0] / TK + p[1] + p[2] * lnTK + (p[3] / TK + p[4]) * sqrtS + (p[5] / TK + p[6]) * S);
    p = kp3Millero;
    // KP3 has no lnTK term, so its coefficients after p[1] sit one index lower than those of KP1
    // and KP2.
    c.KP3 = std::exp(p[0] / TK + p[1] + (p[2] / TK + p[3]) * sqrtS + (p[4] / TK + p[5]) * S);
    p = ksiMillero;
    c.KSi = std::exp(p[0] / TK + p[1] + p[2] * lnTK + (p[3] / TK + p[4]) * sqrtI + (p[5] / TK + p[6]) * I
                     + (p[7] / TK + p[8]) * I * I + toSeawater);
    const double log10TK = std::log10(TK);
    p = kcaMucci;
    c.KCa = std::pow(10.0,
                     p[0] + p[1] * TK + p[2] / TK + p[3] * log10TK + (p[4] + p[5] * TK + p[6] / TK) * sqrtS + p[7] * S
                         + p[8] * S * sqrtS);
    p = karMucci;
    c.KAr = std::pow(10.0,
                     p[0] + p[1] * TK + p[2] / TK + p[3] * log10TK + (p[4] + p[5] * TK + p[6] / TK) * sqrtS + p[7] * S
                         + p[8] * S * sqrtS);

    // Everything onto the seawater scale before the pressure correction.
    double swsToTot = (1.0 + c.TS / c.KS) / (1.0 + c.TS / c.KS + c.TF / c.KF);
    // The K1 and K2 of set 1 are already on the seawater scale; dividing them would apply the
    // conversion twice.
    if (set != 1) {
        c.K1 /= swsToTot;
        c.K2 /= swsToTot;
    }
    c.KB /= swsToTot;

    // P is gauge pressure, so at 0 each factor would be exp(0) = 1 and the block can be skipped.
    if (P > 0.0) {
        // Ten dbar make one bar: 4000 dbar become 400 bar.
        const double Pbar = P / 10.0;
        const double RT = RGasConstant * TK;
        auto f = [&](int row, double shift = 0.0) { return pressureFactor(pressureMillero[row], T, Pbar, RT, shift); };
        c.K1 *= f(prK1);
        c.K2 *= f(prK2);
        c.KW *= f(prKW);
        c.KS *= f(prKS);
        c.KF *= f(prKF);
        c.KB *= f(prKB);
        // Silicate has no row of its own and borrows the one of boric acid.
        c.KSi *= f(prKB);
        c.KP1 *= f(prKP1);
        c.KP2 *= f(prKP2);
        c.KP3 *= f(prKP3);
        c.KCa *= f(prKCa);
        c.KAr *= f(prKCa, 2.8); // aragonite: the calcite volume change plus 2.8
    }

    // KS and KF have changed with pressure, so the ratio is computed again. Using the surface
    // value here would put the constants on the wrong scale at depth.
    swsToTot = (1.0 + c.TS / c.KS) / (1.0 + c.TS / c.KS + c.TF / c.KF);
    c.swsToTot = swsToTot;
    c.freeToTot = 1.0 + c.TS / c.KS;
    // A factor of 1 leaves the constants on the seawater scale. For the free scale the path goes
    // through the total scale: times swsToTot, then divided by freeToTot.
    double factor = 1.0;
    if (scale == QEL::pHTotal)
        factor = swsToTot;
    else if (scale == QEL::pHFree)
        factor = swsToTot / c.freeToTot;
    // K0, KCa and KAr involve no hydrogen ion and so have no pH scale, and KS and KF stay on the
    // free scale. None of these five may be multiplied here.
    c.K1 *= factor;
    c.K2 *= factor;
    c.KW *= factor;
    c.KB *= factor;
    c.KP1 *= factor;
    c.KP2 *= factor;
    c.KP3 *= factor;
    c.KSi *= factor;
    c.valid = true;
    return c;
}

// Alkalinity other than carbonate at H (mol/kg, scale of the constants).
double nonCarbonateAlkalinity(const Constants& c, double H, double TP, double TSi)
{
    const double borate = c.TB / (1.0 + H / c.KB);
    const double hydroxide = c.KW / H;
    const double H2 = H * H, H3 = H2 * H;
    const double k12 = c.KP1 * c.KP2, k123 = k12 * c.KP3;
    // Sums HPO4 plus twice PO4 minus H3PO4 over their common denominator. H2PO4 is the zero level
    // of alkalinity and adds nothing to the numerator, though its term KP1 * H2 remains in the
    // denominator.
    const double phosphate = TP * (k12 * H + 2.0 * k123 - H3) / (H3 + c.KP1 * H2 + k12 * H + k123);
    const double silicate = TSi / (1.0 + H / c.KSi);
    const double Hfree = H / c.freeToTot;
    const double bisulfate = c.TS / (1.0 + c.KS / Hfree);
    const double fluoride = c.TF / (1.0 + c.KF / Hfree);
    return borate + hydroxide + phosphate + silicate - Hfree - bisulfate - fluoride;
}

// Gives HCO3 plus twice CO3 for a fixed DIC, in the unit of DIC. The result runs from 0 at high H
// towards 2 * DIC at very low H. secondOfTAandDIC uses the reciprocal of this fraction to go from
// alkalinity back to DIC.
double carbonateAlkalinityFromDIC(const Constants& c, double H, double DIC)
{
    return DIC * (c.K1 * H + 2.0 * c.K1 * c.K2) / (H * H + c.K1 * H + c.K1 * c.K2);
}

// An absent nutrient counts as zero instead of failing the calculation; others go from umol/kg to
// mol/kg. The comparison is exact, so callers must pass the very same marker value.
double nutrient(double value, double missing)
{
    return value == missing ? 0.0 : value * 1e-6;
}

// Both limits are included. A NaN fails both comparisons and is therefore rejected.
bool inRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi;
}

bool conditionsInRange(double S, double T, double P)
{
    return inRange(S, 0, 42) && inRange(T, -2.5, 45) && inRange(P, 0, 15000);
}

// Resumable bracketed search for a zero of f over [lower, upper]: the state
// lives in the object, so two searches never interfere. Results of step():
// 1 evaluate f at x and call again, 2 converged, 3 no sign change found,
// 4 budget spent while narrowing a bracket.
class ZeroSearch
{
public:
    // A negative maxSteps counts by its size, and the budget is at least 2 because both interval
    // ends must be evaluated before a bracket can exist: 0 becomes 2 and -50 becomes 50.
    ZeroSearch(double lower, double upper, double tolerance, int maxSteps)
        : x1(lower), x2(upper), tol(tolerance), budget(std::abs(maxSteps) < 2 ? 2 : std::abs(maxSteps))
    {
    }

    // Call this once before step(). It asks for the lower end, whatever x held before, and that
    // evaluation already counts towards the budget.
    int start(double& x)
    {
        phase = StartA;
        x = x1;
        count = 1;
        return 1;
    }

    // x must still be the position that was last asked for and fx the value of f there, because
    // the bracket ends are recorded from x. On return x holds the next position or the root.
    int step(double& x, double fx)
    {
        // Tested in every phase, so a root lying exactly on an interval end or on a scan probe
        // ends the search at once. It also keeps exact zeros away from the sign tests below.
        if (std::fabs(fx) <= tol)
            return 2;
        switch (phase) {
        case StartA:
            fa = fx;
            a = x;
            phase = StartB;
            return ask(x, x2, 3);
        case StartB:
            fb = fx;
            b = x;
            if (std::signbit(fa) != std::signbit(fb))
                return beginNarrowing(x);
            phase = Scan;
            spacing = x2 - x1;
            probe = 1;
            prevX = x1;
            prevF = fa;
            // Both ends have the same sign, so the inside is scanned for a pair of roots, starting
            // at the middle: 8 for the interval 6 to 10.
            return ask(x, x1 + spacing / 2.0, 3);
        case Scan:
            if (std::signbit(fx) != std::signbit(prevF)) {
                a = prevX;
                fa = prevF;
                b = x;
                fb = fx;
                return beginNarrowing(x);
            }
            prevX = x;
            prevF = fx;
            return nextProbe(x);
        case Narrow:
            return narrow(x, fx);
        }
        return 2;
    }

private:
    enum Phase { StartA, StartB, Scan, Narrow };

    int ask(double& x, double next, int exhausted)
    {
        if (count >= budget)
            return exhausted; // x keeps the last evaluated position
        ++count;
        x = next;
        return 1;
    }

    // Probes the odd multiples of ever smaller spacings, compared with the previous probe of the level.
    int nextProbe(double& x)
    {
        probe += 2;
        double half = spacing / 2.0;
        if (x1 + probe * half >= x2) {
            spacing = half;
            half = spacing / 2.0;
            probe = 1;
            // Each level starts again from the lower end. All values seen so far share one sign,
            // so a change shows up at the first probe that differs.
            prevX = x1;
            prevF = fa;
            // The spacing has become too small to move away from x1, so no finer level exists.
            if (!(x1 + half > x1))
                return 3;
        }
        return ask(x, x1 + probe * half, 3);
    }

    int beginNarrowing(double& x)
    {
        phase = Narrow;
        secantMode = false;
        return narrowFromEnds(x);
    }

    // A secant step through both bracket ends, starting from the end with the smaller |f|.
    int narrowFromEnds(double& x)
    {
        const bool aBetter = std::fabs(fa) <= std::fabs(fb);
        lastX = aBetter ? a : b;
        lastF = aBetter ? fa : fb;
        const double otherX = aBetter ? b : a, otherF = aBetter ? fb : fa;
        bestEndF = std::fabs(lastF);
        return secantStep(x, lastX, lastF, otherX, otherF);
    }

    // The step starts at x0 along the line through (x0, f0) and (xo, fo). Equal or overflowing
    // values give no usable step and fall back to bisection.
    int secantStep(double& x, double x0, double f0, double xo, double fo)
    {
        double dx = (fo != f0) ? -f0 * (xo - x0) / (fo - f0) : 0.0;
        if (dx == 0.0 || !std::isfinite(dx))
            return bisect(x);
        double next = x0 + dx;
        // A step too small to change x0 would evaluate the same point again, so it is doubled
        // until x moves. At x0 = 8 a step of 1e-16 needs four doublings, to 1.6e-15. dx is nonzero
        // and finite here, so the loop ends.
        while (next == x0) {
            dx *= 2.0;
            next = x0 + dx;
        }
        const double lo = std::fmin(a, b), hi = std::fmax(a, b);
        // The new point must lie strictly inside the bracket, otherwise the sign change could be
        // lost. The negated form also sends a NaN to bisection.
        if (!(next > lo && next < hi))
            return bisect(x);
        secantMode = true;
        return ask(x, next, 4);
    }

    int bisect(double& x)
    {
        const double mid = 0.5 * (a + b);
        const double lo = std::fmin(a, b), hi = std::fmax(a, b);
        // No double lies between the ends any more, so the bracket cannot shrink. The end with the
        // smaller |f| is then reported as converged even if |f| is still above the tolerance.
        if (!(mid > lo && mid < hi)) {
            x = std::fabs(fa) <= std::fabs(fb) ? a : b;
            return 2;
        }
        secantMode = false;
        bisected = true;
        return ask(x, mid, 4);
    }

    // The new point replaces the end whose sign it shares, so a and b always enclose a sign
    // change. After a bisection comes a secant through the ends; after a secant step the next move
    // depends on how well it did.
    int narrow(double& x, double fx)
    {
        if (std::signbit(fx) == std::signbit(fa)) {
            a = x;
            fa = fx;
        } else {
            b = x;
            fb = fx;
        }
        if (bisected) {
            bisected = false;
            return narrowFromEnds(x);
        }
        // Secant steps continue only while each at least halves |f|. From 0.002 a result of 0.0009
        // goes on with the last two points, while 0.0015 leads to a bisection, which guarantees
        // that the bracket shrinks.
        if (secantMode && std::fabs(fx) <= 0.5 * bestEndF) {
            const double px = lastX, pf = lastF;
            lastX = x;
            lastF = fx;
            bestEndF = std::fabs(fx);
            return secantStep(x, x, fx, px, pf);
        }
        return bisect(x);
    }

    double x1, x2, tol;
    int budget;
    int count = 0;
    Phase phase = StartA;
    double a = 0, b = 0, fa = 0, fb = 0;
    double spacing = 0, prevX = 0, prevF = 0;
    int probe = 1;
    double lastX = 0, lastF = 0, bestEndF = 0;
    bool secantMode = false, bisected = false;
};

// pH (on the constants' scale) at which the model alkalinity equals TA; the
// carbonate part comes from the given functor of H.
template<typename CarbonateAlk>
bool solvePH(double TA, const Constants& c, double TP, double TSi, CarbonateAlk carbonate, double& pH)
{
    // The root is sought in pH between 6 and 10, not in H, which spans four powers of ten there.
    // The tolerance is in mol/kg of alkalinity, tiny against a typical TA of about 0.0023.
    ZeroSearch search(6.0, 10.0, 1e-16, 100);
    double x = 8.0;
    int status = search.start(x);
    int evaluations = 0;
    while (status == 1 && evaluations < 100) {
        const double H = std::pow(10.0, -x);
        // Zero where the modelled alkalinity matches TA. Everything here is in mol/kg, so callers
        // convert from umol/kg first.
        const double f = TA - (carbonate(H) + nonCarbonateAlkalinity(c, H, TP, TSi));
        ++evaluations;
        status = search.step(x, f);
    }
    // Status 3 or 4, or a request for one more evaluation, counts as failure, and pH is left
    // untouched.
    if (status != 2)
        return false;
    pH = x;
    return true;
}

void setMissing(double missing, std::initializer_list<double*> results)
{
    for (double* r : results)
        *r = missing;
}

} // namespace

// The totals are proportional to salinity, with the coefficients valid at S = 35. At S = 17.5 each
// is half, so TB is 0.000208 mol/kg.
void ocsSWConstituents(double S, double& TB, double& TS, double& TF, double& TCa)
{
    TB = 0.000416 * S / 35.0;
    TS = 0.02824 * S / 35.0;
    TF = 0.00007 * S / 35.0;
    TCa = 0.01028 * S / 35.0;
}

void ocsEquConst(double P, double T, double S, double& K0, double& K1, double& K2, double& KW, double& KS, double& KF,
                 double& KB, double& KP1, double& KP2, double& KP3, double& KSi, double& KCa, double& KAr,
                 QEL::CO2EquConstants set, QEL::pH_Scale scale)
{
    const Constants c = equilibriumConstants(P, T, S, set, scale);
    K0 = c.K0;
    K1 = c.K1;
    K2 = c.K2;
    KW = c.KW;
    KS = c.KS;
    KF = c.KF;
    KB = c.KB;
    KP1 = c.KP1;
    KP2 = c.KP2;
    KP3 = c.KP3;
    KSi = c.KSi;
    KCa = c.KCa;
    KAr = c.KAr;
}

double ocsConvertedPH(double P, double T, double S, double pH, QEL::pH_Scale from, QEL::pH_Scale to,
                      QEL::CO2EquConstants set)
{
    // Equal scales return before any constant is computed, so the pH comes back exactly as given.
    if (from == to)
        return pH;
    // Only the scale ratios of c are used, and they do not depend on the scale requested here.
    const Constants c = equilibriumConstants(P, T, S, set, QEL::pHSeawater);
    const double TK = T + 273.15;
    // Activity coefficient of hydrogen linking the NBS and seawater scales. At 25 deg C and S = 35
    // it is about 0.713, which puts the NBS pH about 0.147 above the seawater pH.
    const double fH = 1.2948 - 0.002036 * TK + (0.0004607 - 0.000001475 * TK) * S * S;
    // Gives the pH on a scale minus the pH on the total scale, hence 0 for total. Subtracting the
    // offset of the source and adding that of the target converts between two scales by way of
    // total.
    auto offset = [&](QEL::pH_Scale scale) {
        switch (scale) {
        case QEL::pHSeawater:
            return std::log10(c.swsToTot);
        case QEL::pHFree:
            return std::log10(c.freeToTot);
        case QEL::pHNBS:
            return std::log10(c.swsToTot) - std::log10(fH);
        default:
            return 0.0;
        }
    };
    return pH - offset(from) + offset(to);
}

// B and delta are virial coefficients in cm^3/mol, and 1.01325 is one atmosphere in bar. At 25 deg
// C, B + 2 * delta is about -78.2 and the factor about 1.0032, so pCO2 slightly exceeds fCO2.
double ocsFugacity2pCO2Factor(double T)
{
    const double TK = T + 273.15;
    const double B = -1636.75 + 12.0408 * TK - 0.0327957 * TK * TK + 0.0000316528 * TK * TK * TK;
    const double delta = 57.7 - 0.118 * TK;
    return 1.0 / std::exp((B + 2.0 * delta) * 1.01325 / (RGasConstant * TK));
}

bool ocsPrmsFromTADIC(double TA, double DIC, double phosphate, double silicate, double P, double T, double S,
                      double missing, double& pH, double& fCO2, double& pCO2, double& CO2, double& HCO3, double& CO3,
                      double& omegaCalcite, double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    // Done before the first check, so every early return leaves a complete set of missing values.
    // Inputs are passed by value, so a caller may reuse an input variable as a result.
    setMissing(missing, {&pH, &fCO2, &pCO2, &CO2, &HCO3, &CO3, &omegaCalcite, &omegaAragonite});
    if (!inRange(TA, 0, 4000) || !inRange(DIC, 0, 4000) || !conditionsInRange(S, T, P))
        return false;
    const Constants c = equilibriumConstants(P, T, S, set, outScale);
    if (!c.valid)
        return false;
    const double TP = nutrient(phosphate, missing), TSi = nutrient(silicate, missing);
    const double ta = TA * 1e-6, dic = DIC * 1e-6;
    double root = 0.0;
    if (!solvePH(
            ta, c, TP, TSi, [&](double H) { return carbonateAlkalinityFromDIC(c, H, dic); }, root))
        return false;
    const double H = std::pow(10.0, -root);
    // Kept in mol/kg, since both K0 and the solubility products need that unit; only the results
    // are scaled to umol/kg.
    const double co2 = dic / (1.0 + c.K1 / H + c.K1 * c.K2 / (H * H));
    const double co3 = dic / (1.0 + H / c.K2 + H * H / (c.K1 * c.K2));
    pH = root;
    CO2 = co2 * 1e6;
    HCO3 = dic / (1.0 + H / c.K1 + c.K2 / H) * 1e6;
    CO3 = co3 * 1e6;
    // Dividing by K0 gives atm, and 1e6 turns that into uatm.
    fCO2 = co2 / c.K0 * 1e6;
    pCO2 = fCO2 * ocsFugacity2pCO2Factor(T);
    omegaCalcite = co3 * c.TCa / c.KCa;
    omegaAragonite = co3 * c.TCa / c.KAr;
    return true;
}

// The first stage of the pH-based solvers: TA from DIC or DIC from TA at the input conditions.
static bool secondOfTAandDIC(bool fromTA, double given, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale,
                             double phosphate, double silicate, double S, double missing, QEL::CO2EquConstants set,
                             double& other)
{
    // The pH is moved to the total scale so that it matches the constants requested on the next
    // line, whatever scale the caller measured on.
    const double pHTot = ocsConvertedPH(PIn, TIn, S, pHIn, inScale, QEL::pHTotal, set);
    const Constants c = equilibriumConstants(PIn, TIn, S, set, QEL::pHTotal);
    if (!c.valid)
        return false;
    const double H = std::pow(10.0, -pHTot);
    const double TP = nutrient(phosphate, missing), TSi = nutrient(silicate, missing);
    const double nonCarbonate = nonCarbonateAlkalinity(c, H, TP, TSi);
    if (fromTA) {
        const double r1 = c.K1 / H, r2 = c.K1 * c.K2 / (H * H);
        // Removes the non-carbonate share from TA, then divides by the mean charge per DIC
        // molecule. A TA below that share gives a negative DIC, which the range check in
        // ocsPrmsFromTADIC later rejects.
        other = (given * 1e-6 - nonCarbonate) * (1.0 + r1 + r2) / (r1 + 2.0 * r2) * 1e6;
    } else {
        other = (carbonateAlkalinityFromDIC(c, H, given * 1e-6) + nonCarbonate) * 1e6;
    }
    return std::isfinite(other);
}

bool ocsPrmsFromTApH(double TA, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale, double phosphate,
                     double silicate, double POut, double TOut, double S, double missing, double& pH, double& fCO2,
                     double& pCO2, double& CO2, double& HCO3, double& CO3, double& DIC, double& omegaCalcite,
                     double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    setMissing(missing, {&pH, &fCO2, &pCO2, &CO2, &HCO3, &CO3, &DIC, &omegaCalcite, &omegaAragonite});
    if (!inRange(TA, 0, 4000) || !inRange(pHIn, 5, 9) || !conditionsInRange(S, TOut, POut)
        || !conditionsInRange(S, TIn, PIn))
        return false;
    // TA and DIC per kg do not change with temperature or pressure, unlike pH and fCO2. That is
    // why DIC is derived at the input conditions and carried to the output conditions.
    double dic = 0.0;
    if (!secondOfTAandDIC(true, TA, pHIn, PIn, TIn, inScale, phosphate, silicate, S, missing, set, dic))
        return false;
    if (!ocsPrmsFromTADIC(TA, dic, phosphate, silicate, POut, TOut, S, missing, pH, fCO2, pCO2, CO2, HCO3, CO3,
                          omegaCalcite, omegaAragonite, set, outScale))
        return false; // a failed second stage leaves no half result
    DIC = dic;
    return true;
}

bool ocsPrmsFromDICpH(double DIC, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale, double phosphate,
                      double silicate, double POut, double TOut, double S, double missing, double& pH, double& fCO2,
                      double& pCO2, double& CO2, double& HCO3, double& CO3, double& TA, double& omegaCalcite,
                      double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    setMissing(missing, {&pH, &fCO2, &pCO2, &CO2, &HCO3, &CO3, &TA, &omegaCalcite, &omegaAragonite});
    if (!inRange(DIC, 0, 4000) || !inRange(pHIn, 5, 9) || !conditionsInRange(S, TOut, POut)
        || !conditionsInRange(S, TIn, PIn))
        return false;
    double ta = 0.0;
    if (!secondOfTAandDIC(false, DIC, pHIn, PIn, TIn, inScale, phosphate, silicate, S, missing, set, ta))
        return false;
    // The derived TA has to pass the 0 to 4000 check of this call, so an extreme pH can still fail
    // here. TA is stored only after success.
    if (!ocsPrmsFromTADIC(ta, DIC, phosphate, silicate, POut, TOut, S, missing, pH, fCO2, pCO2, CO2, HCO3, CO3,
                          omegaCalcite, omegaAragonite, set, outScale))
        return false;
    TA = ta;
    return true;
}

bool ocsPrmsFromTAfCO2(double TA, double fCO2In, double PIn, double TIn, double phosphate, double silicate, double POut,
                       double TOut, double S, double missing, double& pH, double& fCO2, double& pCO2, double& CO2,
                       double& HCO3, double& CO3, double& DIC, double& omegaCalcite, double& omegaAragonite,
                       QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    setMissing(missing, {&pH, &fCO2, &pCO2, &CO2, &HCO3, &CO3, &DIC, &omegaCalcite, &omegaAragonite});
    if (!inRange(TA, 0, 4000) || !inRange(fCO2In, 0, 10000) || !conditionsInRange(S, TOut, POut)
        || !conditionsInRange(S, TIn, PIn))
        return false;
    const Constants c = equilibriumConstants(PIn, TIn, S, set, QEL::pHTotal);
    if (!c.valid)
        return false;
    const double TP = nutrient(phosphate, missing), TSi = nutrient(silicate, missing);
    // Dissolved CO2 is fixed by fCO2 alone, so the carbonate functor below scales with it and
    // needs no DIC.
    const double co2 = c.K0 * fCO2In * 1e-6;
    double root = 0.0;
    auto carbonate = [&](double H) { return co2 * (c.K1 / H + 2.0 * c.K1 * c.K2 / (H * H)); };
    if (!solvePH(TA * 1e-6, c, TP, TSi, carbonate, root))
        return false;
    // The root is a total-scale pH at the input conditions, so it is passed on as if measured. The
    // solver called here accepts pH 5 to 9, so a root above 9 ends as a failure.
    return ocsPrmsFromTApH(TA, root, PIn, TIn, QEL::pHTotal, phosphate, silicate, POut, TOut, S, missing, pH, fCO2,
                           pCO2, CO2, HCO3, CO3, DIC, omegaCalcite, omegaAragonite, set, outScale);
}

bool ocsPrmsFromDICfCO2(double DIC, double fCO2In, double PIn, double TIn, double phosphate, double silicate,
                        double POut, double TOut, double S, double missing, double& pH, double& fCO2, double& pCO2,
                        double& CO2, double& HCO3, double& CO3, double& TA, double& omegaCalcite,
                        double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    setMissing(missing, {&pH, &fCO2, &pCO2, &CO2, &HCO3, &CO3, &TA, &omegaCalcite, &omegaAragonite});
    if (!inRange(fCO2In, 0, 10000) || !inRange(DIC, 0, 4000) || !conditionsInRange(S, TOut, POut)
        || !conditionsInRange(S, TIn, PIn))
        return false;
    const Constants c = equilibriumConstants(PIn, TIn, S, set, QEL::pHTotal);
    if (!c.valid || DIC <= 0.0)
        return false;
    // Share of DIC present as dissolved CO2; both parts are in umol/kg. With K0 = 0.03, 400 uatm
    // and DIC 2000 it is 12 / 2000 = 0.006. A share of 1 or more leaves nothing for the ions and
    // has no solution.
    const double u = c.K0 * fCO2In / DIC;
    if (u >= 1.0)
        return false;
    // Positive root of (1 - u) * H^2 - u * K1 * H - u * K1 * K2 = 0, which follows from u = H^2 /
    // (H^2 + K1 * H + K1 * K2). No iteration is needed because alkalinity does not enter.
    const double H
        = (u * c.K1 + std::sqrt(u * u * c.K1 * c.K1 + 4.0 * (1.0 - u) * u * c.K1 * c.K2)) / (2.0 * (1.0 - u));
    // An fCO2 of 0 gives u = 0 and H = 0, which has no logarithm.
    if (!(H > 0.0))
        return false;
    return ocsPrmsFromDICpH(DIC, -std::log10(H), PIn, TIn, QEL::pHTotal, phosphate, silicate, POut, TOut, S, missing,
                            pH, fCO2, pCO2, CO2, HCO3, CO3, TA, omegaCalcite, omegaAragonite, set, outScale);
}

bool ocsPrmsFromfCO2pH(double fCO2In, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale, double phosphate,
                       double silicate, double POut, double TOut, double S, double missing, double& pH, double& fCO2,
                       double& pCO2, double& CO2, double& HCO3, double& CO3, double& DIC, double& TA,
                       double& omegaCalcite, double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    setMissing(missing, {&pH, &fCO2, &pCO2, &CO2, &HCO3, &CO3, &DIC, &TA, &omegaCalcite, &omegaAragonite});
    if (!inRange(fCO2In, 0, 10000) || !inRange(pHIn, 5, 9) || !conditionsInRange(S, TOut, POut)
        || !conditionsInRange(S, TIn, PIn))
        return false;
    const Constants c = equilibriumConstants(PIn, TIn, S, set, inScale);
    if (!c.valid)
        return false;
    const double H = std::pow(10.0, -pHIn);
    // Scales dissolved CO2 up to all three carbonate species. fCO2 in uatm makes the result
    // umol/kg, the unit the next solver expects; a value above 4000 is refused there.
    const double dic = c.K0 * fCO2In * (H * H + c.K1 * H + c.K1 * c.K2) / (H * H);
    double ta = missing;
    if (!ocsPrmsFromDICpH(dic, pHIn, PIn, TIn, inScale, phosphate, silicate, POut, TOut, S, missing, pH, fCO2, pCO2,
                          CO2, HCO3, CO3, ta, omegaCalcite, omegaAragonite, set, outScale))
        return false;
    // DIC and TA are handed out only now, so after a failed second stage both still hold the
    // missing value.
    DIC = dic;
    TA = ta;
    return true;
}
