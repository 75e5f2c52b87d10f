#include "util/Regression.h"

#include "util/QEL.h"
#include "util/RandomSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr double miss = QEL::missDOUBLE;

struct Line
{
    double xMean, yMean, slope, intercept, slopeVar, interceptVar, sxTerm, r, rms, chi2;
};

int fitLine(const std::vector<double>& x, const std::vector<double>& y, Line& l, const double* sigma = nullptr)
{
    const int n = static_cast<int>(x.size());
    if (sigma)
        return linreg(n, x.data(), y.data(), sigma, l.xMean, l.yMean, l.slope, l.intercept, l.slopeVar, l.interceptVar,
                      l.sxTerm, l.r, l.rms, l.chi2);
    return linreg(n, x.data(), y.data(), l.xMean, l.yMean, l.slope, l.intercept, l.slopeVar, l.interceptVar, l.sxTerm,
                  l.r, l.rms, l.chi2);
}

} // namespace

TEST(Regression, LinregExactAndDegenerateLines)
{
    struct
    {
        std::vector<double> x, y;
        int count;
        double slope, intercept, r;
    } cases[] = {
        {{0, 1, 2}, {1, 3, 5}, 3, 2, 1, 1},
        {{0, miss, 1, 2}, {1, 7, 3, 5}, 3, 2, 1, 1}, // a missing x is not counted
        {{0, 1, 2, 3}, {4, 2, miss, -2}, 3, -2, 4, -1}, // nor a missing y
        {{2, 2}, {1, 3}, 0, 0, 0, 0}, // equal x: singular
        {{5}, {1}, 0, 0, 0, 0},
        {{0, 1, 2}, {3, 3, 3}, 3, 0, 3, 0}, // y does not vary: r is 0, not NaN
    };
    for (const auto& c : cases) {
        Line l {};
        EXPECT_EQ(fitLine(c.x, c.y, l), c.count) << c.x.size();
        EXPECT_NEAR(l.slope, c.slope, 1e-12);
        EXPECT_NEAR(l.intercept, c.intercept, 1e-12);
        EXPECT_NEAR(l.r, c.r, 1e-12);
        EXPECT_NEAR(l.rms, 0, 1e-12);
        EXPECT_NEAR(l.chi2, 0, 1e-12);
        if (c.count == 0) {
            EXPECT_EQ(l.slopeVar + l.interceptVar + l.sxTerm, 0);
        }
    }
}

TEST(Regression, LinregStatistics)
{
    // Four points about y = x: residuals +-0.5 with the line through their means.
    const std::vector<double> x = {0, 1, 2, 3}, y = {0.5, 0.5, 2.5, 2.5};
    Line l {};
    ASSERT_EQ(fitLine(x, y, l), 4);
    EXPECT_DOUBLE_EQ(l.xMean, 1.5);
    EXPECT_DOUBLE_EQ(l.yMean, 1.5);
    EXPECT_NEAR(l.slope, 0.8, 1e-12);
    EXPECT_NEAR(l.intercept, 0.3, 1e-12);
    // D = S Sxx - Sx^2 = 4 * 14 - 36 = 20
    EXPECT_NEAR(l.slopeVar, 4.0 / 20, 1e-12);
    EXPECT_NEAR(l.interceptVar, 14.0 / 20, 1e-12);
    EXPECT_NEAR(l.sxTerm, 6.0 / 20, 1e-12);
    // residuals 0.2, -0.6, 0.6, -0.2
    EXPECT_NEAR(l.rms, std::sqrt(0.8 / 4), 1e-12);
    EXPECT_NEAR(l.chi2, 0.8 / 2, 1e-12);
    EXPECT_NEAR(l.r, 4 / std::sqrt(5.0 * 4), 1e-12);

    // Weights: a point with a huge sigma hardly counts; chi2 uses the residuals over sigma.
    const std::vector<double> xw = {0, 1, 2, 3}, yw = {1, 3, 5, 100};
    const double sigma[] = {1, 1, 1, 1e6};
    ASSERT_EQ(fitLine(xw, yw, l, sigma), 4);
    EXPECT_NEAR(l.slope, 2, 1e-6);
    EXPECT_NEAR(l.intercept, 1, 1e-6);
    const double sigma2[] = {2, 2, 2, 2};
    ASSERT_EQ(fitLine(x, y, l, sigma2), 4);
    EXPECT_NEAR(l.slope, 0.8, 1e-12);
    EXPECT_NEAR(l.chi2, 0.8 / 4 / 2, 1e-12);
    EXPECT_NEAR(l.slopeVar, 1 / 1.25, 1e-12); // S = 1, Sx = 1.5, Sxx = 3.5
}

