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
    // Ascending latitude.
    std::vector<Entry> byLatitude;
    // Stations without an inventory position, always candidates.
    std::vector<int> unplaced;
    std::vector<int> positions;
    RValidStatSet all;
    RValidStatSet chosen;
};
