#include "../tests/ScriptedWindow.h"
#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "app/RCanvas.h"
#include "collection/PCF6Collection.h"
#include "collection/RCollectionInventory.h"
#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

// A view's two costly paint steps: composing a 2,000 x 1,400 canvas from the kept pieces of a map
// window and eleven SURFACE windows (what every repaint without new rendering costs), and loading six
// SCATTER windows from 100,000 valid QELCF6 casts of 50 samples in the view's one pass over the
// stations, with the station reads counted by the storage.
namespace {

constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1400;
constexpr int castCount = 100000;
constexpr int samplesPerCast = 50;

class CanvasWindow : public ScriptedWindow
{
public:
    RCanvas* canvas() override { return &canvasWidget; }
    RCanvas canvasWidget {nullptr, canvasWidth, canvasHeight};
};

// Pieces as a capture leaves them: the window's area of a drawn capture picture.
void keepPieces(RGObject* object, const QPixmap& picture, const QRect& rect)
{
    object->pieces = {RPixmap(&picture, rect)};
    object->boundingRect = rect;
}

void BM_ComposeMapAndElevenSurfaceWindows(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    CanvasWindow window;
    RView view(&window, nullptr);
    QPixmap* display = window.canvasWidget.displayPixmap();
    view.geoMap = new RGeographicMap(-80.0, 20.0, -10.0, 70.0, RMapLayerSeries(), false);
    auto* map = new RMapWindow(&view, nullptr, nullptr, view.geoMap, 12, 0.5, 9, 11, display);
    view.setMapWin(map);
    // A 4 x 3 layout of cells of 12 x 9 cm: the map top left, the SURFACE windows in the others.
    for (int k = 1; k < 12; ++k) {
        auto* w = new RDataWindow(&view, nullptr, nullptr, display);
        w->setScope(RDataWindow::SURFACE);
        w->setGeometry(11, 1 + 12.5 * (k % 4), 8, 1 + 10 * (2 - k / 4), true);
        view.setDataWin(w, 0);
    }
    // A picture with something in every pixel, as drawn windows leave it.
    QPixmap picture(canvasWidth, canvasHeight);
    {
        picture.fill(Qt::white);
        QPainter p(&picture);
        for (int x = 0; x < canvasWidth; x += 7)
            p.drawLine(x, 0, canvasWidth - x, canvasHeight);
    }
    keepPieces(map, picture, map->plotRect.adjusted(-8, -8, 8, 8));
    for (RDataWindow* w : qAsConst(view.dataWins))
        keepPieces(w, picture, w->plotRect.adjusted(-40, -10, 10, 40));
    for (auto _ : state) {
        view.paint(-1, false);
        benchmark::DoNotOptimize(display->cacheKey());
    }
    // The composition must have painted the pieces, not only the background.
    const QPoint inside = view.dataWins.last()->plotRect.center();
    if (display->toImage().pixel(inside) != picture.toImage().pixel(inside))
        state.SkipWithError("the pieces were not composed");
    state.counters["pixels/s"] = benchmark::Counter(double(canvasWidth) * canvasHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ComposeMapAndElevenSurfaceWindows)->Unit(benchmark::kMillisecond);

// The casts' storage counting the station reads.
class CountingStorage : public PCF6Collection
{
public:
    using PCF6Collection::PCF6Collection;
    QEL::Status readData(PStation* station) override
    {
        ++reads;
        return PCF6Collection::readData(station);
    }
    long long reads = 0;
};

void BM_LoadSixScatterWindowsInOnePass(benchmark::State& state)
{
    // One application for both: the canvas is a widget.
    headlessApplicationOf<QApplication>();
    castbench::CastCollection casts(
        {{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", ""}, {"Oxygen", "umol/kg"}}, castCount,
        samplesPerCast, [](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
            for (int i = 0; i < samplesPerCast; ++i) {
                columns[0][size_t(i)] = 20.0 * i + 0.001 * k;
                columns[1][size_t(i)] = 25.0 - 0.4 * i + 0.00001 * k;
                columns[2][size_t(i)] = 34.0 + 0.02 * i;
                columns[3][size_t(i)] = 250.0 - 2 * i + 0.0001 * k;
            }
            lon = -30 + 0.0005 * k;
            lat = 20 + 0.0002 * k;
        });
    if (!casts.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    const QString path = casts.coll->filePath();
    casts.coll.reset();
    RCollection collection(path);
    auto* storage = new CountingStorage(path);
    collection.setCollection(storage);
    const QEL::Status opened = collection.open(QEL::ReadOnly);
    if ((opened != QEL::NoErr && opened != QEL::CollReadOnly) || !collection.loadCollectionInventory(false, false)) {
        state.SkipWithError("the casts could not be opened");
        return;
    }

    RView view(nullptr, &collection);
    auto* map = new RMapWindow(view.window(-1, false));
    map->collection = &collection;
    for (int id = 0; id < castCount; ++id)
        map->validStations.append(id);
    map->validStations.mapWindow = map;
    view.setMapWin(map);
    const int axes[6][3] = {{1, 0, 2}, {2, 0, 3}, {3, 0, 1}, {2, 1, 0}, {3, 1, 0}, {1, 2, 3}};
    QList<int> ids;
    for (const auto& a : axes) {
        auto* w = new RDataWindow(&view, &collection, RDataWindow::SCATTER);
        w->xVar = RVarIdentifier(a[0], RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(a[1], RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(a[2], RVarIdentifier::DataVar);
        ids << view.setDataWin(w, 0);
    }
    long long points = 0;
    const long long readsBefore = storage->reads;
    for (auto _ : state) {
        view.dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope,
                       RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
        view.doScatterLoadData(ids);
        for (const RDataWindow* w : qAsConst(view.dataWins))
            points += w->field.pointCount;
    }
    const double runs = double(state.iterations());
    state.counters["station reads"] = double(storage->reads - readsBefore) / runs;
    state.counters["points"] = double(points) / runs;
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadSixScatterWindowsInOnePass)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
