#pragma once

#include "drawing/RProjector.h"
#include "maps/GeoHelpers.h"
#include "maps/QELMapDomain.h"

#include <QPolygonF>

// The map projection of a view: a projector over a longitude/latitude domain (west, east, south,
// north in degrees) with projection type 100 on both axes. So far only the plain map exists, on
// which projected coordinates are longitude and latitude.
class RGeographicMap : public RProjector
{
public:
    enum MapType : int { DefaultProjection = 0 };

    // The global map -180 .. 180, -90 .. 90.
    RGeographicMap();
    RGeographicMap(double west, double east, double south, double north);

    MapType mapType() const { return type; }

    // The current domain as a map domain.
    QELMapDomain mapDomain() const;

    bool isLinearProjection() const override;
    // The domain repaired by validateMapDomain; whether it changed.
    bool setDomain(double west, double east, double south, double north) override;
    bool project(double& x, double& y) override;
    bool unproject(double& x, double& y) override;

    // Every point's longitude brought into the map's convention relative to its west and east.
    void adjustLongitude(QPolygonF* polygon, QEL::LonConversion conversion) const;

private:
    MapType type = DefaultProjection;
};
