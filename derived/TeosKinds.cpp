/*
 * Computes seawater quantities sample by sample with the gsw routines of TEOS10. calcTeos10Kind
 * checks that the variable has the inputs its kind reads, bundles them in a TeosSamples and
 * switches on the kind. The majority of cases run through one of two row templates, which test the
 * inputs, derive sea pressure and hand both to the case's lambda. Absolute Salinity and
 * Conservative Temperature come from TeosStationArrays, which fills them once for the station on
 * first request; where no shared array exists they are computed for the single sample. Both need
 * the sample's inputs to have passed their windows first.
 */
#include "derived/DerivedKinds.h"

#include "collops/RStation.h"
#include "science/TEOS10.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Absolute Salinity and Conservative Temperature beyond these are failures, not water.
constexpr double absoluteSalinityMin = 0.0, absoluteSalinityMax = 45.0;

// The inputs of one computation by position, with the sample's sea pressure.
struct TeosSamples
{
    DerivedFrame& f;
    TEOS10& teos;
    // Input 0: sea pressure when f.pressureFlag is 1, otherwise a depth counted positive downward.
    const double* x;
    const double* a; // input 1
    // Null when the variable has fewer than three inputs, as input 1 is with fewer than two.
    const double* b; // input 2
    // SA and CT of the station's samples, shared with its other kinds.
    TeosStationArrays& arrays;
    // The sample being computed, whose CT the rows read.
    int sample = 0;

    // The gsw routine takes a height, negative below the surface, hence the sign: a depth of 100 m
    // goes in as -100.
    double pressure(int i) const { return f.pressureFlag == 1 ? x[i] : teos.gsw_p_from_z(-x[i], f.latitude, 0.0); }
    double absoluteSalinity(int i, double sp, double p) const
    {
        // The first call fills the array for the whole station, later ones return the same
        // pointer. Ask only for samples whose practical salinity has passed its window, because
        // the shared array is not filled at the others.
        const double* sa = arrays.absoluteSalinity();
        return sa ? sa[i] : teos.gsw_SA_from_SP(sp, p, f.longitude, f.latitude);
    }
    double conservativeTemperature(double sa, double t, double p) const
    {
        // With a shared array the arguments are ignored and the value is read at `sample`, so the
        // row loop must have set that member to the row the arguments belong to.
        const double* ct = arrays.conservativeTemperature();
        return ct ? ct[sample] : teos.gsw_CT_from_t(sa, t, p);
    }
    // The same bounds serve input 0 whether it holds a pressure or a depth.
    bool verticalOk(int i) const { return inWindow(x[i], verticalMin, verticalMax); }
};

// Rows of in-situ temperature (input 1) and practical salinity (input 2) whose Absolute Salinity
// lies in 0..45: value(SA, t, p, SP). testVertical false skips the test of input 0. Here and in
// the other rows a routine's missing value is no value: the sample is skipped.
template<typename Value> int fromTemperatureAndSalinity(TeosSamples& in, bool testVertical, Value value)
{
    // The inputs are tested before the pressure and SA are derived from them, so a bad sample
    // costs no gsw call and never reads an unfilled element of the shared SA array.
    return computeSamples(in.f, [&](int i, double& v) {
        const double t = in.a[i], sp = in.b[i];
        if (!inWindow(sp, salinityMin, salinityMax) || !inWindow(t, temperatureMin, temperatureMax)
            || (testVertical && !in.verticalOk(i)))
            return false;
        const double p = in.pressure(i);
        const double sa = in.absoluteSalinity(i, sp, p);
        if (!inWindow(sa, absoluteSalinityMin, absoluteSalinityMax))
            return false;
        // Must precede value(): the lambdas that need CT read the shared array at this position.
        in.sample = i;
        v = value(sa, t, p, sp);
        return v != QEL::missDOUBLE;
    });
}

// Rows of practical salinity (input 1) alone: value(sample, SP, p), for the samples passing the tests of input 0
// and SP. A missing value is stored only with keepMissing.
template<typename Value> int fromSalinity(const TeosSamples& in, bool keepMissing, Value value)
{
    // SA is not tested here because some of these kinds do not use it; a lambda that needs the
    // 0..45 range tests it itself and returns the missing value to have the sample skipped.
    return computeSamples(in.f, [&](int i, double& v) {
        const double sp = in.a[i];
        if (!inWindow(sp, salinityMin, salinityMax) || !in.verticalOk(i))
            return false;
        v = value(i, sp, in.pressure(i));
        return keepMissing || v != QEL::missDOUBLE;
    });
}