TEST(Regression, LinestOnALine)
{
    // Points on y = 3x - 1 (with a duplicate x and missing entries): every estimate lies on the line.
    const std::vector<double> x = {4, 0, 1, 2, 2, 3, miss, 5, 6};
    const std::vector<double> y = {11, -1, 2, 4, 6, 8, 100, 14, miss};
    const double targets[] = {-3, 0, 0.5, 2.5, 4, 5, 9, 30};
    const int m = 8;
    double estimates[m], spreads[m], xMin = 0, xMax = 0;
    int first = 0, last = 0;
    ASSERT_EQ(linest(static_cast<int>(x.size()), x.data(), y.data(), miss, m, targets, estimates, spreads, xMin, xMax,
                     first, last),
              0);
    EXPECT_EQ(xMin, 0);
    EXPECT_EQ(xMax, 5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 5);
    for (int i = 0; i < m; ++i) {
        if (estimates[i] == miss)
            continue;
        EXPECT_NEAR(estimates[i], 3 * targets[i] - 1, 1e-9) << targets[i];
        EXPECT_GT(spreads[i], 0);
    }
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(estimates[i], miss) << targets[i];

    // A single target far outside the data gets the end window's line.
    const double far[] = {100};
    double est, spr;
    ASSERT_EQ(linest(static_cast<int>(x.size()), x.data(), y.data(), miss, 1, far, &est, &spr, xMin, xMax, first, last),
              0);
    EXPECT_NEAR(est, 299, 1e-9);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, -2);
    // Mean distance over the window's last two points, the width being 1 for a single target.
    EXPECT_NEAR(spr, (96 + 95) / 2.0, 1e-9);
}

TEST(Regression, LinestMergesEqualXAndRefusesTooFewPoints)
{
    // Three equal x: ((y1 + y2) / 2 + y3) / 2 at x = 1; the line through (0, 0) and (1, 2.5).
    const double x[] = {1, 0, 1, 1}, y[] = {2, 0, 4, 2};
    const double t[] = {0.5};
    double est, spr, xMin, xMax;
    int first, last;
    ASSERT_EQ(linest(4, x, y, miss, 1, t, &est, &spr, xMin, xMax, first, last), 0);
    EXPECT_NEAR(est, 1.25, 1e-12);

    struct
    {
        std::vector<double> x, y;
    } refused[] = {
        {{1}, {2}},
        {{1, 2}, {3, miss}},
        {{2, 2, 2}, {1, 2, 3}},
        {{miss, 1, 3}, {1, miss, 2}},
    };
    for (const auto& c : refused) {
        est = 5;
        spr = 5;
        EXPECT_EQ(linest(static_cast<int>(c.x.size()), c.x.data(), c.y.data(), miss, 1, t, &est, &spr, xMin, xMax,
                         first, last),
                  1);
        EXPECT_EQ(est, miss);
        EXPECT_EQ(spr, 1e10);
        EXPECT_EQ(first, -1);
        EXPECT_EQ(last, -2);
    }
}

TEST(Regression, LinestGivesTheSameEstimatesInAnyOrderOfThePoints)
{
    // An ascending profile is taken in its own order, any other sorted first: both give the same bits.
    std::vector<double> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(i * 2.5);
        y.push_back(std::sin(i * 0.7) + 0.01 * i);
    }
    std::vector<double> xr(x.rbegin(), x.rend()), yr(y.rbegin(), y.rend());
    const std::vector<double> t = {-3, 0, 1.2, 17, 50.5, 97.5, 104};
    const int m = static_cast<int>(t.size());
    std::vector<double> est(m), spr(m), estR(m), sprR(m);
    double xMin, xMax, xMinR, xMaxR;
    int first, last, firstR, lastR;
    ASSERT_EQ(linest(40, x.data(), y.data(), miss, m, t.data(), est.data(), spr.data(), xMin, xMax, first, last), 0);
    ASSERT_EQ(linest(40, xr.data(), yr.data(), miss, m, t.data(), estR.data(), sprR.data(), xMinR, xMaxR, firstR,
                     lastR),
              0);
    EXPECT_EQ(est, estR);
    EXPECT_EQ(spr, sprR);
    EXPECT_EQ(first, firstR);
    EXPECT_EQ(last, lastR);
    EXPECT_NE(est[3], miss);
}

