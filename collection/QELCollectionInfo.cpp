/*
 * Holds and edits the description of a collection apart from its stations: variables, primary
 * index, key-variable roles, domain and flag schemes. The public class forwards to a private
 * object whose two lists hold raw variable pointers, so ownership is handled by explicit clear and
 * clone calls. The primary index and the roles are plain positions in the data variable list:
 * appending keeps them right, while moves and edits through the list pointers leave them as they
 * were. reorderDataVariables moves variables and then works out both again from labels.
 */
#include "collection/QELCollectionInfo.h"

class PCollectionInfo
{
public:
    explicit PCollectionInfo(QELCollectionInfo* owner) : owner(owner) { }

    // Deep copy of everything but the owner.
    void assign(const PCollectionInfo& other)
    {
        // The lists are overwritten, not emptied, so a target that already owns variables has to
        // be cleared before the call, as operator= does, or their pointers are lost. The positions
        // copied below rely on the clones having the same order as the originals.
        metaVars = other.metaVars.clone();
        dataVars = other.dataVars.clone();
        primaryVarID = other.primaryVarID;
        keyVarAssocs = other.keyVarAssocs;
        dataField = other.dataField;
        dataType = other.dataType;
        sampleQFSetID = other.sampleQFSetID;
        stationQFSetID = other.stationQFSetID;
    }

    QELCollectionInfo* owner;
    QELVarPtrList metaVars;
    QELVarPtrList dataVars;
    // A position in dataVars, stored unchecked.
    int primaryVarID = 0;
    // The values are positions in dataVars too, so they go stale when variables move.
    QELCollectionInfo::KeyVarMap keyVarAssocs;
    QELCollection::DataField dataField = QELCollection::GeneralField;
    QELCollection::DataType dataType = QELCollection::GeneralType;
    QELQualityFlagSet::QFSetID sampleQFSetID = QELQualityFlagSet::QEL;
    QELQualityFlagSet::QFSetID stationQFSetID = QELQualityFlagSet::QEL;
};

QELCollectionInfo::QELCollectionInfo(const QELVarPtrList& metaVars, const QELVarPtrList& dataVars, int primaryVarID,
                                     const KeyVarMap& keyVarAssocs, QELCollection::DataField dataField,
                                     QELCollection::DataType dataType, QFSetID sampleQFSetID, QFSetID stationQFSetID)
    : d(new PCollectionInfo(this))
{
    // Copies the pointers, not the variables, unlike the copy constructor: the caller's lists and
    // this object refer to the same variables from here on.
    d->metaVars = metaVars;
    d->dataVars = dataVars;
    d->primaryVarID = primaryVarID;
    d->keyVarAssocs = keyVarAssocs;
    d->dataField = dataField;
    d->dataType = dataType;
    d->sampleQFSetID = sampleQFSetID;
    d->stationQFSetID = stationQFSetID;
}

QELCollectionInfo::QELCollectionInfo(const QELCollectionInfo& other) : d(new PCollectionInfo(this))
{
    d->assign(*other.d);
}

QELCollectionInfo& QELCollectionInfo::operator=(const QELCollectionInfo& other)
{
    // Without this test the clears below would delete the very variables that assign is about to
    // clone.
    if (this == &other)
        return *this;
    d->metaVars.clear();
    d->dataVars.clear();
    d->assign(*other.d);
    return *this;
}

QELCollectionInfo::~QELCollectionInfo()
{
    // The private class declares no destructor, so the variables have to be released here, before
    // the lists that point to them disappear.
    d->metaVars.clear();
    d->dataVars.clear();
    delete d;
}

void QELCollectionInfo::appendMetaVar(QELVariable* v)
{
    d->metaVars.append(v);
}
void QELCollectionInfo::appendDataVar(QELVariable* v)
{
    d->dataVars.append(v);
}
void QELCollectionInfo::appendMetaVars(const QELVarPtrList& vars)
{
    d->metaVars.append(vars);
}
void QELCollectionInfo::appendDataVars(const QELVarPtrList& vars)
{
    d->dataVars.append(vars);
}

