/*
 * Checks how several runs of a program share one data folder through the entries of its access
 * file. Each entry is keyed by instance id and holds tab-separated time, user@host, mode and, when
 * AccessLock writes it, a process field. The first tests pass hand-made entries and a fixed time
 * to accessModeFromEntries; later ones let AccessLock read and write the file, alone, with its
 * refresh thread, and against second processes. Those processes are this same test program,
 * started again with a filter and an environment variable that names the folder.
 */
#include "collection/AccessLock.h"

#include "util/RConfig.h"
#include "util/System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const QString group = QStringLiteral("Current Access");
// A fixed time makes the age limits exact to the second. Methods that take no time argument use
// the real clock, so their tests date entries with currentDateTime instead.
const QDateTime now(QDate(2024, 5, 1), QTime(13, 45, 10));
// Carries the data folder to the second process; when it is unset, HoldCollection skips itself.
const char* helperVariable = "QUELARA_ACCESS_HELPER_DIR";

// Builds an entry of three fields without a process field, such as "2024-05-01T13:45:10",
// "ana@ship" and "RW" joined by tabs.
QString entryText(const QDateTime& when, const char* mode)
{
    return when.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QLatin1String("\tana@ship\t") + QLatin1String(mode);
}

// The entries of an access file as "key=mode;..." in key order.
QString modes(const QString& accessFile)
{
    RConfig config(accessFile, nullptr, group);
    QString out;
    // Field 2, counted from zero, is the mode, so a fourth field does not show in the result.
    // Without entries the result is empty, which the tests use to check that everyone has left.
    for (const QString& key : config.groupEntryKeys())
        out += key + QLatin1Char('=') + config.getEntry(key).section(QLatin1Char('\t'), 2, 2) + QLatin1Char(';');
    return out;
}

// The function has to return void because ASSERT_TRUE leaves it with a plain return; a failed
// write is recorded but does not stop the calling test by itself.
void putEntries(const QString& accessFile, std::initializer_list<std::pair<const char*, QString>> entries)
{
    RConfig config(accessFile, nullptr, group);
    for (const auto& e : entries)
        config.setEntry(QLatin1String(e.first), e.second);
    ASSERT_TRUE(config.write());
}

#ifdef Q_OS_UNIX
// The id of a process that has ended and been reaped, so that no process has it now.
qint64 endedProcessId()
{
    const pid_t pid = ::fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the test process.
    if (pid == 0)
        ::_exit(0);
    // Until it is waited for, an ended child remains a zombie and keeps its id.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}
#endif

// Polls every 10 ms and gives up after about 10 seconds, so tests of other threads need no fixed
// sleep and still end when the condition never comes true.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

class AccessLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters, because the access file path is made by appending the bare
        // file name.
        dataDir = dir.path() + QLatin1String("/cruise.Data/");
        ASSERT_TRUE(QDir().mkpath(dataDir));
        accessFile = dataDir + QLatin1String(".access");
    }

    // Deletes the folder with everything in it when the fixture goes, so each test starts without
    // an access file.
    QTemporaryDir dir;
    QString dataDir;
    QString accessFile;
};

} // namespace

