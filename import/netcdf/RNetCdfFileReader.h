#pragma once

#include "import/netcdf/RNcVariable.h"

#include <QString>
#include <QVector>

#include <cstddef>
#include <memory>
#include <vector>

class QELCollectionInfo;
class QELSampleFilter;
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

    // The netCDF index of the primary variable (negative for a dummy or time axis), its number
    // of levels per station and the value a dummy axis stands for. Readers without a level
    // structure answer no levels.
    virtual void primaryVarInfo(int& index, int& levels, double& value)
    {
        index = -1;
        levels = 0;
        value = constantPrimaryValue;
    }
    // The primary variable's coordinate value of each level, as the reader's variable records hold them.
    virtual QVector<double> primaryVarLevels() const { return {}; }
    // out[0 .. count-1]: the variable at one level for the listed stations, -1e10 where missing
    // or rejected by the filter's quality or range conditions of collection variable varId;
    // only missing values for a negative ncVarIndex. The number of values that are not missing.
    virtual int getFilteredSampleData(int ncVarIndex, int varId, int level, int count, const int* stationIds,
                                      double* out, const QELSampleFilter* filter)
    {
        (void)ncVarIndex;
        (void)varId;
        (void)level;
        (void)stationIds;
        (void)filter;
        for (int j = 0; j < count; ++j)
            out[j] = -1e10;
        return 0;
    }

    // The emulation services. The generic reader implements them; the defaults suit a reader
    // that keeps no emulation of its own.

    // Loads a saved emulation from a view document into the reader and the description; false
    // when the document cannot be read or holds none.
    virtual bool loadEmulation(const QString& viewDocPath, QELCollectionInfo* description)
    {
        (void)viewDocPath;
        (void)description;
        return false;
    }
    // index: netCDF variable of the primary variable, -1 dummy, -2 time axis; levels: samples per station.
    virtual void setPrimaryVarInfo(int index, int levels, double value)
    {
        (void)index;
        (void)levels;
        (void)value;
    }
    // Marks the variables the emulation can read: every variable none of whose dimensions is out
    // of use, string dimensions aside. The number of usable variables.
    virtual int setVariablesUsedStatus()
    {
        int n = 0;
        for (const auto& v : variables) {
            v->usable = 1;
            for (int d = 0; d < v->dimCount; ++d) {
                const int id = v->dimIds[d];
                if (id >= 0 && id < dimensions.size() && !dimensions[id].isUsed && dimensions[id].type != 0)
                    v->usable = 0;
            }
            n += v->usable;
        }
        return n;
    }
    // Gives the dimension of the variable feeding meta variable metaVarId the role (the roles of
    // RNcDimension::type); false when no variable or no such dimension is there.
    virtual bool setDimType(int metaVarId, int role)
    {
        (void)metaVarId;
        (void)role;
        return false;
    }
    // Recomputes how station numbers map to dimension indexes; the number of stations.
    virtual int setStationIndexingPrms() { return 0; }

    // The dimension whose coordinate variable is variables[varIndex]; null when none.
    RNcDimension* ncDimFromVarID(int varIndex)
    {
        if (varIndex < 0)
            return nullptr;
        for (RNcDimension& d : dimensions)
            if (d.coordVarId == varIndex)
                return &d;
        return nullptr;
    }

    // The file's dimensions in file order (then one pseudo dimension per scalar variable) and its
    // variables in netCDF id order; a variable's position is its in-file id.
    QVector<RNcDimension> dimensions;
    std::vector<std::unique_ptr<RNcVariable>> variables;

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
