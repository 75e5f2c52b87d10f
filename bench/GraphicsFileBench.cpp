#include "HeadlessApplication.h"
#include "drawing/RWindow.h"
#include "gobjects/RGraphicsFile.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

// A shape file made through GDAL from the installed coastline "World.cdt" (every segment a line string, or
// the closed segments as polygons, in WGS84) drawn by an RGraphicsFile on a 1188 x 840 pixel image, on the
// global plain map and on a 10 x 10 degree domain. Every draw opens the file and streams all features;
// "first_ms" is the very first draw of the run, before the system keeps the file in its cache.
namespace {

constexpr int width = 1188;
constexpr int height = 840;

struct SourceCloser
{
    void operator()(GDALDataset* source) const { GDALClose(source); }
};

// The segments of the installed coastline as a shape file of the kind; the number of features.
int writeShoreline(const QString& path, bool polygons)
{
    const QByteArray installed = QFile::encodeName(QStringLiteral(QUELARA_INSTALL_DIR "/coast/GlobHR/World.cdt"));
    FILE* cdt = std::fopen(installed.constData(), "rb");
    if (!cdt)
        return 0;
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    std::unique_ptr<GDALDataset, SourceCloser> source(
        driver->Create(QFile::encodeName(path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    OGRLayer* layer = source->CreateLayer("World", &wgs84, polygons ? wkbPolygon : wkbLineString, nullptr);
    std::vector<FPoint> points(RWindow::maxPathPoints);
    int n = 0, m = 0, features = 0;
    while (RWindow::readCDTSegment(cdt, points.data(), &n, &m) == 1) {
        const bool closed = n > 3 && points[0].x == points[n - 1].x && points[0].y == points[n - 1].y;
        if (polygons && !closed)
            continue;
        auto* line = polygons ? new OGRLinearRing : new OGRLineString;
        line->setNumPoints(n, FALSE);
        for (int i = 0; i < n; ++i)
            line->setPoint(i, points[i].x, points[i].y);
        OGRGeometry* geometry = line;
        if (polygons) {
            auto* polygon = new OGRPolygon;
            polygon->addRingDirectly(static_cast<OGRLinearRing*>(line));
            geometry = polygon;
        }
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetGeometryDirectly(geometry);
        if (layer->CreateFeature(&feature) == OGRERR_NONE)
            ++features;
    }
    std::fclose(cdt);
    return features;
}

void drawShoreline(benchmark::State& state, bool polygons, double west, double east, double south, double north)
{
    headlessApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath("World.shp");
    const int features = writeShoreline(path, polygons);
    if (features == 0) {
        state.SkipWithError("the installed coastline cannot be read");
        return;
    }
    RGeographicMap map(west, east, south, north);
    QImage image(width, height, QImage::Format_ARGB32);
    RWindow window(nullptr, &map, 28, 1, 18, 1, &image);
    RGraphicsFile file(&window, nullptr, path, false, stDot, 1, polygons ? 5 : -1, 1, lwThin, lsSolid, 1, lwThin,
                       lsSolid, false, true, false);
    auto draw = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        file.draw(&painter, nullptr, &window);
    };
    const auto start = std::chrono::steady_clock::now();
    draw();
    const double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        draw();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["first_ms"] = first;
    state.counters["features"] = features;
}

} // namespace

BENCHMARK_CAPTURE(drawShoreline, lines_global, false, -180, 180, -90, 90)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawShoreline, lines_10x10, false, -2, 8, 50, 60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawShoreline, polygons_global, true, -180, 180, -90, 90)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawShoreline, polygons_10x10, true, -2, 8, 50, 60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
