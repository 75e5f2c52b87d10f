/*
 * Checks carbonate quantities of derived variables against direct calls of the solvers. Each test
 * appends a station, makes a variable with chosen inputs, parameters and choices, computes it from
 * the stored station and compares the result with a solver call that spells out the expected
 * arguments. For the solved kinds the expected side goes through solve(), revelle() or a lambda
 * into a Solution, and a member pointer picks the quantity that belongs to the kind. For the
 * any-pair kinds the input slot and the pair code decide what a value means, not the name of the
 * column that holds it.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "science/EOS80.h"
#include "science/OceanCarbonate.h"
#include "util/XChoice.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

// Has to equal the default latitude of Position, because calPress(depth, lat) must give the same
// pressure as the depth conversion at the station.
constexpr double lat = 45.5;
constexpr auto EC = QEL::co2BestPractices2007;
constexpr auto Total = QEL::pHTotal;
constexpr auto Seawater = QEL::pHSeawater;

// One carbonate-system solution, as the solvers fill it.
struct Solution
{
    // Every field starts as miss, so a quantity that neither the solver nor the caller fills shows
    // up as missing and not as 0.
    double pH = miss, fCO2 = miss, pCO2 = miss, CO2 = miss, HCO3 = miss, CO3 = miss, oC = miss, oA = miss;
    double TA = miss, DIC = miss;
};

// Two depths, a surface and a deep sample, with the measured carbon parameters of each pair.
const std::vector<double> depth = {10, 1500};
const std::vector<double> temp = {15, 4};
const std::vector<double> sal = {35, 34.9};
const std::vector<double> ta = {2300, 2350};
const std::vector<double> dic = {2050, 2250};
const std::vector<double> ph = {8.05, 7.75};
// Codes 6 to 8 read the same numbers as partial pressures: 400 is a fugacity for code 2 and a pCO2
// for code 6.
const std::vector<double> fco2 = {400, 900};
const std::vector<double> po4 = {0.5, 2.0};
const std::vector<double> si = {3, 60};

// gtest builds a new fixture object for each test, so every test starts with an empty collection
// of its own.
class CarbonateKinds : public ::testing::Test
{
protected:
    // The pair goes into columns 10 and 11, Dic and Alkalinity, whatever it measures: station(ta,
    // fco2) puts alkalinity into the Dic column. Columns are matched by position in Var, so adding
    // or dropping one {} shifts all that follow. Depth is also stored as pressure, without
    // conversion.
    int station(const std::vector<double>& first, const std::vector<double>& second)
    {
        return c.appendStation(
            {{depth}, {depth}, {temp}, {sal}, {}, {}, {}, {}, {}, {}, {first}, {second}, {}, {}, {po4}, {si}}, 2);
    }
    // The eleven input slots of the any-pair kinds; the choice variables stay empty.
    static QVector<int> anyPairInputs()
    {
        // The last slot, index 10, takes the output temperature variable when the fourth choice is
        // XCHOICE2.
        const int none = QEL::missINT32;
        return {Depth, Temperature, Salinity, Dic, Alkalinity, Phosphate, Silicate, none, none, none, none};
    }
    DerivedCollection c;
};

// The solver of a pair code called with the argument list of the any-pair kinds.
bool solve(int code, double a, double b, double pIn, double tIn, double p4, double s4, double pOut, double tOut,
           double S, Solution& r)
{
    // The scales are fixed here, so the expected values fit variables made with Seawater as input
    // scale and Total as output scale.
    const QEL::pH_Scale in = Seawater, out = Total;
    switch (code) {
    case 0:
        // The solvers return only what they derive. The given TA and DIC are therefore copied into
        // r by hand, as revelle() needs both.
        r.TA = a;
        r.DIC = b;
        return ocsPrmsFromTADIC(a, b, p4, s4, pOut, tOut, S, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3, r.oC,
                                r.oA, EC, out);
    case 1:
        r.TA = a;
        return ocsPrmsFromTApH(a, b, pIn, tIn, in, p4, s4, pOut, tOut, S, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                               r.CO3, r.DIC, r.oC, r.oA, EC, out);
    case 2:
    case 6:
        // The solver takes a fugacity, so code 6 divides the partial pressure by the factor first.
        // The factor is taken at tIn, where the value was measured: with tIn = 25 and tOut = 15
        // the one for 25 counts.
        r.TA = a;
        return ocsPrmsFromTAfCO2(a, code == 6 ? b / ocsFugacity2pCO2Factor(tIn) : b, pIn, tIn, p4, s4, pOut, tOut, S,
                                 miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3, r.DIC, r.oC, r.oA, EC, out);
    case 3:
        r.DIC = a;
        return ocsPrmsFromDICpH(a, b, pIn, tIn, in, p4, s4, pOut, tOut, S, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3,
                                r.CO3, r.TA, r.oC, r.oA, EC, out);
    case 4:
    case 7:
        r.DIC = a;
        return ocsPrmsFromDICfCO2(a, code == 7 ? b / ocsFugacity2pCO2Factor(tIn) : b, pIn, tIn, p4, s4, pOut, tOut, S,
                                  miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3, r.TA, r.oC, r.oA, EC, out);
    case 5:
    case 8:
        // The CO2 value is a in this pair, not b, and as neither TA nor DIC is given, both come
        // out of the solver.
        return ocsPrmsFromfCO2pH(code == 8 ? a / ocsFugacity2pCO2Factor(tIn) : a, b, pIn, tIn, in, p4, s4, pOut, tOut,
                                 S, miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3, r.DIC, r.TA, r.oC, r.oA, EC, out);
    default:
        // A code outside 0 to 8 fails and leaves r untouched.
        return false;
    }
}

// Gets the Revelle factor as a finite difference: DIC is raised by 0.01 %, TA is kept, and the
// system is solved again. r must already hold TA, DIC and fCO2 for the same p, t, S and nutrients,
// otherwise the difference would mix the DIC step with a change of conditions.
double revelle(const Solution& r, double p4, double s4, double p, double t, double S)
{
    Solution q;
    EXPECT_TRUE(ocsPrmsFromTADIC(r.TA, r.DIC * 1.0001, p4, s4, p, t, S, miss, q.pH, q.fCO2, q.pCO2, q.CO2, q.HCO3,
                                 q.CO3, q.oC, q.oA, EC, Total));
    // The relative DIC step is 0.0001, and dividing by it means multiplying by 10000: a rise of
    // fCO2 from 400 to 400.4 gives 0.4 * 10000 / 400 = 10.
    return (q.fCO2 - r.fCO2) * 10000 / r.fCO2;
}

// Each kind's quantity of a solution.
const struct
{
    // The member pointer lets one loop serve all these kinds: r.*k.field reads pCO2 for PCO2_ANYP
    // and DIC for TCO2_ANYP. REVELLEFAC_ANYP is left out, as its value needs two solutions.
    D kind;
    double Solution::*field;
} anyPairKinds[] = {{D::CO2_ANYP, &Solution::CO2},   {D::CO3_ANYP, &Solution::CO3},   {D::FCO2_ANYP, &Solution::fCO2},
                    {D::HCO3_ANYP, &Solution::HCO3}, {D::OMEGAC_ANYP, &Solution::oC}, {D::OMEGAA_ANYP, &Solution::oA},
                    {D::PCO2_ANYP, &Solution::pCO2}, {D::PH_ANYP, &Solution::pH},     {D::TCO2_ANYP, &Solution::DIC},
                    {D::TALK_ANYP, &Solution::TA}};

} // namespace

TEST_F(CarbonateKinds, EveryPairGivesItsSolversValues)
{
    // Inputs 3 and 4 of each code: the pair's measured values.
    const struct
    {
        // The order of first and second must match a and b in solve() for the code, for example
        // fugacity before pH in code 5.
        int code;
        const std::vector<double>* first;
        const std::vector<double>* second;
    } pairs[] = {{0, &ta, &dic},  {1, &ta, &ph},   {2, &ta, &fco2},  {3, &dic, &ph}, {4, &dic, &fco2},
                 {5, &fco2, &ph}, {6, &ta, &fco2}, {7, &dic, &fco2}, {8, &fco2, &ph}};
    for (const auto& pair : pairs) {
        // All pairs share the same two columns, so each pair needs a station of its own.
        const int id = station(*pair.first, *pair.second);
        // pH measured at 25 degC and the surface; results at the sample.
        const QVector<double> choices = {0.0, 25.0, XCHOICE0, XCHOICE0};
        for (const auto& k : anyPairKinds) {
            // The parameters are 0 for a depth in input 0, the pair code, the constant set, and
            // the input and output pH scale. The choices are input pressure, input temperature,
            // output pressure and output temperature; a plain number holds for all samples, while
            // XCHOICE0 takes the sample's own value.
            RDrvdVariable* var = c.make(k.kind, anyPairInputs(), {0, pair.code, EC, Seawater, Total}, choices);
            const auto got = c.compute(var, id);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(testing::Message() << "code " << pair.code << " kind " << k.kind << " sample " << i);
                const double p = calPress(depth[i], lat);
                Solution r;
                // The 0.0 and 25.0 repeat the first two entries of choices and have to change
                // together with them.
                ASSERT_TRUE(solve(pair.code, (*pair.first)[i], (*pair.second)[i], 0.0, 25.0, po4[i], si[i], p, temp[i],
                                  sal[i], r));
                // The tolerance is relative because the quantities differ widely in size: for an
                // alkalinity of 2300 it is 2.3e-9, for a pH of 8 it is 8e-12.
                EXPECT_NEAR(got.values[i], r.*k.field, 1e-12 * std::fabs(r.*k.field));
                EXPECT_EQ(got.flags[i], '0');
            }
        }
        RDrvdVariable* factor
            = c.make(D::REVELLEFAC_ANYP, anyPairInputs(), {0, pair.code, EC, Seawater, Total}, choices);
        const auto got = c.compute(factor, id);
        for (int i = 0; i < 2; ++i) {
            const double p = calPress(depth[i], lat);
            Solution r;
            ASSERT_TRUE(
                solve(pair.code, (*pair.first)[i], (*pair.second)[i], 0.0, 25.0, po4[i], si[i], p, temp[i], sal[i], r));
            EXPECT_NEAR(got.values[i], revelle(r, po4[i], si[i], p, temp[i], sal[i]), 1e-9) << pair.code;
            // This bound does not come from revelle(), so a variable and a helper that both gave 0
            // would still fail.
            EXPECT_GT(got.values[i], 5.0);
        }
    }
    // DIC of the pair of alkalinity and DIC is the input itself.
    const auto dicOut = c.compute(c.make(D::TCO2_ANYP, anyPairInputs(), {0, 0, EC, Seawater, Total}), station(ta, dic));
    // Compared without tolerance, since no arithmetic may touch the value on its way from input 4
    // to the result.
    EXPECT_EQ(dicOut.values[0], dic[0]);
    EXPECT_EQ(dicOut.values[1], dic[1]);
}

TEST_F(CarbonateKinds, ChoicesOfPressureTemperatureAndInputs)
{
    const int id = station(ta, fco2);
    const double p0 = calPress(depth[0], lat);
    // Code 6 takes the partial pressure at the input temperature, not at the output temperature.
    const auto pco2 = c.compute(
        c.make(D::PH_ANYP, anyPairInputs(), {0, 6, EC, Seawater, Total}, {XCHOICE0, 20.0, XCHOICE0, XCHOICE0}), id);
    // The two solutions differ only in the temperature of the conversion factor, 20 against the
    // sample's 15 degC. Both pass 20 to the solver as input temperature.
    Solution atInput, atOutput;
    ASSERT_TRUE(solve(6, ta[0], fco2[0], p0, 20.0, po4[0], si[0], p0, temp[0], sal[0], atInput));
    ASSERT_TRUE(ocsPrmsFromTAfCO2(ta[0], fco2[0] / ocsFugacity2pCO2Factor(temp[0]), p0, 20.0, po4[0], si[0], p0,
                                  temp[0], sal[0], miss, atOutput.pH, atOutput.fCO2, atOutput.pCO2, atOutput.CO2,
                                  atOutput.HCO3, atOutput.CO3, atOutput.DIC, atOutput.oC, atOutput.oA, EC, Total));
    EXPECT_NEAR(pco2.values[0], atInput.pH, 1e-12);
    // Proves that the check above can tell the two conversions apart; with equal pH values it
    // would show nothing.
    EXPECT_GT(std::fabs(pco2.values[0] - atOutput.pH), 1e-5);

    // Output at the potential temperature, at the sample's pressure.
    const int pair0 = station(ta, dic);
    const auto potential = c.compute(
        c.make(D::PH_ANYP, anyPairInputs(), {0, 0, EC, Seawater, Total}, {XCHOICE0, XCHOICE0, XCHOICE0, XCHOICE1}),
        pair0);
    const double p1 = calPress(depth[1], lat);
    Solution r;
    // The deep sample is used because potential and measured temperature differ clearly at 1500 m
    // but hardly at 10 m. Only the output temperature changes, the input temperature stays at 4
    // degC.
    ASSERT_TRUE(solve(0, ta[1], dic[1], p1, temp[1], po4[1], si[1], p1, theta(p1, temp[1], sal[1], 0), sal[1], r));
    EXPECT_NEAR(potential.values[1], r.pH, 1e-12);

    // An output temperature from a variable that is not given computes nothing.
    EXPECT_EQ(c.compute(c.make(D::PH_ANYP, anyPairInputs(), {0, 0, EC, Seawater, Total},
                               {XCHOICE0, XCHOICE0, XCHOICE0, XCHOICE2}),
                        pair0)
                  .count,
              0);
    // The same from a variable that is given: the spare column holds 5 degC.
    QVector<int> withTemperature = anyPairInputs();
    // Dropping both nutrient inputs is why the expected call below passes 0 for phosphate and
    // silicate.
    withTemperature[5] = withTemperature[6] = QEL::missINT32;
    withTemperature[10] = Spare;
    const int spare = c.appendStation(
        {{depth}, {}, {temp}, {sal}, {}, {}, {}, {}, {}, {}, {ta}, {dic}, {}, {}, {}, {}, {{5, 5}}}, 2);
    const auto fromVariable = c.compute(
        c.make(D::PH_ANYP, withTemperature, {0, 0, EC, Seawater, Total}, {XCHOICE0, XCHOICE0, XCHOICE0, XCHOICE2}),
        spare);
    ASSERT_TRUE(solve(0, ta[1], dic[1], p1, temp[1], 0, 0, p1, 5.0, sal[1], r));
    EXPECT_NEAR(fromVariable.values[1], r.pH, 1e-12);

    // Without phosphate and silicate inputs the solvers get 0; so do missing samples of them.
    QVector<int> bareInputs = anyPairInputs();
    bareInputs[5] = bareInputs[6] = QEL::missINT32;
    const auto noNutrients = c.compute(c.make(D::PH_ANYP, bareInputs, {0, 0, EC, Seawater, Total}), pair0);
    ASSERT_TRUE(solve(0, ta[0], dic[0], p0, temp[0], 0, 0, p0, temp[0], sal[0], r));
    EXPECT_NEAR(noNutrients.values[0], r.pH, 1e-12);
    // Only the first sample lacks its nutrients, so only index 0 can be compared with r, which
    // still holds the solution without nutrients from the check before.
    const int gaps = c.appendStation(
        {{depth}, {}, {temp}, {sal}, {}, {}, {}, {}, {}, {}, {ta}, {dic}, {}, {}, {{miss, po4[1]}}, {{miss, si[1]}}},
        2);
    EXPECT_NEAR(c.compute(c.make(D::PH_ANYP, anyPairInputs(), {0, 0, EC, Seawater, Total}), gaps).values[0], r.pH,
                1e-12);

    // Without a pair code, or with one outside the list, nothing is computed.
    for (const QVector<int>& params : {QVector<int> {0}, QVector<int> {0, 9, EC, 0, 0}, QVector<int> {0, -1, EC, 0, 0}})
        EXPECT_EQ(c.compute(c.make(D::PH_ANYP, anyPairInputs(), params), pair0).count, 0) << params.value(1);
}

TEST_F(CarbonateKinds, RevelleFactorNeedsItsSecondSolution)
{
    // DIC just below the solvers' limit of 4000: the raised DIC fails, the pH does not.
    const std::vector<double> highTa = {4000, 4000}, highDic = {3999.9, 3999.9};
    // Pair code 0 reads DIC as 3999.9, and 3999.9 * 1.0001 = 4000.3 passes the limit. The older
    // kind takes DIC from input 3, the column station() filled with 4000, and raises it to 4000.4.
    const int id = station(highTa, highDic);
    const auto ph = c.compute(c.make(D::PH_ANYP, anyPairInputs(), {0, 0, EC, Seawater, Total}), id);
    // Shows that the first solution of pair code 0 succeeds, so its missing factor below comes
    // from the second one.
    EXPECT_EQ(ph.count, 2);
    for (D kind : {D::REVELLEFAC_ANYP, D::REVELLEFAC_TCO2TALK}) {
        const QVector<int> inputs = kind == D::REVELLEFAC_ANYP
            ? anyPairInputs()
            : QVector<int> {Depth, Temperature, Salinity, Dic, Alkalinity};
        // The older kinds take the constant set first, here 3 for the best-practice set, and the
        // pH scale second, here 0 for the total scale.
        const QVector<int> params = kind == D::REVELLEFAC_ANYP ? QVector<int> {0, 0, EC, 0, 0} : QVector<int> {3, 0};
        const auto got = c.compute(c.make(kind, inputs, params), id);
        EXPECT_EQ(got.count, 0) << kind;
        EXPECT_EQ(got.values[0], miss) << kind;
    }
}

TEST_F(CarbonateKinds, OlderKindsOfDicAndAlkalinity)
{
    // Inputs: depth or pressure, temperature, salinity, DIC, alkalinity, phosphate, silicate.
    const int id = c.appendStation(
        {{depth}, {depth}, {temp}, {sal}, {}, {}, {}, {}, {}, {}, {dic}, {ta}, {}, {}, {po4}, {si}}, 2);
    // These kinds have no pair code: DIC must be input 3 and alkalinity input 4, so the station
    // above holds dic before ta, the reverse of station(ta, dic).
    const QVector<int> all = {Depth, Temperature, Salinity, Dic, Alkalinity, Phosphate, Silicate};
    const QVector<int> five = {Depth, Temperature, Salinity, Dic, Alkalinity};
    // Solves sample i. Pressure, temperature, nutrients and constant set stay parameters because
    // the checks below vary them one after the other.
    const auto tadic = [&](double p, double t, double p4, double s4, int i, QEL::CO2EquConstants set, Solution& r) {
        r.TA = ta[i];
        r.DIC = dic[i];
        return ocsPrmsFromTADIC(ta[i], dic[i], p4, s4, p, t, sal[i], miss, r.pH, r.fCO2, r.pCO2, r.CO2, r.HCO3, r.CO3,
                                r.oC, r.oA, set, Total);
    };
    const struct
    {
        D kind;
        double Solution::*field;
    } kinds[] = {{D::PH_TCO2TALK, &Solution::pH},     {D::PCO2_TCO2TALK, &Solution::pCO2},
                 {D::CO2_TCO2TALK, &Solution::CO2},   {D::HCO3_TCO2TALK, &Solution::HCO3},
                 {D::CO3_TCO2TALK, &Solution::CO3},   {D::FCO2_TCO2TALK, &Solution::fCO2},
                 {D::OMEGAC_TCO2TALK, &Solution::oC}, {D::OMEGAA_TCO2TALK, &Solution::oA}};
    // Without parameters: the best-practice constants, depth converted, total scale, the sample's conditions.
    for (const auto& k : kinds) {
        const auto got = c.compute(c.make(k.kind, all), id);
        for (int i = 0; i < 2; ++i) {
            Solution r;
            ASSERT_TRUE(tadic(calPress(depth[i], lat), temp[i], po4[i], si[i], i, EC, r));
            EXPECT_NEAR(got.values[i], r.*k.field, 1e-12 * std::fabs(r.*k.field)) << k.kind << " " << i;
        }
    }
    Solution r;
    const double p1 = calPress(depth[1], lat);
    ASSERT_TRUE(tadic(p1, temp[1], po4[1], si[1], 1, EC, r));
    EXPECT_NEAR(c.compute(c.make(D::REVELLEFAC_TCO2TALK, all), id).values[1],
                revelle(r, po4[1], si[1], p1, temp[1], sal[1]), 1e-9);
    // Five inputs: no nutrients.
    ASSERT_TRUE(tadic(p1, temp[1], 0, 0, 1, EC, r));
    EXPECT_NEAR(c.compute(c.make(D::PH_TCO2TALK, five), id).values[1], r.pH, 1e-12);
    // Constant set 1 also declares input 0 a pressure.
    ASSERT_TRUE(tadic(depth[1], temp[1], 0, 0, 1, QEL::co2Mehrbach1973Refit1987, r));
    // The expected solution uses 1500 as the pressure itself, without calPress; a converted depth
    // would miss the tolerance.
    EXPECT_NEAR(c.compute(c.make(D::PH_TCO2TALK, five, {1, 0}), id).values[1], r.pH, 1e-12);
    // A constant pressure of 0: surface values whatever the depth.
    const auto surface = c.compute(c.make(D::PH_TCO2TALK, five, {3, 0}, {0.0, XCHOICE0}), id);
    ASSERT_TRUE(tadic(0, temp[1], 0, 0, 1, EC, r));
    EXPECT_NEAR(surface.values[1], r.pH, 1e-12);
    // The potential temperature of each sample, and a constant temperature.
    ASSERT_TRUE(tadic(p1, theta(p1, temp[1], sal[1], 0), 0, 0, 1, EC, r));
    // There are only two choices here, pressure and temperature of the result, since DIC and
    // alkalinity come without measuring conditions.
    EXPECT_NEAR(c.compute(c.make(D::PH_TCO2TALK, five, {3, 0}, {XCHOICE0, XCHOICE1}), id).values[1], r.pH, 1e-12);
    ASSERT_TRUE(tadic(p1, 25, 0, 0, 1, EC, r));
    EXPECT_NEAR(c.compute(c.make(D::PH_TCO2TALK, five, {3, 0}, {XCHOICE0, 25.0}), id).values[1], r.pH, 1e-12);
    // A pH scale outside the list gives no pH on an unknown scale.
    EXPECT_EQ(c.compute(c.make(D::PH_TCO2TALK, five, {3}), id).count, 0);
}

TEST_F(CarbonateKinds, FugacityAndPartialPressure)
{
    // FCO2_PCO2 reads this column as partial pressure and PCO2_FCO2 reads it as fugacity. The
    // values probe the accepted range: 9999.9 passes, while 10000 and -1 do not.
    const std::vector<double> given = {400, 10000, 9999.9, -1, 0, miss};
    // The fifth sample joins the value 0 with a salinity of 45.1 and is expected to stay missing.
    const std::vector<double> z(6, 10.0), t(6, 12.0), s = {35, 35, 35, 35, 45.1, 35};
    const int id = c.appendStation({{z}, {z}, {t}, {s}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {given}}, 6);
    const QVector<int> inputs = {Pressure, Temperature, Salinity, Fco2};
    const double factor = ocsFugacity2pCO2Factor(12.0);
    // The gaps must be the same in both directions, so this list also decides which entries of p
    // are tested as missing.
    const std::vector<double> fugacity = {400 / factor, miss, 9999.9 / factor, miss, miss, miss};
    const auto f = c.compute(c.make(D::FCO2_PCO2, inputs, {1}), id);
    const auto p = c.compute(c.make(D::PCO2_FCO2, inputs, {1}), id);
    for (int i = 0; i < 6; ++i) {
        if (fugacity[i] == miss) {
            EXPECT_EQ(f.values[i], miss) << i;
            EXPECT_EQ(p.values[i], miss) << i;
        } else {
            EXPECT_NEAR(f.values[i], fugacity[i], 1e-9) << i;
            EXPECT_NEAR(p.values[i], given[i] * factor, 1e-9) << i;
        }
    }
    // The fugacity is the smaller.
    EXPECT_GT(factor, 1.0);
    // A constant temperature, and a temperature variable that is not given.
    const auto warm = c.compute(c.make(D::PCO2_FCO2, inputs, {1}, {XCHOICE0, 25.0}), id);
    EXPECT_NEAR(warm.values[0], 400 * ocsFugacity2pCO2Factor(25.0), 1e-9);
    EXPECT_EQ(c.compute(c.make(D::PCO2_FCO2, inputs, {1}, {XCHOICE0, XCHOICE2}), id).count, 0);
    // A chosen pressure only takes part in the tests.
    EXPECT_EQ(c.compute(c.make(D::PCO2_FCO2, inputs, {1}, {13000.0}), id).count, 0);
    // Exact equality holds because pressure has no part in the factor: 13000 empties the result,
    // 5000 leaves it unchanged.
    EXPECT_EQ(c.compute(c.make(D::PCO2_FCO2, inputs, {1}, {5000.0}), id).values[0], p.values[0]);
}
