/*
 * Checks the text files written by exportAsSpreadsheet and exportMetaData, mostly on a
 * SheetCollection fixture that holds the collection, its directory and a progress counter. The
 * full-format tests compare a whole file with header() plus fixed description and data texts. The
 * others drop the leading comment block with bodyLines() and look at the column headings and
 * sample lines. Between them they cover column layout, flag schemes, number and time formats,
 * linked files, aborts, and texts that contain tabs or line breaks. Tests that count progress
 * steps must reset the counter before each export, since it lives in the fixture.
 */
#include "SpreadsheetFixture.h"

#include "CollectionFixture.h"
#include "collection/QELQualityFlagSet.h"
#include "util/System.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sheet;

namespace {

// Builds the expected opening block from values that differ by machine and run, such as user,
// host, source path and modification time. The creation time is a constant, so an export compared
// with this text has to write that same time. The missing-value line appears only when such a text
// is given.
QString header(const SheetCollection& c, const char* version, const QString& software, const QString& missing)
{
    // All six values go into one arg() call. Chained calls would search text already inserted, so
    // a "%1" within a path or user name could be replaced by mistake.
    QString text = QStringLiteral("//<Encoding>UTF-8</Encoding>\n//<Version>%1</Version>\n"
                                  "//<Creator>%2@%3</Creator>\n//<CreateTime>2026-01-02T03:04:05</CreateTime>\n"
                                  "//<Software>%4</Software>\n//<Source>%5</Source>\n"
                                  "//<SourceLastModified>%6</SourceLastModified>\n"
                                  "//<DataField>Ocean</DataField>\n//<DataType>Profiles</DataType>\n")
                       .arg(QLatin1String(version), userName(), hostName(), software, c.coll->filePath(),
                            c.coll->lastModified().toString("yyyy-MM-ddTHH:mm:ss"));
    if (!missing.isEmpty())
        text += QStringLiteral("//<MissingValueIndicators>%1</MissingValueIndicators>\n").arg(missing);
    return text + "//\n";
}

// One line per variable in column order, with a "//" line closing the metadata group and another
// closing the data group. The labels have to agree with the headings in dataLines. The date and
// time column has no description line of its own.
const char* const dataDescriptions
    = "//<MetaVariable>label=\"Cruise\" var_type=\"METACRUISE\" value_type=\"INDEXED_TEXT\" qf_schema=\"QEL\" "
      "significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
      "//<MetaVariable>label=\"Station\" var_type=\"METASTATION\" value_type=\"TEXT:21\" qf_schema=\"QEL\" "
      "significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
      "//<MetaVariable>label=\"Type\" var_type=\"METATYPE\" value_type=\"TEXT:2\" qf_schema=\"QEL\" "
      "significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
      "//<MetaVariable>label=\"Longitude [degrees_east]\" var_type=\"METALONGITUDE\" value_type=\"FLOAT\" "
      "qf_schema=\"QEL\" significant_digits=\"3\" comment=\"\"</MetaVariable>\n"
      "//<MetaVariable>label=\"Latitude [degrees_north]\" var_type=\"METALATITUDE\" value_type=\"FLOAT\" "
      "qf_schema=\"QEL\" significant_digits=\"3\" comment=\"\"</MetaVariable>\n"
      "//<MetaVariable>label=\"Comments\" var_type=\"METACOMMENTSLINK\" value_type=\"TEXT:40\" qf_schema=\"QEL\" "
      "significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
      "//<MetaVariable>label=\"Bot. Depth [m]\" var_type=\"METABOTDEPTH\" value_type=\"FLOAT\" qf_schema=\"QEL\" "
      "significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
      "//\n"
      "//<DataVariable>label=\"Depth [m]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"1\" "
      "is_primary_variable=\"T\" comment=\"\"</DataVariable>\n"
      "//<DataVariable>label=\"Temperature [degC]\" value_type=\"FLOAT\" qf_schema=\"SEADATANET\" "
      "significant_digits=\"3\" is_primary_variable=\"F\" comment=\"ITS-90\"</DataVariable>\n"
      "//<DataVariable>label=\"Note\" value_type=\"TEXT:21\" qf_schema=\"QEL\" significant_digits=\"0\" "
      "is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
      "//<DataVariable>label=\"Count\" value_type=\"UNSIGNED_INTEGER\" qf_schema=\"QEL\" significant_digits=\"0\" "
      "is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
      "//<DataVariable>label=\"T/z\" value_type=\"DOUBLE\" qf_schema=\"QEL\" significant_digits=\"2\" "
      "is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
      "//\n";

// Station metadata stands on the first sample line only; later samples start with eight empty
// fields, one for each metadata column. T/z is temperature over depth: 4.5 / 10 gives 0.45 and
// 3.25 / 30 gives 0.10833, and a missing temperature leaves it empty. After the samples come the
// station's stored history lines, then the text passed to the export.
const char* const dataLines
    = "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
      "Comments\tBot. Depth [m]\tDepth [m]\tQF\tTemperature [degC]\tSTANDARD_DEV\tQV:SEADATANET\tINFOS\tNote\tQF\t"
      "Count\tQF\tT/z\tQF\tQV:QEL:SAMPLE\n"
      "AR07\t1\tB\t2020-06-15T12:30\t350.25000\t45.50000\tc1.txt\t3000\t10\t1\t4.5\t0.010000\t1\t"
      "lf:comments/c1.txt\tclear\t1\t4000000000\t1\t0.45\t1\t1\n"
      // Temperatures keep the flags they were stored with: "2" of a missing one, "9" of a present one.
      "\t\t\t\t\t\t\t\t20\t1\t\t\t2\t\t\t1\t5\t1\t\t1\t1\n"
      "\t\t\t\t\t\t\t\t30\t1\t3.25\t0.020000\t9\twarm\ttwo words\t1\t\t1\t0.10833\t1\t1\n"
      "//<History>checked</History>\n"
      "//<History>EXPORT line</History>\n"
      "AR07\t2\tB\t2020-06-16T12:30\t351.00000\t46.12500\t\t\t15\t1\t6\t\t1\t\tx\t1\t\t1\t0.4\t1\t1\n"
      "//<History>EXPORT line</History>\n"
      "AR08\t7\tB\t2020-06-17T12:30\t10.50000\t-30.00000\t\t500\t5\t1\t2\t\t1\t\t\t1\t\t1\t0.4\t1\t1\n"
      "//<History>first</History>\n"
      "//<History>second</History>\n"
      "//<History>EXPORT line</History>\n";

// The lines after the header block and the descriptions.
QStringList bodyLines(const QString& path)
{
    // Stripping stops at the first line that is not a comment, so history lines between the
    // stations stay in the result. The newline at the end of the file produces an empty last
    // element, which is removed so that tests can rely on the line count.
    QStringList lines = QString::fromUtf8(fileBytes(path)).split('\n');
    while (!lines.isEmpty() && lines.first().startsWith("//"))
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TEST(RCollectionSpreadsheet, DataFileIsTheExchangeFormatWithItsLinkedFiles)
{
    SheetCollection c;
    const QString file = c.dir.filePath("out/data_from_sheet.txt");
    // A file left in the misc folder from before; the export has to clear it out.
    ASSERT_TRUE(writeFile(c.dir.filePath("out/data_from_sheet.misc/stale.txt"), "old"));
    // The id beyond the station count is counted and gives no line.
    EXPECT_EQ(c.exportData(file, {0, 1, 2, 5}, c.allDataIds()), 4);
    // Comparing the complete text also fixes the order of the blocks and the final newline, which
    // the line-based tests do not see.
    EXPECT_EQ(QString::fromUtf8(fileBytes(file)),
              header(c, "QEL Spreadsheet V4.6.4", "Quelara 5.2.1", QString()) + dataDescriptions + dataLines);
    // The misc folder beside the file holds exactly the referenced files.
    EXPECT_EQ(fileBytesOrMissing(c.dir.filePath("out/data_from_sheet.misc/comments/c1.txt")), "comment one");
    EXPECT_FALSE(QFileInfo::exists(c.dir.filePath("out/data_from_sheet.misc/stale.txt")));
    EXPECT_TRUE(QDir(c.dir.filePath("out")).entryList({"*.txt"}, QDir::Files) == QStringList {"data_from_sheet.txt"})
        << "no temporary file stays";
}

TEST(RCollectionSpreadsheet, MetadataFileHasOneLineEachReadableStation)
{
    SheetCollection c;
    const QString file = c.dir.filePath("meta.txt");
    // Id 9 does not exist. The metadata export skips it and returns 2, whereas the data export
    // counts such an id.
    const int ids[] = {0, 9, 2};
    // The range from -180 to 180 turns the stored 350.25 into -9.75. The list holds the last
    // metadata variable, which adds the bottom depth column.
    EXPECT_EQ(c.coll->exportMetaData(file, "\t", "-999", LonRangeMinus180To180, false, true,
                                     {c.coll->metaVarCount() - 1}, ids, 3, "Quelara"),
              2);
    // The Station ID column counts from 1, so the ids 0 and 2 appear as 1 and 3.
    EXPECT_EQ(QString::fromUtf8(fileBytes(file)),
              header(c, "QEL Spreadsheet V4.6", "Quelara", "-999")
                  + "Station ID\tAccession Number\tCruise\tQF\tStation\tQF\tType\tQF\tmon/day/yr\tQF\thh:mm\tQF\t"
                    "Longitude [degrees_east]\tQF\tLatitude [degrees_north]\tQF\tBot. Depth [m]\tQF\tQV:QEL:STATION\n"
                    "1\t1\tAR07\t0\t1\t0\tB\t0\t06/15/2020\t0\t12:30\t0\t-9.75000\t0\t45.50000\t0\t3000\t1\t1\n"
                    "3\t3\tAR08\t0\t7\t0\tB\t0\t06/17/2020\t0\t12:30\t0\t10.50000\t0\t-30.00000\t0\t500\t1\t1\n");
}

TEST(RCollectionSpreadsheet, LayoutEdgeCases)
{
    SheetCollection c;
    // These two are the last metadata variables, in the order the descriptions list them. Without
    // them in the extended list, their columns are absent.
    const int comments = c.coll->metaVarCount() - 2;
    const int bottom = c.coll->metaVarCount() - 1;
    const std::vector<int> ids = {0, 1, 2};
    // Each row switches a few layout options. The missing text fills empty values such as Count,
    // but not the metadata fields left blank on later sample lines. With metadata flags on, 19
    // fields precede the first depth, hence 18 tabs plus one. Without compacting, the metadata is
    // repeated on each sample line.
    struct Case
    {
        const char* what;
        QString missing;
        bool isoDate;
        bool compact;
        bool metaFlags;
        QList<int> extended;
        QList<int> dataIds;
        QStringList lines; // body lines without the histories; empty entries are not compared
    } cases[] = {
        {"missing text", "-999", true, true, false, {}, {Depth, Count},
         {"Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
          "Depth [m]\tQF\tCount\tQF\tQV:QEL:SAMPLE",
          "AR07\t1\tB\t2020-06-15T12:30\t350.25000\t45.50000\t10\t1\t4000000000\t1\t1", "\t\t\t\t\t\t20\t1\t5\t1\t1",
          "\t\t\t\t\t\t30\t1\t-999\t1\t1", "AR07\t2\tB\t2020-06-16T12:30\t351.00000\t46.12500\t15\t1\t-999\t1\t1",
          "AR08\t7\tB\t2020-06-17T12:30\t10.50000\t-30.00000\t5\t1\t-999\t1\t1"}},
        {"no data variable", "", true, true, false, {}, {},
         {"Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
          "QV:QEL:SAMPLE",
          "AR07\t1\tB\t2020-06-15T12:30\t350.25000\t45.50000\t1", "AR07\t2\tB\t2020-06-16T12:30\t351.00000\t46.12500\t1",
          "AR08\t7\tB\t2020-06-17T12:30\t10.50000\t-30.00000\t1"}},
        {"compact with meta flags, two extended, no ISO date", "", false, true, true, {comments, bottom}, {Depth},
         {"", "AR07\t0\t1\t0\tB\t0\t06/15/2020\t0\t12:30\t0\t350.25000\t0\t45.50000\t0\tc1.txt\t0\t3000\t1\t1\t10\t1\t1",
          QString(18, '\t') + "\t20\t1\t1", QString(18, '\t') + "\t30\t1\t1"}},
        {"not compact", "", true, false, false, {}, {Depth},
         {"", "AR07\t1\tB\t2020-06-15T12:30\t350.25000\t45.50000\t10\t1\t1",
          "AR07\t1\tB\t2020-06-15T12:30\t350.25000\t45.50000\t20\t1\t1"}},
        {"text alone keeps no sample", "", true, true, false, {}, {Note}, {"", "", "", ""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString file = c.dir.filePath("edge.txt");
        // The result is 3 in each case, even where no sample line is written, so it counts
        // stations and not lines.
        ASSERT_EQ(c.coll->exportAsSpreadsheet(file, "\t", k.missing, LonRange0To360, nullptr, k.isoDate, 0, k.compact,
                                              k.metaFlags, true, true, true, false, k.extended, k.dataIds, ids.data(),
                                              3, "s", QString()),
                  3);
        const QStringList lines = bodyLines(file);
        EXPECT_EQ(fileBytes(file).contains("//<MissingValueIndicators>"), !k.missing.isEmpty());
        EXPECT_FALSE(fileBytes(file).contains("//<History>")) << "history off and no text";
        // This case leaves just the heading line, so it would fail the size check below, and its
        // empty entries would compare nothing.
        if (QString(k.what) == "text alone keeps no sample") {
            EXPECT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
            continue;
        }
        // Rows may list just the first lines of the body, so more lines are accepted. Stopping
        // here on fewer keeps lines[i] within range.
        ASSERT_GE(lines.size(), k.lines.size()) << lines.join('\n').toStdString();
        for (int i = 0; i < k.lines.size(); ++i)
            if (!k.lines[i].isEmpty())
                EXPECT_EQ(lines[i], k.lines[i]) << i;
    }
}

TEST(RCollectionSpreadsheet, DerivedFlagsAreTranslatedIntoThePrimaryScheme)
{
    SheetCollection c;
    // Gives the derived variable a scheme that differs from that of the primary variable, Depth,
    // which uses QEL.
    c.ratio->setQFSet(QELQualityFlagSet::SEADATANET);
    const QString file = c.dir.filePath("derived.txt");
    const std::vector<int> ids = {0};
    RStation st(c.coll.get(), 16);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    // The derived values are requested before their flags are read in the next step.
    st.data(c.ratio, true);
    const char own = st.qfData(c.ratio)[0];
    // The expected flag is computed with the scheme's own mapping, so the test does not depend on
    // which character the mapping yields.
    const char mapped = QELQualityFlagSet(QELQualityFlagSet::SEADATANET).mapTo(own, QELQualityFlagSet::QEL);
    ASSERT_EQ(c.exportData(file, ids, {Depth, c.ratioId}), 1);
    const QStringList lines = bodyLines(file);
    // The heading stays a plain QF. A stored variable with a foreign scheme, like Temperature in
    // dataLines, gets a QV column naming that scheme instead.
    EXPECT_TRUE(lines.value(0).endsWith("Depth [m]\tQF\tT/z\tQF\tQV:QEL:SAMPLE")) << lines.value(0).toStdString();
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral("\t10\t1\t0.45\t%1\t1").arg(QChar(mapped))))
        << lines.value(1).toStdString();
    // The description has to name the scheme of the flags actually written, not the one set on the
    // variable.
    EXPECT_TRUE(fileBytes(file).contains("label=\"T/z\" value_type=\"DOUBLE\" qf_schema=\"QEL\""));
}

TEST(RCollectionSpreadsheet, NumbersKeepTheirDigits)
{
    SheetCollection c("numbers", false);
    // Each value tests one limit: 4000000000 does not fit a signed 32-bit integer, 7.9 loses its
    // fraction and becomes 7 in the unsigned column, and -0.0005 must not be rounded to 0 by the
    // two decimals set below.
    c.append({"N", "1", 10, 10, 1, "", miss, {1, 2, 3, 4}, {3.0, 2.5, 1.5e-10, -0.0005}, "1111", {}, {}, {},
              {4000000000.0, 0, 65535, 7.9}, {}});
    // FLOAT with 2 decimals: 3.0 loses its point, 1.5e-10 keeps its exponent.
    c.coll->dataVar(Temperature)->setDecimalCount(2);
    const std::vector<int> ids = {0};
    const QString file = c.dir.filePath("n.txt");
    // The empty text adds no history line, so the body is exactly one heading and four samples.
    ASSERT_EQ(c.exportData(file, ids, {Depth, Temperature, Count}, QString()), 1);
    const QStringList lines = bodyLines(file);
    const QStringList expected = {"1\t1\t3\t1\t4000000000\t1", "2\t1\t2.5\t1\t0\t1", "3\t1\t1.5e-10\t1\t65535\t1",
                                  "4\t1\t-0.0005\t1\t7\t1"};
    ASSERT_EQ(lines.size(), 5);
    // The tab put before each expected text makes the match begin at a field border, so a depth of
    // 11 could not pass for 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i + 1].endsWith("\t" + expected[i] + "\t1")) << lines[i + 1].toStdString();
}

TEST(RCollectionSpreadsheet, PrimaryTimeColumnInTheRequestedForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("times.qel");
    // Time is declared first and is the primary variable. Its two samples are 0.5 and 181 days
    // after the reference day.
    ASSERT_EQ(fixture::createFromSpecs(path, {{"Time", "days since 1950-01-01", V::DOUBLE, 4}, {"Level", "m", V::FLOAT, 1}},
                                       QELCF6),
              QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 4);
    ASSERT_EQ(fixture::appendStation(coll, st, "T1", {{0.5, 181}, {1.5, 2}}, 2), QEL::NoErr);
    // The same two times in each requested form. As a Julian date the reference day is 2433283, so
    // 0.5 gives 2433283.5 and 181 gives 2433464. Form 3 and the value -1 both leave the numbers
    // and the label as stored.
    const struct
    {
        int form;
        const char* label;
        const char* first;
        const char* second;
    } cases[] = {
        {0, "time_ISO8601", "1950-01-01T12:00:00", "1950-07-01T00:00:00"},
        {1, "Chronological Julian Date [days]", "2433283.5", "2433464"},
        {2, "Time [years since 0000-01-01]", "1950", "1950.5"},
        {3, "Time [days since 1950-01-01]", "0.5", "181"},
        {-1, "Time [days since 1950-01-01]", "0.5", "181"},
    };
    const int ids[] = {0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const QString file = dir.filePath("t.txt");
        // Level is requested before Time, so the primary variable is the last column and still has
        // to be described as primary. Flag columns are off, which is why the values below follow
        // each other directly.
        ASSERT_EQ(coll.exportAsSpreadsheet(file, "\t", QString(), LonRange0To360, nullptr, true, c.form, true, false,
                                           false, false, false, false, {}, {1, 0}, ids, 1, "s", QString()),
                  1);
        const QByteArray bytes = fileBytes(file);
        // The description uses the label of the chosen form but keeps the stored value type, so it
        // says DOUBLE even for the ISO text.
        EXPECT_TRUE(bytes.contains(QStringLiteral("//<DataVariable>label=\"%1\" value_type=\"DOUBLE\" qf_schema=\"QEL\" "
                                                  "significant_digits=\"4\" is_primary_variable=\"T\"")
                                       .arg(c.label)
                                       .toUtf8()));
        const QStringList lines = bodyLines(file);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tLevel [m]\t%1").arg(c.label))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t1.5\t%1").arg(c.first))) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\t2\t%1").arg(c.second))) << lines[2].toStdString();
    }
}

