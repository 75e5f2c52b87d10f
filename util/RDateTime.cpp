/*
 * Turns dates and times, given as text or as numbers in a form chosen by a conversion code, into
 * year, month, day, hour, minute and seconds, and keeps the reference that relative values count
 * from. The text converters either parse the parts themselves or read one number and pass it to
 * the numeric overload of the same name. The numeric converters work out parts in doubles, turn
 * what does not fit into missing markers and normalise the rest. A reference stores its calendar
 * parts together with absDays, derived from them; relative day, hour, minute, second and
 * millisecond values are added to absDays, so it must be recomputed whenever the parts change.
 */
#include "util/RDateTime.h"

#include "util/QEL.h"
#include "util/Calendar.h"
#include "util/Formatting.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// Anything at or below the marker counts as missing, not just the marker itself.
bool isMissing(int part)
{
    return part <= QEL::missINT32;
}

// Reference year of the Chronological Julian Date calendar.
const int cjdYear = -4713;

// Relies on the relative codes being consecutive, 30 to 35; a new relative code outside that range
// would not be recognised here.
bool isRelative(int code)
{
    return code >= CnvYearsSince && code <= CnvMillisecondsSince;
}

// Codes whose text is a single number. The packed yyyymmdd, mmddyyyy and ddmmyyyy codes are left
// out because their text is split by digit positions through fixedLayouts.
bool readsNumber(int code)
{
    return (code >= CnvDayYmdFraction && code <= CnvYearFraction) || code == CnvChronologicalJulianDay;
}

// Days of a value counted in the unit of a relative code, without the reference.
double daysOf(double value, int code)
{
    // Each case falls into the next larger unit: 129600000 milliseconds become 129600 seconds,
    // 2160 minutes, 36 hours and finally 1.5 days. Days and years pass through unchanged.
    switch (code) {
    case CnvMillisecondsSince:
        value /= 1000.0;
        [[fallthrough]];
    case CnvSecondsSince:
        value /= 60.0;
        [[fallthrough]];
    case CnvMinutesSince:
        value /= 60.0;
        [[fallthrough]];
    case CnvHoursSince:
        value /= 24.0;
        break;
    default:
        break;
    }
    return value;
}

// A missing or non-finite number as NaN, which every formula below carries into parts that
// do not fit, and the calendar functions into missing parts.
double numberOrNaN(double v)
{
    return v == QEL::missDOUBLE || !std::isfinite(v) ? std::numeric_limits<double>::quiet_NaN() : v;
}

// Whether a whole-number part converts to int; one less than the int range, because the
// normalisation may carry one into it.
bool fitsPart(double part)
{
    // The comparison is false for NaN, so a missing number is rejected here without a test of its
    // own.
    return std::fabs(part) < double(std::numeric_limits<int>::max());
}

// A part the code does not set counts as fitting, because nothing will be converted for it.
bool fitsPart(const std::optional<double>& part)
{
    return !part || fitsPart(*part);
}

void setPart(const std::optional<double>& value, int& part)
{
    // Callers check fitsPart first; converting a double outside the int range is undefined.
    if (value)
        part = static_cast<int>(*value);
}

// Takes a time of day computed in doubles; parts that do not fit are missing.
void timeOfParts(double h, double m, double s, int& hour, int& minute, double& seconds)
{
    // One bad part makes the whole time missing, so a caller never gets an hour with a meaningless
    // minute.
    if (!fitsPart(h) || !fitsPart(m) || !std::isfinite(s)) {
        hour = minute = QEL::missINT32;
        seconds = QEL::missDOUBLE;
        return;
    }
    hour = static_cast<int>(h);
    minute = static_cast<int>(m);
    seconds = s;
}

// Time of day of the fraction of a number, truncating each part.
void timeOfFraction(double fraction, int& hour, int& minute, double& seconds)
{
    // For example 0.53125 gives t = 12.75, so hour 12, minute 45 and 0 seconds.
    const double t = 24.0 * fraction;
    const double h = std::trunc(t);
    const double m = std::trunc((t - h) * 60.0);
    timeOfParts(h, m, (t - (h + m / 60.0)) * 3600.0, hour, minute, seconds);
}

