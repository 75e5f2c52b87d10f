/*
 * Checks the seawater carbonate functions in three ways: against published check values, against
 * relations that must hold between their own results, and against reference numbers computed
 * separately. The first tests gather the equilibrium constants through constants() and compare
 * them across sets, pH scales and pressures. Later ones convert pH between scales and run the
 * solvers, which take a pair out of TA, DIC, pH and fCO2 and return the rest of the system at a
 * result temperature and pressure. The remaining tests cover refused input, absent nutrients and
 * the fugacity factor.
 */
#include "science/OceanCarbonate.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Plays two parts below: it is the marker that the solvers are told to write into their results on
// failure, and it is also passed as an input to stand for a quantity that was not measured.
const double miss = QEL::missDOUBLE;

// Holds the outputs of one ocsEquConst call, so that two calls can be compared field by field.
struct EquConsts
{
    double K0, K1, K2, KW, KS, KF, KB, KP1, KP2, KP3, KSi, KCa, KAr;
};

// Set and scale are plain ints so that tests can loop over them and can also pass a number that
// belongs to no known set, such as 4. The fields of k start out uninitialised, so what a test
// reads is what ocsEquConst wrote.
EquConsts constants(double P, double T, double S, int set, int scale)
{
    EquConsts k;
    ocsEquConst(P, T, S, k.K0, k.K1, k.K2, k.KW, k.KS, k.KF, k.KB, k.KP1, k.KP2, k.KP3, k.KSi, k.KCa, k.KAr,
                QEL::CO2EquConstants(set), QEL::pH_Scale(scale));
    return k;
}

} // namespace

