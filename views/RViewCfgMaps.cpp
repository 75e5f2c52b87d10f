#include "views/RViewDoc.h"

#include "views/RViewCfgReader.h"

void RViewDoc::cfgDfltVGP(RCollection* collection, Q3_VGPROPERTIES& extras)
{
    (void)collection;
    (void)extras;
}

void RViewDoc::cfgMapCnv(Q3_MAPWIN128& target, const Q3_MAPWIN125& source, int scope)
{
    (void)target;
    (void)source;
    (void)scope;
}

void RViewDoc::cfgMapCnv(Q3_MAPWIN& target, const Q3_MAPWIN128& source, QVector<Q3_MAPLAYER>& layers,
                         Q3_MAPLAYER& coastline)
{
    (void)target;
    (void)source;
    (void)layers;
    (void)coastline;
}
