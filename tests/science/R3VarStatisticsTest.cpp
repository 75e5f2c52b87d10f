/*
 * Checks how a set of points with three variables becomes one histogram per axis and a joint
 * two-dimensional one for X and Y. The tests feed the points in through a field or through plain
 * arrays, then read back the histograms, the ranges and the count of valid Z values. They separate
 * two kinds of limits, those left open and taken from the data and those given by the caller,
 * which also drop points. Later tests cover the state before any setup and after clear(), the
 * number of joint cells, and the rebuilding of Z alone.
 */
#include "science/R3VarStatistics.h"

#include "datawindows/RField.h"
#include "drawing/RWindow.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Besides marking a missing value in the data, miss as a lower limit, together with large as the
// upper one, means that the limit is not set.
constexpr double miss = -1e10;
constexpr double large = 1e10;

// A linear window over 0..10 by 0..10 with the given plot area in cm.
std::unique_ptr<RWindow> plotWindow(double xLength = 20, double yLength = 10)
{
    return std::make_unique<RWindow>(nullptr, 0, 10, xLength, 2, 0, 10, yLength, 3,
                                     static_cast<QPaintDevice*>(nullptr));
}

// Five points on the diagonal, with two special ones. The third lies at (8, 8), so limits of 0 to
// 5 drop it alone, and the fourth has no Z. Within those limits four points remain, three of them
// with a Z value.
struct Points
{
    std::vector<double> x = {1, 2, 8, 3, 4};
    std::vector<double> y = {1, 2, 8, 3, 4};
    std::vector<double> z = {1, 2, 3, miss, 5};
    int n() const { return static_cast<int>(x.size()); }
};

// The field receives copies of the values, so a test can change field->zData without touching p.
// The point count is set by hand once the arrays are filled.
std::unique_ptr<RField> fieldOf(Points& p)
{
    auto field = std::make_unique<RField>();
    EXPECT_TRUE(field->setup(p.n(), "X", "Y", "Z", false, false, false, false));
    for (int i = 0; i < p.n(); ++i) {
        field->xData[i] = p.x[static_cast<size_t>(i)];
        field->yData[i] = p.y[static_cast<size_t>(i)];
        field->zData[i] = p.z[static_cast<size_t>(i)];
    }
    field->pointCount = p.n();
    return field;
}

} // namespace

TEST(R3VarStatistics, UnsetLimitsTakeTheDataRangesWithoutMask)
{
    // The window and the field are declared before s and so outlive it. This matters because the
    // histograms keep a pointer to the window.
    auto window = plotWindow();
    Points p;
    auto field = fieldOf(p);
    R3VarStatistics s(window.get(), field.get());
    double xmin, xmax, ymin, ymax, zmin, zmax;
    s.userDomain(xmin, xmax, ymin, ymax, zmin, zmax);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(xmax, 8);
    EXPECT_EQ(ymin, 1);
    EXPECT_EQ(ymax, 8);
    EXPECT_EQ(zmin, 1);
    EXPECT_EQ(zmax, 5);
    const RHistogram* hx = s.histogram(RProjector::X);
    ASSERT_TRUE(hx);
    EXPECT_EQ(hx->start, 1);
    // The data span of 7 is stretched by 0.1 percent and cut into 100 bins of 0.07007. The stretch
    // keeps the maximum inside: (8 - 1)/0.07007 is about 99.9, which falls in the last bin, while
    // an unstretched width would give 100, one past it.
    EXPECT_DOUBLE_EQ(hx->binWidth, 7 * 1.001 / 100);
    EXPECT_EQ(hx->title, "X");
    EXPECT_EQ(hx->window, window.get());
    EXPECT_EQ(s.histogram(RProjector::Z)->axis, RProjector::Z);
    EXPECT_EQ(hx->count, 5);
    EXPECT_EQ(s.histogram(RProjector::Z)->count, 4);
    ASSERT_TRUE(s.histogram2D());
    EXPECT_EQ(s.histogram2D()->pointCount, 5);
    EXPECT_EQ(s.validZCount(), 4);
    double lo, hi;
    EXPECT_TRUE(s.vwpRange(RProjector::X, lo, hi));
    EXPECT_EQ(lo, 1);
    // The upper end is that of the last bin, 8.007, and not the data maximum of 8 that
    // userDomain() returns.
    EXPECT_DOUBLE_EQ(hi, 1 + 7 * 1.001);
    EXPECT_EQ(s.histogram(static_cast<RProjector::AxisID>(3)), nullptr);
}

