#pragma once

#include "collection/AvailabilityRow.h"
#include "collops/RStationFilter.h"

#include <QMap>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class RCollection;
class RGeographicMap;
class RStation;

// The stations written into a collection that the view showing it leaves out, counted as they are
// written: the view's station filter, each of its tests alone so that a station's reasons are
// known, and the map's domain. The collection's inventory knows no written station before the
// import ends, so what the tests ask of it comes from the station itself.
class ImportHiddenStations
{
public:
    // Null when neither the filter (may be null) nor the map can hide a station.
    static std::unique_ptr<ImportHiddenStations> watching(RCollection* collection, const RStationFilter* filter,
                                                          RGeographicMap* map);

    // The station just written, by its id.
    void note(RStation* station);
    int hiddenCount() const { return hidden; }
    // Reason and count, "period: 2", in the order of the tests.
    QStringList reasons() const;

private:
    ImportHiddenStations(RCollection* collection, const RStationFilter& filter, RGeographicMap* map);
    // The availability the filter reads, for the station's id only.
    void setAvailability(RStation* station);

    RCollection* collection;
    RGeographicMap* map;
    RStationFilter whole;
    // Each test of the filter alone, with the name a user knows it by.
    std::vector<std::pair<QString, std::unique_ptr<RStationFilter>>> tests;
    std::vector<AvailabilityRow> availability;
    QMap<int, int> countByTest;
    int outsideMap = 0;
    int inverted = 0;
    int hidden = 0;
};
