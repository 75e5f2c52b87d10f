/*
 * Checks how an RField is built, copied, packed, gridded and searched, together with the free
 * functions transformCoord and setupAxisGrid. A typical test fills a small field through fieldOf,
 * calls setupGrid, which places nodes and scale lengths, computes scaled coordinates and sorts the
 * points into tiles, and then reads the public arrays or asks findClosePoint or estimateValue.
 * Where the node positions themselves matter, a test calls allocateGrid and writes the nodes by
 * hand. Expected numbers are small enough to work out on paper. Scale lengths are passed to
 * setupGrid as percentages of the axis range.
 */
#include "datawindows/RField.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

struct Point
{
    double x, y, z;
};

// Builds a field whose capacity equals the number of points. The error and arrow values encode
// their origin as 10 * point + array, so arrowV of point 2 is 23 and a value that moved to the
// wrong point or array shows up at once. No yErr array is requested, so it must not be written
// here.
std::unique_ptr<RField> fieldOf(const std::vector<Point>& points, bool withErrors = false)
{
    auto field = std::make_unique<RField>(static_cast<int>(points.size()), "X", "Y", "Z", withErrors, false,
                                          withErrors, withErrors);
    for (size_t i = 0; i < points.size(); ++i) {
        field->xData[i] = points[i].x;
        field->yData[i] = points[i].y;
        field->zData[i] = points[i].z;
        if (withErrors) {
            field->xErr[i] = static_cast<float>(10 * i);
            field->zErr[i] = static_cast<float>(10 * i + 1);
            field->arrowU[i] = static_cast<float>(10 * i + 2);
            field->arrowV[i] = static_cast<float>(10 * i + 3);
        }
    }
    // The constructor leaves pointCount at 0 whatever the capacity, so without this line the field
    // would count as empty and setupGrid would return 0.
    field->pointCount = static_cast<int>(points.size());
    return field;
}

// 1000 values over 0..100 of density 1 + 0.8 cos(pi v / 100): crowded towards 0, sparse towards 100.
std::vector<double> clusteredValues()
{
    // Inverts the cumulative distribution u + 0.8 sin(pi u) / pi by bisection at 1000 evenly
    // spaced levels. The density never drops below 0.2, so the distribution rises strictly and
    // each level has exactly one solution. The result is deterministic and sorted in ascending
    // order.
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i) {
        // The half step keeps the levels inside 0..1, from 0.0005 to 0.9995, so no value falls
        // exactly on an end of the range.
        const double target = (i + 0.5) / 1000;
        double lo = 0, hi = 1;
        // Each step halves the interval, so 60 steps exhaust the precision of a double.
        for (int step = 0; step < 60; ++step) {
            const double u = 0.5 * (lo + hi);
            (u + 0.8 * std::sin(M_PI * u) / M_PI < target ? lo : hi) = u;
        }
        values.push_back(100 * lo);
    }
    return values;
}

} // namespace

// Follows one field through construction, clear() and refused set-ups. A refusal has to leave null
// pointers and zero sizes behind, not a half-built field.
TEST(RField, ConstructionAllocationAndClearing)
{
    // The four flags ask for xErr, yErr, zErr and the arrows, in that order. The last one covers
    // arrowU and arrowV together.
    RField field(5, "Longitude", "Latitude", "Temperature", true, false, false, true);
    EXPECT_EQ(field.capacity, 5);
    EXPECT_EQ(field.pointCount, 0);
    ASSERT_NE(field.xErr, nullptr);
    EXPECT_EQ(field.yErr, nullptr);
    EXPECT_EQ(field.zErr, nullptr);
    ASSERT_NE(field.arrowU, nullptr);
    ASSERT_NE(field.arrowV, nullptr);
    ASSERT_NE(field.weightTable, nullptr);
    // Entry k holds exp(-0.1 k), so the table advances in steps of 0.1 of the exponent: entry 57
    // is exp(-5.7).
    for (int k : {0, 1, 57, 200})
        EXPECT_DOUBLE_EQ(field.weightTable[k], std::exp(-0.1 * k)) << k;
    EXPECT_EQ(field.zData[4], QEL::missDOUBLE);
    EXPECT_EQ(field.valid[4], 1);
    EXPECT_EQ(field.xDecimals, 2);

    field.setDecimalCounts(4, 5, 6);
    // clear() releases the arrays and puts decimals, ranges and tile widths back to their
    // defaults, but the labels survive it.
    field.clear();
    EXPECT_EQ(field.xLabel, "Longitude");
    EXPECT_EQ(field.zLabel, "Temperature");
    EXPECT_EQ(field.xData, nullptr);
    EXPECT_EQ(field.weightTable, nullptr);
    EXPECT_EQ(field.capacity, 0);
    EXPECT_EQ(field.zDecimals, 2);
    EXPECT_EQ(field.xMax, 1);
    EXPECT_EQ(field.tileDxInv, 1);

    // The labels are taken over even though a capacity of 0 is refused, so a failed setup() still
    // changes the field.
    EXPECT_FALSE(field.setup(0, "A", "B", "C", false, false, false, false));
    EXPECT_EQ(field.xLabel, "A");
    EXPECT_EQ(field.xData, nullptr);
    EXPECT_FALSE(field.allocateData(-3, false, false, false, false));

    // Node counts whose product exceeds the int32 node index are refused, leaving no grid.
    ASSERT_TRUE(field.allocateGrid(3, 4));
    EXPECT_EQ(field.estimate[11], QEL::missDOUBLE);
    EXPECT_EQ(field.sdv[11], QEL::largeFLOAT);
    // The product is 4,900,000,000 against an int32 limit of 2,147,483,647. The 3 by 4 grid
    // allocated just before is gone after the refusal too.
    EXPECT_FALSE(field.allocateGrid(70000, 70000));
    EXPECT_EQ(field.nx, 0);
    EXPECT_EQ(field.xNodes, nullptr);
    EXPECT_EQ(field.estimate, nullptr);
    EXPECT_FALSE(field.allocateTiles(0, 40));
    EXPECT_EQ(field.tileCount, nullptr);
}

