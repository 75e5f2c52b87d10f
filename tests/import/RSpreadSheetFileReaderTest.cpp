/*
 * Checks how text spreadsheets become collections, partly through complete imports and partly on
 * the reader alone. The fixture writes bytes into a temporary folder, runs RImporter on them and
 * renders the resulting collection as one text per station, so a test compares plain strings; it
 * keeps the window, the folder and the last messages between these steps. The tests without the
 * fixture call RSpreadSheetFileReader directly, with a file on disk or with a labels line passed
 * as a string. For reading stations the order is analysis, connecting the target variables,
 * prepareReadyRead and then readStation.
 */
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collection/QELVarPtrList.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RSpreadSheetFileReader.h"
#include "import/RVarConnector.h"
#include "util/RMessageList.h"
#include "util/ZipDevice.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocale>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <cstring>

#include "ImportRunSupport.h"
#include "FileMutations.h"
#include "TestCollections.h"
#include "TestFiles.h"

using namespace runtest;

// Google Test looks for PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QString. The Qt macros open that namespace when Qt is built with one and expand to nothing
// otherwise. Failed comparisons of QString then show quoted text, and those of QStringList show it
// per entry.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The exchange layout: declarations, SeaDataNet flags, errors, infos, compact meta block, histories.
const QByteArray exchangeFile = QByteArray(
    "//<Encoding>UTF-8</Encoding>\n"
    "//<Version>QEL Spreadsheet V4.6.4</Version>\n"
    "//<Creator>tester@host</Creator>\n"
    "//<CreateTime>2026-01-02T03:04:05</CreateTime>\n"
    "//<Software>Quelara 5.2.1</Software>\n"
    "//<Source>/data/cast.qel</Source>\n"
    "//<SourceLastModified>2026-01-02T03:04:05</SourceLastModified>\n"
    "//<DataField>Ocean</DataField>\n"
    "//<DataType>Profiles</DataType>\n"
    "//<MissingValueIndicators>-1e10</MissingValueIndicators>\n"
    "//\n"
    "//<MetaVariable>label=\"Cruise\" var_type=\"METACRUISE\" value_type=\"INDEXED_TEXT\" qf_schema=\"QEL\" significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
    "//<MetaVariable>label=\"Station\" var_type=\"METASTATION\" value_type=\"TEXT:21\" qf_schema=\"QEL\" significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
    "//<MetaVariable>label=\"Bot. Depth [m]\" var_type=\"METABOTDEPTH\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"0\" comment=\"\"</MetaVariable>\n"
    "//\n"
    "//<DataVariable>label=\"Depth [m]\" value_type=\"FLOAT\" qf_schema=\"SEADATANET\" significant_digits=\"1\" is_primary_variable=\"T\" comment=\"\"</DataVariable>\n"
    "//<DataVariable>label=\"Temperature [\xC2\xB0""C]\" value_type=\"FLOAT\" qf_schema=\"SEADATANET\" significant_digits=\"3\" is_primary_variable=\"F\" comment=\"ITS-90\"</DataVariable>\n"
    "//<DataVariable>label=\"Note\" value_type=\"TEXT:41\" qf_schema=\"SEADATANET\" significant_digits=\"0\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
    "//\n"
    "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\tBot. Depth [m]\t"
    "Depth [m]\tQV:SEADATANET\tTemperature [\xC2\xB0""C]\tSTANDARD_DEV\tQV:SEADATANET\tINFOS\tNote\tQV:SEADATANET\tQV:SEADATANET:SAMPLE\n"
    "AR07\t\xC3\x85lesund 1\tC\t2001-05-17T12:00:00\t-30.500\t60.250\t3000\t10\t1\t4.5\t0.01\t1\tlf:notes/a.txt\tclear\t1\t1\n"
    "\t\t\t\t\t\t\t20\t1\t4\t0\t3\tlf:../../x.txt\t\t9\t1\n"
    "\t\t\t\t\t\t\t30\t1\t\t\t9\t\t\t9\t1\n"
    "//<History>checked</History>\n"
    "AR07\t2\tC\t2001-05-18T06:30:00\t-31.000\t61.000\t2500\t10\t1\t5\t\t1\t\t\t9\t1\n"
    "//<History>second one</History>\n");

// Name, fields and the station lines of a plain generic file, joined by sep.
QByteArray generic(const QList<QStringList>& rows, const QString& sep)
{
    // Cells go in as they stand, without quoting, so a cell holding the separator would become two
    // columns. The last row gets its line feed too. The rows {"a", "b"} and {"c", ""} joined by a
    // semicolon give "a;b", "c;" and a line end after both.
    QByteArray out;
    for (const QStringList& row : rows)
        out += row.join(sep).toUtf8() + '\n';
    return out;
}

// The rows written beside this header follow its order by position: three texts, the time,
// longitude, latitude, then depth and temperature. Moving or adding a label here shifts the
// meaning of the cells in the tests that build rows on it, including those that write the rows as
// raw TAB text.
const QStringList genericHeader {"Cruise", "Station", "Type", "yyyy-mm-ddThh:mm:ss.sss", "Longitude [degrees_east]",
                                 "Latitude [degrees_north]", "Depth [m]", "Temperature [degC]"};

// Google Test builds a new fixture object for each TEST_F, so tests share neither folder nor
// window nor open collection. Inside one test they are shared by successive imports, which is why
// loops over cases use separate file names or remove the collection between two rounds.
class SpreadsheetImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to write
        // into a folder that could not be created.
        ASSERT_TRUE(files.isValid());
        win.batch = true;
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        // The name may hold folders, as "exchange.misc/notes/a.txt" does, and these must exist
        // before the file is written. mkpath also succeeds when the path is already there, so
        // repeated writes to one folder are fine.
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, bytes);
        return path;
    }
    // Imports in batch mode into a new collection named after the file; its stations as texts.
    QStringList import(const QString& path)
    {
        // The collection of an earlier import has to go first. If it stayed open and the new
        // import failed, the check for an open collection below would find the old one and return
        // its stations as the new result.
        win.manager.closeCollection(true, true);
        RImporter run(&win, 129);
        run.importData(path);
        // The importer is local to this method and ends with it, so the lines are copied into the
        // fixture for the test to look at afterwards. This happens before the early return, which
        // keeps the messages of a failed import as well.
        messages = run.messageList()->lines;
        // An empty list stands for an import that left no collection open. A collection without
        // stations would give the same list, so tests that need the difference also look at the
        // window's manager or at the file on disk.
        if (!win.manager.isCollectionOpen())
            return {};
        return stations(win.manager.collection());
    }
    // Meta line, then per sample every data variable's value/flag, error and info.
    static QStringList stations(RCollection* c)
    {
        // The result for one station reads like "C 1 (B)|B|2001-05-17T12:00:00|10°E / 50°N| ; 10/1
        // 1/1 #first". A sample starts with " ;", its variables follow in the collection's order
        // as value/flag, and histories close the text after "#". A change to this layout has to be
        // carried into the expected strings of the tests.
        QStringList result;
        RStation st(c, 100);
        // The qualified call picks the list function of the base class QELCollection, whatever
        // RCollection itself may declare under that name, and it bypasses virtual dispatch.
        const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
        const QELVarPtrList metas = c->QELCollection::metaVarPtrList();
        for (int id = 0; id < c->stationCount(); ++id) {
            // A station that cannot be read ends the list with a text no test expects, so the
            // failure shows up in the comparison together with the station's index.
            if (st.readData(id) != QEL::NoErr)
                return result << QStringLiteral("unreadable %1").arg(id);
            // The four-argument form fills %1 to %4 in one pass and leaves %5 standing. The next
            // statement replaces it by an empty string, so the text ends in a bar. Expected
            // strings therefore read "50°N| ;" without a bottom depth and "60.25°N||bot 3000" with
            // one.
            QString text = QStringLiteral("%1|%2|%3|%4|%5").arg(st.metaFullName(), st.metaStringValue(QELVariable::METATYPE),
                                                        st.metaStringIsoDateTime(), st.metaStringPosition(3));
            text = text.arg(QString());
            // The bottom depth is added just for collections that have such a variable. Files with
            // the plain generic header do not declare one, so their expected texts go straight
            // from the position to the samples.
            for (QELVariable* m : metas)
                if (m->type() == QELVariable::METABOTDEPTH)
                    text += "|bot " + st.metaStringValue(m);
            for (int k = 0; k < st.sampleCount(); ++k) {
                text += " ;";
                for (QELVariable* v : vars) {
                    // stringValue writes the flag through the pointer, so it must have run before
                    // QChar(flag) is evaluated. Since C++17 the left part of a chained call is
                    // evaluated before the arguments of the next call, which gives this order. The
                    // flag starts at 0 again for the next value, so none is carried over.
                    char flag = 0;
                    text += QStringLiteral(" %1/%2").arg(st.stringValue(v, k, &flag, -2)).arg(QChar(flag));
                    const QString err = st.errorStringValue(v, k, 2);
                    // Errors and infos appear just when they have a text. In the exchange file the
                    // error cell 0.01 gives "4.5/1+-0.01", while the cell 0 one row below gives
                    // plain "4/3".
                    if (!err.isEmpty())
                        text += "+-" + err;
                    const QString info = st.infoStringValue(v, k);
                    if (!info.isEmpty())
                        text += "{" + info + "}";
                }
            }
            const QStringList history = st.historyStrings();
            // Histories containing "import" in any letter case are left out, which keeps entries
            // about the import itself out of the comparison. A history meant to be checked must
            // therefore not contain that word, or it would vanish from the text.
            for (const QString& h : history)
                if (!h.contains("IMPORT", Qt::CaseInsensitive))
                    text += " #" + h;
            result << text;
        }
        return result;
    }
    // The base is the imported file's name without its last suffix: "exchange" stands for the
    // collection that "exchange.txt" in the same folder is imported into.
    QString collectionPath(const QString& base) const { return files.filePath(base + ".qel"); }

    // Members are destroyed in reverse order of declaration, so the window with its collection
    // manager goes before the temporary folder deletes the files below it. Keep the folder
    // declared first.
    QTemporaryDir files;
    RunWindow win;
    QStringList messages;
};

} // namespace


