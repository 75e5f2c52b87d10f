/*
 * Answers elevation queries by reading single nodes out of an open netCDF grid. open() gathers the
 * variable ids, axis ends and packing once; a query then turns its position into fractional grid
 * coordinates in gridPosition and reads one node, or four for the bilinear form, through
 * nodeValue. The member status doubles as the open flag: at any value but 0, gridPosition refuses
 * the position. The free function ncGetElevation opens the files anew for each call, unless an
 * installed look-up answers instead.
 */
#include "import/netcdf/RNcElevationFile.h"

#include "import/netcdf/NcAccess.h"
#include "util/QEL.h"

#include <QFile>

#include <netcdf.h>

#include <cmath>
#include <utility>

namespace {

constexpr double large = QEL::largeDOUBLE;

// A function-local static is constructed on first use, so a look-up can be installed even while
// other static objects are still being initialised.
ElevationLookup& installedLookup()
{
    static ElevationLookup lookup;
    return lookup;
}

// The coordinate variable's id and type, its first and last value, their difference and its reciprocal.
int readAxis(int ncId, const char* name, size_t length, int& varId, int& type, uint64_t& count, double& first,
             double& last, double& range, double& rangeInv)
{
    nc_type t = NC_NAT;
    int step = nc_inq_varid(ncId, name, &varId);
    if (step == NC_NOERR)
        step = nc_inq_vartype(ncId, varId, &t);
    if (step != NC_NOERR)
        return step;
    type = t;
    count = length;
    // An empty axis uses index 0, since length - 1 would wrap around to the largest size_t.
    const size_t firstIndex = 0, lastIndex = length ? length - 1 : 0;
    first = ncGetValueAt(ncId, varId, type, &firstIndex);
    last = ncGetValueAt(ncId, varId, type, &lastIndex);
    range = last - first;
    // Equal ends make this infinite, and the positions computed from it infinite or NaN, which
    // gridPosition rejects.
    rangeInv = 1.0 / range;
    return NC_NOERR;
}

} // namespace

RNcElevationFile::~RNcElevationFile() { close(); }

int RNcElevationFile::open(const QString& path)
{
    close();
    status = nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncId);
    if (status != NC_NOERR) {
        ncId = -1;
        return status;
    }
    size_t lonLength = 0, latLength = 0;
    nc_type type = NC_NAT;
    int step = nc_inq_dimid(ncId, "lon", &lonDimId);
    if (step == NC_NOERR)
        step = nc_inq_dimlen(ncId, lonDimId, &lonLength);
    if (step == NC_NOERR)
        step = nc_inq_dimid(ncId, "lat", &latDimId);
    if (step == NC_NOERR)
        step = nc_inq_dimlen(ncId, latDimId, &latLength);
    if (step == NC_NOERR)
        step = readAxis(ncId, "lon", lonLength, lonVarId, lonType, lonCount, lonFirst, lonLast, lonRange, lonRangeInv);
    if (step == NC_NOERR)
        step = readAxis(ncId, "lat", latLength, latVarId, latType, latCount, latFirst, latLast, latRange, latRangeInv);
    if (step == NC_NOERR)
        step = nc_inq_varid(ncId, "Height", &heightVarId);
    if (step == NC_NOERR && (step = nc_inq_vartype(ncId, heightVarId, &type)) == NC_NOERR)
        heightType = type;
    if (step != NC_NOERR) {
        // status is still 0 here, which is what makes close() release the file. The error is
        // returned from step because close() sets status to -1.
        close();
        return step;
    }
    // An absent attribute comes back as the missing value and is replaced by a neutral factor of 1
    // or offset of 0. A raw 120 with factor 0.5 and offset 10 unpacks to 70.
    scaleFactor = ncGetAttributeValue(ncId, heightVarId, "scale_factor");
    if (scaleFactor == QEL::missDOUBLE)
        scaleFactor = 1.0;
    addOffset = ncGetAttributeValue(ncId, heightVarId, "add_offset");
    if (addOffset == QEL::missDOUBLE)
        addOffset = 0.0;
    return 0;
}

