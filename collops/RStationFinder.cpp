/*
 * Matches stations read from import files against the stations already in a collection, and keeps
 * the settings that steer this. The constructor settles the criteria first and then fills one
 * array per enabled check that the inventory cannot answer directly, each indexed by station ID. A
 * search turns the import station's metadata into the same kind of keys and scans the IDs in
 * ascending order, taking cruise and position from the inventory and the rest from those arrays. A
 * second search works from a ready-made hash and code and uses the arrays alone. The static
 * functions move the criteria between a settings file and the dialog's separate values.
 */
#include "collops/RStationFinder.h"

#include "collection/ImportedStation.h"
#include "collection/PCollectionInventory.h"
#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELStation.h"
#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "util/Formatting.h"
#include "util/RConfig.h"

#include <QBitArray>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
const char* const groupName = "Station Finder";
const char* const checkCruiseKey = "CheckCruiseLabel";
const char* const checkStationKey = "CheckStationLabel";
const char* const checkTypeKey = "CheckStationType";
const char* const checkLonKey = "CheckLongitude";
const char* const checkLatKey = "CheckLatitude";
const char* const checkTimeKey = "CheckTime";
const char* const checkEdmoKey = "CheckEdmoCode";
const char* const checkCdiKey = "CheckLocalCdiId";
const char* const lonTolKey = "LongitudeTolerance";
const char* const latTolKey = "LatitudeTolerance";
const char* const timeTolKey = "TimeTolerance";
const char* const aliasesKey = "CruiseAliases";
const char* const cruisesKey = "Cruises";
const QChar listSeparator = QLatin1Char('|');

// The inventory keeps positions in units of 1e-7 degree.
constexpr double positionUnits = 1e7;
// Capacity of the station that reads the meta data for the caches.
constexpr int cacheStationCapacity = 10000;

// The writer ends every item with the separator, so the split leaves one empty item behind.
QStringList listEntry(const RConfig& config, const char* key)
{
    // Only one empty item is dropped, so an empty last value survives: "A||" splits into "A", ""
    // and "", and the result is "A" and "".
    QStringList items = config.getListEntry(QLatin1String(key), listSeparator);
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

// Flags are stored as integers; a stored value other than 0 counts as true.
bool flagEntry(const RConfig& config, const char* key, bool dflt)
{
    return config.getIntEntry(QLatin1String(key), dflt ? 1 : 0) != 0;
}

// A null array skips nothing, and neither does an ID past its end. The size test has to come
// before testBit, which needs an index within the array.
bool skipped(const QBitArray* skip, int id)
{
    return skip && id < skip->size() && skip->testBit(id);
}

// Truncates toward zero, so 12.34567891 degrees become 123456789. The result needs 64 bits because
// longitudes run up to 360 degrees, or 3600000000 units, which is more than a signed 32-bit
// integer holds.
int64_t positionKey(double degrees)
{
    return static_cast<int64_t>(std::trunc(degrees * positionUnits));
}

// The import station's text of a meta variable of its collection description; false without one.
bool importMetaText(const ImportedStation* station, QELVariable::VarType type, QString& text)
{
    // A missing collection description and a missing variable both end as index -1. In that case
    // text keeps what the caller had in it.
    const QELCollectionInfo* info = station->collectionInfo();
    const int index = info ? info->metaVarIndexOf(type) : -1;
    if (index < 0)
        return false;
    text = station->metaValue(index);
    return true;
}
} // namespace

