#include "collection/PStation.h"

#include "collection/DataValues.h"
#include "collection/PCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t noInfoRef = QEL::missUINT32;

int textFieldLength(const char* bytes, int length)
{
    const void* end = std::memchr(bytes, 0, static_cast<size_t>(std::max(length, 0)));
    return end ? static_cast<int>(static_cast<const char*>(end) - bytes) : length;
}
} // namespace

PStation::PStation(QELStation* owner, PCollection* collection) : coll(collection), ownerStation(owner) { }

PStation::~PStation()
{
    deleteStorage();
}

QEL::Status PStation::setupStorage(int capacity)
{
    deleteStorage();
    if (!coll)
        return QEL::CollOpenErr;
    int countsOffset = -1;
    int indicatorsOffset = -1;
    coll->setupStationMetaDataArea(metaValues, metaFlagMem, countsOffset, indicatorsOffset);
    metaData = metaValues.blockAddress();
    metaFlagBytes = metaFlagMem.blockAddress();
    if (!metaData || !metaFlagBytes) {
        metaData = metaFlagBytes = nullptr;
        return QEL::CollOpenErr;
    }
    dataCounts = countsOffset >= 0 ? reinterpret_cast<int32_t*>(metaData + countsOffset) : nullptr;
    dataIndicators = indicatorsOffset >= 0 ? metaData + indicatorsOffset : nullptr;

    const RMetaVarInfoSet mandatory(RMetaVarInfoSet::Mandatory);
    const int metaCount = coll->metaVarCount();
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
    std::memset(metaFlagBytes, '1', static_cast<size_t>(std::min(metaCount + 1, metaFlagMem.allocatedBytes())));

    const int slotCount = std::max(coll->dataVarCount(), 0);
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
    clear();
    return QEL::NoErr;
}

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
}

void PStation::clear()
{
    if (stateBits & MetaLoaded)
        extraDataCounts.clear();
    if (metaValues.blockAddress())
        std::memset(metaValues.blockAddress(), 0, static_cast<size_t>(metaValues.allocatedBytes()));
    for (RMemArea* area :
         {&rawData, &qfDataMem, &rawErrors, &infoRefs, &doubleData, &filteredData, &standardData, &doubleErrors})
        area->clear();
    dataOffs = -1;
    statID = -1;
    stateBits = 0;
    qfBytes = valueBytes = errorBytes = infoRefBytes = 0;
    nSamples = 0;
    standardCount = 0;
    filterBitsValid = false;
}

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
    stateBits |= MetaLoaded;
}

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

QEL::Status PStation::readData(int id)
{
    if (id == statID && (stateBits & DataLoaded))
        return QEL::NoErr;
    if (!(id == statID && (stateBits & MetaLoaded))) {
        const QEL::Status status = readMetaData(id);
        if (status != QEL::NoErr)
            return status;
    }
    const QEL::Status status = coll->readData(this);
    if (status != QEL::NoErr)
        return status;
    stateBits |= DataLoaded;
    return QEL::NoErr;
}

QEL::Status PStation::writeData(int id, bool checkMeta)
{
    if (currentAccessMode() != QEL::ReadWrite)
        return QEL::CollWriteErr;
    if (nSamples < 1 || qfBytes == 0)
        return QEL::InvalidStationData;
    countRawData();
    validateQfValues();
    int newID = id;
    const QEL::Status status = coll->writeData(newID, this, checkMeta);
    if (status != QEL::NoErr)
        return status;
    statID = newID;
    stateBits = MetaLoaded | DataLoaded;
    return QEL::NoErr;
}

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
    const int id = QELVariable::ACCESSIONNUMBERID;
    const QELVariable* v = mandatoryMetaVars[id];
    if (!v || !mandatoryMetaValues[id])
        return QEL::missUINT32;
    if (v->valueType() == QELVariable::UNSIGNED_INTEGER) {
        uint32_t value;
        std::memcpy(&value, mandatoryMetaValues[id], sizeof value);
        return value;
    }
    const double value = toDoubleValue(mandatoryMetaValues[id], v);
    return value < 0 || value >= 4294967295.0 ? QEL::missUINT32 : static_cast<uint32_t>(value);
}

