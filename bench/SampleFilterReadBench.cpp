/*
 * Measures how fast stations are read through a sample filter, and how many allocations each read
 * costs. A temporary collection is written, closed and reopened read-only, then one station object
 * with the filter set reads every station in turn. Replaced global allocation operators feed a
 * shared counter, and the benchmark takes its difference around each pass. Setting up the storage,
 * the filter and a few warm-up reads has to come before the first difference is taken, or their
 * allocations would be charged to the reads.
 */
#include "collection/PCF6Collection.h"
#include "collection/PStation.h"
#include "collection/QELSampleFilter.h"

#include <QBitArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Counts heap allocations, so the benchmark can show that warm reads allocate nothing per station.
namespace {
// Atomic because operator new can be called from any thread of the program.
std::atomic<long> allocationCount {0};
}

void* operator new(std::size_t size)
{
    ++allocationCount;
    // A request for zero bytes must still give a non-null pointer, and malloc(0) may return null,
    // so one byte is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    // Memory from the operator new above comes from malloc, so both forms of delete have to hand
    // it to free.
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {
using V = QELVariable;
constexpr int stations = 50000;
constexpr int samples = 200;
constexpr int variables = 10;

std::unique_ptr<PCF6Collection> writeCollection(const QString& path)
{
    auto coll = std::make_unique<PCF6Collection>(path);
    QList<QELVariable*> metas
        = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21), new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
           new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
           new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
    QList<QELVariable*> datas;
    for (int v = 0; v < variables; ++v)
        datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
    coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                 QELQualityFlagSet::QEL);
    qDeleteAll(metas);
    qDeleteAll(datas);
    coll->close();
    // open() is compared with the mode asked for, whereas writeData() is compared with QEL::NoErr.
    if (coll->open(QEL::ReadWrite) != QEL::ReadWrite)
        return nullptr;
    std::vector<double> values(samples);
    QByteArray flags(samples, '0');
    for (int i = 0; i < samples; ++i) {
        values[static_cast<size_t>(i)] = i * 0.5;
        // Flags repeat 0, 1, 2, 4, so 50 of the 200 samples carry '4'. Values run from 0 to 99.5.
        flags[i] = "0124"[i % 4];
    }
    PStation st(nullptr, coll.get());
    st.setupStorage(samples);
    for (int s = 0; s < stations; ++s) {
        st.clear();
        st.setStringValue(coll->metaVar(0), 0, QString("CR%1").arg(s / 100), '0', false);
        st.setStringValue(coll->metaVar(1), 0, QString::number(s), '0', false);
        st.setRawValue(coll->metaVar(2), 0, 10, '0');
        st.setRawValue(coll->metaVar(3), 0, 50, '0');
        for (int v = 0; v < variables; ++v)
            st.setRawValues(v, V::FLOAT, 4, true, false, samples, values.data(), flags.constData(), '0');
        if (st.writeData(-1, false) != QEL::NoErr)
            return nullptr;
    }
    coll->close();
    if (coll->open(QEL::ReadOnly) != QEL::ReadOnly)
        return nullptr;
    return coll;
}

// Reads every station in order and takes all ten variables through a sample filter that drops
// bad flags on every variable and keeps a value range on one.
void BM_ReadThroughSampleFilter(benchmark::State& state)
{
    // Declared before the collection, so the folder is removed only after the collection object is
    // gone.
    QTemporaryDir dir;
    auto coll = writeCollection(dir.path() + "/bench.qel");
    if (!coll) {
        state.SkipWithError("collection could not be written");
        return;
    }
    QELSampleFilter filter;
    // Bits are addressed by the flag's character code, so '0' is bit 48. Bits start cleared, which
    // leaves '4' not accepted.
    QBitArray accepted(QELSampleFilter::flagBitCount);
    accepted.setBit('0');
    accepted.setBit('1');
    accepted.setBit('2');
    for (int v = 0; v < variables; ++v)
        filter.setQualityFilter(v, accepted);
    filter.setRangeFilter(2, 10.0, 80.0);
    PStation st(nullptr, coll.get());
    st.setupStorage(samples);
    st.setSampleFilter(filter);
    // One pass to warm the station's arenas.
    for (int s = 0; s < 10; ++s)
        st.readData(s);
    long allocations = 0;
    for (auto _ : state) {
        double sum = 0;
        const long before = allocationCount;
        for (int s = 0; s < stations; ++s) {
            if (st.readData(s) != QEL::NoErr) {
                state.SkipWithError("station read failed");
                return;
            }
            for (int v = 0; v < variables; ++v)
                sum += st.data(coll->dataVar(v), true)[samples - 1];
        }
        allocations += allocationCount - before;
        // Keeps the compiler from dropping the sum and the data access behind it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * stations);
    // An average over all reads: 25,000 allocations in one pass of 50,000 stations would show as
    // 0.5.
    state.counters["allocations/station"] = double(allocations) / double(state.iterations() * stations);
}
BENCHMARK(BM_ReadThroughSampleFilter)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
