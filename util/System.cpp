/*
 * Answers questions about the host, the user, the processors and the process table, starts outside
 * programs and reverses byte order. Host and user name are looked up when their cache is empty and
 * served from it afterwards. On Linux the start ticks read from /proc tell a process from a later
 * one with the same id: the caller keeps the ticks and hands them to processHasEnded. The heap
 * functions also work as a pair, with heapEnd taken before a piece of work and passed to
 * backHeapWithLargePages after it.
 */
#include "util/System.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sched.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <utility>

namespace {

// Applies to the start and to the end separately, so spawnQuietProcess can hold its caller for
// about a minute.
constexpr int processWaitMs = 30000;

// Filled on the GUI thread during start-up, before other threads run; read-only afterwards.
QString cachedHostName;
QString cachedUserName;

// Swaps the outer pair of bytes and moves inwards: with size 4 the pairs are 0-3 and 1-2, so 01 02
// 03 04 becomes 04 03 02 01. n counts items, not bytes, and data needs no alignment.
template<int size> void swapItems(unsigned char* data, unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i, data += size)
        for (int k = 0; k < size / 2; ++k)
            std::swap(data[k], data[size - 1 - k]);
}

} // namespace

QString hostName()
{
    if (cachedHostName.isEmpty()) {
        char buffer[256] = {};
        if (gethostname(buffer, sizeof(buffer)) == 0 && buffer[0]) {
            // A name that was cut to fit may come without its terminating zero.
            buffer[sizeof(buffer) - 1] = '\0';
            cachedHostName = QString::fromLatin1(buffer);
        } else {
            cachedHostName = QStringLiteral("unknown_host");
        }
    }
    return cachedHostName;
}

#ifdef Q_OS_LINUX
QString processTableIdentity()
{
    // Built once, at the first call; threads arriving meanwhile wait for it. An empty result is
    // kept for the run too.
    static const QString identity = [] {
        QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        if (!boot.open(QIODevice::ReadOnly))
            return QString();
        const QString bootId = QString::fromLatin1(boot.readAll()).trimmed();
        char link[64];
        // readlink adds no terminating zero and cuts a long target silently, so a result that
        // fills the buffer is refused and the text is taken by its length.
        const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link);
        if (bootId.isEmpty() || n <= 0 || n >= ssize_t(sizeof link))
            return QString();
        return bootId + QLatin1Char('/') + QString::fromLatin1(link, int(n));
    }();
    return identity;
}

qint64 processStartTicks(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.read(4096);
    // The command name in parentheses may hold blanks and parentheses: the fields follow the last ')'.
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // The start time is the 22nd field of the line, the 20th after the name.
    bool ok = false;
    // The state, field 3, has index 0 here, so field 22 has index 19. With too few fields ok stays
    // false and the result is -1.
    const qint64 ticks = fields.size() > 19 ? fields.at(19).toLongLong(&ok) : -1;
    return ok && ticks >= 0 ? ticks : -1;
}

bool processHasEnded(qint64 pid, qint64 startTicks)
{
    // 0 and negative ids would ask about process groups.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 delivers nothing and only checks the id. ESRCH means that no process has it; EPERM
    // means that one exists under another user, which counts as alive.
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    if (startTicks < 0)
        return false;
    const qint64 started = processStartTicks(pid);
    // An unreadable start (-1) proves nothing. With startTicks 5000, a process started at 5000 is
    // the same one, while 9000 shows that the id was given again.
    return started >= 0 && started != startTicks;
}
#else
QString processTableIdentity()
{
    return QString();
}

qint64 processStartTicks(qint64)
{
    return -1;
}

// Without start ticks or a process table to ask, no process is reported as gone.
bool processHasEnded(qint64, qint64)
{
    return false;
}
#endif

QString lookUpUserName()
{
    for (const char* variable : {"QELUSER", "LOGNAME", "USER"})
        if (qEnvironmentVariableIsSet(variable))
            return qEnvironmentVariable(variable);
    const char* login = getlogin();
    // getlogin may give null, for instance in a process without a terminal.
    if (login && *login)
        return QString::fromLocal8Bit(login);
    return QStringLiteral("unknown_user");
}

