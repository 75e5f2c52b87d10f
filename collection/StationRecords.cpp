#include "collection/StationRecords.h"

#include <sys/stat.h>

#include <cstring>

QEL::Status MetaFileHeader::read(FILE* file, const char* magic, int headerSize, bool swapped)
{
    char bytes[longSize];
    if (!file || headerSize < shortSize || headerSize > longSize)
        return QEL::CollReadErr;
    const size_t got = std::fread(bytes, 1, static_cast<size_t>(headerSize), file);
    ByteCursor cursor(bytes, static_cast<int64_t>(got), swapped);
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
