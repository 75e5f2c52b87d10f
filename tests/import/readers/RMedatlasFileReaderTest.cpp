/*
 * Runs RMedatlasFileReader on small Medatlas texts and checks what it delivers, from the target
 * collection's variables down to single values and flags. A test builds its text from cruiseHeader
 * and stationBlock, writes it to a temporary folder and passes the path to run(), which drives a
 * reader through runReader and hands back the outcome as a ReaderRun. One test goes through the
 * reader's calls itself, because it changes the target collection and a connection between
 * analysis and reading. The later tests cover positions, computed time, differing stations,
 * comments files, damaged records and refused files.
 */
#include "import/readers/RMedatlasFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "util/Calendar.h"
#include "util/RDateTime.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MedatlasFixtures.h"
#include "ReaderRun.h"
#include "TestFiles.h"

namespace {

using namespace medatlas;
constexpr double miss = QEL::missDOUBLE;
const QString cruiseId = "FI35201003017";

// A reader whose target collection keeps its comments in a folder of the test's choosing.
class CommentsReader : public RMedatlasFileReader
{
public:
    // The window pointer is null and the third argument empty, so the reader works here without a
    // main window.
    CommentsReader(const QString& path, const QString& commentsDir)
        : RMedatlasFileReader(nullptr, path, QString()), dir(commentsDir)
    {
    }

protected:
    // The reader asks for its comments folder through this virtual, so the override alone decides
    // where the comments file goes. An empty string means that no comments file is written.
    QString commentsDirPath() const override { return dir; }

private:
    QString dir;
};

Station profile(const QString& number, const QStringList& records)
{
    Station s;
    s.stationNumber = number;
    s.parameters = profileParameters();
    s.records = records;
    return s;
}

// The temporary folder lives as long as one test, so files written by one test are not seen by
// another.
class MedatlasReader : public ::testing::Test
{
protected:
    // A failed write is recorded as a test failure, but the path is returned all the same and the
    // test goes on.
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, text.toUtf8()));
        return path;
    }
    // The reader is local and gone on return, so tests can look only at what ReaderRun holds and
    // at the comments file name, which is copied into the fixture here. A second run overwrites
    // that name.
    ReaderRun run(const QString& path, const QString& commentsDir = QString())
    {
        CommentsReader reader(path, commentsDir);
        ReaderRun r = runReader(reader);
        commentsFile = reader.commentsFile();
        return r;
    }
    // The labels come in the collection's own order, name first and units in brackets, so one
    // comparison checks names, units and order together.
    static QStringList dataLabels(const QELCollectionInfo& info)
    {
        QStringList labels;
        for (int i = 0; i < info.dataVarCount(); ++i)
            labels << info.dataVar(i)->fullLabel();
        return labels;
    }

    QTemporaryDir dir;
    QString commentsFile;
};

