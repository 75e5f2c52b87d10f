/*
 * Times a station-matching command block against a pandas peer working on the same pairs. A
 * fixture, built once, writes the collection, the CSV of its stations and the file of value lines
 * into a temporary directory, then reopens the collection read-only. Each timed run replays the
 * block through a main window and picks the match count out of its messages. The benchmark
 * publishes that count next to the peer's, so a disagreement is visible.
 */
#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "app/RMainWindow.h"
#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "util/RMessageList.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

// The "delete_stations_matching" block of a command file over a QELCF6 collection of 200,000 stations with text
// cruise and station labels: 5,000 value lines of (cruise, station) pairs, half of them naming stations, matched
// with every station's metadata read. The collection is opened read-only, so that no station goes and every run
// does the same work; the deletion itself is not timed. Alternated run by run with Debian's python3-pandas reading
// the same pairs as CSV and merging them with the value lines (bench/BatchDeletePeer.py).
namespace {

using V = QELVariable;
constexpr int stationCount = 200000;
constexpr int lineCount = 5000;

class BenchWindow : public RMainWindow
{
};

// Holds the files and the open collection. The constructor returns early on a failure, leaving
// ready false, so callers must test ready before using the collection.
struct BlockFixture
{
    BlockFixture()
    {
        path = dir.path() + "/bench.qel";
        {
            QELCollection maker(path, QString());
            QList<QELVariable*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT),
                                         new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                                         new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                                         new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
            QList<QELVariable*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
            maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                         QELQualityFlagSet::QEL);
            // The variables still belong to this code after create, so they are deleted here.
            qDeleteAll(metas);
            qDeleteAll(datas);
            QELCollection handle(path, QString());
            // Has to be set before open, the step it is meant to affect.
            handle.collection()->createInventoryOnOpen = false;
            if (handle.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            QELStation st(&handle, 1);
            const double depth = 5;
            QByteArray csv = "Cruise,Station\n";
            for (int s = 0; s < stationCount; ++s) {
                // One station object serves all stations, so its metadata are reset before the
                // next values are set.
                st.initializeMetaVars();
                // Integer division puts 100 stations in each of 2,000 cruises: station 12345 is
                // S12345 of cruise C123.
                const QString cruise = QStringLiteral("C%1").arg(s / 100);
                const QString station = QStringLiteral("S%1").arg(s);
                st.setMetaValue(V::METACRUISE, cruise, '0');
                st.setMetaValue(V::METASTATION, station, '0');
                st.setMetaValue(V::METALONGITUDE, (s % 3600) * 0.1, '0');
                st.setMetaValue(V::METALATITUDE, (s % 1800) * 0.1 - 90, '0');
                st.setRawValues(handle.dataVar(0), 1, &depth, nullptr);
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
                // The peer's table grows in step with the collection, so both sides hold the same
                // pairs.
                csv += cruise.toUtf8() + ',' + station.toUtf8() + '\n';
            }
            QFile stations(dir.path() + "/stations.csv");
            if (!stations.open(QIODevice::WriteOnly) || stations.write(csv) != csv.size())
                return;
        }
        // Every other line names a station; the others a station that is not there.
        QByteArray lines;
        for (int i = 0; i < lineCount; ++i) {
            // The largest product is 4999 * 37 = 184,963, below the station count, so nothing
            // wraps and no station is named twice.
            const int s = (i * 37) % stationCount;
            // Even lines match and odd ones do not: i = 2 gives C0 and S74, i = 3 gives C1 and
            // X111. That makes 2,500 matches.
            lines += "C" + QByteArray::number(s / 100) + '\t' + (i % 2 ? "X" : "S") + QByteArray::number(s) + '\n';
        }
        QFile block(blockPath());
        if (!block.open(QIODevice::WriteOnly) || block.write(lines) != lines.size())
            return;
        // Opened after the scope above has destroyed the writing station and handles.
        collection = std::make_unique<RCollection>(path);
        const QEL::Status opened = collection->open(QEL::ReadOnly);
        // A read-only status also counts as success, since that is the access asked for.
        ready = opened == QEL::NoErr || opened == QEL::CollReadOnly;
    }
    QString blockPath() const { return dir.path() + "/lines.txt"; }

    // Declared first and so destroyed last: the collection goes before the directory holding its
    // files is removed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RCollection> collection;
    bool ready = false;
};

// Builds the fixture on the first call and returns the same one afterwards. The static flag
// registers the exit handler once; the handler needs no capture because the pointer is static.
BlockFixture& fixture()
{
    static BlockFixture* made = nullptr;
    if (!made) {
        made = new BlockFixture;
        static const bool removedAtExit = std::atexit([] { delete made; }) == 0;
        (void)removedAtExit;
    }
    return *made;
}

// Set by runBlock and read after the timing; it keeps its previous value when a run yields no
// total message.
int matchedPairs = 0;

bool runBlock(BenchWindow& window, BlockFixture& f)
{
    // Opened anew for each run, so that the command reads the value lines from the start.
    FILE* file = std::fopen(QFile::encodeName(f.blockPath()).constData(), "rb");
    if (!file)
        return false;
    RMessageList messages;
    int line = 0;
    const bool ok = window.processCmdDeleteStations(f.dir.path() + "/run.cmd", file, QStringLiteral(" Cruise, Station"),
                                                    line, messages, nullptr, f.collection.get());
    std::fclose(file);
    for (const QString& text : messages.lines)
        if (text.startsWith(QLatin1String("Total station match count:")))
            matchedPairs = text.section(QLatin1Char('\t'), 1).toInt();
    return ok;
}

void deleteBlockVsPandas(benchmark::State& state)
{
    // The application object has to exist before the window is constructed.
    headlessApplicationOf<QApplication>();
    benchpeer::stayOnOneCore();
    BlockFixture& f = fixture();
    if (!f.ready) {
        state.SkipWithError("the collection cannot be made");
        return;
    }
    BenchWindow window;
    // The peer gets its data as two file paths, so its input bytes are empty.
    benchpeer::PythonPeer peer("BatchDeletePeer.py", QByteArray(),
                               {f.dir.path() + "/stations.csv", f.blockPath()});
    if (!peer.isReady()) {
        state.SkipWithError("the pandas peer does not start");
        return;
    }
    if (!benchpeer::alternate(state, peer, "pandas", [&] { runBlock(window, f); }))
        return;
    state.counters["matched"] = matchedPairs;
    state.counters["pandas_matched"] = peer.result().toInt();
}

} // namespace

// With manual time the library uses the durations reported to it, not the length of the loop, so
// each side's share can be kept apart.
BENCHMARK(deleteBlockVsPandas)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
