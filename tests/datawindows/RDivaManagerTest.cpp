#include "datawindows/RDivaManager.h"

#include "DataWindowFixture.h"
#include "ElevationGridFile.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "datawindows/RDataWindow.h"
#include "maps/MapWindowFixture.h"
#include "maps/RGeographicMap.h"
#include "maps/RSection.h"
#include "util/RConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace dwfixture;

// A main window whose program directory holds the DIVA programs and which records the message
// boxes it is asked to show, with the thread that asked.
class DivaMainWindow : public ScriptedWindow
{
public:
    // Returns a field that can be changed, so that a test can point the manager to its own scripts
    // or to a directory that does not exist. The change has to come before the manager is built.
    QString programDirectory() override { return programs; }
    RDivaManager* divaManager() override { return manager; }
    // Both texts go into one entry, joined by '|', so that a single comparison covers them. The
    // thread is stored at the same index as its text.
    void showMessageBox(const QString&, const QString& text, const QString& informative, int) override
    {
        shown << text + '|' + informative;
        threads << QThread::currentThread();
    }
    // The installation's binary directory.
    QString programs = installDir() + "bin/";
    // Not owned. Stays null until Diva::make() sets it; data windows get their manager through
    // divaManager().
    RDivaManager* manager = nullptr;
    QStringList shown;
    QList<QThread*> threads;
};

QString bathymetryDir(DivaMainWindow& w)
{
    return w.userDirectory() + "bathymetry/";
}

// The default grid only has to be there for DIVA to be offered.
void placeDefaultGrid(DivaMainWindow& w)
{
    // The four bytes written below count as an existing file but not as a grid that can be read.
    // EmptyBathymetryNamesFallBackToTheDefaultGrid depends on this: with the default name and this
    // content the run has no mask.
    QDir().mkpath(bathymetryDir(w));
    writeFile(bathymetryDir(w) + RDivaManager::defaultBathymetryFile, QByteArray("grid"));
}

