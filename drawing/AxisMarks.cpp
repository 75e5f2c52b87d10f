/*
 * Chooses tic spacings for an axis and fills the caller's lists with tic positions and label
 * texts. setAxisMarkLists clears the lists, rejects limits it cannot count with and sends the axis
 * down one of three routes: calendar marks for time types, decades for a wide logarithmic range,
 * or evenly spaced plain marks. The spacing functions start from autoScale and enlarge its result
 * to suit the axis length, and axisMarks turns a spacing into positions. Time axes are marked in
 * internal units such as decimal years or day numbers, then mapped back to axis units as the last
 * step.
 */
#include "drawing/AxisMarks.h"

#include "util/QEL.h"
#include "util/GeoHelpers.h"
#include "util/Calendar.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/RDateTime.h"

#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Marks further beyond the range ends than this share of the range are dropped.
constexpr double markTolerance = 0.0025;
// Positions this close to 0 (in spacings) are exactly 0, so that no label reads "-0" or "1e-17".
constexpr double zeroSnap = 1e-5;
// Calendar arithmetic on int day numbers holds for years well inside this.
constexpr int maxAxisYear = 1000000;
// Absorbs the rounding error of a mantissa computed by division, so that 4.9999999999 still counts
// as 5.
constexpr double roundingSlack = 1e-9;

// Truncates towards zero into the int range. Converting a double outside that range to int is
// undefined in C++, hence the clamp before the cast.
int toIndex(double v)
{
    // NaN is the one value unequal to itself; it would pass through the min and max below
    // unpredictably, so it becomes 0 first.
    if (!(v == v))
        return 0;
    return int(std::max(double(INT_MIN), std::min(double(INT_MAX), std::trunc(v))));
}

// Intervals of width s over from..to, quotients truncated towards zero; at least 1.
double intervalCount(double from, double to, double s)
{
    // Counting whole multiples instead of dividing the width keeps the count close to the number
    // of marks: 0.5 to 10.2 with spacing 1 gives 10 - 0 = 10.
    const double n = std::fabs(std::trunc(to / s) - std::trunc(from / s));
    return n == 0 ? 1 : n;
}

// About budget intervals of the enlarged spacing remain; a spacing or budget that cannot be
// counted stays as it is.
double enlargedSpacing(double from, double to, double s, double budget)
{
    if (!(budget > 0) || !std::isfinite(budget) || s == 0 || !std::isfinite(s))
        return s;
    // With 0 to 100, spacing 10 and budget 4 there are 10 intervals, so k = 2 and the spacing
    // becomes 30. If the intervals already fit the budget, k is 0 and the spacing comes back
    // unchanged.
    const double k = std::trunc(intervalCount(from, to, s) / budget);
    const double enlarged = (k + 1) * s;
    if (k <= 0)
        return enlarged;
    // A second pass, because truncation can leave the enlarged spacing with as many intervals as
    // the budget or more. In the example 30 leaves 3 intervals, 3 / 4 truncates to 0, and 30
    // stays.
    return enlarged * (std::trunc(intervalCount(from, to, enlarged) / budget) + 1);
}

// Spacings before enlargement, with the degree rules of longitude and latitude axes.
void baseSpacings(double from, double to, int kind, double& first, double& minor, double& major)
{
    double lo, hi;
    autoScale(from, to, lo, hi, first, minor, major);
    if (kind == 0) {
        // Wide longitude ranges take divisors of a full circle instead of decimal steps: -180 to
        // 180 is 360 wide and gets minor 30 and major 90.
        const double w = std::fabs(to - from);
        if (w >= 120 && w < 270) {
            minor = 10;
            major = 30;
        } else if (w >= 270) {
            minor = 30;
            major = 90;
        } else if (major < 0.007) {
            major *= 2;
        }
        // Recomputed because major may have changed above; ceil picks the first multiple at or
        // above from, so -170 with major 90 starts at -90.
        first = std::ceil(from / major) * major;
    } else if (kind == 1) {
        if (major > 30) {
            minor = 10;
            major = 30;
        }
        first = std::ceil(from / major) * major;
    }
}

