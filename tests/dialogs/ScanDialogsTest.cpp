/*
 * Drives the dialogs of the outlier and duplicate scans without a user. A test queues a script in
 * ScriptedWindow under the dialog's name; exec() then runs that script, which sets widgets and
 * presses a button, and the test compares the variables the dialog was given pointers to. The
 * first groups of tests treat the dialogs alone: scan parameters, results, decisions and
 * tolerances. The last group plugs the decision dialogs into the collection's callbacks through
 * DecisionGlue and checks stations, values, flags and logs afterwards. Scripts must be queued
 * before the call that opens the dialog, and several scripts for one name answer successive
 * questions in order.
 */
#include "dialogs/selection/DlgDuplicateAction.h"
#include "dialogs/selection/DlgDuplicateResults.h"
#include "dialogs/selection/DlgDuplicateTol.h"
#include "dialogs/selection/DlgOutlierAction.h"
#include "dialogs/selection/DlgOutlierResults.h"
#include "dialogs/selection/DlgOutlierScanPrms.h"

#include "ListWidgetRows.h"
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "collops/CollectionFixture.h"
#include "collops/ProcessActions.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "util/QEL.h"
#include "util/RProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;
// As bounds of a range these two mean open: miss stands for no lower end, large for no upper end.
constexpr double miss = QEL::missDOUBLE;
constexpr double large = QEL::largeDOUBLE;

// Finds a widget by its object name, so renaming one in a dialog fails here with that name in the
// message.
template<class W> W* child(QDialog& form, const char* name)
{
    W* w = form.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A file that cannot be opened gives the same empty array as an empty file; tests that care about
// the difference ask QFile::exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- scan parameters ----

// Depth and temperature with value ranges, two text variables and a derived quality-flag
// variable without a range: five variables, three of them numeric.
class OutlierScanPrmsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files live in a temporary directory of this test, so no run sees the settings or
        // data of another.
        const QString path = dir.filePath("scan.qel");
        ASSERT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::FLOAT, 1},
                                            {"Temperature", "degC", V::FLOAT, 3},
                                            {"Label", "", V::TEXT, 0},
                                            {"Comment", "", V::TEXT, 0}},
                                           QELCF6),
                  QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        // These ranges are what the dialog later shows as preset bounds; the values differ per
        // variable so that a stale field is noticed when the selection changes.
        coll->dataVar(0)->setRange(0.0, 5000.0);
        coll->dataVar(1)->setRange(-2.0, 30.5);
        coll->setDerivedVarSet(&derived);
        QEL::Status status = QEL::NoErr;
        QString message;
        // The input list {1} names Temperature by its zero-based index. No range is set for this
        // variable, which the assertion on minVal below confirms, because later tests rely on it.
        auto* flags = new RDrvdVariable(status, message, coll.get(), "QF Temperature", "", DRVDVART::QUALITYFLAG, 0,
                                        {1}, {}, {}, {}, nullptr);
        ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
        derivedId = coll->appendDerivedVar(flags, QEL::missINT32);
        // The four stored variables take the ids 0 to 3, so a derived one starts at 4 at the
        // lowest.
        ASSERT_GE(derivedId, 4);
        ASSERT_EQ(coll->dataVar(derivedId)->minVal(), miss);
    }
    void TearDown() override
    {
        // Google Test calls TearDown even after a failed SetUp, when the collection may not have
        // been created. The derived set is a member of the fixture, so it is detached before the
        // collection goes.
        if (coll)
            coll->setDerivedVarSet(nullptr);
    }

    // Runs the dialog of the command, answered by the script.
    int run(int command, const std::function<void(QDialog&)>& steps)
    {
        // The references captured here stay valid because exec() runs the script before this
        // function returns. The steps have to end the dialog themselves by pressing a button.
        // Showing the form first lets them test isVisible() to see whether it is still open.
        window.dialogScripts["DlgOutlierScanPrms"] << [&](QDialog& form) {
            form.show();
            steps(form);
            return false;
        };
        // The outputs are the fixture's members, so a test can read them inside its steps as well
        // as after the run.
        DlgOutlierScanPrms dialog(nullptr, coll.get(), command, &variable, &mode, &p1, &p2, &p3, &p4);
        return dialog.exec();
    }

    // The order of the members matters: the directory comes first so that it is removed last,
    // after the collection has been destroyed, and the window comes before the object that
    // installs a pointer to it.
    QTemporaryDir dir;
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    RDrvdVarSet derived;
    std::unique_ptr<RCollection> coll;
    int derivedId = -1;
    // No test expects 99 or 7 from a dialog, so an output that still holds one of them has not
    // been written.
    int variable = 99;
    int mode = 99;
    double p1 = 7, p2 = 7, p3 = 7, p4 = 7;
};

TEST_F(OutlierScanPrmsTest, ListsTheNumericVariablesStoredFirstWithTheirRanges)
{
    // Command 187 gives the range check and 190, used further down, the spike check. The dialog is
    // not executed here, so what is checked is the work of the constructor and of the selection
    // signals.
    DlgOutlierScanPrms dialog(nullptr, coll.get(), 187, &variable, &mode, &p1, &p2, &p3, &p4);
    EXPECT_EQ(dialog.windowTitle(), "Find Outliers - Range Check");
    // The constructor already replaces the four 7s by open bounds, before anything is confirmed.
    EXPECT_EQ(std::vector<double>({p1, p2, p3, p4}), std::vector<double>({miss, large, miss, large}));
    auto* list = child<QListWidget>(dialog, "ListBox1");
    // The number in a row is the id plus one, while the dialog hands back the zero-based id. With
    // id 4, for example, the row begins with "5:".
    const QString derivedRow = QStringLiteral("%1: %2").arg(derivedId + 1).arg(coll->dataVar(derivedId)->fullLabel());
    // The text variables are left out, so a row is not an id: row 2 is the derived variable,
    // whereas variable 2 is the text Label.
    EXPECT_EQ(listRows(list), QStringList({"1: Depth [m]", "2: Temperature [degC]", derivedRow}));
    EXPECT_EQ(list->font().pointSize(), 8);
    EXPECT_EQ(list->currentRow(), 0);
    auto* lower = child<QLineEdit>(dialog, "LineEdit1");
    auto* upper = child<QLineEdit>(dialog, "LineEdit2");
    EXPECT_EQ(lower->text(), "0");
    EXPECT_EQ(upper->text(), "5000");
    auto* combo = child<QComboBox>(dialog, "comboBox1");
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "find values outside range");
    EXPECT_EQ(combo->itemText(1), "find values inside range");
    EXPECT_EQ(child<QLabel>(dialog, "tlSmplRange")->text(), "Depth [m]:");
    EXPECT_EQ(child<QLineEdit>(dialog, "leRangeMin")->text(), "0");
    EXPECT_EQ(child<QLineEdit>(dialog, "leRangeMax")->text(), "5000");
    EXPECT_EQ(child<QLabel>(dialog, "TextLabel2_2")->buddy(), lower);

    // Selecting another row must refill the two bounds with the range of that variable.
    list->setCurrentRow(1);
    EXPECT_EQ(lower->text(), "-2");
    EXPECT_EQ(upper->text(), "30.5");
    dialog.show();
    EXPECT_TRUE(saveShot(dialog, "DlgOutlierScanPrms_range.png"));
    // A variable without a lower end leaves nothing to show.
    list->setCurrentRow(2);
    EXPECT_TRUE(lower->text().isEmpty());
    EXPECT_TRUE(upper->text().isEmpty());
    // isHidden() tells whether a widget was hidden explicitly, independent of the state of its
    // parent. The same names are expected to be hidden in the spike check.
    for (const char* name : {"TextLabel2_2", "LineEdit1", "TextLabel1", "LineEdit2", "TextLabel2_2_2", "comboBox1"})
        EXPECT_FALSE(dialog.findChild<QWidget*>(name)->isHidden()) << name;
}