void RStationFinder::Criteria::read(const RConfig& config)
{
    // The member initialisers of Criteria are the single source of the defaults; each key falls
    // back to the value found there.
    const Criteria dflt;
    checkCruise = flagEntry(config, checkCruiseKey, dflt.checkCruise);
    checkStation = flagEntry(config, checkStationKey, dflt.checkStation);
    checkType = flagEntry(config, checkTypeKey, dflt.checkType);
    checkLon = flagEntry(config, checkLonKey, dflt.checkLon);
    checkLat = flagEntry(config, checkLatKey, dflt.checkLat);
    checkTime = flagEntry(config, checkTimeKey, dflt.checkTime);
    checkEdmo = flagEntry(config, checkEdmoKey, dflt.checkEdmo);
    checkCdi = flagEntry(config, checkCdiKey, dflt.checkCdi);
    lonTol = config.getFloatEntry(QLatin1String(lonTolKey), dflt.lonTol);
    latTol = config.getFloatEntry(QLatin1String(latTolKey), dflt.latTol);
    timeTol = config.getFloatEntry(QLatin1String(timeTolKey), dflt.timeTol);
    // Cleared before the lists are looked at, so that no alias from an earlier read outlives the
    // early return below.
    aliases.clear();
    const QStringList keys = listEntry(config, aliasesKey);
    const QStringList values = listEntry(config, cruisesKey);
    if (keys.isEmpty() || keys.size() != values.size())
        return;
    // Items are paired by position: keys "A|B|" with cruises "X|Y|" give A to X and B to Y. If a
    // key occurs twice, the later pair replaces the earlier one.
    for (int i = 0; i < keys.size(); ++i)
        aliases.insert(keys.at(i), values.at(i));
}

void RStationFinder::Criteria::write(RConfig& config) const
{
    config.setEntry(QLatin1String(checkCruiseKey), checkCruise ? 1 : 0);
    config.setEntry(QLatin1String(checkStationKey), checkStation ? 1 : 0);
    config.setEntry(QLatin1String(checkTypeKey), checkType ? 1 : 0);
    config.setEntry(QLatin1String(checkLonKey), checkLon ? 1 : 0);
    config.setEntry(QLatin1String(checkLatKey), checkLat ? 1 : 0);
    config.setEntry(QLatin1String(checkTimeKey), checkTime ? 1 : 0);
    config.setEntry(QLatin1String(checkEdmoKey), checkEdmo ? 1 : 0);
    config.setEntry(QLatin1String(checkCdiKey), checkCdi ? 1 : 0);
    config.setEntry(QLatin1String(lonTolKey), lonTol);
    config.setEntry(QLatin1String(latTolKey), latTol);
    config.setEntry(QLatin1String(timeTolKey), timeTol);
    // QMap iterates in sorted key order, so both lists come out in the order the aliases are read.
    config.setEntry(QLatin1String(aliasesKey), QStringList(aliases.keys()), listSeparator);
    config.setEntry(QLatin1String(cruisesKey), QStringList(aliases.values()), listSeparator);
}

void RStationFinder::Criteria::resetChecks()
{
    // Assigning a fresh Criteria would also empty the map, so the aliases are parked in a local
    // map and swapped back afterwards.
    QMap<QString, QString> kept;
    kept.swap(aliases);
    *this = Criteria();
    aliases.swap(kept);
}

// A null collection is accepted: the station count becomes 0, no cache is built and the searches
// find nothing. A negative station count is treated as 0 as well, because the count is used as an
// array size.
RStationFinder::RStationFinder(RCollection* collection, bool identifierMode)
    : coll(collection), inventory(collection ? collection->collectionInventory() : nullptr),
      stationCount(collection ? std::max(0, collection->stationCount()) : 0), identifierMode(identifierMode)
{
    // Identifier mode does not read the settings file; its two checks are fixed here.
    if (identifierMode) {
        criteria = Criteria();
        criteria.checkCruise = criteria.checkStation = criteria.checkType = false;
        criteria.checkLon = criteria.checkLat = criteria.checkTime = false;
        criteria.checkEdmo = criteria.checkCdi = true;
    } else if (coll) {
        criteria = loadCriteria(coll->settingsFilePath());
        // Scaled once so that the scan can compare in inventory units: a tolerance of 0.1 degree
        // becomes 1000000.
        lonTol1e7 = criteria.lonTol * positionUnits;
        latTol1e7 = criteria.latTol * positionUnits;
    }
    // A collection without the variable has nothing to compare with, so the check is switched off
    // whatever the mode or the settings say. The matching cache is then not allocated, and
    // findMatchingCdiStationIDs, which needs both caches, returns 0.
    if (!coll || !coll->metaVar(QELVariable::METAEDMOCODE))
        criteria.checkEdmo = false;
    if (!coll || !coll->metaVar(QELVariable::METALOCALCDIID))
        criteria.checkCdi = false;
    // Has to stay last, because the final state of the check flags decides which arrays are
    // allocated.
    if (coll)
        buildCaches();
}

