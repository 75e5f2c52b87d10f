/*
 * Checks the summary record kept for a cruise: station and sample counts, ranges of station ids
 * and days, a map region and value counts by variable. Stations come from a fake storage, are read
 * into a station object and added to a record; other records are made straight from hand-built
 * little-endian bytes. Results are compared through the accessors, the listing line, or the bytes
 * the record writes back. A stream must be given its byte order and version before a record is
 * read from it or written to it.
 */
#include "collection/QELCruiseInfo.h"
#include "collection/PCruiseInfo.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "util/QEL.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "TestCollections.h"

#include <array>
#include <cstdio>
#include <limits>
#include <cstring>
#include <vector>

namespace {
using V = QELVariable;
constexpr double miss = -1e10;
// The minimum of an empty range lies above its maximum, so the first real value replaces both. The
// listing prints ids plus 1, and 2147483646 + 1 is still the largest int, so the sentinel does not
// overflow there.
constexpr int noMin = 2147483646;
constexpr int noMax = -2147483646;

// Cruise, station, type, position, date and time; data: depth, temperature, salinity.
testcoll::FakeStorage* fakeCollection()
{
    auto* fake = new testcoll::FakeStorage(testcoll::stationMetaVars(), {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                                         {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                                         {"Salinity", "", V::BASIC, 3, V::DOUBLE}});
    fake->mode = QEL::ReadOnly;
    return fake;
}

// A station at 12:30:15 of its day; values by data variable, empty: none stored.
testcoll::StoredStation storedStation(double lon, double lat, double year, double month, double day, int samples,
                                      const std::vector<std::vector<double>>& values)
{
    testcoll::StoredStation s;
    s.meta = {{V::METALONGITUDE, lon}, {V::METALATITUDE, lat}, {V::METAYEAR, year},   {V::METAMONTH, month},
              {V::METADAY, day},       {V::METAHOUR, 12},      {V::METAMINUTE, 30},   {V::METASECOND, 15}};
    s.sampleCount = samples;
    // The position in values is the data variable id. An empty list leaves no entry in the station
    // at all, which differs from a list filled with missing values.
    for (size_t id = 0; id < values.size(); ++id)
        if (!values[id].empty())
            s.data[static_cast<int>(id)].values = values[id];
    return s;
}

// Little-endian bytes of the stream form.
QByteArray le32(uint32_t v)
{
    // Shifting takes the lowest byte first whatever the byte order of the machine: 258 gives 02 01
    // 00 00, and -1 cast to unsigned gives four FF bytes.
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}
QByteArray leDouble(double d)
{
    // memcpy copies the bit pattern without breaking the aliasing rules that a pointer cast would.
    uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    QByteArray b;
    for (int i = 0; i < 8; ++i)
        b += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return b;
}
// Layout of a record: seven 32-bit integers (28 bytes), six doubles (48 bytes), the number of
// counts at offset 76, then the counts from offset 80. The domain must hold exactly six values, as
// its length is not checked or written.
QByteArray recordBytes(int id, int stations, int samples, int minId, int maxId, int minDay, int maxDay,
                       const std::vector<double>& domain, const std::vector<int>& counts)
{
    QByteArray b;
    for (int v : {id, stations, samples, minId, maxId, minDay, maxDay})
        b += le32(static_cast<uint32_t>(v));
    for (double d : domain)
        b += leDouble(d);
    b += le32(static_cast<uint32_t>(counts.size()));
    for (int c : counts)
        b += le32(static_cast<uint32_t>(c));
    return b;
}
// Lower bounds are 1e10 and upper bounds -1e10, inverted like the id and day sentinels, so any
// real position replaces them.
const std::vector<double> emptyDomain = {1e10, 1e10, -1e10, -1e10, 1e10, -1e10};

// QDataStream is big-endian by default, so without this the bytes would not match those from le32
// and leDouble.
void prepare(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    s.setVersion(QEL::STREAMVERSION);
}
QByteArray written(const QELCruiseInfo& info)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out);
    info.implementation()->write(out);
    return bytes;
}
// A record read from bytes, as the inventory sizes its records by the variable count.
struct ReadRecord
{
    // The comma expression runs prepare on the stream before the record's constructor reads from
    // it, and passes nullptr as the first argument.
    explicit ReadRecord(const QByteArray& b)
        : bytes(b), in(&bytes, QIODevice::ReadOnly), info((prepare(in), nullptr), in)
    {
    }
    // Members are initialised in the order declared: the stream points at bytes, and info reads
    // from the stream, so these three must keep their order.
    QByteArray bytes;
    QDataStream in;
    QELCruiseInfo info;
};
QString listingLine(const QELCruiseInfo& info)
{
    // writeASCII needs a C file, so the line goes through a temporary one. It must be rewound
    // between writing and reading, and text beyond 511 bytes is cut off.
    FILE* f = std::tmpfile();
    info.implementation()->writeASCII(f);
    std::rewind(f);
    char buffer[512] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    return QString::fromLocal8Bit(buffer, static_cast<int>(n));
}

