/*
 * Reads and writes whole text files, recognises and converts line ends, fingerprints files and
 * moves blocks within binary files. A user's file is read by extractedFileContent, which has
 * validateEOLFileFormat check the first line end; where carriage returns stand alone, that makes a
 * converted copy, which the reader deletes afterwards. Appending goes through appendRecords, which
 * undoes a partial write. The state kept between calls is the small store of MD5 digests behind
 * fileSignature, guarded by a mutex.
 */
#include "util/TextFiles.h"

#include "util/FilePaths.h"
#include "util/FileStamp.h"
#include "util/RSaveFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <time.h>

namespace {

// Line ends are stripped, and a final line feed adds no empty line. With a null codec the stream's
// default, that of the locale, decodes the bytes.
QStringList readLines(QFile& file, const char* codec)
{
    QStringList lines;
    QTextStream in(&file);
    if (codec)
        in.setCodec(codec);
    QString line;
    while (in.readLineInto(&line))
        lines << line;
    return lines;
}

// Copies in to out under a line-end conversion code; false on a read or write failure.
bool convertStream(QIODevice& in, QIODevice& out, int code)
{
    char inBuf[16384];
    // In the worst case each byte becomes two: 16384 line feeds under EOLCRLF fill the whole
    // buffer.
    char outBuf[2 * sizeof(inBuf)];
    // Lives across reads, so that a carriage return and line feed split between two buffers still
    // count as a pair.
    bool afterCR = false;
    for (;;) {
        const qint64 n = in.read(inBuf, sizeof(inBuf));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        qint64 k = 0;
        for (qint64 i = 0; i < n; ++i) {
            const char c = inBuf[i];
            switch (code) {
            case QEL::EOLCRLF:
                // A line feed already preceded by a carriage return keeps its one.
                if (c == '\n' && !afterCR)
                    outBuf[k++] = '\r';
                outBuf[k++] = c;
                break;
            // Each carriage return gets its line feed at once, so the line feed of an existing
            // pair is dropped: "a\rb\r\n" becomes "a\r\nb\r\n". A line feed without a carriage
            // return passes unchanged.
            case QEL::EOLLF:
                if (c == '\n' && afterCR)
                    break;
                outBuf[k++] = c;
                if (c == '\r')
                    outBuf[k++] = '\n';
                break;
            // This is EOLCR, as convertEOLFileFormat admits no other code. "a\r\nb" becomes
            // "a\nb", but "a\rb" becomes "ab": line ends made of carriage returns alone vanish.
            default:
                if (c != '\r')
                    outBuf[k++] = c;
                break;
            }
            afterCR = c == '\r';
        }
        if (out.write(outBuf, k) != k)
            return false;
    }
}

} // namespace

bool appendRecords(const QString& path, const QStringList& lines, bool replace)
{
    if (path.isEmpty())
        return false;
    // Done before existed is read, so that a failed write after a replacement leaves no file
    // instead of an empty one.
    if (replace)
        QFile::remove(path);
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const qint64 before = file.size();
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    // write may only fill QFile's buffer; a full disk can then show first in flush, so both must
    // succeed.
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    // A full disk takes a part of the lines: what was there stays whole, and a file made for
    // them goes.
    file.close();
    if (!existed)
        QFile::remove(path);
    else
        QFile::resize(path, before);
    return false;
}

bool appendRecord(const QString& path, const QString& line)
{
    return appendRecords(path, QStringList {line}, false);
}

bool appendRecordsFromFile(const QString& path, const QString& sourcePath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The source is read whole before the target is opened. Each line is written with a line feed,
    // also a last one that had none.
    return appendRecords(path, readLines(source, "UTF-8"), false);
}

