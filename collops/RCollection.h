#pragma once

#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collection/QELVariable.h"
#include "collops/ProcessActions.h"
#include "datawindows/RVarIdentifier.h"
#include "derived/RDrvdVariable.h"
#include "util/CBFunctor.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

class NetCdfEngine;
class NetCdfEngineSource;
class PNetCdfCollection;
struct BoxRetrievalInfo;
class QELSampleFilter;
class RCollectionInventory;
class RCoverageChecker;
class RDrvdVarSet;
class RGeographicMap;
class RKeyVarInfo;
class RMessageList;
class RProgress;
class RStation;
class RValidStatSet;
enum TimeType : int;
enum LongitudeRange : int;
class RDateTime;

// The collection of the running application. While open it owns the coverage checker, one
// shared work station and the key-variable information, and keeps an application inventory in
// its storage. Stored data variables (ids 0 to dataVarCount() - 1) and the derived variables of
// the current view (32000 and up; 100000, 100001, 200000) share one id space; look-ups that
// find nothing answer QEL::missINT32 unless a comment says otherwise.
class RCollection : public QELCollection
{
public:
    // Copy, rename, package, removal and local files

    // The storage's copy; the collection stays open. False for storages without a file set.
    bool copy(const QString& newPath, QStringList& viewFiles, RProgress* progress);
    // Closes the collection, then the storage's rename; viewPath follows a moved view file. The
    // collection stays closed; the caller opens it under newPath.
    bool rename(const QString& newPath, QString& viewPath, QStringList& viewFiles);
    // Replaces an archive at archivePath, never a file of the collection itself (CollCopyErr).
    QEL::Status package(const QString& archivePath, RProgress* progress);
    // UnknownFileTypeErr for a path that is no collection file; without removeAll the settings,
    // log and info files stay.
    static QEL::Status removeCollection(const QString& path, bool removeAll);
    // The files a text value refers to: every " | " part of a link meta type, parts beginning with
    // "lf:" for other types, below baseDir (ending with "/"). References that are absolute, hold
    // "..", or lead outside baseDir are skipped with a warning.
    static QStringList resolvedFilePaths(const QString& value, QELVariable::VarType type, const QString& baseDir,
                                         bool relative, bool existingOnly);
    // Copies the files keyed by paths relative to both directories, never overwriting, never through
    // a symbolic link out of either directory; the number copied.
    static int copyLocalFiles(QHash<QString, int>* files, const QString& sourceDir, const QString& targetDir);

    using IdentifyCallback = CBFunctor2wRet<const QString, int*, bool>;

    // Capacity of the shared work station.
    static constexpr int dfltStationCapacity = 10000;

    // Not open afterwards; a netCDF path gets the netCDF-backed storage.
    RCollection(const QString& path, const QString& templateText = QString(), RProgress* progress = nullptr);
    ~RCollection() override;

    // The base's status; the members are created for NoErr and CollReadOnly once the storage is open.
    QEL::Status open(QEL::AccessMode mode, const QString& password = QString());
    // Releases the members and closes the storage; nothing for a collection never opened.
    void close();
    // Creates inventory, coverage checker, work station and key-variable information.
    void allocMembers();
    // netCDF-backed collections only: the storage takes the importer's current engine (released
    // by the importer) and sets up its emulation of the importer's source description; false,
    // nothing taken, when that fails.
    bool setImporter(NetCdfEngineSource* importer);
    // netCDF-backed collections only: the storage takes the opened reader and sets up its
    // emulation of the definition; the members are created then. False (the reader stays with
    // the caller) for other storages or when the set-up fails.
    bool setFileReader(NetCdfEngine* reader, QELCollectionInfo* definition);
    // Lends the current view's set (null detaches it); the collection never deletes it.
    void setDerivedVarSet(RDrvdVarSet* set);
    RDrvdVarSet* derivedVarSet() const { return drvdVarSet; }
    // The shared work station; null while not open.
    RStation* station() const { return workStation; }
    RCoverageChecker* coverageChecker() const { return coverage; }
    RKeyVarInfo* keyVarInfo() const { return keyVars; }
    RProgress* progress() const { return progressReporter; }
    // Null for every storage but the netCDF-backed one.
    NetCdfEngine* ncFileReader() const;

