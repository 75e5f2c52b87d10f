#include "import/RImporter.h"

#include "util/FileOperations.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int arenaBytes = 100000;
constexpr int arenaDirectSlots = 100;
} // namespace

RImporter::RImporter(const QString& runTmpDirPath, RProgress* progress)
    : progress(progress), memory(arenaBytes, arenaDirectSlots)
{
    QString base = runTmpDirPath.isEmpty() ? QDir::currentPath() : runTmpDirPath;
    if (!QFileInfo(base).isDir())
        base = QDir::tempPath();
    importTmpDir = QDir::cleanPath(QFileInfo(QDir(base), QStringLiteral("qel_import")).absoluteFilePath());
    removeDir(importTmpDir);
    QDir().mkpath(importTmpDir);
    importTmpDir += QLatin1Char('/');
}

RImporter::~RImporter()
{
    removeDir(importTmpDir);
}
