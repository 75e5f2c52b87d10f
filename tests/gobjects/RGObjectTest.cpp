/*
 * Tests what drawn objects share, through PickObject: extents, captured pieces, hit testing and
 * moving. An object keeps copies of parts of a pixmap in pieces and the areas that answer the
 * pointer in pickPolygons; compositing reads the first list, pieceAt the second, and erase empties
 * both along with boundingRect. Neither compositing nor hit testing finds anything until those
 * lists are filled. Each test builds its own window, so no state passes between tests.
 */
#include "TestGObjects.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "maps/RGeographicMap.h"

#include <QImage>
#include <QPainter>

#include <cmath>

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
    // No pick polygon means no hit, even for a point inside the rectangle given to the
    // constructor.
    EXPECT_EQ(object.pieceAt(12, 12), -1);
    EXPECT_FALSE(object.convertCoords(&page.window));
    EXPECT_FALSE(object.convertCoords(nullptr));
}

TEST(RGObject, BoundingRectangles)
{
    Page page;
    const QRect plot = page.window.plotRect;
    ASSERT_EQ(plot, QRect(QPoint(0, 590), QPoint(297, 800)));
    // The margin is cut to a whole number: 2.9 counts as 2, so x 10 to 14 becomes 8 to 16, a width
    // of 9. With unite the result joins the rectangle already held, and a null rectangle on either
    // side adds nothing; without it the old one is replaced. Clipping cuts x 290 to 309 back to
    // 297.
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
    // Without a pixmap to capture from, the object still counts as painted.
    object.paint(&painter, nullptr, &page.window);
    EXPECT_EQ(object.captures, 0);
    EXPECT_TRUE(object.painted);
    object.paint(&painter, &capture, &page.window);
    object.paint(&painter, &capture, &page.window);
    EXPECT_EQ(object.captures, 1);
    painter.end();
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(35, 15), qRgb(255, 255, 255));

    // This polygon covers 20 to 40 and overlaps the first, which covers 10 to 30. At (25, 25) both
    // match and the one added later wins.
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

TEST(RGObject, CapturedRegionsAndPieces)
{
    Page page;
    QPixmap capture(210, 800);
    capture.fill(Qt::red);
    const QRect plot = page.window.plotRect;
    // A QPolygon made from a QRect has its far corner at x plus width, so 5 from 10 reaches 15,
    // not 14. A margin of 2 then turns 10 to 15 into 8 to 17.
    struct
    {
        bool clipping;
        bool polyline;
        QPolygon shape;
        int margin;
        QRect piece; // null: nothing kept
    } cases[] = {
        {false, false, QPolygon(QRect(10, 10, 5, 5), true), 0, QRect(QPoint(10, 10), QPoint(15, 15))},
        {false, false, QPolygon(QRect(10, 10, 5, 5), true), 2, QRect(QPoint(8, 8), QPoint(17, 17))},
        // A clipped region ends 2 pixels beyond the plot rectangle.
        {true, false, QPolygon(QRect(100, 500, 20, 200), true), 0, QRect(QPoint(100, plot.top() - 2), QPoint(120, 700))},
        {true, false, QPolygon(QRect(10, 10, 5, 5), true), 0, QRect()},
        // A horizontal line keeps a band 6 pixels each side.
        {false, true, QPolygon(QVector<QPoint>{QPoint(20, 100), QPoint(60, 100)}), 1, QRect(QPoint(19, 93), QPoint(61, 107))},
    };
    for (const auto& c : cases) {
        PickObject object(&page.window, QRect());
        object.clipping = c.clipping;
        // Across the line the band of 6 and the margin of 1 add up, giving y 93 to 107; along it
        // the margin alone counts, giving x 19 to 61.
        if (c.polyline)
            object.capturePolyline(&capture, c.shape, c.margin, true, false);
        else
            object.capturePolygon(&capture, c.shape, c.margin, true, false);
        if (c.piece.isNull()) {
            EXPECT_TRUE(object.pieces.isEmpty());
            EXPECT_TRUE(object.pickPolygons.isEmpty());
            continue;
        }
        ASSERT_EQ(object.pieces.size(), 1);
        ASSERT_EQ(object.pickPolygons.size(), 1);
        EXPECT_EQ(object.pieces.first().rect(), c.piece) << c.piece.x();
    }

    PickObject object(&page.window, QRect());
    // The fourth argument asks for a pick polygon beside the piece; the fifth erases earlier
    // captures first, so the third call leaves one of each.
    object.captureRect(&capture, QRect(0, 0, 5, 5), 0, true, false);
    object.captureRect(&capture, QRect(50, 50, 5, 5), 0, false, false);
    EXPECT_EQ(object.pieces.size(), 2);
    EXPECT_EQ(object.pickPolygons.size(), 1);
    object.captureRect(&capture, QRect(70, 70, 5, 5), 0, true, true);
    EXPECT_EQ(object.pieces.size(), 1);
    EXPECT_EQ(object.pickPolygons.size(), 1);
    // The stray 9s show that the lists are overwritten, not appended to. The outline comes back
    // closed, with its first point repeated, and an index past the last polygon empties both
    // lists.
    QList<int> xs{9}, ys{9};
    object.activePolygonCoordsAt(0, xs, ys);
    EXPECT_EQ(xs, (QList<int>{70, 75, 75, 70, 70}));
    EXPECT_EQ(ys, (QList<int>{70, 70, 75, 75, 70}));
    object.activePolygonCoordsAt(1, xs, ys);
    EXPECT_TRUE(xs.isEmpty() && ys.isEmpty());

    // initCapture erases and leaves a transparent pixmap.
    QPainter* painter = object.initCapture(&capture);
    // The caller owns this painter, and deleting it ends painting before the pixels are read.
    delete painter;
    EXPECT_TRUE(object.pieces.isEmpty());
    EXPECT_EQ(capture.toImage().pixel(5, 5), qRgba(0, 0, 0, 0));
}

