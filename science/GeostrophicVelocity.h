#pragma once

#include <QString>

class RCollection;
class RGeographicMap;
class RStation;

// Geostrophic velocities and transports between neighbouring stations of a section. Each pair
// becomes one station placed midway, with both profiles estimated on the standard depths,
// averaged, and carrying the velocity perpendicular to the line between the stations and the
// cross-sectional area of every level.

constexpr int standardDepthCountOcean = 100;
// Depths in m (in the units of the collection's depth variable), increasing.
extern const double standardDepthsOcean[standardDepthCountOcean];

// Creates the QELCF6 collection of pair stations at path: the source's data variables followed by
// velocity, its north and east components and area, and the meta variable "Distance" last.
bool gvCreateTargetCollection(const QString& path, RCollection* source);

// Fills pair, a station of target, from two stations read from source. The variable arguments are
// data-variable indexes of source; referenceValue is in the units of referenceVar. Problems of the
// pair are appended to the text file at logPath. False only when either station has no depth values.
bool gvCalcPairData(RCollection* source, RCollection* target, RStation* first, RStation* second, RStation* pair,
                    RGeographicMap* map, int depthVar, int temperatureVar, int salinityVar, int referenceVar,
                    double referenceValue, double minDistanceKm, double minAbsLatitude, const QString& label,
                    const QString& logPath);

// Extends the shallow station's level profiles (varCount blocks of standardDepthCountOcean values)
// from below its last level down to deepLast, mixing the nearby shallow and deep values by weight.
void gvExtrapolate(const double* deep, int deepLast, double* shallow, int shallowLast, int varCount, int skipVar,
                   const double* levels);

// Distance (km) and direction of positive velocity (degrees counter-clockwise from east) always;
// the velocity (cm/s) relative to referenceDepth and its north and east components into variables
// velocityVar to velocityVar + 2 of pair when the pair passes the distance and latitude tests.
// The profiles are blocks of standardDepthCountOcean values per variable, temperature in deg C and
// practical salinity.
bool gvCalcVelocities(double referenceDepth, RCollection* target, RStation* pair, const double* firstProfiles,
                      double lon1, double lat1, const double* secondProfiles, double lon2, double lat2, int levelCount,
                      int velocityVar, int temperatureVar, int salinityVar, double minDistanceKm, double minAbsLatitude,
                      double& distanceKm, double& direction, const double* levels);