TEST_F(MedatlasReader, ProfileFileGivesTheProfileTemplateAndItsRecords)
{
    // The salinity marker is 99.999, so the second record has a pressure and a temperature but no
    // salinity.
    Station second = profile("00002", {"10.0 3.5 35.1 111", "20.0 3.4 99.999 114"});
    second.lat = "S06 30.24";
    second.lon = "E008 45.33";
    second.date = "29122010";
    second.time = "0754";
    second.typeCode = "H09";
    second.extraHeaderLines = QStringList {"*EDMO_CODE=486", "*LOCAL_CDI_ID=FI35_00002"};
    const QString text = cruiseHeader(cruiseId) + stationBlock(cruiseId, profile("00001", {"5.0 4.6 34.2 123"}))
        + stationBlock(cruiseId, second);
    const ReaderRun r = run(write("profile.ctd", text));
    ASSERT_TRUE(r.analyzed);
    ASSERT_TRUE(r.prepared);
    EXPECT_TRUE(r.messages.lines.isEmpty()) << r.messages.lines.join('\n').toStdString();
    const QELCollectionInfo& info = *r.info;
    EXPECT_EQ(info.dataType(), QELCollection::Profiles);
    EXPECT_EQ(info.dataField(), QELCollection::Ocean);
    // The target keeps the flags in the file's own scheme, which is why the flag digits are later
    // compared as they were written.
    EXPECT_EQ(info.sampleQFSetID(), QELQualityFlagSet::GTSPP);
    EXPECT_EQ(
        dataLabels(info),
        QStringList({"SEA PRESSURE [decibar]", "SEA TEMPERATURE [Celsius degree]", "PRACTICAL SALINITY [P.S.U.]"}));
    EXPECT_EQ(info.primaryVar()->fullLabel(), "SEA PRESSURE [decibar]");
    EXPECT_EQ(info.dataVar(1)->codesFromCommentLabel(), "TEMP");
    // The profile template's meta variables.
    for (QELVariable::VarType type :
         {QELVariable::METALOCALCDIID, QELVariable::METAEDMOCODE, QELVariable::METAREFERENCE,
          QELVariable::METAINVESTIGATOR, QELVariable::METAINSTITUTION, QELVariable::METAORIGCRUISE,
          QELVariable::METAPROJECT, QELVariable::METAPLATFORM, QELVariable::METACOMMENTSLINK,
          QELVariable::METASDNINSTRUMENTINFO})
        EXPECT_GE(info.metaVarIndexOf(type), 0) << type;
    // A negative index means that the variable is absent. Sensor depth is looked up with success
    // in the time series test, so it tells the two templates apart.
    EXPECT_LT(info.metaVarIndexOf(QELVariable::METASENSORDEPTH), 0);

    ASSERT_EQ(r.stations.size(), 2u);
    const ReadStation& s1 = r.stations[0];
    EXPECT_EQ(s1.returned, 1);
    EXPECT_EQ(s1.core.cruise, cruiseId);
    EXPECT_EQ(s1.core.station, "00001");
    EXPECT_EQ(s1.core.type, "C");
    EXPECT_EQ(s1.core.year, 2000);
    EXPECT_EQ(s1.core.month, 1);
    EXPECT_EQ(s1.core.day, 1);
    EXPECT_EQ(s1.core.hour, 12);
    EXPECT_EQ(s1.core.minute, 0);
    EXPECT_EQ(s1.core.second, 0);
    // Minutes are sixtieths of a degree and west is negative: 55 + 16.62 / 60 is 55.277 and W042
    // 28.20 becomes -42.47.
    EXPECT_NEAR(s1.core.latitude, 55 + 16.62 / 60, 1e-9);
    EXPECT_NEAR(s1.core.longitude, -(42 + 28.2 / 60), 1e-9);
    EXPECT_EQ(s1.values[0], (std::vector<double> {5.0}));
    EXPECT_EQ(s1.flags[1], QByteArray("2"));

    const ReadStation& s2 = r.stations[1];
    // The return value of readStation is the number of samples, here the two record lines,
    // although one of them lacks its salinity.
    EXPECT_EQ(s2.returned, 2);
    EXPECT_EQ(s2.core.type, "B");
    EXPECT_EQ(s2.core.localCdiId, "FI35_00002");
    EXPECT_EQ(s2.core.day, 29);
    EXPECT_EQ(s2.core.hour, 7);
    EXPECT_EQ(s2.core.minute, 54);
    EXPECT_NEAR(s2.core.latitude, -(6 + 30.24 / 60), 1e-9);
    EXPECT_NEAR(s2.core.longitude, 8 + 45.33 / 60, 1e-9);
    EXPECT_EQ(s2.values[0], (std::vector<double> {10.0, 20.0}));
    // The missing-value marker is missing and not counted.
    EXPECT_EQ(s2.values[2], (std::vector<double> {35.1, miss}));
    EXPECT_EQ(s2.meta.value(info.metaVarIndexOf(QELVariable::METAEDMOCODE)), "486");
    EXPECT_EQ(s2.meta.value(info.metaVarIndexOf(QELVariable::METAORIGCRUISE)), "TEST CRUISE");
    EXPECT_EQ(s2.meta.value(info.metaVarIndexOf(QELVariable::METAPLATFORM)), "Pourquoi pas? (35PK)");
    EXPECT_EQ(s2.meta.value(info.metaVarIndexOf(QELVariable::METAINSTITUTION)), "CNRS Brest (35)");
    EXPECT_EQ(s2.meta.value(info.metaVarIndexOf(QELVariable::METAINVESTIGATOR)), "MARSSET Tania");
    EXPECT_EQ(s2.meta.value(info.metaVarIndexOf(QELVariable::METAPROJECT)), "Deep Sea");
}

