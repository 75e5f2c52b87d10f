#include "util/ArchiveExtraction.h"

#include "util/CompressedStreams.h"
#include "util/FileOperations.h"
#include "util/RMessageList.h"
#include "util/TextFiles.h"

#include <minizip/unzip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace {

constexpr int tarBlock = 512;
constexpr int zipBufferSize = 8192;

enum class PathCheck { Ready, Unsafe, CannotCreate };

// The components of an entry name that stays below the extraction folder; false for
// an absolute name, a ".." component or a name without components.
bool entryComponents(QString name, QStringList& components)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return false;
    components.clear();
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            components << part;
    }
    return !components.isEmpty();
}

QString joinedPath(const QString& root, const QStringList& components, int count)
{
    QString path = root;
    for (int i = 0; i < count; ++i) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += components.at(i);
    }
    return path;
}

// Creates the first count components below root as directories; an existing symbolic
// link on the way could lead outside root and makes the entry unsafe.
PathCheck prepareDirectories(const QString& root, const QStringList& components, int count)
{
    for (int i = 1; i <= count; ++i) {
        QByteArray path = QFile::encodeName(joinedPath(root, components, i));
        struct stat st;
        if (lstat(path.constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return PathCheck::Unsafe;
            if (!S_ISDIR(st.st_mode))
                return PathCheck::CannotCreate;
        } else if (mkdir(path.constData(), 0775) != 0) {
            return PathCheck::CannotCreate;
        }
    }
    return PathCheck::Ready;
}

bool isSymLink(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A descriptor for writing that never follows a symbolic link at the last component; -1 on failure.
int createOutput(const QString& path)
{
    return open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
}

void setFileTime(const QString& path, time_t time)
{
    struct utimbuf times;
    times.actime = time;
    times.modtime = time;
    utime(QFile::encodeName(path).constData(), &times);
}

// The absolute path of a directory without its final separator; empty when it is no directory.
QString extractionRoot(const char* destDir)
{
    QString dir = destDir && *destDir ? QFile::decodeName(destDir) : QDir::currentPath();
    if (!QFileInfo(dir).isDir())
        return QString();
    return QDir(dir).absolutePath();
}

int failZip(char* messageBuffer, const char* text, int code)
{
    setArchiveMessage(messageBuffer, text);
    return code;
}

// The cleaned absolute path, so that paths from a listing and from an extraction compare.
QString comparablePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Files written by one extraction; null when the caller does not need them.
using Outputs = QSet<QString>;

void noteOutput(Outputs* outputs, const QString& path)
{
    if (outputs)
        outputs->insert(comparablePath(path));
}

int extractCurrentZipEntry(unzFile zip, const QString& root, const char* password, bool withoutPaths, bool overwrite,
                           char* buffer, char* messageBuffer, ExtractionBudget& budget, Outputs* outputs)
{
    char name[4097];
    unz_file_info64 info;
    int err = unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    if (err != UNZ_OK)
        return failZip(messageBuffer, "error with zipfile in getting current file info", err);
    name[info.size_filename < sizeof name - 1 ? info.size_filename : sizeof name - 1] = '\0';
    if (!budget.takeEntry())
        return failZip(messageBuffer, budget.text().constData(), unzipLimitErr);

    QString entry = QFile::decodeName(name);
    bool isDirectory = entry.endsWith(QLatin1Char('/')) || entry.endsWith(QLatin1Char('\\'));
    QStringList components;
    if (!entryComponents(entry, components))
        return UNZ_OK;
    if (isDirectory) {
        if (!withoutPaths)
            prepareDirectories(root, components, components.size());
        return UNZ_OK;
    }
    if (withoutPaths)
        components = QStringList {components.last()};
    if (prepareDirectories(root, components, components.size() - 1) == PathCheck::Unsafe)
        return UNZ_OK;
    const QString path = joinedPath(root, components, components.size());
    if (isSymLink(path))
        return UNZ_OK;
    if (!overwrite && QFileInfo::exists(path))
        return UNZ_OK;

    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
        const char* method = info.compression_method == 12 ? "BZIP2"
            : info.compression_method == 9                 ? "Deflate64"
                                                           : nullptr;
        char text[128];
        if (method)
            snprintf(text, sizeof text,
                     "the file is compressed with method \"%s\" - this is not supported but could be if wanted",
                     method);
        else
            snprintf(text, sizeof text, "the file is compressed with method \"%lu\" - this is not supported",
                     static_cast<unsigned long>(info.compression_method));
        return failZip(messageBuffer, text, UNZ_BADZIPFILE);
    }
    if (!budget.admits(qint64(info.uncompressed_size)))
        return failZip(messageBuffer, budget.text().constData(), unzipLimitErr);

    err = password ? unzOpenCurrentFilePassword(zip, password) : unzOpenCurrentFile(zip);
    if (err != UNZ_OK)
        return failZip(messageBuffer,
                       password ? "error in opening current file with password" : "error in opening current file", err);
    int fd = createOutput(path);
    if (fd < 0) {
        unzCloseCurrentFile(zip);
        return failZip(messageBuffer, "error opening output file", UNZ_ERRNO);
    }
    qint64 written = 0;
    for (;;) {
        int n = unzReadCurrentFile(zip, buffer, zipBufferSize);
        if (n < 0) {
            err = failZip(messageBuffer, "error in reading current file", n);
            break;
        }
        if (n == 0)
            break;
        if (!budget.admits(written + n)) {
            err = failZip(messageBuffer, budget.text().constData(), unzipLimitErr);
            break;
        }
        if (write(fd, buffer, size_t(n)) != n) {
            err = failZip(messageBuffer, "error in writing extracted file", UNZ_ERRNO);
            break;
        }
        written += n;
    }
    if (close(fd) != 0 && err == UNZ_OK)
        err = failZip(messageBuffer, "error in writing extracted file", UNZ_ERRNO);
    if (err == UNZ_OK) {
        err = unzCloseCurrentFile(zip);
        if (err != UNZ_OK)
            return failZip(messageBuffer, "error in closing current file", err);
    } else {
        unzCloseCurrentFile(zip);
        if (err == unzipLimitErr)
            QFile::remove(path);
        return err;
    }
    budget.bytes += written;
    budget.archiveBytes += written;
    noteOutput(outputs, path);

    struct tm date;
    memset(&date, 0, sizeof date);
    date.tm_sec = int(info.tmu_date.tm_sec);
    date.tm_min = int(info.tmu_date.tm_min);
    date.tm_hour = int(info.tmu_date.tm_hour);
    date.tm_mday = int(info.tmu_date.tm_mday);
    date.tm_mon = int(info.tmu_date.tm_mon);
    date.tm_year = int(info.tmu_date.tm_year) - 1900;
    date.tm_isdst = -1;
    time_t time = mktime(&date);
    if (time != time_t(-1))
        setFileTime(path, time);
    return UNZ_OK;
}

int extractZip(unzFile zip, const QString& root, const char* password, bool withoutPaths, bool overwrite,
               char* messageBuffer, ExtractionBudget& budget, Outputs* outputs)
{
    unz_global_info64 global;
    int err = unzGetGlobalInfo64(zip, &global);
    if (err != UNZ_OK)
        return failZip(messageBuffer, "error with zipfile in getting current file info", err);
    // The archive's share and the free space are weighed against the sizes its directory declares
    // before anything is written; the reader stops each entry at its declared size.
    qint64 declared = 0;
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        declared = qint64(qMin<ZPOS64_T>(ZPOS64_T(declared) + info.uncompressed_size, ZPOS64_T(1) << 62));
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK)
            break;
    }
    if (declared > budget.archiveBytesLeft()) {
        budget.reached = ExtractionBudget::RatioCap;
        return failZip(messageBuffer, budget.text().constData(), unzipLimitErr);
    }
    const qint64 available = QStorageInfo(root).bytesAvailable();
    if (available >= 0 && declared > available) {
        budget.reached = ExtractionBudget::SpaceCap;
        return failZip(messageBuffer, budget.text().constData(), unzipLimitErr);
    }
    err = unzGoToFirstFile(zip);
    if (err != UNZ_OK)
        return failZip(messageBuffer, "error in going to next file", err);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[zipBufferSize]);
    if (!buffer)
        return failZip(messageBuffer, "error allocating memory", UNZ_INTERNALERROR);
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        err = extractCurrentZipEntry(zip, root, password, withoutPaths, overwrite, buffer.get(), messageBuffer, budget,
                                     outputs);
        if (err != UNZ_OK)
            return err;
        if (i + 1 < global.number_entry) {
            err = unzGoToNextFile(zip);
            if (err != UNZ_OK)
                return failZip(messageBuffer, "error in going to next file", err);
        }
    }
    return UNZ_OK;
}

