/*
 * Checks what a window draws for symbols, curves and error bars, on screen and in PostScript. The
 * earlier tests paint on a recording device and compare the recorded items' geometry, pen and
 * hints, or draw into a PostScript body and compare its text. The last two tests paint hundreds or
 * thousands of points into real images and compare these byte by byte with a reference painted in
 * a simpler way. Colour arguments are indexes into the fixture's palette (2 red, 3 blue, 4 green,
 * 5 yellow), and a negative one switches that line or fill off. Windows and devices are built
 * afresh for each case, so no state passes from one case to the next.
 */
#include "DrawingFixtures.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "drawing/RClipSwitcher.h"

#include <QPainter>
#include <QPixmap>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {
// The point (5, 2.5) lies at pixel (280, 620) and PostScript position (500, 250).
const double onePointX[] = {5};
// Pixel x is 80 + 40 * 5 = 280. Pixel y runs downwards from the plot's lower edge, so it is 720 -
// 40 * 2.5 = 620.
const double onePointY[] = {2.5};

// Moves recorded pixels to the symbol's centre, so that the tables can give outlines as small
// offsets. The order of the points is kept and is therefore compared too.
QPolygonF offsetsFrom(const QPolygonF& geometry, const QPointF& centre)
{
    QPolygonF offsets;
    for (const QPointF& p : geometry)
        offsets << p - centre;
    return offsets;
}

// Lets the tables use std::vector while the comparison runs on QPolygonF, which compares the
// points in order.
QPolygonF polygonOf(const std::vector<QPointF>& points)
{
    return QPolygonF(QVector<QPointF>(points.begin(), points.end()));
}
} // namespace

// The diameter decides the primitive: sizes 0.3 and 0.5 give trunc(0.96) = 0 and trunc(1.6) = 1
// and are drawn as points, 2 and 3 pixels become rectangles, and 4 and 6 pixels ellipses.
TEST(WindowSymbols, DotsByTheirPixelSize)
{
    struct
    {
        double size;
        DrawnItem::Kind kind;
        // The box starts at the centre less half the diameter in whole pixels: 3 wide starts at
        // 280 - 1 = 279, 6 wide at 280 - 3 = 277. A point has a box of no extent.
        QRectF box;
    } cases[] = {
        // At 40 pixels per cm the diameter is trunc(3.2 size) pixels.
        {1, DrawnItem::Rects, QRectF(279, 619, 3, 3)},
        {0.7, DrawnItem::Rects, QRectF(279, 619, 2, 2)},
        {2, DrawnItem::Ellipse, QRectF(277, 617, 6, 6)},
        {1.25, DrawnItem::Ellipse, QRectF(278, 618, 4, 4)},
        {0.3, DrawnItem::Points, QRectF(280, 620, 0, 0)},
        {0.5, DrawnItem::Points, QRectF(280, 620, 0, 0)},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        // Line colour -1 with lwNone leaves just the fill, colour 2, which the pen and brush
        // checks below rely on.
        window->drawDots(&painter, onePointX, onePointY, 1, c.size, -1, lwNone, lsSolid, 2);
        painter.end();
        // This has to be an ASSERT: the next line reads items[0], which does not exist when
        // nothing was drawn.
        ASSERT_EQ(device.items.size(), 1u) << c.size;
        const DrawnItem& dot = device.items[0];
        EXPECT_EQ(dot.kind, c.kind) << c.size;
        EXPECT_EQ(dot.geometry.boundingRect(), c.box) << c.size;
        // Without a line pen a filled dot is outlined in its fill colour.
        EXPECT_EQ(dot.pen.color(), QColor(Qt::red)) << c.size;
        EXPECT_EQ(dot.pen.width(), 1) << c.size;
    }
}

