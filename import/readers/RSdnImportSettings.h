#pragma once

#include <QHash>
#include <QMap>
#include <QString>

// The SeaDataNet import settings: vocabulary code to label (variable names for P01 parameter
// codes, units for P06 unit codes), P01 code of a primary variable to the properties of its
// target collection ("name,DataField,DataType"), and full column label to the qualifiers given
// to columns that carry none. Loading a second file adds its entries, replacing equal codes.
class RSdnImportSettings
{
public:
    // False, and nothing changed, when the file cannot be opened, is no well-formed XML or has no
    // root element. Entries with an empty code or value are ignored.
    bool load(const QString& path);

    // The label of the code; defaultLabel when there is none.
    QString label(const QString& code, const QString& defaultLabel) const;
    // The properties text of the code; "collection_<name of label>,GeneralField,GeneralType"
    // when there is none.
    QString collProps(const QString& code, const QString& label) const;

    // Nothing for an empty code or label, nor for a known code unless overwrite is set.
    void insertCodeMapping(const QString& code, const QString& label, bool overwrite);
    void insertCollPropsMapping(const QString& code, const QString& properties);
    void insertQualifierMapping(const QString& code, const QString& qualifiers);

    const QHash<QString, QString>& labels() const { return labelTable; }
    const QHash<QString, QString>& primaryVarAttributes() const { return primaryVarTable; }
    // In the form the spreadsheet reader takes for its column properties.
    const QMap<QString, QString>& autoQualifiers() const { return qualifierTable; }

private:
    QHash<QString, QString> labelTable;
    QHash<QString, QString> primaryVarTable;
    QMap<QString, QString> qualifierTable;
};
