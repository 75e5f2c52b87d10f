/*
 * Evaluates the ocean calculator's quantities from a bare array of input values and the settings
 * array, delegating the science to the TEOS-10, EOS-80, neutral-density and carbonate operations.
 * Many seawater properties pass through a Sample: an adapter for practical or absolute salinity
 * fills it, then one shared formula computes the result and scales it to the display unit.
 * Carbonate results go through a settings check and then one solver call. The state shared between
 * calls is the chain of neutral-density scopes, which lets a run of evaluations reuse reference
 * data already read. A result that cannot be computed is generally returned as the missing value.
 */
#include "dialogs/calculator/OCFunctions.h"

#include "util/host/RMainWindowServices.h"
#include "science/EOS80.h"
#include "science/NeutralDensity.h"
#include "science/OceanCarbonateSystem.h"
#include "science/TEOS10.h"
#include "util/QEL.h"

#include <QString>

#include <memory>

namespace {

// Doubles as the failure test: the salinity conversion's result is compared with it exactly, so it
// must stay the same value the TEOS-10 operations return for none.
constexpr double miss = QEL::missDOUBLE;

// The main window's folder of the neutral-density reference data; empty without a window.
QString neutralDensityDirectory()
{
    RMainWindowServices* window = RMainWindowServices::installed();
    // The folder name is appended without a separator, so includeDirectory() has to end in one.
    return window ? window->includeDirectory() + QStringLiteral("gamma_n/") : QString();
}

// The caller owns the result and must release it through NeutralDensityRelease. Null without a
// main window, so a caller has to test the pointer before evaluating.
GAMMA_N_INFO* openNeutralDensityData()
{
    const QString directory = neutralDensityDirectory();
    return directory.isEmpty() ? nullptr : NDgammanInfo(directory);
}

struct NeutralDensityRelease
{
    void operator()(GAMMA_N_INFO* info) const
    {
        // The contents are closed while the structure still exists; deleting first would leave
        // NDclose reading freed memory.
        NDclose(info);
        delete info;
    }
};
using NeutralDensityData = std::unique_ptr<GAMMA_N_INFO, NeutralDensityRelease>;

// Sea pressure of a vertical input: a depth is turned into pressure at latitude 0, whatever the
// entry's latitude, so that one depth gives one pressure throughout a table.
double seaPressure(double vertical, const int* settings)
{
    // The TEOS-10 height is positive upwards, hence the sign: a depth of 1000 m goes in as z =
    // -1000. Any setting other than 0 counts as depth.
    return settings[0] == 0 ? vertical : TEOS10().gsw_p_from_z(-vertical, 0.0, 0.0);
}

// EOS-80 potential temperature referred to the surface, which the oxygen and gas fits take.
double theta0(double p, double t, double SP)
{
    return theta(p, t, SP, 0.0);
}

// The conditions of one evaluation after the salinity step: sea pressure, in-situ temperature (when
// the entry has one), Absolute Salinity, and the inputs after the salinity (and position).
struct Sample
{
    // more points into the caller's input array, so a Sample must not outlive that array. An entry
    // without a temperature input leaves t missing, and its quantity must not read it.
    double p = miss, t = miss, SA = miss;
    const double* more = nullptr;
};

// Practical variant: vertical, [t,] SP, lon, lat, ... False when there is no Absolute Salinity at the
// position: a result computed from a salinity of -1e10 would look like a value.
bool practicalSample(const double* in, const int* settings, bool withT, Sample& s)
{
    // Pressure comes first because the salinity conversion below depends on it.
    s.p = seaPressure(in[0], settings);
    // Index of the salinity: 2 after vertical and t, 1 when there is no t. Longitude and latitude
    // follow it directly.
    const int at = withT ? 2 : 1;
    if (withT)
        s.t = in[1];
    s.SA = TEOS10().gsw_SA_from_SP(in[at], s.p, in[at + 1], in[at + 2]);
    // With a temperature this is in + 5, without one in + 4. For an entry with no further inputs
    // it points just past the last value and must not be dereferenced.
    s.more = in + at + 3;
    return s.SA != miss;
}

// Absolute variant: vertical, [t,] SA, ...
Sample absoluteSample(const double* in, const int* settings, bool withT)
{
    Sample s;
    s.p = seaPressure(in[0], settings);
    const int at = withT ? 2 : 1;
    if (withT)
        s.t = in[1];
    // The salinity is taken as given. No position is involved, so there is no conversion that
    // could fail and nothing to report to the caller.
    s.SA = in[at];
    s.more = in + at + 1;
    return s;
}

using Quantity = double (*)(const Sample&);

// Wraps a quantity in the input layout with practical salinity and position. The quantity runs
// only if the conversion to Absolute Salinity succeeded, so the formulas themselves need no check
// for a missing salinity.
template<Quantity quantity, bool withT = true> double practical(const double* in, const int* settings)
{
    Sample s;
    return practicalSample(in, settings, withT, s) ? quantity(s) : miss;
}

// The counterpart for Absolute Salinity. Both variants call the same quantity, so a change to a
// formula or its unit factor reaches both.
template<Quantity quantity, bool withT = true> double absolute(const double* in, const int* settings)
{
    return quantity(absoluteSample(in, settings, withT));
}

// Also the first step for the coefficients below whose TEOS-10 functions take Conservative
// Temperature; handing them the in-situ t would give a plausible but wrong number.
double conservativeTemp(const Sample& s)
{
    return TEOS10().gsw_CT_from_t(s.SA, s.t, s.p);
}

double lapseRate(const Sample& s)
{
    // From K/Pa to mK/dbar: 1e4 Pa per dbar times 1e3 mK per K. A rate of 1.5e-8 K/Pa becomes 0.15
    // mK/dbar.
    return TEOS10().gsw_adiabatic_lapse_rate_t_exact(s.SA, s.t, s.p) * 1e7;
}

double cabbeling(const Sample& s)
{
    return TEOS10().gsw_cabbeling(s.SA, conservativeTemp(s), s.p) * 1e6;
}

double inSituDensity(const Sample& s)
{
    // Given as the excess over 1000 kg/m^3: 1027.5 becomes 27.5.
    return TEOS10().gsw_rho_t_exact(s.SA, s.t, s.p) - 1000.0;
}

double contraction(const Sample& s)
{
    // A coefficient of 7.5e-4 kg/g is returned as 0.75, in units of 10^-3 kg/g.
    return TEOS10().gsw_beta(s.SA, conservativeTemp(s), s.p) * 1000.0;
}

double soundSpeedOf(const Sample& s)
{
    return TEOS10().gsw_sound_speed_t_exact(s.SA, s.t, s.p);
}

double specificHeat(const Sample& s)
{
    return TEOS10().gsw_cp_t_exact(s.SA, s.t, s.p);
}

double specificVolume(const Sample& s)
{
    // 1 m^3/kg equals 1000 cm^3/g, so 0.00097 m^3/kg is returned as 0.97.
    return TEOS10().gsw_specvol_t_exact(s.SA, s.t, s.p) * 1000.0;
}

double specificVolumeAnom(const Sample& s)
{
    return TEOS10().gsw_specvol_anom(s.SA, conservativeTemp(s), s.p) * 1e6;
}

double expansion(const Sample& s)
{
    // A coefficient of 2e-4 per K is returned as 200, in units of 10^-6 K^-1.
    return TEOS10().gsw_alpha(s.SA, conservativeTemp(s), s.p) * 1e6;
}

double thermobaric(const Sample& s)
{
    return TEOS10().gsw_thermobaric(s.SA, conservativeTemp(s), s.p) * 1e12;
}

// The reference pressure follows the standard inputs.
double potDensity(const Sample& s)
{
    // more[0] is in[5] in the practical layout and in[3] in the absolute one. It is used as
    // pressure in dbar even when the vertical input is a depth.
    return TEOS10().gsw_pot_rho_t_exact(s.SA, s.t, s.p, s.more[0]) - 1000.0;
}

double potTemp(const Sample& s)
{
    return TEOS10().gsw_pt_from_t(s.SA, s.t, s.p, s.more[0]);
}

// Air-saturated water freezes.
double freezingTemp(const Sample& s)
{
    return TEOS10().gsw_CT_freezing(s.SA, s.p, 1.0);
}

double latentHeatMelting(const Sample& s)
{
    // From J/kg to kJ/kg.
    return TEOS10().gsw_latentheat_melting(s.SA, s.p) * 0.001;
}

// Takes plain values instead of a Sample because its entries have no vertical input to build one
// from.
double latentHeatEvap(double SA, double t)
{
    return TEOS10().gsw_latentheat_evap_t(SA, t) * 0.001;
}

// SF6 comes in fmol/kg where the solubility fits take pmol/kg.
constexpr double concentrationScale(TraceGasType gas)
{
    return gas == TG_SF6 ? 0.001 : 1.0;
}

// The factor 100 for percent combined with concentrationScale: for SF6 100 * 0.001 = 0.1. The two
// must change together.
constexpr double percentScale(TraceGasType gas)
{
    return gas == TG_SF6 ? 0.1 : 100.0;
}

// The inverse of concentrationScale, for results: a saturation of 0.002 pmol/kg of SF6 is returned
// as 2 fmol/kg.
constexpr double saturationScale(TraceGasType gas)
{
    return gas == TG_SF6 ? 1000.0 : 1.0;
}

// The handle of the living scope, or one read for this call alone.
struct NeutralDensityHandle
{
    NeutralDensityHandle()
    {
        // A living scope decides even when its data are null. Reading again here would repeat a
        // failed attempt for each input combination of a run.
        if (const OCNeutralDensityScope* scope = OCNeutralDensityScope::current())
            info = scope->data();
        else {
            own.reset(openNeutralDensityData());
            info = own.get();
        }
    }
    // What the caller uses; it never owns. own is filled only when no scope is alive, so the
    // scope's data are not released at the end of a call.
    GAMMA_N_INFO* info = nullptr;
    NeutralDensityData own;
};

// The settings of a carbonate solution, checked.
struct CarbonateSettings
{
    int pair = OCSAlkDic;
    QEL::CO2EquConstants set = QEL::co2BestPractices2007;
    QEL::pH_Scale inScale = QEL::pHTotal, outScale = QEL::pHTotal;
};

// Turns the raw settings into solver types and refuses values the solvers do not know. On false,
// with may be partly filled and must not be used.
bool carbonateSettings(const int* settings, CarbonateSettings& with)
{
    with.pair = settings[1];
    // The pair is range-checked before anything else uses it. The input pH scale matters only for
    // a pair with a pH member; for the others settings[3] is ignored and inScale keeps its
    // default.
    return with.pair >= OCSAlkDic && with.pair <= OCSPco2Ph && ocsConstantSet(settings[2], with.set)
        && ocsPHScale(settings[4], with.outScale) && (!ocsPairHasPH(with.pair) || ocsPHScale(settings[3], with.inScale));
}

// Inputs: vertical, t, SP, PO4, Si, first, second[, p_in, t_in]. The pair ALK,DIC has no input conditions.
bool solveCarbonate(const double* in, const int* settings, const CarbonateSettings& with, OCSSolution& r)
{
    const double p = seaPressure(in[0], settings);
    // ALK,DIC has just seven inputs, so in[7] and in[8] would lie beyond the array. The output
    // pressure and temperature stand in for them.
    const bool conditions = with.pair != OCSAlkDic;
    return ocsSolvePair(with.pair, in[5], in[6], conditions ? in[7] : p, conditions ? in[8] : in[1], in[3], in[4], p,
                        in[1], in[2], with.set, with.inScale, with.outScale, r);
}

// Picks one element of the solution through a pointer to member. Every call solves the whole
// system; a caller needing several elements gets them from one solution with solveCarbonateSystem.
template<double OCSSolution::*element> double carbonateQuantity(const double* in, const int* settings)
{
    CarbonateSettings with;
    OCSSolution r;
    return carbonateSettings(settings, with) && solveCarbonate(in, settings, with, r) ? r.*element : miss;
}

} // namespace

