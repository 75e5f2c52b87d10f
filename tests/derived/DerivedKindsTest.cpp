/*
 * Checks derived variables by appending a small station to a temporary collection, building a
 * variable of one kind over its columns and reading the results back through the station. Expected
 * values mostly come from the same seawater and gas routines called directly, so the tests guard
 * what surrounds those routines: input order, depth conversion, unit scaling, accepted windows and
 * the missing marker. Table cases run through check(), while the tests on dates and neutral
 * density call calcValues() themselves to see the count it returns. Gas histories and
 * neutral-density grids are written as files first, because the variables take their paths as text
 * parameters.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "science/EOS80.h"
#include "science/GasSolubility.h"
#include "science/NeutralDensity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

// One station's samples and the values a kind should give for them (miss: not computed).
struct KindCase
{
    D kind;
    // Passed on as the one integer parameter: 1 means the first input is already pressure, 0 means
    // it is depth and is converted with the station's latitude.
    int pressureFlag;
    QVector<int> inputs;
    // The place in the list decides the variable, depth first and pressure second, so an empty
    // entry stands for a variable without data and must not be dropped.
    std::vector<Column> columns;
    // Its length is also the station's sample count, so it has to match the columns.
    std::vector<double> expected;
    // Left empty, the potential temperature and density cases expect a reference pressure of 0.
    QVector<double> fParams = {};
};

class DerivedKinds : public ::testing::Test
{
protected:
    // The kind's values on a new station of the columns, compared with the expected ones.
    void check(const KindCase& k, const QVector<QString>& sParams = {}, const Position& at = Position())
    {
        // A failed ASSERT below leaves only this function, so a loop over several cases goes on
        // with the next one.
        const int n = int(k.expected.size());
        const int id = c.appendStation(k.columns, n, at);
        RDrvdVariable* var = c.make(k.kind, k.inputs, {k.pressureFlag}, k.fParams, sParams);
        ASSERT_NE(var, nullptr) << k.kind;
        RStation station(c.coll.get(), 100);
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        const double* values = station.data(var, false);
        ASSERT_NE(values, nullptr);
        int written = 0;
        for (int i = 0; i < n; ++i) {
            // The missing marker is a fixed value and not a computed one, so it is compared
            // exactly, and its sample must carry the flag '1'.
            if (k.expected[i] == miss) {
                EXPECT_EQ(values[i], miss) << k.kind << " sample " << i;
                EXPECT_EQ(station.qfData(var)[i], '1') << k.kind << " sample " << i;
            } else {
                // The tolerance is absolute up to a magnitude of 1 and relative above it: an
                // expected 1500 may be off by 1.5e-9.
                EXPECT_NEAR(values[i], k.expected[i], 1e-12 * std::max(1.0, std::fabs(k.expected[i])))
                    << k.kind << " sample " << i;
                ++written;
            }
        }
        // The station's own count must agree with the number of samples that were expected to hold
        // a value.
        EXPECT_EQ(station.dataCount(var), written) << k.kind;
    }

    DerivedCollection c;
};

// Has to equal the latitude of a default Position, because the variables convert depth with the
// station's latitude and the expected values with this one.
constexpr double lat = 45.5;

} // namespace

TEST_F(DerivedKinds, SeawaterKindsEqualTheRoutines)
{
    // Samples 0 and 1 sit on the ends of the accepted range, -100 and 12000, and samples 2 and 3
    // lie 0.0001 beyond them. Sample 7 has no vertical value at all.
    const std::vector<double> z = {-100, 12000, -100.0001, 12000.0001, 1500, 1500, 1500, miss};
    // Samples 4 and 5 hold the lowest and highest accepted temperatures, -4 and 90. Sample 6 is
    // just too warm, which matters only to kinds with a temperature input: pressure and depth
    // still give a value there.
    const std::vector<double> t = {10, 2, 10, 2, -4, 90, 90.0001, 10};
    // Samples 4 and 5 also hold the accepted salinity limits, 0 and 45, so both windows are tested
    // at their ends together.
    const std::vector<double> s = {35, 34.7, 35, 34.7, 0, 45, 35, 35};
    // The window applies to the depth as given and not to the converted pressure: 12000 m is kept
    // although its pressure is above 12000 dbar.
    const auto p = [](double depth) { return calPressEOS80(depth, lat); };
    const KindCase cases[] = {
        {DRVDVART::PRESSURE, 1, {Pressure}, {{}, {z}}, {-100, 12000, miss, miss, 1500, 1500, 1500, miss}},
        {DRVDVART::PRESSURE, 0, {Depth}, {{z}}, {p(-100), p(12000), miss, miss, p(1500), p(1500), p(1500), miss}},
        // Depth takes its input as pressure whatever the flag says.
        {DRVDVART::DEPTH,
         0,
         {Pressure},
         {{}, {z}},
         {calDepthEOS80(-100, lat), calDepthEOS80(12000, lat), miss, miss, calDepthEOS80(1500, lat),
          calDepthEOS80(1500, lat), calDepthEOS80(1500, lat), miss}},
        {DRVDVART::POTTEMP,
         1,
         {Pressure, Temperature, Salinity},
         {{}, {z}, {t}, {s}},
         {theta(-100, 10, 35, 1000), theta(12000, 2, 34.7, 1000), miss, miss, theta(1500, -4, 0, 1000),
          theta(1500, 90, 45, 1000), miss, miss},
         {1000}},
        {DRVDVART::POTTEMP,
         0,
         {Depth, Temperature, Salinity},
         {{z}, {}, {t}, {s}},
         {theta(p(-100), 10, 35, 0), theta(p(12000), 2, 34.7, 0), miss, miss, theta(p(1500), -4, 0, 0),
          theta(p(1500), 90, 45, 0), miss, miss}},
        {DRVDVART::POTDENSITY,
         1,
         {Pressure, Temperature, Salinity},
         {{}, {z}, {t}, {s}},
         {sigma(1000, theta(-100, 10, 35, 1000), 35), sigma(1000, theta(12000, 2, 34.7, 1000), 34.7), miss, miss,
          sigma(1000, theta(1500, -4, 0, 1000), 0), sigma(1000, theta(1500, 90, 45, 1000), 45), miss, miss},
         {1000}},
        {DRVDVART::POTDENSITY,
         1,
         {Pressure, Temperature, Salinity},
         {{}, {z}, {t}, {s}},
         {sigma(0, theta(-100, 10, 35, 0), 35), sigma(0, theta(12000, 2, 34.7, 0), 34.7), miss, miss,
          sigma(0, theta(1500, -4, 0, 0), 0), sigma(0, theta(1500, 90, 45, 0), 45), miss, miss}},
        {DRVDVART::SOUNDVEL,
         0,
         {Depth, Temperature, Salinity},
         {{z}, {}, {t}, {s}},
         {soundSpeed(p(-100), 10, 35), soundSpeed(p(12000), 2, 34.7), miss, miss, soundSpeed(p(1500), -4, 0),
          soundSpeed(p(1500), 90, 45), miss, miss}},
        {DRVDVART::SPECIFICHEAT,
         1,
         {Pressure, Temperature, Salinity},
         {{}, {z}, {t}, {s}},
         {cpsw(-100, 10, 35), cpsw(12000, 2, 34.7), miss, miss, cpsw(1500, -4, 0), cpsw(1500, 90, 45), miss, miss}},
        // The freezing point has no temperature input: 90.0001 does not matter.
        {DRVDVART::TFREEZING,
         1,
         {Pressure, Salinity},
         {{}, {z}, {t}, {s}},
         {tfreeze(-100, 35), tfreeze(12000, 34.7), miss, miss, tfreeze(1500, 0), tfreeze(1500, 45), tfreeze(1500, 35),
          miss}},
    };
    for (const KindCase& k : cases)
        check(k);
    // Makes sure that depth and pressure really give different results here. If they were equal,
    // the depth cases could pass without a conversion.
    EXPECT_NE(theta(p(1500), -4, 0, 0), theta(1500, -4, 0, 0));
}

TEST_F(DerivedKinds, SalinityAndTemperatureWindows)
{
    // The pressure is valid throughout and each rejected sample has a single bad input, so a
    // missing result points to one window.
    const std::vector<double> z = {100, 100, 100, 100, 100};
    // Adds the lower side of the temperature window, which the previous test does not step over:
    // -4.0001 is rejected and -4 accepted.
    const std::vector<double> t = {-4.0001, -4, 10, 10, 10};
    // Samples 2 and 3 lie 0.0001 outside the range 0 to 45, and sample 4 has no salinity.
    const std::vector<double> s = {35, 35, -0.0001, 45.0001, miss};
    check({DRVDVART::SOUNDVEL,
           1,
           {Pressure, Temperature, Salinity},
           {{}, {z}, {t}, {s}},
           {miss, soundSpeed(100, -4, 35), miss, miss, miss}});
}

TEST_F(DerivedKinds, OxygenSaturationAndUtilisation)
{
    const std::vector<double> z = {0, 800, 800, 800, 800};
    const std::vector<double> t = {10, 4, 4, 4, 4};
    const std::vector<double> s = {35, 34.9, 34.9, 34.9, 34.9};
    // The oxygen window runs from 0 to 1000 with both ends included; 1000.001 and -0.001 give no
    // result.
    const std::vector<double> o2 = {275.3086, 1000, 1000.001, -0.001, 0};
    // The oxygen and trace gas kinds convert depth with calPress, while the seawater kinds above
    // use calPressEOS80. Keep each expected value on its kind's routine, as the tolerance leaves
    // no room for another conversion.
    const double p800 = calPress(800, lat);
    // Solubility is taken at the potential temperature referred to the surface and not at the
    // measured temperature.
    const double sat = o2sat(theta(p800, 4, 34.9, 0), 34.9);
    const double surface = o2sat(theta(calPress(0, lat), 10, 35, 0), 35);
    check({DRVDVART::OXYSATUR,
           0,
           {Depth, Temperature, Salinity, Oxygen},
           {{z}, {}, {t}, {s}, {o2}},
           {275.3086 / surface * 100, 1000 / sat * 100, miss, miss, 0}});
    // Utilisation is solubility minus measured oxygen. Oxygen of 1000 therefore gives a negative
    // result, which is kept, and oxygen of 0 gives the whole solubility.
    check({DRVDVART::AOU,
           1,
           {Pressure, Temperature, Salinity, Oxygen},
           {{}, {z}, {t}, {s}, {o2}},
           {o2sat(theta(0, 10, 35, 0), 35) - 275.3086, o2sat(theta(800, 4, 34.9, 0), 34.9) - 1000, miss, miss,
            o2sat(theta(800, 4, 34.9, 0), 34.9)}});
    // The oxygen solubility fit at the surface: 10 degC, 35 gives 275.3086 umol/kg.
    EXPECT_NEAR(275.3086 / o2sat(10, 35) * 100, 100, 1e-4);
}

TEST_F(DerivedKinds, TraceGasesCompareWithTheAtmosphereOfTheStation)
{
    const QString dir = c.dir.path() + "/";
    // The history holds the constant 230, so the expected values can use that number without
    // interpolating to the station's date.
    const QString cfc11 = writeHistory(dir + "cfc11.his", 230.0);
    const QString sf6 = writeHistory(dir + "sf6.his", 8.0);
    const std::vector<double> z = {0, 1000, 1000, 1000, 1000};
    const std::vector<double> t = {10, 3, 3, 3, 3};
    const std::vector<double> s = {35, 34.8, 34.8, 34.8, 34.8};
    // Both gases use potential temperatures referred to the surface. These two belong to the cases
    // whose first input is pressure.
    const double th0 = theta(0, 10, 35, 0), th = theta(1000, 3, 34.8, 0);
    {
        // The window includes both ends: 100 and the slightly negative -0.1 are computed, while
        // -0.2 and 100.0001 are not. A concentration of -0.1 gives a negative saturation that is
        // not cut to zero.
        const std::vector<double> c11 = {2.5, 100, -0.1, -0.2, 100.0001};
        check({DRVDVART::CFC11SATUR,
               1,
               {Pressure, Temperature, Salinity, Cfc11},
               {{}, {z}, {t}, {s}, {}, {c11}},
               {2.5 / TraceGasSaturation(th0, 35, 230, TG_CFC11) * 100,
                100 / TraceGasSaturation(th, 34.8, 230, TG_CFC11) * 100,
                -0.1 / TraceGasSaturation(th, 34.8, 230, TG_CFC11) * 100, miss, miss}},
              {cfc11});
        // The partial pressure depends on the concentration and the solubility alone, so 230 does
        // not appear in the expected values although the history is passed.
        check({DRVDVART::CFC11PPRESS,
               1,
               {Pressure, Temperature, Salinity, Cfc11},
               {{}, {z}, {t}, {s}, {}, {c11}},
               {TraceGasPartialPressure(th0, 35, 2.5, TG_CFC11), TraceGasPartialPressure(th, 34.8, 100, TG_CFC11),
                TraceGasPartialPressure(th, 34.8, -0.1, TG_CFC11), miss, miss}},
              {cfc11});
    }
    {
        // SF6 in fmol/kg is scaled to pmol/kg before the window and the solubility.
        const std::vector<double> sixes = {1.5, 100000, 100, 100001, -100};
        // With the factor 1/1000, 100000 becomes 100 and stays on the upper limit, 100001 becomes
        // 100.001 and is rejected, and -100 becomes -0.1 and stays on the lower limit. Testing the
        // window before scaling would reject the second and third samples too.
        check({DRVDVART::SF6PPRESS,
               1,
               {Pressure, Temperature, Salinity, Sf6},
               {{}, {z}, {t}, {s}, {}, {}, {}, {sixes}},
               {TraceGasPartialPressure(th0, 35, 0.0015, TG_SF6), TraceGasPartialPressure(th, 34.8, 100, TG_SF6),
                TraceGasPartialPressure(th, 34.8, 0.1, TG_SF6), miss, TraceGasPartialPressure(th, 34.8, -0.1, TG_SF6)}},
              {sf6});
        // The first input is depth here, so potential temperatures are worked out again from
        // calPress; th0 and th would belong to other pressures.
        check({DRVDVART::SF6SATUR,
               0,
               {Depth, Temperature, Salinity, Sf6},
               {{z}, {}, {t}, {s}, {}, {}, {}, {sixes}},
               {0.0015 / TraceGasSaturation(theta(calPress(0, lat), 10, 35, 0), 35, 8, TG_SF6) * 100,
                100 / TraceGasSaturation(theta(calPress(1000, lat), 3, 34.8, 0), 34.8, 8, TG_SF6) * 100,
                0.1 / TraceGasSaturation(theta(calPress(1000, lat), 3, 34.8, 0), 34.8, 8, TG_SF6) * 100, miss,
                -0.1 / TraceGasSaturation(theta(calPress(1000, lat), 3, 34.8, 0), 34.8, 8, TG_SF6) * 100}},
              {sf6});
    }
}

TEST_F(DerivedKinds, MethaneSolubilityPerKilogram)
{
    const QString ch4 = writeHistory(c.dir.path() + "/atmch4.his", 1800.0);
    // 2.691 nmol/kg is the equilibrium of 1800 ppb at 10 degC, 35 and the surface.
    const std::vector<double> z = {0, 0};
    const std::vector<double> t = {10, 10};
    const std::vector<double> s = {35, 35};
    // The second sample is twice the first, so its saturation must come out near 200 %.
    const std::vector<double> c4 = {2.691, 5.382};
    // sigma gives density minus 1000 in kg/m3, so an anomaly of about 27 becomes about 1.027 kg
    // per litre.
    const double density = sigma(0, 10, 35) / 1000 + 1;
    // Dividing by the density turns an amount per litre into an amount per kilogram, the basis of
    // the measured values.
    const double perKilogram = TraceGasSolFunc(10, 35, TG_CH4) / 22.36 / density;
    // Ties the factor to a plain number: 1.495e-3 times 1800 is 2.691, the first methane sample.
    EXPECT_NEAR(perKilogram, 1.495e-3, 5e-7);
    check({DRVDVART::CH4SATUR,
           1,
           {Pressure, Temperature, Salinity, Ch4},
           {{}, {z}, {t}, {s}, {}, {}, {c4}},
           {2.691 / (perKilogram * 1800) * 100, 5.382 / (perKilogram * 1800) * 100}},
          {ch4});
    check({DRVDVART::CH4PPRESS,
           1,
           {Pressure, Temperature, Salinity, Ch4},
           {{}, {z}, {t}, {s}, {}, {}, {c4}},
           {2.691 / perKilogram, 5.382 / perKilogram}},
          {ch4});

    // The checks above share their formula with the expected values. This part compares the same
    // samples with round numbers instead, so a mistake common to both sides would show.
    const int id = c.appendStation({{}, {z}, {t}, {s}, {}, {}, {c4}}, 2);
    RDrvdVariable* saturation = c.make(DRVDVART::CH4SATUR, {Pressure, Temperature, Salinity, Ch4}, {1}, {}, {ch4});
    RDrvdVariable* partial = c.make(DRVDVART::CH4PPRESS, {Pressure, Temperature, Salinity, Ch4}, {1}, {}, {ch4});
    RStation station(c.coll.get(), 100);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    // The tolerances leave room for the rounding of 2.691: half a unit in its last digit is about
    // 0.019 %, which makes 0.019 here, 0.037 at 200 and 0.33 at 1800.
    EXPECT_NEAR(station.data(saturation, false)[0], 100.0, 0.02);
    EXPECT_NEAR(station.data(saturation, false)[1], 200.0, 0.04);
    EXPECT_NEAR(station.data(partial, false)[0], 1800.0, 0.4);
    // The tabulated coefficient taken as mol/(kg atm) would give less than 5 %.
    EXPECT_NEAR(2.691 / TraceGasSaturation(10, 35, 1800, TG_CH4) * 100, 4.4, 0.05);
}

TEST_F(DerivedKinds, TraceGasesNeedTheStationTimeAndAnAtmosphericValue)
{
    const QString dir = c.dir.path() + "/";
    // This table covers 1950 to 2000 only, so a station of 2010 finds no atmospheric value in it.
    const QString early = writeHistory(dir + "early.his", 230.0, 1950, 2000);
    const QString zero = writeHistory(dir + "zero.his", 0.0);
    // Both samples have valid inputs throughout, so a count of 0 can only come from the station's
    // date or the history.
    const std::vector<Column> columns = {{}, {{0, 500}}, {{10, 4}}, {{35, 35}}, {}, {{1, 2}}};
    const struct
    {
        D kind;
        QString history;
        // Longitude, latitude and year, where a missing year stands for a station without a date.
        Position at;
        int count;
    } cases[] = {
        {DRVDVART::CFC11SATUR, early, {350, 45.5, miss}, 0}, // no date
        {DRVDVART::CFC11PPRESS, early, {350, 45.5, miss}, 0},
        {DRVDVART::CFC11SATUR, early, {350, 45.5, 2010}, 0}, // after the table
        {DRVDVART::CFC11PPRESS, early, {350, 45.5, 2010}, 2}, // the partial pressure needs no atmosphere
        {DRVDVART::CFC11SATUR, early, {350, 45.5, 1990}, 2},
        {DRVDVART::CFC11SATUR, zero, {350, 45.5, 2010}, 0}, // no gas in the air
    };
    for (const auto& k : cases) {
        const int id = c.appendStation(columns, 2, k.at);
        RDrvdVariable* var = c.make(k.kind, {Pressure, Temperature, Salinity, Cfc11}, {1}, {}, {k.history});
        ASSERT_NE(var, nullptr);
        RStation station(c.coll.get(), 100);
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        // Called directly because its return value, the number of samples that got a value, is
        // what the table lists.
        EXPECT_EQ(var->calcValues(&station, false), k.count) << k.kind << " " << k.at.year;
        const double* values = station.data(var, false);
        // Checked in both directions: a count of 0 must leave the marker in the data, and a
        // positive count must have replaced it.
        EXPECT_EQ(values[0] != miss, k.count > 0);
    }
}

namespace {

// A neutral-density reference set in which every cast has salinity 35, temperature 20 - p/400 and
// the one neutral density given at every level.
void writeNeutralDensityFiles(const QString& dir, float gamma)
{
    QByteArray llp, stga;
    // Appends exactly four bytes in the machine's own byte order, so the argument must be a
    // four-byte type. This is why the callers cast to float or int32_t; a double would lose half
    // of its bytes.
    const auto put = [](QByteArray& out, auto value) { out.append(reinterpret_cast<const char*>(&value), 4); };
    // Levels lie at 0, 10, 200, 400 and so on in steps of 200; k = 4 gives 600.
    const auto level = [](int k) { return k == 0 ? 0.0f : k == 1 ? 10.0f : float(k - 1) * 200.0f; };
    // The order of the blocks is the file format: longitudes, latitudes and levels as floats, then
    // two integers for each cell.
    for (int i = 0; i < ndLongitudes; ++i)
        put(llp, float(4 * i));
    for (int j = 0; j < ndLatitudes; ++j)
        put(llp, float(-88 + 4 * j));
    for (int k = 0; k < ndLevels; ++k)
        put(llp, level(k));
    for (int c = 0; c < ndCells; ++c)
        put(llp, int32_t(ndLevels));
    for (int c = 0; c < ndCells; ++c)
        put(llp, int32_t(1));
    // A cell is written as four whole blocks of ndLevels floats, in the order salinity,
    // temperature, neutral density and zeros. The values are not interleaved by level.
    for (int c = 0; c < ndCells; ++c) {
        for (int k = 0; k < ndLevels; ++k)
            put(stga, 35.0f);
        // The level at 600 gets 20 - 1.5 = 18.5. As the profile is linear in pressure, values
        // between two levels lie on the same line.
        for (int k = 0; k < ndLevels; ++k)
            put(stga, 20.0f - level(k) / 400.0f);
        for (int k = 0; k < ndLevels; ++k)
            put(stga, gamma);
        for (int k = 0; k < ndLevels; ++k)
            put(stga, 0.0f);
    }
    writeFile(dir + "llp.fdt", llp);
    writeFile(dir + "stga.fdt", stga);
}

} // namespace

TEST_F(DerivedKinds, NeutralDensityKeepsLabelsUpToOneHundred)
{
    // Samples on the reference casts' own profile, the third one without salinity.
    const std::vector<double> p = {500, 1500, 1500};
    // The first two temperatures are 18.75 and 16.25, exactly on the reference profile although
    // 500 and 1500 fall between its levels.
    const std::vector<double> t = {20 - 500 / 400.0, 20 - 1500 / 400.0, 10};
    const std::vector<double> s = {35, 35, miss};
    const struct
    {
        // 100, 99.5 and 100.5 have exact float forms, so the labels can be compared below without
        // a tolerance.
        float gamma;
        double expected;
    } cases[] = {{100.0f, 100.0}, {99.5f, 99.5}, {100.5f, miss}, {1000.0f, miss}};
    for (const auto& k : cases) {
        // Each value gets a directory of its own, so one reference set does not overwrite another.
        // The name must end in a slash, because the file names are joined straight to it.
        const QString dir = c.dir.path() + QStringLiteral("/gamma%1/").arg(double(k.gamma));
        writeNeutralDensityFiles(dir, k.gamma);
        // The text holds one quality flag per sample, so the second temperature is flagged '4'.
        const int id = c.appendStation({{}, {p}, {t, "040"}, {s}}, 3);
        RDrvdVariable* var = c.make(DRVDVART::GAMMA_N, {Pressure, Temperature, Salinity}, {1}, {}, {dir});
        ASSERT_NE(var, nullptr);
        RStation station(c.coll.get(), 100);
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        // Every sample counts and carries the combined flag, also where no label was found.
        EXPECT_EQ(var->calcValues(&station, false), 3) << k.gamma;
        const double* values = station.data(var, false);
        EXPECT_EQ(values[0], k.expected) << k.gamma;
        EXPECT_EQ(values[1], k.expected) << k.gamma;
        EXPECT_EQ(values[2], miss);
        const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
        // The flag of the temperature must reach the result in generic form, also in the two cases
        // where the label itself is missing.
        EXPECT_EQ(station.qfData(var)[1], qel.genericQfVal('4'));
        // The missing salinity's own flag takes part.
        const char missingFlag = station.qfData(c.coll->dataVar(Salinity))[2];
        // Combining means taking the largest generic flag of the inputs. The other inputs of this
        // sample contribute '0'.
        EXPECT_EQ(station.qfData(var)[2], std::max(qel.genericQfVal('0'), qel.genericQfVal(missingFlag)));
    }

    // Outside the reference grid nothing is computed, nor without a longitude.
    const QString dir = c.dir.path() + "/gamma100/";
    for (const Position& at : {Position {350, 70, 2010}, Position {miss, 40, 2010}}) {
        const int id = c.appendStation({{}, {p}, {t}, {s}}, 3, at);
        RDrvdVariable* var = c.make(DRVDVART::GAMMA_N, {Pressure, Temperature, Salinity}, {1}, {}, {dir});
        RStation station(c.coll.get(), 100);
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        // Here the count is 0, unlike the samples without a label above, which still counted as 3.
        EXPECT_EQ(var->calcValues(&station, false), 0);
    }
}
