// Installing a gridded bathymetry package of one 256 MB grid from a local archive through the
// install routine (staging folder, check, move into place, archive removed), against Debian's
// python3 zipfile extracting the same archive, by turns on one core. The download is not timed.

#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "util/ArchiveExtraction.h"
#include "util/ZipDevice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr qint64 gridBytes = qint64(256) << 20;

struct PackageFixture
{
    PackageFixture()
    {
        archive = dir.filePath("grid1.zip");
        ZipDevice zip;
        if (!zip.openZipFile(archive, QIODevice::WriteOnly)
            || !zip.openNewFileInZip(QStringLiteral("grid1.nc"), QDateTime(QDate(2026, 1, 1), QTime()), true, 6))
            return;
        // A smooth depth field of 16-bit values, row after row: it packs about as well as a real grid.
        std::vector<int16_t> row(8192);
        for (qint64 written = 0, r = 0; written < gridBytes; ++r) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = int16_t(-4000 + (int(i * 7 + r * 13) % 3000) + int((i ^ r) & 7));
            const qint64 n = qint64(row.size() * sizeof(int16_t));
            if (zip.write(reinterpret_cast<const char*>(row.data()), n) != n)
                return;
            written += n;
        }
        ready = zip.closeFileInZip();
        zip.close();
        QDir().mkpath(dir.filePath("bathymetry"));
    }
    QTemporaryDir dir;
    QString archive;
    bool ready = false;
};

void installPackageVsZipfile(benchmark::State& state)
{
    headlessApplicationOf<QCoreApplication>();
    benchpeer::stayOnOneCore();
    static PackageFixture f;
    if (!f.ready) {
        state.SkipWithError("the archive cannot be made");
        return;
    }
    benchpeer::PythonPeer peer("ResourceInstallPeer.py", QByteArray(), {f.archive, f.dir.path()});
    if (!peer.isReady()) {
        state.SkipWithError("the zipfile peer does not start");
        return;
    }
    const QString copy = f.dir.filePath("download.zip");
    const QString target = f.dir.filePath("bathymetry") + '/';
    const StagedCheck grid = [](const QString& staging, QString*) {
        return QDir(staging).entryList(QDir::Files) == QStringList {QStringLiteral("grid1.nc")}
            ? QStringList {QStringLiteral("grid1.nc")}
            : QStringList();
    };
    bool installed = true;
    const bool ran = benchpeer::alternateTimed(
        state, "zipfile",
        [&] {
            // The install removes its archive: a second name of the same file, made outside the timing.
            QFile::remove(copy);
            ::link(QFile::encodeName(f.archive).constData(), QFile::encodeName(copy).constData());
            const auto start = std::chrono::steady_clock::now();
            ExtractionBudget budget;
            installed = installArchive(copy, f.dir.filePath("staging/"), target, grid, true, &budget, nullptr)
                && installed;
            return benchpeer::secondsSince(start);
        },
        [&peer] { return peer.run(); });
    if (!ran)
        return;
    state.counters["installed"] = installed && QFileInfo(target + "grid1.nc").size() == gridBytes;
    state.counters["MB"] = double(gridBytes) / (1 << 20);
}

} // namespace

BENCHMARK(installPackageVsZipfile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
