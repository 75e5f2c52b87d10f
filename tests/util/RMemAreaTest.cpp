#include "util/RMemArea.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

TEST(RMemArea, RequestsAndReleases)
{
    RMemArea area(100, 4);
    ASSERT_NE(area.blockAddress(), nullptr);
    EXPECT_EQ(area.lastRequestIndex(), QEL::missINT32);

    char* a = area.request(5, 10);
    char* b = area.request(5, 10);
    EXPECT_EQ(b - a, 10);
    EXPECT_EQ(area.usedBytes(), 20);
    EXPECT_EQ(area.regionAddress(5), b);
    EXPECT_EQ(area.regionLength(5), 10);
    area.releaseLastRequest();
    EXPECT_EQ(area.usedBytes(), 10);
    EXPECT_EQ(area.regionAddress(5), nullptr);
    EXPECT_EQ(area.lastRequestIndex(), QEL::missINT32);

    // Direct slots and map entries: index 4 (= slot count) and negative ones live in the map.
    struct
    {
        int index, n;
    } requests[] = {{0, 8}, {3, 8}, {4, 8}, {-7, 8}, {1000, 8}};
    for (const auto& r : requests)
        ASSERT_NE(area.request(r.index, r.n), nullptr) << r.index;
    for (const auto& r : requests)
        EXPECT_EQ(area.regionLength(r.index), r.n) << r.index;
    area.resizeBlockArray(4);
    EXPECT_EQ(area.regionAddress(0), nullptr);
    EXPECT_EQ(area.regionAddress(3), nullptr);
    EXPECT_NE(area.regionAddress(4), nullptr);
    EXPECT_NE(area.regionAddress(-7), nullptr);
    area.releaseRequest(-7);
    EXPECT_EQ(area.regionAddress(-7), nullptr);

    // The whole-arena request forgets everything and is not given back by releaseLastRequest.
    char* whole = area.request(30);
    EXPECT_EQ(whole, area.blockAddress());
    EXPECT_EQ(area.regionAddress(4), nullptr);
    EXPECT_EQ(area.regionAddress(-1), whole);
    EXPECT_EQ(area.lastRequestIndex(), -1);
    area.releaseLastRequest();
    EXPECT_EQ(area.usedBytes(), 30);
    EXPECT_EQ(area.regionAddress(-1), whole);

    area.requestMulti(0, 2, 16);
    EXPECT_EQ(area.regionAddress(1) - area.regionAddress(0), 16);
    EXPECT_EQ(area.usedBytes(), 78);
    area.requestMulti(5, 4, 16);
    EXPECT_EQ(area.usedBytes(), 78);

    area.clear();
    EXPECT_EQ(area.usedBytes(), 0);
    EXPECT_EQ(area.regionAddress(0), nullptr);
    EXPECT_EQ(area.allocatedBytes(), 100);
}

TEST(RMemArea, GrowthAndPlacement)
{
    struct
    {
        int used, request, newSize;
    } cases[] = {
        {90, 20, 190}, // max(90 + 5 * 20, 125)
        {90, 200, 690}, // max(90 + 3 * 200, 125)
        {95, 6, 125}, // the 1.25 ratio wins
        {90, 10, 100}, // fits exactly: no growth
        // A big request is not tripled: the room beyond it is a quarter of the need, at least 1 MiB.
        {0, 40 << 20, 50 << 20},
        {0, 2 << 20, 3 << 20},
        {90, 1 << 20, 90 + (2 << 20)},
    };
    for (const auto& c : cases) {
        RMemArea area(100, 0);
        char* first = area.request(1, c.used);
        std::memset(first, 'q', static_cast<size_t>(c.used));
        ASSERT_NE(area.request(2, c.request), nullptr);
        EXPECT_EQ(area.allocatedBytes(), c.newSize) << c.used << "+" << c.request;
        // Contents and offsets survive the move of the block.
        EXPECT_EQ(area.regionAddress(1), area.blockAddress());
        EXPECT_EQ(area.regionAddress(2) - area.blockAddress(), c.used);
        EXPECT_EQ(std::string(area.regionAddress(1), static_cast<size_t>(c.used)), std::string(c.used, 'q'));
    }

    RMemArea fresh;
    char* whole = fresh.request(50);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole, fresh.blockAddress());
    EXPECT_EQ(fresh.allocatedBytes(), 150);

    RMemArea empty;
    EXPECT_EQ(empty.request(0), nullptr);
    EXPECT_EQ(empty.place(0, 0, 0), nullptr);

    RMemArea area(64, 2);
    EXPECT_EQ(area.place(1, 60, 4), area.blockAddress() + 60);
    EXPECT_EQ(area.place(1, 60, 5), nullptr);
    EXPECT_EQ(area.regionAddress(1), area.blockAddress() + 60);
    EXPECT_EQ(area.usedBytes(), 0);
    EXPECT_EQ(area.lastRequestIndex(), QEL::missINT32);
    // The whole block asked for, then negative lengths: no growth, and nothing recorded for the refusals.
    EXPECT_EQ(area.request(64), area.blockAddress());
    EXPECT_EQ(area.allocatedBytes(), 64);
    EXPECT_EQ(area.request(0, -1), nullptr);
    EXPECT_EQ(area.regionAddress(0), nullptr);
    EXPECT_EQ(area.usedBytes(), 64);
    EXPECT_EQ(area.request(-1), nullptr);
    EXPECT_EQ(area.regionAddress(-1), nullptr);
}

