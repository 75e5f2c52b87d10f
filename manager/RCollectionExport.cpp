#include "manager/RCollectionManager.h"

#include "collection/PCF6Collection.h"
#include "collection/PCollectionFileSet.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "manager/RExportCommand.h"
#include "maps/RMapWindow.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/TextFiles.h"
#include "util/TextRecords.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

const char* const recentGroup = "Recent";
const char* const exportDirKey = "ExportDir";
const char* const collectionFilter = "Collection Files (*.qel)";
const char* const warnCollDelete = "Collection  %1\nalready exists!\n\nProceed and delete the existing collection?";
const char* const inUseText = "Collection %1\nis in use!\n\nExport will be aborted.";
const char* const exportedText = "%1 station(s) exported from collection.";

bool collectionExists(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(PCollection::baseDirectory(QELCF6, QFileInfo(path).path() + '/',
                                                                          QFileInfo(path).completeBaseName()))
                                          .exists();
}

// The new collection is written under this name beside its target: a free one of both the
// description and the data directory.
QString stagedPath(const QString& target)
{
    QString dir, base, ext;
    decomposePathEx(target, dir, base, ext);
    const QString stem = dir + base + PCollectionFileSet::stagedSuffix;
    QString path = stem + ext;
    for (int n = 2; collectionExists(path); ++n)
        path = stem + QString::number(n) + ext;
    return path;
}

// The declared files of a collection at the path with the rules of a whole replacement: the
// records, pools, history and inventory of the new collection take the old one's place, its
// settings, log and info stay (as a collection replaced in place keeps them).
PCollectionFileSet replacementSet(const QString& path, const PCollectionFileSet& staged)
{
    const PCollectionFileSet declared = PCF6Collection::declaredFileSet(path);
    PCollectionFileSet set(declared.rootDir(), declared.descriptionPath(), declared.dataDir());
    for (int i = 0; i < declared.files().size(); ++i) {
        PCollectionFileSet::File file = declared.files().at(i);
        if (file.keptOnRemoval)
            file.takeOver = PCollectionFileSet::Stays;
        else if (file.group > 0 || QFileInfo::exists(staged.files().value(i).path))
            file.takeOver = PCollectionFileSet::MovesIn;
        else
            file.takeOver = PCollectionFileSet::Goes;
        set.addFile(file);
    }
    return set;
}

// The files below the staged collection's misc folder (linked files) go into the target's,
// keyed by their relative paths.
void moveInLinkedFiles(const QString& stagedMisc, const QString& targetMisc)
{
    QStringList files;
    if (QFileInfo(stagedMisc).isDir())
        generateFileList(stagedMisc, QStringLiteral("*"), true, files);
    QHash<QString, int> relative;
    for (const QString& f : files)
        relative.insert(relativePathFromAbsolute(f, stagedMisc), 1);
    RCollection::copyLocalFiles(&relative, stagedMisc, targetMisc);
}

QString withCollectionSuffix(const QString& path)
{
    return QFileInfo(path).suffix() == QLatin1String("qel") ? path : path + QStringLiteral(".qel");
}

} // namespace

QVector<int> RCollectionManager::validStationIds() const
{
    if (!currView || !currView->mapWin)
        return {};
    return currView->mapWin->validStations.stationIds;
}

bool RCollectionManager::exportTargetAccepted(const QString& target, const QString& title)
{
    RMainWindowServices* w = window();
    if (!collectionExists(target))
        return true;
    const QString shown = shortPath(target, 60, true);
    if (QELCollection::isInUse(target)) {
        messageBox(w, title, QString::fromLatin1(inUseText).arg(shown), QString(), RMainWindowServices::Warning);
        return false;
    }
    if (w->isBatchMode())
        return true;
    return yesNoQuery(w, title, QString::fromLatin1(warnCollDelete).arg(shown), nullptr, RMainWindowServices::Yes,
                      false)
        == RMainWindowServices::Yes;
}

