/*
 * Runs the variable list editor over lists of variables and checks its rows, its buttons, the
 * level of change it reports and the list it leaves, then the reading of variable entries from a
 * description file. Session opens the editor and hands its form to the test's steps. Nested
 * dialogs block the click that opens them, so their answers are queued before that click. The
 * level is 0 for nothing changed or cancelled, 1 for edited properties, 2 for added or deleted
 * variables and 3 for a new order. A fixture adds runs over a collection opened from disk.
 */
#include "dialogs/variables/DlgVarListEditor.h"

#include "TestCollections.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "dialogs/variables/DescribedVariables.h"
#include "manager/ManagerTestWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = QELVariable;
using Steps = std::function<void(QDialog&)>;

// ASSERT cannot be used here, as it needs a function without a return value; EXPECT records the
// missing name, and the null pointer goes back to the caller.
template<typename T> T* child(QDialog& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

void click(QDialog& form, const char* name)
{
    child<QAbstractButton>(form, name)->click();
}

bool enabled(QDialog& form, const char* name)
{
    return child<QWidget>(form, name)->isEnabled();
}

void select(QDialog& form, const QList<int>& rows)
{
    QListWidget* list = child<QListWidget>(form, "varList");
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

QStringList rowTexts(QDialog& form)
{
    QStringList texts;
    QListWidget* list = child<QListWidget>(form, "varList");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// One text for each variable: name, unit, id and error reference. "A u 0 3" is A in u with id 0
// and a reference to 3; -1 stands for no reference.
QStringList names(const QELVarPtrList& vars)
{
    QStringList out;
    for (const QELVariable* v : vars)
        out << QStringLiteral("%1 %2 %3 %4").arg(v->nameLabel(), v->unitLabel()).arg(v->varID()).arg(v->errorVarID());
    return out;
}

// Six data variables; A holds the errors of D, B those of F.
QELVarPtrList dataList()
{
    QELVarPtrList vars;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        vars.append(new V(name, "u", V::BASIC, 2));
    // References count positions from 0, so 3 is D and 5 is F. The variables get no id here; the
    // editor numbers them by position.
    vars[0]->setErrorVarID(3);
    vars[1]->setErrorVarID(5);
    return vars;
}

// One editor run over the list: a window of its own answers the nested questions.
struct Session
{
    // Queues the steps under the editor's name, then blocks in exec until they close the form.
    // Capturing steps by reference works because they run inside that exec. The level the editor
    // reports goes into the member, and the result is the dialog's code.
    int operator()(QELVarPtrList* vars, const Steps& steps, RCollection* collection = nullptr, int count = -1,
                   bool propertiesOnly = false, int selectId = -1, bool showSelectEmpty = false)
    {
        window.dialogScripts["DlgVarListEditor"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgVarListEditor dialog(&window, collection, QStringLiteral("Data Variables"), &level, vars, count,
                                propertiesOnly, selectId, showSelectEmpty);
        return dialog.exec();
    }
    // The next properties dialog sets the units and closes by OK, or by Cancel.
    void answerProperties(const QString& units, bool accept = true)
    {
        // The values are copied into the script, since it runs later, when the arguments of this
        // call are gone.
        window.dialogScripts["DlgVarProperties"] << [units, accept](QDialog& form) {
            form.findChild<QLineEdit*>("unitsEdit")->setText(units);
            ScriptedWindow::clickButton(form, accept ? "okButton" : "cancelButton");
            return false;
        };
    }
    // The next "New Variable(s)" question answers the choice.
    void answerNew(int choice)
    {
        // The choice is the place of the radio button, from 0: with 0 the tests go on to the
        // properties dialog, with 1 to choosing a description file.
        window.dialogScripts["DlgSelectRadioButton"] << [choice](QDialog& form) {
            form.findChildren<QRadioButton*>().at(choice)->setChecked(true);
            ScriptedWindow::clickButton(form, "okButton");
            return false;
        };
    }

    ManagerTestWindow window;
    // Declared after the window it points to, so it is destroyed first.
    ScriptedWindow::AsMainWindow installed {&window};
    // A value no test expects from the editor, so a check for 0, even after Cancel, proves that
    // the editor wrote it.
    int level = -7;
};

} // namespace

TEST(DlgVarListEditor, FormShowsNumberedRowsAndCounts)
{
    QELVarPtrList vars = dataList();
    Session run;
    run(&vars, [&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Data Variables");
        EXPECT_EQ(form.size(), QSize(500, 520));
        EXPECT_EQ(rowTexts(form).first(), "   1: A [u]");
        EXPECT_EQ(child<QLabel>(form, "definedLabel")->text(), "6 variables defined");
        EXPECT_EQ(child<QLabel>(form, "selectedLabel")->text(), "0 variables selected");
        EXPECT_TRUE(child<QWidget>(form, "selectEmptyButton")->isHidden());
        select(form, {1, 2});
        EXPECT_EQ(child<QLabel>(form, "selectedLabel")->text(), "2 variables selected");
        if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
            form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/DlgVarListEditor.png");
        click(form, "cancelButton");
    });
    vars.clear();
}

TEST(DlgVarListEditor, ChangeLevelOfOperationSequences)
{
    // The makers keep the row by value, because the table holds the operations until the loop runs
    // them. The row counts in the list as it stands then, after earlier moves and deletions.
    const auto down = [](int row) {
        return [row](QDialog& f, Session&) {
            select(f, {row});
            click(f, "downButton");
        };
    };
    const auto remove = [](int row) {
        return [row](QDialog& f, Session&) {
            select(f, {row});
            click(f, "deleteButton");
        };
    };
    const auto editUnits = [](QDialog& f, Session& s) {
        s.answerProperties("K");
        select(f, {4});
        click(f, "editButton");
    };
    // Two dialogs follow the click, first the kind of new variable and then its properties.
    // Cancelling the second leaves the list at six variables and the level at 0.
    const auto defineManually = [](bool accept) {
        return [accept](QDialog& f, Session& s) {
            s.answerNew(0);
            s.answerProperties("m", accept);
            click(f, "newButton");
        };
    };
    using Op = std::function<void(QDialog&, Session&)>;
    const struct
    {
        const char* what;
        QList<Op> ops;
        const char* closeBy;
        int result;
        // The level is not simply the highest step taken: a deletion after a move brings 3 back to
        // 2, while a move after a deletion gives 3 and an edit after a move keeps 3. Cancel gives
        // 0 even after a move.
        int level;
        int size;
    } cases[] = {
        {"nothing", {}, "okButton", QDialog::Accepted, 0, 6},
        {"cancel", {}, "cancelButton", QDialog::Rejected, 0, 6},
        {"move", {down(1)}, "okButton", QDialog::Accepted, 3, 6},
        {"move then cancel", {down(1)}, "cancelButton", QDialog::Rejected, 0, 6},
        {"move then delete", {down(1), remove(0)}, "okButton", QDialog::Accepted, 2, 5},
        {"delete then move", {remove(0), down(1)}, "okButton", QDialog::Accepted, 3, 5},
        {"move then units", {down(1), editUnits}, "okButton", QDialog::Accepted, 3, 6},
        {"units", {editUnits}, "okButton", QDialog::Accepted, 1, 6},
        {"defined manually", {defineManually(true)}, "okButton", QDialog::Accepted, 2, 7},
        {"define manually cancelled", {defineManually(false)}, "okButton", QDialog::Accepted, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QELVarPtrList vars = dataList();
        Session run;
        EXPECT_EQ(run(&vars,
                      [&](QDialog& form) {
                          for (const Op& op : c.ops)
                              op(form, run);
                          click(form, c.closeBy);
                      }),
                  c.result);
        EXPECT_EQ(run.level, c.level);
        EXPECT_EQ(vars.size(), c.size);
        vars.clear();
    }
}

TEST(DlgVarListEditor, CancelAfterChangesRestoresFreshCopies)
{
    QELVarPtrList vars = dataList();
    // Kept for comparing addresses only; the object behind it may be gone after Cancel, so it must
    // not be read.
    const QELVariable* first = vars.first();
    Session run;
    run(&vars, [&](QDialog& form) {
        select(form, {0});
        // The selection follows A to its new row, so the edit that comes next changes A and not B,
        // which now stands in row 0.
        click(form, "downButton");
        run.answerProperties("K");
        click(form, "editButton");
        // Moved variables keep their numbers: the numbers show where they stood.
        EXPECT_EQ(rowTexts(form).mid(0, 2), QStringList({"   2: B [u]", "   1: A [K]"}));
        click(form, "cancelButton");
    });
    EXPECT_EQ(run.level, 0);
    // With the ids the editor gave them: their positions.
    EXPECT_EQ(names(vars), QStringList({"A u 0 3", "B u 1 5", "C u 2 -1", "D u 3 -1", "E u 4 -1", "F u 5 -1"}));
    EXPECT_NE(vars.first(), first);
    vars.clear();
}

TEST(DlgVarListEditor, SelectionEnablesTheOperations)
{
    QELVarPtrList vars = dataList();
    Session run;
    run(&vars, [&](QDialog& form) {
        select(form, {0});
        EXPECT_FALSE(enabled(form, "topButton"));
        EXPECT_FALSE(enabled(form, "upButton"));
        EXPECT_TRUE(enabled(form, "downButton"));
        select(form, {5});
        EXPECT_TRUE(enabled(form, "upButton"));
        EXPECT_FALSE(enabled(form, "bottomButton"));
        select(form, {1, 3});
        for (const char* b : {"topButton", "upButton", "downButton", "bottomButton", "editButton"})
            EXPECT_FALSE(enabled(form, b)) << b;
        EXPECT_TRUE(enabled(form, "deleteButton"));
        click(form, "deleteButton");
        EXPECT_EQ(child<QLabel>(form, "definedLabel")->text(), "4 variables defined");
        click(form, "okButton");
    });
    // The remaining variables keep the ids of their old positions, so the gaps show which ones
    // went: 1 and 3. A loses its reference, because D was deleted.
    EXPECT_EQ(names(vars), QStringList({"A u 0 -1", "C u 2 -1", "E u 4 -1", "F u 5 -1"}));
    vars.clear();
}

TEST(DlgVarListEditor, DeletionCorrectsErrorReferences)
{
    QELVarPtrList vars = dataList();
    Session run;
    run(&vars, [&](QDialog& form) {
        select(form, {3});
        click(form, "deleteButton");
        click(form, "okButton");
    });
    // A's reference pointed at the deleted D and becomes -1. B's follows F, which moves up from
    // position 5 to 4 when D at 3 goes.
    EXPECT_EQ(vars.at(0)->errorVarID(), -1);
    EXPECT_EQ(vars.at(1)->errorVarID(), 4);
    vars.clear();
}

TEST(DlgVarListEditor, MetaListsNeverMove)
{
    QELVarPtrList vars = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    // An optional variable behind the mandatory ones, so that the last row can be deleted while
    // the first cannot.
    vars.append(new V("Bottom Depth", "m", V::METABASIC, 0));
    const int accession = vars.indexOf(V::METAACCESSIONNUMBER);
    ASSERT_GE(accession, 0);
    Session run;
    run(&vars, [&](QDialog& form) {
        // Three kinds of row: a mandatory one can be edited but not deleted, the accession number
        // neither, the appended one both.
        const struct
        {
            int row;
            bool edit;
            bool remove;
        } rows[] = {{0, true, false}, {accession, false, false}, {vars.size() - 1, true, true}};
        for (const auto& r : rows) {
            select(form, {r.row});
            for (const char* b : {"topButton", "upButton", "downButton", "bottomButton"})
                EXPECT_FALSE(enabled(form, b)) << r.row << b;
            EXPECT_EQ(enabled(form, "editButton"), r.edit) << r.row;
            EXPECT_EQ(enabled(form, "deleteButton"), r.remove) << r.row;
        }
        click(form, "cancelButton");
    });
    vars.clear();
}

TEST(DlgVarListEditor, PropertiesOnlyLocksTheList)
{
    QELVarPtrList vars = dataList();
    // An id far from the position, 2: it shows that this mode finds the row by id and leaves the
    // id unchanged, where the other mode would number it by position.
    vars[2]->setVarID(32000);
    Session run;
    // Starts as false so that the test also fails when the properties dialog does not open.
    bool storageLocked = false;
    run.window.dialogScripts["DlgVarProperties"] << [&](QDialog& form) {
        storageLocked = !form.findChild<QComboBox*>("dataTypeCombo")->isEnabled();
        form.findChild<QLineEdit*>("unitsEdit")->setText("K");
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    run(
        &vars,
        [&](QDialog& form) {
            // The id to select names the row; properties-only keeps the ids.
            EXPECT_EQ(child<QListWidget>(form, "varList")->currentRow(), 2);
            for (const char* b : {"newButton", "deleteButton", "topButton", "upButton", "downButton", "bottomButton"})
                EXPECT_FALSE(enabled(form, b)) << b;
            EXPECT_TRUE(enabled(form, "editButton"));
            click(form, "editButton");
            click(form, "okButton");
        },
        nullptr, 6, true, 32000, false);
    EXPECT_TRUE(storageLocked);
    EXPECT_EQ(run.level, 1);
    EXPECT_EQ(vars.at(2)->unitLabel(), "K");
    EXPECT_EQ(vars.at(2)->varID(), 32000);
    vars.clear();
}

// Depth (primary), Temperature, Salinity without any value and Oxygen, on disk, opened through
// the manager.
class ListEditorOnCollection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("list.qel");
        ASSERT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::FLOAT, 1},
                                            {"Temperature", "degC", V::FLOAT, 2},
                                            {"Salinity", "", V::FLOAT, 3},
                                            {"Oxygen", "umol/kg", V::FLOAT, 1}},
                                           QELCF6),
                  QEL::NoErr);
        {
            // This collection and its station are destroyed at the end of the block, before the
            // manager opens the same path.
            RCollection made(path);
            ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&made, 100);
            for (int s = 0; s < 2; ++s)
                ASSERT_EQ(fixture::appendStation(made, st, "C1", {{10, 20}, {5, 4}, {}, {250, 240}}, 2), QEL::NoErr);
        }
        ASSERT_TRUE(run.window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        coll = run.window.manager.collection();
        ASSERT_NE(coll, nullptr);
        // The editor changes the list it is given, so it works on a clone rather than on the
        // collection's own list.
        vars = coll->dataVarPtrList(true, false).clone();
    }
    void TearDown() override { vars.clear(); }

    // Declared first and so destroyed last: the folder with the collection is removed after run
    // and its manager are gone.
    QTemporaryDir dir;
    QString path;
    Session run;
    RCollection* coll = nullptr;
    QELVarPtrList vars;
};

