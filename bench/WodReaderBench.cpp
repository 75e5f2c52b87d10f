// World Ocean Database readers over files the benchmark writes: a native ASCII file of about 200 MB
// and a ragged netCDF file of 1,000,000 casts of 20 levels, the latter by turns with Debian's
// python3-netcdf4 reading the same rows.
#include "PythonPeer.h"

#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/readers/RWodNcFileReader.h"
#include "import/readers/RWodResources.h"
#include "import/readers/RWodTxtFileReader.h"
#include "util/RMessageList.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <netcdf.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int ncCasts = 1000000;
constexpr int levels = 20;
// A lower bound: writing stops after the first cast that reaches it.
constexpr int64_t nativeBytes = 200LL * 1000 * 1000;

// Puts the number of digits before the number, so that a reader knows how far the field goes: 1250
// becomes "41250" and 0 becomes "10".
std::string countedInt(long long v)
{
    const std::string digits = std::to_string(v);
    return std::to_string(digits.size()) + digits;
}
std::string scaled(long long v, int significant, int precision)
{
    const std::string digits = std::to_string(v);
    return std::to_string(significant) + std::to_string(digits.size()) + std::to_string(precision) + digits;
}

// One cast of 20 levels of depth, temperature, salinity and oxygen, wrapped into 80-character lines.
std::string nativeCast(long long cast)
{
    // The moduli keep the positions in range and their digit counts constant: latitude runs from
    // 61.93 down to 51.94 and longitude from -172.27 to -142.28. The " 3" is two characters wide
    // and must match the number of codes listed next.
    std::string body = countedInt(cast) + "US" + countedInt(cast / 100) + "19990607" + scaled(1250, 4, 2)
        + scaled(6193 - cast % 1000, 4, 2) + scaled(-17227 + cast % 3000, 5, 2) + countedInt(levels) + "0" + " 3";
    for (int code : {1, 2, 3})
        body += countedInt(code) + "0" + countedInt(0);
    body += countedInt(0) + countedInt(0) + countedInt(0);
    // Each level holds the depth and then one value per code, in the order of the codes, each
    // followed by two zero flags. Level 1 of cast 0 starts with "42050" for 50 m and "4421930" for
    // 19.30 degrees.
    for (int k = 0; k < levels; ++k) {
        body += scaled(k * 50, 4, 0) + "00";
        body += scaled(2000 - k * 70 + cast % 7, 4, 2) + "00";
        body += scaled(34500 + k * 3, 5, 3) + "00";
        body += scaled(2500 + k, 4, 1) + "00";
    }
    // The length field counts the "C" and itself, so its own width can change the total; the loop
    // repeats until both agree. A body of 996 characters goes from 997 to 1001, which needs one
    // more digit, and settles at 1002.
    int n = 1 + int(body.size());
    while (n != 1 + int(body.size()) + int(countedInt(n).size()))
        n = 1 + int(body.size()) + int(countedInt(n).size());
    const std::string record = "C" + countedInt(n) + body;
    std::string out;
    for (size_t i = 0; i < record.size(); i += 80) {
        std::string line = record.substr(i, 80);
        // Pads the last line with blanks, so the next cast starts on a new line. The padding and
        // line ends are not in the record's length field but do count in the bytes written.
        line.resize(80, ' ');
        out += line + "\n";
    }
    return out;
}

// Numbers the casts from 0 and returns their count and the bytes written. After a short write,
// casts includes the failed one, but the result is then false because bytes is still below
// nativeBytes.
bool writeNative(const QString& path, int64_t& bytes, int& casts)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    bytes = 0;
    casts = 0;
    while (bytes < nativeBytes) {
        const std::string cast = nativeCast(casts++);
        if (std::fwrite(cast.data(), 1, cast.size(), f) != cast.size())
            break;
        bytes += int64_t(cast.size());
    }
    // fclose stands first so that the file is closed in each case, and its result catches errors
    // in flushing the buffer.
    return std::fclose(f) == 0 && bytes >= nativeBytes;
}

bool ok(int status) { return status == NC_NOERR; }

