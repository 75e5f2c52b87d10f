/*
 * Compares the grid file writer and the list file validation with a Python peer process working on
 * the same input. Each benchmark prepares its data in a temporary folder, starts the peer, and
 * only when that is ready hands a lambda with our side of the work to benchpeer::alternate().
 * Results leave the lambda through captured variables and are put beside the peer's own result as
 * counters, so that a difference in output shows next to the times.
 */
#include "PythonPeer.h"
#include "dialogs/settings/DlgGridGenerator.h"
#include "dialogs/settings/DlgListFileGenerator.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The grid coordinates writer for a 2-D grid of 1001 x 1001 points and a 1-D grid of 10^7 points, against
// numpy's savetxt with "%g" of the same points, and the list file validation of 100,000 entries (10 %
// second mentions, 10 % missing files) against Python's os.path.exists and os.path.realpath with a set
// (bench/GeneratorsPeer.py, Debian's python3 and python3-numpy), run by turns on the same input.
namespace {

constexpr int listEntries = 100000;

// A null y selects the 1-D grid, and the peer then gets only the three numbers of the x axis. The
// doubles are passed with 17 significant digits, enough for the peer to read back exactly the same
// values.
void gridWriter(benchmark::State& state, const GridAxis& x, const GridAxis* y)
{
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.txt");
    QStringList arguments = {"grid", QString::number(x.start, 'g', 17), QString::number(x.increment, 'g', 17),
                             QString::number(x.count)};
    if (y)
        arguments << QString::number(y->start, 'g', 17) << QString::number(y->increment, 'g', 17)
                  << QString::number(y->count);
    benchpeer::PythonPeer peer("GeneratorsPeer.py", QByteArray(), arguments);
    if (!peer.isReady()) {
        state.SkipWithError("the numpy peer does not start");
        return;
    }
    bool written = true;
    const bool ran = benchpeer::alternate(state, peer, "numpy", [&] { written = writeGridFile(path, x, y, nullptr); });
    if (!ran)
        return;
    if (!written)
        state.SkipWithError("the grid file was not written");
    state.counters["quelara_bytes"] = double(QFileInfo(path).size());
    state.counters["numpy_bytes"] = peer.result().toDouble();
    // An axis has count + 1 points, as count is the number of steps: 1000 steps on both axes give
    // 1001 * 1001 = 1,002,001 items per iteration. The cast comes first so that the whole product
    // is formed in 64 bits.
    state.SetItemsProcessed(state.iterations() * int64_t(x.count + 1) * (y ? y->count + 1 : 1));
}

void grid2D(benchmark::State& state)
{
    const GridAxis x {0, 0.001, 1000};
    const GridAxis y {-90, 0.18, 1000};
    gridWriter(state, x, &y);
}

void grid1D(benchmark::State& state)
{
    gridWriter(state, {0, 0.5, 9999999}, nullptr);
}

void listValidation(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    // 80 % files that exist, spread over 100 folders; 10 % their second mention; 10 % missing.
    QStringList entries;
    const int existing = listEntries * 8 / 10;
    for (int i = 0; i < existing; ++i) {
        const QString folder = dir.filePath(QStringLiteral("d%1").arg(i % 100));
        // The first 100 files fall into folders d0 to d99 one after the other, so each folder is
        // made just before its first file.
        if (i < 100)
            QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/cast%1.nc").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the test files cannot be made");
            return;
        }
        entries << path;
    }
    // The step 7919 shares no factor with 80,000, so the 10,000 repeated entries are all different
    // ones: i = 1 repeats entry 7919, i = 11 entry 87,109 - 80,000 = 7109.
    for (int i = 0; i < listEntries / 10; ++i)
        entries << entries[(i * 7919) % existing];
    // The folder "missing" is never made, so none of these paths exists.
    for (int i = 0; i < listEntries / 10; ++i)
        entries << dir.filePath(QStringLiteral("missing/cast%1.nc").arg(i));
    const QString text = entries.join('\n');
    benchpeer::PythonPeer peer("GeneratorsPeer.py", text.toUtf8(), {"validate"});
    if (!peer.isReady()) {
        state.SkipWithError("the Python peer does not start");
        return;
    }
    int kept = 0;
    // Splitting the text into lines is part of the timed work.
    const bool ran = benchpeer::alternate(state, peer, "python", [&] {
        kept = validatedEntries(text.split('\n')).size();
    });
    if (!ran)
        return;
    state.counters["quelara_kept"] = kept;
    state.counters["python_kept"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * listEntries);
}

} // namespace

BENCHMARK(grid2D)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(grid1D)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(listValidation)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
