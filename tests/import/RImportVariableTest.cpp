/*
 * Checks that an import variable takes over everything that describes it, whether it is built from
 * a full label, from separate parts or from a stored variable. Its four origin numbers start at -1
 * and are set afterwards by setOrigin. Cloning is the one shown way by which they travel to
 * another object, which is then independent.
 */
#include "import/RImportVariable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using V = QELVariable;

struct Origin
{
    int a, b, c, d;
};

// Compares in the order of the arguments of setOrigin: after setOrigin(3, 4, -1, -1), infileID
// gives 3 and origin2 gives 4.
void expectOrigin(const RImportVariable& v, Origin o)
{
    EXPECT_EQ(v.infileID(), o.a);
    EXPECT_EQ(v.origin2(), o.b);
    EXPECT_EQ(v.origin3(), o.c);
    EXPECT_EQ(v.origin4(), o.d);
}
} // namespace

TEST(RImportVariable, ConstructorsTakeTheDescriptorAndLeaveTheOriginUnused)
{
    // This constructor splits the label, so "Temperature [degC]" gives the name "Temperature" and
    // the units "degC".
    const RImportVariable fromLabel("Temperature [degC]", 3, V::BASIC, V::DOUBLE, 8, QELQualityFlagSet::ARGO,
                                    "from the CTD");
    const RImportVariable fromParts("Cast Label", "", 0, V::METABASIC, V::TEXT, 12, QELQualityFlagSet::WOD, "");
    // The raw name stays, so that connectors still recognise an ISO 8601 column.
    const RImportVariable isoTime("time_ISO8601", 4, V::BASIC, V::DOUBLE, 8, QELQualityFlagSet::QEL, "");
    // The label of isoTime has no units, yet the variable reports "years since 0000-01-01",
    // because the name alone marks the column as a time.
    const struct
    {
        const RImportVariable* v;
        const char* name;
        const char* units;
        int decimals;
        V::VarType varType;
        V::ValueType valueType;
        int byteSize;
        QELQualityFlagSet::QFSetID scheme;
        const char* comment;
    } cases[] = {
        {&fromLabel, "Temperature", "degC", 3, V::BASIC, V::DOUBLE, 8, QELQualityFlagSet::ARGO, "from the CTD"},
        {&fromParts, "Cast Label", "", 0, V::METABASIC, V::TEXT, 12, QELQualityFlagSet::WOD, ""},
        {&isoTime, "time_ISO8601", "years since 0000-01-01", 4, V::BASIC, V::DOUBLE, 8, QELQualityFlagSet::QEL, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v->nameLabel(), c.name);
        EXPECT_EQ(c.v->unitLabel(), c.units) << c.name;
        EXPECT_EQ(c.v->decimalCount(), c.decimals) << c.name;
        EXPECT_EQ(c.v->type(), c.varType) << c.name;
        EXPECT_EQ(c.v->valueType(), c.valueType) << c.name;
        EXPECT_EQ(c.v->valueByteSize(), c.byteSize) << c.name;
        EXPECT_EQ(c.v->qfSet().setID(), c.scheme) << c.name;
        EXPECT_EQ(c.v->commentLabel(), c.comment) << c.name;
        expectOrigin(*c.v, {-1, -1, -1, -1});
    }

    // A stored variable has no origin, so the copy made from it starts with all four numbers at
    // -1.
    V stored("Salinity", "psu", V::BASIC, 4, V::FLOAT, 21, QELQualityFlagSet::SEADATANET);
    // Gives the variable a code, so that the comparison below covers more than name and units.
    stored.setComment("Codes: SDN:P01::PSALST01");
    const RImportVariable copy(stored);
    EXPECT_TRUE(copy.compareFullNameAndCodes(&stored));
    EXPECT_EQ(copy.decimalCount(), 4);
    EXPECT_EQ(copy.qfSet().setID(), QELQualityFlagSet::SEADATANET);
    expectOrigin(copy, {-1, -1, -1, -1});
}

TEST(RImportVariable, CloneKeepsTheOriginIndependently)
{
    RImportVariable v("Depth [m]", 1, V::BASIC, V::FLOAT, 4, QELQualityFlagSet::QEL, "");
    v.setOrigin(3, 4, -1, -1);
    // Through the base, as lists of variables clone them.
    const std::unique_ptr<V> base(static_cast<const V&>(v).createClone());
    // The cast succeeds only if createClone is overridden; a clone made by the base class would be
    // a plain variable without an origin.
    auto* clone = dynamic_cast<RImportVariable*>(base.get());
    ASSERT_NE(clone, nullptr);
    expectOrigin(*clone, {3, 4, -1, -1});
    EXPECT_EQ(clone->fullLabel(), "Depth [m]");

    // Each object is changed once after cloning, the origin in v and the name in the clone, so
    // shared state would show on either side.
    v.setOrigin(7, 8, 9, 10);
    clone->setName("Pressure");
    expectOrigin(*clone, {3, 4, -1, -1});
    expectOrigin(v, {7, 8, 9, 10});
    EXPECT_EQ(v.nameLabel(), "Depth");
}
