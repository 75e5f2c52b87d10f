/*
 * Drives PCF6Collection and PStation on temporary collections and compares both the bytes on disk
 * and the values read back with what the tests build for themselves. Most tests get a collection
 * from CF6Test::makeCollection, store StationData through fill and write, and then read the
 * stations back, inspect "metadata" and "data", or copy the files aside to stand for a run that
 * was killed. An append leaves the header's count as it was and sets a marker file; closing,
 * importing or an explicit count brings the header up to date, so the moment at which a test looks
 * at the files matters.
 */
#include "collection/PCF6Collection.h"

#include "collection/AccessLock.h"
#include "collection/CollectionPassword.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "TestFiles.h"

namespace {
using V = QELVariable;
// Stands for a missing sample value and, in StationData, for an accession number or error value
// that is not given. 1e10 is 1024 * 9765625, which fits the 24 significant bits of a float, so the
// mark compares equal after being stored in 4 bytes.
constexpr double miss = -1e10;
// The index the string pool answers for a text it does not hold, and the reference a block stores
// for a sample without info text.
constexpr uint32_t noRef = 0xFFFFFFFFu;

// Overwrites bytes in the middle of a file and leaves the rest as it was. A failed ASSERT returns
// from this helper alone, so the calling test runs on with the failure recorded.
void writeFileBytes(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile f(path);
    // ReadWrite keeps the present contents, where WriteOnly alone would truncate the file and lose
    // everything around the patched bytes.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList fileLines(const QString& path)
{
    // Skipping empty parts drops the piece behind the final newline, so the size of the list is
    // the number of log lines and can be compared before and after an operation.
    return QString::fromUtf8(fileBytesOrMissing(path)).split('\n', Qt::SkipEmptyParts);
}

// The raw 20 bytes of the digest, not hex, as the header holds them from byte 14 on.
QByteArray sha1(const char* text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1);
}

using Bytes = FileImage;

// Every file below dir (hidden ones too) with its size, time and contents.
QStringList snapshot(const QString& dir)
{
    // Because the modification time is part of an entry, a file rewritten with the same bytes also
    // shows as a change once its time has moved.
    QStringList entries;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        entries << QString("%1 %2 %3 %4")
                       .arg(path)
                       .arg(info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch())
                       .arg(QString(
                           QCryptographicHash::hash(fileBytesOrMissing(path), QCryptographicHash::Md5).toHex()));
    }
    // QDirIterator promises no order, so two snapshots of the same files are comparable only after
    // sorting.
    entries.sort();
    return entries;
}

// Copies the files directly in from, without subdirectories. The parameter to must end with "/",
// since the file name is simply appended to it. The access file and its lock stay behind, so that
// the copy carries no access state of the run that still has the source open; the marker for
// uncounted stations does come along, and the tests of killed runs depend on that.
void copyFlatDir(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Hidden))
        if (f.fileName() != ".access" && f.fileName() != ".access.lock")
            QFile::copy(f.filePath(), to + f.fileName());
}

// One station as the tests describe it. Columns that are not empty have the same length, one entry
// per sample, and an empty column means that the variable is not set at all. expectedFiles takes
// the sample count from depth, so a station passed to it needs depths.
struct StationData
{
    const char* cruise;
    const char* station;
    double lon, lat;
    double accession; // miss: the collection gives one
    std::vector<double> depth, temp, salt;
    std::vector<double> tempErrors; // empty: none
    std::vector<const char*> saltInfos; // empty: none; "" leaves a sample without text
};

// Has something in every region of a block: three variables, an error value missing in the middle
// and an info text missing in the middle. Its longitude of -10 is expected back from the file as
// 350.
const StationData stationA = {"CR1",
                              "S1",
                              -10,
                              54.5,
                              miss,
                              {1, 2, 3},
                              {10, 11, 12},
                              {35.1, 35.2, 35.3},
                              {0.1, miss, 0.3},
                              {"bottle 1", "", "bottle 3"}};
// The opposite case: no temperatures, errors or texts, and an accession number of its own. Its
// longitude of 370 is stored as 10. Its block takes 2 * 4 + 2 * 8 bytes of values, 4 variable
// flags and 2 sample flags, 30 bytes together, a size that several tests rely on.
const StationData stationB = {"CR1", "S2", 370, -60.25, 41, {5, 6}, {}, {34.9, 35.0}, {}, {}};

// A different flag of the scheme for each data variable.
char flagOf(int varID)
{
    // The + 1 passes over entry 0 of the scheme. As the flags differ between variables, flag
    // regions that were swapped or read at a wrong offset show up in the comparisons.
    return QELQualityFlagSet(QELQualityFlagSet::QEL).qfVal(varID + 1);
}

// Gives each test a temporary directory of its own, removed with the fixture, and the helpers that
// make a collection, fill a station and write it. A collection at coll.qel keeps its files in
// coll.Data beside it.
class CF6Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on a path
        // without a directory.
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/coll.qel";
    }

    // Cruise, station, position and accession number; depth, temperature (units in UTF-8) and salinity.
    std::unique_ptr<PCF6Collection> makeCollection(const QString& at = QString())
    {
        // Without an argument the collection lies at the fixture's path. Tests that compare
        // several collections pass a different path for each.
        auto coll = std::make_unique<PCF6Collection>(at.isEmpty() ? path : at);
        QList<QELVariable*> metas
            = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8), new V("Station", "", V::METASTATION, 0, V::TEXT, 8),
               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
               new V("Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER, 4)};
        // Two FLOAT variables and one DOUBLE make blocks with values of 4 and of 8 bytes, so an
        // offset computed with a single size would be noticed.
        QList<QELVariable*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT),
                                     new V("Temperature",
                                           QString::fromUtf8("\xc2\xb0"
                                                             "C"),
                                           V::BASIC, 3, V::FLOAT),
                                     new V("Salinity", "psu", V::BASIC, 4, V::DOUBLE)};
        EXPECT_EQ(coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                               QELQualityFlagSet::QEL),
                  QEL::NoErr);
        // The variables made above end here. From now on a test must use the collection's own,
        // reached through metaVar and dataVar.
        qDeleteAll(metas);
        qDeleteAll(datas);
        // Closing and opening again makes each test start from what the files say rather than from
        // what create left in memory.
        coll->close();
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
        return coll;
    }

    // Puts a StationData into st without writing it, so a test can still change the station before
    // the write. The indexes 0 to 4 and 0 to 2 follow the order of the lists in makeCollection.
    static void fill(PStation& st, PCF6Collection& coll, const StationData& d)
    {
        // The 16 is a starting size and no limit: one test sets 20000 values on a station set up
        // this way.
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        st.setStringValue(coll.metaVar(0), 0, d.cruise, '0', false);
        st.setStringValue(coll.metaVar(1), 0, d.station, '0', false);
        st.setRawValue(coll.metaVar(2), 0, d.lon, '0');
        st.setRawValue(coll.metaVar(3), 0, d.lat, '0');
        // Leaving the number unset is what makes the write hand out the collection's next one.
        if (d.accession != miss)
            st.setRawValue(coll.metaVar(4), 0, d.accession, '0');
        const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
        for (int i = 0; i < 3; ++i) {
            // Setting no array differs from setting an array of missing values: a variable that is
            // not set has no region in the block and a count of 0.
            if (columns[i]->empty())
                continue;
            const V* v = coll.dataVar(i);
            const QByteArray flags(static_cast<int>(columns[i]->size()), flagOf(i));
            ASSERT_EQ(st.setRawValues(i, v->valueType(), v->valueByteSize(), true, false,
                                      static_cast<int>(columns[i]->size()), columns[i]->data(), flags.constData(), '0'),
                      QEL::NoErr);
        }
        for (size_t k = 0; k < d.tempErrors.size(); ++k) {
            // The missing error is left unset here, yet expectedFiles still expects an entry for
            // it in the block: the error region covers all samples once one error value is there.
            if (d.tempErrors[k] != miss) {
                ASSERT_EQ(st.setRawErrorValue(coll.dataVar(1), static_cast<int>(k), d.tempErrors[k]), QEL::NoErr);
            }
        }
        for (size_t k = 0; k < d.saltInfos.size(); ++k) {
            // Reads the first character, so an entry may be "" but not null.
            if (*d.saltInfos[k]) {
                ASSERT_EQ(st.setInfoStringValue(coll.dataVar(2), static_cast<int>(k), d.saltInfos[k], false),
                          QEL::NoErr);
            }
        }
    }

    // Writes d through a station made for this one call. An id of -1 appends, and an id from 0 on
    // rewrites that station, which may give it another id if its block grows.
    static QEL::Status write(PCF6Collection& coll, const StationData& d, int id = -1, uint32_t* accession = nullptr)
    {
        PStation st(nullptr, &coll);
        fill(st, coll, d);
        // The accession number can be asked for only after this call, since a number not given is
        // handed out during the write.
        const QEL::Status status = st.writeData(id, true);
        if (accession)
            *accession = st.accessionNumber();
        return status;
    }

    // Format name, count, next accession number and digest.
    static QByteArray header(int32_t count, uint32_t next, const QByteArray& digest)
    {
        // 6 bytes of name, 4 of count, 4 of counter and 20 of digest make 34. That puts the count
        // at offset 6, the counter at 10, the digest at 14 and the first record at 34, the offsets
        // the tests use in their own arithmetic.
        return Bytes().raw("QELCF6").put(count).put(next).raw(digest).b;
    }

    QTemporaryDir dir;
    QString path;
};

