// Writing import stations into a QELCF6 collection: the station-matching lookup against a large
// collection, appending with matching on, and merging long casts into their matches.

#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "HeadlessApplication.h"

namespace {

// Cast k: cruise "CR<k/100>", station k, its own position, 17 May 2001 at noon; the primary
// values 10, 20, 30, ... and a temperature.
void describeCast(RCoreMetaData& core, int k)
{
    core.cruise = QStringLiteral("CR%1").arg(k / 100);
    core.station = QString::number(k);
    core.type = QStringLiteral("C");
    // Longitude moves by 0.1 degree per cast and starts over after 3600 casts, when latitude goes
    // up by 0.2. Cast 7201 thus lies at -179.9, -79.6, and no two casts used here share a
    // position.
    core.longitude = -180.0 + (k % 3600) * 0.1;
    core.latitude = -80.0 + (k / 3600) * 0.2;
    core.year = 2001;
    core.month = 5;
    core.day = 17;
    core.hour = 12;
    core.minute = 0;
    core.second = 0;
}

// A collection of identical profiles under different cast descriptions, built in three steps:
// create the empty collection, write the casts, reopen it for the benchmarks. Any failure on the
// way leaves coll null, which is what the callers test before using it.
class WritableCollection
{
public:
    WritableCollection(int casts, int samples)
    {
        const QString path = dir.path() + "/target.qel";
        {
            // The block ends the life of this handle before the writer opens the same path; the
            // writer has its own block for the same reason.
            QELCollection handle(path, QString());
            QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
            QELVarPtrList datas;
            datas.append(new QELVariable("Depth", "m", QELVariable::BASIC, 1, QELVariable::FLOAT));
            datas.append(new QELVariable("Temperature", "degC", QELVariable::BASIC, 3, QELVariable::FLOAT));
            const QEL::Status created = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                                      QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
            metas.clear();
            datas.clear();
            if (created != QEL::NoErr)
                return;
        }
        {
            RCollection writer(path);
            if (writer.open(QEL::ReadWrite) != QEL::NoErr)
                return;
            // All casts share these arrays, so they are filled once: depths 10, 20, 30, ... and
            // temperatures 20.0, 19.999, 19.998, ...
            std::vector<double> depth(static_cast<size_t>(samples)), temperature(static_cast<size_t>(samples));
            for (int i = 0; i < samples; ++i) {
                depth[size_t(i)] = 10.0 * (i + 1);
                temperature[size_t(i)] = 20.0 - 0.001 * i;
            }
            const QByteArray flags(samples, '0');
            RStation st(&writer, samples);
            RCoreMetaData core;
            for (int k = 0; k < casts; ++k) {
                describeCast(core, k);
                // The same station object serves for all casts, so its meta variables are reset
                // before the values of the next cast go in.
                st.initializeMetaVars();
                st.setMetaValue(QELVariable::METACRUISE, core.cruise, '0');
                st.setMetaValue(QELVariable::METASTATION, core.station, '0');
                st.setMetaValue(QELVariable::METATYPE, core.type, '0');
                st.setMetaValue(QELVariable::METALONGITUDE, core.longitude, '0');
                st.setMetaValue(QELVariable::METALATITUDE, core.latitude, '0');
                st.setMetaValue(QELVariable::METAYEAR, core.year, '0');
                st.setMetaValue(QELVariable::METAMONTH, core.month, '0');
                st.setMetaValue(QELVariable::METADAY, core.day, '0');
                st.setMetaValue(QELVariable::METAHOUR, core.hour, '0');
                st.setMetaValue(QELVariable::METAMINUTE, core.minute, '0');
                st.setMetaValue(QELVariable::METASECOND, core.second, '0');
                st.setRawValues(writer.dataVar(0), samples, depth.data(), flags.constData());
                st.setRawValues(writer.dataVar(1), samples, temperature.data(), flags.constData());
                if (st.writeData(-1, false, false) != QEL::NoErr)
                    return;
            }
            writer.finishImport({QStringLiteral("bench casts")}, QString());
        }
        coll = std::make_unique<RCollection>(path);
        if (coll->open(QEL::ReadWrite) != QEL::NoErr) {
            // Dropping the object keeps the rule that a non-null coll is an open one.
            coll.reset();
            return;
        }
        coll->loadCollectionInventory(false, true);
        stations = casts;
    }

