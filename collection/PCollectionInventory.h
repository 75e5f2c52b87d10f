#pragma once

#include "collection/AvailabilityRow.h"
#include "collection/CruiseStore.h"
#include "maps/QELMapDomain.h"
#include "util/BulkAllocator.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFile;
class QELCollection;
class QELCollectionInventory;
class QELCruiseInfo;
class QELStation;

// Per-station and per-cruise summary of an open collection held in flat arrays: cruise id,
// position, date, time of day, sample count and accession number per station, one availability
// bit per station and data variable, and a summary record per cruise and for all cruises.
// The handle QELCollectionInventory owns it.
class PCollectionInventory
{
public:
    static constexpr int32_t fileTag = 0x20766E69; // "inv "
    static constexpr int32_t fileVersion = 13;
    static constexpr uint32_t noAccessionNumber = 0xFFFFFFFFu;
    static constexpr uint32_t missLongitude = 0xFFFFFFFFu;
    static constexpr int16_t missDayTime = -32768;
    // Positions are stored in units of 1e-7 degree.
    static constexpr double positionUnits = 1e7;
    // Time of day in units of 1/14400 day.
    static constexpr double dayTimeUnits = 14400.0;
    // Progress is reported every so many stations while rebuilding.
    static constexpr int progressStep = 5000;
    // Runs on the thread that puts a file of a load in place, before its flush: the tests widen the time in which
    // the file is not there yet.
    static inline std::function<void()> beforeLaterCommit;

    // What the cruise validity asks of a station filter.
    struct CruiseFilter
    {
        // The cruise-label criterion; empty: every label passes.
        std::function<bool(const QString&)> isValidCruise;
        // The filter map's domain.
        QELMapDomain mapDomain;
        // Required data-variable ids, in list order.
        QList<int> requiredVarIds;
        // Any one required variable suffices instead of all.
        bool useOrLogic = false;
        // The required-variable expression: given whether each required variable has data in the
        // cruise, in list order, whether the cruise passes; empty: none.
        std::function<bool(const std::vector<bool>& present)> requiredVarExpression;
    };

    PCollectionInventory(QELCollection* collection, QELCollectionInventory* owner);
    PCollectionInventory(const PCollectionInventory&) = delete;
    PCollectionInventory& operator=(const PCollectionInventory&) = delete;
    // Writes the file first when modified.
    ~PCollectionInventory();

    // Reads the file or rebuilds; the callback is called every progressStep stations of a rebuild.
    int load(const std::function<void()>& callback = nullptr);
    // Replaces the inventory by the file's content; 0 cruises for a missing, stale, foreign,
    // short or otherwise unusable file (which is deleted unless it could not be opened).
    int read(const QString& path);
    // Through a temporary file and a rename; the cruise count, or -1 (modified left set) when
    // the file could not be written. Later: once the bytes are written, the flush to disk and the rename
    // finish on a thread of their own (a file that cannot be put in place is then simply missing).
    enum class Commit { Now, Later };
    int write(const QString& path, Commit commit = Commit::Now);
    // Waits until every file written with Commit::Later is in place or given up. Whatever reads, copies, moves,
    // removes or packages a collection's files calls it first.
    static void finishFileWrites();
    void clear();
    // False (inventory cleared) when memory cannot be had; filled with the missing entries unless they are
    // about to be read whole.
    bool allocateArrays(int n, int v, bool filled = true);
    void addStation(QELStation* station);
    // Enters the record (owned from now on) and adds it to the summary; returns its cruise id.
    int addCruise(const QString& label, QELCruiseInfo* info);

    int cruiseCount() const { return cruiseMap.size(); }
    QStringList cruiseNames() const { return cruiseMap.keys(); }
    QELCruiseInfo* cruiseInfo(QStringView label) const { return cruiseMap.value(label); }
    // Stations and data variables the arrays are sized for.
    int stationsHeld() const { return nHeld; }
    int variablesHeld() const { return vHeld; }
    bool holds(int s) const { return s >= 0 && s < nHeld; }

