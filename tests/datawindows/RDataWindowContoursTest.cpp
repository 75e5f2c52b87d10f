/*
 * Covers three jobs of a data window: choosing contour levels from the histogram of Z, gridding a
 * section along density surfaces, and scanning a gridded field for outliers. Section prepares a
 * DIVA window with density variables; prepare() then hands out two auxiliary windows, the test
 * fills in their estimates, and finishIsopycnicGridding() maps them back. Scan builds a window
 * that has been gridded by weighted averages, with one bad sample if asked. The steps keep this
 * order, since the mapping needs both estimates and the scan needs an estimated field.
 */
#include "datawindows/RDataWindow.h"

#include "DataWindowFixture.h"
#include "TestFiles.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "util/RProgress.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace dwfixture;

// Handed to the constructor of every derived variable built here; the tests do not read them.
QEL::Status buildStatus = QEL::NoErr;
QString buildMessage;

// A density of the kind computed from depth and temperature, or missing everywhere.
class TestDensity : public RDrvdVariable
{
public:
    // The list {0, 1} names the two input variables, the same ones that calcValues() reads as
    // depth and temperature.
    TestDensity(DRVDVART::VarType kind, bool defined)
        : RDrvdVariable(buildStatus, buildMessage, nullptr, "Density", "kg/m^3", kind, 3, {0, 1}, {}, {}, {},
                        nullptr),
          defined(defined)
    {
    }

    // Static, so that a test can compute the expected density without a station. 100 m and 10
    // degrees give 26 + 2 + 0.1 = 28.1.
    static double of(double depth, double temp) { return 26.0 + depth / 50.0 + 0.01 * temp; }

    // Fills the variable's own column in the station, one value per sample, and both stores and
    // returns how many are defined. If either input is missing, so is the result; with defined
    // false the count is 0, which makes the window grid without densities.
    int calcValues(RStation* station, bool filtered) override
    {
        const int n = station->sampleCount();
        const double* depth = station->data(station->collection()->dataVar(0), filtered);
        const double* temp = station->data(station->collection()->dataVar(1), filtered);
        double* out = station->data(this, filtered);
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const bool ok = defined && depth[i] != miss && temp[i] != miss;
            out[i] = ok ? of(depth[i], temp[i]) : miss;
            count += ok;
        }
        station->setDataCountDrvdVar(varID(), count);
        return count;
    }

    bool defined;
};

// X and Y from the data, which loads again.
void automaticRanges(RDataWindow* w)
{
    w->invalidateAxisRange(RProjector::X);
    w->invalidateAxisRange(RProjector::Y);
    w->setToDo(RDataWindow::LoadData);
}

// A DIVA section window along the section coordinate (the five stations 100 km apart) of depth,
// coloured by temperature, with density variables of the given kinds.
struct Section
{
    // data is declared before v and so is built first, as v needs it. It also stays available for
    // recomputing the densities.
    explicit Section(const std::vector<DRVDVART::VarType>& densityKinds, bool densityDefined = true)
        : data(profiles()), v(data, {0, 1, 2, 3, 4})
    {
        RSection& section = v.map->section;
        section.validStations = &v.map->validStations;
        // One distance for each station, in the same order: station 3 lies at 300 km.
        section.setStations({0, 1, 2, 3, 4}, {0, 100, 200, 300, 400});
        section.sampleTotal = 50;
        section.defined = true;
        auto* coordinate = new RDrvdVariable(buildStatus, buildMessage, &v.data.collection, "Section Distance", "km",
                                             DRVDVART::SECTION_COORDINATE, 1, {}, {}, {}, {}, &section);
        // The section coordinate and the densities go into the view's set before the window is
        // made, so its variables can refer to them.
        v.view.drvdVarSet->appendVar(coordinate, QEL::missINT32);
        // The ids are kept in the order of the given kinds, so densityIds[k] belongs to
        // densityKinds[k].
        for (DRVDVART::VarType kind : densityKinds)
            densityIds.push_back(v.view.drvdVarSet->appendVar(new TestDensity(kind, densityDefined), QEL::missINT32));

        w = v.window(RDataWindow::SECTION);
        w->xVar = RVarIdentifier(RDataWindow::sectionCoordinateVarId, RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(1, RVarIdentifier::DataVar);
        w->setPlotMode(RDataWindow::DivaMode);
        w->setGriddingProperties(true, true, true, 2, 2);
        w->setGeometry(10, 2, 8, 2, true);
        w->xPixelsPerCm = 4;
        // Comes last, so that the ranges and the load follow the variables chosen above.
        automaticRanges(w);
    }

    std::vector<Samples> data;
    View v;
    RDataWindow* w = nullptr;
    std::vector<int> densityIds;
};

// Makes a copy that can be compared element by element and that outlives the field it came from.
std::vector<double> nodes(const double* values, int n)
{
    return std::vector<double>(values, values + n);
}

} // namespace

