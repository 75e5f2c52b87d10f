#pragma once

#include "science/GasSolubility.h"

struct GAMMA_N_INFO;

// The ocean calculator's evaluation functions: one function per catalogue entry variant, computed by
// the science operations. inputs holds one value per input row of the entry, in the entry's order, and
// no more; settings is the calculator's settings array (vertical coordinate, carbon input pair,
// equilibrium constants, pH scale of a pH input, pH scale of pH results). A result of -1e10 means none.
// A first input of the vertical row is a pressure in dbar when settings[0] is 0, else a depth in m,
// turned into pressure at latitude 0. Functions named ...SP take Practical Salinity with the position,
// those named ...SA Absolute Salinity; the others serve both salinity settings.
using OCFunction = double (*)(const double* inputs, const int* settings);

// Salinities. Inputs: vertical, SP, lon, lat.
double ocAbsoluteSalinity(const double* inputs, const int* settings);
double ocPreformedSalinity(const double* inputs, const int* settings);
// Inputs: vertical, SA, lon, lat.
double ocPracticalSalinityFromSA(const double* inputs, const int* settings);
// Inputs: vertical, t, conductivity (mS/cm).
double ocPracticalSalinityFromC(const double* inputs, const int* settings);
// Inputs: vertical, t, SP; mS/cm.
double ocConductivityFromSP(const double* inputs, const int* settings);
// Inputs: SP.
double ocReferenceSalinity(const double* inputs, const int* settings);

// Seawater properties of the standard inputs: vertical, t, SP, lon, lat (SP) or vertical, t, SA (SA).
double ocAdiabaticLapseRateSP(const double* inputs, const int* settings); // mK/dbar
double ocAdiabaticLapseRateSA(const double* inputs, const int* settings);
double ocCabbelingCoeffSP(const double* inputs, const int* settings); // 10^-6 K^-2
double ocCabbelingCoeffSA(const double* inputs, const int* settings);
double ocConservativeTempSP(const double* inputs, const int* settings);
double ocConservativeTempSA(const double* inputs, const int* settings);
double ocInSituDensitySP(const double* inputs, const int* settings); // density - 1000
double ocInSituDensitySA(const double* inputs, const int* settings);
double ocContractionCoeffSP(const double* inputs, const int* settings); // 10^-3 kg/g
double ocContractionCoeffSA(const double* inputs, const int* settings);
double ocSoundSpeedSP(const double* inputs, const int* settings);
double ocSoundSpeedSA(const double* inputs, const int* settings);
double ocSpecificHeatSP(const double* inputs, const int* settings);
double ocSpecificHeatSA(const double* inputs, const int* settings);
double ocSpecificVolumeSP(const double* inputs, const int* settings); // cm^3/g
double ocSpecificVolumeSA(const double* inputs, const int* settings);
double ocSpecificVolumeAnomSP(const double* inputs, const int* settings); // 10^-6 m^3/kg
double ocSpecificVolumeAnomSA(const double* inputs, const int* settings);
double ocExpansionCoeffSP(const double* inputs, const int* settings); // 10^-6 K^-1
double ocExpansionCoeffSA(const double* inputs, const int* settings);
double ocThermobaricCoeffSP(const double* inputs, const int* settings); // 10^-12 1/(K Pa)
double ocThermobaricCoeffSA(const double* inputs, const int* settings);
// The standard inputs followed by the reference pressure (dbar, never converted).
double ocPotDensitySP(const double* inputs, const int* settings); // density - 1000
double ocPotDensitySA(const double* inputs, const int* settings);
double ocPotTempSP(const double* inputs, const int* settings);
double ocPotTempSA(const double* inputs, const int* settings);

// Freezing and melting. Inputs: vertical, SP, lon, lat (SP) or vertical, SA (SA).
double ocFreezingTempSP(const double* inputs, const int* settings); // Conservative Temperature
double ocFreezingTempSA(const double* inputs, const int* settings);
double ocLatentHeatMeltingSP(const double* inputs, const int* settings); // kJ/kg
double ocLatentHeatMeltingSA(const double* inputs, const int* settings);
// At the surface. Inputs: t, SP, lon, lat (SP) or t, SA (SA); kJ/kg.
double ocLatentHeatEvapSP(const double* inputs, const int* settings);
double ocLatentHeatEvapSA(const double* inputs, const int* settings);

