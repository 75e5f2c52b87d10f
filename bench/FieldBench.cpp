/*
 * Times two kinds of field work on synthetic data from a seedless generator. The estimation
 * benchmark fills a sample set, builds its search grid once outside the measured loop, then
 * estimates the same positions in each iteration and compares the results with the formula that
 * made the samples. The text benchmarks share one routine: it makes a gridded field, hands the
 * same numbers to a Python process, writes the file once, and then alternates its own runs with
 * those of the peer.
 */
#include "PythonPeer.h"
#include "XorShift.h"

#include "datawindows/RField.h"
#include "datawindows/RField3D.h"

#include "util/QEL.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Three-dimensional estimation of 100,000 positions from 1,000,000 samples; and a 500 x 375 gridded
// field with its normalised distances written as text and read back, each alternated run by run with
// numpy's savetxt and loadtxt of the same two arrays (Debian's python3-numpy, bench/FieldPeer.py).
namespace {

constexpr int sampleCount = 1000000;
constexpr int positionCount = 100000;
constexpr int gridNx = 500;
constexpr int gridNy = 375;

// Serves both as the source of the sample values and as the truth for largest_error, so a change
// here moves both together. At 0 E, 0 N it gives 15 at the surface and about 5.5 at 5000 m.
double smoothValue(double lon, double lat, double depth)
{
    return 15 * std::exp(-depth / 1500) + 2 * std::sin(lon / 9) * std::cos(lat / 7) + 0.001 * depth;
}

// Casts over 0..60 E, 0..40 N and 0..5000 m, crowded towards the surface as real profiles are.
std::unique_ptr<RField3D> sampleSet()
{
    auto set = std::make_unique<RField3D>();
    // The arrays filled below exist only after this succeeds; a failure reaches the caller as a
    // null pointer.
    if (!set->allocateSet(40, 40, 40, sampleCount))
        return nullptr;
    benchpeer::XorShift next;
    for (int i = 0; i < sampleCount; ++i) {
        // One draw is squared for the depth: u = 0.5 gives 1250 m, so about half of the samples
        // lie in the upper quarter of the range.
        const double u = next();
        set->xData[i] = 60 * next();
        set->yData[i] = 40 * next();
        set->zData[i] = 5000 * u * u;
        set->value3D[i] = smoothValue(set->xData[i], set->yData[i], set->zData[i]);
    }
    // The arrays are filled directly, so the point count and the limits have to be set by hand
    // before generateGrid is called.
    set->pointCount3D = sampleCount;
    set->xMin = set->yMin = set->zMin = 0;
    set->xMax = 60;
    set->yMax = 40;
    set->zMax = 5000;
    return set;
}

void BM_Estimate3D(benchmark::State& state)
{
    auto set = sampleSet();
    const auto start = std::chrono::steady_clock::now();
    // The null test comes first, so generateGrid is not called on a set that failed to allocate.
    if (!set || !set->generateGrid(3, 3, 3)) {
        state.SkipWithError("the sample set cannot be allocated");
        return;
    }
    const double gridSeconds = benchpeer::secondsSince(start);
    std::vector<double> x(positionCount), y(positionCount), z(positionCount);
    benchpeer::XorShift next;
    // Depths are spread evenly here, unlike those of the samples: half of the positions lie below
    // 2500 m, but only about 29% of the samples do.
    for (int i = 0; i < positionCount; ++i) {
        x[i] = 60 * next();
        y[i] = 40 * next();
        z[i] = 5000 * next();
    }
    int estimated = 0;
    double largestError = 0;
    for (auto _ : state) {
        // Reset in each iteration, so the counters describe one pass over the positions and not
        // the sum of all passes.
        estimated = 0;
        largestError = 0;
        for (int i = 0; i < positionCount; ++i) {
            double sdv, normDist;
            int count;
            const double v = set->estimateValue(x[i], y[i], z[i], 1, 1, 1, &sdv, &normDist, &count);
            // A position without an estimate returns the missing value, which would swamp the
            // largest error if it were compared.
            if (v != QEL::missDOUBLE) {
                ++estimated;
                largestError = std::max(largestError, std::fabs(v - smoothValue(x[i], y[i], z[i])));
            }
        }
        benchmark::DoNotOptimize(estimated);
    }
    state.counters["grid_ms"] = 1e3 * gridSeconds;
    state.counters["estimated"] = estimated;
    state.counters["largest_error"] = largestError;
    state.SetItemsProcessed(state.iterations() * positionCount);
}

std::unique_ptr<RField> griddedField()
{
    auto field = std::make_unique<RField>();
    if (!field->allocateGrid(gridNx, gridNy))
        return nullptr;
    benchpeer::XorShift next;
    // The nodes run from -30 to 29.88 in x and from 20 to 49.92 in y.
    for (int i = 0; i < gridNx; ++i)
        field->xNodes[i] = -30 + 0.12 * i;
    for (int j = 0; j < gridNy; ++j)
        field->yNodes[j] = 20 + 0.08 * j;
    for (int k = 0; k < gridNx * gridNy; ++k) {
        field->estimate[k] = 10 + 5 * std::sin(k / 977.0) + 0.01 * next();
        field->normDist[k] = static_cast<float>(2 * next());
    }
    return field;
}

// Puts all 187,500 estimates before all 187,500 distances, the latter widened from float to double
// so that the peer gets a single element type.
QByteArray peerInput(const RField& f)
{
    std::vector<double> values(f.estimate, f.estimate + f.nx * f.ny);
    values.insert(values.end(), f.normDist, f.normDist + f.nx * f.ny);
    QByteArray bytes;
    benchpeer::append(bytes, values);
    return bytes;
}

void fieldText(benchmark::State& state, const char* mode)
{
    benchpeer::stayOnOneCore();
    auto field = griddedField();
    QTemporaryDir dir;
    if (!field || !dir.isValid()) {
        state.SkipWithError("the field cannot be made");
        return;
    }
    const QString base = dir.filePath(QStringLiteral("win1"));
    benchpeer::PythonPeer peer("FieldPeer.py", peerInput(*field),
                               {QString::number(gridNx), QString::number(gridNy), QLatin1String(mode)});
    // This first write gives the read benchmark its file; it also shows a failing write before
    // measurement starts.
    if (!peer.isReady() || field->writeField(base, 1, 0) != 0) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    const bool writing = QByteArray(mode) == "write";
    RField read;
    int status = 0;
    // The statuses are combined with OR, so a failure in one run is still seen after later runs
    // succeed.
    const bool ran = benchpeer::alternate(
        state, peer, "numpy", [&] { status |= writing ? field->writeField(base, 1, 0) : read.readField(base, 1, 0); });
    if (!ran)
        return;
    if (status != 0) {
        state.SkipWithError("the field file failed");
        return;
    }
    state.counters["file_bytes"] = QFileInfo(base + QStringLiteral(".oao")).size();
    state.counters["numpy_file_bytes"] = peer.result().toDouble();
    // Both arrays count: 2 x 500 x 375 = 375,000 values per iteration.
    state.SetItemsProcessed(state.iterations() * 2 * gridNx * gridNy);
}

void BM_FieldTextWrite_vs_numpy(benchmark::State& state)
{
    fieldText(state, "write");
}

void BM_FieldTextRead_vs_numpy(benchmark::State& state)
{
    fieldText(state, "read");
}

} // namespace

BENCHMARK(BM_Estimate3D)->Iterations(3)->Unit(benchmark::kMillisecond);
// With manual time the reported figure is the time set for each iteration, not the length of the
// whole loop body, which also spans the peer's turn.
BENCHMARK(BM_FieldTextWrite_vs_numpy)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldTextRead_vs_numpy)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
