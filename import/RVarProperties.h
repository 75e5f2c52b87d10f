/*
 * Carries a column's declared types, byte size, flag set, decimal count, comment and primary mark
 * as one value; the constructor takes all seven and suppresses the default one, so no member is
 * left unset.
 */
#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"

#include <QString>

// The properties an import file declares for one of its columns.
struct RVarProperties
{
    RVarProperties(QELVariable::VarType varType, QELVariable::ValueType valueType, int byteSize,
                   QELQualityFlagSet::QFSetID qfSetId, int significantDigits, const QString& comment, bool isPrimary)
        : varType(varType), valueType(valueType), byteSize(byteSize), qfSetId(qfSetId),
          significantDigits(significantDigits), comment(comment), isPrimary(isPrimary)
    {
    }

    QELVariable::VarType varType;
    QELVariable::ValueType valueType;
    int byteSize;
    QELQualityFlagSet::QFSetID qfSetId;
    int significantDigits; // the decimal count
    QString comment;
    bool isPrimary;
};
