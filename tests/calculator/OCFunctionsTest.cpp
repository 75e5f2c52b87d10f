/*
 * Runs the calculator's entry functions on small input arrays and compares the results with the
 * same science operations called directly, bit for bit wherever both sides perform the same
 * arithmetic. Tables of variants pair an entry with its inputs and its direct expression, and the
 * tests walk these tables under pressure and depth settings. Further tests compare with published
 * check values and take data away to see the missing value returned. Two pieces of process-wide
 * state sit behind the seawater entries: the TEOS-10 table path and the installed main window,
 * which the fixture sets before and resets after each test. The carbonate tests work without the
 * fixture and check that input pairs describing one system lead to the same solution.
 */
#include "dialogs/calculator/OCFunctions.h"

#include "NeutralDensityFiles.h"
#include "ScriptedWindow.h"
#include "TestPaths.h"
#include "science/EOS80.h"
#include "science/GasSolubility.h"
#include "science/NeutralDensity.h"
#include "science/OceanCarbonateSystem.h"
#include "science/TEOS10.h"
#include "util/QEL.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The library's marker for a missing value. It stands for "no result" when an entry returns it,
// and two tests also hand it in as an input.
constexpr double miss = QEL::missDOUBLE;
using In = std::vector<double>;

// The path and the clearing are static calls on TEOS10, so a change of table reaches the direct
// expressions made through this object and the calculator entries alike.
TEOS10 g;

// Called both before and after each fixture test, because the table path is static and one test
// points it to a place without a table.
void useInstalledTables()
{
    TEOS10::clear();
    TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
}

// Stricter than ==: 0.0 and -0.0 differ here, while two NaNs with the same bits agree. A direct
// expression must therefore apply its factors in the same order as the entry, or the last bit may
// differ.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Calls the function with a copy of the inputs of exactly their length, so that a read past the
// entry's inputs is caught by the address sanitizer.
double call(OCFunction f, const In& inputs, const int* settings)
{
    // A vector could have spare capacity behind its last element, which would hide a read past the
    // end; this block ends exactly at the last input.
    std::unique_ptr<double[]> exact(new double[inputs.size()]);
    std::copy(inputs.begin(), inputs.end(), exact.get());
    return f(exact.get(), settings);
}

// Slot 0 says whether the vertical input is a pressure (0) or a depth (1). The carbonate entries
// read slot 1 as the input pair, slot 2 as the set of constants and slot 3 as the scale of a pH
// input.
const int pressureSettings[5] = {0, 0, 3, 0, 0};
const int depthSettings[5] = {1, 0, 3, 0, 0};

double SAof(const In& x, double p) // standard practical inputs: vertical, t, SP, lon, lat
{
    // The indexes fit inputs that carry a temperature in x[1]. Variants built on posSP have no
    // temperature, so their salinity and position sit one place earlier and they call
    // gsw_SA_from_SP themselves.
    return g.gsw_SA_from_SP(x[2], p, x[3], x[4]);
}

// The entries take in-situ temperature, whereas the gsw functions for cabbeling, expansion,
// contraction, thermobaric effect and volume anomaly need Conservative Temperature.
double CTof(double SA, double t, double p)
{
    return g.gsw_CT_from_t(SA, t, p);
}

// Potential temperature referred to the surface: a sample at pressure p is moved to pressure 0.
// The INSITUTEMP SP variant goes the opposite way by swapping the two pressures.
double theta0(double p, double t, double SP)
{
    return theta(p, t, SP, 0);
}

// Calculator inputs fed to the main window's include directory.
class CalculatorFunctions : public testing::Test
{
public:
    // The data files are in place before the window is installed. A failed ASSERT leaves SetUp at
    // once, and the test body is then not run.
    void SetUp() override
    {
        useInstalledTables();
        // The trailing slash matters, because file names are appended directly, as in directory +
        // "llp.fdt".
        directory = window.includeDirectory() + "gamma_n/";
        ASSERT_TRUE(QDir().mkpath(directory));
        ndfield::writeField(directory, false);
        RMainWindowServices::install(&window);
    }
    // The services hold a bare pointer to the window member, which is destroyed after TearDown, so
    // the pointer is withdrawn first.
    void TearDown() override
    {
        RMainWindowServices::install(nullptr);
        useInstalledTables();
    }
    // NDgamma_n of one sample on a handle of the same files.
    double directNeutralDensity(double SP, double t, double p, double lon, double lat)
    {
        // Opens its own handle for each call, so the comparison value does not depend on data that
        // an entry or a scope has loaded.
        GAMMA_N_INFO* info = NDgammanInfo(directory);
        EXPECT_NE(info, nullptr);
        // Starting from the missing value means that a sample for which NDgamma_n writes nothing
        // is reported as having no result.
        double gamma = miss, low = miss, high = miss;
        // The scalars are passed by address as arrays of length 1, which the count 1 tells the
        // function.
        NDgamma_n(&SP, &t, &p, 1, lon, lat, &gamma, &low, &high, miss, info);
        // NDclose needs the structure to be alive, so it comes before the delete that frees the
        // structure itself.
        NDclose(info);
        delete info;
        return gamma;
    }

    // Owned by the fixture; RMainWindowServices refers to it from SetUp to TearDown.
    ScriptedWindow window;
    QString directory;
};

// One entry variant: its function, inputs of the check point and the operation called directly.
struct Variant
{
    // Used in failure messages to tell which variant went wrong.
    std::string key;
    OCFunction function;
    In inputs;
    bool vertical; // the first input is the pressure-or-depth row
    int latAt; // position of a latitude input, -1 without
    // Receives the inputs and the pressure already worked out by the test. Variants without a
    // vertical row get NAN for p, so an expression that used it by mistake would show up as a
    // mismatch.
    std::function<double(const In& x, double p)> direct;
};

// Order: vertical, temperature, practical salinity, longitude, latitude. The latitude is therefore
// at index 4.
const In stdSP = {300, 15, 35.5, 260, 16};
// Absolute Salinity takes the place of practical salinity, and no position is needed.
const In stdSA = {300, 15, 35.7};
// The reference pressure follows the position, at index 5; without a position, as in refSA, it is
// at index 3.
const In refSP = {300, 15, 35.5, 260, 16, 100};
const In refSA = {300, 15, 35.7, 100};
// For entries that need no temperature; the latitude is at index 3 here, and latAt in the tables
// must follow.
const In posSP = {300, 35.5, 260, 16};

