/*
 * Exports one sample as an HTML page with its information files in a zip archive, and checks the
 * archive with the unzip command, which must be installed. The fixture fills one station with
 * values, flags and information strings chosen to differ at sample 5, adds an interpolated
 * variable and loads the station into the collection's work station, from which the export takes
 * its values. The tests rebuild the expected page piece by piece and compare it as a whole, or
 * look for single table rows, and they also check that no working files stay behind.
 */
#include "collops/RCollection.h"

#include "TestFiles.h"
#include "collops/RStation.h"
#include "derived/DerivedFixture.h"
#include "derived/RDrvdVariable.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace derived;

namespace {

// Runs a program to its end, waiting at most 60 seconds, and returns its standard output. The exit
// code is handed out only when the caller asks for it.
QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// The entry names as unzip lists them after testing the archive, sorted.
QStringList entries(const QString& zip)
{
    // A failed archive test returns a marker text that equals no expected entry list, so the
    // comparison in the test fails and shows the reason.
    int code = -1;
    run("unzip", {"-tq", zip}, &code);
    if (code != 0)
        return {"<unzip -t failed>"};
    // With -Z1 unzip prints bare names, one on each line. Sorting them makes the comparison
    // independent of the order in which the entries were stored.
    QStringList names = QString::fromUtf8(run("unzip", {"-Z1", zip})).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// Returns the content of one entry; with -p unzip writes the bare file data without headings.
QByteArray entry(const QString& zip, const QString& name)
{
    return run("unzip", {"-p", zip, name});
}

// The full page is compared text for text, so this style block and the pieces below must follow
// the exporter's output down to blanks and line breaks.
const QString style = "<style type=\"text/css\">\nbody { margin: 6px; font-family: Verdana, Arial, sans-serif; }\n"
                      "h2, h3 { color:#4070AA; }\nth { text-align: left; }\n"
                      "td, th { padding: 2px 6px 2px 6px; font-size: 12px; }\n"
                      "tr:nth-child(even) { background-color: #f4f4f4; }\n</style>\n";
const QString tableEnd = "</table>\n</p><br>\n\n";

// The start of a page up to the body. The sample page and the description page of a derived
// variable share it and differ in the title.
QString headPiece(const QString& title)
{
    return "<!DOCTYPE html>\n<html>\n\n<head>\n<title>#" + title + "</title>\n" + style + "</head>\n\n<body>\n\n";
}

// A QELCF6 station of eleven samples: a temperature with a linked information file at sample 5,
// a salinity whose information string points out of the misc directory,, and an interpolated
// oxygen that fills the gap at sample 5; its name has a blank.
class RCollectionSamplePageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RCollection* coll = c.coll.get();
        RStation st(coll, 100);
        const int n = 11;
        st.initializeMetaVars();
        st.setMetaValue(QELVariable::METACRUISE, QStringLiteral("C1"), '0');
        st.setMetaValue(QELVariable::METASTATION, QStringLiteral("7"), '0');
        st.setMetaValue(QELVariable::METATYPE, QStringLiteral("B"), '0');
        st.setMetaValue(QELVariable::METALONGITUDE, 350.0, '0');
        st.setMetaValue(QELVariable::METALATITUDE, 45.5, '0');
        std::vector<double> depth, temperature, salinity, oxygen;
        for (int i = 0; i < n; ++i) {
            depth.push_back(10.0 * i);
            temperature.push_back(5.0 + i);
            salinity.push_back(35.0 + 0.1 * i);
            // The gap at sample 5 is what the interpolation has to fill. Its neighbours at depths
            // 40 and 60 hold 81 and 121, so the line between them gives 101 at depth 50. The first
            // and last samples are missing as well.
            oxygen.push_back(i == 0 || i == 5 || i == 10 ? miss : 2 * depth.back() + 1);
        }
        // Positions match the variable indexes used below; the empty second column leaves that
        // variable without values.
        const std::vector<std::vector<double>> columns = {depth, {}, temperature, salinity, oxygen};
        QStringList empty;
        for (int i = 0; i < n; ++i)
            empty << QString();
        for (int k = 0; k < VarCount; ++k) {
            std::vector<double> values = k < int(columns.size()) ? columns[k] : std::vector<double>();
            // Variables without a column, or beyond the end of the list, are filled up with the
            // missing value, so every numeric variable is set for all eleven samples.
            values.resize(n, miss);
            QByteArray flags(n, '0');
            // A flag other than 0 at sample 5 lets the page test see that the stored flag reaches
            // the QF column.
            if (k == Temperature)
                flags[5] = '1';
            if (k == Label)
                ASSERT_EQ(st.setStringValues(coll->dataVar(k), n, empty, flags.data()), QEL::NoErr);
            else
                ASSERT_EQ(st.setRawValues(coll->dataVar(k), n, values.data(), flags.data()), QEL::NoErr);
        }
        QStringList infos = empty, outside = empty;
        // Only sample 5 gets information strings. The file name contains a blank, which must be
        // encoded in the link but kept in the archive.
        infos[5] = "lf:infos/t 1.txt";
        outside[5] = "lf:../../y";
        ASSERT_EQ(st.setInfoStringValues(coll->dataVar(Temperature), n, infos), QEL::NoErr);
        ASSERT_EQ(st.setInfoStringValues(coll->dataVar(Salinity), n, outside), QEL::NoErr);
        ASSERT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        ASSERT_TRUE(writeFile(coll->miscDir() + "infos/t 1.txt", "about the temperature\n"));
        ASSERT_TRUE(writeFile(dir.filePath("y"), "outside\n"));

        QEL::Status status = QEL::NoErr;
        QString message;
        // The constructor reports failure through status and message, so status has to be checked
        // before the variable is appended to the set.
        interpolated = new RDrvdVariable(status, message, coll, QStringLiteral("Interpolated Oxygen"), QString(),
                                         DRVDVART::INTERPOLATEDVAR, 3, {Depth, Oxygen}, {0}, {}, {}, nullptr);
        ASSERT_EQ(status, QEL::NoErr);
        c.set.appendVar(interpolated, QEL::missINT32);
        // exportSampleDataAsHtml takes a sample index but no station. The station must therefore
        // be loaded into the shared work station before a test calls it.
        ASSERT_EQ(coll->station()->readData(st.stationID()), QEL::NoErr);
    }