TEST_F(MedatlasReader, FlagStringsMapFromGtsppAndMissingCountsNot)
{
    // Both records have four values and four flag digits. In the second, salinity and oxygen hold
    // the markers of their own columns, 99.999 and -9.9, so the marker has to be looked up per
    // column.
    Station s;
    s.parameters = profileParameters();
    s.parameters.append({"DOX1", "OXYGEN", "(ml/l)", "-9.9"});
    s.records = QStringList {"5.0 4.6 34.2 5.1 1234", "6.0 4.5 99.999 -9.9 1199"};
    const QString path = write("flags.ctd", cruiseHeader(cruiseId) + stationBlock(cruiseId, s));
    // The steps are called one by one here: analyze, take the collection info, connect the
    // variables, prepare, then read. Connections have to be complete before prepareReadyRead,
    // since reading works through them.
    RMedatlasFileReader reader(nullptr, path, QString());
    bool confirmed = false;
    RMessageList messages;
    ASSERT_TRUE(reader.analyzeImportFile(&messages, true, true, true, confirmed));
    // Made again, the variables are the same.
    const int made = reader.importVariables().size();
    ASSERT_TRUE(reader.createImportVarsFromImportFile(&messages, nullptr));
    // A second call has to replace the list and not append to it, or the count would double.
    EXPECT_EQ(reader.importVariables().size(), made);
    // A target in the generic scheme, so that every flag is mapped.
    QELCollectionInfo target(*reader.collectionInfoFromImportFile());
    for (int i = 0; i < target.dataVarCount(); ++i)
        target.dataVar(i)->setQFSet(QELQualityFlagSet::QEL);
    reader.autoConnectTargetDataVars(&target);
    reader.autoConnectTargetMetaVars(&target);
    // A linear conversion chosen for oxygen applies to its values.
    RImportVariable* oxygen = reader.dataVarConnector(3)->importVariable();
    // The conversion is factor times value plus offset, so 5.1 becomes 5.1 * 2.0 + 1.0 = 11.2. The
    // marker -9.9 must be recognized before converting: otherwise it would turn into -18.8 and
    // pass for a measurement.
    reader.connectTargetDataVar(3, new RVarConnector(oxygen, CnvGeneralLinear, 2.0, 1.0, RDateTime(), QString()));
    ASSERT_TRUE(reader.prepareReadyRead());
    RImportStation station(&target);
    station.setActiveTargetVarIDs({0, 1, 2, 3});
    ASSERT_EQ(reader.readStation(&station, &messages), 2);
    const QELQualityFlagSet gtspp(QELQualityFlagSet::GTSPP);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const RVarDataContainer& c = station.varDataContainerAt(i);
        // The first record's flag string is 1234, so variable i carries the digit i + 1 before it
        // is mapped from GTSPP to the target's scheme.
        EXPECT_EQ(c.flags.at(0), gtspp.mapTo(char('1' + i), QELQualityFlagSet::QEL));
        // Pressure and temperature have a value in both records. Salinity and oxygen have one only
        // in the first.
        EXPECT_EQ(c.nonMissDataCount, i < 2 ? 2 : 1);
    }
    EXPECT_EQ(station.varDataContainerAt(3).values, (std::vector<double> {5.1 * 2.0 + 1.0, miss}));
    // With one station in the file, the next call finds nothing more and returns 0.
    EXPECT_EQ(reader.readStation(&station, &messages), 0);
    EXPECT_TRUE(reader.isAtEnd());
}

