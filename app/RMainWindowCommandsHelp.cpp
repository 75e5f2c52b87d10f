// The Help menu's rows, File>Open, the browse rows of the Collection menu and the 3-D view.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "util/TextRecords.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QDir>

void addHelpCommands(RMainWindow& w)
{
    w.setCommandHandler(2, [&w] { w.openAppFile(); });
    w.setCommandHandler(30, [&w] {
        if (RCollection* collection = w.currentCollection())
            w.spawnViewer(collection->infoFilePath(), true);
    });
    w.setCommandHandler(31, [&w] {
        RCollection* collection = w.currentCollection();
        RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
        if (!inventory || !inventory->isLoaded())
            return;
        const QString misc = collection->miscDir();
        const QString byVariable = misc + QStringLiteral("InventoryByCruiseAndVariable.txt");
        const QString byCruise = misc + QStringLiteral("InventoryByCruise.txt");
        if (inventory->writeInventoryByCruiseAndVariable(byVariable))
            w.spawnViewer(byVariable, false);
        if (inventory->writeASCII(byCruise))
            w.spawnViewer(byCruise, false);
    });
    w.setCommandHandler(32, [&w] {
        if (RCollection* collection = w.currentCollection())
            w.spawnViewer(collection->logFilePath(), false);
    });
    w.setCommandHandler(162, [&w] {
        RView* view = w.currentView();
        if (!view)
            return;
        const QString scene = view->exportWindowData(162, currentWindowId(w), false);
        if (!scene.isEmpty())
            w.spawn3DViewer(scene);
    });

    w.setCommandHandler(186, [&w] {
        RCollection* collection = w.currentCollection();
        w.gridGeneratorDlg(collection ? collection->miscDir() : QDir::currentPath());
    });
    w.setCommandHandler(410, [&w] { w.listFileGeneratorDlg(); });
    w.setCommandHandler(203, [&w] { w.aboutDlg(w.programDirectory() + QStringLiteral("qel_about-logo.png")); });

    w.setCommandHandler(201, [&w] { w.spawnBrowser(filePathToLocalUrl(w.userGuidePath())); });
    w.setCommandHandler(202, [&w] {
        messageBox(&w, QStringLiteral("QEL Reference"), RMainWindow::gsReference, QString(),
                   RMainWindowServices::Information);
    });
    w.setCommandHandler(204, [&w] { w.spawnBrowser(QCoreApplication::organizationDomain()); });
    w.setCommandHandler(205, [&w] {
        if (w.yesNoQuery(QStringLiteral("Send QEL Bug Report"), RMainWindow::gsBugReport, nullptr,
                         RMainWindowServices::Yes, true)
            == RMainWindowServices::Yes)
            w.spawnEmailClientForBugReport();
    });
    w.setCommandHandler(206, [&w] { w.spawnBrowser(w.appURL(1)); });
    w.setCommandHandler(207, [&w] { w.spawnBrowser(w.appURL(2)); });
    w.setCommandHandler(208, [&w] { w.spawnViewer(w.docDirPath() + QStringLiteral("LICENSE_Agreement.txt"), false); });
    w.setCommandHandler(209, [&w] { w.spawnViewer(w.docDirPath() + QStringLiteral("CHANGES.txt"), false); });
}
