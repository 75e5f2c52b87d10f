#include "util/Calendar.h"

#include "util/QEL.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

namespace {

const int monthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const shortMonthNames[12]
    = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const longMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};

bool isMissing(int part)
{
    return part <= QEL::missINT32;
}

// Whether the double truncates to a 32-bit integer; the missing value, NaN and infinities do
// not, and converting them would be undefined.
bool fitsInt(double v)
{
    return std::isfinite(v) && v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0;
}

// Beyond these years the day numbers no longer fit in 32 bits.
constexpr double yearLimit = 5879000.0;

void setMissing(int& hour, int& minute, double& seconds)
{
    hour = minute = QEL::missINT32;
    seconds = QEL::missDOUBLE;
}

void setMissing(int& year, int& month, int& day, int& hour, int& minute, double& seconds)
{
    year = month = day = QEL::missINT32;
    setMissing(hour, minute, seconds);
}

// Days before 1 January of the year, in 64 bits so that the search near the
// end of the int range cannot overflow.
int64_t daysBeforeYear(int64_t year)
{
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

int64_t firstDayOfYear(int64_t year)
{
    return daysBeforeYear(year) + 1;
}

int monthLengthForCarry(int year, int month)
{
    if (month == 2)
        return isGregorianLeapYear(year) ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return 30;
    return 31;
}

// Double parts may be missing or beyond the int range: the leap rule works on the truncated year.
int monthLengthForCarry(double year, double month)
{
    const int m = month >= 1.0 && month < 13.0 ? static_cast<int>(month) : 0;
    if (m != 2)
        return monthLengthForCarry(0, m);
    const double y = std::trunc(year);
    const bool leap = (std::fmod(y, 4.0) == 0.0 && std::fmod(y, 100.0) != 0.0) || std::fmod(y, 400.0) == 0.0;
    return leap ? 29 : 28;
}

// Steps shared by every normalisation: snap the seconds, carry seconds, minutes and hours.
// A missing part takes no carry: adding one would turn the marker into a real-looking value.
bool missingPart(int part) { return part <= QEL::missINT32; }
bool missingPart(int16_t part) { return part <= QEL::missINT16; }
bool missingPart(double part) { return part == QEL::missDOUBLE || !std::isfinite(part); }

template<typename T> bool carryTime(T& hour, T& minute, double& seconds, int& dayCarry)
{
    bool changed = false;
    dayCarry = 0;
    if (std::fabs(seconds) < 0.1) {
        seconds = 0.0;
    } else if (seconds > 59.9 && !missingPart(minute)) {
        seconds = 0.0;
        minute = minute + 1;
        changed = true;
    }
    if (minute >= 60 && !missingPart(hour)) {
        minute = minute - 60;
        hour = hour + 1;
        changed = true;
    }
    if (hour >= 24) {
        hour = hour - 24;
        dayCarry = 1;
        changed = true;
    }
    return changed;
}

template<typename T> bool carryDate(T& year, T& month, T& day, T& hour, T& minute, double& seconds, bool doubleMonth)
{
    int dayCarry = 0;
    bool changed = carryTime(hour, minute, seconds, dayCarry);
    if (!missingPart(day))
        day = day + dayCarry;
    const int length = monthLengthForCarry(year, month);
    if (day > length && !missingPart(month)) {
        day = day - length;
        month = month + 1;
        changed = true;
    }
    if ((doubleMonth ? month > 12 : month >= 13) && !missingPart(year)) {
        month = month - 12;
        year = year + 1;
        changed = true;
    }
    return changed;
}

// Time of day of a fraction of a day, keeping the seconds' own fraction.
void timeOfFraction(double fraction, int& hour, int& minute, double& seconds, bool floorParts)
{
    const double t = 24.0 * fraction;
    if (fraction == QEL::missDOUBLE || !fitsInt(t)) {
        setMissing(hour, minute, seconds);
        return;
    }
    const double h = floorParts ? std::floor(t) : std::trunc(t);
    const double m = floorParts ? std::floor((t - h) * 60.0) : std::trunc((t - h) * 60.0);
    hour = static_cast<int>(h);
    minute = static_cast<int>(m);
    seconds = (t - (h + m / 60.0)) * 3600.0;
}

QString twoDigits(double part)
{
    return QString::asprintf("%02d", static_cast<int>(std::trunc(part)));
}

double missingAsDouble(int part)
{
    return isMissing(part) ? QEL::missDOUBLE : static_cast<double>(part);
}

} // namespace

