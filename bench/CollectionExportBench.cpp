/*
 * Times the export of a 100,000-station collection by the collection manager against a plain
 * read-and-append copy of the same source. The source is written once, untimed, and each round
 * then runs both sides and removes their two outputs. A window object stands in for the user: it
 * supplies the target path and keeps the message by which the export is judged. Only the export's
 * wall time goes to the benchmark as its manual time; the copy's time and the ratios appear as
 * counters and on stderr.
 */
#include "HeadlessApplication.h"
#include "PeerRuns.h"
#include "collection/PCF6Collection.h"
#include "collection/PStation.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <time.h>

// The export of a whole collection into a new one through the collection manager against its
// floor: every station read and appended to a fresh collection with the storage calls alone.
namespace {
using V = QELVariable;

constexpr int stations = 100000;
constexpr int samples = 50;
constexpr int variables = 10;

// Takes its argument by value, so sorting leaves the caller's list in round order. An even count
// averages the middle two, {1, 2, 4, 8} giving 3; an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU time of the process (every thread, user and system), steadier than the wall time on a
// loaded machine.
double processSeconds()
{
    // The value counts from the start of the process, so only the difference between two calls is
    // meaningful.
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The caller owns the returned objects and must delete them.
QList<QELVariable*> dataVariables()
{
    QList<QELVariable*> datas;
    for (int v = 0; v < variables; ++v)
        datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
    return datas;
}

// A new collection of the QELCF6 mandatory meta variables and the FLOAT variables, open read-write.
std::unique_ptr<PCF6Collection> newCollection(const QString& path)
{
    auto coll = std::make_unique<PCF6Collection>(path);
    QList<QELVariable*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    QList<QELVariable*> datas = dataVariables();
    coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                 QELQualityFlagSet::QEL);
    // The descriptions are still owned here after create and are freed before the collection is
    // reopened.
    qDeleteAll(metas);
    qDeleteAll(datas);
    coll->close();
    // Only a collection that reopens read-write is handed out; otherwise the caller gets null,
    // which writeSource and storageCopy turn into false.
    if (coll->open(QEL::ReadWrite) != QEL::ReadWrite)
        return nullptr;
    return coll;
}

// The source: cruise, station, position and date of each station and 50 samples of every variable.
bool writeSource(const QString& path)
{
    auto coll = newCollection(path);
    if (!coll)
        return false;
    std::vector<double> values(samples);
    PStation st(nullptr, coll.get());
    st.setupStorage(samples);
    for (int s = 0; s < stations; ++s) {
        // Every variable gets the same series: station 6 runs from 6 to 49 * 0.5 + 6 = 30.5.
        for (int i = 0; i < samples; ++i)
            values[static_cast<size_t>(i)] = i * 0.5 + s % 7;
        // One PStation serves all stations, so it is emptied before the next one is filled.
        st.clear();
        st.setStringValue(coll->metaVar(0), 0, QString("CR%1").arg(s / 1000), '0', false);
        st.setStringValue(coll->metaVar(1), 0, QString::number(s), '0', false);
        st.setStringValue(coll->metaVar(2), 0, "B", '0', false);
        // Station 123 gets position 12.3, 47.7 and date 2003, 4, 12. The day stays within 1 to 28,
        // so it is valid in every month.
        const double meta[] = {10 + s % 100 * 0.1, 50 - s % 50 * 0.1, 2000.0 + s % 20, 1.0 + s % 12, 1.0 + s % 28, 12, 0};
        // These seven numbers fill meta variables 3 to 9, after the three strings at 0 to 2.
        for (int m = 0; m < 7; ++m)
            st.setRawValue(coll->metaVar(3 + m), 0, meta[m], '0');
        for (int v = 0; v < variables; ++v)
            st.setRawValues(v, V::FLOAT, 4, true, false, samples, values.data(), nullptr, '0');
        if (st.writeData(-1, false) != QEL::NoErr)
            return false;
    }
    coll->finishImport({"bench"}, "bench");
    return true;
}

// Reads every station of the source and appends it to a fresh collection at target.
bool storageCopy(const QString& source, const QString& target)
{
    PCF6Collection from(source);
    if (from.open(QEL::ReadOnly) != QEL::ReadOnly)
        return false;
    auto to = newCollection(target);
    if (!to)
        return false;
    PStation in(nullptr, &from);
    PStation out(nullptr, to.get());
    in.setupStorage(samples);
    out.setupStorage(samples);
    for (int s = 0; s < stations; ++s) {
        if (in.readData(s) != QEL::NoErr)
            return false;
        out.clear();
        out.copyMetaData(&in);
        // Values pass through as doubles together with their quality flags, so the copy carries
        // the source's flags along.
        for (int v = 0; v < variables; ++v)
            out.setRawValues(v, V::FLOAT, 4, true, false, samples, in.data(from.dataVar(v), false),
                             in.qfData(from.dataVar(v)), '0');
        if (out.writeData(-1, true) != QEL::NoErr)
            return false;
    }
    // Called once after the last station, and inside the timed floor run, so its cost counts
    // towards the floor.
    to->finishImport({"bench"}, "bench");
    return true;
}

// Answers the export's file dialog with the target and accepts the preselected variables.
class ExportWindow : public RMainWindowServices
{
public:
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        path = target;
        return true;
    }
    // Returning true without touching the output list is what leaves the preselection as it is.
    bool selectItems(const QString&, const QStringList&, const QList<int>&, QList<int>*, int) override { return true; }
    void showMessageBox(const QString&, const QString& text, const QString&, int) override { shown = text; }

