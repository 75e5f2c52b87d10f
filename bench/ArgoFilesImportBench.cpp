// The import of many Argo profile files in one command, as a user scripts it: the whole program run on a
// command file (quelara -q -x, offscreen) that creates a collection and imports DIR/*.nc into it, against
// the user's Python way, a python3-netcdf4 loop into one pandas table (bench/ArgoFilesImportPeer.py), also a
// whole process; by turns, on one core, at 1, 200, 2,000 and 20,000 files. The files are copies of a real
// profile with their cycle, time and position varied, made in a temporary folder that goes with the
// benchmark. Both sides run under /usr/bin/time, which gives their processor time and peak memory.
// QUELARA_PROGRAM names another build of the program to time.

#include "PeerRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

const char* const sample = QUELARA_SHARED_DATA_DIR "/samples/argo/D2900313_001.nc";

bool ok(int status)
{
    return status == NC_NOERR;
}

// File i: the sample with another cycle, time and position, named as a float's profile files are.
bool writeVariant(const QString& path, int i)
{
    QFile::remove(path);
    if (!QFile::copy(QString::fromLatin1(sample), path)
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    int nc = -1;
    if (!ok(nc_open(QFile::encodeName(path).constData(), NC_WRITE, &nc)))
        return false;
    int cycle, juld, lat, lon;
    bool done = ok(nc_inq_varid(nc, "CYCLE_NUMBER", &cycle)) && ok(nc_inq_varid(nc, "JULD", &juld))
        && ok(nc_inq_varid(nc, "LATITUDE", &lat)) && ok(nc_inq_varid(nc, "LONGITUDE", &lon));
    const size_t first = 0;
    double time = 0;
    const int cycleNumber = i % 300 + 1;
    const double latitude = -60 + std::fmod(i * 0.0071, 120.0);
    const double longitude = -180 + std::fmod(i * 0.0173, 360.0);
    done = done && ok(nc_get_var1_double(nc, juld, &first, &time));
    time += i * 0.37;
    done = done && ok(nc_put_var1_int(nc, cycle, &first, &cycleNumber))
        && ok(nc_put_var1_double(nc, juld, &first, &time)) && ok(nc_put_var1_double(nc, lat, &first, &latitude))
        && ok(nc_put_var1_double(nc, lon, &first, &longitude));
    return ok(nc_close(nc)) && done;
}

struct Files
{
    explicit Files(int count)
    {
        if (!dir.isValid() || !QDir().mkpath(folder()) || !QDir().mkpath(home()) || !QDir().mkpath(runtime())
            || !QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return;
        for (int i = 0; i < count; ++i)
            if (!writeVariant(
                    folder()
                        + QStringLiteral("/D%1_%2.nc").arg(2900000 + i / 300).arg(i % 300 + 1, 3, 10, QLatin1Char('0')),
                    i))
                return;
        made = true;
    }
    QString folder() const { return dir.filePath(QStringLiteral("files")); }
    QString home() const { return dir.filePath(QStringLiteral("home")); }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }

    QTemporaryDir dir;
    bool made = false;
};

// The files the import log in folder says were used, -1 without one.
int importedFiles(const QString& folder)
{
    const QStringList logs = QDir(folder).entryList({QStringLiteral("import_log_*.txt")}, QDir::Files);
    QFile log(QDir(folder).filePath(logs.value(0)));
    if (logs.size() != 1 || !log.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = log.readAll();
    const int at = text.lastIndexOf("IMPORT FILE SUMMARY:");
    const int used = at < 0 ? -1 : text.indexOf("Used=", at);
    return used < 0 ? -1 : text.mid(used + 5, text.indexOf('\t', used) - used - 5).toInt();
}

struct Run
{
    double seconds = -1;
    double cpuSeconds = -1;
    double peakMB = 0;
    QByteArray output;
};

// One whole process under /usr/bin/time: its clock time, processor time and peak memory; seconds < 0 when it
// failed.
Run timedProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                 const QString& timeFile)
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const auto start = std::chrono::steady_clock::now();
    process.start(
        QStringLiteral("/usr/bin/time"),
        QStringList {QStringLiteral("-f"), QStringLiteral("%U %S %M"), QStringLiteral("-o"), timeFile, program}
            + arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(3600 * 1000))
        return run;
    const double seconds = benchpeer::secondsSince(start);
    run.output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return run;
    QFile times(timeFile);
    if (!times.open(QIODevice::ReadOnly))
        return run;
    const QList<QByteArray> fields = times.readAll().trimmed().split('\n').last().split(' ');
    if (fields.size() != 3)
        return run;
    run.cpuSeconds = fields[0].toDouble() + fields[1].toDouble();
    run.peakMB = fields[2].toDouble() / 1024.0;
    run.seconds = seconds;
    return run;
}