// The neutral density expression captures the fixture pointer, so the returned list must not be
// used after the fixture is gone. The other expressions capture nothing.
std::vector<Variant> seawaterVariants(CalculatorFunctions* fixture)
{
    // The factors and offsets in the expressions turn the library's units into those the entry
    // returns: a density of 1027.5, for example, is expected as 27.5. They have to match the entry
    // exactly, since the results are compared by bits.
    return {
        {"TEOS_ABSSAL", ocAbsoluteSalinity, posSP, true, 3,
         [](const In& x, double p) { return g.gsw_SA_from_SP(x[1], p, x[2], x[3]); }},
        {"TEOS_ADIABATICLAPSERATE SP", ocAdiabaticLapseRateSP, stdSP, true, 4,
         [](const In& x, double p) { return g.gsw_adiabatic_lapse_rate_t_exact(SAof(x, p), x[1], p) * 1e7; }},
        {"TEOS_ADIABATICLAPSERATE SA", ocAdiabaticLapseRateSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_adiabatic_lapse_rate_t_exact(x[2], x[1], p) * 1e7; }},
        {"AOU", ocAOU, {300, 15, 35.5, 200}, true, -1,
         [](const In& x, double p) { return o2sat(theta0(p, x[1], x[2]), x[2]) - x[3]; }},
        {"TEOS_CABBELINGCOEFF SP", ocCabbelingCoeffSP, stdSP, true, 4,
         [](const In& x, double p) {
             // Practical salinity is first turned into Absolute Salinity, which then serves both
             // the temperature conversion and the final function. The same p goes into each step,
             // so a wrong pressure in one of them changes the result.
             const double SA = SAof(x, p);
             return g.gsw_cabbeling(SA, CTof(SA, x[1], p), p) * 1e6;
         }},
        {"TEOS_CABBELINGCOEFF SA", ocCabbelingCoeffSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_cabbeling(x[2], CTof(x[2], x[1], p), p) * 1e6; }},
        {"TEOS_CONDFROMPSAL", ocConductivityFromSP, {300, 15, 35.5}, true, -1,
         [](const In& x, double p) { return g.gsw_C_from_SP(x[2], x[1], p); }},
        {"TEOS_CONSTEMP SP", ocConservativeTempSP, stdSP, true, 4,
         [](const In& x, double p) { return g.gsw_CT_from_t(SAof(x, p), x[1], p); }},
        {"TEOS_CONSTEMP SA", ocConservativeTempSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_CT_from_t(x[2], x[1], p); }},
        {"Coriolis", ocCoriolisParameter, {16}, false, 0, [](const In& x, double) { return g.gsw_f(x[0]); }},
        {"TEOS_DEPTH", ocDepthFromPressure, {300, 16}, false, 1,
         [](const In& x, double) { return -g.gsw_z_from_p(x[0], x[1], 0); }},
        {"TEOS_TFREEZING SP", ocFreezingTempSP, posSP, true, 3,
         [](const In& x, double p) { return g.gsw_CT_freezing(g.gsw_SA_from_SP(x[1], p, x[2], x[3]), p, 1); }},
        {"TEOS_TFREEZING SA", ocFreezingTempSA, {300, 35.7}, true, -1,
         [](const In& x, double p) { return g.gsw_CT_freezing(x[1], p, 1); }},
        {"Gravity", ocGravity, {300, 16}, false, 1, [](const In& x, double) { return g.gsw_grav(x[1], x[0]); }},
        {"TEOS_INSITUDENSITY SP", ocInSituDensitySP, stdSP, true, 4,
         [](const In& x, double p) { return g.gsw_rho_t_exact(SAof(x, p), x[1], p) - 1000; }},
        {"TEOS_INSITUDENSITY SA", ocInSituDensitySA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_rho_t_exact(x[2], x[1], p) - 1000; }},
        {"INSITUTEMP SP", ocInSituTempSP, {300, 14.9, 35.5}, true, -1,
         [](const In& x, double p) { return theta(0, x[1], x[2], p); }},
        {"INSITUTEMP SA", ocInSituTempSA, {300, 20, 35.7}, true, -1,
         [](const In& x, double p) { return g.gsw_t_from_CT(x[2], x[1], p); }},
        {"TEOS_EVAPENTHALPY SP", ocLatentHeatEvapSP, {15, 35.5, 260, 16}, false, 3,
         [](const In& x, double) {
             // There is no vertical row here, so Absolute Salinity is looked up at pressure 0, the
             // surface.
             return g.gsw_latentheat_evap_t(g.gsw_SA_from_SP(x[1], 0, x[2], x[3]), x[0]) * 0.001;
         }},
        {"TEOS_EVAPENTHALPY SA", ocLatentHeatEvapSA, {15, 35.7}, false, -1,
         [](const In& x, double) { return g.gsw_latentheat_evap_t(x[1], x[0]) * 0.001; }},
        {"TEOS_MELTINGENTHALPY SP", ocLatentHeatMeltingSP, posSP, true, 3,
         [](const In& x, double p) {
             // The same p is used for the salinity lookup and for the melting itself, unlike
             // evaporation, which is tied to the surface.
             return g.gsw_latentheat_melting(g.gsw_SA_from_SP(x[1], p, x[2], x[3]), p) * 0.001;
         }},
        {"TEOS_MELTINGENTHALPY SA", ocLatentHeatMeltingSA, {300, 35.7}, true, -1,
         [](const In& x, double p) { return g.gsw_latentheat_melting(x[1], p) * 0.001; }},
        {"GAMMA_N", ocNeutralDensity, {300, 19.25, 35, 260, 16}, true, 4,
         [fixture](const In& x, double p) { return fixture->directNeutralDensity(x[2], x[1], p, x[3], x[4]); }},
        {"OXYSATUR %", ocOxygenSaturationPercent, {300, 15, 35.5, 200}, true, -1,
         [](const In& x, double p) { return x[3] / o2sat(theta0(p, x[1], x[2]), x[2]) * 100; }},
        {"OXYSATUR umol/kg", ocOxygenSaturation, {15, 35.5}, false, -1,
         [](const In& x, double) { return o2sat(x[0], x[1]); }},
        {"TEOS_POTDENSITY SP", ocPotDensitySP, refSP, true, 4,
         [](const In& x, double p) { return g.gsw_pot_rho_t_exact(SAof(x, p), x[1], p, x[5]) - 1000; }},
        {"TEOS_POTDENSITY SA", ocPotDensitySA, refSA, true, -1,
         [](const In& x, double p) { return g.gsw_pot_rho_t_exact(x[2], x[1], p, x[3]) - 1000; }},
        {"TEOS_POTTEMP SP", ocPotTempSP, refSP, true, 4,
         [](const In& x, double p) { return g.gsw_pt_from_t(SAof(x, p), x[1], p, x[5]); }},
        {"TEOS_POTTEMP SA", ocPotTempSA, refSA, true, -1,
         [](const In& x, double p) { return g.gsw_pt_from_t(x[2], x[1], p, x[3]); }},
        {"TEOS_PSALFROMABSSAL", ocPracticalSalinityFromSA, {300, 35.7, 260, 16}, true, 3,
         [](const In& x, double p) { return g.gsw_SP_from_SA(x[1], p, x[2], x[3]); }},
        {"TEOS_PSALFROMCOND", ocPracticalSalinityFromC, {300, 15, 42}, true, -1,
         [](const In& x, double p) { return g.gsw_SP_from_C(x[2], x[1], p); }},
        {"TEOS_PRESAL", ocPreformedSalinity, posSP, true, 3,
         [](const In& x, double p) { return g.gsw_Sstar_from_SP(x[1], p, x[2], x[3]); }},
        {"TEOS_PRESSURE", ocPressureFromDepth, {300, 16}, false, 1,
         [](const In& x, double) { return g.gsw_p_from_z(-x[0], x[1], 0); }},
        {"TEOS_REFSAL", ocReferenceSalinity, {35.5}, false, -1, [](const In& x, double) { return g.gsw_SR_from_SP(x[0]); }},
        {"TEOS_CONTRACTIONCOEFF SP", ocContractionCoeffSP, stdSP, true, 4,
         [](const In& x, double p) {
             const double SA = SAof(x, p);
             return g.gsw_beta(SA, CTof(SA, x[1], p), p) * 1000;
         }},
        {"TEOS_CONTRACTIONCOEFF SA", ocContractionCoeffSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_beta(x[2], CTof(x[2], x[1], p), p) * 1000; }},
        {"TEOS_SOUNDVEL SP", ocSoundSpeedSP, stdSP, true, 4,
         [](const In& x, double p) { return g.gsw_sound_speed_t_exact(SAof(x, p), x[1], p); }},
        {"TEOS_SOUNDVEL SA", ocSoundSpeedSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_sound_speed_t_exact(x[2], x[1], p); }},
        {"TEOS_SPECIFICHEAT SP", ocSpecificHeatSP, stdSP, true, 4,
         [](const In& x, double p) { return g.gsw_cp_t_exact(SAof(x, p), x[1], p); }},
        {"TEOS_SPECIFICHEAT SA", ocSpecificHeatSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_cp_t_exact(x[2], x[1], p); }},
        {"Specific Volume SP", ocSpecificVolumeSP, stdSP, true, 4,
         [](const In& x, double p) { return g.gsw_specvol_t_exact(SAof(x, p), x[1], p) * 1000; }},
        {"Specific Volume SA", ocSpecificVolumeSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_specvol_t_exact(x[2], x[1], p) * 1000; }},
        {"TEOS_SPECIFICVOLANOM SP", ocSpecificVolumeAnomSP, stdSP, true, 4,
         [](const In& x, double p) {
             const double SA = SAof(x, p);
             return g.gsw_specvol_anom(SA, CTof(SA, x[1], p), p) * 1e6;
         }},
        {"TEOS_SPECIFICVOLANOM SA", ocSpecificVolumeAnomSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_specvol_anom(x[2], CTof(x[2], x[1], p), p) * 1e6; }},
        {"SPICINESS", ocSpiciness, {300, 15, 35.5}, true, -1,
         [](const In& x, double p) { return spiciness(theta0(p, x[1], x[2]), x[2]); }},
        {"TEOS_EXPANSIONCOEFF SP", ocExpansionCoeffSP, stdSP, true, 4,
         [](const In& x, double p) {
             const double SA = SAof(x, p);
             return g.gsw_alpha(SA, CTof(SA, x[1], p), p) * 1e6;
         }},
        {"TEOS_EXPANSIONCOEFF SA", ocExpansionCoeffSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_alpha(x[2], CTof(x[2], x[1], p), p) * 1e6; }},
        {"TEOS_THERMOBARICCOEFF SP", ocThermobaricCoeffSP, stdSP, true, 4,
         [](const In& x, double p) {
             const double SA = SAof(x, p);
             return g.gsw_thermobaric(SA, CTof(SA, x[1], p), p) * 1e12;
         }},
        {"TEOS_THERMOBARICCOEFF SA", ocThermobaricCoeffSA, stdSA, true, -1,
         [](const In& x, double p) { return g.gsw_thermobaric(x[2], CTof(x[2], x[1], p), p) * 1e12; }},
    };
}

