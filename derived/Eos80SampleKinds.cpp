/*
 * Evaluates one seawater formula for every sample, chosen once by the variable's kind. One helper
 * turns the vertical coordinate into pressure, a second applies the validity windows and runs the
 * formula through computeSamples, and the switch only supplies the formula. Formulas receive
 * pressure, temperature and salinity in this order; input 1 is in-situ temperature except for
 * INSITUTEMP, where it is potential temperature.
 */
#include "derived/DerivedKinds.h"

#include "science/EOS80.h"

namespace {

// Water of the specific volume anomaly's reference when the variable names none.
constexpr double dfltReferenceSalinity = 35.0;
constexpr double dfltReferenceTemperature = 0.0;

} // namespace

int calcEos80SampleKind(DerivedFrame& f)
{
    using D = DRVDVART::VarType;
    const D kind = f.variable.drvdType();
    if (!f.inputs.hasValues(3))
        return 0;
    const double* x = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    const double lat = f.latitude;
    const bool isPressure = f.pressureFlag == 1;
    // Spiciness has always converted depth through TEOS-10, the other kinds through EOS-80.
    const bool teosDepth = kind == DRVDVART::SPICINESS;
    const auto pressure = [=](double z) {
        return isPressure ? z : teosDepth ? calPress(z, lat) : calPressEOS80(z, lat);
    };
    const auto each = [&](auto value) {
        return computeSamples(f, [&](int i, double& v) {
            // Tested before the conversion, so missing values reach neither the pressure helper
            // nor the formula.
            if (!inWindow(s[i], salinityMin, salinityMax) || !inWindow(t[i], temperatureMin, temperatureMax)
                || !inWindow(x[i], verticalMin, verticalMax))
                return false;
            v = value(pressure(x[i]), t[i], s[i]);
            return true;
        });
    };

    switch (kind) {
    case DRVDVART::INSITUTEMP: {
        // The reference pressure is the potential temperature variable's own.
        const QELVariable* input = f.inputs.variables.at(1);
        // Without a derived input there is no reference pressure to start from, so nothing is
        // computed.
        const auto* potential = input && input->isDerived() ? dynamic_cast<const RDrvdVariable*>(input) : nullptr;
        if (!potential)
            return 0;
        const double pr = potential->fParam(0, 0.0);
        // Runs theta backwards, from the reference pressure to the sample's: with pr 0 and a
        // sample at 4000 dbar it gives the temperature at 4000.
        return each([pr](double p, double th, double sp) { return theta(pr, th, sp, p); });
    }
    case DRVDVART::INSITUDENSITY:
        return each([](double p, double tt, double sp) { return sigma(p, tt, sp); });
    case DRVDVART::SPECIFICVOLANOM: {
        const double sRef = f.variable.fParam(0, dfltReferenceSalinity);
        const double tRef = f.variable.fParam(1, dfltReferenceTemperature);
        // Both terms use the sample's pressure, so water equal to the reference gives 0 at any
        // depth.
        return each([=](double p, double tt, double sp) { return (EOS80(p, tt, sp) - EOS80(p, tRef, sRef)) * 1000.0; });
    }
    case DRVDVART::SPICINESS:
        return each([](double p, double tt, double sp) { return spiciness(theta(p, tt, sp, 0.0), sp); });
    default:
        return 0;
    }
}
