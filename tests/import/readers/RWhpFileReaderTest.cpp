#include "import/readers/RWhpCtdFileReader.h"

#include "collection/QEL.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "util/ZipDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileMutations.h"
#include "ReaderRun.h"
#include "TestFiles.h"
#include "TestPaths.h"

namespace {

using QF = QELQualityFlagSet;
constexpr double miss = QEL::missDOUBLE;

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
    explicit Resources(const QByteArray& bytes)
    {
        const QString path = dir.filePath("whp_import_settings.xml");
        writeFile(path, bytes);
        RWhpFileReader::createWhpResources(path);
    }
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
    QString commentsDirPath() const override { return base.isEmpty() ? QString() : base + "/comments/"; }
    QString cruiseReportDirPath() const override { return base.isEmpty() ? QString() : base + "/reports/"; }
    QString base;
};

QByteArray ctdFile(const QByteArray& headers, const QByteArray& columns, const QByteArray& rows)
{
    const int count = headers.count('\n') + 1;
    return "CTD,20120101ABC\n# a comment line\n#another\nNUMBER_HEADERS = " + QByteArray::number(count) + "\n" + headers
        + columns + rows + "END_DATA\n";
}

const QByteArray header = "EXPOCODE = 33RR2012  \nSECT_ID = P06\nSTNNBR = 12\nCASTNO = 1\nDATE = 20120115\n"
                          "TIME = 0930\nLATITUDE = -32.5\nLONGITUDE = 300.0\nDEPTH = 4000\n";
const QByteArray columns = "CTDPRS,CTDPRS_FLAG_W,CTDTMP,CTDTMP_FLAG_W,CTDSAL,CTDSAL_FLAG_I,\nDBAR,,ITS-90,,PSS-78,,\n";

QString write(QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    writeFile(path, bytes);
    return path;
}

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
        Resources r(settings);
        EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().value("CTDPRS [DBAR]"), "CTDPRS [DBAR]");
        EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().value("OXY [UMOL/KG]"), "OXYGEN [UMOL/KG]");
        EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().size(), 2);
        EXPECT_EQ(RWhpFileReader::errorVarLabels().value("CFC-11"), "CF11ER");
        EXPECT_EQ(RWhpFileReader::metaVarLabels(), (QStringList {"EXPOCODE", "STNNBR"}));
        EXPECT_EQ(RWhpFileReader::descriptorVarLabels(), QStringList {"SAMPNO"});
        EXPECT_TRUE(RWhpFileReader::isMetaVarLabel("stnnbr"));
        EXPECT_FALSE(RWhpFileReader::isMetaVarLabel("CTDPRS"));
    }
    for (const QByteArray& bad : {QByteArray("<Settings><VarLabelSubstitutions>"), QByteArray()}) {
        Resources r(bad);
        EXPECT_TRUE(RWhpFileReader::varLabelSubstitutions().isEmpty());
        EXPECT_TRUE(RWhpFileReader::errorVarLabels().isEmpty());
        EXPECT_TRUE(RWhpFileReader::metaVarLabels().isEmpty());
        QTemporaryDir dir;
        CtdReader reader(write(dir, "a_ct1.csv", ctdFile(header, columns, "1.0,2,10.0,2,35.0,1\n")));
        bool confirmed = false;
        ASSERT_TRUE(reader.analyzeImportFile(nullptr, true, true, true, confirmed));
        EXPECT_TRUE(dataVar(reader, "CTDSAL"));
    }
}

TEST(RWhpFileReader, BuildsImportVariablesWithFlagAndErrorColumns)
{
    Resources r(settings);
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
        CtdReader reader(write(dir, "a_ct1.csv", ctdFile(header, c.columns, "")));
        bool confirmed = false;
        ASSERT_TRUE(reader.analyzeImportFile(nullptr, true, true, true, confirmed)) << c.columns.constData();
        const RImportVariable* v = dataVar(reader, c.name);
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(v->unitLabel(), c.units) << c.name;
        EXPECT_EQ(v->infileID(), c.column) << c.name;
        EXPECT_EQ(v->origin2(), c.flagColumn) << c.name;
        EXPECT_EQ(v->origin3(), c.errorColumn) << c.name;
        EXPECT_EQ(v->qfSet().setID(), c.scheme) << c.name;
        // Flag and error columns give no variables; ctdprs is primary wherever it stands.
        EXPECT_FALSE(dataVar(reader, "CF11ER"));
        EXPECT_FALSE(dataVar(reader, "CTDPRS_FLAG_W"));
        EXPECT_EQ(reader.collectionInfoFromImportFile()->primaryVar()->nameLabel().toUpper(), "CTDPRS")
            << c.columns.constData();
    }
    EXPECT_EQ(RWhpFileReader::whpQfSchemaID("X_FLAG_W", 18), QF::WOCEBOTTLE);
    EXPECT_EQ(RWhpFileReader::whpQfSchemaID("X_FLAG_W", 19), QF::WOCECTD);
    EXPECT_EQ(RWhpFileReader::whpQfSchemaID("x_flag_i", 18), QF::GTSPP);
}

