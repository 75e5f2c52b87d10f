#include "science/TEOS10.h"

#include "util/QEL.h"
#include "science/TEOS10Coefficients.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace TEOS10Coef;

namespace {

constexpr double miss = QEL::missDOUBLE;
constexpr double deg2rad = 3.14159265358979323846 / 180.0;

// A term table regrouped by powers for nested (Horner) evaluation: c[i][j][k] multiplies x^i y^j z^k. The
// evaluators below unroll over it at compile time, so each of the table's terms costs one multiply and one add
// and no power is formed twice.
struct PowerGrid
{
    double c[8][8][8] {};
    bool has[8][8][8] {};

    // Highest power present, -1 for none: of z in row (i, j), of y under x^i, of x.
    constexpr int topK(int i, int j) const
    {
        for (int k = 7; k >= 0; --k)
            if (has[i][j][k])
                return k;
        return -1;
    }
    constexpr int topJ(int i) const
    {
        for (int j = 7; j >= 0; --j)
            if (topK(i, j) >= 0)
                return j;
        return -1;
    }
    constexpr int topI() const
    {
        for (int i = 7; i >= 0; --i)
            if (topJ(i) >= 0)
                return i;
        return -1;
    }
    // Tables in x and y only: highest power of x in the coefficient of y^j, and highest power of y.
    constexpr int topIOfJ(int j) const
    {
        for (int i = 7; i >= 0; --i)
            if (has[i][j][0])
                return i;
        return -1;
    }
    constexpr int topJOfXY() const
    {
        for (int j = 7; j >= 0; --j)
            if (topIOfJ(j) >= 0)
                return j;
        return -1;
    }
    constexpr int bottomJOfXY() const
    {
        for (int j = 0; j < 8; ++j)
            if (topIOfJ(j) >= 0)
                return j;
        return -1;
    }
};

template<size_t N> constexpr void addTerms(PowerGrid& grid, const Term (&terms)[N])
{
    for (const Term& t : terms) {
        grid.c[t.i][t.j][t.k] += t.c;
        grid.has[t.i][t.j][t.k] = true;
    }
}

// The sum of the tables as one polynomial.
template<size_t... N> constexpr PowerGrid gridOf(const Term (&... tables)[N])
{
    PowerGrid grid;
    (addTerms(grid, tables), ...);
    return grid;
}

// Row (i, j) in z, Horner from power k up.
template<const PowerGrid& G, int i, int j, int k = 0> inline double inZ(double z)
{
    constexpr double c = G.c[i][j][k];
    if constexpr (k == G.topK(i, j))
        return c;
    else if constexpr (G.has[i][j][k])
        return c + z * inZ<G, i, j, k + 1>(z);
    else
        return z * inZ<G, i, j, k + 1>(z);
}

// The coefficient of x^i, Horner in y from power j up.
template<const PowerGrid& G, int i, int j = 0> inline double inYZ(double y, double z)
{
    if constexpr (j == G.topJ(i))
        return inZ<G, i, j>(z);
    else if constexpr (G.topK(i, j) >= 0)
        return inZ<G, i, j>(z) + y * inYZ<G, i, j + 1>(y, z);
    else
        return y * inYZ<G, i, j + 1>(y, z);
}

// The whole polynomial, Horner in x outermost.
template<const PowerGrid& G, int i = 0> inline double nested(double x, double y, double z)
{
    if constexpr (i == G.topI())
        return inYZ<G, i>(y, z);
    else if constexpr (G.topJ(i) >= 0)
        return inYZ<G, i>(y, z) + x * nested<G, i + 1>(x, y, z);
    else
        return x * nested<G, i + 1>(x, y, z);
}

// A polynomial in x and y as one in y whose coefficients are formed once for a given x (one salinity), for
// functions that evaluate it at several temperatures. The temperature steps of the Newton iterations wait on
// each evaluation, so the polynomial in y is evaluated in Estrin's form, whose chain of dependent operations is
// about half as long as Horner's.
template<const PowerGrid& G> class PolynomialInY
{
public:
    explicit PolynomialInY(double x) { fill(x); }
    double operator()(double y) const
    {
        const double y2 = y * y;
        return timesPower<bottom>(estrin<bottom, top>(y, y2, y2 * y2), y);
    }

private:
    static constexpr int top = G.topJOfXY();
    static constexpr int bottom = G.bottomJOfXY();

    template<int j, int i = 0> static double inX(double x)
    {
        constexpr double c = G.c[i][j][0];
        if constexpr (i == G.topIOfJ(j))
            return c;
        else if constexpr (G.has[i][j][0])
            return c + x * inX<j, i + 1>(x);
        else
            return x * inX<j, i + 1>(x);
    }
    template<int j = bottom> void fill(double x)
    {
        if constexpr (G.topIOfJ(j) >= 0)
            p[j] = inX<j>(x);
        else
            p[j] = 0.0;
        if constexpr (j < top)
            fill<j + 1>(x);
    }
    // p[lo] + p[lo + 1] y + ... + p[hi] y^(hi - lo), in halves of powers of two.
    template<int lo, int hi> double estrin(double y, double y2, double y4) const
    {
        constexpr int n = hi - lo + 1;
        static_assert(n >= 1 && n <= 8, "at most eight powers of y");
        if constexpr (n == 1)
            return p[lo];
        else if constexpr (n == 2)
            return p[lo] + y * p[hi];
        else if constexpr (n <= 4)
            return estrin<lo, lo + 1>(y, y2, y4) + y2 * estrin<lo + 2, hi>(y, y2, y4);
        else
            return estrin<lo, lo + 3>(y, y2, y4) + y4 * estrin<lo + 4, hi>(y, y2, y4);
    }
    template<int n> static double timesPower(double value, double y)
    {
        if constexpr (n == 0)
            return value;
        else
            return timesPower<n - 1>(value * y, y);
    }

    double p[8];
};

constexpr PowerGrid entropyPartGrid = gridOf(entropy_part_w, entropy_part_s);
constexpr PowerGrid entropyPartZeropGrid = gridOf(entropy_part_zerop_w, entropy_part_zerop_s);
constexpr PowerGrid gibbsPt0Pt0Grid = gridOf(gibbs_pt0_pt0_w, gibbs_pt0_pt0_s);
constexpr PowerGrid potEnthalpyGrid = gridOf(potEnthalpy);
constexpr PowerGrid gibbs000Grid = gridOf(gibbs000_w, gibbs000_s);
constexpr PowerGrid gibbs000LogGrid = gridOf(gibbs000_slog);
constexpr PowerGrid gibbs100Grid = gridOf(gibbs100_s);
constexpr PowerGrid gibbs100LogGrid = gridOf(gibbs100_slog);
constexpr PowerGrid gibbs010Grid = gridOf(gibbs010_w, gibbs010_s);
constexpr PowerGrid gibbs010LogGrid = gridOf(gibbs010_slog);
constexpr PowerGrid gibbs001Grid = gridOf(gibbs001_w, gibbs001_s);
constexpr PowerGrid gibbs020Grid = gridOf(gibbs020_w, gibbs020_s);
constexpr PowerGrid gibbs101Grid = gridOf(gibbs101_s);
constexpr PowerGrid gibbs011Grid = gridOf(gibbs011_w, gibbs011_s);
constexpr PowerGrid gibbs002Grid = gridOf(gibbs002_w, gibbs002_s);
constexpr PowerGrid ctFreezingGrid = gridOf(ctFreezing);
constexpr PowerGrid brineEstimateGrid = gridOf(brineEstimate);
constexpr PowerGrid condStartPGrid = gridOf(cond_start_p);
constexpr PowerGrid condStartQGrid = gridOf(cond_start_q);
constexpr PowerGrid condStartSGrid = gridOf(cond_start_s);
constexpr PowerGrid condStartUGrid = gridOf(cond_start_u);
constexpr PowerGrid latentEvapGrid = gridOf(latentEvap);
constexpr PowerGrid latentMeltingGrid = gridOf(latentMelting);
constexpr PowerGrid spiciness0Grid = gridOf(spiciness0);
constexpr PowerGrid spiciness1Grid = gridOf(spiciness1);
constexpr PowerGrid spiciness2Grid = gridOf(spiciness2);

// The Gibbs function's derivatives at one (SA, t, p), sharing the reduced variables; g<salinity><temperature>
// <pressure> is the derivative of those orders, pressure derivatives per Pa.
class GibbsPoint
{
public:
    GibbsPoint(double SA, double t, double p)
        : salty(SA > 0), x(std::sqrt(TEOS10Coef::gsw_sfac * SA)), y(t * 0.025), z(p * 1e-4),
          lnx(salty ? std::log(x) : 0.0)
    {
    }
    double g000() const
    {
        const double g = nested<gibbs000Grid>(x, y, z);
        return salty ? g + nested<gibbs000LogGrid>(x, y, z) * lnx : g;
    }
    double g100() const
    {
        if (!salty)
            return 0.0;
        return 0.5 * TEOS10Coef::gsw_sfac * (nested<gibbs100Grid>(x, y, z) + nested<gibbs100LogGrid>(x, y, z) * lnx);
    }
    double g010() const
    {
        const double g = nested<gibbs010Grid>(x, y, z);
        return 0.025 * (salty ? g + nested<gibbs010LogGrid>(x, y, z) * lnx : g);
    }
    double g001() const { return 1e-8 * nested<gibbs001Grid>(x, y, z); }
    double g020() const { return 0.000625 * nested<gibbs020Grid>(x, y, z); }
    double g101() const { return TEOS10Coef::gsw_sfac * 0.5e-8 * nested<gibbs101Grid>(x, y, z); }
    double g011() const { return 2.5e-10 * nested<gibbs011Grid>(x, y, z); }
    double g002() const { return 1e-16 * nested<gibbs002Grid>(x, y, z); }

private:
    bool salty;
    double x, y, z, lnx;
};

// Freezing-polynomial derivative with respect to SA (x = sqrt(SA / 100)).
template<size_t N> double dPolyDSA(const Term (&terms)[N], double x, double p_r)
{
    double sum = 0.0;
    for (const Term& t : terms) {
        if (t.i >= 2)
            sum += t.i * t.c * std::pow(x, t.i - 2) * std::pow(p_r, t.j);
    }
    return 0.5 * 0.01 * sum;
}

// PSS-78 salinity of sqrt(Rt) and its derivative. The salinity is in Estrin's form: it waits on the square root
// before it, and this form's chain of dependent operations is about half as long as Horner's.
double pss78(double rtx, double ft68)
{
    const double r2 = rtx * rtx, r4 = r2 * r2;
    const double a = (pss_a0 + pss_a1 * rtx) + r2 * (pss_a2 + pss_a3 * rtx) + r4 * (pss_a4 + pss_a5 * rtx);
    const double b = (pss_b0 + pss_b1 * rtx) + r2 * (pss_b2 + pss_b3 * rtx) + r4 * (pss_b4 + pss_b5 * rtx);
    return a + ft68 * b;
}

double pss78Derivative(double rtx, double ft68)
{
    return pss_a1 + rtx * (2 * pss_a2 + rtx * (3 * pss_a3 + rtx * (4 * pss_a4 + 5 * pss_a5 * rtx)))
        + ft68 * (pss_b1 + rtx * (2 * pss_b2 + rtx * (3 * pss_b3 + rtx * (4 * pss_b4 + 5 * pss_b5 * rtx))));
}

double ft68Of(double t68)
{
    return (t68 - 15) / (1 + pss_k * (t68 - 15));
}

double surfaceGravity(double lat)
{
    const double sin2 = std::pow(std::sin(lat * deg2rad), 2);
    return grav_g_equator * (1 + (grav_c1 + grav_c2 * sin2) * sin2);
}

} // namespace