// The entries are templates instantiated per gas, while the direct operations take the gas as an
// argument at run time. A row ties the two together.
struct GasFunctions
{
    TraceGasType gas;
    const char* name;
    OCFunction partialPressure, saturationPercent, saturation, solubility;
};

// Within a row the gas value and the four template arguments must name the same gas. If they do
// not, the comparison with the direct operation fails for that row.
const GasFunctions gases[] = {
    {TG_CFC10, "CFC10", ocTraceGasPartialPressure<TG_CFC10>, ocTraceGasSaturationPercent<TG_CFC10>,
     ocTraceGasSaturation<TG_CFC10>, ocTraceGasSolubility<TG_CFC10>},
    {TG_CFC11, "CFC11", ocTraceGasPartialPressure<TG_CFC11>, ocTraceGasSaturationPercent<TG_CFC11>,
     ocTraceGasSaturation<TG_CFC11>, ocTraceGasSolubility<TG_CFC11>},
    {TG_CFC12, "CFC12", ocTraceGasPartialPressure<TG_CFC12>, ocTraceGasSaturationPercent<TG_CFC12>,
     ocTraceGasSaturation<TG_CFC12>, ocTraceGasSolubility<TG_CFC12>},
    {TG_CFC113, "CFC113", ocTraceGasPartialPressure<TG_CFC113>, ocTraceGasSaturationPercent<TG_CFC113>,
     ocTraceGasSaturation<TG_CFC113>, ocTraceGasSolubility<TG_CFC113>},
    {TG_CH4, "CH4", ocTraceGasPartialPressure<TG_CH4>, ocTraceGasSaturationPercent<TG_CH4>,
     ocTraceGasSaturation<TG_CH4>, ocTraceGasSolubility<TG_CH4>},
    {TG_SF6, "SF6", ocTraceGasPartialPressure<TG_SF6>, ocTraceGasSaturationPercent<TG_SF6>,
     ocTraceGasSaturation<TG_SF6>, ocTraceGasSolubility<TG_SF6>},
};

