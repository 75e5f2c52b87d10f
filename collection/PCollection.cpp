/*
 * Gives a collection storage the behaviour it has before a format adds its own: ownership of the
 * variables and the inventory, companion file paths, logging, and refusals or empty answers for
 * station access, history and text pools. Variables enter through addMetaVar and addDataVar, where
 * the list position becomes the id, and counts, indicators and packed data regions are later
 * looked up by that same id. setupStationMetaDataArea lays out a record image and returns two
 * offsets; the count and indicator methods work on the arrays found there. The type index has to
 * change together with the meta variable list, as addMetaVar and clearDefinition do.
 */
#include "collection/PCollection.h"

QString PCollection::formatAsString(int format)
{
    switch (format) {
    case NETCDF:
        return QStringLiteral("NETCDF");
    case QELGENERIC:
        return QStringLiteral("QELGENERIC");
    case QELCF5:
        return QStringLiteral("QELCF5");
    case QELCF6:
        return QStringLiteral("QELCF6");
    default:
        return QStringLiteral("UNKNOWNFMT");
    }
}

// The name is appended without a separator, so "/d/" and "X" give "/d/X.Data/". QELGENERIC gets
// dir itself, which means its companion files lie beside those of other collections there.
QString PCollection::baseDirectory(int format, const QString& dir, const QString& name)
{
    switch (format) {
    case QELCF5:
    case QELCF6:
    case NETCDF:
        return dir + name + ".Data/";
    case QELGENERIC:
        return dir;
    default:
        return QString();
    }
}

#include "collection/DataValues.h"
#include "collection/PStation.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCollectionInventory.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/RMemArea.h"
#include "util/System.h"
#include "util/TextFiles.h"
#include "util/TextRecords.h"
#include "util/UnalignedAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {
constexpr char errorBit = PCollection::dataErrorBit;
constexpr char infoBit = PCollection::dataInfoRefBit;

// Ids at or beyond the stored count, such as those of derived variables, have no slot in a record
// image, so the count and indicator methods test here before they index.
bool storedVarID(int varID, int count)
{
    return varID >= 0 && varID < count;
}
} // namespace

// The derived format's part is already destroyed here, so virtual calls reach the base versions. A
// format whose inventory needs its own overrides has to call closeInventory before its destructor
// ends.
PCollection::~PCollection()
{
    closeInventory();
    clearVarList(metaVars);
    clearVarList(dataVars);
}

void PCollection::setCollectionInventory(QELCollectionInventory* collectionInventory)
{
    // Setting the current inventory again must change nothing; without this test it would be
    // deleted and its dangling pointer stored.
    if (collectionInventory == inventory)
        return;
    delete inventory;
    inventory = collectionInventory;
}

void PCollection::openInventory()
{
    // An inventory set beforehand by the application is kept, and a storage without a handle makes
    // none.
    if (!createInventoryOnOpen || inventory || !ownerHandle)
        return;
    inventory = new QELCollectionInventory(ownerHandle);
    // The member is assigned before loading, so collectionInventory() already returns the new
    // object while load runs.
    inventory->load();
}

void PCollection::closeInventory()
{
    // Deleted while the collection is still open, so that a changed inventory can be written.
    delete inventory;
    // Clearing the pointer makes a second close harmless and lets the next openInventory create a
    // new inventory.
    inventory = nullptr;
}

QEL::AccessMode PCollection::open(QEL::AccessMode, const QByteArray&)
{
    return (stateBits & Open) ? grantedMode : QEL::NoAccess;
}

QEL::Status PCollection::create(const QList<QELVariable*>&, const QList<QELVariable*>&, int, QELCollection::DataField,
                                QELCollection::DataType, QELQualityFlagSet::QFSetID, QELQualityFlagSet::QFSetID)
{
    return QEL::CollCreateErr;
}

