#pragma once

#include "collection/DataValues.h"
#include "util/QEL.h"
#include "collection/QELSampleFilter.h"
#include "collection/QELVariable.h"
#include "util/RMemArea.h"
#include "util/UnalignedAccess.h"

#include <QBitArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class PCollection;
class QELStation;
class ImportedStation;

// The memory of one station in the layout of the collection files: the metadata
// record image with its flags, packed values with one flag each per data variable,
// optional error values and info references, double caches and the sample
// filter's rejection bits. Regions are keyed by variable id; the areas keep their
// blocks from station to station. Array addresses stay valid until the next
// request on the same area.
class PStation
{
public:
    enum StateBit { MetaLoaded = 1, DataLoaded = 4 };
    static constexpr int mandatoryCount = 12;

    PStation(QELStation* owner, PCollection* collection);
    PStation(const PStation&) = delete;
    PStation& operator=(const PStation&) = delete;
    ~PStation();

    QEL::Status setupStorage(int capacity);
    void deleteStorage();
    void clear();
    // clear, then every meta value missing (texts empty, no pool entry) with its variable's default flag, and the
    // station flag the storages' default.
    void initializeMetaValues();
    void copy(const PStation* other);
    void copyMetaData(const PStation* other);

    QEL::Status readMetaData(int id);
    QEL::Status readData(int id);
    QEL::Status writeData(int id, bool checkMeta);
    // The same for a station counted and validated just before (countAndValidate), which it does not repeat.
    QEL::Status writeCountedData(int id, bool checkMeta);
    // writeCountedData for a caller that found the collection writable just before (the look costs a clock
    // reading and comes with every station appended).
    QEL::Status writeCountedWritable(int id, bool checkMeta);
    // Whether some data variable holds a present value: what a count finds before a write.
    bool hasPresentValues() const;
    // Whether counting may cut the samples to a storage's station limits (so that the count comes before a sort).
    bool cutsSamples() const;
    QEL::Status writeMetaData(int id);

    QEL::AccessMode currentAccessMode() const;
    // QEL::missUINT32 when the collection keeps no accession numbers.
    uint32_t accessionNumber() const;
    QStringList historyStrings() const;
    uint32_t dataTotalByteSize() const;

    int dataCount(const QELVariable* var) const;
    void setDataCount(const QELVariable* var, int count);
    bool containsDataErrors(const QELVariable* var) const;
    bool containsDataInfos(const QELVariable* var) const;
    void setDataErrorIndicator(const QELVariable* var, bool present);
    void setDataInfoRefIndicator(const QELVariable* var, bool present);
    static int adjustCount(int count, bool wasPresent, bool isPresent);
    // Recomputes the four byte counts and the value counts; gives the value bytes.
    uint32_t countRawData();
    // The sample count before the last count cut the station to the generic format's limit; 0 when it did not.
    int samplesBeforeCut() const { return uncutSamples; }
    int rawDataCount(const char* values, QELVariable::ValueType type, int textLength) const;
    // Brings every variable's flags into agreement with its values.
    void validateQfValues();
    // Both, as a write needs them: counts first, flags of the samples kept.
    void countAndValidate();

    // n doubles, -1e10 missing; null for meta, derived, non-numeric or absent values.
    double* data(const QELVariable* var, bool filtered);
    double* errorData(const QELVariable* var);
    char* qfData(const QELVariable* var);
    // n fixed-length texts of a TEXT variable (one for a meta variable).
    char* textData(const QELVariable* var);

    // By mandatory position (QELVariable::MetaVarID); longitudes come in 0 .. 360.
    double metaValue(int id, char* flagOut = nullptr) const;
    double metaValue(const QELVariable* var, char* flagOut = nullptr) const;
    // The meta variable's flag, as metaValue gives it.
    char metaFlag(const QELVariable* var) const;
    // Whether meta variable var may be set from sourceVar of a station of another collection by copying the stored
    // value (copyStoredMetaValue): both of the same type and size, numbers or texts that are not pooled.
    static bool copiesStoredMetaValue(const QELVariable* var, const QELVariable* sourceVar);
    // Sets the meta value of varID from the source station's value of sourceID (of a variable that
    // copiesStoredMetaValue accepts, of the type and size given), the flag as setRawValue and setStringValue take
    // it, where that gives what setting the value through its double or text gives: a text of ASCII characters
    // that fits, a number that is not a not-a-number. False, with nothing changed, otherwise.
    bool copyStoredMetaValue(int varID, const PStation& source, int sourceID, QELVariable::ValueType type,
                             int byteSize, char flag);
    QString metaStringValue(int id, char* flagOut = nullptr, int decimals = -1) const;
    QString metaStringValue(const QELVariable* var, char* flagOut = nullptr, int decimals = -1);
    uint32_t metaStringIndex(int metaIndex) const;
    QString infoStringValue(const QELVariable* var, int sample) const;
    QString stringPoolString(uint32_t index) const;
    QString ncString(const QELVariable* var, int sample) const;
    static double toDoubleValue(const char* value, const QELVariable* var);