// The record and block of a station, built from the layout alone.
void expectedFiles(const StationData& d, int64_t offset, float lon, uint32_t accession, const uint32_t* refs,
                   Bytes& record, Bytes& block)
{
    // Appends to record and block instead of replacing them, so calls in station order build up
    // the whole files. lon is passed apart from d because the stored longitude differs from the
    // given one. refs needs an entry for each element of saltInfos and may be null when there is
    // none.
    const char sampleFlag = QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false);
    const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
    const int sizes[] = {4, 4, 8};
    const int s = static_cast<int>(d.depth.size());
    uint32_t qf = 0, values = 0, errors = 0, infos = 0;
    for (int i = 0; i < 3; ++i)
        if (!columns[i]->empty()) {
            // For stationA, with 3 samples, this gives qf = 9 and values = 12 + 12 + 24 = 48.
            // Errors and infos add 12 each further down.
            qf += s;
            values += s * sizes[i];
            for (double v : *columns[i])
                sizes[i] == 4 ? (void)block.put(static_cast<float>(v)) : (void)block.put(v);
        }
    // A second loop over the columns is needed because the block holds the values of all variables
    // first and then all flags; one loop would interleave them.
    for (int i = 0; i < 3; ++i)
        if (!columns[i]->empty())
            block.raw(QByteArray(s, flagOf(i)));
    // One flag per sample follows the variables' flags. These bytes are in the block but not in
    // qf, so for stationA the record says 9 while 12 flag bytes are stored.
    block.raw(QByteArray(s, sampleFlag));
    for (double e : d.tempErrors) {
        // Errors are written as 4-byte floats, with the missing-value mark where a sample has
        // none.
        block.put(static_cast<float>(e));
        errors += 4;
    }
    for (size_t k = 0; k < d.saltInfos.size(); ++k) {
        // The block holds a 4-byte index into the string pool for each sample, not the text
        // itself.
        block.put(refs[k]);
        infos += 4;
    }
    // 8 bytes of offset and five 4-byte numbers make the 28 bytes at the start of a record.
    record.put(offset).put(qf).put(values).put(int32_t(s)).put(errors).put(infos);
    for (const auto* c : columns)
        record.put(int32_t(c->size()));
    // One indicator byte per variable: 1 on temperature when the station has error values, 2 on
    // salinity when it has info texts. Together with the three 4-byte counts above this makes 5
    // bytes for each variable.
    record.put(char(0)).put(char(d.tempErrors.empty() ? 0 : 1)).put(char(d.saltInfos.empty() ? 0 : 2));
    // The texts fill the 8 bytes declared for them, which with the three 4-byte numbers makes 28
    // bytes of metadata values.
    record.text(d.cruise, 8).text(d.station, 8).put(lon).put(static_cast<float>(d.lat)).put(accession);
    // A given accession number carries its own flag; a number handed out keeps the default.
    record.raw("0000").raw(d.accession == miss ? "1" : "0").raw("1");
}

TEST_F(CF6Test, headerRecordsAndBlocksHoldTheLayoutAndReadBackAfterReopening)
{
    auto coll = makeCollection();
    // 28 bytes of offset and sizes, 5 for each of the 3 data variables, 28 of metadata values, 5
    // metadata flags and 1 more flag: 77 in all.
    EXPECT_EQ(coll->metaRecordByteSize(), 28 + 5 * 3 + 28 + 5 + 1);
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata"), header(0, 1, sha1("1-2")));
    // The name alone takes 6 bytes, which is why the first block is expected at offset 6.
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "data"), QByteArray("QELCF6"));
    const QByteArray description = fileBytesOrMissing(path);
    EXPECT_TRUE(description.contains("CollectionFormat = QELCF6\n")) << description.toStdString();
    EXPECT_TRUE(description.contains("0002 = Temperature;\xc2\xb0"
                                     "C;FLOAT;"))
        << description.toStdString();

    // The numbers show both ways of getting one: stationA takes the counter's 1, while stationB
    // brings its own 41 and lifts the counter to 42.
    uint32_t accession = 0;
    ASSERT_EQ(write(*coll, stationA, -1, &accession), QEL::NoErr);
    EXPECT_EQ(accession, 1u);
    ASSERT_EQ(write(*coll, stationB, -1, &accession), QEL::NoErr);
    EXPECT_EQ(accession, 41u);

    // The indexes are asked of the pool because the layout does not fix their values; they only
    // have to exist and to differ.
    const uint32_t refs[] = {coll->stringPoolStringIndex("bottle 1"), noRef, coll->stringPoolStringIndex("bottle 3")};
    ASSERT_NE(refs[0], noRef);
    ASSERT_NE(refs[2], noRef);
    EXPECT_NE(refs[0], refs[2]);
    Bytes meta, data, block;
    // The count, the counter and its digest reach the header when the run counts its stations (here at
    // closing); until then the marker tells an opening to count the records.
    meta.raw(header(2, 42, sha1("42-43")));
    data.raw("QELCF6");
    expectedFiles(stationA, 6, 350, 1, refs, meta, block);
    // Must be taken before the second call adds to block. The block of stationA is 48 + 9 + 3 + 12
    // + 12 = 84 bytes long, so stationB starts at 90.
    const int64_t second = 6 + block.b.size();
    expectedFiles(stationB, second, 10, 41, nullptr, meta, block);
    data.raw(block.b);
    // The old 34-byte header in front of the new records: an append writes the record and the
    // block but leaves count, counter and digest alone.
    const QByteArray uncounted = header(0, 1, sha1("1-2")) + meta.b.mid(34);
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata").toHex(' ').toStdString(),
              uncounted.toHex(' ').toStdString());
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "data").toHex(' ').toStdString(), data.b.toHex(' ').toStdString());
    EXPECT_TRUE(QFile::exists(coll->uncountedMarkerPath()));

    // Closing brings the header up to date and removes the marker, while records and blocks keep
    // the bytes they had.
    coll->close();
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata"), meta.b);
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "data"), data.b);
    EXPECT_FALSE(QFile::exists(coll->uncountedMarkerPath()));
    ASSERT_EQ(coll->open(QEL::ReadOnly), QEL::ReadOnly);
    EXPECT_EQ(coll->dataVar(1)->unitLabel(),
              QString::fromUtf8("\xc2\xb0"
                                "C"));
    // The same station object reads both stations, so errors or texts of stationA that lingered
    // would show in stationB, which has none.
    PStation st(nullptr, coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    const StationData* stations[] = {&stationA, &stationB};
    const uint32_t accessions[] = {1, 41};
    for (int i = 0; i < 2; ++i) {
        const StationData& d = *stations[i];
        ASSERT_EQ(st.readData(i), QEL::NoErr);
        EXPECT_EQ(st.accessionNumber(), accessions[i]);
        EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), d.station);
        const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(st.dataCount(coll->dataVar(v)), static_cast<int>(columns[v]->size()));
            if (columns[v]->empty())
                continue;
            const double* values = st.data(coll->dataVar(v), false);
            ASSERT_NE(values, nullptr);
            for (size_t k = 0; k < columns[v]->size(); ++k)
                EXPECT_FLOAT_EQ(values[k], (*columns[v])[k]) << i << " " << v << " " << k;
        }
        // The indicator has to be right as well as the values, since other code asks it before
        // taking the error array.
        EXPECT_EQ(st.containsDataErrors(coll->dataVar(1)), !d.tempErrors.empty());
        EXPECT_EQ(st.containsDataInfos(coll->dataVar(2)), !d.saltInfos.empty());
        if (!d.tempErrors.empty()) {
            const double* errors = st.errorData(coll->dataVar(1));
            ASSERT_NE(errors, nullptr);
            for (size_t k = 0; k < d.tempErrors.size(); ++k)
                EXPECT_FLOAT_EQ(errors[k], d.tempErrors[k]) << k;
        }
        for (size_t k = 0; k < d.saltInfos.size(); ++k)
            EXPECT_EQ(st.infoStringValue(coll->dataVar(2), static_cast<int>(k)), d.saltInfos[k]) << k;
    }
}

// A run killed while it appends leaves the files as they are while it runs: copied aside, they are
// opened as the next run opens them. Its stations are counted up to the first record or block that is
// not whole; without the marker the header's count holds, as for records that a deletion left behind.
TEST_F(CF6Test, aStationChangedAfterItsCountWritesTheBlockItsRecordTells)
{
    // Counted with depth and temperature, then given salinities, then written without a count of its own: the
    // record counts the salinities, and the block must hold them.
    auto coll = makeCollection();
    const StationData d = {"CR1", "S1", 5, 50, miss, {1, 2, 3}, {4, 5, 6}, {}, {}, {}};
    PStation st(nullptr, coll.get());
    fill(st, *coll, d);
    // Fixes the counts while salinity has no values. The array set below must then bring them up
    // to date without a second call.
    st.countAndValidate();
    const std::vector<double> salt = {34.5, 34.75, 35};
    const V* saltVar = coll->dataVar(2);
    ASSERT_EQ(st.setRawValues(2, saltVar->valueType(), saltVar->valueByteSize(), true, false, 3, salt.data(), nullptr,
                              '0'),
              QEL::NoErr);
    ASSERT_EQ(st.writeCountedData(-1, false), QEL::NoErr);

    // Reads through a fresh station, so the values come from the file and not from the arrays
    // still held by st.
    PStation back(nullptr, coll.get());
    ASSERT_EQ(back.setupStorage(16), QEL::NoErr);
    ASSERT_EQ(back.readData(0), QEL::NoErr);
    EXPECT_EQ(back.dataCount(saltVar), 3);
    const double* values = back.data(saltVar, false);
    ASSERT_NE(values, nullptr);
    // Exact comparison works here: salinity is stored as double, and the temperatures 4, 5 and 6
    // are exact as floats.
    EXPECT_EQ(std::vector<double>(values, values + 3), salt);
    const double* temps = back.data(coll->dataVar(1), false);
    ASSERT_NE(temps, nullptr);
    EXPECT_EQ(std::vector<double>(temps, temps + 3), (std::vector<double> {4, 5, 6}));
}

