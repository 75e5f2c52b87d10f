/*
 * Exercises PStation, the in-memory record of one station, against a fake collection that keeps
 * its stations in a vector and counts the reads and writes it serves. A test fills the fake's
 * stored list, calls setupStorage() and then either reads a station or builds one from whole
 * arrays, and checks values, flags, counts and status codes through the getters. Numeric values
 * are kept raw in the type of their variable and handed out as arrays of double, with an optional
 * sample filter applied on the way. Indexed texts and infos are stored as positions in the
 * collection's string pool, so tests that change them check the pool as well. Byte and value
 * counts come from countRawData(), which has to run on a freshly read record before that record
 * can be written.
 */
#include "collection/PStation.h"
#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"

#include "TestCollections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {
using V = QELVariable;
using testcoll::FakeStorage;
using testcoll::StoredStation;
// The missing value can be compared exactly even after a trip through FLOAT: 1e10 is 9765625 times
// 2^10, and 9765625 fits the 24-bit mantissa of a float.
constexpr double miss = -1e10;

// A few meta variables and four data variables: depth, temperature with errors, a TEXT label
// and an INDEXED_TEXT code, then extraVars FLOAT variables.
struct FakeCollection : FakeStorage
{
    // The order of the two lists fixes the positions the tests use: meta 0 to 4 is Cruise to
    // Accession Number, data 0 to 3 is Depth to Code. The numbers after TEXT are field sizes in
    // bytes, including the closing zero.
    explicit FakeCollection(CollectionFormat fmt = QELCF6, int extraVars = 0)
        : FakeStorage({{"Cruise", "", V::METACRUISE, 0, V::TEXT, 21},
                       {"Station", "", V::METASTATION, 0, V::INDEXED_TEXT},
                       {"Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT},
                       {"Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT},
                       {"Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER}},
                      {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                       {"Temperature", "degC", V::BASIC, 3, V::DOUBLE},
                       {"Label", "", V::BASIC, 0, V::TEXT, 8},
                       {"Code", "", V::BASIC, 0, V::INDEXED_TEXT}},
                      fmt)
    {
        // The extra variables follow the four fixed ones, so the first has data position 4; tests
        // that use them address 4 + v.
        for (int i = 0; i < extraVars; ++i)
            addDataVar(new V(QString("X%1").arg(i), "", V::BASIC, 1, V::FLOAT));
        // Stored codes are positions in this list: 0 is alpha, 1 is beta, 2 is gamma. A new text
        // is therefore expected at position 3.
        pool = QStringList {"alpha", "beta", "gamma"};
    }
};

// The fake's variables as the description an import lays its stations out for.
QELCollectionInfo describe(const FakeCollection& coll)
{
    // The description gets clones, so it does not share variable objects with the fake.
    QELVarPtrList metas, datas;
    for (int i = 0; i < coll.metaVarCount(); ++i)
        metas.append(coll.metaVar(i)->createClone());
    for (int i = 0; i < coll.dataVarCount(); ++i)
        datas.append(coll.dataVar(i)->createClone());
    return QELCollectionInfo(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                             QELQualityFlagSet::QEL);
}

// Cruise CR01, station "beta" at 10 W 54.5 N, accession number 42. Four samples: depth 0, 10,
// 10.0001 and missing; temperatures 5..8 with flags 0 1 0 0 and errors; labels "ab", "",
// "abc", "xb"; codes alpha, beta, none, gamma.
StoredStation fixtureStation()
{
    StoredStation s;
    // The station name is given as pool position 1, which is "beta". The longitude is stored as
    // -10 and not as 350; which of the two comes back depends on the getter used.
    s.meta = {{V::METASTATION, 1}, {V::METALONGITUDE, -10}, {V::METALATITUDE, 54.5}, {V::METAACCESSIONNUMBER, 42}};
    s.metaTexts = {{V::METACRUISE, "CR01"}};
    s.sampleCount = 4;
    // Depth is a FLOAT variable, so 10.0001 is rounded on storage and expectations have to be
    // written as 10.0001f.
    s.data[0].values = {0, 10, 10.0001, miss};
    s.data[1].values = {5, 6, 7, 8};
    // Temperature is the one variable here with errors, which lets tests compare it with depth for
    // the case of no error array.
    s.data[1].errors = {0.1, 0.2, 0.3, 0.4};
    s.data[1].flags = "0100";
    s.data[2].texts = {"ab", "", "abc", "xb"};
    // The missing index marks a sample without a code, as opposed to 0, which is the valid code
    // for alpha.
    s.data[3].codes = {0, 1, QEL::missUINT32, 2};
    return s;
}

struct Fixture
{
    // The station is built with a pointer to coll, so coll has to be declared before station:
    // members are constructed in declaration order and destroyed in reverse.
    explicit Fixture(CollectionFormat fmt = QELCF6) : coll(fmt), station(nullptr, &coll)
    {
        coll.stored = {fixtureStation(), fixtureStation()};
        // The two stored stations differ in longitude alone, which is enough to tell whether a
        // second read really replaced the first record.
        coll.stored[1].meta[V::METALONGITUDE] = 20;
        // An EXPECT is used because the ASSERT macros of GoogleTest contain a return statement
        // that does not compile in a constructor.
        EXPECT_EQ(station.setupStorage(16), QEL::NoErr);
    }
    V* data(int id) { return coll.dataVar(id); }
    // Copies the array out, so a result can still be compared after a later call has rebuilt or
    // released the station's own array. A null array becomes an empty vector, which also fails a
    // comparison instead of crashing it.
    std::vector<double> values(int id, bool filtered)
    {
        const double* d = station.data(data(id), filtered);
        return d ? std::vector<double>(d, d + station.sampleCount()) : std::vector<double>();
    }
    FakeCollection coll;
    PStation station;
};
} // namespace

// The read counters of the fake show whether a request reached the collection. Reading station 0
// again, or its meta data alone, is answered from what is already loaded, so both counters stay at
// 1.
TEST(PStation, ReadsEachStationOnceAndKeepsItOnABadId)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.station.readMetaData(0), QEL::NoErr);
    EXPECT_EQ(f.coll.metaReads, 1);
    EXPECT_EQ(f.coll.dataReads, 1);
    EXPECT_EQ(f.station.state(), PStation::MetaLoaded | PStation::DataLoaded);

    // Two stations are stored, so 2 is the first id past the end. A refused id must leave the
    // loaded station, its id and its values as they were.
    for (int bad : {-1, 2}) {
        EXPECT_EQ(f.station.readData(bad), QEL::StatIDOutOfRange) << bad;
        EXPECT_EQ(f.station.readMetaData(bad), QEL::StatIDOutOfRange) << bad;
    }
    EXPECT_EQ(f.station.stationID(), 0);
    EXPECT_EQ(f.values(0, false), (std::vector<double> {0, 10, 10.0001f, miss}));

    // Moving to another valid id does read again: the meta counter goes from 1 to 2 and the
    // longitude changes to 20.
    ASSERT_EQ(f.station.readData(1), QEL::NoErr);
    EXPECT_EQ(f.station.metaValue(QELVariable::LONGITUDEID), 20);
    EXPECT_EQ(f.coll.metaReads, 2);
}

// A collection without variables gives no record layout, so setup fails. The getters must still be
// callable afterwards and answer with the missing value or an empty text.
TEST(PStation, SetupNeedsARecordLayout)
{
    PCollection empty;
    PStation station(nullptr, &empty);
    EXPECT_EQ(station.setupStorage(10), QEL::CollOpenErr);
    EXPECT_EQ(station.metaValue(QELVariable::LONGITUDEID), miss);
    EXPECT_TRUE(station.metaStringValue(QELVariable::CRUISEID).isEmpty());
    EXPECT_EQ(station.readData(0), QEL::StatIDOutOfRange);
}

// Meta values can be asked for by a fixed id or by the variable itself, and the two differ for
// longitude: the id lookup brings it into 0 to 360, so -10 gives 350, while the variable lookup
// returns the stored -10.
TEST(PStation, MetaValuesByPositionAndByVariable)
{
    Fixture f;
    ASSERT_EQ(f.station.readMetaData(0), QEL::NoErr);
    V* lonVar = f.coll.metaVar(2);
    struct
    {
        int id;
        double value;
        QString text;
    } cases[] = {
        {QELVariable::CRUISEID, miss, "CR01"},      {QELVariable::STATIONID, miss, "beta"},
        {QELVariable::LONGITUDEID, 350, "350.000"}, {QELVariable::LATITUDEID, 54.5, "54.500"},
        {QELVariable::ACCESSIONNUMBERID, 42, "42"}, {QELVariable::TYPEID, miss, ""}, // the collection lacks it
    };
    for (const auto& c : cases) {
        // The 'x' is a marker: it survives for the type, which the collection does not have, and
        // shows that the flag is left untouched when there is nothing to report.
        char flag = 'x';
        EXPECT_EQ(f.station.metaValue(c.id, &flag), c.value) << c.id;
        // The last argument is the number of decimals: 3 in general and 3 - 3 = 0 for the
        // accession number, so that 42 is printed as "42" and not "42.000".
        EXPECT_EQ(f.station.metaStringValue(c.id, nullptr, 3 - (c.id == QELVariable::ACCESSIONNUMBERID) * 3), c.text)
            << c.id;
        EXPECT_EQ(flag, c.id == QELVariable::TYPEID ? 'x' : '1') << c.id;
    }
    EXPECT_EQ(f.station.metaValue(lonVar), -10);
    // A data variable passed to the meta getter yields the missing value, although depth does have
    // data in this station.
    EXPECT_EQ(f.station.metaValue(f.data(0)), miss);
    EXPECT_EQ(f.station.metaStringValue(f.coll.metaVar(0)), "CR01");
    EXPECT_EQ(f.station.metaStringValue(f.coll.metaVar(1)), "beta");
    // The argument is the position of the meta variable. Station, at 1, refers to pool entry 1,
    // while Cruise, at 0, keeps its text in the record itself and so has no index.
    EXPECT_EQ(f.station.metaStringIndex(1), 1u);
    EXPECT_EQ(f.station.metaStringIndex(0), QEL::missUINT32);
    EXPECT_EQ(f.station.accessionNumber(), 42u);
}

TEST(PStation, ArraysOfValuesErrorsFlagsAndTexts)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.values(1, false), (std::vector<double> {5, 6, 7, 8}));
    const double* errors = f.station.errorData(f.data(1));
    ASSERT_NE(errors, nullptr);
    EXPECT_DOUBLE_EQ(errors[3], 0.4);
    EXPECT_EQ(f.station.errorData(f.data(0)), nullptr); // depth has no errors, and a later call retries
    // The refused request must not leave an empty region behind, or a later call could take it for
    // converted errors.
    EXPECT_EQ(f.station.doubleErrorArea().regionAddress(0), nullptr);
    EXPECT_EQ(QByteArray(f.station.qfData(f.data(1)), 4), "0100");
    // Texts lie in fixed fields of 8 bytes for this variable, so sample 2 starts at byte 16.
    EXPECT_STREQ(f.station.textData(f.data(2)) + 16, "abc");
    EXPECT_STREQ(f.station.textData(f.coll.metaVar(0)), "CR01");

    V derived("Sigma", "", V::DERIVED, 3, V::FLOAT);
    derived.setVarID(32001);
    // None of these has a numeric data array: no variable at all, a meta variable, a text, an
    // indexed text, and a derived variable whose values were never computed.
    const QELVariable* none[] = {nullptr, f.coll.metaVar(2), f.data(2), f.data(3), &derived};
    for (const QELVariable* v : none)
        EXPECT_EQ(f.station.data(v, false), nullptr);
    EXPECT_EQ(f.station.textData(f.data(0)), nullptr);

    f.station.clear();
    EXPECT_EQ(f.station.data(f.data(1), false), nullptr); // no samples
    // After clear() the latitude reads as 0, not as the missing value, so a cleared station cannot
    // be recognised by missing coordinates.
    EXPECT_EQ(f.station.metaValue(QELVariable::LATITUDEID), 0);
}

