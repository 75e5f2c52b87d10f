/*
 * Checks a single variable: its labels, value type and byte size, number formatting, value range,
 * the codes kept in its comment, its classification and its quality flags. Many tests run a table
 * of inputs and expected results through a freshly made variable, so the rows do not influence
 * each other. Others change one variable step by step, where each expectation builds on the calls
 * before it. DerivedVar exists to show that cloning through the base class keeps the subclass and
 * its properties.
 */
#include "collection/QELVariable.h"

#include <QMetaEnum>

#include <memory>

#include <gtest/gtest.h>

namespace {
using V = QELVariable;

// A subclass must come back from cloning as its own kind.
class DerivedVar : public QELVariable
{
public:
    using QELVariable::QELVariable;
    // Has to be overridden in each subclass: a clone made by the base would be a plain
    // QELVariable, and isDerived() would turn false.
    QELVariable* createClone() const override { return new DerivedVar(*this); }
    bool isDerived() const override { return true; }
};
} // namespace

TEST(QELVariable, ValueTypesAreDeclaredInOfferOrder)
{
    // QMetaEnum lists keys in the order of their declaration, so this pins the order as well as
    // the numbers. The order is not numeric: INTEGER (5) comes before SHORT (4).
    const QMetaEnum e = QMetaEnum::fromType<V::ValueType>();
    struct
    {
        const char* name;
        int value;
    } expected[] = {{"FLOAT", 1},       {"DOUBLE", 2},           {"INTEGER", 5},        {"SHORT", 4},
                    {"SIGNED_BYTE", 8}, {"UNSIGNED_INTEGER", 7}, {"UNSIGNED_SHORT", 6}, {"BYTE", 3},
                    {"TEXT", 10},       {"INDEXED_TEXT", 12},    {"NCSTRING", 51},      {"UNKNOWN", 32768}};
    // Stops the test on another count, since the loop below indexes exactly 12 keys and 12
    // expected rows.
    ASSERT_EQ(e.keyCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(e.key(i), expected[i].name);
        EXPECT_EQ(e.value(i), expected[i].value) << expected[i].name;
    }
    EXPECT_EQ(QEL::enumValue(QStringLiteral("UNSIGNED_SHORT"), V::UNKNOWN), V::UNSIGNED_SHORT);
    EXPECT_EQ(QEL::enumName(V::METAACCESSIONNUMBER), "METAACCESSIONNUMBER");
    EXPECT_EQ(QEL::enumValue(QStringLiteral("METADEPTHCORRECTIONINFO"), V::BASIC), 2040);
}

TEST(QELVariable, FullLabels)
{
    // The number is the id plus one, right-aligned in four columns: id 4 gives "   5: " and id
    // 1233 gives "1234: ". An id of -1 leaves six blanks, so that the names stay aligned. Cleaning
    // turns the markup "O~_2" into "O2".
    struct
    {
        const char* name;
        const char* units;
        int id;
        bool clean;
        bool numbered;
        const char* label;
    } cases[] = {
        {"Depth", "", -1, false, false, "Depth"},
        {"Depth", "m", -1, false, false, "Depth [m]"},
        {"Depth", "m", 4, false, true, "   5: Depth [m]"},
        {"Depth", "m", -1, false, true, "      Depth [m]"},
        {"Depth", "m", 0, false, true, "   1: Depth [m]"},
        {"Depth", "m", 1233, false, true, "1234: Depth [m]"},
        {"O~_2", "~$m~#mol/kg", -1, false, false, "O~_2 [~$m~#mol/kg]"},
        {"O~_2", "~$m~#mol/kg", 2, true, true, "   3: O2 [umol/kg]"},
    };
    for (const auto& c : cases) {
        V v(c.name, c.units);
        v.setVarID(c.id);
        EXPECT_EQ(v.fullLabel(c.clean, c.numbered), c.label) << c.name << " " << c.id;
    }
}

