/*
 * Decides whether stations of a collection agree with a reference, by exact text for labels and
 * codes and within tolerances for position and time. There are two ways in: setReference takes the
 * values from a station and hands the caller an ID range to step through with compare, while
 * stationIDs takes them as arguments and runs the loop itself. Both store into the same reference
 * fields and overwrite some of the check flags, so one replaces the other's state. The criteria
 * themselves are loaded from and saved to a settings group.
 */
#include "collops/RStationMatcher.h"

#include "util/QEL.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/RConfig.h"

#include <algorithm>
#include <cmath>

namespace {
const char* const groupName = "Station Matcher";
// Room of the station the comparisons read meta data into.
constexpr int compareStationCapacity = 1000;
} // namespace

RStationMatcher::RStationMatcher(const QString& settingsPath)
{
    load(settingsPath);
}

// Without the group, the checks and tolerances return to their defaults but the aliases in memory
// stay. With it, everything is replaced, aliases included.
void RStationMatcher::load(const QString& settingsPath)
{
    RConfig config(settingsPath);
    if (!config.hasGroup(QLatin1String(groupName))) {
        criteria.resetChecks();
        return;
    }
    config.setGroup(QLatin1String(groupName));
    criteria.read(config);
}

bool RStationMatcher::save(const QString& settingsPath) const
{
    RConfig config(settingsPath, nullptr, QLatin1String(groupName));
    criteria.write(config);
    return config.write();
}

// Tolerances below minTolVal are raised to it. The aliases are not among the arguments and keep
// their contents.
void RStationMatcher::setProperties(bool checkCruise, bool checkStation, bool checkType, bool checkEdmo, bool checkCdi,
                                    bool checkTime, double timeTol, bool checkLon, double lonTol, bool checkLat,
                                    double latTol)
{
    criteria.checkCruise = checkCruise;
    criteria.checkStation = checkStation;
    criteria.checkType = checkType;
    criteria.checkEdmo = checkEdmo;
    criteria.checkCdi = checkCdi;
    criteria.checkTime = checkTime;
    criteria.timeTol = std::max(timeTol, minTolVal);
    criteria.checkLon = checkLon;
    criteria.lonTol = std::max(lonTol, minTolVal);
    criteria.checkLat = checkLat;
    criteria.latTol = std::max(latTol, minTolVal);
}

void RStationMatcher::properties(bool& checkCruise, bool& checkStation, bool& checkType, bool& checkEdmo,
                                 bool& checkCdi, bool& checkTime, double& timeTol, bool& checkLon, double& lonTol,
                                 bool& checkLat, double& latTol) const
{
    checkCruise = criteria.checkCruise;
    checkStation = criteria.checkStation;
    checkType = criteria.checkType;
    checkEdmo = criteria.checkEdmo;
    checkCdi = criteria.checkCdi;
    checkTime = criteria.checkTime;
    timeTol = criteria.timeTol;
    checkLon = criteria.checkLon;
    lonTol = criteria.lonTol;
    checkLat = criteria.checkLat;
    latTol = criteria.latTol;
}

void RStationMatcher::tolerances(double& timeTol, double& lonTol, double& latTol) const
{
    timeTol = criteria.timeTol;
    lonTol = criteria.lonTol;
    latTol = criteria.latTol;
}

