/*
 * Decides whether a station of a collection meets a set of criteria (names, ids, period, season,
 * time of day, area, required data, metadata values), and writes and reads those criteria as XML.
 * The setters store criteria and report whether something changed; enableChecks then derives the
 * flags and cruise patterns the tests run on, so it has to run between a change and the next test.
 * Tests run from cheap comparisons of ids, dates and availability bits to metadata read through
 * the collection's current station, and stop at the first failure. Dates and availability come
 * from the inventory where it holds the station. A polygon takes precedence over a
 * longitude/latitude domain.
 */
#include "collops/RStationFilter.h"

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "collops/CollectionXml.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RMacro.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Calendar.h"
#include "util/GeoHelpers.h"
#include "util/PlaneGeometry.h"
#include "util/QEL.h"
#include "util/XmlHelpers.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

// Only a list equal to this one counts as no cruise restriction. Another list that also matches
// everything, such as "*" given twice, is still tested pattern by pattern.
const QStringList RStationFilter::dfltCruises = {QStringLiteral("*")};
// Numbers held as text. enableChecks compares the labels with these strings, so "00" as first
// label is a restriction although it has the same numeric value.
const QString RStationFilter::dfltStatNameMin = QStringLiteral("0");
const QString RStationFilter::dfltStatNameMax = QStringLiteral("99999999");
const QString RStationFilter::dfltType = QStringLiteral("*");
// These two values mark a bound as not set, for the period, season, day time and range filters
// alike. They are compared by exact equality, so they must be stored unchanged and never be
// adjusted or rounded.
const double RStationFilter::dfltRangeMin = QEL::missDOUBLE;
const double RStationFilter::dfltRangeMax = QEL::largeDOUBLE;
const double RStationFilter::dfltWestLon = QEL::missDOUBLE;
const double RStationFilter::dfltEastLon = QEL::largeDOUBLE;
const double RStationFilter::dfltSouthLat = QEL::missDOUBLE;
const double RStationFilter::dfltNorthLat = QEL::largeDOUBLE;

namespace {

// A last station label that also means "no upper bound".
const QString allLabelsMax = QStringLiteral("zzzzzzzzzzzzzzzzzzzz");
// The spaces belong to the separator: "A|B || C" splits into "A|B" and "C", so a lone "|" inside a
// pattern survives writing and reading.
const QString patternSeparator = QStringLiteral(" || ");
// Margin that keeps a domain or polygon touching the map's edges from counting as the whole map.
constexpr double mapMargin = 1e-4;
// Year 999999 lies near day 365 million, well below the limit of an int of about 2147 million.
constexpr double maxPeriodYear = 999999;

// Both limits are inclusive: a month of 13 held to 1..12 gives 12, a month of 0 gives 1.
double clamped(double value, double lo, double hi)
{
    return std::max(std::min(value, hi), lo);
}

// Whole hours and minutes of a fraction of a day. The small allowance keeps a fraction made from a
// whole minute from falling just below it, while 59.9999 seconds still stay in their minute.
void clockFromFraction(double fraction, double& hour, double& minute)
{
    // For 13:05 the fraction is 785/1440; the floor gives 785 minutes, hence hour 13 and minute 5.
    // The allowance of 1e-6 minutes is 0.00006 seconds, less than the 0.0001 seconds that 59.9999
    // lacks to a full minute.
    const double minutes = std::floor(fraction * 1440.0 + 1e-6);
    hour = std::floor(minutes / 60.0);
    minute = minutes - hour * 60.0;
}

// The date of any day number. A period open at its start lies before day 1, where gregorianDate does
// not apply, so there gregorianDay itself is inverted.
void dateOfDay(int dayNumber, int& year, int& month, int& day)
{
    if (dayNumber >= 1) {
        gregorianDate(dayNumber, year, month, day);
        return;
    }
    // Dividing by 365 overstates the number of years back, since a year is slightly longer on
    // average, and the 2 covers the truncation of the division. So lo starts at a year that begins
    // on or before the day.
    int lo = dayNumber / 365 - 2;
    int hi = 1;
    // Bisection with the rule that year lo begins on or before the day and year hi begins after
    // it. When the two are neighbours, lo is the year that contains the day.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (gregorianDay(mid, 1, 1) <= dayNumber)
            lo = mid;
        else
            hi = mid;
    }
    year = lo;
    month = 12;
    // Walks back from December to the last month that begins on or before the day. January needs
    // no test, because the year found already begins early enough.
    while (month > 1 && gregorianDay(year, month, 1) > dayNumber)
        --month;
    day = dayNumber - gregorianDay(year, month, 1) + 1;
}

// Splits a day number with a fraction into calendar date and clock time. Seconds are dropped, so a
// period end at 59.9999 seconds reads back as its own minute.
void calendarFromDay(double day, double& year, double& month, double& dayOfMonth, double& hour, double& minute)
{
    // Floor and not truncation, so that the fraction stays in 0..1 before day 0 too: -0.25 gives
    // day -1 and fraction 0.75, which is 18:00, where truncation would give day 0 and a negative
    // time.
    const double whole = std::floor(day);
    int y = 0;
    int m = 0;
    int d = 0;
    dateOfDay(static_cast<int>(whole), y, m, d);
    year = y;
    month = m;
    dayOfMonth = d;
    clockFromFraction(day - whole, hour, minute);
}

QString number(double value)
{
    // Six significant digits limit what survives a round trip through XML: 123.456789 is written
    // as 123.457, and a value of seven or more digits may change.
    return QString::number(value, 'g', 6);
}

// Leaves out attributes at their default. The reader has to supply the same default for a missing
// attribute, or a value left out here would come back different.
void setIfDifferent(QDomElement& element, const QString& name, double value, double dflt)
{
    if (value != dflt)
        element.setAttribute(name, number(value));
}

QDomElement firstChild(const QDomElement& element, const QString& name)
{
    return element.firstChildElement(name);
}

// Both lists of the "xValues" and "yValues" children, split at "," with empty parts kept.
bool coordinateLists(const QDomElement& element, QStringList& xs, QStringList& ys)
{
    xs = firstChild(element, QStringLiteral("xValues")).text().split(QLatin1Char(','));
    ys = firstChild(element, QStringLiteral("yValues")).text().split(QLatin1Char(','));
    // This test is needed besides the size test: the text of a missing child is empty, and
    // splitting it gives a list with one empty part, so two missing children would pass as equally
    // long lists.
    if (firstChild(element, QStringLiteral("xValues")).isNull()
        || firstChild(element, QStringLiteral("yValues")).isNull())
        return false;
    // Equal length pairs the parts by position. Two present but empty children give one part each
    // and pass here; setPolygon then turns them down for having fewer than three points.
    return !xs.isEmpty() && xs.size() == ys.size();
}

QRegExp wildcard(const QString& pattern, Qt::CaseSensitivity caseSensitivity)
{
    return QRegExp(pattern, caseSensitivity, QRegExp::Wildcard);
}

} // namespace

// ---- RStringFilter

RStringFilter::RStringFilter(RCollection* collection, int varId, const QStringList& patterns,
                             Qt::CaseSensitivity caseSensitivity)
    : varId(varId), patterns(patterns), caseSensitivity(caseSensitivity)
{
    setupFor(collection);
}

// Builds poolIndexes and regExps parallel to patterns, with one usable entry per pattern: a plain
// text of an indexed variable becomes its index in the string pool, anything else a compiled
// expression. The indexes belong to the given collection, so the filter must be set up again for
// another one.
void RStringFilter::setupFor(RCollection* collection)
{
    clear();
    const QELVariable* variable = collection ? collection->metaVar(varId) : nullptr;
    isIndexedText = variable && variable->valueType() == QELVariable::INDEXED_TEXT;
    if (patterns.isEmpty()) {
        // Without patterns no text is ever needed, and matches returns false for every station
        // since its loop has nothing to try.
        indexOnly = true;
        return;
    }
    bool anyCompiled = false;
    for (const QString& pattern : patterns) {
        // Without a collection there is no variable, isIndexedText is false and every pattern is
        // compiled, so the branch below that uses the collection is not reached with a null
        // pointer.
        if (!isIndexedText || isWildCardExpression(pattern)) {
            poolIndexes.append(QEL::largeUINT32);
            regExps.append(wildcard(pattern, caseSensitivity));
            anyCompiled = true;
        } else {
            poolIndexes.append(collection->stringPoolStringIndex(pattern));
            // The empty expression is a placeholder that keeps both lists aligned; matches
            // recognises by it that the pool index is to be compared instead.
            regExps.append(QRegExp());
        }
    }
    // Tells the caller whether it can skip fetching the station's text. One compiled pattern among
    // several is enough to require it.
    indexOnly = !anyCompiled;
}

void RStringFilter::clear()
{
    poolIndexes.clear();
    regExps.clear();
    indexOnly = false;
}

