/*
 * Checks the calendar functions with tables of inputs and their known results, and by turning day
 * numbers into dates and back again. Day numbers, Julian days, decimal years and day fractions are
 * broken into year, month, day, hour, minute and seconds, and an input that is missing, not finite
 * or too large has to give missing parts. Further tests carry overflowing parts upward from the
 * seconds to the year, then write dates and times as text, where rounding the seconds can carry
 * again. The rows for validateDate run with int parts and again with double ones. The tests share
 * no state beyond the two missing marks.
 */
#include "util/Calendar.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Missing values are ordinary numbers, one mark for each type. EXPECT_EQ can therefore compare
// them directly, which would fail with a NaN.
const double M = QEL::missDOUBLE;
const int MI = QEL::missINT32;
} // namespace

TEST(Calendar, DayNumbersAndDaysOfTheWeek)
{
    // Day 1 is 1 January of year 1, and weekdays count from Monday as 0, so dayOfWeek is
    // (dayNumber - 1) % 7: for 2000-01-01, 730119 % 7 = 5, a Saturday. The Julian day is the day
    // number plus 1721425 in each row.
    struct
    {
        int year, month, day;
        int dayNumber, dayOfWeek, julian;
    } cases[] = {
        {1, 1, 1, 1, 0, 1721426},         {1, 12, 31, 365, 0, 1721790},     {2, 1, 1, 366, 1, 1721791},
        {1900, 3, 1, 693655, 3, 2415080}, {2000, 1, 1, 730120, 5, 2451545}, {2024, 1, 1, 738886, 0, 2460311},
        {1950, 1, 1, 711858, 6, 2433283},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gregorianDay(c.year, c.month, c.day), c.dayNumber) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(gregorianDayOfWeek(c.year, c.month, c.day), c.dayOfWeek) << c.year << "-" << c.month;
        EXPECT_EQ(julianDay(c.year, c.month, c.day), c.julian) << c.year << "-" << c.month;
    }
    // 2000 is divisible by 400 and has a 29 February, so 1 March lies two days after the 28th.
    // 1900 is divisible by 100 but not by 400, so there it is one day.
    EXPECT_EQ(gregorianDay(2000, 3, 1), gregorianDay(2000, 2, 28) + 2);
    EXPECT_EQ(gregorianDay(1900, 3, 1), gregorianDay(1900, 2, 28) + 1);
    EXPECT_EQ(gregorianDaysInMonth(2021, 13), 31);
    EXPECT_EQ(gregorianDaysInMonth(2020, 2), 29);
    // Months outside 1 .. 12 count as damaged dates do: none before January, 31 days for each past December.
    const struct
    {
        int year, month, day, dayOfYear;
    } outside[] = {{2021, 13, 1, 366}, {2020, 13, 1, 367}, {2021, 15, 2, 365 + 62 + 2},
                   {2020, 3, 0, 60},   {2021, 0, 5, 5},    {2021, -4, 9, 9}};
    // Month 15 of 2021 adds two months of 31 days to the full year: 365 + 62 + 2 = 429. Day 0 of
    // March 2020 is 31 + 29 + 0 = 60, the last day of February. Months 0 and -4 add nothing, so
    // the day itself comes back.
    for (const auto& c : outside)
        EXPECT_EQ(gregorianDayOfYear(c.year, c.month, c.day), c.dayOfYear) << c.year << "-" << c.month;
    // Years are counted through a year 0, so -4713 stands for 4714 BC. Julian day 0 falls on 24
    // November of that year in the Gregorian calendar carried backwards.
    EXPECT_EQ(julianDay(-4713, 11, 24), 0);

    int month = 0, day = 0;
    // Day 60 of a leap year is 31 + 29, the last of February; in a common year it would be 1
    // March.
    gregorianDateInYear(2020, 60, month, day);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    gregorianDateInYear(1, 1, month, day);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
}

