#include "datawindows/REstimatorThread.h"
#include "datawindows/RField.h"

#include "util/QEL.h"
#include "util/RProgress.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const double m = QEL::missDOUBLE;

struct Point
{
    double x, y, z;
};

// Fills the arrays directly and sets no flags, so the points start out valid and a test clears
// valid[] itself where it wants a point left out. No grid exists until setupGrid is called.
std::unique_ptr<RField> fieldOf(const std::vector<Point>& points)
{
    auto field = std::make_unique<RField>(static_cast<int>(points.size()), "X", "Y", "Z", false, false, false, false);
    for (size_t i = 0; i < points.size(); ++i) {
        field->xData[i] = points[i].x;
        field->yData[i] = points[i].y;
        field->zData[i] = points[i].z;
    }
    field->pointCount = static_cast<int>(points.size());
    return field;
}

// Scattered points of a smooth field with a denser patch, the same on every call.
std::vector<Point> scatteredPoints(int n)
{
    std::vector<Point> points;
    unsigned state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps on overflow by definition, so the sequence repeats wherever
        // unsigned has 32 bits. Bits 8 to 23 of the state give the result, in steps of 1/65536
        // from 0 up to but excluding 1.
        state = state * 1103515245u + 12345u;
        return ((state >> 8) & 0xffff) / 65536.0;
    };
    for (int i = 0; i < n; ++i) {
        double x = 100 * next(), y = 50 * next();
        if (i % 3 == 0) {
            x = 20 + 10 * next();
            y = 10 + 5 * next();
        }
        points.push_back({x, y, std::sin(x / 7) + 0.1 * y + 0.05 * next()});
    }
    return points;
}

// Records each report with the workers alive at that moment; can ask for an abort at the given
// report of one level.
struct ProgressLog
{
    // Returning true asks for the abort. The counter moves only for reports at abortLevel, since
    // && skips the increment otherwise. With the default abortAtReport of 0 the comparison fails
    // from the first increment on, so a plain log does not abort.
    bool onReport(double, RProgress::Task task, int level, bool)
    {
        levels.push_back(level);
        tasks.push_back(task);
        liveWorkers.push_back(REstimatorThread::liveCount());
        return level == abortLevel && ++reportsAtAbortLevel == abortAtReport;
    }
    // Levels pushed at the given depth: reports there that follow one further out.
    int pushesAt(int level) const
    {
        // Levels 1, 2, 2, 1, 2 hold two pushes at level 2: the second 2 follows its own level and
        // is not counted. Two pushes with no report from further out between them would count as
        // one.
        int pushes = 0;
        for (size_t i = 0; i < levels.size(); ++i)
            pushes += levels[i] == level && (i == 0 || levels[i - 1] < level);
        return pushes;
    }
    int reportsAt(int level) const { return static_cast<int>(std::count(levels.begin(), levels.end(), level)); }

    std::vector<int> levels;
    std::vector<int> tasks;
    std::vector<int> liveWorkers;
    int abortLevel = 0;
    int abortAtReport = 0;
    int reportsAtAbortLevel = 0;
};

struct Arrays
{
    std::vector<double> estimate;
    std::vector<float> sdv, normDist;
};

Arrays arraysOf(const RField& field)
{
    const int n = field.nx * field.ny;
    return {std::vector<double>(field.estimate, field.estimate + n), std::vector<float>(field.sdv, field.sdv + n),
            std::vector<float>(field.normDist, field.normDist + n)};
}

// Compares representations, so a difference in the last bit shows and 0.0 differs from -0.0. Sizes
// come first because memcmp reads a.size() elements from both.
template<typename T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

} // namespace

