#include "datawindows/RDataWindow.h"

#include "DataWindowFixture.h"
#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "maps/RMapWindow.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using namespace dwfixture;

// Per point: X, Y, Z, sample index; per station: first point and valid index.
struct Loaded
{
    std::vector<double> x, y, z;
    std::vector<int> samples, first, validIndex;
};

Loaded loaded(const RDataWindow* w)
{
    Loaded l;
    for (int i = 0; i < w->field.pointCount; ++i) {
        l.x.push_back(w->field.xData[i]);
        l.y.push_back(w->field.yData[i]);
        l.z.push_back(w->field.zData[i]);
        l.samples.push_back(w->dataPointSet.sampleIndex[i]);
    }
    l.first = std::vector<int>(w->dataPointSet.firstPoint.begin(), w->dataPointSet.firstPoint.end());
    l.validIndex = std::vector<int>(w->dataPointSet.validIndex.begin(), w->dataPointSet.validIndex.end());
    return l;
}

const std::vector<Samples> threeStations = {
    // A missing temperature drops the sample; a missing salinity keeps it.
    {{10, 20, 30}, {5, miss, 7}, {35, 35.5, miss}},
    {{0, 50}, {9, 8}, {34, 34.5}},
    // Nothing to plot.
    {{100}, {miss}, {36}},
};

} // namespace

TEST(RDataWindowLoad, ScatterLoadsTheValidStationsAndSkipsSamplesWithoutXOrY)
{
    View v(threeStations, {0, 1, 2});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    EXPECT_EQ(w->maxDataCount(), 6);
    EXPECT_EQ(w->loadData(), 4);
    const Loaded l = loaded(w);
    EXPECT_EQ(l.x, (std::vector<double> {5, 7, 9, 8}));
    EXPECT_EQ(l.y, (std::vector<double> {10, 30, 0, 50}));
    EXPECT_EQ(l.z, (std::vector<double> {35, miss, 34, 34.5}));
    EXPECT_EQ(l.samples, (std::vector<int> {0, 2, 0, 1}));
    EXPECT_EQ(l.first, (std::vector<int> {0, 2, 4}));
    EXPECT_EQ(l.validIndex, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(w->dataXMin, 5);
    EXPECT_EQ(w->dataXMax, 9);
    EXPECT_EQ(w->dataYMin, 0);
    EXPECT_EQ(w->dataYMax, 50);
    EXPECT_EQ(w->dataZMin, 34);
    EXPECT_EQ(w->dataZMax, 35);
    EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
    EXPECT_EQ(w->stationIDs(), (QVector<int> {0, 1, 2}));
    // Each point knows its station and sample.
    EXPECT_EQ(w->dataPointSet.valID(3), 1);
    EXPECT_EQ(w->dataPointSet.sampleCount(0), 2);
}

TEST(RDataWindowLoad, ReloadingIntoTheKeptArraysLoadsAsAFreshWindow)
{
    View v(threeStations, {0, 1, 2});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    ASSERT_EQ(w->loadData(), 4);
    const double* arrays = w->field.xData;
    // What a window's life leaves in its arrays: flagged points, other values beyond the points, a grid.
    std::fill(w->field.valid, w->field.valid + w->field.capacity, static_cast<unsigned char>(0));
    std::fill(w->field.zData, w->field.zData + w->field.capacity, 99.0);
    ASSERT_GT(w->field.setupGrid(0, 10, 10, 0, 50, 10, 5, 5, EquidistantGrid), 0);

    EXPECT_EQ(w->loadData(), 4);
    EXPECT_EQ(w->field.xData, arrays);
    View fresh(threeStations, {0, 1, 2});
    RDataWindow* f = fresh.window(RDataWindow::SCATTER);
    ASSERT_EQ(f->loadData(), 4);
    const Loaded l = loaded(w);
    const Loaded expected = loaded(f);
    EXPECT_EQ(l.x, expected.x);
    EXPECT_EQ(l.y, expected.y);
    EXPECT_EQ(l.z, expected.z);
    EXPECT_EQ(l.samples, expected.samples);
    EXPECT_EQ(l.first, expected.first);
    EXPECT_EQ(std::vector<unsigned char>(w->field.valid, w->field.valid + 4), std::vector<unsigned char>(4, 1));
    EXPECT_EQ(w->field.nx, 0);
    EXPECT_EQ(w->field.estimate, nullptr);
    EXPECT_EQ(w->dataZMin, f->dataZMin);
    EXPECT_EQ(w->dataZMax, f->dataZMax);
}

TEST(RDataWindowLoad, StationScopeLoadsThePicksInPickingOrder)
{
    View v(threeStations, {0, 1, 2});
    v.map->pickedStations.append(1, stDot, 0, lwThin, 0, 0, lsSolid, RTextAlign::LeftTop);
    v.map->pickedStations.append(0, stDot, 0, lwThin, 0, 0, lsSolid, RTextAlign::LeftTop);
    RDataWindow* w = v.window(RDataWindow::STATION);
    EXPECT_EQ(w->maxDataCount(), 5);
    EXPECT_EQ(w->loadData(), 4);
    const Loaded l = loaded(w);
    EXPECT_EQ(l.x, (std::vector<double> {9, 8, 5, 7}));
    EXPECT_EQ(l.first, (std::vector<int> {0, 2}));
    EXPECT_EQ(l.validIndex, (std::vector<int> {1, 0}));
    EXPECT_EQ(w->stationIDs(), (QVector<int> {1, 0}));
}

TEST(RDataWindowLoad, NothingToLoadKeepsTheStepPending)
{
    struct
    {
        RDataWindow::WindowScope scope;
        QVector<int> valid;
    } cases[] = {
        // No section in the view.
        {RDataWindow::SECTION, {0, 1, 2}},
        // No picks.
        {RDataWindow::STATION, {0, 1, 2}},
        // No valid stations.
        {RDataWindow::SCATTER, {}},
    };
    for (const auto& c : cases) {
        View v(threeStations, c.valid);
        RDataWindow* w = v.window(c.scope);
        EXPECT_EQ(w->maxDataCount(), 0) << c.scope;
        EXPECT_EQ(w->loadData(), 0) << c.scope;
        EXPECT_TRUE(w->isToDo(RDataWindow::LoadData)) << c.scope;
        EXPECT_EQ(w->field.pointCount, 0) << c.scope;
    }
}

TEST(RDataWindowLoad, OnePassLoadingThroughTheViewHooks)
{
    View v(threeStations, {0, 1, 2});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    ASSERT_TRUE(w->initDataArrays(w->maxDataCount(), 3, false, false, false, false));
    RStation* station = v.data.collection.station();
    QELVariable* x = v.data.collection.dataVar(1);
    QELVariable* y = v.data.collection.dataVar(0);
    QELVariable* z = v.data.collection.dataVar(2);
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        station->readData(i);
        station->setSampleFilter(w->sampleFilter);
        w->loadStation(station, station->sampleCount(), i, i, count, x, y, z, nullptr, nullptr);
    }
    w->finishLoadData(count, 3);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(loaded(w).x, (std::vector<double> {5, 7, 9, 8}));
    EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
}