// There are two kinds of rejection. A quality filter hides single values of its own variable,
// while a range or wildcard filter rejects whole samples, which then read as missing in the other
// variables too. In the first case temperature 6 with flag 1 disappears, yet depth 10 of the same
// sample stays and the number of rejected samples is 0.
TEST(PStation, SampleFilterHidesRejectedSamplesInEveryFilteredVariable)
{
    struct
    {
        const char* name;
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*setup)(QELSampleFilter&);
        int rejected;
        std::vector<double> depth, temp;
    } cases[] = {
        {"flag 0 only",
         [](QELSampleFilter& s) {
             // One bit for each 7-bit character code; the bit at the code of '0' lets that flag
             // through and all other flags are refused.
             QBitArray bits(128);
             bits.setBit('0');
             s.setQualityFilter(1, bits);
         },
         0,
         {0, 10, 10.0001f, miss},
         {5, miss, 7, 8}},
        {"depth 0..10",
         [](QELSampleFilter& s) { s.setRangeFilter(0, 0, 10); },
         2,
         {0, 10, miss, miss},
         {5, 6, miss, miss}},
        {"label a*",
         [](QELSampleFilter& s) { s.setWildCardFilter(2, {"a*"}); },
         2,
         {0, miss, 10.0001f, miss},
         {5, miss, 7, miss}},
        {"any label",
         [](QELSampleFilter& s) { s.setWildCardFilter(2, {"*"}); },
         1,
         {0, miss, 10.0001f, miss},
         {5, miss, 7, 8}},
        {"code beta or gamma",
         [](QELSampleFilter& s) {
             // Matching one of the patterns is enough. Samples 1 (beta) and 3 (gamma) pass; sample
             // 0 is alpha and sample 2 has no code, which gives 2 rejected. The depth of sample 3
             // is missing in the data itself, so temperature 8 is what shows that it passed.
             s.setWildCardFilter(3, {"beta", "g*"});
         },
         2,
         {miss, 10, miss, miss},
         {miss, 6, miss, 8}},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_EQ(f.station.readData(0), QEL::NoErr);
        const std::vector<double> unfiltered = f.values(1, false);
        QELSampleFilter filter;
        c.setup(filter);
        // The return value tells whether the filter changed anything, so setting an equal filter a
        // second time gives false.
        EXPECT_TRUE(f.station.setSampleFilter(filter)) << c.name;
        EXPECT_FALSE(f.station.setSampleFilter(filter)) << c.name;
        EXPECT_EQ(f.values(0, true), c.depth) << c.name;
        EXPECT_EQ(f.values(1, true), c.temp) << c.name;
        // Filtering must work on a separate result: the unfiltered array reads the same as before
        // the filter was set.
        EXPECT_EQ(f.values(1, false), unfiltered) << c.name;
        // Returns the number of rejected samples. For depth 0..10 these are 10.0001 and the
        // missing depth, so a missing value counts as out of range.
        EXPECT_EQ(f.station.setupRangeFilterBits(), c.rejected) << c.name;
    }
}

