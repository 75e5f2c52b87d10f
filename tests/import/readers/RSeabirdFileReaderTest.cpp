/*
 * Runs the Sea-Bird CNV reader over small files built in memory and over the shared sample files,
 * and checks the stations, values and messages that come out. A test usually joins a generated
 * header with data rows, writes the bytes into a temporary directory, lets runReader carry the
 * reader through its import and inspects the ReaderRun it returns. The real samples are checked
 * against IndependentCnv, a second parser whose rows and column names serve as the expected
 * result. One test goes further and imports through RImporter into a collection, and others feed
 * damaged or oversized files to see that the reader refuses them or stays within bounds.
 */
#include "import/readers/RSeabirdFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "science/EOS80.h"
#include "util/QEL.h"
#include "util/RMessageList.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "FileMutations.h"
#include "IndependentCnv.h"
#include "ReaderRun.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "import/ImportRunSupport.h"

namespace {

// What a value equal to the header's bad_flag is expected to become; the real-sample tests also
// use it to leave missing pressures out of the search for the deepest scan.
constexpr double miss = QEL::missDOUBLE;

// A reader whose target collection has a comments directory of the test's choosing.
class CommentedReader : public RSeabirdFileReader
{
public:
    // The base constructor runs before dir is set, and a virtual call made during it would not
    // reach the override below. The directory therefore takes effect only once construction is
    // complete.
    CommentedReader(const QString& path, const QString& commentsDir, double binSize = 0, bool split = false)
        : RSeabirdFileReader(nullptr, path, QString(), binSize, split), dir(commentsDir)
    {
    }
    QString commentsDirPath() const override { return dir; }
    QString dir;
};

// A header with the given extra lines, columns prDM, t090C and flag, and data rows of pressure and temperature.
QByteArray cnv(const QByteArray& headerLines, const std::vector<std::pair<double, double>>& rows,
               const QByteArray& names = "# name 0 = prDM: Pressure, Digiquartz [db]\n"
                                         "# name 1 = t090C: Temperature [ITS-90, deg C]\n"
                                         "# name 2 = flag:  0.000e+00\n")
{
    QByteArray out = "* Sea-Bird SBE 9 Data File:\n"
                     "* NMEA Latitude = 44 30.00 N\n"
                     "* NMEA Longitude = 063 30.00 W\n"
                     "* NMEA UTC (Time) = Aug 09 2012 06:34:34\n";
    out += headerLines + names + "# bad_flag = -9.990e-29\n*END*\n";
    // Pressure is written with three decimals and temperature with four, so expected values must
    // not need more digits than that. Two blanks separate the fields and nothing is padded, which
    // means these rows are not in columns of one width.
    for (const auto& r : rows)
        out += QByteArray::number(r.first, 'f', 3) + "  " + QByteArray::number(r.second, 'f', 4) + "  0.000e+00\n";
    return out;
}

// Owns the temporary directory, which is deleted with the fixture, so the fixture has to outlive
// the readers working on its files.
struct Fixture
{
    QTemporaryDir dir;
    // Two files written through one fixture need different names, or the second would take the
    // path of the first. The base name also shows up in results: station "cast" and comments file
    // "cast.txt" are what tests expect for the default name.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("cast.cnv"))
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
};

// Looks a column up by its label and returns a reference into the run, so the run must outlive the
// result. The station index is not checked; callers assert the number of stations first.
const std::vector<double>& column(const ReaderRun& run, int station, const QString& label)
{
    static const std::vector<double> none;
    // An unknown label gives a negative index and then the shared empty vector, so a comparison
    // with expected values fails cleanly instead of indexing out of range.
    const int i = run.dataIndex(label);
    return i < 0 ? none : run.stations[size_t(station)].values[size_t(i)];
}

const QString pressure = QStringLiteral("Pressure, Digiquartz [db]");
const QString temperature = QStringLiteral("Temperature [ITS-90, deg C]");

} // namespace