// The C locale keeps month names in English whatever language the system runs in.
QString shortMonth(int month)
{
    return QLocale::c().monthName(month, QLocale::ShortFormat);
}

// " yyyy" for years from 2 on; dates of the years 0 and 1 come from axes without a reference.
QString yearSuffix(int year)
{
    return year >= 2 ? QStringLiteral(" %1").arg(year, 4, 10, QLatin1Char('0')) : QString();
}

// A calendar date with time of day. The default has month 0 and so is not usable, which lets a
// conversion that leaves the fields untouched be recognised.
struct Date
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    double seconds = 0;

    bool usable() const
    {
        // The comparison with the missing marker comes first, so abs is not evaluated for that
        // marker. The day test does not look at the month's length.
        return year > QEL::missINT32 && std::abs(year) <= maxAxisYear && month >= 1 && month <= 12 && day >= 1
            && day <= 31;
    }
    // Whole days and the fraction of the day in one number, so that differences of two dates are
    // lengths in days.
    double dayNumber() const { return julianDay(year, month, day) + decimalDay(hour, minute, seconds); }
};

Date dateOfDayNumber(double dayNumber)
{
    Date d;
    dateFromJulianDay(dayNumber, d.year, d.month, d.day, d.hour, d.minute, d.seconds, true);
    return d;
}

// The eight output lists of setAxisMarkLists, bundled for the marking functions. The pointers
// belong to the caller and are dereferenced without a check, so none may be null.
struct MarkLists
{
    QList<double>* minorTics;
    QList<double>* majorTics;
    QList<double>* rowPositions[3];
    QStringList* rowLabels[3];

    void clear()
    {
        minorTics->clear();
        majorTics->clear();
        for (int r = 0; r < 3; ++r) {
            rowPositions[r]->clear();
            rowLabels[r]->clear();
        }
    }
    void add(int row, double position, const QString& label)
    {
        // Rows are numbered 1 to 3 by the callers, the arrays from 0. Appending to both lists
        // together keeps positions and texts parallel.
        rowPositions[row - 1]->append(position);
        rowLabels[row - 1]->append(label);
    }
    // Internal values (decimal years, day numbers, unit counts) back to the axis units.
    void mapBack(double from, double to, double vFrom, double vTo)
    {
        // The pairs from/vFrom and to/vTo fix a linear map. For an axis of 0 to 2 days marked in
        // hours the factor is 2 / 48. vFrom and vTo must differ; markTime ensures this by coming
        // here just for ranges above 0.005 days.
        const double factor = (to - from) / (vTo - vFrom);
        convertListValues(minorTics, factor, from, vFrom);
        convertListValues(majorTics, factor, from, vFrom);
        for (int r = 0; r < 3; ++r)
            convertListValues(rowPositions[r], factor, from, vFrom);
    }
};