// The range is inclusive. Without a collection it is 0 to -1, so a loop over it does not run.
void RStationMatcher::setReference(RCollection* collection, RStation* station, int& firstId, int& lastId)
{
    firstId = 0;
    lastId = collection ? collection->stationCount() - 1 : -1;
    // Stored before the early return, so a null station also clears an earlier reference and
    // compare then returns -1.
    reference = station;
    if (!collection || !station)
        return;
    refCruise = station->metaStringValue(QELVariable::METACRUISE);
    const auto alias = criteria.aliases.constFind(refCruise);
    if (alias != criteria.aliases.constEnd()) {
        refCruise = alias.value();
        // The caller's station is changed too: its cruise label becomes the collection's label,
        // the one compare will look for.
        station->setMetaValue(QELVariable::METACRUISE, refCruise, static_cast<char>(QEL::missINT8));
    }
    refStation = station->metaStringValue(QELVariable::METASTATION);
    refType = station->metaStringStationType();
    // Only "B" and "C" are taken as given; for any other type the sample count decides.
    if (refType != QLatin1String("B") && refType != QLatin1String("C"))
        refType = QELStation::stationTypeFromSampleCount(station->sampleCount());
    // Values are copied here, so later changes to the station have no effect on compare until
    // setReference is called again.
    refLongitude = station->metaLongitude();
    refLatitude = station->metaLatitude();
    refDecimalDay = station->metaDecimalDay();

    // Whether the collection has the variable decides these two checks, overriding what was loaded
    // or set before.
    criteria.checkEdmo = collection->metaVar(QELVariable::METAEDMOCODE) != nullptr;
    refEdmo = criteria.checkEdmo ? station->metaStringValue(QELVariable::METAEDMOCODE) : QString();
    criteria.checkCdi = collection->metaVar(QELVariable::METALOCALCDIID) != nullptr;
    refCdi = criteria.checkCdi ? station->metaStringValue(QELVariable::METALOCALCDIID) : QString();

    const RCollectionInventory* inventory = collection->collectionInventory();
    if (criteria.checkCruise && inventory && inventory->isLoaded())
        if (const QELCruiseInfo* cruise = inventory->cruiseInfo(refCruise)) {
            // Narrows the range to the cruise's IDs. If the cruise is unknown or the inventory is
            // not loaded, the whole collection remains to be searched.
            firstId = cruise->minStationID();
            lastId = cruise->maxStationID();
        }
}

// Returns 0 for a match, 1 for a difference and -1 without a reference; the sign gives no sort
// order. A difference equal to the tolerance still matches.
int RStationMatcher::compare(RStation* other)
{
    if (!reference)
        return -1;
    if (!other)
        return 1;
    if (criteria.checkLon && std::fabs(refLongitude - other->metaLongitude()) > criteria.lonTol)
        return 1;
    if (criteria.checkLat && std::fabs(refLatitude - other->metaLatitude()) > criteria.latTol)
        return 1;
    if (criteria.checkTime && std::fabs(refDecimalDay - other->metaDecimalDay()) > criteria.timeTol)
        return 1;
    if (criteria.checkCruise && other->metaStringValue(QELVariable::METACRUISE) != refCruise)
        return 1;
    if (criteria.checkStation && other->metaStringValue(QELVariable::METASTATION) != refStation)
        return 1;
    if (criteria.checkType && other->metaStringStationType() != refType)
        return 1;
    // Codes are compared as text, so "486" and "486.0" differ.
    if (criteria.checkEdmo && other->metaStringValue(QELVariable::METAEDMOCODE) != refEdmo)
        return 1;
    if (criteria.checkCdi && other->metaStringValue(QELVariable::METALOCALCDIID) != refCdi)
        return 1;
    return 0;
}

// Works as a filter: an empty text or missDOUBLE switches off the check for that argument. The
// tolerances are those already in the criteria.
int RStationMatcher::stationIDs(RCollection* collection, QList<int>* ids, const QString& cruise, const QString& station,
                                const QString& type, double decimalDay, double longitude, double latitude)
{
    if (!ids)
        return 0;
    // Emptied before the collection is tested, so a closed collection leaves no IDs from an
    // earlier call.
    ids->clear();
    refCruise = cruise;
    refStation = station;
    refType = type;
    refDecimalDay = decimalDay;
    refLongitude = longitude;
    refLatitude = latitude;
    criteria.checkCruise = !cruise.isEmpty();
    criteria.checkStation = !station.isEmpty();
    criteria.checkType = !type.isEmpty();
    criteria.checkTime = decimalDay != QEL::missDOUBLE;
    criteria.checkLon = longitude != QEL::missDOUBLE;
    criteria.checkLat = latitude != QEL::missDOUBLE;
    if (!collection || !collection->isOpen())
        return 0;
    RStation other(collection, compareStationCapacity);
    // Any non-null marker lets compare run; the work station is never read through it.
    reference = collection->station() ? static_cast<QELStation*>(collection->station()) : &other;
    const int count = collection->stationCount();
    // Stations that cannot be read are left out. The IDs are appended in ascending order.
    for (int id = 0; id < count; ++id)
        if (other.readMetaData(id) == QEL::NoErr && compare(&other) == 0)
            ids->append(id);
    // The marker may point to the local work station, which ends with this call, so it must not be
    // kept. After this, compare returns -1 until setReference is given a station.
    reference = nullptr;
    return ids->size();
}
