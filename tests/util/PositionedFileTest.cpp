#include "util/PositionedFile.h"

#include "util/FileFaults.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

QByteArray pattern(int n, int seed)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

QByteArray readBack(PositionedFile& file, int64_t offset, int n)
{
    QByteArray bytes(n, '\0');
    return file.readAt(offset, bytes.data(), static_cast<size_t>(n)) ? bytes : QByteArray("<failed>");
}

// A file of n pattern bytes, open for reading.
struct PatternFile
{
    PatternFile(int n, int seed) : content(pattern(n, seed))
    {
        const QString path = dir.filePath("f");
        opened = writeFile(path, content) && file.open(path, false);
    }
    QTemporaryDir dir;
    const QByteArray content;
    PositionedFile file;
    bool opened = false;
};

} // namespace

TEST(PositionedFile, OpensOnlyExistingPlainFiles)
{
    QTemporaryDir dir;
    PositionedFile file;
    EXPECT_FALSE(file.open(dir.filePath("missing"), true));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    EXPECT_FALSE(file.open(dir.filePath("folder"), false));
    ASSERT_TRUE(writeFile(dir.filePath("f"), "abc"));
    ASSERT_TRUE(file.open(dir.filePath("f"), false));
    EXPECT_EQ(file.size(), 3);
    // Read-only: a write fails and leaves the file alone.
    EXPECT_FALSE(file.writeAt(0, "x", 1));
    EXPECT_EQ(fileBytes(dir.filePath("f")), QByteArray("abc"));
}

TEST(PositionedFile, GatheredWritesLandInOrder)
{
    // Empty pieces among full ones, and more pieces than one system call takes.
    struct
    {
        const char* what;
        std::vector<int> sizes;
        int64_t offset;
    } cases[] = {
        {"one piece", {10}, 0},
        {"empty pieces between", {0, 5, 0, 0, 3, 0}, 4},
        {"beyond the end, leaving a hole", {2, 2}, 40},
        {"many small pieces", std::vector<int>(700, 3), 1},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        const QByteArray before = pattern(16, 1);
        ASSERT_TRUE(writeFile(path, before));
        std::vector<QByteArray> parts;
        std::vector<PositionedFile::Piece> pieces;
        QByteArray joined;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            parts.push_back(pattern(c.sizes[i], static_cast<int>(i) + 50));
            joined += parts.back();
        }
        for (const QByteArray& p : parts)
            pieces.push_back({p.constData(), static_cast<size_t>(p.size())});
        PositionedFile file;
        ASSERT_TRUE(file.open(path, true));
        ASSERT_TRUE(file.writeAt(c.offset, pieces.data(), static_cast<int>(pieces.size()))) << c.what;

        QByteArray expected = before;
        const int end = static_cast<int>(c.offset) + joined.size();
        if (expected.size() < end)
            expected.append(QByteArray(end - expected.size(), '\0'));
        expected.replace(static_cast<int>(c.offset), joined.size(), joined);
        EXPECT_EQ(fileBytes(path), expected) << c.what;
        EXPECT_EQ(file.size(), expected.size()) << c.what;
    }
}

TEST(PositionedFile, ReadsInOrderSeeWhatWasWrittenSince)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    const int n = static_cast<int>(PositionedFile::readAheadBytes) * 2 + 100;
    QByteArray content = pattern(n, 3);
    ASSERT_TRUE(writeFile(path, content));
    PositionedFile file;
    ASSERT_TRUE(file.open(path, true));

    // In file order: the later reads come from what the first read brought ahead.
    EXPECT_EQ(readBack(file, 0, 100), content.mid(0, 100));
    EXPECT_EQ(readBack(file, 100, 100), content.mid(100, 100));
    // Our own write ahead of the reads is read, not the bytes read ahead before it.
    const QByteArray changed = pattern(50, 99);
    ASSERT_TRUE(file.writeAt(300, changed.constData(), 50));
    content.replace(300, 50, changed);
    EXPECT_EQ(readBack(file, 200, 200), content.mid(200, 200));

    // Another writer changes bytes already read: reading them again reads the file.
    {
        PositionedFile other;
        ASSERT_TRUE(other.open(path, true));
        const QByteArray foreign = pattern(20, 7);
        ASSERT_TRUE(other.writeAt(150, foreign.constData(), 20));
        content.replace(150, 20, foreign);
    }
    EXPECT_EQ(readBack(file, 150, 20), content.mid(150, 20));

    // Reads across the end of what was read ahead, and past the end of the file.
    EXPECT_EQ(readBack(file, 170, n - 170), content.mid(170));
    char byte = 0;
    EXPECT_FALSE(file.readAt(n - 1, &byte, 2));
    EXPECT_FALSE(file.readAt(n, &byte, 1));
    EXPECT_TRUE(file.readAt(n - 1, &byte, 1));
    EXPECT_EQ(byte, content[n - 1]);
}

