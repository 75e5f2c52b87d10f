// The netCDF set-up wizard's subset page on files of survey size, both made here: a 3600 x 1800
// longitude/latitude grid and a list of 2,000,000 profiles. Each run builds the page anew from the
// primary-variable page (its construction with the loads of the coordinates, the increments and
// the station indexing, and the map preview), the coordinates unloaded before; python3-netcdf4
// reading the longitude, latitude and time variables of the same file is the peer, by turns in the
// same run. Goal: at most 2 x the peer for the list, 3 x for the grid; the preview draws at most
// about 31,000 dots. The page keeps its coastline strokes for the next drawing of the same map; the
// grid is also measured with them dropped before each run, as on the page's first drawing.

#include "PythonPeer.h"

#include "collops/RCollection.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/DlgNcePage4.h"
#include "drawing/RWindow.h"
#include "import/RImporter.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <netcdf.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "HeadlessApplication.h"

namespace {

constexpr int gridLons = 3600, gridLats = 1800;
constexpr int profiles = 2000000;

bool check(int status)
{
    return status == NC_NOERR;
}

bool writeGrid(const QString& path)
{
    int nc = -1;
    if (!check(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &nc)))
        return false;
    int d[3], vTime, vLat, vLon, vTemp;
    bool ok = check(nc_def_dim(nc, "time", 1, &d[0])) && check(nc_def_dim(nc, "lat", gridLats, &d[1]))
        && check(nc_def_dim(nc, "lon", gridLons, &d[2])) && check(nc_def_var(nc, "time", NC_DOUBLE, 1, &d[0], &vTime))
        && check(nc_put_att_text(nc, vTime, "units", 21, "days since 1950-01-01"))
        && check(nc_def_var(nc, "lat", NC_FLOAT, 1, &d[1], &vLat))
        && check(nc_put_att_text(nc, vLat, "units", 13, "degrees_north"))
        && check(nc_def_var(nc, "lon", NC_FLOAT, 1, &d[2], &vLon))
        && check(nc_put_att_text(nc, vLon, "units", 12, "degrees_east"))
        && check(nc_def_var(nc, "temp", NC_FLOAT, 3, d, &vTemp)) && check(nc_enddef(nc));
    const double time = 25000;
    std::vector<float> lat(gridLats), lon(gridLons);
    for (int i = 0; i < gridLats; ++i)
        lat[size_t(i)] = float(-89.95 + 0.1 * i);
    for (int i = 0; i < gridLons; ++i)
        lon[size_t(i)] = float(-179.95 + 0.1 * i);
    ok = ok && check(nc_put_var_double(nc, vTime, &time)) && check(nc_put_var_float(nc, vLat, lat.data()))
        && check(nc_put_var_float(nc, vLon, lon.data()));
    std::vector<float> row(gridLons);
    for (int j = 0; j < gridLats && ok; ++j) {
        for (int i = 0; i < gridLons; ++i)
            row[size_t(i)] = float(25 - 0.2 * std::abs(lat[size_t(j)]) + 0.001 * i);
        const size_t start[3] = {0, size_t(j), 0};
        const size_t count[3] = {1, 1, size_t(gridLons)};
        ok = check(nc_put_vara_float(nc, vTemp, start, count, row.data()));
    }
    return check(nc_close(nc)) && ok;
}

bool writeList(const QString& path)
{
    int nc = -1;
    if (!check(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &nc)))
        return false;
    int d, vLat, vLon, vTime, vTemp;
    bool ok = check(nc_def_dim(nc, "profile", profiles, &d)) && check(nc_def_var(nc, "lat", NC_FLOAT, 1, &d, &vLat))
        && check(nc_put_att_text(nc, vLat, "units", 13, "degrees_north"))
        && check(nc_def_var(nc, "lon", NC_FLOAT, 1, &d, &vLon))
        && check(nc_put_att_text(nc, vLon, "units", 12, "degrees_east"))
        && check(nc_def_var(nc, "time", NC_DOUBLE, 1, &d, &vTime))
        && check(nc_put_att_text(nc, vTime, "units", 21, "days since 1950-01-01"))
        && check(nc_def_var(nc, "temp", NC_FLOAT, 1, &d, &vTemp)) && check(nc_enddef(nc));
    std::vector<float> lat(profiles), lon(profiles), temp(profiles);
    std::vector<double> time(profiles);
    for (int p = 0; p < profiles; ++p) {
        lat[size_t(p)] = float(-80 + 160.0 * p / profiles);
        lon[size_t(p)] = float(-180 + std::fmod(p * 0.37, 360.0));
        time[size_t(p)] = 20000 + p * 0.01;
        temp[size_t(p)] = float(10 + 0.001 * (p % 1000));
    }
    ok = ok && check(nc_put_var_float(nc, vLat, lat.data())) && check(nc_put_var_float(nc, vLon, lon.data()))
        && check(nc_put_var_double(nc, vTime, time.data())) && check(nc_put_var_float(nc, vTemp, temp.data()));
    return check(nc_close(nc)) && ok;
}