TEST(QELVariable, ByteSizesFollowTheValueType)
{
    // The text length counts for TEXT alone, where 21 gives 21 bytes. INTEGER keeps 4 bytes
    // although 21 is passed, and INDEXED_TEXT takes 4 bytes for a length of 40. UNKNOWN has size
    // 0.
    struct
    {
        V::ValueType type;
        unsigned textLength;
        int bytes;
        bool numeric;
        int nativeDecimals;
    } cases[] = {{V::TEXT, 21, 21, false, 0},        {V::INTEGER, 21, 4, true, 0},
                 {V::DOUBLE, 3, 8, true, 14},        {V::FLOAT, 0, 4, true, 7},
                 {V::SHORT, 9, 2, true, 0},          {V::BYTE, 9, 1, true, 0},
                 {V::SIGNED_BYTE, 9, 1, true, 0},    {V::UNSIGNED_INTEGER, 9, 4, true, 0},
                 {V::INDEXED_TEXT, 40, 4, false, 0}, {V::NCSTRING, 40, 1, false, 0},
                 {V::UNKNOWN, 40, 0, false, 0}};
    for (const auto& c : cases) {
        V v("x", "");
        v.setValueType(c.type, c.textLength);
        EXPECT_EQ(v.valueByteSize(), c.bytes) << c.type;
        EXPECT_EQ(v.isNumeric(), c.numeric) << c.type;
        EXPECT_EQ(v.nativeDecimalCount(), c.nativeDecimals) << c.type;
    }
    // The length can also come from the constructor, without a call of setValueType().
    V text("Station", "", V::METASTATION, 0, V::TEXT, 40);
    EXPECT_EQ(text.valueByteSize(), 40);
}

TEST(QELVariable, StringValueDecimals)
{
    // The variable has two decimals of its own. Negative counts are codes: -1 takes those two, -2
    // the 14 native decimals of a DOUBLE, and -3 gives five here. A count of 1 is taken literally.
    V d("x", "", V::BASIC, 2, V::DOUBLE);
    EXPECT_EQ(d.stringValue(1.5, -2), "1.50000000000000");
    EXPECT_EQ(d.stringValue(1.5, -1), "1.50");
    EXPECT_EQ(d.stringValue(1.5, -3), "1.50000");
    EXPECT_EQ(d.stringValue(1.5, 1), "1.5");
    // A missing value is formatted as empty text and not as its numeric marker.
    EXPECT_EQ(d.stringValue(QEL::missDOUBLE, 1), "");
    V s("x", "", V::BASIC, 2, V::SHORT);
    // An integer type cuts the fraction off towards zero: -3.9 becomes -3, where rounding would
    // give -4.
    EXPECT_EQ(s.stringValue(-3.9, -2), "-3");
}

TEST(QELVariable, Ranges)
{
    V v("x", "");
    // Without a range yet there is no span to relate, so the result is the missing value.
    EXPECT_EQ(v.relativeRange(), QEL::missDOUBLE);
    // The ends may come in either order. The next call widens the range: 2 to 5 joined with 3 to 7
    // gives 2 to 7.
    v.updateRange(5, 2, false);
    EXPECT_EQ(v.minVal(), 2);
    EXPECT_EQ(v.maxVal(), 5);
    v.updateRange(3, 7, false);
    EXPECT_EQ(v.minVal(), 2);
    EXPECT_EQ(v.maxVal(), 7);
    // Replaces the range instead of widening it, and sorts the ends: 6 and -2 are stored as -2 to
    // 6.
    v.setRange(6, -2);
    double lo = 0, hi = 0;
    v.getRange(lo, hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 6);
    // The span is 6 - (-2) = 8, divided by 6. An upper end of largeDOUBLE, set below, counts as
    // open and gives the missing value again.
    EXPECT_DOUBLE_EQ(v.relativeRange(), 8.0 / 6.0);
    v.setMaxVal(QEL::largeDOUBLE);
    EXPECT_EQ(v.relativeRange(), QEL::missDOUBLE);
}

