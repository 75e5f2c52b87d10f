/*
 * Checks the lines, polygons, arrows, frames, clip paths, map outlines and layout grid that a
 * window draws, on screen and in PostScript. Calls take plot positions in centimetres; in the flat
 * test window (x, y) becomes pixel (80 + 40x, 720 - 40y) or PostScript position (100x, 100y).
 * Screen output is collected by a recording device and read after the painter has ended in nearly
 * all cases, while PostScript is compared as text. Several tests switch clipping on first, because
 * clipped objects carry the clip path with them and some drawings must lift the clip and restore
 * it.
 */
#include "DrawingFixtures.h"
#include "LabelFonts.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Keeps the points in order and does not close the shape; a closed polygon has to repeat its first
// point itself.
QPolygonF polygonOf(const std::vector<QPointF>& points)
{
    return QPolygonF(QVector<QPointF>(points.begin(), points.end()));
}

// Wraps the operators in the object markers and the gsave and grestore pair. The inner text must
// end with a newline, since grestore follows directly.
QByteArray polygonObject(const QByteArray& inner)
{
    return "%<Polygon>\ngsave\n" + inner + "grestore\n%</Polygon>\n\n";
}

// A map window of the whole globe on the forty-pixel canvas.
struct MapWindow
{
    explicit MapWindow(RGeographicMap::MapType type)
    {
        map.setMapType(type, 0, 0);
        const QImage device(fortyWidth, fortyHeight, QImage::Format_ARGB32);
        window = std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, const_cast<QImage*>(&device));
        // The tests below expect these two positions as blue, "0 0 1 S", and yellow, "1 1 0 S".
        window->colorScale.colors[3] = Qt::blue;
        window->colorScale.colors[5] = Qt::yellow;
    }
    // Has to stay declared before window, which is given its address: members are destroyed in
    // reverse order, so the window goes first.
    RGeographicMap map {-180, 180, -90, 90};
    std::unique_ptr<RWindow> window;
};
} // namespace

// M takes an absolute position and R a step from the previous one: (1, 1) to (3, 2) becomes "100
// 100 M" and "200 100 R". A single point writes nothing at all, even with a fill colour.
TEST(WindowLines, PolygonsInPostscript)
{
    struct
    {
        const char* name;
        std::vector<QPointF> points;
        // A negative colour leaves out its step, and lwNone leaves out the stroke whatever the
        // line colour. The path is written once and serves both Fill and stroke when both are
        // wanted.
        double fill;
        double line;
        LineWidth width;
        LineStyle style;
        QByteArray expected;
    } cases[] = {
        {"one point", {{1, 1}}, 3, 1, lwThin, lsSolid, ""},
        {"two-point line", {{1, 1}, {3, 2}}, -1, 1, lwThin, lsDashed,
         polygonObject("np\n100 100 M\n200 100 R\nthin_line\ndashed_line\n0 setgray\nstroke\n")},
        // Repeated positions are dropped, except the last point.
        {"repeats", {{1, 1}, {1.001, 1}, {2, 1}, {2, 1}}, -1, 1, lwThin, lsSolid,
         polygonObject("np\n100 100 M\n100 0 R\n0 0 R\nthin_line\nsolid_line\n0 setgray\nstroke\n")},
        {"fill only", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, 3, -1, lwThin, lsSolid,
         polygonObject("np\n0 0 M\n100 0 R\n0 100 R\n-100 -100 R\n0 0 1 S\nFill\n")},
        {"no line width", {{0, 0}, {1, 0}}, -1, 2, lwNone, lsSolid, polygonObject("np\n0 0 M\n100 0 R\n")},
        {"filled and stroked", {{0, 0}, {1, 0}, {1, 1}}, 5, 2, lwMedium, lsDotted,
         polygonObject("np\n0 0 M\n100 0 R\n0 100 R\n1 1 0 S\nFill\nmedium_line\ndotted_line\n1 0 0 S\nstroke\n")},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        PostscriptBody document;
        // Repeats are found after rounding to PostScript units: 1.001 cm is 100.1, rounds to 100
        // and is dropped. The equal last point stays and gives "0 0 R".
        window->drawPoly(nullptr, &document.ps, polygonOf(c.points), c.fill, c.line, c.width, c.style);
        // As std::string, a mismatch is printed by gtest as readable text.
        EXPECT_EQ(document.body().toStdString(), c.expected.toStdString()) << c.name;
    }
}

