/*
 * Gives read access to the summary of one cruise: counts, id and day ranges, map domain and the
 * display strings derived from them. The constructors build the PCruiseInfo record by placement
 * new inside the handle's own storage and differ in where its contents come from. The accessors
 * then read that record through d, and the destructor ends it by hand.
 */
#include "collection/QELCruiseInfo.h"

#include "collection/PCruiseInfo.h"

#include <algorithm>
#include <new>

const QString QELCruiseInfo::missString = QStringLiteral("unavailable");

// storage is declared after d but has no initialiser, so nothing overwrites the record once it has
// been built there.
QELCruiseInfo::QELCruiseInfo(QELCollectionInventory* inventory) : d(new (storage) PCruiseInfo(this, inventory)) { }

QELCruiseInfo::QELCruiseInfo(QELCollectionInventory* inventory, QELStation* station, int cruiseId)
    : d(new (storage) PCruiseInfo(this, inventory))
{
    d->cruiseID = cruiseId;
    d->addStation(station);
}

QELCruiseInfo::QELCruiseInfo(QELCollectionInventory* inventory, QDataStream& in)
    : d(new (storage) PCruiseInfo(this, inventory))
{
    d->read(in);
}

QELCruiseInfo::QELCruiseInfo(QELCollectionInventory* inventory, const char* stream, uint32_t counts, bool swapped)
    : d(new (storage) PCruiseInfo(this, inventory, stream, counts, swapped))
{
}

QELCruiseInfo::QELCruiseInfo(QELCollectionInventory* inventory, const char* stream, uint32_t counts, LittleEndian)
    : d(new (storage) PCruiseInfo(this, inventory, stream, counts, PCruiseInfo::LittleEndianHost()))
{
}

// Allocates nothing: place must have the size and alignment of a QELCruiseInfo, and whoever
// provided it calls the destructor explicitly instead of using delete.
QELCruiseInfo* QELCruiseInfo::makeFromLittleEndian(void* place, QELCollectionInventory* inventory, const char* stream,
                                                   uint32_t counts)
{
    return new (place) QELCruiseInfo(inventory, stream, counts, LittleEndian());
}

QELCruiseInfo::~QELCruiseInfo()
{
    // Placement new made the record, so its destructor is called directly and no memory is freed.
    // The build stops if PCruiseInfo outgrows the storage.
    static_assert(sizeof(PCruiseInfo) <= sizeof storage && alignof(PCruiseInfo) <= 8, "the record fits its handle");
    d->~PCruiseInfo();
}

QString QELCruiseInfo::availabilityString() const
{
    QString text;
    text.reserve(static_cast<int>(d->dataCounts.size() * 6 / 5 + 1));
    for (size_t i = 0; i < d->dataCounts.size(); ++i) {
        // Widened to 64 bits so that count * 10 can't overflow. With 20 samples, 7 values give 70
        // / 20 = 3, all 20 give 10, capped to 9, and a single value gives '0', which stays
        // distinct from '-'.
        const int64_t count = d->dataCounts[i];
        if (count <= 0)
            text += QLatin1Char('-');
        else if (d->sampleCount <= 0)
            text += QLatin1Char('9'); // values without a sample count: as full as it gets
        else
            text += QLatin1Char(static_cast<char>('0' + std::min<int64_t>(9, count * 10 / d->sampleCount)));
        // Multiples of 10 are multiples of 5 too, so they are tested first.
        if ((i + 1) % 10 == 0)
            text += QLatin1Char('|');
        else if ((i + 1) % 5 == 0)
            text += QLatin1Char('.');
    }
    return text;
}

int QELCruiseInfo::cruiseID() const
{
    return d->cruiseID;
}

int QELCruiseInfo::stationCount() const
{
    return d->stationCount;
}

int QELCruiseInfo::sampleCount() const
{
    return d->sampleCount;
}

int QELCruiseInfo::minStationID() const
{
    return d->minStationID;
}

int QELCruiseInfo::maxStationID() const
{
    return d->maxStationID;
}

int QELCruiseInfo::minGregorianDay() const
{
    return d->minGregorianDay;
}

int QELCruiseInfo::maxGregorianDay() const
{
    return d->maxGregorianDay;
}

const QELMapDomain& QELCruiseInfo::nativeMapDomain() const
{
    return d->nativeMapDomain;
}

int QELCruiseInfo::variableCount() const
{
    return static_cast<int>(d->dataCounts.size());
}

int QELCruiseInfo::dataCount(int i) const
{
    return i >= 0 && i < variableCount() ? d->dataCounts[static_cast<size_t>(i)] : -1;
}

QString QELCruiseInfo::dateString(bool last, QEL::DateFormat format) const
{
    const int day = last ? d->maxGregorianDay : d->minGregorianDay;
    if (day == PCruiseInfo::noMin || day == PCruiseInfo::noMax)
        return missString;
    int year = 0, month = 0, dd = 0;
    gregorianDate(day, year, month, dd);
    // The :: reaches the free function, which the member of the same name hides here.
    return ::dateString(format, year, month, dd);
}

QString QELCruiseInfo::longitudeRangeString() const
{
    return d->nativeMapDomain.longitudeRangeString(1);
}

QString QELCruiseInfo::latitudeRangeString() const
{
    return d->nativeMapDomain.latitudeRangeString(1);
}