TEST_F(AccessLockTest, DecisionOverOneEntry)
{
    // An age of exactly 600 seconds still counts as recent; 601 is the first stale one.
    const QDateTime recent = now.addSecs(-600);
    const QDateTime stale = now.addSecs(-601);
    // Decisions are made for instance 42, so entries under "42" never restrict it, whatever their
    // mode. A recent foreign "R" leaves ReadWrite, "RW" leaves ReadOnly and "RWL" leaves NoAccess.
    // The lower-case "rw" restricts nothing yet is kept. kept tells whether the entry is still in
    // the group afterwards: stale ones are dropped, the run's own included.
    struct
    {
        const char* key;
        QDateTime when;
        const char* mode;
        QEL::AccessMode expected;
        bool kept;
    } cases[] = {
        {"42", recent, "R", QEL::ReadWrite, true},
        {"42", recent, "RW", QEL::ReadWrite, true},
        {"42", recent, "RWL", QEL::ReadWrite, true},
        {"42", stale, "RWL", QEL::ReadWrite, false},
        {"7", recent, "R", QEL::ReadWrite, true},
        {"7", recent, "RW", QEL::ReadOnly, true},
        {"7", recent, "RWL", QEL::NoAccess, true},
        {"7", stale, "R", QEL::ReadWrite, false},
        {"7", stale, "RW", QEL::ReadWrite, false},
        {"7", stale, "RWL", QEL::ReadWrite, false},
        {"7", now.addSecs(5), "RW", QEL::ReadOnly, true},
        {"7", now, "rw", QEL::ReadWrite, true},
        // Dated ahead by a host whose clock runs fast: stale beyond the same 600 seconds.
        {"7", now.addSecs(600), "RWL", QEL::NoAccess, true},
        {"7", now.addSecs(601), "RWL", QEL::ReadWrite, false},
        {"7", now.addDays(365), "RW", QEL::ReadWrite, false},
        {"42", now.addSecs(601), "RW", QEL::ReadWrite, false},
    };
    for (const auto& c : cases) {
        // Removes whatever an earlier case may have left, since the entry count below expects at
        // most the one entry set here.
        QFile::remove(accessFile);
        RConfig config(accessFile, nullptr, group);
        config.setEntry(QLatin1String(c.key), entryText(c.when, c.mode));
        EXPECT_EQ(AccessLock::accessModeFromEntries(config, QStringLiteral("42"), now), c.expected)
            << c.key << " " << c.mode << " " << c.when.toString().toStdString();
        // The decision also edits the config it is given, so the count is taken after the call.
        EXPECT_EQ(config.groupEntryCount(), c.kept ? 1 : 0) << c.key << " " << c.mode;
        config.clear();
    }
}

TEST_F(AccessLockTest, MostRestrictiveForeignEntryDecidesInAnyKeyOrder)
{
    const QDateTime t = now.addSecs(-30);
    // Each pair appears in both orders, so neither the first nor the last entry read may decide.
    // "1000" and "999" sort differently as text and as numbers. In the last case the RWL belongs
    // to instance 42 itself and is ignored.
    struct
    {
        const char* key1;
        const char* mode1;
        const char* key2;
        const char* mode2;
        QEL::AccessMode expected;
    } cases[] = {
        {"123", "RWL", "456", "RW", QEL::NoAccess}, {"123", "RW", "456", "RWL", QEL::NoAccess},
        {"1000", "RWL", "999", "R", QEL::NoAccess}, {"1000", "R", "999", "RWL", QEL::NoAccess},
        {"123", "RW", "456", "R", QEL::ReadOnly},   {"123", "R", "456", "RW", QEL::ReadOnly},
        {"123", "R", "456", "R", QEL::ReadWrite},   {"42", "RWL", "456", "R", QEL::ReadWrite},
    };
    for (const auto& c : cases) {
        RConfig config(accessFile, nullptr, group);
        config.clearGroup();
        config.setEntry(QLatin1String(c.key1), entryText(t, c.mode1));
        config.setEntry(QLatin1String(c.key2), entryText(t, c.mode2));
        EXPECT_EQ(AccessLock::accessModeFromEntries(config, QStringLiteral("42"), now), c.expected)
            << c.key1 << "=" << c.mode1 << " " << c.key2 << "=" << c.mode2;
        config.clear();
    }
}

TEST_F(AccessLockTest, UndatableOrShortEntriesAreStale)
{
    // The first has all three fields but no readable date. The third has a good date, but with the
    // user missing, RWL lands in the second field and there is no mode. Each must be removed and
    // must not block instance 42, even where RWL is written.
    const QString cases[] = {
        QStringLiteral("yesterday\tana@ship\tRWL"),
        QStringLiteral(""),
        now.toString(Qt::ISODate) + QLatin1String("\tRWL"),
        now.toString(Qt::ISODate),
    };
    for (const QString& value : cases) {
        RConfig config(accessFile, nullptr, group);
        config.clearGroup();
        config.setEntry(QStringLiteral("7"), value);
        EXPECT_EQ(AccessLock::accessModeFromEntries(config, QStringLiteral("42"), now), QEL::ReadWrite)
            << value.toStdString();
        EXPECT_EQ(config.groupEntryCount(), 0) << value.toStdString();
        config.clear();
    }
}

