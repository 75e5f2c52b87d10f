#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

// The installed coastline "World.cdt" filled and stroked on a 1188 x 840 pixel image, on the global map and
// on a 10 x 10 degree domain, plain and Mollweide, with its ".cdi" index and without it (a copy of the file
// alone), alternated run by run with matplotlib (Debian's python3-matplotlib, Agg, bench/MapLayersPeer.py)
// drawing the same segments on a plain axis over the same domain (the peer never projects).
namespace {

constexpr int width = 1188;
constexpr int height = 840;

QString worldPath(bool indexed, QTemporaryDir& dir)
{
    const QString installed = QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/World.cdt");
    if (indexed)
        return installed;
    const QString copy = dir.filePath("World.cdt");
    QFile::copy(installed, copy);
    return copy;
}

void drawWorld(benchmark::State& state, RGeographicMap::MapType type, double west, double east, double south,
               double north, bool indexed)
{
    headlessApplication();
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    const QString path = worldPath(indexed, dir);
    benchpeer::PythonPeer peer("MapLayersPeer.py", QByteArray(),
                               {path, QString::number(west), QString::number(east), QString::number(south),
                                QString::number(north), QString::number(width), QString::number(height)});
    if (!peer.isReady()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    RGeographicMap map(west, east, south, north, RMapLayerSeries(), true, type);
    QImage image(width, height, QImage::Format_ARGB32);
    RWindow window(nullptr, &map, 28, 1, 18, 1, &image);
    const bool ran = benchpeer::alternate(state, peer, "matplotlib", [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(150, 150, 150));
        window.drawCdt(&painter, nullptr, path, true);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        window.drawCdt(&painter, nullptr, path, false);
    });
    if (ran)
        state.counters["matplotlib_segments"] = peer.result().toDouble();
}

} // namespace

BENCHMARK_CAPTURE(drawWorld, plain_global_indexed, RGeographicMap::DefaultProjection, -180, 180, -90, 90, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, plain_global_unindexed, RGeographicMap::DefaultProjection, -180, 180, -90, 90, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, plain_10x10_indexed, RGeographicMap::DefaultProjection, -2, 8, 50, 60, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, plain_10x10_unindexed, RGeographicMap::DefaultProjection, -2, 8, 50, 60, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, mollweide_global_indexed, RGeographicMap::Mollweide, -180, 180, -90, 90, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, mollweide_global_unindexed, RGeographicMap::Mollweide, -180, 180, -90, 90, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, mollweide_10x10_indexed, RGeographicMap::Mollweide, -2, 8, 50, 60, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawWorld, mollweide_10x10_unindexed, RGeographicMap::Mollweide, -2, 8, 50, 60, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