TEST_F(OutlierScanPrmsTest, TheSpikeCheckHidesTheValueRangeAndDoesNotNeedIt)
{
    const int result = run(190, [&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Find Outliers - Spike Check");
        for (const char* name : {"TextLabel2_2", "LineEdit1", "TextLabel1", "LineEdit2", "TextLabel2_2_2", "comboBox1"})
            EXPECT_TRUE(form.findChild<QWidget*>(name)->isHidden()) << name;
        // Row 2 has no value range, so its bounds stay empty; the spike check must still accept
        // OK.
        child<QListWidget>(form, "ListBox1")->setCurrentRow(2);
        EXPECT_TRUE(child<QLineEdit>(form, "LineEdit1")->text().isEmpty());
        child<QLineEdit>(form, "leRangeMax")->setText("1000");
        EXPECT_TRUE(saveShot(form, "DlgOutlierScanPrms_spike.png"));
        child<QPushButton>(form, "PBOK")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(variable, derivedId);
    EXPECT_EQ(mode, 0);
    // The lower sample bound was not touched: it is the 0 that Depth, preselected on opening, put
    // into the field. Only the upper one was typed.
    EXPECT_EQ(p3, 0.0);
    EXPECT_EQ(p4, 1000.0);
    EXPECT_TRUE(window.boxes.isEmpty()) << window.boxes.join('\n').toStdString();
}

TEST_F(OutlierScanPrmsTest, OkWritesTheFieldsAndAnEmptyFieldIsTheOpenBound)
{
    // Each row gives the selection and texts to enter, then the outputs expected. An empty lower
    // field yields miss and an empty upper field yields large, for the value range (p1, p2) and
    // the sample range (p3, p4) alike. Blanks around a number are ignored, so " -1.5 " gives -1.5.
    // The index of the combo box comes back as the mode.
    const struct
    {
        const char* what;
        int row;
        QString lower, upper, sampleMin, sampleMax;
        int combo;
        int variable, mode;
        double p1, p2, p3, p4;
    } cases[] = {
        {"as shown", 0, "0", "5000", "0", "5000", 0, 0, 0, 0, 5000, 0, 5000},
        {"inside a range open below", 1, "", "25", "10", "", 1, 1, 1, miss, 25, 10, large},
        {"open above, values typed", 1, " -1.5 ", "", "", "200.25", 0, 1, 0, -1.5, large, miss, 200.25},
        {"the derived variable, both bounds open", 2, "", "", "", "", 1, derivedId, 1, miss, large, miss, large},
    };
    for (const auto& c : cases) {
        const int result = run(187, [&](QDialog& form) {
            // The row has to be chosen before the texts are set, because a change of selection
            // overwrites the bounds with the range of the new variable.
            child<QListWidget>(form, "ListBox1")->setCurrentRow(c.row);
            child<QLineEdit>(form, "LineEdit1")->setText(c.lower);
            child<QLineEdit>(form, "LineEdit2")->setText(c.upper);
            child<QLineEdit>(form, "leRangeMin")->setText(c.sampleMin);
            child<QLineEdit>(form, "leRangeMax")->setText(c.sampleMax);
            child<QComboBox>(form, "comboBox1")->setCurrentIndex(c.combo);
            child<QPushButton>(form, "PBOK")->click();
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.what;
        // The outputs are not reset between the cases; each run has to overwrite what the previous
        // one left, and neighboring rows differ in most of them.
        EXPECT_EQ(variable, c.variable) << c.what;
        EXPECT_EQ(mode, c.mode) << c.what;
        EXPECT_EQ(std::vector<double>({p1, p2, p3, p4}), std::vector<double>({c.p1, c.p2, c.p3, c.p4})) << c.what;
    }
    EXPECT_TRUE(window.boxes.isEmpty()) << window.boxes.join('\n').toStdString();
}

TEST_F(OutlierScanPrmsTest, ATextThatIsNoNumberIsNamedAndKeepsTheDialogOpen)
{
    const int result = run(187, [&](QDialog& form) {
        child<QListWidget>(form, "ListBox1")->setCurrentRow(1);
        auto* upper = child<QLineEdit>(form, "LineEdit2");
        auto* sampleMin = child<QLineEdit>(form, "leRangeMin");
        // Two fields are wrong at once. OK reports the first, 'abc', and stops; 'nan' is named
        // only when OK is pressed again after the first has been corrected.
        upper->setText("abc");
        sampleMin->setText("nan");
        child<QPushButton>(form, "PBOK")->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(window.boxes, QStringList({"Find Outliers - Range Check: 'abc' is not a number. (2)"}));
        // Nothing is written while the dialog stays open.
        EXPECT_EQ(variable, 99);
        // The bound is still the open one from the constructor: a refused OK must not write part
        // of its fields.
        EXPECT_EQ(p2, large);
        upper->setText("12");
        child<QPushButton>(form, "PBOK")->click();
        EXPECT_TRUE(form.isVisible());
        // value(1) gives an empty string when there is no second box, so a missing message fails
        // the comparison instead of reading past the end of the list.
        EXPECT_EQ(window.boxes.value(1), "Find Outliers - Range Check: 'nan' is not a number. (2)");
        sampleMin->setText("5");
        child<QPushButton>(form, "PBOK")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(variable, 1);
    EXPECT_EQ(p2, 12.0);
    EXPECT_EQ(p3, 5.0);
    // Still two boxes: the third OK found nothing to complain about.
    EXPECT_EQ(window.boxes.size(), 2);

    // The list collects the boxes of all runs, so it is emptied before the spike check is compared
    // with a list of one.
    window.boxes.clear();
    EXPECT_EQ(run(190,
                  [&](QDialog& form) {
                      // The text begins like the number 1000, but a field counts as a number only
                      // when all of it can be read.
                      child<QLineEdit>(form, "leRangeMax")->setText("1e3x");
                      child<QPushButton>(form, "PBOK")->click();
                      EXPECT_TRUE(form.isVisible());
                      child<QPushButton>(form, "PBCancel")->click();
                  }),
              QDialog::Rejected);
    EXPECT_EQ(window.boxes, QStringList({"Find Outliers - Spike Check: '1e3x' is not a number. (2)"}));
}

TEST(OutlierScanPrms, WithoutANumericVariableOkIsRejected)
{
    QTemporaryDir dir;
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // This collection has two text variables and nothing numeric, which the fixture above cannot
    // offer; a fake storage provides them without a file on disk.
    auto* storage = new testcoll::FakeStorage(
        testcoll::stationMetaVars(), {{"Label", "", V::BASIC, 0, V::TEXT}, {"Note", "", V::BASIC, 0, V::TEXT}});
    storage->markOpen();
    RCollection coll(dir.filePath("texts.qel"));
    coll.setCollection(storage);
    coll.allocMembers();
    int variable = 99, mode = 99;
    double p1 = 7, p2 = 7, p3 = 7, p4 = 7;
    window.dialogScripts["DlgOutlierScanPrms"] << [](QDialog& form) {
        EXPECT_EQ(child<QListWidget>(form, "ListBox1")->count(), 0);
        return ScriptedWindow::clickButton(form, "PBOK");
    };
    DlgOutlierScanPrms dialog(nullptr, &coll, 187, &variable, &mode, &p1, &p2, &p3, &p4);
    // With an empty list there is no variable to hand back. OK therefore ends the dialog as
    // rejected, leaves the variable at 99 and shows no message.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(variable, 99);
    EXPECT_TRUE(window.boxes.isEmpty());
}

// ---- results ----

TEST(ScanResults, OkWritesTheChoicesOfferedAndCancelNothing)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // Both flags start as true, so the last two columns show what was written: a false proves that
    // the dialog wrote, and a true after "pbCancel" that it did not. Outliers that are not
    // editable get false for inspect from the disabled, unchecked box; duplicates without
    // inspection keep true, because their dialog has no pointer to write through.
    const struct
    {
        const char* what;
        bool outliers;
        bool offered; // outliers: editable; duplicates: an inspect flag given
        bool uncheckView, checkInspect;
        const char* button;
        bool accepted;
        bool viewList, inspect; // written, from true and true
    } cases[] = {
        {"outliers, both chosen", true, true, true, true, "PBOK", true, false, true},
        {"outliers, nothing changed", true, true, false, false, "PBOK", true, true, true},
        {"outliers not editable", true, false, false, true, "PBOK", true, true, false},
        {"outliers cancelled", true, true, true, true, "pbCancel", false, true, true},
        {"duplicates, both chosen", false, true, true, true, "PBOK", true, false, true},
        {"duplicates without inspection", false, false, true, true, "PBOK", true, false, true},
        {"duplicates cancelled", false, true, true, false, "pbCancel", false, true, true},
    };
    for (const auto& c : cases) {
        bool viewList = true;
        bool inspect = true;
        const QString name = c.outliers ? "DlgOutlierResults" : "DlgDuplicateResults";
        const QString message = c.outliers ? "12 outlier(s) found." : "7 duplicate station(s) in 3 group(s) found.";
        window.dialogScripts[name] << [&](QDialog& form) {
            form.show();
            auto* view = child<QCheckBox>(form, "CheckBox1");
            auto* edit = child<QCheckBox>(form, "CheckBox2");
            EXPECT_EQ(child<QLabel>(form, "TextLabel1")->text(), message) << c.what;
            EXPECT_TRUE(view->isChecked()) << c.what;
            EXPECT_EQ(edit->isEnabled(), c.offered) << c.what;
            EXPECT_EQ(edit->isChecked(), c.offered) << c.what;
            // The box starts checked, so one click clears it and the dialog has to write false.
            if (c.uncheckView)
                view->click();
            if (c.checkInspect) {
                // Clearing first makes the click a real test: an enabled box ends checked again, a
                // disabled one stays clear.
                edit->setChecked(false);
                edit->click();
                // A disabled box takes no click.
                EXPECT_EQ(edit->isChecked(), c.offered) << c.what;
            }
            // This picks the outlier dialog with its inspect box enabled and the duplicate dialog
            // with it disabled, so the pictures show both states.
            if (c.outliers == c.offered && c.uncheckView)
                saveShot(form, c.outliers ? "DlgOutlierResults.png" : "DlgDuplicateResults.png");
            ScriptedWindow::clickButton(form, c.button);
            return false;
        };
        // Neither QDialog::Accepted nor QDialog::Rejected has this value, so a result that was not
        // set would fail.
        int result = -1;
        if (c.outliers) {
            DlgOutlierResults dialog(nullptr, message, &viewList, &inspect, c.offered);
            EXPECT_EQ(dialog.windowTitle(), "Identifying Outliers");
            EXPECT_EQ(dialog.findChild<QCheckBox*>("CheckBox1")->text(), "View outlier list");
            EXPECT_EQ(dialog.findChild<QCheckBox*>("CheckBox2")->text(), "Inspect and edit outliers");
            result = dialog.exec();
        } else {
            // The two dialogs learn in different ways whether inspection is offered: this one from
            // a null pointer, the outlier dialog from a separate flag.
            DlgDuplicateResults dialog(nullptr, message, &viewList, c.offered ? &inspect : nullptr);
            EXPECT_EQ(dialog.windowTitle(), "Identifying Duplicate Stations");
            EXPECT_EQ(dialog.findChild<QCheckBox*>("CheckBox1")->text(), "View duplicate station list");
            EXPECT_EQ(dialog.findChild<QCheckBox*>("CheckBox2")->text(), "Inspect and edit duplicate stations");
            result = dialog.exec();
        }
        EXPECT_EQ(result, c.accepted ? QDialog::Accepted : QDialog::Rejected) << c.what;
        EXPECT_EQ(viewList, c.viewList) << c.what;
        EXPECT_EQ(inspect, c.inspect) << c.what;
    }
}

// ---- decisions ----

// One run of an action dialog: its outputs, in and out.
struct Decision
{
    // Outputs of either dialog are plain ints, so one struct serves both. The scope of -1 is what
    // the batch test expects to find untouched, and x and y are the position at which the dialog
    // opens.
    int action = 0;
    int choice = 0; // the outlier's flag, the duplicate's station number
    int scope = -1;
    int x = 500;
    int y = 20;
};

// The outlier dialog over the QEL scheme, or the duplicate dialog of a group of three.
std::unique_ptr<ScanDecisionDialog> decisionDialog(bool outliers, Decision& d, const QELQualityFlagSet* scheme)
{
    // The dialog keeps the addresses of the members of d and writes through them when it ends, so
    // d has to outlive it. The duplicate dialog has no use for the scheme.
    if (outliers)
        return std::make_unique<DlgOutlierAction>(nullptr, scheme, &d.action, &d.choice, &d.scope, &d.x, &d.y,
                                                  "Station=12 KN199/4 117 (B)  Sample=3  Value=31.5  QF=0");
    return std::make_unique<DlgDuplicateAction>(nullptr, 3, &d.action, &d.choice, &d.scope, &d.x, &d.y,
                                                "Group: 4  Station(s) = 3");
}

TEST(ScanDecisions, EveryButtonWritesItsScopeAndThePositionAndEndsAccepted)
{
    // Each ending is played for both dialogs, 14 runs in all. Whatever the ending, even Cancel or
    // Escape, exec() returns Accepted, and the action, choice and position set in the form are
    // written. The caller must therefore look at the scope, ApplyCancel here, to recognize a
    // cancelled question.
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> end;
        int scope;
    } endings[] = {
        {"Apply", [](QDialog& f) { ScriptedWindow::clickButton(f, "PBApply"); }, QEL::ApplyThis},
        {"Apply to All", [](QDialog& f) { ScriptedWindow::clickButton(f, "PBApplyToAll"); }, QEL::ApplyAll},
        {"Keep", [](QDialog& f) { ScriptedWindow::clickButton(f, "PBKeep"); }, QEL::ApplyLeave},
        {"Return", [](QDialog& f) { ScriptedWindow::pressKey(f, Qt::Key_Return); }, QEL::ApplyLeave},
        {"Cancel", [](QDialog& f) { ScriptedWindow::clickButton(f, "PBCancel"); }, QEL::ApplyCancel},
        {"Escape", [](QDialog& f) { ScriptedWindow::pressKey(f, Qt::Key_Escape); }, QEL::ApplyCancel},
        {"closing", [](QDialog& f) { f.close(); }, QEL::ApplyCancel},
    };
    for (const bool outliers : {true, false}) {
        const QString name = outliers ? "DlgOutlierAction" : "DlgDuplicateAction";
        for (const auto& e : endings) {
            const std::string what = name.toStdString() + ": " + e.what;
            Decision d;
            // One number serves both dialogs: the value 1 preselects the flag for outliers and
            // keeping one station for duplicates.
            d.action = QEL::OutlsAssignFlag; // keep one station, for duplicates
            // For outliers the choice is the character code of the flag, not its digit: '4' is
            // passed as 52.
            d.choice = outliers ? '4' : 2;
            window.dialogScripts[name] << [&](QDialog& form) {
                form.show();
                EXPECT_EQ(form.pos(), QPoint(500, 20)) << what;
                // Moving away from the opening position shows that the position is read back from
                // the form and not just left as it was.
                form.move(321, 234);
                // The other choice, and for outliers another flag.
                child<QRadioButton>(form, outliers ? "rbDelete" : "rbMerge")->click();
                if (outliers)
                    child<QComboBox>(form, "cbQF")->setCurrentIndex(scheme.indexOf('8'));
                else
                    child<QSpinBox>(form, "spinBox")->setValue(3);
                e.end(form);
                EXPECT_FALSE(form.isVisible()) << what;
                return false;
            };
            std::unique_ptr<ScanDecisionDialog> dialog = decisionDialog(outliers, d, &scheme);
            EXPECT_EQ(dialog->exec(), QDialog::Accepted) << what;
            EXPECT_EQ(d.scope, e.scope) << what;
            EXPECT_EQ(d.action, outliers ? int(QEL::OutlsDelete) : int(QEL::DupsMerge)) << what;
            // The station number 3 comes back although merging was chosen, which makes no use of
            // it: the dialog writes the choice whatever the action.
            EXPECT_EQ(d.choice, outliers ? int('8') : 3) << what;
            EXPECT_EQ(QPoint(d.x, d.y), QPoint(321, 234)) << what;
            // The next question opens where this one was left.
            std::unique_ptr<ScanDecisionDialog> next = decisionDialog(outliers, d, &scheme);
            EXPECT_EQ(next->pos(), QPoint(321, 234)) << what;
        }
    }
}

TEST(ScanDecisions, ThePresetChoicesAndNeitherForNoAction)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    // Actions 1 and 2 preselect the first and second button. The numbers 0 and 5 match neither, so
    // both buttons stay clear and the number must come back unchanged.
    const struct
    {
        int action;
        bool first, second; // Flag as / Keep no.; Delete value / Merge
    } presets[] = {{0, false, false}, {1, true, false}, {2, false, true}, {5, false, false}};
    for (const bool outliers : {true, false}) {
        const QString name = outliers ? "DlgOutlierAction" : "DlgDuplicateAction";
        for (const auto& p : presets) {
            Decision d;
            d.action = p.action;
            d.choice = outliers ? '4' : 2;
            window.dialogScripts[name] << [&](QDialog& form) {
                const std::string what = QStringLiteral("%1 %2").arg(name).arg(p.action).toStdString();
                EXPECT_EQ(child<QRadioButton>(form, outliers ? "rbSetQF" : "rbKeep")->isChecked(), p.first) << what;
                EXPECT_EQ(child<QRadioButton>(form, outliers ? "rbDelete" : "rbMerge")->isChecked(), p.second) << what;
                EXPECT_EQ(child<QLabel>(form, "tlInfo")->text(),
                          outliers ? "Station=12 KN199/4 117 (B)  Sample=3  Value=31.5  QF=0"
                                   : "Group: 4  Station(s) = 3");
                if (outliers) {
                    EXPECT_EQ(form.windowTitle(), "Outlier Action");
                    auto* flags = child<QComboBox>(form, "cbQF");
                    // The combo box has to list the flags in the order of the scheme, because an
                    // index is translated to a flag, and back, by position.
                    EXPECT_EQ(flags->count(), scheme.size());
                    for (int i = 0; i < scheme.size(); ++i)
                        EXPECT_EQ(flags->itemText(i), scheme.qfDescription(i));
                    EXPECT_EQ(flags->currentIndex(), scheme.indexOf('4'));
                } else {
                    EXPECT_EQ(form.windowTitle(), "Duplicate Station Action");
                    auto* number = child<QSpinBox>(form, "spinBox");
                    // Whatever the previous group chose, the number starts at 1.
                    EXPECT_EQ(number->value(), 1);
                    EXPECT_EQ(number->minimum(), 1);
                    // The highest number is the count of stations in the group, 3 in
                    // decisionDialog().
                    EXPECT_EQ(number->maximum(), 3);
                    EXPECT_EQ(child<QLabel>(form, "tlOthers")->text(), ", delete all others.");
                }
                // One picture per dialog is enough; this preset has the first button checked.
                if (p.action == 1) {
                    form.show();
                    saveShot(form, outliers ? "DlgOutlierAction.png" : "DlgDuplicateAction.png");
                }
                ScriptedWindow::clickButton(form, "PBApply");
                return false;
            };
            std::unique_ptr<ScanDecisionDialog> dialog = decisionDialog(outliers, d, &scheme);
            EXPECT_EQ(dialog->exec(), QDialog::Accepted);
            // Without a choice the action goes back as it came.
            EXPECT_EQ(d.action, p.first ? 1 : p.second ? 2 : p.action);
            // Outliers get back their preset flag '4'. For duplicates the 2 passed in becomes 1,
            // because the number starts anew at 1 and the script does not change it.
            EXPECT_EQ(d.choice, outliers ? int('4') : 1);
            EXPECT_EQ(d.scope, QEL::ApplyThis);
        }
    }
}

// In a batch run nobody decides: the dialog ends rejected and writes nothing.
TEST(ScanDecisions, BatchRunsDecideNothing)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    window.batch = true;
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    for (const bool outliers : {true, false}) {
        Decision d;
        // A valid preset is passed on purpose: even a ready answer must not be applied when nobody
        // confirms it.
        d.action = 2;
        std::unique_ptr<ScanDecisionDialog> dialog = decisionDialog(outliers, d, &scheme);
        EXPECT_EQ(dialog->exec(), QDialog::Rejected);
        EXPECT_EQ(d.scope, -1);
        EXPECT_EQ(d.action, 2);
        EXPECT_EQ(d.choice, 0);
        EXPECT_EQ(QPoint(d.x, d.y), QPoint(500, 20));
    }
    // An empty list shows that the rejection came without a question being put to the window.
    EXPECT_TRUE(window.asked.isEmpty());
}

// ---- duplicate tolerances ----

// A collection with the standard meta variables of its format and two of its own.
class DuplicateTolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = dir.filePath("tol.qel");
        // The two added variables, one text and one integer, stand after the standard ones, so the
        // ids 0, 1 and 2 used in the tests belong to standard variables.
        QList<V*> metas = RCollection::qelcf6StandardMetaVars();
        metas << new V("Ship", "", V::METABASIC, 0, V::TEXT) << new V("Cast", "", V::METABASIC, 0, V::INTEGER);
        ASSERT_EQ(testcoll::createCollection(path, QELCF6, metas,
                                             testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT}})),
                  QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        settings = coll->settingsFilePath();
        // The expected rows are derived from the collection instead of being typed in. The types
        // from METALONGITUDE to METASECOND are left out, matching the list of checks the dialog is
        // expected to show.
        for (QELVariable* v : coll->metaVarPtrList())
            if (v->type() < V::METALONGITUDE || v->type() > V::METASECOND)
                checkLabels << v->fullLabel();
        for (QELVariable* v : coll->extendedMetaVarPtrList())
            outputLabels << v->fullLabel();
        // The tests address the output rows 0 and 1 directly, so a shorter list has to stop them
        // here.
        ASSERT_GE(outputLabels.size(), 3);
    }

    // Runs the dialog; the script ends it.
    int run(const std::function<void(QDialog&)>& steps)
    {
        window.dialogScripts["DlgDuplicateTol"] << [&](QDialog& form) {
            form.show();
            steps(form);
            return false;
        };
        // The marks 77 and 78 separate the two ways of writing: the constructor appends to the
        // lists, so the marks remain, whereas OK replaces the contents, so they vanish. They are
        // set anew for every run.
        compare = {77};
        output = {78};
        DlgDuplicateTol dialog(nullptr, coll.get(), &compare, &output, &lon, &lat, &hours);
        return dialog.exec();
    }
    void writeSettings(const QByteArray& text)
    {
        // WriteOnly truncates the file, so the text becomes its whole content. The data are
        // flushed when the QFile is destroyed at the end of this function, before a dialog reads
        // them.
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    std::unique_ptr<RCollection> coll;
    QString settings;
    QStringList checkLabels;
    QStringList outputLabels;
    QList<int> compare;
    QList<int> output;
    double lon = 7, lat = 7, hours = 7;
};

