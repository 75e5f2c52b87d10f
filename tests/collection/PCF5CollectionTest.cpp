/*
 * Tests the QELCF5 storage on real files: the bytes of the metadata, data and description files,
 * how stations are added, rewritten, deleted and read, and which access two storages get on one
 * collection. The fixture gives each test its own temporary directory; makeCollection returns an
 * empty collection open for writing, and write passes a StationData through a PStation into it.
 * The expected bytes are put together by hand from the layout, so the writer is not measured by
 * its own output. Many tests close and reopen the collection before they check, so that the
 * answers come from the files.
 */
#include "collection/PCF5Collection.h"
#include "collection/PStation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "TestFiles.h"

namespace {
using V = QELVariable;
// What the longitude reads as after a write was refused because of it.
constexpr double miss = -1e10;

using Bytes = FileImage;

// Two texts, a position and the primary maximum; depth (primary), temperature and salinity.
void defineVars(QList<QELVariable*>& metas, QList<QELVariable*>& datas)
{
    // The order is fixed, as the tests address variables by index: metaVar(1) is the station
    // label, metaVar(3) the latitude. The values take 8 + 8 + 4 + 4 + 4 = 28 bytes of a record.
    // The caller owns the new variables and has to delete them.
    metas = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8), new V("Station", "", V::METASTATION, 0, V::TEXT, 8),
             new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
             new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
             new V("Bot. Depth", "m", V::METAPRIMVARMAX, 0, V::FLOAT)};
    // Salinity is a double between floats of four bytes, so a wrong value size shows up in the
    // data block.
    datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT),
             new V("Salinity", "psu", V::BASIC, 4, V::DOUBLE)};
}

// A different flag of the scheme for each data variable.
char columnFlag(int varID)
{
    return QELQualityFlagSet(QELQualityFlagSet::QEL).qfVal(varID);
}

// An empty column means that the station has no data for that variable. The labels are plain
// pointers, so the texts behind them must live until the station is filled; the depth column must
// not be empty where expectedFiles is used, which takes its last value.
struct StationData
{
    const char* cruise;
    const char* station;
    double lon, lat;
    std::vector<double> depth, temp, salt;
};

// googletest makes a new object of this class for each test, so no test sees the files of another.
// The description is coll.qel, with the directory coll.Data beside it.
class CF5Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/coll.qel";
    }

    // Closes and opens again after creating, so a test starts with a collection as it is loaded
    // from its files.
    std::unique_ptr<PCF5Collection> makeCollection()
    {
        auto coll = std::make_unique<PCF5Collection>(path);
        QList<QELVariable*> metas, datas;
        defineVars(metas, datas);
        EXPECT_EQ(coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                               QELQualityFlagSet::QEL),
                  QEL::NoErr);
        // create leaves the ownership of the lists with the caller, so they are deleted here
        // whether or not it succeeded.
        qDeleteAll(metas);
        qDeleteAll(datas);
        coll->close();
        // This open returns the access that was granted, not NoErr, which is why the result is
        // compared with the mode asked for.
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
        return coll;
    }

    // Sets the two labels, the position and the columns that have values. The primary maximum is
    // left alone, since writing derives it from the depths. A failed assertion only leaves this
    // function, and the caller carries on.
    static void fill(PStation& st, PCF5Collection& coll, const StationData& d)
    {
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        st.setStringValue(coll.metaVar(0), 0, d.cruise, '0', false);
        st.setStringValue(coll.metaVar(1), 0, d.station, '0', false);
        st.setRawValue(coll.metaVar(2), 0, d.lon, '0');
        st.setRawValue(coll.metaVar(3), 0, d.lat, '0');
        const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
        for (int i = 0; i < 3; ++i) {
            if (columns[i]->empty())
                continue;
            const V* v = coll.dataVar(i);
            // One flag for each sample, different for each variable, so that flag columns stored
            // in the wrong order are noticed.
            const QByteArray flags(static_cast<int>(columns[i]->size()), columnFlag(i));
            ASSERT_EQ(st.setRawValues(i, v->valueType(), v->valueByteSize(), true, false,
                                      static_cast<int>(columns[i]->size()), columns[i]->data(), flags.constData(), '0'),
                      QEL::NoErr);
        }
    }

    // The id -1 adds a station, another id replaces that one. The id after writing can differ from
    // the one passed in, because a station that outgrows its place becomes the last one; newID
    // receives it and may be null.
    static QEL::Status write(PCF5Collection& coll, const StationData& d, int id, int* newID = nullptr)
    {
        PStation st(nullptr, &coll);
        fill(st, coll, d);
        const QEL::Status status = st.writeData(id, true);
        if (newID)
            *newID = st.stationID();
        return status;
    }

    QTemporaryDir dir;
    QString path;
};

// Longitudes outside 0 to 360 on purpose: -10 has to be stored as 350, and 370 in the next station
// as 10. Each of the two lacks a different variable, so the blocks also show that an absent column
// takes no bytes.
const StationData stationA = {"CR1", "S1", -10, 54.5, {1, 2, 3}, {10, 11, 12}, {}};
const StationData stationB = {"CR1", "S2", 370, -60.25, {5, 6}, {}, {35.1, 35.2}};

