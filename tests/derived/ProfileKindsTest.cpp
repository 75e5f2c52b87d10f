#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "science/TEOS10.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

constexpr double lat = 45.5, lon = 350.0;
const Position ctd {lon, lat, 2010.0, "C"};
const Position bottle {lon, lat, 2010.0, "B"};

// A stable ocean cast: warm, fresh water over cold, salty water.
struct Cast
{
    std::vector<double> p, t, s;
};

Cast cast(const std::vector<double>& pressures)
{
    Cast c;
    for (double p : pressures) {
        c.p.push_back(p);
        c.t.push_back(2.0 + 18.0 * std::exp(-p / 500.0));
        c.s.push_back(34.9 - 0.6 * std::exp(-p / 300.0));
    }
    return c;
}

std::vector<double> evenly(double from, double to, double step)
{
    std::vector<double> v;
    for (double x = from; x <= to + 1e-9; x += step)
        v.push_back(x);
    return v;
}

// Depth and pressure columns both hold the values: the depth column is the primary variable
// that the coverage tests look at.
std::vector<Column> columns(const Cast& c, const std::string& temperatureFlags = {})
{
    return {{c.p}, {c.p}, {c.t, temperatureFlags}, {c.s}};
}

class ProfileKinds : public ::testing::Test
{
protected:
    Teos10Tables tables;
    DerivedCollection c;
    TEOS10 teos;

    double sa(double s, double p) { return teos.gsw_SA_from_SP(s, p, lon, lat); }
    double ct(double s, double t, double p) { return teos.gsw_CT_from_t(sa(s, p), t, p); }
    // Specific volume anomaly in the units dynamic height sums, 10^-3 m^3/kg.
    double delta(const Cast& k, int i)
    {
        return teos.gsw_specvol_anom(sa(k.s[i], k.p[i]), ct(k.s[i], k.t[i], k.p[i]), k.p[i]) * 1000;
    }
    // N^2 = g^2 drho/dp of two levels with both parcels at their mid pressure, in 1/s^2.
    double nSquared(const Cast& k, int a, int b)
    {
        const double pm = (k.p[a] + k.p[b]) / 2;
        const double g = teos.gsw_grav(lat, 0);
        const double ra = teos.gsw_rho(sa(k.s[a], k.p[a]), ct(k.s[a], k.t[a], k.p[a]), pm);
        const double rb = teos.gsw_rho(sa(k.s[b], k.p[b]), ct(k.s[b], k.t[b], k.p[b]), pm);
        return g * g * (rb - ra) / ((k.p[b] - k.p[a]) * 1e4);
    }
    // In cycles per hour, negative where unstable.
    double frequency(const Cast& k, int a, int b)
    {
        const double n2 = nSquared(k, a, b);
        return std::copysign(std::sqrt(std::fabs(n2)) * 3600 / (2 * M_PI), n2);
    }
};

} // namespace

TEST_F(ProfileKinds, DynamicHeightIsZeroAtTheReferenceAndSumsTheSpecificVolumeAnomaly)
{
    const Cast k = cast(evenly(0, 2000, 20));
    const int n = int(k.p.size());
    const int id = c.appendStation(columns(k, std::string(5, '0') + "4"), n, ctd);
    // The trapezoidal sum of the anomaly at the samples themselves.
    std::vector<double> sum(n, 0.0);
    for (int i = 1; i < n; ++i)
        sum[i] = sum[i - 1] - (k.p[i] - k.p[i - 1]) * (delta(k, i - 1) + delta(k, i)) / 2;

    RDrvdVariable* surface = c.make(D::DYNHEIGHT, {Pressure, Temperature, Salinity}, {1}, {});
    const auto d = c.compute(surface, id);
    ASSERT_EQ(d.count, n);
    EXPECT_EQ(d.values[0], 0.0);
    for (int i = 1; i < n; ++i) {
        EXPECT_LT(d.values[i], d.values[i - 1]) << i;
        EXPECT_NEAR(d.values[i], sum[i], 2e-3 * std::fabs(sum[n - 1])) << i;
    }
    EXPECT_GT(std::fabs(d.values[n - 1]), 0.5);
    // Only dynamic height flags its samples.
    EXPECT_EQ(d.flags[5], '4');
    EXPECT_EQ(d.flags[6], '0');

    // Referenced to 1000 dbar it is positive above, 0 there and negative below.
    RDrvdVariable* deep = c.make(D::DYNHEIGHT, {Pressure, Temperature, Salinity}, {1}, {1000});
    const auto r = c.compute(deep, id);
    EXPECT_NEAR(r.values[50], 0.0, 1e-12);
    EXPECT_GT(r.values[0], 0.5);
    EXPECT_LT(r.values[n - 1], -0.2);
    EXPECT_NEAR(r.values[0] - r.values[n - 1], d.values[0] - d.values[n - 1], 1e-9);

    // A reference below the deepest sample gives nothing.
    RDrvdVariable* below = c.make(D::DYNHEIGHT, {Pressure, Temperature, Salinity}, {1}, {2500});
    EXPECT_EQ(c.compute(below, id).count, 0);
}