RStationFinder::~RStationFinder() = default;

// Returns 0 unless the inventory has its cruise, longitude and latitude arrays.
// findMatchingStationIDs relies on this: a non-zero count lets it index all three without further
// null tests.
int RStationFinder::usableStationCount() const
{
    if (!inventory || !inventory->cruiseIdData() || !inventory->longitudeData() || !inventory->latitudeData())
        return 0;
    return std::min(stationCount, inventory->implementation()->stationsHeld());
}

// Allocates an array only for an enabled check, so a null pointer also tells the searches that the
// key is unavailable. The arrays have room for stationCount entries, even where the inventory
// holds fewer stations.
void RStationFinder::buildCaches()
{
    const size_t n = static_cast<size_t>(stationCount);
    if (criteria.checkTime) {
        decimalDays.reset(new double[n]);
        // new double[n] leaves the values undefined. Stations without a day, or beyond what the
        // inventory holds, keep this missing value.
        std::fill_n(decimalDays.get(), n, QEL::missDOUBLE);
        const int held = usableStationCount();
        const int32_t* days = inventory ? inventory->gregorianDayData() : nullptr;
        const int16_t* times = inventory ? inventory->dayTimeData() : nullptr;
        for (int i = 0; days && times && i < held; ++i) {
            if (days[i] == QEL::missINT32)
                continue;
            // A missing time of day adds nothing, which places the station at the start of its
            // day; a missing day has already been passed over above.
            decimalDays[i]
                = days[i] + (times[i] == QEL::missINT16 ? 0.0 : times[i] / PCollectionInventory::dayTimeUnits);
        }
    }
    if (criteria.checkType)
        typeCharacters.reset(new int8_t[n]());
    if (criteria.checkEdmo) {
        edmoCodes.reset(new int32_t[n]);
        std::fill_n(edmoCodes.get(), n, QEL::missINT32);
    }
    if (criteria.checkStation)
        stationLabelHashes.reset(new uint64_t[n]());
    if (criteria.checkCdi)
        cdiHashes.reset(new uint64_t[n]());
    // The remaining keys need one metadata read per station, so the loop is avoided when none of
    // them is wanted.
    if (!typeCharacters && !edmoCodes && !stationLabelHashes && !cdiHashes)
        return;
    QELStation work(coll, cacheStationCapacity);
    for (int i = 0; i < stationCount; ++i) {
        // A station whose metadata cannot be read keeps the initial values in its slots, and the
        // IDs after it are still processed.
        if (work.readMetaData(i) != QEL::NoErr)
            continue;
        if (stationLabelHashes)
            stationLabelHashes[i] = hashFor(work.metaStringValue(QELVariable::METASTATION));
        if (typeCharacters)
            typeCharacters[i] = typeCharacter(work.metaStringValue(QELVariable::METATYPE));
        if (cdiHashes)
            cdiHashes[i] = hashFor(work.metaStringValue(QELVariable::METALOCALCDIID));
        if (edmoCodes) {
            const double code = work.metaValue(QELVariable::METAEDMOCODE);
            // The code arrives as a double and is cut to its integer part; a missing one leaves
            // missINT32 in place.
            if (code != QEL::missDOUBLE)
                edmoCodes[i] = static_cast<int32_t>(std::trunc(code));
        }
    }
}

