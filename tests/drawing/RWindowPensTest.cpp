/*
 * Checks how line style, width and symbol codes become names, Qt pens and PostScript procedures,
 * and how the antialiasing guard behaves. Lookups and PostScript setters are called directly,
 * while pens and brushes go through a window, whose colour scale and pixel scale decide what lands
 * on the painter. A PostScript body gathers the output of successive calls and is compared once at
 * the end, so the order of the calls is part of the expected text.
 */
#include "drawing/RAaSwitcher.h"
#include "drawing/RWindow.h"
#include "PostscriptBody.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
// 1188 x 840 pixels hold A4 at 40 pixels per cm.
constexpr int fortyWidth = 1188;
// 29.7 cm times 40 gives 1188 and 21 cm times 40 gives 840. The pen widths expected in pixels
// depend on this scale.
constexpr int fortyHeight = 840;
} // namespace

TEST(LineVocabularies, NamesOfCodes)
{
    struct
    {
        QString (*name)(quint8);
        int code;
        const char* expected;
    } cases[] = {
        {RWindow::nameLineStyle, 0, "solid"},
        {RWindow::nameLineStyle, 4, "dash-dot-dot"},
        {RWindow::nameLineStyle, 5, ""},
        {RWindow::nameLineWidth, 0, "very thin"},
        {RWindow::nameLineWidth, 7, "extra thick"},
        {RWindow::nameLineWidth, 8, ""},
        {RWindow::nameSymbol, 4, "inverted triangle"},
        {RWindow::nameSymbol, 7, "+"},
        {RWindow::nameSymbol, 8, ""},
        {RWindow::nameSymbol, 255, ""},
        // A negative code is a large byte.
        {RWindow::nameLineStyle, -1, ""},
    };
    // The cast turns -1 into 255, far past the table, while the failure message prints the code as
    // the signed number written in the row.
    for (const auto& c : cases)
        EXPECT_EQ(c.name(static_cast<quint8>(c.code)), QString(c.expected)) << c.code;
    EXPECT_EQ(RWindow::qtPenStyle(lsDashDot), Qt::DashDotLine);
}

TEST(LineVocabularies, PostscriptProceduresOfStylesAndWidths)
{
    PostscriptBody document;
    // Codes from files beyond the tables stay inside them.
    for (int style : {0, 1, 2, 3, 4, 7, -2})
        EXPECT_EQ(RWindow::psSetLineStyle(&document.ps, LineStyle(style)), QEL::NoErr);
    // Width -1 has an output of its own, "0 setlinewidth", and is not raised to the first entry; 9
    // is lowered to the last one, the same as 7.
    for (int width : {-1, 0, 3, 7, 9})
        EXPECT_EQ(RWindow::psSetLineWidth(&document.ps, LineWidth(width)), QEL::NoErr);
    EXPECT_EQ(RWindow::psSetLineWidth(nullptr, lwThin), QEL::FileErr);
    // Styles 3 and 4 share the dashed and dotted procedures, 7 ends as dotted and -2 as solid. The
    // call with the null stream leaves no text here.
    EXPECT_EQ(document.body(), "solid_line\ndashed_line\ndotted_line\ndashed_line\ndotted_line\ndotted_line\nsolid_line\n"
                               "0 setlinewidth\nvery_thin_line\nmedium_line\nextra_thick_line\nextra_thick_line\n");
}

TEST(LineVocabularies, PensAndBrushesOnScreenAndInPostscript)
{
    RWindow window(nullptr, fortyWidth, fortyHeight);
    window.colorScale.colors[2] = QColor(255, 0, 0);
    window.colorScale.colors[5] = QColor(0, 0, 255);
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    PostscriptBody document;

    EXPECT_EQ(window.setPen(&painter, &document.ps, 2, lwMedium, lsDotted), QEL::NoErr);
    QPen pen = painter.pen();
    EXPECT_EQ(pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(pen.width(), 4);
    EXPECT_EQ(pen.style(), Qt::DotLine);
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);

    // The brush keeps the pen unless asked; PostScript always takes the thinnest width.
    EXPECT_EQ(window.setBrush(&painter, &document.ps, 5, false), QEL::NoErr);
    EXPECT_EQ(painter.brush().color(), window.colorScale.colorf(5));
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(window.setBrush(&painter, nullptr, 5, true), QEL::NoErr);
    EXPECT_EQ(painter.pen().style(), Qt::NoPen);

    // The pen writes colour, style, then width; the first brush call writes colour and width. The
    // second brush call had no stream, so it adds nothing.
    EXPECT_EQ(document.body(), "1 0 0 S\ndotted_line\nmedium_line\n0 0 1 S\nvery_thin_line\n");
}

