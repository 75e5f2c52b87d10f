/*
 * Drives RDataWindow::prepare() on windows filled from fixture profiles and checks the state it
 * leaves behind: the grid, the estimates, the axis limits and the steps still pending. The pending
 * steps carry the control flow, since a test changes settings, calls prepare() and then asks
 * isToDo() which work is left. Later cases add a progress reporter that can abort the gridding,
 * projected axes and map projections. Expected values rest on the geometry and the five profiles
 * set up by the shared fixture struct, so changing either shifts numbers in several tests.
 */
#include "datawindows/RDataWindow.h"

#include "DataWindowFixture.h"
#include "util/RProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dwfixture;

// A scatter window over profiles 0 to 4 with a fixed size and resolution. LoadData is flagged
// last, after plot mode, geometry and resolution are in place, so the next prepare() starts from
// loading with these settings. Tests that change a setting afterwards do so before calling
// prepare().
struct Windowed
{
    explicit Windowed(RDataWindow::WindowPlotMode mode) : v(profiles(), {0, 1, 2, 3, 4})
    {
        w = v.window(RDataWindow::SCATTER);
        w->setPlotMode(mode);
        w->setGeometry(10, 2, 8, 2, true);
        w->xPixelsPerCm = 40;
        w->setToDo(RDataWindow::LoadData);
    }
    View v;
    RDataWindow* w = nullptr;
};

} // namespace

TEST(RDataWindowUpdate, DivaWindowsAreHandedOnWithoutEstimation)
{
    Windowed d(RDataWindow::DivaMode);
    // Both pointers start non-null so that the null checks below prove prepare() wrote to them.
    RDataWindow* auxY = d.w;
    RDataWindow* auxZ = d.w;
    EXPECT_TRUE(d.w->prepare(&auxY, &auxZ));
    EXPECT_EQ(auxY, nullptr);
    EXPECT_EQ(auxZ, nullptr);
    EXPECT_EQ(d.w->field.pointCount, 50);
    EXPECT_EQ(d.w->field.gridType, AdaptiveGrid);
    EXPECT_EQ(d.w->field.nx, 300);
    EXPECT_EQ(d.w->field.ny, 240);
    EXPECT_FALSE(d.w->field.estimated);
    // In this mode the data count as prepared although estimation is still pending: prepare()
    // returns true and leaves the estimates to its caller.
    EXPECT_TRUE(d.w->isToDo(RDataWindow::FieldEstimation));
    EXPECT_TRUE(d.w->isDataPrepared());
}

TEST(RDataWindowUpdate, WeightedAverageEstimatesOnceAndQuickGridsEquidistantly)
{
    struct
    {
        RDataWindow::WindowPlotMode mode;
        GridType type;
    } cases[] = {{RDataWindow::WeightedAverageMode, AdaptiveGrid}, {RDataWindow::QuickGriddingMode, EquidistantGrid}};
    for (const auto& c : cases) {
        Windowed d(c.mode);
        RDataWindow *a, *b;
        // False here means that nothing is handed on, because prepare() has done the estimation
        // itself.
        EXPECT_FALSE(d.w->prepare(&a, &b)) << c.mode;
        EXPECT_TRUE(d.w->field.estimated) << c.mode;
        EXPECT_EQ(d.w->field.gridType, c.type) << c.mode;
        EXPECT_FALSE(d.w->isToDo(RDataWindow::FieldEstimation)) << c.mode;
        EXPECT_TRUE(d.w->isDataPrepared()) << c.mode;
    }
}

TEST(RDataWindowUpdate, NodeCountsFollowThePlotWidthUpToFiveHundred)
{
    // Nodes grow by 7.5 per pixel/cm in X: 40 gives 300 and 10 gives 75. At 100 the result would
    // be 750 and is cut to 500. ny then follows the reduced nx in the ratio 5:4, giving 400 and
    // not 600.
    struct
    {
        double pixelsPerCm;
        int nx, ny;
    } cases[] = {{40, 300, 240}, {100, 500, 400}, {10, 75, 60}};
    for (const auto& c : cases) {
        Windowed d(RDataWindow::DivaMode);
        d.w->xPixelsPerCm = c.pixelsPerCm;
        RDataWindow *a, *b;
        d.w->prepare(&a, &b);
        EXPECT_EQ(d.w->field.nx, c.nx) << c.pixelsPerCm;
        EXPECT_EQ(d.w->field.ny, c.ny) << c.pixelsPerCm;
    }
}

TEST(RDataWindowUpdate, NoDataLeavesTheLaterStepsPending)
{
    View v(profiles(), {});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    RDataWindow *a, *b;
    // The return value is false here just as after a completed estimation, so only the pending
    // steps and isDataPrepared() tell the two outcomes apart.
    EXPECT_FALSE(w->prepare(&a, &b));
    for (auto step : {RDataWindow::Statistics, RDataWindow::GridSetup, RDataWindow::FieldEstimation})
        EXPECT_TRUE(w->isToDo(step)) << step;
    EXPECT_FALSE(w->isDataPrepared());
}

