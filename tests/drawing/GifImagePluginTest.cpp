/*
 * Tests the GIF writer that QImageWriter uses for "gif": images written one after another through
 * the same writer become the frames of one animation. The helpers make frames whose colours are
 * exact entries of a given table, so that pixels can be compared without loss. Two independent
 * readers then judge the result: Qt's reader for the pixels, giflib for the comment, loop block,
 * delays and colour maps. A writer only borrows its device, so the tests declare the file or
 * buffer first and let the writer end before it.
 */
#include "drawing/ImageFiles.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gif_lib.h>

#include <gtest/gtest.h>

namespace {
// A frame of bands whose colours shift with the frame number, reduced to a given colour table.
QImage frame(int number, const QVector<QRgb>& table, int width = 40, int height = 24)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The bands are 4 pixels wide and 3 high: in frame 1 with 12 colours, pixel (20, 9) takes
    // entry (5 + 3 + 1) % 12 = 9.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, table[(x / 4 + y / 3 + number) % table.size()]);
    // Each pixel already has a colour of the table, so the reduction to indices loses nothing.
    return image.convertToFormat(QImage::Format_Indexed8, table);
}

QVector<QRgb> palette(int count, int shift)
{
    QVector<QRgb> table;
    // The remainders keep the channels within 0..255: entry 4 with shift 100 has red 260 % 256 =
    // 4, green 360 % 256 = 104 and blue 255 - 100 = 155.
    for (int i = 0; i < count; ++i)
        table.append(qRgb((i * 40 + shift) % 256, (i * 90) % 256, 255 - (i * 25) % 256));
    return table;
}

// The frames' pixels as read by Qt's own GIF reader equal the indexed frames' colours.
void expectFrames(const QString& path, const QVector<QImage>& frames)
{
    QImageReader reader(path);
    ASSERT_TRUE(reader.canRead()) << path.toStdString();
    EXPECT_EQ(reader.imageCount(), frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), frames[i].size()) << "frame " << i;
        int differing = 0;
        // pixel() gives a QRgb whatever the format, so the decoded image and the indexed one
        // compare directly.
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                differing += back.pixel(x, y) != frames[i].pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "frame " << i;
    }
    // One read beyond the last frame has to fail, or the file holds more than was written.
    EXPECT_TRUE(reader.read().isNull());
}

// images stays -1 when giflib cannot open or decode the file, which keeps that apart from a file
// with no frames. A delay of -1 marks a frame without a graphics control block.
struct GifFacts
{
    int images = -1;
    QByteArray comment;
    int loopCount = -1; // -1: no NETSCAPE2.0 block
    QVector<int> delays;
    QVector<bool> localMaps;
};

