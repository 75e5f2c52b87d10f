#include "drawing/PolylineThinning.h"

#include <QPointF>

#include <cmath>

int thinPolyline(QPointF* points, int count, double tolerance)
{
    if (!points || count <= 2 || !(tolerance > 0))
        return count < 0 ? 0 : count;
    // A speck, within twice the tolerance of its first point, stays as it is: whether the stroker
    // sets a pixel or two for it depends on each of its points.
    const double speck = 4 * tolerance * tolerance;
    int reach = 1;
    for (; reach < count; ++reach) {
        const double dx = points[reach].x() - points[0].x();
        const double dy = points[reach].y() - points[0].y();
        if (dx * dx + dy * dy > speck)
            break;
    }
    if (reach == count)
        return count;
    const double limit = tolerance * tolerance;
    int kept = 1;
    double lastX = points[0].x();
    double lastY = points[0].y();
    for (int k = 1; k < count - 1; ++k) {
        const double dx = points[k].x() - lastX;
        const double dy = points[k].y() - lastY;
        if (dx * dx + dy * dy <= limit)
            continue;
        lastX = points[k].x();
        lastY = points[k].y();
        points[kept++] = points[k];
    }
    points[kept++] = points[count - 1];
    return kept;
}

namespace {
// The raster engine's pixel of a coordinate: truncated to 26.6 fixed point, then rounded.
int rasterPixel(double v)
{
    return (int(v * 64.) + 32) >> 6;
}
} // namespace

bool strokesNoPixel(const QPointF* points, int count)
{
    // Closed as the stroker takes it: the same coordinates, not QPointF's fuzzy equality.
    if (!points || count < 2 || points[0].x() != points[count - 1].x() || points[0].y() != points[count - 1].y())
        return false;
    // Far outside the picture the fixed point would overflow; such rings are left to the stroker.
    constexpr double reach = 1 << 24;
    const double x0 = points[0].x(), y0 = points[0].y();
    if (!(std::abs(x0) < reach && std::abs(y0) < reach))
        return false;
    const int px = rasterPixel(x0), py = rasterPixel(y0);
    for (int k = 1; k < count - 1; ++k) {
        const double x = points[k].x(), y = points[k].y();
        if (!(std::abs(x) < reach && std::abs(y) < reach) || rasterPixel(x) != px || rasterPixel(y) != py)
            return false;
    }
    return true;
}
