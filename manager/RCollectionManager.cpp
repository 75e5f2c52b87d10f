#include "manager/RCollectionManager.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"

RCollectionManager::RCollectionManager(RProgress* progress) : progress(progress) { }

RCollectionManager::~RCollectionManager()
{
    closeCollection(true, false);
}

bool RCollectionManager::isCollectionOpen() const
{
    return current && current->isOpen();
}

QEL::Status RCollectionManager::createCollection(QString& path, QELCollectionInfo* info, bool allowEditing)
{
    (void)allowEditing;
    if (!info || path.isEmpty())
        return QEL::BadParameter;
    RCollection made(path, QString(), progress);
    return made.createCollection(*info);
}

bool RCollectionManager::openCollection(const QString& path, const QString& viewSpecification,
                                        QEL::AccessMode mode)
{
    closeCollection(true, false);
    auto* opened = new RCollection(path, QString(), progress);
    const QEL::Status status = opened->open(mode);
    if ((status != QEL::NoErr && status != QEL::CollReadOnly) || !opened->isOpen()) {
        delete opened;
        return false;
    }
    opened->loadCollectionInventory(false, true);
    current = opened;
    viewSpec = viewSpecification;
    return true;
}

void RCollectionManager::closeCollection(bool doNotAsk, bool keepTabs)
{
    (void)doNotAsk;
    if (!keepTabs)
        views.clear();
    if (!current)
        return;
    current->close();
    delete current;
    current = nullptr;
}

void RCollectionManager::appendView(const QString& name)
{
    views << name;
}

void RCollectionManager::closeView(const QString& name)
{
    views.removeAll(name);
}
