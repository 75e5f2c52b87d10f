/*
 * Runs the isosurface-variable dialog with scripted clicks and checks its rows, the variable set
 * after OK or Cancel, and which data windows are told to reload. The fixture writes a small
 * collection, opens it through the manager, fills the view's set with known keys and marks the
 * windows as done, so a later LoadData flag comes from the dialog. run() queues the steps and then
 * executes the dialog on that shared view, so several runs in one test build on each other. The
 * last test works without a view, on a fake storage, to check the fallback presets.
 */
#include "dialogs/variables/DlgIsoVar.h"

#include "TestCollections.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "manager/ManagerTestWindow.h"
#include "views/RView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using V = QELVariable;
using Steps = std::function<void(QDialog&)>;

// Positions of the data variables in the order SetUp() declares them. They are the variable ids in
// the userVars() texts, whereas the combo boxes number from one, so Oxygen is 3 here and "4:"
// there.
enum Var { Depth = 0, Temperature = 1, Salinity = 2, Oxygen = 3 };

template<typename T> T* child(QDialog& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

void click(QDialog& form, const char* name)
{
    // click() does nothing on a disabled button, so a wrongly disabled one shows up only in the
    // checks that follow.
    child<QAbstractButton>(form, name)->click();
}

void select(QDialog& form, const QList<int>& rows)
{
    QListWidget* list = child<QListWidget>(form, "alreadyList");
    // Replaces the previous selection instead of extending it. The dialog reacts to these changes
    // as it does to a user's selection.
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

QStringList rowTexts(QDialog& form)
{
    QStringList texts;
    QListWidget* list = child<QListWidget>(form, "alreadyList");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The user variables of the set as "key: variable surface value".
QStringList userVars(const RIsoVarSet* set)
{
    QStringList out;
    // By key: a user row may carry a basic variable's id.
    for (int id : set->varIDList(true, true).mid(set->basicCount())) {
        const RIsoVariable* v = set->var(id);
        out << QStringLiteral("%1: %2 %3 %4").arg(id).arg(v->varId()).arg(v->surfaceVarId()).arg(v->surfaceValue());
    }
    return out;
}

// Depth (primary), temperature, salinity and oxygen in two stations, opened through the manager
// in a view whose set holds three user variables after the four basic ones: 4 temperature at
// 10 m, 5 salinity and 6 oxygen at the first sample. Window 1 shows variable 4 on Z, window 2
// draws arrows of 5 and 6.
class IsoVarDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("iso.qel");
        ASSERT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::FLOAT, 1},
                                            {"Temperature", "degC", V::FLOAT, 2},
                                            {"Salinity", "", V::FLOAT, 3},
                                            {"Oxygen", "umol/kg", V::FLOAT, 1}},
                                           QELCF6),
                  QEL::NoErr);
        {
            // The inner block ends the life of this collection before the manager opens the same
            // path.
            RCollection made(path);
            ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&made, 100);
            for (int s = 0; s < 2; ++s)
                ASSERT_EQ(fixture::appendStation(made, st, "C1", {{5, 20}, {15, 10}, {35, 35.1}, {250, 240}}, 2),
                          QEL::NoErr);
        }
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        coll = window.manager.collection();
        view = window.manager.currentView();
        ASSERT_NE(view, nullptr);
        set = view->isoVarSet;
        ASSERT_NE(set, nullptr);
        // The set is brought back to its four basic variables first, so that the appended ones get
        // predictable keys.
        set->deleteVar(-1);
        set->setBasicVars();
        ASSERT_EQ(set->basicCount(), 4);
        // The value -1e10 is what the dialog shows as "first", the first sample.
        const std::pair<int, double> users[] = {{Temperature, 10.0}, {Salinity, -1e10}, {Oxygen, -1e10}};
        // Passing missINT32 leaves the choice of key to the set. The assertion below makes sure
        // the keys are 4, 5 and 6, on which the rest of the tests depend.
        for (const auto& [var, value] : users)
            set->appendVar(new RIsoVariable(set, var, Depth, value), QEL::missINT32);
        ASSERT_EQ(set->varIDList(false, true), QList<int>({4, 5, 6}));
        shown = view->appendDataWindow(nullptr, RDataWindow::SURFACE, 10, 2, 10, 2, 0, false, 1, false, 4, false);
        arrows = view->appendDataWindow(nullptr, RDataWindow::SURFACE, 10, 2, 10, 14, 0, false, 1, false,
                                        QEL::missINT32, false);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(arrows, nullptr);
        arrows->setArrowProperties(5, 6, 1.0, 1, lwThin, lsSolid);
        ASSERT_EQ(shown->axisID(RVarIdentifier(4, RVarIdentifier::IsoVar)), 2);
        // Clears pending work left by creating the windows. Without this, LoadData could be set
        // before the dialog has run.
        for (RDataWindow* w : view->dataWins)
            w->setDone(RDataWindow::EndOfSteps);
    }
    // Can be called repeatedly in one test. An accepted run changes the view's set, and the next
    // run starts from that state.
    int run(const Steps& steps)
    {
        window.dialogScripts["DlgIsoVar"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgIsoVar dialog(&window, coll, view);
        return dialog.exec();
    }

    // Declared first so that it is destroyed last, after the window whose manager has the file
    // open.
    QTemporaryDir dir;
    ManagerTestWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QString path;
    // This pointer and those below are borrowed from the window's manager and its view, and the
    // fixture does not delete them.
    RCollection* coll = nullptr;
    RView* view = nullptr;
    RIsoVarSet* set = nullptr;
    RDataWindow* shown = nullptr;
    RDataWindow* arrows = nullptr;
};

} // namespace

