#include "collection/PCF6Collection.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"
#include "collection/QELSampleFilter.h"

#include <QBitArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// Stations of QELCF5 and QELCF6 files read one after another into one station object: each read gives the
// stored values, flags and meta texts, whatever the station read before held, was edited to or lacked.
namespace {
using V = QELVariable;
constexpr double miss = -1e10;

// One data variable of each numeric type, so that every conversion of packed values is seen.
const V::ValueType types[]
    = {V::FLOAT, V::DOUBLE, V::SHORT, V::UNSIGNED_SHORT, V::INTEGER, V::UNSIGNED_INTEGER, V::BYTE, V::SIGNED_BYTE};
constexpr int varCount = sizeof types / sizeof types[0];

struct Stored
{
    const char* cruise;
    const char* station;
    double lon;
    std::vector<std::vector<double>> columns; // per variable; empty: the variable is absent
    std::vector<double> doubleErrors; // of the DOUBLE variable; empty: none
    const char* flags; // of every present variable
};

// Values every type holds exactly; 0.5 and 2.25 only where FLOAT and DOUBLE take them.
std::vector<std::vector<double>> columnsOf(std::vector<double> ints, std::vector<double> fractions)
{
    std::vector<std::vector<double>> columns(varCount, ints);
    columns[0] = columns[1] = fractions;
    return columns;
}

const Stored full
    = {"CRUISE1", "STATN01", -10.5, columnsOf({1, miss, 100}, {0.5, miss, 2.25}), {0.25, miss, 0.5}, "040"};
// Short texts after long ones; the SHORT variable absent; no error values.
Stored withoutShort()
{
    Stored s = {"C", "S", 20, columnsOf({7, 8, miss}, {miss, -3, 4}), {}, "400"};
    s.columns[2].clear();
    return s;
}
// Five samples: another layout of the block.
const Stored longer = {"CR2", "X", 30, columnsOf({5, 6, 7, 8, 9}, {1.5, 2.5, 3.5, miss, 5.5}), {}, "00400"};

template<typename Storage> class StoredReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        coll = std::make_unique<Storage>(dir.path() + "/coll.qel");
        QList<V*> metas
            = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8), new V("Station", "", V::METASTATION, 0, V::TEXT, 8),
               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
        QList<V*> datas;
        for (int i = 0; i < varCount; ++i)
            datas.append(new V(QString("V%1").arg(i), "", V::BASIC, 2, types[i]));
        ASSERT_EQ(coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                               QELQualityFlagSet::QEL),
                  QEL::NoErr);
        qDeleteAll(metas);
        qDeleteAll(datas);
        coll->close();
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
    }

    void write(const Stored& d)
    {
        PStation st(nullptr, coll.get());
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        st.setStringValue(coll->metaVar(0), 0, d.cruise, '0', false);
        st.setStringValue(coll->metaVar(1), 0, d.station, '0', false);
        st.setRawValue(coll->metaVar(2), 0, d.lon, '0');
        st.setRawValue(coll->metaVar(3), 0, 45, '0');
        for (int i = 0; i < varCount; ++i) {
            const std::vector<double>& column = d.columns[static_cast<size_t>(i)];
            if (column.empty())
                continue;
            const V* v = coll->dataVar(i);
            ASSERT_EQ(st.setRawValues(i, v->valueType(), v->valueByteSize(), true, false,
                                      static_cast<int>(column.size()), column.data(), d.flags, '0'),
                      QEL::NoErr);
        }
        for (size_t k = 0; k < d.doubleErrors.size(); ++k) {
            if (d.doubleErrors[k] != miss) {
                ASSERT_EQ(st.setRawErrorValue(coll->dataVar(1), static_cast<int>(k), d.doubleErrors[k]), QEL::NoErr);
            }
        }
        ASSERT_EQ(st.writeData(-1, true), QEL::NoErr);
    }

    // The station's values (plain and with the samples of flag '4' rejected), flags, error values and meta texts.
    void expectStation(PStation& st, int id, const Stored& d)
    {
        ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
        EXPECT_EQ(st.metaStringValue(coll->metaVar(0)), d.cruise) << id;
        EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), d.station) << id;
        EXPECT_FLOAT_EQ(st.metaValue(V::LONGITUDEID), d.lon < 0 ? d.lon + 360 : d.lon) << id;
        const int n = static_cast<int>(d.columns[0].size());
        ASSERT_EQ(st.sampleCount(), n) << id;
        for (int i = 0; i < varCount; ++i) {
            const V* v = coll->dataVar(i);
            const std::vector<double>& column = d.columns[static_cast<size_t>(i)];
            if (column.empty()) {
                EXPECT_EQ(st.data(v, false), nullptr) << id << " " << i;
                EXPECT_EQ(st.data(v, true), nullptr) << id << " " << i;
                EXPECT_EQ(st.dataCount(v), 0) << id << " " << i;
                continue;
            }
            const double* values = st.data(v, false);
            const double* filtered = st.data(v, true);
            const char* flags = st.qfData(v);
            ASSERT_TRUE(values && filtered && flags) << id << " " << i;
            for (int k = 0; k < n; ++k) {
                EXPECT_EQ(values[k], column[static_cast<size_t>(k)]) << id << " " << i << " " << k;
                EXPECT_EQ(filtered[k], d.flags[k] == '4' ? miss : column[static_cast<size_t>(k)])
                    << id << " " << i << " " << k;
                EXPECT_EQ(flags[k], column[static_cast<size_t>(k)] == miss ? flags[k] : d.flags[k])
                    << id << " " << i << " " << k;
            }
            // A second ask gives the same array.
            EXPECT_EQ(st.data(v, false), values) << id << " " << i;
        }
        // QELCF5 keeps no error values.
        const double* errors = st.errorData(coll->dataVar(1));
        if (d.doubleErrors.empty() || std::is_same<Storage, PCF5Collection>::value) {
            EXPECT_EQ(errors, nullptr) << id;
        } else {
            ASSERT_NE(errors, nullptr) << id;
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(errors[k], d.doubleErrors[static_cast<size_t>(k)]) << id << " " << k;
        }
    }

    // Every variable's samples of flag '4' rejected.
    static QELSampleFilter rejectingFour()
    {
        QELSampleFilter filter;
        QBitArray accepted(256, true);
        accepted.clearBit('4');
        for (int i = 0; i < varCount; ++i)
            filter.setQualityFilter(i, accepted);
        return filter;
    }

    QTemporaryDir dir;
    std::unique_ptr<Storage> coll;
};

