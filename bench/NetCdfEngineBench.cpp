// The netCDF data engine on files of survey size: a ragged file of 100,000 profiles and 5,000,000
// observations and a gridded temp(12, 50, 180, 360), both made here. Meta values, position and time
// of every station, the samples of 10,000 stations, a 50-sample window load through the filtered
// sample reads and 100,000 look-ups in the read cache; python3-netcdf4 reading the same hyperslabs
// is the peer, measured by turns in the same run.

#include "PythonPeer.h"

#include "collection/PNetCdfCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELSampleFilter.h"
#include "collection/QELStation.h"
#include "collection/QELVarPtrList.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/netcdf/RNcCache.h"
#include "collection/RNcHyperSlab.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <netcdf.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The literals of the benchmarks below depend on these sizes: 100,000 profiles of 50 levels give
// 5,000,000 observations, and samplesVsPython() reads the first 10,000 profiles.
constexpr int profiles = 100000;
constexpr int levelsPerProfile = 50;
constexpr int64_t observations = int64_t(profiles) * levelsPerProfile;
// The grid holds 38,880,000 temperatures. One time step has 180 x 360 = 64,800 water columns,
// which is the station count of the window benchmark.
constexpr int gridTimes = 12, gridDepths = 50, gridLats = 180, gridLons = 360;

// Turns a netCDF status into a bool so that calls can be chained with &&; the first failure then
// stops the rest of the chain.
bool check(int status)
{
    return status == NC_NOERR;
}

// Returns true only if every definition, every write and the final close succeeded.
bool writeRagged(const QString& path)
{
    int nc = -1;
    if (!check(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &nc)))
        return false;
    // The ids are set by the definition calls. Each later chain starts with ok, so after a failed
    // definition no id is used.
    int dProfile, dObs, vRows, vLat, vLon, vTime, vPres, vTemp;
    bool ok = check(nc_def_dim(nc, "profile", profiles, &dProfile)) && check(nc_def_dim(nc, "obs", observations, &dObs))
        && check(nc_def_var(nc, "rowSize", NC_INT, 1, &dProfile, &vRows))
        && check(nc_put_att_text(nc, vRows, "sample_dimension", 3, "obs"))
        && check(nc_def_var(nc, "lat", NC_FLOAT, 1, &dProfile, &vLat))
        && check(nc_def_var(nc, "lon", NC_FLOAT, 1, &dProfile, &vLon))
        && check(nc_def_var(nc, "time", NC_DOUBLE, 1, &dProfile, &vTime))
        && check(nc_put_att_text(nc, vTime, "units", 21, "days since 1950-01-01"))
        && check(nc_def_var(nc, "pres", NC_FLOAT, 1, &dObs, &vPres))
        && check(nc_def_var(nc, "temp", NC_FLOAT, 1, &dObs, &vTemp)) && check(nc_enddef(nc));
    // The sample_dimension attribute ties these row sizes to the obs dimension. The samples of a
    // profile lie next to each other, so the sizes must add up to the length of obs, here 100,000
    // x 50.
    std::vector<int> rows(profiles, levelsPerProfile);
    std::vector<float> lat(profiles), lon(profiles);
    std::vector<double> time(profiles);
    for (int p = 0; p < profiles; ++p) {
        lat[size_t(p)] = float(-80 + 160.0 * p / profiles);
        // Longitudes jump by 0.37 degrees and wrap at 360. Profile 1000 gets 370 - 360 - 180 =
        // -170 degrees, latitude -78.4 and day 20,100.
        lon[size_t(p)] = float(-180 + std::fmod(p * 0.37, 360.0));
        time[size_t(p)] = 20000 + p * 0.1;
    }
    ok = ok && check(nc_put_var_int(nc, vRows, rows.data())) && check(nc_put_var_float(nc, vLat, lat.data()))
        && check(nc_put_var_float(nc, vLon, lon.data())) && check(nc_put_var_double(nc, vTime, time.data()));
    std::vector<float> pres(observations), temp(observations);
    for (int64_t i = 0; i < observations; ++i) {
        // Pressure restarts at 0 with each profile. Observation 123 is level 23 of profile 2 and
        // gets pressure 230 and temperature 20 - 6.9 + 0.002 = 13.102.
        pres[size_t(i)] = float(10 * (i % levelsPerProfile));
        temp[size_t(i)] = float(20 - 0.3 * (i % levelsPerProfile) + 0.001 * double(i / levelsPerProfile % 1000));
    }
    ok = ok && check(nc_put_var_float(nc, vPres, pres.data())) && check(nc_put_var_float(nc, vTemp, temp.data()));
    // The close comes first in the expression so that the file is closed even when an earlier step
    // failed.
    return check(nc_close(nc)) && ok;
}

