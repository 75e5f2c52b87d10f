// The collection reader alone: every station of a QELCF6 source of 100,000 casts of 100 samples
// and 10 variables in the Argo scheme, read into import stations of a target in the program's own
// scheme (values through the connectors, every flag translated).

#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "import/RCollectionFileReader.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "util/RMessageList.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "HeadlessApplication.h"

namespace {

constexpr int sourceStations = 100000;
constexpr int samples = 100;
constexpr int variables = 10;

QString variableName(int v)
{
    return v == 0 ? QStringLiteral("Depth") : QStringLiteral("Var%1").arg(v);
}

// Both collections come from here with the same variables and differ only in path and flag scheme.
// The scheme goes to each data variable and, through create, to the collection as well; the result
// is true only when create reports NoErr.
bool createCollection(const QString& path, QELQualityFlagSet::QFSetID scheme)
{
    QELCollection handle(path, QString());
    QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    QELVarPtrList datas;
    for (int v = 0; v < variables; ++v) {
        auto* var = new QELVariable(variableName(v), "m", QELVariable::BASIC, 3, QELVariable::FLOAT);
        var->setQFSet(scheme);
        datas.append(var);
    }
    const QEL::Status created
        = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, scheme, scheme);
    metas.clear();
    datas.clear();
    return created == QEL::NoErr;
}

// The source and an empty target, written once for all repetitions.
struct Collections
{
    // Any failure returns early and leaves ready false; it turns true only after the last station
    // is written and finishImport has been called.
    Collections()
    {
        sourcePath = dir.path() + "/source.qel";
        targetPath = dir.path() + "/target.qel";
        // The two schemes must differ, Argo for the source and QEL for the target, or the reader
        // would have no flags to translate.
        if (!createCollection(sourcePath, QELQualityFlagSet::ARGO) || !createCollection(targetPath, QELQualityFlagSet::QEL))
            return;
        RCollection writer(sourcePath);
        if (writer.open(QEL::ReadWrite) != QEL::NoErr)
            return;
        std::vector<double> values(static_cast<size_t>(samples));
        // Argo flags 1 to 4 in turn, so that every sample's flag is translated.
        QByteArray flags(samples, '1');
        // Samples 0 to 3 get '1' to '4' and sample 4 starts again at '1'; the one array serves all
        // variables and stations.
        for (int i = 0; i < samples; ++i)
            flags[i] = char('1' + i % 4);
        RStation st(&writer, samples);
        // The cruise label changes after 100 stations, so k = 99999 lies in CR999. Positions fill
        // a row of 3600 longitudes before the latitude steps: k = 3599 is at 179.9, -80.0 and k =
        // 3600 at -180.0, -79.8, so no two stations share a position.
        for (int k = 0; k < sourceStations; ++k) {
            st.initializeMetaVars();
            st.setMetaValue(QELVariable::METACRUISE, QStringLiteral("CR%1").arg(k / 100), '1');
            st.setMetaValue(QELVariable::METASTATION, QString::number(k), '1');
            st.setMetaValue(QELVariable::METATYPE, QStringLiteral("C"), '1');
            st.setMetaValue(QELVariable::METALONGITUDE, -180.0 + (k % 3600) * 0.1, '1');
            st.setMetaValue(QELVariable::METALATITUDE, -80.0 + (k / 3600) * 0.2, '1');
            st.setMetaValue(QELVariable::METAYEAR, 2001.0, '1');
            st.setMetaValue(QELVariable::METAMONTH, 5.0, '1');
            st.setMetaValue(QELVariable::METADAY, 17.0, '1');
            st.setMetaValue(QELVariable::METAHOUR, 12.0, '1');
            st.setMetaValue(QELVariable::METAMINUTE, 0.0, '1');
            st.setMetaValue(QELVariable::METASECOND, 0.0, '1');
            for (int v = 0; v < variables; ++v) {
                // Depth runs from 10 to 1000. The others vary with station, variable and sample: k
                // = 1234, v = 3, i = 50 gives 2.34 + 3 + 0.05 = 5.39.
                for (int i = 0; i < samples; ++i)
                    values[size_t(i)] = v == 0 ? 10.0 * (i + 1) : 0.01 * (k % 1000) + v + 0.001 * i;
                st.setRawValues(writer.dataVar(v), samples, values.data(), flags.constData());
            }
            if (st.writeData(-1, false, false) != QEL::NoErr)
                return;
        }
        writer.finishImport({QStringLiteral("bench source")}, QString());
        ready = true;
    }

    QTemporaryDir dir;
    QString sourcePath;
    QString targetPath;
    bool ready = false;
};

// The static is built on the first call, so the files are written once and their temporary folder
// lasts until the program exits.
Collections& collections()
{
    static Collections made;
    return made;
}

void BM_CollectionReaderOtherFlagScheme(benchmark::State& state)
{
    headlessApplication();
    Collections& c = collections();
    if (!c.ready) {
        state.SkipWithError("collections not written");
        return;
    }
    RCollection target(c.targetPath);
    if (target.open(QEL::ReadWrite) != QEL::NoErr) {
        state.SkipWithError("target not opened");
        return;
    }
    RImporter importer(nullptr, 125);
    importer.openImportEnvironment(&target);
    RImportStation* station = importer.importStation();
    RMessageList messages;
    int64_t read = 0;
    for (auto _ : state) {
        // Making the reader, analysing the source and connecting the variables stay off the clock.
        // A reader is at its end after one pass, so each iteration makes a new one.
        state.PauseTiming();
        RCollectionFileReader reader(&importer, c.sourcePath, QString());
        bool confirmed = false;
        reader.analyzeImportFile(&messages, true, false, true, confirmed);
        reader.autoConnectTargetMetaVars(importer.currentTargetCollectionInfo());
        reader.autoConnectTargetDataVars(importer.currentTargetCollectionInfo());
        // The keys come from the connections, so this must follow the autoConnect calls.
        station->setActiveTargetVarIDs(reader.dataVarConnections().keys());
        state.ResumeTiming();
        reader.prepareReadyRead();
        // Each result counts as 0 or 1, so read is the number of stations with a positive result,
        // not of samples, summed over the iterations.
        while (!reader.isAtEnd())
            read += reader.readStation(station, &messages) > 0;
        state.PauseTiming();
        reader.performPostReadActions(&messages);
        state.ResumeTiming();
    }
    importer.closeImportEnvironment(true, true);
    state.counters["stations/s"] = benchmark::Counter(double(read), benchmark::Counter::kIsRate);
    state.counters["errors"] = messages.errorCount();
}
BENCHMARK(BM_CollectionReaderOtherFlagScheme)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
