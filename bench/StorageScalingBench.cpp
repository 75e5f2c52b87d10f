// How appending, reading and rebuilding the inventory grow with the size of a QELCF6 collection: 10,000, 100,000
// and 1,000,000 stations of 10 samples by 10 FLOAT variables, 100 stations per cruise. The counters give the
// microseconds per station of each step, which stay the same at every size when the time grows linearly, and the
// peak resident memory of the read (opening read-only and reading one variable of every station as doubles).
// BM_AppendVsFwrite sets appending stations of 10 and of 100 samples against fwrite of the same bytes;
// BM_ReadVsFread and BM_ReadFloorVsFread set the read of one variable, and its plain floor, against fread.
#include "FilePeers.h"
#include "bench/StorageBenchStations.h"
#include "collection/PCF5Collection.h"
#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collection/RCollectionInventory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
using V = QELVariable;
constexpr int samples = 10;
constexpr int variables = 10;
constexpr int stationsPerCruise = 100;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 where the system tells none.
long statusKiB(const char* field)
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return -1;
    char line[256];
    long value = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            value = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(file);
    return value;
}

// The peak resident size starts again from the current one; false where the system cannot do that.
bool resetPeakMemory()
{
    FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file)
        return false;
    const bool ok = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && ok;
}

bool createCollection(const QString& path)
{
    return storagebench::createScalingCollection(path, variables);
}

bool appendStations(QELCollection& coll, int n, int samples = ::samples)
{
    QELStation st(&coll, samples);
    std::vector<double> values(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        values[static_cast<size_t>(i)] = i * 0.5;
    QString cruise;
    for (int s = 0; s < n; ++s) {
        // An import has its texts already: the label is made once per cruise.
        if (s % stationsPerCruise == 0)
            cruise = QString("C%1").arg(s / stationsPerCruise);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, cruise, '0');
        st.setMetaValue(V::METASTATION, QString::number(s), '0');
        st.setMetaValue(V::METALONGITUDE, (s % 3600) * 0.1, '0');
        st.setMetaValue(V::METALATITUDE, (s % 1800) * 0.1 - 90, '0');
        st.setMetaValue(V::METAYEAR, 1990 + s % 30, '0');
        st.setMetaValue(V::METAMONTH, 1 + s % 12, '0');
        st.setMetaValue(V::METADAY, 1 + s % 28, '0');
        for (int v = 0; v < variables; ++v)
            st.setRawValues(coll.dataVar(v), samples, values.data(), nullptr);
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return false;
    }
    coll.collection()->finishImport({"bench"}, "bench");
    return true;
}

bool readStations(const QString& path, int n, double& sum)
{
    QELCollection coll(path, QString());
    coll.collection()->createInventoryOnOpen = false;
    if (coll.open(QEL::ReadOnly) != QEL::CollReadOnly)
        return false;
    QELStation st(&coll, samples);
    const QELVariable* var = coll.dataVar(variables - 1);
    for (int s = 0; s < n; ++s) {
        const double* values = st.readData(s) == QEL::NoErr ? st.data(var, false) : nullptr;
        if (!values)
            return false;
        sum += values[samples - 1];
    }
    return true;
}

void BM_StorageScaling(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    double append = 0, read = 0, rebuild = 0;
    long peakKiB = -1, growthKiB = -1;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.filePath("scaling.qel");
        if (!createCollection(path)) {
            state.SkipWithError("collection cannot be made");
            return;
        }
        {
            QELCollection coll(path, QString());
            coll.collection()->createInventoryOnOpen = false;
            if (coll.open(QEL::ReadWrite) != QEL::NoErr) {
                state.SkipWithError("collection cannot be opened");
                return;
            }
            const auto start = std::chrono::steady_clock::now();
            if (!appendStations(coll, n)) {
                state.SkipWithError("stations could not be written");
                return;
            }
            append = secondsSince(start);
        }

        const bool peakKnown = resetPeakMemory();
        const long before = statusKiB("VmRSS");
        double sum = 0;
        const auto readStart = std::chrono::steady_clock::now();
        if (!readStations(path, n, sum)) {
            state.SkipWithError("stations could not be read");
            return;
        }
        read = secondsSince(readStart);
        benchmark::DoNotOptimize(sum);
        if (peakKnown && before >= 0) {
            peakKiB = statusKiB("VmHWM");
            growthKiB = peakKiB - before;
        }

        QELCollection coll(path, QString());
        coll.collection()->createInventoryOnOpen = false;
        if (coll.open(QEL::ReadWrite) != QEL::NoErr) {
            state.SkipWithError("collection cannot be opened again");
            return;
        }
        QFile::remove(coll.inventoryFilePath());
        RCollectionInventory inventory(&coll);
        const auto rebuildStart = std::chrono::steady_clock::now();
        if (inventory.load(nullptr) <= 0) {
            state.SkipWithError("inventory not built");
            return;
        }
        rebuild = secondsSince(rebuildStart);
        state.SetIterationTime(append + read + rebuild);
    }
    state.counters["append_us_per_station"] = 1e6 * append / n;
    state.counters["read_us_per_station"] = 1e6 * read / n;
    state.counters["rebuild_us_per_station"] = 1e6 * rebuild / n;
    state.counters["read_peak_rss_MiB"] = peakKiB / 1024.0;
    state.counters["read_rss_growth_MiB"] = growthKiB / 1024.0;
}