    // Set before each round, since every export goes to a new path.
    QString target;
    QString shown;
};

void BM_ExportAsCollection(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    const QString source = dir.filePath("source.qel");
    if (!writeSource(source)) {
        state.SkipWithError("source could not be written");
        return;
    }
    ExportWindow window;
    RCollectionManager manager(&window);
    if (!manager.openCollection(source, "$FullScreenMap$", QEL::ReadWrite)) {
        state.SkipWithError("source could not be opened");
        return;
    }
    QVector<int> all(stations);
    for (int s = 0; s < stations; ++s)
        all[s] = s;
    // The export is to cover the whole collection, so the map's valid stations are set to every
    // index from 0 to 99,999.
    manager.currentView()->mapWin->validStations.stationIds = all;

    std::vector<double> exportSeconds;
    std::vector<double> floorSeconds;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    int run = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QString("export%1.qel").arg(run));
        const QString floorTarget = dir.filePath(QString("floor%1.qel").arg(run));
        ++run;
        window.target = target;
        bool failed = false;
        double exportCpu = 0;
        double floorCpu = 0;
        const auto exportRun = [&]() {
            const double cpu = processSeconds();
            const auto start = std::chrono::steady_clock::now();
            manager.exportAsCollection();
            // The export counts as done when the message shown starts with the station count,
            // "100000".
            if (!window.shown.startsWith(QString::number(stations)))
                failed = true;
            exportCpu = processSeconds() - cpu;
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        const auto floorRun = [&]() {
            const double cpu = processSeconds();
            const auto start = std::chrono::steady_clock::now();
            if (!storageCopy(source, floorTarget))
                failed = true;
            floorCpu = processSeconds() - cpu;
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        // By turns: every other round times the floor first, so that neither side always finds
        // the caches the other one left.
        double exported = 0;
        double floored = 0;
        // run is already incremented here, so odd rounds start with the export: of 7 rounds, 1, 3,
        // 5 and 7 do, and 2, 4 and 6 start with the floor.
        if (run % 2) {
            exported = exportRun();
            floored = floorRun();
        } else {
            floored = floorRun();
            exported = exportRun();
        }
        if (failed) {
            state.SkipWithError("export or storage copy failed");
            return;
        }
        state.SetIterationTime(exported);
        exportSeconds.push_back(exported);
        floorSeconds.push_back(floored);
        // Each ratio pairs two runs made back to back, so slow drift in machine load largely
        // cancels. The median of these ratios need not equal export_s / floor_s.
        ratios.push_back(exported / floored);
        cpuRatios.push_back(exportCpu / floorCpu);
        std::fprintf(stderr, "round %d: export %.3f s (CPU %.3f s), floor %.3f s (CPU %.3f s), ratio %.2f (CPU %.2f)\n",
                     run, exported, exportCpu, floored, floorCpu, exported / floored, exportCpu / floorCpu);
        // Both outputs go before the next round, so disk use does not grow with the rounds; this
        // falls outside the measured times.
        RCollection::removeCollection(target, true);
        RCollection::removeCollection(floorTarget, true);
    }
    // Medians of the rounds.
    state.counters["export_s"] = median(exportSeconds);
    state.counters["floor_s"] = median(floorSeconds);
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.SetItemsProcessed(state.iterations() * stations);
}
// Manual time is needed because each iteration also runs the floor and the clean-up, which must
// not count as export time.
BENCHMARK(BM_ExportAsCollection)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
} // namespace