// Square, diamond and both triangles share one signature, so a table of member function pointers
// can run them through the same checks. The outlines are closed, with the first point repeated at
// the end.
TEST(WindowSymbols, FilledShapes)
{
    using Shape = void (RWindow::*)(QPainter*, const double*, const double*, int, double, double, LineWidth,
                                    LineStyle, double) const;
    struct
    {
        const char* name;
        Shape shape;
        double size;
        // Offsets from the centre in pixels, y downwards: the triangle's tip at -6 lies above the
        // centre, that of the inverted one at +6 below it.
        std::vector<QPointF> outline;
        bool antialiased;
    } cases[] = {
        // 2.5 at 40 pixels per cm: 0.038 s P = 3.8, 0.045 s P = 4.5, 0.052 s P = 5.2, 0.05 s P = 5.
        {"square", &RWindow::drawSquares, 2.5, {{-3, 3}, {3, 3}, {3, -3}, {-3, -3}, {-3, 3}}, false},
        // Any square is at least 2 pixels wide.
        {"tiny square", &RWindow::drawSquares, 0.01, {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}}, false},
        {"diamond", &RWindow::drawDiamonds, 2.5, {{0, 5}, {4, 0}, {0, -5}, {-4, 0}, {0, 5}}, true},
        // A very small diamond is flat.
        {"flat diamond", &RWindow::drawDiamonds, 0.1, {{0, 0}, {1, 0}, {0, 0}, {-1, 0}, {0, 0}}, true},
        {"triangle", &RWindow::drawTriangles, 2.5, {{-5, 4}, {5, 4}, {0, -6}, {-5, 4}}, true},
        {"inverted triangle", &RWindow::drawInvTriangles, 2.5, {{-5, -4}, {5, -4}, {0, 6}, {-5, -4}}, true},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        // The hint starts switched on, so that a square recorded without antialiasing shows that
        // the shape itself turned it off, and the check after drawing shows that it was put back.
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Just the first point has both coordinates. The second lacks x and the third lacks y, so
        // one missing coordinate must be enough to skip a point.
        const double x[] = {5, QEL::missDOUBLE, 5};
        const double y[] = {2.5, 1, QEL::missDOUBLE};
        (window.get()->*c.shape)(&painter, x, y, 3, c.size, 3, lwMedium, lsDashed, 5);
        (window.get()->*c.shape)(&painter, x, y, 3, 0, 3, lwMedium, lsDashed, 5);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing)) << c.name;
        painter.end();
        // Points at -1e10 are skipped; a size of 0 draws nothing.
        ASSERT_EQ(device.items.size(), 1u) << c.name;
        // Fill and outline arrive as one polygon item, with the brush in colour 5 and the pen in
        // colour 3. lwMedium is 4 pixels wide on this window.
        const DrawnItem& shape = device.items[0];
        EXPECT_EQ(shape.kind, DrawnItem::Polygon) << c.name;
        EXPECT_EQ(offsetsFrom(shape.geometry, QPointF(280, 620)), polygonOf(c.outline)) << c.name;
        EXPECT_EQ(shape.antialiased, c.antialiased) << c.name;
        EXPECT_EQ(shape.brush.color(), QColor(Qt::yellow)) << c.name;
        EXPECT_EQ(shape.pen.color(), QColor(Qt::blue)) << c.name;
        EXPECT_EQ(shape.pen.width(), 4) << c.name;
        EXPECT_EQ(shape.pen.style(), Qt::DashLine) << c.name;
        EXPECT_EQ(shape.pen.capStyle(), Qt::SquareCap) << c.name;
    }
}