TEST(RSeabirdVar, ParsesNameLinesAndRecognisesPressure)
{
    // The name ends at the first colon, so the later " = 1" in the oxygen line stays in its
    // description. Recognition is case-sensitive: prdm is parsed but does not count as pressure. A
    // line with no number before the equals sign, or with no equals sign, leaves index -1 and
    // empty texts.
    const struct
    {
        const char* line;
        int index;
        const char* name;
        const char* description;
        bool depth;
    } cases[] = {
        {"# name 3 = prDM: Pressure [db]", 3, "prDM", "Pressure [db]", true},
        {"# name 0 = depSM: Depth [salt water, m]", 0, "depSM", "Depth [salt water, m]", true},
        {"# name 2 = prdm: pressure", 2, "prdm", "pressure", false},
        {"# name 5 = sbeox0ML/L: Oxygen, SBE 43 [ml/l], WS = 1", 5, "sbeox0ML/L", "Oxygen, SBE 43 [ml/l], WS = 1",
         false},
        {"# name x = prDM: Pressure", -1, "", "", false},
        {"# name 4 prDM Pressure", -1, "", "", false},
    };
    for (const auto& c : cases) {
        const RSeabirdVar v {QString::fromUtf8(c.line)};
        EXPECT_EQ(v.index, c.index) << c.line;
        EXPECT_EQ(v.name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(v.description, QString::fromUtf8(c.description)) << c.line;
        EXPECT_EQ(v.isDepthOrPressureVar(), c.depth) << c.line;
    }
}

TEST(RSeabirdFileReader, DepthAndPressureColumnsWinOverTimeAndTimeIsAWord)
{
    // A depth or pressure column is chosen wherever it stands, even after a time column. Time
    // serves only when neither is there, and it must stand as a word: "Timer" and "Time_Q" do not
    // qualify, while the hyphen in "Local-time" and the accented letter following "time" both
    // count as word ends.
    const struct
    {
        QByteArray names;
        const char* primary; // the start of its name; empty when the file is refused
        bool timeSeries;
    } cases[] = {
        {"# name 0 = altM: Altimeter [m]\n# name 1 = prDM: Pressure, Digiquartz [db]\n", "Pressure", false},
        {"# name 0 = timeS: Time, Elapsed [seconds]\n# name 1 = prDM: Pressure, Digiquartz [db]\n", "Pressure", false},
        {"# name 0 = timeS: Time, Elapsed [seconds]\n# name 1 = dz: Depth below surface [m]\n", "Depth", false},
        {"# name 0 = sal00: Salinity [PSU]\n# name 1 = depFM: Depth [fresh water, m]\n", "Depth", false},
        {"# name 0 = altM: Altimeter [m]\n# name 1 = timeS: Time, Elapsed [seconds]\n", "Time", true},
        {"# name 0 = t090C: Temperature [ITS-90, deg C]\n# name 1 = timeJ: Julian Days\n", "Julian", true},
        {"# name 0 = altM: Altimeter [m]\n# name 1 = t090C: Temperature [ITS-90, deg C]\n", "", false},
        {"# name 0 = altM: Altimeter [m]\n# name 1 = tmr: Timer count\n", "", false},
        {"# name 0 = altM: Altimeter [m]\n# name 1 = tq: Time_Q\n", "", false},
        {"# name 0 = altM: Altimeter [m]\n# name 1 = tl: Local-time (UTC+1)\n", "Local", true},
        {"# name 0 = altM: Altimeter [m]\n# name 1 = te: Ship time\xc3\xa9\n", "Ship", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.constData());
        Fixture f;
        // The names contain two columns here, so one scan of two values is appended by hand; the
        // three-field rows that cnv writes would not agree with this header.
        RSeabirdFileReader reader(nullptr, f.write(cnv({}, {}, c.names) + "1.0 2.0\n"), QString(), 0, false);
        RMessageList messages;
        bool confirmed = false;
        const bool accepted = reader.analyzeImportFile(&messages, true, true, true, confirmed);
        // An empty primary stands for refusal. ASSERT leaves the whole test, so a wrong verdict on
        // one case also stops the cases after it.
        ASSERT_EQ(accepted, *c.primary != '\0');
        if (!accepted)
            continue;
        const QELCollectionInfo* info = reader.collectionInfoFromImportFile();
        ASSERT_TRUE(info);
        const QELVariable* primary = info->dataVar(info->primaryVarID());
        ASSERT_TRUE(primary);
        EXPECT_TRUE(primary->nameLabel().startsWith(QLatin1String(c.primary))) << primary->nameLabel().toStdString();
        EXPECT_EQ(info->dataType() == QELCollection::TimeSeries, c.timeSeries);
    }
}

TEST(RSeabirdFileReader, CastsFromCastLinesAndStationEntries)
{
    // Each cast line claims three of the nine samples, and the pressures in the rows start again
    // at 1 for every cast.
    const QByteArray three = "* cast   1 09 Aug 2012 06:34:34 samples 1 to 3, avg = 1\n"
                             "* cast   2 09 Aug 2012 07:00:00 samples 4 to 6, avg = 1\n"
                             "* cast   3 09 Aug 2012 08:15:10 samples 7 to 9, avg = 1\n";
    const std::vector<std::pair<double, double>> rows
        = {{1, 10}, {2, 11}, {3, 12}, {1, 13}, {2, 14}, {3, 15}, {1, 16}, {2, 17}, {3, 18}};
    // A lone cast line gives its number 7 and its time, which wins over the NMEA time of 2012, but
    // its range of samples 4 to 5 does not limit the station: all nine rows are returned. With
    // three cast lines, one station entry is shared and told apart by " cast=n", whereas three
    // comma-separated entries name one cast each.
    const struct
    {
        QByteArray header;
        QStringList names;
        std::vector<int> numbers;
        std::vector<int> counts;
        const char* firstTime;
    } cases[] = {
        {"** Station: A\n", {"A"}, {1}, {9}, "2012-08-09T06:34:34"},
        {"* cast  7 10 Sep 2013 01:02:03 samples 4 to 5, avg = 1\n", {"cast"}, {7}, {9}, "2013-09-10T01:02:03"},
        {three + "** Station: A\n", {"A cast=1", "A cast=2", "A cast=3"}, {1, 2, 3}, {3, 3, 3}, "2012-08-09T06:34:34"},
        {three + "** Station: A, B, C\n", {"A", "B", "C"}, {1, 2, 3}, {3, 3, 3}, "2012-08-09T06:34:34"},
    };
    for (const auto& c : cases) {
        Fixture f;
        RSeabirdFileReader reader(nullptr, f.write(cnv(c.header, rows)), QString(), 0, false);
        const ReaderRun run = runReader(reader);
        ASSERT_TRUE(run.prepared);
        // Has to stop the test on a mismatch, because the loop below indexes the expected lists by
        // station.
        ASSERT_EQ(run.stations.size(), c.names.size()) << c.header.constData();
        for (size_t i = 0; i < run.stations.size(); ++i) {
            EXPECT_EQ(run.stations[i].core.station, c.names[int(i)]);
            EXPECT_EQ(reader.castList()[int(i)].number, c.numbers[i]);
            EXPECT_EQ(run.stations[i].returned, c.counts[i]);
        }
        const RCoreMetaData& core = run.stations[0].core;
        // 30 minutes are half a degree, so 44 30.00 N gives 44.5, and the western longitude turns
        // negative.
        EXPECT_NEAR(core.latitude, 44.5, 1e-9);
        EXPECT_NEAR(core.longitude, -63.5, 1e-9);
        // The metadata fields are cut to whole numbers and rebuilt as a UTC time. Qt ends such an
        // ISO string with a Z, so only the first 19 characters, date and time to the second, are
        // compared.
        EXPECT_EQ(QDateTime(QDate(int(core.year), int(core.month), int(core.day)),
                            QTime(int(core.hour), int(core.minute), int(core.second)), Qt::UTC)
                      .toString(Qt::ISODate)
                      .left(19),
                  QString::fromLatin1(c.firstTime));
        // The header states neither a station type nor a cruise, so these are the values the
        // reader falls back on.
        EXPECT_EQ(core.type, "C");
        EXPECT_EQ(core.cruise, "unknown");
    }
}

TEST(RSeabirdFileReader, SplitsAtTheDeepestSampleBetweenTenAndNinetyPercent)
{
    // With 20 rows, a deepest index of 10 lies at 50 percent and splits, while 19 lies at 95
    // percent and leaves one cast. The third case has the same shape as the first but splitting is
    // switched off. In types, 0 is an undivided cast, 1 a down-cast and 2 an up-cast.
    const struct
    {
        int deepest; // of 20 rows
        bool split;
        std::vector<int> types;
    } cases[] = {{10, true, {1, 2}}, {19, true, {0}}, {10, false, {0}}};
    for (const auto& c : cases) {
        std::vector<std::pair<double, double>> rows;
        // Pressure rises by 1 per row to exactly 100 at the deepest index and falls again after
        // it. For index 10 the rows run from 90 up to 100 and back down to 91, so the maximum is
        // unique.
        for (int i = 0; i < 20; ++i)
            rows.push_back({100.0 - std::abs(i - c.deepest), double(i)});
        Fixture f;
        RSeabirdFileReader reader(nullptr, f.write(cnv({}, rows)), QString(), 0, c.split);
        const ReaderRun run = runReader(reader);
        ASSERT_EQ(run.stations.size(), c.types.size());
        for (size_t i = 0; i < c.types.size(); ++i)
            EXPECT_EQ(int(reader.castList()[int(i)].type), c.types[i]);
        if (c.types.size() == 2) {
            // The deepest sample closes the down-cast and opens the up-cast.
            EXPECT_EQ(column(run, 0, pressure).size(), size_t(c.deepest + 1));
            EXPECT_EQ(column(run, 0, pressure).back(), 100.0);
            EXPECT_EQ(column(run, 1, pressure).front(), 100.0);
            // For a deepest index of 10 the halves hold 11 and 10 samples, 21 in total from 20
            // rows, because the shared scan is counted in both.
            EXPECT_EQ(column(run, 1, pressure).size(), size_t(20 - c.deepest));
            const int castType = run.info->metaVarIndexOf(QStringLiteral("Cast Type"));
            ASSERT_GE(castType, 0);
            EXPECT_EQ(run.stations[0].meta[castType], "down-cast");
            EXPECT_EQ(run.stations[1].meta[castType], "up-cast");
        }
    }
}

TEST(RSeabirdFileReader, BinAveragesOnlySamplesFinerThanTheBins)
{
    Fixture f;
    {
        // Bins of width 1 are centred on whole numbers: 0.4 falls into bin 0, 0.6 and 1.4 into bin
        // 1, and 1.6 into bin 2. The middle bin averages to pressure 1.0 and temperature 2.5; the
        // outer bins keep their single samples, and their pressure stays the mean of the samples,
        // not the bin centre.
        RSeabirdFileReader reader(nullptr, f.write(cnv({}, {{0.4, 1}, {0.6, 2}, {1.4, 3}, {1.6, 4}})), QString(), 1,
                                  false);
        const ReaderRun run = runReader(reader);
        ASSERT_EQ(run.stations.size(), 1u);
        EXPECT_EQ(run.stations[0].returned, 3);
        EXPECT_EQ(column(run, 0, temperature), (std::vector<double> {1, 2.5, 4}));
        EXPECT_EQ(column(run, 0, pressure), (std::vector<double> {0.4, 1.0, 1.6}));
    }
    {
        // These samples are 2 dbar apart, coarser than the bin of 1, so they come through
        // unchanged.
        RSeabirdFileReader reader(nullptr, f.write(cnv({}, {{2, 1}, {4, 2}, {6, 3}}), "coarse.cnv"), QString(), 1,
                                  false);
        const ReaderRun run = runReader(reader);
        ASSERT_EQ(run.stations.size(), 1u);
        EXPECT_EQ(column(run, 0, temperature), (std::vector<double> {1, 2, 3}));
    }
    {
        // Depths become pressures for the bins only; 10.05 m is about 10.11 dbar.
        const QByteArray names
            = "# name 0 = depSM: Depth [salt water, m]\n# name 1 = t090C: Temperature [ITS-90, deg C]\n"
              "# name 2 = flag: flag\n";
        RSeabirdFileReader reader(nullptr,
                                  f.write(cnv({}, {{9.6, 1}, {9.9, 2}, {10.05, 3}, {10.4, 4}}, names), "d.cnv"),
                                  QString(), 1, false);
        const ReaderRun run = runReader(reader);
        ASSERT_EQ(run.stations.size(), 1u);
        // Confirms the conversion the case is built on, at the latitude of the generated header:
        // shallowest and deepest sample both lie between 9.5 and 10.5 dbar.
        ASSERT_NEAR(decibarsFromMeters(9.6, 44.5), 9.68, 0.01);
        ASSERT_NEAR(decibarsFromMeters(10.4, 44.5), 10.48, 0.01);
        const std::vector<double>& depths = column(run, 0, QStringLiteral("Depth [salt water, m]"));
        ASSERT_FALSE(depths.empty());
        // 9.68 to 10.48 dbar fall into the one bin of 10 dbar; the bin holds the mean of the metres.
        ASSERT_EQ(depths.size(), 1u);
        // The mean of the metres is 39.95 / 4 = 9.9875. Had the converted pressures been averaged
        // and stored, the result would be near 10.07 and fail the tolerance.
        EXPECT_NEAR(depths.front(), (9.6 + 9.9 + 10.05 + 10.4) / 4, 1e-12);
    }
}

TEST(RSeabirdFileReader, HonoursBadFlagFactorOffsetAndColumnPositions)
{
    Fixture f;
    {
        QByteArray bytes = cnv({}, {{1, 10}, {2, 20}});
        // Adds a scan in which every field is bad and one in which only the temperature is. The
        // first is dropped, the second is kept with a missing temperature, so three of the four
        // scans remain.
        bytes += "-9.990e-29 -9.990e-29 -9.990e-29\n3.000  -9.990e-29  0\n";
        RSeabirdFileReader reader(nullptr, f.write(bytes), QString(), 0, false);
        // Every data variable gets factor 2 and offset 1, so pressure 3 becomes 7 and temperature
        // 20 becomes 41. The bad temperature must stay the missing marker; scaling it would turn
        // it into an ordinary number.
        ReaderRun run = runReader(reader, [](RFileReader& r) {
            for (RVarConnector* c : r.dataVarConnections())
                c->setConversion(CnvGeneralLinear, 2.0, 1.0, RDateTime());
        });
        ASSERT_EQ(run.stations.size(), 1u);
        EXPECT_EQ(reader.keptSampleCount(), 3);
        EXPECT_EQ(column(run, 0, pressure), (std::vector<double> {3, 5, 7}));
        EXPECT_EQ(column(run, 0, temperature), (std::vector<double> {21, 41, miss}));
    }
    {
        // Columns numbered 0, 2, 3: each reads its own field.
        const QByteArray names
            = "# name 0 = prDM: Pressure, Digiquartz [db]\n# name 2 = t090C: Temperature [ITS-90, deg C]\n"
              "# name 3 = sal00: Salinity [PSU]\n";
        QByteArray bytes = cnv({}, {}, names);
        // The 99 sits in field 1, which no name line claims. A reader that went by the order of
        // the names instead of their numbers would take it for the temperature. Four values are
        // right for this header although it names three columns, since its highest column number
        // is 3.
        bytes += "1.0 99 10.5 35.1\n2.0 99 11.5 35.2\n";
        RSeabirdFileReader reader(nullptr, f.write(bytes, "gaps.cnv"), QString(), 0, false);
        const ReaderRun run = runReader(reader);
        ASSERT_EQ(run.stations.size(), 1u);
        EXPECT_EQ(column(run, 0, temperature), (std::vector<double> {10.5, 11.5}));
        EXPECT_EQ(column(run, 0, QStringLiteral("Salinity [PSU]")), (std::vector<double> {35.1, 35.2}));
    }
}

TEST(RSeabirdFileReader, WritesTheHeaderToTheCommentsFileOnlyWithACommentsDirectory)
{
    Fixture f;
    // Two Ship lines and an empty Vessel line compete for the same metadata; the first ship name
    // is the one expected to remain.
    const QString path = f.write(cnv("** Ship: Divcom3\n** Ship: Other\n** Vessel:\n", {{1, 10}, {2, 11}}));
    const QString comments = f.dir.filePath("comments");
    CommentedReader reader(path, comments);
    const ReaderRun run = runReader(reader);
    ASSERT_EQ(run.stations.size(), 1u);
    // The comments file takes the base name of the CNV file and holds the header from its first
    // line up to and including *END*, with no data rows.
    const QByteArray written = fileBytes(comments + "/cast.txt");
    EXPECT_TRUE(written.startsWith("* Sea-Bird SBE 9 Data File:\n"));
    EXPECT_TRUE(written.endsWith("*END*\n"));
    const int ship = run.info->metaVarIndexOf(QStringLiteral("Ship"));
    const int link = run.info->metaVarIndexOf(QELVariable::METACOMMENTSLINK);
    // Both indexes are used as subscripts below, so a variable that was not found must end the
    // test here.
    ASSERT_GE(ship, 0);
    ASSERT_GE(link, 0);
    EXPECT_EQ(run.stations[0].meta[ship], "Divcom3");
    EXPECT_EQ(run.stations[0].meta[link], "cast.txt");

    // A second import of the same name takes a new file; none without a directory.
    CommentedReader again(path, comments);
    // The file from the first run is still there, so this run may not overwrite it and has to
    // choose the numbered name.
    runReader(again);
    EXPECT_TRUE(QFileInfo::exists(comments + "/cast(1).txt"));
    CommentedReader none(path, QString());
    EXPECT_EQ(runReader(none).stations.size(), 1u);
}

TEST(RSeabirdFileReader, RealSamplesMatchAnIndependentReading)
{
    const QString dir = sharedDataDir() + "samples/cnv/";
    // Positions are spelled as degrees plus minutes over 60, the way the headers write them, with
    // the minus sign around the whole sum for south and west.
    const struct
    {
        const char* file;
        double latitude; // NaN: no position, the file gives no station
        double longitude;
        const char* station;
        const char* ship;
        const char* time;
        const char* primary; // short name
        int cutRows; // scans whose values touch: read by the column width
    } cases[] = {
        {"ctd.cnv.gz", 44 + 41.056 / 60, -(63 + 38.633 / 60), "Stn 2", "Divcom3", "1903-10-15T11:38:38", "pr", 0},
        {"d201211_0011.cnv.gz", 71 + 20.70 / 60, -(151 + 47.26 / 60), "BL1", "CCGS Louis St-Laurent",
         "2012-08-09T06:34:34", "prDM", 0},
        {"g01mcan05c.cnv.gz", 28 + 45.02 / 60, -(90 + 17.98 / 60), "g01mcan05c", "", "2012-07-11T12:49:08", "prDM",
         12},
        {"PIRA001.cnv", -(2 + 0.07 / 60), -(38 + 0.39 / 60), "PIRA001", "", "2011-08-24T07:55:20", "prDM", 0},
        {"sta0860.cnv", -(25 + 27.85 / 60), 44 + 15.34 / 60, "0860", "14 R/V \"Dr. Fridtjof Nansen\"",
         "2008-08-28T12:33:46", "prDM", 0},
        {"press-fails.cnv", NAN, NAN, "", "", "", "prFAILS", 0},
    };
    // Guards the table itself: a sample added to the directory without an entry here makes the
    // test fail instead of going unnoticed.
    const QStringList present = QDir(dir).entryList(QDir::Files);
    for (const QString& name : present)
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                [&](const auto& c) { return name == QLatin1String(c.file); }))
            << name.toStdString() << " is not compared";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RImporter importer(nullptr, 128);
        QList<RFileReader*> readers;
        ASSERT_EQ(importer.prepareUserImportFile(dir + c.file, readers), 1);
        // The importer hands out a raw pointer that the caller must delete. Taking ownership at
        // once frees the reader even when an ASSERT leaves the test early, and being declared
        // after the importer it is destroyed before it.
        std::unique_ptr<RFileReader> owner(readers[0]);
        auto* reader = dynamic_cast<RSeabirdFileReader*>(readers[0]);
        ASSERT_TRUE(reader);
        // Reads the path the reader itself works on, which for a .gz sample is the unpacked file,
        // so both parsers see the same bytes.
        const IndependentCnv expected(fileBytes(reader->importFilePath()));
        ReaderRun run = runReader(*reader);
        ASSERT_TRUE(run.prepared);
        EXPECT_EQ(expected.cutRows, c.cutRows);
        EXPECT_EQ(reader->keptSampleCount(), int(expected.rows.size()));
        EXPECT_TRUE(reader->skippedScanLines().isEmpty());
        // Adds its messages to those of the run, so it has to come after the reading and before
        // the messages are searched for skipped scans.
        reader->performPostReadActions(&run.messages);
        EXPECT_EQ(run.messages.count(QStringLiteral("skipped"), Qt::CaseInsensitive), 0);
        ASSERT_EQ(reader->keptSampleCount(), int(expected.rows.size()));
        const int primaryColumn = expected.shortNames.indexOf(QString::fromLatin1(c.primary));
        ASSERT_GE(primaryColumn, 0);
        // The independent parser finds the column by its short name, but the collection knows it
        // by its description, so the description links the two.
        EXPECT_EQ(run.info->primaryVarID(), run.dataIndex(expected.descriptions[primaryColumn]));
        EXPECT_NE(run.info->dataType(), int(QELCollection::TimeSeries));
        // A file with no position is still read in full, as the sample counts above show, yet
        // gives no station and a message instead. The checks below need station 0, hence the jump
        // to the next file.
        if (std::isnan(c.latitude)) {
            EXPECT_TRUE(run.stations.empty());
            EXPECT_GT(run.messages.count(QStringLiteral("invalid position"), Qt::CaseSensitive), 0);
            continue;
        }
        ASSERT_EQ(run.stations.size(), size_t(reader->castList().size()));
        // The stations cover every scan; split halves share their deepest one.
        const RSeabirdCastInfo& last = reader->castList().back();
        EXPECT_EQ(reader->castList().front().firstSample, 0);
        EXPECT_EQ(last.firstSample + last.sampleCount, int(expected.rows.size()));
        const RCoreMetaData& core = run.stations[0].core;
        EXPECT_NEAR(core.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(core.longitude, c.longitude, 1e-9);
        EXPECT_EQ(core.station, QString::fromUtf8(c.station));
        EXPECT_EQ(QDateTime(QDate(int(core.year), int(core.month), int(core.day)),
                            QTime(int(core.hour), int(core.minute), int(core.second)), Qt::UTC)
                      .toString(Qt::ISODate)
                      .left(19),
                  QString::fromLatin1(c.time));
        const int ship = run.info->metaVarIndexOf(QStringLiteral("Ship"));
        // An index of -1 makes value() return an empty text, so a file without any Ship variable
        // agrees with the empty entries in the table.
        EXPECT_EQ(run.stations[0].meta.value(ship), QString::fromUtf8(c.ship));
        for (size_t i = 0; i < run.stations.size(); ++i) {
            const RSeabirdCastInfo& cast = reader->castList()[int(i)];
            for (int k = 0; k < expected.shortNames.size(); ++k) {
                if (expected.shortNames[k] == QLatin1String("flag"))
                    continue;
                // Hides the helper function of the same name inside this loop. The expected values
                // are gathered over the scan range of the cast, in file order, and must match
                // exactly, missing markers included.
                std::vector<double> column;
                for (int r = cast.firstSample; r < cast.firstSample + cast.sampleCount; ++r)
                    column.push_back(expected.rows[size_t(r)][size_t(k)]);
                const int index = run.dataIndex(expected.descriptions[k]);
                ASSERT_GE(index, 0) << expected.descriptions[k].toStdString();
                EXPECT_EQ(run.stations[i].values[size_t(index)], column) << i << " " << k;
            }
        }
    }
}

