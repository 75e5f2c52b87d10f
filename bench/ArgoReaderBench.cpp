/*
 * Times the import readers against Python libraries working on the same NetCDF file. files()
 * writes the two synthetic files on its first call, and readWhole takes a file through one import
 * and counts its samples. runBeside starts the Python peer for a file and alternates its runs with
 * readWhole, then derives the counters. The action number (121, 122 or 126) goes to RImporter to
 * choose the reader and also decides which variable names the peer is given.
 */
#include "PythonPeer.h"
#include "collection/QELCollectionInfo.h"
#include "import/RFileReader.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/netcdf/RNcFileReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The Argo readers alone (analysis, connection to the template, preparation, every station; no
// collection writes) over a synthetic profile file of 1,000 profiles x 1,000 levels x 10 data
// variables with flags, over the real 85-profile CORA sample, and the trajectory reader over a
// synthetic file of 500 cycles in 200,000 measurements. Each is alternated run by run with Debian's
// python3-netcdf4 reading the same hyperslabs and with python3-xarray opening and loading the file
// (bench/ArgoReaderPeer.py).
namespace {

// A profile variable has a million values, so the ten float variables take about 40 MB and their
// flags 10 MB more.
constexpr int profiles = 1000;
constexpr int levels = 1000;
constexpr int cycles = 500;
// Has to stay a multiple of cycles: the cycle numbers are made by integer division, and a
// remainder would give numbers above the last cycle.
constexpr int measurements = 200000;
// Used twice, to define the file's variables and to name those the peer reads, so both sides stay
// on the same set.
const char* const profileVars[] = {"PRES", "PRES_ADJUSTED", "TEMP", "TEMP_ADJUSTED", "PSAL",
                                   "PSAL_ADJUSTED", "DOXY", "DOXY_ADJUSTED", "CHLA", "CHLA_ADJUSTED"};
// The names also decide the type: those starting with JULD or containing TUDE are written as
// doubles, the others as floats.
const char* const trajVars[] = {"JULD", "JULD_ADJUSTED", "LONGITUDE", "LATITUDE", "PRES", "TEMP", "PSAL"};

bool ok(int status) { return status == NC_NOERR; }

// The variable has one dimension, whose length is the number of characters a later write must
// supply.
int defineText(int nc, const char* name, int dim)
{
    int id = -1;
    nc_def_var(nc, name, NC_CHAR, 1, &dim, &id);
    return id;
}

// Argo core layout; the last 10 % of each profile's levels are fill.
bool writeProfileFile(const QString& path)
{
    int nc = -1;
    if (!ok(nc_create(QFile::encodeName(path).constData(), NC_CLOBBER | NC_64BIT_OFFSET, &nc)))
        return false;
    int prof, lev, s4, s8, s16;
    nc_def_dim(nc, "N_PROF", profiles, &prof);
    nc_def_dim(nc, "N_LEVELS", levels, &lev);
    nc_def_dim(nc, "STRING4", 4, &s4);
    nc_def_dim(nc, "STRING8", 8, &s8);
    nc_def_dim(nc, "STRING16", 16, &s16);
    const int type = defineText(nc, "DATA_TYPE", s16);
    const int version = defineText(nc, "FORMAT_VERSION", s4);
    int platformDims[2] = {prof, s8};
    int platform, cycle, direction, mode, juld, lat, lon;
    nc_def_var(nc, "PLATFORM_NUMBER", NC_CHAR, 2, platformDims, &platform);
    nc_def_var(nc, "CYCLE_NUMBER", NC_INT, 1, &prof, &cycle);
    nc_def_var(nc, "DIRECTION", NC_CHAR, 1, &prof, &direction);
    nc_def_var(nc, "DATA_MODE", NC_CHAR, 1, &prof, &mode);
    nc_def_var(nc, "JULD_LOCATION", NC_DOUBLE, 1, &prof, &juld);
    nc_def_var(nc, "LATITUDE", NC_DOUBLE, 1, &prof, &lat);
    nc_def_var(nc, "LONGITUDE", NC_DOUBLE, 1, &prof, &lon);
    const char* units = "days since 1950-01-01 00:00:00 UTC";
    nc_put_att_text(nc, juld, "units", strlen(units), units);
    const float fill = 99999.f;
    int rowDims[2] = {prof, lev};
    std::vector<int> ids, qcIds;
    for (const char* name : profileVars) {
        int id, qc;
        nc_def_var(nc, name, NC_FLOAT, 2, rowDims, &id);
        // NetCDF wants _FillValue in the variable's own type, hence a float here.
        nc_put_att_float(nc, id, "_FillValue", NC_FLOAT, 1, &fill);
        nc_def_var(nc, (std::string(name) + "_QC").c_str(), NC_CHAR, 2, rowDims, &qc);
        ids.push_back(id);
        qcIds.push_back(qc);
    }
    // Ends define mode. In this classic file format values can be written only after this call, so
    // every dimension, variable and attribute comes before it.
    if (!ok(nc_enddef(nc)))
        return false;
    // The blanks matter: nc_put_var_text reads as many characters as the variable holds, 16 here,
    // and does not stop at a terminating zero.
    nc_put_var_text(nc, type, "Argo profile    ");
    nc_put_var_text(nc, version, "3.1 ");
    std::string platforms, directions(profiles, 'A'), modes(profiles, 'D');
    std::vector<int> cycleNumbers(profiles);
    std::vector<double> days(profiles), lats(profiles), lons(profiles);
    for (int p = 0; p < profiles; ++p) {
        // Eight characters with the blank, as the rows of the 1,000 x 8 variable follow each other
        // without separators.
        platforms += "6901234 ";
        // Two successive profiles share a cycle: profiles 0 and 1 get cycle 1, profile 999 gets
        // cycle 500.
        cycleNumbers[size_t(p)] = p / 2 + 1;
        days[size_t(p)] = 25000 + p;
        lats[size_t(p)] = -60 + 0.1 * p;
        lons[size_t(p)] = -170 + 0.3 * p;
    }
    nc_put_var_text(nc, platform, platforms.data());
    nc_put_var_int(nc, cycle, cycleNumbers.data());
    nc_put_var_text(nc, direction, directions.data());
    nc_put_var_text(nc, mode, modes.data());
    nc_put_var_double(nc, juld, days.data());
    nc_put_var_double(nc, lat, lats.data());
    nc_put_var_double(nc, lon, lons.data());
    std::vector<float> values(size_t(profiles) * levels);
    // Flags are '1' at every level, the filled ones included.
    const std::string flags(size_t(profiles) * levels, '1');
    for (size_t v = 0; v < ids.size(); ++v) {
        // Levels run fastest, matching the order of rowDims. Fill starts at level 900; above it,
        // variable 2 of profile 100 has 20 + 2 + 1 = 23 at level 10.
        for (int p = 0; p < profiles; ++p)
            for (int l = 0; l < levels; ++l)
                values[size_t(p) * levels + size_t(l)] = l >= levels * 9 / 10 ? fill : float(l * 2 + v + 0.01 * p);
        nc_put_var_float(nc, ids[v], values.data());
        nc_put_var_text(nc, qcIds[v], flags.data());
    }
    // Closing writes out what is still buffered, so its status decides whether the file counts as
    // written.
    return ok(nc_close(nc));
}

// 500 cycles of 400 measurements in cycle order; one in ten untimed.
bool writeTrajectoryFile(const QString& path)
{
    int nc = -1;
    if (!ok(nc_create(QFile::encodeName(path).constData(), NC_CLOBBER | NC_64BIT_OFFSET, &nc)))
        return false;
    int cyc, meas, s4, s8, s32;
    nc_def_dim(nc, "N_CYCLE", cycles, &cyc);
    nc_def_dim(nc, "N_MEASUREMENT", measurements, &meas);
    nc_def_dim(nc, "STRING4", 4, &s4);
    nc_def_dim(nc, "STRING8", 8, &s8);
    nc_def_dim(nc, "STRING32", 32, &s32);
    const int type = defineText(nc, "DATA_TYPE", s32);
    const int version = defineText(nc, "FORMAT_VERSION", s4);
    const int platform = defineText(nc, "PLATFORM_NUMBER", s8);
    int mode, index, cycle;
    // Mode and index have one value per cycle, CYCLE_NUMBER one per measurement.
    nc_def_var(nc, "DATA_MODE", NC_CHAR, 1, &cyc, &mode);
    nc_def_var(nc, "CYCLE_NUMBER_INDEX", NC_INT, 1, &cyc, &index);
    nc_def_var(nc, "CYCLE_NUMBER", NC_INT, 1, &meas, &cycle);
    const int intFill = 99999;
    nc_put_att_int(nc, cycle, "_FillValue", NC_INT, 1, &intFill);
    nc_put_att_int(nc, index, "_FillValue", NC_INT, 1, &intFill);
    const char* units = "days since 1950-01-01 00:00:00 UTC";
    const double juldFill = 999999.0;
    const double posFill = 99999.0;
    const float fill = 99999.f;
    std::vector<int> ids, qcIds;
    for (const char* name : trajVars) {
        // rfind from position 0 tests for a prefix, so JULD_ADJUSTED matches too; TUDE catches
        // LONGITUDE and LATITUDE.
        const bool isDouble =
            std::string(name).rfind("JULD", 0) == 0 || std::string(name).find("TUDE") != std::string::npos;
        int id, qc;
        nc_def_var(nc, name, isDouble ? NC_DOUBLE : NC_FLOAT, 1, &meas, &id);
        // Each kind has its own fill value, in the variable's type. The times alone carry units,
        // without which a day count has no origin.
        if (std::string(name).rfind("JULD", 0) == 0) {
            nc_put_att_text(nc, id, "units", strlen(units), units);
            nc_put_att_double(nc, id, "_FillValue", NC_DOUBLE, 1, &juldFill);
        } else if (isDouble) {
            nc_put_att_double(nc, id, "_FillValue", NC_DOUBLE, 1, &posFill);
        } else {
            nc_put_att_float(nc, id, "_FillValue", NC_FLOAT, 1, &fill);
        }
        nc_def_var(nc, (std::string(name) + "_QC").c_str(), NC_CHAR, 1, &meas, &qc);
        ids.push_back(id);
        qcIds.push_back(qc);
    }
    if (!ok(nc_enddef(nc)))
        return false;
    nc_put_var_text(nc, type, "Argo trajectory                 ");
    nc_put_var_text(nc, version, "3.1 ");
    nc_put_var_text(nc, platform, "6901234 ");
    const std::string modes(cycles, 'D');
    nc_put_var_text(nc, mode, modes.data());
    std::vector<int> indexes(cycles), numbers(measurements);
    for (int k = 0; k < cycles; ++k)
        indexes[size_t(k)] = k + 1;
    // 400 measurements per cycle: measurement 399 belongs to cycle 1, 400 to cycle 2 and the last,
    // 199999, to cycle 500, the same numbers as in the index.
    const int perCycle = measurements / cycles;
    for (int i = 0; i < measurements; ++i)
        numbers[size_t(i)] = i / perCycle + 1;
    nc_put_var_int(nc, index, indexes.data());
    nc_put_var_int(nc, cycle, numbers.data());
    const std::string flags(measurements, '1');
    std::vector<double> doubles(measurements);
    std::vector<float> floats(measurements);
    for (size_t v = 0; v < ids.size(); ++v) {
        const std::string name = trajVars[v];
        for (int i = 0; i < measurements; ++i) {
            // Measurements 3, 13, 23 and so on get the time's fill value; measurement 4 gets
            // 25000.2.
            if (name.rfind("JULD", 0) == 0)
                doubles[size_t(i)] = i % 10 == 3 ? juldFill : 25000 + i * 0.05;
            else if (name == "LONGITUDE")
                doubles[size_t(i)] = -150 + i * 1e-4;
            else if (name == "LATITUDE")
                doubles[size_t(i)] = 10 + i * 1e-5;
            // Filled for every variable but written only for the float ones. The values restart
            // with each cycle: PRES, at index 4, runs from 4 to 403.
            floats[size_t(i)] = float(v + i % 400);
        }
        // The same name test as at the definition, so the buffer written has the variable's type.
        if (name.rfind("JULD", 0) == 0 || name.find("TUDE") != std::string::npos)
            nc_put_var_double(nc, ids[v], doubles.data());
        else
            nc_put_var_float(nc, ids[v], floats.data());
        nc_put_var_text(nc, qcIds[v], flags.data());
    }
    return ok(nc_close(nc));
}

// One import of the file by the action's reader: the total sample count, -1 when refused.
long long readWhole(int action, const QString& path)
{
    RImporter importer(nullptr, action, QString());
    std::unique_ptr<RFileReader> reader(importer.createFileReader(path, QString()));
    bool confirmed = false;
    // The analysis comes first: a missing reader or a refused file ends here with -1, before
    // anything is connected.
    if (!reader || !reader->analyzeImportFile(nullptr, true, true, true, confirmed))
        return -1;
    // The target is built from the reader's static ociNc, read only once the analysis has
    // succeeded.
    QELCollectionInfo target(*RNcFileReader::ociNc);
    reader->autoConnectTargetDataVars(&target);
    reader->autoConnectTargetMetaVars(&target);
    RImportStation station(&target);
    // The active variables are the keys of the data connections, so the connections must be made
    // before this line.
    station.setActiveTargetVarIDs(reader->dataVarConnections().keys());
    if (!reader->prepareReadyRead())
        return -1;
    long long samples = 0;
    // The loop relies on readStation to move the reader on. One station object takes every
    // station, and only the sample counts are kept.
    while (!reader->isAtEnd())
        samples += reader->readStation(&station, nullptr);
    reader->performPostReadActions(nullptr);
    return samples;
}

// An absolute path does not depend on the folder the peer runs in.
QByteArray pathBytes(const QString& path) { return QFileInfo(path).absoluteFilePath().toUtf8(); }

// valid needs both files, so a failure with either one skips all the benchmarks, those on the CORA
// sample included, since runBeside checks it for each.
struct Files
{
    Files()
    {
        profile = dir.filePath("profiles.nc");
        trajectory = dir.filePath("trajectory.nc");
        valid = dir.isValid() && writeProfileFile(profile) && writeTrajectoryFile(trajectory);
    }
    QTemporaryDir dir;
    QString profile;
    QString trajectory;
    bool valid = false;
};

Files& files()
{
    // Made on the first call and kept to the program's end, when the temporary folder is removed;
    // all benchmarks share the files.
    static Files f;
    return f;
}

void runBeside(benchmark::State& state, int action, const QString& path, const char* kind, const char* library,
               double items)
{
    benchpeer::stayOnOneCore();
    if (!files().valid) {
        state.SkipWithError("the synthetic files could not be written");
        return;
    }
    // The names depend on the action: the trajectory peer gets JULD alone, the CORA sample six
    // names with DEPH in place of PRES, and the synthetic profiles all ten.
    QStringList names;
    if (action == 122)
        names << QStringLiteral("JULD");
    else if (action == 126)
        names << "DEPH" << "DEPH_ADJUSTED" << "TEMP" << "TEMP_ADJUSTED" << "PSAL" << "PSAL_ADJUSTED";
    else
        for (const char* name : profileVars)
            names << name;
    // The names travel as one argument joined by commas, such as "DEPH,DEPH_ADJUSTED,TEMP".
    benchpeer::PythonPeer peer("ArgoReaderPeer.py", pathBytes(path), {kind, library, names.join(',')});
    if (!peer.isReady()) {
        state.SkipWithError("the Python peer does not start");
        return;
    }
    long long samples = -1;
    // Every run of ours overwrites samples, so the counter shows the last one, or -1 for a refused
    // file. The rate below needs quelara_ms set by this call: a median of 500 ms for 1,000
    // profiles gives 2,000 a second.
    const bool ran = benchpeer::alternate(state, peer, library, [&] { samples = readWhole(action, path); });
    if (!ran)
        return;
    state.counters["quelara_samples"] = double(samples);
    // Stands beside our own count so that the two sides' work can be compared.
    state.counters["peer_samples"] = peer.result().toDouble();
    // Profiles or cycles a second, from our median.
    state.counters["stations_per_s"] = items / (1e-3 * state.counters["quelara_ms"]);
}

// The data folder is a macro joined to the literal when compiling, so the path is fixed in the
// program.
const QString coraSample() { return QStringLiteral(QUELARA_SHARED_DATA_DIR "/samples/cora/CO_DMQCGL01_19511210_PR_SH.nc"); }

} // namespace

