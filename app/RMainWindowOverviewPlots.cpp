#include "app/RMainWindowOverviewPlots.h"

#include "app/RMainWindow.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"

bool createOverviewPlots(RMainWindow& window)
{
    RCollection* collection = window.collection();
    RCollectionManager* manager = window.collectionManager();
    if (!collection || !manager)
        return false;
    const QString path = collection->filePath();
    manager->createDefaultViewFiles(path, collection->collectionInfo());
    return window.processCommandFile(manager->overviewViewsDir(path) + QStringLiteral("create_overview_images.cmd"),
                                     nullptr, false);
}
