#include "util/ZipDevice.h"

#include "util/FileFaults.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>

namespace {

constexpr qint64 copyChunk = 1000000;
constexpr qint64 zip64Threshold = 4294967294LL;
constexpr int statusNoRead = -201;

} // namespace

class ZipDevicePrivate
{
public:
    explicit ZipDevicePrivate(ZipDevice* device) : owner(device) { memset(&entryInfo, 0, sizeof entryInfo); }

    void setErrorString()
    {
        const char* text;
        switch (status) {
        case statusNoRead:
            text = "zip device does not support read";
            break;
        case ZIP_INTERNALERROR:
            text = "internal zip error";
            break;
        case ZIP_BADZIPFILE:
            text = "bad zip file";
            break;
        case ZIP_PARAMERROR:
            text = "bad parameter";
            break;
        default:
            // zError() indexes a table that only holds zlib's own codes
            text = status < -99 || status < Z_VERSION_ERROR || status > Z_NEED_DICT ? "unknown error" : zError(status);
            break;
        }
        owner->setErrorString(QString::fromLatin1(text));
    }
    // Starts an entry under the name as given (local 8-bit encoding).
    bool startEntry(const QString& name, const QDateTime& time, bool zip64, int level)
    {
        closeEntry();
        if (!archive) {
            status = ZIP_PARAMERROR;
        } else {
            ZipDevice::setTimeStamp(&entryInfo.tmz_date.tm_sec, time);
            entryInfo.dosDate = 0;
            entryInfo.internal_fa = 0;
            entryInfo.external_fa = 0;
            status = zipOpenNewFileInZip64(archive, QFile::encodeName(name).constData(), &entryInfo, nullptr, 0,
                                           nullptr, 0, nullptr, level > 0 ? Z_DEFLATED : 0, level, zip64 ? 1 : 0);
            entryOpen = status == ZIP_OK;
        }
        setErrorString();
        return status == ZIP_OK;
    }
    void closeEntry()
    {
        status = ZIP_OK;
        if (archive && entryOpen)
            status = zipCloseFileInZip(archive);
        entryOpen = false;
    }

    int status = 0;
    zipFile archive = nullptr;
    zip_fileinfo entryInfo;
    ZipDevice* owner;
    bool entryOpen = false;
    QByteArray globalComment;
};

ZipDevice::ZipDevice() : d(new ZipDevicePrivate(this)) { }

ZipDevice::~ZipDevice()
{
    close();
}

void ZipDevice::setTimeStamp(unsigned int* timeFields, const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    timeFields[0] = unsigned(time.second());
    timeFields[1] = unsigned(time.minute());
    timeFields[2] = unsigned(time.hour());
    timeFields[3] = unsigned(date.day());
    timeFields[4] = unsigned(date.month() - 1);
    timeFields[5] = unsigned(date.year());
}

bool ZipDevice::openZipFile(const QString& path, QIODevice::OpenMode openMode)
{
    if (openMode & QIODevice::ReadOnly) {
        d->status = statusNoRead;
        d->setErrorString();
        return false;
    }
    close();
    const QByteArray name = QFile::encodeName(path);
    const bool append = (openMode & QIODevice::Append) && QFileInfo::exists(path);
    const char* comment = nullptr;
    d->archive
        = zipOpen2_64(name.constData(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE, &comment, nullptr);
    d->globalComment = comment ? QByteArray(comment) : QByteArray();
    if (d->archive) {
        d->status = ZIP_OK;
    } else {
        // the writer gives no reason: tell an unopenable file from a damaged archive
        QFile file(path);
        bool opens = file.open(append ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Append);
        d->status = opens && append ? ZIP_BADZIPFILE : ZIP_ERRNO;
    }
    d->setErrorString();
    if (!d->archive)
        return false;
    return QIODevice::open(openMode);
}

bool ZipDevice::openNewFileInZip(const QString& name, const QDateTime& time, bool zip64, int level)
{
    QString entry = name;
    while (entry.startsWith(QLatin1Char('/')) || entry.startsWith(QLatin1Char('\\')))
        entry.remove(0, 1);
    return d->startEntry(entry, time, zip64, level);
}

bool ZipDevice::closeFileInZip()
{
    d->closeEntry();
    d->setErrorString();
    return d->status == ZIP_OK;
}

bool ZipDevice::addFile(const QString& name, const QString& dir)
{
    const QString path = dir + name;
    QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || fileStepRefused(FileStep::Read, path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // entry names from a path never start with a separator: such an entry would be
    // unpacked at an absolute path
    if (!openNewFileInZip(name, info.lastModified(), size > zip64Threshold, 8))
        return false;
    QByteArray buffer;
    buffer.resize(int(qMin(size, copyChunk)));
    bool copied = true;
    for (qint64 left = size; left > 0 && copied;) {
        qint64 chunk = qMin(left, copyChunk);
        copied = file.read(buffer.data(), chunk) == chunk && write(buffer.constData(), chunk) == chunk;
        left -= chunk;
    }
    file.close();
    return closeFileInZip() && copied;
}

int ZipDevice::status() const
{
    return d->status;
}

void ZipDevice::close()
{
    if (!isOpen())
        return;
    d->closeEntry();
    int status = zipClose(d->archive, d->globalComment.isEmpty() ? nullptr : d->globalComment.constData());
    if (d->status == ZIP_OK)
        d->status = status;
    d->archive = nullptr;
    d->setErrorString();
    QIODevice::close();
}

qint64 ZipDevice::readData(char*, qint64)
{
    return -1;
}

qint64 ZipDevice::writeData(const char* data, qint64 length)
{
    if (!d->archive || length < 0 || length > qint64(UINT_MAX)) {
        d->status = ZIP_PARAMERROR;
    } else {
        d->status = zipWriteInFileInZip(d->archive, data, unsigned(length));
    }
    d->setErrorString();
    return d->status == ZIP_OK ? length : -1;
}

bool addToZipFile(const QString& name, const QString& baseDir, bool recursive, const QString& zipName)
{
    const QString path = baseDir + name;
    QFileInfo info(path);
    if (!info.exists() || !info.isReadable())
        return false;
    QString archivePath = zipName;
    if (archivePath.isEmpty()) {
        QString dir, base, ext;
        QString target = path;
        while (target.length() > 1 && target.endsWith(QLatin1Char('/')))
            target.chop(1);
        decomposePathEx(target, dir, base, ext);
        archivePath = dir + base + QStringLiteral(".zip");
    }
    ZipDevice zip;
    if (!zip.openZipFile(archivePath, QIODevice::WriteOnly | QIODevice::Append))
        return false;

    // names are taken relative to baseDir, which the listing gives in absolute form
    QString root = QFileInfo(baseDir.isEmpty() ? QStringLiteral(".") : baseDir).absoluteFilePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QStringList files;
    if (info.isDir())
        generateFileList(path, QStringLiteral("*"), recursive, files);
    else
        files << info.absoluteFilePath();
    const QString archiveFile = QFileInfo(archivePath).absoluteFilePath();
    bool allAdded = true;
    for (const QString& file : files) {
        if (!QFileInfo(file).isFile() || file == archiveFile)
            continue;
        if (!file.startsWith(root) || !zip.addFile(file.mid(root.length()), root))
            allAdded = false;
    }
    zip.close();
    return allAdded && zip.status() == ZIP_OK;
}