// The first station has three rows; the two with blank meta cells continue it. The cells 20, 1, 4,
// 0, 3, the info, an empty note and 9 become "20/1 4/3{lf:../../x.txt} /9": an empty value keeps
// its flag. The history line after these rows goes to this station and the one at the end of the
// file to the second.
TEST_F(SpreadsheetImport, ExchangeFileKeepsFlagsErrorsInfosHistoriesAndLinkedFiles)
{
    const QString path = write("exchange.txt", exchangeFile);
    // Linked files lie in a folder named after the spreadsheet with the suffix ".misc", and the
    // info "lf:notes/a.txt" names a path inside it. After the import the note is expected in the
    // collection's own folder for such files.
    write("exchange.misc/notes/a.txt", "note");
    write("x.txt", "outside");
    EXPECT_EQ(import(path),
              QStringList({"AR07 \u00C5lesund 1 (C)|C|2001-05-17T12:00:00|30.5\u00B0W / 60.25\u00B0N||bot 3000"
                           " ; 10/1 4.5/1+-0.01{lf:notes/a.txt} clear/1 ; 20/1 4/3{lf:../../x.txt} /9 ; 30/1 /9 /9"
                           " #checked",
                           "AR07 2 (C)|C|2001-05-18T06:30:00|31\u00B0W / 61\u00B0N||bot 2500 ; 10/1 5/1 /9 #second one"}));
    RCollection* c = win.manager.collection();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->filePath(), collectionPath("exchange"));
    // The path is put together by plain concatenation, so miscDir has to end in a slash.
    EXPECT_EQ(fileBytes(c->miscDir() + "notes/a.txt"), QByteArray("note"));
    // The reference leading out of the folder is neither read nor copied.
    EXPECT_FALSE(QFileInfo::exists(c->miscDir() + "x.txt"));
    EXPECT_FALSE(QFileInfo::exists(QDir(c->miscDir()).absoluteFilePath("../../x.txt")) &&
                 fileBytes(QDir(c->miscDir()).absoluteFilePath("../../x.txt")) != "outside");
    // Data variables keep the order of their declarations, which puts the temperature at index 1
    // after the depth. The error, info and flag columns beside it are attached to the variable and
    // do not count in this list.
    const QELVariable* temperature = c->QELCollection::dataVarPtrList().at(1);
    EXPECT_EQ(temperature->qfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(temperature->commentLabel(), QString("ITS-90"));
}

// Shown to the user, the import of a file that is no generic spreadsheet asks for the new
// collection's properties and creates it with those chosen.
TEST_F(SpreadsheetImport, ShownImportTakesTheCollectionPropertiesChosen)
{
    // Without type, time and position columns this file falls short of the generic layout, which
    // is what brings up the properties dialog when the import is shown.
    const QString path = write("plain.txt", "Cruise\tStation\tDepth [m]\tTemperature [degC]\nC1\t1\t10\t12.5\n"
                                            "C1\t1\t20\t11.5\n");
    // The fixture starts in batch mode, so it is turned off before the importer is made. The
    // dialogs named below as accepted, and the scripts, then answer what the import asks.
    win.batch = false;
    ScriptedWindow::AsMainWindow installed(&win);
    win.acceptedDialogs << "DlgSpreadSheetProperties" << "DlgImportVarEditor";
    win.dialogScripts["DlgCollProperties"] << [](QDialog& form) {
        // ASSERT macros return without a value and do not compile in a lambda returning bool, so
        // the checks inside the script are EXPECT ones. The preset "GeneralField" is checked
        // before it is changed, because the later check for Ocean shows just what was chosen.
        auto* field = form.findChild<QComboBox*>("cbField");
        EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(field->currentText(), "GeneralField");
        field->setCurrentText("Ocean");
        form.findChild<QComboBox*>("cbType")->setCurrentText("TimeSeries");
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    RImporter run(&win, 129);
    run.importData(path);
    EXPECT_TRUE(win.asked.contains("DlgCollProperties")) << win.asked.join(", ").toStdString();
    ASSERT_TRUE(win.manager.isCollectionOpen()) << run.messageList()->lines.join('\n').toStdString();
    // Both variables start with values other than the expected ones. If generalProperties did not
    // set them, the two comparisons below would fail.
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType type = QELCollection::GeneralType;
    win.manager.collection()->generalProperties(field, type);
    EXPECT_EQ(field, QELCollection::Ocean);
    EXPECT_EQ(type, QELCollection::TimeSeries);

    // Cancelled, the properties stop the import.
    win.manager.closeCollection(true, true);
    // This script is appended to the same list the first import used. The second import has to
    // meet the cancelling script, not the choosing one, for the two checks at the end to hold.
    win.dialogScripts["DlgCollProperties"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "cancelButton");
        return false;
    };
    RImporter again(&win, 129);
    again.importData(write("other.txt", "Cruise\tStation\tDepth [m]\nC1\t1\t10\n"));
    EXPECT_FALSE(win.manager.isCollectionOpen());
    EXPECT_FALSE(QFileInfo::exists(collectionPath("other")));
}

// One table is given in many encodings, separators and line ends, and the same station text is
// expected back. The file names differ without their suffixes too, so the collections do not
// collide and need no removal between rounds.
TEST_F(SpreadsheetImport, FilesUsersHaveImportIntoCollectionsNamedAfterThem)
{
    const QString expected2 = "C1 1 (B)|B|2001-05-17T12:00:00|10.5\u00B0E / 50.25\u00B0N| ; 10/1 12.5/1 ; 20/1 11.25/1";
    const QString header8 = genericHeader.join('\t');
    // These rows are the source of the UTF-16, CR LF, CR and missing-last-line-end variants, so a
    // change of a value here changes them together. The empty third cell leaves the station type
    // open, and the expected text shows it as B.
    const QByteArray tabRows = (header8 + "\nC1\t1\t\t2001-05-17T12:00:00\t10.5\t50.25\t10\t12.5\n"
                                          "C1\t1\t\t2001-05-17T12:00:00\t10.5\t50.25\t20\t11.25\n").toUtf8();
    QByteArray utf16("\xFF\xFE");
    const QString utf16Text = QString::fromUtf8(tabRows);
    // utf16() gives the code units in the byte order of the host, which fits the mark FF FE on a
    // little-endian machine. The length is passed in bytes, two for a unit, because ASCII
    // characters put zero bytes into the data and a zero would end a plain C string.
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    // Å becomes the single byte C5 and the degree sign the byte B0. In UTF-8 a C5 must be followed
    // by a continuation byte, but here an "l" follows, so the text is not valid UTF-8. With no
    // encoding declared, the import reads it as Latin-1 and says so in one INFO message.
    QByteArray latin1 = QString(header8 + "\nBergen\t\u00C5lesund\t\t2001-05-17T12:00:00\t10.5\t50.25\t10\t12.5\n")
                            .replace("degC", "\u00B0C")
                            .toLatin1();
    // The quoted case covers a separator inside quotes, doubled quotes that stand for one, and the
    // decimal comma in "12,5". In its last row a quote is never closed, so it takes in the rest of
    // the line and leaves two cells. The row is reported as having too few columns and the two
    // rows before it still import.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList stations;
    } cases[] = {
        {"quoted.csv",
         "\"Cruise\",\"Station\",\"Type\",\"yyyy-mm-ddThh:mm:ss.sss\",\"Longitude [degrees_east]\","
         "\"Latitude [degrees_north]\",\"Depth [m]\",\"Temperature [degC]\"\n"
         "\"C1, north\",\"say \"\"one\"\"\",,2001-05-17T12:00:00,10.5,50.25,10,\"12,5\"\n"
         "\"C1, north\",\"say \"\"one\"\"\",,2001-05-17T12:00:00,10.5,50.25,20,\"11,25\"\n"
         "\"C1, north\",\"unclosed,,2001-05-17T12:00:00,10.5,50.25,30,1\n",
         {"C1, north say \"one\" (B)|B|2001-05-17T12:00:00|10.5\u00B0E / 50.25\u00B0N| ; 10/1 12.5/1 ; 20/1 11.25/1"}},
        {"semicolon.txt", generic({genericHeader, {"C1", "1", "", "2001-05-17T12:00:00", "10,5", "50,25", "10", "12,5"},
                                   {"C1", "1", "", "2001-05-17T12:00:00", "10,5", "50,25", "20", "11,25"}}, ";"),
         {expected2}},
        {"unicode.txt", utf16, {expected2}},
        {"latin1.txt", latin1, {"Bergen \u00C5lesund (B)|B|2001-05-17T12:00:00|10.5\u00B0E / 50.25\u00B0N| ; 10/1 12.5/1"}},
        {"bom.csv", "\xEF\xBB\xBF" + generic({genericHeader, {"C1", "1", "", "2001-05-17T12:00:00", "10.5", "50.25", "10", "12.5"},
                                            {"C1", "1", "", "2001-05-17T12:00:00", "10.5", "50.25", "20", "11.25"}}, ","),
         {expected2}},
        {"crlf.txt", QByteArray(tabRows).replace("\n", "\r\n"), {expected2}},
        {"cr.txt", QByteArray(tabRows).replace("\n", "\r"), {expected2}},
        {"noend.txt", tabRows.left(tabRows.size() - 1), {expected2}},
    };
    for (const Case& c : cases) {
        const QString path = write(c.name, c.bytes);
        // Compared as joined standard strings, a mismatch prints as a line by line difference
        // instead of two long lists.
        EXPECT_EQ(import(path).join('\n').toStdString(), c.stations.join('\n').toStdString()) << c.name;
        ASSERT_TRUE(win.manager.isCollectionOpen()) << c.name;
        EXPECT_EQ(win.manager.collection()->filePath(), collectionPath(QFileInfo(path).completeBaseName())) << c.name;
        const QELVarPtrList vars = win.manager.collection()->QELCollection::dataVarPtrList();
        // Comparing the name with a QByteArray compares the characters; two const char pointers
        // would compare addresses. The same holds for the two message counts below.
        EXPECT_EQ(vars.at(1)->fullLabel(), QString::fromUtf8(c.name == QByteArray("latin1.txt") ? "Temperature [\xC2\xB0""C]"
                                                                                          : "Temperature [degC]"))
            << c.name;
        // The second filter works on the result of the first, so a line counts when it holds both
        // texts. The other cases must give none, which shows that the fallback to Latin-1 is not
        // taken for files in UTF-8 or UTF-16.
        EXPECT_EQ(messages.filter("INFO:").filter("Latin-1").size(), c.name == QByteArray("latin1.txt") ? 1 : 0) << c.name;
        EXPECT_EQ(messages.filter("Not enough columns").size(), c.name == QByteArray("quoted.csv") ? 1 : 0) << c.name;
    }
}

