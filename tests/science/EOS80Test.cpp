#include "science/EOS80.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr double miss = QEL::missDOUBLE;
}

// Published check values of the 1983 algorithms and of the 2002 spiciness polynomial, with
// tolerances of half a unit in their last printed digit.
TEST(EOS80, ReproducesPublishedCheckValues)
{
    struct
    {
        const char* what;
        double value;
        double expected;
        double tolerance;
    } cases[] = {
        {"sigma(10000, 5, 35)", sigma(10000, 5, 35), 69.48914, 5e-6},
        {"sigma(10000, 40, 40)", sigma(10000, 40, 40), 59.82038, 5e-6},
        {"sigma(0, 5, 35)", sigma(0, 5, 35), 27.67547, 5e-6},
        {"soundSpeed(10000, 40, 40)", soundSpeed(10000, 40, 40), 1731.995, 5e-4},
        {"adtg(10000, 40, 40)", adtg(10000, 40, 40), 0.3255976, 5e-8},
        {"theta(10000, 40, 40, 0)", theta(10000, 40, 40, 0), 36.89073, 5e-6},
        {"tfreeze(500, 40)", tfreeze(500, 40), -2.588567, 5e-7},
        {"calDepthEOS80(10000, 30)", calDepthEOS80(10000, 30), 9712.653, 5e-4},
        {"spiciness(15, 33)", spiciness(15, 33), 0.54458641375, 5e-12},
        // Published as 3849.500, the single-precision result; double precision gives 3849.49948.
        {"cpsw(10000, 40, 40)", cpsw(10000, 40, 40), 3849.49948, 5e-6},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
}

TEST(EOS80, SurfaceAndIdentityCases)
{
    // Below 1e-4 dbar the compression factor is left out, so the volume is exactly the surface one.
    EXPECT_EQ(EOS80(5e-5, 10, 35), EOS80(0, 10, 35));
    EXPECT_NE(EOS80(1e-3, 10, 35), EOS80(0, 10, 35));
    EXPECT_NEAR(EOS80(0, 10, 35), 1000.0 / (1000.0 + sigma(0, 10, 35)), 1e-13);

    struct
    {
        double p, t, s;
    } casts[] = {{0, 10, 35}, {2000, 3, 34.7}, {10000, 40, 40}};
    for (const auto& c : casts)
        EXPECT_EQ(theta(c.p, c.t, c.s, c.p), c.t) << c.p;
    // Going down and back up ends near the start.
    EXPECT_NEAR(theta(0, theta(4000, 2, 34.9, 0), 34.9, 4000), 2.0, 1e-5);
}

// The standard-seawater volume is the equation of state at s 35, 0 deg C within its rounding.
TEST(EOS80, StandardSeawaterVolumeFollowsTheEquationOfState)
{
    for (double p : {0.0, 500.0, 2000.0, 6000.0, 10000.0})
        EXPECT_NEAR(v350p(p), EOS80(p, 0, 35), 1e-7) << p;
    EXPECT_DOUBLE_EQ(v350p(0), 0.972662);
}

TEST(EOS80, GravityCoriolisAndPressureUnits)
{
    struct
    {
        const char* what;
        double value;
        double expected;
    } cases[] = {
        {"gravity(0)", gravity(0), 9.780318},
        {"gravity(90)", gravity(90), 9.780318 * (1 + 5.3024e-3)},
        {"gravity(-90)", gravity(-90), 9.780318 * (1 + 5.3024e-3)},
        {"gravity(45)", gravity(45), 9.780318 * (1 + 5.3024e-3 * 0.5 - 5.9e-6)},
        {"coriolis(30)", coriolis(30), 0.5 * 1.45842e-4},
        {"coriolis(-90)", coriolis(-90), -1.45842e-4},
        {"decibarsFromKPa(100)", decibarsFromKPa(100, 45), 10.0},
        {"decibarsFromPSI(14.5)", decibarsFromPSI(14.5, 45), 9.997402},
        {"decibarsFromDecibars(123.4)", decibarsFromDecibars(123.4, 45), 123.4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-12 * std::fabs(c.expected)) << c.what;
}

TEST(EOS80, DepthPressureFormulas)
{
    EXPECT_EQ(calPressEOS80(miss, 30), miss);
    EXPECT_EQ(calPressEOS80(0, 30), 0.0);
    EXPECT_EQ(calDepthEOS80(0, 30), 0.0);
    // The 1981 formula in its published form, (c - sqrt(c^2 - 8.84e-6 z)) / 4.42e-6.
    EXPECT_NEAR(calPressEOS80(1000, 0), 1008.2151, 1e-3);
    EXPECT_NEAR(calPressEOS80(5000, -45), 5101.0957, 2e-3);
    // The 1981 pressure formula and the 1983 depth formula agree to about 0.1 per cent.
    struct
    {
        double depth, lat;
    } cases[] = {{100, 0}, {1000, 30}, {5000, -60}, {9712.653, 30}, {11000, 89}};
    for (const auto& c : cases) {
        const double p = calPressEOS80(c.depth, c.lat);
        EXPECT_NEAR(calDepthEOS80(p, c.lat), c.depth, 1.5e-3 * c.depth) << c.depth << " " << c.lat;
        EXPECT_GT(p, c.depth) << c.depth;
    }
    // Pressure grows with latitude at a fixed depth (gravity does).
    EXPECT_LT(calPressEOS80(4000, 0), calPressEOS80(4000, 60));
}

// TEOS-10 conversions against the library's check casts (z = -depth), and the column units built on them.
TEST(EOS80, TeosDepthPressureConversions)
{
    struct
    {
        double p, lat, depth;
    } cases[]
        = {{0, 11, 0}, {10, 11, 9.942927210186104}, {6131, 11, 6010.856864735959}, {6131, 9.5, 6011.147610312189}};
    for (const auto& c : cases) {
        EXPECT_NEAR(calDepth(c.p, c.lat), c.depth, 2.3e-8) << c.p;
        EXPECT_NEAR(calPress(c.depth, c.lat), c.p, 2.3e-8) << c.p;
        EXPECT_NEAR(decibarsFromMeters(c.depth, c.lat), c.p, 2.3e-8) << c.p;
        EXPECT_NEAR(decibarsFromFeet(c.depth / 0.3048, c.lat), c.p, 2.3e-8) << c.p;
    }
    EXPECT_EQ(decibarsFromMeters(0, 45), 0.0);
    // The two generations of depth formula agree within two metres down to the deepest ocean.
    EXPECT_NEAR(calDepth(10000, 30), calDepthEOS80(10000, 30), 2.0);
}

TEST(EOS80, ProfileDerivatives)
{
    constexpr double fill = -99;
    struct
    {
        const char* what;
        int n;
        double v[5];
        double z[5];
        double back[5];
        double fwd[5];
        int prev[5];
        int next[5];
    } cases[] = {
        {"regular", 3, {1, 3, 7}, {0, 1, 3}, {fill, 2, 2}, {2, 2, fill}, {-1, 0, 1}, {1, 2, -1}},
        // The second sample shares the first one's depth: it looks past it, the first has no back side.
        {"same depth", 3, {1, 2, 5}, {10, 10, 20}, {fill, fill, 0.3}, {0.4, 0.3, fill}, {-1, -1, 1}, {2, 2, -1}},
        // Missing value or coordinate: fill on both sides, and skipped as a neighbour.
        {"missing",
         5,
         {1, miss, 4, 9, 16},
         {1, 2, 3, miss, 5},
         {fill, fill, 1.5, fill, 6},
         {1.5, fill, 6, fill, fill},
         {-1, 0, 0, 2, 2},
         {2, 2, 4, 4, -1}},
        {"single", 1, {1}, {0}, {fill}, {fill}, {-1}, {-1}},
    };
    for (const auto& c : cases) {
        double back[5] = {1, 1, 1, 1, 1};
        double fwd[5] = {1, 1, 1, 1, 1};
        calDerivative(c.n, c.v, c.z, back, fwd, fill);
        for (int i = 0; i < c.n; ++i) {
            EXPECT_DOUBLE_EQ(back[i], c.back[i]) << c.what << " back " << i;
            EXPECT_DOUBLE_EQ(fwd[i], c.fwd[i]) << c.what << " fwd " << i;
            EXPECT_EQ(previousSampleID(i, c.n, c.v, c.z), c.prev[i]) << c.what << " prev " << i;
            EXPECT_EQ(nextSampleID(i, c.n, c.v, c.z), c.next[i]) << c.what << " next " << i;
        }
    }
}
