/*
 * Owns derived variables in a map by id, and finds dependents, differences and labels by walking
 * that map. Variables enter through appendVar, which settles the id, writes it into the variable
 * and deletes a different one it displaces. Variables name their inputs by id only, so deleting
 * one does not by itself touch those that read it; deleteVar and deleteVarsDependingOn therefore
 * collect the dependents with getChildVarIDs before deleteVars removes them.
 */
#include "derived/RDrvdVarSet.h"

#include "util/QEL.h"
#include "util/Formatting.h"

#include <QSet>

#include <functional>

namespace {

// Element by element, so that a NaN differs even from itself (shared lists compare equal at once).
bool sameNumbers(const QVector<double>& a, const QVector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

// Kind, inputs and parameters alike.
bool sameDefinition(const RDrvdVariable& a, const RDrvdVariable& b)
{
    // Name, units, decimals and collection are not compared, so a renamed variable still has the
    // same definition. The inputs must agree in order too.
    return a.drvdType() == b.drvdType() && a.inputVarIDs() == b.inputVarIDs() && a.iParams() == b.iParams()
        && sameNumbers(a.fParams(), b.fParams()) && a.sParams() == b.sParams();
}

// One label per variable of the map in id order.
QStringList labels(const QMap<int, RDrvdVariable*>& vars, bool clean,
                   const std::function<QString(const RDrvdVariable&)>& label)
{
    QStringList texts;
    texts.reserve(vars.size());
    for (const RDrvdVariable* var : vars) {
        QString text = toQString(label(*var));
        if (clean)
            cleanString(text);
        texts.append(text);
    }
    return texts;
}

} // namespace

RDrvdVarSet::RDrvdVarSet(const RDrvdVarSet* other)
{
    if (!other)
        return;
    // The null collection lets each copy keep the collection of its source, and passing the key
    // keeps the ids equal in both sets.
    for (auto it = other->vars.cbegin(); it != other->vars.cend(); ++it)
        appendVar(new RDrvdVariable(*it.value(), nullptr), it.key());
}

RDrvdVarSet::~RDrvdVarSet()
{
    clear(false);
}

int RDrvdVarSet::appendVar(RDrvdVariable* var, int id)
{
    if (!var)
        return QEL::missINT32;
    // The free id is chosen before the kind is looked at; the fixed ids below override it, and
    // also override an id the caller asked for.
    if (id == QEL::missINT32)
        id = nextDerivedVarID();
    switch (var->drvdType()) {
    case DRVDVART::LONGITUDE:
        id = longitudeId;
        break;
    case DRVDVART::LATITUDE:
        id = latitudeId;
        break;
    case DRVDVART::SECTION_COORDINATE:
        id = sectionCoordinateId;
        break;
    default:
        break;
    }
    var->setVarID(id);
    // A variable entered under a taken id replaces the one there, which the set owned.
    RDrvdVariable* replaced = vars.value(id, nullptr);
    // Entering the variable again under the id it already has must not delete it.
    if (replaced != var)
        delete replaced;
    vars.insert(id, var);
    return id;
}

int RDrvdVarSet::nextDerivedVarID() const
{
    // Gaps are filled: with 32000 and 32002 held, the next id is 32001.
    int id = firstDerivedId;
    while (vars.contains(id))
        ++id;
    return id;
}

RDrvdVariable* RDrvdVarSet::appendRelativeTimeVariable(RCollection* collection, int year, int month, int day, int unit)
{
    const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(DRVDVART::TIME);
    QEL::Status status = QEL::NoErr;
    QString message;
    // The integer parameters are 0, the unit, then year, month and day, the five that the TIME
    // kind needs.
    auto* var = new RDrvdVariable(status, message, collection, info.name, info.units, info.type, info.decimalCount, {},
                                  {0, unit, year, month, day}, {}, {}, nullptr);
    if (status != QEL::NoErr) {
        delete var;
        return nullptr;
    }
    // The labels must be built first: the units set below extend the unit label made here, and a
    // later updateLabels would replace the name and units set by hand.
    var->updateLabels();
    var->setName(QStringLiteral("Decimal Gregorian Days of the station"));
    var->setUnits(QStringLiteral("%1 00:00:00 UTC").arg(var->unitLabel(false)));
    var->setComment(QStringLiteral("Relative Gregorian Days with decimal part"));
    var->setDecimalCount(5);
    appendVar(var, QEL::missINT32);
    return var;
}

int RDrvdVarSet::clear(bool keepSectionCoordinate)
{
    int removed = 0;
    // The iterator moves on by itself only for a kept entry, since erase already returns the next
    // one.
    for (auto it = vars.begin(); it != vars.end();) {
        if (keepSectionCoordinate && it.key() == sectionCoordinateId) {
            ++it;
            continue;
        }
        delete it.value();
        it = vars.erase(it);
        ++removed;
    }
    return removed;
}

int RDrvdVarSet::deleteVar(int id)
{
    if (!vars.contains(id))
        return 0;
    if (id == sectionCoordinateId)
        return deleteVars({id});
    // The dependents are collected while the variable is still in the map, because the search
    // reads the inputs of the variables held.
    QList<int> doomed;
    getChildVarIDs({id}, doomed);
    doomed.append(id);
    return deleteVars(doomed);
}

int RDrvdVarSet::deleteVars(const QList<int>& ids)
{
    int removed = 0;
    for (int id : ids) {
        auto it = vars.find(id);
        // An unknown id is skipped, and so is the second mention of an id listed twice, so the
        // count stays that of variables really deleted.
        if (it == vars.end())
            continue;
        delete it.value();
        vars.erase(it);
        ++removed;
    }
    return removed;
}

int RDrvdVarSet::deleteVarsDependingOn(QList<int> ids)
{
    QList<int> children;
    getChildVarIDs(ids, children);
    return deleteVars(children);
}

// For example, let 32000 read 32001 and 32001 read 5. Starting from 5, the first pass finds 32001,
// the second finds 32000 and the third finds nothing and ends the loop. Variables that read each
// other also end it, since each is found at most once.
void RDrvdVarSet::getChildVarIDs(QList<int> ids, QList<int>& children) const
{
    // Ids are reused, so a dependent may have a lower id than its input: pass again until a pass
    // finds nobody new. A dependent found joins the searched ids at once.
    QSet<int> found;
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
            if (found.contains(it.key()))
                continue;
            for (int input : it.value()->inputVarIDs()) {
                if (ids.contains(input)) {
                    children.append(it.key());
                    ids.append(it.key());
                    found.insert(it.key());
                    grown = true;
                    break;
                }
            }
        }
    }
}