TEST_F(DuplicateTolTest, WithoutSettingsTheDefaultsAndTheCruiseLabel)
{
    // The defaults show only when nothing has been saved, so a leftover settings file would void
    // this test.
    ASSERT_FALSE(QFile::exists(settings));
    const int result = run([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Duplicate Station Checks");
        // The script runs inside exec(), after the constructor: the 7s of the fixture have already
        // been replaced by the defaults.
        EXPECT_EQ(lon, 0.001);
        EXPECT_EQ(lat, 0.001);
        EXPECT_EQ(hours, 1.0);
        auto* sbLon = child<QDoubleSpinBox>(form, "sbLon");
        auto* sbLat = child<QDoubleSpinBox>(form, "sbLat");
        auto* sbTime = child<QDoubleSpinBox>(form, "sbTime");
        EXPECT_EQ(sbLon->value(), 0.001);
        EXPECT_EQ(sbLat->value(), 0.001);
        EXPECT_EQ(sbTime->value(), 1.0);
        EXPECT_EQ(sbLon->maximum(), 180.0);
        EXPECT_EQ(sbLat->maximum(), 360.0);
        EXPECT_EQ(sbTime->suffix(), " hours");
        EXPECT_EQ(sbLon->decimals(), 4);
        auto* checks = child<QListWidget>(form, "lwMetaVars");
        auto* outputs = child<QListWidget>(form, "lwMetaVarsOut");
        // Position, date and time are left to the tolerances.
        EXPECT_EQ(listRows(checks), checkLabels);
        EXPECT_FALSE(listRows(checks).contains("Longitude [degrees_east]"));
        EXPECT_TRUE(listRows(checks).contains("Ship"));
        EXPECT_EQ(listRows(outputs), outputLabels);
        // Without a saved entry the first row is selected for the checks and nothing for the
        // output.
        EXPECT_EQ(selectedListRows(checks), QStringList {checkLabels.first()});
        EXPECT_TRUE(selectedListRows(outputs).isEmpty());
        EXPECT_EQ(child<QLabel>(form, "tlChecksMsg")->text(),
                  QStringLiteral("1 of %1 additional meta variable(s) used for checks").arg(checkLabels.size()));
        EXPECT_EQ(
            child<QLabel>(form, "tlOutputMsg")->text(),
            QStringLiteral("0 of %1 additional meta variable(s) included in output file").arg(outputLabels.size()));
        // The constructor's outputs, the unlisted id dropped.
        EXPECT_EQ(compare, QList<int>({77, 0}));
        EXPECT_EQ(output, QList<int>({78}));
        // The count in the message has to follow the selection at once; the row is cleared again
        // so that the picture shows the defaults.
        outputs->item(1)->setSelected(true);
        EXPECT_EQ(
            child<QLabel>(form, "tlOutputMsg")->text(),
            QStringLiteral("1 of %1 additional meta variable(s) included in output file").arg(outputLabels.size()));
        outputs->item(1)->setSelected(false);
        EXPECT_TRUE(saveShot(form, "DlgDuplicateTol.png"));
        ScriptedWindow::clickButton(form, "PBCancel");
    });
    EXPECT_EQ(result, QDialog::Rejected);
    // Neither opening nor cancelling the dialog may create the file.
    EXPECT_FALSE(QFile::exists(settings));
}