// Brackets count only as a pair: "A[12]" is an expression, while "A[1" is a plain text that can be
// looked up in the string pool.
bool RStringFilter::isWildCardExpression(const QString& text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'))
        || (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']'))) || text.contains(QLatin1Char('^'))
        || text.contains(QLatin1Char('!')) || text.contains(QLatin1Char('|'));
}

// Compares the criteria only, not the pool indexes derived from them, so filters set up for
// different collections can be equal.
bool RStringFilter::operator==(const RStringFilter& other) const
{
    return varId == other.varId && patterns == other.patterns && caseSensitivity == other.caseSensitivity;
}

// The patterns are alternatives, and the first hit decides. An expression must match the whole
// text: "06*" accepts "06AQ" but not "A06". The text may be left empty when indexOnly is set.
bool RStringFilter::matches(uint32_t poolIndex, const QString& text) const
{
    for (int i = 0; i < regExps.size(); ++i) {
        if (regExps.at(i).isEmpty()) {
            // A text missing from the pool must not match stations without a value.
            if (poolIndexes.at(i) == poolIndex && poolIndex != QEL::missUINT32)
                return true;
        } else if (regExps.at(i).exactMatch(text)) {
            return true;
        }
    }
    return false;
}

// ---- RStationFilter: construction and state

RStationFilter::RStationFilter(RCollection* collection, RGeographicMap* map) : collection(collection), map(map)
{
    // relax fills in the criteria but leaves most check flags alone, so enableChecks has to follow
    // before the new filter is used.
    relax();
    enableChecks();
}

// Relies on the assignment for the copy, so a new member needs adding in one place only.
RStationFilter::RStationFilter(const RStationFilter& other)
{
    *this = other;
}

// Copies criteria together with the derived flags and cruise patterns, so the copy can test at
// once without enableChecks. Each member is listed by hand; one left out here would silently keep
// its old value. Both filters refer to the same collection and map afterwards.
RStationFilter& RStationFilter::operator=(const RStationFilter& other)
{
    if (this == &other)
        return *this;
    collection = other.collection;
    map = other.map;
    firstStationId = other.firstStationId;
    lastStationId = other.lastStationId;
    cruises = other.cruises;
    stationType = other.stationType;
    firstStation = other.firstStation;
    lastStation = other.lastStation;
    firstStationLength = other.firstStationLength;
    lastStationLength = other.lastStationLength;
    firstStationNumber = other.firstStationNumber;
    lastStationNumber = other.lastStationNumber;
    periodStart = other.periodStart;
    periodEnd = other.periodEnd;
    seasonStart = other.seasonStart;
    seasonEnd = other.seasonEnd;
    seasonWrap = other.seasonWrap;
    dayTimeStart = other.dayTimeStart;
    dayTimeEnd = other.dayTimeEnd;
    dayTimeWrap = other.dayTimeWrap;
    lonMin = other.lonMin;
    lonMax = other.lonMax;
    latMin = other.latMin;
    latMax = other.latMax;
    polygon = other.polygon;
    metaVarRangeFilters = other.metaVarRangeFilters;
    metaVarStringFilters = other.metaVarStringFilters;
    useOrLogic = other.useOrLogic;
    requiredVarIds = other.requiredVarIds;
    // The macro is cloned and not shared, because every test writes its inputs into it; two
    // filters with one macro would overwrite each other's values.
    requiredVarMacro.reset(other.requiredVarMacro ? new RMacro(*other.requiredVarMacro) : nullptr);
    requiredVarExpression = other.requiredVarExpression;
    isInverting = other.isInverting;
    stationDomain = other.stationDomain;
    allCruises = other.allCruises;
    checkStationLabels = other.checkStationLabels;
    numericStationLabels = other.numericStationLabels;
    checkStationType = other.checkStationType;
    checkPeriod = other.checkPeriod;
    checkSeason = other.checkSeason;
    checkDayTime = other.checkDayTime;
    checkDomain = other.checkDomain;
    checkPolygon = other.checkPolygon;
    checkRequiredVars = other.checkRequiredVars;
    checkMetaVarRanges = other.checkMetaVarRanges;
    checkMetaVarStrings = other.checkMetaVarStrings;
    cruiseRegExps = other.cruiseRegExps;
    return *this;
}

// Defaulted here, where RMacro is a complete type, as the smart pointer holding the macro needs
// that to delete it.
RStationFilter::~RStationFilter() = default;

// Puts all criteria back to their defaults and tells whether that changed something. The other
// check flags still describe the old criteria until enableChecks or isRelaxed runs.
bool RStationFilter::relax()
{
    bool changed = isInverting;
    // The operator |= evaluates its right side every time. Written with ||, the first change found
    // would keep the remaining setters from running.
    changed |= setNames(dfltCruises, dfltType, dfltStatNameMin, dfltStatNameMax, dfltStatIdMin, dfltStatIdMax);
    changed |= setPeriod(dfltYearMin, dfltMonthMin, dfltDayMin, dfltHourMin, dfltMinuteMin, dfltYearMax, dfltMonthMax,
                         dfltDayMax, dfltHourMax, dfltMinuteMax);
    changed |= setSeason(dfltMonthMin, dfltDayMin, dfltMonthMax, dfltDayMax);
    changed |= setDayTime(dfltHourMin, dfltMinuteMin, dfltHourMax, dfltMinuteMax);
    changed |= setDomain(dfltWestLon, dfltEastLon, dfltSouthLat, dfltNorthLat);
    // setDomain above has already emptied the polygon, so a former polygon can be noticed only by
    // its flag.
    changed |= checkPolygon;
    checkPolygon = false;
    polygon.clear();
    changed |= clearRequiredVarsFilter();
    changed |= clearMetaVarRangeFilters();
    changed |= clearMetaVarStringFilters();
    isInverting = false;
    return changed;
}

// Derives everything the tests read instead of the raw criteria. It can be called repeatedly,
// since each flag is computed afresh from the criteria.
void RStationFilter::enableChecks()
{
    allCruises = cruises == dfltCruises;
    checkStationLabels
        = !(firstStation == dfltStatNameMin && (lastStation == dfltStatNameMax || lastStation == allLabelsMax));
    firstStationLength = firstStation.length();
    lastStationLength = lastStation.length();
    bool firstOk = false;
    bool lastOk = false;
    const int first = firstStation.toInt(&firstOk, 10);
    const int last = lastStation.toInt(&lastOk, 10);
    // Labels are compared as numbers only if both limits are whole numbers. With "5" to "120" the
    // label "10" passes as a number, while as text "10" sorts before "5". With "5" and "120A" the
    // text comparison applies.
    numericStationLabels = firstOk && lastOk;
    firstStationNumber = numericStationLabels ? first : -1;
    lastStationNumber = numericStationLabels ? last : -1;
    checkStationType = stationType != dfltType;
    checkPeriod = periodStart != dfltRangeMin || periodEnd != dfltRangeMax;
    checkSeason = seasonStart != dfltRangeMin || seasonEnd != dfltRangeMax;
    checkDayTime = dayTimeStart != dfltRangeMin || dayTimeEnd != dfltRangeMax;
    checkDomain = lonMin != dfltWestLon || lonMax != dfltEastLon || latMin != dfltSouthLat || latMax != dfltNorthLat;
    // Three points are the least that enclose an area. An active polygon switches the domain test
    // off, but the domain's bounds stay stored and apply again after the polygon has gone.
    checkPolygon = polygon.size() > 2;
    if (checkPolygon)
        checkDomain = false;
    // The macro counts by itself, because it decides in place of the plain list when both exist.
    checkRequiredVars = !requiredVarIds.isEmpty() || requiredVarMacro;
    checkMetaVarRanges = !metaVarRangeFilters.isEmpty();
    checkMetaVarStrings = !metaVarStringFilters.isEmpty();
    compileCruisePatterns();
}

// Not const, because it refreshes the flags first; the answer is then right even directly after a
// setter.
bool RStationFilter::isRelaxed()
{
    enableChecks();
    return allCruises && !checkStationLabels && !checkStationType && firstStationId == dfltStatIdMin
        && lastStationId == dfltStatIdMax && !isInverting && !checkPeriod && !checkSeason && !checkDayTime
        && !checkDomain && !checkPolygon && !checkRequiredVars && !checkMetaVarRanges && !checkMetaVarStrings;
}

// Yields one expression per pattern, in the same order; isValidCruise uses the equal count to tell
// whether the list has been compiled.
void RStationFilter::compileCruisePatterns()
{
    cruiseRegExps.clear();
    for (const QString& pattern : cruises)
        cruiseRegExps.append(wildcard(pattern, Qt::CaseSensitive));
}

// ---- The station test

