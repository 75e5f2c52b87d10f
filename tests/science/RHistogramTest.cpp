#include "science/RHistogram.h"

#include <gtest/gtest.h>

TEST(RHistogram, CountsMinMax)
{
    RHistogram empty;
    double lo = 0;
    double hi = 0;
    EXPECT_EQ(empty.countsMinMax(lo, hi), 0);
    EXPECT_EQ(lo, 1e10);
    EXPECT_EQ(hi, -1e10);

    RHistogram h;
    h.binCount = 4;
    h.start = 0;
    h.binWidth = 2.5;
    h.counts = {3, 0, 7, 1};
    EXPECT_EQ(h.countsMinMax(lo, hi), 4);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 7);
}
