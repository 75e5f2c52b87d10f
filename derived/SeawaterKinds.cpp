#include "derived/DerivedKinds.h"

#include "collops/RStation.h"
#include "science/EOS80.h"
#include "science/NeutralDensity.h"

#include <climits>

namespace {
// Neutral densities beyond these are no labels but failures of the reference search.
constexpr double gammaMin = -100.0, gammaMax = 100.0;
} // namespace

int calcNeutralDensity(DerivedFrame& f)
{
    auto* data = static_cast<GAMMA_N_INFO*>(f.variable.vPointer(0));
    const int n = f.sampleCount;
    if (!data || !data->loaded || !f.inputs.hasValues(3) || n > INT_MAX / 8)
        return 0;
    RMemArea& work = f.variable.workArea();
    work.requestMulti(0, 2, 8 * n);
    auto* pressures = reinterpret_cast<double*>(work.regionAddress(0));
    auto* low = reinterpret_cast<double*>(work.regionAddress(1));
    auto* high = reinterpret_cast<double*>(work.regionAddress(2));
    int count = 0;
    if (pressures && low && high) {
        const double* z = f.inputs.values.at(0);
        for (int i = 0; i < n; ++i)
            pressures[i] = f.pressureFlag == 1 ? z[i] : calPress(z[i], f.latitude);
        // The longitude as stored: a missing one fails the position test of the search.
        const double longitude = f.station->metaValue(QELVariable::LONGITUDEID);
        if (NDgamma_n(f.inputs.values.at(2), f.inputs.values.at(1), pressures, n, longitude, f.latitude, f.values, low,
                      high, QEL::missDOUBLE, data)
            == 0) {
            for (int i = 0; i < n; ++i) {
                if (!inWindow(f.values[i], gammaMin, gammaMax))
                    f.values[i] = QEL::missDOUBLE;
                f.flags[i] = f.flag(i);
            }
            count = n;
        }
    }
    work.clear();
    return count;
}

int calcEos80Kind(DerivedFrame& f)
{
    const RDrvdInputs& in = f.inputs;
    const DRVDVART::VarType kind = f.variable.drvdType();
    const double latitude = f.latitude;
    const bool isPressure = f.pressureFlag == 1;
    const auto pressure = [isPressure, latitude](double z) { return isPressure ? z : calPressEOS80(z, latitude); };

    switch (kind) {
    case DRVDVART::PRESSURE:
    case DRVDVART::DEPTH: {
        if (!in.hasValues(1))
            return 0;
        const double* z = in.values.at(0);
        const bool toDepth = kind == DRVDVART::DEPTH;
        return computeSamples(f, [&](int i, double& v) {
            if (!inWindow(z[i], verticalMin, verticalMax))
                return false;
            // Depth always takes its input as pressure.
            v = toDepth ? calDepthEOS80(z[i], latitude) : pressure(z[i]);
            return true;
        });
    }
    case DRVDVART::TFREEZING: {
        if (!in.hasValues(2))
            return 0;
        const double* z = in.values.at(0);
        const double* s = in.values.at(1);
        return computeSamples(f, [&](int i, double& v) {
            if (!inWindow(s[i], salinityMin, salinityMax) || !inWindow(z[i], verticalMin, verticalMax))
                return false;
            v = tfreeze(pressure(z[i]), s[i]);
            return true;
        });
    }
    case DRVDVART::POTTEMP:
    case DRVDVART::POTDENSITY:
    case DRVDVART::SOUNDVEL:
    case DRVDVART::SPECIFICHEAT: {
        if (!in.hasValues(3))
            return 0;
        const double* z = in.values.at(0);
        const double* t = in.values.at(1);
        const double* s = in.values.at(2);
        // value(p, t, s) of the samples within the windows.
        const auto each = [&](auto value) {
            return computeSamples(f, [&](int i, double& v) {
                if (!inWindow(s[i], salinityMin, salinityMax) || !inWindow(t[i], temperatureMin, temperatureMax)
                    || !inWindow(z[i], verticalMin, verticalMax))
                    return false;
                v = value(pressure(z[i]), t[i], s[i]);
                return true;
            });
        };
        const double reference = f.variable.fParam(0, 0.0);
        switch (kind) {
        case DRVDVART::POTTEMP:
            return each([reference](double p, double t, double s) { return theta(p, t, s, reference); });
        case DRVDVART::POTDENSITY:
            // The density anomaly at the reference pressure.
            return each(
                [reference](double p, double t, double s) { return sigma(reference, theta(p, t, s, reference), s); });
        case DRVDVART::SOUNDVEL:
            return each([](double p, double t, double s) { return soundSpeed(p, t, s); });
        default:
            return each([](double p, double t, double s) { return cpsw(p, t, s); });
        }
    }
    default:
        return 0;
    }
}
