/*
 * Tests writeImage(), which stores an image and its description under a path in the format asked
 * for. PNG and JPEG files are compared byte by byte with what Qt's own writer makes from known
 * settings. For TIFF and GIF, libtiff and giflib read the description back, while Qt's reader
 * supplies the pixels. The tests work in temporary folders, several of them over an earlier file,
 * because a successful write has to replace it and a failed one has to leave it as it was.
 */
#include "drawing/ImageFiles.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <tiffio.h>

#include <gtest/gtest.h>

namespace {
QImage testImage()
{
    QImage image(120, 80, QImage::Format_RGB32);
    // Red and green reach at most 238 and 237 and so never wrap, which gives nearly each pixel a
    // colour of its own: far more than the 256 a GIF frame can hold.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(10, 40, QStringLiteral("Quelara"));
    painter.end();
    // About 150 dots per inch; FormatSettings checks that the PNG file keeps it.
    image.setDotsPerMeterX(5906);
    image.setDotsPerMeterY(5906);
    return image;
}

// Encodes the image in memory, for comparison with a file from writeImage(). The description is
// part of the encoded bytes, so it has to be the same "Section 1" that FormatSettings passes.
QByteArray reference(const QImage& image, const char* format, int compression, int quality, bool optimized)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setText(QStringLiteral("Description"), QStringLiteral("Section 1"));
    writer.setCompression(compression);
    writer.setQuality(quality);
    writer.setOptimizedWrite(optimized);
    EXPECT_TRUE(writer.write(image)) << format;
    return buffer.data();
}

// The comment of a GIF file, through giflib.
QByteArray gifComment(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    // The marker differs from an empty comment, so a file that cannot be opened does not pass
    // where no comment is expected.
    if (!gif)
        return "<unreadable>";
    QByteArray comment;
    // The first frame's blocks are enough for a single image, since giflib attaches to a frame the
    // extensions that precede it.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        for (int i = 0; i < gif->SavedImages[0].ExtensionBlockCount; ++i) {
            const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[i];
            if (block.Function == COMMENT_EXT_FUNC_CODE)
                comment += QByteArray(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
        }
    }
    DGifCloseFile(gif, &error);
    return comment;
}
} // namespace

TEST(ImageFiles, FormatSettings)
{
    QTemporaryDir dir;
    const QImage image = testImage();
    struct
    {
        // expected holds the bytes for the settings writeImage() has to choose, other those for
        // settings it must not use. "png" and "PNG" swap the two, so the case of the name matters:
        // compression 100 with default quality for the first, 1 with quality 80 for the second.
        const char* format;
        QByteArray expected;
        QByteArray other;
    } cases[] = {
        {"png", reference(image, "png", 100, -1, false), reference(image, "png", 1, 80, false)},
        {"PNG", reference(image, "png", 1, 80, false), reference(image, "png", 100, -1, false)},
        {"jpg", reference(image, "jpg", 1, 80, true), reference(image, "jpg", 1, 80, false)},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("image.") + c.format);
        // Gives the write something to replace; bytes left over from it would break the comparison
        // below.
        writeFile(path, "earlier image");
        ASSERT_TRUE(writeImage(image, path, c.format, QStringLiteral("Section 1"))) << c.format;
        const QByteArray written = fileBytes(path);
        EXPECT_EQ(written, c.expected) << c.format;
        // Shows that the settings make a difference for this image. Without one, the equality
        // above would say nothing about them.
        EXPECT_NE(written, c.other) << c.format;
        QImageReader reader(path);
        const QString text = reader.text(QStringLiteral("Description"));
        const QImage back = reader.read();
        EXPECT_EQ(back.size(), image.size()) << c.format;
        EXPECT_EQ(text, QStringLiteral("Section 1")) << c.format;
    }
    const QImage png(dir.filePath("image.png"));
    // The reader picks its own pixel format, so the original is converted to it first. Comparing
    // images leaves out the resolution, which is checked separately.
    EXPECT_EQ(png, image.convertToFormat(png.format()));
    EXPECT_EQ(png.dotsPerMeterX(), 5906);
}