TEST(PStation, RangeAndWildcardBitsAreComputedOncePerFilter)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    QELSampleFilter filter;
    filter.setRangeFilter(0, 0, 10);
    f.station.setSampleFilter(filter);
    // Asking for filtered temperature makes the station evaluate the range on depth, which creates
    // both the filter bits and the double array of depth that the next statement overwrites.
    f.values(1, true);
    // A changed value array would change the bits only when they were recomputed.
    reinterpret_cast<double*>(f.station.doubleDataArea().regionAddress(0))[0] = 99;
    // Sample 0 passed the filter with depth 0 and its bit is clear. Had the bits been computed
    // again from 99, it would lie outside 0..10 and be rejected.
    EXPECT_FALSE(f.station.sampleFilterBits().testBit(0));
    EXPECT_EQ(f.values(0, true)[0], 0);
    // Dropping the converted arrays loses nothing, since they can be made again from the raw
    // values, and the filter still gives the same result.
    f.station.clearDoubleMemAreas();
    EXPECT_EQ(f.values(1, true), (std::vector<double> {5, 6, miss, miss}));
}

// For a QELGENERIC collection countRawData() also shortens the station. One variable is cut from
// 25000 to 19999 samples; with six variables the total matters as well, and 19000 samples become
// 16666, as 6 * 16666 = 99996 while one more sample would make 100002. The same 25000 samples stay
// whole in a QELCF6 collection.
TEST(PStation, CountsBeforeAWriteCutGenericStations)
{
    struct
    {
        CollectionFormat format;
        int vars, samples, expectedSamples;
    } cases[] = {
        {QELGENERIC, 1, 25000, 19999},
        {QELGENERIC, 6, 19000, 16666},
        {QELGENERIC, 2, 100, 100},
        {QELCF6, 1, 25000, 25000},
    };
    for (const auto& c : cases) {
        FakeCollection coll(c.format, c.vars);
        StoredStation s;
        s.sampleCount = c.samples;
        for (int v = 0; v < c.vars; ++v)
            s.data[4 + v].values.assign(static_cast<size_t>(c.samples), 1.5);
        coll.stored = {s};
        PStation station(nullptr, &coll);
        // The size given at setup is no upper limit: the read that follows brings in up to 25000
        // samples.
        ASSERT_EQ(station.setupStorage(100), QEL::NoErr);
        ASSERT_EQ(station.readData(0), QEL::NoErr);
        // This call does the cutting, so the sample count has to be read after it.
        station.countRawData();
        const uint32_t n = static_cast<uint32_t>(c.expectedSamples);
        EXPECT_EQ(station.sampleCount(), c.expectedSamples) << c.vars << " " << c.samples;
        EXPECT_EQ(station.qfByteCount(), n * c.vars);
        EXPECT_EQ(station.valueByteCount(), 4 * n * c.vars);
        EXPECT_EQ(station.dataCount(coll.dataVar(4)), c.expectedSamples);
        // A value takes 4 bytes and its flag 1, hence the factor 5. Outside QELGENERIC there is
        // one more byte per sample: 25000 samples of one variable give 125000 + 25000 = 150000.
        EXPECT_EQ(station.dataTotalByteSize(), 5 * n * c.vars + (c.format == QELGENERIC ? 0 : n));
    }
}

