#pragma once

#include "util/QEL.h"
#include "collection/NetCdfEngine.h"
#include "import/RFileReader.h"
#include "import/netcdf/RNcVariable.h"
#include "maps/QELMapDomain.h"
#include "util/RDateTime.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class QELCollectionInfo;
class QELSampleFilter;
class QELStation;
class QELVariable;
class RGeographicMap;
class RImportVariable;
class RNcCache;

// Opens any netCDF file, local or remote, describes its dimensions and variables, writes a header
// listing beside it and, through an emulation, serves it as a read-only collection: the data
// engine of a netCDF-backed collection. The import pipeline never reads stations through it.
class RNetCdfFileReader : public RFileReader, public NetCdfEngine
{
public:
    // localDirectory is the user directory below whose "remote/" a URL gets its companion
    // directory; settingsFilePath the program settings (group "NetCDF": known dimension names).
    // treatAsRemote gives a local file the read cache and progress of a remote source.
    RNetCdfFileReader(RImporter* importer, const QString& filePath, const QString& settingsFilePath,
                      const QString& localDirectory = QString(), bool treatAsRemote = false);
    ~RNetCdfFileReader() override;

protected:
    // A reader over records built in memory, without file or importer.
    RNetCdfFileReader();

public:

    // Opens and describes the file; false when it does not open or cannot be described.
    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // Against target's meta variables (the importer's source description when null); true when
    // every required meta variable is connected.
    bool autoConnectTargetMetaVars(const QELCollectionInfo* target) override;
    bool autoConnectTargetMetaVars() { return autoConnectTargetMetaVars(nullptr); }
    bool createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*) override { return false; }
    bool isAtEnd() const override { return true; }
    void performPostReadActions(RMessageList*) override { }
    int permilleRead() const override { return 0; }
    void prefixLastMessages(RMessageList*) override { }
    bool prepareReadyRead() override { return false; }
    bool preprocessImportFile() override { return false; }
    int readStation(RImportStation*, RMessageList*) override { return 0; }

    // Analysis helpers.
    void setupKnownDimNames(const QString& settingsFilePath);
    // The new dimension's index.
    int appendDimension(const QString& name, uint64_t length);
    // Attributes of variable (the global ones when null), listed to info when it is open.
    void readAttributes(FILE* info, int attCount, RNcVariable* variable);
    int dimTypeFromName(const QString& name) const;
    static int dimTypeFromAxisAttribute(const char* axis);
    // The number of dimensions whose role changed.
    int dimTypesFromAxisAttributes();
    void identifyStringDimensions();
    void identifyQcVariables();
    void identifyErrorVariables();
    // False when the row sizes of a count variable cannot be had.
    bool identifySampleDimensionVariables();
    static bool isQfVar(const RNcVariable& variable);
    // -1 when none is found.
    int qfSetIdOf(const RNcVariable& variable) const;
    // Parent of a quality-flag or error variable; -1 when none.
    int ncParentVarIDFromVar(const RNcVariable& variable) const;
    // False when the flag variable has no parent.
    bool setQcVarPrms(int varIndex, RNcVariable& variable);
    // -1 when none; exact names.
    int ncVarIDFromName(const QString& name) const;
    int dimIndexOf(const QString& name) const;
    // The dimension whose coordinate variable is variables[varIndex]; null when none.
    RNcDimension* ncDimFromVarID(int varIndex);
    // The count variable of a ragged sample dimension; null when none.
    RNcVariable* sampleCountNcVar(int dimIndex) const;
    // Decimal count, value type, byte size and scheme a collection variable of it gets.
    void varPropertiesFor(const RNcVariable& variable, QELVariable::ValueType& valueType, int& byteSize,
                          int& decimals, QELQualityFlagSet::QFSetID& qfSetID) const;
    // The import variable of in-file id varIndex, made on first use; null for an index outside the list.
    RImportVariable* importVarFor(int varIndex);
    // Product of the dimension lengths (1 for none).
    uint64_t dataCount(const RNcVariable& variable) const;
    // Product of counts[d] over the variable's dimensions that are not string dimensions.
    uint64_t accessItemCount(const RNcVariable& variable, const uint64_t* counts) const;
    // Roles 3 and 4; 1 and 2 unless samples run along it.
    static bool isIndependentDim(const RNcDimension& dimension);
    void getGeographyPrms(int& lonVar, int& latVar, int& lonDim, int& latDim) const;
    void appendDataVar(QELVariable* variable);
    void appendMetaVar(QELVariable* variable);

    // The emulation.

    // The variable that feeds meta variable, with the conversion its label implies; -1 when none.
    int ncVarID(const QELVariable* metaVariable, ConversionType& conversion) const;
    // False for an index outside the variable list.
    bool setPrimaryVar(int varIndex);
    // index: netCDF variable of the primary variable, -1 dummy, -2 time; levels: samples per
    // station (the first dimension's length when below 1). False (nothing changed) for an index
    // outside the variable list.
    virtual bool setPrimaryVarInfo(int index, int levels, double value);
    void primaryVarInfo(int& index, int& levels, double& value) override;
    // Marks the variables that take part: none of their dimensions out of use, string dimensions
    // aside. The number of usable variables.
    virtual int setVariablesUsedStatus();
    // Longitude, latitude and time from the meta connections; false without longitude or latitude.
    bool setCoordinates();
    // Gives the dimension of the variable feeding metaVarId the role; false when there is none.
    virtual bool setDimType(int metaVarId, int role);
    // Builds the emulated definition into description (meta copies, primary variable, data
    // variables) and indexes the stations; false when no station can be indexed.
    bool setupEmulation(QELCollectionInfo* description) override;
    // The number of stations; definingVar gets the variable that numbers them, counts (may be
    // null, one entry per variable) each variable's figure.
    int stationCount(int& definingVar, int* counts) override;
    int64_t stationCount64(int& definingVar, int64_t* counts) const;
    // Recomputes how station numbers map to dimension indexes; the number of stations.
    virtual int setStationIndexingPrms();
    // Makes a station current; gives its sample count.
    int setStation(int station) override;
    // Thin the longitude and latitude dimensions to at most about maximum stations; each gives
    // the number of stations (0 when longitude or latitude has no dimension).
    int setLonLatIncrements(int maximum);
    int setFullDomain();
    int setDomain(double west, double east, double south, double north, int maximum);
    // The map's longitude/latitude domain; the station map calls it after every domain change.
    int setDomain(const RGeographicMap* map, int maximum) override;
    // Positions sampled along the edges of the full range or the subset; empty without positions.
    QELMapDomain mapDomain(bool full) override;
    // Loads a saved emulation from a view document into the reader and the description; false
    // (the reader as analysed) when the document cannot be read, holds none or does not fit.
    virtual bool loadEmulation(const QString& viewDocPath, QELCollectionInfo* description);

    // Reads of station values. Numeric values come from the preloaded values, else (remote
    // sources) the read cache, else the file; missing, fill, out-of-range and unreadable values
    // are -1e10.

    // Fills every meta value of station for the current station (made current by setStation).
    bool extractMetaValues(QELStation* station, int stationIndex) override;
    // Requests for all samples of the current station, one sample of it, and one sample of every
    // station of the subset; each gives its value count (0 for a variable out of range).
    int setHyperSlabCurrStatAllSmpls(int ncVar, RNcHyperSlab& slab) override;
    int setHyperSlabCurrStatOneSmpl(int ncVar, int sample, RNcHyperSlab& slab);
    int setHyperSlabAllStatsOneSmpl(int ncVar, int sample, RNcHyperSlab& slab);
    // n values as doubles into out; a request of one value fills all n. The number not missing.
    int getData(int ncVar, RNcHyperSlab& slab, int n, double* out) override;
    // The whole subset into a new array the caller deletes; null for a multi-character text.
    double* getData(int ncVar, int& count);
    // n strings of the variable's string length at out + i * (length + 1); n, or 0 when out is
    // null or the variable holds no characters.
    int getTextData(int ncVar, RNcHyperSlab& slab, int n, char* out) override;
    double getFirstValue(int ncVar);
    // Smallest and largest value over the subset, 1e38 and -1e38 when none; false for texts.
    bool getMinMax(int ncVar, double& min, double& max);
    // The current station's position, longitude 0 to 360; -1e10 where missing.
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab& slab) override;
    // Its longitude and its latitude alone, as getCurrentPos gives them: each depends only on the
    // current indexes of its own variable's dimensions.
    double currentLongitude(RNcHyperSlab& slab);
    double currentLatitude(RNcHyperSlab& slab);
    // Whether variable ncVar lies along dimension dimIndex; true for no variable.
    bool variableRunsAlong(int ncVar, int dimIndex) const;
    // Fractional Gregorian day number, -1e10 when missing.
    double getCurrentTime(RNcHyperSlab& slab) override;
    // The times of the current station's n samples as decimal years, for time as primary
    // variable; -1e10 where missing. The number not missing.
    int getCurrentTimesAsYears(int n, double* out) override;
    QString getNcString(const QELVariable* variable, int sample) override;
    // One sample of the listed stations (positions within the subset), or of all when stations
    // is null. The number not missing.
    int getSampleData(int ncVar, int sample, int count, const int* stations, double* out);
    // The primary variable's coordinate value of each level.
    QVector<double> primaryVarLevels() const override;
    // out[0 .. count-1]: the variable at one level for the listed stations, -1e10 where missing
    // or rejected by the filter's conditions on collection variable varId; only missing values
    // for a negative ncVarIndex. The number of values that are not missing.
    int getFilteredSampleData(int ncVarIndex, int varId, int level, int count, const int* stationIds, double* out,
                              const QELSampleFilter* filter) override;
    // Loads all values of a coordinate variable or a numeric variable of at most one dimension
    // once into its data; the value count, 0 when not loaded now.
    int preloadDataOf(RNcVariable* variable);
    // True when variables[varIndex] has its values in memory afterwards.
    bool preloadDataOf(int varIndex);
    void preloadData();
    // Null when the reader has none (inactive caches exist for local files).
    RNcCache* readCache() const;

    // What the netCDF-backed storage reads, over the reader's own model.
    bool isFileOpen() const override { return ncStatus == 0; }
    QString engineFileName() const override { return userFileName(); }
    int ncVariableCount() const override { return int(variables.size()); }
    int samplesPerStation() const override { return primaryVarLength; }
    // All stations' samples lie along one ragged sample dimension.
    bool hasRaggedSamples() const override { return raggedMode != 0; }
    double dummyPrimaryValue() const override { return dmyPrimaryVarVal; }
    // The netCDF index of a data variable: -1 dummy, -2 time; false when it has none.
    bool ncIndexOfDataVar(int dataVarId, int& ncIndex) const override;
    // Error and quality-flag variable of a netCDF variable; -1 when none.
    int errorVarOf(int ncVar) const override;
    int qcVarOf(int ncVar) const override;
    // The character added to the quality-flag values of ncVar's flag variable.
    char qfBaseCharOf(int ncVar) const override;

    // For a remote file, "settings" in baseDir with the URL stripped of its user information;
    // false for a local file or when it cannot be written.
    bool writeRemoteSettings() const;

    const QString& baseDirectory() const { return baseDir; }
    bool isRemoteFile() const override { return isRemote; }

    // Companion directory holding "info", "settings" and the read cache; ends with "/".
    QString baseDir;
    bool isRemote = false;
    // 0 once the file is open.
    int ncStatus = -1;
    int ncId = -1;
    int unlimitedDimID = -1;
    QString conventions;

    // The file's dimensions in file order (then one pseudo dimension per scalar variable) and its
    // variables in netCDF id order, then the generated index variables; a variable's position is
    // its in-file id.
    QVector<RNcDimension> dimensions;
    std::vector<std::unique_ptr<RNcVariable>> variables;

    int fileQfSetID = 0;
    // 1 when some variable names a sample dimension (contiguous ragged arrays).
    int raggedMode = 0;
    QStringList xKnownDimNames;
    QStringList yKnownDimNames;
    QStringList zKnownDimNames;
    QStringList tKnownDimNames;

    bool emulationValid = false;
    RNcVariable* primaryVar = nullptr;
    // -1 dummy, -2 time, else a variable index.
    int primaryVarID = -1;
    int primaryVarLength = -1;
    double dmyPrimaryVarVal = QEL::missDOUBLE;
    RNcVariable* sampleCountVar = nullptr;
    int currentStation = -1;
    int currentSampleCount = -1;
    // Dimensions that number the stations, outermost first, and their place values.
    QList<int> stationDimIndexes;
    QList<int64_t> stationDimDivisors;
    QList<int> dataDigitsCounts;
    // Emulated data variable id to netCDF variable index; -1 dummy, -2 time primary variable.
    QMap<int, int> dataVarMap;
    int lonVarID = -1;
    int lonDimIndex = -1;
    int latVarID = -1;
    int latDimIndex = -1;
    int timeVarID = -1;
    int timeDimIndex = -1;
    ConversionType timeConversion = ConversionType(0);