TEST(RCollectionSpreadsheet, AbortLeavesNoFileAndAnOldOneAsItWas)
{
    SheetCollection c;
    std::vector<int> ids;
    // The list has to be longer than ten ids, or no progress is reported and the abort cannot
    // happen. Repeating the three stations is enough, since each occurrence counts.
    for (int i = 0; i < 41; ++i)
        ids.push_back(i % 3);
    const QString file = c.dir.filePath("aborted.txt");
    c.abortAtStep = 2;
    EXPECT_EQ(c.exportData(file, ids, c.allDataIds()), 0);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(c.dir.filePath("aborted.misc")));
    ASSERT_TRUE(writeFile(file, "old bytes"));
    // The counter still holds the steps of the first export; from 0, the abort falls at the same
    // step again.
    c.steps = 0;
    EXPECT_EQ(c.exportData(file, ids, c.allDataIds()), 0);
    EXPECT_EQ(fileBytes(file), QByteArray("old bytes"));
    // An aborted export must also close the progress levels it opened, or the next one would start
    // nested.
    EXPECT_EQ(c.coll->progress()->levelCount(), 0);

    // Without abort every id counts; ten ids or fewer report no progress.
    c.abortAtStep = 0;
    c.steps = 0;
    EXPECT_EQ(c.exportData(file, ids, c.allDataIds()), 41);
    EXPECT_GE(c.steps, 3);
    c.steps = 0;
    // Ten ids is the largest list that runs without a progress report.
    EXPECT_EQ(c.exportData(file, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}, c.allDataIds()), 10);
    EXPECT_EQ(c.steps, 0);
    // A file that cannot be created gives 0.
    EXPECT_EQ(c.exportData(c.dir.filePath("missing/dir/x.txt"), {0}, c.allDataIds()), 0);
}