TEST_F(ProfileKinds, DynamicHeightStopsAtAMissingPressure)
{
    Cast k = cast(evenly(0, 2000, 20));
    const int n = int(k.p.size());
    const Cast whole = k;
    k.s[30] = miss; // a missing salinity is bridged by the estimates
    k.p[60] = miss; // a missing pressure ends the sum
    const int id = c.appendStation({{whole.p}, {k.p}, {k.t}, {k.s}}, n, ctd);
    RDrvdVariable* var = c.make(D::DYNHEIGHT, {Pressure, Temperature, Salinity}, {1}, {});
    const auto d = c.compute(var, id);
    EXPECT_EQ(d.count, 60);
    for (int i = 0; i < n; ++i) {
        if (i < 60) {
            EXPECT_GT(d.values[i], -5.0) << i;
            EXPECT_LE(d.values[i], 0.0) << i;
        } else {
            EXPECT_EQ(d.values[i], miss) << i;
            EXPECT_EQ(d.flags[i], '1') << i;
        }
    }

    // The same profile with the pressure in place agrees above the gap.
    const int full = c.appendStation(columns(whole), n, ctd);
    const auto w = c.compute(var, full);
    for (int i = 0; i < 58; ++i)
        EXPECT_NEAR(d.values[i], w.values[i], 1e-3) << i;
}

TEST_F(ProfileKinds, DynamicHeightWithDepthsConvertsThemThroughTeos10)
{
    const Cast k = cast(evenly(0, 1000, 20));
    const int n = int(k.p.size());
    const int id = c.appendStation(columns(k), n, ctd);
    const auto asDepth = c.compute(c.make(D::DYNHEIGHT, {Depth, Temperature, Salinity}, {0}, {}), id);
    const auto asPressure = c.compute(c.make(D::DYNHEIGHT, {Depth, Temperature, Salinity}, {1}, {}), id);
    ASSERT_EQ(asDepth.count, n);
    // Depths give slightly larger pressures, and so more height over the same numbers.
    EXPECT_LT(asDepth.values[n - 1], asPressure.values[n - 1]);
    EXPECT_NEAR(asDepth.values[n - 1] / asPressure.values[n - 1], teos.gsw_p_from_z(-1000, lat, 0) / 1000, 2e-3);
}

TEST_F(ProfileKinds, BruntVaisalaFrequencyOfSamplesAndOfTheBottleGrid)
{
    const Cast k = cast({0, 50, 100, 200, 300, 500, 700, 1000, 1300, 1600, 2000});
    const int n = int(k.p.size());
    const int ctdId = c.appendStation(columns(k), n, ctd);
    const int bottleId = c.appendStation(columns(k), n, bottle);
    RDrvdVariable* var = c.make(D::BVFREQU, {Pressure, Temperature, Salinity}, {1});

    // On the samples: each mid pressure carries the frequency of its pair, here at 250 dbar.
    const auto samples = c.compute(var, ctdId);
    EXPECT_EQ(samples.count, n);
    // The sample at 200 dbar lies halfway between the mid pressures 150 and 250.
    const double expected = (frequency(k, 2, 3) + frequency(k, 3, 4)) / 2;
    EXPECT_NEAR(samples.values[3], expected, 0.03 * expected);
    for (int i = 1; i + 1 < n; ++i)
        EXPECT_GT(samples.values[i], 0.0) << i;
    // The first and last samples lie outside the mid pressures.
    EXPECT_EQ(samples.values[0], miss);
    EXPECT_EQ(samples.values[n - 1], miss);
    // The whole-profile kinds write no flags.
    EXPECT_EQ(samples.flags, std::string(n, '1'));

    // Bottle data go onto a grid with one node beyond each end: every sample has a value, and
    // the values follow the sample pairs'.
    const auto grid = c.compute(var, bottleId);
    EXPECT_EQ(grid.count, n);
    for (int i = 0; i < n; ++i)
        ASSERT_NE(grid.values[i], miss) << i;
    EXPECT_NEAR(grid.values[5], frequency(k, 4, 6), 0.25 * frequency(k, 4, 6));
    EXPECT_NE(grid.values[5], samples.values[5]);
}

