/*
 * Checks how a window draws gridded fields: shaded cells, erased cells, and contour fills with
 * their labels and lines. The tests build small grids, draw them into a PostScript document, a
 * recording device or an image, and compare the result with text, rectangles or pixels worked out
 * by hand. Grid values are flat arrays with x running fastest, so node (i, j) stands at j * nx +
 * i. A null painter or a null PostScript target is passed where only the other kind of output is
 * looked at.
 */
#include "DrawingFixtures.h"
#include "LabelFonts.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "drawing/RTextRenderer.h"
#include "gobjects/RContour.h"
#include "gobjects/RContourLabelSet.h"
#include "gobjects/RSegmentedPolygon.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// The result starts with the from marker itself and stops just before to. Without from it is
// empty; without to it runs to the end of the text, since mid takes a length of -1 as all the
// rest.
QByteArray between(const QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    const int start = text.indexOf(from);
    if (start < 0)
        return QByteArray();
    const int end = text.indexOf(to, start + from.size());
    return text.mid(start, end < 0 ? -1 : end - start);
}
} // namespace

TEST(WindowFields, ShadedAndErasedCellsInPostscript)
{
    // x = {0, 1, 3} gives the x edges -0.5, 0.5, 2, 4 (PostScript -50, 50, 200, 400); y = {0, 1} the
    // row edges -0.5, 0.5, 1.5. Values go in x fastest; the two cells of column 0 share one colour.
    double x[] = {0, 1, 3};
    double y[] = {0, 1};
    double values[] = {0.5, 0.9, 0.2, 0.5, 0.9, 0.9};
    // Palette numbers: L of 0.5, H of 0.9, M of 0.2. Quality applies to node (1, 0).
    struct
    {
        const char* name;
        float quality;
        float limit;
        // What column 1 writes between its /xll line and pop: j steps over a cell that is left
        // out, a number with G paints in that colour, and g paints again in the same one.
        const char* column1;
        // What erasing writes for column 1: the cell in row 0, or nothing when both cells stay.
        const char* erased1;
    } cases[] = {
        {"quality above the limit", 5, 4, "j\nH G\n", "0 E\n"},
        {"quality at the limit", 5, 5, "H G\ng\n", ""},
        {"no number", NAN, 5, "j\nH G\n", ""},
    };
    // Quality 5 fails a limit of 4 but passes a limit of 5, so the limit itself is still good. NaN
    // is the odd case: the cell is neither shaded nor erased.
    for (const auto& c : cases) {
        auto window = fortyWindow();
        window->setColorScale(0, 1, -0.1, 0.1, QString());
        auto number = [&](double v) { return QByteArray::number(int(window->colorScale.colorfIndex(v))); };
        // The text comes in by value because QByteArray::replace works in place. The letters
        // become palette numbers only here, once the window has its colour scale.
        auto named = [&](QByteArray text) {
            return text.replace("L G", number(0.5) + " G").replace("H G", number(0.9) + " G")
                .replace("M G", number(0.2) + " G");
        };
        // If both values fell on one palette number, the expected text could not tell column 0
        // from column 1.
        ASSERT_NE(number(0.5), number(0.9));
        float quality[] = {0, c.quality, 0, 0, 0, 0};
        PostscriptBody document;
        window->drawShadedField(nullptr, &document.ps, x, 3, y, 2, values, quality, c.limit, nullptr);
        window->eraseField(nullptr, &document.ps, x, 3, y, 2, quality, c.limit, 0, nullptr);
        const QByteArray body = document.body();
        const QByteArray rows = "/yg [\n-50\n50\n150\n] def\n\n";
        const QByteArray shaded = named("/xll -50 def /xur 50 def 0\nL G\ng\npop\n/xll 50 def /xur 200 def 0\n" +
                                        QByteArray(c.column1) + "pop\n/xll 200 def /xur 400 def 0\nM G\nH G\npop\n");
        // Rows, columns and closing tag are matched as one block, so extra output between them
        // fails too.
        EXPECT_NE(body.indexOf("%</ClipPath>\n\n" + rows + shaded + "grestore\n%</ShadedField>"), -1)
            << c.name << "\n" << body.constData();
        const QByteArray erased = "/xll -50 def /xur 50 def\n/xll 50 def /xur 200 def\n" + QByteArray(c.erased1) +
            "/xll 200 def /xur 400 def\ngrestore\n%</ErasedField>";
        EXPECT_NE(body.indexOf("0 setgray\nthin_line\n\n" + rows + erased), -1) << c.name << "\n" << body.constData();
    }
}