// The inputs each kind reads, input 0 included.
int inputCount(DRVDVART::VarType kind)
{
    // A new kind with fewer than three inputs has to be listed here. Under the default it would
    // compute nothing without a third input, and calcTeos10Kind would take its input 1 for a
    // temperature.
    switch (kind) {
    case DRVDVART::TEOS_PRESSURE:
    case DRVDVART::TEOS_DEPTH:
        return 1;
    case DRVDVART::TEOS_ABSSAL:
    case DRVDVART::TEOS_REFSAL:
    case DRVDVART::TEOS_PRESAL:
    case DRVDVART::TEOS_TFREEZING:
    case DRVDVART::TEOS_MELTINGENTHALPY:
    case DRVDVART::TEOS_BRINEABSSAL:
    case DRVDVART::TEOS_PSALFROMABSSAL:
        return 2;
    default:
        return 3;
    }
}

// Tags of the station's shared arrays.
constexpr int absoluteSalinityTag = 1, conservativeTemperatureTag = 2;

} // namespace

// Stores the inputs and prepares `position`, the part of the shared arrays' key that is the same
// for both arrays. No array is computed until one is asked for.
TeosStationArrays::TeosStationArrays(DerivedFrame& frame, const double* temperature, const double* salinity)
    : f(frame), t(temperature), sp(salinity)
{
    // A reference table read from elsewhere gives other salinities.
    const uint64_t table = std::hash<std::string>()(TEOS10::dataPath());
    position[0] = f.longitude;
    position[1] = f.latitude;
    // Part of the key because the same numbers in input 0 give another SA when they are depths
    // instead of pressures.
    position[2] = f.pressureFlag;
    // Copies the 64 bits of the hash unchanged into the 8 bytes of a double. A numeric conversion
    // would round hashes above 2^53, and two tables could then look alike. The element serves as a
    // key and is no number to calculate with.
    std::memcpy(&position[3], &table, sizeof table);
}

// Returns the station's SA by sample, or null when there is no station, no input 0 or no salinity;
// the caller then computes sample by sample.
const double* TeosStationArrays::absoluteSalinity()
{
    // saTried remembers a failed attempt too, so that the row loops, which call this for each
    // sample, do not repeat the look-up.
    if (sa || saTried)
        return sa;
    saTried = true;
    const int n = f.sampleCount;
    const double* x = f.inputs.values.value(0);
    if (!f.station || !x || !sp)
        return nullptr;
    bool created = false;
    // The key names the data SA depends on: input 0, salinity and position. `created` is true for
    // a new array, which has to be filled here; otherwise the values found are used as they are.
    double* out = f.station->sharedArray(absoluteSalinityTag, {{x, n}, {sp, n}, {position, 4}}, n, created);
    if (out && created) {
        TEOS10& teos = teos10Of(f);
        for (int i = 0; i < n; ++i) {
            if (!inWindow(sp[i], salinityMin, salinityMax))
                continue;
            // The same conversion as TeosSamples::pressure. The two must stay alike, or a sample's
            // SA would depend on whether it came from the shared array.
            const double p = f.pressureFlag == 1 ? x[i] : teos.gsw_p_from_z(-x[i], f.latitude, 0.0);
            out[i] = teos.gsw_SA_from_SP(sp[i], p, f.longitude, f.latitude);
        }
        // Without the table every SA is missing, until a later look-up finds it.
        if (!TEOS10::isLoaded())
            f.station->dropSharedArray(out);
    }
    return sa = out;
}

