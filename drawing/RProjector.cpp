#include "drawing/RProjector.h"

#include "util/NumericRanges.h"

#include <cmath>

RProjector::RProjector()
{
    RProjector::setDomain(-1e10, 1e10, -1e10, 1e10);
}

RProjector::RProjector(double xMin, double xMax, double yMin, double yMax, ProjectionType xType, ProjectionType yType)
{
    setProjectionType(xType, yType);
    RProjector::setDomain(xMin, xMax, yMin, yMax);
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
    const bool changed = this->xType != xType || this->yType != yType;
    this->xType = xType;
    this->yType = yType;
    return changed;
}

void RProjector::domain(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    xMin = this->xMin;
    xMax = this->xMax;
    yMin = this->yMin;
    yMax = this->yMax;
}

bool RProjector::isLinearProjection() const
{
    return xType == Linear && yType == Linear;
}

bool RProjector::isInsideDomain(double x, double y, double tolX, double tolY) const
{
    const double nx = (x - xMin) / (xMax - xMin);
    const double ny = (y - yMin) / (yMax - yMin);
    return -tolX <= nx && nx < 1 + tolX && -tolY < ny && ny <= 1 + tolY;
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

namespace {
// Stretched axes are not drawn yet: they pass unchanged like linear ones.
bool projectAxis(RProjector::ProjectionType type, double& v)
{
    if (type != RProjector::Logarithmic)
        return true;
    if (v > 0) {
        v = std::log10(v);
        return true;
    }
    v = -1e10;
    return false;
}

bool unprojectAxis(RProjector::ProjectionType type, double& v)
{
    if (type != RProjector::Logarithmic)
        return true;
    if (v == -1e10)
        return false;
    v = std::pow(10.0, v);
    return true;
}
} // namespace

bool RProjector::project(double& x, double& y)
{
    const bool xOk = projectAxis(xType, x);
    const bool yOk = projectAxis(yType, y);
    return xOk && yOk;
}

bool RProjector::unproject(double& x, double& y)
{
    const bool xOk = unprojectAxis(xType, x);
    const bool yOk = unprojectAxis(yType, y);
    return xOk && yOk;
}
