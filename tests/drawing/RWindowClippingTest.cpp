/*
 * Checks how RWindow limits drawing to its plot area, in PostScript and on a painter, and how it
 * converts points between windows. The clip and unclip calls change both the painter's clip region
 * and the window's clipping flag, so the tests look at the two together; RClipSwitcher has to put
 * both back when its scope ends. Map windows may clip to a projected outline instead of a
 * rectangle. At 10 pixels per centimetre with pixel y counted from the top, expected pixels follow
 * directly from the window's lengths and offsets in centimetres.
 */
#include "drawing/RClipSwitcher.h"
#include "drawing/RWindow.h"
#include "PostscriptBody.h"
#include "maps/RGeographicMap.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <memory>

namespace {
// 210 x 800 pixels put A4 upright at exactly 10 pixels per cm.
constexpr int canvasWidth = 210;
constexpr int canvasHeight = 800;

// The domain is fixed at 0..10 by 0..5, so lengths of 10 and 5 cm make one user unit a centimetre,
// and other lengths change the scale.
std::unique_ptr<RWindow> linearWindow(double xLength, double xOffset, double yLength, double yOffset)
{
    QImage device(canvasWidth, canvasHeight, QImage::Format_ARGB32);
    return std::make_unique<RWindow>(nullptr, 0, 10, xLength, xOffset, 0, 5, yLength, yOffset, &device);
}

QImage whiteCanvas()
{
    QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

bool isWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
        }
    }
    return true;
}
} // namespace

