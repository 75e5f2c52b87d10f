/*
 * Checks which stations a map window accepts, where it places them in pixels and which one becomes
 * current. The tests build a MapView over a list of stations, set its filter or drawing
 * properties, and let capture or selectStations fill validStations, whose stationIds, px and py
 * run in parallel. Station ids are places in the list handed to MapView, so the tests can name
 * stations by number. A finished selection is not repeated by the next capture; a test that wants
 * it again must first set SelectStations to do.
 */
#include "MapWindowFixture.h"

#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"
#include "collops/RStation.h"
#include "util/RProgress.h"


#include <gtest/gtest.h>

using namespace maptest;

namespace {

const double miss = QEL::missDOUBLE;

// Three cruises, missing positions, stations on and just outside the border of the map
// -20..40, 10..50, in and out of the year 2005.
std::vector<StoredStation> mixedStations()
{
    // The order fixes the ids 0 to 13 that the tests below refer to, so a new station belongs at
    // the end. Ids 3 and 4 lack a coordinate, 5, 6, 8 and 9 lie 0.001 degrees beyond one border
    // each, 1 and 2 sit on opposite corners, and 7 and 12 are just inside.
    return {
        station("A1", "1", 0, 20),           station("A1", "2", -20, 10),        station("A1", "3", 40, 50, 2004),
        station("A1", "4", miss, 20),        station("B2", "1", 10, miss),       station("B2", "2", -20.001, 30),
        station("B2", "3", 40.001, 30, 2006), station("B2", "4", 39.999, 49.999), station("C3", "1", 5, 9.999),
        station("C3", "2", 5, 50.001),       station("C3", "3", 25, 35, 2003),   station("A1", "5", 12, 12, 2005),
        station("C3", "4", -19.5, 10.5),     station("C3", "5", 30, 40, 2005, 12, 31),
    };
}

// The stations a direct test of every station accepts, in id order.
QVector<int> bruteForce(MapView& v, bool inverted)
{
    QVector<int> ids;
    RCollectionInventory* inventory = v.data.collection.collectionInventory();
    v.filter().enableChecks();
    for (int id = 0; id < v.data.collection.stationCount(); ++id) {
        const double lon = inventory->longitude(id, v.view.geoMap);
        const double lat = inventory->latitude(id);
        // A missing coordinate rules a station out before the filter is asked, so inverting the
        // filter cannot bring it back.
        if (lon == miss || lat == miss)
            continue;
        const bool passes = v.filter().isValid(id, false, nullptr);
        // Inversion is applied to the filter's answer alone. The inside test stands apart from it,
        // so a station outside the map stays out in the inverted cases too.
        if (passes != inverted && v.view.geoMap->isInsideDomain(lon, lat, 0.0, 0.0))
            ids.append(id);
    }
    return ids;
}

} // namespace

TEST(RMapWindowStations, ValidStationsAreTheDirectlyTestedOnes)
{
    const struct
    {
        const char* name;
        bool inverted;
        bool period;
        bool cruises;
    } cases[] = {
        {"relaxed", false, false, false},         {"inverted relaxed", true, false, false},
        {"period 2005", false, true, false},      {"inverted period", true, true, false},
        {"cruises A* and C*", false, false, true}, {"inverted cruises and period", true, true, true},
    };
    for (const auto& c : cases) {
        MapView v(mixedStations());
        // The period runs to the last minute of 2005, which takes in station 13, dated 31
        // December, and leaves out 2 and 10 from 2004 and 2003.
        if (c.period)
            v.filter().setPeriod(2005, 1, 1, 0, 0, 2005, 12, 31, 23, 59);
        // The patterns match A1 and C3 but not B2, which holds ids 4 to 7. Of those only station 7
        // lies inside the map, so it alone tells this case from the relaxed one.
        if (c.cruises)
            v.filter().setNames({"A*", "C*"}, "*", "0", "99999999", 0, 99999999);
        // The filter must be complete before capture, as that is when the stations are selected.
        v.filter().isInverting = c.inverted;
        v.capture();
        const QVector<int> expected = bruteForce(v, c.inverted);
        EXPECT_EQ(v.map->validStations.stationIds, expected) << c.name;
        // Fatal on a mismatch, because the loop below indexes px and py up to the expected size.
        ASSERT_EQ(v.map->validStations.px.size(), expected.size()) << c.name;
        EXPECT_FALSE(v.map->isToDo(RMapWindow::SelectStations)) << c.name;
        // Pixel positions follow the window's transformation.
        RCollectionInventory* inventory = v.data.collection.collectionInventory();
        for (int k = 0; k < expected.size(); ++k) {
            double x = inventory->longitude(expected[k], v.view.geoMap);
            double y = inventory->latitude(expected[k]);
            // project replaces x and y in place, from degrees to projected coordinates, which
            // pixelX and pixelY then take.
            v.view.geoMap->project(x, y);
            EXPECT_EQ(v.map->validStations.px[k], v.map->pixelX(x)) << c.name;
            EXPECT_EQ(v.map->validStations.py[k], v.map->pixelY(y)) << c.name;
        }
        // The first valid station became current.
        EXPECT_EQ(v.view.currentStation, expected.value(0, -1)) << c.name;
    }
    // Just inside the border counts, a thousandth outside does not; the border itself is the
    // map's inside test, which the direct test above shares.
    MapView v(mixedStations());
    v.capture();
    EXPECT_TRUE(v.map->validStations.stationIds.contains(7));
    EXPECT_TRUE(v.map->validStations.stationIds.contains(12));
    // Ids 3 and 4 have a missing coordinate; the other four are each just past a different border:
    // west, east, south and north.
    for (int outside : {3, 4, 5, 6, 8, 9})
        EXPECT_FALSE(v.map->validStations.stationIds.contains(outside)) << outside;
}

