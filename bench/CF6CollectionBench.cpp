#include "FilePeers.h"
#include "bench/StorageBenchStations.h"
#include "collection/PCF6Collection.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {
using V = QELVariable;
using namespace storagebench;

// A new collection with cruise, station, position and accession number and 10 FLOAT variables, open read-write.
std::unique_ptr<PCF6Collection> newCollection(const QString& path)
{
    auto coll = std::make_unique<PCF6Collection>(path);
    QList<QELVariable*> metas
        = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21), new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
           new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
           new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
           new V("Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER, 4)};
    QList<QELVariable*> datas;
    for (int v = 0; v < variables; ++v)
        datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
    coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                 QELQualityFlagSet::QEL);
    qDeleteAll(metas);
    qDeleteAll(datas);
    coll->close();
    if (coll->open(QEL::ReadWrite) != QEL::ReadWrite)
        return nullptr;
    return coll;
}

// The header the fwrite peer writes first: the format's tag and the rest of the metadata header's bytes.
QByteArray peerHeader()
{
    QByteArray header(PCF6Collection::cf6MetaHeaderSize, '\0');
    std::memcpy(header.data(), "QELCF6", 6);
    return header;
}

// Appends stations of 100 samples × 10 variables, each given the next accession number; with
// extras, one variable also carries error values and one sample an info text.
bool appendStations(PCF6Collection& coll, int stations, bool extras)
{
    const std::vector<double> values = sampleValues();
    PStation st(nullptr, &coll);
    st.setupStorage(samples);
    for (int s = 0; s < stations; ++s) {
        fillStation(st, coll, s, 2, values);
        if (extras) {
            st.setRawErrorValues(1, V::FLOAT, 4, true, false, samples, values.data());
            st.setInfoStringValue(coll.dataVar(2), 0, QString("bottle %1").arg(s % 24), false);
        }
        if (st.writeData(-1, false) != QEL::NoErr)
            return false;
    }
    coll.finishImport({"bench"}, "bench");
    return true;
}