TEST_F(ProfileKinds, AnUnstablePairHasANegativeFrequencyAndAPositiveVorticity)
{
    // Warm water below cold water between 400 and 600 dbar.
    Cast k = cast(evenly(0, 1000, 100));
    const int n = int(k.p.size());
    k.t[5] = k.t[4] + 6.0;
    k.s[5] = k.s[4];
    const int id = c.appendStation(columns(k), n, ctd);
    RDrvdVariable* buoyancy = c.make(D::BVFREQU, {Pressure, Temperature, Salinity}, {1});
    RDrvdVariable* vorticity = c.make(D::POTVORTICITY, {Pressure, Temperature, Salinity}, {1});
    const auto bv = c.compute(buoyancy, id);
    const auto pv = c.compute(vorticity, id);
    // The sample at 400 dbar lies halfway between the mid pressures of the pair above and of the
    // unstable one.
    const double unstable = frequency(k, 4, 5);
    EXPECT_LT(unstable, 0.0);
    EXPECT_LT(bv.values[4], 0.0);
    EXPECT_NEAR(2 * bv.values[4] - frequency(k, 3, 4), unstable, 0.05 * std::fabs(unstable));
    const double factor = std::fabs(teos.gsw_f(lat) / teos.gsw_grav(lat, 0) * 1e12);
    for (int i = 0; i < n; ++i) {
        if (bv.values[i] == miss) {
            EXPECT_EQ(pv.values[i], miss) << i;
            continue;
        }
        EXPECT_GT(pv.values[i], 0.0) << i;
        EXPECT_NEAR(pv.values[i], std::pow(bv.values[i] * 0.001745329, 2) * factor, 1e-9 * pv.values[i]) << i;
    }
}

TEST_F(ProfileKinds, TurnerAngleAndStabilityRatioSkipEvenSalinities)
{
    c.acceptAnyCoverage();
    const std::vector<double> p = {0, 100, 200, 300, 400, 500};
    const std::vector<double> t = {15, 12, 10, 9, 8, 7};
    // The pair at 200-300 dbar differs by less than 0.0001 in Absolute Salinity.
    std::vector<double> s = {35.0, 35.1, 35.2, 0, 35.25, 35.3};
    s[3] = teos.gsw_SP_from_SA(sa(s[2], 200) - 0.00009, 300, lon, lat);
    const int id = c.appendStation({{p}, {p}, {t}, {s}}, 6, ctd);
    const auto ratio = c.compute(c.make(D::TEOS_STABILITYRATIO, {Pressure, Temperature, Salinity}, {1}), id);
    const auto turner = c.compute(c.make(D::TEOS_TURNERANGLE, {Pressure, Temperature, Salinity}, {1}), id);
    ASSERT_EQ(ratio.count, 6);

    const auto pair = [&](int a, bool angle) {
        const double pm = (p[a] + p[a + 1]) / 2;
        const double sa0 = sa(s[a], p[a]), sa1 = sa(s[a + 1], p[a + 1]);
        const double ct0 = teos.gsw_CT_from_t(sa0, t[a], p[a]), ct1 = teos.gsw_CT_from_t(sa1, t[a + 1], p[a + 1]);
        double alpha = 0, beta = 0;
        teos.gsw_rho_alpha_beta((sa0 + sa1) / 2, (ct0 + ct1) / 2, pm, alpha, beta);
        const double dsa = sa0 - sa1, dct = ct0 - ct1;
        return angle ? std::atan2(alpha * dct + beta * dsa, alpha * dct - beta * dsa) * 57.29577951308232
                     : alpha * dct / (beta * dsa);
    };
    // Samples 2 and 3 lie between the mid pressures 150 and 350 of the pairs around the skipped one.
    for (bool angle : {false, true}) {
        const auto& v = angle ? turner.values : ratio.values;
        const double lower = pair(1, angle), upper = pair(3, angle);
        EXPECT_NEAR(v[2], lower + (upper - lower) * 50 / 200, 1e-9 * std::fabs(upper)) << angle;
        EXPECT_NEAR(v[3], lower + (upper - lower) * 150 / 200, 1e-9 * std::fabs(upper)) << angle;
        EXPECT_NEAR(v[1], pair(0, angle) + (lower - pair(0, angle)) / 2, 1e-9 * std::fabs(lower)) << angle;
    }
    // Kept, the pair would have dominated both samples.
    EXPECT_GT(std::fabs(pair(2, false)), 100 * std::fabs(ratio.values[2]));
    // A step of 0.0002 counts.
    s[3] = teos.gsw_SP_from_SA(sa(s[2], 200) - 0.0002, 300, lon, lat);
    const int kept = c.appendStation({{p}, {p}, {t}, {s}}, 6, ctd);
    const auto withPair = c.compute(c.make(D::TEOS_STABILITYRATIO, {Pressure, Temperature, Salinity}, {1}), kept);
    EXPECT_NEAR(withPair.values[2], (pair(1, false) + pair(2, false)) / 2, 1e-9 * std::fabs(pair(2, false)));
}

