/*
 * Reports no levels for the primary variable: the list is empty.
 */
#include "import/netcdf/RNetCdfFileReader.h"

#include "import/netcdf/NcAccess.h"

#include <netcdf.h>

#include <QVector>

#include <cmath>
#include <cstring>

QVector<double> RNetCdfFileReader::primaryVarLevels() const
{
    return {};
}
