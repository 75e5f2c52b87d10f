#include "collection/PStation.h"
#include "collection/DataValues.h"
#include "collection/PCollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
using V = QELVariable;
constexpr double miss = -1e10;

// One station as the fake storage keeps it: meta values as doubles (texts for
// TEXT, pool indexes for INDEXED_TEXT) and per data variable doubles or texts.
struct StoredStation
{
    QString cruise = "CR01";
    uint32_t stationIndex = 1;
    double lon = -10, lat = 54.5;
    uint32_t accession = 42;
    std::vector<std::vector<double>> values; // numeric variables by id; empty: no values
    std::vector<QByteArray> labels; // the TEXT variable
    std::vector<uint32_t> codes; // the INDEXED_TEXT variable
    std::vector<double> tempErrors;
    QByteArray tempFlags;
    int sampleCount = 0;
};

// A collection of a few meta variables and four data variables (depth, temperature
// with errors, a TEXT label and an INDEXED_TEXT code), reading and writing stations
// kept in memory.
class FakeCollection : public PCollection
{
public:
    explicit FakeCollection(CollectionFormat fmt = QELCF6, int extraVars = 0) : fmt(fmt)
    {
        addMeta(new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21));
        addMeta(new V("Station", "", V::METASTATION, 0, V::INDEXED_TEXT));
        addMeta(new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT));
        addMeta(new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT));
        addMeta(new V("Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER));
        addData(new V("Depth", "m", V::BASIC, 1, V::FLOAT));
        addData(new V("Temperature", "degC", V::BASIC, 3, V::DOUBLE));
        addData(new V("Label", "", V::BASIC, 0, V::TEXT, 8));
        addData(new V("Code", "", V::BASIC, 0, V::INDEXED_TEXT));
        for (int i = 0; i < extraVars; ++i)
            addData(new V(QString("X%1").arg(i), "", V::BASIC, 1, V::FLOAT));
    }
    ~FakeCollection() override
    {
        qDeleteAll(metas);
        qDeleteAll(datas);
    }

    CollectionFormat collectionFormat() const override { return fmt; }
    int metaVarCount() const override { return metas.size(); }
    QELVariable* metaVar(int i) const override { return metas.value(i); }
    int dataVarCount() const override { return datas.size(); }
    QELVariable* dataVar(int id) const override { return datas.value(id); }
    QEL::AccessMode currentAccessMode() const override { return mode; }
    int stationCount() const override { return static_cast<int>(stored.size()); }
    QString stringPoolString(uint32_t index) const override { return pool.value(static_cast<int>(index)); }

    QEL::Status readMetaData(int id, PStation* station) override
    {
        ++metaReads;
        const StoredStation& s = stored[static_cast<size_t>(id)];
        char* image = stationMetaDataPtr(station);
        RMemArea* values = nullptr;
        stationMetaDataMemAreas(station, &values, nullptr);
        std::strncpy(values->regionAddress(0), s.cruise.toLatin1().constData(), 20);
        std::memcpy(values->regionAddress(1), &s.stationIndex, 4);
        const float lon = static_cast<float>(s.lon), lat = static_cast<float>(s.lat);
        std::memcpy(values->regionAddress(2), &lon, 4);
        std::memcpy(values->regionAddress(3), &lat, 4);
        std::memcpy(values->regionAddress(4), &s.accession, 4);
        (void)image;
        setDataRecordProperties(station, 100, 0, 0, s.sampleCount, 0, 0);
        return QEL::NoErr;
    }

    QEL::Status readData(PStation* station) override
    {
        ++dataReads;
        const StoredStation& s = stored[static_cast<size_t>(station->stationID() < 0 ? 0 : station->stationID())];
        const int n = s.sampleCount;
        RMemArea *raw, *qf, *err;
        stationMemAreas(station, &raw, &qf, &err);
        for (size_t id = 0; id < s.values.size(); ++id) {
            if (s.values[id].empty())
                continue;
            const V* v = datas[static_cast<int>(id)];
            char* r = raw->request(static_cast<int>(id), n * v->valueByteSize());
            DataValues::rawDataFromDouble(r, s.values[id].data(), v->valueType(), n);
            char* f = qf->request(static_cast<int>(id), n);
            std::memset(f, '0', static_cast<size_t>(n));
        }
        if (!s.tempFlags.isEmpty())
            std::memcpy(qf->regionAddress(1), s.tempFlags.constData(), static_cast<size_t>(n));
        if (!s.tempErrors.empty())
            DataValues::rawDataFromDouble(err->request(1, 8 * n), s.tempErrors.data(), V::DOUBLE, n);
        if (!s.labels.empty()) {
            char* r = raw->request(2, 8 * n);
            std::memset(r, 0, static_cast<size_t>(8 * n));
            for (int i = 0; i < n; ++i)
                std::strncpy(r + 8 * i, s.labels[static_cast<size_t>(i)].constData(), 7);
            std::memset(qf->request(2, n), '0', static_cast<size_t>(n));
        }
        if (!s.codes.empty()) {
            std::memcpy(raw->request(3, 4 * n), s.codes.data(), static_cast<size_t>(4 * n));
            std::memset(qf->request(3, n), '0', static_cast<size_t>(n));
        }
        return QEL::NoErr;
    }

    QEL::Status writeData(int& id, PStation* station, bool) override
    {
        ++dataWrites;
        StoredStation s;
        s.sampleCount = station->sampleCount();
        if (id < 0 || id >= stationCount()) {
            id = stationCount();
            stored.push_back(s);
        }
        return QEL::NoErr;
    }

    QList<V*> metas, datas;
    std::vector<StoredStation> stored;
    QStringList pool = {"alpha", "beta", "gamma"};
    QEL::AccessMode mode = QEL::ReadWrite;
    CollectionFormat fmt;
    int metaReads = 0, dataReads = 0, dataWrites = 0;

private:
    void addMeta(V* v)
    {
        v->setVarID(metas.size());
        metas.append(v);
    }
    void addData(V* v)
    {
        v->setVarID(datas.size());
        datas.append(v);
    }
};

