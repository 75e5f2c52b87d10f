/*
 * Checks the state an RVarConnector reports when it is built from a default text or from an import
 * variable, and after it is changed or cloned. A local helper builds the variables and another
 * compares conversion code, factor, offset and reference date in one go. The tests move from
 * parsing default texts, through conversions that a variable's name and units force on the
 * constructor, to clones. The last part relies on the first two, because a clone goes through the
 * same rules again and so can differ from its source.
 */
#include "import/RVarConnector.h"

#include "import/RImportVariable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using V = QELVariable;
// Value reported for a default text that is not a number. The tests compare it exactly, so it must
// be the same double the connector uses.
constexpr double miss = -1e10;

RImportVariable variable(const char* name, const char* units, int infileID = 2)
{
    RImportVariable v(name, units, 2, V::BASIC, V::FLOAT, 4, QELQualityFlagSet::QEL, "");
    v.setOrigin(infileID, -1, -1, -1);
    return v;
}

// Expected conversion state. Of the reference date only year, month and day are held, so a
// difference in time of day would go unnoticed.
struct Settings
{
    int conversion;
    double factor, offset;
    int refYear, refMonth, refDay;
};

// The caller passes the case in `what`, since a failure is reported at a line in here, which is
// the same for all callers.
void expectSettings(const RVarConnector& c, const Settings& s, const std::string& what)
{
    EXPECT_EQ(c.conversionType(), s.conversion) << what;
    EXPECT_EQ(c.factor(), s.factor) << what;
    EXPECT_EQ(c.offset(), s.offset) << what;
    EXPECT_EQ(c.referenceDateTime().year, s.refYear) << what;
    EXPECT_EQ(c.referenceDateTime().month, s.refMonth) << what;
    EXPECT_EQ(c.referenceDateTime().day, s.refDay) << what;
}
} // namespace

TEST(RVarConnector, DefaultTextsAreNumbersInCConventions)
{
    // The whole text must be a finite decimal number with a point; only surrounding white space is
    // tolerated. "1.5x" gives miss rather than 1.5, and 1e400 does too because it overflows a
    // double.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"12.5", 12.5}, {"abc", miss},  {"", miss},    {" 12.5\t", 12.5}, {"-2.5E-1", -0.25}, {"1e3", 1000},  {"+7", 7},
        {"12,5", miss}, {"1.5x", miss}, {"inf", miss}, {"nan", miss},     {"1e400", miss},    {"0x10", miss},
    };
    for (const auto& c : cases) {
        const RVarConnector connector {QString(c.text)};
        EXPECT_EQ(connector.defaultValue(), c.value) << c.text;
        EXPECT_EQ(connector.defaultText(), c.text);
        EXPECT_EQ(connector.importVariable(), nullptr);
        EXPECT_EQ(connector.infileID(), -1);
        expectSettings(connector, {0, 1, 0, 0, 1, 1}, c.text);
    }

    RVarConnector connector(QStringLiteral("abc"));
    connector.setDefault(QStringLiteral(" 5 "));
    EXPECT_EQ(connector.defaultValue(), 5);
    EXPECT_EQ(connector.defaultText(), " 5 ");
    // A failed parse does not keep the previous 5.
    connector.setDefault(QStringLiteral("five"));
    EXPECT_EQ(connector.defaultValue(), miss);
}

