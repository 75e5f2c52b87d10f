// The rows of the single-id command table whose operations exist; the others come with them.

#include "app/RMainWindowCommands.h"

#include "app/RCanvas.h"
#include "app/RMainWindow.h"
#include "app/RMainWindowOverviewPlots.h"

#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"
#include "util/RConfig.h"
#include "views/RView.h"

int currentWindowId(RMainWindow& window)
{
    const RCanvas* canvas = window.canvasWidget();
    return canvas && canvas->currentWinId >= 0 ? canvas->currentWinId : -1;
}

int RMainWindow::currentDataWindowId()
{
    const int w = currentWindowId(*this);
    return w > 0 ? w : 0;
}

void redraw(RMainWindow& window)
{
    window.drawCanvas(true, 0);
}

void redrawModified(RMainWindow& window)
{
    window.drawCanvas(true, QEL::missINT32);
}

void refreshDockContents(RMainWindow& window)
{
    // Current station, current sample, isosurface values.
    for (int dock : {0, 2, 1})
        window.setDockWidgetStale(dock);
    window.updateDockContents();
}

void rebuildDockLists(RMainWindow& window)
{
    for (int dock : {0, 2, 1})
        window.updateDockWidgetList(dock);
}

void reloadAllWindows(RView* view)
{
    if (view)
        view->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope, RVarIdentifier::missing());
}

std::unique_ptr<RConfig> collectionSettings(RCollection* collection)
{
    return std::make_unique<RConfig>(collection->settingsFilePath(), nullptr, QStringLiteral("Recent"));
}

void RMainWindow::createCommandTable()
{
    // Each row asks for the manager when it runs, never keeps what it found before.
    const auto managed = [this](void (RCollectionManager::*operation)()) {
        return [this, operation] {
            if (manager)
                (manager.get()->*operation)();
        };
    };
    addFileCommands(*this);
    addCollectionCommands(*this);
    addViewCommands(*this);
    addImportExportCommands(*this);
    addHelpCommands(*this);
    addGobExportCommands(*this);
    addDownloadCommands(*this);
    addVariableCommands(*this);
    addCanvasCommands(*this);
    addDockCommands(*this);
    addOrderCommands(*this);
    addToolCommands(*this);

    setCommandHandler(CommandId::CreateOverviewPlots, [this] { createOverviewPlots(*this); });
    for (CommandId id : {CommandId::ExportWhpBottle, CommandId::ExportWhpCtd})
        setCommandHandler(id, [this, id] {
            if (manager)
                manager->exportAsWHPX(int(id));
        });
    setCommandHandler(CommandId::ExportSdnHarmonizedCollection,
                      managed(&RCollectionManager::exportAsSdnHarmonizedCollection));
    setCommandHandler(CommandId::ExportSdnTransposedSpreadsheet,
                      managed(&RCollectionManager::exportAsSdnTransposedSpreadsht));
}
