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
    w.setCommandHandler(CommandId::Open, [&w] { w.openAppFile(); });
    w.setCommandHandler(CommandId::BrowseInfoFile, [&w] {
        if (RCollection* collection = w.currentCollection())
            w.spawnViewer(collection->infoFilePath(), true);
    });
    w.setCommandHandler(CommandId::BrowseInventory, [&w] {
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
    w.setCommandHandler(CommandId::BrowseLogFile, [&w] {
        if (RCollection* collection = w.currentCollection())
            w.spawnViewer(collection->logFilePath(), false);
    });
    w.setCommandHandler(CommandId::View3D, [&w] {
        RView* view = w.currentView();
        if (!view)
            return;
        const QString scene = view->exportWindowData(int(CommandId::View3D), currentWindowId(w), false);
        if (!scene.isEmpty())
            w.spawn3DViewer(scene);
    });

    w.setCommandHandler(CommandId::GridFileGenerator, [&w] {
        RCollection* collection = w.currentCollection();
        w.gridGeneratorDlg(collection ? collection->miscDir() : QDir::currentPath());
    });
    w.setCommandHandler(CommandId::ListFileGenerator, [&w] { w.listFileGeneratorDlg(); });
    w.setCommandHandler(CommandId::About,
                        [&w] { w.aboutDlg(w.programDirectory() + QStringLiteral("qel_about-logo.png")); });

    w.setCommandHandler(CommandId::UsersGuide, [&w] { w.spawnBrowser(filePathToLocalUrl(w.userGuidePath())); });
    w.setCommandHandler(CommandId::HowToCite, [&w] {
        messageBox(&w, QStringLiteral("QEL Reference"), RMainWindow::gsReference, QString(),
                   RMainWindowServices::Information);
    });
    w.setCommandHandler(CommandId::VisitWebsite, [&w] { w.spawnBrowser(QCoreApplication::organizationDomain()); });
    w.setCommandHandler(CommandId::SendBugReport, [&w] {
        if (w.yesNoQuery(QStringLiteral("Send QEL Bug Report"), RMainWindow::gsBugReport, nullptr,
                         RMainWindowServices::Yes, true)
            == RMainWindowServices::Yes)
            w.spawnEmailClientForBugReport();
    });
    w.setCommandHandler(CommandId::GettingStarted, [&w] { w.spawnBrowser(w.appURL(1)); });
    w.setCommandHandler(CommandId::HowToGuide, [&w] { w.spawnBrowser(w.appURL(2)); });
    w.setCommandHandler(CommandId::LicenseAgreement,
                        [&w] { w.spawnViewer(w.docDirPath() + QStringLiteral("LICENSE_Agreement.txt"), false); });
    w.setCommandHandler(CommandId::RecentChanges,
                        [&w] { w.spawnViewer(w.docDirPath() + QStringLiteral("CHANGES.txt"), false); });
}
