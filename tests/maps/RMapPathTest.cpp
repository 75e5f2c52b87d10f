#include "drawing/RWindow.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapPath.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
struct Piece
{
    std::vector<QPointF> points;
    std::vector<int> starts;
    std::vector<int> counts;
};

std::vector<Piece> piecesOf(const RMapPath& path)
{
    std::vector<Piece> pieces;
    for (const RSegmentedPolygon* p : path.pieces())
        pieces.push_back({std::vector<QPointF>(p->points.begin(), p->points.end()), p->segmentStarts, p->segmentCounts});
    return pieces;
}

struct MapWindow
{
    MapWindow(double west, double east, double south, double north)
        : device(1188, 840, QImage::Format_ARGB32), map(west, east, south, north),
          window(std::make_unique<RWindow>(nullptr, &map, 20, 2, 10, 3, &device))
    {
    }
    QImage device;
    RGeographicMap map;
    std::unique_ptr<RWindow> window;
};
} // namespace

TEST(MapPath, PathsAreCutAtTheSeam)
{
    struct
    {
        const char* name;
        std::vector<double> lons;
        std::vector<double> lats;
        int strokeCount;
        std::vector<Piece> pieces;
    } cases[] = {
        {"east of the seam", {10, 50, 30}, {0, 5, 10}, -1, {{{{10, 0}, {50, 5}, {30, 10}}, {0}, {3}}}},
        {"west of the seam", {-50, -10, -30}, {0, 5, 10}, -1, {{{{310, 0}, {350, 5}, {330, 10}}, {0}, {3}}}},
        {"one crossing",
         {350, 10},
         {0, 10},
         -1,
         {{{{350, 0}, {360, 5}}, {0}, {2}}, {{{0, 5}, {10, 10}}, {0}, {2}}}},
        {"three strokes of five",
         {10, 20, 30, 40, 50},
         {0, 1, 2, 3, 4},
         3,
         {{{{10, 0}, {20, 1}, {30, 2}, {40, 3}, {50, 4}}, {0}, {3}}}},
        // A ring around the north pole, closed along the seam and over the pole without strokes.
        {"polar ring",
         {20, 100, 180, 260, 340, 20},
         {70, 70, 70, 70, 70, 70},
         -1,
         {{{{360, 70}, {20, 70}, {20, 70}, {100, 70}, {180, 70}, {260, 70}, {340, 70}, {0, 70}, {0, 90}, {360, 90},
            {360, 70}},
           {0},
           {8}}}},
        // A jump of exactly 300 degrees is no crossing.
        {"no crossing at 300", {30, 330, 30}, {60, 60, 60}, -1, {{{{30, 60}, {330, 60}, {30, 60}}, {0}, {3}}}},
        // Out and back: each piece is joined along the seam where it comes back to it, and closed
        // along it when it starts and ends on the same seam longitude.
        {"out and back",
         {350, 10, 350},
         {0, 1, 2},
         -1,
         {{{{350, 0}, {360, 0.5}, {360, 1}, {360, 1.5}, {350, 2}}, {0, 3}, {2, 2}},
          {{{0, 0.5}, {10, 1}, {0, 1.5}, {0, 1}, {0, 0.5}}, {0}, {3}}}},
        {"no positions", {}, {}, -1, {{{}, {}, {}}}},
        {"one position", {5}, {6}, -1, {{{{5, 6}}, {}, {}}}},
    };
    for (auto& c : cases) {
        RMapPath path;
        const int added = path.appendPoly(c.lons.data(), c.lats.data(), int(c.lons.size()), c.strokeCount);
        EXPECT_EQ(added, int(c.pieces.size())) << c.name;
        const std::vector<Piece> pieces = piecesOf(path);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (size_t k = 0; k < pieces.size(); ++k) {
            ASSERT_EQ(pieces[k].points.size(), c.pieces[k].points.size()) << c.name << k;
            for (size_t p = 0; p < pieces[k].points.size(); ++p) {
                EXPECT_NEAR(pieces[k].points[p].x(), c.pieces[k].points[p].x(), 1e-9) << c.name << k << p;
                EXPECT_NEAR(pieces[k].points[p].y(), c.pieces[k].points[p].y(), 1e-9) << c.name << k << p;
            }
            EXPECT_EQ(pieces[k].starts, c.pieces[k].starts) << c.name << k;
            EXPECT_EQ(pieces[k].counts, c.pieces[k].counts) << c.name << k;
        }
    }
}

