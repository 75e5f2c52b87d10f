#include "views/RViewDoc.h"

#include "views/RViewCfgReader.h"

RDrvdVariable* RViewDoc::cfgAppendDerivedVar(RView* view, const Q3_COLLECTIONVAR& record, int index)
{
    (void)view;
    (void)record;
    (void)index;
    return nullptr;
}