const AvailabilityRow* RStationFilter::AvailabilityBits::at(int varId) const
{
    return rows && varId >= 0 && varId < static_cast<int>(rows->size()) ? &(*rows)[static_cast<size_t>(varId)] : nullptr;
}

// Defined before their callers, so that the station passes inline them.
inline bool RStationFilter::passesIdentity(int stationId, const unsigned char* cruiseValid) const
{
    // A null cruiseValid means that nobody has judged the cruise yet, and isValidMetaData then
    // tests the label. A value of 0 rejects the station, any other value settles the cruise test
    // as passed. Both id limits are inclusive.
    return !(cruiseValid && *cruiseValid == 0) && stationId >= firstStationId && stationId <= lastStationId;
}

// Longitudes are compared as given, without wrapping: for a domain of 350 to 370 a station at 5
// degrees must be handed in as 365. All four limits are inclusive.
inline bool RStationFilter::passesPosition(double lon, double lat) const
{
    if (checkDomain && (lonMin > lon || lon > lonMax || latMin > lat || lat > latMax))
        return false;
    return !checkPolygon || myPtInPolygon(polygon, lon, lat);
}

bool RStationFilter::hasRequiredVarData(int k, int stationId, const AvailabilityBits& availability) const
{
    // Ids outside the availability arrays have no data rather than being read past them.
    const AvailabilityRow* bits = availability.at(requiredVarIds.at(k));
    return bits && stationId >= 0 && stationId < bits->size() && bits->testBit(stationId);
}

// For callers that already have position, date and availability at hand. The criteria on metadata
// can still load the station into the collection. isInverting takes no part in the answer.
bool RStationFilter::isValid(int stationId, double lon, double lat, int gregorianDay, short dayTime,
                             const std::vector<AvailabilityRow>* availability, const unsigned char* cruiseValid) const
{
    AvailabilityBits bits;
    bits.rows = availability;
    return passes(stationId, lon, lat, gregorianDay, dayTime, bits, cruiseValid);
}

// Fetches the values by itself, and with mapCheck set also requires the station to lie in the
// map's domain. As a side effect the collection's current station becomes the tested one. A
// station whose metadata cannot be read is not valid.
bool RStationFilter::isValid(int stationId, bool mapCheck, const unsigned char* cruiseValid) const
{
    RStation* station = collection ? collection->station() : nullptr;
    if (!station)
        return false;
    // Skips the read if the station is already current. isValidMetaData makes the same comparison
    // and so finds the metadata loaded.
    if (station->stationID() != stationId && station->readMetaData(stationId) != QEL::NoErr)
        return false;

    const StoredValues stored = storedValues();
    // The question must be asked before mayBeValid, which answers true for a station the inventory
    // does not hold and would so skip the date and data criteria.
    if (stored.holds(stationId)) {
        if (!mayBeValid(stationId, stored, cruiseValid))
            return false;
    } else {
        // A station the inventory does not know yet: its own date and time, no data known.
        const AvailabilityBits none;
        if (!passesIdentity(stationId, cruiseValid)
            || !passesTimeAndData(stationId, PCollectionInventory::gregorianDayOf(station),
                                  PCollectionInventory::dayTimeOf(station), none))
            return false;
    }
    // The position costs more than the other tests: it is read only for a station they passed, and
    // only when a test needs it.
    if (!checkDomain && !checkPolygon && !(mapCheck && map))
        return isValidMetaData(stationId, cruiseValid != nullptr);
    // The longitude is taken with regard to the map, so that it can be compared with the domain
    // and polygon, which are kept in the map's longitude range.
    const double lon = station->metaLongitude(map, nullptr);
    const double lat = station->metaValue(static_cast<int>(QELVariable::LATITUDEID));
    if (!passesPosition(lon, lat) || !isValidMetaData(stationId, cruiseValid != nullptr))
        return false;
    return !mapCheck || !map || map->isInsideDomain(lon, lat, 0, 0);
}

// Gathers the inventory's arrays once, so that a loop over many stations need not ask for them
// again. The availability rows are pointed to and not copied, so the result must not outlive the
// inventory's data.
RStationFilter::StoredValues RStationFilter::storedValues() const
{
    StoredValues values;
    const RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    if (!inventory || !inventory->isLoaded())
        return values;
    values.stationCount = inventory->implementation()->stationsHeld();
    values.gregorianDays = inventory->gregorianDayData();
    values.dayTimes = inventory->dayTimeData();
    values.availability = &inventory->availabilityData();
    return values;
}

// A quick first test that reads no station. False is final. True means only that nothing speaks
// against the station so far: position and metadata are not looked at, and a station outside the
// arrays is passed on undecided.
bool RStationFilter::mayBeValid(int stationId, const StoredValues& values, const unsigned char* cruiseValid) const
{
    if (!values.holds(stationId))
        return true;
    AvailabilityBits bits;
    bits.rows = values.availability;
    return passesIdentity(stationId, cruiseValid)
        && passesTimeAndData(stationId, values.gregorianDays[stationId], values.dayTimes[stationId], bits);
}

bool RStationFilter::passes(int stationId, double lon, double lat, int gregorianDay, short dayTime,
                            const AvailabilityBits& availability, const unsigned char* cruiseValid) const
{
    // The tests are independent of each other: their order, the cheaper first, decides nothing but
    // what is computed.
    return passesIdentity(stationId, cruiseValid) && passesPosition(lon, lat)
        && passesTimeAndData(stationId, gregorianDay, dayTime, availability)
        && isValidMetaData(stationId, cruiseValid != nullptr);
}

// Tests period, season, time of day and required variables. A missing date fails only if a
// criterion on dates is set, and a missing time only if the time of day is restricted.
bool RStationFilter::passesTimeAndData(int stationId, int gregorianDay, short dayTime,
                                       const AvailabilityBits& availability) const
{
    const bool dayKnown = gregorianDay != QEL::missINT32;
    const bool timeKnown = dayTime != QEL::missINT16;
    if (!dayKnown && (checkSeason || checkPeriod))
        return false;
    if (!timeKnown && checkDayTime)
        return false;
    // There are 14400 units in a day, six seconds each, so 7200 is noon. A dated station without a
    // time counts as midnight: it fails a period that starts at 06:00 on its day and passes one
    // that ends then.
    const double frac = timeKnown ? dayTime / 14400.0 : 0.0;
    const double t = dayKnown ? gregorianDay + frac : 0.0;
    if (checkPeriod && dayKnown && (t < periodStart || t > periodEnd))
        return false;
    if (checkSeason && dayKnown) {
        // The day of the reference year, a leap year, without the date from day 1 on; before it
        // the date is gregorianDate's own, whose day may lie outside its month.
        int dayOfYear = leapYearDayOfYear(gregorianDay);
        if (dayOfYear < 0) {
            int year = 0;
            int month = 0;
            int day = 0;
            gregorianDate(gregorianDay, year, month, day);
            if (month < 1 || month > 12 || day < 1 || day > 31)
                return false;
            dayOfYear = gregorianDayOfYear(refYear, month, day);
        }
        double x = dayOfYear + frac;
        // With start 336, end 60 and a wrap of 366, day 20 is moved to 386 and lies below 60 + 1 +
        // 366 = 427, so it passes. Day 100 becomes 466 and fails, and day 340 stays and passes.
        // Without wrap nothing is added, and an early day fails the next test.
        if (seasonStart > x)
            x += seasonWrap;
        // The season's last day counts to its end.
        if (seasonStart > x || x >= seasonEnd + 1.0 + seasonWrap)
            return false;
    }
    if (checkDayTime && timeKnown) {
        double f = frac;
        // The same scheme as for the season, with a wrap of one day. From 22:00 (0.917) to 02:00
        // (0.083), 01:00 moves from 0.042 to 1.042 and passes below 1.083, while noon becomes 1.5
        // and fails.
        if (dayTimeStart > f)
            f += dayTimeWrap;
        if (dayTimeStart > f || f > dayTimeEnd + dayTimeWrap)
            return false;
    }
    if (checkRequiredVars) {
        if (requiredVarMacro) {
            // Static, so that the flag set is built on first use and not for every station.
            static const QELQualityFlagSet flagSet(QELQualityFlagSet::QEL);
            static const char goodFlag = flagSet.goodQfVal();
            static const char missFlag = flagSet.missQfVal();
            // Input k + 1 belongs to the k-th id, as the program names its inputs from #1 on.
            // Setting inputs changes the macro although this method is const, so one filter must
            // not test from two threads at once.
            for (int k = 0; k < requiredVarIds.size(); ++k)
                requiredVarMacro->setInputValue(k + 1, hasRequiredVarData(k, stationId, availability) ? 1.0 : 0.0, '1');
            char flag = 0;
            // Only a result of exactly 0 rejects the station.
            if (requiredVarMacro->evaluate(flag, QEL::missDOUBLE, goodFlag, missFlag) == 0.0)
                return false;
        } else if (useOrLogic) {
            bool any = false;
            for (int k = 0; k < requiredVarIds.size() && !any; ++k)
                any = hasRequiredVarData(k, stationId, availability);
            if (!any)
                return false;
        } else {
            for (int k = 0; k < requiredVarIds.size(); ++k)
                if (!hasRequiredVarData(k, stationId, availability))
                    return false;
        }
    }
    return true;
}

