/*
 * Tests the postfix expression editor with the infix and macro dialogs around it, from single
 * button clicks up to a computed derived variable. The editor works on variables owned by its
 * caller, so the tests inspect those variables as well as the widgets. Message boxes are collected
 * by a window object, and nested dialogs are answered by scripts queued under their class name.
 * Expected infix translations come from the converter itself, so these tests check how the dialogs
 * use it and not its output.
 */
#include "dialogs/variables/DlgExpression.h"
#include "ExpressionEditorWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "derived/DerivedFixture.h"
#include "derived/RDrvdVarQuestions.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RInfix2PostfixConverter.h"
#include "derived/RMacro.h"
#include "dialogs/variables/DlgInfixExpression.h"
#include "dialogs/variables/DlgMacroEditor.h"
#include "util/RConfig.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using V = QELVariable;

// A derived variable that computes nothing. It exists so that the list of choices has a derived
// entry with a label, units and an id.
class LabelOnly : public RDrvdVariable
{
public:
    LabelOnly(QEL::Status& status, QString& message, const QString& name, const QString& units)
        : RDrvdVariable(status, message, nullptr, name, units, DRVDVART::EXPRESSION, 3, {1}, {}, {}, {}, nullptr)
    {
    }
    int calcValues(RStation*, bool) override { return 0; }
};

// Depth, Temperature and Salinity stored, Density derived.
struct ExpressionCollection
{
    ExpressionCollection() : collection(dir.filePath(QStringLiteral("expr.qel")))
    {
        // The collection is filled in a fixed order: storage open, then handed over, then
        // allocMembers, and the derived variables last.
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(),
                                                  {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                   {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                   {"Salinity", "psu", V::BASIC, 3, V::FLOAT}});
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        QEL::Status status = QEL::NoErr;
        QString message;
        set.appendVar(new LabelOnly(status, message, "Density", "kg/m3"), QEL::missINT32);
        collection.setDerivedVarSet(&set);
    }
    // Members are destroyed in reverse order, so set goes before collection. Detaching it here
    // keeps the collection from holding a pointer to a destroyed set.
    ~ExpressionCollection() { collection.setDerivedVarSet(nullptr); }

    // Declared before collection, whose path is made from it.
    QTemporaryDir dir;
    RCollection collection;
    RDrvdVarSet set;
};

// The caller's side of one editor run.
struct Entries
{
    // Every field starts with a recognizable value, so a test can tell whether the editor changed
    // it.
    QString label = QStringLiteral("Expression");
    QString units = QStringLiteral("x");
    int digits = 3;
    QString expression = QStringLiteral("1");
    QVector<int> inputs;
    bool saveAs = false;
};

// Creates the dialog without showing it and drives it through its widgets, which are found by
// object name.
struct Editor
{
    // The dialog gets pointers to inputs and saveAs, so the Entries object must live longer than
    // the Editor. The tests declare it first for that reason.
    Editor(RCollection* collection, Entries& e)
        : dialog(nullptr, collection, e.label, e.units, e.digits, e.expression, &e.inputs, &e.saveAs)
    {
    }
    QListWidget* choices() { return child<QListWidget>(dialog, "choicesList"); }
    QListWidget* defined() { return child<QListWidget>(dialog, "definedList"); }
    // Selects by row in the list of choices, counted from 0: row 1 is Temperature, although its
    // text starts with "2:".
    void add(int row)
    {
        choices()->setCurrentRow(row);
        buttonOf(dialog, "addButton")->click();
    }
    void setExpression(const QString& text) { child<QPlainTextEdit>(dialog, "expressionEdit")->setPlainText(text); }
    QStringList definedRows()
    {
        QStringList rows;
        for (int i = 0; i < defined()->count(); ++i)
            rows << defined()->item(i)->text();
        return rows;
    }
    DlgExpression dialog;
};

} // namespace

