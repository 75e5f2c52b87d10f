/*
 * Pins down where axis tic marks fall and which labels they carry, for plain, geographic,
 * logarithmic and time axes. The first tests call the spacing, range, position and label functions
 * directly. The later ones go through marks(), which runs setAxisMarkLists and returns its lists
 * in one struct, so a test can compare minor tics, major tics and three label rows. Expected
 * positions mostly come from steps() and are compared by expectNear(). Tests share no state; each
 * call to marks() starts with empty lists.
 */
#include "util/QEL.h"
#include "drawing/AxisMarks.h"
#include "util/Formatting.h"
#include "util/RDateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Index r of pos and text is label row r + 1, the numbering used in the failure messages. axisType
// is both input and output: marks() sets it, and setAxisMarkLists may change it.
struct Marks
{
    QList<double> minor, major, pos[3];
    QStringList text[3];
    int axisType = -1;
    bool ok = false;
};

// The defaults ask for automatic spacing: largeDOUBLE means "choose one", while missDOUBLE, passed
// by some tests, means no marks of that sort. The axis type goes in through m.axisType, so the
// caller can read back the type the call leaves there.
Marks marks(double from, double to, double length, int axisType, RDateTime* reference = nullptr,
            RProjector::ProjectionType projection = RProjector::Linear, double minorSetting = QEL::largeDOUBLE,
            double majorSetting = QEL::largeDOUBLE)
{
    Marks m;
    m.axisType = axisType;
    m.ok = setAxisMarkLists(from, to, length, m.axisType, reference, projection, false, minorSetting, majorSetting,
                            &m.minor, &m.major, &m.pos[0], &m.text[0], &m.pos[1], &m.text[1], &m.pos[2],
                            &m.text[2]);
    return m;
}

// Each value is computed from first rather than added to the one before, so rounding errors do not
// pile up. A negative step gives a descending list: steps(100, -20, 6) runs from 100 to 0.
QList<double> steps(double first, double step, int count)
{
    QList<double> list;
    for (int i = 0; i < count; ++i)
        list.append(first + i * step);
    return list;
}

void expectNear(const QList<double>& actual, const QList<double>& expected, const char* what)
{
    // A size mismatch leaves this function at once, which keeps the loop from reading past the end
    // of expected. The calling test still goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    // The tolerance is absolute, so it suits positions of ordinary size but says little about
    // spacings near 1e-6.
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual.at(i), expected.at(i), 1e-6) << what << " " << i;
}

} // namespace

TEST(AxisMarks, AutomaticSpacings)
{
    // The indexes count major steps from first: for -90..90 with major 30, indexes 1 to 5 are -60
    // to 60. For the range 5..5, index 2 gives 4 + 2 * 0.5 = 5 as both first and last.
    const struct {
        double from, to, length;
        int kind;
        double first, minor, major;
        int firstIndex, lastIndex;
    } cases[] = {
        {0, 100, 10, -1, 0, 10, 20, 0, 5},
        // Five major intervals on 3 cm: 20 -> 40; ten minor ones over 6 -> 20.
        {0, 100, 3, -1, 0, 20, 40, 0, 2},
        {100, 0, 10, -1, 100, -10, -20, 0, 5},
        // A zero-width range is scaled as 4..6.
        {5, 5, 10, -1, 4, 0.25, 0.5, 2, 2},
        {-180, 180, 10, 0, -180, 30, 90, 0, 4},
        {0, 150, 10, 0, 0, 10, 30, 0, 5},
        // A tiny longitude spacing is doubled.
        {0, 1e-3, 10, 0, 0, 1e-4, 4e-4, 0, 2},
        // No latitude tic index on a pole.
        {-90, 90, 10, 1, -90, 10, 30, 1, 5},
        {-60, 60, 10, 1, -60, 10, 20, 0, 6},
        // Halved below four major intervals.
        {0, 100, 2, -2, 0, 30, 30, 0, 3},
    };
    for (const auto& c : cases) {
        double first, minor, major;
        int firstIndex, lastIndex;
        autoTicMarkSpacings(c.from, c.to, c.length, c.kind, first, minor, major, firstIndex, lastIndex);
        const auto where = testing::Message() << c.from << ".." << c.to << " on " << c.length << " kind " << c.kind;
        EXPECT_DOUBLE_EQ(first, c.first) << where;
        EXPECT_DOUBLE_EQ(minor, c.minor) << where;
        EXPECT_DOUBLE_EQ(major, c.major) << where;
        EXPECT_EQ(firstIndex, c.firstIndex) << where;
        EXPECT_EQ(lastIndex, c.lastIndex) << where;
    }

    // Only a spacing that holds largeDOUBLE is filled in. The preset minor of 7 must survive,
    // although the automatic value for this range is 10.
    double first = 0, minor = 7, major = QEL::largeDOUBLE;
    setTicMarkSpacings(0, 100, 10, -1, first, minor, major);
    EXPECT_EQ(minor, 7);
    EXPECT_EQ(major, 20);
    // Length times the last argument is 3 in both calls, fewer than the five intervals that 20
    // gives. Doubling to 40 leaves 2.5, which fits.
    EXPECT_DOUBLE_EQ(adjustedSpacing(0, 100, 20, 3, 1), 40);
    EXPECT_DOUBLE_EQ(adjustedSpacing(0, 100, 20, 1.5, 2), 40);
    // Nothing to count over: the spacing stays.
    EXPECT_EQ(adjustedSpacing(0, 100, 20, 0, 1), 20);

    // Clearing both spacings ensures that the 30 and 90 checked below come from the call. With
    // labels 90 apart, -180 lies outside -175..175, so the first one is at -90.
    minor = major = 0;
    EXPECT_EQ(adjustMapLabelPos(-175, 175, 0, first, minor, major), -90);
    EXPECT_EQ(minor, 30);
    EXPECT_EQ(major, 90);
}