// Tests the criteria that need the station's metadata. cruiseGiven tells that the cruise has been
// judged already, so its label is not matched again.
bool RStationFilter::isValidMetaData(int stationId, bool cruiseGiven) const
{
    const bool cruiseTest = !cruiseGiven && !allCruises;
    // Returning here spares the station read when no criterion needs it, and leaves the
    // collection's current station as it was.
    if (!checkMetaVarRanges && !checkMetaVarStrings && !checkStationType && !checkStationLabels && !cruiseTest)
        return true;
    if (!collection)
        return false;
    RStation* station = collection->station();
    if (!station)
        return false;
    if (station->stationID() != stationId && station->readMetaData(stationId) != QEL::NoErr)
        return false;

    if (checkMetaVarRanges) {
        for (const RRangeFilter& filter : metaVarRangeFilters) {
            const QELVariable* variable = collection->metaVar(filter.varId);
            // A range on a variable the collection lacks rejects the station, whereas a string
            // filter on such a variable is passed over below.
            if (!variable)
                return false;
            const double value = station->metaValue(variable);
            // A missing value fails whatever the limits are; it is tested by itself because it
            // must not be taken for a number inside the range.
            if (value == QEL::missDOUBLE || value < filter.minValue || value > filter.maxValue)
                return false;
        }
    }
    if (checkMetaVarStrings) {
        for (const RStringFilter& filter : metaVarStringFilters) {
            const QELVariable* variable = collection->metaVar(filter.varId);
            if (!variable)
                continue;
            const uint32_t index = station->metaStringIndex(filter.varId);
            QString text;
            // The text is fetched only for a filter with a compiled pattern. Otherwise it stays
            // empty and the pool index alone decides.
            if (!filter.indexOnly)
                text = filter.isIndexedText ? collection->stringPoolString(index) : station->stringValue(variable, 0);
            if (!filter.matches(index, text))
                return false;
        }
    }
    if (checkStationType && station->metaStringValue(QELVariable::TYPEID) != stationType)
        return false;
    if (checkStationLabels) {
        if (numericStationLabels) {
            const int label = station->stationLabelToInt(QEL::missINT32);
            // A label that is not a number fails a numeric range.
            if (label == QEL::missINT32 || label < firstStationNumber || label > lastStationNumber)
                return false;
        } else {
            const QString label = station->metaStringValue(QELVariable::STATIONID);
            // The lengths narrow the alphabetical comparison: with "A1" to "A20", the label "A100"
            // sorts between the two but is rejected because it has four characters and the last
            // label has three.
            if (label < firstStation || label > lastStation || label.length() < firstStationLength
                || label.length() > lastStationLength)
                return false;
        }
    }
    if (cruiseTest && !isValidCruise(station->metaStringValue(QELVariable::CRUISEID)))
        return false;
    return true;
}

// Packs the criteria for an evaluation by the inventory. The label test refers to this filter and
// the expression to its macro, so the result must not be used after the filter is gone or its
// expression has been replaced.
PCollectionInventory::CruiseFilter RStationFilter::cruiseFilter() const
{
    PCollectionInventory::CruiseFilter handOver;
    handOver.isValidCruise = [this](const QString& label) { return isValidCruise(label); };
    // Without a map the whole globe is the domain, so no position is left out.
    handOver.mapDomain = map ? map->mapDomain() : QELMapDomain(-180, 180, -90, 90);
    handOver.requiredVarIds = requiredVarIds;
    handOver.useOrLogic = useOrLogic;
    handOver.requiredVarExpression = requiredVarPredicate(requiredVarMacro.get());
    return handOver;
}

// Returns an empty function if there is no macro; a caller has to test for that, since calling an
// empty std::function throws. The macro is borrowed and not owned.
std::function<bool(const std::vector<bool>&)> RStationFilter::requiredVarPredicate(RMacro* macro)
{
    if (!macro)
        return {};
    const QELQualityFlagSet scheme(QELQualityFlagSet::QEL);
    const char good = scheme.goodQfVal();
    const char missing = scheme.missQfVal();
    // The flags are captured by value because the scheme they come from ends with this call. The
    // i-th entry of present must belong to the i-th required id, and becomes input i + 1.
    return [macro, good, missing](const std::vector<bool>& present) {
        for (size_t i = 0; i < present.size(); ++i)
            macro->setInputValue(static_cast<int>(i) + 1, present[i] ? 1.0 : 0.0, '1');
        char flag = missing;
        return macro->evaluate(flag, 0.0, good, missing) != 0;
    };
}

// One matching pattern suffices, and the case of letters matters. After a change of the list
// enableChecks should run: allCruises and the patterns of an equally long list are those of its
// last run.
bool RStationFilter::isValidCruise(const QString& label) const
{
    if (allCruises)
        return true;
    // The patterns are compiled by enableChecks; a list changed since is compiled here.
    if (cruiseRegExps.size() != cruises.size()) {
        for (const QString& pattern : cruises)
            if (wildcard(pattern, Qt::CaseSensitive).exactMatch(label))
                return true;
        return false;
    }
    for (const QRegExp& regExp : cruiseRegExps)
        if (regExp.exactMatch(label))
            return true;
    return false;
}

// ---- Criteria

bool RStationFilter::setNames(const QStringList& cruises, const QString& stationType, const QString& firstStation,
                              const QString& lastStation, int firstStationId, int lastStationId)
{
    // Compared before the assignment, as afterwards there would be no difference to see. The
    // members need "this->" because the parameters have the same names.
    const bool changed = this->cruises != cruises || this->stationType != stationType
        || this->firstStation != firstStation || this->lastStation != lastStation
        || this->firstStationId != firstStationId || this->lastStationId != lastStationId;
    this->cruises = cruises;
    this->stationType = stationType;
    this->firstStation = firstStation;
    this->lastStation = lastStation;
    this->firstStationId = firstStationId;
    this->lastStationId = lastStationId;
    return changed;
}

void RStationFilter::names(QStringList& cruises, QString& stationType, QString& firstStation, QString& lastStation,
                           int& firstStationId, int& lastStationId) const
{
    cruises = this->cruises;
    stationType = this->stationType;
    firstStation = this->firstStation;
    lastStation = this->lastStation;
    firstStationId = this->firstStationId;
    lastStationId = this->lastStationId;
}

// Turns calendar limits into day numbers with a fraction. If both years are the defaults the
// period is left unset, whatever the months, days and times say, so stations without a date remain
// acceptable.
bool RStationFilter::setPeriod(double firstYear, double firstMonth, double firstDay, double firstHour,
                               double firstMinute, double lastYear, double lastMonth, double lastDay, double lastHour,
                               double lastMinute)
{
    double start = dfltRangeMin;
    double end = dfltRangeMax;
    if (!(firstYear == dfltYearMin && lastYear == dfltYearMax)) {
        firstMonth = clamped(firstMonth, 1, 12);
        lastMonth = clamped(lastMonth, 1, 12);
        firstDay = clamped(firstDay, 1, 31);
        lastDay = clamped(lastDay, 1, 31);
        firstHour = clamped(firstHour, 0, 23);
        lastHour = clamped(lastHour, 0, 23);
        firstMinute = clamped(firstMinute, 0, 59);
        lastMinute = clamped(lastMinute, 0, 59);
        // Years are kept as given, only held where their day numbers still fit an int.
        firstYear = clamped(firstYear, -maxPeriodYear, maxPeriodYear);
        lastYear = clamped(lastYear, -maxPeriodYear, maxPeriodYear);
        start = gregorianDay(static_cast<int>(firstYear), static_cast<int>(firstMonth), static_cast<int>(firstDay))
            + decimalDay(static_cast<int>(firstHour), static_cast<int>(firstMinute), 0);
        // The end reaches to the last moment of its minute: a station at 10:30:54 is still inside
        // a period that ends at 10:30.
        end = gregorianDay(static_cast<int>(lastYear), static_cast<int>(lastMonth), static_cast<int>(lastDay))
            + decimalDay(static_cast<int>(lastHour), static_cast<int>(lastMinute), 59.9999);
    }
    return setPeriodByGregorianDays(start, end);
}