TEST(DlgExpression, InputListsAddAndDelete)
{
    EditorWindow window;
    ExpressionCollection data;
    Entries e;
    Editor editor(&data.collection, e);
    EXPECT_EQ(editor.dialog.windowTitle(), "Edit Expression");
    QStringList choices;
    for (int i = 0; i < editor.choices()->count(); ++i)
        choices << editor.choices()->item(i)->text();
    // Stored variables are numbered from 1 in the list, while derived ones carry "drvd" instead of
    // a number.
    EXPECT_EQ(
        choices,
        (QStringList {"   1: Depth [m]", "   2: Temperature [degC]", "   3: Salinity [psu]", "drvd: Density [kg/m3]"}));
    QPushButton* add = buttonOf(editor.dialog, "addButton");
    // Add needs a current choice, and none is selected at the start.
    EXPECT_FALSE(add->isEnabled());

    editor.add(1);
    editor.add(2);
    editor.add(3);
    editor.add(1); // already an input
    // Inputs are ids and not list numbers: "2: Temperature" has id 1. The id of the derived
    // variable is taken from choiceIds(), as its value is not fixed here. The second add of
    // Temperature changed nothing.
    EXPECT_EQ(e.inputs, (QVector<int> {1, 2, editor.dialog.choiceIds().at(3)}));
    EXPECT_EQ(editor.definedRows(), (QStringList {"#1 Temperature [degC]", "#2 Salinity [psu]", "#3 Density [kg/m3]"}));

    editor.setExpression("#1 #2 +");
    editor.defined()->setCurrentRow(0);
    QPushButton* remove = buttonOf(editor.dialog, "deleteButton");
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    // Deleting the first input moves the others up, so Salinity turns from #2 into #1 and Density
    // from #3 into #2.
    EXPECT_EQ(e.inputs, (QVector<int> {2, editor.dialog.choiceIds().at(3)}));
    EXPECT_EQ(editor.definedRows(), (QStringList {"#1 Salinity [psu]", "#2 Density [kg/m3]"}));
    EXPECT_FALSE(remove->isEnabled());
    // The expression text is not renumbered. The same "#1 #2 +" meant Temperature plus Salinity
    // before the deletion and now means Salinity plus Density.
    EXPECT_EQ(child<QPlainTextEdit>(editor.dialog, "expressionEdit")->toPlainText(), "#1 #2 +");
    EXPECT_TRUE(window.shown.isEmpty());

    // Cancel keeps what Add and Delete did.
    buttonOf(editor.dialog, "cancelButton")->click();
    EXPECT_EQ(editor.dialog.result(), QDialog::Rejected);
    // Add and Delete write to the caller's list at once, so a caller that wants the old inputs
    // after Cancel has to keep a copy.
    EXPECT_EQ(e.inputs.size(), 2);
}

TEST(DlgExpression, ValidateShowsTheCompilersVerdict)
{
    // All cases run with two inputs. "#1 +" has one operand for an operator that needs two, and "1
    // 2" has no operator to join its two values. "#3" lies past the last input, and "#0" is
    // invalid because inputs count from 1.
    const struct
    {
        const char* text;
        const char* verdict; // null: no box
        const char* informative; // the start of it
    } cases[] = {
        {"", nullptr, ""},
        {"#1 #2 +", "Valid Postfix Expression.", ""},
        {"#1 +", "Invalid Postfix Expression.", "operator + requires more parameters."},
        {"1 2", "Invalid Postfix Expression.", "The expression leaves more than one value remaining on the stack."},
        {"#1 foo", "Invalid Postfix Expression.", "Unrecognized pattern: "},
        {"#3 1 +", "Invalid Postfix Expression.", "Input #3 is not defined."},
        {"#0", "Invalid Postfix Expression.", "Input #0 is not defined."},
        {"#2 #1 - #2 /", "Valid Postfix Expression.", ""},
    };
    EditorWindow window;
    ExpressionCollection data;
    for (const auto& k : cases) {
        // A new editor for every case, so that inputs and text of the previous case cannot
        // influence the verdict.
        Entries e;
        Editor editor(&data.collection, e);
        editor.add(1);
        editor.add(2);
        editor.setExpression(QString::fromUtf8(k.text));
        // Drops boxes shown during the setup, so the count below covers the Validate click alone.
        window.shown.clear();
        buttonOf(editor.dialog, "validateButton")->click();
        if (!k.verdict) {
            EXPECT_TRUE(window.shown.isEmpty()) << k.text;
            // For an empty text Validate stays silent, so there is no box to look at.
            continue;
        }
        // Must be fatal, since first() below needs an entry.
        ASSERT_EQ(window.shown.size(), 1) << k.text;
        const EditorWindow::Box& box = window.shown.first();
        EXPECT_EQ(box.title, "Expression Derived Variable") << k.text;
        EXPECT_EQ(box.text, k.verdict) << k.text;
        if (*k.informative)
            EXPECT_TRUE(box.informative.startsWith(QString::fromUtf8(k.informative)))
                << k.text << ": " << box.informative.toStdString();
        else
            EXPECT_TRUE(box.informative.isEmpty()) << k.text;
        // Only invalid expressions have an explanation in the table, so a non-empty one also
        // selects the warning icon.
        EXPECT_EQ(box.icon, *k.informative ? QMessageBox::Warning : QMessageBox::Information) << k.text;
    }
}

