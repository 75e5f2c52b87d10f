#include "import/netcdf/RNcElevationFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <vector>

// 100,000 elevation look-ups on the 20-minute global grid, written from the published source as
// the installed grid is (16-bit "Height" with scale and offset): through one open file, and through
// ncGetElevation, which opens and closes the file at every call.
namespace {

constexpr int lookUps = 100000;

std::vector<double> gzNumbers(const QString& path)
{
    std::vector<double> numbers;
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return numbers;
    QByteArray text;
    char buffer[1 << 16];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    gzclose(f);
    for (const QByteArray& v : text.simplified().split(' '))
        numbers.push_back(v.toDouble());
    return numbers;
}

// The grid's path; empty when the source cannot be read.
const QString& gridPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString coast = QStringLiteral(QUELARA_SHARED_DATA_DIR "/coast/");
        const std::vector<double> lats = gzNumbers(coast + "etopo20lats.gz");
        const std::vector<double> lons = gzNumbers(coast + "etopo20lons.gz");
        const std::vector<double> heights = gzNumbers(coast + "etopo20data.gz");
        if (lats.empty() || heights.size() != lats.size() * lons.size())
            return QString();
        const QString p = dir.filePath("etopo20.nc");
        const double scale = 0.5, offset = -1000;
        std::vector<short> packed;
        for (double h : heights)
            packed.push_back(short(std::lround((h - offset) / scale)));
        int ncid, dims[2], latVar, lonVar, height;
        nc_create(QFile::encodeName(p).constData(), NC_CLOBBER, &ncid);
        nc_def_dim(ncid, "lat", lats.size(), &dims[0]);
        nc_def_dim(ncid, "lon", lons.size(), &dims[1]);
        nc_def_var(ncid, "lat", NC_DOUBLE, 1, &dims[0], &latVar);
        nc_def_var(ncid, "lon", NC_DOUBLE, 1, &dims[1], &lonVar);
        nc_def_var(ncid, "Height", NC_SHORT, 2, dims, &height);
        nc_put_att_double(ncid, height, "scale_factor", NC_DOUBLE, 1, &scale);
        nc_put_att_double(ncid, height, "add_offset", NC_DOUBLE, 1, &offset);
        nc_enddef(ncid);
        nc_put_var_double(ncid, latVar, lats.data());
        nc_put_var_double(ncid, lonVar, lons.data());
        nc_put_var_short(ncid, height, packed.data());
        return nc_close(ncid) == NC_NOERR ? p : QString();
    }();
    return path;
}

// Spread over the globe, the same for both benchmarks.
void position(int i, double& lon, double& lat)
{
    lon = -180.0 + std::fmod(i * 7.31, 360.0);
    lat = -89.0 + std::fmod(i * 3.17, 178.0);
}

void openFile(benchmark::State& state)
{
    RNcElevationFile grid;
    if (gridPath().isEmpty() || grid.open(gridPath()) != 0) {
        state.SkipWithError("no grid");
        return;
    }
    double sum = 0;
    for (auto _ : state)
        for (int i = 0; i < lookUps; ++i) {
            double lon, lat;
            position(i, lon, lat);
            sum += grid.getElevation(lon, lat);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * lookUps);
}

void fileList(benchmark::State& state)
{
    if (gridPath().isEmpty()) {
        state.SkipWithError("no grid");
        return;
    }
    const QStringList paths{gridPath()};
    double sum = 0;
    for (auto _ : state)
        for (int i = 0; i < lookUps; ++i) {
            double lon, lat;
            position(i, lon, lat);
            sum += ncGetElevation(paths, lon, lat);
        }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * lookUps);
}

} // namespace

BENCHMARK(openFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(fileList)->Unit(benchmark::kMillisecond)->Iterations(1);