TEST(RMemArea, RequestsWhoseTripleWouldPassTheSizeLimitStillSucceed)
{
    // Three times 720 MiB is beyond the largest block; 720 MiB itself is not.
    const int n = 720 << 20;
    RMemArea area(100, 0);
    char* region = area.request(3, n);
    ASSERT_NE(region, nullptr);
    EXPECT_GE(area.allocatedBytes(), n);
    EXPECT_LE(area.allocatedBytes(), n + n / 4);
    region[n - 1] = 'z';
    EXPECT_EQ(area.regionLength(3), n);

    // A request past the largest block fails and keeps what the arena holds.
    EXPECT_EQ(area.request(4, INT_MAX - n + 1), nullptr);
    EXPECT_EQ(area.regionAddress(3)[n - 1], 'z');
}

TEST(RMemArea, CopiesAreDeep)
{
    RMemArea source(64, 3);
    std::memcpy(source.request(0, 6), "abcdef", 6);
    std::memcpy(source.request(7, 4), "wxyz", 4);
    std::memcpy(source.place(2, 40, 5), "place", 5);

    RMemArea copy(source);
    RMemArea assigned(8, 1);
    assigned = source;
    for (const RMemArea* a : {&copy, &assigned}) {
        EXPECT_NE(a->blockAddress(), source.blockAddress());
        EXPECT_EQ(a->allocatedBytes(), 64);
        EXPECT_EQ(a->usedBytes(), 10);
        EXPECT_EQ(a->directSlotCount(), 3);
        EXPECT_EQ(a->lastRequestIndex(), 7);
        EXPECT_EQ(std::string(a->regionAddress(0), 6), "abcdef");
        EXPECT_EQ(std::string(a->regionAddress(7), 4), "wxyz");
        EXPECT_EQ(std::string(a->regionAddress(2), 5), "place");
    }
    source.regionAddress(0)[0] = 'Z';
    EXPECT_EQ(copy.regionAddress(0)[0], 'a');
    assigned = assigned;
    EXPECT_EQ(std::string(assigned.regionAddress(7), 4), "wxyz");

    RMemArea blockless(0, 2);
    RMemArea copyOfBlockless(blockless);
    EXPECT_EQ(copyOfBlockless.blockAddress(), nullptr);
    EXPECT_EQ(copyOfBlockless.directSlotCount(), 2);
    EXPECT_EQ(copyOfBlockless.regionAddress(0), nullptr);
    EXPECT_EQ(copyOfBlockless.regionAddress(1), nullptr);
    assigned = blockless;
    EXPECT_EQ(assigned.blockAddress(), nullptr);
    EXPECT_EQ(assigned.allocatedBytes(), 0);
    EXPECT_EQ(assigned.usedBytes(), 0);
    EXPECT_EQ(assigned.regionAddress(7), nullptr);

    char* resized = assigned.resize(32, 1);
    EXPECT_NE(resized, nullptr);
    EXPECT_EQ(resized, assigned.blockAddress());
    EXPECT_EQ(assigned.allocatedBytes(), 32);
    EXPECT_EQ(assigned.resize(0, 1), nullptr);
    EXPECT_EQ(assigned.allocatedBytes(), 0);
}

