// The main window's one calculator window, beside the dialog: the dialogs build on the main
// window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/calculator/DlgCalculatorUtil.h"

#include <QPushButton>

void RMainWindow::showCalculator()
{
    if (!calculatorPtr) {
        calculatorPtr = new DlgCalculatorUtil(this, settingsFilePath(RunningArch));
        calculatorPtr->setAttribute(Qt::WA_DeleteOnClose);
        // The window goes when the user closes it; the next command makes a new one.
        connect(calculatorPtr, &QObject::destroyed, this, [this] { setCalculatorUtil(); });
        if (QPushButton* help = calculatorPtr->helpButton())
            connect(help, &QPushButton::clicked, this, &RMainWindow::showCalculatorHelp);
    }
    calculatorPtr->show();
}
