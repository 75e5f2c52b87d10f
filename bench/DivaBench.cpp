#include "HeadlessApplication.h"

#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "maps/RGeographicMap.h"
#include "tests/ElevationGridFile.h"
#include "tests/ScriptedWindow.h"
#include "util/RConfig.h"
#include "util/System.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int windowCount = 4;
constexpr int pointCount = 100000;
constexpr int gridNx = 500;
constexpr int gridNy = 375;
constexpr double west = -20, east = 40, south = 10, north = 50;

// A main window whose program directory is the installation's binary directory, or a folder of
// stand-in programs.
class BenchWindow : public ScriptedWindow
{
public:
    QString programDirectory() override { return programs; }
    QString programs = QStringLiteral(QUELARA_INSTALL_DIR "/bin/");
};

// A 0.1-degree grid over the map domain: sea of 2000 m west of a wavy coast near 25 E, land east.
void writeElevationGrid(const QString& path)
{
    writeElevationGridFile(path, gridAxis(west, 0.1, 601), gridAxis(south, 0.1, 401), [](double lon, double lat) {
        return lon < 25 + 4 * std::sin(lat / 3) ? -2000.0 : 300.0;
    });
}

// The main window's folders, the default grid that makes DIVA available, the coast grid, the map and
// four map windows of 100,000 scattered points each on 500 x 375 data-adaptive nodes.
struct Setup
{
    Setup()
    {
        headlessApplication();
        const QString bathymetry = window.userDirectory() + QStringLiteral("bathymetry/");
        QDir().mkpath(bathymetry);
        QFile grid(bathymetry + QLatin1String(RDivaManager::defaultBathymetryFile));
        grid.open(QIODevice::WriteOnly);
        grid.write("grid");
        grid.close();
        writeElevationGrid(bathymetry + QStringLiteral("coast.nc"));
        QFile settings(window.settingsFilePath());
        settings.open(QIODevice::WriteOnly);
        settings.write("[DIVA]\nMaxDivaThreadCount = 2\nBathymetryFileName = coast.nc\n");
        settings.close();
        map = std::make_unique<RGeographicMap>(west, east, south, north);
        unsigned state = 20261216u;
        const auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / 16777216.0;
        };
        for (int k = 0; k < windowCount; ++k) {
            auto w = std::make_unique<RDataWindow>(nullptr, nullptr, RDataWindow::STATION);
            w->xVar = RVarIdentifier(RDataWindow::longitudeVarId, RVarIdentifier::DataVar);
            w->yVar = RVarIdentifier(RDataWindow::latitudeVarId, RVarIdentifier::DataVar);
            w->zVar = RVarIdentifier(2, RVarIdentifier::DataVar);
            w->setPlotMode(RDataWindow::DivaMode);
            w->setGeometryBB(16, 2, 12, 2);
            w->setGeographicMap(map.get());
            w->setDivaProperties(50, 0, QStringLiteral("coast.nc"), 100, 1);
            RField& f = w->field;
            f.setup(pointCount, "x", "y", "z", false, false, false, false);
            w->dataZMin = 1e300;
            w->dataZMax = -1e300;
            for (int i = 0; i < pointCount; ++i) {
                const double x = west + (east - west) * next(), y = south + (north - south) * next();
                f.xData[i] = x;
                f.yData[i] = y;
                f.zData[i] = 10 + 5 * std::sin(x / 7 + k) * std::cos(y / 5) + 0.2 * (next() - 0.5);
                f.valid[i] = 1;
                w->dataZMin = std::min(w->dataZMin, f.zData[i]);
                w->dataZMax = std::max(w->dataZMax, f.zData[i]);
            }
            f.pointCount = pointCount;
            f.setupGrid(west, east, 2, south, north, 2, gridNx, gridNy, AdaptiveGrid);
            windows << w.get();
            owned.push_back(std::move(w));
        }
    }

    // A manager over the programs of the main window; settings read afresh.
    std::unique_ptr<RDivaManager> manager()
    {
        RConfig settings(window.settingsFilePath());
        return std::make_unique<RDivaManager>(&window, "diva/diva", "diva/generopt", &settings);
    }

    void requestEstimation()
    {
        for (RDataWindow* w : windows)
            w->setToDo(RDataWindow::FieldEstimation);
    }

    BenchWindow window;
    std::unique_ptr<RGeographicMap> map;
    std::vector<std::unique_ptr<RDataWindow>> owned;
    QList<RDataWindow*> windows;
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Wall time per window in ms.
benchmark::Counter perWindowMs()
{
    return benchmark::Counter(windowCount / 1000.0,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool allEstimated(const Setup& s)
{
    for (RDataWindow* w : s.windows)
        if (w->isToDo(RDataWindow::FieldEstimation))
            return false;
    return true;
}

// Runs of all windows by a manager over the main window's programs, every window estimated afresh.
void timeRuns(benchmark::State& state, Setup& s)
{
    std::unique_ptr<RDivaManager> manager = s.manager();
    for (auto _ : state) {
        s.requestEstimation();
        manager->runDiva(&s.windows);
    }
    if (!allEstimated(s))
        state.SkipWithError("a window was not estimated");
    state.counters["ms_per_window"] = perWindowMs();
}

// The whole run with our mesh generator and solver: 4 windows on MaxDivaThreadCount 2.
void BM_DivaRun(benchmark::State& state)
{
    Setup& s = setup();
    timeRuns(state, s);
}

// The programs alone, one window after another, in the work directories of a finished run.
void BM_DivaPrograms(benchmark::State& state)
{
    Setup& s = setup();
    std::unique_ptr<RDivaManager> manager = s.manager();
    s.requestEstimation();
    manager->runDiva(&s.windows);
    double meshSeconds = 0, solverSeconds = 0;
    const auto secondsSince = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state)
        for (int k = 0; k < windowCount; ++k) {
            const QString dir = manager->runWorkDir + QString::number(k) + QLatin1Char('/');
            auto start = std::chrono::steady_clock::now();
            if (spawnQuietProcess(manager->meshProgram, QStringList(), "0", dir + "generopt.log", dir) != 0)
                state.SkipWithError("the mesh generator failed");
            meshSeconds += secondsSince(start);
            start = std::chrono::steady_clock::now();
            if (spawnQuietProcess(manager->divaProgram, QStringList(), "0 0", dir + "diva.log", dir) != 0)
                state.SkipWithError("the solver failed");
            solverSeconds += secondsSince(start);
        }
    const double runs = double(state.iterations()) * windowCount;
    state.counters["ms_per_window"] = perWindowMs();
    state.counters["mesh_ms"] = 1000 * meshSeconds / runs;
    state.counters["solver_ms"] = 1000 * solverSeconds / runs;
}

// The manager's own work: the same run with stand-ins that only copy the results of a real run, so
// that what remains is writing the inputs, the coast mask and the read-back (plus two shell starts).
void BM_DivaManagerOwnWork(benchmark::State& state)
{
    Setup& s = setup();
    const QString saved = s.window.dir.filePath(QStringLiteral("saved")) + QLatin1Char('/');
    {
        std::unique_ptr<RDivaManager> real = s.manager();
        s.requestEstimation();
        real->runDiva(&s.windows);
        for (int k = 0; k < windowCount; ++k) {
            QDir().mkpath(saved + QString::number(k));
            for (const char* name : {"fort.23", "fort.83", "fort.86"})
                QFile::copy(real->runWorkDir + QString::number(k) + '/' + name,
                            saved + QString::number(k) + '/' + name);
        }
    }
    BenchWindow& w = s.window;
    w.programs = w.dir.filePath(QStringLiteral("standins")) + QLatin1Char('/');
    QDir().mkpath(w.programs + "diva");
    const auto script = [&](const char* name, const QString& body) {
        QFile file(w.programs + "diva/" + name);
        file.open(QIODevice::WriteOnly);
        file.write(("#!/bin/sh\ntag=$(basename \"$PWD\")\n" + body + "\n").toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script("generopt", "cp '" + saved + "'$tag/fort.23 .");
    script("diva", "cp '" + saved + "'$tag/fort.83 '" + saved + "'$tag/fort.86 .");
    timeRuns(state, s);
    w.programs = QStringLiteral(QUELARA_INSTALL_DIR "/bin/");
}

} // namespace

BENCHMARK(BM_DivaRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DivaPrograms)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DivaManagerOwnWork)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
