#include "dialogs/import/DlgLinearConversion.h"

#include "ScriptedWindow.h"

#include <QDialogButtonBox>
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
        double a;
        double b;
    } cases[] = {
        {nullptr, nullptr, QDialog::Accepted, 43.5717, 0.},
        {"2e-3", "1.5", QDialog::Accepted, 0.002, 1.5},
        {"x", "7", QDialog::Rejected, 0., 7.},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        QStringList shown;
        window.dialogScripts["DlgLinearConversion"] << [&](QDialog& form) {
            auto* factor = form.findChild<QLineEdit*>("factorEdit");
            auto* offset = form.findChild<QLineEdit*>("offsetEdit");
            shown << form.windowTitle() << factor->text() << factor->selectedText() << offset->text();
            if (c.factorText)
                factor->setText(c.factorText);
            if (c.offsetText)
                offset->setText(c.offsetText);
            form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return false;
        };
        double a = 44.661 / 1.025;
        double b = 0.;
        DlgLinearConversion dialog(nullptr, "Oxygen >> Oxygen", &a, &b);
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(shown, QStringList({"Oxygen >> Oxygen", "43.5717", "43.5717", "0"}));
        EXPECT_DOUBLE_EQ(a, c.a);
        EXPECT_DOUBLE_EQ(b, c.b);
    }
}