TEST(QELVariable, CodesInTheComment)
{
    // The comment holds free text, then the marker "Codes: ", then the codes separated by " | ".
    // The calls below take apart or change the part after the marker.
    V v("Temperature", "degC", "Measured by CTD. Codes: SDN:P01::TEMPPR01 | SDN:P06::UPAA", 3, QELQualityFlagSet::QEL,
        V::BASIC);
    EXPECT_EQ(v.codesFromCommentLabel(), "SDN:P01::TEMPPR01 | SDN:P06::UPAA");
    EXPECT_EQ(v.codeListFromCommentLabel(), QStringList({"SDN:P01::TEMPPR01", "SDN:P06::UPAA"}));
    // A prefix is enough to find a code, and the whole code comes back; a prefix that no code has
    // gives empty text.
    EXPECT_EQ(V::codeFromCommentLabel(v.commentLabel(), "SDN:P06::"), "SDN:P06::UPAA");
    EXPECT_EQ(V::codeFromCommentLabel(v.commentLabel(), "SDN:P01::"), "SDN:P01::TEMPPR01");
    EXPECT_EQ(V::codeFromCommentLabel(v.commentLabel(), "SDN:P02::"), "");
    EXPECT_TRUE(v.compareCodes("SDN:P01::TEMPPR01 | SDN:P06::UPAA"));

    // The user's free text survives every change of the codes.
    v.appendCodesInCommentLabel("SDN:P06::UPAA");
    // The code was there already, so appending it changed nothing.
    EXPECT_EQ(v.commentLabel(), "Measured by CTD. Codes: SDN:P01::TEMPPR01 | SDN:P06::UPAA");
    v.appendCodesInCommentLabel("SDN:P02::TEMP");
    EXPECT_EQ(v.commentLabel(), "Measured by CTD. Codes: SDN:P01::TEMPPR01 | SDN:P06::UPAA | SDN:P02::TEMP");
    // Replaces the three codes by this one and trims the blanks around it.
    v.setCodesInCommentLabel("  SDN:P01::PSALST01 ");
    EXPECT_EQ(v.commentLabel(), "Measured by CTD. Codes: SDN:P01::PSALST01");

    // Missing pieces are added without doubling: a blank before the marker only if the text does
    // not end in one, and " | " only if a code stands before it.
    struct
    {
        const char* comment;
        const char* code;
        const char* result;
    } cases[] = {
        {"", "A", "Codes: A"},
        {"Free text", "A", "Free text Codes: A"},
        {"Free text ", "A", "Free text Codes: A"},
        {"Codes: ", "A", "Codes: A"},
        {"Codes: A", "B", "Codes: A | B"},
    };
    for (const auto& c : cases) {
        V w("x", "");
        w.setComment(c.comment);
        w.appendCodesInCommentLabel(c.code);
        EXPECT_EQ(w.commentLabel(), c.result) << c.comment;
    }
    V none("x", "");
    none.setComment("no marker here");
    EXPECT_EQ(none.codesFromCommentLabel(), "");
    EXPECT_TRUE(none.codeListFromCommentLabel().isEmpty());
}