TEST(Calendar, GregorianDateInvertsEveryDayNumber)
{
    // Every day of the first 10000 years, day by day: the dates must also advance by one day.
    int py = 1, pm = 1, pd = 0;
    // Day 0 of January, set just above, makes 1 January of year 1 count as the next day in the
    // first round. The loop covers 3652425 days.
    const int end = gregorianDay(10000, 12, 31);
    for (int n = 1; n <= end; ++n) {
        int y, m, d;
        gregorianDate(n, y, m, d);
        // This accepts a new month after any day, so by itself it would not notice a month that
        // ends early. The comparison with gregorianDay below closes that gap. ASSERT stops at the
        // first wrong day instead of reporting millions that follow from it.
        const bool next = (y == py && m == pm && d == pd + 1) || (y == py && m == pm + 1 && d == 1)
            || (y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31);
        ASSERT_TRUE(next) << n << ": " << y << "-" << m << "-" << d;
        ASSERT_EQ(gregorianDay(y, m, d), n);
        // The day of a leap year, told without the date, is the date's day in 2000.
        ASSERT_EQ(leapYearDayOfYear(n), gregorianDayOfYear(2000, m, d)) << n;
        py = y;
        pm = m;
        pd = d;
    }
    // The rest of the int range, sampled, up to its last day number.
    for (int64_t n = end; n <= INT_MAX; n += 9973) {
        // The 64-bit counter can step past INT_MAX and end the loop, where an int would overflow;
        // inside the body it still fits the cast. The step 9973 shares no factor with the 146097
        // days of the 400-year cycle, and there are more samples than that, so each day of the
        // cycle is met at least once.
        int y, m, d;
        gregorianDate(static_cast<int>(n), y, m, d);
        ASSERT_EQ(gregorianDay(y, m, d), n);
        ASSERT_TRUE(m >= 1 && m <= 12 && d >= 1 && d <= gregorianDaysInMonth(y, m)) << n;
        ASSERT_EQ(leapYearDayOfYear(static_cast<int>(n)), gregorianDayOfYear(2000, m, d)) << n;
    }
    int y, m, d;
    // The sampling above ends 5223 days before INT_MAX, so the very last day number needs a check
    // of its own.
    gregorianDate(INT_MAX, y, m, d);
    EXPECT_EQ(gregorianDay(y, m, d), INT_MAX);
    EXPECT_EQ(leapYearDayOfYear(INT_MAX), gregorianDayOfYear(2000, m, d));
    // Day numbers below 1 lie before year 1 and have no day of the year here; -1 cannot be
    // mistaken for a real one.
    for (int n : {0, -1, -366, INT_MIN})
        EXPECT_EQ(leapYearDayOfYear(n), -1) << n;
}