TEST(RDataWindowContours, PeakLevelsAreDashedAndMajorLevelsReplaceEqualOnes)
{
    View v(profiles(), {0});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    // One value in every unit bin over 0..100, and 100 more in the bins 40 and 41: the peak's
    // mean is 41, its spread sqrt(0.5).
    std::vector<double> x, y, z;
    for (int i = 0; i < 100; ++i)
        z.push_back(i + 0.5);
    // Bins 40 and 41 now hold 51 values each against 1 in the others, 200 values in all. Their
    // midpoint gives the peak's mean of 41.
    for (int i = 0; i < 50; ++i)
        z.insert(z.end(), {40.5, 41.5});
    x.assign(z.size(), 0.5);
    y.assign(z.size(), 0.5);
    w->statistics.setup(int(z.size()), x.data(), y.data(), z.data(), "x", "y", "z", 0, 1, 0, 1, 0, 100);
    w->colorScale.setZRange(0, 100);

    QMap<double, RContourSpec> specs;
    // The four numbers are the label count, the colour of line and label, the font size and the
    // fill colour, as the loop below checks.
    const int written = w->autoContourLineSpecs(3, 7, 9.5, 4, &specs);
    const double m = 41, s = std::sqrt(0.5);
    QList<double> dashed;
    for (const RContourSpec& spec : specs) {
        EXPECT_EQ(spec.labelCount, 3);
        EXPECT_EQ(spec.lineColor, 7);
        EXPECT_EQ(spec.labelColor, 7);
        EXPECT_EQ(spec.fontSize, 9.5);
        EXPECT_EQ(spec.fillColor, 4);
        if (spec.lineStyle == lsDashed) {
            EXPECT_EQ(spec.lineWidth, lwVeryThin);
            dashed << spec.level;
        }
    }
    ASSERT_GE(dashed.size(), 3);
    for (double level : dashed) {
        // With s about 0.707 the peak's levels lie between 39.76 and 42.24, so 40 falls into that
        // span as well as onto a regular level. The small tolerance takes up rounding.
        EXPECT_GE(level, m - 1.75 * s - 1e-9) << level;
        EXPECT_LE(level, m + 1.75 * s + 1e-9) << level;
    }
    // The levels of the colour range: minor ones every 10, major ones every 20 and 2 wide; 40 was
    // also a peak level.
    const struct
    {
        double level;
        LineStyle style;
        LineWidth width;
    } cases[] = {{0, lsSolid, lwThinMedium}, {10, lsSolid, lwVeryThin}, {40, lsSolid, lwThinMedium},
                 {50, lsSolid, lwVeryThin},  {100, lsSolid, lwThinMedium}, {41, lsDashed, lwVeryThin}};
    for (const auto& c : cases) {
        ASSERT_TRUE(specs.contains(c.level)) << c.level;
        EXPECT_EQ(specs[c.level].lineStyle, c.style) << c.level;
        EXPECT_EQ(specs[c.level].lineWidth, c.width) << c.level;
    }
    EXPECT_FALSE(dashed.contains(40));
    // Every level was written: 11 minor, 6 major and the peak's, of which 40 went three times.
    EXPECT_EQ(written, 11 + 6 + dashed.size() + 1);
    // The major levels 0, 20 and so on to 100 coincide with minor ones, so they add no entries to
    // the map.
    EXPECT_EQ(specs.size(), 11 + dashed.size());
    // The levels went into the map that was passed in, so the window's own must stay empty.
    EXPECT_TRUE(w->contourSpecs.isEmpty());
}