bool isGregorianLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int gregorianDaysInYear(int year)
{
    return isGregorianLeapYear(year) ? 366 : 365;
}

int gregorianDaysInMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 31;
    if (month == 2 && isGregorianLeapYear(year))
        return 29;
    return monthLengths[month - 1];
}

int gregorianDayOfYear(int year, int month, int day)
{
    // Days of the months before month 1 .. 13; every month past December counts 31 days.
    static constexpr int daysBefore[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    if (month <= 1)
        return day;
    const int whole = std::min(month, 13);
    int64_t days = int64_t(day) + daysBefore[whole] + (whole > 2 && isGregorianLeapYear(year) ? 1 : 0);
    days += int64_t(month - whole) * 31;
    return static_cast<int>(days);
}

int getDayOfYear(int year, int month, int day)
{
    return gregorianDayOfYear(year, month, day);
}

int getDayOfYear(double decimalYear)
{
    int year, month, day, hour, minute;
    double seconds;
    dateFromDecimalYear(decimalYear, year, month, day, hour, minute, seconds);
    return isMissing(year) ? QEL::missINT32 : gregorianDayOfYear(year, month, day);
}

int gregorianDay(int year, int month, int day)
{
    return static_cast<int>(daysBeforeYear(year) + gregorianDayOfYear(year, month, day));
}

void gregorianDate(int dayNumber, int& year, int& month, int& day)
{
    // The year is the last one, counted up from dayNumber / 366, whose 1 January is not
    // after the day. For positive day numbers the search may start just below the
    // estimate from the mean year length: every year skipped would have passed the test.
    int64_t k = dayNumber / 366;
    if (dayNumber > 0) {
        const int64_t estimate = static_cast<int64_t>(dayNumber / 365.2425) - 2;
        if (estimate > k)
            k = estimate;
    }
    while (dayNumber >= firstDayOfYear(k + 1))
        ++k;
    year = static_cast<int>(k);

    const int64_t base = daysBeforeYear(k);
    int m = 1;
    int lastDay = gregorianDaysInMonth(year, 1);
    while (base + lastDay < dayNumber) {
        ++m;
        lastDay += gregorianDaysInMonth(year, m);
    }
    month = m;
    day = static_cast<int>(dayNumber - (base + gregorianDayOfYear(year, m, 1)) + 1);
}

void gregorianDateInYear(int year, int dayOfYear, int& month, int& day)
{
    int y;
    gregorianDate(gregorianDay(year, 1, 1) - 1 + dayOfYear, y, month, day);
}

int leapYearDayOfYear(int dayNumber)
{
    if (dayNumber < 1)
        return -1;
    // Whole cycles of 400, 100, 4 and 1 years from 1 January of year 1; a cycle's last part holds
    // its leap day, which the bounds at 3 keep in it.
    int rest = dayNumber - 1;
    rest %= 146097;
    const int centuries = std::min(rest / 36524, 3);
    rest -= centuries * 36524;
    const int quadrennia = rest / 1461;
    rest -= quadrennia * 1461;
    const int years = std::min(rest / 365, 3);
    const int dayOfYear = rest - years * 365 + 1;
    const bool leap = years == 3 && (quadrennia != 24 || centuries == 3);
    return leap || dayOfYear < 60 ? dayOfYear : dayOfYear + 1;
}

int gregorianDayOfWeek(int year, int month, int day)
{
    if (month == 1 || month == 2) {
        month += 12;
        year -= 1;
    }
    return (day + year + year / 4 - year / 100 + year / 400 + (13 * month + 3) / 5) % 7;
}

int julianDay(int year, int month, int day)
{
    const int a = (month - 14) / 12;
    return 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 - 3 * ((year + 4900 + a) / 100) / 4 + day
        - 32075;
}

double decimalDay(int hour, int minute, double seconds)
{
    double h = 0.0;
    double m = 0.0;
    if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) {
        h = hour;
        m = minute;
    }
    const double s = (seconds >= 0.0 && seconds < 60.0) ? seconds : 0.0;
    return ((h + m / 60.0) + s / 3600.0) / 24.0;
}