TEST(QELVariable, Classification)
{
    // The twelve mandatory types have the fixed ids 0 to 11; other types give -1, also when they
    // are metadata like METABOTDEPTH.
    EXPECT_EQ(V::metaVarIDByVarType(V::METAYEAR), 5);
    EXPECT_EQ(V::metaVarIDByVarType(V::METABOTDEPTH), -1);
    struct
    {
        V::VarType type;
        int metaVarID;
    } ids[] = {{V::METACRUISE, 0},   {V::METASTATION, 1}, {V::METATYPE, 2},       {V::METALONGITUDE, 3},
               {V::METALATITUDE, 4}, {V::METAYEAR, 5},    {V::METAMONTH, 6},      {V::METADAY, 7},
               {V::METAHOUR, 8},     {V::METAMINUTE, 9},  {V::METASECOND, 10},    {V::METAACCESSIONNUMBER, 11},
               {V::BASIC, -1},       {V::METABASIC, -1},  {V::METAPRIMVARMIN, -1}};
    for (const auto& c : ids)
        EXPECT_EQ(V::metaVarIDByVarType(c.type), c.metaVarID) << c.type;

    // Data variables such as BASIC answer true to isExtendedMetaVar() although they are no meta
    // variables, so that call alone does not tell metadata from data. METAPRIMVARMIN and
    // METAPRIMVARMAX are metadata but neither mandatory nor extended.
    struct
    {
        V::VarType type;
        bool meta;
        bool mandatory;
        bool extended;
    } cases[] = {{V::BASIC, false, false, true},
                 {V::DERIVED, false, false, true},
                 {V::METADRVD, true, false, true},
                 {V::METACRUISE, true, true, false},
                 {V::METAACCESSIONNUMBER, true, true, false},
                 {V::METAPRIMVARMIN, true, false, false},
                 {V::METAPRIMVARMAX, true, false, false},
                 {V::METABOTDEPTH, true, false, true}};
    for (const auto& c : cases) {
        V v("x", "", c.type);
        EXPECT_EQ(v.isMetaVar(), c.meta) << c.type;
        EXPECT_EQ(v.isMandatoryMetaVar(), c.mandatory) << c.type;
        EXPECT_EQ(V::isMandatoryMetaVar(c.type), c.mandatory) << c.type;
        EXPECT_EQ(v.isExtendedMetaVar(), c.extended) << c.type;
    }
    // The word may stand anywhere in the name and in either case, but an abbreviation like "Lat"
    // is not recognised.
    EXPECT_TRUE(V("Station LATITUDE", "").isLatitude());
    EXPECT_FALSE(V("Lat", "").isLatitude());
    EXPECT_TRUE(V("longitude", "degrees_east").isLongitude());
}

// What a station asks of a variable follows every change of its id, kind, value type and flag scheme, also
// through a copy of another's properties and a clone; each change counts as a change of some variable's facts.
TEST(QELVariable, SampleNumbersFollowTheVariable)
{
    // Compares each number with the call it mirrors. numeric is narrower than number: a SHORT meta
    // variable has number true and numeric false.
    const auto expectAgree = [](const QELVariable& v, const char* what) {
        const QELVariable::SampleNumbers& n = v.sampleNumbers();
        EXPECT_EQ(n.numeric, !v.isMetaVar() && v.isNumeric()) << what;
        EXPECT_EQ(n.id, v.varID()) << what;
        EXPECT_EQ(n.type, v.valueType()) << what;
        EXPECT_EQ(n.number, v.isNumeric()) << what;
        EXPECT_EQ(n.meta, v.isMetaVar()) << what;
        EXPECT_EQ(n.byteSize, v.valueByteSize()) << what;
        EXPECT_EQ(n.defaultFlag, v.qfSet().defaultQfVal(false)) << what;
        EXPECT_EQ(n.missFlag, v.missQfVal()) << what;
        EXPECT_EQ(n.presentFlags, v.qfSet().presentValueFlags()) << what;
    };
    V v("x", "", V::BASIC, 2, V::FLOAT);
    expectAgree(v, "made");
    EXPECT_TRUE(v.sampleNumbers().numeric);
    v.setVarID(4);
    expectAgree(v, "an id");
    v.setValueType(V::TEXT, 12);
    expectAgree(v, "a text");
    EXPECT_FALSE(v.sampleNumbers().numeric);
    v.setValueType(V::SHORT);
    expectAgree(v, "a number again");
    v.setType(V::METABASIC);
    expectAgree(v, "a meta variable");
    EXPECT_FALSE(v.sampleNumbers().numeric);
    v.setType(V::BASIC);
    expectAgree(v, "a data variable again");
    // Taken just before the scheme changes. The test requires the counter to differ afterwards,
    // not to rise by a certain amount.
    const uint32_t changes = QELVariable::factsChanges();
    v.setQFSet(QELQualityFlagSet::WOD);
    expectAgree(v, "another flag scheme");
    // Makes sure that the two schemes have different default flags; otherwise the agreement above
    // would also hold for a number left over from the old scheme.
    EXPECT_NE(v.sampleNumbers().defaultFlag, QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false));
    EXPECT_NE(QELVariable::factsChanges(), changes);
    v.setQFSet(QELQualityFlagSet::QEL);
    // Its id was never set and is -1. setProperties() takes that over too, so the id 4 given to v
    // earlier is lost.
    const V other("y", "", V::BASIC, 2, V::DOUBLE);
    v.setProperties(other);
    expectAgree(v, "the properties of another");
    EXPECT_EQ(v.sampleNumbers().type, V::DOUBLE);
    EXPECT_EQ(v.sampleNumbers().id, -1);
    v.setVarID(9);
    const V copy(v);
    expectAgree(copy, "a copy");
    EXPECT_EQ(copy.sampleNumbers().id, 9);
    std::unique_ptr<QELVariable> clone(v.createClone());
    expectAgree(*clone, "a clone");
    DerivedVar derived("d", "", "", 1, QELQualityFlagSet::QEL, V::DERIVED, V::FLOAT);
    derived.setVarID(3);
    expectAgree(derived, "a derived variable");
    // Called through the base type, so the virtual override must supply the clone and with it the
    // id, type and flags.
    std::unique_ptr<QELVariable> derivedClone(static_cast<const QELVariable&>(derived).createClone());
    expectAgree(*derivedClone, "a derived clone");
}

