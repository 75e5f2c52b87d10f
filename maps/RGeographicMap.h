#pragma once

#include "drawing/RProjector.h"
#include "maps/GeoHelpers.h"
#include "maps/RMapLayer.h"
#include "maps/QELMapDomain.h"

#include <QPolygonF>
#include <QString>

struct FPoint;

// The map projection of a view: a projector over a longitude/latitude domain (west, east, south,
// north in degrees) with projection type 100 on both axes. Every map type projects like the plain
// map so far, whose projected coordinates are longitude and latitude.
class RGeographicMap : public RProjector
{
public:
    enum MapType : int {
        DefaultProjection = 0,
        OrthographicNorthPolar = 1,
        OrthographicEquatorial = 2,
        OrthographicSouthPolar = 3,
        Mollweide = 4,
        OrthographicOblique = 5,
        ObliqueMollweide = 6,
        Mercator = 7
    };

    // The global map -180 .. 180, -90 .. 90.
    RGeographicMap();
    RGeographicMap(double west, double east, double south, double north);

    MapType mapType() const { return type; }
    // The pole is moved into the domain where it lies outside.
    void setMapType(MapType type, double poleLon, double poleLat);
    void pole(double& lon, double& lat) const;

    // The current domain as a map domain.
    QELMapDomain mapDomain() const;

    // The array forms of the projector stay visible beside the overrides.
    using RProjector::project;
    using RProjector::unproject;

    // True for the plain map.
    bool isLinearProjection() const override;
    // The domain repaired by validateMapDomain; whether it changed.
    bool setDomain(double west, double east, double south, double north) override;
    bool project(double& x, double& y) override;
    bool unproject(double& x, double& y) override;

    // Every point's longitude brought into the map's convention relative to its west and east.
    void adjustLongitude(QPolygonF* polygon, QEL::LonConversion conversion) const;

    // Repairs the domain, then gives the projected domain and the plot geometry (cm) that show
    // the map with its aspect ratio kept, centred in the box. The geometry values are read as the
    // current ones: 1 when any of them changed, plus 2 when the domain needed repair.
    int centeredViewport(double& xMin, double& xMax, double& xLength, double& xOffset, double& yMin, double& yMax,
                         double& yLength, double& yOffset, double bbXLength, double bbXOffset, double bbYLength,
                         double bbYOffset);
    // The outline of the visible map in projected coordinates: the domain rectangle as a closed
    // ring. 0 and an empty outline for fewer than 5 points per edge.
    int mapClipPath(QPolygonF& outline, int pointsPerEdge);

    // Whether the longitude/latitude box overlaps the domain; shift also tries the box 360 degrees west.
    bool isBBInMap(float west, float south, float east, float north, bool shift) const;
    // Whether the points' box, longitudes less offset, overlaps the domain; flag is not used.
    bool isPolygonInMap(const FPoint* points, int count, double offset, bool flag) const;
    bool isPolygonInMap(const QPointF* points, int count, double offset, bool flag) const;
    // Whether any of the longitude/latitude pairs lies on the visible side of an oblique
    // orthographic map; always for the other types.
    bool isVisible(const double* points, int count) const;
    // False only for an oblique orthographic map whose domain edge reaches beyond the visible hemisphere.
    bool isDomainFullyVisible() const;
    // The visible longitude half-width about the pole longitude at the latitude (oblique orthographic).
    double visibleLongitudeRange(double latitude) const;
    // The longitude of the latitude labels, with their alignment.
    double latitudeLabelXPos(int& alignment) const;
    // The latitude of the longitude labels, from the labelled latitude nearest the equator.
    double longitudeLabelYPos(double nearestLatitude, double absNearest, int& alignment) const;
    // The series base directory, the series name and "/".
    QString seriesDirPath() const;

    RMapLayerSeries series;
    RMapLayerSet layerSets[RMapLayerSet::maxLayerSetCount] = {
        RMapLayerSet(RMapLayerSet::PreBathymetry), RMapLayerSet(RMapLayerSet::OceanBathymetry),
        RMapLayerSet(RMapLayerSet::PreCoastlines), RMapLayerSet(RMapLayerSet::Coastlines),
        RMapLayerSet(RMapLayerSet::PreTopography), RMapLayerSet(RMapLayerSet::LandTopography),
        RMapLayerSet(RMapLayerSet::PostTopography)};

private:
    // A pole outside the domain moves to its centre.
    void placePole();

    MapType type = DefaultProjection;
    double poleLon = 0;
    double poleLat = 0;
};