TEST(RFieldEstimation, OnePointInReachGivesItsValue)
{
    // Scale lengths 1 in X and 2 in Y; node (5, 20) is node 5 + 11 * 10.
    const struct
    {
        double dx, dy, sxFactor, syFactor; // offsets in scale lengths
    } cases[] = {{0, 0, 1, 1}, {0.3, 0.4, 1, 1}, {-1.2, 0.5, 1, 1}, {1.5, -2, 2, 2}, {0, 1.4, 1, 3}};
    for (const auto& c : cases) {
        auto field = fieldOf({{5 + c.dx, 20 + 2 * c.dy, 7.25}});
        // 10 percent of the X width 10 gives scale length 1, and 5 percent of the Y width 40 gives
        // 2. The node spacings are also 1 and 2.
        ASSERT_EQ(field->setupGrid(0, 10, 10, 0, 40, 5, 11, 21, EquidistantGrid), 1);
        // The scale factors do not enter the distance. Offsets 0.3 and 0.4 give 0.5 * 1.3 *
        // sqrt(2.7), about 1.068, and the case with both factors 2 gives 2.5 * 2.136, about 5.34.
        const double expectedDistance = 1.3 * std::sqrt(2.7) * std::hypot(c.dx, c.dy);
        double sdv = 0, normDist = 0;
        int count = 0;
        const double e = field->estimateValueT(5, 20, c.sxFactor, c.syFactor, sdv, normDist, count);
        EXPECT_EQ(count, 1) << c.dx << " " << c.dy;
        EXPECT_DOUBLE_EQ(e, 7.25) << c.dx << " " << c.dy;
        EXPECT_EQ(sdv, 1) << c.dx << " " << c.dy;
        EXPECT_NEAR(normDist, expectedDistance, 2e-6) << c.dx << " " << c.dy;
        // On an equidistant grid scaled coordinates equal positions, so both entry points get the
        // same numbers and must agree.
        EXPECT_DOUBLE_EQ(field->estimateValue(5, 20, c.sxFactor, c.syFactor, sdv, normDist, count), e);

        const int node = 5 + 11 * 10;
        field->setThreadCount(2);
        ASSERT_GT(field->estimateField(WeightedAverageGridding, c.sxFactor, c.syFactor, nullptr), 0);
        EXPECT_TRUE(field->estimated);
        EXPECT_DOUBLE_EQ(field->estimate[node], 7.25);
        EXPECT_EQ(field->sdv[node], 1);
        EXPECT_NEAR(field->normDist[node], expectedDistance, 2e-6);

        // Quick gridding sums its weights in single precision.
        ASSERT_GT(field->estimateField(QuickGridding, 1, 1, nullptr), 0);
        EXPECT_NEAR(field->estimate[node], 7.25, 1e-5) << c.dx << " " << c.dy;
        EXPECT_EQ(field->sdv[node], 1);
        EXPECT_EQ(field->normDist[node], 0);
    }
}

TEST(RFieldEstimation, IdenticalValuesHaveNoSpread)
{
    // The plain sum of squares of three values 0.1 is slightly negative.
    auto field = fieldOf({{5, 5, 0.1}, {5.2, 5, 0.1}, {5, 4.9, 0.1}});
    ASSERT_EQ(field->setupGrid(0, 10, 10, 0, 10, 10, 11, 11, EquidistantGrid), 3);
    // Starting from -1 shows that the 0 was written. A negative variance has to be cut to 0 before
    // the root, or sdv would be NaN.
    double sdv = -1, normDist = 0;
    int count = 0;
    field->estimateValue(5, 5, 1, 1, sdv, normDist, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sdv, 0);
}

