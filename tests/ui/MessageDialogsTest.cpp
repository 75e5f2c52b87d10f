/*
 * Runs two message dialogs against a scripted test window and checks what they hand back to their
 * caller. The usual path is to queue a script under the dialog's object name, construct the dialog
 * and call exec(), during which the script plays the user. The script must therefore be queued
 * before exec(). Afterwards the tests compare the exec() result with the dialog's other output: an
 * integer written through a pointer, or the files that the window was asked to view. Some checks
 * build a dialog without exec() to look at its widgets directly.
 */
#include "ui/DlgConfirmation.h"
#include "ui/DlgMsgBoxWithDetails.h"

#include "DialogTestWindow.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

// The result and the answer are separate channels. "No" also ends with Accepted, so a caller has
// to read the answer to tell it from "Yes"; Rejected goes with -1, as Escape shows.
TEST(DlgConfirmation, AnswersByItsButtonsAndKeys)
{
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> steps;
        int answer;
        int result;
    } cases[] = {
        {"Escape", [](QDialog& d) { ScriptedWindow::pressKey(d, Qt::Key_Escape); }, -1, QDialog::Rejected},
        {"Yes", [](QDialog& d) { ScriptedWindow::clickButton(d, "PBYes"); }, 1, QDialog::Accepted},
        {"Yes to All", [](QDialog& d) { ScriptedWindow::clickButton(d, "Yes to All"); }, 2, QDialog::Accepted},
        {"No", [](QDialog& d) { ScriptedWindow::clickButton(d, "PBNo"); }, 0, QDialog::Accepted},
        {"No to All", [](QDialog& d) { ScriptedWindow::clickButton(d, "PBNoToAll"); }, 3, QDialog::Accepted},
    };
    for (const auto& c : cases) {
        DialogTestWindow window;
        // The script holds c by reference, which is fine because exec() runs it within the same
        // loop pass.
        window.dialogScripts["DlgConfirmation"] << [&c](QDialog& d) {
            c.steps(d);
            return false;
        };
        // No button yields 99, so a dialog that failed to write its answer would be noticed.
        int answer = 99;
        DlgConfirmation question(window.mainWidget(), "Confirm Station Replace", "Station: 7 already in collection!",
                                 &answer);
        EXPECT_EQ(question.exec(), c.result) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

TEST(DlgConfirmation, FormAsBuiltAndReturnPressesNothing)
{
    DialogTestWindow window;
    int answer = 99;
    DlgConfirmation question(nullptr, "Title", "<b>not bold</b>", &answer);
    EXPECT_EQ(question.objectName(), "DlgConfirmation");
    EXPECT_EQ(question.size(), QSize(511, 225));
    EXPECT_EQ(question.windowTitle(), "Title");
    auto* text = question.findChild<QTextEdit*>("TextEdit1");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->isEnabled());
    // The tags come back literally, so the question is set as plain text. Read as HTML, it would
    // give "not bold" here.
    EXPECT_EQ(text->toPlainText(), "<b>not bold</b>");
    for (const char* name : {"PBYes", "PBYesToAll", "PBNo", "PBNoToAll"}) {
        auto* button = question.findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        // In a QDialog, Return clicks a default or auto-default button. With both off for all four
        // buttons, a stray Return can't confirm anything.
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << name;
    }
    ScriptedWindow::pressKey(question, Qt::Key_Return);
    EXPECT_TRUE(question.isVisible());
    // Still the starting value: neither construction nor the Return key writes an answer. The -1
    // appears only with the reject() that follows.
    EXPECT_EQ(answer, 99);
    question.reject();
    EXPECT_EQ(answer, -1);
    // Six steps from PBYes cover the five names expected below plus the dialog, which is skipped.
    // A further widget in the chain would push one of them out or add its own name.
    QWidget* order = question.findChild<QPushButton*>("PBYes");
    QStringList tabs;
    // The chain is a ring through the dialog itself.
    for (int i = 0; i < 6; ++i, order = order->nextInFocusChain())
        if (order != &question)
            tabs << order->objectName();
    EXPECT_EQ(tabs, QStringList({"PBYes", "PBYesToAll", "PBNo", "PBNoToAll", "TextEdit1"}));
    question.show();
}