TEST(RDataWindowContours, FlatHistogramsGetRegularLevelsAndNoHistogramNone)
{
    View v(profiles(), {0});
    RDataWindow* w = v.window(RDataWindow::SCATTER);
    w->colorScale.setZRange(0, 100);
    // An old level that the next call has to remove, although it finds no histogram and writes
    // nothing. With a null map the call works on the window's own levels.
    w->contourSpecs.insert(3.0, RContourSpec(3.0));
    EXPECT_EQ(w->autoContourLineSpecs(1, 0, -1, -1, nullptr), 0);
    EXPECT_TRUE(w->contourSpecs.isEmpty());

    std::vector<double> z;
    for (int i = 0; i < 100; ++i)
        z.push_back(i + 0.5);
    const std::vector<double> x(z.size(), 0.5), y(z.size(), 0.5);
    w->statistics.setup(int(z.size()), const_cast<double*>(x.data()), const_cast<double*>(y.data()), z.data(), "x",
                        "y", "z", 0, 1, 0, 1, 0, 100);
    // One value in every bin has no peak, so only 11 minor and 6 major levels are written. The 6
    // replace equal ones, which leaves 11 entries.
    EXPECT_EQ(w->autoContourLineSpecs(1, 0, -1, -1, nullptr), 17);
    ASSERT_EQ(w->contourSpecs.size(), 11);
    for (const RContourSpec& spec : w->contourSpecs) {
        EXPECT_EQ(spec.lineStyle, lsSolid);
        // A font size of -1 selects four fifths of the window's default.
        EXPECT_EQ(spec.fontSize, 0.8 * w->defaultFontSize());
    }
}