void RStationFilter::period(double& firstYear, double& firstMonth, double& firstDay, double& firstHour,
                            double& firstMinute, double& lastYear, double& lastMonth, double& lastDay, double& lastHour,
                            double& lastMinute) const
{
    if (periodStart == dfltRangeMin) {
        firstYear = dfltYearMin;
        firstMonth = dfltMonthMin;
        firstDay = dfltDayMin;
        firstHour = dfltHourMin;
        firstMinute = dfltMinuteMin;
    } else {
        calendarFromDay(periodStart, firstYear, firstMonth, firstDay, firstHour, firstMinute);
    }
    // So far from day 1 a double cannot hold the end's 59.9999 seconds: an end in the last default
    // year reads as the next day's midnight, and is given back as the last default minute.
    if (periodEnd == dfltRangeMax || periodEnd >= gregorianDay(static_cast<int>(dfltYearMax) + 1, 1, 1)) {
        lastYear = dfltYearMax;
        lastMonth = dfltMonthMax;
        lastDay = dfltDayMax;
        lastHour = dfltHourMax;
        lastMinute = dfltMinuteMax;
    } else {
        calendarFromDay(periodEnd, lastYear, lastMonth, lastDay, lastHour, lastMinute);
    }
}

// Takes the limits as they are, neither clamped nor sorted. Unlike season and time of day a period
// does not wrap, so a start after the end rejects every dated station.
bool RStationFilter::setPeriodByGregorianDays(double start, double end)
{
    const bool changed = periodStart != start || periodEnd != end;
    periodStart = start;
    periodEnd = end;
    return changed;
}

// Limits are days of the reference year, so they do not depend on a station's year. The whole year
// is stored as unset, otherwise stations without a date would be rejected for nothing.
bool RStationFilter::setSeason(double firstMonth, double firstDay, double lastMonth, double lastDay)
{
    firstMonth = clamped(firstMonth, 1, 12);
    lastMonth = clamped(lastMonth, 1, 12);
    firstDay = clamped(firstDay, 1, 31);
    lastDay = clamped(lastDay, 1, 31);
    double start = dfltRangeMin;
    double end = dfltRangeMax;
    if (!(firstMonth == 1 && firstDay == 1 && lastMonth == 12 && lastDay == 31)) {
        start = gregorianDayOfYear(refYear, static_cast<int>(firstMonth), static_cast<int>(firstDay));
        end = gregorianDayOfYear(refYear, static_cast<int>(lastMonth), static_cast<int>(lastDay));
    }
    return setSeasonByGregorianDays(start, end);
}

// Each limit is read back by itself, since setSeasonByGregorianDays can be given one set and one
// unset limit. It can also be given fractions, hence the floor.
void RStationFilter::season(double& firstMonth, double& firstDay, double& lastMonth, double& lastDay) const
{
    firstMonth = dfltMonthMin;
    firstDay = dfltDayMin;
    lastMonth = dfltMonthMax;
    lastDay = dfltDayMax;
    if (seasonStart == dfltRangeMin && seasonEnd == dfltRangeMax)
        return;
    int month = 0;
    int day = 0;
    if (seasonStart != dfltRangeMin) {
        gregorianDateInYear(refYear, static_cast<int>(std::floor(seasonStart)), month, day);
        firstMonth = month;
        firstDay = day;
    }
    if (seasonEnd != dfltRangeMax) {
        gregorianDateInYear(refYear, static_cast<int>(std::floor(seasonEnd)), month, day);
        lastMonth = month;
        lastDay = day;
    }
}

bool RStationFilter::setSeasonByGregorianDays(double start, double end)
{
    const bool changed = seasonStart != start || seasonEnd != end;
    seasonStart = start;
    seasonEnd = end;
    // A start after the end means a season across New Year. The wrap is set together with the
    // limits, so the two cannot get out of step; unset limits never wrap.
    seasonWrap = (start > end && start != dfltRangeMin && end != dfltRangeMax) ? gregorianDaysInYear(refYear) : 0;
    return changed;
}

bool RStationFilter::setDayTime(double firstHour, double firstMinute, double lastHour, double lastMinute)
{
    firstHour = clamped(firstHour, 0, 23);
    lastHour = clamped(lastHour, 0, 23);
    firstMinute = clamped(firstMinute, 0, 59);
    lastMinute = clamped(lastMinute, 0, 59);
    double start = dfltRangeMin;
    double end = dfltRangeMax;
    // 00:00 to 23:59 is the whole day and is stored as unset, so that stations without a time
    // still pass.
    if (!(firstHour == 0 && firstMinute == 0 && lastHour == 23 && lastMinute == 59)) {
        start = decimalDay(static_cast<int>(firstHour), static_cast<int>(firstMinute), 0);
        end = decimalDay(static_cast<int>(lastHour), static_cast<int>(lastMinute), 0);
    }
    return setDayTimeByFractionalDays(start, end);
}

void RStationFilter::dayTime(double& firstHour, double& firstMinute, double& lastHour, double& lastMinute) const
{
    firstHour = dfltHourMin;
    firstMinute = dfltMinuteMin;
    lastHour = dfltHourMax;
    lastMinute = dfltMinuteMax;
    if (dayTimeStart != dfltRangeMin)
        clockFromFraction(dayTimeStart, firstHour, firstMinute);
    if (dayTimeEnd != dfltRangeMax)
        clockFromFraction(dayTimeEnd, lastHour, lastMinute);
}

bool RStationFilter::setDayTimeByFractionalDays(double start, double end)
{
    const bool changed = dayTimeStart != start || dayTimeEnd != end;
    dayTimeStart = start;
    dayTimeEnd = end;
    // One day is added for a span across midnight, such as 22:00 to 02:00; otherwise the wrap is
    // 0.
    dayTimeWrap = (end < start && start != dfltRangeMin && end != dfltRangeMax) ? 1 : 0;
    return changed;
}

// Replaces the area criterion, so a polygon set earlier is dropped. Without a map the bounds are
// stored as given.
bool RStationFilter::setDomain(double west, double east, double south, double north)
{
    polygon.clear();
    bool covers = west == dfltWestLon && east == dfltEastLon && south == dfltSouthLat && north == dfltNorthLat;
    if (map && !covers) {
        double mapWest = 0;
        double mapEast = 0;
        double mapSouth = 0;
        double mapNorth = 0;
        map->domain(mapWest, mapEast, mapSouth, mapNorth);
        // West and east are first brought into the map's longitude range; only then can they be
        // compared with its edges and later with station longitudes.
        adjustLongitude(mapWest, mapEast, &west, 1, QEL::LonRelative);
        adjustLongitude(mapWest, mapEast, &east, 1, QEL::LonBelowEast);
        covers = west <= mapWest + mapMargin && east >= mapEast - mapMargin && south <= mapSouth + mapMargin
            && north >= mapNorth - mapMargin;
    }
    // A domain that covers the whole map restricts nothing and is stored as unset, which saves the
    // position test. With a map from 0 to 360, a west of 0.00005 still counts as reaching the
    // edge.
    if (covers) {
        west = dfltWestLon;
        east = dfltEastLon;
        south = dfltSouthLat;
        north = dfltNorthLat;
    }
    const bool changed = lonMin != west || lonMax != east || latMin != south || latMax != north;
    lonMin = west;
    lonMax = east;
    latMin = south;
    latMax = north;
    return changed;
}

void RStationFilter::domain(double& west, double& east, double& south, double& north) const
{
    west = lonMin;
    east = lonMax;
    south = latMin;
    north = latMax;
}

// Returns whether the domain test was active. In contrast to setDomain it keeps the polygon and
// updates the flag at once, as validatePolygon needs.
bool RStationFilter::clearDomain()
{
    const bool previous = checkDomain;
    lonMin = dfltWestLon;
    lonMax = dfltEastLon;
    latMin = dfltSouthLat;
    latMax = dfltNorthLat;
    checkDomain = false;
    return previous;
}

// Returns the number of points stored, or 0 if the polygon was refused, in which case the former
// one is gone as well. The polygon takes effect with the next enableChecks.
int RStationFilter::setPolygon(const double* x, const double* y, int n)
{
    polygon.clear();
    if (n < 3 || !x || !y)
        return 0;
    int inside = 0;
    if (map) {
        double west = 0;
        double east = 0;
        double south = 0;
        double north = 0;
        map->domain(west, east, south, north);
        west += mapMargin;
        east -= mapMargin;
        south += mapMargin;
        north -= mapMargin;
        // Looks for the first corner strictly inside the map. If none is found, inside ends at n
        // and the polygon is refused, as for a frame drawn along or around the map's edges.
        // Without a map inside stays 0 and the polygon is accepted.
        while (inside < n && !(x[inside] > west && x[inside] < east && y[inside] > south && y[inside] < north))
            ++inside;
    }
    if (inside == n)
        return 0;
    polygon.reserve(n + 1);
    for (int i = 0; i < n; ++i)
        polygon.append(QPointF(x[i], y[i]));
    // Closes the ring unless the caller did so: a triangle given by 3 points is stored with 4, one
    // given with its first point repeated is stored as it is.
    if (x[n - 1] != x[0] || y[n - 1] != y[0])
        polygon.append(QPointF(x[0], y[0]));
    return polygon.size();
}

