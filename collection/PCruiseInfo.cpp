/*
 * Keeps the running totals of one cruise, or of several merged by addCruise: stations, samples,
 * data counts per variable, station id and day ranges, and the map region. Stations enter singly
 * through the addStation overloads, which end in the one taking a StationSummary and also fill the
 * station's entries in the shared inventory arrays, or in bulk through addRun, which changes the
 * totals alone. Adding can only widen ranges and region, so after a removal updateDatesAndRegion
 * has to derive them anew from the arrays. Several functions here read or write one binary layout,
 * and a change to it must be made in all of them.
 */
#include "collection/PCruiseInfo.h"

#include "collection/PCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/PStation.h"
#include "collection/QELCollectionInventory.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELStation.h"
#include "util/ByteCursor.h"
#include "util/Calendar.h"
#include "util/GeoHelpers.h"
#include "util/QEL.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Meta values by mandatory position.
enum MetaPos { LonPos = 3, LatPos = 4 };

// Counts read from damaged records may be anything: sums stop at the ends of the 32-bit fields.
void addClamped(int32_t& sum, int64_t add)
{
    // The usual case, a count of 0 or more that still fits, skips the clamp. The room left is
    // computed in 64 bits, since for a negative sum it exceeds the 32-bit range.
    if (add >= 0 && add <= std::numeric_limits<int32_t>::max() - int64_t(sum)) {
        sum = static_cast<int32_t>(sum + add);
        return;
    }
    // Negative and overflowing additions end here: 2147483640 plus 10 gives 2147483647 instead of
    // wrapping to a negative count.
    sum = static_cast<int32_t>(std::clamp<int64_t>(int64_t(sum) + add, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// addClamped of each count to its sum, without branches so that the loop runs on vectors: a sum that overflows
// takes the limit on the side of its operands' common sign.
void addClampedEach(int32_t* sums, const int32_t* adds, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = static_cast<uint32_t>(sums[i]);
        const uint32_t b = static_cast<uint32_t>(adds[i]);
        // Unsigned, because overflow of a signed sum is undefined while this one wraps.
        const uint32_t r = a + b;
        // The top bit is set only when both operands differ in sign from the result, and the
        // arithmetic shift spreads it over all 32 bits. For 2147483647 + 1, r is 0x80000000, so
        // the mask is all ones and the limit replaces r; without overflow it is 0 and r stays.
        const uint32_t overflow = static_cast<uint32_t>(static_cast<int32_t>((a ^ r) & (b ^ r)) >> 31);
        // A sum of 0 or more gives 0x7FFFFFFF, the largest value; a negative one adds its sign bit
        // and gives 0x80000000, the smallest.
        const uint32_t limit = (a >> 31) + static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
        sums[i] = static_cast<int32_t>((r & ~overflow) | (limit & overflow));
    }
}

// Fixed part of the stream form: seven int32, the six domain values and the count of per-variable counts.
constexpr int fixedStreamBytes = PCruiseInfo::fixedStreamBytes;

// A field of the stream form where it lies, in the cursor's byte order.
template<typename T> T fieldAt(const char* p, bool swapped)
{
    T v;
    // Copied rather than dereferenced: the doubles of the stream form start at byte 28, which is
    // no multiple of 8, so the address may not be aligned for T.
    std::memcpy(&v, p, sizeof v);
    return swapped ? qbswap(v) : v;
}

// Returns the position behind the value, so that calls can be chained field by field.
template<typename T> char* putLittleEndian(char* p, T v)
{
    qToLittleEndian(v, p);
    return p + sizeof(T);
}
} // namespace

// With an inventory there is one count per variable it holds at this moment. Without one the
// counts stay empty, and addCruise takes their number from the first record added.
PCruiseInfo::PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory) : owner(owner), inventory(inventory)
{
    if (inventory)
        dataCounts.assign(static_cast<size_t>(inventory->implementation()->variablesHeld()), 0);
}

