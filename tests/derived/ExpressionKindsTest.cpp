/*
 * Checks the derived variables that combine other variables of a station: postfix expressions,
 * ratios, patch numbers and differences from a reference field. Tests append small stations to the
 * fixture's collection, create a derived variable over chosen inputs, and compare the values,
 * flags and count from computeAt with numbers worked out by hand. An input is named by variable
 * id, and a program addresses it by its position in the input list, from #1 on. The last test
 * works without expected numbers: it computes the same programs along two paths through RStation
 * and demands identical results.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "datawindows/RField.h"
#include "derived/RPatch.h"
#include "import/netcdf/RNcElevationFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

// Expected flag where a kind writes no value. It is also an ordinary stored flag, so a '1' in a
// result does not by itself mean that the value is missing.
constexpr char noFlag = '1';

class ExpressionKinds : public ::testing::Test
{
protected:
    // An expression variable of the postfix program; sParams beyond 1 as given.
    RDrvdVariable* expression(const QString& program, const QVector<int>& inputs, const QVector<QString>& files = {})
    {
        // String parameter 0 stays null and the program is parameter 1, so grid files begin at
        // parameter 2. Both numeric parameter lists are empty.
        return c.make(D::EXPRESSION, inputs, {}, {}, QVector<QString>({QString(), program}) + files);
    }

    DerivedCollection c;
};

} // namespace

// A ratio is written only if both inputs are present and the size of the denominator exceeds the
// threshold, which is 0 when no parameter is given.
TEST_F(ExpressionKinds, RatioSkipsSmallDenominators)
{
    const std::vector<double> numerators = {1, 2, 3, 4, miss, 6, 7, 8};
    // The values sit on and just beyond the threshold 1e-3 with both signs: 0.001 and -0.001 must
    // be rejected under it, 0.0011 and -0.0011 accepted.
    const std::vector<double> denominators = {4, 0, 0.001, -0.001, 2, miss, 0.0011, -0.0011};
    const int id = c.appendStation({{}, {}, {numerators, "00400000"}, {denominators, "00010000"}}, 8);
    const struct
    {
        QVector<double> fParams;
        std::vector<double> expected;
    } cases[] = {
        {{}, {0.25, miss, 3000, -4000, miss, miss, 7 / 0.0011, -8 / 0.0011}},
        {{0.0}, {0.25, miss, 3000, -4000, miss, miss, 7 / 0.0011, -8 / 0.0011}},
        {{1e-3}, {0.25, miss, miss, miss, miss, miss, 7 / 0.0011, -8 / 0.0011}},
    };
    for (const auto& k : cases) {
        RDrvdVariable* ratio = c.make(D::RATIO, {Temperature, Salinity}, {}, k.fParams);
        ASSERT_NE(ratio, nullptr);
        const Computed r = computeAt(ratio, id);
        int written = 0;
        for (int i = 0; i < 8; ++i) {
            // The tolerance grows with the expected value, as the results run from 0.25 to about
            // -7273.
            EXPECT_NEAR(r.values[i], k.expected[i], 1e-9 * std::fabs(k.expected[i])) << i;
            written += k.expected[i] != miss ? 1 : 0;
            // A written ratio takes the higher flag of its two inputs: sample 2 gets '4' from the
            // numerator, sample 3 gets '1' from the denominator. Under the threshold 1e-3 sample 2
            // is not written, and its flag becomes '1' instead of '4'.
            EXPECT_EQ(r.flags[i], k.expected[i] == miss ? noFlag : i == 2 ? '4' : i == 3 ? '1' : '0') << i;
        }
        EXPECT_EQ(r.count, written);
    }
}

TEST_F(ExpressionKinds, MacrosSeeTheStationAndTheirInputs)
{
    Position at;
    at.year = 2000;
    at.month = 1;
    at.day = 11;
    at.hour = 12;
    // Columns go by position: depth first, temperature third, salinity fourth, oxygen fifth.
    // Temperature carries the flag '4' on its middle sample, which has to turn up in the results
    // computed from it.
    const int id = c.appendStation({{{10, 20, 30}}, {}, {{5, 6, 7}, "040"}, {{35, 34, 33}}, {{200, 210, miss}}}, 3, at);
    Position nowhere = at;
    nowhere.longitude = miss;
    nowhere.latitude = miss;
    const int unplaced = c.appendStation({{{10}}, {}, {{5}}}, 1, nowhere);

    RStation station(c.coll.get(), 10);
    ASSERT_EQ(station.readData(id), QEL::NoErr);
    const double decimalYear = station.metaValue(QELVariable::METATIME);
    // Noon on 11 January lies 10.5 days after the start of the year, and 2000 has 366 days. %t is
    // this value less 1900.
    EXPECT_NEAR(decimalYear, 2000 + 10.5 / 366, 1e-12);

    // Marks an empty input slot. The inputs after it keep their numbers, so with {Temperature, e,
    // Salinity} salinity is still #3.
    const int e = QEL::missINT32;
    const struct
    {
        const char* program;
        QVector<int> inputs;
        int stationId;
        std::vector<double> values;
        // An operation on a missing operand ends with flag '1', as in the third product of #1 and
        // #2, whereas a missing value that is merely passed on, as by %x or #12, keeps '0'.
        std::string flags;
    } cases[] = {
        {"%t", {Temperature}, id, {decimalYear - 1900, decimalYear - 1900, decimalYear - 1900}, "000"},
        {"%d %x + %y +", {Temperature}, id, {11 + 350 + 45.5, 11 + 350 + 45.5, 11 + 350 + 45.5}, "000"},
        // A missing longitude stays missing; a missing latitude reads as the equator.
        {"%x", {Temperature}, unplaced, {miss}, "0"},
        {"%y", {Temperature}, unplaced, {0}, "0"},
        {"#1 #2 *", {Temperature, Oxygen}, id, {1000, 1260, miss}, "041"},
        // Text and empty slots hand missing values to the program.
        {"#1 #2 +", {Temperature, Label}, id, {miss, miss, miss}, "111"},
        {"#1 #3 + #2 -", {Temperature, e, Salinity}, id, {miss, miss, miss}, "111"},
        {"#1 #3 +", {Temperature, e, Salinity}, id, {40, 40, 40}, "040"},
        // Inputs beyond the cells a one-token program reserves; the missing input keeps the flag it
        // was stored with.
        {"#12",
         {Depth, Depth, Depth, Depth, Depth, Depth, Depth, Depth, Depth, Depth, Depth, Oxygen},
         id,
         {200, 210, miss},
         "000"},
    };
    for (const auto& k : cases) {
        RDrvdVariable* var = expression(QString::fromLatin1(k.program), k.inputs);
        ASSERT_NE(var, nullptr) << k.program;
        const Computed r = computeAt(var, k.stationId);
        ASSERT_EQ(r.values.size(), k.values.size()) << k.program;
        for (size_t i = 0; i < k.values.size(); ++i)
            EXPECT_NEAR(r.values[i], k.values[i], 1e-9) << k.program << " sample " << i;
        EXPECT_EQ(r.flags, k.flags) << k.program;
        // The count covers every sample the program ran for, missing results included; the ratio
        // above counts only the values it wrote.
        EXPECT_EQ(r.count, int(k.values.size())) << k.program;
    }

    // Inputs that all lack values give nothing to compute.
    RDrvdVariable* texts = expression("1", {Label});
    const Computed r = computeAt(texts, id);
    // The program is the constant 1 and reads no input, yet it is not run, because its only input
    // is a text variable.
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.values, std::vector<double>(3, miss));
}

TEST_F(ExpressionKinds, MacroFlagsComeInTheGenericScheme)
{
    // The scheme is set before the station is appended, so that "0149" stands for ARGO flags from
    // the start.
    c.coll->dataVar(Temperature)->setQFSet(QELQualityFlagSet::ARGO);
    const int id = c.appendStation({{}, {}, {{5, 6, 7, 8}, "0149"}}, 4);
    RDrvdVariable* var = expression("#1 1 +", {Temperature});
    ASSERT_NE(var, nullptr);
    const Computed r = computeAt(var, id);
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    const char good = QELQualityFlagSet(QELQualityFlagSet::QEL).goodQfVal();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.values[i], 6 + i);
        // The input flag is translated to the generic scheme first and then raised to at least the
        // good flag, so no result falls below good.
        EXPECT_EQ(r.flags[i], std::max(good, argo.genericQfVal("0149"[i]))) << i;
    }
    // Guards the test itself: if the table left '4' as it is, a computation without any
    // translation would pass too.
    EXPECT_NE(argo.genericQfVal('4'), '4');

    // Stations whose flags the generic table keeps all, and stations with one flag it maps, in the generic scheme.
    c.coll->dataVar(Salinity)->setQFSet(QELQualityFlagSet::QEL);
    const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
    ASSERT_NE(qel.genericQfVal('x'), 'x');
    const std::string kept(4, qel.goodQfVal());
    // The flag that needs mapping stands first, last or among others, so a check of just one end
    // of the station would not be enough to find it.
    for (const std::string& flags : {kept, "x" + kept.substr(1), kept.substr(1) + "x", std::string("01x8")}) {
        const int station = c.appendStation({{}, {}, {}, {{1, 2, 3, 4}, flags}}, 4);
        RDrvdVariable* plusOne = expression("#1 1 +", {Salinity});
        ASSERT_NE(plusOne, nullptr);
        const Computed s = computeAt(plusOne, station);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.values[i], 2 + i);
            EXPECT_EQ(s.flags[i], std::max(good, qel.genericQfVal(flags[i]))) << flags << ", sample " << i;
        }
    }
}

TEST_F(ExpressionKinds, ElevationsAreAskedOncePerStation)
{
    const int first = c.appendStation({{}, {}, {{5, 6}}}, 2, {20, -30, 2010});
    const int second = c.appendStation({{}, {}, {{7}}}, 1, {200, 10, 2010});
    RDrvdVariable* height = expression("%H #1 +", {Temperature}, {"gebco.nc", "etopo.nc"});
    // Names a grid file but has no %H in its program, so it must not cause a lookup.
    RDrvdVariable* plain = expression("#1", {Temperature}, {"gebco.nc"});
    ASSERT_NE(height, nullptr);
    ASSERT_NE(plain, nullptr);

    // No grid can be read here: as when no file opens.
    EXPECT_EQ(ncGetElevation({"gebco.nc"}, 20, -30), miss);
    // Without an elevation %H is missing, and the sum with the temperature is missing with it.
    EXPECT_EQ(computeAt(height, first).values, std::vector<double>(2, miss));

    struct Call
    {
        QStringList files;
        double longitude, latitude;
    };
    std::vector<Call> calls;
    // The replacement refers to the local list of calls, so the previous lookup must be put back
    // before that list goes out of scope.
    const ElevationLookup previous
        = setElevationLookup([&calls](const QStringList& files, double lon, double lat) {
              calls.push_back({files, lon, lat});
              return -1000.0 - lat;
          });
    EXPECT_FALSE(previous);
    // At latitude -30 the lookup returns -970, so temperatures 5 and 6 give -965 and -964. The
    // second station, at latitude 10, gives -1010 + 7 = -1003.
    EXPECT_EQ(computeAt(height, first).values, std::vector<double>({-965, -964}));
    EXPECT_EQ(computeAt(height, second).values, std::vector<double>({-1003}));
    EXPECT_EQ(computeAt(plain, second).values, std::vector<double>({7}));
    setElevationLookup(previous);

    // Three samples at two stations lead to two calls: one per station for the variable with %H,
    // none for the plain one.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].files, QStringList({"gebco.nc", "etopo.nc"}));
    EXPECT_EQ(calls[0].longitude, 20);
    EXPECT_EQ(calls[0].latitude, -30);
    // The longitude arrives as stored, 200, and is not wrapped to -160.
    EXPECT_EQ(calls[1].longitude, 200);
    EXPECT_EQ(calls[1].latitude, 10);
    EXPECT_EQ(ncGetElevation({"gebco.nc"}, 20, -30), miss);
}

TEST_F(ExpressionKinds, PatchesNumberTheSamplesInside)
{
    const std::vector<double> t = {2, 7, 12, 20, miss, 7};
    const std::vector<double> s = {35, 35, 35, 35, 35, 45};
    const int id = c.appendStation({{{1, 2, 3, 4, 5, 6}}, {}, {t, "040000"}, {s}}, 6);
    // Makes a rectangle from x0 to x1 in temperature and from 30 to 40 in salinity.
    const auto square = [](double x0, double x1) {
        auto* patch = new RPatch;
        const double xs[] = {x0, x1, x1, x0};
        const double ys[] = {30, 30, 40, 40};
        patch->setPolygon(4, xs, ys);
        patch->setVarRef(0, 1); // positions among the inputs: x is input 1, y input 2
        patch->setVarRef(1, 2);
        return patch;
    };
    auto* patches = new QList<RPatch*>({square(0, 10), square(5, 15)});
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* var = new RDrvdVariable(status, message, c.coll.get(), "Patches", "", D::PATCHES, 0,
                                  {Depth, Temperature, Salinity}, {}, {}, {}, patches);
    ASSERT_EQ(status, QEL::NoErr);
    c.set.appendVar(var, QEL::missINT32);
    const Computed r = computeAt(var, id);
    // Temperature 2 lies in the first patch only. 7 lies in both, where the later patch wins and
    // gives 2, and 12 lies in the second only. 20 is outside both, the fifth has no temperature,
    // and the last has salinity 45, above both squares.
    EXPECT_EQ(r.values, std::vector<double>({1, 2, 2, miss, miss, miss}));
    EXPECT_EQ(r.flags,
              "0401"
              "11");
    // Samples outside all patches are counted too, although their values are missing.
    EXPECT_EQ(r.count, 6);
}

TEST_F(ExpressionKinds, ReferenceDifferences)
{
    // Stations at 190 (-170 on the field), at 10.0008 beside a data point, and at 20 away from every point.
    const int wrapped = c.appendStation({{}, {}, {{10, 11}, "04"}}, 2, {190, 45.5, 2010});
    const int beside = c.appendStation({{}, {}, {{10}}}, 1, {10.0008, 45.5, 2010});
    const int away = c.appendStation({{}, {}, {{10}, "4"}}, 1, {20, 45.5, 2010});
    const int outside = c.appendStation({{}, {}, {{10}}}, 1, {20, miss, 2010});
    RDrvdVariable* lon = c.make(D::LONGITUDE, {});
    RDrvdVariable* lat = c.make(D::LATITUDE, {});
    ASSERT_NE(lon, nullptr);
    ASSERT_NE(lat, nullptr);

    // Builds a difference variable whose x input can be chosen, while y is the latitude and the
    // third input is the temperature to compare with the field.
    const auto reference = [&](int xVar) {
        QEL::Status status = QEL::NoErr;
        QString message;
        auto* var = new RDrvdVariable(status, message, c.coll.get(), "Diff", "", D::DIFFREF, 3,
                                      {xVar, lat->varID(), Temperature}, {}, {}, {}, nullptr);
        // No gridding files here: the field is filled in memory instead.
        delete static_cast<RField*>(var->vPointer(0));
        auto* field = new RField(3, "Longitude", "Latitude", "Temperature", false, false, false, false);
        // The third point lies only 0.002 from the second but has the value 50, so using the wrong
        // neighbour, or a mean of both, shows at once.
        const double xs[] = {-170, 10, 10.002}, zs[] = {3, 1, 50};
        for (int i = 0; i < 3; ++i) {
            field->xData[i] = xs[i];
            field->yData[i] = 45.5;
            field->zData[i] = zs[i];
        }
        field->pointCount = 3;
        // Nodes at -180, 0, 180 and -90, 90 with scale lengths of one degree.
        EXPECT_EQ(field->setupGrid(-180, 180, 100 / 360.0, -90, 90, 100 / 180.0, 3, 2, EquidistantGrid), 3);
        // Replaces the field deleted above; until this call the variable still points to freed
        // memory.
        var->setVPointer(0, field);
        c.set.appendVar(var, QEL::missINT32);
        return var;
    };
    RDrvdVariable* diff = reference(lon->varID());
    const Computed r = computeAt(diff, wrapped);
    // Longitude 190 is turned into -170 to match the field, where the value is 3: 10 - 3 = 7 and
    // 11 - 3 = 8.
    EXPECT_EQ(r.values, std::vector<double>({7, 8}));
    // The position variables have no flags of their own but "1".
    EXPECT_EQ(r.flags, "14");
    EXPECT_EQ(r.count, 2);
    // 10.0008 is 0.0008 away from the point at 10 and 0.0012 away from the one at 10.002, so the
    // nearer value 1 is subtracted: 10 - 1 = 9.
    EXPECT_EQ(computeAt(diff, beside).values, std::vector<double>({9}));
    // Without a point nearby and without an estimate the value stays missing, the flag is written.
    const Computed far = computeAt(diff, away);
    EXPECT_EQ(far.values, std::vector<double>({miss}));
    EXPECT_EQ(far.flags, "4");
    EXPECT_EQ(far.count, 0);
    // Latitude 0 lies in the field; a missing one is read as 0 too.
    EXPECT_EQ(computeAt(diff, outside).flags, "1");

    // An x that is no longitude is not wrapped: 190 lies outside the field.
    RDrvdVariable* plainX = reference(Salinity);
    const int salty = c.appendStation({{}, {}, {{10}}, {{190}}}, 1);
    EXPECT_EQ(computeAt(plainX, salty).values, std::vector<double>({miss}));
    EXPECT_EQ(computeAt(plainX, salty).flags, std::string(1, noFlag));
}

TEST_F(ExpressionKinds, LongStationsComputeAsFromTheInputsDoubleArrays)
{
    // More samples than the inputs are converted at a time, the last part ragged; missing values, values that
    // make the program fail and flags of every kind, one that the generic table maps.
    constexpr int n = 9001;
    std::vector<double> t(n), s(n);
    std::string tFlags(n, '0'), sFlags(n, '0');
    const char flagChoices[] = "0123x48";
    for (int i = 0; i < n; ++i) {
        t[i] = i % 11 == 0 ? miss : 2.0 + (i % 250) * 0.1;
        // Where i is a multiple of 13 the salinity drops by 40 and turns negative. At i = 13 it is
        // 33.39 - 40 = -6.61, and the first program, which ends in a min with salinity and ln,
        // then takes the logarithm of a negative number.
        s[i] = i % 7 == 0 ? miss : 33.0 + (i % 100) * 0.03 - (i % 13 == 0 ? 40.0 : 0.0);
        tFlags[i] = flagChoices[i % 7];
        // Each flag is held for three samples here but changes at every sample for temperature, so
        // the two inputs meet in many combinations.
        sFlags[i] = flagChoices[(i / 3) % 7];
    }
    const int id = c.appendStation({{}, {}, {t, tFlags}, {s, sFlags}}, n);

    QELSampleFilter none;
    QELSampleFilter byQuality;
    // Bits are indexed by the flag character itself, so this filter accepts salinity flagged '0'
    // or '1' and rejects the other choices.
    QBitArray accepted(QELSampleFilter::flagBitCount);
    accepted.setBit('0');
    accepted.setBit('1');
    ASSERT_TRUE(byQuality.setQualityFilter(Salinity, accepted));
    QELSampleFilter byRange;
    // Temperatures run from 2.0 to 26.9, so the range cuts samples off at both ends.
    ASSERT_TRUE(byRange.setRangeFilter(Temperature, 5.0, 20.0));
    const struct
    {
        const char* name;
        const QELSampleFilter& filter;
        // Passed on to data(): with false the station has a filter set, but unfiltered values are
        // requested.
        bool filtered;
    } setups[] = {
        {"unfiltered", none, false},
        {"quality filter", byQuality, true},
        {"quality filter, unfiltered values", byQuality, false},
        {"range filter", byRange, true},
        {"range filter, unfiltered values", byRange, false},
    };
    const char* const programs[] = {
        "#1 #2 + 2 * #2 / #1 #2 max - abs sqrt 0.5 ** 1 + #2 min ln",
        "#1 #2 +",
        "#1 ? #2 ? 2 * +",
        "%a 1 + =%a %a #1 *", // carried from sample to sample
    };
    for (const auto& setup : setups) {
        for (const char* program : programs) {
            const QString text = QString::fromLatin1(program);
            RDrvdVariable* fresh = expression(text, {Temperature, Salinity});
            RDrvdVariable* fromDoubles = expression(text, {Temperature, Salinity});
            ASSERT_NE(fresh, nullptr);
            ASSERT_NE(fromDoubles, nullptr);
            // Reads the station anew for each run, so no array from an earlier run is reused. With
            // doublesFirst the inputs' double arrays are requested before the derived variable,
            // which then finds them already made.
            const auto computed = [&](RDrvdVariable* var, bool doublesFirst) {
                RStation station(c.coll.get(), 100);
                EXPECT_EQ(station.readData(id), QEL::NoErr);
                EXPECT_EQ(station.sampleCount(), n);
                station.setSampleFilter(setup.filter);
                if (doublesFirst) {
                    EXPECT_NE(station.data(c.coll->dataVar(Temperature), setup.filtered), nullptr);
                    EXPECT_NE(station.data(c.coll->dataVar(Salinity), setup.filtered), nullptr);
                }
                Computed r;
                const double* values = station.data(var, setup.filtered);
                const char* flags = station.qfData(var);
                // If either array is absent the result stays empty, and the size checks below stop
                // the test before samples are compared.
                if (values && flags) {
                    r.values.assign(values, values + n);
                    r.flags.assign(flags, flags + n);
                }
                r.count = station.dataCount(var);
                return r;
            };
            const Computed a = computed(fresh, false);
            const Computed b = computed(fromDoubles, true);
            ASSERT_EQ(a.values.size(), size_t(n)) << setup.name << ": " << program;
            ASSERT_EQ(b.values.size(), size_t(n)) << setup.name << ": " << program;
            int differingValues = 0;
            int differingFlags = 0;
            for (int i = 0; i < n; ++i) {
                // Compares bit patterns, so equal NaNs count as the same and 0.0 differs from
                // -0.0.
                differingValues += std::memcmp(&a.values[i], &b.values[i], sizeof(double)) == 0 ? 0 : 1;
                differingFlags += a.flags[i] == b.flags[i] ? 0 : 1;
            }
            // Differences are summed up per program, so a failure prints one line instead of up to
            // 9001.
            EXPECT_EQ(differingValues, 0) << setup.name << ": " << program;
            EXPECT_EQ(differingFlags, 0) << setup.name << ": " << program;
            EXPECT_EQ(a.count, b.count) << setup.name << ": " << program;
        }
    }
}