double referenceDecimalYear(const RDateTime& r)
{
    return decimalYear(r.year, r.month, r.day, r.hour, r.minute, r.seconds);
}

// As sscanf's %lg and %d read, which convert as strtod and strtol do, without parsing a format per call; the
// value is left as it was when nothing converts.
bool readNumber(const char* text, double& value)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text)
        return false;
    value = v;
    return true;
}

// When nothing converts, end points at text itself, so a caller can go on searching from there.
bool readInt(const char* text, int& value, const char** end = nullptr)
{
    char* stop = nullptr;
    const long v = std::strtol(text, &stop, 10);
    if (end)
        *end = stop;
    if (stop == text)
        return false;
    value = static_cast<int>(v);
    return true;
}

// yyyy[-mm[-dd[(T| )hh[:mm[:ss.sss]]]]]; true as soon as the year was read.
bool readIso(const char* text, bool withTime, int& year, int& month, int& day, int& hour, int& minute, double& seconds)
{
    // Expects lower-case text, since the time separator is searched as a small t. Parts that are
    // absent or unreadable keep the values the caller put in, so the caller presets them to
    // missing. For example "-5-03-01" reads year -5 and takes the next minus as the first
    // separator.
    const char* afterYear = text;
    if (!readInt(text, year, &afterYear))
        return false;
    // Searched after the year, so that the sign of a year before 1 is no separator.
    const char* first = std::strchr(afterYear, '-');
    if (!first)
        return true;
    readInt(first + 1, month);
    const char* second = std::strchr(first + 1, '-');
    if (!second)
        return true;
    readInt(second + 1, day);
    if (!withTime)
        return true;

    // The time follows whichever separator comes first, so that a zone word after the time
    // ("T06:00:00 utc") does not hide it.
    const char* rest = second + 1;
    const char* blank = std::strchr(rest, ' ');
    const char* t = std::strchr(rest, 't');
    const char* start = nullptr;
    // With "1950-01-01 06:00:00 utc" the blank comes before the t of the zone word, so the blank
    // starts the time.
    if (blank && t)
        start = blank < t ? blank : t;
    else
        start = blank ? blank : t;
    if (!start)
        return true;
    ++start;
    readInt(start, hour);
    const char* colon = std::strchr(start, ':');
    if (!colon)
        return true;
    readInt(colon + 1, minute);
    colon = std::strchr(colon + 1, ':');
    if (!colon)
        return true;
    readNumber(colon + 1, seconds);
    return true;
}

// Describes a text of exactly three numbers; order[i] tells which date part the i-th number is.
struct FixedLayout
{
    int code;
    const char* format;
    int order[3]; // 0 year, 1 month, 2 day, in the order of the numbers
};

// The widths in the packed formats split unseparated digits, so "20010315" reads as 2001, 3 and
// 15. With the order {1, 2, 0}, "03/15/2001" stores 3 as month, 15 as day and 2001 as year.
const FixedLayout fixedLayouts[] = {
    {CnvDateMdySlash, "%d/%d/%d", {1, 2, 0}},  {CnvDateYyyymmdd, "%4d%2d%2d", {0, 1, 2}},
    {CnvDateMmddyyyy, "%2d%2d%4d", {1, 2, 0}}, {CnvDateDdmmyyyy, "%2d%2d%4d", {2, 1, 0}},
    {CnvDateDmySlash, "%d/%d/%d", {2, 1, 0}},  {CnvDateYmdSlash, "%d/%d/%d", {0, 1, 2}},
};

struct TimeTypeInfo
{
    int type;
    const char* name;
    const char* referenceName; // null: the same as name
    ConversionType code;
};

