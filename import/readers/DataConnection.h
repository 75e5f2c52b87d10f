#pragma once

#include "import/RFileReader.h"
#include "import/netcdf/RNcFileReader.h"

// The unpacked data connection a text reader fills one station container through; the same
// record as the netCDF readers'.
struct DataConnection : RNcConnection
{
    DataConnection(const RFileReader& reader, RFileReader::ConnectionMap::const_iterator it, RImportStation* station)
    {
        reader.getConnectionPrms(it, station, targetID, targetVar, qfSet, defaultFlag, isNumeric, container, importVar,
                                 infileID, flagID, errorID, origin4, conversion, factor, offset, defaultValue,
                                 defaultText);
    }
};
