#include "util/RTextFile.h"

#include "util/Utf8OrLatin1Codec.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

namespace {
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

QStringList readAll(RTextFile& file)
{
    QStringList lines;
    while (!file.atEnd())
        lines << file.readLine();
    return lines;
}
} // namespace

TEST(RTextFile, ReadsLinesAndCountsThem)
{
    struct
    {
        QByteArray bytes;
        bool strip;
        QStringList lines;
        qint64 position;
    } cases[] = {
        {"a\r\nb", false, {"a", "b"}, 4},
        {"", false, {}, 0},
        {"x\ny\n\nz\n", false, {"x", "y", "", "z"}, 7},
        {"a\rb\r", false, {"ab"}, 3}, // carriage returns alone: one line
        {"  \"a \"\"b\"\" c\"  \n", true, {"a \"b\" c"}, 16},
        {"a \"b\"\n \"x\" y \n", true, {"a \"b\"", " \"x\" y "}, 14},
        {"\"\n \" \n\"\"\n", true, {"", "", ""}, 9},
        {"\"a\"\n", false, {"\"a\""}, 4},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const QString path = writeFile(dir, "lines.txt", c.bytes);
        RTextFile file(path);
        file.setEnclosingQuoteStripping(c.strip, '"');
        ASSERT_TRUE(file.open());
        EXPECT_EQ(readAll(file), c.lines);
        EXPECT_EQ(file.currentLineNumber(), c.lines.size());
        EXPECT_EQ(file.currentLineIdentifier(), QString("line=%1").arg(c.lines.size()));
        // At the end nothing changes but the current line.
        EXPECT_EQ(file.readLine(), QString());
        EXPECT_EQ(file.currentLine(), QString());
        EXPECT_EQ(file.currentLineNumber(), c.lines.size());
        EXPECT_DOUBLE_EQ(file.percentageRead(), c.bytes.isEmpty() ? 0.0 : c.position * 100.0 / c.bytes.size());
    }
}

TEST(RTextFile, SeekRewindAndProgress)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 100 lines of nine characters and a line feed: 1,000 bytes.
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += QByteArray::number(100000000 + i) + '\n';
    RTextFile file(writeFile(dir, "data.b.txt", bytes));
    EXPECT_EQ(file.fileName(), "data.b");
    EXPECT_EQ(file.fullFilePath(), QDir(dir.path()).absoluteFilePath("data.b.txt"));
    ASSERT_TRUE(file.open());

    for (int i = 0; i < 50; ++i)
        file.readLine();
    EXPECT_EQ(file.permilleRead(), 500);
    EXPECT_DOUBLE_EQ(file.percentageRead(), 50.0);
    EXPECT_EQ(file.currentPos(), 500);

    file.seek(990);
    EXPECT_EQ(file.currentLineNumber(), 0);
    EXPECT_EQ(file.currentLine(), QString());
    EXPECT_EQ(file.readLine(), "100000099");
    EXPECT_EQ(file.currentLineNumber(), 1);
    EXPECT_EQ(file.permilleRead(), 1000);
    EXPECT_TRUE(file.atEnd());

    file.rewind();
    EXPECT_EQ(file.permilleRead(), 0);
    EXPECT_EQ(file.readLine(), "100000000");
    EXPECT_EQ(file.currentLineNumber(), 1);

    // Opening again starts over.
    file.readLine();
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.currentLineNumber(), 0);
    EXPECT_EQ(file.readLine(), "100000000");
    file.close();
    EXPECT_TRUE(file.atEnd());
}

TEST(RTextFile, FailedOpenLeavesProgressAtZero)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, "gone.txt", "abc\n");
    RTextFile file(path);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.percentageRead(), 0.0);
    EXPECT_EQ(file.permilleRead(), 0);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.readLine(), QString());
    EXPECT_EQ(file.currentLineNumber(), 0);
}