TEST_F(ProfileKinds, PoorCoverageComputesNothing)
{
    // No salinity from 500 to 1500 dbar: a gap wider than allowed.
    Cast k = cast(evenly(0, 2000, 100));
    for (size_t i = 5; i <= 15; ++i)
        k.s[i] = miss;
    const int id = c.appendStation(columns(k), int(k.p.size()), ctd);
    for (D kind : {D::DYNHEIGHT, D::BVFREQU, D::POTVORTICITY, D::TEOS_TURNERANGLE, D::TEOS_STABILITYRATIO})
        EXPECT_EQ(c.compute(c.make(kind, {Pressure, Temperature, Salinity}, {1}), id).count, 0) << kind;
}

namespace {

// y = x^2 over x = 0, 10, ..., 990, with every tenth value of the first `gaps` tens missing.
std::vector<Column> parabola(int n, int gaps, std::vector<double>* xs = nullptr)
{
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 10.0 * i;
        y[i] = i % 10 == 5 && i / 10 < gaps ? miss : x[i] * x[i];
    }
    if (xs)
        *xs = x;
    return {{x}, {}, {}, {}, {y}};
}

} // namespace

TEST_F(ProfileKinds, DerivativeTakesTheGridFromATenthMissing)
{
    std::vector<double> x;
    const struct
    {
        int gaps;
        Position at;
        bool direct;
    } cases[] = {{9, ctd, true}, {10, ctd, false}, {0, ctd, true}, {0, bottle, false}};
    for (const auto& k : cases) {
        const int id = c.appendStation(parabola(100, k.gaps, &x), 100, k.at);
        const auto d = c.compute(c.make(D::DERIVATIVE, {Depth, Oxygen}), id);
        SCOPED_TRACE(testing::Message() << k.gaps << " gaps, type " << k.at.type);
        if (k.direct) {
            // The mean of the slopes on both sides is exact for a parabola; a gap leaves its sample out.
            EXPECT_EQ(d.count, 100 - k.gaps);
            // Beside a gap only the slope on the other side counts.
            for (int i = 1; i < 99; ++i) {
                const bool gapped = i / 10 < k.gaps;
                const double expected = !gapped ? 2 * x[i]
                    : i % 10 == 5               ? miss
                    : i % 10 == 4               ? 2 * x[i] - 10
                    : i % 10 == 6               ? 2 * x[i] + 10
                                                : 2 * x[i];
                if (expected == miss)
                    EXPECT_EQ(d.values[i], miss) << i;
                else
                    EXPECT_NEAR(d.values[i], expected, 1e-9) << i;
            }
            EXPECT_NEAR(d.values[99], 2 * x[99] - 10, 1e-9);
        } else {
            // The gridded slopes reach every sample and lie close to 2x; the grid is coarse at the bottom.
            EXPECT_EQ(d.count, 100);
            for (int i = 0; i < 100; ++i)
                EXPECT_NEAR(d.values[i], 2 * x[i], 15.0 + 0.1 * x[i]) << i;
        }
    }
}

TEST_F(ProfileKinds, SecondDerivativeDirectlyOrOnTheGrid)
{
    c.acceptAnyCoverage();
    // Uneven steps: the second derivative of x^2 is 2 at the middle sample.
    const int three = c.appendStation({{{0, 1, 3}}, {}, {}, {}, {{0, 1, 9}}}, 3, ctd);
    const auto d3 = c.compute(c.make(D::DERIVATIVE2, {Depth, Oxygen}), three);
    EXPECT_EQ(d3.count, 1);
    EXPECT_EQ(d3.values[0], miss);
    EXPECT_NEAR(d3.values[1], 2.0, 1e-12);
    EXPECT_EQ(d3.values[2], miss);
    const int two = c.appendStation({{{0, 1}}, {}, {}, {}, {{0, 1}}}, 2, ctd);
    EXPECT_EQ(c.compute(c.make(D::DERIVATIVE2, {Depth, Oxygen}), two).count, 0);
    // Equal depths leave their neighbours out; so do a missing depth and a depth turning back.
    const int steps
        = c.appendStation({{{0, 1, 1, 2, 3, miss, 5, 6, 5}}, {}, {}, {}, {{0, 1, 1, 4, 9, 16, 25, 36, 25}}}, 9, ctd);
    const auto ds = c.compute(c.make(D::DERIVATIVE2, {Depth, Oxygen}), steps);
    const std::vector<double> expected = {miss, miss, miss, 2, miss, miss, miss, miss, miss};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ds.values[i] == miss, expected[i] == miss) << i;
    EXPECT_NEAR(ds.values[3], 2.0, 1e-12);

    // A bottle station of 100 values is gridded, reaching its first sample; with 101 the ends stay missing.
    for (int n : {100, 101}) {
        const int id = c.appendStation(parabola(n, 0), n, bottle);
        const auto d = c.compute(c.make(D::DERIVATIVE2, {Depth, Oxygen}), id);
        EXPECT_EQ(d.values[0] != miss, n == 100) << n;
        EXPECT_NEAR(d.values[50], 2.0, n == 100 ? 0.05 : 1e-9) << n;
        EXPECT_EQ(d.count, n == 100 ? n : n - 2);
    }
}

