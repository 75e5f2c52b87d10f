// The main window's variable identification, beside the dialog it runs: the dialogs build on the
// main window, not the other way round.

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "dialogs/variables/DlgIdentifyVar.h"

bool RMainWindow::identifyVariable(QString label, int* id)
{
    RCollection* open = collection();
    if (!open || !id)
        return false;
    DlgIdentifyVar dialog(this, open, identificationTitle, label, id);
    return dialog.exec() == 1;
}
