#include "HeadlessApplication.h"
#include "XorShift.h"
#include "ui/RRubberShapePainter.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// Rubber shapes on a 3840 x 2160 canvas picture, one step of a mouse move each: erasing the shape
// shown and drawing it anew at the next mouse position. The box is the zoom tools' rectangle with
// its eight handles (3-pixel pen, as on canvases wider than 1920); the polylines have 5,000 vertices
// over the whole picture, the last one following the mouse, with the point tools' vertex marks.
namespace {

constexpr int width = 3840;
constexpr int height = 2160;

struct Picture
{
    Picture() : pixmap((headlessApplication(), width), height)
    {
        pixmap.fill(QColor(200, 220, 240));
        painter = std::make_unique<QPainter>(&pixmap);
        painter->setPen(QPen(QColor(200, 0, 0)));
        painter->setBrush(QColor(200, 0, 0, 90));
    }
    QPixmap pixmap;
    std::unique_ptr<QPainter> painter;
};

QPolygon walk(int n)
{
    benchpeer::XorShift random;
    QPolygon polygon;
    QPoint p(width / 2, height / 2);
    for (int i = 0; i < n; ++i) {
        const int dx = int(random() * 201) - 100;
        const int dy = int(random() * 201) - 100;
        p += QPoint(dx, dy);
        p = QPoint(std::clamp(p.x(), 0, width - 1), std::clamp(p.y(), 0, height - 1));
        polygon << p;
    }
    return polygon;
}

void boxDragStep(benchmark::State& state)
{
    Picture picture;
    RRubberShapePainter rubber(&picture.pixmap, picture.painter.get());
    int i = 0;
    for (auto _ : state) {
        const int x = 3000 + (i % 400);
        const int y = 1800 - (i % 300);
        rubber.drawBox(200, 150, x, y, 3, Qt::red, 3);
        ++i;
    }
}

// The last vertex follows the mouse: only the end is saved and drawn anew.
void polyline5000MoveStep(benchmark::State& state)
{
    Picture picture;
    RRubberShapePainter rubber(&picture.pixmap, picture.painter.get());
    QPolygon polygon = walk(5000);
    rubber.drawPolyline(&polygon, 5);
    int i = 0;
    for (auto _ : state) {
        polygon.last() = QPoint(1000 + (i % 800), 600 + (i % 500));
        rubber.drawPolyline(&polygon, 5);
        ++i;
    }
}

// A vertex fixed at every step, as clicks add them.
void polyline5000GrowStep(benchmark::State& state)
{
    Picture picture;
    RRubberShapePainter rubber(&picture.pixmap, picture.painter.get());
    const QPolygon all = walk(5000 + 600);
    QPolygon polygon = all.mid(0, 5000);
    rubber.drawPolyline(&polygon, 5);
    int next = 5000;
    for (auto _ : state) {
        polygon << all.at(next++);
        rubber.drawPolyline(&polygon, 5);
    }
}

// The whole shape saved and drawn at every step, as a first drawing is.
void polyline5000WholeStep(benchmark::State& state)
{
    Picture picture;
    RRubberShapePainter rubber(&picture.pixmap, picture.painter.get());
    const QPolygon polygon = walk(5000);
    for (auto _ : state) {
        rubber.erase();
        rubber.drawPolyline(&polygon, 5);
    }
}

// The point getter's closed, filled polygon of 5,000 vertices: its bounding rectangle is saved.
void polygon5000MoveStep(benchmark::State& state)
{
    Picture picture;
    RRubberShapePainter rubber(&picture.pixmap, picture.painter.get());
    QPolygon polygon = walk(5000);
    int i = 0;
    for (auto _ : state) {
        polygon.last() = QPoint(1000 + (i % 800), 600 + (i % 500));
        rubber.drawPolygon(&polygon, true, 5);
        ++i;
    }
}

// The point getter's open polygon of 5,000 vertices: kept part by part like the polyline.
void openPolygon5000MoveStep(benchmark::State& state)
{
    Picture picture;
    RRubberShapePainter rubber(&picture.pixmap, picture.painter.get());
    QPolygon polygon = walk(5000);
    rubber.drawPolygon(&polygon, false, 5);
    int i = 0;
    for (auto _ : state) {
        polygon.last() = QPoint(1000 + (i % 800), 600 + (i % 500));
        rubber.drawPolygon(&polygon, false, 5);
        ++i;
    }
}

} // namespace

BENCHMARK(boxDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(polyline5000MoveStep)->Unit(benchmark::kMillisecond);
BENCHMARK(polyline5000GrowStep)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(polyline5000WholeStep)->Unit(benchmark::kMillisecond);
BENCHMARK(polygon5000MoveStep)->Unit(benchmark::kMillisecond);
BENCHMARK(openPolygon5000MoveStep)->Unit(benchmark::kMillisecond);