// Marks ranges above 150 days, with positions in decimal years. Above 1250 days the years are
// labelled in row 2; shorter ranges get month names in row 1 and years in row 3. d is the length
// in days, yLo and yHi the same range in years.
void markYears(MarkLists& m, double length, int axisType, bool postScript, const Date& lo, double d, double yLo,
               double yHi)
{
    const int decimals = std::max(6, precisionFromRange(yLo, yHi));
    double first, minor, major;
    int firstIndex, lastIndex;
    autoTicMarkSpacings(yLo, yHi, length, axisType, first, minor, major, firstIndex, lastIndex);
    // Major tics stand for years here, so they may not come closer than one year.
    major = std::max(major, 1.0);
    if (d > 1250) {
        // Rounds the automatic spacing to whole years, 1, 2, 5 or 10; from 100 years on the minor
        // tics are dropped.
        if (minor < 3)
            minor = 1;
        else if (minor < 5)
            minor = 2;
        else if (minor < 30)
            minor = 5;
        else if (minor < 100)
            minor = 10;
        else
            minor = QEL::missDOUBLE;
        if (minor != QEL::missDOUBLE)
            axisMarks(m.minorTics, yLo, yHi, minor, 0);
        axisMarks(m.majorTics, yLo, yHi, major, 0);
        *m.rowPositions[1] = *m.majorTics;
        axisLabelsFromPos(axisType, decimals, postScript, *m.rowPositions[1], m.rowLabels[1]);
        return;
    }
    // Below 1250 days the minor tics follow the calendar: months, quarters or half years, and none
    // if even those would be too dense.
    if (minor < 0.3)
        minor = 1.0 / 12;
    else if (minor < 0.9)
        minor = 0.25;
    else if (minor < 1.9)
        minor = 0.5;
    else
        minor = QEL::missDOUBLE;
    if (minor != QEL::missDOUBLE) {
        QList<double> centres;
        // The offset of 1/24 year is half a month, so each name sits in the middle of the month
        // that begins at the tic. With quarters the centres fall in January, April, July and
        // October.
        const int count = axisMarks(&centres, yLo, yHi, minor, 1.0 / 24);
        // Leaves about one name per cm at most: 12 centres over 5 cm give 2 + 1 = 3, so every
        // third one is labelled.
        const int step = toIndex(count / length) + 1;
        // The centres are absolute decimal years, so they are converted against a default
        // reference and not against that of the axis.
        RDateTime yearZero;
        for (int i = 0; i < count; i += step) {
            Date c;
            convertDate(centres.at(i), CnvYearsSince, &yearZero, c.year, c.month, c.day, c.hour, c.minute,
                        c.seconds);
            if (c.month >= 1 && c.month <= 12)
                m.add(1, centres.at(i), shortMonth(c.month));
        }
        axisMarks(m.minorTics, yLo, yHi, minor, 0);
    }
    // Years up to 1 arise on axes without a reference, where a year label and its major tic would
    // mean nothing.
    if (yLo > 1) {
        QList<double>& row3 = *m.rowPositions[2];
        axisMarks(&row3, yLo, yHi, major, 0);
        m.majorTics->append(row3);
        // A range within one calendar year may contain no year boundary; its year is then written
        // once at the lower end.
        if (axisLabelsFromPos(axisType, decimals, postScript, row3, m.rowLabels[2]) == 0)
            m.add(3, yLo, QString::number(lo.year));
    }
}

// Marks ranges above 4 and up to 150 days, with day numbers as positions: day numbers in row 1,
// months in row 3, and major tics where a month begins.
void markDays(MarkLists& m, double jLo, double jHi, const Date& lo, const Date& hi)
{
    const double d = jHi - jLo;
    // A partial first day is included if at most 0.3 of it has passed. Its start then lies before
    // jLo, which is why tics are tested against outside while its label at midday may still be
    // written.
    const int first = int(jLo) + (jLo - std::floor(jLo) > 0.3 ? 1 : 0);
    const int last = int(jHi);
    if (d < 91)
        axisMarks(m.minorTics, jLo, jHi, 1, 0);
    const bool monthsDiffer = lo.year != hi.year || lo.month != hi.month;
    Date date;
    for (int day = first; day <= last; ++day) {
        date = dateOfDayNumber(day);
        const bool outside = day < jLo || day > jHi;
        if (date.day == 1 && !outside)
            m.majorTics->append(day);
        // The month name goes to the 15th. A range that starts after the 15th gets it at the first
        // day, and a short one that ends in the first half of a new month at the last day.
        if (date.day == 15 || (day == first && date.day > 15)
            || (d < 31 && day == last && date.day <= 14 && monthsDiffer))
            m.add(3, day, shortMonth(date.month) + yearSuffix(date.year));
        // Thins the day labels with the length: each day below 20 days, every fifth below 50,
        // otherwise every tenth.
        const bool labelled = d < 20 || (d < 50 && date.day % 5 == 0) || date.day % 10 == 0;
        if (!labelled)
            continue;
        // From 91 days on no daily tics were set above, so labelled days add their own. The exact
        // comparison works because both sides are whole numbers.
        if (!outside && !m.minorTics->contains(day))
            m.minorTics->append(day);
        if (day + 0.5 <= jHi)
            m.add(1, day + 0.5, QString::number(date.day));
    }
    // Covers ranges that meet none of the conditions above, such as the 3rd to the 10th of one
    // month. The loop has run, so date still holds the last day.
    if (m.rowPositions[2]->isEmpty() && first <= last)
        m.add(3, last, shortMonth(date.month) + yearSuffix(date.year));
}