// The record and block that a station gets in the files, from the layout alone.
void expectedFiles(const StationData& d, int64_t offset, float lon, Bytes& record, Bytes& block)
{
    // fill sets no sample flags, so the default one is expected for each sample.
    const char sampleFlag = QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false);
    const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
    const int sizes[] = {4, 4, 8};
    const int s = static_cast<int>(d.depth.size());
    // Flag bytes and value bytes of the block. Station A has three depths and three temperatures:
    // qf is 6 and values 3 * 4 + 3 * 4 = 24. Station B has two depths and two salinities: qf is 4
    // and values 2 * 4 + 2 * 8 = 24.
    uint32_t qf = 0, values = 0;
    for (int i = 0; i < 3; ++i)
        if (!columns[i]->empty()) {
            qf += s;
            values += s * sizes[i];
            for (double v : *columns[i])
                sizes[i] == 4 ? (void)block.put(static_cast<float>(v)) : (void)block.put(v);
        }
    // A second loop, because the values of all variables come before the first flag. The sample
    // flags end the block, which makes 24 + 6 + 3 = 33 bytes for station A and 24 + 4 + 2 = 30 for
    // station B.
    for (int i = 0; i < 3; ++i)
        if (!columns[i]->empty())
            block.raw(QByteArray(s, columnFlag(i)));
    block.raw(QByteArray(s, sampleFlag));
    // The fixed head of the record takes 8 + 4 + 4 + 4 = 20 bytes. A count for each data variable
    // follows, and it is 0 for an absent one.
    record.put(offset).put(qf).put(values).put(int32_t(s));
    for (const auto* c : columns)
        record.put(int32_t(c->size()));
    record.text(d.cruise, 8).text(d.station, 8).put(lon).put(static_cast<float>(d.lat));
    // The primary maximum is set keeping its flag.
    record.put(static_cast<float>(d.depth.back())).raw("0000").raw("1").raw("1");
}

// Follows two stations through the files: the bytes are compared while the collection is open,
// again after closing and reopening, and then the stations are read back.
TEST_F(CF5Test, filesHoldTheRecordLayoutAndReadBackAfterReopening)
{
    auto coll = makeCollection();
    // Head, one count of four bytes for each of three data variables, 28 bytes of values, five
    // flags of the meta variables and one more flag: 66 bytes.
    EXPECT_EQ(coll->metaRecordByteSize(), 20 + 4 * 3 + 28 + 5 + 1);
    // An empty collection holds the signature and a station count of zero.
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata"), Bytes().raw("QELCF5").put(int32_t(0)).b);
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "data"), QByteArray("QELCF5"));

    int id = -1;
    ASSERT_EQ(write(*coll, stationA, -1, &id), QEL::NoErr);
    EXPECT_EQ(id, 0);
    ASSERT_EQ(write(*coll, stationB, -1, &id), QEL::NoErr);
    EXPECT_EQ(id, 1);

    Bytes meta, data, block;
    meta.raw("QELCF5").put(int32_t(2));
    data.raw("QELCF5");
    expectedFiles(stationA, 6, 350, meta, block);
    // 6 + 33 = 39, the offset of station B. It has to be taken before the next call, which appends
    // to the same block.
    const int64_t second = 6 + block.b.size();
    expectedFiles(stationB, second, 10, meta, block);
    data.raw(block.b);
    // Compared as hex text, so that a mismatch prints readable bytes. The collection is still open
    // here, so the records must have reached the file without a close.
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata").toHex(' ').toStdString(),
              meta.b.toHex(' ').toStdString());
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "data").toHex(' ').toStdString(), data.b.toHex(' ').toStdString());
    // Six bytes of signature and the two blocks: 6 + 33 + 30 = 69.
    EXPECT_EQ(coll->sizeOfDataFile(), data.b.size());

    coll->close();
    // Neither closing nor the opening after it may change the files.
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata"), meta.b);
    ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "data"), data.b);
    ASSERT_EQ(coll->stationCount(), 2);

    const struct
    {
        const StationData* d;
        double lon;
    } cases[] = {{&stationA, 350}, {&stationB, 10}};
    // One object reads both stations, so the temperatures of station A must not linger when
    // station B, which has none, is read.
    PStation st(nullptr, coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    for (int i = 0; i < 2; ++i) {
        const StationData& d = *cases[i].d;
        ASSERT_EQ(st.readData(i), QEL::NoErr);
        EXPECT_EQ(st.metaStringValue(coll->metaVar(0)), d.cruise);
        EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), d.station);
        EXPECT_FLOAT_EQ(st.metaValue(coll->metaVar(2)), cases[i].lon);
        EXPECT_FLOAT_EQ(st.metaValue(coll->metaVar(3)), d.lat);
        EXPECT_EQ(st.sampleCount(), static_cast<int>(d.depth.size()));
        const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
        for (int v = 0; v < 3; ++v) {
            const double* values = st.data(coll->dataVar(v), false);
            if (columns[v]->empty()) {
                EXPECT_EQ(st.dataCount(coll->dataVar(v)), 0);
                continue;
            }
            // Ends the test on a null pointer before the loop reads through it.
            ASSERT_NE(values, nullptr);
            for (size_t k = 0; k < columns[v]->size(); ++k)
                EXPECT_FLOAT_EQ(values[k], (*columns[v])[k]) << i << " " << v << " " << k;
            EXPECT_EQ(st.qfData(coll->dataVar(v))[0], columnFlag(v));
        }
    }
}

