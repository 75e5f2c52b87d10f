/*
 * Computes carbonate quantities of seawater sample by sample: from alkalinity and DIC, from a
 * coded pair of inputs, or by conversion between fCO2 and pCO2. Each calculation checks its inputs
 * first and returns 0 before touching a sample when one is lacking; the two that solve a pair also
 * turn integer parameters into constants and pH scales there. The array pointers are then fetched
 * once, and computeSamples runs a lambda that settles pressure and temperature, solves and picks
 * the wanted quantity. A lambda that returns false leaves the sample's value and flag as they
 * were.
 */
#include "derived/DerivedKinds.h"

#include "science/EOS80.h"
#include "science/OceanCarbonateSystem.h"
#include "util/XChoice.h"

namespace {

constexpr double miss = QEL::missDOUBLE;
// The fCO2/pCO2 conversions take partial pressures below this, in uatm.
constexpr double largestPartialPressure = 10000.0;

// The parameters of a solution that are not samples.
struct Settings
{
    QEL::CO2EquConstants constants;
    // Scale of a pH given as input; it stays at total unless the pair holds a pH.
    QEL::pH_Scale inScale;
    QEL::pH_Scale outScale;
};

// Both callers pass the output pressure and temperature of the solve together with outScale, so
// the factor belongs to the same conditions as r.
double revelleFactor(const OCSSolution& r, double po4, double si, double p, double t, double s, const Settings& with)
{
    return ocsRevelleFactor(r, po4, si, p, t, s, with.constants, with.outScale);
}

// The sample's value of an input slot; fallback when the variable has no such slot or it is empty.
const double* optionalInput(const DerivedFrame& f, int slot)
{
    // Slots past those checked by hasValues may not exist, and at() must not be called beyond the
    // end, so the size is tested first.
    return slot < f.inputs.values.size() ? f.inputs.values.at(slot) : nullptr;
}

// The fallback stands in for an absent array only. A missing value inside an existing array is
// passed on as it is.
double valueAt(const double* values, int i, double fallback)
{
    return values ? values[i] : fallback;
}

double seaPressure(const DerivedFrame& f, double z)
{
    return f.pressureFlag == 1 ? z : calPress(z, f.latitude);
}

// The kind's quantity of a solution.
double resultOf(DRVDVART::VarType kind, const OCSSolution& r)
{
    // The Revelle kinds are not listed and would end in the default; callers send them to
    // revelleFactor instead.
    switch (kind) {
    case DRVDVART::PH_TCO2TALK:
    case DRVDVART::PH_ANYP:
        return r.pH;
    case DRVDVART::PCO2_TCO2TALK:
    case DRVDVART::PCO2_ANYP:
        return r.pCO2;
    case DRVDVART::CO2_TCO2TALK:
    case DRVDVART::CO2_ANYP:
        return r.CO2;
    case DRVDVART::HCO3_TCO2TALK:
    case DRVDVART::HCO3_ANYP:
        return r.HCO3;
    case DRVDVART::CO3_TCO2TALK:
    case DRVDVART::CO3_ANYP:
        return r.CO3;
    case DRVDVART::FCO2_TCO2TALK:
    case DRVDVART::FCO2_ANYP:
        return r.fCO2;
    case DRVDVART::OMEGAC_TCO2TALK:
    case DRVDVART::OMEGAC_ANYP:
        return r.omegaC;
    case DRVDVART::OMEGAA_TCO2TALK:
    case DRVDVART::OMEGAA_ANYP:
        return r.omegaA;
    case DRVDVART::TCO2_ANYP:
        return r.DIC;
    case DRVDVART::TALK_ANYP:
        return r.TA;
    default:
        return miss;
    }
}

bool isRevelleKind(DRVDVART::VarType kind)
{
    return kind == DRVDVART::REVELLEFAC_TCO2TALK || kind == DRVDVART::REVELLEFAC_ANYP;
}

} // namespace

int calcOlderCarbonateKind(DerivedFrame& f)
{
    const DRVDVART::VarType kind = f.variable.drvdType();
    // Constants and outScale are overwritten by the checks below. inScale keeps the total scale,
    // as neither alkalinity nor DIC is a pH.
    Settings with {QEL::co2BestPractices2007, QEL::pHTotal, QEL::pHTotal};
    // Integer parameter 0 is both the constant set and the pressure flag.
    if (!f.inputs.hasValues(5) || !ocsConstantSet(f.variable.iParam(0, QEL::missINT32), with.constants)
        || !ocsPHScale(f.variable.iParam(1, QEL::missINT32), with.outScale))
        return 0;
    const double* z = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    const double* dic = f.inputs.values.at(3);
    const double* ta = f.inputs.values.at(4);
    const double* po4 = optionalInput(f, 5);
    const double* si = optionalInput(f, 6);
    const double pressureChoice = f.variable.fParam(0, XCHOICE0);
    const double temperatureChoice = f.variable.fParam(1, XCHOICE0);
    return computeSamples(f, [&](int i, double& v) {
        // Kept apart from p because theta has to start at the pressure where t was measured, even
        // if another pressure is chosen for the solve.
        const double ps = seaPressure(f, z[i]);
        const double p = pressureChoice != XCHOICE0 ? pressureChoice : ps;
        // XCHOICE0 takes the sample's temperature, XCHOICE1 its potential temperature at 0 dbar,
        // and any other number is the temperature itself. With a sample at 4000 dbar, a chosen
        // pressure of 0 and XCHOICE1, theta goes from 4000 to 0 dbar and the solve runs at 0.
        const double temperature = temperatureChoice == XCHOICE0 ? t[i]
            : temperatureChoice == XCHOICE1                      ? theta(ps, t[i], s[i], 0.0)
                                                                 : temperatureChoice;
        const double phosphate = valueAt(po4, i, 0.0), silicate = valueAt(si, i, 0.0);
        OCSSolution r;
        // The pair code wants alkalinity first, although DIC sits in slot 3 and alkalinity in slot
        // 4. Pressure and temperature appear twice since input and output conditions are the same
        // for these kinds.
        if (!ocsSolvePair(OCSAlkDic, ta[i], dic[i], p, temperature, phosphate, silicate, p, temperature, s[i],
                          with.constants, with.inScale, with.outScale, r))
            return false;
        v = isRevelleKind(kind) ? revelleFactor(r, phosphate, silicate, p, temperature, s[i], with) : resultOf(kind, r);
        // A quantity that came out missing, or a kind unknown to resultOf, must not overwrite the
        // sample.
        return v != miss;
    });
}

