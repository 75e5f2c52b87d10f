#include "drawing/RTextAlign.h"
#include "drawing/RTextRenderer.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(RTextAlign, CodesFromIndexesAndDirections)
{
    RTextAlign align;
    EXPECT_EQ(align.alignment(), RTextAlign::CenterCenter);
    const int expected[3][3] = {{5, 8, 6}, {1, 0, 2}, {3, 7, 4}};
    for (int h = 0; h < 3; ++h) {
        for (int v = 0; v < 3; ++v) {
            RTextAlign a(expected[h][v] == 0 ? RTextAlign::LeftTop : RTextAlign::CenterCenter);
            EXPECT_TRUE(a.setAlign(h, v));
            EXPECT_EQ(a.alignment(), expected[h][v]);
            EXPECT_FALSE(a.setAlign(h, v));
        }
    }
    RTextAlign rightTop(RTextAlign::RightTop);
    EXPECT_FALSE(rightTop.setAlign(3, 0));
    EXPECT_FALSE(rightTop.setAlign(0, -1));
    EXPECT_EQ(rightTop.alignment(), RTextAlign::RightTop);

    // A label east of its anchor is left-aligned and centred, one north of it centred above it.
    struct
    {
        QPoint p, q;
        int code;
    } cases[] = {
        {{10, 10}, {20, 10}, 8}, {{10, 10}, {20, 0}, 6}, {{10, 10}, {10, 0}, 2}, {{10, 10}, {0, 0}, 4},
        {{10, 10}, {0, 10}, 7},  {{10, 10}, {0, 20}, 3}, {{10, 10}, {10, 20}, 1}, {{10, 10}, {20, 20}, 5},
        {{10, 10}, {10, 10}, 8}, {{10, 10}, {20, 6}, 8}, {{10, 10}, {20, 5}, 6},  {{10, 10}, {20, 15}, 5},
        {{10, 10}, {20, 14}, 8}, {{0, 0}, {20, 0}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RTextAlign(c.p, c.q).alignment(), c.code) << c.q.x() << "," << c.q.y();
}

TEST(RTextAlign, OffsetsAndGaps)
{
    const double offsets[10][2]
        = {{-0.5, 0.5}, {-0.5, 1}, {-0.5, 0}, {-1, 1}, {-1, 0}, {0, 1}, {0, 0}, {-1, 0.5}, {0, 0.5}, {-0.5, 0.5}};
    const double xs[10] = {5, 5, 5, 3, 3, 7, 7, 3, 7, 5};
    const double ys[10] = {5, 3, 7, 5, 5, 5, 5, 5, 5, 5};
    for (int code = 0; code <= 9; ++code) {
        const RTextAlign align(static_cast<RTextAlign::TA>(code));
        DRAWLABELINFO info;
        align.setLabelOffset(&info);
        EXPECT_EQ(info.offsetX, offsets[code][0]) << code;
        EXPECT_EQ(info.offsetY, offsets[code][1]) << code;
        EXPECT_EQ(align.adjustedLabelXPos(5, 2), xs[code]) << code;
        EXPECT_EQ(align.adjustedLabelYPos(5, 2), ys[code]) << code;
    }
}

TEST(RTextAlign, AlignmentChoices)
{
    const int horizontal[10] = {1, 1, 1, 2, 2, 0, 0, 2, 0, 1};
    const int vertical[10] = {1, 0, 2, 0, 2, 0, 2, 1, 1, 1};
    QComboBox h;
    QComboBox v;
    for (int code = 0; code <= 9; ++code) {
        const RTextAlign align(static_cast<RTextAlign::TA>(code));
        align.setupHAlignCB(&h);
        align.setupVAlignCB(&v);
        EXPECT_EQ(h.count(), 3);
        EXPECT_EQ(h.currentIndex(), horizontal[code]) << code;
        EXPECT_EQ(v.currentIndex(), vertical[code]) << code;
    }
    EXPECT_EQ(h.itemText(0), "left");
    EXPECT_EQ(h.itemText(1), "center");
    EXPECT_EQ(h.itemText(2), "right");
    EXPECT_EQ(v.itemText(0), "top");
    EXPECT_EQ(v.itemText(1), "center");
    EXPECT_EQ(v.itemText(2), "bottom");
}