    // NETCDF, QELGENERIC, QELCF5 or QELCF6; 0 for a path that is no collection.
    CollectionFormat format() const;
    QString formatAsString() const;
    static QString baseDirectory(CollectionFormat format, const QString& dir, const QString& name);
    // Directories end with "/"; for generic collections all four are the collection file's directory.
    QString miscDir() const;
    QString gObjectsDir() const;
    QString patchesDir() const;
    QString viewsDir() const;
    // Empty for formats other than QELCF5 and QELCF6.
    QString commentsDir() const;
    QString cruiseReportDir() const;
    static QString commentsSubDirName();
    static QString cruiseReportSubDirName();
    // Native separators.
    QString infoFilePath() const;
    QString logFilePath() const;
    // Entry names in viewsDir() matching "*.xview" or "*.cfg", unsorted.
    QStringList savedViews() const;

    // The stored variable, else the derived one of the attached set; null when neither has the id.
    QELVariable* dataVar(int id) const override;
    using QELCollection::dataVarIdList;
    using QELCollection::dataVarPtrList;
    // Stored ids, then derived ids in ascending order.
    QList<int> dataVarIdList(bool stored, bool derived) const;
    // Not owned by the list.
    QELVarPtrList dataVarPtrList(bool stored, bool derived) const;
    // Full labels, numbered "%1: " when asked and cleaned of markup when clean.
    QStringList dataVarLabels(bool stored, bool derived, bool clean, bool numbered) const;
    QStringList metaVarLabels(const QList<int>& ids, bool clean, bool numbered) const;
    int totalDataVarCount() const;
    // Copies; the caller clears the list to free them.
    QELVarPtrList clonedDataVars() const;
    // Data variables (stored or derived) and meta variables; null for any other kind.
    QELVariable* varFromIdentifier(RVarIdentifier v) const;
    // Which kind of time a variable holds, from the words of its name and units; derivatives and
    // integrals take the kind of their second input. NotATime for none.
    TimeType timeType(QELVariable* var) const;
    // Exact, case-sensitive match of the name with its markup.
    QELVariable* metaVarFromName(const QString& name) const;
    // Clones of the variables, without key-variable associations.
    QELCollectionInfo collectionInfo() const;
    // The data variables declared in a collection description file; empty when it does not exist.
    // The caller clears the list to free them.
    static QELVarPtrList dataVariablesFrom(const QString& path);
    // The mandatory QELCF6 meta variables, bottom depth, "PrimaryVarMin" and "PrimaryVarMax"; the
    // caller owns them.
    static QELVarPtrList qelcf6StandardMetaVars();
    // Appends the same with ids 0, 1, 2, ...
    static void qelcf6StandardMetaVars(QList<QELVariable*>* out);

    // Derived-variable hooks; each answers the value named when no set is attached.
    // The set takes the variable and answers its id; without a set the variable is deleted (-1).
    int appendDerivedVar(RDrvdVariable* var, int id);
    // Null.
    RDrvdVariable* appendRelativeTimeVariable(int year, int month, int day, int unit);
    // id -1 deletes all; the number removed (0).
    int deleteDerivedVar(int id);
    // An empty list deletes all, otherwise the dependents of the ids; the number removed (0).
    int deleteDerivedVars(QList<int> ids);
    void getChildDerivedVarIDs(QList<int> ids, QList<int>& children);
    RDrvdVariable* derivedVar(int id) const;
    RDrvdVariable* derivedVar(DRVDVART::VarType kind, QVector<int>* inputIds) const;
    // QEL::missINT32.
    int derivedVarId(DRVDVART::VarType kind) const;
    // Ascending ids (empty).
    QList<RDrvdVariable*> derivedVarPtrList() const;
    // The kinds offered for a new derived variable, by menu group.
    QMap<QString, QList<DRVDVART::VarType>> derivedVarGroups() const;
    // The variables offered for isosurface display, then every derived id.
    QList<int> isovarDisplayVarIDList() const;

