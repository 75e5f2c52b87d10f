#include "CastCollection.h"
#include "CopyOptionsWindow.h"
#include "HeadlessApplication.h"
#include "datawindows/RDataWindow.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QClipboard>

#include <benchmark/benchmark.h>

#include <memory>

// Window data to the clipboard: a SCATTER window of 1,000,000 samples from 10,000 QELCF6 casts of
// 100 samples copied as a table, with the station metadata of every sample (read once per station)
// and without; the aim is a copy with metadata under 2 s.
namespace {

constexpr int castCount = 10000;
constexpr int samplesPerCast = 100;

castbench::CastCollection& casts()
{
    static castbench::CastCollection collection(
        {{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", ""}}, castCount, samplesPerCast,
        [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            for (int i = 0; i < samplesPerCast; ++i) {
                columns[0][size_t(i)] = 10.0 * i + 0.001 * k;
                columns[1][size_t(i)] = 25.0 - 0.2 * i + 0.0001 * k;
                columns[2][size_t(i)] = 34.0 + 0.01 * i;
            }
            lon = -30 + 0.005 * k;
            lat = 20 + 0.002 * k;
        },
        {}, "B");
    return collection;
}

// The view over every cast with one loaded window: temperature over depth coloured by salinity.
struct CopyScene
{
    explicit CopyScene(RCollection* collection) : view(nullptr, collection)
    {
        RMainWindowServices::install(&window);
        map = new RMapWindow(view.window(-1, false));
        map->collection = collection;
        for (int id = 0; id < castCount; ++id)
            map->validStations.append(id);
        map->validStations.mapWindow = map;
        view.setMapWin(map);
        w = new RDataWindow(&view, collection, RDataWindow::SCATTER);
        view.setDataWin(w, 0);
        w->xVar = RVarIdentifier(1, RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
        loaded = w->loadData();
    }
    ~CopyScene() { RMainWindowServices::install(nullptr); }

    CopyOptionsWindow window;
    RView view;
    RMapWindow* map = nullptr;
    RDataWindow* w = nullptr;
    int loaded = 0;
};

void copyRuns(benchmark::State& state, bool metadata)
{
    // The copy-options dialog is a widget.
    headlessApplicationOf<QApplication>();
    castbench::CastCollection& c = casts();
    if (!c.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    CopyScene scene(c.coll.get());
    if (scene.loaded != castCount * samplesPerCast) {
        state.SkipWithError("the window did not load every sample");
        return;
    }
    scene.window.metadata = metadata;
    int copied = 0;
    for (auto _ : state)
        copied = scene.w->clipboardCopy();
    state.counters["copied_chars"] = copied;
    state.counters["samples/s"] =
        benchmark::Counter(double(scene.loaded), benchmark::Counter::kIsIterationInvariantRate);
    QGuiApplication::clipboard()->clear();
}

void BM_CopyMillionSamplesWithMetadata(benchmark::State& state)
{
    copyRuns(state, true);
}
BENCHMARK(BM_CopyMillionSamplesWithMetadata)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyMillionSamples(benchmark::State& state)
{
    copyRuns(state, false);
}
BENCHMARK(BM_CopyMillionSamples)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
