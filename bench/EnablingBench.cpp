// The enabling of the main window's commands, on QELCF6 collections of 1,000 and of 100,000
// stations opened in the main window, whose view has 50 data windows and 20 graphics objects in
// each window (the map, the data windows and the canvas), the pointer over data window 1: the
// status operation run again with the ready status (as the canvas runs it when the pointer moves
// to another window), the same after every status change (the file tests and the collection's
// access file read anew), and the dispatch of an id without a command (the dispatcher's frame and
// epilogue). Nothing in the enabling may grow with the stations: the goal is the time at 100,000
// stations at most 1.2 times that at 1,000, and under 0.3 ms.

#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include "HeadlessApplication.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RSymbol.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

using V = QELVariable;
constexpr int dataWindows = 50;
constexpr int objectsPerWindow = 20;
// Ids 850 and above name no command.
constexpr int idWithoutCommand = 899;

// A QELCF6 collection of n stations of three samples along a track.
QString writeCollection(const QString& dir, int n)
{
    const QString path = dir + QStringLiteral("/stations%1.qel").arg(n);
    QELCollection maker(path, QString());
    QList<V*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT),
                       new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                       new V("Type", "", V::METATYPE, 0, V::TEXT, 2),
                       new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                       new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                       new V("Year", "", V::METAYEAR, 0, V::INTEGER),
                       new V("Month", "", V::METAMONTH, 0, V::SHORT),
                       new V("Day", "", V::METADAY, 0, V::SHORT)};
    QList<V*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
    const QEL::Status made = maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                          QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    qDeleteAll(metas);
    qDeleteAll(datas);
    if (made != QEL::NoErr || maker.open(QEL::ReadWrite) != QEL::NoErr)
        return QString();
    QELStation st(&maker, 3);
    const double depth[] = {10, 20, 30};
    const double temperature[] = {12.5, 11.0, 9.5};
    for (int i = 0; i < n; ++i) {
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QStringLiteral("C%1").arg(i / 1000), '0');
        st.setMetaValue(V::METASTATION, QString::number(i % 1000 + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        st.setMetaValue(V::METALONGITUDE, -60.0 + 50.0 * i / n, '0');
        st.setMetaValue(V::METALATITUDE, 10.0 + 40.0 * (i % 97) / 97.0, '0');
        st.setMetaValue(V::METAYEAR, 2000 + i % 20, '0');
        st.setMetaValue(V::METAMONTH, 1 + i % 12, '0');
        st.setMetaValue(V::METADAY, 1 + i % 28, '0');
        st.setRawValues(maker.dataVar(0), 3, depth, nullptr);
        st.setRawValues(maker.dataVar(1), 3, temperature, nullptr);
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return QString();
    }
    return path;
}

// The main window of the benchmark, in a home of its own, with the collection of n stations open.
struct Bench
{
    Bench()
    {
        headlessApplicationOf<QApplication>();
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        qputenv("QELHOME", QUELARA_INSTALL_DIR "/");
        QStandardPaths::setTestModeEnabled(true);
        window = RMainWindow::instance();
    }
    ~Bench() { delete RMainWindow::existing(); }

    // The collection of n stations with its view, open; false when it could not be made.
    bool openStations(int n)
    {
        if (!window)
            return false;
        if (n == openCount)
            return true;
        RCollectionManager* manager = window->collectionManager();
        manager->closeCollection(true, false);
        openCount = 0;
        if (!paths.count(n))
            paths[n] = writeCollection(home.path(), n);
        if (paths[n].isEmpty() || !manager->openCollection(paths[n], "$TwoScatterWin$", QEL::ReadWrite))
            return false;
        RView* view = manager->currentView();
        if (!view || !view->mapWin)
            return false;
        while (view->dataWins.size() < dataWindows)
            view->appendDataWindow(nullptr, RDataWindow::SCATTER, 8, 2 + view->dataWins.size() % 10, 6, 2, 1, false,
                                   0, true, QEL::missINT32, false);
        for (int id = -1; id <= view->dataWins.size(); ++id) {
            RWindow* w = view->window(id, true);
            for (int k = 0; k < objectsPerWindow && w; ++k)
                w->gObjList << new RSymbol(w, k, k, stSquare, 4, 0, 0, lwVeryThin, lsSolid, true, true, true);
        }
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        window->canvasWidget()->currentWinId = 1;
        openCount = n;
        return true;
    }

    QTemporaryDir home;
    RMainWindow* window = nullptr;
    std::map<int, QString> paths;
    int openCount = 0;
};

// Made by the first benchmark; removed by main once the benchmarks ran, while the application is whole
// (a window deleted among the exit handlers reaches fonts already gone).
std::unique_ptr<Bench> made;

Bench& bench()
{
    if (!made)
        made = std::make_unique<Bench>();
    return *made;
}

void runAgain(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.openStations(int(state.range(0)))) {
        state.SkipWithError("the collection could not be made or opened");
        return;
    }
    for (auto _ : state)
        b.window->enableActionStatusChanged(AppStatus::Ready);
    state.counters["stations"] = double(b.window->collection()->stationCount());
}

void afterStatusChange(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.openStations(int(state.range(0)))) {
        state.SkipWithError("the collection could not be made or opened");
        return;
    }
    // Layout mode and back, so that every call is a change.
    int status = AppStatus::Ready;
    for (auto _ : state) {
        status = status == AppStatus::Ready ? int(AppStatus::LayoutMode) : int(AppStatus::Ready);
        b.window->enableActionStatusChanged(status);
    }
}

void dispatchFrame(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.openStations(int(state.range(0)))) {
        state.SkipWithError("the collection could not be made or opened");
        return;
    }
    for (auto _ : state)
        b.window->processMenuID(idWithoutCommand);
}

} // namespace

BENCHMARK(runAgain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(afterStatusChange)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(dispatchFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    made.reset();
    benchmark::Shutdown();
    return 0;
}