// Arrays set whole with every value there and flags that validate as they are are not counted and validated again
// before the write, as long as nothing changed them. A station changed between the set and the write, by a setter,
// through the address of an array or area, by its variable's flag scheme, or set with values that the type does not
// keep or with flags that do not validate, writes the bytes of the same station whose arrays are all counted and
// validated at the write. The same holds for arrays copied in as packed values (an export's), which write what
// the arrays set from doubles write.
TEST_F(CF6Test, aStationChangedBetweenItsArraysAndTheWriteWritesWhatACountAtTheWriteFinds)
{
    using Change = std::function<void(PStation&, PCF6Collection&)>;
    // A scheme in which the first scheme's default flag does not stay as it is on a present value.
    const char qelDefault = QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false);
    // The scheme that all collections here start with doubles as "none found yet". The loop stops
    // at the first scheme that maps the flag to another one, and the ASSERT_NE after it ends the
    // test if there is none.
    QELQualityFlagSet::QFSetID other = QELQualityFlagSet::QEL;
    for (int i = 1; i < QELQualityFlagSet::setCount && other == QELQualityFlagSet::QEL; ++i) {
        const QELQualityFlagSet scheme(static_cast<QELQualityFlagSet::QFSetID>(i));
        // The cast keeps the index from becoming negative on platforms where char is signed.
        if (scheme.presentValueFlags()[static_cast<unsigned char>(qelDefault)] != qelDefault)
            other = scheme.setID();
    }
    ASSERT_NE(other, QELQualityFlagSet::QEL);
    const std::vector<double> depth = {1, 2, 3};
    // Changes a value behind the station's setters, straight in the bytes of the values' area. It
    // fits only variables stored as float, where sample k starts 4 * k bytes into the region.
    const auto onSample = [](PStation& st, int id, int sample, double value) {
        const float stored = static_cast<float>(value);
        std::memcpy(st.rawDataArea().regionAddress(id) + 4 * sample, &stored, 4);
    };
    const struct
    {
        const char* name;
        // Given as doubles, so a value can turn into the missing one on being stored: floats near
        // 1e10 lie 1024 apart, so -10000000100 becomes -10000000000, which is miss. The case that
        // uses this shows that looking at the doubles alone would not find it.
        std::vector<double> depth; // as set; empty: the depths above
        // One character for each of the 3 samples. In the cases that change a flag, 'Z' stands for
        // one that does not validate.
        const char* depthFlags; // null: the default flag
        // Runs after the arrays are set and before the write, the span in which earlier findings
        // about the arrays may go out of date.
        Change change;
        // Temperatures set through the first scheme's flags while the collection's variable has the other scheme.
        bool foreignScheme = false;
    } cases[] = {
        {"unchanged", {}, nullptr, [](PStation&, PCF6Collection&) {}},
        {"flags given that validate", {}, "111", [](PStation&, PCF6Collection&) {}},
        {"a flag given that does not validate", {}, "1Z1", [](PStation&, PCF6Collection&) {}},
        {"a value the type keeps as missing", {1, -1.00000001e10, 3}, nullptr, [](PStation&, PCF6Collection&) {}},
        {"a value set missing", {}, nullptr,
         [](PStation& st, PCF6Collection& c) { st.setRawValue(c.dataVar(1), 1, miss, '1'); }},
        {"a value set with an unknown flag", {}, nullptr,
         [](PStation& st, PCF6Collection& c) { st.setRawValue(c.dataVar(1), 2, 7.5, 'Z'); }},
        {"a flag through its array's address", {}, nullptr,
         [](PStation& st, PCF6Collection& c) { st.qfData(c.dataVar(0))[1] = 'Z'; }},
        {"a flag through the flags' area", {}, nullptr,
         [](PStation& st, PCF6Collection&) { st.qfDataArea().regionAddress(2)[0] = 'Z'; }},
        {"a value made missing through the values' area", {}, nullptr,
         [&onSample](PStation& st, PCF6Collection&) { onSample(st, 1, 0, miss); }},
        {"the array set again with a missing value", {}, nullptr,
         [](PStation& st, PCF6Collection& c) {
             // Passes the variable's present flags again, so this array too is offered as needing
             // no count, although it holds a missing value.
             const std::vector<double> again = {miss, 5, 6};
             st.setRawValues(1, V::FLOAT, 4, true, false, 3, again.data(), nullptr, '0',
                             c.dataVar(1)->sampleNumbers().presentFlags);
         }},
        {"packed values copied in", {}, nullptr,
         [](PStation& st, PCF6Collection&) {
             // Left without present flags, unlike the arrays set before it, so packed values
             // replace an array whose state had already been settled.
             const float packed[] = {4, static_cast<float>(miss), 6};
             st.setRawValuesFrom(1, V::FLOAT, 4, 3, reinterpret_cast<const char*>(packed), nullptr, '0');
         }},
        {"a sample inserted", {}, nullptr,
         [](PStation& st, PCF6Collection&) {
             // The arrays were set and not read from a file, so the state is put to DataLoaded by
             // hand before the samples are edited.
             st.setState(PStation::DataLoaded);
             st.insertSample(2.5, '0', false);
         }},
        {"a sample deleted", {}, nullptr,
         [](PStation& st, PCF6Collection&) {
             st.setState(PStation::DataLoaded);
             st.deleteSample(0);
         }},
        {"the samples sorted", {3, 1, 2}, nullptr, [](PStation& st, PCF6Collection&) { st.sortRawData(); }},
        {"a count set", {}, nullptr, [](PStation& st, PCF6Collection& c) { st.setDataCount(c.dataVar(1), 1); }},
        {"an error value set", {}, nullptr,
         [](PStation& st, PCF6Collection& c) { st.setRawErrorValue(c.dataVar(1), 0, 0.5); }},
        {"the variable's flag scheme changed", {}, nullptr,
         [&other](PStation&, PCF6Collection& c) { c.dataVar(1)->setQFSet(other); }},
        {"values set through another variable's flag scheme", {}, nullptr, [](PStation&, PCF6Collection&) {}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Indexed as files[packed][kept]. files[0][0], set from doubles and counted at the write,
        // is the reference for the other three.
        QByteArray files[2][2];
        // The two bits of k give the four ways: 0 is neither, 1 is kept, 2 is packed and 3 is
        // both.
        for (int k = 0; k < 4; ++k) {
            const bool packed = k / 2 == 1;
            const bool kept = k % 2 == 1;
            // Each way gets a collection of its own, because the files are compared whole. Case 3
            // with packed values that are not kept, for example, lies at c301.qel.
            auto coll = makeCollection(dir.path() + QString("/c%1%2%3.qel").arg(n).arg(kept).arg(packed));
            {
                // Has to come before the arrays are set, so that they meet a variable whose scheme
                // is already the other one.
                if (c.foreignScheme)
                    coll->dataVar(1)->setQFSet(other);
                PStation st(nullptr, coll.get());
                ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
                st.setStringValue(coll->metaVar(0), 0, "CR1", '0', false);
                st.setRawValue(coll->metaVar(2), 0, 5, '0');
                const std::vector<double> columns[] = {c.depth.empty() ? depth : c.depth, {10, 11, 12}, {35, 35.5, 36}};
                const V first("t", "", V::BASIC, 3, V::FLOAT);
                for (int i = 0; i < 3; ++i) {
                    // In the foreign case the temperatures take type, flags and present flags from
                    // the local variable, which has the collection's type and size but not its
                    // scheme.
                    const V* v = c.foreignScheme && i == 1 ? &first : coll->dataVar(i);
                    // Without the variable's flags the arrays are counted and validated at the write.
                    const char* presentFlags = kept ? v->sampleNumbers().presentFlags : nullptr;
                    if (packed) {
                        // Packed values come with their flags, as an export gives them: a missing value's is the
                        // missing-value flag, as an array set without flags gets it.
                        const int size = v->valueByteSize();
                        // Three values of 4 or 8 bytes, in the form the station keeps them. The
                        // flags are then chosen from these stored bytes, so a double that turned
                        // into the missing value gets the missing-value flag.
                        std::vector<char> values(3 * static_cast<size_t>(size));
                        ASSERT_TRUE(DataValues::rawDataFromDouble(values.data(), columns[i].data(), v->valueType(), 3));
                        std::vector<char> flags;
                        for (int s = 0; s < 3; ++s)
                            flags.push_back(DataValues::isMissValue(values.data() + s * size, v->valueType())
                                                ? v->missQfVal()
                                                : v->defaultQfVal());
                        ASSERT_EQ(st.setRawValuesFrom(i, v->valueType(), size, 3, values.data(),
                                                      i == 0 && c.depthFlags ? c.depthFlags : flags.data(),
                                                      v->defaultQfVal(), presentFlags),
                                  QEL::NoErr)
                            << c.name;
                        continue;
                    }
                    ASSERT_EQ(st.setRawValues(i, v->valueType(), v->valueByteSize(), true, false, 3, columns[i].data(),
                                              i == 0 ? c.depthFlags : nullptr, v->defaultQfVal(), presentFlags),
                              QEL::NoErr)
                        << c.name;
                }
                // Nothing may touch the station between this and the write, or the change would no
                // longer be the last event before it.
                c.change(st, *coll);
                ASSERT_EQ(st.writeData(-1, true), QEL::NoErr) << c.name;
            }
            // The station has gone out of scope by now. Closing comes before the files are read
            // because the header gets its count and counter here.
            coll->close();
            files[packed][kept]
                = fileBytesOrMissing(coll->baseDir() + "data") + fileBytesOrMissing(coll->baseDir() + "metadata");
        }
        // Equal but empty results would satisfy the comparisons below without showing anything.
        EXPECT_FALSE(files[0][0].isEmpty()) << c.name;
        // Hex keeps the binary bytes readable in a failure message.
        EXPECT_EQ(files[0][1].toHex(), files[0][0].toHex()) << c.name;
        EXPECT_EQ(files[1][0].toHex(), files[0][0].toHex()) << c.name << ", packed";
        EXPECT_EQ(files[1][1].toHex(), files[0][0].toHex()) << c.name << ", packed and kept";
        ++n;
    }
}

