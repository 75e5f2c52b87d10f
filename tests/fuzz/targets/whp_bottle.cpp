// WHP exchange bottle files.
#include "whp.h"

#include "import/readers/RWhpBottleFileReader.h"

QUELARA_FUZZ_TARGET(whp_bottle)
{
    installWhpResources();
    fuzz::Scratch scratch;
    FolderlessReader<RWhpBottleFileReader> reader(scratch.write(QStringLiteral("in_hy1.csv"), input));
    fuzz::note(runReader(reader));
}