// Builds the record straight from its stream form. Nothing is checked here: p must have the fixed
// part and 4 bytes for each of the counts behind it, and the caller gets that number from countsOf
// beforehand.
PCruiseInfo::PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory, const char* p, uint32_t counts,
                         bool swapped)
    : cruiseID(fieldAt<int32_t>(p, swapped)),
      minStationID(fieldAt<int32_t>(p + 12, swapped)),
      maxStationID(fieldAt<int32_t>(p + 16, swapped)),
      minGregorianDay(fieldAt<int32_t>(p + 20, swapped)),
      maxGregorianDay(fieldAt<int32_t>(p + 24, swapped)),
      stationCount(fieldAt<int32_t>(p + 4, swapped)),
      sampleCount(fieldAt<int32_t>(p + 8, swapped)),
      owner(owner),
      inventory(inventory)
{
    nativeMapDomain.setDomainValues(fieldAt<double>(p + 28, swapped), fieldAt<double>(p + 36, swapped),
                                    fieldAt<double>(p + 44, swapped), fieldAt<double>(p + 52, swapped),
                                    fieldAt<double>(p + 60, swapped), fieldAt<double>(p + 68, swapped));
    // The counts arrive as raw bytes in the stream's order, so they are turned in place afterwards
    // when that is not the machine's order.
    dataCounts.assignBytes(p + fixedStreamBytes, counts);
    if (swapped)
        for (int32_t& c : dataCounts)
            c = qbswap(c);
}

// Reads the last field of the fixed part, behind seven int32 (28 bytes) and six doubles (48
// bytes). All of the fixed part must be readable at stream.
uint32_t PCruiseInfo::countsOf(const char* stream, bool swapped)
{
    return fieldAt<uint32_t>(stream + 76, swapped);
}

void PCruiseInfo::addStation(QELStation* station)
{
    if (station)
        addStation(station, station->stationID());
}

// Gathers the station's count for each variable by way of its collection. A station without a
// collection is still added, with 0 for every variable.
void PCruiseInfo::addStation(QELStation* station, int s)
{
    if (!station)
        return;
    std::vector<int32_t> counts(dataCounts.size(), 0);
    const PCollection* storage = station->implementation() ? station->implementation()->collection() : nullptr;
    for (size_t i = 0; storage && i < counts.size(); ++i)
        counts[i] = station->dataCount(storage->dataVar(static_cast<int>(i)));
    addStation(station, s, counts.data());
}

// counts must have an entry for each element of dataCounts; its length is not passed and cannot be
// checked.
void PCruiseInfo::addStation(QELStation* station, int s, const int32_t* counts)
{
    if (!station)
        return;
    const StationSummary summary {station->accessionNumber(),
                                  PCollectionInventory::gregorianDayOf(station),
                                  PCollectionInventory::dayTimeOf(station),
                                  station->metaValue(LonPos),
                                  station->metaValue(LatPos),
                                  station->sampleCount(),
                                  counts};
    addStation(summary, s);
}

// Missing values are skipped, not stored: the station's array entry then keeps what it held
// before, so the arrays have to be preset with the missing markers.
void PCruiseInfo::addStation(const StationSummary& station, int s, bool withAvailability)
{
    addClamped(stationCount, 1);
    minStationID = std::min(minStationID, s);
    maxStationID = std::max(maxStationID, s);
    // The station's entries of the inventory arrays are filled on the way.
    PCollectionInventory* inv = inventory ? inventory->implementation() : nullptr;
    // A station beyond the arrays still counts in the totals; only its array entries are left out.
    if (inv && !inv->holds(s))
        inv = nullptr;

    if (inv && station.accessionNumber != PCollectionInventory::noAccessionNumber)
        inv->setAccessionNumber(s, station.accessionNumber);

    const int32_t g = station.gregorianDay;
    if (g != QEL::missINT32) {
        minGregorianDay = std::min(minGregorianDay, g);
        maxGregorianDay = std::max(maxGregorianDay, g);
        if (inv)
            inv->setGregorianDay(s, g);
    }
    if (inv && station.dayTime != PCollectionInventory::missDayTime)
        inv->setDayTime(s, station.dayTime);

    // Copies, because isUsablePosition may bring the values into range and the summary is const.
    double lon = station.longitude;
    double lat = station.latitude;
    if (PCollectionInventory::isUsablePosition(lon, lat)) {
        nativeMapDomain.append(lon, lat);
        // A longitude of -30 is stored as 330 degrees, which is 3300000000 units: within uint32_t
        // but beyond int32_t.
        if (inv)
            inv->storeUsablePosition(s, lon, lat);
    }

    addClamped(sampleCount, station.sampleCount);
    if (inv)
        inv->setSampleCount(s, station.sampleCount);
    addClampedEach(dataCounts.data(), station.counts, dataCounts.size());
    const size_t n = dataCounts.size();
    // A single value is enough to set a variable's bit. The index is also held against the
    // inventory, since a record read from a stream can have more counts than the inventory has
    // variables.
    for (size_t i = 0; withAvailability && inv && i < n && static_cast<int>(i) < inv->variablesHeld(); ++i)
        inv->setAvailability(static_cast<int>(i), s, station.counts[i] >= 1);
}

