#pragma once

#include "collection/AvailabilityRow.h"
#include "collection/CruiseStore.h"
#include "maps/QELMapDomain.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class PCollectionInventory;
class QELCollection;
class QELCruiseInfo;

// Compact summary of every station of an open collection, kept in the collection's inventory
// file: per station its cruise, position, date, time of day, sample count and accession number,
// per data variable which stations hold values, and a record per cruise and for all cruises.
// Owns its PCollectionInventory and forwards to it.
class QELCollectionInventory
{
public:
    explicit QELCollectionInventory(QELCollection* collection);
    QELCollectionInventory(const QELCollectionInventory&) = delete;
    QELCollectionInventory& operator=(const QELCollectionInventory&) = delete;
    // Writes the inventory file first when the inventory was changed.
    virtual ~QELCollectionInventory();

    PCollectionInventory* implementation() const { return d; }

    // Reads the inventory file, or rebuilds it from the station headers; the cruise count.
    int load();
    int cruiseCount() const;
    // Ascending.
    QStringList cruiseNames() const;
    const CruiseStore& cruiseMap() const;
    // Null for an unknown label.
    QELCruiseInfo* cruiseInfo(const QString& label) const;
    // Cruise id -1: all cruises.
    QELCruiseInfo* summaryCruiseInfo() const;

    // -1 outside the stations.
    int cruiseID(int station) const;
    // False for a null output; ids outside the stations give -1.
    bool cruiseIDs(int* out, int n, const int* stationIds) const;
    // Degrees; -1e10 when missing or outside the stations.
    double longitude(int station) const;
    double latitude(int station) const;
    bool longitudes(double* out, int n, const int* stationIds) const;
    bool latitudes(double* out, int n, const int* stationIds) const;
    // With the time of day when known; -1e10 without a date or outside the stations.
    double decimalYear(int station) const;
    bool decimalYears(double* out, int n, const int* stationIds) const;
    // Station -1: the collection's total; 0 outside the stations.
    int sampleCount(int station) const;
    int sampleCount(int n, const int* stationIds) const;
    // Values of the data variable in the collection.
    int dataCount(int variable) const;
    // 0xFFFFFFFF outside the stations.
    uint32_t accessionNumber(int station) const;
    // -1 for 0xFFFFFFFF, without numbers or when no station holds it.
    int stationIDFromAccessionNumber(uint32_t accessionNumber) const;
    QELMapDomain nativeMapDomain() const;

    // The arrays themselves, one entry per station; null before a load.
    const int32_t* cruiseIdData() const;
    const int32_t* gregorianDayData() const;
    // Units of 1/14400 day, -32768 missing.
    const int16_t* dayTimeData() const;
    const int32_t* sampleCountData() const;
    // None while no station has an accession number.
    const uint32_t* accessionNumberData() const;
    // One bit array per data variable.
    const std::vector<AvailabilityRow>& availabilityData() const;

private:
    PCollectionInventory* d;
};