using Storages = ::testing::Types<PCF5Collection, PCF6Collection>;
TYPED_TEST_SUITE(StoredReadTest, Storages);
} // namespace

TYPED_TEST(StoredReadTest, eachReadGivesTheStoredStationWhateverCameBefore)
{
    const Stored without = withoutShort();
    for (const Stored* d : {&full, &without, &longer, &full})
        this->write(*d);
    PStation st(nullptr, this->coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    st.setSampleFilter(this->rejectingFour());
    const Stored* stored[] = {&full, &without, &longer, &full};
    for (int id : {0, 1, 0, 2, 1, 1, 3, 2, 0, 3})
        this->expectStation(st, id, *stored[id]);
}

TYPED_TEST(StoredReadTest, editsClearingAndMetaOnlyReadsLeaveNothingForTheNextRead)
{
    const Stored without = withoutShort();
    for (const Stored* d : {&full, &without, &longer})
        this->write(*d);
    PStation st(nullptr, this->coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    st.setSampleFilter(this->rejectingFour());
    const V* shortVar = this->coll->dataVar(2);

    // An edit in memory, then other stations, then the edited one again: its stored values.
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_NE(st.data(shortVar, false), nullptr);
    ASSERT_EQ(st.setRawValue(shortVar, 2, 42, '0'), QEL::NoErr);
    EXPECT_EQ(st.data(shortVar, false)[2], 42);
    this->expectStation(st, 1, without);
    this->expectStation(st, 0, full);

    // The record alone after a station with every variable: no values of the one before.
    ASSERT_EQ(st.readMetaData(1), QEL::NoErr);
    EXPECT_EQ(st.metaStringValue(this->coll->metaVar(0)), "C");
    for (int i = 0; i < varCount; ++i)
        EXPECT_EQ(st.data(this->coll->dataVar(i), false), nullptr) << i;
    this->expectStation(st, 1, without);

    // Values and a variable added to a station in memory go with the next read.
    ASSERT_EQ(st.readData(2), QEL::NoErr);
    const double added[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(st.setRawValues(2, V::SHORT, 2, true, false, 5, added, nullptr, '0'), QEL::NoErr);
    ASSERT_EQ(st.setRawErrorValue(this->coll->dataVar(0), 0, 0.5), QEL::NoErr);
    this->expectStation(st, 1, without);

    st.clear();
    EXPECT_EQ(st.metaStringValue(this->coll->metaVar(0)), "");
    EXPECT_EQ(st.data(this->coll->dataVar(0), false), nullptr);
    this->expectStation(st, 2, longer);
}

// A variable handle whose id, kind or value type changes between reads (and within one) is converted as it is at
// each ask: the values of the stored variable it now names, none while it names no numbers per sample.
TYPED_TEST(StoredReadTest, aVariableChangedBetweenReadsIsTakenAsItIsNow)
{
    for (const Stored* d : {&full, &full, &longer})
        this->write(*d);
    PStation st(nullptr, this->coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    std::unique_ptr<V> handle(this->coll->dataVar(0)->createClone());
    const auto expectColumn = [&](const Stored& d, int column, const char* what) {
        const double* values = st.data(handle.get(), false);
        ASSERT_NE(values, nullptr) << what;
        const std::vector<double>& expected = d.columns[static_cast<size_t>(column)];
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(values[k], expected[k]) << what << " " << k;
    };
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    expectColumn(full, 0, "the first");
    handle->setProperties(*this->coll->dataVar(2));
    expectColumn(full, 2, "another variable, same station");
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    expectColumn(full, 2, "another variable, next station");
    handle->setType(V::METABASIC);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.data(handle.get(), false), nullptr);
    handle->setType(V::BASIC);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    expectColumn(full, 2, "a data variable again");
    handle->setProperties(*this->coll->dataVar(1));
    handle->setValueType(V::TEXT, 8);
    ASSERT_EQ(st.readData(2), QEL::NoErr);
    EXPECT_EQ(st.data(handle.get(), false), nullptr);
    handle->setValueType(V::DOUBLE);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    expectColumn(full, 1, "a number again");
    handle->setVarID(0);
    handle->setValueType(V::FLOAT);
    ASSERT_EQ(st.readData(2), QEL::NoErr);
    expectColumn(longer, 0, "another id and type, another layout");
}

// Two station objects reading in turn: each read lays out the areas for the station read, also where the other object
// read a station of another layout in between, so that the layout the collection keeps for the next station changed
// while an object's areas held the one before.
TYPED_TEST(StoredReadTest, stationObjectsReadingInTurnEachGetTheLayoutOfTheStationRead)
{
    const Stored without = withoutShort();
    const Stored* stored[] = {&full, &without, &full, &without, &longer, &full, &longer};
    for (const Stored* d : stored)
        this->write(*d);
    PStation first(nullptr, this->coll.get());
    PStation second(nullptr, this->coll.get());
    for (PStation* st : {&first, &second}) {
        ASSERT_EQ(st->setupStorage(16), QEL::NoErr);
        st->setSampleFilter(this->rejectingFour());
    }
    const struct
    {
        PStation* st;
        int id;
    } reads[] = {{&first, 0}, {&first, 2}, {&second, 1}, {&first, 3}, {&second, 0}, {&first, 1}, {&second, 4},
                 {&first, 6}, {&second, 5}, {&first, 4}, {&second, 2}, {&second, 6}, {&first, 5}, {&first, 3}};
    for (const auto& r : reads)
        this->expectStation(*r.st, r.id, *stored[r.id]);
}

TYPED_TEST(StoredReadTest, aRecordOrBlockThatCannotBeReadLeavesNothingOfItsBytes)
{
    for (const Stored* d : {&full, &longer, &full})
        this->write(*d);
    const QString base = this->coll->baseDir();
    this->coll->close();
    this->coll->open(QEL::ReadOnly);
    ASSERT_EQ(this->coll->stationCount(), 3);
    PStation st(nullptr, this->coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    st.setSampleFilter(this->rejectingFour());
    this->expectStation(st, 2, full);
    ASSERT_EQ(st.readMetaData(1), QEL::NoErr);
    const int64_t secondBlock = st.dataOffset();

    // Another program cuts the last record short, and the data file within the block of the second station.
    QFile metadata(base + "metadata");
    ASSERT_TRUE(metadata.open(QIODevice::ReadWrite));
    ASSERT_TRUE(metadata.resize(metadata.size() - 3));
    metadata.close();
    QFile data(base + "data");
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.resize(secondBlock + 8));
    data.close();

    // The block read fails after the regions were laid out: none of them is left over the bytes read before.
    EXPECT_NE(st.readData(1), QEL::NoErr);
    for (int i = 0; i < varCount; ++i)
        EXPECT_EQ(st.data(this->coll->dataVar(i), false), nullptr) << i;
    EXPECT_EQ(st.qfData(this->coll->dataVar(0)), nullptr);
    // The record read fails: nothing of the record before is left either.
    EXPECT_NE(st.readData(2), QEL::NoErr);
    EXPECT_EQ(st.state(), 0);
    EXPECT_EQ(st.metaStringValue(this->coll->metaVar(0)), "");
    EXPECT_EQ(st.data(this->coll->dataVar(0), false), nullptr);
    this->expectStation(st, 0, full);
}

namespace {
// Station k of a long run: three samples, every 7th without the SHORT variable, every 11th of five samples, so
// that layouts change in the middle of the run; values and texts tell the station apart.
struct RunStation
{
    std::string cruise, station;
    std::vector<std::vector<double>> columns;
    std::string flags;
};

RunStation runStation(int k)
{
    RunStation s;
    s.cruise = "C" + std::to_string(k % 997);
    s.station = "S" + std::to_string(k);
    const int n = k % 11 == 5 ? 5 : 3;
    s.columns.assign(varCount, {});
    for (int i = 0; i < varCount; ++i)
        for (int j = 0; j < n; ++j)
            s.columns[static_cast<size_t>(i)].push_back((k * 3 + j + i) % 100);
    s.columns[0][1] = miss;
    if (k % 7 == 3)
        s.columns[2].clear();
    s.flags = std::string(static_cast<size_t>(n), '0');
    s.flags[static_cast<size_t>(n - 1)] = k % 2 ? '4' : '1';
    return s;
}
} // namespace

TYPED_TEST(StoredReadTest, runsOfStationsInFileOrderAcrossTheReadAheadFailedBlocksAndReadsOutOfOrder)
{
    // Enough stations that their records and blocks pass the read-ahead buffers' ends many times.
    constexpr int count = 4000;
    {
        PStation st(nullptr, this->coll.get());
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        for (int k = 0; k < count; ++k) {
            const RunStation d = runStation(k);
            st.clear();
            st.setStringValue(this->coll->metaVar(0), 0, QString::fromStdString(d.cruise), '0', false);
            st.setStringValue(this->coll->metaVar(1), 0, QString::fromStdString(d.station), '0', false);
            st.setRawValue(this->coll->metaVar(2), 0, k % 360, '0');
            st.setRawValue(this->coll->metaVar(3), 0, 45, '0');
            for (int i = 0; i < varCount; ++i) {
                const std::vector<double>& column = d.columns[static_cast<size_t>(i)];
                if (column.empty())
                    continue;
                const V* v = this->coll->dataVar(i);
                ASSERT_EQ(st.setRawValues(i, v->valueType(), v->valueByteSize(), true, false,
                                          static_cast<int>(column.size()), column.data(), d.flags.data(), '0'),
                          QEL::NoErr);
            }
            ASSERT_EQ(st.writeData(-1, true), QEL::NoErr) << k;
        }
    }
    // A read of station k compared with what was written: true when all agree.
    auto same = [this](PStation& st, int k) {
        const RunStation d = runStation(k);
        if (st.readData(k) != QEL::NoErr || st.metaStringValue(this->coll->metaVar(1)) != d.station.c_str()
            || st.metaStringValue(this->coll->metaVar(0)) != d.cruise.c_str()
            || st.sampleCount() != static_cast<int>(d.columns[0].size()))
            return false;
        for (int i = 0; i < varCount; ++i) {
            const V* v = this->coll->dataVar(i);
            const std::vector<double>& column = d.columns[static_cast<size_t>(i)];
            const double* values = st.data(v, false);
            const double* filtered = st.data(v, true);
            const char* flags = st.qfData(v);
            if (column.empty()) {
                if (values || st.dataCount(v) != 0)
                    return false;
                continue;
            }
            if (!values || !filtered || !flags)
                return false;
            for (size_t j = 0; j < column.size(); ++j) {
                const bool rejected = d.flags[j] == '4' && column[j] != miss;
                if (values[j] != column[j] || filtered[j] != (rejected ? miss : column[j])
                    || (column[j] != miss && flags[j] != d.flags[j]))
                    return false;
            }
        }
        return true;
    };

    const QString base = this->coll->baseDir();
    this->coll->close();
    ASSERT_EQ(this->coll->open(QEL::ReadOnly), QEL::ReadOnly);
    ASSERT_EQ(this->coll->stationCount(), count);
    PStation st(nullptr, this->coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    st.setSampleFilter(this->rejectingFour());
    for (int k = 0; k < count; ++k)
        ASSERT_TRUE(same(st, k)) << k;

    // Another program cuts "data" within the block of a station in the middle: the run reads on up to it, that
    // station's record stays without its data, and the stations after it fail alike.
    constexpr int cut = count / 2;
    ASSERT_EQ(st.readMetaData(cut), QEL::NoErr);
    QFile data(base + "data");
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.resize(st.dataOffset() + 4));
    data.close();
    PStation again(nullptr, this->coll.get());
    ASSERT_EQ(again.setupStorage(16), QEL::NoErr);
    again.setSampleFilter(this->rejectingFour());
    for (int k = cut - 1500; k < cut; ++k)
        ASSERT_TRUE(same(again, k)) << k;
    for (int k = cut; k < cut + 3; ++k) {
        EXPECT_NE(again.readData(k), QEL::NoErr) << k;
        EXPECT_EQ(again.state(), PStation::MetaLoaded) << k;
        EXPECT_EQ(again.stationID(), k);
        EXPECT_EQ(again.metaStringValue(this->coll->metaVar(1)), runStation(k).station.c_str()) << k;
        EXPECT_EQ(again.data(this->coll->dataVar(0), false), nullptr) << k;
        EXPECT_EQ(again.qfData(this->coll->dataVar(0)), nullptr) << k;
    }
    // Out of order after the run and the failures: each station as written, before and after a layout change.
    for (int k : {0, cut - 1, 3, 5, 4, 1000, 999, cut - 2, 10, 7})
        EXPECT_TRUE(same(again, k)) << k;
    EXPECT_NE(again.readData(count - 1), QEL::NoErr);
    EXPECT_TRUE(same(again, cut - 3));
}

// A station laid out for the collection's definition before it was replaced by one of longer records: its reads are
// refused, not written past its memory.
TYPED_TEST(StoredReadTest, aStationOfAnEarlierDefinitionIsNotReadIntoPastItsMemory)
{
    this->write(full);
    PStation st(nullptr, this->coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    this->expectStation(st, 0, full);
    const QString path = this->dir.path() + "/coll.qel";
    this->coll->close();
    ASSERT_EQ(TypeParam::removeCollection(path, true), QEL::NoErr);
    {
        TypeParam longer(path);
        QList<V*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 40),
                           new V("Station", "", V::METASTATION, 0, V::TEXT, 40),
                           new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::DOUBLE),
                           new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::DOUBLE)};
        QList<V*> datas;
        for (int i = 0; i < 3 * varCount; ++i)
            datas.append(new V(QString("W%1").arg(i), "", V::BASIC, 2, V::DOUBLE));
        ASSERT_EQ(longer.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
        qDeleteAll(metas);
        qDeleteAll(datas);
        longer.close();
        ASSERT_EQ(longer.open(QEL::ReadWrite), QEL::ReadWrite);
        PStation writer(nullptr, &longer);
        ASSERT_EQ(writer.setupStorage(16), QEL::NoErr);
        writer.setStringValue(longer.metaVar(0), 0, QString(39, 'c'), '0', false);
        writer.setRawValue(longer.metaVar(2), 0, 10, '0');
        writer.setRawValue(longer.metaVar(3), 0, 45, '0');
        const double values[] = {1, 2, 3};
        for (int i = 0; i < 3 * varCount; ++i)
            ASSERT_EQ(writer.setRawValues(i, V::DOUBLE, 8, true, false, 3, values, "000", '0'), QEL::NoErr);
        ASSERT_EQ(writer.writeData(-1, true), QEL::NoErr);
    }
    ASSERT_EQ(this->coll->open(QEL::ReadOnly), QEL::ReadOnly);
    ASSERT_EQ(this->coll->stationCount(), 1);
    ASSERT_GT(this->coll->metaRecordByteSize() - this->coll->metaVarCount() - 1, st.metaValueArea().allocatedBytes());
    st.clear();
    EXPECT_NE(st.readMetaData(0), QEL::NoErr);
    EXPECT_NE(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.state(), 0);
    // A station laid out anew reads it.
    PStation fresh(nullptr, this->coll.get());
    ASSERT_EQ(fresh.setupStorage(16), QEL::NoErr);
    ASSERT_EQ(fresh.readData(0), QEL::NoErr);
    EXPECT_EQ(fresh.metaStringValue(this->coll->metaVar(0)), QString(39, 'c'));
    ASSERT_NE(fresh.data(this->coll->dataVar(3 * varCount - 1), false), nullptr);
    EXPECT_EQ(fresh.data(this->coll->dataVar(3 * varCount - 1), false)[2], 3);
}