// Every valid sample imported in batch mode into a new collection holds the columns as the
// independent reading gives them: one station per cast, a cast split at its deepest scan when
// that lies between a tenth and nine tenths of the scans, both halves holding the deepest one.
TEST(RSeabirdFileReader, RealSamplesImportWholeIntoNewCollections)
{
    // The sample without a position is absent because it gives no station to compare.
    const struct
    {
        const char* file;
        const char* primary; // short name
    } samples[] = {
        {"ctd.cnv.gz", "pr"},    {"d201211_0011.cnv.gz", "prDM"}, {"g01mcan05c.cnv.gz", "prDM"},
        {"PIRA001.cnv", "prDM"}, {"sta0860.cnv", "prDM"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.file);
        QTemporaryDir dir;
        // The import works on a copy, so whatever is written beside the input stays in the
        // temporary directory and out of the shared samples.
        const QString path = dir.filePath(QString::fromLatin1(sample.file));
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/cnv/" + sample.file, path));
        QByteArray bytes;
        {
            // A separate importer serves only to unpack the sample. The bytes are taken while it
            // and its reader still exist, so the comparison does not depend on how long the
            // unpacked file is kept.
            RImporter unpacking(nullptr, RImporter::SeabirdAction);
            QList<RFileReader*> readers;
            ASSERT_EQ(unpacking.prepareUserImportFile(path, readers), 1);
            bytes = fileBytes(readers[0]->importFilePath());
            qDeleteAll(readers);
        }
        const IndependentCnv expected(bytes);
        const int primary = expected.shortNames.indexOf(QString::fromLatin1(sample.primary));
        ASSERT_GE(primary, 0);
        // The casts as row ranges [first, last].
        std::vector<std::pair<int, int>> casts;
        const int n = int(expected.rows.size());
        int deepest = -1;
        // Works out the split independently of the reader. Missing pressures are passed over, and
        // the strict comparison keeps the first of several equally deep scans: 5, 9, 9 gives index
        // 1.
        for (int r = 0; r < n; ++r) {
            const double p = expected.rows[size_t(r)][size_t(primary)];
            if (p != miss && (deepest < 0 || p > expected.rows[size_t(deepest)][size_t(primary)]))
                deepest = r;
        }
        // With scan 10 of 20 deepest this is 50 percent and gives the ranges 0 to 10 and 10 to 19.
        // A file without a valid pressure gets -1, which avoids a division by zero rows and leaves
        // one undivided range.
        const double percent = deepest < 0 ? -1 : deepest * 100.0 / n;
        if (percent >= 10 && percent <= 90)
            casts = {{0, deepest}, {deepest, n - 1}};
        else
            casts = {{0, n - 1}};

        runtest::RunWindow win;
        // Must be set before the importer is given the window and starts the import.
        win.batch = true;
        {
            // The importer is gone before the checks begin, so they see only what remains in the
            // window's collection manager.
            RImporter importer(&win, RImporter::SeabirdAction);
            importer.importData(path);
        }
        ASSERT_TRUE(win.manager.isCollectionOpen());
        RCollection* made = win.manager.collection();
        // The loop below takes the row range of each station from casts by the same index, so the
        // counts have to agree.
        ASSERT_EQ(made->stationCount(), int(casts.size()));
        RStation st(made, 100);
        for (int s = 0; s < made->stationCount(); ++s) {
            SCOPED_TRACE(s);
            ASSERT_EQ(st.readData(s), QEL::NoErr);
            // Every column that is not the flag, as the collection holds it.
            std::vector<int> columns;
            std::vector<const QELVariable*> vars;
            for (int k = 0; k < expected.shortNames.size(); ++k) {
                if (expected.shortNames[k] == QLatin1String("flag"))
                    continue;
                const QELVariable* v = made->dataVar(made->collectionInfo().dataVarIndexOf(expected.descriptions[k]));
                ASSERT_TRUE(v) << expected.descriptions[k].toStdString();
                columns.push_back(k);
                vars.push_back(v);
            }
            // The collection keeps a station's samples in the order of their primary values (scans
            // of equal pressure in either order): the rows are compared as sorted lists.
            std::vector<std::vector<float>> want, got;
            // The last row belongs to the range, so the deepest scan is expected in both halves.
            // Values are narrowed to float on both sides, because a collection holding a column in
            // 4 bytes could not give back the file's double exactly.
            for (int r = casts[size_t(s)].first; r <= casts[size_t(s)].second; ++r) {
                std::vector<float> row;
                for (int k : columns)
                    row.push_back(float(expected.rows[size_t(r)][size_t(k)]));
                want.push_back(row);
            }
            // The qualified call selects the base class version of primaryVar explicitly.
            const QELVariable* primaryVar = made->QELCollection::primaryVar();
            ASSERT_EQ(made->collectionInfo().dataVarIndexOf(expected.descriptions[primary]), made->primaryVarID());
            for (int i = 0; i < st.sampleCount(); ++i) {
                if (i > 0)
                    EXPECT_LE(st.value(primaryVar, i - 1), st.value(primaryVar, i)) << i;
                std::vector<float> row;
                for (const QELVariable* v : vars)
                    row.push_back(float(st.value(v, i)));
                got.push_back(row);
            }
            // Whole rows are sorted, not single columns, so a value that slipped from one scan
            // into another still shows up as a difference.
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got.size(), want.size());
            int differing = 0;
            // The counter goes up for every differing row but only the first three are reported,
            // so a badly wrong import does not flood the output while the total is still checked.
            for (size_t i = 0; i < want.size(); ++i)
                if (got[i] != want[i] && ++differing <= 3)
                    ADD_FAILURE() << "row " << i << " of the sorted rows differs";
            EXPECT_EQ(differing, 0);
        }
        // Closed while the temporary directory still exists; the directory is declared before the
        // window and so is removed after it.
        win.manager.closeCollection(true, true);
    }
}

