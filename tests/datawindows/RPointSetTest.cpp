#include "datawindows/RDataPointSet.h"
#include "datawindows/RPointSet.h"

#include <gtest/gtest.h>

#include <QPoint>

#include <random>

namespace {

RPointSet pointsAt(const QVector<QPoint>& points)
{
    RPointSet set(points.size());
    for (int i = 0; i < points.size(); ++i) {
        set.px[i] = static_cast<qint16>(points[i].x());
        set.py[i] = static_cast<qint16>(points[i].y());
    }
    return set;
}

// The owner found by scanning from the end, as the look-ups must answer.
int scanStation(const QVector<int>& firstPoint, int point)
{
    for (int s = firstPoint.size() - 1; s >= 0; --s)
        if (firstPoint[s] != -1 && firstPoint[s] <= point)
            return s;
    return -1;
}

} // namespace

TEST(RPointSet, NearestPointWithTiesToTheHighestIndex)
{
    const int none = RPointSet::noPosition;
    const RPointSet set = pointsAt({{10, 10}, {50, 50}, {10, 10}, {none, none}, {30, 12}});
    const struct
    {
        int x, y;
        int nearest;
        QVector<int> all;
    } cases[] = {
        {10, 10, 2, {0, 2}},   // two points at the same pixel
        {11, 11, 2, {0, 2}},   // nearest to both equally
        {49, 52, 1, {1}},      // a single nearest point
        {20, 11, 4, {4}},      // three points at the same distance: the highest index wins
        {6010, 10, -1, {}},    // 6000 pixels from every point
        {-4989, 10, 2, {0, 2}}, // 4999 pixels still count
        {-4990, 10, -1, {}},   // 5000 pixels on one axis are skipped
        {4000, 4000, 1, {1}},  // the point without a position is never chosen
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set.nearestID(c.x, c.y), c.nearest) << c.x << "," << c.y;
        EXPECT_EQ(set.nearestIDs(c.x, c.y), c.all) << c.x << "," << c.y;
    }
    EXPECT_EQ(RPointSet().nearestID(0, 0), -1);
    EXPECT_TRUE(RPointSet().nearestIDs(0, 0).isEmpty());
}

TEST(RDataPointSet, StationsOfPointsAndTheirSampleCounts)
{
    // A surface set: stations with first points 0, -1, 1 over five points.
    RDataPointSet surface(nullptr, 5, 3);
    surface.resize(5, 3);
    surface.firstPoint = {0, -1, 1};
    surface.validIndex = {4, 7, 9};
    const struct
    {
        int station;
        int samples;
    } counts[] = {{0, 1}, {1, 0}, {2, 4}, {3, 0}, {-1, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(surface.sampleCount(c.station), c.samples) << c.station;

    const struct
    {
        int point;
        int station, offset, valid;
    } owners[] = {{0, 0, 0, 4}, {1, 2, 1, 9}, {4, 2, 1, 9}, {-1, -1, -1, -1}};
    for (const auto& o : owners) {
        EXPECT_EQ(surface.stationIndex(o.point), o.station) << o.point;
        EXPECT_EQ(surface.offSet(o.point), o.offset) << o.point;
        EXPECT_EQ(surface.valID(o.point), o.valid) << o.point;
    }
    EXPECT_EQ(RDataPointSet().valID(0), -1);
}

TEST(RDataPointSet, BisectionAgreesWithTheScanFromTheEnd)
{
    std::mt19937 random(33);
    for (int round = 0; round < 300; ++round) {
        const int stations = static_cast<int>(random() % 12);
        RDataPointSet set;
        int next = 0;
        for (int s = 0; s < stations; ++s) {
            const unsigned kind = random() % 4;
            if (kind == 0) {
                set.firstPoint.append(-1); // no points
                set.validIndex.append(s);
                continue;
            }
            set.firstPoint.append(next);
            set.validIndex.append(100 + s);
            next += static_cast<int>(kind == 1 ? 0 : random() % 4); // some share a first point
        }
        const int points = next + 2;
        set.resize(points, stations);
        for (int p = -2; p <= points; ++p) {
            const int expected = scanStation(set.firstPoint, p);
            ASSERT_EQ(set.stationIndex(p), expected) << round << " " << p;
            ASSERT_EQ(set.valID(p), expected < 0 ? -1 : set.validIndex[expected]) << round << " " << p;
            ASSERT_EQ(set.offSet(p), expected < 0 ? -1 : set.firstPoint[expected]) << round << " " << p;
        }
    }
}
