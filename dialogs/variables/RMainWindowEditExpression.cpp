// The main window's expression editing, beside the dialog it runs: the dialogs build on the main
// window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/variables/DlgExpression.h"

bool RMainWindow::editExpression(RCollection* collection, QString& name, QString& units, int& decimals,
                                 QString& expression, QVector<int>* inputIds, bool* saveAs)
{
    if (!collection || !inputIds || isBatchMode())
        return false;
    DlgExpression dialog(this, collection, name, units, decimals, expression, inputIds, saveAs);
    return dialog.exec() == QDialog::Accepted;
}
