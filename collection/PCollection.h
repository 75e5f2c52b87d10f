#pragma once

#include "collection/PCollectionFileSet.h"
#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collection/QELVariable.h"
#include "util/CBFunctor.h"
#include "util/RMemArea.h"

#include <QBitArray>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>

class NetCdfEngine;
class PStation;
class QELCollectionInfo;
class QELCollectionInventory;
class RProgress;
struct StationRecordHeader;

// Storage base behind a collection handle; each format derives from it. The
// defaults describe a collection without stations and a record layout of the
// meta values in list order followed by one value count and one indicator byte
// per data variable.
class PCollection
{
public:
    // State bits; a plain storage without format stays at 0.
    enum StateBit { Closed = 1, Loaded = 0x20, Open = 0x40 };

    PCollection() = default;
    PCollection(const PCollection&) = delete;
    PCollection& operator=(const PCollection&) = delete;
    virtual ~PCollection();

    // The format's enumerator name, "UNKNOWNFMT" for any other value.
    static QString formatAsString(int format);
    // The data directory of a collection named name in dir (which ends with "/"); empty for a
    // format without one.
    static QString baseDirectory(int format, const QString& dir, const QString& name);

    // The handle owning this storage; null for a storage that is not held by one.
    QELCollection* qelCollection() const { return ownerHandle; }
    void setQELCollection(QELCollection* handle) { ownerHandle = handle; }

    // Paths: rootDir ends with "/", the data directory baseDir too; empty for a plain storage.
    QString rootDir() const { return rootDirPath; }
    QString name() const { return collName; }
    QString extension() const { return fileExtension; }
    QString pathName() const { return rootDirPath + collName; }
    QString filePath() const { return pathName() + fileExtension; }
    QString baseDir() const { return baseDirPath; }
    // Formats without a data directory name their companion files after the collection.
    virtual QString logFilePath() const { return baseDirPath.isEmpty() ? QString() : baseDirPath + "logfile"; }
    virtual QString infoFilePath() const { return baseDirPath.isEmpty() ? QString() : baseDirPath + "info"; }
    virtual QString inventoryFilePath() const { return baseDirPath.isEmpty() ? QString() : baseDirPath + "inventory"; }
    virtual QString settingsFilePath() const { return baseDirPath.isEmpty() ? QString() : baseDirPath + "settings"; }
    int state() const { return stateBits; }
    bool isOpen() const { return stateBits & Open; }
    // This run's key in the access file; QEL::missINT32 until the first open.
    int instanceID() const { return runID; }
    // The access granted by the last open.
    QEL::AccessMode accessMode() const { return grantedMode; }

    // The access granted; a storage without format grants none.
    virtual QEL::AccessMode open(QEL::AccessMode mode, const QByteArray& passwordDigest);
    // Only a closed format storage creates; the base never does.
    virtual QEL::Status create(const QList<QELVariable*>& metas, const QList<QELVariable*>& datas, int primaryIndex,
                               QELCollection::DataField dataField, QELCollection::DataType dataType,
                               QELQualityFlagSet::QFSetID sampleScheme, QELQualityFlagSet::QFSetID stationScheme);
    virtual void close() { }
    // Appends "date<TAB>user@host<TAB>action", then "<TAB>" + stationPart and "<TAB>" + text
    // when not empty, to the collection log; false without a data directory or on a write failure.
    bool writeLogRecord(const QString& action, const QString& stationPart, const QString& text) const;

    // The collection definition as the stations see it.
    virtual CollectionFormat collectionFormat() const { return QELCF6; }