// Defines everything first, then writes the data. Each step is joined to good by &&, so after a
// failure the remaining netCDF calls are skipped up to the final close.
bool writeRagged(const QString& path)
{
    int ncid = -1;
    if (!ok(nc_create(QFile::encodeName(path).constData(), NC_CLOBBER | NC_64BIT_OFFSET, &ncid)))
        return false;
    const size_t samples = size_t(ncCasts) * levels;
    int casts = -1, obs[3] = {-1, -1, -1}, country = -1, strlen = -1;
    bool good = ok(nc_def_dim(ncid, "casts", ncCasts, &casts)) && ok(nc_def_dim(ncid, "strnlensmall", 2, &strlen));
    const char* names[3] = {"z", "Temperature", "Salinity"};
    int values[3], flags[3], sizes[3];
    // Each variable has its own observation dimension and a row size per cast. Rows lie end to
    // end, so with 20 levels cast i owns the entries 20 * i to 20 * i + 19.
    for (int v = 0; v < 3 && good; ++v) {
        const std::string dim = std::string(names[v]) + "_obs";
        good = ok(nc_def_dim(ncid, dim.c_str(), samples, &obs[v]))
            && ok(nc_def_var(ncid, names[v], NC_FLOAT, 1, &obs[v], &values[v]))
            && ok(nc_def_var(ncid, (std::string(names[v]) + "_WODflag").c_str(), NC_BYTE, 1, &obs[v], &flags[v]))
            && ok(nc_def_var(ncid, (std::string(names[v]) + "_row_size").c_str(), NC_INT, 1, &casts, &sizes[v]));
        const float fill = -1e10f;
        good = good && ok(nc_put_att_float(ncid, values[v], "_FillValue", NC_FLOAT, 1, &fill));
    }
    int castId = -1, lat = -1, lon = -1, time = -1;
    const int countryDims[2] = {casts, strlen};
    good = good && ok(nc_def_var(ncid, "wod_unique_cast", NC_INT, 1, &casts, &castId))
        && ok(nc_def_var(ncid, "lat", NC_FLOAT, 1, &casts, &lat)) && ok(nc_def_var(ncid, "lon", NC_FLOAT, 1, &casts, &lon))
        && ok(nc_def_var(ncid, "time", NC_DOUBLE, 1, &casts, &time))
        && ok(nc_def_var(ncid, "country", NC_CHAR, 2, countryDims, &country));
    const char units[] = "days since 1770-01-01 00:00:00 UTC";
    const char source[] = "World Ocean Database";
    const char profile[] = "Profile";
    // Attribute lengths leave out the terminating zero. nc_enddef must come last here: definitions
    // have to precede it, and data can only be written after it.
    good = good && ok(nc_put_att_text(ncid, time, "units", sizeof units - 1, units))
        && ok(nc_put_att_text(ncid, NC_GLOBAL, "source", sizeof source - 1, source))
        && ok(nc_put_att_text(ncid, NC_GLOBAL, "featureType", sizeof profile - 1, profile)) && ok(nc_enddef(ncid));
    const size_t n = ncCasts;
    std::vector<int> rowSizes(n, levels);
    std::vector<int> ids(n);
    std::vector<float> lats(n);
    std::vector<float> lons(n);
    std::vector<double> times(n);
    std::vector<char> countries(size_t(ncCasts) * 2, 'U');
    // Time advances 100 casts a day from day 80000 to 89999.99, January 1989 to May 2016.
    // Countries has two characters per cast without a terminator; the 'U' is prefilled, so only
    // the 'S' is set.
    for (int i = 0; i < ncCasts; ++i) {
        ids[size_t(i)] = i + 1;
        lats[size_t(i)] = float(-60 + (i % 1200) * 0.1);
        lons[size_t(i)] = float(-180 + (i % 3600) * 0.1);
        times[size_t(i)] = 80000 + i * 0.01;
        countries[size_t(2 * i + 1)] = 'S';
    }
    good = good && ok(nc_put_var_int(ncid, castId, ids.data())) && ok(nc_put_var_float(ncid, lat, lats.data()))
        && ok(nc_put_var_float(ncid, lon, lons.data())) && ok(nc_put_var_double(ncid, time, times.data()))
        && ok(nc_put_var_text(ncid, country, countries.data()));
    std::vector<float> data(samples);
    std::vector<signed char> flagBytes(samples, 0);
    for (int v = 0; v < 3 && good; ++v) {
        // The remainder gives the level only because each cast has the same number of levels.
        // Salinity repeats every 13 samples instead, so it shifts from cast to cast: k = 21 gives
        // 50 m, 19.3 and 34.58.
        for (size_t k = 0; k < samples; ++k)
            data[k] = v == 0 ? float(k % levels * 50) : v == 1 ? float(20 - k % levels * 0.7) : float(34.5 + k % 13 * 0.01);
        good = ok(nc_put_var_float(ncid, values[v], data.data())) && ok(nc_put_var_schar(ncid, flags[v], flagBytes.data()))
            && ok(nc_put_var_int(ncid, sizes[v], rowSizes.data()));
    }
    // Closes first, so the file is released even when an earlier step failed.
    return ok(nc_close(ncid)) && good;
}

