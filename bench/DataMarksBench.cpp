#include "HeadlessApplication.h"
#include "DrawingBench.h"
#include "PythonPeer.h"
#include "XorShift.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// Data marks as a data window draws them: 5,000,000 marks of one colour and 1,000,000 marks coloured
// by value into a 2,000 x 1,500 pixel image, and 1,000,000 marks into a PostScript document, each
// alternated run by run with matplotlib drawing the same points (Debian's python3-matplotlib: Agg
// scatter with one-pixel markers, and its PostScript backend; bench/DataMarksPeer.py).
namespace {

constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1500;
constexpr int fixedCount = 5000000;
constexpr int valueCount = 1000000;
// Below one pixel at the canvas's 67 pixels per cm: every mark is a single pixel, as the peer's.
constexpr double markSize = 0.15;
constexpr double blue = 3;

struct Points
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> values;
    std::vector<unsigned char> flags;
};

// Uniform over the unit square, values over 0..10, from a fixed sequence.
const Points& points(int count)
{
    static Points p;
    if (int(p.x.size()) != count) {
        p.x.resize(count);
        p.y.resize(count);
        p.values.resize(count);
        p.flags.assign(count, 0);
        benchpeer::XorShift next;
        for (int i = 0; i < count; ++i) {
            p.x[i] = next();
            p.y[i] = next();
            p.values[i] = 10 * next();
        }
    }
    return p;
}

QByteArray peerInput(const Points& p)
{
    QByteArray bytes;
    benchpeer::append(bytes, p.x);
    benchpeer::append(bytes, p.y);
    benchpeer::append(bytes, p.values);
    return bytes;
}

// The unit square over the whole canvas: A4's long side across its 2,000 pixels.
constexpr double pageWidth = 29.7;
constexpr double pageHeight = pageWidth * canvasHeight / canvasWidth;

struct Scene
{
    Scene()
        : image(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied),
          window(nullptr, 0, 1, pageWidth, 0, 0, 1, pageHeight, 0, &image)
    {
    }
    QImage image;
    RWindow window;
};

void markImage(benchmark::State& state, int count, double colour, const char* mode)
{
    benchpeer::stayOnOneCore();
    headlessApplication();
    const Points& p = points(count);
    Scene scene;
    benchpeer::PythonPeer peer("DataMarksPeer.py", peerInput(p), {QString::number(count), QLatin1String(mode)});
    if (!peer.isReady()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    const bool ran = benchpeer::alternate(state, peer, "matplotlib", [&] {
        scene.image.fill(Qt::white);
        QPainter painter(&scene.image);
        scene.window.drawDataMarks(&painter, nullptr, count, p.x.data(), p.y.data(), p.values.data(), p.flags.data(),
                                   markSize, colour, -1, 0, false, nullptr, false);
    });
    if (!ran)
        return;
    state.counters["quelara_pixels"] = colouredPixels(scene.image);
    state.counters["matplotlib_pixels"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * count);
}

void fixedColourMarks(benchmark::State& state)
{
    markImage(state, fixedCount, blue, "agg-fixed");
}

void valueColouredMarks(benchmark::State& state)
{
    markImage(state, valueCount, -2, "agg-values");
}

void postscriptMarks(benchmark::State& state)
{
    benchpeer::stayOnOneCore();
    headlessApplication();
    const Points& p = points(valueCount);
    Scene scene;
    RPostscript::setPreamble(QStringLiteral(QUELARA_INSTALL_DIR "/include/ZEVuduz4.ps"));
    benchpeer::PythonPeer peer("DataMarksPeer.py", peerInput(p), {QString::number(valueCount), QStringLiteral("ps")});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.ps"));
    if (!peer.isReady() || !dir.isValid()) {
        state.SkipWithError("the matplotlib peer does not start");
        return;
    }
    QEL::Status status = QEL::NoErr;
    const bool ran = benchpeer::alternate(state, peer, "matplotlib", [&] {
        status = drawPostscriptPage(scene.window, path, canvasWidth, canvasHeight, [&](RPostscript& ps) {
            scene.window.drawDataMarks(nullptr, &ps, valueCount, p.x.data(), p.y.data(), p.values.data(),
                                       p.flags.data(), markSize, blue, -1, 0, false, nullptr, false);
        });
    });
    if (!ran)
        return;
    if (status != QEL::NoErr)
        state.SkipWithError("the document was not written");
    state.counters["quelara_bytes"] = QFileInfo(path).size();
    state.counters["matplotlib_bytes"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * valueCount);
}

} // namespace

BENCHMARK(fixedColourMarks)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(valueColouredMarks)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(postscriptMarks)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
