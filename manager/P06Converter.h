#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// A table of linear conversions between SeaDataNet P06 unit codes, each row for one parameter
// code (a P35 or a P01 code) or for every parameter ("ANY", in capitals only). A converted value
// is value * factor + offset. Rows keep the order they were added in and are never changed;
// the look-ups take the first row that qualifies.
class P06Converter
{
public:
    P06Converter() = default;
    explicit P06Converter(const QString& path);

    // Appends the rows of a unit-conversion file (TAB-separated: parameter code, from-unit,
    // to-unit, factor, offset); the rows held afterwards. 0, and nothing changed, for a file
    // that cannot be read. A factor or offset that is no number is stored as -1e10.
    int load(const QString& path);
    // The key is fromUnit, one blank and toUnit, taken as given; the rows held afterwards.
    int append(const QString& paramCode, const QString& fromUnit, const QString& toUnit, double factor, double offset);

    // Factor 1 and offset 0 for equal units, else the first row of the unit pair whose parameter
    // is "ANY" or paramCode. False, factor and offset untouched, without one.
    bool conversionSpecs(const QString& paramCode, const QString& fromUnit, const QString& toUnit, double& factor,
                         double& offset) const;
    // The to-unit of the first row of paramCode whose key begins with fromUnit, else of the
    // first such "ANY" row; empty without one.
    QString preferredUnitCodeFor(const QString& paramCode, const QString& fromUnit) const;

    int size() const { return paramCodes.size(); }

private:
    QStringList paramCodes;
    QStringList unitKeys;
    QVector<double> factors;
    QVector<double> offsets;
};