TEST(Calendar, DecimalYearsAndFractionalDays)
{
    // The fraction is the time passed since 1 January divided by the length of that year. 2 July
    // 2000 is day 184 of 366, so 183 / 366 gives exactly 0.5.
    EXPECT_DOUBLE_EQ(decimalYear(2021, 1, 1, 12, 0, 0), 2021 + 0.5 / 365);
    EXPECT_DOUBLE_EQ(decimalYear(2000, 7, 2, 0, 0, 0), 2000.5);
    // An hour of 24 makes the whole time of day drop out, the 30 minutes with it, and the start of
    // the day is left.
    EXPECT_DOUBLE_EQ(decimalYear(2021, 1, 1, 24, 30, 0), 2021.0);
    // Unlike gregorianDayOfYear, which counts on through day 0 or month 13, decimalYear answers
    // such a date with the missing mark.
    EXPECT_EQ(decimalYear(2021, 1, 0, 0, 0, 0), M);
    EXPECT_EQ(decimalYear(2021, 13, 1, 0, 0, 0), M);
    EXPECT_EQ(decimalYear(MI, 1, 1, 0, 0, 0), M);
    // Seconds of 60 are out of range and add nothing: 6 / 24 is 0.25, while a counted minute would
    // give about 0.2507.
    EXPECT_DOUBLE_EQ(decimalDay(6, 0, 60.0), 0.25);
    EXPECT_DOUBLE_EQ(decimalYearFromGregorianDay(gregorianDay(2000, 7, 2)), 2000.5);
    EXPECT_DOUBLE_EQ(decimalYearFromGregorianDay(gregorianDay(2021, 1, 1) + 0.5), 2021 + 0.5 / 365);
    EXPECT_EQ(decimalYearFromGregorianDay(MI), M);
    EXPECT_EQ(decimalYearFromGregorianDay(M), M);
    // Half of 366 days have passed, 183 of them, and days count from 1, so the result is 184.
    EXPECT_EQ(getDayOfYear(2020.5), 184);

    struct
    {
        double value;
        int year, month, day, hour, minute;
        double seconds;
    } years[] = {
        {2021 + 0.5 / 365, 2021, 1, 1, 12, 0, 0},
        {2000.5, 2000, 7, 2, 0, 0, 0},
        {2021.0, 2021, 1, 1, 0, 0, 0},
        {1.0, 1, 1, 1, 0, 0, 0},
        {2020 + (59 + 0.75) / 366, 2020, 2, 29, 18, 0, 0},
    };
    // Near 2021 neighbouring doubles lie about 7 microseconds apart, so a stored noon can fall a
    // little before the real one. Since hour and minute are compared exactly, it must still read
    // as 12:00 and not as 11:59. In the last row 59 days have passed, 31 + 28, which leads to 29
    // February, and 0.75 of a day is 18:00.
    for (const auto& c : years) {
        int y, mo, d, h, mi;
        double s;
        dateFromDecimalYear(c.value, y, mo, d, h, mi, s);
        EXPECT_EQ(y, c.year) << c.value;
        EXPECT_EQ(mo, c.month) << c.value;
        EXPECT_EQ(d, c.day) << c.value;
        EXPECT_EQ(h, c.hour) << c.value;
        EXPECT_EQ(mi, c.minute) << c.value;
        EXPECT_NEAR(s, c.seconds, 1e-6) << c.value;
    }

    // Julian days begin at noon, chronological ones at midnight. The same 2451545.0 is therefore
    // 12:00 on 1 January 2000 in the first count and 00:00 of that day in the second, and half a
    // day less reaches into 1999 only in the second.
    struct
    {
        double value;
        bool chronological;
        int year, month, day, hour;
    } julian[] = {
        {2451545.0, false, 2000, 1, 1, 12},
        {2451545.0, true, 2000, 1, 1, 0},
        {2451544.5, false, 2000, 1, 1, 0},
        {2451544.5, true, 1999, 12, 31, 12},
    };
    for (const auto& c : julian) {
        int y, mo, d, h, mi;
        double s;
        dateFromJulianDay(c.value, y, mo, d, h, mi, s, c.chronological);
        EXPECT_EQ(y, c.year) << c.value << c.chronological;
        EXPECT_EQ(mo, c.month) << c.value << c.chronological;
        EXPECT_EQ(d, c.day) << c.value << c.chronological;
        EXPECT_EQ(h, c.hour) << c.value << c.chronological;
        EXPECT_EQ(mi, 0);
        EXPECT_NEAR(s, 0.0, 1e-6);
    }

    int y, mo, d, h, mi;
    double s;
    dateFromGregorianDay(gregorianDay(2020, 3, 7) + 0.75, y, mo, d, h, mi, s);
    EXPECT_EQ(QString::asprintf("%d-%d-%d %d:%d", y, mo, d, h, mi), "2020-3-7 18:0");
    // The half day gives 12:00 and 1.5 / 86400 of a day gives 1.5 seconds; the fraction of a
    // second is kept, not rounded away.
    daytimeFromFractionalDay(0.5 + 1.5 / 86400, h, mi, s);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(mi, 0);
    EXPECT_NEAR(s, 1.5, 1e-6);
}

