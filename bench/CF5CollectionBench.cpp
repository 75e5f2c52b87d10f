/*
 * Times a full write and read cycle of a CF5 collection. Each pass creates a collection in a new
 * temporary directory, reopens it for writing, appends the stations and reads them back through
 * the same station object. Creation and opening are therefore part of the measured time, and a
 * failing step ends the benchmark with an error.
 */
#include "bench/StorageBenchStations.h"
#include "collection/PCF5Collection.h"
#include "collection/PStation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
using V = QELVariable;
using namespace storagebench;

// Appends stations of 100 samples of 10 FLOAT variables to a new collection, then reads them all back.
void BM_CF5AppendAndRead(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    // Prepared once outside the loop, so that making the values is not timed.
    const std::vector<double> values = sampleValues();
    for (auto _ : state) {
        // A new directory per pass, so appending starts from an empty collection; declared before
        // the collection, it is removed after it.
        QTemporaryDir dir;
        PCF5Collection coll(dir.path() + "/bench.qel");
        QList<QELVariable*> metas
            = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21), new V("Station", "", V::METASTATION, 0, V::TEXT, 21),
               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
        QList<QELVariable*> datas;
        for (int v = 0; v < variables; ++v)
            datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
        coll.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                    QELQualityFlagSet::QEL);
        qDeleteAll(metas);
        qDeleteAll(datas);
        coll.close();
        // This open reports the access mode obtained, so success is ReadWrite here and not NoErr.
        if (coll.open(QEL::ReadWrite) != QEL::ReadWrite) {
            state.SkipWithError("collection cannot be opened");
            return;
        }
        PStation st(nullptr, &coll);
        // Room for a full station is set up once and serves all stations in both directions.
        st.setupStorage(samples);
        for (int s = 0; s < stations; ++s) {
            fillStation(st, coll, s, 2, values);
            if (st.writeData(-1, false) != QEL::NoErr) {
                state.SkipWithError("station write failed");
                return;
            }
        }
        // Summing what is read keeps the compiler from dropping the reads.
        double sum = 0;
        if (!readStations(st, coll, stations, sum)) {
            state.SkipWithError("station read failed");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    // A station written and read back counts as one item.
    state.SetItemsProcessed(state.iterations() * stations);
}
// One pass for each size, 1,000 and 100,000 stations, which shows how the cost per station changes
// as the collection grows.
BENCHMARK(BM_CF5AppendAndRead)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