// The name of the file that a single compressed stream decodes into.
QByteArray streamOutputPath(const char* archivePath, const char* destDir)
{
    QByteArray archive(archivePath);
    QByteArray path;
    if (destDir && *destDir) {
        int sep = qMax(archive.lastIndexOf('/'), archive.lastIndexOf('\\'));
        path = destDir;
        if (!path.endsWith('/') && !path.endsWith('\\'))
            path += sep >= 0 ? archive.at(sep) : '/';
        path += archive.mid(sep + 1);
    } else {
        path = archive;
    }
    int sep = qMax(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    int dot = path.lastIndexOf('.');
    if (dot > sep) {
        bool tgz = path.mid(dot + 1) == "tgz";
        path.truncate(dot);
        if (tgz)
            path += ".tar";
    } else {
        path += "_unzipped";
    }
    return path;
}

int decodeSingleStream(const char* archivePath, const char* destDir, int overwrite, char* messageBuffer,
                       ExtractionBudget& budget, Outputs* outputs)
{
    std::unique_ptr<FILE, int (*)(FILE*)> input(fopen(archivePath, "rb"), fclose);
    if (!input)
        return failZip(messageBuffer, "could not open compressed file", -102);
    const QString path = QFileInfo(QFile::decodeName(streamOutputPath(archivePath, destDir))).absoluteFilePath();
    if (!overwrite && QFileInfo::exists(path))
        return failZip(messageBuffer, "file does already exist", -107);
    if (!budget.takeEntry())
        return failZip(messageBuffer, budget.text().constData(), unzipLimitErr);
    int fd = createOutput(path);
    FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        if (fd >= 0)
            close(fd);
        return failZip(messageBuffer, "could not open uncompressed file for writing", -102);
    }
    std::unique_ptr<FILE, int (*)(FILE*)> output(out, fclose);
    time_t time = 0;
    const bool ratioFirst = budget.archiveBytesLeft() < budget.bytesLeft();
    int result = unzip_nonwinfile(input.get(), output.get(), messageBuffer, &time,
                                  qMin(budget.bytesLeft(), budget.archiveBytesLeft()));
    const qint64 written = qMax<qint64>(0, ftello(output.get()));
    budget.bytes += written;
    budget.archiveBytes += written;
    output.reset();
    if (result == StreamLimitReached) {
        budget.reached = ratioFirst ? ExtractionBudget::RatioCap : ExtractionBudget::SizeCap;
        setArchiveMessage(messageBuffer, budget.text().constData());
        QFile::remove(path);
        return unzipLimitErr;
    }
    if (result == StreamOk && time != 0)
        setFileTime(path, time);
    if (result == StreamOk)
        noteOutput(outputs, path);
    return result;
}

