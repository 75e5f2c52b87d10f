#include "drawing/RProjector.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RProjector, DomainLimitsAndInsideTest)
{
    RProjector projector;
    EXPECT_TRUE(projector.isLinearProjection());
    EXPECT_TRUE(projector.setDomain(0, 0, 5, 5));
    EXPECT_FALSE(projector.setDomain(0, 0, 5, 5));
    double x0, x1, y0, y1;
    projector.domain(x0, x1, y0, y1);
    EXPECT_EQ(x1, 1e-6);
    EXPECT_EQ(y1, 5 + 1e-6);

    projector.setDomain(0, 10, 0, 10);
    struct
    {
        double x, y;
        bool inside;
    } cases[] = {{0, 5, true}, {10, 5, false}, {5, 0, false}, {5, 10, true}, {-0.01, 5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(projector.isInsideDomain(c.x, c.y, 0, 0), c.inside) << c.x << " " << c.y;

    RProjector logarithmic(-1, 1000, 0, 1, RProjector::Logarithmic, RProjector::Linear);
    EXPECT_FALSE(logarithmic.isLinearProjection());
    logarithmic.domain(x0, x1, y0, y1);
    EXPECT_EQ(x0, 1e-6);
    double x = 100;
    double y = 0.5;
    EXPECT_TRUE(logarithmic.project(x, y));
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_TRUE(logarithmic.unproject(x, y));
    EXPECT_DOUBLE_EQ(x, 100);
    x = 0;
    EXPECT_FALSE(logarithmic.project(x, y));
    EXPECT_EQ(x, -1e10);
    EXPECT_FALSE(logarithmic.unproject(x, y));
    EXPECT_EQ(logarithmic.projectionType(RProjector::Y), RProjector::Linear);
    EXPECT_EQ(logarithmic.projectionType(static_cast<RProjector::AxisID>(2)), RProjector::Linear);
}

TEST(RProjector, StretchedAxesProjectAndUnproject)
{
    // Projected stretched coordinates are (tanh(v) - tanh(lo)) / (tanh(hi) - tanh(lo)) over the
    // type's interval lo..hi, v running linearly from lo at the domain minimum to hi at its maximum.
    struct
    {
        RProjector::ProjectionType type;
        double user;
        double projected;
    } cases[] = {
        {RProjector::StretchedMiddle, 5, 0.5},
        {RProjector::StretchedMiddle, 0, 0},
        {RProjector::StretchedMiddle, 10, 1},
        {RProjector::StretchedLow, 5, std::tanh(0.5) / std::tanh(1.0)},
        {RProjector::StretchedLowStrong, 5, std::tanh(1.0) / std::tanh(2.0)},
        {RProjector::StretchedMiddleStrong, 2.5, (std::tanh(-1.0) + std::tanh(2.0)) / (2 * std::tanh(2.0))},
        {RProjector::StretchedHigh, 5, 1 - std::tanh(0.5) / std::tanh(1.0)},
        {RProjector::StretchedHighStrong, 10, 1},
    };
    for (const auto& c : cases) {
        RProjector projector(0, 10, 0, 10, c.type, c.type);
        double x = c.user;
        double y = c.user;
        EXPECT_TRUE(projector.project(x, y)) << c.type;
        EXPECT_NEAR(x, c.projected, 1e-12) << c.type << " " << c.user;
        EXPECT_NEAR(y, c.projected, 1e-12) << c.type << " " << c.user;
        EXPECT_TRUE(projector.unproject(x, y)) << c.type;
        EXPECT_NEAR(x, c.user, 1e-9) << c.type << " " << c.user;
    }
    RProjector low(0, 10, 0, 10, RProjector::StretchedLow, RProjector::Linear);
    double x = 5;
    double y = 1;
    low.project(x, y);
    EXPECT_NEAR(x, 0.6068, 5e-5);

    // Just outside the range snaps onto its end; a missing value fails and stays missing.
    RProjector middle(0, 10, 0, 10, RProjector::StretchedMiddle, RProjector::StretchedMiddle);
    x = 10.0001;
    y = -1e10;
    EXPECT_FALSE(middle.project(x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1e10);

    // A projected value whose inverse tanh would leave -0.999..0.999 fails at the clamped end.
    RProjector strong(0, 10, 0, 10, RProjector::StretchedHighStrong, RProjector::Linear);
    x = -0.5;
    y = 3;
    EXPECT_FALSE(strong.unproject(x, y));
    const double clamped = 0.5 * std::log((1 - 0.999) / (1 + 0.999));
    EXPECT_NEAR(x, 10 * (clamped + 2) / 2, 1e-9);
    EXPECT_EQ(y, 3);
}

TEST(RProjector, TypesAndStretchValues)
{
    RProjector projector(0, 10, 0, 10, RProjector::Linear, RProjector::Linear);
    EXPECT_TRUE(projector.setProjectionType(RProjector::X, RProjector::StretchedMiddle));
    EXPECT_FALSE(projector.setProjectionType(RProjector::X, RProjector::StretchedMiddle));
    EXPECT_FALSE(projector.setProjectionType(static_cast<RProjector::AxisID>(2), RProjector::Logarithmic));
    EXPECT_EQ(projector.projectionType(RProjector::X), RProjector::StretchedMiddle);
    EXPECT_FALSE(projector.isLinearProjection());

    // Other types than the stretched ones leave the axis alone.
    projector.setStretchedProjection(RProjector::Y, RProjector::Logarithmic);
    EXPECT_EQ(projector.projectionType(RProjector::Y), RProjector::Linear);
    projector.setStretchedProjection(RProjector::Y, RProjector::StretchedLow);
    EXPECT_EQ(projector.projectionType(RProjector::Y), RProjector::StretchedLow);

    // Going back to linear keeps the stretch values, which a later stretched type replaces.
    EXPECT_TRUE(projector.setProjectionType(RProjector::Linear, RProjector::Linear));
    EXPECT_TRUE(projector.isLinearProjection());
    double x = 5;
    double y = 5;
    projector.project(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_TRUE(projector.setProjectionType(RProjector::StretchedLow, RProjector::StretchedMiddle));
    projector.project(x, y);
    EXPECT_NEAR(x, 0.6068, 5e-5);
    EXPECT_NEAR(y, 0.5, 1e-12);

    struct
    {
        int type;
        bool stretched;
    } types[] = {{0, false}, {1, false}, {9, false}, {10, true}, {15, true}, {16, false}, {100, false}};
    for (const auto& t : types)
        EXPECT_EQ(RProjector::isStretchedProjection(static_cast<RProjector::ProjectionType>(t.type)), t.stretched);
}

TEST(RProjector, PointArrayAndPolygonForms)
{
    RProjector projector(0.1, 1000, 0, 10, RProjector::Logarithmic, RProjector::StretchedMiddle);

    float fx = 100;
    float fy = 5;
    EXPECT_TRUE(projector.project(fx, fy));
    EXPECT_FLOAT_EQ(fx, 2);
    EXPECT_FLOAT_EQ(fy, 0.5);
    EXPECT_TRUE(projector.unproject(fx, fy));
    EXPECT_NEAR(fx, 100, 1e-3);
    EXPECT_NEAR(fy, 5, 1e-5);
    fx = -3;
    fy = 5;
    EXPECT_FALSE(projector.project(fx, fy));
    EXPECT_EQ(fx, -1e10f);
    EXPECT_EQ(fy, -1e10f);

    QPointF point(0, 5);
    EXPECT_FALSE(projector.project(point));
    EXPECT_EQ(point, QPointF(-1e10, -1e10));

    // Arrays and polygons count the points converted; failed polygon points become -1e10.
    QPolygonF polygon({QPointF(10, 0), QPointF(-1, 5), QPointF(1000, 10)});
    EXPECT_EQ(projector.project(polygon), 2);
    EXPECT_EQ(polygon[0], QPointF(1, 0));
    EXPECT_EQ(polygon[1], QPointF(-1e10, -1e10));
    EXPECT_DOUBLE_EQ(polygon[2].x(), 3);
    EXPECT_DOUBLE_EQ(polygon[2].y(), 1);
    EXPECT_EQ(projector.unproject(polygon), 2);
    EXPECT_NEAR(polygon[2].x(), 1000, 1e-9);
    EXPECT_EQ(polygon[1], QPointF(-1e10, -1e10));

    double xs[] = {1, 0, 10};
    double ys[] = {5, 5, 0};
    EXPECT_EQ(projector.project(3, xs, ys), 2);
    EXPECT_EQ(xs[1], -1e10);
    EXPECT_EQ(ys[1], 0.5);
    EXPECT_EQ(projector.unproject(3, xs, ys), 2);
    EXPECT_NEAR(xs[2], 10, 1e-12);

    DPoint points[] = {{100, 10}, {-1, 10}};
    EXPECT_EQ(projector.project(2, points), 1);
    EXPECT_DOUBLE_EQ(points[0].x, 2);
    EXPECT_EQ(points[1].x, -1e10);
    QPointF qpoints[] = {QPointF(1, 0), QPointF(0, 0)};
    EXPECT_EQ(projector.project(2, qpoints), 1);
    float fxs[] = {2, 1};
    float fys[] = {0.5f, 2};
    EXPECT_EQ(projector.unproject(2, fxs, fys), 1);
    EXPECT_NEAR(fxs[0], 100, 1e-3);
    EXPECT_EQ(fxs[1], -1e10f);
}

TEST(RProjector, DomainTestsOfProjectedPoints)
{
    RProjector projector(1, 1000, 0, 10, RProjector::Logarithmic, RProjector::StretchedMiddle);
    double x0, x1, y0, y1;
    projector.projectedDomain(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(x1, 3);
    EXPECT_DOUBLE_EQ(y0, 0);
    EXPECT_DOUBLE_EQ(y1, 1);

    projector.unprojectRect(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, 1);
    EXPECT_NEAR(x1, 1000, 1e-9);
    EXPECT_NEAR(y0, 0, 1e-12);
    EXPECT_NEAR(y1, 10, 1e-9);

    struct
    {
        double x, y;
        bool check;
        bool expected;
    } cases[] = {
        {1, 0.5, true, true},      // 10, 5
        {3.5, 0.5, false, true},   // beyond the x maximum but convertible
        {3.5, 0.5, true, false},
        {-1e10, 0.5, false, false},
        {1, 1.2, false, false},    // tanh argument out of reach
    };
    for (const auto& c : cases) {
        EXPECT_EQ(projector.isProjectedCoord(c.x, c.y, c.check), c.expected) << c.x << " " << c.y;
        EXPECT_EQ(projector.isProjectedCoord(float(c.x), float(c.y), c.check), c.expected) << c.x << " " << c.y;
    }
    EXPECT_TRUE(projector.isInsideDomain(1.0f, 0.0f, 0.0f, 0.1f));
    EXPECT_FALSE(projector.isInsideDomain(1.0f, 0.0f, 0.0f, 0.0f));

    float f0, f1, f2, f3;
    projector.domain(f0, f1, f2, f3);
    EXPECT_EQ(f1, 1000.0f);
    EXPECT_EQ(f3, 10.0f);
}
