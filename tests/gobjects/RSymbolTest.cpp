/*
 * Checks single symbols and symbol sets: which points are drawn, where they can be picked, how
 * they move, and what cloning, copying and changing the window do to them. Sets come from one
 * helper and are drawn to PostScript, where the dots are read back, or captured on a pixmap, after
 * which pick polygons can be queried. Plain windows serve for exact numbers, map windows for
 * longitudes and for moves that would leave the map. One test also ties a set's lifetime to the
 * legend that refers to it.
 */
#include "gobjects/RSymbol.h"
#include "PostscriptMarks.h"
#include "drawing/DrawingFixtures.h"
#include "drawing/PostscriptBody.h"
#include "drawing/RWindow.h"
#include "gobjects/RLegend.h"
#include "gobjects/RSymbolSet.h"
#include "maps/RGeographicMap.h"

#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// The caller owns the returned set. Most tests wrap it in a unique_ptr; the legend test deletes it
// by hand because the moment of destruction is what it examines.
RSymbolSet* dotSet(RWindow* window, const std::vector<double>& x, const std::vector<double>& y, int lineColor = 1,
                   LineWidth lineWidth = lwThin, bool dragging = true)
{
    return new RSymbolSet(window, x.data(), y.data(), static_cast<int>(x.size()), stDot, 1, 2, 1, lwThin, lsSolid,
                          lineColor, lineWidth, lsSolid, true, "Set", true, false, dragging);
}
} // namespace

// The tolerance is 2.5 % of the height 5, or 0.125, at the top and at the bottom: 5.1 and -0.1 are
// drawn, 5.2 and -0.2 are not. There is none at the sides, where the left edge belongs to the
// domain and the right edge does not.
TEST(RSymbolSet, PointsDrawnInsideTheDomain)
{
    // The forty window spans 0..10 by 0..5; points up to 2.5 % of the height above the top still show.
    struct
    {
        const char* name;
        double x;
        double y;
        bool drawn;
    } cases[] = {
        {"inside", 5, 2.5, true},
        {"within 2.5 % above the top", 5, 5.1, true},
        {"exactly on the top edge", 5, 5, true},
        {"beyond 2.5 % above the top", 5, 5.2, false},
        {"left of the left edge", -0.01, 2.5, false},
        {"exactly on the left edge", 0, 2.5, true},
        {"exactly on the right edge", 10, 2.5, false},
        {"within 2.5 % below the bottom", 5, -0.1, true},
        {"beyond 2.5 % below the bottom", 5, -0.2, false},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        std::unique_ptr<RSymbolSet> set(dotSet(window.get(), {c.x}, {c.y}));
        PostscriptBody document;
        set->draw(nullptr, &document.ps, window.get());
        const QByteArray body = document.body();
        // The enclosing block is written even when no point is drawn.
        EXPECT_TRUE(body.contains("%<SymbolSet>\ngsave\n") && body.contains("grestore\n%</SymbolSet>")) << c.name;
        const auto dots = psDots(body);
        // Stops the test on a wrong count, since dots[0] is read below.
        ASSERT_EQ(dots.size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn)
            EXPECT_EQ(dots[0], QPoint(int(c.x * 100), int(c.y * 100))) << c.name;
        // Without a drawn point the bounding box stays invalid.
        EXPECT_EQ(set->boundingRect.isValid(), c.drawn) << c.name;
    }
}