TEST(RFieldEstimation, NodesWithoutDataInBothModes)
{
    const struct
    {
        GriddingMode mode;
        std::vector<Point> points;
        int flagged; // index of a point flagged as not valid, or -1
    } cases[] = {
        // 7 scale lengths from every node: beyond the weight's reach.
        {WeightedAverageGridding, {{5, 5, 3}}, -1},
        {WeightedAverageGridding, {{5, 5, m}, {1, 1, 3}}, 1},
        {QuickGridding, {{5, 5, m}, {1, 1, 3}}, 1},
    };
    for (const auto& c : cases) {
        auto field = fieldOf(c.points);
        ASSERT_GT(field->setupGrid(0, 10, 10, 0, 10, 10, 2, 2, EquidistantGrid), 0);
        // The flag is cleared after setupGrid has tiled the points, so the estimators themselves
        // have to skip the point. What remains is the point without a value, and no node gets
        // data.
        if (c.flagged >= 0)
            field->valid[c.flagged] = 0;
        field->estimateField(c.mode, 1, 1, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(field->estimate[i], QEL::missDOUBLE) << c.mode << " " << i;
            EXPECT_EQ(field->sdv[i], QEL::largeFLOAT) << c.mode << " " << i;
            EXPECT_EQ(field->normDist[i], QEL::largeFLOAT) << c.mode << " " << i;
        }
        EXPECT_EQ(field->valueAt(10.0, 10.0, nullptr, nullptr), QEL::missDOUBLE);
    }
    // Quick gridding: nodes far from the only point have no data, not a measured 0.
    auto field = fieldOf({{1, 1, 4}});
    ASSERT_EQ(field->setupGrid(0, 20, 5, 0, 20, 5, 21, 21, EquidistantGrid), 1);
    // Blocks of 2 nodes to each side of node (1, 1), cut at the grid's edge.
    EXPECT_EQ(field->estimateField(QuickGridding, 1, 1, nullptr), 16);
    // Node (1, 1) carries the point itself. The 16 above comes from the block -1..3 on each axis,
    // cut to 0..3, which is 4 x 4 nodes.
    EXPECT_NEAR(field->estimate[1 + 21], 4, 1e-5);
    EXPECT_EQ(field->estimate[20 + 21 * 20], QEL::missDOUBLE);
    EXPECT_EQ(field->sdv[20 + 21 * 20], QEL::largeFLOAT);
    EXPECT_EQ(field->normDist[20 + 21 * 20], QEL::largeFLOAT);
}

TEST(RFieldEstimation, QuickGriddingWeightsAndFarPoints)
{
    // Scale length 1 on a unit spacing: blocks of 2 nodes to each side, kernel slope 1.5.
    const std::vector<Point> near = {{5.2, 5, 1}, {4.5, 5.5, 3}};
    auto field = fieldOf(near);
    ASSERT_EQ(field->setupGrid(0, 10, 10, 0, 10, 10, 11, 11, EquidistantGrid), 2);
    ASSERT_GT(field->estimateField(QuickGridding, 1, 1, nullptr), 0);
    // A weight adds the squares of 2 - 1.5 * offset over both axes. The first point is 0.2 off in
    // X and 0 in Y, giving 1.7 and 2, so 6.89; the second is 0.5 off on both, giving 1.25 twice,
    // so 3.125. The mean is (6.89 + 9.375) / 10.015, about 1.624.
    const double wa = 1.7 * 1.7 + 2 * 2, wb = 1.25 * 1.25 + 1.25 * 1.25;
    EXPECT_NEAR(field->estimate[5 + 11 * 5], (wa * 1 + wb * 3) / (wa + wb), 1e-6);
    const Arrays alone = arraysOf(*field);

    // Points far beyond the grid reach no node, the edge nodes included.
    std::vector<Point> withFar = near;
    withFar.push_back({-1000, 5, 1e6});
    withFar.push_back({5, 1e9, -1e6});
    // Ordered comparisons with NaN are false, so a test that rejects by "less than" or "greater
    // than" would let this point through.
    withFar.push_back({NAN, 5, 9});
    auto farField = fieldOf(withFar);
    ASSERT_EQ(farField->setupGrid(0, 10, 10, 0, 10, 10, 11, 11, EquidistantGrid), 2);
    ASSERT_GT(farField->estimateField(QuickGridding, 1, 1, nullptr), 0);
    const Arrays far = arraysOf(*farField);
    EXPECT_TRUE(sameBytes(far.estimate, alone.estimate));
    EXPECT_TRUE(sameBytes(far.sdv, alone.sdv));
}

