/*
 * Checks the container that keeps derived variables by id, and the accessors of a single variable.
 * Appending assigns an id, either fixed by kind or the lowest free one from 32000, and later
 * variables name earlier ones by that id as inputs. Those links drive the child search, the
 * cascading deletion and the lookup by type, so many expected ids here depend on the order of the
 * appends. Further tests cover comparing two sets, deep copies and labels listed by id.
 */
#include "derived/RDrvdVarSet.h"
#include "derived/RMacro.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {
// The caller gets ownership: the tests pass the object on to a set through appendVar or hold it in
// a unique_ptr. The construction status is dropped, so this suits only tests that don't check it.
RDrvdVariable* variable(DRVDVART::VarType kind, const QVector<int>& inputs = {})
{
    QEL::Status status = QEL::NoErr;
    QString message;
    return new RDrvdVariable(status, message, nullptr, "v", "", kind, 2, inputs, {}, {}, {}, nullptr);
}
} // namespace

TEST(RDrvdVarSet, IdsAreTheLowestFreeOrFixedByKind)
{
    RDrvdVarSet set;
    EXPECT_EQ(set.nextDerivedVarID(), 32000);
    EXPECT_EQ(set.varIdByType(DRVDVART::RATIO, nullptr), QEL::missINT32);
    EXPECT_EQ(set.clear(false), 0);

    // The rows build on each other. With 32000, 32001 and 32003 taken, the first variable without
    // a requested id fills the gap at 32002 and the next gets 32004. Latitude, longitude and
    // section coordinate ignore the request and take their fixed ids.
    const struct
    {
        DRVDVART::VarType kind;
        int requested;
        int expected;
    } cases[] = {
        {DRVDVART::RATIO, 32000, 32000},
        {DRVDVART::RATIO, 32001, 32001},
        {DRVDVART::RATIO, 32003, 32003},
        {DRVDVART::MACRO, QEL::missINT32, 32002},
        {DRVDVART::MACRO, QEL::missINT32, 32004},
        {DRVDVART::LATITUDE, 32005, 100001},
        {DRVDVART::LONGITUDE, QEL::missINT32, 100000},
        {DRVDVART::SECTION_COORDINATE, 7, 200000},
    };
    for (const auto& c : cases) {
        RDrvdVariable* v = variable(c.kind);
        EXPECT_EQ(set.appendVar(v, c.requested), c.expected);
        EXPECT_EQ(v->varID(), c.expected);
        // The set holds the very object it was given, not a copy.
        EXPECT_EQ(set.var(c.expected), v);
    }
    EXPECT_EQ(set.varIdList(), QList<int>({32000, 32001, 32002, 32003, 32004, 100000, 100001, 200000}));
    // A second latitude variable takes the place of the first.
    RDrvdVariable* latitude = variable(DRVDVART::LATITUDE);
    EXPECT_EQ(set.appendVar(latitude, QEL::missINT32), 100001);
    EXPECT_EQ(set.var(100001), latitude);
    EXPECT_EQ(set.size(), 8);
    // Appending the object already stored under its id must keep it; replacing it as if it were
    // another one would destroy it.
    EXPECT_EQ(set.appendVar(latitude, 100001), 100001);
    EXPECT_EQ(set.var(100001), latitude);
    // Without an input list the kind alone decides, and the lower of the two macro ids, 32002 and
    // 32004, is returned.
    EXPECT_EQ(set.varIdByType(DRVDVART::MACRO, nullptr), 32002);
    // With true, clear spares the section coordinate and returns the number removed: 7 of 8.
    EXPECT_EQ(set.clear(true), 7);
    EXPECT_EQ(set.varIdList(), QList<int>({200000}));
}

