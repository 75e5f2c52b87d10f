#include "collection/AccessLock.h"

#include "util/RConfig.h"
#include "util/System.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStringList>

#include <sys/stat.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

const QString groupName = QStringLiteral("Current Access");
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

// Serialises the read-change-write of one access file between runs. The lock is taken on a
// file beside it because the access file itself is replaced by a rename at every write. A
// lock that cannot be had (a read-only folder) leaves the access unserialised, as before.
class AccessFileGuard
{
public:
    explicit AccessFileGuard(const QString& accessFilePath)
#ifndef Q_OS_UNIX
        : lockFile(accessFilePath + QLatin1String(".lock"))
#endif
    {
#ifdef Q_OS_UNIX
        const QByteArray name = QFile::encodeName(accessFilePath + QLatin1String(".lock"));
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd);
                fd = -1;
                return;
            }
        }
#else
        lockFile.setStaleLockTime(30000);
        lockFile.lock();
#endif
    }
    ~AccessFileGuard()
    {
#ifdef Q_OS_UNIX
        if (fd >= 0) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
#endif
    }
    AccessFileGuard(const AccessFileGuard&) = delete;
    AccessFileGuard& operator=(const AccessFileGuard&) = delete;

private:
#ifdef Q_OS_UNIX
    int fd = -1;
#else
    QLockFile lockFile;
#endif
};

// Whether the writer of the entry is known to be gone: the entry names this user and host and
// a process of this run's process table, and no process has that id. A process that has it
// (EPERM included), even a later one given the same id, keeps the entry.
bool writerHasEnded(const QStringList& fields)
{
#ifdef Q_OS_UNIX
    const QString identity = processTableIdentity();
    if (fields.size() < 4 || identity.isEmpty() || fields[1] != userName() + QLatin1Char('@') + hostName())
        return false;
    const QString& field = fields[3];
    const int at = field.indexOf(QLatin1Char('@'));
    if (at < 1 || at > 10 || field.midRef(at + 1) != identity)
        return false;
    qint64 pid = 0;
    for (const QChar c : field.leftRef(at)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        pid = 10 * pid + (c.unicode() - '0');
    }
    return processHasEnded(pid, -1);
#else
    Q_UNUSED(fields);
    return false;
#endif
}

QStringList entryFields(const RConfig& config, const QString& key)
{
    return config.getEntry(key).split(QLatin1Char('\t'), Qt::KeepEmptyParts);
}

// Dated within the stale time of now, before or after it, with a mode, and not written by a
// process known to have ended.
bool isCurrent(const QStringList& fields, const QDateTime& now, int staleSeconds)
{
    if (fields.size() < 3)
        return false;
    const QDateTime when = QDateTime::fromString(fields[0], Qt::ISODate);
    return when.isValid() && qAbs(when.secsTo(now)) <= staleSeconds && !writerHasEnded(fields);
}

// Rewrites of access files by this process, counted after each.
std::atomic<uint64_t> rewritesHere {0};

void writeEntries(RConfig& config)
{
    config.write();
    ++rewritesHere;
}

} // namespace

AccessLock::AccessLock(const QString& dataDirectoryPath, int instanceId)
    : instanceID(instanceId), accessFilePath(dataDirectoryPath)
{
    if (!accessFilePath.isEmpty() && !accessFilePath.endsWith(QLatin1Char('/')))
        accessFilePath += QLatin1Char('/');
    accessFilePath += QLatin1String(".access");
    encodedPath = QFile::encodeName(accessFilePath);
}

uint64_t AccessLock::rewritesInThisProcess()
{
    return rewritesHere.load();
}