bool PCollection::writeLogRecord(const QString& action, const QString& stationPart, const QString& text) const
{
    // A storage without data directory would otherwise log into the working directory.
    if (baseDirPath.isEmpty())
        return false;
    // The four-argument form of arg fills the places in one pass, so a "%1" inside the action or
    // user name is written as it stands.
    QString line = QString("%1\t%2@%3\t%4")
                       .arg(QDateTime::currentDateTime().toString(Qt::ISODate), userName(), hostName(), action);
    // An empty station part leaves no empty column: text is then the fourth tab-separated field
    // instead of the fifth.
    if (!stationPart.isEmpty())
        line += '\t' + stationPart;
    if (!text.isEmpty())
        line += '\t' + text;
    return appendRecord(logFilePath(), line);
}

int PCollection::metaVarID(QELVariable::VarType type) const
{
    // Unsigned arithmetic turns a type below METABASIC into a huge slot, so the single comparison
    // that follows rejects types on both sides of the slot range.
    const unsigned slot = static_cast<unsigned>(type) - static_cast<unsigned>(QELVariable::METABASIC);
    if (slot < metaTypeSlots) {
        const int index = metaVarIndexBySlot[slot];
        // Slots hold index + 1: the first variable is stored as 1 and returned as 0, while a slot
        // of 0 means no variable has this type.
        return index > 0 ? index - 1 : QEL::missINT32;
    }
    // The map holds the plain index, without the + 1 of the slots, because a missing key already
    // says there is none.
    const auto it = metaVarIndexByType.find(type);
    return it == metaVarIndexByType.end() ? QEL::missINT32 : it->second;
}

void PCollection::clearMetaVarIndex()
{
    metaVarIndexBySlot.fill(0);
    metaVarIndexByType.clear();
}

// Uses the virtual count and accessor, so an override that adds derived variables is followed here
// too. Null entries are skipped, so a position in the result need not equal the variable's id.
QELVarPtrList PCollection::dataVarPtrList() const
{
    QELVarPtrList list;
    for (int i = 0; i < dataVarCount(); ++i)
        if (QELVariable* v = dataVar(i))
            list.append(v);
    return list;
}

QELQualityFlagSet PCollection::shownQfSet(const QELVariable* var) const
{
    if (!var)
        return QELQualityFlagSet(QELQualityFlagSet::QEL);
    const QELVariable* primary = var->isDerived() ? primaryVar() : nullptr;
    // A primary variable that is itself derived has no stored scheme to lend, so the variable then
    // keeps its own. The same happens when there is no primary variable.
    return primary && !primary->isDerived() ? primary->qfSet() : var->qfSet();
}

char PCollection::shownQfValue(const QELVariable* var, char flag) const
{
    // Only flags of derived variables are mapped; a stored variable is shown in its own scheme, so
    // its flag passes through unchanged, as it does for a null variable.
    return var && var->isDerived() ? var->qfSet().mapTo(flag, shownQfSet(var)) : flag;
}

QELVarPtrList PCollection::metaVarPtrList() const
{
    QELVarPtrList list;
    for (int i = 0; i < metaVarCount(); ++i)
        if (QELVariable* v = metaVar(i))
            list.append(v);
    return list;
}

QELCollectionInfo PCollection::collectionInfo() const
{
    return QELCollectionInfo(metaVarPtrList().clone(), dataVarPtrList().clone(), primaryVarIndex(), {}, dataField(),
                             dataType(), sampleQfSet().setID(), stationQfSet().setID());
}

// After a result of -1 the pointer is no longer valid for the caller. Formats that build their own
// definition call addMetaVar directly and so bypass the keepsAppendedVars test.
int PCollection::appendMetaVar(QELVariable* var)
{
    if (var && keepsAppendedVars())
        return addMetaVar(var);
    delete var;
    return -1;
}

int PCollection::appendDataVar(QELVariable* var)
{
    if (var && keepsAppendedVars())
        return addDataVar(var);
    delete var;
    return -1;
}

// Needs a non-null variable. The index is read before the append, so id and list position agree;
// removing or reordering entries later would break that and the type index too.
int PCollection::addMetaVar(QELVariable* var)
{
    const int index = metaVars.size();
    var->setVarID(index);
    metaVars.append(var);
    const unsigned slot = static_cast<unsigned>(var->type()) - static_cast<unsigned>(QELVariable::METABASIC);
    // Both branches must match the way metaVarID reads them: index + 1 in a slot, the plain index
    // in the map.
    if (slot < metaTypeSlots)
        metaVarIndexBySlot[slot] = index + 1;
    else
        metaVarIndexByType[var->type()] = index;
    return index;
}