TEST(PStation, CountsAndIndicatorsOfTheFixture)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    // The result covers value bytes of all four variables: 16 for FLOAT, 32 for DOUBLE, 32 for the
    // 8-byte texts and 16 for the 4-byte codes, 96 in total. Flags and errors are not in it;
    // errors are counted apart.
    EXPECT_EQ(f.station.countRawData(), 4u * 4 + 8 * 4 + 8 * 4 + 4 * 4);
    EXPECT_EQ(f.station.errorByteCount(), 32u);
    const int counts[] = {3, 4, 3, 3}; // a missing depth, an empty label and a missing code
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(f.station.dataCount(f.data(id)), counts[id]) << id;
    EXPECT_TRUE(f.station.containsDataErrors(f.data(1)));
    EXPECT_FALSE(f.station.containsDataErrors(f.data(0)));

    V derived("Sigma", "", V::DERIVED, 3, V::FLOAT);
    // This id lies outside the collection's own variables, so its count and info references have
    // to be kept by id and not by position.
    derived.setVarID(32000);
    f.station.setDataCount(&derived, 7);
    EXPECT_EQ(f.station.dataCount(&derived), 7);
    EXPECT_FALSE(f.station.containsDataInfos(&derived));
    // One pool position per sample: gamma, none, alpha, beta. Pool position 0 is a valid
    // reference, so absence needs the missing index.
    uint32_t refs[4] = {2, QEL::missUINT32, 0, 1};
    std::memcpy(f.station.infoRefArea().request(32000, 16), refs, 16);
    EXPECT_TRUE(f.station.containsDataInfos(&derived));
    EXPECT_FALSE(f.station.containsDataInfos(f.data(1)));
    const QString infos[] = {"gamma", "", "alpha", "beta"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.station.infoStringValue(&derived, i), infos[i]);
    // Sample 4 is one past the end and gives an empty text.
    EXPECT_TRUE(f.station.infoStringValue(&derived, 4).isEmpty());

    struct
    {
        int count;
        bool was, is;
        int expected;
    } adjust[] = {{3, true, false, 2}, {0, true, false, 0}, {3, false, true, 4}, {3, true, true, 3}};
    // The count moves by one only when a value appears or disappears. It does not drop below zero,
    // so a count of 0 stays 0 even when a value is said to vanish.
    for (const auto& a : adjust)
        EXPECT_EQ(PStation::adjustCount(a.count, a.was, a.is), a.expected);
}

// A write is refused at three points, each with its own status: a read-only collection, an id out
// of range, and a record that has not been counted. None of them may reach the collection.
TEST(PStation, WritesNeedAccessAndStoredValues)
{
    Fixture f;
    f.coll.mode = QEL::ReadOnly;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.station.writeData(0, false), QEL::CollWriteErr);
    EXPECT_EQ(f.station.writeMetaData(0), QEL::CollWriteErr);
    f.coll.mode = QEL::ReadWrite;
    EXPECT_EQ(f.station.writeMetaData(5), QEL::StatIDOutOfRange);
    // Freshly read records carry no byte counts until a write counts them.
    EXPECT_EQ(f.station.writeData(0, false), QEL::InvalidStationData);
    EXPECT_EQ(f.coll.dataWrites, 0);

    // Counted before the copy is made, because the copy is written below without a count of its
    // own and an uncounted record would be refused.
    f.station.countRawData();
    PStation copy(nullptr, &f.coll);
    ASSERT_EQ(copy.setupStorage(4), QEL::NoErr);
    copy.copy(&f.station);
    // A copy takes over meta data and values but not the id. With -1 as id, writing appends a new
    // station: the count rises from 2 to 3 and the copy then has id 2.
    EXPECT_EQ(copy.stationID(), -1);
    EXPECT_EQ(copy.metaStringValue(QELVariable::CRUISEID), "CR01");
    EXPECT_EQ(copy.data(f.data(1), false)[2], 7);
    ASSERT_EQ(copy.writeData(copy.stationID(), false), QEL::NoErr);
    EXPECT_EQ(f.coll.stationCount(), 3);
    EXPECT_EQ(copy.stationID(), 2);
    EXPECT_EQ(copy.state(), 5);
}

// On a station without samples the first whole array decides the sample count, here 12. An array
// of another length is refused afterwards, and a refused call must leave no region behind.
TEST(PStationEditing, FirstWholeArrayFixesTheSampleCount)
{
    FakeCollection coll;
    PStation station(nullptr, &coll);
    ASSERT_EQ(station.setupStorage(4), QEL::NoErr);
    const std::vector<double> twelve(12, 3.5);
    const V* depth = coll.dataVar(0);
    EXPECT_EQ(station.setRawValues(0, V::FLOAT, 4, true, false, 12, twelve.data(), nullptr, '2'), QEL::NoErr);
    EXPECT_EQ(station.sampleCount(), 12);
    EXPECT_EQ(station.dataCount(depth), 12);
    EXPECT_EQ(QByteArray(station.qfData(depth), 12), QByteArray(12, '2'));
    EXPECT_EQ(station.setRawValues(1, V::DOUBLE, 8, true, false, 11, twelve.data(), nullptr, '0'), QEL::BadParameter);
    EXPECT_EQ(station.rawDataArea().regionAddress(1), nullptr);
    EXPECT_EQ(station.setRawValues(1, V::DOUBLE, 8, true, true, 12, twelve.data(), nullptr, '0'), QEL::NotImplemented);
    // The list holds one text for 12 samples. The mismatch has to be caught before any text is
    // read from it.
    EXPECT_EQ(station.setStringValues(2, V::TEXT, 8, false, false, 12, QStringList() << "a", nullptr, '0'),
              QEL::BadParameter);
    EXPECT_EQ(
        station.setStringValues(5, V::NCSTRING, 1, false, false, 12, QVector<QString>(12, "a").toList(), nullptr, '0'),
        QEL::NotImplemented);
    EXPECT_EQ(station.rawDataArea().regionAddress(5), nullptr);
    // An error array in which all entries are missing is accepted but not stored, so it takes no
    // bytes.
    const std::vector<double> noErrors(12, miss);
    EXPECT_EQ(station.setRawErrorValues(0, V::FLOAT, 4, true, false, 12, noErrors.data()), QEL::NoErr);
    EXPECT_EQ(station.rawErrorArea().regionAddress(0), nullptr);
    EXPECT_EQ(station.errorByteCount(), 0u);
}