AccessLock::FileStamp AccessLock::fileStamp() const
{
    FileStamp stamp;
    struct stat info;
    if (::stat(encodedPath.constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

QEL::AccessMode AccessLock::accessModeFromEntries(RConfig& config, const QString& ownKey, const QDateTime& now,
                                                  int staleSeconds)
{
    int result = QEL::ReadWrite;
    for (const QString& key : config.groupEntryKeys()) {
        const QStringList fields = entryFields(config, key);
        // An entry that cannot be dated, or one from a host whose clock runs ahead, could
        // otherwise block the collection for ever.
        if (!isCurrent(fields, now, staleSeconds)) {
            config.deleteEntry(key);
            continue;
        }
        if (key == ownKey)
            continue;
        // The most restrictive foreign entry decides, whatever the key order.
        if (fields[2] == QLatin1String("RWL"))
            result = QEL::NoAccess;
        else if (fields[2] == QLatin1String("RW") && result != QEL::NoAccess)
            result = QEL::ReadOnly;
    }
    return QEL::AccessMode(result);
}

QEL::AccessMode AccessLock::getAccessModeFromAccessFile()
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    const QEL::AccessMode result
        = accessModeFromEntries(config, QString::number(instanceID), QDateTime::currentDateTime());
    if (config.isModified())
        writeEntries(config);
    return result;
}

QEL::AccessMode AccessLock::grantAccessMode(QEL::AccessMode wanted)
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    const int allowed = accessModeFromEntries(config, QString::number(instanceID), QDateTime::currentDateTime());
    const QEL::AccessMode granted = QEL::AccessMode(wanted & allowed);
    accessMode = granted;
    if (granted != QEL::NoAccess)
        config.setEntry(QString::number(instanceID), recordText());
    if (config.isModified())
        writeEntries(config);
    return granted;
}

QString AccessLock::recordText() const
{
    QString modeText = QStringLiteral("R");
    if (accessMode == QEL::ReadWrite)
        modeText = accessLocked ? QStringLiteral("RWL") : QStringLiteral("RW");
    // Runs that read only the first three fields take the entry as before.
    return QStringLiteral("%1\t%2@%3\t%4\t%5")
        .arg(QDateTime::currentDateTime().toString(dateTimeFormat), userName(), hostName(), modeText,
             processField(QCoreApplication::applicationPid()));
}

QString AccessLock::processField(qint64 pid)
{
    const QString identity = processTableIdentity();
    return identity.isEmpty() ? QString::number(pid) : QString::number(pid) + QLatin1Char('@') + identity;
}

void AccessLock::writeAccessRecord()
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    config.setEntry(QString::number(instanceID), recordText());
    writeEntries(config);
}

void AccessLock::closeLock()
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    config.deleteEntry(QString::number(instanceID));
    writeEntries(config);
}

int AccessLock::userCount() const
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    const QDateTime now = QDateTime::currentDateTime();
    int count = 0;
    for (const QString& key : config.groupEntryKeys()) {
        if (isCurrent(entryFields(config, key), now, dfltStaleSeconds))
            ++count;
    }
    return count;
}

bool AccessLock::isInUse(const QString& dataDirectoryPath)
{
    const AccessLock probe(dataDirectoryPath, 0);
    AccessFileGuard guard(probe.accessFilePath);
    RConfig config(probe.accessFilePath, nullptr, groupName);
    return config.groupEntryCount() > 0;
}

namespace {

// The "user@host" of the current entries whose mode text begins with the prefix.
QStringList currentHolders(const QString& accessFilePath, const QString& modePrefix)
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList result;
    for (const QString& key : config.groupEntryKeys()) {
        const QStringList fields = entryFields(config, key);
        if (isCurrent(fields, now, AccessLock::dfltStaleSeconds) && fields[2].startsWith(modePrefix))
            result << fields[1];
    }
    return result;
}

} // namespace

QStringList AccessLock::writers(const QString& dataDirectoryPath)
{
    return currentHolders(AccessLock(dataDirectoryPath, 0).accessFilePath, QStringLiteral("RW"));
}

QStringList AccessLock::lockHolders(const QString& dataDirectoryPath)
{
    return currentHolders(AccessLock(dataDirectoryPath, 0).accessFilePath, QStringLiteral("RWL"));
}

bool AccessLock::setAccessLock(bool locked)
{
    if (accessMode != QEL::ReadWrite)
        return false;
    if (locked && !accessLocked) {
        // Exclusive: refused while the current entry of another run holds the lock.
        AccessFileGuard guard(accessFilePath);
        RConfig config(accessFilePath, nullptr, groupName);
        if (accessModeFromEntries(config, QString::number(instanceID), QDateTime::currentDateTime()) == QEL::NoAccess)
            return false;
    }
    accessLocked = locked;
    return true;
}

int AccessLock::randomInstanceID()
{
    return int(QRandomGenerator::system()->generate() & 0x7fffffffu);
}

AccessLockThread::AccessLockThread(AccessLock* lock) : accessLock(lock) { }

AccessLockThread::~AccessLockThread()
{
    if (isRunning())
        stop();
}

void AccessLockThread::wakeUp()
{
    // Given under the mutex so that a wake-up during a write is not lost.
    QMutexLocker locker(&mutex);
    waitCondition.wakeAll();
}

void AccessLockThread::stop()
{
    {
        QMutexLocker locker(&mutex);
        running = false;
        waitCondition.wakeAll();
    }
    wait();
}

void AccessLockThread::run()
{
    QMutexLocker locker(&mutex);
    accessLock->writeAccessRecord();
    while (running) {
        const bool woken = waitCondition.wait(&mutex, static_cast<unsigned long>(refreshInterval));
        if (woken && !running)
            break;
        accessLock->writeAccessRecord();
    }
}
