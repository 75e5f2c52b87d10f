#pragma once

#include <QVector>

class RValidStatSet;

// A section across the map: its stations with their coordinate along the section. This form
// holds what the section-coordinate derived variable reads; the map window fills it.
class RSection
{
public:
    enum CoordinateKind { Distance = 0, Longitude = 1, Latitude = 2, Time = 3 };

    RSection() = default;

    // The station's coordinate along the section; -1e10 for a negative id, an empty section or a
    // station outside it.
    double coordinateValue(int stationId) const;

    // Distance in km, longitude, latitude or time in decimal years.
    int coordinateKind = Distance;
    // The valid stations of the owning map window (not owned); the section's stations are positions in it.
    const RValidStatSet* validStations = nullptr;
    // Ordered by ascending coordinate; coordinateValues[k] belongs to stationIndexes[k].
    QVector<int> stationIndexes;
    QVector<double> coordinateValues;
};