// Four samples: depth 0, 10, 10.0001 and missing; temperatures 5..8 with flags
// 0 1 0 0 and errors; labels "ab", "", "abc", "xb"; codes alpha, beta, none, gamma.
StoredStation fixtureStation()
{
    StoredStation s;
    s.sampleCount = 4;
    s.values = {{0, 10, 10.0001, miss}, {5, 6, 7, 8}};
    s.tempErrors = {0.1, 0.2, 0.3, 0.4};
    s.tempFlags = "0100";
    s.labels = {"ab", "", "abc", "xb"};
    s.codes = {0, 1, QEL::missUINT32, 2};
    return s;
}

struct Fixture
{
    explicit Fixture(CollectionFormat fmt = QELCF6) : coll(fmt), station(nullptr, &coll)
    {
        coll.stored = {fixtureStation(), fixtureStation()};
        coll.stored[1].lon = 20;
        EXPECT_EQ(station.setupStorage(16), QEL::NoErr);
    }
    V* data(int id) { return coll.datas[id]; }
    std::vector<double> values(int id, bool filtered)
    {
        const double* d = station.data(data(id), filtered);
        return d ? std::vector<double>(d, d + station.sampleCount()) : std::vector<double>();
    }
    FakeCollection coll;
    PStation station;
};
} // namespace