// A station written right after another of the same variables takes what the count and the block's layout found
// for that one. Each change that makes those findings wrong, between the two stations or on the second, gives the
// file that the second station written by a station of its own (nothing taken from the first) gives.
TEST_F(CF6Test, aStationLikeTheOneWrittenBeforeWritesWhatAStationOfItsOwnWrites)
{
    // Every array with the flags of its variable, so that it is kept as current; a column of none is left out.
    const auto setArrays = [](PStation& st, PCF6Collection& coll, const std::vector<std::vector<double>>& columns,
                              const std::vector<int>& order) {
        // The same function serves a station that was just written and a new one. Resetting the
        // metadata first gives both the same start, so that differences in the files can come from
        // the arrays alone.
        st.initializeMetaValues();
        st.setStringValue(coll.metaVar(0), 0, "CR1", '0', false);
        st.setRawValue(coll.metaVar(2), 0, 5, '0');
        st.setRawValue(coll.metaVar(3), 0, 50, '0');
        // The order is a parameter because the position of the arrays in the station's areas may
        // depend on it, while the block on disk must not.
        for (const int i : order) {
            const std::vector<double>& values = columns[static_cast<size_t>(i)];
            if (values.empty())
                continue;
            const V* v = coll.dataVar(i);
            ASSERT_EQ(st.setRawValues(i, v->valueType(), v->valueByteSize(), true, false,
                                      static_cast<int>(values.size()), values.data(), nullptr, v->defaultQfVal(),
                                      v->sampleNumbers().presentFlags),
                      QEL::NoErr);
        }
    };
    using Columns = std::vector<std::vector<double>>;
    const Columns all = {{1, 2, 3}, {10, 11, 12}, {35, 35.5, 36}};
    const Columns twoOfThree = {{1, 2, 3}, {10, 11, 12}, {}};
    const struct
    {
        const char* name;
        Columns first;
        // Runs between the two writes and acts on the collection, whereas after and before act on
        // the second station. A null function means that the step is left out.
        std::function<void(PCF6Collection&)> between;
        Columns second;
        std::vector<int> order;
        std::function<void(PStation&, PCF6Collection&)> after;
        // Done to the second station's areas before its arrays are set.
        std::function<void(PStation&, PCF6Collection&)> before;
    } cases[] = {
        {"the same variables again", all, nullptr, all, {0, 1, 2}, nullptr, nullptr},
        {"a variable without values before, now with a missing one", twoOfThree, nullptr,
         {{1, 2, 3}, {10, 11, 12}, {35, miss, 36}}, {0, 1, 2}, nullptr, nullptr},
        {"a variable with values before, now without", all, nullptr, twoOfThree, {0, 1, 2}, nullptr, nullptr},
        {"a variable's values all missing", all, nullptr, {{1, 2, 3}, {10, 11, 12}, {miss, miss, miss}}, {0, 1, 2},
         nullptr, nullptr},
        {"another variable's values all missing", {{1, 2, 3}, {10, 11, 12}, {miss, miss, miss}}, nullptr,
         {{1, 2, 3}, {miss, miss, miss}, {35, 35.5, 36}}, {0, 1, 2}, nullptr, nullptr},
        {"an error value set", all, nullptr, all, {0, 1, 2},
         [](PStation& st, PCF6Collection& c) { st.setRawErrorValue(c.dataVar(1), 0, 0.5); }, nullptr},
        {"an info text set", all, nullptr, all, {0, 1, 2},
         [](PStation& st, PCF6Collection& c) { st.setInfoStringValue(c.dataVar(1), 2, "note", false); }, nullptr},
        {"a variable's value size changed between", all,
         [](PCF6Collection& c) { c.dataVar(1)->setValueType(V::DOUBLE); }, all, {0, 1, 2}, nullptr, nullptr},
        {"four samples", all, nullptr, {{1, 2, 3, 4}, {10, 11, 12, 13}, {35, 35.5, 36, 36.5}}, {0, 1, 2}, nullptr,
         nullptr},
        {"the arrays set in another order", all, nullptr, all, {2, 0, 1}, nullptr, nullptr},
        {"the areas grown and moved before", all, nullptr, all, {0, 1, 2}, nullptr,
         [](PStation& st, PCF6Collection& c) {
             // 20000 doubles take 160000 bytes, far more than was set up for 16 samples. Addresses
             // remembered from the first write no longer hold, although the 3 values set
             // afterwards look like the first ones.
             const std::vector<double> many(20000, 1.5);
             const V* v = c.dataVar(2);
             st.setRawValues(2, v->valueType(), v->valueByteSize(), true, false, static_cast<int>(many.size()),
                             many.data(), nullptr, v->defaultQfVal(), v->sampleNumbers().presentFlags);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray files[2];
        // false comes first and gives the reference, written by a station of its own; true writes
        // the second station through the object that wrote the first.
        for (const bool same : {false, true}) {
            auto coll = makeCollection(dir.path() + QString("/l%1%2.qel").arg(n).arg(same));
            {
                // Both ways write the first station alike, so the files can differ only in what
                // the second write does.
                PStation first(nullptr, coll.get());
                ASSERT_EQ(first.setupStorage(16), QEL::NoErr);
                setArrays(first, *coll, c.first, {0, 1, 2});
                ASSERT_EQ(first.writeData(-1, true), QEL::NoErr);
                if (c.between)
                    c.between(*coll);
                // The first station kept alive beside its own, whose areas lie elsewhere.
                PStation own(nullptr, coll.get());
                ASSERT_EQ(own.setupStorage(16), QEL::NoErr);
                PStation& st = same ? first : own;
                if (c.before) {
                    // The station may still hold the metadata it has just written, so it is reset
                    // before the arrays are touched.
                    st.initializeMetaValues();
                    c.before(st, *coll);
                }
                setArrays(st, *coll, c.second, c.order);
                if (c.after)
                    c.after(st, *coll);
                ASSERT_EQ(st.writeData(-1, true), QEL::NoErr);
            }
            coll->close();
            files[same]
                = fileBytesOrMissing(coll->baseDir() + "data") + fileBytesOrMissing(coll->baseDir() + "metadata");
        }
        EXPECT_FALSE(files[0].isEmpty());
        EXPECT_EQ(files[1].toHex(), files[0].toHex());
        ++n;
    }
}

TEST_F(CF6Test, anOpeningCountsTheStationsThatAKilledRunAppended)
{
    auto coll = makeCollection();
    StationData d = stationB;
    // Without a number of their own the three stations get 1, 2 and 3, which the copies are
    // checked against.
    d.accession = miss;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(write(*coll, d), QEL::NoErr);
    // With records of 77 bytes, three stations make a "metadata" of 34 + 231 = 265 bytes. "data"
    // has 6 + 3 * 30 = 96 bytes.
    const int record = coll->metaRecordByteSize();
    const int64_t dataBytes = QFileInfo(coll->baseDir() + "data").size();
    // The second case cuts "metadata" to 34 + 154 + 38 = 226 bytes, which leaves two whole records
    // and half of the third. The third cuts "data" to 95 bytes, one short of the end of the last
    // block, so its whole record does not count either. Without the marker the header's 0 holds
    // even though three whole stations follow.
    const struct
    {
        const char* label;
        int64_t metadataBytes; // the copy's "metadata" cut to this length; 0: whole
        int64_t dataCut; // bytes cut off the copy's "data"
        bool marker;
        int count;
    } cases[] = {
        {"killed between two stations", 0, 0, true, 3},
        {"killed while the last record was written", 34 + 2 * record + record / 2, 0, true, 2},
        {"killed while the last block was written", 0, 1, true, 2},
        {"records behind the count without the marker", 0, 0, false, 0},
    };
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString at = copies.path() + QString("/copy%1.qel").arg(++n);
        const QString base = copies.path() + QString("/copy%1.Data/").arg(n);
        ASSERT_TRUE(QFile::copy(path, at));
        // The source is still open and its stations uncounted, so the copy has the old header and,
        // unless the case removes it, the marker.
        copyFlatDir(coll->baseDir(), base);
        if (c.metadataBytes > 0) {
            ASSERT_TRUE(QFile::resize(base + "metadata", c.metadataBytes));
        }
        // A cut of 0 sets the length the file already has and changes nothing.
        ASSERT_TRUE(QFile::resize(base + "data", dataBytes - c.dataCut));
        if (!c.marker) {
            ASSERT_TRUE(QFile::remove(base + PCF5Collection::uncountedMarkerName));
        }
        PCF6Collection copy(at);
        // Read-only, the count is taken and the files stay as they are.
        ASSERT_EQ(copy.open(QEL::ReadOnly), QEL::ReadOnly);
        EXPECT_EQ(copy.stationCount(), c.count);
        EXPECT_EQ(QFile::exists(copy.uncountedMarkerPath()), c.marker);
        PStation st(nullptr, &copy);
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(st.readData(i), QEL::NoErr) << i;
            EXPECT_EQ(st.accessionNumber(), uint32_t(i + 1));
            EXPECT_FLOAT_EQ(st.data(copy.dataVar(2), false)[1], 35.0) << i;
        }
        copy.close();
        // Read-write, the header counts them at once and the marker goes.
        ASSERT_EQ(copy.open(QEL::ReadWrite), QEL::ReadWrite);
        EXPECT_EQ(copy.stationCount(), c.count);
        EXPECT_FALSE(QFile::exists(copy.uncountedMarkerPath()));
        // Starts at a value that none of the cases expects. The count is copied out byte by byte
        // because offset 6 is not aligned for a 4-byte integer.
        int32_t stored = -1;
        std::memcpy(&stored, fileBytesOrMissing(base + "metadata").constData() + 6, 4);
        EXPECT_EQ(stored, c.count);
        // The next station follows the last one counted and gets the next number.
        uint32_t accession = 0;
        ASSERT_EQ(write(copy, d, -1, &accession), QEL::NoErr);
        // The counter has to follow the stations counted. With two of them left the next number is
        // 3, the one the lost station had; without the marker it starts again at 1.
        EXPECT_EQ(accession, uint32_t(c.count + 1));
        copy.close();
    }
}