TEST(ImageFiles, TiffFilesCarryTheirDescription)
{
    QTemporaryDir dir;
    QImage opaque = testImage();
    QImage seeThrough = opaque.convertToFormat(QImage::Format_ARGB32);
    // Transparent black has no colour to lose if the pixels pass through a premultiplied format.
    seeThrough.setPixel(0, 0, qRgba(0, 0, 0, 0));
    for (const char* format : {"tif", "TIFF"}) {
        for (const QImage& image : {opaque, seeThrough}) {
            const QString path = dir.filePath(QStringLiteral("image.tif"));
            writeFile(path, "earlier image");
            ASSERT_TRUE(writeImage(image, path, format, QString::fromUtf8("Created by Quelara on 5. Mar 2024 \u00b0")))
                << format;
            // libtiff reads the tag back.
            TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
            ASSERT_NE(tiff, nullptr) << format;
            // The text belongs to the TIFF handle, so it has to be compared before TIFFClose().
            char* text = nullptr;
            ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text), 1) << format;
            EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8("Created by Quelara on 5. Mar 2024 \u00b0"));
            // TIFFGetField() is variadic and writes through the pointers without a type check, so
            // the widths matter: 32 bits for the image size, 16 for the sample count.
            uint32_t width = 0, height = 0;
            uint16_t samples = 0;
            TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
            TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
            EXPECT_EQ(int(width), image.width());
            EXPECT_EQ(int(height), image.height());
            // RGB32 has no alpha channel and gives three samples; ARGB32 adds a fourth.
            EXPECT_EQ(samples, image.hasAlphaChannel() ? 4 : 3);
            TIFFClose(tiff);
            // Qt reads the pixels back as written.
            const QImage back(path);
            ASSERT_FALSE(back.isNull()) << format;
            EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32))
                << format;
        }
    }
    // A folder in the way: nothing is written.
    QDir(dir.path()).mkdir("taken.tif");
    // The same image and format were written above, so only the folder can be the reason for the
    // failure.
    EXPECT_FALSE(writeImage(opaque, dir.filePath("taken.tif"), "tif", "x"));
}

TEST(ImageFiles, GifFiles)
{
    QTemporaryDir dir;
    const QImage image = testImage();
    for (const char* format : {"gif", "GIF"}) {
        const QString path = dir.filePath(QStringLiteral("image.gif"));
        ASSERT_TRUE(writeImage(image, path, format, QStringLiteral("Map of the Atlantic \u00b0N"))) << format;
        const QImage back(path);
        ASSERT_EQ(back.size(), image.size());
        EXPECT_EQ(gifComment(path), QStringLiteral("Map of the Atlantic \u00b0N").toUtf8());
        // Reduced to a palette by Qt's own conversion: the colours come back as that conversion made them.
        const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
        // Thousands of colours share at most 256 entries, so a comparison with the original would
        // fail. This one needs writeImage() to convert with the same flags as the line above.
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += back.pixel(x, y) != indexed.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << format;
    }
    // A two-colour image gets the smallest colour map.
    QImage twoColours(9, 7, QImage::Format_RGB32);
    twoColours.fill(Qt::white);
    twoColours.setPixel(3, 3, qRgb(255, 0, 0));
    const QString small = dir.filePath("small.gif");
    ASSERT_TRUE(writeImage(twoColours, small, "gif", QString()));
    const QImage back(small);
    // Two colours fit into the palette unchanged, so these pixels are compared with the original
    // values.
    EXPECT_EQ(back.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(gifComment(small), QByteArray());
}

TEST(ImageFiles, FailedWritesKeepTheEarlierFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("image.png");
    writeFile(path, "earlier image");
    struct
    {
        QImage image;
        const char* format;
    } cases[] = {{testImage(), "xyz"}, {QImage(), "png"}, {QImage(), "gif"}, {testImage(), ""}};
    // The earlier file is written just once, so each case also relies on the ones before it having
    // left it alone.
    for (const auto& c : cases) {
        EXPECT_FALSE(writeImage(c.image, path, c.format, QString())) << c.format;
        EXPECT_EQ(fileBytes(path), "earlier image") << c.format;
    }
    // A file that a failed attempt left beside the earlier one would be listed here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"image.png"}));
    // A folder where the file should go stays a folder.
    QDir(dir.path()).mkdir("folder.png");
    EXPECT_FALSE(writeImage(testImage(), dir.filePath("folder.png"), "png", QString()));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.png")).isDir());
}
