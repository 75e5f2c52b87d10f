/*
 * Presents one station of a collection to the rest of the program: its meta values, samples,
 * quality flags, errors and info texts. The state lies in the PStation behind d, in memory areas
 * whose regions are keyed by variable id, and many methods simply forward to it. The code here
 * adds null and range checks, finds the flag that belongs to a value, formats values as text and
 * applies user edits. Reads run from data() or errorData() through readableCount() to value() and
 * on to stringValue(); edits parse the new text, store it through the setters and append a record
 * of the change. Absent numbers travel as the missing value, which is compared exactly and must
 * not enter arithmetic.
 */
#include "collection/QELStation.h"

#include "collection/PCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInventory.h"
#include "util/GeoHelpers.h"
#include "util/Formatting.h"

#include <QStringBuilder>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
using V = QELVariable;
// Marks an absent number throughout these methods. It is an ordinary finite double, so isfinite()
// does not catch it and each calculation has to test for it first.
constexpr double miss = QEL::missDOUBLE;

// Accepted meta values by var type; every other type takes any number.
const struct
{
    // One row per restricted type. The lower bound belongs to the range in each row; whether the
    // upper one does is told by maxIncluded.
    V::VarType type;
    double min, max;
    bool maxIncluded;
} metaRanges[] = {
    {V::METALONGITUDE, 0, 360, true}, {V::METALATITUDE, -90, 90, true}, {V::METADAY, 1, 31, true},
    {V::METAMONTH, 1, 12, true},      {V::METAHOUR, 0, 23, true},       {V::METAMINUTE, 0, 59, true},
    {V::METASECOND, 0, 60, false},
};

// A month of 12 passes and 13 fails; a second of 59.99 passes but 60 fails, because its row
// excludes the maximum. A longitude has to be shifted to 0..360 before the call, or each western
// one given as a negative number would be refused.
bool inMetaRange(V::VarType type, double value)
{
    // The first row of the type decides, so a second row for the same type would have no effect.
    for (const auto& r : metaRanges)
        if (r.type == type)
            return value >= r.min && (r.maxIncluded ? value <= r.max : value < r.max);
    return true;
}

// An empty text is the missing value; NaN and infinities are no numbers here.
bool editedNumber(const QString& text, bool emptyIsMissing, double& value)
{
    // A text of blanks alone counts as empty.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        // The missing value is stored even when the empty text is refused; editedMetaNumber relies
        // on this for an empty old text.
        value = miss;
        return emptyIsMissing;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The number that an edited meta text sets (a negative longitude shifted by 360) and whether it
// differs from the old text's; false for no number or a changed one outside its var type's range.
bool editedMetaNumber(V::VarType type, const QString& newValue, const QString& oldValue, double& x, bool& changed)
{
    changed = false;
    // Empty is refused here, so a numeric meta value cannot be cleared by emptying its text,
    // unlike a data value in updateDataValue.
    if (!editedNumber(newValue, false, x))
        return false;
    // Equal texts skip the range test: a stored value that lies outside its range must not block
    // an edit of the flag alone. x is then the plain parsed number without the longitude shift,
    // which is harmless as long as callers store x only when changed is set.
    if (newValue == oldValue)
        return true;
    const bool lon = type == V::METALONGITUDE;
    // -10 becomes 350 and passes the range test. The shift is made once, so -400 becomes -40 and
    // is refused.
    if (lon && x < 0)
        x += 360;
    if (!inMetaRange(type, x))
        return false;
    double old = miss;
    // The old text is shifted in the same way, so going from "-10" to "350" is no change. An empty
    // old text makes the call return false, which keeps the 360 from being added to the missing
    // value.
    if (editedNumber(oldValue, false, old) && lon && old < 0)
        old += 360;
    // Numbers are compared, not texts: "12.0" edited to "12" leaves changed false.
    changed = old != x;
    return true;
}

QString flagText(char flag)
{
    return QString(QLatin1Char(flag));
}

// Types whose values stringValue prints as whole numbers, without decimals. FLOAT, DOUBLE and the
// text types fall to the default.
bool isIntegerType(V::ValueType type)
{
    switch (type) {
    case V::INTEGER:
    case V::SHORT:
    case V::SIGNED_BYTE:
    case V::UNSIGNED_INTEGER:
    case V::UNSIGNED_SHORT:
    case V::BYTE:
        return true;
    default:
        return false;
    }
}
} // namespace

// A null collection is handed on as null. When setupStorage fails, the object still exists and
// just a warning is logged, so the caller learns of it through later results rather than from the
// constructor.
QELStation::QELStation(QELCollection* collection, int capacity)
    : d(new PStation(this, collection ? collection->collection() : nullptr)), handle(collection)
{
    if (d->setupStorage(capacity) != QEL::NoErr)
        qWarning("Tried to create Station with unopened collection!");
}

QELStation::~QELStation()
{
    delete d;
}

// Can be null, as the constructor accepts a null collection; test the result before using it.
PCollection* QELStation::storage() const
{
    return d->collection();
}

// Null without a collection as well as without a variable of the type. Callers use the null to
// learn whether the collection has such a variable at all.
QELVariable* QELStation::metaVarOfType(QELVariable::VarType varType) const
{
    // The collection's index by type holds the last meta variable of each type, as a walk would find it.
    const PCollection* coll = storage();
    return coll ? coll->metaVarOfType(varType) : nullptr;
}

