/*
 * Checks how a path turns the coordinates it is given into what is drawn, picked, moved and
 * copied. The tests build paths through one helper, on the plain forty window or on a window over
 * a geographic map, then draw or capture them and compare public fields, pixel counts or
 * PostScript text with expected values. Two sets of coordinates matter throughout: x and y hold
 * the path's own points, drawX and drawY the points that are drawn, which differ once smoothing
 * applies. Rectangles and pick polygons are read after the draw or capture call that precedes them
 * in the test.
 */
#include "gobjects/RPath.h"
#include "drawing/DrawingFixtures.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapPath.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// Builds a path whose point count comes from x alone, so y must be at least as long. Callers often
// pass temporary vectors and draw later, which works because the path holds its own x and y. The
// same size goes to both ends.
std::unique_ptr<RPath> path(RWindow* window, const std::vector<double>& x, const std::vector<double>& y,
                            double fill = -1, bool smooth = false, RPathTerminalType start = tmNone,
                            RPathTerminalType end = tmNone, double size = 4, RObjectType type = otPolyline)
{
    return std::make_unique<RPath>(window, type, ptDefault, x.data(), y.data(), static_cast<int>(x.size()), -1, fill, 1,
                                   lwThin, lsSolid, smooth, start, size, end, size, true, false, true);
}

// A start position and a relative displacement in PostScript units, not two end points: from (500,
// 80) with step (0, 40) the stroke ends at (500, 120).
struct Stroke
{
    QPoint from;
    QPoint step;
};

// Every PostScript polyline of one step: "np", "x y M", "dx dy R".
std::vector<Stroke> psStrokes(const QByteArray& body)
{
    std::vector<Stroke> strokes;
    // The closing lookahead rejects a match that is followed by another "dx dy R" line, so
    // polylines of two or more steps are left out instead of being reported by their first step.
    QRegularExpression stroke("np\\n(-?\\d+) (-?\\d+) M\\n(-?\\d+) (-?\\d+) R\\n(?!-?\\d+ -?\\d+ R)");
    auto it = stroke.globalMatch(QString::fromLatin1(body));
    while (it.hasNext()) {
        const auto m = it.next();
        strokes.push_back({QPoint(m.captured(1).toInt(), m.captured(2).toInt()),
                           QPoint(m.captured(3).toInt(), m.captured(4).toInt())});
    }
    return strokes;
}
} // namespace

// The type is otPolygon in each case, so the coordinates alone decide about the fill: a last x
// that is off by 1e-12 still closes the path, one that is off by 0.01 does not.
TEST(RPath, OnlyClosedPathsAreFilled)
{
    struct
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
        bool filled;
    } cases[] = {
        {"closed", {1, 3, 3, 1, 1}, {1, 1, 3, 3, 1}, true},
        {"closed within 1e-9", {1, 3, 3, 1, 1 + 1e-12}, {1, 1, 3, 3, 1}, true},
        {"open", {1, 3, 3, 1, 1.01}, {1, 1, 3, 3, 1}, false},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        auto p = path(window.get(), c.x, c.y, 5.7, false, tmNone, tmNone, 4, otPolygon);
        EXPECT_EQ(p->isClosed(), c.filled) << c.name;
        QImage image = fortyImage();
        QPainter painter(&image);
        p->draw(&painter, nullptr, window.get());
        painter.end();
        // Colour 5 of the forty palette is yellow; 5.7 is taken as 5.
        const int yellow = countPixels(image, window->plotRect, qRgb(255, 255, 0));
        // The square is 2 by 2 units at 40 pixels per unit, about 80 * 80 = 6400 pixels, so 3000
        // leaves ample room for clipped or covered edges. Together the two checks demand a clear
        // fill or no yellow pixel whatsoever; a count such as 50 fails in every case.
        EXPECT_EQ(yellow > 3000, c.filled) << c.name << " " << yellow;
        EXPECT_EQ(yellow == 0, !c.filled) << c.name;
    }
    auto window = fortyWindow();
    // With one point the first and the last coincide, yet that does not make a closed path.
    EXPECT_FALSE(path(window.get(), {1}, {1})->isClosed());
}

