#include "HeadlessApplication.h"
#include "app/RDockWidget.h"
#include "app/RMainWindow.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

// The Right key held over 1,000 stations of a QELCF6 collection of 10,000 stations of 2,000
// samples with 20 data variables and 50 extended meta variables: each step runs through the main
// window's keyPressEvent to the refilled station and sample docks and the map highlight. Measured
// against reading the same stations with RStation::readData alone in the same run, and with the
// displayed variables' values decoded as well. The figures are medians of the per-station times.
// The station dock's value texts of each step, shaped once more for their advances alone, give
// the part of a step that fitting the columns cannot do without while the texts are new.
namespace {

using V = QELVariable;
constexpr int stationCount = 10000;
constexpr int sampleCount = 2000;
constexpr int dataVarCount = 20;
constexpr int extendedCount = 50;
constexpr int steps = 1000;

class BenchWindow : public RMainWindow
{
public:
    static bool start(BenchWindow* window) { return RMainWindow::start(window); }
    using RMainWindow::keyPressEvent;
};

struct DockFixture
{
    DockFixture()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("QELHOME", QUELARA_INSTALL_DIR);
        QStandardPaths::setTestModeEnabled(true);
        RMainWindow::setApplicationIdentity(QCoreApplication::instance());
        path = dir.path() + "/docks.qel";
        if (!make())
            return;
        window = new BenchWindow;
        if (!BenchWindow::start(window)) {
            window = nullptr;
            return;
        }
        if (!window->collectionManager()->openCollection(path, QStringLiteral("$TwoScatterWin$"), QEL::ReadOnly))
            return;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        window->resize(1400, 900);
        window->show();
        window->drawCanvas(true, 0);
        RView* view = window->currentView();
        ready = view && view->mapWin && view->mapWin->validStations.size() >= steps;
        if (ready)
            view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
    }
    ~DockFixture() { delete window; }

    bool make()
    {
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        for (int i = 0; i < extendedCount; ++i)
            metas << new V(QStringLiteral("meta_%1").arg(i + 1), QString(), V::METABASIC, 0, V::TEXT, 40);
        QList<V*> datas;
        datas << new V("Depth", "m", V::BASIC, 1, V::FLOAT);
        for (int i = 1; i < dataVarCount; ++i)
            datas << new V(QStringLiteral("Var%1").arg(i), "units", V::BASIC, 3, V::FLOAT);
        QELCollection maker(path, QString());
        const QEL::Status created = maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        qDeleteAll(metas);
        qDeleteAll(datas);
        if (created != QEL::NoErr)
            return false;
        QELCollection handle(path, QString());
        if (handle.open(QEL::ReadWrite) != QEL::NoErr)
            return false;
        QELStation st(&handle, sampleCount);
        const QList<int> ext = handle.extendedMetaVarIdList();
        std::vector<double> values(sampleCount);
        const QByteArray flags(sampleCount, '0');
        for (int s = 0; s < stationCount; ++s) {
            st.initializeMetaVars();
            st.setMetaValue(V::METACRUISE, QStringLiteral("C%1").arg(s / 100), '0');
            st.setMetaValue(V::METASTATION, QStringLiteral("%1").arg(s % 100 + 1), '0');
            st.setMetaValue(V::METATYPE, QStringLiteral("C"), '0');
            st.setMetaValue(V::METALONGITUDE, (s % 360) + 0.5, '0');
            st.setMetaValue(V::METALATITUDE, (s % 160) - 79.5, '0');
            st.setMetaValue(V::METAYEAR, 2000.0 + s % 20, '0');
            st.setMetaValue(V::METAMONTH, 1.0 + s % 12, '0');
            st.setMetaValue(V::METADAY, 1.0 + s % 28, '0');
            for (int k = 0; k < ext.size(); ++k)
                st.setMetaValue(ext[k], QStringLiteral("value %1 of %2").arg(k).arg(s), '0');
            for (int v = 0; v < dataVarCount; ++v) {
                for (int i = 0; i < sampleCount; ++i)
                    values[i] = v == 0 ? i * 2.0 : 10.0 + v + 0.001 * i;
                if (st.setRawValues(handle.dataVar(v), sampleCount, values.data(), flags.constData()) != QEL::NoErr)
                    return false;
            }
            if (st.writeData(-1, false, false) != QEL::NoErr)
                return false;
        }
        return true;
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    QString path;
    BenchWindow* window = nullptr;
    bool ready = false;
};

DockFixture& fixture()
{
    static DockFixture* made = nullptr;
    if (!made) {
        made = new DockFixture;
        static const bool removedAtExit = std::atexit([] { delete made; }) == 0;
        (void)removedAtExit;
    }
    return *made;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void rightKeyOverStations(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    DockFixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the collection or the window cannot be made");
        return;
    }
    RView* view = f.window->currentView();
    RCollection* coll = f.window->collection();
    const QVector<int> ids = view->mapWin->validStations.stationIds;
    RStation reader(coll, sampleCount);
    double stepMedian = 0;
    double readMedian = 0;
    double valueMedian = 0;
    double shapeMedian = 0;
    RDockWidget* station = f.window->dockWidget(RMainWindow::CurrStationDock);
    for (auto _ : state) {
        std::vector<double> stepTimes, readTimes, valueTimes, shapeTimes;
        std::vector<QStringList> shown;
        view->currentChanged(ids[0], 0, false);
        QElapsedTimer clock;
        for (int i = 0; i < steps; ++i) {
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            clock.start();
            f.window->keyPressEvent(&right);
            stepTimes.push_back(clock.nsecsElapsed() / 1e6);
            QStringList texts;
            for (int r = 0; station && r < station->rowCount(); ++r)
                texts << station->valueAt(r, 1);
            shown.push_back(texts);
        }
        if (station && station->widget()) {
            const QFontMetricsF metrics(station->widget()->font());
            double sink = 0;
            for (const QStringList& texts : shown) {
                clock.start();
                for (const QString& text : texts)
                    sink += metrics.horizontalAdvance(text);
                shapeTimes.push_back(clock.nsecsElapsed() / 1e6);
            }
            benchmark::DoNotOptimize(sink);
        }
        for (int i = 1; i <= steps; ++i) {
            clock.start();
            reader.readData(ids[i % ids.size()]);
            readTimes.push_back(clock.nsecsElapsed() / 1e6);
        }
        // The read with the values the sample dock shows decoded, which readData leaves for later.
        for (int i = 1; i <= steps; ++i) {
            clock.start();
            reader.readData(ids[i % ids.size()]);
            for (int v = 0; v < dataVarCount; ++v)
                reader.data(coll->dataVar(v), false);
            valueTimes.push_back(clock.nsecsElapsed() / 1e6);
        }
        stepMedian = median(stepTimes);
        readMedian = median(readTimes);
        valueMedian = median(valueTimes);
        shapeMedian = median(shapeTimes);
        state.SetIterationTime(stepMedian / 1000.0);
    }
    state.counters["step_ms"] = stepMedian;
    state.counters["read_ms"] = readMedian;
    state.counters["read_values_ms"] = valueMedian;
    state.counters["ratio"] = readMedian > 0 ? stepMedian / readMedian : 0;
    state.counters["ratio_values"] = valueMedian > 0 ? stepMedian / valueMedian : 0;
    state.counters["shape_ms"] = shapeMedian;
    state.counters["shape_per_read"] = readMedian > 0 ? shapeMedian / readMedian : 0;
    state.counters["station_refills"] = station ? station->refillCount() : 0;
}

} // namespace

BENCHMARK(rightKeyOverStations)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