// Writes the coordinates in one go but the temperatures layer by layer, and like writeRagged()
// reports any failed step as false.
bool writeGrid(const QString& path)
{
    int nc = -1;
    if (!check(nc_create(QFile::encodeName(path).constData(), NC_NETCDF4 | NC_CLOBBER, &nc)))
        return false;
    int d[4], vTime, vDepth, vLat, vLon, vTemp;
    bool ok = check(nc_def_dim(nc, "time", gridTimes, &d[0])) && check(nc_def_dim(nc, "depth", gridDepths, &d[1]))
        && check(nc_def_dim(nc, "lat", gridLats, &d[2])) && check(nc_def_dim(nc, "lon", gridLons, &d[3]))
        && check(nc_def_var(nc, "time", NC_DOUBLE, 1, &d[0], &vTime))
        && check(nc_put_att_text(nc, vTime, "units", 21, "days since 1950-01-01"))
        && check(nc_def_var(nc, "depth", NC_FLOAT, 1, &d[1], &vDepth))
        && check(nc_def_var(nc, "lat", NC_FLOAT, 1, &d[2], &vLat))
        && check(nc_def_var(nc, "lon", NC_FLOAT, 1, &d[3], &vLon))
        && check(nc_def_var(nc, "temp", NC_FLOAT, 4, d, &vTemp)) && check(nc_enddef(nc));
    std::vector<double> time(gridTimes);
    std::vector<float> depth(gridDepths), lat(gridLats), lon(gridLons);
    // Coordinates are cell centres of a one-degree grid, -89.5 to 89.5 and 0.5 to 359.5, with
    // depths from 0 to 980 in steps of 20.
    for (int i = 0; i < gridTimes; ++i)
        time[size_t(i)] = 25000 + 30.4 * i;
    for (int i = 0; i < gridDepths; ++i)
        depth[size_t(i)] = float(20 * i);
    for (int i = 0; i < gridLats; ++i)
        lat[size_t(i)] = float(-89.5 + i);
    for (int i = 0; i < gridLons; ++i)
        lon[size_t(i)] = float(0.5 + i);
    ok = ok && check(nc_put_var_double(nc, vTime, time.data())) && check(nc_put_var_float(nc, vDepth, depth.data()))
        && check(nc_put_var_float(nc, vLat, lat.data())) && check(nc_put_var_float(nc, vLon, lon.data()));
    const size_t layer = size_t(gridLats) * gridLons;
    // One horizontal layer is the only buffer, filled again for each time and depth, so the
    // 38,880,000 values never have to be in memory together.
    std::vector<float> values(layer);
    for (int t = 0; t < gridTimes && ok; ++t)
        for (int z = 0; z < gridDepths && ok; ++z) {
            // Values stay between 5.4 at the deepest level and about 25.2 at the surface. The
            // window benchmark counts on this: its filter of -5 to 40 must let all of them
            // through.
            for (size_t i = 0; i < layer; ++i)
                values[i] = float(25 - 0.4 * z + 0.01 * t + 0.0001 * double(i % 997));
            // Selects a single time and depth with the full latitude and longitude range, matching
            // the dimension order time, depth, lat, lon of the variable.
            const size_t start[4] = {size_t(t), size_t(z), 0, 0};
            const size_t count[4] = {1, 1, size_t(gridLats), size_t(gridLons)};
            ok = check(nc_put_vara_float(nc, vTemp, start, count, values.data()));
        }
    return check(nc_close(nc)) && ok;
}

