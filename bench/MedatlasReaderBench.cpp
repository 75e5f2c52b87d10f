/*
 * Times the import of a MEDATLAS text file of 10,000 stations with 200 records each. The file is
 * generated on first use in a temporary directory and reused by later calls. Each iteration starts
 * with a new reader and takes it through analysis, connection of the target variables, opening and
 * reading to the end. The records read in the last iteration are then compared with the number
 * written, so a reader that drops data reports an error instead of a good time.
 */
#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "import/readers/RMedatlasFileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int stations = 10000;
constexpr int records = 200;

// A profile file of stations with the semantic header and references a SeaDataNet file carries:
// pressure, temperature, salinity and oxygen with their flag strings. Written once per run.
const QString& profileFile()
{
    // Static, so the directory and the file in it last until the process ends; the non-empty path
    // marks the file as already requested.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = dir.filePath("bench.ctd");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    file.write("*FI35201003017 BENCH CRUISE                      35PK Pourquoi pas?\n"
               "27/12/2010 25/01/2011 Gulf of Guinea\n35 CNRS Brest\n"
               "MARSSET Tania                            Project=Bench\n"
               "Regional Archiving= FI                   Availability=P\nCOMMENT\nwritten by the benchmark\n");
    // Holds one formatted line at a time; the longest, the date and position line, has about 80
    // characters. The fixed header lines go straight into the block.
    char line[160];
    QByteArray block;
    for (int s = 0; s < stations; ++s) {
        block.clear();
        std::snprintf(line, sizeof line, "*FI35201003017%05d Data Type=H10\n", s + 1);
        block += line;
        // Degrees wrap with the station index: station 200 lies at 20 S, 20 E. Positions repeat
        // every 180 stations, so it is the number in the first header line that tells stations
        // apart.
        std::snprintf(line, sizeof line,
                      "*DATE=29122010 TIME=0754 LAT=S%02d 30.24 LON=E%03d 45.33 DEPTH=  4000 QC=1119\n", s % 60,
                      s % 180);
        block += line;
        // Must equal the number of data lines written below; the closing line of default values is
        // not included in it.
        std::snprintf(line, sizeof line, "*NB PARAMETERS=04 RECORD LINES=%05d\n", records);
        block += line;
        block += "*PRES SEA PRESSURE sea surface=0    (decibar=10000 pascals)        def.= -999.9\n"
                 "*TEMP SEA TEMPERATURE               (Celsius degree)               def.=99.9999\n"
                 "*PSAL PRACTICAL SALINITY            (P.S.U.)                       def.=99.9999\n"
                 "*DOX1 DISSOLVED OXYGEN              (ml/l)                         def.=99.999\n"
                 "*SDN_parameter_mapping\n"
                 "*<subject>SDN:LOCAL:PRES</subject><object>SDN:P01::PRESPR01</object><units>SDN:P06::UPDB</units>\n"
                 "*<subject>SDN:LOCAL:TEMP</subject><object>SDN:P01::TEMPPR01</object><units>SDN:P06::UPAA</units>\n"
                 "*<subject>SDN:LOCAL:PSAL</subject><object>SDN:P01::PSLTZZ01</object><units>SDN:P06::UUUU</units>\n"
                 "*<subject>SDN:LOCAL:DOX1</subject><object>SDN:P01::DOXYZZXX</object><units>SDN:P06::UMLL</units>\n"
                 "*EDMO_CODE=486\n";
        std::snprintf(line, sizeof line, "*LOCAL_CDI_ID=FI35201003017_%05d_H10\n", s + 1);
        block += line;
        block += "*<sdn_reference xlink:href=\"http://example.org/cdi\" xlink:role=\"isDescribedBy\" "
                 "xlink:type=\"SDN:L23::CDI\"/>\n*PRES   TEMP    PSAL    DOX1\n";
        for (int r = 0; r < records; ++r) {
            // Four values, then one flag digit for each of them. The last record, r = 199, has
            // 1000.0, 7.1000, 34.6990 and 4.090, so the values fit their columns and never equal a
            // default from the header.
            std::snprintf(line, sizeof line, "%7.1f %7.4f %7.4f %6.3f 1111\n", 5.0 * (r + 1), 27.0 - 0.1 * r,
                          34.5 + 0.001 * r, 4.0 + 0.01 * (r % 10));
            block += line;
        }
        // Each value is the default declared for its column. The check after the loop expects
        // exactly 200 records per station, so the reader must not count this line.
        block += " -999.9 99.9999 99.9999 99.999 9999\n";
        file.write(block);
    }
    return path;
}

// The analysis, which scans every station header, then every station read into one import station.
void BM_MedatlasAnalyseAndRead(benchmark::State& state)
{
    const QString& path = profileFile();
    int64_t read = 0;
    for (auto _ : state) {
        // A new reader per iteration, so no state of an earlier analysis shortens the next one.
        RMedatlasFileReader reader(nullptr, path, QString());
        bool confirmed = false;
        if (!reader.analyzeImportFile(nullptr, true, true, true, confirmed)) {
            state.SkipWithError("analysis failed");
            // SkipWithError() does not leave the loop by itself, hence the return.
            return;
        }
        // A copy of the description the analysis produced. It serves as the import target, so the
        // variables of the file are connected to their own counterparts.
        QELCollectionInfo info(*reader.collectionInfoFromImportFile());
        reader.autoConnectTargetDataVars(&info);
        reader.autoConnectTargetMetaVars(&info);
        if (!reader.prepareReadyRead()) {
            state.SkipWithError("opening failed");
            return;
        }
        RImportStation station(&info);
        // All data variables are made active, so the station takes in every column and not just a
        // part.
        QList<int> ids;
        for (int i = 0; i < info.dataVarCount(); ++i)
            ids.append(i);
        station.setActiveTargetVarIDs(ids);
        // Reset per iteration, so the check below sees the count of the last iteration and not a
        // sum.
        read = 0;
        while (!reader.isAtEnd())
            read += reader.readStation(&station, nullptr);
        benchmark::DoNotOptimize(read);
    }
    if (read != int64_t(stations) * records)
        state.SkipWithError("records lost");
    state.counters["records"] = double(read);
    state.SetItemsProcessed(state.iterations() * int64_t(stations) * records);
}

} // namespace

// A fixed count of three keeps the library from choosing its own number of passes over the
// 2,000,000 records.
BENCHMARK(BM_MedatlasAnalyseAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);
