/*
 * Compares box retrievals, which average one variable over the samples inside a box, with a plain
 * retrieval that goes station by station. The expected results are computed once with a map and
 * once without, then the same boxes run in the same order through RBoxRetrieval under several
 * sample limits, and through the collection's own method. The order matters because a retrieval
 * object serves many boxes in turn and may keep samples between them.
 */
#include "collops/RCollection.h"

#include "BoxStations.h"
#include "CollectionFixture.h"
#include "collops/BoxRetrievalInfo.h"
#include "collops/RBoxRetrieval.h"
#include "datawindows/RValidStatSet.h"
#include "maps/RGeographicMap.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {
using V = QELVariable;

// Gives each test its own open QELCF6 collection in a temporary directory, with the ids of the
// stations to use in valid.
class RBoxRetrievalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("Boxes.qel");
        ASSERT_EQ(
            fixture::createFromSpecs(
                path,
                {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Salinity", "", V::FLOAT, 3}},
                QELCF6),
            QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        boxfixture::appendStations(*coll, 120, valid);
    }

    // info carries the box that was asked for as well as its results, so the request can be
    // repeated from it.
    struct Expected
    {
        BoxRetrievalInfo info;
        QStringList table;
    };

    // Every box of the list for temperature, then for salinity, then for temperature again, by the
    // station-by-station retrieval.
    std::vector<Expected> stationByStation(RGeographicMap* map)
    {
        std::vector<Expected> list;
        // Going back to variable 1 after 2 shows whether samples kept for one variable are wrongly
        // served for the other.
        for (int valueVar : {1, 2, 1}) {
            for (const std::vector<double>& b : boxfixture::boxes()) {
                Expected e {BoxRetrievalInfo::ofBox(b.data(), valueVar, 0), {}};
                boxfixture::stationByStation(*coll, valid, map, e.info, 3.0, &e.table);
                list.push_back(e);
            }
        }
        return list;
    }

    // The same boxes in the same order, each result and sample table compared.
    template<typename Retrieve>
    void expectResults(const std::vector<Expected>& expected, const char* name, Retrieve retrieve)
    {
        const QString table = dir.filePath("table.dat");
        for (size_t k = 0; k < expected.size(); ++k) {
            const BoxRetrievalInfo& e = expected[k].info;
            BoxRetrievalInfo ours = e;
            // The copy already holds the expected results. Overwriting them makes a field that the
            // retrieval leaves untouched fail the comparison.
            ours.usedCount = ours.rejectedCount = -7;
            ours.meanLongitude = ours.meanLatitude = ours.meanVertical = ours.meanValue = ours.standardDeviation = 7;
            // Otherwise the table of the box before could be read in place of one that was not
            // written.
            QFile::remove(table);
            const std::string box = std::string(name) + ", box " + std::to_string(k);
            ASSERT_EQ(retrieve(ours, table), e.usedCount) << box;
            EXPECT_EQ(ours.usedCount, e.usedCount) << box;
            EXPECT_EQ(ours.rejectedCount, e.rejectedCount) << box;
            // Compared exactly, not within a tolerance, so even adding the samples in another
            // order can fail here.
            EXPECT_EQ(ours.meanLongitude, e.meanLongitude) << box;
            EXPECT_EQ(ours.meanLatitude, e.meanLatitude) << box;
            EXPECT_EQ(ours.meanVertical, e.meanVertical) << box;
            EXPECT_EQ(ours.meanValue, e.meanValue) << box;
            EXPECT_EQ(ours.standardDeviation, e.standardDeviation) << box;
            EXPECT_EQ(fixture::fileLines(table), expected[k].table) << box;
        }
    }

    // Declared before coll, so the collection is destroyed before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RValidStatSet valid;
};

