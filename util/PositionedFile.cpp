#include "util/PositionedFile.h"

#include "util/FileFaults.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Pieces handed to one gathered write; the system takes more, but a station rarely has this many.
constexpr int piecesPerCall = 256;
// Writes of several pieces up to this size are copied into one buffer first.
constexpr size_t gatherBytes = 64 * 1024;
} // namespace

PositionedFile::~PositionedFile()
{
    close();
}

bool PositionedFile::open(const QString& path, bool writable)
{
    close();
    const int descriptor = ::open(QFile::encodeName(path).constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info;
    // A folder or a device where the file belongs is no record file.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    fd = descriptor;
    filePath = path;
    return true;
}

void PositionedFile::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    std::vector<char>().swap(buffer);
    std::vector<char>().swap(gathered);
    bufferStart = 0;
    bufferedBytes = 0;
    readEnd = -1;
}

int64_t PositionedFile::size() const
{
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool PositionedFile::readFully(int64_t offset, char* dest, size_t n, size_t& got)
{
    got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, dest + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            break;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool PositionedFile::readAt(int64_t offset, void* dest, size_t n)
{
    const Destination part {dest, n};
    return readAt(offset, &part, 1);
}

bool PositionedFile::readAtFile(int64_t offset, const Destination* parts, int count)
{
    if (fd < 0 || offset < 0 || count < 0 || (count > 0 && !parts))
        return false;
    size_t n = 0;
    for (int i = 0; i < count; ++i) {
        if (parts[i].size > 0 && !parts[i].bytes)
            return false;
        n += parts[i].size;
    }
    if (n == 0)
        return true;
    const int64_t end = offset + static_cast<int64_t>(n);
    if (bufferedBytes > 0 && offset >= readEnd && offset >= bufferStart
        && end <= bufferStart + static_cast<int64_t>(bufferedBytes)) {
        scatter(buffer.data() + (offset - bufferStart), parts, count);
        readEnd = end;
        return true;
    }
    size_t got = 0;
    if (offset == readEnd && n < readAheadBytes / 2) {
        // Reading on in file order: the bytes after these are read with them, more each time the
        // reader goes on, so that the parts of one record read at random places copy little.
        const size_t window = std::min(readAheadBytes, std::max(aheadWindow, 2 * n));
        aheadWindow = std::min(readAheadBytes, 2 * window);
        if (buffer.size() < readAheadBytes)
            buffer.resize(readAheadBytes);
        bufferStart = offset;
        bufferedBytes = 0;
        if (!readFully(offset, buffer.data(), window, got) || got < n) {
            readEnd = -1;
            return false;
        }
        bufferedBytes = got;
        scatter(buffer.data(), parts, count);
        readEnd = end;
        return true;
    }
    dropReadAhead();
    aheadWindow = firstReadAheadBytes;
    bool read = true;
    if (count == 1) {
        read = readFully(offset, static_cast<char*>(parts[0].bytes), n, got) && got == n;
    } else if (n <= gatherBytes) {
        // A few bytes in several parts cost one system call, not one each.
        if (gathered.size() < gatherBytes)
            gathered.resize(gatherBytes);
        read = readFully(offset, gathered.data(), n, got) && got == n;
        if (read)
            scatter(gathered.data(), parts, count);
    } else {
        int64_t at = offset;
        for (int i = 0; i < count && read; ++i) {
            read = readFully(at, static_cast<char*>(parts[i].bytes), parts[i].size, got) && got == parts[i].size;
            at += static_cast<int64_t>(parts[i].size);
        }
    }
    readEnd = read ? end : -1;
    return read;
}

void PositionedFile::scatter(const char* from, const Destination* parts, int count)
{
    for (int i = 0; i < count; ++i) {
        if (parts[i].size > 0)
            std::memcpy(parts[i].bytes, from, parts[i].size);
        from += parts[i].size;
    }
}

void PositionedFile::overwritten(int64_t offset, size_t n)
{
    if (bufferedBytes > 0 && offset < bufferStart + static_cast<int64_t>(bufferedBytes)
        && offset + static_cast<int64_t>(n) > bufferStart)
        dropReadAhead();
}

bool PositionedFile::resize(int64_t size)
{
    lastWriteError = 0;
    if (fd < 0 || size < 0)
        return false;
    dropReadAhead();
    int result;
    do
        result = ftruncate(fd, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        lastWriteError = errno;
    return result == 0;
}

bool PositionedFile::writeAt(int64_t offset, const void* bytes, size_t n)
{
    const Piece piece {bytes, n};
    return writeAt(offset, &piece, 1);
}

bool PositionedFile::writeAt(int64_t offset, const Piece* pieces, int count)
{
    lastWriteError = 0;
    if (fd < 0 || offset < 0 || count < 0 || (count > 0 && !pieces))
        return false;
    if (fileStepRefused(FileStep::Write, filePath)) {
        lastWriteError = errno;
        return false;
    }
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (pieces[i].size > 0 && !pieces[i].bytes)
            return false;
        total += pieces[i].size;
    }
    overwritten(offset, total);
    // A write the system takes none of without saying why counts as an input/output error.
    errno = 0;
    // Small pieces cost the system more each than their bytes; copied together here, they go as one.
    if (count > 1 && total <= gatherBytes) {
        if (gathered.size() < gatherBytes)
            gathered.resize(gatherBytes);
        char* to = gathered.data();
        for (int i = 0; i < count; ++i) {
            if (pieces[i].size > 0)
                std::memcpy(to, pieces[i].bytes, pieces[i].size);
            to += pieces[i].size;
        }
        const Piece whole {gathered.data(), total};
        return noteWriteResult(writePieces(offset, &whole, 1));
    }
    return noteWriteResult(writePieces(offset, pieces, count));
}

bool PositionedFile::noteWriteResult(bool written)
{
    if (!written)
        lastWriteError = errno != 0 ? errno : EIO;
    return written;
}

bool PositionedFile::writePieces(int64_t offset, const Piece* pieces, int count)
{
    int64_t at = offset;
    if (count == 1) {
        // One part, what a gathered write comes to: without the vector, which the system would copy in and check
        // first, and without the loop over parts.
        const char* bytes = static_cast<const char*>(pieces[0].bytes);
        size_t left = pieces[0].size;
        while (left > 0) {
            const ssize_t r = pwrite(fd, bytes, left, static_cast<off_t>(at));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            bytes += r;
            left -= static_cast<size_t>(r);
            at += r;
        }
        return true;
    }
    int first = 0;
    // Bytes of pieces[first] already written.
    size_t done = 0;
    while (true) {
        while (first < count && pieces[first].size == done) {
            ++first;
            done = 0;
        }
        if (first >= count)
            return true;
        iovec parts[piecesPerCall];
        int k = 0;
        for (int i = first; i < count && k < piecesPerCall; ++i) {
            const size_t skip = i == first ? done : 0;
            if (pieces[i].size == skip)
                continue;
            parts[k].iov_base = const_cast<char*>(static_cast<const char*>(pieces[i].bytes) + skip);
            parts[k].iov_len = pieces[i].size - skip;
            ++k;
        }
        // One part goes without the vector, which the system would copy in and check first.
        const ssize_t r = k == 1 ? pwrite(fd, parts[0].iov_base, parts[0].iov_len, static_cast<off_t>(at))
                                 : pwritev(fd, parts, k, static_cast<off_t>(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        at += r;
        // Past the bytes written, which may end inside a piece.
        size_t left = static_cast<size_t>(r);
        while (left > 0 && first < count) {
            const size_t rest = pieces[first].size - done;
            if (left >= rest) {
                left -= rest;
                ++first;
                done = 0;
            } else {
                done += left;
                left = 0;
            }
        }
    }
}

bool PositionedFile::moveBlock(int64_t from, int64_t length, int64_t shift, char* bytes, int64_t bufferSize)
{
    if (fd < 0 || !bytes || length <= 0 || shift <= 0 || from < shift || bufferSize <= 0)
        return false;
    dropReadAhead();
    readEnd = -1;
    for (int64_t moved = 0; moved < length;) {
        const size_t piece = static_cast<size_t>(std::min(bufferSize, length - moved));
        const int64_t at = from + moved;
        size_t got = 0;
        if (!readFully(at, bytes, piece, got) || got < piece || !writeAt(at - shift, bytes, piece))
            return false;
        moved += static_cast<int64_t>(piece);
    }
    return true;
}
