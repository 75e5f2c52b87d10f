#include "collops/CollectionRewrite.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"

#include "collection/PCF6Collection.h"
#include "collection/QELSampleFilter.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RFileType.h"
#include "util/RProgress.h"
#include "util/TextFiles.h"
#include "util/WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

using V = QELVariable;

namespace {
constexpr const char* conversionAction = "COLLECTION_CONVERSION";
// Exports of more stations report progress once per this many stations.
constexpr int exportProgressStep = 100;
constexpr int exportProgressMinimum = 300;

// Text meta variables of these kinds repeat the same texts over many stations and are pooled in QELCF6.
const V::VarType pooledMetaTypes[]
    = {V::METAEXTRACRUISEINFO, V::METAINVESTIGATOR, V::METACOMMENTSLINK, V::METACRUISEREPORTLINK};

// The rewritten description, records and blocks (with the string pool they refer to) in place of
// the own ones of the same format, as one group; the own come back when any step fails.
bool takeOverSameFormat(RCollection& coll, const QString& newPath, const CBFunctor1wRet<QString, bool>& askRetry)
{
    return coll.collection()->useFilesFromColl(collectionPathName(newPath), askRetry, true);
}

// The QELCF6 files in place of a QELCF5 collection's own; settings, info, views and the other
// companions of the data directory stay.
bool transferFromCf5(const QString& oldFile, const QString& oldBase, const QString& newPath, const QString& newBase)
{
    const PCollectionFileSet own = PCF6Collection::declaredFileSet(oldFile);
    if (!own.takeOver(PCF6Collection::declaredFileSet(newPath), true, {}, {}))
        return false;
    // An old inventory describes the old files.
    QFile::remove(oldBase + QStringLiteral("inventory"));
    appendRecordsFromFile(oldBase + QStringLiteral("logfile"), newBase + QStringLiteral("logfile"));
    RCollection::removeCollection(newPath, true);
    return true;
}

// The generic collection's log, info, settings and last view go into the new data directory,
// which then takes the collection's name; the generic files go only after everything is in place.
bool transferFromGeneric(const QString& oldFile, const QString& pathName, const QString& lastView,
                         const QString& newPath, const QString& newBase)
{
    const QString target = pathName + QStringLiteral(".qel");
    const QString targetBase = pathName + QStringLiteral(".Data/");
    // Another collection of the same name is never replaced.
    const auto samePath = [](const QString& a, const QString& b) {
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    };
    if ((QFileInfo::exists(target) && !samePath(target, newPath))
        || (QFileInfo::exists(targetBase) && !samePath(targetBase, newBase)))
        return false;

    const QString log = pathName + QStringLiteral(".log");
    const QString staged = newBase + QStringLiteral("logfile.part");
    QFile::remove(staged);
    if (QFileInfo::exists(log) ? !QFile::copy(log, staged) : !QFile(staged).open(QIODevice::WriteOnly))
        return false;
    if (!appendRecordsFromFile(staged, newBase + QStringLiteral("logfile"))
        || !renameFile(staged, newBase + QStringLiteral("logfile"))) {
        QFile::remove(staged);
        return false;
    }
    struct Companion
    {
        QString from;
        QString to;
    };
    const Companion companions[] = {
        {pathName + QStringLiteral(".info"), newBase + QStringLiteral("info")},
        {pathName + QStringLiteral(".settings"), newBase + QStringLiteral("settings")},
        {lastView, newBase + QStringLiteral("views/") + QFileInfo(lastView).fileName()},
    };
    QDir().mkpath(newBase + QStringLiteral("views"));
    for (const Companion& c : companions) {
        if (c.from.isEmpty() || !QFileInfo(c.from).isFile())
            continue;
        QFile::remove(c.to);
        if (!QFile::copy(c.from, c.to))
            return false;
    }
    if (!renameFile(newPath, target))
        return false;
    if (!renameDir(newBase, targetBase)) {
        renameFile(target, newPath);
        return false;
    }
    if (!lastView.isEmpty())
        QFile::remove(lastView);
    RCollection::removeCollection(oldFile, true);
    return true;
}

// Replaces the collection by its rewritten copy once every station was written; otherwise the
// copy goes and the collection stays as it was.
QEL::Status completeRewrite(RCollection& coll, QEL::Status status, const QString& newPath)
{
    if (status == QEL::NoErr) {
        status = coll.convertCollectionFileTransfer(newPath, {});
        if (status == QEL::NoErr) {
            coll.writeLogRecord(QLatin1String(conversionAction), QString());
            return QEL::NoErr;
        }
    }
    RCollection::removeCollection(newPath, true);
    return status == QEL::ImportProblems ? QEL::CollWriteErr : status;
}
} // namespace