// The station header's position fields: hemisphere letter, degrees and decimal minutes; a blank
// hemisphere keeps the minutes too.
TEST_F(MedatlasReader, PositionFieldsGiveDegreesAndMinutes)
{
    // In W000 00.01 the degrees are zero, so the sign has to be applied to the whole position: a
    // sign put on the degrees alone would be lost and give +0.01 / 60. The blank hemisphere of the
    // last case counts as positive.
    const struct
    {
        const char* lat;
        const char* lon;
        double latitude;
        double longitude;
    } cases[] = {
        {"N55 16.62", "W042 28.20", 55 + 16.62 / 60, -(42 + 28.2 / 60)},
        {"S06 30.24", "E008 45.33", -(6 + 30.24 / 60), 8 + 45.33 / 60},
        {"S18 08.55", "E178 27.21", -(18 + 8.55 / 60), 178 + 27.21 / 60},
        {"N00 00.00", "W000 00.01", 0, -0.01 / 60},
        {" 43 51.58", " 058 54.61", 43 + 51.58 / 60, 58 + 54.61 / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lat);
        Station s = profile("00001", {"5.0 4.6 34.2 123"});
        s.lat = c.lat;
        s.lon = c.lon;
        const ReaderRun r = run(write("positions.ctd", cruiseHeader(cruiseId) + stationBlock(cruiseId, s)));
        // Leaving the test here keeps the next lines from indexing an empty station list.
        ASSERT_EQ(r.stations.size(), 1u);
        EXPECT_NEAR(r.stations[0].core.latitude, c.latitude, 1e-12);
        EXPECT_NEAR(r.stations[0].core.longitude, c.longitude, 1e-12);
    }
}

TEST_F(MedatlasReader, TimeSeriesGetsTimeFromItsDateColumns)
{
    // Year, month, day and time of day are columns of their own, and the first four flag digits
    // belong to them. The fifth belongs to temperature.
    Station s;
    s.typeCode = "D09";
    s.parameters = {{"YEAR", "YEAR", "(yyyy)", "9999"},
                    {"MNTH", "MONTH", "(mm)", "99"},
                    {"DAYX", "DAY WITHIN MONTH", "(dd)", "99"},
                    {"TIME", "TIME WITHIN DAY", "(hhmmss)", "999999"},
                    {"TEMP", "SEA TEMPERATURE", "(Celsius degree)", "99.999"}};
    s.records = QStringList {"2000 01 01 120000 22.87 11111", "2000 01 01 123000 22.96 11341",
                             "2000 02 29 000000 23.0 11191"};
    // The values are followed by units and a quality note on the same line. Just the numbers, 17
    // and 60, may reach the meta variables.
    s.extraHeaderLines = QStringList {"*SENSOR DEPTH=17    (metre)", "*DURATION=60    (day)        QC=0"};
    const ReaderRun r = run(write("series.med", cruiseHeader(cruiseId) + stationBlock(cruiseId, s)));
    ASSERT_TRUE(r.analyzed);
    const QELCollectionInfo& info = *r.info;
    EXPECT_EQ(info.dataType(), QELCollection::TimeSeries);
    const QStringList labels = dataLabels(info);
    // Five columns in the file give six variables, because the computed time is put in front and
    // the date columns are kept.
    ASSERT_EQ(labels.size(), 6);
    EXPECT_EQ(labels[0], "Time [years since 0000-01-01 00:00]");
    EXPECT_EQ(info.primaryVar()->fullLabel(), labels[0]);
    EXPECT_EQ(info.dataVar(0)->decimalCount(), 4);
    EXPECT_EQ(info.dataVar(0)->commentLabel(), "Calculated using Year, Month, Day and Time");
    // Decimal years to the second.
    EXPECT_EQ(info.dataVar(0)->valueType(), QELVariable::DOUBLE);
    // A 4-byte float would be too coarse: near 2000 its steps are 1/8192 of a year, a little over
    // an hour, while the first two records lie 30 minutes apart.
    EXPECT_EQ(info.dataVar(0)->valueByteSize(), 8);
    ASSERT_EQ(r.stations.size(), 1u);
    const ReadStation& st = r.stations[0];
    ASSERT_EQ(st.values[0].size(), 3u);
    EXPECT_DOUBLE_EQ(st.values[0][0], decimalYear(2000, 1, 1, 12, 0, 0));
    EXPECT_DOUBLE_EQ(st.values[0][1], decimalYear(2000, 1, 1, 12, 30, 0));
    // February 29 exists since 2000 is a leap year, so this record checks the day count in such a
    // year.
    EXPECT_DOUBLE_EQ(st.values[0][2], decimalYear(2000, 2, 29, 0, 0, 0));
    // The largest flag of the date and time columns.
    EXPECT_EQ(st.flags[0], QByteArray("149"));
    // The index is looked up by label, because the computed time shifts the file's columns:
    // temperature is the fifth column but the sixth variable.
    EXPECT_EQ(st.values[size_t(r.dataIndex("SEA TEMPERATURE [Celsius degree]"))],
              (std::vector<double> {22.87, 22.96, 23.0}));
    EXPECT_EQ(st.meta.value(info.metaVarIndexOf(QELVariable::METASENSORDEPTH)), "17");
    EXPECT_EQ(st.meta.value(info.metaVarIndexOf(QELVariable::METADURATION)), "60");
}