// Works like absoluteSalinity() and builds on its result, so asking for CT also creates the SA
// array.
const double* TeosStationArrays::conservativeTemperature()
{
    if (ct || ctTried)
        return ct;
    ctTried = true;
    // A non-null result also shows that the station, input 0 and the salinity exist, which is why
    // f.station is used below without a test. The temperature is null for kinds that do not read
    // three inputs.
    const double* s = absoluteSalinity();
    const int n = f.sampleCount;
    const double* x = f.inputs.values.value(0);
    if (!s || !t)
        return nullptr;
    bool created = false;
    // The temperature joins the key. SA need not, since it follows from input 0, salinity and
    // position, which are in it.
    double* out
        = f.station->sharedArray(conservativeTemperatureTag, {{x, n}, {t, n}, {sp, n}, {position, 4}}, n, created);
    if (out && created) {
        TEOS10& teos = teos10Of(f);
        for (int i = 0; i < n; ++i) {
            // Elements failing these windows stay unfilled. fromTemperatureAndSalinity rejects the
            // same samples before it calls a lambda that reads CT, so the two sets of tests have
            // to agree.
            if (!inWindow(t[i], temperatureMin, temperatureMax) || !inWindow(s[i], absoluteSalinityMin, absoluteSalinityMax))
                continue;
            const double p = f.pressureFlag == 1 ? x[i] : teos.gsw_p_from_z(-x[i], f.latitude, 0.0);
            out[i] = teos.gsw_CT_from_t(s[i], t[i], p);
        }
        if (!TEOS10::isLoaded())
            f.station->dropSharedArray(out);
    }
    return ct = out;
}

TEOS10& teos10Of(const DerivedFrame& frame)
{
    // The class holds no instance data: any instance computes the same.
    static TEOS10 standIn;
    // The cast is unchecked: pointer 0 of the variable has to be either null or a TEOS10.
    auto* own = static_cast<TEOS10*>(frame.variable.vPointer(0));
    return own ? *own : standIn;
}

