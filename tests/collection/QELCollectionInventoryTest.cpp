#include "collection/QELCollectionInventory.h"

#include "InventoryTestCollection.h"
#include "collection/PStation.h"
#include "collection/RCollectionInventory.h"
#include "util/Calendar.h"
#include "util/PositionedFile.h"
#include "util/VectorBuilds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace inventorytest;

namespace {
QByteArray le32(int32_t v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4); // the test machine is little-endian, as the file
    return b;
}

// The bytes with part in place from offset on.
QByteArray with(const QByteArray& bytes, int offset, const QByteArray& part)
{
    QByteArray b = bytes;
    b.replace(offset, part.size(), part);
    return b;
}

// The inventory file as a little-endian data stream of version 10 lays it out, put together field by field: a string
// is its byte count (0xFFFFFFFF for a null one) and its UTF-16 units, a bit array its bit count and its bytes (bit i
// in byte i / 8 at bit i % 8), a bool one byte. The test machine is little-endian, as the file.
struct StreamImage
{
    StreamImage& i32(int32_t v) { return put(v); }
    StreamImage& u32(uint32_t v) { return put(v); }
    StreamImage& i16(int16_t v) { return put(v); }
    StreamImage& f64(double v) { return put(v); }
    StreamImage& flag(bool v) { return put(static_cast<uint8_t>(v ? 1 : 0)); }
    StreamImage& string(const QString& text)
    {
        if (text.isNull())
            return u32(0xFFFFFFFFu);
        u32(static_cast<uint32_t>(2 * text.size()));
        for (const QChar c : text)
            put(static_cast<uint16_t>(c.unicode()));
        return *this;
    }
    StreamImage& bits(const char* set)
    {
        const int n = static_cast<int>(std::strlen(set));
        u32(static_cast<uint32_t>(n));
        for (int byte = 0; byte < (n + 7) / 8; ++byte) {
            uint8_t b = 0;
            for (int k = 0; k < 8 && 8 * byte + k < n; ++k)
                if (set[8 * byte + k] == '1')
                    b = static_cast<uint8_t>(b | 1u << k);
            put(b);
        }
        return *this;
    }
    // A cruise record in its stream order: id, station count, sample count, station id range, day range, the map
    // domain's six values (westmost 0 to 360, westmost -180 to 180, eastmost in both, southmost, northmost), the
    // count of per-variable counts and the counts.
    StreamImage& record(int32_t id, int32_t stations, int32_t samples, int32_t firstStation, int32_t lastStation,
                        int32_t firstDay, int32_t lastDay, const std::array<double, 6>& domain,
                        const std::vector<int32_t>& counts)
    {
        i32(id).i32(stations).i32(samples).i32(firstStation).i32(lastStation).i32(firstDay).i32(lastDay);
        for (double d : domain)
            f64(d);
        u32(static_cast<uint32_t>(counts.size()));
        for (int32_t c : counts)
            i32(c);
        return *this;
    }
    template<typename T> StreamImage& put(T v)
    {
        image.put(v);
        return *this;
    }
    QByteArray bytes() const { return image.b; }

    FileImage image;
};

constexpr std::array<double, 6> emptyDomain = {1e10, 1e10, -1e10, -1e10, 1e10, -1e10};
constexpr int32_t noMin = 2147483646;
constexpr int32_t noMax = -2147483646;

// Where the parts of an inventory file lie, found by walking its layout: the header of 29 bytes, the summary record,
// each cruise's label and record, then the station arrays, which end the file.
struct FileParts
{
    int summary = 0;
    // Per cruise, where its label's byte count and where its record start.
    std::vector<int> labels, records;
    int arrays = 0;
};

FileParts partsOf(const QByteArray& file, int variables)
{
    FileParts f;
    int32_t cruises = 0;
    std::memcpy(&cruises, file.constData() + 8, 4);
    const int recordBytes = 80 + 4 * variables;
    f.summary = 29;
    int at = 29 + recordBytes;
    for (int c = 0; c < cruises; ++c) {
        uint32_t length = 0;
        std::memcpy(&length, file.constData() + at, 4);
        f.labels.push_back(at);
        at += 4 + (length == 0xFFFFFFFFu ? 0 : static_cast<int>(length));
        f.records.push_back(at);
        at += recordBytes;
    }
    f.arrays = at;
    return f;
}

// Bytes of the station arrays and bit arrays after the records.
int arrayBytes(int n, int variables, bool numbered)
{
    return (numbered ? 26 : 22) * n + variables * (4 + (n + 7) / 8);
}

// What a rebuild takes the storage state from: the data file's size over the stations' data bytes and the file's
// six-byte head.
double storageStateOf(QELCollection& coll)
{
    QELStation st(&coll, 16);
    double total = 6;
    for (int s = 0; s < coll.stationCount(); ++s) {
        EXPECT_EQ(st.readMetaData(s), QEL::NoErr);
        total += st.dataTotalByteSize();
    }
    return coll.stationCount() > 0 ? static_cast<double>(coll.sizeOfDataFile()) / total : 1.0;
}

// Three stations of two cruises, "B2" met first (id 0) and "A1" (id 1) between its stations: positions on both
// sides of Greenwich, a time of day with a second, one at midnight and one without hour; temperature missing in
// the third station, salinity in the first.
std::vector<StationSpec> threeStations()
{
    return {
        {"B2", 10.5, -20.25, 2001, 5, 17, 12, 30, 15, 101, {5, 10}, {8.5, 8.1}, {}},
        {"A1", -30.5, 60.25, 1999, 1, 2, 0, 0, 0, 102, {1}, {20}, {35}},
        {"B2", 12.0, -21.0, 2001, 5, 18, miss, 30, 0, 103, {1, 2, 3}, {}, {34, 34, 34}},
    };
}
} // namespace

