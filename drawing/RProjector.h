#pragma once

#include <QPointF>
#include <QPolygonF>

// Maps a rectangular user domain to projected coordinates axis by axis, and back. Data windows and
// the page hold a plain projector; a geographic map derives from it with type 100 on both axes.
class RProjector
{
public:
    // Per axis; 100 is set only by geographic maps.
    enum ProjectionType : int { Linear = 0, Logarithmic = 1, GeographicMap = 100 };
    enum AxisID : int { X = 0, Y = 1 };

    static constexpr ProjectionType dfltProjection = Linear;

    // Both axes linear over -1e10 .. 1e10.
    RProjector();
    RProjector(double xMin, double xMax, double yMin, double yMax, ProjectionType xType, ProjectionType yType);
    virtual ~RProjector() = default;

    // 0 for an axis other than X and Y.
    ProjectionType projectionType(AxisID axis) const;
    // Whether either type changed.
    bool setProjectionType(ProjectionType xType, ProjectionType yType);
    // The user domain; for a geographic map west, east, south and north in degrees.
    void domain(double& xMin, double& xMax, double& yMin, double& yMax) const;

    virtual bool isLinearProjection() const;
    // With nx, ny the point's position relative to the domain: -tolX <= nx < 1 + tolX, -tolY < ny <= 1 + tolY.
    virtual bool isInsideDomain(double x, double y, double tolX, double tolY) const;
    // Equal limits are separated by 1e-6; true when a limit moved by more than a relative 1e-9.
    virtual bool setDomain(double xMin, double xMax, double yMin, double yMax);
    // In place, user to projected coordinates and back; false when the point cannot be converted.
    virtual bool project(double& x, double& y);
    virtual bool unproject(double& x, double& y);

protected:
    ProjectionType xType = Linear;
    ProjectionType yType = Linear;
    double xMin = -1e10;
    double xMax = 1e10;
    double yMin = -1e10;
    double yMax = 1e10;
};