TEST(RMapWindowStations, AFullRedrawKeepsAValidCurrentStationAndAnnouncesItself)
{
    MapView v(mixedStations());
    // Station 7 is valid but not the first valid one, so finding it still current afterwards shows
    // that the selection did not simply start over at the front.
    v.view.currentStation = 7;
    v.view.currentSample = 0;
    QStringList info;
    QObject::connect(v.map, &RMapWindow::infoMsg, [&](const QString& text) { info << text; });
    v.capture();
    // The message carries 14, the number of stations in the collection, not the number accepted:
    // at least six of the 14 are left out.
    EXPECT_EQ(info, QStringList({"14"}));
    EXPECT_EQ(v.view.currentStation, 7);
    EXPECT_EQ(v.window.modePaneUpdates, 1);
    EXPECT_TRUE(v.window.boxes.isEmpty());
    // The cast gives both sides the same pointer type for the comparison.
    EXPECT_EQ(v.window.canvasWidget.scrolledTo, static_cast<RWindow*>(v.map));
    // A quick redraw selects nothing anew.
    v.map->erase();
    v.capture();
    // Still one message: erase drops the drawing but not the selection, so the second capture
    // draws again from the stations already chosen.
    EXPECT_EQ(info.size(), 1);
    EXPECT_FALSE(v.map->pieces.isEmpty());
}

TEST(RMapWindowStations, SelectingAloneDrawsNothingAndAFullCaptureDrawsTheSameStations)
{
    MapView drawn(mixedStations());
    drawn.capture();
    MapView selected(mixedStations());
    QStringList info;
    QObject::connect(selected.map, &RMapWindow::infoMsg, [&](const QString& text) { info << text; });
    // Called without capture, the selection has to give the same ids, pixels and current station
    // as the full redraw above, while pieces stays empty and the canvas is not scrolled.
    selected.map->selectStations();
    EXPECT_EQ(selected.map->validStations.stationIds, drawn.map->validStations.stationIds);
    EXPECT_EQ(selected.map->validStations.px, drawn.map->validStations.px);
    EXPECT_EQ(selected.map->validStations.py, drawn.map->validStations.py);
    EXPECT_EQ(selected.view.currentStation, drawn.view.currentStation);
    EXPECT_EQ(selected.window.modePaneUpdates, 1);
    EXPECT_EQ(info, QStringList({"14"}));
    EXPECT_FALSE(selected.map->isToDo(RMapWindow::SelectStations));
    EXPECT_TRUE(selected.map->pieces.isEmpty());
    EXPECT_EQ(selected.window.canvasWidget.scrolledTo, nullptr);
}

