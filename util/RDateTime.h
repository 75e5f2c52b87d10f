#pragma once

#include <QString>

// Codes of the value conversions offered on import: date and time forms, and the
// coordinate, unit and linear conversions that the import code applies itself.
enum ConversionType : int {
    CnvDateMdySlash = -1, // text mm/dd/yyyy
    CnvIdentity = 0,
    CnvGeneralLinear = 1, // factor * value + offset
    CnvDateYyyymmdd = 2, // yyyymmdd, text or number
    CnvDayYmdFraction = 3, // yyyymmdd.f, the whole part counting elapsed days
    CnvDayMdFraction = 4, // mmdd.f
    CnvDayMd = 5, // mmdd
    CnvDayFraction = 6, // elapsed days of the month with fraction
    CnvMonthYmFraction = 7, // yyyymm.f, the whole part counting elapsed months
    CnvMonthFraction = 8, // elapsed months with fraction
    CnvDecimalYear = 9,
    CnvYearOnly = 10,
    CnvYearFraction = 11, // fraction of a year
    CnvTimeHhmmss = 12,
    CnvTimeHhmm = 13, // code 18 is read the same way
    CnvFractionalDay = 14, // 0 to 1
    CnvDecimalHour = 15,
    CnvDecimalMinute = 16,
    CnvDecimalSecond = 17,
    CnvYearsSince = 30, // relative to a reference date-time
    CnvDaysSince = 31,
    CnvHoursSince = 32,
    CnvMinutesSince = 33,
    CnvSecondsSince = 34,
    CnvMillisecondsSince = 35,
    CnvTimeColon = 40, // text hh:mm:ss.sss
    CnvDateMmddyyyy = 50, // text or number
    CnvDateDdmmyyyy = 51, // text or number
    CnvIsoDateTime = 52, // text yyyy-mm-ddThh:mm:ss.sss, or a blank for "T"
    CnvDateDmySlash = 53, // text dd/mm/yyyy
    CnvDateYmdSlash = 54, // text yyyy/mm/dd
    CnvChronologicalJulianDay = 55, // days from midnight
    CnvIsoDate = 56, // text yyyy-mm-dd
    CnvLatitudeDegMin = 75, // degrees and minutes to decimal degrees
    CnvLongitudeDegMin = 76,
    CnvPressureToDepth = 101, // dbar to m
    CnvDepthToPressure = 102,
    CnvPotentialToInSituTemperature = 103,
    CnvOxygenMlPerLToUmolPerKg = 104,
    CnvOxygenUmolPerKgToMlPerL = 105,
    CnvPerKgToPerL = 106,
    CnvPerLToPerKg = 107,
    CnvOxygenMlPerLToUmolPerL = 109,
    CnvOxygenUmolPerLToMlPerL = 110
};

// Kinds of time variables.
enum TimeType : int {
    NotATime = -1,
    TimeIso8601 = 0,
    TimeChronologicalJulianDate = 1,
    TimeYearsSince = 2,
    TimeDayOfYear = 3,
    TimeDayOfMonth = 4,
    TimeMonDayYr = 5,
    TimeDaysSince = 6,
    TimeHoursSince = 7,
    TimeMinutesSince = 8,
    TimeSecondsSince = 9,
    TimeMillisecondsSince = 10
};

// Reference date-time of relative time values ("days since 1950-01-01").
// Year -4713 selects the Chronological Julian Date calendar.
class RDateTime
{
public:
    // 0-01-01 00:00:00.
    RDateTime();
    // A missing hour or minute becomes 0; the time of day is normalised, the date is not advanced.
    RDateTime(int year, int month, int day, int hour, int minute, double seconds);
    // The units text of a relative time variable, such as "days since 1950-01-01".
    explicit RDateTime(const char* units);
    // A label starting with "Chronological Julian Date" selects that calendar; else the units are read.
    RDateTime(const QString& label, const QString& units);

    void setDateTime(int year, int month, int day, int hour, int minute, double seconds);
    // False (and 0-01-01 00:00:00) without "since" or without a date after it.
    bool setDateTime(const char* units);
    bool setDateTime(const char* text, ConversionType code);
    bool setDateTime(const QString& label, const QString& units);

    bool isValid() const;
    // -1 chooses 1 for year -4713 and 0 otherwise; recomputes absDays.
    void setCalendarAndAbsDays(int calendar);

    int year;
    int month;
    int day;
    int hour;
    int minute;
    double seconds; // QEL::missDOUBLE when the units text named none
    int calendar; // 1: Chronological Julian Date
    // The reference as a fractional Gregorian day number (seconds do not count); 0.5 in the
    // Chronological Julian Date calendar.
    double absDays;

private:
    void reset();
    void takeParts(int year, int month, int day, int hour, int minute, double seconds);
    // A date read from a text; a missing month or day counts as the first.
    void takeDateText(int year, int month, int day, int hour, int minute, double seconds);
};

// Reads a date and time from a text or converts a number; missing parts are QEL::missINT32 and
// QEL::missDOUBLE. The reference may be null (codes 30-35 of a text then fail). A number that is
// missing or not finite, or whose parts would not fit an int, gives missing parts: those the code
// sets and the time of day.
bool convertDate(const char* text, ConversionType code, RDateTime* reference, int& year, int& month, int& day,
                 int& hour, int& minute, double& seconds);
bool convertDate(double value, ConversionType code, RDateTime* reference, int& year, int& month, int& day, int& hour,
                 int& minute, double& seconds);
bool convertTime(const char* text, ConversionType code, RDateTime* reference, int& hour, int& minute, double& seconds);
bool convertTime(double value, ConversionType code, RDateTime* reference, int& hour, int& minute, double& seconds);

ConversionType conversionTypeFromTimeType(TimeType type);
// Display name; with a reference the relative kinds name it, as in "Time [days since 1950-01-01]".
QString timeTypeName(TimeType type, RDateTime* reference);
// Fractional Gregorian day of an ISO date-time text; -1e10 when it cannot be read.
double gregorianDayFromIsoDateTime(const QString& text);
// Whether the units count time from a reference they name ("days since 1950-01-01"): such values
// need 8 bytes, a float keeps days since 1900 to minutes only.
bool isRelativeTimeUnits(const QString& units);