// Searched by type and not indexed, as the first type is -1. The markers %1 to %3 take the year,
// month and day of the reference.
const TimeTypeInfo timeTypes[] = {
    {NotATime, "Not a Time", nullptr, CnvIdentity},
    {TimeIso8601, "time_ISO8601", nullptr, CnvIsoDateTime},
    {TimeChronologicalJulianDate, "Chronological Julian Date [days]", nullptr, CnvChronologicalJulianDay},
    {TimeYearsSince, "Time [years]", "Time [years since %1-%2-%3]", CnvYearsSince},
    {TimeDayOfYear, "Day of Year [days]", nullptr, CnvIdentity},
    {TimeDayOfMonth, "Day of Month [days]", nullptr, CnvIdentity},
    {TimeMonDayYr, "mon/day/yr", nullptr, CnvDateMmddyyyy},
    {TimeDaysSince, "Time [days]", "Time [days since %1-%2-%3]", CnvDaysSince},
    {TimeHoursSince, "Time [hours]", "Time [hours since %1-%2-%3]", CnvHoursSince},
    {TimeMinutesSince, "", "", CnvMinutesSince},
    {TimeSecondsSince, "Time [seconds]", "Time [seconds since %1-%2-%3]", CnvSecondsSince},
    {TimeMillisecondsSince, "Time [milliseconds]", "Time [milliseconds since %1-%2-%3]", CnvMillisecondsSince},
};

// Null for a type that is not in the table; callers must handle it.
const TimeTypeInfo* timeTypeInfo(TimeType type)
{
    for (const TimeTypeInfo& info : timeTypes) {
        if (info.type == type)
            return &info;
    }
    return nullptr;
}

} // namespace

RDateTime::RDateTime()
{
    reset();
}

RDateTime::RDateTime(int year, int month, int day, int hour, int minute, double seconds)
{
    setDateTime(year, month, day, hour, minute, seconds);
}

RDateTime::RDateTime(const char* units)
{
    setDateTime(units);
}

RDateTime::RDateTime(const QString& label, const QString& units)
{
    setDateTime(label, units);
}

// The state that a failed text reading leaves behind, so absDays has to match the parts set here.
void RDateTime::reset()
{
    year = 0;
    month = 1;
    day = 1;
    hour = 0;
    minute = 0;
    seconds = 0.0;
    calendar = 0;
    absDays = gregorianDay(0, 1, 1);
}

// Order matters: the hour and minute defaults come before the normalisation, and absDays is
// computed last because it uses the normalised hour and minute. A carry into the next day is
// dropped.
void RDateTime::takeParts(int y, int mo, int d, int h, int mi, double s)
{
    year = y;
    month = mo;
    day = d;
    seconds = s;
    hour = isMissing(h) ? 0 : h;
    minute = isMissing(mi) ? 0 : mi;
    int dayCarry = 0;
    validateTime(hour, minute, seconds, dayCarry);
    setCalendarAndAbsDays(-1);
}

void RDateTime::takeDateText(int y, int mo, int d, int h, int mi, double s)
{
    // "days since 1950" counts from 1 January, as a reader of the units expects.
    takeParts(y, isMissing(mo) ? 1 : mo, isMissing(d) ? 1 : d, h, mi, s);
}

void RDateTime::setDateTime(int y, int mo, int d, int h, int mi, double s)
{
    takeParts(y, mo, d, h, mi, s);
}

bool RDateTime::setDateTime(const char* units)
{
    // Resetting first means that a failure leaves the default reference and not the previous one.
    reset();
    if (!units)
        return false;
    std::string lower(units);
    mystrlwr(&lower[0]);
    const size_t since = lower.find("since");
    if (since == std::string::npos)
        return false;
    int y, mo, d, h, mi;
    double s;
    // Skips the five letters of "since"; the number reading skips the blanks after it. "Days since
    // 1950" thus gives 1 January 1950, 00:00.
    if (!convertDate(lower.c_str() + since + 5, CnvIsoDateTime, nullptr, y, mo, d, h, mi, s))
        return false;
    takeDateText(y, mo, d, h, mi, s);
    return true;
}

bool RDateTime::setDateTime(const char* text, ConversionType code)
{
    reset();
    if (!text)
        return false;
    int y, mo, d, h, mi;
    double s;
    // No reference is passed, so relative codes fail here and leave the object reset.
    if (!convertDate(text, code, nullptr, y, mo, d, h, mi, s))
        return false;
    takeDateText(y, mo, d, h, mi, s);
    return true;
}