// Rewrites one station with more samples and another with fewer, and follows what this does to the
// ids.
TEST_F(CF5Test, grownStationMovesToTheEndAndShrunkStationKeepsItsPlace)
{
    auto coll = makeCollection();
    const StationData stations[] = {stationA, stationB, {"CR2", "S3", 1, 1, {7}, {8}, {}}};
    for (const auto& d : stations)
        ASSERT_EQ(write(*coll, d, -1), QEL::NoErr);
    // The three blocks take 33, 30 and 11 bytes after the signature, so this is 80, where the
    // grown block is expected to start.
    const int64_t dataEnd = coll->sizeOfDataFile();

    StationData grown = stationA;
    grown.depth = {1, 2, 3, 4};
    grown.temp = {10, 11, 12, 13};
    int id = -1;
    // Four samples need 32 + 8 + 4 = 44 bytes, more than the 33 the station had. It becomes the
    // last station with id 2, the ids of the others go down by one, and the count stays three.
    ASSERT_EQ(write(*coll, grown, 0, &id), QEL::NoErr);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(coll->stationCount(), 3);

    StationData shrunk = stationB;
    shrunk.depth = {5};
    shrunk.salt = {35.5};
    // The id 0 now means S2, which moved up when S1 went to the end. Its new block of 15 bytes is
    // smaller than the old one, and the id stays.
    ASSERT_EQ(write(*coll, shrunk, 0, &id), QEL::NoErr);
    EXPECT_EQ(id, 0);

    coll->close();
    ASSERT_EQ(coll->open(QEL::ReadOnly), QEL::ReadOnly);
    // An offset of -1 leaves the place of that station unchecked.
    const struct
    {
        const char* station;
        int samples;
        int64_t offset;
    } cases[] = {{"S2", 1, 6}, {"S3", 1, -1}, {"S1", 4, dataEnd}};
    PStation st(nullptr, coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(st.readData(i), QEL::NoErr);
        EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), cases[i].station);
        EXPECT_EQ(st.sampleCount(), cases[i].samples);
        if (cases[i].offset >= 0) {
            EXPECT_EQ(st.dataOffset(), cases[i].offset);
        }
    }
    // Still the station of the loop's last round, S1, whose fourth temperature came with the
    // growth.
    EXPECT_FLOAT_EQ(st.data(coll->dataVar(1), false)[3], 13);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_DOUBLE_EQ(st.data(coll->dataVar(2), false)[0], 35.5);
    EXPECT_EQ(st.dataCount(coll->dataVar(1)), 0);
}

// Error values and info texts a station holds in memory take no bytes of this format's block: a station rewritten
// with its samples as they were keeps its place, its id and the others' ids.
TEST_F(CF5Test, errorValuesAndInfoTextsInMemoryDoNotMoveARewrittenStation)
{
    auto coll = makeCollection();
    for (const auto& d : {stationA, stationB})
        ASSERT_EQ(write(*coll, d, -1), QEL::NoErr);
    // Both rounds work on the same collection, so the second one starts from the files that the
    // first one rewrote.
    for (const bool infos : {true, false}) {
        SCOPED_TRACE(infos ? "info texts" : "error values");
        const int64_t dataEnd = coll->sizeOfDataFile();
        PStation st(nullptr, coll.get());
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        // Label, sample count and last temperature are noted before the change, to be compared
        // with what the file gives afterwards.
        const QString first = st.metaStringValue(coll->metaVar(1));
        const int n = st.sampleCount();
        const V* temp = coll->dataVar(1);
        const float last = static_cast<float>(st.data(temp, false)[n - 1]);
        if (infos) {
            QStringList notes;
            for (int k = 0; k < n; ++k)
                notes << QStringLiteral("note %1").arg(k);
            st.setInfoStringValues(temp->varID(), false, n, notes);
        } else {
            const std::vector<double> errors(static_cast<size_t>(n), 0.5);
            st.setRawErrorValues(temp->varID(), temp->valueType(), temp->valueByteSize(), true, false, n,
                                 errors.data());
        }
        // Makes sure the station really holds such bytes in memory; without them the rewrite below
        // would prove nothing.
        ASSERT_GT(st.errorByteCount() + st.infoRefByteCount(), 0u);
        ASSERT_EQ(st.writeData(0, true), QEL::NoErr);
        EXPECT_EQ(st.stationID(), 0);
        EXPECT_EQ(coll->stationCount(), 2);
        EXPECT_EQ(coll->sizeOfDataFile(), dataEnd);
        // A new object, so that the values come from the file and not from the station that was
        // just written.
        PStation back(nullptr, coll.get());
        ASSERT_EQ(back.setupStorage(16), QEL::NoErr);
        ASSERT_EQ(back.readData(0), QEL::NoErr);
        EXPECT_EQ(back.metaStringValue(coll->metaVar(1)), first);
        ASSERT_EQ(back.sampleCount(), n);
        EXPECT_FLOAT_EQ(back.data(temp, false)[n - 1], last);
    }
}

