// The netCDF export of valid stations: 20,000 QELCF6 stations of 100 samples of 10 FLOAT variables
// with flags, written here, exported with data flags; the peer, measured by turns in the same run, is
// python3-xarray writing a Dataset of the same arrays (float32 with fill -1e10, int8 flags) through
// python3-netcdf4 with the same deflate level, shuffle and chunks. Two more shapes without a peer:
// 10,000 stations of 10 samples, and one station of 100,000 samples; for them the time per
// compressed megabyte is the figure.

#include "CastCollection.h"
#include "PythonPeer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int variableCount = 10;

std::vector<castbench::Variable> variables()
{
    static const char* names[variableCount] = {"Depth", "Temperature", "Salinity", "Oxygen", "Nitrate",
                                               "Phosphate", "Silicate", "Chlorophyll", "Turbidity", "Fluorescence"};
    std::vector<castbench::Variable> list;
    for (const char* n : names)
        list.push_back({n, "units"});
    return list;
}

double valueAt(int k, int v, int i)
{
    if (v == 0)
        return 2.0 * i + 0.001 * (k % 1000);
    return 20.0 - 0.1 * v - 0.01 * i + 0.0003 * (k % 977) + 0.00001 * ((k * 7 + i * 13 + v) % 101);
}

castbench::CastFiller filler(int samples)
{
    return [samples](int k, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
        for (size_t v = 0; v < columns.size(); ++v)
            for (int i = 0; i < samples; ++i)
                columns[v][size_t(i)] = valueAt(k, int(v), i);
        lon = 0.37 * (k % 900);
        lat = -60 + 0.006 * (k % 20000);
    };
}

// A few flags other than good, so that the flag rows are not constant.
void flagger(int k, std::vector<QByteArray>& flags)
{
    for (size_t v = 0; v < flags.size(); ++v)
        for (int i = (k + int(v)) % 17; i < flags[v].size(); i += 17)
            flags[v][i] = '4';
}

struct Casts
{
    Casts(int stations, int samples)
        : collection(variables(), stations, samples, filler(samples), flagger), stations(stations), samples(samples)
    {
        for (int i = 0; i < stations; ++i)
            ids.push_back(i);
        for (int v = 0; v < variableCount; ++v)
            dataIds << v;
    }
    // The export with data flags; the stations written, 0 on failure.
    int exportTo(const QString& path, QString& error)
    {
        return collection.coll->exportAsNetCDF(path, LonRange0To360, nullptr, false, true, true, true, {}, dataIds,
                                               ids.data(), int(ids.size()), QStringLiteral("bench"), QString(),
                                               QString(), error);
    }
    // The same values and flags as float32 and int8 arrays, variable after variable.
    QByteArray peerInput() const
    {
        QByteArray bytes;
        const int32_t header[3] = {stations, samples, variableCount};
        bytes.append(reinterpret_cast<const char*>(header), sizeof header);
        std::vector<float> values(size_t(stations) * size_t(samples));
        for (int v = 0; v < variableCount; ++v) {
            for (int k = 0; k < stations; ++k)
                for (int i = 0; i < samples; ++i)
                    values[size_t(k) * size_t(samples) + size_t(i)] = float(valueAt(k, v, i));
            benchpeer::append(bytes, values);
        }
        std::vector<int8_t> flags(values.size());
        for (int v = 0; v < variableCount; ++v) {
            std::vector<QByteArray> row(1, QByteArray(samples, '0'));
            for (int k = 0; k < stations; ++k) {
                row[0].fill('0');
                for (int i = (k + v) % 17; i < samples; i += 17)
                    row[0][i] = '4';
                std::memcpy(flags.data() + size_t(k) * size_t(samples), row[0].constData(), size_t(samples));
            }
            benchpeer::append(bytes, flags);
        }
        return bytes;
    }

    castbench::CastCollection collection;
    int stations;
    int samples;
    std::vector<int> ids;
    QList<int> dataIds;
};

void BM_ExportVsXarray(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    static Casts casts(20000, 100);
    if (!casts.collection.isOpen()) {
        state.SkipWithError("the collection cannot be written");
        return;
    }
    benchpeer::PythonPeer peer("NetCdfExportPeer.py", casts.peerInput(), {});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-xarray peer does not start");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("export.nc");
    int written = 0;
    QString error;
    const bool ran = benchpeer::alternate(state, peer, "xarray", [&] { written = casts.exportTo(path, error); });
    if (!ran)
        return;
    if (written != casts.stations) {
        state.SkipWithError(("the export failed: " + error).toUtf8().constData());
        return;
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ExportVsXarray)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void exportShape(benchmark::State& state, int stations, int samples)
{
    Casts casts(stations, samples);
    if (!casts.collection.isOpen()) {
        state.SkipWithError("the collection cannot be written");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("export.nc");
    QString error;
    for (auto _ : state) {
        if (casts.exportTo(path, error) != stations) {
            state.SkipWithError(("the export failed: " + error).toUtf8().constData());
            return;
        }
    }
    const double megabytes = double(QFileInfo(path).size()) / 1e6;
    state.counters["file_MB"] = megabytes;
    state.counters["raw_MB"] = double(stations) * samples * variableCount * 5 / 1e6;
    state.counters["s_per_file_MB"]
        = benchmark::Counter(megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TenThousandShortStations(benchmark::State& state)
{
    exportShape(state, 10000, 10);
}
BENCHMARK(BM_TenThousandShortStations)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OneStationOf100000Samples(benchmark::State& state)
{
    exportShape(state, 1, 100000);
}
BENCHMARK(BM_OneStationOf100000Samples)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
