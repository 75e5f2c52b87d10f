#pragma once

// Seawater carbonate system: equilibrium constants on the total, seawater and
// free pH scales with their pressure corrections, pH scale conversion and the
// solvers that give the whole system from any two of TA, DIC, fCO2 and pH.
// Units: T in deg C, S practical salinity, P in dbar (gauge), TA, DIC and
// nutrients in umol/kg, fCO2 and pCO2 in uatm. Every solver writes the missing
// value into all of its results when it fails, and returns false then.

namespace QEL {
enum pH_Scale { pHTotal = 0, pHSeawater = 1, pHFree = 2, pHNBS = 3 };
enum CO2EquConstants { co2DOE1994 = 0, co2Mehrbach1973Refit1987 = 1, co2Set2 = 2, co2BestPractices2007 = 3 };
} // namespace QEL

// Gas constant in cm^3 bar K^-1 mol^-1.
extern const double RGasConstant;

// Total boron, sulfate, fluoride and calcium (mol/kg) at salinity S.
void ocsSWConstituents(double S, double& TB, double& TS, double& TF, double& TCa);

// Equilibrium constants at P (dbar), T, S: K0 in mol kg^-1 atm^-1, KS and KF on
// the free scale, KCa and KAr in mol^2 kg^-2, the others on the requested scale.
// A set outside 0..3 leaves every result at 0.
void ocsEquConst(double P, double T, double S, double& K0, double& K1, double& K2, double& KW, double& KS, double& KF,
                 double& KB, double& KP1, double& KP2, double& KP3, double& KSi, double& KCa, double& KAr,
                 QEL::CO2EquConstants set, QEL::pH_Scale scale);

double ocsConvertedPH(double P, double T, double S, double pH, QEL::pH_Scale from, QEL::pH_Scale to,
                      QEL::CO2EquConstants set);

// pCO2/fCO2 at T and a total pressure of 1 atm.
double ocsFugacity2pCO2Factor(double T);

bool ocsPrmsFromTADIC(double TA, double DIC, double phosphate, double silicate, double P, double T, double S,
                      double missing, double& pH, double& fCO2, double& pCO2, double& CO2, double& HCO3, double& CO3,
                      double& omegaCalcite, double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale);

bool ocsPrmsFromTApH(double TA, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale, double phosphate,
                     double silicate, double POut, double TOut, double S, double missing, double& pH, double& fCO2,
                     double& pCO2, double& CO2, double& HCO3, double& CO3, double& DIC, double& omegaCalcite,
                     double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale);

bool ocsPrmsFromDICpH(double DIC, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale, double phosphate,
                      double silicate, double POut, double TOut, double S, double missing, double& pH, double& fCO2,
                      double& pCO2, double& CO2, double& HCO3, double& CO3, double& TA, double& omegaCalcite,
                      double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale);

bool ocsPrmsFromTAfCO2(double TA, double fCO2In, double PIn, double TIn, double phosphate, double silicate, double POut,
                       double TOut, double S, double missing, double& pH, double& fCO2, double& pCO2, double& CO2,
                       double& HCO3, double& CO3, double& DIC, double& omegaCalcite, double& omegaAragonite,
                       QEL::CO2EquConstants set, QEL::pH_Scale outScale);

bool ocsPrmsFromDICfCO2(double DIC, double fCO2In, double PIn, double TIn, double phosphate, double silicate,
                        double POut, double TOut, double S, double missing, double& pH, double& fCO2, double& pCO2,
                        double& CO2, double& HCO3, double& CO3, double& TA, double& omegaCalcite,
                        double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale);

bool ocsPrmsFromfCO2pH(double fCO2In, double pHIn, double PIn, double TIn, QEL::pH_Scale inScale, double phosphate,
                       double silicate, double POut, double TOut, double S, double missing, double& pH, double& fCO2,
                       double& pCO2, double& CO2, double& HCO3, double& CO3, double& DIC, double& TA,
                       double& omegaCalcite, double& omegaAragonite, QEL::CO2EquConstants set, QEL::pH_Scale outScale);
