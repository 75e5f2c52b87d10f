/*
 * Exercises the static functions of DataValues, which store doubles as packed values of a type,
 * read them back, and count, sort, merge and flag them. The tests are mostly tables of cases in
 * which input, stored marker and expected result stand side by side. A recurring round trip goes
 * from double to packed bytes and back, where a type's own missing marker must return as the one
 * double held in miss. Later tests run the same input through the baseline and AVX2 loops,
 * switching a process-wide setting that has to be put back, and compare flag validation with a
 * plain rule applied sample by sample.
 */
#include "collection/DataValues.h"
#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"
#include "util/VectorBuilds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using VT = QELVariable::ValueType;

namespace {
// The one missing value on the double side, -1e10, whatever marker a type stores: a SHORT of
// -32768 and a BYTE of 255 both read back as this.
constexpr double miss = QEL::missDOUBLE;
// NaN compares unequal even to itself, so the tests use it as input only and expect an ordinary
// value, or compare bytes.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
} // namespace

// Checks size, marker and decimals of each type, then initialises three samples and looks at them
// through the counting, reading and pointer functions. Types without values of their own must be
// refused by initRawData yet still count as empty.
TEST(DataValues, PropertiesOfEveryValueType)
{
    struct
    {
        VT type;
        // Only TEXT takes its size from the text length; INDEXED_TEXT stays at 4 bytes because a
        // sample holds an index, not the characters.
        int byteSize; // with a text length of 20
        // The marker as stored, given as a double. It lies within the range of each integer type,
        // so that one number cannot be used as data: 127 for SIGNED_BYTE, 255 for BYTE.
        double missValue;
        int decimals;
        bool packed; // holds values of its own
    } cases[] = {
        {VT::FLOAT, 4, -1e10, 7, true},
        {VT::DOUBLE, 8, -1e10, 14, true},
        {VT::INTEGER, 4, -2147483646, 0, true},
        {VT::SHORT, 2, -32768, 0, true},
        {VT::SIGNED_BYTE, 1, 127, 0, true},
        {VT::UNSIGNED_INTEGER, 4, 4294967295.0, 0, true},
        {VT::UNSIGNED_SHORT, 2, 65535, 0, true},
        {VT::BYTE, 1, 255, 0, true},
        {VT::TEXT, 20, 0, 0, true},
        {VT::INDEXED_TEXT, 4, 0, 0, true},
        {VT::NCSTRING, 1, -1e10, 0, false},
        {VT::UNKNOWN, 0, -1e10, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QEL::enumName(c.type).toStdString());
        EXPECT_EQ(DataValues::valueByteSize(c.type, 20), c.byteSize);
        EXPECT_EQ(DataValues::missValue(c.type), c.missValue);
        EXPECT_EQ(DataValues::nativeDecimalCount(c.type), c.decimals);

        // Initialised arrays hold nothing but missing markers.
        std::vector<char> block(3 * 20 + 1, 'x');
        // The block starts as 'x' bytes, so a count of zero afterwards comes from markers really
        // written. For NCSTRING and UNKNOWN nothing is initialised, and the count must be zero
        // from the type alone.
        EXPECT_EQ(DataValues::initRawData(block.data(), c.type, 20, 3), c.packed);
        EXPECT_EQ(DataValues::nonMissCount(block.data(), c.type, 20, 3), 0);
        // Types that are not packed are left out here because rawDataPtrToSample gives them no
        // sample address, as checked below.
        for (int i = 0; i < 3 && c.packed; ++i) {
            EXPECT_TRUE(
                DataValues::isMissValue(DataValues::rawDataPtrToSample(block.data(), c.type, 20, 3, i), c.type));
        }
        // The spare byte directly follows the array for TEXT, 3 * 20 = 60 bytes. For the narrower
        // types the array ends earlier, FLOAT after 12 bytes for example, so there it only catches
        // a write that assumes the text length.
        EXPECT_EQ(block.back(), 'x') << "wrote beyond the array";
        EXPECT_EQ(DataValues::toDoubleValue(block.data(), c.type, 20), miss);

        // Valid indexes are 0 to 2. Both the index equal to the count and a negative one give null
        // rather than an address outside the block.
        EXPECT_EQ(DataValues::rawDataPtrToSample(block.data(), c.type, 20, 3, 3), nullptr);
        EXPECT_EQ(DataValues::rawDataPtrToSample(block.data(), c.type, 20, 3, -1), nullptr);
        EXPECT_EQ(DataValues::rawDataPtrToSample(block.data(), c.type, 20, 3, 2) != nullptr, c.packed);
        if (c.packed) {
            EXPECT_EQ(DataValues::rawDataPtrToSample(block.data(), c.type, 20, 3, 2), block.data() + 2 * c.byteSize);
        }
    }
    // A type outside the enumeration falls back to the text length passed in, here 9.
    EXPECT_EQ(DataValues::valueByteSize(static_cast<VT>(77), 9), 9);
    // No address at all counts as a missing value, so callers can pass on the null that
    // rawDataPtrToSample returns for a bad index.
    EXPECT_TRUE(DataValues::isMissValue(nullptr, VT::DOUBLE));
}

