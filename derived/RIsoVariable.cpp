/*
 * Computes and caches, for each valid station, the value of one variable where another variable
 * reaches a given surface value. A request through value() runs calcValue() only for entries still
 * marked notComputed; that loads the station into the work station shared by the whole set and
 * picks a sample or lets crossingValue() interpolate, if need be on the regular grid built by
 * standardData(). The set owns the variables under integer keys, with the basic ones (position and
 * time) first. Whatever changes the stations, their data or the sample filter has to clear or
 * invalidate the cached values, since a stored result is not checked again.
 */
#include "derived/RIsoVariable.h"

#include "collection/DataValues.h"
#include "util/QEL.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RCoverageChecker.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "util/Calendar.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/RMemArea.h"
#include "util/Regression.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double miss = QEL::missDOUBLE;

struct BasicVar
{
    int id;
    const char* label;
    int decimals;
};
// setBasicVars() appends these in order to an empty map, so they get the keys 0 to 3. Its
// basicVarCount has to match the number of rows, because keys from that count on are taken as user
// variables.
const BasicVar basicVars[] = {{RIsoVariable::longitudeId, "Longitude", 3},
                              {RIsoVariable::latitudeId, "Latitude", 3},
                              {RIsoVariable::timeId, "Time [yr]", 3},
                              {RIsoVariable::dayOfYearId, "Day of Year", 0}};
const char* const timeUnits = "years since 0000-01-01";

const BasicVar* basicVar(int id)
{
    for (const BasicVar& b : basicVars)
        if (b.id == id)
            return &b;
    return nullptr;
}

} // namespace

// Asks the set for its station count to size the array, so the set must already know its valid
// stations.
RIsoVariable::RIsoVariable(RIsoVarSet* set, int varId, int surfaceVarId, double surfaceValue)
    : set(set), varID(varId), surfaceVarID(surfaceVarId), surfValue(surfaceValue)
{
    std::fill(spread, spread + spreadSize, 0.0);
    ensureValues();
}

// Copies the definition only; values and range start out fresh.
RIsoVariable::RIsoVariable(RIsoVarSet* set, const RIsoVariable* other)
    : RIsoVariable(set, other->varID, other->surfaceVarID, other->surfValue)
{
}

RIsoVariable::~RIsoVariable()
{
    releaseValues();
}

void RIsoVariable::releaseValues()
{
    delete[] vals;
    vals = nullptr;
    valCount = 0;
}

// Allocates once, for the number of valid stations at that moment, and keeps an existing array
// whatever its size. The range is reset to its two markers, which updateRange() takes to mean that
// there is no range yet.
bool RIsoVariable::ensureValues()
{
    if (vals)
        return true;
    const int n = set ? set->validStationCount() : 0;
    if (n < 1)
        return false;
    vals = new double[size_t(n)];
    std::fill(vals, vals + n, notComputed);
    valCount = n;
    rangeMinimum = unset;
    rangeMaximum = notComputed;
    return true;
}

void RIsoVariable::clear()
{
    releaseValues();
    rangeMinimum = unset;
    rangeMaximum = notComputed;
}

// The array has to be released first, since ensureValues() would keep the old one; this is how it
// adapts to a station list of another length.
void RIsoVariable::init()
{
    clear();
    ensureValues();
}

// Computes on first request and answers from the array afterwards, including results that turned
// out missing.
double RIsoVariable::value(int i)
{
    if (set->validStationCount() < 1 || !ensureValues())
        return miss;
    // Positions beyond the array (a list grown since the last init) have no entry to give.
    if (i < 0 || i >= valCount)
        return miss;
    if (vals[i] == notComputed)
        calcValue(i);
    return vals[i];
}

// A missing value gives an empty text; negative decimals select the variable's own number of
// decimals.
QString RIsoVariable::stringValue(int i, int decimals)
{
    const double v = value(i);
    if (v == miss)
        return QString();
    return QStringLiteral("%1").arg(v, 0, 'f', decimals < 0 ? decimalCount(0) : decimals);
}