// A cut file ends where it was cut, also for reads in order whose bytes were read ahead before the cut.
TEST(PositionedFile, ReadsEndWhereTheFileWasCut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    const QByteArray content = pattern(1000, 5);
    ASSERT_TRUE(writeFile(path, content));
    PositionedFile file;
    ASSERT_TRUE(file.open(path, true));
    EXPECT_EQ(readBack(file, 0, 100), content.mid(0, 100));
    ASSERT_TRUE(file.resize(400));
    EXPECT_EQ(file.size(), 400);
    EXPECT_EQ(readBack(file, 100, 300), content.mid(100, 300));
    char byte = 0;
    EXPECT_FALSE(file.readAt(400, &byte, 1));
    // Grown again, the new bytes are zeros.
    ASSERT_TRUE(file.resize(500));
    EXPECT_EQ(readBack(file, 400, 100), QByteArray(100, '\0'));
    EXPECT_FALSE(file.resize(-1));
}

TEST(PositionedFile, BlocksMoveTowardTheStart)
{
    struct
    {
        const char* what;
        int64_t from, length, shift, buffer;
        bool moved;
    } cases[] = {
        {"one piece", 100, 50, 30, 1000, true},
        {"overlapping, in small pieces", 10, 200, 3, 7, true},
        {"from the file's start", 0, 10, 1, 10, false},
        {"no shift", 50, 10, 0, 10, false},
        {"no buffer", 50, 10, 5, 0, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("f");
        const QByteArray content = pattern(300, 11);
        ASSERT_TRUE(writeFile(path, content));
        PositionedFile file;
        ASSERT_TRUE(file.open(path, true));
        // What was read ahead before the move is not served after it.
        EXPECT_EQ(readBack(file, 0, 20), content.mid(0, 20));
        std::vector<char> buffer(static_cast<size_t>(std::max<int64_t>(c.buffer, 1)));
        EXPECT_EQ(file.moveBlock(c.from, c.length, c.shift, buffer.data(), c.buffer), c.moved) << c.what;
        QByteArray expected = content;
        if (c.moved)
            expected.replace(static_cast<int>(c.from - c.shift), static_cast<int>(c.length),
                             content.mid(static_cast<int>(c.from), static_cast<int>(c.length)));
        EXPECT_EQ(fileBytes(path), expected) << c.what;
        EXPECT_EQ(readBack(file, 0, 300), expected) << c.what;
    }
}

TEST(PositionedFile, ReadsInOrderAcrossGrowingReadAheads)
{
    const int n = static_cast<int>(PositionedFile::readAheadBytes) * 3 + 77;
    PatternFile f(n, 5);
    ASSERT_TRUE(f.opened);
    // Pieces of odd sizes straight through, then again after a read elsewhere started anew.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(readBack(f.file, n - 10, 10), f.content.mid(n - 10));
        for (int at = 0, k = 0; at < n; ++k) {
            const int size = std::min(n - at, 37 + 991 * (k % 5));
            ASSERT_EQ(readBack(f.file, at, size), f.content.mid(at, size)) << at;
            at += size;
        }
    }
}

