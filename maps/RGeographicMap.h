#pragma once

#include "util/QEL.h"
#include "drawing/RProjector.h"
#include "drawing/RTextAlign.h"
#include "util/GeoHelpers.h"
#include "maps/QELMapDomain.h"
#include "maps/RMapLayer.h"

#include <QPolygonF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

struct FPoint;
class RMapLayerSeriesFamily;

// Mean earth radius in km of the great-circle distance.
constexpr double EARTHMEANRADIUS = 6371.0088;

// The map projection of a view: a projector over a longitude/latitude domain (west, east, south,
// north in degrees) with projection type 100 on both axes, one of eight map types, the layer
// series its coastlines and depth layers come from, and its seven layer sets. The orthographic
// types draw the globe as the unit circle, the Mollweide types an ellipse of half-axes 2√2 and √2,
// Mercator in radians; only the plain type works in degrees.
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
    static constexpr int mapTypeCount = 8;
    // The map dialog's names, indexed by the map type.
    static const char* const mapTypeLabels[mapTypeCount];

    // The defaults of the automatic layer settings of view documents.
    static constexpr bool dfltAutoCoastFill = true;
    static constexpr bool dfltAutoBathymetry = true;
    static constexpr bool dfltAutoCoastlines = true;
    static constexpr bool dfltAutoTopography = false;
    static constexpr bool dfltAutoLakesRivers = false;
    static constexpr bool dfltAutoBorders = false;

    // The global plain map -180 .. 180, -90 .. 90.
    explicit RGeographicMap(RMapLayerSeries series = RMapLayerSeries(), bool coastFill = dfltAutoCoastFill);
    // The domain is set as a plain map first, then repaired for the type, and the pole placed in it.
    RGeographicMap(double west, double east, double south, double north, RMapLayerSeries series = RMapLayerSeries(),
                   bool coastFill = dfltAutoCoastFill, MapType type = DefaultProjection, double poleLon = 0,
                   double poleLat = 0);
    RGeographicMap(float west, float east, float south, float north, RMapLayerSeries series, bool coastFill,
                   MapType type, float poleLon, float poleLat);
    // A copy whose domain passes through a map domain (a 0..360 map comes back as -180..180).
    explicit RGeographicMap(const RGeographicMap* other);
    RGeographicMap(const RGeographicMap&) = delete;
    RGeographicMap& operator=(const RGeographicMap&) = delete;
    ~RGeographicMap() override;

    // Both axes geographic, the global plain domain, pole (0, 0), fresh tables and seven empty sets.
    void init();

    MapType mapType() const { return type; }
    // Repairs the domain for the type, moves the pole into it and prepares the oblique type.
    void setMapType(MapType type, double poleLon, double poleLat);
    // Type and pole as given, nothing repaired; whether anything differs from before.
    bool setProjectionPole(MapType type, double poleLon, double poleLat);
    void pole(double& lon, double& lat) const;
    void pole(float& lon, float& lat) const;
    double dfltPoleLatitude() const;
    static double dfltPoleLatitude(MapType type, double south, double north, double currentLat);
    // An oblique map whose pole lies within 5 % of its latitude span of a pole becomes polar.
    bool switchToSpecialOrthoProjection();
    // The general repair and the limits of the type; the number of corrections.
    static int validateMapDomain(double& west, double& east, double& south, double& north, MapType type);

    // The current domain as a map domain.
    QELMapDomain mapDomain() const;

    // Repairs the domain for the type, then gives the projected domain and the plot geometry (cm) that
    // show the map with its aspect ratio kept, centred in the box. The geometry values are read as the
    // current ones: 1 when any of them changed, plus 2 when the domain needed repair.
    int centeredViewport(double& xMin, double& xMax, double& xLength, double& xOffset, double& yMin, double& yMax,
                         double& yLength, double& yOffset, double bbXLength, double bbXOffset, double bbYLength,
                         double bbYOffset);
    // Widens a plain domain towards the aspect ratio, by at most 20 degrees per side.
    bool fitDomainToBBSize(double& west, double& east, double& south, double& north, double aspect) const;

    // Projector operations, in the projector's slot order.
    bool isLinearProjection() const override;
    bool isInsideDomain(float lon, float lat, float tolX, float tolY) const override;
    bool isInsideDomain(double lon, double lat, double tolX, double tolY) const override;
    bool isProjectedCoord(float x, float y, bool checkDomain) override;
    bool isProjectedCoord(double x, double y, bool checkDomain) override;
    // Always true; the array forms count the points, and for the oblique type start a new sequence.
    bool project(double& x, double& y) override;
    bool project(float& x, float& y) override;
    bool project(QPointF& point) override;
    int project(int n, double* x, double* y) override;
    int project(int n, DPoint* points) override;
    int project(int n, QPointF* points) override;
    int project(QPolygonF& polygon) override;
    void projectedDomain(double& xMin, double& xMax, double& yMin, double& yMax) override;
    // The domain repaired for the type and the pole kept inside; whether it changed.
    bool setDomain(double west, double east, double south, double north) override;
    // False when the point lay outside the map and was pulled onto its outline first (plain map:
    // outside -360..360 / -90..90, values unchanged).
    bool unproject(double& x, double& y) override;
    bool unproject(float& x, float& y) override;
    bool unproject(QPointF& point) override;
    int unproject(int n, float* x, float* y) override;
    int unproject(int n, double* x, double* y) override;
    int unproject(QPolygonF& polygon) override;

    // A map rectangle to the longitude/latitude box its outline covers, in place (the oblique Mollweide: the
    // box of a grid over it).
    void unprojectRect(double& x0, double& x1, double& y0, double& y1);
    // Whether the domain spans every longitude (within the margin the viewport keeps from a whole turn).
    bool goesRoundTheGlobe() const;
    // Whether the domain's edges bound the map: not so on an oblique Mollweide map whose domain reaches the
    // seam (the half of the equator facing away from the centre) or goes all the way round.
    bool outlineBoundsMap() const;
    // Whether lines and rings can cross the seam inside the map's outline (the oblique Mollweide's), where the
    // map is cut: such paths are drawn through projectAcrossSeam.
    bool hasInteriorSeam() const { return type == ObliqueMollweide; }
    // The projected pieces of a longitude/latitude path that crosses the seam: cut there, and a ring's pieces
    // closed along the outline around what the ring encloses in longitude and latitude. False, with no pieces,
    // for a path that does not cross it.
    bool projectAcrossSeam(const DPoint* path, int n, bool ring, QVector<QPolygonF>& pieces) const;
    // Prepares the oblique orthographic type: hemisphere domain, visibility table, pole; whether
    // the domain changed. Nothing for other types.
    bool setupGenOrthoProj();
    // Every point's longitude brought into the map's convention relative to its west and east.
    void adjustLongitude(QPointF* points, int n, QEL::LonConversion conversion) const;
    void adjustLongitude(QPolygonF* polygon, QEL::LonConversion conversion) const;

    // Visibility: only the oblique orthographic type hides anything inside its domain.
    bool isInsideVisibleLonRange(double lon, double lat) const;
    bool isInsideVisibleLonRange(float lon, float lat) const;
    // The visible longitude half-width about the pole longitude at the latitude (interpolated).
    double visibleLongitudeRange(double lat) const;
    bool isVisible(const DPoint* points, int n) const;
    bool isDomainFullyVisible() const;
    // Whether the longitude/latitude box may overlap the domain; align first moves it into the
    // map's longitude convention.
    bool isBBInMap(double lonMin, double latMin, double lonMax, double latMax, bool align) const;
    bool isBBInMap(float lonMin, float latMin, float lonMax, float latMax, bool align) const;
    // The points' box, longitudes less offset, through isBBInMap; false for no points.
    bool isPolygonInMap(const QPointF* points, int n, double offset, bool align) const;
    bool isPolygonInMap(const FPoint* points, int n, float offset, bool align) const;
    bool isPolygonInMap(const QPolygonF& polygon, double offset, bool align) const;
    // The outline of the visible map in projected coordinates; its number of points, 0 for n < 5.
    int mapClipPath(QPolygonF& outline, int n);
    // The longitude of the latitude labels, with their alignment.
    double latitudeLabelXPos(RTextAlign& align) const;
    // The latitude of the longitude labels, from the drawn parallel nearest the equator.
    double longitudeLabelYPos(double nearestLat, double nearestAbsLat, RTextAlign& align) const;
    // Ground length in km of the line drawn straight on the map between the positions.
    double distance(double lon1, double lat1, double lon2, double lat2);
    static double greatCircleDistance(double lon1, double lat1, double lon2, double lat2);

    // Automatic layers, in the order coast fill, ocean bathymetry, coastlines, land topography,
    // lakes and rivers, national borders.
    bool setAutoLayerProperties(bool coastFill, bool bathymetry, bool coastlines, bool topography, bool lakesRivers,
                                bool borders);
    void autoLayerProperties(bool& coastFill, bool& bathymetry, bool& coastlines, bool& topography,
                             bool& lakesRivers, bool& borders) const;
    // Whether the series name changed.
    bool setMapLayerSeries(const RMapLayerSeries& series);
    // Rebuilds the sets from the automatic flags.
    void setDefaultMapLayers();
    // Chooses the named series, or the family's best one when it is "(automatic)" or a tiled series
    // that would need too many tiles; true when the layers were rebuilt.
    bool updateMapLayerSeries(const QString& name, RMapLayerSeriesFamily* family, bool allowDownloads);
    // The family's best series for the name and the domain; whether the series name changed.
    bool setBestMapLayerSeries(const QString& name, RMapLayerSeriesFamily* family, bool allowDownloads);
    // Switches to the family's series "GlobHR" when the folder of the series does not exist;
    // whether it switched.
    bool validateLayerSeries(RMapLayerSeriesFamily* family);
    // The series base directory, the series name and "/".
    QString seriesDirPath() const;
    // The series directory + dir + "/" + name + ".cdt".
    QString coastPathFromName(const QString& dir, const QString& name) const;
    // The bathymetry layer file nearest at or above the depth, within maxDifference metres; empty when none.
    QString findClosestBathyLayer(double depth, double maxDifference) const;

    // Reads the per-degree elevation summary from dir once for all maps; a short or unmarked file
    // leaves it unloaded.
    static void loadElevationData(const QString& dir);
    // Drops the summary, so that the next load reads again (program end, tests).
    static void releaseElevationData();
    static bool isElevationDataLoaded();
    // Lowest minimum and highest maximum elevation (m) of the cells covering the domain;
    // 1e10 and -1e10 without a summary.
    void elevationRange(double& min, double& max) const;

