#include "ui/RRubberShapePainter.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A 400 x 300 picture in which no two neighbouring pixels agree, with a painter on it as the
// canvas lends one.
struct Canvas
{
    Canvas()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13 + x * 3) % 256, (x ^ y) % 256));
        }
        picture = QPixmap::fromImage(image);
        before = picture.toImage();
        painter = std::make_unique<QPainter>(&picture);
    }
    QImage now() const { return picture.toImage(); }
    // The pixels that differ from the picture before.
    QRegion changed() const
    {
        const QImage image = now();
        QRegion region;
        for (int y = 0; y < image.height(); ++y) {
            int start = -1;
            for (int x = 0; x <= image.width(); ++x) {
                const bool differs = x < image.width() && image.pixel(x, y) != before.pixel(x, y);
                if (differs && start < 0)
                    start = x;
                if (!differs && start >= 0) {
                    region += QRect(start, y, x - start, 1);
                    start = -1;
                }
            }
        }
        return region;
    }

    QPixmap picture;
    QImage before;
    std::unique_ptr<QPainter> painter;
};

bool isWhite(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

bool isGray(QRgb c)
{
    return c == QColor(Qt::gray).rgb();
}

} // namespace

TEST(RRubberShapePainter, EveryShapeErasesToThePictureBitForBit)
{
    const QPolygon triangle(QVector<QPoint> {QPoint(50, 40), QPoint(300, 120), QPoint(120, 260)});
    const QPolygon zigzag(
        QVector<QPoint> {QPoint(-20, 10), QPoint(80, 290), QPoint(160, 20), QPoint(240, 280), QPoint(420, 150)});
    const QPolygon two(QVector<QPoint> {QPoint(30, 30), QPoint(200, 100)});
    const struct
    {
        const char* what;
        std::function<void(RRubberShapePainter&, QPainter&)> draw;
    } cases[] = {
        {"plain box", [](RRubberShapePainter& r, QPainter&) { r.drawBox(60, 50, 300, 220, 0, Qt::red, 1); }},
        {"box, corners reversed, top and bottom handles",
         [](RRubberShapePainter& r, QPainter&) { r.drawBox(300, 220, 60, 50, 1, Qt::red, 3); }},
        {"box, side handles", [](RRubberShapePainter& r, QPainter&) { r.drawBox(60, 50, 300, 220, 2, Qt::blue, 0); }},
        {"box, all handles", [](RRubberShapePainter& r, QPainter&) { r.drawBox(60, 50, 300, 220, 3, Qt::red, 3); }},
        {"box beyond every edge",
         [](RRubberShapePainter& r, QPainter&) { r.drawBox(-40, -30, 430, 320, 3, Qt::red, 3); }},
        {"box on the edges", [](RRubberShapePainter& r, QPainter&) { r.drawBox(0, 0, 399, 299, 3, Qt::red, 2); }},
        {"box wholly outside", [](RRubberShapePainter& r, QPainter&) { r.drawBox(500, 400, 600, 500, 3, Qt::red, 3); }},
        {"box one pixel wide", [](RRubberShapePainter& r, QPainter&) { r.drawBox(200, 100, 200, 100, 3, Qt::red, 1); }},
        {"thick box", [](RRubberShapePainter& r, QPainter&) { r.drawBox(80, 60, 320, 240, 3, Qt::red, 8); }},
        {"box with antialiasing",
         [](RRubberShapePainter& r, QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing, true);
             r.drawBox(61, 49, 301, 219, 3, Qt::red, 3);
         }},
        {"line",
         [](RRubberShapePainter& r, QPainter& p) {
             p.setPen(QPen(Qt::green));
             r.drawLine(390, 10, 5, 290);
         }},
        {"filled polygon with marks",
         [&triangle](RRubberShapePainter& r, QPainter& p) {
             p.setPen(QPen(Qt::blue));
             p.setBrush(QColor(0, 0, 255, 90));
             r.drawPolygon(&triangle, true, 5);
         }},
        {"open polygon across the edges",
         [&zigzag](RRubberShapePainter& r, QPainter& p) {
             p.setPen(QPen(Qt::blue));
             p.setBrush(QColor(0, 0, 255, 90));
             r.drawPolygon(&zigzag, false, 5);
         }},
        {"polyline with marks",
         [&zigzag](RRubberShapePainter& r, QPainter& p) {
             p.setPen(QPen(Qt::magenta));
             p.setBrush(QColor(255, 0, 255, 90));
             r.drawPolyline(&zigzag, 5);
         }},
        {"polyline of two points", [&two](RRubberShapePainter& r, QPainter&) { r.drawPolyline(&two, 0); }},
        {"painter clipped, transformed and translucent when erasing",
         [](RRubberShapePainter& r, QPainter& p) {
             r.drawBox(60, 50, 300, 220, 3, Qt::red, 3);
             p.setClipRect(QRect(0, 0, 100, 100));
             p.translate(13, 7);
             p.setOpacity(0.5);
         }},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());
        c.draw(rubber, *canvas.painter);
        const QRegion changed = canvas.changed();
        // Every pixel drawn lies in a saved piece.
        EXPECT_TRUE((changed - rubber.coveredRegion()).isEmpty()) << c.what;
        rubber.erase();
        EXPECT_EQ(canvas.now(), canvas.before) << c.what;
        EXPECT_EQ(rubber.pieceCount(), 0) << c.what;
    }
}

