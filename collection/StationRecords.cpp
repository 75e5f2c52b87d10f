/*
 * Decodes the fixed fields of metadata file headers and station records through a ByteCursor,
 * which is told whether to swap bytes. The stream and positioned overloads only fetch the bytes
 * into a stack buffer; the overload on bytes does the checking for both. Fields are assigned after
 * everything has been read, so a failed read leaves the object as it was.
 */
#include "collection/StationRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

QEL::Status MetaFileHeader::read(FILE* file, const char* magic, int headerSize, bool swapped)
{
    char bytes[longSize];
    if (!file || headerSize < shortSize || headerSize > longSize)
        return QEL::CollReadErr;
    // A short read is passed on rather than refused here: 8 bytes starting with another name still
    // give CollFormatUnsupported, while the right name with too few bytes after it gives
    // CollReadErr.
    const size_t got = std::fread(bytes, 1, static_cast<size_t>(headerSize), file);
    return read(bytes, static_cast<int64_t>(got), magic, headerSize, swapped);
}

QEL::Status MetaFileHeader::read(PositionedFile& file, const char* magic, int headerSize, bool swapped)
{
    char bytes[longSize];
    const int64_t size = file.size();
    if (size < 0 || headerSize < shortSize || headerSize > longSize)
        return QEL::CollReadErr;
    // Limited to the file size, so a short file reaches the same checks as in the stream overload.
    const size_t n = static_cast<size_t>(std::min<int64_t>(headerSize, size));
    if (!file.readAt(0, bytes, n))
        return QEL::CollReadErr;
    return read(bytes, static_cast<int64_t>(n), magic, headerSize, swapped);
}

QEL::Status MetaFileHeader::read(const char* bytes, int64_t available, const char* magic, int headerSize,
                                 bool swapped)
{
    if (!bytes || headerSize < shortSize || headerSize > longSize)
        return QEL::CollReadErr;
    ByteCursor cursor(bytes, std::min<int64_t>(available, headerSize), swapped);
    const char* name = cursor.view(magicSize);
    if (!name)
        return QEL::CollReadErr;
    if (std::memcmp(name, magic, magicSize) != 0)
        return QEL::CollFormatUnsupported;
    int32_t count = 0;
    uint32_t number = 0;
    const char* digestBytes = nullptr;
    cursor.read(count);
    if (headerSize == longSize) {
        cursor.read(number);
        digestBytes = cursor.view(digestSize);
    }
    if (!cursor.ok())
        return QEL::CollReadErr;
    stationCount = count;
    nextAccessionNumber = number;
    // QByteArray copies the bytes, so the digest outlives the caller's buffer. A short header
    // resets number and digest.
    digest = digestBytes ? QByteArray(digestBytes, digestSize) : QByteArray();
    return QEL::NoErr;
}

bool StationRecordHeader::read(ByteCursor& cursor, bool withErrorsAndRefs)
{
    StationRecordHeader h;
    cursor.read(h.dataOffset);
    cursor.read(h.qfByteCount);
    cursor.read(h.valueByteCount);
    cursor.read(h.sampleCount);
    if (withErrorsAndRefs) {
        cursor.read(h.errorByteCount);
        cursor.read(h.infoRefByteCount);
    }
    if (!cursor.ok())
        return false;
    *this = h;
    return true;
}

int64_t openFileSize(FILE* file)
{
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}