TEST(LineVocabularies, BrushAndPenOfFilledShapes)
{
    RWindow window(nullptr, fortyWidth, fortyHeight);
    // This scale differs from the window's own, so the colours below show that a scale passed in
    // takes precedence.
    RColorScale other;
    other.colors[3] = Qt::red;
    other.colors[5] = Qt::green;
    struct
    {
        double fill;
        double line;
        int width;
        bool hasBrush;
        int penWidth; // 0: no pen
        int penColor;
        Qt::PenCapStyle cap;
    } cases[] = {
        // Without a line pen the outline takes the fill colour, one pixel wide.
        {5, 3, -1, true, 1, 5, Qt::SquareCap},
        {-1, -1, -1, false, 0, 0, Qt::SquareCap},
        {-1, 3, lwMedium, false, 4, 3, Qt::SquareCap},
        {5, 3, lwExtraThick, true, 14, 3, Qt::SquareCap},
        // Codes beyond the table draw one pixel wide.
        {-1, 3, 9, false, 1, 3, Qt::SquareCap},
        {-1, -1, lwThin, false, 0, 0, Qt::SquareCap},
    };
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    // One painter serves the whole table, so each row starts with the brush and pen of the row
    // before. The second row passes only if the call clears both.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fill << " " << c.line << " " << c.width);
        window.setBrushAndPen(&painter, &other, c.fill, c.line, LineWidth(c.width), lsDashed);
        EXPECT_EQ(painter.brush().style() != Qt::NoBrush, c.hasBrush);
        if (c.hasBrush)
            EXPECT_EQ(painter.brush().color(), other.colorf(c.fill));
        if (c.penWidth == 0) {
            EXPECT_EQ(painter.pen().style(), Qt::NoPen);
            continue;
        }
        EXPECT_EQ(painter.pen().width(), c.penWidth);
        EXPECT_EQ(painter.pen().color(), other.colorf(c.penColor));
        EXPECT_EQ(painter.pen().capStyle(), c.cap);
        EXPECT_EQ(painter.pen().joinStyle(), Qt::BevelJoin);
        // An outline borrowed from the fill is solid even though dashes were asked for. Row one
        // has pen colour 5 equal to fill 5, so solid; row four has 3 against 5, so dashed.
        EXPECT_EQ(painter.pen().style(), c.penColor == c.fill ? Qt::SolidLine : Qt::DashLine);
    }
    // Millimetres, and the window's own colours without a scale.
    window.setBrushAndPen(&painter, nullptr, -1, 2, 0.8, lsSolid);
    // 0.8 mm is 0.08 cm, or 3.2 pixels at 40 per cm, which gives a pen of 3.
    EXPECT_EQ(painter.pen().width(), 3);
    EXPECT_EQ(painter.pen().color(), window.colorScale.colorf(2));
    // A width of 0 mm counts as having no line pen, so the outline takes fill colour 4 instead of
    // line colour 2.
    window.setBrushAndPen(&painter, nullptr, 4, 2, 0.0, lsSolid);
    EXPECT_EQ(painter.pen().width(), 1);
    EXPECT_EQ(painter.pen().color(), window.colorScale.colorf(4));
}

TEST(RAaSwitcher, SwitchesForItsScopeOnly)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    {
        RAaSwitcher on(&painter, true);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    }
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));

    // A guard that found the wanted state restores nothing.
    painter.setRenderHint(QPainter::Antialiasing, true);
    {
        // The hint is already on here. If the guard restored it regardless, the change to off made
        // inside the block would be undone at the closing brace.
        RAaSwitcher same(&painter, true);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));

    // A painter that becomes known later.
    {
        RAaSwitcher later(nullptr, true);
        // The hint is off when the painter is handed over, and that is the state the destructor
        // must bring back.
        later.doSwitch(&painter, true);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    }
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
}
