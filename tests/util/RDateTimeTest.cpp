/*
 * Checks how dates, clock times and time references are read from texts and numbers and split into
 * year, month, day, hour, minute and seconds. In the conversion tables a row gives an input, an
 * integer code that is cast to ConversionType, and the expected parts. Rows that count time from a
 * starting point name it with a Ref, which referenceFor turns into a shared RDateTime. Dates are
 * compared as text through partsText, while times are compared number by number. Parts that an
 * input does not supply are expected to be missing, zero or untouched, depending on the
 * conversion, and the tables pin down which.
 */
#include "util/RDateTime.h"

#include "util/QEL.h"
#include "util/Calendar.h"

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>

namespace {
const int MI = QEL::missINT32;
const double MD = QEL::missDOUBLE;

// Table rows fill this by position, so the order of the members is part of every row. MI in an
// integer part and MD in the seconds mean that the part is missing.
struct Parts
{
    int year, month, day, hour, minute;
    double seconds;
};

// Comparing one string instead of six fields shows the whole date when a row fails. Seconds are
// rounded to four decimals, so floating point noise such as 44.9999999 still matches 45. Missing
// parts need no special case, because equal values print the same text.
std::string partsText(const Parts& p)
{
    return QString::asprintf("%d-%d-%d %d:%d:%.4f", p.year, p.month, p.day, p.hour, p.minute, p.seconds).toStdString();
}

// A reference that each row of the conversion tables can name.
enum Ref { NoRef, Ref1950, RefCjd };

// The references are built on the first call and live until the program ends, so the returned
// pointers stay valid in every row. NoRef yields nullptr, which the conversions accept as "no
// reference given".
RDateTime* referenceFor(Ref ref)
{
    static RDateTime days1950("days since 1950-01-01");
    static RDateTime cjd(QStringLiteral("Chronological Julian Date"), QStringLiteral("days"));
    return ref == Ref1950 ? &days1950 : ref == RefCjd ? &cjd : nullptr;
}

// Comes to 18262: 50 years of 365 days plus the 12 leap days from 1952 to 1996. The rows for
// elapsed days, hours, minutes, seconds and milliseconds scale this number to land on 2000-01-01.
const int days1950To2000 = gregorianDay(2000, 1, 1) - gregorianDay(1950, 1, 1);
} // namespace

