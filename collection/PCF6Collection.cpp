/*
 * Extends the QELCF5 storage with accession numbers, a password digest in the metadata header,
 * error values, info references and two pools of texts. Opening runs the base class first and
 * loads the pools only when access is granted; closing writes the count header and the pools
 * before their state is cleared. The counter and the digest of an unprotected header are written
 * together, because such a header is recognised by a digest computed from its own counter. Writing
 * a station settles its accession number before the base class stores it, while overrides supply
 * the additional block parts and record fields.
 */
#include "collection/PCF6Collection.h"

#include "collection/CollectionPassword.h"
#include "collection/PStation.h"
#include "collection/RecordFiles.h"
#include "collection/StationRecords.h"
#include "util/UnalignedAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
using V = QELVariable;

// Record fields after the QELCF5 ones.
constexpr int errorBytesField = 20;
// Four bytes from here end at 28, which is cf6RecordHeaderSize; the sample counts of the data
// variables start right there.
constexpr int infoRefBytesField = 24;
// Records read at a time when the stored accession numbers are looked through.
constexpr int scanChunkRecords = 1024;

// Closes a C stream on every path out of a scope.
struct FileCloser
{
    FILE* file;
    ~FileCloser()
    {
        // A failed fopen leaves a null pointer here, and fclose must not be called with one.
        if (file)
            std::fclose(file);
    }
};

// The header fields after the format name, from the start of the file (a stream at 0).
template<typename File>
QEL::Status readHeaderFields(File&& file, const char* magic, int& stationCount, uint& nextNumber, QByteArray& digest)
{
    // Takes a FILE* as well as a PositionedFile, so that the header of a closed collection can be
    // examined too. The results are assigned only after a successful read; on failure the caller's
    // values stay as they were.
    MetaFileHeader header;
    const QEL::Status status = header.read(file, magic, MetaFileHeader::longSize, false);
    if (status != QEL::NoErr)
        return status;
    stationCount = header.stationCount;
    nextNumber = header.nextAccessionNumber;
    digest = header.digest;
    return QEL::NoErr;
}

// An unprotected header holds the digest of its own next number, so a digest that differs from it
// counts as a password's. With next number 7, passwordHashFor(7) means unprotected; the same
// digest left beside number 8 would read as protected. Whoever changes the number must therefore
// renew the digest as well.
bool isProtectedHeader(uint nextNumber, const QByteArray& digest)
{
    return !digestsEqual(digest, passwordHashFor(nextNumber));
}
} // namespace

PCF6Collection::PCF6Collection(const QString& path) : PCF5Collection(path)
{
    // The extra byte copies the terminating null. These members are set after the base constructor
    // has run, so they replace whatever it put there.
    std::memcpy(formatMagic, "QELCF6", magicSize + 1);
    metaHeaderSize = cf6MetaHeaderSize;
    recordHeaderBytes = cf6RecordHeaderSize;
    descriptionCodec = "UTF-8";
    setPoolPaths();
}

PCF6Collection::~PCF6Collection()
{
    // Must happen here and not be left to the base destructor: by then the pools are destroyed and
    // a virtual call would no longer reach this class's close().
    close();
}

void PCF6Collection::setPoolPaths()
{
    stringPool.setPoolFilePath(stringPoolFilePath());
    historyPool.setFilePaths(historyFilePath());
}

void PCF6Collection::savePools()
{
    stringPool.savePool();
    historyPool.saveHistory();
    // Every caller goes on to close, copy, move or replace the files.
    stringPool.releaseLog();
    historyPool.releaseLogs();
}

void PCF6Collection::close()
{
    // Before the counter and the digest are forgotten: the header takes them with the count.
    if (stateBits & Open)
        flushStationCount();
    // The pools are saved before they are cleared below, or their unsaved texts would be lost. A
    // collection that is not open skips the saving but still releases logs and empties the pools.
    if (stateBits & Open)
        savePools();
    stringPool.releaseLog();
    historyPool.releaseLogs();
    stringPool.clearPool();
    historyPool.textPool().clearPool();
    historyPool.clearList();
    storedPasswordHash.clear();
    passwordProtected = false;
    accessionCounter = 1;
    storedNumbersSeen = false;
    // Comes last because the steps above still test the Open bit. The digest and mode of the last
    // opening are kept on purpose of reopen(), which needs them after a close.
    PCF5Collection::close();
}