// What giflib finds in a file: comment, loop block and each frame's delay and colour map.
GifFacts gifFacts(const QString& path)
{
    GifFacts facts;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif)
        return facts;
    if (DGifSlurp(gif) == GIF_OK) {
        facts.images = gif->ImageCount;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            // A frame without a map of its own uses the file's global one.
            facts.localMaps.append(image.ImageDesc.ColorMap != nullptr);
            GraphicsControlBlock control;
            facts.delays.append(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime : -1);
            // giflib attaches extension blocks to the image that follows them. Comments of all
            // frames are joined, so one repeated for each frame would show up as a longer text.
            for (int b = 0; b < image.ExtensionBlockCount; ++b) {
                const ExtensionBlock& block = image.ExtensionBlocks[b];
                const QByteArray bytes(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
                if (block.Function == COMMENT_EXT_FUNC_CODE)
                    facts.comment += bytes;
                if (block.Function == APPLICATION_EXT_FUNC_CODE && bytes == "NETSCAPE2.0"
                    && b + 1 < image.ExtensionBlockCount) {
                    // The count is in the sub-block after the application name: a 1, then the
                    // count with its low byte first. Bytes 1, 3, 0 give 3 | (0 << 8) = 3.
                    const ExtensionBlock& data = image.ExtensionBlocks[b + 1];
                    if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 && data.Bytes[0] == 1)
                        facts.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
    return facts;
}
} // namespace

TEST(GifImagePlugin, QtFindsTheWriter)
{
    EXPECT_TRUE(QImageWriter::supportedImageFormats().contains("gif"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "gif");
    EXPECT_TRUE(writer.canWrite());
    EXPECT_TRUE(writer.write(frame(0, palette(5, 0))));
    // One write already gives a whole file, from the signature to the trailer byte, while the
    // writer is still alive.
    EXPECT_TRUE(buffer.data().startsWith("GIF89a"));
    EXPECT_TRUE(buffer.data().endsWith(";"));
}

TEST(GifImagePlugin, AnimationOnOneDevice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("animation.gif");
    // Frame 1 shares frame 0's colour table, frame 2 has its own.
    const QVector<QImage> frames = {frame(0, palette(12, 0)), frame(1, palette(12, 0)), frame(2, palette(7, 100))};
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QImageWriter writer(&file, "gif");
        writer.setText(QStringLiteral("Description"), QStringLiteral("Created by Quelara on 1. Jan 2026 \u00b0C"));
        writer.setText(QStringLiteral("Loops"), QStringLiteral("-1"));
        for (const QImage& image : frames)
            ASSERT_TRUE(writer.write(image));
        // The file is complete while the writer still has it.
        file.flush();
        // This reads through the path and not the writer's device, so it sees only what flush()
        // has handed over.
        expectFrames(path, frames);
    }
    expectFrames(path, frames);
    const GifFacts facts = gifFacts(path);
    EXPECT_EQ(facts.images, 3);
    EXPECT_EQ(facts.comment, QStringLiteral("Created by Quelara on 1. Jan 2026 \u00b0C").toUtf8());
    // The text "-1" for endless looping is stored as count 0, which Qt's reader turns back into -1
    // below.
    EXPECT_EQ(facts.loopCount, 0);
    EXPECT_EQ(facts.delays, QVector<int>(3, GifEncoder::dfltFrameDelay));
    EXPECT_EQ(facts.localMaps, QVector<bool>({false, false, true}));
    QImageReader reader(path);
    EXPECT_EQ(reader.loopCount(), -1);
}

TEST(GifImagePlugin, LoopTexts)
{
    QTemporaryDir dir;
    struct
    {
        // The Loops text, or null to set none, with the count giflib then finds. "-1" is stored as
        // 0 and "3" as 3; "0", no text and a text that is no number give no loop block, seen as
        // -1.
        const char* loops;
        int block;
    } cases[] = {{"-1", 0}, {"3", 3}, {"0", -1}, {nullptr, -1}, {"many", -1}};
    // The cases share one path: Truncate empties it each time, and the inner block closes the file
    // before giflib reads it.
    for (const auto& c : cases) {
        const QString path = dir.filePath("loops.gif");
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QImageWriter writer(&file, "gif");
            if (c.loops)
                writer.setText(QStringLiteral("Loops"), QString::fromLatin1(c.loops));
            ASSERT_TRUE(writer.write(frame(0, palette(3, 0))));
            ASSERT_TRUE(writer.write(frame(1, palette(3, 0))));
        }
        const GifFacts facts = gifFacts(path);
        EXPECT_EQ(facts.images, 2) << (c.loops ? c.loops : "none");
        EXPECT_EQ(facts.loopCount, c.block) << (c.loops ? c.loops : "none");
        EXPECT_EQ(facts.comment, QByteArray()) << (c.loops ? c.loops : "none");
    }
}

TEST(GifImagePlugin, RefusedFramesKeepTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("animation.gif");
    const QVector<QImage> frames = {frame(0, palette(4, 0)), frame(1, palette(4, 0))};
    // Declared outside the block, so that the device outlives the writer that points to it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    {
        QImageWriter writer(&file, "gif");
        ASSERT_TRUE(writer.write(frames[0]));
        // Larger than the first frame, which set the screen, or empty: refused, the file stays readable.
        EXPECT_FALSE(writer.write(frame(2, palette(4, 0), 41, 24)));
        EXPECT_FALSE(writer.write(QImage()));
        // A refusal does not end the animation: the next frame that fits is still taken and
        // becomes frame 1.
        ASSERT_TRUE(writer.write(frames[1]));
        // A file closed before its writer ends keeps the frames written so far.
        file.close();
    }
    expectFrames(path, frames);
}
