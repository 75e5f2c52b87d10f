#include "derived/RDrvdVarSet.h"

#include "collection/QEL.h"

RDrvdVarSet::~RDrvdVarSet()
{
    clear(false);
}

int RDrvdVarSet::appendVar(RDrvdVariable* var, int id)
{
    if (!var)
        return QEL::missINT32;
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
    if (replaced != var)
        delete replaced;
    vars.insert(id, var);
    return id;
}

int RDrvdVarSet::nextDerivedVarID() const
{
    int id = firstDerivedId;
    while (vars.contains(id))
        ++id;
    return id;
}

RDrvdVariable* RDrvdVarSet::appendRelativeTimeVariable(RCollection* collection, int year, int month, int day, int unit)
{
    static const char* const unitNames[] = {"years", "days", "hours"};
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* var = new RDrvdVariable(status, message, collection, QString(), QString(), DRVDVART::TIME, 5, {},
                                  {0, unit, year, month, day}, {}, {}, nullptr);
    if (status != QEL::NoErr) {
        delete var;
        return nullptr;
    }
    const QString unitName = unit >= 0 && unit < 3 ? QLatin1String(unitNames[unit]) : QString();
    const QString since = QStringLiteral("%1 since %2-%3-%4")
                              .arg(unitName)
                              .arg(year, 4, 10, QLatin1Char('0'))
                              .arg(month, 2, 10, QLatin1Char('0'))
                              .arg(day, 2, 10, QLatin1Char('0'));
    var->setName(QStringLiteral("Decimal Gregorian Days of the station"));
    var->setUnits(QStringLiteral("%1 00:00:00 UTC").arg(since));
    var->setComment(QStringLiteral("Relative Gregorian Days with decimal part"));
    var->setDecimalCount(5);
    appendVar(var, QEL::missINT32);
    return var;
}

int RDrvdVarSet::clear(bool keepSectionCoordinate)
{
    int removed = 0;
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

void RDrvdVarSet::getChildVarIDs(QList<int> ids, QList<int>& children) const
{
    // One ascending pass; a dependent found joins the searched ids for the variables after it.
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        for (int input : it.value()->inputVarIDs()) {
            if (ids.contains(input)) {
                children.append(it.key());
                ids.append(it.key());
                break;
            }
        }
    }
}

int RDrvdVarSet::varIdByType(DRVDVART::VarType kind, QVector<int>* inputIds) const
{
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        if (it.value()->drvdType() == kind && (!inputIds || it.value()->inputVarIDs() == *inputIds))
            return it.key();
    }
    return QEL::missINT32;
}
