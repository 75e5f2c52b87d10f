#pragma once

class QPointF;

// Drops, in place, every point of a polyline that lies within tolerance (in the points' units) of
// the last point kept; the first and the last point always stay, and a polyline all within twice
// the tolerance of its first point is kept whole. Returns the count kept. A line
// through the kept points stays within tolerance of every point dropped, so at a tolerance under a
// pixel a thin line stroked through them looks the same as through all points.
int thinPolyline(QPointF* points, int count, double tolerance);

// Whether a polyline in device pixels is closed with all its points in one pixel as the raster
// engine rounds them (26.6 fixed point, pixel k from k - 0.5 to k + 0.5). Qt's aliased one-pixel
// stroker sets no pixel for such a ring: it sets pixels where a line passes from one pixel into the
// next, and a closed polyline has no caps.
bool strokesNoPixel(const QPointF* points, int count);
