/*
 * Exercises an editor for postfix macros against files in a test user folder. MacroEditor wraps
 * one dialog with short access to its fields, while EditorWindow supplies the answers to message
 * boxes and file dialogs and keeps what was asked. Answers are queued before the click, since the
 * box opens and closes within it. The tests follow the window's modified mark, which decides
 * whether closing asks, and compare saved files through RMacro's own reader.
 */
#include "dialogs/variables/DlgMacroEditor.h"
#include "ExpressionEditorWindow.h"
#include "derived/RMacro.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct MacroEditor
{
    // The dialog is declared before the spy, which takes its address and has to be attached before
    // the dialog can finish.
    MacroEditor(const QString& path, bool isNew) : dialog(nullptr, path, isNew), finished(&dialog, &QDialog::finished)
    {
    }
    QLineEdit* line(const char* name) { return child<QLineEdit>(dialog, name); }
    QPlainTextEdit* text(const char* name) { return child<QPlainTextEdit>(dialog, name); }
    QListWidget* defined() { return child<QListWidget>(dialog, "definedList"); }
    // Types a label and presses Add, which numbers the input by its place in the list: the second
    // becomes #2.
    void addInput(const QString& label)
    {
        line("newInputEdit")->setText(label);
        buttonOf(dialog, "addButton")->click();
    }
    void close() { buttonOf(dialog, "closeButton")->click(); }
    bool closed() const { return finished.count() > 0; }
    DlgMacroEditor dialog;
    QSignalSpy finished;
};

int boxesAsked(const EditorWindow& window)
{
    return window.shown.size();
}

} // namespace