// ---- Salinity conversions

bool TEOS10::inBaltic(double lon, double lat)
{
    if (!(xb_left[1] < lon && lon < xb_right[0] && yb_left[0] < lat && lat < yb_left[2]))
        return false;
    const double xLeft = xinterp1(yb_left, xb_left, 3, lat);
    const double xRight = xinterp1(yb_right, xb_right, 2, lat);
    return xLeft <= lon && lon <= xRight;
}

double TEOS10::xinterp1(const double* x, const double* y, int n, double x0)
{
    const int k = indx(x, n, x0);
    if (k < 1)
        return miss;
    const double r = (x0 - x[k - 1]) / (x[k] - x[k - 1]);
    return y[k - 1] + r * (y[k] - y[k - 1]);
}

double TEOS10::gsw_SA_from_SP_Baltic(double SP, double lon, double lat)
{
    if (!inBaltic(lon, lat))
        return miss;
    return SP * (gsw_SSO - baltic_offset) / 35.0 + baltic_offset;
}

double TEOS10::gsw_SP_from_SA_Baltic(double SA, double lon, double lat)
{
    if (!inBaltic(lon, lat))
        return miss;
    return (SA - baltic_offset) * 35.0 / (gsw_SSO - baltic_offset);
}

double TEOS10::gsw_SA_from_SP(double SP, double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    const double baltic = gsw_SA_from_SP_Baltic(SP, lon, lat);
    if (baltic != miss)
        return baltic;
    return gsw_uPS * SP * (1 + saar);
}

double TEOS10::gsw_SP_from_SA(double SA, double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    const double baltic = gsw_SP_from_SA_Baltic(SA, lon, lat);
    if (baltic != miss)
        return baltic;
    return SA / (1 + saar) / gsw_uPS;
}

double TEOS10::gsw_Sstar_from_SP(double SP, double p, double lon, double lat)
{
    // In the Baltic Sstar equals SA and needs no table value.
    const double baltic = gsw_SA_from_SP_Baltic(SP, lon, lat);
    if (baltic != miss)
        return baltic;
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    return gsw_uPS * SP * (1 - 0.35 * saar);
}

double TEOS10::gsw_SP_from_Sstar(double Sstar, double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    const double baltic = gsw_SP_from_SA_Baltic(Sstar, lon, lat);
    if (baltic != miss)
        return baltic;
    return Sstar / (1 - 0.35 * saar) / gsw_uPS;
}

double TEOS10::gsw_Sstar_from_SA(double SA, double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    return SA * (1 - 0.35 * saar) / (1 + saar);
}

