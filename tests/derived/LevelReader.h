#pragma once

// A netCDF file of levels x stations for isosurface values in bulk, shared by the tests and the
// benchmark: the value at level b of station k is 100 * b + k; the levels read are recorded.

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <QList>
#include <QVector>

#include <algorithm>

class LevelReader : public RNetCdfFileReader
{
public:
    explicit LevelReader(int stations) : stations(stations)
    {
        ncStatus = 0;
        dataVarMap = {{0, 0}, {1, 1}};
    }
    bool setupEmulation(QELCollectionInfo* info) override { return info != nullptr; }
    int setStation(int) override { return int(levels.size()); }
    bool extractMetaValues(QELStation*, int) override { return true; }
    int setHyperSlabCurrStatAllSmpls(int, RNcHyperSlab& slab) override
    {
        slab.start[0] = 0;
        slab.count[0] = levels.size();
        return int(levels.size());
    }
    int getData(int, RNcHyperSlab&, int n, double* out) override
    {
        std::fill(out, out + n, 1.0);
        return n;
    }
    int getTextData(int, RNcHyperSlab&, int, char*) override { return 0; }
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab&) override
    {
        *lon = 10;
        *lat = 20;
    }
    double getCurrentTime(RNcHyperSlab&) override { return 730000.5; }
    int stationCount(int& pos, int* counts) override
    {
        pos = 0;
        // One count per netCDF variable, as many as the storage passes room for.
        std::fill(counts, counts + std::max<size_t>(variables.size(), 1), stations);
        return stations;
    }
    QString getNcString(const QELVariable*, int) override { return QString(); }

    void primaryVarInfo(int& index, int& n, double& value) override
    {
        index = 0;
        n = int(levels.size());
        value = QEL::missDOUBLE;
    }
    QVector<double> primaryVarLevels() const override { return levels; }
    int getFilteredSampleData(int ncVar, int, int level, int count, const int* ids, double* out,
                              const QELSampleFilter*) override
    {
        reads.append(level);
        int present = 0;
        for (int j = 0; j < count; ++j) {
            out[j] = ncVar < 0 || ids[j] == gap ? QEL::missDOUBLE : 100.0 * level + ids[j];
            present += out[j] != QEL::missDOUBLE;
        }
        return present;
    }

    int stations;
    QVector<double> levels = {0, 10, 20, 50};
    QList<int> reads;
    int gap = -1; // a station without a value at any level
};

// Hands reader to coll (not opened from a file) as a file of Depth, the primary variable, and Temperature.
inline bool attachLevelReader(RCollection& coll, LevelReader* reader)
{
    QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
    QELVarPtrList datas;
    datas.append(new QELVariable("Depth", "m", QELVariable::BASIC, 1, QELVariable::FLOAT));
    datas.append(new QELVariable("Temperature", "degC", QELVariable::BASIC, 3, QELVariable::FLOAT));
    QELCollectionInfo definition(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    return coll.setFileReader(reader, &definition);
}
