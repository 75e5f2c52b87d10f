/*
 * Tests the core meta data of a station: its day number, default flags, conversion from text,
 * averaging over several records, and the repair of dates, times and positions. Most tests run a
 * table of cases, each on a fresh RCoreMetaData, and compare many fields at once through flagsOf
 * and numbersOf, so that an unintended change to a neighbouring field is noticed as well. Averages
 * pass from records through append into an accumulator and from there into a target record, while
 * checkDateTimePosition changes its argument in place and returns whether the station can be used.
 */
#include "import/RCoreMetaData.h"

#include "ImportDescription.h"
#include "import/RVarConnector.h"
#include "util/Calendar.h"
#include "util/RMessageList.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
using namespace importtest;
constexpr double miss = -1e10;
// NaN is unequal even to itself, so it serves only as input; the expected results have the missing
// value in its place.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Puts the four text flags first and the numeric ones from index 4 on, so mid(4) gives exactly the
// flags of the numbers.
QByteArray flagsOf(const RCoreMetaData& c)
{
    const char flags[] = {c.localCdiIdFlag, c.cruiseFlag, c.stationFlag, c.typeFlag, c.longitudeFlag, c.latitudeFlag,
                          c.yearFlag,       c.monthFlag,  c.dayFlag,     c.hourFlag, c.minuteFlag,    c.secondFlag};
    // The length is given because the array has no terminating null character.
    return QByteArray(flags, 12);
}

// The order is date, time, longitude, latitude, which differs from that of flagsOf. Expected lists
// must follow it, and they are compared exactly.
std::vector<double> numbersOf(const RCoreMetaData& c)
{
    return {c.year, c.month, c.day, c.hour, c.minute, c.second, c.longitude, c.latitude};
}

// Sets the second to 0 even when hour and minute are missing, and leaves texts and flags as they
// are.
void setNumbers(RCoreMetaData& c, double year, double month, double day, double hour, double minute, double lon,
                double lat)
{
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    c.longitude = lon;
    c.latitude = lat;
}

} // namespace

// Year, month and day are required, otherwise the result is the missing value. Hour and minute
// count only together, while a missing second is taken as 0: 6:30 without a second adds 6.5 / 24.
// March 1, 2000 lies 31 + 29 days after January 1, hence 730180. An hour of 1e300 is reported as a
// time but adds nothing to the day.
TEST(RCoreMetaData, GregorianDayAddsTheDayFractionOnlyWithHourAndMinute)
{
    // 1 January 2000 is Gregorian day 730120.
    const struct
    {
        double year, month, day, hour, minute, second;
        double expected;
        bool hasTime;
    } cases[] = {
        {2000, 1, 1, 12, 0, 0, 730120.5, true},
        {2000, 1, 1, 6, 30, 36, 730120 + (6 + 30 / 60.0 + 36 / 3600.0) / 24, true},
        {2000, 1, 1, 6, 30, miss, 730120 + 6.5 / 24, true},
        {2000, 1, 1, 6, miss, 0, 730120, false},
        {2000, 1, 1, miss, 30, 0, 730120, false},
        {2000, 3, 1, miss, miss, miss, 730180, false},
        {miss, 1, 1, 12, 0, 0, miss, false},
        {2000, miss, 1, 12, 0, 0, miss, false},
        {2000, 1, miss, 12, 0, 0, miss, false},
        // Beyond the calendar's day numbers, or not a number.
        {1e12, 1, 1, 12, 0, 0, miss, false},
        {2000, 1, nan, 12, 0, 0, miss, false},
        {2000, 1, 1, nan, 0, 0, 730120, false},
        {2000, 1, 1, 1e300, 0, 0, 730120, true},
    };
    for (const auto& c : cases) {
        RCoreMetaData core;
        core.year = c.year;
        core.month = c.month;
        core.day = c.day;
        core.hour = c.hour;
        core.minute = c.minute;
        core.second = c.second;
        // Starts as the opposite of the expected answer, so a call that never sets it fails.
        bool hasTime = !c.hasTime;
        EXPECT_NEAR(core.gregorianDay(&hasTime), c.expected, 1e-9) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(hasTime, c.hasTime) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
        // The argument is optional, and leaving it out must not change the day.
        EXPECT_NEAR(core.gregorianDay(), c.expected, 1e-9);
    }
}