// Smoothing needs four points: three points are kept as they are even when it is requested. The
// expected sizes fit five drawn points for each given one with a ceiling of 1000, so 4 points give
// 20, while 300 would give 1500 and stop at 1000. strokeCount stays at the -1 passed in for a
// smoothed path and becomes the number of points otherwise.
TEST(RPath, SmoothingFromFourPoints)
{
    struct
    {
        int n;
        bool smooth;
        size_t drawn;
        int strokes;
    } cases[] = {{3, true, 3, 3}, {4, true, 20, -1}, {300, true, 1000, -1}, {300, false, 300, 300}};
    for (const auto& c : cases) {
        auto window = fortyWindow();
        std::vector<double> x, y;
        for (int i = 0; i < c.n; ++i) {
            // x rises steadily and stays below 9 while y jumps between 1 and 4, so the zigzag lies
            // inside the window whatever the number of points.
            x.push_back(i * 9.0 / c.n);
            y.push_back(i % 2 ? 4 : 1);
        }
        auto p = path(window.get(), x, y, -1, c.smooth);
        // This must stop the test on failure, because front() and back() below need points to look
        // at.
        ASSERT_EQ(p->drawX.size(), c.drawn) << c.n;
        EXPECT_EQ(p->strokeCount, c.strokes) << c.n;
        EXPECT_EQ(p->x.size(), size_t(c.n));
        // The curve starts and ends on the path's ends.
        EXPECT_NEAR(p->drawX.front(), x.front(), 1e-12);
        EXPECT_NEAR(p->drawX.back(), x.back(), 1e-9);
        EXPECT_NEAR(p->drawY.back(), y.back(), 1e-9);
        // Equal sizes mean that no smoothing took place, and then the drawn points must be exactly
        // the given ones.
        if (c.drawn == size_t(c.n)) {
            EXPECT_EQ(p->drawY, y);
        }
    }
}

