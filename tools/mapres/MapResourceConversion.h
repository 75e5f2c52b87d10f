#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <vector>

// Turns published shorelines, rivers, borders and the 20-minute elevation grid into the program's
// layer files. Every segment the drawing reads is filled on its own and stroked over its first m
// points, so a fill piece must be closed (m = 0) and a stroked piece must never be closed.
namespace MapResourceConversion {

constexpr int maxSegmentPoints = 1500;

// One ".cdt" segment, longitudes in 0..360.
struct Segment
{
    std::vector<QPointF> points;
    int m = 0;
};

// A closed ring (front equals back); cut[k] marks the edge from points[k] to points[k + 1] as one
// that only closes the fill (a meridian or frame cut, a bridge to a hole) and is never stroked.
struct Ring
{
    std::vector<QPointF> points;
    std::vector<char> cut;
};

// One line of a "meta" file: level, point count, byte offset and byte count in the ".dat" file
// and the date-line mark ("1", or an id ending in "-E" / "-W").
struct MetaRecord
{
    int level = 0;
    int count = 0;
    int64_t offset = 0;
    int64_t bytes = 0;
    QString mark;
};

// The records, each checked against the data size (count x 8 bytes inside the file).
bool readMeta(const QString& path, int64_t dataSize, std::vector<MetaRecord>& records, QString& error);
// The polygons or lines of the listed levels (all when empty), as little-endian float pairs.
bool readShapes(const QString& dataPath, const QString& metaPath, const std::vector<int>& levels,
                std::vector<std::vector<QPointF>>& shapes, QString& error);

// A closed ring in -180..180 brought into 0..360, cut at Greenwich; edges along the date line
// or the south pole's closing edge are marked as cuts.
std::vector<Ring> ringsFromShore(const std::vector<QPointF>& shape);
// A line in -180..180 split at the date line and at Greenwich into 0..360 pieces.
std::vector<std::vector<QPointF>> linesFromShape(const std::vector<QPointF>& shape);
// The segments of a ring: itself when short enough and uncut, else closed fill pieces (m = 0) and
// open outline pieces of its stroked edges.
void appendRing(Ring ring, std::vector<Segment>& segments);
// Open pieces of at most maxSegmentPoints points with m = n; never closed.
void appendLine(const std::vector<QPointF>& line, std::vector<Segment>& segments);
// Cut edges longer than step degrees get intermediate points, so projected fills follow meridians.
void densifyCuts(Ring& ring, double step);

// The ".cdt" bytes (little-endian) and the ".cdi" index (mark 17, one box and offset per segment).
QByteArray cdtBytes(const std::vector<Segment>& segments);
QByteArray cdiBytes(const std::vector<Segment>& segments);

// The 20-minute grid on nodes (2k + 1) / 6 degrees east (k = 0..1079) and the source latitudes
// (south to north); z[j * lonCount + i] in metres, positive up.
struct Grid
{
    std::vector<double> lon;
    std::vector<double> lat;
    std::vector<double> z;
    int lonCount() const { return int(lon.size()); }
    int latCount() const { return int(lat.size()); }
};

// The source text files (gzip-compressed or not): one row of 1081 values per latitude, axes one
// value per line, longitudes from 20 1/6 degrees in steps of 1/3 with the first column repeated.
bool readGrid(const QString& dataPath, const QString& latPath, const QString& lonPath, Grid& grid, QString& error);

// The regions above level as rings whose holes are joined to their enclosing ring by cut bridges;
// the frame at 0, 360 and +-90 degrees is cut.
std::vector<Ring> traceRegions(const Grid& grid, double level);
// The globe as one fill piece.
Ring globeRing();

// Minimum and maximum per 1-degree cell: int16 mark 1, 64800 minima, 64800 maxima, little-endian.
QByteArray elevationSummary(const Grid& grid);
// The grid as "lon", "lat" and 16-bit "Height" (scale 0.25, offset -1400 m), with the first column repeated
// at 360 1/6 so that every longitude lies inside.
bool writeElevationNetCdf(const QString& path, const Grid& grid, QString& error);

// Replaces path through a temporary file.
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace MapResourceConversion
