#pragma once

#include "maps/QELMapDomain.h"

#include <QDataStream>

#include <cstdint>
#include <cstdio>
#include <vector>

class QELCollectionInventory;
class QELCruiseInfo;
class QELStation;

// Counts, id and day ranges, region and per-variable value counts of the
// stations that share one cruise label; the handle QELCruiseInfo owns it.
class PCruiseInfo
{
public:
    PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory);

    static constexpr int32_t noMin = 2147483646;
    static constexpr int32_t noMax = -2147483646;

    void addStation(QELStation* station);
    // Returns the new station count; ranges, dates and region are kept.
    int removeStation(QELStation* station);
    void addCruise(const PCruiseInfo* other);
    void changeSampleInfo(int sampleDiff, const std::vector<int32_t>& countDiffs);
    // The station s moved to the end of the collection.
    void applyOrderChange(int s);
    void setMinStationID(int id) { minStation = id; }
    void setMaxStationID(int id) { maxStation = id; }
    void setCruiseID(int id) { cruise = id; }
    void clear();
    // Little-endian stream form of the inventory file.
    void read(QDataStream& in);
    void write(QDataStream& out) const;
    // One listing line without its line end, in the local 8-bit encoding.
    void writeASCII(FILE* f) const;

    int32_t cruise = -1;
    int32_t minStation = noMin;
    int32_t maxStation = noMax;
    int32_t minDay = noMin;
    int32_t maxDay = noMax;
    int32_t stations = 0;
    int32_t samples = 0;
    std::vector<int32_t> counts;
    QELMapDomain domain;
    QELCruiseInfo* owner;
    QELCollectionInventory* inventory;
};
