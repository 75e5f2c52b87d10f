#pragma once

#include <QList>

class QDomElement;
class RCollection;

// "var_id" when present and not -1 (0 when it is no number), else the parts of "var_ids" split at ","
// that are decimal integers; only ids of variables the collection knows are kept, in order.
QList<int> extractVarIdList(const QDomElement& element, RCollection* collection);