    // Entries of station s; the callers check s.
    void setPosition(int s, double lon, double lat);
    // A position that isUsablePosition has passed and brought into range.
    void storeUsablePosition(int s, double lon, double lat)
    {
        const size_t i = static_cast<size_t>(s);
        if (lon < 0)
            lon += 360;
        // In range the conversion truncates as std::trunc does, without its call or bit steps.
        longitudeData[i] = static_cast<uint32_t>(static_cast<int64_t>(lon * positionUnits));
        latitudeData[i] = static_cast<int32_t>(static_cast<int64_t>(lat * positionUnits));
    }
    void setGregorianDay(int s, int32_t day) { gregorianDayData[static_cast<size_t>(s)] = day; }
    void setDayTime(int s, int16_t t) { dayTimeData[static_cast<size_t>(s)] = t; }
    void setSampleCount(int s, int32_t n) { sampleCountData[static_cast<size_t>(s)] = n; }
    void setAccessionNumber(int s, uint32_t a)
    {
        if (accessionNumberData.empty()) {
            if (a == noAccessionNumber)
                return;
            accessionNumberData.assign(static_cast<size_t>(nHeld), noAccessionNumber);
        }
        accessionNumberData[static_cast<size_t>(s)] = a;
    }
    uint32_t accessionNumberOf(int s) const
    {
        return accessionNumberData.empty() ? noAccessionNumber : accessionNumberData[static_cast<size_t>(s)];
    }
    void setAvailability(int varID, int s, bool on)
    {
        availabilityData[static_cast<size_t>(varID)].setBit(s, on);
    }
    double longitude(int s) const;
    // Whether a station position goes into the arrays and the cruise domains; a present one is
    // brought into range as the arrays take it (longitude -360 .. 360, latitude -90 .. 90).
    static bool isUsablePosition(double& lon, double& lat)
    {
        // Nearly every position is in range already and stays as it is: no call for it while rebuilding.
        if (lat >= -90 && lat <= 90 && lon >= -360 && lon <= 360)
            return true;
        return isUsableOutOfRange(lon, lat);
    }
    double latitude(int s) const;

    // The station's time of day, missDayTime without hour or minute.
    static int16_t dayTimeOf(const QELStation* station);
    static int16_t dayTimeOf(double hour, double minute, double second);
    // The station's Gregorian day, QEL::missINT32 without a full date.
    static int32_t gregorianDayOf(const QELStation* station);
    static int32_t gregorianDayOf(double year, double month, double day);
    // The station's cruise label.
    static QString cruiseLabelOf(const QELStation* station);

    // Null for an id no cruise has.
    QELCruiseInfo* cruiseInfoOf(int cruiseId) const;

    // Incremental maintenance; stationId is the station's id before any move to the end. When
    // a station's data and meta data changed, the data change comes first and the order change last.
    bool applyDataChange(QELStation* current, int stationId, QELStation* previous);
    bool applyMetaDataChange(QELStation* current, int stationId, QELStation* previous);
    void applyOrderChange(int stationId, const QString& cruiseLabel);
    // Every station of the cruise labelled oldLabel now carries newLabel.
    bool renameCruise(const QString& oldLabel, const QString& newLabel);
    void setCruiseValidity(const CruiseFilter& filter, bool useDomain, bool useRequiredVars);
    bool isValid(int cruiseId) const;
    bool isValid(const QString& label) const;
    const bool* cruiseValidFlags() const { return cruiseValidityComputed ? cruiseValidFlagData.get() : nullptr; }

    // Recomputes station count, id and day ranges and region of a record from the arrays.
    void updateDatesAndRegion(QELCruiseInfo* info) const;
    // Span sum of all cruises over N; 1.0 without stations.
    void updateSortingState();

    QELCollection* collection;
    bool modified = false;
    bool loaded = false;
    bool cruiseValidityComputed = false;
    double storageState = 1.0;
    double sortingState = 1.0;
    // Empty while no station has a number, as in most collections: a reload or rebuild then writes no array for them.
    BulkArray<uint32_t> accessionNumberData;
    std::vector<AvailabilityRow> availabilityData;
    std::unique_ptr<QELCruiseInfo> summaryCruiseInfo;
    BulkArray<int32_t> cruiseIdData;
    std::unique_ptr<bool[]> cruiseValidFlagData;
    BulkArray<int32_t> latitudeData;
    BulkArray<uint32_t> longitudeData;
    BulkArray<int32_t> gregorianDayData;
    BulkArray<int16_t> dayTimeData;
    BulkArray<int32_t> sampleCountData;
    CruiseStore cruiseMap;
    QELCollectionInventory* owner;
    int32_t maxCruiseId = -1;

private:
    // The arrays and cruises from the station records; false when they cannot be held.
    bool rebuild(const std::function<void()>& callback);
    // isUsablePosition of a position outside the ranges, missing or not a number.
    static bool isUsableOutOfRange(double& lon, double& lat);
    // The open file's content after the checks of read; false when it is not this collection's inventory.
    bool readFile(int fd);
    void ensureValidFlags();
    // A record under the label of the station taken as the station at s.
    QELCruiseInfo* newCruiseInfo(const QString& label, QELStation* station, int cruiseId, int s);
    // The record of the cruise with this label, made with the next cruise id when there is none.
    QELCruiseInfo* cruiseFor(const QString& label);

    int nHeld = 0;
    int vHeld = 0;
    int validFlagCount = 0;
    // Size of the data file when the storage state was last computed; lets an in-place
    // rewrite be told from a move to the end.
    double dataFileSize = 0;
};
