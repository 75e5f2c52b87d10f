#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

// The rows of the CDI tables met during one SeaDataNet import: the catalogue metadata of a data
// set by its EDMO code and LOCAL_CDI_ID, and by its CDI record id. Position k of a row is the
// value of the k-th entry of the CDI column list the table was read with. A row is kept as its
// list of values, so that a value holding any separator text leaves the others in place.
class RSdnCsvContent
{
public:
    // Adds the rows of the table at path; nothing for a file that cannot be opened or has no row.
    void append(const QString& path, const QStringList& columnLabels);
    // The first and last character (the enclosing quotes) dropped, the rest split at every '","'.
    static QStringList split(const QString& line);
    // The whole value when it is a decimal integer, else the digits of its last "(<digits>)";
    // empty when there is none.
    static QString edmoCodeFromValue(const QString& value);

    // A repeated key or record id replaces the earlier row.
    void insert(uint32_t recordId, const QString& localCdiId, const QString& edmoCode, const QStringList& values);
    // "<EDMO code>:<LOCAL_CDI_ID>".
    static QString keyFor(const QString& localCdiId, const QString& edmoCode);
    bool contains(const QString& localCdiId, const QString& edmoCode) const;
    // Empty when the record id is unknown.
    QString keyFor(uint32_t recordId) const;
    // The values of the row; empty when there is none or its values make an empty text.
    QStringList metadataFor(const QString& localCdiId, const QString& edmoCode) const;
    QStringList metadataFor(uint32_t recordId) const;
    bool isEmpty() const { return metadataByKey.isEmpty(); }
    int rowCount() const { return metadataByKey.size(); }

private:
    QStringList rowOf(const QString& key) const;

    QHash<QString, QStringList> metadataByKey;
    QHash<uint32_t, QString> keyByRecordId;
};