QStringList PStation::historyStrings() const
{
    const uint32_t number = accessionNumber();
    if (number == QEL::missUINT32 || !coll)
        return QStringList();
    return coll->historyStrings(number);
}

uint32_t PStation::dataTotalByteSize() const
{
    uint32_t total = qfBytes + valueBytes + errorBytes + infoRefBytes;
    if (!coll || coll->collectionFormat() != QELGENERIC)
        total += static_cast<uint32_t>(std::max(nSamples, 0));
    return total;
}

int PStation::dataCount(const QELVariable* var) const
{
    if (!var)
        return 0;
    const int count = coll ? coll->dataCount(var->varID(), dataCounts) : -1;
    if (count >= 0)
        return count;
    return extraDataCounts.value(var->varID(), 0);
}

void PStation::setDataCount(const QELVariable* var, int count)
{
    if (!var)
        return;
    if (coll && var->varID() >= 0 && var->varID() < coll->dataVarCount())
        coll->setDataCount(var->varID(), count, dataCounts);
    else
        extraDataCounts.insert(var->varID(), count);
}

bool PStation::containsDataErrors(const QELVariable* var) const
{
    return var && coll && coll->dataErrorIndicator(var->varID(), dataIndicators);
}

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
    if (!coll)
        return 0;
    const QELVarPtrList vars = coll->dataVarPtrList();
    uint32_t qfTotal = 0, valueTotal = 0, errorTotal = 0, infoTotal = 0;
    int withData = 0;
    const uint32_t n = static_cast<uint32_t>(std::max(nSamples, 0));
    for (const QELVariable* v : vars) {
        const int count = rawDataCount(rawData.regionAddress(v->varID()), v->valueType(), v->valueByteSize());
        setDataCount(v, count);
        if (count == 0)
            continue;
        const bool errors = rawErrors.regionAddress(v->varID()) != nullptr;
        if (errors)
            errorTotal += n * static_cast<uint32_t>(v->valueByteSize());
        setDataErrorIndicator(v, errors);
        const bool infos = infoRefs.regionAddress(v->varID()) != nullptr;
        if (infos)
            infoTotal += 4 * n;
        setDataInfoRefIndicator(v, infos);
        qfTotal += n;
        valueTotal += n * static_cast<uint32_t>(v->valueByteSize());
        ++withData;
    }
    // Generic files keep their sample and value totals in five-digit fields.
    if (coll->collectionFormat() == QELGENERIC && (qfTotal > 99999 || nSamples > 19999)) {
        nSamples = withData > 0 ? std::min(99999 / withData, 19999) : 19999;
        qfTotal = valueTotal = 0;
        for (const QELVariable* v : vars) {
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

void PStation::validateQfValues()
{
    if (!coll)
        return;
    for (const QELVariable* v : coll->dataVarPtrList()) {
        const char* values = rawData.regionAddress(v->varID());
        char* flags = qfDataMem.regionAddress(v->varID());
        if (values && flags)
            DataValues::validateQfValues(flags, v->qfSet(), values, v->valueType(), v->valueByteSize(), nSamples);
    }
}

double* PStation::doubleArray(RMemArea& area, const QELVariable* var, bool errors, bool& created)
{
    created = false;
    if (!var || var->isMetaVar() || !var->isNumeric() || var->isDerived() || nSamples <= 0 || !coll)
        return nullptr;
    if (char* existing = area.regionAddress(var->varID()))
        return reinterpret_cast<double*>(existing);
    double* values = reinterpret_cast<double*>(area.request(var->varID(), nSamples * 8));
    if (!values)
        return nullptr;
    std::fill(values, values + nSamples, QEL::missDOUBLE);
    const int result = errors ? coll->doubleErrorDataFromRaw(this, var, var->valueType(), values)
                              : coll->doubleDataFromRaw(this, var, var->valueType(), values);
    if (result != 0) {
        area.releaseLastRequest();
        return nullptr;
    }
    created = true;
    return values;
}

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

char* PStation::qfData(const QELVariable* var)
{
    if (!var)
        return nullptr;
    if (char* flags = qfDataMem.regionAddress(var->varID()))
        return flags;
    if (coll)
        coll->qfDataFromRaw(this, var);
    return qfDataMem.regionAddress(var->varID());
}

char* PStation::textData(const QELVariable* var)
{
    if (!var || var->valueType() != QELVariable::TEXT)
        return nullptr;
    const bool meta = var->isMetaVar();
    if (meta) {
        // Meta texts live at their place in the record image.
        return metaValues.regionAddress(var->varID());
    }
    if (char* existing = rawData.regionAddress(var->varID()))
        return existing;
    if (nSamples <= 0 || !coll)
        return nullptr;
    const int bytes = nSamples * var->valueByteSize();
    char* texts = rawData.request(var->varID(), bytes);
    if (!texts)
        return nullptr;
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

double PStation::toDoubleValue(const char* value, const QELVariable* var)
{
    if (!value || !var || var->valueType() == QELVariable::INDEXED_TEXT)
        return QEL::missDOUBLE;
    return DataValues::toDoubleValue(value, var->valueType(), var->valueByteSize());
}

double PStation::metaValue(int id, char* flagOut) const
{
    const QELVariable* v = mandatoryMetaVar(id);
    if (!v)
        return QEL::missDOUBLE;
    double value = toDoubleValue(mandatoryMetaValues[id], v);
    if (flagOut)
        *flagOut = mandatoryMetaFlags[id] ? *mandatoryMetaFlags[id] : v->defaultQfVal();
    if (id == QELVariable::LONGITUDEID && value < 0 && value != QEL::missDOUBLE)
        value += 360;
    return value;
}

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
    const int n = textFieldLength(bytes, length);
    if (coll && coll->collectionFormat() == NETCDF)
        return QString::fromLatin1(bytes, n);
    return QString::fromLocal8Bit(bytes, n);
}

QString PStation::metaStringValue(int id, char* flagOut, int decimals) const
{
    const QELVariable* v = mandatoryMetaVar(id);
    if (!v)
        return QString();
    if (v->isNumeric())
        return v->stringValue(metaValue(id, flagOut), decimals);
    if (flagOut)
        *flagOut = mandatoryMetaFlags[id] ? *mandatoryMetaFlags[id] : v->defaultQfVal();
    const char* value = mandatoryMetaValues[id];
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
    RNetCdfFileReader* reader = coll ? coll->netCdfFileReader() : nullptr;
    return reader && var ? reader->getNcString(var, sample) : QString();
}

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

void PStation::releaseLastDoubleData(bool filtered)
{
    (filtered ? filteredData : doubleData).releaseLastRequest();
}

char* PStation::qfDataPtr(const QELVariable* var, int count, char fill, bool& created)
{
    created = false;
    if (!var || count < 0)
        return nullptr;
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
    if (char* existing = area.regionAddress(var->varID()))
        return existing;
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

void PStation::clearDoubleMemAreas()
{
    doubleData.clear();
    filteredData.clear();
    standardData.clear();
    doubleErrors.clear();
    filterBitsValid = false;
}

bool PStation::setSampleFilter(const QELSampleFilter& newFilter)
{
    if (newFilter == filter)
        return false;
    filter = newFilter;
    clearDoubleMemAreas();
    return true;
}

void PStation::applySampleFilter(const QELVariable* var, double* values)
{
    if (!values || !var)
        return;
    if (filter.isQualityFiltering(var->varID())) {
        if (const char* flags = qfData(var)) {
            const QBitArray accepted = filter.qualityFilter(var->varID());
            for (int i = 0; i < nSamples; ++i) {
                const int code = static_cast<unsigned char>(flags[i]);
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

int PStation::setupRangeFilterBits()
{
    const int n = std::max(nSamples, 0);
    if (filterBits.size() < n)
        filterBits.resize(n + n / 2);
    filterBits.fill(false);
    filterBitsValid = true;
    if (!coll)
        return 0;

    for (int id : filter.rangeFilterVarIDs()) {
        const QELVariable* v = coll->dataVar(id);
        if (!v || !v->isNumeric())
            continue;
        // Derived values are computed into the unfiltered cache by the application station.
        const double* values
            = v->isDerived() ? reinterpret_cast<const double*>(doubleData.regionAddress(id)) : data(v, false);
        if (values && doubleData.regionLength(id) < 8 * n)
            values = nullptr;
        const QPair<double, double> range = filter.rangeFilter(id);
        for (int i = 0; i < n; ++i) {
            const double x = values ? values[i] : QEL::missDOUBLE;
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