// Hours (unitsPerDay 24) or 10-minute steps (144); positions are unit counts.
void markDayParts(MarkLists& m, double jLo, double jHi, const Date& lo, const Date& hi, int unitsPerDay)
{
    const double d = jHi - jLo;
    const double hLo = jLo * unitsPerDay;
    const double hHi = jHi * unitsPerDay;
    axisMarks(m.minorTics, hLo, hHi, 1, 0);
    const bool daysDiffer = lo.year != hi.year || lo.month != hi.month || lo.day != hi.day;
    // Starts at the first unit beyond the lower limit, so a limit exactly on a unit gets a tic
    // from axisMarks but no label.
    const double firstUnit = std::trunc(hLo) + 1;
    const double lastUnit = std::trunc(hHi);
    for (double unit = firstUnit; unit <= lastUnit; ++unit) {
        const Date date = dateOfDayNumber(unit / unitsPerDay);
        const int minuteOfDay = date.hour * 60 + date.minute;
        // Midnight is the boundary between days and gets the major tic.
        if (minuteOfDay == 0)
            m.majorTics->append(unit);
        // The date is written at noon, the middle of its day. A range starting after noon gets it
        // at the first unit, and one shorter than a day that ends before noon of the next day at
        // the last unit.
        if (minuteOfDay == 720 || (unit == firstUnit && minuteOfDay > 720)
            || (d < 1 && unit == lastUnit && minuteOfDay < 720 && daysDiffer))
            m.add(3, unit + 0.5,
                  QStringLiteral("%1 %2").arg(date.day, 2, 10, QLatin1Char('0')).arg(shortMonth(date.month))
                      + yearSuffix(date.year));
        // Each unit below half a day, every fourth hour below 3 days, otherwise every eighth.
        // Ten-minute steps occur up to 0.1 days, so all of them are labelled.
        const bool labelled = d < 0.5 || (d < 3 && date.hour % 4 == 0) || date.hour % 8 == 0;
        if (!labelled)
            continue;
        if (!m.minorTics->contains(unit))
            m.minorTics->append(unit);
        m.add(1, unit,
              unitsPerDay == 24
                  ? QStringLiteral("%1:00").arg(date.hour)
                  : QStringLiteral("%1:%2").arg(date.hour).arg(date.minute, 2, 10, QLatin1Char('0')));
    }
}

// The outcome of markTime: lists filled, range too short for calendar marks so that plain numbers
// take over, or limits that give no usable date.
enum class TimePath { Marked, Plain, Unmarkable };

