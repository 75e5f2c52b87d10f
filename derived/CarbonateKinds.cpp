#include "derived/DerivedKinds.h"

#include "science/EOS80.h"
#include "science/OceanCarbonate.h"
#include "util/XChoice.h"

namespace {

constexpr double miss = QEL::missDOUBLE;
// The fCO2/pCO2 conversions take partial pressures below this, in uatm.
constexpr double largestPartialPressure = 10000.0;
// DIC grows by this factor for the Revelle factor.
constexpr double revelleStep = 1.0001;

// One solution of the carbonate system; every entry starts missing.
struct Carbonate
{
    double pH = miss, fCO2 = miss, pCO2 = miss, CO2 = miss, HCO3 = miss, CO3 = miss;
    double omegaC = miss, omegaA = miss, TA = miss, DIC = miss;
};

// The parameters of a solution that are not samples.
struct Settings
{
    QEL::CO2EquConstants constants;
    QEL::pH_Scale inScale;
    QEL::pH_Scale outScale;
};

// Parameter values outside the lists would reach the solvers as no constant set or scale at all.
bool constantSet(int value, QEL::CO2EquConstants& set)
{
    if (value < QEL::co2DOE1994 || value > QEL::co2BestPractices2007)
        return false;
    set = static_cast<QEL::CO2EquConstants>(value);
    return true;
}

bool pHScale(int value, QEL::pH_Scale& scale)
{
    if (value < QEL::pHTotal || value > QEL::pHNBS)
        return false;
    scale = static_cast<QEL::pH_Scale>(value);
    return true;
}

bool fromAlkalinityAndDic(double ta, double dic, double po4, double si, double p, double t, double s,
                          const Settings& with, Carbonate& r)
{
    return ocsPrmsFromTADIC(ta, dic, po4, si, p, t, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3, r.omegaC,
                            r.omegaA, with.constants, with.outScale);
}

// The relative change of fCO2 over that of DIC at the solution's TA and DIC; missing when the
// second solution fails or the first has no fCO2.
double revelleFactor(const Carbonate& r, double po4, double si, double p, double t, double s, const Settings& with)
{
    Carbonate shifted;
    if (r.fCO2 == miss || r.fCO2 == 0.0
        || !fromAlkalinityAndDic(r.TA, r.DIC * revelleStep, po4, si, p, t, s, with, shifted))
        return miss;
    return (shifted.fCO2 - r.fCO2) * 10000.0 / r.fCO2;
}

// The sample's value of an input slot; fallback when the variable has no such slot or it is empty.
const double* optionalInput(const DerivedFrame& f, int slot)
{
    return slot < f.inputs.values.size() ? f.inputs.values.at(slot) : nullptr;
}

double valueAt(const double* values, int i, double fallback)
{
    return values ? values[i] : fallback;
}

double seaPressure(const DerivedFrame& f, double z)
{
    return f.pressureFlag == 1 ? z : calPress(z, f.latitude);
}

// The kind's quantity of a solution.
double resultOf(DRVDVART::VarType kind, const Carbonate& r)
{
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

// The solution of one input pair: a and b are inputs 3 and 4, conditions in and out as chosen.
bool solvePair(int code, double a, double b, double pIn, double tIn, double po4, double si, double pOut, double tOut,
               double s, const Settings& with, Carbonate& r)
{
    const QEL::CO2EquConstants ec = with.constants;
    const QEL::pH_Scale in = with.inScale, out = with.outScale;
    // The partial pressure of a pair is taken as a fugacity at the input temperature.
    switch (code) {
    case OCSAlkPco2:
    case OCSDicPco2:
        b /= ocsFugacity2pCO2Factor(tIn);
        code = code == OCSAlkPco2 ? OCSAlkFco2 : OCSDicFco2;
        break;
    case OCSPco2Ph:
        a /= ocsFugacity2pCO2Factor(tIn);
        code = OCSFco2Ph;
        break;
    default:
        break;
    }
    switch (code) {
    case OCSAlkDic:
        r.TA = a;
        r.DIC = b;
        return fromAlkalinityAndDic(a, b, po4, si, pOut, tOut, s, with, r);
    case OCSAlkPh:
        r.TA = a;
        return ocsPrmsFromTApH(a, b, pIn, tIn, in, po4, si, pOut, tOut, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                               r.CO3, r.DIC, r.omegaC, r.omegaA, ec, out);
    case OCSAlkFco2:
        r.TA = a;
        return ocsPrmsFromTAfCO2(a, b, pIn, tIn, po4, si, pOut, tOut, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                                 r.CO3, r.DIC, r.omegaC, r.omegaA, ec, out);
    case OCSDicPh:
        r.DIC = a;
        return ocsPrmsFromDICpH(a, b, pIn, tIn, in, po4, si, pOut, tOut, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                                r.CO3, r.TA, r.omegaC, r.omegaA, ec, out);
    case OCSDicFco2:
        r.DIC = a;
        return ocsPrmsFromDICfCO2(a, b, pIn, tIn, po4, si, pOut, tOut, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                                  r.CO3, r.TA, r.omegaC, r.omegaA, ec, out);
    case OCSFco2Ph:
        return ocsPrmsFromfCO2pH(a, b, pIn, tIn, in, po4, si, pOut, tOut, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                                 r.CO3, r.DIC, r.TA, r.omegaC, r.omegaA, ec, out);
    default:
        return false;
    }
}

bool pairHasPH(int code)
{
    return code == OCSAlkPh || code == OCSDicPh || code == OCSFco2Ph || code == OCSPco2Ph;
}

} // namespace

int calcOlderCarbonateKind(DerivedFrame& f)
{
    const DRVDVART::VarType kind = f.variable.drvdType();
    Settings with {QEL::co2BestPractices2007, QEL::pHTotal, QEL::pHTotal};
    // Integer parameter 0 is both the constant set and the pressure flag.
    if (!f.inputs.hasValues(5) || !constantSet(f.variable.iParam(0, QEL::missINT32), with.constants)
        || !pHScale(f.variable.iParam(1, QEL::missINT32), with.outScale))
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
        const double ps = seaPressure(f, z[i]);
        const double p = pressureChoice != XCHOICE0 ? pressureChoice : ps;
        const double temperature = temperatureChoice == XCHOICE0 ? t[i]
            : temperatureChoice == XCHOICE1                      ? theta(ps, t[i], s[i], 0.0)
                                                                 : temperatureChoice;
        const double phosphate = valueAt(po4, i, 0.0), silicate = valueAt(si, i, 0.0);
        Carbonate r;
        r.TA = ta[i];
        r.DIC = dic[i];
        if (!fromAlkalinityAndDic(ta[i], dic[i], phosphate, silicate, p, temperature, s[i], with, r))
            return false;
        v = isRevelleKind(kind) ? revelleFactor(r, phosphate, silicate, p, temperature, s[i], with) : resultOf(kind, r);
        return v != miss;
    });
}

