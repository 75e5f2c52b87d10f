#pragma once

#include <QDomElement>
#include <QList>

class RCollection;

// The XML view document of a view. So far only the reading helpers that other elements share.
class RViewDoc
{
public:
    // "var_id" when present (-1 when it is no number), else the parts of "var_ids" split at ","
    // that are decimal integers; only ids of variables the collection knows are kept, in order.
    static QList<int> extractVarIdList(const QDomElement& element, RCollection* collection);
};