    double* doubleDataPtr(const QELVariable* var, int count, bool filtered, bool& created);
    double* doubleDataErrorPtr(const QELVariable* var, int count, bool& created);
    void releaseLastDoubleData(bool filtered);
    char* qfDataPtr(const QELVariable* var, int count, char fill, bool& created);
    char* textDataPtr(RMemArea& area, const QELVariable* var, int count, int textLength, bool& created);

    // Array creation by variable id; existing arrays are reused and set to missing.
    QEL::Status allocateRawData(int varID, int byteSize, char fill, QELVariable::ValueType type);
    QEL::Status allocateRawDataErrors(int varID, int byteSize, QELVariable::ValueType type);
    QEL::Status allocateInfoRefs(int varID);

    // Single values; a meta variable is addressed with sample 0. A flag of 127 keeps the stored flag.
    QEL::Status setRawValue(const QELVariable* var, int sample, double value, char flag);
    // update: replace the pooled text in place instead of adding a new pool entry.
    QEL::Status setStringValue(const QELVariable* var, int sample, const QString& text, char flag, bool update);
    QEL::Status setIndexedTextStringID(const QELVariable* var, int sample, uint32_t index, char flag);
    QEL::Status setRawErrorValue(const QELVariable* var, int sample, double error);
    QEL::Status setInfoStringValue(const QELVariable* var, int sample, const QString& text, bool update);

    // Whole arrays of count samples; the first array set on an empty station fixes its sample count.
    // presentFlags: the variable's scheme's flag a present value keeps by character code (256 entries), given by a
    // caller that knows the variable: values set with flags that this leaves as they are, none of them missing,
    // are then not counted and validated again before the write.
    QEL::Status setRawValues(int varID, QELVariable::ValueType type, int byteSize, bool isNumeric, bool isMeta,
                             int count, const double* values, const char* flags, char defaultFlag,
                             const char* presentFlags = nullptr);
    QEL::Status setStringValues(int varID, QELVariable::ValueType type, int byteSize, bool isNumeric, bool isMeta,
                                int count, const QStringList& texts, const char* flags, char defaultFlag);
    QEL::Status setRawErrorValues(int varID, QELVariable::ValueType type, int byteSize, bool isNumeric, bool isMeta,
                                  int count, const double* errors);
    QEL::Status setInfoStringValues(int varID, bool isMeta, int count, const QStringList& texts);
    // Whether the packed values of data variable var may be given to setRawValuesFrom for a variable like the other:
    // a stored numeric variable, both of the same type and size.
    static bool copiesPackedValues(const QELVariable* var, const QELVariable* like);
    // The packed values of such a variable of this station, null for a short array and for a variable with error
    // values or info strings.
    const char* packedValues(const QELVariable* var) const;
    // setRawValues from packed values of the same type (byte size valueByteSize) instead of doubles, copied as they
    // are: BadParameter, with nothing changed, for a type without numbers or a FLOAT value that is not a number
    // (the round trip through doubles would not give its bits back).
    // presentFlags as for setRawValues.
    QEL::Status setRawValuesFrom(int varID, QELVariable::ValueType type, int byteSize, int count, const char* values,
                                 const char* flags, char defaultFlag, const char* presentFlags = nullptr);
    QEL::Status setRawData(int varID, const QELVariable* variable, int count, const char* flags, const double* values,
                           const QStringList& texts, bool hasErrors, const double* errors, bool hasInfos,
                           const QStringList& infos);

