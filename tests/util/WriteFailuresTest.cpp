#include "util/WriteFailures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(WriteFailures, ReasonsInTheUsersWordsWithTheSystems)
{
    const struct
    {
        int error;
        const char* reason;
    } cases[] = {
        {ENOSPC, "The disk is full. (No space left on device)"},
        {EFBIG, "The file grew larger than the system allows. (File too large)"},
        {EACCES, "The folder is not writable. (Permission denied)"},
        {EROFS, "The disk is read-only. (Read-only file system)"},
        {EBUSY, "The file is in use. (Device or resource busy)"},
        {ENOENT, "The folder does not exist. (No such file or directory)"},
        // No words of its own: the system's.
        {EINVAL, "Invalid argument"},
        {0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeFailureReason(c.error).toStdString(), c.reason);
        EXPECT_EQ(isFileError(c.error), c.error != EINVAL && c.error != 0) << c.error;
    }
}

TEST(WriteFailures, AFailedFileDeviceGivesItsErrorNumberBack)
{
    QTemporaryDir dir;
    QFile missing(dir.filePath("missing/x.txt"));
    ASSERT_FALSE(missing.open(QIODevice::WriteOnly));
    EXPECT_EQ(fileDeviceError(missing), ENOENT);
    EXPECT_EQ(writeFailureReason(missing).toStdString(), "The folder does not exist. (No such file or directory)");
    QSaveFile folder(dir.path());
    ASSERT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_NE(writeFailureReason(folder), QString());
    QFile fine(dir.filePath("fine.txt"));
    ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    EXPECT_EQ(fileDeviceError(fine), 0);
}

TEST(WriteFailures, DetachedDescriptorsLetTheFileGo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("held.part");
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const FileIdentity identity = fileIdentity(path);
    ASSERT_TRUE(identity.valid);
    EXPECT_FALSE(fileIdentity(dir.filePath("none")).valid);
    EXPECT_EQ(detachDescriptors(identity), 1);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget(), "/dev/null");
    // Later writes go nowhere.
    EXPECT_EQ(::write(fd, "x", 1), 1);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(detachDescriptors(identity), 0);
    ::close(fd);
}

// Run by the test below in a second process: every file may hold 1000 bytes at most.
TEST(WriteFailuresChildProcess, ShortWritesUnderASizeLimit)
{
    const QString dir = qEnvironmentVariable("QUELARA_WRITE_FAILURES_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the size-limit test";
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {1000, 1000};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const QByteArray big(40000, 'x');
    const QByteArray small(600, 'y');

    // A write beyond the buffer: the first part fits, the rest is refused with its reason.
    QSaveFile direct(dir + "/direct.txt");
    ASSERT_TRUE(direct.open(QIODevice::WriteOnly));
    EXPECT_FALSE(writeWhole(direct, big.constData(), big.size()));
    EXPECT_EQ(fileDeviceError(direct), EFBIG);
    direct.cancelWriting();

    // Buffered bytes that do not all fit: the file is not complete, and says why.
    QSaveFile buffered(dir + "/buffered.txt");
    ASSERT_TRUE(buffered.open(QIODevice::WriteOnly));
    EXPECT_TRUE(writeWhole(buffered, small.constData(), small.size()));
    EXPECT_TRUE(writeWhole(buffered, small.constData(), small.size()));
    EXPECT_FALSE(flushWhole(buffered));
    EXPECT_EQ(writeFailureReason(buffered).toStdString(),
              "The file grew larger than the system allows. (File too large)");
    buffered.cancelWriting();

    // What fits is written whole.
    QSaveFile fits(dir + "/fits.txt");
    ASSERT_TRUE(fits.open(QIODevice::WriteOnly));
    EXPECT_TRUE(writeWhole(fits, small.constData(), small.size()));
    EXPECT_TRUE(flushWhole(fits));
    EXPECT_TRUE(fits.commit());
}

TEST(WriteFailures, ShortWritesUnderASizeLimitAreNoticed)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELARA_WRITE_FAILURES_DIR"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WriteFailuresChildProcess.ShortWritesUnderASizeLimit")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"fits.txt"}));
}