TEST_F(CF5Test, threadsReadingInOrderEachGetTheirOwnStations)
{
    // Both readers walk the collection in order from different places, so each keeps using the
    // sequential shortcut while the other moves the file.
    auto coll = makeCollection();
    constexpr int count = 40;
    // Label, sample count and depth all tell the station: number 7 has 1 + 7 % 5 = 3 samples, each
    // with depth 7. A reader that gets the record or the block of another station can therefore
    // notice it.
    for (int i = 0; i < count; ++i) {
        const QByteArray label = "S" + QByteArray::number(i);
        const std::vector<double> depth(static_cast<size_t>(1 + i % 5), double(i));
        ASSERT_EQ(write(*coll, {"CR1", label.constData(), 1, 1, depth, {}, {}}, -1), QEL::NoErr);
    }
    coll->close();
    ASSERT_EQ(coll->open(QEL::ReadOnly), QEL::ReadOnly);
    // Both threads count here, and the expectations are checked in the main thread once they have
    // ended.
    std::atomic<int> wrong {0};
    std::atomic<int> failed {0};
    // Each thread has its own PStation; only the collection is shared.
    const auto reader = [&](int start) {
        PStation st(nullptr, coll.get());
        if (st.setupStorage(16) != QEL::NoErr) {
            ++failed;
            return;
        }
        // 150 rounds over the 40 stations. As 40 is not a multiple of 3, the reads with data fall
        // on other stations in the next round, so each station is read both ways.
        for (int k = 0; k < 150 * count; ++k) {
            const int id = (start + k) % count;
            const bool withData = k % 3 == 0;
            if ((withData ? st.readData(id) : st.readMetaData(id)) != QEL::NoErr) {
                // The contents of a failed read are not judged, so one failure is not counted as a
                // wrong value too.
                ++failed;
                continue;
            }
            if (st.metaStringValue(coll->metaVar(1)) != "S" + QString::number(id) || st.sampleCount() != 1 + id % 5)
                ++wrong;
            else if (withData && st.data(coll->dataVar(0), false)[0] != id)
                ++wrong;
        }
    };
    std::thread first(reader, 0);
    std::thread second(reader, count / 2);
    // Both threads must end before the counters are read and before the collection they use is
    // destroyed.
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(failed, 0);
}

TEST_F(CF5Test, recordsReadInAnyOrderGiveTheirValuesAndFlags)
{
    // Short and long records: the five variables of defineVars, and those with 300 more, whose
    // record is longer than a kilobyte.
    for (int extra : {0, 300}) {
        // The rounds share all expectations, so the trace tells in a failure message which record
        // length was in use.
        SCOPED_TRACE(extra);
        const QString at = dir.path() + QStringLiteral("/wide%1.qel").arg(extra);
        PCF5Collection coll(at);
        QList<QELVariable*> metas, datas;
        defineVars(metas, datas);
        // Each extra variable adds four bytes of value and one flag, so the record grows from 66
        // to 66 + 300 * 5 = 1566 bytes.
        for (int k = 0; k < extra; ++k)
            metas.append(new V(QStringLiteral("Extra %1").arg(k), "", V::METABASIC, 2, V::FLOAT));
        ASSERT_EQ(coll.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                              QELQualityFlagSet::QEL),
                  QEL::NoErr);
        qDeleteAll(metas);
        qDeleteAll(datas);
        coll.close();
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::ReadWrite);
        EXPECT_EQ(coll.metaRecordByteSize() > 1024, extra > 0) << coll.metaRecordByteSize();
        // Without extra variables this is the primary maximum, so it is only set and checked when
        // there are some.
        const int last = coll.metaVarCount() - 1;
        constexpr int count = 6;
        // Neighbouring stations get different flags, so a flag left over from the record read
        // before is noticed when the reading goes on in order.
        for (int i = 0; i < count; ++i) {
            const QByteArray label = "S" + QByteArray::number(i);
            PStation st(nullptr, &coll);
            fill(st, coll, {"CR1", label.constData(), 1.0 + i, 2.0 + i, {1}, {}, {}});
            // The latitude's flag lies in the record's first part, the last variable's at its end.
            st.setRawValue(coll.metaVar(3), 0, 2.0 + i, i % 2 ? '3' : '4');
            if (extra > 0)
                st.setRawValue(coll.metaVar(last), 0, 10.0 * i, i % 2 ? '5' : '6');
            ASSERT_EQ(st.writeData(-1, true), QEL::NoErr);
        }
        coll.close();
        ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::ReadOnly);
        PStation st(nullptr, &coll);
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        // Out of file order, then on in file order from the read-ahead.
        for (int id : {4, 1, 5, 0, 2, 3, 0, 1, 2, 3, 4, 5}) {
            ASSERT_EQ(st.readMetaData(id), QEL::NoErr) << id;
            char flag = 0;
            EXPECT_EQ(st.metaStringValue(coll.metaVar(1)), "S" + QString::number(id));
            EXPECT_FLOAT_EQ(st.metaValue(coll.metaVar(3), &flag), 2.0 + id) << id;
            EXPECT_EQ(flag, id % 2 ? '3' : '4') << id;
            if (extra > 0) {
                EXPECT_FLOAT_EQ(st.metaValue(coll.metaVar(last), &flag), 10.0 * id) << id;
                EXPECT_EQ(flag, id % 2 ? '5' : '6') << id;
            }
        }
    }
}