double TEOS10::gsw_SA_from_Sstar(double Sstar, double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    return Sstar * (1 + saar) / (1 - 0.35 * saar);
}

double TEOS10::gsw_Fdelta(double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss)
        return miss;
    return (1 + 0.35) * saar / (1 - 0.35 * saar);
}

double TEOS10::gsw_deltaSA_from_SP(double SP, double p, double lon, double lat)
{
    const double saar = gsw_SAAR(p, lon, lat);
    if (saar == miss || SP == miss)
        return miss;
    double SA = gsw_SA_from_SP_Baltic(SP, lon, lat);
    if (SA == miss)
        SA = gsw_uPS * SP * (1 + saar);
    return SA - SP * 1.004715428571429;
}

// ---- Conductivity

double TEOS10::gsw_Hill_ratio_at_SP2(double t)
{
    const double sp2 = 2.0;
    const double t68 = t * 1.00024;
    const double ft68 = ft68Of(t68);
    const double rtx0 = pss_g0
        + t68
            * (pss_g1
               + t68
                   * (pss_g2
                      + t68
                          * (pss_g3
                             + t68
                                 * (pss_g4
                                    + t68
                                        * (pss_g5
                                           + t68 * (pss_g6 + t68 * (pss_g7 + t68 * (pss_g8 + t68 * pss_g9))))))));
    double dsp_drtx = pss78Derivative(rtx0, ft68);
    const double sp_est = pss78(rtx0, ft68);
    double rtx = rtx0 - (sp_est - sp2) / dsp_drtx;
    dsp_drtx = pss78Derivative(0.5 * (rtx + rtx0), ft68);
    rtx = rtx0 - (sp_est - sp2) / dsp_drtx;

    const double x = 400.0 * rtx * rtx;
    const double sqrty = 10.0 * rtx;
    const double part1 = 1.0 + x * (1.5 + x);
    const double part2 = 1.0 + sqrty * (1.0 + sqrty * (1.0 + sqrty));
    const double sp_hill_raw = sp2 - pss_a0 / part1 - pss_b0 * ft68 / part2;
    return sp2 / sp_hill_raw;
}

double TEOS10::gsw_SP_from_C(double C, double t, double p)
{
    const double t68 = t * 1.00024;
    const double ft68 = ft68Of(t68);
    // Divisions bound this function's speed: Rt = R / (Rp rt_lc) with Rp = 1 + e / d is formed as
    // R d / ((d + e) rt_lc), one division instead of three.
    constexpr double perC3515 = 1.0 / gsw_C3515;
    const double R = C * perC3515;
    const double rt_lc = pss_c0 + t68 * (pss_c1 + t68 * (pss_c2 + t68 * (pss_c3 + pss_c4 * t68)));
    const double e = p * (pss_e1 + pss_e2 * p + pss_e3 * p * p);
    const double d = 1 + pss_d1 * t68 + pss_d2 * t68 * t68 + (pss_d3 + pss_d4 * t68) * R;
    const double Rt = R * d / ((d + e) * rt_lc);
    if (std::isnan(Rt))
        return miss;
    // Salinity is never negative, also for a negative conductivity ratio.
    if (Rt < 0)
        return 0.0;
    const double rtx = std::sqrt(Rt);
    double SP = pss78(rtx, ft68);
    if (SP < 2) {
        const double x = 400.0 * Rt;
        const double sqrty = 10.0 * rtx;
        const double part1 = 1 + x * (1.5 + x);
        const double part2 = 1 + sqrty * (1 + sqrty * (1 + sqrty));
        SP = gsw_Hill_ratio_at_SP2(t) * (SP - pss_a0 / part1 - pss_b0 * ft68 / part2);
    }
    // A salinity below zero is no salinity; the extension can dip just under it at tiny conductivities.
    return SP < 0 ? 0.0 : SP;
}

double TEOS10::gsw_C_from_SP(double SP, double t, double p)
{
    const double t68 = t * 1.00024;
    const double ft68 = ft68Of(t68);
    const double x = std::sqrt(SP);
    double rtx;
    if (SP >= 9)
        rtx = nested<condStartPGrid>(x, t68, 0.0);
    else if (SP >= 0.25)
        rtx = nested<condStartQGrid>(x, t68, 0.0);
    else if (SP >= 0.003)
        rtx = nested<condStartSGrid>(x, t68, 0.0);
    else
        rtx = nested<condStartUGrid>(x, t68, 0.0);

    const bool hill = SP < 2;
    const double hillRatio = hill ? gsw_Hill_ratio_at_SP2(t) : 1.0;
    auto salinity = [&](double r) {
        double sp = pss78(r, ft68);
        if (hill) {
            const double xh = 400.0 * r * r;
            const double sqrty = 10.0 * r;
            const double part1 = 1 + xh * (1.5 + xh);
            const double part2 = 1 + sqrty * (1 + sqrty * (1 + sqrty));
            sp = hillRatio * (sp - pss_a0 / part1 - pss_b0 * ft68 / part2);
        }
        return sp;
    };
    auto derivative = [&](double r) {
        double d = pss78Derivative(r, ft68);
        if (hill) {
            const double xh = 400.0 * r * r;
            const double sqrty = 10.0 * r;
            const double part1 = 1 + xh * (1.5 + xh);
            const double part2 = 1 + sqrty * (1 + sqrty * (1 + sqrty));
            d = hillRatio
                * (d + pss_a0 * 800.0 * r * (1.5 + 2 * xh) / (part1 * part1)
                   + pss_b0 * ft68 * (10.0 + sqrty * (20.0 + 30.0 * sqrty)) / (part2 * part2));
        }
        return d;
    };

    // One and a half modified Newton steps on SP(sqrt(Rt)) = SP.
    double dsp_drtx = derivative(rtx);
    double sp_est = salinity(rtx);
    const double rtx_old = rtx;
    rtx = rtx_old - (sp_est - SP) / dsp_drtx;
    dsp_drtx = derivative(0.5 * (rtx + rtx_old));
    rtx = rtx_old - (sp_est - SP) / dsp_drtx;
    sp_est = salinity(rtx);
    rtx = rtx - (sp_est - SP) / dsp_drtx;

    const double Rt = rtx * rtx;
    const double rt_lc = pss_c0 + t68 * (pss_c1 + t68 * (pss_c2 + t68 * (pss_c3 + pss_c4 * t68)));
    const double aa = pss_d3 + pss_d4 * t68;
    const double bb = 1 + t68 * (pss_d1 + pss_d2 * t68);
    const double cc = p * (pss_e1 + p * (pss_e2 + pss_e3 * p));
    const double dd = bb - aa * rt_lc * Rt;
    const double ee = rt_lc * Rt * aa * (bb + cc);
    const double R = 0.5 * (std::sqrt(dd * dd + 4 * ee) - dd) / aa;
    return gsw_C3515 * R;
}

// ---- Gibbs function and temperatures

double TEOS10::gsw_gibbs(int ns, int nt, int np, double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    switch (ns * 100 + nt * 10 + np) {
    case 0:
        return at.g000();
    case 100:
        return at.g100();
    case 10:
        return at.g010();
    case 1:
        return at.g001();
    case 20:
        return at.g020();
    case 101:
        return at.g101();
    case 11:
        return at.g011();
    case 2:
        return at.g002();
    default:
        return miss;
    }
}

