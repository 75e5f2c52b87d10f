/*
 * Renders the two widgets off screen and judges them by single pixels. The pixmap tests write
 * pictures to a temporary directory, load them through RPixmapWidget inside a sized frame, and
 * check the scaled size and where the picture lands. The symbol test sizes the widget, lets
 * setupWindow() derive its scaling, and then reads the colour at the centre. Plain single-colour
 * pictures and colour scales keep these checks independent of smoothing and of the colour index
 * chosen.
 */
#include "ui/RPixmapWidget.h"
#include "ui/RSymbolWidget.h"

#include "Shots.h"
#include "drawing/RColorScale.h"
#include "drawing/RWindow.h"

#include <QFile>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A red picture of the size.
QString writePicture(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// Grabbing paints the widget without showing it on screen. The fixed format makes pixel values
// comparable whatever the platform's pixmap format is.
QImage shown(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isRed(const QImage& image, int x, int y)
{
    // The mask drops the top byte, which holds no colour and is set to 0xff in RGB32 pixels.
    return (image.pixel(x, y) & 0xffffff) == 0xff0000;
}

// All entries get the same colour, so a drawn symbol has that colour whichever entry it picks.
RColorScale uniformScale(const QColor& color)
{
    RColorScale scale;
    for (QColor& c : scale.colors)
        c = color;
    scale.colorCount = RColorScale::maxColors;
    return scale;
}

} // namespace

TEST(RPixmapWidget, PicturesAreScaledToTheFrameAndCentred)
{
    QTemporaryDir dir;
    QFrame frame;
    frame.resize(200, 200);

    // Larger than the frame: down to 200 x 150, 25 pixels free above and below.
    RPixmapWidget large(&frame, writePicture(dir, "large.png", 400, 300), false);
    ASSERT_NE(large.pixmap(), nullptr);
    // The width is the tighter side: 200 / 400 = 0.5, and 300 * 0.5 = 150. The free rows are (200
    // - 150) / 2 = 25, so the picture covers rows 25 to 174, and the checks below probe both sides
    // of each edge.
    EXPECT_EQ(large.pixmap()->size(), QSize(200, 150));
    EXPECT_EQ(large.geometry(), QRect(0, 0, 200, 200));
    const QImage image = shown(large);
    EXPECT_FALSE(isRed(image, 100, 24));
    EXPECT_TRUE(isRed(image, 100, 25));
    EXPECT_TRUE(isRed(image, 100, 174));
    EXPECT_FALSE(isRed(image, 100, 175));
    EXPECT_TRUE(isRed(image, 0, 100));
    EXPECT_TRUE(isRed(image, 199, 100));

    // Smaller ones stay as they are unless always scaled.
    RPixmapWidget small(&frame, writePicture(dir, "small.png", 100, 50), false);
    EXPECT_EQ(small.pixmap()->size(), QSize(100, 50));
    RPixmapWidget scaled(&frame, writePicture(dir, "small.png", 100, 50), true);
    // Enlarged by min(200 / 100, 200 / 50) = 2, so the proportions are kept. That leaves 50 free
    // rows at the top and the picture on rows 50 to 149.
    EXPECT_EQ(scaled.pixmap()->size(), QSize(200, 100));
    const QImage centred = shown(scaled);
    EXPECT_FALSE(isRed(centred, 100, 49));
    EXPECT_TRUE(isRed(centred, 100, 50));
    EXPECT_TRUE(isRed(centred, 100, 149));
    EXPECT_FALSE(isRed(centred, 100, 150));
}

TEST(RPixmapWidget, EmptyUnreadableAndOversizedPictures)
{
    QTemporaryDir dir;
    QFrame frame;
    frame.resize(120, 80);
    RPixmapWidget empty(&frame);
    ASSERT_NE(empty.pixmap(), nullptr);
    // Without a path the widget still has a pixmap, a white one of the frame's size. This differs
    // from a picture that can't be read, which leaves none.
    EXPECT_EQ(empty.pixmap()->size(), QSize(120, 80));
    EXPECT_EQ(empty.pixmap()->toImage().pixel(60, 40) & 0xffffff, 0xffffffu);

    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    for (const QString& path : {dir.filePath("junk.png"), dir.filePath("missing.png")}) {
        RPixmapWidget none(&frame, path, true);
        // Callers that use pixmap() after passing a path have to allow for null.
        EXPECT_EQ(none.pixmap(), nullptr);
        // Nothing painted: the widget shows what lies below it.
        QImage probe(120, 80, QImage::Format_RGB32);
        probe.fill(Qt::green);
        // The empty flags leave out DrawWindowBackground, which render() uses by default. With it
        // the background would be painted over the green, and the check couldn't tell whether the
        // widget itself paints.
        none.render(&probe, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(probe.pixel(60, 40) & 0xffffff, 0x00ff00u);
    }

    // A picture larger than its widget, not scaled: cut evenly on both sides.
    RPixmapWidget cut(&frame, writePicture(dir, "fit.png", 100, 60), false);
    cut.resize(60, 40);
    cut.pixmap()->fill(Qt::black);
    {
        // pixmap() gives access to the widget's own pixmap, so assigning through it replaces what
        // is painted. Only columns 20 to 79 become red, the rest stays black.
        QImage picture = cut.pixmap()->toImage();
        for (int y = 0; y < 60; ++y)
            for (int x = 20; x < 80; ++x)
                picture.setPixel(x, y, 0xffff0000);
        *cut.pixmap() = QPixmap::fromImage(picture);
    }
    const QImage image = shown(cut);
    // Columns 20..79 of the picture land on 0..59 of the widget.
    EXPECT_TRUE(isRed(image, 0, 20));
    // Both ends are needed: a picture aligned left would show black column 0 at the left edge, one
    // aligned right would show black column 99 here.
    EXPECT_TRUE(isRed(image, 59, 20));
}

TEST(RSymbolWidget, SizeFactorAndColourScale)
{
    QFrame frame;
    frame.resize(200, 200);
    RColorScale red = uniformScale(Qt::red);
    double factors[2] = {0, 0};
    const int widths[2] = {100, 200};
    for (int i = 0; i < 2; ++i) {
        RSymbolWidget symbol(&frame, &red, 1.0, 5, stDot, -1, LineWidth(-1), lsSolid);
        symbol.resize(widths[i], widths[i]);
        // Called after resize() because the factor depends on the widget's width.
        symbol.setupWindow();
        factors[i] = symbol.sizeFactor();
        // At 96 dpi, for example, this is 2 * 96 * 30 / 256 = 22.5 for a width of 100 and 11.25
        // for 200: the factor falls as the widget grows.
        EXPECT_DOUBLE_EQ(factors[i], 2 * symbol.logicalDpiX() * 30 / (2.56 * widths[i])) << widths[i];
    }
    EXPECT_DOUBLE_EQ(factors[0], 2 * factors[1]);

    RSymbolWidget symbol(&frame, &red, 3.0, 5, stSquare, -1, LineWidth(-1), lsSolid);
    symbol.resize(120, 120);
    symbol.setupWindow();
    EXPECT_EQ(symbol.pos(), QPoint(0, 0));
    QImage image = shown(symbol);
    saveShot(image, "RSymbolWidget.png");
    EXPECT_EQ(image.pixel(60, 60) & 0xffffff, 0xff0000u);

    RColorScale blue = uniformScale(Qt::blue);
    symbol.setColorScale(&blue);
    symbol.update();
    image = shown(symbol);
    EXPECT_EQ(image.pixel(60, 60) & 0xffffff, 0x0000ffu);
    // The caller's scale is copied, not shared.
    blue.colors[5] = Qt::green;
    EXPECT_EQ(symbol.window()->colorScale.colors[5], QColor(Qt::blue));
}
