#include "util/WriteFailures.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QStringList>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct Words
{
    int error;
    const char* text;
};

const Words fileErrors[] = {
    {ENOSPC, "The disk is full."},
    {EDQUOT, "The disk space allowed to the user is used up."},
    {EFBIG, "The file grew larger than the system allows."},
    {EACCES, "The folder is not writable."},
    {EPERM, "The folder is not writable."},
    {EROFS, "The disk is read-only."},
    {ETXTBSY, "The file is in use."},
    {EBUSY, "The file is in use."},
    {ENOENT, "The folder does not exist."},
    {ENOTDIR, "A part of the folder's path is not a folder."},
    {EISDIR, "A folder of that name is in the way."},
    {ENAMETOOLONG, "The file name is too long."},
    {EIO, "The disk could not be written."},
    {EMFILE, "Too many files are open."},
    {ENFILE, "Too many files are open."},
};

const Words* wordsOf(int error)
{
    for (const Words& w : fileErrors)
        if (w.error == error)
            return &w;
    return nullptr;
}

} // namespace

bool isFileError(int error)
{
    return wordsOf(error) != nullptr;
}

QString writeFailureReason(int error)
{
    if (error == 0)
        return QString();
    const QString system = qt_error_string(error);
    const Words* w = wordsOf(error);
    if (!w)
        return system;
    return QStringLiteral("%1 (%2)").arg(QLatin1String(w->text), system);
}

int fileDeviceError(const QFileDevice& file)
{
    if (file.error() == QFileDevice::NoError)
        return 0;
    const QString text = file.errorString();
    for (const Words& w : fileErrors)
        if (text.endsWith(qt_error_string(w.error)))
            return w.error;
    return 0;
}

QString writeFailureReason(const QFileDevice& file)
{
    const int error = fileDeviceError(file);
    return error ? writeFailureReason(error) : file.errorString();
}

bool writeWhole(QIODevice& device, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = device.write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool flushWhole(QFileDevice& file)
{
    qint64 left = file.bytesToWrite();
    while (!file.flush()) {
        const qint64 now = file.bytesToWrite();
        // Without progress the last refusal's reason is the file's error.
        if (now == 0 || now >= left)
            return false;
        left = now;
    }
    return true;
}

FileIdentity fileIdentity(const QString& path)
{
    FileIdentity identity;
#ifdef Q_OS_UNIX
    struct stat facts;
    if (::stat(QFile::encodeName(path).constData(), &facts) == 0) {
        identity.device = uint64_t(facts.st_dev);
        identity.inode = uint64_t(facts.st_ino);
        identity.valid = true;
    }
#else
    (void)path;
#endif
    return identity;
}

int detachDescriptors(const FileIdentity& file)
{
    int turned = 0;
#ifdef Q_OS_UNIX
    if (!file.valid)
        return 0;
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0)
        return 0;
    QList<int> descriptors;
    const QStringList listed = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System);
    for (const QString& name : listed) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (ok)
            descriptors << fd;
    }
    // Without the process's descriptor list every number up to the usual limit is asked.
    if (descriptors.isEmpty())
        for (int fd = 0; fd < 1024; ++fd)
            descriptors << fd;
    for (int fd : descriptors) {
        struct stat facts;
        if (fd == null || ::fstat(fd, &facts) != 0)
            continue;
        if (uint64_t(facts.st_dev) != file.device || uint64_t(facts.st_ino) != file.inode || ::dup2(null, fd) != fd)
            continue;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ++turned;
    }
    ::close(null);
#else
    (void)file;
#endif
    return turned;
}
