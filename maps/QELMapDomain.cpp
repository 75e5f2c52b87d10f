/*
 * Gathers the extent of positions as six running limits, with the longitudes folded into two
 * conventions side by side. Points and boxes pass through appendPosition, which skips missing
 * values, while the grid form of append widens the limits directly. The limits can be read raw, or
 * through PMapDomain::domain, which repairs copies of them; intersects and isInsideOf compare such
 * repaired limits. An untouched west360 marks the empty state, so whatever adds latitudes has to
 * add a longitude as well.
 */
#include "maps/QELMapDomain.h"

#include "util/QEL.h"
#include "util/GeoHelpers.h"
#include "util/NumericRanges.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// -30 gives 330, 725 gives 5 and -725 gives 355; 360 stays 360, so both ends of the range can
// occur.
double form360(double lon)
{
    // Beyond one turn a single shift leaves the value outside the convention; fmod folds any
    // finite longitude in one step (adding 360 to -8e18 changes nothing).
    if (lon < -360 || lon > 720) {
        lon = std::fmod(lon, 360.0);
        if (lon < 0)
            lon += 360;
        return lon;
    }
    if (lon < 0)
        lon += 360;
    if (lon > 360)
        lon -= 360;
    return lon;
}

double form180(double lon)
{
    lon = form360(lon);
    // 180 becomes -180 and 190 becomes -170, so the result lies in -180 up to, but not including,
    // 180.
    return lon >= 180 ? lon - 360 : lon;
}

// Degenerate extents get a tiny width so that touching limits still compare as overlapping.
void widenDegenerate(double& lo, double& hi)
{
    if (lo == hi) {
        lo -= 1e-4;
        hi += 1e-4;
    }
}

bool within(double value, double lo, double hi)
{
    return value >= lo && value <= hi;
}

} // namespace

class PMapDomain
{
public:
    // Minima start at the largest value and maxima at the missing value, so that the first
    // position replaces both; this relies on missDOUBLE lying below every coordinate.
    double west360 = QEL::largeDOUBLE;
    double west180 = QEL::largeDOUBLE;
    double east360 = QEL::missDOUBLE;
    double east180 = QEL::missDOUBLE;
    double south = QEL::largeDOUBLE;
    double north = QEL::missDOUBLE;

    void clear() { *this = PMapDomain(); }
    bool isEmpty() const { return west360 == QEL::largeDOUBLE; }
    // The 0..360 convention wins a tie.
    bool uses180() const { return east180 - west180 < east360 - west360; }

    void widenLongitude(double lon)
    {
        const double l360 = form360(lon);
        const double l180 = form180(lon);
        west360 = std::min(west360, l360);
        east360 = std::max(east360, l360);
        west180 = std::min(west180, l180);
        east180 = std::max(east180, l180);
    }

    void widenLatitude(double lat)
    {
        south = std::min(south, lat);
        north = std::max(north, lat);
    }

    void appendPosition(double lon, double lat)
    {
        if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE || !std::isfinite(lon) || !std::isfinite(lat))
            return;
        widenLongitude(lon);
        widenLatitude(lat);
    }

    void appendBox(double west, double east, double s, double n)
    {
        if (west == QEL::missDOUBLE || east == QEL::missDOUBLE || !std::isfinite(west) || !std::isfinite(east))
            return;
        // Sampling every degree registers a box across 0 or 180 correctly in both conventions. The steps
        // are counted, not added up: at |west| >= 2^53 adding 1 leaves west unchanged, and sampling stops
        // after two turns so that an absurd east cannot run without end either.
        const double width = std::min(east - west, 720.0);
        // A box 350..370 is sampled at 350, 351 and on to 369, then at 370: the 0..360 limits
        // become 1..360, the others -10..10. A width of zero or less leaves the west and the east
        // edge.
        const int steps = width > 0 ? static_cast<int>(std::ceil(width)) : 1;
        for (int i = 0; i < steps; ++i) {
            appendPosition(west + i, s);
            appendPosition(west + i, n);
        }
        appendPosition(east, s);
        appendPosition(east, n);
    }

    bool domain(double& w, double& e, double& s, double& n, bool enlarge) const
    {
        if (isEmpty())
            return false;
        // The repairs work on copies, so the stored limits stay as they were gathered.
        double west = west360, east = east360, so = south, no = north;
        if (east360 - west360 > east180 - west180) {
            west = west180;
            east = east180;
        }
        if (!isDifferent(west, east, 1e-9) || !isDifferent(so, no, 1e-9) || enlarge)
            autoEnlargeMapDomain(west, east, so, no);
        validateMapDomain(west, east, so, no);
        // Beyond 355 degrees the domain counts as the whole circle.
        if (east - west > 355) {
            west = -180;
            east = 180;
        }
        w = west;
        e = east;
        s = so;
        n = no;
        return true;
    }
};

QELMapDomain::QELMapDomain() : d(new (storage) PMapDomain) { }

QELMapDomain::QELMapDomain(double west, double east, double south, double north) : d(new (storage) PMapDomain)
{
    setDomain(west, east, south, north);
}

// d points into the object's own storage, so a copy builds its own PMapDomain there; a copied
// pointer would refer to the other object.
QELMapDomain::QELMapDomain(const QELMapDomain& other) : d(new (storage) PMapDomain(*other.d)) { }

QELMapDomain& QELMapDomain::operator=(const QELMapDomain& other)
{
    *d = *other.d;
    return *this;
}

QELMapDomain::~QELMapDomain()
{
    // Six doubles fill the 48 bytes exactly, so another field in PMapDomain needs a larger storage
    // in the header.
    static_assert(sizeof(PMapDomain) <= sizeof storage && alignof(PMapDomain) <= 8, "the domain fits its handle");
    // Placement new needs the explicit destructor call and no delete.
    d->~PMapDomain();
}

