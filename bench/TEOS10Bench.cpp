// Throughput of the TEOS-10 conversions a derived-variable column runs per sample.
#include "PythonPeer.h"
#include "science/TEOS10.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Makes 1000 casts of 1000 levels. The latitude formula in Samples moves 8 degrees north every 100
// casts and ends at 32 for this count; 2,000,000 would take it to 112, past the pole.
constexpr int sampleCount = 1000000;

// Columns of equal length, where index n is the same sample in each of them. SA and CT are derived
// from the other five, so the timed loops can start from ready inputs.
struct Samples
{
    std::vector<double> SP, t, p, lon, lat, SA, CT;
    Samples()
    {
        // The path is static and set before the first TEOS10 object here. The benchmarks below
        // call samples() before they make their own object, and that order should stay.
        TEOS10::setDataPath((std::string(QUELARA_INSTALL_DIR) + "/include/teos10/gsw_data_v3_0").c_str());
        TEOS10 teos;
        // Stations spread over the Pacific, each a 1000-level cast from the surface to 5000 dbar.
        for (int n = 0; n < sampleCount; ++n) {
            // For n = 123456 this is station 123, level 456: 2280 dbar, SP 34.456, t 16.144,
            // longitude 168.4, latitude -32. Longitudes run on past 180 up to 229.2 instead of
            // turning negative.
            const int station = n / 1000;
            const double pressure = (n % 1000) * 5.0;
            SP.push_back(34.0 + 1.0 * (n % 1000) / 1000.0);
            t.push_back(28.0 - 26.0 * (n % 1000) / 1000.0);
            p.push_back(pressure);
            lon.push_back(150.0 + (station % 100) * 0.8);
            lat.push_back(-40.0 + (station / 100) * 8.0);
        }
        // SA comes first within the pass because the CT conversion reads SA[n].
        for (int n = 0; n < sampleCount; ++n) {
            SA.push_back(teos.gsw_SA_from_SP(SP[n], p[n], lon[n], lat[n]));
            CT.push_back(teos.gsw_CT_from_t(SA[n], t[n], p[n]));
        }
    }
};

const Samples& samples()
{
    // Built on the first call and shared from then on. The benchmarks call it ahead of their
    // timing loop, so filling the columns is not measured.
    static const Samples s;
    return s;
}

void BM_SA_from_SP(benchmark::State& state)
{
    const Samples& s = samples();
    TEOS10 teos;
    for (auto _ : state) {
        double sum = 0;
        for (int n = 0; n < sampleCount; ++n)
            sum += teos.gsw_SA_from_SP(s.SP[n], s.p[n], s.lon[n], s.lat[n]);
        // Without a use of the sum the compiler could drop the conversions, and the loop would
        // time nothing.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

// Takes the SA prepared in Samples, so the salinity conversion is not part of the time.
void BM_CT_from_t(benchmark::State& state)
{
    const Samples& s = samples();
    TEOS10 teos;
    for (auto _ : state) {
        double sum = 0;
        for (int n = 0; n < sampleCount; ++n)
            sum += teos.gsw_CT_from_t(s.SA[n], s.t[n], s.p[n]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

// gsw_CT_from_t against GSW-C through python3-gsw on the same values, runs alternated on one core. The
// counters give the median time of each side, their ratio, and the largest difference of the results.
void BM_CT_from_t_vs_GSW(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const Samples& s = samples();
    // The columns go over in the argument order of gsw_CT_from_t; their common length travels
    // separately as the script's argument.
    QByteArray input;
    benchpeer::append(input, s.SA);
    benchpeer::append(input, s.t);
    benchpeer::append(input, s.p);
    benchpeer::PythonPeer peer("TEOS10Peer.py", input, {QString::number(sampleCount)});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-gsw peer does not start");
        return;
    }
    TEOS10 teos;
    // Allocated outside the timed lambda and overwritten by each run, so the values of the last
    // run are left for the comparison below.
    std::vector<double> CT(sampleCount);
    const bool ran = benchpeer::alternate(state, peer, "gsw", [&] {
        for (int n = 0; n < sampleCount; ++n)
            CT[n] = teos.gsw_CT_from_t(s.SA[n], s.t[n], s.p[n]);
    });
    if (!ran)
        return;
    const std::vector<double> peerCT = benchpeer::take<double>(peer.result(), 0, sampleCount);
    double largest = 0;
    for (int n = 0; n < sampleCount; ++n)
        largest = std::max(largest, std::fabs(CT[n] - peerCT[n]));
    // An absolute difference, unlike a ratio meaningful near 0 degrees; a step of one degree
    // Celsius is one kelvin.
    state.counters["max_diff_K"] = largest;
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

void BM_rho(benchmark::State& state)
{
    const Samples& s = samples();
    TEOS10 teos;
    for (auto _ : state) {
        double sum = 0;
        for (int n = 0; n < sampleCount; ++n)
            sum += teos.gsw_rho(s.SA[n], s.CT[n], s.p[n]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

// Potential density anomaly referenced to the sea surface.
void BM_sigma0(benchmark::State& state)
{
    const Samples& s = samples();
    TEOS10 teos;
    for (auto _ : state) {
        double sum = 0;
        // Pressure is fixed at 0 whatever the sample's depth, so a density of 1025 adds 25 to the
        // sum.
        for (int n = 0; n < sampleCount; ++n)
            sum += teos.gsw_rho(s.SA[n], s.CT[n], 0.0) - 1000.0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

} // namespace

BENCHMARK(BM_SA_from_SP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CT_from_t)->Unit(benchmark::kMillisecond);
// Manual time, because an iteration also holds the peer's run. The odd count gives the median a
// middle run.
BENCHMARK(BM_CT_from_t_vs_GSW)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rho)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sigma0)->Unit(benchmark::kMillisecond);
