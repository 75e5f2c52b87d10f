// The progress display of the main window, offscreen: 1,000,000 increments of one progress level
// reported through the window's callback (progress bar, busy status, status-pane text on a change
// of task, one pass of the event loop), against a callback that only processes pending events
// once per report, in the same run.

#include "app/RMainWindow.h"

#include "HeadlessApplication.h"
#include "util/RProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int increments = 1000000;

// A home of the benchmark's own with the installation of the build tree, and the window on it.
struct Home
{
    Home()
    {
        headlessApplicationOf<QApplication>();
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(".config")));
        qputenv("QELHOME", QUELARA_INSTALL_DIR "/");
        QStandardPaths::setTestModeEnabled(true);
        window = RMainWindow::instance();
        if (window) {
            window->show();
            window->setStartScreen(nullptr);
        }
    }

    QTemporaryDir dir;
    RMainWindow* window = nullptr;
};

Home& home()
{
    static Home h;
    return h;
}

// The floor: nothing but the pass of the event loop each report asks for.
struct EventsOnly
{
    bool onReport(double, RProgress::Task, int, bool)
    {
        QCoreApplication::processEvents();
        return false;
    }
};

bool run(RProgress& progress)
{
    const int level = progress.pushLevel(RProgress::LoadingData, increments, 1);
    bool aborted = false;
    for (int i = 0; i < increments && !aborted; ++i)
        aborted = progress.increment(false);
    progress.deleteLevel(level);
    return !aborted;
}

void BM_ProgressThroughTheWindow(benchmark::State& state)
{
    Home& h = home();
    RProgress* progress = h.window ? h.window->progressReporter() : nullptr;
    if (!progress) {
        state.SkipWithError("the main window did not start");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!run(*progress)) {
            state.SkipWithError("the report was aborted");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
    }
    state.SetItemsProcessed(state.iterations() * increments);
}

void BM_ProgressEventsOnly(benchmark::State& state)
{
    Home& h = home();
    if (!h.window) {
        state.SkipWithError("the main window did not start");
        return;
    }
    EventsOnly floor;
    RProgress progress(RProgress::Callback(&floor, &EventsOnly::onReport));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        run(progress);
        state.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
    }
    state.SetItemsProcessed(state.iterations() * increments);
}

} // namespace

BENCHMARK(BM_ProgressThroughTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgressEventsOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