// Ids must ascend and exist, otherwise nothing is deleted and the result is 0; on success the
// result is the number of deleted stations.
TEST_F(CF5Test, deletedStationsCloseTheGapInOrder)
{
    auto coll = makeCollection();
    const char* names[] = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"};
    for (const char* n : names)
        ASSERT_EQ(write(*coll, {"CR", n, 5, 5, {1}, {}, {}}, -1), QEL::NoErr);
    // The cases build on each other. A list in descending order and one with id 8 of eight
    // stations leave all in place, even the valid id 2. The last case counts in the six stations
    // then left, so its ids 0 and 5 are S0 and S7.
    const struct
    {
        std::vector<int> ids;
        int result;
        std::vector<const char*> left;
    } cases[] = {
        {{5, 2}, 0, {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}},
        {{2, 8}, 0, {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}},
        {{2, 5}, 2, {"S0", "S1", "S3", "S4", "S6", "S7"}},
        {{0, 5}, 2, {"S1", "S3", "S4", "S6"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(coll->deleteStations(c.ids.data(), static_cast<int>(c.ids.size())), c.result);
        // Reopened so that the count and the order of the labels are taken from the files.
        coll->close();
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
        ASSERT_EQ(coll->stationCount(), static_cast<int>(c.left.size()));
        PStation st(nullptr, coll.get());
        ASSERT_EQ(st.setupStorage(4), QEL::NoErr);
        for (int i = 0; i < coll->stationCount(); ++i) {
            ASSERT_EQ(st.readData(i), QEL::NoErr);
            EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), c.left[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(CF5Test, positionsAreCheckedBeforeWriting)
{
    auto coll = makeCollection();
    // Longitudes up to one turn outside the range are brought into it, and 360 stays as it is. 725
    // would still be 365 after one turn, so it is refused and the longitude becomes missing. A
    // latitude beyond 90 degrees either way is refused too, but leaves the longitude alone.
    const struct
    {
        double lon, lat;
        QEL::Status status;
        double storedLon;
    } cases[] = {
        {-10, 0, QEL::NoErr, 350},           {370, 0, QEL::NoErr, 10},
        {360, 90, QEL::NoErr, 360},          {725, 0, QEL::InvalidStationData, miss},
        {5, 95, QEL::InvalidStationData, 5}, {5, -90.5, QEL::InvalidStationData, 5},
    };
    for (const auto& c : cases) {
        PStation st(nullptr, coll.get());
        fill(st, *coll, {"", "", c.lon, c.lat, {1, 2}, {}, {}});
        EXPECT_EQ(st.writeData(-1, true), c.status) << c.lon << " " << c.lat;
        // Read from the station that was written, not from the file: the check before writing
        // changes the station in memory.
        EXPECT_FLOAT_EQ(st.metaValue(coll->metaVar(2)), c.storedLon);
        if (c.status == QEL::NoErr) {
            // An empty cruise label is replaced on writing.
            EXPECT_EQ(st.metaStringValue(coll->metaVar(0)), "unknown");
        }
    }
    // Only the three accepted stations were added.
    EXPECT_EQ(coll->stationCount(), 3);
}

// Covers a wrong signature in either file, a data file that is gone, and metadata that end before
// the station count.
TEST_F(CF5Test, openingRefusesBrokenDataDirectories)
{
    const struct
    {
        const char* file;
        QByteArray content; // empty: the file is removed
    } cases[] = {
        {"metadata", Bytes().raw("QELCF6").put(int32_t(0)).b},
        {"data", "QELCF6"},
        {"data", QByteArray()},
        {"metadata", "QELCF5"},
    };
    for (const auto& c : cases) {
        auto coll = makeCollection();
        ASSERT_EQ(write(*coll, stationA, -1), QEL::NoErr);
        coll->close();
        const QString target = coll->baseDir() + c.file;
        // When the data file is the broken one, the refused opening must leave the metadata
        // untouched.
        const QByteArray before = fileBytesOrMissing(coll->baseDir() + "metadata");
        if (c.content.isEmpty())
            QFile::remove(target);
        else
            writeFile(target, c.content);
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoAccess) << c.file << " " << c.content.constData();
        EXPECT_FALSE(coll->isOpen());
        if (QString(c.file) == "data") {
            EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata"), before);
        }
        // The collection goes before its files are removed. The directory itself is removed as
        // well, so it is made again for makeCollection in the next round.
        coll.reset();
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
}

TEST_F(CF5Test, creatingMakesTheDataDirectoryAndLogsIt)
{
    auto coll = makeCollection();
    const char* folders[][2] = {{"gobjects", "QEL gobjects files"},
                                {"misc", "QEL misc files"},
                                {"patches", "QEL patches files"},
                                {"views", "QEL view files"},
                                {"web", "QEL web files"}};
    for (const auto& f : folders)
        EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + f[0] + "/readme.txt").trimmed(), QByteArray(f[1]));
    // Closing and reopening in makeCollection add no line, so creation is the only entry: three
    // fields parted by tabs, with the action last.
    const QList<QByteArray> log = fileBytesOrMissing(coll->logFilePath()).trimmed().split('\n');
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith("\tCREATE"));
    EXPECT_EQ(log[0].count('\t'), 2);
    EXPECT_EQ(coll->viewsDir(), dir.path() + "/coll.Data/views/");
}

// A text variable of no bytes could not be read back, so no collection is made with one.
TEST_F(CF5Test, creatingRefusesATextOfNoBytes)
{
    // Tries the variable once among the meta variables and once among the data variables.
    for (bool meta : {true, false}) {
        QList<QELVariable*> metas, datas;
        defineVars(metas, datas);
        (meta ? metas : datas).append(new V("Note", "", meta ? V::METABASIC : V::BASIC, 0, V::TEXT, 0));
        PCF5Collection coll(path);
        EXPECT_EQ(coll.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                              QELQualityFlagSet::QEL),
                  QEL::CollCreateErr);
        // The refusal has to come before anything is written, neither the description nor the data
        // directory.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/coll.Data"));
        qDeleteAll(metas);
        qDeleteAll(datas);
    }
}

// The description file as the layout gives it, for the variables of defineVars.
const char* const description = "\n[General]\n"
                                "CollectionFormat = QELCF5\n"
                                "DataField = Ocean\n"
                                "DataType = Profiles\n"
                                "NumberOfMetaVariables = 5\n"
                                "NumberOfVariables = 3\n"
                                "PrimaryVariableIndex = 1\n"
                                "SampleQualityFlagSchema = QEL\n"
                                "StationQualityFlagSchema = QEL\n"
                                "\n[Meta Variables]\n"
                                "0001 = Cruise;;TEXT;8;0;0;QEL;METACRUISE;\n"
                                "0002 = Station;;TEXT;8;0;0;QEL;METASTATION;\n"
                                "0003 = Longitude;degrees_east;FLOAT;4;3;0;QEL;METALONGITUDE;\n"
                                "0004 = Latitude;degrees_north;FLOAT;4;3;0;QEL;METALATITUDE;\n"
                                "0005 = Max Depth;m;FLOAT;4;1;0;QEL;METAPRIMVARMAX;\n"
                                "\n[Variables]\n"
                                "0001 = Depth;m;FLOAT;4;1;0;QEL;BASIC;\n"
                                "0002 = Temperature;degC;FLOAT;4;3;0;QEL;BASIC;\n"
                                "0003 = Salinity;psu;DOUBLE;8;4;0;QEL;BASIC;\n";

// Loads a reference description and writes it again, then checks how labels and comments with
// separators survive the same way.
TEST_F(CF5Test, descriptionFileRoundTripsByteForByte)
{
    auto coll = makeCollection();
    // The primary maximum takes the primary variable's name, units and decimals when loaded.
    EXPECT_EQ(fileBytesOrMissing(path).replace("Bot. Depth;m;FLOAT;4;0", "Max Depth;m;FLOAT;4;1"),
              QByteArray(description));
    writeFile(path, description);
    // Closed first, because an already loaded description is not read again.
    coll->close();
    ASSERT_EQ(coll->loadCollectionFile(), QEL::NoErr);
    // The name is given without its ending; the file written is copy.qel.
    ASSERT_EQ(coll->writeCollectionFile(dir.path() + "/copy"), QEL::NoErr);
    EXPECT_EQ(fileBytesOrMissing(dir.path() + "/copy.qel"), QByteArray(description));
    EXPECT_EQ(coll->writeCollectionFile(dir.path() + "/no/such/dir/copy"), QEL::CollWriteErr);
    // With a null pointer the file is read for its status, and the variables loaded before stay.
    EXPECT_EQ(coll->readCollectionFile(nullptr), QEL::NoErr);
    EXPECT_EQ(coll->metaVarCount(), 5);

    // Labels lose ";" and tabs on writing; a comment keeps its ";" and entries beyond the counts stay unread.
    coll->metaVar(0)->setName("Cru;ise\tA");
    // The comment is the last field of its line, so its semicolons cannot be taken for field ends.
    coll->metaVar(1)->setComment("see a; b; c");
    ASSERT_EQ(coll->writeCollectionFile(), QEL::NoErr);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // Lands in the section of the data variables, the last one in the file, and is ignored
        // because the count there is still 3.
        f.write("0009 = Old;;FLOAT;4;2;0;QEL;BASIC;\n");
    }
    EXPECT_TRUE(fileBytesOrMissing(path).contains("0001 = Cru,ise A;;TEXT"));
    coll->close();
    ASSERT_EQ(coll->loadCollectionFile(), QEL::NoErr);
    EXPECT_EQ(coll->metaVar(0)->nameLabel(), "Cru,ise A");
    EXPECT_EQ(coll->metaVar(1)->commentLabel(), "see a; b; c");
    EXPECT_EQ(coll->dataVarCount(), 3);
    // Changed names and comments have no part in the record, so its size stays 66.
    EXPECT_EQ(coll->metaRecordByteSize(), 66);
}

