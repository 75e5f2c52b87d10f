#pragma once

#include <QPointF>
#include <QPolygonF>

#include <cstdio>
#include <vector>

class RColorScale;
class RGeographicMap;
class RMemArea;
struct RContourSpec;

// A closed polygon that is filled as a whole but stroked only along some runs of its nodes: the
// pieces that close a contour along the grid border or undefined values are never drawn as lines.
class RSegmentedPolygon
{
public:
    RSegmentedPolygon() = default;
    // Nodes and segments; the tolerances start afresh.
    RSegmentedPolygon(const RSegmentedPolygon& other);
    RSegmentedPolygon& operator=(const RSegmentedPolygon&) = delete;

    void clear();
    // Appends a node, or replaces the last one where it lies on a straight unstroked run or where a
    // stroked run returns to the node before it.
    void addNode(QPointF point, bool stroke);
    // Records the open segment when it holds two nodes or more.
    void endPolygon();
    // Whether some nodes belong to no stroked segment.
    bool hasNonStrokeSegments() const;
    // The nodes of segment k; empty for k beyond the segments.
    QPolygonF strokeSegment(int k) const;
    // The first node of stroked segment k inside points, or null for k beyond the segments;
    // its node count is segmentCounts[k].
    const QPointF* strokeSegmentData(int k) const;
    void adjustXCoords(double dx);
    // Nothing for the plain longitude/latitude map.
    void project(RGeographicMap* map);

    // Tolerances within which addNode lets a new node replace the last one; 0 merges nothing
    // along straight runs.
    void setMergeTolerances(double horizontal, double vertical);
    // Within these a stroked node returning to the node before the last replaces the last.
    void setCoincidenceTolerances(double x, double y);

    // One polygon record of a contour-polygon file; the point count, or 0 when the record is rejected
    // (fewer than 3 points, a count beyond the bytes left, a segment outside the points).
    int readAscii(FILE* file, RGeographicMap* map);
    // Binary record; swap reverses every multi-byte value; the integer buffers come from area.
    int readBinary(FILE* file, bool swap, RMemArea* area, RGeographicMap* map);
    // Nothing for fewer than 3 points; with a map the nodes are written as longitude/latitude.
    void write(FILE* file, bool binary, RGeographicMap* map, double xStep, double xOffset, double yStep,
               double yOffset) const;
    // The polygon as one graphics-object polygon record; a colour of -2 takes the level's colour in scale.
    void saveAsGObjPolygon(FILE* file, const RContourSpec& spec, RGeographicMap* map, RColorScale* scale) const;
    // One graphics-object polyline record per stroked segment.
    void saveAsGObjPolyline(FILE* file, const RContourSpec& spec, RGeographicMap* map, RColorScale* scale) const;

    // Every node, also those of unstroked pieces; a closed ring repeats its first node.
    QPolygonF points;
    // Index of the first node and node count of each stroked segment, in node order.
    std::vector<int> segmentStarts;
    std::vector<int> segmentCounts;

private:
    int openStart = -1;
    int openCount = -1;
    bool segmentOpen = false;
    double horizontalTolerance = 1e10;
    double verticalTolerance = 1e10;
    double xCoincidence = 2.3e-16;
    double yCoincidence = 2.3e-16;
};

// The palette position a contour colour stands for: -2 is the level's colour in the scale, when one is given.
double contourColor(double color, double level, const RColorScale* scale);
