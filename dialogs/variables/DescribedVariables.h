#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"

#include <QList>
#include <QString>

// One variable entry of a collection description file, as the list editor offers it.
struct DescribedVariable
{
    // False when the value type or the scheme names no enumerator: a variable of a type it does
    // not have would misread its data. The name and units are kept to tell the user.
    bool readable = false;
    QString name;
    QString units;
    QString comment;
    QELVariable::VarType varType = QELVariable::BASIC;
    QELVariable::ValueType valueType = QELVariable::FLOAT;
    int byteSize = 4;
    int decimals = 2;
    QELQualityFlagSet::QFSetID scheme = QELQualityFlagSet::QEL;

    // A new variable of the entry with id -1; the caller owns it.
    QELVariable* newVariable() const;
};

// Fields separated by ";": name, units, value type, byte size, decimals, error variable, scheme,
// var type and comment (which may hold ";" itself). Missing fields count as empty; an empty value
// type or scheme gives FLOAT or QEL, an unknown var type BASIC, or METABASIC for a meta list.
DescribedVariable describedVariable(const QString& entry, bool meta);

// The meta variables or the data variables of a description file, entries "0001", "0002", ...
// up to the count of its general group, absent ones left out; empty when it counts none or
// cannot be read.
QList<DescribedVariable> describedVariables(const QString& path, bool meta);
