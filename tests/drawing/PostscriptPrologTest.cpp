/*
 * Runs the PostScript prolog and the drawing output through Ghostscript, to show that the two fit
 * together. One test looks up each name the output relies on, one has a string printed back, and
 * two write whole pages, render them and compare single pixels with positions worked out by hand.
 * The prolog path is static state of RPostscript: the page tests set it before opening a document
 * and clear it after closing. A page has to be closed before it is rendered.
 */
#include "drawing/RPostscript.h"
#include "Ghostscript.h"
#include "LabelFonts.h"
#include "DrawingFixtures.h"
#include "TestFiles.h"
#include "maps/RGeographicMap.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PostscriptProlog, DefinesEveryNameTheOutputUses)
{
    // Procedures and variables of drawing output, with the line patterns, widths and symbols.
    const char* names[] = {
        "BeginPlot", "EndPlot", "UsrSys", "default_usrsys", "magnify", "np", "M", "L", "R", "Fill", "S",
        "setTextFillColor", "setTextFrameColor", "smul", "SetMyFont", "getfont", "showstring", "rotatedText",
        "clipRotatedText", "rotlabl", "arrow", "hlp-dev", "rxh-d", "ryh-d", "whitebox", "blackbox", "dotr", "square",
        "diam", "trianr", "utrianr", "starr", "xr", "plusr", "solid_line", "dashed_line", "dotted_line",
        "very_thin_line", "thin_line", "thin_medium_line", "medium_line", "medium_thick_line", "thick_line",
        "very_thick_line", "extra_thick_line", "j", "g", "G", "E", "xll", "xur", "yg", "TA_CC", "TA_LU", "TA_RU",
        "fill?", "stroke?", "frame?", "usrclip?", "usrrot?", "lorg", "labl", "scalefak", "lenfak", "fontfak",
        "xOrigin", "yOrigin", "dfltFont", "nativeFont", "red", "gre", "blu", "d", "xmin", "xmax", "ymin", "ymax",
    };
    QByteArray program = fileBytes(prologPath());
    ASSERT_FALSE(program.isEmpty()) << prologPath().toStdString();
    // The lookup runs between BeginPlot and EndPlot, as drawing output does, so names that exist
    // only there are found too.
    program += "\nBeginPlot\n[";
    // The slash makes each name a literal in the array; without it the interpreter would execute
    // the name while building the array.
    for (const char* name : names)
        program += QByteArray(" /") + name;
    // For a known name, where leaves its dictionary and true, and both the dictionary and the name
    // are popped. For an unknown name it leaves false, and the name is printed with a space. A
    // complete prolog therefore prints nothing.
    program += " ] { dup where { pop pop } { =only ( ) print } ifelse } forall\nEndPlot\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("names.ps");
    ASSERT_TRUE(writeFile(path, program));
    QByteArray missing;
    ASSERT_TRUE(runGhostscript({"-dNODISPLAY", path}, &missing));
    EXPECT_EQ(missing, QByteArray()) << "undefined: " << missing.toStdString();
}

