// Spreadsheet import of a large file: 1,000,000 rows of 20 columns (20,000 stations of 50 rows), as
// TAB-separated text and as quoted CSV. Reading all stations and the whole import into a new QELCF6
// collection, and pandas.read_csv of the same file by Debian's python3 (the csv module without
// pandas), run by turns.

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/RSpreadSheetFileReader.h"
#include "manager/RCollectionManager.h"
#include "util/RProgress.h"
#include "util/RMessageList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "../tests/ScriptedWindow.h"

namespace {

constexpr int stationCount = 20000;
constexpr int rowsPerStation = 50;

// Cruise, station, type, date-time, position, depth and 13 measured values per row.
QByteArray spreadsheet(bool csv)
{
    const char sep = csv ? ',' : '\t';
    auto text = [csv](const QByteArray& t) { return csv ? '"' + t + '"' : t; };
    QByteArray out;
    out.reserve(170 * stationCount * rowsPerStation);
    QByteArray header = text("Cruise") + sep + text("Station") + sep + text("Type") + sep
        + text("yyyy-mm-ddThh:mm:ss.sss") + sep + text("Longitude [degrees_east]") + sep
        + text("Latitude [degrees_north]") + sep + text("Depth [m]");
    for (int v = 0; v < 13; ++v)
        header += sep + text("Var" + QByteArray::number(v) + " [units]");
    out += header + '\n';
    for (int s = 0; s < stationCount; ++s) {
        const QByteArray meta = text("CR" + QByteArray::number(s / 1000)) + sep + text(QByteArray::number(s + 1)) + sep
            + text("C") + sep + QByteArray("2001-05-") + QByteArray::number(10 + s % 19) + "T12:00:00" + sep
            + QByteArray::number(-180.0 + (s % 3600) * 0.1, 'f', 3) + sep
            + QByteArray::number(-80.0 + (s / 3600) * 0.2, 'f', 3);
        for (int r = 0; r < rowsPerStation; ++r) {
            out += meta;
            out += sep + QByteArray::number(10 * (r + 1));
            for (int v = 0; v < 13; ++v)
                out += sep + QByteArray::number(v + r * 0.125 + s * 1e-4, 'f', 4);
            out += '\n';
        }
    }
    return out;
}

struct Files
{
    Files()
    {
        headlessApplication();
        tab = dir.filePath("rows.txt");
        csv = dir.filePath("rows.csv");
        QFile t(tab), c(csv);
        tabBytes = spreadsheet(false);
        csvBytes = spreadsheet(true);
        ok = t.open(QIODevice::WriteOnly) && t.write(tabBytes) == tabBytes.size() && c.open(QIODevice::WriteOnly)
            && c.write(csvBytes) == csvBytes.size();
    }
    QTemporaryDir dir;
    QString tab;
    QString csv;
    QByteArray tabBytes;
    QByteArray csvBytes;
    bool ok = false;
};

Files& files()
{
    static Files f;
    return f;
}

// Every station of the file through the reader, against the file's own description.
int readAllStations(const QString& path)
{
    RImporter importer(nullptr, 129);
    RSpreadSheetFileReader reader(&importer, path, QString());
    RMessageList messages;
    bool confirmed = false;
    if (!reader.analyzeImportFile(&messages, true, true, true, confirmed))
        return -1;
    QELCollectionInfo* info = reader.collectionInfoFromImportFile();
    reader.autoConnectTargetMetaVars(info);
    reader.autoConnectTargetDataVars(info);
    RImportStation station(info);
    station.setActiveTargetVarIDs(reader.dataVarConnections().keys());
    if (!reader.prepareReadyRead())
        return -1;
    int count = 0;
    while (!reader.isAtEnd())
        if (reader.readStation(&station, &messages) > 0)
            ++count;
    reader.performPostReadActions(&messages);
    return count;
}

// A batch-mode window with a collection manager, as the command line has.
class BatchWindow : public ScriptedWindow
{
public:
    BatchWindow() : progress(RProgress::Callback([](double, RProgress::Task, int, bool) { return false; })), manager(this)
    {
        batch = true;
    }
    RCollectionManager* collectionManager() override { return &manager; }
    RProgress* progressReporter() override { return &progress; }
    RProgress progress;
    RCollectionManager manager;
};

// The whole batch import into a new collection beside the file, removed again afterwards.
int importWhole(const QString& path)
{
    BatchWindow window;
    RImporter run(&window, 129);
    run.importData(path);
    const QString made = QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".qel";
    const int count = window.manager.isCollectionOpen() ? window.manager.collection()->stationCount() : -1;
    window.manager.closeCollection(true, true);
    RCollection::removeCollection(made, true);
    return count;
}

void run(benchmark::State& state, bool csv, bool whole)
{
    Files& f = files();
    if (!f.ok) {
        state.SkipWithError("files not written");
        return;
    }
    const QString path = csv ? f.csv : f.tab;
    benchpeer::PythonPeer peer("SpreadsheetImportPeer.py", csv ? f.csvBytes : f.tabBytes,
                               QStringList {csv ? QStringLiteral(",") : QStringLiteral("tab")});
    if (!peer.isReady()) {
        state.SkipWithError("no python3 peer");
        return;
    }
    int stations = 0;
    benchpeer::alternate(state, peer, "read_csv", [&] { stations = whole ? importWhole(path) : readAllStations(path); });
    state.counters["stations"] = stations;
    state.counters["MB"] = (csv ? f.csvBytes : f.tabBytes).size() / 1e6;
}

void BM_ReadStationsTab(benchmark::State& state) { run(state, false, false); }
void BM_ReadStationsCsv(benchmark::State& state) { run(state, true, false); }
void BM_ImportTab(benchmark::State& state) { run(state, false, true); }
void BM_ImportCsv(benchmark::State& state) { run(state, true, true); }

} // namespace

BENCHMARK(BM_ReadStationsTab)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStationsCsv)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTab)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
