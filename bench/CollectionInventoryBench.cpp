#include "FilePeers.h"
#include "collection/PCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELStation.h"
#include "collection/RCollectionInventory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
using V = QELVariable;
constexpr int variables = 20;
constexpr int stationsPerCruise = 100;

// A collection of n stations of 2 samples by 20 variables, 100 stations per cruise, made once per size
// and format (0 QELCF5 with plain cruise labels, 1 QELCF6 with pooled ones).
struct BenchCollection
{
    BenchCollection(int n, bool cf6)
    {
        path = dir.path() + "/bench.qel";
        {
            QELCollection maker(path, cf6 ? QString() : QString(QELCollection::cf5TemplateText));
            QList<QELVariable*> metas = {cf6 ? new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT)
                                             : new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21),
                                         new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
                                         new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                                         new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                                         new V("Year", "", V::METAYEAR, 0, V::INTEGER),
                                         new V("Month", "", V::METAMONTH, 0, V::SHORT),
                                         new V("Day", "", V::METADAY, 0, V::SHORT),
                                         new V("Hour", "", V::METAHOUR, 0, V::SHORT),
                                         new V("Minute", "", V::METAMINUTE, 0, V::SHORT)};
            QList<QELVariable*> datas;
            for (int v = 0; v < variables; ++v)
                datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
            maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                         QELQualityFlagSet::QEL);
            qDeleteAll(metas);
            qDeleteAll(datas);
        }
        handle = std::make_unique<QELCollection>(path, QString());
        handle->collection()->createInventoryOnOpen = false;
        if (handle->open(QEL::ReadWrite) != QEL::NoErr)
            return;
        QELStation st(handle.get(), 2);
        const double values[] = {1, 2};
        for (int s = 0; s < n; ++s) {
            st.initializeMetaVars();
            st.setMetaValue(V::METACRUISE, QString("C%1").arg(s / stationsPerCruise), '0');
            st.setMetaValue(V::METALONGITUDE, (s % 3600) * 0.1, '0');
            st.setMetaValue(V::METALATITUDE, (s % 1800) * 0.1 - 90, '0');
            st.setMetaValue(V::METAYEAR, 1990 + s % 30, '0');
            st.setMetaValue(V::METAMONTH, 1 + s % 12, '0');
            st.setMetaValue(V::METADAY, 1 + s % 28, '0');
            st.setMetaValue(V::METAHOUR, s % 24, '0');
            st.setMetaValue(V::METAMINUTE, s % 60, '0');
            for (int v = 0; v < variables; ++v)
                st.setRawValues(handle->dataVar(v), 2, values, nullptr);
            if (st.writeData(-1, false, false) != QEL::NoErr)
                return;
        }
        ready = true;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QELCollection> handle;
    bool ready = false;
};

std::map<std::pair<int64_t, int64_t>, std::unique_ptr<BenchCollection>>& madeCollections()
{
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<BenchCollection>> made;
    return made;
}

BenchCollection& benchCollection(const benchmark::State& state)
{
    auto& c = madeCollections()[{state.range(0), state.range(1)}];
    if (!c) {
        c = std::make_unique<BenchCollection>(static_cast<int>(state.range(0)), state.range(1) == 1);
        // Removed at exit by a handler registered after Qt's own statics exist, so that it runs before they
        // are gone: the map's destructor would run after them, and the folders would stay behind.
        static const bool removedAtExit = std::atexit([] { madeCollections().clear(); }) == 0;
        (void)removedAtExit;
    }
    return *c;
}

// The benchmark's collection with its inventory file written; null, the benchmark skipped, when it cannot be made.
BenchCollection* collectionWithInventory(benchmark::State& state)
{
    BenchCollection& c = benchCollection(state);
    if (!c.ready) {
        state.SkipWithError("collection cannot be made");
        return nullptr;
    }
    RCollectionInventory built(c.handle.get());
    built.load(nullptr);
    return &c;
}

