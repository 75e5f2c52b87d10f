// SeaDataNet ODV text files, with the installed SeaDataNet settings.
#include "FuzzTarget.h"
#include "ReaderRun.h"
#include "TestPaths.h"

#include "import/readers/RSdnResources.h"
#include "import/readers/RSdnTxtFileReader.h"

#include <QTemporaryDir>

QUELARA_FUZZ_TARGET(sdn_text)
{
    static QTemporaryDir userDir;
    static const bool made = [] {
        RSdnResources::createSdnResources(installDir() + QStringLiteral("include/"), userDir.path() + '/');
        return true;
    }();
    (void)made;
    fuzz::Scratch scratch;
    RSdnTxtFileReader reader(nullptr, scratch.write(QStringLiteral("in.txt"), input), QString(), 0.1, 1.0);
    runReader(reader);
}