// These shapes have no area, so their signature lacks the fill colour and needs its own member
// pointer type.
TEST(WindowSymbols, LineShapes)
{
    using Shape = void (RWindow::*)(QPainter*, const double*, const double*, int, double, double, LineWidth,
                                    LineStyle) const;
    struct
    {
        const char* name;
        Shape shape;
        // Outer ends of the rays, in drawing order. The centre is left out here and added when the
        // expected geometry is built.
        std::vector<QPointF> ends;
        bool antialiased;
    } cases[] = {
        {"star", &RWindow::drawStars, {{5, 0}, {-5, 0}, {0, 5}, {0, -5}, {3, 3}, {-3, -3}, {3, -3}, {-3, 3}}, true},
        {"X", &RWindow::drawCrosses, {{4, 4}, {-4, -4}, {4, -4}, {-4, 4}}, true},
        {"+", &RWindow::drawPluses, {{5, 0}, {-5, 0}, {0, 5}, {0, -5}}, false},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing, true);
        (window.get()->*c.shape)(&painter, onePointX, onePointY, 1, 2.5, 2, lwThin, lsDotted);
        // A negative line colour has nothing to draw with.
        (window.get()->*c.shape)(&painter, onePointX, onePointY, 1, 2.5, -1, lwThin, lsDotted);
        painter.end();
        ASSERT_EQ(device.items.size(), 1u) << c.name;
        const DrawnItem& rays = device.items[0];
        EXPECT_EQ(rays.kind, DrawnItem::Lines) << c.name;
        // A Lines item holds its segments as pairs of points. The end (5, 0) becomes the pair (0,
        // 0), (5, 0), so the star's eight rays make 16 points.
        QPolygonF expected;
        for (const QPointF& end : c.ends)
            expected << QPointF(0, 0) << end;
        EXPECT_EQ(offsetsFrom(rays.geometry, QPointF(280, 620)), expected) << c.name;
        EXPECT_EQ(rays.antialiased, c.antialiased) << c.name;
        EXPECT_EQ(rays.pen.color(), QColor(Qt::red)) << c.name;
        EXPECT_EQ(rays.pen.style(), Qt::DotLine) << c.name;
        EXPECT_EQ(rays.pen.joinStyle(), Qt::BevelJoin) << c.name;
    }
}

// Compares the whole text of the object, so the order of the set-up lines, the passes and the
// points is fixed as well. The painter is null here, which leaves the document as the one output.
TEST(WindowSymbols, SymbolsInPostscript)
{
    struct
    {
        const char* name;
        int type;
        // The size written to the document is 1.14 times this one: 2.5 becomes 2.85 and 1 becomes
        // 1.14.
        double size;
        double line;
        LineWidth width;
        double fill;
        // An empty text means that not even the opening and closing markers are written. The plus
        // without a line differs: its markers and the gsave and grestore pair remain, with nothing
        // between them.
        QByteArray expected;
    } cases[] = {
        // Filled and outlined: two passes, each with every point.
        {"filled triangle", stTriangle, 2.5, 1, lwVeryThin, 5,
         "%<Symbols>\ngsave\n/fill? true def 0.01 smul setlinewidth\n1 1 0 S\n500 250 2.85 trianr\n"
         "/fill? false def\n0 setgray\nvery_thin_line\nsolid_line\n500 250 2.85 trianr\ngrestore\n%</Symbols>\n\n"},
        // Line symbols are never filled; without a line there is no point line at all.
        {"plus without line", stPlus, 2.5, -1, lwThin, 5, "%<Symbols>\ngsave\ngrestore\n%</Symbols>\n\n"},
        {"dot outline only", stDot, 1, 2, lwMedium, -1,
         "%<Symbols>\ngsave\n/fill? false def\n1 0 0 S\nmedium_line\nsolid_line\n500 250 1.14 dotr\n"
         "grestore\n%</Symbols>\n\n"},
        // Types beyond the table take its last procedure.
        {"unknown type", 9, 1, 2, lwThin, 5,
         "%<Symbols>\ngsave\n/fill? false def\n1 0 0 S\nthin_line\nsolid_line\n500 250 1.14 plusr\n"
         "grestore\n%</Symbols>\n\n"},
        {"size 0", stSquare, 0, 2, lwThin, 5, ""},
        {"no type", -1, 1, 2, lwThin, 5, ""},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        PostscriptBody document;
        // The second point is missing, so a pass holds a single point line.
        const double x[] = {5, QEL::missDOUBLE};
        const double y[] = {2.5, 1};
        // The type is kept as an int in the table and cast here, which lets the cases pass -1 and
        // 9, values outside the named symbols.
        window->drawSymbols(nullptr, &document.ps, x, y, 2, SymbolType(c.type), c.size, c.line, c.width, lsSolid,
                            c.fill);
        EXPECT_EQ(document.body().toStdString(), c.expected.toStdString()) << c.name;
    }
}