// Checks first that the import station can supply every key the enabled checks need, and returns 0
// if one is absent. The keys are then computed once, before the loop, and a station is accepted
// only if it passes all enabled checks.
int RStationFinder::findMatchingStationIDs(ImportedStation* station, int* ids, QBitArray* skip, bool all)
{
    const int held = usableStationCount();
    if (!station || !ids || held == 0)
        return 0;
    const CoreMetaValues& core = station->coreMetaValues();
    // A label without an alias stands for itself. With an alias from "A" to "X", an import station
    // of cruise "A" is looked up as "X".
    const QString cruise = criteria.aliases.value(core.cruise, core.cruise);
    const QELCruiseInfo* cruiseInfo = inventory->cruiseInfo(cruise);
    const int cruiseId = cruiseInfo ? cruiseInfo->cruiseID() : -1;
    if (criteria.checkCruise && !cruiseInfo)
        return 0;
    const double day = station->coreGregorianDay();
    if (criteria.checkTime && (day == QEL::missDOUBLE || !decimalDays))
        return 0;
    QString cdiText, edmoText;
    if (criteria.checkEdmo && (!edmoCodes || !importMetaText(station, QELVariable::METAEDMOCODE, edmoText)))
        return 0;
    if (criteria.checkCdi && (!cdiHashes || !importMetaText(station, QELVariable::METALOCALCDIID, cdiText)))
        return 0;

    // Negative longitudes are moved into the 0 to 360 range to fit the inventory's unsigned
    // values: -10.5 becomes 349.5 and then 3495000000.
    const int64_t lon = positionKey(core.longitude < 0 ? core.longitude + 360.0 : core.longitude);
    const int64_t lat = positionKey(core.latitude);
    const uint64_t labelHash = criteria.checkStation ? hashFor(core.station) : 0;
    const int8_t type = typeCharacter(core.type);
    const uint64_t cdiHash = criteria.checkCdi ? hashFor(cdiText) : 0;
    bool isNumber = false;
    const double edmoValue = edmoText.trimmed().toDouble(&isNumber);
    // Text that is not a number, or lies outside the 32-bit range, gives 0; the range test keeps
    // the cast defined. " 486 " gives 486.
    const int32_t edmo = isNumber && std::fabs(edmoValue) < 2147483647.0 ? static_cast<int32_t>(edmoValue) : 0;

    int first = 0, last = held - 1;
    if (criteria.checkCruise) {
        // The cruise's lowest and highest IDs bound the scan, limited to the stations held.
        // Stations of other cruises may lie between them, so the loop still compares the cruise
        // ID.
        first = std::max(first, cruiseInfo->minStationID());
        last = std::min(last, cruiseInfo->maxStationID());
    }
    const int32_t* cruiseIds = inventory->cruiseIdData();
    const uint32_t* lons = inventory->longitudeData();
    const int32_t* lats = inventory->latitudeData();
    int found = 0;
    for (int i = first; i <= last; ++i) {
        if (skipped(skip, i))
            continue;
        if (criteria.checkCruise && cruiseIds[i] != cruiseId)
            continue;
        // Both sides are 64-bit before the subtraction, since an unsigned 32-bit difference would
        // wrap below zero. The limit is inclusive: 349.5 against 349.4 degrees differs by 1000000
        // units and passes a tolerance of 0.1.
        if (criteria.checkLon && std::fabs(static_cast<double>(lon - static_cast<int64_t>(lons[i]))) > lonTol1e7)
            continue;
        if (criteria.checkLat && std::fabs(static_cast<double>(lat - static_cast<int64_t>(lats[i]))) > latTol1e7)
            continue;
        if (criteria.checkTime && std::fabs(day - decimalDays[i]) > criteria.timeTol)
            continue;
        // Labels count as equal when their hashes are equal; both come from hashFor, and the texts
        // themselves are not compared.
        if (criteria.checkStation && stationLabelHashes[i] != labelHash)
            continue;
        if (criteria.checkType && typeCharacters[i] != type)
            continue;
        if (criteria.checkCdi && cdiHashes[i] != cdiHash)
            continue;
        if (criteria.checkEdmo && edmoCodes[i] != edmo)
            continue;
        ids[found++] = i;
        if (!all)
            break;
    }
    return found;
}

// Asks for one match only, so a single int is room enough for the result. Because the scan
// ascends, this is the lowest matching ID.
int RStationFinder::firstMatchingStationID(ImportedStation* station, unsigned int* accessionNumber, QBitArray* skip)
{
    int id = -1;
    if (findMatchingStationIDs(station, &id, skip, false) != 1)
        return -1;
    if (accessionNumber)
        *accessionNumber = inventory->accessionNumber(id);
    return id;
}

