#pragma once

#include "collection/QEL.h"
#include "util/CBFunctor.h"

#include <QString>

class PCollection;
class QELCollection;

// Steps shared by the operations that rewrite a whole collection into a new file set and let
// the collection take the new files over.

// Directory and base name of a collection file path, without the extension.
QString collectionPathName(const QString& path);
// The data directory a QELCF6 collection at the path has.
QString cf6DataDirectory(const QString& path);
// Read-write access of this run and the exclusive access lock; the generic format keeps no
// access entries, so read-write access is all it can have.
bool takeExclusiveAccess(QELCollection& collection);
// The storage takes over the data files of the collection at sourcePathName (no extension);
// false for a storage that cannot.
bool takeOverCollectionFiles(PCollection* storage, const QString& sourcePathName,
                             const CBFunctor1wRet<QString, bool>& retry);
// A rewritten copy of a password-protected QELCF6 collection gets its password digest, so that
// the protection survives the take-over; true when nothing was needed or the digest was written.
bool carryOverPassword(const QELCollection& collection, const QString& copyPath);
// Puts the string pool and the history of a QELCF6 collection into its copy, whose stations were
// copied record by record and so refer to the own pool entries; true when nothing was needed.
bool carryOverPools(const QELCollection& collection, const QString& copyPath);
// A QELCF6 copy whose texts were written anew into its own string pool: the pool moves beside
// the collection's own under a staged name and the copy's history goes, so that a take-over of
// the copy's files keeps the collection's history; true when all moved.
bool stageStringPool(const QString& copyPath, const QString& ownBaseDir);
// Puts the staged pool in place of the own one (adopt), or drops it; true when nothing failed.
bool adoptStagedStringPool(const QString& ownBaseDir, bool adopt);
