/*
 * Drives the calculation of geostrophic velocities between two stations, on small synthetic
 * sections whose results can be worked out by hand. The fixture creates a source collection in a
 * temporary folder, derives the target collection from it and opens both. A test then fills the
 * two source stations, runs the calculation into the target's own station and reads profiles,
 * metadata and the warning log back. The table of standard depths and the extrapolation below a
 * shallow station are tested on plain arrays, without a collection.
 */
#include "science/GeostrophicVelocity.h"

#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "science/EOS80.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace {
using V = QELVariable;
constexpr double miss = -1e10;
// These follow the list SetUp passes to createCf5 and the order of the blocks in StationSpec, so
// the three have to be changed together.
constexpr int depthVar = 0, temperatureVar = 1, salinityVar = 2, oxygenVar = 3, nitrateVar = 4;
// Variables of the source collection; the added ones follow in the target.
constexpr int velocityVar = 5, northVar = 6, eastVar = 7, areaVar = 8;
// Half a degree of longitude at 30 N gives cos(30) * 111.194929 * 0.5 = 48.149 km, the distance
// between the stations in several tests.
constexpr double kmPerDegree = 111.194929;
constexpr double degToRad = 0.017453292519943295;

std::vector<double> constant(const std::vector<double>& depths, double value)
{
    return std::vector<double>(depths.size(), value);
}

std::vector<double> linear(const std::vector<double>& depths, double atSurface, double perMetre)
{
    std::vector<double> v;
    for (double z : depths)
        v.push_back(atSurface + perMetre * z);
    return v;
}

// The end is included when the steps land on it: range(0, 580, 10) gives 59 depths, the last being
// 580.
std::vector<double> range(double from, double to, double step)
{
    std::vector<double> v;
    for (double z = from; z <= to; z += step)
        v.push_back(z);
    return v;
}

// The depth block must be present, since makeStation takes the sample count from its length and
// passes that one count for the other blocks too. They therefore have to be equally long.
struct StationSpec
{
    const char* label;
    double lon;
    double lat;
    int day;
    // Depth, temperature, salinity, oxygen; nitrate stays missing.
    std::vector<std::vector<double>> values;
};

// Further calls within a test refill the same two stations and the same pair station, so results
// have to be read before the next calc().
class GeostrophicVelocityTest : public ::testing::Test
{
protected:
    // The order matters: the target takes its variables from the source, which is therefore opened
    // first, and the stations are built on the open source. A failed assertion here keeps the test
    // body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString sourcePath = dir.filePath("section.qel");
        ASSERT_EQ(fixture::createCf5(sourcePath,
                                     {{"Depth", "m", V::DOUBLE, 1},
                                      {"Temperature", "degC", V::DOUBLE, 3},
                                      {"Salinity", "psu", V::DOUBLE, 3},
                                      {"Oxygen", "umol/kg", V::DOUBLE, 1},
                                      {"Nitrate", "umol/kg", V::DOUBLE, 2}}),
                  QEL::NoErr);
        source = std::make_unique<RCollection>(sourcePath);
        ASSERT_EQ(source->open(QEL::ReadWrite), QEL::NoErr);
        const QString targetPath = dir.filePath("pairs.qel");
        ASSERT_TRUE(gvCreateTargetCollection(targetPath, source.get()));
        target = std::make_unique<RCollection>(targetPath);
        ASSERT_EQ(target->open(QEL::ReadWrite), QEL::NoErr);
        first = std::make_unique<RStation>(source.get(), 1000);
        second = std::make_unique<RStation>(source.get(), 1000);
        logPath = dir.filePath("export.log");
    }

    // Appends the samples first, then sets label, position and day on the station object itself,
    // which is what the calculation is given. Year, month and time of day are not set here and
    // stay as appendStation left them.
    void makeStation(RStation& st, const StationSpec& spec)
    {
        const int n = static_cast<int>(spec.values[0].size());
        ASSERT_EQ(fixture::appendStation(*source, st, "CR", spec.values, n), QEL::NoErr);
        st.setMetaValue(V::METASTATION, QString(spec.label), '0');
        st.setMetaValue(V::METALONGITUDE, spec.lon, '0');
        st.setMetaValue(V::METALATITUDE, spec.lat, '0');
        st.setMetaValue(V::METADAY, double(spec.day), '0');
    }

    // The default reference of 3000 m lies below the stations used here, so the velocity is zero
    // at the deepest common level unless a test asks for something else. The result is false when
    // no pair can be formed.
    bool calc(int referenceVar = depthVar, double referenceValue = 3000)
    {
        return gvCalcPairData(source.get(), target.get(), first.get(), second.get(), pair(), nullptr, depthVar,
                              temperatureVar, salinityVar, referenceVar, referenceValue, 5, 2.5, "pairs", logPath);
    }

    RStation* pair() const { return target->station(); }

    // Keeps two outcomes apart: an empty vector means that the pair has no block for the variable,
    // while a block that exists but could not be calculated comes back filled with miss.
    std::vector<double> pairValues(int var) const
    {
        const double* v = pair()->data(target->dataVar(var), false);
        return v ? std::vector<double>(v, v + pair()->sampleCount()) : std::vector<double>();
    }

    double metaValue(V::VarType type) const { return pair()->metaValue(type); }
    // The distance is found by position: creating the target appends it behind the standard
    // metadata variables.
    double distance() const { return pair()->metaValue(target->metaVar(target->metaVarCount() - 1)); }

    // Members are destroyed in reverse order, so the stations go before their collections and the
    // folder is removed last, once nothing uses the files in it.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> source, target;
    std::unique_ptr<RStation> first, second;
    QString logPath;
};

