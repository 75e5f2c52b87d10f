#pragma once

#include <QFileDevice>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

// Listings of directory trees by wildcard pattern, and copying, renaming and deleting
// of files and directories. A wildcard pattern matches anywhere in a name, ignoring
// case ("*.nc" also accepts a.nc.bak); a name filter matches the whole name.

// Appends the absolute paths of matching entries (hidden ones too, no symbolic links);
// with recursive, subdirectories are descended into instead of being matched.
void generateFileList(const QString& dir, const QString& pattern, bool recursive, QStringList& files);
// Adds the number of entries generateFileList() would list to count.
void fileCount(const QString& dir, const QString& pattern, bool recursive, int& count);
// Appends the complete base names of the entries matching the name filter.
void generateBaseNameFileList(const QString& dir, const QString& nameFilter, QStringList& names);
// Total byte size of the files matching a path such as "dir/*.dat".
qint64 getMatchingFilesSize(const QString& pathPattern);
// Appends a nested HTML list of the matching files; item values are the paths without rootPrefix.
void generateFileListAsHtml(QString& html, const QString& pattern, const QString& dir, const QString& rootPrefix,
                            bool recursive, bool fullNames, QChar separator);

// Copies the readable files of sourceDir matching a name filter into targetDir
// (created when missing, same-named files replaced) and gives them the permissions.
// Both directories end with "/". Returns the number of files copied.
int copyDir(const QString& sourceDir, const QString& targetDir, const QStringList& nameFilters,
            QFileDevice::Permissions permissions);
int copyDir(const QString& sourceDir, const QString& targetDir, const QString& nameFilter,
            QFileDevice::Permissions permissions);
// Deletes the directory with everything in it; symbolic links are deleted, never followed.
void removeDir(const QString& dir);
// Removes a run directory together with sibling run directories (named like
// currentDateTimeAsFileNamePart()) last modified more than days days ago.
void removeDirAndOldOthers(const QString& dir, int days);
bool renameDir(const QString& oldPath, const QString& newPath);
// Replaces a file at newPath; true at once when both paths name the same file.
bool renameFile(const QString& oldPath, const QString& newPath);
// Deletes the files matching a path such as "dir/*.tmp" whose calendar date of last
// modification lies more than days days before today; returns how many went.
int deleteOldFiles(const QString& pathPattern, int days);
int deleteOldFiles(QList<QFileInfo>* entries, int days);
