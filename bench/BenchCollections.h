#pragma once

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"

#include <QString>

#include <cstdlib>
#include <memory>

namespace benchcoll {

// A collection a benchmark has written, opened read-only with its inventory loaded; null when
// either fails.
inline std::unique_ptr<RCollection> openWithInventory(const QString& path)
{
    auto collection = std::make_unique<RCollection>(path);
    const QEL::Status opened = collection->open(QEL::ReadOnly);
    if (opened != QEL::NoErr && opened != QEL::CollReadOnly)
        return nullptr;
    collection->loadCollectionInventory(false, false);
    if (!collection->collectionInventory() || !collection->collectionInventory()->isLoaded())
        return nullptr;
    return collection;
}

// The one object of a type in a benchmark program, made on first use and deleted at exit, before
// Qt's statics go.
template<typename T> T& madeOnce()
{
    static T* made = nullptr;
    if (!made) {
        made = new T();
        static const bool removedAtExit = std::atexit([] { delete made; }) == 0;
        (void)removedAtExit;
    }
    return *made;
}

} // namespace benchcoll
