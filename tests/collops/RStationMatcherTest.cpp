#include "collops/RSampleMatcher.h"

#include "util/RConfig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

constexpr double miss = -1e10;

TEST(RSampleMatcher, ToleranceGrowsLinearlyAboveTheLowerBound)
{
    const struct
    {
        double lowerBound, offset, factor, z, expected;
    } cases[] = {
        {2.0, 0.0, 0.01, 0, 2},   {2.0, 0.0, 0.01, 500, 5},  {2.0, 0.0, 0.01, -500, 5},   {2.0, 0.0, 0.01, 200, 2},
        {0.5, 1.0, 0.02, 100, 3}, {0.5, -4.0, 0.01, 100, 3}, {0.5, -1.0, 0.01, 100, 0.5}, {0.0, 0.0, 0.0, 1000, 0.0},
    };
    for (const auto& c : cases) {
        RSampleMatcher m;
        m.setProperties(true, c.lowerBound, c.offset, c.factor);
        EXPECT_DOUBLE_EQ(m.tolerance(c.z), c.expected)
            << c.lowerBound << " " << c.offset << " " << c.factor << " z " << c.z;
    }
}

TEST(RSampleMatcher, SampleIdIsTheFirstWithinTheToleranceNotTheClosest)
{
    const RSampleMatcher m;
    const double values[] = {97, 99, 101};
    EXPECT_EQ(m.sampleID(100, values, 3), 1);

    const double deep[] = {miss, 480, 497, 503};
    const struct
    {
        double z;
        const double* values;
        int count;
        int expected;
    } cases[] = {
        {100, values, 1, -1}, // 97 is 3 away, the tolerance 2
        {98, values, 3, 0}, // 97 and 99 both 1 away: the first
        {102, values, 3, 2}, //
        {95, values, 3, -1}, // 97 exactly 2 away: not smaller than the tolerance
        {100, values, 0, -1}, //
        {100, values, -3, -1}, //
        {100, nullptr, 3, -1}, //
        {500, deep, 4, 2}, // tolerance 5: 497
        {miss, deep, 4, -1}, // a missing Z matches nothing, not even the missing value
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.sampleID(c.z, c.values, c.count), c.expected) << "z " << c.z << " count " << c.count;
}

TEST(RSampleMatcher, RangeAndPercentGiveFactorAndLowerBound)
{
    RSampleMatcher m;
    m.setProperties(-500.0, 1.0, false);
    bool add = true;
    double lowerBound = 0, offset = 1, factor = 0;
    m.properties(add, lowerBound, offset, factor);
    EXPECT_FALSE(add);
    EXPECT_DOUBLE_EQ(factor, 0.01);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_DOUBLE_EQ(lowerBound, 0.25);
}

TEST(RSampleMatcher, SettingsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/settings";
    {
        RConfig other(path, nullptr, QStringLiteral("Other"));
        other.setEntry(QStringLiteral("Key"), QStringLiteral("kept"));
    }
    RSampleMatcher fresh(path);
    bool add = false;
    double lowerBound = 0, offset = 1, factor = 0;
    fresh.properties(add, lowerBound, offset, factor);
    EXPECT_TRUE(add);
    EXPECT_DOUBLE_EQ(lowerBound, 2.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_DOUBLE_EQ(factor, 0.01);

    RSampleMatcher m;
    m.setProperties(false, 0.125, -1.5, 0.0123456789);
    ASSERT_TRUE(m.save(path));
    {
        RConfig config(path, nullptr, QStringLiteral("Sample Matcher"));
        EXPECT_EQ(config.getEntry("AddNonMatchingSamples"), "0");
        EXPECT_EQ(config.getEntry("ToleranceLowerBound"), "0.125");
        EXPECT_EQ(config.getEntry("ToleranceOffset"), "-1.5");
        EXPECT_EQ(config.getEntry("ToleranceFactor"), "0.0123457");
        config.setGroup(QStringLiteral("Other"));
        EXPECT_EQ(config.getEntry("Key"), "kept");
    }
    RSampleMatcher back(path);
    back.properties(add, lowerBound, offset, factor);
    EXPECT_FALSE(add);
    EXPECT_DOUBLE_EQ(lowerBound, 0.125);
    EXPECT_DOUBLE_EQ(offset, -1.5);
    EXPECT_DOUBLE_EQ(factor, 0.0123457);

    // Keys missing from an existing group keep their defaults; any non-zero flag is true.
    {
        RConfig config(path, nullptr, QStringLiteral("Sample Matcher"));
        config.clearGroup();
        config.setEntry(QStringLiteral("AddNonMatchingSamples"), 7);
        config.setEntry(QStringLiteral("ToleranceFactor"), 0.5);
    }
    back.setProperties(false, 9, 9, 9);
    back.load(path);
    back.properties(add, lowerBound, offset, factor);
    EXPECT_TRUE(add);
    EXPECT_DOUBLE_EQ(lowerBound, 2.0);
    EXPECT_DOUBLE_EQ(offset, 0.0);
    EXPECT_DOUBLE_EQ(factor, 0.5);
}

} // namespace