TEST(RDrvdVarSet, DeletionCascadesThroughDependents)
{
    RDrvdVarSet set;
    set.appendVar(variable(DRVDVART::RATIO, {5, 7}), QEL::missINT32); // 32000 uses stored 5 and 7
    set.appendVar(variable(DRVDVART::DERIVATIVE, {0, 32000}), QEL::missINT32); // 32001 uses 32000
    set.appendVar(variable(DRVDVART::INTEGRAL, {0, 32001}), QEL::missINT32); // 32002 uses 32001
    set.appendVar(variable(DRVDVART::EXPRESSION, {200000}), QEL::missINT32); // 32003 uses the section
    // Gets the fixed id 200000, which 32003 already names as its input; an input need not exist
    // when its user is appended.
    set.appendVar(variable(DRVDVART::SECTION_COORDINATE), QEL::missINT32);

    QVector<int> inputs = {5, 7};
    EXPECT_EQ(set.varIdByType(DRVDVART::RATIO, &inputs), 32000);
    // The order of the inputs counts, since a ratio of 7 to 5 is another quantity than 5 to 7.
    QVector<int> swapped = {7, 5};
    EXPECT_EQ(set.varIdByType(DRVDVART::RATIO, &swapped), QEL::missINT32);

    QList<int> children;
    // The search is transitive: 7 leads to 32000, that to 32001, and that to 32002. The starting
    // id isn't listed.
    set.getChildVarIDs({7}, children);
    EXPECT_EQ(children, QList<int>({32000, 32001, 32002}));
    EXPECT_EQ(set.deleteVar(12345), 0);
    // Deleting the section coordinate doesn't cascade: 32003 stays although its input is gone.
    EXPECT_EQ(set.deleteVar(200000), 1);
    EXPECT_NE(set.var(32003), nullptr);
    EXPECT_EQ(set.deleteVar(32000), 3);
    EXPECT_EQ(set.varIdList(), QList<int>({32003}));
    // Works from an id that is no longer in the set, which is how users left behind by the section
    // coordinate can be removed.
    EXPECT_EQ(set.deleteVarsDependingOn({200000}), 1);
    EXPECT_EQ(set.size(), 0);
}

TEST(RDrvdVarSet, RelativeTimeVariable)
{
    RDrvdVarSet set;
    // Takes 32000, so the time variables below start at 32001.
    set.appendVar(variable(DRVDVART::RATIO), QEL::missINT32);
    // Units 0, 1 and 2 read as years, days and hours, and the year is padded to four digits, 5
    // becoming 0005.
    const struct
    {
        int year, unit;
        int id;
        const char* units;
    } cases[] = {
        {2000, 1, 32001, "days since 2000-01-01 00:00:00 UTC"},
        {5, 0, 32002, "years since 0005-01-01 00:00:00 UTC"},
        {1950, 2, 32003, "hours since 1950-01-01 00:00:00 UTC"},
    };
    for (const auto& c : cases) {
        RDrvdVariable* v = set.appendRelativeTimeVariable(nullptr, c.year, 1, 1, c.unit);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->varID(), c.id);
        EXPECT_EQ(set.var(c.id), v);
        EXPECT_EQ(v->drvdType(), DRVDVART::TIME);
        // The parameters hold a leading 0, then the unit, the year and the remaining date parts.
        EXPECT_EQ(v->iParams(), QVector<int>({0, c.unit, c.year, 1, 1}));
        EXPECT_TRUE(v->inputVarIDs().isEmpty());
        EXPECT_EQ(v->nameLabel(), "Decimal Gregorian Days of the station");
        EXPECT_EQ(v->unitLabel(), c.units);
        EXPECT_EQ(v->commentLabel(), "Relative Gregorian Days with decimal part");
        EXPECT_EQ(v->decimalCount(), 5);
        EXPECT_TRUE(v->isDerived());
    }
    EXPECT_EQ(set.deleteVar(32001), 1);
}

