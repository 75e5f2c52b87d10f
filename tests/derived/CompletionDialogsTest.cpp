// New derived variables completed through the time-settings and reference-data dialogs, answered
// as a user would.
#include "DerivedFixture.h"
#include "ScriptedWindow.h"
#include "datawindows/RField.h"
#include "derived/RDrvdVarQuestions.h"
#include "dialogs/variables/DlgRefDataSelect.h"
#include "dialogs/variables/DlgTimeVarSettings.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace derived;

namespace {

// Runs the two dialogs as the main window does, with the completion's arguments.
class DialogWindow : public ScriptedWindow, public RDrvdVarQuestions
{
public:
    // ScriptedWindow is listed first and so is constructed before RDrvdVarQuestions receives the
    // reference. The window only refers to the collection, which therefore has to be declared
    // before it.
    explicit DialogWindow(DerivedCollection& c) : RDrvdVarQuestions(static_cast<RMainWindowServices&>(*this)), c(c) { }

    RCollection* currentCollection() override { return c.coll.get(); }
    // Must agree with the folder the reference-data test builds, which is this path followed by
    // "reference/".
    QString userDirectory() override { return c.dir.path() + "/user/"; }
    bool identifyVariable(QString label, int* id) override
    {
        // A label without an entry acts as a cancelled question: the result is false and *id keeps
        // its value.
        if (!answers.contains(label))
            return false;
        *id = answers.value(label);
        return true;
    }
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        // An empty file name stands for a cancelled file dialog.
        if (file.isEmpty())
            return false;
        path = file;
        return true;
    }
    bool editTimeSettings(int* unit, int* year, int* month, int* day) override
    {
        // The real dialog runs, and exec() blocks until a button is clicked. The script that
        // clicks it must be in dialogScripts before the completion starts.
        DlgTimeVarSettings dialog(this, unit, year, month, day);
        return dialog.exec() == QDialog::Accepted;
    }
    bool selectReferenceData(const QString& path, RField* field, QString* out1, QString* dataPath) override
    {
        DlgRefDataSelect dialog(this, path, field, out1, dataPath);
        return dialog.exec() == QDialog::Accepted;
    }

    DerivedCollection& c;
    QMap<QString, int> answers;
    QString file;
};

// Gives null when the completion ends without a variable. Otherwise the caller owns the result
// until it releases it to a set.
std::unique_ptr<RDrvdVariable> complete(DialogWindow& w, DRVDVART::VarType kind)
{
    const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(kind);
    return std::unique_ptr<RDrvdVariable>(w.newDerivedVariable(&info));
}

} // namespace

TEST(CompletionDialogs, StationTimesInTheUnitsOfTheTimeSettings)
{
    DerivedCollection c;
    Position at;
    at.year = 2010;
    at.month = 7;
    at.day = 2;
    const int station = c.appendStation({Column({10, 20})}, 2, at);
    DialogWindow w(c);
    // Declared after w, so it is destroyed before the window it points to.
    ScriptedWindow::AsMainWindow installed(&w);
    w.dialogScripts["DlgTimeVarSettings"] << [](QDialog& form) {
        // The entries return in iParams below: index 1 as the unit, then 1970, 1 and 1 for the
        // date, with "01" read as a number.
        form.findChild<QComboBox*>("unitComboBox")->setCurrentIndex(1);
        form.findChild<QLineEdit*>("yearEdit")->setText("1970");
        form.findChild<QLineEdit*>("monthEdit")->setText("01");
        form.findChild<QLineEdit*>("dayEdit")->setText("01");
        form.findChild<QPushButton*>("okButton")->click();
        return false;
    };
    auto var = complete(w, DRVDVART::TIME);
    ASSERT_NE(var, nullptr) << w.lastCompletionReason().toStdString();
    EXPECT_EQ(var->iParams(), (QVector<int> {0, 1, 1970, 1, 1}));
    // The set takes the pointer from here on. If the unique_ptr kept it, the variable would be
    // deleted at the end of the test while the set, destroyed later with c, still listed it.
    RDrvdVariable* added = var.release();
    c.set.appendVar(added, QEL::missINT32);
    const Computed r = computeAt(added, station);
    ASSERT_EQ(r.values.size(), 2u);
    // This is 14792: 14610 days for the forty years to 2010-01-01 and 182 more to July 2. The
    // station has no hour or minute, so a whole number of days is expected.
    const double days = QDate(1970, 1, 1).daysTo(QDate(2010, 7, 2));
    EXPECT_NEAR(r.values[0], days, 1e-6);
    // The time belongs to the station, so samples at different depths get the same value.
    EXPECT_EQ(r.values[1], r.values[0]);

    // Cancelled, nothing is made.
    w.dialogScripts["DlgTimeVarSettings"] << [](QDialog& form) {
        form.findChild<QPushButton*>("cancelButton")->click();
        return false;
    };
    EXPECT_EQ(complete(w, DRVDVART::TIME), nullptr);
}

