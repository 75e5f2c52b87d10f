// Filling whole isosurface value arrays at once: basic variables from the inventory, primary-level
// surfaces of netCDF-backed collections from one or two level reads across all stations.

#include "util/QEL.h"
#include "collection/NetCdfEngine.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "derived/RIsoVariable.h"
#include "util/Calendar.h"
#include "util/NumericRanges.h"

#include <algorithm>
#include <vector>

namespace {
constexpr double miss = QEL::missDOUBLE;
}

// Entry j of stationIds must be the station at position j of the valid list, because calcValue()
// fills the same array by that position. Missing results are stored too and count as computed; the
// return value counts only the others.
int RIsoVariable::retrieveValuesIfBasic(int count, const int* stationIds)
{
    if (!isBasic())
        return 0;
    RCollectionInventory* inventory = set->collection()->collectionInventory();
    if (!inventory || !inventory->isLoaded() || !ensureValues())
        return 0;
    count = std::min(count, valCount);
    int present = 0;
    for (int j = 0; j < count; ++j) {
        vals[j] = basicValue(stationIds[j]);
        if (vals[j] != miss)
            ++present;
    }
    return present;
}

// Works only where one level index serves all stations: the surface is the primary variable, at a
// value or at the first or last sample. A case declined here leaves the values as they were, and
// value() computes them station by station.
int RIsoVariable::retrieveValuesFromNetCDF(int count, const int* stationIds)
{
    RCollection* coll = set->collection();
    NetCdfEngine* reader = coll->ncFileReader();
    if (!reader || isBasic() || reader->hasRaggedSamples() || surfaceVarID != coll->primaryVarID())
        return 0;
    if (surfValue == surfaceMinimum || surfValue == surfaceMaximum)
        return 0;
    if (!ensureValues())
        return 0;
    count = std::min(count, valCount);
    if (count < 1)
        return 0;

    int primaryIndex = -1, levels = 0;
    double dummyValue = miss;
    reader->primaryVarInfo(primaryIndex, levels, dummyValue);
    int b = 0;
    double w = 0;
    if (primaryIndex < 0 || surfValue == firstSample) {
        b = 0;
    } else if (surfValue == lastSample) {
        b = levels - 1;
    } else {
        const QVector<double> coords = reader->primaryVarLevels();
        const int n = std::min(levels, int(coords.size()));
        b = findBin(coords.constData(), n, surfValue);
        if (b >= 0 && b < levels - 1 && b + 1 < n) {
            // Weight of the next level: between levels 10 and 20 a surface of 12 gives w = 0.2,
            // hence 0.8 of level b plus 0.2 of level b + 1.
            w = (surfValue - coords[b]) / (coords[b + 1] - coords[b]);
            // A surface almost on the next level uses that level alone: 19.995 gives w = 0.9995,
            // so b moves up and w becomes -0.0005, which skips the second read.
            if (w > 0.999) {
                ++b;
                w -= 1;
            }
        }
        if (b == levels - 1)
            w = 0;
    }
    // Without a usable level the stations are settled as missing, and calcValue() will not try
    // them again.
    if (b < 0 || b >= levels) {
        std::fill(vals, vals + count, miss);
        return 0;
    }

    // Dummy and time variables (negative indexes) and unmapped ones read as missing.
    int varIndex = -1;
    if (!reader->ncIndexOfDataVar(varID, varIndex))
        varIndex = -1;
    const QELSampleFilter* filter = set->sampleFilter();
    reader->getFilteredSampleData(varIndex, varID, b, count, stationIds, vals, filter);
    if (w > 0.001) {
        std::vector<double> next(size_t(count), miss);
        reader->getFilteredSampleData(varIndex, varID, b + 1, count, stationIds, next.data(), filter);
        for (int j = 0; j < count; ++j)
            vals[j] = vals[j] != miss && next[size_t(j)] != miss ? vals[j] * (1 - w) + next[size_t(j)] * w : miss;
    }
    return count;
}

void RIsoVarSet::retrieveBasicValues(int count, const int* stationIds)
{
    for (int key : varIDList(true, false))
        vars.value(key)->retrieveValuesIfBasic(count, stationIds);
}

// Null keys select all user variables.
void RIsoVarSet::retrieveValuesFromNetCDF(int count, const int* stationIds, const QList<int>* keys)
{
    for (int key : varIDList(false, true))
        if (!keys || keys->contains(key))
            vars.value(key)->retrieveValuesFromNetCDF(count, stationIds);
}