TEST(OceanCarbonate, PublishedCheckValuesAtS35T25)
{
    // DOE (1994) handbook and Guide to Best Practices (2007) check values; Mucci (1983) as commonly quoted.
    const EquConsts doe = constants(0, 25, 35, QEL::co2DOE1994, QEL::pHTotal);
    const EquConsts bp = constants(0, 25, 35, QEL::co2BestPractices2007, QEL::pHTotal);
    struct
    {
        const char* name;
        // The tolerance follows the decimals quoted. The two-decimal -2.30 is allowed half a unit
        // of its last place, 5e-3, while the four-decimal values are allowed one unit, 1e-4.
        double value, expected, tolerance;
    } cases[] = {
        {"ln K0", std::log(doe.K0), -3.5617, 1e-4},     {"ln K1", std::log(doe.K1), -13.4847, 1e-4},
        {"ln K2", std::log(doe.K2), -20.5504, 1e-4},    {"ln KB", std::log(doe.KB), -19.7964, 1e-4},
        {"ln KS", std::log(doe.KS), -2.30, 5e-3},       {"pK1", -std::log10(bp.K1), 5.8472, 1e-4},
        {"pK2", -std::log10(bp.K2), 8.9660, 1e-4},      {"log KCa", std::log10(bp.KCa), -6.3693, 1e-4},
        {"log KAr", std::log10(bp.KAr), -6.1883, 1e-4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.name;
}

TEST(OceanCarbonate, OfferedSetsDifferOnlyInK1AndK2)
{
    // The last row lies just inside the pressure and salinity that the solvers refuse further
    // down, 15000.1 and 42.01, so the sets are compared near the ends of the range as well as at
    // ordinary conditions.
    struct
    {
        double P, T, S;
    } conditions[] = {{0, 25, 35}, {0, -2, 34.5}, {5000, 10, 30}, {15000, 40, 42}};
    for (const auto& c : conditions)
        for (int scale : {0, 1, 2, 3}) {
            // Set 0 is the reference that sets 1 and 3 are compared with. The scale is the same on
            // both sides, since changing it would alter constants that the sets are meant to
            // share.
            const EquConsts a = constants(c.P, c.T, c.S, 0, scale);
            for (int set : {1, 3}) {
                const EquConsts b = constants(c.P, c.T, c.S, set, scale);
                const double same[][2]
                    = {{a.K0, b.K0},   {a.KW, b.KW},   {a.KS, b.KS},   {a.KF, b.KF},   {a.KB, b.KB},  {a.KP1, b.KP1},
                       {a.KP2, b.KP2}, {a.KP3, b.KP3}, {a.KSi, b.KSi}, {a.KCa, b.KCa}, {a.KAr, b.KAr}};
                // The comparison is exact on purpose: a shared constant has to come out identical
                // to the last bit, so not even the order of the arithmetic may depend on the set.
                for (const auto& s : same)
                    EXPECT_EQ(s[0], s[1]) << "set " << set << " scale " << scale << " P " << c.P;
                // Without these two checks, a set argument that had no effect at all would pass
                // the test.
                EXPECT_NE(a.K1, b.K1);
                EXPECT_NE(a.K2, b.K2);
            }
        }
}

TEST(OceanCarbonate, UnofferedSetKeepsTheSharedConstantsAndUnknownSetsGiveNothing)
{
    const EquConsts a = constants(2000, 12, 35, 0, QEL::pHTotal);
    const EquConsts b = constants(2000, 12, 35, QEL::co2Set2, QEL::pHTotal);
    EXPECT_EQ(a.K0, b.K0);
    EXPECT_EQ(a.KCa, b.KCa);
    // KW is where this set departs from the sharing tested above, in which sets 1 and 3 have the
    // same KW as set 0. It therefore cannot simply be added to that loop.
    EXPECT_NE(a.KW, b.KW);
    EXPECT_NEAR(-std::log10(b.K1), 5.86, 0.1); // a carbonic-acid constant of the right size
    // The number 4 matches none of the sets used elsewhere in these tests. The constants then come
    // back as zero, seen here in K0, and the solver below has to report failure and write the
    // marker instead of calculating with them.
    const EquConsts bad = constants(0, 25, 35, 4, QEL::pHTotal);
    EXPECT_EQ(bad.K0, 0.0);
    double r[8];
    EXPECT_FALSE(ocsPrmsFromTADIC(2300, 2000, 0, 0, 0, 25, 35, miss, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7],
                                  QEL::CO2EquConstants(4), QEL::pHTotal));
    EXPECT_EQ(r[0], miss);
}

TEST(OceanCarbonate, PressureCorrectionOnlyAboveZero)
{
    // Set 1 keeps K1 on the seawater scale, so its ratio is the bare correction at 1 bar:
    // exp(-dV/RT + 0.5 dK/RT), dV = -25.5 + 0.1271*25, dK = (-3.08 + 0.0877*25)/1000, RT = 83.14472*298.15.
    const double RT = 83.14472 * 298.15;
    // The numbers are the formula above worked out: 25.5 - 0.1271*25 = 22.3225, and (-3.08 +
    // 2.1925)/1000 = -0.0008875. RT is about 24789.6, so the expected ratio is about 1.0009.
    const double expected = std::exp(22.3225 / RT + 0.5 * -0.0008875 / RT);
    const EquConsts p0 = constants(0, 25, 35, 1, QEL::pHSeawater);
    // Pressure is given in dbar, so 10 is 1 bar. Both the linear and the squared pressure term
    // then have the factor 1 and drop out of the expected expression.
    const EquConsts p10 = constants(10, 25, 35, 1, QEL::pHSeawater);
    EXPECT_NEAR(p10.K1 / p0.K1, expected, 1e-13);
    // K0 carries no pressure correction, so it must be exactly equal, whereas the solubility
    // product on the next line has to move.
    EXPECT_EQ(p10.K0, p0.K0);
    EXPECT_NE(p10.KCa, p0.KCa);
    // Aragonite: the calcite line with a0 = -45.96 instead of -48.76.
    const double aragonite = std::exp((45.96 - 0.5304 * 25) / RT + 0.5 * (-11.76 + 0.3692 * 25) / 1000 / RT);
    EXPECT_NEAR(p10.KAr / p0.KAr, aragonite, 1e-13);
    // Negative pressure and negative zero both count as the surface. Applying the correction at
    // -10 would lower K1 by about 0.09 percent, which the exact comparison would catch.
    for (double P : {-10.0, -0.0}) {
        const EquConsts n = constants(P, 25, 35, 1, QEL::pHSeawater);
        EXPECT_EQ(n.K1, p0.K1) << P;
        EXPECT_EQ(n.KW, p0.KW) << P;
    }
}

TEST(OceanCarbonate, PHScaleConversionsRoundTrip)
{
    // Converting to the same scale has to hand the input back unchanged, hence the long decimal
    // and the exact comparison. A detour through the constants could alter the last digits.
    EXPECT_EQ(ocsConvertedPH(1000, 10, 35, 8.123456789, QEL::pHFree, QEL::pHFree, QEL::co2BestPractices2007),
              8.123456789);
    struct
    {
        double P, T, S;
    } conditions[] = {{0, 25, 35}, {4000, 2, 34.7}, {0, 30, 10}};
    for (const auto& c : conditions)
        for (int from : {0, 1, 2, 3})
            for (int to : {0, 1, 2, 3}) {
                const double there
                    = ocsConvertedPH(c.P, c.T, c.S, 8.0, QEL::pH_Scale(from), QEL::pH_Scale(to), QEL::co2DOE1994);
                const double back
                    = ocsConvertedPH(c.P, c.T, c.S, there, QEL::pH_Scale(to), QEL::pH_Scale(from), QEL::co2DOE1994);
                // Doubles near 8 are about 1.8e-15 apart, so 1e-13 leaves room for some fifty
                // rounding steps but not for constants that differ between the way there and the
                // way back.
                EXPECT_NEAR(back, 8.0, 1e-13) << from << "->" << to;
            }
    // Free lies above total lies above seawater (sulfate and fluoride take protons up).
    const double total = 8.0;
    // The margin of 0.08 tests the size of the shift as well as its direction: pH 8.0 on the total
    // scale must read above 8.08 on the free scale.
    EXPECT_GT(ocsConvertedPH(0, 25, 35, total, QEL::pHTotal, QEL::pHFree, QEL::co2DOE1994), total + 0.08);
    EXPECT_LT(ocsConvertedPH(0, 25, 35, total, QEL::pHTotal, QEL::pHSeawater, QEL::co2DOE1994), total);
}

TEST(OceanCarbonate, SolversAgreeWithAnIndependentEvaluation)
{
    // Reference values from a separate straightforward double-precision evaluation of the published
    // formulas (written apart from this code: constants typed from the publications' coefficient
    // tables, pH found by 200 bisection steps, each pair reduced to TA and DIC in closed form).
    // Inputs hold at 25 deg C and 0 dbar; results at T and P; S = 35, phosphate 1, silicate 10,
    // Best Practices 2007 set, total scale. Inputs: TA 2300, DIC 2000, pH 8.05 (total), fCO2 400.
    struct
    {
        // Selects the solver in the chain of comparisons below, so the spelling has to match one
        // of the names there.
        const char* pair;
        // T and P are the conditions of the results, in four groups of six rows: 2 and 25 degrees,
        // each at 0 and 4000 dbar. TA and DIC repeat from group to group because they do not
        // change with temperature or pressure, while pH and fCO2 do. At 25 degrees and 0 dbar, the
        // conditions of the inputs, a given pH of 8.05 or fCO2 of 400 comes back as it went in.
        double T, P, TA, DIC, pH, fCO2, CO3, omegaAr;
    } cases[] = {
        {"TADIC", 2.0, 0, 2300, 2000, 8.405485304, 148.2965292, 202.0622537, 3.041125398},
        {"TApH", 2.0, 0, 2300, 1996.073019, 8.412341527, 145.4631157, 204.5594451, 3.078709222},
        {"DICpH", 2.0, 0, 2304.327765, 2000, 8.412365261, 145.7405458, 204.9719866, 3.084918152},
        {"TAfCO2", 2.0, 0, 2300, 2000.920576, 8.40387058, 148.9709008, 201.4773366, 3.032322139},
        {"fCO2pH", 2.0, 0, 2351.695468, 2042.981086, 8.412620731, 148.7764413, 209.4880361, 3.152886675},
        {"DICfCO2", 2.0, 0, 2298.86975, 2000, 8.403676779, 148.9752285, 201.303449, 3.029705055},
        {"TADIC", 2.0, 4000, 2300, 2000, 8.251763262, 137.9874898, 189.4894656, 1.351861015},
        {"TApH", 2.0, 4000, 2300, 1996.073019, 8.258716261, 135.3309892, 191.8883513, 1.368975211},
        {"DICpH", 2.0, 4000, 2304.327765, 2000, 8.258778797, 135.5759093, 192.290998, 1.371847785},
        {"TAfCO2", 2.0, 4000, 2300, 2000.920576, 8.250125721, 138.6198426, 188.9277163, 1.347853367},
        {"fCO2pH", 2.0, 4000, 2351.695468, 2042.981086, 8.259452133, 138.2551801, 196.7000684, 1.403303098},
        {"DICfCO2", 2.0, 4000, 2298.86975, 2000, 8.249919127, 138.6279527, 188.7590991, 1.346650413},
        {"TADIC", 25.0, 0, 2300, 2000, 8.043358768, 398.2350411, 212.2984379, 3.367030337},
        {"TApH", 25.0, 0, 2300, 1996.073019, 8.05, 390.8157609, 214.813643, 3.406921218},
        {"DICpH", 25.0, 0, 2304.327765, 2000, 8.05, 391.5846335, 215.2362573, 3.413623836},
        {"TAfCO2", 25.0, 0, 2300, 2000.920576, 8.041794972, 400, 211.7091974, 3.357685046},
        {"fCO2pH", 25.0, 0, 2351.695468, 2042.981086, 8.05, 400, 219.8618014, 3.486984466},
        {"DICfCO2", 25.0, 0, 2298.86975, 2000, 8.041613304, 400, 211.5321531, 3.354877143},
        {"TADIC", 25.0, 4000, 2300, 2000, 7.909366898, 380.4589697, 202.9966591, 1.915065288},
        {"TApH", 25.0, 4000, 2300, 1996.073019, 7.916061184, 373.3460925, 205.4382209, 1.93809892},
        {"DICpH", 25.0, 4000, 2304.327765, 2000, 7.916088179, 374.0550747, 205.8539367, 1.942020772},
        {"TAfCO2", 25.0, 4000, 2300, 2000.920576, 7.90779056, 382.1511953, 202.4247492, 1.909669905},
        {"fCO2pH", 25.0, 4000, 2351.695468, 2042.981086, 7.91637878, 381.8131862, 210.4048524, 1.984953994},
        {"DICfCO2", 25.0, 4000, 2298.86975, 2000, 7.907600382, 382.1586988, 202.2515144, 1.908035612},
    };
    // Pin and Tin say where pH0 and f0 hold. The solver for TA and DIC takes no such conditions,
    // because both of its inputs are independent of them.
    const double TA0 = 2300, DIC0 = 2000, pH0 = 8.05, f0 = 400, Pin = 0, Tin = 25, S = 35, PO4 = 1, Si = 10;
    const auto set = QEL::co2BestPractices2007;
    const auto tot = QEL::pHTotal;
    for (const auto& c : cases) {
        const std::string pair = c.pair;
        // TA and DIC start at the row's reference values, and a solver overwrites only the one it
        // returns. For a quantity that was given, the checks below therefore compare the reference
        // with itself.
        double pH, fCO2, pCO2, CO2, HCO3, CO3, TA = c.TA, DIC = c.DIC, oc, oa;
        // Stays false when no branch matches, so a row with a misspelt pair stops at the
        // assertion.
        bool ok = false;
        if (pair == "TADIC")
            ok = ocsPrmsFromTADIC(TA0, DIC0, PO4, Si, c.P, c.T, S, miss, pH, fCO2, pCO2, CO2, HCO3, CO3, oc, oa, set,
                                  tot);
        else if (pair == "TApH")
            ok = ocsPrmsFromTApH(TA0, pH0, Pin, Tin, tot, PO4, Si, c.P, c.T, S, miss, pH, fCO2, pCO2, CO2, HCO3, CO3,
                                 DIC, oc, oa, set, tot);
        else if (pair == "DICpH")
            ok = ocsPrmsFromDICpH(DIC0, pH0, Pin, Tin, tot, PO4, Si, c.P, c.T, S, miss, pH, fCO2, pCO2, CO2, HCO3, CO3,
                                  TA, oc, oa, set, tot);
        else if (pair == "TAfCO2")
            ok = ocsPrmsFromTAfCO2(TA0, f0, Pin, Tin, PO4, Si, c.P, c.T, S, miss, pH, fCO2, pCO2, CO2, HCO3, CO3, DIC,
                                   oc, oa, set, tot);
        else if (pair == "DICfCO2")
            ok = ocsPrmsFromDICfCO2(DIC0, f0, Pin, Tin, PO4, Si, c.P, c.T, S, miss, pH, fCO2, pCO2, CO2, HCO3, CO3, TA,
                                    oc, oa, set, tot);
        else if (pair == "fCO2pH")
            ok = ocsPrmsFromfCO2pH(f0, pH0, Pin, Tin, tot, PO4, Si, c.P, c.T, S, miss, pH, fCO2, pCO2, CO2, HCO3, CO3,
                                   DIC, TA, oc, oa, set, tot);
        ASSERT_TRUE(ok) << pair << " T " << c.T << " P " << c.P;
        const auto where = testing::Message() << pair << " T " << c.T << " P " << c.P;
        // The references carry up to ten significant digits. For TA and DIC the tolerance is one
        // unit of the last digit; pH is allowed ten units and fCO2 a hundred.
        EXPECT_NEAR(TA, c.TA, 1e-6) << where;
        EXPECT_NEAR(DIC, c.DIC, 1e-6) << where;
        EXPECT_NEAR(pH, c.pH, 1e-8) << where;
        EXPECT_NEAR(fCO2, c.fCO2, 1e-5) << where;
        EXPECT_NEAR(CO3, c.CO3, 1e-5) << where;
        EXPECT_NEAR(oa, c.omegaAr, 1e-8) << where;
        // The factor belongs to the temperature of the results, c.T, and not to the input
        // temperature Tin.
        EXPECT_NEAR(pCO2 / fCO2, ocsFugacity2pCO2Factor(c.T), 1e-12) << where;
        // Carbon balance: the three dissolved forms have to add up to DIC, whichever pair the
        // solution started from.
        EXPECT_NEAR(CO2 + HCO3 + CO3, DIC, 1e-9) << where;
    }
}

TEST(OceanCarbonate, TwoStageSolveReturnsTheGivenDIC)
{
    double pH, fCO2, pCO2, CO2, HCO3, CO3, oc, oa, DIC;
    for (int set : {0, 1, 3})
        for (double T : {0.0, 30.0}) {
            ASSERT_TRUE(ocsPrmsFromTADIC(2350, 2100, 2, 20, 3000, T, 34, miss, pH, fCO2, pCO2, CO2, HCO3, CO3, oc, oa,
                                         QEL::CO2EquConstants(set), QEL::pHTotal));
            // Saved because the second solve writes its own result into pH.
            const double pH1 = pH;
            // Feeds the pH just found back in as an input, with input conditions equal to the
            // result conditions, so the original DIC must return without any shift in temperature
            // or pressure.
            ASSERT_TRUE(ocsPrmsFromTApH(2350, pH1, 3000, T, QEL::pHTotal, 2, 20, 3000, T, 34, miss, pH, fCO2, pCO2, CO2,
                                        HCO3, CO3, DIC, oc, oa, QEL::CO2EquConstants(set), QEL::pHTotal));
            EXPECT_NEAR(DIC, 2100, 1e-6) << set << " " << T;
            EXPECT_NEAR(pH, pH1, 1e-9);
        }
}

TEST(OceanCarbonate, FailuresLeaveOnlyMissingValues)
{
    const auto set = QEL::co2BestPractices2007;
    // The solvers fill eight or nine of these. The last element is never passed to one of them, so
    // it must still hold its fill value after each call.
    double r[10];
    auto allMissing = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (r[i] != miss)
                return false;
        return true;
    };
    // The arguments come in the order S, T, P here, the reverse of the solver's own P, T, S.
    auto tadic = [&](double TA, double DIC, double S, double T, double P) {
        return ocsPrmsFromTADIC(TA, DIC, 0, 0, P, T, S, miss, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], set,
                                QEL::pHTotal);
    };
    auto dicpH = [&](double DIC, double pH) {
        return ocsPrmsFromDICpH(DIC, pH, 0, 25, QEL::pHTotal, 0, 0, 0, 25, 35, miss, r[0], r[1], r[2], r[3], r[4], r[5],
                                r[6], r[7], r[8], set, QEL::pHTotal);
    };
    struct Call
    {
        const char* what;
        // The number of leading elements of r that this call writes, and so the number that must
        // hold the marker after a failure.
        int results;
        bool expected;
        std::function<bool()> run;
    };
    // The lambdas put off each solve until the loop has refilled r. Some rows enclose a limit: S
    // 42 and pH 9 are accepted, 42.01 and 9.01 are refused. A pH of 5.5 lies between the refused
    // 4.99 and the accepted 9 and fails all the same, which its label puts down to the second
    // stage.
    const Call calls[] = {
        {"S 42", 8, true, [&] { return tadic(2300, 2000, 42, 25, 0); }},
        {"S 42.01", 8, false, [&] { return tadic(2300, 2000, 42.01, 25, 0); }},
        {"T -2.51", 8, false, [&] { return tadic(2300, 2000, 35, -2.51, 0); }},
        {"P 15000.1", 8, false, [&] { return tadic(2300, 2000, 35, 25, 15000.1); }},
        {"TA missing", 8, false, [&] { return tadic(miss, 2000, 35, 25, 0); }},
        {"DIC 4000.1", 8, false, [&] { return tadic(2300, 4000.1, 35, 25, 0); }},
        {"root above pH 10", 8, false, [&] { return tadic(4000, 100, 35, 25, 0); }},
        {"root below pH 6", 8, false, [&] { return tadic(100, 4000, 35, 25, 0); }},
        {"pH 9", 9, true, [&] { return dicpH(2000, 9.0); }},
        {"pH 4.99", 9, false, [&] { return dicpH(2000, 4.99); }},
        {"pH 9.01", 9, false, [&] { return dicpH(2000, 9.01); }},
        {"pH 5.5 second stage fails", 9, false, [&] { return dicpH(2000, 5.5); }},
        {"fCO2 DIC cannot carry", 9, false,
         [&] {
             // From the first test, K0 at 25 degrees is exp(-3.5617), about 0.0284, so an fCO2 of
             // 5000 means some 142 of dissolved CO2 alone, and more in colder water. A DIC of 100
             // cannot hold that, so no pH solves the pair.
             return ocsPrmsFromDICfCO2(100, 5000, 0, 0, 0, 0, 0, 0, 35, miss, r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                                       r[7], r[8], set, QEL::pHTotal);
         }},
    };
    for (const auto& c : calls) {
        // The fill value is neither the marker nor left over from the previous call, so an output
        // that a failing solver forgets to write shows up as not missing.
        for (double& v : r)
            v = 12345;
        const bool ok = c.run();
        EXPECT_EQ(ok, c.expected) << c.what;
        if (!c.expected)
            EXPECT_TRUE(allMissing(c.results)) << c.what;
        else
            EXPECT_FALSE(allMissing(c.results)) << c.what;
        EXPECT_EQ(r[9], 12345) << c.what;
    }
}