TEST(RSymbolSet, LongitudesComeIntoTheMapRange)
{
    RGeographicMap map(160, 200, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    // On a map from 160 to 200, -170 is taken as 190 and lies inside, while 150 has no equivalent
    // in that range.
    std::unique_ptr<RSymbolSet> set(dotSet(&mapWindow, {-170, 150}, {0, 0}));
    PostscriptBody document;
    set->draw(nullptr, &document.ps, &mapWindow);
    const auto dots = psDots(document.body());
    ASSERT_EQ(dots.size(), 1u) << "150 lies west of the map";
    // The expected position is found by projecting 190, the longitude after the shift, and not the
    // -170 that was passed in.
    double x = 190, y = 0;
    map.project(x, y);
    EXPECT_EQ(dots[0].x(), mapWindow.psX(x));
    EXPECT_EQ(dots[0].y(), mapWindow.psY(y));

    RSymbol symbol(&mapWindow, -170, 0, stDot, 1, 2, 1, lwThin, lsSolid, true, false, true);
    // With neither a painter nor a PostScript target nothing is put out, but the bounding box is
    // still worked out.
    symbol.draw(nullptr, nullptr, &mapWindow);
    EXPECT_TRUE(symbol.boundingRect.contains(mapWindow.pixelPoint(x, y)));
}

// There is one pick square for each point inside the domain, plus a band along the joining line if
// that line is visible. The line needs a width, a colour that is not negative and two drawn
// points; x = 12 is beyond the right edge at 10, so the last case has one point and no band.
TEST(RSymbolSet, PickRegionsOfPointsAndLine)
{
    struct
    {
        const char* name;
        std::vector<double> x;
        int lineColor;
        LineWidth lineWidth;
        int squares;
        bool band;
    } cases[] = {
        {"two points with a line", {2, 6}, 1, lwThin, 2, true},
        {"line width -1", {2, 6}, 1, lwNone, 2, false},
        {"negative line colour", {2, 6}, -1, lwThin, 2, false},
        {"one point inside", {2, 12}, 1, lwThin, 1, false},
    };
    for (const auto& c : cases) {
        auto window = fortyWindow();
        std::unique_ptr<RSymbolSet> set(dotSet(window.get(), c.x, {2, 2}, c.lineColor, c.lineWidth));
        QPixmap pixmap(fortyWidth, fortyHeight);
        set->capture(&pixmap, window.get());
        ASSERT_EQ(set->pickPolygons.size(), c.squares + (c.band ? 1 : 0)) << c.name;
        // Half way between the points only the band picks.
        const QPoint between = window->pixelPoint(4, 2);
        EXPECT_EQ(set->pieceAt(between.x(), between.y()) >= 0, c.band) << c.name;
        const QPoint first = window->pixelPoint(2, 2);
        EXPECT_GE(set->pieceAt(first.x(), first.y()), 0) << c.name;
    }
}

TEST(RSymbolSet, MovesAsAWholeOrNotAtAll)
{
    auto window = fortyWindow();
    std::unique_ptr<RSymbolSet> set(dotSet(window.get(), {2, 6}, {1, 2}));
    EXPECT_FALSE(set->translate(0, 0, window.get()));
    ASSERT_TRUE(set->translate(40, -80, window.get()));
    // 40 pixels to the right add 1, and -80, which is upwards, adds 2 to y.
    EXPECT_EQ(set->x, std::vector<double>({3, 7}));
    EXPECT_EQ(set->y, std::vector<double>({3, 4}));
    std::unique_ptr<RSymbolSet> fixed(dotSet(window.get(), {2, 6}, {1, 2}, 1, lwThin, false));
    EXPECT_FALSE(fixed->translate(40, 0, window.get()));

    // On the globe the eastern point would leave the disc: neither point moves.
    RGeographicMap globe(-90.0, 90.0, -60.0, 60.0, RMapLayerSeries(), true, RGeographicMap::OrthographicEquatorial, 0.0,
                         0.0);
    RWindow globeWindow(nullptr, &globe, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    std::unique_ptr<RSymbolSet> onGlobe(dotSet(&globeWindow, {0, 80}, {0, 0}));
    // A fifth of the globe's radius eastwards.
    const int dx = static_cast<int>(0.2 * globeWindow.xPixelsPerUnit);
    // Orthographic x goes with the sine of the longitude: sin 80 is about 0.985, and 0.2 more
    // exceeds the radius of 1. The point at 0 could have moved, but the set keeps both values.
    EXPECT_FALSE(onGlobe->translate(dx, 0, &globeWindow));
    EXPECT_EQ(onGlobe->x, std::vector<double>({0, 80}));
    // The refused move left 0 and 80 in place, so this one starts from them: 0 goes to about
    // -11.5, reported as 348.5, and 80 to about 52.
    ASSERT_TRUE(onGlobe->translate(-dx, 0, &globeWindow));
    // Moved longitudes come out in 0..360.
    EXPECT_GT(onGlobe->x[0], 300);
    EXPECT_LT(onGlobe->x[1], 80);
}

TEST(RSymbolSet, ClonesButNoCopies)
{
    auto window = fortyWindow();
    auto other = fortyWindow();
    std::unique_ptr<RSymbolSet> set(dotSet(window.get(), {2, 6}, {1, 2}));
    // A set refuses both to be copied and to be converted to another window, and it stays with its
    // own. Cloning is the way to get it into another window, and the clone takes the coordinates
    // over unchanged.
    EXPECT_EQ(set->createCopy(window.get()), nullptr);
    EXPECT_FALSE(set->convertCoords(other.get()));
    EXPECT_EQ(set->window, window.get());
    std::unique_ptr<RSymbolSet> clone(set->createClone(other.get()));
    EXPECT_EQ(clone->window, other.get());
    EXPECT_EQ(clone->x, set->x);
    EXPECT_EQ(clone->legendText, "Set");
    EXPECT_TRUE(clone->addToLegends);
    EXPECT_TRUE(clone->dragging);

    // The values are exact in float, so they can be compared with == after widening to double.
    const float fx[] = {1.5f, 2.25f};
    const float fy[] = {3.5f, 4.75f};
    RSymbolSet widened(window.get(), fx, fy, 2, stStar, 2, -1, 1, lwThin, lsSolid, -1, lwNone, lsSolid, false, "", true,
                       true, true);
    EXPECT_EQ(widened.x, std::vector<double>({1.5, 2.25}));
    EXPECT_EQ(widened.y, std::vector<double>({3.5, 4.75}));
}

// Destroying a set must remove it from the legend that lists it and drop the legend's pieces,
// which would otherwise refer to a set that is gone.
TEST(RSymbolSet, DestroyedSetsLeaveTheLegend)
{
    auto window = fortyWindow();
    RSymbolSet* set = dotSet(window.get(), {2}, {1});
    window->gObjList << set;
    window->createGObjectTemplates();
    RLegend* legend = window->autoCreateLegend();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->symbolSets, QList<RSymbolSet*>({set}));
    QPixmap pixmap(fortyWidth, fortyHeight);
    // Fills the legend's pieces; without this the final check for emptiness would prove nothing.
    legend->capture(&pixmap, window.get());
    ASSERT_FALSE(legend->pieces.isEmpty());
    // Taken out of the window's list before the delete, so the window is not left with a dangling
    // pointer.
    window->gObjList.removeOne(set);
    delete set;
    EXPECT_TRUE(legend->symbolSets.isEmpty());
    EXPECT_TRUE(legend->pieces.isEmpty());
}

TEST(RSymbol, ClonesCopiesAndOwners)
{
    auto window = fortyWindow();
    auto other = fortyWindow();
    RSymbol symbol(window.get(), 2, 3, stTriangle, 1.5, 4, 5, lwThin, lsDashed, true, false, false);
    // A null window leaves the clone in the window of the original.
    std::unique_ptr<RSymbol> clone(symbol.createClone(nullptr));
    EXPECT_EQ(clone->window, window.get());
    EXPECT_EQ(clone->borderStyle, lsSolid);
    EXPECT_FALSE(clone->dragging);
    EXPECT_EQ(clone->symbolType, stTriangle);
    std::unique_ptr<RSymbol> copy(symbol.createCopy(other.get()));
    EXPECT_EQ(copy->window, other.get());
    // The original was built with dragging off, but the copy can be dragged. Clones keep the
    // setting.
    EXPECT_TRUE(copy->dragging);
    EXPECT_TRUE(copy->postData);
    EXPECT_FALSE(copy->clipping);
    // The forty window holds one unit per cm.
    EXPECT_DOUBLE_EQ(copy->x, 2.5);
    EXPECT_DOUBLE_EQ(copy->y, 3.5);
    EXPECT_FALSE(symbol.convertCoords(window.get()));
    EXPECT_FALSE(symbol.convertCoords(nullptr));

    // Into a window of ten units per cm on the same page: the page position stays.
    const QImage device(fortyWidth, fortyHeight, QImage::Format_ARGB32);
    RWindow tens(nullptr, 0, 100, 10, 2, 0, 50, 5, 3, const_cast<QImage*>(&device));
    // Converts in place. The symbol is 2 cm and 3 cm from the origin, which at ten units per cm
    // makes 20 and 30.
    ASSERT_TRUE(symbol.convertCoords(&tens));
    EXPECT_EQ(symbol.window, &tens);
    EXPECT_NEAR(symbol.x, 20, 1e-9);
    EXPECT_NEAR(symbol.y, 30, 1e-9);
}

TEST(RSymbol, PickSquareAroundTheSymbol)
{
    auto window = fortyWindow();
    RSymbol symbol(window.get(), 5, 2.5, stSquare, 2, 4, 1, lwThin, lsSolid, true, false, true);
    QPixmap pixmap(fortyWidth, fortyHeight);
    symbol.capture(&pixmap, window.get());
    // 2 * 0.11 cm at 40 pixels per cm: a square of 9 pixels, widened by 0.05 cm.
    EXPECT_EQ(symbol.boundingRect, QRect(273, 613, 13, 13));
    ASSERT_EQ(symbol.pickPolygons.size(), 1);
    EXPECT_GE(symbol.pieceAt(280, 620), 0);
    // x = 300 is 20 pixels from the centre and outside the square, which ends before 286; a
    // negative index means that nothing was hit.
    EXPECT_LT(symbol.pieceAt(300, 620), 0);
    // Positive pixel y points down, so the symbol goes one unit to the right and one unit down,
    // from 2.5 to 1.5.
    ASSERT_TRUE(symbol.translate(40, 40, window.get()));
    EXPECT_DOUBLE_EQ(symbol.x, 6);
    EXPECT_DOUBLE_EQ(symbol.y, 1.5);
}