TEST(RDataWindowContours, IsopycnicGriddingBuildsStretchesAndMapsBack)
{
    Section d({DRVDVART::GAMMA_N});
    RDataWindow* w = d.w;
    RDataWindow *a = nullptr, *b = nullptr;
    // True means that the gridding is left to DIVA runs, and a and b name the two windows to run.
    // The first grids the window's Z over density, the second grids density over the window's own
    // Y.
    ASSERT_TRUE(w->prepare(&a, &b));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, w->isoAuxY);
    EXPECT_EQ(b, w->isoAuxZ);
    const RVarIdentifier density(d.densityIds[0], RVarIdentifier::DataVar);
    EXPECT_EQ(a->yVar, density);
    EXPECT_TRUE(a->yReversed);
    EXPECT_EQ(a->zVar, w->zVar);
    EXPECT_EQ(b->zVar, density);
    EXPECT_FALSE(b->zReversed);
    EXPECT_EQ(b->yVar, w->yVar);
    EXPECT_EQ(b->divaUseSectionPolygon, 0);
    EXPECT_EQ(a->divaUseSectionPolygon, 1);

    // Auxiliary window B holds the stretched densities of every sample in loading order (of the
    // stored single-precision values).
    double dmin = 1e10, dmax = -1e10;
    std::vector<double> raw;
    for (const Samples& p : d.data)
        for (size_t k = 0; k < p.depth.size(); ++k) {
            // Goes through float because the samples are stored in single precision; computing
            // from the doubles would miss the exact comparison below.
            raw.push_back(TestDensity::of(double(float(p.depth[k])), double(float(p.temp[k]))));
            dmin = std::min(dmin, raw.back());
            dmax = std::max(dmax, raw.back());
        }
    // The margin of 1.2 % of the largest density keeps the tangent's argument strictly between 0
    // and half pi, so the stretched values stay positive and finite. For densities of 26 to 30, lo
    // is 25.64 and hi 30.36; 26 then becomes about 0.12 and 30 about 8.3.
    const double lo = dmin - 0.012 * dmax, hi = dmax + 0.012 * dmax;
    const double g = 1.5707963267948966 / (hi - lo);
    ASSERT_EQ(b->field.pointCount, int(raw.size()));
    ASSERT_EQ(a->field.pointCount, int(raw.size()));
    double tmax = 0;
    for (size_t p = 0; p < raw.size(); ++p) {
        const double t = std::tan((raw[p] - lo) * g);
        tmax = std::max(tmax, t);
        EXPECT_DOUBLE_EQ(b->field.zData[p], t) << p;
        EXPECT_DOUBLE_EQ(a->field.yData[p], t) << p;
    }

    // A spans the window's X domain and the stretched densities from 1.05 x their top to -0.25;
    // its X nodes and B's grid are the window's.
    double x0, x1, y0, y1, ax0, ax1, ay0, ay1;
    w->userDomain(x0, x1, y0, y1);
    a->userDomain(ax0, ax1, ay0, ay1);
    EXPECT_EQ(ax0, x0);
    EXPECT_EQ(ax1, x1);
    // The axis is reversed, so it starts at the larger value. The 5 % on top and the -0.25 below
    // leave room around the samples.
    EXPECT_DOUBLE_EQ(ay0, 1.05 * tmax);
    EXPECT_DOUBLE_EQ(ay1, -0.25);
    const RField& f = w->field;
    ASSERT_GE(f.nx, 2);
    ASSERT_EQ(a->field.nx, f.nx);
    ASSERT_EQ(a->field.ny, f.ny);
    EXPECT_EQ(nodes(a->field.xNodes, f.nx), nodes(f.xNodes, f.nx));
    EXPECT_DOUBLE_EQ(a->field.yNodes[0], 1.05 * tmax);
    EXPECT_DOUBLE_EQ(a->field.yNodes[f.ny - 1], -0.25);
    EXPECT_EQ(nodes(b->field.xNodes, f.nx), nodes(f.xNodes, f.nx));
    EXPECT_EQ(nodes(b->field.yNodes, f.ny), nodes(f.yNodes, f.ny));
    EXPECT_EQ(nodes(b->field.yScale, f.ny), nodes(f.yScale, f.ny));

    // The DIVA runs, as they leave the two fields: A is 10 t + i with distance 0.25 in column i,
    // B's density estimate runs down the rows and leaves the column's range near both ends.
    RField& fa = a->field;
    RField& fb = b->field;
    for (int j = 0; j < f.ny; ++j)
        for (int i = 0; i < f.nx; ++i) {
            // Linear in the stretched density, so interpolating between two nodes gives 10 t + i
            // back exactly, apart from rounding. The column number shows whether a value came from
            // the wrong column.
            fa.estimate[i + f.nx * j] = 10 * fa.yNodes[j] + i;
            fa.normDist[i + f.nx * j] = 0.25f;
            // The first row is -0.5, below the axis end of -0.25, so all its nodes lie outside.
            // Node 0 of the second row is missing altogether.
            fb.estimate[i + f.nx * j] = (j == 1 && i == 0) ? QEL::missDOUBLE : -0.5 + 1.2 * tmax * j / (f.ny - 1);
        }
    a->setDone(RDataWindow::FieldEstimation);
    b->setDone(RDataWindow::FieldEstimation);
    // Copied before the mapping, after which the auxiliary windows are given up. From then on fa
    // and fb must not be used.
    const std::vector<double> densities = nodes(fb.estimate, f.nx * f.ny);
    w->finishIsopycnicGridding();
    EXPECT_EQ(w->isoAuxY, nullptr);
    EXPECT_EQ(w->isoAuxZ, nullptr);
    EXPECT_FALSE(w->isToDo(RDataWindow::FieldEstimation));
    EXPECT_TRUE(f.estimated);
    int inside = 0, outside = 0;
    for (int j = 0; j < f.ny; ++j)
        for (int i = 0; i < f.nx; ++i) {
            const int k = i + f.nx * j;
            const double t = densities[size_t(k)];
            // A node gets a value only if its density is defined and within A's axis. The others
            // get the missing estimate and a distance of 1000.
            if (t != QEL::missDOUBLE && t >= -0.25 && t <= 1.05 * tmax) {
                ++inside;
                EXPECT_NEAR(f.estimate[k], 10 * t + i, 1e-6) << i << " " << j;
                EXPECT_FLOAT_EQ(f.normDist[k], 0.25f);
            } else {
                ++outside;
                EXPECT_EQ(f.estimate[k], QEL::missDOUBLE) << i << " " << j;
                EXPECT_EQ(f.normDist[k], 1000.0f);
            }
        }
    EXPECT_GT(inside, 0);
    // The first row alone gives nx nodes outside, and the missing one in the second row makes it
    // more.
    EXPECT_GT(outside, f.nx);
}

// With only the first estimate done, the call still gives up the auxiliary window but maps
// nothing: the window's own estimate stays missing and due.
TEST(RDataWindowContours, IsopycnicGriddingWaitsForBothAuxiliaryEstimates)
{
    Section d({DRVDVART::GAMMA_N});
    RDataWindow *a, *b;
    ASSERT_TRUE(d.w->prepare(&a, &b));
    ASSERT_NE(a, nullptr);
    a->setDone(RDataWindow::FieldEstimation);
    d.w->finishIsopycnicGridding();
    EXPECT_EQ(d.w->isoAuxY, nullptr);
    EXPECT_TRUE(d.w->isToDo(RDataWindow::FieldEstimation));
    const int n = d.w->field.nx * d.w->field.ny;
    EXPECT_TRUE(std::all_of(d.w->field.estimate, d.w->field.estimate + n,
                            [](double e) { return e == QEL::missDOUBLE; }));
}