// The window of each target is found from the last one's: targets in order, in reverse and shuffled (where the
// searches start far off) give each target the same bits, and those of the target asked alone with the same
// neighbours.
TEST(Regression, LinestFindsTheSameWindowsInAnyOrderOfTheTargets)
{
    std::vector<double> x, y;
    for (int i = 0; i < 300; ++i) {
        x.push_back(i * (1 + 0.3 * std::sin(i * 0.1)));
        y.push_back(std::cos(i * 0.05) + 0.001 * i);
    }
    std::vector<double> t;
    for (int i = -5; i < 320; ++i)
        t.push_back(i * 1.07);
    const int m = static_cast<int>(t.size());
    auto run = [&](const std::vector<double>& targets) {
        std::vector<double> est(targets.size()), spr(targets.size());
        double xMin, xMax;
        int first, last;
        EXPECT_EQ(linest(300, x.data(), y.data(), miss, m, targets.data(), est.data(), spr.data(), xMin, xMax, first,
                         last),
                  0);
        return std::make_pair(est, spr);
    };
    const auto ordered = run(t);
    std::vector<double> reversed(t.rbegin(), t.rend());
    const auto backwards = run(reversed);
    // Shuffled in blocks of three, so that each target keeps its two neighbours (and so its window).
    std::vector<int> order;
    for (int b = 0; b + 3 <= m; b += 3)
        order.push_back(b);
    RandomSequence random(7);
    for (size_t k = order.size(); k > 1; --k)
        std::swap(order[k - 1], order[size_t(random.next()) % k]);
    for (int b : order) {
        const std::vector<double> three(t.begin() + b, t.begin() + b + 3);
        std::vector<double> est(3), spr(3);
        double xMin, xMax;
        int first, last;
        ASSERT_EQ(linest(300, x.data(), y.data(), miss, 3, three.data(), est.data(), spr.data(), xMin, xMax, first,
                         last),
                  0);
        EXPECT_EQ(est[1], ordered.first[size_t(b + 1)]) << "target " << b + 1;
    }
    for (int i = 0; i < m; ++i) {
        EXPECT_EQ(ordered.first[size_t(i)], backwards.first[size_t(m - 1 - i)]) << "target " << i;
        EXPECT_EQ(ordered.second[size_t(i)], backwards.second[size_t(m - 1 - i)]) << "target " << i;
    }
    EXPECT_NE(ordered.first[100], miss);
}

TEST(Regression, LinestEstimatesEveryTargetAsFromItsNeighboursAlone)
{
    // A target's window depends only on it and its neighbours in the list, whatever came before: the search
    // and the line carried from one target to the next must give what a fresh call over the neighbours gives.
    std::vector<double> x, y;
    for (int j = 0; j < 24; ++j) {
        x.push_back(5.0 + 2.6 * j * j);
        y.push_back(2.0 + 18.0 * std::exp(-x.back() / 600.0));
    }
    x[7] = x[6];
    y[12] = miss;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<double> grid, descending, shuffled;
    for (int i = 0; i < 100; ++i)
        grid.push_back(5.0 + i * 1495.0 / 99);
    descending.assign(grid.rbegin(), grid.rend());
    for (int i = 0; i < 100; ++i)
        shuffled.push_back(grid[size_t((i * 37 + 11) % 100)]);
    const struct
    {
        const char* what;
        std::vector<double> targets;
    } cases[] = {{"ascending grid", grid},
                 {"descending grid", descending},
                 {"shuffled grid", shuffled},
                 {"outside the points and repeated", {-100, -100, 0, 5, 5, 1500, 1502.5, 3000, 3000}},
                 {"NaN and infinities", {10, nan, 20, 30, inf, 40, -inf, 50, nan, nan, 60}},
                 {"two targets", {100, 900}}};
    const int n = int(x.size());
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& c : cases) {
        const int m = int(c.targets.size());
        std::vector<double> est(static_cast<size_t>(m)), spr(static_cast<size_t>(m));
        double xMin, xMax;
        int first, last;
        ASSERT_EQ(
            linest(n, x.data(), y.data(), miss, m, c.targets.data(), est.data(), spr.data(), xMin, xMax, first, last),
            0);
        for (int i = 0; i < m; ++i) {
            const int from = std::max(0, i - 1), to = std::min(m - 1, i + 1);
            double e[3], s[3], lo, hi;
            int f, l;
            linest(n, x.data(), y.data(), miss, to - from + 1, c.targets.data() + from, e, s, lo, hi, f, l);
            EXPECT_TRUE(same(est[size_t(i)], e[i - from]) && same(spr[size_t(i)], s[i - from]))
                << c.what << ", target " << i << " (" << c.targets[size_t(i)] << "): " << est[size_t(i)] << ", "
                << spr[size_t(i)] << " against " << e[i - from] << ", " << s[i - from];
        }
    }
}