TEST(AxisMarks, MapSpacingsAndRanges)
{
    // The result is the largest 1 or 5 times a power of ten that does not exceed the spacing,
    // capped at 10: 7 gives 5, 0.3 gives 0.1 and 1000 gives 10.
    const struct {
        double spacing, expected;
    } cases[] = {{7, 5}, {30, 10}, {5, 5}, {1, 1}, {3, 1}, {0.5, 0.5}, {0.3, 0.1}, {0.07, 0.05}, {0.002, 0.001},
                 {1000, 10}, {0.05, 0.05}, {0.1, 0.1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(adjustedMapTicSpacing(c.spacing), c.expected) << c.spacing;

    double lo = 0, hi = 10;
    // The fraction applies to the width and is added at both ends: a tenth of 10 moves 0..10 to
    // -1..11.
    autoEnlargeRange(lo, hi, 0.1);
    EXPECT_DOUBLE_EQ(lo, -1);
    EXPECT_DOUBLE_EQ(hi, 11);
    lo = 0.3;
    hi = 9.7;
    // With missDOUBLE instead of a fraction, the limits move outward to round values.
    autoEnlargeRange(lo, hi, QEL::missDOUBLE);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 10);
}

TEST(AxisMarks, MarksOfARange)
{
    // Marks lie at offset plus whole multiples of spacing, ascending even when from is above to.
    // Zero or NaN spacing, a zero-width range and a range needing a billion marks all give an
    // empty list.
    const struct {
        double from, to, spacing, offset;
        QList<double> expected;
    } cases[] = {
        {0, 100, 20, 0, steps(0, 20, 6)},
        {100, 0, 20, 0, steps(0, 20, 6)},
        // A quarter per cent of the range beyond the ends still counts.
        {0, 99.8, 20, 0, steps(0, 20, 6)},
        {0, 99.7, 20, 0, steps(0, 20, 5)},
        {0, 1, 0.25, 0.125, steps(0.125, 0.25, 4)},
        {-1.5, 1.5, 1, 0, steps(-1, 1, 3)},
        // A step that lands beside 0 lands on it.
        {-0.25, 0.25, 0.1, 0.3, steps(-0.2, 0.1, 5)},
        {0, 1, 0, 0, {}},
        {0, 1, std::nan(""), 0, {}},
        {0, 1e9, 1, 0, {}},
        {5, 5, 1, 0, {}},
    };
    for (const auto& c : cases) {
        // The stale 42 shows that the call replaces old contents, also when it finds no marks.
        QList<double> list{42};
        EXPECT_EQ(axisMarks(&list, c.from, c.to, c.spacing, c.offset), c.expected.size());
        expectNear(list, c.expected, "marks");
    }
    QList<double> list;
    axisMarks(&list, -0.25, 0.25, 0.1, 0.3);
    ASSERT_EQ(list.size(), 5);
    // Negative zero compares equal to 0.0, so the sign bit needs its own check.
    EXPECT_EQ(std::signbit(list.at(2)), false);
    EXPECT_EQ(list.at(2), 0.0);

    QStringList labels;
    EXPECT_EQ(axisLabelsFromPos(-1, 6, false, {0, 2.5, -1e-7, 100}, &labels), 4);
    EXPECT_EQ(labels, QStringList({"0", "2.5", "-1e-07", "100"}));
    // The labels list is reused, so this also shows that old labels are replaced. Longitudes
    // beyond 180 wrap: 200 becomes 200 - 360 = -160, written as 160°W.
    axisLabelsFromPos(0, 6, false, {-180, 0, 90, 200}, &labels);
    EXPECT_EQ(labels, QStringList({QString::fromUtf8("180°W"), QString::fromUtf8("0°"), QString::fromUtf8("90°E"),
                                   QString::fromUtf8("160°W")}));
    axisLabelsFromPos(1, 6, true, {-30, 0, 45}, &labels);
    // With the flag set, the degree sign is written as a backslash and three digits, four separate
    // characters here because the backslash is escaped.
    EXPECT_EQ(labels, QStringList({"30\\312S", "EQ", "45\\312N"}));
}

TEST(AxisMarks, PlainAndGeographicAxes)
{
    const QStringList hundred{"0", "20", "40", "60", "80", "100"};
    Marks m = marks(0, 100, 10, -1);
    EXPECT_TRUE(m.ok);
    expectNear(m.minor, steps(0, 10, 11), "minor");
    expectNear(m.major, steps(0, 20, 6), "major");
    expectNear(m.pos[1], steps(0, 20, 6), "row 2");
    EXPECT_EQ(m.text[1], hundred);
    EXPECT_TRUE(m.pos[0].isEmpty() && m.pos[2].isEmpty());

    m = marks(0, 100, 3, -1);
    expectNear(m.minor, steps(0, 20, 6), "minor on 3 cm");
    expectNear(m.major, steps(0, 40, 3), "major on 3 cm");

    // Reversed: the same marks, running the other way.
    m = marks(100, 0, 10, -1);
    // On a plain axis the lists follow the axis direction, so the marks descend and the labels
    // must be reversed with them.
    expectNear(m.major, steps(100, -20, 6), "reversed major");
    QStringList reversedLabels;
    for (const QString& label : hundred)
        reversedLabels.prepend(label);
    EXPECT_EQ(m.text[1], reversedLabels);
    expectNear(m.minor, steps(100, -10, 11), "reversed minor");

    // Set spacings; a flood of marks gives way to the automatic spacing.
    m = marks(0, 100, 10, -1, nullptr, RProjector::Linear, QEL::missDOUBLE, 25);
    EXPECT_TRUE(m.minor.isEmpty());
    expectNear(m.major, steps(0, 25, 5), "set major");
    m = marks(0, 100, 10, -1, nullptr, RProjector::Linear, 1e-5, QEL::missDOUBLE);
    // A spacing of 1e-5 would need ten million marks over this range, so the automatic 10 is used.
    expectNear(m.minor, steps(0, 10, 11), "flooding minor");
    // Without major tics there is nothing to label, so row 2 is empty too.
    EXPECT_TRUE(m.major.isEmpty() && m.pos[1].isEmpty());

    m = marks(-180, 180, 10, 0);
    // The geographic type is reset to -1 once the degree labels are made; a logarithmic axis keeps
    // its type.
    EXPECT_EQ(m.axisType, -1);
    expectNear(m.major, steps(-180, 90, 5), "longitude major");
    expectNear(m.minor, steps(-180, 30, 13), "longitude minor");
    EXPECT_EQ(m.text[1].at(2), QString::fromUtf8("0°"));
    m = marks(-90, 90, 10, 1);
    // The poles are labelled here, although autoTicMarkSpacings leaves them out of its index
    // range. In steps of 30 from -90, the equator is entry 3.
    EXPECT_EQ(m.text[1].first(), QString::fromUtf8("90°S"));
    EXPECT_EQ(m.text[1].at(3), "EQ");
}

TEST(AxisMarks, LogarithmicAxes)
{
    Marks m = marks(1, 1000, 10, 0, nullptr, RProjector::Logarithmic);
    EXPECT_EQ(m.axisType, 0) << "the type stays on a logarithmic axis";
    QList<double> minor;
    // Minor tics are 2 to 9 times each power of ten; the powers themselves are major tics.
    for (double p : {1.0, 10.0, 100.0}) {
        for (int j = 2; j <= 9; ++j)
            minor.append(j * p);
    }
    expectNear(m.minor, minor, "minor");
    expectNear(m.major, {1, 10, 100, 1000}, "major");
    expectNear(m.pos[0], {5, 50, 500}, "row 1");
    EXPECT_EQ(m.text[0], QStringList({"5", "5", "5"}));
    expectNear(m.pos[1], {1, 10, 100, 1000}, "row 2");
    EXPECT_EQ(m.text[1], QStringList({powerTenLabel(0), powerTenLabel(1), powerTenLabel(2), powerTenLabel(3)}));

    // One decade: every mantissa a major tic, 2 and 5 labelled.
    m = marks(2, 30, 10, -1, nullptr, RProjector::Logarithmic);
    // Sorting makes the comparison independent of the order in which powers and other mantissas
    // were added.
    std::sort(m.major.begin(), m.major.end());
    expectNear(m.major, {2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}, "one decade");
    expectNear(m.pos[0], {2, 5, 20}, "one decade row 1");

    // Shorter than 1 cm: one label every fourth decade, as on 1 cm.
    m = marks(1, 1000, 0.5, -1, nullptr, RProjector::Logarithmic);
    // Four decades after 1 comes 10000, beyond the axis, so one label remains.
    expectNear(m.pos[1], {1}, "0.5 cm");
    EXPECT_TRUE(m.pos[0].isEmpty());

    // A lower limit of 0 or a small ratio is plain.
    m = marks(0, 1000, 10, -1, nullptr, RProjector::Logarithmic);
    expectNear(m.major, steps(0, 200, 6), "from 0");
    m = marks(1, 4, 10, -1, nullptr, RProjector::Logarithmic);
    EXPECT_EQ(m.text[1].first(), "1");
}

TEST(AxisMarks, TimeAxes)
{
    // Position 0 stands for this moment, so day 2 is the start of 3 January.
    RDateTime y2000(2000, 1, 1, 0, 0, 0);
    const double hour = 1.0 / 24;

    // Days from 3 to 13 January.
    Marks m = marks(2, 12, 10, 4, &y2000);
    EXPECT_EQ(m.axisType, 4);
    // Day labels sit at midday, half a day after the boundary tics checked below.
    expectNear(m.pos[0], steps(2.5, 1, 10), "days row 1");
    EXPECT_EQ(m.text[0], QStringList({"3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    expectNear(m.pos[2], {12}, "days row 3");
    EXPECT_EQ(m.text[2], QStringList({"Jan 2000"}));
    EXPECT_TRUE(m.major.isEmpty());
    expectNear(m.minor, steps(2, 1, 11), "days minor");
    // The same in hours: the marks are mapped onto the axis unit.
    Marks inHours = marks(48, 288, 10, 5, &y2000);
    expectNear(inHours.pos[0], steps(60, 24, 10), "hour units");
    EXPECT_EQ(inHours.text[2], m.text[2]);
    // Reversed: the marks lie where they lie on the forward axis.
    Marks reversed = marks(12, 2, 10, 4, &y2000);
    // Unlike on a plain axis, the order stays ascending when the limits are swapped.
    expectNear(reversed.pos[0], m.pos[0], "reversed days");

    // Two days: hours every 4, the date at 12:30 of each day, major tics at midnight.
    m = marks(0, 2, 10, 4, &y2000);
    QStringList hours;
    QList<double> hourPositions;
    // Labels start at 4:00, not at the axis origin; h % 24 turns hours 24 and 48 into 0:00.
    for (int h = 4; h <= 48; h += 4) {
        hours << QStringLiteral("%1:00").arg(h % 24);
        hourPositions << h * hour;
    }
    EXPECT_EQ(m.text[0], hours);
    expectNear(m.pos[0], hourPositions, "hours row 1");
    EXPECT_EQ(m.text[2], QStringList({"01 Jan 2000", "02 Jan 2000"}));
    expectNear(m.pos[2], {12.5 * hour, 1 + 12.5 * hour}, "hours row 3");
    expectNear(m.major, {1, 2}, "midnights");
    // 48 hourly steps plus the closing one.
    EXPECT_EQ(m.minor.size(), 49);

    // Under two hours: 10-minute steps, the date after 12:00 for the first mark.
    m = marks(0.5, 0.58, 10, 4, &y2000);
    // The axis runs from 12:00 to about 13:55, so ten-minute labels from 12:10 to 13:50 make
    // eleven.
    EXPECT_EQ(m.text[0].first(), "12:10");
    EXPECT_EQ(m.text[0].last(), "13:50");
    EXPECT_EQ(m.text[0].size(), 11);
    EXPECT_EQ(m.text[2], QStringList({"01 Jan 2000"}));

    // No reference: dates in the years 0 and 1 carry no year.
    m = marks(2, 12, 10, 4);
    EXPECT_EQ(m.text[2], QStringList({"Jan"}));
    m = marks(10, 400, 10, 4);
    EXPECT_FALSE(m.text[0].isEmpty());
    EXPECT_TRUE(m.pos[2].isEmpty());
    EXPECT_TRUE(m.major.isEmpty());

    // Three years: months, every 4th labelled, the years in row 3.
    m = marks(0, 3, 10, 2, &y2000);
    EXPECT_EQ(m.text[0], QStringList({"Jan", "May", "Sep", "Jan", "May", "Sep", "Jan", "May", "Sep"}));
    // Month labels sit mid-month: half of 1/12 year is 1/24. May starts four months in, hence 4/12
    // + 1/24.
    EXPECT_NEAR(m.pos[0].first(), 1.0 / 24, 1e-9);
    EXPECT_NEAR(m.pos[0].at(1), 4.0 / 12 + 1.0 / 24, 1e-9);
    expectNear(m.minor, steps(0, 1.0 / 12, 37), "month boundaries");
    EXPECT_EQ(m.text[2], QStringList({"2000", "2001", "2002", "2003"}));
    expectNear(m.pos[2], steps(0, 1, 4), "years row 3");
    expectNear(m.major, steps(0, 1, 4), "years major");

    // Twenty years: every fifth in row 2, every year a minor tic.
    m = marks(0, 20, 10, 2, &y2000);
    EXPECT_EQ(m.text[1], QStringList({"2000", "2005", "2010", "2015", "2020"}));
    expectNear(m.minor, steps(0, 1, 21), "twenty years minor");
    EXPECT_TRUE(m.pos[0].isEmpty() && m.pos[2].isEmpty());

    // Months of 30 days.
    m = marks(0, 0.4, 10, 3, &y2000);
    // 0.4 of a 30-day month is 12 days, so the axis stays within January.
    EXPECT_EQ(m.text[2], QStringList({"Jan 2000"}));

    // Chronological Julian Day 2451545 is 1 January 2000.
    m = marks(2451545 + 2, 2451545 + 12, 10, 9);
    // The year appears although no reference is passed, because this axis type carries its own
    // origin.
    EXPECT_EQ(m.text[2], QStringList({"Jan 2000"}));

    // Under 0.005 days the axis is plain.
    m = marks(0, 0.004, 10, 4, &y2000);
    // The type falls back to -1, which tells the caller that the marks are plain numbers.
    EXPECT_EQ(m.axisType, -1);
    EXPECT_FALSE(m.major.isEmpty());
}

TEST(AxisMarks, UnmarkableAxesGiveEmptyLists)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    RDateTime y2000(2000, 1, 1, 0, 0, 0);
    // Finite limits can still fail: 1e308 - (-1e308) overflows to infinity. A zero-width range
    // succeeds but yields no marks. On the last logarithmic axis the ratio of the limits overflows
    // a double, yet the call must succeed.
    const struct {
        double from, to, length;
        int axisType;
        RProjector::ProjectionType projection;
        bool ok;
    } cases[] = {
        {nan, 1, 10, -1, RProjector::Linear, false},
        {0, inf, 10, -1, RProjector::Linear, false},
        {-inf, inf, 10, 4, RProjector::Linear, false},
        {-1e308, 1e308, 10, -1, RProjector::Linear, false},
        {0, 100, 0, -1, RProjector::Linear, false},
        {0, 100, -1, -1, RProjector::Linear, false},
        {0, 100, nan, -1, RProjector::Linear, false},
        {0, 100, inf, 2, RProjector::Linear, false},
        {5, 5, 10, -1, RProjector::Linear, true},
        {5, 5, 10, 4, RProjector::Linear, true},
        {1e300, 2e300, 10, 4, RProjector::Linear, false},
        {1e300, 2e300, 10, -1, RProjector::Logarithmic, true},
        {1e-300, 1e300, 10, -1, RProjector::Logarithmic, true},
    };
    for (const auto& c : cases) {
        Marks m = marks(c.from, c.to, c.length, c.axisType, &y2000, c.projection);
        const auto where = testing::Message() << c.from << ".." << c.to << " on " << c.length;
        EXPECT_EQ(m.ok, c.ok) << where;
        if (!c.ok || c.from == c.to) {
            EXPECT_TRUE(m.minor.isEmpty() && m.major.isEmpty()) << where;
            for (int r = 0; r < 3; ++r)
                EXPECT_TRUE(m.pos[r].isEmpty() && m.text[r].isEmpty()) << where;
        }
        // Positions and labels are paired by index, so every row must match in size, whether or
        // not the call succeeded.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(m.pos[r].size(), m.text[r].size()) << where;
    }
}