QEL::Status RCollection::createCollection(QELCollectionInfo& info)
{
    if (QFileInfo::exists(filePath())) {
        const QEL::Status status = RCollection::removeCollection(filePath(), false);
        if (status != QEL::NoErr)
            return status;
    }
    const QEL::Status status = create(info.metaVars(), info.dataVars(), info.primaryVarID(), info.dataField(),
                                      info.dataType(), info.sampleQFSetID(), info.stationQFSetID());
    if (status != QEL::NoErr || info.keyVarAssocCount() == 0)
        return status;
    // Saved when released.
    RKeyVarInfo keys(settingsFilePath(), info.dataVarCount());
    const QELCollectionInfo::KeyVarMap assocs = info.keyVarAssocs();
    for (auto it = assocs.cbegin(); it != assocs.cend(); ++it)
        keys.setVarID(it.key(), it.value());
    return QEL::NoErr;
}

QEL::Status RCollection::exportAsCollection(const QString& path, QList<QELVariable*>& metaVars,
                                            QList<QELVariable*>& dataVars, int primaryVarIndex, int* stationIds,
                                            int count, bool keepAccessionNumbers, bool withLocalFiles, bool withHistory,
                                            const QString& historyText, bool addP35Contributors,
                                            QString* failure)
{
    if (!workStation)
        return QEL::CollOpenErr;
    // Creating the target would remove this collection first.
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(filePath()).absoluteFilePath())
        return QEL::BadParameter;
    if (!stationIds)
        count = stationCount();
    if (primaryVarIndex < 0)
        for (int i = 0; i < dataVars.size(); ++i)
            if (dataVars.at(i)->varID() == primaryVarID()) {
                primaryVarIndex = i;
                break;
            }

    QELCollectionInfo info = collectionInfo();
    info.clear();
    info.appendMetaVars(QELVarPtrList(metaVars).clone());
    info.appendDataVars(QELVarPtrList(dataVars).clone());
    info.setPrimaryVarID(std::max(primaryVarIndex, 0));
    const int p01 = info.metaVarIndexOf(V::METASDNP01CODES);
    if (addP35Contributors && p01 >= 0)
        if (QELVariable* p35
            = RMetaVarInfoSet(RMetaVarInfoSet::Optional).firstMetaVariableOf(V::METASDNP35CONTRIBUTORCODES))
            info.metaVarsPtr()->insert(p01 + 1, p35);

    RCollection target(path, QString(), nullptr);
    QEL::Status status = target.createCollection(info);
    if (status != QEL::NoErr)
        return status;
    status = target.open(QEL::ReadWrite);
    if (status != QEL::NoErr) {
        target.close();
        return status;
    }

    // A definition of fewer than two data variables got "Dummy" variables in front.
    QList<QELVariable*> dataMap = *info.dataVarsPtr();
    while (dataMap.size() < target.dataVarCount())
        dataMap.prepend(nullptr);

    RProgress* progress = count > exportProgressMinimum ? progressReporter : nullptr;
    const int level
        = progress ? progress->pushLevel(RProgress::ExportingStationData, count / exportProgressStep, 1) : 0;
    int written = 0;
    bool aborted = false;
    // The system's error of a station write the disk refused: the stations after it would fail alike.
    int writeError = 0;
    bool poolsLost = false;
    // Paths relative to the misc directory; a file referenced by many stations is copied once.
    QHash<QString, int> localFiles;
    {
        // A new collection, of use only once complete: as after an import, its pools are saved whole at the end,
        // not logged station by station.
        target.setPoolLogging(false);
        RStation station(&target, dfltStationCapacity);
        const RStationTransfer transfer(this, &target, info.metaVarsPtr(), &dataMap, keepAccessionNumbers,
                                        addP35Contributors);
        workStation->clear();
        workStation->setSampleFilter(QELSampleFilter());
        for (int i = 0; i < count; ++i) {
            if (progress && i % exportProgressStep == 0 && progress->increment(false)) {
                aborted = true;
                break;
            }
            const int id = stationIds ? stationIds[i] : i;
            // A station that cannot be read is not written as an empty one.
            QEL::Status stationStatus = workStation->readData(id);
            if (stationStatus == QEL::NoErr) {
                station.loadFrom(workStation, transfer);
                stationStatus = station.writeData(-1, true, true);
                if (stationStatus != QEL::NoErr)
                    writeError = target.collection()->lastWriteError();
            }
            if (writeError != 0)
                break;
            if (stationStatus != QEL::NoErr) {
                // Later stations take the next free ids; the refusal is kept with the new collection.
                target.writeLogRecord(
                    QStringLiteral("IMPORT"),
                    QStringLiteral("Station %1 not written (%2)").arg(id).arg(QEL::enumName(stationStatus)),
                    workStation->stationID() == id ? workStation : nullptr);
                continue;
            }
            ++written;
            if (withLocalFiles)
                station.localFileRefs(&localFiles, this);
            const uint32_t number = station.accessionNumber();
            if (number == QEL::missUINT32)
                continue;
            // The source's records and the text, in one call: two writes to the history's logs at most.
            QStringList history;
            if (withHistory && workStation->accessionNumber() != QEL::missUINT32)
                history = historyStrings(workStation->accessionNumber());
            if (!historyText.isEmpty())
                history << historyText;
            if (!history.isEmpty())
                target.appendHistoryStrings(number, history);
        }
        if (!localFiles.isEmpty() && writeError == 0)
            copyLocalFiles(&localFiles, miscDir(), target.miscDir());
        target.finishImport({QStringLiteral("%1 station(s) imported from %2 (%3)")
                                 .arg(written)
                                 .arg(filePath(), signature(true, true, true))},
                            QString());
        // Texts that did not reach the pools' files were in no change log either.
        poolsLost = target.hasUnsavedPools();
        target.setPoolLogging(true);
    }
    target.close();
    if (progress)
        progress->deleteLevel(level);
    if (aborted || poolsLost || writeError != 0) {
        RCollection::removeCollection(path, true);
        if (failure && writeError != 0)
            *failure = writeFailureReason(writeError);
        return aborted ? QEL::UserAbort : QEL::CollWriteErr;
    }
    return written == count ? QEL::NoErr : QEL::ImportProblems;
}

