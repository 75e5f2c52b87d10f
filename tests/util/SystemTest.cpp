#include "util/System.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Sets or unsets environment variables for one test and restores them afterwards.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~EnvironmentGuard()
    {
        for (const Saved& s : saved)
            s.wasSet ? qputenv(s.name, s.value) : qunsetenv(s.name);
    }

private:
    struct Saved
    {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> saved;
};

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(System, UserNameSearchOrder)
{
    EnvironmentGuard guard({"QELUSER", "LOGNAME", "USER"});
    struct
    {
        const char* quelaraUser;
        const char* logName;
        const char* user;
        const char* expected;
    } cases[] = {
        {"q", "l", "u", "q"},
        {nullptr, "l", "u", "l"},
        {nullptr, nullptr, "u", "u"},
        {"", "l", "u", ""}, // set but empty ends the search
    };
    for (const auto& c : cases) {
        const char* names[] = {"QELUSER", "LOGNAME", "USER"};
        const char* values[] = {c.quelaraUser, c.logName, c.user};
        for (int i = 0; i < 3; ++i)
            values[i] ? qputenv(names[i], values[i]) : qunsetenv(names[i]);
        EXPECT_EQ(lookUpUserName(), QString::fromLatin1(c.expected));
    }

    qputenv("QELUSER", "first");
    const QString first = userName();
    qputenv("QELUSER", "second");
    EXPECT_EQ(userName(), first); // cached for the run
    EXPECT_FALSE(hostName().isEmpty());
    EXPECT_GE(idealThreadCount(), 1);
}

TEST(System, QuietProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.txt"));

    EXPECT_EQ(spawnQuietProcess(QStringLiteral("/nonexistent/program"), {}, nullptr, out, QString()), 1);
    EXPECT_EQ(spawnQuietProcess(QStringLiteral("sh"), {"-c", "exit 3"}, nullptr, out, QString()), 3);

    // Arguments reach the program as they are, never through a shell.
    EXPECT_EQ(spawnQuietProcess(QStringLiteral("echo"), {"a;b", "$HOME"}, nullptr, out, QString()), 0);
    EXPECT_EQ(fileContent(out), "a;b $HOME\n");

    EXPECT_EQ(spawnQuietProcess(QStringLiteral("cat"), {}, "line 1\nline 2\n", out, QString()), 0);
    EXPECT_EQ(fileContent(out), "line 1\nline 2\n");

    // A program waiting for its input ends at once when there is none.
    EXPECT_EQ(spawnQuietProcess(QStringLiteral("cat"), {}, "", out, QString()), 0);
    EXPECT_EQ(fileContent(out), "");

    EXPECT_EQ(spawnQuietProcess(QStringLiteral("pwd"), {}, nullptr, out, dir.path()), 0);
    EXPECT_EQ(fileContent(out).trimmed(), QFile::encodeName(dir.path()));

    EXPECT_EQ(spawnQuietProcess(QStringLiteral("sh"), {"-c", "kill -9 $$"}, nullptr, out, QString()), -1);
}

TEST(System, QuietProcessOverrunningItsLimitIsKilled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(spawnQuietProcess(QStringLiteral("sleep"), {"60"}, nullptr, out, QString()), 2);
    EXPECT_GE(timer.elapsed(), 29000);
    EXPECT_LT(timer.elapsed(), 45000);
}

TEST(System, DetachedProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_NE(spawnDetachedProcess(QStringLiteral("/nonexistent/program"), {}, QString()), 0);
    EXPECT_EQ(spawnDetachedProcess(QStringLiteral("touch"), {"made"}, dir.path()), 0);
    for (int i = 0; i < 100 && !QFile::exists(dir.filePath(QStringLiteral("made"))); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("made"))));
}

TEST(System, ByteSwapping)
{
    struct
    {
        unsigned long size, n;
        const char* expected;
    } cases[] = {
        {2, 4, "\x02\x01\x04\x03\x06\x05\x08\x07"}, {4, 2, "\x04\x03\x02\x01\x08\x07\x06\x05"},
        {8, 1, "\x08\x07\x06\x05\x04\x03\x02\x01"}, {4, 1, "\x04\x03\x02\x01\x05\x06\x07\x08"},
        {4, 0, "\x01\x02\x03\x04\x05\x06\x07\x08"}, {3, 2, "\x01\x02\x03\x04\x05\x06\x07\x08"},
    };
    for (const auto& c : cases) {
        unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        swapBytes(data, c.n, c.size);
        EXPECT_EQ(std::memcmp(data, c.expected, 8), 0) << c.size << " " << c.n;
    }
}

namespace {

// Kilobytes of the heap held in large pages, from the process's own memory map.
qint64 heapHugePagesKb()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    bool inHeap = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        // Each mapping starts "start-end perms ...", its fields "Name: value kB".
        const int dash = line.indexOf('-');
        if (dash > 0 && dash < line.indexOf(' '))
            inHeap = line.endsWith("[heap]");
        else if (inHeap && line.startsWith("AnonHugePages:"))
            return line.mid(14).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

TEST(System, ALargeHeapIsBackedWithLargePagesWhereTheKernelCan)
{
    // Small blocks come from the heap; large ones would be mapped apart from it.
    const quintptr before = heapEnd();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 3000; ++i) {
        blocks.emplace_back(new char[16 * 1024]);
        std::memset(blocks.back().get(), i & 0xFF, 16 * 1024);
    }
    EXPECT_FALSE(backHeapWithLargePages(before, qint64(1) << 40)) << "smaller than asked: nothing is asked";
    EXPECT_FALSE(backHeapWithLargePages(heapEnd(), 2 * 1024 * 1024)) << "nothing added after the end";
    if (!backHeapWithLargePages(before, 32 * 1024 * 1024))
        GTEST_SKIP() << "no heap of that size here (a sanitizer's allocator), or the kernel makes no large pages";
    EXPECT_GT(heapHugePagesKb(), 0);
    // What the blocks hold is unchanged by the move to other pages.
    for (int i = 0; i < 3000; i += 499)
        EXPECT_EQ(blocks[size_t(i)][16 * 1024 - 1], char(i & 0xFF));
}
