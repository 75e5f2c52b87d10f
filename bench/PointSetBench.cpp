// The mark under the mouse among a million drawn points, and the station of every sample as the
// clipboard copy and the outlier report ask for it.
#include "datawindows/RDataPointSet.h"
#include "datawindows/RPointSet.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_NearestIdOverAMillionPoints(benchmark::State& state)
{
    const int n = 1000000;
    RPointSet set(n);
    std::mt19937 random(7);
    for (int i = 0; i < n; ++i) {
        set.px[i] = static_cast<qint16>(random() % 2000);
        set.py[i] = static_cast<qint16>(random() % 1500);
    }
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.nearestID(x % 2000, (x * 7) % 1500));
        ++x;
    }
}
BENCHMARK(BM_NearestIdOverAMillionPoints)->Unit(benchmark::kMillisecond);

void BM_ValIdOfAMillionSamplesOverTenThousandStations(benchmark::State& state)
{
    const int stations = 10000;
    RDataPointSet set;
    std::mt19937 random(11);
    int next = 0;
    for (int s = 0; s < stations; ++s) {
        const bool empty = random() % 10 == 0;
        set.firstPoint.append(empty ? -1 : next);
        set.validIndex.append(s);
        if (!empty)
            next += 100;
    }
    set.resize(next, stations);
    for (auto _ : state) {
        long long sum = 0;
        for (int k = 0; k < 1000000; ++k)
            sum += set.valID(k % next);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ValIdOfAMillionSamplesOverTenThousandStations)->Unit(benchmark::kMillisecond);

} // namespace
