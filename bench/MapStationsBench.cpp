/*
 * The coordinate arrays from stations() feed both sides: MapCollection writes them into a
 * collection file and peerInput() sends them to the Python peer, so the two draw the same
 * positions. Each registered benchmark goes through mapRuns(), which fetches the shared
 * collection, builds a MapScene on it, redraws it fully once and only then starts the peer and the
 * measured turns. That first full redraw matters because the quick redraw and the clipboard copy
 * work on the station list it leaves in the map window. If the collection or the peer is not
 * ready, the run is skipped with an error.
 */
#include "BenchCollections.h"
#include "PythonPeer.h"
#include "XorShift.h"
#include "CopyOptionsWindow.h"
#include "HeadlessApplication.h"
#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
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

using V = QELVariable;
// Must stay 2,000 times cruiseCount: the collection writer uses 2000 as a literal when it derives
// station numbers and years from the index.
constexpr int stationCount = 1000000;
constexpr int cruiseCount = 500;
constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1500;

// Three parallel arrays: index i is the same station in each of them, and the cruise number is
// held as a double so that it goes to the peer in the same form as the coordinates.
struct Stations
{
    std::vector<double> lon;
    std::vector<double> lat;
    std::vector<double> cruise;
};

// Cruises of 2,000 consecutive stations along tracks across the North Atlantic, 1990 to 2019.
const Stations& stations()
{
    // Filled on the first call and only read afterwards, so the collection and the peer input are
    // built from identical numbers.
    static Stations s;
    if (s.lon.empty()) {
        benchpeer::XorShift next;
        for (int c = 0; c < cruiseCount; ++c) {
            const double lon0 = -75 + 80 * next();
            const double lat0 = 65 * next();
            // The drift per station is small but adds up: a draw of 0.9 gives 0.008 degrees, which
            // puts the last of 2,000 stations about 16 degrees east of the first.
            const double dlon = (next() - 0.5) * 0.02;
            const double dlat = (next() - 0.5) * 0.02;
            for (int k = 0; k < stationCount / cruiseCount; ++k) {
                // Clamped because the accumulated drift can carry a track past the edge. The
                // limits of -75 to 15 and 0 to 65 degrees lie inside the map opened by MapScene,
                // so the map's edges cut no station off.
                s.lon.push_back(std::min(15.0, std::max(-75.0, lon0 + k * dlon + 0.3 * next())));
                s.lat.push_back(std::min(65.0, std::max(0.0, lat0 + k * dlat + 0.3 * next())));
                s.cruise.push_back(c);
            }
        }
    }
    return s;
}

// The collection on disk together with its open handle. The constructor returns early on a failed
// step, which leaves ready false and the handle null, so callers must test ready first.
struct MapCollection
{
    MapCollection()
    {
        const QString path = dir.path() + "/map.qel";
        {
            // The inner scope destroys the writing handle before the same path is opened again
            // below for the measurements.
            QELCollection maker(path, QString());
            QList<V*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT),
                               new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                               new V("Type", "", V::METATYPE, 0, V::TEXT, 2),
                               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                               new V("Year", "", V::METAYEAR, 0, V::INTEGER),
                               new V("Month", "", V::METAMONTH, 0, V::SHORT),
                               new V("Day", "", V::METADAY, 0, V::SHORT),
                               new V("Hour", "", V::METAHOUR, 0, V::SHORT),
                               new V("Minute", "", V::METAMINUTE, 0, V::SHORT)};
            QList<V*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
            const QEL::Status made = maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                                  QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
            // The descriptions are still owned here after create(), and they are deleted before
            // the status is tested so that a failure frees them too.
            qDeleteAll(metas);
            qDeleteAll(datas);
            if (made != QEL::NoErr)
                return;
            // Set between create() and open() because it concerns what open() does; the collection
            // is opened with its inventory later, once all stations are written.
            maker.collection()->createInventoryOnOpen = false;
            if (maker.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            const Stations& s = stations();
            // One station object serves the whole loop, so its meta values are initialized again
            // before each station is filled.
            QELStation st(&maker, 1);
            const double depth = 10;
            for (int i = 0; i < stationCount; ++i) {
                st.initializeMetaVars();
                // Zero-padded to three digits: station 45,000 belongs to cruise 22 and gets the
                // label C022, and its station number below is 1001.
                st.setMetaValue(V::METACRUISE, QString("C%1").arg(int(s.cruise[i]), 3, 10, QChar('0')), '0');
                st.setMetaValue(V::METASTATION, QString::number(i % 2000 + 1), '0');
                st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
                st.setMetaValue(V::METALONGITUDE, s.lon[i], '0');
                st.setMetaValue(V::METALATITUDE, s.lat[i], '0');
                // All stations of a cruise share one year, so the period filter keeps or drops
                // whole cruises. Cruise 22 falls in 2012, and cruise 30 starts again at 1990.
                st.setMetaValue(V::METAYEAR, 1990 + (i / 2000) % 30, '0');
                st.setMetaValue(V::METAMONTH, 1 + i % 12, '0');
                // Days stop at 28, so every combination with the month is a real date.
                st.setMetaValue(V::METADAY, 1 + i % 28, '0');
                st.setMetaValue(V::METAHOUR, i % 24, '0');
                st.setMetaValue(V::METAMINUTE, i % 60, '0');
                st.setRawValues(maker.dataVar(0), 1, &depth, nullptr);
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
            }
        }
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

// Longitudes, latitudes and cruises follow one another in one block. The peer gets the station
// count as an argument, and the order here has to match the order in which its script reads them.
QByteArray peerInput()
{
    const Stations& s = stations();
    QByteArray bytes;
    benchpeer::append(bytes, s.lon);
    benchpeer::append(bytes, s.lat);
    benchpeer::append(bytes, s.cruise);
    return bytes;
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

// copy takes precedence over full, and with both false the quick redraw is measured. The symbol
// type comes from the benchmark's argument.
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
    // Outside the measured turns: it gives the quick redraw and the copy their station list and
    // takes the first selection out of the timing.
    scene.fullRedraw();
    benchpeer::PythonPeer peer("MapStationsPeer.py", peerInput(), {QString::number(stationCount)});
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
    // Counts all stations of the collection, including those the period filter drops.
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