TEST(R3VarStatistics, GivenLimitsDropPointsFromEveryHistogram)
{
    auto window = plotWindow();
    Points p;
    // Outside the domain: in the data range, not in the range of the selected points.
    p.z[2] = 9;
    struct Case
    {
        const char* name;
        double zmin, zmax;
        // Start of the Z histogram. With open limits it is the smallest Z among the selected
        // points, 1; with given limits it is the lower limit, 0.
        double zStart;
        int zCount;
    } cases[] = {{"z from the data", miss, large, 1, 3}, {"z given", 0, 10, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        R3VarStatistics s(window.get(), nullptr);
        s.setup(p.n(), p.x.data(), p.y.data(), p.z.data(), "X", "Y", "Z", 0, 5, 0, 5, c.zmin, c.zmax);
        EXPECT_EQ(s.histogram(RProjector::X)->count, 4);
        EXPECT_EQ(s.histogram(RProjector::Y)->count, 4);
        // The missing Z inside the domain counts in X, Y and 2-D only.
        EXPECT_EQ(s.histogram(RProjector::Z)->count, c.zCount);
        EXPECT_EQ(s.histogram(RProjector::Z)->start, c.zStart);
        EXPECT_EQ(s.histogram2D()->pointCount, 4);
        // Counts the valid Z values of the whole input, including the 9 of the dropped point,
        // whereas the Z histogram holds only 1, 2 and 5.
        EXPECT_EQ(s.validZCount(), 4);
        double lo, hi;
        EXPECT_TRUE(s.userRange(RProjector::Z, lo, hi));
        EXPECT_EQ(lo, 1);
        // With open limits the range covers the selected points only and ends at 5. With limits of
        // 0 to 10 it comes from all the data and ends at 9.
        EXPECT_EQ(hi, c.zmin == miss ? 5 : 9);
        EXPECT_TRUE(s.userRange(RProjector::X, lo, hi));
        // The given limit of 5 is returned, neither the data maximum of 8 nor the largest selected
        // value of 4. For Z the data ends lay inside the limits and won, so the tighter of the two
        // counts.
        EXPECT_EQ(hi, 5);
    }
    // No Z inside the domain: no Z histogram.
    R3VarStatistics s(window.get(), nullptr);
    // The only valid Z belongs to the point at (8, 8), which the limits drop. One valid value is
    // therefore counted although no Z histogram exists.
    const std::vector<double> z = {miss, miss, 3, miss, miss};
    s.setup(p.n(), p.x.data(), p.y.data(), const_cast<double*>(z.data()), "X", "Y", "Z", 0, 5, 0, 5, miss, large);
    EXPECT_EQ(s.histogram(RProjector::Z), nullptr);
    EXPECT_EQ(s.validZCount(), 1);
}

TEST(R3VarStatistics, UnsetRangesAndClear)
{
    auto window = plotWindow();
    Points p;
    R3VarStatistics none;
    double lo, hi;
    EXPECT_FALSE(none.userRange(RProjector::X, lo, hi));
    EXPECT_FALSE(none.userRange(static_cast<RProjector::AxisID>(5), lo, hi));
    // A failed userRange() still writes its outputs, as the open pair miss and large. A failed
    // vwpRange() puts large into the lower end instead.
    EXPECT_EQ(lo, miss);
    EXPECT_EQ(hi, large);
    EXPECT_FALSE(none.vwpRange(RProjector::X, lo, hi));
    EXPECT_EQ(lo, large);
    // Without a parent nothing is built.
    none.setup(p.n(), p.x.data(), p.y.data(), p.z.data(), "X", "Y", "Z", miss, large, miss, large, miss, large);
    EXPECT_EQ(none.histogram(RProjector::X), nullptr);

    // This form takes no limits, so nothing is built until setUserDomain() has supplied them and
    // setup() is called after it. The last two arguments are the joint cell counts in X and Y.
    R3VarStatistics s(window.get(), p.n(), p.x.data(), "X", p.y.data(), "Y", p.z.data(), "Z", 10, 5);
    EXPECT_EQ(s.histogram(RProjector::X), nullptr);
    s.setUserDomain(0, 10, 0, 5, 1, 5);
    s.setup(p.n(), p.x.data(), "X", p.y.data(), "Y", p.z.data(), "Z", 10, 5);
    ASSERT_TRUE(s.histogram(RProjector::X));
    // All five points count, although the third has a Y of 8 and the Y limit is 5. Unlike the
    // setup with limits in its arguments, this one does not drop points outside them.
    EXPECT_EQ(s.histogram(RProjector::X)->count, 5);
    ASSERT_TRUE(s.histogram2D());
    EXPECT_EQ(s.histogram2D()->nx, 10);
    EXPECT_EQ(s.histogram2D()->ny, 5);
    EXPECT_EQ(s.histogram2D()->pointCount, 5);
    EXPECT_TRUE(s.histogram(RProjector::Z));
    s.clear();
    EXPECT_EQ(s.histogram(RProjector::X), nullptr);
    EXPECT_EQ(s.histogram2D(), nullptr);
    EXPECT_FALSE(s.userRange(RProjector::X, lo, hi));
    double xmin, xmax, ymin, ymax;
    s.vwpDomain(xmin, xmax, ymin, ymax);
    EXPECT_EQ(xmin, large);
    EXPECT_EQ(ymin, large);
}

TEST(R3VarStatistics, JointCellsFollowThePlotArea)
{
    struct Case
    {
        // The longer side of the plot gets 100 cells and the shorter one its share, rounded down:
        // for 10 by 15 cm, 100*10/15 = 66.7 becomes 66.
        double xLength, yLength;
        int nx, ny;
    } cases[] = {{20, 10, 100, 50}, {10, 15, 66, 100}, {10, 10, 100, 100}};
    Points p;
    for (const Case& c : cases) {
        auto window = plotWindow(c.xLength, c.yLength);
        R3VarStatistics s(window.get(), nullptr);
        // A null Z array is allowed and leaves only the Z histogram out.
        s.setup(p.n(), p.x.data(), p.y.data(), nullptr, "X", "Y", "Z", miss, large, miss, large, miss, large);
        ASSERT_TRUE(s.histogram2D());
        EXPECT_EQ(s.histogram2D()->nx, c.nx);
        EXPECT_EQ(s.histogram2D()->ny, c.ny);
        EXPECT_EQ(s.histogram2D()->window, window.get());
        EXPECT_EQ(s.histogram(RProjector::Z), nullptr);
    }
}

TEST(R3VarStatistics, SetupZRebuildsOnlyZ)
{
    auto window = plotWindow();
    Points p;
    auto field = fieldOf(p);
    R3VarStatistics s(window.get(), field.get());
    const RHistogram* hx = s.histogram(RProjector::X);
    const RHistogram2D* joint = s.histogram2D();
    // Changes the field after the statistics were built. The new minimum can reach the Z histogram
    // only through the setupZ() call below.
    field->zData[0] = -4;
    s.setupZ(field.get(), miss, large, miss, large, miss, large);
    // Comparing addresses shows that X and the joint histogram are still the same objects and were
    // not created anew.
    EXPECT_EQ(s.histogram(RProjector::X), hx);
    EXPECT_EQ(s.histogram2D(), joint);
    ASSERT_TRUE(s.histogram(RProjector::Z));
    EXPECT_EQ(s.histogram(RProjector::Z)->start, -4);
    EXPECT_EQ(s.histogram(RProjector::Z)->title, "Z");
    double lo, hi;
    s.userRange(RProjector::Z, lo, hi);
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(s.validZCount(), 4);

    RWindow other(nullptr, 0, 1, 5, 1, 0, 1, 5, 1, static_cast<QPaintDevice*>(nullptr));
    // The new window has to be passed on to the histograms that already exist, and their axis must
    // survive the change.
    s.setParent(&other);
    EXPECT_EQ(s.histogram(RProjector::Y)->window, &other);
    EXPECT_EQ(s.histogram(RProjector::Y)->axis, RProjector::Y);
    EXPECT_EQ(s.histogram2D()->window, &other);
}