TEST(DlgMacroEditor, CloseAsksOnlyAfterAChange)
{
    EditorWindow window;
    const QString path = window.userDirectory() + "macros/NewMacro.mac";
    {
        MacroEditor editor(path, true);
        // windowTitle() gives the raw text with its [*] mark, which Qt shows as a star while the
        // window is modified.
        EXPECT_EQ(editor.dialog.windowTitle(), "Macro Editor - NewMacro.mac[*]");
        EXPECT_EQ(editor.line("labelEdit")->text(), "New Macro");
        EXPECT_EQ(editor.text("expressionEdit")->toPlainText(), "1\n");
        EXPECT_FALSE(editor.dialog.isWindowModified());
        EXPECT_TRUE(editor.line("labelEdit")->toolTip().startsWith("~$   Switches to Symbol font (Greek symbols)\n"));
        EXPECT_TRUE(editor.line("unitsEdit")->toolTip().endsWith("~_   Next character drawn as subscript\n"));
        editor.close();
        EXPECT_TRUE(editor.closed());
        EXPECT_EQ(boxesAsked(window), 0);
    }
    // Typing and taking the typing back is still a change; Cancel keeps the editor open.
    {
        MacroEditor editor(path, true);
        editor.line("labelEdit")->setText("New Macro2");
        editor.line("labelEdit")->setText("New Macro");
        EXPECT_TRUE(editor.dialog.isWindowModified());
        window.answerBox(QMessageBox::Cancel);
        editor.close();
        EXPECT_FALSE(editor.closed());
        ASSERT_EQ(boxesAsked(window), 1);
        EXPECT_EQ(window.shown.last().title, "Save Macro");
        EXPECT_EQ(window.shown.last().text, "Do you want to save your changes?");
        // Yes, then a cancelled file dialog: still open and marked.
        window.answerBox(QMessageBox::Yes);
        editor.close();
        EXPECT_FALSE(editor.closed());
        EXPECT_TRUE(editor.dialog.isWindowModified());
        // No save path was queued, so the file dialog counts as cancelled; the record shows that
        // it started from the editor's path.
        EXPECT_TRUE(window.asked.last().startsWith("file: Save QEL macro|3|QEL Macro Files (*.mac)||" + path + "|1"))
            << window.asked.last().toStdString();
        // No closes without saving.
        window.answerBox(QMessageBox::No);
        editor.close();
        EXPECT_TRUE(editor.closed());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(DlgMacroEditor, SaveAsWritesWhatTheReaderReadsBack)
{
    EditorWindow window;
    QDir().mkpath(window.userDirectory() + "macros");
    const QString foo = window.userDirectory() + "macros/Foo.mac";
    MacroEditor editor(window.userDirectory() + "macros/NewMacro.mac", true);
    editor.line("labelEdit")->setText("Heat content");
    editor.line("unitsEdit")->setText("J/m~^3");
    child<QSpinBox>(editor.dialog, "digitsSpinBox")->setValue(5);
    editor.text("commentsEdit")->setPlainText("Temperature times salinity.");
    // The outer spaces are cut on the way to the file, which holds the label without them.
    editor.addInput(QString::fromUtf8("  Temperature [°C] "));
    editor.addInput("Salinity [psu]");
    // In postfix order the operands come first: this multiplies input 1 by input 2.
    editor.text("expressionEdit")->setPlainText("#1 #2 *");

    // A folder that does not exist: the message, and everything as it was.
    const QString missing = window.userDirectory() + "nowhere/Foo.mac";
    // savePaths holds the file dialog's next answer. After the failed write the mark, the title
    // and the path must stay as they were, or the user could close without a question and lose the
    // edits.
    window.savePaths << missing;
    buttonOf(editor.dialog, "saveAsButton")->click();
    ASSERT_EQ(window.shown.size(), 1);
    EXPECT_EQ(window.shown.last().title, "Macro");
    EXPECT_EQ(window.shown.last().text,
              QString("The macro file %1 could not be written.").arg(QDir::toNativeSeparators(missing)));
    EXPECT_TRUE(editor.dialog.isWindowModified());
    EXPECT_EQ(editor.dialog.windowTitle(), "Macro Editor - NewMacro.mac[*]");
    EXPECT_EQ(editor.dialog.path(), window.userDirectory() + "macros/NewMacro.mac");

    window.savePaths << foo;
    buttonOf(editor.dialog, "saveAsButton")->click();
    EXPECT_EQ(window.shown.size(), 1);
    EXPECT_EQ(editor.dialog.windowTitle(), "Macro Editor - Foo.mac[*]");
    EXPECT_FALSE(editor.dialog.isWindowModified());
    EXPECT_EQ(editor.dialog.path(), foo);
    // A fresh RMacro reads the file, so the check covers the file and not the editor's memory.
    // trimmed() leaves line breaks at the ends of the long texts out of the comparison.
    RMacro saved;
    ASSERT_EQ(saved.read(foo), QEL::NoErr);
    EXPECT_EQ(saved.name, "Heat content");
    EXPECT_EQ(saved.units, "J/m~^3");
    EXPECT_EQ(saved.decimalCount, 5);
    EXPECT_EQ(saved.description.trimmed(), "Temperature times salinity.");
    EXPECT_EQ(saved.inputLabels, (QStringList {QString::fromUtf8("Temperature [°C]"), "Salinity [psu]"}));
    EXPECT_EQ(saved.expression.trimmed(), "#1 #2 *");

    // Opened again, the file shows what was saved, unmarked.
    MacroEditor again(foo, false);
    EXPECT_EQ(again.line("labelEdit")->text(), "Heat content");
    EXPECT_EQ(again.defined()->item(0)->text(), QString::fromUtf8("#1 Temperature [°C]"));
    EXPECT_FALSE(again.dialog.isWindowModified());
    again.close();
    EXPECT_TRUE(again.closed());
}

TEST(DlgMacroEditor, SaveAsRefusesWhatWouldNotCompute)
{
    // One input is defined in each case. "#1 +" gives the plus a single operand; "#1 #2 +" has
    // enough operands, but #2 has no input behind it.
    const struct
    {
        const char* label;
        const char* text;
        const char* box;
    } cases[] = {
        {"", "1", "You must enter a label!"},
        {"M", "", "You must enter an expression!"},
        {"M", "#1 +", "Syntax error in expression!\n\noperator + requires more parameters."},
        {"M", "#1 #2 +", "Syntax error in expression!\n\nInput #2 is not defined."},
    };
    EditorWindow window;
    for (const auto& k : cases) {
        MacroEditor editor(window.userDirectory() + "NewMacro.mac", true);
        editor.addInput("Temperature [degC]");
        editor.line("labelEdit")->setText(k.label);
        editor.text("expressionEdit")->setPlainText(k.text);
        // The window is shared by the cases, so the shown boxes and the queued path start afresh.
        // A path still queued after the click proves that no file dialog took it.
        window.shown.clear();
        window.savePaths = QStringList {window.userDirectory() + "M.mac"};
        buttonOf(editor.dialog, "saveAsButton")->click();
        ASSERT_EQ(window.shown.size(), 1) << k.box;
        EXPECT_EQ(window.shown.first().title, "Macro");
        EXPECT_EQ(window.shown.first().text, k.box);
        EXPECT_EQ(window.savePaths.size(), 1) << "no file dialog: " << k.box;
        EXPECT_TRUE(editor.dialog.isWindowModified());
    }
}

TEST(DlgMacroEditor, InputsAddAndRemove)
{
    EditorWindow window;
    MacroEditor editor(window.userDirectory() + "NewMacro.mac", true);
    // The list needs a laid-out viewport for the clicks by position further down.
    editor.dialog.show();
    QPushButton* add = buttonOf(editor.dialog, "addButton");
    QPushButton* remove = buttonOf(editor.dialog, "deleteButton");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    editor.line("newInputEdit")->setText("Oxygen");
    EXPECT_TRUE(add->isEnabled());
    add->click();
    editor.addInput("Nitrate");
    // Spaces are enough to press Add, but the stored label is cut to nothing and gives "#3 ".
    editor.addInput("   ");
    EXPECT_TRUE(editor.line("newInputEdit")->text().isEmpty());
    EXPECT_FALSE(add->isEnabled());
    ASSERT_EQ(editor.defined()->count(), 3);
    EXPECT_EQ(editor.defined()->item(1)->text(), "#2 Nitrate");
    EXPECT_EQ(editor.defined()->item(2)->text(), "#3 ");
    EXPECT_EQ(editor.defined()->item(0)->toolTip(), "Double-Click item to remove it from the list.");
    EXPECT_TRUE(editor.dialog.isWindowModified());

    // Validate changes neither the macro nor the mark.
    editor.dialog.setWindowModified(false);
    editor.text("expressionEdit")->setPlainText("#1 #2 +");
    // Setting the expression marks the window again, hence the second reset.
    editor.dialog.setWindowModified(false);
    buttonOf(editor.dialog, "validateButton")->click();
    EXPECT_EQ(window.shown.last().text, "Valid Postfix Expression.");
    EXPECT_EQ(window.shown.last().title, "Macro Derived Variable");
    EXPECT_FALSE(editor.dialog.isWindowModified());
    // Validate tests the text on screen; the macro behind it still holds the "1\n" of a new one.
    EXPECT_EQ(editor.dialog.macro().expression, "1\n");

    // A double click on the first input removes it and marks the editor.
    QListWidget* list = editor.defined();
    // visualItemRect() is in viewport coordinates, so the clicks go to the viewport. Removing the
    // first input moves Nitrate up to #1.
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_EQ(editor.dialog.macro().inputLabels, (QStringList {"Nitrate", ""}));
    EXPECT_EQ(list->item(0)->text(), "#1 Nitrate");
    EXPECT_TRUE(editor.dialog.isWindowModified());
    editor.dialog.hide();
}

TEST(DlgMacroEditor, AFileThatIsNoMacroShowsWhatTheReaderLeft)
{
    EditorWindow window;
    const QString path = window.userDirectory() + "odd.mac";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is no macro\nat all\n");
    file.close();
    RMacro left;
    // The reader's result is ignored; what its fields hold afterwards is the expectation, so this
    // test fixes no values of its own.
    left.read(path);
    MacroEditor editor(path, false);
    EXPECT_TRUE(window.shown.isEmpty());
    EXPECT_EQ(editor.line("labelEdit")->text(), left.name);
    EXPECT_EQ(editor.text("expressionEdit")->toPlainText(), left.expression);
    EXPECT_EQ(editor.defined()->count(), left.inputLabels.size());
    EXPECT_EQ(editor.dialog.windowTitle(), "Macro Editor - odd.mac[*]");
    EXPECT_FALSE(editor.dialog.isWindowModified());
}
