#include "util/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FileSizeLimit.h"

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<int>(s.size()));
}

class TextFilesTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(TextFilesTest, LineEndsAreDetectedAndConverted)
{
    const std::string longLine(16383, 'x'); // carriage return last in a read piece, line feed first in the next
    struct
    {
        std::string in;
        int eol;
        std::string toCRLF;
        std::string fromCR;
        std::string dropCR;
    } cases[] = {
        {"", 2, "", "", ""},
        {"abc", 2, "abc", "abc", "abc"},
        {"a\r\nb\n", 1, "a\r\nb\r\n", "a\r\nb\n", "a\nb\n"},
        {"a\nb\r\n", 2, "a\r\nb\r\n", "a\nb\r\n", "a\nb\n"},
        {"a\rb", 3, "a\rb", "a\r\nb", "ab"},
        {"a\r", 3, "a\r", "a\r\n", "a"},
        {"a\r\r\nb\r", 3, "a\r\r\nb\r", "a\r\n\r\nb\r\n", "a\nb"},
        {std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         11,
         std::string("\xFF\xFE"
                     "a\0\r\n\0",
                     7),
         std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         std::string("\xFF\xFE"
                     "a\0\n\0",
                     6)},
        {"\xFE\xFF", 11, "\xFE\xFF", "\xFE\xFF", "\xFE\xFF"},
        {"\xFF"
         "ab\r\n",
         1,
         "\xFF"
         "ab\r\n",
         "\xFF"
         "ab\r\n",
         "\xFF"
         "ab\n"},
        {longLine + "\r\nz\n", 1, longLine + "\r\nz\r\n", longLine + "\r\nz\n", longLine + "\nz\n"},
        {longLine + "\rz", 3, longLine + "\rz", longLine + "\r\nz", longLine + "z"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString in = path(QStringLiteral("in%1.txt").arg(i++));
        put(in, bytes(c.in));
        EXPECT_EQ(getEOLFileFormat(in), c.eol) << i;
        const std::string* expected[] = {&c.toCRLF, &c.fromCR, &c.dropCR};
        for (int code = 1; code <= 3; ++code) {
            const QString out = path(QStringLiteral("out.txt"));
            EXPECT_TRUE(convertEOLFileFormat(out, in, code)) << i << " code " << code;
            EXPECT_EQ(bytesOf(out), bytes(*expected[code - 1])) << i << " code " << code;
        }
        EXPECT_EQ(bytesOf(in), bytes(c.in)) << i;
    }
    EXPECT_EQ(getEOLFileFormat(path(QStringLiteral("missing"))), -1);
    EXPECT_FALSE(convertEOLFileFormat(path(QStringLiteral("o")), path(QStringLiteral("missing")), 2));
    EXPECT_FALSE(convertEOLFileFormat(path(QStringLiteral("o")), path(QStringLiteral("in0.txt")), 7));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("o"))));
}

TEST_F(TextFilesTest, ConversionInPlaceLeavesOneFile)
{
    const QString file = path(QStringLiteral("mac.txt"));
    put(file, "a\rb\r");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QStringList before = entries();
    EXPECT_TRUE(convertEOLFileFormat(file, file, 2));
    EXPECT_EQ(bytesOf(file), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ReadGroup);
    EXPECT_EQ(getEOLFileFormat(file), 1);
}