TEST_F(MedatlasReader, AllStationsGiveVariablesTheFirstGivesTheType)
{
    // The record given here is replaced below, once the added parameters have made the station
    // seven columns wide.
    Station later = profile("00002", {"1 2 3 4 1111"});
    later.parameters.append({"YEAR", "YEAR", "(yyyy)", "9999"});
    later.parameters.append({"MNTH", "MONTH", "(mm)", "99"});
    later.parameters.append({"DAYX", "DAY", "(dd)", "99"});
    later.parameters.append({"DOX1", "OXYGEN", "(ml/l)", "-9.9"});
    // Seven values are followed by seven flag digits, so the last token has to match the number of
    // parameters of this station and not of the first one.
    later.records = QStringList {"1 2 3 2001 5 6 7.5 1111111"};
    const ReaderRun r = run(write("later.ctd",
                                  cruiseHeader(cruiseId) + stationBlock(cruiseId, profile("00001", {"1 2 3 111"}))
                                      + stationBlock(cruiseId, later)));
    ASSERT_TRUE(r.analyzed);
    // The second station has date columns, yet the collection stays one of profiles, and YEAR,
    // MONTH and DAY become plain variables after the first station's three.
    EXPECT_EQ(r.info->dataType(), QELCollection::Profiles);
    // Equal name, units and codes give one variable.
    EXPECT_EQ(dataLabels(*r.info),
              QStringList({"SEA PRESSURE [decibar]", "SEA TEMPERATURE [Celsius degree]", "PRACTICAL SALINITY [P.S.U.]",
                           "YEAR [yyyy]", "MONTH [mm]", "DAY [dd]", "OXYGEN [ml/l]"}));
    ASSERT_EQ(r.stations.size(), 2u);
    EXPECT_EQ(r.stations[1].values[size_t(r.dataIndex("OXYGEN [ml/l]"))], (std::vector<double> {7.5}));
    // The first station has no oxygen column, but its sample still gets an entry for the variable,
    // so the value lists of a station stay equally long.
    EXPECT_EQ(r.stations[0].values[size_t(r.dataIndex("OXYGEN [ml/l]"))], (std::vector<double> {miss}));
}

TEST_F(MedatlasReader, CommentLinesGoToACommentsFileNamedInTheStations)
{
    const QString text = cruiseHeader(cruiseId, {"DM=P T S controlled", "second line"})
        + stationBlock(cruiseId, profile("00001", {"1 2 3 111"}));
    const QString path = write("commented.ctd", text);
    // The test does not create this folder, so the first run has to make it.
    const QString comments = dir.filePath("coll/comments");
    // Both passes read the same file and the order matters: the first takes the plain name, the
    // second finds it in use and takes the one with (1).
    for (const char* name : {"commented.txt", "commented(1).txt"}) {
        SCOPED_TRACE(name);
        const ReaderRun r = run(path, comments);
        ASSERT_EQ(r.stations.size(), 1u);
        EXPECT_EQ(commentsFile, name);
        EXPECT_EQ(fileBytes(comments + "/" + name), "DM=P T S controlled\nsecond line\n");
        EXPECT_EQ(r.stations[0].meta.value(r.info->metaVarIndexOf(QELVariable::METACOMMENTSLINK)), name);
    }
    // Without a comments folder nothing is written.
    const ReaderRun none = run(path, QString());
    ASSERT_EQ(none.stations.size(), 1u);
    EXPECT_EQ(commentsFile, "");
    EXPECT_EQ(none.stations[0].meta.value(none.info->metaVarIndexOf(QELVariable::METACOMMENTSLINK)), "");
    // Two files from the two passes above show that the run without a folder added none.
    EXPECT_EQ(QDir(comments).entryList(QDir::Files).size(), 2);
}