int PCollection::addDataVar(QELVariable* var)
{
    const int index = dataVars.size();
    var->setVarID(index);
    dataVars.append(var);
    return index;
}

void PCollection::clearVarList(QList<QELVariable*>& vars)
{
    // Each pointer leaves the list before its variable is deleted, so the list never holds a
    // deleted one.
    while (!vars.isEmpty())
        delete vars.takeLast();
}

void PCollection::clearDefinition()
{
    clearVarList(metaVars);
    clearVarList(dataVars);
    // Without this, metaVarID would go on returning positions in the emptied list. The primary
    // index, data field and data type are not reset here.
    clearMetaVarIndex();
    sampleQfs = QELQualityFlagSet::QEL;
    stationQfs = QELQualityFlagSet::QEL;
    nStations = 0;
}

// Copies the labels once, so it has to run after the primary and the range variables are in place,
// and again when the primary's name, units or decimals change. A primary labelled "Depth" gives
// "Min Depth" and "Max Depth".
void PCollection::namePrimaryRangeVars()
{
    const QELVariable* primary = primaryVar();
    if (!primary)
        return;
    const struct
    {
        QELVariable::VarType type;
        const char* prefix;
    } ranges[] = {{QELVariable::METAPRIMVARMIN, "Min "}, {QELVariable::METAPRIMVARMAX, "Max "}};
    for (const auto& r : ranges) {
        if (QELVariable* v = metaVarOfType(r.type)) {
            v->setName(r.prefix + primary->nameLabel());
            v->setUnits(primary->unitLabel());
            v->setDecimalCount(primary->decimalCount());
        }
    }
}

void PCollection::allocStationMetaDataArea(RMemArea& values, RMemArea& flags, int areaSize, int firstValueOffset)
{
    const int m = metaVars.size();
    // Only the start of the first value is tested against the area, so the caller chooses areaSize
    // to hold firstValueOffset plus the byte sizes of all meta variables.
    if (!(stateBits & Loaded) || (firstValueOffset >= areaSize && m > 0))
        return;
    values.resize(areaSize, m);
    flags.resize(m + 1, m);
    if (!values.blockAddress() || !flags.blockAddress())
        return;
    // Values are packed without padding: from offset 24, sizes 4 and 8 put the values at 24 and
    // 28. The flags have an area of their own, one byte per variable at its index.
    int offset = firstValueOffset;
    for (int i = 0; i < m; ++i) {
        const int n = metaVars[i]->valueByteSize();
        values.place(i, offset, n);
        offset += n;
        flags.place(i, i, 1);
    }
    // The extra byte allowed for by m + 1 becomes region -2, right behind the variable flags: with
    // 3 meta variables they take bytes 0 to 2 and this one byte 3.
    flags.place(-2, m, 1);
}

namespace {
const char* const dataSubDirs[][2] = {
    {"gobjects", "QEL gobjects files"}, {"misc", "QEL misc files"}, {"patches", "QEL patches files"},
    {"views", "QEL view files"},        {"web", "QEL web files"},
};
} // namespace

bool PCollection::createDataSubDirs(bool stopAtFailure) const
{
    bool made = true;
    for (const auto& sub : dataSubDirs) {
        const QString dir = baseDirPath + sub[0];
        // mkpath also succeeds for a directory that exists already, so completing a partly filled
        // data directory is no failure. The result speaks for the directories only, not for the
        // readme files.
        if (!QDir().mkpath(dir)) {
            made = false;
            if (stopAtFailure)
                return false;
        }
        appendRecord(dir + "/readme.txt", sub[1]);
    }
    return made;
}

bool PCollection::setDataFieldAndType(QELCollection::DataField dataField, QELCollection::DataType dataType)
{
    if (stateBits == 0)
        return false;
    // Compared before the assignments below, which would otherwise make the answer always false.
    const bool changed = field != dataField || kind != dataType;
    field = dataField;
    kind = dataType;
    return changed;
}