TEST_F(AccessLockTest, EntriesOfEndedProcessesOfThisUserAndHostAreStale)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "process ids are looked up only where the system names the process table";
#else
    const qint64 ended = endedProcessId();
    const QString endedField = AccessLock::processField(ended);
    // The process field has the form id@table. The part after the @ names the process table the id
    // belongs to, and the cases below reuse it to build fields that differ only in the id.
    const QString table = endedField.section(QLatin1Char('@'), 1);
    ASSERT_FALSE(table.isEmpty()) << endedField.toStdString();
    const QString self = userName() + QLatin1Char('@') + hostName();
    const QDateTime recent = now.addSecs(-30);
    // An entry is dropped early only if user, host and process table all match and the id is a
    // plain number of an ended process. Anything less certain keeps its entry and its restriction:
    // another user or host, a missing or foreign table, a sign or space before the id, no digits.
    // Adding 2^32 to the id catches a lookup that cuts it to 32 bits and would find the ended
    // process.
    struct
    {
        QString who;
        QString process; // null: an entry of three fields
        const char* mode;
        QEL::AccessMode expected;
        bool kept;
    } cases[] = {
        {self, endedField, "RW", QEL::ReadWrite, false},
        {self, endedField, "RWL", QEL::ReadWrite, false},
        {self, endedField + QLatin1String("\tlater field"), "RWL", QEL::ReadWrite, false},
        // Another run of this process, and one whose process lives (which may have been given
        // the id again after the writer ended).
        {self, AccessLock::processField(QCoreApplication::applicationPid()), "RW", QEL::ReadOnly, true},
        {self, AccessLock::processField(::getppid()), "RWL", QEL::NoAccess, true},
        {QLatin1String("someone@") + hostName(), endedField, "RW", QEL::ReadOnly, true},
        {userName() + QLatin1String("@elsewhere"), endedField, "RW", QEL::ReadOnly, true},
        {self, QString(), "RW", QEL::ReadOnly, true},
        {self, QString::number(ended), "RW", QEL::ReadOnly, true},
        {self, QString::number(ended) + QLatin1String("@other-boot/pid:[4026531836]"), "RW", QEL::ReadOnly, true},
        {self, QLatin1Char('-') + endedField, "RW", QEL::ReadOnly, true},
        {self, QLatin1Char('+') + endedField, "RW", QEL::ReadOnly, true},
        {self, QLatin1Char(' ') + endedField, "RW", QEL::ReadOnly, true},
        {self, QString::number(ended + (qint64(1) << 32)) + QLatin1Char('@') + table, "RW", QEL::ReadOnly, true},
        {self, QLatin1String("@") + table, "RW", QEL::ReadOnly, true},
        {self, QLatin1String("x1@") + table, "RW", QEL::ReadOnly, true},
    };
    for (const auto& c : cases) {
        RConfig config(accessFile, nullptr, group);
        config.clearGroup();
        QString value
            = recent.toString(Qt::ISODate) + QLatin1Char('\t') + c.who + QLatin1Char('\t') + QLatin1String(c.mode);
        // A null process adds neither the field nor its tab, which gives the three-field form.
        if (!c.process.isNull())
            value += QLatin1Char('\t') + c.process;
        config.setEntry(QStringLiteral("7"), value);
        EXPECT_EQ(AccessLock::accessModeFromEntries(config, QStringLiteral("42"), now), c.expected)
            << value.toStdString();
        EXPECT_EQ(config.groupEntryCount(), c.kept ? 1 : 0) << value.toStdString();
        config.clear();
    }

    // From the file: the ended run neither counts as a user nor outlives the next decision.
    const QString current = QDateTime::currentDateTime().toString(Qt::ISODate);
    // Dated with the real clock, so entry 7 is recent and can be dropped only because its process
    // has ended.
    putEntries(accessFile,
               {{"7", current + QLatin1Char('\t') + self + QLatin1String("\tRWL\t") + endedField},
                {"8", entryText(QDateTime::currentDateTime(), "R")}});
    AccessLock lock(dataDir, 42);
    // Entry 7 is not counted, and instance 42 has not written an entry yet, which leaves 8.
    EXPECT_EQ(lock.userCount(), 1);
    EXPECT_EQ(lock.grantAccessMode(QEL::ReadWrite), QEL::ReadWrite);
    EXPECT_EQ(modes(accessFile), QStringLiteral("42=RW;8=R;"));
