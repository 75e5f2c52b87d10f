#pragma once

#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collection/QELVariable.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// One meta variable the program knows by name.
struct RMetaVarInfo
{
    QString label; // also what import column labels are compared with
    QString units;
    QELVariable::VarType varType;
    QELVariable::ValueType valueType;
    int byteSize;
    int decimalCount;
    QELQualityFlagSet::QFSetID qfSetID;
    int conversionType; // value conversion of a recognised import column; 0 is the identity
};

// A copy of a chosen combination of the catalogue's mandatory, optional and alias
// tables, in that order; indexes into a set depend on its selection.
class RMetaVarInfoSet
{
public:
    enum SelectionBit { Mandatory = 1, Optional = 2, Aliases = 4 };
    Q_DECLARE_FLAGS(Selection, SelectionBit)

    explicit RMetaVarInfoSet(Selection selection);

    int size() const { return infos.size(); }
    const RMetaVarInfo& at(int index) const { return infos.at(index); }
    QELVariable::VarType varTypeAt(int index) const { return infos.at(index).varType; }
    // A new variable of the entry; the caller owns it.
    QELVariable* metaVariableAt(int index) const;
    QList<int> indexListFor(QELVariable::VarType varType) const;
    // -1 when no entry has the var type.
    int firstIndexOf(QELVariable::VarType varType) const;
    // Null when no entry has the var type; otherwise owned by the caller.
    QELVariable* firstMetaVariableOf(QELVariable::VarType varType) const;
    QList<RMetaVarInfo> infoListFor(QELVariable::VarType varType) const;
    // Entries that an import column label matches: by full label when exact, else by label prefix.
    QList<int> matchingIndexList(const QString& label, bool exact) const;
    int firstMatchingIndex(const QString& label, bool exact) const;

    static const QList<RMetaVarInfo>& mandatories();
    static const QList<RMetaVarInfo>& optionals();
    static const QList<RMetaVarInfo>& aliases();

    // Twelve for QELCF6, which alone keeps the accession number; eleven otherwise.
    static int mandatoryMetaVarCount(CollectionFormat format);
    // New variables; the caller clears the list to free them.
    static QELVarPtrList mandatoryMetaVars(CollectionFormat format);
    static QELVarPtrList primaryVarMinMaxVars();
    static QELVariable* bottomDepthVar();

private:
    static QELVariable* metaVariable(const RMetaVarInfo& info);

    QList<RMetaVarInfo> infos;
    // The entries' full labels, composed once: imports compare every column label with them.
    QStringList fullLabels;
    // The indexes of each full label, case-folded: an exact match is looked up, not searched.
    QHash<QString, QList<int>> indexesOfFoldedLabel;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(RMetaVarInfoSet::Selection)
