/*
 * Draws large synthetic inputs through RWindow and reports times together with pixel or byte
 * counts, which show that something was really drawn. The two shading benchmarks take the same
 * cached grid, send it to a Python peer, and differ in the target handed to the drawing call: a
 * painter or a PostScript document. The two coastline benchmarks share one set of temporary files
 * and differ only in the file name they open. The headless application is set up before any window
 * or painter is made.
 */
#include "HeadlessApplication.h"
#include "DrawingBench.h"
#include "PythonPeer.h"
#include "XorShift.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

// A gridded field of 1,499 x 1,499 nodes shaded into a 2,000 x 1,500 pixel image and into a PostScript
// document, each alternated run by run with matplotlib's pcolormesh of the same grid (Debian's
// python3-matplotlib, bench/FieldsPeer.py); and a synthetic coastline of 3,000,000 points in 2,000
// closed segments drawn filled on a regional map, read segment by segment or through its index.
namespace {

constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1500;
constexpr int gridNodes = 1499;
constexpr double pageWidth = 29.7;
// Keeps the proportions of the canvas: 29.7 x 1500 / 2000 = 22.275.
constexpr double pageHeight = pageWidth * canvasHeight / canvasWidth;

// The values are stored with x varying fastest: node (i, j) is at i + j * n, where n is the length
// of x.
struct Grid
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> values;
};

// Smooth waves over the unit square with values in 0..1.
const Grid& grid()
{
    // Built on the first call and kept for the whole run, so later benchmarks do not pay for the
    // 2,247,001 sines and cosines again.
    static Grid g;
    if (g.x.empty()) {
        const int n = gridNodes;
        for (int i = 0; i < n; ++i) {
            // Nodes are cell centres, from about 0.00033 to 0.99967, half a cell inside the unit
            // square.
            g.x.push_back((i + 0.5) / n);
            g.y.push_back((i + 0.5) / n);
        }
        g.values.resize(size_t(n) * n);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i)
                g.values[size_t(i) + size_t(j) * n] = 0.5 + 0.25 * std::sin(9 * g.x[i]) + 0.25 * std::cos(7 * g.y[j]);
        }
    }
    return g;
}

