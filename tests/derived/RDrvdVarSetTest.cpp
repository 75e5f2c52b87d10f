#include "derived/RDrvdVarSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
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
        EXPECT_EQ(set.var(c.expected), v);
    }
    EXPECT_EQ(set.varIdList(), QList<int>({32000, 32001, 32002, 32003, 32004, 100000, 100001, 200000}));
    // A second latitude variable takes the place of the first.
    RDrvdVariable* latitude = variable(DRVDVART::LATITUDE);
    EXPECT_EQ(set.appendVar(latitude, QEL::missINT32), 100001);
    EXPECT_EQ(set.var(100001), latitude);
    EXPECT_EQ(set.size(), 8);
    EXPECT_EQ(set.appendVar(latitude, 100001), 100001);
    EXPECT_EQ(set.var(100001), latitude);
    EXPECT_EQ(set.varIdByType(DRVDVART::MACRO, nullptr), 32002);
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
    set.appendVar(variable(DRVDVART::SECTION_COORDINATE), QEL::missINT32);

    QVector<int> inputs = {5, 7};
    EXPECT_EQ(set.varIdByType(DRVDVART::RATIO, &inputs), 32000);
    QVector<int> swapped = {7, 5};
    EXPECT_EQ(set.varIdByType(DRVDVART::RATIO, &swapped), QEL::missINT32);

    QList<int> children;
    set.getChildVarIDs({7}, children);
    EXPECT_EQ(children, QList<int>({32000, 32001, 32002}));
    EXPECT_EQ(set.deleteVar(12345), 0);
    EXPECT_EQ(set.deleteVar(200000), 1);
    EXPECT_NE(set.var(32003), nullptr);
    EXPECT_EQ(set.deleteVar(32000), 3);
    EXPECT_EQ(set.varIdList(), QList<int>({32003}));
    EXPECT_EQ(set.deleteVarsDependingOn({200000}), 1);
    EXPECT_EQ(set.size(), 0);
}

TEST(RDrvdVarSet, RelativeTimeVariable)
{
    RDrvdVarSet set;
    RDrvdVariable* v = set.appendRelativeTimeVariable(nullptr, 2000, 1, 1, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->varID(), 32000);
    EXPECT_EQ(v->drvdType(), DRVDVART::TIME);
    EXPECT_EQ(v->iParams(), QVector<int>({0, 1, 2000, 1, 1}));
    EXPECT_EQ(v->nameLabel(), "Decimal Gregorian Days of the station");
    EXPECT_EQ(v->unitLabel(), "days since 2000-01-01 00:00:00 UTC");
    EXPECT_EQ(v->commentLabel(), "Relative Gregorian Days with decimal part");
    EXPECT_EQ(v->decimalCount(), 5);
    EXPECT_TRUE(v->isDerived());
    EXPECT_EQ(set.deleteVar(32000), 1);
}

TEST(RDrvdVariable, WholeProfileKindsAndAccessors)
{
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
    QString message = "old";
    RDrvdVariable none(status, message, nullptr, "n", "", DRVDVART::NONE, 2, {}, {}, {}, {}, nullptr);
    EXPECT_EQ(status, QEL::VarNotFound);
    RDrvdVariable lat(status, message, nullptr, "Lat", "", DRVDVART::LATITUDE, 2, {1, 2}, {4, 5}, {}, {}, nullptr);
    EXPECT_EQ(status, QEL::NoErr);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(lat.inputVarIDs().isEmpty());
    EXPECT_EQ(lat.inputVarID(-1), -1);
    EXPECT_EQ(lat.iParam(1, 42), 5);
    EXPECT_EQ(lat.iParam(5, 42), 42);
    EXPECT_EQ(lat.sParam(-1, "d"), "d");
    EXPECT_EQ(lat.type(), QELVariable::DERIVED);
    EXPECT_EQ(lat.valueType(), QELVariable::DOUBLE);

    std::unique_ptr<QELVariable> clone(lat.createClone());
    auto* copy = dynamic_cast<RDrvdVariable*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->drvdType(), DRVDVART::LATITUDE);
    EXPECT_EQ(copy->iParams(), QVector<int>({4, 5}));
}
