/*
 * Computes shapes and measures for drawing: the closed band around a polyline, the turned box
 * around a label, estimated text sizes, directions, foot points on lines and conversions of line
 * width codes. The QPolygon forms of bandPolygon hand their data to the one on double arrays,
 * which finds an offset for each segment and then joins neighbouring offsets at the corners. No
 * state is kept between calls.
 */
#include "drawing/DrawingGeometry.h"

#include "drawing/RTextRenderer.h"
#include "util/QEL.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {
// A slope steeper than this is taken as vertical, stored as the marker.
constexpr double verticalSlope = 50;
// Its magnitude lies far above steepSlope, so a vertical segment also passes the steepness test in
// bandCorner.
constexpr double verticalMarker = QEL::missDOUBLE;
// Corners between two steep segments, or between nearly parallel ones, are not mitred.
constexpr double steepSlope = 25;
constexpr double parallelSlopes = 0.1;
// Serves both as an absolute length and as a ratio of dx to dy in angle.
constexpr double negligible = 5e-4;
constexpr double pointsPerCm = 28.35;

bool isVertical(double slope)
{
    return slope == verticalMarker;
}

// Truncation toward zero that stays defined for any value.
int truncated(double v)
{
    constexpr double limit = std::numeric_limits<int>::max();
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

// The corner point of one side at inner node k, side +1 the first (minus dx, plus dy).
QPointF bandCorner(const double* x, const double* y, const double* dx, const double* dy, const double* slope,
                   int k, int side)
{
    const double a = slope[k - 1];
    const double b = slope[k];
    const double xa = x[k - 1] - side * dx[k - 1];
    const double ya = y[k - 1] + side * dy[k - 1];
    const double xb = x[k] - side * dx[k];
    const double yb = y[k] + side * dy[k];
    // Must come first: it catches two vertical segments, whose markers are no real slopes, and
    // keeps a - b below away from 0. The corner is then simply the start of the next segment's
    // offset line.
    if ((std::fabs(a) > steepSlope && std::fabs(b) > steepSlope) || std::fabs(a - b) < parallelSlopes)
        return QPointF(xb, yb);
    // A vertical offset line fixes x; y follows from the other line at that x.
    if (isVertical(a))
        return QPointF(xa, b * xa + (yb - b * xb));
    if (isVertical(b))
        return QPointF(xb, a * xb + (ya - a * xa));
    const double ca = ya - a * xa;
    const double cb = yb - b * xb;
    // Intersection of y = a * x + ca and y = b * x + cb.
    const double xi = (cb - ca) / (a - b);
    return QPointF(xi, b * xi + cb);
}

void toPolygon(const std::vector<double>& bx, const std::vector<double>& by, int count, QPolygon& band)
{
    band.resize(count);
    for (int i = 0; i < count; ++i)
        band[i] = QPoint(truncated(bx[i]), truncated(by[i]));
}
} // namespace