// Fractions are cut toward zero before the range is checked, so -0.5 is a valid 0 even for
// unsigned types, while -3.9 becomes -3 and is missing there. What does not fit is stored as the
// marker, not wrapped: 40000 as SHORT reads back as missing. A number equal to the marker is
// missing as well, which is why BYTE keeps 254.99 as 254 but loses 255.
TEST(DataValues, DoublesToPackedValuesAndBack)
{
    struct
    {
        VT type;
        double in;
        double out; // read back; -1e10 when the marker was stored
    } cases[] = {
        {VT::SHORT, 3.9, 3},
        {VT::SHORT, -0.5, 0},
        {VT::SHORT, -3.9, -3},
        {VT::SHORT, miss, miss},
        {VT::SHORT, 32767, 32767},
        {VT::SHORT, 40000, miss},
        {VT::SHORT, -32769, miss},
        {VT::SHORT, notANumber, miss},
        {VT::SHORT, -inf, miss},
        {VT::INTEGER, 3.9, 3},
        {VT::INTEGER, -0.5, 0},
        {VT::INTEGER, -3.9, -3},
        {VT::INTEGER, -2147483648.0, -2147483648.0},
        {VT::INTEGER, -2147483646.0, miss},
        {VT::INTEGER, 3e9, miss},
        {VT::INTEGER, inf, miss},
        {VT::INTEGER, miss, miss},
        {VT::SIGNED_BYTE, 3.9, 3},
        {VT::SIGNED_BYTE, -0.5, 0},
        {VT::SIGNED_BYTE, -3.9, -3},
        {VT::SIGNED_BYTE, 127, miss},
        {VT::SIGNED_BYTE, -128, -128},
        {VT::SIGNED_BYTE, 200, miss},
        {VT::UNSIGNED_INTEGER, 3.9, 3},
        {VT::UNSIGNED_INTEGER, -0.5, 0},
        {VT::UNSIGNED_INTEGER, -3.9, miss},
        {VT::UNSIGNED_INTEGER, 4000000000.0, 4000000000.0},
        {VT::UNSIGNED_INTEGER, 4294967295.0, miss},
        {VT::UNSIGNED_INTEGER, 5e9, miss},
        {VT::UNSIGNED_INTEGER, notANumber, miss},
        {VT::UNSIGNED_SHORT, 3.9, 3},
        {VT::UNSIGNED_SHORT, -0.5, 0},
        {VT::UNSIGNED_SHORT, -3.9, miss},
        {VT::UNSIGNED_SHORT, 65534.9, 65534},
        {VT::UNSIGNED_SHORT, 65535, miss},
        {VT::BYTE, 3.9, 3},
        {VT::BYTE, -0.5, 0},
        {VT::BYTE, -3.9, miss},
        {VT::BYTE, 255, miss},
        {VT::BYTE, 254.99, 254},
        {VT::BYTE, 256, miss},
        {VT::FLOAT, 3.9, static_cast<double>(3.9f)},
        {VT::FLOAT, -0.5, -0.5},
        {VT::FLOAT, miss, miss},
        {VT::DOUBLE, 3.9, 3.9},
        {VT::DOUBLE, -3.9, -3.9},
        {VT::DOUBLE, miss, miss},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QEL::enumName(c.type).toStdString() + " " + std::to_string(c.in));
        // Eight bytes hold the widest type here, DOUBLE. The buffer is not initialised, so the
        // ASSERT has to stop the test before anything reads it when storing fails.
        char packed[8];
        double back = 0;
        ASSERT_TRUE(DataValues::rawDataFromDouble(packed, &c.in, c.type, 1));
        ASSERT_TRUE(DataValues::doubleDataFromRaw(&back, packed, c.type, 1));
        EXPECT_EQ(back, c.out);
        // Three more functions must agree with the round trip: the single-value reader, the
        // missing test and the counter. The text length is 0 because it plays no part in numeric
        // types.
        EXPECT_EQ(DataValues::toDoubleValue(packed, c.type, 0), c.out);
        EXPECT_EQ(DataValues::isMissValue(packed, c.type), c.out == miss);
        EXPECT_EQ(DataValues::nonMissCount(packed, c.type, 0, 1), c.out == miss ? 0 : 1);
    }

    // The stored 32-bit marker is not the type minimum.
    int32_t stored = 0;
    DataValues::rawDataFromDouble(reinterpret_cast<char*>(&stored), &miss, VT::INTEGER, 1);
    // The marker is -2147483646, which is 0x80000000 + 2 in two's complement. The type minimum
    // -2147483648 therefore stays usable as data, as its row in the table shows.
    EXPECT_EQ(static_cast<uint32_t>(stored), 0x80000002u);

    // Several values in a row, from an unaligned address.
    const double in[] = {1, miss, -7.6, 12};
    // One leading byte puts the shorts at an odd distance from the start of the block, followed by
    // room for four of 2 bytes each.
    char block[1 + 4 * 2];
    double back[4];
    ASSERT_TRUE(DataValues::rawDataFromDouble(block + 1, in, VT::SHORT, 4));
    ASSERT_TRUE(DataValues::doubleDataFromRaw(back, block + 1, VT::SHORT, 4));
    EXPECT_EQ(std::vector<double>(back, back + 4), (std::vector<double> {1, miss, -7, 12}));
    EXPECT_EQ(DataValues::nonMissCount(block + 1, VT::SHORT, 0, 4), 3);
    // This overload counts plain doubles and must give the same 3 as the count of the packed
    // shorts.
    EXPECT_EQ(DataValues::nonMissCount(back, 4), 3);

    // These types have no numeric form. Both directions return false and leave the packed bytes
    // alone, so a caller has to look at the result before using the output.
    for (VT type : {VT::TEXT, VT::INDEXED_TEXT, VT::NCSTRING, VT::UNKNOWN}) {
        char untouched[8] = "abcdefg";
        EXPECT_FALSE(DataValues::rawDataFromDouble(untouched, in, type, 1));
        EXPECT_FALSE(DataValues::doubleDataFromRaw(back, untouched, type, 1));
        EXPECT_STREQ(untouched, "abcdefg");
    }
}

