#include "util/BulkAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace {
constexpr size_t large = bulkmemory::keptFrom / sizeof(int32_t) * 4;

// Each case starts with nothing kept.
struct BulkAllocatorTest : ::testing::Test
{
    void SetUp() override { bulkmemory::releaseKept(); }
    void TearDown() override { bulkmemory::releaseKept(); }
};
} // namespace

TEST_F(BulkAllocatorTest, ALargeBlockGivenBackServesTheNextArrayOfAboutItsSize)
{
    struct Case
    {
        const char* what;
        size_t second;
        bool reused;
    };
    const Case cases[] = {
        {"the same size", large, true},
        {"a little smaller", large - large / 10, true},
        {"a little larger", large + 1, false},
        {"far smaller", large / 2, false},
        {"small enough for the heap", 16, false},
    };
    for (const Case& c : cases) {
        bulkmemory::releaseKept();
        const int32_t* first = nullptr;
        {
            BulkVector<int32_t> v(large);
            first = v.data();
        }
        EXPECT_EQ(bulkmemory::keptBytes(), large * sizeof(int32_t)) << c.what;
        BulkVector<int32_t> w(c.second);
        EXPECT_EQ(w.data() == first, c.reused) << c.what;
        EXPECT_EQ(bulkmemory::keptBytes(), c.reused ? 0 : large * sizeof(int32_t)) << c.what;
    }
}

TEST_F(BulkAllocatorTest, SmallArraysAreNotKeptAndTheKeptBytesStayBounded)
{
    { BulkVector<char> small(bulkmemory::keptFrom - 1); }
    EXPECT_EQ(bulkmemory::keptBytes(), 0u);
    { BulkVector<char> tooLarge(bulkmemory::keptLimit + 1); }
    EXPECT_EQ(bulkmemory::keptBytes(), 0u);
    // Blocks given back beyond the limit push out the oldest.
    const size_t quarter = bulkmemory::keptLimit / 4;
    for (int i = 0; i < 6; ++i) {
        BulkVector<char> v(quarter + static_cast<size_t>(i));
        (void)v;
    }
    EXPECT_LE(bulkmemory::keptBytes(), bulkmemory::keptLimit);
    EXPECT_GE(bulkmemory::keptBytes(), 3 * quarter);
    bulkmemory::releaseKept();
    EXPECT_EQ(bulkmemory::keptBytes(), 0u);
}

TEST_F(BulkAllocatorTest, ArraysInRecycledBlocksKeepWhatIsWrittenAndGrowWhole)
{
    // A recycled block holds the last array's values; an array sized over it and then filled shows only its own.
    {
        BulkVector<int32_t> old(large);
        std::fill(old.begin(), old.end(), -1);
    }
    BulkVector<int32_t> v(large);
    std::iota(v.begin(), v.end(), 0);
    v.push_back(7);
    ASSERT_EQ(v.size(), large + 1);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[large - 1], static_cast<int32_t>(large - 1));
    EXPECT_EQ(v.back(), 7);
    BulkVector<int32_t> copy(v);
    EXPECT_EQ(copy, v);
    BulkVector<uint16_t> filled(large, 0xABCD);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), 0xABCD), static_cast<std::ptrdiff_t>(large));
}
