// Archives given to an import: unpacked as a zip archive or compressed file with the archives
// nested in it, and as a tar archive, each into a folder of its own under the import's caps.
#include "FuzzTarget.h"

#include "util/ArchiveExtraction.h"
#include "util/RMessageList.h"

#include <QDir>

QUELARA_FUZZ_TARGET(archive)
{
    fuzz::Scratch scratch;
    const QString zipped = scratch.path(QStringLiteral("zip/"));
    const QString tarred = scratch.path(QStringLiteral("tar/"));
    QDir().mkpath(zipped);
    QDir().mkpath(tarred);
    RMessageList messages;
    ExtractionBudget zipBudget;
    unzipFile(scratch.write(QStringLiteral("in.zip"), input), zipped, true, messages, &zipBudget);
    ExtractionBudget tarBudget;
    untarFile(scratch.write(QStringLiteral("in.tar"), input), tarred, messages, &tarBudget);
}
