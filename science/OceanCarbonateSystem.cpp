/*
 * Solves the carbonate system from a chosen pair of inputs and derives the Revelle factor from a
 * solution. ocsSolvePair first reduces a partial pressure pair to its fugacity pair, then calls
 * the one solver for that pair, which fills the caller's OCSSolution. The Revelle factor needs
 * such a filled solution, because it solves again from the TA and DIC stored there.
 */
#include "science/OceanCarbonateSystem.h"

namespace {

constexpr double miss = QEL::missDOUBLE;
// DIC grows by this factor for the Revelle factor.
constexpr double revelleStep = 1.0001;

bool fromAlkalinityAndDic(double ta, double dic, double po4, double si, double p, double t, double s,
                          QEL::CO2EquConstants set, QEL::pH_Scale outScale, OCSSolution& r)
{
    return ocsPrmsFromTADIC(ta, dic, po4, si, p, t, s, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3, r.omegaC,
                            r.omegaA, set, outScale);
}

} // namespace

// Values outside the lists would reach the solvers as no constant set or scale at all.
bool ocsConstantSet(int value, QEL::CO2EquConstants& set)
{
    // A refused number leaves set unchanged, so the result must be checked before set is used.
    if (value < QEL::co2DOE1994 || value > QEL::co2BestPractices2007)
        return false;
    set = static_cast<QEL::CO2EquConstants>(value);
    return true;
}

bool ocsPHScale(int value, QEL::pH_Scale& scale)
{
    if (value < QEL::pHTotal || value > QEL::pHNBS)
        return false;
    scale = static_cast<QEL::pH_Scale>(value);
    return true;
}

bool ocsPairHasPH(int pair)
{
    return pair == OCSAlkPh || pair == OCSDicPh || pair == OCSFco2Ph || pair == OCSPco2Ph;
}

bool ocsSolvePair(int pair, double a, double b, double pIn, double tIn, double po4, double si, double pOut,
                  double tOut, double s, QEL::CO2EquConstants ec, QEL::pH_Scale in, QEL::pH_Scale out, OCSSolution& r)
{
    // The partial pressure of a pair is taken as a fugacity at the input temperature.
    switch (pair) {
    // After this step the second switch needs only fugacity cases. The partial pressure is b
    // beside TA or DIC but a beside pH.
    case OCSAlkPco2:
    case OCSDicPco2:
        b /= ocsFugacity2pCO2Factor(tIn);
        pair = pair == OCSAlkPco2 ? OCSAlkFco2 : OCSDicFco2;
        break;
    case OCSPco2Ph:
        a /= ocsFugacity2pCO2Factor(tIn);
        pair = OCSFco2Ph;
        break;
    default:
        break;
    }
    switch (pair) {
    case OCSAlkDic:
        // The solver does not return its own inputs, so they are stored here and stay stored even
        // when it fails.
        r.TA = a;
        r.DIC = b;
        return fromAlkalinityAndDic(a, b, po4, si, pOut, tOut, s, ec, out, r);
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
    // The single quantities OCSFco2 and OCSPco2 end here too, with r unchanged.
    default:
        return false;
    }
}

double ocsRevelleFactor(const OCSSolution& r, double po4, double si, double p, double t, double s,
                        QEL::CO2EquConstants set, QEL::pH_Scale outScale)
{
    // The conditions, nutrients and constant set must be those r was solved for; otherwise the
    // difference in fCO2 would also contain their effect.
    OCSSolution shifted;
    if (r.fCO2 == miss || r.fCO2 == 0.0
        || !fromAlkalinityAndDic(r.TA, r.DIC * revelleStep, po4, si, p, t, s, set, outScale, shifted))
        return miss;
    // DIC rose by a fraction of 0.0001, so dividing by it is multiplying by 10000: fCO2 going from
    // 400 to 400.4 gives 0.4 * 10000 / 400 = 10.
    return (shifted.fCO2 - r.fCO2) * 10000.0 / r.fCO2;
}