bool RDateTime::setDateTime(const QString& label, const QString& units)
{
    // The label wins over the units, which are not looked at in this case. The reference is noon
    // of the first day, matching the 0.5 that setCalendarAndAbsDays stores for this calendar.
    if (label.startsWith(QLatin1String("Chronological Julian Date"), Qt::CaseInsensitive)) {
        year = cjdYear;
        month = 1;
        day = 1;
        hour = 12;
        minute = 0;
        seconds = 0.0;
        setCalendarAndAbsDays(1);
        return true;
    }
    const QByteArray local = units.toLocal8Bit();
    return setDateTime(local.constData());
}

// Looks at the date only; missing seconds do not make a reference invalid.
bool RDateTime::isValid() const
{
    return year != QEL::missINT32 && month != QEL::missINT32 && day != QEL::missINT32;
}

void RDateTime::setCalendarAndAbsDays(int cal)
{
    if (cal == -1)
        cal = year == cjdYear ? 1 : 0;
    calendar = cal;
    if (calendar == 1) {
        // Fixed for this calendar, whatever the parts say. A value of 0 days since this reference
        // is therefore converted like the Chronological Julian Day 0.5.
        absDays = 0.5;
        return;
    }
    // Uses hour and minute as they stand, so they must be free of missing markers by now; 18:00
    // gives 0.75.
    const double fraction = (hour + minute / 60.0) / 24.0;
    absDays = gregorianDay(year, month, day) + (year < 0 ? -fraction : fraction);
}

bool convertDate(const char* text, ConversionType code, RDateTime* reference, int& year, int& month, int& day,
                 int& hour, int& minute, double& seconds)
{
    // All parts start as missing, so whatever the text or the code does not supply stays
    // recognisable to the caller.
    year = month = day = hour = minute = QEL::missINT32;
    seconds = QEL::missDOUBLE;
    if (!text)
        return false;
    std::string lower(text);
    if (!lower.empty())
        mystrlwr(&lower[0]);

    // Forms that are one number go through the numeric overload, so text and numeric input follow
    // the same rules. The parts it does not set keep the missing markers from above.
    if (readsNumber(code) || isRelative(code)) {
        if (isRelative(code) && !reference)
            return false;
        double value;
        if (!readNumber(lower.c_str(), value))
            return false;
        return convertDate(value, code, isRelative(code) ? reference : nullptr, year, month, day, hour, minute,
                           seconds);
    }

    for (const FixedLayout& layout : fixedLayouts) {
        if (layout.code != code)
            continue;
        // These forms carry no time, so it is midnight and not missing.
        hour = minute = 0;
        seconds = 0.0;
        int numbers[3];
        const int read = std::sscanf(lower.c_str(), layout.format, &numbers[0], &numbers[1], &numbers[2]);
        int* parts[3] = {&year, &month, &day};
        // Numbers read before a mismatch are still stored, although the result is then false. On
        // empty text sscanf returns a negative count and the loop does not run.
        for (int i = 0; i < read && i < 3; ++i)
            *parts[layout.order[i]] = numbers[i];
        return read == 3;
    }

    // A date-only code stops after the day, so its time stays missing, unlike the midnight of the
    // fixed layouts.
    if (code == CnvIsoDateTime || code == CnvIsoDate)
        return readIso(lower.c_str(), code == CnvIsoDateTime, year, month, day, hour, minute, seconds);
    return false;
}

