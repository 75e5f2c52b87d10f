#pragma once

#include "collection/QELCruiseInfo.h"

#include <QDataStream>
#include <QString>

class QELStation;
class RCollectionInventory;

// The cruise record of the application's inventory; a netCDF file makes one cruise of all its
// stations, read through the collection's netCDF reader.
class RCruiseInfo : public QELCruiseInfo
{
public:
    explicit RCruiseInfo(RCollectionInventory* inventory);
    RCruiseInfo(RCollectionInventory* inventory, QELStation* station, int cruiseId);
    RCruiseInfo(RCollectionInventory* inventory, QDataStream& in);

    // "unavailable" for a netCDF collection.
    QString availabilityString() const override;
    // Fills the record and the inventory from every station of the netCDF file; the cruise label
    // (the file's name), empty when the collection has no reader.
    QString addNetcdf();

private:
    RCollectionInventory* appInventory;
};