TEST(PostscriptProlog, DrawingRunsThroughGhostscript)
{
    labelRenderer();
    RPostscript::setPreamble(prologPath());
    QTemporaryDir dir;
    const QString path = dir.filePath("page.ps");
    RPostscript ps;
    QRect bb;
    ps.bbFromScrBb(bb, QRect(QPoint(0, 0), QPoint(400, 400)), 400, 40, 40, true);
    ASSERT_EQ(ps.openFile(path, true, bb, 1, false), QEL::NoErr);
    // User 0..1000 covers 10 cm from the page offsets (4, 15) cm; 17.01 points per cm.
    EXPECT_EQ(ps.setUsrSys(0, 1000, 10, 0, 0, 1000, 10, 0), QEL::NoErr);
    ps.objectBegin("Square", true);
    ps.setColor(QColor(255, 0, 0));
    // Corners 100 and 300 are 1 cm and 3 cm in user space, which puts the square at 5 to 7 cm
    // across and 16 to 18 cm up the paper.
    ps.writeln(QByteArray("np 100 100 M 300 100 L 300 300 L 100 300 L 100 100 L Fill"));
    ps.objectEnd("Square", true);
    ps.writeln(QByteArray("/lorg 6 def 12.0 SetMyFont /fill? false def /stroke? false def 0 setgray"));
    // The label mixes markup, parentheses and characters beyond ASCII, so a missing escape would
    // break the program at this string.
    ps.writeln("(" + RPostscript::psString(QStringLiteral("T~^2 ~$a~#b (x) \u00b0C \u00e4 \u00b1"), true)
               + ")\n30 500 400 rotatedText");
    ps.writeln(QByteArray("/fill? true def 0 0 1 S"));
    const char* symbols[] = {"dotr", "square", "diam", "trianr", "utrianr", "starr", "xr", "plusr"};
    int x = 100;
    // Eight symbols stand 100 units, or 1 cm, apart at y = 800, which is 15 + 8 = 23 cm up the
    // paper.
    for (const char* symbol : symbols) {
        ps.writeln(QByteArray::number(x) + " 800 10 " + symbol);
        x += 100;
    }
    ps.writeln(QByteArray("/fill? false def thin_line dashed_line 2 45 500 600 arrow solid_line"));
    ASSERT_EQ(ps.close(), QEL::NoErr);
    // The path is shared by the whole test process, so it is cleared for the tests that follow.
    RPostscript::setPreamble(QString());

    const QImage image = renderA4(path);
    // A4 at one pixel per point. Image rows count from the top and PostScript from the bottom,
    // hence the 842 minus a height in the checks below.
    ASSERT_EQ(image.size(), QSize(595, 842));
    // The square spans 5..7 cm by 16..18 cm on the paper: points 85..119 by 272..306.
    struct
    {
        int x, y;
        QRgb colour;
    } pixels[] = {
        {102, 842 - 289, qRgb(255, 0, 0)}, {88, 842 - 275, qRgb(255, 0, 0)}, {116, 842 - 303, qRgb(255, 0, 0)},
        {80, 842 - 289, qRgb(255, 255, 255)}, {124, 842 - 289, qRgb(255, 255, 255)},
        {102, 842 - 267, qRgb(255, 255, 255)}, {102, 842 - 311, qRgb(255, 255, 255)}, {20, 20, qRgb(255, 255, 255)},
    };
    // Three points lie inside the square, near its middle and two opposite corners. The others lie
    // about five points outside its edges or far off on the page, so a shift or a wrong scale
    // shows up.
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.x << " " << p.y;
    // The symbols row at 23 cm and the label left ink.
    int blue = 0;
    // 23 cm at 17.01 points is row 391. The symbols' centres run from 5 to 12 cm, or 85 to 204
    // points, which the scan covers with a margin.
    for (int px = 70; px < 240; ++px)
        blue += image.pixel(px, 842 - 391) == qRgb(0, 0, 255) ? 1 : 0;
    EXPECT_GT(blue, 20);
}

TEST(PostscriptProlog, LabelTextsComeBackAsTheirLatin1Bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("print.ps");
    // An unescaped parenthesis or backslash would end or alter the string literal. The degree
    // sign, U+00B0, is expected back as byte CA and not as B0.
    const QByteArray operand = RPostscript::psString(QStringLiteral("a) (b\\\u00b0"), true);
    ASSERT_TRUE(writeFile(path, "(" + operand + ") print\n"));
    QByteArray printed;
    ASSERT_TRUE(runGhostscript({"-dNODISPLAY", path}, &printed));
    EXPECT_EQ(printed, QByteArray("a) (b\\\xca"));
}

