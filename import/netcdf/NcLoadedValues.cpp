#include "import/netcdf/NcLoadedValues.h"

#include "import/netcdf/NcAccess.h"
#include "util/QEL.h"

#include <netcdf.h>

#include <cmath>

namespace {


// The value the library writes where nothing was written; NaN for types without one here.
double defaultFill(int ncType)
{
    switch (ncType) {
    case NC_BYTE:
        return NC_FILL_BYTE;
    case NC_SHORT:
        return NC_FILL_SHORT;
    case NC_INT:
        return NC_FILL_INT;
    case NC_FLOAT:
        return double(NC_FILL_FLOAT);
    case NC_DOUBLE:
        return NC_FILL_DOUBLE;
    default:
        return std::nan("");
    }
}

} // namespace

double ncLoadedNumber(const char* raw, int64_t count, int ncType, bool hasFill, double fill, int64_t index)
{
    const double dflt = defaultFill(ncType);
    double v = ncDoubleValueFromRaw(index, raw, count, ncType, std::isnan(dflt) ? QEL::missDOUBLE : dflt);
    if (v != QEL::missDOUBLE && hasFill)
        v = ncDoubleValueFromRaw(index, raw, count, ncType, fill);
    return v;
}

char ncLoadedFlag(const char* raw, int64_t count, int ncType, int64_t index)
{
    if (!raw || index < 0 || index >= count)
        return 0;
    if (ncType == NC_CHAR) {
        const char c = raw[index];
        return (c > ' ' && c < 127) ? c : 0;
    }
    const double v = ncLoadedNumber(raw, count, ncType, false, 0, index);
    // "0" + value must stay a printable character.
    return (v >= 0 && v <= 126 - '0') ? char('0' + int(v)) : 0;
}