QString userName()
{
    if (cachedUserName.isEmpty())
        cachedUserName = lookUpUserName();
    return cachedUserName;
}

int idealThreadCount()
{
    // The processors this thread may run on (taskset, a container's share), read at every call: the
    // set can change while the program runs.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The 0 stands for the calling thread. Should the kernel refuse, for instance because its mask
    // is larger than cpu_set_t, Qt's count serves instead.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return count;
    }
    const int count = QThread::idealThreadCount();
    return count > 0 ? count : 1;
}

quintptr heapEnd()
{
    // An increment of 0 moves nothing and returns the present break. Blocks the allocator gets
    // through mmap lie outside this range.
    return reinterpret_cast<quintptr>(sbrk(0));
}

bool backHeapWithLargePages(quintptr from, qint64 minimumBytes)
{
#ifndef MADV_COLLAPSE
    constexpr int MADV_COLLAPSE = 25;
#endif
    // Most runs add little: they read no memory map.
    const quintptr end = heapEnd();
    // The difference is unsigned, so a heap that shrank below from has to be ruled out before
    // subtracting.
    if (end <= from || qint64(end - from) < minimumBytes)
        return false;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // "start-end perms offset dev inode [heap]"
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (!line.endsWith("[heap]"))
            continue;
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        bool okStart = false;
        bool okEnd = false;
        // The later of the heap's start and from, so that older parts of the heap stay as they
        // are. A malformed range leaves okStart or okEnd false.
        const quint64 start = std::max<quint64>(range.value(0).toULongLong(&okStart, 16), from);
        const quint64 end = range.value(1).toULongLong(&okEnd, 16);
        // Only whole large pages can be made; the heap's ragged ends keep small ones.
        constexpr quint64 large = 2 * 1024 * 1024;
        // Rounds the start up and the end down: 3 MiB to 9 MiB becomes 4 MiB to 8 MiB, two large
        // pages. The minimum is then tested again on what is left.
        const quint64 first = (start + large - 1) / large * large;
        const quint64 last = end / large * large;
        if (!okStart || !okEnd || last <= first || qint64(last - first) < minimumBytes)
            return false;
        return madvise(reinterpret_cast<void*>(first), size_t(last - first), MADV_COLLAPSE) == 0;
    }
    return false;
}

int spawnDetachedProcess(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory) ? 0 : 1;
}

int spawnQuietProcess(const QString& program, const QStringList& arguments, const char* input,
                      const QString& outputFile, const QString& workingDirectory)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // Both outputs are redirected before the start, so nothing the program prints collects in this
    // process.
    process.setStandardOutputFile(outputFile, QIODevice::Truncate);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(processWaitMs))
        return 1;
    // write only queues the bytes; they are sent while the waiting below runs.
    if (input && *input)
        process.write(input);
    // Closed also without input, so that a program reading its input sees the end at once.
    process.closeWriteChannel();
    if (!process.waitForFinished(processWaitMs)) {
        process.kill();
        // Gives the killed child time to be collected before the QProcess object is destroyed.
        process.waitForFinished(1000);
        return 2;
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}

void swapBytes2(unsigned char* data, unsigned long n)
{
    swapItems<2>(data, n);
}

void swapBytes4(unsigned char* data, unsigned long n)
{
    swapItems<4>(data, n);
}

void swapBytes8(unsigned char* data, unsigned long n)
{
    swapItems<8>(data, n);
}

void swapBytes(unsigned char* data, unsigned long n, unsigned long size)
{
    switch (size) {
    case 2:
        swapBytes2(data, n);
        break;
    case 4:
        swapBytes4(data, n);
        break;
    case 8:
        swapBytes8(data, n);
        break;
    default:
        qWarning("Byte swapping of items with length %lu is not supported!", size);
    }
}
