/*
 * Checks the layout, labels and drawing of the color scale preview by rendering it offscreen and
 * reading pixels back. Preview builds a scale, a frame and the widget in it; render() paints the
 * frame into an image, and darkLabelPixels() searches that image for text to the right of the bar.
 * Expected positions come from the widget's own getters, expected colors from the same scale
 * object the widget was given, so a test may change the scale before it renders.
 */
#include "dialogs/views/RColorScaleWidget.h"

#include "Shots.h"
#include "drawing/RColorScale.h"
#include "util/QEL.h"

#include <QFontMetrics>
#include <QFrame>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The preview in a frame of 120 x 400 pixels, drawn into an image of the frame.
struct Preview
{
    explicit Preview(double zMin, double zMax)
    {
        scale.setZRange(zMin, zMax);
        scale.setNonLinearity(RColorScale::dfltNonLinearityMin, RColorScale::dfltNonLinearityMax);
        frame.setFrameShape(QFrame::NoFrame);
        frame.resize(120, 400);
        widget = new RColorScaleWidget(&frame, &scale);
    }

    QImage render()
    {
        QImage image(frame.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        frame.render(&image);
        return image;
    }

    // Whether the label column holds a dark pixel in the rows from top to bottom.
    bool darkLabelPixels(const QImage& image, int top, int bottom) const
    {
        // The row range is clamped to the image, because a label near the top can have its ascent
        // above row 0. Grays of 128 and more do not count, so faint antialiased edges are ignored.
        for (int y = std::max(0, top); y <= std::min(image.height() - 1, bottom); ++y)
            for (int x = widget->labelLeft() + 1; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }

    // Members are destroyed in reverse order: the frame goes first and takes its child widget with
    // it, while the scale the widget points to still exists.
    RColorScale scale;
    QFrame frame;
    RColorScaleWidget* widget = nullptr;
};

TEST(RColorScaleWidget, LayoutOfTheBarAndTheLabels)
{
    Preview p(0, 99);
    // 5 pixels at 96 dpi; the offscreen screen of the tests has 100 dpi.
    const int margin = int(0.06 * p.widget->logicalDpiY());
    EXPECT_EQ(p.widget->margin(), margin);
    EXPECT_EQ(p.widget->barWidth(), 30);
    EXPECT_EQ(p.widget->barLeft(), 21);
    EXPECT_EQ(p.widget->labelLeft(), 51);
    EXPECT_EQ(p.widget->barBottom(), 400 - margin);
    EXPECT_EQ(p.widget->barHeight(), 400 - 2 * margin);
    EXPECT_DOUBLE_EQ(p.widget->bandHeight(), (400 - 2 * margin) / 99.0);
    EXPECT_DOUBLE_EQ(p.widget->valueStep(), 1);
    EXPECT_EQ(p.widget->firstLabel(), 0);
    EXPECT_EQ(p.widget->labelSpacing(), 20);
    QList<double> values;
    for (const RColorScaleWidget::Label& label : p.widget->labels())
        values << label.value;
    // 100 lies at 1.0101 of the range, inside the window that ends at 1.02.
    EXPECT_EQ(values, QList<double>({0, 20, 40, 60, 80, 100}));

    // Fewer than four spacings over the range: the spacing is halved.
    Preview q(0, 3);
    // A spacing of 1 fits only three times into 0 to 3, so it becomes 0.5, which fits six times.
    // Above, 99 / 20 = 4.95 needs no halving.
    EXPECT_EQ(q.widget->labelSpacing(), 0.5);
}

TEST(RColorScaleWidget, DrawsTheBandsAndTheLabels)
{
    Preview p(0, 99);
    const QImage image = p.render();
    EXPECT_TRUE(saveShot(image, QStringLiteral("RColorScaleWidget.png")));
    RColorScaleWidget& w = *p.widget;
    const int x = w.barLeft() + w.barWidth() / 2;
    for (int i = 0; i < RColorScaleWidget::bandCount; ++i) {
        // Bands are counted upward from the bar's bottom. With a margin of 6 a band is 388 / 99 =
        // 3.92 pixels high, so band 0 is probed at 394 - 3 + 1 = 392 and band 1 at 394 - 7 + 1 =
        // 388, both inside their band.
        const int y = w.barBottom() - int((i + 1) * w.bandHeight()) + int(w.bandHeight()) / 2;
        EXPECT_EQ(QColor(image.pixel(x, y)), p.scale.zColor(i)) << "band " << i;
    }
    const QFontMetrics metrics(w.font());
    for (const RColorScaleWidget::Label& label : w.labels())
        EXPECT_TRUE(p.darkLabelPixels(image, label.baseline - metrics.ascent(), label.baseline)) << label.value;
    // Between the labels the column stays blank.
    const QList<RColorScaleWidget::Label> labels = w.labels();
    ASSERT_GE(labels.size(), 2);
    // Text reaches from its baseline upward, so the middle of the gap lies half an ascent above
    // the mean of the two baselines.
    const int middle = (labels[0].baseline + labels[1].baseline) / 2 - metrics.ascent() / 2;
    EXPECT_FALSE(p.darkLabelPixels(image, middle - 2, middle + 2));
}

TEST(RColorScaleWidget, UndefinedOrEmptyRangeDrawsTheBandsWithoutLabels)
{
    Preview undefined(QEL::missDOUBLE, 99);
    // Set directly, so the case holds whatever setZRange makes of a missing end.
    undefined.scale.zMin = QEL::missDOUBLE;
    QImage image = undefined.render();
    EXPECT_TRUE(undefined.widget->labels().isEmpty());
    EXPECT_FALSE(undefined.darkLabelPixels(image, 0, image.height() - 1));
    const RColorScaleWidget& w = *undefined.widget;
    const int x = w.barLeft() + w.barWidth() / 2;
    EXPECT_EQ(QColor(image.pixel(x, w.barBottom() - 2)), undefined.scale.zColor(QEL::missDOUBLE));

    Preview flat(5, 5);
    flat.scale.zMin = flat.scale.zMax = 5;
    image = flat.render();
    EXPECT_TRUE(flat.widget->labels().isEmpty());
    EXPECT_FALSE(flat.darkLabelPixels(image, 0, image.height() - 1));
    // The column x from the first preview still fits, since both frames have the same size.
    EXPECT_EQ(QColor(image.pixel(x, flat.widget->barBottom() - 2)), flat.scale.zColor(5));
}

} // namespace
