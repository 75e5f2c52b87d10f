#pragma once

#include "datawindows/RValidStatSet.h"

#include <vector>

class RCollection;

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

private:
    struct Entry
    {
        double latitude;
        // 0 to 360.
        double longitude;
        int validIndex;
    };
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
