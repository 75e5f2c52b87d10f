#include "ui/RScriptedDialog.h"

#include "util/host/RMainWindowServices.h"

#include <QDialog>

int RScriptedDialog::exec()
{
    if (!parentWindow || parentWindow->isBatchMode())
        return 0;
    return parentWindow->answerDialog(*this) ? 1 : 0;
}

// The window's default answer lives beside the dialogs it runs: the host interface knows them
// by name only.
bool RMainWindowServices::answerDialog(RScriptedDialog& dialog)
{
    QDialog* form = dialog.form();
    return form && form->QDialog::exec() == QDialog::Accepted;
}
