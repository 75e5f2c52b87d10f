/*
 * Answers whether a point lies in a polygon or rectangle, where lines cross, and how a box of
 * fixed proportions fits into another. The polygon overloads only wrap their vertex storage in
 * accessors and choose the number type; one template does the counting. The rectangle crossing
 * builds on the line crossing and then restricts its result to the segment and the side. No state
 * is kept between calls.
 */
#include "util/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// T is the type the test computes in; the vertices come through the accessors, so that no input is
// ever modified and no copy is made.
template<typename T, typename X, typename Y> bool crossingTest(int n, X vx, Y vy, T px, T py)
{
    // Relative to |py| so that level vertices move up below the axis as well as above it.
    const T lift = py != 0 ? std::fabs(py) * T(1e-6) : T(1e-6);
    // A vertex exactly level with the point would belong to two edges and could be counted twice.
    // Once lifted, it lies clearly on one side of the horizontal.
    auto y = [&](int i) {
        const T v = static_cast<T>(vy(i));
        return v == py ? v + lift : v;
    };
    bool inside = false;
    T y0 = n > 0 ? y(0) : T(0);
    for (int j = 0; j + 1 < n; ++j) {
        const T y1 = y(j + 1);
        if (y0 != y1) {
            const T t = (py - y0) / (y1 - y0);
            const T x0 = static_cast<T>(vx(j)), x1 = static_cast<T>(vx(j + 1));
            // Only crossings at or to the right of the point toggle the result. For the closed
            // square (0, 0), (4, 0), (4, 4), (0, 4), (0, 0) and the point (2, 1), the edge at x =
            // 4 toggles once and the edge at x = 0 does not, so the point is inside.
            if (t >= 0 && t <= 1 && px <= x0 + t * (x1 - x0))
                inside = !inside;
        }
        y0 = y1;
    }
    return inside;
}

} // namespace

bool myPtInPolygon(const float* xs, const float* ys, int n, float px, float py)
{
    return crossingTest<float>(
        n, [xs](int i) { return xs[i]; }, [ys](int i) { return ys[i]; }, px, py);
}

bool myPtInPolygon(const double* xs, const double* ys, int n, double px, double py)
{
    return crossingTest<double>(
        n, [xs](int i) { return xs[i]; }, [ys](int i) { return ys[i]; }, px, py);
}

bool myPtInPolygon(const QPolygonF& polygon, double px, double py)
{
    return crossingTest<double>(
        polygon.size(), [&polygon](int i) { return polygon[i].x(); }, [&polygon](int i) { return polygon[i].y(); }, px,
        py);
}

bool myPtInPolygon(const FPoint* points, int n, float xShift, double px, double py)
{
    // The shift is subtracted in single precision, before the test widens the result to double.
    return crossingTest<double>(
        n, [points, xShift](int i) { return points[i].x - xShift; }, [points](int i) { return points[i].y; }, px, py);
}

bool myPtInPolygonI(const int* xs, const int* ys, int n, int px, int py)
{
    return crossingTest<float>(
        n, [xs](int i) { return xs[i]; }, [ys](int i) { return ys[i]; }, static_cast<float>(px),
        static_cast<float>(py));
}

bool myPtInPolygonI(const QPolygon& polygon, int px, int py)
{
    return crossingTest<double>(
        polygon.size(), [&polygon](int i) { return polygon[i].x(); }, [&polygon](int i) { return polygon[i].y(); }, px,
        py);
}

bool myPtInRect(const QRect& rect, const QPoint& point)
{
    return myPtInRect(rect, point.x(), point.y());
}

bool myPtInRect(const QRect& rect, int x, int y)
{
    return rect.left() <= x && x <= rect.right() && rect.top() <= y && y <= rect.bottom();
}

bool findLineIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& xi, double& yi)
{
    const double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    // Vertical lines have no slope, so they are handled apart: their x is put into the other
    // line's equation. Two vertical lines, or a line given by two equal points, fall through to
    // false.
    if (dx1 == 0 && dy1 != 0 && dx2 != 0) {
        const double m2 = dy2 / dx2;
        xi = x1;
        yi = m2 * x1 + (y3 - m2 * x3);
        return true;
    }
    if (dx1 != 0 && dx2 == 0 && dy2 != 0) {
        const double m1 = dy1 / dx1;
        xi = x3;
        yi = m1 * x3 + (y1 - m1 * x1);
        return true;
    }
    if (dx1 != 0 && dx2 != 0) {
        const double m1 = dy1 / dx1, m2 = dy2 / dx2;
        if (m1 != m2) {
            const double c1 = y1 - m1 * x1, c2 = y3 - m2 * x3;
            xi = (c2 - c1) / (m1 - m2);
            yi = m1 * xi + c1;
            return true;
        }
    }
    return false;
}

bool findRectIntersect(double x1, double y1, double x2, double y2, double xa, double ya, double xb, double yb,
                       double& xi, double& yi)
{
    struct Side
    {
        double xs, ys, xe, ye;
        bool usable;
    };
    // The order decides which crossing is reported, not the distance from (x1, y1). For the
    // rectangle (0, 0) to (4, 4), the segment from (2, 6) to (2, -1) gives (2, 0), because y = ya
    // is tried first.
    const Side sides[] = {
        {xa, ya, xb, ya, xb != xa},
        {xa, yb, xb, yb, xb != xa},
        {xa, ya, xa, yb, yb != ya},
        {xb, ya, xb, yb, yb != ya},
    };
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double low = std::min(y1, y2), high = std::max(y1, y2);
    // A crossing of a side's line beyond the side lies outside the rectangle: only the boundary counts.
    const double rLeft = std::min(xa, xb), rRight = std::max(xa, xb);
    const double rLow = std::min(ya, yb), rHigh = std::max(ya, yb);
    for (const Side& s : sides) {
        double cx, cy;
        if (!s.usable || !findLineIntersect(x1, y1, x2, y2, s.xs, s.ys, s.xe, s.ye, cx, cy))
            continue;
        // The side's own coordinate is exact; the computed one may stray by rounding.
        if (s.ys == s.ye)
            cy = s.ys;
        else
            cx = s.xs;
        // The point already lies on both lines, so these bounds suffice to place it on the segment
        // and on the side.
        if (cx >= left && cx <= right && cy >= low && cy <= high && cx >= rLeft && cx <= rRight && cy >= rLow
            && cy <= rHigh) {
            xi = cx;
            yi = cy;
            return true;
        }
    }
    return false;
}

void fitGeometryToBBGeometry(double& width, double& left, double& height, double& bottom, double boxWidth,
                             double boxLeft, double boxHeight, double boxBottom, double ratio)
{
    // The tighter dimension decides: a 200 by 100 box with ratio 1 gives a height of 100 and a
    // width of 100, moved 50 from the left. ratio has to be positive.
    height = std::min(boxWidth / ratio, boxHeight);
    width = ratio * height;
    left = boxLeft + (boxWidth - width) / 2;
    bottom = boxBottom + (boxHeight - height) / 2;
}
