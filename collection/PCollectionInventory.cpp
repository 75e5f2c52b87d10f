#include "collection/PCollectionInventory.h"

#include "collection/PCollection.h"
#include "collection/PCruiseInfo.h"
#include "collection/PStation.h"
#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELStation.h"
#include "collection/StationRecords.h"
#include "util/GeoHelpers.h"
#include "util/ByteCursor.h"
#include "util/Calendar.h"
#include "util/NumericRanges.h"
#include "util/UnalignedAccess.h"
#include "util/VectorBuilds.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <system_error>

namespace {
// The data file starts with its 6-byte format name.
constexpr double dataFileHeaderBytes = 6;
// Station records are read in chunks of about this size while rebuilding, into one buffer.
constexpr int bulkChunkBytes = 1 << 20;
// Where there is more than one chunk, their buffer is a large page's size, which the bulk allocator maps on one: by
// turns the rebuild took less time so than with the buffer on the heap's small pages (256 of them a chunk).
constexpr size_t chunkBufferBytes = size_t(2) << 20;
// A reload's block holds the file from a page's start on, so that each array lies within its page as in the page cache.
constexpr size_t pageBytes = 4096;
// The inventory file: a header of headBytes (tag, version, cruise count, storage and sorting state, the
// accession-number flag, the bytes of each cruise's record place, the label units, then the file's stamp), and each
// piece after a mark of its own, placed on the file's cache lines as the arrays lie in memory; a last mark ends the
// file. The kernel's copy between the page cache and the arrays runs at full speed only when both sides lie alike
// within 32 bytes. The pieces: the station arrays and availability rows, the accession numbers where any station
// has one, the cruise labels' UTF-16 units in one pool in label order, each label's unit count (0xFFFFFFFF for a null
// label), the summary record, and the cruise records one to a place of the header's size, as many bytes as a record
// has in memory: a reload reads the file whole into one block, shows the arrays where they lie there and makes each
// record where its bytes lie. The records come last, so that they are still in the cache when they are made.
constexpr int64_t headBytes = 64;
constexpr int64_t placeBytesAt = 32;
constexpr int64_t labelUnitsAt = 36;
constexpr int64_t stampAt = 40;
constexpr int64_t lineBytes = 64;
// A place is never larger than this, whatever the header says.
constexpr int64_t largestPlace = 1 << 20;
constexpr uint32_t nullLabelLength = 0xFFFFFFFFu;
// The stamp of the file, the piece's number and its element count, before each piece and at the end: a file cut
// short, or with blocks of another file or none where its pieces should be, has marks that do not fit.
constexpr int64_t markBytes = 16;
// Where the bits of an availability row lie within a cache line of the file: where those of a byte array's bit array
// lay on the heap when the file's layout was made, one byte past its 24-byte header. Bulk arrays start on a line.
constexpr int64_t rowPlace = 25;
// A cruise record without its per-variable counts.
constexpr int64_t fixedRecordBytes = 7 * 4 + 6 * 8 + 4;
// Largest magnitudes of date parts whose Gregorian day still fits 32 bits.
constexpr double maxYear = 5e6;
constexpr double maxMonth = 1e3;
constexpr double maxDay = 1e6;

bool within(double v, double limit)
{
    return v >= -limit && v <= limit;
}

bool hasDayNumber(double year, double month, double day)
{
    if (year == QEL::missDOUBLE || month == QEL::missDOUBLE || day == QEL::missDOUBLE)
        return false;
    // Parts beyond these give a day number no 32-bit field holds (NaN fails the tests too).
    return within(year, maxYear) && within(month, maxMonth) && within(day, maxDay);
}

// gregorianDayOf for the stations of a rebuild. A day number is that of its month's day 0 plus the day (for any
// month, the ones past December too), and stations come in runs of few months: the day 0 of the last 64 months
// met is kept, each in the place its year and month give.
class DayNumbers
{
public:
    int32_t operator()(double year, double month, double day)
    {
        if (!hasDayNumber(year, month, day))
            return QEL::missINT32;
        const int y = static_cast<int>(year);
        const int m = static_cast<int>(month);
        Month& known = months[(static_cast<uint32_t>(y) * 12 + static_cast<uint32_t>(m)) % monthCount];
        if (!known.used || known.year != y || known.month != m)
            known = {y, m, gregorianDay(y, m, 0), true};
        // Within the limits above, no part of the sum leaves 32 bits.
        return known.dayZero + static_cast<int32_t>(day);
    }

private:
    static constexpr size_t monthCount = 64;
    struct Month
    {
        int year;
        int month;
        int32_t dayZero;
        bool used;
    };
    Month months[monthCount] = {};
};

// Meta values by mandatory position.
enum MetaPos {
    LonPos = 3,
    LatPos = 4,
    YearPos = 5,
    MonthPos = 6,
    DayPos = 7,
    HourPos = 8,
    MinutePos = 9,
    SecondPos = 10
};

// Moves the pieces in their order through readv or writev from where the file stands; false when the file ends
// first, takes fewer bytes or fails. A short call leaves the rest of a piece for the next.
template<typename Transfer> bool transferPieces(int fd, std::vector<iovec>& pieces, Transfer transfer)
{
    size_t first = 0;
    const auto skipEmpty = [&] {
        while (first < pieces.size() && pieces[first].iov_len == 0)
            ++first;
    };
    skipEmpty();
    while (first < pieces.size()) {
        const int count = static_cast<int>(std::min<size_t>(pieces.size() - first, IOV_MAX));
        const ssize_t moved = transfer(fd, pieces.data() + first, count);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        size_t left = static_cast<size_t>(moved);
        while (left > 0) {
            iovec& piece = pieces[first];
            const size_t taken = std::min(left, piece.iov_len);
            piece.iov_base = static_cast<char*>(piece.iov_base) + taken;
            piece.iov_len -= taken;
            left -= taken;
            if (piece.iov_len == 0)
                ++first;
        }
        skipEmpty();
    }
    return true;
}

bool readPieces(int fd, std::vector<iovec>& pieces)
{
    return transferPieces(fd, pieces, ::readv);
}

bool writePieces(int fd, std::vector<iovec>& pieces)
{
    return transferPieces(fd, pieces, ::writev);
}

// Where each piece of the inventory file starts.
struct FileLayout
{
    struct Piece
    {
        int64_t at;
        int64_t bytes;
        // Bytes from the end of the piece before (or of the header) to this one's start, the mark included.
        int64_t lead;
    };
    std::vector<Piece> pieces;
    // Where the last mark starts, and the file's size.
    int64_t lastMarkAt = 0;
    int64_t size = 0;
};

// What the header gives of the file's size. Every size is held by 64 bits for any header's values.
struct FileShape
{
    int64_t stations;
    int64_t variables;
    bool withAccessionNumbers;
    int64_t cruises;
    int64_t labelUnits;
    int64_t placeBytes;
};

// A record's bytes: the fixed part and a count per variable.
int64_t recordBytesOf(int64_t variables)
{
    return fixedRecordBytes + 4 * variables;
}

// The pieces: the cruise ids, longitudes, latitudes, days, times of day, sample counts, one availability row per
// variable, the accession numbers where any station has one, then the labels, their lengths, the summary record and
// the cruise records.
FileLayout layoutOf(const FileShape& shape)
{
    FileLayout layout;
    int64_t end = headBytes;
    const auto add = [&](int64_t bytes, int64_t place) {
        int64_t at = end + markBytes;
        at += ((place - at) % lineBytes + lineBytes) % lineBytes;
        layout.pieces.push_back({at, bytes, at - end});
        end = at + bytes;
    };
    const int64_t n = shape.stations;
    for (const int64_t size : {4, 4, 4, 4, 2, 4})
        add(size * n, 0);
    for (int64_t i = 0; i < shape.variables; ++i)
        add((n + 7) / 8, rowPlace);
    if (shape.withAccessionNumbers)
        add(4 * n, 0);
    add(2 * shape.labelUnits, 0);
    add(4 * shape.cruises, 0);
    add(recordBytesOf(shape.variables), 0);
    add(shape.cruises * shape.placeBytes, 0);
    layout.lastMarkAt = end;
    layout.size = end + markBytes;
    return layout;
}

void putMark(char* at, uint64_t stamp, uint32_t piece, uint32_t count)
{
    qToLittleEndian(stamp, at);
    qToLittleEndian(piece, at + 8);
    qToLittleEndian(count, at + 12);
}

bool isMark(const char* at, uint64_t stamp, uint32_t piece, uint32_t count)
{
    return qFromLittleEndian<uint64_t>(at) == stamp && qFromLittleEndian<uint32_t>(at + 8) == piece
        && qFromLittleEndian<uint32_t>(at + 12) == count;
}

// The file's stamp: its header but the stamp and the cruises' pieces, mixed eight bytes at a time. The same
// inventory always gets the same stamp and so the same bytes; never 0, which a block of zeros would show.
uint64_t stampOf(const char* head, const std::vector<iovec>& parts)
{
    uint64_t h = 0x243F6A8885A308D3ull;
    const auto mix = [&h](uint64_t w) {
        h ^= w;
        h = (h << 29 | h >> 35) * 0x9E3779B97F4A7C15ull;
    };
    for (int64_t i = 0; i + 8 <= stampAt; i += 8)
        mix(loadUnaligned<uint64_t>(head + i));
    for (const iovec& part : parts) {
        const char* r = static_cast<const char*>(part.iov_base);
        const size_t n = part.iov_len;
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            mix(loadUnaligned<uint64_t>(r + i));
        uint64_t tail = 0;
        if (n > i)
            std::memcpy(&tail, r + i, n - i);
        mix(tail ^ (uint64_t(n) << 8));
    }
    h ^= h >> 31;
    return h != 0 ? h : 1;
}

// A file written whole under a temporary name (none, where the system allows), flushed to disk and then renamed
// into place. The marks and the exact length catch a file cut short or overwritten by another's pieces, not lost
// blocks inside an array: without the flush a power cut after the rename could leave such holes, read as stations.
class InventoryFileWriter
{
public:
    explicit InventoryFileWriter(const QString& path) : target(QFile::encodeName(path))
    {
        const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
#ifdef O_TMPFILE
        fd = ::open(dir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
            return;
#endif
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            name = temporaryName(attempt);
            fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd < 0)
            name.clear();
    }
    InventoryFileWriter(const InventoryFileWriter&) = delete;
    InventoryFileWriter& operator=(const InventoryFileWriter&) = delete;
    ~InventoryFileWriter()
    {
        if (fd >= 0)
            ::close(fd);
        if (!name.isEmpty())
            ::unlink(name.constData());
    }