TEST_F(TextFilesTest, UserTextFilesAreReadWhateverTheirLineEnds)
{
    QTemporaryDir temp;
    put(path(QStringLiteral("lf.txt")), "one\ntwo\n");
    put(path(QStringLiteral("cr.txt")), "one\rtwo\r");

    QString p = path(QStringLiteral("lf.txt"));
    EXPECT_EQ(validateEOLFileFormat(p, temp.path()), 0);
    EXPECT_EQ(p, path(QStringLiteral("lf.txt")));

    p = path(QStringLiteral("cr.txt"));
    EXPECT_EQ(validateEOLFileFormat(p, QString()), -1);
    EXPECT_EQ(validateEOLFileFormat(p, temp.path()), 1);
    EXPECT_EQ(QFileInfo(p).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(p).fileName().startsWith(QLatin1String("QEL_EOL_")));
    EXPECT_EQ(bytesOf(p), QByteArray("one\r\ntwo\r\n"));
    QString again = path(QStringLiteral("cr.txt"));
    EXPECT_EQ(validateEOLFileFormat(again, temp.path()), 1);
    EXPECT_NE(again, p); // a copy made before is never overwritten
    QFile::remove(p);
    QFile::remove(again);

    const QStringList lines {QStringLiteral("one"), QStringLiteral("two")};
    for (const char* name : {"lf.txt", "cr.txt"})
        EXPECT_EQ(extractedFileContent(path(QLatin1String(name)), temp.path()), lines) << name;
    EXPECT_TRUE(QDir(temp.path()).isEmpty()); // the converted copy is gone
    EXPECT_TRUE(extractedFileContent(path(QStringLiteral("missing")), temp.path()).isEmpty());

    put(path(QStringLiteral("list.lst")),
        (path(QStringLiteral("lf.txt")) + QStringLiteral("\r\nnot/there\r\n") + dir.path() + QStringLiteral("\r\n"))
            .toUtf8());
    EXPECT_EQ(extractedListFileContent(path(QStringLiteral("list.lst")), temp.path()),
              QStringList {path(QStringLiteral("lf.txt"))});
}

TEST_F(TextFilesTest, LineCounts)
{
    struct
    {
        std::string content;
        int lines;
    } cases[] = {{"", 0},
                 {"a\nb", 2},
                 {"a\n", 1},
                 {"\n\n", 2},
                 {std::string(300, 'x') + "\n", 1},
                 {std::string(300, 'x'), 1},
                 {std::string("a\0b\nc", 5), 2}};
    for (const auto& c : cases) {
        put(path(QStringLiteral("n.txt")), bytes(c.content));
        EXPECT_EQ(linesInFile(QFile::encodeName(path(QStringLiteral("n.txt"))).constData()), c.lines)
            << c.content.size();
    }
    EXPECT_EQ(linesInFile(QFile::encodeName(path(QStringLiteral("missing"))).constData()), 0);
}

TEST_F(TextFilesTest, WritesAndAppendsRecords)
{
    const QString log = path(QStringLiteral("x.log"));
    EXPECT_TRUE(appendRecord(log, QStringLiteral("first")));
    EXPECT_TRUE(appendRecords(log, {QStringLiteral("\u00e9"), QString()}, false));
    EXPECT_EQ(bytesOf(log), QByteArray("first\n\xC3\xA9\n\n"));
    EXPECT_EQ(fileContents(log), (QStringList {QStringLiteral("first"), QStringLiteral("\u00e9"), QString()}));
    EXPECT_TRUE(appendRecords(log, {QStringLiteral("only")}, true));
    EXPECT_EQ(bytesOf(log), QByteArray("only\n"));
    EXPECT_FALSE(appendRecords(QString(), {QStringLiteral("x")}, false));
    EXPECT_FALSE(appendRecord(path(QStringLiteral("no/dir/x.log")), QStringLiteral("x")));

    put(path(QStringLiteral("src.txt")), "s1\r\ns2");
    EXPECT_TRUE(appendRecordsFromFile(log, path(QStringLiteral("src.txt"))));
    EXPECT_EQ(bytesOf(log), QByteArray("only\ns1\ns2\n"));
    EXPECT_FALSE(appendRecordsFromFile(log, path(QStringLiteral("missing"))));
    EXPECT_TRUE(fileContents(path(QStringLiteral("missing"))).isEmpty());

    QString error;
    const QString text = path(QStringLiteral("t.txt"));
    EXPECT_TRUE(writeTextFile(text, QStringLiteral("a"), false, &error));
    EXPECT_TRUE(writeTextFile(text, QStringLiteral("b"), true, &error));
    EXPECT_EQ(bytesOf(text), QByteArray("a\nb\n"));
    EXPECT_TRUE(writeTextFile(text, QStringLiteral("c")));
    EXPECT_EQ(bytesOf(text), QByteArray("c\n"));
    EXPECT_FALSE(writeTextFile(QString(), QStringLiteral("a"), false, &error));
    EXPECT_EQ(error, QStringLiteral("No file name specified."));
    error.clear();
    EXPECT_FALSE(writeTextFile(path(QStringLiteral("no/dir/t.txt")), QStringLiteral("a"), false, &error));
    EXPECT_FALSE(error.isEmpty());

    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    put(path(QStringLiteral("ins.txt")), "l1\nl2\n");
    insertFile(out, QFile::encodeName(path(QStringLiteral("ins.txt"))).constData(), "# ");
    insertFile(out, QFile::encodeName(path(QStringLiteral("ins.txt"))).constData(), nullptr);
    insertFile(out, QFile::encodeName(path(QStringLiteral("missing"))).constData(), "# ");
    std::rewind(out);
    char got[64] = {};
    EXPECT_EQ(std::fread(got, 1, sizeof(got) - 1, out), 16u);
    EXPECT_STREQ(got, "# l1\n# l2\nl1\nl2\n");
    std::fclose(out);
}

