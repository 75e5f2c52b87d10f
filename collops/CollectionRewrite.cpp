/*
 * Derives directory and base names from a collection path and claims a collection for exclusive
 * changes.
 */
#include "collops/CollectionRewrite.h"

#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "util/FilePaths.h"

QString collectionPathName(const QString& path)
{
    QString dir, base, ext;
    decomposePathEx(path, dir, base, ext);
    return dir + base;
}

QString cf6DataDirectory(const QString& path)
{
    QString dir, base, ext;
    decomposePathEx(path, dir, base, ext);
    return PCollection::baseDirectory(QELCF6, dir, base);
}

bool takeExclusiveAccess(QELCollection& collection)
{
    if (collection.currentAccessMode() != QEL::ReadWrite)
        return false;
    // The lock is requested only after the mode test has passed and only where an access file is
    // kept.
    return !collection.collection()->keepsAccessFile() || collection.setAccessLock(true);
}