TEST(QELCollectionInventory, BuiltFromTheStationHeaders)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    QELCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(), 3);
    EXPECT_EQ(inv.cruiseNames(), QStringList({"AR07", "M45", "SO12"}));
    EXPECT_EQ(inv.cruiseInfo("AR07")->cruiseID(), 0);
    EXPECT_EQ(inv.cruiseInfo("M45")->cruiseID(), 1);
    EXPECT_EQ(inv.cruiseInfo("SO12")->cruiseID(), 2);
    EXPECT_EQ(inv.cruiseInfo("nothing"), nullptr);

    const struct
    {
        int cruise;
        double lon, lat;
        int day;
        int dayTime;
        int samples;
        uint32_t accession;
    } cases[] = {
        {0, 329.5, 60.25, gregorianDay(2001, 5, 17), 7502, 3, 101},
        {1, 10.0, -5.0, gregorianDay(1999, 1, 2), 0, 2, 102},
        {0, 331.0, 61.0, gregorianDay(2001, 5, 18), 14399, 4, 103},
        {2, miss, miss, gregorianDay(2010, 12, 31), 3600, 1, 104},
        {1, 12.5, -6.25, gregorianDay(1999, 1, 3), -32768, 3, 105},
        {0, 332.0, 62.0, gregorianDay(2001, 5, 19), 4950, 1, 106},
        {2, 170.0, -60.0, QEL::missINT32, 620, 2, 107},
    };
    int s = 0;
    for (const auto& e : cases) {
        EXPECT_EQ(inv.cruiseID(s), e.cruise) << s;
        EXPECT_NEAR(inv.longitude(s), e.lon, 1e-7) << s;
        EXPECT_NEAR(inv.latitude(s), e.lat, 1e-7) << s;
        EXPECT_EQ(inv.gregorianDayData()[s], e.day) << s;
        EXPECT_EQ(inv.dayTimeData()[s], e.dayTime) << s;
        EXPECT_EQ(inv.sampleCount(s), e.samples) << s;
        EXPECT_EQ(inv.accessionNumber(s), e.accession) << s;
        const double year = e.day == QEL::missINT32 ? miss
            : e.dayTime == -32768                   ? decimalYearFromGregorianDay(e.day)
                                                    : decimalYearFromGregorianDay(e.day + e.dayTime / 14400.0);
        EXPECT_DOUBLE_EQ(inv.decimalYear(s), year) << s;
        ++s;
    }
    // Outside the stations.
    EXPECT_EQ(inv.cruiseID(7), -1);
    EXPECT_EQ(inv.longitude(7), miss);
    EXPECT_EQ(inv.latitude(-1), miss);
    EXPECT_EQ(inv.decimalYear(7), miss);
    EXPECT_EQ(inv.sampleCount(7), 0);
    EXPECT_EQ(inv.sampleCount(-1), 16);
    EXPECT_EQ(inv.accessionNumber(7), 0xFFFFFFFFu);

    const int ids[] = {6, 0, 7};
    int cruises[3];
    double lons[3];
    EXPECT_FALSE(inv.cruiseIDs(nullptr, 3, ids));
    ASSERT_TRUE(inv.cruiseIDs(cruises, 3, ids));
    EXPECT_EQ(cruises[0], 2);
    EXPECT_EQ(cruises[1], 0);
    ASSERT_TRUE(inv.longitudes(lons, 3, ids));
    EXPECT_NEAR(lons[0], 170.0, 1e-7);
    EXPECT_EQ(lons[2], miss);
    EXPECT_EQ(inv.sampleCount(3, ids), 2 + 3 + 0);

    const struct
    {
        uint32_t number;
        int station;
    } numbers[] = {{101, 0}, {107, 6}, {999, -1}, {0xFFFFFFFFu, -1}};
    for (const auto& n : numbers)
        EXPECT_EQ(inv.stationIDFromAccessionNumber(n.number), n.station) << n.number;

    // Depth in every sample, temperature missing in stations 3 and 6, salinity in 1, 5 and 6.
    EXPECT_EQ(inv.dataCount(0), 16);
    EXPECT_EQ(inv.dataCount(1), 13);
    EXPECT_EQ(inv.dataCount(2), 11);
    EXPECT_EQ(inv.dataCount(3), -1);
    ASSERT_EQ(inv.availabilityData().size(), 3u);
    const char* bits[] = {"1111111", "1110110", "1011100"};
    for (int v = 0; v < 3; ++v)
        for (int t = 0; t < 7; ++t)
            EXPECT_EQ(inv.availabilityData()[static_cast<size_t>(v)].testBit(t), bits[v][t] == '1') << v << " " << t;

    const QELCruiseInfo* ar07 = inv.cruiseInfo("AR07");
    EXPECT_EQ(ar07->stationCount(), 3);
    EXPECT_EQ(ar07->sampleCount(), 8);
    EXPECT_EQ(ar07->minStationID(), 0);
    EXPECT_EQ(ar07->maxStationID(), 5);
    EXPECT_EQ(inv.summaryCruiseInfo()->cruiseID(), -1);
    EXPECT_EQ(inv.summaryCruiseInfo()->stationCount(), 7);
    EXPECT_EQ(inv.summaryCruiseInfo()->maxStationID(), 6);
    // Stations of a cruise spread over 6, 4 and 4 ids among 7.
    EXPECT_DOUBLE_EQ(inv.implementation()->sortingState, 14.0 / 7);
    EXPECT_FALSE(inv.nativeMapDomain().isEmpty());
}

// The files a rebuild writes, against files put together here from the layout: the header, the summary, the
// labelled cruise records in label order, the station arrays, a bit array per variable and the accession numbers.
TEST(QELCollectionInventory, WrittenByteForByteInTheStreamLayout)
{
    {
        InventoryCollection c(threeStations());
        ASSERT_TRUE(c.opened);
        RCollectionInventory built(c.handle.get());
        ASSERT_EQ(built.load(nullptr), 2);
        PCollectionInventory::finishFileWrites();
        EXPECT_FALSE(built.implementation()->modified);
        // Days from 1 January of year 1 as day 1.
        const int32_t may17 = 730622, may18 = 730623, jan2 = 729756;
        StreamImage expected;
        expected.put('i').put('n').put('v').put(' ').i32(13).i32(2);
        expected.f64(storageStateOf(*c.handle)).f64((1 + 3) / 3.0).flag(true);
        // The summary's region is the union of the cruises' ones: 10.5 to 329.5 east, or -30.5 to 12 across 0.
        expected.record(-1, 3, 6, 0, 2, jan2, may18, {10.5, -30.5, 329.5, 12, -21, 60.25}, {6, 3, 4});
        expected.string("A1").record(1, 1, 1, 1, 1, jan2, jan2, {329.5, -30.5, 329.5, -30.5, 60.25, 60.25}, {1, 1, 1});
        expected.string("B2").record(0, 2, 5, 0, 2, may17, may18, {10.5, 10.5, 12, 12, -21, -20.25}, {5, 2, 3});
        for (int32_t id : {0, 1, 0})
            expected.i32(id);
        for (uint32_t lon : {105000000u, 3295000000u, 120000000u})
            expected.u32(lon);
        for (int32_t lat : {-202500000, 602500000, -210000000})
            expected.i32(lat);
        for (int32_t day : {may17, jan2, may18})
            expected.i32(day);
        // 12:30:15 in tenths of minutes, midnight, no hour.
        for (int16_t time : {int16_t(7502), int16_t(0), int16_t(-32768)})
            expected.i16(time);
        for (int32_t samples : {2, 1, 3})
            expected.i32(samples);
        expected.bits("111").bits("110").bits("011");
        for (uint32_t number : {101u, 102u, 103u})
            expected.u32(number);
        const QByteArray bytes = fileBytes(c.inventoryPath());
        EXPECT_EQ(bytes.size(), expected.bytes().size());
        EXPECT_EQ(bytes.toHex().toStdString(), expected.bytes().toHex().toStdString());
        EXPECT_TRUE(built.isFileValid());
        EXPECT_TRUE(built.isFileUptoDate());

        // Read back, it is the same inventory and writes the same bytes.
        RCollectionInventory reloaded(c.handle.get());
        EXPECT_EQ(reloaded.read(c.inventoryPath()), 2);
        EXPECT_TRUE(reloaded.isLoaded());
        expectSameInventory(built, reloaded);
        EXPECT_EQ(reloaded.cruiseInfo("A1")->cruiseID(), 1);
        const QString copy = c.dir.path() + "/copy.inventory";
        EXPECT_EQ(reloaded.write(copy), 2);
        EXPECT_EQ(fileBytes(copy), bytes);
        // Nothing but the two files the writes named is left in the folders.
        const QStringList left = QDir(c.dir.path()).entryList(QDir::Files | QDir::Hidden).filter("inventory");
        EXPECT_EQ(left, QStringList({"copy.inventory"})) << left.join(' ').toStdString();
        const QString path = c.inventoryPath();
        const QStringList beside = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden).filter("inventory");
        EXPECT_EQ(beside, QStringList({QFileInfo(path).fileName()})) << beside.join(' ').toStdString();
    }
    {
        // No stations: no cruise, both states 1, no accession numbers, the empty summary and three empty bit arrays.
        InventoryCollection c({});
        ASSERT_TRUE(c.opened);
        RCollectionInventory built(c.handle.get());
        EXPECT_EQ(built.load(nullptr), 0);
        PCollectionInventory::finishFileWrites();
        StreamImage expected;
        expected.put('i').put('n').put('v').put(' ').i32(13).i32(0).f64(1.0).f64(1.0).flag(false);
        expected.record(-1, 0, 0, noMin, noMax, noMin, noMax, emptyDomain, {0, 0, 0});
        expected.bits("").bits("").bits("");
        EXPECT_EQ(fileBytes(c.inventoryPath()).toHex().toStdString(), expected.bytes().toHex().toStdString());
        // A file without cruises is deleted by the next read, and the load after rebuilds it.
        RCollectionInventory next(c.handle.get());
        EXPECT_EQ(next.read(c.inventoryPath()), 0);
        EXPECT_FALSE(next.isLoaded());
        EXPECT_FALSE(QFileInfo::exists(c.inventoryPath()));
        EXPECT_EQ(next.load(nullptr), 0);
        PCollectionInventory::finishFileWrites();
        EXPECT_EQ(fileBytes(c.inventoryPath()), expected.bytes());
    }
}