TEST_F(SpreadsheetImport, ZipOfTwoFilesImportsBoth)
{
    const QString a = write("zipped/a.txt", generic({genericHeader, {"C1", "1", "", "2001-05-17T12:00:00", "10", "50", "10", "1"}}, "\t"));
    const QString b = write("zipped/b.txt", generic({genericHeader, {"C2", "7", "", "2001-05-18T12:00:00", "11", "51", "10", "2"}}, "\t"));
    const QString zip = files.filePath("pair.zip");
    ASSERT_TRUE(addToZipFile("a.txt", files.filePath("zipped/"), false, zip));
    ASSERT_TRUE(addToZipFile("b.txt", files.filePath("zipped/"), false, zip));
    // Both files of the archive end up in one collection, so the list holds a station from each.
    // It is sorted because the test does not care which file is taken first.
    QStringList got = import(zip);
    got.sort();
    EXPECT_EQ(got, QStringList({"C1 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1",
                                "C2 7 (B)|B|2001-05-18T12:00:00|11\u00B0E / 51\u00B0N| ; 10/1 2/1"}))
        << messages.join('\n').toStdString();
}

TEST_F(SpreadsheetImport, RowsFormStationsByTheirMetaValues)
{
    struct Case
    {
        const char* what;
        QStringList header;
        // In the compact case the second station is written with depths 30 and 20 but expected as
        // 20, then 30: samples come out ordered by the primary variable. In the last case -999 and
        // -999.0000000001 both count as missing, so that row drops out like the blank one, and the
        // row at depth 20 still joins the station.
        QList<QStringList> rows;
        QStringList stations;
    } cases[] = {
        {"0.05 degrees apart: one station at the mean",
         genericHeader,
         {{"C", "1", "", "2001-05-17T12:00:00", "10.00", "50", "10", "1"},
          {"C", "1", "", "2001-05-17T12:00:00", "10.05", "50", "20", "2"}},
         {"C 1 (B)|B|2001-05-17T12:00:00|10.025\u00B0E / 50\u00B0N| ; 10/1 1/1 ; 20/1 2/1"}},
        {"0.2 degrees apart: two",
         genericHeader,
         {{"C", "1", "", "2001-05-17T12:00:00", "10.0", "50", "10", "1"},
          {"C", "1", "", "2001-05-17T12:00:00", "10.2", "50", "20", "2"}},
         {"C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1",
          "C 1 (B)|B|2001-05-17T12:00:00|10.2\u00B0E / 50\u00B0N| ; 20/1 2/1"}},
        {"no station column, 30 minutes apart: two",
         {"Cruise", "Type", "yyyy-mm-ddThh:mm:ss.sss", "Longitude [degrees_east]", "Latitude [degrees_north]",
          "Depth [m]", "Temperature [degC]"},
         {{"C", "", "2001-05-17T12:00:00", "10", "50", "10", "1"},
          {"C", "", "2001-05-17T12:30:00", "10", "50", "20", "2"}},
         {"C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1",
          "C 2 (B)|B|2001-05-17T12:30:00|10\u00B0E / 50\u00B0N| ; 20/1 2/1"}},
        {"compact layout: meta cells again after rows without them start the next station, equal or not",
         genericHeader,
         {{"C", "1", "", "2001-05-17T12:00:00", "10", "50", "10", "1"},
          {"", "", "", "", "", "", "20", "2"},
          {"C", "1", "", "2001-05-17T12:00:00", "10", "50", "30", "3"},
          {"", "", "", "", "", "", "20", "4"}},
         {"C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1 ; 20/1 2/1",
          "C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 20/1 4/1 ; 30/1 3/1"}},
        {"every row with its meta cells: equal values stay one station",
         genericHeader,
         {{"C", "1", "", "2001-05-17T12:00:00", "10", "50", "10", "1"},
          {"C", "1", "", "2001-05-17T12:00:00", "10", "50", "20", "2"},
          {"C", "", "", "", "", "", "30", "3"}},
         {"C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1 ; 20/1 2/1 ; 30/1 3/1"}},
        {"all-empty and missing rows leave no trace",
         genericHeader,
         {{"C", "1", "", "2001-05-17T12:00:00", "10", "50", "10", "1"},
          {"", "", "", "", "", "", "", ""},
          {"", "", "", "", "", "", "-999", "-999.0000000001"},
          {"", "", "", "", "", "", "20", "2"}},
         {"C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1 ; 20/1 2/1"}},
    };
    for (const Case& c : cases) {
        // The header differs between cases, so it is put in front of the rows here and goes
        // through the same joining as they do.
        const QString path = write("breaks.txt", generic(QList<QStringList>({c.header}) + c.rows, "\t"));
        EXPECT_EQ(import(path).join('\n').toStdString(), c.stations.join('\n').toStdString()) << c.what;
        QFile::remove(path);
        win.manager.closeCollection(true, true);
        // The rounds reuse one file name. The collection has to be closed and then removed, or the
        // next import would find an existing "breaks.qel" instead of making a new one.
        RCollection::removeCollection(collectionPath("breaks"), true);
    }
}

TEST_F(SpreadsheetImport, DeclaredDataVariablesNamedLikeMetaVariablesStayData)
{
    // Data variables of the names of the station's date and position parts beside its own columns.
    const QByteArray bytes(
        "//<Encoding>UTF-8</Encoding>\n"
        "//<Version>QEL Spreadsheet V4.6.4</Version>\n"
        "//<DataField>Ocean</DataField>\n"
        "//<DataType>Profiles</DataType>\n"
        "//\n"
        "//<DataVariable>label=\"Depth [m]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"1\" is_primary_variable=\"T\" comment=\"\"</DataVariable>\n"
        "//<DataVariable>label=\"YEAR [yyyy]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"0\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
        "//<DataVariable>label=\"Month\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"0\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
        "//<DataVariable>label=\"Latitude [deg]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"2\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
        "//\n"
        "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
        "Depth [m]\tYEAR [yyyy]\tMonth\tLatitude [deg]\n"
        "C\t1\tC\t2001-05-17T12:00:00\t10\t50\t10\t1998\t7\t49.5\n"
        "\t\t\t\t\t\t20\t1999\t9\t49.75\n");
    // The values 1998 and 7 must come back as sample values while the station keeps its date
    // 2001-05-17. Likewise the station stays at 50°N although its samples carry 49.5 and 49.75.
    // Taking one of these columns for a meta variable would change the station and lose the data.
    EXPECT_EQ(import(write("declared.txt", bytes)).join('\n').toStdString(),
              "C 1 (C)|C|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1998/1 7/1 49.5/1 ; 20/1 1999/1 9/1 49.75/1")
        << messages.join('\n').toStdString();
}