// Changes and then clears the source after copying, so any array shared between the two would show
// a wrong value or a dangling pointer in the copy. Decimal counts are the exception to the
// copying: the copy has the default 2, not the 5 set on the source.
TEST(RField, CopiesAreDeepAndKeepNoDecimalCounts)
{
    auto field = fieldOf({{1, 1, 5}, {2, 3, 6}, {8, 9, 7}}, true);
    field->setDecimalCounts(5, 5, 5);
    ASSERT_EQ(field->setupGrid(0, 10, 20, 0, 10, 20, 6, 5, AdaptiveGrid), 3);
    field->estimate[7] = 42;
    field->estimated = true;
    RField copy(*field);
    field->zData[2] = -1;
    field->xErr[1] = -1;
    field->estimate[7] = -1;
    field->tilePoints[0] = 2;
    field->clear();

    EXPECT_EQ(copy.zLabel, "Z");
    EXPECT_EQ(copy.xDecimals, 2);
    EXPECT_EQ(copy.pointCount, 3);
    EXPECT_EQ(copy.tiledPointCount, 3);
    EXPECT_EQ(copy.zData[2], 7);
    EXPECT_EQ(copy.xErr[1], 10);
    EXPECT_EQ(copy.arrowV[2], 23);
    EXPECT_EQ(copy.nx, 6);
    EXPECT_EQ(copy.ny, 5);
    EXPECT_EQ(copy.gridType, AdaptiveGrid);
    EXPECT_TRUE(copy.estimated);
    EXPECT_EQ(copy.estimate[7], 42);
    EXPECT_EQ(copy.xMax, 10);
    EXPECT_EQ(copy.tileNx, 40);
    // The source's entry was overwritten with 2 after the copy was made. The copy still lists
    // point 0 first, because (1, 1) lies in the lowest occupied tile.
    EXPECT_EQ(copy.tilePoints[0], 0);
    // The copy is a working field of its own.
    EXPECT_EQ(copy.findClosePoint(8.1, 9, 1, 1), 2);

    // Copying a field without arrays must work as well, and a search in it answers -1 instead of
    // touching null tile arrays.
    const RField empty;
    const RField emptyCopy(empty);
    EXPECT_EQ(emptyCopy.xData, nullptr);
    EXPECT_EQ(emptyCopy.nx, 0);
    EXPECT_EQ(emptyCopy.findClosePoint(0, 0, 1, 1), -1);
}

// packData returns the number of points it removed, not the number left. Points 1 and 5 go for
// their missing value and point 3 for its flag, so 0, 2 and 4 move up to positions 0, 1 and 2, and
// their errors and arrows move with them.
TEST(RField, PackDataDropsFlaggedAndMissingPointsInOrder)
{
    const double m = QEL::missDOUBLE;
    auto field = fieldOf({{0, 0, 1}, {1, 1, m}, {2, 2, 3}, {3, 3, 4}, {4, 4, 5}, {5, 5, m}}, true);
    ASSERT_GT(field->setupGrid(0, 5, 10, 0, 5, 10, 5, 5, EquidistantGrid), 0);
    field->valid[3] = 0;
    EXPECT_EQ(field->packData(), 3);
    EXPECT_EQ(field->pointCount, 3);
    const double xs[] = {0, 2, 4}, zs[] = {1, 3, 5};
    const float errs[] = {0, 20, 40}, us[] = {2, 22, 42};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(field->xData[i], xs[i]) << i;
        EXPECT_EQ(field->yData[i], xs[i]) << i;
        EXPECT_EQ(field->zData[i], zs[i]) << i;
        EXPECT_EQ(field->valid[i], 1) << i;
        EXPECT_EQ(field->xErr[i], errs[i]) << i;
        EXPECT_EQ(field->arrowU[i], us[i]) << i;
    }
    // The tile index named the old positions; it is gone until the next set-up.
    EXPECT_EQ(field->tiledPointCount, 0);
    EXPECT_EQ(field->tilePoints, nullptr);
    // With nothing left to drop, a second call returns 0.
    EXPECT_EQ(field->packData(), 0);
}

