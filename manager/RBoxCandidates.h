#pragma once

#include "datawindows/RValidStatSet.h"

#include <array>
#include <cstdint>
#include <vector>

class RCollection;
class RCollectionInventory;

// The valid stations whose inventory position may lie in a box, in their list order: only these
// need to be read by the box's retrieval, which decides on the stored positions. A small margin
// keeps the stations that the inventory's rounding moves across an edge; without a loaded
// inventory every station is a candidate.
class RBoxCandidates
{
public:
    RBoxCandidates(RCollection* collection, const RValidStatSet* stations);
    // Centre and full widths in degrees, a negative width spanning as its size; the set lives
    // until the next call.
    RValidStatSet& inside(double lon, double lat, double lonWidth, double latWidth);
    // The ids of the candidates of any of the boxes, ascending; each box as a box definition line
    // gives it (centre longitude, latitude and depth, then their widths). The inventory's count of
    // their samples goes to sampleCount, -1 without a loaded inventory.
    std::vector<int> insideAny(const std::vector<std::array<double, 6>>& boxes, int64_t* sampleCount = nullptr);

private:
    // Appends the valid indexes of the placed candidates of a box to positions, in no order.
    void collect(double lon, double lat, double lonWidth, double latWidth);

    struct Entry
    {
        double latitude;
        // 0 to 360.
        double longitude;
        int validIndex;
    };
    const RCollectionInventory* inventory = nullptr;
    bool indexed = false;
    // The entries cell by cell (cells of one degree, rows from 90 S, columns from 0 E); those of cell
    // k from cellStart[k] to cellStart[k + 1].
    std::vector<Entry> byCell;
    std::vector<int> cellStart;
    // Stations without an inventory position, always candidates.
    std::vector<int> unplaced;
    std::vector<int> positions;
    RValidStatSet all;
    RValidStatSet chosen;
};