TEST(RRubberShapePainter, BoxesOfAnyWidthErase)
{
    for (int width = -1; width <= 24; ++width) {
        for (bool antialiased : {false, true}) {
            Canvas canvas;
            canvas.painter->setRenderHint(QPainter::Antialiasing, antialiased);
            RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());
            rubber.drawBox(101, 83, 297, 211, 3, Qt::red, width);
            EXPECT_TRUE((canvas.changed() - rubber.coveredRegion()).isEmpty()) << width << " " << antialiased;
            rubber.erase();
            EXPECT_EQ(canvas.now(), canvas.before) << width << " " << antialiased;
        }
    }
}

TEST(RRubberShapePainter, BoxEdgesAndHandlesFollowTheWidth)
{
    // Along the vertical through the middle of the top edge: pattern, the handle's gray rim, its
    // white inside, the rim again, pattern.
    const struct
    {
        int width;
        int handleSize;
        int rim;
    } cases[] = {{0, 4, 1}, {-2, 4, 1}, {1, 4, 1}, {3, 12, 2}};
    for (const auto& c : cases) {
        Canvas canvas;
        RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());
        rubber.drawBox(100, 100, 300, 200, 3, Qt::red, c.width);
        const QImage image = canvas.now();
        // The handles are drawn over the edges: their centres are white.
        for (const QPoint& centre : {QPoint(200, 100), QPoint(200, 200), QPoint(100, 150), QPoint(300, 150),
                                     QPoint(100, 100), QPoint(300, 100), QPoint(100, 200), QPoint(300, 200)}) {
            if (c.handleSize > 4)
                EXPECT_TRUE(isWhite(image.pixel(centre))) << c.width << " at " << centre.x() << "," << centre.y();
        }
        int first = -1, last = -1, topRim = 0;
        for (int y = 80; y <= 120; ++y) {
            if (image.pixel(200, y) != canvas.before.pixel(200, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        for (int y = first; y <= last && isGray(image.pixel(200, y)); ++y)
            ++topRim;
        const int span = last - first + 1;
        // The circle of the handle's size, its rim drawn across its outline.
        EXPECT_GE(span, c.handleSize) << c.width;
        EXPECT_LE(span, c.handleSize + c.rim) << c.width;
        EXPECT_EQ(topRim, c.rim) << c.width;
        // Away from the handles the edge is a red band of the width (1 pixel for 0).
        int red = 0;
        for (int y = 90; y <= 110; ++y)
            red += image.pixel(150, y) == QColor(Qt::red).rgb() ? 1 : 0;
        EXPECT_EQ(red, std::max(1, c.width)) << c.width;
        // The pen and brush stay set.
        EXPECT_EQ(canvas.painter->pen().color(), QColor(Qt::gray)) << c.width;
        EXPECT_EQ(canvas.painter->brush().color(), QColor(Qt::white)) << c.width;
    }

    // Styles 1 and 2 draw only their handles: the middles of the other edges stay red.
    Canvas canvas;
    RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());
    rubber.drawBox(100, 100, 300, 200, 1, Qt::red, 3);
    EXPECT_TRUE(isWhite(canvas.now().pixel(200, 100)));
    EXPECT_EQ(canvas.now().pixel(100, 150), QColor(Qt::red).rgb());
    EXPECT_EQ(canvas.now().pixel(100, 100), QColor(Qt::red).rgb());
    rubber.drawBox(100, 100, 300, 200, 2, Qt::red, 3);
    EXPECT_TRUE(isWhite(canvas.now().pixel(100, 150)));
    EXPECT_EQ(canvas.now().pixel(200, 100), QColor(Qt::red).rgb());
}

TEST(RRubberShapePainter, PolygonsDrawFromTwoPointsAndFillFromThree)
{
    Canvas canvas;
    canvas.painter->setPen(QPen(Qt::blue));
    const QColor translucent(255, 0, 0, 90);
    canvas.painter->setBrush(translucent);
    RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());

    const QPolygon one(QVector<QPoint> {QPoint(50, 50)});
    rubber.drawPolygon(&one, true, 5);
    EXPECT_EQ(rubber.pieceCount(), 0);
    EXPECT_EQ(canvas.now(), canvas.before);

    // One segment and a mark at the first vertex only: the last one follows the mouse.
    const QPolygon two(QVector<QPoint> {QPoint(50, 50), QPoint(250, 50)});
    rubber.drawPolygon(&two, true, 5);
    EXPECT_EQ(rubber.pieceCount(), 1);
    EXPECT_EQ(rubber.coveredRegion(), QRegion(QRect(46, 46, 209, 9)));
    const QRegion segment = canvas.changed();
    EXPECT_TRUE(segment.contains(QPoint(150, 50)));
    EXPECT_TRUE(segment.contains(QPoint(48, 50)));
    EXPECT_FALSE(segment.contains(QPoint(252, 50)));
    EXPECT_FALSE(segment.contains(QPoint(150, 53)));

    // Three points filled with the translucent brush: the pattern shows through, blended.
    const QPolygon three(QVector<QPoint> {QPoint(50, 50), QPoint(350, 50), QPoint(200, 250)});
    rubber.drawPolygon(&three, true, 5);
    const QPoint inside(200, 120);
    QImage blended = canvas.before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&blended);
        p.fillRect(QRect(inside, QSize(1, 1)), translucent);
    }
    EXPECT_EQ(canvas.now().pixel(inside), blended.pixel(inside));
    EXPECT_NE(canvas.now().pixel(inside), canvas.before.pixel(inside));
    // The segment of the two-point polygon is gone.
    EXPECT_EQ(canvas.now().pixel(300, 50), QColor(Qt::blue).rgb());

    // Without fill only the outline: inside stays the picture.
    rubber.drawPolygon(&three, false, 0);
    EXPECT_EQ(canvas.now().pixel(inside), canvas.before.pixel(inside));
    // Open: the closing edge from the last vertex back to the first is not drawn.
    EXPECT_EQ(canvas.now().pixel(125, 150), canvas.before.pixel(125, 150));
}

