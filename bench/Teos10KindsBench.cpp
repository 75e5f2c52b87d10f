// TEOS-10 derived variables computed through the station, beside python3-gsw (GSW-C) on the same
// samples: potential density anomaly and Conservative Temperature over 2,000,000 samples, and
// dynamic height over 2,000 casts of 2,000 samples.
#include "CastCollection.h"
#include "PythonPeer.h"
#include "science/TEOS10.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int casts = 2000;
constexpr int samples = 2000;
// The density and temperature benchmark takes the first thousand casts.
constexpr int densityCasts = 1000;
enum { Pressure, Temperature, Salinity };

// Casts of the subtropical North Atlantic, one sample per dbar from the surface.
castbench::CastCollection& collection()
{
    static castbench::CastCollection c(
        {{"Pressure", "dbar"}, {"Temperature", "degC"}, {"Salinity", "psu"}}, casts, samples,
        [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            for (int i = 0; i < samples; ++i) {
                const double p = i;
                columns[Pressure][i] = p;
                columns[Temperature][i] = 2.0 + 18.0 * std::exp(-p / 600.0) + 0.001 * (k % 100);
                columns[Salinity][i] = 34.6 + 0.5 * std::exp(-p / 300.0) + 0.0001 * (k % 37);
            }
            lon = 330.0 + (k % 50) * 0.2;
            lat = 20.0 + (k % 40) * 0.5;
        });
    return c;
}

// The stored samples of the first stations, as the peer reads them: SP, t, p, longitudes, latitudes.
QByteArray peerInput(int stations)
{
    castbench::CastCollection& c = collection();
    std::vector<double> sp, t, p, lon, lat;
    RStation st(c.coll.get(), samples);
    for (int k = 0; k < stations; ++k) {
        st.readData(k);
        // A request may move the arrays asked for before: all are asked for, then taken.
        for (int v : {Pressure, Temperature, Salinity})
            st.data(c.coll->dataVar(v), false);
        const double* pv = st.data(c.coll->dataVar(Pressure), false);
        const double* tv = st.data(c.coll->dataVar(Temperature), false);
        const double* sv = st.data(c.coll->dataVar(Salinity), false);
        p.insert(p.end(), pv, pv + samples);
        t.insert(t.end(), tv, tv + samples);
        sp.insert(sp.end(), sv, sv + samples);
        lon.insert(lon.end(), samples, st.metaValue(QELVariable::LONGITUDEID));
        lat.insert(lat.end(), samples, st.metaValue(QELVariable::LATITUDEID));
    }
    QByteArray bytes;
    for (const auto* column : {&sp, &t, &p, &lon, &lat})
        benchpeer::append(bytes, *column);
    return bytes;
}

// One pass over the stations through their derived values; each variable's values appended to its
// list when one is given.
void derivedPass(int stations, const std::vector<RDrvdVariable*>& vars, std::vector<std::vector<double>>* out)
{
    castbench::CastCollection& c = collection();
    RStation st(c.coll.get(), samples);
    for (int k = 0; k < stations; ++k) {
        st.readData(k);
        for (size_t v = 0; v < vars.size(); ++v) {
            const double* values = st.data(vars[v], false);
            benchmark::DoNotOptimize(values);
            if (out)
                (*out)[v].insert((*out)[v].end(), values, values + samples);
        }
    }
}

double largestDifference(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    double largest = 0;
    for (size_t n = 0; n < ours.size() && n < theirs.size(); ++n)
        largest = std::max(largest, std::fabs(ours[n] - theirs[n]));
    return ours.size() == theirs.size() ? largest : INFINITY;
}

// The peer in its mode over the first stations, started with the tables and the collection in
// place; null, with the benchmark skipped, when either fails.
std::unique_ptr<benchpeer::PythonPeer> startPeer(benchmark::State& state, const char* mode, int stations)
{
    benchpeer::stayOnOneCore();
    TEOS10::setDataPath((std::string(QUELARA_INSTALL_DIR) + "/include/teos10/gsw_data_v3_0").c_str());
    if (!collection().isOpen()) {
        state.SkipWithError("collection could not be written");
        return nullptr;
    }
    auto peer = std::make_unique<benchpeer::PythonPeer>(
        "Teos10KindsPeer.py", peerInput(stations),
        QStringList {mode, QString::number(stations * samples), QString::number(stations)});
    if (!peer->isReady()) {
        state.SkipWithError("the python3-gsw peer does not start");
        return nullptr;
    }
    return peer;
}

void BM_PotentialDensityAndConservativeTemperature_vs_GSW(benchmark::State& state)
{
    const auto peer = startPeer(state, "sigma0", densityCasts);
    if (!peer)
        return;
    castbench::CastCollection& c = collection();
    const int count = densityCasts * samples;
    const QVector<int> inputs = {Pressure, Temperature, Salinity};
    RDrvdVariable* density = c.derived(DRVDVART::TEOS_POTDENSITY, inputs, {1}, {0.0});
    RDrvdVariable* temperature = c.derived(DRVDVART::TEOS_CONSTEMP, inputs, {1}, {});
    const std::vector<RDrvdVariable*> vars = {density, temperature};
    if (!benchpeer::alternate(state, *peer, "gsw", [&] { derivedPass(densityCasts, vars, nullptr); }))
        return;
    std::vector<std::vector<double>> ours(2);
    derivedPass(densityCasts, vars, &ours);
    const QByteArray theirs = peer->result();
    state.counters["max_diff_CT_K"] = largestDifference(ours[1], benchpeer::take<double>(theirs, 0, count));
    state.counters["max_diff_sigma0"]
        = largestDifference(ours[0], benchpeer::take<double>(theirs, count * sizeof(double), count));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DynamicHeight_vs_GSW(benchmark::State& state)
{
    const auto peer = startPeer(state, "dynheight", casts);
    if (!peer)
        return;
    castbench::CastCollection& c = collection();
    const int count = casts * samples;
    RDrvdVariable* height = c.derived(DRVDVART::DYNHEIGHT, {Pressure, Temperature, Salinity}, {1}, {0.0});
    if (!benchpeer::alternate(state, *peer, "gsw", [&] { derivedPass(casts, {height}, nullptr); }))
        return;
    std::vector<std::vector<double>> ours(1);
    derivedPass(casts, {height}, &ours);
    const std::vector<double> theirs = benchpeer::take<double>(peer->result(), 0, count);
    state.counters["max_diff_dyn_m"] = largestDifference(ours[0], theirs);
    double deepest = 0;
    for (int k = 0; k < casts; ++k)
        deepest = std::max(deepest, std::fabs(theirs[size_t(k) * samples + samples - 1]));
    state.counters["largest_height_dyn_m"] = deepest;
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_PotentialDensityAndConservativeTemperature_vs_GSW)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicHeight_vs_GSW)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