// A series of regions laid out at once, over direct slots and map entries alike, as one place() each
// would record them; negative lengths leave a region out; a series past the block records nothing.
TEST(RMemArea, PlacedSeriesMatchesPlacingEachRegion)
{
    const struct
    {
        const char* label;
        std::vector<int> lengths;
        int offset;
        int64_t end;
    } cases[] = {
        {"within the direct slots", {4, -1, 6}, 0, 10},
        {"past the direct slots into the map", {8, 0, -1, 2, 5, 3}, 10, 28},
        {"up to the block's end", {50, 50}, 0, 100},
        {"past the block's end", {50, 51}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RMemArea series(100, 3);
        RMemArea single(100, 3);
        // Old regions are replaced or forgotten by the series, as the station's read forgets them first.
        for (int i = 0; i < 6; ++i)
            series.place(i, 90, 1);
        series.clear();
        const int count = static_cast<int>(c.lengths.size());
        EXPECT_EQ(series.placeSeries(c.lengths.data(), count, c.offset), c.end);
        int at = c.offset;
        for (int i = 0; i < count; ++i) {
            if (c.lengths[i] >= 0)
                single.place(i, at, c.lengths[i]);
            at += std::max(c.lengths[i], 0);
        }
        for (int i = 0; i < count; ++i) {
            const bool placed = c.end >= 0 && c.lengths[i] >= 0;
            EXPECT_EQ(series.regionLength(i), placed ? c.lengths[i] : -1) << i;
            const char* expected = placed ? series.blockAddress() + (single.regionAddress(i) - single.blockAddress())
                                          : nullptr;
            EXPECT_EQ(series.regionAddress(i), expected) << i;
        }
    }
}

// The whole-block region (-1) and the sample flags (-2) have slots of their own: they are forgotten,
// released and copied as every other region.
TEST(RMemArea, WholeBlockAndSampleFlagRegionsBehaveAsOthers)
{
    RMemArea area(64, 2);
    ASSERT_NE(area.request(32), nullptr);
    ASSERT_NE(area.place(-2, 32, 8), nullptr);
    ASSERT_NE(area.place(-3, 40, 4), nullptr);
    std::memcpy(area.blockAddress() + 32, "flagflag", 8);
    RMemArea copy(area);
    EXPECT_EQ(copy.regionLength(-1), 32);
    EXPECT_EQ(copy.regionLength(-2), 8);
    EXPECT_EQ(std::memcmp(copy.regionAddress(-2), "flagflag", 8), 0);
    EXPECT_EQ(copy.regionLength(-3), 4);
    area.releaseRequest(-2);
    EXPECT_EQ(area.regionAddress(-2), nullptr);
    EXPECT_EQ(area.regionLength(-1), 32);
    area.clear();
    EXPECT_EQ(area.regionAddress(-1), nullptr);
    EXPECT_EQ(area.regionAddress(-3), nullptr);
    EXPECT_EQ(copy.regionLength(-2), 8);
    copy.resize(16, 2);
    EXPECT_EQ(copy.regionAddress(-1), nullptr);
    EXPECT_EQ(copy.regionAddress(-2), nullptr);
}

// Regions saved from one area come back in another of the same layout; a count past the direct slots or
// a region past the block changes nothing.
TEST(RMemArea, SavedRegionsComeBackInAnAreaOfTheSameLayout)
{
    RMemArea from(64, 3);
    const int lengths[] = {8, -1, 16};
    ASSERT_EQ(from.placeSeries(lengths, 3, 4), 28);
    int64_t saved[4] = {};
    EXPECT_EQ(from.saveRegions(saved, 4), -1);
    const int64_t end = from.saveRegions(saved, 3);
    ASSERT_EQ(end, 28);

    RMemArea to(32, 3);
    ASSERT_NE(to.place(1, 0, 2), nullptr);
    ASSERT_TRUE(to.restoreRegions(saved, 3, end));
    EXPECT_EQ(to.regionAddress(0), to.blockAddress() + 4);
    EXPECT_EQ(to.regionLength(0), 8);
    EXPECT_EQ(to.regionAddress(1), nullptr);
    EXPECT_EQ(to.regionAddress(2), to.blockAddress() + 12);
    EXPECT_EQ(to.regionLength(2), 16);
    to.clear();
    EXPECT_EQ(to.regionAddress(0), nullptr);

    RMemArea small(16, 3);
    ASSERT_NE(small.place(0, 0, 4), nullptr);
    EXPECT_FALSE(small.restoreRegions(saved, 3, end));
    EXPECT_EQ(small.regionLength(0), 4);
    RMemArea fewSlots(64, 2);
    EXPECT_FALSE(fewSlots.restoreRegions(saved, 3, end));
}

// requestWithRegions leaves an area as request(n) followed by restoreRegions does, whatever the area held:
// regions of other indexes (direct, negative, mapped) forgotten, the whole block under -1, the next request
// after the used part; where the block must grow or the regions do not fit, the plain steps' outcome.
TEST(RMemArea, WholeRequestWithRegionsIsRequestThenRestore)
{
    RMemArea from(64, 4);
    const int lengths[] = {8, -1, 16};
    ASSERT_EQ(from.placeSeries(lengths, 3, 4), 28);
    int64_t saved[3] = {};
    const int64_t end = from.saveRegions(saved, 3);
    ASSERT_EQ(end, 28);

    struct Case
    {
        const char* what;
        int blockBytes;
        int n;
        int64_t end;
        bool mapped; // a region under an index past the direct slots before the call
        bool placed;
    };
    const Case cases[] = {{"fits", 64, 40, end, false, true},
                          {"with a mapped region", 64, 40, end, true, true},
                          {"grows", 16, 40, end, false, true},
                          {"regions past the block", 16, 8, end, false, false}};
    for (const Case& c : cases) {
        RMemArea plain(c.blockBytes, 4);
        RMemArea joint(c.blockBytes, 4);
        for (RMemArea* a : {&plain, &joint}) {
            a->place(3, 0, 4);
            a->place(-2, 2, 2);
            if (c.mapped)
                a->place(100, 0, 4);
        }
        char* p = plain.request(c.n);
        const bool restored = p && plain.restoreRegions(saved, 3, c.end);
        if (!restored)
            plain.clear();
        char* j = joint.requestWithRegions(c.n, saved, 3, c.end);
        EXPECT_EQ(j != nullptr, c.placed) << c.what;
        EXPECT_EQ(restored, c.placed) << c.what;
        for (int index : {-2, -1, 0, 1, 2, 3, 100}) {
            EXPECT_EQ(joint.regionLength(index), plain.regionLength(index)) << c.what << " " << index;
            const char* a = plain.regionAddress(index);
            const char* b = joint.regionAddress(index);
            EXPECT_EQ(b ? b - joint.blockAddress() : -1, a ? a - plain.blockAddress() : -1) << c.what << " " << index;
        }
        if (c.placed) {
            EXPECT_EQ(joint.usedBytes(), c.n) << c.what;
            EXPECT_EQ(joint.lastRequestIndex(), -1) << c.what;
            EXPECT_EQ(joint.request(7, 4) - joint.blockAddress(), c.n) << c.what;
        }
    }
}

// clear() forgets every region however it was recorded (a request, a placed region, a series, regions put back
// whole or from saved records, a copy), also after several of them on one area.
TEST(RMemArea, ClearForgetsRegionsRecordedInAnyWay)
{
    RMemArea source(64, 5);
    const int lengths[] = {4, -1, 8, 2, 6};
    ASSERT_EQ(source.placeSeries(lengths, 5, 0), 20);
    int64_t saved[5] = {};
    const int64_t end = source.saveRegions(saved, 5);
    ASSERT_EQ(end, 20);

    using Step = void (*)(RMemArea&, const int64_t*, int64_t);
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"one request", {[](RMemArea& a, const int64_t*, int64_t) { a.request(4, 8); }}},
        {"requests at both ends",
         {[](RMemArea& a, const int64_t*, int64_t) { a.request(4, 8); },
          [](RMemArea& a, const int64_t*, int64_t) { a.request(0, 8); }}},
        {"a placed region", {[](RMemArea& a, const int64_t*, int64_t) { a.place(2, 10, 4); }}},
        {"a series", {[](RMemArea& a, const int64_t*, int64_t) {
             const int l[] = {-1, 3, 3};
             a.placeSeries(l, 3, 4);
         }}},
        {"restored", {[](RMemArea& a, const int64_t* s, int64_t e) { a.restoreRegions(s, 5, e); }}},
        {"taken whole with regions", {[](RMemArea& a, const int64_t* s, int64_t e) { a.requestWithRegions(30, s, 5, e); }}},
        {"taken whole with stamped regions, twice",
         {[](RMemArea& a, const int64_t* s, int64_t e) { a.requestWithRegions(30, s, 5, e, 9); },
          [](RMemArea& a, const int64_t* s, int64_t e) { a.requestWithRegions(30, s, 5, e, 9); }}},
        {"a request, then regions put back",
         {[](RMemArea& a, const int64_t*, int64_t) { a.request(3, 8); },
          [](RMemArea& a, const int64_t* s, int64_t e) { a.restoreRegions(s, 5, e); }}},
        {"a copy", {[](RMemArea& a, const int64_t* s, int64_t e) {
             RMemArea other(64, 5);
             other.restoreRegions(s, 5, e);
             a = other;
         }}},
    };
    // Areas of few and of many slots forget them in different ways.
    for (const int slotCount : {3, 5, 8, 12, 16, 40}) {
        for (const auto& c : cases) {
            RMemArea area(64, 5);
            area.resizeBlockArray(slotCount);
            for (int round = 0; round < 2; ++round) {
                for (const Step step : c.steps)
                    step(area, saved, end);
                area.place(slotCount - 1, 0, 1);
                area.clear();
                for (int i = -2; i < slotCount; ++i)
                    EXPECT_EQ(area.regionAddress(i), nullptr)
                        << c.what << " slots " << slotCount << " round " << round << " index " << i;
            }
        }
    }
}