TEST(PostscriptProlog, EveryDrawingPrimitiveRunsThroughGhostscript)
{
    labelRenderer();
    RPostscript::setPreamble(prologPath());
    QTemporaryDir dir;
    const QString path = dir.filePath("primitives.ps");
    auto window = fortyWindow();
    // The values drawn below include 20, above this range, so the out-of-range colour is written
    // too.
    window->colorScale.setZRange(0, 10);
    RPostscript ps;
    ASSERT_EQ(openFortyDocument(ps, path, *window), QEL::NoErr);

    // PostScript paint covers what lies beneath it, so the background has to come first.
    window->drawBackground(nullptr, &ps, 4);
    window->clip(nullptr, -1, lwNone);
    const double sx[] = {1, 3, 3, 1, 1};
    const double sy[] = {1, 1, 3, 3, 1};
    window->drawPoly(nullptr, &ps, sx, sy, 5, 2, 1, lwThin, lsDashed);
    window->drawRect(nullptr, &ps, 7, 3.5, 9, 4.5, 5, 1, lwMedium, lsDotted);
    const double px[] = {6, 8};
    const double py[] = {2, 2};
    const double values[] = {5, 20};
    const double my[] = {3, 3};
    window->drawDataMarks(nullptr, &ps, 2, px, my, values, nullptr, 3, 3, -1, 0, false, nullptr, true);
    window->drawDataMarks(nullptr, &ps, 2, px, py, values, nullptr, 1, -2, 1, 0, false, nullptr, false);
    // Each symbol type is drawn once, a unit apart, so that none of their procedures goes
    // untested.
    for (int type = 0; type < RWindow::sizeSymbols; ++type) {
        const double tx[] = {1.0 + type};
        const double ty[] = {4.5};
        window->drawSymbols(nullptr, &ps, tx, ty, 1, SymbolType(type), 2, 1, lwThin, lsSolid, 6);
    }
    // The third x is the missing-value constant, so the curve has to be written around a gap.
    const double cx[] = {4, 5, QEL::missDOUBLE, 6};
    const double cy[] = {0.5, 1, 0.5, 0.5};
    window->drawCurve(nullptr, &ps, cx, cy, 4, QEL::missDOUBLE, stDiamond, 1, 7, 1, lwThinMedium, lsSolid);
    // The second arrow has a negative magnitude.
    const double magnitude[] = {1, -0.5};
    const double directions[] = {30, 0};
    window->drawArrows(nullptr, &ps, px, py, 2, magnitude, directions, 1, 1, lwThin, lsSolid);
    window->drawArrowHead(nullptr, &ps, 9, 1, 0.5, 90, 1, lwThin, lsSolid);
    const float u[] = {1, 2};
    const float v[] = {1, 0};
    window->drawDataArrows(nullptr, &ps, 2, px, py, values, nullptr, u, v, 1, -2, lwThin, lsSolid, 0, nullptr);
    window->drawDataNumbers(nullptr, &ps, 2, px, py, values, nullptr, 10, 1, 1, 0, nullptr);
    window->drawDataSizedDots(nullptr, &ps, 2, px, py, values, nullptr, 2, 5, 1, lwThin, 0, nullptr);
    window->drawString(nullptr, &ps, QStringLiteral("T~^2 \u00b0C"), 5, 4, 20, 0, RTextAlign(RTextAlign::LeftBottom), 1,
                       6, 2, lwThin, lsSolid);
    window->unclip(nullptr);
    window->drawFrame(nullptr, &ps, false, 1, lwMedium);
    window->drawClipPath(nullptr, &ps, 2, lwThin);
    window->drawStamp(nullptr, &ps, QStringLiteral("collection"), -1, 1);

    RGeographicMap map(-180, 180, -90, 90);
    map.setMapType(RGeographicMap::OrthographicEquatorial, 0, 0);
    const QImage canvas(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    RWindow mapWindow(window.get(), &map, 8, 2, 4, 10, const_cast<QImage*>(&canvas));
    // Set before drawing, because the pixel checks at the end expect black for station group 1 and
    // blue for the map background.
    mapWindow.colorScale.colors[1] = Qt::black;
    mapWindow.colorScale.colors[3] = Qt::blue;
    // The map goes into the same open document as a second window, so its placement must be
    // written before anything is drawn in it.
    ASSERT_EQ(mapWindow.psSetWindow(&ps), QEL::NoErr);
    mapWindow.drawBackground(nullptr, &ps, 3);
    mapWindow.drawMapClipPath(nullptr, &ps, 1, lwThin, lsSolid, -1);
    double lon[] = {0, 30};
    double lat[] = {0, 30};
    const int groups[] = {1, 2};
    mapWindow.drawMapStations(nullptr, &ps, 2, lon, lat, groups, stTriangle, 1, -2, lwThin, lsSolid);
    ASSERT_EQ(ps.close(), QEL::NoErr);
    RPostscript::setPreamble(QString());

    const QImage image = renderA4(path);
    ASSERT_EQ(image.size(), QSize(595, 842));
    // A window point (x, y) lies on the paper at 0.6 (6 + x, 18 + y) cm.
    auto pixelAt = [&](double x, double y) {
        // Point (2, 2) gives 0.6 * 8 * 28.35 = 136 across and 0.6 * 20 * 28.35 = 340 up, which is
        // pixel (136, 502).
        return image.pixel(int(0.6 * (6 + x) * 28.35), 842 - int(0.6 * (18 + y) * 28.35));
    };
    // The four points lie on bare background, in the polygon, in the rectangle and on the first
    // data mark at (6, 3).
    EXPECT_EQ(pixelAt(0.5, 3.5), qRgb(0, 255, 0));
    EXPECT_EQ(pixelAt(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(pixelAt(8, 4), qRgb(255, 255, 0));
    EXPECT_EQ(pixelAt(6.05, 3), qRgb(0, 0, 255));
    // The map fills its outline (a circle of 2 cm about the centre) in colour 3 and marks the station at
    // its centre in the colour of group 1.
    EXPECT_EQ(image.pixel(int(0.6 * (4 + 5) * 28.35), 842 - int(0.6 * (15 + 11) * 28.35)), qRgb(0, 0, 255));
    // The circle is centred at (10, 27) cm before the factor 0.6. This point, (7.5, 25.5), is 2.9
    // cm away and stays white, while (9, 26) above is 1.4 cm away and is filled.
    EXPECT_EQ(image.pixel(int(0.6 * (4 + 3.5) * 28.35), 842 - int(0.6 * (15 + 10.5) * 28.35)), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(int(0.6 * (4 + 6) * 28.35), 842 - int(0.6 * (15 + 12) * 28.35)), qRgb(0, 0, 0));
}