TEST_F(ProfileKinds, IntegralIsZeroAtItsStart)
{
    const std::vector<double> x = evenly(0, 1000, 20);
    const int n = int(x.size());
    const std::vector<double> y(n, 2.0);
    const int id = c.appendStation({{x}, {}, {}, {}, {y}}, n, ctd);
    // Inside the data, at its top, below it within the allowed gap, and too far below.
    for (double x0 : {300.0, 0.0, -100.0, -1000.0}) {
        const auto d = c.compute(c.make(D::INTEGRAL, {Depth, Oxygen}, {}, {x0}), id);
        SCOPED_TRACE(x0);
        if (x0 < -500) {
            EXPECT_EQ(d.count, 0);
            continue;
        }
        EXPECT_EQ(d.count, n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(d.values[i], 2.0 * (x[i] - x0), 1e-9) << i;
    }
    // A start below the data's end is needed.
    EXPECT_EQ(c.compute(c.make(D::INTEGRAL, {Depth, Oxygen}, {}, {1000}), id).count, 0);

    // A linear integrand: the sum is exact on the grid, the samples interpolate the parabola
    // between nodes up to 40 apart (error at most 0.01 * 40^2 / 8).
    std::vector<double> linear(n);
    for (int i = 0; i < n; ++i)
        linear[i] = 1.0 + 0.01 * x[i];
    const int rising = c.appendStation({{x}, {}, {}, {}, {linear}}, n, ctd);
    const auto d = c.compute(c.make(D::INTEGRAL, {Depth, Oxygen}, {}, {500}), rising);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(d.values[i], (x[i] - 500) + 0.005 * (x[i] * x[i] - 500 * 500), 2.0) << i;
}

TEST_F(ProfileKinds, ArraysMovedByTheCoverageTestAreFetchedAgain)
{
    // Along temperature rather than the primary variable: the coverage test adds the primary's
    // filtered array to the station, which may move the arrays already handed out.
    std::vector<double> z = evenly(0, 990, 10), t(z.size()), o(z.size());
    for (size_t i = 0; i < z.size(); ++i) {
        t[i] = 20.0 - 0.01 * z[i];
        o[i] = 300.0 - 0.2 * z[i];
    }
    const int n = int(z.size());
    const int id = c.appendStation({{z}, {}, {t}, {}, {o}}, n, ctd);
    // Along t the oxygen is -100 + 20 t: slope 20, integral from 15 of -100 (t - 15) + 10 (t^2 - 225).
    const auto integral = [](double tt) { return -100 * (tt - 15) + 10 * (tt * tt - 225); };
    const struct
    {
        D kind;
        double first, last;
    } cases[] = {{D::DERIVATIVE, 20, 20},
                 {D::INTEGRAL, integral(t[0]), integral(t[n - 1])},
                 {D::INTERPOLATEDVAR, o[0], o[n - 1]}};
    for (const auto& k : cases) {
        RStation station(c.coll.get(), 1);
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        RDrvdVariable* var = c.make(k.kind, {Temperature, Oxygen}, {}, {15.0});
        const double* values = station.data(var, true);
        ASSERT_NE(values, nullptr) << k.kind;
        // The integral interpolates its parabola between grid nodes.
        const double tolerance = k.kind == D::INTEGRAL ? 0.5 : 1e-6;
        EXPECT_NEAR(values[0], k.first, tolerance) << k.kind;
        EXPECT_NEAR(values[n - 1], k.last, tolerance) << k.kind;
        EXPECT_EQ(station.dataCount(var), n) << k.kind;
    }
}
