/*
 * Runs the association editor through scripted clicks and checks which metadata and data rows go
 * with each import column, which buttons are enabled, and what the caller's lists hold afterwards.
 * Editor supplies the reader, both variable lists and the primary row. Its run() queues a script
 * under the dialog's name and then calls exec(), so the steps execute while the dialog is open.
 * The dialog works directly on the lists it is given, which lets steps read e.dataVars mid-session
 * and makes Cancel responsible for undoing changes. Answers for the nested properties dialog must
 * be queued before the click that opens it, and they are used in order.
 */
#include "dialogs/import/DlgImportVarEditor.h"

#include "util/Formatting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "ImportAssociation.h"

using namespace association;

namespace {

// The same triple describes import columns, data variables and extra metadata, so a test can pass
// castData as both columns and data and have each column find its counterpart.
struct Column
{
    QString name;
    QString units;
    V::VarType type;
};

// The import file's columns beside the description a spreadsheet analysis proposes: the twelve
// mandatory meta variables of QELCF6 and the given data variables.
struct Editor
{
    Editor(const QList<Column>& columns, const QList<Column>& data, const QList<Column>& extraMeta = {})
        : reader(nullptr, dir.filePath("cast.csv"), QString())
    {
        // The import variables are registered directly under their column index. Nothing here
        // writes cast.csv, so the tests depend only on these descriptions and on the path.
        for (int i = 0; i < columns.size(); ++i) {
            const Column& c = columns.at(i);
            reader.createImportVar(i, c.name, c.units, 2, c.type, V::FLOAT, 4, QELQualityFlagSet::QEL, QString());
        }
        metaVars = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        // Extra metadata goes behind the mandatory rows, so the first extra variable is row 12.
        // The tests click that number.
        for (const Column& c : extraMeta)
            metaVars << new QELVariable(c.name, c.units, c.type, 0);
        for (const Column& c : data)
            dataVars << new QELVariable(c.name, c.units, c.type, 2);
    }
    ~Editor()
    {
        metaVars.clear();
        dataVars.clear();
    }
    // Returns the dialog result, which follows from the button the steps click. The script has to
    // be queued first because exec() blocks until the dialog ends. For the same reason it can hold
    // steps by reference.
    int run(const std::function<void(QDialog&)>& steps)
    {
        window.dialogScripts["DlgImportVarEditor"] << [&](QDialog& form) {
            steps(form);
            return false;
        };
        DlgImportVarEditor dialog(&window, &reader, &metaVars, &dataVars, &primary);
        return dialog.exec();
    }
    // Answers the next properties dialog: renames the variable and presses OK, or cancels.
    void answerProperties(const QString& name)
    {
        // The name is captured by value because this script runs later, when a click inside run()
        // opens the properties dialog and the argument no longer exists.
        window.dialogScripts["DlgVarProperties"] << [this, name](QDialog& form) {
            QComboBox* errors = child<QComboBox>(form, "errorVarCombo");
            // The choices are recorded before the answer is given, so they are available after a
            // cancelled dialog too. Each dialog replaces those of the one before.
            errorChoices.clear();
            for (int i = 0; i < errors->count(); ++i)
                errorChoices << errors->itemText(i);
            // An empty name is the request to cancel.
            if (name.isEmpty()) {
                click(form, "cancelButton");
                return false;
            }
            child<QLineEdit>(form, "labelEdit")->setText(name);
            click(form, "okButton");
            return false;
        };
    }