TEST(RWhpCtdFileReader, RefusesFilesThatAreNotCtdExchangeFiles)
{
    Resources r(QByteArray {});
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
    const QByteArray rows = "-999.0,9,-999.0,9,-999.0,9\n"
                            "1.0,2,10.5,2,35.1,1\n"
                            "2.0,2,10.4\n"
                            "\"3.0\",2,10.3,3,35.2,4\n";
    const QString path = write(dir, "a_ct1.csv", ctdFile(header, columns, rows));
    write(dir, "report.pdf", "pdf");
    write(dir, "b_do.txt", "text");
    write(dir, "notes.txt", "not a report");
    QFile::link(dir.filePath("notes.txt"), dir.filePath("linked.pdf"));
    const QString target = dir.filePath("collection");
    CtdReader reader(path, target);
    const ReaderRun run = runReader(reader);
    ASSERT_TRUE(run.prepared);
    ASSERT_EQ(run.stations.size(), 1u);
    const ReadStation& s = run.stations[0];
    EXPECT_EQ(s.returned, 2);
    EXPECT_EQ(s.core.cruise, "P06_33RR2012");
    EXPECT_EQ(s.core.station, "12");
    EXPECT_EQ(s.core.type, "C");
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
    ASSERT_GE(pressure, 0);
    ASSERT_GE(salinity, 0);
    EXPECT_EQ(s.values[size_t(pressure)], (std::vector<double> {miss, 1.0, 3.0}));
    EXPECT_EQ(s.values[size_t(salinity)], (std::vector<double> {miss, 35.1, 35.2}));
    // Salinity flags come in the GTSPP scheme and are mapped to the target's.
    const QELVariable* salinityVar = run.info->dataVar(salinity);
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
    EXPECT_EQ(s.meta[reports], "b_do.txt | report.pdf");
    EXPECT_EQ(s.meta[comments], "a_ct1.txt");

    // A second file of the cruise copies nothing again.
    write(dir, "report.pdf", "changed");
    CtdReader second(path, target);
    runReader(second);
    EXPECT_EQ(fileBytes(target + "/reports/report.pdf"), "pdf");
    EXPECT_TRUE(QFileInfo::exists(target + "/comments/a_ct1(1).txt"));
}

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
    second.replace("STNNBR = 12", "STNNBR = 13");
    const QString a = write(dir, "a_ct1.csv", ctdFile(header, columns, "1.0,2,10.5,2,35.1,1\n2.0,2,10.4,2,35.0,1\n"));
    const QString b = write(dir, "b_ct1.csv", ctdFile(second, columns, "1.0,2,11.5,2,34.1,1\n"));
    const QString zip = dir.filePath("cruise_ct1.zip");
    {
        ZipDevice device;
        ASSERT_TRUE(device.openZipFile(zip, QIODevice::WriteOnly));
        ASSERT_TRUE(device.addFile("a_ct1.csv", dir.path() + "/"));
        ASSERT_TRUE(device.addFile("b_ct1.csv", dir.path() + "/"));
        device.close();
    }
    RImporter importer(nullptr, 131);
    QList<RFileReader*> readers;
    ASSERT_EQ(importer.prepareUserImportFile(zip, readers), 2);
    QStringList stations;
    for (RFileReader* reader : readers) {
        const ReaderRun run = runReader(*reader);
        ASSERT_EQ(run.stations.size(), 1u);
        stations << run.stations[0].core.station;
    }
    stations.sort();
    EXPECT_EQ(stations, (QStringList {"12", "13"}));
    qDeleteAll(readers);

    int seed = 731;
    for (const FileMutation& m : fileMutations(fileBytes(a), uint32_t(seed), 30)) {
        QTemporaryDir mutated;
        CtdReader reader(write(mutated, "m_ct1.csv", m.bytes), mutated.filePath("collection"));
        const ReaderRun run = runReader(reader);
        EXPECT_LE(run.stations.size(), 1u) << m.what.toStdString();
        for (const ReadStation& s : run.stations)
            EXPECT_NE(s.core.latitude, miss) << m.what.toStdString();
        EXPECT_TRUE(reader.isAtEnd()) << m.what.toStdString();
    }
}
