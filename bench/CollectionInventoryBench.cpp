#include "FilePeers.h"
#include "collection/PCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collection/RCollectionInventory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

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
    BenchCollection& c = benchCollection(state);
    if (!c.ready) {
        state.SkipWithError("collection cannot be made");
        return;
    }
    {
        RCollectionInventory built(c.handle.get());
        built.load(nullptr);
    }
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
} // namespace

BENCHMARK(BM_InventoryRebuild)->Args({100000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryReload)->Args({100000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryRebuildVsFread)->Args({1000000, 1})->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryReloadVsFread)->Args({1000000, 1})->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);
