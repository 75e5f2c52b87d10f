#include "datawindows/RField.h"

#include "collection/QEL.h"

#include <gtest/gtest.h>

TEST(RField, CopiesAreDeepAndTheReadersReadNothingYet)
{
    RField field;
    field.setVarNames("Longitude", "Latitude", "Temperature");
    ASSERT_TRUE(field.setPoints({0, 1, 2}, {0, 1, 2}, {5, 6, 7}));
    RField copy(field);
    ASSERT_TRUE(field.setPoints({9}, {9}, {9}));
    EXPECT_EQ(copy.pointCount(), 3);
    EXPECT_EQ(copy.zValues()[2], 7);
    EXPECT_EQ(copy.zVarName(), "Temperature");
    EXPECT_FALSE(copy.readData("/nonexistent/base"));
    EXPECT_FALSE(copy.readLayout("/nonexistent/base"));
    EXPECT_FALSE(copy.readGrid("/nonexistent/base"));
    double deviation = 0, quality = 0;
    int count = 5;
    EXPECT_EQ(copy.estimateValue(1, 1, 1, 1, deviation, quality, count), QEL::missDOUBLE);
    EXPECT_EQ(count, 0);
}

TEST(RField, ClosePointWithinTheSearchBox)
{
    const double m = QEL::missDOUBLE;
    RField field;
    ASSERT_TRUE(field.setPoints({0, 1, 1.2, 5, 0.9}, {0, 0, 0.1, 5, 0}, {1, 2, 3, 4, m}));
    const struct
    {
        double x, y, dx, dy;
        int expected;
    } cases[] = {
        {0.1, 0.0, 0.5, 0.5, 0},  {1.05, 0.02, 0.5, 0.5, 1}, // 0.9 is nearer but has no value
        {1.15, 0.1, 0.5, 0.5, 2}, {3, 3, 0.5, 0.5, -1},      {3, 3, 2.5, 2.5, 3}, {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field.findClosePoint(c.x, c.y, c.dx, c.dy), c.expected) << c.x << " " << c.y;
    EXPECT_EQ(RField().findClosePoint(0, 0, 1, 1), -1);
}
