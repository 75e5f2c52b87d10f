// The main window's runs of the station editors, beside the dialogs they run: the dialogs build
// on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/variables/DlgEditData.h"
#include "dialogs/variables/DlgEditMetaData.h"
#include "dialogs/variables/DlgEditSampleData.h"

bool RMainWindow::stationEditorDlg(int command, RCollection* collection, RStation* edited, RView* view, int stationId)
{
    switch (command) {
    case 389: {
        DlgEditMetaData dialog(this, collection, stationId);
        return dialog.exec() == 1;
    }
    case 390: {
        DlgEditData dialog(this, edited, collection, view);
        return dialog.exec() == QDialog::Accepted;
    }
    case 397: {
        DlgEditSampleData dialog(this, edited, collection, view);
        return dialog.exec() == 1;
    }
    default:
        return false;
    }
}