    bool isOpen() const { return fd >= 0; }
    bool write(std::vector<iovec>& pieces) { return fd >= 0 && writePieces(fd, pieces); }
    // The file takes the path's name, replacing what had it.
    bool commit()
    {
        if (fd < 0)
            return false;
        // On disk before it has a name: a power cut then leaves the old file or this one, never holes.
        const bool flushed = ::fdatasync(fd) == 0;
        if (flushed && name.isEmpty()) {
            // The unnamed file gets a temporary name first: a link cannot replace a file.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            for (int attempt = 0; attempt < 100 && name.isEmpty(); ++attempt) {
                QByteArray candidate = temporaryName(attempt);
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0)
                    name = candidate;
                else if (errno != EEXIST)
                    break;
            }
        }
        const int closed = ::close(fd);
        fd = -1;
        if (!flushed)
            return false;
        if (name.isEmpty() || closed != 0 || ::rename(name.constData(), target.constData()) != 0)
            return false;
        name.clear();
        return true;
    }

private:
    // Drawn where the writer is made: the commit may run on another thread, even while the program ends.
    QByteArray temporaryName(int attempt) const
    {
        return target + '.' + QByteArray::number(seed + static_cast<quint64>(attempt), 36);
    }

    QByteArray target;
    QByteArray name;
    int fd = -1;
    quint64 seed = QRandomGenerator::global()->generate64();
};

// The flushes and renames of the files that loads write run on a thread of their own, so that an open does not wait
// for the disk; one at a time, so that two files for one path come into place in the order they were written.
class LaterCommits
{
public:
    LaterCommits() = default;
    LaterCommits(const LaterCommits&) = delete;
    LaterCommits& operator=(const LaterCommits&) = delete;
    // The last one's thread is joined when the program ends, by the future's destruction.

    void start(const std::shared_ptr<InventoryFileWriter>& file)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (pending.valid())
            pending.wait();
        try {
            pending = std::async(std::launch::async, [file] {
                          if (PCollectionInventory::beforeLaterCommit)
                              PCollectionInventory::beforeLaterCommit();
                          file->commit();
                      }).share();
            waiting.store(true, std::memory_order_release);
        } catch (const std::system_error&) {
            // No thread to be had: the file goes in place now.
            pending = {};
            file->commit();
        }
    }

    void finish()
    {
        if (!waiting.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        if (pending.valid())
            pending.wait();
        pending = {};
        waiting.store(false, std::memory_order_release);
    }

private:
    std::mutex mutex;
    std::shared_future<void> pending;
    std::atomic<bool> waiting {false};
};

LaterCommits& laterCommits()
{
    static LaterCommits commits;
    return commits;
}

// The least and largest of n ids, widening lo and hi, in plain steps without an early exit that the compiler runs
// on vectors.
inline void widenRangeLoop(const int32_t* __restrict ids, size_t n, int32_t& lo, int32_t& hi)
{
    int32_t least = lo;
    int32_t largest = hi;
    for (size_t i = 0; i < n; ++i) {
        least = std::min(least, ids[i]);
        largest = std::max(largest, ids[i]);
    }
    lo = least;
    hi = largest;
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD void widenRangeAvx2(const int32_t* ids, size_t n, int32_t& lo, int32_t& hi)
{
    widenRangeLoop(ids, n, lo, hi);
}
#endif

// A reload looks at a million ids or more: the wider build takes half the steps.
void widenRange(const int32_t* ids, size_t n, int32_t& lo, int32_t& hi)
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return widenRangeAvx2(ids, n, lo, hi);
#endif
    widenRangeLoop(ids, n, lo, hi);
}

// Words and counts are of different types, so that the compiler knows the stores leave the counts alone and runs
// the loop on vectors.
void gatherBits(uint64_t* words, const int32_t* counts, int n, int shift)
{
    for (int i = 0; i < n; ++i)
        words[i] |= static_cast<uint64_t>(counts[i] >= 1) << shift;
}

// Copies n counts as they lie and tells whether one is negative, in one pass: a second loop over a copy made by
// memcpy would wait on the copy's stores.
bool copyCounts(int32_t* __restrict dest, const char* __restrict src, int n)
{
    uint32_t signs = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t c = loadUnaligned<int32_t>(src + 4 * static_cast<size_t>(i));
        dest[i] = c;
        signs |= static_cast<uint32_t>(c);
    }
    return (signs >> 31) != 0;
}

// The usual types of a record's position, date and time fields, decoded where they lie as their decoders give
// them: one test of a kind known for the whole rebuild instead of a call per field.
enum class FieldKind : uint8_t { Absent, Float, Double, Short, Integer };

FieldKind fieldKindOf(QELVariable::ValueType type)
{
    switch (type) {
    case QELVariable::FLOAT:
        return FieldKind::Float;
    case QELVariable::DOUBLE:
        return FieldKind::Double;
    case QELVariable::SHORT:
        return FieldKind::Short;
    case QELVariable::INTEGER:
        return FieldKind::Integer;
    default:
        return FieldKind::Absent;
    }
}

inline double fieldValue(const char* p, FieldKind kind)
{
    if (kind == FieldKind::Float)
        return static_cast<double>(loadUnaligned<float>(p));
    if (kind == FieldKind::Short) {
        const int16_t v = loadUnaligned<int16_t>(p);
        return v == QEL::missINT16 ? QEL::missDOUBLE : v;
    }
    if (kind == FieldKind::Integer) {
        const int32_t v = loadUnaligned<int32_t>(p);
        return v == QEL::missINT32 ? QEL::missDOUBLE : v;
    }
    if (kind == FieldKind::Double)
        return loadUnaligned<double>(p);
    return QEL::missDOUBLE;
}

// The n counts where they lie added to the sums and gathered into the words as bit shift, in one pass; returns
// their bits or-ed together, 0 above bit 23 when every count is 0 .. 2^24 - 1. dropCounts takes them back.
uint32_t takeCounts(uint32_t* __restrict sums, uint64_t* __restrict words, const char* __restrict src, int n,
                    int shift)
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t c = loadUnaligned<int32_t>(src + 4 * static_cast<size_t>(i));
        bits |= static_cast<uint32_t>(c);
        sums[i] += static_cast<uint32_t>(c);
        words[i] |= static_cast<uint64_t>(c >= 1) << shift;
    }
    return bits;
}

void dropCounts(uint32_t* __restrict sums, uint64_t* __restrict words, const char* __restrict src, int n, int shift)
{
    for (int i = 0; i < n; ++i) {
        sums[i] -= loadUnaligned<uint32_t>(src + 4 * static_cast<size_t>(i));
        words[i] &= ~(uint64_t(1) << shift);
    }
}

// A piece of little-endian raw integers: the array as it lies on a little-endian machine, a copy otherwise.
template<typename T> iovec littleEndianPiece(const BulkArray<T>& v, std::vector<std::vector<char>>& copies)
{
    const size_t bytes = v.size() * sizeof(T);
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return iovec {const_cast<T*>(v.data()), bytes};
    copies.emplace_back(bytes);
    qToLittleEndian<T>(v.data(), static_cast<qsizetype>(v.size()), copies.back().data());
    return iovec {copies.back().data(), bytes};
}

// Entry s moves to the end, the entries behind it one place forward.
template<typename T> void moveToEnd(BulkArray<T>& v, size_t s)
{
    if (s < v.size())
        std::rotate(v.begin() + static_cast<std::ptrdiff_t>(s), v.begin() + static_cast<std::ptrdiff_t>(s) + 1,
                    v.end());
}

void moveToEnd(AvailabilityRow& bits, int s)
{
    const int n = bits.size();
    if (s < 0 || s >= n)
        return;
    const bool moved = bits.testBit(s);
    for (int t = s; t < n - 1; ++t)
        bits.setBit(t, bits.testBit(t + 1));
    bits.setBit(n - 1, moved);
}

// A file's modification time in milliseconds, as file times compare.
int64_t modifiedMs(const struct stat& info)
{
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// Counted wide: the ids of a record read from a file may lie anywhere.
double span(const QELCruiseInfo* info)
{
    return info->stationCount() > 0 ? double(info->maxStationID()) - info->minStationID() + 1 : 0;
}
} // namespace