// Runs one field through valid and refused axis settings. The third point, at x = -100, stays
// outside the tiles, so a successful set-up returns 2 although the field holds 3 points.
TEST(RField, EquidistantGridSetUp)
{
    auto field = fieldOf({{2, 10, 1}, {4, 30, 2}, {-100, 10, 3}});
    // No points: nothing is touched.
    RField none;
    EXPECT_EQ(none.setupGrid(0, 10, 10, 0, 10, 10, 5, 5, EquidistantGrid), 0);
    EXPECT_EQ(none.nx, 0);

    struct
    {
        double x0, x1, sx, y0, y1, sy;
        int nx, ny;
        int tiled, expectNx, expectNy;
    } cases[] = {
        {0, 10, 10, 0, 40, 5, 11, 5, 2, 11, 5}, // the far point lies beyond the tiles
        {0, 10, 10, 0, 40, 5, 1, -3, 2, 2, 2}, // node counts below 2 become 2
        {10, 0, 10, 0, 40, 5, 6, 6, 2, 6, 6}, // descending X
        {0, 0, 10, 0, 40, 5, 6, 6, 0, 0, 0}, // empty X range
        {0, 10, 0, 0, 40, 5, 6, 6, 0, 0, 0}, // no scale length
        {0, 10, 10, 0, NAN, 5, 6, 6, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Removes the grid of the previous case, so that nx and ny of 0 after a refused set-up are
        // the result of this call.
        field->clearGrid();
        EXPECT_EQ(field->setupGrid(c.x0, c.x1, c.sx, c.y0, c.y1, c.sy, c.nx, c.ny, EquidistantGrid), c.tiled)
            << c.x0 << " " << c.x1 << " " << c.nx;
        ASSERT_EQ(field->nx, c.expectNx);
        ASSERT_EQ(field->ny, c.expectNy);
        // A refused set-up leaves no nodes, so the checks below would read through null pointers.
        if (c.tiled == 0)
            continue;
        EXPECT_EQ(field->xNodes[0], c.x0);
        EXPECT_EQ(field->xNodes[field->nx - 1], c.x1);
        EXPECT_EQ(field->yNodes[field->ny - 1], c.y1);
        EXPECT_DOUBLE_EQ(field->xNodes[1], c.x0 + (c.x1 - c.x0) / (field->nx - 1));
        // The scale lengths are 10 percent of an X range of 10, giving 1, and 5 percent of a Y
        // range of 40, giving 2. A descending axis gives the same positive length.
        EXPECT_DOUBLE_EQ(field->xScale[0], 1);
        EXPECT_DOUBLE_EQ(field->yScale[field->ny - 1], 2);
        EXPECT_DOUBLE_EQ(field->xScaleMax, 1);
        EXPECT_EQ(field->xScaleMin, 0);
        EXPECT_FALSE(field->estimated);
        EXPECT_EQ(field->gridType, EquidistantGrid);
        // Equal scale lengths: scaled coordinates are offsets from the first node.
        EXPECT_FLOAT_EQ(field->xt[1], static_cast<float>(4 - c.x0));
        EXPECT_FLOAT_EQ(field->yt[1], 30.0f);
        EXPECT_FLOAT_EQ(field->xNodesT[field->nx - 1], static_cast<float>(c.x1 - c.x0));
        // Tiles reach 2.5 scale lengths beyond the outer nodes, 40 per axis over 39 widths.
        EXPECT_EQ(field->tileNx, 40);
        // The tile origin is in scaled coordinates, where the first node is 0. On the descending
        // axis the tiles start at +2.5 and their width is -15/39, so the quotient that yields a
        // column stays positive: the point at x = 4 has xt = -6, and (-6 - 2.5) / (-15/39) = 22.1
        // puts it in column 22.
        EXPECT_DOUBLE_EQ(field->tileX0, c.x1 > c.x0 ? -2.5 : 2.5);
        EXPECT_DOUBLE_EQ(field->tileDx, ((c.x1 - c.x0) + (c.x1 > c.x0 ? 5 : -5)) / 39);
        EXPECT_DOUBLE_EQ(field->tileY0, -5);
        EXPECT_DOUBLE_EQ(field->tileDy, 50.0 / 39);
    }
}

// tilePoints lists point indices grouped by tile, tileFirst gives the start of each group and
// tileCount its length. Tiles are numbered along X first, and points within one tile keep their
// original order.
TEST(RField, TileIndexListsPointsTileByTileInPointOrder)
{
    auto field = fieldOf({{9, 9, 1}, {1, 1, 2}, {8.95, 8.95, 3}, {1.05, 1, 4}, {30, 1, 5}, {5, 5, 6}});
    field->valid[5] = 0; // flagged points are indexed too
    ASSERT_EQ(field->setupGrid(0, 10, 10, 0, 10, 10, 11, 11, EquidistantGrid), 5);
    const int points = field->tiledPointCount;
    std::vector<int> listed(field->tilePoints, field->tilePoints + points);
    // Points 1 and 3 share column and row 9, point 5 is in 19, and points 0 and 2 share 29, which
    // gives this order. Point 4 at x = 30 is beyond the tiles, which end at 12.5, and is not
    // listed.
    EXPECT_EQ(listed, (std::vector<int> {1, 3, 5, 0, 2}));
    int running = 0, nonEmpty = 0;
    for (int t = 0; t < field->tileNx * field->tileNy; ++t) {
        if (field->tileCount[t] == 0) {
            // An empty tile is marked with -1, so tileFirst may be used as an offset only where
            // tileCount is above 0.
            EXPECT_EQ(field->tileFirst[t], -1) << t;
            continue;
        }
        EXPECT_EQ(field->tileFirst[t], running) << t;
        running += field->tileCount[t];
        ++nonEmpty;
    }
    EXPECT_EQ(running, 5);
    EXPECT_EQ(nonEmpty, 3);
    // Reckons the tile of point (1, 1) by hand: 3.5 / (15/39) = 9.1, so column 9 and row 9, which
    // is tile 9 + 40 * 9 = 369.
    const int tile = static_cast<int>(std::floor((1 + 2.5) / field->tileDx))
        + 40 * static_cast<int>(std::floor((1 + 2.5) / field->tileDy));
    EXPECT_EQ(field->tileCount[tile], 2);

    // Points added after the tiles were made are taken in by a new sort.
    RField grown(10, "", "", "", false, false, false, false);
    grown.xData[0] = grown.yData[0] = 1;
    grown.zData[0] = 1;
    grown.pointCount = 1;
    ASSERT_EQ(grown.setupGrid(0, 10, 10, 0, 10, 10, 11, 11, EquidistantGrid), 1);
    for (int i = 1; i < 10; ++i) {
        grown.xData[i] = grown.yData[i] = i;
        grown.zData[i] = i;
    }
    grown.pointCount = 10;
    // The tiles are laid out in scaled coordinates, so transform() has to run before the sort for
    // the new points to have theirs. Points 0 and 1 both lie at (1, 1), and both are counted.
    grown.transform();
    grown.sortDataPoints();
    EXPECT_EQ(grown.tiledPointCount, 10);
}

TEST(RField, TransformCoordinatesOnBothAxisDirections)
{
    // Scale lengths 1, 2, 4 with ref 4: node spacings of 2 count 8 and 4 scaled units.
    const double up[] = {0, 2, 4}, down[] = {4, 2, 0}, scales[] = {1, 2, 4}, downScales[] = {4, 2, 1};
    float upT[3], downT[3];
    RField field;
    ASSERT_TRUE(field.allocateGrid(3, 3));
    std::copy(up, up + 3, field.xNodes);
    std::copy(scales, scales + 3, field.xScale);
    std::copy(down, down + 3, field.yNodes);
    std::copy(downScales, downScales + 3, field.yScale);
    field.transform();
    std::copy(field.xNodesT, field.xNodesT + 3, upT);
    std::copy(field.yNodesT, field.yNodesT + 3, downT);
    EXPECT_EQ(field.xScaleRef, 4);
    EXPECT_EQ(field.xScaleRefInv, 0.25);
    EXPECT_EQ(std::vector<float>(upT, upT + 3), (std::vector<float> {0, 8, 12}));
    EXPECT_EQ(std::vector<float>(downT, downT + 3), (std::vector<float> {0, -2, -6}));

    const struct
    {
        double v;
        float ascending, descending;
    } cases[] = {
        {-1, -4, -10}, // below the nodes: the end scale lengths extrapolate
        {0, 0, -6},    {1, 4, -4}, {2, 8, -2}, {3, 10, -1}, {4, 12, 0},
        {6, 14, 2},    // beyond: 2 units of scale length 4 on both axes
    };
    // Worked for v = 3: ascending 8 + (3 - 2) * 4 / 2 = 10, descending 0 + (3 - 4) * 4 / 4 = -1.
    // NaN falls in no interval and has to come out as NaN.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(transformCoord(c.v, 3, up, upT, scales, 4), c.ascending) << c.v;
        EXPECT_FLOAT_EQ(transformCoord(c.v, 3, down, downT, downScales, 4), c.descending) << c.v;
    }
    EXPECT_TRUE(std::isnan(transformCoord(NAN, 3, up, upT, scales, 4)));
}