double TEOS10::gsw_entropy_part(double SA, double t, double p)
{
    return -0.025 * nested<entropyPartGrid>(std::sqrt(gsw_sfac * SA), t * 0.025, p * 1e-4);
}

double TEOS10::gsw_entropy_part_zerop(double SA, double pt0)
{
    return -0.025 * nested<entropyPartZeropGrid>(std::sqrt(gsw_sfac * SA), pt0 * 0.025, 0.0);
}

double TEOS10::gsw_gibbs_pt0_pt0(double SA, double pt0)
{
    return 0.000625 * nested<gibbsPt0Pt0Grid>(std::sqrt(gsw_sfac * SA), pt0 * 0.025, 0.0);
}

double TEOS10::gsw_CT_from_pt(double SA, double pt)
{
    return nested<potEnthalpyGrid>(std::sqrt(gsw_sfac * SA), pt * 0.025, 0.0) * (1.0 / gsw_cp0);
}

namespace {

// Potential temperature at 0 dbar: two modified Newton steps on entropy. x is sqrt(sfac * SA), shared by the
// polynomials; those at 0 dbar have their salinity parts formed once for all steps.
double pt0Of(double SA, double x, double t, double p)
{
    const double s1 = SA * 35.0 / TEOS10::gsw_SSO;
    double pt0 = t + p * (pte1 + pte2 * s1 + pte3 * p + t * (pte4 + pte5 * s1 + pte6 * t + pte7 * p));
    double dentropy_dt = TEOS10::gsw_cp0 / ((TEOS10::gsw_T0 + pt0) * (1 - 0.05 * (1 - SA / TEOS10::gsw_SSO)));
    const double true_entropy_part = -0.025 * nested<entropyPartGrid>(x, t * 0.025, p * 1e-4);
    const PolynomialInY<entropyPartZeropGrid> entropyPartZerop(x);
    const PolynomialInY<gibbsPt0Pt0Grid> gibbsPt0Pt0(x);
    for (int n = 0; n < 2; ++n) {
        const double pt0_old = pt0;
        const double dentropy = -0.025 * entropyPartZerop(pt0_old * 0.025) - true_entropy_part;
        pt0 = pt0_old - dentropy / dentropy_dt;
        dentropy_dt = -0.000625 * gibbsPt0Pt0(0.5 * (pt0 + pt0_old) * 0.025);
        pt0 = pt0_old - dentropy / dentropy_dt;
    }
    return pt0;
}

} // namespace

double TEOS10::gsw_pt0_from_t(double SA, double t, double p)
{
    return pt0Of(SA, std::sqrt(gsw_sfac * SA), t, p);
}

double TEOS10::gsw_pt_from_t(double SA, double t, double p, double p_ref)
{
    const double s1 = SA * 35.0 / gsw_SSO;
    double pt = t
        + (p - p_ref)
            * (pte1 + pte2 * s1 + pte3 * (p + p_ref) + t * (pte4 + pte5 * s1 + pte6 * t + pte7 * (p + p_ref)));
    double dentropy_dt = gsw_cp0 / ((gsw_T0 + pt) * (1 - 0.05 * (1 - SA / gsw_SSO)));
    const double true_entropy_part = gsw_entropy_part(SA, t, p);
    for (int n = 0; n < 2; ++n) {
        const double pt_old = pt;
        const double dentropy = gsw_entropy_part(SA, pt_old, p_ref) - true_entropy_part;
        pt = pt_old - dentropy / dentropy_dt;
        dentropy_dt = -GibbsPoint(SA, 0.5 * (pt + pt_old), p_ref).g020();
        pt = pt_old - dentropy / dentropy_dt;
    }
    return pt;
}

double TEOS10::gsw_pt_from_CT(double SA, double CT)
{
    const double x = std::sqrt(gsw_sfac * SA);
    const PolynomialInY<potEnthalpyGrid> potentialEnthalpy(x);
    const double s1 = SA * 35.0 / gsw_SSO;
    const double num = pta0 + s1 * (pta1 + pta2 * s1) + CT * (pta3 + pta4 * s1 + pta5 * CT);
    const double den = ptb0 + ptb1 * s1 + CT * (ptb2 + ptb3 * CT);
    double pt = num / den;
    double dCT_dpt = den / (pta3 + pta4 * s1 + 2 * pta5 * CT - (ptb2 + 2 * ptb3 * CT) * pt);

    // One and a half modified Newton steps.
    double CT_diff = potentialEnthalpy(pt * 0.025) / gsw_cp0 - CT;
    double pt_old = pt;
    pt = pt_old - CT_diff / dCT_dpt;
    const double ptm = 0.5 * (pt + pt_old);
    dCT_dpt = -(ptm + gsw_T0) * (0.000625 * PolynomialInY<gibbsPt0Pt0Grid>(x)(ptm * 0.025)) / gsw_cp0;
    pt = pt_old - CT_diff / dCT_dpt;
    CT_diff = potentialEnthalpy(pt * 0.025) / gsw_cp0 - CT;
    pt_old = pt;
    return pt_old - CT_diff / dCT_dpt;
}

double TEOS10::gsw_CT_from_t(double SA, double t, double p)
{
    const double x = std::sqrt(gsw_sfac * SA);
    const PolynomialInY<potEnthalpyGrid> potentialEnthalpy(x);
    return potentialEnthalpy(pt0Of(SA, x, t, p) * 0.025) / gsw_cp0;
}

double TEOS10::gsw_t_from_CT(double SA, double CT, double p)
{
    return gsw_pt_from_t(SA, gsw_pt_from_CT(SA, CT), 0, p);
}

// ---- Freezing

double TEOS10::gsw_CT_freezing(double SA, double p, double saturation_fraction)
{
    if (SA > 120 || p > 10000 || 71.4285714285714 * SA + p > freezing_range_limit)
        return miss;
    const double SA_r = SA * 1e-2;
    const double x = std::sqrt(SA_r);
    const double p_r = p * 1e-4;
    return nested<ctFreezingGrid>(x, p_r, 0.0)
        - saturation_fraction * 1e-3 * (2.4 - freezing_air_a * SA) * (1 + freezing_air_b * (1 - SA / gsw_SSO));
}

double TEOS10::gsw_t_freezing(double SA, double p, double saturation_fraction)
{
    const double CT = gsw_CT_freezing(SA, p, saturation_fraction);
    if (CT == miss)
        return miss;
    return gsw_pt_from_t(SA, gsw_pt_from_CT(SA, CT), 0, p);
}

