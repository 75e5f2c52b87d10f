#pragma once

#include <QObject>

#include <cstdint>

// The vocabulary that the whole collection model shares: result codes, access
// modes, collection formats, missing and largest values of every width.
namespace QEL {
Q_NAMESPACE

// Result code of collection, file, import and export operations; 0 is success.
enum Status {
    NoErr = 0,
    UserAbort = 1,
    EOD = 2,
    CollReadOnly = 3,
    UnknownFileTypeErr = 4,
    NoSuchDirErr = 5,
    DirCreateErr = 6,
    FileOpenErr = 7,
    FileReadErr = 8,
    FileWriteErr = 9,
    FileErr = 10,
    CollOpenErr = 11,
    CollCreateErr = 12,
    CollDelErr = 13,
    CollCopyErr = 14,
    CollFormatUnsupported = 15,
    CollReadErr = 16,
    CollRenameErr = 17,
    CollWriteErr = 18,
    CollNotSorted = 19,
    ImportErr = 20,
    ImportProblems = 21,
    AnalyzeFileErr = 22,
    MacroErr = 23,
    VarNotFound = 24,
    PSPreambleNotFound = 25,
    StatIDOutOfRange = 26,
    InvalidStationData = 27,
    OutOfMemory = 28,
    BadParameter = 29,
    NotImplemented = 30
};
Q_ENUM_NS(Status)

// Bit sets: 1 is reading, 2 is writing.
enum AccessMode { NoAccess = 0, ReadOnly = 1, ReadWrite = 3 };

// Missing values mark absent data of a width; largest values lie above every real one.
// The 32-bit missing value is deliberately not the type minimum.
constexpr int8_t missINT8 = 127;
constexpr int8_t largeINT8 = 127;
constexpr uint8_t missUINT8 = 255;
constexpr uint8_t largeUINT8 = 255;
constexpr int16_t missINT16 = -32768;
constexpr int16_t largeINT16 = 32767;
constexpr uint16_t missUINT16 = 65535;
constexpr uint16_t largeUINT16 = 65535;
constexpr int32_t missINT32 = -2147483646;
constexpr int32_t largeINT32 = 2147483647;
constexpr uint32_t missUINT32 = 4294967295u;
constexpr uint32_t largeUINT32 = 4294967294u;
constexpr int64_t missINT64 = INT64_MIN;
constexpr int64_t largeINT64 = INT64_MAX;
constexpr uint64_t missUINT64 = UINT64_MAX;
constexpr uint64_t largeUINT64 = UINT64_MAX - 1;
constexpr float missFLOAT = -1e10f;
constexpr float largeFLOAT = 1e10f;
constexpr double missDOUBLE = -1e10;
constexpr double largeDOUBLE = 1e10;

// Qt data-stream version of the program's binary stream files (pools, inventory).
constexpr int STREAMVERSION = 10;

// Enumerator name of a meta-enum value, and the value of a trimmed, case-sensitive
// name; dflt is returned for a name that is no enumerator.
template<typename Enum> QString enumName(Enum value);
template<typename Enum> Enum enumValue(const QString& name, Enum dflt);
// The same look-up without a default: false, value unchanged, for a name that is no enumerator.
template<typename Enum> bool lookUpEnum(const QString& name, Enum& value);
} // namespace QEL

// Storage format of a collection; PCollection::formatAsString gives its text form.
enum CollectionFormat { NETCDF = 1, QELGENERIC = 100, QELCF5 = 101, QELCF6 = 102 };

#include <QMetaEnum>

template<typename Enum> QString QEL::enumName(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

template<typename Enum> bool QEL::lookUpEnum(const QString& name, Enum& value)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<Enum>().keyToValue(name.trimmed().toLatin1().constData(), &ok);
    if (ok)
        value = static_cast<Enum>(v);
    return ok;
}

template<typename Enum> Enum QEL::enumValue(const QString& name, Enum dflt)
{
    lookUpEnum(name, dflt);
    return dflt;
}
