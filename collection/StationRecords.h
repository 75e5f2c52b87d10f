#pragma once

#include "util/QEL.h"
#include "util/ByteCursor.h"
#include "util/PositionedFile.h"
#include "util/UnalignedAccess.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstdio>

// The header of a QELCF5 or QELCF6 "metadata" file: the format name, the station count and, in
// QELCF6, the next accession number and the password digest.
struct MetaFileHeader
{
    static constexpr int magicSize = 6;
    static constexpr int digestSize = 20;
    // 10 bytes in QELCF5, 34 with the number and the digest.
    static constexpr int shortSize = magicSize + 4;
    static constexpr int longSize = shortSize + 4 + digestSize;

    int32_t stationCount = 0;
    uint32_t nextAccessionNumber = 0;
    QByteArray digest;

    // Reads a header of headerSize bytes from the stream's position: CollReadErr when the file
    // ends before it, CollFormatUnsupported when it names another format.
    QEL::Status read(FILE* file, const char* magic, int headerSize, bool swapped);
    // The same from the start of the file.
    QEL::Status read(PositionedFile& file, const char* magic, int headerSize, bool swapped);
    // The same from the first available bytes of the file.
    QEL::Status read(const char* bytes, int64_t available, const char* magic, int headerSize, bool swapped);
};

// The fixed fields at the start of a station record; QELCF6 adds the byte counts of the error
// values and of the info-string references.
struct StationRecordHeader
{
    static constexpr int shortSize = 20;
    static constexpr int longSize = 28;

    int64_t dataOffset = 0;
    uint32_t qfByteCount = 0;
    uint32_t valueByteCount = 0;
    int32_t sampleCount = 0;
    uint32_t errorByteCount = 0;
    uint32_t infoRefByteCount = 0;

    // False, fields unchanged, when the bytes end before the fields.
    bool read(ByteCursor& cursor, bool withErrorsAndRefs);
    // The fields of a record that holds them at its start in this machine's byte order.
    static StationRecordHeader fromNative(const char* record, bool withErrorsAndRefs)
    {
        StationRecordHeader header;
        header.dataOffset = loadUnaligned<int64_t>(record);
        header.qfByteCount = loadUnaligned<uint32_t>(record + 8);
        header.valueByteCount = loadUnaligned<uint32_t>(record + 12);
        header.sampleCount = loadUnaligned<int32_t>(record + 16);
        if (withErrorsAndRefs) {
            header.errorByteCount = loadUnaligned<uint32_t>(record + 20);
            header.infoRefByteCount = loadUnaligned<uint32_t>(record + 24);
        }
        return header;
    }
    // The station's data total as it counts it (32 bits, wrapping on damaged counts).
    uint32_t storedBytes() const
    {
        return qfByteCount + valueByteCount + errorByteCount + infoRefByteCount
            + static_cast<uint32_t>(std::max(sampleCount, 0));
    }
    // Bytes of the block the record names, per-sample flags included, counted without wrapping.
    int64_t blockSize() const
    {
        return int64_t(qfByteCount) + valueByteCount + sampleCount + errorByteCount + infoRefByteCount;
    }
};

// Byte size of an open file; -1 when it cannot be told.
int64_t openFileSize(FILE* file);

// Whether n bytes from offset lie within a file of size bytes.
inline bool fitsWithin(int64_t offset, int64_t n, int64_t size)
{
    return offset >= 0 && n >= 0 && offset <= size && n <= size - offset;
}

// Whether a header of headerSize bytes and count records of recordSize bytes fit into a file of
// size bytes; a count read from a file is checked so before anything is sized by it.
inline bool recordsFit(int64_t count, int64_t headerSize, int64_t recordSize, int64_t size)
{
    return count >= 0 && recordSize > 0 && size >= headerSize && count <= (size - headerSize) / recordSize;
}
