// The rows of the single-id command table whose operations exist; the others come with them.

#include "app/RMainWindow.h"

#include "app/RMainWindowOverviewPlots.h"

#include "manager/RCollectionManager.h"

void RMainWindow::createCommandTable()
{
    // Each row asks for the manager when it runs, never keeps what it found before.
    const auto managed = [this](void (RCollectionManager::*operation)()) {
        return [this, operation] {
            if (manager)
                (manager.get()->*operation)();
        };
    };
    setCommandHandler(41, [this] { createOverviewPlots(*this); });
    for (int id : {157, 158})
        setCommandHandler(id, [this, id] {
            if (manager)
                manager->exportAsWHPX(id);
        });
    setCommandHandler(167, managed(&RCollectionManager::exportAsSdnHarmonizedCollection));
    setCommandHandler(168, managed(&RCollectionManager::exportAsSdnTransposedSpreadsht));
}