void RNcElevationFile::close()
{
    if (status == 0)
        nc_close(ncId);
    status = -1;
    ncId = -1;
}

bool RNcElevationFile::gridPosition(double lon, double lat, double& fx, double& fy) const
{
    if (status != 0)
        return false;
    // On a grid from 0 to 359, -10 becomes 350. A position still outside after one turn is
    // rejected by the checks below.
    if (lon > lonLast)
        lon -= 360.0;
    else if (lon < lonFirst)
        lon += 360.0;
    fx = double(int64_t(lonCount) - 1) * ((lon - lonFirst) * lonRangeInv);
    fy = double(int64_t(latCount) - 1) * ((lat - latFirst) * latRangeInv);
    // Truncation toward zero puts fractions down to -1 onto the first node. A degenerate axis
    // (one node, missing or equal ends) gives no finite position.
    return std::isfinite(fx) && std::isfinite(fy) && fx > -1.0 && fy > -1.0 && std::trunc(fx) < double(lonCount)
        && std::trunc(fy) < double(latCount);
}

double RNcElevationFile::nodeValue(int64_t iy, int64_t ix) const
{
    const size_t index[2] = {size_t(iy), size_t(ix)};
    const double v = ncGetValueAt(ncId, heightVarId, heightType, index);
    // The missing marker is tested before unpacking, because scaling would turn it into an
    // ordinary number.
    return v == QEL::missDOUBLE ? large : v * scaleFactor + addOffset;
}

double RNcElevationFile::getElevation(double lon, double lat) const
{
    double fx = 0, fy = 0;
    if (!gridPosition(lon, lat, fx, fy))
        return large;
    return nodeValue(int64_t(fy), int64_t(fx));
}

double RNcElevationFile::getElevationEx(double lon, double lat) const
{
    double fx = 0, fy = 0;
    // gridPosition lets fractions between -1 and 0 pass, but they have no preceding node to
    // interpolate from.
    if (!gridPosition(lon, lat, fx, fy) || fx < 0 || fy < 0)
        return large;
    int64_t ix = int64_t(fx), iy = int64_t(fy);
    if (lonCount < 2 || latCount < 2)
        return large;
    double wx = fx - double(ix), wy = fy - double(iy);
    // On the last node there is no following one, so the cell before it is used with full weight
    // on its far side: with 361 nodes, fx = 360 becomes ix = 359 and wx = 1.
    if (ix >= int64_t(lonCount) - 1) {
        ix = int64_t(lonCount) - 2;
        wx = 1.0;
    }
    if (iy >= int64_t(latCount) - 1) {
        iy = int64_t(latCount) - 2;
        wy = 1.0;
    }
    const double h00 = nodeValue(iy, ix), h01 = nodeValue(iy, ix + 1);
    const double h10 = nodeValue(iy + 1, ix), h11 = nodeValue(iy + 1, ix + 1);
    // One missing node spoils the cell, as its 1e10 would otherwise be blended into the result.
    if (h00 == large || h01 == large || h10 == large || h11 == large)
        return large;
    // Packing is linear, so interpolating unpacked nodes equals unpacking the interpolation.
    const double a = h00 * (1.0 - wx) + h01 * wx;
    const double b = h10 * (1.0 - wx) + h11 * wx;
    return b * wy + (1.0 - wy) * a;
}

double ncGetElevation(const QStringList& paths, double lon, double lat)
{
    if (const ElevationLookup& lookup = installedLookup())
        return lookup(paths, lon, lat);
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        RNcElevationFile file;
        // The first grid that opens decides, even if it has no value at the position; later paths
        // are not tried then.
        if (file.open(path) == 0)
            return file.getElevation(lon, lat);
    }
    return QEL::missDOUBLE;
}

ElevationLookup setElevationLookup(ElevationLookup lookup)
{
    return std::exchange(installedLookup(), std::move(lookup));
}