TEST(RRubberShapePainter, OnlyTheLastShapeShowsAndDeletingErasesIt)
{
    Canvas canvas;
    auto rubber = std::make_unique<RRubberShapePainter>(&canvas.picture, canvas.painter.get());
    rubber->drawBox(20, 20, 120, 120, 3, Qt::red, 1);
    const QRegion first = canvas.changed();
    rubber->drawBox(200, 150, 380, 280, 3, Qt::red, 1);
    const QRegion second = canvas.changed();
    EXPECT_FALSE(second.intersects(first));
    EXPECT_FALSE(second.isEmpty());

    // A second painter of a clean picture draws the same box: the pictures agree.
    Canvas alone;
    {
        RRubberShapePainter other(&alone.picture, alone.painter.get());
        other.drawBox(200, 150, 380, 280, 3, Qt::red, 1);
        EXPECT_EQ(alone.now(), canvas.now());
    }
    EXPECT_EQ(alone.now(), alone.before);

    rubber.reset();
    EXPECT_EQ(canvas.now(), canvas.before);
}

TEST(RRubberShapePainter, ALongOpenPolygonChangedAtItsEndIsTheWholeOne)
{
    // The point tools' open shape: the line through all vertices and the marks of all but the
    // last, drawn here straight with the painter for comparison.
    QPolygon line;
    for (int i = 0; i < 200; ++i)
        line << QPoint(10 + (i * 37) % 380, 10 + (i * 53) % 280);
    Canvas canvas;
    canvas.painter->setPen(QPen(Qt::blue));
    canvas.painter->setBrush(QColor(0, 0, 255, 90));
    RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());
    const auto compare = [&](const QPolygon& polygon, const char* what) {
        rubber.drawPolygon(&polygon, false, 5);
        Canvas fresh;
        fresh.painter->setPen(QPen(Qt::blue));
        fresh.painter->setBrush(QColor(0, 0, 255, 90));
        fresh.painter->drawPolyline(polygon);
        for (int i = 0; i + 1 < polygon.size(); ++i)
            fresh.painter->drawEllipse(QRect(polygon.at(i) - QPoint(2, 2), QSize(4, 4)));
        EXPECT_EQ(canvas.now(), fresh.now()) << what << " with " << polygon.size() << " points";
        EXPECT_TRUE((canvas.changed() - rubber.coveredRegion()).isEmpty()) << what;
    };
    QPolygon shown = line.mid(0, 60);
    compare(shown, "short");
    for (int n = 60; n <= line.size(); n += 11) {
        // A click fixes the vertex that followed the mouse and appends the next.
        shown = line.mid(0, n);
        shown << shown.last();
        compare(shown, "grown");
        shown.last() += QPoint(23, 11);
        compare(shown, "end moved");
    }
    shown.remove(70);
    compare(shown, "vertex removed");
    shown = line.mid(0, 100);
    compare(shown, "cut back");
    rubber.erase();
    EXPECT_EQ(canvas.now(), canvas.before);
}

