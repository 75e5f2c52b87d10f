/*
 * Turns two neighbouring stations into one pair station with averaged properties, geostrophic
 * velocities and cell areas on standard depths. Both profiles are first estimated on those depths,
 * then the shallower one is extended downwards with help from the deeper one, so that dynamic
 * heights can be compared to the deeper station's last level. Velocities start out relative to the
 * top level and are then shifted to zero at the reference depth. The target collection must have
 * been created by the function here, since variables are addressed by position: the source's data
 * variables first, the added ones after them.
 */
#include "science/GeostrophicVelocity.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/GeoHelpers.h"
#include "science/EOS80.h"
#include "util/Calendar.h"
#include "util/NumericRanges.h"
#include "util/Regression.h"
#include "util/TextFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Must ascend strictly: the extrapolation and the area weights divide by differences between these
// depths.
const double standardDepthsOcean[standardDepthCountOcean]
    = {0,    5,    11,   16,   23,   29,   36,   43,   50,   58,   66,   74,   83,   92,   102,  112,  122,
       133,  145,  156,  169,  182,  196,  210,  225,  240,  256,  273,  291,  310,  329,  349,  370,  392,
       416,  440,  465,  491,  519,  547,  578,  609,  642,  676,  712,  749,  789,  829,  872,  917,  964,
       1012, 1063, 1117, 1172, 1230, 1291, 1355, 1421, 1490, 1563, 1639, 1718, 1801, 1887, 1977, 2072, 2170,
       2274, 2381, 2494, 2612, 2734, 2863, 2997, 3137, 3284, 3437, 3597, 3765, 3940, 4122, 4313, 4513, 4721,
       4939, 5167, 5405, 5653, 5913, 6185, 6468, 6765, 7075, 7398, 7737, 8090, 8460, 8846, 9250};