// Parsing takes the longest numeric beginning after leading white space and ignores the rest: "1e"
// gives 1 because the exponent has no digits. The field size is a hard limit, so "12345678" in 4
// bytes is 1234, and "   9" in 3 bytes is only blanks and thus missing. A number too large for a
// double, 1e999, is missing too.
TEST(DataValues, TextFieldsReadAsNumbersWithinTheirSize)
{
    struct
    {
        const char* bytes;
        int textLength;
        double expected;
    } cases[] = {
        {"  12.5abc", 10, 12.5}, {"abc", 4, miss},  {"", 4, miss},      {"\t-3e2x", 7, -300},
        {"+.5", 4, 0.5},         {"1e", 3, 1},      {"+-1", 4, miss},   {"  ", 3, miss},
        {"12345678", 4, 1234},   {"   9", 3, miss}, {"1e999", 6, miss}, {"7", 0, miss},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The field has exactly textLength bytes and no terminating zero of its own.
        std::vector<char> field(c.bytes, c.bytes + std::min<size_t>(std::strlen(c.bytes), c.textLength));
        // Texts shorter than the field are filled up with zero bytes; longer ones were already cut
        // to the field size above.
        field.resize(c.textLength, 0);
        // A heap block of just the field's size makes a read past its end detectable by a memory
        // checker, which spare capacity in the vector could hide. With length 0 one byte is still
        // allocated, so the missing result comes from the length and not from a null pointer.
        const std::unique_ptr<char[]> exact(new char[std::max(c.textLength, 1)]);
        if (!field.empty())
            std::memcpy(exact.get(), field.data(), field.size());
        EXPECT_EQ(DataValues::toDoubleValue(exact.get(), VT::TEXT, c.textLength), c.expected);
    }
    // Three fields of 4 bytes. The first is missing because its first byte is zero, although an
    // 'x' follows; the second fills its field without a terminating zero and is present; the third
    // is empty. That gives a count of 1.
    const char texts[12] = {0, 'x', 0, 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0};
    EXPECT_EQ(DataValues::nonMissCount(texts, VT::TEXT, 4, 3), 1);
    EXPECT_EQ(DataValues::nonMissCount(texts, VT::TEXT, 4, 0), 0);
    EXPECT_EQ(DataValues::nonMissCount(QStringList({"a", "", "b", " "}), QString()), 3);
    EXPECT_EQ(DataValues::toDoubleValue(nullptr, VT::TEXT, 4), miss);
    const uint32_t index = 7;
    // The stored 7 is a position in a pool of texts, not a measurement, so it must not come out as
    // the number 7.
    EXPECT_EQ(DataValues::toDoubleValue(reinterpret_cast<const char*>(&index), VT::INDEXED_TEXT, 4), miss);
}

TEST(DataValues, AFieldOfManyRecordsReadsAsEachRecordAlone)
{
    // Five 13-byte records with the field at offset 3, so that most values lie unaligned; the values include
    // each type's missing marker and its extremes.
    constexpr int recordSize = 13, offset = 3, count = 5;
    const double values[count] = {0, 1, -1e10, 1e300, -7.5};
    const VT types[] = {VT::FLOAT,          VT::DOUBLE,           VT::BYTE,        VT::SHORT, VT::INTEGER,
                        VT::UNSIGNED_SHORT, VT::UNSIGNED_INTEGER, VT::SIGNED_BYTE, VT::TEXT,  VT::INDEXED_TEXT,
                        VT::UNKNOWN};
    for (const VT type : types) {
        SCOPED_TRACE(QEL::enumName(type).toStdString());
        const int textLength = type == VT::TEXT ? 8 : 0;
        // Filling with 'x' keeps the bytes around the field from looking like zeros or digits. A
        // wrong offset or step then shows up in the result.
        std::vector<char> records(recordSize * count, 'x');
        for (int r = 0; r < count; ++r) {
            char* field = records.data() + r * recordSize + offset;
            if (type == VT::TEXT) {
                char text[32];
                const int n = std::snprintf(text, sizeof text, "%g", values[r]);
                // The text is copied without its terminating zero, so "-7.5" is followed by four
                // 'x' bytes within its 8-byte field and parsing has to stop there.
                std::memcpy(field, text, std::min(n, textLength));
            } else {
                // The result is ignored on purpose: INDEXED_TEXT and UNKNOWN are refused and keep
                // their 'x' bytes, and both readers still have to agree on them.
                DataValues::rawDataFromDouble(field, values + r, type, 1);
            }
        }
        double got[count];
        // The source pointer is the field of the first record, not the start of that record; the
        // function then advances by the full 13 bytes.
        DataValues::doublesFromRecords(got, records.data() + offset, recordSize, type, textLength, count);
        for (int r = 0; r < count; ++r)
            EXPECT_EQ(got[r], DataValues::toDoubleValue(records.data() + r * recordSize + offset, type, textLength))
                << r;
        // Without a source the output is still filled completely, so no value from the call before
        // remains in it.
        DataValues::doublesFromRecords(got, nullptr, recordSize, type, textLength, count);
        for (const double v : got)
            EXPECT_EQ(v, miss);
    }
}

