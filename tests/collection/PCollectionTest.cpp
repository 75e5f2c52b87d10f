/*
 * Checks three things about collection storage: without a format it refuses definitions and
 * answers lookups with empty results, raw floats become doubles if the placed region holds the
 * whole count, and value counts work at unaligned addresses. The first two use a plain PCollection
 * in memory. The third creates a real collection on disk, since a count belongs to the index of a
 * defined variable.
 */
#include "collection/PCollection.h"

#include "collection/PCF5Collection.h"
#include "collection/PStation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {
using V = QELVariable;

// Counts its destruction, so that a refused variable is seen freed.
class CountedVar : public V
{
public:
    CountedVar(int* deletedCount) : V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT), deleted(deletedCount)
    {
    }
    ~CountedVar() override { ++*deleted; }

private:
    int* deleted;
};

TEST(PCollectionTest, aStorageWithoutFormatKeepsNoDefinition)
{
    PCollection plain;
    int deleted = 0;
    EXPECT_EQ(plain.appendMetaVar(new CountedVar(&deleted)), -1);
    EXPECT_EQ(plain.appendDataVar(new CountedVar(&deleted)), -1);
    EXPECT_EQ(plain.appendMetaVar(nullptr), -1);
    // Appending hands over ownership even when it is refused, so both variables are already freed
    // here. The null pointer adds nothing to the count.
    EXPECT_EQ(deleted, 2);
    plain.setStationCount(5);
    EXPECT_EQ(plain.stationCount(), 0);
    EXPECT_EQ(plain.metaVarCount(), 0);
    EXPECT_EQ(plain.dataVarCount(), 0);
    EXPECT_EQ(plain.metaVar(0), nullptr);
    EXPECT_EQ(plain.metaVarID(V::METALONGITUDE), QEL::missINT32);
    EXPECT_EQ(plain.metaVarOfType(V::METALONGITUDE), nullptr);
    EXPECT_EQ(plain.primaryVar(), nullptr);
    // The index is 0 although there is no variable, so it cannot tell whether a primary variable
    // exists; the null pointer above can.
    EXPECT_EQ(plain.primaryVarIndex(), 0);
    EXPECT_EQ(plain.sampleQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(plain.stationQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(plain.dataField(), QELCollection::GeneralField);
    EXPECT_EQ(plain.dataType(), QELCollection::GeneralType);
}

TEST(PCollectionTest, doublesAreTakenOnlyFromARegionThatHoldsEverySample)
{
    PCollection plain;
    PStation station(nullptr, &plain);
    V var("Temperature", "degC", V::BASIC, 2, V::FLOAT);
    // The id is set by hand, because appending to this storage would be refused and would delete a
    // variable that lives on the stack.
    var.setVarID(0);
    RMemArea& raw = station.rawDataArea();
    ASSERT_NE(raw.resize(64, 1), nullptr);
    const float stored[] = {1.5f, 2.5f};
    std::memcpy(raw.blockAddress() + 56, stored, sizeof stored);
    struct
    {
        int sampleCount;
        int result;
    } cases[] = {
        {2, 0},
        // Ten samples would read 32 bytes past the region, the last 32 beyond the block.
        {10, 1},
        {3, 1},
    };
    // Two floats fill the 8 bytes from 56 to the block's end at 64. Three need 12 bytes, so one
    // sample too many is already refused.
    for (const auto& c : cases) {
        raw.place(0, 56, 8);
        PCollection::setDataRecordProperties(&station, 0, 0, 8, c.sampleCount, 0, 0);
        std::vector<double> doubles(static_cast<size_t>(c.sampleCount), -7);
        EXPECT_EQ(plain.doubleDataFromRaw(&station, &var, V::FLOAT, doubles.data()), c.result) << c.sampleCount;
        if (c.result == 0) {
            EXPECT_EQ(doubles[0], 1.5);
            EXPECT_EQ(doubles[1], 2.5);
        }
        EXPECT_NE(plain.doubleErrorDataFromRaw(&station, &var, V::FLOAT, doubles.data()), 0);
    }
}

TEST(PCollectionTest, valueCountsAreReadAndWrittenAtAnyAlignment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PCF5Collection coll(dir.path() + "/coll.qel");
    V depth("Depth", "m", V::BASIC, 1, V::FLOAT);
    V temp("Temperature", "degC", V::BASIC, 2, V::FLOAT);
    ASSERT_EQ(coll.create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                          QELQualityFlagSet::QEL),
              QEL::NoErr);
    // A record image keeps its counts at whatever offset its header ends.
    alignas(4) char image[16] = {};
    // Offsets 1 to 3 make the pointer unaligned for int32_t, so the counts have to be copied
    // bytewise. The two take 8 bytes, which at offset 3 end at 11 of 16.
    for (int offset = 0; offset < 4; ++offset) {
        auto* counts = reinterpret_cast<int32_t*>(image + offset);
        coll.setDataCount(0, -2, counts);
        coll.setDataCount(1, 123456, counts);
        EXPECT_EQ(coll.dataCount(0, counts), -2) << offset;
        EXPECT_EQ(coll.dataCount(1, counts), 123456) << offset;
        int32_t second = 0;
        std::memcpy(&second, image + offset + 4, 4);
        EXPECT_EQ(second, 123456);
        // There are two variables, so index 2 is out of range and gives -1. The stored -2 differs
        // from that and shows that a negative count survives.
        EXPECT_EQ(coll.dataCount(2, counts), -1);
    }
}
} // namespace