// A file newer than the data is used as it is; a stale one, one of another version and one of no cruises are
// deleted and rebuilt.
TEST(QELCollectionInventory, CurrentFileUsedStaleOrOtherVersionsRebuilt)
{
    InventoryCollection c(threeStations());
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    {
        RCollectionInventory built(c.handle.get());
        ASSERT_EQ(built.load(nullptr), 2);
        PCollectionInventory::finishFileWrites();
    }
    const QByteArray good = fileBytes(path);
    // A storage state no rebuild gives: a load that reads the file has it.
    QByteArray marked = good;
    const double mark = 0.375;
    marked.replace(12, 8, QByteArray(reinterpret_cast<const char*>(&mark), 8));
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool stale;
        bool used;
    } cases[] = {
        {"current", marked, false, true},
        {"older than the data", marked, true, false},
        {"version 12", with(marked, 4, le32(12)), false, false},
        {"version 14", with(marked, 4, le32(14)), false, false},
        {"version 15", with(marked, 4, le32(15)), false, false},
        {"no cruises", with(marked, 8, le32(0)), false, false},
    };
    for (const auto& k : cases) {
        writeFile(path, k.bytes);
        if (k.stale) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(c.handle->lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        }
        RCollectionInventory inv(c.handle.get());
        EXPECT_EQ(inv.load(nullptr), 2) << k.what;
        PCollectionInventory::finishFileWrites();
        EXPECT_EQ(inv.storageState() == mark, k.used) << k.what;
        EXPECT_EQ(fileBytes(path), k.used ? marked : good) << k.what;
    }
}

TEST(QELCollectionInventory, AccessionNumbersKeptWhenTheFirstStationHasNone)
{
    std::vector<StationSpec> stations = dfltStations();
    stations[0].accession = miss;
    InventoryCollection c(stations);
    ASSERT_TRUE(c.opened);
    RCollectionInventory built(c.handle.get());
    ASSERT_EQ(built.load(nullptr), 3);
    PCollectionInventory::finishFileWrites();
    ASSERT_EQ(built.stationIDFromAccessionNumber(102), 1);
    EXPECT_EQ(fileBytes(c.inventoryPath())[28], '\1');

    RCollectionInventory reloaded(c.handle.get());
    ASSERT_EQ(reloaded.read(c.inventoryPath()), 3);
    EXPECT_EQ(reloaded.accessionNumber(0), 0xFFFFFFFFu);
    EXPECT_EQ(reloaded.stationIDFromAccessionNumber(102), 1);
    EXPECT_EQ(reloaded.stationIDFromAccessionNumber(107), 6);
}

TEST(QELCollectionInventory, ShortForeignOrSpoiledFilesAreRebuilt)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    QByteArray good;
    {
        QELCollectionInventory inv(c.handle.get());
        ASSERT_EQ(inv.load(), 3);
        PCollectionInventory::finishFileWrites();
        good = fileBytes(path);
    }
    const FileParts parts = partsOf(good, 3);
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool valid; // tag and version as they should be
    } cases[] = {
        {"one byte short", good.left(good.size() - 1), true},
        {"half", good.left(good.size() / 2), true},
        {"header only", good.left(12), true},
        {"the header and no more", good.left(29), true},
        {"cut after the records", good.left(parts.arrays), true},
        {"a byte too many", good + QByteArray(1, '\0'), true},
        {"other station count", good + QByteArray(22, '\0'), true},
        {"no cruises", with(good, 8, le32(0)), true},
        // What a crash could leave of a file renamed before its blocks reached the disk.
        {"zeros from the records on", with(good, 29, QByteArray(good.size() - 29, '\0')), true},
        {"foreign tag", with(good, 0, "vni "), false},
        {"version 12", with(good, 4, le32(12)), false},
        {"version 14", with(good, 4, le32(14)), false},
        {"version 15", with(good, 4, le32(15)), false},
        {"empty", QByteArray(), false},
    };
    for (const auto& k : cases) {
        writeFile(path, k.bytes);
        RCollectionInventory inv(c.handle.get());
        EXPECT_EQ(inv.isFileValid(), k.valid) << k.what;
        EXPECT_EQ(inv.read(path), 0) << k.what;
        EXPECT_FALSE(inv.isLoaded()) << k.what;
        EXPECT_FALSE(QFileInfo::exists(path)) << k.what;
        EXPECT_EQ(inv.cruiseIdData(), nullptr) << k.what;
        EXPECT_EQ(inv.load(nullptr), 3) << k.what;
        PCollectionInventory::finishFileWrites();
        EXPECT_EQ(fileBytes(path), good) << k.what;
    }
}

