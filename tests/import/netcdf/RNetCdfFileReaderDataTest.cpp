#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/QELSampleFilter.h"
#include "collection/RNcHyperSlab.h"
#include "import/netcdf/RNcCache.h"
#include "util/QEL.h"
#include "util/VectorBuilds.h"

#include "NcTestFiles.h"

#include <QBitArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <netcdf.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr double miss = -1e10;

// Five stations of twenty levels, with one variable per edge case of the reads.
const QByteArray engineCdl = R"(netcdf engine {
dimensions:
	station = 5 ;
	level = 20 ;
	x = 3 ;
	y = 5 ;
	len = 4 ;
variables:
	float st(station) ;
	double seq(level) ;
	double lon2(x, y) ;
	short raw(station) ;
	byte tflag(station) ;
		tflag:_FillValue = 9b ;
	float tdata(station) ;
		tdata:_FillValue = 9.f ;
	byte tmiss(station) ;
		tmiss:missing_value = 9b ;
	float fnan(station) ;
	char c(station) ;
	char name(station, len) ;
	float allmiss(station) ;
	float temp(station, level) ;
	byte temp_qc(station, level) ;
	float other(station, level) ;
data:
	st = 1.5, _, 3, 4, 5 ;
	seq = 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190 ;
	lon2 = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 ;
	raw = -32767, -32768, 5, 7, 9 ;
	tflag = 9, 1, 2, 3, 4 ;
	tdata = 9, 1, 2, 3, 4 ;
	tmiss = 9, 1, 2, 3, 4 ;
	fnan = NaNf, 1, Infinityf, 3, 4 ;
	c = "A\000BCD" ;
	name = "ab", "cdef", "g", "h", "i" ;
	allmiss = _, _, _, _, _ ;
)";

// temp(s, l) = 100 s + l; its flags 1 but 4 on levels 1, 5, 9, ...; other(s, l) = l but 12 on station 2
// and missing on station 3.
QByteArray engineData()
{
    QByteArray temp = "\ttemp = ", qc = "\ttemp_qc = ", other = "\tother = ";
    for (int s = 0; s < 5; ++s)
        for (int l = 0; l < 20; ++l) {
            const QByteArray sep = (s == 4 && l == 19) ? " ;\n" : ", ";
            temp += QByteArray::number(100 * s + l) + sep;
            qc += QByteArray(l % 4 == 1 ? "4" : "1") + sep;
            other += (s == 3 ? QByteArray("_") : QByteArray::number(s == 2 ? 12 : l % 10)) + sep;
        }
    return engineCdl + temp + qc + other + "}\n";
}

struct Engine
{
    QTemporaryDir dir;
    std::unique_ptr<RNetCdfFileReader> reader;

    explicit Engine(bool remote = false)
    {
        const QString path = ncgenFile(dir.path(), "engine", engineData());
        reader = std::make_unique<RNetCdfFileReader>(nullptr, path, QString(), QString(), remote);
        bool confirmed = false;
        EXPECT_TRUE(reader->analyzeImportFile(nullptr, true, false, false, confirmed));
    }
    int var(const char* name) const { return reader->ncVarIDFromName(QString::fromLatin1(name)); }
    RNcDimension& dim(const char* name) { return reader->dimensions[reader->dimIndexOf(QString::fromLatin1(name))]; }
};

RNcHyperSlab request(std::initializer_list<size_t> start, std::initializer_list<size_t> count,
                     std::initializer_list<ptrdiff_t> stride = {})
{
    RNcHyperSlab slab;
    std::memset(&slab, 0, sizeof slab);
    int k = 0;
    for (size_t s : start)
        slab.start[k++] = s;
    k = 0;
    uint64_t n = 1;
    for (size_t c : count) {
        slab.count[k] = c;
        slab.stride[k++] = 1;
        n *= c;
    }
    k = 0;
    for (ptrdiff_t s : stride)
        slab.stride[k++] = s;
    slab.valueCount = n;
    return slab;
}

} // namespace