double ocAbsoluteSalinity(const double* in, const int* settings)
{
    return TEOS10().gsw_SA_from_SP(in[1], seaPressure(in[0], settings), in[2], in[3]);
}

double ocPreformedSalinity(const double* in, const int* settings)
{
    return TEOS10().gsw_Sstar_from_SP(in[1], seaPressure(in[0], settings), in[2], in[3]);
}

double ocPracticalSalinityFromSA(const double* in, const int* settings)
{
    return TEOS10().gsw_SP_from_SA(in[1], seaPressure(in[0], settings), in[2], in[3]);
}

double ocPracticalSalinityFromC(const double* in, const int* settings)
{
    // The inputs arrive as t, then conductivity, while the TEOS-10 function wants conductivity
    // first. ocConductivityFromSP swaps its salinity and temperature in the same way.
    return TEOS10().gsw_SP_from_C(in[2], in[1], seaPressure(in[0], settings));
}

double ocConductivityFromSP(const double* in, const int* settings)
{
    return TEOS10().gsw_C_from_SP(in[2], in[1], seaPressure(in[0], settings));
}

double ocReferenceSalinity(const double* in, const int*)
{
    return TEOS10().gsw_SR_from_SP(in[0]);
}

double ocAdiabaticLapseRateSP(const double* in, const int* settings)
{
    return practical<lapseRate>(in, settings);
}

