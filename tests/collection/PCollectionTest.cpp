#include "collection/PCollection.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(deleted, 2);
    plain.setStationCount(5);
    EXPECT_EQ(plain.stationCount(), 0);
    EXPECT_EQ(plain.metaVarCount(), 0);
    EXPECT_EQ(plain.dataVarCount(), 0);
    EXPECT_EQ(plain.metaVar(0), nullptr);
    EXPECT_EQ(plain.metaVarID(V::METALONGITUDE), QEL::missINT32);
    EXPECT_EQ(plain.metaVarOfType(V::METALONGITUDE), nullptr);
    EXPECT_EQ(plain.primaryVar(), nullptr);
    EXPECT_EQ(plain.primaryVarIndex(), 0);
    EXPECT_EQ(plain.sampleQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(plain.stationQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(plain.dataField(), QELCollection::GeneralField);
    EXPECT_EQ(plain.dataType(), QELCollection::GeneralType);
}
} // namespace