struct Fixture
{
    // The collection is set on the handle before the station is constructed with it. This relies
    // on handle and fake being declared ahead of station.
    Fixture() : fake(fakeCollection()), station((handle.setCollection(fake), &handle), 16) { }
    // Value counts as a storage keeps them beside the metadata record.
    void read(int id)
    {
        // A failing ASSERT_EQ returns from this method but not from the calling test. Counting
        // comes second because it works on the data just read.
        ASSERT_EQ(station.readData(id), QEL::NoErr);
        station.implementation()->countRawData();
    }
    QELCollection handle;
    testcoll::FakeStorage* fake;
    QELStation station;
};
} // namespace

TEST(QELCruiseInfo, AnEmptyRecordHasSentinelsAndReadsUnavailable)
{
    QELCruiseInfo info(nullptr);
    EXPECT_EQ(info.cruiseID(), -1);
    EXPECT_EQ(info.minStationID(), noMin);
    EXPECT_EQ(info.maxStationID(), noMax);
    EXPECT_EQ(info.minGregorianDay(), noMin);
    EXPECT_EQ(info.maxGregorianDay(), noMax);
    EXPECT_TRUE(info.nativeMapDomain().isEmpty());
    EXPECT_EQ(info.variableCount(), 0);
    EXPECT_EQ(info.dateString(false, QEL::IsoDate), "unavailable");
    EXPECT_EQ(info.dateString(true, QEL::IsoDate), "unavailable");
    EXPECT_EQ(written(info), recordBytes(-1, 0, 0, noMin, noMax, noMin, noMax, emptyDomain, {}));
    // The cruise id -1 is printed as 0, since it is shown plus 1 like the station ids. The line
    // ends in a tab because there are no variables to give an availability text.
    EXPECT_EQ(listingLine(info),
              "0\t0\t0\t2147483647 - -2147483645\t" + info.longitudeRangeString() + "\t" + info.latitudeRangeString()
                  + "\tunavailable - unavailable\t");
}

