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
// The inventory file is a little-endian data stream: a header of fileHeaderBytes (tag, version, cruise count, storage
// and sorting state, the accession-number flag), the summary record, each cruise's label (a stream string: its byte
// count, 0xFFFFFFFF for a null one, then its UTF-16 units) and record in label order, then the station arrays, one
// bit array per data variable (its bit count, then its bytes) and the accession numbers when the flag is set. The
// station arrays' size follows from the collection, so a reload knows where the records end before it reads them.
constexpr int64_t fileHeaderBytes = 4 + 4 + 4 + 8 + 8 + 1;
constexpr uint32_t nullStringLength = 0xFFFFFFFFu;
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

// A record's bytes: the fixed part and a count per variable.
int64_t recordBytesOf(int64_t variables)
{
    return fixedRecordBytes + 4 * variables;
}

// The bytes after the cruise records: six station arrays, a bit array per variable, the accession numbers.
int64_t arrayBytesOf(int64_t stations, int64_t variables, bool withAccessionNumbers)
{
    return (4 + 4 + 4 + 4 + 2 + 4 + (withAccessionNumbers ? 4 : 0)) * stations + variables * (4 + (stations + 7) / 8);
}

// A file written whole under a temporary name (none, where the system allows), flushed to disk and then renamed
// into place: a crash or power cut leaves the old file or this one, never one with holes. Nothing in the format
// tells lost blocks inside an array from stations, so the flush before the rename is what keeps a file whole.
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
        row.fill(false, n);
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
    char head[fileHeaderBytes];
    std::vector<iovec> headPiece {iovec {head, sizeof head}};
    if (!readPieces(fd, headPiece))
        return false;
    ByteCursor in(head, fileHeaderBytes, swapped);
    const int32_t tag = in.take<int32_t>();
    const int32_t version = in.take<int32_t>();
    const int32_t cruises = in.take<int32_t>();
    const double storage = in.take<double>();
    const double sorting = in.take<double>();
    const bool hasAccessionNumbers = in.take<uint8_t>() != 0;
    const int n = collection->stationCount();
    const int v = collection->dataVarCount();
    if (!in.ok() || tag != fileTag || version != fileVersion || cruises < 1 || n < 0 || v < 0)
        return false;

    // The arrays end the file and their size follows from the collection, so the records before them are known
    // whole before anything is made: the summary's and each cruise's record of a known size, each cruise's label
    // with its byte count, the labels' units making up the rest. A file cut short, or written for another station
    // or variable count, fails these sizes or the records' counts below.
    const int64_t recordBytes = recordBytesOf(v);
    const int64_t recordsBytes
        = static_cast<int64_t>(info.st_size) - fileHeaderBytes - arrayBytesOf(n, v, hasAccessionNumbers);
    if (recordsBytes < recordBytes || (recordsBytes - recordBytes) / (4 + recordBytes) < cruises)
        return false;
    const int64_t labelBytes = recordsBytes - recordBytes - static_cast<int64_t>(cruises) * (4 + recordBytes);
    if (labelBytes % 2 != 0 || labelBytes / 2 > std::numeric_limits<int32_t>::max())
        return false;
    const size_t labelUnits = static_cast<size_t>(labelBytes / 2);
    if (!allocateArrays(n, v, false))
        return false;
    storageState = storage;
    sortingState = sorting;
    const size_t ns = static_cast<size_t>(n);
    const size_t bitBytes = (ns + 7) / 8;
    BulkVector<char> records;
    std::vector<uint32_t> bitCounts(static_cast<size_t>(v));
    try {
        records.resize(static_cast<size_t>(recordsBytes));
        for (AvailabilityRow& row : availabilityData)
            row.allocate(n);
        if (hasAccessionNumbers)
            accessionNumberData.resize(ns);
    } catch (const std::bad_alloc&) {
        return false;
    }

    // The rest of the file goes in one gathered read: the records into one buffer, each array and bit array
    // straight into its storage.
    std::vector<iovec> pieces;
    pieces.reserve(7 + 2 * availabilityData.size() + 1);
    const auto add = [&pieces](void* data, size_t bytes) { pieces.push_back(iovec {data, bytes}); };
    add(records.data(), records.size());
    add(cruiseIdData.data(), 4 * ns);
    add(longitudeData.data(), 4 * ns);
    add(latitudeData.data(), 4 * ns);
    add(gregorianDayData.data(), 4 * ns);
    add(dayTimeData.data(), 2 * ns);
    add(sampleCountData.data(), 4 * ns);
    for (size_t i = 0; i < availabilityData.size(); ++i) {
        add(&bitCounts[i], 4);
        add(availabilityData[i].bits(), bitBytes);
    }
    if (hasAccessionNumbers)
        add(accessionNumberData.data(), 4 * ns);
    if (!readPieces(fd, pieces))
        return false;
    // Something written after the size was taken: not the file the sizes describe.
    char more = 0;
    ssize_t got;
    do
        got = ::read(fd, &more, 1);
    while (got < 0 && errno == EINTR);
    if (got != 0)
        return false;

    // The records in one pass where they were read: each label's units go to the store's pool, each record is made
    // in the store from its bytes. Each label must sort after the one before, each record hold a count for every
    // variable and a cruise id.
    const uint32_t counts = static_cast<uint32_t>(v);
    const char* p = records.data();
    if (PCruiseInfo::countsOf(p, swapped) != counts)
        return false;
    summaryCruiseInfo.reset(new QELCruiseInfo(owner, p, counts, swapped));
    p += recordBytes;
    char16_t* const pool = cruiseMap.beginRead(cruises, labelUnits);
    size_t unitsTaken = 0;
    for (int32_t c = 0; c < cruises; ++c) {
        const uint32_t length = qFromLittleEndian<uint32_t>(p);
        p += 4;
        const bool null = length == nullStringLength;
        const size_t units = null ? 0 : length / 2;
        // A stream string holds whole units, and the labels' units are all there are.
        if (!null && (length % 2 != 0 || units > labelUnits - unitsTaken))
            return false;
        if (units > 0) {
            if (swapped)
                qFromLittleEndian<uint16_t>(p, static_cast<qsizetype>(units), pool + unitsTaken);
            else
                std::memcpy(pool + unitsTaken, p, 2 * units);
        }
        p += 2 * units;
        unitsTaken += units;
        if (PCruiseInfo::countsOf(p, swapped) != counts)
            return false;
        void* const place = cruiseMap.appendRead(static_cast<uint32_t>(units), null);
        if (!place)
            return false;
        QELCruiseInfo* const record = swapped ? new (place) QELCruiseInfo(owner, p, counts, swapped)
                                              : QELCruiseInfo::makeFromLittleEndian(place, owner, p, counts);
        cruiseMap.tookRead(record);
        const int32_t id = record->implementation()->cruiseID;
        if (id < 0)
            return false;
        maxCruiseId = std::max(maxCruiseId, id);
        p += recordBytes;
    }
    if (!cruiseMap.endRead())
        return false;

    if (swapped) {
        for (auto* array : {&cruiseIdData, &latitudeData, &gregorianDayData, &sampleCountData})
            qFromLittleEndian<int32_t>(array->data(), static_cast<qsizetype>(ns), array->data());
        qFromLittleEndian<uint32_t>(longitudeData.data(), static_cast<qsizetype>(ns), longitudeData.data());
        qFromLittleEndian<int16_t>(dayTimeData.data(), static_cast<qsizetype>(ns), dayTimeData.data());
        qFromLittleEndian<uint32_t>(accessionNumberData.data(), static_cast<qsizetype>(accessionNumberData.size()),
                                    accessionNumberData.data());
    }
    // Every station's cruise is one of the records.
    int32_t leastId = std::numeric_limits<int32_t>::max();
    int32_t largestId = std::numeric_limits<int32_t>::min();
    widenRange(cruiseIdData.data(), ns, leastId, largestId);
    if (n > 0 && (leastId < 0 || largestId > maxCruiseId))
        return false;
    // Each bit array holds a bit per station; bits past the last station are not kept, as a stream reads them.
    for (size_t i = 0; i < availabilityData.size(); ++i) {
        if (qFromLittleEndian(bitCounts[i]) != static_cast<uint32_t>(n))
            return false;
        availabilityData[i].clearPadding();
    }
    return true;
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
    // The header, the summary and the labelled records as a little-endian stream writes them, in one buffer; the
    // arrays go out from where they lie.
    int64_t headBytes = fileHeaderBytes + summaryCruiseInfo->implementation()->streamBytes();
    for (const CruiseStore::Entry& cruise : cruiseMap)
        headBytes += 4 + 2 * int64_t(cruise.label.size()) + cruise.info->implementation()->streamBytes();
    BulkVector<char> head;
    try {
        head.resize(static_cast<size_t>(headBytes));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    char* p = head.data();
    qToLittleEndian(fileTag, p);
    qToLittleEndian(fileVersion, p + 4);
    qToLittleEndian(static_cast<int32_t>(cruiseMap.size()), p + 8);
    qToLittleEndian(storageState, p + 12);
    qToLittleEndian(sortingState, p + 20);
    p[28] = hasAccessionNumbers ? 1 : 0;
    p = summaryCruiseInfo->implementation()->putStream(p + fileHeaderBytes);
    for (const CruiseStore::Entry& cruise : cruiseMap) {
        const uint32_t units = static_cast<uint32_t>(cruise.label.size());
        qToLittleEndian(cruise.label.isNull() ? nullStringLength : 2 * units, p);
        p += 4;
        if (units > 0)
            qToLittleEndian<uint16_t>(cruise.label.utf16(), static_cast<qsizetype>(units), p);
        p += 2 * size_t(units);
        p = cruise.info->implementation()->putStream(p);
    }

    std::vector<iovec> pieces;
    pieces.reserve(8 + 2 * availabilityData.size());
    std::vector<std::vector<char>> copies;
    pieces.push_back(iovec {head.data(), head.size()});
    pieces.push_back(littleEndianPiece(cruiseIdData, copies));
    pieces.push_back(littleEndianPiece(longitudeData, copies));
    pieces.push_back(littleEndianPiece(latitudeData, copies));
    pieces.push_back(littleEndianPiece(gregorianDayData, copies));
    pieces.push_back(littleEndianPiece(dayTimeData, copies));
    pieces.push_back(littleEndianPiece(sampleCountData, copies));
    // Each a stream bit array of a bit per station: the bit count, then the bits, least significant first.
    uint32_t bitCount = qToLittleEndian(static_cast<uint32_t>(nHeld));
    const size_t bitBytes = (static_cast<size_t>(nHeld) + 7) / 8;
    for (const AvailabilityRow& bits : availabilityData) {
        if (bits.size() != nHeld)
            return -1;
        pieces.push_back(iovec {&bitCount, 4});
        pieces.push_back(iovec {const_cast<uint8_t*>(bits.bits()), nHeld > 0 ? bitBytes : 0});
    }
    if (hasAccessionNumbers)
        pieces.push_back(littleEndianPiece(accessionNumberData, copies));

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