TEST(GeostrophicStandardDepths, TableValues)
{
    const struct
    {
        int index;
        double depth;
    } cases[]
        = {{0, 0}, {1, 5}, {2, 11}, {20, 169}, {40, 578}, {41, 609}, {50, 964}, {74, 2997}, {98, 8846}, {99, 9250}};
    for (const auto& c : cases)
        EXPECT_EQ(standardDepthsOcean[c.index], c.depth) << c.index;
    // The levels must rise strictly, because the extrapolation measures distances in level
    // spacings and a repeated depth would give a spacing of zero.
    for (int i = 1; i < standardDepthCountOcean; ++i)
        EXPECT_GT(standardDepthsOcean[i], standardDepthsOcean[i - 1]) << i;
}

TEST(GeostrophicExtrapolate, WeightedExtensionBelowTheLastLevel)
{
    // Two variables; the second is the skipped depth block. Shallow last level 1, deep last level 3.
    std::vector<double> deep(2 * standardDepthCountOcean, miss), shallow(deep.size(), miss);
    const double deepValues[] = {20, 22, 24, 26};
    for (int m = 0; m < 4; ++m)
        deep[m] = deepValues[m];
    shallow[0] = 10;
    shallow[1] = 12;
    // A marker at level 2 of the second block, a level that is filled in the first block; it must
    // survive because that block is skipped. Blocks lie one behind the other,
    // standardDepthCountOcean values each.
    shallow[standardDepthCountOcean + 2] = 99;
    std::vector<double> kept = shallow;

    gvExtrapolate(deep.data(), 3, shallow.data(), 1, 2, 1, standardDepthsOcean);
    // Spacing 6 m at 5 m; at 11 m the distances in spacings are 11/6, 1, 0.2 (floor) and 5/6, the
    // shallow values weigh 1/c^2, the deep ones 1/(c^2 + 2).
    EXPECT_EQ(shallow[0], 10);
    EXPECT_EQ(shallow[1], 12);
    // Shallow weights 0.2975 and 1, deep weights 0.1865, 0.3333, 0.4902 and 0.3711: the weighted
    // sum 47.453 over the total 2.6787 gives 17.715. The deep levels above 11 m count as well.
    EXPECT_NEAR(shallow[2], 17.7149651932995, 1e-12);
    // At 16 m the spacing stays 6 m and the value just filled in at level 2 is not used as a
    // source: 32.928 / 1.5958 = 20.634.
    EXPECT_NEAR(shallow[3], 20.63440243727102, 1e-12);
    // Filling stops at the deep station's last level, 3.
    EXPECT_EQ(shallow[4], miss);
    EXPECT_EQ(shallow[standardDepthCountOcean + 2], 99);

    // Nothing for a shallow station as deep as the other.
    std::vector<double> same = kept;
    gvExtrapolate(deep.data(), 1, same.data(), 1, 2, 1, standardDepthsOcean);
    EXPECT_EQ(same, kept);

    // Without shallow values only the deep ones count; without any the value stays.
    std::vector<double> empty(deep.size(), miss);
    empty[2] = 5;
    gvExtrapolate(deep.data(), 2, empty.data(), 1, 1, -1, standardDepthsOcean);
    // With levels 0 to 2 of the deep station, (20 * 0.1865 + 22 * 0.3333 + 24 * 0.4902) / 1.0101 =
    // 22.601. The 5 put there beforehand is overwritten.
    EXPECT_NEAR(empty[2], 22.6012874673104, 1e-12);
    std::vector<double> noDeep(deep.size(), miss), none(deep.size(), miss);
    none[2] = 5;
    gvExtrapolate(noDeep.data(), 2, none.data(), 1, 1, -1, standardDepthsOcean);
    EXPECT_EQ(none[2], 5);
}