TEST_F(DuplicateTolTest, OkSavesTheChoicesAndTheNextOpeningShowsExactlyThem)
{
    const int result = run([&](QDialog& form) {
        // The longitude tolerance is left alone on purpose: its default 0.001 has to be handed
        // back and saved like the changed values.
        child<QDoubleSpinBox>(form, "sbLat")->setValue(0.25);
        child<QDoubleSpinBox>(form, "sbTime")->setValue(12);
        auto* checks = child<QListWidget>(form, "lwMetaVars");
        // The default selection has to be cleared first, otherwise row 0 would be saved along with
        // rows 1 and 2.
        checks->clearSelection();
        checks->item(1)->setSelected(true);
        checks->item(2)->setSelected(true);
        EXPECT_EQ(child<QLabel>(form, "tlChecksMsg")->text(),
                  QStringLiteral("2 of %1 additional meta variable(s) used for checks").arg(checkLabels.size()));
        ScriptedWindow::clickButton(form, "PBOK");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(compare, QList<int>({1, 2}));
    EXPECT_TRUE(output.isEmpty());
    EXPECT_EQ(std::vector<double>({lon, lat, hours}), std::vector<double>({0.001, 0.25, 12}));
    const QStringList lines = QString::fromUtf8(fileBytes(settings)).split('\n');
    // An empty selection is still saved, as a key with nothing after the equals sign. That keeps
    // it distinct from a missing key, which would bring the default back.
    for (const char* line : {"[Duplicate Station Matching]", "LongitudeTolerance = 0.001", "LatitudeTolerance = 0.25",
                             "TimeTolerance = 12", "Test Metavar IDs = 1,2", "Output Metavar IDs = "})
        EXPECT_TRUE(lines.contains(line)) << line << "\n" << lines.join('\n').toStdString();

    // No output row stays no output row: the empty entry is not the default.
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_EQ(selectedListRows(child<QListWidget>(form, "lwMetaVars")),
                            QStringList({checkLabels.value(1), checkLabels.value(2)}));
                  EXPECT_TRUE(selectedListRows(child<QListWidget>(form, "lwMetaVarsOut")).isEmpty());
                  EXPECT_EQ(child<QDoubleSpinBox>(form, "sbTime")->value(), 12.0);
                  auto* checks = child<QListWidget>(form, "lwMetaVars");
                  // Now the reverse: no checks and one output row. The next opening must not
                  // select the first check row again, as it does without an entry.
                  checks->clearSelection();
                  child<QListWidget>(form, "lwMetaVarsOut")->item(0)->setSelected(true);
                  ScriptedWindow::clickButton(form, "PBOK");
              }),
              QDialog::Accepted);
    EXPECT_TRUE(compare.isEmpty());
    EXPECT_EQ(output.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(fileBytes(settings)).contains("Test Metavar IDs = \n"));
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_TRUE(selectedListRows(child<QListWidget>(form, "lwMetaVars")).isEmpty());
                  EXPECT_EQ(selectedListRows(child<QListWidget>(form, "lwMetaVarsOut")),
                            QStringList {outputLabels.first()});
                  ScriptedWindow::clickButton(form, "PBCancel");
              }),
              QDialog::Rejected);
    // Nothing saved, nothing appended.
    EXPECT_EQ(compare, QList<int>({77}));
}