TEST(RTextFile, DecodesWithCodecOrByteOrderMark)
{
    struct
    {
        QByteArray bytes;
        const char* codec; // null: local 8-bit encoding
        QString line;
    } cases[] = {
        {"\xE9t\xE9\n", "ISO-8859-1", QString::fromUtf8("\xC3\xA9t\xC3\xA9")},
        {"\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n", "ISO-8859-1", QString::fromUtf8("\xC3\xA9t\xC3\xA9")},
        {QByteArray("\xFF\xFE\xE9\x00t\x00\n\x00", 8), nullptr, QString::fromUtf8("\xC3\xA9t")},
        {"plain\n", nullptr, "plain"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        RTextFile file(writeFile(dir, "coded.txt", c.bytes));
        if (c.codec)
            file.setCodec(QTextCodec::codecForName(c.codec));
        ASSERT_TRUE(file.open());
        EXPECT_EQ(file.readLine(), c.line);
    }
}

// With the UTF-8-or-Latin-1 codec lines are cut from blocks of bytes and decoded one by one: the same lines, byte
// positions and Latin-1 fallbacks as the codec's stream over the file in text mode, also for sequences cut by a line
// end or by a block boundary, carriage returns anywhere, byte-order marks and lines longer than a block.
TEST(RTextFile, ReadsLikeTheCodecsStream)
{
    const QByteArray euro = "\xE2\x82\xAC";
    QByteArray longLines(1 << 20, 'x');
    longLines.replace((1 << 20) - 2, 3, euro); // across the first block's end
    longLines += "\n\xC3\xA9\r\n" + QByteArray(3 << 20, 'y') + "\xC3\xA9";
    // Its length from the array, which the embedded NUL would cut short as a C string.
    static const char withNul[] = "nul \0 byte\n\xF0\x9F\x8C\x8A wave\n\xED\xA0\x80 surrogate\n";
    const QByteArray cases[] = {
        "",
        "a",
        "a\n",
        "a\n\n",
        "\n",
        "a\r\nb\r\n",
        "a\rb\r",
        "a\r\r\nb",
        "\xC3\xA9t\xC3\xA9\n\xE9t\xE9\n",
        "cut \xC3\nnext \xE2\x82\n\xAC end",
        "\xEF\xBB\xBF\xC3\xA9 mark, \xE9 Latin-1\nsecond\n",
        "first\n\xEF\xBB\xBF" "after a mark inside\n",
        QByteArray(withNul, sizeof withNul - 1),
        longLines,
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(40).toHex().toStdString());
        const QString path = writeFile(dir, "lines.txt", bytes);
        QFile device(path);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream stream(&device);
        stream.setCodec(utf8OrLatin1Codec());
        stream.setAutoDetectUnicode(true);
        QStringList expected;
        const quint64 before = utf8OrLatin1FallbackCount();
        while (!stream.atEnd())
            expected << stream.readLine();
        const quint64 streamFallbacks = utf8OrLatin1FallbackCount() - before;

        RTextFile file(path, utf8OrLatin1Codec());
        ASSERT_TRUE(file.open());
        QStringList lines;
        while (!file.atEnd())
            lines << file.readLine();
        EXPECT_TRUE(lines == expected);
        EXPECT_EQ(utf8OrLatin1FallbackCount() - before - streamFallbacks, streamFallbacks);
        if (!bytes.isEmpty()) {
            // A position taken after the first line leads back to the second.
            file.rewind();
            file.readLine();
            const qint64 second = file.currentPos();
            const QString secondLine = file.atEnd() ? QString() : file.readLine();
            file.seek(second);
            EXPECT_EQ(file.atEnd() ? QString() : file.readLine(), secondLine);
        }
    }
}

// A sequence the file's end cuts short is a Latin-1 character, as every byte outside a sequence is (the stream
// left it waiting for bytes that never came, and dropped it).
TEST(RTextFile, ReadsASequenceCutByTheFilesEndAsLatin1)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RTextFile file(writeFile(dir, "cut.txt", "a\nend \xE2\x82"), utf8OrLatin1Codec());
    ASSERT_TRUE(file.open());
    const quint64 before = utf8OrLatin1FallbackCount();
    EXPECT_EQ(file.readLine(), "a");
    EXPECT_EQ(file.readLine(), QString::fromUtf8("end \xC3\xA2\xC2\x82"));
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(utf8OrLatin1FallbackCount() - before, 2u);
}