double ocAdiabaticLapseRateSA(const double* in, const int* settings)
{
    return absolute<lapseRate>(in, settings);
}

double ocCabbelingCoeffSP(const double* in, const int* settings)
{
    return practical<cabbeling>(in, settings);
}

double ocCabbelingCoeffSA(const double* in, const int* settings)
{
    return absolute<cabbeling>(in, settings);
}

double ocConservativeTempSP(const double* in, const int* settings)
{
    return practical<conservativeTemp>(in, settings);
}

double ocConservativeTempSA(const double* in, const int* settings)
{
    return absolute<conservativeTemp>(in, settings);
}

double ocInSituDensitySP(const double* in, const int* settings)
{
    return practical<inSituDensity>(in, settings);
}

double ocInSituDensitySA(const double* in, const int* settings)
{
    return absolute<inSituDensity>(in, settings);
}

double ocContractionCoeffSP(const double* in, const int* settings)
{
    return practical<contraction>(in, settings);
}

double ocContractionCoeffSA(const double* in, const int* settings)
{
    return absolute<contraction>(in, settings);
}

double ocSoundSpeedSP(const double* in, const int* settings)
{
    return practical<soundSpeedOf>(in, settings);
}

double ocSoundSpeedSA(const double* in, const int* settings)
{
    return absolute<soundSpeedOf>(in, settings);
}

