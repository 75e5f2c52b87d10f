#pragma once

#include <QString>

class QELCollection;

// Steps shared by the operations that rewrite a whole collection into a new file set and let
// the collection take the new files over.

// Directory and base name of a collection file path, without the extension.
QString collectionPathName(const QString& path);
// The data directory a QELCF6 collection at the path has.
QString cf6DataDirectory(const QString& path);
// Read-write access of this run and the exclusive access lock; a storage that keeps no access
// entries can have read-write access only.
bool takeExclusiveAccess(QELCollection& collection);