TEST(RDataWindowContours, WindowsWithoutIsopycnicPreconditionsGridNormally)
{
    struct
    {
        std::vector<DRVDVART::VarType> kinds;
        bool densityDefined;
        RDataWindow::WindowPlotMode mode;
        // Where both kinds are present GAMMA_N is taken, although it stands second, hence index 1.
        int densityIndex; // in the kinds, -1: no auxiliary windows
        bool handedToDiva;
    } cases[] = {
        {{DRVDVART::TEOS_POTDENSITY}, true, RDataWindow::DivaMode, 0, true},
        {{DRVDVART::TEOS_POTDENSITY, DRVDVART::GAMMA_N}, true, RDataWindow::DivaMode, 1, true},
        {{}, true, RDataWindow::DivaMode, -1, true},
        {{DRVDVART::GAMMA_N}, false, RDataWindow::DivaMode, -1, true},
        {{DRVDVART::GAMMA_N}, true, RDataWindow::WeightedAverageMode, -1, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        Section d(c.kinds, c.densityDefined);
        d.w->setPlotMode(c.mode);
        // Both start as non-null pointers, so finding null afterwards proves that prepare() set
        // them.
        RDataWindow *a = d.w, *b = d.w;
        EXPECT_EQ(d.w->prepare(&a, &b), c.handedToDiva) << row;
        if (c.densityIndex < 0) {
            EXPECT_EQ(a, nullptr) << row;
            EXPECT_EQ(b, nullptr) << row;
            EXPECT_EQ(d.w->isoAuxY, nullptr) << row;
        } else {
            ASSERT_NE(a, nullptr) << row;
            EXPECT_EQ(a->yVar.id, d.densityIds[size_t(c.densityIndex)]) << row;
        }
        // Weighted averages are computed within prepare(), whereas a field meant for DIVA has no
        // estimate yet when it returns.
        EXPECT_EQ(d.w->field.estimated, !c.handedToDiva) << row;
        ++row;
    }

    // Nothing due: the auxiliary windows are not built again.
    Section d({DRVDVART::GAMMA_N});
    RDataWindow *a, *b;
    ASSERT_TRUE(d.w->prepare(&a, &b));
    // With the estimate marked as done, prepare() has nothing to hand out and returns false with
    // null pointers.
    d.w->setDone(RDataWindow::FieldEstimation);
    EXPECT_FALSE(d.w->prepare(&a, &b));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(d.w->isoAuxY, nullptr);
}

namespace {

// Weighted-average gridded salinity over temperature and depth; one sample far off when asked.
struct Scan
{
    explicit Scan(bool withOutlier) : v(stations(withOutlier), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
    {
        w = v.window(RDataWindow::SCATTER);
        w->setPlotMode(RDataWindow::WeightedAverageMode);
        w->setGeometry(10, 2, 8, 2, true);
        w->xPixelsPerCm = 4;
        automaticRanges(w);
        RDataWindow *a, *b;
        // The mode is weighted averages, so the field is estimated when the constructor ends and
        // the scan can start from it.
        w->prepare(&a, &b);
    }

    // Ten close profiles of smooth salinity; station 4's eleventh sample far off when asked.
    static std::vector<Samples> stations(bool withOutlier)
    {
        std::vector<Samples> list;
        for (int s = 0; s < 10; ++s) {
            Samples p;
            for (int k = 0; k < 20; ++k) {
                p.depth.push_back(5.0 * k + 0.5 * s);
                p.temp.push_back(20.0 - 0.5 * k + 0.1 * s);
                // Station 4's eleventh sample would be 34 + 0.5 + 0.04 = 34.54. The outlier puts
                // 40 in its place while its neighbours stay close to 34.5.
                p.salt.push_back(34.0 + 0.05 * k + 0.01 * s);
            }
            list.push_back(p);
        }
        if (withOutlier)
            list[4].salt[10] = 40.0;
        return list;
    }

    QStringList reportLines(const QString& path) const
    {
        // Empty parts are kept, so a final line break gives one more, empty entry: two header
        // lines, one sample and that entry make four.
        return QString::fromLocal8Bit(fileBytes(path)).split('\n');
    }

    int invalidCount() const
    {
        // A 0 in valid marks a sample that is left out of the gridding.
        return int(std::count(w->field.valid, w->field.valid + w->field.pointCount, 0));
    }

    View v;
    RDataWindow* w = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST(RDataWindowContours, OutlierReportListsTheFlaggedSamples)
{
    for (bool filterOn : {false, true}) {
        Scan s(true);
        s.w->outlierFilterOn = filterOn;
        ASSERT_TRUE(s.w->field.estimated);
        const QString path = s.dir.filePath("outliers.lst");
        int count = -1;
        EXPECT_EQ(s.w->findOutliers(&s.v.map->validStations, path, count), QEL::NoErr);
        EXPECT_EQ(count, 1);
        RStation station(&s.v.data.collection, 100);
        // Stations and samples are counted from 0 here and from 1 in the report, so station 4 and
        // sample 10 appear there as 5 and 11. The same holds for dataVar(2), written as varID=3.
        ASSERT_EQ(station.readData(4), QEL::NoErr);
        const QStringList lines = s.reportLines(path);
        ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
        EXPECT_EQ(lines[0], "Field-Outlier-Scan:\tvarID=3\t" + s.v.data.collection.dataVar(2)->fullLabel(true, false));
        EXPECT_EQ(lines[1], "statID\tvalID\tsmplID\tValue\tQF\t" + station.identifierHeaderString(true, true));
        char flag = 0;
        station.value(s.v.data.collection.dataVar(2), 10, &flag);
        EXPECT_EQ(lines[2], QString("5\t5\t11\t40\t%1\t").arg(QChar(flag)) + station.identifierString(true, true));
        EXPECT_EQ(lines[3], "");
        // With the filter off every sample takes part again; the doubled-scale estimate is not kept.
        EXPECT_EQ(s.invalidCount(), filterOn ? 1 : 0) << filterOn;
        EXPECT_TRUE(s.w->isToDo(RDataWindow::FieldEstimation));
        EXPECT_FALSE(s.w->field.estimated);
    }
}

TEST(RDataWindowContours, OutlierScanStatuses)
{
    const struct
    {
        bool withOutlier;
        const char* path; // relative to the test directory; a directory stands at "taken"
        bool abort;
        QEL::Status status;
        // A negative count is not checked, because an aborted scan promises no number. When the
        // file cannot be opened the count is still 1, as the outlier has been found by then.
        int count;
    } cases[] = {
        {false, "outliers.lst", false, QEL::NoErr, 0},
        {true, "taken", false, QEL::FileOpenErr, 1},
        {true, "", false, QEL::FileOpenErr, 1},
        {true, "outliers.lst", true, QEL::UserAbort, -2},
    };
    for (const auto& c : cases) {
        Scan s(c.withOutlier);
        ASSERT_TRUE(QDir(s.dir.path()).mkdir("taken"));
        const QString path = *c.path ? s.dir.filePath(c.path) : QString();
        RProgress progress(RProgress::Callback([&c](double, RProgress::Task, int, bool) { return c.abort; }));
        // The window only borrows the progress object, which is destroyed before the window at the
        // end of each round. The pointer is therefore cleared at the end of the loop body.
        s.w->progress = &progress;
        int count = -1;
        EXPECT_EQ(s.w->findOutliers(&s.v.map->validStations, path, count), c.status) << c.path;
        if (c.count >= 0) {
            EXPECT_EQ(count, c.count) << c.path;
        }
        EXPECT_EQ(progress.levelCount(), 0) << c.path;
        EXPECT_EQ(s.invalidCount(), 0) << c.path;
        EXPECT_TRUE(s.w->isToDo(RDataWindow::FieldEstimation)) << c.path;
        if (!c.withOutlier) {
            // Without outliers no report is created at all, not even one with just the header
            // lines.
            EXPECT_FALSE(QFile::exists(path));
        }
        s.w->progress = nullptr;
    }
}

TEST(RDataWindowContours, TheOutlierFilterFlagsAnywhereInTheDomain)
{
    // Temperatures 11..21 and depths 0..94 lie far outside 0..1: the whole grid is still scanned.
    Scan s(true);
    s.w->setOutlierFilterProperties(true, 3.0, 1.5, 1.5);
    // Scan's constructor has already gridded the field, so the estimate must be made due again for
    // the new filter settings to take effect.
    s.w->setToDo(RDataWindow::FieldEstimation);
    RDataWindow *a, *b;
    s.w->prepare(&a, &b);
    EXPECT_EQ(s.invalidCount(), 1);
    // Samples are numbered through the stations in loading order: 4 stations of 20 samples, then
    // the eleventh, gives 4 * 20 + 10 = 90.
    EXPECT_EQ(s.w->field.valid[90], 0);
}
