#include "import/netcdf/NcElevation.h"

#include "collection/QEL.h"

#include <utility>

namespace {

ElevationLookup& installedLookup()
{
    static ElevationLookup lookup;
    return lookup;
}

} // namespace

double ncGetElevation(const QVector<QString>& files, double longitude, double latitude)
{
    const ElevationLookup& lookup = installedLookup();
    if (lookup)
        return lookup(files, longitude, latitude);
    // No grid file can be read yet: as when none of them opens.
    return QEL::missDOUBLE;
}

ElevationLookup setElevationLookup(ElevationLookup lookup)
{
    return std::exchange(installedLookup(), std::move(lookup));
}
