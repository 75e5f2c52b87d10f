#include "collops/CollectionRewrite.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"

#include "collection/PCollection.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "util/FilePaths.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"
#include "util/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <vector>

namespace {
constexpr const char* sortAction = "SORTCONDENSE";
constexpr const char* deleteAction = "DELETESTATION";
constexpr const char* sortWarning = "***WARNING*** Station ID values listed above may become invalid and now refer to "
                                    "a different station. Do not use station IDs above.";
constexpr const char* deleteWarning
    = "***WARNING*** Station ID values listed above may no longer be valid. Do not use station IDs above.";
// Deletions of fewer stations list them one by one in the log.
constexpr int listedDeletionMaximum = 9;
// Cruises of more stations report progress once per this many stations.
constexpr int cruiseProgressMinimum = 1000;
constexpr int cruiseProgressStep = 10;
// The cruise label is the first mandatory meta variable of every format.
constexpr int cruiseMetaVar = 0;

bool isBinaryFormat(CollectionFormat format)
{
    return format == QELCF5 || format == QELCF6;
}

qint64 sizeIf(bool wanted, const QString& path)
{
    return wanted ? QFileInfo(path).size() : 0;
}

// Appends the stations of coll to copy, cruise by cruise in the inventory's (ascending label) order
// and inside a cruise by station number; the number written. Only the id range of each cruise is
// read, so stations that the inventory does not place are left out and the counts differ.
int writeSorted(RCollection& coll, const QELCollectionInventory& inventory, RCollection& copy, bool& aborted)
{
    const int n = coll.stationCount();
    RStation reader(&coll, RCollection::dfltStationCapacity);
    RStation target(&copy, RCollection::dfltStationCapacity);
    const CruiseStore& cruises = inventory.cruiseMap();

    RProgress* progress = coll.progress();
    const int outer
        = progress && !cruises.isEmpty() ? progress->pushLevel(RProgress::SortingAndCondensing, cruises.size(), 1) : 0;
    int written = 0;
    std::vector<double> keys;
    std::vector<int> ids;
    std::vector<int> order;
    for (auto it = cruises.cbegin(); it != cruises.cend() && !aborted; ++it) {
        if (outer && progress->increment(false)) {
            aborted = true;
            break;
        }
        const QELCruiseInfo* cruise = it.value();
        if (!cruise)
            continue;
        const int first = std::max(cruise->minStationID(), 0);
        const int last = std::min(cruise->maxStationID(), n - 1);
        keys.clear();
        ids.clear();
        for (int id = first; id <= last; ++id) {
            // Stations of other cruises inside the range are passed over.
            if (reader.readMetaData(id) != QEL::NoErr || reader.metaStringValue(cruiseMetaVar) != it.key())
                continue;
            ids.push_back(id);
            keys.push_back(reader.stationLabelToInt(0));
        }
        const int k = int(ids.size());
        order.resize(k);
        indexx(k, keys.data(), order.data());
        const int inner = progress && k > cruiseProgressMinimum
            ? progress->pushLevel(RProgress::SortingAndCondensing, k / cruiseProgressStep, 1)
            : 0;
        for (int j = 0; j < k; ++j) {
            if (inner && j > 0 && j % cruiseProgressStep == 0 && progress->increment(false)) {
                aborted = true;
                break;
            }
            if (reader.readData(ids[order[j]]) != QEL::NoErr)
                continue;
            target.copy(&reader);
            if (target.writeData(-1, false, false) == QEL::NoErr)
                ++written;
        }
        if (inner)
            progress->deleteLevel(inner);
    }
    if (outer)
        progress->deleteLevel(outer);
    return written;
}
} // namespace