TEST(RFieldEstimation, ArraysDoNotDependOnTheThreadCount)
{
    auto field = fieldOf(scatteredPoints(4000));
    ASSERT_GT(field->setupGrid(0, 100, 5, 0, 50, 8, 100, 80, AdaptiveGrid), 3900);
    Arrays first;
    for (int threads : {1, 2, 16, 3}) {
        std::fill(field->estimate, field->estimate + 8000, 0.0);
        field->setThreadCount(threads);
        ProgressLog log;
        RProgress progress(RProgress::Callback(&log, &ProgressLog::onReport));
        const int computed = field->estimateField(WeightedAverageGridding, 1, 1, &progress);
        // Whole rows of the calling thread: row 0 always, and with workers as many others as it took first.
        EXPECT_EQ(computed % 100, 0) << threads;
        if (threads == 1) {
            EXPECT_EQ(computed, 8000);
        }
        EXPECT_GE(computed, 100) << threads;
        EXPECT_LE(computed, 8000) << threads;
        EXPECT_TRUE(field->estimated);
        EXPECT_EQ(REstimatorThread::liveCount(), 0);
        ASSERT_GT(log.reportsAt(1), 2) << threads;
        EXPECT_EQ(*std::max_element(log.liveWorkers.begin(), log.liveWorkers.end()), threads - 1) << threads;
        EXPECT_EQ(log.tasks.front(), RProgress::Gridding);
        const Arrays arrays = arraysOf(*field);
        if (threads == 1) {
            first = arrays;
            continue;
        }
        EXPECT_TRUE(sameBytes(arrays.estimate, first.estimate)) << threads;
        EXPECT_TRUE(sameBytes(arrays.sdv, first.sdv)) << threads;
        EXPECT_TRUE(sameBytes(arrays.normDist, first.normDist)) << threads;
    }
    // Each node is the point estimate at its scaled position.
    for (int node : {0, 4321, 7999}) {
        double sdv, normDist;
        int count;
        const double e
            = field->estimateValueT(field->xNodesT[node % 100], field->yNodesT[node / 100], 1, 1, sdv, normDist, count);
        EXPECT_EQ(first.estimate[node], e) << node;
        EXPECT_EQ(first.sdv[node], static_cast<float>(sdv)) << node;
    }
    const auto defined = std::count_if(first.estimate.begin(), first.estimate.end(), [](double v) { return v != m; });
    EXPECT_GT(defined, 7000);
}

// The processors this thread may run on, and that set again when the object goes.
class AllowedProcessors
{
public:
    AllowedProcessors()
    {
        CPU_ZERO(&saved);
        valid = sched_getaffinity(0, sizeof saved, &saved) == 0;
        for (int cpu = 0; valid && cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved))
                cpus.push_back(cpu);
    }
    ~AllowedProcessors()
    {
        if (valid)
            sched_setaffinity(0, sizeof saved, &saved);
    }
    AllowedProcessors(const AllowedProcessors&) = delete;
    AllowedProcessors& operator=(const AllowedProcessors&) = delete;

    // Only the first n of the allowed processors, as taskset gives them.
    bool restrictTo(size_t n) const
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t i = 0; i < n && i < cpus.size(); ++i)
            CPU_SET(cpus[i], &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }

    bool valid = false;
    std::vector<int> cpus;

private:
    cpu_set_t saved;
};

// Without a thread count of its own the gridding runs on as many threads as the processors the
// program may run on (taskset, a container's share), at most 16: it starts one worker fewer.
TEST(RFieldEstimation, DefaultThreadsFollowTheAllowedProcessors)
{
    const AllowedProcessors allowed;
    ASSERT_TRUE(allowed.valid);
    auto field = fieldOf(scatteredPoints(4000));
    ASSERT_GT(field->setupGrid(0, 100, 5, 0, 50, 8, 100, 80, AdaptiveGrid), 3900);
    field->setThreadCount(0);
    std::vector<size_t> counts {1, 2, 3, allowed.cpus.size()};
    for (size_t n : counts) {
        if (n > allowed.cpus.size())
            continue;
        ASSERT_TRUE(allowed.restrictTo(n)) << n;
        ProgressLog log;
        RProgress progress(RProgress::Callback(&log, &ProgressLog::onReport));
        EXPECT_GT(field->estimateField(WeightedAverageGridding, 1, 1, &progress), 0) << n;
        EXPECT_EQ(field->threadCount(), std::min<int>(int(n), 16)) << n;
        ASSERT_FALSE(log.liveWorkers.empty()) << n;
        EXPECT_EQ(*std::max_element(log.liveWorkers.begin(), log.liveWorkers.end()), std::min<int>(int(n), 16) - 1)
            << n;
        EXPECT_EQ(REstimatorThread::liveCount(), 0);
    }
}