TEST(Calendar, MissingAndOutOfRangeInputsGiveMissingParts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum Function { DecimalYear, GregorianDay, JulianDate, ChronologicalJulianDate, FractionOfDay };
    // Day numbers have to fit an int, which also limits the years: -6e6 years are about -2.19e9
    // days, below INT_MIN. A day fraction of 1e9 would be 2.4e10 hours, more than an int holds.
    const struct
    {
        Function function;
        double value;
    } cases[] = {
        {DecimalYear, QEL::missDOUBLE},
        {DecimalYear, 1e12},
        {DecimalYear, -6e6},
        {DecimalYear, nan},
        {DecimalYear, inf},
        {GregorianDay, QEL::missDOUBLE},
        {GregorianDay, 3e9},
        {GregorianDay, -inf},
        {GregorianDay, nan},
        {JulianDate, QEL::missDOUBLE},
        {JulianDate, 1e300},
        {ChronologicalJulianDate, -3e9},
        {ChronologicalJulianDate, nan},
        {FractionOfDay, QEL::missDOUBLE},
        {FractionOfDay, 1e9},
        {FractionOfDay, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.function << " of " << c.value);
        // The parts start at 0 and not at the missing mark, so that a part the function fails to
        // write is caught by the checks below.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        double s = 0;
        switch (c.function) {
        case DecimalYear:
            dateFromDecimalYear(c.value, y, mo, d, h, mi, s);
            EXPECT_EQ(getDayOfYear(c.value), QEL::missINT32);
            break;
        case GregorianDay:
            dateFromGregorianDay(c.value, y, mo, d, h, mi, s);
            EXPECT_EQ(decimalYearFromGregorianDay(c.value), QEL::missDOUBLE);
            EXPECT_EQ(isoDateFromGregorianDay(c.value), QString());
            break;
        case JulianDate:
        case ChronologicalJulianDate:
            dateFromJulianDay(c.value, y, mo, d, h, mi, s, c.function == ChronologicalJulianDate);
            break;
        case FractionOfDay:
            // daytimeFromFractionalDay has no date to give. The date parts are filled in here so
            // that the checks after the switch serve all functions alike.
            y = mo = d = QEL::missINT32;
            daytimeFromFractionalDay(c.value, h, mi, s);
            break;
        }
        EXPECT_EQ(y, QEL::missINT32);
        EXPECT_EQ(mo, QEL::missINT32);
        EXPECT_EQ(d, QEL::missINT32);
        EXPECT_EQ(h, QEL::missINT32);
        EXPECT_EQ(mi, QEL::missINT32);
        EXPECT_EQ(s, QEL::missDOUBLE);
    }

    // The far ends of the range still give dates.
    int y, mo, d, h, mi;
    double s;
    // Year 5878000 is divisible by 400, so .5 is 2 July as in 2000. Its day number, about
    // 2.1469e9, still lies below INT_MAX.
    dateFromDecimalYear(5878000.5, y, mo, d, h, mi, s);
    EXPECT_EQ(QString::asprintf("%d-%d-%d", y, mo, d), "5878000-7-2");
    EXPECT_EQ(gregorianDay(y, mo, d), gregorianDay(5878000, 7, 2));

    // A year beyond the int range is no year; double parts of a missing year carry as usual.
    EXPECT_EQ(dateString(QEL::IsoDate, 1e12, 3.0, 7.0), QString());
    // With slashes each part stands for itself, so a year that is no number leaves its place empty
    // and keeps month and day. The ISO form above starts with the year and gives nothing without
    // it.
    EXPECT_EQ(dateString(QEL::UsSlashDate, nan, 3.0, 7.0), "03/07/");
    // April has 30 days in any year, so 31 April can become 1 May although the year is missing,
    // and the year keeps its mark.
    double year = QEL::missDOUBLE, month = 4, day = 31, hour = 0, minute = 0, seconds = 0;
    EXPECT_TRUE(validateDate(year, month, day, hour, minute, seconds));
    EXPECT_EQ(year, QEL::missDOUBLE);
    EXPECT_EQ(month, 5.0);
    EXPECT_EQ(day, 1.0);
    year = 1e15;
    month = 2;
    day = 29;
    EXPECT_FALSE(validateDate(year, month, day, hour, minute, seconds)); // divisible by 400
}

