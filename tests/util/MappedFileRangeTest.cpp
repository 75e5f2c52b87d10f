#include "util/MappedFileRange.h"
#include "util/PositionedFile.h"

#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray pattern(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    return bytes;
}

// Every byte of the view, read one by one as a decoder would.
QByteArray viewBytes(const MappedFileRange& view)
{
    QByteArray bytes(static_cast<int>(view.size()), '\0');
    for (size_t i = 0; i < view.size(); ++i)
        bytes[static_cast<int>(i)] = view.data()[i];
    return bytes;
}

} // namespace

TEST(MappedFileRange, ShowsTheBytesAtAnyOffsetAndRefusesRangesPastTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    const QByteArray bytes = pattern(20000);
    ASSERT_TRUE(writeFile(path, bytes));
    PositionedFile file;
    ASSERT_TRUE(file.open(path, false));

    const struct
    {
        int64_t offset;
        size_t n;
        bool mapped;
    } cases[] = {
        {0, 20000, true},   {4096, 100, true}, {4097, 8000, true}, {19999, 1, true}, {0, 20001, false},
        {19990, 11, false}, {20000, 1, false}, {-1, 10, false},    {10, 0, false},
    };
    for (const auto& c : cases) {
        MappedFileRange view;
        EXPECT_EQ(file.map(c.offset, c.n, view), c.mapped) << c.offset << " + " << c.n;
        EXPECT_EQ(view.isMapped(), c.mapped);
        if (!c.mapped)
            continue;
        EXPECT_EQ(view.size(), c.n);
        EXPECT_TRUE(viewBytes(view) == bytes.mid(static_cast<int>(c.offset), static_cast<int>(c.n))) << c.offset;
        EXPECT_FALSE(view.lost());
    }

    MappedFileRange closed;
    EXPECT_FALSE(closed.map(-1, 0, 10));
    EXPECT_FALSE(PositionedFile().map(0, 10, closed));
}

TEST(MappedFileRange, FileCutShortUnderTheViewReadsAsZerosAndIsTold)
{
    QTemporaryDir dir;
    const QString cut = dir.filePath("cut");
    const QString other = dir.filePath("other");
    const QByteArray bytes = pattern(64 * 1024);
    ASSERT_TRUE(writeFile(cut, bytes));
    ASSERT_TRUE(writeFile(other, bytes));
    PositionedFile cutFile;
    PositionedFile otherFile;
    ASSERT_TRUE(cutFile.open(cut, false));
    ASSERT_TRUE(otherFile.open(other, false));
    MappedFileRange view;
    MappedFileRange untouched;
    ASSERT_TRUE(cutFile.map(100, 60000, view));
    ASSERT_TRUE(otherFile.map(0, 64 * 1024, untouched));

    // Another program cuts the file to two pages while it is seen.
    ASSERT_TRUE(QFile::resize(cut, 8192));
    const QByteArray seen = viewBytes(view);
    EXPECT_TRUE(view.lost());
    EXPECT_TRUE(seen.left(8092) == bytes.mid(100, 8092));
    EXPECT_TRUE(seen.mid(8092) == QByteArray(60000 - 8092, '\0'));

    EXPECT_FALSE(untouched.lost());
    EXPECT_TRUE(viewBytes(untouched) == bytes);

    // Mapped again, the view is whole and what is left of the file.
    ASSERT_TRUE(cutFile.map(100, 8000, view));
    EXPECT_FALSE(view.lost());
    EXPECT_TRUE(viewBytes(view) == bytes.mid(100, 8000));
}

TEST(MappedFileRangeDeathTest, BusErrorsOutsideEveryViewStillEndTheProgram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    ASSERT_TRUE(writeFile(path, pattern(3 * 4096)));
    // A view makes the handler take part; the faults below are none of its business.
    const auto withView = [&path](const auto& fault) {
        PositionedFile file;
        MappedFileRange view;
        if (!file.open(path, false) || !file.map(0, 4096, view))
            _exit(3);
        fault();
    };
    // Ended by the signal, or by the handler that was there before ours (a sanitizer's exits with 1).
    const auto endedByBusError = [](int status) {
        return WIFSIGNALED(status) ? WTERMSIG(status) == SIGBUS : WIFEXITED(status) && WEXITSTATUS(status) == 1;
    };
    EXPECT_EXIT(withView([] { ::raise(SIGBUS); }), endedByBusError, "");
    EXPECT_EXIT(withView([&path] {
                    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
                    void* p = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0);
                    if (p == MAP_FAILED || ::ftruncate(fd, 0) != 0)
                        _exit(4);
                    volatile const char* bytes = static_cast<const char*>(p);
                    (void)bytes[2 * 4096];
                    _exit(0);
                }),
                endedByBusError, "");
}
