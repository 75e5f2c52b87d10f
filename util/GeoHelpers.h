#pragma once

#include <QList>
#include <QString>

// Longitudes and latitudes in degrees (east and north positive). A missing value (QEL::missDOUBLE)
// passes every helper untouched unless a comment says otherwise.

namespace QEL {
// How adjustLongitude brings longitudes into a convention after folding values beyond +-360;
// any other value folds only.
enum LonConversion : int {
    LonFoldOnly = 0,
    LonPositive = 1, // into 0..360
    LonRelative = 2, // a negative west: down by 360 above east; otherwise negatives up by 360
    LonNegative = 3, // into -360..0
    LonBelowEast = 4, // a negative west: down by 360 above east while that stays at or above west
    LonCentered = 5 // within 180 degrees of the range's centre
};
} // namespace QEL

// Kilometres per degree of latitude of the plane approximations.
constexpr double kmPerDegreeLat = 111.194929;

void adjustLongitude(double west, double east, double* lons, int n, QEL::LonConversion conversion);
void adjustLongitude(double west, double east, float* lons, int n, QEL::LonConversion conversion);
// Into 0..360.
void adjustLongitudePositive(double* lons, int n);
void adjustLongitudePositive(float* lons, int n);
// Into -90..270: after the 0..360 fold, values from 270 to 360 are lowered by 360.
void adjustLongitudeCentered(double* lons, int n);

// Widens a degenerate or thin domain and adds a margin; the result is not validated.
void autoEnlargeMapDomain(double& west, double& east, double& south, double& north);
// Repairs missing, empty, reversed and over-wide domains; returns the number of corrections.
int validateMapDomain(double& west, double& east, double& south, double& north);
// Folds a longitude beyond +-360 by one turn and clamps the latitude; returns the corrections.
int validateCoordinates(double& lon, double& lat);
bool isValidLonLatPosition(double lon, double lat);

// Length in km of the straight line in the longitude/latitude plane, summed in steps shorter
// than one degree of latitude; missing when a coordinate is missing or not finite.
double calDistance(double lon1, double lat1, double lon2, double lat2);
// Plane distance in km; direction (may be null) receives degrees counter-clockwise from east, 0..360.
double distance(double lon1, double lat1, double lon2, double lat2, double* direction);

// Whether the segment between two consecutive 0..360 longitudes crosses the 0/360 seam.
bool isCrossingGM(double lon1, double lon2);
// Indexes i with a seam crossing between lons[i] and lons[i + 1], ascending.
QList<int> indexesOfGMCrossings(int n, const double* lons);
// Where the segment reaches the seam; gmLon is 0 or 360, on the side of the first point.
// False (outputs untouched) when the segment has no longitude extent.
bool coordsOfGMCrossing(double lon1, double lat1, double lon2, double lat2, double& gmLon, double& gmLat);

// Degrees with optional minutes and seconds ("12°30'15'' S", "45N", "12 30.5 N", "43 51.5793"); the
// last field needs no mark after it; S or W anywhere makes it negative; missing when a number field
// cannot be read.
double extractedLatLon(const QString& text);

// Style 0 writes the Unicode degree sign, any other style the PostScript escape "\312".
QString latLabel(double value, int style, int decimals);
// fold brings values beyond +-180 into -180..180 first.
QString lonLabel(double value, int style, int decimals, bool fold);

// Tiles (numbered from 1, row by row from the grid's south-west corner) that cover a domain; the part of
// a domain west of 0 is listed with negative numbers, meaning the tile drawn 360 degrees further west.
QList<int> tileList(double west, double east, double south, double north, double gridWest, double gridEast,
                    double tileWidth, double gridSouth, double gridNorth, double tileHeight);