void RCollectionManager::reportExportFailure(QEL::Status status, const QString& title, const QString& target,
                                             const QString& failure)
{
    if (failure.isEmpty())
        window()->errorMessageBox(status, title, target);
    else
        RExportCommand::reportFailed(window(), title, status, target, failure);
}

void RCollectionManager::rememberExportDir(const QString& target)
{
    QString dir, name;
    decomposePath(target, dir, name);
    RConfig settings(current->settingsFilePath(), nullptr, QLatin1String(recentGroup));
    settings.setEntry(QLatin1String(exportDirKey), dir);
}

QEL::Status RCollectionManager::exportStaged(const QString& target, QList<QELVariable*>& metaVars,
                                             QList<QELVariable*>& dataVars, QVector<int>& stationIds,
                                             bool withLocalFiles, const QString& historyText, bool addP35Contributors,
                                             QString* failure)
{
    if (!current)
        return QEL::CollOpenErr;
    const QString own = resolvedPath(current->filePath());
    if (own.isEmpty() || own == resolvedPath(target))
        return QEL::BadParameter;
    const QString staged = stagedPath(target);
    QEL::Status status = current->exportAsCollection(staged, metaVars, dataVars, -1, stationIds.data(),
                                                     stationIds.size(), false, withLocalFiles, true, historyText,
                                                     addP35Contributors, failure);
    // Refused stations are listed in the new collection's log; the others are all there.
    if (status != QEL::NoErr && status != QEL::ImportProblems) {
        RCollection::removeCollection(staged, true);
        // A collection that could not be made there: its folder tells why, when it does.
        if (failure && failure->isEmpty() && status == QEL::CollCreateErr)
            RExportCommand::canCreate(staged, failure);
        return status;
    }
    if (!collectionExists(target)) {
        RCollection moved(staged);
        QString viewPath;
        QStringList viewFiles;
        if (moved.rename(target, viewPath, viewFiles))
            return QEL::NoErr;
        RCollection::removeCollection(staged, true);
        return QEL::CollCreateErr;
    }
    const PCollectionFileSet source = PCF6Collection::declaredFileSet(staged);
    const PCollectionFileSet replaced = replacementSet(target, source);
    if (!replaced.takeOver(source, true, {}, {})) {
        RCollection::removeCollection(staged, true);
        return QEL::CollCreateErr;
    }
    // The old log goes on with the new collection's records.
    const QString targetData = replaced.dataDir();
    const QString stagedData = source.dataDir();
    appendRecordsFromFile(targetData + QStringLiteral("logfile"), stagedData + QStringLiteral("logfile"));
    moveInLinkedFiles(stagedData + QStringLiteral("misc/"), targetData + QStringLiteral("misc/"));
    RCollection::removeCollection(staged, true);
    return QEL::NoErr;
}

