#include "dialogs/selection/ShownStation.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "maps/RGeographicMap.h"

bool isShownStation(const RStationFilter* filter, int stationId)
{
    RStation* station = filter && filter->collection ? filter->collection->station() : nullptr;
    if (!station || stationId < 0)
        return false;
    if (station->stationID() != stationId && station->readMetaData(stationId) != QEL::NoErr)
        return false;
    // The domain is tested apart from the verdict: an inverting filter shows the stations that fail
    // it, but only those inside the map.
    if (filter->isValid(stationId, false, nullptr) == filter->isInverting)
        return false;
    if (!filter->map)
        return true;
    const double lon = station->metaLongitude(filter->map, nullptr);
    const double lat = station->metaValue(static_cast<int>(QELVariable::LATITUDEID));
    return filter->map->isInsideDomain(lon, lat, 0.0, 0.0);
}