TEST_F(MedatlasReader, DamagedRecordLinesGiveMissingValuesAndDefaultFlags)
{
    // The expected flag is asked of the scheme and not written as a digit, so the test follows the
    // scheme's definition.
    const char dflt = QELQualityFlagSet(QELQualityFlagSet::GTSPP).defaultQfVal(false);
    // Four record lines announced, two before the next station.
    Station cut = profile("00001", {"5.0 4.6", "6.0 x 34.1 12"});
    // The reader has to stop at the next station's header even though two records are still owed.
    // If it took the header for a record, station 00002 would be lost.
    cut.recordCount = 4;
    cut.closingLine = false;
    // Fewer records announced than there are: the rest is passed over.
    Station over = profile("00002", {"7.0 4.4 34.0 111", "8.0 4.3 34.0 111"});
    over.recordCount = 1;
    // The file ends after two of the nine announced records, and the station still has to be
    // delivered.
    Station last = profile("00003", {"9.0 4.2 33.9 111", "10.0 4.1 33.8 111"});
    last.recordCount = 9;
    last.closingLine = false;
    const QString text = cruiseHeader(cruiseId) + stationBlock(cruiseId, cut) + stationBlock(cruiseId, over)
        + stationBlock(cruiseId, last);
    const ReaderRun r = run(write("damaged.ctd", text));
    ASSERT_TRUE(r.analyzed);
    ASSERT_EQ(r.stations.size(), 3u);
    const ReadStation& a = r.stations[0];
    EXPECT_EQ(a.returned, 2);
    EXPECT_EQ(a.values[0], (std::vector<double> {5.0, 6.0}));
    // A token that is no number is missing, not 0.
    EXPECT_EQ(a.values[1], (std::vector<double> {4.6, miss}));
    EXPECT_EQ(a.values[2], (std::vector<double> {miss, 34.1}));
    // The first record has no flag string, so its flags are the default. The second has "12",
    // which covers pressure and temperature and leaves salinity with the default.
    EXPECT_EQ(a.flags[0], QByteArray(1, dflt) + "1");
    // The unreadable "x" costs the value but not its flag, which stays 2.
    EXPECT_EQ(a.flags[1], QByteArray(1, dflt) + "2");
    EXPECT_EQ(a.flags[2], QByteArray(2, dflt));
    EXPECT_EQ(r.stations[1].core.station, "00002");
    EXPECT_EQ(r.stations[1].values[0], (std::vector<double> {7.0}));
    EXPECT_EQ(r.stations[2].core.station, "00003");
    EXPECT_EQ(r.stations[2].values[0], (std::vector<double> {9.0, 10.0}));
}

TEST_F(MedatlasReader, FilesThatCannotBeRead)
{
    // The record line stays in the block, so the station has data but no column to put it in.
    Station noParameters = profile("00001", {"1 2 3 111"});
    noParameters.parameters.clear();
    // The first two texts fail the type check and give a message. The last two pass it but hold
    // nothing to import, and are refused without one.
    const struct
    {
        const char* what;
        QString text;
        QStringList messages;
    } cases[] = {
        {"no star", "FI35 not a Medatlas file\n", {"ERROR:\tFile is not of Medatlas type."}},
        {"empty", "", {"ERROR:\tFile is not of Medatlas type."}},
        {"no station", cruiseHeader(cruiseId, {"a comment"}), {}},
        {"no parameter", cruiseHeader(cruiseId) + stationBlock(cruiseId, noParameters), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReaderRun r = run(write("bad.txt", c.text));
        EXPECT_FALSE(r.analyzed);
        EXPECT_EQ(r.messages.lines, c.messages);
    }
    const ReaderRun missing = run(dir.filePath("missing.txt"));
    EXPECT_FALSE(missing.analyzed);
    EXPECT_EQ(missing.messages.lines, QStringList({"ERROR:\tFile could not be opened."}));
}

} // namespace