TEST(PStationEditing, WholeArraysOnAFreshStationAndOnArraysAlreadyThere)
{
    // All four numbers are exact in FLOAT as well as in DOUBLE, so one list can be compared with
    // what either variable returns.
    const std::vector<double> values {1.5, miss, -2, 4e3};
    const char given[] = "3048";
    struct
    {
        const char* name;
        int var;
        const char* flags;
        char defaultFlag;
        bool again;
        const char* storedFlags;
        int count;
    } cases[] = {
        // Without flags a missing value takes the missing-value flag ("1" of the generic scheme), the others the
        // default; given flags stay as they are.
        {"FLOAT, default flag", 0, nullptr, '2', false, "2122", 3},
        {"FLOAT, flags given", 0, given, '2', false, "3048", 3},
        {"DOUBLE, default flag", 1, nullptr, '1', false, "1111", 3},
        // A second array over the first keeps its flags where none are given, but for a missing value.
        {"FLOAT again, flags given", 0, given, '2', true, "3048", 3},
        {"FLOAT again, default flag", 0, nullptr, '5', true, "3148", 3},
    };
    for (const auto& c : cases) {
        FakeCollection coll;
        PStation station(nullptr, &coll);
        ASSERT_EQ(station.setupStorage(2), QEL::NoErr);
        const V* var = coll.dataVar(c.var);
        const int size = var->valueByteSize();
        // The first array gives the flags "3048" to the station. In the last case the second array
        // comes without flags: three are kept, the default '5' is not used, and the missing value
        // at sample 1 turns its '0' into '1', giving "3148".
        if (c.again) {
            ASSERT_EQ(station.setRawValues(c.var, var->valueType(), size, true, false, 4, values.data(), given, '0'),
                      QEL::NoErr);
        }
        EXPECT_EQ(station.setRawValues(c.var, var->valueType(), size, true, false, 4, values.data(), c.flags,
                                       c.defaultFlag),
                  QEL::NoErr)
            << c.name;
        EXPECT_EQ(station.sampleCount(), 4) << c.name;
        EXPECT_EQ(station.dataCount(var), c.count) << c.name;
        // Four flags and four values even after two arrays: the second replaces the first in the
        // byte totals and is not added to them.
        EXPECT_EQ(station.qfByteCount(), 4u) << c.name;
        EXPECT_EQ(station.valueByteCount(), 4u * static_cast<unsigned>(size)) << c.name;
        EXPECT_EQ(QByteArray(station.qfData(var), 4), QByteArray(c.storedFlags)) << c.name;
        const double* back = station.data(var, false);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(std::vector<double>(back, back + 4), values) << c.name;
    }

    // A type without numbers is refused on a fresh station: nothing stays of it, not even in the byte totals.
    FakeCollection coll;
    PStation station(nullptr, &coll);
    ASSERT_EQ(station.setupStorage(2), QEL::NoErr);
    const auto noNumbers = static_cast<V::ValueType>(9);
    EXPECT_EQ(station.setRawValues(0, noNumbers, 4, true, false, 4, values.data(), nullptr, '0'), QEL::BadParameter);
    EXPECT_EQ(station.sampleCount(), 0);
    EXPECT_EQ(station.qfByteCount(), 0u);
    EXPECT_EQ(station.valueByteCount(), 0u);
    EXPECT_EQ(station.rawDataArea().regionAddress(0), nullptr);
    EXPECT_EQ(station.qfDataArea().regionAddress(0), nullptr);
    // The refused call must not have fixed a sample count or left counts behind; a valid array on
    // the same station then gives the plain totals of 4 flag and 16 value bytes.
    EXPECT_EQ(station.setRawValues(0, V::FLOAT, 4, true, false, 4, values.data(), nullptr, '0'), QEL::NoErr);
    EXPECT_EQ(station.qfByteCount(), 4u);
    EXPECT_EQ(station.valueByteCount(), 16u);
}

TEST(PStationEditing, MetaTextsAtTheEdgesOfTheirField)
{
    // The Cruise meta variable of the fixture is a TEXT of 21 bytes: 20 and a closing zero.
    const QString twenty = "ABCDEFGHIJKLMNOPQRST";
    // The last character takes two bytes in UTF-8, so the text has 20 characters but 21 bytes, one
    // more than the field can hold beside its closing zero.
    const QString accented = QString::fromUtf8("ABCDEFGHIJKLMNOPQRS\xC3\xA9");
    struct
    {
        const char* name;
        QString text;
        QByteArray stored;
    } cases[] = {
        {"empty", "", QByteArray()},
        {"short", "CR01", "CR01"},
        {"nineteen", twenty.left(19), "ABCDEFGHIJKLMNOPQRS"},
        {"twenty", twenty, "ABCDEFGHIJKLMNOPQRST"},
        {"twenty-one", twenty + "U", "ABCDEFGHIJKLMNOPQRST"},
        {"long", twenty + twenty + twenty + twenty, "ABCDEFGHIJKLMNOPQRST"},
        {"accent that fits", QString::fromUtf8("Bo\xC3\xABt"), "Bo\xC3\xABt"},
        // Nineteen letters and a character of two bytes: only the letters fit.
        {"accent cut", accented, "ABCDEFGHIJKLMNOPQRS"},
        {"delete character", QString("a") + QChar(0x7F), QByteArray("a\x7F")},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_EQ(f.station.readData(0), QEL::NoErr);
        const V* cruise = f.coll.metaVar(0);
        // The flag argument missINT8 means that the flag already stored is kept.
        ASSERT_EQ(f.station.setStringValue(cruise, 0, c.text, QEL::missINT8, false), QEL::NoErr) << c.name;
        QByteArray expected = c.stored;
        // The whole field is compared, padded with zeros to 21 bytes. This catches remains of the
        // earlier "CR01" behind a shorter text, which the string getter would not show because it
        // stops at the first zero.
        expected.append(QByteArray(21 - expected.size(), '\0'));
        EXPECT_EQ(QByteArray(f.station.textData(cruise), 21), expected) << c.name;
        EXPECT_EQ(f.station.metaStringValue(cruise), QString::fromUtf8(c.stored)) << c.name;
    }
}

