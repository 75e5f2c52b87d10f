#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// A regular longitude/latitude grid of elevations in a netCDF file: dimensions and coordinate
// variables "lon" and "lat" (equally spaced, increasing) and "Height" over ("lat", "lon"),
// optionally packed. Look-ups read single values from the file, so callers keep one object open
// for a series of them.
class RNcElevationFile
{
public:
    RNcElevationFile() = default;
    RNcElevationFile(const RNcElevationFile&) = delete;
    RNcElevationFile& operator=(const RNcElevationFile&) = delete;
    ~RNcElevationFile();

    // 0, or the netCDF status of the first step that failed (the file is then closed).
    int open(const QString& path);
    void close();
    bool isOpen() const { return status == 0; }

    // The node at or before the position; 1e10 when closed, outside or missing. Longitudes wrap once.
    double getElevation(double lon, double lat) const;
    // Bilinear between the four surrounding nodes; 1e10 when closed, outside or a node is missing.
    double getElevationEx(double lon, double lat) const;
    // Node counts and spans (last minus first node) of the open grid.
    int lonNodeCount() const { return int(lonCount); }
    int latNodeCount() const { return int(latCount); }
    double lonSpan() const { return lonRange; }
    double latSpan() const { return latRange; }

private:
    // Fractional grid positions; false when outside the grid.
    bool gridPosition(double lon, double lat, double& fx, double& fy) const;
    // The unpacked value at the node; 1e10 when missing.
    double nodeValue(int64_t iy, int64_t ix) const;

    int ncId = -1;
    int status = -1;
    int lonDimId = -1;
    int latDimId = -1;
    int lonVarId = -1;
    int latVarId = -1;
    int heightVarId = -1;
    int lonType = 0;
    int latType = 0;
    int heightType = 0;
    uint64_t lonCount = 0;
    uint64_t latCount = 0;
    double lonFirst = 0, lonLast = 0, lonRange = 0, lonRangeInv = 0;
    double latFirst = 0, latLast = 0, latRange = 0, latRangeInv = 0;
    double scaleFactor = 1.0;
    double addOffset = 0.0;
};

// The elevation from the first path that opens as a grid (1e10 when that one has none there);
// -1e10 when none opens.
double ncGetElevation(const QStringList& paths, double lon, double lat);

// Where ncGetElevation takes its answers from, given its arguments unchanged: tests put one in place
// of the grid files. An empty look-up restores the files; the call returns the look-up it replaces.
using ElevationLookup = std::function<double(const QStringList& paths, double lon, double lat)>;
ElevationLookup setElevationLookup(ElevationLookup lookup);