    // Takes over the samples of an import station's active variables; gives the number of values taken, cut tells
    // whether some were left out.
    int setRawData(const ImportedStation& importStation, bool& cut);
    // Normalises the import station's date and time parts in place.
    QEL::Status setRawMetaData(ImportedStation& importStation);

    // The new sample's index, after samples of an equal primary value; -1 on failure.
    int insertSample(double primaryValue, char flag, bool write);
    // The index of the sample before the deleted one (0 for the first); -1 on failure.
    int deleteSample(int index);
    // Orders the samples by ascending primary value, missing values last; samples of equal primary values keep
    // their order.
    bool sortRawData();
    // Whether the packed values of the primary variable never descend, a missing one counted after every value:
    // false also where they cannot be seen as they lie.
    bool samplesAscend(const QELVariable* primary) const;
    QEL::Status sortRawValues(int varID, QELVariable::ValueType type, int byteSize, const int* order);

    // False when the filter equals the current one.
    bool setSampleFilter(const QELSampleFilter& filter);
    const QELSampleFilter& sampleFilter() const { return filter; }
    void applySampleFilter(const QELVariable* var, double* values);
    // Number of samples that the range and wildcard filters reject.
    int setupRangeFilterBits();
    const QBitArray& sampleFilterBits();
    // Inline: every array set clears them.
    void clearDoubleMemAreas()
    {
        doubleData.clear();
        filteredData.clear();
        standardData.clear();
        doubleErrors.clear();
        filterBitsValid = false;
    }

    QELStation* owner() const { return ownerStation; }
    PCollection* collection() const { return coll; }
    int stationID() const { return statID; }
    int state() const { return stateBits; }
    // The importer marks a station it has filled.
    void setState(int state) { stateBits = state; }
    int64_t dataOffset() const { return dataOffs; }
    int sampleCount() const { return nSamples; }
    uint32_t qfByteCount() const { return qfBytes; }
    uint32_t valueByteCount() const { return valueBytes; }
    uint32_t errorByteCount() const { return errorBytes; }
    uint32_t infoRefByteCount() const { return infoRefBytes; }
    char* metaDataPtr() const { return metaData; }
    char* metaFlags() const { return metaFlagBytes; }
    QELVariable* mandatoryMetaVar(int id) const;

    // Of a record image laid out as this station's meta data, such as a record read in bulk with others:
    // scans decode it where it lies. dataCount of the variables with these ids, in one step.
    void dataCountsIn(const char* image, const int* ids, int n, int32_t* out) const;
    // Where in a record image dataCountsIn of the first n variables in stored order takes its n int32 from
    // (any alignment; a negative one is then looked up elsewhere), or -1 when it does not copy them.
    int storedCountsOffset(int n) const;
    QString metaStringValueIn(const char* image, int id, int decimals = -1) const;
    // How mandatory meta value id lies in the record image (offset -1 when the station has none), so that
    // scans over many records look it up once.
    struct MetaField
    {
        int offset = -1;
        QELVariable::ValueType type = QELVariable::UNKNOWN;
        int size = 0;
        // The type's decoder, chosen with the field.
        DataValues::ToDouble toDouble = nullptr;
    };
    MetaField mandatoryMetaField(int id) const;
    // metaValue and accessionNumber of a record image through a field looked up before.
    static double mandatoryValue(const char* image, const MetaField& field, int id)
    {
        if (!image || field.offset < 0 || field.type == QELVariable::INDEXED_TEXT || !field.toDouble)
            return QEL::missDOUBLE;
        double value = field.toDouble(image + field.offset, field.size);
        if (id == QELVariable::LONGITUDEID && value < 0 && value != QEL::missDOUBLE)
            value += 360;
        return value;
    }
    static uint32_t accessionNumberFrom(const char* image, const MetaField& field);