TEST(RCollectionSpreadsheet, TextsCannotAddFieldsOrLines)
{
    SheetCollection c("texts", false);
    // Tabs, line breaks and a forged history tag are placed in the labels, the file name, the info
    // text, the note and the stored history. Each of them could split a field or start a line if
    // written as it is.
    c.append({"C\tone", "1\n//<History>x", 10, 10, 1, "a\tb.txt", miss, {1}, {2.0}, "1", {},
              {"info\twith\ttabs\nand lines"}, {"x\ty\nz"}, {}, {"line one\nline two\r\n//<History>x"}});
    c.coll->dataVar(Temperature)->setComment("say \"hot\"\nnow");
    const std::vector<int> ids = {0};
    const QString file = c.dir.filePath("t.txt");
    ASSERT_EQ(c.exportData(file, ids, {Depth, Temperature, Note}, "export\ttext\n//<History>y"), 1);
    const QStringList lines = bodyLines(file);
    // Heading, one sample line, one stored history record and the export text; a line break that
    // got through would raise the count.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    // The heading sets the number of separators, so an extra tab from any text would show on the
    // sample line.
    const int fields = lines[0].count('\t');
    EXPECT_EQ(lines[1].count('\t'), fields) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].startsWith("C one\t1 //<History>x\tB\t")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("\tinfo with tabs and lines\tx y z\t")) << lines[1].toStdString();
    // Each control character becomes one space, so the "\r\n" leaves two spaces here.
    EXPECT_EQ(lines[2], "//<History>line one line two  //<History>x</History>");
    // Tabs stay in history records, which are comment lines.
    EXPECT_EQ(lines[3], "//<History>export\ttext //<History>y</History>");
    // Double quotes delimit the attributes of a description line, so those inside the comment are
    // turned into single ones, and the line break into a space.
    EXPECT_TRUE(fileBytes(file).contains("comment=\"say 'hot' now\"</DataVariable>"));
}
