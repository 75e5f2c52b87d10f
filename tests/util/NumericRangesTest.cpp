/*
 * Table-driven checks of numeric helpers: comparing and widening ranges, axis scaling, truncation,
 * binning, index sorting, extremes, nearest points, interpolation, moving averages and stretched
 * grids. Most tests walk a list of inputs with expected results and print the input when one
 * fails. Missing values, NaN, infinities, empty input and null arrays run through the cases,
 * because the helpers report such input through marker results such as miss or -1. The moving
 * average is also compared with itself, on the same points in shuffled and in sorted order.
 */
#include "util/NumericRanges.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {
const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double miss = QEL::missDOUBLE;
} // namespace

TEST(NumericRanges, IsDifferent)
{
    // The tolerance is relative for large values: 1 in 1e6 stays within 1e-6, while 1.01 does not.
    // Two tiny values still count as equal, although 0 and 1e-300 differ by their whole size. NaN
    // and infinity count as different even from themselves.
    struct
    {
        double a, b, tolerance;
        bool expected;
    } cases[] = {
        {1.0, 1.0 + 1e-10, 1e-9, false},
        {0, 1e-300, 1e-9, false},
        {1, 2, 1e-9, true},
        {NaN, NaN, 1, true},
        {Inf, Inf, 1, true},
        {-Inf, 1, 1, true},
        {1e6, 1e6 + 1, 1e-6, false},
        {1e6, 1e6 + 1.01, 1e-6, true},
        {-5, 5, 1.9, true},
        {-5, 5, 2, false}, // 10/5 is not above 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDifferent(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b << " " << c.tolerance;
}

TEST(NumericRanges, ValidateRange)
{
    // Only a range of zero width is widened, symmetrically about its value. The half width is
    // 0.001 at 0, 0.5 at 5 and 1 at 100, so it does not simply grow in proportion.
    struct
    {
        double lo, hi;
        bool widened;
        double newLo, newHi;
    } cases[] = {
        {5, 5, true, 4.5, 5.5}, {0, 0, true, -0.001, 0.001}, {100, 100, true, 99, 101},
        {0, 1, false, 0, 1},    {NaN, NaN, false, NaN, NaN}, {-100, -100, true, -101, -99},
    };
    for (const auto& c : cases) {
        double lo = c.lo, hi = c.hi;
        EXPECT_EQ(validateRange(lo, hi), c.widened) << c.lo;
        // NaN never equals NaN, so the comparisons below would fail; for this case only the return
        // value counts.
        if (std::isnan(c.lo))
            continue;
        EXPECT_DOUBLE_EQ(lo, c.newLo) << c.lo;
        EXPECT_DOUBLE_EQ(hi, c.newHi) << c.lo;
    }
}

TEST(NumericRanges, AutoScale)
{
    // Limits move outwards to round steps: -3.3..7.1 becomes -4..8 with steps of 1 and 2. A
    // descending range keeps its direction and gets negative steps, and equal limits are widened
    // first, 10 becoming 9..11.
    struct
    {
        double lo, hi;
        double first, last, firstMajor, minor, major;
    } cases[] = {
        {0, 37, 0, 40, 0, 5, 10},        {0, 1000, 0, 1000, 0, 100, 200},          {10, 10, 9, 11, 9, 0.25, 0.5},
        {100, 0, 100, 0, 100, -10, -20}, {-1e10, 5, miss, 1e10, miss, 1e10, 1e10}, {-3.3, 7.1, -4, 8, -2, 1, 2},
    };
    for (const auto& c : cases) {
        double first, last, firstMajor, minor, major;
        autoScale(c.lo, c.hi, first, last, firstMajor, minor, major);
        EXPECT_DOUBLE_EQ(first, c.first) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(last, c.last) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(firstMajor, c.firstMajor) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(minor, c.minor) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(major, c.major) << c.lo << ".." << c.hi;
    }
}

TEST(NumericRanges, SmallHelpers)
{
    // Both bounds are inside the range; a value beyond them gives the last argument. NaN passes
    // through unchanged.
    EXPECT_EQ(boundedValue(5.0, 0.0, 5.0, -1.0), 5.0);
    EXPECT_EQ(boundedValue(5.5, 0.0, 5.0, -1.0), -1.0);
    EXPECT_TRUE(std::isnan(boundedValue(NaN, 0.0, 5.0, -1.0)));
    EXPECT_EQ(boundedValue(7, 0, 5, -1), -1);
    EXPECT_EQ(boundedValue(short(3), short(0), short(5), short(-1)), 3);

    QList<double> list {1, 2, miss};
    // Each value v becomes (v - 1) * 2 + 10, so 1 gives 10 and 2 gives 12. The missing value is
    // converted like any other number.
    convertListValues(&list, 2, 10, 1);
    EXPECT_EQ(list, (QList<double> {10, 12, (miss - 1) * 2 + 10}));

    struct
    {
        // The result takes the sign of the first operand, keeps fractions and is 0 for a zero
        // divisor. The 1e10 case would not fit a 32-bit integer on the way.
        double a, b, expected;
    } mods[] = {{7, 3, 1}, {-7, 3, -1}, {7, -3, 1}, {0, 3, 0}, {7, 0, 0}, {5.5, 2, 1.5}, {1e10, 3, 1}};
    for (const auto& c : mods)
        EXPECT_DOUBLE_EQ(FORTRAN_mod(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(NumericRanges, TruncationIntoThe32BitRange)
{
    // The range applies to the truncated value: 2147483647.9 still gives the largest int, while
    // 2147483648.0 gives the fallback -9. The smallest int is written as -2147483647 - 1 because
    // 2147483648 itself is not an int literal.
    const struct
    {
        double value;
        int expected;
    } cases[] = {{2.999, 2},         {-2.999, -2},         {0.5, 0},        {2147483647.9, 2147483647},
                 {-2147483648.9, -2147483647 - 1},         {2147483648.0, -9}, {-2147483649.0, -9},
                 {1e300, -9},        {Inf, -9},            {-Inf, -9},      {std::nan(""), -9}};
    for (const auto& c : cases)
        EXPECT_EQ(truncatedInt(c.value, -9), c.expected) << c.value;
}

TEST(NumericRanges, FindBinAndIndex)
{
    const double descending[] = {10, 5, 0};
    const double ascending[] = {0, 5, 10, 20};
    // n edges bound n - 1 bins, in either direction. An inner edge belongs to the bin that starts
    // there, so 5 in the ascending edges gives bin 1, but the final edge still counts in the last
    // bin: 20 gives 2. Values outside and NaN give -1.
    struct
    {
        const double* edges;
        int n;
        double x;
        int expected;
    } cases[] = {
        {descending, 3, 7, 0},   {descending, 3, 0, 1},   {descending, 3, 11, -1}, {descending, 3, 10, 0},
        {ascending, 4, 5, 1},    {ascending, 4, 20, 2},   {ascending, 4, 0, 0},    {ascending, 4, -0.1, -1},
        {ascending, 4, NaN, -1}, {ascending, 4, 19.9, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findBin(c.edges, c.n, c.x), c.expected) << c.x;

    const double values[] = {NaN, 1.0, 2.0, 3.0};
    // The tolerance is not an absolute distance: 2.01 is 0.01 away from 2, yet matches with 1 and
    // not with 0.1. That fits a percentage, which allows 0.02 and 0.002 here. The leading NaN
    // matches nothing.
    EXPECT_EQ(findIndex(values, 4, 2.01, 1), 2);
    EXPECT_EQ(findIndex(values, 4, 2.01, 0.1), QEL::missINT32);
    EXPECT_EQ(findIndex(values, 4, 3.0, 0), 3);
    EXPECT_EQ(findIndex(nullptr, 4, 3.0, 0), QEL::missINT32);
    EXPECT_EQ(findIndex(values, 0, 1.0, 0), QEL::missINT32);
}

TEST(NumericRanges, BinCounting)
{
    const double values[] = {0, 1.9, 2, 10, 10.5, -0.1, NaN, 9.99};
    double centres[5], counts[5];
    int first, last;
    // Five bins of width 2 cover 0..10. The values 0 and 1.9 fall in the first, 2 opens the
    // second, and 9.99 and the upper limit 10 share the last; 10.5, -0.1 and NaN are not counted.
    doBinCounting(values, 8, 0, 10, 5, centres, counts, first, last);
    const double expectedCounts[] = {2, 1, 0, 0, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(centres[i], 1 + 2 * i);
        EXPECT_EQ(counts[i], expectedCounts[i]) << i;
    }
    // These are the first and last bins that hold a value; empty bins may lie between them.
    // Without any values both are -1.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
    doBinCounting(values, 0, 0, 10, 5, centres, counts, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

TEST(NumericRanges, IndexSortOrdersAscending)
{
    const std::vector<std::vector<double>> inputs
        = {{3}, {2, 1}, {5, 1, 4, 1, 3, 9, 2, 6}, {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}, {2, 2, 2}};
    for (const auto& values : inputs) {
        const int n = static_cast<int>(values.size());
        // Filled with -1 so that an entry the sort leaves unwritten fails the range check below.
        std::vector<int> index(n, -1);
        indexx(n, values.data(), index.data());
        std::vector<bool> seen(n, false);
        for (int i = 0; i < n; ++i) {
            // This must stop the test on failure, since the entry is used as a subscript right
            // after. Together with the seen flags it proves that the result is a permutation.
            ASSERT_TRUE(index[i] >= 0 && index[i] < n);
            EXPECT_FALSE(seen[index[i]]);
            seen[index[i]] = true;
            if (i > 0) {
                EXPECT_LE(values[index[i - 1]], values[index[i]]);
            }
        }
    }
    // Equal values keep their input order, also among unequal ones and in long runs; NaN comes last.
    const struct
    {
        std::vector<double> values;
        std::vector<int> order;
    } stable[] = {
        {{1, 1, 1}, {0, 1, 2}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {{2, 1, 2, 1, 2, 1}, {1, 3, 5, 0, 2, 4}},
        {{5, NaN, 3, 5, NaN, 3}, {2, 5, 0, 3, 1, 4}},
        {{1e10, 4, 1e10, 4}, {1, 3, 0, 2}},
    };
    for (const auto& c : stable) {
        std::vector<int> index(c.values.size(), -1);
        indexx(int(c.values.size()), c.values.data(), index.data());
        EXPECT_EQ(index, c.order);
    }
}

TEST(NumericRanges, MinimumAndMaximum)
{
    const double d[] = {miss, 3, -2, miss, 7};
    double dmin, dmax;
    // The return value counts the entries that are not missing, here 3, -2 and 7.
    EXPECT_EQ(mimaex(5, d, miss, dmin, dmax), 3);
    EXPECT_EQ(dmin, -2);
    EXPECT_EQ(dmax, 7);
    const double allMissing[] = {miss, miss};
    // With nothing but missing values the range is -1e10..1e10, but a null array gives the
    // inverted range 1e10..-1e10. Callers should test the count before using the limits.
    EXPECT_EQ(mimaex(2, allMissing, miss, dmin, dmax), 0);
    EXPECT_EQ(dmin, -1e10);
    EXPECT_EQ(dmax, 1e10);
    // The cast gives the null pointer an element type, which a bare nullptr lacks.
    EXPECT_EQ(mimaex(2, static_cast<const double*>(nullptr), miss, dmin, dmax), 0);
    EXPECT_EQ(dmin, 1e10);
    EXPECT_EQ(dmax, -1e10);

    // A caller's own missing value does not become the starting maximum.
    const double negative[] = {-5, -3, 0};
    EXPECT_EQ(mimaex(3, negative, 0.0, dmin, dmax), 2);
    EXPECT_EQ(dmax, -3);

    const int ints[] = {4, QEL::missINT32, -9};
    int imin, imax;
    EXPECT_EQ(mimaex(3, ints, QEL::missINT32, imin, imax), 2);
    EXPECT_EQ(imin, -9);
    EXPECT_EQ(imax, 4);
    EXPECT_EQ(mimaex(0, ints, QEL::missINT32, imin, imax), 0);
    EXPECT_EQ(imin, -2147483646);
    EXPECT_EQ(imax, 2147483646);

    const float floats[] = {1.5f, -1e10f};
    float fmin, fmax;
    EXPECT_EQ(mimaex(2, floats, QEL::missFLOAT, fmin, fmax), 1);
    EXPECT_EQ(fmin, 1.5f);
    EXPECT_EQ(fmax, 1.5f);

    const double steps[] = {1, miss, 4, 0, 4, 0};
    double meanStep, min, max;
    int minIndex, maxIndex;
    // Missing entries are skipped, so the steps run 1 to 4, 4 to 0, 0 to 4 and 4 to 0, with a mean
    // of 15 / 4 = 3.75. The indexes still count the missing entry, and among equal extremes the
    // first one is reported.
    EXPECT_EQ(myMinMax(6, steps, miss, meanStep, minIndex, min, maxIndex, max), 5);
    EXPECT_DOUBLE_EQ(meanStep, (3 + 4 + 4 + 4) / 4.0);
    EXPECT_EQ(minIndex, 3);
    EXPECT_EQ(maxIndex, 2);
    EXPECT_EQ(myMinMax(2, allMissing, miss, meanStep, minIndex, min, maxIndex, max), 0);
    EXPECT_EQ(minIndex, -1);
    EXPECT_EQ(maxIndex, -1);
    EXPECT_EQ(min, -1e10);
    EXPECT_EQ(max, 1e10);
    EXPECT_EQ(meanStep, 0);
}

TEST(NumericRanges, NearestPoint)
{
    const double xs[] = {0, 10, 10, 0};
    const double ys[] = {0, 0, 1, 1};
    EXPECT_EQ(nearestPoint(9, 0.4, xs, ys, 4, 1, 1), 1);
    const double ax[] = {0, 3}, ay[] = {0, 10};
    EXPECT_EQ(nearestPoint(2, 0, ax, ay, 2, 1, 1), 0);
    // Distances are divided by the scales: the second point is then 1 away in x and 0.1 in y,
    // closer than the first at 2. A zero scale or an empty set gives -1.
    EXPECT_EQ(nearestPoint(2, 0, ax, ay, 2, 1, 100), 1); // a large y scale makes y matter little
    EXPECT_EQ(nearestPoint(5, 0.5, xs, ys, 4, 1, 1), 0); // all equally close: the first wins
    EXPECT_EQ(nearestPoint(5, 0.5, xs, ys, 4, 0, 1), -1);
    EXPECT_EQ(nearestPoint(5, 0.5, xs, ys, 0, 1, 1), -1);
    const float fx[] = {0, 10};
    const float fy[] = {0, 0};
    EXPECT_EQ(nearestPoint(8, 0, fx, fy, 2, 1, 1), 1);
}

TEST(NumericRanges, Interpolation)
{
    // A target outside the table, a single-point table and a segment with a missing y all give
    // miss. At 7 the gap is not bridged from 0 to 10, because the point at 5 has no y.
    struct
    {
        std::vector<double> xs, ys;
        double x, expected;
    } cases[] = {
        {{0, 10}, {0, 100}, 2.5, 25},           {{0, 10}, {0, 100}, 10, 100}, {{0, 10}, {0, 100}, 11, miss},
        {{miss, 5, 5, 10}, {1, 2, 3, 8}, 5, 3}, // skips a missing end and a zero-width segment
        {{10, 0}, {100, 0}, 2.5, 25}, // descending table
        {{0, 5, 10}, {0, miss, 10}, 7, miss},   {{0}, {1}, 0, miss},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.xs.size());
        const double v = interpolatedValue(n, c.xs.data(), c.ys.data(), miss, c.x);
        EXPECT_DOUBLE_EQ(v, c.expected) << c.x;
    }
    const double xs[] = {0, 10}, ys[] = {0, 1}, targets[] = {5, 20};
    double results[2];
    interpolate(2, xs, ys, miss, 2, targets, results);
    EXPECT_DOUBLE_EQ(results[0], 0.5);
    EXPECT_EQ(results[1], miss);
    // One point makes no segment, so the earlier 0.5 must be overwritten with miss.
    interpolate(1, xs, ys, miss, 2, targets, results);
    EXPECT_EQ(results[0], miss);
}

TEST(NumericRanges, MovingAverage)
{
    const double xs[] = {0, 1, 2, miss};
    const double ys[] = {1, 2, 3, 100};
    const double targets[] = {1, 100, 0};
    const double widths[] = {1, 1, 0.25};
    double results[3];
    // The result counts the nodes that received a value. The node at 100 has no point in reach,
    // and the last point is ignored because its x is missing.
    EXPECT_EQ(movingAverage(4, xs, ys, miss, 3, targets, results, widths), 2);
    EXPECT_DOUBLE_EQ(results[0], 2); // symmetric weights around the middle point
    EXPECT_EQ(results[1], miss);
    // Width 0.25: the point at 1 lies at a = 12, weight exp(-12); the one at 2 (a = 24) is outside.
    EXPECT_NEAR(results[2], (1 + 2 * std::exp(-12.0)) / (1 + std::exp(-12.0)), 1e-12);
}

// Data sorted by x take the path that visits only the points inside each node's cut-off; the same
// points in any other order take the full loop. Both give the same values, with missing points, nodes
// that no point reaches and widths that reach no point.
TEST(NumericRanges, MovingAverageOfSortedDataEqualsTheFullLoop)
{
    // The fixed seed repeats the same data on each run.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    const int n = 3000;
    std::vector<double> xs(n), ys(n);
    for (int j = 0; j < n; ++j) {
        // Dense in the middle, sparse at the ends, with ties.
        const double u = uniform(random);
        xs[size_t(j)] = j % 97 == 0 ? 50.0 : 100 * u * u * (3 - 2 * u);
        ys[size_t(j)] = j % 41 == 0 ? miss : std::sin(xs[size_t(j)] / 7) + 0.1 * uniform(random);
        if (j % 113 == 0)
            xs[size_t(j)] = miss;
    }
    const int m = 120;
    std::vector<double> targets(m), widths(m);
    for (int i = 0; i < m; ++i) {
        // Nodes run from -30 to 130 while the points lie within 0..100, so narrow widths at the
        // outer nodes reach nothing.
        targets[size_t(i)] = -30 + 160.0 * i / (m - 1);
        // From a fraction of the spacing of the points to wider than their range.
        widths[size_t(i)] = std::pow(10.0, -3 + 6.0 * uniform(random));
    }
    widths[5] = 0;
    widths[6] = -1;

    std::vector<int> order(n);
    for (int j = 0; j < n; ++j)
        order[size_t(j)] = j;
    // Ties may land in any order, since points with equal x get equal weight; only rounding can
    // differ.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return xs[size_t(a)] < xs[size_t(b)]; });
    std::vector<double> sortedX(n), sortedY(n);
    for (int j = 0; j < n; ++j) {
        sortedX[size_t(j)] = xs[size_t(order[size_t(j)])];
        sortedY[size_t(j)] = ys[size_t(order[size_t(j)])];
    }
    // Missing x values sort to the front, so the windowed path has to cope with them ahead of the
    // real points.
    ASSERT_EQ(sortedX.front(), miss);

    std::vector<double> full(m), windowed(m);
    const int fullCount = movingAverage(n, xs.data(), ys.data(), miss, m, targets.data(), full.data(), widths.data());
    const int windowedCount
        = movingAverage(n, sortedX.data(), sortedY.data(), miss, m, targets.data(), windowed.data(), widths.data());
    EXPECT_EQ(windowedCount, fullCount);
    // Guards against an empty comparison: more than half the nodes need a value, and besides the
    // two with unusable widths at least one more must have none.
    EXPECT_GT(fullCount, m / 2);
    EXPECT_LT(fullCount, m - 2);
    for (int i = 0; i < m; ++i) {
        if (full[size_t(i)] == miss) {
            EXPECT_EQ(windowed[size_t(i)], miss) << i;
            continue;
        }
        // The tolerance is relative because the two paths add the points in different orders.
        EXPECT_NEAR(windowed[size_t(i)], full[size_t(i)], 1e-12 * std::fabs(full[size_t(i)])) << i;
    }
    EXPECT_EQ(full[5], miss);
    EXPECT_EQ(full[6], miss);
    EXPECT_EQ(windowed[6], miss);
}

TEST(NumericRanges, StretchedGrid)
{
    double nodes[8];
    // Nodes 2 and n - 3 sit on the limits, and two further nodes lie beyond each end with the
    // stretching continued.
    setup1DGrid(nodes, 8, 100, 200, 2);
    EXPECT_DOUBLE_EQ(nodes[2], 100);
    EXPECT_DOUBLE_EQ(nodes[5], 200);
    // Spacings 1, 2, 4, ... scaled so that nodes 2..5 (spacings 4 + 8 + 16) span 100.
    EXPECT_NEAR(nodes[3] - nodes[2], 4 * 100.0 / 28, 1e-9);
    EXPECT_NEAR(nodes[1] - nodes[0], 100.0 / 28, 1e-9);
    EXPECT_NEAR(nodes[7] - nodes[6], 64 * 100.0 / 28, 1e-9);
    // With six nodes the limits are nodes 2 and 3, so their distance shows the width given to an
    // empty range, 0.001.
    setup1DGrid(nodes, 6, 5, 5, 1);
    EXPECT_NEAR(nodes[3] - nodes[2], 0.001, 1e-12);
}
