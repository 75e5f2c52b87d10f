/*
 * Judges whether a station's samples of one variable cover the primary variable densely enough:
 * enough values, a high enough percentage and no gap beyond a depth-dependent limit. The
 * thresholds are loaded from the collection's settings file at construction and used from memory
 * by each check. Changed thresholds reach the file only through write().
 */
#include "collops/RCoverageChecker.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/RConfig.h"

#include <QString>

#include <algorithm>
#include <climits>

namespace {
constexpr const char* settingsGroup = "Good Coverage";
constexpr const char* keyMinVals = "# Values";
constexpr const char* keyMinPerc = "% Values";
constexpr const char* keyGMin = "Gap@minPrimVar";
constexpr const char* keyGSlope = "Gap Slope";
constexpr const char* keyGMax = "Gap Upper Limit";
} // namespace

RCoverageChecker::RCoverageChecker(RCollection* collection) : coll(collection)
{
    read();
}

void RCoverageChecker::read()
{
    // Without a collection or a settings path the thresholds keep their present values.
    const QString path = coll ? coll->settingsFilePath() : QString();
    if (path.isEmpty())
        return;
    const RConfig config(path, nullptr, QLatin1String(settingsGroup));
    // Each present value is handed over as the default for its entry.
    minVals = config.getIntEntry(QLatin1String(keyMinVals), minVals);
    minPerc = config.getIntEntry(QLatin1String(keyMinPerc), minPerc);
    gMin = config.getFloatEntry(QLatin1String(keyGMin), gMin);
    gSlope = config.getFloatEntry(QLatin1String(keyGSlope), gSlope);
    gMax = config.getFloatEntry(QLatin1String(keyGMax), gMax);
}

void RCoverageChecker::write()
{
    const QString path = coll ? coll->settingsFilePath() : QString();
    if (path.isEmpty())
        return;
    RConfig config(path, nullptr, QLatin1String(settingsGroup));
    config.setEntry(QLatin1String(keyMinVals), minVals);
    config.setEntry(QLatin1String(keyMinPerc), minPerc);
    config.setEntry(QLatin1String(keyGMin), gMin);
    config.setEntry(QLatin1String(keyGSlope), gSlope);
    config.setEntry(QLatin1String(keyGMax), gMax);
}

void RCoverageChecker::vals(int& minValCount, int& minPercentage, double& gapAtMin, double& gapSlope,
                            double& gapUpperLimit) const
{
    minValCount = minVals;
    minPercentage = minPerc;
    gapAtMin = gMin;
    gapSlope = gSlope;
    gapUpperLimit = gMax;
}

// Takes effect for the next check but changes memory only; a later read() can replace values that
// were not written first.
void RCoverageChecker::setVals(int minValCount, int minPercentage, double gapAtMin, double gapSlope,
                               double gapUpperLimit)
{
    minVals = minValCount;
    minPerc = minPercentage;
    gMin = gapAtMin;
    gSlope = gapSlope;
    gMax = gapUpperLimit;
}

// Largest gap allowed around z: linear in z, capped at gMax. With gMin 10, gSlope 0.1 and gMax
// 200, z = 500 allows 60, while z = 3000 would give 310 and is cut to 200.
double RCoverageChecker::tolerance(double z) const
{
    return std::min(gMax, z * gSlope + gMin);
}

// QEL::missDOUBLE as minPrim or maxPrim leaves that end of the range open. Without a station or
// collection the answer is true; an unknown or non-numeric variable gives false.
bool RCoverageChecker::hasGoodCoverage(RStation* station, int varID, double minPrim, double maxPrim)
{
    if (!station || !coll)
        return true;
    const QELVariable* var = coll->dataVar(varID);
    const QELVariable* primary = coll->primaryVar();
    if (!var || !primary || !var->isNumeric())
        return false;

    // Asking for one array may grow the area holding the other: the primary variable is stored,
    // so asking for it again afterwards finds it in place without moving anything.
    if (!station->data(primary, true))
        return false;
    const double* values = station->data(var, true);
    const double* prims = station->data(primary, true);
    if (!values || !prims)
        return false;

    const int samples = station->sampleCount();
    // The two extra slots hold the range limits. The size is worked out in 64 bits because the
    // request below takes an int.
    const qint64 bytes = (static_cast<qint64>(samples) + 2) * static_cast<qint64>(sizeof(double));
    if (samples <= 0 || bytes > INT_MAX)
        return false;
    scratch.clear();
    auto* list = reinterpret_cast<double*>(scratch.request(0, static_cast<int>(bytes)));
    if (!list)
        return false;

    int n = 0;
    if (minPrim != QEL::missDOUBLE)
        list[n++] = minPrim;
    // A sample counts only when both its value and its primary value are present, so missing data
    // widens the gap between its neighbours.
    for (int i = 0; i < samples; ++i)
        if (prims[i] != QEL::missDOUBLE && values[i] != QEL::missDOUBLE)
            list[n++] = prims[i];
    // Added only beyond the last entry. Limits 0 and 100 with samples at 20 and 50 give 0, 20, 50,
    // 100, so the gaps at both ends are tested too.
    if (maxPrim != QEL::missDOUBLE && (n == 0 || maxPrim > list[n - 1]))
        list[n++] = maxPrim;

    // Both comparisons are strict: minVals 3 needs at least 4 entries. The 64-bit product keeps n
    // * 100 from overflowing an int.
    bool good = n > minVals && static_cast<qint64>(n) * 100 / samples > minPerc;
    // A decreasing step never fails: its negative gap is below any allowed gap.
    for (int k = 1; good && k < n; ++k)
        good = list[k] - list[k - 1] < tolerance((list[k - 1] + list[k]) * 0.5);
    // No return may be placed between the request and this release, or the scratch area would stay
    // claimed.
    scratch.releaseLastRequest();
    return good;
}