// Adds stations that were summed up beforehand. Unlike addStation it leaves the inventory arrays
// alone, so whoever builds the run has to fill them.
void PCruiseInfo::addRun(const StationRun& run)
{
    if (run.stations <= 0)
        return;
    // Sums of additions none below 0 stop at the limit as the additions one by one do.
    addClamped(stationCount, run.stations);
    minStationID = std::min(minStationID, run.first);
    maxStationID = std::max(maxStationID, run.last);
    // Both ends still unset means that no station of the run has a day, and the range stays as it
    // is.
    if (run.minDay != noMin || run.maxDay != noMax) {
        minGregorianDay = std::min(minGregorianDay, run.minDay);
        maxGregorianDay = std::max(maxGregorianDay, run.maxDay);
    }
    double lons[4];
    int nLon = 0;
    // Keeps those of the four longitudes that lie in 0 .. 360; unset ends outside that range and
    // NaN drop out. With none left the region is not touched, whatever the latitudes are.
    for (const double lon : {run.lowWest, run.lowEast, run.highWest, run.highEast})
        if (lon >= 0 && lon <= 360)
            lons[nLon++] = lon;
    const double lats[2] = {run.south, run.north};
    if (nLon > 0)
        nativeMapDomain.append(nLon, lons, 2, lats);
    addClamped(sampleCount, run.samples);
    for (size_t i = 0; run.counts && i < dataCounts.size(); ++i)
        addClamped(dataCounts[i], run.counts[i]);
}

// Takes back the counts only. Whether the station was at an end of a range or the region cannot be
// told from the totals, so these stay too wide until updateDatesAndRegion. Returns the stations
// left, by which a caller can recognise an emptied cruise.
int PCruiseInfo::removeStation(QELStation* station)
{
    if (!station)
        return stationCount;
    addClamped(stationCount, -1);
    // Widened before the sign is changed: the negative of -2147483648 does not fit into 32 bits.
    addClamped(sampleCount, -int64_t(station->sampleCount()));
    const PCollection* storage = station->implementation() ? station->implementation()->collection() : nullptr;
    for (size_t i = 0; i < dataCounts.size(); ++i)
        addClamped(dataCounts[i], storage ? -int64_t(station->dataCount(storage->dataVar(static_cast<int>(i)))) : 0);
    return stationCount;
}

// Merges another record into this one and keeps this one's cruise id. When the numbers of
// variables differ, only the counts both have are added.
void PCruiseInfo::addCruise(const PCruiseInfo* other)
{
    if (!other)
        return;
    addClamped(stationCount, other->stationCount);
    addClamped(sampleCount, other->sampleCount);
    if (dataCounts.empty())
        dataCounts.assign(other->dataCounts.size(), 0);
    for (size_t i = 0; i < dataCounts.size() && i < other->dataCounts.size(); ++i)
        addClamped(dataCounts[i], other->dataCounts[i]);
    // An end the other record never set is passed over, so a cruise without stations or dates
    // leaves the ranges unchanged.
    if (other->minStationID != noMin)
        minStationID = std::min(minStationID, other->minStationID);
    if (other->maxStationID != noMax)
        maxStationID = std::max(maxStationID, other->maxStationID);
    if (other->minGregorianDay != noMin)
        minGregorianDay = std::min(minGregorianDay, other->minGregorianDay);
    if (other->maxGregorianDay != noMax)
        maxGregorianDay = std::max(maxGregorianDay, other->maxGregorianDay);
    nativeMapDomain.append(other->nativeMapDomain);
}

