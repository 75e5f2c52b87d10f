/*
 * Checks how a data window turns station samples into its point arrays: which samples become
 * points, in what station order, and which ranges, point-set indices and step flags remain
 * afterwards. The usual path is to build a view over stations written in the code, add a window of
 * some scope, call loadData and compare a copied snapshot of the arrays with expected values. One
 * test reads collections from disk instead, and another drives the load by hand through
 * initDataArrays, loadStation and finishLoadData, in that order. Further tests start from loaded
 * or gridded points and check viewport counts, mouse selection and value lookup; others cover
 * progress, aborts and the search for derived variables.
 */
#include "datawindows/RDataWindow.h"

#include "DataWindowFixture.h"
#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collection/PCollection.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/RProgress.h"
#include "views/RView.h"

#include <QFile>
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

// Copies the first pointCount entries, since the raw arrays can have room for more. firstPoint and
// validIndex are copied whole, so a comparison also catches a wrong number of stations. The copy
// keeps its values when the window loads again.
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

// The three lists of a station are depth, temperature and salinity. The scatter windows show them
// as Y, X and Z, so temperature and depth decide whether a sample becomes a point.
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
    // The maximum is an upper bound taken before samples are dropped: 3 + 2 + 1 = 6 stored
    // samples, of which 4 become points.
    EXPECT_EQ(w->maxDataCount(), 6);
    EXPECT_EQ(w->loadData(), 4);
    const Loaded l = loaded(w);
    EXPECT_EQ(l.x, (std::vector<double> {5, 7, 9, 8}));
    EXPECT_EQ(l.y, (std::vector<double> {10, 30, 0, 50}));
    EXPECT_EQ(l.z, (std::vector<double> {35, miss, 34, 34.5}));
    EXPECT_EQ(l.samples, (std::vector<int> {0, 2, 0, 1}));
    // The last station adds no point but still has an entry: its first point is 4, one past the
    // last loaded point.
    EXPECT_EQ(l.first, (std::vector<int> {0, 2, 4}));
    EXPECT_EQ(l.validIndex, (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(w->dataXMin, 5);
    EXPECT_EQ(w->dataXMax, 9);
    EXPECT_EQ(w->dataYMin, 0);
    EXPECT_EQ(w->dataYMax, 50);
    // Point 1 carries a missing salinity in zData, yet the Z range spans just the real values 34,
    // 34.5 and 35.
    EXPECT_EQ(w->dataZMin, 34);
    EXPECT_EQ(w->dataZMax, 35);
    EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
    EXPECT_EQ(w->stationIDs(), (QVector<int> {0, 1, 2}));
    // Each point knows its station and sample.
    EXPECT_EQ(w->dataPointSet.valID(3), 1);
    // This counts loaded points, not stored samples: station 0 stores three samples, and its
    // points run from 0 up to the next station's first point 2.
    EXPECT_EQ(w->dataPointSet.sampleCount(0), 2);
}

TEST(RDataWindowLoad, ReloadingIntoTheKeptArraysLoadsAsAFreshWindow)
{
    View v(threeStations, {0, 1, 2});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    ASSERT_EQ(w->loadData(), 4);
    // Kept to show below that the second load writes into the same memory instead of allocating
    // again.
    const double* arrays = w->field.xData;
    // What a window's life leaves in its arrays: flagged points, other values beyond the points, a grid.
    std::fill(w->field.valid, w->field.valid + w->field.capacity, static_cast<unsigned char>(0));
    // 99 is far above the real salinities, so a leftover value that slipped into the range would
    // show up in dataZMax.
    std::fill(w->field.zData, w->field.zData + w->field.capacity, 99.0);
    // The grid must really exist here, otherwise the later checks for nx 0 and a null estimate
    // would pass without the reload having cleared anything.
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
    // The flags were set to 0 above, so four ones show that loading marks its points valid again
    // instead of relying on the state of a new array.
    EXPECT_EQ(std::vector<unsigned char>(w->field.valid, w->field.valid + 4), std::vector<unsigned char>(4, 1));
    EXPECT_EQ(w->field.nx, 0);
    EXPECT_EQ(w->field.estimate, nullptr);
    EXPECT_EQ(w->dataZMin, f->dataZMin);
    EXPECT_EQ(w->dataZMax, f->dataZMax);
}

TEST(RDataWindowLoad, StationScopeLoadsThePicksInPickingOrder)
{
    View v(threeStations, {0, 1, 2});
    // Station 1 is picked before station 0, against the order of the valid list, so the two
    // possible orders give different arrays.
    v.map->pickedStations.append(1, stDot, 0, lwThin, 0, 0, lsSolid, RTextAlign::LeftTop);
    v.map->pickedStations.append(0, stDot, 0, lwThin, 0, 0, lsSolid, RTextAlign::LeftTop);
    RDataWindow* w = v.window(RDataWindow::STATION);
    // Just the picked stations count: 2 samples of station 1 and 3 of station 0. Station 2 is
    // valid but not picked.
    EXPECT_EQ(w->maxDataCount(), 5);
    EXPECT_EQ(w->loadData(), 4);
    const Loaded l = loaded(w);
    EXPECT_EQ(l.x, (std::vector<double> {9, 8, 5, 7}));
    EXPECT_EQ(l.first, (std::vector<int> {0, 2}));
    // These are positions in the map's list of valid stations, not in the list of picks. They
    // equal the station IDs here because the valid list is 0, 1, 2.
    EXPECT_EQ(l.validIndex, (std::vector<int> {1, 0}));
    EXPECT_EQ(w->stationIDs(), (QVector<int> {1, 0}));
}

// Windows over collections on disk: every station's points as stored, in the window's order; a station in the middle
// whose block cannot be read (its record names bytes beyond "data") adds none, and the stations after it load.
TEST(RDataWindowLoad, StationsOnDiskLoadAsStoredAndOneThatCannotBeReadAddsNoPoints)
{
    const std::vector<Samples> stations = {
        {{10, 20, 30}, {5, miss, 7}, {35, 35.5, miss}},
        {{0, 50}, {9, 8}, {34, 34.5}},
        {{5}, {1}, {33}},
        {{1, 2}, {3, 4}, {30, 31}},
    };
    constexpr int unreadable = 1;
    // Both collection formats are read through both scopes, because the station order comes from
    // the valid list in one scope and from the picks in the other.
    const struct
    {
        CollectionFormat format;
        RDataWindow::WindowScope scope;
    } cases[] = {{QELCF5, RDataWindow::SCATTER}, {QELCF6, RDataWindow::SCATTER}, {QELCF5, RDataWindow::STATION},
                 {QELCF6, RDataWindow::STATION}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("disk.qel");
        ASSERT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", V::FLOAT, 1},
                                            {"Temperature", "degC", V::FLOAT, 3},
                                            {"Salinity", "", V::FLOAT, 3}},
                                           c.format),
                  QEL::NoErr);
        QString metadata;
        int recordBytes = 0;
        {
            RCollection writing(path);
            ASSERT_EQ(writing.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&writing, 16);
            for (const Samples& s : stations)
                ASSERT_EQ(fixture::appendStation(writing, st, "C", {s.depth, s.temp, s.salt}, int(s.depth.size())),
                          QEL::NoErr);
            // The path and the record size are fetched while the collection is open. The enclosing
            // block then ends the station and the collection before the file is changed below.
            metadata = writing.baseDir() + "metadata";
            recordBytes = writing.collection()->bulkRecordSize();
        }
        {
            QFile file(metadata);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_GT(recordBytes, 0);
            // The station records have a fixed size and stand at the end of the file, so what
            // remains after taking off four records is the header, and record 1 starts one record
            // size behind it.
            const int64_t headerBytes = file.size() - int64_t(stations.size()) * recordBytes;
            // An offset of 2 to the power 40, about 1.1e12 bytes, lies far beyond the few samples
            // stored here. It replaces the first eight bytes of the record.
            const int64_t beyond = int64_t(1) << 40;
            ASSERT_TRUE(file.seek(headerBytes + int64_t(unreadable) * recordBytes));
            ASSERT_EQ(file.write(reinterpret_cast<const char*>(&beyond), sizeof beyond), qint64(sizeof beyond));
        }
        RCollection collection(path);
        // CollReadOnly is the expected result of a successful read-only open; NoErr is what the
        // read-write open above gives.
        ASSERT_EQ(collection.open(QEL::ReadOnly), QEL::CollReadOnly);
        collection.loadCollectionInventory(true, false);
        RView view(nullptr, &collection);
        view.deleteDataWindows();
        auto* map = new RMapWindow(view.window(-1, false));
        map->collection = &collection;
        for (int id = 0; id < int(stations.size()); ++id)
            map->validStations.append(id);
        map->validStations.mapWindow = map;
        view.setMapWin(map);
        // In both orders the unreadable station 1 has readable stations before and after it, so a
        // load that stopped at the failure would lose points.
        const std::vector<int> order
            = c.scope == RDataWindow::STATION ? std::vector<int> {3, 1, 0} : std::vector<int> {0, 1, 2, 3};
        if (c.scope == RDataWindow::STATION)
            for (int id : order)
                map->pickedStations.append(id, stDot, 0, lwThin, 0, 0, lsSolid, RTextAlign::LeftTop);
        RDataWindow* w = addTemperatureWindow(view, &collection, c.scope);

        // Expected: the stored samples with temperature and depth, station after station, none of the unreadable one.
        Loaded expected;
        for (int id : order) {
            // The entry is added before the samples are looked at, so the unreadable station gets
            // the same first point as its successor. The picks 3, 1, 0 give 0, 2, 2 with 4 points;
            // the valid order gives 0, 2, 2, 3 with 5 points.
            expected.first.push_back(int(expected.x.size()));
            const Samples& s = stations[size_t(id)];
            for (size_t k = 0; id != unreadable && k < s.depth.size(); ++k) {
                if (s.temp[k] == miss || s.depth[k] == miss)
                    continue;
                expected.x.push_back(s.temp[k]);
                expected.y.push_back(s.depth[k]);
                expected.z.push_back(s.salt[k]);
                // The sample index counts stored samples, including dropped ones, so station 0
                // contributes 0 and 2.
                expected.samples.push_back(int(k));
            }
        }
        const int points = w->loadData();
        const Loaded l = loaded(w);
        // The position in the case table is printed with a failure to tell the format and scope
        // that caused it.
        const int at = int(&c - cases);
        EXPECT_EQ(points, int(expected.x.size())) << at;
        EXPECT_EQ(l.x, expected.x) << at;
        EXPECT_EQ(l.y, expected.y) << at;
        EXPECT_EQ(l.z, expected.z) << at;
        EXPECT_EQ(l.samples, expected.samples) << at;
        EXPECT_EQ(l.first, expected.first) << at;
        if (c.scope == RDataWindow::SCATTER)
            EXPECT_EQ(l.validIndex, (std::vector<int> {0, 1, 2, 3})) << at;
        else
            EXPECT_EQ(l.validIndex, order) << at;
    }
}