// setupAxisGrid writes nodes and scale lengths and returns the largest scale length. The smallest
// is pinned to the given percentage of the range, here 2 percent, so 2 for 0..100 and 2.4 for
// -7..113. The others grow where data are sparse, up to 6 times the smallest.
TEST(RField, AdaptiveAxisFollowsTheDataDensity)
{
    const std::vector<double> values = clusteredValues();
    struct
    {
        double min, max;
        int nodes;
        bool limited; // the fitted density varies by more than 6
    } cases[] = {{0, 100, 25, true}, {100, 0, 25, true}, {0, 100, 2, true}, {-7, 113, 60, false}};
    for (const auto& c : cases) {
        std::vector<double> nodes(c.nodes), scales(c.nodes);
        const double largest = setupAxisGrid(values.data(), static_cast<int>(values.size()), c.min, c.max, 2.0,
                                             nodes.data(), scales.data(), c.nodes);
        EXPECT_EQ(nodes.front(), c.min) << c.max;
        EXPECT_EQ(nodes.back(), c.max) << c.max;
        for (int i = 1; i < c.nodes; ++i)
            EXPECT_TRUE(c.max > c.min ? nodes[i] > nodes[i - 1] : nodes[i] < nodes[i - 1]) << i;
        const double smallest = *std::min_element(scales.begin(), scales.end());
        EXPECT_DOUBLE_EQ(largest, *std::max_element(scales.begin(), scales.end()));
        EXPECT_DOUBLE_EQ(smallest, std::fabs(c.max - c.min) * 0.02) << c.max;
        // The density of the sample is 1.8 at one end and 0.2 at the other, a contrast of 9, so
        // the limit of 6 really takes effect when the range is 0..100. The tiny margin allows for
        // rounding.
        EXPECT_LE(largest / smallest, 6 * (1 + 1e-12)) << c.max;
        if (c.nodes < 25 || !c.limited)
            continue;
        // The contrast is limited, and it is used: the crowd gets dense nodes, the tail sparse ones.
        EXPECT_GT(largest / smallest, 5.5) << c.max;
        const auto spacingAt = [&](double v) {
            for (int i = 1; i < c.nodes; ++i) {
                // The product is zero or negative exactly when v lies between the two nodes,
                // whichever way the axis runs: nodes 100 and 90 around 95 give 5 * -5 = -25.
                if ((nodes[i - 1] - v) * (nodes[i] - v) <= 0)
                    return std::fabs(nodes[i] - nodes[i - 1]);
            }
            return 0.0;
        };
        EXPECT_LT(3 * spacingAt(3), spacingAt(90)) << c.max;
    }

    // Bin counts that cannot carry a cubic (one bin, or no value in range): equidistant nodes
    // with the base scale length.
    const std::vector<double> oneBin(50, 42.0), outside = {-5, 150, 300};
    for (const auto* data : {&oneBin, &outside}) {
        std::vector<double> nodes(11), scales(11);
        EXPECT_DOUBLE_EQ(setupAxisGrid(data->data(), static_cast<int>(data->size()), 0, 100, 5.0, nodes.data(),
                                       scales.data(), 11),
                         5);
        for (int i = 0; i < 11; ++i) {
            EXPECT_NEAR(nodes[i], 10 * i, 1e-9) << i;
            EXPECT_DOUBLE_EQ(scales[i], 5) << i;
        }
    }
}