TEST(RMapWindowStations, ColourByCruiseDrawsEveryStationInItsCruisesColour)
{
    // Cruises 0, 1, 2 alternate within one batch.
    std::vector<StoredStation> stations;
    const char* cruises[] = {"K0", "K1", "K2", "K0", "K1", "K2"};
    for (int i = 0; i < 6; ++i)
        stations.push_back(station(cruises[i], "1", -7 + 8 * i, 33));
    for (bool quick : {false, true}) {
        MapView v(stations);
        v.map->setSymbolProperties(stSquare, -2, 4.0, 0.2);
        v.map->setAxisProperties(true, false, 0); // no graticule over the symbols
        v.capture();
        // The first capture selects and draws; erasing and capturing again draws from the kept
        // selection. Both ways must colour alike.
        if (quick) {
            v.map->erase();
            v.capture();
        }
        const QImage image = v.pixmap.toImage();
        const int* cruiseIds = v.data.collection.collectionInventory()->cruiseIdData();
        ASSERT_EQ(v.map->validStations.size(), 6);
        for (int k = 0; k < 6; ++k) {
            const int id = v.map->validStations.stationIds[k];
            // The cruise id picks the colour, wrapping round after 16: cruise 17 would share the
            // colour of cruise 1. The id is looked up by station id, not by the place k in the
            // valid list.
            const QColor expected = v.map->colorScale.colors.at(RWindow::stdColor[cruiseIds[id] % 16]);
            EXPECT_EQ(image.pixelColor(v.map->validStations.px[k], v.map->validStations.py[k]).rgb(), expected.rgb())
                << "station " << id << (quick ? " quick" : " full");
        }
    }
}

TEST(RMapWindowStations, AnAbortKeepsTheStationsAcceptedSoFar)
{
    std::vector<StoredStation> stations;
    // Longitudes -10 to 29 and latitudes 20 to 39 keep the 3500 stations inside the map, so only
    // the abort can shorten the result.
    for (int i = 0; i < 3500; ++i)
        stations.push_back(station("A", "1", -10 + (i % 40), 20 + (i % 20)));
    MapView v(stations);
    // Batches of 1000: the second report of three aborts.
    RProgress progress(RProgress::Callback([](double percentage, RProgress::Task, int, bool) {
        return percentage > 50;
    }));
    v.map->progress = &progress;
    v.capture();
    EXPECT_EQ(v.map->validStations.size(), 1000);
    EXPECT_EQ(v.map->validStations.stationIds.last(), 999);
    // The cut-off selection counts as done, so a later capture keeps the 1000 stations with ids 0
    // to 999 rather than starting over.
    EXPECT_FALSE(v.map->isToDo(RMapWindow::SelectStations));
    // Progress levels opened during the selection must be closed on the abort path as well.
    EXPECT_EQ(progress.levelCount(), 0);
}

TEST(RMapWindowStations, NoValidStationIsToldAtMostOncePerDay)
{
    const QString title = QStringLiteral("No valid station found.");
    // Both longitudes lie east of the map's border at 40, so the collection has stations but none
    // is valid.
    MapView v({station("A", "1", 100, 20), station("A", "2", 110, 20)});
    const auto redraw = [&] {
        // Without this the capture would reuse the finished, empty selection and could not raise
        // the message at all.
        v.map->setToDo(RMapWindow::SelectStations);
        v.capture();
    };
    v.capture();
    ASSERT_EQ(v.window.boxes.size(), 1);
    EXPECT_TRUE(v.window.boxes.first().startsWith(title + ": Relax the station filter settings")) << v.window.boxes.first().toStdString();
    EXPECT_EQ(v.view.currentStation, -1);
    // Exactly 1440 minutes after the first message is still too soon. One minute more, 1441 in
    // all, brings the second one.
    v.window.now = v.window.now.addSecs(1440 * 60);
    redraw();
    EXPECT_EQ(v.window.boxes.size(), 1);
    v.window.now = v.window.now.addSecs(60);
    redraw();
    EXPECT_EQ(v.window.boxes.size(), 2);
    v.window.now = v.window.now.addDays(2);
    // Two days have passed, so the time alone would allow a message; batch mode is what keeps it
    // back.
    v.window.batch = true;
    redraw();
    EXPECT_EQ(v.window.boxes.size(), 2);

    // A collection without stations gives no message, since there is no filter setting that could
    // help.
    MapView empty({});
    empty.capture();
    EXPECT_TRUE(empty.window.boxes.isEmpty());
    EXPECT_EQ(empty.map->validStations.size(), 0);
    EXPECT_EQ(empty.view.currentStation, -1);
}

