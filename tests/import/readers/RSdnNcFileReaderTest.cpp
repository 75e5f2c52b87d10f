/*
 * Writes small SeaDataNet NetCDF files from CDL text, runs the reader on them and compares its
 * metadata, samples, flags and messages with values computed from the instance and sample index.
 * Each test builds an NcRun first, because it puts the SeaDataNet resources in place and supplies
 * the importer given to the reader. An SdnCdl describes the file, and a test changes only the
 * fields it is about. Most tests then pass the reader to runReader and check the collected
 * stations, while the acceptance test calls analyzeImportFile directly.
 */
#include "import/readers/RSdnNcFileReader.h"

#include "FileMutations.h"
#include "ReaderRun.h"
#include "SdnNcTestFile.h"
#include "TestFiles.h"
#include "collection/QELVariable.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImporter.h"
#include "import/netcdf/NcTestFiles.h"
#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnResources.h"
#include "util/RDateTime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected content of a missing sample. It is compared exactly, so a fill value or NaN has to
// arrive as this very number and not merely as something very negative.
constexpr double miss = -1e10;

// The resources of a SeaDataNet run and an importer that lends its memory area.
struct NcRun
{
    // Both settings files are written before the resources are created from the directory that
    // holds them. The members dir and importer are already constructed when this body runs, so the
    // importer exists before the resources do.
    NcRun()
    {
        writeFile(dir.filePath("include/import/sdn_import_settings.xml"),
                  "<S><Labels><Entry code=\"SDN:P01::TEMPPR01\" value=\"Temperature\"/>"
                  "<Entry code=\"SDN:P06::UPAA\" value=\"degC\"/><Entry code=\"SDN:P06::ULAA\" value=\"m\"/>"
                  "<Entry code=\"SDN:P06::UTAA\" value=\"days\"/></Labels></S>");
        // Declares the one extended metadata label that the CDI row test later looks up and fills.
        writeFile(dir.filePath("include/import/sdn_csv_settings.txt"), "Data set name:INDEXED_TEXT\n");
        // The slashes are added by hand because QTemporaryDir::filePath returns the path without a
        // trailing one.
        RSdnResources::createSdnResources(dir.filePath("include") + "/", dir.filePath("user") + "/");
    }
    // Runs before the members are destroyed, so the resources go while the importer and the
    // temporary directory still exist. Each test has its own NcRun and so starts with fresh
    // resources.
    ~NcRun() { RSdnResources::deleteSdnResources(); }
    QString file(const QString& name, const SdnCdl& cdl) const { return ncgenFile(dir.path(), name, cdl.text()); }
    QTemporaryDir dir;
    RImporter importer {nullptr, 129};
};

// Collects the error texts in message order. "ERROR:" has six characters and mid(7) also drops the
// separator after it, leaving only the text. A line must begin with "ERROR:" to be picked up, so
// one that prefixLastMessages has already prefixed would not be found.
QStringList errors(const RMessageList& messages)
{
    QStringList e;
    for (const QString& line : messages.lines)
        if (line.startsWith("ERROR:"))
            e << line.mid(7);
    return e;
}

} // namespace