// Needs only the inventory, not the station's samples. The day of the year is derived from the
// decimal year, and a missing year is passed on instead of being converted.
double RIsoVariable::basicValue(int stationId) const
{
    RCollectionInventory* inventory = set->collection()->collectionInventory();
    if (!inventory || !inventory->isLoaded() || stationId < 0)
        return miss;
    switch (varID) {
    case timeId:
        return inventory->decimalYear(stationId);
    case dayOfYearId: {
        const double d = inventory->decimalYear(stationId);
        return d == miss ? miss : double(getDayOfYear(d));
    }
    case latitudeId:
        return inventory->latitude(stationId);
    case longitudeId:
        return inventory->longitude(stationId, set->map());
    default:
        return miss;
    }
}

// Each early return after the entry has been set to missing leaves it that way, so a station that
// cannot be read or lacks the variable is not read again on every request.
void RIsoVariable::calcValue(int i)
{
    if (!ensureValues() || i < 0 || i >= valCount || vals[i] != notComputed)
        return;
    RValidStatSet* valid = set->validStations();
    if (!valid || valid->size() == 0)
        return;
    // A missing result is cached as well; only invalidation computes it again.
    vals[i] = miss;
    const int stationId = valid->stationId(i);
    if (isBasic()) {
        vals[i] = basicValue(stationId);
        return;
    }
    RCollection* coll = set->collection();
    const QELVariable* var = coll->dataVar(varID);
    const QELVariable* surface = coll->dataVar(surfaceVarID);
    if (!var)
        return;
    RStation* station = set->workStation();
    // Samples already loaded are used again, so computing several variables for one station, as
    // calcValues() does, takes one read.
    if (station->stationID() != stationId || station->sampleCount() == 0) {
        if (station->readData(stationId) != QEL::NoErr)
            return;
    }
    const int n = station->sampleCount();
    if (n == 0)
        return;
    const double* v = station->data(var, true);
    if (!v)
        return;

    // The first and last sample go by the variable's own non-missing values; the surface variable
    // is not consulted, so it may even be unknown.
    if (surfValue == firstSample) {
        for (int k = 0; k < n; ++k)
            if (v[k] != miss) {
                vals[i] = v[k];
                return;
            }
        return;
    }
    if (surfValue == lastSample) {
        for (int k = n - 1; k >= 0; --k)
            if (v[k] != miss) {
                vals[i] = v[k];
                return;
            }
        return;
    }
    if (!surface)
        return;
    if (surfValue == surfaceMinimum || surfValue == surfaceMaximum) {
        const double* s = station->data(surface, true);
        if (!s)
            return;
        // data() of one variable may move the arrays of another: read v again.
        v = station->data(var, true);
        double meanStep, lo, hi;
        int loIndex = -1, hiIndex = -1;
        if (myMinMax(n, s, miss, meanStep, loIndex, lo, hiIndex, hi) < 1)
            return;
        // With surface samples 5, 3, 1, 4 the minimum is at index 2 and v[2] is taken; with 5, 3,
        // 1 the same index is the last one and the value stays missing.
        const int k = surfValue == surfaceMinimum ? loIndex : hiIndex;
        // An extremum at either end may lie beyond the profile: no value.
        if (k > 0 && k < n - 1)
            vals[i] = v[k];
        return;
    }
    vals[i] = crossingValue(var, surface, v, n);
}