TEST(RSeabirdFileReader, KeepsAColumnWhoseLabelIsNotUtf8)
{
    Fixture f;
    // The byte e9 is an accented e in Latin-1 but not valid UTF-8 at this place. The literal is
    // split after it because a hex escape would otherwise swallow the digits 00 that follow.
    QByteArray bytes = cnv({}, {},
                           "# name 0 = prDM: Pressure, Digiquartz [db]\n# name 1 = sigma-\xe9"
                           "00: Density [sigma-theta, Kg/m^3]\n");
    bytes += "1.0 25.5\n2.0 25.6\n";
    RSeabirdFileReader reader(nullptr, f.write(bytes), QString(), 0, false);
    const ReaderRun run = runReader(reader);
    ASSERT_EQ(run.stations.size(), 1u);
    ASSERT_EQ(reader.columns().size(), 2);
    // The stray byte is read as Latin-1, so the name carries the proper accented letter, which is
    // the two bytes c3 a9 in UTF-8.
    EXPECT_EQ(reader.columns()[1].name,
              QString::fromUtf8("sigma-\xc3\xa9"
                                "00"));
    EXPECT_EQ(column(run, 0, QStringLiteral("Density [sigma-theta, Kg/m^3]")), (std::vector<double> {25.5, 25.6}));
}