TEST_F(GeostrophicVelocityTest, VelocityTransportAndMetaValuesOfAPair)
{
    // Levels 0, 5 and 11 m; stations due east of each other at 30 N, the first saltier.
    const std::vector<double> z = {0, 4, 8, 12};
    makeStation(*first, {"A", 10, 30, 15, {z, constant(z, 10), constant(z, 35), constant(z, 200)}});
    makeStation(*second, {"B", 10.5, 30, 17, {z, constant(z, 10), constant(z, 34.5)}});
    ASSERT_TRUE(calc());

    const double L = std::cos(30 * degToRad) * kmPerDegree * 0.5;
    const double f = coriolis(30);
    const double levels[] = {0, 5, 11};
    double p[3], d1[3], d2[3];
    for (int j = 0; j < 3; ++j) {
        p[j] = calPress(levels[j], 30);
        d1[j] = EOS80(p[j], 10, 35) - v350p(p[j]);
        d2[j] = EOS80(p[j], 10, 34.5) - v350p(p[j]);
    }
    // Trapezoidal rule: the pressure step times the mean difference of the specific volume
    // anomalies at its two ends, divided by f * L. u1 and u2 are relative to the surface;
    // subtracting u2 then makes the deepest level the one at rest.
    const double u1 = (p[1] - p[0]) * ((d1[0] + d1[1]) - (d2[0] + d2[1])) / 2 / (f * L);
    const double u2 = u1 + (p[2] - p[1]) * ((d1[1] + d1[2]) - (d2[1] + d2[2])) / 2 / (f * L);
    // Referred to the deepest common level.
    const double expected[] = {-u2, u1 - u2, 0};
    // Distance times cell height in 10^6 m^2. A cell reaches halfway to its neighbours, so the
    // heights are 5/2 = 2.5, 2.5 + 3 = 5.5 and 6/2 = 3 m, which add up to the full 11 m.
    const double expectedArea[] = {L / 1000 * 2.5, L / 1000 * 5.5, L / 1000 * 3};

    ASSERT_EQ(pair()->sampleCount(), 3);
    const std::vector<double> u = pairValues(velocityVar), north = pairValues(northVar), east = pairValues(eastVar),
                              area = pairValues(areaVar);
    ASSERT_EQ(u.size(), 3u);
    ASSERT_EQ(area.size(), 3u);
    // Makes sure the case has a velocity well above the tolerances; otherwise a result of zeros
    // would pass as well.
    ASSERT_GT(std::fabs(u2), 0.5);
    double transport = 0, expectedTransport = 0, areaSum = 0;
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(u[j], expected[j], 1e-5) << j;
        // The velocity is the component across the line between the stations. For a line running
        // due east that is the north component, and nothing is left for the east one.
        EXPECT_NEAR(north[j], u[j], 1e-6) << j;
        EXPECT_NEAR(east[j], 0, 1e-6) << j;
        EXPECT_NEAR(area[j], expectedArea[j], 1e-6) << j;
        transport += u[j] * area[j];
        expectedTransport += expected[j] * expectedArea[j];
        areaSum += area[j];
    }
    EXPECT_NEAR(transport, expectedTransport, 1e-5);
    EXPECT_NEAR(areaSum, L / 1000 * 11, 1e-6);

    EXPECT_EQ(pairValues(depthVar), std::vector<double>({0, 5, 11}));
    for (double s : pairValues(salinityVar))
        EXPECT_NEAR(s, 34.75, 1e-9);
    EXPECT_EQ(pair()->metaStringValue(V::CRUISEID), "pairs");
    EXPECT_EQ(pair()->metaStringValue(V::STATIONID), "A->B:90 degrees");
    EXPECT_NEAR(pair()->metaLongitude(), 10.25, 1e-4);
    EXPECT_NEAR(pair()->metaLatitude(), 30, 1e-4);
    EXPECT_NEAR(distance(), L, 1e-4);
    // The bottom depth is set 10 m below the deepest level used: 11 + 10 = 21 here, and 578 + 10 =
    // 588 in the next test.
    EXPECT_EQ(metaValue(V::METABOTDEPTH), 21);
    // The pair's date is the middle of the two station dates: days 15 and 17 at the same time of
    // day give day 16.
    const struct
    {
        V::VarType type;
        double value;
    } date[] = {{V::METAYEAR, 2020}, {V::METAMONTH, 6},   {V::METADAY, 16},
                {V::METAHOUR, 12},   {V::METAMINUTE, 30}, {V::METASECOND, 0}};
    for (const auto& d : date)
        EXPECT_NEAR(metaValue(d.type), d.value, 1e-3) << d.type;
    // The log file comes into being with the first warning, so its absence means there was none.
    EXPECT_FALSE(QFile::exists(logPath));

    // The pair station is stored as built.
    ASSERT_EQ(pair()->writeData(-1, false, false), QEL::NoErr);
    // A separate station object is used, so the values come from the stored record and not from
    // the pair station in memory.
    RStation back(target.get(), 10);
    ASSERT_EQ(back.readData(0), QEL::NoErr);
    EXPECT_EQ(back.metaStringValue(V::STATIONID), "A->B:90 degrees");
    EXPECT_NEAR(back.value(target->dataVar(velocityVar), 0), -u2, 1e-5);
    EXPECT_NEAR(back.value(target->dataVar(areaVar), 2), L / 1000 * 3, 1e-5);
}