TEST_F(SpreadsheetImport, ALabelOfAMetaAndADataVariableNamesTheMetaColumnFirst)
{
    // A trajectory's export: the station position and the positions of its samples share labels.
    const QByteArray bytes(
        "//<Encoding>UTF-8</Encoding>\n"
        "//<Version>QEL Spreadsheet V4.6.4</Version>\n"
        "//<DataField>Ocean</DataField>\n"
        "//<DataType>TimeSeries</DataType>\n"
        "//\n"
        "//<MetaVariable>label=\"Longitude [degrees_east]\" var_type=\"METALONGITUDE\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"3\" comment=\"\"</MetaVariable>\n"
        "//<MetaVariable>label=\"Latitude [degrees_north]\" var_type=\"METALATITUDE\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"3\" comment=\"\"</MetaVariable>\n"
        "//<DataVariable>label=\"Depth [m]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"1\" is_primary_variable=\"T\" comment=\"\"</DataVariable>\n"
        "//<DataVariable>label=\"Longitude [degrees_east]\" value_type=\"DOUBLE\" qf_schema=\"QEL\" significant_digits=\"3\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
        "//<DataVariable>label=\"Latitude [degrees_north]\" value_type=\"DOUBLE\" qf_schema=\"QEL\" significant_digits=\"3\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n"
        "//\n"
        "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
        "Depth [m]\tLongitude [degrees_east]\tLatitude [degrees_north]\n"
        "C\t1\tC\t2001-05-17T12:00:00\t10\t50\t10\t10.5\t50.25\n"
        "\t\t\t\t\t\t20\t11\t50.5\n");
    // Two columns named longitude and two named latitude follow each other. The left pair, 10 and
    // 50, gives the station position; the right pair gives 10.5 and 50.25 for the first sample, 11
    // and 50.5 for the second. The blank left pair in the second row keeps it in the same station.
    EXPECT_EQ(import(write("trajectory.txt", bytes)).join('\n').toStdString(),
              "C 1 (C)|C|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 10.5/1 50.25/1 ; 20/1 11/1 50.5/1")
        << messages.join('\n').toStdString();
}

// A label the header declares for a meta and for a data variable, its meta column first, in
// either order of the declarations: each column feeds the variable of its own declaration.
TEST_F(SpreadsheetImport, ALabelDeclaredForAMetaAndADataVariableKeepsBothColumns)
{
    const QByteArray meta
        = "//<MetaVariable>label=\"P0 [dbar]\" var_type=\"METABASIC\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"0\" comment=\"\"</MetaVariable>\n";
    const QByteArray data
        = "//<DataVariable>label=\"P0 [dbar]\" value_type=\"DOUBLE\" qf_schema=\"QEL\" significant_digits=\"3\" is_primary_variable=\"F\" comment=\"\"</DataVariable>\n";
    const QByteArray depth
        = "//<DataVariable>label=\"Depth [m]\" value_type=\"FLOAT\" qf_schema=\"QEL\" significant_digits=\"1\" is_primary_variable=\"T\" comment=\"\"</DataVariable>\n";
    // The values tell the two "P0 [dbar]" columns apart: 1000 and 1010 can come just from the left
    // one, 5.125, 6.25 and 7.5 just from the right one. The second row leaves the left column
    // blank and so continues station 1.
    const QByteArray table(
        "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
        "P0 [dbar]\tDepth [m]\tP0 [dbar]\n"
        "C\t1\tC\t2001-05-17T12:00:00\t10\t50\t1000\t10\t5.125\n"
        "\t\t\t\t\t\t\t20\t6.25\n"
        "C\t2\tC\t2001-05-18T12:00:00\t11\t50\t1010\t10\t7.5\n");
    const struct
    {
        const char* what;
        QByteArray declarations;
    } cases[] = {
        {"meta declared first", meta + depth + data},
        {"data declared first", depth + data + meta},
    };
    for (const auto& c : cases) {
        const QString path = write("twice.txt", "//<DataField>Ocean</DataField>\n//<DataType>Profiles</DataType>\n"
                                                    + c.declarations + table);
        const QStringList imported = import(path);
        // The loop below uses the collection pointer, so the test has to stop here if nothing was
        // imported.
        ASSERT_TRUE(win.manager.isCollectionOpen()) << c.what << messages.join('\n').toStdString();
        RCollection* coll = win.manager.collection();
        QStringList metaValues;
        RStation st(coll, 100);
        // The expected text has a single line, so this list must hold the declared extra variable
        // and none of the standard ones such as cruise or position. A station that fails to read
        // adds "?" and makes the comparison fail.
        for (QELVariable* m : coll->QELCollection::extendedMetaVarPtrList()) {
            QString text = m->fullLabel() + ":";
            for (int id = 0; id < coll->stationCount(); ++id)
                text += " " + (st.readData(id) == QEL::NoErr ? st.metaStringValue(m) : QStringLiteral("?"));
            metaValues << text;
        }
        EXPECT_EQ(metaValues.join('\n').toStdString(), "P0 [dbar]: 1000 1010") << c.what;
        QStringList dataVars;
        for (QELVariable* v : coll->QELCollection::dataVarPtrList())
            dataVars << v->fullLabel();
        EXPECT_EQ(dataVars.join(", ").toStdString(), "Depth [m], P0 [dbar]") << c.what;
        EXPECT_EQ(imported.join('\n').toStdString(),
                  "C 1 (C)|C|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 5.125/1 ; 20/1 6.25/1\n"
                  "C 2 (C)|C|2001-05-18T12:00:00|11\u00B0E / 50\u00B0N| ; 10/1 7.5/1")
            << c.what << "\n" << messages.join('\n').toStdString();
        QFile::remove(path);
        win.manager.closeCollection(true, true);
        RCollection::removeCollection(collectionPath("twice"), true);
    }
}

// A wide file whose labels are each declared for a meta and a data variable (its first column the
// meta one): the import judges every column once, not by a search of the columns left of it.
TEST_F(SpreadsheetImport, ColumnsOfLabelsDeclaredTwiceAreJudgedInLinearWork)
{
    // With 300 labels used twice and 7 leading columns there are 607 columns, so up to 6070 keys
    // may be built. A search to the left for each column would need around 90000, far enough away
    // for the limit to tell the two apart without measuring time.
    constexpr int pairs = 300;
    QByteArray header = "//<Encoding>UTF-8</Encoding>\n//<DataField>Ocean</DataField>\n//<DataType>Profiles</DataType>\n";
    QStringList labels {"Cruise", "Station", "Type", "yyyy-mm-ddThh:mm:ss.sss", "Longitude [degrees_east]",
                        "Latitude [degrees_north]", "Depth [m]"};
    QStringList first {"C", "1", "C", "2001-05-17T12:00:00", "10", "50", "10"};
    QStringList second {"", "", "", "", "", "", "20"};
    // The first round adds the meta columns and the declarations for both variables of a label,
    // the second adds the data columns. So the declarations are written once while the label
    // appears twice in the labels line.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < pairs; ++i) {
            const QString label = QStringLiteral("P%1 [u]").arg(i);
            if (side == 0)
                header += QStringLiteral("//<MetaVariable>label=\"%1\" var_type=\"METABASIC\" value_type=\"FLOAT\"</MetaVariable>\n"
                                         "//<DataVariable>label=\"%1\" value_type=\"FLOAT\"</DataVariable>\n")
                              .arg(label)
                              .toUtf8();
            labels << label;
            // Values name their column: i on the meta side, 1000 + i on the data side and 2000 + i
            // in the second row. The meta cells of the second row stay empty so that it continues
            // the station instead of starting another.
            first << QString::number(side == 0 ? i : 1000 + i);
            second << (side == 0 ? QString() : QString::number(2000 + i));
        }
    }
    const QByteArray bytes = header + labels.join('\t').toUtf8() + '\n' + first.join('\t').toUtf8() + '\n'
        + second.join('\t').toUtf8() + '\n';
    // The counter belongs to the class and keeps running over earlier imports, so just the
    // difference taken around this import is meaningful.
    const quint64 before = RSpreadSheetFileReader::declarationKeysBuilt();
    const QStringList imported = import(write("twice.txt", bytes));
    const quint64 keys = RSpreadSheetFileReader::declarationKeysBuilt() - before;
    ASSERT_EQ(imported.size(), 1) << messages.join('\n').toStdString();
    // A few passes over the columns; a search per column would build about pairs * pairs keys.
    EXPECT_LE(keys, quint64(10 * labels.size()));
    // Both rows, with the depth and a data variable of every label.
    const QStringList samples = imported.first().split(" ;");
    // Splitting at " ;" gives the meta text first and then one part per sample, hence three parts
    // for two rows. Within a sample the blanks separate the variables, which gives the depth plus
    // 300 values.
    ASSERT_EQ(samples.size(), 3);
    EXPECT_EQ(samples[1].split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 1 + pairs);
    EXPECT_TRUE(samples[2].startsWith(" 20/1 ")) << samples[2].left(80).toStdString();
    // The data columns' values, not the meta columns'.
    EXPECT_TRUE(samples[1].startsWith(" 10/1 1000/1 1001/1 ")) << samples[1].left(80).toStdString();
}

