#pragma once

#include <QPoint>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>

// A vertex in single precision.
struct FPoint
{
    float x;
    float y;
};

// Crossing test along the horizontal through (px, py). The polygon is taken edge by edge from the
// first vertex to the last and not closed automatically; vertices level with the point count as
// slightly above it. The caller's vertices are never changed.
bool myPtInPolygon(const float* xs, const float* ys, int n, float px, float py);
bool myPtInPolygon(const double* xs, const double* ys, int n, double px, double py);
bool myPtInPolygon(const QPolygonF& polygon, double px, double py);
// The vertices' x are taken less xShift.
bool myPtInPolygon(const FPoint* points, int n, float xShift, double px, double py);
// Computed in single precision.
bool myPtInPolygonI(const int* xs, const int* ys, int n, int px, int py);
// Computed in double precision.
bool myPtInPolygonI(const QPolygon& polygon, int px, int py);

// Borders (the inclusive right and bottom coordinates) count as inside.
bool myPtInRect(const QRect& rect, const QPoint& point);
bool myPtInRect(const QRect& rect, int x, int y);

// Crossing of the infinite line through (x1, y1), (x2, y2) with the one through (x3, y3), (x4, y4);
// false (xi, yi untouched) for parallel or degenerate lines.
bool findLineIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& xi, double& yi);
// First crossing, within the segment's bounding box, of the segment (x1, y1)-(x2, y2) with the side
// lines y = ya, y = yb, x = xa, x = xb (tried in that order) of the rectangle with corners
// (xa, ya) and (xb, yb).
bool findRectIntersect(double x1, double y1, double x2, double y2, double xa, double ya, double xb, double yb,
                       double& xi, double& yi);

// The largest rectangle with width / height = ratio inside the box, centred in it.
void fitGeometryToBBGeometry(double& width, double& left, double& height, double& bottom, double boxWidth,
                             double boxLeft, double boxHeight, double boxBottom, double ratio);