TEST(RDataWindowLoad, ViewportCountAndTheSampleUnderTheMouse)
{
    View v(threeStations, {0, 1, 2});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    // Nothing loaded.
    EXPECT_EQ(w->distanceToNearestSample(QPoint(0, 0)), std::numeric_limits<int>::max());
    EXPECT_EQ(w->viewportDataCount(), 0);
    w->loadData();
    w->setUserDomain(6, 10, 60, -5);
    // 7/30, 9/0 and 8/50 lie inside, 5/10 not.
    EXPECT_EQ(w->viewportDataCount(), 3);

    w->dataPointSet.px = {10, 20, 30, 40};
    w->dataPointSet.py = {10, 10, 10, 10};
    EXPECT_EQ(w->distanceToNearestSample(QPoint(23, 14)), 9 + 16);
    ASSERT_TRUE(w->selectSample(QPoint(38, 9), false));
    EXPECT_EQ(v.view.currentStation, 1);
    EXPECT_EQ(v.view.currentSample, 1);
}

TEST(RDataWindowLoad, ManyCandidatesGoThroughTheChooserOrTheNumberInput)
{
    struct NumberWindow : ScriptedWindow
    {
        bool getInteger(const QString& title, const QString& label, int value, int min, int max, int,
                        int* result) override
        {
            asked << QStringLiteral("%1 | %2 | %3 %4..%5").arg(title, label).arg(value).arg(min).arg(max);
            *result = 2;
            return true;
        }
    } main;
    RMainWindowServices::install(&main);
    struct
    {
        int candidates;
        QStringList asked;
        int chosenSample;
    } cases[] = {
        {1, {}, 0},
        {499, {"DlgMultiSmplSelect"}, -1},
        {500, {"500 Matching Samples | Selection [1 - 500] | 1 1..500"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<double> d(size_t(c.candidates), 1.0);
        View v({{d, d, d}}, {0});
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        ASSERT_EQ(w->loadData(), c.candidates);
        w->dataPointSet.px.fill(5);
        w->dataPointSet.py.fill(5);
        main.asked.clear();
        // The chooser is not accepted: nothing is chosen.
        EXPECT_EQ(w->selectSample(QPoint(6, 6), true), c.chosenSample >= 0) << c.candidates;
        EXPECT_EQ(main.asked, c.asked) << c.candidates;
        EXPECT_EQ(v.view.currentSample, c.chosenSample) << c.candidates;
    }
    RMainWindowServices::install(nullptr);
}

TEST(RDataWindowLoad, ProgressOnlyAboveTwoThousandStations)
{
    for (int stations : {2000, 2001}) {
        std::vector<Samples> list(size_t(stations), Samples {{1}, {2}, {3}});
        QVector<int> valid;
        for (int i = 0; i < stations; ++i)
            valid << i;
        View v(list, valid);
        int reports = 0;
        RProgress progress(RProgress::Callback([&reports](double, RProgress::Task task, int, bool) {
            reports += task == RProgress::LoadingData;
            return false;
        }));
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        w->progress = &progress;
        EXPECT_EQ(w->loadData(), stations);
        EXPECT_EQ(reports > 0, stations > 2000) << stations;
        EXPECT_EQ(progress.levelCount(), 0) << stations;
    }
}