double TEOS10::gsw_brineSA_t(double t, double p, double saturation_fraction)
{
    if (p > 10000)
        return miss;
    const double t_freezing_zero_SA = gsw_t_freezing(0, p, saturation_fraction);
    if (t_freezing_zero_SA == miss || t > t_freezing_zero_SA)
        return miss;

    const double p_r = p * 1e-4;
    double SA = -(t + brine_rough_t_p_coefficient * p_r) / brine_rough_divisor;
    if (SA < 0)
        SA = 0;
    const double CT = gsw_CT_from_t(SA, t, p);
    const double CTsat = CT
        - (1 - saturation_fraction) * 1e-3 * (2.4 - freezing_air_a * SA) * (1 + freezing_air_b * (1 - SA / gsw_SSO));
    SA = nested<brineEstimateGrid>(CTsat, p, 0.0);
    if (SA < -brine_SA_cut_off)
        return miss;
    if (SA < 0)
        SA = 0;

    auto dt_dSA = [&](double sa) {
        return dPolyDSA(tFreezing, std::sqrt(sa * 1e-2), p_r)
            + saturation_fraction * 1e-3 / brine_air_derivative_divisor;
    };
    double derivative = dt_dSA(SA);
    if (std::fabs(SA) < brine_SA_cut_off)
        SA = (t - t_freezing_zero_SA) / derivative;

    for (int n = 0; n < brine_iterations; ++n) {
        const double SA_old = SA;
        const double f = gsw_t_freezing(SA_old, p, saturation_fraction) - t;
        SA = SA_old - f / derivative;
        derivative = dt_dSA(0.5 * (SA + SA_old));
        SA = SA_old - f / derivative;
    }
    if (SA > 120 || 71.4285714285714 * SA + p > freezing_range_limit)
        return miss;
    return SA;
}

// ---- 48-term expressions

namespace {

// The numerator and denominator of the 48-term density. These helpers are inlined into every caller, so that the
// several evaluations of cabbeling and thermobaric share their common terms.
[[gnu::always_inline]] inline double densityParts(double SA, double sqrtSA, double CT, double p, double& num, double& den)
{
    den = v01 + CT * (v02 + CT * (v03 + v04 * CT))
        + SA * (v05 + CT * (v06 + v07 * CT) + sqrtSA * (v08 + CT * (v09 + CT * (v10 + v11 * CT))))
        + p * (v12 + CT * (v13 + v14 * CT) + SA * (v15 + v16 * CT) + p * (v17 + CT * (v18 + v19 * CT) + v20 * SA));
    num = v21 + CT * (v22 + CT * (v23 + CT * (v24 + v25 * CT)))
        + SA
            * (v26 + CT * (v27 + CT * (v28 + CT * (v29 + v30 * CT))) + v36 * SA
               + sqrtSA * (v31 + CT * (v32 + CT * (v33 + CT * (v34 + v35 * CT)))))
        + p
            * (v37 + CT * (v38 + CT * (v39 + v40 * CT)) + SA * (v41 + v42 * CT)
               + p * (v43 + CT * (v44 + v45 * CT + v46 * SA) + p * (v47 + v48 * CT)));
    return den / num;
}

[[gnu::always_inline]] inline double alphaOf(double SA, double sqrtSA, double CT, double p, double num, double v)
{
    const double dden_dCT = a01 + CT * (a02 + a03 * CT) + SA * (a04 + a05 * CT + sqrtSA * (a06 + CT * (a07 + a08 * CT)))
        + p * (a09 + a10 * CT + a11 * SA + p * (a12 + a13 * CT));
    const double dnum_dCT = a14 + CT * (a15 + CT * (a16 + a17 * CT))
        + SA * (a18 + CT * (a19 + CT * (a20 + a21 * CT)) + sqrtSA * (a22 + CT * (a23 + CT * (a24 + a25 * CT))))
        + p * (a26 + CT * (a27 + a28 * CT) + a29 * SA + p * (a30 + a31 * CT + a32 * SA + a33 * p));
    return (dnum_dCT - dden_dCT * v) / num;
}

[[gnu::always_inline]] inline double betaOf(double SA, double sqrtSA, double CT, double p, double num, double v)
{
    const double dden_dSA = b01 + CT * (b02 + b03 * CT) + sqrtSA * (b04 + CT * (b05 + CT * (b06 + b07 * CT)))
        + p * (b08 + b09 * CT + b10 * p);
    const double dnum_dSA = b11 + CT * (b12 + CT * (b13 + CT * (b14 + b15 * CT)))
        + sqrtSA * (b16 + CT * (b17 + CT * (b18 + CT * (b19 + b20 * CT)))) + b21 * SA
        + p * (b22 + CT * (b23 + b24 * p));
    return (dden_dSA * v - dnum_dSA) / num;
}

[[gnu::always_inline]] inline double rhoAlphaBeta(double SA, double sqrtSA, double CT, double p, double& alpha, double& beta)
{
    double num, den;
    const double rho = densityParts(SA, sqrtSA, CT, p, num, den);
    const double v = num / den;
    alpha = alphaOf(SA, sqrtSA, CT, p, num, v);
    beta = betaOf(SA, sqrtSA, CT, p, num, v);
    return rho;
}

[[gnu::always_inline]] inline double alphaAt(double SA, double sqrtSA, double CT, double p)
{
    double num, den;
    densityParts(SA, sqrtSA, CT, p, num, den);
    return alphaOf(SA, sqrtSA, CT, p, num, num / den);
}

} // namespace

double TEOS10::rho_base(double SA, double CT, double p, double& num, double& den)
{
    return densityParts(SA, std::sqrt(SA), CT, p, num, den);
}

double TEOS10::gsw_rho(double SA, double CT, double p)
{
    double num, den;
    return rho_base(SA, CT, p, num, den);
}

double TEOS10::gsw_specvol(double SA, double CT, double p)
{
    double num, den;
    rho_base(SA, CT, p, num, den);
    return num / den;
}

double TEOS10::gsw_rho_alpha_beta(double SA, double CT, double p, double& alpha, double& beta)
{
    return rhoAlphaBeta(SA, std::sqrt(SA), CT, p, alpha, beta);
}

double TEOS10::gsw_alpha(double SA, double CT, double p)
{
    double alpha, beta;
    gsw_rho_alpha_beta(SA, CT, p, alpha, beta);
    return alpha;
}

double TEOS10::gsw_beta(double SA, double CT, double p)
{
    double alpha, beta;
    gsw_rho_alpha_beta(SA, CT, p, alpha, beta);
    return beta;
}

double TEOS10::gsw_specvol_SSO_0_p(double p)
{
    constexpr double sqrtSSO = 5.930011804372737;
    return (v21 + gsw_SSO * (v26 + v36 * gsw_SSO + v31 * sqrtSSO) + p * (v37 + v41 * gsw_SSO + p * (v43 + v47 * p)))
        / (v01 + gsw_SSO * (v05 + v08 * sqrtSSO) + p * (v12 + v15 * gsw_SSO + p * (v17 + v20 * gsw_SSO)));
}

double TEOS10::gsw_specvol_anom(double SA, double CT, double p)
{
    return gsw_specvol(SA, CT, p) - gsw_specvol_SSO_0_p(p);
}

namespace {

// Two doubles in one register and their bit patterns (GCC's and clang's vector types; elementwise arithmetic).
typedef double Pair __attribute__((vector_size(16)));
typedef uint64_t Bits __attribute__((vector_size(16)));

// ln(1 + x) for 1 + x in [1/8, 2), the range of the enthalpy's logarithms over the ocean's salinities, temperatures
// and pressures: 1 + x rounded to the nearest point c of a grid of 256 per binade, whose logarithm and inverse are
// tabled, plus ln(1 + r), r = (1 + x - c) / c = ((1 - c) + x) / c, |r| <= 2^-9, by its series to r^5. 1 - c is exact,
// so r keeps the digits of a small x and the point c = 1 makes ln(1 + 0) exactly 0.
class NearOneLogarithm
{
public:
    static constexpr int pointsPerBinade = 256;
    static constexpr int rows = 4 * pointsPerBinade; // a power of two: two indices are below it if their bits or'ed are
    static constexpr uint64_t firstExponent = 1020; // of 1/8
    static constexpr int pointShift = 52 - 8; // the bits below a grid point

