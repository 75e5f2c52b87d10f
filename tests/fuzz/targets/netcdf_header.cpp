// Classic netCDF files: the header check, then, for a header it lets through, what the netCDF
// readers ask of the library on opening: dimensions, variables and every attribute's values.
// Only inputs that begin as a classic file reach the library: the others would open as HDF5
// files (netCDF-4), whose parsing is the HDF5 library's and which keeps memory it never frees.
#include "FuzzTarget.h"

#include "import/netcdf/NcClassicHeader.h"

#include <QFile>

#include <netcdf.h>

#include <vector>

namespace {
void readAttributes(int id, int var, int count)
{
    for (int a = 0; a < count; ++a) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = 0;
        size_t length = 0;
        if (nc_inq_attname(id, var, a, name) != NC_NOERR || nc_inq_att(id, var, name, &type, &length) != NC_NOERR)
            continue;
        size_t size = 0;
        if (nc_inq_type(id, type, nullptr, &size) != NC_NOERR || size == 0 || length > (size_t(1) << 20) / size)
            continue;
        std::vector<char> values(length * size + 1);
        nc_get_att(id, var, name, values.data());
    }
}
} // namespace

QUELARA_FUZZ_TARGET(netcdf_header)
{
    if (!input.startsWith("CDF"))
        return;
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("in.nc"), input);
    if (!ncClassicHeaderIsSound(path))
        return;
    int id = -1;
    if (nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &id) != NC_NOERR)
        return;
    int dims = 0, vars = 0, attributes = 0, unlimited = -1;
    if (nc_inq(id, &dims, &vars, &attributes, &unlimited) == NC_NOERR) {
        for (int d = 0; d < dims; ++d) {
            char name[NC_MAX_NAME + 1] = {};
            size_t length = 0;
            nc_inq_dim(id, d, name, &length);
        }
        readAttributes(id, NC_GLOBAL, attributes);
        for (int v = 0; v < vars; ++v) {
            char name[NC_MAX_NAME + 1] = {};
            nc_type type = 0;
            int rank = 0, count = 0;
            int dimIds[NC_MAX_VAR_DIMS] = {};
            if (nc_inq_var(id, v, name, &type, &rank, dimIds, &count) == NC_NOERR)
                readAttributes(id, v, count);
        }
    }
    nc_close(id);
}
