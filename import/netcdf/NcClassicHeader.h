#pragma once

#include <QString>

// Whether the header of a classic netCDF file (CDF-1, CDF-2 or CDF-5) is consistent enough to be
// handed to the netCDF library, which crashes on some damaged headers (counts far beyond the
// file, for one). Files of other kinds, and headers longer than what is inspected, pass.
bool ncClassicHeaderIsSound(const QString& path);