TEST_F(TextFilesTest, ChecksAndFingerprints)
{
    put(path(QStringLiteral("abc")), "abc");
    put(path(QStringLiteral("empty")), "");
    struct
    {
        QString path;
        bool readable;
    } cases[] = {{path(QStringLiteral("abc")), true},
                 {path(QStringLiteral("empty")), false},
                 {dir.path(), false},
                 {path(QStringLiteral("missing")), false}};
    for (const auto& c : cases)
        EXPECT_EQ(isReadableFile(c.path), c.readable) << c.path.toStdString();

    const QStringList before = entries();
    EXPECT_TRUE(isWritableDir(dir.path()));
    EXPECT_TRUE(isWritableDir(dir.path() + QLatin1Char('/')));
    EXPECT_FALSE(isWritableDir(path(QStringLiteral("missing"))));
    EXPECT_EQ(entries(), before);

    EXPECT_EQ(md5Hash(path(QStringLiteral("abc"))), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(md5Hash(path(QStringLiteral("missing"))), QString());
    const QString signature = fileSignature(path(QStringLiteral("abc")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^last modified: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d \\| byte "
                                                  "size: 3 \\| MD5: 900150983cd24fb0d6963f7d28e17f72$"))
                    .match(signature)
                    .hasMatch())
        << signature.toStdString();

    struct
    {
        QFileDevice::FileError error;
        QEL::Status status;
    } errors[] = {{QFileDevice::NoError, QEL::NoErr},           {QFileDevice::ReadError, QEL::FileReadErr},
                  {QFileDevice::WriteError, QEL::FileWriteErr}, {QFileDevice::FatalError, QEL::FileErr},
                  {QFileDevice::ResourceError, QEL::FileErr},   {QFileDevice::OpenError, QEL::FileOpenErr},
                  {QFileDevice::AbortError, QEL::UserAbort},    {QFileDevice::TimeOutError, QEL::FileErr},
                  {QFileDevice::RemoveError, QEL::FileErr},     {QFileDevice::CopyError, QEL::FileErr}};
    for (const auto& c : errors)
        EXPECT_EQ(qFileError2qelStatus(c.error), c.status) << c.error;
}

