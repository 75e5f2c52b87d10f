/*
 * Checks a map statistics dialog against a fixed set of ten stations: the figures it displays, the
 * text report it copies and the plot pages its buttons open. The tests build a map view, capture
 * it and then construct the dialog, and two of them zoom the map first, so that visible and
 * overall figures differ. Expected values are partly worked out by hand and partly read back from
 * the statistics objects the map holds. Plot pages go to a recording window, which lets the tests
 * inspect them without waiting for a user.
 */
#include "dialogs/selection/DlgMapStatistics.h"

#include "../drawing/LabelFonts.h"
#include "Shots.h"
#include "StatisticsReportText.h"
#include "maps/MapWindowFixture.h"
#include "science/R3VarStatistics.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "ui/DlgCustomPage.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace maptest;
using namespace statisticstext;

namespace {

// Ten stations along a diagonal of the map, over two decades and the seasons; the window zoomed onto
// the six from 5 W to 20 E.
std::vector<StoredStation> tenStations()
{
    std::vector<StoredStation> stations;
    for (int i = 0; i < 10; ++i) {
        // Longitudes run from -15 to 25 in steps of 5, but the last station is at 35 instead of
        // 30.
        const double lon = i < 9 ? -15 + 5 * i : 35;
        stations.push_back(
            station("C", QByteArray::number(i + 1).constData(), lon, 12 + 4 * i, 2000 + 2 * i, 1 + i, 1 + 2 * i));
    }
    return stations;
}

void zoom(MapView& v, double west, double east, double south, double north)
{
    // The corners are by-value copies that project overwrites, so the viewport is set in projected
    // coordinates while callers pass degrees.
    v.view.geoMap->project(west, south);
    v.view.geoMap->project(east, north);
    v.map->setViewportDomain(west, east, south, north);
}

// The main window of the map tests, recording the plot pages it runs.
class PageWindow : public MapTestWindow
{
public:
    int runStandardDialog(QDialog& dialog) override
    {
        // The cast gives null for other dialogs, which then take the inherited route.
        if (auto* page = qobject_cast<DlgCustomPage*>(&dialog)) {
            pages << QStringLiteral("%1 %2").arg(page->windowTitle()).arg(int(page->page()->kind()));
            data << page->page()->data();
            // Clearing the name limits each request to one picture, so later pages are recorded
            // without overwriting it.
            if (!shotName.isEmpty()) {
                page->show();
                saveShot(page, shotName);
                shotName.clear();
            }
            return QDialog::Accepted;
        }
        return MapTestWindow::runStandardDialog(dialog);
    }
    QStringList pages;
    // Borrowed pointers, kept only to compare identity.
    QList<void*> data;
    QString shotName;
};

// Reads one row by object name, the axis prefix plus the field, such as "XMean"; all six line
// edits must exist because each result is dereferenced.
QStringList rowTexts(const DlgMapStatistics& d, const char* axis)
{
    QStringList texts;
    for (const char* field : {"Label", "Mean", "SDev", "nPts", "Min", "Max"})
        texts << d.findChild<QLineEdit*>(QLatin1String(axis) + QLatin1String(field))->text();
    return texts;
}

} // namespace

TEST(DlgMapStatistics, SummaryOfTheVisibleAndExtremesOfAllValidStations)
{
    labelRenderer();
    MapView v(tenStations());
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 10);
    zoom(v, -7, 22, 15, 45);
    DlgMapStatistics d(&v.window, &v.data.collection, v.map);
    EXPECT_EQ(d.windowTitle(), "Map Statistics");
    // Mean, deviation and count cover the visible longitudes -5 to 20: the mean is 7.5 and the
    // squared deviations sum to 437.5, so sqrt(437.5 / 5) = 9.3541. The limits -15 and 35 come
    // from all ten stations.
    EXPECT_EQ(rowTexts(d, "X"), (QStringList {"Longitude", "7.5", "9.3541", "6", "-15", "35"}));
    EXPECT_EQ(rowTexts(d, "Y"), (QStringList {"Latitude", "30", "7.4833", "6", "12", "48"}));
    EXPECT_EQ(d.xRow.label->selectedText(), "Longitude");
    EXPECT_TRUE(d.PushButton5->isDefault());
    for (const char* name : {"HistX", "HistY", "HistX_Y", "HistTime", "HistSeason", "ClipboardCopy", "helpButton"})
        EXPECT_NE(d.findChild<QPushButton*>(name), nullptr) << name;
    d.show();
    EXPECT_TRUE(saveShot(d, "DlgMapStatistics.png"));
}