double decimalYear(int year, int month, int day, int hour, int minute, double seconds)
{
    if (day < 1 || day > 31 || month < 1 || month > 12 || isMissing(year))
        return QEL::missDOUBLE;
    const double elapsed = gregorianDayOfYear(year, month, day) - 1 + decimalDay(hour, minute, seconds);
    return year + elapsed / gregorianDaysInYear(year);
}

double decimalYearFromGregorianDay(int dayNumber)
{
    if (isMissing(dayNumber))
        return QEL::missDOUBLE;
    int year, month, day;
    gregorianDate(dayNumber, year, month, day);
    return decimalYear(year, month, day, 0, 0, 0.0);
}

double decimalYearFromGregorianDay(double dayNumber)
{
    if (dayNumber == QEL::missDOUBLE || !fitsInt(dayNumber))
        return QEL::missDOUBLE;
    const double whole = std::trunc(dayNumber);
    int year, month, day;
    gregorianDate(static_cast<int>(whole), year, month, day);
    return decimalYear(year, month, day, 0, 0, 0.0) + (dayNumber - whole) / gregorianDaysInYear(year);
}

void dateFromDecimalYear(double decimalYear, int& year, int& month, int& day, int& hour, int& minute, double& seconds)
{
    if (decimalYear == QEL::missDOUBLE || !(std::fabs(decimalYear) <= yearLimit)) {
        setMissing(year, month, day, hour, minute, seconds);
        return;
    }
    year = static_cast<int>(std::trunc(decimalYear));
    const double b = (decimalYear - year) * gregorianDaysInYear(year);
    const int k = static_cast<int>(std::trunc(b));
    int y;
    // Counted from 1 January of the year itself, which stays right for year 1 too.
    gregorianDate(gregorianDay(year, 1, 1) + k, y, month, day);
    timeOfFraction(b - k, hour, minute, seconds, false);
    validateDate(year, month, day, hour, minute, seconds);
}

void dateFromGregorianDay(double dayNumber, int& year, int& month, int& day, int& hour, int& minute, double& seconds)
{
    const double whole = std::floor(dayNumber);
    if (dayNumber == QEL::missDOUBLE || !fitsInt(whole)) {
        setMissing(year, month, day, hour, minute, seconds);
        return;
    }
    gregorianDate(static_cast<int>(whole), year, month, day);
    timeOfFraction(dayNumber - whole, hour, minute, seconds, true);
}

void dateFromJulianDay(double julianDate, int& year, int& month, int& day, int& hour, int& minute, double& seconds,
                       bool chronological)
{
    if (julianDate == QEL::missDOUBLE || !fitsInt(julianDate)) {
        setMissing(year, month, day, hour, minute, seconds);
        return;
    }
    if (!chronological)
        julianDate += 0.5;
    const double whole = std::trunc(julianDate);
    // Fliegel-Van Flandern inverse with truncating integer arithmetic.
    int64_t l = static_cast<int64_t>(whole) + 68569;
    const int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int64_t j = 80 * l / 2447;
    day = static_cast<int>(l - 2447 * j / 80);
    l = j / 11;
    month = static_cast<int>(j + 2 - 12 * l);
    year = static_cast<int>(100 * (n - 49) + i + l);
    timeOfFraction(julianDate - whole, hour, minute, seconds, true);
    validateDate(year, month, day, hour, minute, seconds);
}