// Converts both limits to dates and picks the marking by the length in days: years above 150, days
// above 4, hours above 0.1, ten-minute steps above 0.005, which is 7.2 minutes.
TimePath markTime(MarkLists& m, double from, double to, double length, int axisType, RDateTime* reference,
                  bool postScript)
{
    // Works on a copy, so the conversions cannot alter the caller's reference; without one the
    // default stands in.
    RDateTime local;
    if (reference)
        local = *reference;
    ConversionType code = CnvDaysSince;
    double scale = 1;
    switch (axisType) {
    case 2:
        code = CnvYearsSince;
        break;
    case 3:
        // A month of this axis type is 30 days, so its values are converted as days.
        scale = 30;
        break;
    case 5:
        code = CnvHoursSince;
        break;
    case 6:
        code = CnvMinutesSince;
        break;
    case 7:
        code = CnvSecondsSince;
        break;
    case 8:
        code = CnvMillisecondsSince;
        break;
    case 9:
        code = CnvChronologicalJulianDay;
        break;
    default:
        break;
    }
    const bool ascending = from < to;
    // Marking runs from the lower to the higher limit whatever the direction of the axis; the
    // direction returns in mapBack.
    const double loValue = std::min(from, to) * scale;
    const double hiValue = std::max(from, to) * scale;
    Date lo, hi;
    convertDate(loValue, code, &local, lo.year, lo.month, lo.day, lo.hour, lo.minute, lo.seconds);
    convertDate(hiValue, code, &local, hi.year, hi.month, hi.day, hi.hour, hi.minute, hi.seconds);
    if (!lo.usable() || !hi.usable())
        return TimePath::Unmarkable;
    const double jLo = lo.dayNumber();
    const double jHi = hi.dayNumber();
    const double d = jHi - jLo;
    double vLo = jLo;
    double vHi = jHi;
    // vLo and vHi must be in the unit the chosen function used for its positions, or mapBack would
    // scale them wrongly.
    if (d > 150) {
        vLo = decimalYear(lo.year, lo.month, lo.day, lo.hour, lo.minute, lo.seconds);
        vHi = decimalYear(hi.year, hi.month, hi.day, hi.hour, hi.minute, hi.seconds);
        markYears(m, length, axisType, postScript, lo, d, vLo, vHi);
    } else if (d > 4) {
        markDays(m, jLo, jHi, lo, hi);
    } else if (d > 0.005) {
        const int unitsPerDay = d > 0.1 ? 24 : 144;
        markDayParts(m, jLo, jHi, lo, hi, unitsPerDay);
        vLo = jLo * unitsPerDay;
        vHi = jHi * unitsPerDay;
    } else {
        return TimePath::Plain;
    }
    // from has to be paired with its own internal value, which on a descending axis is the higher
    // one.
    if (ascending)
        m.mapBack(from, to, vLo, vHi);
    else
        m.mapBack(from, to, vHi, vLo);
    return TimePath::Marked;
}

// Marks powers of ten in row 2 and, on shorter ranges, the digits 2 and 5 in row 1. lo must be
// above 0 for the logarithm.
void markLogarithmic(MarkLists& m, double lo, double hi, double length)
{
    const int e1 = int(std::floor(std::log10(lo)));
    const int e2 = int(std::floor(std::log10(hi)));
    const int decades = e2 - e1;
    // An axis shorter than 1 cm labels decades as one of 1 cm would.
    const int step = decades / std::max(1, toIndex(std::min(length, double(INT_MAX))));
    auto inside = [&](double v) { return v >= lo && v <= hi; };
    // Starts at the decade containing lo, whose power may lie below the range; inside drops what
    // does not belong. The multiples are appended before their power, so the major list is not in
    // ascending order on short ranges.
    for (int e = e1; e <= e2; ++e) {
        const double p = std::pow(10.0, e);
        for (int j = 2; j <= 9; ++j) {
            const double v = j * p;
            if (!inside(v))
                continue;
            if (decades <= 4)
                m.minorTics->append(v);
            if (decades <= 1) {
                m.majorTics->append(v);
                if (j == 2 || j == 5)
                    m.add(1, v, QString::number(j));
            }
        }
        if (decades == 2 && inside(2 * p))
            m.add(1, 2 * p, QStringLiteral("2"));
        if (decades >= 2 && step == 0 && inside(5 * p))
            m.add(1, 5 * p, QStringLiteral("5"));
        if (inside(p)) {
            m.majorTics->append(p);
            // Ten decades over 4 cm give step 2, so exponents divisible by 3 are labelled: 0, 3,
            // 6, 9. Comparing the remainder with 0 works for negative exponents too.
            if (e % (step + 1) == 0)
                m.add(2, p, powerTenLabel(e));
        }
    }
}

// A set spacing that would flood the axis with marks gives way to the automatic one.
double chosenSpacing(double setting, double automatic, double range)
{
    if (setting == QEL::largeDOUBLE)
        return automatic;
    // The marker for no tics is handed on for the caller to test.
    if (setting == QEL::missDOUBLE)
        return setting;
    if (!std::isfinite(setting) || setting == 0 || range / std::fabs(setting) > maxAxisMarks)
        return automatic;
    return setting;
}