TEST_F(GeostrophicVelocityTest, ShallowerStationExtendedToTheDeeperOne)
{
    // Last levels 20 (169 m) and 40 (578 m); the shallow one is the second.
    const std::vector<double> deepZ = range(0, 580, 10), shallowZ = range(0, 170, 10);
    makeStation(*first, {"D", 10, 30, 15, {deepZ, constant(deepZ, 15), constant(deepZ, 35)}});
    makeStation(*second, {"S", 10.5, 30, 15, {shallowZ, constant(shallowZ, 5), constant(shallowZ, 35)}});
    ASSERT_TRUE(calc());

    ASSERT_EQ(pair()->sampleCount(), 41);
    const std::vector<double> t = pairValues(temperatureVar);
    // Both stations have data down to 169 m, so the pair value is the plain mean of 15 and 5.
    for (int j = 0; j <= 20; ++j)
        EXPECT_NEAR(t[j], 10, 1e-9) << j;
    // Below 169 m the extended values of the shallow station move towards those of the deep one,
    // and the mean climbs from 10 towards 15.
    for (int j = 21; j < 40; ++j) {
        EXPECT_GT(t[j], t[j - 1]) << j;
        EXPECT_LT(t[j], 15) << j;
    }
    EXPECT_NEAR(t[40], 15, 1e-9);
    EXPECT_EQ(metaValue(V::METABOTDEPTH), 588);
    // After the extension level 40 counts as common to both stations and serves as the reference
    // level.
    EXPECT_NEAR(pairValues(velocityVar)[40], 0, 1e-5);

    // 409 m of extension exceeds 175 + (169 + 578) / 4.
    EXPECT_EQ(fixture::fileLines(logPath),
              QStringList({"Warning: Pair 'D->S:90 degrees'. Extrapolated from 169 m to 578 m"}));

    const double L = distance();
    const std::vector<double> area = pairValues(areaVar);
    // Below 169 m the area of a half-cell is reduced linearly with the depth of its centre, down
    // to nothing at 578 m. At level 20 the lower half-cell is centred 3.25 m below 169 m and keeps
    // 99.2 %. At level 40 the factor is 1 - 401.25 / 409 = 0.019, which leaves 0.29 m of the 15.5
    // m.
    const struct
    {
        int level;
        double expected;
    } cases[] = {
        {10, L / 1000 * 8},
        // Only the lower half-cell reaches below 169 m.
        {20, L / 1000 * (6.5 + (1 - 3.25 / 409) * 6.5)},
        // Upper half-cell only, centred at 570.25 m.
        {40, L / 1000 * (1 - (570.25 - 169) / 409) * 15.5},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(area[c.level], c.expected, 1e-5) << c.level;
}

TEST_F(GeostrophicVelocityTest, ReferenceDepthAndTheDeeperStationOnATie)
{
    // Equal depths: the second counts as the deeper and gives the reference profile.
    const std::vector<double> z = {0, 4, 8, 12};
    // Equal salinities but temperatures 10 degrees apart give a shear at all levels, so the
    // velocity vanishes at the reference level alone.
    makeStation(*first, {"A", 10, 30, 15, {z, linear(z, 20, -0.1), constant(z, 35)}});
    makeStation(*second, {"B", 10.5, 30, 15, {z, linear(z, 10, -0.1), constant(z, 35)}});
    const struct
    {
        int referenceVar;
        double referenceValue;
        int zeroLevel;
    } cases[] = {
        {temperatureVar, 9.5, 1}, // 9.5 degC at 5 m on the second station, 105 m on the first
        {depthVar, 5, 1},
        {depthVar, 3000, 2}, // deeper than the last level
        {oxygenVar, 200, 2}, // no values: the deepest common level
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(calc(c.referenceVar, c.referenceValue));
        const std::vector<double> u = pairValues(velocityVar);
        ASSERT_EQ(u.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            if (j == c.zeroLevel)
                EXPECT_NEAR(u[j], 0, 1e-5) << c.referenceVar << " " << j;
            else
                EXPECT_GT(std::fabs(u[j]), 1e-3) << c.referenceVar << " " << j;
        }
    }
}

// The label counts the direction with 90 for east, 180 for north and 270 for west. It is taken
// from the differences in degrees, without cos(latitude), so equal steps east and south give 45,
// and the fraction is cut off: 90.7 becomes 90.
TEST_F(GeostrophicVelocityTest, DistanceLatitudeAndDirection)
{
    const std::vector<double> z = {0, 4, 8, 12};
    const struct
    {
        double lon;
        double lat;
        double dLon;
        double dLat;
        // A negative value means that the distance is not checked.
        double distance;
        bool velocities;
        const char* label;
    } cases[] = {
        {10, 30, 0, 4 / kmPerDegree, 4, false, "A->B:180 degrees"},
        {10, 1, 0.5, 0, std::cos(degToRad) * kmPerDegree * 0.5, false, "A->B:90 degrees"},
        {10, 30, -0.5, 0, std::cos(30 * degToRad) * kmPerDegree * 0.5, true, "A->B:270 degrees"},
        {10, 30, 1, std::tan(0.7 * degToRad), -1, true, "A->B:90 degrees"}, // direction 90.7
        {10, 30, 0.5, -0.5, -1, true, "A->B:45 degrees"},
        // Across the longitude seam the stations stay neighbours.
        {359.75, 30, 0.5, 0, std::cos(30 * degToRad) * kmPerDegree * 0.5, true, "A->B:90 degrees"},
    };
    for (const auto& c : cases) {
        // A warning from an earlier case would otherwise still be in the log and upset the checks
        // on its content or absence.
        QFile::remove(logPath);
        // Brings the second station back into 0 to 360: 359.75 + 0.5 becomes 0.25. The expected
        // middle is then 0, not the 180 that a plain mean of the two longitudes would give.
        const double lon2 = std::fmod(c.lon + c.dLon, 360.0);
        makeStation(*first, {"A", c.lon, c.lat, 15, {z, constant(z, 10), constant(z, 35)}});
        makeStation(*second, {"B", lon2, c.lat + c.dLat, 15, {z, constant(z, 10), constant(z, 34.5)}});
        ASSERT_TRUE(calc());
        const QString label = c.label;
        EXPECT_EQ(pair()->metaStringValue(V::STATIONID), label);
        EXPECT_NEAR(pair()->metaLongitude(), std::fmod(c.lon + c.dLon / 2, 360.0), 1e-4) << c.label;
        if (c.distance >= 0) {
            EXPECT_NEAR(distance(), c.distance, 1e-4) << c.label;
        }
        // The first case fails for distance alone (4 km at 30 N), the second for latitude alone
        // (55.6 km at 1 N). Depths and areas must be there in either case.
        EXPECT_EQ(pair()->sampleCount(), 3) << c.label;
        EXPECT_EQ(pairValues(areaVar).size(), 3u) << c.label;
        if (c.velocities) {
            EXPECT_EQ(pairValues(velocityVar).size(), 3u) << c.label;
            EXPECT_FALSE(QFile::exists(logPath)) << c.label;
        } else {
            EXPECT_TRUE(pairValues(velocityVar).empty()) << c.label;
            EXPECT_EQ(fixture::fileLines(logPath),
                      QStringList({"Warning: Pair '" + label
                                   + "'. Geostrophic velocities not calculated because positions too close or in "
                                     "equatorial band."}));
        }
    }
}

TEST_F(GeostrophicVelocityTest, MissingValues)
{
    const std::vector<double> z = {0, 4, 8, 12};
    const std::vector<double> none(4, miss);
    // Oxygen on the first station only, nitrate on neither, no temperature on the second.
    makeStation(*first, {"A", 10, 30, 15, {z, constant(z, 10), constant(z, 35), constant(z, 200)}});
    makeStation(*second, {"B", 10.5, 30, 15, {z, none, constant(z, 34.5)}});
    ASSERT_TRUE(calc());
    // Where one station has no value the other's is taken unchanged instead of a mean.
    EXPECT_EQ(pairValues(oxygenVar), std::vector<double>({200, 200, 200}));
    EXPECT_EQ(pairValues(nitrateVar), std::vector<double>({miss, miss, miss}));
    EXPECT_EQ(pairValues(temperatureVar), std::vector<double>({10, 10, 10}));
    // Without a density profile the velocities are missing, the areas are not.
    EXPECT_EQ(pairValues(velocityVar), std::vector<double>({miss, miss, miss}));
    EXPECT_EQ(pairValues(northVar), std::vector<double>({miss, miss, miss}));
    EXPECT_EQ(pairValues(areaVar).size(), 3u);
    EXPECT_NE(pairValues(areaVar)[1], miss);

    // A station without depths gives no pair.
    const struct
    {
        bool firstHasDepths;
        bool secondHasDepths;
    } cases[] = {{false, true}, {true, false}};
    // Either station without depths is enough to refuse the pair, even though temperature and
    // salinity are present.
    for (const auto& c : cases) {
        makeStation(*first, {"A", 10, 30, 15, {c.firstHasDepths ? z : none, constant(z, 10), constant(z, 35)}});
        makeStation(*second, {"B", 10.5, 30, 15, {c.secondHasDepths ? z : none, constant(z, 10), constant(z, 35)}});
        EXPECT_FALSE(calc()) << c.firstHasDepths;
    }
}

TEST_F(GeostrophicVelocityTest, TargetCollectionVariables)
{
    EXPECT_EQ(target->format(), QELCF6);
    QELVarPtrList standard = RCollection::qelcf6StandardMetaVars();
    // The standard variables keep their order, and the distance comes last.
    ASSERT_EQ(target->metaVarCount(), standard.size() + 1);
    for (int i = 0; i < standard.size(); ++i)
        EXPECT_EQ(target->metaVar(i)->type(), standard[i]->type()) << i;
    standard.clear();
    const QELVariable* dist = target->metaVar(target->metaVarCount() - 1);
    EXPECT_EQ(dist->fullLabel(), "Distance [km]");
    EXPECT_EQ(dist->type(), V::METABASIC);
    EXPECT_EQ(dist->valueType(), V::FLOAT);
    EXPECT_EQ(dist->decimalCount(), 1);

    const QStringList labels = {"Depth [m]",
                                "Temperature [degC]",
                                "Salinity [psu]",
                                "Oxygen [umol/kg]",
                                "Nitrate [umol/kg]",
                                "Geostr. Vel. [cm s~^-~^1]",
                                "Geostr. Vel. (north comp.) [cm s~^-~^1]",
                                "Geostr. Vel. (east comp.) [cm s~^-~^1]",
                                "Area [10~^6 m~^2]"};
    ASSERT_EQ(target->dataVarCount(), labels.size());
    for (int i = 0; i < labels.size(); ++i) {
        const QELVariable* v = target->dataVar(i);
        EXPECT_EQ(v->fullLabel(), labels[i]) << i;
        // The four added variables are stored as FLOAT with two decimals, while those taken over
        // from the source keep their own type.
        if (i >= velocityVar) {
            EXPECT_EQ(v->type(), V::BASIC);
            EXPECT_EQ(v->valueType(), V::FLOAT);
            EXPECT_EQ(v->decimalCount(), 2);
            EXPECT_EQ(v->qfSet().setID(), QELQualityFlagSet::QEL);
        }
    }
    EXPECT_EQ(target->dataVar(temperatureVar)->valueType(), V::DOUBLE);
    EXPECT_EQ(target->primaryVarID(), source->primaryVarID());
    // Both start with the general values, so the checks below can pass only if the call sets them.
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType type = QELCollection::GeneralType;
    target->generalProperties(field, type);
    EXPECT_EQ(field, QELCollection::Ocean);
    EXPECT_EQ(type, QELCollection::Profiles);

    // A second export replaces the pairs of the first.
    const std::vector<double> z = {0, 4, 8, 12};
    makeStation(*first, {"A", 10, 30, 15, {z, constant(z, 10), constant(z, 35)}});
    makeStation(*second, {"B", 10.5, 30, 15, {z, constant(z, 10), constant(z, 34.5)}});
    ASSERT_TRUE(calc());
    ASSERT_EQ(pair()->writeData(-1, false, false), QEL::NoErr);
    EXPECT_EQ(target->stationCount(), 1);
    // The path is fetched before closing, and the target is closed before a new collection is
    // written over its files.
    const QString path = target->filePath();
    target->close();
    ASSERT_TRUE(gvCreateTargetCollection(path, source.get()));
    RCollection again(path);
    ASSERT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
    EXPECT_EQ(again.stationCount(), 0);
    EXPECT_EQ(again.dataVarCount(), labels.size());

    // Without a source there are no variables to take over, and the call reports failure.
    EXPECT_FALSE(gvCreateTargetCollection(dir.filePath("pairs.qel"), nullptr));
}

} // namespace