// Three scopes that find no station must return 0 and leave LoadData to do, whereas the successful
// loads in the other tests clear it. An empty result is therefore not taken for a finished load.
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

// Replays a scatter load with the calls a caller makes when it reads the stations itself in a
// single pass. The result must equal that of loadData on the same stations.
TEST(RDataWindowLoad, OnePassLoadingThroughTheViewHooks)
{
    View v(threeStations, {0, 1, 2});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    // The arrays have to exist before the first loadStation: room for the upper bound of 6 points
    // and for 3 stations.
    ASSERT_TRUE(w->initDataArrays(w->maxDataCount(), 3, false, false, false, false));
    RStation* station = v.data.collection.station();
    QELVariable* x = v.data.collection.dataVar(1);
    QELVariable* y = v.data.collection.dataVar(0);
    QELVariable* z = v.data.collection.dataVar(2);
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        // The station object is shared by the whole loop, so it is read and given the window's
        // filter before its samples are handed over.
        station->readData(i);
        station->setSampleFilter(w->sampleFilter);
        // loadStation appends behind the points already there and advances count, which runs 0, 2,
        // 4, 4 over the three stations.
        w->loadStation(station, station->sampleCount(), i, i, count, x, y, z, nullptr, nullptr);
    }
    // The final count is known here at last. After this call the window has its 4 points and
    // LoadData no longer counts as to do.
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
    // The Y limits run from 60 down to -5, as on a depth axis, so the count has to work with a
    // first limit larger than the second.
    w->setUserDomain(6, 10, 60, -5);
    // 7/30, 9/0 and 8/50 lie inside, 5/10 not.
    EXPECT_EQ(w->viewportDataCount(), 3);

    // Pixel positions are set by hand, one for each of the four points, so the distances below do
    // not depend on any drawing.
    w->dataPointSet.px = {10, 20, 30, 40};
    w->dataPointSet.py = {10, 10, 10, 10};
    // The result is a squared pixel distance: the closest point is at (20, 10), 3 across and 4
    // down, which gives 25 rather than 5.
    EXPECT_EQ(w->distanceToNearestSample(QPoint(23, 14)), 9 + 16);
    // The closest point is number 3 at (40, 10). Points 2 and 3 belong to station 1, so the
    // selection is station 1, sample 1.
    ASSERT_TRUE(w->selectSample(QPoint(38, 9), false));
    EXPECT_EQ(v.view.currentStation, 1);
    EXPECT_EQ(v.view.currentSample, 1);
}

