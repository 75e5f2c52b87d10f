#pragma once

#include "util/QEL.h"
#include <QPointF>
#include <QPolygonF>

// A pair of doubles, the point form of the array projections.
struct DPoint
{
    double x;
    double y;
};

// Maps a rectangular user domain to projected coordinates axis by axis, and back. Data windows and
// the page hold a plain projector; a geographic map derives from it with type 100 on both axes.
// Stretched axes run through a tanh over their type's interval, so that one part of the range is
// expanded; their projected coordinates run from 0 at the domain minimum to 1 at its maximum.
class RProjector
{
public:
    // Per axis; 100 is set only by geographic maps. Stretched types 10..15 expand the low end, the
    // middle or the high end of the range, the odd ones strongly.
    enum ProjectionType : int {
        Linear = 0,
        Logarithmic = 1,
        StretchedLow = 10,
        StretchedLowStrong = 11,
        StretchedMiddle = 12,
        StretchedMiddleStrong = 13,
        StretchedHigh = 14,
        StretchedHighStrong = 15,
        GeographicMap = 100
    };
    // Z is the value axis of a window's colour scale; projectors know only X and Y.
    enum AxisID : int { X = 0, Y = 1, Z = 2 };

    static constexpr ProjectionType dfltProjection = Linear;

    // Both axes linear over -1e10 .. 1e10.
    RProjector();
    // Float limits widen to double through the same constructor.
    RProjector(double xMin, double xMax, double yMin, double yMax, ProjectionType xType, ProjectionType yType);
    virtual ~RProjector() = default;

    // 0 for an axis other than X and Y.
    ProjectionType projectionType(AxisID axis) const;
    // Whether either type changed; stretched types also take their stretch values.
    bool setProjectionType(ProjectionType xType, ProjectionType yType);
    // The same for one axis; any other axis changes nothing and gives false.
    bool setProjectionType(AxisID axis, ProjectionType type);
    // Sets type and stretch values of the axis only for the types 10..15.
    void setStretchedProjection(AxisID axis, ProjectionType type);
    static bool isStretchedProjection(ProjectionType type);
    // The user domain; for a geographic map west, east, south and north in degrees.
    void domain(double& xMin, double& xMax, double& yMin, double& yMax) const;
    void domain(float& xMin, float& xMax, float& yMin, float& yMax) const;
    // Unprojects the corners (xMin, yMin) and (xMax, yMax) in place.
    void unprojectRect(double& xMin, double& xMax, double& yMin, double& yMax);

    virtual bool isLinearProjection() const;
    // With nx, ny the point's position relative to the domain: -tolX <= nx < 1 + tolX, -tolY < ny <= 1 + tolY.
    virtual bool isInsideDomain(float x, float y, float tolX, float tolY) const;
    virtual bool isInsideDomain(double x, double y, double tolX, double tolY) const;
    // Whether the projected point unprojects; with checkDomain also whether it lands inside the domain.
    virtual bool isProjectedCoord(float x, float y, bool checkDomain);
    virtual bool isProjectedCoord(double x, double y, bool checkDomain);
    // In place, user to projected coordinates; false when the point cannot be converted. The float and
    // QPointF forms set both coordinates of a failed point to -1e10; the array and polygon forms
    // return the number of points converted.
    virtual bool project(double& x, double& y);
    virtual bool project(float& x, float& y);
    virtual bool project(QPointF& point);
    virtual int project(int n, double* x, double* y);
    virtual int project(int n, DPoint* points);
    virtual int project(int n, QPointF* points);
    virtual int project(QPolygonF& polygon);
    // The projected corners: (xMin, yMin) into the first and third outputs, (xMax, yMax) into the others.
    virtual void projectedDomain(double& xMin, double& xMax, double& yMin, double& yMax);
    // Equal limits are separated by 1e-6; true when a limit moved by more than a relative 1e-9.
    virtual bool setDomain(double xMin, double xMax, double yMin, double yMax);
    // Projected to user coordinates, with the same conventions as project.
    virtual bool unproject(double& x, double& y);
    virtual bool unproject(float& x, float& y);
    virtual bool unproject(QPointF& point);
    virtual int unproject(int n, float* x, float* y);
    virtual int unproject(int n, double* x, double* y);
    virtual int unproject(QPolygonF& polygon);

protected:
    // The tanh interval lo..hi of a stretched axis with the values every conversion needs.
    struct Stretch
    {
        double lo = 0;
        double hi = 0;
        double width = 0;
        double tanhLo = 0;
        double tanhHi = 0;
        double tanhScale = 0;
    };

    ProjectionType xType = Linear;
    ProjectionType yType = Linear;
    double xMin = QEL::missDOUBLE;
    double xMax = 1e10;
    double yMin = QEL::missDOUBLE;
    double yMax = 1e10;
    Stretch xStretch;
    Stretch yStretch;

private:
    static bool projectAxis(ProjectionType type, double lo, double hi, const Stretch& stretch, double& v);
    static bool unprojectAxis(ProjectionType type, double lo, double hi, const Stretch& stretch, double& v);
};
