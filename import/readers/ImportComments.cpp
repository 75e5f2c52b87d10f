/*
 * Creates the target folders for comments files and cruise reports and finds names in them without
 * replacing what is there. Both public functions ask isTaken about a path: one then tries the next
 * number, the other skips the copy.
 */
#include "import/readers/ImportComments.h"

#include "util/RMessageList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a symbolic link and is false when its target is gone, so links need their
    // own test.
    return info.exists() || info.isSymLink();
}

QString withSlash(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

QString newCommentsFilePath(const QString& commentsDir, const QString& importPath)
{
    if (commentsDir.isEmpty() || !QDir().mkpath(commentsDir))
        return QString();
    const QString dir = withSlash(commentsDir);
    const QString base = QFileInfo(importPath).completeBaseName();
    QString path = dir + base + QStringLiteral(".txt");
    // For an import file a.b.csv the names tried are a.b.txt, a.b(1).txt, a.b(2).txt and so on.
    for (int i = 1; isTaken(path); ++i)
        path = dir + base + QStringLiteral("(%1).txt").arg(i);
    return path;
}

QStringList copyCruiseReports(const QString& sourceDir, const QStringList& patterns, const QString& reportDir,
                              RMessageList* messages)
{
    QStringList names;
    const QFileInfoList entries
        = QDir(sourceDir).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (!entry.isSymLink() && entry.isFile())
            names.append(entry.fileName());
    // The names found are returned even when nothing can be copied.
    if (names.isEmpty() || reportDir.isEmpty() || !QDir().mkpath(reportDir))
        return names;
    const QString target = withSlash(reportDir);
    for (const QString& name : qAsConst(names)) {
        // Entry names carry no directory part, so every copy lands inside reportDir.
        const QString to = target + name;
        // A report already in reportDir is kept and gets no message, but its name is still
        // returned.
        if (isTaken(to))
            continue;
        if (QFile::copy(withSlash(sourceDir) + name, to)) {
            if (messages)
                messages->appendInfoMsg(QStringLiteral("Cruise report %1 copied to %2.").arg(name, reportDir));
        } else if (messages) {
            messages->appendWarningMsg(
                QStringLiteral("Cruise report %1 could not be copied to %2.").arg(name, reportDir));
        }
    }
    return names;
}
