#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "science/EOS80.h"
#include "science/GasSolubility.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// Potential density and oxygen saturation of 10,000 casts of 200 samples, computed through the
// station's derived values and, for comparison, by a plain loop over the same stored arrays.
namespace {
using V = QELVariable;
constexpr int stations = 10000;
constexpr int samples = 200;
enum { Depth, Temperature, Salinity, Oxygen };

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RDrvdVarSet set;
    RDrvdVariable* density = nullptr;
    RDrvdVariable* saturation = nullptr;

    ~Fixture()
    {
        if (coll)
            coll->setDerivedVarSet(nullptr);
    }
};

bool writeCollection(const QString& path)
{
    QELCollection handle(path, QString());
    QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    QELVarPtrList datas;
    datas.append(new V("Depth", "m", V::BASIC, 1, V::FLOAT));
    datas.append(new V("Temperature", "degC", V::BASIC, 3, V::FLOAT));
    datas.append(new V("Salinity", "psu", V::BASIC, 3, V::FLOAT));
    datas.append(new V("Oxygen", "umol/kg", V::BASIC, 1, V::FLOAT));
    const QEL::Status created = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                              QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    metas.clear();
    datas.clear();
    if (created != QEL::NoErr)
        return false;
    RCollection coll(path);
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return false;
    std::vector<double> z(samples), t(samples), s(samples), o2(samples);
    const QByteArray flags(samples, '0');
    RStation st(&coll, samples);
    for (int k = 0; k < stations; ++k) {
        for (int i = 0; i < samples; ++i) {
            z[i] = i * 25.0;
            t[i] = 2.0 + 18.0 * std::exp(-z[i] / 600.0) + 0.001 * (k % 100);
            s[i] = 34.6 + 0.5 * std::exp(-z[i] / 300.0);
            o2[i] = 180.0 + 60.0 * std::cos(z[i] / 700.0);
        }
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QStringLiteral("CR%1").arg(k / 100), '0');
        st.setMetaValue(V::METASTATION, QString::number(k), '0');
        st.setMetaValue(V::METALONGITUDE, 330.0 + (k % 50) * 0.2, '0');
        st.setMetaValue(V::METALATITUDE, 20.0 + (k % 40) * 0.5, '0');
        const std::vector<double>* columns[] = {&z, &t, &s, &o2};
        for (int v = 0; v < 4; ++v)
            if (st.setRawValues(coll.dataVar(v), samples, columns[v]->data(), flags.constData()) != QEL::NoErr)
                return false;
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return false;
    }
    return true;
}

Fixture* fixture()
{
    static Fixture* f = [] {
        auto* made = new Fixture;
        const QString path = made->dir.path() + "/bench.qel";
        if (!writeCollection(path))
            return made;
        made->coll = std::make_unique<RCollection>(path);
        const QEL::Status opened = made->coll->open(QEL::ReadOnly);
        if (opened != QEL::NoErr && opened != QEL::CollReadOnly) {
            made->coll.reset();
            return made;
        }
        made->coll->setDerivedVarSet(&made->set);
        QEL::Status status = QEL::NoErr;
        QString message;
        made->density = new RDrvdVariable(status, message, made->coll.get(), "Sigma", "kg/m~^3", DRVDVART::POTDENSITY,
                                          3, {Depth, Temperature, Salinity}, {0}, {0.0}, {}, nullptr);
        made->saturation = new RDrvdVariable(status, message, made->coll.get(), "O2 Sat", "%", DRVDVART::OXYSATUR, 1,
                                             {Depth, Temperature, Salinity, Oxygen}, {0}, {}, {}, nullptr);
        made->set.appendVar(made->density, QEL::missINT32);
        made->set.appendVar(made->saturation, QEL::missINT32);
        return made;
    }();
    return f;
}

// One pass over the stations through the derived values; the sum of the last samples.
double derivedPass(Fixture* f, RStation& st)
{
    double sum = 0;
    for (int k = 0; k < stations; ++k) {
        st.readData(k);
        sum += st.data(f->density, false)[samples - 1] + st.data(f->saturation, false)[samples - 1];
    }
    return sum;
}

// The same quantities with the same routines, straight from the station's stored arrays.
double plainPass(Fixture* f, RStation& st, std::vector<double>& density, std::vector<double>& saturation)
{
    const QELVariable* vars[] = {f->coll->dataVar(Depth), f->coll->dataVar(Temperature), f->coll->dataVar(Salinity),
                                 f->coll->dataVar(Oxygen)};
    double sum = 0;
    for (int k = 0; k < stations; ++k) {
        st.readData(k);
        const double lat = st.metaValue(QELVariable::LATITUDEID);
        const double* z = st.data(vars[0], false);
        const double* t = st.data(vars[1], false);
        const double* s = st.data(vars[2], false);
        const double* o2 = st.data(vars[3], false);
        for (int i = 0; i < samples; ++i) {
            density[i] = sigma(0.0, theta(calPressEOS80(z[i], lat), t[i], s[i], 0.0), s[i]);
            saturation[i] = o2[i] / o2sat(theta(calPress(z[i], lat), t[i], s[i], 0.0), s[i]) * 100.0;
        }
        sum += density[samples - 1] + saturation[samples - 1];
    }
    return sum;
}

// Both passes in turn in every iteration, so that the load of the machine weighs on both alike;
// the counters give each pass's time and their ratio.
void BM_PotentialDensityAndOxygenSaturation(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->coll) {
        state.SkipWithError("collection could not be written");
        return;
    }
    RStation st(f->coll.get(), samples);
    std::vector<double> density(samples), saturation(samples);
    double derivedSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(derivedPass(f, st));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plainPass(f, st, density, saturation));
        const auto end = std::chrono::steady_clock::now();
        derivedSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double n = double(state.iterations());
    state.counters["derived_ms"] = 1000 * derivedSeconds / n;
    state.counters["plain_ms"] = 1000 * plainSeconds / n;
    state.counters["ratio"] = derivedSeconds / plainSeconds;
}
BENCHMARK(BM_PotentialDensityAndOxygenSaturation)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace
