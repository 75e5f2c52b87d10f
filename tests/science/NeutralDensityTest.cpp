/*
 * Tests the neutral density labels on a synthetic reference field whose correct answers follow
 * from a formula. The fixture writes the field to a temporary folder and loads it; compute() then
 * labels samples, and expected() gives the label they should get. The equation of state, the
 * search for a neutral surface in one cast and the basin rules are tested without the field. Other
 * tests cover the position limits, the cell search, byte order, incomplete files and releasing the
 * field.
 */
#include "science/NeutralDensity.h"

#include "util/QEL.h"
#include "NeutralDensityFiles.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ndfield;

const double miss = QEL::missDOUBLE;

struct Result
{
    int status;
    std::vector<double> gamma, low, high;
};

// The three sample vectors must be equally long, since the count comes from the first. Outputs
// start at 7.0, a value no check expects as a label, so a test can tell whether the call wrote to
// them.
Result compute(GAMMA_N_INFO* info, std::vector<double> s, std::vector<double> t, std::vector<double> p, double lon,
               double lat)
{
    const int n = int(s.size());
    Result r {0, std::vector<double>(n, 7.0), std::vector<double>(n, 7.0), std::vector<double>(n, 7.0)};
    r.status
        = NDgamma_n(s.data(), t.data(), p.data(), n, lon, lat, r.gamma.data(), r.low.data(), r.high.data(), miss, info);
    return r;
}

class NeutralDensity : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/";
        writeField(path, false);
        info = NDgammanInfo(path);
        ASSERT_NE(info, nullptr);
    }
    // Two steps are needed: NDclose releases the field, while the struct itself still has to be
    // deleted.
    void TearDown() override
    {
        NDclose(info);
        delete info;
    }
    QTemporaryDir dir;
    QString path;
    GAMMA_N_INFO* info = nullptr;
};

// Expected label of a profile sample at pressure p: the corner weights (plus 1e-6) of the offsets.
double expected(double p, double lon, double lat)
{
    // Cells are 4 degrees wide, with rows counted from 88 S. Longitude must not be negative here.
    // For 1 E, 3 S the fractions are 0.25 and 0.25, so the corners weigh 0.5625, 0.1875, 0.1875
    // and 0.0625, each plus 1e-6.
    const int i = int(std::floor(lon / 4)) % ndLongitudes, j = int(std::floor((lat + 88) / 4));
    const int e = (i + 1) % ndLongitudes;
    const double rx = std::fabs(std::fmod(lon, 4.0)) / 4, ry = std::fabs(std::fmod(lat + 80, 4.0)) / 4;
    const double w[4] = {(1 - rx) * (1 - ry) + 1e-6, rx * (1 - ry) + 1e-6, (1 - rx) * ry + 1e-6, rx * ry + 1e-6};
    const double d[4] = {offset(i, j), offset(e, j), offset(i, j + 1), offset(e, j + 1)};
    double sum = 0, sw = 0;
    for (int c = 0; c < 4; ++c) {
        sum += w[c] * d[c];
        sw += w[c];
    }
    return 24 + p / 1000 + sum / sw;
}

} // namespace

TEST(NeutralDensityEOS, PublishedCheckValues)
{
    float sigma;
    NDsvan(35, 5, 10000, sigma);
    EXPECT_NEAR(sigma, 69.48914, 2e-3);
    NDsvan(40, 40, 10000, sigma);
    EXPECT_NEAR(sigma, 59.82038, 2e-3);
    EXPECT_NEAR(NDatg(40, 40, 10000), 3.255976e-4, 1e-9);
    EXPECT_NEAR(NDtheta(40, 40, 10000, 0), 36.89073, 1e-4);
    // The anomaly is measured against water of salinity 35 and 0 degrees, so this sample gives
    // zero at any pressure.
    EXPECT_NEAR(NDsvan(35, 0, 5000, sigma), 0.0, 1e-3);
}