    // Declared before the reader, whose initializer builds its path from this directory. Members
    // are also destroyed in reverse order, so the directory goes last.
    QTemporaryDir dir;
    AssociationWindow window;
    // Must follow window, since it takes its address and has to be destroyed before it.
    ScriptedWindow::AsMainWindow installed {&window};
    RFileReader reader;
    QELVarPtrList metaVars;
    QELVarPtrList dataVars;
    int primary = 0;
    // The error-variable choices the last properties dialog offered.
    QStringList errorChoices;
};

void clickRow(QDialog& form, const char* list, int row)
{
    QListWidget* widget = child<QListWidget>(form, list);
    // The signal is emitted by hand without setting the list's current row first. Rows that are
    // current afterwards were therefore chosen by the dialog's own handler, which is what the
    // tests want to observe.
    emit widget->itemClicked(widget->item(row));
}

// The metadata and data rows an import variable's click makes current.
QPair<int, int> associatedRows(QDialog& form, int importRow)
{
    // This is a real click and not a mere query: it changes the current rows of the lists. Code
    // that goes on to move or delete a row must click that row again first.
    clickRow(form, "importList", importRow);
    return qMakePair(current(form, "metaList"), current(form, "dataList"));
}

// The enabled buttons of the form, by object name.
QStringList enabledButtons(QDialog& form)
{
    QStringList names;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (b->isEnabled())
            names << b->objectName();
    // Sorting removes the dependence on the order in which findChildren() meets the buttons, so
    // expected lists have to be written alphabetically.
    names.sort();
    return names;
}

// Everything a list holds that a restore must give back.
QStringList deepLabels(const QELVarPtrList& vars)
{
    // Snapshots are plain text because the dialog edits the variables in place, and a copy of the
    // pointers would change along with them. The error variable is included as its row number, so
    // a list in the right order with stale links still compares unequal.
    QStringList texts;
    for (const QELVariable* v : vars)
        texts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(v->nameLabel(), v->unitLabel())
                     .arg(int(v->type()))
                     .arg(int(v->valueType()))
                     .arg(v->errorVarID());
    return texts;
}

// Tests rely on this order. The two _ERR rows directly follow their variables at rows 2 and 4,
// while CTDPRS at row 0 has no partner, which covers the unlinked case.
const QList<Column> castData = {{"CTDPRS", "DBAR", V::BASIC},
                                {"CTDTMP", "ITS-90", V::BASIC},
                                {"CTDTMP_ERR", "ITS-90", V::BASIC},
                                {"SALNTY", "PSS-78", V::BASIC},
                                {"SALNTY_ERR", "PSS-78", V::BASIC}};

// Each data variable named NAME has its error variable NAME_ERR.
void linkErrors(QELVarPtrList& vars)
{
    // Links are row numbers in the same list. With castData, CTDTMP at row 1 gets 2 and SALNTY at
    // row 3 gets 4. The others find no partner and must end up with -1, the value
    // expectErrorsLinked() demands for them.
    for (QELVariable* v : vars) {
        const int at = vars.indexOfName(v->nameLabel() + "_ERR", Qt::CaseSensitive);
        v->setErrorVarID(at);
    }
}

void expectErrorsLinked(const QELVarPtrList& vars)
{
    // Because a link is a row number, every move or deletion has to renumber it. Comparing the
    // name found at that row catches a link that is in range but points at the wrong variable.
    for (const QELVariable* v : vars) {
        const int id = v->errorVarID();
        if (!vars.contains(v->nameLabel() + "_ERR", v->unitLabel(), Qt::CaseSensitive)) {
            EXPECT_EQ(id, -1) << v->nameLabel().toStdString();
            continue;
        }
        // The range is asserted rather than expected, so the helper returns before at() is called
        // with a bad index.
        ASSERT_GE(id, 0) << v->nameLabel().toStdString();
        ASSERT_LT(id, vars.size());
        EXPECT_EQ(vars.at(id)->nameLabel(), v->nameLabel() + "_ERR");
    }
}

} // namespace

