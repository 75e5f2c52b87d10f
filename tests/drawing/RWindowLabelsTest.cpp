/*
 * Checks how a window writes text labels and its stamp, as PostScript and as drawing on screen.
 * Each test builds a fresh window at 40 pixels or 100 PostScript units per centimetre and hands
 * drawString or drawStamp a painter, a document or both, with null for the target it leaves out.
 * Results are read back from recorded items, measured label sizes, the body text or a page
 * rendered by Ghostscript. Every test calls labelRenderer() before it draws. Colours are palette
 * positions: 1 is black, 2 red, 3 blue, and -1 means none.
 */
#include "DrawingFixtures.h"
#include "Ghostscript.h"
#include "LabelFonts.h"
#include "PostscriptBody.h"
#include "RecordingDevice.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The whole body is compared, so an extra operator fails as surely as a missing one. The anchor
// (5, 2.5) cm becomes 500 250, and the angle 30 goes through unchanged.
TEST(WindowLabels, PostscriptOfLabels)
{
    labelRenderer();
    struct
    {
        const char* name;
        QString text;
        double size;
        RTextAlign::TA alignment;
        // With -1 the document gets "/fill? false def" and no colour line; the frame colour works
        // the same way through /stroke?.
        double fill;
        double frame;
        // lwNone switches the frame off even when a frame colour is given, as the third case shows
        // with colour 3.
        LineWidth width;
        const char* expected;
    } cases[] = {
        // Size 0 takes the window's 12 points times its factor 1.5.
        {"framed and filled", QStringLiteral("A\u00b0"), 0, RTextAlign::LeftBottom, 2, 3, lwThin,
         "/lorg 6 def   18.0 SetMyFont\n1 0 0 S\n/fill? true def currentrgbcolor setTextFillColor\n0 0 1 S\n"
         "/stroke? true def currentrgbcolor setTextFrameColor\nthin_line\n0 setgray\n(A\\312)\n30 500 250 rotatedText\n"},
        {"no frame colour", QStringLiteral("x"), 10, RTextAlign::CenterCenter, -1, -1, lwThin,
         "/lorg 0 def   15.0 SetMyFont\n/fill? false def\n/stroke? false def\n0 setgray\n(x)\n30 500 250 rotatedText\n"},
        {"no frame width", QStringLiteral("x"), 10, RTextAlign::CenterCenter, -1, 3, lwNone,
         "/lorg 0 def   15.0 SetMyFont\n/fill? false def\n/stroke? false def\n0 setgray\n(x)\n30 500 250 rotatedText\n"},
        // Label texts cannot end the string or inject operators.
        {"escaped", QStringLiteral(")(\\"), 10, RTextAlign::RightTop, -1, -1, lwNone,
         "/lorg 3 def   15.0 SetMyFont\n/fill? false def\n/stroke? false def\n0 setgray\n(\\)\\(\\\\)\n"
         "30 500 250 rotatedText\n"},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        window->setFontSize(12);
        window->setFontSizeFactor(1.5);
        PostscriptBody document;
        // The style lsDashed leaves no trace in the expected text: a frame sets its colour and
        // width only. An explicit size is multiplied by the factor too, 10 * 1.5 = 15.
        window->drawString(nullptr, &document.ps, c.text, 5, 2.5, 30, c.size, RTextAlign(c.alignment), 1, c.fill,
                           c.frame, c.width, lsDashed);
        EXPECT_EQ(document.body(), QByteArray(c.expected)) << c.name;
    }
}

TEST(WindowLabels, EmptyTextsDrawAndWriteNothing)
{
    labelRenderer();
    auto window = fortyWindow();
    RecordingDevice device(fortyWidth, fortyHeight);
    QPainter painter(&device);
    PostscriptBody document;
    const QRect before = window->boundingRect;
    // Fill 2 and frame 3 are both set, so an empty text has to suppress the box as well as the
    // letters.
    window->drawString(&painter, &document.ps, QString(), 5, 2.5, 0, 12, RTextAlign(), 1, 2, 3, lwThin, lsSolid);
    painter.end();
    EXPECT_TRUE(device.items.empty());
    EXPECT_EQ(window->boundingRect, before);
    EXPECT_EQ(document.body(), QByteArray());
}

