/*
 * Gives a station one number computed from its metadata, such as a position, a cruise number, a
 * section coordinate or a date value, and writes it to all its samples. The entry point at the end
 * asks a helper for the number, and the helper picks the source by the variable's kind. Kinds it
 * does not name itself go to the date conversion, which takes plain date parts and a parameter
 * array and so needs no station. Whatever cannot be determined becomes the missing value, which is
 * stored like any other result.
 */
#include "derived/DerivedKinds.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "maps/RSection.h"
#include "util/Calendar.h"

#include <algorithm>
#include <cmath>

namespace {

using D = DRVDVART::VarType;
constexpr double miss = QEL::missDOUBLE;

// Years the calendar arithmetic holds without overflowing; beyond them a date is no date.
constexpr int yearLimit = 1000000;

// A date part as the calendar takes it, the fraction cut off; false when it is missing or outside lo..hi.
bool datePart(double x, int& part, int lo, int hi)
{
    // The upper bound is open at hi + 1, so an hour of 23.7 passes and becomes 23 while 24 fails.
    // NaN fails both comparisons. On failure the caller's part keeps its initial value.
    if (x == miss || !(x >= lo && x < hi + 1.0))
        return false;
    part = static_cast<int>(x);
    return true;
}

bool validDate(int year, int month, int day)
{
    return year >= -yearLimit && year <= yearLimit && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The number a whole meta text reads as; missing otherwise.
double textNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The conversion also accepts texts such as "nan" and "inf", so success alone does not make a
    // usable number.
    return ok && std::isfinite(v) ? v : miss;
}

double stationConstant(DerivedFrame& f)
{
    RStation* station = f.station;
    RDrvdVariable& var = f.variable;
    const D kind = var.drvdType();
    switch (kind) {
    case D::LONGITUDE: {
        double lon = station->metaValue(QELVariable::LONGITUDEID);
        // With a map attached, the longitude is shifted to fit the map's west and east limits;
        // without one it stays as stored.
        if (const auto* map = static_cast<const RGeographicMap*>(var.vPointer(0))) {
            double west = 0, east = 0, south = 0, north = 0;
            map->domain(west, east, south, north);
            adjustLongitude(west, east, &lon, 1, QEL::LonRelative);
        }
        return lon;
    }
    case D::LATITUDE:
        return f.latitude;
    case D::STATIONNO:
        return station->metaValue(QELVariable::STATIONID);
    case D::CRUISENO: {
        const auto* coll = static_cast<const RCollection*>(var.vPointer(0));
        const RCollectionInventory* inventory = coll ? coll->collectionInventory() : nullptr;
        const int cruise = inventory && inventory->isLoaded() ? inventory->cruiseID(station->stationID()) : -1;
        // Cruise 0 is a valid index and is reported as 1; a negative index means no cruise.
        return cruise >= 0 ? cruise + 1.0 : miss;
    }
    case D::METAVARVALUE: {
        const QELVariable* meta = var.collection() ? var.collection()->metaVar(var.iParam(0, -1)) : nullptr;
        if (!meta)
            return miss;
        if (meta->isNumeric())
            return station->metaValue(meta);
        return textNumber(station->metaStringValue(meta));
    }
    case D::SECTION_COORDINATE: {
        const auto* section = static_cast<const RSection*>(var.vPointer(0));
        return section ? section->coordinateValue(station->stationID()) : miss;
    }
    default: {
        const QVector<int>& iParams = var.iParams();
        // The time kinds read parameters 1 to 4, so a shorter list is passed as null and they
        // return missing.
        return RDrvdVariable::derivedDateValue(
            station->metaValue(QELVariable::YEARID), station->metaValue(QELVariable::MONTHID),
            station->metaValue(QELVariable::DAYID), station->metaValue(QELVariable::HOURID),
            station->metaValue(QELVariable::MINUTEID), station->metaValue(QELVariable::SECONDID), kind,
            iParams.size() >= 5 ? iParams.constData() : nullptr);
    }
    }
}

} // namespace

double RDrvdVariable::derivedDateValue(double year, double month, double day, double hour, double minute, double second,
                                       DRVDVART::VarType kind, const int* iParams)
{
    // The day fraction takes out-of-range parts as 0.
    int h = 0, m = 0;
    // The result is ignored on purpose: a rejected hour or minute leaves the 0 set above.
    datePart(hour, h, 0, 23);
    datePart(minute, m, 0, 59);
    const double s = second == miss || !std::isfinite(second) ? 0.0 : second;
    const double dd = decimalDay(h, m, s);
    int y = 0, mo = 0, d = 0;
    const bool hasYear = datePart(year, y, -yearLimit, yearLimit);
    const bool hasMonth = datePart(month, mo, 1, 12);
    const bool hasDay = datePart(day, d, 1, 31);
    const bool hasDate = hasYear && hasMonth && hasDay;

    switch (kind) {
    case D::TIME:
    case D::TIMEVAR: {
        // Parameters 2, 3 and 4 are the reference year, month and day.
        if (!hasDate || !iParams || !validDate(iParams[2], iParams[3], iParams[4]))
            return miss;
        const int unit = iParams[1];
        if (unit == 0) {
            const double at = decimalYear(y, mo, d, h, m, s);
            const double reference = decimalYear(iParams[2], iParams[3], iParams[4], 0, 0, 0.0);
            return at == miss || reference == miss ? miss : at - reference;
        }
        if (unit != 1 && unit != 2)
            return miss;
        // One day and twelve hours after the reference gives 1.5 for unit 1 and 36 for unit 2.
        const double days = dd + gregorianDay(y, mo, d) - gregorianDay(iParams[2], iParams[3], iParams[4]);
        return unit == 1 ? days : days * 24.0;
    }
    case D::DAYOFYEAR:
    case D::DAYOFYEARVAR:
        return hasDate ? getDayOfYear(y, mo, d) - 1 + dd : miss;
    case D::DAYOFMONTH:
    case D::DAYOFMONTHVAR:
        // Counts elapsed days, so day 15 at 18:00 gives 14.75.
        return hasDay ? d - 1 + dd : miss;
    case D::MONTHOFYEAR:
    case D::MONTHOFYEARVAR:
        if (!hasMonth)
            return miss;
        // The start of 16 April gives 4 + 15 / 30 = 4.5. Without a year or a day the bare month
        // number is returned.
        return hasYear && hasDay ? mo + (d - 1 + dd) / gregorianDaysInMonth(y, mo) : mo;
    case D::YEAR:
    case D::YEARVAR:
        return hasYear ? y : miss;
    case D::DAYTIME:
    case D::DAYTIMEVAR:
        return dd * 24.0;
    case D::DAYOFWEEK:
    case D::DAYOFWEEKVAR:
        return hasDate ? gregorianDayOfWeek(y, mo, d) + dd : miss;
    default:
        return miss;
    }
}

int calcStationConstantKind(DerivedFrame& f)
{
    // Computed once, since nothing in it depends on the sample.
    const double v = stationConstant(f);
    // The flags keep what the frame gave them.
    std::fill(f.values, f.values + f.sampleCount, v);
    return f.sampleCount;
}
