/*
 * Times RAnimation::save for a station map and a scatter window over one generated collection.
 * Casts writes the collection into a temporary folder, closes it and opens it again for reading by
 * the benchmarks. AnimationScene puts a map and a data window into a view and installs its window
 * as the main window's services while it lives. animate joins the two and times the save by hand,
 * so that making the animation object stays out of the figure.
 */
#include "../tests/ScriptedWindow.h"
#include "BenchCollections.h"
#include "HeadlessApplication.h"
#include "XorShift.h"
#include "app/RCanvas.h"
#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RAnimation.h"
#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Calendar.h"
#include "views/RView.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// Animations of a large collection: 100,000 QELCF6 casts of 10 samples (depth, temperature,
// salinity) spread over the North Atlantic and the years 2010 and 2011, animated month by month
// (24 frames of one month each) on a 1,000 x 800 canvas and written as an animated GIF: once the
// station map, once a SCATTER window of temperature over depth coloured by salinity. Each frame
// selects the valid stations anew and draws the map; the scatter animation also loads and draws the
// window. Neither grids, so the time per frame is all the animation's own.
namespace {

constexpr int castCount = 100000;
constexpr int samplesPerCast = 10;
constexpr int frameCount = 24;
using Clock = std::chrono::steady_clock;

// An early return from the constructor leaves ready false, and animate then skips the benchmark
// with an error.
struct Casts
{
    Casts()
    {
        const QString path = dir.path() + "/casts.qel";
        {
            // The block ends the handle's life before RCollection opens the same path for writing.
            QELCollection handle(path, QString());
            QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
            QELVarPtrList datas;
            for (const char* name : {"Depth", "Temperature", "Salinity"})
                datas.append(new QELVariable(name, "", QELVariable::BASIC, 3, QELVariable::FLOAT));
            const QEL::Status created = handle.create(metas, datas, 0, QELCollection::Ocean,
                                                      QELCollection::Profiles, QELQualityFlagSet::QEL,
                                                      QELQualityFlagSet::QEL);
            metas.clear();
            datas.clear();
            if (created != QEL::NoErr)
                return;
        }
        {
            RCollection writer(path);
            if (writer.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            benchpeer::XorShift next;
            RStation st(&writer, samplesPerCast);
            // One buffer per data variable, in the order the variables were created, refilled for
            // each cast.
            std::vector<std::vector<double>> columns(3, std::vector<double>(samplesPerCast));
            const int firstDay = gregorianDay(2010, 1, 1);
            for (int k = 0; k < castCount; ++k) {
                int year, month, day;
                // Neither 2010 nor 2011 is a leap year, so offsets of 0 to 729 days cover just
                // these two years.
                gregorianDate(firstDay + int(730 * next()), year, month, day);
                for (int i = 0; i < samplesPerCast; ++i) {
                    // Depth steps by 50 with at most 5 added, so it keeps increasing. With next()
                    // between 0 and 1, sample 9 gets a depth of 450 to 455, a temperature of 7 to
                    // 8 and a salinity of 34.9 to 35.4.
                    columns[0][size_t(i)] = 50.0 * i + 5 * next();
                    columns[1][size_t(i)] = 25.0 - 2 * i + next();
                    columns[2][size_t(i)] = 34.0 + 0.1 * i + 0.5 * next();
                }
                // The same station object serves every cast, so its metadata is initialized anew
                // before the values are set.
                st.initializeMetaVars();
                // A hundred casts share a cruise: cast 12345 belongs to CR123.
                st.setMetaValue(QELVariable::METACRUISE, QStringLiteral("CR%1").arg(k / 100), '0');
                st.setMetaValue(QELVariable::METASTATION, QString::number(k), '0');
                st.setMetaValue(QELVariable::METATYPE, QStringLiteral("C"), '0');
                st.setMetaValue(QELVariable::METALONGITUDE, -75 + 90 * next(), '0');
                st.setMetaValue(QELVariable::METALATITUDE, 65 * next(), '0');
                st.setMetaValue(QELVariable::METAYEAR, year, '0');
                st.setMetaValue(QELVariable::METAMONTH, month, '0');
                st.setMetaValue(QELVariable::METADAY, day, '0');
                st.setMetaValue(QELVariable::METAHOUR, k % 24, '0');
                st.setMetaValue(QELVariable::METAMINUTE, k % 60, '0');
                for (size_t v = 0; v < columns.size(); ++v)
                    if (st.setRawValues(writer.dataVar(int(v)), samplesPerCast, columns[v].data(), nullptr)
                        != QEL::NoErr)
                        return;
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
            }
        }
        // The writer's block has ended here, so the collection is opened with nothing else holding
        // it for writing.
        collection = benchcoll::openWithInventory(path);
        ready = collection != nullptr;
    }

    // Declared before collection and so destroyed after it: the folder is removed once the
    // collection is gone.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> collection;
    bool ready = false;
};

class BenchWindow : public ScriptedWindow
{
public:
    RCanvas* canvas() override { return &canvasWidget; }
    RCanvas canvasWidget {nullptr, 1000, 800};
};

// The view: its map over the North Atlantic and one scatter window beside it.
struct AnimationScene
{
    explicit AnimationScene(RCollection* collection) : view(&window, collection)
    {
        // The view's own map is replaced first, because the station filter and the map window are
        // both given the pointer.
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-80.0, 20.0, -10.0, 70.0, RMapLayerSeries(), false);
        view.canvasWidget = &window.canvasWidget;
        view.setStationFilter(new RStationFilter(collection, view.geoMap));
        map = new RMapWindow(&view, collection, nullptr, view.geoMap, 14, 1, 14, 3, window.canvasWidget.workPixmap());
        view.setMapWin(map);
        auto* w = new RDataWindow(&view, collection, RDataWindow::SCATTER);
        view.setDataWin(w, 0);
        // Indexes follow the order in which Casts created the variables: 0 depth, 1 temperature, 2
        // salinity.
        w->xVar = RVarIdentifier(1, RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
        w->setGeometry(9, 17, 10, 4, true);
        // Fixed ranges over all the casts, so that every frame draws on the same axes.
        w->setUserDomain(0, 30, 500, 0);
        w->setToDo(RDataWindow::LoadData);
        RMainWindowServices::install(&window);
    }
    // Runs before the members are destroyed, so the installed pointer does not outlive the window.
    ~AnimationScene() { RMainWindowServices::install(nullptr); }