void BM_ArgoFilesImport(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    const int count = int(state.range(0));
    const Files files(count);
    if (!files.made) {
        state.SkipWithError("the files could not be made");
        return;
    }
    const QString collection = files.out() + QStringLiteral("/argo.qel");
    const QString commands = files.out() + QStringLiteral("/import.cmd");
    const QByteArray script = "create_collection " + QFile::encodeName(collection) + ", ARGOPROFILES\nopen_collection "
        + QFile::encodeName(collection) + "\nimport_data " + QFile::encodeName(files.folder())
        + "/*.nc, ARGOPROFILES\nquit\n";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), files.home());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), files.runtime());
    QProcessEnvironment python = QProcessEnvironment::systemEnvironment();
    python.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    python.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    python.insert(QStringLiteral("OPENBLAS_NUM_THREADS"), QStringLiteral("1"));

    // Another build of the program may be timed instead, the one before a change say.
    const QString program = qEnvironmentVariableIsEmpty("QUELARA_PROGRAM")
        ? QStringLiteral(QUELARA_INSTALL_DIR "/bin/quelara")
        : qEnvironmentVariable("QUELARA_PROGRAM");
    std::vector<double> ourPeaks, peerPeaks;
    int stations = -1;
    long long rows = -1;
    const auto ours = [&] {
        // A fresh collection each run, made outside the clock.
        QDir(files.out()).removeRecursively();
        QFile file(commands);
        if (!QDir().mkpath(files.out()) || !file.open(QIODevice::WriteOnly) || file.write(script) != script.size())
            return -1.0;
        file.close();
        const Run run = timedProcess(program, {QStringLiteral("-q"), QStringLiteral("-x"), commands}, environment,
                                     files.dir.filePath(QStringLiteral("quelara.time")));
        benchpeer::lastRunCpuSeconds() = run.cpuSeconds;
        if (run.seconds < 0)
            return -1.0;
        ourPeaks.push_back(run.peakMB);
        stations = importedFiles(files.out() + QStringLiteral("/argo.Data/misc"));
        return stations == count ? run.seconds : -1.0;
    };
    const auto peer = [&] {
        const Run run = timedProcess(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral(QUELARA_BENCH_DIR "/ArgoFilesImportPeer.py"), files.folder()},
                                     python, files.dir.filePath(QStringLiteral("python.time")));
        benchpeer::lastRunCpuSeconds() = run.cpuSeconds;
        if (run.seconds < 0)
            return -1.0;
        peerPeaks.push_back(run.peakMB);
        rows = run.output.trimmed().toLongLong();
        return rows > 0 ? run.seconds : -1.0;
    };
    if (!benchpeer::alternateTimed(state, "python", ours, peer))
        return;
    state.counters["files"] = count;
    state.counters["quelara_ms_per_file"] = state.counters["quelara_ms"] / count;
    state.counters["python_ms_per_file"] = state.counters["python_ms"] / count;
    state.counters["quelara_peak_MB"] = benchpeer::median(ourPeaks);
    state.counters["python_peak_MB"] = benchpeer::median(peerPeaks);
    state.counters["python_rows"] = double(rows);
}

} // namespace

// One file gives what a run costs whatever the files: the program's or Python's start and end.
BENCHMARK(BM_ArgoFilesImport)
    ->Arg(1)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
