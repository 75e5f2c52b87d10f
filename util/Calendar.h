#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// Calendar arithmetic on the proleptic Gregorian calendar. Day number 1 is
// 1 January of year 1. Integer parts at or below QEL::missINT32 are missing;
// double parts equal to QEL::missDOUBLE are missing. Integer divisions truncate
// toward zero, so years before 1 follow the same formulas without floor correction.

namespace QEL {
// Layouts of dateString; values outside 0-5 give ShortMonthDayYear.
enum DateFormat {
    IsoDate = 0, // yyyy-mm-dd, shortened to yyyy-mm or yyyy
    UsSlashDate = 1, // mm/dd/yyyy
    ShortMonthDayYear = 2, // Mon dd yyyy
    DayLongMonthYear = 3, // dd Month yyyy
    DayShortMonthYear = 4, // dd Mon yyyy
    CompactDate = 5 // yyyymmdd
};

// Layouts of timeString; values other than 1 and 2 give IsoTime.
enum TimeFormat {
    IsoTime = 0, // hh:mm:ss, shortened to hh:mm or hh
    CompactTime = 1, // hhmmss
    CompactHourMinute = 2 // hhmm
};
} // namespace QEL

// Whole days
bool isGregorianLeapYear(int year);
int gregorianDaysInYear(int year);
// 31 for month numbers outside 1-12.
int gregorianDaysInMonth(int year, int month);
// 1 January is 1; months beyond December count 31 days each.
int gregorianDayOfYear(int year, int month, int day);
int getDayOfYear(int year, int month, int day);
// Day of the year of the date that dateFromDecimalYear gives.
int getDayOfYear(double decimalYear);
int gregorianDay(int year, int month, int day);
// Inverse of gregorianDay for every day number from 1 on.
void gregorianDate(int dayNumber, int& year, int& month, int& day);
void gregorianDateInYear(int year, int dayOfYear, int& month, int& day);
// The day of the year that the month and day of a day number from 1 on have in a leap year
// (1 March is 61 in every year), without the date; -1 for day numbers below 1.
int leapYearDayOfYear(int dayNumber);
// 0 Monday ... 6 Sunday.
int gregorianDayOfWeek(int year, int month, int day);
// Julian Day Number (noon-based count, 24 November -4713 is 0).
int julianDay(int year, int month, int day);

// Fractional days and decimal years
double decimalDay(int hour, int minute, double seconds);
// QEL::missDOUBLE when the day is not in 1-31, the month not in 1-12 or the year missing.
double decimalYear(int year, int month, int day, int hour, int minute, double seconds);
double decimalYearFromGregorianDay(int dayNumber);
double decimalYearFromGregorianDay(double dayNumber);
void dateFromDecimalYear(double decimalYear, int& year, int& month, int& day, int& hour, int& minute, double& seconds);
void dateFromGregorianDay(double dayNumber, int& year, int& month, int& day, int& hour, int& minute, double& seconds);
// A Julian Date (days start at noon) or, with chronological, a Chronological Julian Date.
void dateFromJulianDay(double julianDate, int& year, int& month, int& day, int& hour, int& minute, double& seconds,
                       bool chronological);
void daytimeFromFractionalDay(double fraction, int& hour, int& minute, double& seconds);

// Normalisation: snaps seconds near 0 or 60 and carries overflowing parts upwards.
// Returns true when anything was carried.
bool validateDate(int& year, int& month, int& day, int& hour, int& minute, double& seconds);
bool validateDate(int16_t& year, int16_t& month, int16_t& day, int16_t& hour, int16_t& minute, double& seconds);
bool validateDate(double& year, double& month, double& day, double& hour, double& minute, double& seconds);
// dayCarry becomes 1 when the hour wrapped past 24, else 0.
bool validateTime(int& hour, int& minute, double& seconds, int& dayCarry);
bool validateTime(int16_t& hour, int16_t& minute, double& seconds, int& dayCarry);
bool validateTime(double& hour, double& minute, double& seconds, int& dayCarry);

// The parts as a text of whole seconds shows them: the seconds rounded to the nearest whole
// second, the carry taken into the minute, hour, day, month and year. Nothing changes unless the
// hour, minute and seconds are all given; without a date the hour wraps at 24.
void roundToWholeSecond(double& year, double& month, double& day, double& hour, double& minute, double& seconds);
void roundToWholeSecond(int& year, int& month, int& day, int& hour, int& minute, double& seconds);

// Texts; missing parts are QEL::missDOUBLE. Times are rounded to the nearest whole second.
QString dateString(QEL::DateFormat format, double year, double month, double day);
QString dateString(QEL::DateFormat format, int year, int month, int day);
QString timeString(QEL::TimeFormat format, double hour, double minute, double seconds);
QString dateTimeIsoString(double year, double month, double day, double hour, double minute, double seconds);
QString isoDateFromGregorianDay(double dayNumber);
// Parsed with a Qt date-time format in the English (United States) locale; invalid when it does not match.
QDateTime dateTimeFromString(const QString& text, const QString& format);
// Writes the local date and time as Mon/dd/yyyy  hh:mm:ss; buffer holds at least 22 bytes.
void getDateAndTime(char* buffer);
