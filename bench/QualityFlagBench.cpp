// Flags of one variable assigned to every station of a large collection, against the floor of
// reading and writing every station once.

#include "HeadlessApplication.h"
#include "PeerRuns.h"
#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
using V = QELVariable;

// Together with samples this gives 100,000 x 50 = 5,000,000 Temperature values, the exact count of
// changes a timed assignment has to report.
constexpr int stations = 100000;
constexpr int samples = 50;
// Index into the data variables in the order writeCollection() lists them: Depth is 0, Temperature
// 1, Salinity 2.
constexpr int temperature = 1;

// Depth (primary), Temperature and Salinity; every station with samples at 1, 2, ... m.
bool writeCollection(const QString& path)
{
    QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    QList<V*> datas {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT),
                     new V("Salinity", "psu", V::BASIC, 3, V::FLOAT)};
    {
        // The inner block ends this object's life before an RCollection opens the same path. The
        // variable lists are deleted before the status is looked at, so a failed create() leaks
        // nothing.
        QELCollection made(path, QString());
        const QEL::Status status = made.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                               QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        qDeleteAll(metas);
        qDeleteAll(datas);
        if (status != QEL::NoErr)
            return false;
    }
    RCollection coll(path);
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return false;
    RStation st(&coll, samples);
    std::vector<double> depth(samples), temp(samples, 12.5), sal(samples, 35.0);
    for (int s = 0; s < samples; ++s)
        depth[s] = s + 1;
    // Every value starts with flag '0', so the first timed run has to assign another flag for all
    // of them to change.
    const QByteArray flags(samples, '0');
    for (int id = 0; id < stations; ++id) {
        st.initializeMetaVars();
        // Station 12345 gets cruise C12, longitude 10 + 45 = 55 and latitude 40 + 5 = 45.
        st.setMetaValue(V::METACRUISE, QStringLiteral("C%1").arg(id / 1000), '0');
        st.setMetaValue(V::METASTATION, QString::number(id), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("C"), '0');
        st.setMetaValue(V::METALONGITUDE, 10.0 + id % 100, '0');
        st.setMetaValue(V::METALATITUDE, 40.0 + id % 20, '0');
        st.setMetaValue(V::METAYEAR, 2020.0, '0');
        st.setMetaValue(V::METAMONTH, 6.0, '0');
        st.setMetaValue(V::METADAY, 15.0, '0');
        st.setRawValues(coll.dataVar(0), samples, depth.data(), flags.constData());
        st.setRawValues(coll.dataVar(1), samples, temp.data(), flags.constData());
        st.setRawValues(coll.dataVar(2), samples, sal.data(), flags.constData());
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return false;
    }
    return true;
}

struct Written
{
    // Members are initialized in the order of declaration: the folder has to exist before the path
    // is formed, and the path before the collection is written.
    QTemporaryDir dir;
    QString path = dir.filePath("flags.qel");
    bool ok = writeCollection(path);
};

Written& written()
{
    // Built at the first call and kept to the end of the program, with its temporary folder. The
    // first call therefore has to come after headlessApplication().
    static Written w;
    return w;
}

// Every value of Temperature changed with its change records, by turns with the floor: every station read and
// written back through the station alone, in the same collection.
void BM_AssignQFCoreVsFloor(benchmark::State& state)
{
    headlessApplication();
    benchpeer::stayOnOneCore();
    if (!written().ok) {
        state.SkipWithError("collection could not be written");
        return;
    }
    RCollectionManager manager;
    if (!manager.openCollection(written().path, QStringLiteral("$FullScreenMap$"), QEL::ReadWrite)) {
        state.SkipWithError("collection could not be opened");
        return;
    }
    RCollection* coll = manager.collection();
    const QELVariable* var = coll->dataVar(temperature);
    const QELQualityFlagSet scheme = var->qfSet();
    // Each run sets the flag the run before did not, so that every value changes.
    int round = 0;
    // Both sides share this counter. Round 0 gives '4', which differs from the '0' written at the
    // start, round 1 gives '0', and so on.
    const auto nextFlag = [&round]() { return round++ % 2 ? '0' : '4'; };
    const auto assignment = [&]() {
        // The assignment takes the flag's index in the variable's own flag set, not its character;
        // the lookup stays outside the timing.
        const int flag = scheme.indexOf(nextFlag());
        const benchpeer::Stopwatch watch;
        const int changed = manager.assignQFCore(temperature, 435, flag, 0, 0, QString());
        const double seconds = watch.stop();
        // A run counts only if all 5,000,000 values changed; otherwise -1.0 is returned in place
        // of a time.
        return changed == stations * samples ? seconds : -1.0;
    };
    const auto floor = [&]() {
        const char flag = nextFlag();
        QELStation st(coll, 10000);
        const benchpeer::Stopwatch watch;
        for (int id = 0; id < stations; ++id) {
            if (st.readData(id) != QEL::NoErr)
                return -1.0;
            // The flag pointer is fetched again after each read, and all 50 flags are overwritten
            // before the station goes back under the same id.
            char* flags = st.qfData(var);
            for (int s = 0; s < samples; ++s)
                flags[s] = flag;
            if (st.writeData(id, false, false) != QEL::NoErr)
                return -1.0;
        }
        return watch.stop();
    };
    benchpeer::alternateTimed(state, "floor", assignment, floor);
    manager.closeCollection(true, false);
    // Items are stations, not values: 7 iterations make 700,000.
    state.SetItemsProcessed(state.iterations() * stations);
}
BENCHMARK(BM_AssignQFCoreVsFloor)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
