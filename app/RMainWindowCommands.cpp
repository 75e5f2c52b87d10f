// The rows of the single-id command table whose operations exist; the others come with them.

#include "app/RMainWindowCommands.h"

#include "app/RCanvas.h"
#include "app/RMainWindow.h"
#include "app/RMainWindowOverviewPlots.h"

#include "manager/RCollectionManager.h"

int currentWindowId(RMainWindow& window)
{
    const RCanvas* canvas = window.canvasWidget();
    return canvas && canvas->currentWinId >= 0 ? canvas->currentWinId : -1;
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
    addOrderCommands(*this);

    setCommandHandler(41, [this] { createOverviewPlots(*this); });
    for (int id : {157, 158})
        setCommandHandler(id, [this, id] {
            if (manager)
                manager->exportAsWHPX(id);
        });
    setCommandHandler(167, managed(&RCollectionManager::exportAsSdnHarmonizedCollection));
    setCommandHandler(168, managed(&RCollectionManager::exportAsSdnTransposedSpreadsht));
}