    QTemporaryDir dir;
    DerivedCollection c {QStringLiteral("Samples"), QELQualityFlagSet::QEL, QELCF6};
    RDrvdVariable* interpolated = nullptr;
};

} // namespace

TEST_F(RCollectionSamplePageTest, PageAndInformationFilesInANewArchive)
{
    RCollection* coll = c.coll.get();
    RStation* st = coll->station();
    const QString zip = dir.filePath("out/page.zip");
    QDir().mkpath(dir.filePath("out"));
    // The old content is not even a zip archive, so the export cannot succeed by adding entries to
    // it.
    ASSERT_TRUE(writeFile(zip, "an older archive"));
    // 4711 belongs to no variable of the collection and must be passed over without a row or a
    // failure. The other rows appear in the order of this list, not in that of the collection.
    const QList<int> ids = {Temperature, 4711, interpolated->varID(), Salinity};
    ASSERT_TRUE(coll->exportSampleDataAsHtml(5, "S1", zip, ids, QString()));

    // Replaced, not extended; the working directory is gone.
    EXPECT_EQ(entries(zip), QStringList({"infos/Interpolated_Oxygen.html", "infos/t 1.txt", "sample_data_S1.html"}));
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"page.zip"});
    // The parameter that switched the descriptions on is back.
    EXPECT_EQ(interpolated->iParam(0, -1), 0);

    QString expected = headPiece("S1")
        + "<p>\n<h2>Dataset: <span style=\"color:black\">Samples</span></h2>\n<h2>Sample: <span "
          "style=\"color:black\">S1</span></h2>\n</p><br>\n\n"
        + "<p>\n<h3>&#149; METADATA</h3>\n<table id=\"MetaData\" class=\"table\">\n"
          "<tr><th>Variable</th><th>Value</th></tr>\n";
    // The metadata rows are built from the work station with the same formatting calls for every
    // metadata variable, so the test does not depend on how many there are.
    for (int i = 0; i < coll->metaVarCount(); ++i) {
        const QELVariable* v = coll->metaVar(i);
        expected += "<tr><td>" + v->fullLabel() + "</td><td>" + st->metaStringValue(v, nullptr, v->decimalCount())
            + "</td></tr>\n";
    }
    // Sample 5 has temperature 5 + 5 = 10 with flag 1, the interpolated 101 with the variable's
    // default flag, and salinity 35 + 0.5 = 35.5. In the link the blank of the file name becomes
    // %20, while the blank of the derived variable's name becomes an underscore. Salinity has an
    // information string, but its cell stays empty.
    expected += tableEnd
        + "<p>\n<h3>&#149; DATA</h3>\n<table id=\"Data\" class=\"table\">\n<tr><th>Variable</th><th>Value</th>"
          "<th>Standard Deviation</th><th>QF</th><th>INFO</th></tr>\n"
        + "<tr><td>Temperature [degC]</td><td>10.000</td><td></td><td>1</td>"
          "<td><a href=\"infos/t%201.txt\">&#x1F6C8;</a></td></tr>\n"
        + "<tr><td>" + interpolated->fullLabel() + "</td><td>101.000</td><td></td><td>"
        + QString(QLatin1Char(interpolated->defaultQfVal()))
        + "</td><td><a href=\"infos/Interpolated_Oxygen.html\">&#x1F6C8;</a></td></tr>\n"
        + "<tr><td>Salinity [psu]</td><td>35.500</td><td></td><td>0</td><td></td></tr>\n" + tableEnd
        + "<p>\n<h3>&#149; QF DEFINITION</h3>\n<table id=\"QfDefinition\" class=\"table\">\n"
          "<tr><th>QF</th><th>Description</th></tr>\n";
    // The QF table lists the whole flag scheme of the primary variable, not just the flags used in
    // the rows.
    const QELQualityFlagSet scheme = coll->primaryVar()->qfSet();
    for (int i = 0; i < scheme.size(); ++i)
        expected += QString("<tr><td>%1</td><td>%2</td></tr>\n").arg(QChar(scheme.qfVal(i)), scheme.qfDescription(i));
    expected += tableEnd + "</body>\n</html>\n";
    EXPECT_EQ(entry(zip, "sample_data_S1.html").toStdString(), expected.toStdString());

    // The description stays HTML, in a page of its own.
    const QString info = QString::fromUtf8(entry(zip, "infos/Interpolated_Oxygen.html"));
    // The beginning and the end are compared exactly, but of the text between them only the
    // heading, because the rest depends on the fit.
    EXPECT_TRUE(info.startsWith(headPiece("Interpolated Oxygen"))) << info.toStdString();
    EXPECT_TRUE(info.contains("<p><b>Linear least-squares estimate</b></p>")) << info.toStdString();
    EXPECT_TRUE(info.endsWith("</body>\n</html>\n"));
}