TEST(PStationEditing, SingleValueSettersAndTheirStatuses)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    // These two variables carry an id that the collection's layout does not know, so the station
    // has no region for them.
    V unlaidMeta("Extra", "", V::METABASIC, 0, V::FLOAT);
    unlaidMeta.setVarID(40);
    V unlaidText("Extra", "", V::METABASIC, 0, V::TEXT, 8);
    unlaidText.setVarID(40);
    PStation& s = f.station;
    V* depth = f.data(0);
    V* label = f.data(2);
    struct
    {
        const char* name;
        // std::function is needed here, since the calls capture the station and its variables by
        // reference.
        std::function<QEL::Status()> call;
        QEL::Status expected;
    } cases[] = {
        {"null value var", [&] { return s.setRawValue(nullptr, 0, 1, '0'); }, QEL::NotImplemented},
        {"text as number", [&] { return s.setRawValue(label, 0, 1, '0'); }, QEL::NotImplemented},
        {"number as text", [&] { return s.setStringValue(depth, 0, "x", '0', false); }, QEL::NotImplemented},
        {"meta error", [&] { return s.setRawErrorValue(f.coll.metaVar(2), 0, 1); }, QEL::NotImplemented},
        {"meta info", [&] { return s.setInfoStringValue(f.coll.metaVar(2), 0, "x", false); }, QEL::NotImplemented},
        {"index into number", [&] { return s.setIndexedTextStringID(depth, 0, 1, '0'); }, QEL::NotImplemented},
        {"sample n", [&] { return s.setRawValue(depth, 4, 1, '0'); }, QEL::BadParameter},
        {"sample -1", [&] { return s.setStringValue(label, -1, "x", '0', false); }, QEL::BadParameter},
        {"error sample n", [&] { return s.setRawErrorValue(depth, 4, 1); }, QEL::BadParameter},
        {"meta sample 1", [&] { return s.setRawValue(f.coll.metaVar(2), 1, 1, '0'); }, QEL::BadParameter},
        {"meta without region", [&] { return s.setRawValue(&unlaidMeta, 0, 1, '0'); }, QEL::VarNotFound},
        {"meta text without region", [&] { return s.setStringValue(&unlaidText, 0, "x", '0', false); },
         QEL::VarNotFound},
        {"array beyond memory", [&] { return s.allocateRawData(30, 1 << 30, '0', V::FLOAT); }, QEL::OutOfMemory},
        {"errors beyond memory", [&] { return s.allocateRawDataErrors(30, 1 << 30, V::FLOAT); }, QEL::OutOfMemory},
    };
    // All refused calls run on the same station, one after another. The checks after the loop show
    // that together they changed neither the depths nor the string pool, so a refused info text is
    // not left in the pool either.
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    EXPECT_EQ(f.values(0, false), (std::vector<double> {0, 10, 10.0001f, miss}));
    EXPECT_EQ(f.coll.pool.size(), 3);

    // Flag 127 keeps the stored flag; the count follows the values.
    EXPECT_EQ(s.setRawValue(depth, 3, 40, QEL::missINT8), QEL::NoErr);
    EXPECT_EQ(s.qfData(depth)[3], '0');
    EXPECT_EQ(s.dataCount(depth), 4);
    // Writing the missing value counts as removing the value: the count falls back from 4 to 3,
    // while the flag is still set to the one given.
    EXPECT_EQ(s.setRawValue(depth, 0, miss, '9'), QEL::NoErr);
    EXPECT_EQ(s.qfData(depth)[0], '9');
    EXPECT_EQ(s.dataCount(depth), 3);
    EXPECT_EQ(f.values(0, false), (std::vector<double> {miss, 10, 10.0001f, 40}));
    EXPECT_EQ(s.setRawValue(f.coll.metaVar(2), 0, 12.5, QEL::missINT8), QEL::NoErr);
    EXPECT_EQ(s.metaValue(QELVariable::LONGITUDEID), 12.5);
}

// Setting one value of a variable that has no array creates the array for all samples. The others
// must be filled with the missing value and the flag of missing values, or they would read as
// data.
TEST(PStationEditing, SetValueCreatesMissingArrays)
{
    Fixture f;
    // The values are removed from the stored station, so this has to happen before it is read.
    f.coll.stored[0].data.erase(1);
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    V* temp = f.data(1);
    EXPECT_EQ(f.station.setRawValue(temp, 2, 9.5, '0'), QEL::NoErr);
    EXPECT_EQ(f.values(1, false), (std::vector<double> {miss, miss, 9.5, miss}));
    const char missFlag = temp->missQfVal();
    // Starting with an empty QByteArray makes each + append a byte; the characters alone would be
    // added up as integers.
    EXPECT_EQ(QByteArray(f.station.qfData(temp), 4), QByteArray() + missFlag + missFlag + '0' + missFlag);
    EXPECT_EQ(f.station.dataCount(temp), 1);
}

TEST(PStationEditing, TextsAreCutAndCounted)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    V* label = f.data(2);
    f.station.countRawData();
    ASSERT_EQ(f.station.dataCount(label), 3);
    // The field has 8 bytes, so seven letters and the closing zero remain of the twenty. Sample 1
    // had an empty label, which did not count, so the count rises from 3 to 4.
    EXPECT_EQ(f.station.setStringValue(label, 1, "abcdefghijklmnopqrst", QEL::missINT8, false), QEL::NoErr);
    EXPECT_EQ(QByteArray(f.station.textData(label) + 8, 8), QByteArray("abcdefg\0", 8));
    EXPECT_EQ(f.station.dataCount(label), 4);
    // Seven bytes would hold "abcdef" and half of "é": the character is left out whole.
    EXPECT_EQ(f.station.setStringValue(label, 1, QString::fromUtf8("abcdef\xC3\xA9"), QEL::missINT8, false), QEL::NoErr);
    EXPECT_EQ(QByteArray(f.station.textData(label) + 8, 8), QByteArray("abcdef\0\0", 8));
    // An empty text counts as no value, but the flag given with it is stored all the same.
    EXPECT_EQ(f.station.setStringValue(label, 0, "", '3', false), QEL::NoErr);
    EXPECT_EQ(f.station.dataCount(label), 3);
    EXPECT_EQ(f.station.qfData(label)[0], '3');

    // Pooled meta texts: in place with update, a new pool entry without.
    const V* stationVar = f.coll.metaVar(1);
    // Changing the pool entry in place affects whatever refers to position 1, here also the code
    // of sample 1. Without update the text goes to a new entry and the old one stays for its other
    // users.
    EXPECT_EQ(f.station.setStringValue(stationVar, 0, "BETA", QEL::missINT8, true), QEL::NoErr);
    EXPECT_EQ(f.coll.pool, (QStringList {"alpha", "BETA", "gamma"}));
    EXPECT_EQ(f.station.setStringValue(stationVar, 0, "delta", QEL::missINT8, false), QEL::NoErr);
    EXPECT_EQ(f.station.metaStringIndex(1), 3u);
    EXPECT_EQ(f.station.metaStringValue(QELVariable::STATIONID), "delta");
    EXPECT_EQ(f.coll.pool.at(1), "BETA");

    V* code = f.data(3);
    f.station.countRawData();
    // Codes are counted like values: giving sample 2 a code raises the count from 3 to 4, and
    // taking the one of sample 0 away lowers it again.
    EXPECT_EQ(f.station.setIndexedTextStringID(code, 2, 0, QEL::missINT8), QEL::NoErr);
    EXPECT_EQ(f.station.dataCount(code), 4);
    EXPECT_EQ(f.station.setIndexedTextStringID(code, 0, QEL::missUINT32, QEL::missINT8), QEL::NoErr);
    EXPECT_EQ(f.station.dataCount(code), 3);
}