    // Distinct non-empty texts of a text variable with their counts, over the first count station
    // ids given or over all stations (stationIds null); empty for other variables.
    QMap<QString, int> dataVarStringValues(int varId, const int* stationIds, int count);
    QMap<QString, int> metaVarStringValues(int metaIndex, const int* stationIds, int count);
    // Values per stored data variable and the total sample count over the listed stations, or over
    // all from the inventory; without a loaded inventory all counts and the total are 0.
    QVector<int> dataCounts(int& totalSamples, const int* stationIds, int count);
    // Whether any station of the set holds data of the variable; reads into the work station.
    bool hasVarData(int varId, const RValidStatSet* valid) const;
    // False for a null station or a collection that is not open.
    bool hasGoodCoverage(RStation* station, int varId, double from, double to);

    // String pool and accession numbers of the storage; formats without them answer 0xFFFFFFFF,
    // empty texts and false.
    uint32_t insertStringPoolString(const QString& text);
    QString stringPoolString(unsigned int index) const;
    uint32_t stringPoolStringIndex(const QString& text) const;
    bool updateStringPoolString(unsigned int index, const QString& text);
    void setPoolLogging(bool on);
    bool hasUnsavedPools() const;
    uint32_t nextAccessionNumber();

    // The storage's inventory; null when there is none.
    RCollectionInventory* collectionInventory() const;
    // Rebuilt from the stations when forced, invalid or (requireUpToDate) older than the collection;
    // non-zero when loaded.
    int loadCollectionInventory(bool force, bool requireUpToDate);
    // Clears the inventory and deletes its file; not reloaded here.
    void invalidateCollectionInventory();
    // Nothing for an empty list; otherwise the storage's import records, then the inventory rebuilt.
    void finishImport(const QStringList& messages, const QString& user);
    // The station count the storage holds in memory, after an import was undone or stations were
    // indexed anew; nothing is written. A negative count is ignored.
    void setStationCount(int n);
    // Undoes the stations appended after the first count, in the files as well, and keeps the
    // first historyLength history texts; the accession counter stays and the inventory is rebuilt.
    // False when the files could not be written.
    bool cutBackAppended(int count, unsigned historyLength);
    // Texts in the station history; 0 for formats without one.
    unsigned historyLength() const;

    // Station histories and sample pages (RCollectionHistory.cpp).
    // One line "identifier TAB record" per history record of the stations, in the order of the
    // ids, when the filter is empty or the record holds it (case-sensitive); the lines written.
    // 0, the file untouched, for formats other than QELCF6; 0 with FileOpenErr or FileWriteErr
    // in status (may be null) and the reason in the user's words in failure (may be null) when
    // the file cannot be written. Written through a temporary file.
    int exportHistory(const QString& path, const int* stationIds, int n, const QString& filter,
                      QEL::Status* status = nullptr, QString* failure = nullptr);
    // The sample of the work station as the page "sample_data_<label>.html" in a new zip archive at
    // archivePath, with the information files its values link to below "infos/"; false when the
    // page could not be written.
    bool exportSampleDataAsHtml(int sample, const QString& label, const QString& archivePath,
                                const QList<int>& varIds, const QString& unused);

    // The vertical-coordinate variable's id, isDepth telling depth from pressure; ask (may be empty)
    // identifies it when nothing else does. QEL::missINT32, isDepth unchanged, when there is none.
    int identifyPressureOrDepth(bool& isDepth, const IdentifyCallback& ask) const;
    // By key-variable association, else by name and units; a match is remembered as the association.
    bool isPressureVariable(int id) const;
    bool isDepthVariable(int id) const;
    bool isSdnCollection() const;
    // Growth factor of the standard primary-variable grid: 1.04 for ocean profiles, else 1.0.
    double primaryVarGridStepFactor() const;

