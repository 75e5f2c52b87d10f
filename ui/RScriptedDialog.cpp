#include "ui/RScriptedDialog.h"

#include "util/host/RMainWindowServices.h"

int RScriptedDialog::exec()
{
    if (!parentWindow || parentWindow->isBatchMode())
        return 0;
    return parentWindow->answerDialog(*this) ? 1 : 0;
}