TEST(RVarConnector, NamesAndUnitsImposeTheirConversions)
{
    const RDateTime reference(1950, 1, 1, 0, 0, 0.0);
    // The constructor arguments used below, expected back unchanged where no name rule applies; 31
    // is CnvDaysSince.
    const Settings given = {31, 2.0, 3.0, 1950, 1, 1};
    // Case does not matter in names or units. The ISO 8601 name decides alone, whatever the units,
    // while latitude and longitude also need "deg min": "Position" lacks the name and "Latitude"
    // in degrees_north lacks the units, so both keep the given settings.
    const struct
    {
        const char* name;
        const char* units;
        Settings expected;
    } cases[] = {
        {"TIME_ISO8601_UTC", "", {52, 1, 0, 0, 1, 1}},
        {"time_ISO8601", "years since 0000-01-01", {52, 1, 0, 0, 1, 1}},
        {"Lat", "deg min", {75, 1, 0, 0, 1, 1}},
        {"longitude", "Deg Min", {76, 1, 0, 0, 1, 1}},
        {"Position", "deg min", given},
        {"Latitude", "degrees_north", given},
        {"Temperature", "degC", given},
    };
    for (const auto& c : cases) {
        // The connector points to this variable instead of copying it, so the variable has to be
        // declared first and outlive it.
        RImportVariable v = variable(c.name, c.units, 6);
        const RVarConnector connector(&v, CnvDaysSince, 2.0, 3.0, reference, QStringLiteral("4"));
        expectSettings(connector, c.expected, c.name);
        EXPECT_EQ(connector.importVariable(), &v);
        EXPECT_EQ(connector.infileID(), 6);
        EXPECT_EQ(connector.defaultValue(), 4);
        EXPECT_TRUE(connector.lastValue().isEmpty());
    }
    // A variable built from a composite label keeps the ISO 8601 name.
    RImportVariable iso("time_ISO8601", 4, V::BASIC, V::DOUBLE, 8, QELQualityFlagSet::QEL, "");
    expectSettings(RVarConnector(&iso, CnvIdentity, 2.0, 0.0, reference, QString()), {52, 1, 0, 0, 1, 1}, "label");
    // Set later, the conversion is the caller's.
    RImportVariable lat = variable("Lat", "deg min");
    RVarConnector connector(&lat, CnvIdentity, 1.0, 0.0, RDateTime(), QString());
    // The constructor has already imposed the latitude conversion here; this call replaces it, and
    // the name rule does not step in again.
    connector.setConversion(CnvGeneralLinear, 60.0, 0.5, reference);
    expectSettings(connector, {1, 60, 0.5, 1950, 1, 1}, "set");
}

TEST(RVarConnector, ClonesRebuildFromTheVariableOrTheDefault)
{
    const RDateTime reference(1950, 1, 1, 0, 0, 0.0);
    RImportVariable days = variable("Time", "days since 1950-01-01", 4);
    RVarConnector connector(&days, CnvDaysSince, 1.0, 0.0, reference, QStringLiteral("9"));
    connector.setLastValue(QStringLiteral("17"));
    std::unique_ptr<RVarConnector> clone(connector.createClone());
    // Conversion, factor, offset and reference date carry over, but the default "9" and last value
    // "17" do not.
    expectSettings(*clone, {31, 1, 0, 1950, 1, 1}, "variable clone");
    EXPECT_EQ(clone->importVariable(), &days);
    EXPECT_EQ(clone->infileID(), 4);
    EXPECT_TRUE(clone->defaultText().isEmpty());
    EXPECT_EQ(clone->defaultValue(), miss);
    EXPECT_TRUE(clone->lastValue().isEmpty());

    // The name rules apply to the clone again.
    RImportVariable lat = variable("Lat", "deg min");
    RVarConnector latConnector(&lat, CnvIdentity, 1.0, 0.0, RDateTime(), QString());
    // This override is lost in the clone: code 1 with factor 2 goes back to 75 with factor 1.
    latConnector.setConversion(CnvGeneralLinear, 2.0, 0.0, reference);
    expectSettings(*std::unique_ptr<RVarConnector>(latConnector.createClone()), {75, 1, 0, 0, 1, 1}, "lat clone");

    // Without a variable the clone is rebuilt from the default text alone, so 12.5 survives while
    // the linear conversion and last value set below are dropped.
    RVarConnector fixed(QStringLiteral("12.5"));
    fixed.setConversion(CnvGeneralLinear, 2.0, 1.0, reference);
    fixed.setLastValue(QStringLiteral("x"));
    clone.reset(fixed.createClone());
    expectSettings(*clone, {0, 1, 0, 0, 1, 1}, "default clone");
    EXPECT_EQ(clone->importVariable(), nullptr);
    EXPECT_EQ(clone->defaultText(), "12.5");
    EXPECT_EQ(clone->defaultValue(), 12.5);
    EXPECT_TRUE(clone->lastValue().isEmpty());
}