// Every count and length the file gives is checked against the rest: one field changed gives a rebuild, never a
// crash or another inventory.
TEST(QELCollectionInventory, ASingleWrongCountLengthOrIdGivesARebuild)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    {
        RCollectionInventory inv(c.handle.get());
        ASSERT_EQ(inv.load(nullptr), 3);
        PCollectionInventory::finishFileWrites();
    }
    const QByteArray good = fileBytes(path);
    const FileParts parts = partsOf(good, 3);
    ASSERT_EQ(parts.arrays + arrayBytes(7, 3, true), good.size());
    // The labels "AR07", "M45", "SO12" of 8, 6 and 8 bytes.
    const int firstBitCount = parts.arrays + 22 * 7;
    const uint32_t vast = 0xFFFFFFFFu;
    const struct
    {
        const char* what;
        int at;
        uint32_t value;
    } cases[] = {
        {"fewer cruises", 8, 2},
        {"more cruises", 8, 4},
        {"cruises below 0", 8, 0x80000000u},
        {"a label of an odd byte count", parts.labels[0], 7},
        {"a label shorter, the next one taking a unit", parts.labels[1], 4},
        {"a label longer", parts.labels[0], 10},
        {"a label past the records", parts.labels[2], 0x7FFFFFFEu},
        {"a null label among units", parts.labels[1], vast},
        {"the summary's count of counts", parts.summary + 76, 2},
        {"a record's count of counts below", parts.records[0] + 76, 2},
        {"a record's count of counts above", parts.records[1] + 76, 4},
        {"a record's count of counts vast", parts.records[2] + 76, vast},
        {"a record's cruise id below 0", parts.records[1], vast},
        {"a cruise id of a station below 0", parts.arrays + 4, vast},
        {"a cruise id of a station past the cruises", parts.arrays + 24, 3},
        {"a bit array of fewer bits", firstBitCount, 6},
        {"a bit array of more bits", firstBitCount + 5 * 2, 8},
        {"a bit array of no bits", firstBitCount + 5, 0},
    };
    for (const auto& k : cases) {
        writeFile(path, with(good, k.at, le32(static_cast<int32_t>(k.value))));
        RCollectionInventory inv(c.handle.get());
        EXPECT_EQ(inv.read(path), 0) << k.what;
        EXPECT_FALSE(inv.isLoaded()) << k.what;
        EXPECT_FALSE(QFileInfo::exists(path)) << k.what;
        EXPECT_EQ(inv.load(nullptr), 3) << k.what;
        PCollectionInventory::finishFileWrites();
        EXPECT_EQ(fileBytes(path), good) << k.what;
    }
}

// The station arrays are read straight into their storage: each array holds exactly the file's bytes, and a
// cut, a stray byte or a repeated label anywhere refuses the file as a whole.
TEST(QELCollectionInventory, ReloadTakesTheArraysAsStoredAndRefusesCutOrRepeatedParts)
{
    std::vector<StationSpec> unnumbered = dfltStations();
    for (StationSpec& spec : unnumbered)
        spec.accession = miss;
    const struct
    {
        const char* what;
        std::vector<StationSpec> stations;
        Format format;
    } collections[] = {
        {"QELCF5", dfltStations(), Format::CF5},
        {"QELCF5 without accession numbers", unnumbered, Format::CF5},
        {"QELCF6", dfltStations(), Format::CF6},
        {"QELCF6 without accession numbers", unnumbered, Format::CF6},
    };
    for (const auto& k : collections) {
        InventoryCollection c(k.stations, false, k.format);
        ASSERT_TRUE(c.opened) << k.what;
        const QString path = c.inventoryPath();
        RCollectionInventory built(c.handle.get());
        ASSERT_EQ(built.load(nullptr), 3) << k.what;
        PCollectionInventory::finishFileWrites();
        const QByteArray good = fileBytes(path);
        const bool numbered = good[28] != '\0';
        const int n = built.implementation()->stationsHeld();
        const int arraysAt = good.size() - arrayBytes(n, 3, numbered);
        ASSERT_EQ(arraysAt, partsOf(good, 3).arrays) << k.what;

        auto reload = [&](const QByteArray& bytes, RCollectionInventory& inv) {
            writeFile(path, bytes);
            return inv.read(path);
        };
        // The arrays of an accepted file are its bytes, whatever they hold.
        auto expectArraysAsStored = [&](const QByteArray& bytes, const RCollectionInventory& inv, int offset) {
            const PCollectionInventory* p = inv.implementation();
            const char* at = bytes.constData() + arraysAt;
            auto expectBytes = [&](const void* data, int size, const char* name) {
                EXPECT_EQ(QByteArray(static_cast<const char*>(data), size), QByteArray(at, size))
                    << k.what << ", byte " << offset << ": " << name;
                at += size;
            };
            expectBytes(p->cruiseIdData.data(), 4 * n, "cruise ids");
            expectBytes(p->longitudeData.data(), 4 * n, "longitudes");
            expectBytes(p->latitudeData.data(), 4 * n, "latitudes");
            expectBytes(p->gregorianDayData.data(), 4 * n, "days");
            expectBytes(p->dayTimeData.data(), 2 * n, "times of day");
            expectBytes(p->sampleCountData.data(), 4 * n, "sample counts");
            for (const AvailabilityRow& bits : p->availabilityData) {
                at += 4;
                // Bits past the last station are not kept.
                QByteArray row(at, (n + 7) / 8);
                row[row.size() - 1] = static_cast<char>(row[row.size() - 1] & (0xFF >> (8 - n % 8) % 8));
                EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bits.bits()), row.size()), row)
                    << k.what << ", byte " << offset << ": availability";
                at += row.size();
            }
            if (numbered)
                expectBytes(p->accessionNumberData.data(), 4 * n, "accession numbers");
            else
                EXPECT_TRUE(p->accessionNumberData.empty()) << k.what;
        };

        {
            RCollectionInventory inv(c.handle.get());
            ASSERT_EQ(reload(good, inv), 3) << k.what;
            expectSameInventory(built, inv);
            expectArraysAsStored(good, inv, -1);
            const QString copy = c.dir.path() + "/copy.inventory";
            EXPECT_EQ(inv.write(copy), 3) << k.what;
            EXPECT_EQ(fileBytes(copy), good) << k.what;
        }
        for (int cut = 0; cut < good.size(); ++cut) {
            RCollectionInventory inv(c.handle.get());
            EXPECT_EQ(reload(good.left(cut), inv), 0) << k.what << ", cut at " << cut;
            EXPECT_FALSE(QFileInfo::exists(path)) << k.what << ", cut at " << cut;
        }
        for (int offset = 0; offset < good.size(); ++offset) {
            QByteArray flipped = good;
            flipped[offset] = static_cast<char>(flipped[offset] ^ 0x5A);
            RCollectionInventory inv(c.handle.get());
            if (reload(flipped, inv) > 0)
                expectArraysAsStored(flipped, inv, offset);
            else
                EXPECT_FALSE(QFileInfo::exists(path)) << k.what << ", byte " << offset;
        }
        // The last label written as the first one: a repeat, and out of order.
        const QByteArray first = QByteArray::fromRawData(reinterpret_cast<const char*>(u"AR07"), 8);
        const QByteArray last = QByteArray::fromRawData(reinterpret_cast<const char*>(u"SO12"), 8);
        QByteArray repeated = good;
        ASSERT_GT(repeated.indexOf(last), 0) << k.what;
        repeated.replace(repeated.indexOf(last), 8, first);
        RCollectionInventory inv(c.handle.get());
        EXPECT_EQ(reload(repeated, inv), 0) << k.what;
    }
}