QDateTime PCollection::created() const
{
    if (collName.isEmpty())
        return QDateTime();
    const QFileInfo info(filePath());
    if (!info.exists())
        return QDateTime();
    // Not every file system records a birth time.
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

QDateTime PCollection::lastModified() const
{
    if (collName.isEmpty())
        return QDateTime();
    const QFileInfo info(filePath());
    return info.exists() ? info.lastModified() : QDateTime();
}

QEL::Status PCollection::cutBackAppended(int count, unsigned)
{
    // A negative count must be refused here, because writeStationCount takes it as "keep the
    // current one". With 10 stations, 8 and 10 are passed on while 11 gives BadParameter.
    if (count < 0 || count > stationCount())
        return QEL::BadParameter;
    return writeStationCount(count);
}

QStringList PCollection::historyStrings(uint32_t) const
{
    return QStringList();
}

uint32_t PCollection::appendHistoryString(uint32_t, const QString&)
{
    return QEL::missUINT32;
}

// A text that is refused does not stop the ones after it. A result below the number of texts says
// that some were not stored, but not which.
int PCollection::appendHistoryStrings(uint32_t accessionNumber, const QStringList& texts)
{
    int stored = 0;
    for (const QString& text : texts)
        if (appendHistoryString(accessionNumber, text) != QEL::missUINT32)
            ++stored;
    return stored;
}

void PCollection::appendHistoryStringIndex(uint32_t, uint32_t) { }

QBitArray PCollection::varsWithErrorValues(const int*, int) const
{
    return QBitArray(dataVarCount(), false);
}

QBitArray PCollection::varsWithInfoStrings(const int*, int) const
{
    return QBitArray(dataVarCount(), false);
}

namespace {
const char* recentGroup = "Recent";
const char* viewKey = "View";
} // namespace

QString PCollection::lastViewFile() const
{
    const QString settings = settingsFilePath();
    if (settings.isEmpty() || !QFileInfo::exists(settings))
        return QString();
    const RConfig config(settings, nullptr, recentGroup);
    // Turns backslashes into slashes, so that an entry written with Windows separators resolves
    // against viewsDir() on other systems as well.
    const QString entry = config.getEntry(viewKey).replace('\\', '/');
    return entry.isEmpty() ? QString() : absolutePathFromRelative(entry, viewsDir());
}

bool PCollection::rememberViewFile(const QString& path) const
{
    // A storage without data directory would otherwise write into the working directory.
    const QString settings = settingsFilePath();
    if (settings.isEmpty())
        return false;
    RConfig config(settings, nullptr, recentGroup);
    config.setEntry(viewKey, path.isEmpty() ? QString() : relativePathFromAbsolute(path, viewsDir()));
    return config.write();
}

void PCollection::setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsOffset)
{
    const int metaCount = metaVarCount();
    const int dataVars = dataVarCount();
    int recordBytes = 0;
    for (int i = 0; i < metaCount; ++i)
        if (const QELVariable* v = metaVar(i))
            recordBytes += v->valueByteSize();
    countsOffset = recordBytes;
    // Each count takes 4 bytes. Meta values of 4 and 8 bytes with 3 data variables put the counts
    // at 12 and the indicators at 24, and the record is 27 bytes long.
    indicatorsOffset = recordBytes + 4 * dataVars;
    recordBytes = indicatorsOffset + dataVars;

    values.resize(recordBytes, metaCount);
    flags.resize(metaCount + 1, metaCount);
    // Both offsets are set by now, so the caller gets them even without meta variables or when an
    // area could not be allocated.
    if (metaCount == 0 || !values.blockAddress() || !flags.blockAddress())
        return;
    int offset = 0;
    for (int i = 0; i < metaCount; ++i) {
        const QELVariable* v = metaVar(i);
        const int n = v ? v->valueByteSize() : 0;
        // A null or zero-sized meta variable gets no value region but still its flag byte, so the
        // flag positions stay equal to the indexes.
        if (n > 0)
            values.place(i, offset, n);
        offset += n;
        flags.place(i, i, 1);
    }
    flags.place(-2, metaCount, 1);
}

