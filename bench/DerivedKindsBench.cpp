#include "CastCollection.h"
#include "science/EOS80.h"
#include "science/GasSolubility.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

// Potential density and oxygen saturation of 10,000 casts of 200 samples, computed through the
// station's derived values and, for comparison, by a plain loop over the same stored arrays.
namespace {
constexpr int stations = 10000;
constexpr int samples = 200;
enum { Depth, Temperature, Salinity, Oxygen };

// Casts of 200 samples every 25 m; each cast a little warmer than the one before.
struct Fixture
{
    castbench::CastCollection casts {
        {{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", "psu"}, {"Oxygen", "umol/kg"}},
        stations,
        samples,
        [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            for (int i = 0; i < samples; ++i) {
                const double z = i * 25.0;
                columns[Depth][i] = z;
                columns[Temperature][i] = 2.0 + 18.0 * std::exp(-z / 600.0) + 0.001 * (k % 100);
                columns[Salinity][i] = 34.6 + 0.5 * std::exp(-z / 300.0);
                columns[Oxygen][i] = 180.0 + 60.0 * std::cos(z / 700.0);
            }
            lon = 330.0 + (k % 50) * 0.2;
            lat = 20.0 + (k % 40) * 0.5;
        }};
    RCollection* coll = casts.coll.get();
    RDrvdVariable* density
        = casts.isOpen() ? casts.derived(DRVDVART::POTDENSITY, {Depth, Temperature, Salinity}, {0}, {0.0}) : nullptr;
    RDrvdVariable* saturation
        = casts.isOpen() ? casts.derived(DRVDVART::OXYSATUR, {Depth, Temperature, Salinity, Oxygen}, {0}, {}) : nullptr;
};

Fixture* fixture()
{
    // Destroyed at the end of the program, with the temporary folder it wrote.
    static Fixture f;
    return &f;
}

// One pass over the stations through the derived values; the sum of the last samples.
double derivedPass(Fixture* f, RStation& st)
{
    double sum = 0;
    for (int k = 0; k < stations; ++k) {
        st.readData(k);
        sum += st.data(f->density, false)[samples - 1] + st.data(f->saturation, false)[samples - 1];
    }
    return sum;
}

// The same quantities with the same routines, straight from the station's stored arrays.
double plainPass(Fixture* f, RStation& st, std::vector<double>& density, std::vector<double>& saturation)
{
    const QELVariable* vars[] = {f->coll->dataVar(Depth), f->coll->dataVar(Temperature), f->coll->dataVar(Salinity),
                                 f->coll->dataVar(Oxygen)};
    double sum = 0;
    for (int k = 0; k < stations; ++k) {
        st.readData(k);
        const double lat = st.metaValue(QELVariable::LATITUDEID);
        const double* z = st.data(vars[0], false);
        const double* t = st.data(vars[1], false);
        const double* s = st.data(vars[2], false);
        const double* o2 = st.data(vars[3], false);
        for (int i = 0; i < samples; ++i) {
            density[i] = sigma(0.0, theta(calPressEOS80(z[i], lat), t[i], s[i], 0.0), s[i]);
            saturation[i] = o2[i] / o2sat(theta(calPress(z[i], lat), t[i], s[i], 0.0), s[i]) * 100.0;
        }
        sum += density[samples - 1] + saturation[samples - 1];
    }
    return sum;
}

// Both passes in turn in every iteration, so that the load of the machine weighs on both alike;
// the counters give each pass's time and their ratio.
void BM_PotentialDensityAndOxygenSaturation(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->coll) {
        state.SkipWithError("collection could not be written");
        return;
    }
    RStation st(f->coll, samples);
    std::vector<double> density(samples), saturation(samples);
    double derivedSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(derivedPass(f, st));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plainPass(f, st, density, saturation));
        const auto end = std::chrono::steady_clock::now();
        derivedSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double n = double(state.iterations());
    state.counters["derived_ms"] = 1000 * derivedSeconds / n;
    state.counters["plain_ms"] = 1000 * plainSeconds / n;
    state.counters["ratio"] = derivedSeconds / plainSeconds;
}
BENCHMARK(BM_PotentialDensityAndOxygenSaturation)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
