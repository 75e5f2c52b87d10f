/*
 * Reads typed fields from a byte array through a cursor, in either byte order, and checks that a
 * failed read changes nothing but the ok state.
 */
#include "util/ByteCursor.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

TEST(ByteCursor, FieldsInEitherByteOrder)
{
    for (bool swapped : { false, true }) {
        FileImage image(swapped);
        image.put<int32_t>(-7).put<uint16_t>(0xBEEF).put<double>(2.5).put<int64_t>(int64_t(1) << 40);
        ByteCursor c(image.b, swapped);
        EXPECT_EQ(c.take<int32_t>(), -7);
        EXPECT_EQ(c.take<uint16_t>(), 0xBEEF);
        EXPECT_EQ(c.take<double>(), 2.5);
        EXPECT_EQ(c.take<int64_t>(), int64_t(1) << 40);
        EXPECT_TRUE(c.ok());
        EXPECT_EQ(c.remaining(), 0);
    }
}

TEST(ByteCursor, ReadsPastTheEndFailAndLeaveThePosition)
{
    const QByteArray bytes("\x01\x02\x03", 3);
    ByteCursor c(bytes);
    uint16_t v = 99;
    EXPECT_TRUE(c.read(v));
    // Two of the three bytes are used, so four more cannot be read; w and the position stay as
    // they were.
    uint32_t w = 42;
    EXPECT_FALSE(c.read(w));
    EXPECT_EQ(w, 42u);
    EXPECT_EQ(c.position(), 2);
    EXPECT_FALSE(c.ok());

    // Zero bytes at the very end are a valid view. In the last case position plus length would
    // exceed INT64_MAX, so the bound must hold without forming that sum.
    struct { int64_t pos; int64_t n; bool viewOk; } cases[] = {
        { 0, 3, true }, { 0, 4, false }, { 3, 0, true }, { 1, -1, false },
        { 0, INT64_MAX, false }, { 2, INT64_MAX - 1, false },
    };
    for (const auto& t : cases) {
        ByteCursor d(bytes);
        ASSERT_TRUE(d.seek(t.pos));
        EXPECT_EQ(d.view(t.n) != nullptr, t.viewOk) << t.pos << " " << t.n;
        EXPECT_EQ(d.ok(), t.viewOk);
    }
    ByteCursor e(bytes);
    EXPECT_FALSE(e.seek(4));
    EXPECT_FALSE(e.seek(-1));
    char out[3];
    EXPECT_FALSE(ByteCursor(nullptr, 10).readBytes(out, 1));
}