TEST_F(SpreadsheetImport, HistoryLineBeforeAStationBelongsToThePreviousOne)
{
    // The helper adds no header of its own, so calling it twice lets a history line be put between
    // two data rows. That line ends up with station 1, whose rows come before it. In the last line
    // the closing tag is missing, and the text up to the line end is taken.
    const QString path = write(
        "history.txt",
        generic({genericHeader, {"C", "1", "", "2001-05-17T12:00:00", "10", "50", "10", "1"}}, "\t")
            + "//<History>first</History>\n"
            + generic({{"C", "2", "", "2001-05-18T12:00:00", "11", "50", "10", "1"}}, "\t")
            + "//<History>second, no closing tag\n");
    EXPECT_EQ(import(path), QStringList({"C 1 (B)|B|2001-05-17T12:00:00|10\u00B0E / 50\u00B0N| ; 10/1 1/1 #first",
                                         "C 2 (B)|B|2001-05-18T12:00:00|11\u00B0E / 50\u00B0N| ; 10/1 1/1 #second, no closing tag"}));
}

// Files that cannot give a station are refused with one error and leave no collection file. A
// labels line without data rows is reported in the same words as a file of comments alone.
TEST_F(SpreadsheetImport, MalformedFilesAreDiscardedWithoutACollection)
{
    const QByteArray header = genericHeader.join('\t').toUtf8();
    struct Case
    {
        const char* name;
        // Contents with a zero byte are built with an explicit length, since the constructor from
        // a plain C string stops at the first zero.
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"nul_header.txt", QByteArray("//<DataField>Ocean\0</DataField>\n", 33) + header + "\nC\t1\n",
         "Binary content found (line=1). File discarded."},
        {"nul_columns.txt", "//\n" + header + QByteArray("\0\n", 2) + "C\t1\n", "Binary content found (line=2). File discarded."},
        {"comments.txt", "//<Version>x</Version>\n\n//\n", "File only has comment lines."},
        {"header_only.txt", "//\n" + header + "\n", "File only has comment lines."},
    };
    for (const Case& c : cases) {
        const QString path = write(c.name, c.bytes);
        EXPECT_TRUE(import(path).isEmpty()) << c.name;
        EXPECT_EQ(messages.filter("ERROR:\t" + c.error).size(), 1) << c.name << "\n"
                                                                   << messages.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(collectionPath(QFileInfo(path).completeBaseName()))) << c.name;
    }
}

TEST(SpreadsheetAnalysis, SeparatorDeclarationsAndMissingValues)
{
    QTemporaryDir dir;
    // The last case shows that the separator is not the most frequent candidate: its labels line
    // has four commas and two semicolons, yet the semicolon is expected, giving the three columns
    // "Depth [m],a", "B,c,d" and "E,f". The suffix .csv does not force a comma, and the short data
    // row does no harm to the analysis.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QChar separator;
        int columns;
    } cases[] = {
        {"five.txt", "Depth [m]\tA\tB\tC\tD\n1\t2\t3\t4\t5\n", '\t', 5},
        {"five.csv", "Depth [m],A,B,C,D\n1,2,3,4,5\n", ',', 5},
        {"nine.txt", "Depth [m];A;B;C;D;E;F;G;H\n1;2;3;4;5;6;7;8;9\n", ';', 9},
        {"mixed.csv", "Depth [m],a;B,c,d;E,f\n1\n", ';', 3},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(c.name);
        writeFile(path, c.bytes);
        RSpreadSheetFileReader reader(nullptr, path, QString());
        RMessageList m;
        bool confirmed = false;
        EXPECT_TRUE(reader.analyzeImportFile(&m, true, true, true, confirmed)) << c.name;
        EXPECT_EQ(reader.separator(), c.separator) << c.name;
        EXPECT_EQ(reader.columnCount(), c.columns) << c.name;
        // None of these files declares a missing value, so -999 stands alone in the list.
        EXPECT_EQ(reader.missingValueIndicators(), QList<double>({-999.0})) << c.name;
        EXPECT_FALSE(confirmed);
    }

    const QString declared = dir.filePath("declared.txt");
    writeFile(declared, "//<Encoding>NO-SUCH-CODEC</Encoding>\n"
                        "//<MissingValueIndicators>-99 x 1e10</MissingValueIndicators>\n"
                        "//<DataVariable>label=\"Long\" value_type=\"TEXT:41\" comment=\"a label=\"\"</DataVariable>\n"
                        "//<DataVariable>label=\"Short\" value_type=\"TEXT\"</DataVariable>\n"
                        "//<DataVariable>label=\"Zero\" value_type=\"TEXT:0\"</DataVariable>\n"
                        "//<DataVariable>label=\"Huge\" value_type=\"TEXT:70000\"</DataVariable>\n"
                        "Depth [m]\tLong\tShort\n1\ta\tb\n");
    // The reader is given an importer here because the complaints about text sizes are looked up
    // in the importer's message list, while the unknown encoding is reported in the list passed to
    // the analysis.
    RImporter importer(nullptr, 129);
    RSpreadSheetFileReader reader(&importer, declared, QString());
    RMessageList m;
    bool confirmed = false;
    ASSERT_TRUE(reader.analyzeImportFile(&m, true, true, true, confirmed));
    // The "x" between the two declared numbers is skipped without ending the list, and -999 is
    // added after the declared ones.
    EXPECT_EQ(reader.missingValueIndicators(), QList<double>({-99.0, 1e10, -999.0}));
    const auto& props = reader.declaredVarProperties();
    // value() returns the given fallback when the label is missing, so the 41 shows that "Long"
    // was found under its own label, although its comment contains the text label= as well. "TEXT"
    // without a length gives 4 bytes.
    EXPECT_EQ(props.value("Long", RVarProperties(QELVariable::BASIC, QELVariable::FLOAT, 0, QELQualityFlagSet::QEL, 0, "", false)).byteSize, 41);
    EXPECT_EQ(props.value("Short", RVarProperties(QELVariable::BASIC, QELVariable::FLOAT, 0, QELQualityFlagSet::QEL, 0, "", false)).byteSize, 4);
    // Lengths 0 and 70000 lie outside 1 to 65535. Such a declaration is dropped as a whole, with
    // one message for it, instead of being cut to the nearest limit.
    EXPECT_FALSE(props.contains("Zero"));
    EXPECT_FALSE(props.contains("Huge"));
    EXPECT_EQ(importer.messageList()->lines.filter("outside 1 to 65535").size(), 2);
    EXPECT_EQ(m.lines.filter("Unknown encoding 'NO-SUCH-CODEC' (line=1)").size(), 1);

    // Several files: one lacking the generic meta columns is discarded with a warning.
    RSpreadSheetFileReader other(nullptr, dir.filePath("five.txt"), QString());
    // The file is the TAB-separated one written by the loop above. It passed there with true as
    // the second argument, for a single file, and is refused now just because that argument is
    // false.
    RMessageList many;
    EXPECT_FALSE(other.analyzeImportFile(&many, false, true, true, confirmed));
    EXPECT_EQ(many.lines.filter(RFileReader::msgNGSPR).size(), 1);
}

TEST(SpreadsheetAnalysis, FirstEncodingDeclarationHolds)
{
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        QByteArray header;
        QString encoding;
        QStringList warnings;
    } cases[] = {
        {"two codecs", "//<Encoding>UTF-8</Encoding>\n//<Encoding>ISO-8859-1</Encoding>\n", "UTF-8",
         {"Encoding 'ISO-8859-1' (line=2) differs from the one declared before. The first declaration is kept."}},
        {"latin first", "//<Encoding>ISO-8859-1</Encoding>\n//\n//<Encoding>UTF-8</Encoding>\n", "ISO-8859-1",
         {"Encoding 'UTF-8' (line=3) differs from the one declared before. The first declaration is kept."}},
        {"same twice", "//<Encoding>ISO-8859-1</Encoding>\n//<Encoding>ISO-8859-1</Encoding>\n", "ISO-8859-1", {}},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("enc.txt");
        // The rounds write to the same path, so each file has to replace the one before it, and
        // the reader is made after the writing.
        writeFile(path, c.header + "A\tB\n1\t2\n");
        RSpreadSheetFileReader reader(nullptr, path, QString());
        RMessageList m;
        bool confirmed = false;
        EXPECT_TRUE(reader.analyzeImportFile(&m, true, true, true, confirmed)) << c.name;
        EXPECT_EQ(reader.encodingName(), c.encoding) << c.name;
        // Leaving out the first letter makes the filter find both "Encoding" and "encoding".
        // Counting the matches shows that a repeated equal declaration gives no message, and that
        // a differing one gives no second message beside the expected one.
        EXPECT_EQ(m.lines.filter("ncoding").size(), c.warnings.size()) << c.name;
        for (const QString& w : c.warnings)
            EXPECT_EQ(m.lines.filter(w).size(), 1) << c.name;
        EXPECT_EQ(reader.columnCount(), 2) << c.name;
    }
}