TEST(DlgMapStatistics, ReportOnTheClipboard)
{
    labelRenderer();
    MapView v(tenStations());
    v.capture();
    zoom(v, -7, 22, 15, 45);
    // A known text beforehand ensures that a report left by an earlier copy cannot satisfy the
    // comparison.
    QApplication::clipboard()->setText("before");
    DlgMapStatistics d(&v.window, &v.data.collection, v.map);

    double lonLo, lonHi, latLo, latHi;
    const R3VarStatistics* s = v.map->varStatistics(lonLo, lonHi, latLo, latHi);
    const RHistogram2D& joint = *s->histogram2D();
    const RHistogram& time = *v.map->timeHistogram();
    const RHistogram& season = *v.map->seasonHistogram();
    EXPECT_EQ(joint.pointCount, 6);
    EXPECT_EQ(time.count, 10);
    // The expected block mixes scopes as the dialog does: mean and deviation of the six visible
    // stations, limits of all ten.
    QString expected
        = block("X Variable:\n", "Longitude", joint.xMean, joint.xStdDev, 6, -15, 35, *s->histogram(RProjector::X));
    expected += block("Y Variable:\n", "Latitude", joint.yMean, joint.yStdDev, 6, 12, 48, *s->histogram(RProjector::Y));
    expected += block("Time:\n", "Time [yrs]", time.mean, time.standardDeviation, time.count, time.minimum,
                      time.maximum, time);
    expected += block("Season:\n", "Day of Year", season.mean, season.standardDeviation, season.count, season.minimum,
                      season.maximum, season);
    expected += tiles(
        "Longitude/Latitude Distribution: Tile Counts (Visible)\nix\tiy\twest\teast\tsouth\tnorth\tcount\n", joint);
    // The tiles must add up to the six visible stations, so none is lost or counted twice.
    double tileSum = 0;
    for (double count : joint.counts)
        tileSum += count;
    EXPECT_EQ(tileSum, 6);

    // The second press shows that the report replaces the clipboard text and comes out the same
    // again.
    for (int press = 0; press < 2; ++press) {
        d.ClipboardCopy->click();
        EXPECT_EQ(QApplication::clipboard()->text(), expected) << press;
    }
    EXPECT_EQ(d.report(), expected);
    EXPECT_EQ(v.window.boxes,
              QVector<QString>(2, "Copying to Clipboard: Statistics of map copied to clipboard. (1)").toList());
}

TEST(DlgMapStatistics, HistogramPages)
{
    labelRenderer();
    MapView v(tenStations());
    v.capture();
    PageWindow window;
    // Declared after the window, so it is destroyed before the window it refers to.
    ScriptedWindow::AsMainWindow installed(&window);
    DlgMapStatistics d(&window, &v.data.collection, v.map);
    window.shotName = "DlgMapStatistics_time.png";
    d.HistTime->click();
    d.HistSeason->click();
    d.HistX->click();
    d.HistY->click();
    window.shotName = "DlgMapStatistics_distribution.png";
    d.HistX_Y->click();
    EXPECT_EQ(window.pages,
              (QStringList {"Histogram 0", "Histogram 0", "Histogram 0", "Histogram 0", "X/Y Distribution 1"}));
    double lonLo, lonHi, latLo, latHi;
    const R3VarStatistics* s = v.map->varStatistics(lonLo, lonHi, latLo, latHi);
    // Comparing addresses, in click order, proves that the pages plot the map's own histograms and
    // not copies.
    EXPECT_EQ(window.data,
              (QList<void*> {v.map->timeHistogram(), v.map->seasonHistogram(), s->histogram(RProjector::X),
                             s->histogram(RProjector::Y), s->histogram2D()}));
}