// Marks at multiples of one spacing, with each major tic labelled in row 2. Values set by the user
// replace the automatic spacings where chosenSpacing accepts them.
void markPlain(MarkLists& m, double from, double to, double length, int axisType, bool postScript,
               double minorSetting, double majorSetting)
{
    const int decimals = std::max(6, precisionFromRange(from, to));
    double first, minor, major;
    int firstIndex, lastIndex;
    autoTicMarkSpacings(from, to, length, axisType, first, minor, major, firstIndex, lastIndex);
    const double range = std::fabs(to - from);
    minor = chosenSpacing(minorSetting, minor, range);
    major = chosenSpacing(majorSetting, major, range);
    if (minor != QEL::missDOUBLE)
        axisMarks(m.minorTics, from, to, minor, 0);
    if (major != QEL::missDOUBLE) {
        axisMarks(m.majorTics, from, to, major, 0);
        *m.rowPositions[1] = *m.majorTics;
        axisLabelsFromPos(axisType, decimals, postScript, *m.rowPositions[1], m.rowLabels[1]);
    }
}
} // namespace

void autoTicMarkSpacings(double from, double to, double length, int kind, double& first, double& minor,
                         double& major, int& firstIndex, int& lastIndex)
{
    baseSpacings(from, to, kind, first, minor, major);
    // Twice the budget of the major tics, hence about two minor intervals per cm.
    minor = enlargedSpacing(from, to, minor, 2 * length);
    major = enlargedSpacing(from, to, major, length);
    if (kind == -2 && std::fabs((to - from) / major) < 4)
        major /= 2;
    // Indexes count major spacings from first. On a descending axis they come out reversed and are
    // swapped below.
    firstIndex = toIndex((from - first) / major);
    lastIndex = toIndex((to - first) / major);
    if (firstIndex > lastIndex)
        std::swap(firstIndex, lastIndex);
    if (kind == 1) {
        // No latitude tic on a pole.
        if (first + firstIndex * major <= -90)
            ++firstIndex;
        if (first + lastIndex * major >= 90)
            --lastIndex;
    }
}

void setTicMarkSpacings(double from, double to, double length, int kind, double& first, double& minor,
                        double& major)
{
    double autoMinor, autoMajor;
    int firstIndex, lastIndex;
    autoTicMarkSpacings(from, to, length, kind, first, autoMinor, autoMajor, firstIndex, lastIndex);
    // minor and major are read before they are written: a set spacing or the marker for no tics
    // stays. first belongs to the automatic spacing even when major was set.
    if (minor == QEL::largeDOUBLE)
        minor = autoMinor;
    if (major == QEL::largeDOUBLE)
        major = autoMajor;
}

double adjustedSpacing(double from, double to, double spacing, double length, double factor)
{
    return enlargedSpacing(from, to, spacing, length * factor);
}

double adjustedMapTicSpacing(double spacing)
{
    if (!(spacing > 0) || !std::isfinite(spacing))
        return spacing;
    // Splits the spacing into a mantissa and a power of ten: 0.3 becomes 3 times 0.1 and is
    // rounded down to 0.1, while 7 becomes 5.
    double power = std::pow(10.0, std::floor(std::log10(spacing)));
    double m = spacing / power;
    // The quotient of a decimal spacing lands beside 1, 5 or 10.
    if (m > 10 - roundingSlack) {
        m = 1;
        power *= 10;
    } else if (std::fabs(m - 5) < roundingSlack) {
        m = 5;
    } else if (m < 1 + roundingSlack) {
        m = 1;
    }
    if (m > 5)
        m = 5;
    else if (m > 1 && m < 5)
        m = 1;
    // 70 would give 50, but the cap makes it 10.
    return std::min(10.0, m * power);
}

double adjustMapLabelPos(double from, double to, int kind, double& first, double& minor, double& major)
{
    baseSpacings(from, to, kind, first, minor, major);
    return first;
}

void autoEnlargeRange(double& min, double& max, double fraction)
{
    if (fraction == QEL::missDOUBLE) {
        double firstMajor, minor, major, lo, hi;
        autoScale(min, max, lo, hi, firstMajor, minor, major);
        // autoScale found no round limits, so the range stays as it was.
        if (lo == QEL::missDOUBLE)
            return;
        min = lo;
        max = hi;
        return;
    }
    // The sign of the fraction is ignored, and a descending range widens outwards as well: 0 to 10
    // with 0.1 becomes -1 to 11, and 10 to 0 becomes 11 to -1.
    const double x = std::fabs(fraction) * (max - min);
    min -= x;
    max += x;
}