TEST(WindowLines, PointFormsAndClippedPolygons)
{
    auto window = fortyWindow();
    // Without painter, colour or line width this draws nothing and only marks the window as
    // clipped.
    window->clip(nullptr, -1, lwNone);
    PostscriptBody document;
    const double x[] = {1, 3};
    const double y[] = {1, 2};
    window->drawPoly(nullptr, &document.ps, x, y, 2, -1, 1, lwThin, lsSolid);
    const QPointF points[] = {{1, 1}, {3, 2}};
    window->drawPoly(nullptr, &document.ps, points, 2, -1, 1, lwThin, lsSolid);
    // A count of zero and a null array are both accepted and write nothing, so the body ends after
    // the first two objects.
    window->drawPoly(nullptr, &document.ps, x, y, 0, -1, 1, lwThin, lsSolid);
    window->drawPoly(nullptr, &document.ps, static_cast<const double*>(nullptr), y, 2, -1, 1, lwThin, lsSolid);
    // The clip path is the 10 by 5 cm plot area. It stands inside the object's gsave and grestore,
    // so it ends with the object and each clipped object has to bring its own.
    const QByteArray clipped = polygonObject("%<ClipPath>\nnp 0 0 M\n1000 0 L\n1000 500 L\n0 500 L\n0 0 L\nclip\n"
                                             "%</ClipPath>\n\nnp\n100 100 M\n200 100 R\nthin_line\nsolid_line\n"
                                             "0 setgray\nstroke\n");
    EXPECT_EQ(document.body(), clipped + clipped);
}

TEST(WindowLines, PolygonsOnScreen)
{
    auto window = fortyWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    const QPolygonF square = polygonOf({{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}});
    window->drawPoly(&painter, nullptr, square, 3, 2, lwMedium, lsDashed);
    window->drawPoly(&painter, nullptr, polygonOf({{1, 1}, {2, 1}, {2, 2}}), -1, 2, lwThin, lsSolid);
    window->drawPoly(&painter, nullptr, polygonOf({{1, 1}}), 3, 2, lwThin, lsSolid);
    painter.end();
    // Two items for the filled and stroked square, one for the open line and none for the single
    // point.
    ASSERT_EQ(device.items.size(), 3u);

    const DrawnItem& fill = device.items[0];
    EXPECT_EQ(fill.kind, DrawnItem::Polygon);
    EXPECT_EQ(fill.brush.color(), QColor(Qt::blue));
    // The fill has a pen of its own colour, one pixel wide, besides its brush.
    EXPECT_EQ(fill.pen.color(), QColor(Qt::blue));
    EXPECT_EQ(fill.pen.width(), 1);
    EXPECT_EQ(fill.geometry, polygonOf({{120, 680}, {160, 680}, {160, 640}, {120, 640}, {120, 680}}));

    // The closed square is stroked with its second point repeated, so its first corner is a join.
    const DrawnItem& outline = device.items[1];
    EXPECT_EQ(outline.kind, DrawnItem::Polyline);
    EXPECT_EQ(outline.geometry, polygonOf({{120, 680}, {160, 680}, {160, 640}, {120, 640}, {120, 680}, {160, 680}}));
    EXPECT_EQ(outline.pen.color(), QColor(Qt::red));
    EXPECT_EQ(outline.pen.width(), 4);
    EXPECT_EQ(outline.pen.style(), Qt::DashLine);
    EXPECT_EQ(outline.pen.joinStyle(), Qt::RoundJoin);
    // An open line gets no extra point; only a polygon whose last point equals its first is
    // extended.
    EXPECT_EQ(device.items[2].geometry, polygonOf({{120, 680}, {160, 680}, {160, 640}}));
}