TEST_F(DuplicateTolTest, CancelLeavesTheFileAsItWas)
{
    // The section leaves out the longitude and time tolerances, and a section of another owner
    // follows. The missing keys must fall back to 0.001 and 1, and cancelling must keep the file
    // identical byte for byte.
    const QByteArray text = "[Duplicate Station Matching]\nLatitudeTolerance = 0.5\nTest Metavar IDs = 2\n"
                            "\n[Recent]\nWinProperties_Page = 3\n";
    writeSettings(text);
    EXPECT_EQ(run([&](QDialog& form) {
                  // Both edits differ from the saved state, so they would show in the file or in
                  // the outputs if Cancel kept them.
                  child<QDoubleSpinBox>(form, "sbLon")->setValue(2.5);
                  child<QListWidget>(form, "lwMetaVars")->item(0)->setSelected(true);
                  ScriptedWindow::clickButton(form, "PBCancel");
              }),
              QDialog::Rejected);
    EXPECT_EQ(fileBytes(settings), text);
    // The outputs hold what the constructor read.
    EXPECT_EQ(std::vector<double>({lon, lat, hours}), std::vector<double>({0.001, 0.5, 1}));
    // The saved id 2 was appended to the mark by the constructor; row 0, selected before
    // cancelling, is absent.
    EXPECT_EQ(compare, QList<int>({77, 2}));
}

