#include "util/BulkAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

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
            for (size_t i = 0; i < bytes; ++i)
                v[i] = static_cast<unsigned char>(i * 7);
            size_t wrong = 0;
            for (size_t i = 0; i < bytes; ++i)
                wrong += v[i] != static_cast<unsigned char>(i * 7);
            EXPECT_EQ(wrong, 0u);
        }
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

// An array that shows elements lying elsewhere writes where they lie until it is sized again, and from then on holds
// elements of its own, leaving the shown ones as they were.
TEST(BulkArray, ShowsElementsWhereTheyLieUntilSizedAgain)
{
    const struct
    {
        const char* what;
        std::function<void(BulkArray<int32_t>&)> size;
        std::vector<int32_t> after;
    } cases[] = {
        {"kept at the size shown", [](BulkArray<int32_t>&) {}, {1, 9, 3, 4}},
        {"grown: the shown elements copied, new ones after", [](BulkArray<int32_t>& a) { a.resize(6); a[4] = 5; a[5] = 6; },
         {1, 9, 3, 4, 5, 6}},
        {"shrunk", [](BulkArray<int32_t>& a) { a.resize(2); }, {1, 9}},
        {"assigned", [](BulkArray<int32_t>& a) { a.assign(3, 7); }, {7, 7, 7}},
        {"swapped with an empty one", [](BulkArray<int32_t>& a) { BulkArray<int32_t>().swap(a); }, {}},
    };
    for (const auto& k : cases) {
        int32_t lying[4] = {1, 2, 3, 4};
        BulkArray<int32_t> a;
        a.show(lying, 4);
        EXPECT_EQ(a.data(), lying) << k.what;
        a[1] = 9;
        EXPECT_EQ(lying[1], 9) << k.what;
        k.size(a);
        EXPECT_EQ(std::vector<int32_t>(a.begin(), a.end()), k.after) << k.what;
        EXPECT_EQ(a.empty(), k.after.empty()) << k.what;
        const bool own = a.data() != lying;
        if (own && !a.empty()) {
            a[0] = -1;
            EXPECT_EQ(lying[0], 1) << k.what;
        }
        EXPECT_EQ(std::vector<int32_t>(lying, lying + 4), std::vector<int32_t>({1, 9, 3, 4})) << k.what;
    }
}
