// WHP exchange CTD files.
#include "whp.h"

#include "import/readers/RWhpCtdFileReader.h"

QUELARA_FUZZ_TARGET(whp_ctd)
{
    WhpResources resources;
    fuzz::Scratch scratch;
    FolderlessReader<RWhpCtdFileReader> reader(scratch.write(QStringLiteral("in_ct1.csv"), input));
    runReader(reader);
}
