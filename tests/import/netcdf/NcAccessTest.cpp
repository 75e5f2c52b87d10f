#include "import/netcdf/NcAccess.h"
#include "import/netcdf/RNcVariable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "NcTestFiles.h"

#include <netcdf.h>

#include <cstring>
#include <vector>

namespace {

constexpr double miss = -1e10;

// One variable per netCDF type: a value, the library's default fill ("_"), and a third value.
const char* typesCdl = R"(netcdf types {
dimensions:
    n = 3 ;
variables:
    byte v1(n) ;
    char v2(n) ;
    short v3(n) ;
    int v4(n) ;
    float v5(n) ;
    double v6(n) ;
    ubyte v7(n) ;
    ushort v8(n) ;
    uint v9(n) ;
    int64 v10(n) ;
    uint64 v11(n) ;
    float packed(n) ;
        packed:valid_min = 0.f ;
        packed:text = "  a   b  " ;
        packed:floats = 0.1f, 1e-7f ;
        packed:shorts = -3s, 4s ;
        packed:uints = 4000000000u ;
        packed:int64s = 5LL ;
        packed:_FillValue = -5.f ;
    int nofill(n) ;
// global attributes:
    :Title = "first" ;
    :title = "second" ;
    :count = 1, 2 ;
data:
    v1 = -5, _, 7 ;
    v2 = "ab" ;
    v3 = -300, _, 7 ;
    v4 = -2147483646, _, 7 ;
    v5 = 1.5, _, 7 ;
    v6 = 2.25, _, 7 ;
    v7 = 200, _, 7 ;
    v8 = 60000, _, 7 ;
    v9 = 4000000000, _, 7 ;
    v10 = -9000000000, _, 7 ;
    v11 = 10000000000, _, 7 ;
    packed = -5, 2000, 1 ;
    nofill = 1, 2, 3 ;
}
)";

struct TypesFile : ::testing::Test
{
    void SetUp() override
    {
        path = ncgenFile(dir.path(), "types", typesCdl);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
    }
    void TearDown() override
    {
        if (ncid >= 0)
            nc_close(ncid);
    }
    int varId(const char* name)
    {
        int id = -1;
        EXPECT_EQ(nc_inq_varid(ncid, name, &id), NC_NOERR) << name;
        return id;
    }
    QTemporaryDir dir;
    QString path;
    int ncid = -1;
};

} // namespace

