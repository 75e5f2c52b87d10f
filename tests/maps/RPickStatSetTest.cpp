/*
 * Checks the list of picked stations: the look proposed for the next pick, changes to single
 * picks, renumbering, and how the list follows the map's valid stations. The properties of a pick
 * sit in parallel lists such as stationIds, symbolTypes and frameColors. The proposed look depends
 * on the picks already present, so the tests ask for it before each append. Some tests use a
 * free-standing set, while those that need stations or pixel positions use the set owned by a map
 * window.
 */
#include "MapWindowFixture.h"

#include "maps/RPickStatSet.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

struct Look
{
    int symbol;
    int frame;
    int fill;
    int width;
};

// The properties nextDfltProperties gives.
struct Next
{
    // nextDfltProperties fills the members through its reference parameters, so they need no
    // initial values. Its order of fill, width, frame and line is also that of append and
    // setProperties.
    explicit Next(const RPickStatSet& set) { set.nextDfltProperties(symbol, fill, width, frame, line, style, align); }
    SymbolType symbol;
    int fill, frame, line;
    LineWidth width;
    LineStyle style;
    RTextAlign align;
};

Look nextLook(const RPickStatSet& set)
{
    const Next next(set);
    // These three hold for whatever pick is proposed, so they are checked here and left out of
    // Look.
    EXPECT_EQ(next.line, next.frame);
    EXPECT_EQ(next.style, lsSolid);
    EXPECT_EQ(next.align.alignment(), RTextAlign::LeftTop);
    return {next.symbol, next.frame, next.fill, next.width};
}

void appendNext(RPickStatSet& set, int id)
{
    const Next p(set);
    ASSERT_TRUE(set.append(id, p.symbol, p.fill, p.width, p.frame, p.line, p.style, p.align));
}

} // namespace

TEST(RPickStatSet, NewPicksCycleThroughSymbolsAndColours)
{
    // Rows are symbol, frame, fill and width. Symbols repeat after 8 picks and colours after 15,
    // so pick 16 has colour 4 again but with symbol 7. Picks 1 to 8 are filled in the frame
    // colour, 9 to 16 have fill -1, and 17 is filled again. Symbols 5 to 7 take width 2.
    const Look table[] = {
        {0, 4, 4, 1},   {1, 1, 1, 1},   {2, 3, 3, 1},   {3, 6, 6, 1},   {4, 8, 8, 1},   {5, 0, 0, 2},
        {6, 12, 12, 2}, {7, 2, 2, 2},   {0, 9, -1, 1},  {1, 14, -1, 1}, {2, 5, -1, 1},  {3, 13, -1, 1},
        {4, 10, -1, 1}, {5, 11, -1, 2}, {6, 7, -1, 2},  {7, 4, -1, 2},  {0, 1, 1, 1},
    };
    RPickStatSet set;
    for (int i = 0; i < 17; ++i) {
        // Read before the append, since adding the pick changes the proposal.
        const Look look = nextLook(set);
        EXPECT_EQ(look.symbol, table[i].symbol) << "pick " << i + 1;
        EXPECT_EQ(look.frame, table[i].frame) << "pick " << i + 1;
        EXPECT_EQ(look.fill, table[i].fill) << "pick " << i + 1;
        EXPECT_EQ(look.width, table[i].width) << "pick " << i + 1;
        appendNext(set, 100 + i);
    }
    EXPECT_EQ(set.count(), 17);
    // The same station once only.
    EXPECT_FALSE(set.append(100, stDot, 1, lwThin, 1, 1, lsSolid, RTextAlign()));
    EXPECT_EQ(set.count(), 17);
}

TEST(RPickStatSet, FreedLooksAreReusedAndForeignColoursIgnored)
{
    RPickStatSet set;
    for (int id = 0; id < 5; ++id)
        appendNext(set, id);
    ASSERT_TRUE(set.remove(2));
    // The argument is a place in the list, not a station id: station 4 is still there, but after
    // the removal the places end at 3.
    EXPECT_FALSE(set.remove(4));
    EXPECT_FALSE(set.remove(-1));
    // The removed pick had symbol 2 and colour 3, the only ones of the first five now unused, so
    // they come up again before anything later in the cycle.
    const Look freed = nextLook(set);
    EXPECT_EQ(freed.symbol, 2);
    EXPECT_EQ(freed.frame, 3);
    // A frame colour beyond the standard ones is not counted; colour 4 stays the least used tie.
    set.setProperties(0, stDot, 20, lwThin, 20, 20, lsDashed, RTextAlign(RTextAlign::RightTop));
    // Place 9 is past the four remaining picks, so this call changes nothing.
    set.setProperties(9, stDot, 1, lwThin, 1, 1, lsSolid, RTextAlign());
    // Pick 0 gave up colour 4 for 20, so 4 and 3 are both unused, and 4 comes first in the cycle.
    // Symbol 2 is still the free one.
    const Look after = nextLook(set);
    EXPECT_EQ(after.frame, 4);
    EXPECT_EQ(after.symbol, 2);
    SymbolType symbol;
    int fill, frame, line;
    LineWidth width;
    LineStyle style;
    RTextAlign align;
    set.properties(0, symbol, fill, width, frame, line, style, align);
    EXPECT_EQ(fill, 20);
    EXPECT_EQ(style, lsDashed);
    EXPECT_EQ(align.alignment(), RTextAlign::RightTop);
}