TEST(RSeabirdFileReader, MutatedSamplesAreReadOrRefused)
{
    const QString dir = sharedDataDir() + "samples/cnv/";
    RImporter importer(nullptr, 128);
    QList<RFileReader*> unpacked;
    ASSERT_EQ(importer.prepareUserImportFile(dir + "ctd.cnv.gz", unpacked), 1);
    const QByteArray packed = fileBytes(unpacked[0]->importFilePath());
    qDeleteAll(unpacked);
    // Raised once per mutation, it does two jobs: its value when a file's turn comes seeds that
    // file's mutations, and its parity switches the bins. The first run has 73, which is odd, and
    // so averages into bins of 1; the next reads without bins.
    int seed = 73;
    for (const QByteArray& original : {fileBytes(dir + "press-fails.cnv"), packed})
        for (const FileMutation& m : fileMutations(original, uint32_t(seed), 24)) {
            Fixture f;
            const QString comments = f.dir.filePath("comments");
            CommentedReader reader(f.write(m.bytes), comments, (seed++ % 2) ? 1.0 : 0.0);
            const ReaderRun run = runReader(reader);
            // Damage may change or lose values, so no exact results are expected. What must hold
            // is that a station that is delivered has at least one sample and a known latitude.
            for (const ReadStation& s : run.stations) {
                EXPECT_GT(s.returned, 0) << m.what.toStdString();
                EXPECT_NE(s.core.latitude, miss) << m.what.toStdString();
            }
        }
}

