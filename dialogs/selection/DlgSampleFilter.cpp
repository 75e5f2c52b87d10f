#include "dialogs/selection/DlgSampleFilter.h"

#include "util/host/RMainWindowServices.h"

// The window's default lives beside the dialog, so that code below the dialogs edits a filter
// through the window alone.
int RMainWindowServices::sampleFilterDialog(QELSampleFilter* filter, RCollection* collection, RView* view,
                                            const QString& title, bool rangePage, bool qualityPage)
{
    DlgSampleFilter dialog(this, filter, collection, view, title, rangePage, qualityPage);
    return dialog.exec();
}