TEST(QELCollectionInventory, FileOlderThanTheDataIsDeletedAndRebuilt)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    RCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(nullptr), 3);
    PCollectionInventory::finishFileWrites();
    EXPECT_TRUE(inv.isFileUptoDate());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(c.handle->lastModified().addSecs(-60), QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(inv.isFileValid());
    EXPECT_FALSE(inv.isFileUptoDate());
    EXPECT_EQ(inv.read(path), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(inv.lastModified(), QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_FALSE(inv.isFileValid());
    EXPECT_EQ(inv.load(nullptr), 3);
    PCollectionInventory::finishFileWrites();
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(QELCollectionInventory, CollectionWithoutStations)
{
    InventoryCollection c({});
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    RCollectionInventory inv(c.handle.get());
    EXPECT_EQ(inv.load(nullptr), 0);
    PCollectionInventory::finishFileWrites();
    EXPECT_TRUE(inv.isLoaded());
    EXPECT_EQ(inv.storageState(), 1.0);
    EXPECT_EQ(inv.sortingState(), 1.0);
    const QByteArray bytes = fileBytes(path);
    EXPECT_EQ(bytes.mid(8, 4), le32(0));
    EXPECT_EQ(bytes[28], '\0');
    EXPECT_EQ(inv.sampleCount(-1), 0);
    EXPECT_EQ(inv.stationIDFromAccessionNumber(0xFFFFFFFFu), -1);
    // No cruise in the file: it goes on the next read.
    RCollectionInventory next(c.handle.get());
    EXPECT_EQ(next.read(path), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(QELCollectionInventory, StorageMakesAndLoadsOneWhileOpen)
{
    InventoryCollection c(dfltStations(), true);
    ASSERT_TRUE(c.opened);
    QELCollectionInventory* inv = c.handle->collectionInventory();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->cruiseCount(), 3);
    PCollectionInventory::finishFileWrites();
    EXPECT_TRUE(QFileInfo::exists(c.inventoryPath()));

    // A plain cruise label edited for all stations changes only this station's text.
    QELStation st(c.handle.get(), 16);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    QString record;
    ASSERT_TRUE(st.updateMetaValue(c.handle->metaVar(V::METACRUISE), "ZZ9", "AR07", '0', '0', record, 2));
    EXPECT_EQ(inv->cruiseNames(), QStringList({"AR07", "M45", "SO12"}));

    c.handle->close();
    EXPECT_EQ(c.handle->collectionInventory(), nullptr);
}

namespace {
// Values no write check would let through, as a damaged or foreign file holds them.
std::vector<StationSpec> absurdStations()
{
    std::vector<StationSpec> stations = dfltStations();
    stations[1].lon = 5000;
    stations[1].hour = 32000;
    stations[4].hour = 1;
    stations[4].minute = 1;
    stations[4].second = 1e30;
    stations[6].year = 2147483000;
    stations[6].month = 1;
    stations[6].day = 1;
    return stations;
}
} // namespace

TEST(QELCollectionInventory, AbsurdRecordValuesGiveMissingEntriesAndSumsThatStopAtTheLimit)
{
    const std::vector<StationSpec> stations = absurdStations();
    InventoryCollection c(stations);
    ASSERT_TRUE(c.opened);
    c.handle->close();
    // Sample counts of two stations of one cruise whose sum passes the 32-bit field.
    const QString metadata = c.handle->baseDir() + "metadata";
    QByteArray bytes = fileBytes(metadata);
    const int recordSize = (bytes.size() - 10) / 7;
    for (int s : {0, 2})
        bytes.replace(10 + s * recordSize + 16, 4, le32(2000000000));
    writeFile(metadata, bytes);
    ASSERT_EQ(c.handle->open(QEL::ReadWrite), QEL::NoErr);

    QELCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(), 3);
    EXPECT_EQ(inv.longitude(1), miss);
    EXPECT_EQ(inv.latitude(1), miss);
    EXPECT_NEAR(inv.cruiseInfo("M45")->nativeMapDomain().westLongitude(), 12.5, 1e-9);
    EXPECT_NEAR(inv.cruiseInfo("M45")->nativeMapDomain().eastLongitude(), 12.5, 1e-9);
    EXPECT_EQ(inv.dayTimeData()[1], -32768);
    EXPECT_EQ(inv.dayTimeData()[4], -32768);
    EXPECT_EQ(inv.gregorianDayData()[6], QEL::missINT32);
    EXPECT_EQ(inv.dayTimeData()[0], 12 * 600 + 30 * 10 + 2);
    EXPECT_EQ(inv.cruiseInfo("AR07")->sampleCount(), 2147483647);
    EXPECT_EQ(inv.summaryCruiseInfo()->sampleCount(), 2147483647);
    EXPECT_EQ(inv.cruiseInfo("M45")->sampleCount(), 2 + 3);
}

TEST(QELCollectionInventory, AWriteThatCannotBeCommittedReportsFailure)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    QELCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(), 3);
    PCollectionInventory* p = inv.implementation();
    // A folder where the file must go, and a folder that does not exist.
    const QString folder = c.dir.path() + "/taken";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : {folder, c.dir.path() + "/no/such/folder/inventory"}) {
        p->modified = true;
        EXPECT_EQ(p->write(path), -1) << path.toStdString();
        EXPECT_TRUE(p->modified);
    }
    EXPECT_EQ(p->write(c.dir.path() + "/copy.inventory"), 3);
    EXPECT_FALSE(p->modified);
}