TEST(RNetCdfFileReaderData, RequestReadsConvertLikeTheFile)
{
    Engine e;
    RNetCdfFileReader& r = *e.reader;
    // The flag variable of tdata keeps its fill value; the data variable does not.
    r.variables[size_t(e.var("tflag"))]->parentVarIndex = e.var("tdata");
    struct Case
    {
        const char* what;
        const char* var;
        RNcHyperSlab slab;
        int n;
        std::vector<double> expected;
        int result;
    } cases[] = {
        {"station value over 20 samples", "st", request({0}, {1}), 20, std::vector<double>(20, 1.5), 20},
        {"missing station value", "st", request({1}, {1}), 3, {miss, miss, miss}, 0},
        {"short default fill missing, -32768 kept", "raw", request({0}, {2}), 2, {miss, -32768}, 1},
        {"flag fill kept", "tflag", request({0}, {2}), 2, {9, 1}, 2},
        {"data fill missing", "tdata", request({0}, {2}), 2, {miss, 1}, 1},
        {"missing value missing for all", "tmiss", request({0}, {2}), 2, {miss, 1}, 1},
        {"NaN and infinity missing", "fnan", request({0}, {4}), 4, {miss, 1, miss, 3}, 2},
        {"single character as its code", "c", request({0}, {3}), 3, {65, miss, 66}, 2},
        {"no values asked", "st", request({0}, {1}), 0, {}, 0},
        {"request selects nothing", "temp", request({0, 0}, {1, 0}), 2, {miss, miss}, 0},
        {"fewer values than asked", "temp", request({1, 0}, {1, 2}), 3, {100, 101, miss}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RNcHyperSlab slab = c.slab;
        std::vector<double> out(c.expected.size(), -7);
        EXPECT_EQ(r.getData(e.var(c.var), slab, c.n, out.data()), c.result);
        EXPECT_EQ(out, c.expected);
    }
    // A multi-character text is no number.
    RNcHyperSlab text = request({0, 0}, {1, 4});
    double untouched = -7;
    EXPECT_EQ(r.getData(e.var("name"), text, 1, &untouched), 0);
    EXPECT_EQ(untouched, -7);
}

TEST(RNetCdfFileReaderData, PreloadedValuesAreServedFromMemory)
{
    Engine e;
    RNetCdfFileReader& r = *e.reader;
    r.lonVarID = e.var("lon2");
    ASSERT_EQ(r.preloadDataOf(r.variables[size_t(e.var("seq"))].get()), 20);
    ASSERT_EQ(r.preloadDataOf(r.variables[size_t(e.var("lon2"))].get()), 15);
    // A second preload keeps the first values; two dimensions are no profile coordinate.
    EXPECT_EQ(r.preloadDataOf(r.variables[size_t(e.var("seq"))].get()), 0);
    EXPECT_EQ(r.preloadDataOf(r.variables[size_t(e.var("temp"))].get()), 0);
    EXPECT_EQ(r.variables[size_t(e.var("temp"))]->data, nullptr);
    ASSERT_EQ(r.preloadDataOf(r.variables[size_t(e.var("raw"))].get()), 5);
    // Values are in memory now: closing the file does not change them.
    nc_close(r.ncId);
    r.ncStatus = -1;
    struct Case
    {
        const char* what;
        const char* var;
        RNcHyperSlab slab;
        int n;
        std::vector<double> expected;
        int result;
    } cases[] = {
        {"start 3, stride 2", "seq", request({3}, {4}, {2}), 4, {30, 50, 70, 90}, 4},
        {"broadcast", "seq", request({2}, {1}), 3, {20, 20, 20}, 3},
        {"3 x 5 block", "lon2", request({1, 2}, {2, 2}), 4, {7, 8, 12, 13}, 4},
        {"both short fills missing when preloaded", "raw", request({0}, {3}), 3, {miss, miss, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RNcHyperSlab slab = c.slab;
        std::vector<double> out(c.expected.size(), -7);
        EXPECT_EQ(r.getData(e.var(c.var), slab, c.n, out.data()), c.result);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RNetCdfFileReaderData, TextsMinMaxAndWholeSubsets)
{
    Engine e;
    RNetCdfFileReader& r = *e.reader;
    const int name = e.var("name");
    ASSERT_EQ(r.variables[size_t(name)]->stringLength, 4);
    RNcHyperSlab slab = request({1, 0}, {1, 4});
    char out[15];
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(r.getTextData(name, slab, 3, out), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(out + 5 * i, "cdef");
    EXPECT_EQ(r.getTextData(e.var("st"), slab, 1, out), 0);

    double low = 0, high = 0;
    EXPECT_TRUE(r.getMinMax(e.var("allmiss"), low, high));
    EXPECT_EQ(low, 1e38);
    EXPECT_EQ(high, -1e38);
    EXPECT_TRUE(r.getMinMax(e.var("st"), low, high));
    EXPECT_EQ(low, 1.5);
    EXPECT_EQ(high, 5);
    EXPECT_FALSE(r.getMinMax(name, low, high));
    EXPECT_EQ(r.getFirstValue(e.var("raw")), miss);
    EXPECT_EQ(r.getFirstValue(e.var("st")), 1.5);
    int count = 0;
    std::unique_ptr<double[]> all(r.getData(e.var("temp"), count));
    ASSERT_EQ(count, 100);
    EXPECT_EQ(all[47], 207);
}

TEST(RNetCdfFileReaderData, SampleReadsAcrossStations)
{
    Engine e;
    RNetCdfFileReader& r = *e.reader;
    RNcDimension& level = e.dim("level");
    level.isLeadDim = 1;
    level.subsetStart = 5;
    level.subsetStride = 2;
    level.count = 7;
    r.stationDimIndexes = {r.dimIndexOf("station")};
    const int temp = e.var("temp");
    const int other = e.var("other");
    r.variables[size_t(temp)]->qcVarIndex = e.var("temp_qc");
    r.variables[size_t(e.var("temp_qc"))]->parentVarIndex = temp;
    r.variables[size_t(e.var("temp_qc"))]->qfOffset = 48;
    r.dataVarMap = {{0, e.var("seq")}, {1, temp}, {2, other}, {3, -1}};
    ASSERT_EQ(r.preloadDataOf(r.variables[size_t(e.var("seq"))].get()), 20);

    const int all[] = {0, 1, 2, 3, 4};
    const int picked[] = {4, 0};
    QELSampleFilter none;
    QELSampleFilter range;
    range.setRangeFilter(2, 0, 10);
    QELSampleFilter flags;
    QBitArray one(QELSampleFilter::flagBitCount, false);
    one.setBit('1');
    flags.setQualityFilter(1, one);
    QELSampleFilter dummyRange;
    dummyRange.setRangeFilter(3, 0, 1);
    QELSampleFilter ownRange;
    ownRange.setRangeFilter(1, 100, 300);
    struct Case
    {
        const char* what;
        int var;
        int varId;
        int sample;
        std::vector<int> stations;
        const QELSampleFilter* filter;
        std::vector<double> expected;
        int result;
    } cases[] = {
        // Level 5 + 3 * 2 = 11 for every station.
        {"preloaded profile coordinate", e.var("seq"), 0, 3, {0, 1}, nullptr, {110, 110}, 2},
        {"station list 4, 0", temp, 1, 0, {picked[0], picked[1]}, nullptr, {405, 5}, 2},
        // Only the rows of the listed stations are read.
        {"stations 3, 2", temp, 1, 0, {3, 2}, nullptr, {305, 205}, 2},
        {"last station alone", temp, 1, 2, {4}, nullptr, {409}, 1},
        {"range on the variable itself", temp, 1, 0, {1, 2, 3}, &ownRange, {105, 205, miss}, 2},
        {"range filter drops 12 and missing", temp, 1, 1, {all, all + 5}, &range, {7, 107, miss, miss, 407}, 3},
        // Level 5 has flag 4, level 7 flag 1.
        {"flag 4 refused", temp, 1, 0, {0, 1}, &flags, {miss, miss}, 0},
        {"flag 1 accepted", temp, 1, 1, {0, 1}, &flags, {7, 107}, 2},
        {"range on a dummy variable ignored", temp, 1, 0, {0}, &dummyRange, {5}, 1},
        {"empty filter", temp, 1, 0, {3}, &none, {305}, 1},
        {"no variable", -1, 1, 0, {0}, &none, {miss}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> out(c.stations.size(), -7);
        const int n = int(c.stations.size());
        const int got = c.filter ? r.getFilteredSampleData(c.var, c.varId, c.sample, n, c.stations.data(), out.data(),
                                                           c.filter)
                                 : r.getSampleData(c.var, c.sample, n, c.stations.data(), out.data());
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(out, c.expected);
    }

    // Stations numbered over two dimensions, the outer one read from the listed stations' rows.
    r.stationDimIndexes = {r.dimIndexOf("x"), r.dimIndexOf("y")};
    const struct
    {
        std::vector<int> stations;
        std::vector<double> expected;
    } grid[] = {{{7, 8}, {7, 8}}, {{14, 5}, {14, 5}}, {{0, 14}, {0, 14}}, {{9}, {9}}};
    for (const auto& g : grid) {
        std::vector<double> out(g.stations.size(), -7);
        EXPECT_EQ(r.getSampleData(e.var("lon2"), 0, int(g.stations.size()), g.stations.data(), out.data()),
                  int(g.stations.size()));
        EXPECT_EQ(out, g.expected) << "first station " << g.stations[0];
    }
}

TEST(RNetCdfFileReaderData, RemoteReadsGoThroughTheCache)
{
    Engine e(true);
    RNetCdfFileReader& r = *e.reader;
    RNcCache* cache = r.readCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_TRUE(cache->isActive());
    const int temp = e.var("temp");
    RNcHyperSlab slab = request({0, 0}, {1, 20});
    std::vector<double> first(20), second(20);
    EXPECT_EQ(r.getData(temp, slab, 20, first.data()), 20);
    EXPECT_EQ(cache->itemCount(), 1);
    EXPECT_EQ(cache->find(r.variables[size_t(temp)]->varId, 2, slab), 0);
    // Served from the value file once the library can no longer read.
    nc_close(r.ncId);
    EXPECT_EQ(r.getData(temp, slab, 20, second.data()), 20);
    EXPECT_EQ(second, first);
    // A failed read is all missing and leaves the cache as it was.
    RNcHyperSlab other = request({1, 0}, {1, 20});
    EXPECT_EQ(r.getData(temp, other, 20, second.data()), 0);
    EXPECT_EQ(second, std::vector<double>(20, miss));
    EXPECT_EQ(cache->itemCount(), 1);
    r.ncStatus = -1;
}

TEST(RNetCdfFileReaderData, LocalFilesHaveNoCacheFiles)
{
    Engine e;
    RNcHyperSlab slab = request({0, 0}, {1, 20});
    std::vector<double> out(20);
    EXPECT_EQ(e.reader->getData(e.var("temp"), slab, 20, out.data()), 20);
    const QString base = e.reader->baseDir;
    for (const char* name : {"cache", "cached", "cache.lock"})
        EXPECT_FALSE(QFileInfo::exists(base + name)) << name;
}

namespace {

// Preloading as it was first written, value by value: the rule the one-pass preloading must keep bit for bit.
template<typename T>
std::vector<double> referencePreload(const std::vector<T>& raw, const RNcVariable& v, T defaultFill, T own)
{
    // The attributes of the test, 7 and 9, are values of every type; absent ones are the program's own value.
    const T missing = v.missingValue == miss ? own : T(v.missingValue);
    const T fill = v.fillValue == miss ? own : T(v.fillValue);
    std::vector<double> values(raw.size(), miss);
    for (size_t i = 0; i < raw.size(); ++i) {
        const T x = raw[i];
        if (x == missing || x == defaultFill || x == fill)
            values[i] = miss;
        else if (std::is_floating_point<T>::value && !std::isfinite(double(x)))
            values[i] = miss;
        else
            values[i] = double(x);
    }
    for (double& x : values) {
        if (v.validMin != miss && x < v.validMin)
            x = miss;
        else if (v.validMax != miss && x > v.validMax)
            x = miss;
        if (x != miss)
            x = x * v.scaleFactor + v.addOffset;
        if (x != miss)
            x = x * v.cnvFactor + v.cnvOffset;
    }
    return values;
}

// One netCDF type: its values (the type's extremes, its default fill, the program's own missing value, the
// attributes' values and, for floating types, non-finite values and signed zeros among ordinary ones).
struct TypeCase
{
    const char* name;
    int ncType;
    std::function<bool(int nc, int var, size_t n)> put;
    std::function<bool(const RNcVariable& v, int nc)> check;
};

template<typename T> TypeCase typeCase(const char* name, int ncType, T defaultFill, T own)
{
    constexpr size_t n = 5000;
    const auto values = [=] {
        std::vector<T> raw(n);
        const T specials[] = {std::numeric_limits<T>::lowest(),
                              std::numeric_limits<T>::max(),
                              defaultFill,
                              own,
                              T(7),
                              T(9),
                              T(0),
                              T(100),
                              T(101),
                              T(3)};
        for (size_t i = 0; i < n; ++i) {
            if (std::is_floating_point<T>::value)
                raw[i] = T((double(i) - 2500.0) * 0.37);
            else
                raw[i] = T(std::is_signed<T>::value ? int(i % 251) - 125 : int(i % 251));
            if (i % 37 == 5)
                raw[i] = specials[(i / 37) % std::size(specials)];
        }
        if (std::is_floating_point<T>::value) {
            const T more[] = {std::numeric_limits<T>::quiet_NaN(),  std::numeric_limits<T>::infinity(),
                              -std::numeric_limits<T>::infinity(),  T(-0.0),
                              std::numeric_limits<T>::denorm_min(), T(-1e10)};
            for (size_t k = 0; k < std::size(more); ++k)
                for (size_t i = 11 + k; i < n; i += 301)
                    raw[i] = more[k];
        }
        return raw;
    };
    TypeCase c;
    c.name = name;
    c.ncType = ncType;
    c.put
        = [=](int nc, int var, size_t count) { return count == n && nc_put_var(nc, var, values().data()) == NC_NOERR; };
    c.check = [=](const RNcVariable& v, int) {
        const std::vector<double> expected = referencePreload(values(), v, defaultFill, own);
        if (!v.data)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::memcmp(&v.data[i], &expected[i], sizeof(double)) != 0) {
                ADD_FAILURE() << v.name << " at " << i << ": " << v.data[i] << " against " << expected[i];
                return false;
            }
        return true;
    };
    return c;
}

} // namespace

TEST(RNetCdfFileReaderData, PreloadingKeepsEveryValueOfTheValueByValueRule)
{
    const TypeCase types[] = {
        typeCase<signed char>("byte", NC_BYTE, NC_FILL_BYTE, QEL::missINT8),
        typeCase<unsigned char>("ubyte", NC_UBYTE, NC_FILL_UBYTE, QEL::missUINT8),
        typeCase<short>("short", NC_SHORT, NC_FILL_SHORT, QEL::missINT16),
        typeCase<unsigned short>("ushort", NC_USHORT, NC_FILL_USHORT, QEL::missUINT16),
        typeCase<int>("int", NC_INT, NC_FILL_INT, QEL::missINT32),
        typeCase<unsigned int>("uint", NC_UINT, NC_FILL_UINT, QEL::missUINT32),
        typeCase<long long>("int64", NC_INT64, NC_FILL_INT64, QEL::missINT64),
        typeCase<unsigned long long>("uint64", NC_UINT64, NC_FILL_UINT64, QEL::missUINT64),
        typeCase<float>("float", NC_FLOAT, NC_FILL_FLOAT, QEL::missFLOAT),
        typeCase<double>("double", NC_DOUBLE, NC_FILL_DOUBLE, miss),
    };
    // Each type without attributes, with missing value, fill value, valid range and packing, with offsets of -0
    // in packing and conversion (which keep a -0 that +0 would not), and with the emulation's unit conversion.
    struct Variant
    {
        const char* suffix;
        bool attributes;
        double scale;
        double offset;
        double cnvFactor;
        double cnvOffset;
    } variants[] = {{"plain", false, 1, 0, 1, 0},
                    {"attributes", true, 0.5, 10, 1, 0},
                    {"negativezero", false, 1, -0.0, 1, -0.0},
                    {"converted", false, 1, 0, 1.8, 32},
                    {"rangeonly", true, 1, 0, 1, 0}};
    QTemporaryDir dir;
    const QString path = dir.filePath("types.nc");
    constexpr size_t n = 5000;
    {
        int nc = -1;
        ASSERT_EQ(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &nc), NC_NOERR);
        int dim = -1;
        ASSERT_EQ(nc_def_dim(nc, "profile", n, &dim), NC_NOERR);
        std::vector<int> ids;
        for (const TypeCase& t : types)
            for (const Variant& variant : variants) {
                int var = -1;
                const QByteArray name = QByteArray(t.name) + "_" + variant.suffix;
                ASSERT_EQ(nc_def_var(nc, name.constData(), t.ncType, 1, &dim, &var), NC_NOERR);
                if (variant.attributes) {
                    // The attributes in the variable's type: 7 missing, 9 fill, valid 3 to 100.
                    for (const auto& a : {std::pair<const char*, double> {"missing_value", 7},
                                          {"_FillValue", 9},
                                          {"valid_min", 3},
                                          {"valid_max", 100}}) {
                        ASSERT_EQ(nc_put_att_double(nc, var, a.first, t.ncType, 1, &a.second), NC_NOERR)
                            << name.constData();
                    }
                }
                if (variant.scale != 1)
                    ASSERT_EQ(nc_put_att_double(nc, var, "scale_factor", NC_DOUBLE, 1, &variant.scale), NC_NOERR);
                if (variant.offset != 0 || std::signbit(variant.offset))
                    ASSERT_EQ(nc_put_att_double(nc, var, "add_offset", NC_DOUBLE, 1, &variant.offset), NC_NOERR);
                ids.push_back(var);
            }
        ASSERT_EQ(nc_enddef(nc), NC_NOERR);
        size_t k = 0;
        for (const TypeCase& t : types)
            for (size_t i = 0; i < std::size(variants); ++i)
                ASSERT_TRUE(t.put(nc, ids[k++], n)) << t.name;
        ASSERT_EQ(nc_close(nc), NC_NOERR);
    }
    RNetCdfFileReader reader(nullptr, path, QString(), QString(), false);
    bool confirmed = false;
    ASSERT_TRUE(reader.analyzeImportFile(nullptr, true, false, false, confirmed));
    for (const TypeCase& t : types)
        for (const Variant& variant : variants) {
            const QString name = QStringLiteral("%1_%2").arg(QLatin1String(t.name), QLatin1String(variant.suffix));
            const int id = reader.ncVarIDFromName(name);
            ASSERT_GE(id, 0) << name.toStdString();
            RNcVariable& v = *reader.variables[size_t(id)];
            v.cnvFactor = variant.cnvFactor;
            v.cnvOffset = variant.cnvOffset;
            // The analysis gives the attributes to the variable, whatever its type.
            EXPECT_EQ(v.validMin != miss, variant.attributes) << name.toStdString();
            EXPECT_EQ(v.validMin == 3 && v.validMax == 100, variant.attributes) << name.toStdString();
            EXPECT_EQ(v.scaleFactor, variant.scale) << name.toStdString();
            EXPECT_EQ(std::signbit(v.addOffset), std::signbit(variant.offset)) << name.toStdString();
            EXPECT_EQ(v.missingValue, variant.attributes ? 7 : miss) << name.toStdString();
            EXPECT_EQ(v.fillValue, variant.attributes ? 9 : miss) << name.toStdString();
            EXPECT_EQ(reader.preloadDataOf(&v), int(n)) << name.toStdString();
            EXPECT_TRUE(t.check(v, reader.ncId)) << name.toStdString();
        }
}

namespace {

// Stations of a request read as they were first read, value by value: the variable's missing rule of
// requests in its own type, then the scaling. The fast paths over runs of consecutive stations must keep it
// bit for bit.
template<typename T> double referenceRequestValue(T x, const RNcVariable& v, T defaultFill)
{
    const auto attribute = [&](double a) { return a == miss ? defaultFill : T(a); };
    const T missing = attribute(v.missingValue), fill = attribute(v.fillValue);
    const bool fillCounts = v.parentVarIndex < 0;
    double value = double(x);
    if (x == missing || x == defaultFill || (fillCounts && x == fill)
        || (std::is_floating_point<T>::value && !std::isfinite(double(x))))
        value = miss;
    if (v.validMin != miss && value < v.validMin)
        value = miss;
    else if (v.validMax != miss && value > v.validMax)
        value = miss;
    if (value != miss)
        value = value * v.scaleFactor + v.addOffset;
    if (value != miss)
        value = value * v.cnvFactor + v.cnvOffset;
    return value;
}

constexpr int requestStations = 67;
constexpr int requestLevels = 3;

// The raw value of station s at level l: ordinary values, and now and then the type's extremes, 7 (missing), 9
// (fill), its default fill, the bounds of the valid range and, for floating types, non-finite values and -0.
template<typename T> T requestRaw(int s, int l, T defaultFill)
{
    const int k = s * requestLevels + l;
    const T specials[] = {std::numeric_limits<T>::lowest(),
                          std::numeric_limits<T>::max(),
                          defaultFill,
                          T(7),
                          T(9),
                          T(3),
                          T(100),
                          T(101),
                          T(0)};
    if (k % 5 == 2)
        return specials[(k / 5) % std::size(specials)];
    if (std::is_floating_point<T>::value) {
        const T more[] = {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(), T(-0.0), T(-1e10)};
        if (k % 11 == 4)
            return more[(k / 11) % std::size(more)];
        return T((k - 90) * 0.73);
    }
    return T(k % 97 - (std::is_signed<T>::value ? 40 : 0));
}

struct RequestVariable
{
    const char* name;
    int ncType;
    bool attributes;
    std::function<double(int s, int l, const RNcVariable& v)> reference;
    std::function<bool(int nc, int var)> put;
};

template<typename T> RequestVariable requestVariable(const char* name, int ncType, bool attributes, T defaultFill)
{
    RequestVariable r {name, ncType, attributes, nullptr, nullptr};
    r.reference = [=](int s, int l, const RNcVariable& v) {
        if (s < 0 || s >= requestStations)
            return miss;
        return referenceRequestValue(requestRaw<T>(s, l, defaultFill), v, defaultFill);
    };
    r.put = [=](int nc, int var) {
        std::vector<T> values;
        for (int s = 0; s < requestStations; ++s)
            for (int l = 0; l < requestLevels; ++l)
                values.push_back(requestRaw<T>(s, l, defaultFill));
        return nc_put_var(nc, var, values.data()) == NC_NOERR;
    };
    return r;
}

} // namespace

TEST(RNetCdfFileReaderData, FilteredSampleReadsKeepTheValueByValueRule)
{
    const RequestVariable vars[] = {
        requestVariable<float>("f_plain", NC_FLOAT, false, NC_FILL_FLOAT),
        requestVariable<float>("f_attr", NC_FLOAT, true, NC_FILL_FLOAT),
        requestVariable<double>("d_plain", NC_DOUBLE, false, NC_FILL_DOUBLE),
        requestVariable<double>("d_attr", NC_DOUBLE, true, NC_FILL_DOUBLE),
        requestVariable<short>("s_attr", NC_SHORT, true, NC_FILL_SHORT),
        requestVariable<int>("i_plain", NC_INT, false, NC_FILL_INT),
        requestVariable<signed char>("b_plain", NC_BYTE, false, NC_FILL_BYTE),
        // The flags of f_plain: codes '0' + k % 97 - 40, of which '1' is accepted.
        requestVariable<signed char>("f_plain_qc", NC_BYTE, false, NC_FILL_BYTE),
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("requests.nc");
    {
        int nc = -1;
        ASSERT_EQ(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &nc), NC_NOERR);
        int dims[2];
        ASSERT_EQ(nc_def_dim(nc, "station", requestStations, &dims[0]), NC_NOERR);
        ASSERT_EQ(nc_def_dim(nc, "level", requestLevels, &dims[1]), NC_NOERR);
        std::vector<int> ids;
        for (const RequestVariable& r : vars) {
            int var = -1;
            ASSERT_EQ(nc_def_var(nc, r.name, r.ncType, 2, dims, &var), NC_NOERR);
            if (r.attributes) {
                // 7 missing, 9 fill, valid 3 to 100, packed by 0.5 and 10.
                for (const auto& a : {std::pair<const char*, double> {"missing_value", 7},
                                      {"_FillValue", 9},
                                      {"valid_min", 3},
                                      {"valid_max", 100}})
                    ASSERT_EQ(nc_put_att_double(nc, var, a.first, r.ncType, 1, &a.second), NC_NOERR) << r.name;
                const double scale = 0.5, offset = 10;
                ASSERT_EQ(nc_put_att_double(nc, var, "scale_factor", NC_DOUBLE, 1, &scale), NC_NOERR);
                ASSERT_EQ(nc_put_att_double(nc, var, "add_offset", NC_DOUBLE, 1, &offset), NC_NOERR);
            }
            ids.push_back(var);
        }
        ASSERT_EQ(nc_enddef(nc), NC_NOERR);
        for (size_t k = 0; k < std::size(vars); ++k)
            ASSERT_TRUE(vars[k].put(nc, ids[k])) << vars[k].name;
        ASSERT_EQ(nc_close(nc), NC_NOERR);
    }
    RNetCdfFileReader r(nullptr, path, QString(), QString(), false);
    bool confirmed = false;
    ASSERT_TRUE(r.analyzeImportFile(nullptr, true, false, false, confirmed));
    RNcDimension& level = r.dimensions[r.dimIndexOf("level")];
    level.isLeadDim = 1;
    r.stationDimIndexes = {r.dimIndexOf("station")};
    std::vector<int> nc;
    for (const RequestVariable& v : vars)
        nc.push_back(r.ncVarIDFromName(QString::fromLatin1(v.name)));
    // Data variable ids are the table's positions; f_plain carries the flags.
    const int flagged = 0, flags = int(std::size(vars)) - 1;
    r.dataVarMap.clear();
    for (int k = 0; k < flags; ++k)
        r.dataVarMap.insert(k, nc[size_t(k)]);
    r.variables[size_t(nc[flagged])]->qcVarIndex = nc[size_t(flags)];
    r.variables[size_t(nc[flags])]->parentVarIndex = nc[flagged];
    r.variables[size_t(nc[flags])]->qfOffset = '0';

    std::vector<int> all(requestStations), middle, reversed, shuffled, outside, tail;
    for (int s = 0; s < requestStations; ++s)
        all[size_t(s)] = s;
    for (int s = 10; s < 50; ++s)
        middle.push_back(s);
    reversed.assign(all.rbegin(), all.rend());
    for (int k = 0; k < 90; ++k)
        shuffled.push_back((k * 29 + 7) % requestStations);
    outside = {-1, 3, 4, 5, requestStations, 1000, 6};
    for (int s = 60; s < requestStations; ++s)
        tail.push_back(s);
    const struct
    {
        const char* what;
        const std::vector<int>& stations;
    } lists[] = {{"all", all},
                 {"middle run", middle},
                 {"reversed", reversed},
                 {"shuffled with repeats", shuffled},
                 {"outside the file", outside},
                 {"tail run", tail},
                 {"one station", std::vector<int> {17}}};

    QELSampleFilter none, ownRange, otherRange, quality, both, dummy;
    ownRange.setRangeFilter(1, 5, 40);
    otherRange.setRangeFilter(2, -20, 20);
    QBitArray one(QELSampleFilter::flagBitCount, false);
    one.setBit('1');
    quality.setQualityFilter(flagged, one);
    both.setQualityFilter(flagged, one);
    both.setRangeFilter(flagged, -30, 30);
    both.setRangeFilter(4, 10, 50);
    dummy.setRangeFilter(99, 0, 1);
    const struct
    {
        const char* what;
        const QELSampleFilter* filter;
    } filters[] = {{"no filter", nullptr},
                   {"empty filter", &none},
                   {"range on itself", &ownRange},
                   {"range on another", &otherRange},
                   {"quality", &quality},
                   {"quality and two ranges", &both},
                   {"range on no netCDF variable", &dummy}};

    const auto reference = [&](int k, int s, int l) { return vars[k].reference(s, l, *r.variables[size_t(nc[k])]); };
    for (const bool avx2 : {true, false}) {
        vectorBuilds::useAvx2(avx2);
        for (const auto& list : lists)
            for (const auto& f : filters)
                for (int k = 0; k < flags; ++k)
                    for (int l = 0; l < requestLevels; ++l) {
                        SCOPED_TRACE(std::string(vars[k].name) + ", " + list.what + ", " + f.what + ", level "
                                     + std::to_string(l) + (avx2 ? "" : ", baseline build"));
                        const int n = int(list.stations.size());
                        std::vector<double> expected(static_cast<size_t>(n));
                        int present = 0;
                        for (int i = 0; i < n; ++i) {
                            const int s = list.stations[size_t(i)];
                            double x = reference(k, s, l);
                            if (f.filter) {
                                for (int id : f.filter->rangeFilterVarIDs()) {
                                    if (id >= flags)
                                        continue;
                                    const double t = reference(id, s, l);
                                    const QPair<double, double> range = f.filter->rangeFilter(id);
                                    if (t < range.first || t > range.second)
                                        x = miss;
                                }
                                if (k == flagged && f.filter->isQualityFiltering(flagged)) {
                                    // A flag is its value's low byte after the base character; a missing one is 0.
                                    const double flag = reference(flags, s, l);
                                    const int code = int(static_cast<signed char>(flag == miss ? 0 : int(flag))) + '0';
                                    if (code < 0 || code >= one.size() || !one.testBit(code))
                                        x = miss;
                                }
                            }
                            expected[size_t(i)] = x;
                            present += x != miss;
                        }
                        std::vector<double> out(size_t(n), -7);
                        const int got = f.filter
                            ? r.getFilteredSampleData(nc[size_t(k)], k, l, n, list.stations.data(), out.data(),
                                                      f.filter)
                            : r.getSampleData(nc[size_t(k)], l, n, list.stations.data(), out.data());
                        EXPECT_EQ(got, present);
                        for (int i = 0; i < n; ++i)
                            if (std::memcmp(&out[size_t(i)], &expected[size_t(i)], sizeof(double)) != 0) {
                                ADD_FAILURE() << "station " << list.stations[size_t(i)] << ": " << out[size_t(i)]
                                              << " against " << expected[size_t(i)];
                                break;
                            }
                    }
    }
    vectorBuilds::useAvx2(true);
}