// Looks for the surface value h in up to three ways: a sample that already lies on it, the first
// crossing between neighbouring samples, or the first crossing between nodes of the standard grid.
// Dense data use the samples and sparse data the grid, never one after the other.
double RIsoVariable::crossingValue(const QELVariable* var, const QELVariable* surface, const double* v, int n)
{
    RStation* station = set->workStation();
    const double h = surfValue;
    // Counted before the data() calls below, which may move the array that v points to.
    const int m = DataValues::nonMissCount(v, n);
    const double* s = station->data(surface, true);
    v = station->data(var, true);
    if (s) {
        const int k = findIndex(s, n, h, 0.1);
        if (k != QEL::missINT32 && k >= 0 && k < n && v[k] != miss)
            return v[k];
    }
    // Dense means that fewer than a tenth of the values are missing: 185 of 200 leaves 0.075 and
    // passes. Type "B" stations also need more than 100 values, so 46 of 50 passes for other types
    // but sends a "B" station to the grid.
    const bool sampleOrder = s && double(n - m) / double(n) < 0.1
        && (station->metaStringStationType() != QLatin1String("B") || m > 100);
    if (sampleOrder) {
        for (int k = 0; k + 1 < n; ++k) {
            // Equal neighbours are skipped because the interpolation divides by their difference.
            if (s[k] == miss || s[k + 1] == miss || v[k] == miss || v[k + 1] == miss || s[k + 1] == s[k])
                continue;
            // The product is zero or negative when h lies between the two samples or on one of
            // them. With s going from 4 to 8, v from 10 to 20 and h = 5 it is -3, and the result
            // is 10 + 1 * 10 / 4 = 12.5.
            if ((h - s[k + 1]) * (h - s[k]) <= 0)
                return v[k] + (h - s[k]) * (v[k + 1] - v[k]) / (s[k + 1] - s[k]);
        }
        return miss;
    }
    // Both calls use the same nodes, because the first one fixes the grid of the primary variable
    // for this station. Index k therefore means the same place in both regions.
    if (!standardData(var, spreadSize, nullptr, true) || !standardData(surface, spreadSize, nullptr, true))
        return miss;
    // The second region may have grown the arena: take both addresses afresh.
    RMemArea& area = station->standardDataArea();
    const double* gv = reinterpret_cast<const double*>(area.regionAddress(var->varID()));
    const double* gs = reinterpret_cast<const double*>(area.regionAddress(surface->varID()));
    const int c = station->standardSampleCount();
    if (!gv || !gs || c < 2)
        return miss;
    for (int k = 0; k + 1 < c; ++k) {
        if (gs[k] == miss || gs[k + 1] == miss || gv[k] == miss || gv[k + 1] == miss || gs[k] == gs[k + 1])
            continue;
        const double t = (h - gs[k]) / (gs[k + 1] - gs[k]);
        // The upper end is left to the next interval, which starts there. With gs from 2 to 6, gv
        // from 8 to 4 and h = 3, t is 0.25 and the result 7.
        if (t >= 0 && t < 1)
            return gv[k] + t * (gv[k + 1] - gv[k]);
    }
    return miss;
}