namespace {

constexpr double miss = QEL::missDOUBLE;
// Also the stride of every profile block: variable i starts at i * levelCountMax, however many
// levels are in use.
constexpr int levelCountMax = standardDepthCountOcean;
constexpr double degToRad = 0.017453292519943295;
// Leaves the stored quality flag of a meta value as it is.
constexpr char keepFlag = 127;

struct AddedVar
{
    const char* name;
    const char* units;
};
// Velocity, its north and east components and the area, appended after the source's variables.
const AddedVar addedDataVars[] = {{"Geostr. Vel.", "cm s~^-~^1"},
                                  {"Geostr. Vel. (north comp.)", "cm s~^-~^1"},
                                  {"Geostr. Vel. (east comp.)", "cm s~^-~^1"},
                                  {"Area", "10~^6 m~^2"}};

// The order is a contract with gvCalcPairData, which finds the distance as the last meta variable,
// the velocity right after the cloned data variables and the area three places further on.
QELCollectionInfo targetDefinition(const RCollection* source)
{
    QELVarPtrList metaVars = RCollection::qelcf6StandardMetaVars();
    metaVars.append(
        new QELVariable("Distance", "km", 1, QELQualityFlagSet::QEL, QELVariable::METABASIC, QELVariable::FLOAT));
    QELVarPtrList dataVars = source->clonedDataVars();
    for (const AddedVar& v : addedDataVars)
        dataVars.append(
            new QELVariable(v.name, v.units, 2, QELQualityFlagSet::QEL, QELVariable::BASIC, QELVariable::FLOAT));
    return QELCollectionInfo(metaVars, dataVars, source->primaryVarID(), {}, QELCollection::Ocean,
                             QELCollection::Profiles, QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
}

// The station's values of one variable after its sample filter, copied because further
// requests may move the station's value area; empty when it has none.
std::vector<double> valuesOf(RStation* station, const QELVariable* var)
{
    // The depth values and the property values must pass through the same filter, or their indices
    // would no longer match in the regressions.
    const double* values = var ? station->data(var, true) : nullptr;
    if (!values)
        return {};
    return std::vector<double>(values, values + station->sampleCount());
}

// Estimates every data variable but the depth on the standard depths into blocks; the depth
// block holds the standard depths. Returns the last level index, at least 0.
int levelProfiles(RCollection* source, RStation* station, const std::vector<double>& depths, int depthVar,
                  std::vector<double>& blocks)
{
    const int varCount = source->dataVarCount();
    const int n = static_cast<int>(depths.size());
    double spreads[levelCountMax];
    int last = 0;
    for (int i = 0; i < varCount; ++i) {
        double* block = blocks.data() + i * levelCountMax;
        if (i == depthVar) {
            std::copy(standardDepthsOcean, standardDepthsOcean + levelCountMax, block);
            continue;
        }
        const QELVariable* var = source->dataVar(i);
        const double* values = var ? station->data(var, true) : nullptr;
        // The block keeps the missing values the caller filled in, so a variable absent at this
        // station is later taken from the other one.
        if (!values)
            continue;
        double xMin = 0, xMax = 0;
        int firstInside = -1, lastInside = -2;
        linest(n, depths.data(), values, miss, levelCountMax, standardDepthsOcean, block, spreads, xMin, xMax,
               firstInside, lastInside);
        // The deepest level reached by any variable counts; single variables may end higher up and
        // stay missing below. Starting at 0 hides the -2 used for no level inside the range.
        last = std::max(last, lastInside);
    }
    return last;
}

void appendWarning(const QString& logPath, const QString& line)
{
    if (!logPath.isEmpty())
        appendRecord(logPath, line);
}

} // namespace

bool gvCreateTargetCollection(const QString& path, RCollection* source)
{
    if (!source)
        return false;
    QELCollectionInfo info = targetDefinition(source);
    auto target = std::make_unique<RCollection>(path);
    // The collection object is destroyed on return and only success is reported, so the caller has
    // to open the result by its path.
    return target->createCollection(info) == QEL::NoErr;
}

// Extends the shallow profiles from below shallowLast to deepLast by distance-weighted means of
// both stations. Both blocks use a stride of levelCountMax, and skipVar keeps its column, which
// for the depth already holds the standard depths. Levels down to shallowLast are not written, so
// a gap there stays a gap.
void gvExtrapolate(const double* deep, int deepLast, double* shallow, int shallowLast, int varCount, int skipVar,
                   const double* levels)
{
    const int a = shallowLast, e = deepLast;
    // Nothing to extend when the shallow profile already reaches as deep. The test also guarantees
    // that level a + 1 exists for the spacing below.
    if (a >= e || a < 0 || e >= levelCountMax)
        return;
    const double spacing = levels[a + 1] - levels[a];
    for (int i = 0; i < varCount; ++i) {
        if (i == skipVar)
            continue;
        const double* d = deep + i * levelCountMax;
        double* s = shallow + i * levelCountMax;
        for (int t = a + 1; t <= e; ++t) {
            double sum = 0, weights = 0;
            for (int m = std::max(0, a - 1); m <= e; ++m) {
                // Distance in units of the first spacing below a. The floor of 0.2 avoids a
                // division by zero at m == t and limits the weight of very close levels.
                const double c = std::max(0.2, std::fabs(levels[m] - levels[t]) / spacing);
                const double c2 = c * c;
                // Only levels at or above a enter from the shallow side, so values written at
                // earlier t never feed later means.
                if (m <= a && s[m] != miss) {
                    sum += s[m] / c2;
                    weights += 1 / c2;
                }
                if (d[m] != miss) {
                    // The added 2 keeps a deep value below half weight. For t = a + 1 and m = a, c
                    // is 1: the shallow value weighs 1, the deep one 1/3. Further down the shallow
                    // weights fade and the deep profile takes over.
                    sum += d[m] / (c2 + 2);
                    weights += 1 / (c2 + 2);
                }
            }
            // Without a single valid value in reach the level keeps what it had.
            if (weights > 0)
                s[t] = sum / weights;
        }
    }
}

// Computes velocity from the difference of dynamic heights and writes it with its components into
// pair. False means the positions are too close or too near the equator, or the arguments are
// unusable; distanceKm and direction are set even then. True does not promise velocities: without
// temperature, salinity or a valid reference they are written as missing.
bool gvCalcVelocities(double referenceDepth, RCollection* target, RStation* pair, const double* firstProfiles,
                      double lon1, double lat1, const double* secondProfiles, double lon2, double lat2, int levelCount,
                      int velocityVar, int temperatureVar, int salinityVar, double minDistanceKm, double minAbsLatitude,
                      double& distanceKm, double& direction, const double* levels)
{
    double angle = 0;
    distanceKm = distance(lon1, lat1, lon2, lat2, &angle);
    // Perpendicular to the line between the stations. The components below take the sine as north
    // and the cosine as east, so the angle counts from east towards north.
    direction = std::fmod(angle + 90, 360.0);

    const double lat = (lat1 + lat2) / 2;
    const double f = coriolis(lat);
    // A zero Coriolis parameter or distance would divide by zero even when the limits allow it.
    if (minAbsLatitude > std::fabs(lat) || minDistanceKm > distanceKm || f == 0 || distanceKm <= 0)
        return false;
    // The bound on levelCount protects the fixed arrays below.
    if (!target || !pair || levelCount < 1 || levelCount > levelCountMax)
        return false;

    double u[levelCountMax];
    std::fill(u, u + levelCount, miss);
    // Temperature and salinity blocks lie among the source's variables, below the added ones.
    const bool haveTS
        = temperatureVar >= 0 && temperatureVar < velocityVar && salinityVar >= 0 && salinityVar < velocityVar;
    if (haveTS) {
        const double* t1 = firstProfiles + temperatureVar * levelCountMax;
        const double* s1 = firstProfiles + salinityVar * levelCountMax;
        const double* t2 = secondProfiles + temperatureVar * levelCountMax;
        const double* s2 = secondProfiles + salinityVar * levelCountMax;
        auto anomaly
            = [](double p, double t, double s) { return t == miss || s == miss ? miss : EOS80(p, t, s) - v350p(p); };
        // Dynamic heights integrate downwards: below the first level without an anomaly at either
        // station the velocities stay missing.
        double pPrev = calPress(levels[0], lat);
        double d1Prev = anomaly(pPrev, t1[0], s1[0]);
        double d2Prev = anomaly(pPrev, t2[0], s2[0]);
        if (d1Prev != miss && d2Prev != miss) {
            // The integrals start here, so all velocities are first relative to the top level.
            u[0] = 0;
            double dyn1 = 0, dyn2 = 0;
            for (int j = 1; j < levelCount; ++j) {
                const double p = calPress(levels[j], lat);
                const double d1 = anomaly(p, t1[j], s1[j]);
                const double d2 = anomaly(p, t2[j], s2[j]);
                if (d1 == miss || d2 == miss)
                    break;
                // Trapezoidal rule: a step of 5 dbar between anomalies of 0.002 and 0.001 adds
                // 0.0075.
                dyn1 += (p - pPrev) * (d1Prev + d1) / 2;
                dyn2 += (p - pPrev) * (d2Prev + d2) / 2;
                // p in dbar, anomalies in 1e-3 m^3/kg and L in km give cm/s.
                u[j] = (dyn1 - dyn2) / (f * distanceKm);
                pPrev = p;
                d1Prev = d1;
                d2Prev = d2;
            }
        }
    }

    // A single level is the reference level itself.
    double reference = u[0];
    if (levelCount > 1) {
        double spread = 0, xMin = 0, xMax = 0;
        int firstInside = -1, lastInside = -2;
        // Estimates the relative velocity at the reference depth, which need not be a standard
        // level.
        linest(levelCount, levels, u, miss, 1, &referenceDepth, &reference, &spread, xMin, xMax, firstInside,
               lastInside);
    }
    double north[levelCountMax], east[levelCountMax];
    const double sinDir = std::sin(direction * degToRad), cosDir = std::cos(direction * degToRad);
    for (int j = 0; j < levelCount; ++j) {
        // Without a reference velocity nothing can be made absolute, so the whole profile becomes
        // missing.
        if (u[j] == miss || reference == miss) {
            u[j] = north[j] = east[j] = miss;
            continue;
        }
        u[j] -= reference;
        north[j] = u[j] * sinDir;
        east[j] = u[j] * cosDir;
    }
    const double* columns[] = {u, north, east};
    for (int k = 0; k < 3; ++k)
        if (const QELVariable* v = target->dataVar(velocityVar + k))
            pair->setRawValues(v, levelCount, columns[k], nullptr);
    return true;
}

// Fills pair from two stations: position and time first, then averaged properties, velocities,
// distance and area. False only for a null argument or a station without valid depths; when
// velocities cannot be computed a warning is logged and the rest is still written.
bool gvCalcPairData(RCollection* source, RCollection* target, RStation* first, RStation* second, RStation* pair,
                    RGeographicMap* map, int depthVar, int temperatureVar, int salinityVar, int referenceVar,
                    double referenceValue, double minDistanceKm, double minAbsLatitude, const QString& label,
                    const QString& logPath)
{
    if (!source || !target || !first || !second || !pair)
        return false;
    // Every meta value missing with its default flag, so nothing of the previous pair remains.
    pair->initializeMetaVars();
    const int varCount = source->dataVarCount();
    const QELVariable* depth = depthVar >= 0 && depthVar < varCount ? source->dataVar(depthVar) : nullptr;
    const std::vector<double> depths1 = valuesOf(first, depth);
    const std::vector<double> depths2 = valuesOf(second, depth);
    double min1 = 0, max1 = 0, min2 = 0, max2 = 0;
    if (mimaex(static_cast<int>(depths1.size()), depths1.data(), miss, min1, max1) == 0
        || mimaex(static_cast<int>(depths2.size()), depths2.data(), miss, min2, max2) == 0)
        return false;
    // On equal depths the second station counts as the deeper one. The first-to-second order is
    // restored before the velocity call, because it decides the sign.
    const bool secondDeeper = max2 >= max1;
    RStation* deep = secondDeeper ? second : first;
    RStation* shallow = secondDeeper ? first : second;
    const std::vector<double>& deepDepths = secondDeeper ? depths2 : depths1;
    const std::vector<double>& shallowDepths = secondDeeper ? depths1 : depths2;

    double lon1 = first->metaLongitude(map, nullptr), lon2 = second->metaLongitude(map, nullptr);
    const double lat1 = first->metaLatitude(), lat2 = second->metaLatitude();
    // Neighbours on both sides of the longitude seam are less than half a turn apart.
    if (lon1 != miss && lon2 != miss) {
        // Stations at 350 and 10 become 350 and 370, so their middle is 360, stored as 0 without a
        // map, instead of 180 on the far side of the globe.
        if (lon2 - lon1 > 180)
            lon2 -= 360;
        else if (lon1 - lon2 > 180)
            lon2 += 360;
    }
    double lon = (lon1 + lon2) / 2;
    // Stored longitudes run from 0 to 360.
    if (!map && lon < 0)
        lon += 360;
    else if (!map && lon >= 360)
        lon -= 360;
    pair->setMetaValue(QELVariable::METACRUISE, label, keepFlag);
    pair->setMetaValue(QELVariable::METALONGITUDE, lon, keepFlag);
    pair->setMetaValue(QELVariable::METALATITUDE, (lat1 + lat2) / 2, keepFlag);
    const double time1 = first->metaValue(QELVariable::METATIME), time2 = second->metaValue(QELVariable::METATIME);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0;
    // A date needs both times; with one missing, all its parts are stored as missing rather than
    // taken from one station.
    const bool haveTime = time1 != miss && time2 != miss;
    if (haveTime)
        dateFromDecimalYear((time1 + time2) / 2, year, month, day, hour, minute, seconds);
    const struct
    {
        QELVariable::VarType type;
        double value;
    } dateValues[] = {{QELVariable::METAYEAR, double(year)},     {QELVariable::METAMONTH, double(month)},
                      {QELVariable::METADAY, double(day)},       {QELVariable::METAHOUR, double(hour)},
                      {QELVariable::METAMINUTE, double(minute)}, {QELVariable::METASECOND, seconds}};
    for (const auto& d : dateValues)
        pair->setMetaValue(d.type, haveTime ? d.value : miss, keepFlag);

    std::vector<double> deepBlocks(static_cast<size_t>(varCount) * levelCountMax, miss);
    std::vector<double> shallowBlocks(deepBlocks.size(), miss);
    const int deepLast = levelProfiles(source, deep, deepDepths, depthVar, deepBlocks);

    double referenceProfile[levelCountMax];
    std::fill(referenceProfile, referenceProfile + levelCountMax, miss);
    int referenceLast = -2;
    // The reference surface is looked up at the deeper station only, whose profile can reach it
    // without extrapolation from the other.
    if (const QELVariable* rv = source->dataVar(referenceVar)) {
        if (const double* values = deep->data(rv, true)) {
            double spreads[levelCountMax], xMin = 0, xMax = 0;
            int firstInside = -1;
            linest(static_cast<int>(deepDepths.size()), deepDepths.data(), values, miss, levelCountMax,
                   standardDepthsOcean, referenceProfile, spreads, xMin, xMax, firstInside, referenceLast);
        }
    }

    const int shallowLast = levelProfiles(source, shallow, shallowDepths, depthVar, shallowBlocks);
    gvExtrapolate(deepBlocks.data(), deepLast, shallowBlocks.data(), shallowLast, varCount, depthVar,
                  standardDepthsOcean);

    const double* levels = standardDepthsOcean;
    // Standard depths of the last levels reached, not the measured maximum depths.
    const double zs = levels[shallowLast], zd = levels[deepLast];
    const int levelCount = deepLast + 1;
    double values[levelCountMax];
    for (int i = 0; i < varCount; ++i) {
        const QELVariable* tv = target->dataVar(i);
        if (!tv || !tv->isNumeric() || tv->isMetaVar())
            continue;
        const double* d = deepBlocks.data() + i * levelCountMax;
        const double* s = shallowBlocks.data() + i * levelCountMax;
        for (int j = 0; j < levelCount; ++j) {
            // Equal shares down to the shallower station's last level, then its share falls
            // linearly to zero at zd. With zs = 1000 and zd = 2000 the level at 1500 m gets 0.25
            // of the extrapolated value. The division is reached only where zd exceeds zs.
            const double w = j <= shallowLast ? 0.5 : 0.5 * (zd - levels[j]) / (zd - zs);
            if (s[j] != miss && d[j] != miss)
                values[j] = w * s[j] + (1 - w) * d[j];
            else
                values[j] = s[j] != miss ? s[j] : d[j];
        }
        pair->setRawValues(tv, levelCount, values, nullptr);
    }
    pair->setSampleQfValues(levelCount, nullptr);

    double referenceDepth = zd;
    // The regression is turned round, with the property as abscissa and depth as the result. It
    // needs at least two levels; failing that, or without an estimate, the deepest level serves as
    // reference.
    if (referenceLast > 0) {
        double estimate = miss, spread = 0, xMin = 0, xMax = 0;
        int firstInside = -1, lastInside = -2;
        linest(referenceLast + 1, referenceProfile, levels, miss, 1, &referenceValue, &estimate, &spread, xMin, xMax,
               firstInside, lastInside);
        if (estimate != miss)
            referenceDepth = std::min(estimate, zd);
    }

    const double* firstBlocks = secondDeeper ? shallowBlocks.data() : deepBlocks.data();
    const double* secondBlocks = secondDeeper ? deepBlocks.data() : shallowBlocks.data();
    double distanceKm = 0, direction = 0;
    // varCount is the position of the velocity variable, because the added variables follow the
    // source's own.
    const bool computed = gvCalcVelocities(referenceDepth, target, pair, firstBlocks, lon1, lat1, secondBlocks, lon2,
                                           lat2, levelCount, varCount, temperatureVar, salinityVar, minDistanceKm,
                                           minAbsLatitude, distanceKm, direction, levels);

    const QString stationLabel
        = QStringLiteral("%1->%2:%3 degrees")
              .arg(first->metaStringValue(QELVariable::STATIONID), second->metaStringValue(QELVariable::STATIONID),
                   QString::number(static_cast<int>(direction)));
    if (!computed)
        appendWarning(logPath,
                      QStringLiteral("Warning: Pair '%1'. Geostrophic velocities not calculated because "
                                     "positions too close or in equatorial band.")
                          .arg(stationLabel));
    pair->setMetaValue(target->metaVarCount() - 1, distanceKm, keepFlag);

    if (const QELVariable* areaVar = target->dataVar(varCount + 3)) {
        // Below the shallower station the cells shrink linearly to nothing at the deeper one.
        const double k = deepLast > shallowLast ? 1 / (zd - zs) : 1e9;
        auto halfCell = [&](double height, double middle) {
            const double q = std::max(0.0, (middle - zs) * k);
            // Kilometres divided by 1000 times metres give units of 10^6 m^2: 50 km by 10 m is
            // 0.5.
            return q > 1 ? 0.0 : (1 - q) * (distanceKm / 1000) * height;
        };
        for (int j = 0; j < levelCount; ++j) {
            // Each level owns half the gap above and half the gap below, so the halves add up to
            // the section without overlap. At depths 0, 5, 11 the middle level gets 2.5 m and 3 m,
            // each tapered at its own centre.
            values[j] = 0;
            if (j > 0) {
                const double h = (levels[j] - levels[j - 1]) / 2;
                values[j] += halfCell(h, levels[j] - h / 2);
            }
            if (j < deepLast) {
                const double h = (levels[j + 1] - levels[j]) / 2;
                values[j] += halfCell(h, levels[j] + h / 2);
            }
        }
        pair->setRawValues(areaVar, levelCount, values, nullptr);
    }

    // The tolerated gap grows with depth up to 700 m. From 102 m to 416 m it is 175 + 0.25 * 518 =
    // 304.5 m, less than the gap of 314 m, so a warning follows.
    if (zd - zs > std::min(700.0, 175 + 0.25 * (zs + zd)))
        appendWarning(logPath,
                      QStringLiteral("Warning: Pair '%1'. Extrapolated from %2 m to %3 m")
                          .arg(stationLabel, QString::number(zs, 'f', 0), QString::number(zd, 'f', 0)));

    // Placed 10 m below the last level so that the deepest values lie above the bottom.
    pair->setMetaValue(QELVariable::METABOTDEPTH, zd + 10, keepFlag);
    pair->setMetaValue(QELVariable::METASTATION, stationLabel, keepFlag);
    return true;
}
