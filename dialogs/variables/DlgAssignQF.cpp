#include "dialogs/variables/DlgAssignQF.h"

#include "util/host/RMainWindowServices.h"

// The window's default lives beside the dialog, so that code below the dialogs asks for a flag
// through the window alone.
bool RMainWindowServices::assignQFDialog(const QString& text, const QELQualityFlagSet& scheme, int preset,
                                         int* newFlag, int* condition, int* compareFlag, bool showConditions)
{
    DlgAssignQF dialog(this, text, scheme, preset, newFlag, condition, compareFlag, showConditions);
    return dialog.exec() == 1;
}