TEST(RDataWindowUpdate, LimitsAwayFromAllPointsBecomeAutomatic)
{
    Windowed d(RDataWindow::ColoredDots);
    // Neither range touches the data, which span about 11.0 to 21.2 in X and 0 to 94 in Y. Keeping
    // these limits would leave an empty plot.
    d.w->setUserDomain(100, 200, 1000, 2000);
    RDataWindow *a, *b;
    EXPECT_FALSE(d.w->prepare(&a, &b));
    double x0, x1, y0, y1;
    d.w->userDomain(x0, x1, y0, y1);
    // min and max make the check independent of the axis direction, as an axis may run from its
    // larger to its smaller value.
    EXPECT_LE(std::min(x0, x1), 11.0);
    EXPECT_GE(std::max(x0, x1), 21.2);
    EXPECT_LE(std::min(y0, y1), 0.0);
    EXPECT_GE(std::max(y0, y1), 94.0);
    EXPECT_GT(d.w->viewportDataCount(), 0);
}

TEST(RDataWindowUpdate, ARepaintWithTheOutlierFilterKeepsTheEstimates)
{
    Windowed d(RDataWindow::QuickGriddingMode);
    d.w->setOutlierFilterProperties(true, 3.0, 1.5, 1.5);
    RDataWindow *a, *b;
    d.w->prepare(&a, &b);
    ASSERT_TRUE(d.w->field.estimated);
    const int n = d.w->field.nx * d.w->field.ny;
    // A copy is needed because the second prepare() may write to the same buffer. The comparison
    // is exact, so even a rounding difference from estimating again on altered data would fail.
    const std::vector<double> before(d.w->field.estimate, d.w->field.estimate + n);
    d.w->prepare(&a, &b);
    EXPECT_EQ(std::vector<double>(d.w->field.estimate, d.w->field.estimate + n), before);
}

TEST(RDataWindowUpdate, AnAbortThroughTheReporterLeavesTheEstimationPending)
{
    struct
    {
        RDataWindow::WindowPlotMode mode;
        bool outlierFilter;
        bool abort;
        bool estimated;
    } cases[] = {
        {RDataWindow::QuickGriddingMode, false, false, true},
        {RDataWindow::QuickGriddingMode, false, true, false},
        {RDataWindow::WeightedAverageMode, false, true, false},
        // The outlier pass sees the abort before any estimation.
        {RDataWindow::WeightedAverageMode, true, true, false},
        {RDataWindow::WeightedAverageMode, true, false, true},
    };
    for (const auto& c : cases) {
        Windowed d(c.mode);
        d.w->setOutlierFilterProperties(c.outlierFilter, 3.0, 1.5, 1.5);
        int griddingReports = 0;
        RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
            // Adds one for a Gridding report and zero for other tasks. Returning true requests the
            // abort from the very first report, so an aborted case still counts at least one.
            griddingReports += task == RProgress::Gridding;
            return c.abort;
        }));
        d.w->progress = &progress;
        RDataWindow *a, *b;
        d.w->prepare(&a, &b);
        const std::string name = std::to_string(c.mode) + (c.outlierFilter ? " filtered" : "")
            + (c.abort ? " aborted" : "");
        EXPECT_GT(griddingReports, 0) << name;
        EXPECT_EQ(d.w->isToDo(RDataWindow::FieldEstimation), !c.estimated) << name;
        // Progress levels opened during the work must be closed on the abort path too, or a later
        // task would start nested.
        EXPECT_EQ(progress.levelCount(), 0) << name;
        // Called directly, the estimation answers the same.
        EXPECT_EQ(d.w->estimateField(c.mode == RDataWindow::QuickGriddingMode ? QuickGridding : WeightedAverageGridding, 1.0, 1.0),
                  c.estimated)
            << name;
        EXPECT_EQ(progress.levelCount(), 0) << name;
        // Without a reporter nothing can abort, so the same window now completes its estimation.
        // Clearing the pointer also matters for lifetime: progress is declared after d and is
        // destroyed before it.
        d.w->progress = nullptr;
        EXPECT_TRUE(d.w->estimateField(WeightedAverageGridding, 1.0, 1.0)) << name;
        // Diva gridding is refused even with no abort possible, which matches prepare() handing
        // such windows on.
        EXPECT_FALSE(d.w->estimateField(DivaGridding, 1.0, 1.0)) << name;
    }
}

