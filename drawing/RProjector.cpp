#include "drawing/RProjector.h"

#include "util/NumericRanges.h"
#include "util/QEL.h"

#include <cmath>

namespace {

// The tanh interval of each stretched type 10..15.
constexpr double stretchIntervals[6][2] = {{0, 1}, {0, 2}, {-1, 1}, {-2, 2}, {-1, 0}, {-2, 0}};

} // namespace

bool RProjector::projectAxis(ProjectionType type, double lo, double hi, const Stretch& stretch, double& v)
{
    if (isStretchedProjection(type)) {
        if (v == QEL::missDOUBLE)
            return false;
        const double s = (v - lo) / (hi - lo) * stretch.width + stretch.lo;
        double t = (std::tanh(s) - stretch.tanhLo) * stretch.tanhScale;
        if (t > -0.001 && t < 0)
            t = 0;
        else if (t > 1 && t < 1.001)
            t = 1;
        v = t;
        return true;
    }
    if (type != Logarithmic)
        return true;
    if (v > 0) {
        v = std::log10(v);
        return true;
    }
    v = QEL::missDOUBLE;
    return false;
}

bool RProjector::unprojectAxis(ProjectionType type, double lo, double hi, const Stretch& stretch, double& v)
{
    if (isStretchedProjection(type)) {
        double b = v / stretch.tanhScale + stretch.tanhLo;
        // The inverse tanh is taken of the clamped value even when the point fails.
        const bool inside = b >= -0.999 && b <= 0.999;
        b = b < -0.999 ? -0.999 : (b > 0.999 ? 0.999 : b);
        const double s = 0.5 * std::log((1 + b) / (1 - b));
        v = lo + (hi - lo) * (s - stretch.lo) / stretch.width;
        return inside;
    }
    if (type != Logarithmic)
        return true;
    if (v == QEL::missDOUBLE)
        return false;
    v = std::pow(10.0, v);
    return true;
}

RProjector::RProjector()
{
    RProjector::setDomain(-QEL::largeDOUBLE, QEL::largeDOUBLE, -QEL::largeDOUBLE, QEL::largeDOUBLE);
}

RProjector::RProjector(double xMin, double xMax, double yMin, double yMax, ProjectionType xType, ProjectionType yType)
{
    setProjectionType(xType, yType);
    setDomain(xMin, xMax, yMin, yMax);
}

RProjector::ProjectionType RProjector::projectionType(AxisID axis) const
{
    if (axis == X)
        return xType;
    if (axis == Y)
        return yType;
    return Linear;
}

bool RProjector::setProjectionType(ProjectionType xType, ProjectionType yType)
{
    const bool xChanged = setProjectionType(X, xType);
    const bool yChanged = setProjectionType(Y, yType);
    return xChanged || yChanged;
}

bool RProjector::setProjectionType(AxisID axis, ProjectionType type)
{
    if (axis != X && axis != Y)
        return false;
    ProjectionType& current = axis == X ? xType : yType;
    const bool changed = current != type;
    current = type;
    setStretchedProjection(axis, type);
    return changed;
}

void RProjector::setStretchedProjection(AxisID axis, ProjectionType type)
{
    if (!isStretchedProjection(type) || (axis != X && axis != Y))
        return;
    (axis == X ? xType : yType) = type;
    Stretch& s = axis == X ? xStretch : yStretch;
    s.lo = stretchIntervals[type - StretchedLow][0];
    s.hi = stretchIntervals[type - StretchedLow][1];
    s.width = s.hi - s.lo;
    s.tanhLo = std::tanh(s.lo);
    s.tanhHi = std::tanh(s.hi);
    s.tanhScale = 1 / (s.tanhHi - s.tanhLo);
}

bool RProjector::isStretchedProjection(ProjectionType type)
{
    return type >= StretchedLow && type <= StretchedHighStrong;
}

void RProjector::domain(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    xMin = this->xMin;
    xMax = this->xMax;
    yMin = this->yMin;
    yMax = this->yMax;
}

void RProjector::domain(float& xMin, float& xMax, float& yMin, float& yMax) const
{
    xMin = static_cast<float>(this->xMin);
    xMax = static_cast<float>(this->xMax);
    yMin = static_cast<float>(this->yMin);
    yMax = static_cast<float>(this->yMax);
}

void RProjector::unprojectRect(double& xMin, double& xMax, double& yMin, double& yMax)
{
    unproject(xMin, yMin);
    unproject(xMax, yMax);
}

bool RProjector::isLinearProjection() const
{
    return xType == Linear && yType == Linear;
}

bool RProjector::isInsideDomain(float x, float y, float tolX, float tolY) const
{
    return isInsideDomain(static_cast<double>(x), static_cast<double>(y), static_cast<double>(tolX),
                          static_cast<double>(tolY));
}

