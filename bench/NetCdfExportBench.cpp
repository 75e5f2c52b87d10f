// The netCDF export of valid stations: 20,000 QELCF6 stations of 100 samples of 10 FLOAT variables
// with flags, written here, exported with data flags; the peer, measured by turns in the same run, is
// python3-xarray writing a Dataset of the same arrays (float32 with fill -1e10, int8 flags) through
// python3-netcdf4 with the same deflate level, shuffle and chunks. Two more shapes without a peer:
// 10,000 stations of 10 samples, and one station of 100,000 samples; for them the time per
// compressed megabyte is the figure. The floors, by turns with the export in the same run: the
// netCDF library writing the export's own variables, chunks and attributes from arrays in memory,
// in the export's blocks of stations; and zlib alone deflating the same chunks, shuffled as the
// library's filter shuffles them.

#include "CastCollection.h"
#include "PeerRuns.h"
#include "PythonPeer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <netcdf.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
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

Casts& twentyThousandCasts()
{
    static Casts casts(20000, 100);
    return casts;
}

void BM_ExportVsXarray(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    Casts& casts = twentyThousandCasts();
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

// One variable of a finished export file: its definition and all its values.
struct FileVariable
{
    std::string name;
    nc_type type = NC_NAT;
    std::vector<int> dims;
    std::vector<size_t> lengths;
    std::vector<size_t> chunks;
    int shuffle = 0;
    int deflate = 0;
    int level = 0;
    int attributes = 0;
    size_t typeSize = 0;
    std::vector<char> values;
};

// A finished export held in memory, to be written again by the library alone.
struct ExportedFile
{
    bool read(const QString& path)
    {
        if (nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &source) != NC_NOERR)
            return false;
        int dimCount = 0, varCount = 0, globals = 0, unlimited = -1;
        if (nc_inq(source, &dimCount, &varCount, &globals, &unlimited) != NC_NOERR)
            return false;
        globalCount = globals;
        for (int d = 0; d < dimCount; ++d) {
            char name[NC_MAX_NAME + 1];
            size_t length = 0;
            if (nc_inq_dim(source, d, name, &length) != NC_NOERR)
                return false;
            dimNames.push_back(name);
            dimLengths.push_back(length);
        }
        for (int v = 0; v < varCount; ++v) {
            FileVariable f;
            char name[NC_MAX_NAME + 1];
            int count = 0;
            int dims[NC_MAX_VAR_DIMS];
            if (nc_inq_var(source, v, name, &f.type, &count, dims, &f.attributes) != NC_NOERR)
                return false;
            f.name = name;
            f.dims.assign(dims, dims + count);
            f.chunks.resize(size_t(count));
            int storage = 0;
            if (nc_inq_var_chunking(source, v, &storage, f.chunks.data()) != NC_NOERR
                || nc_inq_var_deflate(source, v, &f.shuffle, &f.deflate, &f.level) != NC_NOERR
                || nc_inq_type(source, f.type, nullptr, &f.typeSize) != NC_NOERR)
                return false;
            size_t total = f.typeSize;
            for (int d : f.dims) {
                f.lengths.push_back(dimLengths[size_t(d)]);
                total *= dimLengths[size_t(d)];
            }
            f.values.resize(total);
            if (nc_get_var(source, v, f.values.data()) != NC_NOERR)
                return false;
            variables.push_back(std::move(f));
        }
        return true;
    }
    ~ExportedFile()
    {
        if (source >= 0)
            nc_close(source);
    }

    // The library writes the file anew: the same definitions and attributes, each variable's
    // values in blocks of stations as the export gathers them; the seconds, -1 on failure.
    double write(const QString& path, int blockStations) const
    {
        const benchpeer::Stopwatch watch;
        int ncid = -1;
        if (nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &ncid) != NC_NOERR)
            return -1;
        bool ok = true;
        std::vector<int> dimIds(dimNames.size());
        for (size_t d = 0; d < dimNames.size() && ok; ++d)
            ok = nc_def_dim(ncid, dimNames[d].c_str(), dimLengths[d], &dimIds[d]) == NC_NOERR;
        std::vector<int> varIds(variables.size());
        for (size_t v = 0; v < variables.size() && ok; ++v) {
            const FileVariable& f = variables[v];
            std::vector<int> dims;
            for (int d : f.dims)
                dims.push_back(dimIds[size_t(d)]);
            size_t chunkBytes = f.typeSize;
            for (size_t c : f.chunks)
                chunkBytes *= c;
            ok = nc_def_var(ncid, f.name.c_str(), f.type, int(dims.size()), dims.data(), &varIds[v]) == NC_NOERR
                && nc_def_var_chunking(ncid, varIds[v], NC_CHUNKED, f.chunks.data()) == NC_NOERR
                && nc_def_var_deflate(ncid, varIds[v], f.shuffle, f.deflate, f.level) == NC_NOERR
                && nc_set_var_chunk_cache(ncid, varIds[v], 2 * chunkBytes + 4096, 7, 1.0f) == NC_NOERR;
            for (int a = 0; a < f.attributes && ok; ++a) {
                char name[NC_MAX_NAME + 1];
                ok = nc_inq_attname(source, int(v), a, name) == NC_NOERR
                    && nc_copy_att(source, int(v), name, ncid, varIds[v]) == NC_NOERR;
            }
        }
        for (int a = 0; a < globalCount && ok; ++a) {
            char name[NC_MAX_NAME + 1];
            ok = nc_inq_attname(source, NC_GLOBAL, a, name) == NC_NOERR
                && nc_copy_att(source, NC_GLOBAL, name, ncid, NC_GLOBAL) == NC_NOERR;
        }
        ok = ok && nc_enddef(ncid) == NC_NOERR;
        const size_t stations = dimLengths.empty() ? 0 : dimLengths[0];
        for (size_t first = 0; first < stations && ok; first += size_t(blockStations)) {
            const size_t rows = std::min(size_t(blockStations), stations - first);
            for (size_t v = 0; v < variables.size() && ok; ++v) {
                const FileVariable& f = variables[v];
                std::vector<size_t> start(f.dims.size(), 0), count = f.lengths;
                start[0] = first;
                count[0] = rows;
                const size_t rowBytes = f.values.size() / f.lengths[0];
                ok = nc_put_vara(ncid, varIds[v], start.data(), count.data(), f.values.data() + first * rowBytes)
                    == NC_NOERR;
            }
        }
        ok = nc_close(ncid) == NC_NOERR && ok;
        const double seconds = watch.stop();
        return ok ? seconds : -1;
    }

    // zlib alone: every chunk of every variable shuffled as the library's filter does and
    // deflated at its level; the seconds, -1 on failure.
    double deflateChunks() const
    {
        const benchpeer::Stopwatch watch;
        std::vector<unsigned char> shuffled, packed;
        for (const FileVariable& f : variables) {
            const size_t rowBytes = f.values.size() / f.lengths[0];
            const size_t stations = f.lengths[0];
            for (size_t first = 0; first < stations; first += f.chunks[0]) {
                // A chunk at the end is stored whole, its rows past the end at the fill values;
                // deflating only the rows written makes the floor lower, never higher.
                const size_t rows = std::min(f.chunks[0], stations - first);
                const size_t bytes = rows * rowBytes;
                const size_t elements = bytes / f.typeSize;
                const char* in = f.values.data() + first * rowBytes;
                shuffled.resize(bytes);
                for (size_t b = 0; b < f.typeSize; ++b)
                    for (size_t e = 0; e < elements; ++e)
                        shuffled[b * elements + e] = static_cast<unsigned char>(in[e * f.typeSize + b]);
                uLongf packedSize = compressBound(uLong(bytes));
                packed.resize(packedSize);
                if (compress2(packed.data(), &packedSize, shuffled.data(), uLong(bytes), f.level) != Z_OK)
                    return -1;
            }
        }
        return watch.stop();
    }

    bool sameAs(const ExportedFile& other) const
    {
        if (dimNames != other.dimNames || dimLengths != other.dimLengths || globalCount != other.globalCount
            || variables.size() != other.variables.size())
            return false;
        for (size_t v = 0; v < variables.size(); ++v) {
            const FileVariable& a = variables[v];
            const FileVariable& b = other.variables[v];
            if (a.name != b.name || a.type != b.type || a.dims != b.dims || a.chunks != b.chunks
                || a.shuffle != b.shuffle || a.deflate != b.deflate || a.level != b.level
                || a.attributes != b.attributes || a.values != b.values)
                return false;
        }
        return true;
    }

    int source = -1;
    int globalCount = 0;
    std::vector<std::string> dimNames;
    std::vector<size_t> dimLengths;
    std::vector<FileVariable> variables;
};

