#pragma once

#include <QString>
#include <QStringList>

class RMessageList;

// Comments files and cruise reports that readers put into the target collection's folders.

// A free path for the comments of importPath in commentsDir: its base name and ".txt", with "(n)"
// before the suffix when taken. The directory is created; empty when commentsDir is empty or
// cannot be made. A symbolic link counts as taken, so nothing is written through one.
QString newCommentsFilePath(const QString& commentsDir, const QString& importPath);

// The regular files in sourceDir matching the patterns (symbolic links are left alone), sorted by
// name; each one that reportDir lacks is copied there and named in messages (may be null).
// reportDir is created; an empty reportDir copies nothing.
QStringList copyCruiseReports(const QString& sourceDir, const QStringList& patterns, const QString& reportDir,
                              RMessageList* messages);
