// The main window's runs of the view and window dialogs, beside the dialogs they run: the dialogs
// build on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/views/DlgAxisRanges.h"
#include "dialogs/views/DlgInterruptedMapProperties.h"
#include "dialogs/views/DlgSetGazetteer.h"
#include "dialogs/views/DlgSetIsopycnals.h"

bool RMainWindow::axisRangesDlg(RView* view, int windowId, bool synchronize)
{
    DlgAxisRanges dialog(this, view, windowId, synchronize);
    return dialog.exec() == 1;
}

bool RMainWindow::isopycnalsDlg(RDataWindow* window, const QString& directory)
{
    DlgSetIsopycnals dialog(this, window, directory);
    return dialog.exec() == 1;
}

bool RMainWindow::gazetteerDlg()
{
    DlgSetGazetteer dialog(this);
    return dialog.exec() == 1;
}

bool RMainWindow::interruptedMapDlg(QString* title, QString* label, QString* copyright, double* fontFactor,
                                    int* resolution, bool* southPolar, bool* northPolar, bool* transparent)
{
    DlgInterruptedMapProperties dialog(this, title, label, copyright, fontFactor, resolution, southPolar, northPolar,
                                       transparent);
    return dialog.exec() == 1;
}