int RDrvdVarSet::varIdByType(DRVDVART::VarType kind, QVector<int>* inputIds) const
{
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        // Without inputIds the kind alone decides. With them, the same ids in another order do not
        // match.
        if (it.value()->drvdType() == kind && (!inputIds || it.value()->inputVarIDs() == *inputIds))
            return it.key();
    }
    return QEL::missINT32;
}

// A null other counts as an empty set, so all ids of this set are returned. If this set holds 1
// and 2, and other holds a different 2 and a 3, the result is 1, 2, 2, 3.
QList<int> RDrvdVarSet::compare(const RDrvdVarSet* other) const
{
    static const QMap<int, RDrvdVariable*> none;
    const QMap<int, RDrvdVariable*>& theirs = other ? other->vars : none;
    QList<int> differing;
    const auto pass = [&differing](const QMap<int, RDrvdVariable*>& from, const QMap<int, RDrvdVariable*>& to) {
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            const RDrvdVariable* counterpart = to.value(it.key(), nullptr);
            if (!counterpart || !sameDefinition(*it.value(), *counterpart))
                differing.append(it.key());
        }
    };
    pass(vars, theirs);
    pass(theirs, vars);
    return differing;
}

// Entry i of the label lists belongs to entry i of varIdList, since both follow the key order of
// the map.
QStringList RDrvdVarSet::fullLabels(bool clean) const
{
    return labels(vars, clean, [](const RDrvdVariable& v) { return v.fullLabel(false, false); });
}

QStringList RDrvdVarSet::nameLabels(bool clean) const
{
    return labels(vars, clean, [](const RDrvdVariable& v) { return v.nameLabel(false); });
}

QStringList RDrvdVarSet::unitLabels(bool clean) const
{
    return labels(vars, clean, [](const RDrvdVariable& v) { return v.unitLabel(false); });
}