namespace {
// The inventory file as reading station by station makes it: each record read into a station and added
// through addStation, then the summary, the states and the file as a rebuild finishes them.
QByteArray stationByStationInventory(QELCollection& coll, const QString& path)
{
    QELCollectionInventory reference(&coll);
    PCollectionInventory* p = reference.implementation();
    const int n = coll.stationCount();
    EXPECT_TRUE(p->allocateArrays(n, coll.dataVarCount()));
    QELStation st(&coll, 1000);
    double total = 6;
    for (int s = 0; s < n; ++s) {
        if (st.readMetaData(s) != QEL::NoErr)
            continue;
        total += st.dataTotalByteSize();
        p->addStation(&st);
    }
    p->storageState = n > 0 ? static_cast<double>(coll.sizeOfDataFile()) / total : 1.0;
    PCruiseInfo* summary = p->summaryCruiseInfo->implementation();
    summary->clear();
    for (const CruiseStore::Entry& cruise : p->cruiseMap)
        summary->addCruise(cruise.info->implementation());
    p->updateSortingState();
    EXPECT_EQ(p->write(path), p->cruiseCount());
    return fileBytes(path);
}

// Many stations, so that the records fill more than one chunk of a rebuild, with cruises of 1 to 7 stations
// that come back later, some without position, date or time.
std::vector<StationSpec> manyStations(int n)
{
    std::vector<StationSpec> stations;
    for (int s = 0; s < n; ++s) {
        static const char* const labels[] = {"A", "B", "LONGER CRUISE LABEL", "D", "E", "F", "G", "H"};
        StationSpec spec {labels[(s / (1 + s % 7)) % 8], (s % 720) * 0.5 - 180, (s % 170) - 85.0, 1950.0 + s % 70, 1.0 + s % 12,
                          1.0 + s % 28, double(s % 24), double(s % 60), double(s % 59), 1000.0 + s, {1, 2}, {3, 4},
                          {}};
        if (s % 11 == 0)
            spec.lon = spec.lat = miss;
        if (s % 13 == 0)
            spec.month = miss;
        if (s % 17 == 0)
            spec.minute = miss;
        if (s % 5 == 0)
            spec.salt = {35};
        stations.push_back(spec);
    }
    return stations;
}

// Runs of one cruise longer than a chunk's share and crossing from one chunk to the next, cruises that come back
// after others, longitudes on both sides of 180 and at 0 and 360, past the ranges and missing within a run.
std::vector<StationSpec> longRuns(int n)
{
    static const char* const labels[] = {"A", "B", "C", "A", "D", "B"};
    std::vector<StationSpec> stations;
    for (int s = 0; s < n; ++s) {
        const double lons[] = {179.9, -180.0, 0.0, -0.0, 360.0, 181.5, -179.5, 45.0, 400.0, -500.0, -720.0, 719.0};
        StationSpec spec {labels[(s / 2500) % 6], lons[s % 12], (s % 181) - 90.0, 1980.0 + s % 40, 1.0 + s % 12,
                          1.0 + s % 28, double(s % 24), double(s % 60), double(s % 60), 5000.0 + s, {1, 2, 3}, {3, 4},
                          {}};
        if (s % 97 == 0)
            spec.lon = miss;
        if (s % 89 == 0)
            spec.lat = 95;
        if (s % 101 == 0)
            spec.year = miss;
        if (s % 103 == 0)
            spec.hour = miss;
        if (s % 7 == 0)
            spec.salt = {35, 34};
        stations.push_back(spec);
    }
    return stations;
}

// Dates at the edges of the calendar and of the day numbers, with months that come back after others of the same
// place in a small table of months (2000-03 and 2016-03, 2001-00 and 2001-64), leap days that are and are not, and
// parts past the ends.
std::vector<StationSpec> edgeDates()
{
    const double dates[][3] = {{2000, 2, 29},     {1900, 2, 29},     {2016, 2, 29},  {2000, 3, 1},    {2016, 3, 1},
                               {2000, 3, 31},     {0, 1, 1},         {-1, 12, 31},   {-4999999, 1, 1}, {4999999, 12, 31},
                               {5000001, 1, 1},   {2001, 0, 5},      {2001, 64, 5},    {2001, -3, 5},  {2001, 13, 1},   {2001, 25, -4},
                               {2001, 1000, 0},   {2001, 2, 30000},  {2001, 2, -30000}, {1600, 2, 29}, {2000, 2, 29},
                               {2016, 2, 28}};
    std::vector<StationSpec> stations;
    int s = 0;
    for (const auto& date : dates) {
        StationSpec spec = dfltStations()[0];
        spec.cruise = s++ % 3 == 0 ? "A" : "B";
        spec.year = date[0];
        spec.month = date[1];
        spec.day = date[2];
        stations.push_back(spec);
    }
    return stations;
}
} // namespace

TEST(QELCollectionInventory, RebuildFromBulkRecordsGivesTheFileThatStationByStationReadingGives)
{
    const std::vector<StationSpec> absurd = absurdStations();
    const struct
    {
        const char* what;
        std::vector<StationSpec> stations;
        Format format;
        // Patches of the records after writing: station, offset in the record (-1 - i: the value count of data
        // variable i), int32 value.
        std::vector<std::array<int, 3>> patches;
        // The record that "metadata" is cut inside of after the collection was opened, -1 for none.
        int cutRecord;
        MetaLayout layout = MetaLayout::Usual;
    } cases[] = {
        {"QELCF5", dfltStations(), Format::CF5, {}, -1},
        {"QELCF6, pooled labels", dfltStations(), Format::CF6, {}, -1},
        // Sample counts whose sum passes 32 bits, and negative and huge value counts.
        {"damaged records", absurd, Format::CF5,
         {{0, 16, 2000000000}, {2, 16, 2000000000}, {3, 20, -5}, {5, 24, 2147483000}, {6, 16, -7}}, -1},
        {"QELCF6 damaged", absurd, Format::CF6, {{1, 16, -3}, {2, 28, -1}, {4, 20, 2000000000}}, -1},
        // A stored count below 0 is asked for as a station read alone asks for it.
        {"negative value counts", dfltStations(), Format::CF5, {{1, -1, -4}, {4, -3, -1}, {6, -2, -2000000000}}, -1},
        {"QELCF6 negative value counts", dfltStations(), Format::CF6, {{0, -3, -9}, {3, -1, -1}}, -1},
        {"dates at the edges", edgeDates(), Format::CF5, {}, -1},
        {"several chunks", manyStations(14000), Format::CF5, {}, -1},
        {"file cut inside the second chunk", manyStations(14000), Format::CF6, {}, 13000},
        // Within runs: counts of 2^24 and more and below 0, counts whose sum passes 2^32, a sample count below 0
        // and one that passes 32 bits with the run's others.
        {"long runs", longRuns(16000), Format::CF5,
         {{100, -1, 1 << 24}, {101, -2, (1 << 24) - 1}, {2600, -3, -1}, {7000, 16, -5}, {7001, 16, 2147483000},
          {7002, 16, 2000000}, {9999, -1, 2147483647}},
         -1},
        {"QELCF6 long runs", longRuns(16000), Format::CF6,
         {{5000, -2, 1 << 30}, {5001, -3, 2}, {5002, -3, 2147483647}, {5003, -3, 2147483647}, {12499, 16, 2147483647}},
         -1},
        {"long runs cut in the last chunk", longRuns(16000), Format::CF6, {}, 15001},
        // Other types of the position, date and time fields, and a collection without seconds.
        {"float positions, no second", longRuns(16000), Format::CF6, {{300, -1, 1 << 24}, {8000, 16, -1}}, -1,
         MetaLayout::FloatPositionsNoSecond},
        {"float positions, dates at the edges", edgeDates(), Format::CF5, {}, -1, MetaLayout::FloatPositionsNoSecond},
        {"short years and seconds", longRuns(16000), Format::CF5, {{2500, -2, -1}}, -1, MetaLayout::ShortYearsAndSeconds},
        {"short years, dates at the edges", edgeDates(), Format::CF6, {}, -1, MetaLayout::ShortYearsAndSeconds},
        {"short years, absurd values", absurd, Format::CF5, {{3, 16, -5}}, -1, MetaLayout::ShortYearsAndSeconds},
    };
    for (const auto& c : cases) {
        InventoryCollection coll(c.stations, false, c.format, c.layout);
        ASSERT_TRUE(coll.opened) << c.what;
        const QString metadata = coll.handle->baseDir() + "metadata";
        const int header = c.format == Format::CF5 ? 10 : 34;
        const int recordSize = static_cast<int>(QFileInfo(metadata).size() - header) / static_cast<int>(c.stations.size());
        if (!c.patches.empty()) {
            QELStation probe(coll.handle.get(), 16);
            ASSERT_EQ(probe.readMetaData(0), QEL::NoErr) << c.what;
            const int counts = probe.implementation()->storedCountsOffset(3);
            ASSERT_GE(counts, 0) << c.what;
            coll.handle->close();
            QByteArray bytes = fileBytes(metadata);
            for (const auto& patch : c.patches)
                bytes.replace(header + patch[0] * recordSize + (patch[1] >= 0 ? patch[1] : counts - 4 * (patch[1] + 1)),
                              4, le32(patch[2]));
            writeFile(metadata, bytes);
            ASSERT_EQ(coll.handle->open(QEL::ReadWrite), QEL::NoErr) << c.what;
        }
        if (c.cutRecord >= 0) {
            ASSERT_TRUE(QFile::resize(metadata, header + int64_t(c.cutRecord) * recordSize + recordSize / 2)) << c.what;
        }

        const QByteArray expected = stationByStationInventory(*coll.handle, coll.dir.path() + "/reference");
        QFile::remove(coll.inventoryPath());
        QELCollectionInventory inv(coll.handle.get());
        EXPECT_GT(inv.load(), 0) << c.what;
        PCollectionInventory::finishFileWrites();
        const QByteArray rebuilt = fileBytes(coll.inventoryPath());
        EXPECT_FALSE(rebuilt.isEmpty()) << c.what;
        EXPECT_TRUE(rebuilt == expected) << c.what << ": " << rebuilt.size() << " bytes against " << expected.size();
    }
}

