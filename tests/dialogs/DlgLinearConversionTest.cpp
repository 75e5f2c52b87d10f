/*
 * Drives the form for Y = factor * X + offset through scripts and checks the two doubles that the
 * caller passed by address. A script queued in dialogScripts under the form's class name runs
 * inside exec(), so it has to be queued first; it reads the fields, edits them and presses a
 * button. OK writes the text of both fields back, Cancel leaves the doubles alone.
 */
#include "dialogs/import/DlgLinearConversion.h"

#include "ScriptedWindow.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(DlgLinearConversion, ShowsBothCoefficientsAndWritesThemOnOK)
{
    const struct
    {
        const char* factorText; // null keeps the shown text
        const char* offsetText;
        int result;
        // Both doubles are expected even where the result is Rejected: "x" with "7" leaves 0 and
        // 7, so text that is no number counts as 0 and the other field is still written.
        double a;
        double b;
    } cases[] = {
        {nullptr, nullptr, QDialog::Accepted, 43.5717, 0.},
        {"2e-3", "1.5", QDialog::Accepted, 0.002, 1.5},
        {"x", "7", QDialog::Rejected, 0., 7.},
        {"2e-3", "5", QDialog::Accepted, 0.002, 5.},
        {"1,5", "0", QDialog::Rejected, 0., 0.},
        {"2", "", QDialog::Rejected, 2., 0.},
        {" -1.5E+2 ", "+3", QDialog::Accepted, -150., 3.},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        QStringList shown;
        window.dialogScripts["DlgLinearConversion"] << [&](QDialog& form) {
            auto* factor = form.findChild<QLineEdit*>("factorEdit");
            auto* offset = form.findChild<QLineEdit*>("offsetEdit");
            // A selected text equal to the whole text shows that the factor opens fully selected.
            shown << form.windowTitle() << factor->text() << factor->selectedText() << offset->text();
            if (c.factorText)
                factor->setText(c.factorText);
            if (c.offsetText)
                offset->setText(c.offsetText);
            form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return false;
        };
        // 44.661 / 1.025 is 43.57170..., shown with six digits as 43.5717. OK reads the text back,
        // so the first case ends with 43.5717 and not with the finer quotient.
        double a = 44.661 / 1.025;
        double b = 0.;
        DlgLinearConversion dialog(nullptr, "Oxygen >> Oxygen", &a, &b);
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(shown, QStringList({"Oxygen >> Oxygen", "43.5717", "43.5717", "0"}));
        EXPECT_DOUBLE_EQ(a, c.a);
        EXPECT_DOUBLE_EQ(b, c.b);
    }
}

TEST(DlgLinearConversion, FormAndCancel)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    QStringList seen;
    window.dialogScripts["DlgLinearConversion"] << [&](QDialog& form) {
        auto* factor = form.findChild<QLineEdit*>("factorEdit");
        auto* offset = form.findChild<QLineEdit*>("offsetEdit");
        seen << factor->text() << offset->text();
        QStringList labels;
        for (QLabel* label : form.findChild<QGroupBox*>()->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, QStringList({"Y =", "* X ", "+"}));
        EXPECT_EQ(form.size(), QSize(411, 152));
        auto* buttons = form.findChild<QDialogButtonBox*>();
        QList<QWidget*> tabOrder;
        // The focus chain is a ring that also holds widgets Tab skips, so these are passed over.
        // The loop ends because factor itself takes Tab: with fewer than four stops the list would
        // repeat them and fail the comparison.
        for (QWidget* w = factor; tabOrder.size() < 4; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus)
                tabOrder << w;
        }
        EXPECT_EQ(tabOrder, QList<QWidget*>({factor, offset, buttons->button(QDialogButtonBox::Ok),
                                             buttons->button(QDialogButtonBox::Cancel)}));
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isDefault());
        factor->setText("9");
        offset->setText("9");
        buttons->button(QDialogButtonBox::Cancel)->click();
        return true;
    };
    double a = 1.;
    double b = 0.;
    DlgLinearConversion dialog(nullptr, "Depth >> Depth", &a, &b);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(seen, QStringList({"1", "0"}));
    EXPECT_EQ(a, 1.);
    EXPECT_EQ(b, 0.);
}
