/*
 * Checks the export of station data to netCDF, from the naming of variables to files that are read
 * back. A collection variable is turned into a group of records, one for the values and optional
 * ones for flags, errors and info strings. Each record is defined in the dataset, gets its
 * attributes, and after define mode ends writes its part of a station. The tests first look at
 * names, types, records and attribute texts alone, then write whole files and read them with the
 * netCDF library and as a netCDF-backed collection.
 */
#include "import/netcdf/RNcVariableEx.h"

#include "collection/PNetCdfCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "import/netcdf/NcAccess.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "NcTestFiles.h"
#include "NetCdfEmulation.h"
#include "TestCollections.h"

#include <netcdf.h>

#include <memory>
#include <vector>

namespace {

using V = QELVariable;
constexpr double miss = -1e10;

// Station meta variables and three data variables: depth, temperature and a text.
struct Collection
{
    // The comma expression hands the storage to the handle before the station is built on it. This
    // relies on the order of the members: handle, then fake, then station.
    Collection()
        : fake(new testcoll::FakeStorage(testcoll::stationMetaVars(), {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                                       {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                                       {"Note", "", V::BASIC, 0, V::TEXT, 12}})),
          station((handle.setCollection(fake), &handle), 16)
    {
        // Five samples with one of each special case: the second temperature is missing, the third
        // note is empty, and "béta" needs 5 bytes in UTF-8 for its 4 characters. The flags hold
        // one character per sample.
        testcoll::StoredStation s;
        s.meta = {{V::METALONGITUDE, 12.5}, {V::METALATITUDE, -33.25}};
        s.sampleCount = 5;
        s.data[0].values = {0, 10, 20, 30, 40};
        s.data[1].values = {4.5, miss, 3.25, 3, 2.5};
        s.data[1].flags = "01234";
        s.data[1].errors = {0.1, 0.2, 0.3, 0.4, 0.5};
        s.data[2].texts = {"a", "béta", "", "d", "e"};
        fake->stored.push_back(s);
    }
    V* meta(V::VarType type) const { return fake->meta(type); }
    V* data(int id) const { return handle.dataVar(id); }
    QELCollection handle;
    testcoll::FakeStorage* fake;
    QELStation station;
};

// Owns the records, which ncVarsFromQelVar() hands out as raw pointers. A copy would delete them
// twice, so it is built in place and not passed by value.
struct Records
{
    ~Records() { qDeleteAll(list); }
    QList<RNcVariableEx*> list;
};

} // namespace

// Longitude and latitude have fixed names and leave the counter alone. The other meta variables
// and the data variables share one counter, so after metavar1 the first data variable is var2, and
// four counted names leave it at 4.
TEST(NcExport, NamesCountOnlyOrdinaryVariables)
{
    Collection c;
    int counter = 0;
    QStringList names;
    for (V* v : {c.meta(V::METACRUISE), c.meta(V::METALONGITUDE), c.meta(V::METALATITUDE), c.data(0), c.data(1),
                 c.data(2)})
        names << ncVarNameForQelVar(v, counter);
    EXPECT_EQ(names, (QStringList{"metavar1", "longitude", "latitude", "var2", "var3", "var4"}));
    EXPECT_EQ(counter, 4);

    struct Row
    {
        int valueType;
        int ncType;
    };
    // Value types without a netCDF type of their own, here 9, NCSTRING and UNKNOWN, fall back to
    // NC_INT.
    const Row rows[] = {{V::FLOAT, NC_FLOAT},       {V::DOUBLE, NC_DOUBLE},   {V::BYTE, NC_UBYTE},
                        {V::SHORT, NC_SHORT},       {V::INTEGER, NC_INT},     {V::UNSIGNED_SHORT, NC_USHORT},
                        {V::UNSIGNED_INTEGER, NC_UINT}, {V::SIGNED_BYTE, NC_BYTE}, {V::TEXT, NC_CHAR},
                        {V::INDEXED_TEXT, NC_CHAR}, {9, NC_INT},              {V::NCSTRING, NC_INT},
                        {V::UNKNOWN, NC_INT}};
    for (const Row& r : rows)
        EXPECT_EQ(ncTypeFromValueType(r.valueType), r.ncType) << r.valueType;

    // STRING80 stands before STRING8 on purpose: a search by prefix would return index 0 for
    // length 8, where the whole name must match.
    QVector<RNcDimension> dims(3);
    ncCopyRecordText(dims[0].name, "STRING80");
    ncCopyRecordText(dims[1].name, "STRING8");
    ncCopyRecordText(dims[2].name, "samples");
    EXPECT_EQ(ncDimIndexOfStringDim(8, dims), 1);
    EXPECT_EQ(ncDimIndexOfStringDim(80, dims), 0);
    EXPECT_EQ(ncDimIndexOfStringDim(21, dims), -1);
}

TEST(NcExport, RecordsDescribeTheValuesAndTheirCompanions)
{
    Collection c;
    // After the name and variable come the text length (0 for numbers), the dimensions, the
    // station and sample dimension ids, the switches for flags, errors and info, and the length
    // and dimension id of the info strings.
    Records numeric{ncVarsFromQelVar("x", c.data(1), 0, {0, 1}, 0, 1, true, true, true, 40, 3)};
    ASSERT_EQ(numeric.list.size(), 4);
    struct Row
    {
        const char* name;
        int kind;
        int ncType;
        QVector<int> dims;
        const char* longName;
        const char* units;
    };
    // The companions take over the dimensions of the values, and the info strings add their string
    // dimension 3 at the end. Only the error keeps the units of the variable, being a quantity of
    // the same kind.
    const Row rows[] = {{"x", 0, NC_FLOAT, {0, 1}, "Temperature", "degC"},
                        {"x_qc", 1, NC_BYTE, {0, 1}, "Quality flag of Temperature", ""},
                        {"x_err", 2, NC_FLOAT, {0, 1}, "Error of Temperature", "degC"},
                        {"x_info", 3, NC_CHAR, {0, 1, 3}, "Info string of Temperature", ""}};
    for (int i = 0; i < 4; ++i) {
        const RNcVariableEx* r = numeric.list[i];
        EXPECT_STREQ(r->name, rows[i].name);
        EXPECT_EQ(r->kind, rows[i].kind);
        EXPECT_EQ(r->ncType, rows[i].ncType);
        EXPECT_EQ(QVector<int>(r->dimIds, r->dimIds + r->dimCount), rows[i].dims) << rows[i].name;
        EXPECT_STREQ(r->longName, rows[i].longName);
        EXPECT_STREQ(r->units, rows[i].units);
        EXPECT_EQ(r->qelVar, c.data(1));
    }
    // The value record names its companions in the order in which they follow it in the list,
    // separated by blanks.
    EXPECT_STREQ(numeric.list[0]->ancillaryVariables, "x_qc x_err x_info");
    EXPECT_EQ(numeric.list[3]->stringLength, 40);

    // A text over the station and its string dimension: the flags over the station only.
    Records text{ncVarsFromQelVar("metavar1", c.meta(V::METACRUISE), 21, {0, 2}, 0, 1, true, false, false, 0, -1)};
    ASSERT_EQ(text.list.size(), 2);
    EXPECT_EQ(text.list[1]->dimCount, 1);
    EXPECT_EQ(text.list[1]->dimIds[0], 0);
    EXPECT_EQ(text.list[0]->stringLength, 21);
    // Only companions that were asked for are named, so the attribute does not point to variables
    // that are never defined.
    EXPECT_STREQ(text.list[0]->ancillaryVariables, "metavar1_qc");
}

// Texts of the attributes are plain: label markup as the characters it draws, units as a units
// parser reads them, and no units at all where the label names none.
TEST(NcExport, AttributeTextsArePlainAndUnitsNameSomething)
{
    // A mark such as ~^ or ~_ applies to the next character only, which is why ~^1~^8O gives 18O
    // with a plain O. Between ~$ and ~# Latin letters stand for Greek ones, so Q becomes a capital
    // theta. HTML character references are resolved as well.
    const struct
    {
        const char* label;
        const char* text;
    } names[] = {
        {"Absolute Salinity S~_A", "Absolute Salinity SA"},
        {"Conservative Temperature ~$Q~#", "Conservative Temperature \u0398"},
        {"Potential Density Anomaly ~$s~#~_0", "Potential Density Anomaly \u03c30"},
        {"~$d~#~^1~^8O", "\u03b418O"},
        {"Salinity &#8240;", "Salinity \u2030"},
        {"Temperature", "Temperature"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ncAttributeText(QString::fromUtf8(n.label)).toStdString(), n.text) << n.label;

    // The micro sign is written as the letter u, and labels of dimensionless quantities become
    // "1". An empty label and a placeholder such as "?" both give an empty text, so only the flag
    // tells them apart: the empty label counts as named, the placeholder does not.
    const struct
    {
        const char* label;
        const char* units;
        bool named;
    } units[] = {
        {"~$m~#mol kg~^-~^1", "umol kg-1", true}, {"psu", "1", true},  {"dimensionless", "1", true},
        {"ntu", "ntu", true},                      {"count", "count", true}, {"", "", true},
        {"?", "", false},                          {" ? ", "", false},  {"-", "", false},
        {"unknown", "", false},                    {"n/a", "", false},
    };
    for (const auto& u : units) {
        // Starts as the opposite of the expected result, so the check fails if the function leaves
        // it untouched.
        bool named = !u.named;
        EXPECT_EQ(ncUnitsText(QString::fromUtf8(u.label), &named).toStdString(), u.units) << u.label;
        EXPECT_EQ(named, u.named) << u.label;
    }
}

TEST(NcExport, AFileWrittenThroughTheWritersReadsBackItsValuesFlagsAndTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export.nc");
    Collection c;
    // The station is loaded first and then changed in memory. The cruise name and the info strings
    // are not in the fake storage, so the file can only get them from the station itself.
    ASSERT_EQ(c.station.readData(0), QEL::NoErr);
    ASSERT_EQ(c.station.setMetaValue(V::METACRUISE, QString::fromUtf8("Überfahrt Ω"), '1'), QEL::NoErr);
    ASSERT_EQ(c.station.setInfoStringValues(c.data(1), 5, {"", QString::fromUtf8("géo"), "", "", ""}), QEL::NoErr);

    int ncid = -1;
    ASSERT_EQ(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &ncid), NC_NOERR);
    int station = -1, samples = -1, s21 = -1, s12 = -1, s8 = -1;
    ASSERT_EQ(nc_def_dim(ncid, "N_STATIONS", 1, &station), NC_NOERR);
    // Twelve slots for five samples leave seven at the end, which shows what the writers put where
    // the station has no data.
    ASSERT_EQ(nc_def_dim(ncid, "N_SAMPLES", 12, &samples), NC_NOERR);
    ASSERT_EQ(nc_def_dim(ncid, "STRING21", 21, &s21), NC_NOERR);
    ASSERT_EQ(nc_def_dim(ncid, "STRING12", 12, &s12), NC_NOERR);
    ASSERT_EQ(nc_def_dim(ncid, "STRING8", 8, &s8), NC_NOERR);
    int counter = 0;
    Records records;
    // Adding a variable also draws its name from the counter, so the order of the calls below
    // decides the names: metavar1, longitude, var2 for the temperature and var3 for the notes.
    auto add = [&](V* v, int stringLength, QVector<int> dims, bool qc, bool err, bool info) {
        records.list += ncVarsFromQelVar(ncVarNameForQelVar(v, counter), v, stringLength, dims, station, samples, qc,
                                         err, info, 8, s8);
    };
    add(c.meta(V::METACRUISE), 21, {station, s21}, true, false, false);
    add(c.meta(V::METALONGITUDE), 0, {station}, true, false, false);
    add(c.data(1), 0, {station, samples}, true, true, true);
    add(c.data(2), 12, {station, samples, s12}, false, false, false);
    for (RNcVariableEx* r : records.list) {
        // The id returned by the library is stored in the record, where the attribute and data
        // calls find it. This loop has to come before nc_enddef(), and the _FillValue must be set
        // before any data is written.
        ASSERT_EQ(nc_def_var(ncid, r->name, r->ncType, r->dimCount, r->dimIds, &r->varId), NC_NOERR) << r->name;
        EXPECT_EQ(ncSetStandardAttributes(ncid, *r, r->qelVar), 0) << r->name;
    }
    // Variable id -1 is NC_GLOBAL, so both calls write attributes of the dataset. They go through
    // different overloads, one for numbers with a type and one for text.
    EXPECT_EQ(ncSetAttributeValue(ncid, -1, NC_INT, "answer", 42), NC_NOERR);
    EXPECT_EQ(ncSetAttributeValue(ncid, -1, "title", QString::fromUtf8("Überblick")), NC_NOERR);
    ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
    int failed = 0;
    // The result counts the station's own values, 1 for a meta variable and 5 for a data variable,
    // and not the padded slots. The 12 is the length of the sample dimension, up to which the rest
    // is filled.
    for (const RNcVariableEx* r : records.list)
        EXPECT_EQ(r->writeData(ncid, 0, &c.station, false, 12, &failed), r->qelVar->isMetaVar() ? 1 : 5) << r->name;
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(nc_close(ncid), NC_NOERR);

    // An outside tool has to be able to read the file too, so that writer and reader cannot just
    // agree on the same mistake.
    ASSERT_FALSE(ncdumpText({path}).isEmpty());
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
    auto id = [ncid](const char* name) {
        int v = -1;
        EXPECT_EQ(nc_inq_varid(ncid, name, &v), NC_NOERR) << name;
        return v;
    };
    float temps[12];
    ASSERT_EQ(nc_get_var_float(ncid, id("var2"), temps), NC_NOERR);
    // Slot 2 is the sample that is missing in the station, slots 6 to 12 lie past its last sample;
    // both hold the same missing value.
    const float expected[12] = {4.5f, -1e10f, 3.25f, 3, 2.5f, -1e10f, -1e10f, -1e10f, -1e10f, -1e10f, -1e10f, -1e10f};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(temps[i], expected[i]) << "slot " << i + 1;
    signed char flags[12];
    ASSERT_EQ(nc_get_var_schar(ncid, id("var2_qc"), flags), NC_NOERR);
    const char missFlag = c.data(1)->qfSet().missQfVal();
    // The flags are stored as character codes in a byte variable, so '0' is not the number 0. The
    // seven unused slots hold the missing flag of the variable's own flag set.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(flags), 12), QByteArray("01234") + QByteArray(7, missFlag));
    float errors[12];
    ASSERT_EQ(nc_get_var_float(ncid, id("var2_err"), errors), NC_NOERR);
    EXPECT_FLOAT_EQ(errors[4], 0.5f);
    EXPECT_EQ(errors[5], -1e10f);
    double lon = 0;
    ASSERT_EQ(nc_get_var_double(ncid, id("longitude"), &lon), NC_NOERR);
    EXPECT_EQ(lon, 12.5);

    // One byte more than the dimension, set to zero, because nc_get_var_text() adds no terminator.
    // The name takes 13 bytes for its 11 characters, since Ü and Ω need two each.
    char cruise[22] = {};
    ASSERT_EQ(nc_get_var_text(ncid, id("metavar1"), cruise), NC_NOERR);
    EXPECT_EQ(QString::fromUtf8(cruise), QString::fromUtf8("Überfahrt Ω"));
    char info[12 * 8 + 1] = {};
    ASSERT_EQ(nc_get_var_text(ncid, id("var2_info"), info), NC_NOERR);
    // Each sample has 8 bytes in one flat block, so the second starts at byte 8. Converting with a
    // length keeps the zero padding, which has to be removed before the comparison.
    EXPECT_EQ(QString::fromUtf8(info + 8, 8).remove(QChar('\0')), QString::fromUtf8("géo"));
    char notes[12 * 12 + 1] = {};
    ASSERT_EQ(nc_get_var_text(ncid, id("var3"), notes), NC_NOERR);
    EXPECT_EQ(QString::fromUtf8(notes + 12, 12).remove(QChar('\0')), QString::fromUtf8("béta"));

    // Standard attributes as the readers of such files expect them.
    const int temp = id("var2");
    // The 3 in both formats is the number of decimals given for Temperature in the collection.
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, temp, "C_format"), "%.3f");
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, temp, "FORTRAN_format"), "F12.3");
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, temp, "ancillary_variables"), "var2_qc var2_err var2_info");
    // An exact comparison works although the attribute belongs to a float variable: 1e10 is
    // 9765625 * 2^10, and that factor fits into the 24 bits of a float.
    EXPECT_EQ(ncGetAttributeValue(ncid, temp, "_FillValue"), -1e10);
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, id("longitude"), "standard_name"),
              "longitude");
    const int qc = id("var2_qc");
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, qc, "standard_name"), "status_flag");
    EXPECT_EQ(ncGetAttributeValue(ncid, qc, "_FillValue"), double(missFlag));
    // The attribute lists each value of the flag set, not only those that occur in the data.
    EXPECT_EQ(ncGetAttributeValuesAsStrings(ncid, qc, "flag_values").size(),
              int(c.data(1)->qfSet().valuesAsDouble().size()));
    // Flags have no units and errors no standard name; the attribute is left out instead of being
    // written empty.
    EXPECT_TRUE(ncGetAttributeValuesAsStrings(ncid, qc, "units").isEmpty());
    EXPECT_TRUE(ncGetAttributeValuesAsStrings(ncid, id("var2_err"), "standard_name").isEmpty());
    EXPECT_EQ(ncGetFirstAttributeValueAsString(ncid, NC_GLOBAL, "title"), QString::fromUtf8("Überblick"));
    EXPECT_EQ(ncGetAttributeValue(ncid, NC_GLOBAL, "answer"), 42);

    // Writes into a dataset open for reading only, and a text longer than its dimension, count as failed:
    // each record writes a station's part at once.
    failed = 0;
    for (const RNcVariableEx* r : records.list)
        r->writeData(ncid, 0, &c.station, false, 12, &failed);
    // Nine in all: two for the cruise, two for the longitude, four for the temperature and one for
    // the notes. A record counts once, however many samples it holds.
    EXPECT_EQ(failed, int(records.list.size()));
    EXPECT_GT(ncSetStandardAttributes(ncid, *records.list[0], records.list[0]->qelVar), 0);
    nc_close(ncid);

    // The notes were added last. With the length cut to 4, "béta" no longer fits because it takes
    // 5 bytes, although it has just 4 characters; the other notes do. One failure is counted, and
    // the result still covers all 5 samples.
    RNcVariableEx* noteRecord = records.list.last();
    noteRecord->stringLength = 4;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_WRITE, &ncid), NC_NOERR);
    failed = 0;
    EXPECT_EQ(noteRecord->writeData(ncid, 0, &c.station, false, 12, &failed), 5);
    EXPECT_EQ(failed, 1);
    nc_close(ncid);
}