bool RProjector::isInsideDomain(double x, double y, double tolX, double tolY) const
{
    const double nx = (x - xMin) / (xMax - xMin);
    const double ny = (y - yMin) / (yMax - yMin);
    return -tolX <= nx && nx < 1 + tolX && -tolY < ny && ny <= 1 + tolY;
}

bool RProjector::isProjectedCoord(float x, float y, bool checkDomain)
{
    return isProjectedCoord(static_cast<double>(x), static_cast<double>(y), checkDomain);
}

bool RProjector::isProjectedCoord(double x, double y, bool checkDomain)
{
    const bool ok = unproject(x, y);
    return ok && checkDomain ? isInsideDomain(x, y, 0.0, 0.0) : ok;
}

bool RProjector::setDomain(double xMin, double xMax, double yMin, double yMax)
{
    if (xType == Logarithmic) {
        xMin = xMin <= 0 ? 1e-6 : xMin;
        xMax = xMax <= 0 ? 1e-6 : xMax;
    }
    if (yType == Logarithmic) {
        yMin = yMin <= 0 ? 1e-6 : yMin;
        yMax = yMax <= 0 ? 1e-6 : yMax;
    }
    if (xMin == xMax)
        xMax += 1e-6;
    if (yMin == yMax)
        yMax += 1e-6;
    const bool changed = isDifferent(xMin, this->xMin, 1e-9) || isDifferent(xMax, this->xMax, 1e-9)
        || isDifferent(yMin, this->yMin, 1e-9) || isDifferent(yMax, this->yMax, 1e-9);
    this->xMin = xMin;
    this->xMax = xMax;
    this->yMin = yMin;
    this->yMax = yMax;
    return changed;
}

bool RProjector::project(double& x, double& y)
{
    const bool xOk = projectAxis(xType, xMin, xMax, xStretch, x);
    const bool yOk = projectAxis(yType, yMin, yMax, yStretch, y);
    return xOk && yOk;
}

bool RProjector::unproject(double& x, double& y)
{
    const bool xOk = unprojectAxis(xType, xMin, xMax, xStretch, x);
    const bool yOk = unprojectAxis(yType, yMin, yMax, yStretch, y);
    return xOk && yOk;
}

namespace {
// The single-point forms of float and QPointF coordinates: the double form through the virtual
// table, and -1e10 for both coordinates of a point that fails.
template<typename T, typename Convert>
bool convertPoint(T& x, T& y, Convert convert)
{
    double dx = x;
    double dy = y;
    if (convert(dx, dy)) {
        x = static_cast<T>(dx);
        y = static_cast<T>(dy);
        return true;
    }
    x = static_cast<T>(QEL::missDOUBLE);
    y = static_cast<T>(QEL::missDOUBLE);
    return false;
}

// The number of the points 0..n-1 that convert.
template<typename Convert>
int convertedCount(int n, Convert convert)
{
    int converted = 0;
    for (int i = 0; i < n; ++i)
        converted += convert(i) ? 1 : 0;
    return converted;
}

template<typename Convert>
bool convertPoint(QPointF& point, Convert convert)
{
    double x = point.x();
    double y = point.y();
    const bool ok = convertPoint(x, y, convert);
    point = QPointF(x, y);
    return ok;
}
} // namespace

bool RProjector::project(float& x, float& y)
{
    return convertPoint(x, y, [this](double& u, double& v) { return project(u, v); });
}

bool RProjector::project(QPointF& point)
{
    return convertPoint(point, [this](double& u, double& v) { return project(u, v); });
}

int RProjector::project(int n, double* x, double* y)
{
    return convertedCount(n, [&](int i) { return project(x[i], y[i]); });
}

int RProjector::project(int n, DPoint* points)
{
    return convertedCount(n, [&](int i) { return project(points[i].x, points[i].y); });
}

int RProjector::project(int n, QPointF* points)
{
    return convertedCount(n, [&](int i) { return project(points[i]); });
}

int RProjector::project(QPolygonF& polygon)
{
    return project(polygon.size(), polygon.data());
}

void RProjector::projectedDomain(double& xMin, double& xMax, double& yMin, double& yMax)
{
    xMin = this->xMin;
    yMin = this->yMin;
    xMax = this->xMax;
    yMax = this->yMax;
    project(xMin, yMin);
    project(xMax, yMax);
}

bool RProjector::unproject(float& x, float& y)
{
    return convertPoint(x, y, [this](double& u, double& v) { return unproject(u, v); });
}

bool RProjector::unproject(QPointF& point)
{
    return convertPoint(point, [this](double& u, double& v) { return unproject(u, v); });
}

int RProjector::unproject(int n, float* x, float* y)
{
    return convertedCount(n, [&](int i) { return unproject(x[i], y[i]); });
}

int RProjector::unproject(int n, double* x, double* y)
{
    return convertedCount(n, [&](int i) { return unproject(x[i], y[i]); });
}

int RProjector::unproject(QPolygonF& polygon)
{
    QPointF* points = polygon.data();
    return convertedCount(polygon.size(), [&](int i) { return unproject(points[i]); });
}
