/*
 * Holds one station in memory: a record image of meta values with flag bytes, packed regions per
 * data variable for values, flags, errors and info references, and arrays of doubles converted
 * from them on demand. setupStorage() has to run first, as the collection lays out the image
 * there. Reads fill the image and the packed areas through the collection; setters change them and
 * keep counts, indicators and byte totals in step. One sample count is shared by the arrays.
 * Before a write the values are counted and flags validated, where a mask of variables known
 * complete saves looking at their values, so code that changes values or flags calls dropCurrent()
 * first.
 */
#include "collection/PStation.h"

#include "collection/DataValues.h"
#include "collection/ImportedStation.h"
#include "collection/NetCdfEngine.h"
#include "collection/PCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collops/RMetaVarInfoSet.h"
#include "util/Calendar.h"
#include "util/NumericRanges.h"
#include "util/TextDecoding.h"
#include "util/UnalignedAccess.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// Marks a sample without an info text. The text setters below compare stored pool indexes with it
// too, so it also stands for an indexed text that has no pool entry.
constexpr uint32_t noInfoRef = QEL::missUINT32;

// Fields are padded with zeros, but a full one has no terminator, so the given length is the
// fallback. A 4-byte field holding AB and two zeros gives 2, one holding ABCD gives 4.
int textFieldLength(const char* bytes, int length)
{
    // The lower bound of 0 matters: a negative length would become a huge size once converted to
    // size_t.
    const void* end = std::memchr(bytes, 0, static_cast<size_t>(std::max(length, 0)));
    return end ? static_cast<int>(static_cast<const char*>(end) - bytes) : length;
}

} // namespace

// Makes no storage. Until setupStorage() has succeeded the image pointers stay unset and there is
// no room for meta values.
PStation::PStation(QELStation* owner, PCollection* collection) : coll(collection), ownerStation(owner) { }

PStation::~PStation()
{
    deleteStorage();
}

// Throws away the old storage, lets the collection lay out the record image, then finds the places
// inside it that later calls use directly. Gives CollOpenErr without a collection or without an
// image. The capacity is in samples and only a starting size of at least 1; the sample count
// itself is fixed later by a read or by the first array set.
QEL::Status PStation::setupStorage(int capacity)
{
    deleteStorage();
    if (!coll)
        return QEL::CollOpenErr;
    // An offset that stays -1 means that the record has no such part. The matching pointer is then
    // null, and code that stores counts or indicator bits directly tests for that.
    int countsOffset = -1;
    int indicatorsOffset = -1;
    coll->setupStationMetaDataArea(metaValues, metaFlagMem, countsOffset, indicatorsOffset);
    metaData = metaValues.blockAddress();
    metaFlagBytes = metaFlagMem.blockAddress();
    // Both blocks or none: with one of them missing both pointers are reset, so that a test of
    // either one tells whether there is an image.
    if (!metaData || !metaFlagBytes) {
        metaData = metaFlagBytes = nullptr;
        return QEL::CollOpenErr;
    }
    dataCounts = countsOffset >= 0 ? reinterpret_cast<int32_t*>(metaData + countsOffset) : nullptr;
    dataIndicators = indicatorsOffset >= 0 ? metaData + indicatorsOffset : nullptr;

    const RMetaVarInfoSet mandatory(RMetaVarInfoSet::Mandatory);
    const int metaCount = coll->metaVarCount();
    // Mandatory variables are found by their type, not by name or position, and the first one of a
    // type wins. The slot i becomes the id that mandatoryMetaVar() and metaValue(int) take. The
    // kept addresses point into the image, so they hold only as long as this storage does.
    for (int i = 0; i < std::min(mandatory.size(), mandatoryCount); ++i) {
        for (int m = 0; m < metaCount; ++m) {
            QELVariable* v = coll->metaVar(m);
            if (v && v->type() == mandatory.varTypeAt(i)) {
                mandatoryMetaVars[i] = v;
                mandatoryMetaValues[i] = metaValues.regionAddress(m);
                mandatoryMetaFlags[i] = metaFlagMem.regionAddress(m);
                break;
            }
        }
    }
    // One flag byte for each meta variable and one more for the station as a whole: 12 meta
    // variables take 13 bytes. clear() does not touch these bytes, so they need a start value
    // here; the minimum keeps the fill inside a smaller area.
    std::memset(metaFlagBytes, '1', static_cast<size_t>(std::min(metaCount + 1, metaFlagMem.allocatedBytes())));

    const int slotCount = std::max(coll->dataVarCount(), 0);
    // A capacity of 0 or less still gets room for one sample. The factors below are bytes per
    // sample: 4 for packed values and references, 1 for a flag, 8 for a double.
    const int cap = std::max(capacity, 1);
    rawData.resize(4 * cap, slotCount);
    rawErrors.resize(4 * cap, slotCount);
    infoRefs.resize(4 * cap, slotCount);
    qfDataMem.resize(cap, slotCount);
    doubleData.resize(8 * cap, slotCount);
    doubleErrors.resize(8 * cap, slotCount);
    filteredData.resize(8 * cap, slotCount);
    standardData.resize(8 * cap, slotCount);
    work.resize(8 * cap, slotCount);
    // A collection whose packed values are the numbers themselves only converts them: data() does it here.
    packedAsStored = coll->rawValuesAreNative();
    // Asked once per setup, since the answers steer every station read and every count stored. A
    // collection that changes its answer has to be followed by a new setupStorage().
    readsWholeStations = coll->readsWholeStations();
    countsAsStored = dataCounts && coll->copiesStoredCounts(slotCount);
    clear();
    return QEL::NoErr;
}

// The pointers into the image and the mandatory lookups go together with the areas they point
// into; left as they were, they would dangle. Running it twice does no harm, which setupStorage()
// and the destructor rely on.
void PStation::deleteStorage()
{
    for (RMemArea* area : {&metaValues, &metaFlagMem, &rawData, &qfDataMem, &rawErrors, &infoRefs, &doubleData,
                           &doubleErrors, &filteredData, &standardData})
        area->resize(0, 0);
    metaData = metaFlagBytes = dataIndicators = nullptr;
    dataCounts = nullptr;
    std::fill(std::begin(mandatoryMetaVars), std::end(mandatoryMetaVars), nullptr);
    std::fill(std::begin(mandatoryMetaFlags), std::end(mandatoryMetaFlags), nullptr);
    std::fill(std::begin(mandatoryMetaValues), std::end(mandatoryMetaValues), nullptr);
    extraDataCounts.clear();
    packedAsStored = false;
    readsWholeStations = false;
    countsAsStored = false;
    currentVars = 0;
}

// Forgets the station but keeps the storage: the meta values become zero bytes and the sample
// areas lose their regions. The meta flags and the sample filter survive, so whoever fills the
// image next has to set the flags as well.
void PStation::clear()
{
    if ((stateBits & MetaLoaded) && !extraDataCounts.isEmpty())
        extraDataCounts.clear();
    if (metaValues.blockAddress())
        std::memset(metaValues.blockAddress(), 0, static_cast<size_t>(metaValues.allocatedBytes()));
    for (RMemArea* area :
         {&rawData, &qfDataMem, &rawErrors, &infoRefs, &doubleData, &filteredData, &standardData, &doubleErrors})
        area->clear();
    // With the id at -1 and no state bits set, the shortcuts in readMetaData() and readData()
    // cannot match, so the next request really reads.
    dataOffs = -1;
    statID = -1;
    stateBits = 0;
    qfBytes = valueBytes = errorBytes = infoRefBytes = 0;
    nSamples = 0;
    standardCount = 0;
    // The filter bits were worked out from the values of the station just forgotten, so the next
    // filtered request has to build them anew.
    filterBitsValid = false;
    countedVarsKnown = false;
    currentVars = 0;
}

// Gives the meta variables missing values and their default flags. The first station goes through
// the setters one variable at a time, and the resulting bytes are kept as a template; as long as
// matchesBlankKey() finds the same layout, later stations are two memory copies.
void PStation::initializeMetaValues()
{
    clear();
    if (!coll)
        return;
    char* values = metaValues.blockAddress();
    char* flags = metaFlagMem.blockAddress();
    const int valueBytes = metaValues.allocatedBytes();
    const int flagBytes = metaFlagMem.allocatedBytes();
    const int m = coll->metaVarCount();
    // A station appended after another of the same layout: the same values and flags as the first one got.
    if (matchesBlankKey(values, valueBytes, flags, flagBytes, m)) {
        if (valueBytes > 0)
            std::memcpy(values, blankValues.data(), static_cast<size_t>(valueBytes));
        if (flagBytes > 0)
            std::memcpy(flags, blankFlags.data(), static_cast<size_t>(flagBytes));
        return;
    }
    // Dropped before the slow way begins. If the new image turns out not to be fit for keeping, an
    // empty key cannot match, because a valid one has at least 5 numbers.
    blankKey.clear();
    // Kept only when every flag byte gets written below: a byte left alone keeps what the last station had.
    bool everyFlag = flags && flagBytes == m + 1;
    for (int i = 0; i < m; ++i) {
        const QELVariable* v = coll->metaVar(i);
        if (!v) {
            everyFlag = false;
            continue;
        }
        const char flag = v->defaultQfVal();
        const QELVariable::ValueType type = v->valueType();
        // The setters write the flag once the value's region is found, for numbers and the two kinds of text.
        const bool flagWritten = flag != QEL::missINT8 && v->varID() == i && metaFlagMem.regionAddress(i) == flags + i
            && metaValues.regionAddress(i) != nullptr
            && (v->isNumeric() || type == QELVariable::INDEXED_TEXT || type == QELVariable::TEXT);
        everyFlag = everyFlag && flagWritten;
        if (v->isNumeric())
            setRawValue(v, 0, QEL::missDOUBLE, flag);
        else if (type == QELVariable::INDEXED_TEXT)
            // No pool entry for an empty text.
            setIndexedTextStringID(v, 0, QEL::missUINT32, flag);
        else
            setStringValue(v, 0, QString(), flag, false);
    }
    // The storages keep station flags in the default scheme.
    const char stationFlag = QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false);
    // Region -2 is the flag of the station as a whole. It has to lie right behind the m variable
    // flags; otherwise some byte of the block is not known to be written and the image is not kept
    // as a template.
    char* stationFlagByte = metaFlagMem.regionAddress(-2);
    if (stationFlagByte && stationFlag != QEL::missINT8)
        *stationFlagByte = stationFlag;
    everyFlag = everyFlag && stationFlagByte == flags + m && stationFlag != QEL::missINT8;
    if (!everyFlag || !values)
        return;
    blankValues.assign(values, values + valueBytes);
    blankFlags.assign(flags, flags + flagBytes);
    // Five numbers describe the two blocks and the variable count, then four follow for each
    // variable. With 20 meta variables that makes 5 + 4 * 20 = 85 numbers, which matchesBlankKey()
    // expects exactly.
    blankKey.resize(5 + 4 * static_cast<size_t>(m));
    int64_t* key = blankKey.data();
    // The addresses belong to the key, so storage that was set up again at another place fails the
    // match even when its sizes are the same.
    key[0] = reinterpret_cast<intptr_t>(values);
    key[1] = valueBytes;
    key[2] = reinterpret_cast<intptr_t>(flags);
    key[3] = flagBytes;
    key[4] = m;
    // Every variable is there: a missing one leaves the flags incomplete and the image unkept.
    for (int i = 0; i < m; ++i) {
        const QELVariable* v = coll->metaVar(i);
        int64_t* at = key + 5 + 4 * static_cast<size_t>(i);
        at[0] = v->varID();
        at[1] = v->valueType();
        at[2] = v->valueByteSize();
        at[3] = v->defaultQfVal();
    }
    blankFacts = QELVariable::factsChanges();
}

// Goes from cheap to costly: key size, block addresses and sizes, the global change counter, and
// only when that counter has moved the four facts of each variable. After a full comparison that
// agrees, the counter value is taken over, so that the next station passes by the counter alone;
// that is why the method changes the object.
bool PStation::matchesBlankKey(const char* values, int valueBytes, const char* flags, int flagBytes, int m)
{
    // Compared as it is made, without a key of this station's own.
    if (blankKey.size() != 5 + 4 * static_cast<size_t>(std::max(m, 0)))
        return false;
    const int64_t* key = blankKey.data();
    if (key[0] != reinterpret_cast<intptr_t>(values) || key[1] != valueBytes
        || key[2] != reinterpret_cast<intptr_t>(flags) || key[3] != flagBytes || key[4] != m)
        return false;
    // While no variable's facts changed since the key was made (a variable made, changed or destroyed counts as a
    // change, and the collection's meta variables are only ever appended or all destroyed), the collection has the
    // same meta variables, each with the same id, type, size and default flag.
    const uint32_t facts = QELVariable::factsChanges();
    if (blankFacts == facts)
        return true;
    for (int i = 0; i < m; ++i) {
        const QELVariable* v = coll->metaVar(i);
        const int64_t* at = key + 5 + 4 * static_cast<size_t>(i);
        if (!v || at[0] != v->varID() || at[1] != v->valueType() || at[2] != v->valueByteSize()
            || at[3] != v->defaultQfVal())
            return false;
    }
    // Every variable as the key has it: the key is that of these variables at this count.
    blankFacts = facts;
    return true;
}

