#pragma once

#include "collection/QELVariable.h"

#include <QList>
#include <QString>
#include <QStringList>

// Ordered list of variable pointers. It owns nothing while it exists: clear()
// deletes the variables, destruction does not, and a list built from a list shares them.
class QELVarPtrList : public QList<QELVariable*>
{
public:
    QELVarPtrList() = default;
    QELVarPtrList(const QList<QELVariable*>& other);

    // Deletes the variables, last first, and empties the list.
    void clear();
    // Clones of every variable, in order; the caller owns them.
    QELVarPtrList clone() const;

    // Look-ups give the first match; -1, null or false when nothing matches.
    int indexOf(const QString& name, const QString& units, Qt::CaseSensitivity cs) const;
    QELVariable* var(const QString& name, const QString& units, Qt::CaseSensitivity cs) const;
    bool contains(const QString& name, const QString& units, Qt::CaseSensitivity cs) const;
    // By the name and units of a column label; qualifiers are ignored.
    int indexOf(const QString& compositeLabel, Qt::CaseSensitivity cs) const;
    QELVariable* var(const QString& compositeLabel, Qt::CaseSensitivity cs) const;
    bool contains(const QString& compositeLabel, Qt::CaseSensitivity cs) const;
    // Name, units and codes as those of v.
    int indexOf(const QELVariable* v, Qt::CaseSensitivity cs) const;
    int indexOf(QELVariable::VarType varType) const;
    QELVariable* var(QELVariable::VarType varType) const;
    int indexOfName(const QString& name, Qt::CaseSensitivity cs) const;
    // The first variable whose codes text contains codes.
    QELVariable* varFromCodes(const QString& codes) const;

    QStringList fullLabels() const;
    QStringList nameLabels() const;
    QStringList unitLabels() const;

    // Links the first variable to its error variable by list position; false and nothing changed when either is
    // missing.
    bool setErrorVar(const QString& name, const QString& units, const QString& errorName, const QString& errorUnits,
                     Qt::CaseSensitivity cs);

    // Renames every variable sharing the full label of the one at index to name_1, name_2, ...;
    // the number renamed.
    int ensureUniqueVariableLabel(int index);
    int ensureUniqueVariableLabels();
};
