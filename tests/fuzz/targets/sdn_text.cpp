// SeaDataNet ODV text files, with the installed SeaDataNet settings. The settings are made once
// for the process, as an import makes them; the companion-file contents a reader may gather are
// emptied before every file.
#include "FuzzTarget.h"
#include "ReaderNote.h"
#include "TestPaths.h"

#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnResources.h"
#include "import/readers/RSdnTxtFileReader.h"

#include <QTemporaryDir>

QUELARA_FUZZ_TARGET(sdn_text)
{
    // Deleted at exit, so that the leak check at the end sees nothing of them.
    static const struct Installed
    {
        Installed() { RSdnResources::createSdnResources(installDir() + QStringLiteral("include/"), user.filePath(QString())); }
        ~Installed() { RSdnResources::deleteSdnResources(); }
        QTemporaryDir user;
    } installed;
    delete RSdnResources::csvContent;
    RSdnResources::csvContent = new RSdnCsvContent;
    fuzz::Scratch scratch;
    RSdnTxtFileReader reader(nullptr, scratch.write(QStringLiteral("in.txt"), input), QString(), 0.1, 1.0);
    fuzz::note(runReader(reader));
}
