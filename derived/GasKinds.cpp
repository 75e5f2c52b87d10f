#include "derived/DerivedKinds.h"

#include "collops/RStation.h"
#include "science/EOS80.h"
#include "science/GasSolubility.h"
#include "science/RNSHistory.h"

namespace {

constexpr double oxygenMin = 0.0, oxygenMax = 1000.0;
constexpr double traceGasMin = -0.1, traceGasMax = 100.0;
// SF6 comes in fmol/kg; the solubility and the windows work in pmol/kg.
constexpr double sf6Scale = 0.001;
// The methane row of the solubility table is a Bunsen coefficient (litres of gas per litre of
// water and atm): per mol it is divided by the molar volume of the gas, per kg by the density.
constexpr double methaneMolarVolume = 22.36; // L/mol

// Factor from the tabulated solubility to mol/(kg atm) for the gas.
double solubilityFactor(int gas, double potentialTemperature, double salinity)
{
    if (gas != TG_CH4)
        return 1.0;
    const double density = sigma(0.0, potentialTemperature, salinity) / 1000.0 + 1.0; // kg/L
    return 1.0 / (methaneMolarVolume * density);
}

} // namespace

int calcOxygenKind(DerivedFrame& f, bool saturation)
{
    const RDrvdInputs& in = f.inputs;
    if (!in.hasValues(4))
        return 0;
    const double* z = in.values.at(0);
    const double* t = in.values.at(1);
    const double* s = in.values.at(2);
    const double* oxygen = in.values.at(3);
    const bool isPressure = f.pressureFlag == 1;
    const double latitude = f.latitude;
    return computeSamples(f, [&](int i, double& v) {
        if (!inWindow(oxygen[i], oxygenMin, oxygenMax) || !inWindow(s[i], salinityMin, salinityMax)
            || !inWindow(t[i], temperatureMin, temperatureMax) || !inWindow(z[i], verticalMin, verticalMax))
            return false;
        const double p = isPressure ? z[i] : calPress(z[i], latitude);
        const double solubility = o2sat(theta(p, t[i], s[i], 0.0), s[i]);
        v = saturation ? oxygen[i] / solubility * 100.0 : solubility - oxygen[i];
        return true;
    });
}

int calcTraceGasKind(DerivedFrame& f)
{
    const RDrvdInputs& in = f.inputs;
    const DRVDVART::VarType kind = f.variable.drvdType();
    const auto* history = static_cast<const RNSHistory*>(f.variable.vPointer(0));
    const double time = f.station->metaValue(QELVariable::METATIME);
    if (!history || time == QEL::missDOUBLE || !in.hasValues(4))
        return 0;
    const bool saturation = isTraceGasSaturationKind(kind);
    const double atmosphere = history->value(time, f.latitude);
    // Without an atmospheric value for the station there is nothing to compare with.
    if (saturation && atmosphere == QEL::missDOUBLE)
        return 0;
    const auto gas = static_cast<TraceGasType>(RDrvdVariable::traceGasType(kind));
    const double scale = gas == TG_SF6 ? sf6Scale : 1.0;
    const double* z = in.values.at(0);
    const double* t = in.values.at(1);
    const double* s = in.values.at(2);
    const double* concentration = in.values.at(3);
    const bool isPressure = f.pressureFlag == 1;
    const double latitude = f.latitude;
    return computeSamples(f, [&](int i, double& v) {
        const double c = concentration[i] * scale; // a missing value stays outside the window
        if (!inWindow(c, traceGasMin, traceGasMax) || !inWindow(s[i], salinityMin, salinityMax)
            || !inWindow(t[i], temperatureMin, temperatureMax) || !inWindow(z[i], verticalMin, verticalMax))
            return false;
        const double p = isPressure ? z[i] : calPress(z[i], latitude);
        const double th = theta(p, t[i], s[i], 0.0);
        const double factor = solubilityFactor(gas, th, s[i]);
        if (!saturation) {
            v = TraceGasPartialPressure(th, s[i], c, gas) / factor;
            return true;
        }
        const double equilibrium = TraceGasSaturation(th, s[i], atmosphere, gas) * factor;
        // An atmosphere without the gas has no saturation.
        if (!(equilibrium > 0.0))
            return false;
        v = c / equilibrium * 100.0;
        return true;
    });
}
