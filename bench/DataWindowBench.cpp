#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "XorShift.h"
#include "datawindows/RDataWindow.h"
#include "views/RView.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <vector>

// Data windows on the view's drawing road: 100,000 QELCF6 casts of 100 samples read once and loaded
// into three SCATTER windows in the same pass, as the view loads its scatter windows, with the time
// of the reads kept apart from the time the windows take; and one window of 1,000,000 samples
// coloured by Z drawn into an off-screen image with its axes, titles and colour bar.
namespace {

constexpr int castCount = 100000;
constexpr int samplesPerCast = 100;
constexpr int drawnCount = 1000000;

using Clock = std::chrono::steady_clock;

castbench::CastCollection& casts()
{
    // Windows measure their labels, which needs the GUI application.
    headlessApplication();
    static castbench::CastCollection collection(
        {{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", ""}, {"Oxygen", "umol/kg"}}, castCount,
        samplesPerCast, [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            for (int i = 0; i < samplesPerCast; ++i) {
                columns[0][size_t(i)] = 10.0 * i + 0.001 * k;
                columns[1][size_t(i)] = 25.0 - 0.2 * i + 0.00001 * k;
                columns[2][size_t(i)] = 34.0 + 0.01 * i;
                columns[3][size_t(i)] = 250.0 - i + 0.0001 * k;
            }
            lon = -30 + 0.0005 * k;
            lat = 20 + 0.0002 * k;
        });
    return collection;
}

// The view over the casts with three scatter windows: temperature, salinity and oxygen over depth,
// each coloured by another variable.
struct ScatterView
{
    explicit ScatterView(RCollection* collection) : view(nullptr, collection)
    {
        const std::array<std::array<int, 3>, 3> axes = {{{1, 0, 2}, {2, 0, 3}, {3, 0, 1}}};
        for (size_t k = 0; k < axes.size(); ++k) {
            auto* w = new RDataWindow(&view, collection, RDataWindow::SCATTER);
            view.setDataWin(w, 0);
            w->xVar = RVarIdentifier(axes[k][0], RVarIdentifier::DataVar);
            w->yVar = RVarIdentifier(axes[k][1], RVarIdentifier::DataVar);
            w->zVar = RVarIdentifier(axes[k][2], RVarIdentifier::DataVar);
            windows.push_back(w);
            vars.push_back({collection->dataVar(axes[k][0]), collection->dataVar(axes[k][1]),
                            collection->dataVar(axes[k][2])});
        }
    }

    RView view;
    std::vector<RDataWindow*> windows;
    std::vector<std::array<QELVariable*, 3>> vars;
};

void BM_ReadCasts(benchmark::State& state)
{
    castbench::CastCollection& c = casts();
    if (!c.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    QELVariable* depth = c.coll->dataVar(0);
    for (auto _ : state) {
        RStation station(c.coll.get(), samplesPerCast);
        double sum = 0;
        for (int s = 0; s < castCount; ++s) {
            station.readData(s);
            sum += station.data(depth, true)[samplesPerCast - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples/s"] =
        benchmark::Counter(double(castCount) * samplesPerCast, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadCasts)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass over the casts fills all three windows. "load points/s" counts the points the windows
// stored over the time spent in the windows alone (reads excluded); "store points/s" leaves out the
// set-up of the arrays as well, whose first touch of fresh memory the system charges for. The first
// run loads into windows without arrays ("first load points/s"); the later ones reload, as a changed
// filter or axis does, into the arrays the windows keep ("reload points/s").
void BM_LoadThreeScatterWindows(benchmark::State& state)
{
    castbench::CastCollection& c = casts();
    if (!c.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    ScatterView v(c.coll.get());
    Clock::duration setup {}, reading {}, storing {}, finishing {};
    long long stored = 0;
    double firstLoad = 0;
    long long firstStored = 0;
    Clock::duration firstTime {};
    for (auto _ : state) {
        auto mark = Clock::now();
        auto lap = [&mark](Clock::duration& into) {
            const auto now = Clock::now();
            into += now - mark;
            mark = now;
        };
        for (RDataWindow* w : v.windows)
            w->initDataArrays(castCount * samplesPerCast, castCount, false, false, false, false);
        lap(setup);
        std::vector<int> counts(v.windows.size(), 0);
        RStation station(c.coll.get(), samplesPerCast);
        for (int s = 0; s < castCount; ++s) {
            station.readData(s);
            lap(reading);
            for (size_t k = 0; k < v.windows.size(); ++k)
                v.windows[k]->loadStation(&station, station.sampleCount(), s, s, counts[k], v.vars[k][0],
                                          v.vars[k][1], v.vars[k][2], nullptr, nullptr);
            lap(storing);
        }
        for (size_t k = 0; k < v.windows.size(); ++k) {
            v.windows[k]->finishLoadData(counts[k], castCount);
            stored += counts[k];
        }
        lap(finishing);
        if (firstStored == 0) {
            firstStored = stored;
            firstTime = setup + storing + finishing;
            firstLoad = double(stored) / std::chrono::duration<double>(firstTime).count();
        }
    }
    auto seconds = [&state](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const double runs = double(state.iterations());
    state.counters["read s"] = seconds(reading) / runs;
    state.counters["setup s"] = seconds(setup) / runs;
    state.counters["store s"] = seconds(storing) / runs;
    state.counters["finish s"] = seconds(finishing) / runs;
    state.counters["load points/s"] = double(stored) / seconds(setup + storing + finishing);
    state.counters["store points/s"] = double(stored) / seconds(storing);
    state.counters["first load points/s"] = firstLoad;
    if (stored > firstStored)
        state.counters["reload points/s"] = double(stored - firstStored) / seconds(setup + storing + finishing - firstTime);
}
BENCHMARK(BM_LoadThreeScatterWindows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A million points coloured by Z, with data marks off, drawn as the capture draws a window.
void BM_DrawMillionColoredByZ(benchmark::State& state)
{
    castbench::CastCollection& c = casts();
    if (!c.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    ScatterView v(c.coll.get());
    RDataWindow* w = v.windows.front();
    w->setDataMarkProperties(false, RDataWindow::dfltMarkColor, RDataWindow::dfltMarkSize);
    w->setColorBarAlignment(1);
    w->initDataArrays(drawnCount, 1, false, false, false, false);
    benchpeer::XorShift next;
    for (int i = 0; i < drawnCount; ++i) {
        w->field.xData[i] = 30 * next();
        w->field.yData[i] = 1000 * next();
        w->field.zData[i] = 34 + next();
        w->field.valid[i] = 1;
    }
    w->finishLoadData(drawnCount, 1);
    w->setUserDomain(0, 30, 1000, 0);
    w->setColorScale(34, 35, -1, 1, QString());
    w->setDone(RDataWindow::EndOfSteps);
    QImage image(w->effCanvasWidth, w->effCanvasHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        w->draw(&painter, nullptr, nullptr);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points/s"] =
        benchmark::Counter(double(drawnCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DrawMillionColoredByZ)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
