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

TEST(RMapStatistics, ClipboardRowsKeepTheTextsOfTheStringFunctions)
{
    struct
    {
        double lon, lat, year, month, day, hour, minute;
        const char* type;
        const char* row; // from the station id on; null: the coordinates as QString::number gives them
    } cases[] = {
        // Halves at the sixth digit round away from zero; exact in single precision.
        {10.53125, -3.140625, 2005, 6, 15, 12, 0, "B", "10.5313\t-3.14063\t1\tC\tL\tB\t2005-06-15T12:00:01"},
        {-0.0001234567, 1e-5, 0, 1, 1, 0, 59, "b", "-0.000123457\t1e-05\t2\tC\tL\tB\t0000-01-01T00:59:01"},
        {39.999999, -59.999996, 9999, 12, 31, 23, 0, "c", "40\t-60\t3\tC\tL\tC\t9999-12-31T23:00:01"},
        {-0.0, 0.0, 2005, 6, 15, 12, 0, "X", nullptr},
        // Years beyond four digits, before year 0, and none.
        {1.5, 2.25, 10000, 2, 3, 4, 5, "", "1.5\t2.25\t5\tC\tL\t\t10000-02-03T04:05:01"},
        {1.5, 2.25, -5, 2, 3, 4, 5, "Q", "1.5\t2.25\t6\tC\tL\t\t-005-02-03T04:05:01"},
        {1.5, 2.25, miss, 2, 3, 4, 5, "B", "1.5\t2.25\t7\tC\tL\tB\tT04:05:01"},
        // Months, days, hours and minutes out of range cut the text there.
        {1.5, 2.25, 2005, 13, 3, 4, 5, "B", "1.5\t2.25\t8\tC\tL\tB\t2005T04:05:01"},
        {1.5, 2.25, 2005, 2, 0, 24, 5, "B", "1.5\t2.25\t9\tC\tL\tB\t2005-02"},
        {1.5, 2.25, 2005, 2, 32, 4, 60, "B", "1.5\t2.25\t10\tC\tL\tB\t2005-02T04"},
        {1.5, 2.25, 2005, miss, 3, miss, 5, "B", "1.5\t2.25\t11\tC\tL\tB\t2005"},
    };
    std::vector<StoredStation> stations;
    for (const auto& c : cases) {
        StoredStation s = station("C", "L", c.lon, c.lat, c.year, c.month, c.day, c.type);
        s.hour = c.hour;
        s.minute = c.minute;
        stations.push_back(s);
    }
    MapView v(stations, -180, 180, -90, 90);
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), int(std::size(cases)));
    v.window.copyLabels = false;
    v.map->clipboardCopy();
    const QStringList rows = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(rows.size(), int(std::size(cases)) + 1);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        const QString expected = c.row ? QString::fromLatin1(c.row)
                                       : QString::number(c.lon, 'g', 6) + '\t' + QString::number(c.lat, 'g', 6)
                                             + "\t4\tC\tL\tX\t2005-06-15T12:00:01";
        EXPECT_EQ(rows[int(k)].toStdString(), expected.toStdString()) << k;
    }
    EXPECT_EQ(rows.last(), "");

    // Rows of coordinates alone, more than one buffer's worth.
    std::vector<StoredStation> many(300, station("C", "L", 10.53125, -3.140625));
    MapView w(many, -180, 180, -90, 90);
    w.capture();
    w.window.copyLabels = false;
    w.window.copyMetadata = false;
    w.map->clipboardCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("10.5313\t-3.14063\n").repeated(300));
}
