/*
 * Runs RSdnTxtFileReader over small tab-separated files in a temporary folder and checks its
 * return values, messages, variables and stations. The input is built from shared pieces (a
 * mapping block, a standard header, data columns and rows) that single cases alter with replace().
 * A Resources object must exist before a reader is used, because it sets up the static
 * RSdnResources state. A CDI table loaded by one reader stays in that state and serves the readers
 * that follow in the same test. Tests that look at the collection info or the stations first make
 * sure that the analysis succeeded.
 */
#include "import/readers/RSdnTxtFileReader.h"

#include "FileMutations.h"
#include "ReaderRun.h"
#include "TestFiles.h"
#include "collection/QELVariable.h"
#include "import/RImportVariable.h"
#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnResources.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Nine labels without a trailing tab, so this can stand alone as a header that lacks data columns.
// "Bot. Depth" is in mixed case, so a case-sensitive replace of "DEPTH [m]" in the joined header
// leaves it untouched.
const QByteArray stdHeader = "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude "
                             "[degrees_north]\tLOCAL_CDI_ID\tEDMO_code\tBot. Depth [m]";
// Starts with a tab because it is appended to stdHeader. Two value columns, each followed by its
// flag column, bring the total to 9 + 4 = 13 columns.
const QByteArray dataHeader = "\tDEPTH [m]\tQV:SEADATANET\tTEMP [degC]\tQV:SEADATANET";
const QByteArray mapping = "//SDN_parameter_mapping\n"
                           "//<subject>SDN:LOCAL:DEPTH</subject><object>SDN:P01::ADEPZZ01</object>"
                           "<units>SDN:P06::ULAA</units>\n"
                           "//<subject>SDN:LOCAL:TEMP</subject><object>SDN:P01::TEMPPR01</object>"
                           "<units>SDN:P06::UPAA</units><instrument>SDN:L22::TOOL0022</instrument>\n"
                           "//\n";
// Thirteen fields to match the joined header: the ninth, 100, is the bottom depth, followed by
// depth 0 with flag 1 and temperature 13.5 with flag 1.
const QByteArray row1 = "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\tCDI1\t486\t100\t0\t1\t13.5\t1";
// Nine empty standard fields make this a further sample of the station above it. So row1, row2 and
// row3 together give two stations, not three.
const QByteArray row2 = "\t\t\t\t\t\t\t\t\t10\t1\t13.25\t3";
const QByteArray row3 = "C1\tS2\tB\t2010-03-02T06:30:00.000\t6.5\t44.25\tCDI1\t486\t200\t5\t1\t12\t1";

// Ends each part with a newline, the last one too, so every part counts as one line: mapping +
// lines({good, row1}) has 4 + 2 = 6 lines.
QByteArray lines(const QList<QByteArray>& parts)
{
    QByteArray out;
    for (const QByteArray& p : parts)
        out += p + "\n";
    return out;
}