QEL::Status RCollection::sortCondense(const CBFunctor1wRet<QString, bool>& askRetry)
{
    // The order comes from the inventory's cruises.
    const RCollectionInventory* inventory = collectionInventory();
    if (!canWriteStations() || !isOpen() || !inventory || !inventory->isLoaded())
        return QEL::CollNotSorted;
    const int n = stationCount();
    if (n < 2)
        return QEL::NoErr;
    if (!takeExclusiveAccess(*this))
        return QEL::CollReadOnly;

    const QString copyPath = uniqueFileName(filePath());
    int written = 0;
    bool aborted = false;
    {
        // Same format as the collection, so that the storage can take the files over.
        RCollection copy(copyPath, QStringLiteral("New collection as: %1").arg(formatAsString()), nullptr);
        QELCollectionInfo info = collectionInfo();
        info.clearKeyVarAssocs();
        if (copy.createCollection(info) == QEL::NoErr && copy.open(QEL::ReadWrite) == QEL::NoErr) {
            written = writeSorted(*this, *inventory, copy, aborted);
            copy.finishImport(
                {QStringLiteral("%1 station(s) sorted from %2 (%3)").arg(n).arg(name(), signature(true, true, true))},
                QString());
        }
        copy.close();
    }
    setAccessLock(false);

    // The records were copied byte for byte and refer to the own pools, never to pools of the copy.
    const PCollectionFileSet copySet = collection()->fileSetAt(copyPath);
    for (const PCollectionFileSet::File& f : copySet.files())
        if (f.group > 0)
            QFile::remove(f.path);
    if (written == n && !aborted && collection()->useFilesFromColl(collectionPathName(copyPath), askRetry)) {
        writeLogRecord(QLatin1String(sortAction), keepsAccessionNumbers() ? QString() : QLatin1String(sortWarning));
        loadCollectionInventory(true, true);
        if (workStation)
            workStation->clear();
        return QEL::NoErr;
    }
    RCollection::removeCollection(copyPath, true);
    return aborted ? QEL::UserAbort : QEL::CollNotSorted;
}

int RCollection::deleteStations(const int* stationIds, int count, bool reloadInventory, bool writeLog,
                                const QString& comment)
{
    const int n = stationCount();
    bool usable = stationIds && count >= 1 && workStation && currentAccessMode() == QEL::ReadWrite;
    for (int i = 0; usable && i < count; ++i)
        usable = stationIds[i] >= 0 && stationIds[i] < n && (i == 0 || stationIds[i] > stationIds[i - 1]);
    if (!usable) {
        if (workStation)
            workStation->clear();
        return 0;
    }

    // The stations are named before they go; the ids of later ones change with the deletion.
    QStringList identifiers;
    if (writeLog && count <= listedDeletionMaximum)
        for (int i = 0; i < count; ++i) {
            workStation->readMetaData(stationIds[i]);
            identifiers.append(workStation->identifierString(keepsAccessionNumbers(), true));
        }
    const int deleted = collection()->deleteStations(stationIds, count);
    if (deleted > 0 && writeLog) {
        if (format() != QELCF6)
            writeLogRecord(QLatin1String(deleteAction), QLatin1String(deleteWarning));
        const QString text = count <= listedDeletionMaximum
            ? QStringLiteral("%1 station(s)={").arg(deleted) + identifiers.join(QLatin1Char(' ')) + QLatin1Char('}')
            : QStringLiteral("%1 station(s)\t%2").arg(deleted).arg(comment);
        writeLogRecord(QLatin1String(deleteAction), text);
    }
    if (deleted > 0 && reloadInventory)
        loadCollectionInventory(true, true);
    workStation->clear();
    return deleted;
}

QString RCollection::signature(bool withPath, bool withMetadata, bool withData) const
{
    QString text = withPath ? filePath() : name();
    if (!isBinaryFormat(format()))
        return text;
    if (withMetadata)
        text += QStringLiteral(" metadata (%1)").arg(fileSignature(baseDir() + QStringLiteral("metadata")));
    if (withData)
        text += QStringLiteral(" data (%1)").arg(fileSignature(baseDir() + QStringLiteral("data")));
    return text;
}

int64_t RCollection::fileSize(bool withMetadata, bool withData) const
{
    const CollectionFormat f = format();
    if (isBinaryFormat(f))
        return sizeIf(withMetadata, baseDir() + QStringLiteral("metadata"))
            + sizeIf(withData, baseDir() + QStringLiteral("data"));
    if (f == QELGENERIC)
        return sizeIf(withMetadata, pathName() + QStringLiteral(".hob"))
            + sizeIf(withData, pathName() + QStringLiteral(".dob"));
    return 0;
}