TEST(RWindowClipping, ClipPathOfALinearWindowInPostscript)
{
    auto window = linearWindow(10, 0.5, 5, 1);
    QPolygonF path;
    EXPECT_EQ(window->clipPath(path), 5);
    EXPECT_EQ(path, QPolygonF(QVector<QPointF>{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
    // The left edge at 0.5 cm is pixel 5 and the right one at 10.5 cm pixel 105. The bottom at 1
    // cm is 800 - 10 = 790, the top at 6 cm is 740.
    EXPECT_EQ(window->clipPixelPath(), QPolygon(QVector<QPoint>{{5, 790}, {105, 790}, {105, 740}, {5, 740}, {5, 790}}));

    EXPECT_EQ(window->clipPS(nullptr, nullptr), QEL::NoErr);
    PostscriptBody document;
    EXPECT_EQ(window->clipPS(&document.ps, nullptr), QEL::NoErr);
    // Points that fall on one PostScript position are written once.
    const QPolygonF extra(QVector<QPointF>{{1, 1}, {1.001, 1.002}, {2, 2}, {2, 2}, {1, 1}});
    // A point is dropped only if it equals the one just before it: 1.001, 1.002 also becomes 100
    // 100 and goes, while the closing 1, 1 follows 200 200 and stays.
    EXPECT_EQ(window->clipPS(&document.ps, &extra), QEL::NoErr);
    const QByteArray ring = "np 0 0 M\n1000 0 L\n1000 500 L\n0 500 L\n0 0 L\nclip\n";
    // The extra polygon gets a clip operator of its own after the window's ring. PostScript
    // intersects successive clips, so it can narrow the plot area but not widen it.
    EXPECT_EQ(document.body(), "%<ClipPath>\n" + ring + "%</ClipPath>\n\n%<ClipPath>\n" + ring
                                   + "np 100 100 M\n200 200 L\n100 100 L\nclip\n%</ClipPath>\n\n");
}

TEST(RWindowClipping, PainterClipAndFrame)
{
    struct
    {
        int width;
        bool framed;
    } cases[] = {{-1, false}, {lwThin, true}};
    for (const auto& c : cases) {
        auto window = linearWindow(10, 0.5, 5, 1);
        QImage image = whiteCanvas();
        QPainter painter(&image);
        window->clip(&painter, 5, LineWidth(c.width));
        EXPECT_TRUE(window->clipping);
        EXPECT_TRUE(painter.hasClipping());
        EXPECT_EQ(painter.clipBoundingRect().toAlignedRect(), window->plotRect);
        // The painter must be finished before the image is examined; a frame is the only thing
        // that could have coloured it.
        painter.end();
        EXPECT_EQ(!isWhite(image), c.framed) << c.width;
    }

    auto window = linearWindow(10, 0.5, 5, 1);
    // The flag is set even without a painter to clip.
    window->clip(nullptr, 5, lwThin);
    EXPECT_TRUE(window->clipping);
    QImage image = whiteCanvas();
    QPainter painter(&image);
    window->clip(&painter, -1, lwNone);
    window->unclip(&painter);
    EXPECT_FALSE(window->clipping);
    // Qt reports an empty rectangle for a painter without a clip, so the full canvas shows that
    // unclip sets a clip of the device's size instead of removing it.
    EXPECT_EQ(painter.clipBoundingRect().toAlignedRect(), QRect(0, 0, canvasWidth, canvasHeight));
}

TEST(RWindowClipping, MapsClipToTheirOutlineAndFrameOnlyOtherTypes)
{
    struct
    {
        RGeographicMap::MapType type;
        bool outlined;
        // The plain map's corners; the Mollweide map's traced and projected boundary.
        int points;
    } cases[] = {{RGeographicMap::DefaultProjection, false, 5}, {RGeographicMap::Mollweide, true, 357}};
    for (const auto& c : cases) {
        RGeographicMap map(0, 60, 0, 30);
        map.setMapType(c.type, 30, 15);
        RWindow window(nullptr, &map, 15, 2, 10, 2, static_cast<QPaintDevice*>(nullptr));
        window.setCanvas(canvasWidth, canvasHeight, false);
        QPolygonF path;
        EXPECT_EQ(window.clipPath(path), c.points);
        // The path is in projected coordinates, so the map's corner at 0, 0 has to be projected
        // too. Starting and ending there makes the ring closed.
        double x = 0, y = 0;
        map.project(x, y);
        EXPECT_EQ(path.first(), QPointF(x, y));
        EXPECT_EQ(path.last(), QPointF(x, y));

        QImage image = whiteCanvas();
        QPainter painter(&image);
        window.clip(&painter, 5, lwThin);
        EXPECT_TRUE(window.clipping);
        // The corners are used as points because bottomRight of a QRect is its last pixel, one
        // less than left plus width; the clip path runs through that pixel.
        EXPECT_EQ(painter.clipPath().boundingRect(), QRectF(window.plotRect.topLeft(), window.plotRect.bottomRight()));
        painter.end();
        EXPECT_EQ(!isWhite(image), c.outlined) << c.type;
    }
}

TEST(RWindowClipping, SwitcherRestoresTheStateItFound)
{
    auto window = linearWindow(10, 0.5, 5, 1);
    QImage image = whiteCanvas();
    QPainter painter(&image);
    window->clip(&painter, -1, lwNone);
    {
        // The inner scope matters: the state is put back by the destructor, so it can be checked
        // only after the closing brace.
        RClipSwitcher off(window.get(), &painter, false, nullptr);
        EXPECT_FALSE(window->clipping);
        EXPECT_EQ(painter.clipBoundingRect().toAlignedRect(), QRect(0, 0, canvasWidth, canvasHeight));
    }
    EXPECT_TRUE(window->clipping);
    EXPECT_EQ(painter.clipBoundingRect().toAlignedRect(), window->plotRect);

    window->unclip(&painter);
    {
        // The polygon narrows the plot area's clip.
        const QPolygonF half(QVector<QPointF>{{0, 0}, {5, 0}, {5, 5}, {0, 5}});
        RClipSwitcher on(window.get(), &painter, true, &half);
        EXPECT_TRUE(window->clipping);
        // Half of the 10 cm width is 50 pixels, columns 5 to 54, and the full height is rows 740
        // to 789; QRect counts both corners as inside.
        EXPECT_EQ(painter.clipBoundingRect().toAlignedRect(), QRect(QPoint(5, 740), QPoint(54, 789)));
    }
    EXPECT_FALSE(window->clipping);
    // A null window has to be accepted, both here and on destruction.
    RClipSwitcher none(nullptr, &painter, true, nullptr);
}

TEST(RWindowClipping, ConvertedPointsKeepTheirPagePosition)
{
    auto a = linearWindow(10, 0.5, 5, 1);
    auto b = linearWindow(5, 2, 4, 2);
    // x 5 lies at 5.5 cm, which is 3.5 cm into b's 5 cm for 10 units.
    double x[2] = {5, 0};
    double y[2] = {2.5, 0};
    // Both arrays are overwritten. For the second point, 0 lies at 0.5 cm, 1.5 cm left of b, and
    // at 2 units per cm gives -3: points outside the target window are converted as well, not
    // dropped.
    EXPECT_EQ(b->convertCoords(a.get(), x, y, 2, false), 2);
    EXPECT_DOUBLE_EQ(x[0], 7);
    EXPECT_DOUBLE_EQ(y[0], (1 + 2.5 - 2) * 5 / 4);
    EXPECT_DOUBLE_EQ(x[1], -3);
    EXPECT_DOUBLE_EQ(y[1], -1.25);
    EXPECT_EQ(b->convertCoords(nullptr, x, y, 2, false), 0);

    QPolygonF polygon(QVector<QPointF>{{5, 2.5}, {0, 0}});
    b->convertCoords(a.get(), polygon, false);
    EXPECT_EQ(polygon, QPolygonF(QVector<QPointF>{{7, 1.875}, {-3, -1.25}}));

    // A painter clipped to another window's outline.
    QImage image = whiteCanvas();
    QPainter painter(&image);
    b->clip(&painter, nullptr, a.get());
    EXPECT_EQ(painter.clipPath().boundingRect(), QRectF(a->plotRect.topLeft(), a->plotRect.bottomRight()));
}

TEST(RWindowClipping, LongitudesComeIntoTheOtherMap)
{
    RGeographicMap map(-180, 180, -90, 90);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    RWindow same(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    double lon[2] = {200, 10};
    double lat[2] = {0, 20};
    EXPECT_EQ(same.convertCoords(&mapWindow, lon, lat, 2, true), 2);
    EXPECT_NEAR(lon[0], -160, 1e-9);
    EXPECT_NEAR(lon[1], 10, 1e-9);
    EXPECT_NEAR(lat[1], 20, 1e-9);

    // A polygon moves as a whole by the shift of its first point that needs one.
    QPolygonF polygon(QVector<QPointF>{{10, 0}, {190, 0}, {350, 5}});
    same.convertCoords(&mapWindow, polygon, true);
    ASSERT_EQ(polygon.size(), 3);
    // 190 is the first longitude outside the map and needs -360, which is then applied to 10 and
    // 350 too. Shifting points one by one would leave 10 where it is and tear the polygon apart.
    EXPECT_NEAR(polygon.at(0).x(), -350, 1e-9);
    EXPECT_NEAR(polygon.at(1).x(), -170, 1e-9);
    EXPECT_NEAR(polygon.at(2).x(), -10, 1e-9);
}