QEL::Status RCollection::convertCollection()
{
    const CollectionFormat f = format();
    if (f == NETCDF || f == QELCF6)
        return QEL::NoErr;
    if (!takeExclusiveAccess(*this))
        return QEL::CollReadOnly;
    const QString newPath = uniqueFileName(pathName() + QStringLiteral(".qel"));
    QList<QELVariable*> metas = qelcf6CompatibleMetaVars(true);
    QList<QELVariable*> datas = QELCollection::dataVarPtrList();
    QEL::Status status
        = exportAsCollection(newPath, metas, datas, -1, nullptr, 0, true, false, false, QString(), false);
    qDeleteAll(metas);
    status = completeRewrite(*this, status, newPath);
    setAccessLock(false);
    return status;
}

QList<QELVariable*> RCollection::qelcf6CompatibleMetaVars(bool keepIds) const
{
    QList<QELVariable*> vars;
    QELCollection::mandatoryMetaVars(&vars);
    int nextId = vars.size();
    for (const QELVariable* v : extendedMetaVarPtrList()) {
        QELVariable* clone = v->createClone();
        if (clone->valueType() == V::TEXT
            && std::find(std::begin(pooledMetaTypes), std::end(pooledMetaTypes), clone->type())
                != std::end(pooledMetaTypes))
            clone->setValueType(V::INDEXED_TEXT, 21);
        if (!keepIds)
            clone->setVarID(nextId++);
        vars.append(clone);
    }
    for (QELVariable* v : RMetaVarInfoSet::primaryVarMinMaxVars()) {
        v->setVarID(nextId++);
        vars.append(v);
    }
    return vars;
}