TEST(OceanCarbonate, MissingNutrientsCountAsZero)
{
    double a[8], b[8];
    // Phosphate and silicate are the two missing inputs. The comparison below is exact, so the
    // marker must be replaced by zero before it enters any arithmetic.
    ASSERT_TRUE(ocsPrmsFromTADIC(2300, 2000, miss, miss, 1000, 10, 35, miss, a[0], a[1], a[2], a[3], a[4], a[5], a[6],
                                 a[7], QEL::co2DOE1994, QEL::pHSeawater));
    ASSERT_TRUE(ocsPrmsFromTADIC(2300, 2000, 0, 0, 1000, 10, 35, miss, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                                 QEL::co2DOE1994, QEL::pHSeawater));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

TEST(OceanCarbonate, FugacityFactor)
{
    // Weiss (1974) virial coefficients at 1 atm, evaluated by hand; 0.9968 is the familiar
    // fugacity coefficient of CO2 in air at 25 deg C.
    struct
    {
        double T, factor;
    } cases[] = {{0, 1.004413346785274}, {25, 1.0031997616805521}};
    for (const auto& c : cases)
        EXPECT_NEAR(ocsFugacity2pCO2Factor(c.T), c.factor, 1e-14) << c.T;
    // The factor is pCO2 over fCO2, the inverse of the fugacity coefficient, and therefore above
    // 1: 1/1.0032 is about 0.99681.
    EXPECT_NEAR(1 / ocsFugacity2pCO2Factor(25), 0.9968, 1e-4);
}