void BM_InventoryRebuild(benchmark::State& state)
{
    BenchCollection& c = benchCollection(state);
    if (!c.ready) {
        state.SkipWithError("collection cannot be made");
        return;
    }
    for (auto _ : state) {
        QFile::remove(c.handle->inventoryFilePath());
        RCollectionInventory inv(c.handle.get());
        benchmark::DoNotOptimize(inv.load(nullptr));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InventoryReload(benchmark::State& state)
{
    BenchCollection* made = collectionWithInventory(state);
    if (!made)
        return;
    BenchCollection& c = *made;
    for (auto _ : state) {
        RCollectionInventory inv(c.handle.get());
        if (inv.read(c.handle->inventoryFilePath()) == 0) {
            state.SkipWithError("inventory file not read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Ours against fread of the file the inventory is built from or read from, in chunks of 1 MiB, by turns on one
// core; ours gives the seconds of one run, negative when it failed.
template<typename Ours> void againstFread(benchmark::State& state, bool fromInventoryFile, Ours ours)
{
    benchpeer::stayOnOneCore();
    BenchCollection& c = benchCollection(state);
    if (!c.ready) {
        state.SkipWithError("collection cannot be made");
        return;
    }
    if (fromInventoryFile) {
        RCollectionInventory built(c.handle.get());
        built.load(nullptr);
    }
    const QStringList files = {fromInventoryFile ? c.handle->inventoryFilePath()
                                                 : c.handle->collection()->baseDir() + "metadata"};
    uint64_t checksum = 0;
    benchpeer::alternateTimed(
        state, "fread", [&] { return ours(*c.handle); }, [&] { return benchpeer::freadFiles(files, checksum); });
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A rebuild (records read, inventory file written) against fread of "metadata".
void BM_InventoryRebuildVsFread(benchmark::State& state)
{
    againstFread(state, false, [](QELCollection& coll) {
        QFile::remove(coll.inventoryFilePath());
        RCollectionInventory inv(&coll);
        const benchpeer::Stopwatch watch;
        return inv.load(nullptr) > 0 ? watch.stop() : -1.0;
    });
}

// Reading the inventory file against fread of the same file.
void BM_InventoryReloadVsFread(benchmark::State& state)
{
    againstFread(state, true, [](QELCollection& coll) {
        RCollectionInventory inv(&coll);
        const benchpeer::Stopwatch watch;
        return inv.read(coll.inventoryFilePath()) > 0 ? watch.stop() : -1.0;
    });
}

// The floors: plain C++ doing only what a rebuild or a reload cannot leave out, with no checks, by turns with the
// same peer. A rebuild must read every record, turn its position, date and time into the arrays' units, give it its
// cruise's id, set its availability bits, sum it into its cruise's record and write the arrays to disk; a reload must
// read the file into arrays laid as the file lies and make each cruise's record from its bytes.
struct RebuildFloor
{
    struct Cruise
    {
        int32_t stations = 0, samples = 0, firstStation = 0, lastStation = 0, firstDay = INT32_MAX, lastDay = INT32_MIN;
        float west = 1e9f, east = -1e9f, south = 1e9f, north = -1e9f;
        int32_t counts[variables] = {};
    };

    // False when the records are not laid as this floor takes them (the benchmark's collection is).
    bool prepare(QELCollection& coll)
    {
        QELStation st(&coll, 2);
        if (st.readMetaData(0) != QEL::NoErr)
            return false;
        const PStation* p = st.implementation();
        PCollection* storage = coll.collection();
        recordSize = storage->bulkRecordSize();
        n = coll.stationCount();
        path = storage->baseDir() + "metadata";
        headerSize = QFile(path).size() - static_cast<int64_t>(n) * recordSize;
        const auto at = [&](int id, QELVariable::ValueType type) {
            const PStation::MetaField f = p->mandatoryMetaField(id);
            return f.type == type ? f.offset : -1;
        };
        label = at(0, QELVariable::INDEXED_TEXT);
        lon = at(3, QELVariable::FLOAT);
        lat = at(4, QELVariable::FLOAT);
        year = at(5, QELVariable::INTEGER);
        month = at(6, QELVariable::SHORT);
        day = at(7, QELVariable::SHORT);
        hour = at(8, QELVariable::SHORT);
        minute = at(9, QELVariable::SHORT);
        counts = p->storedCountsOffset(variables);
        const size_t ns = static_cast<size_t>(n);
        cruiseIds.assign(ns, 0);
        lons.assign(ns, 0);
        lats.assign(ns, 0);
        days.assign(ns, 0);
        times.assign(ns, 0);
        samples.assign(ns, 0);
        rows.assign(variables, std::vector<uint64_t>((ns + 63) / 64, 0));
        buffer.assign(static_cast<size_t>(benchpeer::chunkBytes / recordSize * recordSize), 0);
        outPath = coll.inventoryFilePath() + ".floor";
        return recordSize > 0 && headerSize >= 0 && label >= 0 && lon >= 0 && lat >= 0 && year >= 0 && month >= 0
            && day >= 0 && hour >= 0 && minute >= 0 && counts >= 0;
    }

    template<typename T> static T at(const char* r, int offset)
    {
        T v;
        std::memcpy(&v, r + offset, sizeof v);
        return v;
    }

    // Days since 1970-01-01 of a proleptic Gregorian date.
    static int32_t civilDay(int32_t y, int32_t m, int32_t d)
    {
        y -= m <= 2;
        const int32_t era = (y >= 0 ? y : y - 399) / 400;
        const int32_t yoe = y - era * 400;
        const int32_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    }

    // The seconds of a rebuild, negative when a read or the write fails.
    double run(bool write)
    {
        const benchpeer::Stopwatch watch;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            return -1;
        cruises.clear();
        byLabel.clear();
        uint32_t lastLabel = 0;
        Cruise* cruise = nullptr;
        uint64_t pending[variables] = {};
        const int chunk = static_cast<int>(buffer.size() / static_cast<size_t>(recordSize));
        for (int first = 0; first < n; first += chunk) {
            const int k = std::min(chunk, n - first);
            const size_t bytes = static_cast<size_t>(k) * static_cast<size_t>(recordSize);
            if (::pread(fd, buffer.data(), bytes, headerSize + static_cast<int64_t>(first) * recordSize)
                != static_cast<ssize_t>(bytes)) {
                ::close(fd);
                return -1;
            }
            for (int r = 0; r < k; ++r) {
                const char* rec = buffer.data() + static_cast<size_t>(r) * static_cast<size_t>(recordSize);
                const int s = first + r;
                const size_t i = static_cast<size_t>(s);
                const uint32_t l = at<uint32_t>(rec, label);
                if (!cruise || l != lastLabel) {
                    const auto found = byLabel.emplace(l, static_cast<int32_t>(cruises.size()));
                    if (found.second) {
                        cruises.emplace_back();
                        cruises.back().firstStation = s;
                    }
                    cruise = &cruises[static_cast<size_t>(found.first->second)];
                    lastLabel = l;
                }
                const float x = at<float>(rec, lon), y = at<float>(rec, lat);
                const int32_t g = civilDay(at<int32_t>(rec, year), at<int16_t>(rec, month), at<int16_t>(rec, day));
                const int32_t m = at<int32_t>(rec, 16);
                cruiseIds[i] = static_cast<int32_t>(cruise - cruises.data());
                lons[i] = static_cast<uint32_t>(std::trunc((x < 0 ? x + 360.0 : double(x)) * 1e7));
                lats[i] = static_cast<int32_t>(std::trunc(double(y) * 1e7));
                days[i] = g;
                times[i] = static_cast<int16_t>(600 * at<int16_t>(rec, hour) + 10 * at<int16_t>(rec, minute));
                samples[i] = m;
                ++cruise->stations;
                cruise->samples += m;
                cruise->lastStation = s;
                cruise->firstDay = std::min(cruise->firstDay, g);
                cruise->lastDay = std::max(cruise->lastDay, g);
                cruise->west = std::min(cruise->west, x);
                cruise->east = std::max(cruise->east, x);
                cruise->south = std::min(cruise->south, y);
                cruise->north = std::max(cruise->north, y);
                for (int v = 0; v < variables; ++v) {
                    const int32_t c = at<int32_t>(rec, counts + 4 * v);
                    cruise->counts[v] += c;
                    pending[v] |= static_cast<uint64_t>(c >= 1) << (s & 63);
                }
                if ((s & 63) == 63 || s == n - 1)
                    for (int v = 0; v < variables; ++v) {
                        rows[static_cast<size_t>(v)][i >> 6] = pending[v];
                        pending[v] = 0;
                    }
            }
        }
        ::close(fd);
        if (write && !writeArrays())
            return -1;
        const double seconds = watch.stop();
        QFile::remove(outPath);
        return seconds;
    }

    // The arrays and the cruise records in one gathered write, flushed to disk.
    bool writeArrays()
    {
        const int fd = ::open(QFile::encodeName(outPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const size_t ns = static_cast<size_t>(n);
        std::vector<iovec> pieces {{cruises.data(), cruises.size() * sizeof(Cruise)},
                                   {cruiseIds.data(), 4 * ns},
                                   {lons.data(), 4 * ns},
                                   {lats.data(), 4 * ns},
                                   {days.data(), 4 * ns},
                                   {times.data(), 2 * ns},
                                   {samples.data(), 4 * ns}};
        for (std::vector<uint64_t>& row : rows)
            pieces.push_back({row.data(), (ns + 7) / 8});
        size_t total = 0;
        for (const iovec& piece : pieces)
            total += piece.iov_len;
        const bool ok = ::pwritev(fd, pieces.data(), static_cast<int>(pieces.size()), 0) == static_cast<ssize_t>(total)
            && ::fdatasync(fd) == 0;
        return ::close(fd) == 0 && ok;
    }

    QString path, outPath;
    int n = 0, recordSize = 0;
    int64_t headerSize = 0;
    int label = -1, lon = -1, lat = -1, year = -1, month = -1, day = -1, hour = -1, minute = -1, counts = -1;
    std::vector<char> buffer;
    std::vector<int32_t> cruiseIds, lats, days, samples;
    std::vector<uint32_t> lons;
    std::vector<int16_t> times;
    std::vector<std::vector<uint64_t>> rows;
    std::vector<Cruise> cruises;
    std::unordered_map<uint32_t, int32_t> byLabel;
};

// The rebuild's floor against fread of "metadata": arg 0 without the write of the arrays, 1 with it.
void BM_InventoryRebuildFloorVsFread(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    BenchCollection& c = benchCollection(state);
    static RebuildFloor floor;
    if (!c.ready || !floor.prepare(*c.handle)) {
        state.SkipWithError("collection cannot be made or is laid otherwise");
        return;
    }
    const QStringList files = {floor.path};
    const bool write = state.range(2) == 1;
    uint64_t checksum = 0;
    benchpeer::alternateTimed(
        state, "fread", [&] { return floor.run(write); }, [&] { return benchpeer::freadFiles(files, checksum); });
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The reload's floor against fread of the inventory file: the file read into one block; with arg 1, each cruise
// record's bytes also stored into a record of its own in a block of records that the reads push out of the cache,
// as a reload makes its records, the labels walked as the file lays them.
void BM_InventoryReloadFloorVsFread(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    BenchCollection* made = collectionWithInventory(state);
    if (!made)
        return;
    BenchCollection& c = *made;
    const QString path = c.handle->inventoryFilePath();
    const size_t size = static_cast<size_t>(QFile(path).size());
    constexpr size_t recordSlot = sizeof(QELCruiseInfo);
    constexpr size_t recordBytes = 80 + 4 * variables;
    static std::vector<char> records;
    // On large pages, as the arrays' blocks are, touched once before the turns.
    constexpr size_t largePage = size_t(2) << 20;
    const size_t mapped = (size + largePage - 1) / largePage * largePage + largePage;
    void* const area = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        state.SkipWithError("no memory");
        return;
    }
    const size_t skip = (largePage - reinterpret_cast<uintptr_t>(area) % largePage) % largePage;
    char* const block = static_cast<char*>(area) + skip;
    ::madvise(block, mapped - largePage, MADV_HUGEPAGE);
    std::memset(block, 0, size);
    const int64_t mode = state.range(2);
    const auto reload = [&]() -> double {
        const benchpeer::Stopwatch watch;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            return -1;
        const bool ok = ::read(fd, block, size) == static_cast<ssize_t>(size);
        ::close(fd);
        // The header's cruise count; the summary record after the 29 bytes of the header.
        int32_t cruises = 0;
        std::memcpy(&cruises, block + 8, 4);
        if (!ok || cruises <= 0)
            return -1;
        if (mode == 0)
            return watch.stop();
        records.resize(static_cast<size_t>(cruises) * recordSlot);
        size_t at = 29 + recordBytes;
        for (size_t r = 0; r < static_cast<size_t>(cruises); ++r) {
            uint32_t length = 0;
            std::memcpy(&length, block + at, 4);
            at += 4 + (length == 0xFFFFFFFFu ? 0 : length);
            if (at + recordBytes > size)
                return -1;
            std::memcpy(records.data() + r * recordSlot, block + at, recordBytes);
            at += recordBytes;
        }
        return watch.stop();
    };
    uint64_t checksum = 0;
    const QStringList files = {path};
    benchpeer::alternateTimed(state, "fread", reload, [&] { return benchpeer::freadFiles(files, checksum); });
    benchmark::DoNotOptimize(checksum);
    benchmark::DoNotOptimize(records.data());
    ::munmap(area, mapped);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_InventoryRebuild)->Args({100000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryReload)->Args({100000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryRebuildVsFread)->Args({1000000, 1})->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryReloadVsFread)->Args({1000000, 1})->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryRebuildFloorVsFread)
    ->Args({1000000, 1, 0})
    ->Args({1000000, 1, 1})
    ->UseManualTime()
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryReloadFloorVsFread)
    ->Args({1000000, 1, 0})
    ->Args({1000000, 1, 1})
    ->UseManualTime()
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);