TEST(RDataWindowLoad, ManyCandidatesGoThroughTheChooserOrTheNumberInput)
{
    // Stands in for the main window: it records the prompt with its limits and answers 2, a
    // one-based choice that must end up as sample index 1.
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
    // A single candidate is taken without asking, 499 still go to the chooser dialog, and from 500
    // on a number is asked for.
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
        // With the same value for depth, temperature and salinity, all samples become points. The
        // fills below then put them on one pixel, which makes each one a candidate for the click
        // at (6, 6).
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
    // The services must let go of the window, which is a local object and ends with this test.
    RMainWindowServices::install(nullptr);
}

TEST(RDataWindowLoad, ProgressOnlyAboveTwoThousandStations)
{
    // The two counts sit on either side of the limit: 2000 stations load silently, 2001 report
    // progress.
    for (int stations : {2000, 2001}) {
        View v(oneSampleStations(stations), idsBelow(stations));
        int reports = 0;
        RProgress progress(RProgress::Callback([&reports](double, RProgress::Task task, int, bool) {
            reports += task == RProgress::LoadingData;
            // Returning false lets the load go on; the next test returns true to stop it.
            return false;
        }));
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        w->progress = &progress;
        EXPECT_EQ(w->loadData(), stations);
        EXPECT_EQ(reports > 0, stations > 2000) << stations;
        // A level opened for the load must be closed again, otherwise later work would report
        // inside it.
        EXPECT_EQ(progress.levelCount(), 0) << stations;
    }
}

