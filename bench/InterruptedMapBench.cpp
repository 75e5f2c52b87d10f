#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "XorShift.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RInterruptedMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

// An interrupted world map of 20,000 QELCF6 casts spread over the globe, their surface temperature
// gridded by weighted average on every part (six lobes and both caps, each its own copy of the
// window on its extended domain, 60 nodes per cm), with the installed "GlobHR" coastlines, written
// as a 300 dpi PNG page. The station map of the same casts is timed beside it.
namespace {

constexpr int castCount = 20000;
constexpr int samplesPerCast = 2;
constexpr int resolution = 300;

using Clock = std::chrono::steady_clock;

castbench::CastCollection& casts()
{
    headlessApplication();
    static castbench::CastCollection collection(
        {{"Depth", "m"}, {"Temperature", "degC"}}, castCount, samplesPerCast,
        [](int, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            static benchpeer::XorShift next;
            lon = -180 + 360 * next();
            // Even over the sphere's area.
            lat = std::asin(2 * next() - 1) * 180 / M_PI;
            const double t = 28 * std::cos(lat * M_PI / 180) + std::sin(lon * M_PI / 60) - 1;
            columns[0] = {0, 10};
            columns[1] = {t, t - 0.5};
        });
    return collection;
}

RMapLayerSeries installedSeries()
{
    const QString install = QStringLiteral(QUELARA_INSTALL_DIR "/");
    return RMapLayerSeries(install + "coast/", QStringLiteral("GlobHR"), install, RMapLayerSeries::Installed);
}

// A view over the casts with a global map whose valid stations are all casts, and a surface
// window of the temperature at the first sample.
struct WorldView
{
    explicit WorldView(RCollection* collection) : view(nullptr, collection)
    {
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-180.0, 180.0, -90.0, 90.0, installedSeries(), true);
        view.setStationFilter(new RStationFilter(collection, view.geoMap));
        map = new RMapWindow(&view, collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        for (int id = 0; id < castCount; ++id)
            map->validStations.append(id);
        map->validStations.mapWindow = map;
        isoSet = new RIsoVarSet(collection, &map->validStations, view.geoMap);
        isoSet->setBasicVars();
        view.setIsoVarSet(isoSet);
        const int key = isoSet->appendVar(new RIsoVariable(isoSet, 1, 0, RIsoVariable::firstSample), QEL::missINT32);
        window = new RDataWindow(&view, collection, RDataWindow::SURFACE);
        view.setDataWin(window, 0);
        window->setAxisVariable(RProjector::X, RVarIdentifier(0, RVarIdentifier::IsoVar), false);
        window->setAxisVariable(RProjector::Y, RVarIdentifier(1, RVarIdentifier::IsoVar), false);
        window->setAxisVariable(RProjector::Z, RVarIdentifier(key, RVarIdentifier::IsoVar), false);
        window->setPlotMode(RDataWindow::WeightedAverageMode);
        window->setGriddingProperties(true, false, false, 3, 3);
        window->colorScale.setZRange(-2, 30);
        window->setColorBarAlignment(1);
    }

    RView view;
    RMapWindow* map = nullptr;
    RIsoVarSet* isoSet = nullptr;
    RDataWindow* window = nullptr;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// "draw s" is the loading and gridding of the eight parts with their drawing, "write s" the PNG.
void BM_WeightedAverageMapBothCaps(benchmark::State& state)
{
    castbench::CastCollection& c = casts();
    if (!c.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    WorldView v(c.coll.get());
    const QString path = c.dir.filePath(QStringLiteral("world.png"));
    Clock::duration drawing {}, writing {};
    long long nodes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        RInterruptedMap page(path, &v.view.geoMap->series, "Quelara", true, true, resolution, false);
        page.draw(v.map, v.window, c.coll.get(), nullptr);
        page.drawTitle("Sea surface temperature", 22, 0);
        page.drawStamp("Quelara", 7, 0);
        const auto drawn = Clock::now();
        if (!page.writeImage(page.boundingRect()) || !page.finish()) {
            state.SkipWithError("the page was not written");
            return;
        }
        writing += Clock::now() - drawn;
        drawing += drawn - start;
        for (int i = 0; i < page.partCountAdded(); ++i)
            nodes += page.partDataWindow(i)->field.nx * page.partDataWindow(i)->field.ny;
    }
    const double runs = double(state.iterations());
    state.counters["draw s"] = seconds(drawing) / runs;
    state.counters["write s"] = seconds(writing) / runs;
    state.counters["grid nodes"] = double(nodes) / runs;
    state.counters["PNG MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_WeightedAverageMapBothCaps)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StationMapBothCaps(benchmark::State& state)
{
    castbench::CastCollection& c = casts();
    if (!c.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    WorldView v(c.coll.get());
    const QString path = c.dir.filePath(QStringLiteral("stations.png"));
    for (auto _ : state) {
        RInterruptedMap page(path, &v.view.geoMap->series, "Quelara", true, true, resolution, false);
        page.draw(v.map, c.coll.get());
        if (!page.writeImage(page.boundingRect()) || !page.finish()) {
            state.SkipWithError("the page was not written");
            return;
        }
    }
}
BENCHMARK(BM_StationMapBothCaps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
