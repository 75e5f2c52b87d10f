#include "gobjects/RColorBar.h"

#include "../drawing/LabelFonts.h"
#include "../drawing/PostscriptBody.h"
#include "drawing/RWindow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(RColorBar, StandsBesideThePlotAreaAndDrawsItsScale)
{
    labelRenderer();
    QImage image(900, 700, QImage::Format_ARGB32);
    RWindow window(nullptr, 0, 1, 10, 3, 0, 1, 8, 4, &image);
    window.colorScale.setZRange(0, 50);
    struct Case
    {
        int position;
        bool horizontal;
        bool beside;
    } cases[] = {{1, false, true}, {2, true, false}, {3, false, true}, {4, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        RColorBar bar(&window, c.position, false);
        EXPECT_EQ(bar.isHorizontal(), c.horizontal);
        if (c.beside) {
            EXPECT_EQ(bar.yLength, 8);
            EXPECT_EQ(bar.yOffset, 4);
            EXPECT_TRUE(bar.xOffset >= 13 || bar.xOffset + bar.xLength <= 3);
        } else {
            EXPECT_EQ(bar.xLength, 10);
            EXPECT_TRUE(bar.yOffset >= 12 || bar.yOffset + bar.yLength <= 4);
        }
    }
    RColorBar bar(&window, 1, false);
    PostscriptBody document;
    QPainter painter(&image);
    bar.draw(&painter, &document.ps, 10, 0, 1e10);
    bar.drawTitle(&painter, &document.ps, "Count", 12, 0);
    painter.end();
    const QByteArray body = document.body();
    EXPECT_TRUE(body.contains("ShadedField"));
    EXPECT_TRUE(body.contains("(50)"));
    EXPECT_TRUE(body.contains("(Count)"));
}