    // Whoever takes the packed values or flags may change them: they are counted and validated again.
    RMemArea& rawDataArea()
    {
        currentVars = 0;
        return rawData;
    }
    RMemArea& qfDataArea()
    {
        currentVars = 0;
        return qfDataMem;
    }
    // Room for the samples' own flags (the flags' region -2), which no variable's values or flags share: what is
    // current stays so. Null when there is no room.
    char* requestSampleFlags(int count) { return qfDataMem.request(-2, count); }
    RMemArea& rawErrorArea() { return rawErrors; }
    RMemArea& infoRefArea() { return infoRefs; }
    RMemArea& doubleDataArea() { return doubleData; }
    RMemArea& doubleErrorArea() { return doubleErrors; }
    RMemArea& filteredDataArea() { return filteredData; }
    RMemArea& standardDataArea() { return standardData; }
    RMemArea& workArea() { return work; }
    RMemArea& metaValueArea() { return metaValues; }
    RMemArea& metaFlagArea() { return metaFlagMem; }
    int standardSampleCount() const { return standardCount; }
    void setStandardSampleCount(int count) { standardCount = count; }

private:
    friend class PCollection;
    friend class PCF5Collection;

    // readData of a station whose record is not loaded, from a storage that reads record and block in one call.
    QEL::Status readWholeStation(int id);

    // countRawData, validating each variable's flags on the way when asked.
    uint32_t countValues(bool validating);
    // Whether the last count's findings (lastCount) hold for a count now, current being currentVarsNow().
    bool lastCountHolds(uint64_t current, int varCount) const;
    double* doubleArray(RMemArea& area, const QELVariable* var, bool errors, bool& created);
    QEL::Status allocateRawData(int varID, int byteSize, char fill, QELVariable::ValueType type, bool& newValues,
                                bool& newFlags);
    QEL::Status allocateRawDataErrors(int varID, int byteSize, QELVariable::ValueType type, bool& created);
    QEL::Status allocateInfoRefs(int varID, bool& created);
    void releaseNewArrays(bool newValues, bool newFlags);
    // Inline where counts lie as plain numbers (every array set stores one); the rest through the storage, out of
    // line, which the flattened setters would otherwise take in.
    void setDataCountByID(int varID, int count);
    // The same, for a caller that knows whether the count has its place in the record (inRecord: counts lie as
    // plain numbers and the id is within the collection's variables).
    void setDataCountByID(int varID, int count, bool inRecord);
    // The count of data variable id in its place in the record; only where counts lie as plain numbers.
    void storeRecordCount(int id, int32_t count)
    {
        storeUnaligned<int32_t>(reinterpret_cast<char*>(dataCounts) + 4 * static_cast<size_t>(id), count);
    }
    [[gnu::noinline]] void setDataCountThroughStorage(int varID, int count);
    // setRawValues through setNumericArray, for every case its one step does not take; out of line, as the
    // flattened setRawValues would otherwise take in all of it.
    [[gnu::noinline]] QEL::Status setRawValuesStepwise(int varID, QELVariable::ValueType type, int byteSize, int count,
                                                       const double* values, const char* flags, char defaultFlag);
    // Marks data variable varID, just set whole with count values of which stored are not missing, as current when
    // the write's validation would change none of its flags (see currentVars); own is the collection's variable of
    // that id.
    void keepCurrentIfValid(int varID, const QELVariable* own, QELVariable::ValueType type, int byteSize, int count,
                            int stored, const char* flags, char defaultFlag, const char* presentFlags);
    // The variables of currentVars that still hold.
    uint64_t currentVarsNow() const
    {
        return currentSamples == nSamples && currentFacts == QELVariable::factsChanges() ? currentVars : 0;
    }
    // The values or flags of data variable varID may have changed since they were set (-1: of any variable).
    void dropCurrent(int varID) { currentVars &= varID < 0 ? 0 : ~(varID < 64 ? uint64_t(1) << varID : 0); }
    // Whether the blank meta image kept by initializeMetaValues was made for these areas and meta variables.
    // Matched at another facts count, the key is then brought to this one.
    bool matchesBlankKey(const char* values, int valueBytes, const char* flags, int flagBytes, int m);
    void dropErrorArray(int varID, int byteSize, bool justMade);
    void dropInfoRefs(int varID, bool justMade);
    bool fixSampleCount(int count);
    QEL::Status prepareWholeArray(int varID, int byteSize, int count, const char* flags, char defaultFlag,
                                  int& oldCount, bool& newValues, bool& newFlags, char*& raw);
    // A whole array of numbers with its flags: fill(raw, present) puts the values and counts those present; when
    // it fails, the arrays made for it go and the sample count is restored.
    template <typename Fill>
    QEL::Status setNumericArray(int varID, int byteSize, int count, const char* flags, char defaultFlag, Fill fill);
    // A whole array set without flags: its missing values get the variable's missing-value flag (the write keeps
    // every flag of the scheme as it is, so no other value than a given flag may stand for a missing one).
    void flagMissingValues(int varID, QELVariable::ValueType type, int byteSize);
    // Stores a station after a sample was added or removed; false only when a write was tried and failed.
    bool writeChangedSamples();
    void storeText(char* value, int byteSize, const QString& text) const;
    QString decodedText(const char* bytes, int length) const;
    // Where bytes of this station's meta data lie in a record image of the same layout.
    const char* inImage(const char* image, const char* own) const
    {
        return own && image ? image + (own - metaData) : nullptr;
    }
    QString sampleText(const QELVariable* var, int sample);

