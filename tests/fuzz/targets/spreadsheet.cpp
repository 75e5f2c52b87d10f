// Spreadsheet exchange files, as the importer reads a single file in batch mode.
#include "FuzzTarget.h"
#include "ReaderNote.h"

#include "import/RSpreadSheetFileReader.h"

QUELARA_FUZZ_TARGET(spreadsheet)
{
    fuzz::Scratch scratch;
    RSpreadSheetFileReader reader(nullptr, scratch.write(QStringLiteral("in.txt"), input), QString());
    fuzz::note(runReader(reader));
}