TEST(PositionedFile, ScatteredReadsFillTheirPartsAsOneRead)
{
    const int n = static_cast<int>(PositionedFile::readAheadBytes) * 2 + 300;
    PatternFile f(n, 11);
    ASSERT_TRUE(f.opened);
    const auto scattered = [&](int64_t at, std::vector<int> sizes) {
        std::vector<QByteArray> parts;
        std::vector<PositionedFile::Destination> destinations;
        for (int size : sizes)
            parts.push_back(QByteArray(size, '\0'));
        for (QByteArray& part : parts)
            destinations.push_back({part.isEmpty() ? nullptr : part.data(), static_cast<size_t>(part.size())});
        if (!f.file.readAt(at, destinations.data(), static_cast<int>(destinations.size())))
            return QByteArray("<failed>");
        QByteArray joined;
        for (const QByteArray& part : parts)
            joined += part;
        return joined;
    };
    const int big = static_cast<int>(PositionedFile::readAheadBytes);
    const struct
    {
        const char* name;
        int64_t at;
        std::vector<int> sizes;
    } cases[] = {
        {"at random, few bytes", 1000, {120, 0, 9, 40}},
        {"on in file order, read ahead", 1169, {30, 2}},
        {"from what was read ahead", 1201, {10, 10}},
        {"from what was read ahead, empty parts between and at the end", 1221, {3, 0, 5, 0}},
        {"from what was read ahead, five parts", 1229, {1, 2, 3, 4, 5}},
        {"at random, many bytes", 50, {big / 2, 3, big / 2 + 7}},
        {"one part", 5, {17}},
        {"to the end of the file", n - 20, {15, 5}},
    };
    for (const auto& c : cases) {
        int total = 0;
        for (int size : c.sizes)
            total += size;
        EXPECT_EQ(scattered(c.at, c.sizes), f.content.mid(static_cast<int>(c.at), total)) << c.name;
    }
    // Past the end, in any part, fails; no parts read nothing and succeed.
    EXPECT_EQ(scattered(n - 20, {15, 6}), QByteArray("<failed>"));
    EXPECT_EQ(scattered(n - 3, {1, 1, big}), QByteArray("<failed>"));
    EXPECT_EQ(scattered(10, {}), QByteArray());
    const PositionedFile::Destination noBytes[] = {{nullptr, 4}};
    EXPECT_FALSE(f.file.readAt(10, noBytes, 1));
    // Also where the bytes lie in what was read ahead; the next read in order still gets its bytes.
    EXPECT_EQ(scattered(2000, {10}), f.content.mid(2000, 10));
    EXPECT_EQ(scattered(2010, {10}), f.content.mid(2010, 10));
    const PositionedFile::Destination partlyNoBytes[] = {{nullptr, 0}, {nullptr, 4}};
    EXPECT_FALSE(f.file.readAt(2020, partlyNoBytes, 2));
    EXPECT_EQ(scattered(2020, {4, 6}), f.content.mid(2020, 10));
}

// Two parts read as one read of their bytes, as the scattered read does: from what was read ahead, reading
// ahead, at random, with an empty part, across the end of what was read ahead and past the end of the file.
TEST(PositionedFile, TwoPartReadsMatchScatteredReads)
{
    const int n = static_cast<int>(PositionedFile::readAheadBytes) * 2 + 300;
    PatternFile f(n, 13);
    ASSERT_TRUE(f.opened);
    const int big = static_cast<int>(PositionedFile::readAheadBytes);
    const struct
    {
        const char* name;
        int64_t at;
        int first, second;
    } cases[] = {
        {"at random", 1000, 120, 9},
        {"on in file order, read ahead", 1129, 30, 2},
        {"from what was read ahead", 1161, 10, 10},
        {"an empty first part", 1181, 0, 5},
        {"an empty second part", 1186, 7, 0},
        {"across the end of what was read ahead", 1193, big / 2, big / 2},
        {"to the end of the file", n - 20, 15, 5},
    };
    for (const auto& c : cases) {
        QByteArray first(c.first, '\0');
        QByteArray second(c.second, '\0');
        char dummy = 0;
        ASSERT_TRUE(f.file.readTwoAt(c.at, c.first ? first.data() : &dummy, static_cast<size_t>(c.first),
                                     c.second ? second.data() : &dummy, static_cast<size_t>(c.second)))
            << c.name;
        EXPECT_EQ(first + second, f.content.mid(static_cast<int>(c.at), c.first + c.second)) << c.name;
    }
    char a[16];
    char b[16];
    EXPECT_FALSE(f.file.readTwoAt(n - 20, a, 15, b, 6));
    EXPECT_FALSE(f.file.readTwoAt(10, a, 4, nullptr, 4));
    // In file order again after the failures, from what was read ahead or not.
    EXPECT_TRUE(f.file.readTwoAt(20, a, 16, b, 16));
    EXPECT_TRUE(f.file.readTwoAt(52, a, 16, b, 16));
    EXPECT_EQ(QByteArray(a, 16) + QByteArray(b, 16), f.content.mid(52, 32));
}

