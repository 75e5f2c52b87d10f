#pragma once

#include "science/OceanCarbonate.h"
#include "util/QEL.h"

// The whole carbonate system from one pair of its measured parameters, routed to the solver of
// that pair. Units as in OceanCarbonate.h.

// The input pair of a carbonate solution. Stored in view documents and settings by number: never renumber.
enum OCSInputType : int {
    OCSAlkDic = 0,
    OCSAlkPh = 1,
    OCSAlkFco2 = 2,
    OCSDicPh = 3,
    OCSDicFco2 = 4,
    OCSFco2Ph = 5,
    OCSAlkPco2 = 6,
    OCSDicPco2 = 7,
    OCSPco2Ph = 8,
    OCSFco2 = 9,
    OCSPco2 = 10
};
constexpr int ocsInputTypeCount = 11;

// The salinity a calculation takes: practical with the position, from which absolute salinity is derived,
// or absolute salinity itself. Stored in settings by number.
enum SalinityType : int { PracticalSalinity = 0, AbsoluteSalinity = 1 };

// One solution of the carbonate system, every value for the output conditions; all start missing.
struct OCSSolution
{
    double pH = QEL::missDOUBLE, fCO2 = QEL::missDOUBLE, pCO2 = QEL::missDOUBLE, CO2 = QEL::missDOUBLE;
    double HCO3 = QEL::missDOUBLE, CO3 = QEL::missDOUBLE, omegaC = QEL::missDOUBLE, omegaA = QEL::missDOUBLE;
    double TA = QEL::missDOUBLE, DIC = QEL::missDOUBLE;
};

// A stored constant set or pH scale; false for a number the solvers have no meaning for.
bool ocsConstantSet(int value, QEL::CO2EquConstants& set);
bool ocsPHScale(int value, QEL::pH_Scale& scale);
// Whether one member of the pair is a pH, read on an input scale.
bool ocsPairHasPH(int pair);

// Solves the system from the pair (OCSAlkDic .. OCSPco2Ph) with first and second its members in the
// pair's order. A given pH, fCO2 or pCO2 holds at PIn and TIn (unused by OCSAlkDic), every result at
// POut and TOut; a pCO2 is turned into a fugacity at TIn. A given TA or DIC is stored in the solution
// as it is. False when the solver fails or for another pair; the solver's results are missing then.
bool ocsSolvePair(int pair, double first, double second, double PIn, double TIn, double phosphate, double silicate,
                  double POut, double TOut, double S, QEL::CO2EquConstants set, QEL::pH_Scale inScale,
                  QEL::pH_Scale outScale, OCSSolution& solution);

// Relative change of fCO2 over that of DIC at the solution's TA and DIC (DIC raised by 0.01 %), at P
// and T; missing when the solution has no fCO2 (or 0) or the raised DIC cannot be solved.
double ocsRevelleFactor(const OCSSolution& solution, double phosphate, double silicate, double P, double T, double S,
                        QEL::CO2EquConstants set, QEL::pH_Scale outScale);