// The file opened as a collection with the emulation the set-up wizard would make: every
// dimension used, the primary variable with samples along sampleDim, meta variables connected.
struct Opened
{
    QELCollection handle;
    std::unique_ptr<QELCollectionInfo> description;
    RNetCdfFileReader* reader = nullptr;

    // Returns false as soon as a step fails, with reader still null. The file must contain both
    // the variable and the dimension named, since their indices are used directly.
    bool open(const QString& path, const QString& root, const char* primary, const char* sampleDim)
    {
        description = std::make_unique<QELCollectionInfo>(
            RMetaVarInfoSet::mandatoryMetaVars(NETCDF), QELVarPtrList(), 0, QELCollectionInfo::KeyVarMap(),
            QELCollection::DataField(0), QELCollection::DataType(0), QELQualityFlagSet::QFSetID(0),
            QELQualityFlagSet::QFSetID(0));
        // Owned here until the storage has accepted it, so the early returns delete the reader.
        auto r = std::make_unique<RNetCdfFileReader>(nullptr, path, QString());
        bool confirmed = false;
        if (!r->analyzeImportFile(nullptr, true, false, false, confirmed))
            return false;
        for (RNcDimension& d : r->dimensions)
            d.isUsed = 1;
        const int lead = r->dimIndexOf(QString::fromLatin1(sampleDim));
        // The sample count is the length of the lead dimension: 5,000,000 for obs in the ragged
        // file, 50 for depth in the grid.
        r->setPrimaryVarInfo(r->ncVarIDFromName(QString::fromLatin1(primary)), int(r->dimensions[lead].length), 0);
        // Clears all flags before setting one, so exactly one dimension leads whatever the reader
        // had marked before.
        for (RNcDimension& d : r->dimensions)
            d.isLeadDim = 0;
        r->dimensions[lead].isLeadDim = 1;
        // The used status, the connections and the coordinates build on the dimension flags and
        // the primary variable, so these calls have to come after those settings.
        r->setVariablesUsedStatus();
        r->autoConnectTargetMetaVars(description.get());
        r->setCoordinates();
        auto* storage = new PNetCdfCollection(path, root);
        handle.setCollection(storage);
        // Success of this open is CollReadOnly, not NoErr. The reader is attached only after it,
        // together with the description, which stays alive as a member.
        if (handle.open(QEL::ReadOnly) != QEL::CollReadOnly || !storage->setFileReader(r.get(), description.get()))
            return false;
        // Reached only when setFileReader() has succeeded. From here on Opened keeps a plain
        // pointer for direct calls and does not delete it.
        reader = r.release();
        return true;
    }
    // Returns the index of the first data variable whose label matches exactly, or -1 if there is
    // none.
    int dataVarNamed(const char* name) const
    {
        for (int i = 0; i < handle.dataVarCount(); ++i)
            if (handle.dataVar(i)->nameLabel() == QLatin1String(name))
                return i;
        return -1;
    }
};

// Writes both files when first constructed, whichever benchmark asks first. The grid is not
// attempted if the ragged file fails, and ok covers the pair.
struct Files
{
    Files()
    {
        ragged = dir.filePath("ragged.nc");
        grid = dir.filePath("grid.nc");
        ok = writeRagged(ragged) && writeGrid(grid);
    }
    QTemporaryDir dir;
    QString ragged;
    QString grid;
    bool ok = false;
};

Files& files()
{
    // One instance for all benchmarks; the directory is removed when the process ends.
    static Files f;
    return f;
}