// Passes over a file in order, each from the same first byte as a scan of a collection's stations makes them,
// read what the file holds at each pass: a change another writer made between passes, where the last pass had
// read ahead, is read, and so is a file cut meanwhile.
TEST(PositionedFile, EachPassInOrderReadsTheFileAsItIsNow)
{
    const int n = static_cast<int>(PositionedFile::readAheadBytes) * 3 + 500;
    PatternFile f(n, 17);
    ASSERT_TRUE(f.opened);
    const QString path = f.dir.filePath("f");
    PositionedFile& file = f.file;
    // What the file holds as the other writer changes it.
    QByteArray content = f.content;
    const int start = 10;
    const int piece = 610;
    const auto pass = [&](int length) {
        QByteArray got;
        for (int at = start; at + piece <= start + length; at += piece) {
            QByteArray bytes = readBack(file, at, piece);
            if (bytes.size() != piece)
                return got + "<failed>";
            got += bytes;
        }
        return got;
    };
    const int whole = (n - start) / piece * piece;
    EXPECT_EQ(pass(whole), content.mid(start, whole));
    for (int round = 0; round < 3; ++round) {
        PositionedFile other;
        ASSERT_TRUE(other.open(path, true));
        // At the first bytes, within what the last pass read ahead, and further on.
        for (const int at : {start, start + 700, start + static_cast<int>(PositionedFile::readAheadBytes) + 3}) {
            const QByteArray foreign = pattern(40, 50 + round * 3 + at);
            ASSERT_TRUE(other.writeAt(at, foreign.constData(), 40));
            content.replace(at, 40, foreign);
        }
        EXPECT_EQ(pass(whole), content.mid(start, whole)) << round;
        // A read elsewhere between passes starts a run of its own.
        if (round == 1) {
            EXPECT_EQ(readBack(file, n - 50, 50), content.mid(n - 50));
        }
    }
    {
        PositionedFile other;
        ASSERT_TRUE(other.open(path, true));
        ASSERT_TRUE(other.resize(start + 5 * piece + 7));
    }
    EXPECT_EQ(pass(whole), content.mid(start, 5 * piece) + "<failed>");
}

// A failed write keeps the system's reason until the next write: the limit of a file's size, and a
// full disk as the failure injection of tests gives it.
TEST(PositionedFile, AFailedWriteKeepsTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data");
    ASSERT_TRUE(writeFile(path, "head"));
    PositionedFile file;
    ASSERT_TRUE(file.open(path, true));
    const QByteArray block = pattern(8192, 3);
    EXPECT_TRUE(file.writeAt(4, block.constData(), size_t(block.size())));
    EXPECT_EQ(file.writeError(), 0);

    FileSizeLimit limit(12 * 1024);
    ASSERT_TRUE(limit.isSet());
    const bool past = file.writeAt(8196, block.constData(), size_t(block.size()));
    const int pastError = file.writeError();
    const bool within = file.writeAt(0, "HEAD", 4);
    const int withinError = file.writeError();
    limit.lift();
    EXPECT_FALSE(past);
    EXPECT_EQ(pastError, EFBIG);
    EXPECT_TRUE(within);
    EXPECT_EQ(withinError, 0);

    {
        const FileFaultInjection full(FileStep::Write, "/data", ENOSPC);
        const PositionedFile::Piece pieces[] = {{"ab", 2}, {"cd", 2}};
        EXPECT_FALSE(file.writeAt(0, pieces, 2));
        EXPECT_EQ(file.writeError(), ENOSPC);
    }
    EXPECT_TRUE(file.writeAt(0, "head", 4));
    EXPECT_EQ(file.writeError(), 0);
    EXPECT_EQ(fileBytes(path).left(4), QByteArray("head"));
}