    // Quality-control scans and box averages
    // One line of an outlier table as the processing hands it to its callback.
    struct outlier
    {
        int stationId = -1;
        int sampleIndex = -1;
        double value = QEL::missDOUBLE;
        char flag = 0;
        QString identifier;
    };
    // Gets the line and the variable's flag scheme, sets action, scope and the flag to assign;
    // false when the question was dismissed.
    using OutlierCallback = CBFunctor5wRet<outlier&, const QELQualityFlagSet*, QEL::ProcessOutlsAction&,
                                           QEL::ProcessActionApplyTo&, char&, bool>;
    // Lists the values of data variable varIndex outside (scanMode 0) or inside (1) [valueMin,
    // valueMax] at primary values in [primMin, primMax] in an outlier table; count: lines
    // listed, the file deleted when 0. A QEL::Status; failure (when given) tells why the table
    // could not be opened or written.
    int findOutliers(int varIndex, int scanMode, double valueMin, double valueMax, double primMin, double primMax,
                     RValidStatSet* validStations, QString path, int& count, QString* failure = nullptr);
    // Lists the values where the profile turns far more sharply than in all profiles scanned.
    int findSpikes(int varIndex, double primMin, double primMax, RValidStatSet* validStations, QString path,
                   int& count, QString* failure = nullptr);
    // Applies the answers of ask to the values of an outlier table, in the shared work station.
    // Lines that do not fit the collection and stations that cannot be written are reported in
    // messages (may be null); CollWriteErr when any station could not be written.
    int processOutliers(const QString& path, const OutlierCallback& ask, RMessageList* messages = nullptr);
    // Accepts every flag but the outlier flags, for every data variable; whether the filter changed.
    bool setOutlierQualityFilter(QELSampleFilter* filter);
    // Gaussian-weighted means of the samples inside the box over the stations, with high values
    // rejected beyond rejectFactor standard deviations; the samples used. map may be null.
    int boxRetrieval(RValidStatSet* stations, RGeographicMap* map, BoxRetrievalInfo* info, double rejectFactor,
                     const QString& tablePath);
    // Percentages of samples with values per data variable: in the collection, the count stations
    // of stationIds, the work station's cruise and the work station. All empty without inventory.
    void getDataAvailability(QStringList& collectionList, QStringList& setList, QStringList& cruiseList,
                             QStringList& stationList, int* stationIds, int count);

