#include "collection/PCF5Collection.h"

#include "collection/AccessLock.h"
#include "collection/PStation.h"
#include "collection/RecordFiles.h"
#include "collection/StationRecords.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "util/RProgress.h"
#include "util/System.h"
#include "util/TextFiles.h"
#include "util/UnalignedAccess.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>

namespace {
using V = QELVariable;

// Records moved at a time when a grown station leaves its place.
constexpr int moveBufferRecords = 100;

// The fields of one variable entry; the comment is last and may itself hold ";".
constexpr int fieldCount = 9;

// A stamp no saved layout had before, in any collection.
uint64_t newLayoutStamp()
{
    static std::atomic<uint64_t> last {0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Whether n bytes are equal, for the few dozen of a record's counts and indicators: words, the last one
// overlapping the one before, so that no byte is compared alone.
[[gnu::always_inline]] inline bool sameLayoutBytes(const char* a, const char* b, size_t n)
{
    if (n < 8)
        return sameBytes(a, b, n);
    uint64_t differ = loadUnaligned<uint64_t>(a + n - 8) ^ loadUnaligned<uint64_t>(b + n - 8);
    for (size_t i = 0; i + 8 <= n; i += 8)
        differ |= loadUnaligned<uint64_t>(a + i) ^ loadUnaligned<uint64_t>(b + i);
    return differ == 0;
}

QString positionKey(int position)
{
    return QString::number(position).rightJustified(4, QLatin1Char('0'));
}

int intField(const QStringList& fields, int i)
{
    bool ok = false;
    const int v = fields.value(i).trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

PCF5Collection::PCF5Collection(const QString& path)
{
    fileExtension = QStringLiteral(".qel");
    stateBits = Closed;
    setNamesAndPaths(path);
}

PCF5Collection::~PCF5Collection()
{
    close();
}

void PCF5Collection::setNamesAndPaths(const QString& path)
{
    const QFileInfo info(path);
    rootDirPath = info.absolutePath();
    if (!rootDirPath.endsWith('/'))
        rootDirPath += '/';
    collName = info.completeBaseName();
    if (!QFileInfo::exists(rootDirPath + collName + fileExtension))
        validateFileName(collName);
    baseDirPath = rootDirPath + collName + ".Data/";
}

QEL::Status PCF5Collection::create(const QList<QELVariable*>& metas, const QList<QELVariable*>& datas, int primaryIndex,
                                   QELCollection::DataField dataField, QELCollection::DataType dataType,
                                   QELQualityFlagSet::QFSetID sampleScheme, QELQualityFlagSet::QFSetID stationScheme)
{
    if (stateBits != Closed)
        return QEL::CollCreateErr;
    // A text of no bytes could not be read back: the description reader refuses it.
    for (const QList<QELVariable*>* list : {&metas, &datas})
        for (const QELVariable* v : *list)
            if (v && v->valueType() == V::TEXT && v->valueByteSize() < 1)
                return QEL::CollCreateErr;
    clearDefinition();
    field = dataField;
    kind = dataType;
    primaryVarID = primaryIndex;
    sampleQfs = sampleScheme;
    stationQfs = stationScheme;
    for (const QELVariable* v : metas)
        if (v)
            appendMetaVar(v->createClone());
    if (datas.size() < 2) {
        if (datas.isEmpty())
            appendDataVar(new V("Dummy1", "", V::BASIC, 2, V::FLOAT, 4, QELQualityFlagSet::QEL));
        dataVars.prepend(new V("Dummy", "", V::BASIC, 2, V::FLOAT, 4, QELQualityFlagSet::QEL));
        for (int i = 0; i < dataVars.size(); ++i)
            dataVars[i]->setVarID(i);
        primaryVarID = 0;
    }
    for (const QELVariable* v : datas) {
        if (!v)
            continue;
        QELVariable* copy = v->createClone();
        copy->setType(V::BASIC);
        appendDataVar(copy);
    }
    // The data files are laid out by the definition, so it is complete before they are made.
    setMetaRecordByteSize();
    QEL::Status status = createCollectionDir();
    if (status == QEL::NoErr)
        status = writeCollectionFile();
    if (status == QEL::NoErr)
        stateBits |= Loaded;
    return status;
}

QEL::Status PCF5Collection::createCollectionDir()
{
    createDataSubDirs(false);
    // A marker left by an earlier collection of this name would have the new one count its records.
    QFile::remove(uncountedMarkerPath());
    QEL::Status status = createDataFile(baseDirPath + "data");
    if (status != QEL::NoErr)
        return status;
    status = createMetaDataFile(baseDirPath + "metadata");
    if (status != QEL::NoErr) {
        QFile::remove(baseDirPath + "data");
        return status;
    }
    QFile::remove(logFilePath());
    writeLogRecord("CREATE", QString(), QString());
    return QEL::NoErr;
}

QEL::Status PCF5Collection::createDataFile(const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return QEL::CollCreateErr;
    const bool ok = RecordFiles::writeBytes(file, formatMagic, magicSize);
    return std::fclose(file) == 0 && ok ? QEL::NoErr : QEL::CollCreateErr;
}

QEL::Status PCF5Collection::createMetaDataFile(const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return QEL::CollCreateErr;
    const int32_t count = nStations;
    const bool ok
        = RecordFiles::writeBytes(file, formatMagic, magicSize) && RecordFiles::writeBytes(file, &count, sizeof count);
    return std::fclose(file) == 0 && ok ? QEL::NoErr : QEL::CollCreateErr;
}

void PCF5Collection::validateLabel(QString& label)
{
    label.replace(';', ',');
    label.replace('\t', ' ');
}

QEL::Status PCF5Collection::readCollectionFile(const char* codecName)
{
    const QString path = filePath();
    clearVarList(metaVars);
    clearVarList(dataVars);
    clearMetaVarIndex();
    if (!QFileInfo(path).isFile())
        return QEL::FileOpenErr;
    RConfig config(path, codecName, "General");
    const bool sameFormat = config.getEntry("CollectionFormat") == QLatin1String(formatMagic);
    field = QELCollection::dataFieldID(config.getEntry("DataField"));
    kind = QELCollection::dataTypeID(config.getEntry("DataType"));
    const int m = config.getIntEntry("NumberOfMetaVariables", -1);
    const int n = config.getIntEntry("NumberOfVariables", -1);
    primaryVarID = config.getIntEntry("PrimaryVariableIndex", 0) - 1;
    sampleQfs = QEL::enumValue(config.getEntry("SampleQualityFlagSchema"), QELQualityFlagSet::QEL);
    stationQfs = QEL::enumValue(config.getEntry("StationQualityFlagSchema"), QELQualityFlagSet::QEL);
    if (m < 0 || n < 0 || primaryVarID < 0)
        return QEL::CollReadErr;
    if (!sameFormat)
        return QEL::CollFormatUnsupported;

    metaValueBytes = 0;
    const auto refuse = [this]() {
        clearVarList(metaVars);
        clearVarList(dataVars);
        clearMetaVarIndex();
        return QEL::CollReadErr;
    };
    // The record must stay addressable with int offsets; counted wide so that no sum can overflow.
    int64_t recordBytes = maxRecordHeaderSize + 1 + int64_t(5) * n + m;
    if (recordBytes > INT_MAX)
        return QEL::CollReadErr;
    const struct
    {
        const char* group;
        int count;
        bool meta;
    } lists[] = {{"Meta Variables", m, true}, {"Variables", n, false}};
    for (const auto& list : lists) {
        config.setGroup(list.group);
        for (int pos = 1; pos <= list.count; ++pos) {
            QStringList fields = config.getNonEmptyEntry(positionKey(pos)).split(';');
            const QString comment = fields.mid(fieldCount - 1).join(';');
            // A data variable is a stored one whatever its entry says, as it is written back.
            const V::VarType type = list.meta ? QEL::enumValue(fields.value(7), V::METABASIC) : V::BASIC;
            // An unknown value type, or a text without room for its end byte, gives no layout.
            V::ValueType valueType = V::UNKNOWN;
            const int byteSize = intField(fields, 3);
            if (!QEL::lookUpEnum(fields.value(2), valueType) || (valueType == V::TEXT && byteSize < 1))
                return refuse();
            auto* var = new V(fields.value(0), fields.value(1), type, intField(fields, 4), valueType, byteSize,
                              QEL::enumValue(fields.value(6), QELQualityFlagSet::QEL));
            recordBytes += var->valueByteSize();
            if (recordBytes > INT_MAX) {
                delete var;
                return refuse();
            }
            var->setErrorVarID(intField(fields, 5) - 1);
            var->setComment(comment);
            if (list.meta) {
                appendMetaVar(var);
                metaValueBytes += static_cast<uint32_t>(var->valueByteSize());
            } else {
                appendDataVar(var);
            }
        }
    }
    return QEL::NoErr;
}

QEL::Status PCF5Collection::writeCollectionFile(const QString& path)
{
    const QString target = (path.isEmpty() ? pathName() : path) + fileExtension;
    RConfig config(target, descriptionCodec, "General");
    config.setEntry("CollectionFormat", formatMagic);
    config.setEntry("DataField", QELCollection::dataFieldName(field));
    config.setEntry("DataType", QELCollection::dataTypeName(kind));
    config.setEntry("NumberOfMetaVariables", metaVars.size());
    config.setEntry("NumberOfVariables", dataVars.size());
    config.setEntry("PrimaryVariableIndex", primaryVarID + 1);
    config.setEntry("SampleQualityFlagSchema", QEL::enumName(sampleQfs.setID()));
    config.setEntry("StationQualityFlagSchema", QEL::enumName(stationQfs.setID()));

    metaValueBytes = 0;
    const struct
    {
        const char* group;
        const QList<QELVariable*>* vars;
        bool meta;
    } lists[] = {{"Meta Variables", &metaVars, true}, {"Variables", &dataVars, false}};
    for (const auto& list : lists) {
        config.setGroup(list.group);
        for (int i = 0; i < list.vars->size(); ++i) {
            const QELVariable* v = list.vars->at(i);
            QString label = v->nameLabel();
            QString units = v->unitLabel();
            validateLabel(label);
            validateLabel(units);
            const QStringList fields = {label,
                                        units,
                                        QEL::enumName(v->valueType()),
                                        QString::number(v->valueByteSize()),
                                        QString::number(v->decimalCount()),
                                        QString::number(v->errorVarID() + 1),
                                        QEL::enumName(v->qfSet().setID()),
                                        list.meta ? QEL::enumName(v->type()) : QStringLiteral("BASIC"),
                                        v->commentLabel()};
            config.setEntry(positionKey(i + 1), fields.join(';'));
            if (list.meta)
                metaValueBytes += static_cast<uint32_t>(v->valueByteSize());
        }
    }
    const bool written = config.write();
    setMetaRecordByteSize();
    return written ? QEL::NoErr : QEL::CollWriteErr;
}

QEL::Status PCF5Collection::loadCollectionFile()
{
    if (stateBits & Loaded)
        return QEL::NoErr;
    clearDefinition();
    const QEL::Status status = readCollectionFile(descriptionCodec);
    if (status != QEL::NoErr) {
        clearDefinition();
        return status;
    }
    setMetaRecordByteSize();
    namePrimaryRangeVars();
    stateBits |= Loaded;
    return QEL::NoErr;
}

void PCF5Collection::noteDataValueSizes()
{
    dataValueSizes.resize(static_cast<size_t>(dataVars.size()));
    for (int i = 0; i < dataVars.size(); ++i)
        dataValueSizes[static_cast<size_t>(i)] = dataVars[i]->valueByteSize();
    blockRegionLengths.resize(4 * dataValueSizes.size());
    layoutKey.resize(dataValueSizes.size());
    layoutIndicatorsAt = indicatorsOffset();
    lastLayoutRecordBytes.resize((layoutIndicatorsAt < 0 ? 4 : 5) * dataValueSizes.size());
    lastLayoutRegions.resize(4 * dataValueSizes.size());
    lastLayoutKnown = false;
}

int PCF5Collection::setMetaRecordByteSize()
{
    noteDataValueSizes();
    metaValueBytes = 0;
    for (const QELVariable* v : metaVars)
        metaValueBytes += static_cast<uint32_t>(v->valueByteSize());
    metaRecordSize = recordHeaderSize + 4 * dataVars.size() + static_cast<int>(metaValueBytes) + metaVars.size() + 1;
    return metaRecordSize;
}

QEL::AccessMode PCF5Collection::fileSystemAccessMode() const
{
    const QFileInfo collFile(filePath());
    if (!collFile.isWritable())
        return QEL::ReadOnly;
    const QFileInfo base(baseDirPath);
    const QFileInfo meta(baseDirPath + "metadata");
    const QFileInfo data(baseDirPath + "data");
    if (!base.isWritable() || (meta.exists() && !meta.isWritable()))
        return QEL::ReadOnly;
    return data.exists() && !data.isWritable() ? QEL::ReadOnly : QEL::ReadWrite;
}

QEL::AccessMode PCF5Collection::getAccessMode()
{
    if (runID == QEL::missINT32)
        runID = AccessLock::randomInstanceID();
    if (!accessLock)
        accessLock = new AccessLock(baseDirPath, runID);
    return QEL::AccessMode(fileSystemAccessMode() & accessLock->getAccessModeFromAccessFile());
}

QEL::AccessMode PCF5Collection::open(QEL::AccessMode mode)
{
    return open(mode, QByteArray());
}

QEL::AccessMode PCF5Collection::open(QEL::AccessMode mode, const QByteArray& passwordDigest)
{
    if (stateBits & Open)
        return grantedMode;
    if (!QFileInfo(rootDirPath).isDir())
        return QEL::NoAccess;
    if (runID == QEL::missINT32)
        runID = AccessLock::randomInstanceID();
    if (!accessLock)
        accessLock = new AccessLock(baseDirPath, runID);
    if (!acceptsPassword(passwordDigest))
        return grantedMode = QEL::NoAccess;
    grantedMode = QEL::AccessMode(mode & fileSystemAccessMode());
    if (grantedMode < QEL::ReadOnly)
        return grantedMode;
    if (QFileInfo(baseDirPath).isDir()) {
        // Decided and recorded in one step so that two runs cannot both get write access.
        grantedMode = accessLock->grantAccessMode(grantedMode);
        if (grantedMode < QEL::ReadOnly)
            return grantedMode;
    }
    grantedMode = openCol(grantedMode, passwordDigest);
    if (grantedMode < QEL::ReadOnly)
        accessLock->closeLock();
    else
        openInventory();
    return grantedMode;
}

QEL::AccessMode PCF5Collection::openCol(QEL::AccessMode mode, const QByteArray& passwordDigest)
{
    grantedMode = mode;
    if (loadCollectionFile() != QEL::NoErr)
        return grantedMode = QEL::NoAccess;
    if (!QFileInfo(baseDirPath).isDir()) {
        if (createCollectionDir() != QEL::NoErr)
            return grantedMode = QEL::NoAccess;
        grantedMode = accessLock->grantAccessMode(grantedMode);
        if (grantedMode < QEL::ReadOnly)
            return grantedMode;
    }
    // Existing files open for update and are never truncated; missing ones are an error.
    const bool writable = grantedMode == QEL::ReadWrite;
    bool ok = dataFile.open(baseDirPath + "data", writable) && metaFile.open(baseDirPath + "metadata", writable);
    char magic[magicSize];
    ok = ok && dataFile.readAt(0, magic, magicSize) && std::memcmp(magic, formatMagic, magicSize) == 0;
    ok = ok && readOpenedMetaHeader(passwordDigest);
    if (!ok) {
        closeFiles();
        return grantedMode = QEL::NoAccess;
    }
    installAccessLock();
    stateBits |= Open;
    return grantedMode;
}

bool PCF5Collection::readOpenedMetaHeader(const QByteArray&)
{
    MetaFileHeader header;
    if (header.read(metaFile, formatMagic, metaHeaderSize, false) != QEL::NoErr || !holdsRecords(header.stationCount))
        return false;
    nStations = header.stationCount;
    recoverUncountedStations();
    return true;
}

bool PCF5Collection::holdsRecords(int64_t count) const
{
    // Everything sized by the count (inventory arrays, record reads) then stays within the file.
    return recordsFit(count, metaHeaderSize, metaRecordSize, metaFile.size());
}

void PCF5Collection::installAccessLock()
{
    if (!accessLock)
        accessLock = new AccessLock(baseDirPath, runID);
    accessLock->setAccessMode(grantedMode);
    accessFileStampKnown = false;
    if (!accessLockThread) {
        accessLockThread = new AccessLockThread(accessLock);
        accessLockThread->start(QThread::InheritPriority);
    }
}

void PCF5Collection::closeFiles()
{
    if (countDeferred && metaFile.isOpen())
        flushStationCount();
    countDeferred = false;
    dataFile.close();
    metaFile.close();
    dataFileBytes = 0;
    endOffsetStations = -1;
}

void PCF5Collection::close()
{
    if (stateBits < 2 && !accessLock)
        return;
    closeInventory();
    closeFiles();
    metaValueBytes = 0;
    metaRecordSize = 0;
    if (accessLock) {
        if (accessLockThread) {
            accessLockThread->stop();
            delete accessLockThread;
            accessLockThread = nullptr;
        }
        accessLock->closeLock();
        delete accessLock;
        accessLock = nullptr;
    }
    clearDefinition();
    grantedMode = QEL::NoAccess;
    stateBits = Closed;
}

QEL::AccessMode PCF5Collection::currentAccessMode() const
{
    if (grantedMode == QEL::ReadWrite && sharedWithOtherRuns())
        return QEL::ReadOnly;
    return grantedMode;
}

bool PCF5Collection::sharedWithOtherRuns() const
{
    if (!accessLock)
        return false;
    // Every change of the entries rewrites the file, and this run's own refresh does so at
    // intervals, so entries that only went stale are counted again soon enough.
    // A look costs a system call and appends come every few microseconds: a look less than a tenth of a second
    // ago still tells, unless this process has rewritten an access file since (another handle or lock of this run
    // opened or closed). A run that opens meanwhile sees at most that much more appended while it reads.
    const auto now = std::chrono::steady_clock::now();
    const uint64_t rewrites = AccessLock::rewritesInThisProcess();
    if (accessFileStampKnown && rewrites == accessFileRewrites && now - accessFileLook < accessLookInterval)
        return accessFileUsers > 1;
    accessFileLook = now;
    accessFileRewrites = rewrites;
    const AccessLock::FileStamp stamp = accessLock->fileStamp();
    if (!accessFileStampKnown || stamp != accessFileStamp) {
        accessFileUsers = accessLock->userCount();
        accessFileStamp = stamp;
        accessFileStampKnown = true;
    }
    return accessFileUsers > 1;
}

int PCF5Collection::userCount() const
{
    return accessLock ? accessLock->userCount() : 1;
}

bool PCF5Collection::setAccessLock(bool on)
{
    if (!(stateBits & Open) || grantedMode != QEL::ReadWrite || !accessLock || !accessLock->setAccessLock(on))
        return false;
    // Written at once: the refresh thread may take a while to run, and until then other runs would
    // still see the previous lock state.
    accessLock->writeAccessRecord();
    if (accessLockThread)
        accessLockThread->wakeUp();
    return true;
}

void PCF5Collection::setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset,
                                              int& indicatorsOffset)
{
    if (!(stateBits & Loaded))
        loadCollectionFile();
    countsOffset = recordHeaderSize;
    indicatorsOffset = -1;
    if (stateBits & Loaded)
        allocStationMetaDataArea(values, flags, metaRecordSize - metaVars.size() - 1,
                                 recordHeaderSize + 4 * dataVars.size());
}

QEL::Status PCF5Collection::readMetaDataCore(int id, char* values, char* flags)
{
    if (!metaFile.isOpen() || !values || metaRecordSize <= 0)
        return QEL::CollReadErr;
    const int m = metaVars.size();
    const size_t valueBytes = static_cast<size_t>(metaRecordSize - m - 1);
    const int64_t at = metaHeaderSize + static_cast<int64_t>(id) * metaRecordSize;
    // The record's values and flags lie one after the other: read together.
    const PositionedFile::Destination parts[] = {{values, valueBytes}, {flags, static_cast<size_t>(m + 1)}};
    // The file mutexes are never recursive: their inline lock spares a call per station.
    std::lock_guard<QBasicMutex> locker(metaFileMutex);
    if (!metaFile.readAt(at, parts, flags ? 2 : 1))
        return QEL::CollReadErr;
    return QEL::NoErr;
}

QEL::Status PCF5Collection::readRecordHeader(int id, char* header)
{
    if (!metaFile.isOpen() || id < 0)
        return QEL::CollReadErr;
    QMutexLocker locker(&metaFileMutex);
    const size_t n = static_cast<size_t>(recordHeaderBytes);
    if (!metaFile.readAt(metaHeaderSize + static_cast<int64_t>(id) * metaRecordSize, header, n))
        return QEL::CollReadErr;
    return QEL::NoErr;
}

QEL::Status PCF5Collection::appendOffset(int64_t& offset)
{
    if (endOffsetStations == nStations) {
        offset = endOffset;
        return QEL::NoErr;
    }
    offset = magicSize;
    if (nStations > 0) {
        char header[maxRecordHeaderSize];
        const QEL::Status status = readRecordHeader(nStations - 1, header);
        if (status != QEL::NoErr)
            return status;
        offset = nextByteOffsetFromMetaData(header);
    }
    endOffset = offset;
    endOffsetStations = nStations;
    return QEL::NoErr;
}

QEL::Status PCF5Collection::readMetaData(int id, PStation* station)
{
    if (!station)
        return QEL::CollReadErr;
    RMemArea* values = nullptr;
    RMemArea* flags = nullptr;
    stationMetaDataMemAreas(station, &values, &flags);
    // A station laid out for an earlier definition of shorter records would be written past its image.
    if (values->allocatedBytes() < metaRecordSize - metaVars.size() - 1 || flags->allocatedBytes() < metaVars.size() + 1)
        return QEL::CollReadErr;
    const QEL::Status status = readMetaDataCore(id, values->blockAddress(), flags->blockAddress());
    if (status != QEL::NoErr)
        return status;
    StationRecordHeader header;
    if (values->allocatedBytes() < recordHeaderBytes || !bulkRecordHeader(values->blockAddress(), header))
        return QEL::CollReadErr;
    setDataRecordProperties(station, header.dataOffset, header.qfByteCount, header.valueByteCount, header.sampleCount,
                            header.errorByteCount, header.infoRefByteCount);
    return QEL::NoErr;
}

QEL::Status PCF5Collection::readStation(int id, PStation* station, bool& recordRead)
{
    recordRead = false;
    RMemArea& values = station->metaValues;
    RMemArea& flags = station->metaFlagMem;
    // An image laid out for another definition: one too short for the record is not read into (readMetaData
    // refuses it), a longer one is read as before, cleared first.
    if (values.allocatedBytes() != metaRecordSize - metaVars.size() - 1 || flags.allocatedBytes() < metaVars.size() + 1
        || recordHeaderBytes < StationRecordHeader::shortSize || values.allocatedBytes() < recordHeaderBytes) {
        station->clear();
        const QEL::Status status = readMetaData(id, station);
        if (status != QEL::NoErr)
            return status;
        recordRead = true;
        return readData(station);
    }
    if (!metaFile.isOpen() || metaRecordSize <= 0)
        return QEL::CollReadErr;
    const int m = metaVars.size();
    {
        std::lock_guard<QBasicMutex> locker(metaFileMutex);
        if (!metaFile.readTwoAt(metaHeaderSize + static_cast<int64_t>(id) * metaRecordSize, values.blockAddress(),
                                static_cast<size_t>(metaRecordSize - m - 1), flags.blockAddress(),
                                static_cast<size_t>(m + 1)))
            return QEL::CollReadErr;
    }
    const char* record = values.blockAddress();
    const StationRecordHeader header
        = StationRecordHeader::fromNative(record, recordHeaderBytes >= StationRecordHeader::longSize);
    station->dataOffs = header.dataOffset;
    station->qfBytes = header.qfByteCount;
    station->valueBytes = header.valueByteCount;
    station->nSamples = header.sampleCount;
    station->errorBytes = header.errorByteCount;
    station->infoRefBytes = header.infoRefByteCount;
    recordRead = true;
    if (station->errorBytes == 0 && station->infoRefBytes == 0 && dataFile.isOpen()) {
        // Most stations are laid out as the last one read: their block goes straight into the areas as
        // readData would put it, without its general steps.
        const int64_t s = station->nSamples;
        const int64_t valueBytes = station->valueBytes;
        const int64_t flagBytes = station->qfBytes + s;
        const size_t n = dataValueSizes.size();
        std::lock_guard<QBasicMutex> locker(dataFileMutex);
        const int64_t* last = lastLayoutBytes;
        const char* countBytes = record + recordHeaderBytes;
        const char* lastBytes = lastLayoutRecordBytes.data();
        if (lastLayoutKnown && n > 0 && n == static_cast<size_t>(dataVars.size()) && s >= 0 && last[0] == s
            && last[1] == valueBytes && last[2] == flagBytes && last[3] == 0 && last[4] == 0
            && (layoutIndicatorsAt == recordHeaderBytes + static_cast<int>(4 * n)
                    ? sameLayoutBytes(countBytes, lastBytes, 5 * n)
                    : sameLayoutBytes(countBytes, lastBytes, 4 * n)
                        && (layoutIndicatorsAt < 0 || sameLayoutBytes(record + layoutIndicatorsAt, lastBytes + 4 * n, n)))
            && fitsWithin(station->dataOffs, valueBytes + flagBytes, dataFileBytes)) {
            const int64_t* saved = lastLayoutRegions.data();
            const int nVars = static_cast<int>(n);
            char* values = station->rawData.requestWithRegions(std::max(static_cast<int>(valueBytes), 1), saved, nVars,
                                                               lastLayoutEnds[0], lastLayoutStamp);
            char* flags = values ? station->qfDataMem.requestWithRegions(std::max(static_cast<int>(flagBytes), 1),
                                                                         saved + n, nVars, lastLayoutEnds[1],
                                                                         lastLayoutStamp)
                                 : nullptr;
            if (flags) {
                station->rawErrors.clear();
                station->infoRefs.clear();
                station->qfDataMem.place(-2, static_cast<int>(lastLayoutFlagOffset), static_cast<int>(s));
                return dataFile.readTwoAt(station->dataOffs, values, static_cast<size_t>(valueBytes), flags,
                                          static_cast<size_t>(flagBytes))
                    ? QEL::NoErr
                    : QEL::CollReadErr;
            }
        }
    }
    return PCF5Collection::readData(station);
}

int PCF5Collection::bulkRecordSize() const
{
    return metaFile.isOpen() && metaRecordSize >= recordHeaderBytes ? metaRecordSize : 0;
}

QEL::Status PCF5Collection::readBulkRecords(int first, int count, char* dest)
{
    if (!metaFile.isOpen() || !dest || metaRecordSize <= 0 || first < 0 || count < 0)
        return QEL::CollReadErr;
    QMutexLocker locker(&metaFileMutex);
    if (!metaFile.readAt(metaHeaderSize + static_cast<int64_t>(first) * metaRecordSize, dest,
                         static_cast<size_t>(count) * static_cast<size_t>(metaRecordSize)))
        return QEL::CollReadErr;
    return QEL::NoErr;
}

bool PCF5Collection::bulkRecordHeader(const char* record, StationRecordHeader& header) const
{
    // The record holds its whole header, in this machine's byte order: the fields are taken as they lie.
    bool withErrorsAndRefs = false;
    if (!record || !bulkRecordHeaderIsNative(withErrorsAndRefs))
        return false;
    header = StationRecordHeader::fromNative(record, withErrorsAndRefs);
    return true;
}

bool PCF5Collection::bulkRecordHeaderIsNative(bool& withErrorsAndRefs) const
{
    withErrorsAndRefs = recordHeaderBytes >= StationRecordHeader::longSize;
    return recordHeaderBytes >= StationRecordHeader::shortSize;
}

QEL::Status PCF5Collection::readData(PStation* station)
{
    if (!station || !dataFile.isOpen() || !station->metaDataPtr())
        return QEL::CollReadErr;
    RMemArea* raw = &station->rawData;
    RMemArea* qf = &station->qfDataMem;
    RMemArea* errors = &station->rawErrors;
    RMemArea* infos = &station->infoRefs;
    // Sizes come from the record, so they are counted wide and checked against the file first.
    const int64_t s = station->sampleCount();
    const int64_t valueBytes = station->valueByteCount();
    const int64_t flagBytes = station->qfByteCount() + s;
    const int64_t errorBytes = station->errorByteCount();
    const int64_t infoBytes = station->infoRefByteCount();
    if (s < 0 || valueBytes > INT_MAX || flagBytes > INT_MAX || errorBytes > INT_MAX || infoBytes > INT_MAX)
        return QEL::CollReadErr;

    const int nVars = dataVars.size();
    std::lock_guard<QBasicMutex> locker(dataFileMutex);
    if (dataValueSizes.size() != static_cast<size_t>(nVars))
        noteDataValueSizes();
    const char* record = station->metaDataPtr();
    const char* countBytes = record + recordHeaderBytes;
    const int indicatorsAt = layoutIndicatorsAt;
    const char* indicators = indicatorsAt < 0 ? nullptr : record + indicatorsAt;
    if (!blockInDataFile(station->dataOffset(), valueBytes + flagBytes + errorBytes + infoBytes))
        return QEL::CollReadErr;
    const size_t n = static_cast<size_t>(nVars);
    const int64_t layoutBytes[5] = {s, valueBytes, flagBytes, errorBytes, infoBytes};
    // The counts and indicators as they lie in the record, compared whole with the last station's: equal
    // bytes give equal regions, and most stations of a collection are alike.
    char* lastBytes = lastLayoutRecordBytes.data();
    const bool indicatorsFollow = indicators == countBytes + 4 * n;
    bool sameLayout = lastLayoutKnown && n > 0 && std::equal(layoutBytes, layoutBytes + 5, lastLayoutBytes);
    if (sameLayout && indicatorsFollow)
        sameLayout = sameBytes(countBytes, lastBytes, 5 * n);
    else if (sameLayout)
        sameLayout
            = sameBytes(countBytes, lastBytes, 4 * n) && (!indicators || sameBytes(indicators, lastBytes + 4 * n, n));
    int64_t* saved = lastLayoutRegions.data();
    const int64_t* ends = lastLayoutEnds;
    if (sameLayout && errorBytes == 0 && infoBytes == 0) {
        // The usual station: each area taken whole with its regions as the last station's, in one step.
        char* values
            = raw->requestWithRegions(std::max(static_cast<int>(valueBytes), 1), saved, nVars, ends[0], lastLayoutStamp);
        char* flags = values ? qf->requestWithRegions(std::max(static_cast<int>(flagBytes), 1), saved + n, nVars,
                                                      ends[1], lastLayoutStamp)
                             : nullptr;
        if (flags) {
            errors->clear();
            infos->clear();
            qf->place(-2, static_cast<int>(lastLayoutFlagOffset), static_cast<int>(s));
            return dataFile.readTwoAt(station->dataOffset(), values, static_cast<size_t>(valueBytes), flags,
                                      static_cast<size_t>(flagBytes))
                ? QEL::NoErr
                : QEL::CollReadErr;
        }
        sameLayout = false;
    }
    char* values = raw->request(std::max(static_cast<int>(valueBytes), 1));
    char* flags = qf->request(std::max(static_cast<int>(flagBytes), 1));
    char* errorValues = errorBytes > 0 ? errors->request(static_cast<int>(errorBytes)) : nullptr;
    char* refs = infoBytes > 0 ? infos->request(static_cast<int>(infoBytes)) : nullptr;
    if (!values || !flags || (errorBytes > 0 && !errorValues) || (infoBytes > 0 && !refs))
        return QEL::OutOfMemory;
    if (!errorValues)
        errors->clear();
    if (!refs)
        infos->clear();

    if (sameLayout && raw->restoreRegions(saved, nVars, ends[0]) && qf->restoreRegions(saved + n, nVars, ends[1])
        && (!errorValues || errors->restoreRegions(saved + 2 * n, nVars, ends[2]))
        && (!refs || infos->restoreRegions(saved + 3 * n, nVars, ends[3]))) {
        qf->place(-2, static_cast<int>(lastLayoutFlagOffset), static_cast<int>(s));
    } else {
        lastLayoutKnown = false;
        // Most stations have neither error values nor references: their variables need no indicator look.
        char anyIndicator = 0;
        char* key = layoutKey.data();
        for (int i = 0; i < nVars; ++i) {
            const char indicator = indicators ? indicators[i] & (dataErrorBit | dataInfoRefBit) : 0;
            anyIndicator |= indicator;
            key[i] = static_cast<char>((loadUnaligned<int32_t>(countBytes + 4 * static_cast<size_t>(i)) > 0 ? 4 : 0)
                                       | indicator);
        }
        // The regions of each kind lie one after another: their lengths first, then each kind placed at once.
        int* valueLengths = blockRegionLengths.data();
        int* flagLengths = valueLengths + nVars;
        int* errorLengths = flagLengths + nVars;
        int* infoLengths = errorLengths + nVars;
        int64_t valueOffset = 0, flagOffset = 0, errorOffset = 0, infoOffset = 0;
        for (int i = 0; i < nVars; ++i) {
            valueLengths[i] = flagLengths[i] = errorLengths[i] = infoLengths[i] = -1;
            if (!(key[i] & 4))
                continue;
            const int64_t bytes = s * dataValueSizes[static_cast<size_t>(i)];
            // A record that names more than its block holds is refused, not read past.
            if (valueOffset + bytes > valueBytes || flagOffset + s > flagBytes - s)
                return QEL::CollReadErr;
            valueLengths[i] = static_cast<int>(bytes);
            flagLengths[i] = static_cast<int>(s);
            valueOffset += bytes;
            flagOffset += s;
        }
        for (int i = 0; anyIndicator && i < nVars; ++i) {
            if (valueLengths[i] < 0)
                continue;
            const int64_t bytes = valueLengths[i];
            if (key[i] & dataErrorBit) {
                if (errorOffset + bytes > errorBytes)
                    return QEL::CollReadErr;
                errorLengths[i] = static_cast<int>(bytes);
                errorOffset += bytes;
            }
            if (key[i] & dataInfoRefBit) {
                if (infoOffset + 4 * s > infoBytes)
                    return QEL::CollReadErr;
                infoLengths[i] = static_cast<int>(4 * s);
                infoOffset += 4 * s;
            }
        }
        raw->placeSeries(valueLengths, nVars, 0);
        qf->placeSeries(flagLengths, nVars, 0);
        if (errorValues)
            errors->placeSeries(errorLengths, nVars, 0);
        if (refs)
            infos->placeSeries(infoLengths, nVars, 0);
        qf->place(-2, static_cast<int>(flagOffset), static_cast<int>(s));
        int64_t* savedEnds = lastLayoutEnds;
        if ((savedEnds[0] = raw->saveRegions(saved, nVars)) >= 0
            && (savedEnds[1] = qf->saveRegions(saved + n, nVars)) >= 0
            && (!errorValues || (savedEnds[2] = errors->saveRegions(saved + 2 * n, nVars)) >= 0)
            && (!refs || (savedEnds[3] = infos->saveRegions(saved + 3 * n, nVars)) >= 0)) {
            std::copy(layoutBytes, layoutBytes + 5, lastLayoutBytes);
            std::memcpy(lastBytes, countBytes, 4 * n);
            if (indicators)
                std::memcpy(lastBytes + 4 * n, indicators, n);
            lastLayoutFlagOffset = flagOffset;
            lastLayoutKnown = true;
            lastLayoutStamp = newLayoutStamp();
        }
    }

    // The block holds the values, flags, errors and info references one after the other: read together,
    // without the empty parts at its end.
    const PositionedFile::Destination parts[] = {{values, static_cast<size_t>(valueBytes)},
                                                 {flags, static_cast<size_t>(flagBytes)},
                                                 {errorValues, static_cast<size_t>(errorBytes)},
                                                 {refs, static_cast<size_t>(infoBytes)}};
    const int partCount = infoBytes > 0 ? 4 : errorBytes > 0 ? 3 : 2;
    if (!dataFile.readAt(station->dataOffset(), parts, partCount))
        return QEL::CollReadErr;
    return QEL::NoErr;
}

bool PCF5Collection::blockInDataFile(int64_t offset, int64_t n)
{
    if (fitsWithin(offset, n, dataFileBytes))
        return true;
    // The size is asked again only for a block beyond the one seen: the file grows by appends.
    dataFileBytes = dataFile.size();
    return fitsWithin(offset, n, dataFileBytes);
}

int PCF5Collection::indicatorsOffset() const
{
    return -1;
}

uint32_t PCF5Collection::dataTotalByteSizeFromMetaData(const char* record) const
{
    StationRecordHeader header;
    ByteCursor cursor(record, recordHeaderBytes);
    if (!record || !header.read(cursor, recordHeaderBytes >= StationRecordHeader::longSize))
        return 0;
    // Counted as the 32-bit sum the format stores.
    return static_cast<uint32_t>(header.blockSize());
}

int64_t PCF5Collection::nextByteOffsetFromMetaData(const char* record) const
{
    // Read once: a record long enough for the wide header holds the short one too.
    StationRecordHeader header;
    ByteCursor cursor(record, recordHeaderBytes);
    if (!record || !header.read(cursor, recordHeaderBytes >= StationRecordHeader::longSize))
        return 0;
    return header.dataOffset + static_cast<uint32_t>(header.blockSize());
}

QString PCF5Collection::stationTypeFromSampleCount(int count)
{
    return count <= 250 ? QStringLiteral("B") : QStringLiteral("C");
}

void PCF5Collection::setPrimaryRange(PStation* station)
{
    QELVariable* minVar = metaVarOfType(V::METAPRIMVARMIN);
    QELVariable* maxVar = metaVarOfType(V::METAPRIMVARMAX);
    const QELVariable* primary = primaryVar();
    if ((!minVar && !maxVar) || !primary)
        return;
    const double* values = station->data(primary, false);
    double lo = QEL::missDOUBLE, hi = QEL::largeDOUBLE;
    if (values)
        mimaex(station->sampleCount(), values, QEL::missDOUBLE, lo, hi);
    if (minVar)
        station->setRawValue(minVar, 0, lo, QEL::missINT8);
    if (maxVar)
        station->setRawValue(maxVar, 0, hi, QEL::missINT8);
}

void PCF5Collection::validateDate(PStation* station)
{
    QELVariable* hourVar = metaVarOfType(V::METAHOUR);
    QELVariable* minuteVar = metaVarOfType(V::METAMINUTE);
    if (!hourVar || !minuteVar || station->metaValue(hourVar) != 24 || station->metaValue(minuteVar) != 0)
        return;
    station->setRawValue(hourVar, 0, 0, QEL::missINT8);
    // Hour 24 is midnight at the end of the day: the date moves on by one day.
    QELVariable* yearVar = metaVarOfType(V::METAYEAR);
    QELVariable* monthVar = metaVarOfType(V::METAMONTH);
    QELVariable* dayVar = metaVarOfType(V::METADAY);
    if (!yearVar || !monthVar || !dayVar)
        return;
    const QDate date(static_cast<int>(station->metaValue(yearVar)), static_cast<int>(station->metaValue(monthVar)),
                     static_cast<int>(station->metaValue(dayVar)));
    if (!date.isValid())
        return;
    const QDate next = date.addDays(1);
    station->setRawValue(yearVar, 0, next.year(), QEL::missINT8);
    station->setRawValue(monthVar, 0, next.month(), QEL::missINT8);
    station->setRawValue(dayVar, 0, next.day(), QEL::missINT8);
}

bool PCF5Collection::checkMetaData(PStation* station)
{
    if (!station)
        return false;
    for (V::VarType type : {V::METACRUISE, V::METASTATION})
        if (QELVariable* v = metaVarOfType(type))
            if (station->metaStringValue(v).isEmpty())
                station->setStringValue(v, 0, "unknown", QEL::missINT8, false);
    if (QELVariable* v = metaVarOfType(V::METATYPE)) {
        const QString type = station->metaStringValue(v);
        if (type != "B" && type != "C")
            station->setStringValue(v, 0, stationTypeFromSampleCount(station->sampleCount()), QEL::missINT8, false);
    }
    validateDate(station);
    double lon = QEL::missDOUBLE, lat = QEL::missDOUBLE;
    if (QELVariable* v = metaVarOfType(V::METALONGITUDE)) {
        const double stored = station->metaValue(v);
        lon = stored;
        if (lon != QEL::missDOUBLE) {
            if (lon < 0)
                lon += 360;
            else if (lon > 360)
                lon -= 360;
            if (lon < 0 || lon > 360)
                lon = QEL::missDOUBLE;
        }
        if (lon != stored)
            station->setRawValue(v, 0, lon, QEL::missINT8);
    }
    if (QELVariable* v = metaVarOfType(V::METALATITUDE)) {
        lat = station->metaValue(v);
        if (lat != QEL::missDOUBLE && (lat < -90 || lat > 90)) {
            lat = QEL::missDOUBLE;
            station->setRawValue(v, 0, lat, QEL::missINT8);
        }
    }
    QELVariable* maxVar = metaVarOfType(V::METAPRIMVARMAX);
    if (maxVar && (kind == QELCollection::GeneralType || kind == QELCollection::Profiles)
        && !(station->metaValue(maxVar) > 0) && primaryVar()) {
        if (const double* values = station->data(primaryVar(), false)) {
            double lo, hi;
            if (mimaex(station->sampleCount(), values, QEL::missDOUBLE, lo, hi) > 0)
                station->setRawValue(maxVar, 0, hi, QEL::missINT8);
        }
    }
    return lon != QEL::missDOUBLE && lat != QEL::missDOUBLE;
}

QEL::Status PCF5Collection::writeData(int& id, PStation* station, bool checkMeta)
{
    if (!station || !metaFile.isOpen() || !dataFile.isOpen() || !station->metaDataPtr())
        return QEL::CollWriteErr;
    const bool isNew = id < 0 || id >= nStations;
    if (checkMeta && !checkMetaData(station))
        return QEL::InvalidStationData;
    setPrimaryRange(station);

    char header[maxRecordHeaderSize];
    int64_t offset = magicSize;
    QEL::Status status = QEL::NoErr;
    if (isNew) {
        id = nStations;
        if ((status = appendOffset(offset)) != QEL::NoErr)
            return status;
        if ((status = writeDataAndMetaData(id, station, offset)) != QEL::NoErr)
            return status;
        if ((status = countAppendedStation()) != QEL::NoErr)
            return status;
        // The record image just written holds its fields in this machine's order: taken where they lie.
        const char* record = stationMetaDataPtr(station);
        const StationRecordHeader written
            = record ? StationRecordHeader::fromNative(record, recordHeaderBytes >= StationRecordHeader::longSize)
                     : StationRecordHeader();
        endOffset = record ? written.dataOffset + static_cast<uint32_t>(written.blockSize()) : 0;
        endOffsetStations = nStations;
        return QEL::NoErr;
    }

    if ((status = readRecordHeader(id, header)) != QEL::NoErr)
        return status;
    // Only what the block holds counts: errors or info texts in memory that this format does not write must not move
    // a station whose samples stay as they were.
    if (storedBlockBytes(station) > dataTotalByteSizeFromMetaData(header)) {
        // The records move: an opening after a crash must not take half-moved ones for appended stations.
        if ((status = flushStationCount()) != QEL::NoErr)
            return status;
        char last[maxRecordHeaderSize];
        if ((status = readRecordHeader(nStations - 1, last)) != QEL::NoErr)
            return status;
        offset = nextByteOffsetFromMetaData(last);
        // The grown block goes to the end of "data"; its record then becomes the last one.
        if ((status = writeDataAndMetaData(-1, station, offset)) != QEL::NoErr)
            return status;
        const int64_t from = metaHeaderSize + static_cast<int64_t>(id + 1) * metaRecordSize;
        const int64_t length = static_cast<int64_t>(nStations - 1 - id) * metaRecordSize;
        if (length > 0) {
            const int bufferBytes = moveBufferRecords * metaRecordSize;
            if (workArea.allocatedBytes() < bufferBytes && !workArea.resize(bufferBytes, 0))
                return QEL::OutOfMemory;
            QMutexLocker locker(&metaFileMutex);
            endOffsetStations = -1;
            if (!metaFile.moveBlock(from, length, metaRecordSize, workArea.blockAddress(), workArea.allocatedBytes()))
                return QEL::CollWriteErr;
        }
        id = nStations - 1;
        return writeMetaData(id, station, offset);
    }
    if (id > 0) {
        char previous[maxRecordHeaderSize];
        if ((status = readRecordHeader(id - 1, previous)) != QEL::NoErr)
            return status;
        offset = nextByteOffsetFromMetaData(previous);
    }
    return writeDataAndMetaData(id, station, offset);
}

int PCF5Collection::lastWriteError() const
{
    // A block goes to "data" before its record goes to "metadata".
    return dataFile.writeError() != 0 ? dataFile.writeError() : metaFile.writeError();
}

uint32_t PCF5Collection::storedBlockBytes(const PStation* station) const
{
    return station->dataTotalByteSize() - station->errorByteCount() - station->infoRefByteCount();
}

QEL::Status PCF5Collection::blockPieces(PStation* station, std::vector<PositionedFile::Piece>& pieces)
{
    RMemArea* raw = nullptr;
    RMemArea* qf = nullptr;
    stationMemAreas(station, &raw, &qf);
    const size_t s = static_cast<size_t>(std::max(station->sampleCount(), 0));
    // A station without per-sample flags gets the default flag; asked for first, as the request may
    // move the flag area.
    if (qf->regionLength(-2) < static_cast<int>(s)) {
        char* sampleFlags = qf->request(-2, static_cast<int>(s));
        if (!sampleFlags) {
            pieces.clear();
            return QEL::OutOfMemory;
        }
        std::memset(sampleFlags, sampleQfs.defaultQfVal(false), s);
    }
    // One pass over the variables: the values go in as found, the flags after them. Each piece's two fields are
    // stored one by one into room made first: a piece made whole and then copied in is read back in one wide load
    // right after its two narrow stores, which the processor cannot forward, a stall for every piece.
    const size_t vars = std::max(static_cast<size_t>(dataVars.size()), station->countedVars.size());
    // The runs are laid out in room kept at its largest and then copied out: the list handed back, sized up
    // again for every station, would be filled with zeros first each time.
    if (blockRuns.size() < 2 * vars + 1)
        blockRuns.resize(2 * vars + 1);
    if (blockFlagParts.size() < vars)
        blockFlagParts.resize(vars);
    PositionedFile::Piece* out = blockRuns.data();
    PositionedFile::Piece* flagsOut = blockFlagParts.data();
    size_t n = 0, f = 0;
    // A piece that goes on where the one before ends joins it: a station's regions mostly lie one after another in
    // their areas in stored order, so the block goes as a few runs instead of two pieces a variable. Each list's
    // end is kept beside it, not read back from the piece just stored.
    const char* outEnd = nullptr;
    const char* flagsEnd = nullptr;
    const auto add = [](PositionedFile::Piece* at, size_t& k, const char*& end, const char* bytes, size_t size) {
        if (k > 0 && bytes == end) {
            at[k - 1].size += size;
        } else {
            at[k].bytes = bytes;
            at[k].size = size;
            ++k;
        }
        end = bytes + size;
    };
    const char* sampleFlags = qf->regionAddress(-2);
    const int sampleFlagBytes = qf->regionLength(-2);
    const int slotCount = dataVars.size();
    const std::vector<PStation::CountedVar>& countedVars = station->countedVars;
    static_assert(sizeof(PStation::CountedVar) == sizeof(int64_t), "a counted variable is kept as one int64");
    if (station->writingCounted) {
        // The same areas, regions and counted variables as the station laid out last: the same runs.
        LastRuns& last = lastRuns;
        if (last.known && last.samples == s && last.rawBlock == raw->blockAddress()
            && last.qfBlock == qf->blockAddress() && last.sampleFlags == sampleFlagBytes
            && last.rawSlots.size() == static_cast<size_t>(slotCount) && last.counted.size() == countedVars.size()
            && std::memcmp(last.counted.data(), countedVars.data(), sizeof(int64_t) * countedVars.size()) == 0
            && qf->sameRegions(last.qfSlots.data(), slotCount) && raw->sameRegions(last.rawSlots.data(), slotCount)
            && sampleFlags == qf->blockAddress() + last.sampleFlagsOffset) {
            pieces.assign(out, out + last.runs);
            return QEL::NoErr;
        }
        last.known = false;
        // The station was counted just before this write: the variables with values and their sizes are known.
        bool keeps = slotCount <= raw->directSlotCount() && slotCount <= qf->directSlotCount();
        for (const PStation::CountedVar& c : countedVars) {
            keeps &= c.id >= 0 && c.id < slotCount;
            if (const char* values = raw->regionAddress(c.id))
                add(out, n, outEnd, values, s * static_cast<size_t>(c.byteSize));
            if (const char* flags = qf->regionAddress(c.id))
                add(flagsOut, f, flagsEnd, flags, s);
        }
        if (keeps && sampleFlags && raw->blockAddress() && qf->blockAddress()) {
            last.rawSlots.resize(static_cast<size_t>(slotCount));
            last.qfSlots.resize(static_cast<size_t>(slotCount));
            last.counted.resize(countedVars.size());
            if (raw->saveRegions(last.rawSlots.data(), slotCount) >= 0
                && qf->saveRegions(last.qfSlots.data(), slotCount) >= 0) {
                std::memcpy(last.counted.data(), countedVars.data(), sizeof(int64_t) * countedVars.size());
                last.samples = s;
                last.rawBlock = raw->blockAddress();
                last.qfBlock = qf->blockAddress();
                last.sampleFlags = sampleFlagBytes;
                last.sampleFlagsOffset = sampleFlags - qf->blockAddress();
                last.pending = true;
            }
        }
    } else {
        lastRuns.known = false;
        const int32_t* counts = station->dataCounts;
        for (const QELVariable* v : dataVars) {
            const int id = v->varID();
            // The station's count as PStation::dataCount gives it, without its calls for every variable.
            const int count = station->countsAsStored && counts && id >= 0 && id < dataVars.size()
                ? loadUnaligned<int32_t>(reinterpret_cast<const char*>(counts) + 4 * static_cast<size_t>(id))
                : dataCount(id, counts);
            if (count == 0 || (count < 0 && station->extraDataCounts.value(id, 0) == 0))
                continue;
            if (const char* values = raw->regionAddress(id))
                add(out, n, outEnd, values, s * static_cast<size_t>(v->valueByteSize()));
            if (const char* flags = qf->regionAddress(id))
                add(flagsOut, f, flagsEnd, flags, s);
        }
    }
    for (size_t i = 0; i < f; ++i)
        add(out, n, outEnd, static_cast<const char*>(flagsOut[i].bytes), flagsOut[i].size);
    add(out, n, outEnd, sampleFlags, s);
    if (lastRuns.pending) {
        lastRuns.pending = false;
        lastRuns.runs = n;
        lastRuns.known = true;
    }
    pieces.assign(out, out + n);
    return QEL::NoErr;
}

QEL::Status PCF5Collection::writeDataAndMetaData(int id, PStation* station, int64_t offset)
{
    const QEL::Status status = blockPieces(station, blockParts);
    if (status != QEL::NoErr)
        return status;
    {
        // One gathered write; it has reached the system before the record that points to it is written.
        QMutexLocker locker(&dataFileMutex);
        if (!dataFile.writeAt(offset, blockParts.data(), static_cast<int>(blockParts.size())))
            return QEL::CollWriteErr;
    }
    // A negative id leaves the records alone; the caller writes the record once the block is safe.
    return id < 0 ? QEL::NoErr : writeMetaData(id, station, offset);
}

QEL::Status PCF5Collection::writeMetaData(int id, PStation* station)
{
    return station ? writeMetaData(id, station, station->dataOffset()) : QEL::CollWriteErr;
}

QEL::Status PCF5Collection::writeMetaData(int id, PStation* station, int64_t offset)
{
    char* record = stationMetaDataPtr(station);
    const char* flags = station ? station->metaFlags() : nullptr;
    if (!record || !flags || !metaFile.isOpen())
        return QEL::CollWriteErr;
    const uint32_t qfBytes = station->qfByteCount();
    const uint32_t valueBytes = station->valueByteCount();
    const int32_t s = station->sampleCount();
    std::memcpy(record, &offset, 8);
    std::memcpy(record + 8, &qfBytes, 4);
    std::memcpy(record + 12, &valueBytes, 4);
    std::memcpy(record + 16, &s, 4);
    setDataRecordProperties(station, offset, qfBytes, valueBytes, s, 0, 0);
    const int m = metaVars.size();
    const PositionedFile::Piece parts[] = {{record, static_cast<size_t>(metaRecordSize - m - 1)},
                                           {flags, static_cast<size_t>(m + 1)}};
    // Under the readers' lock, so that a read of another thread never sees half of it.
    QMutexLocker locker(&metaFileMutex);
    // A rewritten record may change where the counted blocks end.
    endOffsetStations = -1;
    if (!metaFile.writeAt(metaHeaderSize + static_cast<int64_t>(id) * metaRecordSize, parts, 2))
        return QEL::CollWriteErr;
    return QEL::NoErr;
}

QEL::Status PCF5Collection::writeStationCount(int count)
{
    // Uncounted stations are counted before a lower count leaves their records behind the count, where
    // the marker would have them counted again.
    if (countDeferred && count >= 0 && count < nStations) {
        const QEL::Status status = writeCountHeader();
        if (status != QEL::NoErr)
            return status;
    }
    if (count >= 0)
        nStations = count;
    const QEL::Status status = writeCountHeader();
    if (status == QEL::NoErr && countDeferred) {
        QFile::remove(uncountedMarkerPath());
        countDeferred = false;
    }
    return status;
}

QEL::Status PCF5Collection::writeCountHeader()
{
    QMutexLocker locker(&metaFileMutex);
    const int32_t value = nStations;
    return metaFile.writeAt(magicSize, &value, sizeof value) ? QEL::NoErr : QEL::CollWriteErr;
}

QEL::Status PCF5Collection::flushStationCount()
{
    return countDeferred ? writeStationCount(-1) : QEL::NoErr;
}

QEL::Status PCF5Collection::countAppendedStation()
{
    // The header write per station cost as much as the block's: the marker made once lets an opening
    // count the records instead, so that a crash still loses at most the station being written.
    if (!countDeferred) {
        // Records behind the new one (stations deleted from the end, an import cut back) may follow it block
        // after block: they go first, so that an opening counts only what this run appends.
        bool cut = false;
        if (defersStationCount()) {
            QMutexLocker locker(&metaFileMutex);
            cut = metaFile.resize(metaHeaderSize + (static_cast<int64_t>(nStations) + 1) * metaRecordSize);
        }
        QFile marker(uncountedMarkerPath());
        if (!cut || !marker.open(QIODevice::WriteOnly))
            return writeStationCount(nStations + 1);
        marker.close();
        countDeferred = true;
    }
    ++nStations;
    return QEL::NoErr;
}

void PCF5Collection::recoverUncountedStations()
{
    if (metaRecordSize <= 0 || !QFileInfo::exists(uncountedMarkerPath()))
        return;
    const int64_t metaBytes = metaFile.size();
    const int64_t dataBytes = dataFile.size();
    if (metaBytes < metaHeaderSize || dataBytes < magicSize)
        return;
    const int64_t held = std::min<int64_t>((metaBytes - metaHeaderSize) / metaRecordSize, INT_MAX);
    char record[maxRecordHeaderSize];
    int64_t end = magicSize;
    if (nStations > 0) {
        if (readRecordHeader(nStations - 1, record) != QEL::NoErr)
            return;
        end = nextByteOffsetFromMetaData(record);
    }
    int n = nStations;
    // Appended stations lie one after the other, each block right after the last; a record that does not
    // is one that deletions left behind the count.
    for (; n < held; ++n) {
        StationRecordHeader header;
        if (readRecordHeader(n, record) != QEL::NoErr || !bulkRecordHeader(record, header))
            break;
        const int64_t size = dataTotalByteSizeFromMetaData(record);
        if (header.dataOffset != end || header.sampleCount < 1 || !fitsWithin(end, size, dataBytes))
            break;
        end += size;
    }
    nStations = n;
    if (grantedMode == QEL::ReadWrite && writeCountHeader() == QEL::NoErr)
        QFile::remove(uncountedMarkerPath());
}

int PCF5Collection::deleteStations(const int* ids, int k)
{
    if (!ids || k < 1 || !metaFile.isOpen())
        return 0;
    for (int i = 0; i < k; ++i)
        if (ids[i] < 0 || ids[i] >= nStations || (i > 0 && ids[i] <= ids[i - 1]))
            return 0;
    if (workArea.allocatedBytes() < metaRecordSize && !workArea.resize(metaRecordSize, 0))
        return 0;
    if (flushStationCount() != QEL::NoErr)
        return 0;
    QMutexLocker locker(&metaFileMutex);
    endOffsetStations = -1;
    for (int i = 0; i < k; ++i) {
        const int firstKept = ids[i] + 1;
        const int end = i + 1 < k ? ids[i + 1] : nStations;
        const int64_t length = static_cast<int64_t>(end - firstKept) * metaRecordSize;
        if (length > 0
            && !metaFile.moveBlock(metaHeaderSize + static_cast<int64_t>(firstKept) * metaRecordSize, length,
                                   static_cast<int64_t>(i + 1) * metaRecordSize, workArea.blockAddress(),
                                   metaRecordSize))
            return 0;
    }
    locker.unlock();
    return writeStationCount(nStations - k) == QEL::NoErr ? k : 0;
}

int64_t PCF5Collection::sizeOfDataFile() const
{
    return QFileInfo(baseDirPath + "data").size();
}

QDateTime PCF5Collection::lastModified() const
{
    return std::max(QFileInfo(baseDirPath + "metadata").lastModified(), QFileInfo(baseDirPath + "data").lastModified());
}

namespace {

// Bookkeeping of one run or one machine, not collection data.
const char* const unpackagedNames[] = {".access", ".access.lock", ".DS_Store", "inventory"};
const char* const keptDataFiles[] = {"settings", "logfile", "info"};
const char* const copiedFolders[] = {"gobjects/", "misc/", "patches/", "views/"};

} // namespace

PCollectionFileSet PCF5Collection::declaredFileSet(const QString& path)
{
    using F = PCollectionFileSet;
    QString dir, base, ext;
    decomposePathEx(QFileInfo(path).absoluteFilePath(), dir, base, ext);
    if (base.isEmpty())
        return {};
    const QString dataDir = baseDirectory(QELCF5, dir, base);
    F set(dir, dir + base + ext, dataDir);
    for (const char* name : {"metadata", "data"}) {
        F::File records {dataDir + name};
        records.required = true;
        records.takeOver = F::MovesIn;
        set.addFile(records);
    }
    for (const char* name : keptDataFiles) {
        F::File kept {dataDir + name};
        kept.copy = F::KeptInTarget;
        kept.keptOnRemoval = true;
        set.addFile(kept);
    }
    // Copied with the records it tells about.
    set.addFile(F::File {dataDir + uncountedMarkerName});
    F::File inventory {dataDir + "inventory"};
    inventory.copy = F::KeptInTarget;
    set.addFile(inventory);
    for (const char* folder : copiedFolders)
        set.addFolder(dataDir + folder, QLatin1String(folder) == QLatin1String("misc/"));
    QStringList unpackaged;
    for (const char* name : unpackagedNames)
        unpackaged << QLatin1String(name);
    set.setUnpackagedNames(unpackaged);
    return set;
}

bool PCF5Collection::prepareFilesFromColl(const QString&)
{
    return true;
}

bool PCF5Collection::reopenFiles()
{
    const bool writable = grantedMode == QEL::ReadWrite;
    endOffsetStations = -1;
    if (dataFile.open(baseDirPath + "data", writable) && metaFile.open(baseDirPath + "metadata", writable))
        return true;
    closeFiles();
    stateBits &= ~Open;
    return false;
}

bool PCF5Collection::copy(const QString& targetPath, QStringList& viewFiles, RProgress* progress)
{
    QString dir, base, ext;
    decomposePathEx(targetPath, dir, base, ext);
    if (ext != fileExtension)
        return false;
    const PCollectionFileSet target = fileSetAt(targetPath);
    // The files are closed so that their buffers reach the disk.
    const bool wasOpen = stateBits & Open;
    if (wasOpen)
        closeFiles();
    const bool ok = fileSet().copyTo(target, progress);
    if (ok)
        generateFileList(target.dataDir() + "views/", "*.xview", true, viewFiles);
    if (wasOpen)
        reopenFiles();
    return ok;
}

bool PCF5Collection::rename(const QString& newPath, QString& viewFile, QStringList& viewFiles)
{
    QString dir, base, ext;
    decomposePathEx(newPath, dir, base, ext);
    if (ext != fileExtension)
        return false;
    const PCollectionFileSet target = fileSetAt(newPath);
    if (flushStationCount() != QEL::NoErr || !fileSet().renameTo(target))
        return false;
    if (!viewFile.isEmpty()) {
        QString viewDir, name;
        decomposePath(viewFile, viewDir, name);
        if (QDir::cleanPath(viewDir) == QDir::cleanPath(viewsDir()))
            viewFile = target.dataDir() + "views/" + name;
        else
            viewFiles << viewFile;
    }
    generateFileList(target.dataDir() + "views/", "*.xview", true, viewFiles);
    return true;
}

QEL::Status PCF5Collection::package(const QString& zipPath, RProgress* progress)
{
    if (flushStationCount() != QEL::NoErr)
        return QEL::CollWriteErr;
    return fileSet().package(zipPath, progress);
}

QEL::Status PCF5Collection::removeCollection(const QString& collectionPath, bool removeAll)
{
    QString dir, base, ext;
    decomposePathEx(collectionPath, dir, base, ext);
    if (base.isEmpty() || !ext.startsWith(".qel"))
        return QEL::UnknownFileTypeErr;
    return declaredFileSet(collectionPath).remove(removeAll);
}

bool PCF5Collection::useFilesFromColl(const QString& sourcePathName, const CBFunctor1wRet<QString, bool>& retry,
                                      bool withDescription)
{
    const PCollectionFileSet own = fileSet();
    const PCollectionFileSet source = fileSetAt(sourcePathName + fileExtension);
    if (!own.canTakeOver(source, withDescription) || !prepareFilesFromColl(source.dataDir()))
        return false;
    const bool wasOpen = stateBits & Open;
    const QEL::AccessMode mode = grantedMode;
    // A new description brings a new definition, which is read again on reopening.
    if (withDescription) {
        close();
    } else {
        closeFiles();
        stateBits &= ~Open;
    }
    const bool ok = own.takeOver(source, withDescription, {}, [this, &retry]() { return retry && retry(collName); });
    if (ok)
        source.remove(true);
    if (wasOpen) {
        grantedMode = mode;
        reopen();
    }
    return ok;
}