// Checks that the type picks the right drawing method. Size 2.5 makes the dot trunc(3.2 * 2.5) = 8
// pixels wide, large enough to be an ellipse and not a point or rectangle.
TEST(WindowSymbols, SymbolTypesChooseTheirShapes)
{
    struct
    {
        int type;
        DrawnItem::Kind kind;
    } cases[] = {{stDot, DrawnItem::Ellipse}, {stSquare, DrawnItem::Polygon}, {stDiamond, DrawnItem::Polygon},
                 {stTriangle, DrawnItem::Polygon}, {stInvertedTriangle, DrawnItem::Polygon},
                 {stStar, DrawnItem::Lines}, {stX, DrawnItem::Lines}, {stPlus, DrawnItem::Lines}};
    for (const auto& c : cases) {
        auto window = fortyWindow();
        // Puts the window into its clipping state without a painter. The clip path expected at the
        // head of the symbols object below depends on this call.
        window->clip(nullptr, -1, lwNone);
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        PostscriptBody document;
        // One call serves both outputs, the painter and the document.
        window->drawSymbols(&painter, &document.ps, onePointX, onePointY, 1, SymbolType(c.type), 2.5, 1, lwThin,
                            lsSolid, 3);
        painter.end();
        ASSERT_EQ(device.items.size(), 1u) << c.type;
        EXPECT_EQ(device.items[0].kind, c.kind) << c.type;
        // A clipping window writes its clip path into the object.
        EXPECT_TRUE(document.body().startsWith("%<Symbols>\ngsave\n%<ClipPath>\n")) << c.type;
    }
}

TEST(WindowSymbols, Curves)
{
    // Two kinds of missing value are mixed: -1e10 at the second point and -999 at the last. The
    // cases declare one or the other as the curve's missing value, and the point with the other
    // one is then drawn as an ordinary position.
    const double x[] = {1, QEL::missDOUBLE, 3, -999};
    const double y[] = {1, 2, 1, 2};
    struct
    {
        const char* name;
        double missing;
        LineWidth width;
        // At 100 units per unit -999 is written as -99900. -1e10 would be -1e12 but appears as
        // -1000000000. The symbols' outline drops from thin_medium_line to thin_line, while
        // very_thin_line stays as it is.
        QByteArray expected;
    } cases[] = {
        // The curve takes the -1e10 point unless that is its missing value; the symbols never do, and
        // are outlined one width thinner.
        {"other missing value", -999, lwThinMedium,
         "%<Curve>\ngsave\nthin_medium_line\nsolid_line\n1 0 0 S\nnp\n100 100 M\n-1000000000 200 L\n300 100 L\n"
         "stroke\n%<Symbols>\ngsave\n/fill? true def 0.01 smul setlinewidth\n0 0 1 S\n100 100 1.14 square\n"
         "300 100 1.14 square\n-99900 200 1.14 square\n/fill? false def\n1 0 0 S\nthin_line\nsolid_line\n"
         "100 100 1.14 square\n300 100 1.14 square\n-99900 200 1.14 square\ngrestore\n%</Symbols>\n\n"
         "grestore\n%</Curve>\n\n"},
        {"missing -1e10", QEL::missDOUBLE, lwVeryThin,
         "%<Curve>\ngsave\nvery_thin_line\nsolid_line\n1 0 0 S\nnp\n100 100 M\n300 100 L\n-99900 200 L\nstroke\n"
         "%<Symbols>\ngsave\n/fill? true def 0.01 smul setlinewidth\n0 0 1 S\n100 100 1.14 square\n"
         "300 100 1.14 square\n-99900 200 1.14 square\n/fill? false def\n1 0 0 S\nvery_thin_line\nsolid_line\n"
         "100 100 1.14 square\n300 100 1.14 square\n-99900 200 1.14 square\ngrestore\n%</Symbols>\n\n"
         "grestore\n%</Curve>\n\n"},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        PostscriptBody document;
        // Of the colours 3 and 2, the first fills the symbols (0 0 1 S) and the second draws the
        // curve and the symbols' outlines (1 0 0 S).
        window->drawCurve(nullptr, &document.ps, x, y, 4, c.missing, stSquare, 1, 3, 2, c.width, lsSolid);
        EXPECT_EQ(document.body().toStdString(), c.expected.toStdString()) << c.name;
    }

    // On screen the missing point is bridged: one polyline through the three others.
    auto window = fortyWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    // Symbol type -1 leaves the symbols out, so the polyline is the one item to expect.
    window->drawCurve(&painter, nullptr, x, y, 4, QEL::missDOUBLE, SymbolType(-1), 1, 3, 2, lwThin, lsSolid);
    const double single[] = {1};
    // A curve of a single point adds no item, which the count of 1 below confirms.
    window->drawCurve(&painter, nullptr, single, single, 1, QEL::missDOUBLE, SymbolType(-1), 1, 3, 2, lwThin, lsSolid);
    painter.end();
    ASSERT_EQ(device.items.size(), 1u);
    EXPECT_EQ(device.items[0].kind, DrawnItem::Polyline);
    // x = -999 would be pixel 80 - 39960 = -39880 but is held at -10000. Its y is unaffected: 720
    // - 40 * 2 = 640.
    EXPECT_EQ(device.items[0].geometry, polygonOf({{120, 680}, {200, 680}, {-10000, 640}}));
    EXPECT_EQ(device.items[0].pen.capStyle(), Qt::RoundCap);
}