void daytimeFromFractionalDay(double fraction, int& hour, int& minute, double& seconds)
{
    timeOfFraction(fraction, hour, minute, seconds, true);
}

bool validateDate(int& year, int& month, int& day, int& hour, int& minute, double& seconds)
{
    return carryDate(year, month, day, hour, minute, seconds, false);
}

bool validateDate(int16_t& year, int16_t& month, int16_t& day, int16_t& hour, int16_t& minute, double& seconds)
{
    return carryDate(year, month, day, hour, minute, seconds, false);
}

bool validateDate(double& year, double& month, double& day, double& hour, double& minute, double& seconds)
{
    return carryDate(year, month, day, hour, minute, seconds, true);
}

bool validateTime(int& hour, int& minute, double& seconds, int& dayCarry)
{
    return carryTime(hour, minute, seconds, dayCarry);
}

bool validateTime(int16_t& hour, int16_t& minute, double& seconds, int& dayCarry)
{
    return carryTime(hour, minute, seconds, dayCarry);
}

bool validateTime(double& hour, double& minute, double& seconds, int& dayCarry)
{
    return carryTime(hour, minute, seconds, dayCarry);
}

namespace {

// Digits of value at pos, zero-padded to width ("%0*d"; a sign counts in the width); the end.
int putPadded(char* text, int pos, int value, int width)
{
    char digits[12];
    int n = 0;
    unsigned int rest = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (value < 0) {
        text[pos++] = '-';
        --width;
    }
    for (int k = n; k < width; ++k)
        text[pos++] = '0';
    while (n > 0)
        text[pos++] = digits[--n];
    return pos;
}

} // namespace

QString dateString(QEL::DateFormat format, double year, double month, double day)
{
    const bool hasYear = year != QEL::missDOUBLE && fitsInt(year);
    const bool hasMonth = month >= 1.0 && month <= 12.0;
    const bool hasDay = day >= 1.0 && day <= 31.0;
    // The layout of the tables and file names, made without the texts of the other layouts.
    if (format == QEL::IsoDate) {
        if (!hasYear)
            return QString();
        char text[24];
        int n = putPadded(text, 0, static_cast<int>(std::trunc(year)), 4);
        if (hasMonth) {
            text[n++] = '-';
            n = putPadded(text, n, static_cast<int>(std::trunc(month)), 2);
            if (hasDay) {
                text[n++] = '-';
                n = putPadded(text, n, static_cast<int>(std::trunc(day)), 2);
            }
        }
        return QString::fromLatin1(text, n);
    }
    const int monthIndex = hasMonth ? static_cast<int>(std::trunc(month)) - 1 : 0;

    const QString y = hasYear ? QString::asprintf("%04d", static_cast<int>(std::trunc(year))) : QStringLiteral("    ");
    const QString m = hasMonth ? twoDigits(month) : QStringLiteral("  ");
    const QString d = hasDay ? twoDigits(day) : QStringLiteral("  ");
    const QString shortName = hasMonth ? QString::fromLatin1(shortMonthNames[monthIndex]) : QStringLiteral("  ");
    const QString longName = hasMonth ? QString::fromLatin1(longMonthNames[monthIndex]) : QStringLiteral("  ");

    QString text;
    switch (format) {
    case QEL::IsoDate:
        if (!hasYear)
            return QString();
        text = y;
        if (hasMonth) {
            text += QLatin1Char('-') + m;
            if (hasDay)
                text += QLatin1Char('-') + d;
        }
        break;
    case QEL::UsSlashDate:
        text = QStringLiteral("%1/%2/%3").arg(m, d, y);
        break;
    case QEL::DayLongMonthYear:
        text = QStringLiteral("%1 %2 %3").arg(d, longName, y);
        break;
    case QEL::DayShortMonthYear:
        text = QStringLiteral("%1 %2 %3").arg(d, shortName, y);
        break;
    case QEL::CompactDate:
        text = QStringLiteral("%1%2%3").arg(y, m, d);
        break;
    default:
        text = QStringLiteral("%1 %2 %3").arg(shortName, d, y);
        break;
    }
    return text.simplified();
}

