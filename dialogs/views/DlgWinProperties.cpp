#include "dialogs/views/DlgWinProperties.h"

#include "dialogs/views/PropertyPages.h"

DlgWinProperties::DlgWinProperties(RMainWindowServices* mainWindow, RCollection* coll, QList<RDataWindow*>* list,
                                   int pos, int* pageInOut)
    : RDialog(nullptr), collection(coll), windows(list), position(pos), page(pageInOut)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setWindowTitle(QStringLiteral("Window %1 Properties").arg(position + 1));
    pages = addPropertyPages(this, page);
}

int DlgWinProperties::exec()
{
    const int result = RDialog::exec();
    takeShownPage(pages, page);
    return result;
}