TEST(QELCruiseInfo, StationsWidenCountsRangesDatesAndRegion)
{
    Fixture f;
    // Station 2 has no date, station 3 no latitude; longitudes east of 180 count as west.
    f.fake->stored = {
        storedStation(350, -10, 2020, 3, 1, 3, {{1, 2, 3}, {5, miss, 6}, {}}),
        storedStation(10, 20, 2019, 12, 31, 2, {{1, 2}, {}, {35, 34}}),
        storedStation(5, 5, miss, 1, 1, 1, {{4}, {}, {}}),
        storedStation(100, miss, 2021, 7, 4, 4, {{1, 2, 3, 4}, {miss, miss, miss, miss}, {}}),
    };
    // A record made without an inventory has no value counts, so the three zero counts in these
    // bytes give it its variables.
    ReadRecord r(recordBytes(-1, 0, 0, noMin, noMax, noMin, noMax, emptyDomain, {0, 0, 0}));
    QELCruiseInfo& info = r.info;
    ASSERT_EQ(info.variableCount(), 3);
    info.implementation()->cruiseID = 4;
    const struct
    {
        // Position in the stored list. Starting with undated station 2 shows that the dates stay
        // unavailable until a dated station arrives.
        int id;
        int stations, samples, minId, maxId;
        const char* first;
        const char* last;
        // Missing values are not counted: station 0 adds 2 temperatures out of 3 samples, and
        // station 3 adds none out of 4.
        int counts[3];
    } steps[] = {
        {2, 1, 1, 2, 2, "unavailable", "unavailable", {1, 0, 0}},
        {0, 2, 4, 0, 2, "2020-03-01", "2020-03-01", {4, 2, 0}},
        {1, 3, 6, 0, 2, "2019-12-31", "2020-03-01", {6, 2, 2}},
        {3, 4, 10, 0, 3, "2019-12-31", "2021-07-04", {10, 2, 2}},
    };
    for (const auto& s : steps) {
        f.read(s.id);
        info.implementation()->addStation(&f.station);
        EXPECT_EQ(info.cruiseID(), 4);
        EXPECT_EQ(info.stationCount(), s.stations) << s.id;
        EXPECT_EQ(info.sampleCount(), s.samples) << s.id;
        EXPECT_EQ(info.minStationID(), s.minId);
        EXPECT_EQ(info.maxStationID(), s.maxId);
        EXPECT_EQ(info.dateString(false, QEL::IsoDate), s.first) << s.id;
        EXPECT_EQ(info.dateString(true, QEL::IsoDate), s.last) << s.id;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(info.dataCount(i), s.counts[i]) << s.id << " " << i;
    }
    EXPECT_EQ(info.dataCount(-1), -1);
    EXPECT_EQ(info.dataCount(3), -1);
    EXPECT_EQ(info.minGregorianDay(), gregorianDay(2019, 12, 31));
    EXPECT_EQ(info.maxGregorianDay(), gregorianDay(2021, 7, 4));

    // Positions 5/5, 350/-10 and 10/20: the narrow span crosses Greenwich.
    double w360, w180, e360, e180, south, north;
    // The 0 to 360 form spans 5 to 350, the -180 to 180 form -10 to 10. Station 3 at longitude 100
    // has no latitude and is left out; otherwise the eastern bound would be 100.
    info.nativeMapDomain().domainValues(w360, w180, e360, e180, south, north);
    EXPECT_DOUBLE_EQ(w360, 5);
    EXPECT_DOUBLE_EQ(w180, -10);
    EXPECT_DOUBLE_EQ(e360, 350);
    EXPECT_DOUBLE_EQ(e180, 10);
    EXPECT_DOUBLE_EQ(south, -10);
    EXPECT_DOUBLE_EQ(north, 20);
    EXPECT_EQ(info.availabilityString(), "922");

    EXPECT_EQ(listingLine(info),
              "5\t4\t10\t1 - 4\t" + info.longitudeRangeString() + "\t" + info.latitudeRangeString()
                  + "\t31 Dec 2019 - 04 Jul 2021\t922");

    // Removing keeps ranges, dates and region.
    f.read(0);
    // The return value is the number of stations left, 4 - 1 = 3. The minimum id stays 0 although
    // station 0 is the one taken out.
    EXPECT_EQ(info.implementation()->removeStation(&f.station), 3);
    EXPECT_EQ(info.sampleCount(), 7);
    EXPECT_EQ(info.dataCount(0), 7);
    EXPECT_EQ(info.dataCount(1), 0);
    EXPECT_EQ(info.minStationID(), 0);
    EXPECT_EQ(info.dateString(true, QEL::IsoDate), "2021-07-04");

    // The station constructor sets the id first; without an inventory no counts are kept.
    QELCruiseInfo single(nullptr, &f.station, 7);
    EXPECT_EQ(single.cruiseID(), 7);
    EXPECT_EQ(single.stationCount(), 1);
    EXPECT_EQ(single.sampleCount(), 3);
    EXPECT_EQ(single.variableCount(), 0);
}

