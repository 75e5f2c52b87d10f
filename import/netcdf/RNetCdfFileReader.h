#pragma once

#include <QString>
#include <QVector>

#include <cstddef>

class QELCollectionInfo;
class QELStation;
class QELVariable;

// Start, count and stride per dimension of a netCDF variable.
struct RNcHyperSlab
{
    QVector<size_t> start;
    QVector<size_t> count;
    QVector<ptrdiff_t> stride;
};

// Generic reader of a netCDF file, to which a netCDF-backed collection hands
// every read of meta values, data values, flags and texts.
class RNetCdfFileReader
{
public:
    virtual ~RNetCdfFileReader() = default;

    // Maps the collection definition onto the file's variables and dimensions.
    virtual bool setupEmulation(QELCollectionInfo* info) = 0;
    // Makes a station current; gives its sample count.
    virtual int setStation(int station) = 0;
    virtual void extractMetaValues(QELStation* station, int stationIndex) = 0;
    // Selects all samples of the current station; gives the number of values (0 or less: none).
    virtual int setHyperSlabCurrStatAllSmpls(int ncVar, RNcHyperSlab& slab) = 0;
    // n values as doubles, missing values as -1e10.
    virtual void getData(int ncVar, RNcHyperSlab& slab, int n, double* out) = 0;
    virtual void getTextData(int ncVar, RNcHyperSlab& slab, int n, char* out) = 0;
    // -1e10 where missing.
    virtual void getCurrentPos(double* lon, double* lat, RNcHyperSlab& slab) = 0;
    // Fractional Gregorian day number, -1e10 when missing.
    virtual double getCurrentTime(RNcHyperSlab& slab) = 0;
    // Fills the station-dimension figure of each netCDF variable.
    virtual int stationCount(int& pos, int* counts) = 0;
    virtual QString getNcString(const QELVariable* variable, int sample) = 0;

    bool isOpen = false;
    int primaryVarSampleCount = 0;
    bool samplesAlongOneDimension = false;
    // Value of variables mapped to -1.
    double constantPrimaryValue = -1e10;
    // Collection data-variable id to netCDF variable index; -1 constant, -2 missing.
    QVector<int> dataVarNcIndex;
    // Per netCDF variable; -1 when none.
    QVector<int> errorVarNcIndex;
    QVector<int> qfVarNcIndex;
    QVector<char> qfBaseChar;
};