PCollectionInventory::PCollectionInventory(QELCollection* collection, QELCollectionInventory* owner)
    : collection(collection), owner(owner)
{
}

PCollectionInventory::~PCollectionInventory()
{
    if (modified && collection)
        write(collection->inventoryFilePath());
    clear();
}

void PCollectionInventory::finishFileWrites()
{
    laterCommits().finish();
}

void PCollectionInventory::clear()
{
    // Whoever clears may remove the file next: a rename still to come would bring it back.
    finishFileWrites();
    cruiseMap.clear();
    summaryCruiseInfo.reset();
    decltype(accessionNumberData)().swap(accessionNumberData);
    decltype(availabilityData)().swap(availabilityData);
    decltype(cruiseIdData)().swap(cruiseIdData);
    decltype(latitudeData)().swap(latitudeData);
    decltype(longitudeData)().swap(longitudeData);
    decltype(gregorianDayData)().swap(gregorianDayData);
    decltype(dayTimeData)().swap(dayTimeData);
    decltype(sampleCountData)().swap(sampleCountData);
    // After the records and arrays that lie in it.
    decltype(fileBlock)().swap(fileBlock);
    cruiseValidFlagData.reset();
    validFlagCount = 0;
    nHeld = vHeld = 0;
    modified = loaded = cruiseValidityComputed = false;
    storageState = sortingState = 1.0;
    maxCruiseId = -1;
    dataFileSize = 0;
}

