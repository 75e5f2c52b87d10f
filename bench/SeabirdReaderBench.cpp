#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/readers/RSeabirdFileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int scans = 1000000;
constexpr int columns = 30;

// One cast down to 1,000 dbar and back up, the deepest scan at the middle: the reader splits it
// and averages both halves into 1-dbar bins. Written once per run of the program.
const QString& castFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath("bench.cnv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    QByteArray header = "* Sea-Bird SBE 9 Data File:\n* NMEA Latitude = 44 30.00 N\n* NMEA Longitude = 063 30.00 W\n"
                        "* NMEA UTC (Time) = Aug 09 2012 06:34:34\n** Ship: Bench\n"
                        "# name 0 = prDM: Pressure, Digiquartz [db]\n";
    for (int c = 1; c < columns; ++c)
        header += "# name " + QByteArray::number(c) + " = v" + QByteArray::number(c) + ": Value "
            + QByteArray::number(c) + " [u]\n";
    header += "# bad_flag = -9.990e-29\n*END*\n";
    file.write(header);
    QByteArray line;
    char field[32];
    for (int i = 0; i < scans; ++i) {
        line.clear();
        const double p = 1000.0 * (1.0 - std::abs(2.0 * i / scans - 1.0));
        std::snprintf(field, sizeof field, "%11.3f", p);
        line += field;
        for (int c = 1; c < columns; ++c) {
            std::snprintf(field, sizeof field, "%11.4f", c + 0.001 * (i % 1000));
            line += field;
        }
        line += '\n';
        file.write(line);
    }
    return path;
}

// Header analysis, loading of all values, two casts split and bin-averaged into stations.
void BM_SeabirdSplitAndBinAverage(benchmark::State& state)
{
    const QString& path = castFile();
    int samples = 0;
    for (auto _ : state) {
        RImporter importer(nullptr, 128);
        RSeabirdFileReader reader(&importer, path, QString(), 1.0, true);
        bool confirmed = false;
        if (!reader.analyzeImportFile(nullptr, true, true, true, confirmed)) {
            state.SkipWithError("analysis failed");
            return;
        }
        QELCollectionInfo info(*reader.collectionInfoFromImportFile());
        reader.autoConnectTargetDataVars(&info);
        if (!reader.prepareReadyRead()) {
            state.SkipWithError("loading failed");
            return;
        }
        RImportStation station(&info);
        QList<int> ids;
        for (int i = 0; i < info.dataVarCount(); ++i)
            ids.append(i);
        station.setActiveTargetVarIDs(ids);
        samples = 0;
        while (!reader.isAtEnd())
            samples += reader.readStation(&station, nullptr);
        benchmark::DoNotOptimize(samples);
    }
    state.counters["binned samples"] = samples;
    state.SetItemsProcessed(state.iterations() * scans);
}

} // namespace

BENCHMARK(BM_SeabirdSplitAndBinAverage)->Unit(benchmark::kMillisecond)->Iterations(3);