TEST_F(DuplicateTolTest, SavedPartsThatNameNoListedVariableSelectNothing)
{
    // Of the check entries only 1 names a listed row. The others are an empty part, a text, a
    // negative number and one beyond the 32-bit range, whose limit is 2147483647. None of them may
    // select a row or stop the reading.
    writeSettings("[Duplicate Station Matching]\nTest Metavar IDs = 1,,x,-5,99999999999\n"
                  "Output Metavar IDs = 0, 4,abc\n");
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_EQ(selectedListRows(child<QListWidget>(form, "lwMetaVars")),
                            QStringList {checkLabels.value(1)});
                  EXPECT_TRUE(selectedListRows(child<QListWidget>(form, "lwMetaVarsOut")).isEmpty());
                  ScriptedWindow::clickButton(form, "PBOK");
              }),
              QDialog::Accepted);
    EXPECT_EQ(compare, QList<int>({1}));
    EXPECT_TRUE(output.isEmpty());
    // OK writes the selection, not the text it was read from, so the unusable parts are gone from
    // the file.
    EXPECT_TRUE(QString::fromUtf8(fileBytes(settings)).contains("Test Metavar IDs = 1\n"));
}

// ---- decisions applied by the scans ----

// The main window's part in the scans, made here: each question runs the decision dialog, which
// the next queued script answers (an unanswered one is cancelled), and hands its outputs back.
struct DecisionGlue
{
    explicit DecisionGlue(ScriptedWindow& window) : window(window) { }

    RCollection::DuplicatesCallback duplicates()
    {
        // The returned function captures this, so the glue has to live as long as the collection
        // may call it.
        return [this](int group, int count, QEL::ProcessDupsAction& action, QEL::ProcessActionApplyTo& applyTo,
                      unsigned int& number) {
            asked << QStringLiteral("group %1 of %2").arg(group).arg(count);
            // The dialog writes through int pointers, while the callback has enums and an unsigned
            // number. The copies bridge the types and also leave the caller's values alone when
            // the dialog is rejected.
            int act = action;
            int keep = int(number);
            int scope = applyTo;
            // The position comes from the members x and y and is written back to them, so each
            // question opens where the last one was left.
            DlgDuplicateAction dialog(nullptr, count, &act, &keep, &scope, &x, &y,
                                      QStringLiteral("Group: %1  Station(s) = %2").arg(group).arg(count));
            // This is the path of a batch run. A cancelled question ends accepted and reaches the
            // collection as a scope of ApplyCancel with a return value of true.
            if (dialog.exec() != QDialog::Accepted)
                return false;
            action = QEL::ProcessDupsAction(act);
            number = unsigned(keep);
            applyTo = QEL::ProcessActionApplyTo(scope);
            return true;
        };
    }
    RCollection::OutlierCallback outliers()
    {
        return [this](RCollection::outlier& o, const QELQualityFlagSet* flags, QEL::ProcessOutlsAction& action,
                      QEL::ProcessActionApplyTo& applyTo, char& flag) {
            asked << QStringLiteral("value %1").arg(o.value);
            int act = action;
            // The flag travels as its character code, widened to int for the dialog and narrowed
            // again below.
            int chosen = flag;
            int scope = applyTo;
            DlgOutlierAction dialog(nullptr, flags, &act, &chosen, &scope, &x, &y, o.identifier);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            action = QEL::ProcessOutlsAction(act);
            flag = char(chosen);
            applyTo = QEL::ProcessActionApplyTo(scope);
            return true;
        };
    }

    // Answers: check the choice, then end by the button (or "Escape").
    void answer(const QString& name, const std::function<void(QDialog&)>& choose, const QString& button)
    {
        // Both arguments are captured by value, because the script runs later, when a scan asks
        // its question and this function has long returned. Scripts are appended, so calls of
        // answer() in a test stand in the order of the questions.
        window.dialogScripts[name] << [choose, button](QDialog& form) {
            form.show();
            choose(form);
            // Escape is a key, not a widget, so it cannot be looked up as a button.
            if (button == "Escape")
                ScriptedWindow::pressKey(form, Qt::Key_Escape);
            else
                EXPECT_TRUE(ScriptedWindow::clickButton(form, button)) << button.toStdString();
            return false;
        };
    }
    void keepNo(int number, const QString& button)
    {
        answer(
            "DlgDuplicateAction",
            [number](QDialog& form) {
                // The station must be set here, since the dialog starts its number at 1 for each
                // group.
                child<QRadioButton>(form, "rbKeep")->click();
                child<QSpinBox>(form, "spinBox")->setValue(number);
            },
            button);
    }
    void merge(const QString& button)
    {
        answer(
            "DlgDuplicateAction", [](QDialog& form) { child<QRadioButton>(form, "rbMerge")->click(); }, button);
    }
    void flagAs(char flag, const QString& button)
    {
        answer(
            "DlgOutlierAction",
            [flag](QDialog& form) {
                child<QRadioButton>(form, "rbSetQF")->click();
                auto* flags = child<QComboBox>(form, "cbQF");
                // The entry is found by its position in the QEL scheme, so this works as long as
                // the scanned variable uses that scheme.
                flags->setCurrentIndex(QELQualityFlagSet(QELQualityFlagSet::QEL).indexOf(flag));
            },
            button);
    }
    void deleteValue(const QString& button)
    {
        answer(
            "DlgOutlierAction", [](QDialog& form) { child<QRadioButton>(form, "rbDelete")->click(); }, button);
    }
    void press(const QString& name, const QString& button)
    {
        // No choice is made, so the dialog ends with whatever action was preselected.
        answer(
            name, [](QDialog&) {}, button);
    }