// Returns a variable's estimates on the standard grid, cached by variable id in the work station's
// area. A cached region is returned as it is, so count and grid matter only on the first request
// for a station. The area owns the memory, and a later request may move it, so the address must
// not be kept across calls. count is limited to spreadSize because linest() also writes into the
// fixed spread array.
double* RIsoVariable::standardData(const QELVariable* var, int count, const double* grid, bool checkGaps)
{
    RStation* station = set->workStation();
    RMemArea& area = station->standardDataArea();
    if (!var || count < 1 || count > spreadSize)
        return nullptr;
    const int id = var->varID();
    if (char* cached = area.regionAddress(id))
        return reinterpret_cast<double*>(cached);
    RCollection* coll = set->collection();
    const QELVariable* primary = coll->primaryVar();
    if (!primary || station->sampleCount() == 0)
        return nullptr;
    const int n = station->sampleCount();
    // Checked before any region is requested, so a station lacking either variable leaves nothing
    // behind in the area.
    if (!station->data(primary, true) || !station->data(var, true))
        return nullptr;

    // The primary variable is the grid itself: its region holds the node positions, either given
    // by the caller or laid out between the smallest and largest sample.
    if (id == primary->varID()) {
        const double* p = station->data(primary, true);
        std::vector<double> nodes(size_t(count), miss);
        if (grid) {
            std::copy(grid, grid + count, nodes.begin());
        } else {
            double lo, hi;
            if (mimaex(n, p, miss, lo, hi) < 1)
                return nullptr;
            setup1DGrid(nodes.data(), count, lo, hi, coll->primaryVarGridStepFactor());
        }
        auto* region = reinterpret_cast<double*>(area.request(id, int(sizeof(double)) * count));
        if (!region)
            return nullptr;
        std::copy(nodes.begin(), nodes.end(), region);
        station->setStandardSampleCount(count);
        return region;
    }

    // Recurses once at most, since the primary variable takes the branch above.
    if (!standardData(primary, count, grid, true))
        return nullptr;
    // The nodes are copied out because the request for this variable's own region may move the
    // cached grid.
    std::vector<double> g(static_cast<size_t>(count));
    {
        const auto* cachedGrid = reinterpret_cast<const double*>(area.regionAddress(primary->varID()));
        std::copy(cachedGrid, cachedGrid + count, g.begin());
    }
    const double* p = station->data(primary, true);
    const double* y = station->data(var, true);
    // The estimates go to a local buffer first: a failed estimate must leave no region behind.
    std::vector<double> estimates(size_t(count), miss);
    double xMin, xMax;
    // Starts as an empty span; if linest() leaves it so, the gap check drops every node it visits.
    int first = -1, last = -2;
    if (linest(n, p, y, miss, count, g.data(), estimates.data(), spread, xMin, xMax, first, last) != 0)
        return nullptr;
    if (checkGaps && count >= 2) {
        const RCoverageChecker* checker = coll->coverageChecker();
        const bool spreadTest = checker && coll->knowsCoverageTolerances();
        // Removes estimates that lie too far from the data: more than one node outside first to
        // last, or with a spread above the local limit.
        for (int k = 0; k + 1 < count; ++k) {
            bool drop = first > last || k < first - 1 || k > last + 1;
            if (!drop && spreadTest) {
                const double x = (g[k] + g[k + 1]) / 2;
                // The limit is the coverage tolerance in units of the node distance, scaled by a
                // factor that grows with x up to 1. At x = 100 the factor is 0.2 + 0.075 = 0.275,
                // so a tolerance of 50 and nodes 25 apart allow a spread of 0.55.
                const double limit
                    = std::min(1.0, 0.2 + 0.0075 * std::sqrt(std::fabs(x))) * checker->tolerance(x) / (g[k + 1] - g[k]);
                drop = spread[k] > limit;
            }
            if (drop)
                estimates[size_t(k)] = miss;
        }
    }
    auto* region = reinterpret_cast<double*>(area.request(id, int(sizeof(double)) * count));
    if (!region)
        return nullptr;
    std::copy(estimates.begin(), estimates.end(), region);
    return region;
}

// Basic variables get three decimals, except the day of the year, which is a whole number.
int RIsoVariable::decimalCount(int extra) const
{
    if (!isBasic()) {
        if (const QELVariable* v = set->collection()->dataVar(varID))
            return v->decimalCount(extra);
    }
    return varID == dayOfYearId ? extra : extra + 3;
}

QString RIsoVariable::fullLabel(bool clean) const
{
    return fullLabel(set->collection(), varID, surfaceVarID, surfValue, clean);
}

// Basic variables have no surface, so their plain label is returned even without a collection.
// Others read as variable, " @ ", surface and "=value", and an unknown variable or surface gives
// an empty label.
QString RIsoVariable::fullLabel(RCollection* collection, int varId, int surfaceVarId, double surfaceValue, bool clean)
{
    if (const BasicVar* b = basicVar(varId))
        return QString::fromLatin1(b->label);
    if (!collection)
        return QString();
    const QELVariable* v = collection->dataVar(varId);
    const QELVariable* s = collection->dataVar(surfaceVarId);
    if (!v || !s)
        return QString();
    return v->fullLabel(clean, false) + QStringLiteral(" @ ") + s->fullLabel(clean, false) + QLatin1Char('=')
        + surfaceStringFromValue(surfaceValue, s->decimalCount(0));
}

QString RIsoVariable::unitLabel(bool clean) const
{
    if (!isBasic()) {
        if (const QELVariable* v = set->collection()->dataVar(varID))
            return v->unitLabel(clean);
    }
    return varID == timeId ? QString::fromLatin1(timeUnits) : QString();
}

// The four special surfaces are marker values compared exactly, and they are written as words that
// surfaceValueFromString() turns back into the same markers.
QString RIsoVariable::surfaceStringFromValue(double value, int decimals)
{
    if (value == firstSample)
        return QStringLiteral("first");
    if (value == lastSample)
        return QStringLiteral("last");
    if (value == surfaceMinimum)
        return QStringLiteral("minimum");
    if (value == surfaceMaximum)
        return QStringLiteral("maximum");
    return QStringLiteral("%1").arg(value, 0, 'f', std::max(0, decimals));
}