// Copies the record image byte for byte, which presumes that both stations have the same layout;
// the smaller block size limits the copy. Indexed texts travel as bare pool indexes and so mean
// the same only with the same string pool. A null source or the station itself is ignored, as
// clear() would wipe the source before the copy.
void PStation::copyMetaData(const PStation* other)
{
    if (!other || other == this)
        return;
    clear();
    if (metaData && other->metaData)
        std::memcpy(metaData, other->metaData,
                    static_cast<size_t>(std::min(metaValues.allocatedBytes(), other->metaValues.allocatedBytes())));
    if (metaFlagBytes && other->metaFlagBytes)
        std::memcpy(metaFlagBytes, other->metaFlagBytes,
                    static_cast<size_t>(std::min(metaFlagMem.allocatedBytes(), other->metaFlagMem.allocatedBytes())));
    qfBytes = other->qfBytes;
    nSamples = other->nSamples;
    extraDataCounts = other->extraDataCounts;
    // Only the loaded bit is set; the id stays -1 from clear(). The copy thus does not pass for a
    // stored station, and a later read of any valid id goes to the collection.
    stateBits |= MetaLoaded;
}

// Adds the packed arrays to the copied record. The doubles are left out, since data() and
// errorData() convert them again when they are asked for, and the byte totals beyond the flags'
// are found by the next count.
void PStation::copy(const PStation* other)
{
    if (!other || other == this)
        return;
    copyMetaData(other);
    rawData = other->rawData;
    qfDataMem = other->qfDataMem;
    rawErrors = other->rawErrors;
    infoRefs = other->infoRefs;
    stateBits |= DataLoaded;
}

// A repeated request for the loaded record is answered from memory. The id and the loaded bit are
// set only after the collection has reported success, so a failed read leaves a station that
// counts as not loaded.
QEL::Status PStation::readMetaData(int id)
{
    if (id == statID && (stateBits & MetaLoaded))
        return QEL::NoErr;
    if (!coll || id < 0 || id >= coll->stationCount())
        return QEL::StatIDOutOfRange;
    clear();
    const QEL::Status status = coll->readMetaData(id, this);
    if (status != QEL::NoErr)
        return status;
    statID = id;
    stateBits |= MetaLoaded;
    return QEL::NoErr;
}

// Chooses among three ways: nothing when the data are there, record and block in one call when the
// collection offers that and the record is not loaded yet, or the record first and the block after
// it. The block read needs the record, since the station passed to the collection carries the
// counts and the offset.
QEL::Status PStation::readData(int id)
{
    if (id == statID && (stateBits & DataLoaded))
        return QEL::NoErr;
    // New values are about to replace the old ones, so no variable may go on counting as complete;
    // -1 stands for all of them.
    dropCurrent(-1);
    if (readsWholeStations && !(id == statID && (stateBits & MetaLoaded)))
        return readWholeStation(id);
    if (!(id == statID && (stateBits & MetaLoaded))) {
        const QEL::Status status = readMetaData(id);
        if (status != QEL::NoErr)
            return status;
    }
    const QEL::Status status = coll->readData(this);
    if (status != QEL::NoErr) {
        // The block read may have laid out regions over bytes it could not read.
        for (RMemArea* area :
             {&rawData, &qfDataMem, &rawErrors, &infoRefs, &doubleData, &filteredData, &standardData, &doubleErrors})
            area->clear();
        return status;
    }
    stateBits |= DataLoaded;
    return QEL::NoErr;
}

// Reads record and block in one call. The output argument recordRead decides what remains after a
// failure: without the record everything is cleared; with it the station stays usable for its meta
// values, and a later readData() tries only the block again.
QEL::Status PStation::readWholeStation(int id)
{
    if (id < 0 || id >= coll->stationCount())
        return QEL::StatIDOutOfRange;
    dropCurrent(-1);
    // The record read fills the whole image and the block read lays out the data areas anew: only what
    // neither touches is cleared first, and all of it when the read fails.
    if ((stateBits & MetaLoaded) && !extraDataCounts.isEmpty())
        extraDataCounts.clear();
    for (RMemArea* area : {&doubleData, &filteredData, &standardData, &doubleErrors})
        area->clear();
    dataOffs = -1;
    statID = -1;
    stateBits = 0;
    standardCount = 0;
    filterBitsValid = false;
    bool recordRead = false;
    const QEL::Status status = coll->readStation(id, this, recordRead);
    if (status == QEL::NoErr) {
        statID = id;
        stateBits = MetaLoaded | DataLoaded;
        return status;
    }
    if (!recordRead) {
        clear();
        return status;
    }
    // As a separate read of the block: the record stays, the data areas are forgotten.
    statID = id;
    stateBits = MetaLoaded;
    for (RMemArea* area : {&rawData, &qfDataMem, &rawErrors, &infoRefs})
        area->clear();
    return status;
}

// The full way to write: checks access, counts the values and validates the flags, then hands the
// station to the collection. A station without samples, or whose flag total is 0 because nothing
// was set, is refused before the count.
QEL::Status PStation::writeData(int id, bool checkMeta)
{
    if (currentAccessMode() != QEL::ReadWrite)
        return QEL::CollWriteErr;
    if (nSamples < 1 || qfBytes == 0)
        return QEL::InvalidStationData;
    countAndValidate();
    return writeCountedData(id, checkMeta);
}

// For callers that have counted already: the totals, counts and indicators have to be those of the
// present values, since nothing is recounted here. Access is still checked.
QEL::Status PStation::writeCountedData(int id, bool checkMeta)
{
    if (currentAccessMode() != QEL::ReadWrite)
        return QEL::CollWriteErr;
    return writeCountedWritable(id, checkMeta);
}

// Leaves out the access check too, so the caller must have made sure of ReadWrite, and through it
// that a collection is there.
QEL::Status PStation::writeCountedWritable(int id, bool checkMeta)
{
    if (nSamples < 1 || qfBytes == 0)
        return QEL::InvalidStationData;
    int newID = id;
    // What the count just before found is what the block holds: the storage takes it from here, for this write
    // only.
    writingCounted = countedVarsKnown;
    // The finding serves a single write. Cleared before the call, it cannot be taken for valid by
    // a second write after the values have changed.
    countedVarsKnown = false;
    const QEL::Status status = coll->writeData(newID, this, checkMeta);
    writingCounted = false;
    if (status != QEL::NoErr)
        return status;
    // The collection receives the id by reference and may set another one. The station takes that
    // id and counts as fully loaded, so reading it back right away is answered from memory.
    statID = newID;
    stateBits = MetaLoaded | DataLoaded;
    return QEL::NoErr;
}

// Rewrites the record of an existing station; unlike writeData() it never appends, hence the check
// against the station count.
QEL::Status PStation::writeMetaData(int id)
{
    if (currentAccessMode() != QEL::ReadWrite)
        return QEL::CollWriteErr;
    if (id < 0 || id >= coll->stationCount())
        return QEL::StatIDOutOfRange;
    return coll->writeMetaData(id, this);
}

QEL::AccessMode PStation::currentAccessMode() const
{
    return coll ? coll->currentAccessMode() : QEL::NoAccess;
}

uint32_t PStation::accessionNumber() const
{
    return accessionNumberFrom(metaData, mandatoryMetaField(QELVariable::ACCESSIONNUMBERID));
}