TEST(WindowSymbols, ErrorBars)
{
    const double x[] = {1, 2, QEL::missDOUBLE};
    const double y[] = {1, 2, 1};
    // The second point has no x error and gets just its vertical bar. The third has both errors
    // but no position, so it gets none.
    const float xError[] = {0.5f, QEL::missFLOAT, 1};
    const float yError[] = {0.25f, 1, 1};
    auto window = fortyWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    // One point, or no error values, draw nothing.
    window->drawErrorBars(&painter, nullptr, 1, x, y, xError, yError, 2, lwThin, lsSolid);
    window->drawErrorBars(&painter, nullptr, 3, x, y, nullptr, nullptr, 2, lwThin, lsSolid);
    // The same device is used for the real drawing below, so it must still be empty at this point
    // for the count of 1 to mean anything.
    EXPECT_TRUE(device.items.empty());
    window->drawErrorBars(&painter, nullptr, 3, x, y, xError, yError, 2, lwThin, lsSolid);
    painter.end();
    ASSERT_EQ(device.items.size(), 1u);
    // The points come in pairs, horizontal bar first. At (1, 1) an x error of 0.5 reaches 20
    // pixels to both sides of 120, and a y error of 0.25 reaches 10 from 680. At (2, 2) the error
    // of 1 reaches 40 from 640, giving 680 and 600.
    EXPECT_EQ(device.items[0].geometry,
              polygonOf({{100, 680}, {140, 680}, {120, 690}, {120, 670}, {160, 680}, {160, 600}}));
    EXPECT_EQ(device.items[0].pen.color(), QColor(Qt::red));
}

namespace {
// Positions over and around the plot area (0..10 x 0..5), a few missing, some stacked.
void scatteredPoints(std::vector<double>& x, std::vector<double>& y, int n, unsigned seed)
{
    // A fixed seed gives the same points on each run, so a failure can be repeated. The arithmetic
    // is unsigned, where overflow wraps around by definition.
    unsigned state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits of a 32-bit state and divides the remaining 24 by 2^24, which gives
        // values from 0 up to but not including 1.
        return double(state >> 8) / double(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        // x runs from -1.5 to 11.5 and y from -1 to 6, beyond the plot area on all four sides, so
        // clipping has something to cut. Index 5, 42 and so on lack x; index 7, 48 and so on lack
        // y.
        x.push_back(i % 37 == 5 ? QEL::missDOUBLE : -1.5 + 13 * next());
        y.push_back(i % 41 == 7 ? QEL::missDOUBLE : -1 + 7 * next());
    }
    // Stacked: the same point several times.
    for (int k = 0; k < 4; ++k) {
        // Index 1 is free of missing values under both rules above, so the four copies are real
        // points. They make the result n + 4 points long.
        x.push_back(x[1]);
        y.push_back(y[1]);
    }
}
} // namespace