// Guards the comparisons below: they would prove little if the boxes rejected nothing, were all
// filled or were mostly empty.
TEST_F(RBoxRetrievalTest, FixtureHoldsRejectionsMissingValuesAndEmptyBoxes)
{
    int rejected = 0, empty = 0, filled = 0;
    for (const std::vector<double>& b : boxfixture::boxes()) {
        BoxRetrievalInfo info = BoxRetrievalInfo::ofBox(b.data(), 1, 0);
        boxfixture::stationByStation(*coll, valid, nullptr, info, 3.0, nullptr);
        // Each comparison adds 1 or 0, so these are counts of boxes, not of samples.
        rejected += info.rejectedCount > 0;
        empty += info.usedCount == 0;
        filled += info.usedCount > 0;
    }
    EXPECT_GE(rejected, 5);
    EXPECT_GE(empty, 1);
    EXPECT_GE(filled, 40);
}

TEST_F(RBoxRetrievalTest, RetrievalsEqualReadingEveryStationAfresh)
{
    // Alone, and one after another in one run whatever is kept between the boxes, also when the limit
    // makes the run forget after every box or on the way.
    RGeographicMap centred(-180.0, 180.0, -90.0, 90.0);
    const std::vector<Expected> withMap = stationByStation(&centred), withoutMap = stationByStation(nullptr);
    std::vector<int> ids(valid.stationIds.begin(), valid.stationIds.end());
    std::sort(ids.begin(), ids.end());
    // A limit of 0 or 600 must change only what is kept, not the results; every case is held
    // against the same expected lists.
    const struct
    {
        const char* name;
        int limit;
        RGeographicMap* map;
        bool readAhead;
    } cases[] = {
        {"all kept", RBoxRetrieval::dfltSampleLimit, &centred, false},
        {"all kept, without a map", RBoxRetrieval::dfltSampleLimit, nullptr, false},
        {"forgotten now and then", 600, &centred, false},
        {"forgotten at every box", 0, &centred, false},
        {"read ahead", RBoxRetrieval::dfltSampleLimit, &centred, true},
        {"too many to read ahead", 600, &centred, true},
    };
    for (const auto& c : cases) {
        // A new object for each case, so nothing kept under one limit reaches the next.
        RBoxRetrieval retrieval(coll.get(), c.limit);
        // No variable has the id -1, so the first box reads ahead. The change to variable 2 and
        // the one back to 1 do so again, three times in a run.
        int valueVar = -1;
        expectResults(c.map ? withMap : withoutMap, c.name, [&](BoxRetrievalInfo& info, const QString& table) {
            // At the start of each variable, as a run of boxes reads ahead.
            if (c.readAhead && info.valueVarId != valueVar)
                retrieval.readAhead(ids, 25 * static_cast<int64_t>(ids.size()), info.verticalVarId, info.valueVarId);
            // Set after the check, so the remaining boxes of the same variable do not read ahead
            // again.
            valueVar = info.valueVarId;
            return retrieval.retrieve(&valid, c.map, &info, 3.0, table);
        });
    }
    expectResults(withMap, "alone", [&](BoxRetrievalInfo& info, const QString& table) {
        return coll->boxRetrieval(&valid, &centred, &info, 3.0, table);
    });
}

// One id lies past the last station and one below zero. The first is put in the middle of the
// list, so the stations after it must still be counted.
TEST_F(RBoxRetrievalTest, StationsThatCannotBeReadAddNothing)
{
    RValidStatSet withBadIds = valid;
    withBadIds.stationIds.insert(3, coll->stationCount() + 5);
    withBadIds.stationIds.append(-1);
    RBoxRetrieval retrieval(coll.get());
    for (const std::vector<double>& b : boxfixture::boxes()) {
        BoxRetrievalInfo expected = BoxRetrievalInfo::ofBox(b.data(), 1, 0);
        BoxRetrievalInfo ours = expected;
        // The reference uses the list without the bad ids.
        boxfixture::stationByStation(*coll, valid, nullptr, expected, 3.0, nullptr);
        EXPECT_EQ(retrieval.retrieve(&withBadIds, nullptr, &ours, 3.0, QString()), expected.usedCount);
        EXPECT_EQ(ours.meanValue, expected.meanValue);
        EXPECT_EQ(ours.rejectedCount, expected.rejectedCount);
    }
}

} // namespace
