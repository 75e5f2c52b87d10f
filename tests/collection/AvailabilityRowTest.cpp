/*
 * Tests a row of one bit per station: its byte layout and filling first, then comparison and
 * moving. The layout cases set the listed stations, compare whole bytes as well as single bits,
 * and clear them again, so a bit landing in the wrong place shows up either way.
 */
#include "collection/AvailabilityRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Station 8 j + k is bit k of byte j, as the inventory file holds the rows; the bits past the size stay clear.
TEST(AvailabilityRow, BitsLieAsTheFileHoldsThem)
{
    const struct
    {
        const char* what;
        int size;
        std::vector<int> set;
        // Stations 8 and 13 are bits 0 and 5 of the second byte: 0x01 + 0x20 = 0x21.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"first and last of a byte", 8, {0, 7}, {0x81}},
        {"across two bytes", 14, {0, 7, 8, 13}, {0x81, 0x21}},
        {"one bit", 1, {0}, {0x01}},
        {"none", 9, {}, {0x00, 0x00}},
    };
    for (const auto& k : cases) {
        AvailabilityRow row;
        row.fill(false, k.size);
        for (const int s : k.set)
            row.setBit(s, true);
        ASSERT_EQ(row.size(), k.size) << k.what;
        EXPECT_EQ(std::vector<uint8_t>(row.bits(), row.bits() + row.byteCount()), k.bytes) << k.what;
        for (int s = 0; s < k.size; ++s) {
            const bool on = std::find(k.set.begin(), k.set.end(), s) != k.set.end();
            EXPECT_EQ(row.testBit(s), on) << k.what << ", station " << s;
        }
        for (const int s : k.set)
            row.setBit(s, false);
        EXPECT_EQ(std::vector<uint8_t>(row.bits(), row.bits() + row.byteCount()),
                  std::vector<uint8_t>(k.bytes.size(), 0))
            << k.what;
    }
    // 13 stations use five bits of the second byte, hence 0x1F; filling without a size afterwards
    // keeps the 13.
    AvailabilityRow all;
    all.fill(true, 13);
    EXPECT_EQ(std::vector<uint8_t>(all.bits(), all.bits() + all.byteCount()), std::vector<uint8_t>({0xFF, 0x1F}));
    all.fill(false);
    EXPECT_EQ(all.size(), 13);
    EXPECT_EQ(std::vector<uint8_t>(all.bits(), all.bits() + all.byteCount()), std::vector<uint8_t>({0, 0}));
}

// Rows compare by their bits and size; a moved row keeps its bytes, filled to another size it takes new ones.
TEST(AvailabilityRow, RowsCompareByTheirBitsAndKeepThemWhenMoved)
{
    AvailabilityRow row;
    row.fill(false, 3);
    row.setBit(0, true);
    row.setBit(2, true);
    AvailabilityRow own;
    // The same bits 0 and 2 reached the other way, from a full row with bit 1 cleared.
    own.fill(true, 3);
    own.setBit(1, false);
    EXPECT_TRUE(row == own);
    own.setBit(2, false);
    EXPECT_TRUE(row != own);
    AvailabilityRow longer;
    longer.fill(true, 4);
    EXPECT_TRUE(row != longer);

    // Noted before the move: the same address afterwards shows that the buffer was handed over and
    // not copied.
    const uint8_t* bytes = row.bits();
    AvailabilityRow moved(std::move(row));
    EXPECT_EQ(row.size(), 0);
    EXPECT_EQ(moved.bits(), bytes);
    EXPECT_EQ(moved.bits()[0], 0x05);

    // 20 stations need three bytes, the last holding 20 - 16 = 4 bits: 0x0F.
    moved.fill(true, 20);
    EXPECT_EQ(moved.byteCount(), 3u);
    EXPECT_TRUE(moved.testBit(19));
    EXPECT_EQ(moved.bits()[2], 0x0F);
}
