#include "collection/AccessLock.h"

#include "util/RConfig.h"
#include "util/System.h"

#include <QFile>
#include <QLockFile>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

// Within the stale time of now, before or after it.
bool isRecent(const QDateTime& when, const QDateTime& now, int staleSeconds)
{
    return when.isValid() && qAbs(when.secsTo(now)) <= staleSeconds;
}

} // namespace

AccessLock::AccessLock(const QString& dataDirectoryPath, int instanceId)
    : instanceID(instanceId), accessFilePath(dataDirectoryPath)
{
    if (!accessFilePath.isEmpty() && !accessFilePath.endsWith(QLatin1Char('/')))
        accessFilePath += QLatin1Char('/');
    accessFilePath += QLatin1String(".access");
}

QEL::AccessMode AccessLock::accessModeFromEntries(RConfig& config, const QString& ownKey, const QDateTime& now,
                                                  int staleSeconds)
{
    int result = QEL::ReadWrite;
    for (const QString& key : config.groupEntryKeys()) {
        const QStringList fields = config.getEntry(key).split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        const QDateTime when = fields.size() >= 3 ? QDateTime::fromString(fields[0], Qt::ISODate) : QDateTime();
        // An entry that cannot be dated, or one from a host whose clock runs ahead, could
        // otherwise block the collection for ever.
        if (!isRecent(when, now, staleSeconds)) {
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
        config.write();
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
        config.write();
    return granted;
}

QString AccessLock::recordText() const
{
    QString modeText = QStringLiteral("R");
    if (accessMode == QEL::ReadWrite)
        modeText = accessLocked ? QStringLiteral("RWL") : QStringLiteral("RW");
    return QStringLiteral("%1\t%2@%3\t%4")
        .arg(QDateTime::currentDateTime().toString(dateTimeFormat), userName(), hostName(), modeText);
}

void AccessLock::writeAccessRecord()
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    config.setEntry(QString::number(instanceID), recordText());
    config.write();
}

void AccessLock::closeLock()
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    config.deleteEntry(QString::number(instanceID));
    config.write();
}

int AccessLock::userCount() const
{
    AccessFileGuard guard(accessFilePath);
    RConfig config(accessFilePath, nullptr, groupName);
    const QDateTime now = QDateTime::currentDateTime();
    int count = 0;
    for (const QString& key : config.groupEntryKeys()) {
        const QStringList fields = config.getEntry(key).split(QLatin1Char('\t'), Qt::KeepEmptyParts);
        if (fields.size() < 3)
            continue;
        if (isRecent(QDateTime::fromString(fields[0], Qt::ISODate), now, dfltStaleSeconds))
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

bool AccessLock::setAccessLock(bool locked)
{
    if (accessMode != QEL::ReadWrite)
        return false;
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