// Text that is neither a known word nor a finite number falls back to the first sample, so the
// caller cannot tell it from "first".
double RIsoVariable::surfaceValueFromString(const QString& text)
{
    if (text == QLatin1String("first"))
        return firstSample;
    if (text == QLatin1String("last"))
        return lastSample;
    if (text == QLatin1String("minimum"))
        return surfaceMinimum;
    if (text == QLatin1String("maximum"))
        return surfaceMaximum;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : firstSample;
}

// The ends may come in either order: 8 and 2 give the range 2 to 8.
void RIsoVariable::setRange(double a, double b)
{
    validateRange(a, b);
    rangeMinimum = std::min(a, b);
    rangeMaximum = std::max(a, b);
}

// Only widens an existing range: 2 to 8 updated with 5 and 12 becomes 2 to 12. The first call
// after a reset takes its ends as they are, and autoscaling then replaces both by the limits that
// autoScale() returns.
void RIsoVariable::updateRange(double a, double b, bool autoscale)
{
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    rangeMinimum = rangeMinimum == unset ? lo : std::min(lo, rangeMinimum);
    rangeMaximum = rangeMaximum == notComputed ? hi : std::max(hi, rangeMaximum);
    validateRange(rangeMinimum, rangeMaximum);
    if (autoscale) {
        double first, last, firstMajor, minor, major;
        autoScale(rangeMinimum, rangeMaximum, first, last, firstMajor, minor, major);
        rangeMinimum = first;
        rangeMaximum = last;
    }
}

// ---------------------------------------------------------------------------------------------

RIsoVarSet::RIsoVarSet(RCollection* collection, RValidStatSet* validStations, RGeographicMap* map)
    : coll(collection), station(new RStation(collection, workStationCapacity)), geoMap(map), valid(validStations)
{
    // The new variables ask this set for its station count, so the list of valid stations has to
    // be in place by now.
    setBasicVars();
}

// The set owns its variables and the work station; collection, map and valid station list are left
// to others.
RIsoVarSet::~RIsoVarSet()
{
    deleteVar(-1);
    delete station;
}

int RIsoVarSet::validStationCount() const
{
    return valid ? valid->size() : 0;
}

// Discards the user variables as well, so that the basic ones get the lowest keys again.
int RIsoVarSet::setBasicVars()
{
    deleteVar(-1);
    basicVarCount = 4;
    for (const BasicVar& b : basicVars)
        appendVar(new RIsoVariable(this, b.id, 0, RIsoVariable::firstSample), QEL::missINT32);
    return vars.size();
}

// Adds up to four user variables, each at the first sample. Skipped ids do not use up a place: if
// the primary variable is first among six ids, the next four suitable ones are still taken.
int RIsoVarSet::setDfltVars()
{
    setBasicVars();
    const QList<int> ids = coll->isovarDisplayVarIDList();
    const int primaryId = coll->primaryVarID();
    const int wanted = std::min(4, int(ids.size()));
    int added = 0;
    for (int id : ids) {
        if (added >= wanted)
            break;
        // The derived longitude and latitude carry ids of the basic range, which no user
        // variable may hold.
        if (id == primaryId || RIsoVariable::isBasicId(id))
            continue;
        appendVar(new RIsoVariable(this, id, primaryId, RIsoVariable::firstSample), QEL::missINT32);
        ++added;
    }
    return vars.size();
}

// Takes ownership of the variable. A variable already stored under the key is deleted, so pointers
// to it become invalid; missINT32 asks for the lowest free key.
int RIsoVarSet::appendVar(RIsoVariable* variable, int key)
{
    if (key == QEL::missINT32)
        key = nextVarID();
    if (RIsoVariable* old = vars.value(key, nullptr); old && old != variable)
        delete old;
    vars.insert(key, variable);
    return key;
}

// Gaps are filled first: with keys 0 to 3 and 5 in use the result is 4, so the key of a deleted
// variable can come back for another one.
int RIsoVarSet::nextVarID() const
{
    int key = 0;
    while (vars.contains(key))
        ++key;
    return key;
}