double ocSpecificHeatSP(const double* in, const int* settings)
{
    return practical<specificHeat>(in, settings);
}

double ocSpecificHeatSA(const double* in, const int* settings)
{
    return absolute<specificHeat>(in, settings);
}

double ocSpecificVolumeSP(const double* in, const int* settings)
{
    return practical<specificVolume>(in, settings);
}

double ocSpecificVolumeSA(const double* in, const int* settings)
{
    return absolute<specificVolume>(in, settings);
}

double ocSpecificVolumeAnomSP(const double* in, const int* settings)
{
    return practical<specificVolumeAnom>(in, settings);
}

double ocSpecificVolumeAnomSA(const double* in, const int* settings)
{
    return absolute<specificVolumeAnom>(in, settings);
}

double ocExpansionCoeffSP(const double* in, const int* settings)
{
    return practical<expansion>(in, settings);
}

double ocExpansionCoeffSA(const double* in, const int* settings)
{
    return absolute<expansion>(in, settings);
}

double ocThermobaricCoeffSP(const double* in, const int* settings)
{
    return practical<thermobaric>(in, settings);
}

double ocThermobaricCoeffSA(const double* in, const int* settings)
{
    return absolute<thermobaric>(in, settings);
}

double ocPotDensitySP(const double* in, const int* settings)
{
    return practical<potDensity>(in, settings);
}

double ocPotDensitySA(const double* in, const int* settings)
{
    return absolute<potDensity>(in, settings);
}

double ocPotTempSP(const double* in, const int* settings)
{
    return practical<potTemp>(in, settings);
}

double ocPotTempSA(const double* in, const int* settings)
{
    return absolute<potTemp>(in, settings);
}

double ocFreezingTempSP(const double* in, const int* settings)
{
    // false selects the layout without temperature, so the salinity is read from in[1]. With the
    // default, the longitude would be taken for it.
    return practical<freezingTemp, false>(in, settings);
}

double ocFreezingTempSA(const double* in, const int* settings)
{
    return absolute<freezingTemp, false>(in, settings);
}

double ocLatentHeatMeltingSP(const double* in, const int* settings)
{
    return practical<latentHeatMelting, false>(in, settings);
}