// The loaded points lie as the axes project them: limits, statistics and the grid are taken in
// the same coordinates, so that no axis projection sends the window back to automatic ranges or
// grids beside its points.
TEST(RDataWindowUpdate, ProjectedAxesKeepTheirLimitsAndGridTheirProjectedExtent)
{
    struct
    {
        const char* name;
        RProjector::ProjectionType x, y;
    } cases[] = {{"logarithmic X", RProjector::Logarithmic, RProjector::Linear},
                 {"stretched Y", RProjector::Linear, RProjector::StretchedMiddle},
                 {"both linear", RProjector::Linear, RProjector::Linear}};
    for (const auto& c : cases) {
        Windowed d(RDataWindow::QuickGriddingMode);
        // Y runs downwards from 100 to 0. Geometry and LoadData are set again because the fixture
        // applied them before this projector existed.
        d.w->setProjector(10, 25, 100, 0, c.x, c.y);
        d.w->setGeometry(10, 2, 8, 2, true);
        d.w->setToDo(RDataWindow::LoadData);
        RDataWindow *a, *b;
        d.w->prepare(&a, &b);
        double x0, x1, y0, y1;
        d.w->userDomain(x0, x1, y0, y1);
        // The limits must come back exactly and in unprojected units. A fall back to automatic
        // ranges would replace them.
        EXPECT_EQ(QList<double>({x0, x1, y0, y1}), QList<double>({10, 25, 100, 0})) << c.name;
        double px0 = 10, px1 = 25, py0 = 100, py1 = 0;
        // project() changes its arguments in place, so the corners are projected axis limits from
        // here on. yMin is compared with the projection of 100, the first Y limit, and not with
        // the smaller value.
        d.w->projector->project(px0, py0);
        d.w->projector->project(px1, py1);
        EXPECT_TRUE(d.w->field.estimated) << c.name;
        EXPECT_NEAR(d.w->field.xMin, px0, 1e-9) << c.name;
        EXPECT_NEAR(d.w->field.xMax, px1, 1e-9) << c.name;
        EXPECT_NEAR(d.w->field.yMin, py0, 1e-9) << c.name;
        EXPECT_NEAR(d.w->field.yMax, py1, 1e-9) << c.name;
        EXPECT_NE(d.w->statistics.histogram(RProjector::Z), nullptr) << c.name;
        EXPECT_EQ(d.w->viewportDataCount(), 50) << c.name;
    }
}

// A gridded surface on every projection of the station map: its colour range stays, its grid
// spans the projected domain and holds estimates at the stations.
TEST(RDataWindowUpdate, SurfacesGridOnEveryMapProjection)
{
    // Twelve copies of one profile on a 4 by 3 lattice, longitudes 10 to 22 and latitudes 30 to
    // 38, all inside the map domain set below. The temperature offset rises from 0 to 0.4 at i =
    // 3, j = 2, so the surface is smooth but not flat.
    std::vector<Samples> stations;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            Samples s = profiles().front();
            s.lon = 10 + 4 * i;
            s.lat = 30 + 4 * j;
            for (double& t : s.temp)
                t += 0.1 * i + 0.05 * j;
            stations.push_back(s);
        }
    for (int type = 0; type < RGeographicMap::mapTypeCount; ++type) {
        MapView v(stations, idsBelow(12));
        v.view.geoMap->setMapType(RGeographicMap::MapType(type), 20, 35);
        v.view.geoMap->setDomain(5, 30, 25, 45);
        RDataWindow* w = v.temperatureSurface();
        w->setPlotMode(RDataWindow::QuickGriddingMode);
        w->setGeometryBB(10, 2, 8, 2);
        w->updateGeographicMap();
        w->xPixelsPerCm = 20;
        // Set before loading, so the check on colorScale shows that preparing the data does not
        // replace a chosen range.
        w->setRange(w->axisVarIdentifier(RProjector::Z), 14, 17, false);
        w->setToDo(RDataWindow::LoadData);
        RDataWindow *a, *b;
        w->prepare(&a, &b);
        // Asserted rather than expected because point 4 is read below; a shorter field would make
        // that access invalid.
        ASSERT_EQ(w->field.pointCount, 12) << type;
        EXPECT_EQ(w->colorScale.zMin, 14) << type;
        EXPECT_EQ(w->colorScale.zMax, 17) << type;
        double x0, x1, y0, y1;
        v.view.geoMap->projectedDomain(x0, x1, y0, y1);
        EXPECT_TRUE(w->field.estimated) << type;
        EXPECT_NEAR(w->field.xMin, x0, 1e-9) << type;
        EXPECT_NEAR(w->field.xMax, x1, 1e-9) << type;
        EXPECT_NEAR(w->field.yMin, y0, 1e-9) << type;
        EXPECT_NEAR(w->field.yMax, y1, 1e-9) << type;
        EXPECT_NE(w->statistics.histogram(RProjector::Z), nullptr) << type;
        // The estimate at a station lies near its value.
        const double z = w->field.valueAt(w->field.xData[4], w->field.yData[4], nullptr, nullptr);
        EXPECT_NEAR(z, w->field.zData[4], 0.5) << type;
    }
}