// Sends cell edges where the grid holds centres: 1,499 cells need 1,500 edges, from 0 to 1. The
// same edges go out twice, for x and for y, as the grid is square; the values follow in their
// stored order.
QByteArray peerInput(const Grid& g)
{
    const int n = int(g.x.size());
    std::vector<double> edges(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        edges[size_t(i)] = double(i) / n;
    QByteArray bytes;
    benchpeer::append(bytes, edges);
    benchpeer::append(bytes, edges);
    benchpeer::append(bytes, g.values);
    return bytes;
}

// The image must stay declared before the window: members are initialised in that order, and the
// window is given the image's address. For the same reason a Scene should not be copied or moved.
struct Scene
{
    Scene()
        : image(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied),
          window(nullptr, 0, 1, pageWidth, 0, 0, 1, pageHeight, 0, &image)
    {
        // The scale runs from 0 to 1, the range of the grid's values.
        window.setColorScale(0, 1, -0.1, 0.1, QString());
    }
    QImage image;
    RWindow window;
};

void shadedImage(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    headlessApplication();
    // A copy, so nothing done to it while drawing can reach the cached grid that the other
    // benchmark uses.
    Grid g = grid();
    Scene scene;
    benchpeer::PythonPeer peer("FieldsPeer.py", peerInput(g), {QString::number(gridNodes), QStringLiteral("agg")});
    if (!peer.isReady()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    const bool ran = benchpeer::alternate(state, peer, "matplotlib", [&] {
        // Each run starts from white, so the pixel count taken at the end belongs to the last
        // drawing alone. The painter is local to the run and so has finished with the image before
        // the next fill or the count.
        scene.image.fill(Qt::white);
        QPainter painter(&scene.image);
        scene.window.drawShadedField(&painter, nullptr, g.x.data(), gridNodes, g.y.data(), gridNodes,
                                     g.values.data(), nullptr, 0, nullptr);
    });
    if (!ran)
        return;
    state.counters["quelara_pixels"] = colouredPixels(scene.image);
    state.counters["matplotlib_pixels"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * gridNodes * gridNodes);
}

void shadedPostscript(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    headlessApplication();
    Grid g = grid();
    Scene scene;
    // Set before the first page is written, as the runs below do not set it again.
    RPostscript::setPreamble(QStringLiteral(QUELARA_INSTALL_DIR "/include/ZEVuduz4.ps"));
    benchpeer::PythonPeer peer("FieldsPeer.py", peerInput(g), {QString::number(gridNodes), QStringLiteral("ps")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("field.ps"));
    if (!peer.isReady() || !dir.isValid()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    QEL::Status status = QEL::NoErr;
    const bool ran = benchpeer::alternate(state, peer, "matplotlib", [&] {
        status = drawPostscriptPage(scene.window, path, canvasWidth, canvasHeight, [&](RPostscript& ps) {
            // The same drawing call as in shadedImage, with the null painter and the document
            // swapped.
            scene.window.drawShadedField(nullptr, &ps, g.x.data(), gridNodes, g.y.data(), gridNodes, g.values.data(),
                                         nullptr, 0, nullptr);
        });
    });
    if (!ran)
        return;
    if (status != QEL::NoErr)
        state.SkipWithError("the document was not written");
    state.counters["quelara_bytes"] = QFileInfo(path).size();
    state.counters["matplotlib_bytes"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * gridNodes * gridNodes);
}

// 2,000 closed rings of 1,500 points scattered over the globe, with or without their index.
struct Coastline
{
    // Writes the rings once and copies the file under a second name. Only the copy has an index
    // with the same base name beside it, so the choice of path decides which way the data are
    // read.
    Coastline()
    {
        path = dir.filePath(QStringLiteral("Synthetic.cdt"));
        QFile cdt(path);
        QFile cdi(dir.filePath(QStringLiteral("Indexed.cdi")));
        if (!cdt.open(QIODevice::WriteOnly) || !cdi.open(QIODevice::WriteOnly))
            return;
        QDataStream out(&cdt);
        QDataStream index(&cdi);
        for (QDataStream* s : {&out, &index}) {
            // QDataStream defaults to big-endian and writes a float as an 8-byte double; both
            // settings are needed for 4-byte little-endian numbers.
            s->setByteOrder(QDataStream::LittleEndian);
            s->setFloatingPointPrecision(QDataStream::SinglePrecision);
        }
        index << qint32(17);
        benchpeer::XorShift next;
        constexpr int rings = 2000;
        constexpr int points = 1500;
        for (int r = 0; r < rings; ++r) {
            const double lon = 360 * next();
            const double lat = -80 + 160 * next();
            const double radius = 0.5 + 2 * next();
            // The index entry holds the ring's bounding box and the offset of its record, so it
            // must be written before the ring moves the position on. A ring takes 8 + 1,500 x 8 =
            // 12,008 bytes, which puts the third one at 24,016; the whole file of about 24 MB fits
            // a 32-bit offset.
            index << float(lon - radius) << float(lat - radius) << float(lon + radius) << float(lat + radius)
                  << qint32(cdt.pos()) << qint32(0);
            out << qint32(points) << qint32(points);
            for (int k = 0; k < points; ++k) {
                // The remainder takes the last point, k = 1,499, back to angle 0, so it equals the
                // first exactly; the sine of a computed 2 pi would not be quite zero.
                const double a = 2 * M_PI * (k % (points - 1)) / (points - 1);
                out << float(lon + radius * std::cos(a)) << float(lat + radius * std::sin(a));
            }
        }
        // Closing flushes the buffered tail, without which the copy could be cut short.
        cdt.close();
        QFile::copy(path, dir.filePath(QStringLiteral("Indexed.cdt")));
    }
    QTemporaryDir dir;
    QString path;
};

void coastline(benchmark::State& state, bool indexed)
{
    headlessApplication();
    // Shared by both coastline benchmarks, and static so that the temporary folder lasts until the
    // program ends.
    static Coastline coast;
    QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    // The region covers 60 of 360 degrees of longitude and 40 of the 160 degrees of latitude used,
    // so about 1 ring in 24 has its centre inside, some 83 of the 2,000.
    RGeographicMap map(-20, 40, 20, 60);
    RWindow window(nullptr, &map, 25, 2, 18, 1, &image);
    const QString path = coast.dir.filePath(indexed ? QStringLiteral("Indexed.cdt") : QStringLiteral("Synthetic.cdt"));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        window.setBrush(&painter, nullptr, 7, true);
        // The clock starts after the fill and the brush, and stops after the painter has ended, so
        // painting still pending is counted.
        const auto start = std::chrono::steady_clock::now();
        window.drawCdt(&painter, nullptr, path, true);
        painter.end();
        state.SetIterationTime(benchpeer::secondsSince(start));
    }
    state.counters["pixels"] = colouredPixels(image);
}

void coastlineRead(benchmark::State& state)
{
    coastline(state, false);
}

void coastlineIndexed(benchmark::State& state)
{
    coastline(state, true);
}

} // namespace

BENCHMARK(shadedImage)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(shadedPostscript)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(coastlineRead)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(coastlineIndexed)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