TEST(WindowFields, DegenerateAndLargeGrids)
{
    // A single row or column has no cell size; a grid beyond the old 1499-node scratch arrays draws.
    struct
    {
        const char* name;
        int nx;
        int ny;
        size_t rects;
    } cases[] = {{"1 x n", 1, 4, 0}, {"n x 1", 4, 1, 0}, {"2000 x 2", 2000, 2, 4000}};
    for (const auto& c : cases) {
        std::vector<double> x(size_t(c.nx)), y(size_t(c.ny)), v(size_t(c.nx * c.ny), 0.5);
        for (int i = 0; i < c.nx; ++i)
            x[size_t(i)] = 10.0 * i / c.nx;
        for (int j = 0; j < c.ny; ++j)
            y[size_t(j)] = j;
        // Quality 9 against the limit 1 below makes eraseField take every cell, the same ones that
        // were shaded.
        std::vector<float> q(v.size(), 9);
        auto window = fortyWindow();
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        PostscriptBody document;
        window->drawShadedField(&painter, &document.ps, x.data(), c.nx, y.data(), c.ny, v.data(), nullptr, 0, nullptr);
        window->eraseField(&painter, &document.ps, x.data(), c.nx, y.data(), c.ny, q.data(), 1, 0, nullptr);
        painter.end();
        // Shaded and erased: every cell twice.
        EXPECT_EQ(device.itemsOf(DrawnItem::Rects).size(), 2 * c.rects) << c.name;
        const QByteArray body = document.body();
        // A column writes one /xll per call, so 2000 columns give 4000 in two calls; a degenerate
        // grid writes none.
        EXPECT_EQ(body.count("/xll"), c.rects ? 2 * c.nx : 0) << c.name;
        EXPECT_EQ(body.contains("ShadedField"), c.rects > 0) << c.name;
    }
}

TEST(WindowFields, ShadedCellsOnScreen)
{
    // Cells span their edge pixels: cell (0, 0) of x = {0, 1, 3} runs from x pixel 60 to 100 and from
    // y pixel 700 (edge 0.5) to 739; the colour changes only between cells of different colour.
    double x[] = {0, 1, 3};
    double y[] = {0, 1};
    double values[] = {0.5, 0.5, 0.9, 0.5, 0.5, 0.9};
    auto window = fortyWindow();
    window->setColorScale(0, 1, -0.1, 0.1, QString());
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    window->drawShadedField(&painter, nullptr, x, 3, y, 2, values, nullptr, 0, nullptr);
    painter.end();
    const auto rects = device.itemsOf(DrawnItem::Rects);
    ASSERT_EQ(rects.size(), 6u);
    // The rectangle ends one past its last pixel: 100 + 1 = 101 and 739 + 1 = 740.
    EXPECT_EQ(rects[0].geometry.boundingRect(), QRectF(QPointF(60, 700), QPointF(101, 740)));
    EXPECT_FALSE(rects[0].antialiased);
    EXPECT_EQ(rects[0].pen.style(), Qt::NoPen);
    EXPECT_EQ(rects[0].brush.color(), window->colorScale.zColor(0.5));
    // On screen the cells come row by row, so index 2 is cell (2, 0) with value 0.9. The
    // PostScript output goes column by column instead.
    EXPECT_EQ(rects[2].brush.color(), window->colorScale.zColor(0.9));
}