    // What the storage can do; callers ask these rather than the format.
    // Whether data windows load the values of many stations at once through the engine.
    virtual bool loadsInBulk() const { return false; }
    // Whether stations can be written, deleted and sorted.
    virtual bool canWriteStations() const { return true; }
    // The most samples, and the most values over all variables, one station keeps; -1 for no limit.
    virtual int maxSampleCount() const { return -1; }
    virtual int maxValueCount() const { return -1; }
    // Whether stations and inventory are read through a netCDF engine.
    virtual bool hasNetCdfInventory() const { return netCdfFileReader() != nullptr; }
    // Whether a station's data block ends with one flag byte per sample.
    virtual bool keepsSampleFlags() const { return true; }
    // Whether every station has an accession number and a history of changes under it.
    virtual bool keepsAccessionNumbers() const { return false; }
    // Whether samples keep error values beside their data values.
    virtual bool keepsErrorValues() const { return false; }
    // Whether the variable definitions can be rewritten without rewriting the stations.
    virtual bool redefinesInPlace() const { return false; }
    // Whether the coverage tolerances that gap tests rely on are known.
    virtual bool knowsCoverageTolerances() const { return true; }
    virtual int metaVarCount() const { return metaVars.size(); }
    virtual QELVariable* metaVar(int index) const { return metaVars.value(index); }
    // Index of the meta variable of that type; QEL::missINT32 when there is none.
    virtual int metaVarID(QELVariable::VarType type) const;
    // Null when there is no meta variable of that type.
    QELVariable* metaVarOfType(QELVariable::VarType type) const { return metaVar(metaVarID(type)); }
    virtual int dataVarCount() const { return dataVars.size(); }
    // Null outside the stored variables; an application collection may extend it to derived ones.
    virtual QELVariable* dataVar(int id) const { return dataVars.value(id); }
    virtual QELVarPtrList dataVarPtrList() const;
    QELVarPtrList metaVarPtrList() const;
    virtual QELVariable* primaryVar() const { return dataVars.value(primaryVarID); }
    virtual int primaryVarIndex() const { return primaryVarID; }
    // The storage takes the variable whatever the result: -1 (the variable deleted) when it
    // keeps no variables, else the variable's new id.
    int appendMetaVar(QELVariable* var);
    int appendDataVar(QELVariable* var);
    virtual QELQualityFlagSet sampleQfSet() const { return sampleQfs; }
    virtual QELQualityFlagSet stationQfSet() const { return stationQfs; }
    // The scheme in which a variable's flags are shown, written and filtered: its own; for a
    // derived variable, whose flags are computed in its own (generic) scheme, the primary
    // variable's, so that a derived value reads in the scheme of the values beside it.
    QELQualityFlagSet shownQfSet(const QELVariable* var) const;
    // A flag of the variable as that scheme gives it.
    char shownQfValue(const QELVariable* var, char flag) const;
    virtual QELCollection::DataField dataField() const { return field; }
    virtual QELCollection::DataType dataType() const { return kind; }
    // Data field and data type in memory; writing them is the format's step. True when either changed;
    // a storage without format (state 0) keeps none.
    bool setDataFieldAndType(QELCollection::DataField dataField, QELCollection::DataType dataType);
    // Null until an inventory exists; the storage owns it.
    virtual QELCollectionInventory* collectionInventory() const { return inventory; }

    // The definition of the collection: clones of both variable lists, primary index, domain and
    // schemes, without key-variable roles; the caller owns the clones through it.
    QELCollectionInfo collectionInfo() const;