    // Creation, conversion, sorting and deletion
    // Creates the defined collection at this object's path, replacing a collection there (whose
    // settings, log and info stay), and stores the definition's key-variable associations.
    QEL::Status createCollection(QELCollectionInfo& info);
    // Writes the stations (stationIds null: all, count ignored) with the given variables into a
    // new collection at path; a negative primaryVarIndex looks the own primary variable up.
    // ImportProblems when a station was refused (listed in the new collection's log), UserAbort
    // (the new collection removed) on an abort; CollWriteErr (the new collection removed,
    // failure telling why in the user's words when given) when the disk refused a station.
    QEL::Status exportAsCollection(const QString& path, QList<QELVariable*>& metaVars, QList<QELVariable*>& dataVars,
                                   int primaryVarIndex, int* stationIds, int count, bool keepAccessionNumbers,
                                   bool withLocalFiles, bool withHistory, const QString& historyText,
                                   bool addP35Contributors, QString* failure = nullptr);
    // Writes the stations (count ids, unreadable ones kept as fill values) into a CF netCDF-4 file
    // at path with its "<name>_nc_variables.txt" beside it and the linked files in "<name>.misc/";
    // sampleFilter may be null. The stations written, 0 on failure (errorText set when there is a
    // reason, a failed write's in the user's words) or when there was nothing to write. The file
    // and its variables list are built under temporary names and take the place of older ones
    // only when written completely, or after an abort; a failed export leaves nothing of its own
    // and no file open.
    int exportAsNetCDF(const QString& path, LongitudeRange lonRange, const QELSampleFilter* sampleFilter,
                       bool exportMetaQualityFlags, bool exportDataQualityFlags, bool exportDataErrors,
                       bool exportDataInfos, const QList<int>& extendedMetaVarIds, const QList<int>& dataVarIds,
                       const int* stationIds, int count, const QString& software, const QString& includeDir,
                       const QString& userDir, QString& errorText);
    // Tests only: shortens every string dimension of the netCDF export by this many bytes, so that
    // the library refuses a text.
    static int& netCdfExportStringCut();
    // Rewrites a QELGENERIC or QELCF5 collection as QELCF6 under its own name; nothing for the
    // other formats. The original changes only when every station was written.
    QEL::Status convertCollection();
    // New variables owned by the caller: the QELCF6 mandatory ones, clones of the extended ones
    // and "PrimaryVarMin", "PrimaryVarMax".
    QList<QELVariable*> qelcf6CompatibleMetaVars(bool keepIds) const;
    // Puts the rewritten collection at newPath in place of the own files; askRetry (may be empty)
    // is asked with the collection name while the own files cannot be moved.
    QEL::Status convertCollectionFileTransfer(const QString& newPath, const CBFunctor1wRet<QString, bool>& askRetry);
    // Null lists keep the collection's. In place the properties change; a rewrite (QELCF6 only)
    // writes every station into the new variables.
    QEL::Status convertCollection(QList<QELVariable*>* metaVars, QList<QELVariable*>* dataVars, DataField dataField,
                                  DataType dataType, int primaryVarIndex, bool rewrite);
    // True when either changed; the collection file is not written. QELCF5 and QELCF6 only.
    bool setGeneralProperties(DataField dataField, DataType dataType);
    // True when every file of the QELCF6 collection at newPath took the place of the own.
    bool transferFromGenericOrCf5(const QString& newPath);
    // Rewrites the collection ordered by cruise label and station number; the collection changes
    // only when every station was written.
    QEL::Status sortCondense(const CBFunctor1wRet<QString, bool>& askRetry);
    // Ids strictly ascending and below the station count, else nothing is deleted; the number deleted.
    int deleteStations(const int* stationIds, int count, bool reloadInventory, bool writeLog, const QString& comment);
    // Path or name, with the signatures of the "metadata" and "data" files of QELCF5 and QELCF6.
    QString signature(bool withPath, bool withMetadata, bool withData) const;
    // Bytes of the binary files; 0 for the netCDF-backed format and for missing files.
    int64_t fileSize(bool withMetadata, bool withData) const;

    // Spreadsheet exchange files. Both write through a temporary file that takes the place of
    // the target only when complete, so that a failed or aborted export leaves no new file and an
    // old one as it was; the separator is written as given. Texts become export field texts.
    // The data file of the stations, data variables in the order given, with the primary
    // variable's time form timeForm (-1 none, 0 ISO 8601, 1 Chronological Julian Date, 2 decimal
    // years, 3 as stored); the referenced local files are copied into "<base>.misc/" beside it.
    // The number of station ids given, unreadable stations included; 0 when the file could not
    // be written (failure, when given, receives the reason in the user's words) or the user
    // aborted.
    int exportAsSpreadsheet(const QString& path, const char* separator, const QString& missingValue,
                            LongitudeRange lonRange, QELSampleFilter* sampleFilter, bool isoDate, int timeForm,
                            bool compact, bool metaQualityFlags, bool dataQualityFlags, bool errorValues,
                            bool infoStrings, bool history, const QList<int>& extendedMetaVarIds,
                            const QList<int>& dataVarIds, const int* stationIds, int count, const QString& software,
                            const QString& historyText, QString* failure = nullptr);
    // The station-metadata file: one line per readable station; the number of lines written, 0
    // when the file could not be written (failure as above) or the user aborted.
    int exportMetaData(const QString& path, const char* separator, const QString& missingValue,
                       LongitudeRange lonRange, bool isoDate, bool metaQualityFlags,
                       const QList<int>& extendedMetaVarIds, const int* stationIds, int count,
                       const QString& software, QString* failure = nullptr);
    // The column label of a variable in an export: the time type's name with the reference
    // date when convert is set and the variable is primaryVarId, else its full label.
    QString exportVarLabel(QELVariable* var, int primaryVarId, bool convert, TimeType type,
                           RDateTime* reference) const;