TEST(RRubberShapePainter, AGrowingPolylineRedrawsItsEndAsAWholeOneWould)
{
    // Vertices added, moved and removed at the end, as the point tools do: each picture equals
    // the one a fresh painter draws, and erasing gives back the picture.
    QPolygon line;
    for (int i = 0; i < 60; ++i)
        line << QPoint(10 + (i * 37) % 380, 10 + (i * 53) % 280);
    Canvas canvas;
    canvas.painter->setPen(QPen(Qt::blue));
    canvas.painter->setBrush(QColor(0, 0, 255, 90));
    RRubberShapePainter rubber(&canvas.picture, canvas.painter.get());
    QPolygon shown;
    const auto compare = [&](const QPolygon& polygon, int style, const char* what) {
        rubber.drawPolyline(&polygon, style);
        Canvas fresh;
        fresh.painter->setPen(QPen(Qt::blue));
        fresh.painter->setBrush(QColor(0, 0, 255, 90));
        RRubberShapePainter whole(&fresh.picture, fresh.painter.get());
        whole.drawPolyline(&polygon, style);
        EXPECT_EQ(canvas.now(), fresh.now()) << what << " with " << polygon.size() << " points";
        EXPECT_TRUE((canvas.changed() - rubber.coveredRegion()).isEmpty()) << what;
    };
    for (int style : {5, 0}) {
        for (int n = 2; n <= line.size(); n += 7) {
            shown = line.mid(0, n);
            compare(shown, style, "grown");
            shown.last() += QPoint(17, -9);
            compare(shown, style, "end moved");
        }
        shown.remove(shown.size() - 3);
        compare(shown, style, "vertex removed");
        shown = line.mid(0, 3);
        compare(shown, style, "cut back");
        rubber.erase();
        EXPECT_EQ(canvas.now(), canvas.before) << style;
    }
}