int RStationFilter::setPolygon(const float* x, const float* y, int n)
{
    // The test must come before the vectors are built, since they read n values from each pointer.
    if (n < 3 || !x || !y) {
        polygon.clear();
        return 0;
    }
    const std::vector<double> xs(x, x + n);
    const std::vector<double> ys(y, y + n);
    return setPolygon(xs.data(), ys.data(), n);
}

// Fits domain and polygon to the current map, as is needed when the map has changed. Either one is
// dropped if it no longer shares an area with the map, because it would then reject every station.
void RStationFilter::validatePolygon()
{
    if (!map)
        return;
    // The flags decide below which of the two is active, so they must be current.
    enableChecks();
    double west = 0;
    double east = 0;
    double south = 0;
    double north = 0;
    map->domain(west, east, south, north);
    // Noted before the adjustment, which can reverse the order: if 170 to 190 becomes 170 to -170
    // on a map from -180 to 180, adding 360 gives back 190.
    const bool ordered = lonMin <= lonMax;
    // An unset bound is left alone; shifted by 360 it would no longer equal its mark and would
    // turn into a real limit.
    if (lonMin != dfltWestLon)
        adjustLongitude(west, east, &lonMin, 1, QEL::LonRelative);
    if (lonMax != dfltEastLon)
        adjustLongitude(west, east, &lonMax, 1, QEL::LonRelative);
    // A domain reaching past the map's east must keep its east bound east of its west; otherwise it
    // would still meet the map but reject every station.
    if (ordered && lonMax < lonMin)
        lonMax += 360;
    const QRectF mapRect(west, south, east - west, north - south);
    if (checkDomain) {
        const QRectF common = QRectF(lonMin, latMin, lonMax - lonMin, latMax - latMin).intersected(mapRect);
        // Touching the map's edge only gives a width or height of 0 and counts as not meeting it.
        if (common.width() <= 0 || common.height() <= 0)
            clearDomain();
    }
    if (checkPolygon) {
        map->adjustLongitude(&polygon, QEL::LonRelative);
        if (QPolygonF(mapRect).intersected(polygon).isEmpty()) {
            checkPolygon = false;
            polygon.clear();
        }
    }
}

// Replaces the plain list and its logic but leaves the macro, which goes first in the tests. To go
// from an expression to a list, call clearRequiredVarsFilter before.
bool RStationFilter::setRequiredVarIDs(const QList<int>& ids, bool orLogic)
{
    const bool changed = requiredVarIds != ids || useOrLogic != orLogic;
    requiredVarIds = ids;
    useOrLogic = orLogic;
    return changed;
}

// Refuses ids outside the collection's data variables and ids already listed; false then means
// that nothing was changed.
bool RStationFilter::appendRequiredVarID(int id)
{
    if (!collection || id < 0 || id >= collection->dataVarCount() || requiredVarIds.contains(id))
        return false;
    requiredVarIds.append(id);
    return true;
}

// Turns infix tokens into a postfix program, with "&" binding tighter than "|". For "#1 | #2 & #3"
// the "|" waits on the stack while "&" is put above it, which gives "#1 #2 #3 & |"; "#1 & #2 | #3"
// gives "#1 #2 & #3 |".
QString RStationFilter::requiredVarProgram(const QStringList& tokens)
{
    // Shunting-yard with two left-associative operators; malformed sequences give programs the
    // compiler refuses.
    QStringList output;
    QStringList operators;
    const auto precedence = [](const QString& op) { return op == QLatin1String("&") ? 2 : 1; };
    for (const QString& token : tokens) {
        if (token == QLatin1String("&") || token == QLatin1String("|")) {
            // Popping at equal rank too makes the operators left-associative: "#1 & #2 & #3"
            // becomes "#1 #2 & #3 &".
            while (!operators.isEmpty() && precedence(operators.last()) >= precedence(token))
                output.append(operators.takeLast());
            operators.append(token);
        } else {
            output.append(token);
        }
    }
    while (!operators.isEmpty())
        output.append(operators.takeLast());
    return output.join(QLatin1Char(' '));
}

// Compiles text such as "12 .or. 7 .and. 30", with single spaces between the parts. It gives the
// ids 12, 7, 30 and the tokens "#1 | #2 & #3". An id that occurs twice gets two inputs, which
// receive the same value.
bool RStationFilter::setRequiredVarExpression(const QString& expression)
{
    // An empty expression requires nothing; split into one empty token it would require variable 0.
    if (expression.isEmpty()) {
        requiredVarIds.clear();
        requiredVarExpression.clear();
        requiredVarMacro.reset();
        return true;
    }
    const QStringList parts = expression.split(QLatin1Char(' '));
    requiredVarIds.clear();
    QStringList tokens;
    for (const QString& part : parts) {
        if (part == QLatin1String(".or.")) {
            tokens.append(QStringLiteral("|"));
        } else if (part == QLatin1String(".and.")) {
            tokens.append(QStringLiteral("&"));
        } else {
            bool ok = false;
            const int id = part.toInt(&ok, 10);
            requiredVarIds.append(ok ? id : 0);
            tokens.append(QStringLiteral("#%1").arg(requiredVarIds.size()));
        }
    }
    requiredVarExpression.clear();
    requiredVarMacro.reset();
    QEL::Status status = QEL::NoErr;
    QString message;
    std::unique_ptr<RMacro> macro(
        new RMacro(QString(), QString(), QString(), requiredVarProgram(tokens), 0, QStringList(), status, message));
    // On failure the previous macro and expression are already gone and the new ids are in place,
    // so the caller should look at the result.
    if (status != QEL::NoErr)
        return false;
    requiredVarMacro = std::move(macro);
    requiredVarExpression = expression;
    return true;
}

// Also resets the logic to "and" and drops the macro. The result reports only whether ids were
// listed.
bool RStationFilter::clearRequiredVarsFilter()
{
    const bool listed = !requiredVarIds.isEmpty();
    requiredVarIds.clear();
    useOrLogic = false;
    requiredVarExpression.clear();
    requiredVarMacro.reset();
    return listed;
}

bool RStationFilter::appendMetaVarRangeFilter(int varId, double minValue, double maxValue)
{
    return appendRangeFilter(varId, collection, minValue, maxValue, metaVarRangeFilters);
}

bool RStationFilter::removeMetaVarRangeFilter(int varId)
{
    return removeRangeFilter(varId, metaVarRangeFilters);
}

bool RStationFilter::clearMetaVarRangeFilters()
{
    const bool any = !metaVarRangeFilters.isEmpty();
    metaVarRangeFilters.clear();
    return any;
}

bool RStationFilter::appendMetaVarStringFilter(int varId, const QStringList& patterns,
                                               Qt::CaseSensitivity caseSensitivity)
{
    return appendStringFilter(varId, collection, patterns, caseSensitivity, metaVarStringFilters);
}

bool RStationFilter::removeMetaVarStringFilter(int varId)
{
    return removeStringFilter(varId, metaVarStringFilters);
}

bool RStationFilter::clearMetaVarStringFilters()
{
    const bool any = !metaVarStringFilters.isEmpty();
    metaVarStringFilters.clear();
    return any;
}

namespace {
// Range and string filters are kept one per meta variable.
template<class Filter> int indexByVarId(int varId, const QList<Filter>& list)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).varId == varId)
            return i;
    return -1;
}

template<class Filter> bool removeByVarId(int varId, QList<Filter>& list)
{
    const int index = indexByVarId(varId, list);
    if (index < 0)
        return false;
    list.removeAt(index);
    return true;
}
} // namespace

// Sets the filter of a numeric variable, replacing an earlier one. Two unset limits only remove
// it. The result is true whenever a filter was removed or added, even if the new one equals the
// old.
bool RStationFilter::appendRangeFilter(int varId, RCollection* collection, double minValue, double maxValue,
                                       QList<RRangeFilter>& list)
{
    const QELVariable* variable = collection ? collection->metaVar(varId) : nullptr;
    if (!variable || !variable->isNumeric())
        return false;
    bool changed = removeRangeFilter(varId, list);
    if (minValue != dfltRangeMin || maxValue != dfltRangeMax) {
        list.append(RRangeFilter(varId, minValue, maxValue));
        changed = true;
    }
    return changed;
}

bool RStationFilter::removeRangeFilter(int varId, QList<RRangeFilter>& list)
{
    return removeByVarId(varId, list);
}

int RStationFilter::rangeFilterIndexOf(int varId, const QList<RRangeFilter>& list)
{
    return indexByVarId(varId, list);
}

