#include "import/RCoreMetaData.h"

#include <gtest/gtest.h>

namespace {

constexpr double miss = -1e10;

TEST(RCoreMetaData, GregorianDayAddsTheDayFractionOnlyWithHourAndMinute)
{
    // 1 January 2000 is Gregorian day 730120.
    const struct
    {
        double year, month, day, hour, minute, second;
        double expected;
        bool hasTime;
    } cases[] = {
        {2000, 1, 1, 12, 0, 0, 730120.5, true},
        {2000, 1, 1, 6, 30, 36, 730120 + (6 + 30 / 60.0 + 36 / 3600.0) / 24, true},
        {2000, 1, 1, 6, 30, miss, 730120 + 6.5 / 24, true},
        {2000, 1, 1, 6, miss, 0, 730120, false},
        {2000, 1, 1, miss, 30, 0, 730120, false},
        {2000, 3, 1, miss, miss, miss, 730180, false},
        {miss, 1, 1, 12, 0, 0, miss, false},
        {2000, miss, 1, 12, 0, 0, miss, false},
        {2000, 1, miss, 12, 0, 0, miss, false},
    };
    for (const auto& c : cases) {
        RCoreMetaData core;
        core.year = c.year;
        core.month = c.month;
        core.day = c.day;
        core.hour = c.hour;
        core.minute = c.minute;
        core.second = c.second;
        bool hasTime = !c.hasTime;
        EXPECT_NEAR(core.gregorianDay(&hasTime), c.expected, 1e-9) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(hasTime, c.hasTime) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
        EXPECT_NEAR(core.gregorianDay(), c.expected, 1e-9);
    }
}

} // namespace