void QELMapDomain::setDomain(double west, double east, double south, double north)
{
    d->clear();
    // One missing limit replaces both: a missing west with east 40 gives 0..360.
    if (west == QEL::missDOUBLE || east == QEL::missDOUBLE) {
        west = 0;
        east = 360;
    }
    if (south == QEL::missDOUBLE || north == QEL::missDOUBLE) {
        south = -90;
        north = 90;
    }
    d->appendBox(west, east, south, north);
}

void QELMapDomain::clear()
{
    d->clear();
}

bool QELMapDomain::isEmpty() const
{
    return d->isEmpty();
}

void QELMapDomain::domainValues(double& west360, double& west180, double& east360, double& east180, double& south,
                                double& north) const
{
    west360 = d->west360;
    west180 = d->west180;
    east360 = d->east360;
    east180 = d->east180;
    south = d->south;
    north = d->north;
}

void QELMapDomain::setDomainValues(double west360, double west180, double east360, double east180, double south,
                                   double north)
{
    d->west360 = west360;
    d->west180 = west180;
    d->east360 = east360;
    d->east180 = east180;
    d->south = south;
    d->north = north;
}

void QELMapDomain::append(double lon, double lat)
{
    d->appendPosition(lon, lat);
}

void QELMapDomain::append(int n, const double* lons, const double* lats)
{
    for (int i = 0; i < n; ++i)
        d->appendPosition(lons[i], lats[i]);
}

void QELMapDomain::append(int nLon, const double* lons, int nLat, const double* lats)
{
    // Latitudes alone would widen south and north of a domain that still counts as empty.
    if (nLon <= 0)
        return;
    for (int i = 0; i < nLon; ++i)
        d->widenLongitude(lons[i]);
    for (int j = 0; j < nLat; ++j)
        d->widenLatitude(lats[j]);
}

void QELMapDomain::append(double west, double east, double south, double north)
{
    d->appendBox(west, east, south, north);
}

void QELMapDomain::append(const QELMapDomain& other)
{
    const PMapDomain& o = *other.d;
    if (o.isEmpty())
        return;
    // Adding 360 changes nothing after folding, since appendBox puts each sample into both
    // conventions again; -10..10 goes in as 350..370.
    if (o.uses180())
        d->appendBox(o.west180 + 360, o.east180 + 360, o.south, o.north);
    else
        d->appendBox(o.west360, o.east360, o.south, o.north);
}

bool QELMapDomain::domain(double& west, double& east, double& south, double& north, bool enlarge) const
{
    return d->domain(west, east, south, north, enlarge);
}

double QELMapDomain::westLongitude() const
{
    // On an empty domain both spans are equal and the start value largeDOUBLE comes back.
    return d->uses180() ? d->west180 : d->west360;
}

double QELMapDomain::eastLongitude() const
{
    return d->uses180() ? d->east180 : d->east360;
}

double QELMapDomain::southLatitude() const
{
    return d->south;
}

double QELMapDomain::northLatitude() const
{
    return d->north;
}

double QELMapDomain::longitudeRange() const
{
    return std::min(d->east360 - d->west360, d->east180 - d->west180);
}

double QELMapDomain::latitudeRange() const
{
    return d->north - d->south;
}

double QELMapDomain::centerLongitude() const
{
    // Follows the chosen convention: 170..190 has its centre at 180.
    return (westLongitude() + eastLongitude()) / 2;
}

double QELMapDomain::centerLatitude() const
{
    return (d->south + d->north) / 2;
}

bool QELMapDomain::intersects(const QELMapDomain* other) const
{
    double wA, eA, sA, nA, wB, eB, sB, nB;
    if (!other || !d->domain(wA, eA, sA, nA, false) || !other->d->domain(wB, eB, sB, nB, false))
        return false;
    widenDegenerate(wA, eA);
    widenDegenerate(sA, nA);
    widenDegenerate(wB, eB);
    widenDegenerate(sB, nB);
    // The two domains may use different conventions: 350..355 against -20..20 is moved to -10..-5
    // and then overlaps.
    if (wB < 0 && wA > eB) {
        wA -= 360;
        eA -= 360;
    }
    if (wA < 0 && wB > eA) {
        wB -= 360;
        eB -= 360;
    }
    // Overlap on both axes; this also holds for two boxes crossing like a plus sign.
    return wA <= eB && wB <= eA && sA <= nB && sB <= nA;
}

bool QELMapDomain::isInsideOf(const QELMapDomain* other) const
{
    double wA, eA, sA, nA, wB, eB, sB, nB;
    if (!other || !d->domain(wA, eA, sA, nA, false) || !other->d->domain(wB, eB, sB, nB, false))
        return false;
    // West and east are shifted separately; 340..350 against -30..10 becomes -20..-10 and lies
    // inside.
    if (wB < 0) {
        if (wA > eB)
            wA -= 360;
        if (eA > eB)
            eA -= 360;
    }
    return within(wA, wB, eB) && within(eA, wB, eB) && within(sA, sB, nB) && within(nA, sB, nB);
}

QString QELMapDomain::longitudeRangeString(int decimals) const
{
    return lonLabel(westLongitude(), 0, decimals, false) + QStringLiteral(" - ")
        + lonLabel(eastLongitude(), 0, decimals, false);
}

QString QELMapDomain::latitudeRangeString(int decimals) const
{
    return latLabel(d->south, 0, decimals) + QStringLiteral(" - ") + latLabel(d->north, 0, decimals);
}
