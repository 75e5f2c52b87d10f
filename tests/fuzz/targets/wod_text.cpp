// World Ocean Database native text files, with small code lists made once for the process (the
// readers only look them up).
#include "FuzzTarget.h"
#include "ReaderNote.h"

#include "WodTestSupport.h"
#include "import/readers/RWodTxtFileReader.h"

QUELARA_FUZZ_TARGET(wod_text)
{
    static const WodResourcesScope resources;
    RImporter importer;
    fuzz::Scratch scratch;
    RWodTxtFileReader reader(&importer, scratch.write(QStringLiteral("casts.dat"), input), QString());
    std::vector<WodReadStation> stations;
    RMessageList messages;
    readAllStations(reader, stations, messages, 100000);
    fuzz::note(stations, messages);
}
