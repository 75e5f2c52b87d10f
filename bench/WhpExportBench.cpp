// WHP exchange bottle export of a large collection: 20,000 QELCF6 stations of 36 samples and 10 FLOAT
// variables with flags, written by the benchmark. exportAsWhpxBottle of all stations (flags, no
// errors; the first variable is pressure), and pandas DataFrame.to_csv of the same table by Debian's
// python3, run by turns.

#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "util/RProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "HeadlessApplication.h"
#include "PythonPeer.h"

namespace {

using V = QELVariable;
constexpr int stationCount = 20000;
constexpr int sampleCount = 36;
constexpr int varCount = 10;

// The constructor writes the whole collection and returns early on a failure, which leaves ok
// false. Test ok before calling exportAll(), as ids and varIds are filled last.
struct Bench
{
    Bench() : progress(RProgress::Callback([](double, RProgress::Task, int, bool) { return false; }))
    {
        headlessApplication();
        path = dir.filePath("bench.qel");
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        metas.append(new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT));
        QList<V*> vars = {new V("Pressure", "dbar", V::BASIC, 1, V::FLOAT)};
        for (int v = 1; v < varCount; ++v)
            vars << new V(QStringLiteral("Var%1").arg(v), "units", V::BASIC, 1, V::FLOAT);
        QELCollection maker(path, QString());
        const QEL::Status made = maker.create(metas, vars, 0, QELCollection::Ocean, QELCollection::Profiles,
                                              QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        // Freed before the status is tested, so that the early return does not leak them; from
        // here on the variables are reached through coll->dataVar().
        qDeleteAll(metas);
        qDeleteAll(vars);
        if (made != QEL::NoErr)
            return;
        coll = std::make_unique<RCollection>(path, QString(), &progress);
        if (coll->open(QEL::ReadWrite) != QEL::NoErr)
            return;
        RStation st(coll.get(), sampleCount);
        std::vector<double> values(sampleCount);
        QByteArray flags(sampleCount, '0');
        // Rows 0, 7, 14, 21, 28 and 35 are flagged '8' and the other 30 '0', the same for each
        // variable and station.
        for (int r = 0; r < sampleCount; r += 7)
            flags[r] = '8';
        for (int s = 0; s < stationCount; ++s) {
            st.initializeMetaVars();
            // Integer division gives 1000 stations to each cruise, CR0 to CR19, while the station
            // label runs on from 1 to 20000 across them.
            st.setMetaValue(V::METACRUISE, QStringLiteral("CR%1").arg(s / 1000), '0');
            st.setMetaValue(V::METASTATION, QString::number(s + 1), '0');
            st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
            // Longitude grows by 0.1 degrees per station and latitude by 0.2 after each 3600:
            // station 3600 lies at 0.0, -79.8 and the last, 19999, at 199.9, -79.0. Days stay
            // within 10 to 28.
            const std::pair<V::VarType, double> parts[] = {{V::METALONGITUDE, (s % 3600) * 0.1},
                                                            {V::METALATITUDE, -80.0 + (s / 3600) * 0.2},
                                                            {V::METAYEAR, 2001},
                                                            {V::METAMONTH, 5},
                                                            {V::METADAY, 10.0 + s % 19},
                                                            {V::METAHOUR, 12},
                                                            {V::METAMINUTE, 0}};
            for (const auto& part : parts)
                st.setMetaValue(part.first, part.second, '0');
            st.setMetaValue(V::METABOTDEPTH, 1000.0 + s % 4000, '0');
            for (int v = 0; v < varCount; ++v) {
                // Pressure is 10 to 360 dbar at each station. The s term makes the other profiles
                // differ between stations: v = 3, r = 8, s = 10000 gives 3 + 1 + 1 = 5.
                for (int r = 0; r < sampleCount; ++r)
                    values[size_t(r)] = v == 0 ? 10.0 * (r + 1) : v + r * 0.125 + s * 1e-4;
                st.setRawValues(coll->dataVar(v), sampleCount, values.data(), flags.constData());
            }
            if (st.writeData(-1, false, false) != QEL::NoErr)
                return;
        }
        for (int id = 0; id < stationCount; ++id)
            ids.push_back(id);
        for (int v = 0; v < varCount; ++v)
            varIds << v;
        ok = true;
    }
    // Passes ids as a bare pointer with stationCount, so ids must hold that many elements. The
    // caller takes any result other than stationCount as a failure.
    int exportAll(const QString& file)
    {
        return coll->exportAsWhpxBottle(file, nullptr, true, false, false, varIds, ids.data(), stationCount,
                                        QStringLiteral("BEN"), QString(), QStringLiteral("bench"),
                                        QStringLiteral("Source: bench"));
    }

    // Members are destroyed in reverse order: coll goes first, then the progress object it points
    // to, and last the folder with its files.
    QTemporaryDir dir;
    QString path;
    RProgress progress;
    std::unique_ptr<RCollection> coll;
    std::vector<int> ids;
    QList<int> varIds;
    bool ok = false;
};

// Built at the first call and kept until the program ends, so the stations are written once and
// outside the timed runs.
Bench& bench()
{
    static Bench b;
    return b;
}

void BM_ExportAsWhpxBottle(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("collection not written");
        return;
    }
    const QString file = b.dir.filePath("export_hy1.csv");
    // This untimed export checks the station count and also makes the table that is handed to the
    // peer.
    if (b.exportAll(file) != stationCount) {
        state.SkipWithError("export failed");
        return;
    }
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) {
        state.SkipWithError("export not read");
        return;
    }
    benchpeer::PythonPeer peer("WhpExportPeer.py", written.readAll(), {});
    written.close();
    if (!peer.isReady()) {
        state.SkipWithError("no python3 peer with pandas");
        return;
    }
    benchpeer::alternate(state, peer, "to_csv", [&] { b.exportAll(file); });
    state.counters["MB"] = QFileInfo(file).size() / 1e6;
    // The folder lives as long as the static Bench, so the export is removed here rather than at
    // exit.
    QFile::remove(file);
}

} // namespace

BENCHMARK(BM_ExportAsWhpxBottle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