// A deletion counts the appended stations first: the record it leaves behind the lower count stays
// uncounted after a crash, and a reader that opens meanwhile sees every station appended.
TEST_F(CF6Test, deletedStationsStayDeletedAndReadersSeeUncountedStations)
{
    // The collection stays open throughout, so the reader and the later copy see the files as a
    // running program leaves them.
    auto coll = makeCollection();
    StationData d = stationB;
    d.accession = miss;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(write(*coll, d), QEL::NoErr);
    {
        PCF6Collection reader(path);
        ASSERT_EQ(reader.open(QEL::ReadOnly), QEL::ReadOnly);
        // The header still says 0 at this point, so the 3 can come only from counting the records.
        EXPECT_EQ(reader.stationCount(), 3);
        PStation st(nullptr, &reader);
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        ASSERT_EQ(st.readData(2), QEL::NoErr);
        EXPECT_EQ(st.accessionNumber(), 3u);
    }
    // The station numbers count from 0, so 2 is the last of three, and again the last after one
    // was deleted and another appended.
    const int last = 2;
    ASSERT_EQ(coll->deleteStations(&last, 1), 1);
    // A marker left standing here would make the next opening count the deleted station's record
    // again, which is still whole in the file.
    EXPECT_FALSE(QFile::exists(coll->uncountedMarkerPath()));
    ASSERT_EQ(write(*coll, d), QEL::NoErr);
    ASSERT_EQ(coll->deleteStations(&last, 1), 1);
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    ASSERT_TRUE(QFile::copy(path, copies.path() + "/copy.qel"));
    copyFlatDir(coll->baseDir(), copies.path() + "/copy.Data/");
    PCF6Collection copy(copies.path() + "/copy.qel");
    ASSERT_EQ(copy.open(QEL::ReadWrite), QEL::ReadWrite);
    // One station was deleted before the last append and one after it. Only the two that were
    // never deleted may remain.
    EXPECT_EQ(copy.stationCount(), 2);
}

// The records of stations deleted from the end stay in "metadata" behind the count, each block right after
// the one before. A run that appends a station of the same size there and is killed must not have them
// counted again by the next opening.
TEST_F(CF6Test, stationsDeletedFromTheEndStayDeletedAfterAKilledAppend)
{
    auto coll = makeCollection();
    StationData d = stationB;
    d.accession = miss;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(write(*coll, d), QEL::NoErr);
    // After this the count is 1, and the blocks of the three original stations still lie at 6, 36
    // and 66. The new station of 30 bytes fills 36 to 66 exactly, so the old record that points to
    // 66 would look like the next station in a row.
    const int lastTwo[] = {1, 2};
    ASSERT_EQ(coll->deleteStations(lastTwo, 2), 2);
    ASSERT_EQ(write(*coll, d), QEL::NoErr);
    // With the marker present the next opening does count the records, which is the case under
    // test; without it the header's count would simply hold.
    ASSERT_TRUE(QFile::exists(coll->uncountedMarkerPath()));
    QTemporaryDir copies;
    ASSERT_TRUE(copies.isValid());
    ASSERT_TRUE(QFile::copy(path, copies.path() + "/copy.qel"));
    copyFlatDir(coll->baseDir(), copies.path() + "/copy.Data/");
    PCF6Collection copy(copies.path() + "/copy.qel");
    ASSERT_EQ(copy.open(QEL::ReadOnly), QEL::ReadOnly);
    EXPECT_EQ(copy.stationCount(), 2);
}

// The count written at closing goes with the counter and the protection the run held.
TEST_F(CF6Test, closingCountsTheAppendedStationsAndKeepsThePassword)
{
    auto coll = makeCollection();
    // Sets the password while nothing is stored, so the appends and the count at closing both
    // happen under protection.
    ASSERT_TRUE(coll->changePassword(QString(), "secret"));
    StationData d = stationB;
    d.accession = miss;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(write(*coll, d), QEL::NoErr);
    coll->close();
    EXPECT_TRUE(coll->isPasswordProtected());
    // PCF6Collection takes the password as a digest, and leaving it out on a protected collection
    // yields NoAccess.
    EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoAccess);
    ASSERT_EQ(coll->open(QEL::ReadWrite, passwordHashFor(QString("secret"))), QEL::ReadWrite);
    EXPECT_EQ(coll->stationCount(), 2);
    // The counter has its own place in the header beside the digest, so it moves to 3 while the
    // digest stays that of the password.
    EXPECT_EQ(coll->nextAccessionNumber(), 3u);
}

// One station object reads stations whose blocks are alike in every byte count but hold other variables,
// or the same ones with error values: each gets its own regions, also right after one of another layout.
TEST_F(CF6Test, stationsOfOtherLayoutsReadBackThroughOneStation)
{
    auto coll = makeCollection();
    StationData depthSalt = {"CR1", "A", 10, 50, miss, {1, 2}, {}, {34.5, 34.75}, {}, {}};
    StationData tempSalt = {"CR1", "B", 10, 50, miss, {}, {7, 8}, {35.5, 35.75}, {}, {}};
    StationData withErrors = {"CR1", "C", 10, 50, miss, {1, 2}, {7, 8}, {35.5, 35.75}, {0.5, 0.25}, {}};
    // The first two kinds both have 24 bytes of values, 4 variable flags and 2 samples, so the
    // sizes in the record cannot tell them apart. Doubled entries test a read right after the same
    // layout, and their neighbours one after a change of layout.
    const StationData* order[] = {&depthSalt, &depthSalt, &tempSalt, &tempSalt, &depthSalt, &withErrors, &withErrors};
    for (const StationData* d : order)
        ASSERT_EQ(write(*coll, *d), QEL::NoErr);
    PStation st(nullptr, coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    // The second pass begins with station 0 right after the last one with error values, a change
    // that the first pass does not have.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < int(sizeof order / sizeof order[0]); ++i) {
            const StationData& d = *order[i];
            ASSERT_EQ(st.readData(i), QEL::NoErr) << i;
            const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
            for (int v = 0; v < 3; ++v) {
                const QELVariable* var = coll->dataVar(v);
                EXPECT_EQ(st.dataCount(var), static_cast<int>(columns[v]->size())) << i << " " << v;
                if (columns[v]->empty())
                    continue;
                const double* values = st.data(var, false);
                ASSERT_NE(values, nullptr) << i << " " << v;
                EXPECT_DOUBLE_EQ(values[1], (*columns[v])[1]) << i << " " << v;
                ASSERT_NE(st.qfData(var), nullptr);
                EXPECT_EQ(st.qfData(var)[1], flagOf(v)) << i << " " << v;
            }
            EXPECT_EQ(st.containsDataErrors(coll->dataVar(1)), !d.tempErrors.empty()) << i;
            if (!d.tempErrors.empty()) {
                ASSERT_NE(st.errorData(coll->dataVar(1)), nullptr);
                EXPECT_DOUBLE_EQ(st.errorData(coll->dataVar(1))[1], 0.25) << i;
            }
        }
    }
}