#endif
}

TEST_F(AccessLockTest, FileDecisionRemovesStaleEntriesAndRefreshWritesOwnEntry)
{
    AccessLock lock(dataDir, 42);
    EXPECT_EQ(lock.path(), accessFile);
    // Asking about a folder without an access file grants ReadWrite and must not create the file.
    EXPECT_EQ(lock.getAccessModeFromAccessFile(), QEL::ReadWrite);
    EXPECT_FALSE(QFile::exists(accessFile));
    EXPECT_FALSE(AccessLock::isInUse(dataDir));

    const QDateTime current = QDateTime::currentDateTime();
    // Only 8 lies within 600 seconds of the current time. 42 and 7 are too old, and 9 is dated too
    // far ahead.
    putEntries(accessFile,
               {{"42", entryText(current.addSecs(-2000), "RW")},
                {"7", entryText(current.addSecs(-2000), "RWL")},
                {"8", entryText(current.addSecs(-10), "R")},
                {"9", entryText(current.addSecs(2000), "RWL")}});
    EXPECT_TRUE(AccessLock::isInUse(dataDir));
    EXPECT_EQ(lock.userCount(), 1); // only the recent "8"
    // Unlike the count before it, this decision writes the file back without the stale entries,
    // the run's own among them.
    EXPECT_EQ(lock.getAccessModeFromAccessFile(), QEL::ReadWrite);
    EXPECT_EQ(modes(accessFile), QStringLiteral("8=R;"));

    // Own stale entry removed above comes back with the next refresh.
    lock.setAccessMode(QEL::ReadWrite);
    lock.writeAccessRecord();
    EXPECT_EQ(modes(accessFile), QStringLiteral("42=RW;8=R;"));
    // The run's own entry counts as a user too: 42 and 8.
    EXPECT_EQ(lock.userCount(), 2);

    RConfig config(accessFile, nullptr, group);
    const QStringList fields = config.getEntry(QStringLiteral("42")).split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[3], AccessLock::processField(QCoreApplication::applicationPid()));
    const QDateTime written = QDateTime::fromString(fields[0], Qt::ISODate);
    EXPECT_TRUE(written.isValid());
    // 19 characters is yyyy-MM-ddTHH:mm:ss, with no milliseconds or zone suffix.
    EXPECT_EQ(fields[0].size(), 19) << fields[0].toStdString();
    // Allows for a second changing between the write and this check.
    EXPECT_LE(qAbs(written.secsTo(QDateTime::currentDateTime())), 2);
    EXPECT_EQ(fields[1], userName() + QLatin1Char('@') + hostName());
}

TEST_F(AccessLockTest, ExclusiveLockOnlyForReadWrite)
{
    // Without write access the request for an exclusive lock is refused, and the record then shows
    // a plain "R", for NoAccess as well. The ReadWrite case comes last so that its RWL entry stays
    // in the file for the check after the loop.
    struct
    {
        QEL::AccessMode mode;
        bool lockAccepted;
        const char* written;
    } cases[] = {
        {QEL::ReadOnly, false, "R"},
        {QEL::NoAccess, false, "R"},
        {QEL::ReadWrite, true, "RWL"},
    };
    for (const auto& c : cases) {
        // Each case uses id 5 again, so its record replaces the one before.
        AccessLock lock(dataDir, 5);
        lock.setAccessMode(c.mode);
        EXPECT_EQ(lock.setAccessLock(true), c.lockAccepted) << c.mode;
        lock.writeAccessRecord();
        EXPECT_EQ(modes(accessFile), QStringLiteral("5=") + QLatin1String(c.written) + QLatin1Char(';')) << c.mode;
    }
    AccessLock other(dataDir, 6);
    EXPECT_EQ(other.grantAccessMode(QEL::ReadWrite), QEL::NoAccess);
    EXPECT_EQ(other.mode(), QEL::NoAccess);
    EXPECT_EQ(modes(accessFile), QStringLiteral("5=RWL;")); // a refused run leaves no entry
}