TEST(SpreadsheetAnalysis, AttributesAndVersionSuffixes)
{
    // An attribute name counts just outside quoted values and as a whole word. The label= inside
    // the comment of the second text is passed over, escaped quotes included, and "mylabel" does
    // not match "label". A value whose quote is not closed is treated like a missing attribute and
    // gives the default.
    const struct
    {
        const char* text;
        const char* name;
        const char* value;
    } attrs[] = {
        {"label=\"Depth [m]\" comment=\"x\"", "label", "Depth [m]"},
        {"comment=\"the label=\\\"y\\\" one\" label=\"T\"", "label", "T"},
        {"mylabel=\"a\" label=\"b\"", "label", "b"},
        {"comment=\"c\"", "label", "(default)"},
        {"label=\"unclosed", "label", "(default)"},
    };
    for (const auto& a : attrs)
        EXPECT_EQ(RSpreadSheetFileReader::attrValue(a.text, a.name, "(default)"), QString(a.value)) << a.text;
    // One suffix of a slash, a capital V and a number is cut from the end: "FI35/v1/V2" becomes
    // "FI35/v1", where the small v stays. Texts without such a suffix, the empty one included,
    // come back unchanged.
    const struct
    {
        const char* text;
        const char* chopped;
    } versions[] = {{"FI35/v1/V2", "FI35/v1"}, {"abc/V3", "abc"}, {"none", "none"}, {"", ""}};
    for (const auto& v : versions)
        EXPECT_EQ(RSpreadSheetFileReader::chopVersionSuffix(v.text), QString(v.chopped)) << v.text;
}

TEST(SpreadsheetColumns, RolesOfAncillaryColumns)
{
    // The file name is a mere label here; the labels line is handed over as a string, so no such
    // file has to exist.
    RSpreadSheetFileReader reader(nullptr, "roles.txt", QString());
    RMessageList m;
    // Counted from 0, the variables are columns 0, 1, 4, 8 and 9. The other seven are flag
    // columns: 2, 3, 5 and 10 belong or could belong to a variable, 7 holds station flags and 11
    // sample flags. Column 6 names an unknown scheme and still does not become a variable.
    const QString header = "Depth [m]\tTemperature [degC]\tQV:SEADATANET\tQF\tOxygen\tOxygen_flag_w\tQV:NOSUCH\t"
                           "QV:SEADATANET:station\tSalinity\tX [m]\tQF::Salinity\tQV:ARGO:SAMPLE";
    ASSERT_EQ(reader.setHeaderAndUnitsLines(&m, 1, header, -1, QString()), 12);
    ASSERT_TRUE(reader.createImportVarsFromImportFile(&m, nullptr));
    const struct
    {
        int column;
        // A value of -1 means that the variable has no flag column; its scheme is then the default
        // QEL. The depth has none because the next column is another variable, not flags.
        int qfColumn;
        QELQualityFlagSet::QFSetID scheme;
    } expected[] = {
        {0, -1, QELQualityFlagSet::QEL},
        {1, 2, QELQualityFlagSet::SEADATANET}, // the first of two flag columns wins
        {4, 5, QELQualityFlagSet::WOCEBOTTLE},
        {8, 10, QELQualityFlagSet::QEL}, // named, from anywhere
        {9, -1, QELQualityFlagSet::QEL},
    };
    for (const auto& e : expected) {
        RImportVariable* v = reader.findImportVarFor(e.column);
        ASSERT_TRUE(v) << e.column;
        EXPECT_EQ(v->origin2(), e.qfColumn) << e.column;
        EXPECT_EQ(v->qfSet().setID(), e.scheme) << e.column;
    }
    EXPECT_EQ(reader.stationQfColumn(), 7);
    EXPECT_EQ(reader.sampleQfColumn(), 11);
    // Zero means that no scheme could be recognised from the label. The endings _flag_w and
    // _flag_i name a scheme by their last letter.
    EXPECT_EQ(RSpreadSheetFileReader::qfSchemaID("QV:NOSUCH"), 0);
    EXPECT_EQ(RSpreadSheetFileReader::qfSchemaID("QF::@x"), 0);
    EXPECT_EQ(RSpreadSheetFileReader::qfSchemaID("t_flag_i"), int(QELQualityFlagSet::GTSPP));
    // A flag column without a name belongs to the variable on its left. At column 0 there is none,
    // so the answer is -1.
    EXPECT_EQ(reader.parentColumnIDFor("QF", 0), -1);
    EXPECT_EQ(reader.importVariables().size(), 5);
}

// A time counted from a reference needs 8 bytes, unless the file declares another type.
TEST(SpreadsheetColumns, TimesSinceAReferenceAreDoubles)
{
    RSpreadSheetFileReader reader(nullptr, "times.txt", QString());
    RMessageList m;
    // The date column gives the station's date and time: the relative times are data columns.
    const QString header = "Depth [m]\tDays [days since 1950-01-01]\tSeconds [seconds since 1970-01-01T00:00:00Z]\t"
                           "Age [years since 0000-01-01]\tElapsed [hours since 2001-05-17 12:00]\tDays [days]\t"
                           "Lag [s since start]\tTemperature [degC]\tyyyy-mm-ddThh:mm:ss.sss";
    ASSERT_EQ(reader.setHeaderAndUnitsLines(&m, 1, header, -1, QString()), 9);
    ASSERT_TRUE(reader.createImportVarsFromImportFile(&m, nullptr));
    // A unit must have both "since" and a date to ask for 8 bytes. "Lag [s since start]" has no
    // date and "Days [days]" has no reference, so both stay FLOAT. The ninth column, the date
    // itself, is left out of the loop.
    const QELVariable::ValueType expected[] = {QELVariable::FLOAT,  QELVariable::DOUBLE, QELVariable::DOUBLE,
                                               QELVariable::DOUBLE, QELVariable::DOUBLE, QELVariable::FLOAT,
                                               QELVariable::FLOAT,  QELVariable::FLOAT};
    for (int column = 0; column < 8; ++column) {
        const RImportVariable* v = reader.findImportVarFor(column);
        ASSERT_TRUE(v) << column;
        EXPECT_EQ(v->valueType(), expected[column]) << v->fullLabel().toStdString();
        EXPECT_EQ(v->valueByteSize(), expected[column] == QELVariable::DOUBLE ? 8 : 4) << column;
    }
}

TEST_F(SpreadsheetImport, TimesSinceAReferenceKeepTheirSeconds)
{
    // The two times differ by one second. Near 1.3 billion neighbouring 4-byte floats lie 128
    // apart, so 1342010948 and 1342010949 would both turn into 1342011008. The exact comparisons
    // at the end therefore hold just if the values are kept as doubles throughout.
    const QString path = write("times.txt",
                               "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\t"
                               "Latitude [degrees_north]\tDepth [m]\tSeconds [seconds since 1970-01-01]\n"
                               "C\t1\tB\t2012-07-11T12:49:08\t-90.3\t28.75\t1\t1342010948\n"
                               "\t\t\t\t\t\t2\t1342010949\n");
    ASSERT_EQ(import(path).size(), 1) << messages.join('\n').toStdString();
    RCollection* c = win.manager.collection();
    // The variable is looked up by its full label with the unit, since its index depends on the
    // other columns.
    const QELVariable* seconds = c->dataVar(c->collectionInfo().dataVarIndexOf("Seconds [seconds since 1970-01-01]"));
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->valueByteSize(), 8);
    RStation st(c, 10);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_EQ(st.sampleCount(), 2);
    EXPECT_EQ(st.value(seconds, 0), 1342010948.0);
    EXPECT_EQ(st.value(seconds, 1), 1342010949.0);
}