TEST(MapPath, SeamNodesRunInSteps)
{
    // Wider than 2 degrees, the seam is walked in steps of one degree.
    double lons[] = {350, 10, 350};
    double lats[] = {0, 10, 20};
    RMapPath path(lons, lats, 3, -1);
    ASSERT_EQ(path.pieces().size(), 2u);
    const QPolygonF& a = path.pieces()[0]->points;
    ASSERT_EQ(a.size(), 14);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(a[2 + k], QPointF(360, 6 + k));
    const QPolygonF& b = path.pieces()[1]->points;
    ASSERT_EQ(b.size(), 14);
    EXPECT_EQ(b[3], QPointF(0, 14));
    EXPECT_EQ(b[12], QPointF(0, 5));
    EXPECT_EQ(b[13], QPointF(0, 5));
    EXPECT_EQ(path.pieces()[1]->segmentCounts, std::vector<int>{3});
}

TEST(MapPath, ExactZerosLeaveTheCallersArrayAndRectanglesCloseStroked)
{
    double lons[] = {0, 10, 0};
    double lats[] = {0, 5, 10};
    RMapPath path(lons, lats, 3, -1);
    for (double lon : lons)
        EXPECT_NE(lon, 0);
    EXPECT_EQ(path.pieces().size(), 1u);
    path.clear();
    EXPECT_TRUE(path.pieces().empty());

    RMapPath rect(10, 20, -5, 5);
    ASSERT_EQ(rect.pieces().size(), 1u);
    EXPECT_EQ(rect.pieces()[0]->points,
              QPolygonF(QVector<QPointF>{{10, -5}, {20, -5}, {20, 5}, {10, 5}, {10, -5}}));
    EXPECT_FALSE(rect.pieces()[0]->hasNonStrokeSegments());
    rect.appendLine(-30, 0, -20, 1);
    ASSERT_EQ(rect.pieces().size(), 2u);
    EXPECT_EQ(rect.pieces()[1]->points.first(), QPointF(330, 0));
}

TEST(MapPath, PixelPolygonsWithTheWesternCopyAndTheClipRule)
{
    struct
    {
        const char* name;
        double west, east, south, north;
        std::vector<double> lons;
        std::vector<double> lats;
        bool clip;
        std::vector<double> firstLons;
    } cases[] = {
        {"western copy", -180, 180, -90, 90, {345, 355, 355, 345, 345}, {-5, -5, 5, 5, -5}, false, {-15}},
        {"as stored", 0, 360, -90, 90, {345, 355, 355, 345, 345}, {-5, -5, 5, 5, -5}, false, {345}},
        {"around the window, kept", 100, 120, -10, 10, {90, 130, 130, 90, 90}, {-20, -20, 20, 20, -20}, false, {90}},
        {"around the window, clipped", 100, 120, -10, 10, {90, 130, 130, 90, 90}, {-20, -20, 20, 20, -20}, true, {}},
        {"inside, clipped", 100, 120, -10, 10, {105, 110, 110, 105}, {0, 0, 5, 5}, true, {105}},
        {"off the map", 100, 120, -10, 10, {10, 20}, {0, 5}, false, {}},
    };
    for (auto& c : cases) {
        MapWindow f(c.west, c.east, c.south, c.north);
        RMapPath path(c.lons.data(), c.lats.data(), int(c.lons.size()), -1);
        const QList<QPolygon> pixels = path.pixPolygons(f.window.get(), c.clip);
        ASSERT_EQ(pixels.size(), int(c.firstLons.size())) << c.name;
        for (int k = 0; k < pixels.size(); ++k) {
            EXPECT_EQ(pixels[k].size(), int(c.lons.size())) << c.name;
            EXPECT_EQ(pixels[k].first(), f.window->pixelPoint(c.firstLons[size_t(k)], c.lats[0])) << c.name;
        }
    }
    // Far points are clamped to the pixel range.
    MapWindow f(100, 101, 0, 1);
    double lons[] = {100.5, 359, 359};
    double lats[] = {0.5, 80, -80};
    RMapPath far(lons, lats, 3, -1);
    for (const QPolygon& p : far.pixPolygons(f.window.get(), false)) {
        for (const QPoint& q : p) {
            EXPECT_LE(std::abs(q.x()), 10000);
            EXPECT_LE(std::abs(q.y()), 10000);
        }
    }
    // A window without a geographic map gives nothing.
    RWindow plain(nullptr, 0, 10, 10, 2, 0, 5, 5, 3, &f.device);
    EXPECT_TRUE(far.pixPolygons(&plain, false).isEmpty());
}