TEST(Regression, LinestSmoothsNoisyData)
{
    // Alternating noise about y = x averages out over the local windows.
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
        x.push_back(i);
        y.push_back(i + (i % 2 ? 1 : -1));
    }
    std::vector<double> t, est(11), spr(11);
    for (int i = 0; i <= 10; ++i)
        t.push_back(10 * i);
    double xMin, xMax;
    int first, last;
    ASSERT_EQ(linest(101, x.data(), y.data(), miss, 11, t.data(), est.data(), spr.data(), xMin, xMax, first, last), 0);
    for (int i = 1; i < 10; ++i) {
        EXPECT_NEAR(est[i], t[i], 0.2) << t[i];
        EXPECT_NEAR(spr[i], 110.0 / 21 / 20, 1e-12) << t[i]; // mean |x - t| over the window, over its width 20
    }
}

TEST(Regression, LocalLinearEstimatorGivesLinestsSingleEstimates)
{
    // Uneven, unsorted points with a repeated x, missing values and a gap wider than the windows.
    RandomSequence random(7);
    std::vector<double> x, y;
    for (int i = 0; i < 300; ++i) {
        const double at = i < 150 ? i * 0.7 : 400 + i * 1.3;
        x.push_back(at + random.next() / 2147483647.0 * 0.5);
        y.push_back(std::sin(at / 40) * 10 + random.next() / 2147483647.0);
    }
    x[10] = x[11];
    y[20] = miss;
    x[30] = miss;
    std::swap(x[5], x[250]);
    const int n = int(x.size());
    const LocalLinearEstimator estimator(n, x.data(), y.data(), miss);
    ASSERT_TRUE(estimator.usable());
    double lo = 0, hi = 0;
    int first = 0, last = 0;
    for (double t : {-50.0, 0.0, 3.3, x[10], 104.6, 200.0, 300.0, 555.5, 790.0, 1000.0}) {
        double estimate = 0, spread = 0;
        linest(n, x.data(), y.data(), miss, 1, &t, &estimate, &spread, lo, hi, first, last);
        EXPECT_EQ(estimator.estimate(t), estimate) << t;
    }
    EXPECT_EQ(estimator.xMin(), lo);
    EXPECT_EQ(estimator.xMax(), hi);
    // Too few distinct points.
    const std::vector<double> same = {2, 2, miss};
    const LocalLinearEstimator none(3, same.data(), same.data(), miss);
    EXPECT_FALSE(none.usable());
    EXPECT_EQ(none.estimate(2), miss);
}

TEST(Regression, PolyFitValAndZero)
{
    const double x[] = {-1, 0, 2}, y[] = {6, 1, 3}; // y = 2x^2 - 3x + 1
    double c[3] = {9, 9, 9};
    ASSERT_TRUE(polyFit(2, c, 3, x, y, nullptr));
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], -3, 1e-12);
    EXPECT_NEAR(c[2], 2, 1e-12);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(polyVal(2, c, x[i]), y[i], 1e-12);
    EXPECT_NEAR(polyZero(2, c, 0), 0.5, 1e-8);
    EXPECT_NEAR(polyZero(2, c, 3), 1, 1e-8);

    // Too few distinct points (a missing one skipped): false, coefficients unchanged.
    const double x2[] = {0, 1, miss, 1}, y2[] = {1, 2, 3, 2};
    double d[3] = {7, 8, 9};
    EXPECT_FALSE(polyFit(2, d, 4, x2, y2, nullptr));
    EXPECT_EQ(d[0], 7);
    EXPECT_EQ(d[2], 9);

    // Weights pull the straight line towards the well-measured points.
    const double xs[] = {0, 1, 2}, ys[] = {0, 1, 5}, sigma[] = {1, 1, 1000};
    double line[2];
    ASSERT_TRUE(polyFit(1, line, 3, xs, ys, sigma));
    EXPECT_NEAR(line[0], 0, 1e-5);
    EXPECT_NEAR(line[1], 1, 1e-5);

    // No real root: the search gives up with the missing value.
    const double noRoot[] = {1, 0, 1};
    EXPECT_EQ(polyZero(2, noRoot, 0.3), miss);
    EXPECT_EQ(polyZero(2, noRoot, 0), miss); // zero derivative
    EXPECT_EQ(polyZero(2, c, 0.5), 0.5);
}