TEST(SpreadsheetReading, AbortInsideALongStationDropsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    QByteArray bytes = genericHeader.join('\t').toUtf8() + '\n';
    // The first station gets 100001 rows so that the abort falls within its reading. The single
    // row of another station after it shows whether the reader goes on.
    for (int r = 0; r < 100001; ++r)
        bytes += "C\t1\t\t2001-05-17T12:00:00\t10\t50\t" + QByteArray::number(r) + "\t1\n";
    bytes += "C\t2\t\t2001-05-18T12:00:00\t11\t50\t10\t1\n";
    writeFile(path, bytes);
    for (bool abort : {false, true}) {
        // Window, importer and reader are made anew in both rounds, so neither the abort nor the
        // reading position of one round reaches the other.
        RunWindow win;
        win.batch = true;
        RImporter importer(&win, 129);
        RSpreadSheetFileReader reader(&importer, path, QString());
        RMessageList m;
        bool confirmed = false;
        ASSERT_TRUE(reader.analyzeImportFile(&m, true, true, true, confirmed));
        // The steps build on each other: the collection description comes from the analysed file,
        // the connections need that description, and the station needs the connected variable
        // numbers to know what to collect. Reading starts after prepareReadyRead.
        QELCollectionInfo* info = reader.collectionInfoFromImportFile();
        ASSERT_TRUE(reader.autoConnectTargetMetaVars(info));
        ASSERT_TRUE(reader.autoConnectTargetDataVars(info));
        RImportStation station(info);
        station.setActiveTargetVarIDs(reader.dataVarConnections().keys());
        ASSERT_TRUE(reader.prepareReadyRead());
        const int level = win.progress.pushLevel(RProgress::ImportingFiles, 100, 1.0);
        // The abort is armed this late so that it meets readStation and not the analysis or the
        // preparation. The samples read up to that point are expected to be thrown away, so the
        // station is left empty instead of half filled.
        win.abortArmed = abort;
        EXPECT_EQ(reader.readStation(&station, &m), abort ? 0 : 100001) << abort;
        EXPECT_EQ(station.sampleCount(), abort ? 0 : 100001) << abort;
        // After an abort nothing more is delivered.
        EXPECT_EQ(reader.isAtEnd(), abort) << abort;
        // Without an abort the reader stands before the second station, which has one row. After
        // an abort this call is left out because the reader already reports its end.
        if (!abort)
            EXPECT_EQ(reader.readStation(&station, &m), 1);
        win.progress.deleteLevel(level);
    }
}

// The main check is that the loop runs through, since a crash would end the whole test program.
// The contents of a damaged file that still imports are not judged.
TEST_F(SpreadsheetImport, DamagedFilesNeverCrashTheImport)
{
    int imported = 0;
    for (const FileMutation& m : fileMutations(exchangeFile, 58, 24)) {
        const QString path = write("damaged.txt", m.bytes);
        const QStringList got = import(path);
        imported += got.isEmpty() ? 0 : 1;
        // Without stations no collection stays behind.
        if (got.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(collectionPath("damaged"))) << m.what.toStdString();
        // All damaged copies use one name. Closing and removing the collection keeps the next
        // round from finding it, which would make the check for a file left behind meaningless.
        win.manager.closeCollection(true, true);
        RCollection::removeCollection(collectionPath("damaged"), true);
    }
    // At least one damaged copy must still import; otherwise the test would also pass if the
    // reader refused everything.
    EXPECT_GT(imported, 0);
}

namespace {
// The cell number parser is the reader's own.
struct CellNumbers : RSpreadSheetFileReader
{
    using RSpreadSheetFileReader::parseNumber;
};
} // namespace