// Each case spoils the reference description in one place and expects the load to fail as a whole,
// leaving no variables behind.
TEST_F(CF5Test, unreadableDescriptionsLeaveTheVariablesEmpty)
{
    // For the longest text, the other parts of the record need 66 - 8 = 58 bytes, and 2147483600 +
    // 58 is more than the largest int, 2147483647. The format name is compared with its case, so
    // qelcf5 is refused.
    const struct
    {
        const char* replace;
        const char* with;
        QEL::Status status;
    } cases[] = {
        {"CollectionFormat = QELCF5", "CollectionFormat = QELCF6", QEL::CollFormatUnsupported},
        {"CollectionFormat = QELCF5", "CollectionFormat = qelcf5", QEL::CollFormatUnsupported},
        {"PrimaryVariableIndex = 1\n", "", QEL::CollReadErr},
        {"PrimaryVariableIndex = 1\nSampleQualityFlagSchema = QEL\n", "CollectionFormat = QELCF6\n", QEL::CollReadErr},
        {"NumberOfVariables = 3\n", "", QEL::CollReadErr},
        // A value type that is no enumerator has no byte size.
        {"Temperature;degC;FLOAT;", "Temperature;degC;FLOATX;", QEL::CollReadErr},
        {"Longitude;degrees_east;FLOAT;", "Longitude;degrees_east;;", QEL::CollReadErr},
        // So has an entry the counts name but the file lacks.
        {"NumberOfMetaVariables = 5", "NumberOfMetaVariables = 6", QEL::CollReadErr},
        // A text needs room for its end byte; the last one of the record would be read past.
        {"0005 = Max Depth;m;FLOAT;4;1;0;QEL;METAPRIMVARMAX;", "0005 = Station;;TEXT;MBER;", QEL::CollReadErr},
        {"Cruise;;TEXT;8;", "Cruise;;TEXT;-3;", QEL::CollReadErr},
        // A record beyond int offsets, and counts that alone are.
        {"Cruise;;TEXT;8;", "Cruise;;TEXT;2147483600;", QEL::CollReadErr},
        {"NumberOfVariables = 3", "NumberOfVariables = 2000000000", QEL::CollReadErr},
    };
    for (const auto& c : cases) {
        writeFile(path, QByteArray(description).replace(c.replace, c.with));
        PCF5Collection coll(path);
        EXPECT_EQ(coll.loadCollectionFile(), c.status) << c.with;
        // The sum covers both lists, so variables read before the faulty entry must be dropped
        // too.
        EXPECT_EQ(coll.metaVarCount() + coll.dataVarCount(), 0);
        EXPECT_EQ(coll.open(QEL::ReadOnly), QEL::NoAccess);
    }
    QFile::remove(path);
    PCF5Collection missing(path);
    // A file that is not there gives another status than one that cannot be understood.
    EXPECT_EQ(missing.readCollectionFile(nullptr), QEL::FileOpenErr);
}
// Puts other types into the entry of the temperature and expects a basic variable each time.
TEST_F(CF5Test, dataVariablesReadBackAsStoredOnesWhateverTheirTypeField)
{
    // The writer stores every data variable as BASIC; reading must not keep another type.
    for (const char* type : {"METACRUISE", "DERIVED", "METADRVD", "NOSUCHTYPE"}) {
        writeFile(path,
                  QByteArray(description)
                      .replace("0002 = Temperature;degC;FLOAT;4;3;0;QEL;BASIC;",
                               QByteArray("0002 = Temperature;degC;FLOAT;4;3;0;QEL;") + type + ";"));
        PCF5Collection coll(path);
        ASSERT_EQ(coll.loadCollectionFile(), QEL::NoErr) << type;
        ASSERT_EQ(coll.dataVarCount(), 3);
        EXPECT_EQ(coll.dataVar(1)->type(), V::BASIC) << type;
        // Writing it again must give the reference bytes, so the type from the file is gone from
        // the description as well.
        ASSERT_EQ(coll.writeCollectionFile(), QEL::NoErr);
        EXPECT_EQ(fileBytesOrMissing(path), QByteArray(description)) << type;
    }
}

