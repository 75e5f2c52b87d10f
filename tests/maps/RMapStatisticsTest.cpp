#include "MapWindowFixture.h"

#include "science/R3VarStatistics.h"
#include "science/RHistogram.h"
#include "util/NumericRanges.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

const double miss = QEL::missDOUBLE;

} // namespace

TEST(RMapStatistics, RangesAndHistogramsOfTheValidStations)
{
    const struct
    {
        const char* name;
        std::vector<StoredStation> stations;
        int timeBins; // -1: any non-empty
        int dated;
    } cases[] = {
        {"one month", {station("A", "1", 0, 20, 2005, 3, 1), station("A", "2", 10, 30, 2005, 3, 29)}, -1, 2},
        {"decades", {station("A", "1", 0, 20, 1980, 1, 1), station("A", "2", 10, 30, 2020, 12, 1)}, -1, 2},
        {"undated", {station("A", "1", 0, 20, miss, miss, miss), station("A", "2", 10, 30, miss, miss, miss)}, 0, 0},
        {"none valid", {station("A", "1", 100, 20)}, 0, 0},
    };
    for (const auto& c : cases) {
        MapView v(c.stations);
        v.capture();
        double lonLo, lonHi, latLo, latHi;
        R3VarStatistics* stats = v.map->varStatistics(lonLo, lonHi, latLo, latHi);
        ASSERT_NE(stats, nullptr) << c.name;
        if (v.map->validStations.size() > 0) {
            EXPECT_EQ(lonLo, 0) << c.name;
            EXPECT_EQ(lonHi, 10) << c.name;
            EXPECT_EQ(latLo, 20) << c.name;
            EXPECT_EQ(latHi, 30) << c.name;
        } else {
            EXPECT_EQ(lonLo, -1e10) << c.name;
            EXPECT_EQ(latHi, 1e10) << c.name;
        }
        RHistogram* season = v.map->seasonHistogram();
        EXPECT_EQ(season->title, "Day of Year");
        EXPECT_EQ(season->count, c.dated) << c.name;
        if (v.map->validStations.size() > 0) {
            EXPECT_EQ(season->binCount, 26) << c.name;
            EXPECT_EQ(season->start, 0) << c.name;
            // The histogram widens its range by a thousandth.
            EXPECT_NEAR(season->binWidth * 26, 366, 0.4) << c.name;
        } else {
            EXPECT_EQ(season->binCount, 0) << c.name;
        }

        RHistogram* time = v.map->timeHistogram();
        EXPECT_EQ(time->title, "Time [yrs]");
        EXPECT_EQ(time->count, c.dated) << c.name;
        if (c.timeBins == 0) {
            EXPECT_EQ(time->binCount, 0) << c.name;
            continue;
        }
        double lo, hi, first, minor, major;
        autoScale(time->minimum, time->maximum, lo, hi, first, minor, major);
        EXPECT_LE(time->binWidth, 1.0 * 1.001 + 1e-12) << c.name;
        EXPECT_LE(time->binWidth, 0.25 * minor * 1.001 + 1e-12) << c.name;
    }
}

TEST(RMapStatistics, KeptUntilTheNextFullRedraw)
{
    MapView v({station("A", "1", 0, 20), station("A", "2", 10, 30)});
    v.capture();
    RHistogram* first = v.map->timeHistogram();
    EXPECT_EQ(v.map->timeHistogram(), first);
    EXPECT_EQ(v.map->seasonHistogram(), v.map->seasonHist);
    v.map->erase();
    v.capture();
    EXPECT_EQ(v.map->timeHist, first); // a quick redraw keeps them
    v.map->setToDo(RMapWindow::SelectStations);
    v.capture();
    EXPECT_EQ(v.map->timeHist, nullptr);
    EXPECT_EQ(v.map->statistics, nullptr);
    EXPECT_NE(v.map->timeHistogram(), nullptr);
}

TEST(RMapStatistics, ClipboardTablesOfTheValidStations)
{
    const QString header = "Longitude [degrees East]\tLatitude [degrees North]\tStation ID\tCruise\tStation\tType\t"
                           "yyyy-mm-ddThh:mm:ss.sss\n";
    MapView v({station("C1", "7", 1.23456789, 20.5, 2005, 6, 15), station("X", "9", 100, 20),
               station("C2", "8", -3, 30, 2006, 1, 2, "C")});
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 2);
    QClipboard* clipboard = QGuiApplication::clipboard();

    const int n = v.map->clipboardCopy();
    const QString text = clipboard->text();
    EXPECT_EQ(n, text.length());
    const QStringList lines = text.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0] + '\n', header);
    EXPECT_TRUE(lines[1].startsWith("1.23457\t20.5\t1\tC1\t7\tB\t2005-06-15T12:00:")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("-3\t30\t3\tC2\t8\tC\t2006-01-02T12:00:")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(v.window.reloads, 1);
    // What the dialog is shown with.
    EXPECT_EQ(v.window.presets, std::vector<int>({0, 0, 0, 1, 0, 1, 0}));

    // Semicolons without labels and metadata; projected X/Y on the plain map stay degrees.
    v.window.copySeparator = 1;
    v.window.copyLabels = false;
    v.window.copyMetadata = false;
    v.window.copyCoordinates = 1;
    v.map->clipboardCopy();
    EXPECT_EQ(clipboard->text(), "1.23457;20.5\n-3;30\n");

    // Cancelled: nothing copied, the clipboard stays.
    v.window.copyAccepted = false;
    EXPECT_EQ(v.map->clipboardCopy(), 0);
    EXPECT_EQ(clipboard->text(), "1.23457;20.5\n-3;30\n");
}

TEST(RMapStatistics, ProjectedCopiesOnACurvedMap)
{
    MapView v({station("C1", "7", 10, 20)}, -60, 60, -40, 40, RGeographicMap::Mollweide);
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 1);
    v.window.copyLabels = false;
    v.window.copyMetadata = false;
    v.window.copyCoordinates = 1;
    v.window.copySeparator = 2;
    v.map->clipboardCopy();
    double x = 10;
    double y = 20;
    v.view.geoMap->project(x, y);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::number(x, 'g', 6) + "," + QString::number(y, 'g', 6) + "\n");
    v.window.copyCoordinates = 0;
    v.map->clipboardCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "10,20\n");
}
