// Opening a collection of 100,000 stations through the main window, offscreen: from the call that
// opens it to the end of the first redraw with the map painted, against numpy and matplotlib (Agg)
// loading the same positions from a file and saving a scatter plot PNG of the canvas size, by
// turns in the same run.

#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "XorShift.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int stationCount = 100000;

struct Positions
{
    Positions()
    {
        benchpeer::XorShift uniform;
        for (int k = 0; k < stationCount; ++k) {
            lon.push_back(-180.0 + 360.0 * uniform());
            lat.push_back(-80.0 + 160.0 * uniform());
        }
    }
    std::vector<double> lon;
    std::vector<double> lat;
};

const Positions& positions()
{
    static Positions p;
    return p;
}

// A home of the benchmark's own with the installation of the build tree, the window on it and the
// collection written once.
struct Home
{
    Home()
    {
        headlessApplicationOf<QApplication>();
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(".config")));
        qputenv("QELHOME", QUELARA_INSTALL_DIR "/");
        QStandardPaths::setTestModeEnabled(true);
        const Positions& p = positions();
        casts = std::make_unique<castbench::CastCollection>(
            std::vector<castbench::Variable> {{"Depth", "m"}, {"Temperature", "degC"}}, stationCount, 2,
            [&p](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
                columns[0] = {5.0, 10.0};
                columns[1] = {20.0 - 0.001 * (k % 1000), 19.5};
                lon = p.lon[size_t(k)];
                lat = p.lat[size_t(k)];
            });
        if (!casts->isOpen())
            return;
        path = casts->coll->filePath();
        // Only the file is wanted; the window opens it itself.
        casts->coll->setDerivedVarSet(nullptr);
        casts->coll.reset();
        window = RMainWindow::instance();
        if (!window)
            return;
        window->resize(1200, 900);
        window->show();
        window->setStartScreen(nullptr);
        canvasSize = window->canvasWidget()->displayPixmap()->size();
    }

    QTemporaryDir dir;
    std::unique_ptr<castbench::CastCollection> casts;
    QString path;
    RMainWindow* window = nullptr;
    QSize canvasSize;
};

Home& home()
{
    static Home h;
    return h;
}

QByteArray peerInput()
{
    QByteArray bytes;
    benchpeer::append(bytes, positions().lon);
    benchpeer::append(bytes, positions().lat);
    return bytes;
}

// Opens the collection and waits until the redraw's completion has switched the highlight on.
bool openAndDraw(Home& h)
{
    RCanvas* canvas = h.window->canvasWidget();
    if (!h.window->collectionManager()->openCollection(h.path, QStringLiteral("$FullScreenMap$"), QEL::ReadOnly))
        return false;
    QElapsedTimer patience;
    patience.start();
    while (!canvas->highlightCurrent && patience.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    RView* view = h.window->currentView();
    return canvas->highlightCurrent && view && view->mapWin && !view->mapWin->pieces.isEmpty()
        && view->mapWin->validStations.size() == stationCount;
}

void BM_OpenCollectionToMap(benchmark::State& state)
{
    Home& h = home();
    if (!h.window || h.path.isEmpty()) {
        state.SkipWithError("the main window or the collection is missing");
        return;
    }
    benchpeer::stayOnOneCore();
    benchpeer::PythonPeer peer("OpenCollectionPeer.py", peerInput(),
                               {QString::number(stationCount), QString::number(h.canvasSize.width()),
                                QString::number(h.canvasSize.height())});
    if (!peer.isReady()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    bool drawn = true;
    const bool ran = benchpeer::alternateTimed(
        state, "matplotlib",
        [&] {
            const benchpeer::Stopwatch watch;
            drawn = drawn && openAndDraw(h);
            const double seconds = watch.stop();
            h.window->collectionManager()->closeCollection(true, false);
            return drawn ? seconds : -1.0;
        },
        [&peer] { return peer.run(); });
    if (!ran)
        return;
    state.counters["canvas_width"] = h.canvasSize.width();
    state.counters["canvas_height"] = h.canvasSize.height();
    state.SetItemsProcessed(state.iterations() * stationCount);
}

} // namespace

BENCHMARK(BM_OpenCollectionToMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
