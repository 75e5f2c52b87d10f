#include "views/RViewDoc.h"

#include "util/ByteCursor.h"
#include "views/RViewCfgReader.h"

int RViewDoc::cfgReadAnnotations(RView* view, ByteCursor& file, bool& swap)
{
    (void)view;
    (void)file;
    (void)swap;
    return 0;
}

int RViewDoc::cfgReadGObjects(RView* view, ByteCursor& file, int version, bool& swap)
{
    (void)view;
    (void)file;
    (void)version;
    (void)swap;
    return 0;
}