TEST_F(TextFilesTest, BlockMoveClosesGaps)
{
    QByteArray original(200, '\0');
    for (int i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>(i);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(original.constData(), 1, original.size(), file), size_t(original.size()));
    char buffer[16];

    EXPECT_TRUE(fMoveBlock(file, 100, 50, 40, buffer, sizeof(buffer)));
    QByteArray moved(200, '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(moved.data(), 1, moved.size(), file), size_t(moved.size()));
    EXPECT_EQ(moved.mid(0, 60), original.mid(0, 60));
    EXPECT_EQ(moved.mid(60, 50), original.mid(100, 50));
    EXPECT_EQ(moved.mid(110), original.mid(110));

    struct
    {
        qint64 from, length, shift, bufferSize;
    } refused[] = {{100, 0, 40, 16}, {100, 50, 0, 16}, {30, 50, 40, 16}, {100, 50, 40, 0}};
    for (const auto& c : refused)
        EXPECT_FALSE(fMoveBlock(file, c.from, c.length, c.shift, buffer, c.bufferSize)) << c.from << " " << c.length;
    EXPECT_FALSE(fMoveBlock(file, 190, 50, 40, buffer, sizeof(buffer))); // past the end
    std::fclose(file);
}

TEST(TextFiles, ColumnSeparators)
{
    struct
    {
        const char* line;
        int columns;
        char separator;
    } cases[] = {{"a,b,c,d,e", 5, ','}, {"a,b,c,d,e", 7, '\0'}, {"a\tb c", 2, '\t'}, {"a b;c;d", 3, ';'},
                 {"a b c,d", 3, ' '},   {"1/2/3", 3, '/'},      {"", 1, '\t'}};
    for (const auto& c : cases)
        EXPECT_EQ(columnSeperator(QLatin1String(c.line), c.columns), QLatin1Char(c.separator)) << c.line;
}

// The signature keeps the MD5 of a file that has not changed, and never one of an earlier content:
// rewritten in place with as many bytes, replaced by another file or changed while it was new, the
// file is hashed again.
TEST(TextFiles, SignatureFollowsEveryChangeOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data"));
    const auto write = [&path](const QByteArray& bytes, QIODevice::OpenMode mode) {
        QFile f(path);
        ASSERT_TRUE(f.open(mode));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const auto md5Of = [](const QString& signature) { return signature.section(QStringLiteral("MD5: "), 1); };

    write("abc", QIODevice::WriteOnly);
    EXPECT_EQ(md5Of(fileSignature(path)), md5Hash(path));
    // Changed right after it was hashed new: not taken from before.
    write("abd", QIODevice::ReadWrite);
    EXPECT_EQ(md5Of(fileSignature(path)), QStringLiteral("4911e516e5aa21d327512e0c8b197616"));

    // Old enough to be kept: asked twice, then rewritten with as many bytes and replaced.
    QThread::msleep(2100);
    EXPECT_EQ(md5Of(fileSignature(path)), QStringLiteral("4911e516e5aa21d327512e0c8b197616"));
    EXPECT_EQ(md5Of(fileSignature(path)), QStringLiteral("4911e516e5aa21d327512e0c8b197616"));
    write("abc", QIODevice::ReadWrite);
    EXPECT_EQ(md5Of(fileSignature(path)), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    const QString other = dir.filePath(QStringLiteral("other"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abd");
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    EXPECT_EQ(md5Of(fileSignature(path)), QStringLiteral("4911e516e5aa21d327512e0c8b197616"));
}

// Records that a full disk takes only in part: the lines there before stay whole, nothing of the
// new ones is left, and a log made for them goes again.
TEST_F(TextFilesTest, AppendedRecordsThatDoNotFitLeaveNoCutLine)
{
    const QString log = path(QStringLiteral("collection.log"));
    put(log, "first line\n");
    const QString fresh = path(QStringLiteral("fresh.log"));
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QString(99, QLatin1Char('x'));
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.isSet());
    const bool appended = appendRecords(log, lines, false);
    const bool made = appendRecords(fresh, lines, false);
    const bool fits = appendRecord(log, QStringLiteral("second line"));
    limit.lift();

    EXPECT_FALSE(appended);
    EXPECT_FALSE(made);
    EXPECT_TRUE(fits);
    EXPECT_EQ(bytesOf(log), QByteArray("first line\nsecond line\n"));
    EXPECT_FALSE(QFileInfo::exists(fresh));
}
