#pragma once

#include "collection/QELVariable.h"

#include <QString>

// A variable found in an import file. Besides its descriptor it keeps where its values come
// from: the in-file id (column or source-variable index) and three positions the creating
// reader defines for itself (flag, error or companion columns); -1 marks an unused position.
class RImportVariable : public QELVariable
{
public:
    // Name and units are split off a composite label such as "Depth [m]"; valueByteSize counts
    // for fixed-length text only.
    RImportVariable(const QString& label, int decimals, VarType varType, ValueType valueType, int valueByteSize,
                    QFSetID qfSetID, const QString& comment);
    RImportVariable(const QString& name, const QString& units, int decimals, VarType varType, ValueType valueType,
                    int valueByteSize, QFSetID qfSetID, const QString& comment);
    // A copy of a collection variable, with an unused origin.
    explicit RImportVariable(const QELVariable& variable);
    RImportVariable(const RImportVariable& other) = default;
    ~RImportVariable() override;

    // The caller owns the clone; it keeps the origin.
    RImportVariable* createClone() const override;

    void setOrigin(int infileID, int second, int third, int fourth);
    int infileID() const { return origin[0]; }
    int origin2() const { return origin[1]; }
    int origin3() const { return origin[2]; }
    int origin4() const { return origin[3]; }

private:
    int origin[4] = {-1, -1, -1, -1};
};