// A negative key deletes all variables, the basic ones included. Returns how many were deleted.
int RIsoVarSet::deleteVar(int key)
{
    if (key < 0) {
        const int n = vars.size();
        qDeleteAll(vars);
        vars.clear();
        return n;
    }
    RIsoVariable* v = vars.take(key);
    if (!v)
        return 0;
    delete v;
    return 1;
}

QList<int> RIsoVarSet::varIDList(bool includeBasic, bool includeUser) const
{
    QList<int> keys;
    for (auto it = vars.cbegin(); it != vars.cend(); ++it) {
        const bool basic = it.value()->isBasic();
        if ((basic && includeBasic) || (!basic && includeUser))
            keys.append(it.key());
    }
    return keys;
}

QStringList RIsoVarSet::varLabels(bool clean) const
{
    QStringList labels;
    for (const RIsoVariable* v : vars) {
        QString text = toQString(v->fullLabel(false));
        if (clean)
            cleanString(text);
        labels.append(text);
    }
    return labels;
}

// Starts at the first user key. The entries are allocated here and belong to the caller.
QList<RIsoVarInfo*> RIsoVarSet::isoVarInfoList() const
{
    QList<RIsoVarInfo*> list;
    for (auto it = vars.lowerBound(basicVarCount); it != vars.cend(); ++it)
        list.append(new RIsoVarInfo{it.value()->varId(), it.value()->surfaceVarId(), it.value()->surfaceValue()});
    return list;
}

// Visits all chosen variables for one station in a row, so they share the samples loaded by the
// first that needs them. Null keys select all variables.
void RIsoVarSet::calcValues(int i, const QList<int>* keys)
{
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        if (!keys || keys->contains(it.key()))
            it.value()->calcValue(i);
}

// The work station is emptied too; otherwise calcValue() would find the same station id there and
// compute from the old samples.
int RIsoVarSet::clearValues(int key)
{
    station->clear();
    if (key < 0) {
        for (RIsoVariable* v : vars)
            v->clear();
        return vars.size();
    }
    RIsoVariable* v = vars.value(key, nullptr);
    if (!v)
        return 0;
    v->clear();
    return 1;
}

// Marks a single position for recomputation in all variables; their arrays and ranges are kept.
void RIsoVarSet::invalidateValues(int i)
{
    for (RIsoVariable* v : vars)
        if (v->values() && i >= 0 && i < v->valueCount())
            const_cast<double*>(v->values())[i] = RIsoVariable::notComputed;
    // The station's data changed: what the work station holds of it is stale.
    if (station->stationID() == (valid ? valid->stationId(i) : -1))
        station->clear();
}

QELSampleFilter* RIsoVarSet::sampleFilter() const
{
    return const_cast<QELSampleFilter*>(&station->sampleFilter());
}

// Cached values depend on the filter, so a real change clears all of them, while an equal filter
// keeps them and returns false.
bool RIsoVarSet::setSampleFilter(const QELSampleFilter& filter)
{
    if (filter == station->sampleFilter())
        return false;
    station->clear();
    station->setSampleFilter(filter);
    clearValues(-1);
    return true;
}

// The work station is tied to its collection and has to be replaced. coll must change first,
// because validateVarSet() looks the variables up in it.
bool RIsoVarSet::changeCollectionTo(RCollection* collection)
{
    coll = collection;
    delete station;
    station = new RStation(collection, workStationCapacity);
    validateVarSet();
    return true;
}

// Drops user variables whose variable or surface the current collection does not know, and returns
// how many were dropped.
int RIsoVarSet::validateVarSet()
{
    const QELVarPtrList known = coll->dataVarPtrList(true, true);
    auto fits = [&](int id) {
        const QELVariable* v = coll->dataVar(id);
        return v && std::find(known.cbegin(), known.cend(), v) != known.cend();
    };
    // Keys are collected first because deleteVar() changes the map that the loop walks through.
    QList<int> doomed;
    for (auto it = vars.lowerBound(basicVarCount); it != vars.cend(); ++it) {
        const RIsoVariable* v = it.value();
        if (v->isBasic() || !fits(v->varId()) || !fits(v->surfaceVarId()))
            doomed.append(it.key());
    }
    for (int key : doomed)
        deleteVar(key);
    return doomed.size();
}