    // WOCE WHP exchange files (manager/RCollectionWhpx.cpp). The first entry of the variable
    // list is the vertical variable, written as pressure (converted from depth with
    // verticalIsDepth); the CTD list holds vertical, temperature, salinity and oxygen, with
    // QEL::missINT32 for a variable the collection lacks. Flags go in the WOCE bottle scheme. Both
    // write under a temporary name beside the target, which they replace only when complete.
    // The bottle file: one line per sample holding a value; the station ids given, unreadable
    // ones included; 0 when the file could not be written or the user aborted. writeError, when
    // given, receives the system's error number of a write that failed (0 for none); nothing of
    // a failed file is left.
    int exportAsWhpxBottle(const QString& path, QELSampleFilter* sampleFilter, bool qualityFlags, bool errorValues,
                           bool verticalIsDepth, const QList<int>& varIds, const int* stationIds, int count,
                           const QString& stamp, const QString& comment, const QString& software,
                           const QString& source, int* writeError = nullptr);
    // The zip archive of one CTD file per readable station; with oxygenPerLitre the oxygen
    // entry is in ml/l and written in umol/kg. The files written, 0 when the archive could not
    // be written or the user aborted; writeError as for the bottle file.
    int exportAsWhpxCTD(const QString& path, QELSampleFilter* sampleFilter, bool verticalIsDepth,
                        bool oxygenPerLitre, const QList<int>& varIds, const int* stationIds, int count,
                        const QString& stamp, const QString& comment, const QString& software,
                        const QString& source, int* writeError = nullptr);
    // The name of the CTD file of the station at position (from 0) of count in the archive.
    static QString whpxCtdEntryName(const QString& archivePath, int position, int count);

    // Duplicate stations
    // Gets the group id and its number of lines; sets the action, its scope and the number (from 1)
    // of the station to keep. False when the question was dismissed.
    using DuplicatesCallback
        = CBFunctor5wRet<int, int, QEL::ProcessDupsAction&, QEL::ProcessActionApplyTo&, unsigned int&, bool>;
    // Writes the groups of valid stations whose positions and times differ by less than the
    // tolerances (hours, degrees) from a group's first station and whose compare meta variables
    // (indexes) have equal texts into a duplicates table at path. duplicateCount (stations beside
    // each group's first) and groupCount are set only when any was found; otherwise the file is
    // removed. A QEL::Status.
    int findDuplicates(QList<int> compareMetaVars, QList<int> outputMetaVars, double timeTolerance, double lonTolerance,
                       double latTolerance, RValidStatSet* validStations, QString path, int& duplicateCount,
                       int& groupCount);
    // Keeps one station of each group of a duplicates table and deletes the others, or merges the
    // group into one new station, as ask answers; without ask every group is merged. groupCount
    // sizes the progress only. Lines that do not fit the collection and stations that cannot be
    // written or deleted are reported in messages (may be null); such a group stays as it was
    // and the result is CollWriteErr. A QEL::Status.
    int processDuplicates(const QString& path, int groupCount, const DuplicatesCallback& ask,
                          RMessageList* messages = nullptr);

private:
    bool isVerticalVariable(int id, bool depth) const;
    // Null for every storage but the netCDF-backed one.
    PNetCdfCollection* netCdfStorage() const;
    // The five good-coverage criteria, in the order the checker gives them.
    static QVector<double> coverageCriteria(const RCoverageChecker* checker);
    // The application installs its own inventory; the storage must not make a plain one on open.
    void clearOwnInventoryFlag();

    RDrvdVarSet* drvdVarSet = nullptr;
    RCoverageChecker* coverage = nullptr;
    RStation* workStation = nullptr;
    RKeyVarInfo* keyVars = nullptr;
    RProgress* progressReporter = nullptr;
    // The coverage criteria as read when the checker was made.
    QVector<double> coverageRead;
};
