/*
 * Checks the two-dimensional histogram from counting to drawing. Points are sorted into cells held
 * row by row from the bottom, with means, correlation and a fitted line computed beside them, and
 * the tests show which of these follow a mask. Further tests write the cells to a text file and
 * fill lone empty cells from their neighbours. The drawing tests look at painted pixels and at the
 * PostScript text that draw() produces.
 */
#include "science/RHistogram2D.h"

#include "../drawing/LabelFonts.h"
#include "../drawing/PostscriptBody.h"
#include "TestFiles.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"

#include <QBitArray>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(RHistogram2D, CountsStatisticsAndExport)
{
    // The value -1e10 marks a missing coordinate. The last two points each lack one of theirs, so
    // three of the five pairs count.
    const std::vector<double> x = {0.5, 1.5, 1.5, -1e10, 0.7};
    const std::vector<double> y = {0.5, 0.5, 0.2, 0.9, -1e10};
    RHistogram2D h(2, 0, 2, 1, 0, 1, 5, x.data(), y.data(), "X", "Y");
    EXPECT_EQ(h.counts, (std::vector<double> {1, 2}));
    EXPECT_EQ(h.pointCount, 3);
    EXPECT_DOUBLE_EQ(h.xMean, 3.5 / 3);
    EXPECT_DOUBLE_EQ(h.yMean, 0.4);
    // The line through the three complete pairs: y = 0.575 - 0.15 x, residuals 0, 0.15 and -0.15.
    EXPECT_NEAR(h.intercept, 0.575, 1e-12);
    EXPECT_NEAR(h.slope, -0.15, 1e-12);
    // The squared residuals add up to 0.0225 + 0.0225 = 0.045 and are divided by the number of
    // points, 3, without taking off the two fitted parameters.
    EXPECT_NEAR(h.rmsResidual, std::sqrt(0.045 / 3), 1e-12);
    EXPECT_NEAR(h.correlation, -0.5, 1e-12);

    QTemporaryDir dir;
    const QString path = dir.filePath("cells.txt");
    ASSERT_TRUE(h.exportToSpreadsheet(path));
    const QByteArray header = "Cruise\tStation\tDmy\tX\tY\tCount\tXleft\tYbottom\tXright\tYtop\n";
    // That is 45 letters, 9 tabs and one line feed.
    EXPECT_EQ(header.size(), 55);
    // Each row gives column/row as the station, the centre of the cell, its count and its four
    // edges. The comparison is byte for byte, so number format and line ends are part of what is
    // tested.
    EXPECT_EQ(fileBytes(path), header + "Histogram2D\t0/0\t0\t0.5\t0.5\t1\t0\t0\t1\t1\n"
                                        "Histogram2D\t1/0\t0\t1.5\t0.5\t2\t1\t0\t2\t1\n");
    // A directory standing where the file belongs.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_FALSE(h.exportToSpreadsheet(dir.filePath("taken")));
}

TEST(RHistogram2D, MaskLimitsStatisticsButNotTheLine)
{
    const std::vector<double> x = {0, 1, 2, 3};
    const std::vector<double> y = {0, 2, 4, 0};
    QBitArray mask(4, true);
    // Masks out (3, 0). The other three points lie on y = 2x, hence the correlation of 1, but the
    // line is still fitted to all four points and has a slope of 0.2.
    mask.clearBit(3);
    const RHistogram2D all(2, 0, 4, 2, 0, 4, 4, x.data(), y.data(), "X", "Y");
    const RHistogram2D masked(2, 0, 4, 2, 0, 4, 4, x.data(), y.data(), "X", "Y", &mask);
    EXPECT_EQ(masked.pointCount, 3);
    EXPECT_NEAR(masked.correlation, 1, 1e-12);
    EXPECT_DOUBLE_EQ(masked.xMean, 1);
    EXPECT_DOUBLE_EQ(masked.intercept, all.intercept);
    EXPECT_DOUBLE_EQ(masked.slope, all.slope);
    EXPECT_DOUBLE_EQ(masked.rmsResidual, all.rmsResidual);
    double lo = 0;
    double hi = 0;
    // The return value is the number of cells, 2 by 2, and not the number of points.
    EXPECT_EQ(masked.countsMinMax(lo, hi), 4);
    // The cells are 2 wide and 2 high, and the upper limit lies outside. (0, 0) falls in the first
    // cell and (1, 2) in the one above it, while (2, 4) sits on the upper edge and enters no cell,
    // although pointCount includes it.
    EXPECT_EQ(masked.counts, (std::vector<double> {1, 0, 1, 0}));

    // A non-finite coordinate is skipped like a missing one, by the line too.
    const std::vector<double> xn = {0, 1, 2, 3, std::nan(""), 1};
    const std::vector<double> yn = {0, 2, 4, 0, 1, HUGE_VAL};
    const RHistogram2D notFinite(2, 0, 4, 2, 0, 4, 6, xn.data(), yn.data(), "X", "Y");
    EXPECT_EQ(notFinite.pointCount, 4);
    EXPECT_EQ(notFinite.counts, all.counts);
    EXPECT_DOUBLE_EQ(notFinite.slope, all.slope);
    EXPECT_DOUBLE_EQ(notFinite.rmsResidual, all.rmsResidual);
    EXPECT_DOUBLE_EQ(notFinite.correlation, all.correlation);

    const std::vector<double> one = {1};
    // One point has a mean but no spread and no line. The missing results are marked with
    // different signs: -1e10 for the intercept and the correlation, +1e10 for the standard
    // deviation.
    const RHistogram2D single(1, 0, 2, 1, 0, 2, 1, one.data(), one.data(), "X", "Y");
    EXPECT_EQ(single.intercept, -1e10);
    EXPECT_EQ(single.correlation, -1e10);
    EXPECT_EQ(single.xStdDev, 1e10);
    EXPECT_EQ(single.xMean, 1);
}