QELVarPtrList QELCollectionInfo::metaVars() const
{
    // The returned list is a copy but its pointers are shared, so they dangle after clear(), after
    // an assignment to this object and after its destruction.
    return d->metaVars;
}
QELVarPtrList QELCollectionInfo::dataVars() const
{
    return d->dataVars;
}
QELVarPtrList QELCollectionInfo::clonedMetaVars() const
{
    return d->metaVars.clone();
}
QELVarPtrList QELCollectionInfo::clonedDataVars() const
{
    return d->dataVars.clone();
}
QELVarPtrList* QELCollectionInfo::metaVarsPtr()
{
    return &d->metaVars;
}
QELVarPtrList* QELCollectionInfo::dataVarsPtr()
{
    // Inserting, removing or moving entries through this pointer bypasses the primary index and
    // the roles; the caller has to adjust both.
    return &d->dataVars;
}

int QELCollectionInfo::metaVarCount() const
{
    return d->metaVars.size();
}
int QELCollectionInfo::dataVarCount() const
{
    return d->dataVars.size();
}

QELVariable* QELCollectionInfo::metaVar(int index) const
{
    return index >= 0 && index < d->metaVars.size() ? d->metaVars.at(index) : nullptr;
}
QELVariable* QELCollectionInfo::dataVar(int index) const
{
    return index >= 0 && index < d->dataVars.size() ? d->dataVars.at(index) : nullptr;
}
QELVariable* QELCollectionInfo::metaVar(QELVariable::VarType varType) const
{
    return d->metaVars.var(varType);
}
int QELCollectionInfo::metaVarIndexOf(QELVariable::VarType varType) const
{
    return d->metaVars.indexOf(varType);
}
int QELCollectionInfo::metaVarIndexOf(const QString& label) const
{
    return d->metaVars.indexOf(label, Qt::CaseInsensitive);
}
int QELCollectionInfo::dataVarIndexOf(const QString& label) const
{
    return d->dataVars.indexOf(label, Qt::CaseInsensitive);
}
QELVariable* QELCollectionInfo::dataVar(const QString& label) const
{
    return d->dataVars.var(label, Qt::CaseInsensitive);
}
int QELCollectionInfo::dataVarIndexOf(const QELVariable* v) const
{
    return d->dataVars.indexOf(v, Qt::CaseInsensitive);
}

void QELCollectionInfo::moveDataVar(int from, int to)
{
    const int n = d->dataVars.size();
    // With 5 variables the valid positions are 0 to 4; a move to 5 is silently ignored, not
    // treated as an append.
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    d->dataVars.move(from, to);
}

int QELCollectionInfo::primaryVarID() const
{
    return d->primaryVarID;
}
void QELCollectionInfo::setPrimaryVarID(int id)
{
    d->primaryVarID = id;
}
QELVariable* QELCollectionInfo::primaryVar() const
{
    // Relies on the range check in dataVar: after clear() the index is 0 but the list is empty, so
    // the result is null.
    return dataVar(d->primaryVarID);
}

void QELCollectionInfo::applyDataVarProperties(const QELVarPtrList& templateVars, QFSetID id)
{
    for (QELVariable* v : qAsConst(d->dataVars)) {
        if (!v)
            continue;
        // Set before the lookup so that a variable without a namesake still gets this scheme; for
        // the others the template's scheme replaces it at the end of the loop body.
        v->setQFSet(id);
        const QELVariable* t = templateVars.var(v->fullLabel(false, false), Qt::CaseInsensitive);
        if (!t)
            continue;
        v->setDecimalCount(t->decimalCount());
        // For text the byte size is the text length.
        v->setValueType(t->valueType(), static_cast<unsigned>(t->valueByteSize()));
        v->setQFSet(t->qfSet().setID());
    }
}