TEST(QELCruiseInfo, MergingOrderChangesAndSampleChanges)
{
    ReadRecord a(recordBytes(0, 2, 10, 3, 5, 700000, 700010, {10, 10, 20, 20, -5, 5}, {10, 4}));
    // This cruise has no dates and no region, so its sentinels must leave the values of the first
    // one untouched in the merge.
    ReadRecord b(recordBytes(1, 1, 6, 8, 8, noMin, noMax, emptyDomain, {6, 0}));
    QELCruiseInfo all(nullptr);
    all.implementation()->addCruise(a.info.implementation());
    all.implementation()->addCruise(b.info.implementation());
    EXPECT_EQ(written(all), recordBytes(-1, 3, 16, 3, 8, 700000, 700010, {10, 10, 20, 20, -5, 5}, {16, 4}));

    // Both arguments are differences, not new totals: 16 - 2 = 14 samples, and counts of 16 - 1 =
    // 15 and 4 + 3 = 7.
    all.implementation()->changeSampleInfo(-2, {-1, 3});
    EXPECT_EQ(all.sampleCount(), 14);
    EXPECT_EQ(all.dataCount(0), 15);
    EXPECT_EQ(all.dataCount(1), 7);

    const struct
    {
        // The moves act on the same record in turn. A bound above the moved position drops by one:
        // 9 changes nothing in 3 to 8, 5 lowers just the maximum to 7, and 0 lowers both bounds.
        int moved, minId, maxId;
    } moves[] = {{9, 3, 8}, {5, 3, 7}, {4, 3, 6}, {0, 2, 5}};
    for (const auto& m : moves) {
        all.implementation()->applyOrderChange(m.moved);
        EXPECT_EQ(all.minStationID(), m.minId) << m.moved;
        EXPECT_EQ(all.maxStationID(), m.maxId) << m.moved;
    }

    // Clearing zeroes the value counts but keeps their number, so the record still has two
    // variables.
    all.implementation()->clear();
    EXPECT_EQ(written(all), recordBytes(-1, 0, 0, noMin, noMax, noMin, noMax, emptyDomain, {0, 0}));
}

TEST(QELCruiseInfo, ValueCountSumsStopAtTheLimitsOnTheSideOfTheirSign)
{
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    constexpr int32_t least = std::numeric_limits<int32_t>::min();
    // Sum before, count added (damaged records give negative and huge ones), sum after.
    const std::vector<std::array<int32_t, 3>> cases = {
        {0, 0, 0},           {100, 2000000000, 2000000100}, {most - 1, 1, most},  {most, 5, most},
        {2000000000, 2000000000, most}, {5, -7, -2},        {least + 1, -5, least}, {-5, least, least},
        {least, most, -1},   {most, least, -1},             {-1, -1, -2},          {most - 3, 3, most},
    };
    QELCruiseInfo info(nullptr);
    PCruiseInfo* p = info.implementation();
    std::vector<int32_t> counts;
    // Each case becomes one variable, so a single addStation call covers the whole table. For
    // example, 2000000000 + 2000000000 exceeds 2147483647 and stops there, while the smallest plus
    // the largest value gives -1 without being limited.
    for (const auto& c : cases) {
        p->dataCounts.push_back(c[0]);
        counts.push_back(c[1]);
    }
    // The summary takes a bare pointer, so counts must be completely filled before this line; a
    // later push_back could move its storage.
    const PCruiseInfo::StationSummary station {QEL::missUINT32, QEL::missINT32, -32768, miss, miss, 0, counts.data()};
    p->addStation(station, 0, false);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(p->dataCounts[i], cases[i][2]) << cases[i][0] << " + " << cases[i][1];
}

TEST(QELCruiseInfo, AvailabilityShowsTenthsWithPointsAndBars)
{
    const struct
    {
        int samples;
        std::vector<int> counts;
        // A digit is count * 10 / samples, rounded down and at most 9: 1 of 3 gives 3, 2 of 3
        // gives 6. Counts of zero or less show a dash, while 5 of 100 still shows 0. A point
        // follows the fifth variable and a bar the tenth.
        const char* text;
    } cases[] = {
        {10, {}, ""},
        {10, {10, 9, 1, 0, -1}, "991--."},
        {10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, "99999.99999|"},
        {100, {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 99, 100}, "01234.56789|99"},
        {3, {1, 2}, "36"},
        {0, {4, 0}, "9-"}, // values without samples: no division by zero
        {2000000000, {2000000000, 1999999999}, "99"}, // no overflow in count * 10
    };
    for (const auto& c : cases) {
        ReadRecord r(recordBytes(0, 1, c.samples, 0, 0, noMin, noMax, emptyDomain, c.counts));
        EXPECT_EQ(r.info.availabilityString(), c.text) << c.samples;
    }
}