bool writeTextFile(const QString& path, const QString& text, bool append, QString* errorText)
{
    if (path.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("No file name specified.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | (append ? QIODevice::Append : QIODevice::Truncate))) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    // The line feed is added even when text is empty or already ends in one.
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

QStringList fileContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    return readLines(file, "UTF-8");
}

QStringList extractedFileContent(const QString& path, const QString& tempDir)
{
    QString readPath = path;
    // May change readPath to the converted copy; path keeps naming the user's file.
    const int validated = validateEOLFileFormat(readPath, tempDir);
    if (validated < 0)
        return QStringList();
    QStringList lines;
    {
        QFile file(readPath);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            lines = readLines(file, nullptr);
    }
    // Only a copy made for this call is deleted. After 0, readPath is still the user's own file.
    if (validated == 1)
        QFile::remove(readPath);
    return lines;
}

QStringList extractedListFileContent(const QString& path, const QString& tempDir)
{
    QStringList files;
    // Relative names are resolved against the current directory, not the list's. Names of no
    // existing file are dropped silently; order and duplicates stay.
    for (const QString& line : extractedFileContent(path, tempDir))
        if (QFileInfo(line).isFile())
            files << line;
    return files;
}

int linesInFile(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    char buffer[4096];
    int lines = 0;
    // Starting with a line feed makes an empty file count 0 lines. "a\nb" has one line feed and
    // ends in b, which gives 2.
    char last = '\n';
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        for (size_t i = 0; i < n; ++i)
            if (buffer[i] == '\n')
                ++lines;
        last = buffer[n - 1];
    }
    std::fclose(file);
    return last == '\n' ? lines : lines + 1;
}

void insertFile(FILE* out, const char* path, const char* prefix)
{
    FILE* in = std::fopen(path, "r");
    if (!in)
        return;
    // A line of 600 bytes arrives as 499 bytes and a rest, and the prefix is written before both.
    char piece[500];
    while (std::fgets(piece, sizeof(piece), in)) {
        if (prefix)
            std::fputs(prefix, out);
        std::fputs(piece, out);
    }
    std::fclose(in);
}

int getEOLFileFormat(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QEL::EOLUnreadable;
    char buffer[16384];
    bool first = true;
    bool afterCR = false;
    for (;;) {
        const qint64 n = file.read(buffer, sizeof(buffer));
        if (n < 0)
            return QEL::EOLUnreadable;
        // The end comes up here only while nothing is decided: either the last byte was a carriage
        // return with nothing after it, or the file has no line end, as when it is empty.
        if (n == 0)
            return afterCR ? QEL::EOLCR : QEL::EOLLF;
        const uchar b0 = static_cast<uchar>(buffer[0]);
        // A UTF-16 byte order mark is FE FF or FF FE and can stand only at the start. The scan by
        // single bytes below does not suit such text.
        if (first && n >= 2 && (b0 == 0xFE || b0 == 0xFF)) {
            const uchar b1 = static_cast<uchar>(buffer[1]);
            if (b1 == 0xFE || b1 == 0xFF)
                return QEL::EOLUTF16;
        }
        first = false;
        for (qint64 i = 0; i < n; ++i) {
            // A carriage return is judged by the byte after it, which may be the first of the next
            // read.
            if (afterCR)
                return buffer[i] == '\n' ? QEL::EOLCRLF : QEL::EOLCR;
            if (buffer[i] == '\n')
                return QEL::EOLLF;
            afterCR = buffer[i] == '\r';
        }
    }
}

bool convertEOLFileFormat(const QString& outPath, const QString& inPath, int code)
{
    if (code != QEL::EOLCRLF && code != QEL::EOLLF && code != QEL::EOLCR)
        return false;
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return false;

    if (outPath != inPath) {
        // Never leaves a half-converted output behind.
        RSaveFile out(outPath);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        if (!convertStream(in, out, code)) {
            out.cancelWriting();
            return false;
        }
        return out.commit();
    }

    // In place: the original is replaced only by a complete converted copy.
    const QFileInfo info(inPath);
    // Made beside the original, because rename() cannot move a file to another file system.
    QTemporaryFile out(info.absolutePath() + QStringLiteral("/QELtmp_XXXXXX.dat"));
    if (!out.open())
        return false;
    if (!convertStream(in, out, code) || !out.flush())
        return false;
    in.close();
    out.close();
    // A temporary file is created for its owner alone, so the original's permissions are carried
    // over, with reading and writing by the owner added.
    const QFileDevice::Permissions permissions = info.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    out.setPermissions(permissions);
    // rename() replaces the original in one step where the system allows it.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(inPath).constData()) == 0) {
        out.setAutoRemove(false);
        return true;
    }
    QFile::setPermissions(inPath, permissions);
    // Where rename() did not replace the original, it has to go first, since QFile's rename does
    // not overwrite. If it cannot be removed, it stays and the copy deletes itself.
    if (!QFile::remove(inPath))
        return false;
    out.setAutoRemove(false); // from here on the copy is the only one
    return out.rename(inPath);
}

int validateEOLFileFormat(QString& path, const QString& tempDir)
{
    const int code = getEOLFileFormat(path);
    // UTF-16 passes as readable because QTextStream recognises the byte order mark by itself.
    if (code == QEL::EOLCRLF || code == QEL::EOLLF || code == QEL::EOLUTF16)
        return 0;
    // Files with carriage returns alone need a converted copy; without a tempDir to hold it they
    // count as unreadable.
    if (code != QEL::EOLCR || tempDir.isEmpty())
        return -1;
    QString dir = tempDir;
    ensureFinalFNS(dir);
    const QString copy = uniqueFileName(dir + QStringLiteral("QEL_EOL_%1").arg(QFileInfo(path).fileName()));
    // EOLLF turns the lone carriage returns into carriage return + line feed, which reading in
    // text mode reduces to line feeds. path changes only after the copy is complete.
    if (!convertEOLFileFormat(copy, path, QEL::EOLLF))
        return -1;
    path = copy;
    return 1;
}

bool isReadableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isReadable() && info.size() > 0;
}

bool isWritableDir(const QString& dir)
{
    // Creating a file is the test itself, so it also covers what permission bits do not show, such
    // as a read-only file system. The probe deletes itself on return.
    QTemporaryFile probe(dir + QStringLiteral("/@@tmpfile@@XXXXXX"));
    return probe.open();
}