QEL::AccessMode PCF6Collection::reopen()
{
    // While open, the mode in force is asked for again; after a close it is the mode last granted.
    // Before a first successful opening that is still NoAccess.
    return open((stateBits & Open) ? grantedMode : openedMode, passwordHash);
}

QEL::Status PCF6Collection::readMetaDataHeader(PositionedFile& file, int& stationCount, uint& nextNumber,
                                               QByteArray& digest, bool& isProtected)
{
    QEL::Status status = QEL::CollReadErr;
    {
        QMutexLocker locker(&metaFileMutex);
        // The lock covers just the file access; comparing the digests afterwards works on the
        // caller's own copies. When the read fails, isProtected is not touched, so callers
        // initialise it.
        status = readHeaderFields(file, formatMagic, stationCount, nextNumber, digest);
    }
    if (status == QEL::NoErr)
        isProtected = isProtectedHeader(nextNumber, digest);
    return status;
}

bool PCF6Collection::acceptsPassword(const QByteArray& passwordDigest) const
{
    const QString path = baseDirPath + "metadata";
    // Without files there is no password yet; the opening itself decides.
    if (!QFileInfo::exists(path))
        return true;
    FileCloser file {std::fopen(QFile::encodeName(path).constData(), "rb")};
    int count = 0;
    uint number = 0;
    QByteArray digest;
    if (readHeaderFields(file.file, formatMagic, count, number, digest) != QEL::NoErr || count < 0)
        return false;
    // An unprotected collection takes whatever digest is offered; only a protected one compares it
    // with the stored one. An unreadable header or a negative count has already led to a refusal.
    return !isProtectedHeader(number, digest) || digestsEqual(passwordDigest, digest);
}

bool PCF6Collection::readOpenedMetaHeader(const QByteArray& passwordDigest)
{
    int count = 0;
    uint number = 0;
    QByteArray digest;
    bool isProtected = false;
    if (readMetaDataHeader(metaFile, count, number, digest, isProtected) != QEL::NoErr || !holdsRecords(count))
        return false;
    // All checks stand before the assignments below, so a refused opening leaves the count,
    // counter and password state of this object unchanged.
    if (isProtected && !digestsEqual(passwordDigest, digest))
        return false;
    nStations = count;
    // A stored 0 becomes 1, because writeData() treats 0 as "no number" and would otherwise hand
    // out a number that counts as missing.
    accessionCounter = std::max<uint32_t>(number, 1);
    storedPasswordHash = digest;
    passwordProtected = isProtected;
    recoverUncountedStations();
    return true;
}

QEL::AccessMode PCF6Collection::openCol(QEL::AccessMode mode, const QByteArray& passwordDigest)
{
    const QEL::AccessMode granted = PCF5Collection::openCol(mode, passwordDigest);
    // A refused opening ends here, before the remembered digest and mode are overwritten and
    // before the pools are touched.
    if (granted < QEL::ReadOnly)
        return granted;
    passwordHash = passwordDigest;
    openedMode = granted;
    storedNumbersSeen = false;
    // A read-only run replays the change logs in memory and leaves every pool file alone.
    const bool readOnly = granted != QEL::ReadWrite;
    setPoolPaths();
    // Both pools must know about read-only access before they load, since loading is what replays
    // the change logs.
    stringPool.setReadOnly(readOnly);
    historyPool.setReadOnly(readOnly);
    stringPool.loadPool();
    historyPool.loadHistory();
    return granted;
}

QEL::Status PCF6Collection::createMetaDataFile(const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return QEL::CollCreateErr;
    // The count goes to the file as exactly four bytes, so that the counter lands at
    // accessionNumberOffset: 6 bytes of format name + 4 = 10.
    const int32_t count = nStations;
    char fields[cf6MetaHeaderSize - accessionNumberOffset];
    QByteArray digest;
    const size_t n = accessionFields(fields, digest);
    const bool ok = RecordFiles::writeBytes(file, formatMagic, magicSize)
        && RecordFiles::writeBytes(file, &count, sizeof count) && RecordFiles::writeBytes(file, fields, n);
    if (ok && !passwordProtected)
        storedPasswordHash = digest;
    // fclose stands left of the && so that the stream is closed even after a failed write. Its
    // result counts too, because buffered bytes may reach the disk only now.
    return std::fclose(file) == 0 && ok ? QEL::NoErr : QEL::CollCreateErr;
}