// Works on any record image of the layout that the field describes. An unsigned field is copied
// bit for bit, so a stored missing number comes back as missing; other number types go through a
// double, and what does not fit is missing. For example 12345.0 gives 12345, while -1 and
// 4294967295 both give missUINT32. The bytes are copied out because the offset need not be
// aligned.
uint32_t PStation::accessionNumberFrom(const char* image, const MetaField& field)
{
    if (!image || field.offset < 0)
        return QEL::missUINT32;
    const char* bytes = image + field.offset;
    if (field.type == QELVariable::UNSIGNED_INTEGER) {
        uint32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    if (field.type == QELVariable::INDEXED_TEXT)
        return QEL::missUINT32;
    const double value = DataValues::toDoubleValue(bytes, field.type, field.size);
    return value < 0 || value >= 4294967295.0 ? QEL::missUINT32 : static_cast<uint32_t>(value);
}

// Describes the place as an offset and not as an address, so that the same description can be
// applied to another image of this layout. Without the variable the field keeps its defaults.
PStation::MetaField PStation::mandatoryMetaField(int id) const
{
    MetaField field;
    const QELVariable* v = mandatoryMetaVar(id);
    if (v && mandatoryMetaValues[id] && metaData) {
        field.offset = static_cast<int>(mandatoryMetaValues[id] - metaData);
        field.type = v->valueType();
        field.size = v->valueByteSize();
        field.toDouble = DataValues::toDoubleFunction(field.type);
    }
    return field;
}

QStringList PStation::historyStrings() const
{
    const uint32_t number = accessionNumber();
    if (number == QEL::missUINT32 || !coll)
        return QStringList();
    return coll->historyStrings(number);
}

// The four array totals plus, where the collection keeps sample flags, one byte per sample. Ten
// samples of two float variables give 20 flag bytes, 80 value bytes and 10 sample flags, 110 in
// all. The totals are those of the last count or set.
uint32_t PStation::dataTotalByteSize() const
{
    uint32_t total = qfBytes + valueBytes + errorBytes + infoRefBytes;
    if (!coll || coll->keepsSampleFlags())
        total += static_cast<uint32_t>(std::max(nSamples, 0));
    return total;
}

// The collection answers for the variables it has a count for; a negative answer means that it has
// none, and the station's own table is asked, where an unknown variable counts as 0.
int PStation::dataCount(const QELVariable* var) const
{
    if (!var)
        return 0;
    const int count = coll ? coll->dataCount(var->varID(), dataCounts) : -1;
    if (count >= 0)
        return count;
    return extraDataCounts.value(var->varID(), 0);
}

// Reads the counts of n variables from any record image with this station's layout: the place of
// the counts is carried over from the own image to the given one. Counts missing there are filled
// from this station's own table, so they describe this station and not the image.
void PStation::dataCountsIn(const char* image, const int* ids, int n, int32_t* out) const
{
    if (coll)
        coll->dataCountsOf(reinterpret_cast<const int32_t*>(inImage(image, reinterpret_cast<const char*>(dataCounts))),
                           ids, n, out);
    else
        std::fill(out, out + std::max(n, 0), -1);
    // Looked for in one pass first: a stored count is rarely missing.
    uint32_t signs = 0;
    // Joined with OR, the numbers have their top bit set exactly when at least one of them is
    // negative. One test after the loop thus replaces one per count: 5 and 7 leave it clear, 5 and
    // -1 set it.
    for (int i = 0; i < n; ++i)
        signs |= static_cast<uint32_t>(out[i]);
    for (int i = 0; (signs >> 31) != 0 && i < n; ++i)
        if (out[i] < 0)
            out[i] = extraDataCounts.value(ids[i], 0);
}

// Gives -1 unless the counts can be copied as they lie in the image; a caller then has to go
// through dataCount() or dataCountsIn().
int PStation::storedCountsOffset(int n) const
{
    return coll && dataCounts && metaData && coll->copiesStoredCounts(n)
        ? static_cast<int>(reinterpret_cast<const char*>(dataCounts) - metaData)
        : -1;
}

void PStation::setDataCount(const QELVariable* var, int count)
{
    if (var)
        setDataCountByID(var->varID(), count);
}

// The caller answers for inRecord: true demands plain counts in the record and an id among the
// collection's data variables, as the number is stored without further checks.
inline void PStation::setDataCountByID(int varID, int count, bool inRecord)
{
    // A count set after the last count of the station: what that found no longer holds.
    countedVarsKnown = false;
    // Counts that lie as plain numbers are stored here, inline: this runs for every array set.
    if (inRecord)
        storeRecordCount(varID, count);
    else
        setDataCountThroughStorage(varID, count);
}

// Works out itself whether the count has a plain place in the record. An id outside the
// collection's variables fails the test and ends up in the table of extra counts.
inline void PStation::setDataCountByID(int varID, int count)
{
    setDataCountByID(varID, count,
                     countsAsStored && dataCounts && coll && varID >= 0 && varID < coll->dataVarCount());
}

void PStation::setDataCountThroughStorage(int varID, int count)
{
    if (coll && varID >= 0 && varID < coll->dataVarCount())
        coll->setDataCount(varID, count, dataCounts);
    else
        extraDataCounts.insert(varID, count);
}

bool PStation::containsDataErrors(const QELVariable* var) const
{
    return var && coll && coll->dataErrorIndicator(var->varID(), dataIndicators);
}

// Ids from 32000 on have no indicator bit to ask, so the presence of a reference array decides for
// them. For the others the bit in the record answers, which works before the arrays are loaded.
bool PStation::containsDataInfos(const QELVariable* var) const
{
    if (!var)
        return false;
    if (var->varID() >= 32000)
        return infoRefs.regionAddress(var->varID()) != nullptr;
    return coll && coll->dataInfoRefIndicator(var->varID(), dataIndicators);
}

void PStation::setDataErrorIndicator(const QELVariable* var, bool present)
{
    if (var && coll)
        coll->setDataErrorIndicator(var->varID(), present, dataIndicators);
}

void PStation::setDataInfoRefIndicator(const QELVariable* var, bool present)
{
    if (var && coll)
        coll->setDataInfoRefIndicator(var->varID(), present, dataIndicators);
}

// Follows one sample's change without a recount. From 5, a value that appears gives 6 and one that
// disappears gives 4; a replaced value leaves 5, and the count does not fall below 0.
int PStation::adjustCount(int count, bool wasPresent, bool isPresent)
{
    if (wasPresent && !isPresent && count > 0)
        return count - 1;
    if (!wasPresent && isPresent)
        return count + 1;
    return count;
}

int PStation::rawDataCount(const char* values, QELVariable::ValueType type, int textLength) const
{
    return values ? DataValues::nonMissCount(values, type, textLength, nSamples) : 0;
}

uint32_t PStation::countRawData()
{
    return countValues(false);
}

// Stops at the first variable with a value and stores nothing, so it is cheaper than a count and
// leaves counts, indicators and totals as they are.
bool PStation::hasPresentValues() const
{
    if (!coll)
        return false;
    // A variable set with every value there, unchanged since, holds some.
    if (nSamples > 0 && currentVarsNow() != 0)
        return true;
    for (int i = 0, n = coll->dataVarCount(); i < n; ++i) {
        const QELVariable* v = coll->dataVar(i);
        const char* values = v ? rawData.regionAddress(v->varID()) : nullptr;
        if (values && rawDataCount(values, v->valueType(), v->valueByteSize()) > 0)
            return true;
    }
    return false;
}

// A negative sample limit means that the storage has none. Without a collection the answer is the
// cautious one, that samples may be cut.
bool PStation::cutsSamples() const
{
    return !coll || coll->maxSampleCount() >= 0;
}

// Without a limit one pass over the values does both jobs. Afterwards the counts, the indicator
// bits and the byte totals belong together, which a write needs.
void PStation::countAndValidate()
{
    // A storage with station limits may cut the samples while counting; only the samples kept are validated.
    const bool together = coll && coll->maxSampleCount() < 0;
    countValues(together);
    if (!together)
        validateQfValues();
}

// Tells whether the findings of the last count fit this station too. The same variables must be
// complete, the change counter must not have moved (it stands in for comparing types and sizes),
// and no error or info array may exist, since those add bytes and indicator bits. A variable that
// had no values then must have none now, or it would be left out of the totals.
bool PStation::lastCountHolds(uint64_t current, int varCount) const
{
    if (!lastCount.known || current == 0 || lastCount.vars != current || lastCount.varCount != varCount
        || lastCount.facts != QELVariable::factsChanges() || rawErrors.mayHoldRegions() || infoRefs.mayHoldRegions())
        return false;
    // The variables without values then have none now either.
    for (const int id : uncountedIds) {
        if (rawData.regionAddress(id))
            return false;
    }
    return true;
}

// Counts the present values of each variable, stores counts and indicator bits, and sets the four
// byte totals; the value bytes are returned. A variable with one present value already counts with
// all its samples: three float variables at 100 samples make 300 flag bytes and 1200 value bytes.
// A storage limit may lower the sample count at the end, so callers must not keep the old one.
uint32_t PStation::countValues(bool validating)
{
    if (!coll)
        return 0;
    uint32_t qfTotal = 0, valueTotal = 0, errorTotal = 0, infoTotal = 0;
    int withData = 0;
    const uint32_t n = static_cast<uint32_t>(std::max(nSamples, 0));
    const int varCount = coll->dataVarCount();
    // Where the counts lie as plain numbers (what dataCountsOf copies as they lie) they and the indicator bits are
    // stored here, without the collection's calls for each variable of every station written.
    const bool direct = dataCounts && countsAsStored;
    // Variables set since with every value there and flags that validate as they are: their count is the sample
    // count, without a look at them.
    const uint64_t current = currentVarsNow();
    size_t counted = 0;
    bool reused = false;
    if (direct && dataIndicators && lastCountHolds(current, varCount)) {
        // The same variables as the last count, every one with values current (a variable is current only while
        // its values' region is there): its findings hold, only the counts and indicators of this station are
        // stored.
        reused = true;
        // Each count equals the sample count here. The error and info bits are cleared without a
        // look, because lastCountHolds() has made sure that there are no such arrays; the other
        // bits of the byte are kept.
        for (const CountedVar& c : countedVars) {
            storeRecordCount(c.id, nSamples);
            char& bits = dataIndicators[c.id];
            bits = static_cast<char>(bits & ~(PCollection::dataErrorBit | PCollection::dataInfoRefBit));
        }
        counted = countedVars.size();
        withData = static_cast<int>(counted);
        qfTotal = n * static_cast<uint32_t>(counted);
        // Scales the remembered size of one sample: three floats are 12 bytes, so 250 samples give
        // 3000.
        valueTotal = n * lastCount.valueBytesPerSample;
    }
    if (!reused) {
        lastCount.known = false;
        // Whether this count's findings may be taken again (lastCount): every variable with values current, none
        // with error values or info references, every count and indicator stored here.
        bool allCurrent
            = direct && dataIndicators && current != 0 && !rawErrors.mayHoldRegions() && !infoRefs.mayHoldRegions();
        uint32_t bytesPerSample = 0;
        uncountedIds.clear();
        // Written field by field into room made first, as a pair made whole and copied in would be read back in one
        // load right after its two stores, which the processor cannot forward.
        countedVars.resize(static_cast<size_t>(std::max(varCount, 0)));
        for (int i = 0; i < varCount; ++i) {
            const QELVariable* v = coll->dataVar(i);
            if (!v) {
                allCurrent = false;
                continue;
            }
            // Asked once, inline: this runs for every variable of every station written.
            const QELVariable::SampleNumbers& facts = v->sampleNumbers();
            const int id = facts.id;
            const QELVariable::ValueType type = facts.type;
            const uint32_t byteSize = static_cast<uint32_t>(facts.byteSize);
            const char* values = rawData.regionAddress(id);
            // The mask has 64 bits, so variables with an id of 64 or more are never known and have
            // their values looked at in each count. The range test also keeps the shift within
            // what the language defines.
            const bool known = values && id >= 0 && id < 64 && ((current >> id) & 1) != 0;
            char* flags = validating && values && !known ? qfDataMem.regionAddress(id) : nullptr;
            // One variable that is not known complete, or whose id has no bit or no place in the
            // record, is enough to rule out reusing this count. The rest of the loop still counts
            // as usual.
            if (allCurrent && (id < 0 || id >= varCount || id >= 64 || (values && !known)))
                allCurrent = false;
            // Remembered because the next station may have values here; lastCountHolds() looks at
            // these ids before it trusts the findings. The list may be incomplete once allCurrent
            // is false, but then it is not used.
            if (!values && allCurrent)
                uncountedIds.push_back(id);
            // Validating the flags looks at every value anyway and counts them on the way.
            int count = nSamples;
            if (flags)
                count = DataValues::validateQfValues(flags, v->qfSet(), values, type, static_cast<int>(byteSize),
                                                     nSamples);
            else if (!known)
                count = rawDataCount(values, type, static_cast<int>(byteSize));
            const bool stored = direct && id >= 0 && id < varCount;
            if (stored)
                storeRecordCount(id, count);
            else
                setDataCountByID(id, count);
            // A variable whose values are all missing has its count of 0 stored but adds nothing
            // to the totals and does not enter countedVars.
            if (count == 0)
                continue;
            countedVars[counted].id = id;
            countedVars[counted].byteSize = static_cast<int>(byteSize);
            ++counted;
            bytesPerSample += byteSize;
            const bool errors = rawErrors.regionAddress(id) != nullptr;
            if (errors)
                errorTotal += n * byteSize;
            const bool infos = infoRefs.regionAddress(id) != nullptr;
            if (infos)
                infoTotal += 4 * n;
            if (stored && dataIndicators) {
                char& bits = dataIndicators[id];
                bits = static_cast<char>((bits & ~(PCollection::dataErrorBit | PCollection::dataInfoRefBit))
                                         | (errors ? PCollection::dataErrorBit : 0)
                                         | (infos ? PCollection::dataInfoRefBit : 0));
            } else {
                coll->setDataErrorIndicator(id, errors, dataIndicators);
                coll->setDataInfoRefIndicator(id, infos, dataIndicators);
            }
            qfTotal += n;
            valueTotal += n * byteSize;
            ++withData;
        }
        countedVars.resize(counted);
        if (allCurrent && counted > 0) {
            lastCount.known = true;
            // The shift is within range for each id, since allCurrent stays true only while the
            // ids lie between 0 and 63. The next count compares this mask with its own one for
            // equality.
            uint64_t vars = 0;
            for (const CountedVar& c : countedVars)
                vars |= uint64_t(1) << c.id;
            lastCount.vars = vars;
            lastCount.varCount = varCount;
            lastCount.facts = QELVariable::factsChanges();
            lastCount.valueBytesPerSample = bytesPerSample;
        }
    }
    countedVarsKnown = true;
    uncutSamples = 0;
    const int maxSamples = coll->maxSampleCount();
    const int maxValues = coll->maxValueCount();
    // The storage limits are applied after the first count, because the value limit depends on how
    // many variables have data. What was found for all samples no longer holds then, so the
    // reusable findings are dropped first.
    if (maxSamples >= 0 && (qfTotal > static_cast<uint32_t>(maxValues) || nSamples > maxSamples)) {
        countedVarsKnown = false;
        lastCount.known = false;
        dropCurrent(-1);
        uncutSamples = nSamples;
        // Each variable with data takes one value per sample, so the value limit is shared out
        // among them. With limits of 1000 values and 500 samples, four variables at 300 samples
        // need 1200 values and are cut to 1000 / 4 = 250 samples.
        nSamples = withData > 0 ? std::min(maxValues / withData, maxSamples) : maxSamples;
        qfTotal = valueTotal = 0;
        for (const QELVariable* v : coll->dataVarPtrList()) {
            // Counted again because present values may lie among the samples cut off. The arrays
            // are not moved; with the lower sample count their tails are simply no longer looked
            // at.
            const int count = rawDataCount(rawData.regionAddress(v->varID()), v->valueType(), v->valueByteSize());
            setDataCount(v, count);
            if (count > 0) {
                qfTotal += static_cast<uint32_t>(nSamples);
                valueTotal += static_cast<uint32_t>(nSamples) * static_cast<uint32_t>(v->valueByteSize());
            }
        }
    }
    qfBytes = qfTotal;
    valueBytes = valueTotal;
    errorBytes = errorTotal;
    infoRefBytes = infoTotal;
    return valueBytes;
}

// The separate pass for storages with limits, run after the count has settled the number of
// samples. A variable without values or without flags has nothing to validate and is passed over.
void PStation::validateQfValues()
{
    if (!coll)
        return;
    const int varCount = coll->dataVarCount();
    for (int i = 0; i < varCount; ++i) {
        const QELVariable* v = coll->dataVar(i);
        if (!v)
            continue;
        const char* values = rawData.regionAddress(v->varID());
        char* flags = qfDataMem.regionAddress(v->varID());
        if (values && flags)
            DataValues::validateQfValues(flags, v->qfSet(), values, v->valueType(), v->valueByteSize(), nSamples);
    }
}

// Flattened: a read of small stations runs this for every variable it asks for, and the region's request must
// stay inline here however much else the file grows.
[[gnu::flatten]] double* PStation::doubleArray(RMemArea& area, const QELVariable* var, bool errors, bool& created)
{
    // An array made earlier is returned as it is, with created false. Only a new one sets created,
    // which tells data() to apply the sample filter exactly once.
    created = false;
    if (!var)
        return nullptr;
    // The variable's facts in one look, without a call each.
    const QELVariable::SampleNumbers& facts = var->sampleNumbers();
    // Derived variables are refused, as they have no packed values to convert;
    // setupRangeFilterBits() goes through the owner station to reach theirs.
    if (!facts.numeric || nSamples <= 0 || !coll || var->isDerived())
        return nullptr;
    const int id = facts.id;
    if (char* existing = area.regionAddress(id))
        return reinterpret_cast<double*>(existing);
    const QELVariable::ValueType type = facts.type;
    const int n = nSamples;
    // The packed values' region, looked up before the request below records one.
    const RMemArea& packed = errors ? rawErrors : rawData;
    const char* raw = packedAsStored ? packed.regionAddress(id) : nullptr;
    // The packed region may be shorter than the sample count asks for. Its length is compared
    // before converting, so nothing is read beyond its end: 10 floats need at least 40 bytes.
    const int64_t rawLength = raw ? packed.regionLength(id) : -1;
    double* values = reinterpret_cast<double*>(area.request(id, n * 8));
    if (!values)
        return nullptr;
    bool converted;
    if (packedAsStored) {
        // The packed values are the numbers themselves: converted where they lie, every sample written, so
        // nothing is filled first.
        if (type == QELVariable::FLOAT && raw && rawLength >= static_cast<int64_t>(n) * 4) {
            // The common type of a few samples, without the call: a float's plain conversion is the value. The
            // doubles' area is never the packed one.
            double* __restrict to = values;
            const char* __restrict from = raw;
            for (int i = 0; i < n; ++i)
                to[i] = static_cast<double>(loadUnaligned<float>(from + 4 * static_cast<size_t>(i)));
            converted = true;
        } else {
            converted = raw && rawLength >= static_cast<int64_t>(n) * DataValues::valueByteSize(type, 0)
                && DataValues::doubleDataFromRaw(values, raw, type, n);
        }
    } else {
        // The collection's own conversion need not write every sample, so what it leaves alone has
        // to read as missing already. Its return value of 0 means success.
        std::fill(values, values + nSamples, QEL::missDOUBLE);
        converted = (errors ? coll->doubleErrorDataFromRaw(this, var, type, values)
                            : coll->doubleDataFromRaw(this, var, type, values))
            == 0;
    }
    if (!converted) {
        // The region is given back, otherwise the next request would find it and return numbers
        // that were never converted.
        area.releaseLastRequest();
        return nullptr;
    }
    created = true;
    return values;
}

// Filtered and unfiltered doubles live in separate areas, so both can exist for one variable. The
// filter is applied when the filtered array is made; a cached one is returned without filtering
// again.
double* PStation::data(const QELVariable* var, bool filtered)
{
    bool created = false;
    double* values = doubleArray(filtered ? filteredData : doubleData, var, false, created);
    if (created && filtered)
        applySampleFilter(var, values);
    return values;
}

double* PStation::errorData(const QELVariable* var)
{
    bool created = false;
    return doubleArray(doubleErrors, var, true, created);
}

// Gives the flags for reading and writing. A collection that delivers flags on demand is asked to
// fill the region, and the address is then looked up again; null means that there are none. After
// a change the variable counts as not validated, so the next write looks at its flags.
char* PStation::qfData(const QELVariable* var)
{
    if (!var)
        return nullptr;
    // The flags given may be changed through the address.
    dropCurrent(var->varID());
    if (char* flags = qfDataMem.regionAddress(var->varID()))
        return flags;
    if (coll)
        coll->qfDataFromRaw(this, var);
    return qfDataMem.regionAddress(var->varID());
}

// Meta texts are returned in place. Data texts are taken from their packed region or fetched into
// a new one, which counts as not complete because the caller may write through the address. Only
// TEXT variables are served; indexed texts hold pool indexes instead of characters.
char* PStation::textData(const QELVariable* var)
{
    if (!var || var->valueType() != QELVariable::TEXT)
        return nullptr;
    const bool meta = var->isMetaVar();
    if (meta) {
        // Meta texts live at their place in the record image.
        return metaValues.regionAddress(var->varID());
    }
    dropCurrent(var->varID());
    if (char* existing = rawData.regionAddress(var->varID()))
        return existing;
    if (nSamples <= 0 || !coll)
        return nullptr;
    const int bytes = nSamples * var->valueByteSize();
    char* texts = rawData.request(var->varID(), bytes);
    if (!texts)
        return nullptr;
    // Zero bytes are empty texts, so samples that the collection does not fill read as having
    // none.
    std::memset(texts, 0, static_cast<size_t>(bytes));
    if (coll->textDataFromRaw(this, var, var->valueType(), texts) == 0)
        return texts;
    // Gives the bytes back too, so that repeated asks do not grow the area.
    rawData.releaseLastRequest();
    return nullptr;
}

QELVariable* PStation::mandatoryMetaVar(int id) const
{
    return id >= 0 && id < mandatoryCount ? mandatoryMetaVars[id] : nullptr;
}

// The bytes of an indexed text are a pool index. Read as a number they would look like a value, so
// they are reported as missing.
double PStation::toDoubleValue(const char* value, const QELVariable* var)
{
    if (!value || !var || var->valueType() == QELVariable::INDEXED_TEXT)
        return QEL::missDOUBLE;
    return DataValues::toDoubleValue(value, var->valueType(), var->valueByteSize());
}

// Takes the slot of a mandatory variable, not its id in the collection. When the collection has no
// such variable, flagOut is left as it was, so a caller that reads it should preset it.
double PStation::metaValue(int id, char* flagOut) const
{
    const QELVariable* v = mandatoryMetaVar(id);
    if (!v)
        return QEL::missDOUBLE;
    if (flagOut)
        *flagOut = mandatoryMetaFlags[id] ? *mandatoryMetaFlags[id] : v->defaultQfVal();
    return mandatoryValue(metaData, mandatoryMetaField(id), id);
}

char PStation::metaFlag(const QELVariable* var) const
{
    const char* flag = var ? metaFlagMem.regionAddress(var->varID()) : nullptr;
    return flag ? *flag : var ? var->defaultQfVal() : QEL::missINT8;
}

// Decides once for a pair of variables whether copyStoredMetaValue() may be tried for station
// after station. Both must be meta variables of the same type and size, and numbers must have the
// natural size of their type. Indexed texts are excluded, as an index belongs to one pool.
bool PStation::copiesStoredMetaValue(const QELVariable* var, const QELVariable* sourceVar)
{
    if (!var || !sourceVar || !var->isMetaVar() || !sourceVar->isMetaVar())
        return false;
    const QELVariable::ValueType type = var->valueType();
    const int byteSize = var->valueByteSize();
    if (sourceVar->valueType() != type || sourceVar->valueByteSize() != byteSize || byteSize <= 0)
        return false;
    return type == QELVariable::TEXT || (DataValues::isNumber(type) && byteSize == DataValues::valueByteSize(type, 0));
}

// Copies the stored bytes when the usual way, decoding and setting, would store the same ones.
// False means that neither value nor flag was touched, and the caller has to take the usual way.
bool PStation::copyStoredMetaValue(int varID, const PStation& source, int sourceID, QELVariable::ValueType type,
                                   int byteSize, char flag)
{
    char* to = metaValues.regionAddress(varID);
    const char* from = source.metaValues.regionAddress(sourceID);
    if (!to || !from)
        return false;
    if (type == QELVariable::TEXT) {
        // Plain ASCII reads and stores as itself in every encoding; the rest of the field is zeros, as stored.
        const int length = textFieldLength(from, byteSize);
        // storeText() leaves room for a closing zero, so a text that fills its field would come
        // out shorter the usual way and is not copied. In a field of 8 bytes a 7-character text is
        // copied, one of 8 is refused.
        if (length >= byteSize)
            return false;
        for (int i = 0; i < length; ++i)
            if (static_cast<unsigned char>(from[i]) >= 0x80)
                return false;
        std::memset(to, 0, static_cast<size_t>(byteSize));
        std::memcpy(to, from, static_cast<size_t>(length));
    } else {
        // The setters take numbers as doubles. A value that would not come through that conversion
        // unchanged is left to them, so that both ways store the same.
        if (!DataValues::survivesDoubles(from, type, 1))
            return false;
        std::memcpy(to, from, static_cast<size_t>(byteSize));
    }
    if (flag != QEL::missINT8)
        if (char* flagByte = metaFlagMem.regionAddress(varID))
            *flagByte = flag;
    return true;
}

// Data variables are turned away at the start: their ids are numbered separately from those of the
// meta variables, so the lookup would find some other variable's value.
double PStation::metaValue(const QELVariable* var, char* flagOut) const
{
    if (!var || !var->isMetaVar())
        return QEL::missDOUBLE;
    const double value = toDoubleValue(metaValues.regionAddress(var->varID()), var);
    if (flagOut) {
        const char* flag = metaFlagMem.regionAddress(var->varID());
        *flagOut = flag ? *flag : var->defaultQfVal();
    }
    return value;
}

QString PStation::decodedText(const char* bytes, int length) const
{
    if (!bytes)
        return QString();
    // Texts are stored as they were set, in the 8-bit encoding (UTF-8); those of netCDF files too,
    // which the reader takes as UTF-8, so they decode alike.
    return QString::fromLocal8Bit(bytes, textFieldLength(bytes, length));
}

QString PStation::metaStringValue(int id, char* flagOut, int decimals) const
{
    const QELVariable* v = mandatoryMetaVar(id);
    if (!v)
        return QString();
    if (flagOut)
        *flagOut = mandatoryMetaFlags[id] ? *mandatoryMetaFlags[id] : v->defaultQfVal();
    return metaStringValueIn(metaData, id, decimals);
}

// Takes the bytes from the given image at the place they have in this station's, so both need the
// same layout. Pool indexes are looked up in this station's collection.
QString PStation::metaStringValueIn(const char* image, int id, int decimals) const
{
    const QELVariable* v = mandatoryMetaVar(id);
    if (!v)
        return QString();
    if (v->isNumeric())
        return v->stringValue(mandatoryValue(image, mandatoryMetaField(id), id), decimals);
    const char* value = inImage(image, mandatoryMetaValues[id]);
    if (!value)
        return QString();
    if (v->valueType() == QELVariable::INDEXED_TEXT) {
        uint32_t index;
        std::memcpy(&index, value, sizeof index);
        return stringPoolString(index);
    }
    if (v->valueType() == QELVariable::TEXT)
        return decodedText(value, v->valueByteSize());
    return QString();
}

// Serves any meta variable, not just the mandatory ones. Numbers are formatted, indexed texts
// looked up in the pool, plain texts decoded; other types give an empty text and leave flagOut
// alone.
QString PStation::metaStringValue(const QELVariable* var, char* flagOut, int decimals)
{
    if (!var)
        return QString();
    if (var->isNumeric())
        return var->stringValue(metaValue(var, flagOut), decimals);
    if (var->valueType() != QELVariable::INDEXED_TEXT && var->valueType() != QELVariable::TEXT)
        return QString();
    if (flagOut) {
        const char* flag = metaFlagMem.regionAddress(var->varID());
        *flagOut = flag ? *flag : var->defaultQfVal();
    }
    const char* value = metaValues.regionAddress(var->varID());
    if (!value)
        return QString();
    if (var->valueType() == QELVariable::TEXT)
        return decodedText(value, var->valueByteSize());
    uint32_t index;
    std::memcpy(&index, value, sizeof index);
    return stringPoolString(index);
}

// Gives the bare pool index without fetching the text, enough for comparing or copying within one
// pool. Takes the position among the meta variables; any other type than indexed text gives
// missUINT32.
uint32_t PStation::metaStringIndex(int metaIndex) const
{
    const QELVariable* v = coll ? coll->metaVar(metaIndex) : nullptr;
    const char* value
        = v && v->valueType() == QELVariable::INDEXED_TEXT ? metaValues.regionAddress(metaIndex) : nullptr;
    if (!value)
        return QEL::missUINT32;
    uint32_t index;
    std::memcpy(&index, value, sizeof index);
    return index;
}

QString PStation::infoStringValue(const QELVariable* var, int sample) const
{
    if (!var || sample < 0 || sample >= nSamples)
        return QString();
    const char* refs = infoRefs.regionAddress(var->varID());
    // The array may be shorter than the sample count. Sample 9 is the tenth reference and needs 4
    // * 10 = 40 bytes to be there.
    if (!refs || infoRefs.regionLength(var->varID()) < 4 * (sample + 1))
        return QString();
    uint32_t index;
    std::memcpy(&index, refs + 4 * sample, sizeof index);
    return index == noInfoRef ? QString() : stringPoolString(index);
}

QString PStation::stringPoolString(uint32_t index) const
{
    return coll ? coll->stringPoolString(index) : QString();
}

QString PStation::ncString(const QELVariable* var, int sample) const
{
    NetCdfEngine* reader = coll ? coll->netCdfFileReader() : nullptr;
    return reader && var ? reader->getNcString(var, sample) : QString();
}

// Makes room for doubles that the caller computes itself, filled with missing values at first.
// When created is set the caller has to fill the array; otherwise it is finished already. The
// count is not compared with the length of an existing array.
double* PStation::doubleDataPtr(const QELVariable* var, int count, bool filtered, bool& created)
{
    created = false;
    if (!var || count < 0)
        return nullptr;
    RMemArea& area = filtered ? filteredData : doubleData;
    if (char* existing = area.regionAddress(var->varID()))
        return reinterpret_cast<double*>(existing);
    double* values = reinterpret_cast<double*>(area.request(var->varID(), 8 * count));
    if (!values)
        return nullptr;
    std::fill(values, values + count, QEL::missDOUBLE);
    created = true;
    return values;
}

double* PStation::doubleDataErrorPtr(const QELVariable* var, int count, bool& created)
{
    created = false;
    if (!var || count < 0)
        return nullptr;
    if (char* existing = doubleErrors.regionAddress(var->varID()))
        return reinterpret_cast<double*>(existing);
    double* values = reinterpret_cast<double*>(doubleErrors.request(var->varID(), 8 * count));
    if (!values)
        return nullptr;
    std::fill(values, values + count, QEL::missDOUBLE);
    created = true;
    return values;
}

// Takes back the newest region of the area, whichever it is. It must therefore follow the
// doubleDataPtr() call that set created, with no other request to the same area in between.
void PStation::releaseLastDoubleData(bool filtered)
{
    (filtered ? filteredData : doubleData).releaseLastRequest();
}

// Gives writable flags, new ones filled with the given byte. Existing flags are returned unchanged
// and the fill is ignored.
char* PStation::qfDataPtr(const QELVariable* var, int count, char fill, bool& created)
{
    created = false;
    if (!var || count < 0)
        return nullptr;
    dropCurrent(var->varID());
    if (char* existing = qfDataMem.regionAddress(var->varID()))
        return existing;
    char* flags = qfDataMem.request(var->varID(), count);
    if (!flags)
        return nullptr;
    std::memset(flags, fill, static_cast<size_t>(count));
    created = true;
    return flags;
}

char* PStation::textDataPtr(RMemArea& area, const QELVariable* var, int count, int textLength, bool& created)
{
    created = false;
    if (!var || count < 0 || textLength < 0)
        return nullptr;
    dropCurrent(var->varID());
    if (char* existing = area.regionAddress(var->varID()))
        return existing;
    // Multiplied in 64 bits, since the area takes an int: 1,000,000 samples of 3000 bytes are
    // 3,000,000,000, more than the 2147483647 an int holds, and give null instead of a wrapped
    // size.
    const int64_t bytes = static_cast<int64_t>(count) * textLength;
    if (bytes > INT32_MAX)
        return nullptr;
    char* texts = area.request(var->varID(), static_cast<int>(bytes));
    if (!texts)
        return nullptr;
    std::memset(texts, 0, static_cast<size_t>(bytes));
    created = true;
    return texts;
}

// The cached filtered doubles have the old filter's gaps burnt in, so they are dropped and made
// anew when asked for. An equal filter changes nothing and returns false, which lets a caller skip
// updates that depend on it.
bool PStation::setSampleFilter(const QELSampleFilter& newFilter)
{
    if (newFilter == filter)
        return false;
    filter = newFilter;
    clearDoubleMemAreas();
    return true;
}

// Overwrites hidden values with missDOUBLE in place, so it must be given the filtered array and
// never the unfiltered one. The quality filter looks at the variable's own flags and hides single
// values; the range and wildcard filters hide whole samples in every variable.
void PStation::applySampleFilter(const QELVariable* var, double* values)
{
    if (!values || !var)
        return;
    if (filter.isQualityFiltering(var->varID())) {
        if (const char* flags = qfData(var)) {
            const QBitArray accepted = filter.qualityFilter(var->varID());
            // The filter holds the flags as they are shown: a derived variable's in the primary
            // variable's scheme.
            const bool derived = var->isDerived() && coll;
            // Translates all 256 possible flag bytes once instead of asking the collection for
            // each sample. The table is filled only for derived variables; the others use the flag
            // byte as it is.
            std::array<unsigned char, 256> shown {};
            for (int c = 0; derived && c < 256; ++c)
                shown[size_t(c)] = static_cast<unsigned char>(coll->shownQfValue(var, static_cast<char>(c)));
            for (int i = 0; i < nSamples; ++i) {
                const unsigned char flag = static_cast<unsigned char>(flags[i]);
                const int code = derived ? shown[flag] : flag;
                // The accepted flags are a bit array indexed by the flag byte. A flag beyond its
                // end is not accepted: with 128 bits, flag 200 hides the value.
                if (code >= accepted.size() || !accepted.testBit(code))
                    values[i] = QEL::missDOUBLE;
            }
        }
    }
    if (filter.isRangeFiltering() || filter.isWildCardFiltering()) {
        const QBitArray& rejected = sampleFilterBits();
        for (int i = 0; i < nSamples && i < rejected.size(); ++i)
            if (rejected.testBit(i))
                values[i] = QEL::missDOUBLE;
    }
}

const QBitArray& PStation::sampleFilterBits()
{
    if (!filterBitsValid)
        setupRangeFilterBits();
    return filterBits;
}

// The length check keeps the read inside the region. An empty result stands for a missing array as
// well as for an empty text, and the wildcard filter hides the sample in either case.
QString PStation::sampleText(const QELVariable* var, int sample)
{
    const char* raw = rawData.regionAddress(var->varID());
    if (!raw)
        return QString();
    const int size = var->valueByteSize();
    if (rawData.regionLength(var->varID()) < size * (sample + 1))
        return QString();
    const char* value = raw + static_cast<int64_t>(size) * sample;
    if (var->valueType() == QELVariable::INDEXED_TEXT) {
        uint32_t index;
        std::memcpy(&index, value, sizeof index);
        return stringPoolString(index);
    }
    return QString::fromLatin1(value, textFieldLength(value, size));
}

// Sets a bit for each sample to hide and returns how many there are. A sample has to pass every
// filter: one value that is missing, out of range or without a matching pattern hides it. A
// filtered variable without any values therefore hides all samples.
int PStation::setupRangeFilterBits()
{
    const int n = std::max(nSamples, 0);
    // Grows by half more than needed, so 100 samples get 150 bits and a slightly larger next
    // station needs no new array. The bits behind the sample count stay clear and do not disturb
    // the total.
    if (filterBits.size() < n)
        filterBits.resize(n + n / 2);
    filterBits.fill(false);
    filterBitsValid = true;
    if (!coll)
        return 0;

    // Through the handles, so that range filters on derived variables compute them first.
    const QELCollection* handle = ownerStation ? ownerStation->collectionHandle() : nullptr;
    for (int id : filter.rangeFilterVarIDs()) {
        const QELVariable* v = handle ? handle->dataVar(id) : coll->dataVar(id);
        if (!v || !v->isNumeric())
            continue;
        // The unfiltered values are asked for on purpose. A filtered request would need the very
        // bits that are being built here.
        const double* values = ownerStation ? ownerStation->data(v, false) : data(v, false);
        // An array too short for the sample count is treated as absent, so that the loop below
        // does not read past its end.
        if (values && doubleData.regionLength(id) < 8 * n)
            values = nullptr;
        const QPair<double, double> range = filter.rangeFilter(id);
        for (int i = 0; i < n; ++i) {
            const double x = values ? values[i] : QEL::missDOUBLE;
            // Both limits belong to the range: with 0 to 30 the values 0 and 30 stay visible and
            // 30.1 is hidden.
            if (!values || x == QEL::missDOUBLE || x > range.second || x < range.first)
                filterBits.setBit(i);
        }
    }

    for (int id : filter.wildCardFilterVarIDs()) {
        const QELVariable* v = coll->dataVar(id);
        if (!v || v->isNumeric())
            continue;
        const bool hasValues = rawData.regionAddress(id) != nullptr;
        const QStringList patterns = filter.wildCardFilter(id);
        for (int i = 0; i < n; ++i) {
            if (!hasValues) {
                filterBits.setBit(i);
                continue;
            }
            const QString text = sampleText(v, i);
            if (text.isEmpty() || !QELSampleFilter::matchesWildCardFilter(text, patterns))
                filterBits.setBit(i);
        }
    }
    return filterBits.count(true);
}

namespace {
// The variable's region in the area, requested with the given size when it has none (created then
// set); null when it cannot be had.
char* sampleRegion(RMemArea& area, int varID, int64_t bytes, bool& created)
{
    created = false;
    char* region = area.regionAddress(varID);
    if (region)
        return region;
    // The area takes an int for the size, so a larger request fails here instead of wrapping.
    region = bytes <= INT32_MAX ? area.request(varID, static_cast<int>(bytes)) : nullptr;
    created = region != nullptr;
    return region;
}
} // namespace

QEL::Status PStation::allocateRawData(int varID, int byteSize, char fill, QELVariable::ValueType type)
{
    bool newValues = false, newFlags = false;
    return allocateRawData(varID, byteSize, fill, type, newValues, newFlags);
}

// Makes the value and flag arrays and reports which of them are new, so that a caller whose next
// step fails can give back just those. The values are set to their initial state even when the
// array was there already, so callers that want to keep old values must look for the region first.
QEL::Status PStation::allocateRawData(int varID, int byteSize, char fill, QELVariable::ValueType type, bool& newValues,
                                      bool& newFlags)
{
    newValues = newFlags = false;
    dropCurrent(varID);
    if (nSamples <= 0 || byteSize <= 0)
        return QEL::BadParameter;
    const int64_t bytes = static_cast<int64_t>(byteSize) * nSamples;
    char* values = sampleRegion(rawData, varID, bytes, newValues);
    if (!values)
        return QEL::OutOfMemory;
    // Only a new array adds to the totals: 50 samples of a float add 50 flag bytes and 200 value
    // bytes. An array that is merely reset was counted when it was made.
    if (newValues) {
        qfBytes += static_cast<uint32_t>(nSamples);
        valueBytes += static_cast<uint32_t>(bytes);
    }
    char* flags = qfDataMem.regionAddress(varID);
    if (!flags) {
        flags = qfDataMem.request(varID, nSamples);
        newFlags = flags != nullptr;
    }
    // missINT8 as the fill means that the caller brings its own flags; a new flag array then holds
    // no defined bytes until it has copied them in.
    if (flags && fill != QEL::missINT8)
        std::memset(flags, fill, static_cast<size_t>(nSamples));
    DataValues::initRawData(values, type, byteSize, nSamples);
    return QEL::NoErr;
}

QEL::Status PStation::allocateRawDataErrors(int varID, int byteSize, QELVariable::ValueType type)
{
    bool created = false;
    return allocateRawDataErrors(varID, byteSize, type, created);
}

// The counterpart for error values, which have no flags of their own. An existing array is reset
// too, so callers come here only when there is no region yet.
QEL::Status PStation::allocateRawDataErrors(int varID, int byteSize, QELVariable::ValueType type, bool& created)
{
    created = false;
    if (nSamples <= 0 || byteSize <= 0)
        return QEL::BadParameter;
    const int64_t bytes = static_cast<int64_t>(byteSize) * nSamples;
    char* errors = sampleRegion(rawErrors, varID, bytes, created);
    if (!errors)
        return QEL::OutOfMemory;
    if (created)
        errorBytes += static_cast<uint32_t>(bytes);
    DataValues::initRawData(errors, type, byteSize, nSamples);
    return QEL::NoErr;
}

QEL::Status PStation::allocateInfoRefs(int varID)
{
    bool created = false;
    return allocateInfoRefs(varID, created);
}

// Four bytes per sample, all set to the mark for no reference, so samples without an info text
// need no further care.
QEL::Status PStation::allocateInfoRefs(int varID, bool& created)
{
    created = false;
    if (nSamples <= 0)
        return QEL::BadParameter;
    char* refs = sampleRegion(infoRefs, varID, 4 * static_cast<int64_t>(nSamples), created);
    if (!refs)
        return QEL::OutOfMemory;
    if (created)
        infoRefBytes += 4 * static_cast<uint32_t>(nSamples);
    std::fill_n(reinterpret_cast<uint32_t*>(refs), nSamples, noInfoRef);
    return QEL::NoErr;
}

// Each area gives back its latest request, so this has to run before anything else is requested
// from the two areas. The flags tell which of the arrays this operation made itself; older ones
// stay.
void PStation::releaseNewArrays(bool newValues, bool newFlags)
{
    if (newValues)
        rawData.releaseLastRequest();
    if (newFlags)
        qfDataMem.releaseLastRequest();
}

// Removes an error array that holds no error value, so that the station does not carry and write
// empty arrays. One that was just made is the area's latest request and can be taken back as such;
// an older one is released by its id. The indicator bit is cleared with it.
void PStation::dropErrorArray(int varID, int byteSize, bool justMade)
{
    if (justMade)
        rawErrors.releaseLastRequest();
    else
        rawErrors.releaseRequest(varID);
    const uint32_t bytes = static_cast<uint32_t>(byteSize) * static_cast<uint32_t>(nSamples);
    // The totals are unsigned, so a subtraction below 0 would wrap to a huge number; the smaller
    // total becomes 0 instead.
    errorBytes = errorBytes > bytes ? errorBytes - bytes : 0;
    if (coll)
        coll->setDataErrorIndicator(varID, false, dataIndicators);
}

void PStation::dropInfoRefs(int varID, bool justMade)
{
    if (justMade)
        infoRefs.releaseLastRequest();
    else
        infoRefs.releaseRequest(varID);
    const uint32_t bytes = 4 * static_cast<uint32_t>(nSamples);
    infoRefBytes = infoRefBytes > bytes ? infoRefBytes - bytes : 0;
    if (coll)
        coll->setDataInfoRefIndicator(varID, false, dataIndicators);
}

// Writes a text into a fixed field, padded with zeros and with at least one zero at its end. In 8
// bytes, A12 becomes three characters and five zeros.
void PStation::storeText(char* value, int byteSize, const QString& text) const
{
    // A short text of ASCII characters is its own UTF-8: stored without the conversion's copy.
    const int length = text.size();
    if (byteSize > 0 && length < byteSize && length <= 64) {
        const QChar* chars = text.constData();
        char ascii[64];
        ushort above = 0;
        for (int i = 0; i < length; ++i) {
            const ushort c = chars[i].unicode();
            // Collects the bits of all characters, so one comparison after the loop tells whether
            // every one of them is below 0x80.
            above |= c;
            ascii[i] = static_cast<char>(c);
        }
        if (above < 0x80) {
            std::memset(value, 0, static_cast<size_t>(byteSize));
            if (length > 0)
                std::memcpy(value, ascii, static_cast<size_t>(length));
            return;
        }
    }
    // A character that does not fit whole is left out rather than cut in two.
    const QByteArray bytes = utf8Cut(text, byteSize - 1);
    // The cut text has at most byteSize - 1 bytes, which leaves the closing zero in place. With 4
    // bytes, two ASCII letters followed by a two-byte character would need 4 plus the zero, so
    // only the two letters are stored.
    std::memset(value, 0, static_cast<size_t>(byteSize));
    std::memcpy(value, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Sets one number, meta or data, and makes the variable's arrays on its first data value. A
// failing conversion gives arrays made by this call back. Each data value set costs a count over
// all samples and the cached doubles, so whole arrays belong in setRawValues().
QEL::Status PStation::setRawValue(const QELVariable* var, int sample, double value, char flag)
{
    if (!var)
        return QEL::NotImplemented;
    // The variable's facts in one look: every meta value of every station appended comes through here.
    const QELVariable::SampleNumbers& facts = var->sampleNumbers();
    if (!facts.number)
        return QEL::NotImplemented;
    const int id = facts.id;
    const QELVariable::ValueType type = facts.type;
    const int byteSize = facts.byteSize;
    const bool meta = facts.meta;
    bool newValues = false, newFlags = false;
    char* values;
    char* flagByte = nullptr;
    int count = 1;
    if (meta) {
        values = metaValues.regionAddress(id);
        flagByte = metaFlagMem.regionAddress(id);
    } else {
        if (sample < 0 || sample >= nSamples)
            return QEL::BadParameter;
        // A single value may be set to missing or get another flag, so the variable can no longer
        // pass as complete and validated.
        dropCurrent(id);
        if (!rawData.regionAddress(id)) {
            // The other samples of a new array are missing, so their flags start as the flag for
            // missing values and not as the default one.
            const QEL::Status status = allocateRawData(id, byteSize, var->missQfVal(), type, newValues, newFlags);
            if (status != QEL::NoErr)
                return status;
        }
        values = rawData.regionAddress(id);
        if (char* flags = qfDataMem.regionAddress(id))
            flagByte = flags + sample;
        count = nSamples;
    }
    if (!values)
        return QEL::VarNotFound;
    // missINT8 is the convention for leaving the flag as it is; it is never stored.
    if (flagByte && flag != QEL::missINT8)
        *flagByte = flag;
    // A meta value is the region's one value.
    char* at = meta && sample == 0 ? values : DataValues::rawDataPtrToSample(values, type, byteSize, count, sample);
    if (!at || !DataValues::rawDataFromDouble(at, &value, type, 1)) {
        releaseNewArrays(newValues, newFlags);
        return QEL::BadParameter;
    }
    if (!meta) {
        setDataCountByID(id, DataValues::nonMissCount(values, type, byteSize, nSamples));
        clearDoubleMemAreas();
    }
    return QEL::NoErr;
}

// Sets one text, stored in the field itself or as a pool index. The count is carried along by
// comparing the old and the new text, not by a recount. With update an existing index stays and
// the pool entry behind it is changed; without it the sample gets the index of a newly inserted
// text.
QEL::Status PStation::setStringValue(const QELVariable* var, int sample, const QString& text, char flag, bool update)
{
    if (!var)
        return QEL::NotImplemented;
    // In one look, as for numbers: the texts of every station appended come through here.
    const QELVariable::SampleNumbers& facts = var->sampleNumbers();
    if (facts.number)
        return QEL::NotImplemented;
    const int id = facts.id;
    const QELVariable::ValueType type = facts.type;
    const int byteSize = facts.byteSize;
    const bool meta = facts.meta;
    bool newValues = false, newFlags = false;
    int count = 0;
    char* values;
    char* flagByte = nullptr;
    if (meta) {
        if (sample != 0)
            return QEL::BadParameter;
        values = metaValues.regionAddress(id);
        if (!values)
            return QEL::VarNotFound;
        flagByte = metaFlagMem.regionAddress(id);
    } else {
        if (sample < 0 || sample >= nSamples)
            return QEL::BadParameter;
        dropCurrent(id);
        count = dataCount(var);
        if (type != QELVariable::NCSTRING && !rawData.regionAddress(id)) {
            const QEL::Status status = allocateRawData(id, byteSize, var->missQfVal(), type, newValues, newFlags);
            if (status != QEL::NoErr)
                return status;
            // In a new array no sample has a text yet, so a count left from before does not apply.
            count = 0;
        }
        values = rawData.regionAddress(id);
        if (char* flags = qfDataMem.regionAddress(id))
            flagByte = flags + sample;
    }
    // Texts of this type are not kept in packed form, so there is nothing to set. No array was
    // requested for them above, hence nothing to give back.
    if (type == QELVariable::NCSTRING)
        return QEL::NotImplemented;
    if (!values)
        return QEL::VarNotFound;
    if (type != QELVariable::INDEXED_TEXT && type != QELVariable::TEXT) {
        releaseNewArrays(newValues, newFlags);
        return QEL::BadParameter;
    }
    if (flagByte && flag != QEL::missINT8)
        *flagByte = flag;

    char* at = values + static_cast<int64_t>(sample) * byteSize;
    if (type == QELVariable::INDEXED_TEXT) {
        uint32_t old;
        std::memcpy(&old, at, sizeof old);
        if (old == noInfoRef && !text.isEmpty())
            ++count;
        else if (old != noInfoRef && text.isEmpty())
            count = std::max(count - 1, 0);
        if (old == noInfoRef || !update) {
            const uint32_t index = coll ? coll->insertStringPoolString(text) : noInfoRef;
            std::memcpy(at, &index, sizeof index);
        } else if (coll) {
            coll->updateStringPoolString(old, text);
        }
    } else {
        // An empty field begins with a zero byte, so the first byte before and after storing tells
        // whether the number of texts changes.
        const bool wasEmpty = at[0] == 0;
        storeText(at, byteSize, text);
        const bool isEmpty = at[0] == 0;
        if (wasEmpty && !isEmpty)
            ++count;
        else if (!wasEmpty && isEmpty)
            count = std::max(count - 1, 0);
    }
    if (!meta) {
        setDataCountByID(id, count);
        // Changed texts change what a wildcard filter hides.
        if (filter.isWildCardFiltering(id))
            clearDoubleMemAreas();
    }
    return QEL::NoErr;
}

// For an index that is already in the collection's pool; it is stored without being checked.
// missUINT32 removes the text. The count follows the change from old to new index, as in
// setStringValue().
QEL::Status PStation::setIndexedTextStringID(const QELVariable* var, int sample, uint32_t index, char flag)
{
    if (!var || var->valueType() != QELVariable::INDEXED_TEXT)
        return QEL::NotImplemented;
    const int id = var->varID();
    const bool meta = var->isMetaVar();
    int count = 0;
    char* values;
    char* flagByte = nullptr;
    if (meta) {
        if (sample != 0)
            return QEL::BadParameter;
        values = metaValues.regionAddress(id);
        flagByte = metaFlagMem.regionAddress(id);
    } else {
        if (sample < 0 || sample >= nSamples)
            return QEL::BadParameter;
        dropCurrent(id);
        count = dataCount(var);
        if (!rawData.regionAddress(id)) {
            const QEL::Status status = allocateRawData(id, 4, var->missQfVal(), QELVariable::INDEXED_TEXT);
            if (status != QEL::NoErr)
                return status;
            count = 0;
        }
        values = rawData.regionAddress(id);
        if (char* flags = qfDataMem.regionAddress(id))
            flagByte = flags + sample;
    }
    if (!values)
        return QEL::VarNotFound;
    if (flagByte && flag != QEL::missINT8)
        *flagByte = flag;
    char* at = values + 4 * static_cast<int64_t>(sample);
    uint32_t old;
    std::memcpy(&old, at, sizeof old);
    std::memcpy(at, &index, sizeof index);
    if (!meta) {
        setDataCountByID(id, adjustCount(count, old != noInfoRef, index != noInfoRef));
        if (filter.isWildCardFiltering(id))
            clearDoubleMemAreas();
    }
    return QEL::NoErr;
}

// Sets one error value and decides afterwards whether the array is still worth keeping: with no
// error left it is dropped and its indicator bit cleared. The mark of complete variables needs no
// change, as it speaks of values and flags, and the count looks for error arrays itself.
QEL::Status PStation::setRawErrorValue(const QELVariable* var, int sample, double error)
{
    if (!var || !var->isNumeric() || var->isMetaVar())
        return QEL::NotImplemented;
    if (sample < 0 || sample >= nSamples)
        return QEL::BadParameter;
    const int id = var->varID();
    const QELVariable::ValueType type = var->valueType();
    const int byteSize = var->valueByteSize();
    bool created = false;
    if (!rawErrors.regionAddress(id)) {
        const QEL::Status status = allocateRawDataErrors(id, byteSize, type, created);
        if (status != QEL::NoErr)
            return status;
    }
    char* errors = rawErrors.regionAddress(id);
    char* at = DataValues::rawDataPtrToSample(errors, type, byteSize, nSamples, sample);
    if (!at || !DataValues::rawDataFromDouble(at, &error, type, 1)) {
        if (created)
            dropErrorArray(id, byteSize, true);
        return QEL::BadParameter;
    }
    if (DataValues::nonMissCount(errors, type, byteSize, nSamples) > 0)
        coll->setDataErrorIndicator(id, true, dataIndicators);
    else
        dropErrorArray(id, byteSize, created);
    clearDoubleMemAreas();
    return QEL::NoErr;
}

// An info text needs a variable with at least one value on this station. With update an existing
// reference keeps its index and the pool text changes; otherwise a new text is inserted.
QEL::Status PStation::setInfoStringValue(const QELVariable* var, int sample, const QString& text, bool update)
{
    if (!var || var->isMetaVar())
        return QEL::NotImplemented;
    if (sample < 0 || sample >= nSamples || dataCount(var) < 1)
        return QEL::BadParameter;
    const int id = var->varID();
    bool created = false;
    if (!infoRefs.regionAddress(id)) {
        const QEL::Status status = allocateInfoRefs(id, created);
        if (status != QEL::NoErr)
            return status;
    }
    uint32_t* refs = reinterpret_cast<uint32_t*>(infoRefs.regionAddress(id));
    if (!refs)
        return QEL::VarNotFound;
    if (refs[sample] != noInfoRef && update)
        coll->updateStringPoolString(refs[sample], text);
    else
        refs[sample] = coll->insertStringPoolString(text);
    // Fewer marks than samples means that at least one sample has a reference. If none has, the
    // array goes again, as with error values.
    if (std::count(refs, refs + nSamples, noInfoRef) < nSamples)
        coll->setDataInfoRefIndicator(id, true, dataIndicators);
    else
        dropInfoRefs(id, created);
    return QEL::NoErr;
}

// All arrays of a station have the same length. The first array set on an empty station decides
// it; after 10 samples an array of 12 is refused, and so is one of 8.
bool PStation::fixSampleCount(int count)
{
    if (count == nSamples)
        return true;
    if (nSamples > 0)
        return false;
    nSamples = count;
    return true;
}

// Sets the sample count for a whole-array setter and makes sure the variable has its value
// and flag arrays; on failure the old count is restored where the arrays were not touched.
QEL::Status PStation::prepareWholeArray(int varID, int byteSize, int count, const char* flags, char defaultFlag,
                                        int& oldCount, bool& newValues, bool& newFlags, char*& raw)
{
    oldCount = nSamples;
    newValues = newFlags = false;
    raw = nullptr;
    dropCurrent(varID);
    if (!fixSampleCount(count))
        return QEL::BadParameter;
    if (!rawData.regionAddress(varID)) {
        // The values get no type because the caller writes every sample next. The flags are filled
        // only when the caller gives none, as given ones are copied over them.
        const QEL::Status status = allocateRawData(varID, byteSize, flags ? QEL::missINT8 : defaultFlag,
                                                   QELVariable::UNKNOWN, newValues, newFlags);
        if (status != QEL::NoErr) {
            nSamples = oldCount;
            return status;
        }
    }
    raw = rawData.regionAddress(varID);
    return raw ? QEL::NoErr : QEL::VarNotFound;
}

// The common frame of the whole-array setters for numbers. The callable writes the packed values
// and reports how many are present; when it returns false, arrays made here are released and the
// old sample count comes back. Afterwards come the flags of missing values, the count and the
// dropping of cached doubles, in that order.
template <typename Fill>
QEL::Status PStation::setNumericArray(int varID, int byteSize, int count, const char* flags, char defaultFlag,
                                      Fill fill)
{
    int oldCount = 0;
    bool newValues = false, newFlags = false;
    char* raw = nullptr;
    const QEL::Status prepared
        = prepareWholeArray(varID, byteSize, count, flags, defaultFlag, oldCount, newValues, newFlags, raw);
    if (prepared != QEL::NoErr)
        return prepared;
    char* qf = qfDataMem.regionAddress(varID);
    if (flags && qf)
        std::memcpy(qf, flags, static_cast<size_t>(nSamples));
    int present = 0;
    if (!fill(raw, present)) {
        releaseNewArrays(newValues, newFlags);
        nSamples = oldCount;
        return QEL::BadParameter;
    }
    if (!flags)
        flagMissingValues(varID, QELVariable::UNKNOWN, byteSize);
    setDataCountByID(varID, present);
    clearDoubleMemAreas();
    return QEL::NoErr;
}

// Marks the variable as complete, so that the next count takes the sample count for it without
// looking. That demands every value present and each flag one that validation would leave alone:
// the table presentFlags, indexed by flag byte, has to give back the flag itself. One sample with
// another outcome leaves the variable unmarked, which costs time but changes no result.
void PStation::keepCurrentIfValid(int varID, const QELVariable* own, QELVariable::ValueType type, int byteSize,
                                  int count, int stored, const char* flags, char defaultFlag, const char* presentFlags)
{
    const QELVariable::SampleNumbers* facts
        = own && presentFlags && stored == count && varID < 64 ? &own->sampleNumbers() : nullptr;
    // The write counts by the collection's variable of this id, so the facts used for setting must
    // be its own. The tables are compared by address: the same table means the same flag scheme.
    if (!facts || facts->id != varID || facts->presentFlags != presentFlags || facts->type != type
        || facts->byteSize != byteSize)
        return;
    bool kept = true;
    if (flags) {
        for (int i = 0; i < count; ++i)
            kept &= presentFlags[static_cast<unsigned char>(flags[i])] == flags[i];
    } else {
        kept = defaultFlag != QEL::missINT8 && presentFlags[static_cast<unsigned char>(defaultFlag)] == defaultFlag;
    }
    if (kept) {
        // The sample count and the change counter are recorded beside the mask, because the marks
        // say nothing about a station of another size or about variables changed since.
        currentVars = currentVarsNow() | uint64_t(1) << varID;
        currentSamples = count;
        currentFacts = QELVariable::factsChanges();
    }
}

// Flattened: an import or append runs this for every variable of every station, and the regions' requests, the
// count's store and the clearing of the doubles must stay inline here; what else it needs is out of line.
[[gnu::flatten]] QEL::Status PStation::setRawValues(int varID, QELVariable::ValueType type, int byteSize,
                                                    bool isNumeric, bool isMeta, int count, const double* values,
                                                    const char* flags, char defaultFlag, const char* presentFlags)
{
    // Sets all samples of a numeric data variable from doubles. A variable without arrays is done
    // here in one step; one that has values or flags already, or whose count differs from the
    // station's, goes to setRawValuesStepwise(), which refuses a wrong count.
    if (!isNumeric || isMeta)
        return QEL::NotImplemented;
    if (count <= 0 || !values)
        return QEL::BadParameter;
    dropCurrent(varID);
    if (count == nSamples || nSamples <= 0) {
        // The usual case, a variable not set yet on a station of its count (an import's, an append's), in one
        // step: what setNumericArray does, without its layers for every array of every station.
        const int64_t bytes = static_cast<int64_t>(byteSize) * count;
        // Both regions have to be absent. Only then are the two requests below the newest of their
        // areas, and a failure can take back exactly what was added.
        if (byteSize > 0 && bytes <= INT32_MAX && !rawData.regionAddress(varID) && !qfDataMem.regionAddress(varID)) {
            const int oldCount = nSamples;
            nSamples = count;
            char* raw = rawData.request(varID, static_cast<int>(bytes));
            char* qf = raw ? qfDataMem.request(varID, count) : nullptr;
            if (!qf) {
                if (raw)
                    rawData.releaseLastRequest();
                nSamples = oldCount;
                return QEL::OutOfMemory;
            }
            if (flags)
                std::memcpy(qf, flags, static_cast<size_t>(count));
            else if (defaultFlag != QEL::missINT8)
                std::memset(qf, defaultFlag, static_cast<size_t>(count));
            int present = 0, stored = 0;
            if (!DataValues::rawDataFromDouble(raw, values, type, count, present, stored)) {
                rawData.releaseLastRequest();
                qfDataMem.releaseLastRequest();
                nSamples = oldCount;
                return QEL::BadParameter;
            }
            // The totals grow only after the conversion has succeeded, so the failure exits above
            // need not correct them.
            qfBytes += static_cast<uint32_t>(count);
            valueBytes += static_cast<uint32_t>(bytes);
            // With flags given by the caller nothing is changed in them here. Without any, the
            // default flag was written everywhere, and samples with a missing value still need the
            // flag for missing.
            if (!flags && stored < count)
                flagMissingValues(varID, type, byteSize);
            // The collection's own variable of this id, asked once for both uses below: there is one while the id
            // is within the collection's variables (where the count has its place in the record).
            const QELVariable* own = varID >= 0 && coll ? coll->dataVar(varID) : nullptr;
            setDataCountByID(varID, present, own && countsAsStored && dataCounts);
            clearDoubleMemAreas();
            // Kept as current when the write's validation would change no flag: every value there, and each flag
            // one that a present value keeps. The write counts and validates by the collection's variable of this
            // id, so the flags are those of its scheme, and its type and size those set.
            keepCurrentIfValid(varID, own, type, byteSize, count, stored, flags, defaultFlag, presentFlags);
            return QEL::NoErr;
        }
    }
    return setRawValuesStepwise(varID, type, byteSize, count, values, flags, defaultFlag);
}

// Used when the caller gave no flags: for 1.5, missing, 2.0 only the middle flag is changed to the
// variable's flag for missing values. UNKNOWN stands for the variable's own type. Both regions
// must be long enough for all samples, otherwise nothing is changed.
void PStation::flagMissingValues(int varID, QELVariable::ValueType type, int byteSize)
{
    const QELVariable* v = coll && varID >= 0 ? coll->dataVar(varID) : nullptr;
    char* qf = qfDataMem.regionAddress(varID);
    const char* raw = rawData.regionAddress(varID);
    if (!v || v->varID() != varID || !qf || !raw || nSamples <= 0)
        return;
    if (type == QELVariable::UNKNOWN)
        type = v->valueType();
    const int size = DataValues::valueByteSize(type, byteSize);
    if (size <= 0 || rawData.regionLength(varID) < static_cast<int64_t>(size) * nSamples
        || qfDataMem.regionLength(varID) < nSamples)
        return;
    const char missFlag = v->missQfVal();
    for (int i = 0; i < nSamples; ++i)
        if (DataValues::isMissValue(raw + static_cast<int64_t>(i) * size, type))
            qf[i] = missFlag;
}

QEL::Status PStation::setRawValuesStepwise(int varID, QELVariable::ValueType type, int byteSize, int count,
                                           const double* values, const char* flags, char defaultFlag)
{
    return setNumericArray(varID, byteSize, count, flags, defaultFlag, [&](char* raw, int& present) {
        // nSamples equals count at this point, as the arrays are prepared for that count before
        // the conversion runs.
        return DataValues::rawDataFromDouble(raw, values, type, nSamples, present);
    });
}

// Asked once per pair of variables before packed values are copied between stations. Type and size
// must agree, because setRawValuesFrom() copies bytes and converts nothing.
bool PStation::copiesPackedValues(const QELVariable* var, const QELVariable* like)
{
    return var && like && !var->isMetaVar() && !like->isMetaVar() && !var->isDerived() && var->isNumeric()
        && like->isNumeric() && var->valueType() == like->valueType() && var->valueByteSize() == like->valueByteSize();
}

// Null tells the caller to take the way through doubles. That is so when there are error values or
// info texts, which a copy of the values alone would lose, or when the region is too short. The
// address holds only until the area changes.
const char* PStation::packedValues(const QELVariable* var) const
{
    if (containsDataErrors(var) || containsDataInfos(var))
        return nullptr;
    const char* values = rawData.regionAddress(var->varID());
    const int64_t need = static_cast<int64_t>(std::max(nSamples, 0)) * var->valueByteSize();
    return values && rawData.regionLength(var->varID()) >= need ? values : nullptr;
}

// Stores packed values as they are, without a conversion. Values that setting through doubles
// would alter are refused before an array is made, so that both ways end with the same bytes and
// the caller can still choose the other one.
QEL::Status PStation::setRawValuesFrom(int varID, QELVariable::ValueType type, int byteSize, int count,
                                       const char* values, const char* flags, char defaultFlag,
                                       const char* presentFlags)
{
    dropCurrent(varID);
    if (count <= 0 || !values || byteSize != DataValues::valueByteSize(type, 0)
        || !DataValues::survivesDoubles(values, type, count))
        return QEL::BadParameter;
    int stored = 0;
    const QEL::Status status
        = setNumericArray(varID, byteSize, count, flags, defaultFlag, [&](char* raw, int& present) {
              std::memcpy(raw, values, static_cast<size_t>(nSamples) * static_cast<size_t>(byteSize));
              present = DataValues::nonMissCount(raw, type, byteSize, nSamples);
              stored = present;
              return true;
          });
    // Only with the flags given: without them an array that was there keeps flags this call did not set.
    if (status == QEL::NoErr && flags && coll && varID >= 0)
        keepCurrentIfValid(varID, coll->dataVar(varID), type, byteSize, count, stored, flags, defaultFlag,
                           presentFlags);
    return status;
}

// Sets all samples of a text variable; a list longer than the count is allowed and its rest
// ignored. Empty texts are stored as well but do not count as present.
QEL::Status PStation::setStringValues(int varID, QELVariable::ValueType type, int byteSize, bool isNumeric, bool isMeta,
                                      int count, const QStringList& texts, const char* flags, char defaultFlag)
{
    if (isNumeric || isMeta)
        return QEL::NotImplemented;
    if (count <= 0 || texts.size() < count)
        return QEL::BadParameter;
    int oldCount = 0;
    bool newValues = false, newFlags = false;
    char* raw = nullptr;
    const QEL::Status prepared
        = prepareWholeArray(varID, byteSize, count, flags, defaultFlag, oldCount, newValues, newFlags, raw);
    if (prepared != QEL::NoErr)
        return prepared;
    // The type is looked at only after the arrays have been prepared, so a refusal has to release
    // the new ones and restore the sample count.
    if (type != QELVariable::INDEXED_TEXT && type != QELVariable::TEXT) {
        releaseNewArrays(newValues, newFlags);
        nSamples = oldCount;
        return type == QELVariable::NCSTRING ? QEL::NotImplemented : QEL::BadParameter;
    }
    char* qf = qfDataMem.regionAddress(varID);
    if (flags && qf)
        std::memcpy(qf, flags, static_cast<size_t>(nSamples));
    int nonEmpty = 0;
    for (int i = 0; i < nSamples; ++i) {
        const QString& text = texts.at(i);
        if (type == QELVariable::INDEXED_TEXT) {
            const uint32_t index = coll ? coll->insertStringPoolString(text) : noInfoRef;
            std::memcpy(raw + 4 * static_cast<int64_t>(i), &index, sizeof index);
        } else {
            storeText(raw + static_cast<int64_t>(i) * byteSize, byteSize, text);
        }
        if (!text.isEmpty())
            ++nonEmpty;
    }
    if (!flags)
        flagMissingValues(varID, type, byteSize);
    setDataCountByID(varID, nonEmpty);
    // The doubles do not depend on texts except through a wildcard filter on this variable, so
    // otherwise the cached arrays stay.
    if (filter.isWildCardFiltering(varID))
        clearDoubleMemAreas();
    return QEL::NoErr;
}

// The count has to equal the station's present one: error values cannot fix the sample count, so
// the values of some variable must have been set before. An array without a single error is
// dropped again.
QEL::Status PStation::setRawErrorValues(int varID, QELVariable::ValueType type, int byteSize, bool isNumeric,
                                        bool isMeta, int count, const double* errors)
{
    if (!isNumeric || isMeta)
        return QEL::NotImplemented;
    if (count <= 0 || !errors || count != nSamples)
        return QEL::BadParameter;
    bool created = false;
    if (!rawErrors.regionAddress(varID)) {
        const QEL::Status status = allocateRawDataErrors(varID, byteSize, type, created);
        if (status != QEL::NoErr)
            return status;
    }
    char* raw = rawErrors.regionAddress(varID);
    if (!raw)
        return QEL::VarNotFound;
    int present = 0;
    if (!DataValues::rawDataFromDouble(raw, errors, type, nSamples, present)) {
        if (created)
            dropErrorArray(varID, byteSize, true);
        return QEL::BadParameter;
    }
    if (present > 0)
        coll->setDataErrorIndicator(varID, true, dataIndicators);
    else
        dropErrorArray(varID, byteSize, created);
    clearDoubleMemAreas();
    return QEL::NoErr;
}

QEL::Status PStation::setInfoStringValues(int varID, bool isMeta, int count, const QStringList& texts)
{
    if (isMeta)
        return QEL::NotImplemented;
    if (count <= 0 || count != nSamples || texts.size() < nSamples)
        return QEL::BadParameter;
    bool created = false;
    if (!infoRefs.regionAddress(varID)) {
        const QEL::Status status = allocateInfoRefs(varID, created);
        if (status != QEL::NoErr)
            return status;
    }
    uint32_t* refs = reinterpret_cast<uint32_t*>(infoRefs.regionAddress(varID));
    if (!refs)
        return QEL::VarNotFound;
    // The reference array is kept only when at least one text is not empty; otherwise it is
    // removed and the indicator bit cleared.
    bool any = false;
    for (int i = 0; i < nSamples; ++i) {
        refs[i] = coll ? coll->insertStringPoolString(texts.at(i)) : noInfoRef;
        any = any || !texts.at(i).isEmpty();
    }
    if (any)
        coll->setDataInfoRefIndicator(varID, true, dataIndicators);
    else
        dropInfoRefs(varID, created);
    return QEL::NoErr;
}

// Sets everything of one variable in a fixed order. The values come first because they may still
// fix the sample count of an empty station, which error values and info texts require to be there.
QEL::Status PStation::setRawData(int varID, const QELVariable* variable, int count, const char* flags,
                                 const double* values, const QStringList& texts, bool hasErrors, const double* errors,
                                 bool hasInfos, const QStringList& infos)
{
    if (!variable)
        return QEL::NotImplemented;
    dropCurrent(varID);
    const QELVariable::ValueType type = variable->valueType();
    const int byteSize = variable->valueByteSize();
    const bool meta = variable->isMetaVar();
    QEL::Status status;
    if (variable->isNumeric()) {
        status = setRawValues(varID, type, byteSize, true, meta, count, values, flags, variable->defaultQfVal(),
                              variable->sampleNumbers().presentFlags);
        if (hasErrors)
            status = setRawErrorValues(varID, type, byteSize, true, meta, count, errors);
    } else {
        status = setStringValues(varID, type, byteSize, false, meta, count, texts, flags, variable->defaultQfVal());
    }
    if (hasInfos)
        status = setInfoStringValues(varID, meta, count, infos);
    return status;
}

// Takes over the data of an imported station and returns the number of values set, samples times
// variables. The argument cut reports that samples or whole variables were left out because of the
// storage's limits.
int PStation::setRawData(const ImportedStation& importStation, bool& cut)
{
    dropCurrent(-1);
    int m = importStation.sampleCount();
    // Without a storage limit the total still has to fit the int it is returned in.
    int64_t limit = 2147483645;
    cut = false;
    if (coll && coll->maxSampleCount() >= 0) {
        if (m > coll->maxSampleCount()) {
            cut = true;
            m = coll->maxSampleCount();
        }
        limit = coll->maxValueCount();
    }
    if (!coll || m <= 0)
        return 0;
    int64_t total = 0;
    const int held = std::min(coll->dataVarCount(), importStation.varDataContainerCount());
    for (int id = 0; id < held; ++id) {
        const RVarDataContainer* c = &importStation.varDataContainerAt(id);
        const QELVariable* v = coll->dataVar(id);
        if (!importStation.contains(id) || !v || c->nonMissDataCount <= 0)
            continue;
        // A variable is taken whole or not at all. With a limit of 1000 values and 300 samples,
        // three variables fit with 900 and the fourth is left out. The loop goes on, but since
        // each variable needs the same number, no later one fits either.
        if (total + m > limit) {
            cut = true;
            continue;
        }
        // Arrays shorter than the sample count would be read beyond their end.
        const bool numeric = v->isNumeric();
        if ((numeric && static_cast<int>(c->values.size()) < m) || (!numeric && c->texts.size() < m)
            || (c->hasErrors && static_cast<int>(c->errors.size()) < m) || (c->hasInfos && c->infoTexts.size() < m))
            continue;
        // Flags that do not cover every sample are not used at all; the variable then gets its
        // default flags, with missing values flagged as such.
        const char* flags = c->flags.size() >= m ? c->flags.constData() : nullptr;
        setRawData(id, v, m, flags, c->values.data(), c->texts, c->hasErrors, c->errors.data(), c->hasInfos,
                   c->infoTexts);
        total += m;
    }
    return static_cast<int>(total);
}

// Fills the record image from an imported station. Texts and numbers of the core values go to the
// mandatory slots, the remaining meta variables follow by their position. Values a collection has
// no variable for are ignored, as the setters refuse a null variable.
QEL::Status PStation::setRawMetaData(ImportedStation& importStation)
{
    if (!coll)
        return QEL::NoErr;
    CoreMetaValues& core = importStation.coreMetaValues();
    validateDate(core.year, core.month, core.day, core.hour, core.minute, core.second);
    const struct
    {
        const QString* text;
        char flag;
    } texts[] = {{&core.cruise, core.cruiseFlag}, {&core.station, core.stationFlag}, {&core.type, core.typeFlag}};
    for (int i = 0; i < 3; ++i)
        setStringValue(mandatoryMetaVar(i), 0, *texts[i].text, texts[i].flag, false);
    const struct
    {
        double value;
        char flag;
    } numbers[] = {{core.longitude, core.longitudeFlag}, {core.latitude, core.latitudeFlag}, {core.year, core.yearFlag},
                   {core.month, core.monthFlag},         {core.day, core.dayFlag},           {core.hour, core.hourFlag},
                   {core.minute, core.minuteFlag},       {core.second, core.secondFlag}};
    // The order of the list above is that of the mandatory slots: three texts take slots 0 to 2,
    // the eight numbers slots 3 to 10. Changing one order without the other would put values into
    // the wrong variables.
    for (int i = 0; i < 8; ++i)
        setRawValue(mandatoryMetaVar(3 + i), 0, numbers[i].value, numbers[i].flag);
    if (coll->metaVarCount() < 12)
        return QEL::NoErr;
    // The first 11 positions belong to the 3 texts and 8 numbers set above, so the other meta
    // variables begin at 11.
    for (int i = 11; i < coll->metaVarCount(); ++i) {
        const QELVariable* v = coll->metaVar(i);
        if (!v)
            continue;
        const char flag = importStation.metaQualityFlag(i);
        if (v->isNumeric()) {
            bool ok = false;
            double value = importStation.metaValue(i).toDouble(&ok);
            // The storage gives every new station its own accession number when writing it.
            if (!ok || v->type() == QELVariable::METAACCESSIONNUMBER)
                value = QEL::missDOUBLE;
            setRawValue(v, 0, value, flag);
        } else {
            const uint32_t index = importStation.metaStringID(i);
            // largeUINT32 means that the import has no pool index for this text. The text itself
            // is then stored, which also serves variables that are not indexed.
            if (index != QEL::largeUINT32 && v->valueType() == QELVariable::INDEXED_TEXT)
                setIndexedTextStringID(v, 0, index, flag);
            else
                setStringValue(v, 0, importStation.metaValue(i), flag, false);
        }
    }
    return QEL::NoErr;
}

// A collection that is not open for writing is no failure: the change stays in memory and the
// answer is true. False is left for a write that was tried and refused.
bool PStation::writeChangedSamples()
{
    if (currentAccessMode() != QEL::ReadWrite || nSamples <= 0 || qfBytes == 0)
        return true;
    countAndValidate();
    int id = statID;
    if (coll->writeData(id, this, true) != QEL::NoErr)
        return false;
    statID = id;
    stateBits = MetaLoaded | DataLoaded;
    return true;
}

// Adds a sample at its place by the primary variable and returns its index, or -1. The new sample
// has only the primary value; all other variables are missing there. The station's data are read
// first when they are not loaded.
int PStation::insertSample(double primaryValue, char flag, bool write)
{
    dropCurrent(-1);
    if (!coll || (!(stateBits & DataLoaded) && readData(statID) != QEL::NoErr))
        return -1;
    const QELVariable* primary = coll->primaryVar();
    const double* primaryValues = primary ? data(primary, false) : nullptr;
    if (!primaryValues)
        return -1;
    const int oldCount = nSamples;
    int p = 0;
    // Goes past equal values, so a new sample comes behind those already there: inserting 20 into
    // 10, 20, 20, 30 gives index 3. This presumes that the samples ascend.
    while (p < oldCount && primaryValues[p] <= primaryValue)
        ++p;

    // Old arrays are kept aside so that a failure can restore the station.
    const RMemArea oldRaw = rawData, oldQf = qfDataMem, oldErrors = rawErrors, oldInfos = infoRefs;
    const uint32_t oldBytes[] = {qfBytes, valueBytes, errorBytes, infoRefBytes};
    // Puts back the arrays, totals and sample count and drops the doubles made meanwhile. It
    // returns -1 so that each failing step can leave with its result.
    auto restore = [&]() {
        rawData = oldRaw;
        qfDataMem = oldQf;
        rawErrors = oldErrors;
        infoRefs = oldInfos;
        qfBytes = oldBytes[0];
        valueBytes = oldBytes[1];
        errorBytes = oldBytes[2];
        infoRefBytes = oldBytes[3];
        nSamples = oldCount;
        clearDoubleMemAreas();
        return -1;
    };
    // Copies an array into one with room for one sample more: the first p samples stay, the new
    // one comes at p, the rest moves up by one. With 4 samples and p = 3, samples 0 to 2 are
    // copied, the gap goes to 3 and the old sample 3 to 4.
    auto spread = [p, oldCount](char* to, const char* from, int size, const char* gap) {
        std::memcpy(to, from, static_cast<size_t>(p) * size);
        if (gap)
            std::memcpy(to + static_cast<int64_t>(p) * size, gap, static_cast<size_t>(size));
        std::memcpy(to + static_cast<int64_t>(p + 1) * size, from + static_cast<int64_t>(p) * size,
                    static_cast<size_t>(oldCount - p) * size);
    };
    for (RMemArea* area : {&rawData, &qfDataMem, &rawErrors, &infoRefs})
        area->clear();
    qfBytes = valueBytes = errorBytes = infoRefBytes = 0;
    // Raised before the arrays are requested, because the allocation takes their size from
    // nSamples.
    nSamples = oldCount + 1;

    for (const QELVariable* v : coll->dataVarPtrList()) {
        const int id = v->varID();
        const char* values = oldRaw.regionAddress(id);
        const char* flags = oldQf.regionAddress(id);
        if (!values || !flags)
            continue;
        const int size = v->valueByteSize();
        if (allocateRawData(id, size, v->missQfVal(), v->valueType()) != QEL::NoErr || !qfDataMem.regionAddress(id))
            return restore();
        std::vector<char> gap(static_cast<size_t>(size));
        // The new array has just been filled with missing values, so its sample p holds the right
        // bytes for a missing value of this type. They must be taken before the old values are
        // spread over it. The error array uses the same bytes for its gap.
        std::memcpy(gap.data(), rawData.regionAddress(id) + static_cast<int64_t>(p) * size, gap.size());
        spread(rawData.regionAddress(id), values, size, gap.data());
        const char missFlag = v->missQfVal();
        spread(qfDataMem.regionAddress(id), flags, 1, &missFlag);
        if (const char* errors = oldErrors.regionAddress(id)) {
            if (allocateRawDataErrors(id, size, v->valueType()) != QEL::NoErr)
                return restore();
            spread(rawErrors.regionAddress(id), errors, size, gap.data());
        }
        if (const char* refs = oldInfos.regionAddress(id)) {
            if (allocateInfoRefs(id) != QEL::NoErr)
                return restore();
            const uint32_t none = noInfoRef;
            spread(infoRefs.regionAddress(id), refs, 4, reinterpret_cast<const char*>(&none));
        }
    }
    // The primary value goes in last, into arrays that already have the new length. setRawValue()
    // also recounts the primary variable.
    if (setRawValue(primary, p, primaryValue, flag) != QEL::NoErr)
        return restore();

    char* sampleFlags = qfDataMem.request(-2, nSamples);
    if (!sampleFlags)
        return restore();
    const char dflt = coll->sampleQfSet().defaultQfVal(false);
    // Old sample flags are used only when they cover all old samples. Otherwise every sample gets
    // the default flag, which the inserted one has in either case.
    const char* oldSampleFlags = oldQf.regionLength(-2) >= oldCount ? oldQf.regionAddress(-2) : nullptr;
    if (oldSampleFlags)
        spread(sampleFlags, oldSampleFlags, 1, &dflt);
    else
        std::memset(sampleFlags, dflt, static_cast<size_t>(nSamples));
    clearDoubleMemAreas();

    if (write && !writeChangedSamples())
        return -1;
    return p;
}

// Removes one sample in place and writes the station when the collection is open for writing. The
// last remaining sample cannot be deleted. Returns the index of the sample before the deleted one,
// 0 at the start, or -1 on failure.
int PStation::deleteSample(int index)
{
    dropCurrent(-1);
    if (!coll || (!(stateBits & DataLoaded) && readData(statID) != QEL::NoErr))
        return -1;
    if (nSamples <= 1 || index < 0 || index >= nSamples)
        return -1;
    const int after = nSamples - 1 - index;
    // Moves the samples behind the gap down by one; source and target overlap, which memmove
    // allows. Deleting index 1 of 5 leaves after = 3: samples 2 to 4 go to 1 to 3. A null array is
    // passed over, so variables without errors or infos need no test.
    auto close = [index, after](char* values, int size) {
        if (values)
            std::memmove(values + static_cast<int64_t>(index) * size, values + static_cast<int64_t>(index + 1) * size,
                         static_cast<size_t>(after) * size);
    };
    for (const QELVariable* v : coll->dataVarPtrList()) {
        const int id = v->varID();
        char* values = rawData.regionAddress(id);
        char* flags = qfDataMem.regionAddress(id);
        if (!values || !flags)
            continue;
        close(values, v->valueByteSize());
        close(flags, 1);
        close(rawErrors.regionAddress(id), v->valueByteSize());
        close(infoRefs.regionAddress(id), 4);
        // Each variable loses one sample and with it one flag byte. The count before the write
        // finds the exact totals again.
        if (qfBytes > 0)
            --qfBytes;
    }
    if (qfDataMem.regionLength(-2) >= nSamples)
        close(qfDataMem.regionAddress(-2), 1);
    // Lowered only after all arrays have been closed up, since the length test of the sample flags
    // above still needs the old count.
    --nSamples;
    clearDoubleMemAreas();
    if (!writeChangedSamples())
        return -1;
    return std::max(index - 1, 0);
}

// A quick look at the packed values. False may also mean that it could not tell, for another type,
// a storage with packed numbers of its own or a short region, and sortRawData() then takes the
// long way. The caller makes sure of a collection and at least one sample.
bool PStation::samplesAscend(const QELVariable* primary) const
{
    const QELVariable::ValueType type = primary->valueType();
    const char* values = rawData.regionAddress(primary->varID());
    if (!coll->rawValuesAreNative() || !values || (type != QELVariable::FLOAT && type != QELVariable::DOUBLE)
        || rawData.regionLength(primary->varID()) < static_cast<int64_t>(nSamples) * primary->valueByteSize())
        return false;
    // The values as the sort sees them: their doubles, a missing one after every value.
    const auto at = [values, type](int i) {
        if (type == QELVariable::FLOAT) {
            float v;
            std::memcpy(&v, values + 4 * static_cast<size_t>(i), sizeof v);
            return v == QEL::missFLOAT ? QEL::largeDOUBLE : static_cast<double>(v);
        }
        double v;
        std::memcpy(&v, values + 8 * static_cast<size_t>(i), sizeof v);
        return v == QEL::missDOUBLE ? QEL::largeDOUBLE : v;
    };
    double before = at(0);
    for (int i = 1; i < nSamples; ++i) {
        const double v = at(i);
        // Written as a negated comparison so that a value that is not a number also ends the
        // check; such stations are left to the sort.
        if (!(before <= v))
            return false;
        before = v;
    }
    return true;
}

// Sorts the samples by the primary variable, missing values last. A list of sample indexes is
// worked out from the primary doubles, and each array is then put into that order. Three checks
// leave early when nothing has to move. Afterwards the station is changed in memory only; writing
// it is up to the caller.
bool PStation::sortRawData()
{
    dropCurrent(-1);
    const QELVariable* primary = coll ? coll->primaryVar() : nullptr;
    // Values that never descend sort to themselves (the sort keeps equal ones in their order); most stations
    // come so and are seen so without their doubles.
    if (primary && nSamples > 0 && samplesAscend(primary)) {
        clearDoubleMemAreas();
        return true;
    }
    double* primaryValues = primary ? data(primary, false) : nullptr;
    if (!primaryValues)
        return false;
    work.clear();
    int* order = reinterpret_cast<int*>(work.request(0, 4 * nSamples));
    if (!order)
        return false;
    bool ascending = true;
    for (int i = 0; i < nSamples; ++i) {
        // Missing values are replaced by a very large number so that they sort to the end. This
        // spoils the cached doubles, which is why each way out from here on drops them.
        if (primaryValues[i] == QEL::missDOUBLE)
            primaryValues[i] = QEL::largeDOUBLE;
        ascending = ascending && (i == 0 || primaryValues[i - 1] <= primaryValues[i]);
    }
    if (ascending) {
        clearDoubleMemAreas();
        return true;
    }
    indexx(nSamples, primaryValues, order);
    // Samples mostly come in order already: nothing to move then.
    if (std::is_sorted(order, order + nSamples)) {
        clearDoubleMemAreas();
        return true;
    }

    bool ok = true;
    // All arrays have to follow the same order, or values would end up on other samples. A
    // variable that fails is noted and the loop goes on, so that as many as possible agree;
    // variables without values are skipped.
    for (const QELVariable* v : coll->dataVarPtrList())
        if (dataCount(v) != 0 && sortRawValues(v->varID(), v->valueType(), v->valueByteSize(), order) != QEL::NoErr)
            ok = false;
    // With no values the call reorders the flags alone.
    if (qfDataMem.regionLength(-2) >= nSamples)
        DataValues::sortRawData(nullptr, QELVariable::BYTE, qfDataMem.regionAddress(-2), nSamples, 1, order);
    clearDoubleMemAreas();
    return ok;
}

// Puts the arrays of one variable into the given order. The flags move in the same call as the
// values; errors and info references follow by the same index list, since each belongs to its
// sample. A variable without values is no error.
QEL::Status PStation::sortRawValues(int varID, QELVariable::ValueType type, int byteSize, const int* order)
{
    dropCurrent(varID);
    if (byteSize == 0 || !order)
        return QEL::BadParameter;
    char* values = rawData.regionAddress(varID);
    if (!values)
        return QEL::NoErr;
    if (!DataValues::sortRawData(values, type, qfDataMem.regionAddress(varID), nSamples, byteSize, order))
        return QEL::BadParameter;
    if (char* errors = rawErrors.regionAddress(varID))
        DataValues::sortRawData(errors, type, nullptr, nSamples, byteSize, order);
    if (char* refs = infoRefs.regionAddress(varID))
        DataValues::sortRawData(refs, QELVariable::UNSIGNED_INTEGER, nullptr, nSamples, 4, order);
    clearDoubleMemAreas();
    return QEL::NoErr;
}
