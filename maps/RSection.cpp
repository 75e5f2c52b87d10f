#include "maps/RSection.h"

#include "collection/QEL.h"
#include "datawindows/RValidStatSet.h"

#include <algorithm>

double RSection::coordinateValue(int stationId) const
{
    if (stationId < 0 || !validStations)
        return QEL::missDOUBLE;
    const int n = std::min(stationIndexes.size(), coordinateValues.size());
    for (int k = 0; k < n; ++k)
        if (validStations->stationId(stationIndexes.at(k)) == stationId)
            return coordinateValues.at(k);
    return QEL::missDOUBLE;
}
