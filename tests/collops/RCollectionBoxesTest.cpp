/*
 * Checks box retrieval against means, deviations and weights worked out by hand, and the data
 * availability against percentages that can be counted from the input. Stations are appended with
 * the common fixture, moved to the position a test needs and listed in valid; a request is then
 * built with box() and handed to the collection, which writes the results into the same object.
 * The weight of a sample falls with its distance from the box centre, and values too far off are
 * rejected by a factor given with the call.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collops/BoxRetrievalInfo.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "util/Calendar.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {
using V = QELVariable;
using fixture::VarSpec;
constexpr double miss = -1e10;
constexpr double large = 1e10;

// The positions are used as ids: 0 is the vertical variable and 1 the default value variable in
// box().
const QList<VarSpec> vars = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}};

class RCollectionBoxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("Boxes.qel");
        ASSERT_EQ(fixture::createCf5(path, vars), QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
    }

    // The fixture stores every station at one fixed position, so the station is appended first,
    // then read back, moved and written again under its own id. The number of depths sets the
    // sample count, so values should have the same length.
    void addStation(double lon, double lat, const std::vector<double>& depths, const std::vector<double>& values)
    {
        RStation st(coll.get(), 100);
        ASSERT_EQ(fixture::appendStation(*coll, st, "C1", {depths, values}, static_cast<int>(depths.size())),
                  QEL::NoErr);
        const int id = coll->stationCount() - 1;
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        st.setMetaValue(V::METALONGITUDE, lon, '0');
        st.setMetaValue(V::METALATITUDE, lat, '0');
        ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
        valid.append(id);
    }

    // Widths are full widths: a vertical centre of 50 with a width of 100 covers 0 to 100.
    static BoxRetrievalInfo box(double lon, double lat, double vertical, double widthLon, double widthLat,
                                double widthVertical, int valueVar = 1)
    {
        BoxRetrievalInfo info;
        info.valueVarId = valueVar;
        info.verticalVarId = 0;
        info.centreLongitude = lon;
        info.centreLatitude = lat;
        info.centreVertical = vertical;
        info.widthLongitude = widthLon;
        info.widthLatitude = widthLat;
        info.widthVertical = widthVertical;
        return info;
    }

    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RValidStatSet valid;
};

TEST_F(RCollectionBoxesTest, WeightedMeansWithRejectionOfHighValues)
{
    // Both samples lie 10 from the centre at 50 and so weigh the same. The mean is 5 and the
    // deviation sqrt((25 + 25) / 1) = sqrt(50).
    addStation(355, 45.5, {40, 60}, {0, 10});
    addStation(100, 10, {30}, {3.5});
    // The box centred at 55 with a height of 90 reaches from 10 to 100, so all ten samples are
    // inside, the first and last on its faces. Without the value 100 nine ones remain and the mean
    // is 1.
    addStation(150, 20, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 100});

    // The results follow the request and the factor. A vertical of -1 means that the mean depth is
    // not checked. The deviation is expected as 1e10 for a single sample and for the nine equal
    // values, but as 0 when nothing was used.
    struct
    {
        const char* name;
        BoxRetrievalInfo info;
        double factor;
        int used;
        int rejected;
        double lon, lat, vertical, value, sd;
    } cases[] = {
        // West of the box at -10: the station stored at 355 lies at -5.
        {"two samples of equal weight", box(0, 45.5, 50, 20, 2, 100), 3, 2, 0, -5, 45.5, 50, 5, std::sqrt(50.0)},
        {"one sample", box(100, 10, 30, 2, 2, 100), 3, 1, 0, 100, 10, 30, 3.5, large},
        {"the high value rejected", box(150, 20, 55, 2, 2, 90), 2, 9, 1, 150, 20, -1, 1, large},
        {"nothing inside", box(200, -50, 50, 2, 2, 100), 3, 0, 0, miss, miss, miss, miss, 0},
        {"unknown variable", box(100, 10, 30, 2, 2, 100, 7), 3, 0, 0, miss, miss, miss, miss, 0},
    };
    // Taken by reference and not const, because the retrieval writes its results into c.info.
    for (auto& c : cases) {
        EXPECT_EQ(coll->boxRetrieval(&valid, nullptr, &c.info, c.factor, QString()), c.used) << c.name;
        EXPECT_EQ(c.info.usedCount, c.used) << c.name;
        EXPECT_EQ(c.info.rejectedCount, c.rejected) << c.name;
        EXPECT_NEAR(c.info.meanLongitude, c.lon, 1e-9) << c.name;
        EXPECT_NEAR(c.info.meanLatitude, c.lat, 1e-9) << c.name;
        if (c.vertical != -1) {
            EXPECT_NEAR(c.info.meanVertical, c.vertical, 1e-9) << c.name;
        }
        EXPECT_NEAR(c.info.meanValue, c.value, 1e-9) << c.name;
        EXPECT_NEAR(c.info.standardDeviation, c.sd, 1e-9) << c.name;
    }
    // Works on the result left in the first case by the loop, as a check that does not go through
    // the formula used in the table.
    EXPECT_NEAR(cases[0].info.standardDeviation, 7.07, 0.005);
}

// The box covers depths 30 to 90 around 60. A sample at 45 is half way to the face, with weight
// exp(-0.5 * 0.5) = exp(-0.25); samples at 30 and 90 are on the faces and get exp(-1).
TEST_F(RCollectionBoxesTest, SampleTableListsEverySampleInsideWithItsWeight)
{
    // On the bottom face and central across: weight exp(-1); the high one is rejected.
    addStation(100, 10, {30, 45, 90}, {3.5, 4.4, 99});
    addStation(100, 10, {45}, {3.5});
    addStation(100, 10, {45}, {3.5});
    addStation(100, 10, {45}, {4});
    RStation st(coll.get(), 10);
    // The fixture gives all stations the same date and time, so the time of station 0 fits every
    // row.
    ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
    const double year = st.metaValue(V::METATIME);
    const QString table = dir.filePath("box.txt");

    BoxRetrievalInfo info = box(100, 10, 60, 2, 2, 60);
    // Six samples are inside; 99 is rejected, which leaves five. It still gets its row, with 0 in
    // the last column.
    EXPECT_EQ(coll->boxRetrieval(&valid, nullptr, &info, 1.5, table), 5);
    EXPECT_EQ(info.rejectedCount, 1);
    // %g keeps six significant digits, so exp(-1) is written as 0.367879. The numbering runs on
    // across stations.
    auto row = [&](int n, double depth, double value, double weight, int used) {
        return QString::asprintf("%d\t100\t10\t%g\t%g\t%d\t%g\t%g\t%d", n, depth, year, getDayOfYear(year), value,
                                 weight, used);
    };
    const double mid = std::exp(-0.25);
    const QStringList expected
        = {"Sample ID\tLongitude\tLatitude\tDepth\tTime [yrs]\tDay-of-Year\tValue\tWeight\tused?",
           row(1, 30, 3.5, std::exp(-1.0), 1),
           row(2, 45, 4.4, mid, 1),
           row(3, 90, 99, std::exp(-1.0), 0),
           row(4, 45, 3.5, mid, 1),
           row(5, 45, 3.5, mid, 1),
           row(6, 45, 4, mid, 1)};
    EXPECT_EQ(fixture::fileLines(table), expected);
    // Pins the text of one row literally, since the expected rows come from the same format
    // string.
    EXPECT_TRUE(row(1, 30, 3.5, std::exp(-1.0), 1).endsWith("\t3.5\t0.367879\t1"));

    // A table that cannot be made changes nothing else.
    BoxRetrievalInfo again = box(100, 10, 60, 2, 2, 60);
    // The folder does not exist, so the table file cannot be created.
    EXPECT_EQ(coll->boxRetrieval(&valid, nullptr, &again, 1.5, dir.filePath("no/such/dir/box.txt")), 5);
    EXPECT_EQ(again.meanValue, info.meanValue);
}

// Depth is present in all 6 samples, temperature in 1 of 4 for C1 and 2 of 2 for C2. This gives 3
// of 6 = 50 % for the collection, 100 % for the set holding only station 1, and 25 % for station
// 0.
TEST_F(RCollectionBoxesTest, AvailabilityPerCollectionSetCruiseAndStation)
{
    RStation st(coll.get(), 100);
    ASSERT_EQ(fixture::appendStation(*coll, st, "C1", {{10, 20, 30, 40}, {1, miss, miss, miss}}, 4), QEL::NoErr);
    ASSERT_EQ(fixture::appendStation(*coll, st, "C2", {{10, 20}, {1, 2}}, 2), QEL::NoErr);
    // Filled beforehand to show that the call replaces the lists and does not append to them.
    QStringList lists[4] = {{"old"}, {"old"}, {"old"}, {"old"}};
    int ids[] = {1};

    // An inventory that is not loaded gives nothing at all.
    coll->invalidateCollectionInventory();
    coll->getDataAvailability(lists[0], lists[1], lists[2], lists[3], ids, 1);
    for (const QStringList& list : lists)
        EXPECT_TRUE(list.isEmpty());

    // Before any station is read the cruise and station columns have no source.
    ASSERT_GT(coll->loadCollectionInventory(true, false), 0);
    coll->getDataAvailability(lists[0], lists[1], lists[2], lists[3], ids, 1);
    EXPECT_EQ(lists[0], QStringList({"100", "50"}));
    EXPECT_EQ(lists[1], QStringList({"100", "100"}));
    EXPECT_EQ(lists[2], QStringList({"-", "-"}));

    // The collection's own station object supplies the current cruise and station. C1 has just
    // this one station, so both columns show the same numbers.
    ASSERT_EQ(coll->station()->readData(0), QEL::NoErr);
    coll->getDataAvailability(lists[0], lists[1], lists[2], lists[3], ids, 1);
    EXPECT_EQ(lists[2], QStringList({"100", "25"}));
    EXPECT_EQ(lists[3], QStringList({"100", "25"}));
}
} // namespace