TEST(RDrvdVariable, WholeProfileKindsAndAccessors)
{
    // The kinds marked false can't be worked out from one sample alone, as a derivative or
    // integral needs its neighbours in the profile.
    const struct
    {
        DRVDVART::VarType kind;
        bool bySample;
    } cases[] = {{DRVDVART::DYNHEIGHT, false},           {DRVDVART::BVFREQU, false},
                 {DRVDVART::DERIVATIVE, false},          {DRVDVART::INTEGRAL, false},
                 {DRVDVART::DERIVATIVE2, false},         {DRVDVART::TEOS_TURNERANGLE, false},
                 {DRVDVART::TEOS_STABILITYRATIO, false}, {DRVDVART::POTTEMP, true},
                 {DRVDVART::EXPRESSION, true},           {DRVDVART::TEOS_CONSTEMP, true}};
    for (const auto& c : cases) {
        std::unique_ptr<RDrvdVariable> v(variable(c.kind));
        EXPECT_EQ(v->isSampleBySampleDerived(), c.bySample) << c.kind;
    }

    QEL::Status status = QEL::NoErr;
    // The old text shows that a successful construction clears the message as well as the status
    // left by the failed one before it.
    QString message = "old";
    RDrvdVariable none(status, message, nullptr, "n", "", DRVDVART::NONE, 2, {}, {}, {}, {}, nullptr);
    EXPECT_EQ(status, QEL::VarNotFound);
    // A latitude takes no input variables, so {1, 2} is discarded while the integer parameters {4,
    // 5} are kept.
    RDrvdVariable lat(status, message, nullptr, "Lat", "", DRVDVART::LATITUDE, 2, {1, 2}, {4, 5}, {}, {}, nullptr);
    EXPECT_EQ(status, QEL::NoErr);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(lat.inputVarIDs().isEmpty());
    EXPECT_EQ(lat.inputVarID(-1), -1);
    EXPECT_EQ(lat.iParam(1, 42), 5);
    // An index outside the list yields the caller's default, here 42, instead of reading past the
    // end.
    EXPECT_EQ(lat.iParam(5, 42), 42);
    EXPECT_EQ(lat.sParam(-1, "d"), "d");
    EXPECT_EQ(lat.type(), QELVariable::DERIVED);
    EXPECT_EQ(lat.valueType(), QELVariable::DOUBLE);

    // The clone is reached through the base class, so the cast checks that the derived type
    // survives copying. The caller owns it.
    std::unique_ptr<QELVariable> clone(lat.createClone());
    auto* copy = dynamic_cast<RDrvdVariable*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->drvdType(), DRVDVART::LATITUDE);
    EXPECT_EQ(copy->iParams(), QVector<int>({4, 5}));
}

TEST(RDrvdVarSet, DeletionReachesDependentsWithLowerIds)
{
    RDrvdVarSet set;
    set.appendVar(variable(DRVDVART::RATIO, {5, 7}), QEL::missINT32); // 32000
    set.appendVar(variable(DRVDVART::RATIO, {5, 8}), QEL::missINT32); // 32001, deleted to free its id
    set.appendVar(variable(DRVDVART::DERIVATIVE, {0, 32000}), QEL::missINT32); // 32002 uses 32000
    EXPECT_EQ(set.deleteVar(32001), 1);
    // The freed id goes to a variable on top of 32002, and 32003 on top of that one.
    EXPECT_EQ(set.appendVar(variable(DRVDVART::INTEGRAL, {0, 32002}), QEL::missINT32), 32001);
    EXPECT_EQ(set.appendVar(variable(DRVDVART::EXPRESSION, {32001, 9}), QEL::missINT32), 32003);

    // The chain runs 32000, 32002, 32001, 32003. A single pass in ascending order would test 32001
    // before knowing that 32002 is affected and miss it; the list shows the order of discovery.
    QList<int> children;
    set.getChildVarIDs({32000}, children);
    EXPECT_EQ(children, QList<int>({32002, 32001, 32003}));
    EXPECT_EQ(set.deleteVar(32000), 4);
    EXPECT_EQ(set.size(), 0);

    // Here the lower id depends on the higher one: 7 feeds 32005, which feeds 32000, so both go.
    set.appendVar(variable(DRVDVART::RATIO, {5, 7}), 32005);
    set.appendVar(variable(DRVDVART::RATIO, {32005, 3}), 32000);
    EXPECT_EQ(set.deleteVarsDependingOn({7}), 2);
}