// Another program cuts "metadata" short while its records are read: the file is what reading the cut file station
// by station gives.
TEST(QELCollectionInventory, RebuildOfRecordsCutShortMeanwhileGivesTheFileOfTheCutRecords)
{
    InventoryCollection coll(manyStations(14000), false, Format::CF6);
    ASSERT_TRUE(coll.opened);
    const QString metadata = coll.handle->baseDir() + "metadata";
    const int header = 34;
    const int recordSize = static_cast<int>(QFileInfo(metadata).size() - header) / 14000;
    const int64_t cutSize = header + int64_t(13000) * recordSize + recordSize / 2;
    QFile::remove(coll.inventoryPath());
    QELCollectionInventory inv(coll.handle.get());
    int calls = 0;
    bool cut = false;
    const auto cutOnce = [&] {
        if (calls++ == 0)
            cut = QFile::resize(metadata, cutSize);
    };
    EXPECT_GT(inv.implementation()->load(cutOnce), 0);
    PCollectionInventory::finishFileWrites();
    EXPECT_TRUE(cut);
    EXPECT_EQ(calls, 3);
    const QByteArray rebuilt = fileBytes(coll.inventoryPath());

    const QByteArray expected = stationByStationInventory(*coll.handle, coll.dir.path() + "/reference");
    EXPECT_FALSE(rebuilt.isEmpty());
    EXPECT_TRUE(rebuilt == expected) << rebuilt.size() << " bytes against " << expected.size();
}

TEST(QELCollectionInventory, ReloadRefusesACruiseIdOutsideTheCruisesAtAnyStation)
{
    // More stations than the check takes side by side, and a rest behind them.
    InventoryCollection c(manyStations(21));
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    int largest = -1;
    {
        RCollectionInventory built(c.handle.get());
        ASSERT_GT(built.load(nullptr), 1);
        PCollectionInventory::finishFileWrites();
        for (const QString& label : built.cruiseNames())
            largest = std::max(largest, built.cruiseInfo(label)->cruiseID());
    }
    const QByteArray good = fileBytes(path);
    const int n = 21;
    const int idsAt = partsOf(good, 3).arrays;
    ASSERT_EQ(idsAt + arrayBytes(n, 3, true), good.size());
    const struct
    {
        int32_t id;
        bool accepted;
    } cases[] = {{0, true}, {largest, true}, {largest + 1, false}, {-1, false}, {INT32_MIN, false}, {INT32_MAX, false}};
    // The same in the baseline build and in the AVX2 build, which takes eight ids per step.
    const bool before = vectorBuilds::avx2();
    for (const bool avx2 : {false, true}) {
        vectorBuilds::useAvx2(avx2);
        for (int s = 0; s < n; ++s) {
            for (const auto& k : cases) {
                writeFile(path, with(good, idsAt + 4 * s, le32(k.id)));
                RCollectionInventory inv(c.handle.get());
                EXPECT_EQ(inv.read(path) > 0, k.accepted) << "avx2 " << avx2 << ", station " << s << ", id " << k.id;
                if (k.accepted) {
                    EXPECT_EQ(inv.cruiseID(s), k.id) << "station " << s;
                }
            }
        }
    }
    vectorBuilds::useAvx2(before);
}

TEST(QELCollectionInventory, ReloadGivesTheBuiltInventoryAndRefusesABadRecordAtAnyCruise)
{
    InventoryCollection c(manyStations(21));
    ASSERT_TRUE(c.opened);
    const QString path = c.inventoryPath();
    RCollectionInventory built(c.handle.get());
    const int cruises = built.load(nullptr);
    PCollectionInventory::finishFileWrites();
    ASSERT_GE(cruises, 5);
    const QByteArray good = fileBytes(path);
    const FileParts parts = partsOf(good, 3);
    ASSERT_EQ(parts.records.size(), static_cast<size_t>(cruises));
    ASSERT_EQ(parts.arrays + arrayBytes(21, 3, true), good.size());
    {
        RCollectionInventory reloaded(c.handle.get());
        EXPECT_EQ(reloaded.read(path), cruises);
        expectSameInventory(built, reloaded);
    }
    // A record's cruise id below 0, its count of counts one short or one over; the first, the last and every
    // record between.
    const struct
    {
        const char* what;
        int offset;
        int32_t value;
    } spoiled[] = {{"id below 0", 0, -1}, {"counts short", 76, 2}, {"counts over", 76, 4}};
    for (int r = 0; r < cruises; ++r) {
        for (const auto& k : spoiled) {
            writeFile(path, with(good, parts.records[static_cast<size_t>(r)] + k.offset, le32(k.value)));
            RCollectionInventory inv(c.handle.get());
            EXPECT_EQ(inv.read(path), 0) << "record " << r << ", " << k.what;
            EXPECT_FALSE(inv.isLoaded());
            EXPECT_EQ(inv.cruiseCount(), 0);
        }
    }
    // A refused file is rebuilt as it was.
    RCollectionInventory again(c.handle.get());
    EXPECT_EQ(again.load(nullptr), cruises);
    PCollectionInventory::finishFileWrites();
    EXPECT_EQ(fileBytes(path), good);
}