// Regions taken whole under a stamp are not copied again while the area's slots hold them; any change to the
// slots since (a request, a placement, a release, clear, a series, a copy, new slots) has them put back in full.
TEST(RMemArea, StampedRegionsComeBackAfterTheSlotsChanged)
{
    RMemArea source(64, 4);
    const int lengths[] = {4, -1, 8, 2};
    ASSERT_EQ(source.placeSeries(lengths, 4, 0), 14);
    int64_t saved[4] = {};
    const int64_t end = source.saveRegions(saved, 4);
    const auto expectSaved = [&](const RMemArea& area, const char* what) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(area.regionLength(i), source.regionLength(i)) << what << " " << i;
        for (int i = 0; i < 4; ++i) {
            const char* a = area.regionAddress(i);
            const char* s = source.regionAddress(i);
            EXPECT_EQ(a ? a - area.blockAddress() : -1, s ? s - source.blockAddress() : -1) << what << " " << i;
        }
        EXPECT_EQ(area.regionLength(-1), 20) << what;
    };
    using Change = void (*)(RMemArea&);
    const struct
    {
        const char* what;
        Change change;
    } cases[] = {
        {"nothing", [](RMemArea&) {}},
        {"a placed region", [](RMemArea& a) { a.place(1, 0, 3); }},
        {"a region moved", [](RMemArea& a) { a.place(2, 1, 8); }},
        {"a request", [](RMemArea& a) { a.request(3, 5); }},
        {"a release", [](RMemArea& a) { a.releaseRequest(0); }},
        {"the last request given back", [](RMemArea& a) {
             a.request(1, 4);
             a.releaseLastRequest();
         }},
        {"clear", [](RMemArea& a) { a.clear(); }},
        {"a series", [](RMemArea& a) {
             const int l[] = {1, 1, 1, 1};
             a.placeSeries(l, 4, 0);
         }},
        {"regions put back from other records", [](RMemArea& a) {
             const int64_t other[4] = {-1, -1, -1, -1};
             a.restoreRegions(other, 4, 0);
         }},
        {"a copy of another area", [](RMemArea& a) { a = RMemArea(64, 4); }},
        {"new slots", [](RMemArea& a) { a.resizeBlockArray(4); }},
        {"a new block", [](RMemArea& a) { a.resize(64, 4); }},
    };
    for (const auto& c : cases) {
        RMemArea area(64, 4);
        ASSERT_NE(area.requestWithRegions(20, saved, 4, end, 5), nullptr) << c.what;
        expectSaved(area, c.what);
        c.change(area);
        ASSERT_NE(area.requestWithRegions(20, saved, 4, end, 5), nullptr) << c.what;
        expectSaved(area, c.what);
    }
    // Records of another stamp replace the slots; stamp 0 names no records and always copies.
    int64_t moved[4];
    std::copy(std::begin(saved), std::end(saved), moved);
    moved[1] = saved[0];
    RMemArea area(64, 4);
    ASSERT_NE(area.requestWithRegions(20, saved, 4, end, 5), nullptr);
    ASSERT_NE(area.requestWithRegions(20, moved, 4, end, 6), nullptr);
    EXPECT_EQ(area.regionLength(1), 4);
    ASSERT_NE(area.requestWithRegions(20, saved, 4, end, 0), nullptr);
    EXPECT_EQ(area.regionAddress(1), nullptr);
    ASSERT_NE(area.requestWithRegions(20, moved, 4, end, 0), nullptr);
    EXPECT_EQ(area.regionLength(1), 4);
}