// Error arrays are optional, and their absence is what says that a variable has no errors. When
// the last error is set to missing the region itself has to go, along with its bytes; the next
// error creates it anew.
TEST(PStationEditing, ErrorAndInfoArraysVanishWhenEmptied)
{
    FakeCollection coll;
    StoredStation st = fixtureStation();
    // A single error is left, at sample 1, so removing that one empties the array.
    st.data[1].errors = {miss, 0.2, miss, miss};
    coll.stored = {st};
    PStation s(nullptr, &coll);
    ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
    ASSERT_EQ(s.readData(0), QEL::NoErr);
    s.countRawData();
    V* temp = coll.dataVar(1);
    ASSERT_TRUE(s.containsDataErrors(temp));
    EXPECT_EQ(s.setRawErrorValue(temp, 1, miss), QEL::NoErr);
    EXPECT_EQ(s.rawErrorArea().regionAddress(1), nullptr);
    EXPECT_FALSE(s.containsDataErrors(temp));
    EXPECT_EQ(s.errorByteCount(), 0u);
    EXPECT_EQ(s.errorData(temp), nullptr);

    EXPECT_EQ(s.setRawErrorValue(temp, 3, 0.5), QEL::NoErr);
    EXPECT_TRUE(s.containsDataErrors(temp));
    EXPECT_DOUBLE_EQ(s.errorData(temp)[3], 0.5);

    EXPECT_EQ(s.setInfoStringValue(temp, 2, "bubble", false), QEL::NoErr);
    EXPECT_TRUE(s.containsDataInfos(temp));
    EXPECT_EQ(s.infoStringValue(temp, 2), "bubble");
    EXPECT_EQ(s.setInfoStringValue(temp, 2, "bubbles", true), QEL::NoErr);
    EXPECT_EQ(s.infoStringValue(temp, 2), "bubbles");
    // "bubble" added a fourth entry to the pool; "bubbles" replaced it in place, so there is no
    // fifth.
    EXPECT_EQ(coll.pool.size(), 4);
}

namespace {
// Builds a station from depths alone. Temperature is 100 plus the original position, so after an
// insert, delete or sort the temperatures tell where each sample came from.
StoredStation depthStation(std::vector<double> depths)
{
    StoredStation s;
    s.sampleCount = static_cast<int>(depths.size());
    s.data[0].values = depths;
    for (size_t i = 0; i < depths.size(); ++i)
        s.data[1].values.push_back(100 + static_cast<double>(i));
    return s;
}
} // namespace

// The new sample goes behind samples of the same depth: 15 into 10, 15, 20 gives index 2, not 1.
// Its other variables are missing.
TEST(PStationEditing, InsertedSamplesGoAfterEqualPrimaryValues)
{
    struct
    {
        double primary;
        int index;
        std::vector<double> depth, temp;
    } cases[] = {
        {15, 2, {10, 15, 15, 20}, {100, 101, miss, 102}},
        {5, 0, {5, 10, 15, 20}, {miss, 100, 101, 102}},
        {25, 3, {10, 15, 20, 25}, {100, 101, 102, miss}},
    };
    for (const auto& c : cases) {
        FakeCollection coll;
        coll.stored = {depthStation({10, 15, 20})};
        // The last argument of insertSample() asks for a write. In a read-only collection the
        // insertion still takes place in memory and its index is returned, but nothing is written.
        coll.mode = QEL::ReadOnly;
        PStation s(nullptr, &coll);
        ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
        ASSERT_EQ(s.readData(0), QEL::NoErr);
        EXPECT_EQ(s.insertSample(c.primary, '1', true), c.index) << c.primary;
        ASSERT_EQ(s.sampleCount(), 4);
        EXPECT_EQ(std::vector<double>(s.data(coll.dataVar(0), false), s.data(coll.dataVar(0), false) + 4), c.depth);
        EXPECT_EQ(std::vector<double>(s.data(coll.dataVar(1), false), s.data(coll.dataVar(1), false) + 4), c.temp);
        EXPECT_EQ(s.qfData(coll.dataVar(0))[c.index], '1');
        EXPECT_EQ(coll.dataWrites, 0);
    }

    FakeCollection coll;
    PStation empty(nullptr, &coll);
    ASSERT_EQ(empty.setupStorage(4), QEL::NoErr);
    // A station without samples has no place to insert into and gives -1.
    EXPECT_EQ(empty.insertSample(1, '0', false), -1);

    coll.stored = {depthStation({10, 15, 20})};
    ASSERT_EQ(empty.readData(0), QEL::NoErr);
    empty.countRawData();
    coll.failWrites = true;
    // The sample stays in memory although -1 is returned. The next call shows it: 12 would go to
    // index 1 of 10, 15, 20, but it lands at 2, behind the 12 inserted here.
    EXPECT_EQ(empty.insertSample(12, '0', true), -1); // the write failed
    coll.failWrites = false;
    EXPECT_EQ(empty.insertSample(12, '0', true), 2);
    EXPECT_EQ(empty.state(), 5);
}

// Deleting returns the index of the sample before the deleted one, but at least 0: index 5 gives 4
// and index 0 gives 0. An index out of range gives -1, and so does the last remaining sample,
// which cannot be deleted.
TEST(PStationEditing, DeletedSamplesCloseTheGap)
{
    struct
    {
        int samples, index, result;
    } cases[] = {{1, 0, -1}, {3, 3, -1}, {3, -1, -1}, {3, 0, 0}, {7, 5, 4}};
    for (const auto& c : cases) {
        FakeCollection coll;
        std::vector<double> depths;
        for (int i = 0; i < c.samples; ++i)
            depths.push_back(10.0 * i);
        StoredStation st = depthStation(depths);
        st.data[1].errors.assign(static_cast<size_t>(c.samples), 0.5);
        // The last error differs from the rest, so it can be found again one place further down;
        // this shows that the errors moved together with the values.
        st.data[1].errors[static_cast<size_t>(c.samples - 1)] = 0.25;
        coll.stored = {st};
        PStation s(nullptr, &coll);
        ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
        ASSERT_EQ(s.readData(0), QEL::NoErr);
        s.countRawData();
        EXPECT_EQ(s.deleteSample(c.index), c.result) << c.samples << " " << c.index;
        if (c.result < 0) {
            EXPECT_EQ(s.sampleCount(), c.samples);
            continue;
        }
        ASSERT_EQ(s.sampleCount(), c.samples - 1);
        const double* depth = s.data(coll.dataVar(0), false);
        // The place of the deleted sample now holds its successor: with 7 samples and index 5 this
        // is the former sample 6 at depth 60.
        EXPECT_EQ(depth[c.index], 10.0 * (c.index + 1));
        EXPECT_EQ(s.errorData(coll.dataVar(1))[c.samples - 2], 0.25);
        // A successful deletion writes the station by itself, exactly once.
        EXPECT_EQ(coll.dataWrites, 1);
    }
}

