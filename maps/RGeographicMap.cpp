#include "maps/RGeographicMap.h"

#include "util/PlaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {
bool boxesOverlap(double west, double south, double east, double north, double xMin, double xMax, double yMin,
                  double yMax)
{
    return west <= xMax && east >= xMin && south <= yMax && north >= yMin;
}

template<typename Point> bool pointsInMap(const Point* points, int count, double offset, double xMin, double xMax,
                                          double yMin, double yMax)
{
    if (!points || count < 1)
        return false;
    double west = points[0].x, east = west, south = points[0].y, north = south;
    for (int k = 1; k < count; ++k) {
        west = std::min<double>(west, points[k].x);
        east = std::max<double>(east, points[k].x);
        south = std::min<double>(south, points[k].y);
        north = std::max<double>(north, points[k].y);
    }
    return boxesOverlap(west - offset, south, east - offset, north, xMin, xMax, yMin, yMax);
}

struct XY
{
    double x;
    double y;
};

constexpr double rad = M_PI / 180;
} // namespace

bool RGeographicMap::isBBInMap(float west, float south, float east, float north, bool shift) const
{
    if (boxesOverlap(west, south, east, north, xMin, xMax, yMin, yMax))
        return true;
    return shift && boxesOverlap(west - 360.0, south, east - 360.0, north, xMin, xMax, yMin, yMax);
}

bool RGeographicMap::isPolygonInMap(const FPoint* points, int count, double offset, bool) const
{
    return pointsInMap(points, count, offset, xMin, xMax, yMin, yMax);
}

bool RGeographicMap::isPolygonInMap(const QPointF* points, int count, double offset, bool) const
{
    std::vector<XY> copy(points ? size_t(std::max(count, 0)) : 0);
    for (size_t k = 0; k < copy.size(); ++k)
        copy[k] = {points[k].x(), points[k].y()};
    return pointsInMap(copy.data(), int(copy.size()), offset, xMin, xMax, yMin, yMax);
}

bool RGeographicMap::isVisible(const double* points, int count) const
{
    if (type != OrthographicOblique)
        return true;
    const double sinPole = std::sin(poleLat * rad);
    const double cosPole = std::cos(poleLat * rad);
    for (int k = 0; k < count; ++k) {
        const double lon = points[2 * k];
        const double lat = points[2 * k + 1] * rad;
        if (sinPole * std::sin(lat) + cosPole * std::cos(lat) * std::cos((lon - poleLon) * rad) >= 0)
            return true;
    }
    return false;
}

bool RGeographicMap::isDomainFullyVisible() const
{
    if (type != OrthographicOblique)
        return true;
    // The edge traced finely enough that no stretch dips behind the horizon unseen.
    constexpr int steps = 90;
    for (int k = 0; k <= steps; ++k) {
        const double lon = xMin + k * (xMax - xMin) / steps;
        const double lat = yMin + k * (yMax - yMin) / steps;
        const double edge[8] = {lon, yMin, lon, yMax, xMin, lat, xMax, lat};
        for (int p = 0; p < 4; ++p) {
            if (!isVisible(edge + 2 * p, 1))
                return false;
        }
    }
    return true;
}

double RGeographicMap::visibleLongitudeRange(double latitude) const
{
    const double limit = -std::tan(poleLat * rad) * std::tan(latitude * rad);
    if (!(limit > -1))
        return 180;
    if (limit >= 1)
        return 0;
    return std::acos(limit) / rad;
}

double RGeographicMap::latitudeLabelXPos(int& alignment) const
{
    alignment = 7;
    const bool fullCircle = xMax - xMin == 360;
    if (fullCircle && (type == OrthographicNorthPolar || type == OrthographicSouthPolar || type == OrthographicOblique))
        alignment = 0;
    return xMin;
}

double RGeographicMap::longitudeLabelYPos(double nearestLatitude, double absNearest, int& alignment) const
{
    switch (type) {
    case OrthographicSouthPolar:
        alignment = 2;
        return yMax;
    case OrthographicEquatorial:
    case Mollweide:
        alignment = 1;
        if (absNearest > std::fabs(yMax)) {
            alignment = 2;
            nearestLatitude = yMax;
        }
        if (absNearest > std::fabs(yMin)) {
            alignment = 1;
            nearestLatitude = yMin;
        }
        return nearestLatitude;
    case ObliqueMollweide:
        alignment = 1;
        return nearestLatitude;
    case OrthographicOblique:
        if (std::fabs(poleLat) >= 1 && !(xMax - xMin > 350 && (yMax >= 90 || yMin <= -90))) {
            const bool north = std::fabs(yMax) < std::fabs(yMin);
            alignment = north ? 2 : 1;
            return north ? yMax : yMin;
        }
        alignment = 0;
        return nearestLatitude;
    default:
        alignment = 1;
        return yMin;
    }
}

QString RGeographicMap::seriesDirPath() const
{
    return series.baseDir + series.name + "/";
}
