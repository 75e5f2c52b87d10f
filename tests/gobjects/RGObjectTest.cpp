#include "TestGObjects.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// A page at 10 pixels per cm whose plot rectangle is (0, 590) to (297, 800).
struct Page
{
    Page() : window(nullptr, 210, 800) { }
    RWindow window;
};
} // namespace

TEST(RGObject, NewObjectsHoldNothing)
{
    Page page;
    PickObject object(&page.window, QRect(10, 10, 5, 5), false, true);
    EXPECT_EQ(object.window, &page.window);
    EXPECT_FALSE(object.postData);
    EXPECT_FALSE(object.clipping);
    EXPECT_TRUE(object.dragging);
    EXPECT_FALSE(object.automatic);
    EXPECT_FALSE(object.painted);
    EXPECT_TRUE(object.boundingRect.isNull());
    EXPECT_TRUE(object.pieces.isEmpty());
    EXPECT_EQ(object.pieceAt(12, 12), -1);
    EXPECT_FALSE(object.convertCoords(&page.window));
    EXPECT_FALSE(object.convertCoords(nullptr));
}

TEST(RGObject, BoundingRectangles)
{
    Page page;
    const QRect plot = page.window.plotRect;
    ASSERT_EQ(plot, QRect(QPoint(0, 590), QPoint(297, 800)));
    struct
    {
        bool clipping;
        QRect start;
        QRect rect;
        double margin;
        bool unite;
        QRect result;
    } cases[] = {
        {false, QRect(), QRect(10, 600, 5, 5), 2.9, true, QRect(8, 598, 9, 9)},
        {false, QRect(10, 600, 5, 5), QRect(), 0, true, QRect(10, 600, 5, 5)},
        {false, QRect(10, 600, 5, 5), QRect(50, 650, 5, 5), 1, true, QRect(QPoint(10, 600), QPoint(55, 655))},
        {false, QRect(10, 600, 5, 5), QRect(50, 650, 5, 5), 0, false, QRect(50, 650, 5, 5)},
        {true, QRect(), QRect(290, 10, 20, 800), 0, false, QRect(QPoint(290, 590), QPoint(297, 800))},
        // Wholly outside the plot rectangle: all four coordinates 0, not the null rectangle.
        {true, QRect(), QRect(10, 10, 5, 5), 0, false, QRect(QPoint(0, 0), QPoint(0, 0))},
    };
    for (const auto& c : cases) {
        PickObject object(&page.window, QRect());
        object.clipping = c.clipping;
        object.boundingRect = c.start;
        object.setBoundingRect(c.rect, c.margin, c.unite);
        EXPECT_EQ(object.boundingRect, c.result) << c.rect.x() << " " << c.unite;
    }
}

TEST(RGObject, PaintCapturesOnceAndPicksTheLastPolygon)
{
    Page page;
    QPixmap capture(210, 800);
    capture.fill(Qt::red);
    PickObject object(&page.window, QRect(10, 10, 20, 20));
    QImage image(210, 800, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    object.paint(&painter, nullptr, &page.window);
    EXPECT_EQ(object.captures, 0);
    EXPECT_TRUE(object.painted);
    object.paint(&painter, &capture, &page.window);
    object.paint(&painter, &capture, &page.window);
    EXPECT_EQ(object.captures, 1);
    painter.end();
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(35, 15), qRgb(255, 255, 255));

    object.pickPolygons.append(QPolygon(QRect(20, 20, 20, 20), true));
    struct
    {
        QPoint point;
        int piece;
    } hits[] = {{{12, 12}, 0}, {{25, 25}, 1}, {{35, 35}, 1}, {{50, 50}, -1}};
    for (const auto& h : hits)
        EXPECT_EQ(object.pieceAt(h.point.x(), h.point.y()), h.piece) << h.point.x();

    object.erase();
    EXPECT_FALSE(object.painted);
    EXPECT_TRUE(object.pieces.isEmpty());
    EXPECT_TRUE(object.pickPolygons.isEmpty());
    EXPECT_TRUE(object.boundingRect.isNull());
}
