#include "derived/RMacro.h"

#include "collection/QELQualityFlagSet.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int sampleCount = 5000000;

// A 20-token program over three inputs, evaluated once per sample as a derived variable would be.
void evaluateMacro(benchmark::State& state)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(QStringLiteral("Bench"), QString(), QString(),
                 QStringLiteral("#1 #2 + 2 * #3 / #1 #2 max - abs sqrt 0.5 ** 1 + #3 min ln"), 2, {}, status, message);
    if (status != QEL::NoErr) {
        state.SkipWithError("the program does not compile");
        return;
    }
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    const char good = scheme.goodQfVal();
    const char missing = scheme.missQfVal();
    std::vector<double> temperature(sampleCount);
    std::vector<double> salinity(sampleCount);
    for (int i = 0; i < sampleCount; ++i) {
        temperature[i] = 2.0 + (i % 2500) * 0.01;
        salinity[i] = (i % 7 == 0) ? QEL::missDOUBLE : 34.0 + (i % 1000) * 0.001;
    }
    std::vector<double> result(sampleCount);
    std::vector<char> flags(sampleCount);

    for (auto _ : state) {
        for (int i = 0; i < sampleCount; ++i) {
            macro.setInputValue(1, temperature[i], good);
            macro.setInputValue(2, salinity[i], good);
            macro.setInputValue(3, 1000.0, good);
            result[i] = macro.evaluate(flags[i], QEL::missDOUBLE, good, missing);
        }
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

} // namespace

BENCHMARK(evaluateMacro)->Unit(benchmark::kMillisecond);