TEST_F(CF5Test, stationTypeAndHour24AreMendedBeforeWriting)
{
    PCF5Collection coll(path);
    QList<QELVariable*> metas, datas;
    defineVars(metas, datas);
    // Appended after the five of defineVars: the type is metaVar(5), and year to minute are
    // metaVar(6) to metaVar(10).
    metas.append({new V("Type", "", V::METATYPE, 0, V::TEXT, 2), new V("Year", "", V::METAYEAR, 0, V::SHORT),
                  new V("Month", "", V::METAMONTH, 0, V::BYTE), new V("Day", "", V::METADAY, 0, V::BYTE),
                  new V("Hour", "", V::METAHOUR, 0, V::BYTE), new V("Minute", "", V::METAMINUTE, 0, V::BYTE)});
    ASSERT_EQ(coll.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                          QELQualityFlagSet::QEL),
              QEL::NoErr);
    qDeleteAll(metas);
    qDeleteAll(datas);
    coll.close();
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::ReadWrite);
    // C is kept with any of the sample counts tried, here 2. The empty text, X and the lower-case
    // c are replaced by a type that follows the samples: B for 2, C for 251. Hour 24 with minute 0
    // becomes hour 0 of the next day, over the end of the year and to 29 February 2024; 24:30 is
    // left as it is.
    const struct
    {
        const char* type;
        int samples;
        int date[5]; // year, month, day, hour, minute
        const char* storedType;
        int stored[5];
    } cases[] = {
        {"", 2, {2023, 12, 31, 24, 0}, "B", {2024, 1, 1, 0, 0}},
        {"X", 251, {2024, 2, 28, 24, 0}, "C", {2024, 2, 29, 0, 0}},
        {"c", 2, {2023, 5, 5, 24, 30}, "B", {2023, 5, 5, 24, 30}},
        {"C", 2, {2023, 5, 5, 23, 0}, "C", {2023, 5, 5, 23, 0}},
    };
    for (const auto& c : cases) {
        PStation st(nullptr, &coll);
        const std::vector<double> depth(static_cast<size_t>(c.samples), 1.0);
        fill(st, coll, {"CR", "S", 1, 1, depth, {}, {}});
        st.setStringValue(coll.metaVar(5), 0, c.type, '0', false);
        for (int i = 0; i < 5; ++i)
            st.setRawValue(coll.metaVar(6 + i), 0, c.date[i], '0');
        ASSERT_EQ(st.writeData(-1, true), QEL::NoErr);
        // Reads the station back under the id it was given, so the mended values are those in the
        // file.
        ASSERT_EQ(st.readData(st.stationID()), QEL::NoErr);
        EXPECT_EQ(st.metaStringValue(coll.metaVar(5)), c.storedType) << c.type;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(st.metaValue(coll.metaVar(6 + i)), c.stored[i]) << c.type << " " << i;
    }
}

