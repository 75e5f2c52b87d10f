// SeaDataNet ODV text files, with the installed SeaDataNet settings made for each file as an
// import makes them.
#include "FuzzTarget.h"
#include "ReaderRun.h"
#include "TestPaths.h"

#include "import/readers/RSdnResources.h"
#include "import/readers/RSdnTxtFileReader.h"

QUELARA_FUZZ_TARGET(sdn_text)
{
    fuzz::Scratch scratch;
    RSdnResources::createSdnResources(installDir() + QStringLiteral("include/"), scratch.path(QStringLiteral("user/")));
    {
        RSdnTxtFileReader reader(nullptr, scratch.write(QStringLiteral("in.txt"), input), QString(), 0.1, 1.0);
        runReader(reader);
    }
    RSdnResources::deleteSdnResources();
}