// The result can be null and may hold fewer entries than the station has samples. Ask
// readableCount with the same filtered setting before indexing it, as value() does.
double* QELStation::data(const QELVariable* v, bool filtered)
{
    return d->data(v, filtered);
}

uint32_t QELStation::accessionNumber() const
{
    return d->accessionNumber();
}

void QELStation::applySampleFilter(const QELVariable* v, double* values)
{
    d->applySampleFilter(v, values);
}

void QELStation::clear()
{
    d->clear();
}

bool QELStation::containsDataErrors(const QELVariable* v) const
{
    return d->containsDataErrors(v);
}

bool QELStation::containsDataInfos(const QELVariable* v) const
{
    return d->containsDataInfos(v);
}

int QELStation::dataCount(const QELVariable* v) const
{
    return d->dataCount(v);
}

uint32_t QELStation::dataTotalByteSize() const
{
    return d->dataTotalByteSize();
}

double* QELStation::errorData(const QELVariable* v)
{
    return d->errorData(v);
}

QStringList QELStation::historyStrings() const
{
    return d->historyStrings();
}

QString QELStation::infoStringValue(const QELVariable* v, int sample) const
{
    return d->infoStringValue(v, sample);
}

uint32_t QELStation::metaStringIndex(int metaIndex) const
{
    return d->metaStringIndex(metaIndex);
}

double QELStation::metaValue(int metaVarID, char* flagOut) const
{
    return d->metaValue(metaVarID, flagOut);
}

double QELStation::metaValue(const QELVariable* v, char* flagOut) const
{
    return d->metaValue(v, flagOut);
}

QString QELStation::metaStringValue(int metaVarID, char* flagOut, int decimals) const
{
    return d->metaStringValue(metaVarID, flagOut, decimals);
}

QString QELStation::metaStringValue(const QELVariable* v, char* flagOut, int decimals)
{
    return d->metaStringValue(v, flagOut, decimals);
}

QString QELStation::metaStringValue(QELVariable::VarType varType, char* flagOut, int decimals)
{
    return d->metaStringValue(metaVarOfType(varType), flagOut, decimals);
}

// Goes by the fixed id of a mandatory meta variable, so no lookup by type is needed.
double QELStation::metaLongitude(char* flagOut) const
{
    return d->metaValue(QELVariable::LONGITUDEID, flagOut);
}

double QELStation::metaLatitude(char* flagOut) const
{
    return d->metaValue(QELVariable::LATITUDEID, flagOut);
}

QEL::Status QELStation::readData(int id)
{
    return d->readData(id);
}

QEL::Status QELStation::readMetaData(int id)
{
    return d->readMetaData(id);
}

int QELStation::sampleCount() const
{
    return d->sampleCount();
}

const QELSampleFilter& QELStation::sampleFilter() const
{
    return d->sampleFilter();
}

bool QELStation::setSampleFilter(const QELSampleFilter& filter)
{
    return d->setSampleFilter(filter);
}

int QELStation::state() const
{
    return d->state();
}

int QELStation::stationID() const
{
    return d->stationID();
}

char* QELStation::textData(const QELVariable* v)
{
    return d->textData(v);
}

QEL::Status QELStation::writeMetaData(int id)
{
    return d->writeMetaData(id);
}

// Works in a fixed order: access mode, sample count, counting and validation, optional sort,
// write. Two routes lead to the file, depending on whether the samples have to be cut to the
// storage's limits.
QEL::Status QELStation::writeData(int id, bool sortFirst, bool checkMeta)
{
    // Tested first, so a collection that is not open for writing gives CollWriteErr even when the
    // station is empty.
    if (d->currentAccessMode() != QEL::ReadWrite)
        return QEL::CollWriteErr;
    if (d->sampleCount() < 1)
        return QEL::InvalidStationData;
    if (d->cutsSamples()) {
        // The count cuts the samples to the storage's limits before they are sorted.
        d->countRawData();
        // Read only after countRawData, which brings the count up to date. Zero means that nothing
        // is left to store.
        if (d->qfByteCount() == 0)
            return QEL::InvalidStationData;
        if (sortFirst)
            d->sortRawData();
        // This route has not been through countAndValidate, so it takes the general writeData and
        // not writeCountedWritable, which expects counted and validated samples.
        return d->writeData(id, checkMeta);
    }
    // Cheap way out for a station without values. The samples are counted all the same, so that
    // both routes have run a count when they return InvalidStationData.
    if (!d->hasPresentValues()) {
        d->countRawData();
        return QEL::InvalidStationData;
    }
    // Counted and validated once, before the sort: it only moves whole samples, and each sample's flags are
    // validated against its own values.
    d->countAndValidate();
    if (sortFirst)
        d->sortRawData();
    // Relies on countAndValidate above; calling it without that step would write from stale counts
    // and unchecked flags.
    return d->writeCountedWritable(id, checkMeta);
}

QEL::Status QELStation::setRawValue(const QELVariable* v, int sample, double value, char flag)
{
    return d->setRawValue(v, sample, value, flag);
}

QEL::Status QELStation::setStringValue(const QELVariable* v, int sample, const QString& text, char flag, bool update)
{
    return d->setStringValue(v, sample, text, flag, update);
}

QEL::Status QELStation::setRawErrorValue(const QELVariable* v, int sample, double error)
{
    return d->setRawErrorValue(v, sample, error);
}