TEST(RPickStatSet, OrderChangesAndCopies)
{
    RPickStatSet set;
    for (int id : {3, 5, 7, 9, 12})
        appendNext(set, id);
    // Station 5 becomes station 9, and the ids it passes move down by one: 7 to 6 and 9 to 8. Ids
    // 3 and 12 lie outside the span and stay. The order of the picks does not change, only their
    // numbers.
    set.applyOrderChange(5, 9);
    EXPECT_EQ(set.stationIds, QList<int>({3, 9, 6, 8, 12}));
    set.applyOrderChange(6, 6);
    EXPECT_EQ(set.stationIds, QList<int>({3, 9, 6, 8, 12}));
    // Towards the start: the stations passed move up by one.
    set.applyOrderChange(12, 6);
    EXPECT_EQ(set.stationIds, QList<int>({3, 10, 7, 9, 6}));

    RPickStatSet copy;
    // A pick of its own shows that inheriting replaces the list rather than adding to it.
    appendNext(copy, 50);
    copy.inheritFrom(&set);
    EXPECT_EQ(copy.stationIds, set.stationIds);
    EXPECT_EQ(copy.frameColors, set.frameColors);
    EXPECT_EQ(copy.symbolTypes, set.symbolTypes);
    EXPECT_TRUE(copy.clear());
    // clear tells whether there was anything to remove, so the second call gives false.
    EXPECT_FALSE(copy.clear());
}

TEST(RPickStatSet, PicksFollowTheValidStationsAndTheStationType)
{
    MapView v({station("A", "1", 0, 20, 2005, 6, 15, "B"), station("A", "2", 5, 20, 2005, 6, 15, "C"),
               station("A", "3", 10, 20), station("A", "4", 100, 20)});
    RPickStatSet& picks = v.map->pickedStations;
    // Only the owned list picks interactively.
    RPickStatSet loose;
    EXPECT_FALSE(loose.append(0, RTextAlign()));
    ASSERT_TRUE(picks.append(0, RTextAlign(RTextAlign::RightBottom)));
    ASSERT_TRUE(picks.append(1, RTextAlign()));
    // Station 3 at longitude 100 is off the map, yet the append accepts it; validity is only
    // enforced by the redraw further down.
    ASSERT_TRUE(picks.append(3, RTextAlign()));
    EXPECT_FALSE(picks.append(0, RTextAlign()));
    // The short append is given no symbol, so each pick gets one that goes with its station: type
    // B yields stDot and type C yields -1.
    EXPECT_EQ(picks.symbolTypes, QList<SymbolType>({stDot, static_cast<SymbolType>(-1), stSquare}));
    EXPECT_EQ(picks.textAligns.first().alignment(), RTextAlign::RightBottom);
    EXPECT_EQ(picks.sampleCount(), 3);

    // Station 3 lies outside the map: the redraw drops it.
    v.capture();
    EXPECT_EQ(picks.stationIds, QList<int>({0, 1}));
    EXPECT_EQ(picks.validID(1), 1);
    EXPECT_EQ(picks.validID(5), -1);
    // validateSet returns how many picks it dropped. It is 0 here because the capture has already
    // removed station 3.
    EXPECT_EQ(picks.validateSet(), 0);
    v.map->validStations.clear();
    EXPECT_EQ(picks.validateSet(), 2);
    EXPECT_EQ(picks.count(), 0);
    EXPECT_EQ(picks.sampleCount(), 0);
}

TEST(RPickStatSet, MapMarksOpenDotsWithoutStationWindows)
{
    MapView v({station("A", "1", 0, 20)});
    // Needed before drawing, as the pixel positions come from the selection.
    v.capture();
    RPickStatSet& picks = v.map->pickedStations;
    ASSERT_TRUE(picks.append(0, stSquare, 4, lwThin, 4, 4, lsSolid, RTextAlign()));
    const QPoint at(v.map->validStations.px[0], v.map->validStations.py[0]);
    QPixmap without(v.pixmap.size());
    without.fill(Qt::white);
    {
        QPainter p(&without);
        picks.drawStations(&p, nullptr);
    }
    // An open dot: the centre stays white.
    EXPECT_EQ(without.toImage().pixelColor(at).rgb(), QColor(Qt::white).rgb());

    // With a station window present the same pick is drawn filled in its colour 4, where before it
    // was an open dot despite its square symbol and fill.
    auto* profiles = new RDataWindow(&v.view, &v.data.collection, RDataWindow::STATION);
    v.view.setDataWin(profiles, 0);
    QPixmap with(v.pixmap.size());
    with.fill(Qt::white);
    {
        QPainter p(&with);
        picks.drawStations(&p, nullptr);
    }
    EXPECT_EQ(with.toImage().pixelColor(at).rgb(), v.map->colorScale.colors.at(4).rgb());
}