    // Reads the description file; a storage without one cannot.
    virtual QEL::Status loadCollectionFile() { return QEL::CollFormatUnsupported; }
    // Writes the description file at path (the own one when empty); a storage without one writes nothing.
    virtual QEL::Status writeCollectionFile(const QString& = QString()) { return QEL::NoErr; }
    // Rewrites the station count in the files; a negative count keeps the current one.
    virtual QEL::Status writeStationCount(int) { return QEL::CollWriteErr; }
    // Undoes appended stations in the files: count (not above the current one) is written as the
    // station count and the history keeps its first historyLength texts; the accession counter
    // stays, so that no number is given twice.
    virtual QEL::Status cutBackAppended(int count, unsigned historyLength);
    // The system's error code (errno) of the last failed write of station data, so that a caller can
    // tell why ("No space left on device"); 0 when that write succeeded or the format cannot tell.
    virtual int lastWriteError() const { return 0; }
    // Texts in the station history; 0 for formats without one.
    virtual unsigned historyLength() const { return 0; }
    // Times of the collection file; invalid when it does not exist.
    virtual QDateTime created() const;
    virtual QDateTime lastModified() const;
    virtual int64_t sizeOfDataFile() const { return 0; }
    // Only formats with passwords protect a collection.
    virtual bool changePassword(const QString&, const QString&) { return false; }
    virtual bool isPasswordProtected() const { return false; }
    // Whether the password of that digest opens the collection; checked before any access is
    // granted, so that a refused password changes no file.
    virtual bool acceptsPassword(const QByteArray&) const { return true; }
    // Exclusive access for this run; false when the storage cannot lock.
    virtual bool setAccessLock(bool) { return false; }
    // Runs using the collection, this one included.
    virtual int userCount() const { return 1; }
    // History texts of an accession number.
    virtual QStringList historyStrings(uint32_t accessionNumber) const;
    // The stored text's index; QEL::missUINT32 when the storage keeps no history.
    virtual uint32_t appendHistoryString(uint32_t accessionNumber, const QString& text);
    // The texts in their order; returns the number stored.
    virtual int appendHistoryStrings(uint32_t accessionNumber, const QStringList& texts);
    // Records a text stored before under another accession number.
    virtual void appendHistoryStringIndex(uint32_t accessionNumber, uint32_t textIndex);
    // One bit per data variable, set for a variable with error values (info strings) in any of
    // the stations; all false for a storage that keeps none.
    virtual QBitArray varsWithErrorValues(const int* stationIds, int n) const;
    virtual QBitArray varsWithInfoStrings(const int* stationIds, int n) const;

    // Collection file operations of the formats with a file set of their own; the base, and with it
    // the netCDF-backed storage, copies and renames nothing (false) and packages nothing (CollCopyErr).
    virtual bool copy(const QString&, QStringList&, RProgress*) { return false; }
    virtual bool rename(const QString&, QString&, QStringList&) { return false; }
    virtual QEL::Status package(const QString&, RProgress*) { return QEL::CollCopyErr; }
    // The files that the format keeps for a collection whose file is at path; empty without a file set.
    virtual PCollectionFileSet fileSetAt(const QString&) const { return {}; }
    PCollectionFileSet fileSet() const { return fileSetAt(filePath()); }
    // Takes over the files of the rewritten collection at sourcePathName (no extension) as one group,
    // its description too when asked, and removes that collection; a failure leaves both as they were.
    // retry is asked with the collection name whether to try again while the own files cannot be moved.
    virtual bool useFilesFromColl(const QString&, const CBFunctor1wRet<QString, bool>&, bool = false)
    {
        return false;
    }
    // Ids ascending and distinct; the number of stations deleted, 0 when the storage deletes none.
    virtual int deleteStations(const int*, int) { return 0; }
    // Whether the storage keeps the access file of other runs, and with it an exclusive lock.
    virtual bool keepsAccessFile() const { return false; }

    virtual QString viewsDir() const { return rootDirPath; }
    // The view file remembered in the settings file; empty when there is none.
    virtual QString lastViewFile() const;
    // Stored relative to viewsDir() when inside it, else as given; an empty path clears the entry.
    bool rememberViewFile(const QString& path) const;

    virtual QEL::AccessMode currentAccessMode() const { return QEL::NoAccess; }
    virtual int stationCount() const { return nStations; }