TEST(WindowLines, LinesRectanglesFramesAndClipPaths)
{
    auto window = fortyWindow();
    window->clip(nullptr, -1, lwNone);
    PostscriptBody document;
    window->drawLine(nullptr, &document.ps, 0, 0, 2, 1, 3, lwThin, lsSolid);
    // Line colour -1 and lwNone leave just the Fill in the expected text.
    window->drawRect(nullptr, &document.ps, 1, 1, 3, 2, 5, -1, lwNone, lsSolid);
    window->drawFrame(nullptr, &document.ps, false, 1, lwMedium);
    // The frame is drawn unclipped and leaves the window clipped.
    EXPECT_TRUE(window->clipping);
    // Clipping is off from here on, and the last object is expected without a clip path.
    window->unclip(nullptr);
    // Strokes the outline of the plot area. It starts at the origin, "0 0 M", whereas drawFrame
    // starts at the top left corner, "0 500 M", and goes down first.
    window->drawClipPath(nullptr, &document.ps, 2, lwThin);
    const QByteArray clip = "%<ClipPath>\nnp 0 0 M\n1000 0 L\n1000 500 L\n0 500 L\n0 0 L\nclip\n%</ClipPath>\n\n";
    EXPECT_EQ(document.body(),
              polygonObject(clip + "np\n0 0 M\n200 100 R\nthin_line\nsolid_line\n0 0 1 S\nstroke\n")
                  + polygonObject(clip + "np\n100 100 M\n200 0 R\n0 100 R\n-200 0 R\n0 -100 R\n1 1 0 S\nFill\n")
                  + polygonObject("np\n0 500 M\n0 -500 R\n1000 0 R\n0 500 R\n-1000 0 R\nmedium_line\nsolid_line\n"
                                  "0 setgray\nstroke\n")
                  + polygonObject("np\n0 0 M\n1000 0 R\n0 500 R\n-1000 0 R\n0 -500 R\nthin_line\nsolid_line\n"
                                  "1 0 0 S\nstroke\n"));

    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    // The corners come in reverse order, (3, 2) before (1, 1), and still have to cover x from 120
    // to 200 and y from 640 to 680.
    window->drawRect(&painter, nullptr, 3, 2, 1, 1, 5, 2, lwThin, lsSolid);
    painter.end();
    const std::vector<DrawnItem> rects = device.itemsOf(DrawnItem::Rects);
    // Fill and outline are separate items, and the outline has no brush so that it cannot paint
    // over the fill.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].geometry.boundingRect(), QRectF(QPointF(120, 640), QPointF(200, 680)));
    EXPECT_EQ(rects[0].brush.color(), QColor(Qt::yellow));
    EXPECT_EQ(rects[1].brush.style(), Qt::NoBrush);
    EXPECT_EQ(rects[1].pen.color(), QColor(Qt::red));
}

TEST(WindowLines, ArrowsLongerThanAHalfMillimetre)
{
    auto window = fortyWindow();
    const double x[] = {5, 5, 5, 5};
    const double y[] = {2.5, 2.5, 2.5, 1};
    // The limit itself is excluded: 0.05 cm is skipped and 0.051 cm is drawn. Both outputs leave
    // out the first arrow, so three remain.
    const double magnitude[] = {0.05, 0.051, 4, -4};
    const double angle[] = {30, 0, 0, 0};
    PostscriptBody document;
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    window->drawArrows(&painter, &document.ps, x, y, 4, magnitude, angle, 1, 2, lwVeryThin, lsSolid);
    painter.end();
    // Each arrow is written as magnitude, angle and centre. The sign is passed on, so -4 stays -4
    // with angle 0.
    EXPECT_EQ(document.body(), "%<Arrows>\ngsave\nsolid_line\nvery_thin_line\n1 0 0 S\n0.051 0 500 250 arrow\n"
                               "4 0 500 250 arrow\n-4 0 500 100 arrow\ngrestore\n%</Arrows>\n\n");

    const std::vector<DrawnItem> shafts = device.itemsOf(DrawnItem::Lines);
    const std::vector<DrawnItem> heads = device.itemsOf(DrawnItem::Polyline);
    ASSERT_EQ(shafts.size(), 3u);
    ASSERT_EQ(heads.size(), 3u);
    // Four cm along x through (280, 620): a head 0.4 of the length, 0.1 of it to each side.
    EXPECT_EQ(shafts[1].geometry, polygonOf({{200, 620}, {360, 620}}));
    // A head runs from wing to tip to wing, which makes index 1 the tip. With a shaft of 160
    // pixels it is 64 long and 16 to each side: 360 - 64 = 296 and 620 -/+ 16.
    EXPECT_EQ(heads[1].geometry, polygonOf({{296, 604}, {360, 620}, {296, 636}}));
    // A negative magnitude points against its angle.
    EXPECT_EQ(shafts[2].geometry, polygonOf({{360, 680}, {200, 680}}));
    EXPECT_EQ(heads[2].geometry.at(1), QPointF(200, 680));
    // A short shaft gets a relatively larger head: 0.051 cm is 2 pixels.
    EXPECT_EQ(heads[0].geometry.at(1), QPointF(281, 620));
    EXPECT_EQ(heads[0].pen.color(), QColor(Qt::red));
}

