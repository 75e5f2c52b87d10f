/*
 * Tests a store that takes back large QBitArray rows and hands their buffers out again, along with
 * writing a row's bytes in place. The tests lean on Qt's implicit sharing: a row can be reused
 * while nothing else refers to its buffer, and isDetached and the buffer addresses make that
 * visible. Kept rows outlive a single test, so the fixture empties the store before and after.
 */
#include "collection/AvailabilityRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Enough stations for a row to be kept, and a count that does not fill its last byte.
const int large = static_cast<int>(availabilityrows::keptFrom * 8) + 5;

struct AvailabilityRowsTest : ::testing::Test
{
    void SetUp() override { availabilityrows::releaseKept(); }
    void TearDown() override { availabilityrows::releaseKept(); }
};

// The elements are copies that share their buffers with the arguments, so a caller still holding a
// row keeps it shared.
std::vector<QBitArray> rowsOf(std::initializer_list<QBitArray> rows)
{
    return std::vector<QBitArray>(rows);
}
} // namespace

TEST_F(AvailabilityRowsTest, AKeptRowGoesToTheNextTakeOfItsSizeOnlyWhenItWasUnshared)
{
    struct Case
    {
        const char* what;
        int bits;
        bool shared;
        int taken;
        bool reused;
    };
    const Case cases[] = {
        {"same size", large, false, large, true},
        {"another size", large, false, large + 1, false},
        {"shared with a copy", large, true, large, false},
        {"too small to keep", 100, false, 100, false},
    };
    for (const Case& c : cases) {
        availabilityrows::releaseKept();
        QBitArray row(c.bits, true);
        const char* bytes = row.bits();
        const QBitArray copy = c.shared ? row : QBitArray();
        std::vector<QBitArray> rows = rowsOf({row});
        // Without this, row and the vector would share the buffer, and the cases meant to be
        // unshared would not be.
        row = QBitArray();
        availabilityrows::keep(rows);
        EXPECT_TRUE(rows.empty()) << c.what;
        const bool kept = availabilityrows::keptBytes() > 0;
        EXPECT_EQ(kept, c.bits == large && !c.shared) << c.what;
        QBitArray taken = availabilityrows::take(c.taken);
        EXPECT_EQ(taken.size(), c.taken) << c.what;
        if (c.reused)
            EXPECT_EQ(taken.bits(), bytes) << c.what;
        // A kept row keeps its bits, a new one has none.
        EXPECT_EQ(taken.count(true), c.reused ? c.bits : 0) << c.what;
        EXPECT_TRUE(taken.isDetached()) << c.what;
    }
}

TEST_F(AvailabilityRowsTest, BytesAreWrittenInPlaceWithoutTouchingACopy)
{
    // before shares the buffer of row until bytesOf is called; the writes below must not reach it.
    QBitArray row = availabilityrows::take(13);
    const QBitArray before = row;
    char* bytes = availabilityrows::bytesOf(row);
    bytes[0] = static_cast<char>(0x81);
    // Bits past the size in the last byte are written too, and cleared as a row made from bytes has them.
    bytes[1] = static_cast<char>(0xFF);
    availabilityrows::clearPadding(row);
    EXPECT_EQ(row, QBitArray::fromBits("\x81\xFF", 13));
    // 0x81 has two bits set, and 0xFF cut to 13 - 8 = 5 bits gives five more.
    EXPECT_EQ(row.count(true), 7);
    EXPECT_EQ(before.count(true), 0);
    // A size that fills its last byte has no padding, so nothing may be cleared here.
    QBitArray whole = availabilityrows::take(16);
    whole.fill(true);
    availabilityrows::clearPadding(whole);
    EXPECT_EQ(whole.count(true), 16);
}

TEST_F(AvailabilityRowsTest, KeptRowsStayWithinTheLimit)
{
    const int bits = static_cast<int>(availabilityrows::keptLimit / 3 * 8);
    for (int i = 0; i < 5; ++i) {
        std::vector<QBitArray> rows = rowsOf({QBitArray(bits + i)});
        availabilityrows::keep(rows);
        EXPECT_LE(availabilityrows::keptBytes(), availabilityrows::keptLimit);
    }
    // This bound and the one after the take pin the number down to two rows of about a third each.
    EXPECT_GE(availabilityrows::keptBytes(), 2 * availabilityrows::keptLimit / 3);
    // The newest are kept, the oldest went.
    EXPECT_EQ(availabilityrows::take(bits + 4).count(false), bits + 4);
    // A new row would be all clear too; the fall in keptBytes is what shows that the newest one
    // was there to take.
    EXPECT_LT(availabilityrows::keptBytes(), 2 * availabilityrows::keptLimit / 3);
    availabilityrows::releaseKept();
    EXPECT_EQ(availabilityrows::keptBytes(), 0u);
}