// An abort asked at a progress step stops the reads before the station of that step, and nothing is loaded.
TEST(RDataWindowLoad, AnAbortAtAProgressStepStopsTheReadsThere)
{
    // The first report is the level's start; the steps are reported before stations 0, 1000 and 2000.
    for (int abortAt : {2, 3, 4}) {
        const int stations = 3500;
        View v(oneSampleStations(stations), idsBelow(stations));
        int reports = 0;
        RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
            reports += task == RProgress::LoadingData;
            // True asks for the abort, and just for the chosen report, so loading runs undisturbed
            // up to that step.
            return task == RProgress::LoadingData && reports == abortAt;
        }));
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        w->progress = &progress;
        // Reads made while the view was set up are subtracted, so the difference belongs to
        // loadData alone.
        const int readsBefore = v.data.storage->dataReads;
        EXPECT_EQ(w->loadData(), 0) << abortAt;
        // Aborting at report 2 comes before station 0 and gives no reads, report 3 gives 1000 and
        // report 4 gives 2000.
        EXPECT_EQ(v.data.storage->dataReads - readsBefore, 1000 * (abortAt - 2)) << abortAt;
        EXPECT_EQ(progress.levelCount(), 0) << abortAt;
    }
}

namespace {

// Profiles 0 to 90 m deep at the given positions; the third station ends at 30 m.
std::vector<Samples> placedProfiles(const std::vector<std::pair<double, double>>& positions)
{
    std::vector<Samples> list = profiles();
    // Cuts the list to the number of positions or, if there are more positions than profiles,
    // repeats the last profile.
    list.resize(positions.size(), list.back());
    for (size_t s = 0; s < positions.size(); ++s) {
        list[s].lon = positions[s].first;
        list[s].lat = positions[s].second;
    }
    // Lists of two positions have no third station to shorten. The three value lists are cut
    // together so that their lengths stay equal.
    if (list.size() > 2) {
        list[2].depth.resize(4);
        list[2].temp.resize(4);
        list[2].salt.resize(4);
    }
    return list;
}

// Kept outside the class because they are passed to the base constructor, which runs before
// members of the derived class would exist.
QEL::Status buildStatus = QEL::NoErr;
QString buildMessage;

// Temperature plus one, computed from the stored values.
class WarmerTemperature : public RDrvdVariable
{
public:
    WarmerTemperature()
        : RDrvdVariable(buildStatus, buildMessage, nullptr, "Warmer", "degC", DRVDVART::POTTEMP, 3, {1},
                        {}, {}, {}, nullptr)
    {
    }
    // Reads the stored temperature with the same filtered flag as its own output buffer, so both
    // have the same sample positions. Missing inputs stay missing instead of becoming missing plus
    // one, and the sample count is recorded under this variable's ID.
    int calcValues(RStation* station, bool filtered) override
    {
        const int n = station->sampleCount();
        const double* temp = station->data(station->collection()->dataVar(1), filtered);
        double* out = station->data(this, filtered);
        for (int i = 0; i < n; ++i)
            out[i] = temp[i] == miss ? miss : temp[i] + 1;
        station->setDataCountDrvdVar(varID(), n);
        return n;
    }
};

} // namespace

