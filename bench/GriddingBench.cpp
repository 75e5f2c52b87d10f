#include "PythonPeer.h"

#include "datawindows/RField.h"

#include "util/QEL.h"
#include "util/System.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int gridNx = 500;
constexpr int gridNy = 375;

// Scattered points over 0..1000 x 0..750, half of them crowded into three patches, with a smooth
// field and a little noise; the same on every call.
std::unique_ptr<RField> scatteredField(int n)
{
    auto field = std::make_unique<RField>(n, "X", "Y", "Z", false, false, false, false);
    unsigned state = 20240611u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    const double patches[3][3] = {{200, 150, 40}, {650, 500, 80}, {800, 150, 25}};
    for (int i = 0; i < n; ++i) {
        double x, y;
        if (i % 2 == 0) {
            x = 1000 * next();
            y = 750 * next();
        } else {
            const double* p = patches[i % 3];
            x = p[0] + p[2] * (next() + next() + next() - 1.5);
            y = p[1] + p[2] * (next() + next() + next() - 1.5);
        }
        field->xData[i] = x;
        field->yData[i] = y;
        field->zData[i] = 10 + 5 * std::sin(x / 130) * std::cos(y / 90) + 0.01 * y + 0.2 * (next() - 0.5);
    }
    field->pointCount = n;
    return field;
}

std::unique_ptr<RField> griddedField(double percent)
{
    auto field = scatteredField(100000);
    field->setupGrid(0, 1000, percent, 0, 750, percent, gridNx, gridNy, AdaptiveGrid);
    return field;
}

struct Estimates
{
    std::vector<double> estimate;
    std::vector<float> sdv, normDist;
    double seconds = 0;
};

Estimates estimatesOf(const RField& field)
{
    const int n = field.nx * field.ny;
    return {std::vector<double>(field.estimate, field.estimate + n), std::vector<float>(field.sdv, field.sdv + n),
            std::vector<float>(field.normDist, field.normDist + n)};
}

template<typename T> bool sameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The one-thread arrays and time of each scale length, the yardstick of the runs with more threads.
const Estimates& oneThreadEstimates(int percent)
{
    static std::map<int, Estimates> cache;
    auto found = cache.find(percent);
    if (found != cache.end())
        return found->second;
    auto field = griddedField(percent);
    field->setThreadCount(1);
    const auto start = std::chrono::steady_clock::now();
    field->estimateField(WeightedAverageGridding, 1, 1, nullptr);
    Estimates result = estimatesOf(*field);
    result.seconds = benchpeer::secondsSince(start);
    return cache.emplace(percent, std::move(result)).first->second;
}

// Weighted-average gridding of 100,000 points on 500 x 375 nodes; arguments: the scale length in per
// cent of both ranges and the thread count (0: all the machine offers). The arrays must equal those of
// one thread byte for byte; the counters give the speed-up over one thread and its share of the count.
void BM_WeightedAverage(benchmark::State& state)
{
    const int percent = static_cast<int>(state.range(0));
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1)) : idealThreadCount();
    auto field = griddedField(percent);
    field->setThreadCount(threads);
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        field->estimateField(WeightedAverageGridding, 1, 1, nullptr);
        seconds.push_back(benchpeer::secondsSince(start));
    }
    const Estimates& reference = oneThreadEstimates(percent);
    const Estimates ours = estimatesOf(*field);
    if (!sameBytes(ours.estimate, reference.estimate) || !sameBytes(ours.sdv, reference.sdv)
        || !sameBytes(ours.normDist, reference.normDist)) {
        state.SkipWithError("the arrays differ from those of one thread");
        return;
    }
    const double speedUp = reference.seconds / benchpeer::median(seconds);
    state.counters["threads"] = field->threadCount();
    state.counters["speed_up"] = speedUp;
    state.counters["per_thread"] = speedUp / field->threadCount();
    state.SetItemsProcessed(state.iterations() * gridNx * gridNy);
}

// Quick gridding of 1,000,000 points on 500 x 375 nodes, scale length 2 %.
void BM_QuickGridding(benchmark::State& state)
{
    auto field = scatteredField(1000000);
    field->setupGrid(0, 1000, 2, 0, 750, 2, gridNx, gridNy, AdaptiveGrid);
    for (auto _ : state)
        benchmark::DoNotOptimize(field->estimateField(QuickGridding, 1, 1, nullptr));
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The data-adaptive grid of 1,000,000 points: density fits, node placement, scaled coordinates, tiles.
void BM_SetupGridAdaptive(benchmark::State& state)
{
    auto field = scatteredField(1000000);
    for (auto _ : state)
        benchmark::DoNotOptimize(field->setupGrid(0, 1000, 2, 0, 750, 5, gridNx, gridNy, AdaptiveGrid));
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The same weighted average (scale length 2 %, one thread) beside scipy's k-d tree and numpy on the
// same scaled coordinates, alternated on one core. The peer weighs the points within the search box's
// half-width (9 in weight-argument units) with the same weight table; this side also takes the points of
// the box's outer tiles, whose weights are below exp(-9), so the estimates agree to about 1e-3 of the
// value range. The core pinning is undone afterwards for the benchmarks that follow.
void BM_WeightedAverage_vs_scipy(benchmark::State& state)
{
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    benchpeer::stayOnOneCore();
    auto field = griddedField(2);
    field->setThreadCount(1);
    const int n = field->pointCount, nodes = gridNx * gridNy;
    std::vector<float> xt(field->xt, field->xt + n), yt(field->yt, field->yt + n);
    std::vector<double> z(field->zData, field->zData + n);
    std::vector<float> xNodesT(field->xNodesT, field->xNodesT + gridNx), yNodesT(field->yNodesT, field->yNodesT + gridNy);
    std::vector<double> table(field->weightTable, field->weightTable + RField::weightTableSize);
    QByteArray input;
    benchpeer::append(input, xt);
    benchpeer::append(input, yt);
    benchpeer::append(input, z);
    benchpeer::append(input, xNodesT);
    benchpeer::append(input, yNodesT);
    benchpeer::append(input, table);
    const double mx = 3.5 * field->xScaleRefInv, my = 3.5 * field->yScaleRefInv;
    benchpeer::PythonPeer peer("GriddingPeer.py", input,
                               {QString::number(n), QString::number(gridNx), QString::number(gridNy),
                                QString::number(mx, 'g', 17), QString::number(my, 'g', 17)});
    if (peer.isReady()) {
        const bool ran = benchpeer::alternate(state, peer, "scipy", [&] {
            field->estimateField(WeightedAverageGridding, 1, 1, nullptr);
        });
        if (ran) {
            const std::vector<double> theirs = benchpeer::take<double>(peer.result(), 0, nodes);
            double largest = 0;
            int onlyOneSide = 0;
            for (int i = 0; i < nodes; ++i) {
                const bool ours = field->estimate[i] != QEL::missDOUBLE, peers = theirs[i] != QEL::missDOUBLE;
                if (ours && peers)
                    largest = std::max(largest, std::fabs(field->estimate[i] - theirs[i]));
                else if (ours != peers)
                    ++onlyOneSide;
            }
            state.counters["max_diff"] = largest;
            state.counters["nodes_one_side"] = onlyOneSide;
        }
    } else {
        state.SkipWithError("the scipy peer does not start");
    }
    sched_setaffinity(0, sizeof before, &before);
}

} // namespace

BENCHMARK(BM_WeightedAverage)
    ->ArgsProduct({{2, 5}, {1, 2, 0}})
    ->ArgNames({"percent", "threads"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickGridding)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupGridAdaptive)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeightedAverage_vs_scipy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