TEST(RDrvdVarSet, CompareListsDifferingIdsFromBothSides)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Name, units, kind of digits and integer parameters are the same for every variable added, so
    // differences come only from the arguments.
    const auto add = [](RDrvdVarSet& set, int id, DRVDVART::VarType kind, const QVector<int>& inputs,
                        const QVector<double>& fParams = {}, const QVector<QString>& sParams = {}) {
        QEL::Status status = QEL::NoErr;
        QString message;
        set.appendVar(
            new RDrvdVariable(status, message, nullptr, "v", "", kind, 2, inputs, {1}, fParams, sParams, nullptr), id);
    };
    RDrvdVarSet a, b;
    add(a, 32000, DRVDVART::RATIO, {1, 2}, {0.5});
    add(b, 32000, DRVDVART::RATIO, {1, 2}, {0.5});
    add(a, 32001, DRVDVART::RATIO, {1, 2}, {nan}); // NaN never equals
    add(b, 32001, DRVDVART::RATIO, {1, 2}, {nan});
    add(a, 32002, DRVDVART::RATIO, {1, 2});
    add(b, 32002, DRVDVART::RATIO, {2, 1});
    add(a, 32003, DRVDVART::RATIO, {1, 2}); // only in a
    add(b, 32004, DRVDVART::DERIVATIVE, {1, 2}); // only in b
    add(a, 32005, DRVDVART::EXPRESSION, {1}, {}, {"", "#1"});
    add(b, 32005, DRVDVART::EXPRESSION, {1}, {}, {"", "#1 2 *"});
    add(a, 32006, DRVDVART::RATIO, {1, 2}, {0.5, 0.0});
    add(b, 32006, DRVDVART::RATIO, {1, 2}, {0.5});
    // The ids of a that are absent or different in b come first, then the same seen from b. An id
    // present in both but different is therefore listed twice, one present on a single side once,
    // and the equal 32000 not at all.
    EXPECT_EQ(a.compare(&b), QList<int>({32001, 32002, 32003, 32005, 32006, 32001, 32002, 32004, 32005, 32006}));
    // Even against itself a set reports the NaN variable, from both sides.
    EXPECT_EQ(a.compare(&a), QList<int>({32001, 32001}));
    EXPECT_EQ(a.compare(nullptr), a.varIdList());
}

TEST(RDrvdVarSet, CopiesAreIndependent)
{
    RDrvdVarSet original;
    original.appendVar(variable(DRVDVART::RATIO, {5, 7}), QEL::missINT32);
    original.appendVar(variable(DRVDVART::LATITUDE), QEL::missINT32);
    original.appendVar(variable(DRVDVART::EXPRESSION, {32000}), 32010);
    auto copy = std::make_unique<RDrvdVarSet>(&original);
    EXPECT_EQ(copy->varIdList(), QList<int>({32000, 32010, 100001}));
    EXPECT_TRUE(copy->compare(&original).isEmpty());
    for (int id : copy->varIdList()) {
        EXPECT_NE(copy->var(id), original.var(id));
        EXPECT_EQ(copy->var(id)->varID(), id);
    }
    // The parsed macro must be duplicated too; a shared one would tie the original to the copy's
    // lifetime.
    EXPECT_NE(copy->var(32010)->macro(), original.var(32010)->macro());

    // Changes the copy's inputs to {5, 8}, which the original must not see.
    copy->var(32000)->setInputVar(1, 8);
    EXPECT_EQ(original.var(32000)->inputVarIDs(), QVector<int>({5, 7}));
    EXPECT_EQ(copy->compare(&original), QList<int>({32000, 32000}));
    EXPECT_EQ(copy->deleteVar(32000), 2);
    // Destroying the copy before the last checks would expose anything still shared with the
    // original.
    copy.reset();
    EXPECT_EQ(original.size(), 3);
    // An expression built without any text falls back to the constant 1.
    EXPECT_EQ(original.var(32010)->macro()->expression, "1\n");
    EXPECT_EQ(RDrvdVarSet(nullptr).size(), 0);
}

TEST(RDrvdVarSet, LabelsInIdOrder)
{
    RDrvdVarSet set;
    const auto add = [&set](const char* name, const char* units, int id) {
        QEL::Status status = QEL::NoErr;
        QString message;
        set.appendVar(
            new RDrvdVariable(status, message, nullptr, name, units, DRVDVART::RATIO, 2, {}, {}, {}, {}, nullptr), id);
    };
    // Added out of id order on purpose: the labels below must follow the ids, with 32000 first.
    add("O~_2 Saturation", "%", 32001);
    add("~$s~#~_0", "kg/m~^3", 32000);
    add("Ratio", "", 32002);
    // The markup is resolved to plain text, ~$s~# becoming σ and the subscript and superscript
    // marks vanishing. An empty unit leaves out the brackets, as for Ratio.
    EXPECT_EQ(set.fullLabels(false), QStringList({"σ0 [kg/m3]", "O2 Saturation [%]", "Ratio"}));
    EXPECT_EQ(set.nameLabels(false), QStringList({"σ0", "O2 Saturation", "Ratio"}));
    EXPECT_EQ(set.unitLabels(false), QStringList({"kg/m3", "%", ""}));
    EXPECT_EQ(set.nameLabels(true), set.nameLabels(false));
}