QEL::Status QELStation::setInfoStringValue(const QELVariable* v, int sample, const QString& text, bool update)
{
    return d->setInfoStringValue(v, sample, text, update);
}

// Sets a whole column in one call. A null v gives NotImplemented and leaves the station untouched.
QEL::Status QELStation::setRawValues(const QELVariable* v, int count, const double* values, const char* flags)
{
    if (!v)
        return QEL::NotImplemented;
    // The variable's facts in one look: this runs for every variable of every station an import or append sets.
    const QELVariable::SampleNumbers& facts = v->sampleNumbers();
    // A derived variable is asked for its default flag directly; for the others the flag kept
    // among the facts is enough and saves the call.
    const char defaultFlag = v->isDerived() ? v->defaultQfVal() : facts.defaultFlag;
    return d->setRawValues(facts.id, facts.type, facts.byteSize, facts.number, facts.meta, count, values, flags,
                           defaultFlag, facts.presentFlags);
}

// Takes the variable apart into id, type, size and kind, as PStation's column setters work on
// these facts and not on the variable.
QEL::Status QELStation::setStringValues(const QELVariable* v, int count, const QStringList& texts, const char* flags)
{
    if (!v)
        return QEL::NotImplemented;
    return d->setStringValues(v->varID(), v->valueType(), v->valueByteSize(), v->isNumeric(), v->isMetaVar(), count,
                              texts, flags, v->defaultQfVal());
}

QEL::Status QELStation::setRawErrorValues(const QELVariable* v, int count, const double* errors)
{
    if (!v)
        return QEL::NotImplemented;
    return d->setRawErrorValues(v->varID(), v->valueType(), v->valueByteSize(), v->isNumeric(), v->isMetaVar(), count,
                                errors);
}

QEL::Status QELStation::setInfoStringValues(const QELVariable* v, int count, const QStringList& texts)
{
    if (!v)
        return QEL::NotImplemented;
    return d->setInfoStringValues(v->varID(), v->isMetaVar(), count, texts);
}

// The layout of the result depends on the variable. Types below METABASIC are data variables with
// one flag per sample; from METABASIC on there is a single flag for the station, which must not be
// indexed by sample. This rests on the order of the VarType values, so a new meta type has to be
// placed at or above METABASIC. Null for a null v.
char* QELStation::qfData(const QELVariable* v)
{
    if (!v)
        return nullptr;
    if (v->type() < QELVariable::METABASIC)
        return d->qfData(v);
    return d->metaFlagArea().regionAddress(v->varID());
}

// Region -2 of the flag area holds flags that belong to the samples themselves and not to a
// variable, whose ids serve as the other region numbers.
char* QELStation::sampleQfData()
{
    RMemArea& flags = d->qfDataArea();
    const int n = d->sampleCount();
    // Null unless the region covers every sample, so a caller may index a non-null result up to
    // sampleCount() - 1.
    return n > 0 && flags.regionLength(-2) >= n ? flags.regionAddress(-2) : nullptr;
}

// flags must hold at least count characters. A null pointer fills the region with the default flag
// of the collection's sample scheme instead.
void QELStation::setSampleQfValues(int count, const char* flags)
{
    if (count <= 0)
        return;
    // Makes room before anything is copied; null means that no space could be had, and the call
    // then changes nothing.
    char* to = d->requestSampleFlags(count);
    if (!to)
        return;
    if (flags) {
        std::memcpy(to, flags, static_cast<size_t>(count));
    } else {
        const PCollection* coll = storage();
        // Without a collection the generic scheme supplies the default flag.
        const QELQualityFlagSet scheme = coll ? coll->sampleQfSet() : QELQualityFlagSet(QELQualityFlagSet::QEL);
        std::memset(to, scheme.defaultQfVal(false), static_cast<size_t>(count));
    }
}

// The station's own flag lies in region -2 of the meta flag area, beside the flags of the meta
// variables. 0 when the region does not exist.
char QELStation::stationQfValue() const
{
    const char* flag = d->metaFlagArea().regionAddress(-2);
    return flag ? *flag : 0;
}

void QELStation::setStationQfValue(char flag)
{
    // missINT8 as a flag means "keep the present one", the same convention as in setFlagOnly.
    if (char* at = d->metaFlagArea().regionAddress(-2); at && flag != QEL::missINT8)
        *at = flag;
}

// Meta variables hold a single value, so the sample passed on is 0. BadParameter when there is no
// collection or no such variable.
QEL::Status QELStation::setMetaValue(int metaIndex, double value, char flag)
{
    const QELVariable* v = storage() ? storage()->metaVar(metaIndex) : nullptr;
    return v ? d->setRawValue(v, 0, value, flag) : QEL::BadParameter;
}

QEL::Status QELStation::setMetaValue(QELVariable::VarType varType, double value, char flag)
{
    const QELVariable* v = metaVarOfType(varType);
    return v ? d->setRawValue(v, 0, value, flag) : QEL::BadParameter;
}

QEL::Status QELStation::setMetaValue(int metaIndex, const QString& text, char flag)
{
    const QELVariable* v = storage() ? storage()->metaVar(metaIndex) : nullptr;
    // The last argument, update, stays false for these setters; updateMetaValue passes true in
    // mode 2.
    return v ? d->setStringValue(v, 0, text, flag, false) : QEL::BadParameter;
}