// Four entries per gas; SF6 takes fmol/kg and gives its saturation concentration in fmol/kg.
std::vector<Variant> gasVariants()
{
    std::vector<Variant> v;
    for (const GasFunctions& f : gases) {
        // Copied out of the row so that the lambdas below can capture plain values instead of a
        // reference to the loop variable.
        const TraceGasType gas = f.gas;
        // SF6 differs from the other gases by a factor of 1000 in its sea concentration, so it
        // needs its own inputs and its own scaling below.
        const bool sf6 = gas == TG_SF6;
        const std::string name = f.name;
        v.push_back({name + "PPRESS", f.partialPressure, {300, 3, 34.8, sf6 ? 1.5 : 2.0}, true, -1,
                     [gas, sf6](const In& x, double p) {
                         // For SF6 the input 1.5 is scaled to 0.0015 before the call; for the
                         // other gases 2.0 goes in unchanged.
                         return TraceGasPartialPressure(theta0(p, x[1], x[2]), x[2], sf6 ? x[3] * 0.001 : x[3], gas);
                     }});
        // x[3] is the measured concentration and x[4] the atmospheric value from which the
        // saturation concentration s is computed.
        v.push_back({name + "SATUR %", f.saturationPercent, {300, 3, 34.8, sf6 ? 1.5 : 2.0, sf6 ? 8.0 : 250.0}, true,
                     -1, [gas, sf6](const In& x, double p) {
                         const double s = TraceGasSaturation(theta0(p, x[1], x[2]), x[2], x[4], gas);
                         // The factor 0.1 joins the percentage and the unit change, 100 * 0.001.
                         // With 1.5 the SF6 result is 0.15 / s, while another gas with 2.0 gives
                         // 200 / s. The order of multiplication and division is part of the
                         // expected bits.
                         return sf6 ? x[3] * 0.1 / s : x[3] * 100 / s;
                     }});
        // A surface value: there is no vertical row, and the temperature is used as given, without
        // theta0.
        v.push_back({name + "SATUR surface", f.saturation, {3, 34.8, sf6 ? 8.0 : 250.0}, false, -1,
                     [gas, sf6](const In& x, double) {
                         const double s = TraceGasSaturation(x[0], x[1], x[2], gas);
                         // The scaling back for SF6: the operation's result times 1000 is in the
                         // unit in which the entry reports it.
                         return sf6 ? s * 1000 : s;
                     }});
        v.push_back({name + " Solubility F", f.solubility, {300, 3, 34.8}, true, -1,
                     [gas](const In& x, double p) { return TraceGasSolFunc(theta0(p, x[1], x[2]), x[2], gas); }});
    }
    return v;
}

std::vector<Variant> allVariants(CalculatorFunctions* fixture)
{
    std::vector<Variant> v = seawaterVariants(fixture);
    // The temporary list lives until the loop ends, and push_back copies each variant out of it.
    for (Variant& gas : gasVariants())
        v.push_back(gas);
    return v;
}

// Covers the pressure setting, where the first input is already the pressure and reaches the
// operation unconverted.
TEST_F(CalculatorFunctions, everyVariantIsItsOperation)
{
    const std::vector<Variant> variants = allVariants(this);
    // 49 seawater variants plus 6 gases with 4 entries each make 73. A row that is added or
    // dropped has to be reflected here.
    EXPECT_EQ(variants.size(), 73u);
    for (const Variant& v : variants) {
        const double onPressure = call(v.function, v.inputs, pressureSettings);
        // Needed beside the comparison: if the entry and the operation both gave the missing
        // value, their bits would agree and the variant would pass without having computed
        // anything.
        EXPECT_NE(onPressure, miss) << v.key;
        const double expected = v.direct(v.inputs, v.vertical ? v.inputs[0] : NAN);
        EXPECT_TRUE(sameBits(onPressure, expected)) << v.key << ": " << onPressure << " vs " << expected;
    }
}

// A depth is turned into pressure at latitude 0 whatever the entry's latitude; the fixed depth,
// pressure and reference-pressure rows are never converted.
TEST_F(CalculatorFunctions, depthSettingConvertsOnlyTheVerticalRow)
{
    for (const Variant& v : allVariants(this)) {
        // Two latitudes show that the conversion ignores the entry's own latitude: at 60 the
        // expected pressure is still the one computed for latitude 0. Variants without a latitude
        // input have nothing to vary and run once.
        for (double lat : {0.0, 60.0}) {
            // A copy, because the latitude is overwritten and the variant's inputs are needed
            // again for the next round.
            In x = v.inputs;
            if (v.latAt >= 0)
                x[size_t(v.latAt)] = lat;
            else if (lat != 0.0)
                continue;
            const double onDepth = call(v.function, x, depthSettings);
            // gsw_p_from_z takes a height that is negative below the surface, so a depth of 300 is
            // passed as -300. The second argument is the fixed latitude 0.
            const double expected = v.direct(x, v.vertical ? g.gsw_p_from_z(-x[0], 0, 0) : NAN);
            EXPECT_TRUE(sameBits(onDepth, expected)) << v.key << " at " << lat << ": " << onDepth << " vs " << expected;
            // For variants without a vertical row the setting must make no difference at all, so
            // the same inputs are run under both settings.
            if (!v.vertical) {
                EXPECT_TRUE(sameBits(onDepth, call(v.function, x, pressureSettings))) << v.key;
            }
        }
    }
}

// The published check values and their tolerances, by function name.
std::map<std::string, std::pair<double, double>> publishedCheckValues()
{
    std::map<std::string, std::pair<double, double>> values;
    QFile file(sharedDataDir() + "science/teos10_v3_check_values.txt");
    // An unreadable file gives an empty map, which the test turns into a failure with its
    // ASSERT_FALSE.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // Empty parts are skipped so that columns padded with several spaces still count as single
        // words.
        const QStringList w = in.readLine().split(' ', Qt::SkipEmptyParts);
        // The value is the last word but one and the tolerance is the last. At least four words
        // are required, so in the shortest accepted line these are w[2] and w[3]. If a name occurs
        // twice, the later line wins.
        if (w.size() >= 4 && w[0].startsWith("gsw_") && !w[0].startsWith('#'))
            values[w[0].toStdString()] = {w[w.size() - 2].toDouble(), w[w.size() - 1].toDouble()};
    }
    return values;
}