TEST(RMapWindowStations, UpdateStepsAndErasing)
{
    MapView v({station("A", "1", 0, 20)});
    v.capture();
    ASSERT_FALSE(v.map->pieces.isEmpty());
    // The first digit stands for SelectStations, the second for DrawLater, so "01" means selected
    // but still to be drawn later.
    const auto bits = [&] {
        return QString("%1%2").arg(int(v.map->isToDo(RMapWindow::SelectStations))).arg(
            int(v.map->isToDo(RMapWindow::DrawLater)));
    };
    EXPECT_EQ(bits(), "01");
    // Cleared first, so that a step value wrongly setting either flag would show up in the digits.
    v.map->setDone(RMapWindow::DrawLater);
    for (int step : {2, -1}) {
        v.map->setToDo(static_cast<RMapWindow::MapAction>(step));
        EXPECT_EQ(bits(), "00") << step;
        EXPECT_FALSE(v.map->pieces.isEmpty()) << step;
    }
    v.map->setToDo(RMapWindow::DrawLater);
    EXPECT_EQ(bits(), "01");
    EXPECT_FALSE(v.map->pieces.isEmpty());
    // Asking for a new selection also asks for the drawing and throws away the pieces, as they
    // show the old stations. DrawLater alone, above, leaves them in place.
    v.map->setToDo(RMapWindow::SelectStations);
    EXPECT_EQ(bits(), "11");
    EXPECT_TRUE(v.map->pieces.isEmpty());
    EXPECT_FALSE(v.map->drawn);
}

TEST(RMapWindowStations, SelectionTakesTheDirectChooserOrIntegerPath)
{
    const struct
    {
        int n;
        const char* asked;
        int expected; // valid index made current
    } cases[] = {
        {1, "", 0},
        {2, "DlgMultiStatSelect", 1},
        {499, "DlgMultiStatSelect", 498},
        {500, "integer: 500 Matching Stations | Selection [1 - 500] | 1 1..500 1", 6},
    };
    for (const auto& c : cases) {
        MapView v({});
        // Rows count from 0 and the integer answer from 1: the last of n rows is station n - 1,
        // while the answer 7 gives station 6.
        v.window.chooserRow = c.n - 1;
        v.window.integerAnswer = 7;
        // One station elsewhere, then n at one pixel.
        v.map->validStations.append(1000);
        v.map->validStations.px[0] = 10;
        v.map->validStations.py[0] = 10;
        for (int k = 0; k < c.n; ++k) {
            // append also lengthens px and py, so the pixel position can be set through last.
            v.map->validStations.append(k);
            v.map->validStations.px.last() = 300;
            v.map->validStations.py.last() = 200;
        }
        // The click is 3 and 2 pixels off the stations, so they match by nearness. Station 1000 at
        // 10, 10 is too far away to be offered, which is why one station at the spot needs no
        // question.
        v.map->selectStation(QPoint(303, 198), true);
        EXPECT_EQ(v.window.asked.join(""), c.asked) << c.n;
        EXPECT_EQ(v.view.currentStation, c.expected) << c.n;
        EXPECT_EQ(v.view.currentSample, -1) << c.n;
    }
    // Without all the nearest station is taken directly.
    MapView v({});
    v.map->validStations.append(4);
    v.map->validStations.append(5);
    v.map->validStations.px = {10, 300};
    v.map->validStations.py = {10, 200};
    // The click is about 14 pixels from station 4 and several hundred from station 5.
    v.map->selectStation(QPoint(20, 20), false);
    EXPECT_EQ(v.view.currentStation, 4);
    EXPECT_TRUE(v.window.asked.isEmpty());
}

TEST(RMapWindowStations, CruiseHighlightSamplesLongCruises)
{
    std::vector<StoredStation> stations;
    for (int i = 0; i < 25001; ++i)
        stations.push_back(station("LONG", "1", -10 + (i % 50), 20));
    MapView v(stations);
    RCollectionInventory* inventory = v.data.collection.collectionInventory();
    const QELCruiseInfo* cruise = inventory->cruiseInfo("LONG");
    ASSERT_NE(cruise, nullptr);
    ASSERT_EQ(cruise->maxStationID() - cruise->minStationID(), 25000);
    // Taken as a difference, since building the view and looking up the cruise may read metadata
    // as well.
    const int before = v.data.storage->metaReads;
    v.map->highlightCruise("LONG", cruise);
    // Ids 0, 3, ..., 24999.
    EXPECT_EQ(v.data.storage->metaReads - before, 8334);
    // Without cruise information the view repaints.
    v.map->highlightCruise("LONG", nullptr);
    EXPECT_EQ(v.view.lastPaintRequest, qMakePair(-1, false));
}
