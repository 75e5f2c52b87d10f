#pragma once

#include <QString>
#include <QVector>

#include <functional>

// The elevation at a position from the first of the listed netCDF elevation grid files that opens:
// 1e10 when that file does not cover the position, -1e10 when no listed file opens.
double ncGetElevation(const QVector<QString>& files, double longitude, double latitude);

// Where ncGetElevation takes its answers from, given its arguments unchanged.
using ElevationLookup = std::function<double(const QVector<QString>& files, double longitude, double latitude)>;
// Puts a look-up in place of the grid files (an empty one restores them); the look-up it replaces.
ElevationLookup setElevationLookup(ElevationLookup lookup);