// Takes a reversed X axis through set-up, point search and estimation. Node positions in scaled
// units fall and the tile width is negative, so code that assumes ascending coordinates would find
// no points here.
TEST(RField, AdaptiveGridOnADescendingAxisWorksThroughout)
{
    std::vector<Point> points;
    for (int i = 0; i < 300; ++i)
        points.push_back({100 - 30 - 5 * std::sin(i * 0.9), 3.0 * (i % 10), std::fmod(i * 0.37, 1.0)});
    auto field = fieldOf(points);
    ASSERT_EQ(field->setupGrid(100, 0, 5, 0, 30, 10, 30, 10, AdaptiveGrid), 300);
    EXPECT_EQ(field->xNodes[0], 100);
    EXPECT_EQ(field->xNodes[29], 0);
    for (int i = 1; i < 30; ++i)
        EXPECT_LT(field->xNodesT[i], field->xNodesT[i - 1]) << i;
    EXPECT_LT(field->tileDx, 0);
    // Scaled coordinates rise with X, so they fall along the nodes.
    EXPECT_LT(field->xt[0], transformCoord(99, 30, field->xNodes, field->xNodesT, field->xScale, field->xScaleRef));
    EXPECT_EQ(field->findClosePoint(points[7].x, points[7].y, 0.5, 0.5), 7);
    int count = 0;
    double sdv = 0, normDist = 0;
    const double e = field->estimateValue(70, 15, 1, 1, sdv, normDist, count);
    EXPECT_GT(count, 10);
    // The point values all lie in 0..1, and a weighted mean of them cannot leave that interval.
    EXPECT_GE(e, 0);
    EXPECT_LE(e, 1);
}

