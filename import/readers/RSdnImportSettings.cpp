#include "import/readers/RSdnImportSettings.h"

#include "collection/QELCompositeLabel.h"
#include "util/XmlHelpers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QList>
#include <QPair>

namespace {

using Entries = QList<QPair<QString, QString>>;

// The entries of the first direct child named section, at any depth below it.
Entries sectionEntries(const QDomElement& root, const QString& section, bool fixCodes)
{
    Entries entries;
    const QDomElement element = root.firstChildElement(section);
    if (element.isNull())
        return entries;
    const QDomNodeList nodes = element.elementsByTagName(QStringLiteral("Entry"));
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement entry = nodes.at(i).toElement();
        QString code = entry.attribute(QStringLiteral("code"));
        const QString value = entry.attribute(QStringLiteral("value"));
        if (code.isEmpty() || value.isEmpty())
            continue;
        // Older files wrote the vocabularies with a version digit.
        if (fixCodes) {
            code.replace(QLatin1String("SDN:P011"), QLatin1String("SDN:P01"));
            code.replace(QLatin1String("SDN:P061"), QLatin1String("SDN:P06"));
        }
        entries.append(qMakePair(code, value));
    }
    return entries;
}

} // namespace

bool RSdnImportSettings::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!setBoundedDomContent(document, file.readAll()))
        return false;
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return false;
    for (const auto& e : sectionEntries(root, QStringLiteral("AutoQualifiers"), false))
        insertQualifierMapping(e.first, e.second);
    for (const auto& e : sectionEntries(root, QStringLiteral("Labels"), true))
        insertCodeMapping(e.first, e.second, true);
    for (const auto& e : sectionEntries(root, QStringLiteral("PrimaryVarAttributes"), true))
        insertCollPropsMapping(e.first, e.second);
    return true;
}

QString RSdnImportSettings::label(const QString& code, const QString& defaultLabel) const
{
    return labelTable.value(code, defaultLabel);
}

QString RSdnImportSettings::collProps(const QString& code, const QString& label) const
{
    const auto it = primaryVarTable.constFind(code);
    if (it != primaryVarTable.constEnd())
        return *it;
    return QStringLiteral("collection_%1,GeneralField,GeneralType").arg(QELCompositeLabel(label).nameLabel());
}

void RSdnImportSettings::insertCodeMapping(const QString& code, const QString& label, bool overwrite)
{
    if (code.isEmpty() || label.isEmpty() || (!overwrite && labelTable.contains(code)))
        return;
    labelTable.insert(code, label);
}

void RSdnImportSettings::insertCollPropsMapping(const QString& code, const QString& properties)
{
    primaryVarTable.insert(code, properties);
}

void RSdnImportSettings::insertQualifierMapping(const QString& code, const QString& qualifiers)
{
    qualifierTable.insert(code, qualifiers);
}