QEL::Status PCollection::readBulkRecords(int, int, char*)
{
    return QEL::NotImplemented;
}

bool PCollection::bulkRecordHeader(const char*, StationRecordHeader&) const
{
    return false;
}

QEL::Status PCollection::readMetaData(int, PStation*)
{
    return QEL::NotImplemented;
}

QEL::Status PCollection::readData(PStation*)
{
    return QEL::NotImplemented;
}

QEL::Status PCollection::readStation(int, PStation*, bool& recordRead)
{
    // Set on the failure path too: false tells the caller that the record itself did not come in,
    // rather than only its data block.
    recordRead = false;
    return QEL::NotImplemented;
}

QEL::Status PCollection::writeData(int&, PStation*, bool)
{
    return QEL::NotImplemented;
}

QEL::Status PCollection::writeMetaData(int, PStation*)
{
    return QEL::NotImplemented;
}

// The counts lie inside a packed record image, at any alignment.
int PCollection::dataCount(int varID, const int32_t* counts) const
{
    // The address is formed in bytes, 4 per id, and loaded unaligned, since reading through the
    // int32_t pointer would require an alignment the record image does not promise.
    return counts && storedVarID(varID, dataVarCount())
        ? loadUnaligned<int32_t>(reinterpret_cast<const char*>(counts) + 4 * static_cast<size_t>(varID))
        : -1;
}

void PCollection::dataCountsOf(const int32_t* counts, const int* ids, int n, int32_t* out) const
{
    // Without a count array nothing counts as stored: the shortcut is skipped and the loop at the
    // end writes -1 for each id.
    const int stored = counts ? dataVarCount() : 0;
    // The usual ask, stored counts in their stored order: copied as they lie (a scan over every record asks it).
    if (n > 0 && n <= stored) {
        uint32_t outOfOrder = 0;
        // Any id that differs from its position leaves a bit set, with no branch in the loop. Ids
        // 0, 1, 2 give 0, while 0, 2, 1 give 3 and take the slower way.
        for (int i = 0; i < n; ++i)
            outOfOrder |= static_cast<uint32_t>(ids[i] ^ i);
        if (outOfOrder == 0) {
            std::memcpy(out, counts, 4 * static_cast<size_t>(n));
            return;
        }
    }
    // Handles ids in any order, repeated ones and ones outside the stored range, each on its own.
    // An override that changes this copying has to keep copiesStoredCounts in agreement.
    for (int i = 0; i < n; ++i)
        out[i] = storedVarID(ids[i], stored)
            ? loadUnaligned<int32_t>(reinterpret_cast<const char*>(counts) + 4 * static_cast<size_t>(ids[i]))
            : -1;
}

void PCollection::setDataCount(int varID, int count, int32_t* counts) const
{
    if (counts && storedVarID(varID, dataVarCount()))
        storeUnaligned<int32_t>(reinterpret_cast<char*>(counts) + 4 * static_cast<size_t>(varID), count);
}

bool PCollection::dataErrorIndicator(int varID, const char* indicators) const
{
    return indicators && storedVarID(varID, dataVarCount()) && (indicators[varID] & errorBit);
}

bool PCollection::dataInfoRefIndicator(int varID, const char* indicators) const
{
    return indicators && storedVarID(varID, dataVarCount()) && (indicators[varID] & infoBit);
}

void PCollection::setDataErrorIndicator(int varID, bool present, char* indicators) const
{
    // Touches only its own bit: clearing the error bit of an indicator of 3 leaves 2, so the info
    // reference bit survives.
    if (indicators && storedVarID(varID, dataVarCount()))
        indicators[varID] = present ? (indicators[varID] | errorBit) : (indicators[varID] & ~errorBit);
}

void PCollection::setDataInfoRefIndicator(int varID, bool present, char* indicators) const
{
    if (indicators && storedVarID(varID, dataVarCount()))
        indicators[varID] = present ? (indicators[varID] | infoBit) : (indicators[varID] & ~infoBit);
}