void RCollectionManager::exportAsCollection()
{
    if (!current || !currView)
        return;
    RMainWindowServices* w = window();
    const QString caption = QStringLiteral("Export to Collection");
    const QELVariable* primary = current->primaryVar();
    const QELQualityFlagSet::QFSetID primaryScheme = primary ? primary->qfSet().setID() : QELQualityFlagSet::QEL;

    QString startDir;
    {
        const RConfig settings(current->settingsFilePath(), nullptr, QLatin1String(recentGroup));
        startDir = settings.getFileEntry(QLatin1String(exportDirKey), current->rootDir());
    }
    QString path = QStringLiteral("data_from_") + current->name();
    if (!getFileNameDlg(w, caption, 3, QLatin1String(collectionFilter), startDir, path, true, QString()))
        return;
    const QString target = withCollectionSuffix(path);
    if (!exportTargetAccepted(target, caption))
        return;

    QList<int> chosenExtended;
    const QList<int> extended = current->extendedMetaVarIdList();
    if (!extended.isEmpty()) {
        chosenExtended = extended;
        if (!w->selectItems(QStringLiteral("Select Extended Metadata Variables for Export"),
                            current->metaVarLabels(extended, false, true), extended, &chosenExtended, -1))
            return;
    }
    QList<int> chosenData = current->dataVarIdList(true, false);
    if (!w->selectItems(QStringLiteral("Select Data Variables for Export"),
                        current->dataVarLabels(true, true, false, true), current->dataVarIdList(true, true),
                        &chosenData, -1))
        return;

    // The meta variables: the collection's own for QELCF6, else made for the purpose.
    const bool ownMetas = current->format() == QELCF6;
    QList<QELVariable*> metas = ownMetas ? QList<QELVariable*>(current->metaVarPtrList())
                                         : current->qelcf6CompatibleMetaVars(true);
    const QStringList chosenLabels = current->metaVarLabels(chosenExtended, false, false);
    for (int i = metas.size() - 1; i >= RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6); --i) {
        if (chosenLabels.contains(metas.at(i)->fullLabel(false, false), Qt::CaseSensitive))
            continue;
        QELVariable* removed = metas.takeAt(i);
        if (!ownMetas)
            delete removed;
    }
    QELVarPtrList datas;
    for (int id : chosenData) {
        const QELVariable* v = current->dataVar(id);
        if (!v)
            continue;
        QELVariable* copy = v->createClone();
        if (copy->isDerived())
            copy->setQFSet(primaryScheme);
        datas.append(copy);
    }

    QVector<int> ids = validStationIds();
    const QString history = logMessage(QStringLiteral("IMPORT (ADD)"),
                                       QStringLiteral("source: %1").arg(current->signature(true, true, true)),
                                       QString());
    QList<QELVariable*> dataList = datas;
    QString failure;
    const QEL::Status status = exportStaged(target, metas, dataList, ids, true, history, false, &failure);
    if (status != QEL::NoErr) {
        reportExportFailure(status, caption, target, failure);
    } else {
        messageBox(w, caption, QString::fromLatin1(exportedText).arg(ids.size()), shortPath(target, 90, true),
                   RMainWindowServices::Information);
        rememberExportDir(target);
    }
    datas.clear();
    if (!ownMetas)
        qDeleteAll(metas);
}

QString RCollectionManager::exportAsCollectionProc(const QString& title, const QString& action, const QString& prefix,
                                                   const QString& info1, const QString& info2,
                                                   const QList<QELVariable*>& metaVars, const QList<int>& dataVarIds)
{
    if (!current)
        return QString();
    RMainWindowServices* w = window();
    const bool batch = w->isBatchMode();
    QString target;
    if (batch) {
        target = current->rootDir() + prefix + current->name() + QStringLiteral(".qel");
    } else {
        QString path = prefix + current->name();
        if (!getFileNameDlg(w, title, 3, QLatin1String(collectionFilter), current->rootDir(), path, true, QString()))
            return QString();
        target = withCollectionSuffix(path);
    }
    if (!exportTargetAccepted(target, title))
        return QString();

    QList<QELVariable*> metas = metaVars;
    QList<QELVariable*> datas;
    for (int id : dataVarIds)
        if (QELVariable* v = current->dataVar(id))
            datas.append(v);
    QVector<int> ids = validStationIds();
    const QString history = logMessage(action, QStringLiteral("source: %1").arg(current->signature(true, true, true)),
                                       QString());
    QString failure;
    const QEL::Status status = exportStaged(target, metas, datas, ids, false, history, true, &failure);
    if (status != QEL::NoErr) {
        if (!batch)
            reportExportFailure(status, title, target, failure);
        return QString();
    }
    const QString infoFile = target.left(target.size() - 4) + QStringLiteral(".Data/info");
    appendRecords(infoFile, {info1, info2}, true);
    rememberExportDir(target);
    messageBox(w, title, QString::fromLatin1(exportedText).arg(ids.size()), shortPath(target, 90, true),
               RMainWindowServices::Information);
    return target;
}
