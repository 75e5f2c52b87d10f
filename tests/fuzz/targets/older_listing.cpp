// Station listings of the program's older versions.
#include "FuzzTarget.h"
#include "ReaderNote.h"

#include "import/readers/RQ4xFileReader.h"

QUELARA_FUZZ_TARGET(older_listing)
{
    fuzz::Scratch scratch;
    RQ4xFileReader reader(nullptr, scratch.write(QStringLiteral("in.o4x"), input), QString());
    fuzz::note(runReader(reader));
}