TEST(PStation, ReadsEachStationOnceAndKeepsItOnABadId)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.station.readMetaData(0), QEL::NoErr);
    EXPECT_EQ(f.coll.metaReads, 1);
    EXPECT_EQ(f.coll.dataReads, 1);
    EXPECT_EQ(f.station.state(), PStation::MetaLoaded | PStation::DataLoaded);

    for (int bad : {-1, 2}) {
        EXPECT_EQ(f.station.readData(bad), QEL::StatIDOutOfRange) << bad;
        EXPECT_EQ(f.station.readMetaData(bad), QEL::StatIDOutOfRange) << bad;
    }
    EXPECT_EQ(f.station.stationID(), 0);
    EXPECT_EQ(f.values(0, false), (std::vector<double> {0, 10, 10.0001f, miss}));

    ASSERT_EQ(f.station.readData(1), QEL::NoErr);
    EXPECT_EQ(f.station.metaValue(QELVariable::LONGITUDEID), 20);
    EXPECT_EQ(f.coll.metaReads, 2);
}

TEST(PStation, SetupNeedsARecordLayout)
{
    PCollection empty;
    PStation station(nullptr, &empty);
    EXPECT_EQ(station.setupStorage(10), QEL::CollOpenErr);
    EXPECT_EQ(station.metaValue(QELVariable::LONGITUDEID), miss);
    EXPECT_TRUE(station.metaStringValue(QELVariable::CRUISEID).isEmpty());
    EXPECT_EQ(station.readData(0), QEL::StatIDOutOfRange);
}

TEST(PStation, MetaValuesByPositionAndByVariable)
{
    Fixture f;
    ASSERT_EQ(f.station.readMetaData(0), QEL::NoErr);
    V* lonVar = f.coll.metas[2];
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
        char flag = 'x';
        EXPECT_EQ(f.station.metaValue(c.id, &flag), c.value) << c.id;
        EXPECT_EQ(f.station.metaStringValue(c.id, nullptr, 3 - (c.id == QELVariable::ACCESSIONNUMBERID) * 3), c.text)
            << c.id;
        EXPECT_EQ(flag, c.id == QELVariable::TYPEID ? 'x' : '1') << c.id;
    }
    EXPECT_EQ(f.station.metaValue(lonVar), -10);
    EXPECT_EQ(f.station.metaValue(f.data(0)), miss);
    EXPECT_EQ(f.station.metaStringValue(f.coll.metas[0]), "CR01");
    EXPECT_EQ(f.station.metaStringValue(f.coll.metas[1]), "beta");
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
    EXPECT_EQ(f.station.doubleErrorArea().regionAddress(0), nullptr);
    EXPECT_EQ(QByteArray(f.station.qfData(f.data(1)), 4), "0100");
    EXPECT_STREQ(f.station.textData(f.data(2)) + 16, "abc");
    EXPECT_STREQ(f.station.textData(f.coll.metas[0]), "CR01");

    V derived("Sigma", "", V::DERIVED, 3, V::FLOAT);
    derived.setVarID(32001);
    const QELVariable* none[] = {nullptr, f.coll.metas[2], f.data(2), f.data(3), &derived};
    for (const QELVariable* v : none)
        EXPECT_EQ(f.station.data(v, false), nullptr);
    EXPECT_EQ(f.station.textData(f.data(0)), nullptr);

    f.station.clear();
    EXPECT_EQ(f.station.data(f.data(1), false), nullptr); // no samples
    EXPECT_EQ(f.station.metaValue(QELVariable::LATITUDEID), 0);
}