QEL::Status QELStation::setMetaValue(QELVariable::VarType varType, const QString& text, char flag)
{
    const QELVariable* v = metaVarOfType(varType);
    return v ? d->setStringValue(v, 0, text, flag, false) : QEL::BadParameter;
}

void QELStation::initializeMetaVars()
{
    d->initializeMetaValues();
}

// Number of entries that may be read from values, a pointer obtained from data() or errorData().
// filtered and errors must be the ones used to get it, since they choose the area it is looked up
// in; errors takes precedence over filtered. v must not be null.
int QELStation::readableCount(const QELVariable* v, const double* values, bool filtered, bool errors) const
{
    if (!values)
        return 0;
    RMemArea& area = errors ? d->doubleErrorArea() : (filtered ? d->filteredDataArea() : d->doubleDataArea());
    const int bound = v->isMetaVar() ? 1 : d->sampleCount();
    // When the pointer is the area's own region, the region's byte length tells how much is there:
    // 240 bytes are 30 doubles, so with 40 samples the result is 30. For a pointer from elsewhere
    // the number of samples is all there is to go by.
    const bool known = area.regionAddress(v->varID()) == reinterpret_cast<const char*>(values);
    const int held = known ? area.regionLength(v->varID()) / 8 : bound;
    // A derived variable may hold more values than the station has samples, so its count is not
    // cut to the sample count.
    return v->isDerived() ? held : std::min(bound, held);
}

// Expects a non-null v and a sample that is not negative; value() makes sure of both. The value
// serves only to choose a default flag where none is stored.
char QELStation::flagAt(const QELVariable* v, int sample, double value)
{
    const char* flags = qfData(v);
    if (!flags)
        return v->defaultQfVal(value);
    // A meta variable has one flag, whatever the sample.
    if (v->type() >= QELVariable::METABASIC)
        return *flags;
    // The flag region can be shorter than the sample count; samples beyond its end get the default
    // flag.
    return d->qfDataArea().regionLength(v->varID()) > sample ? flags[sample] : v->defaultQfVal(value);
}

// Missing for a null v, a negative sample or one beyond the readable entries. With a null v
// flagOut is left as it was; otherwise it is set.
double QELStation::value(const QELVariable* v, int sample, char* flagOut, bool filtered)
{
    if (!v)
        return miss;
    const int bound = v->isMetaVar() ? 1 : d->sampleCount();
    const double* values = sample >= 0 ? data(v, filtered) : nullptr;
    // The short-circuit matters: readableCount is asked only for a pointer that exists, and the
    // array is touched only within that count.
    const double x = values && sample < readableCount(v, values, filtered, false) ? values[sample] : miss;
    if (flagOut) {
        // Lets a derived value beyond the sample count have its flag. With 20 samples and 25
        // derived values, a present value at sample 22 goes to flagAt, while sample 30 gets the
        // flag of a missing value.
        const bool inBound = sample >= 0 && (sample < bound || (v->isDerived() && x != miss));
        *flagOut = inBound ? flagAt(v, sample, x) : v->defaultQfVal(miss);
    }
    return x;
}

// Points into the station's own storage, at a field of fixed width that need not end in a zero
// byte; limit reading to valueByteSize(), as stringValue does. Null when there is no text or the
// quality filter hides it.
const char* QELStation::textValue(const QELVariable* v, int sample, char* flagOut, bool filtered)
{
    if (!v || v->valueType() != QELVariable::TEXT)
        return nullptr;
    // Set ahead of the checks below, so that their early returns leave the missing-value flag
    // behind.
    if (flagOut)
        *flagOut = v->missQfVal();
    const bool meta = v->isMetaVar();
    if (sample < 0 || sample >= (meta ? 1 : d->sampleCount()))
        return nullptr;
    const char* texts = d->textData(v);
    const int size = v->valueByteSize();
    // The region has to reach to the end of the wanted field: with a width of 10, sample 4 needs
    // 50 bytes.
    if (!texts || (!meta && d->rawDataArea().regionLength(v->varID()) < size * (sample + 1)))
        return nullptr;
    const char* flags = qfData(v);
    char flag = v->missQfVal();
    if (flags && (meta || d->qfDataArea().regionLength(v->varID()) > sample))
        flag = meta ? *flags : flags[sample];
    // Handed out before the filter is applied, so the caller gets the true flag of a text that is
    // hidden.
    if (flagOut)
        *flagOut = flag;
    const QELSampleFilter& filter = d->sampleFilter();
    if (filtered && filter.isQualityFiltering(v->varID())) {
        const QBitArray accepted = filter.qualityFilter(v->varID());
        const int code = static_cast<unsigned char>(flag);
        // The filter has 128 bits, one per 7-bit code. A flag with a higher code has no bit, and
        // testBit must not be called beyond the array, so it counts as not accepted.
        if (code >= accepted.size() || !accepted.testBit(code))
            return nullptr;
    }
    // Widened to 64 bits before multiplying, so the offset cannot overflow an int.
    return texts + static_cast<int64_t>(size) * sample;
}