// Cells of up to 15 digits take a short path: every text of a grid of signs, digit counts, points, commas, leading
// zeros and exponents gives the correctly rounded value that the C locale's conversion gives, to the last bit.
TEST(RSpreadSheetFileReaderNumbers, CellNumbersAreCorrectlyRounded)
{
    QStringList texts = {"0", "-0", "+7", ".5", "5.", "-.25", "1,5", "000000000000001.5", "123456789012345",
                         "1234567890123456", "12345678901234567890", "0.000000000000001", "9.99999999999999",
                         "99999999999999.9", "1e5", "-2.5E-3", "1.5e+300", "00.125"};
    // The digit strings are 1, 2, 7, 12, 14 and 15 digits long. The point moves through all places
    // including both ends, so "12" gives ".12", "1.2" and "12.", each also with a minus sign and
    // with a leading zero. The zero brings the longest text to 16 digits without changing its
    // value.
    const char* bodies[] = {"1", "12", "1234567", "987654321012", "31415926535897", "271828182845904"};
    for (const char* body : bodies) {
        const QString digits = QString::fromLatin1(body);
        for (int point = 0; point <= digits.size(); ++point) {
            const QString text = digits.left(point) + QLatin1Char('.') + digits.mid(point);
            texts << text << QLatin1Char('-') + text << QStringLiteral("0") + text;
        }
    }
    for (const QString& text : texts) {
        double value = 0;
        ASSERT_TRUE(CellNumbers::parseNumber(text.constData(), text.size(), value)) << text.toStdString();
        // The comparison value is made from a copy, because replace changes the string and the
        // parser must see the original comma. The C locale takes just a point as decimal sign.
        QString c = text;
        bool ok = false;
        const double expected = QLocale::c().toDouble(c.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        ASSERT_TRUE(ok) << text.toStdString();
        // Comparing the bytes is stricter than ==, which would take -0 and 0 as equal; "-0" is
        // among the texts for this reason. It also allows no difference in the last bit.
        EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text.toStdString() << " " << value;
    }
    for (const char* bad : {"", "-", ".", "1.2.3", "1e", "1x", " 1", "--1", "1,2,3"}) {
        double value = 0;
        // The temporary string lives until the call is finished, which is long enough for the
        // pointer into it. Blanks are refused here too, so they have to be removed before a cell
        // gets to the parser.
        EXPECT_FALSE(CellNumbers::parseNumber(QString(bad).constData(), int(qstrlen(bad)), value)) << bad;
    }
}

// A labels line of very many columns keeps the roles and first matches of a short one: every
// column's variable, each flag column with the variable left of it or the first it names, and each
// target variable with the first import variable of its name and unit, case-blind.
TEST(SpreadsheetColumns, ManyColumnsKeepTheirRolesAndFirstMatches)
{
    // Variable i stands in column 2 * i with its flags in 2 * i + 1. The two "Dup [m]" columns
    // follow at 100000 and 100001, and the flags that name them at 100002, which makes 100003
    // columns and 50002 variables.
    constexpr int pairs = 50000;
    QStringList labels;
    for (int i = 0; i < pairs; ++i)
        labels << QStringLiteral("V%1 [u]").arg(i) << QStringLiteral("QF");
    labels << "Dup [m]" << "Dup [m]" << "QF::Dup [m]";
    RSpreadSheetFileReader reader(nullptr, "many.txt", QString());
    RMessageList m;
    ASSERT_EQ(reader.setHeaderAndUnitsLines(&m, 1, labels.join('\t'), -1, QString()), labels.size());
    ASSERT_TRUE(reader.createImportVarsFromImportFile(&m, nullptr));
    const QList<RImportVariable*>& vars = reader.importVariables();
    ASSERT_EQ(vars.size(), pairs + 2);
    // Deviations are counted and checked once, so a general failure gives one message instead of
    // 50000.
    int misplaced = 0;
    for (int i = 0; i < pairs; ++i) {
        const RImportVariable* v = vars.at(i);
        if (v->infileID() != 2 * i || v->origin2() != 2 * i + 1 || v->nameLabel() != QStringLiteral("V%1").arg(i))
            ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(vars.at(pairs)->infileID(), 2 * pairs);
    EXPECT_EQ(vars.at(pairs)->origin2(), 2 * pairs + 2) << "the named flag column goes with the first of the name";
    EXPECT_EQ(vars.at(pairs + 1)->origin2(), -1);

    using V = QELVariable;
    // The list holds each matching name twice in different letter case, at 1 and 4 and at 2 and 3.
    // The map is keyed by the position in this list, so the keys 1 and 2 show that the earlier
    // target wins and the later one stays unconnected, as does "absent".
    QList<V*> targets = testcoll::makeVars({{"absent", "", V::BASIC, 2, V::FLOAT},
                                            {"v7", "U", V::BASIC, 2, V::FLOAT},
                                            {"DUP", "M", V::BASIC, 2, V::FLOAT},
                                            {"dup", "m", V::BASIC, 2, V::FLOAT},
                                            {"V7", "u", V::BASIC, 2, V::FLOAT}});
    QELVarPtrList targetList(targets);
    RFileReader::ConnectionMap map;
    ASSERT_TRUE(RFileReader::autoConnectTargetDataVars(targetList, vars, map));
    EXPECT_EQ(map.keys(), (QList<int> {1, 2}));
    EXPECT_EQ(map.value(1)->importVariable(), vars.at(7));
    EXPECT_EQ(map.value(2)->importVariable(), vars.at(pairs)) << "both Dup columns find the first target of the name";
    // The map holds bare pointers and does not delete them, so the connections made by the call
    // are deleted here.
    qDeleteAll(map);
    targetList.clear();
}

namespace {
// The row splitter is the reader's own.
struct RowSplitter : RSpreadSheetFileReader
{
    RowSplitter() : RSpreadSheetFileReader(nullptr, "rows.txt", QString()) {}
    QStringList split(const QString& line, QChar separator)
    {
        // The separator has to be set before the row is split. The fields are left in the reader
        // and replaced by the next row; one reader serves all cases, so fields left over from a
        // longer row would show up in a shorter one.
        setSeparator(separator);
        splitRow(line);
        return currentRow();
    }
};
} // namespace

// A row gives the same fields whether TAB or comma separates them: empty and trailing fields, quotes anywhere in
// the row (also after many separators, where the row was already partly split), doubled quotes, separators inside
// quotes, blanks and non-ASCII text, and separators on either side of every eighth character.
TEST(SpreadsheetReading, TabAndCommaRowsSplitAlike)
{
    struct Case
    {
        const char* line; // with TAB separators
        // Blanks around a field are removed, the no-break space among them, while quoted text
        // keeps its separators. Quotes in the middle are dropped, as in "say one". A doubled quote
        // gives a quote character just inside quotes: a""b becomes ab, but "a""b" becomes a"b. An
        // unclosed quote runs to the end of the row.
        QStringList fields;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"\t", {"", ""}},
        {"a\t\tb\t", {"a", "", "b", ""}},
        {"1234567\t9\t12345678\t\t", {"1234567", "9", "12345678", "", ""}},
        {"12345678\t1234567\t123456\t12345\t1234\t123\t12\t1\t\t\t\t\t\t\t\t\t\tend",
         {"12345678", "1234567", "123456", "12345", "1234", "123", "12", "1", "", "", "", "", "", "", "", "", "", "end"}},
        {" padded \t\tx \t", {"padded", "", "x", ""}},
        {"\"q\"\tr", {"q", "r"}},
        {"say \"one\"\tthen", {"say one", "then"}},
        {"a\"\"b\t\"a\"\"b\"", {"ab", "a\"b"}},
        {"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t\"late\ttab\"\t12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "late\ttab", "12"}},
        {"1\t2\t3\t4\t5\t6\t7\t8\t\"unclosed\t9", {"1", "2", "3", "4", "5", "6", "7", "8", "unclosed\t9"}},
        {"\u00C5lesund\t12.5 \u00B0C\t\u00A0x\u00A0\t\u65E5\u672C", {"\u00C5lesund", "12.5 \u00B0C", "x", "\u65E5\u672C"}},
    };
    RowSplitter reader;
    for (const Case& c : cases) {
        const QString tab = QString::fromUtf8(c.line);
        // The comma version is made from the TAB version. A comma already in the text would act as
        // a further separator there, so such rows are checked separately at the end.
        ASSERT_FALSE(tab.contains(',')) << c.line;
        QStringList expected = c.fields;
        EXPECT_EQ(reader.split(tab, '\t'), expected) << c.line;
        // The same row with commas: a TAB inside quotes stays as the comma inside quotes would.
        QString comma = tab;
        // The state flips at each quote character. A doubled quote flips it twice and leaves it as
        // it was, so this simple count agrees with the splitter on which TABs are separators.
        bool inQuotes = false;
        for (QChar& ch : comma) {
            if (ch == '"')
                inQuotes = !inQuotes;
            else if (ch == '\t' && !inQuotes)
                ch = ',';
        }
        EXPECT_EQ(reader.split(comma, ','), expected) << c.line;
    }
    // A comma is text between TABs, a TAB is blank between commas.
    EXPECT_EQ(reader.split("12,5\t\"a,b\"", '\t'), QStringList({"12,5", "a,b"}));
    // The TAB between "a" and "b" stays inside the field, while the one before "c" is at its edge
    // and is removed like other blanks.
    EXPECT_EQ(reader.split("\"12,5\",a\tb,\tc", ','), QStringList({"12,5", "a\tb", "c"}));
}

// The same table as TAB-separated text and as CSV, each with LF and with CR LF line ends, imports into the same
// stations: empty cells, a trailing separator on every row, quotes inside TAB text, decimal commas (quoted in the
// CSV), UTF-8 texts and labels, values next to the missing-value indicator, and rows repeating their station's meta
// cells.
TEST_F(SpreadsheetImport, TabAndCsvFilesOfOneTableImportAlike)
{
    const QStringList header {"Cruise", "Station", "Type", "yyyy-mm-ddThh:mm:ss.sss", "Longitude [degrees_east]",
                              "Latitude [degrees_north]", "Depth [m]", "Temperature [\u00B0C]", "Salinity"};
    // Some cells test the way to the number: "12,5" is 12.5, 35"".2 loses its quotes and gives
    // 35.2, and "3"5 gives 35. The value -999.0000000005 is taken as missing, but -999.00002 is
    // kept and printed as -999. The row of station 2 without depth and values leaves no sample.
    const QList<QStringList> rows {
        {"\u00C5lesund", "say \"one\"", "", "2001-05-17T12:00:00", "10.5", "50.25", "10", "12,5", "\"35.1\""},
        {"\u00C5lesund", "say \"one\"", "", "2001-05-17T12:00:00", "10.5", "50.25", "20", "", "35\"\".2"},
        {"\u00C5lesund", "say \"one\"", "", "2001-05-17T12:00:00", "10.5", "50.25", "30", "-999.0000000005", " 35 "},
        {"\u00C5lesund", "say \"one\"", "", "2001-05-17T12:00:00", "10.5", "50.25", "40", "-999.00002", ""},
        {"\u00C5lesund", "2", "C", "2001-05-18T06:30:00", "-11,25", "51", "10", "1e1", "\"3\"5"},
        {"\u00C5lesund", "2", "C", "2001-05-18T06:30:00", "-11,25", "51", "", "", ""},
        {"\u00C5lesund", "2", "C", "2001-05-18T06:30:00", "-11,25", "51", "20", "-999", "3.5e1"},
    };
    // Cells with a comma are put in quotes for the CSV, but quotes already in a cell are not
    // doubled. A new row must therefore not have both in one cell. The closing separator on data
    // rows gives them one more, empty field than the labels line has.
    const auto encode = [&](QChar sep, bool crlf) {
        const auto line = [&](const QStringList& cells, bool trailing) {
            QStringList out;
            for (const QString& cell : cells)
                out << (sep == ',' && cell.contains(',') ? '"' + cell + '"' : cell);
            return out.join(sep) + (trailing ? QString(sep) : QString()) + (crlf ? "\r\n" : "\n");
        };
        QString text = line(header, false);
        for (const QStringList& row : rows)
            text += line(row, true);
        return text.toUtf8();
    };
    const QString expected =
        "\u00C5lesund say one (B)|B|2001-05-17T12:00:00|10.5\u00B0E / 50.25\u00B0N| ; 10/1 12.5/1 35.1/1 ; 20/1 /1 35.2/1"
        " ; 30/1 /1 35/1 ; 40/1 -999/1 /1\n"
        "\u00C5lesund 2 (C)|C|2001-05-18T06:30:00|11.25\u00B0W / 51\u00B0N| ; 10/1 10/1 35/1 ; 20/1 /1 35/1";
    // The counter gives the four files names of their own, table0 to table3. Their collections are
    // thus separate, and closing the last one is enough between rounds.
    int n = 0;
    for (bool crlf : {false, true}) {
        for (QChar sep : {QChar('\t'), QChar(',')}) {
            const QString name = QStringLiteral("table%1.%2").arg(n++).arg(sep == ',' ? "csv" : "txt");
            const QString path = write(name, encode(sep, crlf));
            const QString got = import(path).join('\n');
            EXPECT_EQ(got.toStdString(), expected.toStdString()) << name.toStdString() << (crlf ? " CR LF" : " LF")
                                                                 << "\n" << messages.join('\n').toStdString();
            win.manager.closeCollection(true, true);
        }
    }
}

// Rows of a station that repeat its meta cells are checked like any other: an invalid time is reported for each of
// them, and a row whose cells differ still starts its own station.
TEST(SpreadsheetReading, RepeatedMetaCellsAreCheckedOnEveryRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("repeat.txt");
    // Three groups of rows follow: four with the impossible hour 25, three with a valid time, and
    // one half a degree further east. The first change is in the time cell alone, the second in
    // the longitude alone, and both have to start a station.
    QByteArray bytes = genericHeader.join('\t').toUtf8() + '\n';
    for (int r = 0; r < 4; ++r)
        bytes += "C\t1\t\t2001-05-17T25:00:00\t10\t50\t" + QByteArray::number(10 * (r + 1)) + "\t1\n";
    for (int r = 0; r < 3; ++r)
        bytes += "C\t1\t\t2001-05-17T12:00:00\t10\t50\t" + QByteArray::number(10 * (r + 1)) + "\t2\n";
    bytes += "C\t1\t\t2001-05-17T12:00:00\t10.5\t50\t10\t3\n";
    writeFile(path, bytes);
    RImporter importer(nullptr, 129);
    RSpreadSheetFileReader reader(&importer, path, QString());
    RMessageList m;
    bool confirmed = false;
    ASSERT_TRUE(reader.analyzeImportFile(&m, true, true, true, confirmed));
    QELCollectionInfo* info = reader.collectionInfoFromImportFile();
    ASSERT_TRUE(reader.autoConnectTargetMetaVars(info));
    ASSERT_TRUE(reader.autoConnectTargetDataVars(info));
    RImportStation station(info);
    station.setActiveTargetVarIDs(reader.dataVarConnections().keys());
    ASSERT_TRUE(reader.prepareReadyRead());
    QList<int> samples;
    // One call delivers one station, so the loop collects the sample counts 4, 3 and 1. The rows
    // with the invalid time are reported, once for each row, but their samples are still
    // delivered.
    while (!reader.isAtEnd()) {
        reader.readStation(&station, &m);
        samples << station.sampleCount();
    }
    EXPECT_EQ(m.lines.filter("invalid time").size(), 4) << m.lines.join('\n').toStdString();
    EXPECT_EQ(samples, (QList<int> {4, 3, 1}));
}