    NearOneLogarithm()
    {
        for (int i = 0; i < rows; ++i) {
            const uint64_t bits = (firstExponent << 52) + (uint64_t(i) << pointShift);
            double c;
            std::memcpy(&c, &bits, sizeof c);
            table[i] = Pair{1.0 / c, static_cast<double>(std::log(static_cast<long double>(c)))};
        }
    }

    // k[0] ln(1 + x[0]) + k[1] ln(1 + x[1]), both lanes at once; glibc's log where a 1 + x lies outside the table.
    [[gnu::always_inline]] double weightedSum(Pair x, Pair k) const
    {
        const Pair u = one + x;
        const Bits rounded = (Bits)u + halfStep;
        const Bits index = (rounded >> pointShift) - (Bits{firstExponent, firstExponent} << (52 - pointShift));
        const uint64_t i0 = index[0], i1 = index[1];
        if (__builtin_expect((i0 | i1) >= uint64_t(rows), 0))
            return k[0] * std::log(u[0]) + k[1] * std::log(u[1]);
        const Pair c = (Pair)(rounded & pointMask);
        const Pair row0 = table[i0], row1 = table[i1];
        const Pair inverse = {row0[0], row1[0]}, logarithm = {row0[1], row1[1]};
        const Pair r = ((one - c) + x) * inverse;
        const Pair r2 = r * r;
        const Pair series = (half + r * third) + r2 * (quarter + r * fifth);
        const Pair sum = k * (logarithm + r) + (k * r2) * series;
        return sum[0] + sum[1];
    }

private:
    // Pairs of (inverse, logarithm) of the grid points; the constants are members so that they are loaded whole
    // rather than formed lane by lane.
    Pair table[rows];
    Pair one = {1.0, 1.0}, half = {-0.5, -0.5}, third = {1.0 / 3, 1.0 / 3}, quarter = {-0.25, -0.25}, fifth = {0.2, 0.2};
    Bits halfStep = {uint64_t(1) << (pointShift - 1), uint64_t(1) << (pointShift - 1)};
    Bits pointMask = {~((uint64_t(1) << pointShift) - 1), ~((uint64_t(1) << pointShift) - 1)};
};

const NearOneLogarithm nearOneLogarithm;

// The square root without the library's errno path: a negative SA or discriminant gives NaN, as std::sqrt does.
inline double squareRoot(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_set_sd(x), _mm_set_sd(x)));
#else
    return std::sqrt(x);
#endif
}

// Enthalpy as the exact integral over pressure of the rational specific volume num/den, with what depends on SA and
// CT alone formed once. num = (c0 + c1 p) den + r0 + r1 p, and den = b0 + 2 b1 p + b2 p^2 = (b0 + A p)(b0 + B p) / b0
// with A, B = b1 -+ D, D^2 = b1^2 - b0 b2, so the remainder integrates to k0 ln(1 + A p / b0) + k1 ln(1 + B p / b0).
// The pairs of coefficients that share a form are evaluated together, (b0, a0), (b1, a1) and (b2, a2).
class EnthalpyIntegral
{
public:
    [[gnu::always_inline]] EnthalpyIntegral(double SA, double sqrtSA, double CT) : heat(TEOS10::gsw_cp0 * CT)
    {
        const Pair T = {CT, CT}, S = {SA, SA}, R = {sqrtSA, sqrtSA};
        const Pair ba0 = Pair{v01, v21} + T * (Pair{v02, v22} + T * (Pair{v03, v23} + T * (Pair{v04, v24} + T * Pair{0, v25})))
            + S * (Pair{v05, v26} + T * (Pair{v06, v27} + T * (Pair{v07, v28} + T * (Pair{0, v29} + T * Pair{0, v30})))
                   + S * Pair{0, v36}
                   + R * (Pair{v08, v31} + T * (Pair{v09, v32} + T * (Pair{v10, v33} + T * (Pair{v11, v34} + T * Pair{0, v35})))));
        const Pair ba1 = Pair{0.5 * v12, v37} + T * (Pair{0.5 * v13, v38} + T * (Pair{0.5 * v14, v39} + T * Pair{0, v40}))
            + S * (Pair{0.5 * v15, v41} + T * Pair{0.5 * v16, v42});
        const Pair ba2 = Pair{v17, v43} + T * (Pair{v18, v44} + T * Pair{v19, v45} + S * Pair{0, v46}) + S * Pair{v20, 0};
        const double a3 = v47 + v48 * CT;
        const double b0 = ba0[0], a0 = ba0[1], b2 = ba2[0], a2 = ba2[1], a1 = ba1[1];
        b1 = ba1[0];
        const double inverseB2 = 1.0 / b2;
        c1 = a3 * inverseB2;
        c0 = (a2 - 2 * b1 * c1) * inverseB2;
        const double r1 = a1 - 2 * b1 * c0 - b0 * c1;
        const double r0 = a0 - b0 * c0;
        const double discriminant = b1 * b1 - b0 * b2;
        D = squareRoot(discriminant);
        // One division for 1/b0 and the 1/(2 D b0 b2) of the partial fractions, D / (2 discriminant b0 b2).
        const double q = 1.0 / (b0 * discriminant);
        inverseB0 = q * discriminant;
        // k0, k1 = (b0 r1 B - b0 b2 r0, b0 b2 r0 - b0 r1 A) / (2 D b0 b2), A B = b0 b2; times 1e4 for Pa per dbar.
        const double s = b0 * r1, g = b0 * b2 * r0;
        const double sb = s * b1 - g, sD = s * D;
        k = (Pair{sb, -sb} + sD) * (D * (q * inverseB2 * 5e3));
    }
    [[gnu::always_inline]] double operator()(double p) const
    {
        return polynomialPart(p) + nearOneLogarithm.weightedSum(arguments(p), k);
    }
    // The same with glibc's logarithm of 1 + x, to fit the pieces of the enthalpy at SSO and 0 degC.
    double accurate(double p) const
    {
        const Pair x = arguments(p);
        return polynomialPart(p) + (k[0] * std::log1p(x[0]) + k[1] * std::log1p(x[1]));
    }

private:
    double polynomialPart(double p) const { return heat + 1e4 * (p * (c0 + 0.5 * c1 * p)); }
    // A p / b0 and B p / b0
    Pair arguments(double p) const
    {
        const double pOverB0 = p * inverseB0;
        return b1 * pOverB0 + Pair{-D, D} * pOverB0;
    }

    double heat, b1, c0, c1, D, inverseB0;
    Pair k;
};

const EnthalpyIntegral enthalpySSO0(TEOS10::gsw_SSO, std::sqrt(TEOS10::gsw_SSO), 0.0);