TEST(RSdnNcFileReader, AcceptanceErrors)
{
    NcRun run;
    const struct
    {
        const char* what;
        // Applied to a default SdnCdl made afresh for each case, so changes do not carry over from
        // one case to the next.
        std::function<void(SdnCdl&)> change;
        // The complete list of expected errors, in order. An empty list also means that the file
        // must be accepted.
        QStringList errors;
        QString cdiId; // when accepted
    } cases[] = {
        {"profile", [](SdnCdl&) {}, {}, "CDI1"},
        {"lower-case conventions with a version",
         [](SdnCdl& c) { c.conventions = "CF-1.6 seadatanet_1.0"; },
         {},
         "CDI1"},
        {"other conventions", [](SdnCdl& c) { c.conventions = "CF-1.6"; }, {"Not a SeaDataNet NetCDF file."}, ""},
        {"no feature type", [](SdnCdl& c) { c.feature = ""; }, {"featureType attribute not found."}, ""},
        {"capital feature type",
         [](SdnCdl& c) { c.feature = "Profile"; },
         {"Unknown SeaDataNet featureType 'Profile'."},
         ""},
        {"no EDMO code", [](SdnCdl& c) { c.withEdmo = false; }, {"Mandatory variable 'SDN_EDMO_CODE' not found."}, ""},
        {"blank LOCAL_CDI_ID",
         [](SdnCdl& c) { c.blankCdiId = true; },
         {"Mandatory variable 'SDN_LOCAL_CDI_ID' not found."},
         ""},
        {"no LOCAL_CDI_ID", [](SdnCdl& c) { c.withCdiId = false; }, {}, "unknown"},
        {"no vertical variable",
         [](SdnCdl& c) { c.zName = "DEPH"; },
         {"Could not detect primary variable. File discarded."},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SdnCdl cdl;
        c.change(cdl);
        RSdnNcFileReader reader(&run.importer, run.file("f", cdl), QString());
        RMessageList messages;
        bool confirmed = false;
        // The return value and the error list are tied together: analysis succeeds exactly when
        // the case expects no errors.
        EXPECT_EQ(reader.analyzeImportFile(&messages, true, true, true, confirmed), c.errors.isEmpty());
        EXPECT_EQ(errors(messages), c.errors) << messages.lines.join("\n").toStdString();
        if (c.errors.isEmpty()) {
            EXPECT_EQ(reader.localCdiIdText(), c.cdiId);
        }
    }
    RSdnNcFileReader missing(&run.importer, run.dir.filePath("none.nc"), QString());
    RMessageList messages;
    bool confirmed = false;
    EXPECT_FALSE(missing.analyzeImportFile(&messages, true, true, true, confirmed));
    EXPECT_EQ(errors(messages), QStringList({"File could not be opened."}));
}

TEST(RSdnNcFileReader, ProfilesTakeTheirSamplesFromTheirOwnInstance)
{
    NcRun run;
    RSdnNcFileReader reader(&run.importer, run.file("p", SdnCdl()), QString());
    const ReaderRun r = runReader(reader);
    ASSERT_TRUE(r.analyzed) << r.messages.lines.join("\n").toStdString();
    const QELCollectionInfo& info = *r.info;
    EXPECT_EQ(info.primaryVar()->fullLabel(), "DEPTH [m]");
    EXPECT_EQ(info.primaryVar()->codesFromCommentLabel(), "SDN:P01::ADEPZZ01 SDN:P06::ULAA");
    EXPECT_TRUE(info.isSdnCollectionInfo());
    // crs and the flag companions are never variables; a 16-bit one is read by conversion.
    EXPECT_EQ(info.dataVars().fullLabels(), QStringList({"DEPTH [m]", "Temperature [degC]", "PSAL"}));
    // The SeaDataNet variables are looked up relative to the number of mandatory ones, so the
    // checks follow if that number changes.
    const int m = RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6);
    EXPECT_EQ(info.metaVar(m + 2)->type(), QELVariable::METALOCALCDIID);
    EXPECT_EQ(info.metaVar(m + 3)->type(), QELVariable::METAEDMOCODE);
    EXPECT_EQ(info.metaVar(m + 4)->type(), QELVariable::METABOTDEPTH);
    // Counts by type over all metadata variables, since the check at m + 4 alone would not notice
    // a second bottom depth variable.
    int bottomDepths = 0;
    for (int i = 0; i < info.metaVarCount(); ++i)
        bottomDepths += info.metaVar(i)->type() == QELVariable::METABOTDEPTH;
    EXPECT_EQ(bottomDepths, 1);

    ASSERT_EQ(r.stations.size(), 3u);
    const int temp = r.dataIndex("Temperature [degC]");
    const int psal = r.dataIndex("PSAL");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ReadStation& s = r.stations[size_t(i)];
        EXPECT_EQ(s.returned, 100);
        EXPECT_EQ(s.core.cruise, QString("CR%1").arg(i + 1));
        EXPECT_EQ(s.core.station, QString("ST%1").arg(i + 1));
        EXPECT_DOUBLE_EQ(s.core.longitude, 5 + 0.5 * i);
        EXPECT_DOUBLE_EQ(s.core.latitude, 40 + 0.25 * i);
        ASSERT_EQ(s.values[0].size(), 100u);
        // The chosen samples avoid 3 and 4, which are missing in the first station's temperature
        // and are checked separately below.
        for (int k : {0, 1, 57, 99}) {
            // The 1000 per instance reveals samples taken from the wrong one: sample 57 of station
            // index 2 must have depth 2057, temperature 10 + 0.01 * 257 = 12.57 and PSAL 30 + 257
            // % 7 = 35.
            EXPECT_DOUBLE_EQ(s.values[0][size_t(k)], k + 1000 * i);
            EXPECT_NEAR(s.values[size_t(temp)][size_t(k)], 10 + 0.01 * (i * 100 + k), 1e-5);
            EXPECT_DOUBLE_EQ(s.values[size_t(psal)][size_t(k)], 30 + (i * 100 + k) % 7);
        }
        EXPECT_EQ(s.meta.value(info.metaVarIndexOf(QELVariable::METABOTDEPTH)), QString::number(1000.5 + i));
        // One LOCAL_CDI_ID for the file: that of its first element.
        EXPECT_EQ(s.meta.value(info.metaVarIndexOf(QELVariable::METALOCALCDIID)), "CDI1");
        EXPECT_EQ(s.meta.value(info.metaVarIndexOf(QELVariable::METAEDMOCODE)), "486");
        EXPECT_EQ(s.meta.value(info.metaVarIndexOf(QELVariable::METAREFERENCE)), QString("https://cdi/%1").arg(i));
        EXPECT_EQ(s.meta.value(info.metaVarIndexOf(QELVariable::METASDNINSTRUMENTINFO)),
                  "SDN:P01::TEMPPR01 SDN:L22::TOOL0022");
    }
    // A fill and a NaN stay missing, with the missing flag, and are not counted; flags are mapped.
    const ReadStation& first = r.stations[0];
    EXPECT_EQ(first.values[size_t(temp)][3], miss);
    EXPECT_EQ(first.values[size_t(temp)][4], miss);
    const QELQualityFlagSet scheme(info.dataVar(temp)->qfSet());
    EXPECT_EQ(first.flags[size_t(temp)].at(3), scheme.missQfVal());
    EXPECT_EQ(first.flags[size_t(temp)].at(2), '3');
    EXPECT_EQ(first.flags[size_t(temp)].at(1), '1');
    // Without a flag variable a value is not checked, not missing.
    EXPECT_EQ(first.flags[size_t(psal)], QByteArray(100, scheme.defaultQfVal(false)));
    // The reader's own EDMO code and LOCAL_CDI_ID (those of instance 0) prefix its messages.
    RMessageList messages;
    messages.appendWarningMsg("w");
    reader.prefixLastMessages(&messages);
    // The prefix is EDMO code, LOCAL_CDI_ID and file name, separated by tabs, in front of the
    // unchanged message.
    EXPECT_EQ(messages.lines.last(), "486\tCDI1\tp.nc\tWARNING:\tw");
}

