#include "../tests/ScriptedWindow.h"
#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "app/RCanvas.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The view's two large exports: a 600 dpi image of a 1,500 x 1,000 canvas with four gridded SCATTER
// windows (with the process's peak memory, and the status when the picture cannot be had), and the
// isosurface spreadsheet of 200,000 valid QELCF6 casts with ten isosurface variables.
namespace {

constexpr int canvasWidth = 1500;
constexpr int canvasHeight = 1000;

class CanvasWindow : public ScriptedWindow
{
public:
    RCanvas* canvas() override { return &canvasWidget; }
    RCanvas canvasWidget {nullptr, canvasWidth, canvasHeight};
};

// Peak resident memory of the process in MB, from the kernel.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// A plain map window in place of the layout's windows, every cast of the view's collection valid.
RMapWindow* installValidMap(RView& view, int casts)
{
    view.deleteDataWindows();
    auto* map = new RMapWindow(view.window(-1, false));
    map->collection = view.collection;
    for (int id = 0; id < casts; ++id)
        map->validStations.append(id);
    map->validStations.mapWindow = map;
    view.setMapWin(map);
    return map;
}

castbench::CastFiller profileFiller(int samples)
{
    return [samples](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
        for (int i = 0; i < samples; ++i) {
            const double depth = 25.0 * i + 0.001 * (k % 1000);
            columns[0][size_t(i)] = depth;
            columns[1][size_t(i)] = 25.0 - 0.02 * depth + 0.0003 * (k % 977);
            columns[2][size_t(i)] = 34.0 + 0.001 * depth + 0.0001 * (k % 613);
            columns[3][size_t(i)] = 250.0 - 0.1 * depth + 0.001 * (k % 331);
            for (size_t v = 4; v < columns.size(); ++v)
                columns[v][size_t(i)] = double(v) + 0.01 * i + 0.00001 * k;
        }
        lon = -60 + 0.37 * (k % 300);
        lat = -40 + 0.0011 * k;
    };
}

void BM_Image600DpiOfGriddedWindows(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    constexpr int casts = 5000;
    constexpr int samples = 40;
    castbench::CastCollection cast({{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", ""}, {"Oxygen", "umol/kg"}},
                                   casts, samples, profileFiller(samples));
    if (!cast.isOpen()) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    CanvasWindow window;
    RView view(&window, cast.coll.get());
    installValidMap(view, casts);
    // Four windows of 12 x 8 cm, each gridding its own pair of variables by weighted averages.
    const int axes[4][3] = {{1, 0, 2}, {2, 0, 3}, {3, 0, 1}, {2, 1, 3}};
    for (int k = 0; k < 4; ++k) {
        auto* w = new RDataWindow(&view, cast.coll.get(), RDataWindow::SCATTER);
        w->setGeometry(12, 1.5 + 13.5 * (k % 2), 8, 1.5 + 10 * (k / 2), true);
        w->xVar = RVarIdentifier(axes[k][0], RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(axes[k][1], RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(axes[k][2], RVarIdentifier::DataVar);
        w->setPlotMode(RDataWindow::WeightedAverageMode);
        // The casts' variables are nearly functions of depth: the whole field is shown, not hidden.
        w->setHideBadProperties(false, RDataWindow::dfltMaxNormDist);
        view.setDataWin(w, 0);
    }
    view.onCanvasSizeChanged(canvasWidth, canvasHeight);
    // The gridding happens before the export, as on screen.
    for (int k = 1; k <= view.dataWins.size(); ++k)
        view.capture(k);
    // The plain map window has no geographic map to draw: only the data windows are exported.
    view.setMapWin(nullptr);
    double points = 0, nodes = 0;
    for (const RDataWindow* w : qAsConst(view.dataWins)) {
        points += w->field.pointCount;
        nodes += w->field.estimated ? double(w->field.nx) * w->field.ny : 0;
    }
    state.counters["points"] = points;
    state.counters["grid nodes"] = nodes;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("view.png"));
    int status = 0;
    for (auto _ : state) {
        int dpi = 600;
        status = view.exportGraphics(-1, path, dpi, false, false);
    }
    if (status != 0) {
        state.SkipWithError("the image was not written");
        return;
    }
    state.counters["peak MB"] = peakMegabytes();
    // The share of sampled pixels that are not the background: the windows were drawn.
    const QImage written(path);
    int drawn = 0, sampled = 0;
    for (int y = 0; y < written.height(); y += 25)
        for (int x = 0; x < written.width(); x += 25, ++sampled)
            drawn += written.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    state.counters["drawn share"] = sampled ? double(drawn) / sampled : 0;
    state.counters["file MB"] = double(QFileInfo(path).size()) / (1 << 20);
    const QSize size = RView::exportPictureSize(QSize(view.cnvsWin->effCanvasWidth, view.cnvsWin->effCanvasHeight), 600,
                                                int(view.cnvsWin->xPixelsPerCm * 2.54));
    state.counters["picture Mpx"] = double(size.width()) * size.height() / 1e6;
    // A screen of 1 dpi: 600 times the canvas each way cannot be had as one picture.
    view.cnvsWin->xPixelsPerCm = 1.5 / 2.54;
    int dpi = 600;
    state.counters["status too large"] = view.exportGraphics(-1, dir.filePath("huge.png"), dpi, false, false);
}
BENCHMARK(BM_Image600DpiOfGriddedWindows)->Unit(benchmark::kMillisecond)->Iterations(2);

struct IsosurfaceScene
{
    static constexpr int casts = 200000;
    static constexpr int samples = 10;

    IsosurfaceScene()
        : cast({{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", ""}, {"Oxygen", "umol/kg"}, {"Nitrate", ""},
                {"Phosphate", ""}},
               casts, samples, profileFiller(samples)),
          view(&window, cast.coll.get())
    {
        if (!cast.isOpen())
            return;
        RMapWindow* map = installValidMap(view, casts);
        set = new RIsoVarSet(cast.coll.get(), &map->validStations, nullptr);
        view.setIsoVarSet(set);
        set->setBasicVars();
        // Five variables at the first and the last sample: ten columns.
        for (int var = 1; var <= 5; ++var)
            for (double surface : {RIsoVariable::firstSample, RIsoVariable::lastSample})
                set->appendVar(new RIsoVariable(set, var, 0, surface), QEL::missINT32);
    }

    castbench::CastCollection cast;
    CanvasWindow window;
    RView view;
    RIsoVarSet* set = nullptr;
    QTemporaryDir dir;
};

void isosurfaceExport(benchmark::State& state, bool fresh)
{
    headlessApplicationOf<QApplication>();
    static IsosurfaceScene scene;
    if (!scene.set) {
        state.SkipWithError("the casts could not be written");
        return;
    }
    const QString path = scene.dir.filePath(QStringLiteral("iso.txt"));
    int lines = 0;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            scene.set->clearValues(-1);
            state.ResumeTiming();
        }
        lines = scene.view.exportIsosurValuesAsSpreadsheet(path, &scene.view.mapWin->validStations);
    }
    if (lines != IsosurfaceScene::casts) {
        state.SkipWithError("not every station was written");
        return;
    }
    state.counters["stations/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file MB"] = double(QFileInfo(path).size()) / (1 << 20);
}

// Values computed from the stations in the export.
void BM_IsosurfaceExportComputed(benchmark::State& state)
{
    isosurfaceExport(state, true);
}
BENCHMARK(BM_IsosurfaceExportComputed)->Unit(benchmark::kMillisecond)->Iterations(3);

// Values cached by an earlier export or drawing.
void BM_IsosurfaceExportCached(benchmark::State& state)
{
    isosurfaceExport(state, false);
}
BENCHMARK(BM_IsosurfaceExportCached)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