// The enthalpy at SSO and 0 degC as the same integral worked out in long double, to fit the pieces below.
class EnthalpySSO0Exact
{
public:
    EnthalpySSO0Exact()
    {
        const long double S = TEOS10::gsw_SSO, R = std::sqrt(S);
        const long double b0 = v01 + S * (v05 + R * v08);
        const long double b1 = 0.5L * (v12 + S * v15);
        const long double b2 = v17 + S * v20;
        const long double a0 = v21 + S * (v26 + v36 * S + R * v31);
        const long double a1 = v37 + S * v41;
        const long double a2 = v43;
        const long double a3 = v47;
        // num = (c0 + c1 p) den + r0 + r1 p, den = b0 + 2 b1 p + b2 p^2 = (b0 + A p)(b0 + B p) / b0.
        c1 = a3 / b2;
        c0 = (a2 - 2 * b1 * c1) / b2;
        const long double r1 = a1 - 2 * b1 * c0 - b0 * c1;
        const long double r0 = a0 - b0 * c0;
        const long double D = std::sqrt(b1 * b1 - b0 * b2);
        const long double A = b1 - D, B = b1 + D;
        k0 = (b0 * r1 - A * r0) / (2 * D * A);
        k1 = (B * r0 - b0 * r1) / (2 * D * B);
        a = A / b0;
        b = B / b0;
    }
    // J/kg at p dbar.
    long double operator()(long double p) const
    {
        return 1e4L * (p * (c0 + 0.5L * c1 * p) + k0 * std::log1p(a * p) + k1 * std::log1p(b * p));
    }

private:
    long double c0, c1, k0, k1, a, b;
};

// The enthalpy at SSO and 0 degC over the ocean's pressures as p times a cubic on each of 256 ranges of
// 40 dbar, fitted once to the exact integral at Chebyshev nodes: a handful of multiplies instead of two
// logarithms. The integral's singularities lie beyond 10000 dbar either side, so on ranges this narrow the cubics
// meet it to the last digits.
class EnthalpySSO0Pieces
{
public:
    // Ranges of 40 dbar centred on the multiples of 40 dbar from 0 to 10200 dbar.
    static constexpr int pieces = 256;
    static constexpr int degree = 3;
    static constexpr double width = 40.0; // dbar
    static constexpr double top = (pieces - 0.5) * width;
    // The bit pattern of top, 10220.
    static constexpr uint64_t topBits = 0x40C3F60000000000;

    EnthalpySSO0Pieces()
    {
        constexpr int nodes = degree + 1;
        constexpr long double pi = 3.141592653589793238462643383279503L;
        const EnthalpySSO0Exact exact;
        for (int k = 0; k < pieces; ++k) {
            // Chebyshev coefficients of h(p)/p in u = (p - centre) / half width, from its values at the nodes.
            const long double centre = k * width;
            long double values[nodes];
            for (int j = 0; j < nodes; ++j) {
                const long double u = std::cos(pi * (j + 0.5L) / nodes);
                const long double p = centre + 0.5L * width * u;
                values[j] = exact(p) / p;
            }
            long double cheb[nodes];
            for (int m = 0; m < nodes; ++m) {
                long double sum = 0;
                for (int j = 0; j < nodes; ++j)
                    sum += values[j] * std::cos(pi * m * (j + 0.5L) / nodes);
                cheb[m] = (m == 0 ? 1.0L : 2.0L) * sum / nodes;
            }
            // The same polynomial in powers of u: T(m+1) = 2u T(m) - T(m-1).
            long double tPrev[nodes] = {1.0L};
            long double tNow[nodes] = {0.0L, 1.0L};
            long double out[nodes];
            for (int i = 0; i < nodes; ++i)
                out[i] = cheb[0] * tPrev[i] + cheb[1] * tNow[i];
            for (int m = 2; m < nodes; ++m) {
                long double tNext[nodes];
                for (int i = 0; i < nodes; ++i)
                    tNext[i] = (i > 0 ? 2.0L * tNow[i - 1] : 0.0L) - tPrev[i];
                for (int i = 0; i < nodes; ++i) {
                    out[i] += cheb[m] * tNext[i];
                    tPrev[i] = tNow[i];
                    tNow[i] = tNext[i];
                }
            }
            // And in powers of v = u / 2, the offset from the centre in widths, which the look-up forms directly.
            for (int i = 0; i < nodes; ++i)
                coefficients[k][i] = static_cast<double>(std::ldexp(out[i], i));
        }
    }
    double operator()(double p) const
    {
        // One unsigned comparison of the bit patterns takes 0 < p < top (positive doubles order as their bits;
        // negative ones, zero and NaN fall outside).
        uint64_t bits;
        std::memcpy(&bits, &p, sizeof bits);
        if (__builtin_expect(bits - 1 >= topBits - 1, 0))
            return p == 0.0 ? 0.0 : enthalpySSO0(p);
        // Adding 1.5 * 2^52 rounds to the nearest whole number of widths, which the low bits then hold: the
        // nearest centre without a float-to-integer conversion.
        constexpr double rounding = 6755399441055744.0;
        const double scaled = p * (1.0 / width);
        const double shifted = scaled + rounding;
        uint64_t nearest;
        std::memcpy(&nearest, &shifted, sizeof nearest);
        const double v = scaled - (shifted - rounding);
        const double* a = coefficients[nearest & (pieces - 1)];
        // Estrin's scheme: short chains that the calls of a loop over samples overlap.
        return p * ((a[0] + a[1] * v) + (v * v) * (a[2] + a[3] * v));
    }

private:
    // A range's row on a cache line of its own half.
    alignas(64) double coefficients[pieces][degree + 1] = {};
};

const EnthalpySSO0Pieces enthalpySSO0Pieces;

} // namespace

double TEOS10::gsw_enthalpy(double SA, double CT, double p)
{
    return EnthalpyIntegral(SA, squareRoot(SA), CT)(p);
}

double TEOS10::gsw_enthalpy_SSO_0_p(double p)
{
    return enthalpySSO0Pieces(p);
}

double TEOS10::gsw_sound_speed(double SA, double CT, double p)
{
    double num, den;
    rho_base(SA, CT, p, num, den);
    const double dden_dp
        = c01 + CT * (c02 + c03 * CT) + SA * (c04 + c05 * CT) + p * (c06 + CT * (c07 + c08 * CT) + c09 * SA);
    const double dnum_dp = c10 + CT * (c11 + CT * (c12 + c13 * CT)) + SA * (c14 + c15 * CT)
        + p * (c16 + CT * (c17 + c18 * CT + c19 * SA) + p * (c20 + c21 * CT));
    return 100.0 * std::sqrt(num * num / (dden_dp * num - dnum_dp * den));
}

double TEOS10::gsw_cabbeling(double SA, double CT, double p)
{
    const double dCT = 1e-3;
    const double dSA = 1e-3;
    const double sqrtSA = std::sqrt(SA);
    double alpha, beta;
    rhoAlphaBeta(SA, sqrtSA, CT, p, alpha, beta);
    const double alpha_CT = (alphaAt(SA, sqrtSA, CT + dCT, p) - alphaAt(SA, sqrtSA, CT - dCT, p)) / (2 * dCT);
    const double SA_l = SA >= dSA ? SA - dSA : 0.0;
    const double SA_u = SA + dSA;
    double alpha_u, beta_u, alpha_l, beta_l;
    rhoAlphaBeta(SA_u, std::sqrt(SA_u), CT, p, alpha_u, beta_u);
    rhoAlphaBeta(SA_l, std::sqrt(SA_l), CT, p, alpha_l, beta_l);
    const double alpha_SA = (alpha_u - alpha_l) / (SA_u - SA_l);
    const double beta_SA = (beta_u - beta_l) / (SA_u - SA_l);
    const double ratio = alpha / beta;
    return alpha_CT + ratio * (2.0 * alpha_SA - ratio * beta_SA);
}