bool RStationFilter::appendStringFilter(int varId, RCollection* collection, const QStringList& patterns,
                                        Qt::CaseSensitivity caseSensitivity, QList<RStringFilter>& list)
{
    const QELVariable* variable = collection ? collection->metaVar(varId) : nullptr;
    if (!variable || variable->isNumeric())
        return false;
    const int index = stringFilterIndexOf(varId, list);
    // Must be worked out before the removal below, which takes away the list that the new patterns
    // are compared with.
    const bool differs = index < 0 ? !patterns.isEmpty() : list.at(index).patterns != patterns;
    const bool removed = removeStringFilter(varId, list);
    // An empty pattern list serves to remove the filter; stored, it would match no station at all.
    if (!patterns.isEmpty())
        list.append(RStringFilter(collection, varId, patterns, caseSensitivity));
    return removed || differs;
}

bool RStationFilter::removeStringFilter(int varId, QList<RStringFilter>& list)
{
    return removeByVarId(varId, list);
}

int RStationFilter::stringFilterIndexOf(int varId, const QList<RStringFilter>& list)
{
    return indexByVarId(varId, list);
}

// ---- The "StationSelectionCriteria" element

QDomElement RStationFilter::toDomElement(QDomDocument& document) const
{
    QDomElement root = document.createElement(QStringLiteral("StationSelectionCriteria"));
    if (isInverting)
        root.setAttribute(QStringLiteral("is_inverting"), QStringLiteral("T"));

    QDomElement names = document.createElement(QStringLiteral("Names"));
    if (cruises != dfltCruises)
        names.setAttribute(QStringLiteral("cruise"), cruises.join(patternSeparator));
    if (stationType != dfltType)
        names.setAttribute(QStringLiteral("station_type"), stationType);
    if (firstStation != dfltStatNameMin)
        names.setAttribute(QStringLiteral("first_station"), firstStation);
    if (lastStation != dfltStatNameMax)
        names.setAttribute(QStringLiteral("last_station"), lastStation);
    // Groups without attributes are left out, so a relaxed filter yields just the empty root
    // element.
    if (names.hasAttributes())
        root.appendChild(names);

    QDomElement range = document.createElement(QStringLiteral("Range"));
    if (firstStationId != dfltStatIdMin)
        range.setAttribute(QStringLiteral("first_station_id"), firstStationId);
    if (lastStationId != dfltStatIdMax)
        range.setAttribute(QStringLiteral("last_station_id"), lastStationId);
    if (range.hasAttributes())
        root.appendChild(range);

    double y1, m1, d1, h1, n1, y2, m2, d2, h2, n2;
    // An unset period comes back as the defaults, each of which setIfDifferent then drops.
    period(y1, m1, d1, h1, n1, y2, m2, d2, h2, n2);
    QDomElement periodElement = document.createElement(QStringLiteral("Period"));
    setIfDifferent(periodElement, QStringLiteral("first_year"), y1, dfltYearMin);
    setIfDifferent(periodElement, QStringLiteral("last_year"), y2, dfltYearMax);
    setIfDifferent(periodElement, QStringLiteral("first_month"), m1, dfltMonthMin);
    setIfDifferent(periodElement, QStringLiteral("last_month"), m2, dfltMonthMax);
    setIfDifferent(periodElement, QStringLiteral("first_day"), d1, dfltDayMin);
    setIfDifferent(periodElement, QStringLiteral("last_day"), d2, dfltDayMax);
    setIfDifferent(periodElement, QStringLiteral("first_hour"), h1, dfltHourMin);
    setIfDifferent(periodElement, QStringLiteral("last_hour"), h2, dfltHourMax);
    setIfDifferent(periodElement, QStringLiteral("first_minute"), n1, dfltMinuteMin);
    setIfDifferent(periodElement, QStringLiteral("last_minute"), n2, dfltMinuteMax);
    if (periodElement.hasAttributes())
        root.appendChild(periodElement);

    season(m1, d1, m2, d2);
    QDomElement seasonElement = document.createElement(QStringLiteral("Season"));
    setIfDifferent(seasonElement, QStringLiteral("first_month"), m1, dfltMonthMin);
    setIfDifferent(seasonElement, QStringLiteral("last_month"), m2, dfltMonthMax);
    setIfDifferent(seasonElement, QStringLiteral("first_day"), d1, dfltDayMin);
    setIfDifferent(seasonElement, QStringLiteral("last_day"), d2, dfltDayMax);
    if (seasonElement.hasAttributes())
        root.appendChild(seasonElement);

    dayTime(h1, n1, h2, n2);
    QDomElement dayTimeElement = document.createElement(QStringLiteral("DayTime"));
    setIfDifferent(dayTimeElement, QStringLiteral("first_hour"), h1, dfltHourMin);
    setIfDifferent(dayTimeElement, QStringLiteral("last_hour"), h2, dfltHourMax);
    setIfDifferent(dayTimeElement, QStringLiteral("first_minute"), n1, dfltMinuteMin);
    setIfDifferent(dayTimeElement, QStringLiteral("last_minute"), n2, dfltMinuteMax);
    if (dayTimeElement.hasAttributes())
        root.appendChild(dayTimeElement);

    // A polygon overrides the domain in the station test, and a read domain would replace the
    // polygon, so the inactive domain is not written beside a polygon that is.
    const bool writesPolygon = checkPolygon && polygon.size() > 2;
    if (lonMin != QEL::missDOUBLE && !writesPolygon) {
        QDomElement domainElement = document.createElement(QStringLiteral("Domain"));
        domainElement.setAttribute(QStringLiteral("lon_min"), number(lonMin));
        domainElement.setAttribute(QStringLiteral("lon_max"), number(lonMax));
        domainElement.setAttribute(QStringLiteral("lat_min"), number(latMin));
        domainElement.setAttribute(QStringLiteral("lat_max"), number(latMax));
        root.appendChild(domainElement);
    }

    if (checkPolygon) {
        QStringList xs;
        QStringList ys;
        for (const QPointF& point : polygon) {
            xs.append(number(point.x()));
            ys.append(number(point.y()));
        }
        QDomElement polygonElement = document.createElement(QStringLiteral("Polygon"));
        appendDomTextChild(document, polygonElement, QStringLiteral("xValues"), xs.join(QLatin1Char(',')));
        appendDomTextChild(document, polygonElement, QStringLiteral("yValues"), ys.join(QLatin1Char(',')));
        root.appendChild(polygonElement);
    }

    for (const RRangeFilter& filter : metaVarRangeFilters) {
        QDomElement element = document.createElement(QStringLiteral("MetaVarRange"));
        element.setAttribute(QStringLiteral("var_id"), filter.varId);
        element.setAttribute(QStringLiteral("min_value"), number(filter.minValue));
        element.setAttribute(QStringLiteral("max_value"), number(filter.maxValue));
        root.appendChild(element);
    }
    for (const RStringFilter& filter : metaVarStringFilters) {
        QDomElement element = document.createElement(QStringLiteral("MetaVarWildCardExpression"));
        element.setAttribute(QStringLiteral("var_id"), filter.varId);
        element.setAttribute(QStringLiteral("wildcard_expression"), filter.patterns.join(patternSeparator));
        if (filter.caseSensitivity == Qt::CaseSensitive)
            element.setAttribute(QStringLiteral("case_sensitive"), QStringLiteral("T"));
        root.appendChild(element);
    }

    if (!requiredVarIds.isEmpty()) {
        // The expression contains the ids already, so the plain list is written only if there is
        // none.
        if (!requiredVarExpression.isEmpty()) {
            QDomElement element = document.createElement(QStringLiteral("RequiredVarExpression"));
            element.setAttribute(QStringLiteral("expr"), requiredVarExpression);
            root.appendChild(element);
        } else {
            QStringList ids;
            for (int id : requiredVarIds)
                ids.append(QString::number(id));
            QDomElement element = document.createElement(QStringLiteral("RequiredVars"));
            element.setAttribute(QStringLiteral("var_ids"), ids.join(QLatin1Char(',')));
            if (useOrLogic)
                element.setAttribute(QStringLiteral("use_or_logic"), QStringLiteral("T"));
            root.appendChild(element);
        }
    }
    return root;
}