    // Declared before coll and so destroyed after it: the folder is removed only once the
    // collection object is gone.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    int stations = 0;
};

// Kept between the benchmark's repetitions: the large collection takes seconds to write.
WritableCollection& collectionOf(int casts, int samples)
{
    // Keyed by casts and samples, so the lookup and the append benchmark share the collection of
    // 200,000 casts with 2 samples. A collection that could not be written stays in the map with
    // its null coll and is not tried again.
    static std::map<std::pair<int, int>, std::unique_ptr<WritableCollection>> made;
    auto& slot = made[{casts, samples}];
    if (!slot)
        slot = std::make_unique<WritableCollection>(casts, samples);
    return *slot;
}

// The import station as cast k with samples at the primary values shifted by shift.
void fillImportStation(RImportStation* station, int k, int samples, double shift)
{
    // The importer's one import station is used again and again, so old data goes first, and the
    // sample count is set before the values are written by index.
    station->clearData();
    describeCast(station->coreMetaData(), k);
    station->setSampleCount(samples);
    // Containers 0 and 1 stand for Depth and Temperature, in the order of the target IDs {0, 1}
    // set by MatchingPass.
    RVarDataContainer& depth = station->varDataContainerAt(0);
    RVarDataContainer& temperature = station->varDataContainerAt(1);
    for (int i = 0; i < samples; ++i) {
        // A shift of 0.5 gives 10.5, 20.5, 30.5, ..., between the depths already stored; a shift
        // of 0 repeats them.
        depth.values[size_t(i)] = 10.0 * (i + 1) + shift;
        depth.flags[i] = '1';
        temperature.values[size_t(i)] = 15.0;
        temperature.flags[i] = '1';
    }
    // The values were written straight into the arrays, so the counts of non-missing data have to
    // be brought up to date afterwards.
    depth.updateNonMissDataCount();
    temperature.updateNonMissDataCount();
}

// One import pass into the target with station matching on; what it appended is dropped again.
class MatchingPass
{
public:
    MatchingPass(RCollection* target, RImporter::ImportMode mode)
        : importer(nullptr, 129), target(target), countBefore(target->stationCount())
    {
        // The mode is set and the environment opened before matching starts. The station count was
        // taken earlier, in the initializer list, while the target was still untouched.
        importer.setImportMode(mode);
        importer.openImportEnvironment(target);
        importer.startStationMatching(false);
        importer.importStation()->setActiveTargetVarIDs({0, 1});
    }
    ~MatchingPass()
    {
        // The environment is closed first, then the count goes back to its old value. The
        // collection is shared, so without this the next pass would find the stations appended by
        // this one.
        importer.closeImportEnvironment(true, true);
        target->setStationCount(countBefore);
    }
    // A copy would close the environment and set back the station count a second time when
    // destroyed.
    MatchingPass(const MatchingPass&) = delete;
    MatchingPass& operator=(const MatchingPass&) = delete;

    // Cast k as imported station; whether it was written.
    bool write(int k, int samples, double shift)
    {
        // The cast goes from the import station to the target's own station object, and that one
        // is written. Any status other than NoErr counts as not written.
        fillImportStation(importer.importStation(), k, samples, shift);
        RStation* work = target->station();
        importer.transferImportStationToStation(work);
        bool warn = false;
        return importer.writeStation(work, QStringLiteral("bench"), true, false, warn) == QEL::NoErr;
    }

    RImporter importer;
    RCollection* target;
    int countBefore;
};

constexpr int largeCollection = 200000;
constexpr int importedStations = 10000;

// One station-matching lookup in 200,000 stations, one in a hundred finding its cast.
void BM_MatchingLookup(benchmark::State& state)
{
    headlessApplication();
    WritableCollection& target = collectionOf(largeCollection, 2);
    if (!target.coll) {
        state.SkipWithError("collection not written");
        return;
    }
    MatchingPass pass(target.coll.get(), RImporter::ADD);
    RImportStation* station = pass.importer.importStation();
    int i = 0, found = 0;
    for (auto _ : state) {
        // Filling the import station is kept out of the measurement; only findStationId() is
        // timed.
        state.PauseTiming();
        // Every hundredth lookup asks for a cast that is in the collection, spread by the factor
        // 37: i = 100 asks for cast 3700, and i = 5500 for 203,500 - 200,000 = 3500. The others
        // ask for numbers from 200,001 up, which were never written.
        const int k = i % 100 == 0 ? (i * 37) % largeCollection : largeCollection + i;
        fillImportStation(station, k, 2, 0.0);
        ++i;
        state.ResumeTiming();
        bool fresh = false;
        unsigned accession = 0;
        const int id = pass.importer.findStationId(false, fresh, &accession);
        benchmark::DoNotOptimize(id);
        // An id of 0 or more is a match and adds one.
        found += id >= 0;
    }
    state.counters["matches"] = found;
}
BENCHMARK(BM_MatchingLookup)->Unit(benchmark::kMicrosecond);

// 10,000 stations appended to 200,000 with matching on; the 1 % matches are declined.
void BM_AddWithMatching(benchmark::State& state)
{
    headlessApplication();
    WritableCollection& target = collectionOf(largeCollection, 2);
    if (!target.coll) {
        state.SkipWithError("collection not written");
        return;
    }
    for (auto _ : state) {
        // Built inside the loop, so opening and closing the import environment count towards the
        // time, and every iteration starts from the original number of stations.
        MatchingPass pass(target.coll.get(), RImporter::ADD);
        int written = 0;
        for (int i = 0; i < importedStations; ++i)
            written += pass.write(i % 100 == 0 ? i * 17 : largeCollection + i, 2, 0.0);
        state.counters["written"] = written;
    }
    state.SetItemsProcessed(state.iterations() * importedStations);
}
BENCHMARK(BM_AddWithMatching)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000 stations of n samples merged into their matches, half a metre off.
void BM_MergeMatching(benchmark::State& state)
{
    headlessApplication();
    const int samples = int(state.range(0));
    constexpr int casts = 1000;
    // Each sample count has a collection of its own, with casts as long as the imported ones.
    WritableCollection& target = collectionOf(casts, samples);
    if (!target.coll) {
        state.SkipWithError("collection not written");
        return;
    }
    for (auto _ : state) {
        MatchingPass pass(target.coll.get(), RImporter::MERGE);
        int written = 0;
        // Casts 0 to 999 are exactly those in the collection, so each one has a match to be merged
        // into.
        for (int k = 0; k < casts; ++k)
            written += pass.write(k, samples, 0.5);
        state.counters["written"] = written;
    }
    state.SetItemsProcessed(state.iterations() * casts * samples);
}
// The sample count doubles from one run to the next: if the time grows in step with it, the items
// per second stay level, and a faster growth shows as a falling rate.
BENCHMARK(BM_MergeMatching)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