TEST(RFieldEstimation, AbortReturnsZeroAndStopsEveryWorker)
{
    const struct
    {
        GriddingMode mode;
        int threads;
    } cases[] = {
        {WeightedAverageGridding, 1}, {WeightedAverageGridding, 2}, {WeightedAverageGridding, 16}, {QuickGridding, 1}};
    for (const auto& c : cases) {
        auto field = fieldOf(scatteredPoints(2000));
        ASSERT_GT(field->setupGrid(0, 100, 5, 0, 50, 8, 100, 80, AdaptiveGrid), 0);
        field->setThreadCount(c.threads);
        // Set beforehand so that the check below sees the aborted run clear it.
        field->estimated = true;
        ProgressLog log;
        log.abortLevel = 1;
        log.abortAtReport = 2; // the first increment after the level was pushed
        RProgress progress(RProgress::Callback(&log, &ProgressLog::onReport));
        EXPECT_EQ(field->estimateField(c.mode, 1, 1, &progress), 0) << c.mode << " " << c.threads;
        EXPECT_FALSE(field->estimated);
        EXPECT_TRUE(progress.isAborted());
        EXPECT_EQ(REstimatorThread::liveCount(), 0);
        EXPECT_EQ(progress.levelCount(), 0);
        // With workers, later rows may already be done when the abort arrives, so the last node is
        // looked at for the single thread.
        if (c.threads == 1) {
            // The calling thread stopped early; later rows were never estimated.
            EXPECT_EQ(field->estimate[8000 - 1], m) << c.mode;
        }
    }
}

TEST(RFieldEstimation, NothingToEstimate)
{
    auto field = fieldOf({{1, 1, 1}});
    field->estimated = true;
    // Without a grid the call returns before touching estimated; once a grid exists, the modes
    // tried below clear the flag although they estimate nothing.
    EXPECT_EQ(field->estimateField(WeightedAverageGridding, 1, 1, nullptr), 0); // no grid
    EXPECT_TRUE(field->estimated);
    ASSERT_EQ(field->setupGrid(0, 10, 10, 0, 10, 10, 5, 5, EquidistantGrid), 1);
    for (int mode : {static_cast<int>(DivaGridding), 7, -1}) {
        field->estimated = true;
        EXPECT_EQ(field->estimateField(static_cast<GriddingMode>(mode), 1, 1, nullptr), 0) << mode;
        EXPECT_FALSE(field->estimated);
    }
    EXPECT_EQ(field->estimateField(WeightedAverageGridding, 0, 1, nullptr), 0);
    field->valid[0] = 0;
    field->packData();
    EXPECT_EQ(field->estimateField(QuickGridding, 1, 1, nullptr), 0); // the tiles went with the point
}

TEST(RFieldEstimation, ReferenceFieldWithoutGridAnswersNothing)
{
    // As a reference field whose grid file is missing: points, but no nodes to scale them by.
    auto field = fieldOf({{1, 1, 1}, {2, 2, 2}});
    field->transform();
    field->initTiles(40, 40);
    field->sortDataPoints();
    EXPECT_EQ(field->tiledPointCount, 0);
    double sdv = 0, normDist = 0;
    int count = 5;
    EXPECT_EQ(field->estimateValue(1, 1, 1, 1, sdv, normDist, count), m);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sdv, QEL::largeDOUBLE);
    EXPECT_EQ(field->findClosePoint(1, 1, 1, 1), -1);
    EXPECT_EQ(field->nearestFieldIndex(1, 1), QEL::missINT32);
    EXPECT_EQ(field->valueAt(1.0, 1.0, nullptr, nullptr), m);
}