TEST_F(TypesFile, EachTypeReadsItsValuesAndTurnsTheLibraryFillIntoTheMissingValue)
{
    struct Row
    {
        int type;
        int bytes;
        int decimals;
        double first;
        double atFill; // what the library's default fill reads as
        double libraryFill;
    };
    const Row rows[] = {
        {NC_BYTE, 1, 0, -5, miss, NC_FILL_BYTE},
        {NC_CHAR, 1, 0, miss, miss, 0},
        {NC_SHORT, 2, 0, -300, miss, NC_FILL_SHORT},
        {NC_INT, 4, 0, -2147483646, miss, NC_FILL_INT},
        {NC_FLOAT, 4, 2, 1.5, miss, NC_FILL_FLOAT},
        {NC_DOUBLE, 8, 4, 2.25, miss, NC_FILL_DOUBLE},
        {NC_UBYTE, 1, 0, 200, miss, NC_FILL_UBYTE},
        {NC_USHORT, 2, 0, 60000, 65535, NC_FILL_USHORT},
        {NC_UINT, 4, 0, 4000000000.0, 4294967295.0, NC_FILL_UINT},
        {NC_INT64, 8, 0, -9000000000.0, miss, double(NC_FILL_INT64)},
        {NC_UINT64, 8, 0, 10000000000.0, miss, double(NC_FILL_UINT64)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(ncBytesPerValue(row.type), row.bytes);
        EXPECT_EQ(ncDefaultDecimalCount(row.type), row.decimals);
        const int id = varId(QStringLiteral("v%1").arg(row.type).toUtf8().constData());
        for (size_t i = 0; i < 3; ++i) {
            const double expected = i == 0 ? row.first : (i == 1 ? row.atFill : (row.type == NC_CHAR ? miss : 7.0));
            EXPECT_EQ(ncGetValueAt(ncid, id, row.type, &i), expected) << "index " << i;
        }
        // The whole variable as raw bytes, then element by element with the library's fill.
        std::vector<char> raw(size_t(3 * row.bytes));
        ASSERT_EQ(nc_get_var(ncid, id, raw.data()), NC_NOERR);
        const bool neverFill = row.type == NC_USHORT || row.type == NC_UINT;
        const double fill = neverFill ? miss : row.libraryFill;
        EXPECT_EQ(ncDoubleValueFromRaw(0, raw.data(), 3, row.type, fill), row.first);
        EXPECT_EQ(ncDoubleValueFromRaw(1, raw.data(), 3, row.type, fill), row.atFill);
        // Outside the buffer, before it, or without one: the missing value, nothing read.
        EXPECT_EQ(ncDoubleValueFromRaw(3, raw.data(), 3, row.type, fill), miss);
        EXPECT_EQ(ncDoubleValueFromRaw(-1, raw.data(), 3, row.type, fill), miss);
        EXPECT_EQ(ncDoubleValueFromRaw(0, nullptr, 3, row.type, fill), miss);
    }
    EXPECT_EQ(ncBytesPerValue(12), 4);
    EXPECT_EQ(ncDefaultDecimalCount(12), 2);
    const size_t i0 = 0;
    EXPECT_EQ(ncGetValueAt(ncid, varId("v4"), 12, &i0), miss);
    EXPECT_EQ(ncGetValueAt(ncid, 999, NC_INT, &i0), miss);
}

TEST(NcAccess, RawFloatsAndIntegersCompareTheirFillInTheirOwnPrecision)
{
    const float floats[] = {0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    EXPECT_EQ(ncDoubleValueFromRaw(0, floats, 3, NC_FLOAT, 0.1), miss);
    EXPECT_EQ(ncDoubleValueFromRaw(1, floats, 3, NC_FLOAT, 0), miss);
    EXPECT_EQ(ncDoubleValueFromRaw(2, floats, 3, NC_FLOAT, 0), miss);
    // An integer fill is truncated; a fill outside the type's range matches nothing.
    const short shorts[] = {-99, -32768};
    EXPECT_EQ(ncDoubleValueFromRaw(0, shorts, 2, NC_SHORT, -99.7), miss);
    EXPECT_EQ(ncDoubleValueFromRaw(1, shorts, 2, NC_SHORT, -99999), -32768);
}

TEST_F(TypesFile, AttributesReadAsNumbersTextsAndFillValues)
{
    const int id = varId("packed");
    EXPECT_EQ(ncGetAttributeValuesAsStrings(ncid, id, "text"), QStringList{"a b"});
    EXPECT_EQ(ncGetAttributeValuesAsStrings(ncid, id, "floats"), (QStringList{"0.1", "1e-07"}));
    EXPECT_EQ(ncGetAttributeValuesAsStrings(ncid, id, "shorts"), (QStringList{"-3", "4"}));
    EXPECT_EQ(ncGetAttributeValuesAsStrings(ncid, id, "uints"), QStringList{"4000000000"});
    EXPECT_EQ(ncGetAttributeValuesAsStrings(ncid, id, "int64s"), QStringList{"5"});
    EXPECT_TRUE(ncGetAttributeValuesAsStrings(ncid, id, "absent").isEmpty());
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, id, "floats"), "0.1");
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, id, "absent"), QString());

    EXPECT_EQ(ncGetAttributeValue(ncid, id, "shorts"), -3);
    EXPECT_EQ(ncGetAttributeValue(ncid, id, "uints"), 4000000000.0);
    EXPECT_EQ(ncGetAttributeValue(ncid, id, "text"), miss);
    EXPECT_EQ(ncGetAttributeValue(ncid, id, "int64s"), miss);
    EXPECT_EQ(ncGetAttributeValue(ncid, id, "absent"), miss);

    double fill = 0;
    EXPECT_TRUE(ncGetFillValue(ncid, id, fill));
    EXPECT_EQ(fill, -5);
    fill = 0;
    EXPECT_FALSE(ncGetFillValue(ncid, varId("nofill"), fill));
    EXPECT_EQ(fill, miss);
    EXPECT_FALSE(ncGetFillValue(ncid, 999, fill));

    QMap<QString, QString> globals;
    globals.insert("stale", "x");
    EXPECT_EQ(ncLoadGlobalAttributes(ncid, globals), 2);
    EXPECT_EQ(globals.value("title"), "second");
    EXPECT_EQ(globals.value("count"), "1 2");
    EXPECT_FALSE(globals.contains("stale"));
}

TEST_F(TypesFile, ScalingTestsTheRawRangeThenUnpacksAndConverts)
{
    RNcVariable v("packed", {0});
    v.validMin = 0;
    v.scaleFactor = 0.001;
    double values[] = {-5, 2000, miss, 1};
    EXPECT_EQ(ncScaleData(v, 4, values), 2);
    EXPECT_EQ(values[0], miss);
    EXPECT_DOUBLE_EQ(values[1], 2);
    EXPECT_EQ(values[2], miss);
    v.validMin = miss;
    v.validMax = 1000;
    v.scaleFactor = 1;
    v.addOffset = 1;
    v.cnvFactor = 2;
    v.cnvOffset = 3;
    double more[] = {1001, 1};
    EXPECT_EQ(ncScaleData(v, 2, more), 1);
    EXPECT_EQ(more[0], miss);
    EXPECT_EQ(more[1], 7);
    EXPECT_EQ(ncScaleData(v, 0, more), 0);
}

