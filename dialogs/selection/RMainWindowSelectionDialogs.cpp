// The main window's runs of the selection and analysis dialogs, beside the dialogs they run: the
// dialogs build on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/selection/DlgMapStatistics.h"
#include "dialogs/selection/DlgPickListEditor.h"
#include "dialogs/selection/DlgStatistics.h"

bool RMainWindow::pickListEditorDlg(RCollection* collection)
{
    DlgPickListEditor dialog(this, collection);
    return dialog.exec() == 1;
}

void RMainWindow::mapStatisticsDlg(RCollection* collection, RMapWindow* mapWindow)
{
    DlgMapStatistics dialog(this, collection, mapWindow);
    dialog.exec();
}

void RMainWindow::statisticsDlg(RCollection* collection, RDataWindow* window, int windowId)
{
    DlgStatistics dialog(this, collection, window, windowId);
    dialog.exec();
}
