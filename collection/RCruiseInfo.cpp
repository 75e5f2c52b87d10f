/*
 * Builds one cruise record from a netCDF collection. The netCDF path asks the collection's reader
 * for station and sample totals, announces them to the record's implementation object, then hands
 * over position, time and sample count station by station. The reader holds a current station, so
 * each station must be set before its position and time are read.
 */
#include "collection/RCruiseInfo.h"
#include "util/QEL.h"

#include "collection/NetCdfEngine.h"
#include "collection/PCollection.h"
#include "collection/PCruiseInfo.h"
#include "collection/QELCollection.h"
#include "collection/RCollectionInventory.h"

#include <QFileInfo>

RCruiseInfo::RCruiseInfo(RCollectionInventory* inventory) : QELCruiseInfo(inventory), appInventory(inventory) { }

RCruiseInfo::RCruiseInfo(RCollectionInventory* inventory, QELStation* station, int cruiseId)
    : QELCruiseInfo(inventory, station, cruiseId), appInventory(inventory)
{
}

RCruiseInfo::RCruiseInfo(RCollectionInventory* inventory, QDataStream& in)
    : QELCruiseInfo(inventory, in), appInventory(inventory)
{
}

QString RCruiseInfo::availabilityString() const
{
    return appInventory && appInventory->isNetCdf() ? missString : QELCruiseInfo::availabilityString();
}

QString RCruiseInfo::addNetcdf()
{
    QELCollection* collection = appInventory ? appInventory->appCollection() : nullptr;
    NetCdfEngine* reader
        = collection && collection->collection() ? collection->collection()->netCdfFileReader() : nullptr;
    if (!reader)
        return QString();
    const int n = collection->stationCount();
    // With ragged samples, samplesPerStation is used as the total as it stands; otherwise 4
    // stations of 10 samples give 40. A negative count is taken as 0.
    const int total = std::max(reader->samplesPerStation(), 0) * (reader->hasRaggedSamples() ? 1 : n);
    PCruiseInfo* d = implementation();
    d->addNetcdfSetup(n, total);
    for (int s = 0; s < n; ++s) {
        const int samples = reader->setStation(s);
        RNcHyperSlab slab;
        // A coordinate the reader leaves unset stays missing.
        double lon = QEL::missDOUBLE, lat = QEL::missDOUBLE;
        reader->getCurrentPos(&lon, &lat, slab);
        const double time = reader->getCurrentTime(slab);
        d->addNetcdfStation(s, samples, lon, lat, time);
    }
    return reader->engineFileName();
}