// Two storages on one path, in one process: while both are open neither may write, and the right
// to write returns when one of them closes.
TEST_F(CF5Test, secondStorageOnTheCollectionGetsReadOnlyUntilTheFirstCloses)
{
    auto first = makeCollection();
    PCF5Collection second(path);
    EXPECT_EQ(second.open(QEL::ReadWrite), QEL::ReadOnly);
    EXPECT_EQ(first->userCount(), 2);
    // The first storage loses its write access as well while the second one is registered.
    EXPECT_EQ(first->currentAccessMode(), QEL::ReadOnly);
    second.close();
    EXPECT_EQ(first->currentAccessMode(), QEL::ReadWrite);
    // Shows that the mode given back is a working one, not just a reported one.
    ASSERT_EQ(write(*first, stationA, -1), QEL::NoErr);
    first->close();
    EXPECT_EQ(second.open(QEL::ReadWrite), QEL::ReadWrite);
    // The second storage sees the station that the first one wrote in between.
    EXPECT_EQ(second.stationCount(), 1);
    EXPECT_EQ(second.userCount(), 1);
}

TEST_F(CF5Test, descriptionIsReadOnceUntilClosed)
{
    auto coll = makeCollection();
    // Changed behind the back of the open collection, so the count of variables tells whether the
    // file was read again.
    writeFile(path, QByteArray(description).replace("NumberOfVariables = 3", "NumberOfVariables = 2"));
    EXPECT_EQ(coll->loadCollectionFile(), QEL::NoErr);
    EXPECT_EQ(coll->dataVarCount(), 3);
    // Closing drops the loaded description, and the next load takes the two variables from the
    // changed file.
    coll->close();
    EXPECT_EQ(coll->loadCollectionFile(), QEL::NoErr);
    EXPECT_EQ(coll->dataVarCount(), 2);
}
} // namespace