TEST(QELVariable, LabelConstructorTakesTheLabelApart)
{
    // The suffix ":PRIMARYVAR" belongs to neither name nor units. The range starts out unset, with
    // missDOUBLE below and largeDOUBLE above.
    V v("Depth [m]:PRIMARYVAR", 1, V::BASIC);
    EXPECT_EQ(v.nameLabel(), "Depth");
    EXPECT_EQ(v.unitLabel(), "m");
    EXPECT_EQ(v.varID(), -1);
    EXPECT_EQ(v.errorVarID(), -1);
    EXPECT_EQ(v.minVal(), QEL::missDOUBLE);
    EXPECT_EQ(v.maxVal(), QEL::largeDOUBLE);
    EXPECT_EQ(v.commentLabel(), "");
}

TEST(QELVariable, ClonesKeepKindAndProperties)
{
    // Sets ids, range, scheme and types to values other than the defaults, so that a property
    // forgotten in cloning shows up below.
    DerivedVar v("Oxygen", "umol/kg", "Codes: SDN:P01::DOXY", 1, QELQualityFlagSet::SEADATANET, V::DERIVED, V::DOUBLE);
    v.setVarID(7);
    v.setErrorVarID(8);
    v.setRange(100, 300);
    const QELVariable& base = v;
    std::unique_ptr<QELVariable> clone(base.createClone());
    EXPECT_TRUE(clone->isDerived());
    EXPECT_NE(dynamic_cast<DerivedVar*>(clone.get()), nullptr);
    EXPECT_EQ(clone->fullLabel(), "Oxygen [umol/kg]");
    EXPECT_EQ(clone->commentLabel(), "Codes: SDN:P01::DOXY");
    EXPECT_EQ(clone->decimalCount(), 1);
    // The argument is added to the variable's own count: 1 + 3 = 4.
    EXPECT_EQ(clone->decimalCount(3), 4);
    EXPECT_EQ(clone->qfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(clone->type(), V::DERIVED);
    EXPECT_EQ(clone->valueType(), V::DOUBLE);
    EXPECT_EQ(clone->valueByteSize(), 8);
    EXPECT_EQ(clone->varID(), 7);
    EXPECT_EQ(clone->errorVarID(), 8);
    EXPECT_EQ(clone->minVal(), 100);
    EXPECT_EQ(clone->maxVal(), 300);
    EXPECT_TRUE(clone->compareFullNameAndCodes(&v, Qt::CaseSensitive));

    // A clone is independent of its original.
    clone->setName("Nitrate");
    EXPECT_EQ(v.nameLabel(), "Oxygen");

    // The original is a temporary that is gone at the end of this statement, so the clone must not
    // depend on it.
    std::unique_ptr<QELVariable> plain(QELVariable("a", "b").createClone());
    EXPECT_FALSE(plain->isDerived());
}

TEST(QELVariable, Comparisons)
{
    // b differs from a in case and in the free text before the codes, which is not compared. c has
    // no codes and so differs from a, but it equals d, which has none either.
    V a("Depth", "m", "Codes: X", 0, QELQualityFlagSet::QEL, V::BASIC);
    V b("DEPTH", "M", "other text Codes: X", 0, QELQualityFlagSet::QEL, V::BASIC);
    V c("Depth", "m");
    EXPECT_TRUE(a.compareFullName("depth", "M", Qt::CaseInsensitive));
    EXPECT_FALSE(a.compareFullName("depth", "m", Qt::CaseSensitive));
    EXPECT_TRUE(a.compareFullNameAndCodes(&b, Qt::CaseInsensitive));
    EXPECT_FALSE(a.compareFullNameAndCodes(&b, Qt::CaseSensitive));
    EXPECT_FALSE(a.compareFullNameAndCodes(&c, Qt::CaseSensitive));
    V d("Depth", "m");
    EXPECT_TRUE(c.compareFullNameAndCodes(&d, Qt::CaseSensitive));
}

TEST(QELVariable, RangesRoundedOutward)
{
    V v("x", "");
    // With rounding asked for, both ends move outward to round numbers: 0.3 goes down to 0 and
    // 36.2 up to 40. The next call widens without rounding, so -1 is kept as it is and 40 stays.
    v.updateRange(0.3, 36.2, true);
    EXPECT_EQ(v.minVal(), 0);
    EXPECT_EQ(v.maxVal(), 40);
    v.updateRange(-1, 2, false);
    EXPECT_EQ(v.minVal(), -1);
    EXPECT_EQ(v.maxVal(), 40);
}

TEST(QELVariable, FlagsComeFromTheScheme)
{
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    V v("Temperature", "degC", V::BASIC, 3, V::FLOAT, 0, QELQualityFlagSet::ARGO);
    // Flags are translated from the variable's own scheme: '3' in ARGO corresponds to the generic
    // '4'. In the QEL scheme, set at the end, '4' maps to itself.
    EXPECT_EQ(v.qfGenericValue('3'), '4');
    EXPECT_EQ(v.goodQfVal(), argo.goodQfVal());
    EXPECT_EQ(v.badQfVal(), argo.badQfVal());
    EXPECT_EQ(v.defaultQfVal(), argo.defaultQfVal(false));
    // The value decides the flag: a missing value gets the scheme's missing flag, a present one
    // the default flag.
    EXPECT_EQ(v.defaultQfVal(QEL::missDOUBLE), argo.missQfVal());
    EXPECT_EQ(v.defaultQfVal(12.5), argo.defaultQfVal(false));
    DerivedVar derived("Sigma", "kg/m3", V::DERIVED, 3, V::FLOAT, 0, QELQualityFlagSet::ARGO);
    // The scheme has a separate default for derived variables; isDerived() of the subclass selects
    // it here.
    EXPECT_EQ(derived.defaultQfVal(12.5), argo.defaultQfVal(true));
    v.setQFSet(QELQualityFlagSet::QEL);
    EXPECT_EQ(v.qfGenericValue('4'), '4');
}