// Returns 4 for a protected collection, so that a write of these bytes stops before the password
// digest in the file, and 24 for an unprotected one. In the protected case digest stays untouched,
// which is why callers copy it to storedPasswordHash only when there is no password.
size_t PCF6Collection::accessionFields(char* out, QByteArray& digest) const
{
    std::memcpy(out, &accessionCounter, sizeof accessionCounter);
    if (passwordProtected)
        return sizeof accessionCounter;
    // An unprotected header always holds the digest of its own number.
    digest = passwordHashFor(accessionCounter);
    std::memcpy(out + sizeof accessionCounter, digest.constData(), digestSize);
    return sizeof accessionCounter + digestSize;
}

bool PCF6Collection::writeNextAccessionNumber()
{
    char fields[cf6MetaHeaderSize - accessionNumberOffset];
    QByteArray digest;
    const size_t n = accessionFields(fields, digest);
    QMutexLocker locker(&metaFileMutex);
    // The in-memory digest follows only after a successful write, so that it keeps matching what
    // the header holds.
    if (!metaFile.writeAt(accessionNumberOffset, fields, n))
        return false;
    if (!passwordProtected)
        storedPasswordHash = digest;
    return true;
}

QEL::Status PCF6Collection::writeCountHeader()
{
    char header[cf6MetaHeaderSize - magicSize];
    const int32_t value = nStations;
    std::memcpy(header, &value, sizeof value);
    QByteArray digest;
    // Count and counter take 8 bytes; an unprotected header adds the 20 of the digest. The write
    // thus covers bytes 6 to 33, or 6 to 13 when a password digest has to stay in place.
    const size_t n = sizeof value + accessionFields(header + sizeof value, digest);
    QMutexLocker locker(&metaFileMutex);
    // One write, so that count, counter and digest never disagree after a crash.
    if (!metaFile.writeAt(magicSize, header, n))
        return QEL::CollWriteErr;
    if (!passwordProtected)
        storedPasswordHash = digest;
    return QEL::NoErr;
}

QEL::Status PCF6Collection::cutBackAppended(int count, unsigned historyLength)
{
    const QEL::Status status = PCF5Collection::cutBackAppended(count, historyLength);
    if (status != QEL::NoErr)
        return status;
    // The length is a number of pairs, as historyLength() reports it. The history is cut only
    // after the base class has succeeded, so a failure there leaves it whole.
    return historyPool.cutBack(historyLength) ? QEL::NoErr : QEL::CollWriteErr;
}

void PCF6Collection::finishImport(const QStringList& files, const QString& userName)
{
    // An import without files writes neither header nor pools.
    if (files.isEmpty())
        return;
    PCF5Collection::finishImport(files, userName);
    writeNextAccessionNumber();
    savePools();
}

bool PCF6Collection::changePassword(const QString& oldPassword, const QString& newPassword)
{
    // The old password is hashed and compared only when there is protection; otherwise its text is
    // ignored.
    if (passwordProtected && !digestsEqual(passwordHashFor(oldPassword), storedPasswordHash))
        return false;
    QMutexLocker locker(&metaFileMutex);
    if (!metaFile.isOpen() || grantedMode != QEL::ReadWrite)
        return false;
    // Removing a password means storing the digest of the current counter, the same mark that
    // isProtectedHeader() looks for. An empty new password therefore needs no separate flag in the
    // file.
    const QByteArray noPassword = passwordHashFor(accessionCounter);
    const QByteArray digest = newPassword.isEmpty() ? noPassword : passwordHashFor(newPassword);
    // The number goes with the digest, so that the no-password digest matches the header.
    char fields[sizeof accessionCounter + digestSize];
    std::memcpy(fields, &accessionCounter, sizeof accessionCounter);
    std::memcpy(fields + sizeof accessionCounter, digest.constData(), digestSize);
    if (!metaFile.writeAt(accessionNumberOffset, fields, sizeof fields))
        return false;
    // Updating passwordHash as well lets a later reopen() pass the new digest instead of the one
    // used for the opening.
    passwordHash = storedPasswordHash = digest;
    passwordProtected = !digestsEqual(digest, noPassword);
    return true;
}