TEST(DataValues, TextForms)
{
    struct
    {
        double value;
        VT type;
        int decimals;
        const char* expected;
    } cases[] = {
        {3.14159, VT::DOUBLE, 2, "3.14"},
        {-5.7, VT::INTEGER, 2, "-5"},
        {2.5, VT::TEXT, 2, ""},
        {1.0, VT::FLOAT, -1, "1.000000"},
        {miss, VT::DOUBLE, 2, ""},
        {1234.4, VT::FLOAT, 0, "1234"},
        {4000000000.0, VT::UNSIGNED_INTEGER, 0, "4000000000"},
        {254.9, VT::BYTE, 3, "254"},
        {-0.5, VT::SHORT, 0, "0"},
        {7, VT::INDEXED_TEXT, 0, ""},
        {7, VT::NCSTRING, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataValues::stringValue(c.value, c.type, c.decimals).toStdString(), c.expected) << c.value;

    // The length becomes part of the type name for TEXT alone; FLOAT with a length of 20 is still
    // plain "FLOAT". A type outside the enumeration gives an empty name.
    struct
    {
        VT type;
        int length;
        const char* expected;
    } names[] = {{VT::TEXT, 20, "TEXT:20"},
                 {VT::FLOAT, 20, "FLOAT"},
                 {VT::UNSIGNED_SHORT, 0, "UNSIGNED_SHORT"},
                 {static_cast<VT>(77), 3, ""}};
    for (const auto& c : names)
        EXPECT_EQ(DataValues::toValueTypeString(c.type, c.length), c.expected);
}

TEST(DataValues, SortingReordersFlagsAndValues)
{
    // order[i] is the old position of the sample that moves to position i: 2, 0, 1 turns 10, 20,
    // 30 into 30, 10, 20.
    const int order[] = {2, 0, 1};
    {
        double values[] = {10, 20, 30};
        char flags[] = {'a', 'b', 'c'};
        ASSERT_TRUE(DataValues::sortRawData(reinterpret_cast<char*>(values), VT::DOUBLE, flags, 3, 8, order));
        EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double> {30, 10, 20}));
        EXPECT_EQ(std::string(flags, 3), "cab");
    }
    {
        char texts[] = "ab\0cd\0ef\0";
        // Flags are optional, and text samples move as whole 3-byte fields including their zeros.
        // The comparison below therefore needs the explicit length of 9.
        ASSERT_TRUE(DataValues::sortRawData(texts, VT::TEXT, nullptr, 3, 3, order));
        EXPECT_EQ(std::string(texts, 9), std::string("ef\0ab\0cd\0", 9));
    }
    {
        char values[] = "xyz";
        char flags[] = {'a', 'b', 'c'};
        // A false result does not mean that nothing changed: for a type without packed values the
        // flags are reordered all the same, and only the values stay.
        EXPECT_FALSE(DataValues::sortRawData(values, VT::NCSTRING, flags, 3, 1, order));
        EXPECT_EQ(std::string(flags, 3), "cab");
        EXPECT_STREQ(values, "xyz");
    }
    // Not a permutation: nothing moves, so no sample is lost.
    for (const auto& bad : {std::vector<int> {0, 0, 1}, std::vector<int> {0, 1, 3}, std::vector<int> {-1, 0, 1}}) {
        short values[] = {1, 2, 3};
        char flags[] = {'a', 'b', 'c'};
        // Each order breaks the rule in its own way: 0, 0, 1 would double the first sample and
        // drop the last, and the others name positions 3 and -1 outside the array. The order is
        // rejected before the flags move, unlike the unsupported type above.
        EXPECT_FALSE(DataValues::sortRawData(reinterpret_cast<char*>(values), VT::SHORT, flags, 3, 2, bad.data()));
        EXPECT_EQ(std::vector<short>(values, values + 3), (std::vector<short> {1, 2, 3}));
        EXPECT_EQ(std::string(flags, 3), "abc");
    }
}