TEST(WindowLabels, ScreenBoxTextAndFrame)
{
    labelRenderer();
    auto window = fortyWindow();
    const int beyond = window->colorScale.colorCount;
    // Position 3 must lie inside the palette, or the first two cases would lose their frames as
    // well.
    ASSERT_GT(beyond, 3);
    struct
    {
        double angle;
        double frame;
        bool frameDrawn;
        // At 0.5 degrees the frame still counts as level and is drawn without antialiasing; at 45
        // degrees it is smoothed.
        bool frameAntialiased;
    } cases[] = {
        {0.5, 3, true, false},
        {45, 3, true, true},
        // A palette position beyond the palette draws no frame on screen.
        {0, double(beyond), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.frame);
        // A rectangle set beforehand shows that a label extends the bounding rectangle instead of
        // replacing it.
        window->setBoundingRect(QRect(80, 520, 10, 10), 0, false);
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        // The hint starts switched on, so the unsmoothed frame at 0.5 degrees shows that
        // drawString changes it, and the check after the call that it is put back.
        painter.setRenderHint(QPainter::Antialiasing, true);
        DRAWLABELINFO info;
        window->drawString(&painter, nullptr, QStringLiteral("Label"), 5, 2.5, c.angle, 12, RTextAlign(), 1, 2,
                           c.frame, lwMedium, lsDotted, &info);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        EXPECT_TRUE(painter.worldTransform().isIdentity());
        painter.end();

        // The box is filled first, without a pen, then the text, then the frame.
        ASSERT_GE(device.items.size(), 2u);
        const DrawnItem& box = device.items.front();
        EXPECT_EQ(box.kind, DrawnItem::Polygon);
        EXPECT_EQ(box.pen.style(), Qt::NoPen);
        EXPECT_EQ(box.brush.color(), QColor(Qt::red));
        EXPECT_FALSE(device.itemsOf(DrawnItem::Text).empty());
        const std::vector<DrawnItem> frames = device.itemsOf(DrawnItem::Polyline);
        ASSERT_EQ(frames.size(), c.frameDrawn ? 1u : 0u);
        if (c.frameDrawn) {
            EXPECT_EQ(frames[0].antialiased, c.frameAntialiased);
            EXPECT_EQ(frames[0].pen.color(), QColor(Qt::blue));
            EXPECT_EQ(frames[0].pen.width(), 4);
            EXPECT_EQ(frames[0].pen.style(), Qt::DotLine);
            // Four corners and the first one again, which closes the frame.
            EXPECT_EQ(frames[0].geometry.size(), 5);
        }
        // The box is centred on the anchor pixel (280, 620) and extends the bounding rectangle by 4 pixels.
        const QRectF drawn = box.geometry.boundingRect();
        EXPECT_NEAR(drawn.center().x(), 280, 2);
        EXPECT_NEAR(drawn.center().y(), 620, 2);
        // Asking for 3 of the 4 pixels leaves one for the rounding in toRect().
        EXPECT_TRUE(window->boundingRect.contains(drawn.toRect().adjusted(-3, -3, 3, 3)));
        EXPECT_TRUE(window->boundingRect.contains(QRect(80, 520, 10, 10)));
        EXPECT_GT(info.labelWidth, 0);
    }
}

TEST(WindowLabels, ScreenSizeTakesTheDeviceFactor)
{
    RTextRenderer* renderer = labelRenderer();
    auto window = fortyWindow();
    window->setFontSizeFactor(1.5);
    window->setFontSizeDeviceFactor(2);
    QImage image = fortyImage();
    QPainter painter(&image);
    DRAWLABELINFO drawn;
    window->drawString(&painter, nullptr, QStringLiteral("Mg"), 5, 2.5, 0, 8, RTextAlign(), 1, -1, -1, lwNone,
                       lsSolid, &drawn);
    // 8 points times the factor 1.5 and the device's 2.
    DRAWLABELINFO measured;
    // Measuring with the same painter gives both sizes the same device metrics, so equal results
    // mean that the label was drawn at size 24.
    renderer->scanString(&painter, QStringLiteral("Mg"), 24, &measured, 0);
    EXPECT_EQ(drawn.boxHeight, measured.boxHeight);
    EXPECT_EQ(drawn.labelWidth, measured.labelWidth);
}