// Computes the frame's variable and returns the number of samples counted, 0 when inputs are
// missing or the kind is not one of those below.
int calcTeos10Kind(DerivedFrame& f)
{
    using D = DRVDVART::VarType;
    const D kind = f.variable.drvdType();
    // A variable with fewer inputs than its kind reads computes nothing.
    if (!f.inputs.hasValues(inputCount(kind)))
        return 0;
    TEOS10& teos = teos10Of(f);
    const auto& values = f.inputs.values;
    const double* a = values.size() > 1 ? values.at(1) : nullptr;
    const double* b = values.size() > 2 ? values.at(2) : nullptr;
    // Temperature and salinity where the kind reads both, else salinity alone in input 1.
    const bool withTemperature = inputCount(kind) == 3;
    // Nothing is computed yet. Kinds such as TEOS_BRINEABSSAL, TEOS_PSALFROMABSSAL or
    // TEOS_PSALFROMCOND have other quantities in these inputs and must not ask for the arrays.
    TeosStationArrays arrays(f, withTemperature ? a : nullptr, withTemperature ? b : a);
    TeosSamples in {f, teos, values.at(0), a, b, arrays};
    const double lat = f.latitude, lon = f.longitude;
    // The reference pressure of TEOS_POTTEMP and TEOS_POTDENSITY, 0 (the sea surface) when the
    // parameter is not set.
    const double pr = f.variable.fParam(0, 0.0);
    // Captures `in` by reference because the row loop changes in.sample between calls; a copy
    // would return the CT of sample 0 for each row.
    const auto ct = [&in](double sa, double t, double p) { return in.conservativeTemperature(sa, t, p); };

    switch (kind) {
    case DRVDVART::TEOS_ABSSAL:
        // Without the reference table the missing value is stored, flagged and counted.
        return fromSalinity(in, true, [&](int i, double sp, double p) { return in.absoluteSalinity(i, sp, p); });
    // Reference Salinity follows from SP alone, so this kind does not depend on the reference
    // table.
    case DRVDVART::TEOS_REFSAL:
        return fromSalinity(in, false, [&](int, double sp, double) { return teos.gsw_SR_from_SP(sp); });
    case DRVDVART::TEOS_PRESAL:
        // The conversions between salinities take longitude before latitude, while the pressure
        // and depth conversions take latitude alone.
        return fromSalinity(in, false,
                            [&](int, double sp, double p) { return teos.gsw_Sstar_from_SP(sp, p, lon, lat); });
    case DRVDVART::TEOS_MELTINGENTHALPY:
        // The factor turns J/kg into kJ/kg: about 333400 J/kg for fresh water at the surface
        // becomes 333.4.
        return fromSalinity(in, false, [&](int i, double sp, double p) {
            const double sa = in.absoluteSalinity(i, sp, p);
            return inWindow(sa, absoluteSalinityMin, absoluteSalinityMax) ? teos.gsw_latentheat_melting(sa, p) * 0.001
                                                                          : QEL::missDOUBLE;
        });
    // Has its own loop because a sample can end in three ways: skipped, flag stored without a
    // value, or flag and value stored. The yes or no of a computeSamples lambda cannot express the
    // middle one.
    case DRVDVART::TEOS_TFREEZING: {
        // Without the reference table the flags are stored, but nothing is counted.
        int count = 0;
        for (int i = 0; i < f.sampleCount; ++i) {
            if (!inWindow(in.a[i], salinityMin, salinityMax) || !in.verticalOk(i))
                continue;
            const double p = in.pressure(i);
            const double sa = in.absoluteSalinity(i, in.a[i], p);
            // The last argument is the saturation fraction: 1.0 stands for water saturated with
            // air.
            const double freezing = sa == QEL::missDOUBLE ? QEL::missDOUBLE : teos.gsw_CT_freezing(sa, p, 1.0);
            if (sa != QEL::missDOUBLE && freezing == QEL::missDOUBLE)
                continue; // beyond the freezing equation's pressures
            f.flags[i] = f.flag(i);
            if (sa == QEL::missDOUBLE)
                continue;
            f.values[i] = freezing;
            ++count;
        }
        return count;
    }
    case DRVDVART::TEOS_POTTEMP:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_pt_from_t(sa, t, p, pr); });
    // CT stays the same when water is moved adiabatically to another pressure, so the density at
    // the reference pressure needs only `pr` in place of p. Subtracting 1000 gives the usual
    // anomaly: 1027.5 kg/m3 becomes 27.5.
    case DRVDVART::TEOS_POTDENSITY:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_rho(sa, ct(sa, t, p), pr) - 1000.0;
        });
    case DRVDVART::TEOS_CONSTEMP:
        return fromTemperatureAndSalinity(in, true,
                                          [&](double sa, double t, double p, double) { return ct(sa, t, p); });
    case DRVDVART::TEOS_INSITUDENSITY:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_rho(sa, ct(sa, t, p), p) - 1000.0;
        });
    case DRVDVART::TEOS_SOUNDVEL:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_sound_speed(sa, ct(sa, t, p), p); });
    case DRVDVART::TEOS_SPECIFICHEAT:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_cp_t_exact(sa, t, p); });
    case DRVDVART::TEOS_SPECIFICVOLANOM:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_specvol_anom(sa, ct(sa, t, p), p) * 1e6;
        });
    // From K/Pa to K per 1000 dbar, which is 10^7 Pa: 1.5e-8 becomes 0.15.
    case DRVDVART::TEOS_ADIABATICLAPSERATE:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_adiabatic_lapse_rate_t_exact(sa, t, p) * 1e7;
        });
    // Scaled to units of 1e-6 per K: 2e-4 becomes 200.
    case DRVDVART::TEOS_EXPANSIONCOEFF:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_alpha(sa, ct(sa, t, p), p) * 1e6; });
    case DRVDVART::TEOS_CONTRACTIONCOEFF:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_beta(sa, ct(sa, t, p), p) * 1000.0;
        });
    // Scaled to units of 1e-10 per Pa: 4.4e-10 becomes 4.4.
    case DRVDVART::TEOS_ISENTROPICCOMPRESS:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_kappa_t_exact(sa, t, p) * 1e10; });
    case DRVDVART::TEOS_CONDFROMPSAL:
        // Samples whose SA fails are skipped although the conductivity does not use it.
        return fromTemperatureAndSalinity(
            in, true, [&](double, double t, double p, double sp) { return teos.gsw_C_from_SP(sp, t, p); });
    case DRVDVART::TEOS_CABBELINGCOEFF:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_cabbeling(sa, ct(sa, t, p), p) * 1e6;
        });
    case DRVDVART::TEOS_THERMOBARICCOEFF:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_thermobaric(sa, ct(sa, t, p), p) * 1e12;
        });
    case DRVDVART::TEOS_SPECIFICENTHALPY:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_enthalpy(sa, ct(sa, t, p), p) * 0.001;
        });
    case DRVDVART::TEOS_DYNAMICENTHALPY:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_dynamic_enthalpy_t_exact(sa, t, p) * 0.001;
        });
    case DRVDVART::TEOS_INTERNALENERGY:
        return fromTemperatureAndSalinity(in, true, [&](double sa, double t, double p, double) {
            return teos.gsw_internal_energy_t_exact(sa, t, p) * 0.001;
        });
    case DRVDVART::TEOS_ENTROPY:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_entropy_t_exact(sa, t, p); });
    // The three spiciness kinds differ in the reference pressure built into the routine, so p
    // enters only through SA and CT.
    case DRVDVART::TEOS_SPICINESS0:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_spiciness0(sa, ct(sa, t, p)); });
    case DRVDVART::TEOS_SPICINESS1:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_spiciness1(sa, ct(sa, t, p)); });
    case DRVDVART::TEOS_SPICINESS2:
        return fromTemperatureAndSalinity(
            in, true, [&](double sa, double t, double p, double) { return teos.gsw_spiciness2(sa, ct(sa, t, p)); });
    // The routine takes no pressure, so input 0 is not tested; it still has an influence through
    // the pressure used for SA.
    case DRVDVART::TEOS_EVAPENTHALPY:
        return fromTemperatureAndSalinity(
            in, false, [&](double sa, double t, double, double) { return teos.gsw_latentheat_evap_t(sa, t) * 0.001; });
    case DRVDVART::TEOS_BRINEABSSAL:
        return computeSamples(f, [&](int i, double& v) {
            if (!inWindow(in.a[i], temperatureMin, temperatureMax) || !in.verticalOk(i))
                return false;
            // Water above its freezing point has no brine salinity.
            v = teos.gsw_brineSA_t(in.a[i], in.pressure(i), 1.0);
            return v != QEL::missDOUBLE;
        });
    // Input 1 is already CT and input 2 already SA, so neither the shared arrays nor
    // fromTemperatureAndSalinity, which expects SP, can be used. CT is tested against the window
    // of in-situ temperature.
    case DRVDVART::TEOS_INSITUTEMPFROMCT:
        return computeSamples(f, [&](int i, double& v) {
            const double ctIn = in.a[i], sa = in.b[i];
            if (!inWindow(sa, absoluteSalinityMin, absoluteSalinityMax)
                || !inWindow(ctIn, temperatureMin, temperatureMax) || !in.verticalOk(i))
                return false;
            v = teos.gsw_t_from_CT(sa, ctIn, in.pressure(i));
            return v != QEL::missDOUBLE;
        });
    case DRVDVART::TEOS_PSALFROMABSSAL:
        return computeSamples(f, [&](int i, double& v) {
            const double sa = in.a[i];
            if (!inWindow(sa, absoluteSalinityMin, absoluteSalinityMax) || !in.verticalOk(i))
                return false;
            // Without the reference table there is no conversion.
            v = teos.gsw_SP_from_SA(sa, in.pressure(i), lon, lat);
            return v != QEL::missDOUBLE;
        });
    case DRVDVART::TEOS_PSALFROMCOND:
        return computeSamples(f, [&](int i, double& v) {
            // A missing or negative conductivity would come out as a salinity of 0.
            const double t = in.a[i], c = in.b[i];
            // Written as a negated comparison so that NaN is rejected too; c < 0.0 would let it
            // pass.
            if (!inWindow(t, temperatureMin, temperatureMax) || !in.verticalOk(i) || !(c >= 0.0))
                return false;
            v = teos.gsw_SP_from_C(c, t, in.pressure(i));
            return true;
        });
    // Returns input 0 itself when that already is a pressure, and converts it from depth
    // otherwise.
    case DRVDVART::TEOS_PRESSURE:
        return computeSamples(f, [&](int i, double& v) {
            if (!in.verticalOk(i))
                return false;
            v = in.pressure(i);
            return true;
        });
    case DRVDVART::TEOS_DEPTH:
        // Input 0 is a pressure whatever integer parameter 0 says.
        return computeSamples(f, [&](int i, double& v) {
            if (!in.verticalOk(i))
                return false;
            // The routine returns a height, negative below the surface: 1000 dbar gives about -990
            // m, stored as a depth of 990.
            v = -teos.gsw_z_from_p(in.x[i], lat, 0.0);
            return true;
        });
    default:
        return 0;
    }
}
