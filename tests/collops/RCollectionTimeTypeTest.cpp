/*
 * Checks how RCollection::timeType tells the kind of time a variable holds. A table of names and
 * units becomes the data variables of a fake storage set on the collection, so row i of the table
 * is also data variable i. The test asks for the type of each row, then for derived variables that
 * name their inputs by those same indices.
 */
#include "collops/RCollection.h"

#include "TestCollections.h"
#include "derived/RDrvdVariable.h"
#include "util/RDateTime.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = QELVariable;

struct TimeCase
{
    const char* name;
    const char* units;
    TimeType type;
};

// Matching ignores case in names and units. Row order matters because the derived cases below use
// indices: 0 is a Julian date, 3 is "Days since" and 12 is the depth, so new rows belong at the
// end.
const TimeCase timeCases[] = {
    {"Chronological Julian Date", "days", TimeChronologicalJulianDate},
    {"chronological julian date", "", TimeChronologicalJulianDate},
    {"Time", "years since 2000-01-01", TimeYearsSince},
    {"Elapsed TIME", "Days since 1950-01-01", TimeDaysSince},
    {"time", "hours since 2000-01-01T00:00:00", TimeHoursSince},
    {"time", "minutes since 2000-01-01", TimeMinutesSince},
    {"time", "milliseconds since 1970-01-01", TimeMillisecondsSince},
    {"time", "seconds since 1970-01-01", TimeSecondsSince},
    {"Day of Year", "days", TimeDayOfYear},
    {"day of month", "", TimeDayOfMonth},
    // "since" is needed for relative times, and the name must say "time".
    {"Time", "days", NotATime},
    {"Date", "days since 1950-01-01", NotATime},
    {"Depth", "m", NotATime},
    {"Temperature", "degC", NotATime},
};

} // namespace

TEST(RCollectionTimeType, NamesAndUnitsTellTheKindOfTime)
{
    std::vector<testcoll::Var> datas;
    for (const TimeCase& c : timeCases)
        datas.push_back({c.name, c.units, V::BASIC, 2, V::DOUBLE});
    QTemporaryDir dir;
    RCollection collection(dir.filePath(QStringLiteral("times.qel")));
    auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
    storage->markOpen();
    collection.setCollection(storage);
    for (int i = 0; i < int(datas.size()); ++i)
        EXPECT_EQ(collection.timeType(collection.dataVar(i)), timeCases[i].type)
            << timeCases[i].name << " | " << timeCases[i].units;
    EXPECT_EQ(collection.timeType(nullptr), NotATime);

    // Derivatives and integrals take the kind of their second input; other derived kinds are
    // judged by their own name and units.
    const struct
    {
        DRVDVART::VarType kind;
        // Indices into timeCases. {12, 3} takes its kind from row 3, days since; {0, 12} ends at
        // the depth and {12} has no second input, so both give NotATime although their own name
        // and units would pass.
        QVector<int> inputs;
        const char* name;
        const char* units;
        TimeType type;
    } derived[] = {
        {DRVDVART::DERIVATIVE, {12, 3}, "d/dt", "", TimeDaysSince},
        {DRVDVART::INTEGRAL, {12, 0}, "Integral", "", TimeChronologicalJulianDate},
        {DRVDVART::DERIVATIVE2, {0, 12}, "time", "hours since 2000-01-01", NotATime},
        {DRVDVART::DERIVATIVE, {12}, "time", "hours since 2000-01-01", NotATime},
        {DRVDVART::POTTEMP, {12}, "time", "hours since 2000-01-01", TimeHoursSince},
    };
    for (const auto& d : derived) {
        QEL::Status status = QEL::NoErr;
        QString message;
        RDrvdVariable var(status, message, &collection, d.name, d.units, d.kind, 2, d.inputs, {}, {}, {}, nullptr);
        EXPECT_EQ(collection.timeType(&var), d.type) << d.kind << " " << d.name;
    }
}
