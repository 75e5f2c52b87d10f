#pragma once

#include "derived/RDrvdVariable.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>

class RCollection;

// The derived variables of one view by id, iterated in ascending id order. The set owns them;
// the view lends the set to its collection.
class RDrvdVarSet
{
public:
    // Ids of new derived variables start here; the stored ones lie below.
    static constexpr int firstDerivedId = 32000;
    static constexpr int longitudeId = 100000;
    static constexpr int latitudeId = 100001;
    static constexpr int sectionCoordinateId = 200000;

    RDrvdVarSet() = default;
    // A copy of every variable of other under the same id (none for null).
    explicit RDrvdVarSet(const RDrvdVarSet* other);
    RDrvdVarSet(const RDrvdVarSet&) = delete;
    RDrvdVarSet& operator=(const RDrvdVarSet&) = delete;
    ~RDrvdVarSet();

    int size() const { return vars.size(); }
    QList<int> varIdList() const { return vars.keys(); }
    // Null for an id the set does not hold.
    RDrvdVariable* var(int id) const { return vars.value(id, nullptr); }
    QList<RDrvdVariable*> varPtrList() const { return vars.values(); }

    // Takes ownership. QEL::missINT32 asks for the lowest free id from 32000; the longitude,
    // latitude and section-coordinate kinds always get their fixed ids. The id the variable got.
    int appendVar(RDrvdVariable* var, int id);
    // The id appendVar would give for QEL::missINT32.
    int nextDerivedVarID() const;
    // A relative-time variable (unit 0 years, 1 days, 2 hours since the date); null when it cannot be built.
    RDrvdVariable* appendRelativeTimeVariable(RCollection* collection, int year, int month, int day, int unit);
    // Deletes all (keepSectionCoordinate: all but the section coordinate); the number removed.
    int clear(bool keepSectionCoordinate);
    // The variable and its dependents (the section coordinate alone); the number removed.
    int deleteVar(int id);
    // The number of listed ids found and deleted.
    int deleteVars(const QList<int>& ids);
    // The dependents of the ids, not the ids themselves; the number removed.
    int deleteVarsDependingOn(QList<int> ids);
    // Appends the ids of the variables depending on the ids, directly or through each other,
    // whatever their order of ids.
    void getChildVarIDs(QList<int> ids, QList<int>& children) const;
    // The lowest id of the kind whose inputs equal inputIds when given; QEL::missINT32 when none.
    int varIdByType(DRVDVART::VarType kind, QVector<int>* inputIds) const;
    // Ids whose variables differ from other's in kind, inputs or parameters, or that only one set
    // holds: this set's in ascending order, then other's. An id both hold differently comes twice.
    QList<int> compare(const RDrvdVarSet* other) const;
    // One text per variable in id order, markup rendered as Unicode; clean also strips what remains.
    QStringList fullLabels(bool clean) const;
    QStringList nameLabels(bool clean) const;
    QStringList unitLabels(bool clean) const;

private:
    QMap<int, RDrvdVariable*> vars;
};