// What the export writes opens again as a netCDF-backed collection with the same values, flags,
// errors and UTF-8 texts.
TEST(NcExport, AnExportedFileOpensAsACollectionWithItsValuesFlagsAndTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export.nc");
    Collection c;
    ASSERT_EQ(c.station.readData(0), QEL::NoErr);
    ASSERT_EQ(c.station.setMetaValue(V::METACRUISE, QString::fromUtf8("Überfahrt Ω"), '1'), QEL::NoErr);
    {
        int ncid = -1;
        ASSERT_EQ(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &ncid), NC_NOERR);
        int station = -1, samples = -1, s21 = -1, s12 = -1, s8 = -1;
        ASSERT_EQ(nc_def_dim(ncid, "N_STATIONS", 1, &station), NC_NOERR);
        // The dimension has exactly the length of the station here, so no slots are padded and the
        // sample count read back must be 5.
        ASSERT_EQ(nc_def_dim(ncid, "N_SAMPLES", 5, &samples), NC_NOERR);
        ASSERT_EQ(nc_def_dim(ncid, "STRING21", 21, &s21), NC_NOERR);
        ASSERT_EQ(nc_def_dim(ncid, "STRING12", 12, &s12), NC_NOERR);
        ASSERT_EQ(nc_def_dim(ncid, "STRING8", 8, &s8), NC_NOERR);
        int counter = 0;
        Records records;
        auto add = [&](V* v, int stringLength, QVector<int> dims, bool qc, bool err) {
            records.list += ncVarsFromQelVar(ncVarNameForQelVar(v, counter), v, stringLength, dims, station, samples,
                                             qc, err, false, 8, s8);
        };
        add(c.meta(V::METACRUISE), 21, {station, s21}, false, false);
        add(c.meta(V::METALONGITUDE), 0, {station}, false, false);
        add(c.meta(V::METALATITUDE), 0, {station}, false, false);
        add(c.data(0), 0, {station, samples}, false, false);
        add(c.data(1), 0, {station, samples}, true, true);
        add(c.data(2), 12, {station, samples, s12}, false, false);
        for (RNcVariableEx* r : records.list) {
            ASSERT_EQ(nc_def_var(ncid, r->name, r->ncType, r->dimCount, r->dimIds, &r->varId), NC_NOERR) << r->name;
            ASSERT_EQ(ncSetStandardAttributes(ncid, *r, r->qelVar), 0) << r->name;
        }
        ASSERT_EQ(nc_enddef(ncid), NC_NOERR);
        int failed = 0;
        for (const RNcVariableEx* r : records.list)
            r->writeData(ncid, 0, &c.station, false, 5, &failed);
        ASSERT_EQ(failed, 0);
        ASSERT_EQ(nc_close(ncid), NC_NOERR);
    }

    // Declared before the handle and therefore destroyed after it, so the description outlives the
    // collection that was given a pointer to it.
    std::unique_ptr<QELCollectionInfo> description = netCdfSourceDescription();
    std::unique_ptr<RNetCdfFileReader> reader = emulatedNetCdfReader(path, "var1", description.get(), "N_SAMPLES");
    ASSERT_TRUE(reader);
    QELCollection handle;
    auto* storage = new PNetCdfCollection(path, dir.path() + "/");
    handle.setCollection(storage);
    ASSERT_EQ(handle.open(QEL::ReadOnly), QEL::CollReadOnly);
    // The reader is released only after setFileReader() has succeeded. If the assertion fails, the
    // test returns early and the unique_ptr still deletes the reader.
    ASSERT_TRUE(storage->setFileReader(reader.get(), description.get()));
    reader.release();
    ASSERT_EQ(handle.stationCount(), 1);

    QELStation back(&handle, 16);
    ASSERT_EQ(back.readData(0), QEL::NoErr);
    ASSERT_EQ(back.sampleCount(), 5);
    EXPECT_EQ(back.metaLongitude(), 12.5);
    EXPECT_EQ(back.metaLatitude(), -33.25);
    EXPECT_EQ(back.metaStringValue(V::METACRUISE), QString::fromUtf8("Überfahrt Ω"));
    // Looks variables up by label, so the test does not depend on the ids they get in the opened
    // collection. A null result is caught by the assertion that follows the three lookups.
    const auto named = [&handle](const char* label) -> const V* {
        for (int i = 0; i < handle.dataVarCount(); ++i)
            if (handle.dataVar(i)->nameLabel() == QLatin1String(label))
                return handle.dataVar(i);
        return nullptr;
    };
    const V* depth = named("Depth");
    const V* temperature = named("Temperature");
    const V* note = named("Note");
    ASSERT_TRUE(depth && temperature && note);
    const double* depths = back.data(depth, false);
    const double* temps = back.data(temperature, false);
    ASSERT_TRUE(depths && temps);
    const double expectedTemps[5] = {4.5, miss, 3.25, 3, 2.5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(depths[i], 10.0 * i) << "sample " << i;
        // The values went through a float variable, so the expected ones are narrowed in the same
        // way before the comparison.
        EXPECT_EQ(temps[i], double(float(expectedTemps[i]))) << "sample " << i;
    }
    const char* flags = back.qfData(temperature);
    ASSERT_TRUE(flags);
    EXPECT_EQ(QByteArray(flags, 5), QByteArray("01234"));
    // The file's error variable is found by its name.
    EXPECT_TRUE(handle.collection()->varsWithErrorValues(nullptr, 0).testBit(temperature->varID()));
    const double* errors = back.errorData(temperature);
    ASSERT_TRUE(errors);
    EXPECT_FLOAT_EQ(float(errors[4]), 0.5f);
    const QStringList notes = {"a", QString::fromUtf8("béta"), "", "d", "e"};
    // The empty third note must come back as an empty text, and "béta" with its two-byte character
    // intact.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.stringValue(note, i), notes[i]) << "sample " << i;
}