// w is the distance from the line to each side, and 0 or less collapses the band onto the line. bx
// and by need room for 2n + 1 points, the number returned; dx and dy, if given, for n. Fewer than
// 2 points or a missing array give 0.
int bandPolygon(const double* x, const double* y, int n, double* bx, double* by, double w, double* dx, double* dy)
{
    if (n < 2 || !x || !y || !bx || !by)
        return 0;
    std::vector<double> work;
    // Scratch space for callers that do not want the offsets; if one of the two is missing, both
    // are replaced.
    if (!dx || !dy) {
        work.assign(2 * size_t(n), 0.0);
        dx = work.data();
        dy = work.data() + n;
    }
    std::vector<double> slope(n);
    for (int i = 0; i + 1 < n; ++i) {
        const double ddx = x[i + 1] - x[i];
        const double ddy = y[i + 1] - y[i];
        // The test for ddx == 0 comes first and so avoids the division. Two equal points count as
        // a vertical segment.
        const bool vertical = ddx == 0 || std::fabs(ddy / ddx) > verticalSlope;
        slope[i] = vertical ? verticalMarker : ddy / ddx;
        dx[i] = dy[i] = 0;
        if (w <= 0)
            continue;
        if (vertical) {
            dx[i] = std::copysign(w, ddy);
        } else {
            // The offset is perpendicular to the segment and w long: from (0,0) to (3,4) with w =
            // 5 the slope is 4/3, d = 3, and the offset is dy = 3, dx = 4.
            const double d = std::fabs(w) / std::sqrt(slope[i] * slope[i] + 1);
            dy[i] = std::copysign(d, ddx);
            dx[i] = dy[i] * slope[i];
        }
    }
    // There are n - 1 segments but n entries; the last repeats its predecessor so that no entry is
    // undefined.
    slope[n - 1] = slope[n - 2];
    dx[n - 1] = dx[n - 2];
    dy[n - 1] = dy[n - 2];

    // The first side runs forwards in 0 to n - 1, the second backwards in n to 2n - 1, so the
    // points follow the outline. Point k of one side faces point last - k of the other.
    const int last = 2 * n - 1;
    bx[0] = x[0] - dx[0];
    by[0] = y[0] + dy[0];
    bx[last] = x[0] + dx[0];
    by[last] = y[0] - dy[0];
    bx[n - 1] = x[n - 1] - dx[n - 2];
    by[n - 1] = y[n - 1] + dy[n - 2];
    bx[n] = x[n - 1] + dx[n - 2];
    by[n] = y[n - 1] - dy[n - 2];
    for (int k = 1; k + 1 < n; ++k) {
        const QPointF first = bandCorner(x, y, dx, dy, slope.data(), k, 1);
        const QPointF second = bandCorner(x, y, dx, dy, slope.data(), k, -1);
        bx[k] = first.x();
        by[k] = first.y();
        bx[last - k] = second.x();
        by[last - k] = second.y();
    }
    // Repeats the first point to close the outline.
    bx[last + 1] = bx[0];
    by[last + 1] = by[0];
    return last + 2;
}

void bandPolygon(const double* x, const double* y, int n, QPolygon& band, double w, double* dx, double* dy)
{
    band.clear();
    if (n < 2)
        return;
    std::vector<double> bx(2 * size_t(n) + 1);
    std::vector<double> by(bx.size());
    toPolygon(bx, by, bandPolygon(x, y, n, bx.data(), by.data(), w, dx, dy), band);
}

void bandPolygon(const QPolygon& line, QPolygon& band, double w, double* dx, double* dy)
{
    const int n = line.size();
    // The points are copied before band is cleared, so line and band may be the same polygon.
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = line[i].x();
        y[i] = line[i].y();
    }
    bandPolygon(x.data(), y.data(), n, band, w, dx, dy);
}

QPolygon boundingPolygon(double angle, int x, int y, const DRAWLABELINFO& info, double widthFactor,
                         double heightFactor)
{
    // Half of the growth goes to each side: factor 1.2 on a width of 100 moves both edges out by
    // 10, and factor 1 keeps the box.
    const double ew = (widthFactor - 1) * info.labelWidth / 2;
    const double eh = (heightFactor - 1) * info.boxHeight / 2;
    // Screen y grows downwards: the lower edge is the larger y.
    const double left = info.boxX[0] - ew;
    const double right = info.boxX[1] + ew;
    const double lower = info.boxY[0] + eh;
    const double upper = info.boxY[2] - eh;
    const double a = angle * M_PI / 180;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Turns a point about (x, y). With y growing downwards, a positive angle turns
    // counterclockwise on the screen: at 90 degrees (u, 0) lands u above the anchor.
    auto turned = [&](double u, double v) { return QPoint(x + truncated(c * u + s * v), y + truncated(-s * u + c * v)); };
    return QPolygon(QVector<QPoint>{turned(left, lower), turned(right, lower), turned(right, upper), turned(left, upper),
                     turned(left, lower)});
}