TEST(PStation, SampleFilterHidesRejectedSamplesInEveryFilteredVariable)
{
    struct
    {
        const char* name;
        void (*setup)(QELSampleFilter&);
        int rejected;
        std::vector<double> depth, temp;
    } cases[] = {
        {"flag 0 only",
         [](QELSampleFilter& s) {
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
        EXPECT_TRUE(f.station.setSampleFilter(filter)) << c.name;
        EXPECT_FALSE(f.station.setSampleFilter(filter)) << c.name;
        EXPECT_EQ(f.values(0, true), c.depth) << c.name;
        EXPECT_EQ(f.values(1, true), c.temp) << c.name;
        EXPECT_EQ(f.values(1, false), unfiltered) << c.name;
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
    f.values(1, true);
    // A changed value array would change the bits only when they were recomputed.
    reinterpret_cast<double*>(f.station.doubleDataArea().regionAddress(0))[0] = 99;
    EXPECT_FALSE(f.station.sampleFilterBits().testBit(0));
    EXPECT_EQ(f.values(0, true)[0], 0);
    f.station.clearDoubleMemAreas();
    EXPECT_EQ(f.values(1, true), (std::vector<double> {5, 6, miss, miss}));
}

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
        s.values.resize(4 + c.vars);
        for (int v = 0; v < c.vars; ++v)
            s.values[4 + v].assign(static_cast<size_t>(c.samples), 1.5);
        coll.stored = {s};
        PStation station(nullptr, &coll);
        ASSERT_EQ(station.setupStorage(100), QEL::NoErr);
        ASSERT_EQ(station.readData(0), QEL::NoErr);
        station.countRawData();
        const uint32_t n = static_cast<uint32_t>(c.expectedSamples);
        EXPECT_EQ(station.sampleCount(), c.expectedSamples) << c.vars << " " << c.samples;
        EXPECT_EQ(station.qfByteCount(), n * c.vars);
        EXPECT_EQ(station.valueByteCount(), 4 * n * c.vars);
        EXPECT_EQ(station.dataCount(coll.datas[4]), c.expectedSamples);
        EXPECT_EQ(station.dataTotalByteSize(), 5 * n * c.vars + (c.format == QELGENERIC ? 0 : n));
    }
}

TEST(PStation, CountsAndIndicatorsOfTheFixture)
{
    Fixture f;
    ASSERT_EQ(f.station.readData(0), QEL::NoErr);
    EXPECT_EQ(f.station.countRawData(), 4u * 4 + 8 * 4 + 8 * 4 + 4 * 4);
    EXPECT_EQ(f.station.errorByteCount(), 32u);
    const int counts[] = {3, 4, 3, 3}; // a missing depth, an empty label and a missing code
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(f.station.dataCount(f.data(id)), counts[id]) << id;
    EXPECT_TRUE(f.station.containsDataErrors(f.data(1)));
    EXPECT_FALSE(f.station.containsDataErrors(f.data(0)));

    V derived("Sigma", "", V::DERIVED, 3, V::FLOAT);
    derived.setVarID(32000);
    f.station.setDataCount(&derived, 7);
    EXPECT_EQ(f.station.dataCount(&derived), 7);
    EXPECT_FALSE(f.station.containsDataInfos(&derived));
    uint32_t refs[4] = {2, QEL::missUINT32, 0, 1};
    std::memcpy(f.station.infoRefArea().request(32000, 16), refs, 16);
    EXPECT_TRUE(f.station.containsDataInfos(&derived));
    EXPECT_FALSE(f.station.containsDataInfos(f.data(1)));
    const QString infos[] = {"gamma", "", "alpha", "beta"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.station.infoStringValue(&derived, i), infos[i]);
    EXPECT_TRUE(f.station.infoStringValue(&derived, 4).isEmpty());

    struct
    {
        int count;
        bool was, is;
        int expected;
    } adjust[] = {{3, true, false, 2}, {0, true, false, 0}, {3, false, true, 4}, {3, true, true, 3}};
    for (const auto& a : adjust)
        EXPECT_EQ(PStation::adjustCount(a.count, a.was, a.is), a.expected);
}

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

    f.station.countRawData();
    PStation copy(nullptr, &f.coll);
    ASSERT_EQ(copy.setupStorage(4), QEL::NoErr);
    copy.copy(&f.station);
    EXPECT_EQ(copy.stationID(), -1);
    EXPECT_EQ(copy.metaStringValue(QELVariable::CRUISEID), "CR01");
    EXPECT_EQ(copy.data(f.data(1), false)[2], 7);
    ASSERT_EQ(copy.writeData(copy.stationID(), false), QEL::NoErr);
    EXPECT_EQ(f.coll.stationCount(), 3);
    EXPECT_EQ(copy.stationID(), 2);
    EXPECT_EQ(copy.state(), 5);
}