TEST_F(ListEditorOnCollection, PrimaryCannotBeDeleted)
{
    run(
        &vars,
        [&](QDialog& form) {
            EXPECT_FALSE(child<QWidget>(form, "selectEmptyButton")->isHidden());
            select(form, {0});
            EXPECT_FALSE(enabled(form, "deleteButton"));
            select(form, {0, 1});
            EXPECT_FALSE(enabled(form, "deleteButton"));
            select(form, {1});
            EXPECT_TRUE(enabled(form, "deleteButton"));
            click(form, "cancelButton");
        },
        coll, coll->dataVarCount(), false, 0, true);
}

TEST_F(ListEditorOnCollection, SelectEmptyFollowsTheVariablesNotTheRows)
{
    QStringList selected;
    run(
        &vars,
        [&](QDialog& form) {
            // Salinity to the top: the row that now stands at its old place is Temperature.
            select(form, {2});
            click(form, "topButton");
            run.answerNew(0);
            run.answerProperties("m");
            click(form, "newButton");
            click(form, "selectEmptyButton");
            QListWidget* list = child<QListWidget>(form, "varList");
            for (QListWidgetItem* item : list->selectedItems())
                selected << item->text();
            click(form, "cancelButton");
        },
        coll, coll->dataVarCount(), false, 0, true);
    // Salinity keeps its number 3 although it is in the first row. The new variable has no number
    // yet, hence the blanks, and counts as empty, since the collection holds no values for it.
    EXPECT_EQ(selected, QStringList({"   3: Salinity", "      New Variable [m]"}));
}

