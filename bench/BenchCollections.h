#pragma once

#include "collection/QELCollection.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"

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

// A new closed QELCF6 ocean profile collection of the mandatory meta variables and the data
// variables, the first of them primary; the variables are deleted. False when it cannot be made.
inline bool createProfileCollection(const QString& path, QList<QELVariable*> datas)
{
    QList<QELVariable*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    QELCollection made(path, QString());
    const QEL::Status status = made.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                           QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    qDeleteAll(metas);
    qDeleteAll(datas);
    return status == QEL::NoErr;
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