// Records whose counts differ while their regions are alike (a missing value), a record edited in place to
// another layout, and a station read again after it was cleared: each read gives the stored values.
TEST_F(CF6Test, stationsReadAfterOnesOfOtherCountsAfterAnEditAndAfterClearing)
{
    auto coll = makeCollection();
    StationData full = {"CR1", "A", 10, 50, miss, {1, 2}, {}, {34.5, 34.75}, {}, {}};
    // The missing value still takes its 4 bytes in the block, so the sizes equal those of full and
    // only the count of depth values differs.
    StationData oneMissing = {"CR1", "B", 10, 50, miss, {miss, 3}, {}, {34.5, 34.25}, {}, {}};
    StationData other = {"CR1", "C", 10, 50, miss, {}, {7, 8}, {35.5, 35.75}, {}, {}};
    const StationData* order[] = {&full, &oneMissing, &full, &oneMissing, &oneMissing, &full};
    for (const StationData* d : order)
        ASSERT_EQ(write(*coll, *d), QEL::NoErr);
    PStation st(nullptr, coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    // Checks values in all samples but the flag only at sample 1, because sample 0 of oneMissing
    // is missing and need not have the flag it was given.
    const auto expectStation = [&](int id, const StationData& d) {
        ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
        const std::vector<double>* columns[] = {&d.depth, &d.temp, &d.salt};
        for (int v = 0; v < 3; ++v) {
            const QELVariable* var = coll->dataVar(v);
            const double* values = st.data(var, false);
            if (columns[v]->empty()) {
                EXPECT_EQ(st.dataCount(var), 0) << id << " " << v;
                continue;
            }
            ASSERT_NE(values, nullptr) << id << " " << v;
            for (size_t k = 0; k < columns[v]->size(); ++k)
                EXPECT_DOUBLE_EQ(values[k], (*columns[v])[k]) << id << " " << v << " " << k;
            ASSERT_NE(st.qfData(var), nullptr) << id << " " << v;
            EXPECT_EQ(st.qfData(var)[1], flagOf(v)) << id << " " << v;
        }
    };
    for (int i = 0; i < int(sizeof order / sizeof order[0]); ++i)
        expectStation(i, *order[i]);
    // The first station rewritten with the same byte counts but other variables, read after the last one.
    ASSERT_EQ(write(*coll, other, 0), QEL::NoErr);
    // Station 5 is read first so that the station object last saw the old layout of station 0. The
    // rewritten block also has 30 bytes, so station 0 keeps its number, and only the variables
    // tell the difference.
    expectStation(5, full);
    expectStation(0, other);
    expectStation(2, full);
    st.clear();
    // Clearing has to drop the values themselves. The read that follows asks for the station that
    // was loaded before, which must be fetched again and not taken as still present.
    EXPECT_EQ(st.data(coll->dataVar(0), false), nullptr);
    expectStation(2, full);
    st.clear();
    expectStation(0, other);
}

// Stations whose records differ from the last one read only in an indicator (error values on another variable
// of the same size) or in one variable's count, read in turn through two station objects of one collection,
// with stations appended and one rewritten between the reads: each read gives the stored values and errors.
TEST_F(CF6Test, stationsOfNearlyEqualRecordsReadThroughTwoStationsWhileTheFilesChange)
{
    auto coll = makeCollection();
    struct Case
    {
        StationData d;
        // Depth and temperature both hold floats, so moving the errors from one to the other
        // leaves the sizes in the record equal and changes just the indicators.
        int errorVar; // -1: no error values
    };
    const Case cases[] = {
        {{"CR1", "A", 1, 2, miss, {1, 2}, {10, 11}, {34.5, 34.75}, {}, {}}, 0},
        {{"CR1", "B", 1, 2, miss, {3, 4}, {12, 13}, {34.25, 34.5}, {}, {}}, 1},
        {{"CR1", "C", 1, 2, miss, {5, 6}, {14, 15}, {35.5, 35.75}, {}, {}}, -1},
        {{"CR1", "D", 1, 2, miss, {7, 8}, {miss, 16}, {35.25, 35.5}, {}, {}}, -1},
        {{"CR1", "E", 1, 2, miss, {9, 10}, {17, 18}, {36.5, 36.75}, {}, {}}, 0},
    };
    // The stations as stored: a rewritten station whose block grows moves to the end.
    std::vector<const Case*> stored;
    // Writes c and keeps stored in step with the file. If the block fits, the entry is replaced;
    // if the station moves, its entry is taken out, the later ones shift down by one and c goes to
    // the end.
    const auto store = [&](const Case& c, int id) {
        PStation st(nullptr, coll.get());
        fill(st, *coll, c.d);
        // The values name their variable: 0.5 and 1.5 on depth, 1.5 and 2.5 on temperature. Errors
        // returned for the wrong variable therefore fail the comparison.
        for (int k = 0; c.errorVar >= 0 && k < 2; ++k)
            ASSERT_EQ(st.setRawErrorValue(coll->dataVar(c.errorVar), k, 0.5 + k + c.errorVar), QEL::NoErr);
        ASSERT_EQ(st.writeData(id, true), QEL::NoErr);
        if (id >= 0 && st.stationID() == id)
            stored[static_cast<size_t>(id)] = &c;
        else if (id >= 0)
            stored.erase(stored.begin() + id);
        // Reached with a true condition for an append and for a station that moved, both of which
        // end up last.
        if (id < 0 || st.stationID() != id)
            stored.push_back(&c);
        ASSERT_EQ(coll->stationCount(), static_cast<int>(stored.size()));
        EXPECT_EQ(stored[static_cast<size_t>(st.stationID())], &c);
    };
    for (const Case& c : cases)
        store(c, -1);
    PStation first(nullptr, coll.get());
    PStation second(nullptr, coll.get());
    ASSERT_EQ(first.setupStorage(16), QEL::NoErr);
    // Set up for 2 samples where the other has 16, so the two objects do not start with the same
    // storage.
    ASSERT_EQ(second.setupStorage(2), QEL::NoErr);
    const auto expectStation = [&](PStation& st, int id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
        const Case& c = *stored[static_cast<size_t>(id)];
        const std::vector<double>* columns[] = {&c.d.depth, &c.d.temp, &c.d.salt};
        for (int v = 0; v < 3; ++v) {
            const QELVariable* var = coll->dataVar(v);
            const double* values = st.data(var, false);
            ASSERT_NE(values, nullptr) << id << " " << v;
            for (size_t k = 0; k < columns[v]->size(); ++k)
                EXPECT_DOUBLE_EQ(values[k], (*columns[v])[k]) << id << " " << v << " " << k;
            // Looks at sample 1 because the first temperature of one station is missing.
            EXPECT_EQ(st.qfData(var)[1], flagOf(v)) << id << " " << v;
            ASSERT_EQ(st.containsDataErrors(var), v == c.errorVar) << id << " " << v;
            if (v == c.errorVar) {
                const double* errors = st.errorData(var);
                ASSERT_NE(errors, nullptr) << id << " " << v;
                EXPECT_DOUBLE_EQ(errors[0], 0.5 + v) << id;
                EXPECT_DOUBLE_EQ(errors[1], 1.5 + v) << id;
            }
        }
    };
    // In file order through one station, then the two in turn, each on the other's last layout.
    for (int id = 0; id < 5; ++id)
        expectStation(first, id);
    // In most pairs the two objects read different stations, and some repeat a station or have
    // both objects read the same one.
    const int turns[][2] = {{0, 1}, {1, 0}, {2, 4}, {4, 2}, {3, 3}, {1, 4}, {0, 0}};
    for (const auto& turn : turns) {
        expectStation(first, turn[0]);
        expectStation(second, turn[1]);
    }
    // Appended and rewritten stations: the blocks lie where the files grew after the reads above.
    store(cases[1], -1);
    // Before this the order is A B C D E B. C has no errors and 40 bytes, A needs 48, so it moves
    // to the end: A B D E B A. In the next call D, with 40 bytes, fits in the place of the first A
    // and stays: D B D E B A.
    store(cases[0], 2);
    store(cases[3], 0);
    const int after[][2] = {{1, 5}, {2, 3}, {5, 2}, {4, 5}};
    for (const auto& turn : after) {
        expectStation(first, turn[0]);
        expectStation(second, turn[1]);
    }
}

TEST_F(CF6Test, grownStationWithErrorValuesMovesToTheEndAndKeepsThem)
{
    auto coll = makeCollection();
    ASSERT_EQ(write(*coll, stationB), QEL::NoErr);
    ASSERT_EQ(write(*coll, stationB), QEL::NoErr);
    // Same samples, but error values and info texts make the block larger than the one stored.
    StationData grown = stationA;
    grown.depth = {5, 6};
    grown.temp = {1, 2};
    grown.salt = {34.9, 35.0};
    grown.tempErrors = {0.5, 0.25};
    grown.saltInfos = {"x", "y"};
    grown.accession = 41;
    PStation st(nullptr, coll.get());
    fill(st, *coll, grown);
    ASSERT_EQ(st.writeData(0, true), QEL::NoErr);
    // Of two stations the grown one becomes the last, number 1, and the one that was number 1
    // becomes number 0.
    EXPECT_EQ(st.stationID(), 1);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    const double* errors = st.errorData(coll->dataVar(1));
    ASSERT_NE(errors, nullptr);
    EXPECT_FLOAT_EQ(errors[1], 0.25);
    EXPECT_EQ(st.infoStringValue(coll->dataVar(2), 1), "y");
    // Number 0 is now the untouched stationB. Errors reported for it would be left over from the
    // grown station read just before.
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_FALSE(st.containsDataErrors(coll->dataVar(1)));
}

TEST_F(CF6Test, accessionNumbersAreHandedOutAndRaisedAcrossReopening)
{
    auto coll = makeCollection();
    StationData d = stationB;
    // A given number above the counter lifts it, 41 to 42, while one below leaves it, as 7 does.
    // The next number handed out is then 42 and not 8.
    const struct
    {
        double given;
        uint32_t stored;
        uint32_t counterAfter;
    } steps[] = {{miss, 1, 2}, {miss, 2, 3}, {miss, 3, 4}, {41, 41, 42}, {7, 7, 42}, {miss, 42, 43}};
    for (const auto& step : steps) {
        d.accession = step.given;
        uint32_t stored = 0;
        ASSERT_EQ(write(*coll, d, -1, &stored), QEL::NoErr);
        EXPECT_EQ(stored, step.stored);
        // An append alone does not change the header, so the count is written here before the
        // counter is looked at.
        ASSERT_EQ(coll->writeStationCount(-1), QEL::NoErr);
        const QByteArray head = fileBytesOrMissing(coll->baseDir() + "metadata").left(34);
        uint32_t counter = 0;
        std::memcpy(&counter, head.constData() + 10, 4);
        EXPECT_EQ(counter, step.counterAfter) << step.stored;
        // While no password is set the digest is made from the counter, so the two have to change
        // together.
        EXPECT_EQ(head.mid(14), passwordHashFor(counter));
    }
    coll->close();

    // A header that an earlier run left behind its stored numbers is corrected before a number is given.
    writeFileBytes(coll->baseDir() + "metadata", 10, Bytes().put(uint32_t(3)).raw(passwordHashFor(3u)).b);
    // The patched header pairs counter 3 with the digest for 3, so it still reads as unprotected.
    // The highest number stored is 42, so the next must be 43 and not 3, which a station already
    // has.
    ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
    EXPECT_FALSE(coll->isPasswordProtected());
    d.accession = miss;
    uint32_t stored = 0;
    ASSERT_EQ(write(*coll, d, -1, &stored), QEL::NoErr);
    EXPECT_EQ(stored, 43u);
    EXPECT_EQ(coll->nextAccessionNumber(), 44u);
}

TEST_F(CF6Test, stringPoolAndHistoryComeBackAfterClosingAndAfterACrash)
{
    auto coll = makeCollection();
    // The collection stays open until the copy has been made, so at first these changes exist on
    // disk in the change logs and not in pool files.
    const uint32_t a = coll->insertStringPoolString("Niskin 3");
    const uint32_t b = coll->insertStringPoolString("CTD cast");
    EXPECT_EQ(coll->insertStringPoolString("Niskin 3"), a);
    EXPECT_NE(a, b);
    EXPECT_EQ(coll->insertStringPoolString(""), noRef);
    // Gives the index another text instead of making a new entry, so references already stored in
    // stations keep their number and lead to the new text.
    coll->updateStringPoolString(b, "CTD cast 2");
    const uint32_t t = coll->appendHistoryString(5, "flagged");
    coll->appendHistoryString(5, "edited");
    // Hangs the text stored for number 5 on number 9 as well by its index, so one pooled text
    // serves two histories.
    coll->appendHistoryStringIndex(9, t);
    const struct
    {
        uint32_t accession;
        QStringList texts;
    } history[] = {{5, {"flagged", "edited"}}, {9, {"flagged"}}, {6, {}}};
    // Run after a crash in both access modes and after a normal reopening, so all three must give
    // the same indexes and the same order of history texts.
    const auto expectContents = [&](PCF6Collection& c, const char* when) {
        EXPECT_EQ(c.stringPoolString(a), "Niskin 3") << when;
        EXPECT_EQ(c.stringPoolString(b), "CTD cast 2") << when;
        EXPECT_EQ(c.stringPoolStringIndex("CTD cast"), noRef) << when;
        for (const auto& h : history)
            EXPECT_EQ(c.historyStrings(h.accession), h.texts) << when << " " << h.accession;
    };

    // A run that ends without closing leaves only the change logs; a copy of its files stands for it.
    const QString crashed = dir.path() + "/crashed.qel";
    QFile::copy(path, crashed);
    copyFlatDir(coll->baseDir(), dir.path() + "/crashed.Data/");
    // None of the pool files exists before the first saving, so what the crashed copy shows can
    // come only from the change logs.
    for (const char* f : {"stringpool", "history", "historypool"})
        EXPECT_FALSE(QFile::exists(coll->baseDir() + f)) << f;
    {
        PCF6Collection readOnly(crashed);
        ASSERT_EQ(readOnly.open(QEL::ReadOnly), QEL::ReadOnly);
        expectContents(readOnly, "read-only after a crash");
        readOnly.close();
        // A read-only run writes no pool file and keeps the change logs.
        for (const char* f : {"stringpool", "history", "historypool"})
            EXPECT_FALSE(QFile::exists(readOnly.baseDir() + f)) << f;
        for (const char* f : {"~stringpool", "~history", "~historypool"})
            EXPECT_TRUE(QFile::exists(readOnly.baseDir() + f)) << f;
        // The same object is opened a second time, now read-write, which works only because the
        // read-only run kept the logs to be replayed again.
        ASSERT_EQ(readOnly.open(QEL::ReadWrite), QEL::ReadWrite);
        expectContents(readOnly, "read-write after a crash");
        // New texts after the replay get new indexes.
        const uint32_t c = readOnly.insertStringPoolString("rosette");
        // An index handed out twice would make stored references lead to the wrong text, so the
        // replay must also restore which indexes are taken.
        EXPECT_NE(c, a);
        EXPECT_NE(c, b);
    }

    // A normal closing puts the pools into their own files and removes the logs, the reverse of
    // the state copied above.
    coll->close();
    for (const char* f : {"stringpool", "history", "historypool"})
        EXPECT_TRUE(QFile::exists(coll->baseDir() + f)) << f;
    for (const char* f : {"~stringpool", "~history", "~historypool"})
        EXPECT_FALSE(QFile::exists(coll->baseDir() + f)) << f;
    // A closed collection takes no texts.
    EXPECT_EQ(coll->insertStringPoolString("late"), noRef);
    EXPECT_EQ(coll->appendHistoryString(5, "late"), noRef);
    ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
    expectContents(*coll, "after reopening");
}

// A text pooled again, as the stations of a cruise pool their cruise one after another, gets the index the pool's
// own look-up gives after any change of the pool between the two, and that index holds the text. Each collection
// holds another text first (other).
TEST_F(CF6Test, aTextPooledAgainGetsThePoolsIndexAfterEveryChangeOfThePool)
{
    const QString text = "Niskin 3";
    // The change works on the pool after text has got the index first. When that index is given
    // another text, the pool no longer holds text and must not answer first again. When other gets
    // the same text, two indexes hold it and the look-up decides which one counts.
    const struct
    {
        const char* name;
        std::function<void(PCF6Collection&, const QString& path, uint32_t first, uint32_t other)> change;
    } cases[] = {
        {"nothing changed", [](PCF6Collection&, const QString&, uint32_t, uint32_t) {}},
        {"other texts inserted",
         [](PCF6Collection& c, const QString&, uint32_t, uint32_t) {
             c.insertStringPoolString("rosette");
             c.insertStringPoolString("CTD cast");
         }},
        {"its index given another text",
         [](PCF6Collection& c, const QString&, uint32_t first, uint32_t) { c.updateStringPoolString(first, "Niskin 4"); }},
        {"the other text's index given the text as well",
         [&text](PCF6Collection& c, const QString&, uint32_t, uint32_t other) { c.updateStringPoolString(other, text); }},
        {"reopened after another handle gave its index another text",
         [](PCF6Collection& c, const QString& at, uint32_t first, uint32_t) {
             // The second handle lives in an inner block, so it is gone before c opens again and c
             // can be given read-write access.
             c.close();
             {
                 PCF6Collection second(at);
                 ASSERT_EQ(second.open(QEL::ReadWrite), QEL::ReadWrite);
                 second.updateStringPoolString(first, "bottle");
             }
             ASSERT_EQ(c.open(QEL::ReadWrite), QEL::ReadWrite);
         }},
    };
    int k = 0;
    for (const auto& c : cases) {
        const QString at = dir.path() + QString("/pooled%1.qel").arg(k++);
        auto coll = makeCollection(at);
        const uint32_t other = coll->insertStringPoolString("CTD cast");
        const uint32_t first = coll->insertStringPoolString(text);
        ASSERT_NE(first, noRef) << c.name;
        ASSERT_NE(first, other) << c.name;
        c.change(*coll, at, first, other);
        // No fixed index is expected. Whatever comes back must hold the text and agree with the
        // pool's look-up, which also covers the cases that call for a new entry.
        const uint32_t again = coll->insertStringPoolString(text);
        EXPECT_EQ(coll->stringPoolString(again), text) << c.name;
        EXPECT_EQ(again, coll->stringPoolStringIndex(text)) << c.name;
    }
}

TEST_F(CF6Test, variablesWithErrorValuesAndInfoStringsOfChosenStations)
{
    auto coll = makeCollection();
    // Stored like stationB at first. The error value that its name speaks of is added further down
    // by reading the station back and rewriting it.
    StationData depthErrors = stationB;
    ASSERT_EQ(write(*coll, stationA), QEL::NoErr);
    ASSERT_EQ(write(*coll, stationB), QEL::NoErr);
    ASSERT_EQ(write(*coll, depthErrors), QEL::NoErr);
    {
        PStation st(nullptr, coll.get());
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        ASSERT_EQ(st.readData(2), QEL::NoErr);
        ASSERT_EQ(st.setRawErrorValue(coll->dataVar(0), 1, 0.5), QEL::NoErr);
        // The error values make the block larger, but as this station is the last one its number
        // is 2 whether or not it moves.
        ASSERT_EQ(st.writeData(2, false), QEL::NoErr);
    }
    // The first character stands for depth, the second for temperature and the third for salinity.
    // Station 0 has temperature errors and salinity texts and station 2 has depth errors, which
    // together give "110" and "001". The last case asks about no stations at all and expects no
    // bit set.
    const struct
    {
        std::vector<int> ids;
        const char* errors;
        const char* infos;
    } cases[] = {{{0, 1, 2}, "110", "001"}, {{1}, "000", "000"}, {{2}, "100", "000"}, {{}, "000", "000"}};
    const auto bits = [](const QBitArray& a) {
        QString s;
        for (int i = 0; i < a.size(); ++i)
            s += a.testBit(i) ? '1' : '0';
        return s;
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.ids.size());
        EXPECT_EQ(bits(coll->varsWithErrorValues(c.ids.data(), n)), c.errors) << n;
        EXPECT_EQ(bits(coll->varsWithInfoStrings(c.ids.data(), n)), c.infos) << n;
    }
}

