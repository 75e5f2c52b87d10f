/*
 * Reads variable ids from an XML element, either a single one or a comma-separated list.
 */
#include "collops/CollectionXml.h"

#include "collops/RCollection.h"
#include "util/XmlHelpers.h"

#include <QDomElement>
#include <QStringList>

QList<int> extractVarIdList(const QDomElement& element, RCollection* collection)
{
    QList<int> ids;
    const auto known = [collection](int id) { return collection && collection->dataVar(id); };
    // A "var_id" of -1 stands for none: the list follows in "var_ids".
    const int id = extractAttrInt(element, QStringLiteral("var_id"), -1);
    // A single id settles the result even when it is unknown: the list is then empty and "var_ids"
    // is not consulted.
    if (id != -1) {
        if (known(id))
            ids.append(id);
        return ids;
    }
    const QStringList parts = extractAttrStr(element, QStringLiteral("var_ids"), QString()).split(QLatin1Char(','));
    for (const QString& part : parts) {
        bool ok = false;
        const int id = part.toInt(&ok, 10);
        // "3,x,5" gives 3 and 5 if both are known; repeated ids stay repeated.
        if (ok && known(id))
            ids.append(id);
    }
    return ids;
}