// Here the expected numbers come from outside the library, so an error shared by an entry and the
// operation it calls would be noticed too.
TEST_F(CalculatorFunctions, publishedCheckValues)
{
    const auto published = publishedCheckValues();
    // Stops the test if the file could not be read, before names are looked up in it.
    ASSERT_FALSE(published.empty());
    // Absolute variants at SA 35.7, t 15, p 300, CT 20, p_ref 100; practical at SP 35.5, 260 E, 16 N.
    const struct
    {
        const char* check;
        OCFunction function;
        In inputs;
        // Take a published value to the entry's unit: expected = value * scale + shift. A density
        // of 1027.5 with scale 1 and shift -1000 becomes 27.5. The tolerance is multiplied by the
        // scale but not shifted.
        double scale, shift;
    } cases[] = {
        {"gsw_sa_from_sp", ocAbsoluteSalinity, {300, 35.5, 260, 16}, 1, 0},
        {"gsw_sa_from_sp_baltic", ocAbsoluteSalinity, {300, 35.5, 20, 60}, 1, 0},
        {"gsw_rho_t_exact", ocInSituDensitySA, stdSA, 1, -1000},
        {"gsw_pot_rho_t_exact", ocPotDensitySA, refSA, 1, -1000},
        {"gsw_sound_speed_t_exact", ocSoundSpeedSA, stdSA, 1, 0},
        {"gsw_cp_t_exact", ocSpecificHeatSA, stdSA, 1, 0},
        {"gsw_specvol_t_exact", ocSpecificVolumeSA, stdSA, 1000, 0},
        {"gsw_latentheat_melting", ocLatentHeatMeltingSA, {300, 35.7}, 0.001, 0},
        {"gsw_latentheat_evap_t", ocLatentHeatEvapSA, {15, 35.7}, 0.001, 0},
        {"gsw_ct_from_t", ocConservativeTempSA, stdSA, 1, 0},
        {"gsw_pt_from_t", ocPotTempSA, refSA, 1, 0},
        {"gsw_t_from_ct", ocInSituTempSA, {300, 20, 35.7}, 1, 0},
        {"gsw_sp_from_sa", ocPracticalSalinityFromSA, {300, 35.7, 260, 16}, 1, 0},
        {"gsw_sr_from_sp", ocReferenceSalinity, {35.5}, 1, 0},
    };
    for (const auto& c : cases) {
        auto it = published.find(c.check);
        // An ASSERT, since the iterator is dereferenced in the next statement and must not be the
        // end.
        ASSERT_NE(it, published.end()) << c.check;
        EXPECT_NEAR(call(c.function, c.inputs, pressureSettings), it->second.first * c.scale + c.shift,
                    it->second.second * c.scale)
            << c.check;
    }
    // At pressure 0 the potential temperature is the given temperature, so the check value for 15
    // degrees applies directly. The tolerance is half a unit of the last printed digit.
    EXPECT_NEAR(call(ocSpiciness, {0, 15, 33}, pressureSettings), 0.54458641375, 5e-12);
    // Half a unit of the fourth decimal is allowed, which is as far as the reference number is
    // printed.
    EXPECT_NEAR(call(ocOxygenSaturation, {0, 35}, pressureSettings), 350.5359, 5e-5);
    const struct
    {
        OCFunction function;
        // Expected solubility, which also serves as the label in a failure message.
        double F;
    } solubility[] = {
        {ocTraceGasSolubility<TG_CFC11>, 1.456590e-2}, {ocTraceGasSolubility<TG_CFC12>, 3.812300e-3},
        {ocTraceGasSolubility<TG_CFC10>, 4.978197e-2}, {ocTraceGasSolubility<TG_CFC113>, 4.471498e-3},
        {ocTraceGasSolubility<TG_CH4>, 3.432889e-2},   {ocTraceGasSolubility<TG_SF6>, 2.671396e-4},
    };
    // The values have seven significant digits. A relative tolerance of 5e-7 covers at least half
    // a unit of the last one, whatever the magnitude of the gas's solubility.
    for (const auto& s : solubility)
        EXPECT_NEAR(call(s.function, {0, 10, 35}, pressureSettings), s.F, 5e-7 * s.F) << s.F;
}

// Every practical variant that needs Absolute Salinity, on inputs where the atlas has a value.
const struct
{
    const char* key;
    OCFunction function;
    In inputs;
    // Index of the latitude in the inputs, which the test overwrites to leave the area covered by
    // the atlas.
    int latAt;
} needsSA[] = {
    {"TEOS_ABSSAL", ocAbsoluteSalinity, posSP, 3},
    {"TEOS_ADIABATICLAPSERATE", ocAdiabaticLapseRateSP, stdSP, 4},
    {"TEOS_CABBELINGCOEFF", ocCabbelingCoeffSP, stdSP, 4},
    {"TEOS_CONSTEMP", ocConservativeTempSP, stdSP, 4},
    {"TEOS_TFREEZING", ocFreezingTempSP, posSP, 3},
    {"TEOS_INSITUDENSITY", ocInSituDensitySP, stdSP, 4},
    {"TEOS_EVAPENTHALPY", ocLatentHeatEvapSP, {15, 35.5, 260, 16}, 3},
    {"TEOS_MELTINGENTHALPY", ocLatentHeatMeltingSP, posSP, 3},
    {"TEOS_POTDENSITY", ocPotDensitySP, refSP, 4},
    {"TEOS_POTTEMP", ocPotTempSP, refSP, 4},
    {"TEOS_PSALFROMABSSAL", ocPracticalSalinityFromSA, {300, 35.7, 260, 16}, 3},
    {"TEOS_PRESAL", ocPreformedSalinity, posSP, 3},
    {"TEOS_CONTRACTIONCOEFF", ocContractionCoeffSP, stdSP, 4},
    {"TEOS_SOUNDVEL", ocSoundSpeedSP, stdSP, 4},
    {"TEOS_SPECIFICHEAT", ocSpecificHeatSP, stdSP, 4},
    {"Specific Volume", ocSpecificVolumeSP, stdSP, 4},
    {"TEOS_SPECIFICVOLANOM", ocSpecificVolumeAnomSP, stdSP, 4},
    {"TEOS_EXPANSIONCOEFF", ocExpansionCoeffSP, stdSP, 4},
    {"TEOS_THERMOBARICCOEFF", ocThermobaricCoeffSP, stdSP, 4},
};

