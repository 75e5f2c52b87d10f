// The main window's runs of the import set-up dialogs, beside the dialogs they run: the dialogs
// build on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/import/DlgIdentifyKeyVars.h"

bool RMainWindow::identifyKeyVarsDlg(RCollection* collection, bool* changed)
{
    DlgIdentifyKeyVars dialog(this, collection, changed);
    return dialog.exec() == 1;
}
