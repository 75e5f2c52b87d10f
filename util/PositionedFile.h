#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// A binary file read and written at given offsets. Writes are not buffered: when a write returns, its
// bytes are the system's, so a process that dies after it loses none of them, and writes reach the file
// in the order they were made. Reads that go on where the last one ended are served from one read-ahead
// buffer; any other read goes to the file, so that bytes read again are read again. The caller
// serialises the use of one object.
class PositionedFile
{
public:
    // One part of a gathered write.
    struct Piece
    {
        const void* bytes;
        size_t size;
    };
    // One part of a scattered read.
    struct Destination
    {
        void* bytes;
        size_t size;
    };

    // Bytes read ahead for reads in file order: first the smaller amount, doubled at every further
    // read that goes on past what was read ahead, up to the larger.
    static constexpr size_t firstReadAheadBytes = 4 * 1024;
    static constexpr size_t readAheadBytes = 128 * 1024;

    PositionedFile() = default;
    PositionedFile(const PositionedFile&) = delete;
    PositionedFile& operator=(const PositionedFile&) = delete;
    ~PositionedFile();

    // Opens an existing file for reading, or for reading and writing; it is never created or truncated.
    bool open(const QString& path, bool writable);
    void close();
    bool isOpen() const { return fd >= 0; }
    // -1 when it cannot be told.
    int64_t size() const;

    // False when the file ends before the n bytes (dest then holds an unspecified part of them).
    bool readAt(int64_t offset, void* dest, size_t n);
    // The parts filled one after another from offset, as one read of their bytes together fills them
    // (from what was read ahead, or reading ahead, by the same rule), in one system call where they
    // are few bytes; false as readAt.
    [[gnu::always_inline]] bool readAt(int64_t offset, const Destination* parts, int count)
    {
        // Records and blocks read in file order mostly lie in what was read ahead: served here, inline.
        if (bufferedBytes > 0 && offset >= readEnd && offset >= bufferStart && count > 0 && count <= 4) {
            size_t n = 0;
            bool named = true;
            for (int i = 0; i < count; ++i) {
                n += parts[i].size;
                named &= parts[i].size == 0 || parts[i].bytes != nullptr;
            }
            const int64_t end = offset + static_cast<int64_t>(n);
            if (named && n > 0 && end <= bufferStart + static_cast<int64_t>(bufferedBytes)) {
                const char* from = buffer.data() + (offset - bufferStart);
                for (int i = 0; i < count; ++i) {
                    if (parts[i].size > 0)
                        std::memcpy(parts[i].bytes, from, parts[i].size);
                    from += parts[i].size;
                }
                readEnd = end;
                return true;
            }
        }
        return readAtFile(offset, parts, count);
    }
    // readAt of two parts that both have bytes (a size may be 0), as a station's record and block are read:
    // the usual case of bytes read ahead without the parts' loops.
    [[gnu::always_inline]] bool readTwoAt(int64_t offset, void* first, size_t firstSize, void* second,
                                          size_t secondSize)
    {
        const int64_t end = offset + static_cast<int64_t>(firstSize + secondSize);
        if (bufferedBytes > 0 && offset >= readEnd && offset >= bufferStart && end > offset
            && end <= bufferStart + static_cast<int64_t>(bufferedBytes) && first && second) {
            const char* from = buffer.data() + (offset - bufferStart);
            std::memcpy(first, from, firstSize);
            std::memcpy(second, from + firstSize, secondSize);
            readEnd = end;
            return true;
        }
        const Destination parts[] = {{first, firstSize}, {second, secondSize}};
        return readAtFile(offset, parts, 2);
    }
    bool writeAt(int64_t offset, const void* bytes, size_t n);
    // The pieces one after another from offset, in as few system calls as the system allows.
    bool writeAt(int64_t offset, const Piece* pieces, int count);
    // Moves length bytes at from to from - shift through the caller's buffer, in ascending pieces (each
    // lands before the bytes not yet read); false on a bad argument or a failure, which may leave the
    // block partly moved.
    bool moveBlock(int64_t from, int64_t length, int64_t shift, char* buffer, int64_t bufferSize);
    // Cuts the file to size bytes, or extends it with zeros; what was read ahead of size is dropped.
    bool resize(int64_t size);
    // The system's error code (errno) of the last write, move or resize when it failed; 0 when it succeeded.
    int writeError() const { return lastWriteError; }

private:
    // readAt where the bytes are not all in the read-ahead buffer, or for many parts.
    bool readAtFile(int64_t offset, const Destination* parts, int count);
    bool readFully(int64_t offset, char* dest, size_t n, size_t& got);
    // The bytes at from into the parts, one after another.
    static void scatter(const char* from, const Destination* parts, int count);
    void dropReadAhead() { bufferedBytes = 0; }
    // Drops what was read ahead of a range that is written.
    void overwritten(int64_t offset, size_t n);
    // The system calls of writeAt, its checks made and what was read ahead of the range dropped.
    bool writePieces(int64_t offset, const Piece* pieces, int count);
    // Keeps the system's reason of a failed write; the result passed on.
    bool noteWriteResult(bool written);

    int fd = -1;
    // For the failure injection of tests.
    QString filePath;
    std::vector<char> buffer;
    std::vector<char> gathered;
    int64_t bufferStart = 0;
    size_t bufferedBytes = 0;
    size_t aheadWindow = firstReadAheadBytes;
    // Where the last read ended; -1 before any.
    int64_t readEnd = -1;
    int lastWriteError = 0;
};
