#include "views/RViewDoc.h"

#include "collops/RCollection.h"
#include "util/XmlHelpers.h"

#include <QStringList>

QList<int> RViewDoc::extractVarIdList(const QDomElement& element, RCollection* collection)
{
    QList<int> ids;
    const auto known = [collection](int id) { return collection && collection->dataVar(id); };
    if (element.hasAttribute(QStringLiteral("var_id"))) {
        const int id = extractAttrInt(element, QStringLiteral("var_id"), -1);
        if (known(id))
            ids.append(id);
        return ids;
    }
    const QStringList parts = extractAttrStr(element, QStringLiteral("var_ids"), QString()).split(QLatin1Char(','));
    for (const QString& part : parts) {
        bool ok = false;
        const int id = part.toInt(&ok, 10);
        if (ok && known(id))
            ids.append(id);
    }
    return ids;
}

const QStringList RViewDoc::supportedVersionList
    = {QStringLiteral("0.9"),  QStringLiteral("0.10"), QStringLiteral("0.11"), QStringLiteral("0.12"),
       QStringLiteral("0.13"), QStringLiteral("0.14"), QStringLiteral("0.15"), QStringLiteral("0.16"),
       QStringLiteral("0.17"), QStringLiteral("0.18"), QStringLiteral("0.19"), QStringLiteral("0.20")};

bool RViewDoc::isValidXViewDocument(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    return root.tagName() == QLatin1String("View") && root.hasAttribute(QStringLiteral("xview"))
        && supportedVersionList.contains(root.attribute(QStringLiteral("xview")));
}