int RStationFinder::findMatchingCdiStationIDs(unsigned long long cdiHash, int edmoCode, int* ids, QBitArray* skip)
{
    if (!ids || !cdiHashes || !edmoCodes)
        return 0;
    int found = 0;
    // Runs over stationCount, the length of the caches, and does not touch the inventory's arrays.
    for (int i = 0; i < stationCount; ++i)
        if (!skipped(skip, i) && cdiHashes[i] == cdiHash && edmoCodes[i] == edmoCode)
            ids[found++] = i;
    return found;
}

// Codes from 128 to 255 become negative in the signed result, which does no harm as long as both
// sides of a comparison come from here. "B" and "Bottle" both give 66.
int8_t RStationFinder::typeCharacter(const QString& type)
{
    if (type.isEmpty() || type.at(0).unicode() > 255)
        return 0;
    return static_cast<int8_t>(type.at(0).unicode());
}

RStationFinder::Criteria RStationFinder::loadCriteria(const QString& settingsPath)
{
    Criteria result;
    RConfig config(settingsPath, nullptr, QLatin1String(groupName));
    result.read(config);
    return result;
}

namespace {
// The criteria as the settings dialog takes them, one value per check and tolerance.
void unpackCriteria(const RStationFinder::Criteria& c, bool& checkCruise, bool& checkStation, bool& checkType,
                    bool& checkEdmo, bool& checkCdi, bool& checkTime, double& timeTol, bool& checkLon, double& lonTol,
                    bool& checkLat, double& latTol, QMap<QString, QString>& aliases)
{
    // Many neighbouring parameters share a type, so the compiler does not notice two swapped
    // arguments; callers have to keep this exact order. The alias map is replaced, not merged.
    checkCruise = c.checkCruise;
    checkStation = c.checkStation;
    checkType = c.checkType;
    checkEdmo = c.checkEdmo;
    checkCdi = c.checkCdi;
    checkTime = c.checkTime;
    timeTol = c.timeTol;
    checkLon = c.checkLon;
    lonTol = c.lonTol;
    checkLat = c.checkLat;
    latTol = c.latTol;
    aliases = c.aliases;
}
} // namespace

void RStationFinder::load(const QString& settingsPath, bool& checkCruise, bool& checkStation, bool& checkType,
                          bool& checkEdmo, bool& checkCdi, bool& checkTime, double& timeTol, bool& checkLon,
                          double& lonTol, bool& checkLat, double& latTol, QMap<QString, QString>& aliases)
{
    unpackCriteria(loadCriteria(settingsPath), checkCruise, checkStation, checkType, checkEdmo, checkCdi, checkTime,
                   timeTol, checkLon, lonTol, checkLat, latTol, aliases);
}

bool RStationFinder::save(const QString& settingsPath, bool checkCruise, bool checkStation, bool checkType,
                          bool checkEdmo, bool checkCdi, bool checkTime, double timeTol, bool checkLon, double lonTol,
                          bool checkLat, double latTol, QMap<QString, QString>& aliases)
{
    // All members are overwritten from the arguments, so none of the defaults reaches the file.
    Criteria c;
    c.checkCruise = checkCruise;
    c.checkStation = checkStation;
    c.checkType = checkType;
    c.checkEdmo = checkEdmo;
    c.checkCdi = checkCdi;
    c.checkTime = checkTime;
    c.timeTol = timeTol;
    c.checkLon = checkLon;
    c.lonTol = lonTol;
    c.checkLat = checkLat;
    c.latTol = latTol;
    c.aliases = aliases;
    RConfig config(settingsPath, nullptr, QLatin1String(groupName));
    c.write(config);
    return config.write();
}

void RStationFinder::defaultProps(bool& checkCruise, bool& checkStation, bool& checkType, bool& checkEdmo,
                                  bool& checkCdi, bool& checkTime, double& timeTol, bool& checkLon, double& lonTol,
                                  bool& checkLat, double& latTol, QMap<QString, QString>& aliases)
{
    // The aliases come back empty, since a default Criteria has none.
    unpackCriteria(Criteria(), checkCruise, checkStation, checkType, checkEdmo, checkCdi, checkTime, timeTol, checkLon,
                   lonTol, checkLat, latTol, aliases);
}