TEST(DlgConfirmation, BatchModeRejectsUnshown)
{
    DialogTestWindow window;
    window.batch = true;
    // Had this script run, the answer would be 1 and the result Accepted. The opposite outcome
    // below shows that in batch mode the question is turned down without consulting it.
    window.dialogScripts["DlgConfirmation"] << [](QDialog& d) { return ScriptedWindow::clickButton(d, "PBYes"); };
    int answer = 99;
    DlgConfirmation question(nullptr, "T", "Q", &answer);
    EXPECT_EQ(question.exec(), QDialog::Rejected);
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(window.asked.isEmpty());
}

TEST(DlgMsgBoxWithDetails, DetailsOnlyForAnExistingFileAndUndoRejects)
{
    DialogTestWindow window;
    // The file has to exist on disk before a box is built with its path, since existence decides
    // whether the Details button is offered.
    const QString details = window.dir.filePath("analysis.log");
    QFile log(details);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("WARNING: one\n");
    log.close();
    const struct
    {
        const char* what;
        QString path;
        bool undo;
        const char* press;
        bool detailsShown;
        int result;
    } cases[] = {
        {"no details file", "", false, "OK", false, QDialog::Accepted},
        {"a missing details file", window.dir.filePath("missing.log"), true, "Undo", false, QDialog::Rejected},
        {"with details, OK", details, true, "OK", true, QDialog::Accepted},
        {"with details, Undo", details, true, "Undo", true, QDialog::Rejected},
        {"with details, Escape", details, false, "Escape", true, QDialog::Rejected},
    };
    for (const auto& c : cases) {
        // The window outlives the loop pass, so files viewed in an earlier case would otherwise be
        // counted again.
        window.viewed.clear();
        QString shownText;
        bool detailsVisible = false;
        window.dialogScripts["DlgMsgBoxWithDetails"] << [&](QDialog& d) {
            shownText = d.findChild<QLabel*>("messageText")->text();
            auto* detailsButton = d.findChild<QPushButton*>("buttonDetails");
            // isHidden() reports whether the button itself was hidden, whereas isVisible() would
            // also depend on its parents being shown.
            detailsVisible = !detailsButton->isHidden();
            EXPECT_TRUE(d.findChild<QWidget*>("detailsText")->isHidden()) << c.what;
            if (detailsVisible)
                detailsButton->click();
            // Converted to QString so that == compares the text; comparing two const char* would
            // compare addresses.
            const QString press = c.press;
            if (press == "OK")
                d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            else if (press == "Undo")
                EXPECT_TRUE(ScriptedWindow::clickButton(d, "Undo")) << c.what;
            else
                ScriptedWindow::pressKey(d, Qt::Key_Escape);
            return true;
        };
        DlgMsgBoxWithDetails box(window.mainWidget(), "Import Summary", "2 stations imported.", c.path, c.undo);
        EXPECT_EQ(box.exec(), c.result) << c.what;
        EXPECT_EQ(detailsVisible, c.detailsShown) << c.what;
        const QString hint = "\n\nClick 'Details' for further information.";
        EXPECT_EQ(shownText, c.detailsShown ? "2 stations imported." + hint : "2 stations imported.") << c.what;
        // One click on Details gives exactly one entry, made of the path and " 0". Without the
        // button the list must stay empty.
        EXPECT_EQ(window.viewed, c.detailsShown ? QStringList({details + " 0"}) : QStringList()) << c.what;
        EXPECT_EQ(box.windowTitle(), "Import Summary");
    }
    DlgMsgBoxWithDetails shown(nullptr, "Import Summary",
                               "QEL has created the following collection(s):\n\n\t/data/new.qel", details, true);
    EXPECT_EQ(shown.objectName(), "DlgMsgBoxWithDetails");
    EXPECT_EQ(shown.size(), QSize(469, 171));
    shown.show();
}