TEST_F(CF6Test, finishImportStoresCountersLogsTheFilesAndSavesThePools)
{
    auto coll = makeCollection();
    const QString log = coll->baseDir() + "logfile";
    ASSERT_EQ(write(*coll, stationA), QEL::NoErr);
    const int linesBefore = fileLines(log).size();
    // An import of no files logs nothing and leaves the pools unsaved, although the texts of
    // stationA are already waiting in the string pool.
    coll->finishImport({}, "anna");
    EXPECT_EQ(fileLines(log).size(), linesBefore);
    EXPECT_FALSE(QFile::exists(coll->baseDir() + "stringpool"));

    // Gives the history something to save, so that its two files can be expected beside the string
    // pool's.
    coll->appendHistoryString(1, "imported");
    coll->finishImport({"/data/a.cnv", "/data/b.cnv"}, "anna");
    const QStringList lines = fileLines(log);
    ASSERT_EQ(lines.size(), linesBefore + 2);
    EXPECT_TRUE(lines[linesBefore].endsWith("\tIMPORT\t/data/a.cnv")) << lines[linesBefore].toStdString();
    EXPECT_TRUE(lines[linesBefore].contains("\tanna@")) << lines[linesBefore].toStdString();
    EXPECT_TRUE(lines[linesBefore + 1].endsWith("\tIMPORT\t/data/b.cnv"));
    // Count 1 and counter 2 are in the header while the collection is still open, so the import
    // itself brought them there and not a closing.
    EXPECT_EQ(fileBytesOrMissing(coll->baseDir() + "metadata").left(34), header(1, 2, passwordHashFor(2u)));
    for (const char* f : {"stringpool", "history", "historypool"})
        EXPECT_TRUE(QFile::exists(coll->baseDir() + f)) << f;
    for (const char* f : {"~stringpool", "~history", "~historypool"})
        EXPECT_FALSE(QFile::exists(coll->baseDir() + f)) << f;
}

