#pragma once

#include "maps/QELMapDomain.h"
#include "util/Calendar.h"

#include <QDataStream>
#include <QString>

class PCruiseInfo;
class QELCollectionInventory;
class QELStation;

// Summary of the stations that share one cruise label, or of the whole
// collection (cruise id -1); kept by the collection inventory and stored in
// its file. Owns its PCruiseInfo.
class QELCruiseInfo
{
public:
    // Empty record: id -1, no stations, empty domain.
    explicit QELCruiseInfo(QELCollectionInventory* inventory);
    // Empty record with the id, then the station added.
    QELCruiseInfo(QELCollectionInventory* inventory, QELStation* station, int cruiseId);
    // Read from the stream form.
    QELCruiseInfo(QELCollectionInventory* inventory, QDataStream& in);
    // From the stream form's bytes with so many per-variable counts (see PCruiseInfo).
    QELCruiseInfo(QELCollectionInventory* inventory, const char* stream, uint32_t counts, bool swapped);
    // The same made at place from a little-endian stream on a little-endian machine (which the caller has made
    // sure of), in one call with nothing else called per field.
    static QELCruiseInfo* makeFromLittleEndian(void* place, QELCollectionInventory* inventory, const char* stream,
                                               uint32_t counts);
    QELCruiseInfo(const QELCruiseInfo&) = delete;
    QELCruiseInfo& operator=(const QELCruiseInfo&) = delete;
    virtual ~QELCruiseInfo();

    // One character per data variable: "-" without values, else the tenths of
    // the samples holding one (9 at most); "." after every 5th, "|" after every 10th.
    virtual QString availabilityString() const;

    PCruiseInfo* implementation() const { return d; }

    static const QString missString;

    int cruiseID() const;
    int stationCount() const;
    int sampleCount() const;
    int minStationID() const;
    int maxStationID() const;
    int minGregorianDay() const;
    int maxGregorianDay() const;
    const QELMapDomain& nativeMapDomain() const;
    int variableCount() const;
    // -1 for i outside the variables.
    int dataCount(int i) const;

    // The first or (last) the last day, or missString when none is known.
    QString dateString(bool last, QEL::DateFormat format) const;
    QString longitudeRangeString() const;
    QString latitudeRangeString() const;

private:
    struct LittleEndian
    {
    };
    QELCruiseInfo(QELCollectionInventory* inventory, const char* stream, uint32_t counts, LittleEndian);

    PCruiseInfo* d;
    // The record lies inside its handle: an inventory holds one per cruise, and each allocation counts.
    alignas(8) unsigned char storage[256];
};