TEST(RDataWindowLoad, SurfaceWindowsTakeOneProjectedPointPerStationInTheMapsLongitudes)
{
    // The set first looks at a Pacific map, where 10 W reads as 350 E; the window's map wins.
    RGeographicMap pacific(150.0, 210.0, 10.0, 50.0);
    const std::vector<Samples> stations = placedProfiles({{-10, 20}, {5, 30}, {12, 35}, {30, 45}});
    MapView v(stations, {3, 0, 2, 1}, &pacific);
    RIsoVarSet* set = v.view.isoVarSet;
    RDataWindow* w = v.temperatureSurface();
    ASSERT_EQ(w->geographicMap(), v.view.geoMap);
    ASSERT_EQ(w->maxDataCount(), 4);

    // Station 2 ends above 50 m: no point, first point -1.
    ASSERT_EQ(w->loadData(), 3);
    EXPECT_EQ(set->map(), v.view.geoMap);
    EXPECT_FALSE(w->isToDo(RDataWindow::LoadData));
    const Loaded l = loaded(w);
    // Station 2 is third in the valid list and has no value at 50 m. Its entry is -1 here, unlike
    // a scatter load, where an empty station takes the index of the next point.
    EXPECT_EQ(l.first, (std::vector<int> {0, 1, -1, 2}));
    EXPECT_EQ(l.validIndex, (std::vector<int> {0, 1, 2, 3}));
    EXPECT_EQ(l.samples, (std::vector<int> {0, 0, 0}));
    // The stations behind points 0, 1 and 2: the valid order 3, 0, 2, 1 without station 2.
    const int order[] = {3, 0, 1};
    for (int p = 0; p < 3; ++p) {
        const Samples& s = stations[size_t(order[p])];
        double x = s.lon, y = s.lat;
        // project replaces the longitude and latitude in x and y by map coordinates, which is what
        // the window stores.
        ASSERT_TRUE(v.view.geoMap->project(x, y));
        EXPECT_NEAR(l.x[size_t(p)], x, 1e-9) << p;
        EXPECT_NEAR(l.y[size_t(p)], y, 1e-9) << p;
        // Temperature falls by one per ten metres from 20 + 0.3 s at s metres.
        EXPECT_NEAR(l.z[size_t(p)], 15 + 0.4 * order[p], 1e-6) << p;
    }
    // The ranges are of the positions before projection.
    EXPECT_NEAR(w->dataXMin, -10, 1e-6);
    EXPECT_NEAR(w->dataXMax, 30, 1e-6);
    EXPECT_NEAR(w->dataYMin, 20, 1e-6);
    EXPECT_NEAR(w->dataYMax, 45, 1e-6);
    EXPECT_NEAR(w->dataZMin, 15, 1e-6);
    // Station s has 20 + 0.3 s at s metres, so at 50 m it has 20 + 0.3 s - (50 - s) / 10 = 15 +
    // 0.4 s. Station 3 gives the maximum 16.2, station 0 the minimum 15.
    EXPECT_NEAR(w->dataZMax, 16.2, 1e-6);
}