// Covers the setupGrid overload that takes its node counts and grid type from another field. Each
// axis is either kept from the reference with its scale lengths multiplied by a factor, or placed
// anew over a given range.
TEST(RField, GridShapedAfterAReferenceField)
{
    std::vector<Point> points;
    for (int i = 0; i < 200; ++i)
        points.push_back({10 + 5 * std::sin(i * 0.7), 40.0 * (i % 20) / 19, 1});
    auto ref = fieldOf(points);
    ASSERT_GT(ref->setupGrid(0, 50, 4, 0, 40, 10, 12, 9, AdaptiveGrid), 0);
    auto field = fieldOf(points);
    // X kept (scale lengths doubled), Y placed anew over its own range.
    ASSERT_GT(field->setupGrid(ref.get(), 2, 1, false, 5, 25, 10, true, -1, -1, 1), 0);
    EXPECT_EQ(field->nx, 12);
    EXPECT_EQ(field->ny, 9);
    EXPECT_EQ(field->gridType, AdaptiveGrid);
    EXPECT_EQ(field->xMin, 0);
    EXPECT_EQ(field->xMax, 50);
    EXPECT_EQ(field->yMin, 5);
    EXPECT_EQ(field->yMax, 25);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(field->xNodes[i], ref->xNodes[i]);
        EXPECT_EQ(field->xScale[i], 2 * ref->xScale[i]);
    }
    EXPECT_DOUBLE_EQ(field->xScaleMax, 2 * ref->xScaleMax);
    EXPECT_EQ(field->yNodes[0], 5);
    EXPECT_EQ(field->yNodes[8], 25);
    // 10 percent of the new Y range of 20 gives a smallest scale length of 2.
    EXPECT_DOUBLE_EQ(*std::min_element(field->yScale, field->yScale + 9), 2);

    // A field shaped after itself, keeping both axes.
    auto self = fieldOf(points);
    ASSERT_GT(self->setupGrid(0, 50, 4, 0, 40, 10, 12, 9, EquidistantGrid), 0);
    // The reference is the field being set up, so its nodes and scale lengths must be read before
    // its grid arrays are replaced. The Y scale length goes from 10 percent of 40, which is 4, to
    // 3 * 4 = 12.
    ASSERT_GT(self->setupGrid(self.get(), 1, 3, true, 0, 0, 0, true, 0, 0, 0), 0);
    EXPECT_EQ(self->xNodes[11], 50);
    EXPECT_DOUBLE_EQ(self->yScale[3], 12);
    const RField blank;
    // A reference without a grid has no axes to keep, so the set-up returns 0.
    EXPECT_EQ(field->setupGrid(&blank, 1, 1, true, 0, 1, 1, true, 0, 1, 1), 0);
}