QEL::Status RCollection::convertCollectionFileTransfer(const QString& newPath,
                                                       const CBFunctor1wRet<QString, bool>& askRetry)
{
    if (!RFileType(newPath).isCollection())
        return QEL::CollCreateErr;
    const int own = format();
    const int incoming = QELCollection::storageFormat(newPath, QString());
    if (incoming != own && incoming != QELCF6)
        return QEL::CollCreateErr;
    const QEL::AccessMode mode = accessMode();
    const bool wasOpen = isOpen();
    const bool wasProtected = isPasswordProtected();
    close();
    const bool ok = incoming == own ? takeOverSameFormat(*this, newPath, askRetry) : transferFromGenericOrCf5(newPath);
    if (!wasOpen)
        return ok ? QEL::NoErr : QEL::CollCreateErr;

    // A failed transfer left the own files in place, so the collection opens as it was.
    QEL::Status opened = QEL::CollOpenErr;
    if (wasProtected) {
        // Opened with the digest of the last opening, as no password is at hand here.
        const QEL::AccessMode granted = collection()->reopen();
        if (granted >= QEL::ReadOnly && isOpen())
            allocMembers();
        opened = granted == QEL::ReadWrite ? QEL::NoErr
            : granted >= QEL::ReadOnly     ? QEL::CollReadOnly
                                           : QEL::CollOpenErr;
    } else {
        opened = open(mode);
    }
    if (!ok)
        return QEL::CollCreateErr;
    const bool reopened = opened == QEL::NoErr || (opened == QEL::CollReadOnly && mode != QEL::ReadWrite);
    return reopened ? QEL::NoErr : QEL::CollCreateErr;
}

QEL::Status RCollection::convertCollection(QList<QELVariable*>* metaVars, QList<QELVariable*>* dataVars,
                                           DataField dataField, DataType dataType, int primaryVarIndex, bool rewrite)
{
    if (!takeExclusiveAccess(*this))
        return QEL::CollReadOnly;
    const bool binary = redefinesInPlace();
    QEL::Status status = QEL::NoErr;
    if (!rewrite) {
        if (!binary) {
            status = QEL::CollFormatUnsupported;
        } else if (metaVars && metaVars->size() < metaVarCount()) {
            status = QEL::BadParameter;
        } else {
            // Ids are positions in the stored records and stay whatever the lists carry.
            const auto adopt = [](QELVariable* own, const QELVariable* other) {
                const int id = own->varID();
                own->setProperties(*other);
                own->setVarID(id);
            };
            if (metaVars)
                for (int i = 0, n = metaVarCount(); i < n; ++i)
                    adopt(metaVar(i), metaVars->at(i));
            if (dataVars)
                for (const QELVariable* v : *dataVars)
                    if (QELVariable* own = QELCollection::dataVar(v->varID()))
                        adopt(own, v);
            setGeneralProperties(dataField, dataType);
            status = collection()->writeCollectionFile();
        }
    } else if (format() != QELCF6) {
        status = QEL::CollFormatUnsupported;
    } else {
        // The rewritten description carries them; the own one changes with the take-over only,
        // so that a failed rewrite leaves it as it was.
        DataField oldField;
        DataType oldType;
        generalProperties(oldField, oldType);
        setGeneralProperties(dataField, dataType);
        QList<QELVariable*> metas = metaVars ? *metaVars : QList<QELVariable*>(metaVarPtrList());
        QList<QELVariable*> datas = dataVars ? *dataVars : QList<QELVariable*>(QELCollection::dataVarPtrList());
        const QString newPath = uniqueFileName(pathName() + QStringLiteral(".qel"));
        status = exportAsCollection(newPath, metas, datas, primaryVarIndex, nullptr, 0, true, false, false, QString(),
                                    false);
        status = completeRewrite(*this, status, newPath);
        if (status != QEL::NoErr)
            setGeneralProperties(oldField, oldType);
    }
    setAccessLock(false);
    return status;
}

bool RCollection::setGeneralProperties(DataField dataField, DataType dataType)
{
    // The netCDF emulation sets them up too; only the binary formats store them.
    return collection() && collection()->setDataFieldAndType(dataField, dataType);
}

bool RCollection::transferFromGenericOrCf5(const QString& newPath)
{
    const CollectionFormat own = format();
    if (!RFileType(newPath).isQelCf6Collection() || (own != QELGENERIC && own != QELCF5))
        return false;
    const QString oldFile = filePath();
    const QString oldBase = baseDir();
    const QString newBase = cf6DataDirectory(newPath);
    if (!QFileInfo(oldFile).isWritable() || !isWritableDir(oldBase) || !isWritableDir(newBase))
        return false;
    const QEL::AccessMode mode = accessMode();
    const bool wasOpen = isOpen();
    const QString lastView = own == QELGENERIC ? lastViewFile() : QString();
    const QString ownPathName = pathName();
    close();
    const bool ok = own == QELCF5 ? transferFromCf5(oldFile, oldBase, newPath, newBase)
                                  : transferFromGeneric(oldFile, ownPathName, lastView, newPath, newBase);
    if (ok)
        setCollection(new PCF6Collection(ownPathName + QStringLiteral(".qel")));
    if (wasOpen)
        open(mode);
    return ok;
}
