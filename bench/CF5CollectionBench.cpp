#include "collection/PCF5Collection.h"
#include "collection/PStation.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
using V = QELVariable;
constexpr int samples = 100;
constexpr int variables = 10;

// Appends stations of 100 samples of 10 FLOAT variables to a new collection, then reads them all back.
void BM_CF5AppendAndRead(benchmark::State& state)
{
    const int stations = static_cast<int>(state.range(0));
    std::vector<double> values(samples);
    for (int i = 0; i < samples; ++i)
        values[static_cast<size_t>(i)] = i * 0.5;
    for (auto _ : state) {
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
        if (coll.open(QEL::ReadWrite) != QEL::ReadWrite) {
            state.SkipWithError("collection cannot be opened");
            return;
        }
        PStation st(nullptr, &coll);
        st.setupStorage(samples);
        for (int s = 0; s < stations; ++s) {
            st.clear();
            st.setStringValue(coll.metaVar(0), 0, "CR", '0', false);
            st.setStringValue(coll.metaVar(1), 0, QString::number(s), '0', false);
            st.setRawValue(coll.metaVar(2), 0, 10, '0');
            st.setRawValue(coll.metaVar(3), 0, 50, '0');
            for (int v = 0; v < variables; ++v)
                st.setRawValues(v, V::FLOAT, 4, true, false, samples, values.data(), nullptr, '0');
            if (st.writeData(-1, false) != QEL::NoErr) {
                state.SkipWithError("station write failed");
                return;
            }
        }
        double sum = 0;
        for (int s = 0; s < stations; ++s) {
            if (st.readData(s) != QEL::NoErr) {
                state.SkipWithError("station read failed");
                return;
            }
            sum += st.data(coll.dataVar(variables - 1), false)[samples - 1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_CF5AppendAndRead)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