TEST(RSeabirdFileReader, ValueBlockIsSizedByTheDataLines)
{
    // The arena the importer would lend, to see what the reader asks of it.
    class LentArea : public RSeabirdFileReader
    {
    public:
        // The base class works through its memArea pointer, so it has to be set before the run;
        // afterwards the area tells how much memory was requested.
        explicit LentArea(const QString& path) : RSeabirdFileReader(nullptr, path, QString(), 0, false)
        {
            memArea = &area;
        }
        RMemArea area;
    };
    Fixture f;
    QByteArray names;
    // 2600 columns make every wrongly counted line expensive: at 8 bytes a value, one line
    // reserves 20,800 bytes.
    for (int k = 0; k < 2600; ++k)
        names += "# name " + QByteArray::number(k) + " = c" + QByteArray::number(k) + ": x\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
        int samples;
    } cases[] = {
        // 100 KB asked for 1.35 GB when every line after the header counted.
        {"many columns, empty lines only", cnv({}, {}, names) + QByteArray(52000, '\n'), 0},
        {"many columns, short lines", cnv({}, {}, names) + QByteArray("1 2 3\n").repeated(8000), 0},
        {"samples among empty lines", cnv({}, {{1, 10}, {2, 11}}) + QByteArray(52000, '\n') + "3.000 12.0 0\n", 3},
    };
    for (const auto& c : cases) {
        LentArea reader(f.write(c.bytes));
        const ReaderRun run = runReader(reader);
        // The limit is 2 MiB. In the second case, 8000 lines counted as full scans would ask for
        // 8000 * 2600 * 8 bytes, about 166 MB, though each holds just three numbers.
        EXPECT_LT(reader.area.allocatedBytes(), 2 << 20) << c.what;
        // In the last case the third sample stands behind 52000 empty lines, so sizing by data
        // lines must not make the reader stop early.
        EXPECT_EQ(reader.keptSampleCount(), c.samples) << c.what;
        EXPECT_EQ(run.stations.size(), c.samples > 0 ? 1u : 0u) << c.what;
    }
}

