/*
 * Checks how range texts become input values and how an indexer walks through their combinations.
 * A text holds one value or start:step:end, and setInputVarProperties returns the number of values
 * it yields. firstInputValues then starts a walk that nextInputValues, or nextIndex with
 * currentInputValues, carries on until null or false. Counts that do not fit an int are expected
 * to come back negative instead of wrapped.
 */
#include "dialogs/calculator/OCIndexer.h"

#include "util/NumericRanges.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<double> walk(OCIndexer& indexer, int position)
{
    std::vector<double> values;
    for (const double* v = indexer.firstInputValues(); v; v = indexer.nextInputValues())
        values.push_back(v[position]);
    return values;
}

TEST(OCIndexer, ParsesValuesAndRanges)
{
    // count is what setInputVarProperties must return, and values is what a walk must then
    // deliver. The count is (end - start) / step + 1 with the fraction cut off: "0:0.3:1" gives
    // 4.33, so 4 values, while "5:1:3" gives -2 + 1 = -1.
    struct Case
    {
        const char* text;
        int count;
        std::vector<double> values;
    } cases[] = {
        {"7", 1, {7}},
        {"1:2", 1, {1}},
        {"1:2:3:4", 1, {1}},
        {"1:", 1, {1}},
        {" 2.5 ", 1, {2.5}},
        {"", 0, {}},
        {":", 0, {}},
        {"1,5", 0, {}},
        {"1:x:3", 0, {}},
        {"0:0.25:1", 5, {0, 0.25, 0.5, 0.75, 1}},
        {"0:0.3:1", 4, {0, 0.3, 0.6, 0.8999999999999999}},
        // (0.3 - 0) / 0.1 + 1 is 3.9999999999999996, truncated.
        {"0:0.1:0.3", 3, {0, 0.1, 0.2}},
        {"10:-2:0", 6, {10, 8, 6, 4, 2, 0}},
        {"5:-1:1", 5, {5, 4, 3, 2, 1}},
        {"-5:1:-1", 5, {-5, -4, -3, -2, -1}},
        {"0:1:-1", 0, {}},
        {"5:1:3", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OCIndexer indexer(1);
        EXPECT_EQ(indexer.setInputVarProperties(0, QString::fromLatin1(c.text)), c.count);
        // Zero or negative counts leave nothing to walk, so the case ends with the returned count.
        if (c.count < 1)
            continue;
        EXPECT_EQ(indexer.size(), c.count);
        const std::vector<double> values = walk(indexer, 0);
        ASSERT_EQ(values.size(), c.values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.values[i]) << i;
    }

    // A lone value acts as a range whose start and end are equal, with step 1.
    OCIndexer single(1);
    single.setInputVarProperties(0, QStringLiteral("7"));
    EXPECT_EQ(single.start(0), 7);
    EXPECT_EQ(single.step(0), 1);
    EXPECT_EQ(single.end(0), 7);
}

TEST(OCIndexer, CountsOutsideTheIntRangeAreNegative)
{
    // Zero steps divide to infinity, or to NaN for "5:0:5"; the other texts give quotients far
    // beyond an int.
    for (const char* text : {"0:0:5", "5:0:5", "0:1:1e300", "0:-0:-1", "0:1e-300:1", "-1e300:1:1e300"}) {
        OCIndexer indexer(1);
        EXPECT_LT(indexer.setInputVarProperties(0, QString::fromLatin1(text)), 0) << text;
    }
    // The limit applies after adding 1: 2147483646 + 1 is the largest int, and one more gives -1.
    // Downwards, -2147483649 + 1 is still the smallest int.
    EXPECT_EQ(rangeValueCount(0, 1, 2147483646), 2147483647);
    EXPECT_EQ(rangeValueCount(0, 1, 2147483647), -1);
    EXPECT_EQ(rangeValueCount(0, -1, 2147483648.0), -2147483647);
    EXPECT_EQ(rangeValueCount(0, 1, -2147483649.0), -2147483648);
    EXPECT_EQ(rangeValueCount(0, 1, -2147483650.0), -1);
    // 999,999.9999999999 + 1 is truncated.
    EXPECT_EQ(rangeValueCount(30, 0.00001, 40), 1000000);
}

TEST(OCIndexer, FirstPositionVariesFastest)
{
    OCIndexer indexer(2);
    ASSERT_EQ(indexer.setInputVarProperties(0, QStringLiteral("0:1:2")), 3);
    ASSERT_EQ(indexer.setInputVarProperties(1, QStringLiteral("0:10:10")), 2);
    ASSERT_EQ(indexer.size(), 6);
    std::vector<std::pair<int, int>> visited;
    ASSERT_NE(indexer.firstInputValues(), nullptr);
    visited.emplace_back(indexer.index(0), indexer.index(1));
    int steps = 0;
    // Six combinations allow five successful steps after the first; the sixth call returns false.
    while (indexer.nextIndex()) {
        ++steps;
        ASSERT_NE(indexer.currentInputValues(), nullptr);
        visited.emplace_back(indexer.index(0), indexer.index(1));
    }
    EXPECT_EQ(steps, 5);
    const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(indexer.currentInputValues(), nullptr);

    // Starting again makes the indexer usable after it has run off the end.
    indexer.firstInputValues();
    // Incrementing position 1 goes straight to its next value without visiting 1 and 2 of position
    // 0.
    EXPECT_TRUE(indexer.incrementIndex(1));
    EXPECT_EQ(indexer.index(0), 0);
    EXPECT_EQ(indexer.index(1), 1);
    ASSERT_NE(indexer.currentInputValues(), nullptr);
    // The separator follows each value, the last one included.
    EXPECT_EQ(indexer.currentInputValuesAsString(QStringLiteral("|")), QStringLiteral("0|10|"));
    EXPECT_FALSE(indexer.incrementIndex(1));
}

TEST(OCIndexer, NoInputsAndOverflowingProducts)
{
    OCIndexer none(0);
    // An empty product is 1: without inputs there is one combination, holding no values.
    EXPECT_EQ(none.size(), 1);
    EXPECT_NE(none.firstInputValues(), nullptr);
    EXPECT_EQ(none.currentInputValuesAsString(QStringLiteral("\t")), QString());
    EXPECT_FALSE(none.nextIndex());

    // 65,536 x 65,537 would wrap to 65,536 in 32 bits.
    OCIndexer big(2);
    ASSERT_EQ(big.setInputVarProperties(0, QStringLiteral("1:1:65536")), 65536);
    ASSERT_EQ(big.setInputVarProperties(1, QStringLiteral("1:1:65537")), 65537);
    EXPECT_EQ(big.size(), -1);

    OCIndexer three(3);
    for (int k = 0; k < 3; ++k)
        three.setInputVarProperties(k, QStringLiteral("0:1:999"));
    // 1000 x 1000 x 1000 still fits an int, so the exact product is expected.
    EXPECT_EQ(three.size(), 1000000000);
}

TEST(OCIndexer, ValueTextHasNineSignificantDigits)
{
    OCIndexer indexer(3);
    indexer.setInputVarProperties(0, QStringLiteral("0.1:0.2:0.5"));
    indexer.setInputVarProperties(1, QStringLiteral("1e10"));
    indexer.setInputVarProperties(2, QStringLiteral("-2.0000000001"));
    indexer.firstInputValues();
    // Moves position 0 from 0.1 to its second value, whose binary error near 0.3 vanishes at nine
    // digits. 1e10 needs eleven digits and so turns to exponent form.
    indexer.nextIndex();
    indexer.currentInputValues();
    EXPECT_EQ(indexer.currentInputValuesAsString(QStringLiteral("\t")), QStringLiteral("0.3\t1e+10\t-2\t"));
}

} // namespace