private:
    // A pole outside the domain moves to its centre.
    void placePole();
    // The visible half-width at the latitude, interpolated, and the band value without interpolation.
    double visibleHalfWidth(double lat) const;
    double bandValue(double lat) const;
    // The outline of an oblique Mollweide domain that its edges do not bound: the domain's ring in the turned
    // frame, cut at the seam and joined along the rim.
    void obliqueMollweideOutline(QPolygonF& outline, int n) const;
    // The type's inverse without the type test, for the horizon trace.
    bool unprojectOblique(double& x, double& y) const;
    // The type, domain and pole after a copy or construction: repair, pole rule, oblique set-up.
    void settleTypeAndPole(MapType type, double poleLon, double poleLat);
    // The forward projection of the points 0..n-1 that at(i) gives as coordinate pairs; the plain map
    // changes nothing.
    template<typename At> void projectEach(int n, At at);
    // The array forms: a new sequence of projections; every point projects.
    template<typename At> int projectSequence(int n, At at);
    // The oblique orthographic forward projection, which remembers its last point.
    void projectOblique(double& x, double& y);

    MapType type = DefaultProjection;
    double poleLon = 0;
    double poleLat = 0;
    double sinPoleLat = 0;
    double cosPoleLat = 1;
    double lastX = QEL::missDOUBLE;
    double lastY = QEL::missDOUBLE;
    // Per latitude band of the oblique type, the largest visible distance in longitude from the pole.
    std::unique_ptr<double[]> visibility;

public:
    RMapLayerSeries series;
    std::unique_ptr<RMapLayerSet[]> layerSets;

private:
    bool autoCoastFill = dfltAutoCoastFill;
    bool autoBathymetry = dfltAutoBathymetry;
    bool autoCoastlines = dfltAutoCoastlines;
    bool autoTopography = dfltAutoTopography;
    bool autoLakesRivers = dfltAutoLakesRivers;
    bool autoBorders = dfltAutoBorders;

    // Minimum and maximum elevation per 1-degree cell, row-major from the south-west; shared by all maps.
    static std::unique_ptr<std::int16_t[]> demMin;
    static std::unique_ptr<std::int16_t[]> demMax;
};