// Looks at both ways in which Absolute Salinity can be absent: a position without an atlas value,
// and no table at all. In either case the missing value has to come out as such instead of being
// used as a salinity.
TEST_F(CalculatorFunctions, practicalVariantsWithoutAbsoluteSalinityGiveNoResult)
{
    for (const auto& c : needsSA) {
        // Shows that the unchanged inputs do give a result, so the missing value below is due to
        // the latitude alone.
        EXPECT_NE(call(c.function, c.inputs, pressureSettings), miss) << c.key;
        In south = c.inputs;
        south[size_t(c.latAt)] = -87;
        EXPECT_EQ(call(c.function, south, pressureSettings), miss) << c.key << " at -87";
    }
    const QString noTable = QDir(window.includeDirectory()).filePath("no-teos10/gsw_data_v3_0");
    // The loop above has already used the installed table, so the static state is cleared before
    // the new path is set. TearDown puts the installed path back.
    TEOS10::clear();
    TEOS10::setDataPath(noTable.toLocal8Bit().constData());
    for (const auto& c : needsSA)
        EXPECT_EQ(call(c.function, c.inputs, pressureSettings), miss) << c.key << " without a table";
    // The absolute variants need no table.
    EXPECT_NE(call(ocSoundSpeedSA, stdSA, pressureSettings), miss);
}

TEST_F(CalculatorFunctions, apparentOxygenUtilisationAtZeroOxygenIsTheSaturation)
{
    const double p = 300, t = 4, SP = 34.9;
    // Subtracting zero oxygen is exact in floating point, so the result must have the very bits of
    // the saturation.
    EXPECT_TRUE(sameBits(call(ocAOU, {p, t, SP, 0}, pressureSettings), o2sat(theta0(p, t, SP), SP)));
    // Zero divided by a finite saturation and multiplied by 100 is exactly 0, so no tolerance is
    // needed.
    EXPECT_EQ(call(ocOxygenSaturationPercent, {p, t, SP, 0}, pressureSettings), 0.0);
}

// Neutral density from the reference files of the window's include directory.
TEST_F(CalculatorFunctions, neutralDensityIsTheOperationOnTheWindowsData)
{
    const struct
    {
        double p, t, SP, lon, lat;
    } samples[] = {{300, 19.25, 35, 260, 16}, {1500, 16.25, 35, 12.5, -30}, {10, 19.9, 35, -30, 63.5}};
    for (const auto& s : samples) {
        const double gamma = call(ocNeutralDensity, {s.p, s.t, s.SP, s.lon, s.lat}, pressureSettings);
        // Rules out that both sides agree merely because both have no result.
        EXPECT_NE(gamma, miss);
        // The argument order differs: the entry takes pressure, temperature, salinity, while
        // directNeutralDensity takes salinity, temperature, pressure.
        EXPECT_TRUE(sameBits(gamma, directNeutralDensity(s.SP, s.t, s.p, s.lon, s.lat))) << s.lat;
    }
    // Positions too far north or south are refused. The sample at 63.5 above is accepted and 65 is
    // not, so the northern limit lies between them.
    for (double lat : {65.0, -81.0})
        EXPECT_EQ(call(ocNeutralDensity, {300, 19.25, 35, 260, lat}, pressureSettings), miss) << lat;
}

TEST_F(CalculatorFunctions, neutralDensityWithoutItsDataGivesNoResult)
{
    const In x = {300, 19.25, 35, 260, 16};
    for (const char* file : {"llp.fdt", "stga.fdt"}) {
        // Restores the file removed in the previous round, so that just one file is absent at a
        // time.
        ndfield::writeField(directory, false);
        ASSERT_TRUE(QFile::remove(directory + file));
        EXPECT_EQ(call(ocNeutralDensity, x, pressureSettings), miss) << file;
    }
    ASSERT_TRUE(QDir(directory).removeRecursively());
    EXPECT_EQ(call(ocNeutralDensity, x, pressureSettings), miss);
    ndfield::writeField(window.includeDirectory(), false); // beside, not in "gamma_n/"
    EXPECT_EQ(call(ocNeutralDensity, x, pressureSettings), miss);
    // With no window installed there is no include directory to take the data from, and the entry
    // must still return normally.
    RMainWindowServices::install(nullptr);
    EXPECT_EQ(call(ocNeutralDensity, x, pressureSettings), miss);
}

// Follows one scope from loading to release. The files are deleted while it is active, so results
// that stay the same can come only from the data it holds in memory.
TEST_F(CalculatorFunctions, neutralDensityScopeReadsTheDataOnce)
{
    const In x = {300, 19.25, 35, 260, 16};
    const double gamma = call(ocNeutralDensity, x, pressureSettings);
    ASSERT_NE(gamma, miss);
    {
        OCNeutralDensityScope scope;
        EXPECT_TRUE(scope.isLoaded());
        EXPECT_EQ(OCNeutralDensityScope::current(), &scope);
        // From here on a call that went back to the disk would find nothing and give the missing
        // value.
        ASSERT_TRUE(QDir(directory).removeRecursively());
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(sameBits(call(ocNeutralDensity, x, pressureSettings), gamma)) << i;
        {
            // The inner scope takes over although it has loaded nothing. Calls do not fall back to
            // the outer scope's data, hence the missing value.
            OCNeutralDensityScope empty; // nothing left to read
            EXPECT_FALSE(empty.isLoaded());
            EXPECT_EQ(call(ocNeutralDensity, x, pressureSettings), miss);
        }
        // The end of the inner scope makes the outer one current again, with its data intact.
        EXPECT_TRUE(sameBits(call(ocNeutralDensity, x, pressureSettings), gamma));
    }
    // Without a scope an entry has to read the files itself, and these were removed above.
    EXPECT_EQ(OCNeutralDensityScope::current(), nullptr);
    EXPECT_EQ(call(ocNeutralDensity, x, pressureSettings), miss);
}

// Each call outside a scope reads and releases its own data set.
TEST_F(CalculatorFunctions, neutralDensityReleasesItsDataOnEveryCall)
{
    const In x = {300, 19.25, 35, 260, 16};
    const double gamma = call(ocNeutralDensity, x, pressureSettings);
    ASSERT_NE(gamma, miss);
    // Many rounds, because data or open files kept by a single call would go unnoticed but would
    // add up here.
    for (int i = 0; i < 1000; ++i) {
        // Odd rounds use the accepted latitude 16 and even rounds the rejected 70, so round 0
        // expects the missing value and round 1 expects gamma.
        const double lat = i % 2 ? 16 : 70; // rejected positions release theirs as well
        const double r = call(ocNeutralDensity, {300, 19.25, 35, 260, lat}, pressureSettings);
        ASSERT_TRUE(i % 2 ? sameBits(r, gamma) : r == miss) << i;
    }
}

