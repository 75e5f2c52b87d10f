// Collection description files of the QELCF5 and generic formats, loaded as opening a collection does.
#include "FuzzTarget.h"

#include "collection/PCF5Collection.h"
#include "collection/PGenCollection.h"

QUELARA_FUZZ_TARGET(collection_metadata)
{
    fuzz::Scratch scratch;
    {
        PCF5Collection collection(scratch.write(QStringLiteral("coll.qel"), input));
        collection.loadCollectionFile();
    }
    {
        PGenCollection collection(scratch.write(QStringLiteral("coll.var"), input));
        collection.loadCollectionFile();
    }
}