// The resources of one run, with a settings file giving names to two codes.
struct Resources
{
    // Each line of csvColumns pairs a column label of the CDI table with a value type. Tests find
    // "Data set name" again among the meta variables of the collection.
    explicit Resources(const QByteArray& csvColumns = "Data set name:INDEXED_TEXT\nOriginator:INDEXED_TEXT\n")
    {
        writeFile(dir.filePath("include/import/sdn_import_settings.xml"),
                  "<S><Labels><Entry code=\"SDN:P01::TEMPPR01\" value=\"Temperature\"/>"
                  "<Entry code=\"SDN:P06::UPAA\" value=\"degC\"/></Labels></S>");
        writeFile(dir.filePath("include/import/sdn_csv_settings.txt"), csvColumns);
        // Both settings files are written before this call so that they are in place when the
        // resources are created.
        RSdnResources::createSdnResources(dir.filePath("include") + "/", dir.filePath("user") + "/");
    }
    // The body of the destructor runs before the member dir is destroyed, so the resources are
    // released while their folder still exists. As the state is static, a test should hold only
    // one Resources at a time.
    ~Resources() { RSdnResources::deleteSdnResources(); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath("files/" + name);
        writeFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

// Builds the full text of an entry as the message list holds it, with severity, colon and tab, so
// that tests can compare whole entries.
QString errorLine(const QString& text)
{
    return "ERROR:\t" + text;
}

QString warningLine(const QString& text)
{
    return "WARNING:\t" + text;
}

} // namespace

// The result and the messages are checked separately because an error entry does not always refuse
// the file. An unmapped PRES as the first data column refuses it, while an unmapped SAL after
// DEPTH and TEMP is reported as an error and the file still passes.
TEST(RSdnTxtFileReader, AnalysisReportsEveryProblemWithItsLine)
{
    Resources r;
    const QByteArray good = stdHeader + dataHeader;
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool analyzed;
        QStringList expected; // among the messages
    } cases[] = {
        {"good", mapping + lines({good, row1, row2}), true, {}},
        {"no mapping",
         lines({"//comment", good, row1}),
         false,
         {errorLine("Header line (line=2). 'DEPTH' is not in the semantic header. Cannot import this variable."),
          errorLine("SDN Semantic Header not found (line=3). File discarded.")}},
        {"mapping without valid entry",
         lines({"//SDN_parameter_mapping", "//<subject>SDN:LOCAL:DEPTH</subject><object>X</object>", good, row1}),
         false,
         {errorLine("No valid semantic header entry found (line=3).")}},
        {"nine columns",
         mapping + lines({stdHeader, "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\tCDI1\t486\t100"}),
         false,
         {errorLine("Header line (line=5). Not enough columns.")}},
        {"no data",
         mapping + lines({good}),
         false,
         {errorLine("No or invalid date (line=5). File discarded."),
          errorLine("No usable data found (line=5). File discarded.")}},
        {"bad date",
         mapping + lines({good, "C1\tS1\tB\tdate\t5.5\t43.25\tCDI1\t486\t100\t0\t1\t13.5\t1"}),
         false,
         {errorLine("No or invalid date (line=6). File discarded.")}},
        {"no header",
         mapping,
         false,
         {errorLine("No or invalid date (line=4). File discarded."),
          errorLine("Header line not found (line=4). File discarded."),
          errorLine("No usable data found (line=4). File discarded.")}},
        {"short data line",
         mapping + lines({good, "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\tCDI1\t486\t100", row1}),
         true,
         {warningLine("Not enough columns 9 / 13 (line=6). Line discarded.")}},
        {"no LOCAL_CDI_ID",
         mapping + lines({good, "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\t\t486\t100\t0\t1\t1\t1"}),
         false,
         {errorLine("No usable data found (line=6). File discarded.")}},
        {"case of a standard label",
         mapping + lines({QByteArray(good).replace("Longitude [degrees_east]", "LONGITUDE [degrees_east]"), row1}),
         true,
         {warningLine("Header line (line=5). Bad label: expected 'Longitude [degrees_east]' - found 'LONGITUDE "
                      "[degrees_east].")}},
        {"older spelling",
         mapping + lines({QByteArray(good).replace("Bot. Depth [m]", "Bot.Depth [m]"), row1}),
         true,
         {warningLine("Header line (line=5). Bad label: expected 'Bot. Depth [m]' - found 'Bot.Depth [m].")}},
        {"foreign standard label",
         mapping + lines({QByteArray(good).replace("Longitude [degrees_east]", "Position"), row1}),
         false,
         {errorLine("Header line (line=5). Bad label: expected 'Longitude [degrees_east]' - found 'Position.")}},
        {"first data column unknown",
         mapping + lines({QByteArray(good).replace("DEPTH [m]", "PRES [dbar]"), row1}),
         false,
         {errorLine("Header line (line=5). 'PRES' is not in the semantic header. Cannot import this variable.")}},
        {"later data column unknown",
         mapping + lines({good + "\tSAL [psu]\tQV:SEADATANET", row1 + "\t35\t1"}),
         true,
         {errorLine("Header line (line=5). 'SAL' is not in the semantic header. Cannot import this variable.")}},
        {"other flag scheme",
         mapping + lines({QByteArray(stdHeader + "\tDEPTH [m]\tQV:ODV\tTEMP [degC]\tQV:SEADATANET"), row1}),
         true,
         {warningLine("Header line (line=5). Bad quality flag label for variable 'DEPTH [m]'.")}},
        {"no flag column",
         mapping
             + lines({stdHeader + "\tDEPTH [m]\tTEMP [degC]\tQV:SEADATANET",
                      "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\tCDI1\t486\t100\t0\t13.5\t1"}),
         true,
         {warningLine("Header line (line=5). Missing quality flag column for variable 'DEPTH [m]'.")}},
        {"primary of the wrong kind",
         QByteArray(mapping).replace("SDN:P01::ADEPZZ01", "SDN:P01::PSALPR01") + lines({good, row1}),
         false,
         {errorLine("Invalid parameter code 'SDN:P01::PSALPR01' for primary variable 'DEPTH [m]'. File discarded.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RSdnTxtFileReader reader(nullptr, r.write("a.txt", c.bytes), QString(), 0.1, 1.0);
        RMessageList messages;
        bool confirmed = false;
        EXPECT_EQ(reader.analyzeImportFile(&messages, false, true, true, confirmed), c.analyzed)
            << messages.lines.join("\n").toStdString();
        // Whole entries are compared, so wording, punctuation and line number must match exactly.
        // Messages that are not listed are allowed here.
        for (const QString& line : c.expected)
            EXPECT_TRUE(messages.lines.contains(line)) << line.toStdString() << "\n--- got:\n"
                                                       << messages.lines.join("\n").toStdString();
        // An empty list is stricter than a filled one: the file must then give neither errors nor
        // warnings.
        if (c.expected.isEmpty())
            EXPECT_EQ(messages.errorCount() + messages.warningCount(), 0) << messages.lines.join("\n").toStdString();
    }
}

// The header says "depth" and the mapping says "DEPTH": the two are matched regardless of case and
// the label takes the spelling of the mapping. The settings name SDN:P01::TEMPPR01, so TEMP
// becomes "Temperature"; they have no entry for the depth code, so that name stays.
TEST(RSdnTxtFileReader, ImportVariablesTakeHeaderCodesSettingsLabelsAndDropUnmappedColumns)
{
    Resources r;
    RSdnTxtFileReader reader(
        nullptr,
        r.write(
            "a.txt",
            mapping
                + lines({stdHeader + "\tdepth [m]\tQV:SEADATANET\tTEMP [degC]\tQV:SEADATANET\tSAL [psu]\tQV:SEADATANET",
                         row1 + "\t35\t1"})),
        QString(), 0.1, 1.0);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.analyzed) << run.messages.lines.join("\n").toStdString();
    EXPECT_EQ(reader.localCdiIdText(), "CDI1");
    EXPECT_EQ(reader.edmoCodeText(), "486");
    const QELCollectionInfo& info = *run.info;
    // SAL has no mapping entry, so its value and flag columns are left out and two data variables
    // remain.
    EXPECT_EQ(info.dataVars().fullLabels(), QStringList({"DEPTH [m]", "Temperature [degC]"}));
    EXPECT_EQ(info.primaryVar()->fullLabel(), "DEPTH [m]");
    // Holds the parameter and unit codes only; the instrument code of the same mapping entry is
    // not among them.
    EXPECT_EQ(info.dataVar(1)->codesFromCommentLabel(), "SDN:P01::TEMPPR01 SDN:P06::UPAA");
    EXPECT_EQ(info.sampleQFSetID(), QELQualityFlagSet::SEADATANET);
    EXPECT_TRUE(info.isSdnCollectionInfo());
    ASSERT_EQ(run.stations.size(), 1u);
    // The values are indexed by data variable first: 0 is DEPTH and 1 is Temperature. The one data
    // row gives a single value.
    EXPECT_EQ(run.stations[0].values[1], std::vector<double>({13.5}));
    const RCoreMetaData& core = run.stations[0].core;
    EXPECT_EQ(QList<double>({core.year, core.month, core.day, core.hour, core.minute}),
              QList<double>({2010, 3, 1, 12, 0}));
    EXPECT_EQ(core.cruise, "C1");
    EXPECT_EQ(core.station, "S1");
    EXPECT_DOUBLE_EQ(core.longitude, 5.5);
    EXPECT_DOUBLE_EQ(core.latitude, 43.25);
    const QELVariable* station = info.metaVar(QELVariable::METASTATION);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->valueType(), QELVariable::INDEXED_TEXT);
    EXPECT_EQ(station->qfSet().setID(), QELQualityFlagSet::SEADATANET);
}

// A CDI row can be found in two ways: by the EDMO code and LOCAL_CDI_ID in the data lines, or by
// the record id that starts a file name such as 78_QEL.txt.
TEST(RSdnTxtFileReader, CdiRowsByIdentityOrRecordIdAndPrefixedMessages)
{
    Resources r;
    const QString table
        = r.write("cdi.csv",
                  "\"CDI-record id\",\"LOCAL_CDI_ID\",\"CDI-partner\",\"Data set name\",\"Originator\"\n"
                  "\"77\",\"CDI1/v3\",\"Institute (486)\",\"Cast set\",\"Someone\"\n"
                  "\"78\",\"CDI9\",\"1526\",\"Other set\",\"Else\"\n");
    RSdnTxtFileReader cdi(nullptr, table, QString(), 0.1, 1.0);
    // True means the file was taken as a CDI table, whose rows are then in the shared csvContent.
    // The data files further down return false from the same call and have to be analyzed instead.
    EXPECT_TRUE(cdi.preprocessImportFile());
    ASSERT_EQ(RSdnResources::csvContent->rowCount(), 2);

    const QByteArray file = "//<SDN_reference xlink:href=\"https://ref/1\" xlink:role=\"isDescribedBy\"/>\n"
                            "//<sdn_reference xlink:href=\"https://ref/2\"/>\n"
        + mapping + lines({stdHeader + dataHeader, row1, row2, row3});
    // CDI1 with 486 finds the first row although the table writes "CDI1/v3" and "Institute (486)".
    // CDI2 is not in the table, so 78_QEL.txt gets its row through record id 78, and b.txt, which
    // has no id in its name, gets none.
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString dataSet; // empty: no CDI row
        QString prefix;
    } cases[] = {
        {"a.txt", file, "Cast set", "486\tCDI1\ta.txt\t"},
        {"78_QEL.txt", QByteArray(file).replace("CDI1", "CDI2"), "Other set", "486\tCDI2\t78_QEL.txt\t"},
        {"b.txt", QByteArray(file).replace("CDI1", "CDI2"), "", "486\tCDI2\tb.txt\t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RSdnTxtFileReader reader(nullptr, r.write(c.name, c.bytes), QString(), 0.1, 1.0);
        EXPECT_FALSE(reader.preprocessImportFile());
        ReaderRun run = runReader(reader);
        ASSERT_TRUE(run.analyzed) << run.messages.lines.join("\n").toStdString();
        ASSERT_EQ(run.stations.size(), 2u);
        const int setIndex = run.info->metaVarIndexOf("Data set name");
        const int instrument = run.info->metaVarIndexOf(QELVariable::METASDNINSTRUMENTINFO);
        const int p01 = run.info->metaVarIndexOf(QELVariable::METASDNP01CODES);
        ASSERT_GE(setIndex, 11);
        for (const ReadStation& s : run.stations) {
            EXPECT_EQ(s.meta.value(setIndex), c.dataSet);
            // Each instrument is written after the parameter it belongs to. DEPTH has no
            // instrument and so does not appear here, though it does in the list of P01 codes.
            EXPECT_EQ(s.meta.value(instrument), "SDN:P01::TEMPPR01 SDN:L22::TOOL0022");
            EXPECT_EQ(s.meta.value(p01), "SDN:P01::ADEPZZ01 | SDN:P01::TEMPPR01");
            // Of the two tag spellings only the lower-case one makes a reference.
            EXPECT_EQ(s.meta.value(run.info->metaVarIndexOf(QELVariable::METAREFERENCE)), "https://ref/2");
        }
        const QString warning = "No CDI metadata found (EDMO_code=486, LOCAL_CDI_ID=CDI2).";
        // Both stations of b.txt carry CDI2, yet the warning is given once. 78_QEL.txt also
        // carries CDI2 but gets no warning, since its record id led to a row.
        EXPECT_EQ(run.messages.count(warning, Qt::CaseSensitive), c.dataSet.isEmpty() ? 1 : 0);
        run.messages.appendWarningMsg("last");
        reader.prefixLastMessages(&run.messages);
        // The prefix is EDMO code, LOCAL_CDI_ID and file name, each followed by a tab. Identifiers
        // in the data lines come first: 78_QEL.txt keeps CDI2 although its table row says CDI9.
        EXPECT_EQ(run.messages.lines.last(), c.prefix + "WARNING:\tlast");
    }

    // A record-id file whose lines lack the LOCAL_CDI_ID takes both parts of its prefix from the table.
    RSdnTxtFileReader bare(
        nullptr,
        r.write("77_QEL.txt",
                mapping + lines({stdHeader + dataHeader, QByteArray(row1).replace("\tCDI1\t486\t", "\t\t\t")})),
        QString(), 0.1, 1.0);
    RMessageList messages;
    bool confirmed = false;
    // The only data row has both identifier fields blank, so nothing usable is left and the
    // analysis fails. Record id 77 still leads to the first table row, where "CDI1/v3" is
    // shortened to CDI1 and "Institute (486)" to 486 for the prefix.
    EXPECT_FALSE(bare.analyzeImportFile(&messages, false, true, true, confirmed));
    bare.prefixLastMessages(&messages);
    EXPECT_TRUE(
        messages.lines.contains("486\tCDI1\t77_QEL.txt\tERROR:\tNo usable data found (line=6). File discarded."))
        << messages.lines.join("\n").toStdString();
    // This reader never analyzes its file and the name holds no record id, so neither source can
    // supply identifiers; the prefix shows a dash for each and the id is the missing value.
    RSdnTxtFileReader none(nullptr, r.write("c.txt", "x\n"), QString(), 0.1, 1.0);
    messages.appendWarningMsg("w");
    none.prefixLastMessages(&messages);
    EXPECT_EQ(messages.lines.last(), "-\t-\tc.txt\tWARNING:\tw");
    EXPECT_EQ(none.globalCdiIdFromFileName(), QEL::missUINT32);
    EXPECT_EQ(bare.globalCdiIdFromFileName(), 77u);
}

// A file of several stations scopes its references to each station's EDMO code and LOCAL_CDI_ID;
// a reference without scope belongs to every station. Each station keeps its own identifier and
// CDI row.
TEST(RSdnTxtFileReader, EachStationHasTheReferencesAndTheCdiOfItsOwn)
{
    Resources r;
    RSdnTxtFileReader cdi(nullptr,
                          r.write("cdi.csv", "\"LOCAL_CDI_ID\",\"CDI-partner\",\"Data set name\",\"Originator\"\n"
                                             "\"CDI1\",\"486\",\"First set\",\"A\"\n"
                                             "\"CDI2\",\"486\",\"Second set\",\"B\"\n"),
                          QString(), 0.1, 1.0);
    ASSERT_TRUE(cdi.preprocessImportFile());
    // The references cover no scope, a full "EDMO:ID" scope under either attribute name (sdn:scope
    // or xlink:scope), a scope with a foreign EDMO code, and a scope with the bare identifier.
    const QByteArray refs
        = "//<sdn_reference xlink:href=\"https://ref/all\" xlink:role=\"isObservedBy\" xlink:type=\"SDN:L23::CSR\"/>\n"
          "//<sdn_reference xlink:href=\"https://cdi/1\" xlink:role=\"isDescribedBy\" xlink:type=\"SDN:L23::CDI\" "
          "sdn:scope=\"486:CDI1\"/>\n"
          "//<sdn_reference xlink:href=\"https://cdi/2\" xlink:role=\"isDescribedBy\" sdn:scope=\"486:CDI2\"/>\n"
          "//<sdn_reference xlink:href=\"https://doc/2\" xlink:role=\"isDescribedBy\" xlink:scope=\"486:CDI2\"/>\n"
          "//<sdn_reference xlink:href=\"https://other/1\" sdn:scope=\"1051:CDI1\"/>\n"
          "//<sdn_reference xlink:href=\"https://bare/1\" sdn:scope=\"CDI1\"/>\n";
    const QByteArray second = QByteArray(row3).replace("\tCDI1\t", "\tCDI2\t");
    // Has the same time and position as the second station, so only the station name and the
    // identifier tell the two apart.
    const QByteArray third = QByteArray(row3).replace("\tCDI1\t", "\tCDI3\t").replace("\tS2\t", "\tS3\t");
    RSdnTxtFileReader reader(
        nullptr, r.write("three.txt", refs + mapping + lines({stdHeader + dataHeader, row1, row2, second, third})),
        QString(), 0.1, 1.0);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.analyzed) << run.messages.lines.join("\n").toStdString();
    ASSERT_EQ(run.stations.size(), 3u);
    // All six references are kept as entries, including the one for 1051 that no station uses; the
    // choice by scope shows only in the values of the stations.
    ASSERT_EQ(reader.referenceEntries().size(), 6);
    EXPECT_EQ(reader.referenceEntries()[1].scope, "486:CDI1");
    EXPECT_EQ(reader.referenceEntries()[3].scope, "486:CDI2");
    const int refIndex = run.info->metaVarIndexOf(QELVariable::METAREFERENCE);
    const int idIndex = run.info->metaVarIndexOf(QELVariable::METALOCALCDIID);
    const int setIndex = run.info->metaVarIndexOf("Data set name");
    // The indexes are checked before the loop because a variable that was not found would make the
    // lookups below meaningless.
    ASSERT_GE(refIndex, 0);
    ASSERT_GE(idIndex, 0);
    ASSERT_GE(setIndex, 0);
    // References are joined in file order. The bare scope CDI1 matches the first station, while
    // "1051:CDI1" does not, as its EDMO code differs from 486. CDI3 has neither a scoped reference
    // nor a table row, so it keeps only the general reference and an empty data set name.
    const struct
    {
        const char* refs;
        const char* id;
        const char* dataSet;
    } expected[] = {
        {"https://ref/all | https://cdi/1 | https://bare/1", "CDI1", "First set"},
        {"https://ref/all | https://cdi/2 | https://doc/2", "CDI2", "Second set"},
        {"https://ref/all", "CDI3", ""},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.stations[i].meta.value(refIndex).toStdString(), expected[i].refs);
        EXPECT_EQ(run.stations[i].meta.value(idIndex).toStdString(), expected[i].id);
        EXPECT_EQ(run.stations[i].core.localCdiId.toStdString(), expected[i].id);
        EXPECT_EQ(run.stations[i].meta.value(setIndex).toStdString(), expected[i].dataSet);
    }
    // The CDI without a row is reported once, by its own identifier.
    EXPECT_EQ(run.messages.lines.filter("No CDI metadata found").size(), 1);
    EXPECT_EQ(run.messages.count("No CDI metadata found (EDMO_code=486, LOCAL_CDI_ID=CDI3).", Qt::CaseSensitive), 1);
}

// A column whose units count time from a reference is kept in 8 bytes, as is the Julian date.
TEST(RSdnTxtFileReader, TimesSinceAReferenceAreDoubles)
{
    Resources r;
    writeFile(r.dir.filePath("include/import/sdn_import_settings.xml"),
              "<S><Labels><Entry code=\"SDN:P06::UTAA\" value=\"days since 1950-01-01\"/></Labels></S>");
    // The resources were created with the first settings file, so they are dropped and created
    // again to take in the new one. The destructor of r later releases this second set.
    RSdnResources::deleteSdnResources();
    RSdnResources::createSdnResources(r.dir.filePath("include") + "/", r.dir.filePath("user") + "/");
    // Puts the new entry before the closing "//" so that it is still part of the mapping block.
    const QByteArray timeMapping = QByteArray(mapping).replace(
        "//\n", "//<subject>SDN:LOCAL:ELAPSED</subject><object>SDN:P01::ELTMEP01</object>"
                "<units>SDN:P06::UTAA</units>\n//\n");
    RSdnTxtFileReader reader(nullptr,
                             r.write("t.txt", timeMapping
                                                  + lines({stdHeader + dataHeader + "\tELAPSED [d]\tQV:SEADATANET",
                                                           row1 + "\t22705.534097222\t1"})),
                             QString(), 0.1, 1.0);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.analyzed) << run.messages.lines.join("\n").toStdString();
    // The unit comes from the settings label of its code, not from the "[d]" in the header.
    const int elapsed = run.info->dataVarIndexOf("ELAPSED [days since 1950-01-01]");
    ASSERT_GE(elapsed, 0) << run.info->dataVars().fullLabels().join(", ").toStdString();
    EXPECT_EQ(run.info->dataVar(elapsed)->valueType(), QELVariable::DOUBLE);
    EXPECT_EQ(run.info->dataVar(1)->valueType(), QELVariable::FLOAT);
    ASSERT_EQ(run.stations.size(), 1u);
    // Compared exactly, which shows the need for 8 bytes: near 22705 neighbouring 4-byte floats
    // lie 1/512 day apart, almost three minutes, so the time of day would be rounded.
    EXPECT_EQ(run.stations[0].values[size_t(elapsed)], std::vector<double>({22705.534097222}));
}

// Missing rows are worth a warning only when a table was loaded. Here none was, so both stations
// are read without one.
TEST(RSdnTxtFileReader, NoCdiTableGivesNoCdiWarning)
{
    Resources r;
    RSdnTxtFileReader reader(nullptr, r.write("a.txt", mapping + lines({stdHeader + dataHeader, row1, row3})),
                             QString(), 0.1, 1.0);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.analyzed);
    EXPECT_EQ(run.stations.size(), 2u);
    EXPECT_EQ(run.messages.count("No CDI metadata", Qt::CaseInsensitive), 0);
}

// Four stations at one place count as repeats of each other, so one of them is kept and three are
// skipped; S9 lies elsewhere and stays. That gives Read=5, Skipped=3, Written=2, but only when the
// file is large enough.
TEST(RSdnTxtFileReader, RepeatedOneSampleStationsAreDroppedOnlyInLargerFiles)
{
    Resources r;
    // One-sample stations a minute apart at the same place, then one farther away.
    QList<QByteArray> rows;
    // The number replaces both marks in the row, so i = 2 gives station S2 at 12:02.
    for (int i = 0; i < 4; ++i)
        rows << QByteArray("C1\tS%1\tB\t2010-03-01T12:0%1:00.000\t5.5\t43.25\tCDI1\t486\t100\t0\t1\t13.5\t1")
                    .replace("%1", QByteArray::number(i));
    rows << QByteArray("C1\tS9\tB\t2010-03-01T12:05:00.000\t5.51\t43.25\tCDI1\t486\t100\t0\t1\t13.5\t1");
    const QByteArray small = mapping + lines(QList<QByteArray> {stdHeader + dataHeader} + rows);
    ASSERT_LE(small.size(), 5000);
    // A single comment line of more than 5000 bytes. It raises the file size past the limit
    // without adding data, so both cases hold the same five stations.
    const QByteArray padding = "//" + QByteArray(5000, 'x') + "\n";
    const struct
    {
        const char* what;
        QByteArray bytes;
        size_t stations;
        QString summary; // empty: none
    } cases[] = {
        {"small", small, 5, ""},
        {"large", padding + small, 2, "\tIMPORT FILE SUMMARY:   Read=5\tSkipped=3\tWritten=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RSdnTxtFileReader reader(nullptr, r.write("a.txt", c.bytes), QString(), 0.1, 1.0);
        ReaderRun run = runReader(reader);
        ASSERT_TRUE(run.analyzed) << run.messages.lines.join("\n").toStdString();
        EXPECT_EQ(run.stations.size(), c.stations);
        // Called after the run because the summary reports how many stations were read, skipped
        // and written.
        reader.performPostReadActions(&run.messages);
        EXPECT_EQ(run.messages.lines.contains(c.summary), !c.summary.isEmpty())
            << run.messages.lines.join("\n").toStdString();
        if (c.stations == 2)
            EXPECT_EQ(run.stations[1].core.station, "S9");
    }
}

// The subject name in the file ends up in the name of the target collection. A slash becomes an
// underscore, so "../x" gives "collection_.._x", a plain name in which the dots can no longer lead
// to a parent folder.
TEST(RSdnTxtFileReader, NamesFromTheFileGiveCollectionsInsideTheOutputFolder)
{
    Resources r;
    const struct
    {
        QByteArray subject;
        QString target;
    } cases[] = {{"../x", "collection_.._x"}, {"a/b", "collection_a_b"}, {"DEPTH", "collection_DEPTH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        // The name is changed in the mapping and in the header alike, since a first data column
        // without a mapping entry would have the file refused.
        const QByteArray bytes = QByteArray(mapping).replace("SDN:LOCAL:DEPTH", "SDN:LOCAL:" + c.subject)
            + lines({QByteArray(stdHeader + dataHeader).replace("DEPTH [m]", c.subject + " [m]"), row1});
        RSdnTxtFileReader reader(nullptr, r.write("a.txt", bytes), QString(), 0.1, 1.0);
        const ReaderRun run = runReader(reader);
        ASSERT_TRUE(run.analyzed) << run.messages.lines.join("\n").toStdString();
        EXPECT_EQ(RSdnResources::targetCollectionName(run.info->primaryVar(), "dflt"), c.target);
    }
}

// A damaged file has two permitted outcomes: it is refused with at least one error message, or it
// is accepted and then read to its end.
TEST(RSdnTxtFileReader, MutatedFilesAreRefusedWithAMessageOrReadSafely)
{
    Resources r;
    r.write("cdi.csv", "\"LOCAL_CDI_ID\",\"CDI-partner\",\"Data set name\"\n\"CDI1\",\"486\",\"Cast set\"\n");
    RSdnTxtFileReader cdiReader(nullptr, r.dir.filePath("files/cdi.csv"), QString(), 0.1, 1.0);
    // Loads the table first, so that the search for CDI rows also runs on the damaged identifiers.
    cdiReader.preprocessImportFile();
    const QByteArray original = mapping + lines({stdHeader + dataHeader, row1, row2, row3});
    for (const FileMutation& m : fileMutations(original, 7101u, 60)) {
        SCOPED_TRACE(m.what.toStdString());
        RSdnTxtFileReader reader(nullptr, r.write("m.txt", m.bytes), QString(), 0.1, 1.0);
        const ReaderRun run = runReader(reader);
        if (!run.analyzed) {
            EXPECT_GT(run.messages.errorCount(), 0);
            continue;
        }
        for (const ReadStation& s : run.stations) {
            EXPECT_NE(s.core.latitude, -1e10);
            EXPECT_NE(s.core.longitude, -1e10);
        }
        // Checked for accepted files only; the reader must not stop part way, whatever the damaged
        // lines hold.
        EXPECT_TRUE(reader.isAtEnd());
        // The same bytes as a CDI table are taken or skipped, never a crash.
        const QString table = r.write("m.csv", m.bytes);
        // A local object takes the rows, so the shared csvContent stays as loaded for the
        // mutations that follow.
        RSdnCsvContent content;
        content.append(table, RSdnResources::csvMetaVarLabels);
    }
}
