// pH of the carbonate system from alkalinity and a pH measured at 25 degC and the surface, at the
// samples' own pressure and temperature, through the station: 100 casts of 2,000 samples. No peer
// of these solvers is installed on the machine.
#include "CastCollection.h"
#include "collops/RStation.h"
#include "science/OceanCarbonate.h"
#include "util/XChoice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int casts = 100;
constexpr int samples = 2000;
// The order is that of the variable list passed to CastCollection, so one enumerator serves both
// as column index in the filler and as input index of the derived variable.
enum { Depth, Temperature, Salinity, Alkalinity, PH };

castbench::CastCollection& collection()
{
    // Built on the first call only, which the benchmark makes ahead of its loop, so writing the
    // casts is not timed.
    static castbench::CastCollection c(
        {{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", "psu"}, {"Alkalinity", "umol/kg"}, {"pH", ""}}, casts,
        samples, [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            for (int i = 0; i < samples; ++i) {
                // Depths run from 0 to 2.5 * 1999 = 4997.5 m.
                const double z = 2.5 * i;
                columns[Depth][i] = z;
                columns[Temperature][i] = 2.0 + 18.0 * std::exp(-z / 600.0);
                columns[Salinity][i] = 34.6 + 0.5 * std::exp(-z / 300.0);
                // The k % 10 term shifts alkalinity by 0 to 9 umol/kg, so neighbouring casts
                // differ in their input.
                columns[Alkalinity][i] = 2300.0 + 0.02 * z + k % 10;
                columns[PH][i] = 8.05 - 0.3 * (1.0 - std::exp(-z / 800.0));
            }
            lon = 330.0 + (k % 50) * 0.2;
            lat = 20.0 + (k % 40) * 0.5;
        });
    return c;
}

void BM_PhFromAlkalinityAndPh(benchmark::State& state)
{
    castbench::CastCollection& c = collection();
    if (!c.isOpen()) {
        state.SkipWithError("collection could not be written");
        return;
    }
    const int none = QEL::missINT32;
    // Input slots without a variable are filled with missINT32; 0.0 and 25.0 match the surface and
    // the 25 degC of the measured pH.
    RDrvdVariable* ph = c.derived(
        DRVDVART::PH_ANYP, {Depth, Temperature, Salinity, Alkalinity, PH, none, none, none, none, none, none},
        {0, OCSAlkPh, QEL::co2BestPractices2007, QEL::pHTotal, QEL::pHTotal}, {0.0, 25.0, XCHOICE0, XCHOICE0});
    RStation st(c.coll.get(), samples);
    int computed = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the values of one pass and not a sum over the
        // iterations.
        computed = 0;
        for (int k = 0; k < casts; ++k) {
            // Loading the cast is part of the timed work, along with computing pH.
            st.readData(k);
            benchmark::DoNotOptimize(st.data(ph, false));
            computed += st.dataCount(ph);
        }
    }
    state.counters["computed"] = computed;
    state.SetItemsProcessed(state.iterations() * casts * samples);
}

} // namespace

BENCHMARK(BM_PhFromAlkalinityAndPh)->Iterations(5)->Unit(benchmark::kMillisecond);