// The differences are new minus old: a station going from 24 to 20 samples passes -4. Variables
// beyond the end of countDiffs keep their counts.
void PCruiseInfo::changeSampleInfo(int sampleDiff, const std::vector<int32_t>& countDiffs)
{
    addClamped(sampleCount, sampleDiff);
    for (size_t i = 0; i < dataCounts.size() && i < countDiffs.size(); ++i)
        addClamped(dataCounts[i], countDiffs[i]);
}

// Follows the station at s leaving its place for the end, whereby each station behind it moves
// down by one. A range of 10 to 20 becomes 9 to 19 for s = 5, 10 to 19 for s = 15, and stays for s
// = 20. The range is not extended to the moved station's new place.
void PCruiseInfo::applyOrderChange(int s)
{
    if (s < minStationID)
        --minStationID;
    if (s < maxStationID)
        --maxStationID;
}

void PCruiseInfo::updateDatesAndRegion()
{
    if (inventory)
        inventory->implementation()->updateDatesAndRegion(owner);
}

// The counts are set to 0 but keep their number, so stations can be added again at once; owner and
// inventory stay too.
void PCruiseInfo::clear()
{
    cruiseID = -1;
    nativeMapDomain.clear();
    stationCount = sampleCount = 0;
    std::fill(dataCounts.begin(), dataCounts.end(), 0);
    minStationID = minGregorianDay = noMin;
    maxStationID = maxGregorianDay = noMax;
}

// Sets the totals for n stations forming one cruise with id 0, crediting each variable with all
// samples and each station with data for all variables. addNetcdfStation then supplies only the
// entries per station and the region, and does not count again.
void PCruiseInfo::addNetcdfSetup(int n, int total)
{
    stationCount = n;
    sampleCount = total;
    cruiseID = 0;
    minStationID = 0;
    maxStationID = n - 1;
    std::fill(dataCounts.begin(), dataCounts.end(), total);
    PCollectionInventory* inv = inventory ? inventory->implementation() : nullptr;
    if (!inv)
        return;
    std::fill(inv->cruiseIdData.begin(), inv->cruiseIdData.end(), 0);
    for (AvailabilityRow& bits : inv->availabilityData)
        bits.fill(true);
}

void PCruiseInfo::addNetcdfStation(int s, int samples, double lon, double lat, double time)
{
    PCollectionInventory* inv = inventory ? inventory->implementation() : nullptr;
    if (!inv || !inv->holds(s))
        return;
    inv->setSampleCount(s, samples);
    if (PCollectionInventory::isUsablePosition(lon, lat)) {
        // Wrapped before both uses, so that region and array get the same value: -30 becomes 330.
        if (lon < 0)
            lon += 360;
        nativeMapDomain.append(lon, lat);
        inv->setPosition(s, lon, lat);
    }
    // The day range stays unset: the dates of a netCDF cruise read "unavailable".
    if (time != QEL::missDOUBLE) {
        inv->setGregorianDay(s, static_cast<int32_t>(time));
        // The fraction of the day in units: .75 gives 10800. It stays below 14400 and so fits into
        // int16_t.
        inv->setDayTime(s, static_cast<int16_t>((time - std::floor(time)) * PCollectionInventory::dayTimeUnits));
    }
}

// When too few bytes are left it returns false with the record and countCount unchanged. The
// counts themselves are not read, and countCount is as found in the stream, so the caller has to
// hold it against the bytes that remain.
bool PCruiseInfo::readFixedPart(ByteCursor& in, uint32_t& countCount)
{
    // The fields are taken where they lie: the records of a large inventory are read one after the other.
    const char* p = in.view(fixedStreamBytes);
    if (!p)
        return false;
    const bool swapped = in.isSwapped();
    // Each field goes straight to its member: gathered in a local array first, they were read back before they
    // had been stored.
    cruiseID = fieldAt<int32_t>(p, swapped);
    stationCount = fieldAt<int32_t>(p + 4, swapped);
    sampleCount = fieldAt<int32_t>(p + 8, swapped);
    minStationID = fieldAt<int32_t>(p + 12, swapped);
    maxStationID = fieldAt<int32_t>(p + 16, swapped);
    minGregorianDay = fieldAt<int32_t>(p + 20, swapped);
    maxGregorianDay = fieldAt<int32_t>(p + 24, swapped);
    nativeMapDomain.setDomainValues(fieldAt<double>(p + 28, swapped), fieldAt<double>(p + 36, swapped),
                                    fieldAt<double>(p + 44, swapped), fieldAt<double>(p + 52, swapped),
                                    fieldAt<double>(p + 60, swapped), fieldAt<double>(p + 68, swapped));
    countCount = fieldAt<uint32_t>(p + 76, swapped);
    return true;
}