TEST(RDataWindowLoad, SectionWindowsReadTheStationsInsideTheBandInSectionOrder)
{
    // A section along 30 N from 0 to 20 E; the station at 45 N lies outside its band.
    const std::vector<Samples> stations = placedProfiles({{15, 30}, {2, 30.2}, {8, 29.9}, {10, 45}, {5, 30}});
    MapView v(stations, {0, 1, 2, 3, 4});
    // 200 km wide.
    v.map->section.width = RSection::dfltWidth;
    const double lon[] = {0, 20};
    const double lat[] = {30, 30};
    v.map->section.defineSection(lon, lat, 2);
    ASSERT_TRUE(v.map->section.implement());
    RDataWindow* w = v.window(RDataWindow::SECTION);
    w->setAxisVariable(RProjector::X, RVarIdentifier(RDataWindow::sectionCoordinateVarId, RVarIdentifier::DataVar),
                       false);
    w->setAxisVariable(RProjector::Y, RVarIdentifier(0, RVarIdentifier::DataVar), false);
    w->setAxisVariable(RProjector::Z, RVarIdentifier(1, RVarIdentifier::DataVar), false);

    // Sorted by longitude along the line: 2, 5, 8 and 15 E. Station 3 at 45 N is left out although
    // it is valid.
    EXPECT_EQ(w->stationIDs(), (QVector<int> {1, 4, 2, 0}));
    // Ten samples each, station 2 four.
    EXPECT_EQ(w->maxDataCount(), 34);
    ASSERT_EQ(w->loadData(), 34);
    const Loaded l = loaded(w);
    // The short station 2 comes third, so the last station starts at 20 + 4 = 24 and ends at 34.
    EXPECT_EQ(l.first, (std::vector<int> {0, 10, 20, 24}));
    EXPECT_EQ(l.validIndex, (std::vector<int> {1, 4, 2, 0}));
    // Every sample of a station sits at the station's distance along the section, the stations
    // in increasing distance.
    double previous = -1;
    for (int s = 0; s < 4; ++s) {
        const int first = l.first[size_t(s)];
        // The last station has no successor to mark its end, so the total number of points is
        // used.
        const int end = s < 3 ? l.first[size_t(s + 1)] : 34;
        const double distance = v.map->section.coordinateValue(w->stationIDs()[s]);
        EXPECT_GT(distance, previous) << s;
        previous = distance;
        for (int p = first; p < end; ++p) {
            EXPECT_NEAR(l.x[size_t(p)], distance, 1e-6) << p;
            EXPECT_EQ(l.samples[size_t(p)], p - first) << p;
        }
    }
    // Station 1 at about 2 E along 30 N is roughly 190 km from the start.
    EXPECT_NEAR(l.x[0], 193, 5);
    // Point 10 is the first one of the second station in section order, which is station 4.
    EXPECT_EQ(l.y[10], 4); // station 4's first depth
    EXPECT_NEAR(l.z[10], 20 + 0.3 * 4, 1e-6);
}

