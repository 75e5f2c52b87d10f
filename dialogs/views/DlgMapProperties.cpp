#include "dialogs/views/DlgMapProperties.h"

#include "dialogs/views/PropertyPages.h"

DlgMapProperties::DlgMapProperties(RMainWindowServices* mainWindow, RMapWindow* map, RStationFilter* stationFilter,
                                   bool* changedOut, int* pageInOut)
    : RDialog(nullptr), mapWindow(map), filter(stationFilter), changed(changedOut), page(pageInOut)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setWindowTitle(QStringLiteral("Map Properties"));
    pages = addPropertyPages(this, page);
}

int DlgMapProperties::exec()
{
    const int result = RDialog::exec();
    takeShownPage(pages, page);
    if (result == QDialog::Accepted && changed)
        *changed = true;
    return result;
}