TEST(WindowFields, ContourFillsLabelsAndLines)
{
    labelRenderer();
    // A 3 x 30 grid rising to the right: level 1 covers its right part, and its line is long enough
    // for a label.
    double x[] = {0, 5, 10};
    double y[30];
    double v[90];
    for (int j = 0; j < 30; ++j) {
        y[j] = 5.0 * j / 29;
        // Each row holds 0, 1.5 and 3 at x = 0, 5 and 10, so level 1 lies at 5 * 1 / 1.5 = 10/3,
        // which is 333 in PostScript units.
        v[3 * j] = 0;
        v[3 * j + 1] = 1.5;
        v[3 * j + 2] = 3;
    }
    // Draws the same field in a new window and document each time, so two results can differ only
    // through the fill colour.
    auto contoured = [&](double fill) {
        auto window = fortyWindow();
        window->setColorScale(0, 3, -0.1, 0.1, QString());
        QMap<double, RContourSpec> specs;
        RContourSpec spec;
        spec.level = 1;
        spec.fillColor = fill;
        spec.lineColor = 2;
        specs.insert(1, spec);
        PostscriptBody document;
        window->drawContouredField(nullptr, &document.ps, x, 3, y, 30, v, specs, nullptr, nullptr, 0);
        return document.body();
    };
    const double levelColour = RColorScale(0, 3, -0.1, 0.1, QString()).colorfIndex(1);
    // -2 is the level's own colour.
    EXPECT_EQ(contoured(-2), contoured(levelColour));
    // -1 means no fill, while 3 is used as a palette number.
    for (double fill : {-1.0, 3.0}) {
        const QByteArray body = contoured(fill);
        const int filled = body.indexOf("fill\n");
        const int labels = body.indexOf("%<ContourLabels>");
        const int lines = body.indexOf("%<ContourLines>");
        // No fill writes neither colour nor path.
        EXPECT_EQ(filled >= 0, fill > -1) << fill;
        EXPECT_EQ(body.indexOf(" S\nnp\n") >= 0, fill > -1) << fill;
        // The order matters: a fill written later would cover the labels, and the lines have to
        // keep out of the label boxes.
        ASSERT_GE(labels, 0) << fill;
        ASSERT_GT(lines, labels) << fill;
        if (fill > -1)
            EXPECT_LT(filled, labels) << fill;
        // The line of level 1 crosses the grid at x = 10/3: one stroke inside, never along the border.
        const QByteArray lineObjects = between(body, "%<ContourLines>", "%</ContourLines>");
        EXPECT_EQ(lineObjects.count("stroke"), 1) << fill;
        EXPECT_EQ(lineObjects.count("\n333 "), 1) << fill << lineObjects.constData();
        // The line runs straight up the grid, so its label is turned by 90 or 270 degrees; both
        // reading directions are accepted.
        EXPECT_TRUE(body.contains("(1) 90 333 ") || body.contains("(1) 270 333 ")) << fill << body.constData();
        EXPECT_TRUE(body.contains("%</ContourField>")) << fill;
    }
}

TEST(WindowFields, LabelsStayFreeOfLinesOnScreenAndRepeat)
{
    labelRenderer();
    auto window = fortyWindow();
    QImage image = fortyImage();
    QPainter painter(&image);
    window->clip(&painter, -1, lwNone);
    // At 40 pixels per cm the label's point (5, 2.5) falls on pixel (280, 620), the centre of the
    // 16 x 10 box counted below.
    const QList<RContourLabel> labels = {{5, 2.5, 0, RContourSpec(12.5, 0, lsSolid, lwVeryThin, 1, 3, 12)}};
    // This call takes the label's box out of the painter's clip, which is why even a plain
    // drawLine afterwards cannot reach it.
    window->drawContourLabels(&painter, nullptr, labels);
    // A thick red line through the label afterwards stays out of its box.
    painter.setPen(QPen(Qt::red, 6));
    painter.drawLine(QPoint(100, 620), QPoint(460, 620));
    painter.end();
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(countPixels(image, QRect(272, 615, 16, 10), red), 0);
    // Red further left proves that the line was drawn at all, and blue around the centre that the
    // label was.
    EXPECT_GT(countPixels(image, QRect(100, 615, 40, 10), red), 0);
    EXPECT_GT(countPixels(image, QRect(260, 600, 40, 40), qRgb(0, 0, 255)), 0);

    // The same field twice gives the same labels.
    double x[] = {0, 5, 10};
    double y[30];
    double v[90];
    for (int j = 0; j < 30; ++j) {
        y[j] = 5.0 * j / 29;
        for (int i = 0; i < 3; ++i)
            v[3 * j + i] = i + 3.0 * j / 29;
    }
    std::vector<QByteArray> bodies;
    // Both rounds use the same window, so anything the first drawing leaves behind that moves a
    // label shows up as a difference.
    for (int k = 0; k < 2; ++k) {
        QMap<double, RContourSpec> specs;
        for (double level : {1.0, 2.0, 3.0}) {
            RContourSpec spec;
            spec.level = level;
            specs.insert(level, spec);
        }
        PostscriptBody document;
        window->drawContouredField(nullptr, &document.ps, x, 3, y, 30, v, specs, nullptr, nullptr, 0);
        bodies.push_back(between(document.body(), "%<ContourLabels>", "%</ContourLabels>"));
    }
    // Without this check two blocks with no labels would pass as equal.
    EXPECT_TRUE(bodies[0].contains("rotatedText"));
    EXPECT_EQ(bodies[0], bodies[1]);
}