TEST(NeutralDensityEOS, NeutralSurfaceSearchInOneCast)
{
    const float p[] = {0, 100, 200, 300};
    const float s[] = {35, 35, 35, 35};
    const float stable[] = {12, 10, 8, 6};
    const float inverted[] = {10, 12, 8, 6};
    // Negative results are codes: -99 for no crossing, -99.2 for more than one and -99.1 for too
    // many levels. The last case has to be refused before the levels are read, as the arrays hold
    // four values.
    struct
    {
        const char* what;
        const float* t;
        float t0, p0, expected;
        int n;
    } cases[] = {
        {"on a level", stable, 10, 100, 100, 4},
        {"warmer than the cast", stable, 14, 50, -99, 4},
        {"colder than the cast", stable, 4, 250, -99, 4},
        {"two crossings", inverted, 11, 50, -99.2f, 4},
        {"too long a cast", stable, 10, 100, -99.1f, ndMaxCast + 1},
    };
    for (const auto& c : cases) {
        int k = -1;
        EXPECT_NEAR(NDdepth_ns(s, c.t, p, c.n, 35, c.t0, c.p0, k), c.expected, 1e-3) << c.what;
    }
    int k = -1;
    // 9 degrees lies midway between 10 at 100 and 8 at 200, hence 150, and k is the level above
    // the crossing.
    const float pns = NDdepth_ns(s, stable, p, 4, 35, 9, 150, k);
    EXPECT_EQ(k, 1);
    EXPECT_NEAR(pns, 150, 0.05);
    // The last interval includes its lower end, so 300 belongs to interval 2 and 301 to none.
    EXPECT_EQ(NDindx(p, 4, 300), 2);
    EXPECT_EQ(NDindx(p, 4, 0), 0);
    EXPECT_EQ(NDindx(p, 4, 301), -1);
    // Halfway between the levels the linear part is 26.5 and the quadratic one 0.1 * 0.5 * (0.5 -
    // 1) = -0.025.
    EXPECT_FLOAT_EQ(NDgamma_qdr(0, 26, 0.1f, 100, 27, 50), 26.5f - 0.025f);
}

TEST_F(NeutralDensity, ProfileSamplesGetTheWeightedReferenceLabel)
{
    struct
    {
        double lon, lat, p;
    } cases[] = {
        {1, -3, 1300},  {1, -3, 10},         {2, 2, 3333}, {357, 30, 1300}, // easternmost column takes column 0
        {-10, 20, 777}, {359.99, -60, 5000},
    };
    for (const auto& c : cases) {
        // Puts the sample on the field's own temperature profile, for example 16.75 degrees at
        // 1300, so its neutral surface meets the casts at its own pressure and the formula
        // applies.
        const double t = 20 - c.p / 400;
        const Result r = compute(info, {35}, {t}, {c.p}, c.lon, c.lat);
        ASSERT_EQ(r.status, 0) << c.lon << " " << c.lat;
        const double lon = c.lon < 0 ? c.lon + 360 : c.lon;
        EXPECT_NEAR(r.gamma[0], expected(c.p, lon, c.lat), 3e-5) << c.lon << " " << c.lat << " " << c.p;
        EXPECT_GE(r.low[0], 0.0005);
        EXPECT_GE(r.high[0], 0.0005);
        EXPECT_LT(r.low[0], 0.05);
    }
    // -10 is 350 and 360 is 0.
    EXPECT_EQ(compute(info, {35}, {18}, {800}, -10, 20).gamma, compute(info, {35}, {18}, {800}, 350, 20).gamma);
    EXPECT_EQ(compute(info, {35}, {18}, {800}, 360, 20).gamma, compute(info, {35}, {18}, {800}, 0, 20).gamma);
}

TEST_F(NeutralDensity, PositionAndSampleRules)
{
    // Latitudes from 80 S to 64 N are accepted, both limits included, and longitudes up to 360
    // either way.
    struct
    {
        double lon, lat;
        int status;
    } positions[] = {{10, 64, 0},   {10, 64.01, 1}, {10, -80, 0}, {10, -80.01, 1},
                     {360.5, 0, 1}, {-360.5, 0, 1}, {205, 35, 1}}; // the last is all land
    for (const auto& c : positions) {
        const Result r = compute(info, {35}, {18}, {800}, c.lon, c.lat);
        EXPECT_EQ(r.status, c.status) << c.lon << " " << c.lat;
        if (c.status) {
            EXPECT_EQ(r.gamma[0], 7.0) << "outputs untouched";
        }
    }
    const Result r
        = compute(info, {35, 35, 35, 43, 35}, {18, 40.5, 16.75, 10, 15}, {800, 100, 1300, 100, 10001}, 1, -3);
    // Samples out of range do not fail the call: the status stays 0, their three outputs become
    // miss and the good samples between them are still labelled.
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.gamma[0], miss);
    EXPECT_EQ(r.gamma[1], miss);
    EXPECT_EQ(r.low[1], miss);
    EXPECT_EQ(r.high[1], miss);
    EXPECT_NEAR(r.gamma[2], expected(1300, 1, -3), 3e-5);
    EXPECT_EQ(r.gamma[3], miss);
    EXPECT_EQ(r.gamma[4], miss);

    // Slightly denser than the deepest water: extrapolated above the deepest label.
    const Result deep = compute(info, {35}, {4.45}, {6200}, 1, -3);
    const double deepest = expected(6200, 1, -3);
    EXPECT_GT(deep.gamma[0], deepest);
    EXPECT_LT(deep.gamma[0], deepest + 0.05);
    EXPECT_GE(deep.low[0], 0.0005);
    // Far denser: every corner's weight vanishes and the sample has no label.
    EXPECT_EQ(compute(info, {35}, {-1}, {6200}, 1, -3).gamma[0], miss);
}