TEST_F(ListEditorOnCollection, VariablesFromAnotherCollectionsDescription)
{
    const QString other = dir.filePath("other.qel");
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The entries cover a short form with five fields, an unknown value type, FLOATY, and a
        // comment that itself holds a semicolon. The block closes the file, so the text is written
        // out before the editor reads it.
        file.write("[General]\nNumberOfVariables = 3\n\n[Variables]\n"
                   "0001 = Nitrate;umol/kg;DOUBLE;8;3\n"
                   "0002 = Odd;x;FLOATY;4;2;-1;QEL;BASIC;bad type\n"
                   "0003 = Oxygen;umol/kg;FLOAT;4;1;0;ARGO;BASIC;sensor; calibrated\n");
    }
    run.window.fileAnswers << other;
    QStringList offered;
    run.window.dialogScripts["DlgSelectItems"] << [&](QDialog& form) {
        QListWidget* list = form.findChild<QListWidget*>("listWidget");
        for (int i = 0; i < list->count(); ++i) {
            offered << list->item(i)->text();
            list->item(i)->setSelected(true);
        }
        ScriptedWindow::clickButton(form, "PushButton1");
        return false;
    };
    run(
        &vars,
        [&](QDialog& form) {
            run.answerNew(1);
            click(form, "newButton");
            click(form, "okButton");
        },
        coll, coll->dataVarCount(), false, 0, true);
    EXPECT_EQ(
        run.window.fileDialogs,
        QStringList({QStringLiteral("Open ... | 1 | Collection Files (*.qel) | %1 |  | 0").arg(coll->rootDir())}));
    // Odd is left out for its type. Oxygen is offered although the list already has one of that
    // name.
    EXPECT_EQ(offered, QStringList({"Nitrate [umol/kg]", "Oxygen [umol/kg]"}));
    ASSERT_EQ(run.window.boxes.size(), 1);
    EXPECT_TRUE(run.window.boxes.first().contains("1 variable(s) of ")) << run.window.boxes.first().toStdString();
    EXPECT_TRUE(run.window.boxes.first().contains("could not be read and are not offered."));
    EXPECT_EQ(run.window.informativeTexts.first(), "Odd [x]");
    EXPECT_EQ(run.level, 2);
    ASSERT_EQ(vars.size(), 6);
    const QELVariable* nitrate = vars.at(4);
    EXPECT_EQ(nitrate->fullLabel(), "Nitrate [umol/kg]");
    EXPECT_EQ(nitrate->valueType(), V::DOUBLE);
    EXPECT_EQ(nitrate->decimalCount(), 3);
    EXPECT_EQ(nitrate->commentLabel(), "");
    EXPECT_EQ(nitrate->type(), V::BASIC);
    EXPECT_EQ(nitrate->varID(), -1);
    const QELVariable* oxygen = vars.at(5);
    EXPECT_EQ(oxygen->qfSet().setID(), QELQualityFlagSet::ARGO);
    EXPECT_EQ(oxygen->commentLabel(), "sensor; calibrated");
    // The entry's sixth field is 0, yet the imported variable carries no error reference: in this
    // list 0 would be Depth.
    EXPECT_EQ(oxygen->errorVarID(), -1);
}

