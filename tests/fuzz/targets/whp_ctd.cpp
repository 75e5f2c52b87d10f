// WHP exchange CTD files.
#include "whp.h"

#include "import/readers/RWhpCtdFileReader.h"

QUELARA_FUZZ_TARGET(whp_ctd)
{
    installWhpResources();
    fuzz::Scratch scratch;
    FolderlessReader<RWhpCtdFileReader> reader(scratch.write(QStringLiteral("in_ct1.csv"), input));
    fuzz::note(runReader(reader));
}