QString md5Hash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A read error gives no digest, so that the digest of a part never passes for that of the
    // file.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

// The MD5 of the file last hashed, kept while its identity, size and change time (nanoseconds,
// which every write moves) stay the same: an export names its source twice, and hashing a
// large collection's data file takes longer than a hundred thousand station writes.
struct HashedFile
{
    QByteArray path;
    FileStamp stamp;
    QString md5;
};

bool sameFile(const HashedFile& kept, const QByteArray& path, const struct stat& st)
{
    return kept.path == path && kept.stamp.matches(st);
}

QString keptMd5Hash(const QString& path)
{
    static std::mutex mutex;
    // Two entries overwritten in turn, so that two files asked for alternately both stay known.
    static HashedFile kept[2];
    static int next = 0;
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat before;
    // What has no stat or is no regular file is hashed directly and not kept.
    if (::stat(name.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return md5Hash(path);
    {
        // Held for the look-up and later for storing, not while hashing: a long hash does not hold
        // up other threads, though two asking for the same new file may both hash it.
        std::lock_guard<std::mutex> lock(mutex);
        for (const HashedFile& k : kept)
            if (sameFile(k, name, before))
                return k.md5;
    }
    const QString md5 = md5Hash(path);
    struct stat after;
    // A file written while it was read is not kept, nor one changed in the last seconds: change
    // times advance by clock ticks, so a write in the same tick would not show.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // A file changed at second 100 is not kept when the clock reads 101 after hashing, as 102 >
    // 101; from 102 on it can be.
    if (md5.isEmpty() || before.st_ctim.tv_sec + 2 > now.tv_sec || ::stat(name.constData(), &after) != 0
        || after.st_ctim.tv_sec != before.st_ctim.tv_sec
        || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec || after.st_size != before.st_size)
        return md5;
    std::lock_guard<std::mutex> lock(mutex);
    HashedFile& k = kept[next];
    next = (next + 1) % 2;
    k.path = name;
    k.stamp = FileStamp::of(before);
    k.md5 = md5;
    return md5;
}

} // namespace

QString fileSignature(const QString& path)
{
    const QFileInfo info(path);
    return QStringLiteral("last modified: %1 | byte size: %2 | MD5: %3")
        .arg(info.lastModified().toString(Qt::ISODate))
        .arg(info.size())
        .arg(keptMd5Hash(path));
}

QEL::Status qFileError2qelStatus(QFileDevice::FileError error)
{
    // Indexed by the value of Qt's FileError, from NoError = 0 to AbortError = 6, so the order
    // must follow that enum. Later values, such as a time-out, become FileErr.
    static const QEL::Status statuses[] = {QEL::NoErr,   QEL::FileReadErr, QEL::FileWriteErr, QEL::FileErr,
                                           QEL::FileErr, QEL::FileOpenErr, QEL::UserAbort};
    const int i = static_cast<int>(error);
    return i >= 0 && i < int(sizeof(statuses) / sizeof(statuses[0])) ? statuses[i] : QEL::FileErr;
}

bool fMoveBlock(FILE* file, qint64 from, qint64 length, qint64 shift, void* buffer, qint64 bufferSize)
{
    // from < shift would place the target before the start of the file. A length or shift of 0 is
    // refused too, not treated as done.
    if (!file || !buffer || length <= 0 || shift <= 0 || from < shift || bufferSize <= 0)
        return false;
    // Ascending pieces are safe although source and destination overlap: each piece
    // lands before the bytes not yet read.
    for (qint64 done = 0; done < length;) {
        // With from 100, length 10, shift 4 and a buffer of 4, pieces of 4, 4 and 2 bytes land at
        // 96, 100 and 104; the second overwrites only bytes already read.
        const qint64 piece = qMin(bufferSize, length - done);
        const qint64 at = from + done;
        // The seeks are needed even where the position would already fit: C requires one between
        // reading and writing the same stream.
        if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0
            || std::fread(buffer, 1, static_cast<size_t>(piece), file) != static_cast<size_t>(piece)
            || fseeko(file, static_cast<off_t>(at - shift), SEEK_SET) != 0
            || std::fwrite(buffer, 1, static_cast<size_t>(piece), file) != static_cast<size_t>(piece))
            return false;
        done += piece;
    }
    // The file keeps its length, with old bytes left behind the moved block; cutting it is up to
    // the caller.
    return true;
}

QChar columnSeperator(const QString& line, int columns)
{
    static const char separators[] = {'\t', ' ', ',', ';', '/'};
    // The order of the list decides: for 3 columns "a, b, c" gives the blank, found twice, before
    // the comma is tried, and "a b;c;d" gives the semicolon. With columns at 1 or less the tab is
    // returned for every line.
    for (char s : separators)
        if (line.count(QLatin1Char(s)) >= columns - 1)
            return QLatin1Char(s);
    return QChar(0);
}