// Collection texts cannot add markup to the page nor place files outside the archive's folders.
TEST_F(RCollectionSamplePageTest, LabelsAreEscapedAndNamesStayInside)
{
    RCollection* coll = c.coll.get();
    const QString zip = dir.filePath("x.zip");
    // The name is changed after SetUp, so the stored data and the linked file stay as they were
    // and only the label carries markup.
    coll->dataVar(Temperature)->setName("<b>x</b>");
    ASSERT_TRUE(coll->exportSampleDataAsHtml(5, "../x", zip, {Temperature, Salinity}, QString()));
    const QStringList names = entries(zip);
    // In the entry name the slash becomes an underscore, which keeps the page at the top of the
    // archive. The title still shows the name as given.
    ASSERT_EQ(names, QStringList({"infos/t 1.txt", "sample_data_.._x.html"}));
    const QString page = QString::fromUtf8(entry(zip, names.last()));
    EXPECT_TRUE(page.contains("<tr><td>&lt;b&gt;x&lt;/b&gt; [degC]</td>")) << page.toStdString();
    EXPECT_FALSE(page.contains("<b>x</b>"));
    EXPECT_TRUE(page.contains("<title>#../x</title>"));
    // "lf:../../y" neither links nor copies; the linked file inside the misc directory is linked.
    EXPECT_TRUE(page.contains("<tr><td>Salinity [psu]</td><td>35.500</td><td></td><td>0</td><td></td></tr>\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    // No folder at all may remain beside the archive, neither a working directory nor one made
    // from the sample name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// An empty information string gives an empty cell; no information means no "infos" folder.
TEST_F(RCollectionSamplePageTest, SamplesWithoutInformation)
{
    RCollection* coll = c.coll.get();
    const QString zip = dir.filePath("plain.zip");
    // Sample 0 has the temperature 5 and flag 0. The information string of the same variable at
    // sample 5 must not bring its file into this archive.
    ASSERT_TRUE(coll->exportSampleDataAsHtml(0, "S0", zip, {Temperature}, QString()));
    EXPECT_EQ(entries(zip), QStringList {"sample_data_S0.html"});
    EXPECT_TRUE(QString::fromUtf8(entry(zip, "sample_data_S0.html"))
                    .contains("<tr><td>Temperature [degC]</td><td>5.000</td><td></td><td>0</td><td></td></tr>\n"));
}