TEST(Calendar, ValidateCarriesAndSnaps)
{
    // The fields starting with e hold the expected parts, and changed is the expected return
    // value. Seconds of 59.95 snap up to the full minute and can carry as far as the year. Seconds
    // of 0.05 snap down to 0, which does not count as a change. Negative parts of the time are
    // left alone.
    struct
    {
        int year, month, day, hour, minute;
        double seconds;
        int eYear, eMonth, eDay, eHour, eMinute;
        bool changed;
    } cases[] = {
        {2020, 2, 29, 24, 0, 0, 2020, 3, 1, 0, 0, true},       {2021, 2, 29, 0, 0, 0, 2021, 3, 1, 0, 0, true},
        {2021, 1, 1, 0, 59, 59.95, 2021, 1, 1, 1, 0, true},    {2021, 1, 1, 0, 0, 0.05, 2021, 1, 1, 0, 0, false},
        {2021, 12, 31, 23, 59, 59.95, 2022, 1, 1, 0, 0, true}, {2021, 4, 31, 0, 0, 0, 2021, 5, 1, 0, 0, true},
        {2021, 6, 15, -3, -1, -5, 2021, 6, 15, -3, -1, false},
    };
    for (const auto& c : cases) {
        int y = c.year, mo = c.month, d = c.day, h = c.hour, mi = c.minute;
        double s = c.seconds;
        EXPECT_EQ(validateDate(y, mo, d, h, mi, s), c.changed) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(QString::asprintf("%d-%d-%d %d:%d", y, mo, d, h, mi),
                  QString::asprintf("%d-%d-%d %d:%d", c.eYear, c.eMonth, c.eDay, c.eHour, c.eMinute));
        if (c.seconds >= 0) {
            EXPECT_EQ(s, 0.0);
        }

        int16_t y16 = c.year, mo16 = c.month, d16 = c.day, h16 = c.hour, mi16 = c.minute;
        // The call before has overwritten s, so each number type starts again from the row's own
        // seconds.
        s = c.seconds;
        EXPECT_EQ(validateDate(y16, mo16, d16, h16, mi16, s), c.changed);
        EXPECT_EQ(QString::asprintf("%d-%d-%d %d:%d", y16, mo16, d16, h16, mi16),
                  QString::asprintf("%d-%d-%d %d:%d", c.eYear, c.eMonth, c.eDay, c.eHour, c.eMinute));

        double yd = c.year, mod = c.month, dd = c.day, hd = c.hour, mid = c.minute;
        s = c.seconds;
        EXPECT_EQ(validateDate(yd, mod, dd, hd, mid, s), c.changed);
        EXPECT_EQ(QString::asprintf("%g-%g-%g %g:%g", yd, mod, dd, hd, mid),
                  QString::asprintf("%d-%d-%d %d:%d", c.eYear, c.eMonth, c.eDay, c.eHour, c.eMinute));
    }

    // The 7 is neither of the possible results, so the check shows that validateTime sets carry
    // itself. The second call then has to put it back to 0 after the 1 of the first.
    int h = 23, mi = 59, carry = 7;
    double s = 59.95;
    EXPECT_TRUE(validateTime(h, mi, s, carry));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(mi, 0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(carry, 1);
    h = 10;
    mi = 61;
    s = 3;
    EXPECT_TRUE(validateTime(h, mi, s, carry));
    EXPECT_EQ(h, 11);
    EXPECT_EQ(mi, 1);
    EXPECT_EQ(carry, 0);
    double hd = 23.0, mid = 60.0;
    s = 0.0;
    EXPECT_TRUE(validateTime(hd, mid, s, carry));
    EXPECT_EQ(hd, 0.0);
    EXPECT_EQ(carry, 1);
}

// A carry never lands on a missing part, which would then read as a real value.
TEST(Calendar, CarriesLeaveMissingPartsMissing)
{
    const int m = QEL::missINT32;
    // A part that overflows next to a missing one stays as it is when the carry has nowhere to go:
    // 75 minutes without an hour remain 75, and day 40 without a month remains 40. Hour 24 with an
    // unknown day does become 0. Month 13 stays 13 while the year is unknown, since turning it
    // into 1 would lose the extra year.
    struct
    {
        int year, month, day, hour, minute;
        double seconds;
        int eYear, eMonth, eDay, eHour, eMinute;
    } cases[] = {
        {m, 13, 15, 0, 0, 0, m, 13, 15, 0, 0},      // month 13 of an unknown year
        {m, 12, 32, 0, 0, 0, m, 13, 32 - 31, 0, 0}, // day carried into month 13, year still unknown
        {2021, m, 40, 0, 0, 0, 2021, m, 40, 0, 0},  {2021, 3, m, 24, 0, 0, 2021, 3, m, 0, 0},
        {2021, 3, 5, m, 75, 0, 2021, 3, 5, m, 75},  {2021, 3, 5, 6, m, 59.95, 2021, 3, 5, 6, m},
    };
    for (const auto& c : cases) {
        int y = c.year, mo = c.month, d = c.day, h = c.hour, mi = c.minute;
        double s = c.seconds;
        validateDate(y, mo, d, h, mi, s);
        EXPECT_EQ(QString::asprintf("%d-%d-%d %d:%d", y, mo, d, h, mi),
                  QString::asprintf("%d-%d-%d %d:%d", c.eYear, c.eMonth, c.eDay, c.eHour, c.eMinute));

        // A plain conversion would turn the int mark into an ordinary double, so the mark has to
        // be exchanged for the double one.
        const auto toDouble = [](int v) { return v == QEL::missINT32 ? QEL::missDOUBLE : double(v); };
        double yd = toDouble(c.year), mod = toDouble(c.month), dd = toDouble(c.day), hd = toDouble(c.hour),
               mid = toDouble(c.minute);
        s = c.seconds;
        validateDate(yd, mod, dd, hd, mid, s);
        EXPECT_EQ(QString::asprintf("%g-%g-%g %g:%g", yd, mod, dd, hd, mid),
                  QString::asprintf("%g-%g-%g %g:%g", toDouble(c.eYear), toDouble(c.eMonth), toDouble(c.eDay),
                                    toDouble(c.eHour), toDouble(c.eMinute)));
    }
}

TEST(Calendar, DateAndTimeTexts)
{
    // Formats 7 and -1 give the same layout as 2. The ISO form stops at the first part that is
    // missing or out of range, while the others leave that part out or blank and go on. Parts are
    // cut, not rounded: day 7.9 is 07. Day 31.5 is already beyond 31 and is dropped.
    struct
    {
        int format;
        double year, month, day;
        const char* text;
    } dates[] = {
        {0, 2020, 3, 7, "2020-03-07"},   {1, 2020, 3, 7, "03/07/2020"},
        {2, 2020, 3, 7, "Mar 07 2020"},  {3, 2020, 3, 7, "07 March 2020"},
        {4, 2020, 3, 7, "07 Mar 2020"},  {5, 2020, 3, 7, "20200307"},
        {7, 2020, 3, 7, "Mar 07 2020"},  {-1, 2020, 3, 7, "Mar 07 2020"},
        {0, 2020, 3, M, "2020-03"},      {0, 2020, M, 7, "2020"},
        {0, 2020, 13, 7, "2020"},        {0, M, 3, 7, ""},
        {0, 85, 1, 2, "0085-01-02"},     {1, 2020, 3, M, "03/ /2020"},
        {2, 2020, M, 7, "07 2020"},      {3, 2020, 12, 7.9, "07 December 2020"},
        {4, 2020, 12, 31.5, "Dec 2020"}, {5, 2020, 3, 32, "202003"},
    };
    for (const auto& c : dates)
        EXPECT_EQ(dateString(static_cast<QEL::DateFormat>(c.format), c.year, c.month, c.day), c.text)
            << c.format << " " << c.text;
    EXPECT_EQ(dateString(QEL::IsoDate, 2020, MI, 7), "2020");
    EXPECT_EQ(dateString(QEL::IsoDate, 2020, 3, 7), "2020-03-07");
    EXPECT_EQ(dateString(QEL::IsoDate, INT_MIN, 3, 7), "");

    // The ISO layout as the general one writes it, over years of any sign and width and parts
    // outside their ranges.
    const auto isoReference = [](double year, double month, double day) {
        // The limits admit each year that lands in the int range once its fraction is cut, such as
        // INT_MAX + 0.5. They must be tested before the cast, because converting a double that
        // does not fit an int is undefined.
        if (year == QEL::missDOUBLE || !std::isfinite(year) || year <= double(INT_MIN) - 1.0
            || year >= double(INT_MAX) + 1.0)
            return QString();
        // The width of four includes the sign: 5 becomes 0005 and -5 becomes -005. A year of -0.5
        // is cut to 0 and written as 0000.
        QString text = QString::asprintf("%04d", static_cast<int>(std::trunc(year)));
        // The range is tested before the fraction is cut, so 12.9 is no month although it would be
        // cut to 12, while 1.5 is written as 01.
        if (month >= 1.0 && month <= 12.0) {
            text += QString::asprintf("-%02d", static_cast<int>(std::trunc(month)));
            if (day >= 1.0 && day <= 31.0)
                text += QString::asprintf("-%02d", static_cast<int>(std::trunc(day)));
        }
        return text;
    };
    const double years[] = {2020, 0, 5, -5, -1234, -12345, 99999, 123456789, 1999.99, -0.5, INT_MAX, INT_MIN,
                            double(INT_MAX) + 0.5, double(INT_MIN) - 0.5, M, 1e12};
    const double parts[] = {M, 0, 0.99, 1, 1.5, 9, 10, 12, 12.9, 13, 28, 31, 31.5, 32, -1};
    for (double y : years)
        for (double mo : parts)
            for (double d : parts)
                EXPECT_EQ(dateString(QEL::IsoDate, y, mo, d), isoReference(y, mo, d)) << y << " " << mo << " " << d;

    // Unlike the parts of a date, seconds are rounded: 7.9 becomes 08. Seconds of 60 are dropped,
    // not carried. The compact layouts keep their columns by writing two blanks for a missing
    // part, while the ISO one stops there.
    struct
    {
        int format;
        double hour, minute, seconds;
        const char* text;
    } times[] = {
        {0, 9, 5, 7.9, "09:05:08"}, {1, 9, 5, 7.9, "090508"}, {2, 9, 5, 7.9, "0905"},
        {5, 9, 5, 7.4, "09:05:07"}, {0, 9, M, 7, "09"},       {0, 9, 5, 60, "09:05"},
        {2, 9, M, 0, "09  "},       {1, M, 5, 7, "  0507"},   {0, 24, 0, 0, ""},
    };
    for (const auto& c : times)
        EXPECT_EQ(timeString(static_cast<QEL::TimeFormat>(c.format), c.hour, c.minute, c.seconds), c.text)
            << c.format << " " << c.text;

    // Without an hour the T is left out too, so a pure date remains.
    EXPECT_EQ(dateTimeIsoString(2020, 3, 7, M, M, M), "2020-03-07");
    EXPECT_EQ(dateTimeIsoString(2020, 3, 7, 9, 5, 7.5), "2020-03-07T09:05:08");
    EXPECT_EQ(isoDateFromGregorianDay(gregorianDay(2020, 3, 7) + 0.25), "2020-03-07T06:00:00");

    const QDateTime parsed
        = dateTimeFromString(QStringLiteral("Mar 07 2020 09:05"), QStringLiteral("MMM dd yyyy hh:mm"));
    EXPECT_EQ(parsed, QDateTime(QDate(2020, 3, 7), QTime(9, 5)));
    EXPECT_FALSE(dateTimeFromString(QStringLiteral("07.03.2020"), QStringLiteral("yyyy-MM-dd")).isValid());

    char buffer[32];
    // The filling shows that the function ends the text itself: without its closing zero, strlen
    // would run on through the x characters. The other checks concern fixed places only, since the
    // digits change from run to run.
    std::memset(buffer, 'x', sizeof buffer);
    getDateAndTime(buffer);
    EXPECT_EQ(std::strlen(buffer), 21u);
    EXPECT_EQ(buffer[3], '/');
    EXPECT_EQ(buffer[6], '/');
    EXPECT_EQ(QByteArray(buffer + 11, 2), "  ");
}

// A text of whole seconds shows the nearest second; a full second carries up to the year.
TEST(Calendar, TimeTextsRoundToTheNearestSecond)
{
    struct
    {
        double year, month, day, hour, minute, seconds;
        const char* text;
    } cases[] = {
        {2014, 6, 21, 8, 52, 55.999996, "2014-06-21T08:52:56"},
        {2014, 6, 21, 8, 52, 55.4999, "2014-06-21T08:52:55"},
        {2014, 6, 21, 8, 52, 59.5, "2014-06-21T08:53:00"},
        {2014, 6, 21, 9, 59, 59.7, "2014-06-21T10:00:00"},
        {2014, 6, 30, 23, 59, 59.9, "2014-07-01T00:00:00"},
        {2020, 2, 28, 23, 59, 59.5, "2020-02-29T00:00:00"},
        {2019, 2, 28, 23, 59, 59.5, "2019-03-01T00:00:00"},
        {2020, 12, 31, 23, 59, 59.6, "2021-01-01T00:00:00"},
        {2020, 12, 31, 23, 59, M, "2020-12-31T23:59"},
        {2020, 12, M, 23, 59, 59.6, "2020-12T00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateTimeIsoString(c.year, c.month, c.day, c.hour, c.minute, c.seconds), c.text) << c.text;
        // The int form has its own missing mark, so the missing day is exchanged here and changed
        // back for the text below.
        int year = int(c.year), month = int(c.month), day = c.day == M ? MI : int(c.day);
        int hour = int(c.hour), minute = int(c.minute);
        double seconds = c.seconds;
        // Rounding first and writing afterwards must give the same text as writing directly. This
        // would break if a rounded time were moved on a second time. Missing seconds leave the
        // time as it is, and a missing day stays missing while the clock wraps to 00:00:00.
        roundToWholeSecond(year, month, day, hour, minute, seconds);
        EXPECT_EQ(dateTimeIsoString(year, month, day == MI ? M : day, hour, minute, seconds), c.text) << c.text;
    }
    // Without a date the clock wraps.
    EXPECT_EQ(timeString(QEL::IsoTime, 23, 59, 59.9), "00:00:00");
    // The seconds are not shown here, yet they still count for the rounding and move 8:59 on to
    // 9:00.
    EXPECT_EQ(timeString(QEL::CompactHourMinute, 8, 59, 59.9), "0900");
}