TEST(CompletionDialogs, ReferenceDataGetTheLayoutChosen)
{
    DerivedCollection c;
    const QString base = c.dir.path() + "/user/reference/";
    QDir().mkpath(base + "woa");
    {
        // x is depth, y salinity and z temperature; the completion asks for variables by these
        // labels, so they must match the keys of w.answers. The grid has to be set up before the
        // estimate can fill it, and the files are written last.
        RField field(3, "Depth [m]", "Salinity [psu]", "Temperature [degC]", false, false, false, false);
        const double points[3][3] = {{10, 35, 12}, {100, 35, 8}, {50, 34.5, 10}};
        for (int i = 0; i < 3; ++i) {
            field.xData[i] = points[i][0];
            field.yData[i] = points[i][1];
            field.zData[i] = points[i][2];
            field.valid[i] = 1;
        }
        field.pointCount = 3;
        ASSERT_EQ(field.setupGrid(0, 200, 30, 34, 36, 50, 21, 11, EquidistantGrid), 3);
        ASSERT_GT(field.estimateField(WeightedAverageGridding, 1.0, 1.0, nullptr), 0);
        ASSERT_EQ(field.writeData(base + "woa/tempDS", 0), 0);
        ASSERT_EQ(field.writeGrid(base + "woa/tempDS"), 0);
        ASSERT_EQ(field.writeLayout(base + "woa/tempDS", 0, 200, 10, 2, 34, 36, 8, 2), 0);
        // This field gets a layout but no data or grid. It puts a second name beside tempDS, so
        // that the selection in the dialog matters.
        RField other(1, "Longitude", "Latitude", "Oxygen [umol/kg]", false, false, false, false);
        ASSERT_EQ(other.writeLayout(base + "woa/oxyLL", 0, 10, 1, 0, 0, 20, 1, 0), 0);
    }
    // The text becomes part of the dialog title checked below.
    writeFile(base + "woa/ExportID.txt", "World ocean\n");

    DialogWindow w(c);
    ScriptedWindow::AsMainWindow installed(&w);
    w.file = base + "woa/ExportID.txt";
    w.answers.insert("Depth [m]", Depth);
    w.answers.insert("Salinity [psu]", Salinity);
    w.answers.insert("Temperature [degC]", Temperature);
    // Filled by the script through a reference, because the dialog no longer exists when
    // complete() returns.
    QString title;
    w.dialogScripts["DlgRefDataSelect"] << [&title](QDialog& form) {
        title = form.windowTitle();
        // The temperature field, reached with the arrow keys from the first row.
        auto* list = form.findChild<QListWidget*>("listWidget");
        list->setFocus();
        // The order of the list is not taken for granted; with two fields one key press reaches
        // the other row.
        if (list->item(0)->text() != "tempDS")
            QTest::keyClick(list, Qt::Key_Down);
        form.findChild<QPushButton*>("okButton")->click();
        return false;
    };
    auto var = complete(w, DRVDVART::DIFFREF);
    ASSERT_NE(var, nullptr) << w.lastCompletionReason().toStdString();
    EXPECT_EQ(title, "Select Reference Data from World ocean set");
    EXPECT_EQ(var->inputVarIDs(), (QVector<int> {Depth, Salinity, Temperature}));
    // The location is kept in two parts, the reference folder and the field name relative to it.
    EXPECT_EQ(var->sParams(), (QVector<QString> {base, "woa/tempDS"}));
    auto* field = static_cast<RField*>(var->vPointer(0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->zLabel, "Temperature [degC]");
    // The three points written above are back, so the field was read from its files.
    EXPECT_EQ(field->pointCount, 3);

    // A set without fields ends the completion after the warning.
    QDir(base + "woa").removeRecursively();
    writeFile(base + "woa/ExportID.txt", "World ocean\n");
    // Drops messages of the first completion, as the comparison below covers the whole list.
    w.boxes.clear();
    EXPECT_EQ(complete(w, DRVDVART::DIFFREF), nullptr);
    EXPECT_EQ(w.boxes, QStringList {"Select Reference Data: No reference data files found! (2)"});
}
