#include "BenchCollections.h"
#include "HeadlessApplication.h"
#include "PeerRuns.h"

#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "dialogs/selection/DlgMultiStatSelect.h"
#include "dialogs/selection/DlgPickListEditor.h"
#include "dialogs/selection/DlgStatNameSelect.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

// The choice of a station, each against the floor of reading the same stations' meta data with
// QELStation::readMetaData, run by turns in one process on one core:
// - the name search's Find through a cruise of 100,000 stations whose match is its last station;
// - the table of 499 stations under the mouse, the dialog built with every row;
// - the pick list editor's table rebuilt after a move in a list of 1,000 stations.
// A QELCF6 collection of 100,000 stations of one cruise, written once into a temporary folder and
// opened read-only with its inventory.
namespace {

using V = QELVariable;
constexpr int stationCount = 100000;
constexpr int candidateCount = 499;
constexpr int pickCount = 1000;

struct Stations
{
    Stations()
    {
        const QString path = dir.path() + "/choice.qel";
        {
            QELCollection maker(path, QString());
            QList<QELVariable*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
            const QEL::Status made
                = maker.create(RMetaVarInfoSet::mandatoryMetaVars(QELCF6), datas, 0, QELCollection::Ocean,
                               QELCollection::Profiles, QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
            qDeleteAll(datas);
            if (made != QEL::NoErr)
                return;
            QELCollection handle(path, QString());
            handle.collection()->createInventoryOnOpen = false;
            if (handle.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            QELStation st(&handle, 1);
            const double depth = 5;
            for (int s = 0; s < stationCount; ++s) {
                st.initializeMetaVars();
                st.setMetaValue(V::METACRUISE, QStringLiteral("LONG"), '0');
                st.setMetaValue(V::METASTATION, s == stationCount - 1 ? QStringLiteral("TARGET") : QString::number(s),
                                '0');
                st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
                st.setMetaValue(V::METALONGITUDE, -30 + (s % 600) * 0.1, '0');
                st.setMetaValue(V::METALATITUDE, -20 + (s / 600) * 0.2, '0');
                st.setMetaValue(V::METAYEAR, 2000 + s % 20, '0');
                st.setMetaValue(V::METAMONTH, 1 + s % 12, '0');
                st.setMetaValue(V::METADAY, 1 + s % 28, '0');
                st.setRawValues(handle.dataVar(0), 1, &depth, nullptr);
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
            }
        }
        collection = benchcoll::openWithInventory(path);
    }

    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
};

Stations& stations()
{
    return benchcoll::madeOnce<Stations>();
}

// The application on one core and the collection; null, the benchmark skipped, when it cannot be made.
RCollection* preparedCollection(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    benchpeer::stayOnOneCore();
    RCollection* collection = stations().collection.get();
    if (!collection)
        state.SkipWithError("the collection cannot be made");
    return collection;
}

// The floor: the meta data of the stations first..last read into a station.
double readMetaData(RCollection& collection, int first, int last)
{
    QELStation station(&collection, 1);
    const benchpeer::Stopwatch watch;
    for (int s = first; s <= last; ++s)
        if (station.readMetaData(s) != QEL::NoErr)
            return -1;
    return watch.stop();
}

// The main window the dialogs ask for the current view, as wide as a screen.
class ViewWindow : public RMainWindowServices
{
public:
    ViewWindow() { widget.resize(1400, 900); }
    RView* currentView() override { return view; }
    QWidget* mainWidget() override { return &widget; }
    RView* view = nullptr;
    QWidget widget;
};

// A view of the collection over the whole globe, its map window holding the stations as valid.
struct MapViewOf
{
    explicit MapViewOf(RCollection* collection) : view(&window, collection)
    {
        view.deleteDataWindows();
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-180, 180, -90, 90);
        view.setStationFilter(new RStationFilter(collection, view.geoMap));
        map = new RMapWindow(&view, collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        window.view = &view;
        RMainWindowServices::install(&window);
    }
    ~MapViewOf() { RMainWindowServices::install(nullptr); }

    ViewWindow window;
    RView view;
    RMapWindow* map = nullptr;
};

void nameSearch(benchmark::State& state)
{
    RCollection* collection = preparedCollection(state);
    if (!collection)
        return;
    MapViewOf v(collection);
    int id = -1;
    DlgStatNameSelect dialog(nullptr, collection, v.map, v.view.stationFilter, &id);
    dialog.cboxCruises->setCurrentIndex(dialog.cboxCruises->findText(QStringLiteral("LONG")));
    dialog.cboxStatLabel->setEditText(QStringLiteral("TARGET"));
    dialog.cboxTypes->setEditText(QStringLiteral("B"));
    const auto find = [&] {
        id = -1;
        const benchpeer::Stopwatch watch;
        dialog.buttonFind->click();
        const double seconds = watch.stop();
        return id == stationCount - 1 ? seconds : -1.0;
    };
    if (!benchpeer::alternateTimed(state, "floor", find,
                                   [&] { return readMetaData(*collection, 0, stationCount - 1); }))
        return;
    state.SetItemsProcessed(state.iterations() * stationCount);
}
BENCHMARK(nameSearch)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void candidateTable(benchmark::State& state)
{
    RCollection* collection = preparedCollection(state);
    if (!collection)
        return;
    const int n = static_cast<int>(state.range(0));
    MapViewOf v(collection);
    QVector<int> candidates;
    for (int k = 0; k < n; ++k) {
        v.map->validStations.append(stationCount - n + k);
        candidates << k;
    }
    const auto table = [&] {
        int choice = -1;
        const benchpeer::Stopwatch watch;
        DlgMultiStatSelect dialog(nullptr, v.map, &candidates, &choice);
        const double seconds = watch.stop();
        return dialog.windowTitle().startsWith(QString::number(n)) ? seconds : -1.0;
    };
    if (!benchpeer::alternateTimed(state, "floor", table,
                                   [&] { return readMetaData(*collection, stationCount - n, stationCount - 1); }))
        return;
    state.SetItemsProcessed(state.iterations() * n);
}
// Two candidates: what the dialog costs besides its rows.
BENCHMARK(candidateTable)->Arg(2)->Arg(candidateCount)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

// Foreground on the last entry moves every row; Down on the first moves two.
void pickListRebuild(benchmark::State& state)
{
    RCollection* collection = preparedCollection(state);
    if (!collection)
        return;
    const bool everyRow = state.range(0) == 0;
    MapViewOf v(collection);
    for (int k = 0; k < pickCount; ++k)
        v.map->pickedStations.append(k, SymbolType(k % 8), k % 32, lwThin, 0, 1, lsSolid,
                                     RTextAlign(RTextAlign::LeftTop));
    DlgPickListEditor dialog(nullptr, collection);
    QTableWidget* table = dialog.tbl;
    const auto move = [&] {
        const int row = everyRow ? pickCount - 1 : 0;
        table->clearSelection();
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const benchpeer::Stopwatch watch;
        (everyRow ? dialog.buttonTop : dialog.buttonDown)->click();
        const double seconds = watch.stop();
        return table->rowCount() == pickCount ? seconds : -1.0;
    };
    if (!benchpeer::alternateTimed(state, "floor", move, [&] { return readMetaData(*collection, 0, pickCount - 1); }))
        return;
    state.SetItemsProcessed(state.iterations() * pickCount);
}
BENCHMARK(pickListRebuild)->Arg(0)->Arg(1)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
