#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"

#include <QString>

// Column label of a variable: "name [units]" followed by qualifiers that carry
// its role, value type and quality-flag scheme, such as "Time [days]:PRIMARYVAR:DOUBLE".
class QELCompositeLabel
{
public:
    QELCompositeLabel() = default;
    // Takes an existing label apart.
    explicit QELCompositeLabel(const QString& label);
    // The label of name and units, without brackets when the units are empty.
    QELCompositeLabel(const QString& name, const QString& units);

    QString label() const { return text; }

    QELCompositeLabel& fullLabel(const QString& name, const QString& units);
    QELCompositeLabel& fullVariableLabel(const QString& name, const QString& units);
    // A primary variable is marked only when primaryVarID is above 0.
    QELCompositeLabel& compositeLabel(const QELVariable* v, int primaryVarID, bool withQualifiers);

    // "QF" for the generic scheme, else "QV:" and the scheme's name.
    static QString qfCompositeLabel(const QELQualityFlagSet& qfSet);
    static void defaultVarProperties(QELVariable::VarType& varType, QELVariable::ValueType& valueType, int& byteSize,
                                     int& decimals, QELQualityFlagSet::QFSetID& qfSetID, bool& primary);

    // Position of the qualifier part, -1 when there is none.
    int indexOfQualifier() const;
    QString qualifierLabel() const;
    // The label before the qualifiers.
    QString fullLabel() const;
    // Position of the units' opening bracket and, through closeIndex, of the closing one; -1 when none.
    int indexOfUnits(int& closeIndex) const;
    // special: an ISO 8601 time column gets its program name.
    QString nameLabel(bool special = false) const;
    QString unitLabel() const;
    // The first scheme named after a ":" anywhere in the label; the generic scheme when none.
    QELQualityFlagSet::QFSetID qfSetID() const;

    // The properties the label's qualifiers give; true when a value type was found.
    static bool varProperties(const QString& label, QELVariable::VarType& varType, QELVariable::ValueType& valueType,
                              int& byteSize, int& decimals, QELQualityFlagSet::QFSetID& qfSetID, bool& primary);

private:
    QString text;
};