void BM_CF6Append(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const bool extras = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto coll = newCollection(dir.path() + "/bench.qel");
        state.ResumeTiming();
        if (!coll || !appendStations(*coll, stations, extras)) {
            state.SkipWithError("stations could not be written");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_CF6Append)->Args({100000, 0})->Args({100000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);


// A collection of that many stations written at path and opened again read-only; null, with the benchmark
// skipped, when that fails.
std::unique_ptr<PCF6Collection> writtenForReading(benchmark::State& state, const QString& path, int stations,
                                                  bool extras)
{
    auto coll = newCollection(path);
    if (!coll || !appendStations(*coll, stations, extras)) {
        state.SkipWithError("stations could not be written");
        return nullptr;
    }
    coll->close();
    if (coll->open(QEL::ReadOnly) != QEL::ReadOnly) {
        state.SkipWithError("collection cannot be opened");
        return nullptr;
    }
    return coll;
}

// Reads every station of a collection written beforehand, in order, values as doubles.
void BM_CF6Read(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const bool extras = state.range(1) != 0;
    QTemporaryDir dir;
    auto coll = writtenForReading(state, dir.path() + "/bench.qel", stations, extras);
    if (!coll)
        return;
    PStation st(nullptr, coll.get());
    st.setupStorage(samples);
    for (auto _ : state) {
        double sum = 0;
        for (int s = 0; s < stations; ++s) {
            if (st.readData(s) != QEL::NoErr) {
                state.SkipWithError("station read failed");
                return;
            }
            sum += st.data(coll->dataVar(variables - 1), false)[samples - 1];
            if (extras)
                sum += st.errorData(coll->dataVar(1))[samples - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_CF6Read)->Args({100000, 0})->Args({100000, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

// Appending stations against fwrite of the same blocks and records, by turns on one core; each run writes a new
// collection (made and removed untimed).
void BM_CF6AppendVsFwrite(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int stations = static_cast<int>(state.range(0));
    const QByteArray block = stationBlock();
    QByteArray record;
    const QByteArray header = peerHeader();
    benchpeer::alternateTimed(
        state, "fwrite",
        [&] {
            QTemporaryDir dir;
            auto coll = newCollection(dir.path() + "/bench.qel");
            if (!coll)
                return -1.0;
            record = QByteArray(coll->metaRecordByteSize(), '\0');
            const auto start = std::chrono::steady_clock::now();
            return appendStations(*coll, stations, false) ? benchpeer::secondsSince(start) : -1.0;
        },
        [&] {
            QTemporaryDir dir;
            return benchpeer::fwriteStations(dir.filePath("data"), dir.filePath("metadata"), header, block, record,
                                             stations);
        });
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_CF6AppendVsFwrite)->Arg(100000)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Reading one variable of every station as doubles against fread of both files in chunks of 1 MiB, by turns on
// one core.
void BM_CF6ReadVsFread(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int stations = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    auto coll = writtenForReading(state, dir.path() + "/bench.qel", stations, false);
    if (!coll)
        return;
    PStation st(nullptr, coll.get());
    st.setupStorage(samples);
    const QELVariable* var = coll->dataVar(variables - 1);
    const QStringList files = {coll->baseDir() + "metadata", coll->baseDir() + "data"};
    double sum = 0;
    uint64_t checksum = 0;
    benchpeer::alternateTimed(
        state, "fread",
        [&] {
            const auto start = std::chrono::steady_clock::now();
            for (int s = 0; s < stations; ++s) {
                const double* values = st.readData(s) == QEL::NoErr ? st.data(var, false) : nullptr;
                if (!values)
                    return -1.0;
                sum += values[samples - 1];
            }
            return benchpeer::secondsSince(start);
        },
        [&] { return benchpeer::freadFiles(files, checksum); });
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_CF6ReadVsFread)->Arg(100000)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The record size of the collection the scaling benchmark appends to: cruise, station, position, date and accession
// number; 0 when it cannot be made.
int scalingRecordSize(const QString& path)
{
    if (!storagebench::createScalingCollection(path, variables))
        return 0;
    QELCollection coll(path, QString());
    coll.collection()->createInventoryOnOpen = false;
    if (coll.open(QEL::ReadOnly) != QEL::CollReadOnly)
        return 0;
    const auto* storage = dynamic_cast<const PCF5Collection*>(coll.collection());
    return storage ? storage->metaRecordByteSize() : 0;
}

// What is left of an append when nothing but the system calls is done: a header, then for each station, each
// reaching the system before the next, with two files its block to "data" and its record to "metadata" (one
// pwrite each), with one file both in one pwritev. Seconds from opening to closing, negative on failure.
double pwriteStations(const QString& dir, const QByteArray& header, const QByteArray& block,
                      const QByteArray& record, int count, bool twoFiles)
{
    const auto start = std::chrono::steady_clock::now();
    const int data = ::open(QFile::encodeName(dir + "/data").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int meta
        = twoFiles ? ::open(QFile::encodeName(dir + "/metadata").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                   : data;
    bool ok = data >= 0 && meta >= 0 && ::pwrite(meta, header.constData(), header.size(), 0) == header.size();
    int64_t dataEnd = twoFiles ? 6 : header.size();
    int64_t metaEnd = header.size();
    if (ok && twoFiles)
        ok = ::pwrite(data, header.constData(), 6, 0) == 6;
    const ssize_t both = block.size() + record.size();
    for (int s = 0; ok && s < count; ++s) {
        if (twoFiles) {
            ok = ::pwrite(data, block.constData(), block.size(), dataEnd) == block.size()
                && ::pwrite(meta, record.constData(), record.size(), metaEnd) == record.size();
            dataEnd += block.size();
            metaEnd += record.size();
        } else {
            const iovec parts[] = {{const_cast<char*>(block.constData()), static_cast<size_t>(block.size())},
                                   {const_cast<char*>(record.constData()), static_cast<size_t>(record.size())}};
            ok = ::pwritev(data, parts, 2, dataEnd) == both;
            dataEnd += both;
        }
    }
    if (twoFiles && meta >= 0)
        ok = ::close(meta) == 0 && ok;
    if (data >= 0)
        ok = ::close(data) == 0 && ok;
    return ok ? benchpeer::secondsSince(start) : -1;
}

// The floor of the format's append against the fwrite peer of the same bytes, by turns on one core: the stations
// and bytes of BM_AppendVsFwrite in the scaling benchmark (arguments: stations, samples), written by plain system
// calls, two per station to two files (third argument 2) or one to one file (1).
void BM_AppendFloorVsFwrite(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int stations = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const bool twoFiles = state.range(2) == 2;
    QTemporaryDir made;
    const int recordSize = scalingRecordSize(made.filePath("floor.qel"));
    if (recordSize <= 0) {
        state.SkipWithError("collection cannot be made");
        return;
    }
    const QByteArray block = stationBlock(count, variables);
    const QByteArray record(recordSize, '\0');
    const QByteArray header = peerHeader();
    benchpeer::alternateTimed(
        state, "fwrite",
        [&] {
            QTemporaryDir dir;
            return pwriteStations(dir.path(), header, block, record, stations, twoFiles);
        },
        [&] {
            QTemporaryDir dir;
            return benchpeer::fwriteStations(dir.filePath("data"), dir.filePath("metadata"), header, block, record,
                                             stations);
        });
    state.counters["record_bytes"] = recordSize;
    state.counters["block_bytes"] = block.size();
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_AppendFloorVsFwrite)
    ->Args({1000000, 10, 2})
    ->Args({1000000, 10, 1})
    ->Args({100000, 100, 2})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
} // namespace