bool convertDate(double number, ConversionType code, RDateTime* reference, int& year, int& month, int& day, int& hour,
                 int& minute, double& seconds)
{
    // The date parts are not preset here, so the caller must initialise those that the code does
    // not set. This overload returns true throughout; a bad number shows up as missing parts.
    hour = minute = 0;
    seconds = 0.0;
    const double v = numberOrNaN(number);
    // The parts of the packed forms, in doubles so that no form can overflow; a part the code
    // does not set stays empty and keeps its incoming value.
    std::optional<double> y, mo, d, fraction;
    switch (code) {
    case CnvDateYyyymmdd:
        // For 20010315 this gives 2001, then 200103.15 - 200100 truncated to 3, then 20010315 -
        // 20010000 - 300 = 15.
        y = std::trunc(0.0001 * v);
        mo = std::trunc(0.01 * v - 100.0 * *y);
        d = std::trunc(v - 10000.0 * *y - 100.0 * *mo);
        break;
    case CnvDayYmdFraction:
        y = std::trunc(0.0001 * v);
        mo = std::trunc(0.01 * v) - 100.0 * *y;
        // The whole part counts elapsed days, hence the added 1: 20010314.5 is 15 March 2001,
        // 12:00.
        d = std::trunc(v) - 10000.0 * *y - 100.0 * *mo + 1.0;
        fraction = v - std::floor(v);
        break;
    case CnvDayMdFraction:
        mo = std::trunc(0.01 * v);
        // As above without a year: 314.25 gives month 3, day 15 and 06:00.
        d = std::trunc(v) - 100.0 * *mo + 1.0;
        fraction = v - std::floor(v);
        break;
    case CnvDayMd:
        mo = std::trunc(0.01 * v);
        d = std::trunc(v) - 100.0 * *mo;
        break;
    case CnvDayFraction:
        // 0.0 is the start of day 1, and 14.5 is noon of day 15.
        d = std::floor(v) + 1.0;
        fraction = v - std::floor(v);
        break;
    case CnvMonthYmFraction:
    case CnvMonthFraction:
        if (code == CnvMonthYmFraction) {
            y = std::trunc(0.01 * v);
            // Elapsed months, so 1 is added: 200102.5 gives March 2001, and the half month becomes
            // day 15 below.
            mo = std::trunc(v) - 100.0 * *y + 1.0;
        } else {
            mo = std::floor(v) + 1.0;
        }
        // Every month is taken as 30 days long, and no time of day is derived.
        d = std::trunc(30.0 * (v - std::floor(v)));
        // A fraction of 0.99 gives day 29, which February may not have.
        if (*mo == 2.0 && *d > 28.0)
            d = 28.0;
        // A fraction below one thirtieth truncates to day 0.
        if (*d < 1.0)
            d = 1.0;
        break;
    case CnvDecimalYear:
        // Fills the output parts directly; y, mo and d stay empty, so the range check for packed
        // forms is skipped and only validateDate follows.
        dateFromDecimalYear(v, year, month, day, hour, minute, seconds);
        break;
    case CnvYearOnly:
        y = std::floor(v);
        // A year alone is placed at its middle, so 2001.7 gives 15 June 2001.
        mo = 6.0;
        d = 15.0;
        break;
    case CnvYearFraction:
        // Year 0 is set explicitly, replacing the caller's year; 0.5 gives 15 June.
        y = 0.0;
        mo = std::trunc(12.0 * v);
        // Clamped only within the range, so that an absurd fraction stays no date.
        if (fitsPart(*mo) && *mo < 1.0)
            mo = 1.0;
        d = 15.0;
        break;
    case CnvYearsSince:
        // The sum is taken in decimal years: 1.5 years after the start of 2000 is 2001.5. Without
        // a reference the value is itself read as a decimal year.
        if (reference) {
            dateFromDecimalYear(referenceDecimalYear(*reference) + v, year, month, day, hour, minute, seconds);
            return true;
        }
        dateFromDecimalYear(v, year, month, day, hour, minute, seconds);
        break;
    case CnvDaysSince:
    case CnvHoursSince:
    case CnvMinutesSince:
    case CnvSecondsSince:
    case CnvMillisecondsSince: {
        // With the reference 1950-01-01 06:00, 36 hours are 1.5 days on top of a day number ending
        // in .25, which gives 1950-01-02 18:00. Without a reference the value counts as a
        // Gregorian day number.
        double days = daysOf(v, code);
        if (reference)
            days += reference->absDays;
        // The time of day of a fraction in [0, 1) is the same truncated or floored.
        if (reference && reference->calendar == 1)
            dateFromJulianDay(days, year, month, day, hour, minute, seconds, true);
        else
            dateFromGregorianDay(days, year, month, day, hour, minute, seconds);
        break;
    }
    case CnvDateMmddyyyy:
    case CnvDateDdmmyyyy: {
        // For 3152001, r is 315 and the year comes from the remaining 0.2001. The rounding is
        // needed because the subtraction can leave slightly less than a whole number, which
        // truncation alone would lower by one. Then 315 splits into first = 3 and second = 15.
        const double r = std::trunc(0.0001 * v);
        y = std::trunc(myround((0.0001 * v - r) * 10000.0, 0));
        const double first = std::trunc(0.01 * r);
        const double second = std::trunc(myround((0.01 * r - first) * 100.0, 0));
        mo = code == CnvDateMmddyyyy ? first : second;
        d = code == CnvDateMmddyyyy ? second : first;
        break;
    }
    case CnvChronologicalJulianDay:
        dateFromJulianDay(v, year, month, day, hour, minute, seconds, true);
        break;
    default:
        break;
    }
    if (y || mo || d) {
        // A number that is missing or gives a part beyond the int range is no date at all.
        if (std::isnan(v) || !fitsPart(y) || !fitsPart(mo) || !fitsPart(d)) {
            // Only the parts this code sets are marked missing; the others keep the caller's
            // values. Returning here keeps the markers away from validateDate.
            if (y)
                year = QEL::missINT32;
            if (mo)
                month = QEL::missINT32;
            if (d)
                day = QEL::missINT32;
            hour = minute = QEL::missINT32;
            seconds = QEL::missDOUBLE;
            return true;
        }
        // Stored only after all parts were found to fit, so the conversions to int are defined and
        // no date is half replaced.
        setPart(y, year);
        setPart(mo, month);
        setPart(d, day);
        if (fraction)
            timeOfFraction(*fraction, hour, minute, seconds);
    }
    validateDate(year, month, day, hour, minute, seconds);
    return true;
}