TEST(DlgExpression, OkAndSaveAsAcceptOnlyValidEntries)
{
    // Each refused case has one cause: an undefined input #5, a missing operand, an empty label or
    // an empty expression. The last two cases are the same valid entry, accepted once by each
    // button.
    const struct
    {
        const char* what;
        const char* label;
        const char* text;
        const char* button;
        bool accepted;
        const char* box; // the one box shown, empty: none
    } cases[] = {
        {"OK, invalid", "Sum", "#1 #5 +", "okButton", false, "Invalid Postfix Expression."},
        {"Save As, invalid", "Sum", "#1 +", "saveAsButton", false, "Invalid Postfix Expression."},
        {"OK, no label", "", "#1", "okButton", false, "You must enter a label!"},
        {"Save As, no expression", "Sum", "", "saveAsButton", false, "You must enter an expression!"},
        {"OK, valid", "Sum", "#1 #2 +", "okButton", true, ""},
        {"Save As, valid", "Sum", "#1 #2 +", "saveAsButton", true, ""},
    };
    EditorWindow window;
    ExpressionCollection data;
    for (const auto& k : cases) {
        Entries e;
        // More digits than the editor hands back: an accepted entry returns 8, as checked below.
        e.digits = 12;
        Editor editor(&data.collection, e);
        editor.add(1);
        editor.add(2);
        child<QLineEdit>(editor.dialog, "labelEdit")->setText(k.label);
        child<QLineEdit>(editor.dialog, "unitsEdit")->setText("degC psu");
        editor.setExpression(k.text);
        window.shown.clear();
        buttonOf(editor.dialog, k.button)->click();
        // A QDialog that was never closed also reports Rejected, so for the refused cases this
        // means that the click did not accept the dialog.
        EXPECT_EQ(editor.dialog.result(), k.accepted ? QDialog::Accepted : QDialog::Rejected) << k.what;
        EXPECT_EQ(window.shown.size(), *k.box ? 1 : 0) << k.what;
        if (*k.box)
            EXPECT_EQ(window.shown.value(0).text, k.box) << k.what;
        // The flag tells the caller to store the expression as a macro too. It must stay false
        // when Save As was clicked but refused.
        EXPECT_EQ(e.saveAs, k.accepted && QByteArray(k.button) == "saveAsButton") << k.what;
        if (k.accepted) {
            EXPECT_EQ(e.label, "Sum");
            EXPECT_EQ(e.units, "degC psu");
            EXPECT_EQ(e.digits, 8);
            EXPECT_EQ(e.expression, k.text);
        }
    }
}

TEST(DlgExpression, AcceptedInfixEntryReplacesTheText)
{
    EditorWindow window;
    ExpressionCollection data;
    for (bool accept : {true, false}) {
        Entries e;
        Editor editor(&data.collection, e);
        // A text that differs from the translation, so that replacing, appending and keeping it
        // can be told apart.
        editor.setExpression("#1 #1 *");
        // The script is queued first, because the click on the infix button opens the nested
        // dialog and needs its answer while the click is still being handled.
        window.dialogScripts["DlgInfixExpression"] << [accept](QDialog& form) {
            child<QPlainTextEdit>(form, "exprEdit")->setPlainText("(#1+#2)*2");
            buttonOf(form, accept ? "okButton" : "cancelButton")->click();
            return false;
        };
        buttonOf(editor.dialog, "infixButton")->click();
        EXPECT_EQ(child<QPlainTextEdit>(editor.dialog, "expressionEdit")->toPlainText(),
                  accept ? RInfix2PostfixConverter::translate("(#1+#2)*2") : QString("#1 #1 *"));
    }
}