// Analyses, connects to the template and reads every station; the samples read.
int64_t readAll(RFileReader& reader)
{
    RMessageList messages;
    bool confirmed = false;
    if (!reader.analyzeImportFile(&messages, true, true, true, confirmed))
        return -1;
    const QELCollectionInfo* info = RWodResources::ociWod;
    reader.autoConnectTargetDataVars(info);
    reader.autoConnectTargetMetaVars(info);
    RImportStation station(info);
    QList<int> ids;
    for (int i = 0; i < info->dataVarCount(); ++i)
        ids << i;
    station.setActiveTargetVarIDs(ids);
    if (!reader.prepareReadyRead())
        return -1;
    int64_t samples = 0;
    while (!reader.isAtEnd())
        samples += reader.readStation(&station, &messages);
    reader.performPostReadActions(&messages);
    return samples;
}

// Ties the shared template to a scope. The folder is a member, so it exists before the resources
// are created and is removed only after they are deleted.
struct Resources
{
    Resources() { RWodResources::createWodResources(dir.path() + "/", true); }
    ~Resources() { RWodResources::deleteWodResources(); }
    QTemporaryDir dir;
};

void nativeFile(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    const QString path = dir.filePath("casts.dat");
    int64_t bytes = 0;
    int casts = 0;
    if (!writeNative(path, bytes, casts)) {
        state.SkipWithError("cannot write the native file");
        return;
    }
    Resources resources;
    RImporter importer;
    int64_t samples = 0;
    for (auto _ : state) {
        // A new reader for each iteration, so the time covers analysis and connection as well as
        // the reading.
        RWodTxtFileReader reader(&importer, path, QString());
        samples = readAll(reader);
    }
    // Checks the last iteration only, outside the timed loop.
    if (samples != int64_t(casts) * levels)
        state.SkipWithError("not every cast was read");
    state.counters["MB_per_s"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["casts"] = casts;
    state.SetBytesProcessed(state.iterations() * bytes);
}

void raggedNetCdfVsPython(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    const QString path = dir.filePath("casts.nc");
    if (!writeRagged(path)) {
        state.SkipWithError("cannot write the netCDF file");
        return;
    }
    Resources resources;
    RImporter importer;
    // The peer gets the path instead of the contents, so both sides read the same file.
    benchpeer::PythonPeer peer("WodReaderPeer.py", QByteArray(), {path});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-netcdf4 peer does not start");
        return;
    }
    int64_t samples = 0;
    const bool ran = benchpeer::alternate(state, peer, "netcdf4", [&] {
        RWodNcFileReader reader(&importer, path, QString());
        samples = readAll(reader);
    });
    if (!ran)
        return;
    if (samples != int64_t(ncCasts) * levels)
        state.SkipWithError("not every cast was read");
    // Reads the quelara_ms counter, so it must stay after alternate() and the test of ran. A mean
    // of 5000 ms gives 200,000 casts per second.
    state.counters["casts_per_s"] = ncCasts / (state.counters["quelara_ms"] / 1e3);
    // The first word of the peer's answer; text that is not a number gives 0.
    state.counters["peer_result"] = peer.result().split(' ').value(0).toDouble();
}

} // namespace

BENCHMARK(nativeFile)->Iterations(3)->Unit(benchmark::kMillisecond);
// Manual time, because the loop also holds the peer's turns, which must not count as the reader's.
BENCHMARK(raggedNetCdfVsPython)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