// A large jump between neighbouring longitudes counts as a crossing of the seam, and the western
// side is lowered by 360 so that x runs on without a break: 350, 10 becomes -10, 10. In 10, 350,
// 340 the shift also applies to the point after the crossing, giving 10, -10, -20. Without a
// crossing the values come into 0..360, so -400 becomes 320 and -30 becomes 330, even though that
// is outside the map's own -20..20.
TEST(RPath, LongitudesRunAcrossTheSeam)
{
    RGeographicMap map(-20, 20, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    struct
    {
        const char* name;
        std::vector<double> lons;
        std::vector<double> expected;
    } cases[] = {
        {"decreasing wrap", {350, 10}, {-10, 10}},
        {"out and back", {10, 350, 10}, {10, -10, 10}},
        {"increasing wrap to the end", {10, 350, 340}, {10, -10, -20}},
        {"all above 360", {370, 380}, {10, 20}},
        {"below -360", {-400, -390}, {320, 330}},
        {"negative without crossings", {-30, -20}, {330, 340}},
        {"opposite signs", {-10, 10}, {-10, 10}},
        {"starting on Greenwich", {0, 10, 30}, {0, 10, 30}},
        {"ending on Greenwich", {-30, -10, 0}, {-30, -10, 0}},
        {"wrap after Greenwich", {0, 10, 350}, {0, 10, -10}},
    };
    for (const auto& c : cases) {
        auto p = path(&mapWindow, c.lons, std::vector<double>(c.lons.size(), 0));
        // The loop below indexes p->x by the expected size, so a differing size has to end the
        // test here.
        ASSERT_EQ(p->x.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(p->x[i], c.expected[i], 1e-9) << c.name << " " << i;
        EXPECT_NE(p->mapPath, nullptr) << c.name;
    }
    // Plain windows keep their values.
    auto window = fortyWindow();
    EXPECT_EQ(path(window.get(), {350, 10}, {0, 0})->x, std::vector<double>({350, 10}));
    EXPECT_EQ(path(window.get(), {350, 10}, {0, 0})->mapPath, nullptr);
}

TEST(RPath, TerminalSymbols)
{
    // A path along y = 1 from x = 1 to 5 on the forty window: 100 PostScript units and 40 pixels per cm.
    struct
    {
        const char* name;
        RPathTerminalType type;
        std::vector<Stroke> strokes;
        int side;
    } cases[] = {
        // Size 4 mm: a bar of 0.4 cm across the end, an arrow head whose strokes reach 0.4 cm back.
        {"bar", tmBar, {{QPoint(500, 80), QPoint(0, 40)}}, 18},
        {"arrow head", tmArrowHead, {{QPoint(500, 100), QPoint(-40, -14)}, {QPoint(500, 100), QPoint(-40, 14)}}, 36},
        {"filled dot", tmFilledDot, {}, 18},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        // The middle point gives the path itself two steps, which psStrokes leaves out, so the
        // strokes it returns belong to the terminal symbol. With two points the path would be
        // counted as well.
        auto p = path(window.get(), {1, 3, 5}, {1, 1, 1}, -1, false, tmNone, c.type, 4);
        PostscriptBody document;
        p->draw(nullptr, &document.ps, window.get());
        const QByteArray body = document.body();
        EXPECT_TRUE(body.startsWith("%<PathObject>\ngsave\n")) << c.name;
        const auto strokes = psStrokes(body);
        ASSERT_EQ(strokes.size(), c.strokes.size()) << c.name << body.toStdString();
        // PostScript positions are truncated: one unit either way.
        for (size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_LE((strokes[i].from - c.strokes[i].from).manhattanLength(), 1) << c.name << i;
            // A step runs between two truncated positions and can be off in x and in y, hence a
            // tolerance of 2 here against 1 for the start.
            EXPECT_LE((strokes[i].step - c.strokes[i].step).manhattanLength(), 2) << c.name << i;
        }
        EXPECT_EQ(body.contains("dotr"), c.type == tmFilledDot) << c.name;
        // int(40 * 0.4 + 1 / 2 + 2) pixels, twice that for an arrow head, about the end point (280, 680).
        EXPECT_EQ(p->endRect.size(), QSize(c.side, c.side)) << c.name;
        EXPECT_TRUE(p->endRect.contains(QPoint(280, 680))) << c.name;
        EXPECT_FALSE(p->startRect.isValid()) << c.name;
        EXPECT_TRUE(p->boundingRect.contains(p->endRect)) << c.name;
        QPixmap pixmap(fortyWidth, fortyHeight);
        p->capture(&pixmap, window.get());
        EXPECT_EQ(p->pickPolygons.size(), 2) << c.name;
        // Probes near the upper right corner of endRect, beyond the end of the line and above it,
        // to hit the symbol's region and not the line's. For a side of 18 that is (286, 673), for
        // 36 it is (295, 664).
        EXPECT_GE(p->pieceAt(280 + c.side / 2 - 3, 680 - c.side / 2 + 2), 0) << c.name;
    }
    auto window = fortyWindow();
    // A single point has no direction to align a symbol with, so neither end gets one although
    // both types are set.
    auto single = path(window.get(), {1}, {1}, -1, false, tmArrowHead, tmBar, 4);
    PostscriptBody document;
    single->draw(nullptr, &document.ps, window.get());
    EXPECT_FALSE(single->startRect.isValid());
    EXPECT_FALSE(single->endRect.isValid());
}

TEST(RPath, MovesStayOnTheMap)
{
    RGeographicMap map(-20, 20, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    auto p = path(&mapWindow, {-10, 15}, {0, 5});
    const std::vector<double> before = p->x;
    // project() overwrites its arguments, so a and c end up as the projected positions of 0 and 10
    // degrees on the equator. Their distance times the pixels per unit is the width of ten degrees
    // in pixels.
    double a = 0, b = 0, c = 10, d = 0;
    map.project(a, b);
    map.project(c, d);
    const int tenDegrees = static_cast<int>(std::lround((c - a) * mapWindow.xPixelsPerUnit));
    EXPECT_FALSE(p->translate(tenDegrees, 0, &mapWindow)) << "15 + 10 lies east of the map";
    // The move is refused as a whole: the point at -10 would still be on the map, but it stays put
    // along with the one that would leave.
    EXPECT_EQ(p->x, before);
    // A fifth of ten degrees takes -10 to -8 and 15 to 17, both on the map. Whole pixels make the
    // result inexact, hence the tolerance of 0.2.
    ASSERT_TRUE(p->translate(tenDegrees / 5, 0, &mapWindow));
    EXPECT_NEAR(p->x[0], -8, 0.2) << "the path stays continuous across 0";
    // A longitude brought back as 352 instead of -8 would break the distance of 25 degrees between
    // the points.
    EXPECT_NEAR(p->x[1] - p->x[0], 25, 0.2);
    EXPECT_NEAR(p->y[1], 5, 0.2);

    auto window = fortyWindow();
    auto plain = path(window.get(), {1, 2}, {1, 2});
    EXPECT_FALSE(plain->translate(0, 0, window.get()));
    // Pixel y grows downwards, so -40 is a move up: at 40 pixels per unit both coordinates gain 1.
    ASSERT_TRUE(plain->translate(40, -40, window.get()));
    EXPECT_EQ(plain->x, std::vector<double>({2, 3}));
    EXPECT_EQ(plain->y, std::vector<double>({2, 3}));
    EXPECT_EQ(plain->drawX, plain->x);
}

TEST(RPath, CopiesClonesAndOwners)
{
    const QImage device(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    // Ten units per cm, 100 over 10 cm and 50 over 5 cm, against one unit per cm in the forty
    // window. The different scale makes offsets and conversions visible in the numbers.
    RWindow tens(nullptr, 0, 100, 10, 2, 0, 50, 5, 3, const_cast<QImage*>(&device));
    auto p = path(&tens, {10, 20}, {10, 30}, -1, false, tmArrowHead, tmBar, 2.5);
    std::unique_ptr<RPath> copy(p->createCopy(nullptr));
    EXPECT_EQ(copy->window, &tens);
    // A copy is shifted by half a centimetre, which is 5 units here, so 10 becomes 15. The clone
    // below keeps its coordinates.
    EXPECT_EQ(copy->x, std::vector<double>({15, 25}));
    EXPECT_EQ(copy->y, std::vector<double>({15, 35}));
    EXPECT_EQ(copy->drawX, copy->x);
    EXPECT_EQ(copy->endType, tmBar);
    std::unique_ptr<RPath> clone(p->createClone(nullptr));
    EXPECT_EQ(clone->x, p->x);
    EXPECT_EQ(clone->startSize, 2.5);

    // Converting to the window the path already belongs to, or to none, is refused and reported by
    // false.
    EXPECT_FALSE(p->convertCoords(&tens));
    EXPECT_FALSE(p->convertCoords(nullptr));
    auto window = fortyWindow();
    ASSERT_TRUE(p->convertCoords(window.get()));
    EXPECT_EQ(p->window, window.get());
    // The position on the page is kept while the units change: 10 units at ten per cm are 1 cm
    // from the origin, which is 1 unit in the new window.
    EXPECT_NEAR(p->x[0], 1, 1e-9);
    EXPECT_NEAR(p->y[1], 3, 1e-9);
    EXPECT_NEAR(p->drawY[1], 3, 1e-9);
}

// A path constructed with a list of objects takes its looks from the first path of its own type in
// that list. The annotation in front is passed over, and a polygon finds no model in a list that
// holds just a polyline.
TEST(RPath, LooksOfTheFirstPathOfItsKind)
{
    auto window = fortyWindow();
    RAnnotation note(window.get(), "a", 1, 1, 10, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, atUser, false, false,
                     false);
    auto model = path(window.get(), {1, 2}, {1, 2}, 4, true, tmOpenDot, tmBar, 2);
    // Both flags are true by default, as the polygon below shows, so they are switched off here to
    // make inheriting them distinguishable from the defaults.
    model->postData = false;
    model->dragging = false;
    QList<RGObject*> objects {&note, model.get()};
    const double x[] = {1, 2, 3};
    const double y[] = {1, 2, 1};
    RPath same(window.get(), otPolyline, ptDefault, x, y, 3, -1, &objects);
    EXPECT_TRUE(same.smoothing);
    EXPECT_EQ(same.fillColor, 4);
    EXPECT_EQ(same.startType, tmOpenDot);
    EXPECT_EQ(same.endSize, 2);
    EXPECT_FALSE(same.postData);
    EXPECT_FALSE(same.dragging);
    // The model's smoothing is taken over, but three points are too few for it, so -1 is replaced
    // by the point count.
    EXPECT_EQ(same.strokeCount, 3);

    // A list without a matching path and no list at all must lead to the same defaults.
    for (QList<RGObject*>* list : {&objects, static_cast<QList<RGObject*>*>(nullptr)}) {
        RPath other(window.get(), otPolygon, ptDefault, x, y, 3, 2, list);
        EXPECT_EQ(other.lineColor, 12);
        EXPECT_EQ(other.fillColor, -1);
        EXPECT_EQ(other.lineWidth, lwMedium);
        EXPECT_EQ(other.lineStyle, lsSolid);
        EXPECT_FALSE(other.smoothing);
        EXPECT_EQ(other.startType, tmNone);
        EXPECT_EQ(other.startSize, 3.0);
        EXPECT_TRUE(other.postData && other.clipping && other.dragging);
        // An explicit stroke count is kept even though it is smaller than the number of points, 2
        // of 3.
        EXPECT_EQ(other.strokeCount, 2);
    }

    // These fractions are exact in float and in double, so the widened values can be compared with
    // ==.
    const float fx[] = {1.5f, 2.5f};
    const float fy[] = {0.25f, 0.75f};
    RPath widened(window.get(), otPolyline, ptDefault, fx, fy, 2, -1, -1, 1, lwThin, lsSolid, false, tmNone, 1, tmNone,
                  1, true, true, true);
    EXPECT_EQ(widened.x, std::vector<double>({1.5, 2.5}));
    EXPECT_EQ(widened.strokeCount, 2);
    widened.clear();
    EXPECT_TRUE(widened.x.empty() && widened.drawX.empty());
}