// Three points share the position in each case: the one under test, one with the wild value 99
// that is already flagged, and one without a value. The returned count shows that the last two are
// passed over.
TEST(RFieldEstimation, FlagOutliersAgainstTheInterpolatedSpread)
{
    // A point is flagged when it lies more than 1.5 spreads from the estimate 5. With spread 1,
    // 6.4 stays and 6.6 goes, and 3.4 goes on the low side.
    const struct
    {
        float sdv;
        double x, y, z;
        // Upper end of the X range looked at, as a fraction of the domain: 0.5 covers x up to 5,
        // so 6 is passed over, and 1.2 reaches 12.
        double fxMax;
        bool flagged;
    } cases[] = {
        {0, 5, 5, 5, 1, false},
        {0, 5, 5, 5.5, 1, true}, // no spread: any difference flags
        {0, 5, 5, 5 * (1 + 1e-15), 1, false}, // but not a rounding difference
        {1, 5, 5, 6.4, 1, false},
        {1, 5, 5, 6.6, 1, true},
        {1, 5, 5, 3.4, 1, true},
        {1, 0, 10, 7, 1, true}, // the domain's limits are included
        {1, 6, 5, 7, 0.5, false}, // outside the part of the domain looked at
        {1, 5, 5, 7, 0.5, true},
        {1, 11, 5, 7, 1.2, false}, // within the fractions but beyond the nodes
    };
    for (const auto& c : cases) {
        auto field = fieldOf({{c.x, c.y, c.z}, {c.x, c.y, 99}, {c.x, c.y, m}});
        ASSERT_GT(field->setupGrid(0, 10, 10, 0, 10, 10, 2, 2, EquidistantGrid), 0);
        field->valid[1] = 0;
        // Uniform arrays interpolate to the same estimate and spread at any position between the
        // nodes, so no gridding run is needed and estimated is set by hand.
        std::fill(field->estimate, field->estimate + 4, 5.0);
        std::fill(field->sdv, field->sdv + 4, c.sdv);
        EXPECT_EQ(field->flagOutliers(1.5, 0, 1, 0, 1), 0); // not estimated yet
        field->estimated = true;
        EXPECT_EQ(field->flagOutliers(1.5, 0, c.fxMax, 0, 1), c.flagged ? 1 : 0) << c.z << " " << c.x;
        EXPECT_EQ(field->valid[0], c.flagged ? 0 : 1) << c.z;
        EXPECT_EQ(field->valid[2], 1);
    }
}

TEST(RFieldEstimation, OutlierLoopGridsAgainOnlyAfterFlagging)
{
    std::vector<Point> lattice;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j)
            lattice.push_back({double(i), double(j), std::sin(i / 3.0) + j / 10.0});
    }
    std::vector<Point> withOutlier = lattice;
    // The lattice is filled with i outermost, so 7 * 20 + 9 is the point at (7, 9). The other
    // values lie between about -1 and 2.9.
    withOutlier[7 * 20 + 9].z += 10;
    std::vector<Point> constant = lattice, tenths = lattice;
    for (Point& p : constant)
        p.z = 5;
    // 0.1 has no exact binary form, so rounding in the sums must not pass for a deviation from the
    // estimate.
    for (Point& p : tenths)
        p.z = 0.1;
    const struct
    {
        const char* name;
        const std::vector<Point>* points;
        int flagged, estimations;
    } cases[] = {
        {"clean", &lattice, 0, 1},
        {"one outlier", &withOutlier, 1, 2},
        {"constant", &constant, 0, 1},
        {"constant tenths", &tenths, 0, 1},
    };
    for (const auto& c : cases) {
        auto field = fieldOf(*c.points);
        ASSERT_EQ(field->setupGrid(0, 19, 10, 0, 19, 10, 40, 40, EquidistantGrid), 400);
        field->setThreadCount(2);
        ProgressLog log;
        RProgress progress(RProgress::Callback(&log, &ProgressLog::onReport));
        // This is level 1, so an estimation inside the loop pushes level 2 and pushesAt(2) counts
        // the gridding runs.
        progress.pushLevel(RProgress::Gridding, 6, 1.0);
        EXPECT_EQ(field->flagOutliersLoop(0, 1, 0, 1, 2, 2, &progress), c.flagged) << c.name;
        EXPECT_EQ(log.pushesAt(2), c.estimations) << c.name;
        // The push of the outer level, then five increments of it.
        EXPECT_EQ(log.reportsAt(1), 1 + 5) << c.name;
        if (c.flagged) {
            EXPECT_EQ(field->valid[7 * 20 + 9], 0);
        }
        EXPECT_TRUE(field->estimated);
    }
    // Without progress reporter the loop runs alike.
    auto field = fieldOf(withOutlier);
    ASSERT_EQ(field->setupGrid(0, 19, 10, 0, 19, 10, 40, 40, EquidistantGrid), 400);
    EXPECT_EQ(field->flagOutliersLoop(0, 1, 0, 1, 2, 2, nullptr), 1);
}