// Reads up to length bytes; -1 on a read error.
qint64 readFully(QFile& file, char* data, qint64 length)
{
    qint64 total = 0;
    while (total < length) {
        qint64 n = file.read(data + total, length - total);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

qint64 octalField(const char* field, int length, bool* ok)
{
    QByteArray text(field, int(strnlen(field, size_t(length))));
    return text.trimmed().toLongLong(ok, 8);
}

// Skips the data blocks of an entry; false when the archive ends before them.
bool skipTarData(QFile& archive, qint64 size)
{
    qint64 target = archive.pos() + (size + tarBlock - 1) / tarBlock * tarBlock;
    return target <= archive.size() && archive.seek(target);
}

QEL::Status dropTarData(QFile& archive, qint64 size)
{
    if (skipTarData(archive, size))
        return QEL::NoErr;
    return archive.error() != QFileDevice::NoError ? qFileError2qelStatus(archive.error()) : QEL::FileErr;
}

QEL::Status extractTarFile(QFile& archive, const QString& path, qint64 size, time_t time, char* block)
{
    int fd = createOutput(path);
    QFile output;
    if (fd < 0 || !output.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            close(fd);
        dropTarData(archive, size);
        return QEL::FileOpenErr;
    }
    for (qint64 left = size; left > 0; left -= tarBlock) {
        qint64 n = readFully(archive, block, tarBlock);
        if (n < 0)
            return qFileError2qelStatus(archive.error());
        // an entry cut short is a damaged archive, whatever arrived of it stays
        if (n < qMin<qint64>(left, tarBlock))
            return QEL::FileErr;
        qint64 length = qMin<qint64>(left, tarBlock);
        if (output.write(block, length) != length)
            return qFileError2qelStatus(output.error());
    }
    output.close();
    if (output.error() != QFileDevice::NoError)
        return qFileError2qelStatus(output.error());
    setFileTime(path, time);
    return QEL::NoErr;
}

int unzipNoting(const char* archivePath, const char* destDir, const char* password, int withoutPaths, int overwrite,
                char* messageBuffer, ExtractionBudget& budget, Outputs* outputs)
{
    if (!archivePath || !*archivePath)
        return failZip(messageBuffer, "compressed file name not given", -102);
    budget.beginArchive(QFileInfo(QFile::decodeName(archivePath)).size());
    unzFile zip = unzOpen64(archivePath);
    if (!zip)
        return decodeSingleStream(archivePath, destDir, overwrite, messageBuffer, budget, outputs);
    int result;
    const QString root = extractionRoot(destDir);
    if (root.isEmpty())
        result = failZip(messageBuffer, "could not change into directory", -106);
    else
        result = extractZip(zip, root, password, withoutPaths != 0, overwrite != 0, messageBuffer, budget, outputs);
    unzClose(zip);
    return result;
}

} // namespace

bool ExtractionBudget::takeEntry()
{
    if (entries >= maxEntries) {
        reached = EntryCap;
        return false;
    }
    ++entries;
    return true;
}

void ExtractionBudget::beginArchive(qint64 archiveSize)
{
    archiveBytes = 0;
    const qint64 size = qMax<qint64>(0, archiveSize);
    archiveAllowance = maxRatio > 0 && size > (qint64(1) << 62) / maxRatio ? qint64(1) << 62 : size * maxRatio;
    archiveAllowance = qMax(archiveAllowance, ratioFloor);
}

bool ExtractionBudget::admits(qint64 more)
{
    if (!fitsBytes(more)) {
        reached = SizeCap;
        return false;
    }
    if (more > archiveBytesLeft()) {
        reached = RatioCap;
        return false;
    }
    return true;
}

QByteArray ExtractionBudget::text() const
{
    switch (reached) {
    case DepthCap:
        return QByteArray("archives are nested deeper than ") + QByteArray::number(maxDepth) + " levels";
    case EntryCap:
        return QByteArray("archive holds more than ") + QByteArray::number(maxEntries) + " entries";
    case SizeCap:
        return QByteArray("extracted data exceed ") + QByteArray::number(maxBytes) + " bytes";
    case RatioCap:
        return QByteArray("archive entries inflate to more than ") + QByteArray::number(maxRatio)
            + " times the archive's size";
    case SpaceCap:
        return QByteArray("extracted data exceed the free space of the folder");
    case NoCap:
        break;
    }
    return QByteArray();
}

int unzip_file(const char* archivePath, const char* destDir, const char* password, int withoutPaths, int overwrite,
               char* messageBuffer, ExtractionBudget* budget)
{
    ExtractionBudget ownBudget;
    return unzipNoting(archivePath, destDir, password, withoutPaths, overwrite, messageBuffer,
                       budget ? *budget : ownBudget, nullptr);
}

QEL::Status untar_file(const char* tarPath, const char* destDir, QStringList* extracted, ExtractionBudget* budget)
{
    if (!tarPath || !*tarPath || !destDir || !*destDir)
        return QEL::FileErr;
    const QString root = extractionRoot(destDir);
    if (root.isEmpty())
        return QEL::NoSuchDirErr;
    QFile archive(QFile::decodeName(tarPath));
    if (!archive.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
    ExtractionBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    char header[tarBlock];
    char block[tarBlock];
    for (;;) {
        qint64 n = readFully(archive, header, tarBlock);
        if (n < 0)
            return qFileError2qelStatus(archive.error());
        if (n < 100 || header[0] == '\0')
            return QEL::NoErr;
        if (n < tarBlock)
            return QEL::FileErr;
        bool ok = false;
        qint64 size = octalField(header + 124, 11, &ok);
        if (!ok || size < 0)
            return QEL::FileErr;
        time_t time = time_t(octalField(header + 136, 12, &ok));
        if (!ok)
            time = 0;
        if (!budget->takeEntry())
            return QEL::FileErr;
        const QString name = QString::fromUtf8(header, int(strnlen(header, 100)));
        const char type = header[156];
        QStringList components;
        bool safe = entryComponents(name, components);

        QEL::Status status = QEL::NoErr;
        if (type == '\0' || type == '0') {
            PathCheck check = PathCheck::Unsafe;
            QString path;
            // resource-fork companions and names that would leave the folder are dropped
            if (safe && !components.last().startsWith(QLatin1String("._"))) {
                check = prepareDirectories(root, components, components.size() - 1);
                path = joinedPath(root, components, components.size());
                if (check == PathCheck::Ready && isSymLink(path))
                    check = PathCheck::Unsafe;
            }
            if (check == PathCheck::Unsafe) {
                status = dropTarData(archive, size);
            } else if (check == PathCheck::CannotCreate) {
                dropTarData(archive, size);
                status = QEL::DirCreateErr;
            } else if (!budget->fitsBytes(size)) {
                budget->reached = ExtractionBudget::SizeCap;
                status = QEL::FileErr;
            } else {
                status = extractTarFile(archive, path, size, time, block);
                if (status == QEL::NoErr) {
                    budget->bytes += size;
                    if (extracted)
                        extracted->append(path);
                }
            }
        } else if (type == '5') {
            if (safe && prepareDirectories(root, components, components.size()) == PathCheck::CannotCreate)
                status = QEL::DirCreateErr;
            else if (!skipTarData(archive, size))
                return QEL::NoErr;
        } else if (!skipTarData(archive, size)) {
            return QEL::NoErr;
        }
        if (status != QEL::NoErr || archive.atEnd())
            return status;
    }
}

bool unzipFile(const QString& archivePath, const QString& destDir, bool extractNested, RMessageList& messages,
               ExtractionBudget* budget)
{
    ExtractionBudget ownBudget;
    if (!budget)
        budget = &ownBudget;
    char buffer[256] = "";
    // Only what this call extracts is expanded and removed: the folder may hold the caller's own archives.
    Outputs extracted;
    if (unzipNoting(QFile::encodeName(archivePath).constData(), QFile::encodeName(destDir).constData(), nullptr, 0, 1,
                    buffer, *budget, &extracted)
        != 0) {
        messages.appendErrorMsg(QString::fromLocal8Bit(buffer));
        return false;
    }
    if (!extractNested)
        return true;

    QSet<QString> taken;
    int counter = 1;
    for (int depth = 1;; ++depth) {
        QStringList archives;
        for (const char* suffix : {".zip", ".gz"}) {
            QStringList found;
            generateFileList(destDir, QLatin1Char('*') + QLatin1String(suffix), true, found);
            for (const QString& path : found)
                if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && !taken.contains(path)
                    && extracted.contains(comparablePath(path)))
                    archives << path;
        }
        if (archives.isEmpty())
            return true;
        if (depth > budget->maxDepth) {
            budget->reached = ExtractionBudget::DepthCap;
            messages.appendErrorMsg(QString::fromLatin1(budget->text()));
            return false;
        }
        for (const QString& path : archives) {
            taken.insert(path);
            const QString subDir = QStringLiteral("%1%2/").arg(destDir).arg(counter++);
            QDir().mkpath(subDir);
            buffer[0] = '\0';
            int result = unzipNoting(QFile::encodeName(path).constData(), QFile::encodeName(subDir).constData(),
                                     nullptr, 0, 1, buffer, *budget, &extracted);
            QFile::remove(path);
            if (result != 0) {
                messages.appendErrorMsg(QString::fromLocal8Bit(buffer));
                return false;
            }
        }
        ++counter;
    }
}

QStringList untarFile(const QString& tarPath, const QString& destDir, RMessageList& messages, ExtractionBudget* budget)
{
    ExtractionBudget ownBudget;
    if (!budget)
        budget = &ownBudget;
    const ExtractionBudget::Cap before = budget->reached;
    QStringList files;
    if (untar_file(QFile::encodeName(tarPath).constData(), QFile::encodeName(destDir).constData(), &files, budget)
        != QEL::NoErr) {
        if (budget->reached != before)
            messages.appendErrorMsg(QString::fromLatin1(budget->text()));
        messages.appendErrorMsg(QStringLiteral("failed to untar file"));
        return QStringList();
    }
    return files;
}

QStringList untargzFile(const QString& archivePath, const QString& destDir, RMessageList& messages,
                        ExtractionBudget* budget)
{
    if (!unzipFile(archivePath, destDir, false, messages, budget))
        return QStringList();
    QStringList found;
    generateFileList(destDir, QStringLiteral("*.tar"), true, found);
    for (const QString& tar : found) {
        if (!tar.endsWith(QLatin1String(".tar"), Qt::CaseInsensitive))
            continue;
        QStringList files = untarFile(tar, destDir, messages, budget);
        QFile::remove(tar);
        return files;
    }
    return QStringList();
}

namespace {

// A copy of a file or a folder tree; links are not followed.
bool copyTree(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (info.isSymLink())
        return false;
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (!copyTree(entry.filePath(), to + QLatin1Char('/') + entry.fileName()))
            return false;
    return true;
}

void removeEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        removeDir(path);
    else
        QFile::remove(path);
}

bool moveEntry(const QString& from, const QString& to)
{
    if (QDir().rename(from, to))
        return true;
    // Another file system: copied, then the source goes.
    if (!copyTree(from, to)) {
        removeEntry(to);
        return false;
    }
    removeEntry(from);
    return true;
}

} // namespace