// Two present values become their mean, (20 + 10) / 2 = 15. Their errors combine as the root of
// the sum of squares divided by 1.4: the root of 0.16 + 0.09 is 0.5, giving 0.5 / 1.4. If only one
// error exists, it is kept unchanged.
TEST(DataValues, MergingDuplicates)
{
    const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
    struct
    {
        double newValue;
        bool withError;
        double newError;
        char newFlag;
        double value, error;
        char flag;
        double mergedValue, mergedError;
        char mergedFlag;
        // True in the two rows where the stored value was missing and the new one took its place
        // together with its flag; averaging, or a missing new value, gives false.
        bool result;
    } cases[] = {
        {20, true, 0.4, '4', 10, 0.3, '0', 15, 0.5 / 1.4, '4', false},
        {20, true, 0.4, '0', 10, 0.3, '4', 15, 0.5 / 1.4, '4', false}, // the worse flag wins
        {20, false, 0, '1', 10, 0.3, '1', 15, 0.3, '1', false},
        {20, true, 0.4, '1', 10, miss, '1', 15, 0.4, '1', false},
        {miss, true, 0.4, '8', 10, 0.3, '0', 10, 0.3, '0', false}, // nothing to merge
        {20, true, 0.4, '8', miss, miss, '1', 20, 0.4, '8', true},
        {20, false, 0, '8', miss, 0.3, '1', 20, 0.3, '8', true},
    };
    for (const auto& c : cases) {
        // The merge writes its results into the value, error and flag passed by reference, so each
        // case works on copies of its constant row.
        double value = c.value, error = c.error;
        char flag = c.flag;
        // A null pointer says that the new value has no error. The stored error then stays, even
        // when the value itself is replaced, as in the last row.
        const bool result = DataValues::mergeDataValues(c.newValue, value, c.withError ? &c.newError : nullptr, error,
                                                        c.newFlag, flag, qel);
        EXPECT_EQ(result, c.result) << c.newValue << " into " << c.value;
        EXPECT_DOUBLE_EQ(value, c.mergedValue);
        // The error goes through a square root and a division, so the comparison allows a few
        // units in the last place instead of asking for exact equality.
        EXPECT_DOUBLE_EQ(error, c.mergedError);
        EXPECT_EQ(flag, c.mergedFlag);
    }
    // Flags rank by their generic equivalents, not their own codes: ARGO "9" (missing,
    // generic unknown) does not replace "3" (probably bad, generic questionable).
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    double value = 1, error = miss;
    char flag = '3';
    DataValues::mergeDataValues(2, value, nullptr, error, '9', flag, argo);
    EXPECT_EQ(flag, '3');
}

// A flag of the scheme is the data centre's statement and stays, for present and missing values:
// Argo "4" on a filled value, "9" on a present one; only a character that is no flag is replaced.
TEST(DataValues, FlagValidation)
{
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    const double in[] = {1, miss, 3, 4, miss, miss};
    float values[6];
    DataValues::rawDataFromDouble(reinterpret_cast<char*>(values), in, VT::FLOAT, 6);
    // The fourth and fifth characters are the same 'x' and differ only in their value: the present
    // 4 gets '0', the missing one gets '9'. The result 3 counts the present values, whatever their
    // flags.
    char flags[] = {'1', '4', '9', 'x', 'x', '1'};
    EXPECT_EQ(DataValues::validateQfValues(flags, argo, reinterpret_cast<char*>(values), VT::FLOAT, 0, 6), 3);
    EXPECT_EQ(std::string(flags, 6), "149091");

    // Three text fields of 2 bytes, of which only the first is present. Its '9' and the '1' of the
    // empty second field both stay; only the 'x' is replaced.
    const char texts[] = {'a', 0, 0, 0, 0, 0};
    char textFlags[] = {'9', '1', 'x'};
    DataValues::validateQfValues(textFlags, argo, texts, VT::TEXT, 2, 3);
    EXPECT_EQ(std::string(textFlags, 3), "919");

    // WOCE bottle flags 1 and 5 of missing values, 9 of a present one.
    const QELQualityFlagSet bottle(QELQualityFlagSet::WOCEBOTTLE);
    const double woce[] = {miss, miss, 12.5, miss, 7};
    float packed[5];
    DataValues::rawDataFromDouble(reinterpret_cast<char*>(packed), woce, VT::FLOAT, 5);
    // Under this scheme a present value without a known flag gets '2', where the Argo scheme gave
    // '0', so the default has to come from the scheme and cannot be a fixed character.
    char woceFlags[] = {'1', '5', '9', 'a', 'a'};
    DataValues::validateQfValues(woceFlags, bottle, reinterpret_cast<char*>(packed), VT::FLOAT, 0, 5);
    EXPECT_EQ(std::string(woceFlags, 5), "15992");
}

namespace {
// Declared ahead because the test that calls it stands before its definition; n is the number of
// samples in the window that starts at first.
void checkFlagValidationOfEveryTypeAndCharacter(int first, int n);

// Runs body with the baseline build of the value loops, then with the AVX2 build where the processor has it.
template<typename Body> void inBothBuilds(Body body)
{
    // The choice of build is shared by everything in the process. A failed ASSERT in body returns
    // only from body, so the loop goes on and the old setting is still restored at the end.
    const bool before = vectorBuilds::avx2();
    for (const bool avx2 : {false, true}) {
        vectorBuilds::useAvx2(avx2);
        // The trace asks which build is active instead of printing the one requested, so a failure
        // on a processor without AVX2 is not reported under the wrong name.
        SCOPED_TRACE(vectorBuilds::avx2() ? "AVX2 build" : "baseline build");
        body();
    }
    vectorBuilds::useAvx2(before);
}
} // namespace