TEST(RDateTime, ReferencesFromUnitsLabelsAndParts)
{
    RDateTime days("days since 1950-01-01");
    EXPECT_EQ(partsText({days.year, days.month, days.day, days.hour, days.minute, 0}), "1950-1-1 0:0:0.0000");
    // The units name no time of day. Hour and minute become 0 but the seconds stay missing, which
    // is why the text comparison above is given a plain 0 for them.
    EXPECT_EQ(days.seconds, MD);
    EXPECT_EQ(days.calendar, 0);
    EXPECT_EQ(days.absDays, gregorianDay(1950, 1, 1));
    EXPECT_TRUE(days.isValid());

    // Rows with ok false carry no date and end at the fallback 0-1-1 0:0:0. A bare year is enough
    // for success: "days since 1970" takes month and day as 1 and leaves the seconds missing. A
    // "T" before the time and a trailing "UTC" are accepted, and 06:00 adds 6/24 = 0.25 to
    // absDays.
    struct
    {
        const char* units;
        bool ok;
        Parts parts;
        double absDays;
    } cases[] = {
        {"Hours Since 1900-01-01 06:30:15", true, {1900, 1, 1, 6, 30, 15}, gregorianDay(1900, 1, 1) + 6.5 / 24},
        {"hours since 1900-01-01T06:00:00 UTC", true, {1900, 1, 1, 6, 0, 0}, gregorianDay(1900, 1, 1) + 0.25},
        {"seconds since 2000-03-01 23:59:59.95", true, {2000, 3, 1, 0, 0, 0}, 1.0 * gregorianDay(2000, 3, 1)},
        {"days since 1970", true, {1970, 1, 1, 0, 0, MD}, 1.0 * gregorianDay(1970, 1, 1)},
        {"days", false, {0, 1, 1, 0, 0, 0}, 1.0 * gregorianDay(0, 1, 1)},
        {"days since", false, {0, 1, 1, 0, 0, 0}, 1.0 * gregorianDay(0, 1, 1)},
        {"days since -100-07-01 12:00", true, {-100, 7, 1, 12, 0, MD}, gregorianDay(-100, 7, 1) - 0.5},
    };
    for (const auto& c : cases) {
        RDateTime r;
        EXPECT_EQ(r.setDateTime(c.units), c.ok) << c.units;
        EXPECT_EQ(partsText({r.year, r.month, r.day, r.hour, r.minute, r.seconds}), partsText(c.parts)) << c.units;
        // A tolerance is needed because fractions of a day such as 6.5/24 have no exact binary
        // value.
        EXPECT_NEAR(r.absDays, c.absDays, 1e-9) << c.units;
    }

    // The label alone selects this reference, whatever its letter case and with its unit in
    // brackets, so the second argument has no influence. The day count starts at 0 on -4713-1-1 in
    // calendar 1, and the reference lies at noon, hence 0.5.
    RDateTime cjd(QStringLiteral("chronological julian date [days]"), QStringLiteral("whatever"));
    EXPECT_EQ(partsText({cjd.year, cjd.month, cjd.day, cjd.hour, cjd.minute, cjd.seconds}), "-4713-1-1 12:0:0.0000");
    EXPECT_EQ(cjd.calendar, 1);
    EXPECT_EQ(cjd.absDays, 0.5);
    // With an ordinary label the reference comes from the units text instead.
    RDateTime fromLabel(QStringLiteral("Time"), QStringLiteral("days since 1950-01-01"));
    EXPECT_EQ(fromLabel.absDays, gregorianDay(1950, 1, 1));

    // Missing hour and minute are stored as 0, so absDays is a whole day number.
    RDateTime parts(2020, 3, 7, MI, MI, 0.0);
    EXPECT_EQ(parts.hour, 0);
    EXPECT_EQ(parts.minute, 0);
    EXPECT_EQ(parts.absDays, gregorianDay(2020, 3, 7));
    // The constructor picks calendar 1 by itself for a year this early and reaches the same 0.5 as
    // the label above.
    RDateTime julianYear(-4713, 1, 1, 12, 0, 0.0);
    EXPECT_EQ(julianYear.calendar, 1);
    EXPECT_EQ(julianYear.absDays, 0.5);
    // Switching the calendar keeps the date parts and recomputes absDays, so the same year, month
    // and day now stand for another day number.
    julianYear.setCalendarAndAbsDays(0);
    EXPECT_EQ(julianYear.calendar, 0);
    EXPECT_NEAR(julianYear.absDays, gregorianDay(-4713, 1, 1) - 0.5, 1e-9);

    RDateTime packed;
    EXPECT_TRUE(packed.setDateTime("19500101", CnvDateYyyymmdd));
    EXPECT_EQ(packed.absDays, gregorianDay(1950, 1, 1));
    // One object is reused on purpose: each call must replace the result of the one before. A lone
    // year is a complete ISO date here and means January 1.
    EXPECT_TRUE(packed.setDateTime("1950", CnvIsoDate));
    EXPECT_EQ(packed.absDays, gregorianDay(1950, 1, 1));
    // The packed form needs all eight digits. On failure the year falls back to 0 rather than
    // keeping the 1950 of the previous call.
    EXPECT_FALSE(packed.setDateTime("1950", CnvDateYyyymmdd));
    EXPECT_EQ(packed.year, 0);
}

