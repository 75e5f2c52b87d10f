/*
 * Checks how source texts and numbers become meta values, data values and the parts of a date or
 * time under the conversion of a connector. One table gives a source form for each date and time
 * code, and the test walks the program's own catalogue of conversions against it, so a new code
 * without a form fails. The other tests cover scaling, missing and non-finite input, and
 * positions. All of them pass their own missing value to the functions and expect exactly that
 * value back when nothing usable can be read.
 */
#include "import/ValueExtraction.h"

#include "import/RVarConnector.h"
#include "util/CNVINFO.h"
#include "util/Calendar.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
using V = QELVariable;
constexpr double miss = -1e10;
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Takes the code as a plain number and casts it, so that the tables can hold codes as int.
RVarConnector connector(int code, double factor = 1.0, double offset = 0.0, const RDateTime& ref = RDateTime())
{
    return RVarConnector(nullptr, static_cast<ConversionType>(code), factor, offset, ref, QString());
}

struct Parts
{
    double year, month, day, hour, minute, second;
};

// Has to keep the order of the members of Parts: the index into this array is also the one
// partOf() takes.
const V::VarType partTypes[] = {V::METAYEAR, V::METAMONTH, V::METADAY, V::METAHOUR, V::METAMINUTE, V::METASECOND};

double partOf(const Parts& p, int i)
{
    const double parts[] = {p.year, p.month, p.day, p.hour, p.minute, p.second};
    return parts[i];
}

// Relative times count from here; 181.5625 days later is 2001-07-01 13:30.
const RDateTime reference2001(2001, 1, 1, 0, 0, 0.0);

// One source text per date and time code, most of them for 2001-07-01 13:30:00; numeric forms
// give the same parts as numbers.
struct Form
{
    // The number is what ties a form to the catalogue; formFor() returns the first entry that
    // matches, so each code should stand here once.
    int code;
    const char* text;
    Parts parts;
    bool numeric;
};

const Parts instant = {2001, 7, 1, 13, 30, 0};
// miss in a part means that the conversion cannot supply it, and the tests demand the missing
// value for it, not a 0 such as midnight would give.
const Parts dateOnly = {2001, 7, 1, miss, miss, miss};
const Parts timeOnly = {miss, miss, miss, 13, 30, 0};

// Fractional forms count what has passed. In 20010700.5625 no full day of July is over, so the day
// is 1, and 0.5625 of 24 hours is 13:30. Likewise 200106 has six full months behind it and means
// July. 2001.5 is 182.5 days into the year, noon on July 2, while a year without a time of day is
// set to June 15. The relative forms are 181.5625 days in other units: 4357.5 hours, 261450
// minutes or 15687000 seconds.
const Form forms[] = {
    {CnvIsoDateTime, "2001-07-01T13:30:00", instant, false},
    {CnvIsoDate, "2001-07-01", dateOnly, false},
    {CnvDateYyyymmdd, "20010701", dateOnly, false},
    {CnvDateYmdSlash, "2001/07/01", dateOnly, false},
    {CnvDateMmddyyyy, "07012001", dateOnly, false},
    {CnvDateMdySlash, "07/01/2001", dateOnly, false},
    {CnvDateDdmmyyyy, "01072001", dateOnly, false},
    {CnvDateDmySlash, "01/07/2001", dateOnly, false},
    {CnvDayYmdFraction, "20010700.5625", instant, true},
    {CnvDayMdFraction, "700.5625", {miss, 7, 1, 13, 30, 0}, true},
    {CnvDayMd, "701", {miss, 7, 1, miss, miss, miss}, false},
    {CnvDayFraction, "0.5625", {miss, miss, 1, 13, 30, 0}, true},
    {CnvMonthYmFraction, "200106", dateOnly, false},
    {CnvMonthFraction, "6", {miss, 7, 1, miss, miss, miss}, false},
    {CnvDecimalYear, "2001.5", {2001, 7, 2, 12, 0, 0}, true},
    {CnvYearOnly, "2001", {2001, 6, 15, miss, miss, miss}, false},
    {CnvYearFraction, "0.5", {0, 6, 15, miss, miss, miss}, false},
    {CnvTimeColon, "13:30:00", timeOnly, false},
    {CnvTimeHhmmss, "133000", timeOnly, true},
    {CnvTimeHhmm, "1330", timeOnly, true},
    {CnvFractionalDay, "0.5625", timeOnly, true},
    {CnvDecimalHour, "13.5", timeOnly, true},
    {CnvDecimalMinute, "810", timeOnly, true},
    {CnvDecimalSecond, "48600", timeOnly, true},
    {CnvYearsSince, "0.5", {2001, 7, 2, 12, 0, 0}, true},
    {CnvDaysSince, "181.5625", instant, true},
    {CnvHoursSince, "4357.5", instant, true},
    {CnvMinutesSince, "261450", instant, true},
    {CnvSecondsSince, "15687000", instant, true},
    {CnvMillisecondsSince, "15687000000", instant, true},
    // The Chronological Julian Day of the date, with the day fraction of 13:30.
    {CnvChronologicalJulianDay, "2452092.5625", instant, true},
};

