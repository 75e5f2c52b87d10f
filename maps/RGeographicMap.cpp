#include "maps/RGeographicMap.h"

#include "util/PlaneGeometry.h"

#include <cmath>

namespace {
// Half a degree in radians, to six significant digits: cos of the mean latitude.
constexpr double halfDegree = 0.00872665;
} // namespace

RGeographicMap::RGeographicMap() : RGeographicMap(-180, 180, -90, 90) { }

RGeographicMap::RGeographicMap(double west, double east, double south, double north)
{
    setProjectionType(GeographicMap, GeographicMap);
    RGeographicMap::setDomain(west, east, south, north);
}

void RGeographicMap::setMapType(MapType type, double poleLon, double poleLat)
{
    this->type = type;
    this->poleLon = poleLon;
    this->poleLat = poleLat;
    placePole();
}

void RGeographicMap::pole(double& lon, double& lat) const
{
    lon = poleLon;
    lat = poleLat;
}

void RGeographicMap::placePole()
{
    if (poleLon < xMin || poleLon > xMax)
        poleLon = (xMin + xMax) / 2;
    if (poleLat < yMin || poleLat > yMax)
        poleLat = (yMin + yMax) / 2;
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
    placePole();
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

int RGeographicMap::centeredViewport(double& xMin, double& xMax, double& xLength, double& xOffset, double& yMin,
                                     double& yMax, double& yLength, double& yOffset, double bbXLength,
                                     double bbXOffset, double bbYLength, double bbYOffset)
{
    const int corrections = validateMapDomain(this->xMin, this->xMax, this->yMin, this->yMax);
    poleLon = (this->xMin + this->xMax) / 2;
    xMin = this->xMin;
    xMax = this->xMax;
    yMin = this->yMin;
    yMax = this->yMax;
    const double aspect = std::cos((yMin + yMax) * halfDegree) * std::fabs(xMax - xMin) / std::fabs(yMax - yMin);
    const double before[4] = {xLength, xOffset, yLength, yOffset};
    fitGeometryToBBGeometry(xLength, xOffset, yLength, yOffset, bbXLength, bbXOffset, bbYLength, bbYOffset, aspect);
    const bool geometryChanged = before[0] != xLength || before[1] != xOffset || before[2] != yLength
        || before[3] != yOffset;
    return (geometryChanged ? 1 : 0) + (corrections > 0 ? 2 : 0);
}

int RGeographicMap::mapClipPath(QPolygonF& outline, int pointsPerEdge)
{
    outline.clear();
    if (pointsPerEdge < 5)
        return 0;
    outline << QPointF(xMin, yMin) << QPointF(xMax, yMin) << QPointF(xMax, yMax) << QPointF(xMin, yMax)
            << QPointF(xMin, yMin);
    project(outline);
    return outline.size();
}