bool PCF6Collection::isPasswordProtected() const
{
    // Reads the file instead of the member, so the answer does not depend on the collection being
    // open. A header that cannot be read gives false.
    FileCloser file {std::fopen(QFile::encodeName(baseDirPath + "metadata").constData(), "rb")};
    int count = 0;
    uint number = 0;
    QByteArray digest;
    return readHeaderFields(file.file, formatMagic, count, number, digest) == QEL::NoErr
        && isProtectedHeader(number, digest);
}

bool PCF6Collection::writePasswordHash(const QString& metadataPath, const QByteArray& digest)
{
    if (digest.size() != digestSize)
        return false;
    // Mode "rb+" changes bytes in place: it neither creates a missing file nor truncates an
    // existing one, so count and counter before the digest survive.
    FileCloser file {std::fopen(QFile::encodeName(metadataPath).constData(), "rb+")};
    // The flush brings write errors to light here, because FileCloser ignores the result of
    // fclose.
    return RecordFiles::seekTo(file.file, digestOffset)
        && RecordFiles::writeBytes(file.file, digest.constData(), digestSize) && std::fflush(file.file) == 0;
}

uint32_t PCF6Collection::nextAccessionNumber()
{
    // The stored records are looked through lazily, when a first new number is needed, so that
    // openings which hand out none are spared the scan.
    if (!storedNumbersSeen)
        raiseCounterToStoredNumbers();
    // The missing marker doubles as the end of the range: once the counter reaches it, it is
    // returned without being increased, so the counter cannot wrap round to numbers already given.
    if (accessionCounter == QEL::missUINT32)
        return QEL::missUINT32;
    return accessionCounter++;
}

void PCF6Collection::raiseCounterToStoredNumbers()
{
    const int a = metaVarID(V::METAACCESSIONNUMBER);
    if (!metaFile.isOpen() || a < 0 || a >= metaVars.size() || metaRecordSize <= 0)
        return;
    storedNumbersSeen = true;
    // Each data variable takes 5 bytes ahead of the metadata values, a 4-byte count and a 1-byte
    // indicator. With 3 data variables the values start at 28 + 15 = 43, and the loop then adds
    // the sizes of the variables before this one.
    int offset = recordHeaderBytes + 5 * dataVars.size();
    for (int j = 0; j < a; ++j)
        offset += metaVars[j]->valueByteSize();
    const QELVariable* var = metaVars[a];
    std::vector<char> buffer(static_cast<size_t>(scanChunkRecords) * static_cast<size_t>(metaRecordSize));
    QMutexLocker locker(&metaFileMutex);
    for (int first = 0; first < nStations; first += scanChunkRecords) {
        // The last chunk may be shorter: 2500 stations are read as 1024, 1024 and 452 records.
        const int k = std::min(scanChunkRecords, nStations - first);
        const size_t bytes = static_cast<size_t>(k) * static_cast<size_t>(metaRecordSize);
        if (!metaFile.readAt(metaHeaderSize + static_cast<int64_t>(first) * metaRecordSize, buffer.data(), bytes))
            return;
        for (int r = 0; r < k; ++r) {
            const double value = PStation::toDoubleValue(buffer.data() + r * metaRecordSize + offset, var);
            // The range test comes before the cast, which is undefined for values that do not fit.
            // Staying below the missing marker also means that adding 1 cannot overflow. With the
            // counter at 5, a stored 9 raises it to 10, while a stored 3 changes nothing.
            if (value >= 0 && value < QEL::missUINT32 && static_cast<uint32_t>(value) >= accessionCounter)
                accessionCounter = static_cast<uint32_t>(value) + 1;
        }
    }
}

