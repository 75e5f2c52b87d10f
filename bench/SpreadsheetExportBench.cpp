// Spreadsheet exchange export of a large collection: 20,000 QELCF6 stations of 50 samples and 20 FLOAT
// variables with flags and two extended meta variables, written by the benchmark. exportAsSpreadsheet
// of all stations (TAB, compact, data flags), and pandas DataFrame.to_csv of the same table by Debian's
// python3, run by turns. The export's memory is sampled at every progress step: its growth over the
// resident size before the export, for a quarter of the stations and for all.

#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "util/RProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "HeadlessApplication.h"
#include "PythonPeer.h"

namespace {

using V = QELVariable;
constexpr int stationCount = 20000;
constexpr int sampleCount = 50;
constexpr int varCount = 20;

// The resident set size in kB, from /proc.
long residentKb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? resident * 4 : 0;
}

struct Bench
{
    Bench()
        : progress(RProgress::Callback([this](double, RProgress::Task, int, bool) {
              peakKb = std::max(peakKb, residentKb());
              return false;
          }))
    {
        headlessApplication();
        path = dir.filePath("bench.qel");
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        metas.append(new V("Platform", "", V::METAPLATFORM, 0, V::TEXT, 21));
        metas.append(new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT));
        QList<V*> vars = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
        for (int v = 1; v < varCount; ++v)
            vars << new V(QStringLiteral("Var%1").arg(v), "units", V::BASIC, 3, V::FLOAT);
        QELCollection maker(path, QString());
        const QEL::Status made = maker.create(metas, vars, 0, QELCollection::Ocean, QELCollection::Profiles,
                                              QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        qDeleteAll(metas);
        qDeleteAll(vars);
        if (made != QEL::NoErr)
            return;
        coll = std::make_unique<RCollection>(path, QString(), &progress);
        if (coll->open(QEL::ReadWrite) != QEL::NoErr)
            return;
        RStation st(coll.get(), sampleCount);
        std::vector<double> values(sampleCount);
        const QByteArray flags(sampleCount, '1');
        for (int s = 0; s < stationCount; ++s) {
            st.initializeMetaVars();
            st.setMetaValue(V::METACRUISE, QStringLiteral("CR%1").arg(s / 1000), '0');
            st.setMetaValue(V::METASTATION, QString::number(s + 1), '0');
            st.setMetaValue(V::METATYPE, QStringLiteral("C"), '0');
            const std::pair<V::VarType, double> parts[] = {{V::METALONGITUDE, (s % 3600) * 0.1},
                                                            {V::METALATITUDE, -80.0 + (s / 3600) * 0.2},
                                                            {V::METAYEAR, 2001},
                                                            {V::METAMONTH, 5},
                                                            {V::METADAY, 10.0 + s % 19},
                                                            {V::METAHOUR, 12},
                                                            {V::METAMINUTE, 0}};
            for (const auto& part : parts)
                st.setMetaValue(part.first, part.second, '0');
            st.setMetaValue(V::METAPLATFORM, QStringLiteral("Ship %1").arg(s % 7), '0');
            st.setMetaValue(V::METABOTDEPTH, 1000.0 + s % 4000, '0');
            for (int v = 0; v < varCount; ++v) {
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
            dataIds << v;
        extended = {coll->metaVarCount() - 2, coll->metaVarCount() - 1};
        ok = true;
    }
    int exportAll(const QString& file, int count)
    {
        return coll->exportAsSpreadsheet(file, "\t", QString(), LonRange0To360, nullptr, true, -1, true, false, true,
                                         false, false, false, extended, dataIds, ids.data(), count, "bench",
                                         QString());
    }

    QTemporaryDir dir;
    QString path;
    long peakKb = 0;
    RProgress progress;
    std::unique_ptr<RCollection> coll;
    std::vector<int> ids;
    QList<int> dataIds;
    QList<int> extended;
    bool ok = false;
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_ExportAsSpreadsheet(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) {
        state.SkipWithError("collection not written");
        return;
    }
    const QString file = b.dir.filePath("export.txt");
    if (b.exportAll(file, stationCount) != stationCount) {
        state.SkipWithError("export failed");
        return;
    }
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly)) {
        state.SkipWithError("export not read");
        return;
    }
    benchpeer::PythonPeer peer("SpreadsheetExportPeer.py", written.readAll(), {});
    written.close();
    if (!peer.isReady()) {
        state.SkipWithError("no python3 peer with pandas");
        return;
    }
    benchpeer::alternate(state, peer, "to_csv", [&] { b.exportAll(file, stationCount); });
    state.counters["MB"] = QFileInfo(file).size() / 1e6;
    for (int count : {stationCount / 4, stationCount}) {
        const long before = residentKb();
        b.peakKb = before;
        b.exportAll(file, count);
        state.counters[count == stationCount ? "growth_all_MB" : "growth_quarter_MB"] = (b.peakKb - before) / 1024.0;
    }
    QFile::remove(file);
}

} // namespace

BENCHMARK(BM_ExportAsSpreadsheet)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
