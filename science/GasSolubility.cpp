#include "science/GasSolubility.h"

#include "util/QEL.h"

#include <cmath>

namespace {

struct GasCoefficients
{
    double a1, a2, a3, a4, b1, b2, b3;
};

// Rows in TraceGasType order: Warner and Weiss 1985 (CFC-11, CFC-12), Bullister and Wisegarver 1998 (CFC-10),
// Bu and Warner 1995 (CFC-113), Wiesenburg and Guinasso 1979 (CH4), Bullister et al. 2002 (SF6).
const GasCoefficients gasCoefficients[] = {
    {-232.0411, 322.5546, 120.4956, -1.39165, -0.146531, 0.093621, -0.0160693},
    {-220.212, 301.8695, 114.8533, -1.39165, -0.147718, 0.093175, -0.015734},
    {-149.163, 228.998, 63.0162, 0, -0.405112, 0.267558, -0.0450331},
    {-231.902, 322.915, 119.111, -1.3917, -0.02547, 0.00454, 0.0002708},
    {-68.8862, 101.4956, 28.7314, 0, -0.076146, 0.04397, -0.0068672},
    {-82.1639, 120.152, 30.6372, 0, 0.0293201, -0.0351974, 0.00740056},
};

constexpr int gasCount = sizeof(gasCoefficients) / sizeof(gasCoefficients[0]);

} // namespace

double o2sat(double t, double s)
{
    // Weiss 1970 fit in ml/l; 44.661 umol per ml of oxygen, 1.025 kg per litre of seawater.
    const double tau = (t + 273.15) / 100.0;
    const double lnC = -173.4292 + 249.6339 / tau + 143.3483 * std::log(tau) - 21.8492 * tau
        + s * (-0.033096 + 0.014259 * tau - 0.0017 * tau * tau);
    return std::exp(lnC) * 44.661 / 1.025;
}

double TraceGasSolFunc(double t, double s, TraceGasType gas)
{
    const int row = static_cast<int>(gas);
    if (row < 0 || row >= gasCount)
        return QEL::missDOUBLE;
    const GasCoefficients& c = gasCoefficients[row];
    const double tau = (t + 273.15) / 100.0;
    const double lnF
        = c.a1 + c.a2 / tau + c.a3 * std::log(tau) + c.a4 * tau * tau + s * (c.b1 + (c.b2 + c.b3 * tau) * tau);
    return std::exp(lnF);
}

double TraceGasPartialPressure(double t, double s, double c, TraceGasType gas)
{
    const double f = TraceGasSolFunc(t, s, gas);
    return f == QEL::missDOUBLE ? QEL::missDOUBLE : c / f;
}

double TraceGasSaturation(double t, double s, double x, TraceGasType gas)
{
    const double f = TraceGasSolFunc(t, s, gas);
    return f == QEL::missDOUBLE ? QEL::missDOUBLE : f * x;
}
