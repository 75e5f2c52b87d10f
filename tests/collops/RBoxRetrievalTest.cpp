#include "collops/RCollection.h"

#include "BoxStations.h"
#include "CollectionFixture.h"
#include "collops/BoxRetrievalInfo.h"
#include "datawindows/RValidStatSet.h"
#include "maps/RGeographicMap.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {
using V = QELVariable;

class RBoxRetrievalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("Boxes.qel");
        ASSERT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::FLOAT, 1},
                                            {"Temperature", "degC", V::FLOAT, 3},
                                            {"Salinity", "", V::FLOAT, 3}},
                                           QELCF6),
                  QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        boxfixture::appendStations(*coll, 120, valid);
    }

    // Every box of the list for temperature, then for salinity, then for temperature again, each result
    // and sample table compared with the station-by-station retrieval's.
    template<typename Retrieve>
    void expectStationByStationResults(const char* name, RGeographicMap* map, Retrieve retrieve)
    {
        const QString table = dir.filePath("table.dat");
        int index = 0;
        for (int valueVar : {1, 2, 1}) {
            for (const std::vector<double>& b : boxfixture::boxes()) {
                BoxRetrievalInfo expected = BoxRetrievalInfo::ofBox(b.data(), valueVar, 0);
                BoxRetrievalInfo ours = expected;
                QStringList expectedTable;
                const int used = boxfixture::stationByStation(*coll, valid, map, expected, 3.0, &expectedTable);
                QFile::remove(table);
                const std::string box = std::string(name) + ", box " + std::to_string(index++);
                ASSERT_EQ(retrieve(ours, table), used) << box;
                EXPECT_EQ(ours.usedCount, expected.usedCount) << box;
                EXPECT_EQ(ours.rejectedCount, expected.rejectedCount) << box;
                EXPECT_EQ(ours.meanLongitude, expected.meanLongitude) << box;
                EXPECT_EQ(ours.meanLatitude, expected.meanLatitude) << box;
                EXPECT_EQ(ours.meanVertical, expected.meanVertical) << box;
                EXPECT_EQ(ours.meanValue, expected.meanValue) << box;
                EXPECT_EQ(ours.standardDeviation, expected.standardDeviation) << box;
                EXPECT_EQ(fixture::fileLines(table), expectedTable) << box;
            }
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RValidStatSet valid;
};

TEST_F(RBoxRetrievalTest, FixtureHoldsRejectionsMissingValuesAndEmptyBoxes)
{
    int rejected = 0, empty = 0, filled = 0;
    for (const std::vector<double>& b : boxfixture::boxes()) {
        BoxRetrievalInfo info = BoxRetrievalInfo::ofBox(b.data(), 1, 0);
        boxfixture::stationByStation(*coll, valid, nullptr, info, 3.0, nullptr);
        rejected += info.rejectedCount > 0;
        empty += info.usedCount == 0;
        filled += info.usedCount > 0;
    }
    EXPECT_GE(rejected, 5);
    EXPECT_GE(empty, 1);
    EXPECT_GE(filled, 40);
}

TEST_F(RBoxRetrievalTest, EachRetrievalEqualsReadingEveryStationAfresh)
{
    RGeographicMap centred(-180.0, 180.0, -90.0, 90.0);
    const struct
    {
        const char* name;
        RGeographicMap* map;
    } maps[] = {{"without a map", nullptr}, {"with a map of -180 to 180", &centred}};
    for (const auto& m : maps)
        expectStationByStationResults(m.name, m.map, [&](BoxRetrievalInfo& info, const QString& table) {
            return coll->boxRetrieval(&valid, m.map, &info, 3.0, table);
        });
}

} // namespace