// The picture painted with one call per point is the reference. A single call with all points must
// give the same bytes and leave the painter in the same state, whatever route the drawing takes
// for many points.
TEST(WindowSymbols, ManySymbolsPaintWhatTheShapesPaintOneByOne)
{
    struct
    {
        int type;
        double size;
        double line;
        double fill;
        LineWidth width;
        bool antialiased;
        int clip; // 0 none, 1 plot area, 2 a triangle
    } cases[] = {
        {stDot, 0.3, 2, 2, lwVeryThin, false, 0},       {stDot, 0.7, 2, 2, lwVeryThin, false, 1},
        {stDot, 1, 3, 3, lwThin, false, 2},             {stDot, 2, 2, 2, lwVeryThin, false, 1},
        {stDot, 2, 2, 2, lwVeryThin, true, 0},          {stSquare, 0.3, 2, 2, lwVeryThin, false, 0},
        {stSquare, 1, 2, -1, lwThin, true, 1},          {stSquare, 2.5, 3, 2, lwThin, false, 2},
        {stDiamond, 0.5, 2, 2, lwVeryThin, false, 1},   {stDiamond, 1.5, -1, 3, lwNone, false, 0},
        {stTriangle, 0.3, 2, 2, lwVeryThin, false, 0},  {stTriangle, 1, 2, 2, lwMedium, false, 2},
        {stTriangle, 1, 2, 2, lwVeryThin, true, 1},     {stInvertedTriangle, 0.3, 2, 2, lwVeryThin, false, 1},
        {stInvertedTriangle, 0.8, 3, 3, lwThin, false, 2}, {stInvertedTriangle, 2.5, 2, -1, lwThin, false, 0},
        {stStar, 0.3, 2, 2, lwVeryThin, false, 0},      {stStar, 1, 3, -1, lwThin, false, 1},
        {stStar, 2.5, 2, 2, lwMedium, false, 2},        {stStar, 1, -1, 2, lwThin, false, 0},
        {stX, 0.7, 2, 2, lwVeryThin, false, 1},         {stX, 1.5, 3, 3, lwThin, true, 0},
        {stPlus, 0.3, 2, 2, lwVeryThin, false, 2},      {stPlus, 2, 3, 3, lwMedium, true, 1},
        // Too large for a stamp.
        {stDot, 30, 2, 2, lwVeryThin, false, 1},
    };
    const QPolygonF triangle({QPointF(1, 0.5), QPointF(9.5, 1), QPointF(4, 4.8)});
    std::vector<double> x;
    std::vector<double> y;
    scatteredPoints(x, y, 400, 7);
    // Taken from the vector because the stacked points are added to the 400 asked for, which makes
    // 404.
    const int n = int(x.size());
    // The canvas pixmaps are 32-bit (Format_Invalid stands for a pixmap here), the exported pictures
    // premultiplied and shifted by whole pixels; a 16-bit image converts the colours on the way.
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16, QImage::Format_Invalid}) {
        for (const QPoint shift : {QPoint(0, 0), QPoint(3, -2)}) {
            for (const auto& c : cases) {
                const std::string name = std::to_string(c.type) + " size " + std::to_string(c.size) + " clip "
                    + std::to_string(c.clip) + " format " + std::to_string(int(format)) + " shift "
                    + std::to_string(shift.x());
                // Index 0 holds the picture drawn point by point, index 1 the one drawn in a
                // single call.
                QImage images[2];
                QString penLeft[2];
                for (int all = 0; all < 2; ++all) {
                    auto window = fortyWindow();
                    QImage& image = images[all];
                    QPixmap pixmap;
                    if (format == QImage::Format_Invalid)
                        pixmap = QPixmap::fromImage(fortyImage());
                    else
                        image = fortyImage().convertToFormat(format);
                    // A null pixmap means that the image is the device. The cast is needed because
                    // the two pointer types have no common type for the conditional operator.
                    QPainter painter(pixmap.isNull() ? static_cast<QPaintDevice*>(&image) : &pixmap);
                    painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
                    painter.translate(shift);
                    std::unique_ptr<RClipSwitcher> clip;
                    if (c.clip > 0)
                        clip = std::make_unique<RClipSwitcher>(window.get(), &painter, true,
                                                               c.clip == 2 ? &triangle : nullptr);
                    // A second colour over the first: later symbols cover earlier ones.
                    for (double offset : {0.0, 0.13}) {
                        // The second round is shifted by 0.13 units, about 5 pixels. Missing
                        // values stay untouched, since -1e10 + 0.13 would no longer equal the
                        // missing value and the point would be drawn.
                        std::vector<double> px(x);
                        for (double& v : px)
                            v = v == QEL::missDOUBLE ? v : v + offset;
                        // A negative colour stays negative in the second round, so a case without
                        // line or fill remains one.
                        const double line = offset > 0 && c.line >= 0 ? 4 : c.line;
                        const double fill = offset > 0 && c.fill >= 0 ? 5 : c.fill;
                        if (all) {
                            window->drawSymbols(&painter, nullptr, px.data(), y.data(), n, SymbolType(c.type), c.size,
                                                line, c.width, lsSolid, fill);
                        } else {
                            // Missing points are handed over too, one at a time, so the drawing
                            // method has to skip them in both ways of calling.
                            for (int i = 0; i < n; ++i)
                                window->drawSymbols(&painter, nullptr, &px[size_t(i)], &y[size_t(i)], 1,
                                                    SymbolType(c.type), c.size, line, c.width, lsSolid, fill);
                        }
                    }
                    // The painter is left as the shapes leave it.
                    penLeft[all] = QString::number(painter.pen().color().rgba()) + " "
                        + QString::number(painter.pen().widthF()) + " "
                        + QString::number(painter.testRenderHint(QPainter::Antialiasing));
                    // The switcher was built on this painter, so it is destroyed while the painter
                    // is still active. The pen was noted before that, to show the state left by
                    // the symbols themselves.
                    clip.reset();
                    painter.end();
                    if (!pixmap.isNull())
                        image = pixmap.toImage();
                }
                EXPECT_EQ(penLeft[1], penLeft[0]) << name;
                int differing = 0;
                // Counts differing rows by raw bytes. Whole rows can be compared because 1188
                // pixels of 2 or 4 bytes make 2376 or 4752 bytes, both multiples of 4, so these
                // images have no padding at the row ends. Another canvas width could bring padding
                // into the comparison.
                for (int row = 0; row < fortyHeight; ++row)
                    differing += std::memcmp(images[0].constScanLine(row), images[1].constScanLine(row),
                                             size_t(images[0].bytesPerLine()))
                        != 0;
                EXPECT_EQ(differing, 0) << name;
            }
        }
    }
}