TEST_F(CF6Test, passwordsProtectTheCollectionAndAWrongOneChangesNothing)
{
    {
        // The handle is confined to this block, so the collection is made by one handle and opened
        // by another.
        QELCollection handle(path, "");
        ASSERT_EQ(handle.chosenFormat(), QELCF6);
        V depth("Depth", "m", V::BASIC, 1, V::FLOAT);
        ASSERT_EQ(handle.create({}, {&depth}, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                                QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    QELCollection handle(path, "");
    // An unprotected collection opens with whatever password is given. QELCollection::open reports
    // an error code, so success reads NoErr here, where PCF6Collection::open returns the mode
    // granted.
    ASSERT_EQ(handle.open(QEL::ReadWrite, "any"), QEL::NoErr);
    EXPECT_FALSE(handle.isPasswordProtected());
    EXPECT_TRUE(handle.changePassword("ignored while unprotected", "a%1b"));
    EXPECT_TRUE(handle.isPasswordProtected());
    // Filling "%1-%2" with the password a%1b gives a%1b-%2, and filling it a second time gives
    // aa%1bb-%2, the text whose digest is expected next. A password without a marker gives the
    // plain form, as in secret-secret.
    const QString metadata = handle.baseDir() + "metadata";
    // Each substitution fills the lowest marker left, the password's own included.
    EXPECT_EQ(fileBytesOrMissing(metadata).mid(14, 20), sha1("aa%1bb-%2"));
    // The second change needs the password of the first.
    EXPECT_FALSE(handle.changePassword("", "other"));
    EXPECT_FALSE(handle.changePassword("a%1b-", "other"));
    EXPECT_TRUE(handle.changePassword("a%1b", "secret"));
    // The password of the first change no longer counts after the second, and the digest checked
    // next shows that the refused calls left it alone.
    EXPECT_FALSE(handle.changePassword("a%1b", "third"));
    EXPECT_EQ(fileBytesOrMissing(metadata).mid(14, 20), sha1("secret-secret"));
    handle.close();

    // Taken with the handle closed, so the access file and everything else is at rest and a
    // difference can come only from a refused opening.
    const QStringList before = snapshot(dir.path());
    // Reading is refused as well as writing. The last two show that case matters and that a
    // replaced password stays invalid.
    const struct
    {
        QEL::AccessMode mode;
        const char* password;
    } wrong[] = {{QEL::ReadWrite, ""}, {QEL::ReadOnly, ""}, {QEL::ReadWrite, "Secret"}, {QEL::ReadWrite, "a%1b"}};
    for (const auto& w : wrong) {
        // The same refusal that PCF6Collection reports as NoAccess arrives here as CollOpenErr.
        EXPECT_EQ(handle.open(w.mode, w.password), QEL::CollOpenErr) << w.password;
        EXPECT_FALSE(handle.isOpen());
        EXPECT_EQ(snapshot(dir.path()), before) << w.password;
    }
    EXPECT_TRUE(handle.isPasswordProtected());

    // The digest stays while the accession counter moves; the right password opens after reopening.
    ASSERT_EQ(handle.open(QEL::ReadWrite, "secret"), QEL::NoErr);
    // The cast depends on the collection being of format QELCF6, which was asserted when it was
    // created at this path.
    PCF6Collection* coll = static_cast<PCF6Collection*>(handle.collection());
    PStation st(nullptr, coll);
    ASSERT_EQ(st.setupStorage(4), QEL::NoErr);
    const double depth[] = {1, 2};
    ASSERT_EQ(st.setRawValues(0, V::FLOAT, 4, true, false, 2, depth, nullptr, '0'), QEL::NoErr);
    ASSERT_EQ(st.writeData(-1, false), QEL::NoErr);
    // Stores count and counter in the header while a password is set. The digest must not be
    // replaced by the one that belongs to the new counter.
    coll->finishImport({"cast.cnv"}, "anna");
    EXPECT_EQ(fileBytesOrMissing(metadata).mid(14, 20), sha1("secret-secret"));
    handle.close();
    ASSERT_EQ(handle.open(QEL::ReadWrite, "secret"), QEL::NoErr);
    EXPECT_EQ(handle.stationCount(), 1);

    // An empty new password removes the protection.
    EXPECT_TRUE(handle.changePassword("secret", ""));
    EXPECT_FALSE(handle.isPasswordProtected());
    handle.close();
    // With the protection gone an empty password and an arbitrary one both open the collection
    // again.
    for (const char* password : {"", "whatever"}) {
        EXPECT_EQ(handle.open(QEL::ReadWrite, password), QEL::NoErr) << password;
        handle.close();
    }
}

TEST_F(CF6Test, unreadableOrForeignHeadersGrantNoAccessAndLeaveNoAccessEntry)
{
    // Leaves a whole, closed collection whose 34-byte header the cases then vary.
    makeCollection()->close();
    const QString metadata = dir.path() + "/coll.Data/metadata";
    const QByteArray good = fileBytesOrMissing(metadata);
    // The first case changes the name alone, the second keeps 6 of the 20 digest bytes, and the
    // third puts -1 in the count and leaves counter and digest as they were.
    const struct
    {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"QELCF5 name", QByteArray("QELCF5") + good.mid(6)},
        {"header cut in the digest", good.left(20)},
        {"negative count", Bytes().raw("QELCF6").put(int32_t(-1)).raw(good.mid(10)).b},
    };
    for (const auto& c : cases) {
        // Writes the file anew from the good header in each round, so one case does not build on
        // the one before. It is closed before the collection opens so that the bytes are in the
        // file by then.
        QFile f(metadata);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        PCF6Collection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoAccess) << c.label;
        // A digest that cannot be read or belongs to a foreign header must not be taken for a
        // password.
        EXPECT_FALSE(coll.isPasswordProtected()) << c.label;
        EXPECT_FALSE(QELCollection::isInUse(path)) << c.label;
    }
}

TEST_F(CF6Test, writesAreRefusedWhileAnotherRunUsesTheCollection)
{
    auto coll = makeCollection();
    ASSERT_EQ(write(*coll, stationB), QEL::NoErr);
    // Stands for another run within this process: the lock tells runs apart by their instance
    // number, so one more than the collection's own makes it a different user.
    AccessLock other(coll->baseDir(), coll->instanceID() + 1);
    // Asks for read-write and gets read-only because the collection already has it open. From then
    // on the first user is held to read-only too, until the other lock is closed.
    ASSERT_EQ(other.grantAccessMode(QEL::ReadWrite), QEL::ReadOnly);
    EXPECT_EQ(coll->currentAccessMode(), QEL::ReadOnly);
    EXPECT_EQ(write(*coll, stationB), QEL::CollWriteErr);
    other.closeLock();
    EXPECT_EQ(coll->currentAccessMode(), QEL::ReadWrite);
    EXPECT_EQ(write(*coll, stationB), QEL::NoErr);
    // One station from before and one from after; the refused write in between must not have been
    // counted.
    EXPECT_EQ(coll->stationCount(), 2);
}

} // namespace