TEST(RDateTime, ConvertDateFromTexts)
{
    // Code 56 reads just the date and leaves the time missing, where 52 also reads as much of the
    // time as the text holds. A fraction of a day counts from the start of that day, so 20200315.5
    // lies 15.5 days after the start of March, at noon on the 16th. For 2020.5, half of 366 days
    // is 183 days after January 1, which is July 2. Code 31 needs a reference in the text form:
    // "10" fails without one, while "10.25" after 1950-01-01 gives January 11, 06:00.
    struct
    {
        const char* text;
        int code;
        Ref ref;
        bool ok;
        Parts parts;
    } cases[] = {
        {"20200315", 2, NoRef, true, {2020, 3, 15, 0, 0, 0}},
        {"03/15/2020", -1, NoRef, true, {2020, 3, 15, 0, 0, 0}},
        {"03152020", 50, NoRef, true, {2020, 3, 15, 0, 0, 0}},
        {"15032020", 51, NoRef, true, {2020, 3, 15, 0, 0, 0}},
        {"15/03/2020", 53, NoRef, true, {2020, 3, 15, 0, 0, 0}},
        {"2020/03/15", 54, NoRef, true, {2020, 3, 15, 0, 0, 0}},
        {"15/03", 53, NoRef, false, {MI, 3, 15, 0, 0, 0}},
        {"2020-03-15", 56, NoRef, true, {2020, 3, 15, MI, MI, MD}},
        {"2020-03-15T12:30:15.5", 56, NoRef, true, {2020, 3, 15, MI, MI, MD}},
        {"2020-03-15T12:30:15.5", 52, NoRef, true, {2020, 3, 15, 12, 30, 15.5}},
        {"2020-03-15 12:30", 52, NoRef, true, {2020, 3, 15, 12, 30, MD}},
        {"2020-03-15t07", 52, NoRef, true, {2020, 3, 15, 7, MI, MD}},
        {"2020-03-15xyz", 52, NoRef, true, {2020, 3, 15, MI, MI, MD}},
        {"2020-03", 52, NoRef, true, {2020, 3, MI, MI, MI, MD}},
        {"2020", 52, NoRef, true, {2020, MI, MI, MI, MI, MD}},
        {"T12:00", 52, NoRef, false, {MI, MI, MI, MI, MI, MD}},
        {"20200315.5", 3, NoRef, true, {2020, 3, 16, 12, 0, 0}},
        {" 2020.5 ", 9, NoRef, true, {2020, 7, 2, 0, 0, 0}},
        {"2451545", 55, NoRef, true, {2000, 1, 1, 0, 0, 0}},
        {"abc", 9, NoRef, false, {MI, MI, MI, MI, MI, MD}},
        {"10", 31, NoRef, false, {MI, MI, MI, MI, MI, MD}},
        {"10.25", 31, Ref1950, true, {1950, 1, 11, 6, 0, 0}},
        {"x", 31, Ref1950, false, {MI, MI, MI, MI, MI, MD}},
        {"20200315", 40, NoRef, false, {MI, MI, MI, MI, MI, MD}},
    };
    for (const auto& c : cases) {
        // The parts start without values because the text form sets all six, also when it returns
        // false. The row "15/03" shows this: it fails for lack of a year but still delivers month
        // 3 and day 15.
        Parts p;
        const bool ok = convertDate(c.text, static_cast<ConversionType>(c.code), referenceFor(c.ref), p.year, p.month,
                                    p.day, p.hour, p.minute, p.seconds);
        EXPECT_EQ(ok, c.ok) << c.text << " code " << c.code;
        EXPECT_EQ(partsText(p), partsText(c.parts)) << c.text << " code " << c.code;
    }
    EXPECT_DOUBLE_EQ(gregorianDayFromIsoDateTime(QStringLiteral("2020-03-15T18:00:00")),
                     gregorianDay(2020, 3, 15) + 0.75);
    // Missing month and day count as 1 here, and a text without a date gives the missing value
    // instead of a day number.
    EXPECT_EQ(gregorianDayFromIsoDateTime(QStringLiteral("2020")), gregorianDay(2020, 1, 1));
    EXPECT_EQ(gregorianDayFromIsoDateTime(QStringLiteral("no date")), MD);
}

