// Opening the symbol-set selection on a QELCF6 collection of 200,000 stations in 2,000 cruises of
// 100 consecutive stations (ten samples of depth and temperature each) under a period filter that
// keeps the last station of every cruise only (99 % rejected). In the map window the floor is
// reading the same stations with QELStation::readMetaData; in a SCATTER window of temperature
// against depth it is that and QELStation::readData of the stations that pass, whose samples give
// the points. Dialog and floor alternate in the same run; the goal is at most 1.3 x the floor. The
// period is told from the inventory, so that the dialog reads only the stations that pass; a filter
// on what only the metadata hold would have it read every one, as the filtered floor does.

#include "BenchCollections.h"
#include "HeadlessApplication.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "dialogs/selection/DlgSymbolSetSelect.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;

constexpr int cruiseCount = 2000;
constexpr int cruiseLength = 100;
constexpr int stationCount = cruiseCount * cruiseLength;
constexpr int sampleCount = 10;
// The year of the one station of a cruise that the filter keeps, and of the others.
constexpr double keptYear = 2005;
constexpr double otherYear = 1995;

bool writeCollection(const QString& path)
{
    if (!benchcoll::createProfileCollection(
            path, {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)}))
        return false;
    RCollection coll(path);
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return false;
    RStation st(&coll, sampleCount);
    std::vector<double> depth(sampleCount), temp(sampleCount);
    const QByteArray flags(sampleCount, '0');
    for (int i = 0; i < stationCount; ++i) {
        const int cruise = i / cruiseLength;
        const int k = i % cruiseLength;
        for (int s = 0; s < sampleCount; ++s) {
            depth[size_t(s)] = 10.0 * (s + 1);
            temp[size_t(s)] = 20.0 - 0.1 * s - 0.001 * k;
        }
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QStringLiteral("C%1").arg(cruise, 4, 10, QChar('0')), '0');
        st.setMetaValue(V::METASTATION, QString::number(k + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        st.setMetaValue(V::METALONGITUDE, -60.0 + 0.03 * (cruise % 1000) + 0.001 * k, '0');
        st.setMetaValue(V::METALATITUDE, 10.0 + 0.04 * (cruise / 20) + 0.001 * k, '0');
        st.setMetaValue(V::METAYEAR, k == cruiseLength - 1 ? keptYear : otherYear, '0');
        st.setMetaValue(V::METAMONTH, 1.0 + k % 12, '0');
        st.setMetaValue(V::METADAY, 1.0 + k % 28, '0');
        st.setRawValues(coll.dataVar(0), sampleCount, depth.data(), flags.constData());
        st.setRawValues(coll.dataVar(1), sampleCount, temp.data(), flags.constData());
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return false;
    }
    return true;
}

struct Written
{
    QTemporaryDir dir;
    QString path = dir.filePath("sets.qel");
    bool ok = writeCollection(path);
    std::unique_ptr<RCollection> collection = ok ? benchcoll::openWithInventory(path) : nullptr;
};

Written& written()
{
    return benchcoll::madeOnce<Written>();
}

// The view of the collection: the map over the stations with the period filter, and a SCATTER
// window of temperature (X) against depth (Y).
struct Scene
{
    explicit Scene(RCollection* collection) : view(nullptr, collection)
    {
        view.deleteDataWindows();
        view.setMapWin(nullptr);
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-80.0, 0.0, 0.0, 50.0, RMapLayerSeries(), false);
        auto* filter = new RStationFilter(collection, view.geoMap);
        filter->setPeriod(2000, 1, 1, 0, 0, 2010, 12, 31, 23, 59);
        filter->enableChecks();
        view.setStationFilter(filter);
        view.setMapWin(
            new RMapWindow(&view, collection, nullptr, view.geoMap, 20, 2, 16, 2, static_cast<QPaintDevice*>(nullptr)));
        RDataWindow* w = view.appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 8, 2, 1, false, 0, false,
                                               QEL::missINT32, false);
        w->setDone(RDataWindow::EndOfSteps);
    }
    RView view;
};

// What the floor reads: every station's metadata up to the one of its cruise that passes, and in a
// data window that station's data too. With a filter (whose station test reads the collection's
// work station, which the station must then be) every station is also put to the filter's test.
int floorRead(QELStation& station, bool withData, const RStationFilter* filter = nullptr)
{
    int points = 0;
    const unsigned char cruiseValid = 1;
    for (int id = 0; id < stationCount; ++id) {
        if (station.readMetaData(id) != QEL::NoErr)
            return -1;
        if (filter && filter->isValid(id, true, &cruiseValid) != (id % cruiseLength == cruiseLength - 1))
            return -1;
        if (id % cruiseLength != cruiseLength - 1)
            continue;
        if (withData) {
            if (station.readData(id) != QEL::NoErr)
                return -1;
            points += station.sampleCount();
        } else {
            ++points;
        }
    }
    return points;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void openingAgainstFloor(benchmark::State& state, int windowId)
{
    headlessApplicationOf<QApplication>();
    Written& w = written();
    if (!w.collection) {
        state.SkipWithError("the collection cannot be made");
        return;
    }
    Scene scene(w.collection.get());
    QELStation floorStation(w.collection.get(), sampleCount);
    std::vector<double> dialogTimes;
    std::vector<double> floorTimes;
    std::vector<double> filterTimes;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int floorPoints = floorRead(floorStation, windowId != 0);
        floorTimes.push_back(timer.nsecsElapsed() * 1e-6);
        // Not the goal's floor: the same reads with the station filter's test of every station.
        timer.restart();
        const int filterPoints = floorRead(*w.collection->station(), windowId != 0, scene.view.stationFilter);
        filterTimes.push_back(timer.nsecsElapsed() * 1e-6);
        // The work station starts elsewhere, as the floor's station does.
        w.collection->station()->clear();
        timer.restart();
        int listed = 0;
        {
            DlgSymbolSetSelect dialog(nullptr, windowId, &scene.view);
            listed = dialog.findChild<QListWidget*>(QStringLiteral("LBCruises"))->count();
        }
        const double elapsed = timer.nsecsElapsed() * 1e-6;
        dialogTimes.push_back(elapsed);
        state.SetIterationTime(elapsed * 1e-3);
        if (listed != cruiseCount || floorPoints <= 0 || filterPoints != floorPoints) {
            state.SkipWithError("the dialog lists other cruises than the filter keeps");
            return;
        }
    }
    const double dialogMs = median(dialogTimes);
    const double floorMs = median(floorTimes);
    state.counters["dialog_ms"] = dialogMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? dialogMs / floorMs : 0;
    state.counters["filtered_floor_ms"] = median(filterTimes);
}

void mapWindow(benchmark::State& state)
{
    openingAgainstFloor(state, 0);
}

void scatterWindow(benchmark::State& state)
{
    openingAgainstFloor(state, 1);
}

} // namespace

BENCHMARK(mapWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(scatterWindow)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