bool PCollectionInventory::allocateArrays(int n, int v, bool filled)
{
    clear();
    if (n < 0 || v < 0)
        return false;
    const size_t count = static_cast<size_t>(n);
    try {
        if (filled) {
            cruiseIdData.assign(count, 0);
            longitudeData.assign(count, missLongitude);
            latitudeData.assign(count, QEL::missINT32);
            gregorianDayData.assign(count, QEL::missINT32);
            dayTimeData.assign(count, missDayTime);
            sampleCountData.assign(count, 0);
        } else {
            cruiseIdData.resize(count);
            longitudeData.resize(count);
            latitudeData.resize(count);
            gregorianDayData.resize(count);
            dayTimeData.resize(count);
            sampleCountData.resize(count);
        }
        // Bits about to be written whole are only made.
        availabilityData.resize(static_cast<size_t>(v));
        for (AvailabilityRow& row : availabilityData)
            if (filled)
                row.fill(false, n);
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    nHeld = n;
    vHeld = v;
    summaryCruiseInfo.reset(new QELCruiseInfo(owner));
    return true;
}

QELCruiseInfo* PCollectionInventory::newCruiseInfo(const QString& label, QELStation* station, int cruiseId, int s)
{
    QELCruiseInfo* info = cruiseMap.emplace(label, owner);
    info->implementation()->cruiseID = cruiseId;
    info->implementation()->addStation(station, s);
    return info;
}

void PCollectionInventory::addStation(QELStation* station)
{
    if (!station)
        return;
    const QString label = cruiseLabelOf(station);
    QELCruiseInfo* info = cruiseMap.value(label);
    if (info)
        info->implementation()->addStation(station);
    else
        info = newCruiseInfo(label, station, ++maxCruiseId, station->stationID());
    if (holds(station->stationID()))
        cruiseIdData[static_cast<size_t>(station->stationID())] = info->cruiseID();
    modified = true;
}

QELCruiseInfo* PCollectionInventory::cruiseFor(const QString& label)
{
    bool made = false;
    QELCruiseInfo* info = cruiseMap.findOrEmplace(label, owner, made);
    if (made)
        info->implementation()->cruiseID = ++maxCruiseId;
    return info;
}

int PCollectionInventory::addCruise(const QString& label, QELCruiseInfo* info)
{
    if (!info)
        return -1;
    cruiseMap.insert(label, info);
    if (summaryCruiseInfo)
        summaryCruiseInfo->implementation()->addCruise(info->implementation());
    maxCruiseId = std::max(maxCruiseId, static_cast<int32_t>(info->cruiseID()));
    return info->cruiseID();
}

void PCollectionInventory::setPosition(int s, double lon, double lat)
{
    const size_t i = static_cast<size_t>(s);
    // A position is kept only whole, as the cruise domains take it; one that no shift makes valid
    // (from a damaged record) has no place in the arrays' units either.
    if (!isUsablePosition(lon, lat)) {
        longitudeData[i] = missLongitude;
        latitudeData[i] = QEL::missINT32;
        return;
    }
    storeUsablePosition(s, lon, lat);
}

bool PCollectionInventory::isUsableOutOfRange(double& lon, double& lat)
{
    if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
        return false;
    validateCoordinates(lon, lat);
    return isValidLonLatPosition(lon, lat);
}

double PCollectionInventory::longitude(int s) const
{
    const uint32_t v = longitudeData[static_cast<size_t>(s)];
    return v == missLongitude ? QEL::missDOUBLE : v / positionUnits;
}

double PCollectionInventory::latitude(int s) const
{
    const int32_t v = latitudeData[static_cast<size_t>(s)];
    return v == QEL::missINT32 ? QEL::missDOUBLE : v / positionUnits;
}

int16_t PCollectionInventory::dayTimeOf(const QELStation* station)
{
    return dayTimeOf(station->metaValue(HourPos), station->metaValue(MinutePos), station->metaValue(SecondPos));
}

namespace {
// Inlined into the rebuild's loop of records.
Q_ALWAYS_INLINE int16_t dayTimeFrom(double hour, double minute, double second)
{
    using Inventory = PCollectionInventory;
    if (hour == QEL::missDOUBLE || minute == QEL::missDOUBLE)
        return Inventory::missDayTime;
    const double whole = minute * 10 + hour * 600;
    const double part = second != QEL::missDOUBLE ? second * 0.166667 : 0;
    // Parts of sane size are truncated by the conversion to integers, which is what std::trunc gives them.
    if (whole > -1e9 && whole < 1e9 && part > -1e9 && part < 1e9) {
        const int64_t t = static_cast<int64_t>(whole) + static_cast<int64_t>(part);
        return t > Inventory::missDayTime && t <= std::numeric_limits<int16_t>::max() ? static_cast<int16_t>(t)
                                                                                      : Inventory::missDayTime;
    }
    double t = std::trunc(whole);
    if (second != QEL::missDOUBLE)
        t += std::trunc(part);
    // Only a time of day that the 16-bit field can hold is kept; absurd parts give none.
    if (!(t > Inventory::missDayTime && t <= std::numeric_limits<int16_t>::max()))
        return Inventory::missDayTime;
    return static_cast<int16_t>(t);
}
} // namespace

int16_t PCollectionInventory::dayTimeOf(double hour, double minute, double second)
{
    return dayTimeFrom(hour, minute, second);
}

int32_t PCollectionInventory::gregorianDayOf(const QELStation* station)
{
    return gregorianDayOf(station->metaValue(YearPos), station->metaValue(MonthPos), station->metaValue(DayPos));
}

int32_t PCollectionInventory::gregorianDayOf(double year, double month, double day)
{
    if (!hasDayNumber(year, month, day))
        return QEL::missINT32;
    return gregorianDay(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
}

QString PCollectionInventory::cruiseLabelOf(const QELStation* station)
{
    return station->metaStringValue(0);
}

int PCollectionInventory::load(const std::function<void()>& callback)
{
    if (loaded)
        return cruiseCount();
    if (!collection)
        return 0;
    const QString path = collection->inventoryFilePath();
    if (read(path) > 0)
        return cruiseCount();
    if (!rebuild(callback)) {
        clear();
        return 0;
    }
    // The user waits for the inventory, not for the disk.
    write(path, Commit::Later);
    loaded = true;
    return cruiseCount();
}

bool PCollectionInventory::rebuild(const std::function<void()>& callback)
{
    const int n = collection->stationCount();
    // Not filled first: each station's entries are written once below, the missing ones for a station whose
    // record cannot be read.
    if (!allocateArrays(n, collection->dataVarCount(), false))
        return false;
    const auto setMissing = [this](int s) {
        const size_t i = static_cast<size_t>(s);
        if (!accessionNumberData.empty())
            accessionNumberData[i] = noAccessionNumber;
        cruiseIdData[i] = 0;
        longitudeData[i] = missLongitude;
        latitudeData[i] = QEL::missINT32;
        gregorianDayData[i] = QEL::missINT32;
        dayTimeData[i] = missDayTime;
        sampleCountData[i] = 0;
    };
    QELStation station(collection, 1000);
    const PStation* stored = station.implementation();
    PCollection* storage = collection->collection();
    const double fileSize = static_cast<double>(collection->sizeOfDataFile());
    double total = dataFileHeaderBytes;
    // The counts come from each record in one step, and stations of one cruise mostly follow each other: the
    // cruise of the last station is taken again while the stored bytes of the label repeat.
    std::vector<int> ids(static_cast<size_t>(vHeld));
    for (int i = 0; i < vHeld; ++i) {
        const QELVariable* v = collection->dataVar(i);
        ids[static_cast<size_t>(i)] = v ? v->varID() : std::numeric_limits<int>::min();
    }
    std::vector<int32_t> counts(static_cast<size_t>(vHeld));
    // In the usual layout the counts are copied as they lie, and asked for in full only when one is missing.
    bool storedOrder = true;
    for (int i = 0; i < vHeld; ++i)
        storedOrder = storedOrder && ids[static_cast<size_t>(i)] == i;
    const int countsOffset = storedOrder ? stored->storedCountsOffset(vHeld) : -1;
    const auto countsOf = [&](const char* image) {
        int32_t* const c = counts.data();
        if (countsOffset < 0) {
            stored->dataCountsIn(image, ids.data(), vHeld, c);
            return;
        }
        if (copyCounts(c, image + countsOffset, vHeld))
            stored->dataCountsIn(image, ids.data(), vHeld, c);
    };
    // Labels of pooled text are a few bytes, kept without an allocation per cruise.
    std::string lastLabelBytes;
    QELCruiseInfo* lastInfo = nullptr;
    // The meta fields are looked up once.
    PStation::MetaField fields[PStation::mandatoryCount];
    for (int id = 0; id < PStation::mandatoryCount; ++id)
        fields[id] = stored->mandatoryMetaField(id);
    // As mandatoryValue reads them, with each field's decoder chosen once: a field that gives no number (absent,
    // pooled text) decodes as missing without a test per station.
    DataValues::ToDouble decoders[PStation::mandatoryCount];
    int offsets[PStation::mandatoryCount];
    bool numeric[PStation::mandatoryCount];
    for (int id = 0; id < PStation::mandatoryCount; ++id) {
        const PStation::MetaField& f = fields[id];
        numeric[id] = f.offset >= 0 && f.type != QELVariable::INDEXED_TEXT && f.toDouble;
        decoders[id] = numeric[id] ? f.toDouble : DataValues::toDoubleFunction(QELVariable::UNKNOWN);
        offsets[id] = numeric[id] ? f.offset : 0;
    }
    const auto value = [&](const char* image, int id) { return decoders[id](image + offsets[id], fields[id].size); };
    // The position, date and time of a record, as value gives them.
    struct MetaRow
    {
        double longitude, latitude, year, month, day, hour, minute, second;
    };
    const auto rowOf = [&](const char* image) {
        return MetaRow {value(image, LonPos),  value(image, LatPos),  value(image, YearPos),   value(image, MonthPos),
                        value(image, DayPos),  value(image, HourPos), value(image, MinutePos), value(image, SecondPos)};
    };
    // Gathered straight into the rows: every station comes once, so a bit is only ever set.
    const size_t bitBytes = (static_cast<size_t>(n) + 7) / 8;
    std::vector<uint8_t*> availableRows(static_cast<size_t>(vHeld));
    for (size_t i = 0; i < availableRows.size(); ++i) {
        AvailabilityRow& row = availabilityData[i];
        row.fill(false, n, static_cast<size_t>(rowPlace));
        availableRows[i] = n > 0 ? row.bits() : nullptr;
    }
    // The bits of 64 stations in a row are gathered per variable in one word before they go to the rows, byte by
    // byte in the rows' order (station 8 j + k is bit k of byte j).
    constexpr size_t noWord = std::numeric_limits<size_t>::max();
    std::vector<uint64_t> pending(static_cast<size_t>(vHeld), 0);
    size_t pendingWord = noWord;
    const auto flushPending = [&] {
        if (pendingWord == noWord)
            return;
        const size_t first = pendingWord * 8;
        const size_t bytes = std::min<size_t>(8, bitBytes - first);
        for (size_t i = 0; i < pending.size(); ++i) {
            uint8_t* row = availableRows[i] + first;
            const uint64_t bits = pending[i];
            if (bytes == 8) {
                // Byte b of the row is bits 8 b .. 8 b + 7 of the word: its little-endian bytes.
                char* word = reinterpret_cast<char*>(row);
                storeUnaligned<uint64_t>(word, loadUnaligned<uint64_t>(word) | qToLittleEndian(bits));
                continue;
            }
            for (size_t b = 0; b < bytes; ++b)
                row[b] |= static_cast<uint8_t>(bits >> (8 * b));
        }
        std::fill(pending.begin(), pending.end(), 0);
        pendingWord = noWord;
    };
    DayNumbers dayNumbers;
    // One station from its record image, laid out as the work station's meta data.
    const auto addRecord = [&](int s, const char* image, int32_t samples, uint32_t bytes, const MetaRow& meta) {
        total += bytes;
        countsOf(image);
        const double lon = meta.longitude;
        const PCruiseInfo::StationSummary summary {
            PStation::accessionNumberFrom(image, fields[QELVariable::ACCESSIONNUMBERID]),
            dayNumbers(meta.year, meta.month, meta.day),
            dayTimeOf(meta.hour, meta.minute, meta.second),
            lon < 0 && lon != QEL::missDOUBLE ? lon + 360 : lon,
            meta.latitude,
            samples,
            counts.data()};
        const PStation::MetaField& labelField = fields[0];
        const char* labelBytes = labelField.offset >= 0 && labelField.size > 0 ? image + labelField.offset : nullptr;
        const int length = labelBytes ? labelField.size : 0;
        const bool sameCruise = lastInfo && labelBytes && static_cast<size_t>(length) == lastLabelBytes.size()
            && sameBytes(labelBytes, lastLabelBytes.data(), static_cast<size_t>(length));
        QELCruiseInfo* info = sameCruise ? lastInfo : cruiseFor(stored->metaStringValueIn(image, 0));
        info->implementation()->addStation(summary, s, false);
        if (holds(s)) {
            cruiseIdData[static_cast<size_t>(s)] = info->cruiseID();
            const size_t word = static_cast<size_t>(s) >> 6;
            if (word != pendingWord) {
                flushPending();
                pendingWord = word;
            }
            gatherBits(pending.data(), counts.data(), vHeld, s & 63);
        }
        modified = true;
        lastInfo = info;
        if (!sameCruise) {
            if (labelBytes)
                lastLabelBytes.assign(labelBytes, static_cast<size_t>(length));
            else
                lastInfo = nullptr;
        }
    };
    // A station read on its own, as the records that cannot be read in bulk are.
    const auto addStationRead = [&](int s) {
        if (station.readMetaData(s) == QEL::NoErr)
            addRecord(s, stored->metaDataPtr(), station.sampleCount(), station.dataTotalByteSize(),
                      rowOf(stored->metaDataPtr()));
    };

    // Records taken in chunks of about a MiB and decoded where they lie; a chunk that cannot be read
    // whole goes station by station, so that every readable record still counts.
    const int recordSize = storage && stored->metaDataPtr() ? storage->bulkRecordSize() : 0;
    const int chunkRecords = recordSize > 0 ? std::max(1, bulkChunkBytes / recordSize) : 0;
    const size_t chunkBytes = static_cast<size_t>(chunkRecords) * static_cast<size_t>(recordSize);
    BulkVector<char> chunk;
    // A chunk's positions, dates and times are decoded a field at a time, each in one loop of its type.
    constexpr int rowFields = SecondPos - LonPos + 1;
    std::vector<double> columns[rowFields];
    for (std::vector<double>& column : columns)
        column.resize(static_cast<size_t>(chunkRecords));
    const auto decodeColumns = [&](const char* records, int k) {
        for (int id = LonPos; id <= SecondPos; ++id) {
            const PStation::MetaField& f = fields[id];
            DataValues::doublesFromRecords(columns[id - LonPos].data(), numeric[id] ? records + f.offset : nullptr,
                                           static_cast<size_t>(recordSize), f.type, f.size, k);
        }
    };
    // The usual layout (positions, dates and times of the usual types, the counts as they lie, a label of stored
    // bytes) takes one pass per record with the tests of the general path folded in, and the stations that follow
    // each other in one cruise are added to its record once per run. A record the pass cannot take whole (samples
    // or counts below 0, counts of 2^24 or more) ends the run and takes the general path; one whose header cannot
    // be read gives missing entries, as there.
    FieldKind kinds[rowFields];
    int rowOffsets[rowFields];
    bool usualLayout = countsOffset >= 0 && nHeld >= n && fields[0].offset >= 0 && fields[0].size > 0;
    for (int id = LonPos; id <= SecondPos; ++id) {
        const PStation::MetaField& f = fields[id];
        kinds[id - LonPos] = numeric[id] ? fieldKindOf(f.type) : FieldKind::Absent;
        rowOffsets[id - LonPos] = offsets[id];
        usualLayout = usualLayout && (!numeric[id] || kinds[id - LonPos] != FieldKind::Absent);
    }
    const PStation::MetaField accessionField = fields[QELVariable::ACCESSIONNUMBERID];
    // Counts below 2^24 sum into 32 bits for 256 stations.
    constexpr int64_t runLimit = 256;
    std::vector<uint32_t> runCounts(static_cast<size_t>(vHeld), 0);
    PCruiseInfo::StationRun run;
    run.counts = runCounts.data();
    PCruiseInfo* runInfo = nullptr;
    const auto endRun = [&] {
        if (runInfo && run.stations > 0)
            runInfo->addRun(run);
        run = PCruiseInfo::StationRun();
        run.counts = runCounts.data();
        runInfo = nullptr;
        std::fill(runCounts.begin(), runCounts.end(), 0);
    };
    // Dates and times all of whole-number types or absent, on a little-endian machine: each read as the 4 bytes
    // where it lies (a missing word for an absent one), its own width kept by a shift, without a branch.
    static const int32_t missingWord = QEL::missINT32;
    constexpr int dateFields = rowFields - 2;
    int dateShifts[dateFields];
    int32_t dateMarkers[dateFields];
    bool wholeDates = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    for (int f = 0; f < dateFields; ++f) {
        const FieldKind kind = kinds[f + 2];
        dateShifts[f] = kind == FieldKind::Short ? 16 : 0;
        dateMarkers[f] = kind == FieldKind::Short ? QEL::missINT16 : QEL::missINT32;
        wholeDates = wholeDates
            && (kind == FieldKind::Absent
                || ((kind == FieldKind::Short || kind == FieldKind::Integer) && rowOffsets[f + 2] + 4 <= recordSize));
    }
    bool longHeaders = false;
    const bool nativeHeaders = storage->bulkRecordHeaderIsNative(longHeaders);
    const auto addChunkAs = [&](auto positionKind, auto wholeDateKinds, const char* records, int first, int k) {
        constexpr FieldKind positions = decltype(positionKind)::value;
        constexpr bool whole = decltype(wholeDateKinds)::value;
        const int labelOffset = fields[0].offset;
        const int labelLength = fields[0].size;
        // The layout in values of the loop's own, which it keeps in registers: the captured ones it loaded again after
        // every store into the arrays, which might have changed them.
        const size_t recordBytes = static_cast<size_t>(recordSize);
        const bool inPlaceHeaders = nativeHeaders;
        const bool withErrorsAndRefs = longHeaders;
        const int countsAt = countsOffset;
        const int vars = vHeld;
        FieldKind kind[rowFields];
        int at[rowFields];
        int shift[dateFields];
        int32_t marker[dateFields];
        std::copy(kinds, kinds + rowFields, kind);
        std::copy(rowOffsets, rowOffsets + rowFields, at);
        std::copy(dateShifts, dateShifts + dateFields, shift);
        std::copy(dateMarkers, dateMarkers + dateFields, marker);
        // The same additions in the same order as to total itself.
        double sum = total;
        for (int r = 0; r < k; ++r) {
            const char* record = records + static_cast<size_t>(r) * recordBytes;
            const int s = first + r;
            const size_t i = static_cast<size_t>(s);
            if (callback && s % progressStep == 0)
                callback();
            StationRecordHeader header;
            if (inPlaceHeaders) {
                header = StationRecordHeader::fromNative(record, withErrorsAndRefs);
            } else if (!storage->bulkRecordHeader(record, header)) {
                setMissing(s);
                continue;
            }
            const char* labelBytes = record + labelOffset;
            const bool sameCruise = lastInfo && static_cast<size_t>(labelLength) == lastLabelBytes.size()
                && sameBytes(labelBytes, lastLabelBytes.data(), static_cast<size_t>(labelLength));
            if (!sameCruise || run.stations == runLimit)
                endRun();
            const size_t word = i >> 6;
            if (word != pendingWord) {
                flushPending();
                pendingWord = word;
            }
            const char* countBytes = record + countsAt;
            const uint32_t bits = takeCounts(runCounts.data(), pending.data(), countBytes, vars, s & 63);
            if ((bits >> 24) != 0 || header.sampleCount < 0) {
                dropCounts(runCounts.data(), pending.data(), countBytes, vars, s & 63);
                endRun();
                setMissing(s);
                total = sum;
                addRecord(s, record, header.sampleCount, header.storedBytes(), rowOf(record));
                sum = total;
                continue;
            }
            sum += header.storedBytes();
            double row[rowFields];
            if constexpr (positions == FieldKind::Float) {
                row[0] = static_cast<double>(loadUnaligned<float>(record + at[0]));
                row[1] = static_cast<double>(loadUnaligned<float>(record + at[1]));
            } else if constexpr (positions == FieldKind::Double) {
                row[0] = loadUnaligned<double>(record + at[0]);
                row[1] = loadUnaligned<double>(record + at[1]);
            } else {
                row[0] = fieldValue(record + at[0], kind[0]);
                row[1] = fieldValue(record + at[1], kind[1]);
            }
            for (int f = 0; f < dateFields; ++f) {
                if constexpr (whole) {
                    const char* field = kind[f + 2] == FieldKind::Absent
                        ? reinterpret_cast<const char*>(&missingWord)
                        : record + at[f + 2];
                    const int32_t v = static_cast<int32_t>(loadUnaligned<uint32_t>(field) << shift[f]) >> shift[f];
                    row[f + 2] = v == marker[f] ? QEL::missDOUBLE : static_cast<double>(v);
                } else {
                    row[f + 2] = fieldValue(record + at[f + 2], kind[f + 2]);
                }
            }
            QELCruiseInfo* info = lastInfo;
            if (!sameCruise) {
                info = cruiseFor(stored->metaStringValueIn(record, 0));
                lastInfo = info;
                lastLabelBytes.assign(labelBytes, static_cast<size_t>(labelLength));
            }
            PCruiseInfo* cruise = info->implementation();
            if (runInfo != cruise) {
                runInfo = cruise;
                run.first = s;
            }
            run.last = s;
            ++run.stations;
            run.samples += header.sampleCount;

            cruiseIdData[i] = cruise->cruiseID;
            const uint32_t accession = accessionField.offset < 0
                ? static_cast<uint32_t>(noAccessionNumber)
                : PStation::accessionNumberFrom(record, accessionField);
            if (!accessionNumberData.empty())
                accessionNumberData[i] = accession;
            else if (accession != noAccessionNumber)
                setAccessionNumber(s, accession);

            const int32_t g = dayNumbers(row[YearPos - LonPos], row[MonthPos - LonPos], row[DayPos - LonPos]);
            gregorianDayData[i] = g;
            if (g != QEL::missINT32) {
                run.minDay = std::min(run.minDay, g);
                run.maxDay = std::max(run.maxDay, g);
            }
            dayTimeData[i] = dayTimeFrom(row[HourPos - LonPos], row[MinutePos - LonPos], row[SecondPos - LonPos]);
            sampleCountData[i] = header.sampleCount;

            double lon = row[0];
            double lat = row[1];
            if (lon < 0 && lon != QEL::missDOUBLE)
                lon += 360;
            if (lat >= -90 && lat <= 90 && lon >= 0 && lon <= 360) {
                if (lon < 180) {
                    run.lowWest = std::min(run.lowWest, lon);
                    run.lowEast = std::max(run.lowEast, lon);
                } else {
                    run.highWest = std::min(run.highWest, lon);
                    run.highEast = std::max(run.highEast, lon);
                }
                run.south = std::min(run.south, lat);
                run.north = std::max(run.north, lat);
                storeUsablePosition(s, lon, lat);
            } else if (isUsablePosition(lon, lat)) {
                cruise->nativeMapDomain.append(lon, lat);
                storeUsablePosition(s, lon, lat);
            } else {
                longitudeData[i] = missLongitude;
                latitudeData[i] = QEL::missINT32;
            }
        }
        total = sum;
        modified = true;
    };
    // New cruises are put in label order once, after the last record.
    cruiseMap.beginUnordered();
    for (int first = 0; first < n;) {
        const int k = chunkRecords > 0 ? std::min(chunkRecords, n - first) : 1;
        const char* records = nullptr;
        if (chunkRecords > 0) {
            if (chunk.empty())
                chunk.resize(k < chunkRecords ? static_cast<size_t>(k) * static_cast<size_t>(recordSize)
                                              : std::max(chunkBytes, chunkBufferBytes));
            if (storage->readBulkRecords(first, k, chunk.data()) == QEL::NoErr)
                records = chunk.data();
        }
        if (records && usualLayout) {
            using Float = std::integral_constant<FieldKind, FieldKind::Float>;
            using Double = std::integral_constant<FieldKind, FieldKind::Double>;
            using Other = std::integral_constant<FieldKind, FieldKind::Absent>;
            const FieldKind lonKind = kinds[0];
            const bool samePositions = kinds[1] == lonKind;
            if (samePositions && lonKind == FieldKind::Float && wholeDates)
                addChunkAs(Float(), std::true_type(), records, first, k);
            else if (samePositions && lonKind == FieldKind::Double && wholeDates)
                addChunkAs(Double(), std::true_type(), records, first, k);
            else if (wholeDates)
                addChunkAs(Other(), std::true_type(), records, first, k);
            else
                addChunkAs(Other(), std::false_type(), records, first, k);
        } else if (records) {
            endRun();
            decodeColumns(records, k);
            for (int r = 0; r < k; ++r) {
                const char* record = records + static_cast<size_t>(r) * static_cast<size_t>(recordSize);
                StationRecordHeader header;
                setMissing(first + r);
                const size_t i = static_cast<size_t>(r);
                if (storage->bulkRecordHeader(record, header))
                    addRecord(first + r, record, header.sampleCount, header.storedBytes(),
                              {columns[0][i], columns[1][i], columns[2][i], columns[3][i], columns[4][i], columns[5][i],
                               columns[6][i], columns[7][i]});
                if ((first + r) % progressStep == 0 && callback)
                    callback();
            }
        } else {
            endRun();
            for (int s = first; s < first + k; ++s) {
                setMissing(s);
                addStationRead(s);
                if (s % progressStep == 0 && callback)
                    callback();
            }
        }
        first += k;
    }
    endRun();
    flushPending();
    cruiseMap.endUnordered();
    storageState = n > 0 ? fileSize / total : 1.0;
    dataFileSize = fileSize;

    PCruiseInfo* summary = summaryCruiseInfo->implementation();
    summary->clear();
    for (const CruiseStore::Entry& cruise : cruiseMap)
        summary->addCruise(cruise.info->implementation());
    updateSortingState();
    return true;
}

void PCollectionInventory::updateSortingState()
{
    double sum = 0;
    for (const CruiseStore::Entry& cruise : cruiseMap)
        sum += span(cruise.info);
    sortingState = nHeld > 0 ? sum / nHeld : 1.0;
}

int PCollectionInventory::read(const QString& path)
{
    clear();
    if (!collection)
        return 0;
    // Plain system calls: the file times through QFileInfo and QDateTime cost more than the cruise records.
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return 0;
    const PCollection* storage = collection->collection();
    if (storage && !storage->name().isEmpty()) {
        struct stat data;
        if (::stat(QFile::encodeName(collection->filePath()).constData(), &data) == 0
            && modifiedMs(info) < modifiedMs(data)) {
            QFile::remove(path);
            return 0;
        }
    }
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return 0;
    const bool taken = readFile(fd);
    ::close(fd);
    if (!taken) {
        // A foreign, short or empty file is never half used: it goes and is rebuilt.
        clear();
        QFile::remove(path);
        return 0;
    }
    loaded = true;
    dataFileSize = static_cast<double>(collection->sizeOfDataFile());
    return cruiseCount();
}

bool PCollectionInventory::readFile(int fd)
{
    const bool swapped = QSysInfo::ByteOrder == QSysInfo::BigEndian;
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return false;
    char head[headBytes];
    std::vector<iovec> headPiece {iovec {head, sizeof head}};
    if (!readPieces(fd, headPiece))
        return false;
    ByteCursor in(head, headBytes, swapped);
    const int32_t tag = in.take<int32_t>();
    const int32_t version = in.take<int32_t>();
    const int32_t cruises = in.take<int32_t>();
    const double storage = in.take<double>();
    const double sorting = in.take<double>();
    const bool hasAccessionNumbers = in.take<uint8_t>() != 0;
    in.seek(placeBytesAt);
    const uint32_t placeBytes = in.take<uint32_t>();
    const uint32_t labelUnits = in.take<uint32_t>();
    const uint64_t stamp = in.take<uint64_t>();
    const int n = collection->stationCount();
    const int v = collection->dataVarCount();
    const int64_t recordBytes = recordBytesOf(v);
    if (!in.ok() || tag != fileTag || version != fileVersion || cruises < 1 || n < 0 || v < 0
        || placeBytes < recordBytes || placeBytes > largestPlace || placeBytes % 8 != 0
        || labelUnits > uint32_t(std::numeric_limits<int32_t>::max()))
        return false;

    // The layout follows from the header and the collection: a file of any other length is not whole, or was
    // written for another station count, and is refused before anything is made.
    const FileLayout layout = layoutOf({n, v, hasAccessionNumbers, cruises, labelUnits, placeBytes});
    if (static_cast<int64_t>(info.st_size) != layout.size)
        return false;
    clear();
    // The file goes whole into one block laid as the file lies, in one read. Its first byte starts a page of the
    // block, so that every array lies within its page as the page cache holds it: by turns the kernel's copy ran
    // slower into the block a line past a page (where a bulk block starts).
    try {
        fileBlock.resize(static_cast<size_t>(layout.size) + pageBytes - 1);
        availabilityData.resize(static_cast<size_t>(v));
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    nHeld = n;
    vHeld = v;
    storageState = storage;
    sortingState = sorting;
    const size_t pageLead = (pageBytes - reinterpret_cast<uintptr_t>(fileBlock.data()) % pageBytes) % pageBytes;
    char* const block = fileBlock.data() + pageLead;
    std::memcpy(block, head, headBytes);
    const auto at = [&](size_t piece) { return block + layout.pieces[piece].at; };
    constexpr size_t firstRow = 6;
    // The cruise ids come first in slices, each checked while the copy has left it in the core's cache (taken whole,
    // the last check came to the ids after the other 23 MB had pushed them out); every id's range is known before
    // anything of the file is used.
    const size_t ns = static_cast<size_t>(n);
    int32_t* const ids = reinterpret_cast<int32_t*>(at(0));
    const size_t idsAt = static_cast<size_t>(layout.pieces[0].at);
    int32_t leastId = std::numeric_limits<int32_t>::max();
    int32_t largestId = std::numeric_limits<int32_t>::min();
    size_t readTo = headBytes;
    size_t idsTaken = 0;
    const auto readTill = [&](size_t to) {
        std::vector<iovec> slice {iovec {block + readTo, to - readTo}};
        readTo = to;
        return readPieces(fd, slice);
    };
    const size_t count = layout.pieces.size();
    char* const placed = at(count - 1);
    // Records of this program's size are made where the file's bytes put them; others are made from those bytes.
    const bool inPlace = placeBytes == sizeof(QELCruiseInfo)
        && reinterpret_cast<uintptr_t>(placed) % alignof(QELCruiseInfo) == 0;
    while (idsTaken < ns) {
        if (!readTill(std::min(std::max(readTo, idsAt) + std::max<size_t>(readSliceBytes, 1), idsAt + 4 * ns)))
            return false;
        const size_t whole = (readTo - idsAt) / 4;
        qFromLittleEndian<int32_t>(ids + idsTaken, static_cast<qsizetype>(whole - idsTaken), ids + idsTaken);
        widenRange(ids + idsTaken, whole - idsTaken, leastId, largestId);
        idsTaken = whole;
    }
    // Records made in place come in slices as the ids do, each made while its bytes are in the cache; the rest is
    // read up to them now (or to the end).
    const size_t placesAt = static_cast<size_t>(layout.pieces[count - 1].at);
    if (!readTill(inPlace ? placesAt : static_cast<size_t>(layout.size)))
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!isMark(block + layout.pieces[i].at - markBytes, stamp, static_cast<uint32_t>(i), static_cast<uint32_t>(n)))
            return false;
    const auto lastMarkRead = [&] {
        return (readTo == static_cast<size_t>(layout.size) || readTill(static_cast<size_t>(layout.size)))
            && isMark(block + layout.lastMarkAt, stamp, static_cast<uint32_t>(count), static_cast<uint32_t>(n));
    };

    const auto show = [&](auto& array, size_t piece) {
        using T = std::remove_reference_t<decltype(array[0])>;
        T* data = reinterpret_cast<T*>(at(piece));
        qFromLittleEndian<T>(data, static_cast<qsizetype>(ns), data);
        array.show(data, ns);
    };
    cruiseIdData.show(ids, ns);
    show(longitudeData, 1);
    show(latitudeData, 2);
    show(gregorianDayData, 3);
    show(dayTimeData, 4);
    show(sampleCountData, 5);
    const size_t after = firstRow + static_cast<size_t>(v);
    if (hasAccessionNumbers)
        show(accessionNumberData, after);
    for (size_t i = 0; i < availabilityData.size(); ++i) {
        AvailabilityRow& row = availabilityData[i];
        row.show(reinterpret_cast<uint8_t*>(at(firstRow + i)), n);
        row.clearPadding();
    }

    // The summary, then the cruises: each label must sort after the one before, each record hold a count for every
    // variable and a cruise id.
    const size_t poolPiece = count - 4;
    ByteCursor summaryCursor(at(count - 2), recordBytes, swapped);
    summaryCruiseInfo.reset(new QELCruiseInfo(owner));
    if (!summaryCruiseInfo->implementation()->read(summaryCursor) || summaryCruiseInfo->variableCount() != v
        || summaryCursor.remaining() != 0)
        return false;
    char16_t* const pool = cruiseMap.beginRead(cruises, labelUnits, inPlace ? placed : nullptr);
    if (labelUnits > 0)
        std::memcpy(pool, at(poolPiece), 2 * size_t(labelUnits));
    uint32_t* const lengths = reinterpret_cast<uint32_t*>(at(count - 3));
    if (swapped) {
        qFromLittleEndian<uint16_t>(pool, labelUnits, reinterpret_cast<uint16_t*>(pool));
        qFromLittleEndian<uint32_t>(lengths, cruises, lengths);
    }
    if (inPlace) {
        // Each record is made over its own place from its bytes taken aside whole, and the store takes them all at
        // once after: a reload makes ten thousand of them.
        const size_t total = static_cast<size_t>(cruises);
        size_t made = 0;
        const auto unmake = [&] {
            for (size_t c = 0; c < made; ++c)
                std::launder(reinterpret_cast<QELCruiseInfo*>(placed + c * sizeof(QELCruiseInfo)))->~QELCruiseInfo();
        };
        const size_t sliceRecords = std::max<size_t>(readSliceBytes / sizeof(QELCruiseInfo), 1);
        while (made < total) {
            const size_t arrived = std::min(total, made + sliceRecords);
            if (!readTill(placesAt + arrived * sizeof(QELCruiseInfo))) {
                unmake();
                return false;
            }
            for (; made < arrived; ++made) {
                char* place = placed + made * sizeof(QELCruiseInfo);
                alignas(QELCruiseInfo) char bytes[sizeof(QELCruiseInfo)];
                // In vector moves: the compiler's string move for a copy of this size starts slowly.
                static_assert(sizeof bytes % 16 == 0, "a record place is whole vectors");
#pragma GCC unroll 32
                for (size_t k = 0; k < sizeof bytes; k += 16) {
                    char vector[16];
                    std::memcpy(vector, place + k, 16);
                    std::memcpy(bytes + k, vector, 16);
                }
                const int32_t id = qFromLittleEndian<int32_t>(bytes);
                if (PCruiseInfo::countsOf(bytes, swapped) != static_cast<uint32_t>(v) || id < 0) {
                    unmake();
                    return false;
                }
                if (swapped)
                    new (place) QELCruiseInfo(owner, bytes, static_cast<uint32_t>(v), swapped);
                else
                    QELCruiseInfo::makeFromLittleEndian(place, owner, bytes, static_cast<uint32_t>(v));
                maxCruiseId = std::max(maxCruiseId, id);
            }
        }
        // Taken, the records are the store's: a failure after this leaves them to its clearing.
        if (!cruiseMap.takeMadeRecords(lengths, nullLabelLength, placed, sizeof(QELCruiseInfo), total)) {
            unmake();
            return false;
        }
    }
    for (size_t c = 0; !inPlace && c < static_cast<size_t>(cruises); ++c) {
        const char* place = placed + c * placeBytes;
        if (PCruiseInfo::countsOf(place, swapped) != static_cast<uint32_t>(v))
            return false;
        const uint32_t length = lengths[c];
        const bool null = length == nullLabelLength;
        void* made = cruiseMap.appendRead(null ? 0 : length, null, nullptr);
        if (!made)
            return false;
        QELCruiseInfo* record = new (made) QELCruiseInfo(owner, place, static_cast<uint32_t>(v), swapped);
        cruiseMap.tookRead(record);
        const int32_t id = record->implementation()->cruiseID;
        if (id < 0)
            return false;
        maxCruiseId = std::max(maxCruiseId, id);
    }
    if (!cruiseMap.endRead() || !lastMarkRead())
        return false;

    // Every station's cruise is one of the records.
    if (n > 0 && (leastId < 0 || largestId > maxCruiseId))
        return false;
    // Something written after the size was taken: not the file the marks describe.
    char more = 0;
    ssize_t got;
    do
        got = ::read(fd, &more, 1);
    while (got < 0 && errno == EINTR);
    return got == 0;
}

int PCollectionInventory::write(const QString& path, Commit commit)
{
    // A file of a load still on its way must not come into place after this one.
    finishFileWrites();
    if (path.isEmpty() || !summaryCruiseInfo)
        return -1;
    // Any station with a number, not just the first: else a reload would lose all of them.
    const bool hasAccessionNumbers = std::any_of(accessionNumberData.begin(), accessionNumberData.end(),
                                                 [](uint32_t a) { return a != noAccessionNumber; });
    // The records are the bytes a little-endian stream writes, each in a place as large as a record in memory (or
    // as its bytes, when larger); the labels one after the other.
    const auto recordBytes = [](const QELCruiseInfo* info) {
        return recordBytesOf(static_cast<int64_t>(info->implementation()->dataCounts.size()));
    };
    int64_t placeBytes = sizeof(QELCruiseInfo);
    int64_t labelUnits = 0;
    for (const CruiseStore::Entry& cruise : cruiseMap) {
        placeBytes = std::max(placeBytes, recordBytes(cruise.info));
        labelUnits += cruise.label.size();
    }
    placeBytes = (placeBytes + 7) / 8 * 8;
    const int64_t cruises = cruiseMap.size();
    if (placeBytes > largestPlace || labelUnits > std::numeric_limits<int32_t>::max()
        || cruises * placeBytes > std::numeric_limits<int>::max())
        return -1;
    QByteArray summary;
    summaryCruiseInfo->implementation()->appendTo(summary);
    std::vector<uint16_t> pool;
    pool.reserve(static_cast<size_t>(labelUnits));
    std::vector<uint32_t> lengths;
    lengths.reserve(static_cast<size_t>(cruises));
    QByteArray records;
    records.reserve(static_cast<int>(cruises * placeBytes));
    for (const CruiseStore::Entry& cruise : cruiseMap) {
        for (const QChar unit : cruise.label)
            pool.push_back(qToLittleEndian(unit.unicode()));
        lengths.push_back(qToLittleEndian(cruise.label.isNull() ? nullLabelLength
                                                                : static_cast<uint32_t>(cruise.label.size())));
        const int start = records.size();
        cruise.info->implementation()->appendTo(records);
        records.append(static_cast<int>(start + placeBytes - records.size()), '\0');
    }

    char head[headBytes] = {};
    {
        char* p = head;
        qToLittleEndian(fileTag, p);
        qToLittleEndian(fileVersion, p + 4);
        qToLittleEndian(static_cast<int32_t>(cruises), p + 8);
        qToLittleEndian(storageState, p + 12);
        qToLittleEndian(sortingState, p + 20);
        p[28] = hasAccessionNumbers ? 1 : 0;
        qToLittleEndian(static_cast<uint32_t>(placeBytes), p + placeBytesAt);
        qToLittleEndian(static_cast<uint32_t>(labelUnits), p + labelUnitsAt);
    }
    const std::vector<iovec> cruiseParts {
        iovec {pool.data(), 2 * pool.size()},
        iovec {lengths.data(), 4 * lengths.size()},
        iovec {const_cast<char*>(summary.constData()), static_cast<size_t>(summary.size())},
        iovec {records.data(), static_cast<size_t>(records.size())},
    };
    const uint64_t stamp = stampOf(head, cruiseParts);
    qToLittleEndian(stamp, head + stampAt);

    const FileLayout layout = layoutOf({nHeld, static_cast<int64_t>(availabilityData.size()), hasAccessionNumbers,
                                        cruises, labelUnits, placeBytes});
    // The pieces go out in one gathered write, each after its lead of zeros and its mark.
    std::vector<iovec> pieces;
    pieces.reserve(2 * layout.pieces.size() + 2);
    pieces.push_back(iovec {head, sizeof head});
    std::vector<char> leads(layout.pieces.size() * (lineBytes + markBytes) + markBytes, 0);
    std::vector<std::vector<char>> copies;
    char* lead = leads.data();
    size_t next = 0;
    const auto add = [&](const iovec& data) {
        const FileLayout::Piece& piece = layout.pieces[next];
        putMark(lead + piece.lead - markBytes, stamp, static_cast<uint32_t>(next), static_cast<uint32_t>(nHeld));
        pieces.push_back(iovec {lead, static_cast<size_t>(piece.lead)});
        lead += piece.lead;
        pieces.push_back(data);
        ++next;
    };
    add(littleEndianPiece(cruiseIdData, copies));
    add(littleEndianPiece(longitudeData, copies));
    add(littleEndianPiece(latitudeData, copies));
    add(littleEndianPiece(gregorianDayData, copies));
    add(littleEndianPiece(dayTimeData, copies));
    add(littleEndianPiece(sampleCountData, copies));
    const size_t bitBytes = (static_cast<size_t>(nHeld) + 7) / 8;
    for (const AvailabilityRow& bits : availabilityData) {
        if (bits.size() != nHeld)
            return -1;
        add(iovec {const_cast<uint8_t*>(bits.bits()), nHeld > 0 ? bitBytes : 0});
    }
    if (hasAccessionNumbers)
        add(littleEndianPiece(accessionNumberData, copies));
    for (const iovec& part : cruiseParts)
        add(part);
    putMark(lead, stamp, static_cast<uint32_t>(next), static_cast<uint32_t>(nHeld));
    pieces.push_back(iovec {lead, static_cast<size_t>(markBytes)});

    const auto file = std::make_shared<InventoryFileWriter>(path);
    if (!file->write(pieces))
        return -1;
    if (commit == Commit::Later)
        laterCommits().start(file);
    else if (!file->commit())
        return -1;
    modified = false;
    return cruiseCount();
}

bool PCollectionInventory::applyDataChange(QELStation* current, int stationId, QELStation* previous)
{
    if (!current || !previous || !holds(stationId) || !summaryCruiseInfo)
        return false;
    // The cruise that counts the station now: a relabel may not have been applied yet.
    QELCruiseInfo* info = cruiseInfoOf(cruiseIdData[static_cast<size_t>(stationId)]);
    const int sampleDiff = current->sampleCount() - previous->sampleCount();
    std::vector<int32_t> countDiffs(static_cast<size_t>(vHeld), 0);
    bool changed = false;
    bool bitChanged = false;
    for (int i = 0; i < vHeld; ++i) {
        const QELVariable* v = collection->dataVar(i);
        const int now = current->dataCount(v);
        const int diff = now - previous->dataCount(v);
        countDiffs[static_cast<size_t>(i)] = diff;
        if (diff != 0) {
            setAvailability(i, stationId, now >= 1);
            bitChanged = changed = true;
        }
    }
    if (sampleDiff != 0 || bitChanged) {
        summaryCruiseInfo->implementation()->changeSampleInfo(sampleDiff, countDiffs);
        if (info)
            info->implementation()->changeSampleInfo(sampleDiff, countDiffs);
    }
    if (sampleDiff != 0) {
        setSampleCount(stationId, current->sampleCount());
        changed = true;
    }

    // The bytes in use follow from the file size last seen, so that a rewrite in place and a
    // move to the end of the file are both counted right.
    const double fileSize = static_cast<double>(collection->sizeOfDataFile());
    const double now = current->dataTotalByteSize();
    const double before = previous->dataTotalByteSize();
    const double usedBefore
        = dataFileSize > 0 && storageState > 0 ? dataFileSize / storageState : (fileSize - now) / storageState;
    const double used = usedBefore + now - before;
    storageState = used > 0 ? fileSize / used : 1.0;
    dataFileSize = fileSize;

    if (changed)
        modified = true;
    return changed;
}

bool PCollectionInventory::applyMetaDataChange(QELStation* current, int stationId, QELStation* previous)
{
    if (!current || !previous || !holds(stationId) || !summaryCruiseInfo)
        return false;
    const size_t s = static_cast<size_t>(stationId);

    const double lon = current->metaValue(LonPos);
    const double lat = current->metaValue(LatPos);
    const bool lonChanged = isDifferent(lon, previous->metaValue(LonPos), 1e-9);
    const bool latChanged = isDifferent(lat, previous->metaValue(LatPos), 1e-9);
    if (lonChanged || latChanged)
        setPosition(stationId, lon, lat);

    const int32_t day = gregorianDayOf(current);
    const bool dayChanged = day != gregorianDayOf(previous);
    if (dayChanged)
        gregorianDayData[s] = day;

    const int16_t dayTime = dayTimeOf(current);
    const bool timeChanged = dayTime != dayTimeOf(previous);
    if (timeChanged)
        dayTimeData[s] = dayTime;

    const QString label = cruiseLabelOf(current);
    const QString previousLabel = cruiseLabelOf(previous);
    QELCruiseInfo* info = cruiseInfo(label);
    QELCruiseInfo* previousInfo = cruiseInfo(previousLabel);
    const bool labelChanged = label != previousLabel;
    // A cruise renamed as a whole already holds the station under its new label.
    const bool alreadyMoved = info && !previousInfo && cruiseIdData[s] == info->cruiseID();
    if (labelChanged && !alreadyMoved) {
        const int id = info ? info->cruiseID() : ++maxCruiseId;
        cruiseIdData[s] = id;
        if (info) {
            info->implementation()->addStation(current, stationId);
        } else {
            info = newCruiseInfo(label, current, id, stationId);
            ensureValidFlags();
        }
        // A data change applied first has brought the station's counts there up to date.
        if (previousInfo && previousInfo->implementation()->removeStation(current) <= 0) {
            cruiseMap.erase(previousLabel);
            previousInfo = nullptr;
        }
    }

    if (lonChanged || latChanged || dayChanged) {
        updateDatesAndRegion(summaryCruiseInfo.get());
        if (info)
            updateDatesAndRegion(info);
    }
    // The cruise that lost the station loses its dates, positions and id range too.
    if (previousInfo && previousInfo != info && (labelChanged || lonChanged || latChanged || dayChanged))
        updateDatesAndRegion(previousInfo);

    // The cruises' id spans changed with the station's cruise.
    if (labelChanged && !alreadyMoved)
        updateSortingState();

    const bool changed = labelChanged || lonChanged || latChanged || dayChanged || timeChanged;
    if (changed)
        modified = true;
    return changed;
}

void PCollectionInventory::applyOrderChange(int stationId, const QString& cruiseLabel)
{
    if (!holds(stationId))
        return;
    QELCruiseInfo* moved = cruiseInfo(cruiseLabel);
    const bool movedWasFirst = moved && moved->minStationID() == stationId;
    double sum = 0;
    for (const CruiseStore::Entry& cruise : cruiseMap) {
        QELCruiseInfo* info = cruise.info;
        if (info == moved)
            continue;
        info->implementation()->applyOrderChange(stationId);
        sum += span(info);
    }

    const size_t s = static_cast<size_t>(stationId);
    moveToEnd(accessionNumberData, s);
    moveToEnd(cruiseIdData, s);
    moveToEnd(longitudeData, s);
    moveToEnd(latitudeData, s);
    moveToEnd(gregorianDayData, s);
    moveToEnd(dayTimeData, s);
    moveToEnd(sampleCountData, s);
    for (AvailabilityRow& bits : availabilityData)
        moveToEnd(bits, stationId);

    if (moved) {
        PCruiseInfo* p = moved->implementation();
        p->setMaxStationID(nHeld - 1);
        // The cruise's first station may have been the one that moved.
        if (movedWasFirst) {
            int t = stationId;
            while (t < nHeld - 1 && cruiseIdData[static_cast<size_t>(t)] != p->cruiseID)
                ++t;
            p->setMinStationID(t);
        }
        sum += span(moved);
    }
    sortingState = nHeld > 0 ? sum / nHeld : 1.0;
    modified = true;
}

bool PCollectionInventory::renameCruise(const QString& oldLabel, const QString& newLabel)
{
    QELCruiseInfo* info = cruiseInfo(oldLabel);
    if (!info || oldLabel == newLabel)
        return false;
    QELCruiseInfo* target = cruiseInfo(newLabel);
    if (!target) {
        cruiseMap.rename(oldLabel, newLabel);
    } else {
        // The new label is in use: its cruise takes the stations over.
        const int32_t from = info->cruiseID();
        const int32_t to = target->cruiseID();
        for (int32_t& id : cruiseIdData)
            if (id == from)
                id = to;
        target->implementation()->addCruise(info->implementation());
        cruiseMap.erase(oldLabel);
        // Region from the positions, as a rebuild finds it, rather than from two boxes.
        updateDatesAndRegion(target);
    }
    updateSortingState();
    modified = true;
    return true;
}

QELCruiseInfo* PCollectionInventory::cruiseInfoOf(int cruiseId) const
{
    for (const CruiseStore::Entry& cruise : cruiseMap)
        if (cruise.info->cruiseID() == cruiseId)
            return cruise.info;
    return nullptr;
}

void PCollectionInventory::ensureValidFlags()
{
    if (!cruiseValidFlagData || validFlagCount > maxCruiseId)
        return;
    const int count = maxCruiseId + 1;
    std::unique_ptr<bool[]> flags(new (std::nothrow) bool[static_cast<size_t>(count)]());
    if (!flags)
        return;
    std::copy(cruiseValidFlagData.get(), cruiseValidFlagData.get() + validFlagCount, flags.get());
    cruiseValidFlagData = std::move(flags);
    validFlagCount = count;
}

void PCollectionInventory::setCruiseValidity(const CruiseFilter& filter, bool useDomain, bool useRequiredVars)
{
    const int count = maxCruiseId + 1;
    cruiseValidFlagData.reset(new (std::nothrow) bool[static_cast<size_t>(std::max(count, 1))]());
    validFlagCount = cruiseValidFlagData ? count : 0;
    if (!cruiseValidFlagData)
        return;
    const int required = filter.requiredVarIds.size();
    std::vector<bool> present(static_cast<size_t>(required));

    for (const CruiseStore::Entry& cruise : cruiseMap) {
        const QELCruiseInfo* info = cruise.info;
        bool valid = filter.isValidCruise ? filter.isValidCruise(cruise.label.toString()) : true;
        if (useDomain && valid)
            valid = filter.mapDomain.intersects(&info->nativeMapDomain());
        if (useRequiredVars && required > 0 && valid) {
            if (filter.requiredVarExpression) {
                for (int i = 0; i < required; ++i)
                    present[static_cast<size_t>(i)] = info->dataCount(filter.requiredVarIds[i]) > 0;
                valid = filter.requiredVarExpression(present);
            } else if (filter.useOrLogic) {
                valid = std::any_of(filter.requiredVarIds.begin(), filter.requiredVarIds.end(),
                                    [info](int id) { return info->dataCount(id) >= 1; });
            } else {
                // An id beyond the cruise's variables counts -1 and does not reject it.
                valid = std::none_of(filter.requiredVarIds.begin(), filter.requiredVarIds.end(),
                                     [info](int id) { return info->dataCount(id) == 0; });
            }
        }
        const int id = info->cruiseID();
        if (id >= 0 && id < validFlagCount)
            cruiseValidFlagData[static_cast<size_t>(id)] = valid;
    }
    cruiseValidityComputed = true;
}

bool PCollectionInventory::isValid(int cruiseId) const
{
    return cruiseValidityComputed && cruiseId >= 0 && cruiseId < validFlagCount
        && cruiseValidFlagData[static_cast<size_t>(cruiseId)];
}

bool PCollectionInventory::isValid(const QString& label) const
{
    const QELCruiseInfo* info = cruiseInfo(label);
    return info && isValid(info->cruiseID());
}

void PCollectionInventory::updateDatesAndRegion(QELCruiseInfo* info) const
{
    if (!info)
        return;
    PCruiseInfo* p = info->implementation();
    const int first = std::max(p->minStationID, 0);
    const int last = std::min(p->maxStationID, nHeld - 1);
    p->stationCount = 0;
    p->minGregorianDay = PCruiseInfo::noMin;
    p->maxGregorianDay = PCruiseInfo::noMax;
    p->nativeMapDomain.clear();
    int minId = PCruiseInfo::noMin;
    int maxId = PCruiseInfo::noMax;
    for (int t = first; t <= last; ++t) {
        const size_t i = static_cast<size_t>(t);
        if (p->cruiseID != -1 && cruiseIdData[i] != p->cruiseID)
            continue;
        ++p->stationCount;
        minId = std::min(minId, t);
        maxId = std::max(maxId, t);
        p->nativeMapDomain.append(longitude(t), latitude(t));
        const int32_t day = gregorianDayData[i];
        if (day != QEL::missINT32) {
            p->minGregorianDay = std::min(p->minGregorianDay, day);
            p->maxGregorianDay = std::max(p->maxGregorianDay, day);
        }
    }
    // The id range shrinks with the stations that left, so that it stays the one a rebuild finds.
    p->minStationID = minId;
    p->maxStationID = maxId;
}