static void BM_SyntheticProfiles_vs_netCDF4(benchmark::State& state)
{
    runBeside(state, 121, files().profile, "profile", "netcdf4", profiles);
}
static void BM_SyntheticProfiles_vs_xarray(benchmark::State& state)
{
    runBeside(state, 121, files().profile, "profile", "xarray", profiles);
}
// The 85 is the sample's number of profiles and enters only the rate; another sample needs its own
// number.
static void BM_CoraSample_vs_netCDF4(benchmark::State& state)
{
    runBeside(state, 126, coraSample(), "profile", "netcdf4", 85);
}
static void BM_CoraSample_vs_xarray(benchmark::State& state)
{
    runBeside(state, 126, coraSample(), "profile", "xarray", 85);
}
static void BM_SyntheticTrajectory_vs_netCDF4(benchmark::State& state)
{
    runBeside(state, 122, files().trajectory, "trajectory", "netcdf4", cycles);
}
static void BM_SyntheticTrajectory_vs_xarray(benchmark::State& state)
{
    runBeside(state, 122, files().trajectory, "trajectory", "xarray", cycles);
}
// Iteration counts are fixed, five for the synthetic files and seven for the CORA sample, so each
// pair against the two libraries rests on equally many runs.
BENCHMARK(BM_SyntheticProfiles_vs_netCDF4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SyntheticProfiles_vs_xarray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CoraSample_vs_netCDF4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_CoraSample_vs_xarray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_SyntheticTrajectory_vs_netCDF4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SyntheticTrajectory_vs_xarray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
