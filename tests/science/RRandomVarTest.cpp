#include "science/RRandomVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double miss = -1e10;
}

TEST(RRandomVar, SmallSamples)
{
    struct
    {
        const char* what;
        int count;
        double values[5];
        int n;
        double mean, variance, sd, min, max, median;
    } cases[] = {
        {"four values", 4, {1, 2, 3, 4}, 4, 2.5, 5.0 / 3.0, std::sqrt(5.0 / 3.0), 1, 4, 2.5},
        {"missing inside", 5, {5, 1, miss, 4, 3}, 4, 3.25, 35.0 / 12.0, std::sqrt(35.0 / 12.0), 1, 5, 3.5},
        {"with missing", 3, {7, miss, 3}, 2, 5, 8, std::sqrt(8.0), 3, 7, 5},
        {"three odd", 3, {9, 1, 4}, 3, 14.0 / 3.0, 49.0 / 3.0, std::sqrt(49.0 / 3.0), 1, 9, 4},
        // Equal values: variance 0 has no deviation to report.
        {"all equal", 3, {2, 2, 2}, 3, 2, 0, miss, 2, 2, 2},
        {"single", 2, {miss, 6}, 1, 6, miss, miss, 6, 6, 6},
        {"all missing", 2, {miss, miss}, 0, miss, miss, miss, 1e99, -1e99, miss},
        {"empty", 0, {}, 0, miss, miss, miss, 1e99, -1e99, miss},
        {"negative count", -3, {1, 2, 3}, 0, miss, miss, miss, 1e99, -1e99, miss},
        // Values beyond the starting extremes still count; the minimum cannot drop below its start.
        {"huge", 2, {1e100, 2e100}, 2, 1.5e100, 0.5e200, std::sqrt(0.5e200), 1e99, 2e100, 1.5e100},
    };
    // Relative comparison: the one-pass sums round at the largest magnitudes.
    auto near = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-13 * std::fabs(b); };
    for (auto& c : cases) {
        RRandomVar r(c.count, c.values, miss);
        EXPECT_EQ(r.nonMissValueCount(), c.n) << c.what;
        EXPECT_DOUBLE_EQ(r.mean(), c.mean) << c.what;
        EXPECT_PRED2(near, r.variance(), c.variance) << c.what;
        EXPECT_PRED2(near, r.standardDeviation(), c.sd) << c.what;
        int n = -7;
        double mean = 0, sd = 0, min = 0, max = 0;
        r.properties(n, mean, sd, min, max);
        EXPECT_EQ(n, c.n) << c.what;
        EXPECT_DOUBLE_EQ(mean, c.mean) << c.what;
        EXPECT_PRED2(near, sd, c.sd) << c.what;
        EXPECT_EQ(min, c.min) << c.what;
        EXPECT_EQ(max, c.max) << c.what;
        EXPECT_DOUBLE_EQ(r.median(nullptr, nullptr), c.median) << c.what;
        // The median alone, on a fresh object that never evaluated.
        RRandomVar fresh(c.count, c.values, miss);
        EXPECT_DOUBLE_EQ(fresh.median(nullptr, nullptr), c.median) << c.what;
    }
}

TEST(RRandomVar, MedianBuffersAndCaching)
{
    double values[] = {7, miss, 3};
    RRandomVar r(3, values, miss);
    double sorted[3] = {0, 0, 0};
    int index[3] = {-5, -5, -5};
    EXPECT_EQ(r.median(sorted, index), 5.0);
    EXPECT_EQ(sorted[0], 7.0);
    EXPECT_EQ(sorted[1], 3.0);
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], 0);

    // The second call serves the cache and leaves fresh buffers alone, even after the data changed.
    values[0] = 100;
    double sorted2[3] = {-1, -1, -1};
    int index2[3] = {-1, -1, -1};
    EXPECT_EQ(r.median(sorted2, index2), 5.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sorted2[i], -1.0);
        EXPECT_EQ(index2[i], -1);
    }

    // The one-pass results are cached the same way.
    RRandomVar s(3, values, miss);
    EXPECT_EQ(s.mean(), 51.5);
    values[2] = 0;
    EXPECT_EQ(s.mean(), 51.5);
    EXPECT_EQ(s.nonMissValueCount(), 2);
}

TEST(RRandomVar, SortIndexOrdersLongerSamples)
{
    double values[] = {5, miss, -2, 8, 8, 0.5, miss, 3, -7, 11};
    RRandomVar r(10, values, miss);
    double sorted[10];
    int index[10];
    EXPECT_EQ(r.median(sorted, index), 4.0);
    const double ascending[] = {-7, -2, 0.5, 3, 5, 8, 8, 11};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sorted[index[i]], ascending[i]) << i;
}

// Equal values keep their order in the index, as in every sort of the program.
TEST(RRandomVar, EqualValuesKeepTheirOrder)
{
    double values[] = {2, 2, miss, 2, 2};
    RRandomVar r(5, values, miss);
    double sorted[5];
    int index[5];
    EXPECT_EQ(r.median(sorted, index), 2.0);
    const int expected[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(index[i], expected[i]) << i;
}

TEST(RRandomVar, NanIsNotMissing)
{
    double values[] = {1, std::numeric_limits<double>::quiet_NaN(), 3};
    RRandomVar r(3, values, miss);
    EXPECT_EQ(r.nonMissValueCount(), 3);
    EXPECT_TRUE(std::isnan(r.mean()));
    EXPECT_TRUE(std::isnan(r.variance()));
    EXPECT_EQ(r.standardDeviation(), miss);

    // A positive missing marker must not turn an unset variance into a deviation.
    double single[] = {4, 1e10};
    RRandomVar p(2, single, 1e10);
    EXPECT_EQ(p.variance(), 1e10);
    EXPECT_EQ(p.standardDeviation(), 1e10);
}