TEST_F(AccessLockTest, GrantRecordsModeAndCloseRemovesOnlyOwnEntry)
{
    // Each case adds an instance to those already in the file. The second asks for ReadWrite but
    // is recorded as "R", since instance 1 already writes.
    struct
    {
        QEL::AccessMode wanted;
        QEL::AccessMode granted;
        const char* file;
    } cases[] = {
        {QEL::ReadWrite, QEL::ReadWrite, "1=RW;"},
        {QEL::ReadWrite, QEL::ReadOnly, "1=RW;2=R;"},
        {QEL::ReadOnly, QEL::ReadOnly, "1=RW;2=R;3=R;"},
    };
    int id = 1;
    for (const auto& c : cases) {
        // The lock goes out of scope here without closeLock, and the following cases rely on its
        // entry staying in the file.
        AccessLock lock(dataDir, id++);
        EXPECT_EQ(lock.grantAccessMode(c.wanted), c.granted) << id;
        EXPECT_EQ(lock.mode(), c.granted);
        EXPECT_EQ(modes(accessFile), QLatin1String(c.file));
    }
    // A new object with the same id can close the entry, because entries are found by id and not
    // by object.
    AccessLock first(dataDir, 1);
    first.closeLock();
    EXPECT_EQ(modes(accessFile), QStringLiteral("2=R;3=R;"));
    AccessLock(dataDir, 2).closeLock();
    AccessLock(dataDir, 3).closeLock();
    // Closing the last entry leaves the file and its empty group in place, so a folder counts as
    // in use by its entries and not by the file's existence.
    EXPECT_TRUE(QFile::exists(accessFile));
    EXPECT_TRUE(RConfig(accessFile).hasGroup(group));
    EXPECT_FALSE(AccessLock::isInUse(dataDir));
}

TEST_F(AccessLockTest, RefreshThreadWritesAtStartOnWakeUpAndAfterEachPeriod)
{
    AccessLock lock(dataDir, 9);
    // Setting the mode is enough for the thread to have something to record; the first write is
    // left to the thread's start.
    lock.setAccessMode(QEL::ReadWrite);
    {
        AccessLockThread thread(&lock);
        thread.start();
        EXPECT_TRUE(waitFor([&] { return modes(accessFile) == QLatin1String("9=RW;"); }));

        ASSERT_TRUE(lock.setAccessLock(true));
        // Makes the thread write the changed mode now instead of at the end of its period.
        thread.wakeUp();
        EXPECT_TRUE(waitFor([&] { return modes(accessFile) == QLatin1String("9=RWL;"); }));

        // The default period would keep a stop waiting for minutes if it were not heard.
        QElapsedTimer timer;
        timer.start();
        thread.stop();
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_TRUE(thread.isFinished());
    }
    // Closing comes after the stop, since a running thread could write the entry back.
    lock.closeLock();
    EXPECT_EQ(modes(accessFile), QString());

    AccessLockThread thread(&lock);
    // With 20 ms between writes, the periodic refresh can be seen without a wakeUp.
    thread.setRefreshInterval(20);
    thread.start();
    EXPECT_TRUE(waitFor([&] { return modes(accessFile) == QLatin1String("9=RWL;"); }));
    // Replaces the thread's record with a stale one, which userCount ignores. The count can reach
    // 1 only when a later refresh has written a current entry again.
    putEntries(accessFile, {{"9", entryText(QDateTime::currentDateTime().addSecs(-5000), "R")}});
    EXPECT_TRUE(waitFor([&] { return lock.userCount() == 1; }));
    thread.stop();
}

TEST_F(AccessLockTest, InstanceIdsAreNonNegativeAndVary)
{
    const int a = AccessLock::randomInstanceID();
    const int b = AccessLock::randomInstanceID();
    const int c = AccessLock::randomInstanceID();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_GE(c, 0);
    // Two equal ids may happen by chance, so the test fails only when all three agree.
    EXPECT_FALSE(a == b && b == c);
}