// Each pass appends its results to the vectors, so index 0 belongs to the baseline pass and index
// 1 to the AVX2 pass. They are compared with each other only after both have run.
TEST(DataValues, BothBuildsOfTheValueLoopsAgree)
{
    // Every type from doubles (missing, NaN, infinities, out of range, fractions) and back, and the present
    // values counted, over a length that no vector step divides: the two builds give the same bytes.
    std::vector<double> doubles;
    // The factor 1234.567 gives values from about -60000 to 64000, so the narrow types meet many
    // numbers out of range next to ones that fit.
    for (int i = 0; i < 103; ++i)
        doubles.push_back(i % 9 == 0 ? miss : (i - 50) * 1234.567);
    for (double d : {notANumber, inf, -inf, 1e300, -1e300, 4294967295.0, -0.5, 0.0})
        doubles.push_back(d);
    const int n = static_cast<int>(doubles.size());
    for (const VT type : {VT::FLOAT, VT::DOUBLE, VT::BYTE, VT::SHORT, VT::INTEGER, VT::UNSIGNED_SHORT,
                          VT::UNSIGNED_INTEGER, VT::SIGNED_BYTE}) {
        const size_t size = static_cast<size_t>(DataValues::valueByteSize(type, 0));
        std::vector<std::vector<char>> raw;
        std::vector<std::vector<double>> back;
        std::vector<int> present, presentDoubles;
        inBothBuilds([&] {
            raw.emplace_back(size * static_cast<size_t>(n));
            ASSERT_TRUE(DataValues::rawDataFromDouble(raw.back().data(), doubles.data(), type, n));
            back.emplace_back(static_cast<size_t>(n));
            ASSERT_TRUE(DataValues::doubleDataFromRaw(back.back().data(), raw.back().data(), type, n));
            // One value alone, as a meta value is set, gives the bytes it has within the array.
            for (int i = 0; i < n; ++i) {
                // Eight bytes suffice for the widest type; only the first size bytes are compared.
                // Storing one value may take another path through the code than a long array, and
                // the two must not differ.
                char one[8] = {};
                ASSERT_TRUE(DataValues::rawDataFromDouble(one, &doubles[static_cast<size_t>(i)], type, 1));
                EXPECT_EQ(std::memcmp(one, raw.back().data() + static_cast<size_t>(i) * size, size), 0)
                    << static_cast<int>(type) << " " << doubles[static_cast<size_t>(i)];
            }
            present.push_back(DataValues::nonMissCount(raw.back().data(), type, 0, n));
            presentDoubles.push_back(DataValues::nonMissCount(back.back().data(), n));
        });
        ASSERT_EQ(raw.size(), 2u);
        EXPECT_EQ(raw[0], raw[1]) << static_cast<int>(type);
        // Compared as bytes because == on doubles would report a NaN as different from itself and
        // would let 0.0 pass for -0.0.
        EXPECT_EQ(std::memcmp(back[0].data(), back[1].data(), back[0].size() * sizeof(double)), 0)
            << static_cast<int>(type);
        EXPECT_EQ(present[0], present[1]) << static_cast<int>(type);
        EXPECT_EQ(presentDoubles[0], presentDoubles[1]) << static_cast<int>(type);
        // Counting markers in the packed form and counting miss in the doubles read back must give
        // the same number, or a marker was lost on the way.
        EXPECT_EQ(present[0], presentDoubles[0]) << static_cast<int>(type);
    }
}