void getStringBoxSize(const QString& text, double size, double& width, double& height)
{
    const int characters = text.size();
    // Font switches take no room; a raised or lowered character 0.75 of one, without its marker.
    const int switches = text.count(QLatin1String("~$")) + text.count(QLatin1String("~#"));
    // A script takes its two marker characters and a quarter of the next one off the count, 2.25
    // in all: "H~_2O" has 5 characters and counts as 2.75.
    const int scripts = text.count(QLatin1String("~^")) + text.count(QLatin1String("~_"));
    const double f = size / pointsPerCm;
    width = 0.6 * f * (characters - 2 * switches - 2.25 * scripts) + 0.1;
    height = 1.25 * f;
}

QRect centeredRect(int x, int y, int w, int h)
{
    // This QRect constructor includes both corners. Using w - w / 2 keeps odd sizes exact: x = 10
    // and w = 5 give 7 to 11, which is 5 wide.
    return QRect(QPoint(x - w / 2 - 1, y - h / 2 - 1), QPoint(x + w - w / 2 - 2, y + h - h / 2 - 2));
}

// Direction from the first point to the second in degrees from 0 up to 360, after scaling both
// axes; points that practically coincide give 0.
double angle(double x1, double y1, double x2, double y2, double sx, double sy)
{
    double dx = (x2 - x1) * sx;
    const double dy = (y2 - y1) * sy;
    if (std::fabs(dx) <= negligible && std::fabs(dy) <= negligible)
        return 0;
    if (std::fabs(dx) < negligible * std::fabs(dy))
        dx = 0;
    // atan covers the right half plane, so the left half is moved by 180 and negative results by
    // 360: (-1,-1) gives 45 + 180 = 225, and straight down in y gives 270.
    double a = dx == 0 ? (dy > 0 ? 90 : -90) : std::atan(dy / dx) * 180 / M_PI;
    if (dx < 0)
        a += 180;
    if (a < 0)
        a += 360;
    return a;
}

// Foot of the perpendicular from p onto the endless line through both points, not limited to the
// segment between them. The right angle holds in scaled coordinates, and the result is scaled
// back, so sx and sy must not be 0. Returns 1, with q = p, if the two points coincide, otherwise
// 0.
int projectOntoLine(double x1, double y1, double x2, double y2, double sx, double sy, double px, double py,
                    double& qx, double& qy)
{
    const double ax = x1 * sx;
    const double ay = y1 * sy;
    const double dx = x2 * sx - ax;
    const double dy = y2 * sy - ay;
    const double pxs = px * sx;
    const double pys = py * sy;
    if (dx == 0 && dy == 0) {
        qx = px;
        qy = py;
        return 1;
    }
    if (dx == 0) {
        qx = x1;
        qy = py;
        return 0;
    }
    double fx;
    double fy;
    // The line is written over the axis along which it runs faster, so its slope stays finite.
    if (std::fabs(dx) < std::fabs(dy)) {
        const double m = dx / dy;
        const double c = ax - m * ay;
        fy = (pys - (c - pxs) * m) / (m * m + 1);
        fx = m * fy + c;
    } else {
        const double k = dy / dx;
        const double c = ay - k * ax;
        // For the line through (0,0) and (4,4) and the point (2,0), k = 1 and c = 0, so the foot
        // is (1,1).
        fx = (pxs - (c - pys) * k) / (k * k + 1);
        fy = k * fx + c;
    }
    qx = fx / sx;
    qy = fy / sy;
    return 0;
}

double fontDeviceAdjustmentFactor(double ratio)
{
    return ratio * 1.125;
}

LineWidth lineWidthFromQEL3(int code)
{
    // Indexed by code + 2, so the table must keep one entry for each code from -2 to 5; codes
    // beyond are clamped to the ends.
    static const LineWidth widths[] = {LineWidth(-2), lwNone, lwVeryThin, lwThin, lwThinMedium, lwMedium, lwThick,
                                       lwExtraThick};
    return widths[std::clamp(code, -2, 5) + 2];
}

int lineWidthToQEL3(LineWidth width)
{
    // Indexed by width + 2. There are more widths than codes, so lwMediumThick shares code 3 with
    // lwMedium and lwVeryThick shares code 4 with lwThick; converting back yields the thinner one.
    static const int codes[] = {-1, -1, 0, 1, 2, 3, 3, 4, 4, 5};
    return codes[std::clamp(static_cast<int>(width), -2, 7) + 2];
}