// The number form differs from the text form in two ways that the rows show: it returns true for
// each row, even for a code it has no date for, and it writes just the parts that its code covers.
TEST(RDateTime, ConvertDateFromNumbers)
{
    const double cjdOfNoon = 2451545.0; // the Julian Date of 2000-01-01 12:00
    // Fractions mean elapsed time in the unit of the code. 20200228.75 is 28.75 days into a leap
    // February, so the 29th at 18:00. In codes 7 and 8 whole months have elapsed, so 3.5 falls in
    // the middle of April and 202001.99 late in February. Code 10 gives June 15 whatever the
    // fraction, so 2020 and 2020.7 agree. With the 1950 reference, 50.5 years become 2000.5 and so
    // July 2. A month or day with a lost leading zero still splits correctly: 3152020 is 3, 15,
    // 2020.
    struct
    {
        double value;
        int code;
        Ref ref;
        Parts parts;
    } cases[] = {
        {20200315, 2, NoRef, {2020, 3, 15, 0, 0, 0}},
        {20200315.5, 3, NoRef, {2020, 3, 16, 12, 0, 0}},
        {20200228.75, 3, NoRef, {2020, 2, 29, 18, 0, 0}},
        {315.25, 4, NoRef, {MI, 3, 16, 6, 0, 0}},
        {315, 5, NoRef, {MI, 3, 15, 0, 0, 0}},
        {14.5, 6, NoRef, {MI, MI, 15, 12, 0, 0}},
        {202001.99, 7, NoRef, {2020, 2, 28, 0, 0, 0}},
        {202002.99, 7, NoRef, {2020, 3, 29, 0, 0, 0}},
        {202001.01, 7, NoRef, {2020, 2, 1, 0, 0, 0}},
        {3.5, 8, NoRef, {MI, 4, 15, 0, 0, 0}},
        {2021 + 0.5 / 365, 9, NoRef, {2021, 1, 1, 12, 0, 0}},
        {2020, 10, NoRef, {2020, 6, 15, 0, 0, 0}},
        {2020.7, 10, NoRef, {2020, 6, 15, 0, 0, 0}},
        {0.5, 11, NoRef, {0, 6, 15, 0, 0, 0}},
        {0.01, 11, NoRef, {0, 1, 15, 0, 0, 0}},
        {50.5, 30, Ref1950, {2000, 7, 2, 0, 0, 0}},
        {2000.5, 30, NoRef, {2000, 7, 2, 0, 0, 0}},
        {double(days1950To2000), 31, Ref1950, {2000, 1, 1, 0, 0, 0}},
        {days1950To2000 * 24.0 + 6, 32, Ref1950, {2000, 1, 1, 6, 0, 0}},
        {days1950To2000 * 1440.0 + 90, 33, Ref1950, {2000, 1, 1, 1, 30, 0}},
        {days1950To2000 * 86400.0 + 45, 34, Ref1950, {2000, 1, 1, 0, 0, 45}},
        {days1950To2000 * 86400000.0 + 43200000, 35, Ref1950, {2000, 1, 1, 12, 0, 0}},
        {gregorianDay(2000, 1, 1) + 0.25, 31, NoRef, {2000, 1, 1, 6, 0, 0}},
        {cjdOfNoon, 31, RefCjd, {2000, 1, 1, 12, 0, 0}},
        {cjdOfNoon, 55, NoRef, {2000, 1, 1, 0, 0, 0}},
        {3152020, 50, NoRef, {2020, 3, 15, 0, 0, 0}},
        {12311999, 50, NoRef, {1999, 12, 31, 0, 0, 0}},
        {15032020, 51, NoRef, {2020, 3, 15, 0, 0, 0}},
        {1012000, 51, NoRef, {2000, 1, 1, 0, 0, 0}},
        {12345, 40, NoRef, {MI, MI, MI, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starting from missing values makes untouched parts visible: 315.25 with code 4 sets
        // month and day but leaves the year at MI.
        Parts p = {MI, MI, MI, MI, MI, MD};
        EXPECT_TRUE(convertDate(c.value, static_cast<ConversionType>(c.code), referenceFor(c.ref), p.year, p.month,
                                p.day, p.hour, p.minute, p.seconds));
        EXPECT_EQ(partsText(p), partsText(c.parts))
            << QString::number(c.value, 'f', 6).toStdString() << " code " << c.code;
    }
}

TEST(RDateTime, ConvertTime)
{
    // Amounts longer than a day keep just the remainder, so 30 hours give 06:00. Code 14 takes a
    // fraction of one day and refuses 1.5 and -0.1. 754.5 minutes are 12 hours, 34 minutes and 30
    // seconds, and 45296 seconds are 43200 + 2040 + 56, so 12:34:56. 235959.96 rounds up to
    // midnight and comes out as 0:0:0, never as 60 seconds.
    struct
    {
        double value;
        int code;
        Ref ref;
        bool ok;
        int hour, minute;
        double seconds;
    } numbers[] = {
        {123456, 12, NoRef, true, 12, 34, 56}, {235959.96, 12, NoRef, true, 0, 0, 0},
        {1234, 13, NoRef, true, 12, 34, 0},    {1234, 18, NoRef, true, 12, 34, 0},
        {0.75, 14, NoRef, true, 18, 0, 0},     {1.5, 14, NoRef, false, MI, MI, MD},
        {-0.1, 14, NoRef, false, MI, MI, MD},  {12.5, 15, NoRef, true, 12, 30, 0},
        {754.5, 16, NoRef, true, 12, 34, 30},  {45296, 17, NoRef, true, 12, 34, 56},
        {50.5, 30, Ref1950, true, 0, 0, 0},    {10.25, 31, NoRef, true, 6, 0, 0},
        {30, 32, Ref1950, true, 6, 0, 0},      {90, 33, NoRef, true, 1, 30, 0},
        {3661, 34, NoRef, true, 1, 1, 1},      {3600500, 35, NoRef, true, 1, 0, 0.5},
        {1234, 52, NoRef, true, 0, 0, 0},
    };
    for (const auto& c : numbers) {
        // No conversion yields -5, so a part that still holds it was not written.
        int h = -5, mi = -5;
        double s = -5;
        EXPECT_EQ(convertTime(c.value, static_cast<ConversionType>(c.code), referenceFor(c.ref), h, mi, s), c.ok)
            << c.value << " code " << c.code;
        EXPECT_EQ(h, c.hour) << c.value << " code " << c.code;
        EXPECT_EQ(mi, c.minute) << c.value << " code " << c.code;
        EXPECT_NEAR(s, c.seconds, 1e-6) << c.value << " code " << c.code;
    }

    // An expected -5 marks a part that must be left alone. "noon" fails before anything is
    // written, while "2" with code 14 is read as a number, refused, and sets the parts to missing.
    // Code 40 picks up the fields it finds and returns true even for none, so "12:34" leaves the
    // seconds as they were. Unlike the number form, the text form needs a reference for code 32.
    struct
    {
        const char* text;
        int code;
        Ref ref;
        bool ok;
        int hour, minute;
        double seconds;
    } texts[] = {
        {"123456", 12, NoRef, true, 12, 34, 56},
        {"0.25", 14, NoRef, true, 6, 0, 0},
        {"2", 14, NoRef, false, MI, MI, MD},
        {"noon", 15, NoRef, false, -5, -5, -5},
        {"12:34:56.5", 40, NoRef, true, 12, 34, 56.5},
        {"12:34", 40, NoRef, true, 12, 34, -5},
        {"no digits", 40, NoRef, true, -5, -5, -5},
        {"30", 32, NoRef, false, -5, -5, -5},
        {"30", 32, Ref1950, true, 6, 0, 0},
        {"12:00", 52, NoRef, false, -5, -5, -5},
    };
    for (const auto& c : texts) {
        int h = -5, mi = -5;
        double s = -5;
        EXPECT_EQ(convertTime(c.text, static_cast<ConversionType>(c.code), referenceFor(c.ref), h, mi, s), c.ok)
            << c.text << " code " << c.code;
        EXPECT_EQ(h, c.hour) << c.text << " code " << c.code;
        EXPECT_EQ(mi, c.minute) << c.text << " code " << c.code;
        EXPECT_NEAR(s, c.seconds, 1e-6) << c.text << " code " << c.code;
    }

    // Whole seconds of a clock time come out whole.
    const struct
    {
        const char* text;
        int hour, minute;
        double seconds;
    } clock[] = {{"134501", 13, 45, 1}, {"000001", 0, 0, 1}, {"235959", 23, 59, 59}, {"100059", 10, 0, 59}};
    for (const auto& c : clock) {
        int h = -5, mi = -5;
        double s = -5;
        ASSERT_TRUE(convertTime(c.text, CnvTimeHhmmss, nullptr, h, mi, s));
        // The comparison is exact, since a tolerance would let 58.9999999 pass for 59. The extra
        // parentheses are needed because the preprocessor would split the macro arguments at
        // commas inside braces.
        EXPECT_EQ((std::vector<double> {double(h), double(mi), s}),
                  (std::vector<double> {double(c.hour), double(c.minute), c.seconds}))
            << c.text;
    }
}

TEST(RDateTime, TimeTypes)
{
    RDateTime reference("days since 1950-01-01");
    // A reference changes just the names that count elapsed time, by adding "since" and the date
    // inside the brackets. Day of Year and Day of Month have a name but no conversion, so their
    // code is 0. The last two rows lie outside the known types and must give an empty name and 0.
    struct
    {
        int type;
        const char* name;
        const char* withReference;
        int code;
    } cases[] = {
        {-1, "Not a Time", "Not a Time", 0},
        {0, "time_ISO8601", "time_ISO8601", 52},
        {1, "Chronological Julian Date [days]", "Chronological Julian Date [days]", 55},
        {2, "Time [years]", "Time [years since 1950-01-01]", 30},
        {3, "Day of Year [days]", "Day of Year [days]", 0},
        {4, "Day of Month [days]", "Day of Month [days]", 0},
        {5, "mon/day/yr", "mon/day/yr", 50},
        {6, "Time [days]", "Time [days since 1950-01-01]", 31},
        {7, "Time [hours]", "Time [hours since 1950-01-01]", 32},
        {8, "", "", 33},
        {9, "Time [seconds]", "Time [seconds since 1950-01-01]", 34},
        {10, "Time [milliseconds]", "Time [milliseconds since 1950-01-01]", 35},
        {11, "", "", 0},
        {-2, "", "", 0},
    };
    for (const auto& c : cases) {
        const TimeType type = static_cast<TimeType>(c.type);
        EXPECT_EQ(timeTypeName(type, nullptr), QString::fromLatin1(c.name)) << c.type;
        EXPECT_EQ(timeTypeName(type, &reference), QString::fromLatin1(c.withReference)) << c.type;
        EXPECT_EQ(conversionTypeFromTimeType(type), c.code) << c.type;
    }
    // The year is padded to four digits, so 85 cannot be taken for 1985.
    RDateTime early(85, 7, 4, 0, 0, 0.0);
    EXPECT_EQ(timeTypeName(TimeHoursSince, &early), "Time [hours since 0085-07-04]");
}

TEST(RDateTime, NumbersWithoutADateGiveMissingParts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 is finite, so a check for NaN and infinity alone would let it through to an integer
    // conversion that cannot hold it.
    const double badValues[] = {MD, nan, inf, -inf, 1e300, -1e300};
    // Which of year, month and day each code sets; the others keep what they held.
    const struct
    {
        int code;
        Ref ref;
        const char* sets;
    } codes[] = {
        {2, NoRef, "ymd"},    {3, NoRef, "ymd"},    {4, NoRef, "md"},     {5, NoRef, "md"},     {6, NoRef, "d"},
        {7, NoRef, "ymd"},    {8, NoRef, "md"},     {9, NoRef, "ymd"},    {10, NoRef, "ymd"},   {11, NoRef, "ymd"},
        {30, NoRef, "ymd"},   {30, Ref1950, "ymd"}, {31, NoRef, "ymd"},   {31, Ref1950, "ymd"}, {31, RefCjd, "ymd"},
        {32, Ref1950, "ymd"}, {33, Ref1950, "ymd"}, {34, Ref1950, "ymd"}, {35, Ref1950, "ymd"}, {50, NoRef, "ymd"},
        {51, NoRef, "ymd"},   {55, NoRef, "ymd"},
    };
    // None of these values is a missing one, so a part that was wrongly skipped or wrongly
    // overwritten shows up in the comparison.
    const Parts held = {1999, 5, 9, 1, 2, 3};
    for (const auto& c : codes) {
        const std::string sets = c.sets;
        // For "md", for example, the year stays 1999 while month and day become missing. The time
        // parts are expected to be missing for every code.
        const Parts expected = {sets.find('y') != std::string::npos ? MI : held.year,
                                sets.find('m') != std::string::npos ? MI : held.month,
                                sets.find('d') != std::string::npos ? MI : held.day,
                                MI,
                                MI,
                                MD};
        for (double v : badValues) {
            Parts p = held;
            EXPECT_TRUE(convertDate(v, static_cast<ConversionType>(c.code), referenceFor(c.ref), p.year, p.month, p.day,
                                    p.hour, p.minute, p.seconds));
            EXPECT_EQ(partsText(p), partsText(expected)) << v << " code " << c.code << " ref " << c.ref;
        }
    }

    // Just inside and just beyond the parts' range, and texts that read as such numbers.
    const struct
    {
        // Each part has to fit an int and stay clear of its largest value: year 2147483646 passes,
        // 2147483647 does not. For packed dates the limit applies after splitting. 2.1e13 + 315
        // holds the year 2100000000, which fits, but 3e13 would need the year 3000000000. In code
        // 5, 2.2e11 + 5 fails through a month of 2200000000.
        double value;
        int code;
        Parts parts;
    } edges[] = {
        {2147483646.5, 10, {2147483646, 6, 15, 0, 0, 0}}, {2147483647.0, 10, {MI, MI, MI, MI, MI, MD}},
        {-2147483647.0, 10, {MI, MI, MI, MI, MI, MD}},    {2.1e13 + 315, 2, {2100000000, 3, 15, 0, 0, 0}},
        {2.2e11 + 5, 5, {MI, MI, MI, MI, MI, MD}},        {3e13, 2, {MI, MI, MI, MI, MI, MD}},
    };
    for (const auto& c : edges) {
        Parts p = {MI, MI, MI, MI, MI, MD};
        convertDate(c.value, static_cast<ConversionType>(c.code), nullptr, p.year, p.month, p.day, p.hour, p.minute,
                    p.seconds);
        EXPECT_EQ(partsText(p), partsText(c.parts))
            << QString::number(c.value, 'f', 1).toStdString() << " code " << c.code;
    }
    const struct
    {
        // These texts are readable as numbers, so the call returns true although no date comes
        // out. That sets them apart from "abc", which returns false.
        const char* text;
        int code;
        Ref ref;
    } texts[] = {{"nan", 3, NoRef}, {"inf", 9, NoRef}, {"-1e10", 10, NoRef}, {"1e300", 31, Ref1950}};
    for (const auto& c : texts) {
        Parts p;
        EXPECT_TRUE(convertDate(c.text, static_cast<ConversionType>(c.code), referenceFor(c.ref), p.year, p.month,
                                p.day, p.hour, p.minute, p.seconds));
        EXPECT_EQ(partsText(p), partsText({MI, MI, MI, MI, MI, MD})) << c.text << " code " << c.code;
    }

    // Times: only the fraction of a day says false, as for any number outside the day.
    const struct
    {
        int code;
        Ref ref;
    } timeCodes[] = {{12, NoRef}, {13, NoRef},   {14, NoRef},   {15, NoRef}, {16, NoRef},   {17, NoRef},
                     {18, NoRef}, {30, Ref1950}, {31, Ref1950}, {32, NoRef}, {34, Ref1950}, {35, RefCjd}};
    for (const auto& c : timeCodes) {
        for (double v : badValues) {
            // Starting from ordinary values proves that the conversion itself writes the missing
            // ones.
            int h = 1, mi = 2;
            double s = 3;
            EXPECT_EQ(convertTime(v, static_cast<ConversionType>(c.code), referenceFor(c.ref), h, mi, s), c.code != 14)
                << v << " code " << c.code;
            EXPECT_EQ(h, MI) << v << " code " << c.code;
            EXPECT_EQ(mi, MI) << v << " code " << c.code;
            EXPECT_EQ(s, MD) << v << " code " << c.code;
        }
    }
}
