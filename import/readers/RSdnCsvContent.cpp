#include "import/readers/RSdnCsvContent.h"

#include "import/RSpreadSheetFileReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <vector>

void RSdnCsvContent::append(const QString& path, const QStringList& columnLabels)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    if (in.atEnd())
        return;
    const QStringList header = split(in.readLine());
    const auto column = [&header](const QString& name) {
        for (int i = 0; i < header.size(); ++i)
            if (header.at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    std::vector<int> valueColumns;
    valueColumns.reserve(size_t(columnLabels.size()));
    for (const QString& label : columnLabels)
        valueColumns.push_back(column(label));
    const int idColumn = column(QStringLiteral("LOCAL_CDI_ID"));
    const int partnerColumn = column(QStringLiteral("CDI-partner"));
    const int recordColumn = column(QStringLiteral("CDI-record id"));

    while (!in.atEnd()) {
        const QStringList fields = split(in.readLine());
        if (fields.size() < header.size())
            continue;
        QStringList values;
        values.reserve(columnLabels.size());
        for (int c : valueColumns)
            values << (c < 0 ? QString() : fields.at(c));
        const QString localCdiId
            = idColumn < 0 ? QString() : RSpreadSheetFileReader::chopVersionSuffix(fields.at(idColumn));
        const QString edmoCode = partnerColumn < 0 ? QString() : edmoCodeFromValue(fields.at(partnerColumn));
        bool ok = false;
        const uint32_t recordId = recordColumn < 0 ? 0 : fields.at(recordColumn).toUInt(&ok);
        if (!localCdiId.isEmpty() && !edmoCode.isEmpty())
            insert(ok ? recordId : 0, localCdiId, edmoCode, values);
    }
}

QStringList RSdnCsvContent::split(const QString& line)
{
    if (line.size() < 2)
        return QStringList(QString());
    return line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
}

QString RSdnCsvContent::edmoCodeFromValue(const QString& value)
{
    bool ok = false;
    value.toLongLong(&ok);
    if (ok)
        return value;
    static const QRegularExpression bracketed(QStringLiteral("\\((\\d+)\\)"));
    QString code;
    auto it = bracketed.globalMatch(value);
    while (it.hasNext())
        code = it.next().captured(1);
    return code;
}

void RSdnCsvContent::insert(uint32_t recordId, const QString& localCdiId, const QString& edmoCode,
                            const QStringList& values)
{
    const QString key = keyFor(localCdiId, edmoCode);
    metadataByKey.insert(key, values);
    keyByRecordId.insert(recordId, key);
}

QString RSdnCsvContent::keyFor(const QString& localCdiId, const QString& edmoCode)
{
    return edmoCode + QLatin1Char(':') + localCdiId;
}

bool RSdnCsvContent::contains(const QString& localCdiId, const QString& edmoCode) const
{
    return metadataByKey.contains(keyFor(localCdiId, edmoCode));
}

QString RSdnCsvContent::keyFor(uint32_t recordId) const
{
    return keyByRecordId.value(recordId);
}

QStringList RSdnCsvContent::metadataFor(const QString& localCdiId, const QString& edmoCode) const
{
    return rowOf(keyFor(localCdiId, edmoCode));
}

QStringList RSdnCsvContent::metadataFor(uint32_t recordId) const
{
    const auto it = keyByRecordId.constFind(recordId);
    return it == keyByRecordId.constEnd() ? QStringList() : rowOf(*it);
}

QStringList RSdnCsvContent::rowOf(const QString& key) const
{
    const QStringList row = metadataByKey.value(key);
    // A row whose values make no text at all counts as no row.
    if (row.size() == 1 && row.first().isEmpty())
        return QStringList();
    return row;
}