TEST(WindowLines, ArrowHeads)
{
    auto window = fortyWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    PostscriptBody document;
    window->drawArrowHead(&painter, &document.ps, 5, 2.5, 1, 0, 1, lwThin, lsSolid);
    painter.end();
    const std::vector<DrawnItem> wings = device.itemsOf(DrawnItem::Polyline);
    // Each wing is a line of its own from the tip, not one three-point head as in drawArrows. In
    // pixels the base is 40 back and the wings 0.35 * 40 = 14 to the side.
    ASSERT_EQ(wings.size(), 2u);
    // The base lies 1 cm behind the tip, the wings 0.35 cm to either side.
    EXPECT_EQ(wings[0].geometry, polygonOf({{280, 620}, {240, 634}}));
    EXPECT_EQ(wings[1].geometry, polygonOf({{280, 620}, {240, 606}}));
    // The closing marker has a slash after "%<" or "%", so this counts opened objects only.
    EXPECT_EQ(document.body().count("%<Polygon>"), 2);
}

TEST(WindowLines, BackgroundsAndMapOutlines)
{
    {
        auto window = fortyWindow();
        PostscriptBody document;
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        window->drawBackground(&painter, &document.ps, -1);
        // This window has no curved map outline, so nothing is drawn even though a line colour and
        // a fill colour are given.
        window->drawMapClipPath(&painter, &document.ps, 1, lwThin, lsSolid, 3);
        EXPECT_TRUE(device.items.empty());
        window->drawBackground(&painter, &document.ps, 4);
        painter.end();
        // The exact text also shows that the two calls before wrote nothing. The rectangle is
        // given by names such as xmin and ymax instead of numbers.
        EXPECT_EQ(document.body(), "%<WindowBackground>\ngsave\n0 1 0 S\nnp xmin ymin M xmax ymin L\nxmax ymax L "
                                   "xmin ymax L xmin ymin L fill\ngrestore\n%</WindowBackground>\n\n");
        ASSERT_EQ(device.items.size(), 1u);
        EXPECT_EQ(device.items[0].geometry.boundingRect(), QRectF(window->plotRect));
        EXPECT_EQ(device.items[0].brush.color(), QColor(Qt::green));
    }
    struct
    {
        RGeographicMap::MapType type;
        // True where the map's edge is not the plot rectangle. Such a map fills its background
        // through the outline instead of writing a WindowBackground object.
        bool outline;
    } maps[] = {{RGeographicMap::DefaultProjection, false}, {RGeographicMap::OrthographicEquatorial, true}};
    for (const auto& m : maps) {
        SCOPED_TRACE(testing::Message() << "map type " << m.type);
        MapWindow map(m.type);
        PostscriptBody document;
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        map.window->clip(&painter, -1, lwNone);
        map.window->drawBackground(&painter, &document.ps, 5);
        map.window->drawMapClipPath(&painter, &document.ps, 3, lwThin, lsSolid, -1);
        painter.end();
        const QByteArray body = document.body();
        EXPECT_EQ(body.contains("WindowBackground"), !m.outline);
        // One object comes from the background fill and one from the stroked outline.
        EXPECT_EQ(body.count("%<MapClipPath>"), m.outline ? 2 : 0);
        if (!m.outline)
            continue;
        // The outline is written with absolute positions, each once, and never clipped itself.
        QPolygonF outline;
        // Asks the window for the same outline again, so the first position written can be
        // compared without fixed numbers.
        map.window->clipPath(outline);
        const int first = body.indexOf("%<MapClipPath>");
        // Cuts from the first opening marker up to its closing one, which is the background fill;
        // that is why the piece ends with grestore.
        const QByteArray fill = body.mid(first, body.indexOf("%</MapClipPath>") - first);
        EXPECT_TRUE(fill.startsWith("%<MapClipPath>\ngsave\nnp " + QByteArray::number(map.window->psX(outline[0].x()))
                                    + ' ' + QByteArray::number(map.window->psY(outline[0].y())) + " M\n"));
        const QList<QByteArray> lines = fill.split('\n');
        EXPECT_GE(fill.count(" L\n"), 4);
        // Equal neighbouring lines would mean that a position was written twice after rounding.
        for (int i = 1; i < lines.size(); ++i)
            EXPECT_NE(lines[i], lines[i - 1]) << i;
        EXPECT_TRUE(fill.endsWith("1 1 0 S\nFill\ngrestore\n"));
        // "np" directly after the marker is how the window's own clip path begins. A MapClipPath
        // object has gsave in between, so it does not match.
        EXPECT_FALSE(body.contains("ClipPath>\nnp"));
        EXPECT_TRUE(body.contains("thin_line\nsolid_line\n0 0 1 S\nstroke\ngrestore\n%</MapClipPath>"));
        // On screen the fill and the outline are polygons of the map's outline.
        EXPECT_EQ(device.itemsOf(DrawnItem::Polygon).size(), 1u);
        EXPECT_EQ(device.itemsOf(DrawnItem::Polyline).size(), 1u);
        // Clipping was switched on before the two calls and has to be on again after them.
        EXPECT_TRUE(map.window->clipping);
    }
}

