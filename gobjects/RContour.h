#pragma once

#include "drawing/DrawingCodes.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QPolygonF;
class RField;
class RGeographicMap;
class RSegmentedPolygon;

// One contour level and how it is drawn; colours are palette positions.
struct RContourSpec
{
    double level = 0;
    double lineColor = 1;
    LineStyle lineStyle = lsSolid;
    LineWidth lineWidth = lwThin;
    // -1 no fill, -2 the colour of the level value.
    double fillColor = -1;
};

// The closed polygons around the parts of a grid at or above one level. Each polygon is filled as a
// whole; only its stretches through the grid's interior are stroked as contour lines.
class RContour
{
public:
    RContour() = default;
    // x fastest values; missing values (beyond +-1e10 or not a number) are outside every level.
    RContour(const double* x, int nx, const double* y, int ny, const double* values, const RContourSpec& spec);
    RContour(const RContour&) = delete;
    RContour& operator=(const RContour&) = delete;
    ~RContour();

    const RContourSpec& spec() const { return contourSpec; }
    RContourSpec& spec() { return contourSpec; }
    const std::vector<RSegmentedPolygon*>& polygons() const { return polygonList; }
    // Takes ownership.
    void addPolygon(RSegmentedPolygon* polygon);
    void clear();

    void adjustXCoords(double shift);
    // Nothing for the plain longitude/latitude map.
    void project(RGeographicMap* map);
    // One level record of a contour-polygon file; the level becomes the contour specification's. False when the file
    // cannot be opened or holds no polygon. Counts are bounded by the bytes that remain, so damaged
    // files read as failures.
    bool read(const QString& path, bool binary, RGeographicMap* map);

private:
    bool readBinary(const QByteArray& bytes, RGeographicMap* map);
    bool readText(const QByteArray& bytes, RGeographicMap* map);

    RContourSpec contourSpec;
    std::vector<RSegmentedPolygon*> polygonList;
};

// A value label on a contour line, in projected coordinates.
struct RContourLabel
{
    double x = 0;
    double y = 0;
    double angle = 0;
    double value = 0;
    double fontSize = 8;
    double color = 1;
};

// Value labels placed along the stroked stretches of contours, evenly by length on the page and only
// inside the clip polygon. The placement walks the lines in order and draws no random numbers, so the
// same contours always get the same labels.
class RContourLabelSet
{
public:
    RContourLabelSet(const QList<RContour*>& contours, double cmPerUnitX, double cmPerUnitY,
                     const QPolygonF* clipPolygon, const RField* field, float qualityLimit);

    const QList<RContourLabel>& labelList() const { return labels; }

    // Page distance between labels on one line, and before the first.
    static constexpr double labelSpacingCm = 6;
    static constexpr double dfltLabelFontSize = 8;

private:
    QList<RContourLabel> labels;
};
