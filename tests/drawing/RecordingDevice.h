/*
 * Lets a QPainter run against a device that keeps each drawing call as plain data. The painter
 * fetches the engine from the device, tells it about changed state through updateState(), and then
 * calls the draw functions, which turn their arguments into points and pass them to record().
 * There the current transformation is applied and the item is appended to the device's list. Items
 * stay in drawing order and are not cleared between painters.
 */
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextItem>
#include <QTransform>

#include <vector>

// What a painter was asked to draw, in device pixels after the painter's transformation, with
// the pen, brush and antialiasing in force at the time.
struct DrawnItem
{
    enum Kind { Points, Lines, Rects, Ellipse, Polygon, Polyline, Path, Text };
    Kind kind;
    // Points; two per line; four corners (left/top first, clockwise) per rectangle or ellipse box.
    QPolygonF geometry;
    QPen pen;
    QBrush brush;
    bool antialiased;
    QString text;
};

// A paint device that records the calls instead of rendering them, so that tests can check the
// geometry handed to Qt exactly. Text is measured at 96 dpi like an image.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(int width, int height) : recorder(this), w(width), h(height) { }
    ~RecordingDevice() override = default;

    // Qt declares this function const but wants a modifiable engine, hence the cast. The engine is
    // a member and lives as long as the device.
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&recorder); }

    std::vector<DrawnItem> items;

    // Returns copies in drawing order, so the result stays valid when more is drawn later.
    std::vector<DrawnItem> itemsOf(DrawnItem::Kind kind) const
    {
        std::vector<DrawnItem> found;
        for (const DrawnItem& item : items) {
            if (item.kind == kind)
                found.push_back(item);
        }
        return found;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return w;
        case PdmHeight:
            return h;
        case PdmWidthMM:
            // The same as w * 25.4 / 96 in integers: 960 pixels give 254 mm. It must agree with
            // the 96 dpi reported below.
            return w * 254 / 960;
        case PdmHeightMM:
            return h * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same factor to get the ratio as a floating point
            // number, so the result is 1.
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming all features makes Qt hand over primitives as they are, with the transformation
        // as state, instead of emulating them by other calls.
        explicit Engine(RecordingDevice* device) : QPaintEngine(QPaintEngine::AllFeatures), device(device) { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override
        {
            // Only the parts marked dirty are copied; the rest keeps its value from earlier calls.
            if (state.state() & DirtyPen)
                pen = state.pen();
            if (state.state() & DirtyBrush)
                brush = state.brush();
            if (state.state() & DirtyHints)
                antialiased = state.renderHints() & QPainter::Antialiasing;
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        // Pure virtual in Qt, so it has to exist; pixmaps leave no item.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawPoints(const QPointF* points, int count) override
        {
            record(DrawnItem::Points, QPolygonF(QVector<QPointF>(points, points + count)));
        }
        void drawPoints(const QPoint* points, int count) override
        {
            QPolygonF geometry;
            for (int i = 0; i < count; ++i)
                geometry << points[i];
            record(DrawnItem::Points, geometry);
        }
        void drawLines(const QLineF* lines, int count) override
        {
            QPolygonF geometry;
            for (int i = 0; i < count; ++i)
                geometry << lines[i].p1() << lines[i].p2();
            record(DrawnItem::Lines, geometry);
        }
        void drawLines(const QLine* lines, int count) override
        {
            QPolygonF geometry;
            for (int i = 0; i < count; ++i)
                geometry << lines[i].p1() << lines[i].p2();
            record(DrawnItem::Lines, geometry);
        }
        void drawRects(const QRectF* rects, int count) override
        {
            // One item per rectangle, while points and lines are recorded as one item for the
            // whole call.
            for (int i = 0; i < count; ++i)
                record(DrawnItem::Rects, corners(rects[i]));
        }
        void drawRects(const QRect* rects, int count) override
        {
            // Converting to QRectF keeps the width, so QRect(10, 10, 5, 5) has its right corners
            // at 15 and not at QRect::right(), which is 14.
            for (int i = 0; i < count; ++i)
                record(DrawnItem::Rects, corners(QRectF(rects[i])));
        }
        void drawEllipse(const QRectF& rect) override { record(DrawnItem::Ellipse, corners(rect)); }
        void drawEllipse(const QRect& rect) override { record(DrawnItem::Ellipse, corners(QRectF(rect))); }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
        {
            // The fill modes are not told apart; whatever is not a polyline becomes a Polygon.
            record(mode == PolylineMode ? DrawnItem::Polyline : DrawnItem::Polygon,
                   QPolygonF(QVector<QPointF>(points, points + count)));
        }
        void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
        {
            QPolygonF geometry;
            for (int i = 0; i < count; ++i)
                geometry << points[i];
            record(mode == PolylineMode ? DrawnItem::Polyline : DrawnItem::Polygon, geometry);
        }
        // Curves are flattened into line segments and subpaths joined into a single polygon, so
        // the original path elements cannot be recovered.
        void drawPath(const QPainterPath& path) override { record(DrawnItem::Path, path.toFillPolygon()); }
        void drawTextItem(const QPointF& position, const QTextItem& item) override
        {
            // Only the starting point on the baseline is kept, not the extent of the text.
            record(DrawnItem::Text, QPolygonF(QVector<QPointF>{position}), item.text());
        }

    private:
        static QPolygonF corners(const QRectF& r)
        {
            // Built by hand because QPolygonF(QRectF) would add the first corner again as a fifth
            // point.
            return QPolygonF(QVector<QPointF>{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
        }
        void record(DrawnItem::Kind kind, const QPolygonF& geometry, const QString& text = QString())
        {
            // The values must follow the order of the fields in DrawnItem. Only the geometry is
            // transformed: at a scale of 2 a point at (3, 4) is stored as (6, 8), while the pen
            // keeps the width it was set with.
            device->items.push_back({kind, transform.map(geometry), pen, brush, antialiased, text});
        }

        RecordingDevice* device;
        QPen pen;
        QBrush brush;
        bool antialiased = false;
        QTransform transform;
    };

    Engine recorder;
    int w;
    int h;
};
