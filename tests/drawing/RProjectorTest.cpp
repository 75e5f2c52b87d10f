#include "drawing/RProjector.h"

#include <gtest/gtest.h>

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