TEST_F(IsoVarDialog, FormShowsTheSetAndThePresetNewGroup)
{
    EXPECT_EQ(run([&](QDialog& form) {
                  EXPECT_EQ(form.windowTitle(), "Isosurface Variables");
                  EXPECT_EQ(form.size(), QSize(555, 377));
                  EXPECT_EQ(rowTexts(form),
                            QStringList({"Longitude", "Latitude", "Time [yr]", "Day of Year",
                                         "Temperature [degC] @ Depth [m]=10.0", "Salinity @ Depth [m]=first",
                                         "Oxygen [umol/kg] @ Depth [m]=first"}));
                  // From the last row; the surface list has no latitude or longitude.
                  EXPECT_EQ(child<QComboBox>(form, "varCombo")->currentText(), "   4: Oxygen [umol/kg]");
                  EXPECT_EQ(child<QComboBox>(form, "surfaceCombo")->currentText(), "   1: Depth [m]");
                  EXPECT_EQ(child<QComboBox>(form, "valueCombo")->currentText(), "first");
                  // These buttons act on selected rows, and the form opens with none selected.
                  for (const char* b : {"deleteButton", "editButton", "vSyncButton", "sSyncButton"})
                      EXPECT_FALSE(child<QWidget>(form, b)->isEnabled()) << b;
                  if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
                      form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/DlgIsoVar.png");
                  // OK without a change ends as Rejected, which tells the caller there is nothing
                  // to update. Neither the set nor a window may be touched.
                  click(form, "okButton");
              }),
              QDialog::Rejected);
    EXPECT_EQ(userVars(set), QStringList({"4: 1 0 10", "5: 2 0 -1e+10", "6: 3 0 -1e+10"}));
    for (RDataWindow* w : view->dataWins)
        EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
}

// The set reads the same before and after, yet the result is Accepted and the window showing key 4
// must reload, because its variable was replaced. The arrow window uses keys 5 and 6 and is left
// alone.
TEST_F(IsoVarDialog, DeleteThenAddAgainReplacesTheVariable)
{
    EXPECT_EQ(run([&](QDialog& form) {
                  select(form, {4});
                  click(form, "editButton");
                  EXPECT_EQ(child<QPushButton>(form, "addButton")->text(), "Update");
                  // Deleting the row under edit ends the edit, so the button returns to "Add". The
                  // input group keeps its values, which is how the next click recreates
                  // Temperature at 10 m under the freed key 4.
                  click(form, "deleteButton");
                  EXPECT_EQ(child<QPushButton>(form, "addButton")->text(), "Add");
                  click(form, "addButton");
                  click(form, "okButton");
              }),
              QDialog::Accepted);
    EXPECT_EQ(userVars(set), QStringList({"4: 1 0 10", "5: 2 0 -1e+10", "6: 3 0 -1e+10"}));
    EXPECT_TRUE(shown->isToDo(RDataWindow::LoadData));
    EXPECT_FALSE(arrows->isToDo(RDataWindow::LoadData));
}

TEST_F(IsoVarDialog, DeleteKeepsTheBasicRows)
{
    const struct
    {
        const char* what;
        QList<int> rows;
        QStringList after;
    } cases[] = {
        {"basic rows and one user row", {0, 1, 2, 3, 5}, {"4: 1 0 10", "6: 3 0 -1e+10"}},
        {"basic rows only", {1, 2}, {"4: 1 0 10", "6: 3 0 -1e+10"}},
    };
    // Both cases work on the same set. The first removes key 5 only, and the second finds nothing
    // it may delete, so the same two rows are expected. Keys 4 and 6 are not renumbered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run([&](QDialog& form) {
                      select(form, c.rows);
                      // The button is enabled for several selected rows even if all are basic, as
                      // in the second case, and the deletion itself skips them. A single basic row
                      // disables it, as SyncFromABasicRow checks.
                      EXPECT_TRUE(child<QWidget>(form, "deleteButton")->isEnabled());
                      click(form, "deleteButton");
                      click(form, "okButton");
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(userVars(set), c.after);
    }
    // The deleted arrow component reloads the arrow window only.
    EXPECT_TRUE(arrows->isToDo(RDataWindow::LoadData));
    EXPECT_FALSE(shown->isToDo(RDataWindow::LoadData));
}