// The result is column + nx * row. For (1.4, 4) the nearest X node is 1 and the nearest Y node is
// 0 in row 1 of the descending axis, giving 1 + 4 = 5. Positions outside the nodes, even by 0.01,
// give the missing marker instead of the edge node.
TEST(RField, NearestFieldIndex)
{
    RField field;
    ASSERT_TRUE(field.allocateGrid(4, 3));
    const double xs[] = {0, 1, 2, 3}, ys[] = {10, 0, -10};
    std::copy(xs, xs + 4, field.xNodes);
    std::copy(ys, ys + 3, field.yNodes);
    const struct
    {
        double x, y;
        int expected;
    } cases[] = {
        {0, 10, 0},
        {1.4, 4, 1 + 4 * 1},
        {1.5, 5, 1}, // ties go to the first node: x 1.5 -> 1, y 5 -> row 0
        {1.6, -6, 2 + 4 * 2},
        {3, -10, 11},
        {3.01, 0, QEL::missINT32},
        {0, 10.5, QEL::missINT32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field.nearestFieldIndex(c.x, c.y), c.expected) << c.x << " " << c.y;

    RField oneNode;
    ASSERT_TRUE(oneNode.allocateGrid(1, 3));
    // An axis with a single node yields this negative number and not a node index, so a result has
    // to be checked before it is used to address the grid.
    EXPECT_EQ(oneNode.nearestFieldIndex(0, 0), -2147483646);
}

// Nodes without data are left out and the remaining weights are rescaled. If no weight remains, or
// the position is outside the grid, the value is missing and both deviations read 1000.
TEST(RField, ValueAtInterpolatesOverNodesWithData)
{
    RField field;
    ASSERT_TRUE(field.allocateGrid(2, 3));
    const double xs[] = {0, 10}, ys[] = {0, 1, 3};
    std::copy(xs, xs + 2, field.xNodes);
    std::copy(ys, ys + 3, field.yNodes);
    const double m = QEL::missDOUBLE;
    // Stored row by row with two columns, so column 0 holds 1, 3, 5 and column 1 holds 2, missing,
    // 6 at y = 0, 1, 3. The huge deviation at the missing node would swamp a result if that node
    // were mixed in.
    const double values[] = {1, 2, 3, m, 5, 6};
    const float deviations[] = {0.1f, 0.2f, 0.3f, 1e10f, 0.5f, 0.6f};
    for (int i = 0; i < 6; ++i) {
        field.estimate[i] = values[i];
        field.sdv[i] = deviations[i];
        field.normDist[i] = 10 * deviations[i];
    }
    const struct
    {
        int column;
        double y, value;
        float sdv;
    } columnCases[] = {
        {0, 0, 1, 0.1f},     // first node
        {0, 3, 5, 0.5f},     // last node
        {0, 0.25, 1.5, 0.15f},
        {1, 0.5, 2, 0.2f},   // the node without data is left out
        {1, 1, m, 1000},     // only the node without data carries weight
        {0, -0.01, m, 1000}, // beyond either end
        {0, 3.01, m, 1000},
        {2, 1, m, 1000},
    };
    // Worked for column 0 at y = 0.25: 0.75 * 1 + 0.25 * 3 = 1.5, with deviation 0.75 * 0.1 + 0.25
    // * 0.3 = 0.15. Column 1 at 0.5 has only the node with value 2 left, so it returns 2
    // unchanged.
    for (const auto& c : columnCases) {
        float normDist = 0, sdv = 0;
        const double v = field.valueAt(c.column, c.y, &normDist, &sdv);
        EXPECT_DOUBLE_EQ(v, c.value) << c.column << " " << c.y;
        EXPECT_FLOAT_EQ(sdv, c.sdv) << c.column << " " << c.y;
        EXPECT_FLOAT_EQ(normDist, c.sdv == 1000 ? 1000 : 10 * c.sdv) << c.column << " " << c.y;
    }
    // An int as first argument selects the column form and a double the position form, so a
    // whole-number X position must be passed as a double. Both output pointers may be null.
    EXPECT_DOUBLE_EQ(field.valueAt(0, 2.0, nullptr, nullptr), 4);

    const struct
    {
        double x, y, value;
    } cases[] = {
        {0, 0, 1}, {10, 3, 6}, {5, 0, 1.5}, {2.5, 2, 4 * 0.75 + 6 * 0.25}, {5, 1, 3}, {-1, 1, m}, {5, 4, m},
    };
    // The position form interpolates down the two columns first and then across. At (2.5, 2) the
    // columns give 4 and 6, the latter from its one valid node, hence 4.5. Weighting all valid
    // corners at once would give about 4.29. At (5, 1) the right column has no value, so the left
    // one supplies 3 alone.
    for (const auto& c : cases) {
        float sdv = 0;
        EXPECT_DOUBLE_EQ(field.valueAt(c.x, c.y, nullptr, &sdv), c.value) << c.x << " " << c.y;
        if (c.value == m) {
            EXPECT_EQ(sdv, 1000);
        }
    }
}

// The search prefers a usable point in the position's own tile and turns to the eight neighbours
// only if there is none. The answer is therefore not always the nearest point, and -1 means that
// nothing acceptable was found.
TEST(RField, ClosePointStaysInItsOwnTileBeforeLookingAround)
{
    // Equal scale lengths of 1: scaled coordinates are offsets from 0 and tiles 35/39 wide.
    auto field = fieldOf({{0, 0, 0}});
    // This field only supplies the tile width and origin. The cases repeat the same axis settings,
    // so positions computed from them fall in the same tiles.
    ASSERT_EQ(field->setupGrid(0, 30, 10 / 3.0, 0, 30, 10 / 3.0, 31, 31, EquidistantGrid), 1);
    const double w = field->tileDx, x0 = field->tileX0;
    ASSERT_DOUBLE_EQ(w, 35.0 / 39);
    // Tile column 20 spans x0 + 20 w .. x0 + 21 w; positions in row 20 alike.
    const double left = x0 + 20 * w, right = x0 + 21 * w, mid = x0 + 20.5 * w;
    const double m = QEL::missDOUBLE;
    struct
    {
        std::vector<Point> points;
        double x, y, maxD;
        int expected;
    } cases[] = {
        // A far point of the own tile beats a much nearer one across the border.
        {{{left + 0.05 * w, mid, 1}, {right + 0.01 * w, mid, 2}}, right - 0.01 * w, mid, 5, 0},
        // An empty own tile: the ring around it is searched.
        {{{right + 0.5 * w, mid, 2}, {right + 0.9 * w, mid, 3}}, mid, mid, 5, 0},
        // Points without value or flagged do not hold the own tile.
        {{{mid, mid, m}, {right + 0.5 * w, mid, 2}}, mid + 0.1 * w, mid, 5, 1},
        // Never farther than the ring.
        {{{right + 1.5 * w, mid, 2}}, mid, mid, 50, -1},
        // Found, but beyond the allowed distance on one axis.
        {{{right + 0.5 * w, mid, 2}}, mid, mid, 0.5, -1},
        {{{right + 0.5 * w, mid + 0.4 * w, 2}}, mid, mid, 1.0, 0},
    };
    for (const auto& c : cases) {
        auto f = fieldOf(c.points);
        ASSERT_EQ(f->setupGrid(0, 30, 10 / 3.0, 0, 30, 10 / 3.0, 31, 31, EquidistantGrid),
                  static_cast<int>(c.points.size()));
        // In the first case the own point is 0.94 w away and the other only 0.02 w, yet index 0
        // wins. In the fifth the point is w = 0.897 away, which exceeds the allowed 0.5.
        EXPECT_EQ(f->findClosePoint(c.x, c.y, c.maxD, c.maxD), c.expected) << c.x << " " << c.maxD;
    }
    auto flagged = fieldOf({{mid, mid, 1}, {right + 0.5 * w, mid, 2}});
    ASSERT_EQ(flagged->setupGrid(0, 30, 10 / 3.0, 0, 30, 10 / 3.0, 31, 31, EquidistantGrid), 2);
    // The flag is cleared after the tiles were made, so the index still lists point 0. The search
    // has to look at valid itself and pass it over.
    flagged->valid[0] = 0;
    EXPECT_EQ(flagged->findClosePoint(mid, mid, 5, 5), 1);
    // A position beyond the tiles looks in the nearest edge tile.
    auto edge = fieldOf({{-2.4, -2.4, 1}});
    ASSERT_EQ(edge->setupGrid(0, 30, 10 / 3.0, 0, 30, 10 / 3.0, 31, 31, EquidistantGrid), 1);
    // Position -3 lies before the tile origin at -2.5 and is treated as being in tile 0, which
    // holds the point at -2.4.
    EXPECT_EQ(edge->findClosePoint(-3, -3, 5, 5), 0);
}

// Loading again may keep the allocated point arrays when they are large enough and at most twice
// the size needed. For an allocation of 100, a load of 50 keeps them, 49 does not, and 101 does
// not fit.
TEST(RField, SetupForLoadingKeepsPointArraysThatFit)
{
    struct
    {
        const char* name;
        int first, second;
        bool kept;
    } cases[] = {
        {"same size", 100, 100, true},
        {"smaller", 100, 50, true},
        // More than twice what the load needs would hold memory nobody uses.
        {"far smaller", 100, 49, false},
        {"larger", 100, 101, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RField field;
        ASSERT_TRUE(field.setupForLoading(c.first, "A", "B", "C", true, false, false, false));
        // A loader writes every point it counts.
        std::fill(field.xData, field.xData + c.first, 0.5);
        std::fill(field.yData, field.yData + c.first, 0.5);
        std::fill(field.zData, field.zData + c.first, 1.0);
        std::fill(field.valid, field.valid + c.first, static_cast<unsigned char>(1));
        std::fill(field.xErr, field.xErr + c.first, 0.0f);
        field.pointCount = c.first;
        // Gives the field a grid and a tile index, so the checks below can tell whether the second
        // load discards them.
        ASSERT_GT(field.setupGrid(0, 1, 10, 0, 1, 10, 5, 5, EquidistantGrid), 0);
        const double* before = field.xData;
        ASSERT_TRUE(field.setupForLoading(c.second, "D", "E", "F", false, true, true, true));
        EXPECT_EQ(field.xData == before, c.kept);
        // A new field in all else: labels, counts, no grid, the optional arrays asked for.
        EXPECT_EQ(field.xLabel, "D");
        // The capacity reported is the one asked for, even when the kept arrays are longer.
        EXPECT_EQ(field.capacity, c.second);
        EXPECT_EQ(field.pointCount, 0);
        EXPECT_EQ(field.nx, 0);
        EXPECT_EQ(field.estimate, nullptr);
        EXPECT_EQ(field.tilePoints, nullptr);
        // The second call reverses all four flags, so xErr must be dropped and the others created,
        // whether or not the point arrays were kept.
        const std::pair<float*, bool> optional[] = {
            {field.xErr, false}, {field.yErr, true}, {field.zErr, true}, {field.arrowU, true}, {field.arrowV, true}};
        for (const auto& [array, wanted] : optional)
            EXPECT_EQ(array != nullptr, wanted);
        ASSERT_NE(field.weightTable, nullptr);
        EXPECT_DOUBLE_EQ(field.weightTable[10], std::exp(-1.0));
        // Every array holds the capacity.
        for (float* a : {field.yErr, field.zErr, field.arrowU, field.arrowV, field.xt, field.yt})
            a[c.second - 1] = 1;
    }
    RField field;
    EXPECT_FALSE(field.setupForLoading(0, "A", "B", "C", false, false, false, false));
    EXPECT_EQ(field.xData, nullptr);
}
