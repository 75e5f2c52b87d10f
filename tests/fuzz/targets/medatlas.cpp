// Medatlas files.
#include "FuzzTarget.h"
#include "ReaderNote.h"

#include "import/readers/RMedatlasFileReader.h"

QUELARA_FUZZ_TARGET(medatlas)
{
    fuzz::Scratch scratch;
    RMedatlasFileReader reader(nullptr, scratch.write(QStringLiteral("in.med"), input), QString());
    fuzz::note(runReader(reader));
}
