// World Ocean Database native text files, with small code lists.
#include "FuzzTarget.h"

#include "WodTestSupport.h"
#include "import/readers/RWodTxtFileReader.h"

QUELARA_FUZZ_TARGET(wod_text)
{
    WodResourcesScope resources;
    RImporter importer;
    fuzz::Scratch scratch;
    RWodTxtFileReader reader(&importer, scratch.write(QStringLiteral("casts.dat"), input), QString());
    std::vector<WodReadStation> stations;
    RMessageList messages;
    readAllStations(reader, stations, messages, 100000);
}
