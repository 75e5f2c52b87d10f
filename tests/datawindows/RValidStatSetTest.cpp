#include "datawindows/RValidStatSet.h"

#include <gtest/gtest.h>

TEST(RValidStatSet, PositionsIdsAndSampleCounts)
{
    RValidStatSet set;
    EXPECT_EQ(set.size(), 0);
    EXPECT_EQ(set.stationId(0), -1);
    EXPECT_EQ(set.sampleCount(-1), 0);

    set.append(7, 12);
    set.append(3, 0);
    set.append(9, 30);
    const struct
    {
        int index;
        int id;
        int samples;
    } cases[] = {{0, 7, 12}, {1, 3, 0}, {2, 9, 30}, {3, -1, 0}, {-1, -1, 42}};
    for (const auto& c : cases) {
        EXPECT_EQ(set.stationId(c.index), c.id) << c.index;
        EXPECT_EQ(set.sampleCount(c.index), c.samples) << c.index;
    }
    EXPECT_EQ(set.stationIds(), QVector<int>({7, 3, 9}));
    set.clear();
    EXPECT_EQ(set.size(), 0);
    EXPECT_EQ(set.sampleCount(-1), 0);
}