bool installArchive(const QString& archivePath, const QString& stagingDir, const QString& targetDir,
                    const StagedCheck& check, bool replace, ExtractionBudget* budget, QString* failure)
{
    QString reason;
    removeDir(stagingDir);
    bool ok = QDir().mkpath(stagingDir);
    if (!ok)
        reason = QStringLiteral("The folder %1 could not be made.").arg(stagingDir);
    if (ok) {
        char message[256] = {0};
        const int code = unzip_file(QFile::encodeName(archivePath).constData(),
                                    QFile::encodeName(stagingDir).constData(), nullptr, 0, 1, message, budget);
        ok = code == 0;
        if (!ok)
            reason = message[0] ? QString::fromLocal8Bit(message) : QStringLiteral("The archive could not be unpacked.");
    }
    QStringList names;
    if (ok) {
        names = check ? check(stagingDir, &reason) : QDir(stagingDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ok = !names.isEmpty();
        if (!ok && reason.isEmpty())
            reason = QStringLiteral("The archive holds nothing to install.");
    }
    if (ok && !replace) {
        for (const QString& name : qAsConst(names))
            if (QFileInfo::exists(targetDir + name)) {
                ok = false;
                reason = QStringLiteral("%1 exists already.").arg(targetDir + name);
            }
    }
    if (ok)
        ok = QDir().mkpath(targetDir);
    for (int i = 0; ok && i < names.size(); ++i) {
        const QString target = targetDir + names[i];
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            removeEntry(target);
        ok = moveEntry(stagingDir + names[i], target);
        if (!ok)
            reason = QStringLiteral("%1 could not be moved into place.").arg(names[i]);
    }
    removeDir(stagingDir);
    QFile::remove(archivePath);
    if (!ok && failure)
        *failure = reason;
    return ok;
}
