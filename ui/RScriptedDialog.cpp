#include "ui/RScriptedDialog.h"

#include "app/RDerivedVarServices.h"

int RScriptedDialog::exec()
{
    if (!parentWindow || parentWindow->isBatchMode())
        return 0;
    return parentWindow->answerDialog(*this) ? 1 : 0;
}