// Appending n stations of the given samples to a new collection (made untimed) against fwrite of the same blocks
// and records to two new files, by turns on one core.
void BM_AppendVsFwrite(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int n = static_cast<int>(state.range(0));
    const int s = static_cast<int>(state.range(1));
    const QByteArray block = storagebench::stationBlock(s, variables);
    QByteArray record;
    QByteArray header(34, '\0');
    std::memcpy(header.data(), "QELCF6", 6);
    benchpeer::alternateTimed(
        state, "fwrite",
        [&] {
            QTemporaryDir dir;
            const QString path = dir.filePath("append.qel");
            if (!createCollection(path))
                return -1.0;
            QELCollection coll(path, QString());
            coll.collection()->createInventoryOnOpen = false;
            if (coll.open(QEL::ReadWrite) != QEL::NoErr)
                return -1.0;
            const auto* storage = dynamic_cast<const PCF5Collection*>(coll.collection());
            if (!storage)
                return -1.0;
            record = QByteArray(storage->metaRecordByteSize(), '\0');
            const auto start = std::chrono::steady_clock::now();
            return appendStations(coll, n, s) ? benchpeer::secondsSince(start) : -1.0;
        },
        [&] {
            QTemporaryDir dir;
            return benchpeer::fwriteStations(dir.filePath("data"), dir.filePath("metadata"), header, block, record, n);
        });
    state.SetItemsProcessed(state.iterations() * n);
}
// The read benchmarks' collection of n stations, made and written untimed; its folder and record size into base and
// recordSize. False, with the benchmark skipped, when it cannot be.
bool writtenReadCollection(benchmark::State& state, const QString& path, int n, QString* base = nullptr,
                           int* recordSize = nullptr)
{
    if (!createCollection(path)) {
        state.SkipWithError("collection cannot be made");
        return false;
    }
    QELCollection coll(path, QString());
    coll.collection()->createInventoryOnOpen = false;
    if (coll.open(QEL::ReadWrite) != QEL::NoErr || !appendStations(coll, n)) {
        state.SkipWithError("stations could not be written");
        return false;
    }
    if (base)
        *base = coll.baseDir();
    if (recordSize)
        *recordSize = coll.collection()->bulkRecordSize();
    return true;
}