TEST_F(NeutralDensity, CellSearchRefusesLatitudesPastTheTable)
{
    EXPECT_EQ(NDread(10, 87.9f, info), 0);
    EXPECT_EQ(NDread(10, 88, info), 1);
    EXPECT_EQ(NDread(10, 95, info), 1);
    EXPECT_EQ(NDread(10, -88.1f, info), 1);
    // 358 lies between columns 356 and 0, so the eastern neighbour wraps round. Its profiles start
    // at row 22, column 0, with four blocks of ndLevels values per position, and the third block
    // is checked.
    ASSERT_EQ(NDread(358, 1, info), 0);
    EXPECT_EQ(info->cornerCoordinates[0], 356.0f);
    EXPECT_EQ(info->cornerCoordinates[1], 0.0f);
    EXPECT_EQ(info->cornerProfiles[2][2], info->data + long(22 * ndLongitudes) * 4 * ndLevels + 2 * ndLevels);
}

TEST_F(NeutralDensity, ByteOrderAndWholeFileRules)
{
    const Result native = compute(info, {35, 34.9}, {16.75, 3}, {1300, 4000}, 123.4, -33.3);

    QTemporaryDir swappedDir;
    const QString swapped = swappedDir.path() + "/";
    writeField(swapped, true);
    GAMMA_N_INFO* other = NDgammanInfo(swapped);
    ASSERT_NE(other, nullptr);
    // Holds only if the swapped bytes were put back in order while loading.
    EXPECT_EQ(other->pressures[1], 10.0f);
    const Result fromSwapped = compute(other, {35, 34.9}, {16.75, 3}, {1300, 4000}, 123.4, -33.3);
    EXPECT_EQ(fromSwapped.gamma, native.gamma);
    EXPECT_EQ(fromSwapped.low, native.low);
    EXPECT_EQ(fromSwapped.high, native.high);

    // Opening again changes nothing; closing twice frees once.
    float* data = other->data;
    EXPECT_EQ(NDopen(other, swapped.toLocal8Bit().constData()), 0);
    EXPECT_EQ(other->data, data);
    NDclose(other);
    EXPECT_EQ(other->loaded, 0);
    EXPECT_EQ(other->data, nullptr);
    NDclose(other);
    delete other;

    QTemporaryDir shortDir;
    // Four bytes short, a single float, is enough for the file to be refused.
    writeField(shortDir.path() + "/", false, 2138400 - 4);
    EXPECT_EQ(NDgammanInfo(shortDir.path() + "/"), nullptr);
    QTemporaryDir emptyDir;
    EXPECT_EQ(NDgammanInfo(emptyDir.path() + "/"), nullptr);
    EXPECT_EQ(NDgammanInfo(emptyDir.path() + "/absent/"), nullptr);
    EXPECT_EQ(compute(nullptr, {35}, {18}, {800}, 1, 1).status, 1);
}

TEST(NeutralDensityOcean, BasinRules)
{
    // Joining two basins in the south needs both casts there: 30 S with 30 S passes, 10 S with 30
    // S does not. In the Japan Sea the depth z decides for a cast outside it, but not for two
    // casts inside.
    struct
    {
        float x1, y1;
        int io1;
        float x2, y2;
        int io2;
        float z;
        bool same;
    } cases[] = {
        {10, 10, 1, 14, 10, 1, 1000, true},    {10, 10, 1, 14, 10, 2, 1000, false},
        {10, -30, 1, 14, -30, 2, 1000, true}, // the Southern Ocean joins the basins
        {10, -10, 1, 14, -30, 2, 1000, false}, {134, 40, 3, 144, 40, 3, 1000, false}, // the Japan Sea below its sills
        {134, 40, 3, 144, 40, 3, 100, true},   {134, 40, 3, 136, 42, 3, 3000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NDocean_test(c.x1, c.y1, c.io1, c.x2, c.y2, c.io2, c.z), c.same)
            << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2 << " " << c.z;
}