TEST(QELCruiseInfo, StreamFormRoundTripsByteForByte)
{
    // More counts than a record holds in itself.
    std::vector<int> many(40);
    // Mixed signs and differing values reveal counts that are swapped or read as unsigned. The
    // largest product, 38 * 1000003, fits an int.
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = i % 3 == 0 ? -static_cast<int>(i) : static_cast<int>(i) * 1000003;
    const struct
    {
        QByteArray bytes;
    } cases[] = {
        {recordBytes(-1, 0, 0, noMin, noMax, noMin, noMax, emptyDomain, {})},
        {recordBytes(12, 3, 450, 7, 99, 737000, 737500, {350, -10, 10, 10, -60.25, -45.5}, {450, 0, 17, 2})},
        {recordBytes(0, 1, 1, 0, 0, 1, 1, {0, 0, 0, 0, 0, 0}, {1})},
        {recordBytes(5, 2, 70, 1, 2, -3, 4, {1, 1, 2, 2, 3, 4}, many)},
    };
    for (const auto& c : cases) {
        ReadRecord r(c.bytes);
        EXPECT_EQ(r.in.status(), QDataStream::Ok);
        EXPECT_TRUE(r.in.atEnd());
        EXPECT_EQ(written(r.info), c.bytes);
        // The inventory file's paths: the bytes put where they go, and a record made from them.
        const PCruiseInfo* p = r.info.implementation();
        ASSERT_EQ(p->streamBytes(), c.bytes.size());
        // One spare byte with a known value follows the record, so a write one past the end is
        // noticed.
        QByteArray put(c.bytes.size() + 1, '\x5A');
        EXPECT_EQ(p->putStream(put.data()), put.data() + c.bytes.size());
        EXPECT_EQ(put, c.bytes + '\x5A');
        // The number of counts is taken from the bytes first, because the constructors below need
        // it as an argument.
        const uint32_t counts = PCruiseInfo::countsOf(c.bytes.constData(), false);
        ASSERT_EQ(counts, static_cast<uint32_t>(p->dataCounts.size()));
        QELCruiseInfo fromBytes(nullptr, c.bytes.constData(), counts, false);
        EXPECT_EQ(written(fromBytes), c.bytes);
        // The record is built in this local buffer, which must have its size and alignment. That
        // is why its destructor is called by hand below and delete must not be used.
        alignas(QELCruiseInfo) unsigned char place[sizeof(QELCruiseInfo)];
        QELCruiseInfo* made = QELCruiseInfo::makeFromLittleEndian(place, nullptr, c.bytes.constData(), counts);
        EXPECT_EQ(written(*made), c.bytes);
        made->~QELCruiseInfo();
    }

    // Two records back to back are read in turn.
    const QByteArray both = cases[1].bytes + cases[2].bytes;
    QDataStream in(both);
    prepare(in);
    // Declarators are initialised from left to right, so first consumes the leading record and
    // second starts where it stopped.
    QELCruiseInfo first(nullptr, in), second(nullptr, in);
    EXPECT_EQ(first.cruiseID(), 12);
    EXPECT_EQ(second.cruiseID(), 0);
    EXPECT_EQ(first.maxGregorianDay(), 737500);
    EXPECT_EQ(first.dataCount(2), 17);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
}

TEST(QELCruiseInfo, ShortOrForeignStreamsAreReportedWithoutHugeAllocations)
{
    const QByteArray full = recordBytes(2, 1, 5, 0, 0, 10, 10, {1, 1, 2, 2, 3, 4}, {5, 5});
    // A count far beyond the data that follows.
    QByteArray foreign = full;
    // Offset 28 + 48 = 76 is the number of counts, which now claims 4294967295 entries while two
    // follow.
    foreign.replace(7 * 4 + 48, 4, le32(0xFFFFFFFFu));
    const struct
    {
        QByteArray bytes;
        // Variables left after the failed read. Cuts inside the third integer or the first count
        // leave none; the oversized number keeps the two counts that were really there.
        int variables;
    } cases[] = {
        {full.left(10), 0},
        {full.left(7 * 4 + 48 + 4 + 2), 0},
        {foreign, 2},
    };
    for (const auto& c : cases) {
        ReadRecord r(c.bytes);
        EXPECT_NE(r.in.status(), QDataStream::Ok) << c.bytes.size();
        EXPECT_EQ(r.info.variableCount(), c.variables) << c.bytes.size();
    }
}
