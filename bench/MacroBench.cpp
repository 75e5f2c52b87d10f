#include "PythonPeer.h"
#include "collection/QELQualityFlagSet.h"
#include "derived/RMacro.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int sampleCount = 5000000;
const char* const program = "#1 #2 + 2 * #3 / #1 #2 max - abs sqrt 0.5 ** 1 + #3 min ln";

// Three inputs as a derived variable hands them over: every seventh salinity missing, some flags not good.
struct MacroInputs
{
    std::vector<double> values[3];
    std::vector<char> flags[3];
    char good;
    char missing;
    MacroInputs()
    {
        const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
        good = scheme.goodQfVal();
        missing = scheme.missQfVal();
        for (int k = 0; k < 3; ++k) {
            values[k].resize(sampleCount);
            flags[k].assign(sampleCount, good);
        }
        for (int i = 0; i < sampleCount; ++i) {
            values[0][i] = 2.0 + (i % 2500) * 0.01;
            values[1][i] = (i % 7 == 0) ? QEL::missDOUBLE : 34.0 + (i % 1000) * 0.001;
            values[2][i] = 1000.0;
            if (i % 13 == 0)
                flags[1][i] = '3';
        }
    }
};

const MacroInputs& macroInputs()
{
    static const MacroInputs inputs;
    return inputs;
}

bool compiledMacro(RMacro& macro, benchmark::State& state)
{
    macro.expression = QString::fromLatin1(program);
    QString message;
    if (macro.compile(message) != QEL::NoErr) {
        state.SkipWithError("the program does not compile");
        return false;
    }
    return true;
}

void evaluateBlocks(RMacro& macro, const MacroInputs& in, std::vector<double>& result, std::vector<char>& flags)
{
    const RMacro::BlockInput inputs[3] = {{in.values[0].data(), in.flags[0].data()},
                                          {in.values[1].data(), in.flags[1].data()},
                                          {in.values[2].data(), in.flags[2].data()}};
    macro.evaluateBlock(sampleCount, inputs, 3, result.data(), flags.data(), QEL::missDOUBLE, in.good, in.missing);
}

// Times run(macro, inputs, result, flags) over all samples, once per iteration.
template<typename Run> void timeMacro(benchmark::State& state, Run run)
{
    RMacro macro;
    if (!compiledMacro(macro, state))
        return;
    const MacroInputs& in = macroInputs();
    std::vector<double> result(sampleCount);
    std::vector<char> flags(sampleCount);
    for (auto _ : state) {
        run(macro, in, result, flags);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

// The 20-token program over three inputs, evaluated once per sample.
void evaluateMacro(benchmark::State& state)
{
    timeMacro(state, [](RMacro& macro, const MacroInputs& in, std::vector<double>& result, std::vector<char>& flags) {
        for (int i = 0; i < sampleCount; ++i) {
            for (int k = 0; k < 3; ++k)
                macro.setInputValue(k + 1, in.values[k][i], in.flags[k][i]);
            result[i] = macro.evaluate(flags[i], QEL::missDOUBLE, in.good, in.missing);
        }
    });
}

// The same over all samples at once, as a derived variable of a whole station runs it.
void evaluateMacroBlocks(benchmark::State& state)
{
    timeMacro(state, evaluateBlocks);
}

// The block form against a numpy peer fed the same inputs, alternated on one core. The counters give the median
// time of each side, their ratio, and the samples whose results differ (by more than 1e-12 relative, or in the
// flag).
void macroBlocksVersus(benchmark::State& state, const char* script, const char* peerName)
{
    benchpeer::stayOnOneCore();
    RMacro macro;
    if (!compiledMacro(macro, state))
        return;
    const MacroInputs& in = macroInputs();
    QByteArray input;
    for (int k = 0; k < 3; ++k)
        benchpeer::append(input, in.values[k]);
    for (int k = 0; k < 3; ++k)
        benchpeer::append(input, in.flags[k]);
    benchpeer::PythonPeer peer(script, input,
                               {QString::number(sampleCount), QString::number(int(in.good)),
                                QString::number(int(in.missing)), QString::fromLatin1(program)});
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    std::vector<double> result(sampleCount);
    std::vector<char> flags(sampleCount);
    if (!benchpeer::alternate(state, peer, peerName, [&] { evaluateBlocks(macro, in, result, flags); }))
        return;
    const QByteArray peerResult = peer.result();
    const std::vector<double> peerValues = benchpeer::take<double>(peerResult, 0, sampleCount);
    const std::vector<char> peerFlags = benchpeer::take<char>(peerResult, sampleCount * sizeof(double), sampleCount);
    int differing = 0;
    for (int i = 0; i < sampleCount; ++i) {
        const bool near = std::fabs(result[i] - peerValues[i]) <= 1e-12 * std::fabs(result[i]);
        differing += (near && flags[i] == peerFlags[i]) ? 0 : 1;
    }
    state.counters["differing"] = differing;
    state.SetItemsProcessed(state.iterations() * sampleCount);
}

// Against the formula written once in numpy, as a user writes it (bench/MacroFormulaPeer.py).
void macroBlocksVsFormula(benchmark::State& state)
{
    macroBlocksVersus(state, "MacroFormulaPeer.py", "formula");
}

// Against numpy running the same postfix program token by token over whole arrays (bench/MacroPeer.py).
void macroBlocksVsNumpy(benchmark::State& state)
{
    macroBlocksVersus(state, "MacroPeer.py", "numpy");
}

} // namespace

BENCHMARK(evaluateMacro)->Unit(benchmark::kMillisecond);
BENCHMARK(evaluateMacroBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(macroBlocksVsFormula)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(macroBlocksVsNumpy)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