QString dateString(QEL::DateFormat format, int year, int month, int day)
{
    return dateString(format, missingAsDouble(year), missingAsDouble(month), missingAsDouble(day));
}

namespace {

template<typename T> void roundToSecond(T& year, T& month, T& day, T& hour, T& minute, double& seconds)
{
    if (!(hour >= 0 && hour < 24) || !(minute >= 0 && minute < 60) || !(seconds >= 0.0 && seconds < 60.0))
        return;
    seconds = std::round(seconds);
    if (seconds < 60.0)
        return;
    seconds = 0.0;
    minute = static_cast<T>(std::trunc(static_cast<double>(minute)) + 1);
    hour = static_cast<T>(std::trunc(static_cast<double>(hour)));
    carryDate(year, month, day, hour, minute, seconds, std::is_floating_point<T>::value);
}

} // namespace

void roundToWholeSecond(double& year, double& month, double& day, double& hour, double& minute, double& seconds)
{
    roundToSecond(year, month, day, hour, minute, seconds);
}

void roundToWholeSecond(int& year, int& month, int& day, int& hour, int& minute, double& seconds)
{
    roundToSecond(year, month, day, hour, minute, seconds);
}

QString timeString(QEL::TimeFormat format, double hour, double minute, double seconds)
{
    double year = QEL::missDOUBLE, month = QEL::missDOUBLE, day = QEL::missDOUBLE;
    roundToWholeSecond(year, month, day, hour, minute, seconds);
    const bool hasHour = hour >= 0.0 && hour < 24.0;
    const bool hasMinute = minute >= 0.0 && minute < 60.0;
    const bool hasSeconds = seconds >= 0.0 && seconds < 60.0;
    const QString h = hasHour ? twoDigits(hour) : QStringLiteral("  ");
    const QString m = hasMinute ? twoDigits(minute) : QStringLiteral("  ");
    const QString s = hasSeconds ? twoDigits(seconds) : QStringLiteral("  ");

    if (format == QEL::CompactTime)
        return h + m + s;
    if (format == QEL::CompactHourMinute)
        return h + m;
    if (!hasHour)
        return QString();
    QString text = h;
    if (hasMinute) {
        text += QLatin1Char(':') + m;
        if (hasSeconds)
            text += QLatin1Char(':') + s;
    }
    return text.simplified();
}

QString dateTimeIsoString(double year, double month, double day, double hour, double minute, double seconds)
{
    roundToWholeSecond(year, month, day, hour, minute, seconds);
    QString text = dateString(QEL::IsoDate, year, month, day);
    const QString time = timeString(QEL::IsoTime, hour, minute, seconds);
    if (!time.isEmpty())
        text += QLatin1Char('T') + time;
    return text;
}

QString isoDateFromGregorianDay(double dayNumber)
{
    if (dayNumber == QEL::missDOUBLE || !fitsInt(dayNumber))
        return QString();
    const double whole = std::trunc(dayNumber);
    int year, month, day, hour, minute;
    double seconds;
    gregorianDate(static_cast<int>(whole), year, month, day);
    timeOfFraction(dayNumber - whole, hour, minute, seconds, true);
    return dateTimeIsoString(year, month, day, hour, minute, seconds);
}

QDateTime dateTimeFromString(const QString& text, const QString& format)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toDateTime(text, format);
}

void getDateAndTime(char* buffer)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s/%02d/%4d  %02d:%02d:%02d", shortMonthNames[local.tm_mon], local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    // The caller's buffer holds 21 characters and the terminating zero.
    std::memcpy(buffer, text, 21);
    buffer[21] = '\0';
}
