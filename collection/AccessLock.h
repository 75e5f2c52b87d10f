#pragma once

#include "util/QEL.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

class RConfig;

// The entry of one program run in a collection's ".access" file, and the access mode that
// the other runs' entries leave to this run. The file is read and rewritten whole, under an
// advisory lock on ".access.lock" beside it, and replaced atomically.
// An entry is current while it is dated within the stale time of now and the run that wrote
// it may still exist: an entry of this user on this host whose process is known to have ended
// (processField) is stale at once, so that a run that died locks nobody out.
class AccessLock
{
public:
    // What one look at the access file tells: whether it is there, which file it is, its size and the
    // times of its last changes. Every rewrite replaces the file, so a rewrite gives another stamp.
    struct FileStamp
    {
        bool exists = false;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const FileStamp& o) const
        {
            return exists == o.exists && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs
                && changedNs == o.changedNs;
        }
        bool operator!=(const FileStamp& o) const { return !(*this == o); }
    };

    // Entries older than this many seconds belong to runs that ended without closing.
    static constexpr int dfltStaleSeconds = 600;

    // dataDirectoryPath ends with "/". Touches no file.
    AccessLock(const QString& dataDirectoryPath, int instanceId);

    // The mode the other runs' recent entries allow: NoAccess when any holds "RWL", else
    // ReadOnly when any holds "RW", else ReadWrite. Removes stale entries from the file.
    QEL::AccessMode getAccessModeFromAccessFile();
    // Decides and records in one step, so that two runs opening together cannot both write:
    // the wanted mode reduced by the other runs' entries becomes this run's mode and, unless
    // it is NoAccess, is written as this run's entry before the file lock is released.
    QEL::AccessMode grantAccessMode(QEL::AccessMode wanted);
    // Writes or refreshes this run's entry with the current time and mode.
    void writeAccessRecord();
    // Removes this run's entry; the file and its group remain.
    void closeLock();
    // Current entries, this run's included.
    int userCount() const;
    // True when the access file in that directory holds any entry, recent or stale.
    static bool isInUse(const QString& dataDirectoryPath);
    // The "user@host" of every current entry that holds read-write access, in key order.
    static QStringList writers(const QString& dataDirectoryPath);
    // The same of the entries that hold the exclusive lock.
    static QStringList lockHolders(const QString& dataDirectoryPath);

    void setAccessMode(QEL::AccessMode mode) { accessMode = mode; }
    QEL::AccessMode mode() const { return QEL::AccessMode(accessMode.load()); }
    // Only a run holding ReadWrite may claim or release the exclusive lock, and none may claim it
    // while another run's current entry holds it.
    bool setAccessLock(bool locked);
    bool isLocked() const { return accessLocked; }
    int id() const { return instanceID; }
    QString path() const { return accessFilePath; }
    // The access file now, from one system call.
    FileStamp fileStamp() const;
    // How many times the access files were rewritten by this process: a changed number tells a look made
    // before it is out of date, without a system call.
    static uint64_t rewritesInThisProcess();

    // A non-negative id from the system's random source, for a run's first open.
    static int randomInstanceID();
    // The decision on entries already read: removes entries that are stale at now (dated more
    // than staleSeconds before or after it, also an unreadable date, fewer than three fields or
    // an ended writer) and returns the mode the others allow.
    static QEL::AccessMode accessModeFromEntries(RConfig& config, const QString& ownKey, const QDateTime& now,
                                                 int staleSeconds = dfltStaleSeconds);
    // The fourth field of an entry written by the process pid of this machine: the id in
    // decimal, then "@" and the identity of the process table the id belongs to (boot and
    // process-id namespace), without which the id alone is written and never looked up.
    static QString processField(qint64 pid);

private:
    QString recordText() const;

    int instanceID;
    QString accessFilePath;
    QByteArray encodedPath;
    std::atomic<int> accessMode {QEL::NoAccess};
    std::atomic<bool> accessLocked {false};
};

// Rewrites a lock's entry at once when started, then at every interval and at every wake-up,
// until stopped.
class AccessLockThread : public QThread
{
public:
    static constexpr int dfltRefreshInterval = 120000; // ms

    explicit AccessLockThread(AccessLock* lock);
    ~AccessLockThread() override;

    // Milliseconds between refreshes; set before start.
    void setRefreshInterval(int ms) { refreshInterval = ms; }
    // Rewrites the entry at once (after a change of the exclusive lock) and restarts the period.
    void wakeUp();
    // Ends the thread and waits for it without a time limit.
    void stop();

protected:
    void run() override;

private:
    std::atomic<bool> running {true};
    QWaitCondition waitCondition;
    AccessLock* accessLock;
    QMutex mutex;
    int refreshInterval = dfltRefreshInterval;
};
