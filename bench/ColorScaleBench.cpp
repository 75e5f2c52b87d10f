/*
 * Times RColorScale's two mappings, to a position and to a QRgb, over one shared array of doubles,
 * and sets matplotlib beside them. The native benchmarks loop in process under the library's own
 * clock. The peer gets the same array through a temporary binary file, runs in a new Python
 * process per iteration and prints its seconds, which become the iteration time.
 */
#include "drawing/RColorScale.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

// Value-to-colour mapping of 10,000,000 values over 0..10 (a tenth of them outside the range),
// beside matplotlib's Normalize and a colormap on the same values, run by Debian's Python.
namespace {

constexpr int valueCount = 10000000;

const std::vector<double>& values()
{
    static const std::vector<double> v = [] {
        std::vector<double> x(valueCount);
        // The values climb from -0.5 to just under 10.5 in steps of about 0.0001 and start again
        // at i = 110017, so both ends of the range are overshot by up to 0.5.
        for (int i = 0; i < valueCount; ++i)
            x[i] = (i % 110017) * (11.0 / 110017) - 0.5;
        return x;
    }();
    return v;
}

void colorfIndex(benchmark::State& state)
{
    const RColorScale scale(0, 10, -0.1, 0.1, QString());
    const std::vector<double>& z = values();
    std::vector<double> positions(valueCount);
    for (auto _ : state) {
        for (int i = 0; i < valueCount; ++i)
            positions[i] = scale.colorfIndex(z[i]);
        // Together these two calls make the compiler take the results as used, so the loop's
        // stores cannot be dropped.
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

void zColorf(benchmark::State& state)
{
    const RColorScale scale(0, 10, -0.1, 0.1, QString());
    const std::vector<double>& z = values();
    std::vector<QRgb> colours(valueCount);
    for (auto _ : state) {
        for (int i = 0; i < valueCount; ++i)
            colours[i] = scale.zColorf(z[i]).rgba();
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

// The peer reads the same values and times only the normalisation and the colour look-up.
const char* peerScript = R"(
import sys, time
import numpy as np
import matplotlib
from matplotlib.colors import Normalize
values = np.fromfile(sys.argv[1], dtype=np.float64)
cmap = matplotlib.colormaps['viridis']
norm = Normalize(vmin=0.0, vmax=10.0)
start = time.perf_counter()
colours = cmap(norm(values))
print(time.perf_counter() - start)
)";

void matplotlibNormalizeColormap(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("values.bin"));
    {
        FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
        // Raw doubles with no header, as np.fromfile takes them; a short write skips the
        // benchmark.
        if (!f || std::fwrite(values().data(), sizeof(double), valueCount, f) != size_t(valueCount)) {
            if (f)
                std::fclose(f);
            state.SkipWithError("cannot write the values");
            return;
        }
        std::fclose(f);
    }
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(peerScript), path});
        bool ok = false;
        double seconds = 0;
        // ok stays false after a failed start, ten minutes without an end, a nonzero exit code or
        // output that is not a number.
        if (python.waitForFinished(600000) && python.exitCode() == 0)
            seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
        if (!ok) {
            state.SkipWithError("python3-matplotlib did not run");
            return;
        }
        // Only the script's own figure counts, so starting Python, its imports and reading the
        // file are left out; this relies on UseManualTime at the registration.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * valueCount);
}

} // namespace

BENCHMARK(colorfIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(zColorf)->Unit(benchmark::kMillisecond);
BENCHMARK(matplotlibNormalizeColormap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