// Run by the test below in a second process: holds the collection in the named folder with
// what it was granted until a line arrives on standard input, then closes.
TEST(AccessLockChildProcess, HoldCollection)
{
    const QString dataDir = qEnvironmentVariable(helperVariable);
    // In an ordinary run of all tests the variable is unset and nothing is held.
    if (dataDir.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the two-process test";
    AccessLock lock(dataDir, AccessLock::randomInstanceID());
    const QEL::AccessMode mode = lock.grantAccessMode(QEL::ReadWrite);
    AccessLockThread thread(&lock);
    // A refused run has no entry in the file and must not start writing one, so both the thread
    // and the later close depend on the mode.
    if (mode != QEL::NoAccess)
        thread.start();
    std::printf("HELD %d %d\n", lock.id(), int(mode));
    // Standard output is a pipe here and would be buffered, while the parent waits for this line
    // before it goes on.
    std::fflush(stdout);
    std::string line;
    // Blocks until the parent sends a line. The end of the input also releases it, so the child
    // does not hang if the parent goes away.
    std::getline(std::cin, line);
    if (mode != QEL::NoAccess) {
        // The thread has to end before closeLock, or a refresh could restore the entry just
        // removed.
        thread.stop();
        lock.closeLock();
    }
}

namespace {

// Runs HoldCollection in a second process. Call start, then held, which waits until the child has
// its access and fills id and mode, then finish to let it close. Before held succeeds, both
// numbers are -1.
struct Helper
{
    QProcess process;
    int id = -1;
    int mode = -1;

    void start(const QString& dataDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(helperVariable), dataDir);
        process.setProcessEnvironment(env);
        // Error output goes to the console, while standard output stays readable for held.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=AccessLockChildProcess.HoldCollection")});
    }
    // Reads the helper's "HELD id mode" line.
    bool held()
    {
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        // Waits in slices of 100 ms, up to 30 seconds in all, so that a child that ends early is
        // noticed soon.
        while (timer.elapsed() < 30000) {
            process.waitForReadyRead(100);
            out += process.readAll();
            const int at = out.indexOf("HELD ");
            // The test framework prints text of its own first, so the line is searched for.
            // Parsing waits for the line end, as "HELD 12" could be the first part of a longer id.
            if (at >= 0 && out.indexOf('\n', at) > at)
                return std::sscanf(out.constData() + at, "HELD %d %d", &id, &mode) == 2;
            if (process.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    bool finish()
    {
        // The line lets the child's getline return, after which it stops its thread and removes
        // its entry.
        process.write("\n");
        process.closeWriteChannel();
        // Exit code 0 also means that the child's own test did not fail.
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
};

} // namespace

TEST_F(AccessLockTest, SecondProcessGetsReadOnlyUntilTheFirstCloses)
{
    Helper first;
    first.start(dataDir);
    ASSERT_TRUE(first.held());
    EXPECT_EQ(first.mode, QEL::ReadWrite);
    const QString firstKey = QString::number(first.id);
    EXPECT_TRUE(modes(accessFile).contains(firstKey + QLatin1String("=RW;")));

    // Picks an id that differs from the first process's random one, because an equal id would make
    // its entry count as the run's own.
    AccessLock lock(dataDir, first.id == 1 ? 2 : 1);
    EXPECT_EQ(lock.grantAccessMode(QEL::ReadWrite), QEL::ReadOnly);
    EXPECT_EQ(lock.userCount(), 2);

    ASSERT_TRUE(first.finish());
    // Opened after the first process has ended, so that it shows the file as that process left it.
    RConfig config(accessFile, nullptr, group);
    EXPECT_FALSE(config.groupEntryKeys().contains(firstKey));
    // The run's own "R" entry does not hold it back, so with the first process gone a new decision
    // allows writing.
    EXPECT_EQ(lock.getAccessModeFromAccessFile(), QEL::ReadWrite);
    lock.closeLock();
}

TEST_F(AccessLockTest, RunsOpeningTogetherNeverBothWrite)
{
    Helper helpers[3];
    // All three are started before waiting for any, so that their requests can overlap.
    for (Helper& h : helpers)
        h.start(dataDir);
    int writers = 0;
    for (Helper& h : helpers) {
        ASSERT_TRUE(h.held());
        // None of them takes the exclusive lock, so NoAccess would be wrong even for the late
        // ones.
        EXPECT_TRUE(h.mode == QEL::ReadWrite || h.mode == QEL::ReadOnly) << h.mode;
        writers += h.mode == QEL::ReadWrite;
    }
    // Exactly one: two writers would mean that decision and record can interleave between
    // processes, and none would mean that the runs block each other.
    EXPECT_EQ(writers, 1);
    for (Helper& h : helpers)
        EXPECT_TRUE(h.finish());
    EXPECT_EQ(modes(accessFile), QString());
}