double TEOS10::gsw_thermobaric(double SA, double CT, double p)
{
    const double dp = 0.1;
    if (p == 0)
        p = 0.1;
    const double sqrtSA = std::sqrt(SA);
    double alpha, beta, alpha_u, beta_u, alpha_l, beta_l;
    rhoAlphaBeta(SA, sqrtSA, CT, p, alpha, beta);
    rhoAlphaBeta(SA, sqrtSA, CT, p + dp, alpha_u, beta_u);
    rhoAlphaBeta(SA, sqrtSA, CT, p - dp, alpha_l, beta_l);
    const double alpha_p = (alpha_u - alpha_l) / (2 * dp);
    const double beta_p = (beta_u - beta_l) / (2 * dp);
    return (alpha_p - (alpha / beta) * beta_p) / 1e4;
}

// ---- Exact properties

double TEOS10::gsw_rho_t_exact(double SA, double t, double p)
{
    return 1.0 / GibbsPoint(SA, t, p).g001();
}

double TEOS10::gsw_specvol_t_exact(double SA, double t, double p)
{
    return GibbsPoint(SA, t, p).g001();
}

double TEOS10::gsw_pot_rho_t_exact(double SA, double t, double p, double p_ref)
{
    return 1.0 / GibbsPoint(SA, gsw_pt_from_t(SA, t, p, p_ref), p_ref).g001();
}

double TEOS10::gsw_cp_t_exact(double SA, double t, double p)
{
    return -(t + gsw_T0) * GibbsPoint(SA, t, p).g020();
}

double TEOS10::gsw_entropy_t_exact(double SA, double t, double p)
{
    return -GibbsPoint(SA, t, p).g010();
}

double TEOS10::gsw_enthalpy_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    return at.g000() - (t + gsw_T0) * at.g010();
}

double TEOS10::gsw_internal_energy_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    return at.g000() - (t + gsw_T0) * at.g010() - (gsw_P0 + 1e4 * p) * at.g001();
}

double TEOS10::gsw_dynamic_enthalpy_t_exact(double SA, double t, double p)
{
    return gsw_enthalpy_t_exact(SA, t, p) - gsw_cp0 * gsw_CT_from_t(SA, t, p);
}

double TEOS10::gsw_adiabatic_lapse_rate_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    return -at.g011() / at.g020();
}

double TEOS10::gsw_alpha_wrt_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    return at.g011() / at.g001();
}

double TEOS10::gsw_beta_const_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    return -at.g101() / at.g001();
}

double TEOS10::gsw_kappa_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    const double g_tt = at.g020();
    const double g_tp = at.g011();
    return (g_tp * g_tp - g_tt * at.g002()) / (at.g001() * g_tt);
}

double TEOS10::gsw_kappa_const_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    return -at.g002() / at.g001();
}

double TEOS10::gsw_sound_speed_t_exact(double SA, double t, double p)
{
    const GibbsPoint at(SA, t, p);
    const double g_tt = at.g020();
    const double g_tp = at.g011();
    return at.g001() * std::sqrt(g_tt / (g_tp * g_tp - g_tt * at.g002()));
}

// ---- Latent heats and spiciness

double TEOS10::gsw_latentheat_evap_CT(double SA, double CT)
{
    return nested<latentEvapGrid>(std::sqrt(SA * (1.0 / (40.0 * gsw_uPS))), CT * 0.025, 0.0);
}

double TEOS10::gsw_latentheat_evap_t(double SA, double t)
{
    return gsw_latentheat_evap_CT(SA, gsw_CT_from_pt(SA, t));
}

double TEOS10::gsw_latentheat_melting(double SA, double p)
{
    return nested<latentMeltingGrid>(std::sqrt(SA / (40.0 * gsw_uPS)), p * 1e-4, 0.0);
}

double TEOS10::gsw_spiciness0(double SA, double CT)
{
    return nested<spiciness0Grid>(std::sqrt(gsw_sfac * SA + gsw_offset), CT * 0.025, 0.0);
}

double TEOS10::gsw_spiciness1(double SA, double CT)
{
    return nested<spiciness1Grid>(std::sqrt(gsw_sfac * SA + gsw_offset), CT * 0.025, 0.0);
}

double TEOS10::gsw_spiciness2(double SA, double CT)
{
    return nested<spiciness2Grid>(std::sqrt(gsw_sfac * SA + gsw_offset), CT * 0.025, 0.0);
}

// ---- Position and gravity

namespace {

// Height of pressure p where the surface gravity is gs.
double zAt(double p, double gs, double geo_strf_dyn_height)
{
    const double a = -0.5 * grav_gamma * gs;
    const double h = enthalpySSO0Pieces(p) - geo_strf_dyn_height;
    return -2 * h / (gs + std::sqrt(gs * gs - 4 * a * h));
}

} // namespace

double TEOS10::gsw_z_from_p(double p, double lat, double geo_strf_dyn_height)
{
    return zAt(p, surfaceGravity(lat), geo_strf_dyn_height);
}

double TEOS10::gsw_p_from_z(double z, double lat, double geo_strf_dyn_height)
{
    const double sin2 = std::pow(std::sin(lat * deg2rad), 2);
    const double gs = surfaceGravity(lat);
    const double c1 = 5.25e-3 * sin2 + 5.92e-3;
    double p = -2 * z / ((1 - c1) + std::sqrt((1 - c1) * (1 - c1) + 8.84e-6 * z));
    double df_dp = 1e4 * gsw_specvol_SSO_0_p(p);
    const double f = gsw_enthalpy_SSO_0_p(p) + gs * (z - 0.5 * grav_gamma * z * z) - geo_strf_dyn_height;
    const double p_old = p;
    p = p_old - f / df_dp;
    df_dp = 1e4 * gsw_specvol_SSO_0_p(0.5 * (p + p_old));
    return p_old - f / df_dp;
}

double TEOS10::gsw_grav(double lat, double p)
{
    const double gs = surfaceGravity(lat);
    return gs * (1 - grav_gamma * zAt(p, gs, 0));
}

double TEOS10::gsw_f(double lat)
{
    return 1.458423e-4 * std::sin(lat * deg2rad);
}

bool TEOS10::gsw_infunnel(double SA, double CT, double p)
{
    if (SA > 42 || SA < 0 || p > 8000)
        return false;
    if (p < 500 && CT < gsw_CT_freezing(SA, p, 1))
        return false;
    if (p >= 500 && p < 6500 && (SA < 0.005 * p - 2.5 || CT > 31.66666666666667 - 0.003333333333333334 * p))
        return false;
    if (p >= 6500 && (SA < 30 || CT > 10))
        return false;
    return true;
}