TEST(RCoreMetaData, DefaultFlagsComeFromTheDescription)
{
    const QELCollectionInfo sdn = description(true);
    const QELCollectionInfo plain = description(false);
    // LOCAL_CDI_ID, then meta variables 0 to 10 whose schemes cycle through '0', '1' and '2'.
    const struct
    {
        // With LOCAL_CDI_ID the first flag is its '2' and the other eleven run 0, 1, 2 and so on.
        // The plain description has no such variable, so only that first flag falls back to '1';
        // without any description all twelve do.
        const QELCollectionInfo* info;
        const char* flags;
    } cases[] = {{&sdn, "201201201201"}, {&plain, "101201201201"}, {nullptr, "111111111111"}};
    for (const auto& c : cases) {
        RCoreMetaData core(c.info);
        EXPECT_EQ(core.collectionInfo(), c.info);
        EXPECT_EQ(flagsOf(core), c.flags);

        core.localCdiId = core.cruise = core.station = core.type = "x";
        // One text flag and two numeric flags are changed, so that the two kinds of reset below
        // can be told apart.
        core.cruiseFlag = core.longitudeFlag = core.secondFlag = '7';
        setNumbers(core, 2001, 7, 1, 12, 30, 10, 50);
        // Resets the numbers and their flags but keeps the texts and the text flags: cruiseFlag
        // stays '7', while longitudeFlag and secondFlag return to their defaults.
        core.initNumeric();
        EXPECT_EQ(numbersOf(core), std::vector<double>(8, miss));
        EXPECT_EQ(core.type, "x");
        EXPECT_EQ(core.cruiseFlag, '7');
        EXPECT_EQ(flagsOf(core).mid(4), QByteArray(c.flags).mid(4));
        // The full reset clears the texts too and brings cruiseFlag back to its default.
        core.initialize();
        EXPECT_TRUE(core.localCdiId.isEmpty() && core.cruise.isEmpty() && core.station.isEmpty()
                    && core.type.isEmpty());
        EXPECT_EQ(flagsOf(core), c.flags);
    }
    RCoreMetaData core;
    EXPECT_EQ(core.collectionInfo(), nullptr);
    EXPECT_EQ(flagsOf(core), "111111111111");
    core.cruise = "x";
    // Assigning a description also resets the record, so it has to be done before any values are
    // filled in.
    core.setCollectionInfo(&sdn);
    EXPECT_TRUE(core.cruise.isEmpty());
    EXPECT_EQ(flagsOf(core), "201201201201");
}