int calcAnyPairCarbonateKind(DerivedFrame& f)
{
    const DRVDVART::VarType kind = f.variable.drvdType();
    const RDrvdVariable& var = f.variable;
    const int code = var.iParam(1, QEL::missINT32);
    Settings with {QEL::co2BestPractices2007, QEL::pHTotal, QEL::pHTotal};
    // The range test relies on the pair codes running without a gap from OCSAlkDic to OCSPco2Ph,
    // and it comes first so that ocsPairHasPH sees valid codes only. Parameter 3, the input pH
    // scale, is read only for pairs with a pH, so a bad value there does not stop the others.
    if (code < OCSAlkDic || code > OCSPco2Ph || !f.inputs.hasValues(5)
        || !ocsConstantSet(var.iParam(2, QEL::missINT32), with.constants)
        || !ocsPHScale(var.iParam(4, QEL::missINT32), with.outScale)
        || (ocsPairHasPH(code) && !ocsPHScale(var.iParam(3, QEL::missINT32), with.inScale)))
        return 0;
    const double* z = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    const double* first = f.inputs.values.at(3);
    const double* second = f.inputs.values.at(4);
    const double* po4 = optionalInput(f, 5);
    const double* si = optionalInput(f, 6);
    // Slots 7 to 10 hold the variables that supply input and output conditions. updateLabels reads
    // slots 9 and 10 by the same numbers, so the order must change in both places.
    const double* pInValues = optionalInput(f, 7);
    const double* tInValues = optionalInput(f, 8);
    const double* pOutValues = optionalInput(f, 9);
    const double* tOutValues = optionalInput(f, 10);
    const double pInChoice = var.fParam(0, XCHOICE0), tInChoice = var.fParam(1, XCHOICE0);
    const double pOutChoice = var.fParam(2, XCHOICE0), tOutChoice = var.fParam(3, XCHOICE0);
    return computeSamples(f, [&](int i, double& v) {
        const double p = seaPressure(f, z[i]);
        // The In values describe the water in which the pair was given, the Out values the water
        // for which the result is wanted. Each choice is resolved on its own, with the sample's
        // sea pressure p as the common starting point.
        const double pIn = RDrvdVariable::ocsPressure(pInChoice, pInValues, i, p);
        const double tIn = RDrvdVariable::ocsTemperature(tInChoice, tInValues, i, p, t[i], s[i]);
        const double pOut = RDrvdVariable::ocsPressure(pOutChoice, pOutValues, i, p);
        const double tOut = RDrvdVariable::ocsTemperature(tOutChoice, tOutValues, i, p, t[i], s[i]);
        const double phosphate = valueAt(po4, i, 0.0), silicate = valueAt(si, i, 0.0);
        OCSSolution r;
        if (!ocsSolvePair(code, first[i], second[i], pIn, tIn, phosphate, silicate, pOut, tOut, s[i], with.constants,
                          with.inScale, with.outScale, r))
            return false;
        v = isRevelleKind(kind) ? revelleFactor(r, phosphate, silicate, pOut, tOut, s[i], with) : resultOf(kind, r);
        return v != miss;
    });
}

int calcFugacityKind(DerivedFrame& f)
{
    if (!f.inputs.hasValues(4))
        return 0;
    // Every kind other than FCO2_PCO2 converts the opposite way, from fCO2 to pCO2.
    const bool toFugacity = f.variable.drvdType() == DRVDVART::FCO2_PCO2;
    const double* z = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    const double* given = f.inputs.values.at(3);
    const double* pValues = optionalInput(f, 4);
    const double* tValues = optionalInput(f, 5);
    const double pChoice = f.variable.fParam(0, XCHOICE0), tChoice = f.variable.fParam(1, XCHOICE0);
    return computeSamples(f, [&](int i, double& v) {
        const double p = seaPressure(f, z[i]);
        const double pressure = RDrvdVariable::ocsPressure(pChoice, pValues, i, p);
        const double temperature = RDrvdVariable::ocsTemperature(tChoice, tValues, i, p, t[i], s[i]);
        // The chosen pressure takes part in the tests only.
        if (!(given[i] >= 0.0 && given[i] < largestPartialPressure) || !inWindow(s[i], salinityMin, salinityMax)
            || !inWindow(temperature, temperatureMin, temperatureMax) || !inWindow(pressure, verticalMin, verticalMax))
            return false;
        // Reached only with a given value from 0 up to but not including 10000 uatm; NaN fails the
        // negated test as well. The factor is pCO2 over fCO2: at 1.004, a pCO2 of 401.6 gives an
        // fCO2 of 400, and 400 gives 401.6 back.
        const double factor = ocsFugacity2pCO2Factor(temperature);
        v = toFugacity ? given[i] / factor : given[i] * factor;
        return true;
    });
}
