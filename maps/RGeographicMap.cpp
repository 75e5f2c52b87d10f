#include "maps/RGeographicMap.h"

RGeographicMap::RGeographicMap() : RGeographicMap(-180, 180, -90, 90) { }

RGeographicMap::RGeographicMap(double west, double east, double south, double north)
{
    setProjectionType(GeographicMap, GeographicMap);
    RGeographicMap::setDomain(west, east, south, north);
}

QELMapDomain RGeographicMap::mapDomain() const
{
    return QELMapDomain(xMin, xMax, yMin, yMax);
}

bool RGeographicMap::isLinearProjection() const
{
    return type == DefaultProjection;
}

bool RGeographicMap::setDomain(double west, double east, double south, double north)
{
    validateMapDomain(west, east, south, north);
    if (!RProjector::setDomain(west, east, south, north))
        return false;
    validateMapDomain(xMin, xMax, yMin, yMax);
    return true;
}

bool RGeographicMap::project(double&, double&)
{
    return true;
}

bool RGeographicMap::unproject(double&, double&)
{
    return true;
}

void RGeographicMap::adjustLongitude(QPolygonF* polygon, QEL::LonConversion conversion) const
{
    if (!polygon)
        return;
    for (QPointF& point : *polygon) {
        double lon = point.x();
        ::adjustLongitude(xMin, xMax, &lon, 1, conversion);
        point.setX(lon);
    }
}