TEST(RGObject, CompositesAndCropsPieces)
{
    Page page;
    QPixmap capture(210, 800);
    capture.fill(Qt::blue);
    PickObject object(&page.window, QRect());
    QPoint origin(7, 7);
    EXPECT_TRUE(object.compositePixmap(origin).isNull());
    EXPECT_EQ(origin, QPoint(0, 0));
    EXPECT_TRUE(object.croppedRootPixmap(QRect(0, 0, 50, 50)).isEmpty());

    object.pieces.append(RPixmap(&capture, QRect(10, 10, 5, 5)));
    EXPECT_EQ(object.compositePixmap(origin).size(), QSize(5, 5));
    EXPECT_EQ(origin, QPoint(10, 10));
    object.pieces.append(RPixmap(&capture, QRect(20, 30, 5, 5)));
    // The pieces span x 10 to 24 and y 10 to 34, hence 15 by 25 with the origin at the top left.
    // Pixel (7, 7) stands for (17, 17), which lies in neither piece and stays transparent.
    const QImage composed = object.compositePixmap(origin).toImage();
    EXPECT_EQ(composed.size(), QSize(15, 25));
    EXPECT_EQ(origin, QPoint(10, 10));
    EXPECT_EQ(composed.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(composed.pixel(7, 7)), 0);
    EXPECT_EQ(composed.pixel(12, 22), qRgb(0, 0, 255));

    // The asked area also reaches the second piece, but the result is the overlap with the first:
    // 12 to 14 both ways.
    const RPixmap cropped = object.croppedRootPixmap(QRect(12, 12, 50, 50));
    EXPECT_EQ(cropped.rect(), QRect(12, 12, 3, 3));

    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Blue at half opacity over white leaves red near 127, give or take rounding. The second piece
    // is not drawn, and the painter's opacity is put back to 1.
    object.drawTransparentRoot(&painter, QRect(0, 0, 40, 40), 0.5);
    EXPECT_EQ(painter.opacity(), 1);
    painter.end();
    const QRgb half = image.pixel(12, 12);
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_EQ(qBlue(half), 255);
    EXPECT_EQ(image.pixel(22, 32), qRgb(255, 255, 255));
}

