#pragma once

#include "collection/PCollectionInventory.h"
#include "collection/QELCollectionInventory.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

class QELCollection;
class QELStation;
class RGeographicMap;
class RProgress;
class RStationFilter;

// The application's inventory: loading with progress, the file tests, the listings and the
// maintenance that follows station edits without a rebuild. A netCDF collection has no
// inventory file; its inventory is neither read nor written.
class RCollectionInventory : public QELCollectionInventory
{
public:
    using CruiseFilter = PCollectionInventory::CruiseFilter;

    explicit RCollectionInventory(QELCollection* collection);
    ~RCollectionInventory() override;

    // Reports one step every 5000 stations of a rebuild of more than 5000 stations.
    int load(RProgress* progress);
    int read(const QString& path);
    // The cruise count; -1 when the file could not be written.
    int write(const QString& path);
    void clear();
    bool isLoaded() const;
    // True when the file exists and begins with the tag and the version.
    bool isFileValid() const;
    // False when the file is older than the collection data.
    bool isFileUptoDate() const;
    // The file's modification time; 1 January 1900 00:00 local time without a file.
    QDateTime lastModified() const;
    const int32_t* latitudeData() const;
    const uint32_t* longitudeData() const;
    double storageState() const;
    double sortingState() const;

    using QELCollectionInventory::longitude;
    using QELCollectionInventory::longitudes;
    // Brought into the range from the map's west to its east longitude when a map is given.
    double longitude(int station, const RGeographicMap* map) const;
    bool longitudes(double* out, int n, const int* stationIds, const RGeographicMap* map) const;

    // Tab-separated listings in the local 8-bit encoding; false when the file cannot be written.
    bool writeASCII(const QString& path) const;
    bool writeInventoryByCruiseAndVariable(const QString& path) const;

    void addStation(QELStation* station);
    // True when a count or an availability bit changed; stationId is the id before any move.
    // After one write: applyDataChange, applyMetaDataChange, then applyOrderChange.
    bool applyDataChange(QELStation* current, int stationId, QELStation* previous);
    // True when the position, the date, the time of day or the cruise changed.
    bool applyMetaDataChange(QELStation* current, int stationId, QELStation* previous);
    // The station at stationId, of the cruise cruiseLabel, became the last one.
    void applyOrderChange(int stationId, const QString& cruiseLabel);
    void setCruiseValidity(const CruiseFilter& filter, bool useDomain, bool useRequiredVars);
    // Under a station filter's own hand-over; no filter makes every cruise valid.
    void setCruiseValidity(RStationFilter* filter, bool useDomain, bool useRequiredVars);
    // False until validity was computed.
    bool isValid(int cruiseId) const;
    bool isValid(const QString& label) const;
    // One flag per cruise id; null until validity was computed.
    const bool* cruiseValidFlagData() const;

    // A collection opened from a netCDF file: no inventory file, one cruise.
    bool isNetCdf() const;
    QELCollection* appCollection() const { return applicationCollection; }

private:
    QELCollection* applicationCollection;
    RProgress* runningProgress = nullptr;
};
