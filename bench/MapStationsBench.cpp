#include "BenchCollections.h"
#include "MapStationsCollection.h"
#include "PythonPeer.h"
#include "CopyOptionsWindow.h"
#include "HeadlessApplication.h"
#include "collection/PCollection.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

// The station map of a large collection: 1,000,000 QELCF6 stations in 500 cruises of consecutive
// stations over the North Atlantic, with a period filter that keeps about nine tenths of them, drawn
// into a 2,000 x 1,500 pixel map as dots, inverted triangles and stars coloured by cruise. A full
// redraw selects the valid stations anew, a quick redraw draws the kept list again, and the copy
// puts the valid stations with their metadata on the clipboard. matplotlib (Debian's
// python3-matplotlib) scatters the same positions into an Agg canvas of the same size by turns
// (bench/MapStationsPeer.py).
namespace {

constexpr int stationCount = 1000000;
constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1500;

const mapbench::Stations& stations()
{
    static const mapbench::Stations s = mapbench::stationsOf(stationCount);
    return s;
}

struct MapCollection
{
    MapCollection()
    {
        const QString path = dir.path() + "/map.qel";
        if (!mapbench::writeCollection(path, stations()))
            return;
        collection = benchcoll::openWithInventory(path);
        ready = collection != nullptr;
    }

    // Declared before the collection so that it is destroyed after it: the handle is gone by the
    // time the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
    bool ready = false;
};

MapCollection& mapCollection()
{
    return benchcoll::madeOnce<MapCollection>();
}

// The view of the collection with its map window drawing into the pixmap.
struct MapScene
{
    // The window is declared before the view and so exists when the view takes its address; keep
    // that member order.
    explicit MapScene(RCollection* collection, SymbolType symbol)
        : pixmap(canvasWidth, canvasHeight), view(&window, collection)
    {
        view.geoMap = new RGeographicMap(-80.0, 20.0, -10.0, 70.0, RMapLayerSeries(), false);
        auto* filter = new RStationFilter(collection, view.geoMap);
        // Years run from 1990 to 2019 and the period ends with 2016, so 27 of 30 years pass. Of
        // the 500 cruises 48 fall in the last three years, which leaves 452 cruises or 904,000
        // stations.
        filter->setPeriod(1990, 1, 1, 0, 0, 2016, 12, 31, 23, 59);
        view.setStationFilter(filter);
        map = new RMapWindow(&view, collection, nullptr, view.geoMap, 28, 0.5, 20, 0.5, &pixmap);
        map->setSymbolProperties(symbol, -2, 0.3, 0.2);
        view.setMapWin(map);
        RMainWindowServices::install(&window);
    }
    // Uninstalls the services while the window still exists, since members are destroyed only
    // after this body has run.
    ~MapScene() { RMainWindowServices::install(nullptr); }

    void fullRedraw()
    {
        map->setToDo(RMapWindow::SelectStations);
        map->capture(&pixmap, nullptr);
    }
    // Requests no new selection, so it relies on an earlier fullRedraw() having filled the list of
    // valid stations.
    void quickRedraw()
    {
        map->erase();
        map->capture(&pixmap, nullptr);
    }

    QPixmap pixmap;
    CopyOptionsWindow window;
    RView view;
    RMapWindow* map = nullptr;
};

void mapRuns(benchmark::State& state, bool full, bool copy)
{
    benchpeer::stayOnOneCore();
    // The copy-options dialog is a widget.
    headlessApplicationOf<QApplication>();
    MapCollection& c = mapCollection();
    if (!c.ready) {
        state.SkipWithError("the collection cannot be made");
        return;
    }
    MapScene scene(c.collection.get(), static_cast<SymbolType>(state.range(0)));
    scene.fullRedraw();
    benchpeer::PythonPeer peer("MapStationsPeer.py", mapbench::peerInput(stations()), {QString::number(stationCount)});
    if (!peer.isReady()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    int copied = 0;
    const bool ran = benchpeer::alternate(state, peer, "matplotlib", [&] {
        if (copy)
            copied = scene.map->clipboardCopy();
        else if (full)
            scene.fullRedraw();
        else
            scene.quickRedraw();
    });
    if (!ran)
        return;
    state.counters["valid_stations"] = scene.map->validStations.size();
    if (copy)
        state.counters["copied_chars"] = copied;
    state.SetItemsProcessed(state.iterations() * stationCount);
}

void fullRedraw(benchmark::State& state)
{
    mapRuns(state, true, false);
}

void quickRedraw(benchmark::State& state)
{
    mapRuns(state, false, false);
}

void clipboardCopy(benchmark::State& state)
{
    mapRuns(state, false, true);
}

} // namespace

// Manual time, because the loop also contains the peer's turns, which must not count as drawing
// time.
BENCHMARK(fullRedraw)->Arg(stDot)->Arg(stInvertedTriangle)->Arg(stStar)->UseManualTime()->Iterations(5)->Unit(
    benchmark::kMillisecond);
BENCHMARK(quickRedraw)->Arg(stDot)->Arg(stInvertedTriangle)->Arg(stStar)->UseManualTime()->Iterations(5)->Unit(
    benchmark::kMillisecond);
BENCHMARK(clipboardCopy)->Arg(stDot)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