    // Must stay ahead of view, which takes its address when made and has to be destroyed first.
    BenchWindow window;
    RView view;
    RMapWindow* map = nullptr;
};

// windowIndex is 0 for the map and 1 for the scatter window, which the view holds as data window
// 0.
void animate(benchmark::State& state, int windowIndex)
{
    // The application has to exist before the scene makes its canvas and pixmap.
    headlessApplicationOf<QApplication>();
    Casts& c = benchcoll::madeOnce<Casts>();
    if (!c.ready) {
        state.SkipWithError("the collection cannot be made");
        return;
    }
    AnimationScene scene(c.collection.get());
    // 30.4375 days, so 24 frames span 730.5 days and reach past the last cast.
    const double month = 365.25 / 12;
    const QString path = c.dir.path() + "/animation.gif";
    int attempted = 0;
    double seconds = 0;
    for (auto _ : state) {
        RAnimation animation(RAnimation::TimePeriod, RAnimation::FixedWidth, &scene.view, &scene.window.canvasWidget,
                             c.collection.get(), QStringLiteral("Time"), windowIndex, -1, 2,
                             RDateTime(0, 1, 1, 0, 0, 0.0), frameCount, gregorianDay(2010, 1, 1), month, month, 2,
                             false, false);
        // Started after the animation is constructed; each iteration writes the GIF to the same
        // path.
        const auto start = Clock::now();
        attempted = animation.save(path, nullptr);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    if (attempted != frameCount) {
        state.SkipWithError("frames are missing");
        return;
    }
    state.counters["frames"] = attempted;
    // The sum over all iterations is divided by all their frames: two iterations make 48.
    state.counters["s_per_frame"] = seconds / double(state.iterations() * frameCount);
    state.counters["gif_kB"] = QFileInfo(path).size() / 1024.0;
}

void BM_MapAnimation(benchmark::State& state)
{
    animate(state, 0);
}

void BM_ScatterAnimation(benchmark::State& state)
{
    animate(state, 1);
}

} // namespace

// Manual time makes the report use SetIterationTime, and the fixed count of two keeps the library
// from choosing its own number of runs.
BENCHMARK(BM_MapAnimation)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScatterAnimation)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
