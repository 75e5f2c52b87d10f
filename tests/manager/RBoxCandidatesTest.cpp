/*
 * Compares the station ids RBoxCandidates finds for a longitude-latitude box with those of a plain
 * scan over the valid stations. One collection of 150 stations serves the whole test: fixed boxes
 * with awkward values come first, then 300 random ones, some of whose results are pooled to
 * predict the answer for many boxes at once. The last part drops the inventory and builds a second
 * candidates object, which has to fall back to the whole valid list.
 */
#include "manager/RBoxCandidates.h"

#include "collection/RCollectionInventory.h"
#include "collops/BoxStations.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {
using V = QELVariable;

// The valid stations whose inventory position lies within a thousandth of a degree of the box, in list order.
QVector<int> nearTheBox(RCollection& coll, const RValidStatSet& valid, double lon, double lat, double lonWidth,
                        double latWidth)
{
    const RCollectionInventory* inventory = coll.collectionInventory();
    // A negative width counts by its size, so the box of -2 by -2 below must give the stations of
    // the one of 2 by 2.
    lonWidth = std::fabs(lonWidth);
    latWidth = std::fabs(latWidth);
    const double margin = 1e-3;
    QVector<int> ids;
    // Every station is placed; a box without finite edges holds none.
    if (!std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(lonWidth) || !std::isfinite(latWidth))
        return ids;
    for (int i = 0; i < valid.size(); ++i) {
        const int id = valid.stationId(i);
        const double sLon = inventory->longitude(id), sLat = inventory->latitude(id);
        // The margin widens the box on each side: around latitude 42 with a height of 1, stations
        // up to 0.501 degrees away still count.
        if (std::fabs(sLat - lat) > latWidth / 2 + margin)
            continue;
        // Degrees east of the box's western edge, 0 to 360.
        const double east = std::fmod(std::fmod(sLon - (lon - lonWidth / 2 - margin), 360.0) + 360.0, 360.0);
        // With centre 359.5 and width 1 the edge lies at 358.999; a station at -0.2 is -359.199
        // from it, which wraps to 0.801 and is within 1.002. A box that spans the full circle
        // takes every longitude.
        if (lonWidth + 2 * margin >= 360 || east <= lonWidth + 2 * margin)
            ids.append(id);
    }
    return ids;
}

TEST(RBoxCandidates, StationsNearTheBoxInListOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.qel");
    ASSERT_EQ(
        fixture::createFromSpecs(path, {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}}, QELCF6),
        QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RValidStatSet valid;
    boxfixture::appendStations(coll, 150, valid);
    ASSERT_GT(coll.loadCollectionInventory(true, false), 0);
    // Not in id order, and not every station.
    std::reverse(valid.stationIds.begin(), valid.stationIds.end());
    // The five stations taken out stay in the inventory, so a search that ignored the valid list
    // would return them.
    valid.stationIds.remove(10, 5);
    RBoxCandidates candidates(&coll, &valid);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double lon, lat, lonWidth, latWidth;
    } boxes[] = {
        {0.5, 42, 1, 1},   {-0.5, 42, 1, 1},   {359.5, 42, 1, 1},  {0, 42, 2, 2},         {0, 42, -2, -2},
        {3.25, 42, 0, 0},  {180, 0, 360, 180}, {0, 42, 400, 1},    {100, 0, 1, 1},        {0, 42, 0.002, 0.002},
        {720.5, 42, 1, 1}, {-359.5, 42, 1, 1}, {1, 41.5, 1e-9, 0}, {nan, 42, 1, 1},       {0, nan, 1, 1},
        {0, 42, nan, 1},   {0, 90, 4, 100},    {352, 40, 2, 2},    {8, 44, 1e300, 1e300},
    };
    for (const auto& b : boxes)
        EXPECT_EQ(candidates.inside(b.lon, b.lat, b.lonWidth, b.latWidth).stationIds,
                  nearTheBox(coll, valid, b.lon, b.lat, b.lonWidth, b.latWidth))
            << b.lon << " " << b.lat << " " << b.lonWidth << " " << b.latWidth;

    // The fixed seed repeats the same boxes on each run, so a failure can be reproduced.
    std::mt19937 next(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<double, 6>> some;
    QVector<int> nearSome;
    for (int k = 0; k < 300; ++k) {
        // Around the stations, in either convention.
        const double lon = -12 + 24 * unit(next) + (k % 3 == 0 ? 360 : 0), lat = 38 + 8 * unit(next);
        const double lonWidth = 3 * unit(next), latWidth = 3 * unit(next);
        const QVector<int> near = nearTheBox(coll, valid, lon, lat, lonWidth, latWidth);
        ASSERT_EQ(candidates.inside(lon, lat, lonWidth, latWidth).stationIds, near)
            << lon << " " << lat << " " << lonWidth << " " << latWidth;
        // Every tenth box is kept if it holds stations. The 100 and 50 at index 2 and 5 play no
        // part in the expected ids.
        if (k % 10 == 0 && !near.isEmpty()) {
            some.push_back({lon, lat, 100, lonWidth, latWidth, 50});
            nearSome += near;
        }
    }

    // Of some boxes together: each station once, by id.
    std::sort(nearSome.begin(), nearSome.end());
    // unique drops only neighbouring repeats, hence the sort before it.
    nearSome.erase(std::unique(nearSome.begin(), nearSome.end()), nearSome.end());
    ASSERT_GT(nearSome.size(), 10);
    // Neither a count nor the -1 for unknown, so a call that left it unset would show.
    int64_t samples = -7;
    EXPECT_EQ(candidates.insideAny(some, &samples), std::vector<int>(nearSome.begin(), nearSome.end()));
    EXPECT_EQ(samples, coll.collectionInventory()->sampleCount(nearSome.size(), nearSome.constData()));
    EXPECT_TRUE(candidates.insideAny({}, &samples).empty());
    EXPECT_EQ(samples, 0);

    // Without an inventory every valid station, by id, of an unknown count of samples.
    coll.invalidateCollectionInventory();
    RBoxCandidates unindexed(&coll, &valid);
    QVector<int> all = valid.stationIds;
    std::sort(all.begin(), all.end());
    EXPECT_EQ(unindexed.insideAny(some, &samples), std::vector<int>(all.begin(), all.end()));
    EXPECT_EQ(samples, -1);
    // A single box keeps the order of the valid list here too, while insideAny sorts by id.
    EXPECT_EQ(unindexed.inside(0, 42, 1, 1).stationIds, valid.stationIds);
}

} // namespace
