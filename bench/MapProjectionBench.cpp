#include "PythonPeer.h"

#include "maps/RGeographicMap.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int positionCount = 10000000;
constexpr double poleLon = 20;

// The pole latitude of each map type: the polar types at their poles, the oblique one tilted.
double poleLatOf(RGeographicMap::MapType type)
{
    switch (type) {
    case RGeographicMap::OrthographicNorthPolar:
        return 90;
    case RGeographicMap::OrthographicSouthPolar:
        return -90;
    case RGeographicMap::OrthographicOblique:
        return 30;
    default:
        return 0;
    }
}

std::unique_ptr<RGeographicMap> worldMap(RGeographicMap::MapType type)
{
    auto map = std::make_unique<RGeographicMap>(poleLon - 180, poleLon + 180, -90, 90, RMapLayerSeries(), true, type,
                                                poleLon, poleLatOf(type));
    // Every type projects from its own pole, whatever the domain repair made of it.
    map->setProjectionPole(type, poleLon, poleLatOf(type));
    return map;
}

// Positions over the whole globe about the pole longitude, the same on every call.
void globePositions(std::vector<double>& lons, std::vector<double>& lats)
{
    lons.resize(positionCount);
    lats.resize(positionCount);
    unsigned state = 20261215u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    for (int i = 0; i < positionCount; ++i) {
        lons[size_t(i)] = poleLon - 180 + 360 * next();
        lats[size_t(i)] = -90 + 180 * next();
    }
}

// Projects (argument 1 = 0) or unprojects (1) 10,000,000 positions of a map type (argument 0), by turns
// with numpy evaluating the same formulas on the same input on one core. Unprojection starts from the
// projected positions. The counters give both times, the largest difference between the results and the
// number of points that differ by more than 1e-9.
void BM_Projection_vs_numpy(benchmark::State& state)
{
    const auto type = static_cast<RGeographicMap::MapType>(state.range(0));
    const bool inverse = state.range(1) != 0;
    cpu_set_t before;
    sched_getaffinity(0, sizeof before, &before);
    benchpeer::stayOnOneCore();
    auto map = worldMap(type);
    std::vector<double> first, second;
    globePositions(first, second);
    if (inverse)
        map->project(positionCount, first.data(), second.data());
    QByteArray input;
    benchpeer::append(input, first);
    benchpeer::append(input, second);
    benchpeer::PythonPeer peer("MapProjectionPeer.py", input,
                               {QString::number(int(type)), inverse ? "unproject" : "project",
                                QString::number(positionCount), QString::number(poleLon, 'g', 17),
                                QString::number(poleLatOf(type), 'g', 17)});
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        sched_setaffinity(0, sizeof before, &before);
        return;
    }
    std::vector<double> xs, ys;
    const bool ran = benchpeer::alternateTimed(
        state, "numpy",
        [&] {
            xs = first;
            ys = second;
            const auto start = std::chrono::steady_clock::now();
            if (inverse)
                benchmark::DoNotOptimize(map->unproject(positionCount, xs.data(), ys.data()));
            else
                benchmark::DoNotOptimize(map->project(positionCount, xs.data(), ys.data()));
            benchmark::ClobberMemory();
            return benchpeer::secondsSince(start);
        },
        [&peer] { return peer.run(); });
    if (ran) {
        const QByteArray result = peer.result();
        const std::vector<double> theirX = benchpeer::take<double>(result, 0, positionCount);
        const std::vector<double> theirY = benchpeer::take<double>(result, positionCount * sizeof(double), positionCount);
        double largest = 0;
        int differing = 0;
        for (size_t i = 0; i < size_t(positionCount); ++i) {
            const double d = std::max(std::fabs(xs[i] - theirX[i]), std::fabs(ys[i] - theirY[i]));
            largest = std::max(largest, d);
            differing += d > 1e-9 ? 1 : 0;
        }
        state.counters["max_diff"] = largest;
        state.counters["differing"] = differing;
        state.SetItemsProcessed(state.iterations() * positionCount);
    }
    sched_setaffinity(0, sizeof before, &before);
}

} // namespace

BENCHMARK(BM_Projection_vs_numpy)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->ArgNames({"type", "inverse"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