// Every form of position the "**" and "* NMEA" header lines write: degrees and minutes with the
// hemisphere before, after or left out, and decimal degrees.
TEST(RSeabirdFileReader, PositionsOfEveryHeaderFormKeepTheirMinutes)
{
    // Without a hemisphere letter the sign is taken as written, so an unsigned longitude stays
    // positive. A leading minus covers the minutes too: -43 51.5793 is -(43 + 0.859655), not -43 +
    // 0.859655. Hemisphere letters count in either case, and seconds add to the minutes, 30'15"
    // being 30.25 minutes.
    const struct
    {
        QByteArray header;
        double latitude;
        double longitude;
    } cases[] = {
        {"** LATITUDE: 43 51.5793\n** LONGITUDE: 58 54.6074\n", 43.859655, 58.910123333333333},
        {"** Latitude:  N44 41.056\n** Longitude: w63 38.633\n", 44 + 41.056 / 60, -(63 + 38.633 / 60)},
        {"** Latitude: 44 41.056 N\n** Longitude: 063 38.633 W\n", 44 + 41.056 / 60, -(63 + 38.633 / 60)},
        {"** Latitude: 44 41.056N\n** Longitude: 063 38.633E\n", 44 + 41.056 / 60, 63 + 38.633 / 60},
        {"** Latitude: S 02 00.07\n** Longitude: E 038 00.39\n", -(2 + 0.07 / 60), 38 + 0.39 / 60},
        {"** Latitude: -43 51.5793\n** Longitude: -58 54.6074\n", -43.859655, -58.910123333333333},
        {"** Latitude: -43.859655\n** Longitude: 58.910123\n", -43.859655, 58.910123},
        {"** Latitude: 12\xc2\xb0" "30.5'N\n** Longitude: 12\xc2\xb0" "30'15\"W\n", 12 + 30.5 / 60,
         -(12 + 30.25 / 60)},
        {"* NMEA Latitude = 28 45.02 N\n* NMEA Longitude = 090 17.98 W\n", 28 + 45.02 / 60, -(90 + 17.98 / 60)},
        {"* NMEA Latitude = 02 00.07 S\n* NMEA Longitude = 038 00.39 E\n", -(2 + 0.07 / 60), 38 + 0.39 / 60},
        {"* NMEA Latitude = 71 20.70\n* NMEA Longitude = 151 47.26\n", 71 + 20.70 / 60, 151 + 47.26 / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header.constData());
        QByteArray bytes = cnv(c.header, {{1, 10}, {2, 11}});
        // Takes out the position that cnv writes into every header, so the position of the case is
        // the only one the reader can find. The NMEA lines of the cases have other numbers and
        // stay.
        bytes.replace("* NMEA Latitude = 44 30.00 N\n* NMEA Longitude = 063 30.00 W\n", "");
        Fixture f;
        RSeabirdFileReader reader(nullptr, f.write(bytes), QString(), 0, false);
        const ReaderRun run = runReader(reader);
        ASSERT_EQ(run.stations.size(), 1u);
        EXPECT_NEAR(run.stations[0].core.latitude, c.latitude, 1e-12);
        EXPECT_NEAR(run.stations[0].core.longitude, c.longitude, 1e-12);
    }
}

namespace {

// A scan of right-aligned columns 11 characters wide, as Sea-Bird writes them.
QByteArray fixedScan(const QList<QByteArray>& values)
{
    // A value of 11 characters such as -6300.24114 leaves no blank before it. A longer one would
    // not be shortened by rightJustified and would shift the columns after it.
    QByteArray line;
    for (const QByteArray& v : values)
        line += v.rightJustified(11, ' ');
    return line + "\r\n";
}

QStringList skippedScanWarnings(RSeabirdFileReader& reader, ReaderRun& run)
{
    // Must follow runReader, and only once per run, since each call adds messages to the run
    // again. The filter ignores case, so a summary line containing "Skipped=" would be returned
    // along with the warnings.
    reader.performPostReadActions(&run.messages);
    return run.messages.lines.filter(QStringLiteral("skipped"), Qt::CaseInsensitive);
}

} // namespace

