#pragma once

#include "collection/RNcHyperSlab.h"

#include <QString>
#include <QVector>

class QELCollectionInfo;
class QELMapDomain;
class QELSampleFilter;
class QELStation;
class QELVariable;
class RGeographicMap;

// The data engine of a netCDF-backed collection: what the storage, the inventory, the data
// windows, the isosurfaces and the views read through it. The import folder's netCDF reader
// implements it; the collection's storage owns it. Missing values are -1e10.
class NetCdfEngine
{
public:
    virtual ~NetCdfEngine() = default;

    virtual bool isFileOpen() const = 0;
    // The file name as the user gave it.
    virtual QString engineFileName() const = 0;
    // True when the file lies on a server (an address, not a path).
    virtual bool isRemoteFile() const { return false; }
    // The number of netCDF variables, generated index variables included.
    virtual int ncVariableCount() const = 0;
    virtual int samplesPerStation() const = 0;
    // All stations' samples lie along one ragged sample dimension.
    virtual bool hasRaggedSamples() const = 0;
    virtual double dummyPrimaryValue() const = 0;
    // The netCDF index of a data variable: -1 dummy, -2 time; false when it has none.
    virtual bool ncIndexOfDataVar(int dataVarId, int& ncIndex) const = 0;
    // Error and quality-flag variable of a netCDF variable; -1 when none.
    virtual int errorVarOf(int ncVar) const = 0;
    virtual int qcVarOf(int ncVar) const = 0;
    // The character added to the quality-flag values of ncVar's flag variable.
    virtual char qfBaseCharOf(int ncVar) const = 0;
    // index: netCDF variable of the primary variable, -1 dummy, -2 time; levels: samples per station.
    virtual void primaryVarInfo(int& index, int& levels, double& value) = 0;
    // The primary variable's coordinate value of each level.
    virtual QVector<double> primaryVarLevels() const = 0;

    // Builds the emulated definition into description and indexes the stations; false when no
    // station can be indexed.
    virtual bool setupEmulation(QELCollectionInfo* description) = 0;
    // The number of stations; definingVar gets the variable that numbers them, counts (may be
    // null, one entry per netCDF variable) each variable's figure.
    virtual int stationCount(int& definingVar, int* counts) = 0;
    // Makes a station current; gives its sample count.
    virtual int setStation(int station) = 0;
    // Fills every meta value of station for the current station.
    virtual bool extractMetaValues(QELStation* station, int stationIndex) = 0;
    // The request for all samples of the current station; its value count.
    virtual int setHyperSlabCurrStatAllSmpls(int ncVar, RNcHyperSlab& slab) = 0;
    // n values as doubles into out; a request of one value fills all n. The number not missing.
    virtual int getData(int ncVar, RNcHyperSlab& slab, int n, double* out) = 0;
    // n strings of the variable's string length at out + i * (length + 1).
    virtual int getTextData(int ncVar, RNcHyperSlab& slab, int n, char* out) = 0;
    // The times of the current station's n samples as decimal years. The number not missing.
    virtual int getCurrentTimesAsYears(int n, double* out) = 0;
    // The current station's position, longitude 0 to 360.
    virtual void getCurrentPos(double* lon, double* lat, RNcHyperSlab& slab) = 0;
    // Fractional Gregorian day number.
    virtual double getCurrentTime(RNcHyperSlab& slab) = 0;
    virtual QString getNcString(const QELVariable* variable, int sample) = 0;
    // out[0 .. count-1]: the variable at one level for the listed stations, missing where rejected
    // by the filter's conditions on collection variable varId. The number not missing.
    virtual int getFilteredSampleData(int ncVarIndex, int varId, int level, int count, const int* stationIds,
                                      double* out, const QELSampleFilter* filter) = 0;

    // Positions sampled along the edges of the full range or the subset.
    virtual QELMapDomain mapDomain(bool full) = 0;
    // The map's longitude/latitude domain, thinned to about maximum stations; the number of stations.
    virtual int setDomain(const RGeographicMap* map, int maximum) = 0;
};

// What hands a collection its netCDF engine: the importer once it has analysed a netCDF file.
class NetCdfEngineSource
{
public:
    // The engine of the current file; null when it has none.
    virtual NetCdfEngine* currentNetCdfEngine() const = 0;
    // The definition the engine emulates.
    virtual QELCollectionInfo* currentEngineDefinition() const = 0;
    // The engine is owned elsewhere from now on.
    virtual void releaseNetCdfEngine() = 0;

protected:
    ~NetCdfEngineSource() = default;
};