TEST(RHistogram2D, FillIsolatedZeros)
{
    struct Case
    {
        const char* name;
        int nx, ny;
        // Cells before and after, row by row with nx values to a row. In "cross" the centre
        // becomes (2 + 4 + 6 + 8)/4 = 5. In "row after row" each inner zero has three neighbours
        // of 2 and a zero, and becomes 2, so zeros do not enter the mean. In "chain" two filled
        // neighbours are not enough.
        std::vector<double> cells, filled;
        // The number of cells that were filled.
        int result;
    } cases[] = {
        {"cross", 3, 3, {0, 2, 0, 4, 0, 6, 0, 8, 0}, {0, 2, 0, 4, 5, 6, 0, 8, 0}, 1},
        {"left only", 3, 3, {0, 0, 0, 4, 0, 0, 0, 0, 0}, {0, 0, 0, 4, 0, 0, 0, 0, 0}, 0},
        {"too few rows", 3, 2, {1, 0, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1}, 0},
        {"chain", 4, 3, {0, 0, 0, 0, 3, 0, 0, 5, 0, 1, 1, 0}, {0, 0, 0, 0, 3, 0, 0, 5, 0, 1, 1, 0}, 0},
        {"row after row", 4, 3, {0, 2, 2, 0, 2, 0, 0, 2, 0, 2, 2, 0}, {0, 2, 2, 0, 2, 2, 2, 2, 0, 2, 2, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RHistogram2D h;
        // The members are set directly, so a case can state its cell pattern without needing
        // points that would produce it.
        h.nx = c.nx;
        h.ny = c.ny;
        h.counts = c.cells;
        EXPECT_EQ(h.fillIsolatedZeros(), c.result);
        EXPECT_EQ(h.counts, c.filled);
    }
}

TEST(RHistogram2D, DrawLeavesEmptyCellsUnpainted)
{
    labelRenderer();
    const std::vector<double> x = {0.5, 2.5, 2.5};
    const std::vector<double> y = {0.5, 1.5, 1.5};
    RHistogram2D h(3, 0, 3, 2, 0, 2, 3, x.data(), y.data(), "X", "Y");
    RHistogram2D empty;
    QImage image(900, 700, QImage::Format_ARGB32);
    // The white background is what tells an unpainted cell from a painted one below.
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(empty.draw(&painter, nullptr, 12, 3, 8, 3, 1, nullptr).isNull());
    const QRect box = h.draw(&painter, nullptr, 12, 3, 8, 3, 1, nullptr);
    painter.end();
    EXPECT_FALSE(box.isNull());
    // Rebuilds the window that draw() uses, to turn data coordinates into pixels. Its ranges,
    // lengths and offsets must match the histogram and the draw() call above, or the samples land
    // in the wrong cells.
    const RWindow same(nullptr, 0, 3, 12, 3, 0, 2, 8, 3, &image);
    auto pixel = [&](double cx, double cy) { return image.pixel(same.matrix.map(QPointF(cx, cy)).toPoint()); };
    // Sampled off the grid lines.
    EXPECT_EQ(pixel(1.43, 0.43), qRgb(255, 255, 255));
    EXPECT_EQ(pixel(0.43, 1.43), qRgb(255, 255, 255));
    EXPECT_NE(pixel(0.43, 0.43), qRgb(255, 255, 255));
    EXPECT_NE(pixel(2.43, 1.43), qRgb(255, 255, 255));
    // The counts are 1 and 2, so the two painted cells must also differ in colour.
    EXPECT_NE(pixel(0.43, 0.43), pixel(2.43, 1.43));
}

TEST(RHistogram2D, GeographicWindowDrawsTheMapFrameInsteadOfAxes)
{
    labelRenderer();
    const std::vector<double> lon = {10, 20, 30};
    const std::vector<double> lat = {40, 45, 50};
    struct Case
    {
        bool geographic;
        const char* present;
        const char* absent;
    } cases[] = {{true, "MapFrame", "X-Axis"}, {false, "X-Axis", "MapFrame"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        QImage image(900, 700, QImage::Format_ARGB32);
        RGeographicMap map(0, 40, 30, 60);
        // Both windows cover longitudes 0 to 40 and latitudes 30 to 60 on the same plot area, so
        // only the kind of window decides between map frame and axes.
        std::unique_ptr<RWindow> window =
            c.geographic ? std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, &image)
                         : std::make_unique<RWindow>(nullptr, 0, 40, 20, 2, 30, 60, 10, 3, &image);
        RHistogram2D h;
        // The window is attached before setup() and draw(). It is declared ahead of h, so it is
        // still alive for as long as h points to it.
        h.window = window.get();
        h.setup(4, 0, 40, 3, 30, 60, 3, lon.data(), lat.data(), "Longitude", "Latitude");
        PostscriptBody document;
        QPainter painter(&image);
        EXPECT_FALSE(h.draw(&painter, &document.ps, 20, 2, 10, 3, 1, nullptr).isNull());
        painter.end();
        // The parts of the drawing are recognised by their names in the PostScript text. The
        // shaded field and the stamp must be there in both cases.
        const QByteArray body = document.body();
        EXPECT_TRUE(body.contains(c.present));
        EXPECT_FALSE(body.contains(c.absent));
        EXPECT_TRUE(body.contains("ShadedField"));
        EXPECT_TRUE(body.contains("WindowStamp"));
    }
}