QString RStationFilter::toXml() const
{
    QDomDocument document;
    document.appendChild(toDomElement(document));
    QString text = document.toString(0);
    // Line breaks become blanks, so that the whole text fits on one line.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Reads the criteria on top of the current ones. The collection given here serves to look up
// variable ids, while filters are set up for the filter's own collection. The check flags are not
// refreshed, so enableChecks or isRelaxed has to follow.
void RStationFilter::fromDomElement(const QDomElement& element, RCollection* collection, RMapWindow* mapWindow)
{
    if (element.isNull())
        return;

    QStringList cruiseList = cruises;
    QString type = stationType;
    QString first = firstStation;
    QString last = lastStation;
    int firstId = firstStationId;
    int lastId = lastStationId;

    const QDomElement names = firstChild(element, QStringLiteral("Names"));
    if (!names.isNull()) {
        // Stands in for a missing cruise attribute, so of several current patterns the first is
        // kept.
        const QString current = cruises.isEmpty() ? QString() : cruises.first();
        cruiseList
            = extractAttrStr(names, QStringLiteral("cruise"), current).split(patternSeparator, Qt::SkipEmptyParts);
        type = extractAttrStr(names, QStringLiteral("station_type"), type);
        first = extractAttrStr(names, QStringLiteral("first_station"), first);
        last = extractAttrStr(names, QStringLiteral("last_station"), last);
    }
    const QDomElement range = firstChild(element, QStringLiteral("Range"));
    if (!range.isNull()) {
        firstId = extractAttrInt(range, QStringLiteral("first_station_id"), firstId);
        lastId = extractAttrInt(range, QStringLiteral("last_station_id"), lastId);
        // Older documents held the bottom-depth and deepest-sample ranges here.
        struct
        {
            const char* first;
            const char* last;
            QELVariable::VarType type;
        } const olderRanges[] = {
            {"first_bottom_var", "last_bottom_var", QELVariable::METABOTDEPTH},
            {"first_max_var", "last_max_var", QELVariable::METAPRIMVARMAX},
        };
        for (const auto& older : olderRanges) {
            const int varId = collection ? collection->metaVarID(older.type) : -1;
            if (varId < 0 || varId == QEL::missINT32)
                continue;
            // If the attributes are missing both limits are unset, and appendRangeFilter then just
            // removes a filter on that variable. MetaVarRange elements are read later and so
            // replace what is set here.
            appendMetaVarRangeFilter(varId, extractAttrDbl(range, QLatin1String(older.first), dfltRangeMin),
                                     extractAttrDbl(range, QLatin1String(older.last), dfltRangeMax));
        }
    }
    setNames(cruiseList, type, first, last, firstId, lastId);

    const QDomElement periodElement = firstChild(element, QStringLiteral("Period"));
    if (!periodElement.isNull()) {
        const auto value = [&periodElement](const char* name, double dflt) {
            return extractAttrDbl(periodElement, QLatin1String(name), dflt);
        };
        setPeriod(value("first_year", dfltYearMin), value("first_month", dfltMonthMin), value("first_day", dfltDayMin),
                  value("first_hour", dfltHourMin), value("first_minute", dfltMinuteMin),
                  value("last_year", dfltYearMax), value("last_month", dfltMonthMax), value("last_day", dfltDayMax),
                  value("last_hour", dfltHourMax), value("last_minute", dfltMinuteMax));
    }
    const QDomElement seasonElement = firstChild(element, QStringLiteral("Season"));
    if (!seasonElement.isNull()) {
        setSeason(extractAttrDbl(seasonElement, QStringLiteral("first_month"), dfltMonthMin),
                  extractAttrDbl(seasonElement, QStringLiteral("first_day"), dfltDayMin),
                  extractAttrDbl(seasonElement, QStringLiteral("last_month"), dfltMonthMax),
                  extractAttrDbl(seasonElement, QStringLiteral("last_day"), dfltDayMax));
    }
    const QDomElement dayTimeElement = firstChild(element, QStringLiteral("DayTime"));
    if (!dayTimeElement.isNull()) {
        setDayTime(extractAttrDbl(dayTimeElement, QStringLiteral("first_hour"), dfltHourMin),
                   extractAttrDbl(dayTimeElement, QStringLiteral("first_minute"), dfltMinuteMin),
                   extractAttrDbl(dayTimeElement, QStringLiteral("last_hour"), dfltHourMax),
                   extractAttrDbl(dayTimeElement, QStringLiteral("last_minute"), dfltMinuteMax));
    }

    QStringList xs;
    QStringList ys;
    const QDomElement polygonElement = firstChild(element, QStringLiteral("Polygon"));
    if (!polygonElement.isNull() && coordinateLists(polygonElement, xs, ys)) {
        std::vector<double> x(xs.size());
        std::vector<double> y(ys.size());
        for (int i = 0; i < xs.size(); ++i) {
            x[i] = xs.at(i).toDouble();
            y[i] = ys.at(i).toDouble();
        }
        // A list with fewer than three points clears the polygon that was set before.
        setPolygon(x.data(), y.data(), xs.size());
    }
    // Corners in window pixels need the map window to be converted. They are read after the
    // Polygon element and replace it if both are there.
    const QDomElement pixelElement = firstChild(element, QStringLiteral("PolygonPix"));
    if (!pixelElement.isNull() && mapWindow && coordinateLists(pixelElement, xs, ys)) {
        std::vector<double> x;
        std::vector<double> y;
        for (int i = 0; i < xs.size(); ++i) {
            double lon = 0;
            double lat = 0;
            mapWindow->projectedFromPixel(xs.at(i).toDouble(), ys.at(i).toDouble(), lon, lat);
            // The conversion works in place, from projected coordinates to longitude and latitude.
            // Corners that have no position on the map are left out, so the polygon can have fewer
            // points than the element.
            if (map && !map->unproject(lon, lat))
                continue;
            x.push_back(lon);
            y.push_back(lat);
        }
        setPolygon(x.data(), y.data(), static_cast<int>(x.size()));
    }

    // Read after the polygons on purpose of order: setDomain clears them, so a Domain element wins
    // if a document holds both.
    const QDomElement domainElement = firstChild(element, QStringLiteral("Domain"));
    if (!domainElement.isNull()) {
        setDomain(extractAttrDbl(domainElement, QStringLiteral("lon_min"), 0),
                  extractAttrDbl(domainElement, QStringLiteral("lon_max"), 360),
                  extractAttrDbl(domainElement, QStringLiteral("lat_min"), -90),
                  extractAttrDbl(domainElement, QStringLiteral("lat_max"), 90));
    }

    // Filters are added to those present; one on the same variable is replaced, so the last of
    // several elements for a variable counts.
    for (QDomElement e = element.firstChildElement(QStringLiteral("MetaVarRange")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("MetaVarRange")))
        appendMetaVarRangeFilter(extractAttrInt(e, QStringLiteral("var_id"), 0),
                                 extractAttrDbl(e, QStringLiteral("min_value"), 0),
                                 extractAttrDbl(e, QStringLiteral("max_value"), 1));

    bool caseSensitive = false;
    const QDomElement parameters = firstChild(element, QStringLiteral("WildCardParameters"));
    // Gives a common default for the expressions below; an expression with its own case_sensitive
    // attribute overrides it. Without either, upper and lower case are treated alike.
    if (!parameters.isNull())
        caseSensitive = extractAttrBool(parameters, QStringLiteral("case_sensitive"), false);
    for (QDomElement e = element.firstChildElement(QStringLiteral("MetaVarWildCardExpression")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("MetaVarWildCardExpression"))) {
        const QStringList patterns
            = extractAttrStr(e, QStringLiteral("wildcard_expression"), QString()).split(patternSeparator);
        const bool sensitive = extractAttrBool(e, QStringLiteral("case_sensitive"), caseSensitive);
        appendMetaVarStringFilter(extractAttrInt(e, QStringLiteral("var_id"), 0), patterns,
                                  sensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }

    const QDomElement requiredVars = firstChild(element, QStringLiteral("RequiredVars"));
    const QDomElement requiredIds = firstChild(element, QStringLiteral("RequiredIDs"));
    const QDomElement requiredExpression = firstChild(element, QStringLiteral("RequiredVarExpression"));
    // Just one of the three forms is used, in this order of preference. Each branch clears the old
    // requirement first, as a macro left over would outrank a newly read list.
    if (!requiredVars.isNull()) {
        clearRequiredVarsFilter();
        setRequiredVarIDs(extractVarIdList(requiredVars, collection),
                          extractAttrBool(requiredVars, QStringLiteral("use_or_logic"), false));
    } else if (!requiredIds.isNull()) {
        clearRequiredVarsFilter();
        QList<int> ids;
        for (const QString& part : requiredIds.text().split(QLatin1Char(','))) {
            bool ok = false;
            const int id = part.toInt(&ok, 10);
            // Parts that are not whole numbers are skipped: "3,x,5" gives the ids 3 and 5.
            if (ok)
                ids.append(id);
        }
        setRequiredVarIDs(ids, false);
    } else if (!requiredExpression.isNull()) {
        clearRequiredVarsFilter();
        setRequiredVarExpression(extractAttrStr(requiredExpression, QStringLiteral("expr"), QString()));
    }

    isInverting = extractAttrBool(element, QStringLiteral("is_inverting"), false);
    if (mapWindow)
        mapWindow->setToDo(RMapWindow::SelectStations);
}
