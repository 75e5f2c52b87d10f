/*
 * Checks the one-dimensional histogram: how limits or a step become bins, which values enter the
 * bins and which the statistics, and what draw() leaves behind. Constructors and setup() come in
 * forms that differ in the type of the first argument, an integer for a number of bins and a
 * floating-point number for a step. The middle tests cover refused setups and the effect of a
 * mask. The last two draw into a recording device and into a PostScript file, and follow the
 * stored bounding box.
 */
#include "science/RHistogram.h"

#include "../drawing/Ghostscript.h"
#include "../drawing/LabelFonts.h"
#include "../drawing/RecordingDevice.h"
#include "TestFiles.h"
#include "drawing/RPostscript.h"
#include "util/AppStatus.h"

#include <QBitArray>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(RHistogram, CountsMinMax)
{
    RHistogram empty;
    double lo = 0;
    double hi = 0;
    EXPECT_EQ(empty.countsMinMax(lo, hi), 0);
    // With no bins the two ends come back crossed, the lower at 1e10 and the upper at -1e10, so a
    // caller can recognise that there was nothing to measure.
    EXPECT_EQ(lo, 1e10);
    EXPECT_EQ(hi, -1e10);
    EXPECT_EQ(empty.totalCount(), 0);

    RHistogram h;
    h.binCount = 4;
    h.start = 0;
    h.binWidth = 2.5;
    h.counts = {3, 0, 7, 1};
    // Returns the number of bins, while the smallest and largest count go into the arguments.
    EXPECT_EQ(h.countsMinMax(lo, hi), 4);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 7);
}