// Carbonate system.

using Quantity = double (*)(const double*, const int*);
const struct
{
    const char* name;
    Quantity function;
    // Selects the matching field of a solved system, so that one loop can compare all quantities.
    // It is null for the Revelle factor, which is not a field of the solution and has to be
    // computed separately.
    double OCSSolution::*element;
} quantities[] = {
    {"alkalinity", ocAlkalinity, &OCSSolution::TA},   {"CO2*", ocCO2, &OCSSolution::CO2},
    {"CO3--", ocCO3, &OCSSolution::CO3},              {"DIC", ocDIC, &OCSSolution::DIC},
    {"fCO2", ocFCO2, &OCSSolution::fCO2},             {"HCO3-", ocHCO3, &OCSSolution::HCO3},
    {"Omega_A", ocOmegaAragonite, &OCSSolution::omegaA}, {"Omega_C", ocOmegaCalcite, &OCSSolution::omegaC},
    {"pCO2", ocPCO2, &OCSSolution::pCO2},             {"pH", ocPH, &OCSSolution::pH},
    {"Revelle", ocRevelleFactor, nullptr},
};

// TA 2300, DIC 2000, PO4 1, Si 10, S 35, t 25, p 0.
const In alkDic = {0, 25, 35, 1, 10, 2300, 2000};

// Solves the system once and returns all its elements together, whereas the entries return one
// number each. The success flag is optional and is handed out only if the caller gives a pointer.
OCSSolution solution(const In& inputs, const int* settings, bool* solved = nullptr)
{
    OCSSolution r;
    // The order of the references is that of solveCarbonateSystem: omegaA before omegaC, and DIC
    // before TA. The ocsPrms functions used further down take omegaC first.
    const bool ok = solveCarbonateSystem(inputs.data(), settings, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3,
                                         r.omegaA, r.omegaC, r.DIC, r.TA);
    if (solved)
        *solved = ok;
    return r;
}

// The agreement the solvers reach between pairs.
double agreement(const char* name, double value)
{
    // Converted to a string because == between two char pointers would compare addresses and not
    // the text.
    const std::string n = name;
    if (n == "alkalinity" || n == "DIC")
        return 1e-6;
    if (n == "pH")
        return 1e-8;
    if (n == "fCO2" || n == "pCO2")
        return 1e-5;
    // Relative for the remaining quantities, as their magnitudes differ widely: an expected value
    // of 10 may be off by 1e-6.
    return 1e-7 * std::fabs(value);
}

// The pair's members taken from a solution, in the pair's order.
void pairMembers(int pair, const OCSSolution& r, double pHIn, double& first, double& second)
{
    // An unknown pair changes neither output, so the callers initialise both to 0. The pH comes in
    // as its own argument because it may be on another scale than the pH in the solution.
    switch (pair) {
    case OCSAlkDic: first = r.TA, second = r.DIC; break;
    case OCSAlkPh: first = r.TA, second = pHIn; break;
    case OCSAlkFco2: first = r.TA, second = r.fCO2; break;
    case OCSDicPh: first = r.DIC, second = pHIn; break;
    case OCSDicFco2: first = r.DIC, second = r.fCO2; break;
    case OCSFco2Ph: first = r.fCO2, second = pHIn; break;
    case OCSAlkPco2: first = r.TA, second = r.pCO2; break;
    case OCSDicPco2: first = r.DIC, second = r.pCO2; break;
    case OCSPco2Ph: first = r.pCO2, second = pHIn; break;
    }
}

// Solves the system from alkalinity and DIC, then feeds the solved values back through each of the
// other pairs. All quantities must return to the first solution within the solvers' agreement.
TEST(CalculatorCarbonate, everyPairGivesTheSameSystem)
{
    const int base[5] = {0, OCSAlkDic, 3, 0, 0};
    bool solved = false;
    const OCSSolution r0 = solution(alkDic, base, &solved);
    ASSERT_TRUE(solved);
    // The two given members are handed through unchanged, so exact equality is expected.
    EXPECT_EQ(r0.TA, 2300);
    EXPECT_EQ(r0.DIC, 2000);
    // The same acidity expressed on the seawater scale. It is the pH input for the rounds with
    // scaleIn 1, which must lead to the same solution as the total scale.
    const double pHSws = ocsConvertedPH(0, 25, 35, r0.pH, QEL::pHTotal, QEL::pHSeawater, QEL::co2BestPractices2007);
    for (int scaleIn : {0, 1}) {
        for (int pair = OCSAlkPh; pair <= OCSPco2Ph; ++pair) {
            // Pairs without a pH input do not depend on its scale, so a second round would only
            // repeat the first.
            if (scaleIn == 1 && !ocsPairHasPH(pair))
                continue;
            const int settings[5] = {0, pair, 3, scaleIn, 0};
            double first = 0, second = 0;
            pairMembers(pair, r0, scaleIn == 1 ? pHSws : r0.pH, first, second);
            // The last two inputs are the pressure and temperature at which the pair was given.
            // They equal the first two here, so the values are fed back at the conditions they
            // were solved for.
            const In inputs = {0, 25, 35, 1, 10, first, second, 0, 25};
            for (const auto& q : quantities) {
                // The Revelle factor has no field in r0, so its expected value is the entry's own
                // result for the alkalinity and DIC inputs.
                const double expected = q.element ? r0.*q.element : call(ocRevelleFactor, alkDic, base);
                const double value = call(q.function, inputs, settings);
                EXPECT_NEAR(value, expected, agreement(q.name, expected))
                    << q.name << " of pair " << pair << " with pH scale " << scaleIn;
            }
        }
    }
}

// The factor is taken at the input temperature of 10 degrees and not at the output temperature of
// 12. Equal bits for all quantities show that the entries divide by this factor and then follow
// the fugacity path.
TEST(CalculatorCarbonate, partialPressureIsAFugacityAtTheInputTemperature)
{
    const int pco2pH[5] = {0, OCSPco2Ph, 3, 0, 0}, fco2pH[5] = {0, OCSFco2Ph, 3, 0, 0};
    const double pCO2 = 450, pH = 7.95, tIn = 10;
    // Two input pressures show that the conversion factor depends on the temperature alone: the
    // same expression has to hold at 0 and at 1000.
    for (double pIn : {0.0, 1000.0}) {
        const In given = {200, 12, 35, 1, 10, pCO2, pH, pIn, tIn};
        const In asFugacity = {200, 12, 35, 1, 10, pCO2 / ocsFugacity2pCO2Factor(tIn), pH, pIn, tIn};
        for (const auto& q : quantities) {
            const double value = call(q.function, given, pco2pH);
            EXPECT_NE(value, miss) << q.name;
            EXPECT_TRUE(sameBits(value, call(q.function, asFugacity, fco2pH))) << q.name << " at " << pIn;
        }
    }
}