QEL::Status PCF6Collection::writeData(int& id, PStation* station, bool checkMeta)
{
    if (!station || !station->metaDataPtr())
        return QEL::CollWriteErr;
    // The number is settled before the base class writes, so that it is part of the stored record.
    // With the counter at 10 and the stored numbers already looked through, a station holding 0
    // gets 10 and leaves 11; a station that brings 20 keeps it and leaves 21.
    if (QELVariable* var = metaVarOfType(V::METAACCESSIONNUMBER)) {
        // Numbers start at 1, so the 0 of a record image cleared for a new station counts as none.
        const QELVariable::SampleNumbers& facts = var->sampleNumbers();
        char* stored
            = facts.type == V::UNSIGNED_INTEGER ? station->metaValueArea().regionAddress(facts.id) : nullptr;
        if (stored) {
            // The usual field, read and set where it lies; its missing marker lies above every number.
            uint32_t number = loadUnaligned<uint32_t>(stored);
            if (number >= 1 && number < QEL::missUINT32) {
                if (number >= accessionCounter)
                    accessionCounter = number + 1;
            } else {
                number = nextAccessionNumber();
                storeUnaligned<uint32_t>(stored, number);
            }
            return PCF5Collection::writeData(id, station, checkMeta);
        }
        const double value = station->metaValue(var);
        // Written as a negated range so that NaN, for which every comparison is false, also counts
        // as no number.
        if (!(value >= 1 && value < QEL::missUINT32)) {
            station->setRawValue(var, 0, nextAccessionNumber(), QEL::missINT8);
        } else {
            const uint32_t number = static_cast<uint32_t>(value);
            if (number >= accessionCounter)
                accessionCounter = number + 1;
        }
    }
    return PCF5Collection::writeData(id, station, checkMeta);
}

int PCF6Collection::setMetaRecordByteSize()
{
    noteDataValueSizes();
    metaValueBytes = 0;
    for (const QELVariable* v : metaVars)
        metaValueBytes += static_cast<uint32_t>(v->valueByteSize());
    // The parts in order are header, counts and indicators, metadata values, and one byte for each
    // metadata variable plus one more. With 3 data variables and 10 metadata variables of 60 bytes
    // together this gives 28 + 15 + 60 + 10 + 1 = 114.
    metaRecordSize = cf6RecordHeaderSize + 5 * dataVars.size() + static_cast<int>(metaValueBytes) + metaVars.size() + 1;
    return metaRecordSize;
}

void PCF6Collection::setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsAt)
{
    if (!(stateBits & Loaded))
        loadCollectionFile();
    const int n = dataVars.size();
    countsOffset = cf6RecordHeaderSize;
    indicatorsAt = indicatorsOffset();
    // The two offsets are where the bytes behind the values begin and where the values themselves
    // begin. In a record of 114 bytes with 3 data and 10 metadata variables they are 103 and 43.
    // They depend on metaRecordSize, so any change to the record layout must be made in
    // setMetaRecordByteSize() too.
    if (stateBits & Loaded)
        allocStationMetaDataArea(values, flags, metaRecordSize - metaVars.size() - 1, cf6RecordHeaderSize + 5 * n);
}

int PCF6Collection::indicatorsOffset() const
{
    // The indicators follow the 4-byte counts: with 3 data variables they start at 28 + 12 = 40.
    return cf6RecordHeaderSize + 4 * dataVars.size();
}

uint32_t PCF6Collection::storedBlockBytes(const PStation* station) const
{
    return station->dataTotalByteSize();
}

QEL::Status PCF6Collection::blockPieces(PStation* station, std::vector<PositionedFile::Piece>& pieces)
{
    // Values and flags as in QELCF5, then error values and info references.
    const QEL::Status status = PCF5Collection::blockPieces(station, pieces);
    if (status != QEL::NoErr)
        return status;
    RMemArea* errors = nullptr;
    RMemArea* infos = nullptr;
    stationMemAreas(station, nullptr, nullptr, &errors, &infos);
    // A negative sample count is raised to 0 before the conversion, which would otherwise turn it
    // into a huge size.
    const size_t s = static_cast<size_t>(std::max(station->sampleCount(), 0));
    const struct
    {
        uint32_t total;
        RMemArea* area;
        bool errors;
    } parts[] = {{station->errorByteCount(), errors, true}, {station->infoRefByteCount(), infos, false}};
    // The order is part of the block format: the error values of all variables come first, then
    // all references. Variables without samples or without a region add nothing.
    for (const auto& part : parts) {
        if (part.total == 0)
            continue;
        for (const QELVariable* v : dataVars) {
            const char* bytes = part.area->regionAddress(v->varID());
            if (!bytes || station->dataCount(v) == 0)
                continue;
            // A region shorter than the samples would put foreign bytes into the block.
            const size_t n = part.errors ? s * static_cast<size_t>(v->valueByteSize()) : 4 * s;
            if (static_cast<size_t>(part.area->regionLength(v->varID())) < n)
                return QEL::CollWriteErr;
            pieces.push_back({bytes, n});
        }
    }
    return QEL::NoErr;
}

