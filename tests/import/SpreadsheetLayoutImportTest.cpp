// A bottle file of a layout of its own imported as a spreadsheet: the user tells its labels and
// units lines, shapes the variables of the new collection, and later imports the file again into
// that collection with its date and time converted.

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ImportRunSupport.h"
#include "TestPaths.h"

namespace {

using runtest::RunWindow;
using V = QELVariable;

// The order is that of the file's columns: CTDPRS stands at index 12, which the reading of the
// pressures relies on, and the length of 14 tells data rows from other lines.
const QStringList bottleLabels = {"EXPOCODE", "SECT_ID", "STNNBR",   "CASTNO",    "SAMPNO", "BTLNBR", "BTLNBR_FLAG_W",
                                  "DATE",     "TIME",    "LATITUDE", "LONGITUDE", "DEPTH",  "CTDPRS", "BTL_TIME"};

QStringList items(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A fatal check leaves only this helper, so the calling script goes on after a missing button. A
// disabled button is reported as well, since clicking it would do nothing.
void click(QDialog& form, const char* name)
{
    QAbstractButton* button = form.findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name;
    EXPECT_TRUE(button->isEnabled()) << name;
    button->click();
}

// Sends the signal a mouse click would send, without a mouse event. A label that was looked up and
// not found arrives as -1 and fails here instead of passing on a null item.
void clickRow(QListWidget* list, int row)
{
    ASSERT_GE(row, 0);
    emit list->itemClicked(list->item(row));
}

// The file's CTDPRS column, in file order.
QList<double> pressures(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<double> values;
    int line = 0;
    while (!f.atEnd()) {
        const QList<QByteArray> fields = f.readLine().split(',');
        if (++line >= 6 && fields.size() == bottleLabels.size())
            values << fields.at(12).trimmed().toDouble();
    }
    return values;
}

// The association row whose label, after its marker and number, is the text.
int rowNamed(QListWidget* list, const QString& label)
{
    for (int i = 0; i < list->count(); ++i) {
        // With a colon, the label starts two characters after it; without one, just a marker of
        // two characters is cut off. The trimmed rest must match in full, so TIME does not find
        // BTL_TIME.
        const QString text = list->item(i)->text();
        const int colon = text.indexOf(QLatin1String(": "));
        if ((colon >= 0 ? text.mid(colon + 2) : text.mid(2)).trimmed() == label)
            return i;
    }
    return -1;
}

// Runs one spreadsheet import of a private copy of the sample file with scripted dialogs. The
// answers are queued by dialog name and must be in place before run() starts the import. They
// write what the dialogs showed into labelsShown and proposed, which the tests read afterwards; as
// they hold a pointer to this object, it has to outlive the run.
struct BottleImport
{
    BottleImport()
    {
        // The file gets a folder of its own, and collectionFiles() later looks in that folder for
        // a collection left behind.
        QDir().mkpath(dir.filePath("in"));
        file = dir.filePath("in/btl_time_span.csv");
        EXPECT_TRUE(QFile::copy(sharedDataDir() + "samples/whp/btl_time_span.csv", file));
        win.batch = false;
    }
    // The labels line 4 and the units line 5, then OK (or Cancel).
    void answerProperties(bool ok)
    {
        win.dialogScripts["DlgSpreadSheetProperties"] << [this, ok](QDialog& form) {
            EXPECT_EQ(form.findChild<QComboBox*>("separatorCombo")->currentText(), ",");
            auto* header = form.findChild<QSpinBox*>("headerLineSpin");
            auto* units = form.findChild<QSpinBox*>("unitsLineSpin");
            auto* first = form.findChild<QSpinBox*>("firstDataLineSpin");
            header->setValue(4);
            EXPECT_EQ(units->value(), 4);
            EXPECT_EQ(first->value(), 5);
            units->setValue(5);
            EXPECT_EQ(header->value(), 4);
            EXPECT_EQ(first->value(), 6);
            // Read before the button is clicked, while the list still shows the labels of the
            // chosen header line.
            labelsShown = items(form.findChild<QListWidget*>("labelList"));
            // The picture is taken only when the variable is set; no check depends on it.
            if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
                form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/BottleProperties.png");
            click(form, ok ? "okButton" : "cancelButton");
            return false;
        };
    }
    // CTDPRS primary, moved to the top, BTL_TIME deleted, then OK (or Cancel).
    void answerEditor(bool ok)
    {
        win.dialogScripts["DlgImportVarEditor"] << [this, ok](QDialog& form) {
            auto* data = form.findChild<QListWidget*>("dataList");
            // Taken before anything is changed: the tests derive the expected variables of the
            // collection from this list.
            proposed = items(data);
            auto* primary = form.findChild<QComboBox*>("primaryVarCombo");
            const int chosen = primary->findText("CTDPRS [DBAR]");
            EXPECT_GE(chosen, 0);
            primary->setCurrentIndex(chosen);
            // Setting the index from code does not send activated(), which Qt keeps for choices
            // made by the user, so it is sent by hand.
            emit primary->activated(chosen);
            clickRow(data, proposed.indexOf("CTDPRS [DBAR]"));
            click(form, "topButton");
            // The row is looked up in the list as it is now, because the move to the top has
            // changed the order since proposed was taken.
            clickRow(data, items(data).indexOf("BTL_TIME"));
            click(form, "dataDeleteButton");
            if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
                form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/BottleEditor.png");
            click(form, ok ? "okButton" : "cancelButton");
            return false;
        };
    }
    // Accepts the association and options dialogs as they come up, without changing anything in
    // them.
    void answerAssociations()
    {
        win.dialogScripts["DlgAssociateMetaVars"] << [](QDialog& form) {
            click(form, "okButton");
            return false;
        };
        win.dialogScripts["DlgImportOptions"] << [](QDialog& form) {
            click(form, "okButton");
            return false;
        };
    }
    void run()
    {
        // Each run gets a new importer, while the window and its open collection carry over. That
        // lets a second run import into the collection of the first.
        RImporter importer(&win, RImporter::SpreadsheetAction);
        importer.importData(file);
    }
    QStringList collectionFiles() const { return QDir(dir.filePath("in")).entryList({"*.qel"}, QDir::Files); }

    // Declared before the window and so destroyed after it: the folder still exists while the
    // window is torn down.
    QTemporaryDir dir;
    QString file;
    RunWindow win;
    QStringList labelsShown;
    QStringList proposed;
};

} // namespace

TEST(SpreadsheetLayoutImport, NewCollectionGetsTheShapedVariables)
{
    BottleImport b;
    b.answerProperties(true);
    b.answerEditor(true);
    b.win.acceptedDialogs << "DlgCollProperties";
    b.answerAssociations();
    b.run();

    EXPECT_EQ(b.labelsShown, bottleLabels);
    ASSERT_TRUE(b.win.manager.isCollectionOpen()) << b.win.asked.join(" | ").toStdString();
    // The list of what was asked holds other entries too, so it is filtered by prefix. The first
    // three dialogs must have come in this order.
    EXPECT_EQ(b.win.asked.filter(QRegularExpression("^Dlg")).mid(0, 3),
              QStringList({"DlgSpreadSheetProperties", "DlgImportVarEditor", "DlgCollProperties"}));
    RCollection* c = b.win.manager.collection();

    // The editor worked on the description's own lists.
    QStringList expected = b.proposed;
    // Repeats the editor's steps on the proposed labels: CTDPRS leaves its old place and returns
    // at the front, BTL_TIME goes. Being first is also why the primary variable must have ID 0.
    expected.removeAll("CTDPRS [DBAR]");
    expected.removeAll("BTL_TIME");
    expected.prepend("CTDPRS [DBAR]");
    EXPECT_TRUE(b.proposed.contains("DEPTH [METERS]"));
    // The qualified name calls the base class's version of the function, whatever the derived
    // class declares.
    const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
    EXPECT_EQ(vars.fullLabels(), expected);
    EXPECT_EQ(c->primaryVarID(), 0);

    ASSERT_EQ(c->stationCount(), 1);
    RStation st(c, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.metaStringValue(V::METACRUISE), "49UF20120826");
    EXPECT_EQ(st.metaStringValue(V::METASTATION), "3612");
    EXPECT_EQ(st.metaStringValue(V::METALATITUDE, nullptr, 4), "24.2490");
    EXPECT_EQ(st.metaStringValue(V::METALONGITUDE, nullptr, 4), "133.9858");
    // Every bottle line of the file, in file order.
    const QList<double> column = pressures(b.file);
    ASSERT_EQ(column.size(), 37);
    EXPECT_EQ(column.first(), 0.0);
    EXPECT_EQ(column.last(), 4631.1);
    // Fatal, because the loop below indexes the column and the station by the same k. All 37
    // bottle lines belong to one station.
    ASSERT_EQ(st.sampleCount(), column.size());
    for (int k = 0; k < column.size(); ++k)
        EXPECT_NEAR(st.value(vars.first(), k), column.at(k), 1e-3) << k;
    b.win.manager.closeCollection(true, true);
}

TEST(SpreadsheetLayoutImport, CancelInEitherDialogLeavesNoCollection)
{
    // The first round cancels the properties, so the editor must never be asked for; the second
    // accepts them and cancels the editor, which is then asked for once.
    for (const bool inEditor : {false, true}) {
        SCOPED_TRACE(inEditor ? "editor" : "properties");
        BottleImport b;
        b.answerProperties(inEditor);
        b.answerEditor(false);
        b.run();
        EXPECT_EQ(b.win.asked.count("DlgImportVarEditor"), inEditor ? 1 : 0);
        EXPECT_FALSE(b.win.manager.isCollectionOpen());
        EXPECT_TRUE(b.collectionFiles().isEmpty());
    }
}

TEST(SpreadsheetLayoutImport, SecondImportIntoTheOpenCollectionConvertsDateAndTime)
{
    BottleImport b;
    b.answerProperties(true);
    b.answerEditor(true);
    b.win.acceptedDialogs << "DlgCollProperties";
    b.answerAssociations();
    b.run();
    ASSERT_TRUE(b.win.manager.isCollectionOpen());

    b.answerProperties(true);
    QStringList seen;
    // The script refers to local variables of this test, which is fine because it is used by the
    // run further down, before they go out of scope.
    b.win.dialogScripts["DlgAssociateMetaVars"] << [&](QDialog& form) {
        auto* sources = form.findChild<QListWidget*>("sourceList");
        auto* targets = form.findChild<QListWidget*>("targetList");
        const struct
        {
            const char* source;
            const char* target;
            const char* conversion;
        } conversions[]
            = {{"DATE", "Year", "Date as  yyyymmdd  >>  Date"}, {"TIME", "Hour", "Time as  hhmm  >>  Daytime"}};
        for (const auto& c : conversions) {
            // Queued before the convert button is clicked: the input dialog opens from within that
            // click and has to find its answer waiting.
            b.win.standardScripts << [&seen, c](QDialog& dialog) {
                auto* input = qobject_cast<QInputDialog*>(&dialog);
                ASSERT_TRUE(input);
                seen << input->windowTitle();
                EXPECT_TRUE(input->comboBoxItems().contains(c.conversion));
                input->setTextValue(c.conversion);
                input->accept();
            };
            // Both rows must be current before the click, since the conversion joins the chosen
            // source to the chosen target.
            sources->setCurrentRow(rowNamed(sources, c.source));
            targets->setCurrentRow(rowNamed(targets, c.target));
            click(form, "convertButton");
        }
        click(form, "okButton");
        return false;
    };
    b.win.dialogScripts["DlgImportOptions"] << [](QDialog& form) {
        click(form, "okButton");
        return false;
    };
    b.run();
    EXPECT_EQ(seen, QStringList({"Conversion", "Conversion"}));
    // Still 1 after two runs: the open collection already has its variables, so the second import
    // does not bring up the editor.
    EXPECT_EQ(b.win.asked.count("DlgImportVarEditor"), 1);

    ASSERT_TRUE(b.win.manager.isCollectionOpen());
    RCollection* c = b.win.manager.collection();
    // Importing the same file again adds a second station rather than replacing the first, so the
    // converted one has ID 1.
    ASSERT_EQ(c->stationCount(), 2);
    RStation st(c, 100);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    // Only Year and Hour were joined, yet month, day and minute are filled as well: 20120904 as
    // yyyymmdd gives 2012, 9 and 4, and 2341 as hhmm gives 23 and 41.
    EXPECT_EQ(st.metaStringValue(V::METAYEAR), "2012");
    EXPECT_EQ(st.metaStringValue(V::METAMONTH).toInt(), 9);
    EXPECT_EQ(st.metaStringValue(V::METADAY).toInt(), 4);
    EXPECT_EQ(st.metaStringValue(V::METAHOUR).toInt(), 23);
    EXPECT_EQ(st.metaStringValue(V::METAMINUTE).toInt(), 41);
    const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
    const QList<double> column = pressures(b.file);
    ASSERT_EQ(st.sampleCount(), column.size());
    for (int k = 0; k < column.size(); ++k)
        EXPECT_NEAR(st.value(vars.first(), k), column.at(k), 1e-3) << k;
    b.win.manager.closeCollection(true, true);
}

// The file properties offer -999 as the missing-value indicator; after OK a -999 of the file is a
// missing value of the collection.
TEST(SpreadsheetLayoutImport, MissingValueIndicatorReachesTheData)
{
    BottleImport b;
    {
        // Changes the private copy, not the shared sample. The block ends the file object, which
        // writes out and closes the file before the import opens it.
        QFile f(b.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        const QByteArray sample = ", 5079,     27.1,";
        // The pattern has to fit one row only, or the replacement would change several samples and
        // the checks on the neighbours would mean nothing.
        ASSERT_EQ(bytes.count(sample), 1);
        bytes.replace(sample, ", -999,     27.1,");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    b.answerProperties(true);
    QString indicators;
    // Takes the queued script out and wraps it, so that the indicator is read before the inner
    // script clicks OK.
    const auto properties = b.win.dialogScripts["DlgSpreadSheetProperties"].takeFirst();
    b.win.dialogScripts["DlgSpreadSheetProperties"] << [&indicators, properties](QDialog& form) {
        indicators = form.findChild<QLineEdit*>("missingValuesEdit")->text();
        return properties(form);
    };
    b.answerEditor(true);
    b.win.acceptedDialogs << "DlgCollProperties";
    b.answerAssociations();
    b.run();
    EXPECT_EQ(indicators, "-999");
    ASSERT_TRUE(b.win.manager.isCollectionOpen()) << b.win.asked.join(" | ").toStdString();
    RCollection* c = b.win.manager.collection();
    const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
    const int depth = vars.fullLabels().indexOf("DEPTH [METERS]");
    ASSERT_GE(depth, 0);
    RStation st(c, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_GT(st.sampleCount(), 3);
    // The samples on both sides keep 5079, so the indicator turned only the changed one, at index
    // 2, into a missing value.
    EXPECT_EQ(st.value(vars.at(depth), 1), 5079.0);
    EXPECT_EQ(st.value(vars.at(depth), 2), QEL::missDOUBLE);
    EXPECT_EQ(st.value(vars.at(depth), 3), 5079.0);
    b.win.manager.closeCollection(true, true);
}