double ocLatentHeatMeltingSA(const double* in, const int* settings)
{
    return absolute<latentHeatMelting, false>(in, settings);
}

// Evaporation happens at the surface: Absolute Salinity at pressure 0.
double ocLatentHeatEvapSP(const double* in, const int*)
{
    const double SA = TEOS10().gsw_SA_from_SP(in[1], 0.0, in[2], in[3]);
    // This entry bypasses practicalSample, so it has to test for a missing salinity itself.
    return SA == miss ? miss : latentHeatEvap(SA, in[0]);
}

double ocLatentHeatEvapSA(const double* in, const int*)
{
    return latentHeatEvap(in[1], in[0]);
}

// From potential temperature at the surface down to the pressure, by the EOS-80 integration.
double ocInSituTempSP(const double* in, const int* settings)
{
    return theta(0.0, in[1], in[2], seaPressure(in[0], settings));
}

double ocInSituTempSA(const double* in, const int* settings)
{
    return TEOS10().gsw_t_from_CT(in[2], in[1], seaPressure(in[0], settings));
}

double ocCoriolisParameter(const double* in, const int*)
{
    return TEOS10().gsw_f(in[0]);
}

double ocDepthFromPressure(const double* in, const int*)
{
    // Heights below the surface are negative, so the sign is turned to give a positive depth.
    return -TEOS10().gsw_z_from_p(in[0], in[1], 0.0);
}

double ocPressureFromDepth(const double* in, const int*)
{
    // Uses the entry's own latitude, unlike seaPressure, so the same depth can give a slightly
    // different pressure here than inside the other functions.
    return TEOS10().gsw_p_from_z(-in[0], in[1], 0.0);
}

double ocGravity(const double* in, const int*)
{
    // The inputs are pressure, then latitude; the TEOS-10 function takes them the other way round.
    return TEOS10().gsw_grav(in[1], in[0]);
}

double ocSpiciness(const double* in, const int* settings)
{
    return spiciness(theta0(seaPressure(in[0], settings), in[1], in[2]), in[2]);
}

// Saturation minus oxygen: also defined at zero oxygen, where a ratio to the saturation in percent is not.
double ocAOU(const double* in, const int* settings)
{
    return o2sat(theta0(seaPressure(in[0], settings), in[1], in[2]), in[2]) - in[3];
}

double ocOxygenSaturationPercent(const double* in, const int* settings)
{
    return in[3] / o2sat(theta0(seaPressure(in[0], settings), in[1], in[2]), in[2]) * 100.0;
}

double ocOxygenSaturation(const double* in, const int*)
{
    // At the surface the in-situ temperature is already the potential temperature, so no
    // conversion is needed.
    return o2sat(in[0], in[1]);
}

template<TraceGasType gas> double ocTraceGasPartialPressure(const double* in, const int* settings)
{
    return TraceGasPartialPressure(theta0(seaPressure(in[0], settings), in[1], in[2]), in[2],
                                   in[3] * concentrationScale(gas), gas);
}

// A zero mixing ratio divides by zero; the window shows the infinite quotient as no result.
template<TraceGasType gas> double ocTraceGasSaturationPercent(const double* in, const int* settings)
{
    // For SF6 at 2 fmol/kg the numerator is 2 * 0.1 = 0.2, the same as 0.002 pmol/kg times 100,
    // which matches the unit of the saturation below it.
    return in[3] * percentScale(gas)
        / TraceGasSaturation(theta0(seaPressure(in[0], settings), in[1], in[2]), in[2], in[4], gas);
}

template<TraceGasType gas> double ocTraceGasSaturation(const double* in, const int*)
{
    return TraceGasSaturation(in[0], in[1], in[2], gas) * saturationScale(gas);
}

template<TraceGasType gas> double ocTraceGasSolubility(const double* in, const int* settings)
{
    return TraceGasSolFunc(theta0(seaPressure(in[0], settings), in[1], in[2]), in[2], gas);
}

// The header only declares these templates and their bodies are here, so each gas must be
// instantiated explicitly. A gas missing from the list below compiles elsewhere but fails to link.
#define OC_TRACE_GAS_FUNCTIONS(gas)                                                                                  \
    template double ocTraceGasPartialPressure<gas>(const double*, const int*);                                       \
    template double ocTraceGasSaturationPercent<gas>(const double*, const int*);                                     \
    template double ocTraceGasSaturation<gas>(const double*, const int*);                                            \
    template double ocTraceGasSolubility<gas>(const double*, const int*);