TEST(WindowLabels, StampsBesideThePlotArea)
{
    labelRenderer();
    struct
    {
        // Here 2 puts the stamp to the left of the plot area and 1 to the right.
        int yAlignment;
        double size;
        bool left;
        const char* expected;
    } cases[] = {
        // The stamp stands 0.295 font heights away: 10 points are 0.104 cm, 10 PostScript units.
        {2, 10, true,
         "%<WindowStamp>\n/fill? false def /stroke? false def /lorg 5 def\n0 setgray\n10 dfltFont getfont\n"
         "(St \\(\xb1\\)) 90 -10 0 rotatedText\n/lorg 0 def 12 SetMyFont\nvery_thin_line\n%</WindowStamp>\n\n"},
        // A negative size is 0.6 of 12 points times 1.5.
        {1, -1, false,
         "%<WindowStamp>\n/fill? false def /stroke? false def /lorg 5 def\n0 setgray\n10.8 dfltFont getfont\n"
         "(St \\(\xb1\\)) 90 1011 0 rotatedText\n/lorg 0 def 12 SetMyFont\nvery_thin_line\n%</WindowStamp>\n\n"},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        window->setFontSize(12);
        window->setFontSizeFactor(1.5);
        window->setAxisPropertiesEx(RProjector::Y, c.yAlignment, 1, 1);
        // The stamp lies outside the plot area, so clipping has to be lifted while it is drawn;
        // the expected text therefore holds no clip path.
        window->clip(nullptr, -1, lwNone);
        RecordingDevice device(fortyWidth, fortyHeight);
        QPainter painter(&device);
        PostscriptBody document;
        // On the right the distance is added to the plot width: 0.295 * 10.8 points are 0.112 cm
        // or 11 units, hence 1000 + 11 = 1011.
        window->drawStamp(&painter, &document.ps, QStringLiteral("St (\u00b1)"), c.size, 1);
        painter.end();
        EXPECT_EQ(document.body(), QByteArray(c.expected)) << c.yAlignment;
        // Clipping comes back after the stamp.
        EXPECT_TRUE(window->clipping);
        const std::vector<DrawnItem> texts = device.itemsOf(DrawnItem::Text);
        ASSERT_FALSE(texts.empty());
        for (const DrawnItem& text : texts) {
            if (c.left)
                EXPECT_LT(text.geometry.first().x(), window->left) << text.text.toStdString();
            else
                EXPECT_GT(text.geometry.first().x(), window->right) << text.text.toStdString();
            // Reading upwards from the bottom of the plot area.
            EXPECT_LE(text.geometry.first().y(), window->bottom);
            EXPECT_GT(text.geometry.first().y(), window->top);
        }
    }
}

TEST(WindowLabels, HostileLabelsRunThroughGhostscript)
{
    labelRenderer();
    RPostscript::setPreamble(prologPath());
    // Declared before ps, the directory outlives the document and removes the file when the test
    // ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("labels.ps");
    auto window = fortyWindow();
    RPostscript ps;
    ASSERT_EQ(openFortyDocument(ps, path, *window), QEL::NoErr);
    ps.objectBegin("Label", true);
    window->drawString(nullptr, &ps, QStringLiteral(")(\\"), 5, 2.5, 0, 20, RTextAlign(), 1, 2, 3, lwThin, lsSolid);
    // Without escapes this text would close its own string and run showpage and quit as operators.
    window->drawString(nullptr, &ps, QStringLiteral(") showpage quit ("), 5, 1, 90, 12, RTextAlign(), 1, -1, -1,
                       lwNone, lsSolid);
    ps.objectEnd("Label", true);
    window->drawStamp(nullptr, &ps, QStringLiteral("stamp ) ("), 8, 1);
    ASSERT_EQ(ps.close(), QEL::NoErr);
    RPostscript::setPreamble(QString());

    // The filled box of the first label is on the page: scale 0.6 from the page offsets (4, 15) cm,
    // the plot area's corner at (2, 3) cm and the label at (5, 2.5) cm in it.
    const QImage image = renderA4(path);
    // A4 at one pixel per point; the position below relies on that scale.
    ASSERT_EQ(image.size(), QSize(595, 842));
    // 28.35 points make a centimetre, so the label is at column 187 and row 842 - 348 = 494.
    // PostScript counts upwards from the bottom, image rows downwards from the top.
    const int cx = int(0.6 * (4 + 2 + 5) * 28.35);
    const int cy = 842 - int(0.6 * (15 + 3 + 2.5) * 28.35);
    EXPECT_GT(countPixels(image, QRect(cx - 20, cy - 10, 40, 20), qRgb(255, 0, 0)), 20);
}