TEST(RDataWindowLoad, GriddedValuesAtPositionsCountOnlyThoseInsideTheGrid)
{
    View v(profiles(), {0, 1, 2, 3, 4});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->setPlotMode(RDataWindow::WeightedAverageMode);
    w->setGeometry(10, 2, 8, 2, true);
    w->xPixelsPerCm = 4;
    w->invalidateAxisRange(RProjector::X);
    w->invalidateAxisRange(RProjector::Y);
    RDataWindow *a, *b;
    w->prepare(&a, &b);
    // The lookup below reads the estimated grid, so prepare must have finished the gridding first.
    ASSERT_TRUE(w->field.estimated);
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    // The first two positions are the centre and a corner of the domain, so the edge counts as
    // inside. The others lie outside in X, in Y and in both.
    double x[] = {0.5 * (x0 + x1), x0, 1000, 0.5 * (x0 + x1), -1000};
    double y[] = {0.5 * (y0 + y1), y1, 0.5 * (y0 + y1), 1e6, -1e6};
    // Starting from zeros shows that the call writes the missing value itself at positions outside
    // the grid.
    double z[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(w->retrieveValues(5, x, y, z), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(z[i], w->field.valueAt(x[i], y[i], nullptr, nullptr)) << i;
    // Salinity at the middle of the profiles lies between the data's extremes.
    EXPECT_GT(z[0], 34.0);
    EXPECT_LT(z[0], 35.2);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(z[i], QEL::missDOUBLE) << i;
    EXPECT_EQ(w->retrieveValues(0, x, y, z), 0);
}

TEST(RDataWindowLoad, DerivedVariablesAmongTheWindowsOrItsIsosurfaceVariables)
{
    MapView v(placedProfiles({{0, 30}, {5, 30}}), {0, 1});
    // The returned ID is that of the new variable within the collection, so dataVar finds it like
    // a stored one.
    const int derived = v.view.drvdVarSet->appendVar(new WarmerTemperature, QEL::missINT32);
    RCollection& c = v.data.collection;
    ASSERT_NE(c.dataVar(derived), nullptr);
    ASSERT_TRUE(c.dataVar(derived)->isDerived());

    // Null entries stand among the variables because unused slots of such a list must be skipped,
    // not followed.
    QList<QELVariable*> stored {nullptr, c.dataVar(0), c.dataVar(1), nullptr};
    QList<QELVariable*> withDerived {c.dataVar(0), nullptr, c.dataVar(derived)};
    QList<QELVariable*> none;
    EXPECT_FALSE(RDataWindow::containsDerivedVars(&stored));
    EXPECT_TRUE(RDataWindow::containsDerivedVars(&withDerived));
    EXPECT_FALSE(RDataWindow::containsDerivedVars(&none));
    EXPECT_FALSE(RDataWindow::containsDerivedVars(nullptr));

    RIsoVarSet* set = v.view.isoVarSet;
    const int storedKey = set->appendVar(new RIsoVariable(set, 1, 0, 50.0), QEL::missINT32);
    const int derivedValue = set->appendVar(new RIsoVariable(set, derived, 0, 50.0), QEL::missINT32);
    // Here salinity itself is stored, but the surface is where the derived temperature equals 18.
    // An isosurface variable counts as derived through its surface variable too.
    const int derivedSurface = set->appendVar(new RIsoVariable(set, 2, derived, 18.0), QEL::missINT32);
    const int unknown = set->appendVar(new RIsoVariable(set, 77, 0, 50.0), QEL::missINT32);
    RDataWindow* w = v.window(RDataWindow::SURFACE);
    struct
    {
        // Keys that lead to no variable, such as 99 or the isosurface variable on ID 77, count as
        // not derived. One derived entry among stored ones is enough for true.
        QList<int> keys;
        bool derived;
    } cases[] = {
        {{0, 1, 2, 3}, false},   {{0, storedKey}, false},   {{storedKey, derivedValue}, true},
        {{derivedSurface}, true}, {{unknown, 99}, false},    {{}, false},
    };
    for (auto& k : cases)
        EXPECT_EQ(w->containsDerivedVars(set, &k.keys), k.derived) << k.keys.size();
    EXPECT_FALSE(w->containsDerivedVars(set, nullptr));
    // The keys of the third case include a derived variable, but without a set they cannot be
    // resolved and the answer is false.
    EXPECT_FALSE(w->containsDerivedVars(nullptr, &cases[2].keys));
}
