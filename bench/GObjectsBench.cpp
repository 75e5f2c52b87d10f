/*
 * Measures the two halves of rebuilding a view on a window with a fixed 2,000 x 1,500 canvas. One
 * benchmark cuts a sine-shaped polyline into pieces of a patterned pixmap; the other captures a
 * thousand small objects once, then repeatedly paints them onto a second pixmap. Both create the
 * headless application before the Scene, because Qt needs a GUI application before a QPixmap can
 * be made.
 */
#include "HeadlessApplication.h"
#include "drawing/RPixmap.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Capture of a polyline into one piece per segment, and painting of captured objects back onto a
// canvas of 2,000 x 1,500 pixels, the two steps by which a view is rebuilt from its pieces.
namespace {

constexpr int canvasWidth = 2000;
constexpr int canvasHeight = 1500;
constexpr int polylinePoints = 1500;
constexpr int objectCount = 1000;

// An object that keeps one 40 x 30 pixel piece and its pick polygon.
class Patch : public RGObject
{
public:
    Patch(RWindow* owner, const QRect& rect) : RGObject(owner, otSymbol, true, false, false), rect(rect) { }
    // Calls erase() before storing the new piece and polygon. The closed QPolygon repeats its
    // first corner, so it has five points.
    void capture(QPixmap* pixmap, RWindow*) override
    {
        erase();
        boundingRect = rect;
        pieces.append(RPixmap(pixmap, rect));
        pickPolygons.append(QPolygon(rect, true));
    }
    RGObject* createClone(RWindow* window) override { return new Patch(window, rect); }
    RGObject* createCopy(RWindow*) override { return nullptr; }
    void save(FILE*, RWindow*) override { }
    bool translate(int, int, RWindow*) override { return false; }
    // Draws nothing and reports success: these objects show up only through the piece taken by
    // capture().
    QEL::Status draw(QPainter*, RPostscript*, RWindow*) override { return QEL::NoErr; }

    QRect rect;
};

struct Scene
{
    // The window gets a static image as its device, which outlives every Scene; the pixmap that
    // pieces are cut from is separate.
    Scene() : window(nullptr, 0, 10, 25, 1, 0, 5, 18, 1, &device()), pixmap(canvasWidth, canvasHeight)
    {
        QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32);
        // The colours change from pixel to pixel, so pieces are not cut from a uniform area.
        for (int y = 0; y < canvasHeight; ++y) {
            for (int x = 0; x < canvasWidth; ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        }
        pixmap = QPixmap::fromImage(image);
    }
    static QImage& device()
    {
        static QImage image(canvasWidth, canvasHeight, QImage::Format_ARGB32);
        return image;
    }

    RWindow window;
    QPixmap pixmap;
};

void capturePolyline(benchmark::State& state)
{
    headlessApplication();
    Scene scene;
    std::vector<double> x(polylinePoints);
    std::vector<double> y(polylinePoints);
    // x runs from 0 to exactly 10 and y stays within 0.1 to 4.9.
    for (int i = 0; i < polylinePoints; ++i) {
        x[i] = i * 10.0 / (polylinePoints - 1);
        y[i] = 2.5 + 2.4 * std::sin(i * 0.05);
    }
    QList<RPixmap> pieces;
    for (auto _ : state) {
        pieces.clear();
        benchmark::DoNotOptimize(
            scene.window.appendPixmaps(x.data(), y.data(), polylinePoints, &scene.pixmap, pieces, 6));
    }
    // A polyline of 1,500 points has 1,499 segments; the list is cleared in each iteration, so
    // this checks the last one.
    if (pieces.size() != polylinePoints - 1)
        state.SkipWithError("wrong number of pieces");
    state.SetItemsProcessed(state.iterations() * (polylinePoints - 1));
}

void paintCapturedObjects(benchmark::State& state)
{
    headlessApplication();
    Scene scene;
    for (int i = 0; i < objectCount; ++i) {
        // The remainders keep each rectangle on the canvas: object 100 starts at 3700 % 1960 =
        // 1740 and 5300 % 1470 = 890.
        const QRect rect((i * 37) % (canvasWidth - 40), (i * 53) % (canvasHeight - 30), 40, 30);
        scene.window.gObjList.append(new Patch(&scene.window, rect));
    }
    // Done once before the loop, so only painting is timed.
    scene.window.captureGObjects(&scene.pixmap);
    QPixmap canvas(canvasWidth, canvasHeight);
    canvas.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&canvas);
        scene.window.paintGObjects(&painter, true, &scene.pixmap, &scene.window);
    }
    state.SetItemsProcessed(state.iterations() * objectCount);
}

} // namespace

BENCHMARK(capturePolyline)->Unit(benchmark::kMicrosecond);
BENCHMARK(paintCapturedObjects)->Unit(benchmark::kMicrosecond);