// One-pixel dots set the pixels that the pen sets for the points, in the colours it gives them, whatever the
// clip, the shift, the device and the colour's transparency; the painter keeps the dot's pen and brush.
TEST(WindowSymbols, OnePixelDotsPaintWhatThePenPaintsAsPoints)
{
    std::vector<double> x;
    std::vector<double> y;
    scatteredPoints(x, y, 3000, 11);
    const int n = int(x.size());
    const QPolygonF triangle({QPointF(1, 0.5), QPointF(9.5, 1), QPointF(4, 4.8)});
    // Besides whole-pixel shifts there is one of half a pixel, which puts the points between
    // device pixels, and the last two states change opacity and antialiasing.
    const struct
    {
        int clip; // 0 none, 1 plot area, 2 a triangle
        QPointF shift;
        double opacity;
        bool antialiased;
    } states[] = {
        {0, {0, 0}, 1, false},   {1, {0, 0}, 1, false},    {2, {0, 0}, 1, false}, {0, {3, -2}, 1, false},
        {2, {-5, 7}, 1, false},  {0, {0.5, 0}, 1, false},  {1, {0, 0}, 0.5, false}, {0, {0, 0}, 1, true},
    };
    for (QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGB16, QImage::Format_Invalid}) {
        // The second colour is half transparent. Stacked points then reveal whether a pixel hit
        // several times ends up the same in both ways of painting.
        for (const QColor& colour : {QColor(0, 0, 255), QColor(200, 30, 10, 128)}) {
            for (const auto& s : states) {
                SCOPED_TRACE(std::to_string(int(format)) + " alpha " + std::to_string(colour.alpha()) + " clip "
                             + std::to_string(s.clip) + " shift " + std::to_string(s.shift.x()) + " opacity "
                             + std::to_string(s.opacity) + " antialiased " + std::to_string(s.antialiased));
                QImage images[2];
                for (int byPoints = 0; byPoints < 2; ++byPoints) {
                    auto window = fortyWindow();
                    // Replaces the fixture's green in this window, since the calls below fill with
                    // index 4.
                    window->colorScale.colors[4] = colour;
                    QPixmap pixmap;
                    QImage& image = images[byPoints];
                    if (format == QImage::Format_Invalid)
                        pixmap = QPixmap::fromImage(fortyImage());
                    else
                        image = fortyImage().convertToFormat(format);
                    QPainter painter(pixmap.isNull() ? static_cast<QPaintDevice*>(&image) : &pixmap);
                    painter.setRenderHint(QPainter::Antialiasing, s.antialiased);
                    painter.translate(s.shift);
                    painter.setOpacity(s.opacity);
                    std::unique_ptr<RClipSwitcher> clip;
                    if (s.clip > 0)
                        clip = std::make_unique<RClipSwitcher>(window.get(), &painter, true,
                                                               s.clip == 2 ? &triangle : nullptr);
                    if (byPoints) {
                        // A count of 0 paints no dots but still leaves the dot's pen and brush on
                        // the painter, which drawPoints below then uses. Without this call the
                        // points would come out in the painter's default pen.
                        window->drawDots(&painter, x.data(), y.data(), 0, 0.3, -1, lwNone, lsSolid, 4);
                        // The reference skips missing points itself and takes its positions from
                        // pixelPoint, so both ways start from the same whole pixels.
                        std::vector<QPoint> points;
                        for (int i = 0; i < n; ++i)
                            if (x[size_t(i)] != QEL::missDOUBLE && y[size_t(i)] != QEL::missDOUBLE)
                                points.push_back(window->pixelPoint(x[size_t(i)], y[size_t(i)]));
                        painter.drawPoints(points.data(), int(points.size()));
                    } else {
                        window->drawDots(&painter, x.data(), y.data(), n, 0.3, -1, lwNone, lsSolid, 4);
                        // Checked in the drawing branch, so the pen and brush must also be in
                        // place after dots were really painted. The full pen is compared, cap and
                        // join included.
                        EXPECT_EQ(painter.pen(), QPen(QBrush(colour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                        EXPECT_EQ(painter.brush(), QBrush(colour));
                    }
                    clip.reset();
                    painter.end();
                    if (!pixmap.isNull())
                        image = pixmap.toImage();
                }
                // Equal sizes are a condition for the loop below, which takes its row count and
                // row length from the first image alone.
                ASSERT_EQ(images[0].size(), images[1].size());
                int differing = 0;
                for (int row = 0; row < images[0].height(); ++row)
                    differing += std::memcmp(images[0].constScanLine(row), images[1].constScanLine(row),
                                             size_t(images[0].bytesPerLine()))
                        != 0;
                EXPECT_EQ(differing, 0);
                // Two blank pictures would also be equal, so this makes sure that something was
                // painted. The white image is converted to the same format first, so that a
                // difference in format cannot satisfy the check.
                EXPECT_NE(images[0], fortyImage().convertToFormat(images[0].format()));
            }
        }
    }
}
