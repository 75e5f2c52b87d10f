/*
 * Searches, clones, links and renames variables held by pointer in list order. Look-ups scan from
 * the front and stop at the first match; the var() and contains() forms only interpret the index
 * their indexOf() partner returns, so the matching rules sit in the indexOf() forms and in the
 * compare methods of QELVariable. Error links are stored as list positions and hold only while the
 * order stays the same. Renaming duplicates combines the label texts with the look-up by label.
 */
#include "collection/QELVarPtrList.h"

#include "collection/QELCompositeLabel.h"

QELVarPtrList::QELVarPtrList(const QList<QELVariable*>& other) : QList<QELVariable*>(other) { }

// Hides the clear() of QList, which would drop the pointers and leave the variables alive. A list
// that shares these variables must not use its pointers afterwards.
void QELVarPtrList::clear()
{
    while (!isEmpty())
        delete takeLast();
}

QELVarPtrList QELVarPtrList::clone() const
{
    QELVarPtrList clones;
    clones.reserve(size());
    // The order must be kept: a clone copies the error variable's position, which then points to
    // the matching clone.
    for (const QELVariable* v : *this)
        clones.append(v->createClone());
    return clones;
}

int QELVarPtrList::indexOf(const QString& name, const QString& units, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < size(); ++i)
        if (at(i)->compareFullName(name, units, cs))
            return i;
    return -1;
}

QELVariable* QELVarPtrList::var(const QString& name, const QString& units, Qt::CaseSensitivity cs) const
{
    const int i = indexOf(name, units, cs);
    return i < 0 ? nullptr : at(i);
}

bool QELVarPtrList::contains(const QString& name, const QString& units, Qt::CaseSensitivity cs) const
{
    return indexOf(name, units, cs) >= 0;
}

int QELVarPtrList::indexOf(const QString& compositeLabel, Qt::CaseSensitivity cs) const
{
    const QELCompositeLabel label(compositeLabel);
    return indexOf(label.nameLabel(true), label.unitLabel(), cs);
}

QELVariable* QELVarPtrList::var(const QString& compositeLabel, Qt::CaseSensitivity cs) const
{
    const int i = indexOf(compositeLabel, cs);
    return i < 0 ? nullptr : at(i);
}

bool QELVarPtrList::contains(const QString& compositeLabel, Qt::CaseSensitivity cs) const
{
    return indexOf(compositeLabel, cs) >= 0;
}

// A null v matches nothing and gives -1. cs governs name and units only; the codes must agree
// exactly.
int QELVarPtrList::indexOf(const QELVariable* v, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < size(); ++i)
        if (at(i)->compareFullNameAndCodes(v, cs))
            return i;
    return -1;
}

int QELVarPtrList::indexOf(QELVariable::VarType varType) const
{
    for (int i = 0; i < size(); ++i)
        if (at(i)->type() == varType)
            return i;
    return -1;
}

QELVariable* QELVarPtrList::var(QELVariable::VarType varType) const
{
    const int i = indexOf(varType);
    return i < 0 ? nullptr : at(i);
}

int QELVarPtrList::indexOfName(const QString& name, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < size(); ++i)
        if (at(i)->compareName(name, cs))
            return i;
    return -1;
}

QELVariable* QELVarPtrList::varFromCodes(const QString& codes) const
{
    // Part of the codes text is enough: searching for B finds a variable whose codes are "A | B".
    for (QELVariable* v : *this)
        if (v->codesFromCommentLabel().contains(codes))
            return v;
    return nullptr;
}

QStringList QELVarPtrList::fullLabels() const
{
    QStringList labels;
    labels.reserve(size());
    // No number prefix here, as it would make equal labels differ and hide duplicates from
    // ensureUniqueVariableLabel().
    for (const QELVariable* v : *this)
        labels.append(v->fullLabel(false, false));
    return labels;
}

QStringList QELVarPtrList::nameLabels() const
{
    QStringList labels;
    labels.reserve(size());
    for (const QELVariable* v : *this)
        labels.append(v->nameLabel(false));
    return labels;
}

QStringList QELVarPtrList::unitLabels() const
{
    QStringList labels;
    labels.reserve(size());
    for (const QELVariable* v : *this)
        labels.append(v->unitLabel(false));
    return labels;
}

bool QELVarPtrList::setErrorVar(const QString& name, const QString& units, const QString& errorName,
                                const QString& errorUnits, Qt::CaseSensitivity cs)
{
    QELVariable* v = var(name, units, cs);
    const int errorIndex = indexOf(errorName, errorUnits, cs);
    if (!v || errorIndex < 0)
        return false;
    // The link is a position, not a pointer, so inserting or removing entries before the error
    // variable makes it stale.
    v->setErrorVarID(errorIndex);
    return true;
}

int QELVarPtrList::ensureUniqueVariableLabel(int index)
{
    if (index < 0 || index >= size())
        return 0;
    const QString label = at(index)->fullLabel(false, false);
    // The entry at index counts itself, so a count of 1 means its label is already unique.
    if (fullLabels().count(label) < 2)
        return 0;
    // Each renamed entry stops matching, so the loop ends after one pass over the group.
    int k = 0;
    for (int i = indexOf(label, Qt::CaseInsensitive); i >= 0; i = indexOf(label, Qt::CaseInsensitive)) {
        ++k;
        // Three entries "Depth" with equal units become Depth_1, Depth_2 and Depth_3, and k ends
        // at 3.
        at(i)->setName(QStringLiteral("%1_%2").arg(at(i)->nameLabel(false)).arg(k));
    }
    return k;
}

int QELVarPtrList::ensureUniqueVariableLabels()
{
    int renamed = 0;
    const int n = size();
    for (int i = 0; i < n; ++i)
        renamed += ensureUniqueVariableLabel(i);
    return renamed;
}
