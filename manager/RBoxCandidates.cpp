#include "manager/RBoxCandidates.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double miss = QEL::missDOUBLE;
// Degrees, far above the inventory's rounding of positions.
constexpr double margin = 1e-3;

double eastOfZero(double lon)
{
    lon = std::fmod(lon, 360.0);
    return lon < 0 ? lon + 360 : lon;
}

} // namespace

RBoxCandidates::RBoxCandidates(RCollection* collection, const RValidStatSet* stations)
{
    const int n = stations ? stations->size() : 0;
    if (stations)
        all.stationIds = stations->stationIds;
    const RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    if (!inventory || !inventory->isLoaded())
        return;
    byLatitude.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int id = stations->stationId(i);
        const double lon = inventory->longitude(id), lat = inventory->latitude(id);
        if (lon == miss || lat == miss || !std::isfinite(lon) || !std::isfinite(lat))
            unplaced.push_back(i);
        else
            byLatitude.push_back({lat, eastOfZero(lon), i});
    }
    std::sort(byLatitude.begin(), byLatitude.end(),
              [](const Entry& a, const Entry& b) { return a.latitude < b.latitude; });
    indexed = true;
}

RValidStatSet& RBoxCandidates::inside(double lon, double lat, double lonWidth, double latWidth)
{
    if (!indexed)
        return all;
    lonWidth = std::fabs(lonWidth);
    latWidth = std::fabs(latWidth);
    const double south = lat - latWidth / 2 - margin, north = lat + latWidth / 2 + margin;
    const double west = eastOfZero(lon - lonWidth / 2 - margin);
    const double span = lonWidth + 2 * margin;
    positions.assign(unplaced.begin(), unplaced.end());
    auto it = std::lower_bound(byLatitude.begin(), byLatitude.end(), south,
                               [](const Entry& e, double value) { return e.latitude < value; });
    for (; it != byLatitude.end() && it->latitude <= north; ++it) {
        double east = it->longitude - west;
        if (east < 0)
            east += 360;
        if (span >= 360 || east <= span)
            positions.push_back(it->validIndex);
    }
    // The list order, as the retrieval would meet them in the whole list.
    std::sort(positions.begin(), positions.end());
    chosen.stationIds.resize(static_cast<int>(positions.size()));
    for (size_t k = 0; k < positions.size(); ++k)
        chosen.stationIds[static_cast<int>(k)] = all.stationIds[positions[k]];
    return chosen;
}