TEST(RSdnNcFileReader, StationsWithoutPositionAreSkipped)
{
    NcRun run;
    SdnCdl cdl;
    // A zero-based instance index: 1 is the station the message calls 2, so ST1 and ST3 remain.
    cdl.unplaced = 1;
    RSdnNcFileReader reader(&run.importer, run.file("u", cdl), QString());
    const ReaderRun r = runReader(reader);
    ASSERT_TRUE(r.analyzed);
    ASSERT_EQ(r.stations.size(), 2u);
    EXPECT_EQ(r.stations[1].core.station, "ST3");
    EXPECT_EQ(r.messages.count("Station 2 has no valid position. Station skipped.", Qt::CaseSensitive), 1);
}

TEST(RSdnNcFileReader, StationTimeIsTheCalendarDateOfTheChronologicalJulianDate)
{
    NcRun run;
    RSdnNcFileReader reader(&run.importer, run.file("p", SdnCdl()), QString());
    const ReaderRun r = runReader(reader);
    ASSERT_EQ(r.stations.size(), 3u);
    // 2451545 is 2000-01-01 from midnight; 0.25 days later is 06:00.
    const struct
    {
        int station;
        double year, month, day, hour, minute;
    } cases[] = {{0, 2000, 1, 1, 0, 0}, {1, 2000, 1, 1, 6, 0}, {2, 2000, 1, 1, 12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        const RCoreMetaData& core = r.stations[size_t(c.station)].core;
        EXPECT_EQ(core.year, c.year);
        EXPECT_EQ(core.month, c.month);
        EXPECT_EQ(core.day, c.day);
        EXPECT_EQ(core.hour, c.hour);
        EXPECT_EQ(core.minute, c.minute);
        // Seconds get a tolerance because they come from the fraction of a day in floating point;
        // the other fields must match exactly.
        EXPECT_NEAR(core.second, 0, 1e-3);
    }
}

TEST(RSdnNcFileReader, TrajectoryPointsAreStationsOfOneSample)
{
    NcRun run;
    SdnCdl cdl;
    cdl.feature = "trajectory";
    cdl.samples = 50;
    RSdnNcFileReader reader(&run.importer, run.file("t", cdl), QString());
    const ReaderRun r = runReader(reader);
    ASSERT_TRUE(r.analyzed) << r.messages.lines.join("\n").toStdString();
    ASSERT_EQ(r.stations.size(), 50u);
    for (int i : {0, 1, 49}) {
        SCOPED_TRACE(i);
        const ReadStation& s = r.stations[size_t(i)];
        EXPECT_EQ(s.returned, 1);
        // Points are numbered from 1 along the track, whereas the cruise is CR1 at each point
        // checked.
        EXPECT_EQ(s.core.station, QString::number(i + 1));
        EXPECT_EQ(s.core.cruise, "CR1");
        EXPECT_DOUBLE_EQ(s.core.longitude, 5 + 0.5 * i);
        EXPECT_EQ(s.values[0], std::vector<double>({double(i)}));
    }
    // Points are 0.25 days apart, so index 4 lies one full day after the start, at 2000-01-02
    // 00:00.
    EXPECT_EQ(r.stations[4].core.day, 2);
    EXPECT_EQ(r.stations[4].core.hour, 0);
}

TEST(RSdnNcFileReader, TimeSeriesHaveTimeAsPrimaryVariable)
{
    NcRun run;
    SdnCdl cdl;
    cdl.feature = "timeSeries";
    cdl.instances = 2;
    cdl.samples = 4;
    RSdnNcFileReader reader(&run.importer, run.file("s", cdl), QString());
    const ReaderRun r = runReader(reader);
    ASSERT_TRUE(r.analyzed) << r.messages.lines.join("\n").toStdString();
    const QELVariable* primary = r.info->primaryVar();
    EXPECT_EQ(primary->fullLabel(), "Chronological Julian Date [days]");
    EXPECT_EQ(primary->valueType(), QELVariable::DOUBLE);
    EXPECT_EQ(primary->decimalCount(), 4);
    ASSERT_EQ(r.stations.size(), 2u);
    // The time steps run on from one series to the next: four samples of 0.25 days put the start
    // of the second at 2451545 + 1. Quarter days are exact in binary, so the vectors can be
    // compared without a tolerance.
    EXPECT_EQ(r.stations[1].values[0], std::vector<double>({2451546.0, 2451546.25, 2451546.5, 2451546.75}));
    // The station time is that of its first sample.
    EXPECT_EQ(r.stations[1].core.day, 2);
    EXPECT_EQ(r.stations[1].core.hour, 0);
}

TEST(RSdnNcFileReader, CdiRowFillsTheExtendedMetaValues)
{
    NcRun run;
    const QString table = run.dir.filePath("cdi.csv");
    ASSERT_TRUE(
        writeFile(table, "\"LOCAL_CDI_ID\",\"CDI-partner\",\"Data set name\"\n\"CDI1\",\"486\",\"Cast set\"\n"));
    // The row has to be in the table before the reader runs. It is matched by EDMO code 486 and
    // LOCAL_CDI_ID CDI1.
    RSdnResources::csvContent->append(table, RSdnResources::csvMetaVarLabels);
    const struct
    {
        bool withCdiId;
        QString dataSet;
        int warnings;
    } cases[] = {{true, "Cast set", 0}, {false, "", 3}};
    // With the identifier, the row is found and its data set name reaches each station. Without it
    // the identifier is "unknown", no row matches, the value stays empty and the warning appears
    // once for each of the three stations.
    for (const auto& c : cases) {
        SdnCdl cdl;
        cdl.withCdiId = c.withCdiId;
        RSdnNcFileReader reader(&run.importer, run.file("c", cdl), QString());
        const ReaderRun r = runReader(reader);
        ASSERT_TRUE(r.analyzed);
        const int set = r.info->metaVarIndexOf("Data set name");
        ASSERT_GE(set, 11);
        for (const ReadStation& s : r.stations)
            EXPECT_EQ(s.meta.value(set), c.dataSet);
        EXPECT_EQ(r.messages.count("No CDI metadata found (EDMO_code=486, LOCAL_CDI_ID=unknown).", Qt::CaseSensitive),
                  c.warnings);
    }
}

TEST(RSdnNcFileReader, MutatedFilesAreRefusedWithAMessageOrReadSafely)
{
    NcRun run;
    SdnCdl cdl;
    cdl.samples = 20;
    const QByteArray original = fileBytes(ncgenFile(run.dir.path(), "orig", cdl.text(), "classic"));
    // Stops here if the file could not be generated, as mutations of empty content would test
    // nothing.
    ASSERT_FALSE(original.isEmpty());
    for (const FileMutation& m : fileMutations(original, 7104u, 60)) {
        SCOPED_TRACE(m.what.toStdString());
        // The same path is overwritten for each mutation; the reader is local to the loop body and
        // is gone before the next write.
        const QString path = run.dir.filePath("m.nc");
        ASSERT_TRUE(writeFile(path, m.bytes));
        RSdnNcFileReader reader(&run.importer, path, QString());
        const ReaderRun r = runReader(reader);
        // A refusal must come with at least one error message. An accepted file must be read to
        // its end and may not yield more stations than the three of the unchanged file; its values
        // are not compared, since a mutation may have altered them.
        if (!r.analyzed) {
            EXPECT_GT(r.messages.errorCount(), 0);
            continue;
        }
        EXPECT_TRUE(reader.isAtEnd());
        EXPECT_LE(r.stations.size(), 3u);
    }
}
