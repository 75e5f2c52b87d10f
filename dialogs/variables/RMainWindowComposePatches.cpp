// The main window's patch composition, beside the dialog it runs: the dialogs build on the main
// window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/variables/DlgComposePatches.h"

bool RMainWindow::composePatches(RCollection* collection, QStringList& files)
{
    DlgComposePatches dialog(this, collection, files);
    return dialog.exec() == QDialog::Accepted;
}
