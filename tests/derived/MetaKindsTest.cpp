/*
 * Checks the derived variables that take their values from a station's metadata or from a property
 * of another variable: dates, position, station and cruise numbers, section distance, quality
 * flags, error values and numbered texts. The date arithmetic is first tested alone through the
 * static derivedDateValue, then through stations in the fixture's collection. There a variable is
 * created, computed with computeAt and compared by value, flag and count. Some variables depend on
 * state outside the station, such as a map, a section, the inventory or a numbering of texts, and
 * the tests change that state to see the effect.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"
#include "datawindows/RValidStatSet.h"
#include "maps/RGeographicMap.h"
#include "maps/RSection.h"
#include "util/Calendar.h"
#include "util/RDateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace derived;
using D = DRVDVART::VarType;

namespace {

class MetaKinds : public ::testing::Test
{
protected:
    DerivedCollection c;
};

// Gives a position with the default coordinates and the given date. Hour and minute stay missing
// unless passed, which the midnight case relies on.
Position at(double year, double month, double day, double hour = miss, double minute = miss)
{
    Position p;
    p.year = year;
    p.month = month;
    p.day = day;
    p.hour = hour;
    p.minute = minute;
    return p;
}

} // namespace

TEST(DerivedDateValue, DateQuantitiesByKind)
{
    // Element 1 is the unit (0 years, 1 days, 2 hours) and elements 2 to 4 are the reference year,
    // month and day. Element 0 plays no part in these cases.
    const int since2000[] = {0, 1, 2000, 1, 1};
    const int hours2000[] = {0, 2, 2000, 1, 1};
    const int years0[] = {0, 0, 0, 1, 1};
    const int otherUnit[] = {0, 3, 2000, 1, 1};
    // A reference year beyond what the calendar can handle must give a missing value, not an
    // overflowed difference.
    const int farReference[] = {0, 1, INT_MAX, 1, 1};
    const struct
    {
        D kind;
        double year, month, day, hour, minute, second;
        // Null for the kinds that need no reference date; TIME with null gives a missing value.
        const int* iParams;
        // Days count from 0, so noon on 31 December 2001 is 364.5, and weekdays run from Monday 0
        // to Sunday 6. A month carries the elapsed share of its own length: 15 February 2000 at
        // noon is 2 + 14.5 / 29. Without a year there is no share, just the month. Missing hours,
        // minutes and seconds count as zero, so 18 h on the day before the reference gives -0.25.
        double expected;
    } cases[] = {
        {D::TIME, 2000, 1, 2, 12, 0, 0, since2000, 1.5},
        {D::TIMEVAR, 2000, 1, 2, 12, 0, 0, since2000, 1.5},
        {D::TIME, 2000, 1, 2, 12, 0, 0, hours2000, 36},
        {D::TIME, 1999, 12, 31, 18, miss, miss, since2000, -0.25},
        {D::TIME, 2010, 7, 2, 6, 30, 0, years0, decimalYear(2010, 7, 2, 6, 30, 0) - decimalYear(0, 1, 1, 0, 0, 0)},
        {D::TIME, 2000, 1, 2, 12, 0, 0, otherUnit, miss},
        {D::TIME, 2000, 1, 2, 12, 0, 0, nullptr, miss},
        {D::TIME, 2000, miss, 2, 12, 0, 0, since2000, miss},
        {D::DAYOFYEAR, 2001, 1, 1, 0, 0, 0, nullptr, 0},
        {D::DAYOFYEAR, 2001, 12, 31, 12, 0, 0, nullptr, 364.5},
        {D::DAYOFYEARVAR, 2000, 12, 31, 12, 0, 0, nullptr, 365.5},
        {D::DAYOFYEAR, miss, 12, 31, 12, 0, 0, nullptr, miss},
        {D::DAYOFMONTH, 2001, 3, 16, 6, 0, 0, nullptr, 15.25},
        {D::DAYOFMONTHVAR, miss, miss, 16, 6, 0, 0, nullptr, 15.25},
        {D::DAYOFMONTH, 2001, 3, miss, 6, 0, 0, nullptr, miss},
        {D::MONTHOFYEAR, 2001, 1, 16, 0, 0, 0, nullptr, 1 + 15.0 / 31},
        {D::MONTHOFYEARVAR, 2000, 2, 15, 12, 0, 0, nullptr, 2 + 14.5 / 29},
        {D::MONTHOFYEAR, miss, 5, 16, 0, 0, 0, nullptr, 5},
        {D::MONTHOFYEAR, 2001, miss, 16, 0, 0, 0, nullptr, miss},
        {D::YEAR, 2001, miss, miss, miss, miss, miss, nullptr, 2001},
        {D::YEARVAR, miss, 1, 1, 0, 0, 0, nullptr, miss},
        {D::DAYTIME, 2001, 1, 1, 13, 30, 36, nullptr, 13.51},
        {D::DAYTIMEVAR, miss, miss, miss, miss, miss, miss, nullptr, 0},
        {D::DAYOFWEEK, 2024, 1, 1, 6, 0, 0, nullptr, 0.25}, // a Monday
        {D::DAYOFWEEKVAR, 2024, 1, 7, 18, 0, 0, nullptr, 6.75}, // a Sunday
        {D::DAYOFWEEK, 2024, 1, miss, 18, 0, 0, nullptr, miss},
        {D::POTTEMP, 2024, 1, 1, 18, 0, 0, since2000, miss},
        // Parts no calendar can hold.
        {D::DAYOFYEAR, 1e300, 1, 1, 0, 0, 0, nullptr, miss},
        {D::DAYTIME, 2001, 1, 1, std::nan(""), 1e300, 0, nullptr, 0},
        {D::DAYOFWEEK, 2e9, 1, 1, 0, 0, 0, nullptr, miss},
        {D::MONTHOFYEAR, 2001, 13, 16, 0, 0, 0, nullptr, miss},
        {D::DAYOFMONTH, 2001, 1, 32, 0, 0, 0, nullptr, miss},
        {D::TIME, 2000, 1, 2, 12, 0, 0, farReference, miss},
    };
    for (const auto& k : cases) {
        const double v
            = RDrvdVariable::derivedDateValue(k.year, k.month, k.day, k.hour, k.minute, k.second, k.kind, k.iParams);
        // Missing results are compared in the same way, and a NaN would fail, since no difference
        // from it lies within the tolerance.
        EXPECT_NEAR(v, k.expected, 1e-9) << k.kind << " " << k.year << "-" << k.month << "-" << k.day;
    }
}

// One station date gives one value, which is repeated for all samples of the station.
TEST_F(MetaKinds, StationDateKindsFillEverySample)
{
    // Noon on 2 January 2000 is 1.5 days, or 36 hours, after the reference date used below.
    const int id = c.appendStation({{{10, 20, 30}}}, 3, at(2000, 1, 2, 12));
    const struct
    {
        D kind;
        QVector<int> iParams;
        double expected;
    } cases[] = {
        {D::TIME, {0, 1, 2000, 1, 1}, 1.5},
        {D::TIME, {0, 2, 2000, 1, 1}, 36},
        // Fewer than five parameters name no reference date.
        {D::TIME, {0, 1, 2000, 1}, miss},
        {D::DAYOFYEAR, {}, 1.5},
        {D::DAYOFMONTH, {}, 1.5},
        {D::MONTHOFYEAR, {}, 1 + 1.5 / 31},
        {D::YEAR, {}, 2000},
        {D::DAYTIME, {}, 12},
        {D::DAYOFWEEK, {}, 6.5}, // a Sunday
    };
    for (const auto& k : cases) {
        RDrvdVariable* var = c.make(k.kind, {}, k.iParams);
        ASSERT_NE(var, nullptr);
        const Computed r = computeAt(var, id);
        EXPECT_EQ(r.values, std::vector<double>(3, k.expected)) << k.kind;
        EXPECT_EQ(r.flags, "111") << k.kind;
        // All three samples count and carry flag '1' even where the value is missing, as for the
        // incomplete reference date.
        EXPECT_EQ(r.count, 3) << k.kind;
    }
    // Without hour and minute the day time is midnight.
    const int midnight = c.appendStation({{{10}}}, 1, at(2000, 1, 2));
    EXPECT_EQ(computeAt(c.make(D::DAYTIME, {}), midnight).values, std::vector<double>({0}));
}

TEST_F(MetaKinds, PositionAndMetadataKinds)
{
    const int placed = c.appendStation({{{10, 20}}}, 2, {350, -12.5, 2010});
    const int unplaced = c.appendStation({{{10}}}, 1, {miss, miss, 2010});

    RGeographicMap centred(-180, 180, -90, 90);
    RGeographicMap pacific(0, 360, -90, 90);
    // The set holds the longitude under one fixed id, so the earlier variable is removed before
    // another is appended. Use the returned pointer before the next call.
    const auto longitude = [&](RGeographicMap* map) {
        QEL::Status status = QEL::NoErr;
        QString message;
        c.set.deleteVar(RDrvdVarSet::longitudeId);
        auto* var = new RDrvdVariable(status, message, c.coll.get(), "Lon", "", D::LONGITUDE, 2, {}, {}, {}, {}, map);
        c.set.appendVar(var, QEL::missINT32);
        return var;
    };
    // The map decides the range of the result: 350 becomes -10 on a map from -180 to 180, and
    // stays 350 on a map from 0 to 360 or without a map.
    EXPECT_EQ(computeAt(longitude(&centred), placed).values, std::vector<double>({-10, -10}));
    EXPECT_EQ(computeAt(longitude(&pacific), placed).values, std::vector<double>({350, 350}));
    EXPECT_EQ(computeAt(longitude(nullptr), placed).values, std::vector<double>({350, 350}));
    // The missing value must not be shifted by 360 as if it were a real longitude.
    EXPECT_EQ(computeAt(longitude(&centred), unplaced).values, std::vector<double>({miss}));
    const Computed lonResult = computeAt(longitude(nullptr), unplaced);
    EXPECT_EQ(lonResult.flags, "1");
    EXPECT_EQ(lonResult.count, 1);

    RDrvdVariable* lat = c.make(D::LATITUDE, {});
    EXPECT_EQ(computeAt(lat, placed).values, std::vector<double>({-12.5, -12.5}));
    // A missing latitude comes out as 0 from this kind, while METAVARVALUE on the same latitude
    // below keeps it missing.
    EXPECT_EQ(computeAt(lat, unplaced).values, std::vector<double>({0}));

    RDrvdVariable* number = c.make(D::STATIONNO, {});
    // Station numbers start at 1 and here follow the order in which the stations were appended.
    EXPECT_EQ(computeAt(number, placed).values, std::vector<double>({1, 1}));
    EXPECT_EQ(computeAt(number, unplaced).values, std::vector<double>({2}));

    // Meta variables by index: the latitude, the station label ("2") and the cruise ("C1").
    const int latitudeIndex = c.coll->metaVar(QELVariable::METALATITUDE)->varID();
    const int stationIndex = c.coll->metaVar(QELVariable::METASTATION)->varID();
    const int cruiseIndex = c.coll->metaVar(QELVariable::METACRUISE)->varID();
    const struct
    {
        int index;
        int stationId;
        // A meta variable with text gives a number if the text is one, as the label "2" does; "C1"
        // gives a missing value. Indices beyond either end of the list, -1 and 1000, give missing
        // values too.
        double expected;
    } metas[] = {
        {latitudeIndex, placed, -12.5},
        {latitudeIndex, unplaced, miss},
        {stationIndex, unplaced, 2},
        {cruiseIndex, placed, miss},
        {-1, placed, miss},
        {1000, placed, miss},
    };
    for (const auto& k : metas) {
        RDrvdVariable* var = c.make(D::METAVARVALUE, {}, {k.index});
        EXPECT_EQ(computeAt(var, k.stationId).values[0], k.expected) << k.index;
    }

    RValidStatSet valid;
    // The stations go in against their order of creation, so that a place in this list cannot be
    // confused with it.
    valid.append(unplaced);
    valid.append(placed);
    RSection section;
    section.validStations = &valid;
    // The 1 is a place in the list of valid stations, counted from 0, so the distance 123.5
    // belongs to the station appended second, which is the placed one.
    section.setStations({1}, {123.5});
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* coordinate = new RDrvdVariable(status, message, c.coll.get(), "Distance", "km", D::SECTION_COORDINATE, 1, {},
                                         {}, {}, {}, &section);
    c.set.appendVar(coordinate, QEL::missINT32);
    EXPECT_EQ(computeAt(coordinate, placed).values, std::vector<double>({123.5, 123.5}));
    EXPECT_EQ(computeAt(coordinate, unplaced).values, std::vector<double>({miss}));
    // Without a section the coordinate is missing rather than an error.
    coordinate->setVPointer(0, nullptr);
    EXPECT_EQ(computeAt(coordinate, placed).values, std::vector<double>({miss, miss}));
}

TEST_F(MetaKinds, CruiseNumbersNeedTheInventory)
{
    const int first = c.appendStation({{{10}}}, 1);
    const int second = c.appendStation({{{10, 20}}}, 2);
    RDrvdVariable* cruise = c.make(D::CRUISENO, {});
    // Cruise numbers come from the inventory, so after this call they are missing until it is
    // loaded again.
    c.coll->invalidateCollectionInventory();
    EXPECT_EQ(computeAt(cruise, first).values, std::vector<double>({miss}));
    EXPECT_EQ(computeAt(cruise, second).values, std::vector<double>({miss, miss}));
    ASSERT_NE(c.coll->loadCollectionInventory(true, false), 0);
    const Computed r = computeAt(cruise, second);
    // The same variable now finds its number without being made again. Both stations belong to one
    // cruise, hence 1 for both samples.
    EXPECT_EQ(r.values, std::vector<double>({1, 1}));
    EXPECT_EQ(r.flags, "11");
}

TEST_F(MetaKinds, TimeVariableKinds)
{
    // These units supply the reference date for the CnvDaysSince cases: 1.5 means noon on 2
    // January 2000.
    c.coll->dataVar(Oxygen)->setUnits("days since 2000-01-01");
    const std::vector<double> days = {1.5, miss, 366.25, -0.5};
    // Dates packed as yyyymmdd, stored in the depth column. 1e30 is present but is no date, so it
    // has to come out missing like the absent last value.
    const std::vector<double> dates = {20000102, 20001231, 1e30, miss};
    const int id = c.appendStation({{dates, "0400"}, {}, {}, {}, {days, "4000"}}, 4);
    const struct
    {
        D kind;
        int input;
        // Element 0 selects how the input is read. For TIMEVAR the unit and the reference date
        // follow, and they may differ from the date in the input's units.
        QVector<int> iParams;
        // In hours since 2 January, 366.25 days become 365.25 * 24 = 8766 and -0.5 becomes -1.5 *
        // 24 = -36. As a day of the year, 366.25 falls on 1 January 2001 at 6 h, which is 0.25,
        // and -0.5 on 31 December 1999 at noon, which is 364.5.
        std::vector<double> expected;
    } cases[] = {
        {D::TIMEVAR, Oxygen, {CnvDaysSince, 1, 2000, 1, 1}, {1.5, miss, 366.25, -0.5}},
        {D::TIMEVAR, Oxygen, {CnvDaysSince, 2, 2000, 1, 2}, {12, miss, 8766, -36}},
        {D::DAYOFYEARVAR, Oxygen, {CnvDaysSince}, {1.5, miss, 0.25, 364.5}},
        {D::DAYTIMEVAR, Oxygen, {CnvDaysSince}, {12, miss, 6, 12}},
        {D::YEARVAR, Oxygen, {CnvDaysSince}, {2000, miss, 2001, 1999}},
        {D::MONTHOFYEARVAR, Depth, {CnvDateYyyymmdd}, {1 + 1.0 / 31, 12 + 30.0 / 31, miss, miss}},
        {D::DAYOFWEEKVAR, Depth, {CnvDateYyyymmdd}, {6, 6, miss, miss}},
        {D::DAYOFMONTHVAR, Depth, {}, {miss, miss, miss, miss}}, // no conversion
        {D::DAYOFMONTHVAR, Depth, {999}, {miss, miss, miss, miss}},
    };
    for (const auto& k : cases) {
        RDrvdVariable* var = c.make(k.kind, {k.input}, k.iParams);
        ASSERT_NE(var, nullptr);
        const Computed r = computeAt(var, id);
        int written = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r.values[i], k.expected[i], 1e-9) << k.kind << " sample " << i;
            if (k.expected[i] == miss) {
                // A value that cannot be computed gets '1' in place of its stored flag: the second
                // oxygen sample had '0'.
                EXPECT_EQ(r.flags[i], '1') << k.kind << " sample " << i;
            } else {
                EXPECT_EQ(r.flags[i], (k.input == Depth ? "0400" : "4000")[i]) << k.kind << " sample " << i;
                ++written;
            }
        }
        // Only values that were written count here, unlike the kinds that take the station's own
        // date.
        EXPECT_EQ(r.count, written) << k.kind;
    }

    // A copy of a variable that had no reference date-time: relative times cannot be read.
    RDrvdVariable* relative = c.make(D::DAYOFYEARVAR, {Oxygen}, {CnvDaysSince});
    RDrvdVariable* packed = c.make(D::DAYOFYEARVAR, {Depth}, {CnvDateYyyymmdd});
    for (RDrvdVariable* var : {relative, packed}) {
        // The stored pointer has to be cast to its real type for the delete to be valid, and is
        // then cleared so that the variable does not keep a dangling one.
        delete static_cast<RDateTime*>(var->vPointer(0));
        var->setVPointer(0, nullptr);
    }
    EXPECT_EQ(computeAt(relative, id).count, 0);
    // A packed date is complete in itself and needs no reference: 31 December of the leap year
    // 2000 is day 365 counted from 0.
    EXPECT_EQ(computeAt(packed, id).values, std::vector<double>({1, 365, miss, miss}));
}

TEST_F(MetaKinds, FlagAndErrorValues)
{
    // QELCF6 keeps error values.
    DerivedCollection cf6(QStringLiteral("Errors"), QELQualityFlagSet::QEL, QELCF6);
    // The third sample has a flag but no value, which separates the two when flags are turned into
    // numbers.
    const int id = cf6.appendStation({{}, {}, {{5, 6, miss, 8}, "4018"}}, 4);
    RDrvdVariable* flags = cf6.make(D::QUALITYFLAG, {Temperature});
    const char shown = flags->defaultQfVal();
    Computed r = computeAt(flags, id);
    // The value is the character code of the flag: '4' is 52, '0' is 48 and '8' is 56. The third
    // sample is missing because its temperature is, although a flag is stored.
    EXPECT_EQ(r.values, std::vector<double>({52, 48, miss, 56}));
    EXPECT_EQ(r.flags, std::string(4, shown));
    EXPECT_EQ(r.count, 4);

    RDrvdVariable* errors = cf6.make(D::DATAERRORVAR, {Temperature});
    // Before any error values are stored there is nothing to compute, not even missing samples to
    // count.
    EXPECT_EQ(computeAt(errors, id).count, 0);
    {
        // Errors are added by reading the station, setting them and writing it back. The block
        // ends the life of this RStation before the station is read again.
        RStation stored(cf6.coll.get(), 10);
        ASSERT_EQ(stored.readData(id), QEL::NoErr);
        const double errorValues[] = {0.5, miss, 0.7, 0.8};
        ASSERT_EQ(stored.setRawErrorValues(cf6.coll->dataVar(Temperature), 4, errorValues), QEL::NoErr);
        ASSERT_EQ(stored.writeData(id, false, false), QEL::NoErr);
    }
    r = computeAt(errors, id);
    // The third error, 0.7, is dropped because the temperature it belongs to is missing.
    EXPECT_EQ(r.values, std::vector<double>({0.5, miss, miss, 0.8}));
    EXPECT_EQ(r.flags, std::string(4, errors->defaultQfVal()));
    EXPECT_EQ(r.count, 4);
}

TEST_F(MetaKinds, StringIds)
{
    // Texts are numbered from 1 in sorted order, not in order of appearance: a is 1, b is 2 and c
    // is 3. An empty text gets no number.
    const int first = c.appendStation({}, 4, Position(), {"b", "a", "", "c"});
    const struct
    {
        // Element 0 is the index of the variable, and element 1 tells a data variable (1) from a
        // meta variable (0).
        QVector<int> iParams;
        std::vector<double> expected;
    } cases[] = {
        {{Label, 1}, {2, 1, miss, 3}},
        {{Label}, {2, 1, miss, 3}}, // a data variable when parameter 1 is absent
        {{0, 0}, {1, 1, 1, 1}}, // the cruise meta variable: one number per station
    };
    // Made before the next station is appended, because its numbering is fixed at this point and
    // must not learn the text "zz".
    RDrvdVariable* labels = c.make(D::STRINGID, {}, {Label, 1});
    // A text that came after the numbering has none.
    const int later = c.appendStation({}, 2, Position(), {"zz", "a"});
    for (const auto& k : cases) {
        // These variables are numbered with "zz" already present. It sorts last, so the numbers of
        // a, b and c stay the same.
        RDrvdVariable* var = c.make(D::STRINGID, {}, k.iParams);
        ASSERT_NE(var, nullptr);
        const Computed r = computeAt(var, first);
        EXPECT_EQ(r.values, k.expected);
        EXPECT_EQ(r.flags, std::string(4, var->defaultQfVal()));
        EXPECT_EQ(r.count, 4);
    }
    EXPECT_EQ(computeAt(labels, later).values, std::vector<double>({miss, 1}));
    // An index that names no variable gives nothing to compute. It is changed after creation,
    // since creating a variable checks its texts.
    labels->setIParam(0, 31999);
    EXPECT_EQ(computeAt(labels, later).count, 0);

    QEL::Status status = QEL::NoErr;
    QString message;
    // Temperature holds numbers, not texts, so creation itself fails: the result is null and the
    // reason arrives in the message.
    EXPECT_EQ(c.make(D::STRINGID, {}, {Temperature, 1}, {}, {}, &status, &message), nullptr);
    EXPECT_EQ(message, "No string values found.");
}
