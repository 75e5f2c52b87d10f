#pragma once

#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collops/RKeyVarInfo.h"

#include <QMap>
#include <QString>

// Id of a built-in collection template, 0 to 20. Any other value is accepted and
// gets the definition of a template without a list of its own.
using CollectionTemplate = qint32;

// Definitions of new collections for the data sources the program knows, shared by
// File > New, the batch command "create_collection" and the readers of those sources.
// Lists are built afresh at each call and belong to the caller.
class RCollectionTemplates
{
public:
    // Ids 0 and -1 give an empty definition of the general field: the definition then
    // comes from a file.
    static QELCollectionInfo collectionInfoFor(CollectionTemplate id);
    // standardCount, when given, receives the number of standard meta variables at the
    // head of the list. The caller clears the list to free the variables.
    static QELVarPtrList metaVariablesFor(CollectionTemplate id, int* standardCount);
    // The first variable is the primary variable. The caller clears the list to free them.
    static QELVarPtrList dataVariablesFor(CollectionTemplate id);
    // Key-variable role to index into dataVariablesFor(id).
    static QMap<KeyVarID, int> keyVarAssociationsFor(CollectionTemplate id);
    // The definition of an existing collection file, without key-variable roles; the empty
    // definition of template 0 when the file cannot be read as a collection.
    static QELCollectionInfo collectionInfoFrom(const QString& collectionPath);
    // Case-sensitive; -1 for an empty or unknown name.
    static CollectionTemplate templateIDFromName(const QString& name);
};