// Values stored and counted in one pass give the bytes and the count of the two separate calls, in both builds.
// The last double is not the missing value, yet as a FLOAT it is stored as one: the count is of the doubles, and the
// count of what was stored, where asked for too, is that of the packed values.
TEST(DataValues, ValuesStoredAndCountedInOnePass)
{
    std::vector<double> doubles;
    for (int i = 0; i < 101; ++i)
        doubles.push_back(i % 7 == 0 ? miss : (i - 50) * 98.765);
    // Near 1e10 neighbouring floats are 1024 apart, so -10000000001 becomes exactly -1e10 when
    // stored as FLOAT. It counts as present among the doubles but as missing among the stored
    // values.
    for (double d : {notANumber, inf, -1e300, -0.5, -1.0000000001e10})
        doubles.push_back(d);
    const int n = static_cast<int>(doubles.size());
    for (const VT type : {VT::FLOAT, VT::DOUBLE, VT::BYTE, VT::SHORT, VT::INTEGER, VT::UNSIGNED_SHORT,
                          VT::UNSIGNED_INTEGER, VT::SIGNED_BYTE}) {
        // The whole array, and short runs as a small station's samples are, the specials among them.
        const struct
        {
            // The runs cover lengths on both sides of typical vector widths, such as 3, 4, 5 and
            // 31, 32. Starting at n - 1 isolates the last special double, {7, 1} is a single
            // missing value, and {6, 3} has one in the middle.
            int first, length;
        } runs[] = {{0, n},      {0, 10},     {n - 10, 10}, {n - 31, 31}, {n - 32, 32}, {n - 1, 1},
                    {7, 1},      {n - 2, 2},  {n - 3, 3},   {n - 4, 4},   {n - 5, 5},   {n - 9, 9},
                    {n - 11, 11}, {6, 2},     {6, 3}};
        for (const auto& run : runs) {
            const double* in = doubles.data() + run.first;
            const size_t size = static_cast<size_t>(DataValues::valueByteSize(type, 0)) * static_cast<size_t>(run.length);
            inBothBuilds([&] {
                std::vector<char> apart(size), counted(size);
                ASSERT_TRUE(DataValues::rawDataFromDouble(apart.data(), in, type, run.length));
                // Starting at -1, which no count can be, shows that the call really sets the
                // result.
                int present = -1;
                ASSERT_TRUE(DataValues::rawDataFromDouble(counted.data(), in, type, run.length, present));
                EXPECT_EQ(counted, apart) << static_cast<int>(type) << " " << run.first << "+" << run.length;
                // The count refers to the input, not to what fits the type: 987.65 as BYTE is
                // stored as the marker 255 and still counts as present here.
                EXPECT_EQ(present, DataValues::nonMissCount(in, run.length))
                    << static_cast<int>(type) << " " << run.first << "+" << run.length;
                std::vector<char> both(size);
                int presentToo = -1, stored = -1;
                ASSERT_TRUE(DataValues::rawDataFromDouble(both.data(), in, type, run.length, presentToo, stored));
                EXPECT_EQ(both, apart) << static_cast<int>(type) << " " << run.first << "+" << run.length;
                EXPECT_EQ(presentToo, present) << static_cast<int>(type) << " " << run.first << "+" << run.length;
                // This second count is of the packed values, so it can be lower than the first
                // wherever a number did not fit its type.
                EXPECT_EQ(stored, DataValues::nonMissCount(both.data(), type, 0, run.length))
                    << static_cast<int>(type) << " " << run.first << "+" << run.length;
            });
        }
    }
    int present = -1;
    char untouched[8] = {};
    // A refused type still sets its counts to 0, so a caller never goes on with an old number.
    EXPECT_FALSE(DataValues::rawDataFromDouble(untouched, doubles.data(), VT::TEXT, 1, present));
    EXPECT_EQ(present, 0);
    int stored = -1;
    present = -1;
    EXPECT_FALSE(DataValues::rawDataFromDouble(untouched, doubles.data(), VT::TEXT, 1, present, stored));
    EXPECT_EQ(present, 0);
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(untouched[0], 0);
}

namespace {
// The rule, one sample at a time.
char expectedFlag(const QELQualityFlagSet& scheme, char flag, bool missing)
{
    // A negative index means that the character is no flag of the scheme. Only then does it matter
    // whether the value is missing.
    if (scheme.indexOf(flag) >= 0)
        return flag;
    return missing ? scheme.missQfVal() : scheme.defaultQfVal(false);
}
} // namespace

TEST(DataValues, ShortRunsOfOneFlagAgainstTheRule)
{
    // A small station's array set with one flag: every character code as that flag, some values missing, of
    // a floating, an integer and a text type, against the rule sample by sample.
    const int n = 10;
    std::vector<double> doubles(n, 2.5);
    // Samples 2 and 7 are missing, one in each half of the array, so each call below has to return
    // n - 2 = 8 whatever the flag is.
    doubles[2] = doubles[7] = miss;
    const struct
    {
        VT type;
        int textLength;
    } types[] = {{VT::FLOAT, 0}, {VT::DOUBLE, 0}, {VT::SHORT, 0}, {VT::TEXT, 4}};
    for (const auto set : {QELQualityFlagSet::QEL, QELQualityFlagSet::ARGO, QELQualityFlagSet::WOD}) {
        const QELQualityFlagSet scheme(set);
        for (const auto& t : types) {
            const int size = DataValues::valueByteSize(t.type, t.textLength);
            // The zero fill already makes every text field missing, since its first byte is zero;
            // the loop below only has to write a character into the present ones.
            std::vector<char> values(static_cast<size_t>(n * size), 0);
            if (t.type == VT::TEXT) {
                for (int i = 0; i < n; ++i)
                    if (doubles[static_cast<size_t>(i)] != miss)
                        values[static_cast<size_t>(i * size)] = 'a';
            } else {
                ASSERT_TRUE(DataValues::rawDataFromDouble(values.data(), doubles.data(), t.type, n));
            }
            // All 256 codes are cast to char, so where char is signed the upper half arrives as
            // negative values. Code that used the character directly as a table index would fail
            // on them.
            for (int c = 0; c < 256; ++c) {
                std::vector<char> flags(n, static_cast<char>(c));
                std::vector<char> expected(n);
                for (int i = 0; i < n; ++i)
                    expected[static_cast<size_t>(i)] = expectedFlag(scheme, static_cast<char>(c),
                                                                    doubles[static_cast<size_t>(i)] == miss);
                // The value bytes are reused for all 256 characters, as validation is expected to
                // change the flags only.
                EXPECT_EQ(DataValues::validateQfValues(flags.data(), scheme, values.data(), t.type, t.textLength, n),
                          n - 2)
                    << set << " " << static_cast<int>(t.type) << " " << c;
                EXPECT_EQ(flags, expected) << set << " " << static_cast<int>(t.type) << " " << c;
            }
        }
    }
}

