#include "PythonPeer.h"
#include "XorShift.h"
#include "gobjects/RContour.h"
#include "gobjects/RContourLabelSet.h"
#include "gobjects/RSegmentedPolygon.h"

#include <QList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Contour tracing of a 500 x 375 field with noise at 20 levels and of a smooth 2,000 x 2,000 grid at 10
// levels, each alternated run by run with matplotlib's contour generator (Debian's python3-matplotlib with
// its contourpy, bench/ContoursPeer.py) on the same field; and the labels of 50 levels on the 500 x 375 field.
namespace {

struct Field
{
    int nx = 0;
    int ny = 0;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
};

// Waves over the unit square with values in about 0..1, plus uniform noise of the given amplitude.
Field waves(int nx, int ny, double noise)
{
    Field f;
    f.nx = nx;
    f.ny = ny;
    for (int i = 0; i < nx; ++i)
        f.x.push_back(double(i) / (nx - 1));
    for (int j = 0; j < ny; ++j)
        f.y.push_back(double(j) / (ny - 1));
    benchpeer::XorShift next;
    f.z.resize(size_t(nx) * ny);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            f.z[size_t(i) + size_t(j) * nx] = 0.5 + 0.25 * std::sin(9 * f.x[i]) * std::cos(4 * f.y[j])
                + 0.25 * std::cos(7 * f.y[j] + 3 * f.x[i]) + noise * (next() - 0.5);
        }
    }
    return f;
}

std::vector<double> levels(int count)
{
    std::vector<double> result;
    for (int k = 0; k < count; ++k)
        result.push_back((k + 0.5) / count);
    return result;
}

QByteArray peerInput(const Field& f, const std::vector<double>& levels)
{
    QByteArray bytes;
    benchpeer::append(bytes, f.x);
    benchpeer::append(bytes, f.y);
    benchpeer::append(bytes, f.z);
    benchpeer::append(bytes, levels);
    return bytes;
}

// The contours of every level; returns the total number of polygon points.
int64_t trace(Field& f, const std::vector<double>& levels, std::vector<std::unique_ptr<RContour>>* kept = nullptr)
{
    int64_t points = 0;
    for (double level : levels) {
        auto contour = std::make_unique<RContour>(f.x.data(), f.nx, f.y.data(), f.ny, f.z.data(), RContourSpec(level));
        for (const RSegmentedPolygon* p : contour->polygons())
            points += p->points.size();
        if (kept)
            kept->push_back(std::move(contour));
    }
    return points;
}

void traced(benchmark::State& state, int nx, int ny, double noise, int levelCount)
{
    benchpeer::stayOnOneCore();
    Field f = waves(nx, ny, noise);
    const std::vector<double> at = levels(levelCount);
    benchpeer::PythonPeer peer("ContoursPeer.py", peerInput(f, at),
                               {QString::number(nx), QString::number(ny), QString::number(levelCount)});
    if (!peer.isReady()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    int64_t points = 0;
    if (!benchpeer::alternate(state, peer, "matplotlib", [&] { points = trace(f, at); }))
        return;
    state.counters["quelara_points"] = double(points);
    state.counters["matplotlib_points"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * int64_t(nx) * ny * levelCount);
}

void labelled(benchmark::State& state)
{
    Field f = waves(500, 375, 0.02);
    std::vector<std::unique_ptr<RContour>> contours;
    trace(f, levels(50), &contours);
    QList<RContour*> list;
    for (const auto& c : contours)
        list.append(c.get());
    // A 25 x 18.75 cm window over the unit square.
    int labels = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const RContourLabelSet set(list, 25, 18.75, nullptr, nullptr, 1e10);
        labels = set.labelList().size();
        state.SetIterationTime(benchpeer::secondsSince(start));
    }
    state.counters["labels"] = labels;
}

} // namespace

BENCHMARK_CAPTURE(traced, noisy_500x375_20_levels, 500, 375, 0.02, 20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(traced, smooth_2000x2000_10_levels, 2000, 2000, 0.0, 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(labelled)->UseManualTime()->Unit(benchmark::kMillisecond);
