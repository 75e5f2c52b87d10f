#pragma once

#include "collection/CruiseCounts.h"
#include "maps/QELMapDomain.h"
#include "util/UnalignedAccess.h"

#include <QByteArray>
#include <QDataStream>

#include <cstdint>
#include <cstdio>
#include <vector>

class ByteCursor;
class QELCollectionInventory;
class QELCruiseInfo;
class QELStation;

// Counts, id and day ranges, region and per-variable value counts of the
// stations that share one cruise label; the handle QELCruiseInfo owns it.
// Fields in the names the inventory uses; the stream form has its own order.
class PCruiseInfo
{
public:
    PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory);
    // From the stream form's bytes as the inventory file holds them, with counts per-variable counts (which the
    // caller has checked the bytes hold, as the count field gives), in the order of a little-endian stream unless
    // swapped.
    PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory, const char* stream, uint32_t counts,
                bool swapped);
    // The same on a little-endian machine, inlined where a reload makes its records: no test per field.
    struct LittleEndianHost
    {
    };
    PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory, const char* stream, uint32_t counts,
                LittleEndianHost)
        : cruiseID(loadUnaligned<int32_t>(stream)),
          minStationID(loadUnaligned<int32_t>(stream + 12)),
          maxStationID(loadUnaligned<int32_t>(stream + 16)),
          minGregorianDay(loadUnaligned<int32_t>(stream + 20)),
          maxGregorianDay(loadUnaligned<int32_t>(stream + 24)),
          stationCount(loadUnaligned<int32_t>(stream + 4)),
          sampleCount(loadUnaligned<int32_t>(stream + 8)),
          owner(owner),
          inventory(inventory)
    {
        nativeMapDomain.setDomainValues(loadUnaligned<double>(stream + 28), loadUnaligned<double>(stream + 36),
                                        loadUnaligned<double>(stream + 44), loadUnaligned<double>(stream + 52),
                                        loadUnaligned<double>(stream + 60), loadUnaligned<double>(stream + 68));
        dataCounts.assignBytes(stream + fixedStreamBytes, counts);
    }
    // The count of per-variable counts of the stream form's bytes.
    static uint32_t countsOf(const char* stream, bool swapped);
    static constexpr int64_t fixedStreamBytes = 7 * 4 + 6 * 8 + 4;
    PCruiseInfo(const PCruiseInfo&) = delete;
    PCruiseInfo& operator=(const PCruiseInfo&) = delete;

    static constexpr int32_t noMin = 2147483646;
    static constexpr int32_t noMax = -2147483646;

    // Values are counted for the variables the record has counts for (none until sized).
    void addStation(QELStation* station);
    // As the station at s, whatever id the station holds now (it may have moved since).
    void addStation(QELStation* station, int s);
    // The same with the station's value count of each variable the record has counts for.
    void addStation(QELStation* station, int s, const int32_t* counts);
    // What a station gives its cruise and the inventory's arrays, however it was read.
    struct StationSummary
    {
        uint32_t accessionNumber;
        // Gregorian day and time of day, the inventory's missing values when incomplete.
        int32_t gregorianDay;
        int16_t dayTime;
        // As the station gives them (longitude 0 .. 360), -1e10 missing.
        double longitude;
        double latitude;
        int32_t sampleCount;
        // One per variable the record has counts for.
        const int32_t* counts;
    };
    // Without the availability bits when the caller sets them itself.
    void addStation(const StationSummary& station, int s, bool withAvailability = true);
    // Consecutive stations first .. last of the record, summed by the caller: what adding each gives the record
    // itself (not the inventory's arrays), their samples and value counts none below 0. Positions are usable ones
    // with the longitude in 0 .. 360, their extremes kept apart below and from 180 so that both conventions of the
    // region find theirs.
    struct StationRun
    {
        int32_t first = 0;
        int32_t last = 0;
        int64_t stations = 0;
        int64_t samples = 0;
        int32_t minDay = noMin;
        int32_t maxDay = noMax;
        double lowWest = 1e300, lowEast = -1e300, highWest = 1e300, highEast = -1e300;
        double south = 1e300, north = -1e300;
        // One per variable the record has counts for.
        const uint32_t* counts = nullptr;
    };
    void addRun(const StationRun& run);
    // Returns the new station count; ranges, dates and region are kept.
    int removeStation(QELStation* station);
    void addCruise(const PCruiseInfo* other);
    void changeSampleInfo(int sampleDiff, const std::vector<int32_t>& countDiffs);
    // The station s moved to the end of the collection.
    void applyOrderChange(int s);
    void setMinStationID(int id) { minStationID = id; }
    void setMaxStationID(int id) { maxStationID = id; }
    // Station count, id and day ranges and region again from the inventory's arrays.
    void updateDatesAndRegion();
    void clear();
    // A netCDF file is one cruise of n stations and total samples, every variable in every sample.
    void addNetcdfSetup(int n, int total);
    // Station s of a netCDF file; time is a fractional Gregorian day, -1e10 when missing.
    void addNetcdfStation(int s, int samples, double lon, double lat, double time);
    // The record's part of the inventory file; the caller sets little-endian and QEL::STREAMVERSION.
    // read leaves the stream's status to tell a short or foreign record.
    void read(QDataStream& in);
    void write(QDataStream& out) const;
    // The bytes write gives a little-endian stream (the inventory file's records): their count, and put at p, which
    // is returned past them.
    int64_t streamBytes() const { return fixedStreamBytes + 4 * static_cast<int64_t>(dataCounts.size()); }
    char* putStream(char* p) const;
    // One listing line without its line end, in the local 8-bit encoding.
    void writeASCII(FILE* f) const;

    int32_t cruiseID = -1;
    int32_t minStationID = noMin;
    int32_t maxStationID = noMax;
    int32_t minGregorianDay = noMin;
    int32_t maxGregorianDay = noMax;
    int32_t stationCount = 0;
    int32_t sampleCount = 0;
    CruiseCounts dataCounts;
    QELMapDomain nativeMapDomain;
    QELCruiseInfo* owner;
    QELCollectionInventory* inventory;

private:
    // Every field before the per-variable counts, and their number; nothing is set when short.
    bool readFixedPart(ByteCursor& in, uint32_t& countCount);
};