TEST(NcAccess, FormatAttributesGiveTheirOneDigitOfDecimals)
{
    struct Row
    {
        const char* text;
        int decimals;
        const char* cut;
    };
    const Row rows[] = {{"%.2f", 2, "%.2"}, {"F10.3", 3, "F10.3"}, {"I5", -1, "I5"},
                        {"F10.", -1, "F10."}, {"F12.10", 1, "F12.1"}, {"%5.xf", -1, "%5.x"}};
    for (const Row& row : rows) {
        char text[16];
        std::strcpy(text, row.text);
        EXPECT_EQ(ncDecimalCountFromFormatAttribute(text), row.decimals) << row.text;
        EXPECT_STREQ(text, row.cut) << row.text;
    }
}

TEST(NcAccess, FixedLengthTextsAreStrippedCutAndBounded)
{
    char buffer[ncRecordTextLength + 1];
    const char raw[] = "ab      12.500  ";
    EXPECT_STREQ(ncTextValueFromRaw(raw, 8, 0, 2, buffer), "ab");
    EXPECT_STREQ(ncTextValueFromRaw(raw, 8, 1, 2, buffer), "12.5");
    EXPECT_EQ(ncTextValueFromRaw(raw, 8, 2, 2, buffer), nullptr);
    EXPECT_EQ(ncTextValueFromRaw(raw, 8, -1, 2, buffer), nullptr);
    EXPECT_EQ(ncTextValueFromRaw(raw, 0, 0, 2, buffer), nullptr);
    EXPECT_EQ(ncTextValueFromRaw(nullptr, 8, 0, 2, buffer), nullptr);
    const std::string longText(300, 'x');
    EXPECT_EQ(std::strlen(ncTextValueFromRaw(longText.data(), 300, 0, 1, buffer)), size_t(ncRecordTextLength));
}

TEST(NcAccess, KnownDimensionNamesAndLookUps)
{
    EXPECT_EQ(ncKnownDimNames("t"), (QStringList{"skin_time", "date_time", "time"}));
    EXPECT_EQ(ncKnownDimNames("x").size(), 5);
    EXPECT_EQ(ncKnownDimNames("y").first(), "lat");
    EXPECT_EQ(ncKnownDimNames("z").last(), "maxz");
    EXPECT_TRUE(ncKnownDimNames("u").isEmpty());
    QVector<RNcDimension> dims(2);
    ncCopyRecordText(dims[0].name, "time");
    ncCopyRecordText(dims[1].name, "Time");
    EXPECT_EQ(ncDimIndexOf("Time", dims), 1);
    EXPECT_EQ(ncDimIndexOf("TIME", dims), -1);
}

TEST(RNcVariable, LabelsComeFromTheLongNameOfExportNames)
{
    struct Row
    {
        const char* name;
        const char* longName;
        const char* units;
        const char* comment;
        const char* conventions;
        const char* label;
        const char* fullLabel;
        const char* commentLabel;
    };
    const Row rows[] = {
        {"var3", "Temperature", "degC", "", "", "Temperature", "Temperature [degC]", "var3"},
        {"metavar1", "Cruise", "", "c", "", "Cruise", "Cruise", "metavar1 | c"},
        {"TEMP", "Sea temperature", "", "", "Argo", "TEMP", "TEMP", "Sea temperature | Argo"},
        {"Var1", "Long", "m", "", "", "Var1", "Var1 [m]", "Long"},
    };
    for (const Row& row : rows) {
        RNcVariable v(row.name, {});
        ncCopyRecordText(v.longName, row.longName);
        ncCopyRecordText(v.units, row.units);
        ncCopyRecordText(v.comment, row.comment);
        ncCopyRecordText(v.conventions, row.conventions);
        EXPECT_EQ(v.nameLabel(), row.label);
        EXPECT_EQ(v.fullLabel(), row.fullLabel);
        EXPECT_EQ(v.commentLabel(), row.commentLabel);
    }
    RNcVariable fresh(QString(300, 'n'), {4, 5});
    EXPECT_EQ(std::strlen(fresh.name), size_t(ncRecordTextLength));
    EXPECT_EQ(fresh.dimCount, 2);
    EXPECT_EQ(fresh.varId, -1);
    EXPECT_EQ(fresh.fillValue, miss);
    EXPECT_EQ(fresh.scaleFactor, 1);
    EXPECT_EQ(fresh.refTime.year, 0);
}

TEST(RNcVariable, DimensionsCompareWithTextsMatchingOverTheirStringDimension)
{
    RNcVariable levels("v", {0, 1});
    RNcVariable text("t", {0, 1, 2});
    text.ncType = NC_CHAR;
    RNcVariable station("s", {0});
    station.ncType = NC_FLOAT;
    RNcVariable swapped("w", {1, 0});
    swapped.ncType = NC_FLOAT;
    EXPECT_FALSE(levels.compareDimensions(text));
    EXPECT_TRUE(levels.compareDimensions(station));
    EXPECT_TRUE(levels.compareDimensions(swapped));
    EXPECT_FALSE(levels.compareDimensions(levels));
}