QEL::Status PCF6Collection::writeMetaData(int id, PStation* station, int64_t offset)
{
    char* record = stationMetaDataPtr(station);
    if (!record)
        return QEL::CollWriteErr;
    // Both counts are fetched before the base class call, since they are needed again afterwards
    // to restore the station.
    const uint32_t errorBytes = station->errorByteCount();
    const uint32_t infoBytes = station->infoRefByteCount();
    std::memcpy(record + errorBytesField, &errorBytes, sizeof errorBytes);
    std::memcpy(record + infoRefBytesField, &infoBytes, sizeof infoBytes);
    const QEL::Status status = PCF5Collection::writeMetaData(id, station, offset);
    // The QELCF5 part knows no error values or references and clears their counts.
    setDataRecordProperties(station, station->dataOffset(), station->qfByteCount(), station->valueByteCount(),
                            station->sampleCount(), errorBytes, infoBytes);
    return status;
}

QBitArray PCF6Collection::varsWith(bool errors, const int* stationIds, int n) const
{
    QBitArray bits(dataVars.size(), false);
    if (!stationIds || n <= 0 || !(stateBits & Open) || dataVars.isEmpty())
        return bits;
    // Reading records moves the file position, which is no visible state of the collection.
    PStation work(nullptr, const_cast<PCF6Collection*>(this));
    if (work.setupStorage(100) != QEL::NoErr)
        return bits;
    // Counts the variables not yet found, so the loop over the stations ends as soon as every bit
    // is set.
    int left = dataVars.size();
    for (int k = 0; k < n && left > 0; ++k) {
        // A station whose record cannot be read is passed over; the result then rests on the
        // remaining ones.
        if (work.readMetaData(stationIds[k]) != QEL::NoErr)
            continue;
        for (int i = 0; i < dataVars.size(); ++i) {
            const QELVariable* v = dataVars[i];
            if (bits.testBit(i) || work.dataCount(v) <= 0)
                continue;
            if (errors ? work.containsDataErrors(v) : work.containsDataInfos(v)) {
                bits.setBit(i);
                --left;
            }
        }
    }
    return bits;
}

QBitArray PCF6Collection::varsWithErrorValues(const int* stationIds, int n) const
{
    return varsWith(true, stationIds, n);
}

QBitArray PCF6Collection::varsWithInfoStrings(const int* stationIds, int n) const
{
    return varsWith(false, stationIds, n);
}

QString PCF6Collection::stringPoolString(uint32_t index) const
{
    return stringPool.stringAt(index);
}

uint32_t PCF6Collection::insertStringPoolString(const QString& text)
{
    // Texts of a closed collection would have no file to go to.
    if (!(stateBits & Open))
        return QEL::missUINT32;
    bool collision = false;
    const uint32_t index = stringPool.insert(text, &collision);
    // A reported collision is logged only with write access, but the index is returned either way.
    if (collision && grantedMode == QEL::ReadWrite)
        writeLogRecord("STRINGPOOLINSERT", QString(), stringPool.lastCollision());
    return index;
}

void PCF6Collection::updateStringPoolString(uint32_t index, const QString& text)
{
    if (stateBits & Open)
        stringPool.update(index, text);
}

uint32_t PCF6Collection::stringPoolStringIndex(const QString& text) const
{
    return stringPool.indexOf(text);
}

bool PCF6Collection::setPoolLogging(bool on)
{
    // Both results go into variables first: with the calls joined directly by ||, a true from the
    // first would keep the second pool from being switched.
    const bool pool = stringPool.setLogging(on);
    const bool history = historyPool.textPool().setLogging(on);
    return pool || history;
}