    PCollection* coll;
    int32_t statID = -1;
    int32_t stateBits = 0;
    int64_t dataOffs = -1;
    uint32_t qfBytes = 0;
    uint32_t valueBytes = 0;
    int32_t nSamples = 0;
    int32_t uncutSamples = 0;
    uint32_t errorBytes = 0;
    uint32_t infoRefBytes = 0;
    QHash<int32_t, int32_t> extraDataCounts;
    RMemArea filteredData;
    RMemArea standardData;
    int32_t standardCount = 0;
    char* metaData = nullptr;
    char* metaFlagBytes = nullptr;
    int32_t* dataCounts = nullptr;
    char* dataIndicators = nullptr;
    QELVariable* mandatoryMetaVars[mandatoryCount] = {};
    char* mandatoryMetaFlags[mandatoryCount] = {};
    char* mandatoryMetaValues[mandatoryCount] = {};
    RMemArea work;
    QELStation* ownerStation;
    RMemArea metaValues;
    RMemArea metaFlagMem;
    RMemArea rawData;
    RMemArea qfDataMem;
    RMemArea rawErrors;
    RMemArea infoRefs;
    RMemArea doubleData;
    RMemArea doubleErrors;
    QELSampleFilter filter;
    QBitArray filterBits;
    bool filterBitsValid = false;
    // Whether the collection's packed values convert to doubles as they lie in the station's areas, which
    // data() then does itself.
    bool packedAsStored = false;
    // Whether the collection reads a station's record and block in one call.
    bool readsWholeStations = false;
    // Whether the collection keeps the counts in the record as plain numbers by variable id (dataCountsOf copies
    // them as they lie), which the station then stores itself.
    bool countsAsStored = false;
    // Whether countedVars holds what the last count found, and whether writeCountedData has the collection write
    // the station now.
    bool countedVarsKnown = false;
    bool writingCounted = false;
    // Behind the members a read uses. The meta image and flags initializeMetaValues made, and what they depend
    // on (the areas, each meta variable's id, type, size and default flag); blankKey is empty when not kept.
    std::vector<int64_t> blankKey;
    // The data variables the last count found values of, in stored order, with their value sizes; the block a
    // write lays out right after that count (writeCountedData) takes them from here.
    struct CountedVar
    {
        int id;
        int byteSize;
    };
    std::vector<CountedVar> countedVars;
    // What the last count found when every variable with values was one set as current (above), none with error
    // values or info references: countedVars are those variables, the others had no values. A count of a station
    // with the same current variables and variables' facts (factsChanges, which every variable made,
    // changed or destroyed moves) takes it again, without a look at each variable.
    struct LastCount
    {
        bool known = false;
        uint64_t vars = 0;
        int32_t varCount = -1;
        uint32_t facts = 0;
        uint32_t valueBytesPerSample = 0;
    };
    LastCount lastCount;
    std::vector<int> uncountedIds;
    // By data variable id (0 .. 63), the variables whose values and flags setRawValues set as the write's count and
    // validation would leave them (flags that validate as they are, no value missing), unchanged since, for the
    // sample count currentSamples: the count before the write takes their count as the sample count without looking
    // at them. Every call that may change a variable's values or flags, or the sample count, drops its bit.
    uint64_t currentVars = 0;
    int32_t currentSamples = 0;
    // QELVariable::factsChanges() when they were set: a variable changed since (its flag scheme, its type) drops
    // them all.
    uint32_t currentFacts = 0;
    std::vector<char> blankValues;
    std::vector<char> blankFlags;
    // QELVariable::factsChanges() when blankKey was made or last found to match.
    uint32_t blankFacts = 0;
};
