#pragma once

#include "drawing/DrawingCodes.h"
#include "util/RMemArea.h"

#include <QPolygonF>
#include <QString>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <vector>

class RColorScale;
class RField;
class RGeographicMap;
class RSegmentedPolygon;

// One contour level and how it is drawn; colours are palette positions (-1 none, -2 the colour
// the scale gives the level).
struct RContourSpec
{
    // The arguments run in the order level, line, labels, fill.
    RContourSpec(double level = 0, double lineColor = dfltLineColor, LineStyle lineStyle = dfltLineStyle,
                 LineWidth lineWidth = dfltLineWidth, int labelCount = dfltLabelCount,
                 double labelColor = dfltLabelColor, double fontSize = dfltFontSize, double fillColor = dfltFillColor)
        : level(level), fontSize(fontSize), labelCount(labelCount), labelColor(labelColor), lineColor(lineColor),
          lineStyle(lineStyle), lineWidth(lineWidth), fillColor(fillColor)
    {
    }

    static constexpr double dfltFontSize = 10.0;
    static constexpr int dfltLabelCount = 1;
    static constexpr double dfltLabelColor = 0.0;
    static constexpr double dfltLineColor = 0.0;
    static constexpr LineStyle dfltLineStyle = lsSolid;
    static constexpr LineWidth dfltLineWidth = lwVeryThin;
    static constexpr double dfltFillColor = -1.0;

    double level;
    double fontSize;
    // How densely value labels are placed along the lines; 0 or less: none.
    int labelCount;
    double labelColor;
    double lineColor;
    LineStyle lineStyle;
    LineWidth lineWidth;
    double fillColor;
};

// A grid edge crossed by the level while tracing. An X edge runs from node (i, j) to (i + 1, j), a Y
// edge from (i, j) to (i, j + 1); index -1 and the last index name the frame outside the grid.
struct ContourGridSegment
{
    enum Kind : uint8_t { Used = 0, XEdge = 1, YEdge = 2 };
    int32_t i;
    int32_t j;
    uint8_t kind;
};

// The closed polygons around the parts of a grid above one level. Each polygon is filled as a
// whole; only its stretches through the defined interior are stroked as contour lines. The grid is
// framed by nodes below every level, so regions touching the border close along the frame.
class RContour
{
public:
    RContour() = default;
    RContour(double level, double lineColor, LineWidth width, LineStyle style, int labelCount, double labelColor,
             double fontSize);
    // The field's grid, traced at once.
    RContour(RField* field, double level, double lineColor, LineWidth width, LineStyle style, int labelCount,
             double labelColor, double fontSize);
    RContour(RField* field, const RContourSpec& spec);
    // Node (i, j) is z[j * nx + i]. Values equal to the level are moved off it in z itself, so that
    // every crossing lies inside an edge; -1e10 marks undefined nodes.
    RContour(double* x, int nx, double* y, int ny, double* z, const RContourSpec& spec);
    // A contour-polygon file's level record.
    RContour(const QString& path, int binary, RGeographicMap* map);
    RContour(const RContour&) = delete;
    RContour& operator=(const RContour&) = delete;
    ~RContour();

    const RContourSpec& spec() const { return contourSpec; }
    RContourSpec& spec() { return contourSpec; }
    const std::vector<RSegmentedPolygon*>& polygons() const { return polygonList; }
    // Takes ownership.
    void addPolygon(RSegmentedPolygon* polygon);
    // The longitude/latitude rings and their stroked segments projected on the map, in the pieces into which
    // its seam cuts them (RGeographicMap::projectAcrossSeam); a path that does not cross it is one piece.
    void projectAcrossSeam(RGeographicMap* map, QVector<QPolygonF>& rings, QVector<QPolygonF>& strokes) const;
    void clear();

    void constructPath();
    // The crossed edges in row, column, kind order after the level adjustment; null (count 0) when
    // memory runs out. The caller frees the array.
    ContourGridSegment* setGs(int* count);
    // The first unused frame edge, else the first unused edge, else none.
    int findFirstGs(const ContourGridSegment* segments, int n, int none) const;
    // The edge the trace goes on to from current at index a: left turn, straight on, right turn.
    int findNextGs(const ContourGridSegment* segments, int n, const ContourGridSegment& current, int a,
                   int none) const;
    // The first index in [from, to] holding (i, j, kind); none for kind 0 or none indexes.
    static int findGs(int i, int j, int kind, const ContourGridSegment* segments, int n, int from, int to, int none);
    // Moves the unused edges forward in order; returns their count.
    static int packGs(ContourGridSegment* segments, int n);
    // The array grown by more entries (new when null); on failure the old array is freed and null returned.
    static ContourGridSegment* allocGs(ContourGridSegment* segments, int& count, int more);
    // The edge's crossing point appended to the last polygon.
    void addPoint(const ContourGridSegment& segment);

    // Deletes rings of fewer than minPoints nodes lying wholly in the defined grid; returns how many.
    int removeShortPolygons(int minPoints);
    void adjustXCoords(double dx);
    // Longitude/latitude into map coordinates; nothing for the plain map.
    void project(RGeographicMap* map);

    // One level record of a contour-polygon file; the level becomes the specification's. False when
    // the file cannot be opened or announces no polygon. Rejected polygon records are dropped.
    bool read(const QString& path, int binary, RGeographicMap* map);
    bool read(FILE* file, int binary, RGeographicMap* map);
    // One level record of the polygons with 3 nodes or more; returns how many were written.
    int write(FILE* file, bool binary, RGeographicMap* map, double xStep, double xOffset, double yStep,
              double yOffset) const;
    void saveAsGObjPolygon(FILE* file, RGeographicMap* map, RColorScale* scale) const;
    void saveAsGObjPolyline(FILE* file, RGeographicMap* map, RColorScale* scale) const;

private:
    void setGrid(RField* field);
    double value(int i, int j) const { return z[int64_t(j) * nx + i]; }
    // findFirstGs from the given starting indexes, which it moves on past used edges.
    int firstFrom(const ContourGridSegment* segments, int n, int none, int& frameFrom, int& usedFrom) const;
    bool isFrame(const ContourGridSegment& s) const;

    RContourSpec contourSpec;
    std::vector<RSegmentedPolygon*> polygonList;
    double* z = nullptr;
    int nx = 0;
    int ny = 0;
    double* x = nullptr;
    double* y = nullptr;
    RMemArea area;
};
