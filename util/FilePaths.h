#pragma once

#include <QString>
#include <QStringList>

// Path conventions of the program: "/" inside, directory paths end with "/", an
// extension includes its ".", file names made from user text are cut and made safe.

// Appends "/" to a non-empty path that does not end with a separator.
void ensureFinalFNS(QString& path);
// dir ends with a separator ("./" for a bare name); name is empty for a path ending with "/".
void decomposePath(const QString& path, QString& dir, QString& name);
// base is the name without its last suffix, ext is "." and that suffix (empty when there is none).
void decomposePathEx(const QString& path, QString& dir, QString& base, QString& ext);
// A relative path is appended to baseDir (which ends with "/"); the result is cleaned.
QString absolutePathFromRelative(const QString& path, const QString& baseDir);
// The rest after baseDir, or the path unchanged when it does not begin with baseDir.
QString relativePathFromAbsolute(const QString& path, const QString& baseDir);
// root + subDir + "/" + name (name alone without subDir) + ext when name is not empty.
QString pathFromName(const QString& root, const QString& subDir, const QString& name, const QString& ext);
// The executable inside an application bundle path ending with ".app".
void validateMacXAppPath(QString& path);
// Local date-time like 2024-03-01T12-30-05, usable in file names.
QString currentDateTimeAsFileNamePart();
// Cuts a C string at the dot of its last suffix; returns where the scan stopped
// (the dot, a separator, or the start).
char* rmext(char* name);

// At most 255 characters, no characters that are unsafe in names, never "", "." or "..".
void validateFileName(QString& name);
// Directory, "/" and the valid complete base name; the last suffix is dropped.
void validateFilePath(QString& path);
// The path, or the first free "name(1).ext", "name(2).ext", ... beside it.
QString uniqueFileName(const QString& path);
// The absolute, cleaned path with symbolic links resolved as far as it exists (the missing rest
// appended as given); empty when it runs through a dangling link, whose target cannot be checked.
QString resolvedPath(const QString& path);
// Whether path lies strictly below dir, both resolved; false when either is empty or cannot be
// resolved, or both are the same place.
bool liesBelow(const QString& path, const QString& dir);

// Keeps the first directory level and the last 50 characters or more, joined by "...".
QString shortPath(const QString& path, int maxLength, bool nativeSeparators);
// Sets out to shortPath() and returns its length.
int shortenPath(QString& out, const QString& path, int maxLength, bool nativeSeparators);

// File-dialog filter items "Description (*.ext *.EXT)" joined by ";;".
QString compositeFileFilter(const QStringList& descriptions, const QStringList& patterns);
// The one item (as compositeFileFilter writes it) one of whose patterns is "*" + ext in lower
// case; empty when none is.
QString fileFilterFromExtension(const QStringList& descriptions, const QStringList& patterns, const QString& ext);
// Whether the file name matches a pattern of one of the filter items, "*" and "*.*" aside: a name
// the user gave a format of the dialog's.
bool hasOfferedSuffix(const QString& name, const QStringList& filters);
// Appends the first extension of a filter item to a name carrying none of its
// extensions; true when the name was changed.
bool autoAppendExtension(QString& name, const QString& filter);
