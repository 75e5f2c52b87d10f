/*
 * Answers queries about stations, cruises and data variables from the arrays and cruise records
 * that PCollectionInventory keeps in memory. The single-station getters test the id with holds()
 * before they touch an array and return a marker value for an id that fails; the batch getters
 * call them once per id, so both forms agree on edge cases. Collection totals and the map domain
 * come from the summary cruise record, with a fallback while there is none.
 */
#include "collection/QELCollectionInventory.h"

#include "collection/PCollectionInventory.h"
#include "util/QEL.h"
#include "collection/QELCruiseInfo.h"
#include "util/Calendar.h"

namespace {
}

// The private object receives this before d is set, so its constructor may store the pointer but
// must not call back into this class.
QELCollectionInventory::QELCollectionInventory(QELCollection* collection)
    : d(new PCollectionInventory(collection, this))
{
}

QELCollectionInventory::~QELCollectionInventory()
{
    delete d;
}

int QELCollectionInventory::load()
{
    return d->load();
}

int QELCollectionInventory::cruiseCount() const
{
    return d->cruiseCount();
}

QStringList QELCollectionInventory::cruiseNames() const
{
    return d->cruiseNames();
}

const CruiseStore& QELCollectionInventory::cruiseMap() const
{
    // A reference to the live store, not a snapshot; it must not be used after the inventory is
    // destroyed.
    return d->cruiseMap;
}

QELCruiseInfo* QELCollectionInventory::cruiseInfo(const QString& label) const
{
    return d->cruiseInfo(label);
}

QELCruiseInfo* QELCollectionInventory::summaryCruiseInfo() const
{
    // The smart pointer keeps ownership, so callers must not delete the result; it is null while
    // there is no summary.
    return d->summaryCruiseInfo.get();
}

int QELCollectionInventory::cruiseID(int station) const
{
    return d->holds(station) ? d->cruiseIdData[static_cast<size_t>(station)] : -1;
}

bool QELCollectionInventory::cruiseIDs(int* out, int n, const int* stationIds) const
{
    if (!out)
        return false;
    // Entry k of the output belongs to stationIds[k], so ids may repeat and come in any order. The
    // output needs room for n entries; with n = 0 nothing is written and the result is still true.
    for (int k = 0; k < n; ++k)
        out[k] = cruiseID(stationIds[k]);
    return true;
}

double QELCollectionInventory::longitude(int station) const
{
    return d->holds(station) ? d->longitude(station) : QEL::missDOUBLE;
}

double QELCollectionInventory::latitude(int station) const
{
    return d->holds(station) ? d->latitude(station) : QEL::missDOUBLE;
}

bool QELCollectionInventory::longitudes(double* out, int n, const int* stationIds) const
{
    if (!out)
        return false;
    for (int k = 0; k < n; ++k)
        out[k] = longitude(stationIds[k]);
    return true;
}

bool QELCollectionInventory::latitudes(double* out, int n, const int* stationIds) const
{
    if (!out)
        return false;
    for (int k = 0; k < n; ++k)
        out[k] = latitude(stationIds[k]);
    return true;
}

double QELCollectionInventory::decimalYear(int station) const
{
    if (!d->holds(station))
        return QEL::missDOUBLE;
    const size_t s = static_cast<size_t>(station);
    const int32_t day = d->gregorianDayData[s];
    // Tested before any arithmetic, since the marker would otherwise be converted as if it were a
    // date.
    if (day == QEL::missINT32)
        return QEL::missDOUBLE;
    const int16_t t = d->dayTimeData[s];
    // A missing time does not make the date missing: the whole day is converted instead.
    if (t == PCollectionInventory::missDayTime)
        return decimalYearFromGregorianDay(static_cast<int>(day));
    // One unit is 1/14400 day, or 6 seconds, so a stored 7200 stands for 12:00.
    return decimalYearFromGregorianDay(day + t / PCollectionInventory::dayTimeUnits);
}

bool QELCollectionInventory::decimalYears(double* out, int n, const int* stationIds) const
{
    if (!out)
        return false;
    for (int k = 0; k < n; ++k)
        out[k] = decimalYear(stationIds[k]);
    return true;
}

int QELCollectionInventory::sampleCount(int station) const
{
    // Has to come before the holds() test, which guards the array index and knows nothing of this
    // special id.
    if (station == -1)
        return d->summaryCruiseInfo ? d->summaryCruiseInfo->sampleCount() : 0;
    return d->holds(station) ? d->sampleCountData[static_cast<size_t>(station)] : 0;
}

int QELCollectionInventory::sampleCount(int n, const int* stationIds) const
{
    int total = 0;
    // A null id list ends the loop at once and gives 0. Repeated ids count each time, and an id of
    // -1 adds the total of the whole collection.
    for (int k = 0; stationIds && k < n; ++k)
        total += sampleCount(stationIds[k]);
    return total;
}

int QELCollectionInventory::dataCount(int variable) const
{
    // Without a summary the result is -1, whereas sampleCount(-1) gives 0 in that case.
    return d->summaryCruiseInfo ? d->summaryCruiseInfo->dataCount(variable) : -1;
}

uint32_t QELCollectionInventory::accessionNumber(int station) const
{
    // The number array can be empty although stations exist, so it is not indexed directly here as
    // the sample counts are.
    return d->holds(station) ? d->accessionNumberOf(station) : PCollectionInventory::noAccessionNumber;
}

int QELCollectionInventory::stationIDFromAccessionNumber(uint32_t accessionNumber) const
{
    if (accessionNumber == PCollectionInventory::noAccessionNumber || d->accessionNumberData.empty())
        return -1;
    // A linear scan, so the cost of a lookup grows with the number of stations. If two stations
    // hold the number, the lower station id is returned.
    for (size_t s = 0; s < d->accessionNumberData.size(); ++s)
        if (d->accessionNumberData[s] == accessionNumber)
            return static_cast<int>(s);
    return -1;
}

QELMapDomain QELCollectionInventory::nativeMapDomain() const
{
    return d->summaryCruiseInfo ? d->summaryCruiseInfo->nativeMapDomain() : QELMapDomain();
}

const int32_t* QELCollectionInventory::cruiseIdData() const
{
    // data() of an empty vector need not be null, hence the explicit test. The pointer goes stale
    // when the vector reallocates, so it should not be kept across a load; the same holds for the
    // array getters below.
    return d->cruiseIdData.empty() ? nullptr : d->cruiseIdData.data();
}

const int32_t* QELCollectionInventory::gregorianDayData() const
{
    return d->gregorianDayData.empty() ? nullptr : d->gregorianDayData.data();
}

const int16_t* QELCollectionInventory::dayTimeData() const
{
    return d->dayTimeData.empty() ? nullptr : d->dayTimeData.data();
}

const int32_t* QELCollectionInventory::sampleCountData() const
{
    return d->sampleCountData.empty() ? nullptr : d->sampleCountData.data();
}

const uint32_t* QELCollectionInventory::accessionNumberData() const
{
    return d->accessionNumberData.empty() ? nullptr : d->accessionNumberData.data();
}

const std::vector<AvailabilityRow>& QELCollectionInventory::availabilityData() const
{
    return d->availabilityData;
}
