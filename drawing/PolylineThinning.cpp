#include "drawing/PolylineThinning.h"

#include <QPointF>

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