TEST(WindowLines, ClippedMapsDrawTheirOutlineAsAPolygon)
{
    MapWindow map(RGeographicMap::OrthographicEquatorial);
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    // Given a colour and a line width, clip also strokes the outline besides setting the clipping.
    map.window->clip(&painter, 3, lwMedium);
    painter.end();
    const std::vector<DrawnItem> outlines = device.itemsOf(DrawnItem::Polyline);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0].pen.color(), QColor(Qt::blue));
    EXPECT_EQ(outlines[0].pen.width(), 4);
    // The outline starts at the south-west corner, which the equatorial map draws at the bottom centre.
    double west, east, south, north;
    map.map.domain(west, east, south, north);
    // Replaces the longitude and latitude in west and south with projected positions, which the
    // window's matrix then turns into pixels.
    map.map.project(west, south);
    const QPointF corner = map.window->matrix.map(QPointF(west, south));
    EXPECT_NEAR(outlines[0].geometry.first().x(), corner.x(), 1);
    EXPECT_NEAR(outlines[0].geometry.first().y(), corner.y(), 1);
    // The southern edge of the whole globe is the pole, a single point on the central meridian in
    // an equatorial view, hence the middle of the plot area.
    EXPECT_NEAR(corner.x(), (map.window->left + map.window->right) / 2.0, 1);
}

TEST(WindowLines, HighlightMarksKeepTheirUnclampedY)
{
    auto window = fortyWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    // x far right is clamped to 10000; y far below stays 720 + 300 * 40.
    window->drawMark(&painter, 1000, -300, Qt::red, 2);
    painter.end();
    const std::vector<DrawnItem> lines = device.itemsOf(DrawnItem::Lines);
    ASSERT_EQ(lines.size(), 2u);
    // Each arm runs from 12 pixels after the centre to 13 before it, 25 in all.
    EXPECT_EQ(lines[0].geometry, polygonOf({{10000, 12732}, {10000, 12707}}));
    EXPECT_EQ(lines[1].geometry, polygonOf({{10012, 12720}, {9987, 12720}}));
    EXPECT_EQ(lines[0].pen.width(), 2);
    EXPECT_EQ(lines[0].pen.capStyle(), Qt::SquareCap);
    const std::vector<DrawnItem> dots = device.itemsOf(DrawnItem::Ellipse);
    ASSERT_EQ(dots.size(), 1u);
    // Five pixels wide and starting 2 before the centre, so the centre pixel is in the middle of
    // the dot.
    EXPECT_EQ(dots[0].geometry.boundingRect(), QRectF(9998, 12718, 5, 5));
}

