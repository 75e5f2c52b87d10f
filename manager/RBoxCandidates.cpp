#include "manager/RBoxCandidates.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double miss = QEL::missDOUBLE;
// Degrees, far above the inventory's rounding of positions.
constexpr double margin = 1e-3;
// Cells of one degree; positions beyond the poles lie in the outermost row.
constexpr int rows = 180;
constexpr int columns = 360;

double eastOfZero(double lon)
{
    lon = std::fmod(lon, 360.0);
    return lon < 0 ? lon + 360 : lon;
}

int rowOf(double lat)
{
    return static_cast<int>(std::clamp(std::floor(lat + 90), 0.0, rows - 1.0));
}

// Of a longitude of 0 to 360.
int columnOf(double lon)
{
    return static_cast<int>(std::clamp(std::floor(lon), 0.0, columns - 1.0));
}

} // namespace

RBoxCandidates::RBoxCandidates(RCollection* collection, const RValidStatSet* stations)
{
    const int n = stations ? stations->size() : 0;
    if (stations)
        all.stationIds = stations->stationIds;
    inventory = collection ? collection->collectionInventory() : nullptr;
    if (!inventory || !inventory->isLoaded()) {
        inventory = nullptr;
        return;
    }
    std::vector<Entry> placed;
    std::vector<int> cells;
    placed.reserve(static_cast<size_t>(n));
    cells.reserve(static_cast<size_t>(n));
    cellStart.assign(rows * columns + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int id = stations->stationId(i);
        const double lon = inventory->longitude(id), lat = inventory->latitude(id);
        if (lon == miss || lat == miss || !std::isfinite(lon) || !std::isfinite(lat)) {
            unplaced.push_back(i);
            continue;
        }
        placed.push_back({lat, eastOfZero(lon), i});
        cells.push_back(rowOf(lat) * columns + columnOf(placed.back().longitude));
        ++cellStart[static_cast<size_t>(cells.back()) + 1];
    }
    for (size_t k = 1; k < cellStart.size(); ++k)
        cellStart[k] += cellStart[k - 1];
    byCell.resize(placed.size());
    std::vector<int> next(cellStart.begin(), cellStart.end() - 1);
    for (size_t k = 0; k < placed.size(); ++k)
        byCell[static_cast<size_t>(next[static_cast<size_t>(cells[k])]++)] = placed[k];
    indexed = true;
}

RValidStatSet& RBoxCandidates::inside(double lon, double lat, double lonWidth, double latWidth)
{
    if (!indexed)
        return all;
    positions.assign(unplaced.begin(), unplaced.end());
    collect(lon, lat, lonWidth, latWidth);
    // The list order, as the retrieval would meet them in the whole list.
    std::sort(positions.begin(), positions.end());
    chosen.stationIds.resize(static_cast<int>(positions.size()));
    for (size_t k = 0; k < positions.size(); ++k)
        chosen.stationIds[static_cast<int>(k)] = all.stationIds[positions[k]];
    return chosen;
}

std::vector<int> RBoxCandidates::insideAny(const std::vector<std::array<double, 6>>& boxes, int64_t* sampleCount)
{
    std::vector<int> ids;
    std::vector<char> near(static_cast<size_t>(all.size()), !indexed);
    for (int i : unplaced)
        near[static_cast<size_t>(i)] = 1;
    for (size_t k = 0; indexed && k < boxes.size(); ++k) {
        positions.clear();
        collect(boxes[k][0], boxes[k][1], boxes[k][3], boxes[k][4]);
        for (int i : positions)
            near[static_cast<size_t>(i)] = 1;
    }
    for (int i = 0; i < all.size(); ++i)
        if (near[static_cast<size_t>(i)])
            ids.push_back(all.stationIds[i]);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (sampleCount) {
        *sampleCount = inventory ? 0 : -1;
        for (size_t k = 0; inventory && k < ids.size(); ++k)
            *sampleCount += std::max(inventory->sampleCount(ids[k]), 0);
    }
    return ids;
}

void RBoxCandidates::collect(double lon, double lat, double lonWidth, double latWidth)
{
    lonWidth = std::fabs(lonWidth);
    latWidth = std::fabs(latWidth);
    const double south = lat - latWidth / 2 - margin, north = lat + latWidth / 2 + margin;
    const double west = eastOfZero(lon - lonWidth / 2 - margin);
    const double span = lonWidth + 2 * margin;
    // A box without finite edges holds no station.
    const bool finite = std::isfinite(south) && std::isfinite(north) && std::isfinite(west) && std::isfinite(span);
    // A cell more on every side than the edges touch: the tests below decide, whatever the rounding.
    const int firstRow = finite ? std::max(0, rowOf(south) - 1) : 0;
    const int lastRow = finite ? std::min(rows - 1, rowOf(north) + 1) : -1;
    const int firstColumn = finite ? static_cast<int>(std::floor(west)) - 1 : 0;
    const int columnCount = !finite ? 0
        : span >= 360               ? columns
                                    : std::min(columns, static_cast<int>(std::floor(west + span)) + 2 - firstColumn);
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const int cell = r * columns + (firstColumn + c + columns) % columns;
            const auto begin = byCell.begin() + cellStart[static_cast<size_t>(cell)];
            const auto end = byCell.begin() + cellStart[static_cast<size_t>(cell) + 1];
            for (auto it = begin; it != end; ++it) {
                if (it->latitude < south || it->latitude > north)
                    continue;
                double east = it->longitude - west;
                if (east < 0)
                    east += 360;
                if (span >= 360 || east <= span)
                    positions.push_back(it->validIndex);
            }
        }
    }
}