TEST(DlgInfixExpression, OkFollowsTheTranslation)
{
    // Only a text that translates enables OK. Whitespace alone does not, and neither does an
    // unfinished or wrongly placed operator. The 100000 open parentheses test depth: a translation
    // that recursed once per parenthesis would need as many stack frames.
    const struct
    {
        QString text;
        bool enabled;
    } cases[] = {
        {"(#1+#2)*2", true},
        {"(#1+", false},
        {"#1 +* 2", false},
        {" \t\n ", false},
        {QString(100000, QLatin1Char('(')), false},
    };
    EditorWindow window;
    for (const auto& k : cases) {
        // A marker value: if it is still there afterwards, the dialog did not write its output.
        QString out = QStringLiteral("before");
        DlgInfixExpression infix(nullptr, &out);
        EXPECT_EQ(infix.windowTitle(), "Infix Expression");
        QPushButton* ok = buttonOf(infix, "okButton");
        EXPECT_FALSE(ok->isEnabled());
        child<QPlainTextEdit>(infix, "exprEdit")->setPlainText(k.text);
        // The message shows only 20 characters, since one of the texts has 100000.
        EXPECT_EQ(ok->isEnabled(), k.enabled) << k.text.left(20).toStdString();
        // Calls accept() directly, past the disabled button. The dialog has to refuse an invalid
        // text itself and leave the output alone.
        infix.accept();
        EXPECT_EQ(infix.result(), k.enabled ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(out, k.enabled ? RInfix2PostfixConverter::translate(k.text) : QString("before"));
        if (k.enabled) {
            EXPECT_FALSE(out.isEmpty());
        }
    }
    QString kept = QStringLiteral("kept");
    DlgInfixExpression cancelled(nullptr, &kept);
    // A valid text this time, so it is Cancel and not a failed translation that keeps the output
    // unchanged.
    child<QPlainTextEdit>(cancelled, "exprEdit")->setPlainText("#1+1");
    buttonOf(cancelled, "cancelButton")->click();
    EXPECT_EQ(kept, "kept");
}

// Malformed texts through the expression editor's and the macro editor's Validate and the infix
// dialog: a verdict with a message each, and no crash.
TEST(DlgExpression, MalformedTextsGetAVerdict)
{
    // Not every text here is invalid: "1 2 3 + + +" is proper postfix. The loop therefore accepts
    // either verdict. The text with an embedded null character is given its length of 6, because
    // it would otherwise end after the "1".
    QStringList texts = {"(",
                         ")",
                         "((1+2)",
                         "1+2)",
                         "(#1",
                         "#1)",
                         ")(",
                         "(()",
                         "foo",
                         "1 foo",
                         "#",
                         "#-1",
                         "#99999999999",
                         "=%0",
                         "1 =%0 =%0",
                         "%0 =",
                         "%",
                         "%q1 =",
                         "##1",
                         "#1#2",
                         "#1.5",
                         "1e",
                         "1e999999",
                         "--1",
                         "+",
                         "1 2 3 + + +",
                         "IFTE",
                         "1 2 IFTE",
                         "äöü",
                         "#1 µ +",
                         "温度 1 +",
                         QString::fromUtf8("1\0 2 +", 6),
                         QString(1, QChar(0)),
                         "\t\r\n",
                         "1 sqrt sqrt sqrt 1 2",
                         "#1 #2 & | !",
                         "abs abs",
                         "1 / 0 **"};
    QStringList longOne, manyValues;
    for (int i = 0; i < 5000; ++i)
        longOne << "1"
                << "+";
    // Turns the start into "1 1 1 +", so that the first operator finds operands. The text then has
    // 5001 values and 4999 additions, and since each addition removes one value, two are left at
    // the end.
    longOne[1] = "1";
    for (int i = 0; i < 10000; ++i)
        manyValues << "#1";
    texts << longOne.join(' ') << manyValues.join(' ');

    EditorWindow window;
    ExpressionCollection data;
    QTemporaryDir dir;
    for (const QString& text : texts) {
        // A short start of the text for failure messages, as the generated texts are thousands of
        // characters long.
        const std::string shown = text.left(24).toStdString();
        Entries e;
        Editor editor(&data.collection, e);
        editor.add(1);
        editor.add(2);
        editor.setExpression(text);
        DlgMacroEditor macroEditor(nullptr, dir.filePath("m.mac"), true);
        child<QPlainTextEdit>(macroEditor, "expressionEdit")->setPlainText(text);
        // Both dialogs name their button "validateButton" and use the same verdict texts, so one
        // loop covers them.
        for (QDialog* form : {static_cast<QDialog*>(&editor.dialog), static_cast<QDialog*>(&macroEditor)}) {
            window.shown.clear();
            buttonOf(*form, "validateButton")->click();
            if (text.isEmpty())
                continue;
            ASSERT_EQ(window.shown.size(), 1) << shown;
            const EditorWindow::Box& box = window.shown.first();
            // An invalid verdict must come with an explanation. Any box text other than the two
            // known verdicts fails the test.
            if (box.text == "Invalid Postfix Expression.")
                EXPECT_FALSE(box.informative.isEmpty()) << shown;
            else
                EXPECT_EQ(box.text, "Valid Postfix Expression.") << shown;
        }
        QString out;
        DlgInfixExpression infix(nullptr, &out);
        child<QPlainTextEdit>(infix, "exprEdit")->setPlainText(text);
        // OK must agree with the converter for every text: enabled exactly when the text is more
        // than whitespace and its translation is not empty. What counts as valid infix is left to
        // the converter.
        EXPECT_EQ(buttonOf(infix, "okButton")->isEnabled(),
                  !text.trimmed().isEmpty() && !RInfix2PostfixConverter::translate(text).isEmpty())
            << shown;
    }
}

namespace {

// The completion's questions answered by a window whose expression editing runs the editor, as
// the main window's does.
class CompletionWindow : public EditorWindow, public RDrvdVarQuestions
{
public:
    explicit CompletionWindow(derived::DerivedCollection& c)
        : RDrvdVarQuestions(static_cast<RMainWindowServices&>(*this)), c(c), settings(c.dir.filePath("program.cfg"))
    {
    }
    RCollection* currentCollection() override { return c.coll.get(); }
    RConfig* programSettings() override { return &settings; }
    // Runs the real editor on the references passed in, so its entries reach the completion
    // directly. The result is true only for an accepted dialog. exec() returns because the test
    // has queued a script for DlgExpression.
    bool editExpression(RCollection* collection, QString& name, QString& units, int& decimals, QString& expression,
                        QVector<int>* inputIds, bool* saveAs) override
    {
        DlgExpression dialog(nullptr, collection, name, units, decimals, expression, inputIds, saveAs);
        return dialog.exec() == QDialog::Accepted;
    }

    // A reference, so the collection must outlive the window. The settings file also lies in the
    // collection's directory.
    derived::DerivedCollection& c;
    RConfig settings;
};

} // namespace

TEST(DlgExpression, CompletesAnExpressionVariable)
{
    using namespace derived;
    DerivedCollection c;
    // The first two columns are left empty. Temperature and Salinity get three values each, one
    // per sample.
    const int station = c.appendStation({{}, {}, {Column({10.5, 4.25, 2.0})}, {Column({35.0, 34.5, 34.9})}}, 3);
    // The run without Save As comes first, so its check that no macro file exists cannot meet a
    // file left by the other run.
    for (bool saveAs : {false, true}) {
        CompletionWindow window(c);
        const QString macroFile = window.userDirectory() + "macros/sum.mac";
        // The folder is created beforehand, since the macro is to be saved in it.
        QDir().mkpath(window.userDirectory() + "macros");
        // The answer to the file question of Save As. With plain OK the question is not asked and
        // the path stays unused.
        window.savePaths << macroFile;
        window.dialogScripts["DlgExpression"] << [saveAs](QDialog& form) {
            auto* choices = child<QListWidget>(form, "choicesList");
            // The enumerators serve as rows in the list of choices here and as the expected input
            // ids below, because the two numbers are the same for stored variables.
            for (int row : {Temperature, Salinity}) {
                choices->setCurrentRow(row);
                buttonOf(form, "addButton")->click();
            }
            child<QLineEdit>(form, "labelEdit")->setText("Sum");
            child<QPlainTextEdit>(form, "expressionEdit")->setPlainText("#1 #2 +");
            buttonOf(form, saveAs ? "saveAsButton" : "okButton")->click();
            return false;
        };
        const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(DRVDVART::EXPRESSION);
        RDrvdVariable* var = window.newDerivedVariable(&info);
        // Fatal because the variable is used right away. The message gives the reason the
        // completion reports.
        ASSERT_NE(var, nullptr) << window.lastCompletionReason().toStdString();
        EXPECT_EQ(var->inputVarIDs(), (QVector<int> {Temperature, Salinity}));
        c.set.appendVar(var, QEL::missINT32);
        const auto computed = c.compute(var, station);
        ASSERT_EQ(computed.values.size(), 3u);
        // Temperature plus Salinity for each sample: 10.5 + 35.0 = 45.5, 4.25 + 34.5 = 38.75 and
        // 2.0 + 34.9 = 36.9. The tolerance allows for rounding, as 34.9 has no exact binary form.
        const double sums[] = {45.5, 38.75, 36.9};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(computed.values[i], sums[i], 1e-9) << i;
        EXPECT_EQ(QFileInfo::exists(macroFile), saveAs);
        // The file question appears once for Save As and not at all for OK.
        EXPECT_EQ(window.asked.filter("file: Save QEL macro|3|QEL Macro Files (*.mac)|").size(), saveAs ? 1 : 0);
        if (saveAs) {
            QEL::Status status = QEL::NoErr;
            QString message;
            RMacro saved(macroFile, status, message);
            EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
            // The macro file names its inputs by label and units, not by the ids used in the
            // collection.
            EXPECT_EQ(saved.inputLabels, (QStringList {"Temperature [degC]", "Salinity [psu]"}));
            // Trimmed, so blanks or a line end around the saved expression do not matter.
            EXPECT_EQ(saved.expression.trimmed(), "#1 #2 +");
        }
    }
}