TEST(WindowLines, BandsAroundProjectedPolylines)
{
    auto window = fortyWindow();
    const double x[] = {0, 5};
    const double y[] = {1, 1};
    double dx[2] = {};
    double dy[2] = {};
    QPolygon band;
    // The width 4 is an offset in pixels to each side. The polygon goes forward along one side,
    // back along the other and closes: 680 + 4 = 684 and 680 - 4 = 676.
    window->bandPolygon(x, y, 2, band, 4, dx, dy);
    // Pixel y grows downwards, so the first side lies below the line on screen.
    EXPECT_EQ(band, QPolygon(QVector<QPoint>{{80, 684}, {280, 684}, {280, 676}, {80, 676}, {80, 684}}));
    EXPECT_EQ(dx[0], 0);
    // The offsets come back in centimetres: 4 pixels at 40 per centimetre are 0.1, negative
    // because plot y grows upwards.
    EXPECT_DOUBLE_EQ(dy[0], -0.1);
    // One point has no direction to offset from. The band still holds the first result here, so
    // the call has to clear it.
    window->bandPolygon(x, y, 1, band, 4, nullptr, nullptr);
    EXPECT_TRUE(band.isEmpty());
}

TEST(WindowLines, SegmentedPolygonsStrokeOnlyTheirSegments)
{
    auto window = fortyWindow();
    RSegmentedPolygon polygon;
    polygon.points = polygonOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    polygon.segmentStarts = {0, 3, 5, 9};
    // The third segment claims more nodes than there are, the fourth starts beyond them.
    polygon.segmentCounts = {2, 3, 10, 2};
    // The pointers are worked out from the copy's own points. Index 1 starts at node 3, index 3
    // starts at node 9 of six and index 4 names no segment, so the last two give null.
    const RSegmentedPolygon copy(polygon);
    EXPECT_EQ(copy.strokeSegmentData(1), copy.points.constData() + 3);
    EXPECT_EQ(copy.strokeSegmentData(3), nullptr);
    EXPECT_EQ(copy.strokeSegmentData(4), nullptr);

    PostscriptBody document;
    window->drawSegmentedPolygon(nullptr, &document.ps, &copy, 1, lwThin, lsSolid);
    // Nodes 0 to 1 and 3 to 5 are stroked as separate objects, with no line across the gap at node
    // 2. The third segment has only node 5 left and writes nothing.
    EXPECT_EQ(document.body(),
              polygonObject("np\n0 0 M\n100 0 R\nthin_line\nsolid_line\n0 setgray\nstroke\n")
                  + polygonObject("np\n300 0 M\n100 0 R\n100 0 R\nthin_line\nsolid_line\n0 setgray\nstroke\n"));
}

TEST(WindowLines, LayoutGrid)
{
    // The grid writes numbers, so it needs the label renderer, unlike the other tests here.
    labelRenderer();
    auto window = fortyWindow();
    // The grid covers the whole page, far beyond the plot area, so clipping must be lifted for it
    // and then restored.
    window->clip(nullptr, -1, lwNone);
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing, true);
    window->drawLayoutGrid(&painter, 3);
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    painter.end();
    EXPECT_TRUE(window->clipping);
    // A4 landscape: 42 lines across every half centimetre up to 21 cm, 59 up to 29.7 cm.
    const std::vector<DrawnItem> lines = device.itemsOf(DrawnItem::Lines);
    ASSERT_EQ(lines.size(), 42u + 59u);
    for (const DrawnItem& line : lines) {
        // The painter came in with antialiasing on, so drawLayoutGrid has to switch it off for the
        // lines and on again afterwards.
        EXPECT_FALSE(line.antialiased);
        EXPECT_EQ(line.pen.color(), QColor(Qt::blue));
        EXPECT_EQ(line.pen.width(), 1);
    }
    // 0.5 cm up from the bottom of the 840-pixel canvas.
    EXPECT_EQ(lines[0].geometry, polygonOf({{0, 820}, {1188, 820}}));
    // 21 numbers up the left edge and 29 along the bottom, each on a box of colour 15.
    const std::vector<DrawnItem> boxes = device.itemsOf(DrawnItem::Polygon);
    // Numbers stand at whole centimetres only, half as often as the lines: 1 to 21 and 1 to 29.
    ASSERT_EQ(boxes.size(), 21u + 29u);
    EXPECT_EQ(boxes[0].brush.color(), window->colorScale.colorf(15));
}
