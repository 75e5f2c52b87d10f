#include "collops/CollectionRewrite.h"

#include "collection/PCF5Collection.h"
#include "collection/PCF6Collection.h"
#include "collection/PGenCollection.h"
#include "collection/QELCollection.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Files of a QELCF6 data directory that belong to the pools; each may have a change log named
// with a leading "~".
const char* const poolFiles[] = {"stringpool", "history", "historypool"};
const char* const stringPoolFiles[] = {"stringpool", "~stringpool"};
const char* const historyFiles[] = {"history", "~history", "historypool", "~historypool"};
const char stagedSuffix[] = ".staged";

bool replaceFile(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return !QFileInfo::exists(source) || QFile::copy(source, target);
}
} // namespace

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
    return dynamic_cast<PGenCollection*>(collection.collection()) || collection.setAccessLock(true);
}

bool takeOverCollectionFiles(PCollection* storage, const QString& sourcePathName,
                             const CBFunctor1wRet<QString, bool>& retry)
{
    if (auto* cf5 = dynamic_cast<PCF5Collection*>(storage))
        return cf5->useFilesFromColl(sourcePathName, retry);
    if (auto* generic = dynamic_cast<PGenCollection*>(storage))
        return generic->useFilesFromColl(sourcePathName, retry);
    return false;
}

bool carryOverPassword(const QELCollection& collection, const QString& copyPath)
{
    if (!dynamic_cast<PCF6Collection*>(collection.collection()) || !collection.isPasswordProtected())
        return true;
    // An opened protected collection holds the digest it was opened with in its header.
    QFile own(collection.baseDir() + QStringLiteral("metadata"));
    if (!own.open(QIODevice::ReadOnly) || !own.seek(PCF6Collection::digestOffset))
        return false;
    const QByteArray digest = own.read(PCF6Collection::digestSize);
    return PCF6Collection::writePasswordHash(cf6DataDirectory(copyPath) + QStringLiteral("metadata"), digest);
}

bool carryOverPools(const QELCollection& collection, const QString& copyPath)
{
    auto* cf6 = dynamic_cast<PCF6Collection*>(collection.collection());
    if (!cf6)
        return true;
    cf6->savePools();
    const QString from = collection.baseDir();
    const QString to = cf6DataDirectory(copyPath);
    for (const char* name : poolFiles) {
        const QString file = QLatin1String(name);
        if (!replaceFile(from + file, to + file) || !replaceFile(from + '~' + file, to + '~' + file))
            return false;
    }
    return true;
}

bool stageStringPool(const QString& copyPath, const QString& ownBaseDir)
{
    const QString copyBase = cf6DataDirectory(copyPath);
    bool ok = true;
    for (const char* name : historyFiles)
        if (QFileInfo::exists(copyBase + name) && !QFile::remove(copyBase + name))
            ok = false;
    for (const char* name : stringPoolFiles) {
        const QString staged = ownBaseDir + name + stagedSuffix;
        QFile::remove(staged);
        if (QFileInfo::exists(copyBase + name) && !renameFile(copyBase + name, staged))
            ok = false;
    }
    return ok;
}

bool adoptStagedStringPool(const QString& ownBaseDir, bool adopt)
{
    bool ok = true;
    for (const char* name : stringPoolFiles) {
        const QString own = ownBaseDir + name;
        const QString staged = own + stagedSuffix;
        if (!adopt) {
            QFile::remove(staged);
            continue;
        }
        // A change log of the old pool would be replayed onto the new one.
        if (QFileInfo::exists(staged))
            ok = renameFile(staged, own) && ok;
        else if (QFileInfo::exists(own))
            ok = QFile::remove(own) && ok;
    }
    return ok;
}
