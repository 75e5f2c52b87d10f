#ifndef QUELARA_SCIENCE_GASSOLUBILITY_H
#define QUELARA_SCIENCE_GASSOLUBILITY_H

// Equilibrium solubilities of gases in seawater at the sea surface. Temperature t in deg C
// (callers pass potential temperature), s practical salinity. Inputs are not tested; an
// unknown gas gives the missing value -1e10.

// Gases with built-in solubility coefficients; the values index the coefficient table.
enum TraceGasType { TG_CFC11 = 0, TG_CFC12 = 1, TG_CFC10 = 2, TG_CFC113 = 3, TG_CH4 = 4, TG_SF6 = 5 };

// Oxygen saturation concentration in umol/kg.
double o2sat(double t, double s);
// Solubility function F in mol/(kg atm).
double TraceGasSolFunc(double t, double s, TraceGasType gas);
// Partial pressure c / F in equilibrium with concentration c (pptv for c in pmol/kg).
double TraceGasPartialPressure(double t, double s, double c, TraceGasType gas);
// Equilibrium concentration F * x for atmospheric mixing ratio x (pmol/kg for x in pptv).
double TraceGasSaturation(double t, double s, double x, TraceGasType gas);

#endif