// A value that fills its column touches the next one; such a scan is cut by the column width the
// other scans show. A scan that can be read neither way is named in the messages.
TEST(RSeabirdFileReader, ScansWhoseValuesTouchAreReadByTheColumnWidth)
{
    const QByteArray header = cnv({}, {});
    // "    224.245-6300.24114  0.000e+00" splits into two values at blanks but into three when cut
    // after characters 11 and 22. This must also work when the touching scan comes first and the
    // width shows only in later ones. Cutting does not rescue a field such as "-12.50000xx", which
    // is no number; that scan is counted by its blanks and reported with 2 values.
    const struct
    {
        const char* what;
        QByteArray scans;
        std::vector<double> pressures;
        std::vector<double> temperatures;
        QStringList skipped;
    } cases[] = {
        {"touching values",
         fixedScan({"223.245", "12.5000", "0.000e+00"}) + "    224.245-6300.24114  0.000e+00\r\n"
             + fixedScan({"225.000", "-9.990e-29", "0.000e+00"}) + "-1234.56789-6300.24114  0.000e+00\r\n",
         {223.245, 224.245, 225, -1234.56789},
         {12.5, -6300.24114, miss, -6300.24114},
         {}},
        {"the first scan touching",
         "    224.245-6300.24114  0.000e+00\n" + fixedScan({"225.000", "12.5", "0"}),
         {224.245, 225},
         {-6300.24114, 12.5},
         {}},
        {"cut short, a value too many, a column that is no number",
         fixedScan({"1", "10", "0"}) + "          2         11\r\n" + fixedScan({"3", "12", "0", "0"})
             + "          4-12.50000xx          0\r\n" + fixedScan({"5", "13", "0"})
             + "    224.245-6300.24114 -9.990e-29\r\n",
         {1, 5, 224.245},
         {10, 13, -6300.24114},
         {"line=11): 2 values", "line=12): 4 values", "line=13): 2 values"}},
        // Lines not written in columns of one width are never cut.
        {"blank-separated",
         "1.0 10.0 0\n2.0-11.0 0\n3.00 -12.0 0\n",
         {1, 3},
         {10, -12},
         {"line=11): 2 values"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        RSeabirdFileReader reader(nullptr, f.write(header + c.scans), QString(), 0, false);
        ReaderRun run = runReader(reader);
        ASSERT_TRUE(run.analyzed) << run.messages.lines.join('\n').toStdString();
        ASSERT_EQ(run.stations.size(), 1u);
        EXPECT_EQ(column(run, 0, pressure), c.pressures);
        EXPECT_EQ(column(run, 0, temperature), c.temperatures);
        const QStringList warnings = skippedScanWarnings(reader, run);
        // Checked before the texts, so a scan skipped without being expected is noticed even in
        // the cases whose list is empty.
        ASSERT_EQ(reader.skippedScanLines().size(), c.skipped.size());
        for (const QString& s : c.skipped)
            EXPECT_EQ(warnings.filter(s).size(), 1) << s.toStdString() << "\n"
                                                    << warnings.join('\n').toStdString();
        if (!c.skipped.isEmpty()) {
            EXPECT_TRUE(warnings.contains(
                QStringLiteral("WARNING:\tScan skipped (line=11): 2 values where the header names 3 columns.")))
                << warnings.join('\n').toStdString();
            EXPECT_TRUE(run.messages.lines.contains(
                QStringLiteral("\tSCAN SUMMARY:   Kept=%1\tSkipped=%2").arg(c.pressures.size()).arg(c.skipped.size())))
                << run.messages.lines.join('\n').toStdString();
        }
    }
}

// Data lines of another number of values than the header's columns would put one column's values
// into another's variable: the file is refused, unless the column width reads its scans.
TEST(RSeabirdFileReader, FilesWhoseScansHoldAnotherNumberOfValuesAreRefused)
{
    QByteArray names25;
    for (int k = 0; k < 25; ++k)
        names25 += "# name " + QByteArray::number(k) + " = " + (k == 0 ? "prDM" : "c" + QByteArray::number(k))
            + ": Column " + QByteArray::number(k) + "\n";
    QByteArray scan28;
    for (int k = 0; k < 28; ++k)
        scan28 += QByteArray::number(k + 0.5, 'f', 4).rightJustified(11, ' ');
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString refusal; // empty: accepted
    } cases[] = {
        {"25 columns named, 28 values",
         cnv({}, {}, names25) + scan28 + "\n" + scan28 + "\n",
         "ERROR:\tThe header names 25 columns, but the first scan (line=32) holds 28 values. File discarded."},
        {"a value short",
         cnv({}, {}) + "\n\n  1.0  10.0\n",
         "ERROR:\tThe header names 3 columns, but the first scan (line=12) holds 2 values. File discarded."},
        {"a value too many",
         cnv({}, {}) + "1.0 10.0 0 7\n",
         "ERROR:\tThe header names 3 columns, but the first scan (line=10) holds 4 values. File discarded."},
        {"touching values in the header's columns", cnv({}, {}) + "    224.245-6300.24114  0.000e+00\n", ""},
        {"no scans", cnv({}, {}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        RSeabirdFileReader reader(nullptr, f.write(c.bytes), QString(), 0, false);
        const ReaderRun run = runReader(reader);
        EXPECT_EQ(run.analyzed, c.refusal.isEmpty()) << run.messages.lines.join('\n').toStdString();
        if (!c.refusal.isEmpty())
            EXPECT_TRUE(run.messages.lines.contains(c.refusal)) << run.messages.lines.join('\n').toStdString();
    }
}

// Times count from a reference: they are kept in 8 bytes, to the digit the file gives.
TEST(RSeabirdFileReader, TimeColumnsAreKeptAsDoubles)
{
    // Near 1.34e9 neighbouring floats are 128 apart, so both instrument times, 1.25 seconds from
    // each other, would become 1342000000. The two Julian days differ by 0.000015, about 1.3
    // seconds, which is roughly the step of a float at 193.
    const QByteArray names = "# name 0 = prDM: Pressure, Digiquartz [db]\n# name 1 = timeY: Time, Instrument [seconds]\n"
                             "# name 2 = timeJ: Julian Days\n# name 3 = t090C: Temperature [ITS-90, deg C]\n";
    Fixture f;
    RSeabirdFileReader reader(nullptr,
                              f.write(cnv({}, {}, names) + "1.0 1341999999.125 193.534722 10.5\n"
                                      + "2.0 1342000000.375 193.534737 10.4\n"),
                              QString(), 0, false);
    const ReaderRun run = runReader(reader);
    ASSERT_EQ(run.stations.size(), 1u);
    for (const char* label : {"Time, Instrument [seconds]", "Julian Days"}) {
        const QELVariable* v = run.info->dataVar(run.dataIndex(QString::fromLatin1(label)));
        ASSERT_TRUE(v) << label;
        EXPECT_EQ(v->valueType(), QELVariable::DOUBLE) << label;
        EXPECT_EQ(v->valueByteSize(), 8) << label;
    }
    // Only the time columns are widened; an ordinary measurement keeps the smaller type.
    EXPECT_EQ(run.info->dataVar(run.dataIndex(temperature))->valueType(), QELVariable::FLOAT);
    // The fractions .125 and .375 are exact in binary, so the values can be compared without a
    // tolerance.
    EXPECT_EQ(column(run, 0, QStringLiteral("Time, Instrument [seconds]")),
              (std::vector<double> {1341999999.125, 1342000000.375}));
}