// The export's block of stations: whole chunks of ten, at most a hundred, within 8 MB.
int exportBlockStations(const ExportedFile& file)
{
    size_t stationBytes = 0;
    for (const FileVariable& f : file.variables)
        stationBytes += f.values.size() / f.lengths[0];
    const size_t chunks = (size_t(8) << 20) / std::max<size_t>(stationBytes * 10, 1);
    return 10 * int(std::clamp<size_t>(chunks, 1, 100));
}

// The export by turns with the library writing the same file (floor "netcdf") or with zlib
// deflating the same chunks (floor "zlib").
void exportVsFloor(benchmark::State& state, bool libraryFloor)
{
    benchpeer::stayOnOneCore();
    Casts& casts = twentyThousandCasts();
    if (!casts.collection.isOpen()) {
        state.SkipWithError("the collection cannot be written");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("export.nc");
    const QString again = dir.filePath("again.nc");
    QString error;
    if (casts.exportTo(path, error) != casts.stations) {
        state.SkipWithError(("the export failed: " + error).toUtf8().constData());
        return;
    }
    ExportedFile file;
    if (!file.read(path)) {
        state.SkipWithError("the export cannot be read back");
        return;
    }
    const int block = exportBlockStations(file);
    // The library's file holds what the export's does: the same variables, chunks, filters and values.
    {
        ExportedFile written;
        if (file.write(again, block) < 0 || !written.read(again) || !written.sameAs(file)) {
            state.SkipWithError("the library floor does not write the export's file");
            return;
        }
    }
    const QString target = dir.filePath("timed.nc");
    const auto ours = [&] {
        const benchpeer::Stopwatch watch;
        const int written = casts.exportTo(target, error);
        const double seconds = watch.stop();
        return written == casts.stations ? seconds : -1.0;
    };
    const auto floor = [&] { return libraryFloor ? file.write(again, block) : file.deflateChunks(); };
    if (!benchpeer::alternateTimed(state, libraryFloor ? "netcdf" : "zlib", ours, floor))
        return;
    state.counters["block_stations"] = block;
    state.counters["variables"] = double(file.variables.size());
}

void BM_ExportVsLibraryFloor(benchmark::State& state)
{
    exportVsFloor(state, true);
}
BENCHMARK(BM_ExportVsLibraryFloor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ExportVsZlibFloor(benchmark::State& state)
{
    exportVsFloor(state, false);
}
BENCHMARK(BM_ExportVsZlibFloor)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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