TEST(DataValues, FlagValidationOfEveryTypeAndCharacter)
{
    // The whole length, and windows of it as short as a small station's samples: within runs of one flag, across
    // the missing values, over single characters, at the end.
    const struct
    {
        // {36, 10} starts on a missing sample and runs into the missing block from 40 on, {250,
        // 31} crosses from changing characters into a run of '1', and {284, 17} passes from '1' to
        // '4' and ends at the last sample, 284 + 17 = 301.
        int first, length;
    } windows[] = {{0, 301}, {0, 10}, {36, 10}, {280, 10}, {250, 31}, {30, 32}, {45, 1}, {100, 1}, {284, 17}};
    inBothBuilds([&] {
        for (const auto& w : windows) {
            SCOPED_TRACE(std::to_string(w.first) + "+" + std::to_string(w.length));
            checkFlagValidationOfEveryTypeAndCharacter(w.first, w.length);
        }
    });
}

namespace {
void checkFlagValidationOfEveryTypeAndCharacter(int first, int length)
{
    // Against the rule sample by sample: a flag of the scheme stays, an unknown character becomes the default
    // flag of a present value and the missing-value flag of a missing one. Runs of one flag and single
    // flags, every character code, and a length that no vector step divides; the samples from first on.
    const int n = 301;
    std::vector<double> doubles(static_cast<size_t>(n));
    // One sample in eleven is missing, and 40 to 63 are missing without a gap. The present values
    // run from 1 to 100, which fits each numeric type and stays clear of the lowest positive
    // marker, 127 of SIGNED_BYTE.
    for (int i = 0; i < n; ++i)
        doubles[static_cast<size_t>(i)] = (i % 11 == 3 || (i >= 40 && i < 64)) ? miss : 1 + i % 100;
    std::vector<char> flagsIn(static_cast<size_t>(n));
    // Samples 0 to 255 carry each character code once, 256 to 289 form a run of 34 flags '1', and
    // 290 to 300 a run of 11 flags '4'.
    for (int i = 0; i < n; ++i)
        flagsIn[static_cast<size_t>(i)] = static_cast<char>(i < 256 ? i : (i < 290 ? '1' : '4'));
    const VT types[] = {VT::FLOAT,          VT::DOUBLE,           VT::BYTE,        VT::SHORT,
                        VT::INTEGER,        VT::UNSIGNED_SHORT,   VT::UNSIGNED_INTEGER,
                        VT::SIGNED_BYTE,    VT::INDEXED_TEXT,     VT::TEXT};
    for (const auto set : {QELQualityFlagSet::QEL, QELQualityFlagSet::ARGO, QELQualityFlagSet::WOD,
                           QELQualityFlagSet::WOCEBOTTLE}) {
        const QELQualityFlagSet scheme(set);
        for (const VT type : types) {
            const int textLength = type == VT::TEXT ? 3 : 0;
            const int size = DataValues::valueByteSize(type, textLength);
            std::vector<char> values(static_cast<size_t>(n * size), 0);
            if (type == VT::TEXT) {
                for (int i = 0; i < n; ++i)
                    if (doubles[static_cast<size_t>(i)] != miss)
                        values[static_cast<size_t>(i * size)] = 'a';
            } else {
                // Pool indexes are stored as unsigned integers.
                const VT stored = type == VT::INDEXED_TEXT ? VT::UNSIGNED_INTEGER : type;
                ASSERT_TRUE(DataValues::rawDataFromDouble(values.data(), doubles.data(), stored, n));
            }
            std::vector<char> expected = flagsIn;
            // Whether a sample is missing is read from the packed bytes, not from the doubles. A
            // missing double stored as UNSIGNED_INTEGER is 4294967295, whereas missValue for
            // INDEXED_TEXT is 0, so the doubles would be no reliable guide for that type.
            for (int i = 0; i < n; ++i)
                expected[static_cast<size_t>(i)]
                    = expectedFlag(scheme, flagsIn[static_cast<size_t>(i)],
                                   DataValues::isMissValue(values.data() + static_cast<size_t>(i * size), type));
            // The flags outside the window stay as they were.
            std::vector<char> want = flagsIn;
            // Only the window takes the expected flags. Comparing the full array afterwards also
            // reveals a write before or behind the window.
            std::copy(expected.begin() + first, expected.begin() + first + length, want.begin() + first);
            std::vector<char> flags = flagsIn;
            // Flags take one byte per sample and values take size bytes, so the two pointers
            // advance by different amounts to reach the same sample.
            const char* windowValues = values.data() + static_cast<size_t>(first * size);
            const int present
                = DataValues::validateQfValues(flags.data() + first, scheme, windowValues, type, textLength, length);
            EXPECT_EQ(flags, want) << set << " " << static_cast<int>(type);
            EXPECT_EQ(present, DataValues::nonMissCount(windowValues, type, textLength, length))
                << set << " " << static_cast<int>(type);
        }
    }
}
} // namespace