int calcAnyPairCarbonateKind(DerivedFrame& f)
{
    const DRVDVART::VarType kind = f.variable.drvdType();
    const RDrvdVariable& var = f.variable;
    const int code = var.iParam(1, QEL::missINT32);
    Settings with {QEL::co2BestPractices2007, QEL::pHTotal, QEL::pHTotal};
    if (code < OCSAlkDic || code > OCSPco2Ph || !f.inputs.hasValues(5)
        || !constantSet(var.iParam(2, QEL::missINT32), with.constants)
        || !pHScale(var.iParam(4, QEL::missINT32), with.outScale)
        || (pairHasPH(code) && !pHScale(var.iParam(3, QEL::missINT32), with.inScale)))
        return 0;
    const double* z = f.inputs.values.at(0);
    const double* t = f.inputs.values.at(1);
    const double* s = f.inputs.values.at(2);
    const double* first = f.inputs.values.at(3);
    const double* second = f.inputs.values.at(4);
    const double* po4 = optionalInput(f, 5);
    const double* si = optionalInput(f, 6);
    const double* pInValues = optionalInput(f, 7);
    const double* tInValues = optionalInput(f, 8);
    const double* pOutValues = optionalInput(f, 9);
    const double* tOutValues = optionalInput(f, 10);
    const double pInChoice = var.fParam(0, XCHOICE0), tInChoice = var.fParam(1, XCHOICE0);
    const double pOutChoice = var.fParam(2, XCHOICE0), tOutChoice = var.fParam(3, XCHOICE0);
    return computeSamples(f, [&](int i, double& v) {
        const double p = seaPressure(f, z[i]);
        const double pIn = RDrvdVariable::ocsPressure(pInChoice, pInValues, i, p);
        const double tIn = RDrvdVariable::ocsTemperature(tInChoice, tInValues, i, p, t[i], s[i]);
        const double pOut = RDrvdVariable::ocsPressure(pOutChoice, pOutValues, i, p);
        const double tOut = RDrvdVariable::ocsTemperature(tOutChoice, tOutValues, i, p, t[i], s[i]);
        const double phosphate = valueAt(po4, i, 0.0), silicate = valueAt(si, i, 0.0);
        Carbonate r;
        if (!solvePair(code, first[i], second[i], pIn, tIn, phosphate, silicate, pOut, tOut, s[i], with, r))
            return false;
        v = isRevelleKind(kind) ? revelleFactor(r, phosphate, silicate, pOut, tOut, s[i], with) : resultOf(kind, r);
        return v != miss;
    });
}

int calcFugacityKind(DerivedFrame& f)
{
    if (!f.inputs.hasValues(4))
        return 0;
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
        const double factor = ocsFugacity2pCO2Factor(temperature);
        v = toFugacity ? given[i] / factor : given[i] * factor;
        return true;
    });
}