// Reading one variable of every station of 10 samples as doubles, through the collection opened read-only (made,
// written and opened untimed), against fread of both files in chunks of 1 MiB, by turns on one core.
void BM_ReadVsFread(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("read.qel");
    if (!writtenReadCollection(state, path, n))
        return;
    QELCollection coll(path, QString());
    coll.collection()->createInventoryOnOpen = false;
    if (coll.open(QEL::ReadOnly) != QEL::CollReadOnly) {
        state.SkipWithError("collection cannot be opened");
        return;
    }
    QELStation st(&coll, samples);
    const QELVariable* var = coll.dataVar(variables - 1);
    const QStringList files = {coll.baseDir() + "metadata", coll.baseDir() + "data"};
    double sum = 0;
    uint64_t checksum = 0;
    benchpeer::alternateTimed(
        state, "fread",
        [&] {
            const benchpeer::Stopwatch watch;
            for (int s = 0; s < n; ++s) {
                const double* values = st.readData(s) == QEL::NoErr ? st.data(var, false) : nullptr;
                if (!values)
                    return -1.0;
                sum += values[samples - 1];
            }
            return watch.stop();
        },
        [&] { return benchpeer::freadFiles(files, checksum); });
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * n);
}
// A file read in order through one buffer of 128 KiB reads, as the collection's read-ahead does: take(n) gives the
// next n bytes, copied together where they cross a refill.
class ReadAheadStream
{
public:
    explicit ReadAheadStream(const QString& path) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY)) { }
    ~ReadAheadStream()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool skip(int64_t n) { return take(static_cast<size_t>(n)) != nullptr || n == 0; }
    const char* take(size_t n)
    {
        if (end - at >= n) {
            const char* bytes = buffer.data() + at;
            at += n;
            return bytes;
        }
        // Across a refill the rest moves to the front, then the buffer fills behind it.
        const size_t rest = end - at;
        std::memmove(buffer.data(), buffer.data() + at, rest);
        at = 0;
        end = rest;
        while (end < n) {
            const ssize_t got = ::read(fd, buffer.data() + end, buffer.size() - end);
            if (got <= 0)
                return nullptr;
            end += static_cast<size_t>(got);
        }
        at = n;
        return buffer.data();
    }

private:
    int fd;
    std::vector<char> buffer = std::vector<char>(128 * 1024 + 64 * 1024);
    size_t at = 0;
    size_t end = 0;
};

// The floor of a read of one variable that gives each station memory of its own: both files read in order through
// read-ahead buffers, each record and block copied into the station's memory, the variable's floats converted to
// doubles; no checks, no locks, no bookkeeping. The seconds, negative when the files are not as written.
double readFloor(const QString& dir, int n, int recordSize, int64_t headerSize, int variable, double& sum)
{
    const benchpeer::Stopwatch watch;
    ReadAheadStream records(dir + "metadata");
    ReadAheadStream blocks(dir + "data");
    std::vector<char> record(static_cast<size_t>(recordSize));
    std::vector<char> block(64 * 1024);
    double values[samples];
    if (!records.skip(headerSize))
        return -1;
    int64_t next = 0;
    for (int s = 0; s < n; ++s) {
        const char* r = records.take(record.size());
        if (!r)
            return -1;
        std::memcpy(record.data(), r, record.size());
        int64_t offset;
        uint32_t flagBytes, valueBytes;
        int32_t count;
        std::memcpy(&offset, record.data(), 8);
        std::memcpy(&flagBytes, record.data() + 8, 4);
        std::memcpy(&valueBytes, record.data() + 12, 4);
        std::memcpy(&count, record.data() + 16, 4);
        if (s == 0 ? !blocks.skip(offset) : offset != next)
            return -1;
        const size_t bytes = size_t(valueBytes) + flagBytes + static_cast<size_t>(count);
        const char* b = blocks.take(bytes);
        if (!b || bytes > block.size() || count != samples)
            return -1;
        std::memcpy(block.data(), b, bytes);
        next = offset + static_cast<int64_t>(bytes);
        const float* packed = reinterpret_cast<const float*>(block.data()) + static_cast<size_t>(variable) * samples;
        for (int i = 0; i < samples; ++i)
            values[i] = packed[i];
        sum += values[samples - 1];
    }
    return watch.stop();
}

// The floor above by turns against the same fread peer as BM_ReadVsFread.
void BM_ReadFloorVsFread(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("read.qel");
    QString base;
    int recordSize = 0;
    if (!writtenReadCollection(state, path, n, &base, &recordSize))
        return;
    const int64_t headerSize = QFile(base + "metadata").size() - static_cast<int64_t>(n) * recordSize;
    const QStringList files = {base + "metadata", base + "data"};
    double sum = 0;
    uint64_t checksum = 0;
    benchpeer::alternateTimed(
        state, "fread", [&] { return readFloor(base, n, recordSize, headerSize, variables - 1, sum); },
        [&] { return benchpeer::freadFiles(files, checksum); });
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadFloorVsFread)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(9)->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_ReadVsFread)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(9)->Unit(
    benchmark::kMillisecond);

BENCHMARK(BM_AppendVsFwrite)
    ->Args({1000000, 10})
    ->Args({100000, 100})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StorageScaling)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