// In-situ temperature. Inputs: vertical, potential temperature, SP (SP) or vertical, CT, SA (SA).
double ocInSituTempSP(const double* inputs, const int* settings);
double ocInSituTempSA(const double* inputs, const int* settings);

// Position and gravity; the pressure and depth inputs are never converted.
double ocCoriolisParameter(const double* inputs, const int* settings); // lat; rad/s
double ocDepthFromPressure(const double* inputs, const int* settings); // P, lat; m
double ocPressureFromDepth(const double* inputs, const int* settings); // D, lat; dbar
double ocGravity(const double* inputs, const int* settings); // P, lat; m/s^2

// EOS-80 quantities at the potential temperature referred to 0 dbar.
double ocSpiciness(const double* inputs, const int* settings); // vertical, t, SP
double ocAOU(const double* inputs, const int* settings); // vertical, t, SP, O2; umol/kg
double ocOxygenSaturationPercent(const double* inputs, const int* settings); // vertical, t, SP, O2
// Surface saturation concentration in umol/kg. Inputs: t, SP.
double ocOxygenSaturation(const double* inputs, const int* settings);

// Trace gases; SF6 takes its concentration in fmol/kg and gives its saturation concentration in fmol/kg,
// the other gases pmol/kg.
// Inputs: vertical, t, SP, concentration; pptv.
template<TraceGasType gas> double ocTraceGasPartialPressure(const double* inputs, const int* settings);
// Inputs: vertical, t, SP, concentration, atmospheric mixing ratio (pptv); percent.
template<TraceGasType gas> double ocTraceGasSaturationPercent(const double* inputs, const int* settings);
// At the surface. Inputs: t, SP, atmospheric mixing ratio.
template<TraceGasType gas> double ocTraceGasSaturation(const double* inputs, const int* settings);
// Inputs: vertical, t, SP; mol/(kg atm).
template<TraceGasType gas> double ocTraceGasSolubility(const double* inputs, const int* settings);

// Neutral density gamma_n (kg/m^3) from the installed main window's reference data. Inputs: vertical,
// t, SP, lon, lat.
double ocNeutralDensity(const double* inputs, const int* settings);

// Holds the neutral-density reference data of the installed main window while it lives, so that a run
// over many input combinations reads them once; without a scope, every call reads them. Results stay
// missing inside a scope whose data could not be read. GUI thread only; scopes nest.
class OCNeutralDensityScope
{
public:
    OCNeutralDensityScope();
    ~OCNeutralDensityScope();
    OCNeutralDensityScope(const OCNeutralDensityScope&) = delete;
    OCNeutralDensityScope& operator=(const OCNeutralDensityScope&) = delete;

    bool isLoaded() const { return info != nullptr; }
    // The innermost living scope, or null.
    static OCNeutralDensityScope* current() { return innermost; }
    GAMMA_N_INFO* data() const { return info; }

private:
    GAMMA_N_INFO* info;
    OCNeutralDensityScope* outer;
    static OCNeutralDensityScope* innermost;
};

// Carbonate system. Inputs: vertical, t, SP, phosphate, silicate, the pair's two members in its order
// (settings[1]), then, for every pair but ALK,DIC, the input pressure (dbar) and temperature at which a
// given pH, fCO2 or pCO2 holds. Every result holds for the vertical input's pressure and t; pH on the
// scale of settings[4]. False, and the results untouched, for a pair, constant set or pH scale the
// solvers do not know; false with the solver's missing results when it fails.
bool solveCarbonateSystem(const double* inputs, const int* settings, double& pH, double& fCO2, double& pCO2,
                          double& CO2, double& HCO3, double& CO3, double& omegaAragonite, double& omegaCalcite,
                          double& DIC, double& alkalinity);
// One element each of the solution; umol/kg, uatm.
double ocAlkalinity(const double* inputs, const int* settings);
double ocCO2(const double* inputs, const int* settings);
double ocCO3(const double* inputs, const int* settings);
double ocDIC(const double* inputs, const int* settings);
double ocFCO2(const double* inputs, const int* settings);
double ocHCO3(const double* inputs, const int* settings);
double ocOmegaAragonite(const double* inputs, const int* settings);
double ocOmegaCalcite(const double* inputs, const int* settings);
double ocPCO2(const double* inputs, const int* settings);
double ocPH(const double* inputs, const int* settings);
// Relative change of fCO2 over that of DIC.
double ocRevelleFactor(const double* inputs, const int* settings);