TEST(RGObject, BoundingRectangleOfPointArrays)
{
    Page page;
    PickObject object(&page.window, QRect());
    // The missINT32 pair is skipped, or it would spoil the extremes. The width is the plain
    // difference 30 - 10 = 20, yet a single point still gives 1 by 1.
    const int xs[] = {30, QEL::missINT32, 10, 20};
    const int ys[] = {40, QEL::missINT32, 40, 45};
    object.setBoundingRect(xs, ys, 4, 0, false);
    EXPECT_EQ(object.boundingRect, QRect(10, 40, 20, 5));
    const int one[] = {7};
    object.setBoundingRect(one, one, 1, 0, false);
    EXPECT_EQ(object.boundingRect, QRect(7, 7, 1, 1));
    object.setBoundingRect(QPolygon(QRect(50, 50, 4, 4), true), 1, true);
    EXPECT_EQ(object.boundingRect, QRect(QPoint(7, 7), QPoint(55, 55)));
}

TEST(RGObject, TranslatingMovesThroughTheProjection)
{
    Page page;
    // This object differs from the next in dragging alone, which is enough for the move to be
    // refused. A move of (0, 0) is refused as well and leaves the coordinates untouched.
    PickObject fixed(&page.window, QRect(), true, false);
    double x = 0.5, y = 0.5;
    EXPECT_FALSE(fixed.translateBase(10, 10, x, y));
    PickObject free(&page.window, QRect(), true, true);
    EXPECT_FALSE(free.translateBase(0, 0, x, y));
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 0.5);
    const double x0 = x, y0 = y;
    ASSERT_TRUE(free.translateBase(10, -10, x, y));
    EXPECT_NEAR((x - x0) * page.window.xPixelsPerUnit, 10, 1e-9);
    EXPECT_NEAR((y - y0) * page.window.yPixelsPerUnit, -10, 1e-9);

    RGeographicMap map(-20, 20, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    PickObject symbol(&mapWindow, QRect(), true, true);
    struct
    {
        double lon;
        double degrees; // eastward move
        double result;
    } cases[] = {{5, -10, 355}, {355, 10, 5}, {-5, 2, 357}, {10, 5, 15}};
    for (const auto& c : cases) {
        double lon = c.lon, lat = 0;
        double px = 0, py = 0, qx = 0, qy = 0;
        double a = 0, b = 0;
        map.project(a, b);
        px = a;
        py = b;
        qx = c.degrees;
        qy = 0;
        map.project(qx, qy);
        // translateBase takes whole pixels, so the move in degrees is projected along the equator
        // and rounded; the 0.2 degree tolerance below allows for that.
        const int dx = static_cast<int>(std::lround((qx - px) * mapWindow.xPixelsPerUnit));
        ASSERT_TRUE(symbol.translateBase(dx, 0, lon, lat)) << c.lon;
        // Results are brought into 0 to 360 with 360 left out: 5 - 10 gives 355, and 355 + 10
        // gives 5.
        EXPECT_GE(lon, 0);
        EXPECT_LT(lon, 360);
        EXPECT_NEAR(lon, c.result, 0.2) << c.lon;
        EXPECT_NEAR(lat, 0, 1e-9);
    }
}

TEST(RGObject, TemplatesAndKinds)
{
    Page page;
    PickObject object(&page.window, QRect());
    // The neighbours 39 and 43 check both ends of the template range. Type 15 is the one in this
    // list that getObjType reports as 0.
    for (int type : {1, 5, 10, 11, 12, 15, 30, 39, 40, 41, 42, 43, 100, 101, 102}) {
        object.objType = static_cast<RObjectType>(type);
        EXPECT_EQ(object.isTemplate(), type >= 40 && type <= 42) << type;
        EXPECT_EQ(RGObject::getObjType(&object), type == 15 ? 0 : type) << type;
    }
    EXPECT_EQ(object.saveInFile("x.shp", nullptr), 6);
}