const Form* formFor(int code)
{
    for (const Form& f : forms) {
        if (f.code == code)
            return &f;
    }
    return nullptr;
}

// The codes whose data values become decimal years; time-of-day forms and ISO dates are not among them.
bool isDataDateCode(int code)
{
    // The ranges are kept apart from the table of forms: a date code outside them has its parts
    // checked, but not its data values.
    return code == -1 || (code >= 2 && code <= 11) || (code >= 30 && code <= 35) || (code >= 50 && code <= 55);
}

double decimalYearOf(const Parts& p)
{
    // Without a full date there is no decimal year: 700.5625 gives month 7 and day 1 but no year,
    // so a data value read from it has to be missing. Comparing with == works because the constant
    // is copied unchanged.
    if (p.year == miss || p.month == miss || p.day == miss)
        return miss;
    // A date without a time counts from midnight, since the missing marker must not get into the
    // calculation as an hour.
    const bool timed = p.hour != miss;
    return decimalYear(int(p.year), int(p.month), int(p.day), timed ? int(p.hour) : 0, timed ? int(p.minute) : 0,
                       timed ? p.second : 0.0);
}

std::string what(const Form& f, int part)
{
    return std::string(f.text) + " code " + std::to_string(f.code) + " part " + std::to_string(part);
}
} // namespace

TEST(ValueExtraction, EveryDateAndTimeConversionOfTheCatalogueGivesItsParts)
{
    // Pins the day number used in the Julian day form of the table, so a wrong number there is not
    // mistaken for a faulty conversion.
    ASSERT_EQ(julianDay(2001, 7, 1), 2452092);
    for (const CNVINFO& info : metaVarConversionInfos) {
        // These four yield no date or time and have no source form; scaling and positions are
        // covered by the tests below.
        if (info.code == CnvIdentity || info.code == CnvGeneralLinear || info.code == CnvLatitudeDegMin
            || info.code == CnvLongitudeDegMin)
            continue;
        const Form* f = formFor(info.code);
        // Fatal, because f is used from here on.
        ASSERT_NE(f, nullptr) << "no source form for " << info.name.toStdString();
        const RVarConnector c = connector(f->code, 1.0, 0.0, reference2001);
        for (int i = 0; i < 6; ++i) {
            const double expected = partOf(f->parts, i);
            // For a missing part the tolerance amounts to equality: near 1e10, neighbouring
            // doubles are about 0.000002 apart.
            EXPECT_NEAR(extractMetaValue(f->text, partTypes[i], &c, false, miss), expected, 1e-6) << what(*f, i);
            // The same form given as a number must yield the same parts. Forms such as 2001-07-01
            // have no number and are left out by their mark in the table.
            if (f->numeric)
                EXPECT_NEAR(
                    extractValue(QString(f->text).toDouble(), partTypes[i], c.conversionType(), reference2001, miss),
                    expected, 1e-6)
                    << "number " << what(*f, i);
            // The caller's verdict on the text does not count for converted parts.
            EXPECT_NEAR(extractMetaValue(f->text, partTypes[i], &c, true, miss), expected, 1e-6) << what(*f, i);
        }
        if (isDataDateCode(f->code)) {
            // Worked out from the expected parts, not from the source text, so it does not depend
            // on the conversion under test.
            const double year = decimalYearOf(f->parts);
            EXPECT_NEAR(extractDataValue(QString(f->text), &c, false, miss), year, 1e-9) << f->text;
            if (f->numeric)
                EXPECT_NEAR(extractDataValue(QString(f->text).toDouble(), &c, false, miss), year, 1e-9) << f->text;
        }
    }
}

