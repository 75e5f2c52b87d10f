#pragma once

#include <QString>

// Whether the file at path may be handed to the netCDF library. The library trusts the counts
// and names of a classic-format header (CDF-1, CDF-2, CDF-5), and a damaged one can crash it
// while it opens the file; such a header is turned away here. Files of other formats (netCDF-4,
// HDF5) are left to the library and pass.
bool ncClassicHeaderIsSound(const QString& path);
