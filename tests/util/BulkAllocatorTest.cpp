/*
 * Checks how large blocks freed by one BulkVector are kept and handed to the next. The tests watch
 * this from outside, through data pointers that come back equal and through keptBytes(), which
 * counts blocks at rest and not those in use. Kept blocks outlive the arrays, so the fixture
 * empties the store around each test, and loops that need a fresh start empty it again.
 */
#include "util/BulkAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

namespace {
// Counted in elements, not bytes: this many int32_t fill about four times keptFrom bytes, so even
// half of them is still of a size that is kept.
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
    // A kept block serves a request only if it is big enough and not far too big: nine tenths of
    // it is accepted, half of it or one element more is not.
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
        // A reused block leaves the store while w holds it, so the count falls to 0.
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
    // Each array is one byte larger than the last, so no kept block can serve it and six separate
    // blocks come back. Any four of them exceed the limit by a few bytes, which leaves the newest
    // three.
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
    // This outgrows the initial size; the checks at both ends show that the old values moved
    // along.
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

TEST_F(BulkAllocatorTest, BlocksOfLargePagesHoldEveryByteAndAreKeptAsOthers)
{
    // Around the size where blocks are mapped on their own, and where their last large page is or is not taken whole.
    constexpr size_t mb = size_t(1) << 20;
    const size_t sizes[] = {2 * mb - 64, 2 * mb, 2 * mb + 1, 2 * mb + 700 * 1024, 4000000, 4 * mb, 6 * mb + 3};
    for (const size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        bulkmemory::releaseKept();
        const unsigned char* first = nullptr;
        {
            BulkVector<unsigned char> v(bytes);
            first = v.data();
            EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % bulkmemory::alignment, 0u);
            // As 7 is odd, i * 7 cut to a byte takes all 256 values before it repeats.
            for (size_t i = 0; i < bytes; ++i)
                v[i] = static_cast<unsigned char>(i * 7);
            size_t wrong = 0;
            for (size_t i = 0; i < bytes; ++i)
                wrong += v[i] != static_cast<unsigned char>(i * 7);
            EXPECT_EQ(wrong, 0u);
        }
        // The count is of the bytes asked for, not of a size rounded up to pages.
        EXPECT_EQ(bulkmemory::keptBytes(), bytes);
        BulkVector<unsigned char> again(bytes);
        EXPECT_EQ(again.data(), first);
        again.back() = 1;
    }
}

TEST_F(BulkAllocatorTest, KeptSizedArraysStartOnACacheLineFromTheHeapAndFromMappings)
{
    // The files read into these arrays place them on cache lines; the kernel copies fast only between alike places.
    const size_t sizes[] = {bulkmemory::keptFrom, bulkmemory::keptFrom + 8, 1000000, size_t(2) << 20, 4000000};
    for (const size_t bytes : sizes) {
        std::vector<BulkVector<int16_t>> arrays;
        // Three arrays live at once, so one lucky address cannot pass for alignment.
        for (int i = 0; i < 3; ++i) {
            arrays.emplace_back(bytes / sizeof(int16_t));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(arrays.back().data()) % bulkmemory::alignment, 0u) << bytes;
        }
        arrays.clear();
        // Recycled blocks as well.
        BulkVector<int16_t> again(bytes / sizeof(int16_t));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(again.data()) % bulkmemory::alignment, 0u) << bytes;
    }
}