TEST(ValueExtraction, NumbersAreScaledUnlessMissing)
{
    // Factor 2 and offset 1 turn 12.5 into 26.
    const RVarConnector identity = connector(CnvIdentity, 2.0, 1.0);
    const RVarConnector linear = connector(CnvGeneralLinear, 2.0, 1.0);
    const RVarConnector iso = connector(CnvIsoDateTime, 2.0, 1.0);
    const RVarConnector none = connector(CnvIdentity);
    // The missing value must be recognised before scaling, or -1e10 would come out as -19999999999
    // and pass for data. 1e308 is finite until the factor doubles it beyond the range of a double,
    // so the result has to be checked again after scaling. A decimal comma is accepted here,
    // unlike in the data texts further down.
    const struct
    {
        const char* text;
        V::VarType type;
        const RVarConnector* c;
        bool isMissing;
        double expected;
    } metas[] = {
        {"12,5", V::METALATITUDE, &none, false, 12.5},
        {"12,5", V::METALATITUDE, &linear, false, 26},
        // The identity conversion scales too: factor and offset belong to the connector.
        {"12.5", V::METALONGITUDE, &identity, false, 26},
        {"abc", V::METALATITUDE, &linear, false, miss},
        {"", V::METAYEAR, &linear, false, miss},
        {"12.5", V::METALATITUDE, &linear, true, miss},
        {" 7 ", V::METABOTDEPTH, &linear, false, 15},
        // Text meta types go the numeric way whatever the conversion.
        {"2001-07-01", V::METACRUISE, &iso, false, miss},
        {"12", V::METACRUISE, &iso, false, 25},
        {"12", V::METACRUISE, nullptr, false, 12},
        {"-1e10", V::METALATITUDE, &linear, false, miss},
        // Not finite, also after scaling.
        {"inf", V::METALATITUDE, &none, false, miss},
        {"1e308", V::METALATITUDE, &linear, false, miss},
    };
    for (const auto& c : metas)
        EXPECT_EQ(extractMetaValue(c.text, c.type, c.c, c.isMissing, miss), c.expected) << c.text;

    const struct
    {
        const char* text;
        const RVarConnector* c;
        bool isMissing;
        double expected;
    } texts[] = {
        {" 7.5 ", &linear, false, 16},
        {"7.5", nullptr, false, 7.5},
        // Commas are the reader's business here.
        {"12,5", &linear, false, miss},
        {"7.5", &linear, true, miss},
        {"nan", &linear, false, miss},
        {"1e308", &linear, false, miss},
    };
    for (const auto& c : texts)
        EXPECT_EQ(extractDataValue(QString(c.text), c.c, c.isMissing, miss), c.expected) << c.text;

    // Numbers follow the same rules as texts: the verdict of the caller, a missing value and a
    // result that is not finite each give missing, and without a connector the number passes
    // unchanged.
    const struct
    {
        double value;
        const RVarConnector* c;
        bool isMissing;
        double expected;
    } numbers[] = {
        {7.5, &linear, false, 16},     {7.5, nullptr, false, 7.5}, {miss, &linear, false, miss},
        {7.5, &linear, true, miss},    {inf, &none, false, miss},  {nan, &linear, false, miss},
        {1e308, &linear, false, miss},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(extractDataValue(c.value, c.c, c.isMissing, miss), c.expected) << c.value;
}

TEST(ValueExtraction, DatesAndTimesFromTextsAndNumbers)
{
    const RVarConnector iso = connector(CnvIsoDateTime, 2.0, 1.0);
    // Noon on July 1 is 181.5 days into a year of 365. The connector's factor 2 and offset 1 must
    // not touch a date.
    EXPECT_NEAR(extractDataValue(QStringLiteral("2001-07-01T12:00:00"), &iso, false, miss), 2001 + 181.5 / 365, 1e-12);
    const RVarConnector ddmmyyyy = connector(CnvDateDdmmyyyy);
    EXPECT_NEAR(extractDataValue(QStringLiteral("01072001"), &ddmmyyyy, false, miss), 2001 + 181.0 / 365, 1e-12);
    EXPECT_EQ(extractDataValue(QStringLiteral("no date"), &iso, false, miss), miss);
    EXPECT_EQ(extractDataValue(QStringLiteral("2001-07-01"), &iso, true, miss), miss);
    // A missing number is no date either.
    const RVarConnector days = connector(CnvDaysSince, 1.0, 0.0, reference2001);
    EXPECT_EQ(extractDataValue(miss, &days, false, miss), miss);
    EXPECT_EQ(extractDataValue(inf, &days, false, miss), miss);
    // Finite, but far beyond what a calendar date can hold, so a test for infinity alone would let
    // it through.
    EXPECT_EQ(extractDataValue(1e300, &days, false, miss), miss);

    // 2001-07-01 13:30 in seconds since 2001-01-01.
    const double seconds = 181.5625 * 86400;
    // The type decides whether the conversion applies. Date and time parts are taken from the
    // number, while BASIC and METALATITUDE get the seconds back unchanged even under a time
    // conversion. The identity code leaves the number alone for METAYEAR too. Input that is
    // missing, not finite or out of range gives missing either way.
    const struct
    {
        double value;
        V::VarType type;
        int code;
        double expected;
    } values[] = {
        {seconds, V::METAYEAR, CnvSecondsSince, 2001},
        {seconds, V::METAMONTH, CnvSecondsSince, 7},
        {seconds, V::METAMINUTE, CnvSecondsSince, 30},
        {seconds, V::BASIC, CnvSecondsSince, seconds},
        {seconds, V::METALATITUDE, CnvSecondsSince, seconds},
        {seconds, V::METAYEAR, CnvIdentity, seconds},
        {miss, V::METAYEAR, CnvIdentity, miss},
        {miss, V::METAYEAR, CnvSecondsSince, miss},
        {inf, V::METAHOUR, CnvSecondsSince, miss},
        {nan, V::BASIC, CnvIdentity, miss},
        {1e300, V::METADAY, CnvSecondsSince, miss},
        {1e300, V::METAHOUR, CnvDecimalHour, miss},
    };
    for (const auto& c : values)
        EXPECT_EQ(extractValue(c.value, c.type, static_cast<ConversionType>(c.code), reference2001, miss), c.expected)
            << c.value << " type " << c.type << " code " << c.code;
}

TEST(ValueExtraction, PositionsOfConvertingConnectors)
{
    // Factor 3 and offset 1 are there to show that positions are not scaled: 45N stays 45 and does
    // not become 136.
    const RVarConnector degMin = connector(CnvLatitudeDegMin, 3.0, 1.0);
    // S and W make the result negative. A leading minus covers degrees and minutes together: -58
    // 54.6074 is about -58.91, not the -57.09 that adding the minutes to -58 would give. A plain
    // decimal number passes as it is, and minutes written with a comma and an apostrophe are not
    // read.
    const struct
    {
        const char* text;
        V::VarType type;
        double expected;
    } cases[] = {
        {"12 30 S", V::METALATITUDE, -12.5}, {"45N", V::METALATITUDE, 45},         {"12.25", V::METALONGITUDE, 12.25},
        {"", V::METALONGITUDE, miss},        {"12 30,5'N", V::METALATITUDE, miss},
        // Degrees and minutes without a hemisphere, as spreadsheet cells hold them.
        {"43 51.5793", V::METALATITUDE, 43 + 51.5793 / 60},
        {"-58 54.6074", V::METALONGITUDE, -(58 + 54.6074 / 60)},
        {"N44 41.056", V::METALATITUDE, 44 + 41.056 / 60},
        {"063 38.633W", V::METALONGITUDE, -(63 + 38.633 / 60)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractMetaValue(c.text, c.type, &degMin, false, miss), c.expected) << c.text;
}