    ScriptedWindow& window;
    int x = 500;
    int y = 20;
    QStringList asked;
};

// Five groups of two stations (cruises G1 to G5, stations "a" and "b" at one place and time,
// the second with a deeper sample), and a lone station; scanned into a duplicates table.
class DuplicateDecisionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = dir.filePath("dups.qel");
        ASSERT_EQ(
            fixture::createFromSpecs(path, {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 2}}, QELCF6),
            QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        RStation st(coll.get(), 10);
        for (int g = 1; g <= 5; ++g) {
            // Within a group both stations share cruise and position but differ in one depth, 20
            // against 30, which lets the tests tell which station survived or whether they were
            // merged. The groups lie 10 degrees of longitude apart, far beyond the tolerance of
            // 0.01.
            add(st, QStringLiteral("G%1").arg(g), "a", 10.0 * g, {10, 20}, {1, 2});
            add(st, QStringLiteral("G%1").arg(g), "b", 10.0 * g, {10, 30}, {1.5, 3});
        }
        add(st, "L", "a", 80.0, {10}, {1});
        // The names and positions were rewritten after the stations had been appended, so the
        // inventory is loaded again before the scan.
        coll->loadCollectionInventory(true, true);
        int stations = 0;
        ASSERT_EQ(coll->findDuplicates({}, {}, 1.0, 0.01, 0.01, &valid, table, stations, groups), QEL::NoErr);
        // The lone station at longitude 80 must not form a group; every test below counts on five.
        ASSERT_EQ(groups, 5);
    }
    void add(RStation& st, const QString& cruise, const char* station, double lon, const std::vector<double>& depth,
             const std::vector<double>& temp)
    {
        ASSERT_EQ(fixture::appendStation(*coll, st, cruise, {depth, temp}, int(depth.size())), QEL::NoErr);
        // A new station is appended at the end, so its id is the count minus one. Its metadata are
        // read back first, so that writing them changes just the three values set here.
        const int id = coll->stationCount() - 1;
        ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
        st.setMetaValue(V::METASTATION, QString::fromLatin1(station), '0');
        st.setMetaValue(V::METALONGITUDE, lon, '0');
        st.setMetaValue(V::METALATITUDE, 5.0, '0');
        ASSERT_EQ(st.writeMetaData(id), QEL::NoErr);
        valid.append(id);
    }
    // Works on the table that findDuplicates wrote in SetUp and asks through the glue, so the
    // answers have to be queued before.
    int process() { return coll->processDuplicates(table, groups, glue.duplicates()); }

    // "cruise station:depths" of every station, in id order.
    QStringList stations()
    {
        QStringList result;
        RStation st(coll.get(), 10);
        for (int id = 0; id < coll->stationCount(); ++id) {
            EXPECT_EQ(st.readData(id), QEL::NoErr);
            QStringList depths;
            const double* z = st.data(coll->dataVar(0), false);
            for (int s = 0; s < st.sampleCount(); ++s)
                depths << QString::number(z[s]);
            result << QStringLiteral("%1 %2:%3")
                          .arg(st.metaStringValue(V::METACRUISE), st.metaStringValue(V::METASTATION), depths.join(','));
        }
        return result;
    }
    int logged(const QString& action) const
    {
        int n = 0;
        // The action is the third tab-separated field of a log line; comparing the whole field
        // avoids hits in other parts of the line.
        for (const QString& line : fixture::fileLines(coll->logFilePath()))
            n += line.section(QLatin1Char('\t'), 2, 2) == action ? 1 : 0;
        return n;
    }

    QTemporaryDir dir;
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    // Declared after the window, to which it holds a reference, and before the collection, which
    // is destroyed first.
    DecisionGlue glue {window};
    std::unique_ptr<RCollection> coll;
    RValidStatSet valid;
    QString table = dir.filePath("duplicates.txt");
    int groups = 0;
    const QStringList untouched = {"G1 a:10,20", "G1 b:10,30", "G2 a:10,20", "G2 b:10,30", "G3 a:10,20", "G3 b:10,30",
                                   "G4 a:10,20", "G4 b:10,30", "G5 a:10,20", "G5 b:10,30", "L a:10"};
};

TEST_F(DuplicateDecisionsTest, EachAnswerIsAppliedAndCancelStopsTheRest)
{
    ASSERT_EQ(stations(), untouched);
    // Group 1 keeps its second station, so "G1 a" goes. Group 2 is merged: the depths 10,20 and
    // 10,30 become 10,20,30 in a new station at the end of the list, and both originals go.
    // Cancelling group 3 ends the run with UserAbort, groups 4 and 5 are not asked, and the first
    // two answers stay applied.
    glue.keepNo(2, "PBApply");
    glue.merge("PBApply");
    glue.press("DlgDuplicateAction", "PBCancel");
    EXPECT_EQ(process(), QEL::UserAbort);
    EXPECT_EQ(glue.asked, QStringList({"group 1 of 2", "group 2 of 2", "group 3 of 2"}));
    EXPECT_EQ(stations(),
              QStringList({"G1 b:10,30", "G3 a:10,20", "G3 b:10,30", "G4 a:10,20", "G4 b:10,30", "G5 a:10,20",
                           "G5 b:10,30", "L a:10", "G2 a:10,20,30"}));
    EXPECT_EQ(logged("DELETEDUPLICATES"), 1);
    EXPECT_EQ(logged("MERGEDUPLICATES"), 1);
}

TEST_F(DuplicateDecisionsTest, ApplyToAllAnswersTheRemainingGroups)
{
    // Group 1 is left as it is. The answer for group 2 then serves groups 3 to 5 as well, which
    // makes four merges from two questions. The third script would cancel the run if a further
    // question came.
    glue.press("DlgDuplicateAction", "PBKeep");
    glue.merge("PBApplyToAll");
    glue.press("DlgDuplicateAction", "PBCancel");
    EXPECT_EQ(process(), QEL::NoErr);
    EXPECT_EQ(glue.asked, QStringList({"group 1 of 2", "group 2 of 2"}));
    EXPECT_EQ(stations(),
              QStringList({"G1 a:10,20", "G1 b:10,30", "L a:10", "G2 a:10,20,30", "G3 a:10,20,30", "G4 a:10,20,30",
                           "G5 a:10,20,30"}));
    EXPECT_EQ(logged("MERGEDUPLICATES"), 4);
    EXPECT_EQ(logged("DELETEDUPLICATES"), 0);
}