int axisMarks(QList<double>* list, double from, double to, double spacing, double offset)
{
    if (!list)
        return 0;
    // Cleared before the checks, so a refused spacing leaves an empty list and no old marks.
    list->clear();
    const double s = spacing;
    if (s == 0 || !std::isfinite(s) || !std::isfinite(from) || !std::isfinite(to) || !std::isfinite(offset))
        return 0;
    const double qFrom = std::trunc(from / s);
    const double qTo = std::trunc(to / s);
    // The extra indexes at both ends make up for truncation towards zero and for an offset smaller
    // than one spacing; surplus values are dropped in the loop.
    const double kFirst = std::min(qFrom, qTo) - 3;
    const double kLast = std::max(qFrom, qTo) + 2;
    // Written as a negated comparison so that a NaN from overflowing quotients is refused too.
    if (!(kLast - kFirst <= maxAxisMarks))
        return 0;
    const double width = to - from;
    for (double k = kFirst; k <= kLast; ++k) {
        double v = k * s + offset;
        if (std::fabs(v / s) < zeroSnap)
            v = 0;
        // The position as a share of the range works in either direction. For 0 to 100, values
        // from -0.25 to 100.25 are kept. If from equals to, the division gives infinity or NaN and
        // nothing is kept.
        const double r = (v - from) / width;
        if (r >= -markTolerance && r <= 1 + markTolerance)
            list->append(v);
    }
    return list->size();
}

int axisLabelsFromPos(int kind, int decimals, bool postScript, const QList<double>& positions, QStringList* labels)
{
    if (!labels)
        return 0;
    labels->clear();
    const int style = postScript ? 1 : 0;
    // One text per position in the same order, so both lists can be read by a common index.
    for (const double v : positions) {
        if (kind == 1)
            labels->append(latLabel(v, style, 3));
        else if (kind == 0)
            labels->append(lonLabel(v, style, 3, true));
        else
            labels->append(formattedNumber(v, decimals, true));
    }
    return labels->size();
}

bool setAxisMarkLists(double from, double to, double length, int& axisType, RDateTime* reference,
                      RProjector::ProjectionType projection, bool postScript, double minorSetting,
                      double majorSetting, QList<double>* minorTics, QList<double>* majorTics,
                      QList<double>* row1Positions, QStringList* row1Labels, QList<double>* row2Positions,
                      QStringList* row2Labels, QList<double>* row3Positions, QStringList* row3Labels)
{
    MarkLists m{minorTics, majorTics, {row1Positions, row2Positions, row3Positions},
                {row1Labels, row2Labels, row3Labels}};
    // Comes before any check, since a false result promises empty lists.
    m.clear();
    // Non-finite limits or lengths would run into the index arithmetic as undefined integers.
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(to - from) || !std::isfinite(length)
        || !(length > 0))
        return false;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    // The time types are tested before the projection, so a time axis is not marked in decades. If
    // its range is too short for the calendar, control falls through to the plain marks.
    if (axisType >= 2 && axisType <= 9) {
        const TimePath path = markTime(m, from, to, length, axisType, reference, postScript);
        if (path == TimePath::Marked)
            return true;
        if (path == TimePath::Unmarkable) {
            m.clear();
            return false;
        }
    } else if (projection == RProjector::Logarithmic && lo > 0 && hi / lo > 5) {
        // A ratio of limits up to 5, or a limit at or below 0, goes to the plain marks instead.
        // The spacing settings have no effect on this route.
        markLogarithmic(m, lo, hi, length);
        return true;
    }
    markPlain(m, from, to, length, axisType, postScript, minorSetting, majorSetting);
    // Changed after markPlain, which still needs the original type for degree spacings and for
    // latitude or longitude labels.
    axisType = -1;
    return true;
}
