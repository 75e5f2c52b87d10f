#pragma once

#include "collection/QELCollection.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVarPtrList.h"
#include "collops/RKeyVarInfo.h"

#include <QMap>
#include <QString>
#include <QStringList>

class PCollectionInfo;

// What a collection consists of apart from its stations: meta and data
// variables, primary variable, key-variable roles, domain and flag schemes.
// The definition owns its variables; copies are deep.
class QELCollectionInfo
{
public:
    using QFSetID = QELQualityFlagSet::QFSetID;
    // Key-variable role to index into the data variables.
    using KeyVarMap = QMap<KeyVarID, int>;

    // Takes over the variables of both lists; the caller must not delete them any more.
    QELCollectionInfo(const QELVarPtrList& metaVars, const QELVarPtrList& dataVars, int primaryVarID,
                      const KeyVarMap& keyVarAssocs, QELCollection::DataField dataField,
                      QELCollection::DataType dataType, QFSetID sampleQFSetID, QFSetID stationQFSetID);
    QELCollectionInfo(const QELCollectionInfo& other);
    QELCollectionInfo& operator=(const QELCollectionInfo& other);
    ~QELCollectionInfo();

    // Appended variables are taken over.
    void appendMetaVar(QELVariable* v);
    void appendDataVar(QELVariable* v);
    void appendMetaVars(const QELVarPtrList& vars);
    void appendDataVars(const QELVarPtrList& vars);

    // The definition's own pointers, still owned by it.
    QELVarPtrList metaVars() const;
    QELVarPtrList dataVars() const;
    // Clones owned by the caller.
    QELVarPtrList clonedMetaVars() const;
    QELVarPtrList clonedDataVars() const;
    // The definition's own lists, for editing in place.
    QELVarPtrList* metaVarsPtr();
    QELVarPtrList* dataVarsPtr();

    int metaVarCount() const;
    int dataVarCount() const;
    // Null for an index outside the list.
    QELVariable* metaVar(int index) const;
    QELVariable* dataVar(int index) const;
    // The first meta variable of that type; null or -1 when none.
    QELVariable* metaVar(QELVariable::VarType varType) const;
    int metaVarIndexOf(QELVariable::VarType varType) const;
    // By name and units of a column label, case-insensitive; -1 or null when none.
    int metaVarIndexOf(const QString& label) const;
    int dataVarIndexOf(const QString& label) const;
    QELVariable* dataVar(const QString& label) const;
    // Same name, units (case-insensitive) and codes as v.
    int dataVarIndexOf(const QELVariable* v) const;
    // The caller keeps the primary index and the key-variable map in step.
    void moveDataVar(int from, int to);

    int primaryVarID() const;
    void setPrimaryVarID(int id);
    // Null when the primary index is outside the data variables.
    QELVariable* primaryVar() const;

    // Gives every data variable the scheme id, then decimals, value type and scheme of its
    // namesake in templateVars where there is one.
    void applyDataVarProperties(const QELVarPtrList& templateVars, QFSetID id);
    // Moves the variables named by frontLabels to the front and those named by backLabels to the
    // end, in list order; keyVarAssocs maps roles to indexes into frontLabels.
    void reorderDataVariables(const QStringList& frontLabels, const QStringList& backLabels,
                              const KeyVarMap& keyVarAssocs);

    KeyVarMap keyVarAssocs() const;
    void setKeyVarAssocs(const KeyVarMap& assocs);
    void insertKeyVarAssoc(KeyVarID id, int dataVarIndex);
    int keyVarAssocCount() const;
    void clearKeyVarAssocs();

    QELCollection::DataField dataField() const;
    void setDataField(QELCollection::DataField field);
    QELCollection::DataType dataType() const;
    void setDataType(QELCollection::DataType type);
    QFSetID sampleQFSetID() const;
    void setSampleQFSetID(QFSetID id);
    QFSetID stationQFSetID() const;
    void setStationQFSetID(QFSetID id);

    // At least one meta and one data variable.
    bool isValid() const;
    // Local CDI id and EDMO code meta variables, and a primary variable whose comment carries
    // both the P01 and the P06 vocabulary codes.
    bool isSdnCollectionInfo() const;

    // Deletes all variables and key-variable roles; primary index 0. Domain and schemes stay.
    void clear();

private:
    PCollectionInfo* d;
};