// The first button copies the variable of the selected row to the user rows and keeps their
// surface values, so key 4 still has 10. The second copies the surface value, turning that 10 into
// -1e+10. The ids 100000 in the second case are left over from the first run.
TEST_F(IsoVarDialog, SyncFromABasicRow)
{
    const struct
    {
        const char* button;
        QStringList after;
    } cases[] = {
        {"vSyncButton", {"4: 100000 0 10", "5: 100000 0 -1e+10", "6: 100000 0 -1e+10"}},
        {"sSyncButton", {"4: 100000 0 -1e+10", "5: 100000 0 -1e+10", "6: 100000 0 -1e+10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(run([&](QDialog& form) {
                      select(form, {0});
                      EXPECT_FALSE(child<QWidget>(form, "editButton")->isEnabled());
                      EXPECT_FALSE(child<QWidget>(form, "deleteButton")->isEnabled());
                      click(form, c.button);
                      click(form, "okButton");
                  }),
                  QDialog::Accepted);
        EXPECT_EQ(userVars(set), c.after);
    }
}

// Words are recognised in full and in any of the cases tried, so "LAST" works. The abbreviation
// "max" does not and falls back to "first". Numbers are shown with one decimal: 12.345 appears as
// 12.3.
TEST_F(IsoVarDialog, SurfaceValueTexts)
{
    const struct
    {
        const char* typed;
        const char* row;
    } cases[] = {
        {"Maximum", "Oxygen [umol/kg] @ Depth [m]=maximum"},
        {"max", "Oxygen [umol/kg] @ Depth [m]=first"},
        {"12.345", "Oxygen [umol/kg] @ Depth [m]=12.3"},
        {"LAST", "Oxygen [umol/kg] @ Depth [m]=last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        run([&](QDialog& form) {
            child<QComboBox>(form, "valueCombo")->setEditText(c.typed);
            click(form, "addButton");
            EXPECT_EQ(rowTexts(form).last(), c.row);
            click(form, "cancelButton");
        });
    }
    // Each run added a row and then cancelled, so the set still has its four basic and three user
    // variables.
    EXPECT_EQ(set->size(), 7);
}

TEST_F(IsoVarDialog, EditedRowReloadsTheWindowsShowingIt)
{
    EXPECT_EQ(run([&](QDialog& form) {
                  select(form, {5});
                  click(form, "editButton");
                  child<QComboBox>(form, "valueCombo")->setEditText("20");
                  // Another row selected drops the edit.
                  select(form, {6});
                  EXPECT_EQ(child<QPushButton>(form, "addButton")->text(), "Add");
                  select(form, {5});
                  click(form, "editButton");
                  child<QComboBox>(form, "valueCombo")->setEditText("20");
                  click(form, "addButton");
                  click(form, "okButton");
              }),
              QDialog::Accepted);
    // The updated variable keeps key 5, so the arrow window that refers to it stays valid and only
    // needs its data reloaded.
    EXPECT_EQ(userVars(set), QStringList({"4: 1 0 10", "5: 2 0 20", "6: 3 0 -1e+10"}));
    EXPECT_TRUE(arrows->isToDo(RDataWindow::LoadData));
    EXPECT_FALSE(shown->isToDo(RDataWindow::LoadData));
}

// With no view there is no last row to copy from, so the preset depends on the storage format: the
// first variable for NETCDF and the second for QELCF6, both at "first".
TEST(DlgIsoVarDefaults, FallbackPresetsByStorage)
{
    const struct
    {
        CollectionFormat format;
        const char* preset;
    } cases[] = {{NETCDF, "   1: Depth [m]"}, {QELCF6, "   2: Temperature [degC]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        QTemporaryDir dir;
        RCollection collection(dir.filePath("fake.qel"));
        auto* storage = new testcoll::FakeStorage(
            testcoll::stationMetaVars(),
            {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"Temperature", "degC", V::BASIC, 3, V::FLOAT}}, c.format);
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        QString preset;
        window.dialogScripts["DlgIsoVar"] << [&](QDialog& form) {
            // The text is read here because the combo box exists only while the dialog does. No
            // button is clicked, and exec() then returns Rejected.
            preset = child<QComboBox>(form, "varCombo")->currentText();
            EXPECT_EQ(child<QComboBox>(form, "valueCombo")->currentText(), "first");
            return false;
        };
        DlgIsoVar dialog(&window, &collection, nullptr);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(preset, c.preset);
    }
}