TEST(RCoreMetaData, SetMetaValueConvertsByVarType)
{
    const RVarConnector plain(nullptr, CnvIdentity, 1.0, 0.0, RDateTime(), QString());
    const RVarConnector iso(nullptr, CnvIsoDateTime, 1.0, 0.0, RDateTime(), QString());
    const struct
    {
        V::VarType type;
        const char* text;
        const RVarConnector* c;
        // A pointer to member lets each row name the field that its variable type must reach.
        double RCoreMetaData::*number;
        double expected;
    } numbers[] = {
        {V::METALONGITUDE, "-100", &plain, &RCoreMetaData::longitude, 260},
        {V::METALONGITUDE, "300", &plain, &RCoreMetaData::longitude, -60},
        {V::METALONGITUDE, "270", &plain, &RCoreMetaData::longitude, -90},
        {V::METALONGITUDE, "360", &plain, &RCoreMetaData::longitude, 0},
        {V::METALONGITUDE, "269.5", &plain, &RCoreMetaData::longitude, 269.5},
        {V::METALONGITUDE, "-90", &plain, &RCoreMetaData::longitude, 270 - 360},
        {V::METALONGITUDE, "abc", &plain, &RCoreMetaData::longitude, miss},
        {V::METALONGITUDE, "12,25", nullptr, &RCoreMetaData::longitude, 12.25},
        {V::METALATITUDE, "12,5", &plain, &RCoreMetaData::latitude, 12.5},
        {V::METAYEAR, "2001-07-01T13:30:15", &iso, &RCoreMetaData::year, 2001},
        {V::METAMONTH, "2001-07-01T13:30:15", &iso, &RCoreMetaData::month, 7},
        {V::METADAY, "2001-07-01T13:30:15", &iso, &RCoreMetaData::day, 1},
        {V::METAHOUR, "2001-07-01T13:30:15", &iso, &RCoreMetaData::hour, 13},
        {V::METAMINUTE, "2001-07-01T13:30:15", &iso, &RCoreMetaData::minute, 30},
        {V::METASECOND, "2001-07-01T13:30:15", &iso, &RCoreMetaData::second, 15},
    };
    for (const auto& c : numbers) {
        RCoreMetaData core;
        // No row expects 5, so a field that is left untouched fails. This matters for "abc", which
        // must actively store the missing value.
        core.*c.number = 5;
        core.setMetaValue(c.type, c.text, '4', c.c);
        // Longitudes end up from -90 up to but not including 270: -100 becomes 260, 300 becomes
        // -60 and 270 becomes -90, while 269.5 and -90 stay. A decimal comma is accepted, also
        // without a connector. From the ISO text each type takes only its own component.
        EXPECT_EQ(core.*c.number, c.expected) << c.text << " type " << c.type;
    }

    RCoreMetaData core;
    const struct
    {
        V::VarType type;
        QString RCoreMetaData::*text;
        char RCoreMetaData::*flag;
    } texts[] = {
        {V::METACRUISE, &RCoreMetaData::cruise, &RCoreMetaData::cruiseFlag},
        {V::METASTATION, &RCoreMetaData::station, &RCoreMetaData::stationFlag},
        {V::METATYPE, &RCoreMetaData::type, &RCoreMetaData::typeFlag},
        {V::METALOCALCDIID, &RCoreMetaData::localCdiId, &RCoreMetaData::localCdiIdFlag},
    };
    for (const auto& t : texts) {
        // Texts are stored as they come, with their blanks and comma, even though the connector
        // given is one for dates.
        core.setMetaValue(t.type, " 12,5 ", '3', &iso);
        EXPECT_EQ(core.*t.text, " 12,5 ") << t.type;
        EXPECT_EQ(core.*t.flag, '3') << t.type;
    }
    core.setMetaValue(V::METALATITUDE, "45", '6', &plain);
    EXPECT_EQ(core.latitudeFlag, '6');
    // Other types are not core meta data.
    const RCoreMetaData before = core;
    core.setMetaValue(V::METABOTDEPTH, "4000", '9', &plain);
    core.setMetaValue(V::METAACCESSIONNUMBER, "4000", '9', &plain);
    EXPECT_EQ(numbersOf(core), numbersOf(before));
    EXPECT_EQ(flagsOf(core), flagsOf(before));

    // Only the latitude has been set so far, and half a position does not count as one.
    EXPECT_TRUE(core.hasPosition() == false && core.hasDate() == false && core.hasDaytime() == false);
    setNumbers(core, 2001, 7, 1, 12, 0, 10, 50);
    EXPECT_TRUE(core.hasPosition() && core.hasDate() && core.hasDaytime());
    // NaN and infinity are treated like the missing value, and one such component is enough to
    // lose the position, the date or the daytime.
    core.longitude = nan;
    core.month = std::numeric_limits<double>::infinity();
    core.minute = miss;
    EXPECT_FALSE(core.hasPosition() || core.hasDate() || core.hasDaytime());
}

TEST(RCoreMetaData, AccumulatorAveragesWhatIsPresent)
{
    RCoreMetaData timed;
    setNumbers(timed, 2001, 7, 1, 12, 0, 10, 50);
    RCoreMetaData untimed;
    setNumbers(untimed, 2001, 7, 1, miss, miss, 12, 52);
    // Lacks both the year and the longitude. Its latitude 54 and its time 3:00 must therefore not
    // enter any average; with 54 included the mean latitude would be 52 and not 51.
    RCoreMetaData nowhere;
    setNumbers(nowhere, miss, 7, 1, 3, 0, miss, 54);

    RCoreMetaDataAccumulator accumulator(timed);
    accumulator.append(untimed);
    accumulator.append(nowhere);
    RCoreMetaData target;
    target.cruise = "C1";
    target.cruiseFlag = '5';
    target.latitudeFlag = '5';
    // Must be overwritten by the averaged time, which has second 0.
    target.second = 59;
    accumulator.applyAveragesTo(target);
    // Noon and the day without time average to 06:00.
    EXPECT_EQ(numbersOf(target), (std::vector<double> {2001, 7, 1, 6, 0, 0, 11, 51}));
    EXPECT_EQ(target.cruise, "C1");
    EXPECT_EQ(target.cruiseFlag, '5');
    // Averaging resets the flags of the numbers to the default but leaves the cruise and its flag
    // alone.
    EXPECT_EQ(target.latitudeFlag, '1');

    // Without any daytime only the date is set.
    RCoreMetaDataAccumulator dates(untimed);
    RCoreMetaData next = untimed;
    next.day = 3;
    // Days 1 and 3 give day 2. The 06:00 left in the target from before must be replaced by
    // missing values, not kept.
    dates.append(next);
    dates.applyAveragesTo(target);
    EXPECT_EQ(numbersOf(target), (std::vector<double> {2001, 7, 2, miss, miss, miss, 12, 52}));

    // When no record contributes a date or a position, the target's old numbers are replaced by
    // missing values, too.
    RCoreMetaDataAccumulator nothing;
    nothing.append(nowhere);
    nothing.applyAveragesTo(target);
    EXPECT_EQ(numbersOf(target), (std::vector<double>(8, miss)));
    // Empties the accumulator, so the averages it gave earlier are gone.
    accumulator.initialize();
    accumulator.applyAveragesTo(target);
    EXPECT_EQ(numbersOf(target), (std::vector<double>(8, miss)));
}