TEST(Regression, PlaneFit)
{
    struct
    {
        std::vector<double> x, y, z;
        bool ok;
        double a, b, c;
    } cases[] = {
        {{0, 1, 0, 1, 2}, {0, 0, 1, 1, 3}, {5, 7, 2, 4, 0}, true, 2, -3, 5},
        {{4, 4, 4}, {0, 1, 2}, {1, 3, 5}, true, 0, 2, 1}, // constant x
        {{0, 1, 2}, {3, 3, 3}, {1, 0, -1}, true, -1, 0, 1}, // constant y
        {{1, 1, 1}, {2, 2, 2}, {1, 2, 6}, false, 0, 0, 3}, // a single position: the mean
        {{0, 1, 2}, {0, 1, 2}, {0, 1, 5}, false, 0, 0, 2}, // collinear positions
    };
    for (const auto& t : cases) {
        double a = 9, b = 9, c = 9;
        EXPECT_EQ(planeFit(static_cast<int>(t.x.size()), t.x.data(), t.y.data(), t.z.data(), a, b, c), t.ok);
        EXPECT_NEAR(a, t.a, 1e-9) << t.z[0];
        EXPECT_NEAR(b, t.b, 1e-9) << t.z[0];
        EXPECT_NEAR(c, t.c, 1e-9) << t.z[0];
    }
}

TEST(Regression, AutoLengthScales)
{
    // A regular 10 x 10 lattice on a 20 x 20 grid over the same area: neighbours are two cells away.
    std::vector<double> x, y, z;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            x.push_back(i);
            y.push_back(j);
            z.push_back(i + j);
        }
    double lx = 0, ly = 0;
    std::srand(5);
    const int before = std::rand();
    std::srand(5);
    autoLengthScales(100, x.data(), y.data(), z.data(), 0, 10, 20, 0, 10, 20, lx, ly);
    EXPECT_EQ(std::rand(), before); // the process-wide generator is left alone
    EXPECT_GE(lx, 0.1);
    EXPECT_LE(lx, 25);
    EXPECT_GT(lx, 3);
    EXPECT_GT(ly, 3);
    double lx2, ly2;
    autoLengthScales(100, x.data(), y.data(), z.data(), 0, 10, 20, 0, 10, 20, lx2, ly2);
    EXPECT_EQ(lx, lx2);
    EXPECT_EQ(ly, ly2);

    // Columns far apart in x, dense in y: the ratio passes 5 and both scales are averaged.
    std::vector<double> xa, ya, za;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= 200; ++j) {
            xa.push_back(50 * i);
            ya.push_back(0.5 * j);
            za.push_back(1);
        }
    autoLengthScales(static_cast<int>(xa.size()), xa.data(), ya.data(), za.data(), 0, 100, 20, 0, 100, 20, lx, ly);
    EXPECT_EQ(lx, ly);
    EXPECT_GT(lx, 0.1);

    // Nothing usable: the call ends with the smallest scales.
    const double mx[] = {miss, miss}, my[] = {1, 2}, mz[] = {1, 1};
    autoLengthScales(2, mx, my, mz, 0, 1, 10, 0, 1, 10, lx, ly);
    EXPECT_EQ(lx, 0.1);
    EXPECT_EQ(ly, 0.1);
    // Only the last position is usable and the draw rarely reaches it: still ends.
    const double lastX[] = {miss, 0.5}, lastY[] = {miss, 0.5};
    autoLengthScales(2, lastX, lastY, mz, 0, 1, 10, 0, 1, 10, lx, ly);
    EXPECT_GE(lx, 0.1);
    EXPECT_LE(lx, 25);
    autoLengthScales(0, nullptr, nullptr, nullptr, 0, 1, 10, 0, 1, 10, lx, ly);
    EXPECT_EQ(lx, 0.1);
}

TEST(Regression, Covariance)
{
    EXPECT_DOUBLE_EQ(covariance(1, 1, 2, 2, 3, 1, 1), 3);
    EXPECT_DOUBLE_EQ(covariance(0, 2, 0, 3, 2, 2, 3), 2 * std::exp(-2.0));
}