// The missing value is numerically the smallest, so plain ascending order would put it first; it
// has to be treated apart to end up last. Samples 0, 1, 2 become 2, 0, 1, which turns the flags
// "abc" into "cab".
TEST(PStationEditing, SortingPutsMissingPrimaryValuesLast)
{
    FakeCollection coll;
    StoredStation st = depthStation({30, miss, 10});
    st.data[1].flags = "abc";
    coll.stored = {st};
    PStation s(nullptr, &coll);
    ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
    ASSERT_EQ(s.readData(0), QEL::NoErr);
    // Region -2 holds one byte per sample that belongs to no variable. It must be rearranged like
    // the rest, so "xyz" becomes "zxy".
    std::memcpy(s.qfDataArea().request(-2, 3), "xyz", 3);
    s.countRawData();
    EXPECT_TRUE(s.sortRawData());
    const double* depth = s.data(coll.dataVar(0), false);
    EXPECT_EQ(std::vector<double>(depth, depth + 3), (std::vector<double> {10, 30, miss}));
    const double* temp = s.data(coll.dataVar(1), false);
    EXPECT_EQ(std::vector<double>(temp, temp + 3), (std::vector<double> {102, 100, 101}));
    EXPECT_EQ(QByteArray(s.qfData(coll.dataVar(1)), 3), "cab");
    EXPECT_EQ(QByteArray(s.qfDataArea().regionAddress(-2), 3), "zxy");
    EXPECT_EQ(s.sortRawValues(0, V::FLOAT, 0, nullptr), QEL::BadParameter);
}

// A record whose primary values are equal, in runs or throughout, keeps the order of its other
// values among them.
TEST(PStationEditing, SortingKeepsTheOrderOfEqualPrimaryValues)
{
    // In the second case the temperatures are numbered by the place each sample should reach: the
    // six zeros carry 100 to 105 in their order, depth 10 has 106, the two 20s have 107 and 108,
    // and the missing depths 109 and 110. A correct sort therefore leaves the temperatures
    // ascending.
    const struct
    {
        std::vector<double> depth;
        std::vector<double> temp;
    } cases[] = {
        {std::vector<double>(40, 0.0), {}},
        {{20, 0, 0, 0, 10, 0, 0, 20, miss, 0, miss}, {107, 100, 101, 102, 106, 103, 104, 108, 109, 105, 110}},
    };
    for (const auto& c : cases) {
        FakeCollection coll;
        StoredStation st = depthStation(c.depth);
        if (!c.temp.empty())
            st.data[1].values = c.temp;
        coll.stored = {st};
        PStation s(nullptr, &coll);
        ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
        ASSERT_EQ(s.readData(0), QEL::NoErr);
        s.countRawData();
        EXPECT_TRUE(s.sortRawData());
        const int n = int(c.depth.size());
        const double* temp = s.data(coll.dataVar(1), false);
        std::vector<double> expected(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            expected[size_t(i)] = c.temp.empty() ? 100 + i : c.temp[size_t(i)];
        if (!c.temp.empty())
            std::sort(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<double>(temp, temp + n), expected);
    }
}

// An import is limited like a write, but by leaving out variables once the samples fit: of six
// variables with 19999 samples five are taken, 99995 values, as the sixth would make 119994. The
// station still has 19999 samples.
TEST(PStationEditing, ImportStationsAreCutForGenericCollections)
{
    struct
    {
        CollectionFormat format;
        int vars, samples, taken;
        bool cut;
    } cases[] = {
        {QELGENERIC, 1, 25000, 19999, true},
        {QELGENERIC, 6, 19999, 5 * 19999, true},
        {QELGENERIC, 5, 100, 500, false},
        {QELCF6, 2, 25000, 50000, false},
    };
    for (const auto& c : cases) {
        FakeCollection coll(c.format, c.vars);
        PStation s(nullptr, &coll);
        ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
        // The import station is given a pointer to this description, so the description is
        // declared first and outlives it.
        const QELCollectionInfo info = describe(coll);
        RImportStation import(&info);
        QList<int> active;
        for (int v = 0; v < c.vars; ++v)
            active.append(4 + v);
        import.setActiveTargetVarIDs(active);
        for (int v = 0; v < c.vars; ++v) {
            // The box is filled directly, so its number of non-missing values has to be brought up
            // to date before the station takes the data.
            RVarDataContainer& box = import.varDataContainerAt(4 + v);
            box.values.assign(static_cast<size_t>(c.samples), 2.0);
            box.flags = QByteArray(c.samples, '0');
            box.updateNonMissDataCount();
        }
        bool cut = false;
        EXPECT_EQ(s.setRawData(import, cut), c.taken) << c.vars << " " << c.samples;
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(s.sampleCount(), std::min(c.samples, c.format == QELGENERIC ? 19999 : c.samples));
        EXPECT_EQ(s.data(coll.dataVar(4), false)[0], 2.0);
    }
}

// Core meta data of an import goes to the matching variables of the collection: the cruise into
// its fixed text field, the station name, which the pool does not contain yet, as an indexed text.
TEST(PStationEditing, ImportMetaDataIsNormalised)
{
    FakeCollection coll;
    PStation s(nullptr, &coll);
    ASSERT_EQ(s.setupStorage(4), QEL::NoErr);
    RImportStation import(nullptr);
    RCoreMetaData& core = import.coreMetaData();
    core.cruise = "M123";
    core.station = "St 7";
    core.longitude = -20.25;
    core.latitude = 60;
    core.latitudeFlag = '4';
    EXPECT_EQ(s.setRawMetaData(import), QEL::NoErr);
    char flag = 0;
    EXPECT_EQ(s.metaStringValue(QELVariable::CRUISEID), "M123");
    EXPECT_EQ(s.metaStringValue(QELVariable::STATIONID), "St 7");
    // Asked for by variable, the longitude comes back with its sign, as it was given.
    EXPECT_EQ(s.metaValue(coll.metaVar(2)), -20.25);
    EXPECT_EQ(s.metaValue(QELVariable::LATITUDEID, &flag), 60);
    EXPECT_EQ(flag, '4');
}