void QELCollectionInfo::reorderDataVariables(const QStringList& frontLabels, const QStringList& backLabels,
                                             const KeyVarMap& keyVarAssocs)
{
    const QELVariable* primary = primaryVar();
    // The primary index means nothing once variables move, so the label is remembered to find the
    // variable again. The pointer itself stays valid, as moves shift list entries only.
    const QString primaryLabel = primary ? primary->fullLabel(false, false) : QString();

    // Walking the front list backwards leaves its variables in list order.
    for (int i = frontLabels.size() - 1; i >= 0; --i) {
        // Looked up anew in each round because every move shifts positions. With variables A, B,
        // C, D and front labels C, A, first A and then C goes to position 0, giving C, A, B, D.
        // Unknown labels are skipped.
        const int index = dataVarIndexOf(frontLabels.at(i));
        if (index >= 0)
            moveDataVar(index, 0);
    }
    for (const QString& label : backLabels) {
        // Here a forward walk keeps the list order: back labels A, B turn C, A, B, D into C, D, A,
        // B. A label in both lists ends up at the back, since this loop runs last.
        const int index = dataVarIndexOf(label);
        if (index >= 0)
            moveDataVar(index, d->dataVars.size() - 1);
    }

    // Without a primary variable before the moves, the index falls back to 0.
    const int primaryIndex = primary ? dataVarIndexOf(primaryLabel) : -1;
    d->primaryVarID = primaryIndex >= 0 ? primaryIndex : 0;

    // Has to follow both loops, as it stores final positions. With front labels C, A a role of
    // value 1 means A, which gets position 2 in C, D, A, B. Roles with a value outside the front
    // labels or an unknown label are dropped, and so are all roles held before.
    KeyVarMap remapped;
    for (auto it = keyVarAssocs.cbegin(); it != keyVarAssocs.cend(); ++it) {
        if (it.value() < 0 || it.value() >= frontLabels.size())
            continue;
        const int index = dataVarIndexOf(frontLabels.at(it.value()));
        if (index >= 0)
            remapped.insert(it.key(), index);
    }
    d->keyVarAssocs = remapped;
}

QELCollectionInfo::KeyVarMap QELCollectionInfo::keyVarAssocs() const
{
    return d->keyVarAssocs;
}
void QELCollectionInfo::setKeyVarAssocs(const KeyVarMap& assocs)
{
    d->keyVarAssocs = assocs;
}
void QELCollectionInfo::insertKeyVarAssoc(KeyVarID id, int dataVarIndex)
{
    // A role has one variable at most: inserting it again replaces the earlier index. The index is
    // not checked against the list.
    d->keyVarAssocs.insert(id, dataVarIndex);
}
int QELCollectionInfo::keyVarAssocCount() const
{
    return d->keyVarAssocs.size();
}
void QELCollectionInfo::clearKeyVarAssocs()
{
    d->keyVarAssocs.clear();
}

QELCollection::DataField QELCollectionInfo::dataField() const
{
    return d->dataField;
}
void QELCollectionInfo::setDataField(QELCollection::DataField field)
{
    d->dataField = field;
}
QELCollection::DataType QELCollectionInfo::dataType() const
{
    return d->dataType;
}
void QELCollectionInfo::setDataType(QELCollection::DataType type)
{
    d->dataType = type;
}
QELCollectionInfo::QFSetID QELCollectionInfo::sampleQFSetID() const
{
    return d->sampleQFSetID;
}
void QELCollectionInfo::setSampleQFSetID(QFSetID id)
{
    d->sampleQFSetID = id;
}
QELCollectionInfo::QFSetID QELCollectionInfo::stationQFSetID() const
{
    return d->stationQFSetID;
}
void QELCollectionInfo::setStationQFSetID(QFSetID id)
{
    d->stationQFSetID = id;
}

bool QELCollectionInfo::isValid() const
{
    // Looks at the list sizes only; a primary index or role outside the data variables does not
    // make the definition invalid.
    return !d->metaVars.isEmpty() && !d->dataVars.isEmpty();
}

bool QELCollectionInfo::isSdnCollectionInfo() const
{
    const QELVariable* primary = primaryVar();
    // The null test comes first because the vocabulary codes are read from the primary variable's
    // comment below.
    if (!primary || metaVarIndexOf(QELVariable::METALOCALCDIID) < 0 || metaVarIndexOf(QELVariable::METAEDMOCODE) < 0)
        return false;
    const QString comment = primary->commentLabel();
    return comment.contains(QLatin1String("SDN:P01::")) && comment.contains(QLatin1String("SDN:P06::"));
}

void QELCollectionInfo::clear()
{
    d->metaVars.clear();
    d->dataVars.clear();
    // The roles must go with the variables, as their positions would otherwise point into an empty
    // list.
    d->keyVarAssocs.clear();
    d->primaryVarID = 0;
}