void PCruiseInfo::read(QDataStream& in)
{
    char fixed[fixedStreamBytes];
    // Swapping is needed when exactly one of stream and machine is big-endian, as with
    // QDataStream's default order on a little-endian machine.
    const bool swapped = (in.byteOrder() == QDataStream::BigEndian) != (QSysInfo::ByteOrder == QSysInfo::BigEndian);
    ByteCursor cursor(fixed, in.readRawData(fixed, fixedStreamBytes), swapped);
    uint32_t n = 0;
    if (!readFixedPart(cursor, n)) {
        // The stream's status is the only way to report failure here; the record keeps its former
        // content.
        in.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    // Grown only by what was actually read.
    dataCounts.clear();
    for (quint32 i = 0; i < n; ++i) {
        qint32 c = 0;
        in >> c;
        // A count that could not be read is not entered. Those before it stay, and the status
        // tells the caller that the record is incomplete.
        if (in.status() != QDataStream::Ok)
            break;
        dataCounts.push_back(c);
    }
}

// The order of the fields has to match the offsets in readFixedPart.
void PCruiseInfo::write(QDataStream& out) const
{
    out << cruiseID << stationCount << sampleCount << minStationID << maxStationID << minGregorianDay
        << maxGregorianDay;
    double v[6];
    nativeMapDomain.domainValues(v[0], v[1], v[2], v[3], v[4], v[5]);
    // Relies on the stream's double precision, Qt's default. At single precision each value would
    // take 4 bytes instead of 8, and the fixed part would no longer have the size read expects.
    for (double x : v)
        out << x;
    out << static_cast<quint32>(dataCounts.size());
    for (int32_t c : dataCounts)
        out << c;
}

// The form of write, but little-endian on every machine and into memory. The caller provides
// fixedStreamBytes plus 4 bytes per variable, 92 bytes for 3 variables, and gets back the position
// behind the record.
char* PCruiseInfo::putStream(char* p) const
{
    for (int32_t f :
         {cruiseID, stationCount, sampleCount, minStationID, maxStationID, minGregorianDay, maxGregorianDay})
        p = putLittleEndian(p, f);
    double v[6];
    nativeMapDomain.domainValues(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (double x : v)
        p = putLittleEndian(p, x);
    p = putLittleEndian(p, static_cast<uint32_t>(dataCounts.size()));
    const size_t n = dataCounts.size();
    if (n > 0)
        qToLittleEndian<int32_t>(dataCounts.data(), static_cast<qsizetype>(n), p);
    return p + 4 * n;
}

// Writes one row of tab-separated fields without a line end, which is left to the caller. Ids
// count from 0 inside and from 1 in the text: stations 0 to 9 appear as "1 - 10".
void PCruiseInfo::writeASCII(FILE* f) const
{
    if (!f || !owner)
        return;
    // Joined rather than substituted, so no text can act as a place marker.
    const QString tab = QStringLiteral("\t");
    const QString line = QString::number(cruiseID + 1) + tab + QString::number(stationCount) + tab
        + QString::number(sampleCount) + tab + QString::number(minStationID + 1) + QStringLiteral(" - ")
        + QString::number(maxStationID + 1) + tab + owner->longitudeRangeString() + tab + owner->latitudeRangeString()
        + tab + owner->dateString(false, QEL::DayShortMonthYear) + QStringLiteral(" - ")
        + owner->dateString(true, QEL::DayShortMonthYear) + tab + owner->availabilityString();
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
}