// Each value type has its own branch, and an empty string stands for a missing value in all of
// them. For floating-point types decimals -1 means the variable's own count and -2 six significant
// digits; the other types ignore it.
QString QELStation::stringValue(const QELVariable* v, int sample, char* flagOut, int decimals, bool filtered)
{
    if (!v)
        return QString();
    const QELVariable::ValueType type = v->valueType();
    const bool meta = v->isMetaVar();
    if (type == QELVariable::FLOAT || type == QELVariable::DOUBLE) {
        const double x = value(v, sample, flagOut, filtered);
        if (x == miss)
            return QString();
        // 1234.5678 reads "1234.57" here, whatever the variable's decimals.
        if (decimals == -2)
            return QString::number(x, 'g', 6);
        return formattedNumber(x, decimals == -1 ? v->decimalCount() : decimals, false);
    }
    if (isIntegerType(type)) {
        const double x = value(v, sample, flagOut, filtered);
        // Tested for missing before the cast, or the missing value would be printed as a number.
        return x == miss ? QString() : QString::number(static_cast<int64_t>(x));
    }
    if (type == QELVariable::TEXT) {
        const char* bytes = textValue(v, sample, flagOut, filtered);
        if (!bytes)
            return QString();
        // A text that fills its field has no zero byte: eight characters in a field of 8 give no
        // match, and the whole width is taken. memchr keeps the search inside the field.
        const void* end = std::memchr(bytes, 0, static_cast<size_t>(v->valueByteSize()));
        const int n = end ? static_cast<int>(static_cast<const char*>(end) - bytes) : v->valueByteSize();
        // simplified() trims and joins runs of blanks, so the result can differ from the stored
        // bytes and must not be written back for a mere flag edit.
        return QString::fromLocal8Bit(bytes, n).simplified();
    }
    // Each sample stores a 4-byte index into the string pool in place of the text. Meta indexes
    // lie in the meta value area, those of data variables in the raw data area.
    if (type == QELVariable::INDEXED_TEXT) {
        if (flagOut)
            *flagOut = v->missQfVal();
        if (sample < 0 || sample >= (meta ? 1 : d->sampleCount()))
            return QString();
        RMemArea& area = meta ? d->metaValueArea() : d->rawDataArea();
        const char* raw = area.regionAddress(v->varID());
        // Sample 2 needs 12 bytes in the region; a shorter one means that no index was stored for
        // it.
        if (!raw || area.regionLength(v->varID()) < 4 * (sample + 1))
            return QString();
        if (flagOut) {
            const char* flags = qfData(v);
            if (flags && (meta || d->qfDataArea().regionLength(v->varID()) > sample))
                *flagOut = meta ? *flags : flags[sample];
        }
        uint32_t index;
        // Copied bytewise, as the region's bytes need not be aligned for a uint32_t.
        std::memcpy(&index, raw + 4 * static_cast<int64_t>(sample), sizeof index);
        // missUINT32 marks an absent text and is not a position in the pool.
        return index == QEL::missUINT32 ? QString() : d->stringPoolString(index);
    }
    if (type == QELVariable::NCSTRING) {
        if (flagOut)
            *flagOut = v->missQfVal();
        return d->ncString(v, sample);
    }
    return QString();
}

double QELStation::errorValue(const QELVariable* v, int sample)
{
    if (!v || sample < 0)
        return miss;
    // Derived variables skip this limit, since they may have more values than samples;
    // readableCount below bounds them by the length of the error region.
    if (!v->isDerived() && sample >= (v->isMetaVar() ? 1 : d->sampleCount()))
        return miss;
    const double* errors = errorData(v);
    return errors && sample < readableCount(v, errors, false, true) ? errors[sample] : miss;
}

QString QELStation::errorStringValue(const QELVariable* v, int sample, int decimals)
{
    if (!v || !v->isNumeric())
        return QString();
    const double error = errorValue(v, sample);
    if (error == miss)
        return QString();
    // Any negative decimals mean the variable's own count; the special -2 of stringValue does not
    // apply to errors.
    return formattedNumber(error, decimals < 0 ? v->decimalCount() : decimals, false);
}

// Either empty or with one entry per sample, so the position in the list is the sample number.
QStringList QELStation::infoStringValues(const QELVariable* v) const
{
    QStringList texts;
    if (!v || !d->containsDataInfos(v))
        return texts;
    const int n = d->sampleCount();
    for (int i = 0; i < n; ++i)
        texts.append(d->infoStringValue(v, i));
    return texts;
}

// The outputs are written only when year, month and day are all present; on false they keep the
// caller's values.
bool QELStation::hasDate(int& year, int& month, int& day) const
{
    const double y = d->metaValue(QELVariable::YEARID);
    const double m = d->metaValue(QELVariable::MONTHID);
    const double dd = d->metaValue(QELVariable::DAYID);
    if (y == miss || m == miss || dd == miss)
        return false;
    year = static_cast<int>(y);
    month = static_cast<int>(m);
    day = static_cast<int>(dd);
    return true;
}

// Time and day of year are worked out from the date parts and not read from a variable of that
// type. The other types are read from their variable.
double QELStation::metaValue(QELVariable::VarType varType, char* flagOut) const
{
    if (varType != QELVariable::METATIME && varType != QELVariable::METADAYOFYEAR)
        return d->metaValue(metaVarOfType(varType), flagOut);
    int year = 0, month = 0, day = 0;
    if (!hasDate(year, month, day))
        return miss;
    // The computed values carry a fixed flag that does not depend on the flags of the date parts.
    // It is written only when the date is complete.
    if (flagOut)
        *flagOut = '1';
    if (varType == QELVariable::METADAYOFYEAR)
        return getDayOfYear(year, month, day);
    const double hour = d->metaValue(QELVariable::HOURID);
    const double minute = d->metaValue(QELVariable::MINUTEID);
    const double second = d->metaValue(QELVariable::SECONDID);
    // Missing time parts count as 0, so a station with a date alone is placed at the start of its
    // day. Without these tests the missing value would go into the sum.
    return decimalYear(year, month, day, hour == miss ? 0 : static_cast<int>(hour),
                       minute == miss ? 0 : static_cast<int>(minute), second == miss ? 0.0 : second);
}

