#pragma once

#include "drawing/DrawingCodes.h"

#include <QPolygon>
#include <QRect>
#include <QString>

struct DRAWLABELINFO;

// Band of half-width w around a polyline: a closed ring of 2n + 1 points, first along the side left
// of the direction of travel (y up), then back along the other side, then the first point again.
// Inner corners are mitred. bx and by hold at least 2n + 1 values; dx and dy, when both given,
// receive each segment's offset vector (the last one repeated). Returns 2n + 1, or 0 (nothing
// written) for fewer than 2 points.
int bandPolygon(const double* x, const double* y, int n, double* bx, double* by, double w, double* dx = nullptr,
                double* dy = nullptr);
// The same into a polygon, truncated to integers; emptied for fewer than 2 points.
void bandPolygon(const double* x, const double* y, int n, QPolygon& band, double w, double* dx = nullptr,
                 double* dy = nullptr);
void bandPolygon(const QPolygon& line, QPolygon& band, double w, double* dx = nullptr, double* dy = nullptr);

// The closed outline of a measured label box turned by angle (degrees, counter-clockwise on screen)
// about the anchor pixel, widened by the factors along and across the text.
QPolygon boundingPolygon(double angle, int x, int y, const DRAWLABELINFO& info, double widthFactor,
                         double heightFactor);
// Estimated size in cm of a label with markup at size points, before it is drawn.
void getStringBoxSize(const QString& text, double size, double& width, double& height);
// Exactly w x h pixels about (x, y).
QRect centeredRect(int x, int y, int w, int h);
// Direction in degrees, 0 up to 360, from the first point to the second with x differences scaled
// by sx and y differences by sy; 0 for points that (nearly) coincide.
double angle(double x1, double y1, double x2, double y2, double sx, double sy);
// Foot (qx, qy) of the perpendicular from (px, py) on the line through the two points, taken in
// coordinates scaled by sx and sy. 1 (and q = p) when the line points coincide, otherwise 0.
int projectOntoLine(double x1, double y1, double x2, double y2, double sx, double sy, double px, double py,
                    double& qx, double& qy);

// Label sizes of a target other than the screen: its width over the screen canvas width, times
// 1.125.
double fontDeviceAdjustmentFactor(double ratio);

// Line-width codes of files written by version 3 of the program, which knew six widths.
LineWidth lineWidthFromQEL3(int code);
int lineWidthToQEL3(LineWidth width);