TEST(CalculatorCarbonate, missingNutrientsCountAsZero)
{
    for (int pair = OCSAlkDic; pair <= OCSPco2Ph; ++pair) {
        const int settings[5] = {0, pair, 3, 0, 0};
        double first = 0, second = 0;
        // The members come from a solution at pressure 0 although the inputs below use 100. They
        // need only be plausible, since both calls receive the same ones.
        pairMembers(pair, solution(alkDic, pressureSettings), 8.0, first, second);
        In zero = {100, 25, 35, 0, 0, first, second, 0, 25};
        In missing = {100, 25, 35, miss, miss, first, second, 0, 25};
        // The alkalinity and DIC pair has no input pressure and temperature. Cutting the arrays to
        // 7 keeps them at the length that belongs to the entry, so a read beyond it would be
        // caught.
        if (pair == OCSAlkDic)
            zero.resize(7), missing.resize(7);
        for (const auto& q : quantities)
            EXPECT_TRUE(sameBits(call(q.function, missing, settings), call(q.function, zero, settings)))
                << q.name << " of pair " << pair;
    }
}

TEST(CalculatorCarbonate, refusedSettingsAndInputsGiveNoResult)
{
    const In alkPh = {0, 25, 35, 1, 10, 2300, 8.0, 0, 25};
    // Each case spoils one thing: a pair number below or above the list, a set of constants
    // outside it, a value of 5 in one of the scale slots, or, with valid settings, a salinity of
    // 50.
    const struct
    {
        int settings[5];
        In inputs;
    } cases[] = {
        {{0, 9, 3, 0, 0}, alkPh},   {{0, -1, 3, 0, 0}, alkPh},    {{0, OCSAlkDic, 7, 0, 0}, alkDic},
        {{0, OCSAlkDic, 3, 0, 5}, alkDic}, {{0, OCSAlkPh, 3, 5, 0}, alkPh}, {{0, OCSAlkDic, -1, 0, 0}, alkDic},
        {{0, OCSAlkDic, 3, 0, 0}, {0, 25, 50, 1, 10, 2300, 2000}},
    };
    for (const auto& c : cases) {
        // The refusal must hold for each quantity, including the Revelle factor, which needs more
        // than one solution.
        for (const auto& q : quantities)
            EXPECT_EQ(call(q.function, c.inputs, c.settings), miss)
                << q.name << " with pair " << c.settings[1] << ", set " << c.settings[2];
    }
    // A refused pair leaves the result set as it was; a scale outside the lists only matters for a pH input.
    double v[10];
    // 7.0 is just a recognisable filling; any element that was written despite the refusal would
    // no longer equal it.
    std::fill(v, v + 10, 7.0);
    const int pair9[5] = {0, 9, 3, 0, 0};
    EXPECT_FALSE(solveCarbonateSystem(alkPh.data(), pair9, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
    for (double value : v)
        EXPECT_EQ(value, 7.0);
    // Scale 5 is refused above together with a pH pair. With alkalinity and DIC there is no pH
    // input to convert, so the same value does no harm.
    const int noPHWithOddScale[5] = {0, OCSAlkDic, 3, 5, 0};
    EXPECT_NE(call(ocPH, alkDic, noPHWithOddScale), miss);
}

TEST(CalculatorCarbonate, revelleFactor)
{
    const int base[5] = {0, OCSAlkDic, 3, 0, 0};
    // The raised DIC leaves the solver's range, the given one does not.
    EXPECT_NE(call(ocDIC, {0, 25, 35, 1, 10, 3000, 3999.9}, base), miss);
    // The factor solves a second time with DIC raised by the factor 1.0001: 3999.9 becomes about
    // 4000.3 and is refused, while 3990 becomes about 3990.4 and still has a solution.
    EXPECT_EQ(call(ocRevelleFactor, {0, 25, 35, 1, 10, 3000, 3999.9}, base), miss);
    EXPECT_NE(call(ocRevelleFactor, {0, 25, 35, 1, 10, 3000, 3990}, base), miss);

    // ALK,fCO2 with the fCO2 given at 10 degC: the factor uses the solver's fCO2 at the output 25 degC.
    const int alkFco2[5] = {0, OCSAlkFco2, 3, 0, 0};
    const double ta = 2300, fCO2 = 400;
    OCSSolution r;
    // The numbers after fCO2 are input pressure 0 and input temperature 10, then the nutrients 1
    // and 10, then output pressure 0, temperature 25 and salinity 35. r.fCO2 is therefore the
    // fugacity at 25 degrees, not the given 400.
    ASSERT_TRUE(ocsPrmsFromTAfCO2(ta, fCO2, 0, 10, 1, 10, 0, 25, 35, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                                  r.CO3, r.DIC, r.omegaC, r.omegaA, QEL::co2BestPractices2007, QEL::pHTotal));
    OCSSolution raised;
    // DIC alone is raised by one part in 10000 while the alkalinity stays the same, which is what
    // the Revelle factor is defined by.
    ASSERT_TRUE(ocsPrmsFromTADIC(ta, r.DIC * 1.0001, 1, 10, 0, 25, 35, miss, raised.pH, raised.fCO2, raised.pCO2,
                                 raised.CO2, raised.HCO3, raised.CO3, raised.omegaC, raised.omegaA,
                                 QEL::co2BestPractices2007, QEL::pHTotal));
    const double factor = call(ocRevelleFactor, {0, 25, 35, 1, 10, ta, fCO2, 0, 10}, alkFco2);
    // The relative change of fCO2 divided by the relative change of DIC, 0.0001, hence the factor
    // 10000. A rise of fCO2 by 0.1 percent would give a factor of 10.
    EXPECT_TRUE(sameBits(factor, (raised.fCO2 - r.fCO2) * 10000 / r.fCO2)) << factor;
    // Shows that the choice matters: with the given fCO2 as the base, the result would be off by
    // more than 1, so the check above can tell the two apart.
    EXPECT_GT(std::fabs(factor - (raised.fCO2 - fCO2) * 10000 / fCO2), 1.0);
}

} // namespace
