/*
 * Checks how a derived variable's values, quality flags and counts come about. The first tests
 * feed plain arrays to static helpers: averages, medians, pressure and temperature choices, flag
 * combination and interpolation text. The later ones go through a station: a cast is appended to a
 * collection, a derived variable is made over its columns, the station is read by id, and asking
 * the station for data starts the calculation. The sample filter, the recorded count and the flags
 * belong to the station, so a test wanting uncomputed state builds another station.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "science/EOS80.h"
#include "util/XChoice.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace derived;
using D = DRVDVART::VarType;

TEST(RDrvdVarFrame, AveragesAndMedians)
{
    // Missing entries drop out of both sum and count: {5, 1, miss, 2, 10} has mean 18 / 4 = 4.5,
    // and its sorted values 1, 2, 5, 10 have median (2 + 5) / 2 = 3.5. With no valid entry the
    // result is the missing marker itself.
    const struct
    {
        std::vector<double> values;
        double mean;
        double median;
    } cases[] = {
        {{}, miss, miss},        {{miss, miss}, miss, miss},      {{4}, 4, 4},
        {{3, miss, 1, 2}, 2, 2}, {{5, 1, miss, 2, 10}, 4.5, 3.5}, {{-1, -3}, -2, -2},
    };
    for (const auto& c : cases) {
        const int n = int(c.values.size());
        // The median works in scratch buffers supplied by the caller; the extra element keeps them
        // non-empty when n is 0.
        std::vector<double> work(n + 1);
        std::vector<int> order(n + 1);
        EXPECT_DOUBLE_EQ(RDrvdVariable::averageVal(c.values.data(), n, miss), c.mean) << n;
        EXPECT_DOUBLE_EQ(RDrvdVariable::medianVal(c.values.data(), n, miss, work.data(), order.data()), c.median) << n;
    }
    // A count of zero or less must return before the pointer is read.
    EXPECT_EQ(RDrvdVariable::averageVal(nullptr, -3, miss), miss);
    // With two values, a single missing one gives way to the other instead of making the result
    // missing.
    const struct
    {
        double a, b, expected;
    } pairs[] = {{2, 4, 3}, {2, miss, 2}, {miss, 4, 4}, {miss, miss, miss}, {-7, 7, 0}};
    for (const auto& p : pairs)
        EXPECT_EQ(RDrvdVariable::averageVal(p.a, p.b, miss), p.expected) << p.a << " " << p.b;
    // Another missing marker is honoured.
    EXPECT_EQ(RDrvdVariable::averageVal(-9, 3, -9), 3);
}

TEST(RDrvdVarFrame, CarbonatePressureAndTemperatureChoices)
{
    const double column[] = {11, 22, 33};
    // XCHOICE0 keeps the sample's own 500 and 12. XCHOICE1 reads the pressure from the column and
    // moves the temperature to pressure 0 with theta; XCHOICE2 reads the temperature from the
    // column. Where the column is needed but null, the result is missing. Any other choice in the
    // table comes back unchanged as the value itself, such as 1000 or -2.5.
    const struct
    {
        double choice;
        const double* values;
        double pressure;
        double temperature;
    } cases[] = {
        {XCHOICE0, column, 500, 12},
        {XCHOICE1, column, 22, theta(500, 12, 35, 0)},
        {XCHOICE1, nullptr, miss, theta(500, 12, 35, 0)},
        {XCHOICE2, column, XCHOICE2, 22},
        {XCHOICE2, nullptr, XCHOICE2, miss},
        {XCHOICE3, column, XCHOICE3, XCHOICE3},
        {1000, column, 1000, 1000},
        {-2.5, nullptr, -2.5, -2.5},
    };
    for (const auto& c : cases) {
        // Index 1 selects 22 from the column.
        EXPECT_EQ(RDrvdVariable::ocsPressure(c.choice, c.values, 1, 500), c.pressure) << c.choice;
        EXPECT_EQ(RDrvdVariable::ocsTemperature(c.choice, c.values, 1, 500, 12, 35), c.temperature) << c.choice;
    }
}

TEST(RDrvdVarFrame, FlagsCombineInTheGenericScheme)
{
    const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    char qelFlags[] = "0146";
    char argoFlags[] = "1349";
    // The last two sets lack a scheme or a flag array for one input, so only the Argo input counts
    // in them.
    const struct
    {
        QVector<const QELQualityFlagSet*> schemes;
        QVector<char*> flags;
    } sets[] = {
        {{&qel, &qel}, {qelFlags, qelFlags}},
        {{&qel, &argo}, {qelFlags, argoFlags}},
        {{&argo, nullptr}, {argoFlags, qelFlags}},
        {{&qel, &argo}, {nullptr, argoFlags}},
    };
    for (const auto& s : sets) {
        for (int sample = 0; sample < 4; ++sample) {
            // The expected value is rebuilt here as the largest generic flag among usable inputs;
            // 127 stands for no usable input at all.
            char worst = 0;
            bool any = false;
            for (int j = 0; j < s.schemes.size(); ++j) {
                if (!s.schemes[j] || !s.flags[j])
                    continue;
                worst = std::max(worst, s.schemes[j]->genericQfVal(s.flags[j][sample]));
                any = true;
            }
            EXPECT_EQ(RDrvdVariable::qfMaxGenericValue(s.schemes, s.flags, sample), any ? worst : char(127));
        }
    }
    // Argo's bad flag maps to a generic flag above what its code "4" reads as.
    EXPECT_EQ(RDrvdVariable::qfMaxGenericValue({&argo}, {argoFlags}, 2), argo.genericQfVal('4'));
    // Without this check, the line above would also pass if the raw flag were returned
    // untranslated.
    EXPECT_NE(argo.genericQfVal('4'), '4');
    EXPECT_EQ(RDrvdVariable::qfMaxGenericValue({nullptr}, {qelFlags}, 0), char(127));
    EXPECT_EQ(RDrvdVariable::qfMaxGenericValue({}, {}, 0), char(127));
}

TEST(RDrvdVarFrame, InterpolationInformation)
{
    const double x[] = {10, 20, 30, 40, 50};
    const double y[] = {1, miss, miss, 4, miss};
    // Sample 1 has no value, so the nearest valid neighbours are named with their signed distance:
    // 10 - 20 = -10 below and, skipping the missing sample at 30, 40 - 20 = 20 above. Sample 4 has
    // no valid neighbour above, and index 5 is past the end, which gives empty text.
    const struct
    {
        int sample;
        QString text;
    } cases[] = {
        {0, "<p><b>Original Value</b></p>"},
        {1, "<p><b>Linear least-squares estimate</b></p><p>Closest LOW: 10 (-10)</p><p>Closest HIGH: 40 (20)</p>"},
        {4, "<p><b>Linear least-squares estimate</b></p><p>Closest LOW: 40 (-10)</p>"},
        {5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RDrvdVariable::interpolationInfo(c.sample, 5, x, y, nullptr, nullptr), c.text) << c.sample;
    // The distance is printed with enough digits to show the rounding of 0.1 - 0.3 in binary
    // doubles, so a shorter number format would change the text.
    const double fine[] = {0.1, 0.3};
    const double fy[] = {2, miss};
    EXPECT_EQ(RDrvdVariable::interpolationInfo(1, 2, fine, fy, nullptr, nullptr),
              "<p><b>Linear least-squares estimate</b></p><p>Closest LOW: 0.1 (-0.19999999999999998)</p>");
}

class RDrvdVarFrameStation : public ::testing::Test
{
protected:
    // Three samples of a cast; the second has a bad temperature flag.
    int appendCast(const Position& at = Position())
    {
        return c.appendStation({{{10, 500, 2000}},
                                {{10.1, 500.2, 2011}},
                                {{20, 8, 2}, "040"},
                                {{35, 35.1, 34.9}, "001"},
                                {{250, 200, 180}}},
                               3, at);
    }

    // GoogleTest builds a new fixture object per test, so ids and variables made in one test don't
    // reach another.
    DerivedCollection c;
};

TEST_F(RDrvdVarFrameStation, NothingWithoutSamplesOrRequiredInputs)
{
    const int id = appendCast();
    RStation station(c.coll.get(), 100);
    RDrvdVariable* pot = c.make(DRVDVART::POTTEMP, {Depth, Temperature, Salinity});
    ASSERT_NE(pot, nullptr);
    // A station without samples.
    EXPECT_EQ(pot->calcValues(&station, false), 0);
    // Before readData there is no array at all, unlike the failed calculations below, which leave
    // an array filled with missing values.
    EXPECT_EQ(station.data(pot, false), nullptr);
    ASSERT_EQ(station.readData(id), QEL::NoErr);

    // Making these variables succeeds; the unusable inputs only show when values are calculated,
    // as a count of 0.
    const struct
    {
        D kind;
        QVector<int> inputs;
    } cases[] = {
        {DRVDVART::POTTEMP, {Depth, Temperature, 31999}}, // no such variable
        {DRVDVART::POTTEMP, {Depth, Temperature, QEL::missINT32}}, // an empty slot
        {DRVDVART::POTTEMP, {Depth, Temperature}}, // fewer inputs than the kind takes
        {DRVDVART::TFREEZING, {Depth}},
        {DRVDVART::OXYSATUR, {Depth, Temperature, Salinity}},
        {DRVDVART::PRESSURE, {}},
        {DRVDVART::PRESSURE, {Label}}, // text values
        {DRVDVART::ADTG, {Depth, Temperature, Salinity}},
        {DRVDVART::DYNHEIGHT, {Depth, Temperature, Salinity}},
        {DRVDVART::RATIO, {Temperature, 31999}},
        {DRVDVART::MACRO, {Temperature, 31999}}, // macros tolerate missing values, not unknown variables
    };
    for (const auto& k : cases) {
        RDrvdVariable* var = c.make(k.kind, k.inputs, {1});
        ASSERT_NE(var, nullptr) << k.kind;
        EXPECT_EQ(var->calcValues(&station, false), 0) << k.kind;
        const double* values = station.data(var, false);
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values[i], miss) << k.kind;
        EXPECT_EQ(station.dataCount(var), 0) << k.kind;
    }
    QEL::Status status = QEL::NoErr;
    QString message;
    // Built directly with null pointers instead of through the collection. Calculating it, or
    // passing a null station, must give 0 and not dereference anything.
    RDrvdVariable orphan(status, message, nullptr, "P", "", DRVDVART::PRESSURE, 1, {Depth}, {1}, {}, {}, nullptr);
    EXPECT_EQ(orphan.calcValues(&station, false), 0);
    EXPECT_EQ(pot->calcValues(nullptr, false), 0);
}

TEST_F(RDrvdVarFrameStation, ValuesFlagsAndCounts)
{
    const int id = appendCast();
    // The 0.0 is the reference pressure, matching the last argument of theta in the expected
    // values.
    RDrvdVariable* pot = c.make(DRVDVART::POTTEMP, {Pressure, Temperature, Salinity}, {1}, {0.0});
    RStation station(c.coll.get(), 100);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    const double* values = station.data(pot, false);
    ASSERT_NE(values, nullptr);
    const double p[] = {10.1, 500.2, 2011}, t[] = {20, 8, 2}, s[] = {35, 35.1, 34.9};
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(values[i], theta(p[i], t[i], s[i], 0)) << i;
    // A result takes the worst flag of its inputs, in the generic scheme: sample 1 gets the
    // temperature's 4, sample 2 the salinity's 1. The flagless pressure doesn't raise either.
    const char* flags = station.qfData(pot);
    const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
    EXPECT_EQ(flags[0], qel.genericQfVal('0'));
    EXPECT_EQ(flags[1], qel.genericQfVal('4'));
    EXPECT_EQ(flags[2], qel.genericQfVal('1'));
    EXPECT_EQ(station.dataCount(pot), 3);

    // A derived input computes first; a stored flagless sample gets the worst of the rest.
    RDrvdVariable* density = c.make(DRVDVART::POTDENSITY, {Pressure, pot->varID(), Salinity}, {1}, {0.0});
    // On a new station nothing is computed yet, so asking for the density first proves that it has
    // its input calculated on the way.
    RStation fresh(c.coll.get(), 100);
    ASSERT_EQ(fresh.readData(id), QEL::NoErr);
    const double* sigmas = fresh.data(density, false);
    const double* thetas = fresh.data(pot, false);
    ASSERT_TRUE(sigmas && thetas);
    // The density treats its second input as a measured temperature and applies theta to it again,
    // although that input already is a potential temperature here.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(sigmas[i], sigma(0, theta(p[i], thetas[i], s[i], 0), s[i])) << i;
    // The bad temperature flag travels through two levels of derivation.
    EXPECT_EQ(fresh.qfData(density)[1], qel.genericQfVal('4'));
}

TEST_F(RDrvdVarFrameStation, TheFilterAppliesToInputsAndResult)
{
    const int id = appendCast();
    RDrvdVariable* pot = c.make(DRVDVART::POTTEMP, {Pressure, Temperature, Salinity}, {1});
    RStation station(c.coll.get(), 100);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    QELSampleFilter filter;
    // The bit array is indexed by flag character, so 128 bits cover the ASCII range and a cleared
    // bit rejects that flag.
    QBitArray accepted(128, true);
    accepted.clearBit('4');
    filter.setQualityFilter(Temperature, accepted);
    station.setSampleFilter(filter);

    const double* unfiltered = station.data(pot, false);
    EXPECT_NE(unfiltered[1], miss);
    const double* filtered = station.data(pot, true);
    EXPECT_NE(filtered[0], miss);
    EXPECT_EQ(filtered[1], miss); // its temperature is filtered out
    // Only two values pass the filter, yet the count stays at the 3 found without it.
    EXPECT_EQ(station.dataCount(pot), 3);

    // The derived variable's own filter runs over its values: its third sample carries the
    // generic equivalent of the salinity's flag "1".
    QELSampleFilter own;
    QBitArray ownAccepted(128, true);
    ownAccepted.clearBit(QELQualityFlagSet(QELQualityFlagSet::QEL).genericQfVal('1'));
    own.setQualityFilter(pot->varID(), ownAccepted);
    // This replaces the earlier filter, so sample 1, rejected before for its temperature flag, has
    // a value again.
    station.setSampleFilter(own);
    const double* ranged = station.data(pot, true);
    EXPECT_NE(ranged[0], miss);
    EXPECT_NE(ranged[1], miss);
    EXPECT_EQ(ranged[2], miss);
    EXPECT_NE(station.data(pot, false)[2], miss);
}

// A derived value's flag, computed in the generic scheme, reads in the primary variable's scheme
// wherever it is shown or filtered, as the exports write it.
TEST(RDrvdVarFrameFlags, ShownAndFilteredInThePrimarySchemeOfTheCollection)
{
    DerivedCollection argo(QStringLiteral("Argo"), QELQualityFlagSet::ARGO);
    // The flag strings below are read in the scheme of their variable, so the stored variables
    // must use Argo's codes too.
    for (int v = 0; v < argo.coll->dataVarCount(); ++v)
        argo.coll->dataVar(v)->setQFSet(QELQualityFlagSet::ARGO);
    // Temperature flags "040" and salinity "001" in Argo's scheme: no QC, bad, no QC; the
    // pressure has none of its own (no QC).
    const int id = argo.appendStation({{{10, 500, 2000}},
                                       {{10.1, 500.2, 2011}},
                                       {{20, 8, 2}, "040"},
                                       {{35, 35.1, 34.9}, "001"},
                                       {{250, 200, 180}}},
                                      3);
    RDrvdVariable* pot = argo.make(DRVDVART::POTTEMP, {Pressure, Temperature, Salinity}, {1});
    RCollection* coll = argo.coll.get();
    EXPECT_EQ(coll->shownQfSet(pot).setID(), QELQualityFlagSet::ARGO);
    EXPECT_EQ(coll->shownQfSet(coll->dataVar(Temperature)).setID(), QELQualityFlagSet::ARGO);

    RStation station(coll, 100);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    ASSERT_NE(station.data(pot, false), nullptr);
    const char* flags = station.qfData(pot);
    // In the third sample the temperature's 0 and the salinity's 1 combine to 0: no QC ranks worse
    // than Argo's 1.
    std::string shown;
    for (int i = 0; i < 3; ++i)
        shown += coll->shownQfValue(pot, flags[i]);
    EXPECT_EQ(shown, "040");
    // A stored variable's flags are shown as stored.
    EXPECT_EQ(coll->shownQfValue(coll->dataVar(Temperature), '4'), '4');

    // Argo's bad flag rejected: the derived value flagged bad goes.
    QELSampleFilter filter;
    QBitArray accepted(128, true);
    // The bit is the Argo code as shown, not the generic flag held in the station's array.
    accepted.clearBit('4');
    filter.setQualityFilter(pot->varID(), accepted);
    RStation filtered(coll, 100);
    filtered.setSampleFilter(filter);
    ASSERT_EQ(filtered.readData(id), QEL::NoErr);
    const double* values = filtered.data(pot, true);
    ASSERT_NE(values, nullptr);
    EXPECT_NE(values[0], miss);
    EXPECT_EQ(values[1], miss);
    EXPECT_NE(values[2], miss);
}

TEST_F(RDrvdVarFrameStation, RecordedCountsNeverDecrease)
{
    const int id = appendCast();
    RDrvdVariable* pressure = c.make(DRVDVART::PRESSURE, {Depth}, {0});
    RStation station(c.coll.get(), 100);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    EXPECT_EQ(pressure->calcValues(&station, false), 3);
    QELSampleFilter filter;
    // Depths 10 and 500 pass; 2000 is rejected.
    filter.setRangeFilter(Depth, 0.0, 600.0);
    station.setSampleFilter(filter);
    // The call still reports 3, although the third value is missing under the filter.
    EXPECT_EQ(pressure->calcValues(&station, true), 3);
    const double* filtered = station.data(pressure, true);
    EXPECT_EQ(filtered[2], miss);
    EXPECT_EQ(station.dataCount(pressure), 3);
}

TEST_F(RDrvdVarFrameStation, AStationWithoutPositionComputesAtTheEquator)
{
    const int at = appendCast();
    // All three parts of the position are missing, so no latitude is available for the conversion
    // from depth to pressure.
    const int nowhere = appendCast({miss, miss, miss});
    RDrvdVariable* pressure = c.make(DRVDVART::PRESSURE, {Depth}, {0});
    for (int id : {at, nowhere}) {
        RStation station(c.coll.get(), 100);
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        const double latitude = id == at ? 45.5 : 0.0;
        EXPECT_DOUBLE_EQ(station.data(pressure, false)[2], calPressEOS80(2000, latitude));
    }
    // Guards the test itself: if both latitudes gave the same pressure, the loop would prove
    // nothing.
    EXPECT_NE(calPressEOS80(2000, 45.5), calPressEOS80(2000, 0));
}