bool convertTime(double number, ConversionType code, RDateTime* reference, int& hour, int& minute, double& seconds)
{
    hour = minute = 0;
    seconds = 0.0;
    double v = numberOrNaN(number);
    // The switch runs on a plain int because 18 is accepted although it has no enumerator.
    switch (static_cast<int>(code)) {
    case CnvTimeHhmmss: {
        // Divided by 100, whole numbers stay exact, so 134501 gives 1 second and not 0.999...
        const double hhmm = std::trunc(v / 100.0);
        // For 134501, hhmm is 1345, so the hour is 13 and the minute 45.
        const double h = std::trunc(hhmm / 100.0);
        timeOfParts(h, hhmm - 100.0 * h, v - 100.0 * std::floor(v / 100.0), hour, minute, seconds);
        break;
    }
    case CnvTimeHhmm:
    case 18: {
        // 1345 gives hour 13 and minute 45.
        const double h = std::trunc(0.01 * v);
        timeOfParts(h, std::trunc(v - 100.0 * h), 0.0, hour, minute, seconds);
        break;
    }
    case CnvFractionalDay:
        // A missing or non-finite number is outside the day too.
        if (!(v >= 0.0 && v <= 1.0)) {
            hour = minute = QEL::missINT32;
            seconds = QEL::missDOUBLE;
            return false;
        }
        // The day fraction becomes hours and continues as a decimal hour: 0.53125 turns into
        // 12.75, which is 12:45:00.
        v *= 24.0;
        [[fallthrough]];
    case CnvDecimalHour: {
        const double h = std::trunc(v);
        const double m = std::trunc((v - h) * 60.0);
        timeOfParts(h, m, (v - (h + m / 60.0)) * 3600.0, hour, minute, seconds);
        break;
    }
    case CnvDecimalMinute: {
        // 765.5 minutes give hour 12, minute 45 and 30 seconds.
        const double h = std::trunc(v / 60.0);
        const double m = std::trunc(v - 60.0 * h);
        timeOfParts(h, m, (v - (60.0 * h + m)) * 60.0, hour, minute, seconds);
        break;
    }
    case CnvDecimalSecond: {
        // 45930 seconds give hour 12, minute 45 and 30 seconds.
        const double h = std::trunc(v / 3600.0);
        const double m = std::trunc((v - 3600.0 * h) / 60.0);
        timeOfParts(h, m, v - (60.0 * h + m) * 60.0, hour, minute, seconds);
        break;
    }
    case CnvYearsSince:
        if (reference) {
            int year, month, day;
            // The date is computed only because the time of day depends on it, and is then
            // dropped. Without a reference the time stays 00:00:00.
            dateFromDecimalYear(referenceDecimalYear(*reference) + v, year, month, day, hour, minute, seconds);
            return true;
        }
        break;
    case CnvDaysSince:
    case CnvHoursSince:
    case CnvMinutesSince:
    case CnvSecondsSince:
    case CnvMillisecondsSince: {
        double days = daysOf(v, code);
        if (reference)
            days += reference->absDays;
        // Beyond the day numbers there is no date, so no time of day either.
        const double whole = std::floor(days);
        daytimeFromFractionalDay(fitsPart(whole) ? days - whole : QEL::missDOUBLE, hour, minute, seconds);
        break;
    }
    default:
        break;
    }
    // There is no date to advance here, so a carry into the next day is dropped.
    int dayCarry = 0;
    validateTime(hour, minute, seconds, dayCarry);
    return true;
}