// The day number of the date plus the time of day as decimalDay gives it. Like METATIME it needs a
// complete date and takes missing time parts as 0.
double QELStation::metaDecimalDay(char* flagOut) const
{
    int year = 0, month = 0, day = 0;
    if (!hasDate(year, month, day))
        return miss;
    if (flagOut)
        *flagOut = '1';
    const double hour = d->metaValue(QELVariable::HOURID);
    const double minute = d->metaValue(QELVariable::MINUTEID);
    const double second = d->metaValue(QELVariable::SECONDID);
    return gregorianDay(year, month, day)
        + decimalDay(hour == miss ? 0 : static_cast<int>(hour), minute == miss ? 0 : static_cast<int>(minute),
                     second == miss ? 0.0 : second);
}

// Case is ignored, so "b" gives "B"; a text other than B, C or X gives an empty string.
QString QELStation::metaStringStationType(char* flagOut) const
{
    const QString type = d->metaStringValue(QELVariable::TYPEID, flagOut).toUpper();
    return type == QLatin1String("B") || type == QLatin1String("C") || type == QLatin1String("X") ? type : QString();
}

// Station 12 of type B reads "12 (B)". With an unrecognised type the brackets stay, empty: "12
// ()".
QString QELStation::metaName() const
{
    // Built in one piece: the table of stations under the mouse makes one a row.
    return d->metaStringValue(QELVariable::STATIONID, nullptr, -1) % QLatin1String(" (") % metaStringStationType()
        % QLatin1Char(')');
}

QString QELStation::metaFullName() const
{
    // Both texts are passed in one arg call. With chained calls a cruise label that itself
    // contains "%2" would be filled in by the second one.
    return QStringLiteral("%1 %2").arg(d->metaStringValue(QELVariable::CRUISEID, nullptr, -1), metaName());
}

namespace {

// The date and time parts as the station's texts show them: rounded to the whole second, so that
// a time stored a few microseconds before a full second reads as that second.
struct ShownDateTime
{
    // Kept as doubles so that an absent part can still hold the missing value when the texts are
    // made.
    double year, month, day, hour, minute, second;
    ShownDateTime(const PStation& p, char* yearFlag, char* monthFlag, char* dayFlag, char* hourFlag, char* minuteFlag,
                  char* secondFlag)
        : year(p.metaValue(QELVariable::YEARID, yearFlag)), month(p.metaValue(QELVariable::MONTHID, monthFlag)),
          day(p.metaValue(QELVariable::DAYID, dayFlag)), hour(p.metaValue(QELVariable::HOURID, hourFlag)),
          minute(p.metaValue(QELVariable::MINUTEID, minuteFlag)), second(p.metaValue(QELVariable::SECONDID, secondFlag))
    {
        // All six parts go in together because rounding can carry through to the year: 31 December
        // 23:59:59.9999 becomes 1 January 00:00:00 of the next year.
        roundToWholeSecond(year, month, day, hour, minute, second);
    }
};

} // namespace

// Reads the time parts too, though only the date is shown, as the rounding can move the date.
// Otherwise this text and metaStringTime could disagree by a day.
QString QELStation::metaStringDate(QEL::DateFormat format, char* yearFlag, char* monthFlag, char* dayFlag) const
{
    const ShownDateTime t(*d, yearFlag, monthFlag, dayFlag, nullptr, nullptr, nullptr);
    return dateString(format, t.year, t.month, t.day);
}

QString QELStation::metaStringTime(QEL::TimeFormat format, char* hourFlag, char* minuteFlag, char* secondFlag) const
{
    const ShownDateTime t(*d, nullptr, nullptr, nullptr, hourFlag, minuteFlag, secondFlag);
    return timeString(format, t.hour, t.minute, t.second);
}