// Reads the meta data of every profile through the station object, and position and time directly
// through the reader.
void stationsVsPython(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    if (!files().ok) {
        state.SkipWithError("cannot write the netCDF files");
        return;
    }
    // Declared before the collection that works in it, so it is removed after the collection is
    // gone.
    QTemporaryDir root;
    Opened o;
    // The count check proves that the row sizes were understood as one station per profile, not
    // one per observation.
    if (!o.open(files().ragged, root.path() + "/", "pres", "obs") || o.handle.stationCount() != profiles) {
        state.SkipWithError("the ragged file does not open as a collection");
        return;
    }
    benchpeer::PythonPeer peer("NetCdfEnginePeer.py", QByteArray(), {"stations", files().ragged});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-netcdf4 peer does not start");
        return;
    }
    double total = 0;
    const bool ran = benchpeer::alternate(state, peer, "netcdf4", [&] {
        total = 0;
        QELStation station(&o.handle, levelsPerProfile);
        RNcHyperSlab slab;
        for (int s = 0; s < profiles; ++s) {
            station.readMetaData(s);
            // Selects the station for the next two calls, which take no station index of their
            // own.
            o.reader->setStation(s);
            double lon = 0, lat = 0;
            o.reader->getCurrentPos(&lon, &lat, slab);
            // The sum uses every value read, so no read is without effect; being reset per run, it
            // reports the last run only.
            total += lon + lat + o.reader->getCurrentTime(slab);
        }
    });
    if (!ran)
        return;
    // quelara_ms is not set in this function, so it is read only after alternate() has succeeded.
    // At 500 ms the rate would be 200,000 stations per second.
    state.counters["stations_per_s"] = profiles / (state.counters["quelara_ms"] / 1e3);
    state.counters["checksum"] = total;
}

// Reads pressure and temperature of the first 10,000 profiles and counts the samples that arrived.
void samplesVsPython(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    if (!files().ok) {
        state.SkipWithError("cannot write the netCDF files");
        return;
    }
    QTemporaryDir root;
    Opened o;
    if (!o.open(files().ragged, root.path() + "/", "pres", "obs")) {
        state.SkipWithError("the ragged file does not open as a collection");
        return;
    }
    const QELVariable* pres = o.handle.dataVar(o.dataVarNamed("pres"));
    const QELVariable* temp = o.handle.dataVar(o.dataVarNamed("temp"));
    if (!pres || !temp) {
        state.SkipWithError("the emulation has no pressure and temperature");
        return;
    }
    benchpeer::PythonPeer peer("NetCdfEnginePeer.py", QByteArray(), {"samples", files().ragged});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-netcdf4 peer does not start");
        return;
    }
    int64_t samples = 0;
    const bool ran = benchpeer::alternate(state, peer, "netcdf4", [&] {
        samples = 0;
        for (int s = 0; s < 10000; ++s) {
            // A new station per profile, so the data of one profile cannot stand in for the next;
            // its size is the 50 levels each profile has.
            QELStation station(&o.handle, levelsPerProfile);
            station.readData(s);
            const double* p = station.data(pres, false);
            const double* t = station.data(temp, false);
            // A profile counts only if both variables delivered data, so one missing array shows
            // up in the total.
            if (p && t)
                samples += station.sampleCount();
        }
    });
    if (!ran)
        return;
    // Expects 500,000 samples; a shorter read would otherwise look like a faster one.
    if (samples != int64_t(10000) * levelsPerProfile)
        state.SkipWithError("not every sample was read");
    state.counters["samples_per_s"] = double(samples) / (state.counters["quelara_ms"] / 1e3);
}

