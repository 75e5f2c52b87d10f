#include "import/netcdf/RNetCdfFileReader.h"

#include "import/netcdf/NcAccess.h"

#include <netcdf.h>

#include <QVector>

#include <cstring>

// Plain reads straight from the library, enough for the analysis and the domain sampling; the
// read cache, hyperslab reads and preloading replace them.

bool RNetCdfFileReader::preloadDataOf(int varIndex)
{
    if (varIndex < 0 || varIndex >= int(variables.size()))
        return false;
    RNcVariable& v = *variables[size_t(varIndex)];
    if (v.data)
        return true;
    if (ncStatus != 0 || v.isIndexVariable || v.varId < 0 || v.ncType == NC_CHAR || v.ncType == NC_STRING)
        return false;
    const uint64_t n = dataCount(v);
    if (n == 0 || n > uint64_t(1) << 31)
        return false;
    auto* values = new (std::nothrow) double[n];
    if (!values)
        return false;
    if (nc_get_var_double(ncId, v.varId, values) != NC_NOERR) {
        delete[] values;
        return false;
    }
    ncScaleData(v, int(n), values);
    v.data = values;
    return true;
}

void RNetCdfFileReader::extractMetaValues(QELStation*, int) { }

int RNetCdfFileReader::setHyperSlabCurrStatAllSmpls(int, RNcHyperSlab&)
{
    return 0;
}

void RNetCdfFileReader::getData(int, RNcHyperSlab&, int n, double* out)
{
    for (int i = 0; i < n; ++i)
        out[i] = -1e10;
}

void RNetCdfFileReader::getTextData(int, RNcHyperSlab&, int n, char* out)
{
    if (n > 0)
        std::memset(out, 0, size_t(n));
}

namespace {
// The value of v at the dimensions' current indexes (0 where none is set).
double valueAtCurrentIndexes(const RNetCdfFileReader& reader, const RNcVariable& v)
{
    size_t index[ncMaxDims];
    uint64_t flat = 0;
    for (int d = 0; d < v.dimCount; ++d) {
        const int id = v.dimIds[d];
        const RNcDimension& dim = reader.dimensions[id];
        const int at = dim.currentIndex >= 0 ? dim.currentIndex : 0;
        index[d] = size_t(at);
        flat = flat * dim.length + uint64_t(at);
    }
    if (v.data)
        return v.data[flat];
    if (reader.ncStatus != 0 || v.varId < 0)
        return -1e10;
    double value = ncGetValueAt(reader.ncId, v.varId, v.ncType, index);
    ncScaleData(v, 1, &value);
    return value;
}
} // namespace

void RNetCdfFileReader::getCurrentPos(double* lon, double* lat, RNcHyperSlab&)
{
    *lon = *lat = -1e10;
    if (lonVarID >= 0 && lonVarID < int(variables.size()))
        *lon = valueAtCurrentIndexes(*this, *variables[size_t(lonVarID)]);
    if (latVarID >= 0 && latVarID < int(variables.size()))
        *lat = valueAtCurrentIndexes(*this, *variables[size_t(latVarID)]);
}

double RNetCdfFileReader::getCurrentTime(RNcHyperSlab&)
{
    return -1e10;
}

QString RNetCdfFileReader::getNcString(const QELVariable*, int)
{
    return QString();
}

QVector<double> RNetCdfFileReader::primaryVarLevels() const
{
    return {};
}

int RNetCdfFileReader::getFilteredSampleData(int, int, int, int count, const int*, double* out,
                                             const QELSampleFilter*)
{
    for (int j = 0; j < count; ++j)
        out[j] = -1e10;
    return 0;
}
