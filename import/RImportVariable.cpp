/*
 * Builds the descriptions of variables found in import files and records which positions in the
 * source supply their values. The label constructor splits its text into name and units and
 * delegates to the constructor that fills the base class, so both paths store the comment in one
 * place.
 */
#include "import/RImportVariable.h"

#include "collection/QELCompositeLabel.h"

// The raw name is kept: an ISO 8601 time column must still be recognisable by its name.
RImportVariable::RImportVariable(const QString& label, int decimals, VarType varType, ValueType valueType,
                                 int valueByteSize, QFSetID qfSetID, const QString& comment)
    : RImportVariable(QELCompositeLabel(label).nameLabel(false), QELCompositeLabel(label).unitLabel(), decimals,
                      varType, valueType, valueByteSize, qfSetID, comment)
{
}

RImportVariable::RImportVariable(const QString& name, const QString& units, int decimals, VarType varType,
                                 ValueType valueType, int valueByteSize, QFSetID qfSetID, const QString& comment)
    : QELVariable(name, units, varType, decimals, valueType, valueByteSize, qfSetID)
{
    setComment(comment);
}

RImportVariable::RImportVariable(const QELVariable& variable) : QELVariable(variable) { }

RImportVariable::~RImportVariable() = default;

RImportVariable* RImportVariable::createClone() const
{
    return new RImportVariable(*this);
}

// All four positions are overwritten, so pass -1 for each one the reader does not use.
void RImportVariable::setOrigin(int infileID, int second, int third, int fourth)
{
    origin[0] = infileID;
    origin[1] = second;
    origin[2] = third;
    origin[3] = fourth;
}
