#ifndef QUELARA_SCIENCE_EOS80_H
#define QUELARA_SCIENCE_EOS80_H

// Seawater properties of the 1980 equation of state (UNESCO 1983 algorithms), spiciness,
// gravity, Coriolis parameter, depth/pressure conversions and profile derivatives.
// Pressure p, pr in dbar (sea pressure), temperatures in deg C, s practical salinity,
// lat in degrees north, depth in m positive downwards. Missing value is -1e10; only
// calPressEOS80 and calDerivative test for it.

// In-situ specific volume in cm^3/g.
double EOS80(double p, double t, double s);
// Density anomaly in kg/m^3: 1000 / EOS80 - 1000.
double sigma(double p, double t, double s);
// Specific volume of standard seawater (s 35, 0 deg C) in cm^3/g.
double v350p(double p);
// Sound speed in m/s.
double soundSpeed(double p, double t, double s);
// Specific heat in J/(kg deg C).
double cpsw(double p, double t, double s);
// Adiabatic temperature gradient in m deg C/dbar.
double adtg(double p, double t, double s);
// Potential temperature in deg C at reference pressure pr.
double theta(double p, double t, double s, double pr);
// Freezing point in deg C.
double tfreeze(double p, double s);
// Spiciness in kg/m^3 from potential temperature and salinity.
double spiciness(double pt, double s);
// Coriolis parameter in 1/s.
double coriolis(double lat);
// Gravity at the sea surface in m/s^2.
double gravity(double lat);

// Pressure from depth by the 1981 formula; -1e10 for a depth of -1e10.
double calPressEOS80(double depth, double lat);
// Depth from pressure by the 1983 formula.
double calDepthEOS80(double p, double lat);
// Pressure from depth and depth from pressure by TEOS-10 (no dynamic height).
double calPress(double depth, double lat);
double calDepth(double p, double lat);

// Pressure in dbar from a source column; one signature so a reader picks one per column.
double decibarsFromDecibars(double p, double lat);
double decibarsFromMeters(double depth, double lat);
double decibarsFromFeet(double depth, double lat);
double decibarsFromKPa(double value, double lat);
double decibarsFromPSI(double value, double lat);

// Backward and forward derivatives dv/dz of a profile into the caller's arrays (n each);
// entries without a usable neighbour on that side keep fill.
void calDerivative(int n, const double* v, const double* z, double* dBack, double* dFwd, double fill);
// Nearest earlier / later sample usable as a neighbour of sample i; -1 when none.
int previousSampleID(int i, int n, const double* v, const double* z);
int nextSampleID(int i, int n, const double* v, const double* z);

#endif