bool convertTime(const char* text, ConversionType code, RDateTime* reference, int& hour, int& minute, double& seconds)
{
    // Unlike the text form of convertDate, nothing is preset: when no number can be read, the
    // caller's parts stay as they were.
    if (!text)
        return false;
    double value;
    // Covers codes 12 to 18, including the unnamed 18.
    if (code >= CnvTimeHhmmss && code <= 18) {
        if (std::sscanf(text, "%lg", &value) != 1)
            return false;
        return convertTime(value, code, nullptr, hour, minute, seconds);
    }
    if (isRelative(code)) {
        if (!reference || std::sscanf(text, "%lg", &value) != 1)
            return false;
        // Goes through the full date conversion with the reference and keeps just the time of day.
        int year, month, day;
        convertDate(value, code, reference, year, month, day, hour, minute, seconds);
        return true;
    }
    if (code == CnvTimeColon) {
        int h, mi;
        double s;
        // Parts the text lacks keep the caller's values, so "12:30" sets hour and minute but not
        // the seconds.
        const int read = std::sscanf(text, "%d:%d:%lg", &h, &mi, &s);
        if (read >= 1)
            hour = h;
        if (read >= 2)
            minute = mi;
        if (read >= 3)
            seconds = s;
        return true;
    }
    return false;
}

ConversionType conversionTypeFromTimeType(TimeType type)
{
    const TimeTypeInfo* info = timeTypeInfo(type);
    // An unknown type converts as identity, which leaves it without a date or time form.
    return info ? info->code : CnvIdentity;
}

QString timeTypeName(TimeType type, RDateTime* reference)
{
    const TimeTypeInfo* info = timeTypeInfo(type);
    if (!info)
        return QString();
    // Kinds without a reference name ignore the reference and show their plain name.
    if (!reference || !info->referenceName)
        return QString::fromLatin1(info->name);
    // The parts are padded to fixed widths, so 2 January 1950 appears as 1950-01-02.
    return QString::fromLatin1(info->referenceName)
        .arg(QString::asprintf("%04d", reference->year), QString::asprintf("%02d", reference->month),
             QString::asprintf("%02d", reference->day));
}

bool isRelativeTimeUnits(const QString& units)
{
    RDateTime reference;
    // Tried by actually reading the units: "days" alone fails for lack of "since", and a text with
    // "since" but no year after it fails as well.
    return reference.setDateTime(units.toUtf8().constData()) && reference.isValid();
}

double gregorianDayFromIsoDateTime(const QString& text)
{
    // Kept in a named variable because constData() points into it while the text is read.
    const QByteArray bytes = text.toLocal8Bit();
    int year, month, day, hour, minute;
    double seconds;
    if (!convertDate(bytes.constData(), CnvIsoDateTime, nullptr, year, month, day, hour, minute, seconds))
        return QEL::missDOUBLE;
    // A year alone, or a year and month, count from the first day.
    if (isMissing(month))
        month = 1;
    if (isMissing(day))
        day = 1;
    // The whole day number plus the time as a fraction of a day. The text is a bare date such as
    // "1950-03", which counts from 1 March 1950; no "since" is expected.
    return gregorianDay(year, month, day) + decimalDay(hour, minute, seconds);
}