TEST(RCoreMetaData, CheckDateTimePositionRepairsAndReports)
{
    const QString id = QStringLiteral("[C1 S1]");
    const QString at = QStringLiteral("ERROR:\t\t[C1 S1] (line=7): ");
    // In the messages mm means the minute after a time and the month after a date.
    const QString hh = QStringLiteral(" hh set to missing value.");
    const QString mm = QStringLiteral(" mm set to missing value.");
    const QString dd = QStringLiteral(" dd set to missing value.");
    const QString notUsed = QStringLiteral(" (lon/lat). Station not used.");
    // Year, month, day, hour, minute, longitude and latitude before; year to minute after.
    const struct
    {
        // A minute of 60 is carried into the hour, and an hour of 24 into the next day: 1999-12-31
        // 23:60 becomes 2000-01-01 00:00. The carry needs a complete, possible date; without one
        // the hour is set to missing. Only the offending components are cleared, and the message
        // prints whole numbers, so 22.5 shows as 22. Bad dates and times leave the station usable,
        // but a missing or impossible position does not. Longitude -360 and latitude -90 still
        // pass, 360.25 and 91 do not.
        std::vector<double> before, after;
        QStringList messages;
        bool usable;
    } cases[] = {
        {{1999, 12, 31, 23, 60, 10, 50}, {2000, 1, 1, 0, 0}, {}, true},
        {{2001, 2, 28, 23, 60, 10, 50}, {2001, 3, 1, 0, 0}, {}, true},
        {{2000, 2, 28, 24, 0, 10, 50}, {2000, 2, 29, 0, 0}, {}, true},
        {{2001, 7, 1, 12, 60, 10, 50}, {2001, 7, 1, 13, 0}, {}, true},
        {{2001, 7, 1, 24, 30, 10, 50}, {2001, 7, 2, 0, 30}, {}, true},
        {{2000, 2, 29, 12, 0, 10, 50}, {2000, 2, 29, 12, 0}, {}, true},
        {{miss, miss, miss, 24, 0, 10, 50},
         {miss, miss, miss, miss, 0},
         {at + "invalid time 24:0 (hh:mm)." + hh},
         true},
        {{2001, 2, 29, 12, 0, 10, 50},
         {2001, 2, miss, 12, 0},
         {at + "invalid date 2001-2-29 (yyyy-mm-dd)." + dd},
         true},
        {{2001, 13, 31, 12, 0, 10, 50},
         {2001, miss, 31, 12, 0},
         {at + "invalid date 2001-13-31 (yyyy-mm-dd)." + mm},
         true},
        {{2001, 13, 32, miss, miss, 10, 50},
         {2001, miss, miss, miss, miss},
         {at + "invalid date 2001-13-32 (yyyy-mm-dd)." + mm + dd},
         true},
        // Hours beyond 24 are no next day, and an impossible date takes no carry.
        {{2001, 7, 1, 25, 0, 10, 50}, {2001, 7, 1, miss, 0}, {at + "invalid time 25:0 (hh:mm)." + hh}, true},
        {{2001, 2, 30, 24, 0, 10, 50},
         {2001, 2, miss, miss, 0},
         {at + "invalid time 24:0 (hh:mm)." + hh, at + "invalid date 2001-2-30 (yyyy-mm-dd)." + dd},
         true},
        {{2001, 7, 1, 24, 60, 10, 50}, {2001, 7, 1, miss, miss}, {at + "invalid time 24:60 (hh:mm)." + hh + mm}, true},
        {{2001, 7, 1, 22.5, -0.5, 10, 50}, {2001, 7, 1, 22.5, miss}, {at + "invalid time 22:0 (hh:mm)." + mm}, true},
        {{2001, 7, 1, 12, 0, 10, 91}, {2001, 7, 1, 12, 0}, {at + "invalid position 10/91" + notUsed}, false},
        {{2001, 7, 1, 12, 0, -360, -90}, {2001, 7, 1, 12, 0}, {}, true},
        {{2001, 7, 1, 12, 0, 360.25, 45.5},
         {2001, 7, 1, 12, 0},
         {at + "invalid position 360.25/45.5" + notUsed},
         false},
        {{2001, 7, 1, 12, 0, miss, 50}, {2001, 7, 1, 12, 0}, {at + "invalid position -1e+10/50" + notUsed}, false},
        // Not a number is missing, never a position or a time.
        {{2001, 7, 1, nan, 0, nan, 50}, {2001, 7, 1, miss, 0}, {at + "invalid position -1e+10/50" + notUsed}, false},
    };
    for (const auto& c : cases) {
        const std::vector<double>& b = c.before;
        RCoreMetaData core;
        setNumbers(core, b[0], b[1], b[2], b[3], b[4], b[5], b[6]);
        RMessageList messages;
        EXPECT_EQ(checkDateTimePosition(core, &messages, 7, id), c.usable) << b[0] << "-" << b[1] << "-" << b[2];
        const std::vector<double> after = {core.year, core.month, core.day, core.hour, core.minute};
        EXPECT_EQ(after, c.after) << b[0] << "-" << b[1] << "-" << b[2] << " " << b[3] << ":" << b[4];
        // The whole list is compared, so the order counts: the time is reported before the date.
        EXPECT_EQ(messages.lines, c.messages);
        EXPECT_EQ(messages.errorCount(), c.messages.size());

        // Without a list the same repairs and verdict, silently.
        RCoreMetaData quiet;
        setNumbers(quiet, b[0], b[1], b[2], b[3], b[4], b[5], b[6]);
        EXPECT_EQ(checkDateTimePosition(quiet, nullptr, 7, id), c.usable);
        // This also proves that a NaN longitude was replaced, since two NaN values would never
        // compare equal.
        EXPECT_EQ(numbersOf(quiet), numbersOf(core));
    }

    RCoreMetaData core;
    setNumbers(core, 2001, 7, 1, 12, 0, miss, 50);
    RMessageList messages;
    // With line number -1 the message leaves out the "(line=...)" part.
    EXPECT_FALSE(checkDateTimePosition(core, &messages, -1, id));
    EXPECT_EQ(
        messages.lines,
        QStringList {QStringLiteral("ERROR:\t\t[C1 S1]: invalid position -1e+10/50 (lon/lat). Station not used.")});
}