// The window the wizard runs under: the installed coastlines, and the benchmark in place of a user.
struct BenchWindow : RMainWindowServices
{
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return &family; }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (dialog.dialogName() == QLatin1String("DlgNcEmulation") && user)
            user(static_cast<DlgNcEmulation&>(dialog));
        return false;
    }
    RMapLayerSeriesFamily family {QStringLiteral(QUELARA_INSTALL_DIR "/coast/"), QString()};
    std::function<void(DlgNcEmulation&)> user;
};

struct Files
{
    Files()
    {
        grid = dir.filePath("grid.nc");
        list = dir.filePath("list.nc");
        ok = writeGrid(grid) && writeList(list);
    }
    QTemporaryDir dir;
    QString grid;
    QString list;
    bool ok = false;
};

Files& files()
{
    static Files f;
    return f;
}

void subsetPageVsPython(benchmark::State& state, bool grid, bool strokeAnew = false)
{
    headlessApplicationOf<QApplication>();
    benchpeer::stayOnOneCore();
    if (!files().ok) {
        state.SkipWithError("cannot write the netCDF files");
        return;
    }
    const QString path = grid ? files().grid : files().list;
    benchpeer::PythonPeer peer("NcWizardSubsetPeer.py", QByteArray(), {path});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-netcdf4 peer does not start");
        return;
    }
    BenchWindow window;
    RMainWindowServices::install(&window);
    int stations = 0;
    int dots = 0;
    // The first run is the process's first load: its arrays are fresh memory, later runs may get
    // blocks the earlier ones gave back.
    double firstRun = -1;
    bool reached = false;
    window.user = [&](DlgNcEmulation& wizard) {
        for (int k = 0; k < 2; ++k)
            wizard.nextButton->click();
        RNetCdfFileReader* reader = wizard.reader;
        reached = reader && wizard.nextButton->isEnabled();
        if (!reached)
            return;
        benchpeer::alternateTimed(
            state, "netcdf4",
            [&] {
                // Every run loads the coordinates again, as a first visit does; its arrays may be
                // blocks that an earlier run gave back.
                for (const auto& v : reader->variables) {
                    if (!v->isIndexVariable)
                        v->releaseData();
                }
                if (strokeAnew)
                    RWindow::forgetKeptCoastlines();
                const benchpeer::Stopwatch watch;
                wizard.nextButton->click();
                const double seconds = watch.stop();
                if (firstRun < 0)
                    firstRun = seconds;
                auto* page = wizard.findChild<DlgNcePage4*>();
                if (!page)
                    return -1.0;
                int defining = -1;
                stations = reader->stationCount(defining, nullptr);
                dots = page->drawnDots;
                wizard.backButton->click();
                return seconds;
            },
            [&peer] { return peer.run(); });
    };
    {
        RImporter importer(&window, RImporter::NetCdfAction, QString());
        QTemporaryDir copy;
        RCollection collection(path);
        collection.open(QEL::ReadOnly);
        QString emulation;
        bool wizardUsed = false;
        importer.openNetCdfFile(path, &collection, emulation, false, wizardUsed);
    }
    RMainWindowServices::install(nullptr);
    if (!reached) {
        state.SkipWithError("the wizard does not reach its subset page");
        return;
    }
    state.counters["first_ms"] = 1e3 * firstRun;
    state.counters["stations"] = stations;
    state.counters["dots"] = dots;
}

void gridVsPython(benchmark::State& state)
{
    subsetPageVsPython(state, true);
}

void gridStrokedAnewVsPython(benchmark::State& state)
{
    subsetPageVsPython(state, true, true);
}

void listVsPython(benchmark::State& state)
{
    subsetPageVsPython(state, false);
}

BENCHMARK(gridVsPython)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(gridStrokedAnewVsPython)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(listVsPython)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