bool PCF6Collection::hasUnsavedPools() const
{
    // Changes count as unsaved only while logging is off. For the history, the logging state of
    // its text pool stands for the list of pairs as well.
    const bool pool = stringPool.isChanged() && !stringPool.isLogging();
    const RStringPool& texts = historyPool.textPool();
    const bool history = (historyPool.isChanged() || texts.isChanged()) && !texts.isLogging();
    return pool || history;
}

QStringList PCF6Collection::historyStrings(uint32_t accessionNumber) const
{
    return historyPool.stringsFor(accessionNumber);
}

uint32_t PCF6Collection::appendHistoryString(uint32_t accessionNumber, const QString& text)
{
    return (stateBits & Open) ? historyPool.append(accessionNumber, text) : QEL::missUINT32;
}

int PCF6Collection::appendHistoryStrings(uint32_t accessionNumber, const QStringList& texts)
{
    return (stateBits & Open) ? historyPool.append(accessionNumber, texts) : 0;
}

void PCF6Collection::appendHistoryStringIndex(uint32_t accessionNumber, uint32_t textIndex)
{
    if (stateBits & Open)
        historyPool.appendIndex(accessionNumber, textIndex);
}

bool PCF6Collection::copy(const QString& targetPath, QStringList& viewFiles, RProgress* progress)
{
    if (stateBits & Open)
        savePools();
    return PCF5Collection::copy(targetPath, viewFiles, progress);
}

bool PCF6Collection::rename(const QString& newPath, QString& viewFile, QStringList& viewFiles)
{
    // The logs held open would otherwise follow their files to the new place.
    stringPool.releaseLog();
    historyPool.releaseLogs();
    return PCF5Collection::rename(newPath, viewFile, viewFiles);
}

QEL::Status PCF6Collection::package(const QString& zipPath, RProgress* progress)
{
    if (stateBits & Open)
        savePools();
    return PCF5Collection::package(zipPath, progress);
}

bool PCF6Collection::useFilesFromColl(const QString& sourcePathName, const CBFunctor1wRet<QString, bool>& retry,
                                      bool withDescription)
{
    if (stateBits & Open)
        savePools();
    return PCF5Collection::useFilesFromColl(sourcePathName, retry, withDescription);
}

PCollectionFileSet PCF6Collection::declaredFileSet(const QString& path)
{
    using F = PCollectionFileSet;
    F set = PCF5Collection::declaredFileSet(path);
    if (set.isEmpty())
        return set;
    // The pools name their own files.
    RStringPool strings;
    strings.setPoolFilePath(set.dataDir() + "stringpool");
    RHistoryPool history;
    history.setFilePaths(set.dataDir() + "history");
    const struct
    {
        QStringList paths;
        F::TakeOverRule takeOver;
    } groups[] = {
        {{strings.poolFilePath(), strings.logFilePath()}, F::MovesIn},
        {{history.listFilePath(), history.logFilePath(), history.textPool().poolFilePath(),
          history.textPool().logFilePath()},
         F::Stays},
    };
    int group = 0;
    for (const auto& g : groups) {
        // The groups are numbered from 1, the string pool with its log being 1 and the four
        // history files 2.
        ++group;
        for (const QString& p : g.paths) {
            F::File file {p};
            file.group = group;
            file.takeOver = g.takeOver;
            set.addFile(file);
        }
    }
    return set;
}

bool PCF6Collection::prepareFilesFromColl(const QString& sourceBaseDir)
{
    // An open collection already holds the digest and the protection state in memory, so its
    // header need not be read.
    QByteArray digest = storedPasswordHash;
    bool isProtected = passwordProtected;
    if (!(stateBits & Open)) {
        // Closed, the header tells; without it the protection could be lost, so nothing is taken.
        FileCloser file {std::fopen(QFile::encodeName(baseDirPath + "metadata").constData(), "rb")};
        int count = 0;
        uint number = 0;
        if (readHeaderFields(file.file, formatMagic, count, number, digest) != QEL::NoErr)
            return false;
        isProtected = isProtectedHeader(number, digest);
    }
    // Without a password nothing is written, as the other file's digest belongs to its own
    // counter; replacing it with this collection's could make that file look protected.
    return !isProtected || writePasswordHash(sourceBaseDir + "metadata", digest);
}