// The dialog makes its associations when it opens, and each case reads them back by clicking the
// columns one by one. The label spelling is loose for mandatory rows: "LATITUDE" reaches row 4 and
// "lon (degrees_east)" row 3. Year, "mmddyyyy" and a time in days since a date all lead to row 5.
TEST(DlgImportVarEditor, MetaVariablesAssociateByLabelHintsAndLayouts)
{
    const struct
    {
        const char* what;
        QList<Column> columns;
        // Per column the metadata row its click shows; -1 none.
        QList<int> metaRows;
    } cases[] = {
        {"exact labels",
         {{"Cruise", "", V::METACRUISE},
          {"Station", "", V::METASTATION},
          {"Longitude", "degrees_east", V::BASIC},
          {"Latitude", "degrees_north", V::BASIC},
          {"Year", "", V::BASIC}},
         {0, 1, 3, 4, 5}},
        {"hints",
         {{"lon (degrees_east)", "", V::BASIC}, {"LATITUDE", "", V::BASIC}, {"CRUISE", "", V::BASIC}},
         {3, 4, 0}},
        {"the first unassociated column wins", {{"longitude", "", V::BASIC}, {"LONGITUDE", "", V::BASIC}}, {3, -1}},
        {"date and time layouts",
         {{"mmddyyyy", "", V::BASIC}, {"hhmm_local", "", V::BASIC}, {"Depth", "m", V::BASIC}},
         {5, 8, -1}},
        {"times since",
         {{"hh:mm since launch", "", V::BASIC},
          {"COUNT", "ITEMS SINCE LAUNCH", V::BASIC},
          {"Time", "days since 1950-01-01", V::BASIC}},
         {-1, -1, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This extra variable sits at row 12. The column "COUNT" with "ITEMS SINCE LAUNCH" differs
        // from it only in case and still expects -1, and so does the "hh:mm since launch" label,
        // so text about elapsed time must not be taken for a time of day.
        Editor e(c.columns, {}, {{"Count", "items since launch", V::METABASIC}});
        e.run([&](QDialog& form) {
            for (int i = 0; i < c.columns.size(); ++i)
                EXPECT_EQ(associatedRows(form, i).first, c.metaRows.at(i)) << c.columns.at(i).name.toStdString();
            click(form, "cancelButton");
        });
    }
}

TEST(DlgImportVarEditor, DataVariablesAssociateByNameAndUnits)
{
    // Data rows 1 and 2 are identical on purpose, and the third column repeats the first in lower
    // case.
    Editor e({{"CTDPRS", "DBAR", V::BASIC}, {"CTDTMP", "ITS-90", V::BASIC}, {"ctdprs", "DBAR", V::BASIC}},
             {{"CTDTMP", "ITS-90", V::BASIC}, {"CTDPRS", "DBAR", V::BASIC}, {"CTDPRS", "DBAR", V::BASIC}});
    e.run([&](QDialog& form) {
        EXPECT_EQ(rows(form, "importList"), QStringList({"CTDPRS [DBAR]", "CTDTMP [ITS-90]", "ctdprs [DBAR]"}));
        // The later of two matching data variables takes the association.
        EXPECT_EQ(associatedRows(form, 0), qMakePair(-1, 2));
        EXPECT_EQ(associatedRows(form, 1), qMakePair(-1, 0));
        // The lower-case column stays without a row even though no column shows data row 1, so
        // data names are matched by exact case.
        EXPECT_EQ(associatedRows(form, 2), qMakePair(-1, -1));
        click(form, "cancelButton");
    });
}

TEST(DlgImportVarEditor, ButtonsFollowTheCurrentRows)
{
    // Column 0 feeds metadata row 0, column 2 feeds data row 0, and column 1 feeds nothing.
    // Metadata has 13 rows, with the only non-mandatory one at row 12.
    Editor e({{"Cruise", "", V::METACRUISE}, {"Extra", "", V::BASIC}, {"CTDPRS", "DBAR", V::BASIC}}, castData,
             {{"Bot. Depth", "m", V::METABOTDEPTH}});
    e.run([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Metadata and Data Variables");
        EXPECT_EQ(form.size(), QSize(800, 700));
        // Before any click no row is current, so just the buttons that need no row are enabled.
        EXPECT_EQ(
            enabledButtons(form),
            QStringList({"browseButton", "cancelButton", "dataNewButton", "helpButton", "metaNewButton", "okButton"}));
        // A metadata row no import variable feeds: "Delete", beyond the mandatory rows only.
        clickRow(form, "metaList", 5);
        EXPECT_EQ(current(form, "importList"), -1);
        EXPECT_EQ(child<QPushButton>(form, "metaDeleteButton")->text(), "Delete");
        EXPECT_FALSE(enabled(form, "metaDeleteButton"));
        EXPECT_TRUE(enabled(form, "metaEditButton"));
        clickRow(form, "metaList", 12);
        EXPECT_EQ(child<QPushButton>(form, "metaDeleteButton")->text(), "Delete");
        EXPECT_TRUE(enabled(form, "metaDeleteButton"));
        // The accession number is not edited here.
        clickRow(form, "metaList", 11);
        EXPECT_FALSE(enabled(form, "metaEditButton"));
        // A fed mandatory row reads "<<" and deletes nothing.
        clickRow(form, "metaList", 0);
        EXPECT_EQ(current(form, "importList"), 0);
        EXPECT_EQ(child<QPushButton>(form, "metaDeleteButton")->text(), "<<");
        click(form, "metaDeleteButton");
        EXPECT_EQ(rows(form, "metaList").size(), 13);
        // An import variable without associations may be added to either list.
        clickRow(form, "importList", 1);
        EXPECT_TRUE(enabled(form, "metaAddButton"));
        EXPECT_TRUE(enabled(form, "dataAddButton"));
        clickRow(form, "dataList", 0);
        // Clicking a data row also selects the import column that feeds it and clears the current
        // metadata row.
        EXPECT_EQ(current(form, "importList"), 2);
        EXPECT_EQ(current(form, "metaList"), -1);
        EXPECT_EQ(child<QPushButton>(form, "dataDeleteButton")->text(), "<<");
        EXPECT_FALSE(enabled(form, "topButton"));
        EXPECT_FALSE(enabled(form, "upButton"));
        EXPECT_TRUE(enabled(form, "downButton"));
        // At the last row the limits are reversed: moving up is possible and moving to the bottom
        // is not.
        clickRow(form, "dataList", 4);
        EXPECT_EQ(child<QPushButton>(form, "dataDeleteButton")->text(), "Delete");
        EXPECT_TRUE(enabled(form, "upButton"));
        EXPECT_FALSE(enabled(form, "bottomButton"));
        // Saves a picture of the form when the variable names a directory. Otherwise the step is
        // skipped.
        if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR"))
            form.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/DlgImportVarEditor.png");
        click(form, "cancelButton");
    });
}

// Adding an import variable to a list sets its type to suit that list. Bot. Depth goes from
// METABOTDEPTH to BASIC when added to the data, and Flag goes from BASIC to METABASIC when added
// to the metadata.
TEST(DlgImportVarEditor, AddingAndDeletingChangeTheImportVarTypes)
{
    Editor e({{"Bot. Depth", "m", V::METABOTDEPTH}, {"Flag", "", V::BASIC}, {"CTDPRS", "DBAR", V::BASIC}}, castData);
    const QStringList metaBefore = deepLabels(e.metaVars);
    const QStringList dataBefore = deepLabels(e.dataVars);
    e.run([&](QDialog& form) {
        clickRow(form, "importList", 0);
        click(form, "dataAddButton");
        EXPECT_EQ(rows(form, "dataList").last(), "Bot. Depth [m]");
        EXPECT_EQ(current(form, "dataList"), 5);
        EXPECT_EQ(e.dataVars.last()->type(), V::BASIC);
        clickRow(form, "importList", 1);
        click(form, "metaAddButton");
        EXPECT_EQ(e.metaVars.last()->nameLabel(), "Flag");
        EXPECT_EQ(e.metaVars.last()->type(), V::METABASIC);
        // "<<" of the data variable fed by CTDPRS.
        clickRow(form, "importList", 2);
        EXPECT_EQ(child<QPushButton>(form, "dataDeleteButton")->text(), "<<");
        // On a data row "<<" removes the variable itself, unlike on a mandatory metadata row. The
        // list closes up, so CTDTMP becomes row 0 and is current.
        click(form, "dataDeleteButton");
        EXPECT_EQ(rows(form, "dataList").first(), "CTDTMP [ITS-90]");
        EXPECT_EQ(current(form, "dataList"), 0);
        // The rows are now CTDTMP, CTDTMP_ERR, SALNTY, SALNTY_ERR and Bot. Depth, so this sends
        // SALNTY to the end and gives Cancel a changed order to undo as well.
        clickRow(form, "dataList", 2);
        click(form, "bottomButton");
        click(form, "cancelButton");
    });
    // The type changes stay on the reader's import variables after Cancel, which undoes only the
    // two lists. CTDPRS became METABASIC when its data variable was removed.
    EXPECT_EQ(e.reader.importVariables().at(0)->type(), V::BASIC);
    EXPECT_EQ(e.reader.importVariables().at(1)->type(), V::METABASIC);
    EXPECT_EQ(e.reader.importVariables().at(2)->type(), V::METABASIC);
    // Cancel gives both lists back as they were.
    EXPECT_EQ(deepLabels(e.metaVars), metaBefore);
    EXPECT_EQ(deepLabels(e.dataVars), dataBefore);
}

TEST(DlgImportVarEditor, CancelRestoresBothLists)
{
    Editor e({{"Extra", "", V::BASIC}, {"CTDPRS", "DBAR", V::BASIC}}, castData, {{"Bot. Depth", "m", V::METABOTDEPTH}});
    // With links in place, the snapshots also show whether the error row numbers come back after
    // the move and the deletion.
    linkErrors(e.dataVars);
    // A value other than the default 0, so that an unwanted reset would be noticed.
    e.primary = 3;
    const QStringList metaBefore = deepLabels(e.metaVars);
    const QStringList dataBefore = deepLabels(e.dataVars);
    // The two answers are used in this order: the first by the New click, the second by the Edit
    // click.
    e.answerProperties("Made");
    e.answerProperties("Renamed");
    EXPECT_EQ(e.run([&](QDialog& form) {
        click(form, "dataNewButton");
        clickRow(form, "dataList", 1);
        click(form, "topButton");
        // No row is clicked before Edit because the moved variable stays current. It is CTDTMP,
        // now at row 0, that gets renamed.
        click(form, "dataEditButton");
        clickRow(form, "metaList", 12);
        click(form, "metaDeleteButton");
        clickRow(form, "importList", 0);
        click(form, "metaAddButton");
        clickRow(form, "dataList", 4);
        click(form, "dataDeleteButton");
        click(form, "cancelButton");
    }),
              QDialog::Rejected);
    EXPECT_EQ(deepLabels(e.metaVars), metaBefore);
    EXPECT_EQ(deepLabels(e.dataVars), dataBefore);
    EXPECT_EQ(e.primary, 3);
}

TEST(DlgImportVarEditor, MovesAndDeletionsKeepAssociationsAndErrorVariables)
{
    const QList<Column> columns = castData;
    Editor e(columns, castData);
    linkErrors(e.dataVars);
    e.run([&](QDialog& form) {
        // Checks after each move that the links hold, that the list widget shows the same order as
        // the variables, and that each column still leads to its own variable. A column without a
        // row is accepted only if its variable is gone from the list.
        const auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            expectErrorsLinked(e.dataVars);
            EXPECT_EQ(rows(form, "dataList"), e.dataVars.fullLabels());
            for (int i = 0; i < columns.size(); ++i) {
                const int row = associatedRows(form, i).second;
                const QString label = QStringLiteral("%1 [%2]").arg(columns.at(i).name, columns.at(i).units);
                if (row >= 0)
                    EXPECT_EQ(e.dataVars.at(row)->fullLabel(), label);
                else
                    EXPECT_FALSE(e.dataVars.contains(columns.at(i).name, columns.at(i).units, Qt::CaseSensitive));
            }
        };
        // SALNTY moves from row 3 to row 0. Its error variable stays at row 4, but CTDTMP_ERR
        // slides from 2 to 3, so the link of CTDTMP must change although neither of the two was
        // moved by the user.
        clickRow(form, "dataList", 3);
        click(form, "topButton");
        EXPECT_EQ(current(form, "dataList"), 0);
        check("top");
        clickRow(form, "dataList", 4);
        click(form, "upButton");
        EXPECT_EQ(current(form, "dataList"), 3);
        check("up");
        clickRow(form, "dataList", 1);
        click(form, "downButton");
        check("down");
        clickRow(form, "dataList", 0);
        click(form, "bottomButton");
        EXPECT_EQ(current(form, "dataList"), 4);
        check("bottom");
        // The row is looked up by name because the four moves have shuffled the list. It is 3
        // here, in the order CTDTMP, CTDPRS, SALNTY_ERR, CTDTMP_ERR, SALNTY.
        clickRow(form, "dataList", e.dataVars.indexOfName("CTDTMP_ERR", Qt::CaseSensitive));
        click(form, "dataDeleteButton");
        // Deleting an error variable must clear the link of its owner, while the link of SALNTY
        // goes on naming SALNTY_ERR.
        EXPECT_EQ(e.dataVars.var("CTDTMP", "ITS-90", Qt::CaseSensitive)->errorVarID(), -1);
        const QELVariable* salinity = e.dataVars.var("SALNTY", "PSS-78", Qt::CaseSensitive);
        EXPECT_EQ(e.dataVars.value(salinity->errorVarID())->nameLabel(), "SALNTY_ERR");
        EXPECT_EQ(rows(form, "dataList"), e.dataVars.fullLabels());
        for (int i = 0; i < columns.size(); ++i) {
            const int row = associatedRows(form, i).second;
            if (columns.at(i).name == "CTDTMP_ERR")
                EXPECT_EQ(row, -1);
            else
                EXPECT_EQ(row >= 0 ? e.dataVars.at(row)->nameLabel() : QString(), columns.at(i).name);
        }
        click(form, "cancelButton");
    });
}

// The primary variable is followed by identity while rows move, and OK turns it into a row number
// of the final list. There are no import columns here, so no data row is fed by one.
TEST(DlgImportVarEditor, OkHandsBackThePrimaryRow)
{
    const struct
    {
        const char* what;
        std::function<void(Editor&, QDialog&)> steps;
        QStringList names;
        int primary;
    } cases[] = {
        {"chosen and moved to the top",
         [](Editor&, QDialog& form) {
             child<QComboBox>(form, "primaryVarCombo")->setCurrentIndex(3);
             // setCurrentIndex() does not emit activated(), which Qt keeps for user choices, so
             // the signal is sent by hand. Index 3 is SALNTY, which then moves to row 0 and makes
             // the expected primary 0.
             emit child<QComboBox>(form, "primaryVarCombo")->activated(3);
             clickRow(form, "dataList", 3);
             click(form, "topButton");
         },
         {"SALNTY", "CTDPRS", "CTDTMP", "CTDTMP_ERR", "SALNTY_ERR"},
         0},
        {"renamed by Edit",
         [](Editor& e, QDialog& form) {
             // The primary starts as CTDPRS at row 0. It keeps that role under its new name and
             // ends at row 4 once moved to the bottom.
             e.answerProperties("PRES");
             clickRow(form, "dataList", 0);
             click(form, "dataEditButton");
             EXPECT_EQ(rows(form, "dataList").first(), "PRES [DBAR]");
             clickRow(form, "dataList", 0);
             click(form, "bottomButton");
         },
         {"CTDTMP", "CTDTMP_ERR", "SALNTY", "SALNTY_ERR", "PRES"},
         4},
        {"deleted",
         [](Editor&, QDialog& form) {
             clickRow(form, "dataList", 0);
             click(form, "dataDeleteButton");
             // When the primary variable is deleted, the choice falls back to the first remaining
             // row.
             EXPECT_EQ(child<QComboBox>(form, "primaryVarCombo")->currentIndex(), 0);
         },
         {"CTDTMP", "CTDTMP_ERR", "SALNTY", "SALNTY_ERR"},
         0},
        {"one left",
         [](Editor&, QDialog& form) {
             // Clicking row 0 each time works because the list closes up. After four rounds only
             // SALNTY_ERR is left, and OK puts "Dummy" in front of it. With nothing left, "Dummy"
             // is the sole entry.
             for (int i = 0; i < 4; ++i) {
                 clickRow(form, "dataList", 0);
                 click(form, "dataDeleteButton");
             }
         },
         {"Dummy", "SALNTY_ERR"},
         0},
        {"none left",
         [](Editor&, QDialog& form) {
             for (int i = 0; i < 5; ++i) {
                 clickRow(form, "dataList", 0);
                 click(form, "dataDeleteButton");
             }
         },
         {"Dummy"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Editor e({}, castData);
        EXPECT_EQ(e.run([&](QDialog& form) {
            EXPECT_EQ(child<QComboBox>(form, "primaryVarCombo")->currentText(), "CTDPRS [DBAR]");
            c.steps(e, form);
            click(form, "okButton");
        }),
                  QDialog::Accepted);
        EXPECT_EQ(e.dataVars.nameLabels(), c.names);
        EXPECT_EQ(e.primary, c.primary);
    }
}

TEST(DlgImportVarEditor, NewVariableCancelledLeavesNothing)
{
    Editor e({}, castData);
    // The empty name makes the first properties dialog cancel. The second one, opened for the
    // metadata, is accepted as "Oxygen".
    e.answerProperties(QString());
    e.answerProperties("Oxygen");
    e.run([&](QDialog& form) {
        click(form, "dataNewButton");
        // The variable being created is itself among the choices while its dialog is open, which
        // is why the row count is checked after the cancel.
        EXPECT_EQ(e.errorChoices,
                  QStringList({"(none)", "CTDPRS [DBAR]", "CTDTMP [ITS-90]", "CTDTMP_ERR [ITS-90]", "SALNTY [PSS-78]",
                               "SALNTY_ERR [PSS-78]", "New Variable [unknown units]"}));
        EXPECT_EQ(rows(form, "dataList").size(), 5);
        click(form, "metaNewButton");
        // Metadata variables are offered no error variable at all.
        EXPECT_EQ(e.errorChoices, QStringList({"(none)"}));
        EXPECT_EQ(rows(form, "metaList").last(), "Oxygen [unknown units]");
        click(form, "okButton");
    });
    EXPECT_EQ(e.dataVars.size(), 5);
    EXPECT_EQ(e.metaVars.size(), 13);
    EXPECT_EQ(e.metaVars.last()->type(), V::METABASIC);
    EXPECT_EQ(e.window.asked.count("DlgVarProperties"), 2);
}

TEST(DlgImportVarEditor, BrowseFileShowsTheImportFile)
{
    Editor e({}, castData);
    e.run([&](QDialog& form) {
        click(form, "browseButton");
        click(form, "cancelButton");
    });
    // Browsing passes the reader's own path to the window, which records it.
    EXPECT_EQ(e.window.viewed, QStringList({e.dir.filePath("cast.csv")}));
}
