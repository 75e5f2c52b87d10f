#include "dialogs/settings/DlgResolution.h"

#include "util/host/RMainWindowServices.h"

// The window's default lives beside the dialog, so that the result pages ask for the resolution
// through the window alone.
bool RMainWindowServices::imageResolutionDialog(int screenDpi, int* dpi)
{
    DlgResolution dialog(mainWidget(), screenDpi, dpi, nullptr);
    return dialog.exec() == QDialog::Accepted;
}