TEST(RHistogram, BinsAndStatistics)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::vector<double> values;
        int nBins;
        double lo, hi;
        // The bin is the distance from the start divided by the width, cut towards zero. In
        // "ends", 5/1.001 = 4.995 goes to bin 4 and 10/1.001 = 9.99 to bin 9. In the second row,
        // -0.5/1.001 is also cut to 0 and lands in the first bin, while 12 falls beyond the last.
        std::vector<double> counts;
        // The range stretched by 0.1 percent and divided by the number of bins, so that a value on
        // the upper limit still has a bin. Equal limits would give a width of zero and get 1
        // instead.
        double width;
        // Statistics take in valid values outside the limits too: -0.5 and 12 give a count of 2
        // and a mean of 5.75, although only one of them has a bin.
        int count;
        // Without a valid value the mean is -1e10, and the minimum and maximum are crossed at 1e10
        // and -1e10.
        double mean, minimum, maximum;
    } cases[] = {
        {"ends", {0, 5, 10}, 10, 0, 10, {1, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.001, 3, 5, 0, 10},
        {"just below and beyond", {-0.5, 12}, 10, 0, 10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1.001, 2, 5.75, -0.5, 12},
        {"equal limits", {3}, 2, 3, 3, {1, 0}, 1, 1, 3, 3, 3},
        {"all missing", {-1e10, -1e10}, 3, 0, 3, {0, 0, 0}, 1.001, 0, -1e10, 1e10, -1e10},
        {"not finite", {nan, inf, -inf, 1}, 3, 0, 3, {1, 0, 0}, 1.001, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RHistogram h(c.nBins, c.lo, c.hi, static_cast<int>(c.values.size()), c.values.data(), "v");
        EXPECT_EQ(h.binCount, c.nBins);
        EXPECT_EQ(h.counts, c.counts);
        EXPECT_DOUBLE_EQ(h.binWidth, c.width);
        EXPECT_EQ(h.count, c.count);
        EXPECT_DOUBLE_EQ(h.mean, c.mean);
        EXPECT_EQ(h.minimum, c.minimum);
        EXPECT_EQ(h.maximum, c.maximum);
        EXPECT_EQ(h.title, "v");
    }
    const std::vector<double> spread = {0, 5, 10};
    const RHistogram h(10, 0, 10, 3, spread.data(), "v");
    // The sum of squares 25 + 0 + 25 is divided by n - 1 = 2, and the root of 25 is 5. A single
    // value leaves no divisor, so the next check expects 1e10.
    EXPECT_DOUBLE_EQ(h.standardDeviation, 5);
    const std::vector<double> one = {2};
    EXPECT_EQ(RHistogram(4, 0, 4, 1, one.data(), "").standardDeviation, 1e10);
    const std::vector<double> missing = {-1e10};
    EXPECT_EQ(RHistogram(4, 0, 4, 1, missing.data(), "").standardDeviation, 1e10);
}

TEST(RHistogram, StepForms)
{
    struct Case
    {
        // The order of lo and hi sets the direction and the sign of the step does not matter: 2
        // and -2 both give a width of -2.002 from 10 down to 0. A range of 9 at step 2 is 4.5
        // steps and rounds up to 5 bins.
        double step, lo, hi;
        int bins;
        double width;
        double value;
        int bin;
    } cases[] = {
        {2, 0, 9, 5, 2.002, 9, 4},
        {2, 10, 0, 5, -2.002, 9, 0},
        {-2, 10, 0, 5, -2.002, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        // The step is a double, which selects the constructor that works out the number of bins
        // itself. For the second row, (9 - 10)/-2.002 = 0.4995 puts the value into bin 0.
        RHistogram h(c.step, c.lo, c.hi, 1, &c.value, "s");
        ASSERT_EQ(h.binCount, c.bins);
        EXPECT_DOUBLE_EQ(h.binWidth, c.width);
        EXPECT_EQ(h.start, c.lo);
        EXPECT_EQ(h.counts[static_cast<size_t>(c.bin)], 1);
        EXPECT_EQ(h.totalCount(), 1);
    }
}

TEST(RHistogram, RefusedSetupsKeepTheContents)
{
    const std::vector<double> values = {1, 2};
    RHistogram h(4, 0, 4, 2, values.data(), "kept");
    // The zeros differ in type: 0 asks for no bins, and 0.0 further down for a step of zero. Each
    // refused call carries its own title, so a setup that got as far as changing anything would
    // show in the title check.
    h.setup(0, 0, 4, 2, values.data(), "no bins");
    h.setup(4, 0, 4, 0, values.data(), "no values");
    h.setup(0.0, 0, 4, 2, values.data(), "no step");
    h.setup(1.0, 3, 3, 2, values.data(), "no range");
    h.setup(0.0, 2, values.data(), "no step");
    EXPECT_EQ(h.title, "kept");
    EXPECT_EQ(h.binCount, 4);
    EXPECT_EQ(h.count, 2);
    h.init();
    EXPECT_EQ(h.binCount, 0);
    EXPECT_EQ(h.count, 0);
    EXPECT_TRUE(h.counts.empty());
}

TEST(RHistogram, MaskExcludesFromBinsAndStatisticsButNotFromTheAutomaticRange)
{
    const std::vector<double> values = {0, 4, 100, 12, -1e10};
    QBitArray mask(5, true);
    // Masks out the 100, which is also the largest value, so an automatic range that followed the
    // mask would end much lower.
    mask.clearBit(2);
    const RHistogram all(10, 5, values.data(), "a");
    const RHistogram masked(10, 5, values.data(), "m", &mask);
    EXPECT_EQ(masked.start, all.start);
    EXPECT_EQ(masked.binWidth, all.binWidth);
    EXPECT_EQ(all.count, 4);
    EXPECT_EQ(masked.count, 3);
    EXPECT_EQ(masked.maximum, 12);
    // The values 0, 4 and 12 remain; the last element is missing and does not count even without a
    // mask.
    EXPECT_DOUBLE_EQ(masked.mean, 16.0 / 3);
    EXPECT_EQ(masked.totalCount(), 3);
    // Only containment is tested, since the automatic range may begin below the smallest value and
    // end above the largest.
    EXPECT_LE(all.start, 0);
    EXPECT_GE(all.start + all.binCount * all.binWidth, 100);

    // Written as 5.0 to select the step form; a plain 5 would ask for five bins.
    const RHistogram stepped(5.0, 5, values.data(), "s", &mask);
    const RHistogram steppedAll(5.0, 5, values.data(), "s");
    EXPECT_EQ(stepped.binCount, steppedAll.binCount);
    EXPECT_EQ(stepped.totalCount(), 3);
    EXPECT_EQ(steppedAll.totalCount(), 4);
}

TEST(RHistogram, DrawsOutlineTitleCountStampAndFrame)
{
    labelRenderer();
    const std::vector<double> values = {0.5, 1.5, 1.6, 2.5, 3.5, 3.6, 3.7};
    RHistogram h(4, 0, 4, static_cast<int>(values.size()), values.data(), "Temperature");

    RecordingDevice device(800, 600);
    QPainter painter(&device);
    const QRect box = h.draw(&painter, nullptr, 10, 3, 8, 3, 1, 0, 7, nullptr);
    painter.end();
    EXPECT_FALSE(box.isNull());
    bool outline = false;
    // The outline is recognised by its size, two corners per bin and three more points: 11 for the
    // four bins here.
    for (const DrawnItem& item : device.items)
        outline = outline || (item.kind == DrawnItem::Polygon && item.geometry.size() == 2 * 4 + 3);
    EXPECT_TRUE(outline);
    // The text items are joined before searching, so a label drawn in several consecutive pieces
    // is still found.
    QString texts;
    for (const DrawnItem& item : device.itemsOf(DrawnItem::Text))
        texts += item.text;
    for (const char* text : {"Temperature", "Count", "Quelara"})
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.toStdString();
    // This is the degree sign, which must not appear in the drawing of this plain variable.
    EXPECT_FALSE(texts.contains(QChar(0xb0)));
    // The box is stored even though no PostScript output was passed to draw().
    EXPECT_FALSE(h.psBoundingBox.isNull());

    RHistogram empty;
    QPainter again(&device);
    EXPECT_TRUE(empty.draw(&again, nullptr, 10, 3, 8, 3, 1, 0, 7, nullptr).isNull());
}

TEST(RHistogram, PostScriptRunsAndThePrintingStatusKeepsTheBox)
{
    labelRenderer();
    const std::vector<double> values = {0.5, 1.5, 1.6, 2.5};
    RHistogram h(4, 0, 4, 4, values.data(), "Depth");
    // The preamble is set on the class and not on ps, so it outlasts this object and is reset at
    // the end of the test.
    RPostscript::setPreamble(prologPath());
    QTemporaryDir dir;
    const QString path = dir.filePath("hist.ps");
    RPostscript ps;
    QRect bb;
    ps.bbFromScrBb(bb, QRect(0, 0, 800, 600), 600, 40, 40, true);
    ASSERT_EQ(ps.openFile(path, true, bb, 1, false), QEL::NoErr);
    QImage image(800, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    h.draw(&painter, &ps, 10, 3, 8, 3, 1, 0, 7, nullptr);
    const QRect first = h.psBoundingBox;
    EXPECT_FALSE(first.isNull());

    AppStatus* status = AppStatus::instance();
    // The status object is shared by the whole program. Its previous value is kept so that it can
    // be put back, both for the last draw and for the tests that follow.
    const AppStatus::ID previous = status->setAppStatus(AppStatus::Printing);
    h.draw(&painter, &ps, 5, 2, 4, 2, 1, 0, 7, nullptr);
    // The second draw uses half the plot size, so the box would have changed had the printing
    // status not held it.
    EXPECT_EQ(h.psBoundingBox, first);
    status->setAppStatus(previous);
    // The same smaller geometry with the old status restored. The box now has to change, which
    // shows that the status alone kept it before.
    h.draw(&painter, nullptr, 5, 2, 4, 2, 1, 0, 7, nullptr);
    EXPECT_NE(h.psBoundingBox, first);
    painter.end();
    // The file has to be closed before Ghostscript reads it, so that it is complete.
    ASSERT_EQ(ps.close(), QEL::NoErr);
    RPostscript::setPreamble(QString());
    EXPECT_TRUE(runGhostscript({"-dNODISPLAY", path}));
}