private:
    // The data variable of a netCDF variable; null when it gives none.
    QELVariable* newDataVarFromNcVar(const RNcVariable& variable, int dataIndex) const;
    // Index counts along dimension d for its subset and stride.
    static uint64_t subsetCount(const RNcDimension& d);
    // Station dimension: a horizontal one, or time or vertical while no samples run along it.
    bool isStationDim(int dimIndex) const;
    // Shared by both setDomain forms.
    int applyDomain(double west, double east, double south, double north, int maximum);
    // Extends domain by the position at the dimensions' current indexes.
    void readPositionAt(QELMapDomain& domain);

    QString settingsPath;
    // Set when setPrimaryVarInfo refused the id it was given.
    bool refusedPrimaryVarInfo = false;

    // The reads (RNetCdfFileReaderData.cpp, RNetCdfFileReaderStation.cpp).
    template <typename T> bool readValues(const RNcVariable& v, const RNcHyperSlab& slab, T* buffer);
    template <typename T>
    // list entries index the request's values after subtracting listBase.
    int readAsDoubles(const RNcVariable& v, const RNcHyperSlab& slab, const int* list, int n, bool perValue,
                      double* out, int64_t listBase = 0);
    uint64_t wholeSubsetRequest(const RNcVariable& v, RNcHyperSlab& slab) const;
    // Product of the request's counts over the dimensions that are not string dimensions.
    uint64_t requestValueCount(const RNcVariable& v, const RNcHyperSlab& slab) const;
    // Start and count along a dimension that is neither sample nor station dimension.
    void setFixedDimRequest(const RNcDimension& d, int k, RNcHyperSlab& slab) const;
    double currentStationValue(int var, RNcHyperSlab& slab);
    double timeAsGregorianDay(double t) const;

protected:
    std::unique_ptr<RNcCache> cache;
};
