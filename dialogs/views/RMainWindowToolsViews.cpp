// The main window's runs of the graphics-object manager and the animation set-ups, beside the
// dialogs they run: the dialogs build on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "dialogs/views/DlgAnimHeaderTime.h"
#include "dialogs/views/DlgAnimIsoVar.h"
#include "dialogs/views/DlgAnimRange.h"
#include "dialogs/views/DlgGObjectManager.h"

bool RMainWindow::gObjectManagerDlg(RView* view, int windowId)
{
    DlgGObjectManager dialog(this, view, windowId);
    return dialog.exec() == 1;
}

bool RMainWindow::animHeaderTimeDlg(RCollection* collection, int windowNumber, int* day, int* month, int* year,
                                    double* step, double* width, int* count, int kind, int* intervalType,
                                    bool* adjustRange, bool* adjustColours)
{
    auto subType = RAnimation::AnimSubType(*intervalType);
    DlgAnimHeaderTime dialog(this, canvas(), windowNumber, collection, day, month, year, step, width, count,
                             RAnimation::AnimType(kind), &subType, adjustRange, adjustColours);
    const bool accepted = dialog.exec() == 1;
    *intervalType = int(subType);
    return accepted;
}

bool RMainWindow::animIsoVarDlg(RCollection* collection, RIsoVariable* variable, double* start, double* step,
                                int* count, bool* adjustRange, bool* adjustColours)
{
    DlgAnimIsoVar dialog(this, collection, variable, start, step, count, adjustRange, adjustColours);
    return dialog.exec() == 1;
}

bool RMainWindow::animRangeDlg(RCollection* collection, int windowNumber, int* variable, int* count, double* start,
                               double* step, double* width, int* intervalType, bool* adjustRange, bool* adjustColours)
{
    auto subType = RAnimation::AnimSubType(*intervalType);
    DlgAnimRange dialog(this, canvas(), windowNumber, collection, variable, count, start, step, width, &subType,
                        adjustRange, adjustColours);
    const bool accepted = dialog.exec() == 1;
    *intervalType = int(subType);
    return accepted;
}