bool PCollection::doublesFromRegion(const RMemArea& area, int index, QELVariable::ValueType type, int sampleCount,
                                    double* doubles)
{
    const char* raw = area.regionAddress(index);
    // Widened to 64 bits before multiplying, so a large sample count cannot overflow; a negative
    // one counts as 0. For 100 samples of 4 bytes the region must hold 400, and one of 396 is
    // refused.
    const int64_t need = static_cast<int64_t>(std::max(sampleCount, 0)) * DataValues::valueByteSize(type, 0);
    if (!raw || area.regionLength(index) < need)
        return false;
    return DataValues::doubleDataFromRaw(doubles, raw, type, sampleCount);
}

int PCollection::doubleDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                                   double* doubles)
{
    if (!station || !var || !doubles)
        return 1;
    // The variable's id is also the region index, and the bool is turned into the interface's
    // code, where 0 is success.
    return doublesFromRegion(station->rawData, var->varID(), type, station->sampleCount(), doubles) ? 0 : 1;
}

int PCollection::doubleErrorDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                                        double* doubles)
{
    if (!station || !var || !doubles)
        return 1;
    // Error values use the same region numbering as the data values, only in their own area; a
    // variable without an error region gives 1.
    return doublesFromRegion(station->rawErrors, var->varID(), type, station->sampleCount(), doubles) ? 0 : 1;
}

int PCollection::qfDataFromRaw(PStation*, const QELVariable*)
{
    // Reports success because nothing is read lazily here; the station's flag region is left as it
    // is.
    return 0;
}

int PCollection::textDataFromRaw(PStation*, const QELVariable*, QELVariable::ValueType, char*)
{
    // Packed TEXT values already are the texts; nothing to convert.
    return 1;
}

QString PCollection::stringPoolString(uint32_t) const
{
    return QString();
}

uint32_t PCollection::insertStringPoolString(const QString&)
{
    return QEL::missUINT32;
}

void PCollection::updateStringPoolString(uint32_t, const QString&) { }

void PCollection::finishImport(const QStringList& files, const QString& userName)
{
    if (files.isEmpty())
        return;
    // The -1 writes the count already held in memory. This comes before the directory test, so
    // storages without a data directory store their count too and only skip the log.
    writeStationCount(-1);
    if (baseDirPath.isEmpty())
        return;
    for (const QString& file : files)
        appendRecord(logFilePath(), logMessage("IMPORT", file, userName));
}

// With a null station the outputs are not written at all, so callers should set their pointers to
// null beforehand.
void PCollection::stationMemAreas(PStation* station, RMemArea** rawData, RMemArea** qfData, RMemArea** rawErrors,
                                  RMemArea** infoRefs, RMemArea** doubleData, RMemArea** doubleErrors)
{
    if (!station)
        return;
    if (rawData)
        *rawData = &station->rawData;
    if (qfData)
        *qfData = &station->qfDataMem;
    if (rawErrors)
        *rawErrors = &station->rawErrors;
    if (infoRefs)
        *infoRefs = &station->infoRefs;
    if (doubleData)
        *doubleData = &station->doubleData;
    if (doubleErrors)
        *doubleErrors = &station->doubleErrors;
}

void PCollection::stationMetaDataMemAreas(PStation* station, RMemArea** metaValues, RMemArea** metaFlags)
{
    if (!station)
        return;
    if (metaValues)
        *metaValues = &station->metaValues;
    if (metaFlags)
        *metaFlags = &station->metaFlagMem;
}

// Only records the numbers; no memory area is resized. The 32-bit counts convert into each other
// silently, so arguments in the wrong order would still compile: the sample count stands between
// the value and the error bytes.
void PCollection::setDataRecordProperties(PStation* station, int64_t dataOffset, uint32_t qfByteCount,
                                          uint32_t valueByteCount, int32_t sampleCount, uint32_t errorByteCount,
                                          uint32_t infoRefByteCount)
{
    if (!station)
        return;
    station->dataOffs = dataOffset;
    station->qfBytes = qfByteCount;
    station->valueBytes = valueByteCount;
    station->nSamples = sampleCount;
    station->errorBytes = errorByteCount;
    station->infoRefBytes = infoRefByteCount;
}

char* PCollection::stationMetaDataPtr(const PStation* station)
{
    return station ? station->metaData : nullptr;
}