// A program of the test: a shell script in the main window's program directory under part.
void placeScript(DivaMainWindow& w, const QString& part, const QString& body)
{
    const QString path = w.programs + part;
    // part has a directory of its own, as in "diva/generopt", so the whole path is made before the
    // file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A grid over 30 W..50 E and 0..60 N by 1 degree: sea of 1000 m west of 10 E, land of 100 m east.
void writeElevationGrid(const QString& path)
{
    // 81 nodes from -30 end at 50, 61 nodes from 0 end at 60. A failed ASSERT leaves this helper
    // only; the calling test goes on without the grid.
    ASSERT_TRUE(writeElevationGridFile(path, gridAxis(-30, 1, 81), gridAxis(0, 1, 61),
                                       [](double lon, double) { return lon < 10 ? -1000.0 : 100.0; }));
}

// The settings file of the main window, with the DIVA group given (none when empty).
std::unique_ptr<RConfig> settingsWith(DivaMainWindow& w, const QByteArray& group)
{
    // Replaces the whole file, so groups written earlier for the same window are gone. The
    // returned object is opened on the new content and belongs to the caller.
    writeFile(w.settingsFilePath(), group);
    return std::make_unique<RConfig>(w.settingsFilePath());
}

// One data point: the two window coordinates and the value to be gridded. z may be QEL::missDOUBLE
// for a point without a value.
struct Point
{
    double x, y, z;
};

// A view over the main window with a geographic map and windows whose fields are filled directly.
struct DivaView
{
    // Builds the view without stations and then exchanges its map, because the mask tests need a
    // known domain.
    explicit DivaView(DivaMainWindow& w) : data(std::vector<Samples>()), view(&w, &data.collection)
    {
        delete view.geoMap;
        // The domain 20 W..40 E, 10..50 N lies 10 degrees inside the edges of the grid from
        // writeElevationGrid(), so the elevations cover the whole map.
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0);
        // The layout's station filter looked at the map that went.
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
    }

    // A SCATTER window (temperature over depth, coloured by salinity) whose field holds the points on an
    // equidistant grid over 0..1 x 0..1 with scale lengths of the given per cent.
    RDataWindow* scatter(const std::vector<Point>& points, double sxPercent, double syPercent, int nx, int ny)
    {
        // Variable 1 goes on the x axis and 0 on the y axis; window() sets 2 as the z variable.
        RDataWindow* w = window(RDataWindow::SCATTER, 1, 0);
        // The percentages refer to the axis length: 50 on the axis 0..1 is a scale length of 0.5.
        fill(w, points, 0, 1, sxPercent, 0, 1, syPercent, nx, ny, EquidistantGrid);
        return w;
    }

    // A map window (longitude, latitude, salinity) over the geographic map's domain.
    RDataWindow* mapWindow(const std::vector<Point>& points, int nx, int ny)
    {
        // Gives the window the view's map and an adaptive grid with scale lengths of 10 per cent.
        // The map has to be set before a run with a bathymetry name, since the mask is cut from
        // elevations over its domain.
        RDataWindow* w = window(RDataWindow::STATION, RDataWindow::longitudeVarId, RDataWindow::latitudeVarId);
        w->setGeographicMap(view.geoMap);
        w->setGeometry(16, 2, 12, 2, true);
        fill(w, points, -20, 40, 10, 10, 50, 10, nx, ny, AdaptiveGrid);
        return w;
    }

    // Makes a window in DIVA mode that is ready for fill(). Its DIVA properties are those it takes
    // from the manager, unless the test calls setDivaProperties() afterwards.
    RDataWindow* window(RDataWindow::WindowScope scope, int xId, int yId)
    {
        auto* w = new RDataWindow(&view, &data.collection, scope);
        view.setDataWin(w, 0);
        w->xVar = RVarIdentifier(xId, RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(yId, RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
        w->setPlotMode(RDataWindow::DivaMode);
        // The grid step is marked as done because fill() sets up the grid directly instead of the
        // window's own preparation.
        w->setDone(RDataWindow::GridSetup);
        return w;
    }

    // Puts the points into the window's field and then lays the grid over them. It is static so
    // that a window of another view can be filled too, as the section test does. The ASSERTs leave
    // only this function, so a caller still gets its window after a failure.
    static void fill(RDataWindow* w, const std::vector<Point>& points, double x0, double x1, double sx, double y0,
                     double y1, double sy, int nx, int ny, GridType type)
    {
        ASSERT_TRUE(w->field.setup(int(points.size()), "x", "y", "z", false, false, false, false));
        // Start values beyond the data, so that the first point sets both limits. The range
        // matters to the runs with non-negativity, whose offset is derived from dataZMax.
        w->dataZMin = 1e300;
        w->dataZMax = -1e300;
        for (size_t i = 0; i < points.size(); ++i) {
            w->field.xData[i] = points[i].x;
            w->field.yData[i] = points[i].y;
            w->field.zData[i] = points[i].z;
            // Every point is marked valid, also one whose z is missing; leaving such a point out
            // is up to the manager.
            w->field.valid[i] = 1;
            w->dataZMin = std::min(w->dataZMin, points[i].z);
            w->dataZMax = std::max(w->dataZMax, points[i].z);
        }
        w->field.pointCount = int(points.size());
        // The grid comes last, when the points and their count are in place. A result of 0 or less
        // means that no grid was made.
        ASSERT_GT(w->field.setupGrid(x0, x1, sx, y0, y1, sy, nx, ny, type), 0);
    }

    // Has to stay before view: members are initialised in the order of declaration, and view is
    // given the address of data.collection.
    Collection data;
    RView view;
    RMapWindow* map = nullptr;
};

// Scattered values of a smooth field over the unit square.
std::vector<Point> smoothPoints(int n, double dx = 0, double dy = 0)
{
    // The fmod steps spread the points without a random generator, so each run of the tests sees
    // the same data. For k = 1 and no shift the point is (0.187, 0.331) with the value 10 + 0.935
    // - 0.993 = 9.942. A shift moves the position but leaves the value as it is.
    std::vector<Point> points;
    for (int k = 0; k < n; ++k) {
        const double x = std::fmod(0.137 * k + 0.05, 1.0), y = std::fmod(0.311 * k + 0.02, 1.0);
        points.push_back({dx + x, dy + y, 10 + 5 * x - 3 * y});
    }
    return points;
}

// Points over the map domain, on the sea side of 10 E and on land.
std::vector<Point> mapPoints()
{
    // Longitudes fall in -18..38 and latitudes in 12..48, inside the map of DivaView. For k = 1
    // the point is 3.09 E, 31.61 N with the value 35.01, and for k = 2 it is 24.18 E, which is on
    // land.
    std::vector<Point> points;
    for (int k = 0; k < 60; ++k)
        points.push_back({-18.0 + std::fmod(0.37 * 57 * k, 56.0), 12.0 + std::fmod(0.53 * 37 * k, 36.0), 35 + 0.01 * k});
    return points;
}

// Reads raw doubles in the machine's byte order, without record marks. An incomplete value at the
// end is dropped: 20 bytes give two values. Copying avoids any demand on the alignment of the byte
// array.
std::vector<double> doubles(const QByteArray& bytes)
{
    std::vector<double> v(size_t(bytes.size()) / sizeof(double));
    std::memcpy(v.data(), bytes.constData(), v.size() * sizeof(double));
    return v;
}

// The reverse of doubles(). The byte array takes a copy, so it may outlive the vector.
QByteArray bytesOf(const std::vector<double>& values)
{
    return QByteArray(reinterpret_cast<const char*>(values.data()), int(values.size() * sizeof(double)));
}

// Everything one test case needs on the manager's side. The members are declared so that the
// manager is destroyed first, before the settings and the main window it was given pointers to.
struct Diva
{
    // Sets up the files but not the manager, so that a test can still change programs or grids
    // before make(). With defaultGrid false, DIVA is not offered.
    explicit Diva(int threads = 1, bool defaultGrid = true)
    {
        if (defaultGrid)
            placeDefaultGrid(window);
        settings = settingsWith(window, QByteArray("[DIVA]\nMaxDivaThreadCount = ") + QByteArray::number(threads)
                                            + "\n");
    }
    // Builds the manager from the state the test has prepared and makes it known to the main
    // window. Windows created earlier would have found a null manager there.
    void make()
    {
        manager = std::make_unique<RDivaManager>(&window, "diva/diva", "diva/generopt", settings.get());
        window.manager = manager.get();
    }
    // The tag is the "0" handed to a single run, or the window's index in the list for a run over
    // several windows. Before the first run runWorkDir is empty and the result is a bare relative
    // path.
    QString workDir(int tag) const { return manager->runWorkDir + QString::number(tag) + '/'; }
    QByteArray file(int tag, const char* name) const { return fileBytes(workDir(tag) + name); }

    DivaMainWindow window;
    std::unique_ptr<RConfig> settings;
    std::unique_ptr<RDivaManager> manager;
};

// The programs as scripts in a directory of the test; the real ones are called by absolute path.
void useScripts(Diva& d, const QString& mesh, const QString& solver)
{
    // Has to come before make(), as the manager holds the full program paths. Both programs are
    // placed, because the new directory contains nothing of the installation.
    d.window.programs = d.window.dir.filePath("programs") + '/';
    placeScript(d.window, "diva/generopt", mesh);
    placeScript(d.window, "diva/diva", solver);
}

// With exec the installed program takes the place of the shell, keeping its working directory,
// input and output and returning its own exit code. The absolute path is needed since the main
// window's program directory now holds the scripts.
const QString realMesh = "exec '" + installDir() + "bin/diva/generopt'";
const QString realSolver = "exec '" + installDir() + "bin/diva/diva'";

} // namespace

TEST(RDivaManager, SettingsGroupIsWrittenWithDefaultsOnlyWhenAbsent)
{
    // The inner block ends the manager and its settings object before the file is read back with a
    // new one.
    DivaMainWindow w;
    {
        std::unique_ptr<RConfig> settings = settingsWith(w, "[Setup]\nQELUserDir = x\n");
        RDivaManager manager(&w, "diva/diva", "diva/generopt", settings.get());
    }
    RConfig written(w.settingsFilePath(), nullptr, "DIVA");
    const struct
    {
        const char* key;
        const char* value;
    } defaults[] = {{"SignalToNoiseRatio", "50"},         {"PoormanErrorFactor", "12.5"},
                    {"ScaleLengthFactor", "0.75"},        {"EnforceNonnegativity", "0"},
                    {"UseSectionBathymetryPolygon", "1"}, {"MaxDivaThreadCount", "1"},
                    {"BathymetryFileName", ""}};
    // Together with the loop below this rules out extra keys: seven entries, and each of the seven
    // names among them.
    EXPECT_EQ(written.groupEntryCount(), 7);
    for (const auto& d : defaults) {
        EXPECT_TRUE(written.groupEntryKeys().contains(d.key)) << d.key;
        // The fallback "absent" tells a key that was not written from BathymetryFileName, which is
        // written with an empty value.
        EXPECT_EQ(written.getEntry(d.key, "absent"), d.value) << d.key;
    }

    // A group with three of the seven keys must stay as it is, byte for byte. The keys it lacks
    // are not added to the file, yet the manager reports their defaults, such as 12.5 for the
    // error factor and 0.75 for the scale length factor.
    const QByteArray own = "[DIVA]\nSignalToNoiseRatio = 20\nMaxDivaThreadCount = 3\nBathymetryFileName = g.nc\n";
    std::unique_ptr<RConfig> settings = settingsWith(w, own);
    RDivaManager manager(&w, "diva/diva", "diva/generopt", settings.get());
    // The manager is used further after its settings object is gone, so it must not go back to
    // that object after construction.
    settings.reset();
    EXPECT_EQ(fileBytes(w.settingsFilePath()), own);
    double snr, poorman, factor;
    int nonNegative, threads, polygon;
    QString file;
    manager.divaAppProperties(snr, poorman, factor, nonNegative, threads, polygon, file);
    EXPECT_EQ(snr, 20);
    EXPECT_EQ(poorman, 12.5);
    EXPECT_EQ(factor, 0.75);
    EXPECT_EQ(threads, 3);
    EXPECT_EQ(polygon, 1);
    EXPECT_EQ(file, "g.nc");

    RConfig later(w.settingsFilePath());
    // The thread count comes before the polygon switch here: 2 is the number of threads and 0
    // turns the section polygon off. The call has to write the file at once, since it is reread
    // while later still exists, and it must change the manager's own values too.
    manager.setDivaAppProperties(&later, 7.5, 10, 0.5, 1, 2, 0, "h.nc");
    RConfig reread(w.settingsFilePath(), nullptr, "DIVA");
    EXPECT_EQ(reread.getEntry("SignalToNoiseRatio"), "7.5");
    EXPECT_EQ(reread.getEntry("EnforceNonnegativity"), "1");
    EXPECT_EQ(reread.getEntry("UseSectionBathymetryPolygon"), "0");
    EXPECT_EQ(reread.getEntry("MaxDivaThreadCount"), "2");
    EXPECT_EQ(reread.getEntry("BathymetryFileName"), "h.nc");
    manager.divaAppProperties(snr, poorman, factor, nonNegative, threads, polygon, file);
    EXPECT_EQ(snr, 7.5);
    EXPECT_EQ(nonNegative, 1);
    EXPECT_EQ(polygon, 0);
    EXPECT_EQ(file, "h.nc");
}

TEST(RDivaManager, AvailableWithTheSolverAndTheDefaultGridOnly)
{
    // One case with everything present and one for each of the two requirements missing.
    const struct
    {
        bool solver;
        bool grid;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (const auto& c : cases) {
        Diva d(1, c.grid);
        // A directory that is never made, so neither program is found.
        if (!c.solver)
            d.window.programs = d.window.dir.filePath("none") + '/';
        d.make();
        EXPECT_EQ(d.manager->available, c.solver && c.grid) << c.solver << c.grid;
        EXPECT_EQ(d.manager->divaProgram, d.window.programs + "diva/diva");
        EXPECT_EQ(d.manager->meshProgram, d.window.programs + "diva/generopt");
        EXPECT_EQ(d.manager->workRootDir, d.window.userDirectory() + "diva/work/");
        DivaView v(d.window);
        RDataWindow* w = v.scatter(smoothPoints(20), 20, 20, 10, 10);
        EXPECT_EQ(d.manager->runDiva(w, "0"), c.solver && c.grid) << c.solver << c.grid;
        // A refused run must leave no trace: not even the root of the work directories may appear.
        EXPECT_EQ(QFileInfo::exists(d.manager->workRootDir), c.solver && c.grid);
    }
}

TEST(RDivaManager, RunDirectoriesAreClaimedOnceAndCleanedUpByName)
{
    Diva d;
    d.make();
    // A second manager on the same main window, and so with the same work root. The two compete
    // for run directories.
    RDivaManager second(&d.window, "diva/diva", "diva/generopt", d.settings.get());
    // Nothing is made before the first run.
    EXPECT_TRUE(second.runWorkDir.isEmpty());
    EXPECT_TRUE(d.manager->ensureRunDirectory());
    EXPECT_TRUE(second.ensureRunDirectory());
    // A second call must keep the directory already claimed rather than take a new one.
    const QString claimed = second.runWorkDir;
    EXPECT_TRUE(second.ensureRunDirectory());
    EXPECT_EQ(second.runWorkDir, claimed);
    // Names are time stamps to the second, such as 2001-01-01T00-00-00. Two managers that start
    // within the same second would arrive at the same name, hence the check below that the claimed
    // ones differ.
    const QRegularExpression runName("/\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d/$");
    EXPECT_TRUE(runName.match(d.manager->runWorkDir).hasMatch()) << d.manager->runWorkDir.toStdString();
    EXPECT_TRUE(runName.match(second.runWorkDir).hasMatch());
    EXPECT_NE(d.manager->runWorkDir, second.runWorkDir);
    EXPECT_TRUE(QFileInfo(second.runWorkDir).isDir());

    // Beside them: an old run, an old folder of another name and a link named like a run.
    const QString root = d.manager->workRootDir;
    const QString outside = d.window.dir.filePath("outside");
    for (const QString& dir : {root + "2001-01-01T00-00-00", root + "keep", outside})
        QDir().mkpath(dir);
    writeFile(outside + "/precious", QByteArray("x"));
    QFile::link(outside, root + "2001-01-02T00-00-00");
    // The moment named by the old run's folder, in UTC. The folders have just been made and would
    // otherwise look new to cleanup(). "keep" is aged as well, so that its name alone is the
    // reason for it to stay.
    const struct timeval old[2] = {{978307200, 0}, {978307200, 0}};
    for (const char* name : {"2001-01-01T00-00-00", "keep"})
        utimes(QFile::encodeName(root + name).constData(), old);

    // Removes the manager's own run and old folders named like runs. The first manager's directory
    // has a matching name too but is recent, so it stays, and the link must not be followed into
    // the folder outside.
    second.cleanup();
    EXPECT_FALSE(QFileInfo::exists(second.runWorkDir));
    EXPECT_FALSE(QFileInfo::exists(root + "2001-01-01T00-00-00"));
    EXPECT_TRUE(QFileInfo::exists(root + "keep"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious"));
    EXPECT_TRUE(QFileInfo(d.manager->runWorkDir).isDir());
}

TEST(RDivaManager, WindowsAreSplitIntoContiguousBlocks)
{
    using Blocks = QVector<QPair<int, int>>;
    // Blocks are pairs of first index and count. The remainder goes to the leading blocks: 5
    // windows on 3 threads give 2, 2 and 1. There are no empty blocks, so 2 windows on 5 threads
    // give two blocks, 0 threads count as one, and no windows give no blocks.
    const struct
    {
        int windows;
        int threads;
        Blocks blocks;
    } cases[] = {{5, 3, {{0, 2}, {2, 2}, {4, 1}}}, {5, 1, {{0, 5}}},           {4, 3, {{0, 2}, {2, 1}, {3, 1}}},
                 {2, 5, {{0, 1}, {1, 1}}},         {3, 0, {{0, 3}}},           {6, 2, {{0, 3}, {3, 3}}},
                 {0, 2, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(RDivaManager::divaBlocks(c.windows, c.threads), c.blocks) << c.windows << " " << c.threads;
}

TEST(RDivaManager, InputFilesOfAFixtureWindowAreExactAndEstimatesComeBack)
{
    Diva d;
    d.make();
    DivaView v(d.window);
    // Scale length 0.5 on the unit square: scaled coordinates 0..0.5, two scale lengths across.
    RDataWindow* w = v.scatter({{0.25, 0.5, 3}, {0.75, 0.25, 5}, {0.5, 1.0, QEL::missDOUBLE}}, 50, 50, 3, 3);
    // The first argument is the signal-to-noise ratio; its 10 comes back as a factor in the weight
    // expected below.
    w->setDivaProperties(10, 0, QString(), RDivaManager::dfltDivaBathyDepth, 1);
    ASSERT_TRUE(d.manager->runDiva(w, "0"));

    EXPECT_EQ(d.file(0, "meshgen.prm"), "0\n0.4\n2.0\n5\n");
    // Adding the step 0.999999 to the origin -0.999998 once, twice and three times gives 0.000001,
    // 1 and 1.999999. The three nodes of each axis thus lie just inside the outline 0..2.
    EXPECT_EQ(d.file(0, "fort.13"), "-0.999998\n-0.999998\n0.999999\n0.999999\n3\n3\n-1.e10\n");
    // Without a mask the outline is the rectangle of the whole domain in scale lengths: 1 / 0.5 =
    // 2 on both axes.
    EXPECT_EQ(d.file(0, "domain.checked"), "1\n4\n0 0\n2 0\n2 2\n0 2\n");
    const double weight = 0.397383530631844 * 10;
    const std::vector<double> records = doubles(d.file(0, "fort.20"));
    // Four doubles per point: x and y in scale lengths, the value and the weight. The first point
    // (0.25, 0.5) becomes (0.5, 1.0). The third point has no value and must not appear.
    const std::vector<double> expected = {0.5, 1.0, 3, weight, 1.5, 0.5, 5, weight};
    ASSERT_EQ(records.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(records[k], expected[k], 1e-12) << k;
    EXPECT_EQ(d.file(0, "fort.12"), "0.001\n0.00101193\n");
    EXPECT_EQ(d.file(0, "fort.15"), "1\n");
    const QString script = d.file(0, "fort.10");
    EXPECT_TRUE(script.startsWith("thread "));
    // The topolo section is the text of fort.23, which is taken from the run itself, so only the
    // lines around it are fixed here.
    EXPECT_TRUE(script.endsWith("coord 1\n0\nmathpr 1\n2\n0\n2\ntopolo 1\n" + d.file(0, "fort.23")
                                + "datapr 1\n1\nsolver 1\n0\nstores 1\n3\nesterr 1\n11\nstopex\n"))
        << script.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.workDir(0) + "domain.gob"));

    const std::vector<double> estimates = doubles(d.file(0, "fort.83"));
    const std::vector<double> errors = doubles(d.file(0, "fort.86"));
    ASSERT_EQ(estimates.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(w->field.estimate[k], estimates[size_t(k)]) << k;
        // The field holds the solver's error times PoormanErrorFactor, whose default is 12.5,
        // narrowed to float.
        EXPECT_FLOAT_EQ(w->field.normDist[k], float(errors[size_t(k)] * 12.5)) << k;
        // The estimates have to stay within the data's 3..5, with a margin of 0.1.
        EXPECT_GT(w->field.estimate[k], 2.9) << k;
        EXPECT_LT(w->field.estimate[k], 5.1) << k;
    }
    // Nearer the value-5 point than the value-3 one, and better known there than in the far corner.
    EXPECT_GT(w->field.estimate[2], w->field.estimate[6]);
    // Index 4 is the middle node (0.5, 0.5) and index 6 the node (0, 1), as nodes are numbered ix
    // + 3 * iy.
    EXPECT_LT(errors[1 + 3 * 1], errors[6]);
    EXPECT_FALSE(w->isToDo(RDataWindow::FieldEstimation));
}

TEST(RDivaManager, MeshSizeFollowsTheDomainInScaleLengths)
{
    // The mesh size grows with the number of scale lengths across the domain: 10 of them give 0.4,
    // 100 give 2, and 300 by 200 give 3.
    const struct
    {
        double sxPercent, syPercent;
        const char* prm;
    } cases[] = {{10, 10, "0\n0.4\n2.0\n5\n"}, {100.0 / 300, 0.5, "0\n3\n2.0\n5\n"}, {1, 1, "0\n2\n2.0\n5\n"}};
    for (const auto& c : cases) {
        // The programs are not needed for the input files.
        Diva d;
        useScripts(d, "exit 1", "exit 1");
        d.make();
        DivaView v(d.window);
        RDataWindow* w = v.scatter(smoothPoints(10), c.sxPercent, c.syPercent, 20, 20);
        // The mesh script fails, so the run does too, but meshgen.prm has been written before the
        // program was called.
        EXPECT_FALSE(d.manager->runDiva(w, "0"));
        EXPECT_EQ(d.file(0, "meshgen.prm"), c.prm) << c.sxPercent;
    }
}

TEST(RDivaManager, ResultsAreReadBackWholeOrNotAtAll)
{
    // 3 x 3 nodes of results with a node without estimate.
    const std::vector<double> estimates = {0, 1, 2, -1, 0.5, 1.5, 2.5, 3, QEL::missDOUBLE};
    const std::vector<double> errors = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, QEL::missDOUBLE};
    // Nine doubles are 72 bytes. A file of 64 bytes is one value short and one of 80 bytes one
    // value too long; both have to be refused.
    const struct
    {
        int nonNegative;
        int estimateBytes;
    } cases[] = {{0, 72}, {1, 72}, {0, 64}, {1, 80}};
    for (const auto& c : cases) {
        Diva d;
        const QString results = d.window.dir.filePath("results");
        // left() keeps at most the size wanted and leftJustified() pads with zero bytes, which
        // matters for the 80 byte case only.
        writeFile(results + ".83", bytesOf(estimates).left(c.estimateBytes).leftJustified(c.estimateBytes, '\0'));
        writeFile(results + ".86", bytesOf(errors));
        // The solver script copies prepared results into its working directory, so the values to
        // be read back are known exactly. The mesh is still made by the installed program.
        useScripts(d, realMesh, "cp '" + results + ".83' fort.83 && cp '" + results + ".86' fort.86");
        d.make();
        DivaView v(d.window);
        RDataWindow* w = v.scatter(smoothPoints(12), 50, 50, 3, 3);
        w->setDivaProperties(50, c.nonNegative, QString(), RDivaManager::dfltDivaBathyDepth, 1);
        // A mark that no result contains. If a refused file had been taken over in part, some node
        // would no longer be 99.
        for (int k = 0; k < 9; ++k)
            w->field.estimate[k] = 99;
        const bool whole = c.estimateBytes == 72;
        EXPECT_EQ(d.manager->runDiva(w, "0"), whole) << c.estimateBytes;
        EXPECT_EQ(w->isToDo(RDataWindow::FieldEstimation), !whole);
        // The offset keeps the logarithm defined for a value of zero. It depends on the largest
        // data value: a maximum of 14 would give 0.014.
        const double offset = 0.001 * std::fabs(w->dataZMax);
        for (int k = 0; k < 9; ++k) {
            if (!whole) {
                EXPECT_EQ(w->field.estimate[k], 99) << k;
                continue;
            }
            // With non-negativity an estimate of 2 becomes 100 - offset and one of -1 becomes 0.1
            // - offset. A missing estimate must skip this step and stay missing.
            double expected = estimates[size_t(k)];
            if (c.nonNegative && expected != QEL::missDOUBLE)
                expected = std::pow(10.0, expected) - offset;
            EXPECT_DOUBLE_EQ(w->field.estimate[k], expected) << k << " nn " << c.nonNegative;
            // The errors are not transformed back from the logarithm. The last node has no
            // estimate, and its distance is set to 1000 instead of a multiple of the missing
            // value.
            EXPECT_FLOAT_EQ(w->field.normDist[k], k == 8 ? 1000.0f : float(errors[size_t(k)] * 12.5)) << k;
        }
        if (c.nonNegative) {
            // Values go to the programs as log10(offset + value).
            const std::vector<double> records = doubles(d.file(0, "fort.20"));
            // Guards the access to records[2], the value of the first point. This is checked for
            // the refused file as well, since the input is written before the solver runs.
            ASSERT_GE(records.size(), 4u);
            EXPECT_DOUBLE_EQ(records[2], std::log10(offset + w->field.zData[0]));
        }
    }
}

TEST(RDivaManager, OnlyNegativeValuesWithNonNegativityStartNoProgram)
{
    Diva d;
    d.make();
    DivaView v(d.window);
    RDataWindow* w = v.scatter({{0.2, 0.2, -1}, {0.7, 0.4, -3}}, 20, 20, 10, 10);
    w->setDivaProperties(50, 1, QString(), RDivaManager::dfltDivaBathyDepth, 1);
    // Both values are dropped under non-negativity, so the run stops after writing its input:
    // fort.13 is there and fort.20 is empty, but the mesh program has left no log.
    EXPECT_FALSE(d.manager->runDiva(w, "0"));
    EXPECT_TRUE(QFileInfo::exists(d.workDir(0) + "fort.13"));
    EXPECT_EQ(d.file(0, "fort.20"), QByteArray());
    EXPECT_FALSE(QFileInfo::exists(d.workDir(0) + "generopt.log"));

    w->setDivaProperties(50, 0, QString(), RDivaManager::dfltDivaBathyDepth, 1);
    EXPECT_TRUE(d.manager->runDiva(w, "0"));
    // The same window and tag without the restriction: 2 points of 4 doubles with 8 bytes each.
    EXPECT_EQ(d.file(0, "fort.20").size(), 2 * 4 * 8);
}

TEST(RDivaManager, BathymetryMaskOutlinesTheSeaOfAPlainFileNameOnly)
{
    // An empty name takes the program-wide sea.nc set below. A name with a directory in it gets no
    // mask, even sub/sea.nc, which exists. The unmasked cases must still run, over the full
    // rectangle.
    const struct
    {
        const char* name;
        bool masked;
    } cases[] = {{"sea.nc", true},     {"", true},          {"(none)", false},
                 {"../sea.nc", false}, {"sub/sea.nc", false}, {"missing.nc", false}};
    for (const auto& c : cases) {
        Diva d;
        writeElevationGrid(bathymetryDir(d.window) + "sea.nc");
        QDir().mkpath(bathymetryDir(d.window) + "sub");
        writeElevationGrid(bathymetryDir(d.window) + "sub/sea.nc");
        d.make();
        RConfig settings(d.window.settingsFilePath());
        d.manager->setDivaAppProperties(&settings, 50, 12.5, 0.75, 0, 1, 1, "sea.nc");
        DivaView v(d.window);
        RDataWindow* w = v.mapWindow(mapPoints(), 60, 40);
        // The 100 is the depth the outline follows. The sea at 1000 m is deeper and the land is
        // above zero, so the outline falls in the step between the grid nodes at 9 E and 10 E.
        w->setDivaProperties(50, 0, c.name, 100, 1);
        ASSERT_TRUE(d.manager->runDiva(w, "0")) << c.name;
        EXPECT_EQ(QFileInfo::exists(d.workDir(0) + "domain.gob"), c.masked) << c.name;
        const QString outline = d.file(0, "domain.checked");
        EXPECT_EQ(outline.startsWith("1\n4\n0 0\n"), !c.masked) << c.name << outline.left(40).toStdString();
        // Land east of 10 E gets no estimate when the outline follows the coast.
        int landEstimates = 0, seaEstimates = 0;
        // Nodes between 9 and 11 E are not counted, because the outline runs close by and their
        // state depends on its exact course.
        for (int iy = 0; iy < w->field.ny; ++iy)
            for (int ix = 0; ix < w->field.nx; ++ix) {
                const bool defined = w->field.estimate[ix + w->field.nx * iy] != QEL::missDOUBLE;
                if (w->field.xNodes[ix] > 11)
                    landEstimates += defined;
                else if (w->field.xNodes[ix] < 9)
                    seaEstimates += defined;
            }
        EXPECT_GT(seaEstimates, 0) << c.name;
        // Also demands estimates on land where there is no mask, so that the test cannot pass
        // through a run that leaves land empty for some other reason.
        EXPECT_EQ(landEstimates == 0, c.masked) << c.name;
    }
}

// The window's empty name is the program's file; without a program file the default grid, as the
// window properties dialog shows it.
TEST(RDivaManager, EmptyBathymetryNamesFallBackToTheDefaultGrid)
{
    // The fallback depends on empty names, not on files that cannot be found: with "missing.nc" as
    // the program's or the window's file there is no mask, although the default is a real grid.
    // The last case shows that the program's file comes before the default.
    const struct
    {
        const char* program;
        const char* window;
        bool defaultIsAGrid;
        bool masked;
    } cases[] = {{"", "", true, true},
                 {"", "", false, false},
                 {"missing.nc", "", true, false},
                 {"", "missing.nc", true, false},
                 {"sea.nc", "", false, true}};
    for (const auto& c : cases) {
        Diva d;
        // Replaces the placeholder written by the Diva constructor with a grid that can be read.
        if (c.defaultIsAGrid)
            writeElevationGrid(bathymetryDir(d.window) + RDivaManager::defaultBathymetryFile);
        writeElevationGrid(bathymetryDir(d.window) + "sea.nc");
        d.make();
        RConfig settings(d.window.settingsFilePath());
        d.manager->setDivaAppProperties(&settings, 50, 12.5, 0.75, 0, 1, 1, c.program);
        // The window's name comes first, then the program's, then the default. The name is
        // returned whether or not such a file exists: for an empty window name and "missing.nc" it
        // is "missing.nc".
        EXPECT_EQ(d.manager->windowBathymetryFile(c.window),
                  QString(*c.window ? c.window : *c.program ? c.program : RDivaManager::defaultBathymetryFile));
        DivaView v(d.window);
        RDataWindow* w = v.mapWindow(mapPoints(), 60, 40);
        w->setDivaProperties(50, 0, c.window, 100, 1);
        ASSERT_TRUE(d.manager->runDiva(w, "0"));
        EXPECT_EQ(QFileInfo::exists(d.workDir(0) + "domain.gob"), c.masked)
            << c.program << "|" << c.window << "|" << c.defaultIsAGrid;
    }
}

TEST(RDivaManager, FailedMeshGenerationIsShownOnceOnTheGuiThread)
{
    // A script with "exit 0" ends normally but leaves no mesh. The message is due in that case
    // only, and only with a bathymetry file in use, since its advice is to choose '(none)'. An
    // exit code of 4 shows no message.
    const struct
    {
        const char* mesh;
        const char* bathymetry;
        bool shown;
    } cases[] = {{"exit 0", "sea.nc", true}, {"exit 0", "(none)", false}, {"exit 4", "sea.nc", false}};
    for (const auto& c : cases) {
        // Two threads for two windows put each window in a block of its own, so both threads meet
        // the failure while only one message may appear.
        Diva d(2);
        writeElevationGrid(bathymetryDir(d.window) + "sea.nc");
        useScripts(d, c.mesh, realSolver);
        d.make();
        DivaView v(d.window);
        QList<RDataWindow*> windows;
        for (int k = 0; k < 2; ++k) {
            windows << v.mapWindow(mapPoints(), 30, 20);
            windows.back()->setDivaProperties(50, 0, c.bathymetry, 100, 1);
        }
        d.manager->runDiva(&windows);
        if (c.shown) {
            ASSERT_EQ(d.window.shown.size(), 1);
            EXPECT_EQ(d.window.shown[0].toStdString(),
                      "DIVA mesh generation failed!|Try choosing '(none)' under Domain Selection > Map > File on "
                      "the\nDIVA Settings page of the data window's Properties dialog.");
            // The message has to come from the calling thread, as Qt widgets may be used only on
            // the GUI thread.
            EXPECT_EQ(d.window.threads[0], QThread::currentThread());
        } else {
            EXPECT_TRUE(d.window.shown.isEmpty()) << c.mesh << c.bathymetry;
        }
        // A window without a mesh keeps its estimation step open, and the missing diva.log shows
        // that the solver was not started for it.
        for (int k = 0; k < 2; ++k) {
            EXPECT_TRUE(windows[k]->isToDo(RDataWindow::FieldEstimation));
            EXPECT_FALSE(QFileInfo::exists(d.workDir(k) + "diva.log")) << c.mesh;
        }
    }
}

TEST(RDivaManager, ThreadedRunEqualsASequentialOne)
{
    // Index 0 holds the sequential run and index 1 the one on three threads.
    std::vector<std::vector<double>> results[2];
    for (int threads : {1, 3}) {
        Diva d(threads);
        d.make();
        DivaView v(d.window);
        QList<RDataWindow*> windows;
        // The windows differ in points, scale length and grid width (40 to 44 nodes), so results
        // that went to the wrong window would already differ in size. Three threads get blocks of
        // 2, 2 and 1 windows.
        for (int k = 0; k < 5; ++k)
            windows << v.scatter(smoothPoints(30 + 7 * k), 10 + k, 12, 40 + k, 30);
        d.manager->runDiva(&windows);
        for (int k = 0; k < 5; ++k) {
            RField& f = windows[k]->field;
            EXPECT_FALSE(windows[k]->isToDo(RDataWindow::FieldEstimation)) << threads << " " << k;
            results[threads == 3].emplace_back(f.estimate, f.estimate + f.nx * f.ny);
            EXPECT_TRUE(QFileInfo::exists(d.workDir(k) + "fort.83"));
        }
    }
    // Compared exactly, without a tolerance: the split into threads must not change a single
    // value.
    EXPECT_EQ(results[0], results[1]);
}

TEST(RDivaManager, FreshWindowsTakeTheProgramWideSettings)
{
    Diva d;
    d.make();
    RConfig settings(d.window.settingsFilePath());
    // Set after make() and before the window is created, with values that differ from the
    // defaults, so that the window can have them only from the manager.
    d.manager->setDivaAppProperties(&settings, 30, 12.5, 0.5, 1, 1, 0, "g.nc");
    DivaView v(d.window);
    RDataWindow* w = v.window(RDataWindow::SCATTER, 1, 0);
    EXPECT_EQ(w->divaManager, d.manager.get());
    double snr, depth;
    int nonNegative, polygon;
    QString file;
    w->divaProperties(snr, nonNegative, file, depth, polygon);
    EXPECT_EQ(snr, 30);
    EXPECT_EQ(nonNegative, 1);
    EXPECT_EQ(file, "g.nc");
    // The depth is not among the program-wide properties, so a new window starts with the fixed
    // default.
    EXPECT_EQ(depth, RDivaManager::dfltDivaBathyDepth);
    EXPECT_EQ(polygon, 0);
}

TEST(RDivaManager, SectionBedOutlinesTheWaterOfSectionWindows)
{
    // A section along 30 N whose bed, read from a graphics file, lies at 3,000 m (3,300 m deepened).
    std::vector<maptest::StoredStation> stations;
    // Eleven stations from 0 to 20 E, 2 degrees apart.
    for (int k = 0; k <= 10; ++k)
        stations.push_back(maptest::station("X", "S", 2.0 * k, 30));
    // A null mesh stands for the installed programs. In the last case the outline is still written
    // to domain.gob, since that happens before the mesh script fails.
    const struct
    {
        int sectionPolygon;
        const char* mesh;
        bool masked;
        bool shown;
    } cases[] = {{1, nullptr, true, false}, {0, nullptr, false, false}, {1, "exit 0", true, true}};
    for (const auto& c : cases) {
        maptest::MapView mv(stations);
        const QString bed = mv.data.dir.filePath("bed.gob");
        // A closed polygon of five points, the first repeated at the end. It reaches beyond the
        // section at both ends and below the window's 5,000 m, so that its upper edge alone limits
        // the water.
        writeFile(bed, QByteArray("%GOB1.04 graphics objects\n\n:POLYGON\ncoordinates=1\nclip=1\niOrder=0\n"
                                  "isFixed=1\ndoSmooth=0\nLineColor=1\nLineType=0\nLineWidth=1\nFillColor=5\n"
                                  "SymbolTypeAtStart=0\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=0\nSymbolSizeAtEnd=1\n"
                                  "nPts=5\nnStrokePts=0\n-100 3000\n3000 3000\n3000 20000\n-100 20000\n-100 3000\n"));
        mv.capture();
        RSection& section = mv.map->section;
        const double lon[] = {0, 20}, lat[] = {30, 30};
        section.defineSection(lon, lat, 2);
        section.setProperties(QString(), "S", RSection::Distance, bed, 17, RSection::dfltWidth);
        ASSERT_TRUE(section.implement());
        ASSERT_EQ(section.bathymetryPolygon().size(), 5);

        // The manager gets this main window while the data window belongs to the view of mv. The
        // run is called on the manager directly, so messages are recorded here.
        Diva d;
        if (c.mesh)
            useScripts(d, c.mesh, realSolver);
        d.make();
        Collection depths({});
        auto w = std::make_unique<RDataWindow>(&mv.view, &depths.collection, RDataWindow::SECTION);
        w->xVar = RVarIdentifier(RDataWindow::sectionCoordinateVarId, RVarIdentifier::DataVar);
        w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
        w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
        w->setPlotMode(RDataWindow::DivaMode);
        w->setGeometry(16, 2, 10, 2, true);
        // 0 .. 2,000 km along the section, 0 .. 5,000 m deep; the data lie above 2,500 m.
        w->setProjector(0, 2000, 0, 5000, RProjector::Linear, RProjector::Linear);
        std::vector<Point> points = smoothPoints(40);
        // Stretches the unit square to 0..2,000 km and 0..2,500 m; the values stay as they are.
        for (Point& p : points) {
            p.x *= 2000;
            p.y *= 2500;
        }
        DivaView::fill(w.get(), points, 0, 2000, 20, 0, 5000, 20, 40, 50, EquidistantGrid);
        // "(none)" switches the map's bathymetry off, so a mask can come only from the section's
        // polygon.
        w->setDivaProperties(50, 0, "(none)", RDivaManager::dfltDivaBathyDepth, c.sectionPolygon);
        EXPECT_EQ(d.manager->runDiva(w.get(), "0"), !c.shown);
        EXPECT_EQ(QFileInfo::exists(d.workDir(0) + "domain.gob"), c.masked);
        EXPECT_EQ(d.file(0, "domain.checked").startsWith("1\n4\n0 0\n"), !c.masked);
        if (c.shown) {
            ASSERT_EQ(d.window.shown.size(), 1);
            // The advice has to name the section setting here, not the map file as in the failure
            // of a map window.
            EXPECT_TRUE(d.window.shown[0].contains("Domain Selection > Section on the")) << d.window.shown[0].toStdString();
            continue;
        }
        EXPECT_TRUE(d.window.shown.isEmpty());
        // Nodes below the deepened bed have no estimate, those above it have (but the corners, which
        // the traced outline cuts).
        const RField& f = w->field;
        // deep counts nodes that have an estimate and shallow those that lack one. Depths from
        // 3,000 to 3,500 m are left out, as the deepened bed at 3,300 m runs through them.
        int deep = 0, shallow = 0;
        for (int iy = 0; iy < f.ny; ++iy)
            for (int ix = 0; ix < f.nx; ++ix) {
                const bool defined = f.estimate[ix + f.nx * iy] != QEL::missDOUBLE;
                if (f.yNodes[iy] > 3500)
                    deep += defined;
                else if (f.yNodes[iy] < 3000 && ix > 0 && ix < f.nx - 1)
                    shallow += !defined;
            }
        EXPECT_EQ(deep == 0, c.masked);
        EXPECT_EQ(shallow, 0);
    }
}

TEST(RDivaManager, DivaGridsTakeTheManagersScaleLengthFactor)
{
    // The grid's scale lengths are the window's times factor / 1.25; without a manager the factor is 1.25.
    const struct
    {
        bool manager;
        double factor;
        double expected;
    } cases[] = {{false, 0, 1.0}, {true, 0.75, 0.6}, {true, 0.5, 0.4}};
    // With the manager's factor 0.75 the expected ratio is 0.75 / 1.25 = 0.6, and with 0.5 it is
    // 0.4.
    for (const auto& c : cases) {
        Diva d;
        d.make();
        RConfig settings(d.window.settingsFilePath());
        d.manager->setDivaAppProperties(&settings, 50, 12.5, c.factor, 0, 1, 1, QString());
        d.window.manager = c.manager ? d.manager.get() : nullptr;
        // Three stations of eight samples. The station number shifts depth and temperature, so
        // that the profiles do not coincide.
        std::vector<Samples> stations(3);
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k < 8; ++k) {
                stations[size_t(s)].depth.push_back(10.0 * k + s);
                stations[size_t(s)].temp.push_back(20.0 - k + s);
                stations[size_t(s)].salt.push_back(34.0 + 0.1 * k);
            }
        View v(stations, {0, 1, 2});
        // The view comes with another main window; this one is put in its place before the window
        // is made.
        v.view.mainWindow = &d.window;
        RDataWindow* w = v.window(RDataWindow::SCATTER);
        // Set explicitly, so that the first case really runs without a manager.
        w->divaManager = d.window.manager;
        w->setPlotMode(RDataWindow::DivaMode);
        // The two 10s are the scale lengths in per cent of the axes, which reappear as the factor
        // 0.1 in the expected value.
        w->setGriddingProperties(true, false, false, 10, 10);
        w->setGeometry(10, 2, 8, 2, true);
        w->xPixelsPerCm = 10;
        // Preparation has to start from loading the data, because this test checks the grid made
        // by the window itself and not one from fill().
        w->setToDo(RDataWindow::LoadData);
        RDataWindow *a, *b;
        ASSERT_TRUE(w->prepare(&a, &b));
        double x0, x1, y0, y1;
        w->userDomain(x0, x1, y0, y1);
        // The densest part of the data-adaptive axis has the given length.
        const double smallest = *std::min_element(w->field.xScale, w->field.xScale + w->field.nx);
        // For the factor 0.75 the smallest scale is 0.1 * 0.6 = 0.06 of the axis length. The
        // absolute value serves axes that run backwards, and the tolerance is relative to the same
        // length.
        EXPECT_NEAR(smallest, std::fabs(x1 - x0) * 0.1 * c.expected, 1e-9 * std::fabs(x1 - x0)) << c.factor;
    }
}
