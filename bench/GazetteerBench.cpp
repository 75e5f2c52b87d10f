#include "../tests/ScriptedWindow.h"
#include "BenchCollections.h"
#include "HeadlessApplication.h"
#include "gobjects/RGazetteer.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// A gazetteer made of the published low-resolution shorelines and rivers (GSHHG, /work/shared/data/coast):
// one feature per shoreline polygon (10,621, typed by level) and per river (23,256),
// one point group each, 161,000 points in all, written by the benchmark into a user folder of its
// own. Loading parses every line into map-path pieces; the type list is read from the file and then
// from its ".types" cache; drawing and capturing runs on a 2,000 x 1,500 pixel station map, global
// and over a 10 x 10 degree domain; the pointer query scans the marks of the global drawing.
namespace {

const char* const levelNames[] = {"land", "lake", "island in lake", "pond"};

// Appends one feature per polygon of a GSHHG file and its meta file; false when they cannot be read.
bool appendFeatures(QTextStream& out, const QString& data, const QString& meta, const char* prefix, bool shore)
{
    QFile points(data);
    QFile index(meta);
    if (!points.open(QIODevice::ReadOnly) || !index.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = points.readAll();
    int number = 0;
    while (!index.atEnd()) {
        const QList<QByteArray> fields = index.readLine().simplified().split(' ');
        if (fields.size() < 7)
            continue;
        const int level = fields.at(0).toInt();
        const int n = fields.at(2).toInt();
        const qint64 offset = fields.at(5).toLongLong();
        if (n <= 0 || offset < 0 || offset + 8 * qint64(n) > bytes.size())
            return false;
        const QString type = shore ? QString::fromLatin1(levelNames[std::min(std::max(level, 1), 4) - 1])
                                   : QStringLiteral("river");
        out << prefix << ' ' << ++number << ';' << type << ';' << n;
        for (int k = 0; k < n; ++k) {
            float lonLat[2];
            std::memcpy(lonLat, bytes.constData() + offset + 8 * k, sizeof lonLat);
            out << ';' << lonLat[0] << ';' << lonLat[1];
        }
        out << '\n';
    }
    return true;
}

struct GazetteerFile
{
    GazetteerFile()
    {
        RMainWindowServices::install(&window);
        path = window.userDirectory() + "gazetteers/GSHHG.gzt";
        QDir().mkpath(window.userDirectory() + "gazetteers");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        QTextStream out(&file);
        out.setRealNumberPrecision(7);
        out << "GSHHG shorelines and rivers, low resolution\nName;Type;Count;Lon;Lat;...;Feature;\n(degrees)\n";
        const QString coast = QStringLiteral(QUELARA_SHARED_DATA_DIR "/coast/");
        ready = appendFeatures(out, coast + "gshhs_l.dat", coast + "gshhsmeta_l.dat", "Shore", true)
                && appendFeatures(out, coast + "rivers_l.dat", coast + "riversmeta_l.dat", "River", false);
    }
    ~GazetteerFile() { RMainWindowServices::install(nullptr); }

    ScriptedWindow window;
    QString path;
    bool ready = false;
};

GazetteerFile& gazetteerFile()
{
    return benchcoll::madeOnce<GazetteerFile>();
}

// A view whose station map shows the domain on a 2,000 x 1,500 pixel canvas, with the gazetteer.
struct GazetteerScene
{
    GazetteerScene(double west, double east, double south, double north)
        : pixmap(2000, 1500), view(&gazetteerFile().window, nullptr)
    {
        view.geoMap = new RGeographicMap(west, east, south, north, RMapLayerSeries(), false);
        map = new RMapWindow(&view, nullptr, nullptr, view.geoMap, 28, 0.5, 20, 0.5, &pixmap);
        view.setMapWin(map);
        gazetteer = new RGazetteer(map, gazetteerFile().path, stSquare, 6, 0.9, -1);
        view.gazetteer = gazetteer;
    }

    QPixmap pixmap;
    RView view;
    RMapWindow* map = nullptr;
    RGazetteer* gazetteer = nullptr;
};

bool prepared(benchmark::State& state)
{
    headlessApplication();
    if (!gazetteerFile().ready) {
        state.SkipWithError("the gazetteer cannot be written from the shared coastline data");
        return false;
    }
    return true;
}

void BM_GazetteerLoad(benchmark::State& state)
{
    if (!prepared(state))
        return;
    GazetteerScene scene(-180, 180, -90, 90);
    int features = 0;
    for (auto _ : state)
        features = scene.gazetteer->load(gazetteerFile().path);
    qint64 points = 0;
    for (const auto& item : scene.gazetteer->items)
        for (const QPolygonF& piece : item->polygons)
            points += piece.size();
    state.counters["features"] = features;
    state.counters["stored_points"] = double(points);
    state.counters["file_bytes"] = double(QFileInfo(gazetteerFile().path).size());
    state.SetItemsProcessed(state.iterations() * features);
}

void BM_GazetteerTypeList(benchmark::State& state)
{
    if (!prepared(state))
        return;
    const bool cached = state.range(0) != 0;
    const QString cache = gazetteerFile().path + ".types";
    QFile::remove(cache);
    int types = RGazetteer::typeList(gazetteerFile().path).size();
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            QFile::remove(cache);
            state.ResumeTiming();
        }
        types = RGazetteer::typeList(gazetteerFile().path).size();
    }
    state.counters["types"] = types;
}

void BM_GazetteerCapture(benchmark::State& state)
{
    if (!prepared(state))
        return;
    const double west = state.range(0) == 0 ? -180 : -10;
    GazetteerScene scene(west, state.range(0) == 0 ? 180 : 0, state.range(0) == 0 ? -90 : 50,
                         state.range(0) == 0 ? 90 : 60);
    for (auto _ : state)
        scene.gazetteer->capture(&scene.pixmap, scene.map);
    state.counters["marks"] = scene.gazetteer->markX.size();
    state.counters["features"] = scene.gazetteer->size();
}

void BM_GazetteerNearestItem(benchmark::State& state)
{
    if (!prepared(state))
        return;
    GazetteerScene scene(-180, 180, -90, 90);
    scene.gazetteer->capture(&scene.pixmap, scene.map);
    int found = -1;
    int k = 0;
    for (auto _ : state) {
        found = scene.gazetteer->nearestItem(QPoint(300 + (k * 37) % 1400, 200 + (k * 53) % 1000));
        ++k;
    }
    benchmark::DoNotOptimize(found);
    state.counters["marks"] = scene.gazetteer->markX.size();
}

} // namespace

BENCHMARK(BM_GazetteerLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GazetteerTypeList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GazetteerCapture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GazetteerNearestItem)->Unit(benchmark::kMicrosecond);