TEST(DescribedVariables, EntriesOfADescriptionFile)
{
    const struct
    {
        const char* entry;
        bool meta;
        // An unknown value type or quality flag scheme makes an entry unreadable, whereas missing
        // or empty fields take defaults, FLOAT and 0 decimals among them, so even an empty entry
        // is readable. An unknown variable type does not spoil a meta entry, which falls back to
        // METABASIC. The comment is all the text after the eighth semicolon, so "a;b" stays whole.
        bool readable;
        V::VarType varType;
        V::ValueType valueType;
        int decimals;
        const char* comment;
    } cases[] = {
        {"Nitrate;umol/kg;DOUBLE;8;3", false, true, V::BASIC, V::DOUBLE, 3, ""},
        {"Station Depth;m;;4;0;-1;;METABOTDEPTH;deepest", true, true, V::METABOTDEPTH, V::FLOAT, 0, "deepest"},
        {"Code;;TEXT;12;0;-1;QEL;NOSUCHTYPE;a;b", true, true, V::METABASIC, V::TEXT, 0, "a;b"},
        {"Odd;x;FLOATY;4;2", false, false, V::BASIC, V::FLOAT, 2, ""},
        {"Odd;x;FLOAT;4;2;-1;NOSCHEME", false, false, V::BASIC, V::FLOAT, 2, ""},
        {"", false, true, V::BASIC, V::FLOAT, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const DescribedVariable d = describedVariable(c.entry, c.meta);
        EXPECT_EQ(d.readable, c.readable);
        EXPECT_EQ(d.varType, c.varType);
        EXPECT_EQ(d.valueType, c.valueType);
        EXPECT_EQ(d.decimals, c.decimals);
        EXPECT_EQ(d.comment, c.comment);
    }

    // A damaged count stops at the entries there are; absent entries are not offered.
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.qel");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The count is the largest signed 32-bit number, while only entries 1 and 3 exist. Reading
    // must not rely on the count, and the gap at 2 must not end it, so both A and C are expected.
    file.write("[General]\nNumberOfVariables = 2147483647\n\n[Variables]\n0001 = A;m\n0003 = C;m\n");
    file.close();
    const QList<DescribedVariable> read = describedVariables(path, false);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(1).name, "C");
    // The file describes data variables only, so asking for its meta variables gives an empty
    // list.
    EXPECT_TRUE(describedVariables(path, true).isEmpty());
}
