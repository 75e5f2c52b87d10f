/*
 * Projects longitude and latitude to the plane of eight map types and back, and answers what part
 * of the world a map covers. Domain, type and pole form one state: setDomain and settleTypeAndPole
 * repair the limits, place the pole inside them and then let setupGenOrthoProj rebuild the horizon
 * table. Projection works in place; for the oblique orthographic map it remembers the last point,
 * so the order of points matters there. The oblique Mollweide map is cut along a seam, which gives
 * outlines and paths their own route. The elevation arrays are shared by all maps.
 */
#include "maps/RGeographicMap.h"

#include "maps/RMapLayerSeriesFamily.h"

#include "drawing/AxisMarks.h"
#include "util/FilePaths.h"
#include "util/PlaneGeometry.h"
#include "util/QEL.h"
#include "util/System.h"
#include "util/VectorBuilds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#if defined(QUELARA_AVX2_BUILD) && defined(QUELARA_LIBMVEC)
#include <immintrin.h>

// glibc's vector maths (libmvec), four doubles at a time, each within 4 units in the last place.
extern "C" {
// The names follow glibc's vector ABI: d is AVX2, N unmasked, 4 the number of lanes and v a vector
// argument. The target attribute lets these declarations pass __m256d where the file as a whole is
// not built for AVX2.
__attribute__((target("avx2"))) __m256d _ZGVdN4v_sin(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_cos(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_sinh(__m256d);
__attribute__((target("avx2"))) __m256d _ZGVdN4v_atan(__m256d);
}
#define QUELARA_VECTOR_PROJECTIONS
#endif

namespace {
constexpr double DEG2RAD = 0.017453292519943295;
constexpr double RAD2DEG = 57.29577951308232;
constexpr double FORTHPI = 0.7853981633974483;
// Half a degree in radians, to six significant digits: cos of the mean latitude.
constexpr double halfDegree = 0.00872665;
// One band per whole degree of latitude, -90 to 90; the index is lat + 90.
constexpr int bandCount = 181;

// Mollweide factors per half degree of |latitude|, from 2θ + sin 2θ = π sin φ, rounded to 10 decimals;
// the forward projection interpolates them instead of solving for θ.
struct MollweideTables
{
    // Entries 0 to 180 stand for 0 to 90 degrees in half-degree steps. The extra one is there
    // because mollweideFactors reads entry i + 1 even at the pole, where its weight is 0.
    double x[182];
    double y[182];

    MollweideTables()
    {
        // The loop ends at 89.5 degrees: at the pole the derivative 2 + 2 cos 2θ falls to zero and
        // the step could not be formed, so the last entries are set by hand.
        for (int i = 0; i < 180; ++i) {
            const double target = M_PI * std::sin(i * 0.5 * DEG2RAD);
            // 2θ + sin 2θ is increasing and concave on 0..π/2: Newton from 0 approaches from below.
            double theta = 0;
            for (int k = 0; k < 200; ++k) {
                const double step = (2 * theta + std::sin(2 * theta) - target) / (2 + 2 * std::cos(2 * theta));
                theta -= step;
                if (std::fabs(step) < 1e-16)
                    break;
            }
            // x is the factor for the longitude in radians, y the height: at the equator
            // 0.9003163162 and 0.
            x[i] = std::round(2 * M_SQRT2 / M_PI * std::cos(theta) * 1e10) / 1e10;
            y[i] = std::round(M_SQRT2 * std::sin(theta) * 1e10) / 1e10;
        }
        // The factor at the pole is tiny but not zero, because turnedMollweideInverse divides by
        // it.
        x[180] = 5.6224e-06;
        x[181] = 0;
        y[180] = 1.4142135623;
        y[181] = 1.4143135623;
    }
};

const MollweideTables& mollweide()
{
    // Built at the first call and kept; C++ runs the initialisation of a local static once, even
    // with several threads.
    static const MollweideTables tables;
    return tables;
}

inline double clampUnit(double v)
{
    // Rounding can carry an argument of asin or acos just past 1, which would give NaN.
    return std::max(-1.0, std::min(1.0, v));
}

// Pulls (x, y) back to radius limit when r exceeds it; whether it had to.
inline bool pullInside(double& x, double& y, double r, double limit)
{
    if (r <= limit)
        return false;
    // (3, 4) with r = 5 and limit 1 becomes (0.6, 0.8); the direction stays.
    x *= limit / r;
    y *= limit / r;
    return true;
}

void extend(double x, double y, double& xMin, double& xMax, double& yMin, double& yMax)
{
    // A NaN leaves the limits alone, since std::min and std::max return their first argument when
    // the comparison fails.
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

const QString elevationFileName = QStringLiteral("GEBCO08_1x1_min_max_elevation.dat");
// 360 columns by 180 rows, one cell per degree.
constexpr int cellCount = 64800;
} // namespace

const char* const RGeographicMap::mapTypeLabels[mapTypeCount] = {
    "Default Projection",         "Orthographic (North Polar)", "Orthographic (Equatorial)",
    "Orthographic (South Polar)", "Mollweide",                  "Orthographic (Oblique)",
    "Oblique Mollweide",          "Mercator"};

// Set together by loadElevationData or not at all, and held until releaseElevationData drops them
// for every map.
std::unique_ptr<std::int16_t[]> RGeographicMap::demMin;
std::unique_ptr<std::int16_t[]> RGeographicMap::demMax;

// ---- construction ----

RGeographicMap::RGeographicMap(RMapLayerSeries series, bool coastFill)
{
    // init comes first, as setDomain reads the pole and the type. The layers come last:
    // setDefaultMapLayers reads the automatic flags and hands this map, with its domain and
    // series, to the layer sets.
    init();
    loadElevationData(series.installDir);
    RGeographicMap::setDomain(-180, 180, -90, 90);
    setAutoLayerProperties(coastFill, true, true, false, false, false);
    setMapLayerSeries(series);
    setDefaultMapLayers();
}

RGeographicMap::RGeographicMap(double west, double east, double south, double north, RMapLayerSeries series,
                               bool coastFill, MapType type, double poleLon, double poleLat)
{
    init();
    loadElevationData(series.installDir);
    RGeographicMap::setDomain(west, east, south, north);
    // The domain was checked for the default projection so far; this repairs it for the real type,
    // so -90..90 becomes -85..85 for Mercator.
    settleTypeAndPole(type, poleLon, poleLat);
    setAutoLayerProperties(coastFill, true, true, false, false, false);
    setMapLayerSeries(series);
    setDefaultMapLayers();
}

RGeographicMap::RGeographicMap(float west, float east, float south, float north, RMapLayerSeries series,
                               bool coastFill, MapType type, float poleLon, float poleLat)
    : RGeographicMap(double(west), double(east), double(south), double(north), std::move(series), coastFill, type,
                     double(poleLon), double(poleLat))
{
}

RGeographicMap::RGeographicMap(const RGeographicMap* other)
{
    setProjectionType(other->xType, other->yType);
    lastX = other->lastX;
    lastY = other->lastY;
    xMin = other->xMin;
    xMax = other->xMax;
    yMin = other->yMin;
    yMax = other->yMax;
    // The table is allocated before any set-up runs, because setupGenOrthoProj fills it; the copy
    // computes its own instead of copying the other's.
    visibility.reset(new double[bandCount]());
    double west = other->xMin, east = other->xMax, south = other->yMin, north = other->yMax;
    // Should the domain be empty, the call leaves the four values as they came from the other map.
    QELMapDomain(west, east, south, north).domain(west, east, south, north, false);
    RGeographicMap::setDomain(west, east, south, north);
    settleTypeAndPole(other->type, other->poleLon, other->poleLat);
    autoCoastFill = other->autoCoastFill;
    autoBathymetry = other->autoBathymetry;
    autoCoastlines = other->autoCoastlines;
    autoTopography = other->autoTopography;
    autoLakesRivers = other->autoLakesRivers;
    autoBorders = other->autoBorders;
    setMapLayerSeries(other->series);
    // The sets are copied as they stand rather than rebuilt from the defaults, so changed layers
    // carry over.
    layerSets.reset(new RMapLayerSet[RMapLayerSet::maxLayerSetCount]);
    for (int i = 0; i < RMapLayerSet::maxLayerSetCount; ++i)
        layerSets[i] = other->layerSets[i];
}

RGeographicMap::~RGeographicMap() = default;

void RGeographicMap::init()
{
    setProjectionType(GeographicMap, GeographicMap);
    xMin = -180;
    xMax = 180;
    yMin = -90;
    yMax = 90;
    type = DefaultProjection;
    poleLon = 0;
    poleLat = 0;
    // missDOUBLE marks that no point has been projected yet.
    lastX = QEL::missDOUBLE;
    lastY = QEL::missDOUBLE;
    visibility.reset(new double[bandCount]());
    layerSets.reset(new RMapLayerSet[RMapLayerSet::maxLayerSetCount]);
    // A set's index equals its ID; setDefaultMapLayers finds the sets by that.
    for (int i = 0; i < RMapLayerSet::maxLayerSetCount; ++i)
        layerSets[i].id = RMapLayerSet::ID(i);
}

void RGeographicMap::settleTypeAndPole(MapType type, double poleLon, double poleLat)
{
    // The type goes first, since the repair depends on it; the pole is compared with the repaired
    // limits, and the horizon table needs both.
    this->type = type;
    validateMapDomain(xMin, xMax, yMin, yMax, type);
    this->poleLon = poleLon;
    this->poleLat = poleLat;
    placePole();
    setupGenOrthoProj();
}

// ---- domain and pole ----

void RGeographicMap::setMapType(MapType type, double poleLon, double poleLat)
{
    settleTypeAndPole(type, poleLon, poleLat);
}

bool RGeographicMap::setProjectionPole(MapType type, double poleLon, double poleLat)
{
    // Only stores the values. The domain is not repaired, and sinPoleLat, cosPoleLat and the
    // horizon table belong to the former pole until setDomain, setMapType or centeredViewport runs
    // the set-up.
    const bool changed = type != this->type || poleLon != this->poleLon || poleLat != this->poleLat;
    this->type = type;
    this->poleLon = poleLon;
    this->poleLat = poleLat;
    return changed;
}

void RGeographicMap::pole(double& lon, double& lat) const
{
    lon = poleLon;
    lat = poleLat;
}

void RGeographicMap::pole(float& lon, float& lat) const
{
    lon = float(poleLon);
    lat = float(poleLat);
}

double RGeographicMap::dfltPoleLatitude() const
{
    return dfltPoleLatitude(type, yMin, yMax, poleLat);
}

double RGeographicMap::dfltPoleLatitude(MapType type, double south, double north, double currentLat)
{
    switch (type) {
    case DefaultProjection:
        return (south + north) / 2;
    case OrthographicNorthPolar:
        return 90;
    case OrthographicEquatorial:
    case Mollweide:
        return 0;
    case OrthographicSouthPolar:
        return -90;
    case OrthographicOblique:
        // A pole inside the domain is kept; with 20..60 and a pole at 70 the result is 40.
        return south <= currentLat && currentLat <= north ? currentLat : (south + north) / 2;
    default:
        return currentLat;
    }
}

bool RGeographicMap::switchToSpecialOrthoProjection()
{
    if (type != OrthographicOblique)
        return false;
    // Near enough is 5 percent of the domain's height: with 90 degrees of height a pole at 86
    // switches (4/90), one at 85 does not (5/90).
    if (std::fabs((poleLat - 90) / (yMax - yMin)) < 0.05) {
        type = OrthographicNorthPolar;
        poleLat = 90;
        return true;
    }
    if (std::fabs((poleLat + 90) / (yMax - yMin)) < 0.05) {
        type = OrthographicSouthPolar;
        poleLat = -90;
        return true;
    }
    return false;
}

int RGeographicMap::validateMapDomain(double& west, double& east, double& south, double& north, MapType type)
{
    // The common repair runs first, then the limits of the type cut its result. The count tells
    // centeredViewport whether anything had to be changed.
    int count = ::validateMapDomain(west, east, south, north);
    switch (type) {
    case Mercator:
        // The Mercator height grows without bound towards the poles, so the map ends at 85
        // degrees.
        if (south < -85) {
            south = -85;
            ++count;
        }
        if (north > 85) {
            north = 85;
            ++count;
        }
        // A domain wholly beyond a limit ends up crossed: -89..-87 is cut to -85 and -87 and comes
        // out as -85..-84.5.
        if (north - south <= 0) {
            north = south + 0.5;
            ++count;
        }
        break;
    case OrthographicSouthPolar:
        // Nothing of a northern domain shows on this map, so the whole southern hemisphere takes
        // its place; one across the equator is cut there.
        if (south >= 0) {
            west = -180;
            east = 180;
            south = -90;
            north = 0;
            ++count;
        } else if (north > 0) {
            north = 0;
            ++count;
        }
        break;
    case OrthographicNorthPolar:
        if (north <= 0) {
            west = -180;
            east = 180;
            south = 0;
            north = 90;
            ++count;
        }
        if (south < 0) {
            south = 0;
            ++count;
        }
        break;
    default:
        break;
    }
    return count;
}

void RGeographicMap::placePole()
{
    // Longitude and latitude are judged apart, and no whole turn is added: a pole at 350 in the
    // domain -20..20 moves to 0.
    if (poleLon < xMin || poleLon > xMax)
        poleLon = (xMin + xMax) / 2;
    if (poleLat < yMin || poleLat > yMax)
        poleLat = (yMin + yMax) / 2;
}

QELMapDomain RGeographicMap::mapDomain() const
{
    return QELMapDomain(xMin, xMax, yMin, yMax);
}

bool RGeographicMap::setDomain(double west, double east, double south, double north)
{
    validateMapDomain(west, east, south, north, type);
    // RProjector stores the limits and may refuse them, in which case pole and table stay as they
    // are.
    if (!RProjector::setDomain(west, east, south, north))
        return false;
    validateMapDomain(xMin, xMax, yMin, yMax, type);
    placePole();
    setupGenOrthoProj();
    return true;
}

int RGeographicMap::centeredViewport(double& xMin, double& xMax, double& xLength, double& xOffset, double& yMin,
                                     double& yMax, double& yLength, double& yOffset, double bbXLength,
                                     double bbXOffset, double bbYLength, double bbYOffset)
{
    // The parameters hide the members of the same names; these references reach the domain, while
    // xMin to yMax below receive the limits in the plane.
    double& west = this->xMin;
    double& east = this->xMax;
    double& south = this->yMin;
    double& north = this->yMax;
    int corrections = 0;
    // Limits of the central meridian beyond which the type folds over.
    auto limitAroundPole = [&](double reach) {
        if (west < poleLon - reach) {
            west = poleLon - reach;
            ++corrections;
        }
        if (east > poleLon + reach) {
            east = poleLon + reach;
            ++corrections;
        }
    };
    auto polar = [&](double sign) {
        // sign 1 keeps the northern hemisphere above 0.1, -1 the southern below -0.1.
        for (double* lat : {&south, &north}) {
            // -20..60 becomes 0.1..60 for the north polar map. Where both limits lie on the wrong
            // side they meet at 0.1, which the test after the loop takes as the sign to show the
            // hemisphere.
            if (sign * *lat < 0.1) {
                *lat = sign * 0.1;
                ++corrections;
            }
        }
        if (south == north) {
            west = poleLon - 180;
            east = poleLon + 180;
            south = sign > 0 ? 0.1 : -90;
            north = sign > 0 ? 90 : -0.1;
            ++corrections;
        }
    };
    switch (type) {
    case OrthographicNorthPolar:
        polar(1);
        break;
    case OrthographicSouthPolar:
        polar(-1);
        break;
    case OrthographicEquatorial:
        limitAroundPole(89.999);
        break;
    case Mollweide:
    case ObliqueMollweide:
    case Mercator:
        limitAroundPole(179.9999);
        break;
    default:
        break;
    }
    double aspect = 1;
    if (type == OrthographicOblique) {
        // The set-up fits the domain to the hemisphere; no repair of the caller's is counted.
        setupGenOrthoProj();
        projectedDomain(xMin, xMax, yMin, yMax);
        aspect = std::fabs(xMax - xMin) / std::fabs(yMax - yMin);
    } else {
        corrections += validateMapDomain(west, east, south, north, type);
        // The central meridian follows the middle of the repaired domain, so the map stays
        // symmetric about it.
        poleLon = (west + east) / 2;
        if (type == DefaultProjection) {
            xMin = west;
            xMax = east;
            yMin = south;
            yMax = north;
            // A degree of longitude shrinks with the cosine of the latitude: 0..40 by 50..70 gives
            // cos 60 × 40 / 20 = 1, a square.
            aspect = std::cos((south + north) * halfDegree) * std::fabs(east - west) / std::fabs(north - south);
        } else {
            projectedDomain(xMin, xMax, yMin, yMax);
            aspect = std::fabs(xMax - xMin) / std::fabs(yMax - yMin);
        }
    }
    const double before[4] = {xLength, xOffset, yLength, yOffset};
    fitGeometryToBBGeometry(xLength, xOffset, yLength, yOffset, bbXLength, bbXOffset, bbYLength, bbYOffset, aspect);
    const bool geometryChanged =
        before[0] != xLength || before[1] != xOffset || before[2] != yLength || before[3] != yOffset;
    // 1 reports a changed viewport, 2 a corrected domain and 3 both.
    return (geometryChanged ? 1 : 0) + (corrections > 0 ? 2 : 0);
}

bool RGeographicMap::fitDomainToBBSize(double& west, double& east, double& south, double& north,
                                       double aspect) const
{
    if (type != DefaultProjection)
        return true;
    const double c = std::cos((north + south) * halfDegree);
    // r compares the domain's shape with the wanted one. -10..10 by -10..10 with aspect 2 gives
    // 0.5, so 10 degrees are added on either side and the width becomes 40.
    const double r = (east - west) * c / (north - south) / aspect;
    if (r < 1) {
        const double e = std::min(20.0, (1 / r - 1) * (east - west) / 2 / c);
        west -= e;
        east += e;
    } else {
        // Too wide, so height is added instead: r = 2 over 20 degrees of latitude adds 10 above
        // and below, and 20 is the most a side gets.
        const double g = std::min(20.0, (r - 1) * (north - south) / 2);
        south -= g;
        north += g;
    }
    ::validateMapDomain(west, east, south, north);
    return true;
}

// ---- projections ----

bool RGeographicMap::isLinearProjection() const
{
    return type == DefaultProjection;
}

double RGeographicMap::visibleHalfWidth(double lat) const
{
    // Written as a negation so that NaN is refused too; it must not reach the conversion to an
    // index.
    if (!(lat >= -90 && lat <= 90))
        return 0;
    const double band = lat + 90;
    const int j = int(band);
    double h = visibility[j];
    // Between whole degrees the table is interpolated: 80 at 30 and 90 at 31 degrees give 82.5 at
    // 30.25. Band 180 has no neighbour above.
    if (j <= 179)
        h += (visibility[j + 1] - visibility[j]) * (band - j);
    return h;
}

double RGeographicMap::bandValue(double lat) const
{
    const double band = lat + 90;
    // No interpolation here: 30.9 reads band 120, that of 30 degrees. Latitudes outside the range
    // take the first or last band.
    const int j = band <= 0 ? 0 : band >= 180 ? 180 : int(band);
    return visibility[j];
}

namespace {
// The forward projections that keep no state, in place from longitude and latitude, inlined into the
// array loops.
inline void northPolar(double lon0, double& x, double& y)
{
    // The central meridian points down: at latitude 60 on it the point is (0, -0.5), and 90
    // degrees further east (0.5, 0).
    const double d = (x - lon0) * DEG2RAD;
    // Latitudes south of the equator are held at 0.01 and land near the rim; the bare cosine would
    // fold them back into the disc.
    const double c = std::cos(std::max(y, 0.01) * DEG2RAD);
    x = std::sin(d) * c;
    y = -std::cos(d) * c;
}

inline void southPolar(double lon0, double& x, double& y)
{
    const double d = (x - lon0) * DEG2RAD;
    const double c = std::cos(std::min(y, -0.01) * DEG2RAD);
    x = std::sin(d) * c;
    y = std::cos(d) * c;
}

inline void equatorial(double lon0, double& x, double& y)
{
    // Longitudes beyond the hemisphere stay at its edge, since the sine would turn them back
    // inwards.
    const double d = std::max(-89.99, std::min(89.99, x - lon0)) * DEG2RAD;
    x = std::sin(d) * std::cos(y * DEG2RAD);
    y = std::sin(y * DEG2RAD);
}

// The Mollweide factors at |lat| (degrees), interpolated in the half-degree tables.
inline void mollweideFactors(const MollweideTables& t, double lat, double& fx, double& fy)
{
    // Measured in half degrees: 45.25 gives s = 90.5, so i = 90 and f = 0.5 take the mean of
    // entries 90 and 91.
    const double s = 2 * std::min(90.0, std::fabs(lat));
    const int i = std::min(180, int(s));
    const double f = s - i;
    fx = t.x[i] * (1 - f) + t.x[i + 1] * f;
    fy = t.y[i] * (1 - f) + t.y[i + 1] * f;
}

inline void mollweideForward(const MollweideTables& t, double lon0, double& x, double& y)
{
    const double lat = y;
    double fx, fy;
    mollweideFactors(t, lat, fx, fy);
    x = fx * (std::max(-179.99, std::min(179.99, x - lon0)) * DEG2RAD);
    y = lat < 0 ? -fy : fy;
}

// The oblique Mollweide turns the sphere a quarter about the axis through the centre (lon0, 0), so that its
// poles come to lie on the equator 90 degrees east and west of the centre, and draws the turned sphere as the
// Mollweide map, itself turned a quarter so that north points up. In the turned frame u is the latitude in degrees
// (+90 at the pole east of the centre) and v the longitude in radians (+pi/2 at the north pole; +-pi on the half
// of the equator that faces away from the centre, the seam along which the map is cut).
inline void turnedFrame(double lon0, double lon, double lat, double& u, double& v)
{
    const double d = (lon - lon0) * DEG2RAD;
    const double cosLat = std::cos(lat * DEG2RAD);
    // A unit vector: px points to the centre of the map, py to the east, pz to the north pole. The
    // centre gives u = 0 and v = 0.
    const double px = cosLat * std::cos(d), py = cosLat * std::sin(d), pz = std::sin(lat * DEG2RAD);
    // atan2 keeps the angles exact near the frame's poles, where asin would lose half the digits.
    u = std::atan2(py, std::sqrt(px * px + pz * pz)) * RAD2DEG;
    v = std::atan2(pz, px);
}

inline void fromTurnedFrame(double lon0, double u, double v, double& lon, double& lat)
{
    // Rebuilds the same unit vector from u and v and reads longitude and latitude off it; lon0 is
    // added without folding, so the result lies within half a turn of it.
    const double cosU = std::cos(u * DEG2RAD);
    const double px = cosU * std::cos(v), py = std::sin(u * DEG2RAD), pz = cosU * std::sin(v);
    lat = std::atan2(pz, std::sqrt(px * px + py * py)) * RAD2DEG;
    lon = std::atan2(py, px) * RAD2DEG + lon0;
}

// A point of the turned frame on the map: the frame's latitude across, its longitude along the long axis.
inline void turnedMollweide(const MollweideTables& t, double u, double v, double& x, double& y)
{
    double fx, fy;
    mollweideFactors(t, u, fx, fy);
    // The map lies on its side: the table's height reaches sqrt 2 across, and fx times v reaches
    // 0.9003 × pi = 2 sqrt 2 along.
    x = u < 0 ? -fy : fy;
    y = fx * v;
}

// The exact inverse of turnedMollweide inside the ellipse: the latitude from the increasing y factors, whose
// interpolation is inverted segment by segment, then the longitude.
inline void turnedMollweideInverse(const MollweideTables& t, double x, double y, double& u, double& v)
{
    const double a = std::fabs(x);
    double lat = 90;
    if (a < t.y[180]) {
        // upper_bound finds the first entry above a, and the one before it opens the segment. The
        // test above keeps i at 179 or less, and dividing by 2 turns half degrees into degrees.
        const int i = int(std::upper_bound(t.y, t.y + 181, a) - t.y) - 1;
        lat = (i + (a - t.y[i]) / (t.y[i + 1] - t.y[i])) / 2;
    }
    u = x < 0 ? -lat : lat;
    double fx, fy;
    mollweideFactors(t, lat, fx, fy);
    // Rounding near the rim could carry v past the seam; the clamp holds it at half a turn.
    v = std::max(-M_PI, std::min(M_PI, y / fx));
}

inline void obliqueMollweide(const MollweideTables& t, double lon0, double& x, double& y)
{
    double u, v;
    turnedFrame(lon0, x, y, u, v);
    turnedMollweide(t, u, v, x, y);
}

inline void mercator(double lon0, double& x, double& y)
{
    x = (x - lon0) * DEG2RAD;
    // The logarithm runs off to infinity at the poles, so latitudes are held at 89.9 degrees.
    y = std::log(std::tan(std::max(-89.9, std::min(89.9, y)) * DEG2RAD / 2 + FORTHPI));
}

#ifdef QUELARA_VECTOR_PROJECTIONS
// The array forms of the polar forward and the Mercator inverse projection, four points a step through
// libmvec, where glibc's scalar functions cost most of the time. The same formulas as the kernels above, with
// the same treatment of NaN in the clamps; the last points of an array go through a padded step.
template<RGeographicMap::MapType Kind> QUELARA_AVX2_BUILD void fourAtATime(int n, double* xs, double* ys, double lon0)
{
    const __m256d deg2rad = _mm256_set1_pd(DEG2RAD), rad2deg = _mm256_set1_pd(RAD2DEG), pole = _mm256_set1_pd(lon0);
    // Ten points take steps of 4, 4 and 2; the last step fills up with zeros and copies back just
    // its two points.
    for (int i = 0; i < n; i += 4) {
        const int m = std::min(4, n - i);
        alignas(32) double bx[4] = {0, 0, 0, 0}, by[4] = {0, 0, 0, 0};
        std::copy(xs + i, xs + i + m, bx);
        std::copy(ys + i, ys + i + m, by);
        __m256d x = _mm256_load_pd(bx), y = _mm256_load_pd(by);
        if (Kind == RGeographicMap::Mercator) {
            // max(-7, min(7, y)) as std::min and std::max give it: a NaN becomes 7.
            const __m256d t = _mm256_max_pd(_mm256_min_pd(y, _mm256_set1_pd(7.0)), _mm256_set1_pd(-7.0));
            x = _mm256_add_pd(_mm256_mul_pd(x, rad2deg), pole);
            y = _mm256_mul_pd(_ZGVdN4v_atan(_ZGVdN4v_sinh(t)), rad2deg);
        } else {
            const __m256d d = _mm256_mul_pd(_mm256_sub_pd(x, pole), deg2rad);
            // std::max(y, 0.01) and std::min(y, -0.01) keep a NaN.
            const __m256d lat = Kind == RGeographicMap::OrthographicNorthPolar
                ? _mm256_max_pd(_mm256_set1_pd(0.01), y)
                : _mm256_min_pd(_mm256_set1_pd(-0.01), y);
            const __m256d c = _ZGVdN4v_cos(_mm256_mul_pd(lat, deg2rad));
            const __m256d cosD = _ZGVdN4v_cos(d);
            x = _mm256_mul_pd(_ZGVdN4v_sin(d), c);
            // The exclusive or with -0.0 flips the sign bit, which gives the -cos(d) of the north
            // polar map.
            y = _mm256_mul_pd(
                Kind == RGeographicMap::OrthographicNorthPolar ? _mm256_xor_pd(cosD, _mm256_set1_pd(-0.0)) : cosD, c);
        }
        _mm256_store_pd(bx, x);
        _mm256_store_pd(by, y);
        std::copy(bx, bx + m, xs + i);
        std::copy(by, by + m, ys + i);
    }
}
#endif

// Applies the kernel to the points 0..n-1 given as coordinate pairs by at.
template<typename At, typename Kernel> void eachPoint(int n, At at, Kernel kernel)
{
    for (int i = 0; i < n; ++i) {
        // at returns a pair of references, so the kernel writes straight into the caller's points.
        const auto point = at(i);
        kernel(point.first, point.second);
    }
}
} // namespace

void RGeographicMap::projectOblique(double& x, double& y)
{
    const double lon = x, lat = y;
    const double h = visibleHalfWidth(lat);
    const double d = (lon - poleLon) * DEG2RAD;
    const double cosLat = std::cos(lat * DEG2RAD);
    // x points east and y north of the centre, and the horizon is the unit circle.
    x = cosLat * std::sin(d);
    y = cosPoleLat * std::sin(lat * DEG2RAD) - sinPoleLat * cosLat * std::cos(d);
    // h is the half-width in longitude that the table holds for this latitude; 0 hides the point
    // even on the central meridian. The longitude difference is not folded, so a point has to be
    // given in the map's own turn.
    if (h < 180 && (h == 0 || std::fabs(lon - poleLon) > h)) {
        // Beyond the horizon: onto the circle in the direction of the projection; a point at the
        // centre keeps the direction of the one before it.
        if (std::sqrt(x * x + y * y) < 0.01) {
            if (lastX != QEL::missDOUBLE && lastY != QEL::missDOUBLE) {
                x = lastX;
                y = lastY;
            } else {
                x = 0.01;
                y = 0.01;
            }
        }
        const double r = std::max(std::sqrt(x * x + y * y), 0.001);
        x /= r;
        y /= r;
    }
    // Also set for visible points: the next one may lie opposite the centre and then takes this
    // direction.
    lastX = x;
    lastY = y;
}

template<typename At> void RGeographicMap::projectEach(int n, At at)
{
    const double lon0 = poleLon;
    // One loop per type keeps the per-point work free of the type switch.
    switch (type) {
    case OrthographicNorthPolar:
        eachPoint(n, at, [lon0](double& x, double& y) { northPolar(lon0, x, y); });
        break;
    case OrthographicSouthPolar:
        eachPoint(n, at, [lon0](double& x, double& y) { southPolar(lon0, x, y); });
        break;
    case OrthographicEquatorial:
        eachPoint(n, at, [lon0](double& x, double& y) { equatorial(lon0, x, y); });
        break;
    case Mollweide: {
        const MollweideTables& t = mollweide();
        eachPoint(n, at, [lon0, &t](double& x, double& y) { mollweideForward(t, lon0, x, y); });
        break;
    }
    case OrthographicOblique:
        eachPoint(n, at, [this](double& x, double& y) { projectOblique(x, y); });
        break;
    case ObliqueMollweide: {
        const MollweideTables& t = mollweide();
        eachPoint(n, at, [lon0, &t](double& x, double& y) { obliqueMollweide(t, lon0, x, y); });
        break;
    }
    case Mercator:
        eachPoint(n, at, [lon0](double& x, double& y) { mercator(lon0, x, y); });
        break;
    default:
        break;
    }
}

bool RGeographicMap::project(double& x, double& y)
{
    // Unlike projectSequence this keeps lastX and lastY, so single calls in a row act as one path
    // beyond the horizon.
    projectEach(1, [&x, &y](int) { return std::pair<double&, double&>(x, y); });
    return true;
}

bool RGeographicMap::project(float& x, float& y)
{
    if (type == DefaultProjection)
        return true;
    double u = x, v = y;
    project(u, v);
    x = float(u);
    y = float(v);
    return true;
}

bool RGeographicMap::project(QPointF& point)
{
    if (type == DefaultProjection)
        return true;
    double u = point.x(), v = point.y();
    project(u, v);
    point = QPointF(u, v);
    return true;
}

namespace {
// The number of the points 0..n-1 whose conversion is true.
template<typename Convert> int countTrue(int n, Convert convert)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += convert(i) ? 1 : 0;
    return count;
}
} // namespace

template<typename At> int RGeographicMap::projectSequence(int n, At at)
{
    // A sequence starts without a predecessor for points beyond the oblique horizon.
    if (type != DefaultProjection)
        lastX = lastY = QEL::missDOUBLE;
    projectEach(n, at);
    return std::max(n, 0);
}

int RGeographicMap::project(int n, double* x, double* y)
{
#ifdef QUELARA_VECTOR_PROJECTIONS
    if (n > 0 && vectorBuilds::avx2() && (type == OrthographicNorthPolar || type == OrthographicSouthPolar)) {
        lastX = lastY = QEL::missDOUBLE;
        if (type == OrthographicNorthPolar)
            fourAtATime<OrthographicNorthPolar>(n, x, y, poleLon);
        else
            fourAtATime<OrthographicSouthPolar>(n, x, y, poleLon);
        return n;
    }
#endif
    return projectSequence(n, [x, y](int i) { return std::pair<double&, double&>(x[i], y[i]); });
}

int RGeographicMap::project(int n, DPoint* points)
{
    return projectSequence(n, [points](int i) { return std::pair<double&, double&>(points[i].x, points[i].y); });
}

int RGeographicMap::project(int n, QPointF* points)
{
    return projectSequence(n, [points](int i) { return std::pair<double&, double&>(points[i].rx(), points[i].ry()); });
}

int RGeographicMap::project(QPolygonF& polygon)
{
    // data() detaches the polygon from shared copies, so their points stay unprojected.
    return RGeographicMap::project(polygon.size(), polygon.data());
}

bool RGeographicMap::unprojectOblique(double& x, double& y) const
{
    double r = std::sqrt(x * x + y * y);
    // A point outside the unit circle moves to the horizon and is still converted; the false
    // return tells the caller.
    const bool pulled = pullInside(x, y, r, 0.9999999999);
    if (pulled)
        r = std::sqrt(x * x + y * y);
    const double h = std::sqrt(std::max(0.0, 1 - r * r));
    const double lat = std::asin(clampUnit(cosPoleLat * y + sinPoleLat * h)) * RAD2DEG;
    // Both arguments carry the factor r; at the centre they are 0 and atan2(0, 0) gives 0, which
    // leaves the pole's longitude.
    const double lon = std::atan2(x * r, cosPoleLat * r * h - y * sinPoleLat * r) * RAD2DEG + poleLon;
    x = lon;
    y = lat;
    return !pulled;
}

bool RGeographicMap::unproject(double& x, double& y)
{
    bool inside = true;
    switch (type) {
    case DefaultProjection:
        return !(x < -360 || x > 360 || y < -90 || y > 90);
    case OrthographicNorthPolar:
    case OrthographicSouthPolar:
    case OrthographicEquatorial: {
        double r = std::sqrt(x * x + y * y);
        inside = !pullInside(x, y, r, 0.999999);
        if (type == OrthographicEquatorial) {
            const double p = std::asin(clampUnit(y));
            // Forward x was sin d times cos p, hence the division. The limit 0.999999 keeps p
            // short of 90 degrees, where the cosine is zero.
            x = std::asin(clampUnit(x / std::cos(p))) * RAD2DEG + poleLon;
            y = p * RAD2DEG;
            break;
        }
        r = std::sqrt(x * x + y * y);
        if (r < 1e-6) {
            x = 0;
            y = 1e-6;
        }
        const double north = type == OrthographicNorthPolar ? 1 : -1;
        // The north polar map has its reference meridian pointing down, the south polar one up.
        const double d = std::atan2(x, -north * y);
        const double c = std::fabs(d) < 0.5 ? -north * y / std::cos(d) : x / std::sin(d);
        x = d * RAD2DEG + poleLon;
        y = north * std::acos(clampUnit(c)) * RAD2DEG;
        break;
    }
    case OrthographicOblique:
        return unprojectOblique(x, y);
    case Mollweide: {
        // Reaches 1 on the ellipse with half-axes 2 sqrt 2 and sqrt 2.
        const double s = std::sqrt(x * x / 8 + y * y / 2);
        inside = !pullInside(x, y, s, 0.999999);
        // 0.7071068 is 1 / sqrt 2, as y is sqrt 2 sin θ.
        const double theta = std::asin(clampUnit(y * 0.7071068));
        // 1.1107207 is pi / (2 sqrt 2), the inverse of the table's factor at the equator.
        x = x * 1.1107207 / std::cos(theta) * RAD2DEG + poleLon;
        // Solves 2θ + sin 2θ = pi sin φ for φ; 0.318309886 is 1 / pi.
        y = std::asin(clampUnit((2 * theta + std::sin(2 * theta)) * 0.318309886)) * RAD2DEG;
        break;
    }
    case ObliqueMollweide: {
        // The ellipse has the half-axes sqrt 2 across and 2 sqrt 2 along, which the rounded tables reach to 1e-10; a
        // point beyond it is pulled onto it.
        const double s = std::sqrt(x * x / 2 + y * y / 8);
        inside = !(s > 1 + 1e-9);
        if (!inside) {
            x /= s;
            y /= s;
        }
        double u, v;
        turnedMollweideInverse(mollweide(), x, y, u, v);
        fromTurnedFrame(poleLon, u, v, x, y);
        break;
    }
    case Mercator:
        x = x * RAD2DEG + poleLon;
        // At 7 the latitude is already about 89.9 degrees; the clamp also keeps sinh from
        // overflowing.
        y = std::atan(std::sinh(std::max(-7.0, std::min(7.0, y)))) * RAD2DEG;
        break;
    default:
        break;
    }
    return inside;
}

bool RGeographicMap::unproject(float& x, float& y)
{
    double u = x, v = y;
    const bool inside = unproject(u, v);
    x = float(u);
    y = float(v);
    return inside;
}

bool RGeographicMap::unproject(QPointF& point)
{
    double u = point.x(), v = point.y();
    const bool inside = unproject(u, v);
    point = QPointF(u, v);
    return inside;
}

int RGeographicMap::unproject(int n, float* x, float* y)
{
    // Counts the points inside the map; the others are not left out but hold what unproject made
    // of them.
    return countTrue(n, [&](int i) { return RGeographicMap::unproject(x[i], y[i]); });
}

int RGeographicMap::unproject(int n, double* x, double* y)
{
#ifdef QUELARA_VECTOR_PROJECTIONS
    // Every Mercator point lies inside.
    if (n > 0 && vectorBuilds::avx2() && type == Mercator) {
        fourAtATime<Mercator>(n, x, y, poleLon);
        return n;
    }
#endif
    return countTrue(n, [&](int i) { return RGeographicMap::unproject(x[i], y[i]); });
}

int RGeographicMap::unproject(QPolygonF& polygon)
{
    QPointF* points = polygon.data();
    return countTrue(polygon.size(), [&](int i) { return RGeographicMap::unproject(points[i]); });
}

namespace {
// A point of the oblique Mollweide's turned frame: u degrees, v radians; the seam is v = +-pi.
struct FramePoint
{
    double u;
    double v;
};
using FramePath = std::vector<FramePoint>;

// The path in the frame, cut where it crosses the seam: where a step between points crosses the equator more than
// 90 degrees from the centre (found in longitude and latitude, where the path runs straight and v is of no use
// near the poles of the turn). A piece ends on the side of the seam it leaves, the next starts on the side it
// enters. A ring's closing step counts too, and the piece after its last crossing runs on into its first. The
// number of crossings in crossings; the equator itself counts as north.
std::vector<FramePath> cutAtSeam(const DPoint* path, int n, bool ring, bool reverse, double lon0, int& crossings)
{
    crossings = 0;
    if (n < 1)
        return {};
    auto at = [&](int k) {
        DPoint p = path[reverse ? n - 1 - k : k];
        // Turns -0.0 into 0.0, so that atan2 puts a point on the equator's far half at +pi, the
        // northern side of the seam.
        p.y += 0.0;
        return p;
    };
    auto framed = [lon0](const DPoint& p) {
        FramePoint f;
        turnedFrame(lon0, p.x, p.y, f.u, f.v);
        return f;
    };
    std::vector<FramePath> pieces(1);
    pieces.back().push_back(framed(at(0)));
    // A ring takes one step more, from its last point to its first; k % n leads back.
    const int steps = ring ? n : n - 1;
    for (int k = 1; k <= steps; ++k) {
        const DPoint p = at(k - 1), q = at(k % n);
        const bool north = p.y >= 0;
        if (north != (q.y >= 0)) {
            // Straight in longitude and latitude, the shorter way round.
            double qLon = q.x;
            if (qLon - p.x > 180)
                qLon -= 360;
            else if (p.x - qLon > 180)
                qLon += 360;
            // From latitude 10 to -30 the equator lies a quarter of the way. Between longitudes
            // 170 and -170, taken as 190, that is 175.
            const double t = p.y / (p.y - q.y);
            const double lon = p.x + t * (qLon - p.x);
            // remainder folds the difference into -180..180. Within 90 degrees of the centre the
            // equator runs through the middle of the map, where no cut is needed.
            if (std::fabs(std::remainder(lon - lon0, 360)) > 90) {
                FramePoint exit = framed({lon, 0.0});
                const double side = north ? M_PI : -M_PI;
                // framed gives the northern side for a point on the equator, so the side the path
                // comes from is set by hand.
                exit.v = side;
                pieces.back().push_back(exit);
                pieces.push_back({{exit.u, -side}});
                ++crossings;
            }
        }
        // The first point heads the first piece already, so a ring's closing step adds none.
        if (k < n)
            pieces.back().push_back(framed(q));
    }
    // A ring may start anywhere, so its first and last pieces are one arc. After the join each
    // piece starts and ends on the seam, which rejoin needs.
    if (ring && pieces.size() > 1) {
        FramePath& last = pieces.back();
        last.insert(last.end(), pieces.front().begin(), pieces.front().end());
        pieces.front() = std::move(last);
        pieces.pop_back();
    }
    return pieces;
}

// Where a point of the seam lies along the frame's edge, counter-clockwise from the lower west corner: the
// seam's lower side 0 to 1, the east pole 1 to 2, the seam's upper side 2 to 3, the west pole 3 to 4.
double edgePosition(const FramePoint& p)
{
    // u = 0 lies at 0.5 on the lower side and at 2.5 on the upper one, which is run through from
    // east to west.
    return p.v < 0 ? (p.u + 90) / 180 : 2 + (90 - p.u) / 180;
}

// Appends the frame's edge from a counter-clockwise to b, which lies ahead of a along the edge: the corners on
// the way, and along the seam (the curved rim of the map) a point every degree; a pole is one point of the map.
void appendEdge(FramePath& ring, const FramePoint& a, const FramePoint& b, double from, double ahead)
{
    static const FramePoint corners[4] = {{90, -M_PI}, {90, M_PI}, {-90, M_PI}, {-90, -M_PI}};
    // May pass 4 when the way leads over the lower west corner; the remainders by 4 below fold it
    // back.
    const double to = from + ahead;
    FramePoint p = a;
    for (double pos = from;;) {
        // From 0.5 to 2.5 the loop stops at corner 1 (90, -pi), corner 2 (90, pi) and the end b,
        // with the whole degrees between them along the seam.
        const double corner = std::floor(pos) + 1;
        const bool last = corner >= to;
        const FramePoint q = last ? b : corners[(int(corner) - 1) % 4];
        const int side = int(std::floor(pos)) % 4;
        // Sides 1 and 3 lie at u = 90 and -90, single points of the map, and get no points
        // between.
        if (side == 0)
            for (double u = std::floor(p.u) + 1; u < q.u; ++u)
                ring.push_back({u, -M_PI});
        else if (side == 2)
            for (double u = std::ceil(p.u) - 1; u > q.u; --u)
                ring.push_back({u, M_PI});
        ring.push_back(q);
        if (last)
            return;
        p = q;
        pos = corner;
    }
}

// The rings of arcs that start and end on the seam and have what they bound on their left: each arc's end is
// joined along the edge, counter-clockwise, to the next start ahead.
std::vector<FramePath> rejoin(const std::vector<FramePath>& arcs)
{
    std::vector<FramePath> rings;
    std::vector<bool> used(arcs.size(), false);
    for (size_t first = 0; first < arcs.size(); ++first) {
        if (used[first])
            continue;
        FramePath ring;
        size_t k = first;
        for (size_t guard = 0; guard < arcs.size(); ++guard) {
            used[k] = true;
            ring.insert(ring.end(), arcs[k].begin(), arcs[k].end());
            const double from = edgePosition(arcs[k].back());
            size_t next = first;
            double best = 4;
            for (size_t j = 0; j < arcs.size(); ++j) {
                // The first arc stays a candidate though used, since reaching it closes the ring.
                if (used[j] && j != first)
                    continue;
                double ahead = edgePosition(arcs[j].front()) - from;
                // A start behind lies ahead after one round: from 3 to 0.5 is -2.5, hence 1.5.
                if (ahead < 0)
                    ahead += 4;
                if (ahead < best) {
                    best = ahead;
                    next = j;
                }
            }
            appendEdge(ring, arcs[k].back(), arcs[next].front(), from, best);
            if (next == first)
                break;
            k = next;
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

QPolygonF framePolygon(const MollweideTables& t, const FramePath& path, bool closed)
{
    QPolygonF polygon;
    polygon.reserve(int(path.size()) + 1);
    for (const FramePoint& p : path) {
        double x, y;
        turnedMollweide(t, p.u, p.v, x, y);
        polygon << QPointF(x, y);
    }
    if (closed && !polygon.isEmpty() && polygon.last() != polygon.first())
        polygon << polygon.first();
    return polygon;
}

// Twice the signed area of a longitude/latitude ring; positive counter-clockwise.
double signedArea(const DPoint* points, int n)
{
    // The corners (0, 0), (1, 0), (1, 1), (0, 1) give 2; projectAcrossSeam uses the sign alone.
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const DPoint& p = points[k];
        const DPoint& q = points[(k + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

// Keeps a point just inside an edge of the domain, off the seam that an edge on the equator would run along.
constexpr double edgeInset = 1e-6;
} // namespace

bool RGeographicMap::goesRoundTheGlobe() const
{
    // The domain is kept a ten-thousandth of a degree inside a whole turn about the pole.
    return xMax - xMin >= 360 - 1e-3;
}

bool RGeographicMap::outlineBoundsMap() const
{
    if (type != ObliqueMollweide)
        return true;
    if (goesRoundTheGlobe())
        return false;
    if (yMin > 0 || yMax < 0)
        return true;
    // The seam: the equator more than 90 degrees from the centre. The west edge taken into -90 .. 270.
    const double west = xMin - poleLon;
    // With the pole at 0, a domain -60..60 ends at 60 and misses the seam; 60..120 ends at 120 and
    // touches it.
    const double from = west - 360 * std::floor((west + 90) / 360);
    return from + (xMax - xMin) <= 90;
}

bool RGeographicMap::projectAcrossSeam(const DPoint* path, int n, bool ring, QVector<QPolygonF>& pieces) const
{
    pieces.clear();
    // False also means that nothing was cut: the path can be projected whole, and pieces is empty.
    if (type != ObliqueMollweide || !path || n < 2)
        return false;
    // A ring is followed counter-clockwise in longitude and latitude, so that what it encloses lies on its left.
    const bool reverse = ring && signedArea(path, n) < 0;
    int crossings = 0;
    std::vector<FramePath> cut = cutAtSeam(path, n, ring, reverse, poleLon, crossings);
    if (crossings == 0)
        return false;
    // Pieces of an open line stay as they are; those of a ring must close along the edge again to
    // bound an area.
    if (ring)
        cut = rejoin(cut);
    const MollweideTables& t = mollweide();
    for (const FramePath& piece : cut)
        pieces << framePolygon(t, piece, ring);
    return true;
}

void RGeographicMap::obliqueMollweideOutline(QPolygonF& outline, int n) const
{
    std::vector<FramePath> rings;
    if (goesRoundTheGlobe() && yMin <= -90 && yMax >= 90) {
        // The whole globe: the rim of the ellipse.
        FramePath rim;
        for (int u = -90; u <= 90; ++u)
            rim.push_back({double(u), -M_PI});
        for (int u = 90; u >= -90; --u)
            rim.push_back({double(u), M_PI});
        rings.push_back(rim);
    } else {
        const double west = xMin + edgeInset, east = xMax - edgeInset;
        const double south = yMin + edgeInset, north = yMax - edgeInset;
        const int q = std::max(8, n / 4);
        std::vector<double> lats;
        for (int k = 0; k < q; ++k)
            lats.push_back(south + k * (north - south) / q);
        // A meridian edge crosses the seam, if at all, exactly at the equator.
        if (south < 0 && north > 0)
            lats.insert(std::upper_bound(lats.begin(), lats.end(), 0.0), 0.0);
        // Runs counter-clockwise: south edge eastwards, east edge up, north edge back, west edge
        // down. That order is what lets cutAtSeam be called with reverse off.
        std::vector<DPoint> ring;
        auto add = [&](double lon, double lat) { ring.push_back({lon, lat}); };
        for (int k = 0; k < q; ++k)
            add(west + k * (east - west) / q, south);
        for (double lat : lats)
            add(east, lat);
        for (int k = 0; k < q; ++k)
            add(east - k * (east - west) / q, north);
        add(west, north);
        for (auto lat = lats.rbegin(); lat != lats.rend() - 1; ++lat)
            add(west, *lat);
        int crossings = 0;
        rings = cutAtSeam(ring.data(), int(ring.size()), true, false, poleLon, crossings);
        if (crossings > 0)
            rings = rejoin(rings);
    }
    // Several rings make one path: each closed, and back to the first at the end, so that the joins enclose nothing.
    const MollweideTables& t = mollweide();
    outline.clear();
    for (const FramePath& ring : rings)
        outline << framePolygon(t, ring, true);
    if (rings.size() > 1 && !outline.isEmpty())
        outline << outline.first();
}

void RGeographicMap::projectedDomain(double& xMin, double& xMax, double& yMin, double& yMax)
{
    xMin = yMin = 1e10;
    xMax = yMax = QEL::missDOUBLE;
    const double west = this->xMin, east = this->xMax, south = this->yMin, north = this->yMax;
    if (type == ObliqueMollweide) {
        // The outline need not bound this map: the points of a grid over the whole domain, and the map's outline,
        // which runs along the rim where the domain reaches the seam.
        const double w = west + edgeInset, e = east - edgeInset, s = south + edgeInset, n = north - edgeInset;
        for (int i = 0; i <= 49; ++i) {
            for (int j = 0; j <= 49; ++j) {
                double x = w + i * (e - w) / 49, y = s + j * (n - s) / 49;
                project(x, y);
                extend(x, y, xMin, xMax, yMin, yMax);
            }
        }
        QPolygonF outline;
        mapClipPath(outline, 361);
        for (const QPointF& p : qAsConst(outline))
            extend(p.x(), p.y(), xMin, xMax, yMin, yMax);
        // The tips of the map: the poles of the turn east and west of the centre, the north and south poles and the
        // ends of the long axis, where the domain holds them.
        const QPointF tips[] = {{poleLon + 90, 0}, {poleLon - 90, 0}, {poleLon, 90}, {poleLon, -90}, {poleLon + 180, 0}};
        for (const QPointF& tip : tips) {
            // Takes the tip into the turn that starts at west: with west = 100 a tip at -90
            // becomes 270.
            const double lon = tip.x() - 360 * std::floor((tip.x() - west) / 360);
            if (lon > east || tip.y() < south || tip.y() > north)
                continue;
            double x = lon, y = tip.y();
            project(x, y);
            extend(x, y, xMin, xMax, yMin, yMax);
        }
        return;
    }
    // A wide domain is bounded by the horizon rather than by its own edges, so the horizon is
    // walked degree by degree and held to the domain.
    if (type == OrthographicOblique && (east - west > 330 || north - south > 150)) {
        for (int k = 0; k <= 360; ++k) {
            double x = std::cos(k * DEG2RAD), y = std::sin(k * DEG2RAD);
            unproject(x, y);
            x = std::max(west, std::min(east, x));
            y = std::max(south, std::min(north, y));
            project(x, y);
            extend(x, y, xMin, xMax, yMin, yMax);
        }
        return;
    }
    // In the remaining cases the edges of the domain bound the map; each is sampled in 49 steps,
    // 197 points in all.
    auto add = [&](double lon, double lat) {
        project(lon, lat);
        extend(lon, lat, xMin, xMax, yMin, yMax);
    };
    const double dLon = (east - west) / 49;
    const double dLat = (north - south) / 49;
    // The walk goes round without jumps, because beyond the oblique horizon a point may take the
    // place of the one before.
    add(west, south);
    for (int k = 1; k <= 49; ++k)
        add(west + k * dLon, south);
    for (int k = 1; k <= 49; ++k)
        add(east, south + k * dLat);
    for (int k = 1; k <= 49; ++k)
        add(east - k * dLon, north);
    for (int k = 1; k <= 49; ++k)
        add(west, north - k * dLat);
}

void RGeographicMap::unprojectRect(double& x0, double& x1, double& y0, double& y1)
{
    if (type == DefaultProjection)
        return;
    const double dx = (x1 - x0) / 49;
    const double dy = (y1 - y0) / 49;
    double west = QEL::largeDOUBLE, south = QEL::largeDOUBLE, east = -QEL::largeDOUBLE, north = -QEL::largeDOUBLE;
    if (type == ObliqueMollweide) {
        // The rectangle's outline need not bound what it covers here (a pole inside, the seam across): a grid
        // over it, and every longitude when it holds a pole.
        for (int i = 0; i <= 49; ++i) {
            for (int j = 0; j <= 49; ++j) {
                double x = x0 + i * dx, y = y0 + j * dy;
                unproject(x, y);
                extend(x, y, west, east, south, north);
            }
        }
        for (const double lat : {90.0, -90.0}) {
            double x = poleLon, y = lat;
            project(x, y);
            if (std::min(x0, x1) <= x && x <= std::max(x0, x1) && std::min(y0, y1) <= y && y <= std::max(y0, y1)) {
                west = poleLon - 180;
                east = poleLon + 180;
                (lat > 0 ? north : south) = lat;
            }
        }
        x0 = west;
        x1 = east;
        y0 = south;
        y1 = north;
        return;
    }
    // On the side away from the central meridian the longitude jumps by a whole turn at x = 0.
    // When the rectangle lies across that line and not over the centre, its right half is moved
    // back: with the pole at 0, 170 becomes -190 and joins the left half at -170.
    const bool shift = ((type == OrthographicNorthPolar && x0 * x1 < 0 && y0 > 0)
                        || (type == OrthographicSouthPolar && x0 * x1 < 0 && y0 < 0))
        && y0 * y1 > 0;
    // shiftEast moves just the points right of the centre line, for the lower and upper edges that
    // cross it; shiftAll moves a whole edge, the right one.
    auto add = [&](double x, double y, bool shiftEast, bool shiftAll) {
        const bool eastHalf = x > 0;
        unproject(x, y);
        if (shift && (shiftAll || (shiftEast && eastHalf)))
            x -= 360;
        extend(x, y, west, east, south, north);
    };
    for (int k = 0; k <= 49; ++k) {
        add(x0 + k * dx, y0, true, false);
        add(x0 + k * dx, y1, true, false);
        add(x0, y0 + k * dy, false, false);
        add(x1, y0 + k * dy, false, true);
    }
    // The rectangle holds the pole: its edges show neither the pole's latitude nor that all
    // longitudes meet there.
    if (x0 * x1 <= 0 && y0 * y1 <= 0 && (type == OrthographicNorthPolar || type == OrthographicSouthPolar)) {
        west = poleLon - 180;
        east = poleLon + 180;
        if (type == OrthographicNorthPolar)
            north = 90;
        else
            south = -90;
    }
    x0 = west;
    x1 = east;
    y0 = south;
    y1 = north;
}

bool RGeographicMap::setupGenOrthoProj()
{
    if (type != OrthographicOblique)
        return false;
    // Compared at the end, as the return value tells whether the domain came out different.
    const double entry[4] = {xMin, xMax, yMin, yMax};
    // A domain nearly round the globe, or one without the pole, starts again from the whole turn
    // and reaches up to the pole of its hemisphere.
    if (xMax - xMin > 320 || poleLat < yMin || poleLat > yMax) {
        xMin = poleLon - 180;
        xMax = poleLon + 180;
        if (poleLat >= 0)
            yMax = 90;
        else
            yMin = -90;
    }
    double* v = visibility.get();
    int count = 0;
    // Each pass builds the table for the present pole. Cutting the domain in the first four can
    // move the pole, which makes the table stale and calls for another pass; passes 5 and 6 only
    // rebuild it.
    for (int pass = 1; pass <= 6; ++pass) {
        sinPoleLat = std::sin(poleLat * DEG2RAD);
        cosPoleLat = std::cos(poleLat * DEG2RAD);
        std::fill(v, v + bandCount, 0.0);
        double lonMin = QEL::largeDOUBLE, lonMax = -QEL::largeDOUBLE, latMin = QEL::largeDOUBLE, latMax = -QEL::largeDOUBLE;
        for (int k = 0; k < 720; ++k) {
            // Just inside the unit circle, so that unprojectOblique does not pull the point in.
            double lon = 0.9999999 * std::cos(k * 0.5 * DEG2RAD);
            double lat = 0.9999999 * std::sin(k * 0.5 * DEG2RAD);
            unprojectOblique(lon, lat);
            const int j = std::max(0, std::min(180, int(lat + 90)));
            v[j] = std::max(v[j], std::fabs(lon - poleLon));
            extend(lon, lat, lonMin, lonMax, latMin, latMax);
        }
        // The cap around the visible pole is seen at every longitude.
        if (poleLat >= 0) {
            // With the pole at latitude 40 the horizon reaches up to about 50 on the far side; the
            // bands from there to 90 get 180, every longitude.
            const int start = int(latMax + 90);
            if (start <= 180)
                std::fill(v + std::max(0, start), v + bandCount, 180.0);
            latMax = 90;
        } else {
            const int end = int(latMin + 90);
            if (end >= 0)
                std::fill(v, v + std::min(180, end) + 1, 180.0);
            latMin = -90;
        }
        if (pass <= 4) {
            xMin = std::max(xMin, lonMin);
            xMax = std::min(xMax, lonMax);
            yMin = std::max(yMin, latMin);
            yMax = std::min(yMax, latMax);
            validateMapDomain(xMin, xMax, yMin, yMax, OrthographicOblique);
            count = 0;
            // The pole follows the middle of the cut domain once it is more than 5 degrees off;
            // the count asks for a new pass.
            if (std::fabs((xMin + xMax) / 2 - poleLon) > 5) {
                poleLon = (xMin + xMax) / 2;
                count = 1;
            }
            if (poleLat < yMin || poleLat > yMax) {
                poleLat = (yMin + yMax) / 2;
                ++count;
            }
            // The polar projections do not use the table, so there is nothing left to build.
            if (switchToSpecialOrthoProjection())
                break;
        }
        if (count == 0)
            break;
    }
    return xMin != entry[0] || xMax != entry[1] || yMin != entry[2] || yMax != entry[3];
}

void RGeographicMap::adjustLongitude(QPointF* points, int n, QEL::LonConversion conversion) const
{
    for (int i = 0; points && i < n; ++i) {
        double lon = points[i].x();
        ::adjustLongitude(xMin, xMax, &lon, 1, conversion);
        points[i].setX(lon);
    }
}

void RGeographicMap::adjustLongitude(QPolygonF* polygon, QEL::LonConversion conversion) const
{
    if (polygon)
        adjustLongitude(polygon->data(), polygon->size(), conversion);
}

// ---- visibility, outline and labels ----

bool RGeographicMap::isInsideDomain(float lon, float lat, float tolX, float tolY) const
{
    return isInsideDomain(double(lon), double(lat), double(tolX), double(tolY));
}

bool RGeographicMap::isInsideDomain(double lon, double lat, double tolX, double tolY) const
{
    if (!RProjector::isInsideDomain(lon, lat, tolX, tolY))
        return false;
    // A domain can reach behind the horizon, so the oblique map also asks the table, by whole
    // bands as bandValue does.
    return type != OrthographicOblique || bandValue(lat) >= std::fabs(lon - poleLon);
}

bool RGeographicMap::isProjectedCoord(float x, float y, bool checkDomain)
{
    return isProjectedCoord(double(x), double(y), checkDomain);
}

bool RGeographicMap::isProjectedCoord(double x, double y, bool checkDomain)
{
    const bool ok = unproject(x, y);
    return ok && checkDomain ? isInsideDomain(x, y, 0.0, 0.0) : ok;
}

bool RGeographicMap::isInsideVisibleLonRange(double lon, double lat) const
{
    return type != OrthographicOblique || bandValue(lat) >= std::fabs(lon - poleLon);
}

bool RGeographicMap::isInsideVisibleLonRange(float lon, float lat) const
{
    return isInsideVisibleLonRange(double(lon), double(lat));
}

double RGeographicMap::visibleLongitudeRange(double lat) const
{
    return visibleHalfWidth(lat);
}

bool RGeographicMap::isVisible(const DPoint* points, int n) const
{
    if (type != OrthographicOblique)
        return true;
    // One visible point is enough; with no points at all the answer is false.
    for (int i = 0; points && i < n; ++i) {
        if (points[i].y < -90 || points[i].y > 90)
            continue;
        const double h = visibleHalfWidth(points[i].y);
        // A half-width of 0 means that the latitude is hidden, even on the central meridian.
        if (h > 0 && h >= std::fabs(points[i].x - poleLon))
            return true;
    }
    return false;
}

bool RGeographicMap::isDomainFullyVisible() const
{
    if (type != OrthographicOblique)
        return true;
    // The four edges are sampled at 25 places each: the parallels against the widths at south and
    // north, then the west and east meridians against the width at each latitude.
    const double south = bandValue(yMin), north = bandValue(yMax);
    for (int i = 0; i <= 24; ++i) {
        const double d = std::fabs(xMin + i * (xMax - xMin) / 24 - poleLon);
        if (d > south || d > north)
            return false;
    }
    for (int j = 0; j <= 24; ++j) {
        const double band = bandValue(yMin + j * (yMax - yMin) / 24);
        if (band < std::fabs(xMin - poleLon) || band < std::fabs(xMax - poleLon))
            return false;
    }
    return true;
}

namespace {
// More samples than this are never needed: a box that many domain widths long overlaps plainly.
constexpr double maxSampleWidths = 1e4;

// Whether any of the samples lo + k (hi - lo) / (m + 1), k = 0 .. m + 1, with m the number of whole
// domain widths in the box, falls within from..to; never a step wider than the domain. Longitude
// boxes far outside the map's turns are folded into one first, and one of a whole turn or more
// covers every longitude.
bool sampleHits(double lo, double hi, double from, double to, bool fold)
{
    if (fold) {
        if (hi - lo >= 360)
            return true;
        if (lo > 720 || lo < -720) {
            const double turns = 360 * std::floor(lo / 360);
            lo -= turns;
            hi -= turns;
        }
    }
    // Below -1 the box is reversed by more than the domain's width; a domain without width gives
    // 0, and then the two ends of the box are tested.
    const double widths = to > from ? (hi - lo) / (to - from) : 0;
    if (widths < -1)
        return false;
    // The plain comparison stands in for a loop that would grow with the box and for a count that
    // an int could not hold.
    if (widths > maxSampleWidths)
        return lo <= to && hi >= from;
    const int m = int(widths);
    // A box 0..100 over the domain 20..40 has m = 5 and steps of 16.7, so 33.3 hits though both
    // ends miss.
    for (int k = 0; k <= m + 1; ++k) {
        double v = k == 0 ? lo : lo + k * (hi - lo) / (m + 1);
        // 370 counts as 10, for boxes that run past 360.
        if (fold && v > 360)
            v -= 360;
        if (v >= from && v <= to)
            return true;
    }
    return false;
}

bool within(double v, double from, double to)
{
    return v >= from && v <= to;
}
} // namespace

bool RGeographicMap::isBBInMap(double lonMin, double latMin, double lonMax, double latMax, bool align) const
{
    // Index boxes of damaged files may hold anything.
    if (!std::isfinite(lonMin) || !std::isfinite(latMin) || !std::isfinite(lonMax) || !std::isfinite(latMax))
        return false;
    const double west = xMin, east = xMax, south = yMin, north = yMax;
    // The box may use another turn than the domain: 340..350 moves to -20..-10 for a domain
    // -30..30, and -20..-10 to 340..350 for 300..350.
    if (align) {
        if (west < 0 && lonMin > east) {
            lonMin -= 360;
            lonMax -= 360;
        } else if (lonMax < west && lonMin < west) {
            lonMin += 360;
            lonMax += 360;
        }
    }
    const bool latOverlap =
        within(latMin, south, north) || within(latMax, south, north) || (latMin < south && latMax > north);
    // With the latitudes overlapping, one longitude sample inside the domain is enough; the second
    // test swaps the roles of the axes. The last one finds a box around the domain's lower west
    // corner.
    if (latOverlap && sampleHits(lonMin, lonMax, west, east, true))
        return true;
    const bool lonOverlap =
        within(lonMin, west, east) || within(lonMax, west, east) || (lonMin < west && lonMax > east);
    if (lonOverlap && sampleHits(latMin, latMax, south, north, false))
        return true;
    return lonMin <= west && west <= lonMax && latMin <= south && south <= latMax;
}

bool RGeographicMap::isBBInMap(float lonMin, float latMin, float lonMax, float latMax, bool align) const
{
    return isBBInMap(double(lonMin), double(latMin), double(lonMax), double(latMax), align);
}

namespace {
// Bounding box of the points, with offset taken from the longitudes: 350..370 with offset 360
// gives -10..10. Without points it returns false and leaves the limits unset.
template<typename Point, typename X, typename Y>
bool pointBox(const Point* points, int n, double offset, X xOf, Y yOf, double& lonMin, double& latMin,
              double& lonMax, double& latMax)
{
    if (!points || n < 1)
        return false;
    lonMin = lonMax = xOf(points[0]) - offset;
    latMin = latMax = yOf(points[0]);
    for (int k = 1; k < n; ++k)
        extend(xOf(points[k]) - offset, yOf(points[k]), lonMin, lonMax, latMin, latMax);
    return true;
}
} // namespace

bool RGeographicMap::isPolygonInMap(const QPointF* points, int n, double offset, bool align) const
{
    double lonMin, latMin, lonMax, latMax;
    // Tests the box around the polygon, so a polygon that passes close to a corner of the domain
    // can count as in the map.
    return pointBox(
               points, n, offset, [](const QPointF& p) { return p.x(); }, [](const QPointF& p) { return p.y(); },
               lonMin, latMin, lonMax, latMax)
        && isBBInMap(lonMin, latMin, lonMax, latMax, align);
}

bool RGeographicMap::isPolygonInMap(const FPoint* points, int n, float offset, bool align) const
{
    double lonMin, latMin, lonMax, latMax;
    return pointBox(
               points, n, double(offset), [](const FPoint& p) { return double(p.x); },
               [](const FPoint& p) { return double(p.y); }, lonMin, latMin, lonMax, latMax)
        && isBBInMap(lonMin, latMin, lonMax, latMax, align);
}

bool RGeographicMap::isPolygonInMap(const QPolygonF& polygon, double offset, bool align) const
{
    return isPolygonInMap(polygon.constData(), polygon.size(), offset, align);
}

int RGeographicMap::mapClipPath(QPolygonF& outline, int n)
{
    outline.clear();
    if (n < 5)
        return 0;
    const double west = xMin, east = xMax, south = yMin, north = yMax;
    if (type == ObliqueMollweide) {
        obliqueMollweideOutline(outline, n);
        return outline.size();
    }
    if (type == DefaultProjection) {
        outline << QPointF(west, south) << QPointF(east, south) << QPointF(east, north) << QPointF(west, north)
                << QPointF(west, south);
    } else if ((type == OrthographicNorthPolar || type == OrthographicSouthPolar) && east - west == 360) {
        const double lat = type == OrthographicNorthPolar ? south : north;
        // All the way round the two meridian edges coincide, and the rim is the parallel alone.
        // The first and last points are one turn apart and close it.
        for (int k = 0; k < n; ++k)
            outline << QPointF(west + k * 360.0 / (n - 1), lat);
    } else if (type == OrthographicOblique && (east - west > 330 || north - south > 150)) {
        for (int k = 0; k < n; ++k) {
            // Points of the horizon, brought back to longitude and latitude and held to the
            // domain; the projection at the end takes them to the plane again.
            double x = std::cos(k * 360.0 / (n - 1) * DEG2RAD), y = std::sin(k * 360.0 / (n - 1) * DEG2RAD);
            unproject(x, y);
            outline << QPointF(std::max(west, std::min(east, x)), std::max(south, std::min(north, y)));
        }
    } else {
        outline << QPointF(west, south);
        const int q = n / 4;
        if (n >= 8) {
            // n = 8 gives q = 2 and one step per edge; from there on q - 1 is at least 1.
            const double dLon = (east - west) / (q - 1);
            const double dLat = (north - south) / (q - 1);
            for (int k = 1; k < q; ++k)
                outline << QPointF(west + k * dLon, south);
            for (int k = 1; k < q; ++k)
                outline << QPointF(east, south + k * dLat);
            for (int k = 1; k < q; ++k)
                outline << QPointF(east - k * dLon, north);
            for (int k = 1; k < q - 1; ++k)
                outline << QPointF(west, north - k * dLat);
            // Closed exactly, whatever the rounding of the steps.
            outline << QPointF(west, south);
        }
    }
    project(outline);
    // The number can differ from n: with four sampled edges 361 gives q = 90 and 357 points in
    // all.
    return outline.size();
}

namespace {
// Among first + (i - back) × spacing for the tick indexes i0 .. i1 + 1 lying within lo..hi, the one
// closest to target (squared distance below 1e6, the earliest on a tie); false when none.
bool closestTick(double from, double to, double length, int kind, double back, double lo, double hi,
                 double target, double& best)
{
    double first = 0, minor = 0, major = 0;
    int i0 = 0, i1 = -1;
    autoTicMarkSpacings(from, to, length, kind, first, minor, major, i0, i1);
    double bestDistance = 1e6;
    bool found = false;
    // One index past the last tick, because back shifts the positions down: with first = 0, major
    // = 60 and back = 0.75, index 1 gives 15.
    for (int i = i0; i <= i1 + 1; ++i) {
        const double p = first + (i - back) * major;
        if (p < lo || p > hi)
            continue;
        const double d = (p - target) * (p - target);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
            found = true;
        }
    }
    return found;
}
} // namespace

double RGeographicMap::latitudeLabelXPos(RTextAlign& align) const
{
    const double west = xMin, east = xMax;
    align.setAlign(RTextAlign::RightCenter);
    // Once round there is no west edge to stand beside, so the labels sit on the meridian.
    if (east - west == 360
        && (type == OrthographicNorthPolar || type == OrthographicSouthPolar || type == OrthographicOblique))
        align.setAlign(RTextAlign::CenterCenter);
    // Remains the answer when closestTick finds no place, as it leaves best alone then.
    double lon = west;
    if (type == OrthographicOblique && east - west > 300)
        closestTick(west, east, 17.5, 0, 0.75, -1e300, 1e300, poleLon, lon);
    return lon;
}

double RGeographicMap::longitudeLabelYPos(double nearestLat, double nearestAbsLat, RTextAlign& align) const
{
    const double south = yMin, north = yMax;
    switch (type) {
    case DefaultProjection:
    case OrthographicNorthPolar:
    case Mercator:
        align.setAlign(RTextAlign::CenterTop);
        return south;
    case OrthographicSouthPolar:
        align.setAlign(RTextAlign::CenterBottom);
        return north;
    case OrthographicEquatorial:
    case Mollweide: {
        double lat = nearestLat;
        align.setAlign(RTextAlign::CenterTop);
        // Where the wanted parallel lies beyond an edge, the label goes to that edge; the south is
        // asked second and wins when both apply.
        if (nearestAbsLat > std::fabs(north)) {
            lat = north;
            align.setAlign(RTextAlign::CenterBottom);
        }
        if (nearestAbsLat > std::fabs(south)) {
            lat = south;
            align.setAlign(RTextAlign::CenterTop);
        }
        return lat;
    }
    case OrthographicOblique: {
        double lat = nearestLat;
        const bool wideAtPole = xMax - xMin > 350 && (north == 90 || south == -90);
        // With the pole away from the equator the labels go to the edge nearer to it: for 10..70
        // the southern one.
        if (std::fabs(poleLat) >= 1 && !wideAtPole)
            lat = std::fabs(south) <= std::fabs(north) ? south : north;
        else
            closestTick(south, poleLat >= 0 ? 90 : north, 15, 1, 0.5, south, north, (south + north) / 2, lat);
        // The exact comparison works because lat was copied from the limit; a place between the
        // two gets centred text.
        align.setAlign(lat == south   ? RTextAlign::CenterTop
                           : lat == north ? RTextAlign::CenterBottom
                                          : RTextAlign::CenterCenter);
        return lat;
    }
    default:
        align.setAlign(RTextAlign::CenterTop);
        return nearestLat;
    }
}

double RGeographicMap::distance(double lon1, double lat1, double lon2, double lat2)
{
    if (type == DefaultProjection)
        return calDistance(lon1, lat1, lon2, lat2);
    double x1 = lon1, y1 = lat1, x2 = lon2, y2 = lat2;
    project(x1, y1);
    project(x2, y2);
    // The path is the straight line on the map, not the shortest one on the globe. Steps are about
    // 0.05 of the plane's unit: a length of 1 gives 20, a short one the least, 5.
    const int n = std::max(5, int(std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) / 0.05));
    const bool wrap = (type == OrthographicNorthPolar || type == OrthographicSouthPolar
                       || type == OrthographicOblique)
        && xMax - xMin > 359;
    double lon = lon1, lat = lat1, sum = 0;
    for (int i = 1; i <= n; ++i) {
        double x = x1 + i * (x2 - x1) / n, y = y1 + i * (y2 - y1) / n;
        unproject(x, y);
        if (wrap) {
            // A step from 179 to -179 is taken as 181, so it counts 2 degrees and not 358.
            if (x - lon > 180)
                x -= 360;
            else if (x - lon < -180)
                x += 360;
        }
        sum += calDistance(lon, lat, x, y);
        lon = x;
        lat = y;
    }
    return sum;
}

double RGeographicMap::greatCircleDistance(double lon1, double lat1, double lon2, double lat2)
{
    const double p1 = lat1 * DEG2RAD, p2 = lat2 * DEG2RAD, d = (lon2 - lon1) * DEG2RAD;
    // a and b are the parts of the cross product and c the dot product of the two directions.
    // atan2 of both stays exact for very near and for opposite points, where acos of c alone loses
    // digits.
    const double a = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(d);
    const double b = std::cos(p2) * std::sin(d);
    const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(d);
    return std::atan2(std::sqrt(a * a + b * b), c) * EARTHMEANRADIUS;
}

// ---- layers ----

bool RGeographicMap::setAutoLayerProperties(bool coastFill, bool bathymetry, bool coastlines, bool topography,
                                            bool lakesRivers, bool borders)
{
    // Records the choice; the layers follow at the next setDefaultMapLayers.
    const bool changed = coastFill != autoCoastFill || bathymetry != autoBathymetry || coastlines != autoCoastlines
        || topography != autoTopography || lakesRivers != autoLakesRivers || borders != autoBorders;
    autoCoastFill = coastFill;
    autoBathymetry = bathymetry;
    autoCoastlines = coastlines;
    autoTopography = topography;
    autoLakesRivers = lakesRivers;
    autoBorders = borders;
    return changed;
}

void RGeographicMap::autoLayerProperties(bool& coastFill, bool& bathymetry, bool& coastlines, bool& topography,
                                         bool& lakesRivers, bool& borders) const
{
    coastFill = autoCoastFill;
    bathymetry = autoBathymetry;
    coastlines = autoCoastlines;
    topography = autoTopography;
    lakesRivers = autoLakesRivers;
    borders = autoBorders;
}

bool RGeographicMap::setMapLayerSeries(const RMapLayerSeries& series)
{
    // The name alone decides about changed, while the whole series is replaced in either case.
    const bool changed = series.name != this->series.name;
    this->series = series;
    return changed;
}

void RGeographicMap::setDefaultMapLayers()
{
    for (int i = 0; i < RMapLayerSet::maxLayerSetCount; ++i) {
        layerSets[i].id = RMapLayerSet::ID(i);
        layerSets[i].layers.clear();
    }
    if (autoBathymetry)
        layerSets[RMapLayerSet::OceanBathymetry].setDefaultLayers(this, 20);
    if (autoCoastlines)
        layerSets[RMapLayerSet::Coastlines].setDefaultLayers(this, 20);
    if (autoTopography)
        layerSets[RMapLayerSet::LandTopography].setDefaultLayers(this, 20);
    QMap<int, RMapLayer>& coast = layerSets[RMapLayerSet::Coastlines].layers;
    // Asked first, because operator[] would insert a layer that is not there.
    if (coast.contains(0)) {
        coast[0].lineColor = 17;
        coast[0].fillColor = autoCoastFill ? -2 : -1;
    }
    RMapLayerSet& post = layerSets[RMapLayerSet::PostTopography];
    auto add = [&post](const char* name, int lineColor, int fillColor) {
        RMapLayer layer(QString::fromLatin1(name));
        layer.lineColor = lineColor;
        layer.fillColor = fillColor;
        layer.lineStyle = 0;
        layer.lineWidth = 0;
        post.addLayer(layer);
    };
    if (autoLakesRivers) {
        add("Lakes", 9, 9);
        add("Rivers_Major", 9, -1);
        add("Rivers_Medium", 9, -1);
        add("Rivers_Minor", 9, -1);
    }
    if (autoBorders)
        add("Borders_National", 12, -1);
}

bool RGeographicMap::updateMapLayerSeries(const QString& name, RMapLayerSeriesFamily* family, bool allowDownloads)
{
    if (!family)
        return false;
    const bool automatic = name == QLatin1String("(automatic)");
    bool useBest = automatic;
    if (!automatic) {
        const RMapLayerSeries named = family->series(name);
        if (named.type == RMapLayerSeries::Tiled) {
            // A tiled series that needs many tiles, or many downloads, gives way to the best one.
            const QList<int> tiles = named.tileList(this);
            useBest = tiles.size() > 36 || named.getDownloadTileCount(tiles) > 4;
        }
    }
    bool changed = false;
    if (useBest)
        changed = setMapLayerSeries(family->bestSeries(name, mapDomain(), allowDownloads));
    else if (series.name != name)
        changed = setMapLayerSeries(family->series(name));
    // (automatic) rebuilds the layers even for the same series, as setDefaultLayers is given the
    // map, whose domain may have moved. A named series that stays leaves the present layers, with
    // changes made to them, alone.
    if (!automatic && !changed)
        return false;
    setDefaultMapLayers();
    return true;
}

bool RGeographicMap::setBestMapLayerSeries(const QString& name, RMapLayerSeriesFamily* family, bool allowDownloads)
{
    // Sets the series but, unlike updateMapLayerSeries, leaves the layers; a null family gives
    // false.
    return family && setMapLayerSeries(family->bestSeries(name, mapDomain(), allowDownloads));
}

bool RGeographicMap::validateLayerSeries(RMapLayerSeriesFamily* family)
{
    if (QFileInfo(seriesDirPath()).isDir())
        return false;
    return updateMapLayerSeries(QStringLiteral("GlobHR"), family, false);
}

QString RGeographicMap::seriesDirPath() const
{
    return series.baseDir + series.name + "/";
}

QString RGeographicMap::coastPathFromName(const QString& dir, const QString& name) const
{
    return pathFromName(seriesDirPath(), dir, name, QStringLiteral(".cdt"));
}

QString RGeographicMap::findClosestBathyLayer(double depth, double maxDifference) const
{
    const QString dirPath = RMapLayerSet::coastDir(QString(), seriesDirPath(), RMapLayerSet::OceanBathymetry);
    const QStringList files = QDir(dirPath).entryList({QStringLiteral("*.cdt")}, QDir::Files, QDir::Name);
    QString best;
    double bestGap = 0;
    for (const QString& file : files) {
        // The depth is the part of the name before the first m: 3000m.cdt gives 3000. Names
        // without a number there are skipped.
        const int m = file.indexOf(QLatin1Char('m'), 0, Qt::CaseInsensitive);
        bool ok = false;
        const double d = file.left(m < 0 ? file.size() : m).toDouble(&ok);
        if (!ok || d > depth)
            continue;
        // For depth 3500 and files of 2000, 3000 and 4000 the choice is 3000, as deeper ones are
        // passed over; its gap of 500 must not exceed maxDifference.
        if (best.isEmpty() || depth - d < bestGap) {
            best = file;
            bestGap = depth - d;
        }
    }
    return !best.isEmpty() && bestGap <= maxDifference ? dirPath + best : QString();
}

// ---- elevation summary ----

void RGeographicMap::loadElevationData(const QString& dir)
{
    // No installation folder is known for a series that has none: never read from the working folder.
    if ((demMin && demMax) || dir.isEmpty())
        return;
    QFile file(dir + elevationFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // 129600 bytes per array; with the two bytes of the mark the file needs 259202, and a shorter
    // one is refused.
    constexpr qint64 arrayBytes = cellCount * 2;
    const QByteArray bytes = file.read(2 + 2 * arrayBytes);
    if (bytes.size() != 2 + 2 * arrayBytes)
        return;
    std::int16_t mark = 0;
    // Copied rather than read through a pointer, since the bytes have no guaranteed alignment for
    // int16_t.
    std::memcpy(&mark, bytes.constData(), 2);
    // The mark is 1 in the writer's byte order; anything else is not this file.
    if (mark != 1 && mark != 0x0100)
        return;
    // Filled aside and moved over at the end, so the shared arrays are replaced as a pair.
    std::unique_ptr<std::int16_t[]> low(new std::int16_t[cellCount]);
    std::unique_ptr<std::int16_t[]> high(new std::int16_t[cellCount]);
    std::memcpy(low.get(), bytes.constData() + 2, arrayBytes);
    std::memcpy(high.get(), bytes.constData() + 2 + arrayBytes, arrayBytes);
    // 0x0100 is the mark 1 read in the other byte order, so both arrays need their bytes swapped.
    if (mark != 1) {
        swapBytes2(reinterpret_cast<unsigned char*>(low.get()), cellCount);
        swapBytes2(reinterpret_cast<unsigned char*>(high.get()), cellCount);
    }
    demMin = std::move(low);
    demMax = std::move(high);
}

void RGeographicMap::releaseElevationData()
{
    demMin.reset();
    demMax.reset();
}

bool RGeographicMap::isElevationDataLoaded()
{
    return demMin && demMax;
}

void RGeographicMap::elevationRange(double& min, double& max) const
{
    // Left like this, with min above max, when no data is loaded.
    min = 1e10;
    max = QEL::missDOUBLE;
    if (!isElevationDataLoaded())
        return;
    // 10.3..12.1 takes the columns 10 to 13, so the cells at both edges are included whole.
    const int i0 = int(std::floor(xMin)), i1 = int(std::ceil(xMax));
    const int j0 = std::max(0, int(std::floor(yMin + 90))), j1 = std::min(int(std::ceil(yMax + 90)), 179);
    for (int i = i0; i <= i1; ++i) {
        int c = i < 0 ? i + 360 : i;
        // -30 becomes column 330 and 370 column 10, so a domain in either convention reads the
        // same cells.
        c = ((c % 360) + 360) % 360;
        for (int j = j0; j <= j1; ++j) {
            min = std::min(min, double(demMin[j * 360 + c]));
            max = std::max(max, double(demMax[j * 360 + c]));
        }
    }
}