    // Sizes both areas for one record image and gives the offsets of the value
    // counts and indicator bytes inside it (negative: the format keeps none).
    virtual void setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsOffset);
    virtual QEL::Status readMetaData(int id, PStation* station);
    // Storages that keep every station record in one size, one after another, let scans read many at
    // once: the size of one record (it starts with the station's record image), 0 when they do not.
    virtual int bulkRecordSize() const { return 0; }
    // count records from station first into dest, bulkRecordSize() bytes each; CollReadErr when
    // any of them cannot be read whole.
    virtual QEL::Status readBulkRecords(int first, int count, char* dest);
    // The sample count and the byte counts of the data block of one such record; false when the
    // storage reads none in bulk.
    virtual bool bulkRecordHeader(const char* record, StationRecordHeader& header) const;
    // True when every such record holds its header at its start in this machine's byte order, with or without the
    // error and info counts: a scan then takes the fields where they lie, without a call per record.
    virtual bool bulkRecordHeaderIsNative(bool& withErrorsAndRefs) const
    {
        withErrorsAndRefs = false;
        return false;
    }
    virtual QEL::Status readData(PStation* station);
    // Storages that read a station's record and block in one call say so; readStation is then readMetaData
    // and readData together, for a station about to take another's place: its record image and data areas
    // are filled or laid out anew without being cleared first. recordRead tells whether the record came in
    // (then a failure is the block's).
    virtual bool readsWholeStations() const { return false; }
    virtual QEL::Status readStation(int id, PStation* station, bool& recordRead);
    // May change id: one outside 0 .. stationCount() - 1 appends a station.
    virtual QEL::Status writeData(int& id, PStation* station, bool checkMeta);
    virtual QEL::Status writeMetaData(int id, PStation* station);

    // -1 for ids beyond the stored data variables or without a count array.
    virtual int dataCount(int varID, const int32_t* counts) const;
    // dataCount of each of n variable ids at once, for passes over many records.
    virtual void dataCountsOf(const int32_t* counts, const int* ids, int n, int32_t* out) const;
    // Whether dataCountsOf of the first n variables in stored order copies n int32 as they lie.
    virtual bool copiesStoredCounts(int n) const { return n <= dataVarCount(); }
    virtual void setDataCount(int varID, int count, int32_t* counts) const;
    // Bits of a variable's indicator byte: it has error values, info-string references in the station.
    static constexpr char dataErrorBit = 1;
    static constexpr char dataInfoRefBit = 2;
    virtual bool dataErrorIndicator(int varID, const char* indicators) const;
    virtual bool dataInfoRefIndicator(int varID, const char* indicators) const;
    virtual void setDataErrorIndicator(int varID, bool present, char* indicators) const;
    virtual void setDataInfoRefIndicator(int varID, bool present, char* indicators) const;

    // True when a station's packed values are the values themselves, which doubleDataFromRaw only converts:
    // they may then be copied as they are into a station of another collection that holds them so too.
    virtual bool rawValuesAreNative() const { return true; }
    // Conversions of a station's packed arrays; 0 on success.
    virtual int doubleDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                                  double* doubles);
    virtual int doubleErrorDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type,
                                       double* doubles);
    // Storages that read flags lazily fill the station's flag region here.
    virtual int qfDataFromRaw(PStation* station, const QELVariable* var);
    virtual int textDataFromRaw(PStation* station, const QELVariable* var, QELVariable::ValueType type, char* bytes);

    virtual QString stringPoolString(uint32_t index) const;
    // The new text's pool index; QEL::missUINT32 when the pool takes none.
    virtual uint32_t insertStringPoolString(const QString& text);
    // Replaces the text for every station that refers to the index.
    virtual void updateStringPoolString(uint32_t index, const QString& text);
    // The engine behind a netCDF-backed collection; null for every other storage.
    virtual NetCdfEngine* netCdfFileReader() const { return nullptr; }

    // Import completion, accession numbers and pools; formats without them keep these answers.
    // Stores the station count and logs one "IMPORT" line per file; nothing for an empty list.
    virtual void finishImport(const QStringList& files, const QString& userName);
    // Opens again with the mode granted last.
    virtual QEL::AccessMode reopen() { return open(grantedMode, QByteArray()); }
    // The number for the next new station, counted on; QEL::missUINT32 without a counter.
    virtual uint32_t nextAccessionNumber() { return QEL::missUINT32; }
    // QEL::missUINT32 when the text is not in the pool.
    virtual uint32_t stringPoolStringIndex(const QString&) const { return QEL::missUINT32; }
    // Switches the pools' change logs; true when a setting changed.
    virtual bool setPoolLogging(bool) { return false; }
    // True when a pool holds texts or history pairs that are neither in its file nor in its change log.
    virtual bool hasUnsavedPools() const { return false; }

    // The storage's ways into a station's memory; null outputs are skipped.
    static void stationMemAreas(PStation* station, RMemArea** rawData, RMemArea** qfData = nullptr,
                                RMemArea** rawErrors = nullptr, RMemArea** infoRefs = nullptr,
                                RMemArea** doubleData = nullptr, RMemArea** doubleErrors = nullptr);
    static void stationMetaDataMemAreas(PStation* station, RMemArea** metaValues, RMemArea** metaFlags);
    static void setDataRecordProperties(PStation* station, int64_t dataOffset, uint32_t qfByteCount,
                                        uint32_t valueByteCount, int32_t sampleCount, uint32_t errorByteCount,
                                        uint32_t infoRefByteCount);
    static char* stationMetaDataPtr(const PStation* station);

    // Inventory kept while open: open makes and loads a plain one when createInventoryOnOpen
    // is set; an application sets its own instead. The storage owns it and deletes it on close.
    bool createInventoryOnOpen = true;
    void setCollectionInventory(QELCollectionInventory* collectionInventory);

    // The station count held in memory, for an import undone or stations indexed anew; nothing is
    // written, and a negative count is ignored. A storage without format (state 0) keeps none.
    virtual void setStationCount(int count)
    {
        if (count >= 0 && stateBits != 0)
            nStations = count;
    }