TEST(QELCollectionInventory, ReloadOfMoreRowsThanOneReadTakesGivesEveryRowBack)
{
    // A row and its bit count per variable: 700 variables are more pieces than one system call reads.
    constexpr int vars = 700;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/Wide.qel";
    std::vector<std::string> names(vars);
    std::vector<testcoll::Var> datas;
    for (int i = 0; i < vars; ++i) {
        names[static_cast<size_t>(i)] = "V" + std::to_string(i);
        datas.push_back({names[static_cast<size_t>(i)].c_str(), "", V::BASIC, 3, V::FLOAT});
    }
    ASSERT_EQ(testcoll::createCollection(path, QELCF5, testcoll::makeVars(testcoll::stationMetaVars()),
                                         testcoll::makeVars(datas)),
              QEL::NoErr);
    QELCollection handle(path, QString());
    handle.collection()->createInventoryOnOpen = false;
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    // Station s has values in the variables i with i % 3 == s only.
    for (int s = 0; s < 3; ++s) {
        QELStation st(&handle, 4);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QStringLiteral("W"), '0');
        testcoll::setPositionAndTime(st, 10 + s, 20, 2000, 1, 1 + s, 0, 0, 0, miss);
        const double some[] = {1, 2};
        const double none[] = {miss, miss};
        for (int i = 0; i < vars; ++i)
            st.setRawValues(handle.dataVar(i), 2, i % 3 == s ? some : none, nullptr);
        ASSERT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }
    RCollectionInventory built(&handle);
    ASSERT_EQ(built.load(nullptr), 1);
    PCollectionInventory::finishFileWrites();
    RCollectionInventory reloaded(&handle);
    ASSERT_EQ(reloaded.read(handle.inventoryFilePath()), 1);
    const std::vector<AvailabilityRow>& rows = reloaded.implementation()->availabilityData;
    ASSERT_EQ(rows.size(), static_cast<size_t>(vars));
    for (int i = 0; i < vars; ++i)
        for (int s = 0; s < 3; ++s)
            ASSERT_EQ(rows[static_cast<size_t>(i)].testBit(s), i % 3 == s) << "variable " << i << ", station " << s;
    expectSameInventory(built, reloaded);
}

// The time of day in tenths of minutes, each part truncated toward zero, missing without hour or minute and
// outside the 16-bit field; parts of any size.
TEST(QELCollectionInventory, TimeOfDayInTenthsOfMinutesWithinTheFieldOrMissing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double hour, minute, second;
        int expected;
    } cases[] = {
        {12, 30, 15, 7502},       {0, 0, 0, 0},          {1, 2, miss, 620},        {0.5, 0, 0, 300},
        {miss, 5, 0, -32768},     {5, miss, 0, -32768},  {nan, 0, 0, -32768},      {0, 0, nan, -32768},
        {54, 36.7, 0, 32767},     {54, 36.8, 0, -32768}, {-54, -36.7, 0, -32767},  {-54, -36.8, 0, -32768},
        {0, -0.05, 0, 0},         {0, 0, -5.9, 0},       {0, 0, 59.9, 9},          {0, 1, -12, 8},
        {1e7, 0, miss, -32768},   {1e7, 0, 0, -32768},   {0, 1, 1e12, -32768},     {-1e300, 0, 0, -32768},
        {1666666, 0, 0, -32768},  {0, 0, 196599.0, 32766},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PCollectionInventory::dayTimeOf(c.hour, c.minute, c.second), c.expected)
            << c.hour << " " << c.minute << " " << c.second;
}

namespace {
// The file of a load waits this long before its flush while it lives, so that whatever comes next runs while the
// file is still on its way.
struct SlowLaterCommits
{
    SlowLaterCommits()
    {
        PCollectionInventory::beforeLaterCommit = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    }
    ~SlowLaterCommits()
    {
        PCollectionInventory::finishFileWrites();
        PCollectionInventory::beforeLaterCommit = nullptr;
    }
};
} // namespace

TEST(QELCollectionInventory, AFileOfALoadStillOnItsWayIsInPlaceForWhateverComesNext)
{
    struct Case
    {
        const char* name;
        // Runs right after the load; checks what it finds.
        std::function<void(InventoryCollection& c, RCollectionInventory& inv, const QString& path)> next;
    };
    const std::vector<Case> cases {
        {"read by another inventory",
         [](InventoryCollection& c, RCollectionInventory&, const QString& path) {
             QELCollectionInventory other(c.handle.get());
             EXPECT_EQ(other.implementation()->read(path), 3);
         }},
        {"asked whether valid and up to date",
         [](InventoryCollection&, RCollectionInventory& inv, const QString&) {
             EXPECT_TRUE(inv.isFileValid());
             EXPECT_TRUE(inv.isFileUptoDate());
         }},
        {"cleared and removed",
         [](InventoryCollection&, RCollectionInventory& inv, const QString& path) {
             inv.clear();
             QFile::remove(path);
             PCollectionInventory::finishFileWrites();
             EXPECT_FALSE(QFileInfo::exists(path));
         }},
        {"written again at once",
         [](InventoryCollection&, RCollectionInventory& inv, const QString& path) {
             PCollectionInventory* p = inv.implementation();
             p->storageState = 0.25;
             ASSERT_EQ(p->write(path), 3);
             PCollectionInventory::finishFileWrites();
             QELCollectionInventory reread(inv.implementation()->collection);
             ASSERT_EQ(reread.implementation()->read(path), 3);
             EXPECT_EQ(reread.implementation()->storageState, 0.25);
         }},
        {"copied with the collection",
         [](InventoryCollection& c, RCollectionInventory&, const QString& path) {
             QStringList views;
             ASSERT_TRUE(c.handle->collection()->copy(c.dir.path() + "/Copy.qel", views, nullptr));
             const QByteArray copied = fileBytes(c.dir.path() + "/Copy.Data/inventory");
             EXPECT_FALSE(copied.isEmpty());
             EXPECT_EQ(copied, fileBytes(path));
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        InventoryCollection c(dfltStations());
        ASSERT_TRUE(c.opened);
        const QString path = c.handle->inventoryFilePath();
        ASSERT_FALSE(QFileInfo::exists(path));
        const SlowLaterCommits slow;
        RCollectionInventory inv(c.handle.get());
        ASSERT_EQ(inv.load(nullptr), 3);
        test.next(c, inv, path);
    }
}