OC_TRACE_GAS_FUNCTIONS(TG_CFC11)
OC_TRACE_GAS_FUNCTIONS(TG_CFC12)
OC_TRACE_GAS_FUNCTIONS(TG_CFC10)
OC_TRACE_GAS_FUNCTIONS(TG_CFC113)
OC_TRACE_GAS_FUNCTIONS(TG_CH4)
OC_TRACE_GAS_FUNCTIONS(TG_SF6)
#undef OC_TRACE_GAS_FUNCTIONS

double ocNeutralDensity(const double* in, const int* settings)
{
    // Must live until NDgamma_n has returned: without a scope it owns the data and frees them on
    // leaving the function.
    const NeutralDensityHandle handle;
    if (!handle.info)
        return miss;
    // NDgamma_n takes arrays through pointers; these local copies serve as arrays of length 1.
    double SP = in[2], t = in[1], p = seaPressure(in[0], settings);
    double gamma = miss, low = miss, high = miss;
    // A rejected position leaves the result missing.
    NDgamma_n(&SP, &t, &p, 1, in[3], in[4], &gamma, &low, &high, miss, handle.info);
    return gamma;
}

// A plain pointer without locking, which is why scopes belong to a single thread.
OCNeutralDensityScope* OCNeutralDensityScope::innermost = nullptr;

// outer keeps the previous scope before the body replaces innermost, which builds the chain that
// the destructor unwinds.
OCNeutralDensityScope::OCNeutralDensityScope() : info(openNeutralDensityData()), outer(innermost)
{
    innermost = this;
}

OCNeutralDensityScope::~OCNeutralDensityScope()
{
    // Correct only when scopes end in the reverse order of their creation, as local variables do.
    // Otherwise innermost could point to a scope that is gone.
    innermost = outer;
    NeutralDensityRelease()(info);
}

bool solveCarbonateSystem(const double* in, const int* settings, double& pH, double& fCO2, double& pCO2, double& CO2,
                          double& HCO3, double& CO3, double& omegaAragonite, double& omegaCalcite, double& DIC,
                          double& alkalinity)
{
    CarbonateSettings with;
    if (!carbonateSettings(settings, with))
        return false;
    OCSSolution r;
    const bool solved = solveCarbonate(in, settings, with, r);
    // Copied even when solving failed, so that the caller does not keep values of an earlier
    // evaluation.
    pH = r.pH;
    fCO2 = r.fCO2;
    pCO2 = r.pCO2;
    CO2 = r.CO2;
    HCO3 = r.HCO3;
    CO3 = r.CO3;
    omegaAragonite = r.omegaA;
    omegaCalcite = r.omegaC;
    DIC = r.DIC;
    alkalinity = r.TA;
    return solved;
}

// This and the similar functions below differ only in the element they select; a rejected setting
// and a failed solution both give the missing value.
double ocAlkalinity(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::TA>(in, settings);
}

double ocCO2(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::CO2>(in, settings);
}

double ocCO3(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::CO3>(in, settings);
}

double ocDIC(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::DIC>(in, settings);
}

double ocFCO2(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::fCO2>(in, settings);
}

double ocHCO3(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::HCO3>(in, settings);
}

double ocOmegaAragonite(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::omegaA>(in, settings);
}

double ocOmegaCalcite(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::omegaC>(in, settings);
}

double ocPCO2(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::pCO2>(in, settings);
}

double ocPH(const double* in, const int* settings)
{
    return carbonateQuantity<&OCSSolution::pH>(in, settings);
}

// At the output conditions: the raised DIC is solved with the solution's alkalinity.
double ocRevelleFactor(const double* in, const int* settings)
{
    CarbonateSettings with;
    OCSSolution r;
    if (!carbonateSettings(settings, with) || !solveCarbonate(in, settings, with, r))
        return miss;
    // The second solution uses the same constants, pH scale and output conditions as the first.
    // With different ones, the change of fCO2 would not come from the DIC alone.
    return ocsRevelleFactor(r, in[3], in[4], seaPressure(in[0], settings), in[1], in[2], with.set, with.outScale);
}
