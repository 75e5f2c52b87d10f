// The station map written as a PNG by a batch run, whole processes by turns: the program run with a command file
// that opens a collection of 10^5 or 10^6 stations, shows the full-screen map and writes the map window with
// "export_graphics", against a Python process (Debian's python3 with numpy and matplotlib, Agg) that reads the
// same positions and saves their scatter plot as a PNG of the same size (bench/MapExportPeer.py). Each side is a
// process started and waited for; its processor time is its own and its children's.

#include "HeadlessApplication.h"
#include "MapStationsCollection.h"
#include "PeerRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

namespace {

constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1500;

// The program of this build, or the one QUELARA_BENCH_PROGRAM names (another build's, to compare two trees).
QString program()
{
    const QString named = qEnvironmentVariable("QUELARA_BENCH_PROGRAM");
    return named.isEmpty() ? QStringLiteral(QUELARA_INSTALL_DIR "/bin/quelara") : named;
}

double childCpuSeconds()
{
    rusage usage;
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return -1;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Runs the program to its end; the clock's seconds, the processor's in lastRunCpuSeconds, negative on failure.
double runProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const double cpuStart = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    const double seconds = benchpeer::secondsSince(start);
    const double cpu = childCpuSeconds();
    benchpeer::lastRunCpuSeconds() = cpuStart >= 0 && cpu >= 0 ? cpu - cpuStart : -1;
    return seconds;
}

struct Scene
{
    explicit Scene(int count)
    {
        const mapbench::Stations stations = mapbench::stationsOf(count);
        collectionPath = dir.filePath("map.qel");
        if (!mapbench::writeCollection(collectionPath, stations))
            return;
        positionsPath = dir.filePath("positions.bin");
        QFile positions(positionsPath);
        if (!positions.open(QIODevice::WriteOnly) || positions.write(mapbench::peerInput(stations)) < 0)
            return;
        positions.close();
        const QString home = dir.filePath("home");
        QDir().mkpath(home);
        QFile settings(home + "/.qel_settings_linux64");
        if (!settings.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        QTextStream(&settings) << "[Geometry]\nCanvas-Width = " << canvasWidth << "\nCanvas-Height = " << canvasHeight
                               << "\n";
        settings.close();
        picturePath = dir.filePath("map.png");
        commandPath = dir.filePath("map.cmd");
        QFile commands(commandPath);
        if (!commands.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        QTextStream(&commands) << "open_collection " << collectionPath << "\nload_view $FullScreenMap$\n"
                               << "export_graphics 0, " << picturePath << ", 96\nquit\n";
        commands.close();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("XDG_CONFIG_HOME");
        peerEnvironment = QProcessEnvironment::systemEnvironment();
        peerEnvironment.insert("MPLCONFIGDIR", dir.filePath("matplotlib"));
        // The first start installs the palettes in the home and builds the inventory; the peer's first run
        // fills matplotlib's font cache. Neither is timed.
        if (runQuelara() < 0)
            return;
        const QSize size = QImageReader(picturePath).size();
        if (!size.isValid())
            return;
        width = size.width();
        height = size.height();
        ready = runPeer() >= 0;
    }

    double runQuelara() const
    {
        QFile::remove(picturePath);
        const double seconds = runProcess(program(), {"-q", "-x", commandPath}, environment);
        return seconds >= 0 && QFile::exists(picturePath) ? seconds : -1;
    }

    double runPeer() const
    {
        const QString peerPicture = dir.filePath("peer.png");
        QFile::remove(peerPicture);
        const double seconds
            = runProcess(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(QUELARA_BENCH_DIR "/MapExportPeer.py"), positionsPath, peerPicture,
                          QString::number(count()), QString::number(width), QString::number(height)},
                         peerEnvironment);
        return seconds >= 0 && QFile::exists(peerPicture) ? seconds : -1;
    }

    int count() const { return static_cast<int>(QFileInfo(positionsPath).size() / (3 * sizeof(double))); }

    QTemporaryDir dir;
    QString collectionPath, positionsPath, picturePath, commandPath;
    QProcessEnvironment environment, peerEnvironment;
    int width = 0;
    int height = 0;
    bool ready = false;
};

void BM_MapExportVsMatplotlib(benchmark::State& state)
{
    headlessApplicationOf<QCoreApplication>();
    benchpeer::stayOnOneCore();
    const Scene scene(static_cast<int>(state.range(0)));
    if (!scene.ready) {
        state.SkipWithError("the collection, the batch run or the peer failed");
        return;
    }
    if (!benchpeer::alternateTimed(
            state, "matplotlib", [&scene] { return scene.runQuelara(); }, [&scene] { return scene.runPeer(); }))
        return;
    state.counters["png_width"] = scene.width;
    state.counters["png_height"] = scene.height;
}

} // namespace

BENCHMARK(BM_MapExportVsMatplotlib)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
