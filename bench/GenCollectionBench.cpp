/*
 * Times a full round trip through a generic collection: create and close it, reopen it, append the
 * stations and read them all back into a sum. One PStation bound to the collection does both the
 * writing and the reading, so its storage is set up once, before the first station. Each iteration
 * has its own temporary folder, and a failing open, write or read ends the benchmark with an
 * error.
 */
#include "bench/StorageBenchStations.h"
#include "collection/PGenCollection.h"
#include "collection/PStation.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
using V = QELVariable;
using namespace storagebench;

// Appends stations of 100 samples of 10 variables to a new generic collection in the machine's
// byte order (0) or the other one (1), then reads them all back.
void BM_GenAppendAndRead(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    const bool swapped = state.range(1) != 0;
    const std::vector<double> values = sampleValues();
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = dir.path() + "/bench.var";
        PGenCollection coll(path);
        QList<QELVariable*> datas;
        for (int v = 0; v < variables; ++v)
            datas.append(new V(QString("V%1").arg(v), "", V::BASIC, 2, V::FLOAT));
        coll.create({}, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                    QELQualityFlagSet::QEL);
        qDeleteAll(datas);
        coll.close();
        // Has to happen between close() and open(): the header file is replaced as a whole, and
        // the reopened collection then goes by the new one.
        if (swapped) {
            QFile header(dir.path() + "/bench.hob");
            if (header.open(QIODevice::WriteOnly | QIODevice::Truncate))
                header.write("QELsol");
        }
        if (coll.open(QEL::ReadWrite, QByteArray()) != QEL::ReadWrite) {
            state.SkipWithError("collection cannot be opened");
            return;
        }
        PStation st(nullptr, &coll);
        st.setupStorage(samples);
        for (int s = 0; s < stations; ++s) {
            fillStation(st, coll, s, 3, values);
            if (st.writeData(-1, false) != QEL::NoErr) {
                state.SkipWithError("station write failed");
                return;
            }
        }
        double sum = 0;
        if (!readStations(st, coll, stations, sum)) {
            state.SkipWithError("station read failed");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts stations, not samples: the run with {100000, 1} reports 100,000 items for its single
    // iteration.
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_GenAppendAndRead)
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace
