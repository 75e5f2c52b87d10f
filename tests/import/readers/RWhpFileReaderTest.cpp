/*
 * Checks how WHP exchange files, both CTD and bottle, are recognised, split into stations and
 * turned into values, flags and metadata. A typical test writes a small file into a temporary
 * directory, builds a reader on it and compares the outcome of analyzeImportFile or runReader with
 * numbers worked out by hand. The label tables the readers consult are static, so a Resources
 * object must be alive before a reader analyses its file; only the whole import of the real sample
 * does without one. Later tests recompute the expected stations and columns from a real sample, or
 * feed mutated files and check that reading still reaches the end.
 */
#include "import/readers/RWhpBottleFileReader.h"
#include "import/readers/RWhpCtdFileReader.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "util/QEL.h"
#include "util/ZipDevice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileMutations.h"
#include "ReaderRun.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "import/ImportRunSupport.h"

namespace {

using QF = QELQualityFlagSet;
// Stands for a value the file marks as absent; a -999.0 field in the CTD rows below is expected to
// come back as this number.
constexpr double miss = QEL::missDOUBLE;

// Holds the awkward entries on purpose: one nested in a Group, one alias in lower case, and one
// empty alias and one empty name that must be dropped on loading.
const QByteArray settings = R"(<?xml version="1.0"?>
<Settings>
  <VarLabelSubstitutions>
    <Group><Entry alias="ctdprs [dbar]" label="CTDPRS [DBAR]"/></Group>
    <Entry alias="OXY [UMOL/KG]" label="OXYGEN [UMOL/KG]"/>
    <Entry alias="" label="X"/>
  </VarLabelSubstitutions>
  <ErrorVarLabels><Entry baseNameLabel="CFC-11" errorNameLabel="CF11ER"/></ErrorVarLabels>
  <MetaVarLabels><Entry nameLabel="EXPOCODE"/><Entry nameLabel="STNNBR"/><Entry nameLabel=""/></MetaVarLabels>
  <DescriptorVarLabels><Entry nameLabel="SAMPNO"/></DescriptorVarLabels>
</Settings>
)";

// Resources for the length of a test.
struct Resources
{
    // The tables are reached through static functions, so two living objects would share them and
    // the first one destroyed would delete them for both. Keep one alive at a time.
    explicit Resources(const QByteArray& bytes)
    {
        // dir is a member and therefore already exists when this body runs; the file has to be
        // written before the tables are loaded from it.
        const QString path = dir.filePath("whp_import_settings.xml");
        writeFile(path, bytes);
        RWhpFileReader::createWhpResources(path);
    }
    // The destructor body runs before dir is destroyed, so the settings file still exists while
    // the tables are deleted.
    ~Resources() { RWhpFileReader::deleteWhpResources(); }
    QTemporaryDir dir;
};

// A CTD reader whose target collection has folders of the test's choosing.
class CtdReader : public RWhpCtdFileReader
{
public:
    CtdReader(const QString& path, const QString& collectionDir = QString())
        : RWhpCtdFileReader(nullptr, path, QString()), base(collectionDir)
    {
    }
    // An empty base yields a null string, which stands for a reader without a collection folder;
    // otherwise the path ends in a slash so that a file name can be appended directly.
    QString commentsDirPath() const override { return base.isEmpty() ? QString() : base + "/comments/"; }
    QString cruiseReportDirPath() const override { return base.isEmpty() ? QString() : base + "/reports/"; }
    QString base;
};

// Puts a complete CTD file together. Each block passed in must end with its own newline, or the
// next block would run on in the same line.
QByteArray ctdFile(const QByteArray& headers, const QByteArray& columns, const QByteArray& rows)
{
    // NUMBER_HEADERS counts its own line as well: the nine lines of header give 10, and empty
    // headers give 1.
    const int count = headers.count('\n') + 1;
    return "CTD,20120101ABC\n# a comment line\n#another\nNUMBER_HEADERS = " + QByteArray::number(count) + "\n" + headers
        + columns + rows + "END_DATA\n";
}

// The blanks after 33RR2012 are deliberate: the cruise label is expected without them.
const QByteArray header = "EXPOCODE = 33RR2012  \nSECT_ID = P06\nSTNNBR = 12\nCASTNO = 1\nDATE = 20120115\n"
                          "TIME = 0930\nLATITUDE = -32.5\nLONGITUDE = 300.0\nDEPTH = 4000\n";
// Both lines end in a comma, yet the file counts as having six columns, not seven. CTDSAL carries
// a _FLAG_I column where the others have _FLAG_W, which selects a different flag scheme.
const QByteArray columns = "CTDPRS,CTDPRS_FLAG_W,CTDTMP,CTDTMP_FLAG_W,CTDSAL,CTDSAL_FLAG_I,\nDBAR,,ITS-90,,PSS-78,,\n";

// Returns the full path so that the call can stand inside a reader's constructor arguments. The
// directory must outlive the reader, because QTemporaryDir removes its contents when it is
// destroyed.
QString write(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    return path;
}

// A bottle reader whose target collection has folders of the test's choosing.
class BottleReader : public RWhpBottleFileReader
{
public:
    BottleReader(const QString& path, const QString& collectionDir = QString())
        : RWhpBottleFileReader(nullptr, path, QString()), base(collectionDir)
    {
    }
    QString commentsDirPath() const override { return base.isEmpty() ? QString() : base + "/comments/"; }
    QString cruiseReportDirPath() const override { return base.isEmpty() ? QString() : base + "/reports/"; }
    QString base;
};

// Looks up by bare name, without units, and with exact letter case. Metadata variables are
// skipped, and the null result is itself used by tests that expect a column to give no variable.
RImportVariable* dataVar(const RFileReader& reader, const QString& name)
{
    for (RImportVariable* v : reader.importVariables())
        if (!v->isMetaVar() && v->nameLabel() == name)
            return v;
    return nullptr;
}

} // namespace

TEST(RWhpFileReader, LoadsTheSettingsTablesAndEmptiesThemWhenMalformed)
{
    {
        // The enclosing block ends this object before the malformed settings are loaded; otherwise
        // its destructor would run after theirs and act on the same static tables.
        Resources r(settings);
        // The settings spell this alias in lower case, but it is found under its upper-case form,
        // so lookups have to use upper case.
        EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().value("CTDPRS [DBAR]"), "CTDPRS [DBAR]");
        EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().value("OXY [UMOL/KG]"), "OXYGEN [UMOL/KG]");
        // Three entries are listed: the one inside the Group counts, the one with the empty alias
        // does not, which leaves 2.
        EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().size(), 2);
        EXPECT_EQ(RWhpFileReader::errorVarLabels().value("CFC-11"), "CF11ER");
        // The names keep the order of the settings, and the empty one is gone.
        EXPECT_EQ(RWhpFileReader::metaVarLabels(), (QStringList {"EXPOCODE", "STNNBR"}));
        EXPECT_EQ(RWhpFileReader::descriptorVarLabels(), QStringList {"SAMPNO"});
        EXPECT_TRUE(RWhpFileReader::isMetaVarLabel("stnnbr"));
        EXPECT_FALSE(RWhpFileReader::isMetaVarLabel("CTDPRS"));
    }
    // The first input breaks off inside an open element, the second is an empty file. Both must
    // leave empty tables rather than entries from the previous settings.
    for (const QByteArray& bad : {QByteArray("<Settings><VarLabelSubstitutions>"), QByteArray()}) {
        Resources r(bad);
        EXPECT_TRUE(RWhpFileReader::varLabelSubstitutions().isEmpty());
        EXPECT_TRUE(RWhpFileReader::errorVarLabels().isEmpty());
        EXPECT_TRUE(RWhpFileReader::metaVarLabels().isEmpty());
        // A reader must still work with empty tables: labels are then taken as the file spells
        // them, and CTDSAL is found under its own name.
        QTemporaryDir dir;
        CtdReader reader(write(dir, "a_ct1.csv", ctdFile(header, columns, "1.0,2,10.0,2,35.0,1\n")));
        bool confirmed = false;
        ASSERT_TRUE(reader.analyzeImportFile(nullptr, true, true, true, confirmed));
        EXPECT_TRUE(dataVar(reader, "CTDSAL"));
    }
}

// Runs label and units lines through the analysis and checks, for one variable per case, which
// columns its values, flags and errors are to be read from.
TEST(RWhpFileReader, BuildsImportVariablesWithFlagAndErrorColumns)
{
    Resources r(settings);
    // Column numbers count from 0, and -1 means there is no such column. For CFC-11 at column 2
    // the error column is 3, because the settings pair it with CF11ER. In the ctdprs case the flag
    // column is the next one although it is named after CTDTMP, so position and suffix decide, not
    // the name in front of the suffix.
    const struct
    {
        QByteArray columns;
        const char* name;
        const char* units;
        int column;
        int flagColumn;
        int errorColumn;
        QF::QFSetID scheme;
    } cases[] = {
        {columns, "CTDPRS", "DBAR", 0, 1, -1, QF::WOCECTD},
        {columns, "CTDTMP", "ITS-90", 2, 3, -1, QF::WOCECTD},
        {columns, "CTDSAL", "PSS-78", 4, 5, -1, QF::GTSPP},
        {"CTDTMP,CTDPRS,CFC-11,CF11ER,OXY\nITS-90,DBAR,PMOL/KG,PMOL/KG,UMOL/KG\n", "CFC-11", "PMOL/KG", 2, -1, 3,
         QF::WOCECTD},
        {"CTDTMP,CTDPRS,CFC-11,CF11ER,OXY\nITS-90,DBAR,PMOL/KG,PMOL/KG,UMOL/KG\n", "OXYGEN", "UMOL/KG", 4, -1, -1,
         QF::WOCECTD},
        {"ctdprs,CTDTMP_FLAG_W\ndbar,\n", "CTDPRS", "DBAR", 0, 1, -1, QF::WOCECTD},
        // Outside the template's labels, too, a later ctdprs column is the primary one.
        {"OTHER,ctdprs\nC,PSI\n", "ctdprs", "PSI", 1, -1, -1, QF::WOCECTD},
        // The last column has no flag column after it.
        {"CTDPRS,CTDTMP\nDBAR,ITS-90\n", "CTDTMP", "ITS-90", 1, -1, -1, QF::WOCECTD},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        // No data rows are given: the variables follow from the label and units lines alone.
        CtdReader reader(write(dir, "a_ct1.csv", ctdFile(header, c.columns, "")));
        bool confirmed = false;
        ASSERT_TRUE(reader.analyzeImportFile(nullptr, true, true, true, confirmed)) << c.columns.constData();
        const RImportVariable* v = dataVar(reader, c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->unitLabel(), c.units) << c.name;
        EXPECT_EQ(v->infileID(), c.column) << c.name;
        // origin2 holds the flag column and origin3 the error column; infileID is the column of
        // the values themselves.
        EXPECT_EQ(v->origin2(), c.flagColumn) << c.name;
        EXPECT_EQ(v->origin3(), c.errorColumn) << c.name;
        // A variable without a flag column still gets a scheme, WOCECTD in this reader.
        EXPECT_EQ(v->qfSet().setID(), c.scheme) << c.name;
        // Flag and error columns give no variables; ctdprs is primary wherever it stands.
        EXPECT_FALSE(dataVar(reader, "CF11ER"));
        EXPECT_FALSE(dataVar(reader, "CTDPRS_FLAG_W"));
        // Upper case is needed for the comparison because ctdprs with PSI matches no alias and
        // keeps its spelling from the file.
        EXPECT_EQ(reader.collectionInfoFromImportFile()->primaryVar()->nameLabel().toUpper(), "CTDPRS")
            << c.columns.constData();
    }
    // For a _FLAG_W label the second argument decides between the bottle and the CTD scheme. A
    // _flag_i label gives GTSPP even with 18, the value that selects WOCEBOTTLE above, and also in
    // lower case.
    EXPECT_EQ(RWhpFileReader::whpQfSchemaID("X_FLAG_W", 18), QF::WOCEBOTTLE);
    EXPECT_EQ(RWhpFileReader::whpQfSchemaID("X_FLAG_W", 19), QF::WOCECTD);
    EXPECT_EQ(RWhpFileReader::whpQfSchemaID("x_flag_i", 18), QF::GTSPP);
}

TEST(RWhpCtdFileReader, RefusesFilesThatAreNotCtdExchangeFiles)
{
    // The braces matter: with empty parentheses this line would declare a function and no tables
    // would be set up.
    Resources r(QByteArray {});
    // The first word of the first line decides, and a blank first line is not skipped to reach it.
    // The third case passes that check but ends before any label line.
    const struct
    {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"BOTTLE,2012\nNUMBER_HEADERS = 1\n", "Not a WHP CTD exchange file."},
        {"\nCTD\n", "Not a WHP CTD exchange file."},
        {"CTD,2012\n# only comments\n", "Unexpected end of file."},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        CtdReader reader(write(dir, "x.csv", c.bytes));
        RMessageList messages;
        bool confirmed = false;
        EXPECT_FALSE(reader.analyzeImportFile(&messages, true, true, true, confirmed));
        EXPECT_TRUE(messages.lines.join('\n').contains(c.message)) << messages.lines.join('\n').toStdString();
    }
    // Constructing a reader on a path that does not exist is allowed; the failure shows up as a
    // message from the analysis.
    CtdReader missing(QStringLiteral("/nonexistent/x_ct1.csv"));
    RMessageList messages;
    bool confirmed = false;
    EXPECT_FALSE(missing.analyzeImportFile(&messages, true, true, true, confirmed));
    EXPECT_TRUE(messages.lines.join('\n').contains("File could not be opened."));
}

TEST(RWhpCtdFileReader, ReadsTheOneStationOfAFile)
{
    Resources r(QByteArray {});
    QTemporaryDir dir;
    // Four rows give three samples. The row of -999.0 stays as a sample of missing values, the row
    // with three fields is dropped with a message, and the quoted 3.0 is read as a number.
    const QByteArray rows = "-999.0,9,-999.0,9,-999.0,9\n"
                            "1.0,2,10.5,2,35.1,1\n"
                            "2.0,2,10.4\n"
                            "\"3.0\",2,10.3,3,35.2,4\n";
    const QString path = write(dir, "a_ct1.csv", ctdFile(header, columns, rows));
    // Files beside the data decide what counts as a cruise report: a .pdf and a name ending in
    // _do.txt do, a plain .txt does not.
    write(dir, "report.pdf", "pdf");
    write(dir, "b_do.txt", "text");
    write(dir, "notes.txt", "not a report");
    // The link has a report's name but must not be followed; otherwise the contents of notes.txt
    // would end up among the reports.
    QFile::link(dir.filePath("notes.txt"), dir.filePath("linked.pdf"));
    const QString target = dir.filePath("collection");
    CtdReader reader(path, target);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.prepared);
    ASSERT_EQ(run.stations.size(), 1u);
    const ReadStation& s = run.stations[0];
    // This is 2 although the value vectors below hold three entries, so it must not be taken for
    // their length.
    EXPECT_EQ(s.returned, 2);
    // The label is the section, an underscore and the EXPOCODE without its trailing blanks.
    EXPECT_EQ(s.core.cruise, "P06_33RR2012");
    EXPECT_EQ(s.core.station, "12");
    EXPECT_EQ(s.core.type, "C");
    // The CTD reader hands the longitude on as written, while the bottle reader turns 300 into
    // -60.
    EXPECT_EQ(s.core.longitude, 300.0);
    EXPECT_EQ(s.core.latitude, -32.5);
    EXPECT_EQ(s.core.year, 2012);
    EXPECT_EQ(s.core.month, 1);
    EXPECT_EQ(s.core.day, 15);
    EXPECT_EQ(s.core.hour, 9);
    EXPECT_EQ(s.core.minute, 30);
    EXPECT_EQ(s.core.second, 0);

    const int pressure = run.dataIndex("CTDPRS [DBAR]");
    const int salinity = run.dataIndex("CTDSAL [PSS-78]");
    // A label that is not found would give a negative index, and the cast to size_t below would
    // turn that into a huge one; hence the fatal checks.
    ASSERT_GE(pressure, 0);
    ASSERT_GE(salinity, 0);
    EXPECT_EQ(s.values[size_t(pressure)], (std::vector<double> {miss, 1.0, 3.0}));
    EXPECT_EQ(s.values[size_t(salinity)], (std::vector<double> {miss, 35.1, 35.2}));
    // Salinity flags come in the GTSPP scheme and are mapped to the target's.
    const QELVariable* salinityVar = run.info->dataVar(salinity);
    // Index 1 is the 1.0 dbar row with flag 1. Index 2 is the 3.0 dbar row with flag 4, since the
    // short row between them left no sample.
    EXPECT_EQ(s.flags[size_t(salinity)][1], QELQualityFlagSet(QF::GTSPP).mapTo('1', salinityVar->qfSet().setID()));
    EXPECT_EQ(s.flags[size_t(salinity)][2], QELQualityFlagSet(QF::GTSPP).mapTo('4', salinityVar->qfSet().setID()));
    EXPECT_TRUE(run.messages.lines.join('\n').contains("Not enough columns 3 / 6 (line="));

    // Lines before the labels went to the comments file; regular reports were copied once.
    EXPECT_EQ(fileBytes(target + "/comments/a_ct1.txt"),
              "CTD,20120101ABC\n# a comment line\n#another\nNUMBER_HEADERS = 10\n" + header);
    EXPECT_EQ(fileBytes(target + "/reports/report.pdf"), "pdf");
    EXPECT_EQ(fileBytes(target + "/reports/b_do.txt"), "text");
    EXPECT_FALSE(QFileInfo::exists(target + "/reports/linked.pdf"));
    EXPECT_FALSE(QFileInfo::exists(target + "/reports/notes.txt"));
    const int reports = run.info->metaVarIndexOf(QELVariable::METACRUISEREPORTLINK);
    const int comments = run.info->metaVarIndexOf(QELVariable::METACOMMENTSLINK);
    ASSERT_GE(reports, 0);
    ASSERT_GE(comments, 0);
    // The names are listed in alphabetical order and joined by a bar, whatever the order in which
    // the files were created.
    EXPECT_EQ(s.meta[reports], "b_do.txt | report.pdf");
    EXPECT_EQ(s.meta[comments], "a_ct1.txt");

    // A second file of the cruise copies nothing again.
    write(dir, "report.pdf", "changed");
    CtdReader second(path, target);
    runReader(second);
    EXPECT_EQ(fileBytes(target + "/reports/report.pdf"), "pdf");
    // Comments are treated differently from reports: the second run gets a file with a number
    // added to its name, and the first file stays.
    EXPECT_TRUE(QFileInfo::exists(target + "/comments/a_ct1(1).txt"));
}

// The data row is valid, but without header lines there is no latitude or longitude. Preparation
// succeeds, no station comes out, and the reader must still be at its end so that a loop over
// stations stops.
TEST(RWhpCtdFileReader, RejectsAStationWithoutPosition)
{
    Resources r(QByteArray {});
    QTemporaryDir dir;
    CtdReader reader(write(dir, "a_ct1.csv", ctdFile({}, columns, "1.0,2,10.5,2,35.1,1\n")));
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.prepared);
    EXPECT_TRUE(reader.headerValues().isEmpty());
    EXPECT_TRUE(run.stations.empty());
    EXPECT_TRUE(reader.isAtEnd());
}

TEST(RWhpCtdFileReader, ZippedFilesGiveOneStationPerMemberAndMutationsAreSafe)
{
    Resources r(QByteArray {});
    QTemporaryDir dir;
    QByteArray second = header;
    // Only the station number differs, so the two members can be told apart by it.
    second.replace("STNNBR = 12", "STNNBR = 13");
    const QString a = write(dir, "a_ct1.csv", ctdFile(header, columns, "1.0,2,10.5,2,35.1,1\n2.0,2,10.4,2,35.0,1\n"));
    const QString b = write(dir, "b_ct1.csv", ctdFile(second, columns, "1.0,2,11.5,2,34.1,1\n"));
    const QString zip = dir.filePath("cruise_ct1.zip");
    {
        ZipDevice device;
        ASSERT_TRUE(device.openZipFile(zip, QIODevice::WriteOnly));
        ASSERT_TRUE(device.addFile("a_ct1.csv", dir.path() + "/"));
        ASSERT_TRUE(device.addFile("b_ct1.csv", dir.path() + "/"));
        // The archive has to be closed before the importer opens it, because a zip file's
        // directory is written at its end.
        device.close();
    }
    RImporter importer(nullptr, 131);
    QList<RFileReader*> readers;
    // Returns the number of readers and fills the list with one for each member of the archive.
    ASSERT_EQ(importer.prepareUserImportFile(zip, readers), 2);
    QStringList stations;
    for (RFileReader* reader : readers) {
        const ReaderRun run = runReader(*reader);
        ASSERT_EQ(run.stations.size(), 1u);
        stations << run.stations[0].core.station;
    }
    // Sorting keeps the check independent of the order in which the members are handed out.
    stations.sort();
    EXPECT_EQ(stations, (QStringList {"12", "13"}));
    // The readers in the list belong to the caller, which has to delete them.
    qDeleteAll(readers);

    // The seed is a constant, not a random number, and m.what goes into the failure messages to
    // tell which mutation was at fault.
    int seed = 731;
    for (const FileMutation& m : fileMutations(fileBytes(a), uint32_t(seed), 30)) {
        QTemporaryDir mutated;
        CtdReader reader(write(mutated, "m_ct1.csv", m.bytes), mutated.filePath("collection"));
        const ReaderRun run = runReader(reader);
        // A damaged file may give no station at all, but a CTD file must never give more than one.
        EXPECT_LE(run.stations.size(), 1u) << m.what.toStdString();
        for (const ReadStation& s : run.stations)
            EXPECT_NE(s.core.latitude, miss) << m.what.toStdString();
        // Reading has to reach the end even for damaged input, or a caller that loops until
        // isAtEnd would not stop.
        EXPECT_TRUE(reader.isAtEnd()) << m.what.toStdString();
    }
}

// The first word is accepted in either letter case and in quotes. The last case stops after a
// single line of labels with no units line, which is too little to go on.
TEST(RWhpBottleFileReader, RecognisesBottleFilesAndTheirLabels)
{
    Resources r(QByteArray {});
    const QByteArray body = "# comment\nEXPOCODE,STNNBR,LATITUDE,LONGITUDE,CTDPRS,\n,,,,DBAR\n";
    const struct
    {
        QByteArray first;
        QByteArray body;
        const char* message; // null: accepted
    } cases[] = {
        {"BOTTLE,20120101WHOI\n", body, nullptr},
        {"bottle,20120101WHOI\n", body, nullptr},
        {"\"BOTTLE\",20120101WHOI\n", body, nullptr},
        {"CTD,20120101WHOI\n", body, "Not a WHP BOTTLE exchange file."},
        {"\n", body, "Not a WHP BOTTLE exchange file."},
        {"BOTTLE,20120101WHOI\n", "# comment\nSTNNBR,LATITUDE\n", "Unexpected end of file."},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        BottleReader reader(write(dir, "a_hy1.csv", c.first + c.body));
        RMessageList messages;
        bool confirmed = false;
        const bool ok = reader.analyzeImportFile(&messages, true, true, true, confirmed);
        EXPECT_EQ(ok, c.message == nullptr) << c.first.constData();
        if (c.message) {
            EXPECT_TRUE(messages.lines.join('\n').contains(c.message)) << messages.lines.join('\n').toStdString();
            continue;
        }
        // The trailing "," gives no empty label.
        EXPECT_EQ(reader.columnLabels(), (QStringList {"EXPOCODE", "STNNBR", "LATITUDE", "LONGITUDE", "CTDPRS"}));
        // These limits, in degrees and in hours, say how far apart rows may lie and still belong
        // to one station; the tests below depend on both.
        EXPECT_EQ(reader.stationPositionTolerance(), 10.0);
        EXPECT_EQ(reader.stationTimeTolerance(), 100.0);
        const RImportVariable* pressure = dataVar(reader, "CTDPRS");
        ASSERT_TRUE(pressure);
        EXPECT_EQ(pressure->unitLabel(), "DBAR");
        // The scheme is the bottle one even though this file has no flag column at all.
        EXPECT_EQ(pressure->qfSet().setID(), QF::WOCEBOTTLE);
    }
}

TEST(RWhpBottleFileReader, DelimitsStationsByCruiseStationTimeAndPosition)
{
    Resources r(settings);
    const QByteArray columns = "EXPOCODE,SECT_ID,STNNBR,CASTNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH,CTDPRS,CTDPRS_FLAG_W\n"
                               ",,,,,,,,METERS,DBAR,\n";
    // The row with five fields is dropped without ending the station. The last row lies 103 hours
    // after the station's first row but exactly 100 after the one before it, so with a limit of
    // 100 hours it matters that distance is not measured from the previous row.
    const QByteArray rows
        // One station: rows of one cast 3 hours and half a degree apart, fields padded with blanks.
        = "ABC123 ,  P06,  12,1,20120115, 930,-32.5,300.0,4000,  1.5,2\n"
          "ABC123,P06,12,1,20120115,1230,-32.0,300.5,4000,2.5,3\n"
          "ABC123,P06,12,1,20120115\n"
          // The same station and cast 101 hours later is another station.
          "ABC123,P06,12,1,20120119,1630,-32.0,300.5,-999,3.5,2\n"
          "END_DATA\n";
    QTemporaryDir dir;
    const QString target = dir.filePath("collection");
    BottleReader reader(write(dir, "a_hy1.csv", "BOTTLE,2012\n#c\n" + columns + rows), target);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.prepared);
    ASSERT_EQ(run.stations.size(), 2u);
    EXPECT_TRUE(reader.isAtEnd());
    const ReadStation& a = run.stations[0];
    const ReadStation& b = run.stations[1];
    EXPECT_EQ(a.returned, 2);
    EXPECT_EQ(b.returned, 1);
    for (const ReadStation* s : {&a, &b}) {
        EXPECT_EQ(s->core.cruise, "P06_ABC123");
        EXPECT_EQ(s->core.station, "12");
        EXPECT_EQ(s->core.type, "B");
    }
    // Position and time are the means of the station's rows; 300 degrees east is stored as -60.
    EXPECT_DOUBLE_EQ(a.core.longitude, -59.75);
    // Rows at -32.5 and -32.0 average to -32.25. Longitudes 300.0 and 300.5 become -60 and -59.5
    // first and then average to -59.75.
    EXPECT_DOUBLE_EQ(a.core.latitude, -32.25);
    EXPECT_EQ(a.core.day, 15);
    // The mean of 09:30, written with a leading blank instead of a zero, and 12:30 is 11:00.
    EXPECT_EQ(a.core.hour, 11);
    EXPECT_EQ(a.core.minute, 0);
    EXPECT_DOUBLE_EQ(b.core.longitude, -59.5);
    EXPECT_EQ(b.core.day, 19);
    EXPECT_EQ(b.core.hour, 16);
    EXPECT_EQ(b.core.minute, 30);

    const int pressure = run.dataIndex("CTDPRS [DBAR]");
    ASSERT_GE(pressure, 0);
    EXPECT_EQ(a.values[size_t(pressure)], (std::vector<double> {1.5, 2.5}));
    EXPECT_EQ(b.values[size_t(pressure)], std::vector<double> {3.5});
    const QF::QFSetID scheme = run.info->dataVar(pressure)->qfSet().setID();
    EXPECT_EQ(a.flags[size_t(pressure)][1], QELQualityFlagSet(QF::WOCEBOTTLE).mapTo('3', scheme));
    EXPECT_TRUE(run.messages.lines.join('\n').contains("Not enough columns 5 / 11 (line=7)"))
        << run.messages.lines.join('\n').toStdString();
    // END_DATA is a line with a single field, but it ends the data and must not be reported as a
    // row that is too short.
    EXPECT_FALSE(run.messages.lines.join('\n').contains("END_DATA"));

    const int depth = run.info->metaVarIndexOf(QELVariable::METABOTDEPTH);
    const int comments = run.info->metaVarIndexOf(QELVariable::METACOMMENTSLINK);
    if (depth >= 0) {
        EXPECT_EQ(a.meta[depth], "4000");
        // The -999 in the DEPTH column becomes an empty text, not the number itself.
        EXPECT_EQ(b.meta[depth], "");
    }
    ASSERT_GE(comments, 0);
    EXPECT_EQ(a.meta[comments], "a_hy1.txt");
    // Only what stands before the label line is kept as comments.
    EXPECT_EQ(fileBytes(target + "/comments/a_hy1.txt"), "BOTTLE,2012\n#c\n");
}

// Casts that share a station number are stations of their own, each with its own time and
// position; the label holds the cast where the file has several casts of the station. An empty
// section adds nothing to the cruise label. Flags of missing values are the file's.
TEST(RWhpBottleFileReader, CastsOfOneStationAreStationsOfTheirOwn)
{
    Resources r(settings);
    const QByteArray columns = "EXPOCODE,SECT_ID,STNNBR,CASTNO,DATE,TIME,LATITUDE,LONGITUDE,CTDPRS,CTDPRS_FLAG_W\n"
                               ",,,,,,,,DBAR,\n";
    // The two casts of station 12 lie 11 hours and one degree apart, well inside the tolerances,
    // so only the cast number separates them. Station 13 has a single cast, so its label stays
    // without one although CASTNO is 4.
    const QByteArray rows = "ABC123,P06,12,1,20120115,0930,-32.5,10.0,1.5,2\n"
                            "ABC123,P06,12,1,20120115,0930,-32.5,10.0,-999,1\n"
                            "ABC123,P06,12,2,20120115,2030,-33.5,11.0,2.5,2\n"
                            "ABC123,P06,12,2,20120115,2030,-33.5,11.0,-999,5\n"
                            "ABC123,,13,4,20120116,0100,-34.0,12.0,3.5,3\n";
    QTemporaryDir dir;
    BottleReader reader(write(dir, "a_hy1.csv", "BOTTLE,2012\n" + columns + rows), dir.filePath("collection"));
    const ReaderRun run = runReader(reader);
    ASSERT_EQ(run.stations.size(), 3u);
    const struct
    {
        const char* cruise;
        const char* station;
        const char* section;
        const char* cast;
        int hour;
        double latitude;
        QByteArray flags;
    } expected[] = {
        {"P06_ABC123", "12 cast=1", "P06", "1", 9, -32.5, "21"},
        {"P06_ABC123", "12 cast=2", "P06", "2", 20, -33.5, "25"},
        {"ABC123", "13", "", "4", 1, -34.0, "3"},
    };
    const int pressure = run.dataIndex("CTDPRS [DBAR]");
    ASSERT_GE(pressure, 0);
    const QF::QFSetID scheme = run.info->dataVar(pressure)->qfSet().setID();
    // Both stay at -1 when no metadata variable has that name, which the checks after the loop
    // catch before they are used as indexes.
    int section = -1, cast = -1;
    for (int i = 0; i < run.info->metaVarCount(); ++i) {
        section = run.info->metaVar(i)->nameLabel() == "SECT_ID" ? i : section;
        cast = run.info->metaVar(i)->nameLabel() == "CASTNO" ? i : cast;
    }
    ASSERT_GE(section, 0);
    ASSERT_GE(cast, 0);
    for (size_t i = 0; i < run.stations.size(); ++i) {
        SCOPED_TRACE(i);
        const ReadStation& s = run.stations[i];
        EXPECT_EQ(s.core.cruise, expected[i].cruise);
        EXPECT_EQ(s.core.station, expected[i].station);
        EXPECT_EQ(s.meta[section], expected[i].section);
        EXPECT_EQ(s.meta[cast], expected[i].cast);
        EXPECT_EQ(s.core.hour, expected[i].hour);
        EXPECT_DOUBLE_EQ(s.core.latitude, expected[i].latitude);
        // The expected flags are written in the file's scheme and mapped one by one to the scheme
        // of the collection's variable, because that is the form in which the reader returns them.
        QByteArray flags;
        for (char f : expected[i].flags)
            flags += QELQualityFlagSet(QF::WOCEBOTTLE).mapTo(f, scheme);
        // Flags 1 and 5 belong to samples whose pressure is -999; they must come through and not
        // be replaced by a flag for missing data.
        EXPECT_EQ(s.flags[size_t(pressure)], flags);
    }
}

TEST(RWhpCtdFileReader, AnEmptySectionGivesTheExpocodeAlone)
{
    Resources r(QByteArray {});
    QTemporaryDir dir;
    QByteArray empty = header;
    // The line stays and only its value goes, so the number of header lines in the file remains
    // right. The label must then have no leading underscore.
    empty.replace("SECT_ID = P06", "SECT_ID =");
    CtdReader reader(write(dir, "a_ct1.csv", ctdFile(empty, columns, "1.0,2,10.5,2,35.1,1\n")));
    const ReaderRun run = runReader(reader);
    ASSERT_EQ(run.stations.size(), 1u);
    EXPECT_EQ(run.stations[0].core.cruise, "33RR2012");
    EXPECT_EQ(run.stations[0].core.station, "12");
}

// Besides lacking a section column, this file stops after its last row without END_DATA, and the
// row must still be read.
TEST(RWhpBottleFileReader, CruiseIsTheExpocodeAloneWithoutSectionColumn)
{
    Resources r(QByteArray {});
    QTemporaryDir dir;
    BottleReader reader(write(dir, "a_hy1.csv",
                              "BOTTLE,2012\nEXPOCODE,STNNBR,DATE,TIME,LATITUDE,LONGITUDE,CTDPRS\n,,,,,,DBAR\n"
                              "ABC123,7,20120115,0930,10,20,5\n"));
    const ReaderRun run = runReader(reader);
    ASSERT_EQ(run.stations.size(), 1u);
    EXPECT_EQ(run.stations[0].core.cruise, "ABC123");
    EXPECT_EQ(run.stations[0].core.longitude, 20.0);
    EXPECT_EQ(run.stations[0].core.hour, 9);
    EXPECT_EQ(run.stations[0].core.minute, 30);
    // The station's time is the mean of its rows' times, exact to well below a second.
    EXPECT_NEAR(run.stations[0].core.second, 0, 1e-3);
}

TEST(RWhpBottleFileReader, ImportsTheRealSampleStationByStation)
{
    Resources r(settings);
    const QString path = sharedDataDir() + "samples/whp/btl_time_span.csv";
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // The test's own reading of the file: rows after the label and units lines.
    const QStringList lines = QString::fromUtf8(fileBytes(path)).split('\n');
    int labelLine = 0;
    while (labelLine < lines.size() && !lines[labelLine].startsWith("EXPOCODE"))
        ++labelLine;
    ASSERT_LT(labelLine, lines.size());
    const QStringList labels = lines[labelLine].split(',');
    std::vector<QStringList> rows;
    // Starts after the label and units lines. Lines with too few fields, such as END_DATA and the
    // empty text after the last newline, drop out by their length.
    for (int i = labelLine + 2; i < lines.size(); ++i) {
        QStringList fields = lines[i].split(',');
        if (fields.size() < labels.size())
            continue;
        for (QString& f : fields)
            f = f.trimmed();
        rows.push_back(fields);
    }
    ASSERT_FALSE(rows.empty());
    const auto col = [&labels](const char* name) { return int(labels.indexOf(name)); };
    const int sect = col("SECT_ID"), expo = col("EXPOCODE"), stn = col("STNNBR"), lat = col("LATITUDE"),
              lon = col("LONGITUDE"), date = col("DATE"), time = col("TIME"), prs = col("CTDPRS"),
              btl = col("BTLNBR");
    // TIME is read as hhmm: 930 gives 930 / 100 = 9 hours and 930 % 100 = 30 minutes. The result
    // is in hours so that it can be compared with the 100-hour limit.
    const auto hours = [&](const QStringList& row) {
        const QDateTime t(QDate::fromString(row[date], "yyyyMMdd"),
                          QTime(row[time].toInt() / 100, row[time].toInt() % 100), Qt::UTC);
        return t.toSecsSinceEpoch() / 3600.0;
    };
    // Brings longitudes into the range from -90 up to, but not including, 270: 300 becomes -60,
    // 270 becomes -90 and -100 becomes 260. Distances are then taken on this scale.
    const auto longitude = [&](const QStringList& row) {
        const double v = row[lon].toDouble();
        return v >= 270 ? v - 360 : v < -90 ? v + 360 : v;
    };
    int expectedStations = 0;
    size_t firstStationRows = 0;
    for (size_t i = 0, start = 0; i < rows.size(); ++i) {
        const QStringList& s = rows[start];
        const QStringList& row = rows[i];
        // Each row is compared with the first row of the current station, not with the row before
        // it, so a slow drift cannot stretch a station beyond the limits. CASTNO takes no part in
        // this count.
        const bool same = i > 0 && row[sect] == s[sect] && row[expo] == s[expo] && row[stn] == s[stn]
            && std::fabs(hours(row) - hours(s)) <= 100 && std::fabs(row[lat].toDouble() - s[lat].toDouble()) <= 10
            && std::fabs(longitude(row) - longitude(s)) <= 10;
        if (!same) {
            ++expectedStations;
            start = i;
        }
        // The first station begins at row 0, so the last index seen while the count is 1, plus
        // one, is its number of rows.
        if (expectedStations == 1)
            firstStationRows = i + 1;
    }

    QTemporaryDir dir;
    BottleReader reader(path, dir.filePath("collection"));
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.prepared);
    ASSERT_EQ(int(run.stations.size()), expectedStations);
    const ReadStation& first = run.stations[0];
    EXPECT_EQ(first.core.cruise, rows[0][sect] + "_" + rows[0][expo]);
    EXPECT_EQ(first.core.station, rows[0][stn]);
    const int pressure = run.dataIndex("CTDPRS [DBAR]");
    const int bottle = run.dataIndex("BTLNBR");
    ASSERT_GE(pressure, 0);
    ASSERT_GE(bottle, 0);
    const QF::QFSetID bottleScheme = run.info->dataVar(bottle)->qfSet().setID();
    std::vector<double> pressures;
    QStringList bottles;
    QByteArray bottleFlags;
    for (size_t i = 0; i < firstStationRows; ++i) {
        pressures.push_back(rows[i][prs].toDouble());
        bottles.append(rows[i][btl]);
        // The flags of BTLNBR are taken from the column directly to its right.
        bottleFlags.append(QELQualityFlagSet(QF::WOCEBOTTLE).mapTo(rows[i][btl + 1].at(0).toLatin1(), bottleScheme));
    }
    EXPECT_EQ(first.values[size_t(pressure)], pressures);
    // Bottle numbers are texts of the template, with their own flag column.
    EXPECT_EQ(run.texts[0][size_t(bottle)], bottles);
    EXPECT_EQ(first.flags[size_t(bottle)], bottleFlags);
}

// The real sample imported whole into a new collection with the installed settings: every data
// variable named after a column holds that column's fields row by row, with the flags of its
// "_FLAG_W" column. The collection keeps the samples in the order of their pressures, so both
// sides are compared as sorted rows.
TEST(RWhpBottleFileReader, TheRealSampleImportsWholeColumnByColumn)
{
    const QString sample = sharedDataDir() + "samples/whp/btl_time_span.csv";
    // Carriage returns are removed first; otherwise the last label and unit and the comparison
    // with END_DATA would not match in a file with Windows line ends.
    const QStringList lines = QString::fromUtf8(fileBytes(sample)).remove('\r').split('\n');
    int labelLine = 0;
    while (labelLine < lines.size() && !lines[labelLine].startsWith("EXPOCODE"))
        ++labelLine;
    ASSERT_LT(labelLine + 1, lines.size());
    const QStringList labels = lines[labelLine].split(',');
    const QStringList units = lines[labelLine + 1].split(',');
    std::vector<QStringList> rows;
    for (int i = labelLine + 2; i < lines.size() && lines[i] != "END_DATA"; ++i) {
        QStringList fields = lines[i].split(',');
        for (QString& f : fields)
            f = f.trimmed();
        if (fields.size() == labels.size())
            rows.push_back(fields);
    }
    ASSERT_FALSE(rows.empty());

    QTemporaryDir dir;
    const QString path = dir.filePath("btl_time_span_hy1.csv");
    // The sample is imported from a copy, so anything the import writes beside its input lands in
    // the temporary directory and not among the shared samples.
    ASSERT_TRUE(QFile::copy(sample, path));
    runtest::RunWindow win;
    win.batch = true;
    {
        RImporter importer(&win, RImporter::WhpBottleAction);
        importer.importData(path);
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* made = win.manager.collection();
    // The sample is expected to form one station, which is why reading station 0 is enough to get
    // every row.
    ASSERT_EQ(made->stationCount(), 1);
    RStation st(made, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_EQ(st.sampleCount(), int(rows.size()));
    // The data variables that are columns of the file, by name and units.
    std::vector<std::pair<int, const QELVariable*>> columns;
    // Units must match as well as the name, so variables the collection has from elsewhere are
    // left out. value(c) gives an empty text where the units line is shorter than the labels.
    for (int d = 0; d < made->dataVarCount(); ++d) {
        const QELVariable* v = made->dataVar(d);
        for (int c = 0; c < labels.size(); ++c)
            if (v->nameLabel() == labels[c] && v->unitLabel() == units.value(c).trimmed())
                columns.emplace_back(c, v);
    }
    QStringList named;
    for (const auto& [c, v] : columns)
        named << labels[c];
    // Guards the comparison below: with no matched columns both sides would be empty rows and
    // agree without testing anything.
    EXPECT_TRUE(named.contains("CTDPRS") && named.contains("BTLNBR")) << named.join(", ").toStdString();
    const QF bottle(QF::WOCEBOTTLE);
    std::vector<QStringList> theirs, ours;
    for (const QStringList& row : rows) {
        QStringList r;
        for (const auto& [c, v] : columns) {
            const QString& field = row[c];
            // A text in a numeric column (the cruise's codes) is no value.
            bool number = false;
            const float x = field.toFloat(&number);
            // For a numeric variable an empty field, a text or -999 counts as missing; for a text
            // variable only an empty field does, so a text of -999 would be kept.
            const bool missing = field.isEmpty() || (v->isNumeric() && (!number || x == -999));
            r << (missing ? QString() : v->isNumeric() ? QString::number(x, 'g', 9) : field);
            // The flag column is looked up by its full name here. A missing value gets an empty
            // flag on this side and below, so flags are compared only where there is a value.
            const int flagColumn = labels.indexOf(labels[c] + "_FLAG_W");
            r << (missing || flagColumn < 0
                      ? QString()
                      : QString(QChar(bottle.mapTo(row[flagColumn].at(0).toLatin1(), v->qfSet().setID()))));
        }
        theirs.push_back(r);
    }
    for (int k = 0; k < st.sampleCount(); ++k) {
        QStringList r;
        for (const auto& [c, v] : columns) {
            char flag = 0;
            QString value;
            if (v->isNumeric()) {
                const double x = st.value(v, k, &flag);
                // Both sides go through float and are printed with 9 significant digits, enough to
                // tell any two floats apart, so rounding in double cannot cause a false
                // difference.
                value = x == miss ? QString() : QString::number(float(x), 'g', 9);
            } else {
                value = st.stringValue(v, k, &flag);
            }
            r << value
              << (value.isEmpty() || labels.indexOf(labels[c] + "_FLAG_W") < 0 ? QString() : QString(QChar(flag)));
        }
        ours.push_back(r);
    }
    std::sort(theirs.begin(), theirs.end());
    std::sort(ours.begin(), ours.end());
    // Indexing theirs by the length of ours is in range because the sample count was checked
    // against the number of rows above.
    for (size_t k = 0; k < ours.size(); ++k)
        EXPECT_EQ(ours[k].join('|').toStdString(), theirs[k].join('|').toStdString()) << named.join('|').toStdString();
    win.manager.closeCollection(true, true);
}

TEST(RWhpBottleFileReader, MutatedSamplesAreRefusedOrReadSafely)
{
    Resources r(settings);
    const QByteArray bytes = fileBytes(sharedDataDir() + "samples/whp/btl_time_span.csv");
    // Without this check an unreadable sample would leave only mutations of empty input to test.
    ASSERT_FALSE(bytes.isEmpty());
    for (const FileMutation& m : fileMutations(bytes, 1307u, 30)) {
        QTemporaryDir dir;
        BottleReader reader(write(dir, "m_hy1.csv", m.bytes), dir.filePath("collection"));
        const ReaderRun run = runReader(reader);
        // A refusal is a valid outcome, but it must come with at least one message; a file that is
        // accepted must give only stations with a latitude and be read to its end.
        if (!run.analyzed) {
            EXPECT_FALSE(run.messages.lines.isEmpty()) << m.what.toStdString();
            continue;
        }
        for (const ReadStation& s : run.stations)
            EXPECT_NE(s.core.latitude, miss) << m.what.toStdString();
        EXPECT_TRUE(reader.isAtEnd()) << m.what.toStdString();
    }
}