protected:
    // The sampleCount values of a region as doubles; false when the region holds fewer (what
    // follows it belongs to another variable or to nothing) or the type is not numeric.
    static bool doublesFromRegion(const RMemArea& area, int index, QELVariable::ValueType type, int sampleCount,
                                  double* doubles);

    // For the formats' open and close.
    void openInventory();
    void closeInventory();

    // A storage without format, and one whose definition comes from elsewhere, refuses appended variables.
    virtual bool keepsAppendedVars() const { return false; }
    // Takes the variable and makes its index its id; the meta one is also recorded under its type.
    int addMetaVar(QELVariable* var);
    int addDataVar(QELVariable* var);
    // Deletes the variables from the end of the list.
    static void clearVarList(QList<QELVariable*>& vars);
    // Forgets the definition: both variable lists, the schemes and the station count.
    virtual void clearDefinition();
    // The meta variables of the primary variable's range take its name (after "Min " or "Max "),
    // units and decimals.
    void namePrimaryRangeVars();
    // Lays the record image out: the value area of areaSize bytes with the meta values from firstValueOffset.
    void allocStationMetaDataArea(RMemArea& values, RMemArea& flags, int areaSize, int firstValueOffset);
    // The data directory's sub-directories, each with a "readme.txt" that says what it holds; false
    // when one could not be made. With stopAtFailure the ones after it are not tried.
    bool createDataSubDirs(bool stopAtFailure) const;

    QString rootDirPath;
    QString baseDirPath;
    QString collName;
    QString fileExtension;
    int stateBits = 0;
    int runID = QEL::missINT32;
    QEL::AccessMode grantedMode = QEL::NoAccess;

    // The collection definition; the variables are owned and their ids are their indexes.
    int nStations = 0;
    int primaryVarID = 0;
    QELCollection::DataField field = QELCollection::GeneralField;
    QELCollection::DataType kind = QELCollection::GeneralType;
    QELQualityFlagSet sampleQfs {QELQualityFlagSet::QEL};
    QELQualityFlagSet stationQfs {QELQualityFlagSet::QEL};
    QList<QELVariable*> metaVars;
    QList<QELVariable*> dataVars;
    // The index of the meta variable of each type, a later variable of the same type replacing the entry: the types
    // from METABASIC on as index + 1 in their slot (0 for none), any other in the map. Every station's write asks.
    static constexpr unsigned metaTypeSlots = 64;
    std::array<int, metaTypeSlots> metaVarIndexBySlot {};
    std::map<int, int> metaVarIndexByType;
    void clearMetaVarIndex();

    // Scratch block for record images, byte-swapped copies and moved blocks.
    RMemArea workArea;
    // Held while the metadata (data) file is positioned and read, so that no other read comes between.
    QMutex metaFileMutex;
    QMutex dataFileMutex;

private:
    QELCollection* ownerHandle = nullptr;
    QELCollectionInventory* inventory = nullptr;
};
