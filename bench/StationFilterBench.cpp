/*
 * Times a station filter's per-station test over a million synthetic stations. The filter is
 * configured once and the input vectors are filled before the timed loop, so an iteration costs
 * only the isValid calls and the counting of the accepted stations.
 */
#include "collops/RStationFilter.h"

#include "maps/RGeographicMap.h"
#include "util/Calendar.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int stationCount = 1000000;

// One station pass over values as the inventory holds them: id range, domain, period, season,
// day time and a required-variable expression, none of which needs station metadata.
void stationPass(benchmark::State& state)
{
    RGeographicMap map(-180, 180, -90, 90);
    RStationFilter filter(nullptr, &map);
    filter.setDomain(-60, 20, -40, 70);
    filter.setPeriod(1990, 1, 1, 0, 0, 2015, 12, 31, 23, 59);
    filter.setSeason(11, 1, 3, 31);
    filter.setDayTime(6, 0, 18, 0);
    if (!filter.setRequiredVarExpression(QStringLiteral("1 .and. 2 .or. 3"))) {
        state.SkipWithError("the expression does not compile");
        return;
    }
    filter.enableChecks();

    std::vector<double> lons(stationCount);
    std::vector<double> lats(stationCount);
    std::vector<int> days(stationCount);
    std::vector<short> times(stationCount);
    std::vector<AvailabilityRow> bits(4);
    for (AvailabilityRow& b : bits)
        b.fill(false, stationCount);
    const int firstDay = gregorianDay(1985, 1, 1);
    for (int i = 0; i < stationCount; ++i) {
        lons[i] = -180.0 + (i % 3600) * 0.1;
        lats[i] = -80.0 + (i % 1600) * 0.1;
        // The day runs through 12,000 values from 1 January 1985, almost 33 years, so it falls
        // both before and after the period of 1990 to 2015.
        days[i] = firstDay + (i * 7) % 12000;
        times[i] = static_cast<short>((i * 13) % 14400);
        // Every station lacks exactly one of variables 1 to 3: station 0 lacks 3, station 1 lacks
        // 2, station 2 lacks 1. Row 0 stays empty.
        for (int v = 1; v < 4; ++v)
            if ((i + v) % 3 != 0)
                bits[v].setBit(i, true);
    }
    for (auto _ : state) {
        int valid = 0;
        for (int i = 0; i < stationCount; ++i)
            valid += filter.isValid(i, lons[i], lats[i], days[i], times[i], &bits, nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(state.iterations() * stationCount);
}

} // namespace

BENCHMARK(stationPass)->Unit(benchmark::kMillisecond);