TEST(RCoreMetaData, AccumulatorMeansOfTimesAreExact)
{
    // One record keeps its time to the last digit; two records around midnight meet at it.
    RCoreMetaData one;
    setNumbers(one, 2012, 3, 15, 13, 45, 1.5, 50);
    one.second = 1.25;
    RCoreMetaData target;
    // A single record must come back unchanged. The comparison is exact, so a second returned as
    // 1.2499999 after the way through a day number would fail.
    RCoreMetaDataAccumulator(one).applyAveragesTo(target);
    EXPECT_EQ(numbersOf(target), (std::vector<double> {2012, 3, 15, 13, 45, 1.25, 1.5, 50}));

    RCoreMetaData late;
    // 23:00 and 1:00 are two hours apart across New Year, and their mean is midnight, written as
    // 0:00 of the new day and not as 24:00 of the old one. Averaging the components one by one
    // would give month 6.5 and hour 12.
    setNumbers(late, 2012, 12, 31, 23, 0, 10, 20);
    RCoreMetaData early;
    setNumbers(early, 2013, 1, 1, 1, 0, 10, 20);
    RCoreMetaDataAccumulator both(late);
    both.append(early);
    both.applyAveragesTo(target);
    EXPECT_EQ(numbersOf(target), (std::vector<double> {2013, 1, 1, 0, 0, 0, 10, 20}));
}
