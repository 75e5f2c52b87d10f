#pragma once

#include <QFile>
#include <QString>

#include <netcdf.h>

#include <vector>

// Writes an elevation grid as RNcElevationFile reads it: coordinate variables "lon" and "lat" and a
// float "Height" over ("lat", "lon") with height(lon, lat) at every node. False when any step failed.
template<typename Height>
bool writeElevationGridFile(const QString& path, const std::vector<double>& lon, const std::vector<double>& lat,
                            Height height)
{
    int id = 0, lonDim = 0, latDim = 0, lonVar = 0, latVar = 0, heightVar = 0;
    if (nc_create(QFile::encodeName(path).constData(), NC_CLOBBER, &id) != NC_NOERR)
        return false;
    bool ok = nc_def_dim(id, "lon", lon.size(), &lonDim) == NC_NOERR
        && nc_def_dim(id, "lat", lat.size(), &latDim) == NC_NOERR
        && nc_def_var(id, "lon", NC_DOUBLE, 1, &lonDim, &lonVar) == NC_NOERR
        && nc_def_var(id, "lat", NC_DOUBLE, 1, &latDim, &latVar) == NC_NOERR;
    const int gridDims[2] = {latDim, lonDim};
    ok = ok && nc_def_var(id, "Height", NC_FLOAT, 2, gridDims, &heightVar) == NC_NOERR && nc_enddef(id) == NC_NOERR;
    std::vector<float> heights(lon.size() * lat.size());
    for (size_t j = 0; j < lat.size(); ++j)
        for (size_t i = 0; i < lon.size(); ++i)
            heights[j * lon.size() + i] = float(height(lon[i], lat[j]));
    ok = ok && nc_put_var_double(id, lonVar, lon.data()) == NC_NOERR
        && nc_put_var_double(id, latVar, lat.data()) == NC_NOERR
        && nc_put_var_float(id, heightVar, heights.data()) == NC_NOERR;
    return nc_close(id) == NC_NOERR && ok;
}

// n nodes from first on by step.
inline std::vector<double> gridAxis(double first, double step, size_t n)
{
    std::vector<double> axis(n);
    for (size_t k = 0; k < n; ++k)
        axis[k] = first + step * double(k);
    return axis;
}
