// Argo profile files (netCDF), read as an Argo profile import reads them: the analysis with its
// header check, the connection to the Argo collection's layout and every station. HDF5 files
// (netCDF-4) are left out: their parsing is the HDF5 library's.
#include "FuzzTarget.h"

#include "import/netcdf/ArgoReaderRun.h"

QUELARA_FUZZ_TARGET(argo_profile)
{
    if (input.startsWith("\x89HDF"))
        return;
    fuzz::Scratch scratch;
    ArgoReaderRun run(RImporter::ArgoProfileAction, scratch.write(QStringLiteral("profile.nc"), input));
    run.readAll(10000);
}