// Loads one time step level by level, the way a section of 64,800 stations would be filled, with a
// range filter applied to each value.
void windowVsPython(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    if (!files().ok) {
        state.SkipWithError("cannot write the netCDF files");
        return;
    }
    QTemporaryDir root;
    Opened o;
    if (!o.open(files().grid, root.path() + "/", "depth", "depth")) {
        state.SkipWithError("the gridded file does not open as a collection");
        return;
    }
    const int tempId = o.dataVarNamed("temp");
    // Two numberings are in play: tempId counts the data variables of the collection, tempNc the
    // variables in the netCDF file. The sample read below needs both.
    int tempNc = -1;
    if (tempId < 0 || !o.reader->ncIndexOfDataVar(tempId, tempNc)) {
        state.SkipWithError("the emulation has no temperature");
        return;
    }
    // The stations of the first time step, as a window of one month shows them.
    const int count = gridLats * gridLons;
    std::vector<int> stations(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        stations[size_t(i)] = i;
    // Room for one level only; each of the 50 calls writes over the level before.
    std::vector<double> out(static_cast<size_t>(count));
    QELSampleFilter filter;
    // Wider than the range written by writeGrid(), so the filter test is carried out for every
    // value but rejects none.
    filter.setRangeFilter(tempId, -5, 40);
    benchpeer::PythonPeer peer("NetCdfEnginePeer.py", QByteArray(), {"window", files().grid});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-netcdf4 peer does not start");
        return;
    }
    int64_t values = 0;
    const bool ran = benchpeer::alternate(state, peer, "netcdf4", [&] {
        values = 0;
        for (int z = 0; z < gridDepths; ++z)
            values += o.reader->getFilteredSampleData(tempNc, tempId, z, count, stations.data(), out.data(), &filter);
    });
    if (!ran)
        return;
    // The full count is 64,800 x 50 = 3,240,000, reached only if all values were read and passed
    // the filter.
    if (values != int64_t(count) * gridDepths)
        state.SkipWithError("not every value passed the filter");
    state.counters["values_per_s"] = double(values) / (state.counters["quelara_ms"] / 1e3);
}

// Has no peer: it fills a cache with 10,000 requests and then times 100,000 look-ups that must all
// succeed.
void cacheLookups(benchmark::State& state)
{
    QTemporaryDir dir;
    RNcCache cache(nullptr, dir.path() + "/", true);
    QFile info(dir.filePath("info"));
    if (!info.open(QIODevice::WriteOnly) || info.write("netcdf bench {\n}\n") < 0) {
        state.SkipWithError("cannot write the header listing");
        return;
    }
    // Closing flushes the listing to disk before checkHeader() runs on the cache in the same
    // directory.
    info.close();
    cache.checkHeader();
    // The requests a data window makes: one per sample of every variable.
    constexpr int items = 10000;
    const float values[2] = {1.f, 2.f};
    RNcHyperSlab slab;
    // Clears the dimensions that are not set below, so the stored slabs and those looked up agree
    // in every field.
    std::memset(&slab, 0, sizeof slab);
    for (int i = 0; i < items; ++i) {
        // Index i is split into two starts, so 1234 becomes 34 and 12. The 10,000 pairs are all
        // different, and each names one request.
        slab.start[0] = size_t(i % 100);
        slab.count[0] = 2;
        slab.stride[0] = 1;
        slab.start[1] = size_t(i / 100);
        slab.count[1] = 1;
        slab.stride[1] = 1;
        // Must agree with the counts, 2 x 1, and with the two values handed over.
        slab.valueCount = 2;
        if (!cache.storeValues(values, 3, 2, slab)) {
            state.SkipWithError("the cache stores nothing");
            return;
        }
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int k = 0; k < 100000; ++k) {
            // 7919 shares no factor with 10,000, so each block of 10,000 steps visits every
            // request once in scattered order: 0, 7919, 5838 and so on. The largest product,
            // 791,892,081, still fits an int.
            const int i = (k * 7919) % items;
            // Only the starts change; counts, strides and value count keep what the filling loop
            // left, which is the same for all requests.
            slab.start[0] = size_t(i % 100);
            slab.start[1] = size_t(i / 100);
            // A result of zero or more is a hit and adds one; the numbers 3 and 2 must be those
            // used when storing.
            found += cache.find(3, 2, slab) >= 0;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != 100000)
        state.SkipWithError("a stored request was not found");
    // The library multiplies the 100,000 by the number of iterations and divides by the elapsed
    // time.
    state.counters["lookups_per_s"] = benchmark::Counter(100000.0, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

// The three comparisons report manual time because the peer's turns share the loop.
BENCHMARK(stationsVsPython)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(samplesVsPython)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(windowVsPython)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// Without a peer in the loop the library's own timing is enough, so manual time is not requested.
BENCHMARK(cacheLookups)->Iterations(5)->Unit(benchmark::kMillisecond);