TEST_F(DuplicateDecisionsTest, EscapeOnTheFirstGroupChangesNothing)
{
    // The first question preselects merging; Escape is no answer to it.
    glue.answer(
        "DlgDuplicateAction", [](QDialog& form) { EXPECT_TRUE(child<QRadioButton>(form, "rbMerge")->isChecked()); },
        "Escape");
    EXPECT_EQ(process(), QEL::UserAbort);
    EXPECT_EQ(glue.asked, QStringList {"group 1 of 2"});
    // Merging was preselected, so an Escape taken for a confirmation would show here as a merged
    // G1.
    EXPECT_EQ(stations(), untouched);
    EXPECT_EQ(logged("MERGEDUPLICATES"), 0);
    EXPECT_EQ(logged("DELETESTATION"), 0);
}

// Six temperatures above 30 in three stations: two in each, the rest below.
class OutlierDecisionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        progress = std::make_unique<RProgress>(
            RProgress::Callback([this](double percentage, RProgress::Task task, int, bool) {
                // Counts the progress reports of the inspection beyond its start. Returning true
                // asks for an abort; with abortAt at 0 this does not happen, so only a test that
                // sets it is stopped.
                if (task == RProgress::InspectingOutliers && percentage > 0)
                    ++increments;
                return abortAt > 0 && increments >= abortAt;
            }));
        const QString path = dir.filePath("warm.qel");
        ASSERT_EQ(
            fixture::createFromSpecs(path, {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 2}}, QELCF6),
            QEL::NoErr);
        coll = std::make_unique<RCollection>(path, QString(), progress.get());
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        RStation st(coll.get(), 10);
        // Values above 30 stand at the first and last sample in stations 0 and 1, and at the last
        // two in station 2. The 20, 21 and 22 lie within 0 to 30 and must not be reported.
        const std::vector<std::vector<double>> temps = {{31, 20, 32}, {33, 21, 34}, {22, 35, 36}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(fixture::appendStation(*coll, st, QStringLiteral("C%1").arg(i + 1), {{10, 20, 30}, temps[i]}, 3),
                      QEL::NoErr);
            valid.append(i);
        }
        int count = 0;
        // Looks in variable 1 for values outside 0 to 30, with the sample range open at both ends.
        // This is the order in which the parameter dialog delivers its outputs.
        ASSERT_EQ(coll->findOutliers(1, 0, 0.0, 30.0, miss, large, &valid, table, count), QEL::NoErr);
        ASSERT_EQ(count, 6);
    }
    int process() { return coll->processOutliers(table, glue.outliers()); }

    // "value/flag" of the six outliers in table order; "-" for a deleted value.
    QStringList values()
    {
        // Station and sample index of each outlier; {2, 1}, for example, is the 35 in the third
        // station.
        static const int at[6][2] = {{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 1}, {2, 2}};
        QStringList result;
        RStation st(coll.get(), 10);
        for (const auto& p : at) {
            EXPECT_EQ(st.readData(p[0]), QEL::NoErr);
            char flag = 0;
            const double v = st.value(coll->dataVar(1), p[1], &flag, false);
            result << (v == miss ? QStringLiteral("-") : QStringLiteral("%1/%2").arg(v).arg(QLatin1Char(flag)));
        }
        return result;
    }
    // The change records of each station, their actions only.
    QStringList records()
    {
        QStringList result;
        RStation st(coll.get(), 10);
        for (int id = 0; id < 3; ++id) {
            EXPECT_EQ(st.readData(id), QEL::NoErr);
            QStringList actions;
            // A history line contributes its action name when it holds one of the two; a station
            // without changes gives an empty string.
            for (const QString& line : st.historyStrings())
                for (const char* action : {"EDITFLAGS", "DELETEDATA"})
                    if (line.contains(QLatin1String(action)))
                        actions << action;
            result << actions.join(',');
        }
        return result;
    }

    QTemporaryDir dir;
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    DecisionGlue glue {window};
    // Both counters are declared before the progress object whose callback uses them. The progress
    // in turn comes before the collection, which holds a pointer to it and is destroyed first.
    int increments = 0;
    int abortAt = 0;
    std::unique_ptr<RProgress> progress;
    std::unique_ptr<RCollection> coll;
    RValidStatSet valid;
    QString table = dir.filePath("outliers.lst");
    const QStringList untouched = {"31/0", "32/0", "33/0", "34/0", "35/0", "36/0"};
};

TEST_F(OutlierDecisionsTest, EachAnswerIsAppliedAndApplyToAllAnswersTheRest)
{
    ASSERT_EQ(values(), untouched);
    // 31 gets the flag 4, 32 is kept, and the deletion of 33 is applied to 34, 35 and 36 without
    // asking. The last script would cancel the run if a fourth question came.
    glue.flagAs('4', "PBApply");
    glue.press("DlgOutlierAction", "PBKeep");
    glue.deleteValue("PBApplyToAll");
    glue.press("DlgOutlierAction", "PBCancel");
    EXPECT_EQ(process(), QEL::NoErr);
    EXPECT_EQ(glue.asked, QStringList({"value 31", "value 32", "value 33"}));
    EXPECT_EQ(values(), QStringList({"31/4", "32/0", "-", "-", "-", "-"}));
    // Two values were deleted in the second station and two in the third, yet each has one record:
    // changes of the same kind are recorded together per station. The kept 32 leaves no record in
    // the first.
    EXPECT_EQ(records(), QStringList({"EDITFLAGS", "DELETEDATA", "DELETEDATA"}));
}

TEST_F(OutlierDecisionsTest, CancelKeepsTheAnswersBeforeAndChangesNothingAfter)
{
    // The first two answers concern the same station, so its history must show both kinds of
    // change although the run is cancelled at 33, in the next station.
    glue.flagAs('8', "PBApply");
    glue.deleteValue("PBApply");
    // The previous answer comes preselected; Cancel is no answer to it.
    glue.answer(
        "DlgOutlierAction", [](QDialog& form) { EXPECT_TRUE(child<QRadioButton>(form, "rbDelete")->isChecked()); },
        "PBCancel");
    EXPECT_EQ(process(), QEL::UserAbort);
    EXPECT_EQ(glue.asked, QStringList({"value 31", "value 32", "value 33"}));
    EXPECT_EQ(values(), QStringList({"31/8", "-", "33/0", "34/0", "35/0", "36/0"}));
    EXPECT_EQ(records(), QStringList({"EDITFLAGS,DELETEDATA", "", ""}));
}

TEST_F(OutlierDecisionsTest, AnAbortOfTheProgressStopsTheRun)
{
    // Set after SetUp, so it acts on the inspection alone. The second counted report asks for the
    // abort, before 32 is put to the user; the deletion of 31 has been made by then and stays.
    abortAt = 2;
    // An answer is ready for each of the six values, so a run that went on would delete more of
    // them and the comparison below would show it.
    for (int i = 0; i < 6; ++i)
        glue.deleteValue("PBApply");
    EXPECT_EQ(process(), QEL::UserAbort);
    EXPECT_EQ(glue.asked, QStringList {"value 31"});
    EXPECT_EQ(values(), QStringList({"-", "32/0", "33/0", "34/0", "35/0", "36/0"}));
    EXPECT_EQ(records(), QStringList({"DELETEDATA", "", ""}));
}

} // namespace