QString QELStation::metaStringIsoDateTime() const
{
    const ShownDateTime t(*d, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return dateTimeIsoString(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// A missing coordinate is shown as a blank, with the slash kept in place.
QString QELStation::metaStringPosition(int decimals, char* lonFlag, char* latFlag) const
{
    const double lon = d->metaValue(QELVariable::LONGITUDEID, lonFlag);
    const double lat = d->metaValue(QELVariable::LATITUDEID, latFlag);
    auto places = [this, decimals](int id) {
        const QELVariable* v = d->mandatoryMetaVar(id);
        // Negative decimals take each coordinate's own count, so longitude and latitude may show
        // different numbers of decimals; 0 when the variable is not there.
        return decimals >= 0 ? decimals : (v ? v->decimalCount() : 0);
    };
    const QString lonText
        = lon == miss ? QStringLiteral(" ") : lonLabel(lon, 0, places(QELVariable::LONGITUDEID), true);
    const QString latText = lat == miss ? QStringLiteral(" ") : latLabel(lat, 0, places(QELVariable::LATITUDEID));
    return lonText % QLatin1String(" / ") % latText;
}

// Formatted with the primary variable's decimals, not those of the two meta variables. With 2
// decimals, 5 and 120.5 read "[5.00, 120.50]"; a missing end is a blank.
QString QELStation::metaStringPrimVarRange(char* minFlag, char* maxFlag) const
{
    const PCollection* coll = storage();
    const QELVariable* primary = coll ? coll->primaryVar() : nullptr;
    const int decimals = primary ? primary->decimalCount() : 0;
    auto text = [decimals](double x) {
        return x == miss ? QStringLiteral(" ") : QStringLiteral("%1").arg(x, 0, 'f', decimals);
    };
    const double low = d->metaValue(metaVarOfType(QELVariable::METAPRIMVARMIN), minFlag);
    const double high = d->metaValue(metaVarOfType(QELVariable::METAPRIMVARMAX), maxFlag);
    return QLatin1Char('[') % text(low) % QLatin1String(", ") % text(high) % QLatin1Char(']');
}

// The heading for the texts of identifierString. Both choose by the same conditions, so a change
// to the form of one has to be made in the other as well.
QString QELStation::identifierHeaderString(bool withNumber, bool bracketed) const
{
    const bool numbered = metaVarOfType(QELVariable::METAACCESSIONNUMBER) != nullptr;
    QString text = metaVarOfType(QELVariable::METALOCALCDIID) && metaVarOfType(QELVariable::METAEDMOCODE)
        ? QStringLiteral("LOCAL_CDI_ID EDMO_code")
        : QStringLiteral("Cruise Station (Type)");
    if (withNumber)
        text = (numbered ? QStringLiteral("Accession Number: ") : QStringLiteral("Station ID: ")) + text;
    if (bracketed)
        text = numbered ? QLatin1Char('[') + text + QLatin1Char(']') : QLatin1Char('<') + text + QLatin1Char('>');
    return text;
}

// Station 17 of cruise A10, labelled 12 and of type B, reads "<17: A10 12 (B)>" with number and
// brackets. Square brackets tell that the number is an accession number, angle brackets that it is
// a station id.
QString QELStation::identifierString(bool withNumber, bool bracketed) const
{
    const bool numbered = metaVarOfType(QELVariable::METAACCESSIONNUMBER) != nullptr;
    const QELVariable* cdi = metaVarOfType(QELVariable::METALOCALCDIID);
    const QELVariable* edmo = metaVarOfType(QELVariable::METAEDMOCODE);
    // Both variables are needed for the CDI form; with just one of them the cruise and station
    // name is used.
    QString text
        = cdi && edmo ? QStringLiteral("%1 %2").arg(d->metaStringValue(cdi), d->metaStringValue(edmo)) : metaFullName();
    if (withNumber) {
        const QString number = numbered ? QString::number(d->accessionNumber()) : QString::number(d->stationID());
        text = number + QStringLiteral(": ") + text;
    }
    if (bracketed)
        text = numbered ? QLatin1Char('[') + text + QLatin1Char(']') : QLatin1Char('<') + text + QLatin1Char('>');
    return text;
}

// The whole label has to be a decimal number: "0012" gives 12, while "12a" gives defaultValue.
int QELStation::stationLabelToInt(int defaultValue) const
{
    bool ok = false;
    const int label = d->metaStringValue(QELVariable::STATIONID).toInt(&ok, 10);
    return ok ? label : defaultValue;
}

// The limit belongs to B: 250 samples give "B", 251 give "C".
QString QELStation::stationTypeFromSampleCount(int count)
{
    return count <= 250 ? QStringLiteral("B") : QStringLiteral("C");
}

// Changes a flag and leaves the stored value alone, so that no rounded or simplified text is
// written back. False when there is no flag to change; missINT8 asks for no change and counts as
// success.
bool QELStation::setFlagOnly(const QELVariable* v, int sample, char flag)
{
    if (flag == QEL::missINT8)
        return true;
    char* flags = qfData(v);
    if (!flags)
        return false;
    if (v->type() >= QELVariable::METABASIC) {
        *flags = flag;
        return true;
    }
    // Checked here, as qfData returns the start of the region without saying how long it is.
    if (sample < 0 || d->qfDataArea().regionLength(v->varID()) <= sample)
        return false;
    flags[sample] = flag;
    // Quality filters hide values by their flags.
    d->clearDoubleMemAreas();
    return true;
}

// Stores the edit of one sample and describes it. actions and records grow in parallel, one pair
// each for value, error and flag. False means that nothing was stored and nothing appended.
bool QELStation::updateDataValue(const QELVariable* v, int sample, const QString& newValue, const QString& oldValue,
                                 const QString& newError, const QString& oldError, char newFlag, char oldFlag,
                                 QStringList& actions, QStringList& records)
{
    if (!v)
        return false;
    const bool valueChanged = newValue != oldValue;
    const bool errorChanged = newError != oldError;
    const bool flagChanged = newFlag != oldFlag;
    if (!valueChanged && !errorChanged && !flagChanged)
        return false;
    const PCollection* coll = storage();
    const QELVariable* primary = coll ? coll->primaryVar() : nullptr;
    // The sample is named by its primary value before the edit.
    const QString primaryText = primary ? stringValue(primary, sample, nullptr, -1, false) : QString();

    bool valueSet = false, errorSet = false;
    if (v->isNumeric()) {
        double x = miss, error = miss;
        // Both texts are parsed before anything is stored, so a bad error text also stops a valid
        // value edit. An empty text is allowed and sets the missing value.
        if (!editedNumber(newValue, true, x) || !editedNumber(newError, true, error))
            return false;
        if (valueChanged || flagChanged) {
            // A flag edit keeps the stored value, not its rounded text.
            const double stored = valueChanged ? x : value(v, sample);
            valueSet = setRawValue(v, sample, stored, newFlag) == QEL::NoErr;
        }
        // Kept apart from the value's result: if one of the two is stored and the other fails, the
        // edit still counts, and only the stored part is recorded below.
        if (errorChanged)
            errorSet = setRawErrorValue(v, sample, error) == QEL::NoErr;
        if (!valueSet && !errorSet)
            return false;
    } else {
        // Texts have no errors, so a change of the error alone is no edit here.
        if (!valueChanged && !flagChanged)
            return false;
        // A flag edit keeps the stored text, not its simplified form.
        valueSet = valueChanged ? setStringValue(v, sample, newValue, newFlag, false) == QEL::NoErr
                                : setFlagOnly(v, sample, newFlag);
        if (!valueSet)
            return false;
    }

    const QString name = v->nameLabel(false);
    const QString primaryLabel = primary ? toQString(primary->fullLabel(false, false)) : QString();
    auto append = [&](const char* action, const QString& before, const QString& after) {
        actions.append(QLatin1String(action));
        // An oxygen value changed from 5.1 to 5.3 at 10.0 m might read "Oxygen @ Depth [m] =
        // {10.0:5.1} -> 5.3".
        records.append(QStringLiteral("%1 @ %2 = {%3:%4} -> %5").arg(name, primaryLabel, primaryText, before, after));
    };
    if (valueChanged && valueSet)
        append("EDITDATA", oldValue, newValue);
    if (errorChanged && errorSet)
        append("EDITERRORDATA", oldError, newError);
    // Flags are stored together with the value, so valueSet also tells whether the new flag went
    // in.
    if (flagChanged && valueSet)
        append("EDITFLAGS", flagText(oldFlag), flagText(newFlag));
    return true;
}

// Only judges an edit and stores nothing; MetaEditApplied means that updateMetaValue would go
// ahead with it. Changing a longitude from "-10" to "350" under the same flag is
// MetaEditUnchanged.
QELStation::MetaEditCheck QELStation::checkMetaValue(const QELVariable* v, const QString& newValue,
                                                     const QString& oldValue, char newFlag, char oldFlag)
{
    if (!v || !v->isMetaVar())
        return MetaEditRejected;
    const bool flagChanged = newFlag != oldFlag;
    if (newValue == oldValue && !flagChanged)
        return MetaEditUnchanged;
    // Text has no range to keep, so any change is accepted.
    if (!v->isNumeric())
        return MetaEditApplied;
    double x = miss;
    bool valueChanged = false;
    if (!editedMetaNumber(v->type(), newValue, oldValue, x, valueChanged))
        return MetaEditRejected;
    return valueChanged || flagChanged ? MetaEditApplied : MetaEditUnchanged;
}

// Mode 2 applies a text change through the string pool and marks the record with "all ". Each
// change is appended to record with a closing tab, so one string can collect several edits; on
// false it is left as it was.
bool QELStation::updateMetaValue(const QELVariable* v, const QString& newValue, const QString& oldValue, char newFlag,
                                 char oldFlag, QString& record, int mode)
{
    // One rule decides for the editors' checks and for the edit itself.
    if (checkMetaValue(v, newValue, oldValue, newFlag, oldFlag) != MetaEditApplied)
        return false;
    const bool textChanged = newValue != oldValue;
    const bool flagChanged = newFlag != oldFlag;
    bool valueChanged = textChanged;
    if (v->isNumeric()) {
        double x = miss;
        // The result can be ignored, as checkMetaValue has already accepted the same texts. The
        // call is repeated for x and valueChanged: when "12.0" becomes "12" along with a new flag,
        // valueChanged turns false and only the flag is stored and recorded.
        editedMetaNumber(v->type(), newValue, oldValue, x, valueChanged);
        // A flag edit keeps the stored value, not its rounded text.
        const bool ok = valueChanged ? setRawValue(v, 0, x, newFlag) == QEL::NoErr : setFlagOnly(v, 0, newFlag);
        if (!ok)
            return false;
    } else {
        const bool ok = textChanged ? setStringValue(v, 0, newValue, newFlag, mode == 2) == QEL::NoErr
                                    : setFlagOnly(v, 0, newFlag);
        if (!ok)
            return false;
        // Only a pooled cruise label changes for every station of the cruise at once.
        if (textChanged && mode == 2 && v->type() == QELVariable::METACRUISE
            && v->valueType() == QELVariable::INDEXED_TEXT && storage())
            if (QELCollectionInventory* inventory = storage()->collectionInventory())
                inventory->implementation()->renameCruise(oldValue, newValue);
    }
    const QString name = v->nameLabel(false);
    if (valueChanged) {
        if (mode == 2)
            record += QStringLiteral("all ");
        record += QStringLiteral("%1 %2->%3\t").arg(name, oldValue, newValue);
    }
    // A flag edit is recorded under the name with "_QF" added, after the value's entry if there is
    // one.
    if (flagChanged)
        record += QStringLiteral("%1_QF %2->%3\t").arg(name, flagText(oldFlag), flagText(newFlag));
    return true;
}
