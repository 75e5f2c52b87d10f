#include "drawing/RAaSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "drawing/SymbolStamps.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Screen primitives are handed to the painter in runs of this many.
constexpr int runLength = 4096;
// PostScript symbol procedures take 1.14 times the size.
constexpr double psSymbolScale = 1.14;

bool isMissing(double x, double y)
{
    return x == QEL::missDOUBLE || y == QEL::missDOUBLE;
}

// A symbol extent in pixels, truncated; sizes beyond any canvas stay bounded.
int extent(double pixels)
{
    return static_cast<int>(std::clamp(pixels, 0.0, 1e5));
}

int atLeastOne(double pixels)
{
    return std::max(1, extent(pixels));
}

// Gathers primitives and hands them to the painter in runs.
template<typename T, typename Draw> class Run
{
public:
    Run(int n, Draw draw) : draw(draw) { items.reserve(std::min(n, runLength)); }
    ~Run() { flush(); }
    void add(const T& item)
    {
        items.push_back(item);
        if (int(items.size()) == runLength)
            flush();
    }
    void flush()
    {
        if (!items.empty())
            draw(items.data(), int(items.size()));
        items.clear();
    }

private:
    std::vector<T> items;
    Draw draw;
};

template<typename T, typename Draw> Run<T, Draw> makeRun(int n, Draw draw)
{
    return Run<T, Draw>(n, draw);
}

// Many small symbols are drawn as stamps: the pixels one drawing of the symbol sets, relative to its
// centre pixel, set again at every centre. Rasterising each outline anew costs about 2 us a symbol;
// setting a dozen pixels costs a fraction of that. Only shapes painted in one opaque colour without
// antialiasing qualify: each of their pixels is then either that colour or untouched, the same at
// every whole-pixel position, and clipping decides per pixel for points as for outlines.
constexpr int stampMinimum = 64;
// Half the side of the scratch image a stamp is taken from; larger symbols are drawn as they are.
constexpr int stampReach = 24;
constexpr int cachedStamps = 16;

// What the pixels of a symbol depend on.
struct StampKey
{
    StampKey(int type, double size, double line, double fill, int width, int style)
        : type(type), size(size), line(line), fill(fill), width(width), style(style)
    {
    }

    int type = -1;
    double size = 0;
    double line = -1;
    double fill = -1;
    int width = 0;
    int style = 0;
    double pixelsPerCm = 0;
    QPen pen;
    QBrush brush;
    QPainter::RenderHints hints;

    bool operator==(const StampKey& o) const
    {
        return type == o.type && size == o.size && line == o.line && fill == o.fill && width == o.width
               && style == o.style && pixelsPerCm == o.pixelsPerCm && hints == o.hints && pen == o.pen
               && brush == o.brush;
    }
};

struct Stamp
{
    StampKey key;
    // false when the shape cannot be stamped.
    bool usable = false;
    std::vector<QPoint> offsets;
    // The same pixels as rectangles: runs along the rows, runs of equal rows joined.
    std::vector<QRect> rects;
};

// The fewest rectangles that are the same pixels row run by row run: the raster engine fills a rectangle
// in about the time it sets one point.
std::vector<QRect> rectsOf(std::vector<QPoint> offsets)
{
    std::sort(offsets.begin(), offsets.end(),
              [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<QRect> runs;
    for (const QPoint& p : offsets) {
        if (!runs.empty() && runs.back().top() == p.y() && runs.back().right() + 1 == p.x())
            runs.back().setRight(p.x());
        else
            runs.emplace_back(p, QSize(1, 1));
    }
    // A run below one of the same columns in the row above lengthens it.
    std::vector<QRect> rects;
    for (const QRect& run : runs) {
        auto above = std::find_if(rects.begin(), rects.end(), [&run](const QRect& r) {
            return r.bottom() + 1 == run.top() && r.left() == run.left() && r.right() == run.right();
        });
        if (above != rects.end())
            above->setBottom(run.bottom());
        else
            rects.push_back(run);
    }
    return rects;
}

// The one colour of what a shape paints with this pen and brush; invalid when there is more than one,
// a pattern or a translucent colour.
QColor singleColor(const QPen& pen, const QBrush& brush, bool filled)
{
    QColor color;
    if (pen.style() != Qt::NoPen) {
        if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern)
            return QColor();
        color = pen.color();
    }
    if (filled && brush.style() != Qt::NoBrush) {
        if (brush.style() != Qt::SolidPattern || (color.isValid() && brush.color() != color))
            return QColor();
        color = brush.color();
    }
    return color.isValid() && color.alpha() == 255 ? color : QColor();
}

// Paints the shape once at a known centre pixel of a scratch image and keeps the pixels it set.
template<typename Shape> void takeStamp(Stamp& stamp, const RWindow& window, Shape shape)
{
    constexpr int side = 2 * stampReach + 1;
    double x = 0;
    double y = 0;
    window.projectedFromPixel(stampReach + 0.5, stampReach + 0.5, x, y);
    if (window.pixelPoint(x, y) != QPoint(stampReach, stampReach))
        return;
    QImage scratch(side, side, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setRenderHints(stamp.key.hints);
    shape(&painter, &x, &y, 1);
    painter.end();
    for (int row = 0; row < side; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(row));
        for (int column = 0; column < side; ++column) {
            const int alpha = qAlpha(line[column]);
            if (alpha == 0)
                continue;
            // Blended edges, or a symbol reaching the scratch border.
            if (alpha != 255 || row == 0 || column == 0 || row == side - 1 || column == side - 1) {
                stamp.offsets.clear();
                return;
            }
            stamp.offsets.emplace_back(column - stampReach, row - stampReach);
        }
    }
    stamp.rects = rectsOf(stamp.offsets);
    stamp.usable = true;
}

QPoint placed(const QPoint& offset, const QPoint& centre)
{
    return centre + offset;
}

QRect placed(const QRect& rect, const QPoint& centre)
{
    return rect.translated(centre);
}

// Hands the stamp's points or rectangles, placed at every centre, to draw in runs.
template<typename T, typename Draw>
void stampAll(const RWindow& window, const double* x, const double* y, int n, const std::vector<T>& stamp, Draw draw)
{
    auto run = makeRun<T>(n * int(stamp.size()), draw);
    for (int i = 0; i < n; ++i) {
        if (isMissing(x[i], y[i]))
            continue;
        const QPoint c = window.pixelPoint(x[i], y[i]);
        for (const T& item : stamp)
            run.add(placed(item, c));
    }
}

// Draws the n symbols as stamps; false, with nothing drawn, when they are to be drawn as they are.
// shape(painter, x, y, n) draws n symbols; with n = 0 it only sets the painter's pen and brush.
// key holds the symbol's parameters; the pen, brush and hints are filled in here.
template<typename Shape>
bool drawStamped(QPainter* painter, const RWindow& window, const double* x, const double* y, int n, StampKey key,
                 bool filled, Shape shape)
{
    if (n < stampMinimum || !symbolstamps::paintsStamps(painter))
        return false;
    shape(painter, x, y, 0);
    key.pen = painter->pen();
    key.brush = filled ? painter->brush() : QBrush();
    key.hints = painter->renderHints();
    key.pixelsPerCm = window.xPixelsPerCm;
    const QColor color = singleColor(key.pen, key.brush, filled);
    if (!color.isValid())
        return false;

    thread_local std::vector<Stamp> stamps;
    thread_local size_t nextReplaced = 0;
    auto found = std::find_if(stamps.begin(), stamps.end(), [&](const Stamp& s) { return s.key == key; });
    if (found == stamps.end()) {
        Stamp stamp{key, false, {}};
        takeStamp(stamp, window, shape);
        if (stamps.size() < size_t(cachedStamps)) {
            stamps.push_back(std::move(stamp));
            found = stamps.end() - 1;
        } else {
            found = stamps.begin() + std::ptrdiff_t(nextReplaced);
            *found = std::move(stamp);
            nextReplaced = (nextReplaced + 1) % size_t(cachedStamps);
        }
    }
    if (!found->usable)
        return false;

    const std::vector<QPoint>& offsets = found->offsets;
    if (!offsets.empty()) {
        // Points need no antialiasing: each is a whole pixel.
        RAaSwitcher antialiasing(painter, false);
        painter->setPen(QPen(QBrush(color), 0));
        if (symbolstamps::paintsPointsAsRects(painter)) {
            const QBrush brush = painter->brush();
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            stampAll(window, x, y, n, found->rects,
                     [painter](const QRect* r, int count) { painter->drawRects(r, count); });
            painter->setBrush(brush);
        } else {
            stampAll(window, x, y, n, offsets,
                     [painter](const QPoint* p, int count) { painter->drawPoints(p, count); });
        }
        painter->setPen(key.pen);
    }
    return true;
}
} // namespace

bool symbolstamps::paintsPointsAsRects(QPainter* painter)
{
    if (!paintsStamps(painter))
        return false;
    const QPen pen = painter->pen();
    const QPainter::RenderHints hints = painter->renderHints();
    return pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern && pen.widthF() <= 1
           && !(hints & QPainter::Antialiasing) && !(hints & QPainter::Qt4CompatiblePainting);
}

bool symbolstamps::paintsStamps(QPainter* painter)
{
    // A shift by whole pixels (the border of an image export) moves every stamp's pixel alike.
    auto wholePixelShift = [](const QTransform& t) {
        return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy());
    };
    return painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster
           && painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver
           && wholePixelShift(painter->deviceTransform()) && wholePixelShift(painter->combinedTransform());
}

bool symbolstamps::takeStamp(const RWindow& window, QPainter::RenderHints hints,
                             const std::function<void(QPainter*, const double*, const double*, int)>& shape,
                             std::vector<QPoint>& offsets)
{
    Stamp stamp{StampKey(-1, 0, -1, -1, 0, 0), false, {}};
    stamp.key.hints = hints;
    ::takeStamp(stamp, window, shape);
    offsets = std::move(stamp.offsets);
    return stamp.usable;
}

void RWindow::drawSymbols(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n,
                          SymbolType type, double size, double line, LineWidth width, LineStyle style, double fill)
{
    if (type < 0 || size <= 0 || !x || !y)
        return;
    // The screen shapes in the order of the symbol codes: filled ones first, then line ones.
    using FilledShape = void (RWindow::*)(QPainter*, const double*, const double*, int, double, double, LineWidth,
                                          LineStyle, double) const;
    using LineShape = void (RWindow::*)(QPainter*, const double*, const double*, int, double, double, LineWidth,
                                        LineStyle) const;
    static const FilledShape filledShapes[] = {&RWindow::drawDots, &RWindow::drawSquares, &RWindow::drawDiamonds,
                                               &RWindow::drawTriangles, &RWindow::drawInvTriangles};
    static const LineShape lineShapes[] = {&RWindow::drawStars, &RWindow::drawCrosses, &RWindow::drawPluses};
    constexpr int filledCount = int(sizeof filledShapes / sizeof filledShapes[0]);
    const bool filled = type < filledCount;
    auto shape = [&](QPainter* p, const double* px, const double* py, int count) {
        if (filled)
            (this->*filledShapes[type])(p, px, py, count, size, line, width, style, fill);
        else
            (this->*lineShapes[type - filledCount])(p, px, py, count, size, line, width, style);
    };
    const StampKey key(type, size, line, fill, width, style);
    if (painter && type < sizeSymbols && !drawStamped(painter, *this, x, y, n, key, filled, shape))
        shape(painter, x, y, n);
    if (!ps)
        return;
    psBeginClipped(ps, "Symbols");
    const int code = std::min<int>(type, sizeSymbols - 1);
    // Everything after the position is the same for every point.
    const QByteArray tail = QByteArray::number(psSymbolScale * size, 'g', 6) + ' ' + SymbolI[code].psName;
    auto writePoints = [&] {
        for (int i = 0; i < n; ++i) {
            if (!isMissing(x[i], y[i]))
                ps->write("%d %d %s\n", psX(x[i]), psY(y[i]), tail.constData());
        }
    };
    if (code <= stInvertedTriangle && fill > -1) {
        ps->writeC("/fill? true def 0.01 smul setlinewidth\n");
        ps->setColor(colorScale.colorf(fill));
        writePoints();
    }
    if (line > -1 && width >= 0) {
        ps->writeC("/fill? false def\n");
        ps->setColor(colorScale.colorf(line));
        psSetLineWidth(ps, width);
        psSetLineStyle(ps, style);
        writePoints();
    }
    ps->objectEnd("Symbols", true);
}

void RWindow::drawDots(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                       LineWidth width, LineStyle style, double fill) const
{
    if (!painter || !x || !y || size <= 0)
        return;
    setBrushAndPen(painter, nullptr, fill, line, width, style);
    const int d = extent(0.08 * size * xPixelsPerCm);
    if (d > 3) {
        for (int i = 0; i < n; ++i) {
            if (!isMissing(x[i], y[i]))
                painter->drawEllipse(QRect(pixelX(x[i]) - d / 2, pixelY(y[i]) - d / 2, d, d));
        }
    } else if (d >= 2) {
        auto rects = makeRun<QRect>(n, [painter](const QRect* r, int count) { painter->drawRects(r, count); });
        for (int i = 0; i < n; ++i) {
            if (!isMissing(x[i], y[i]))
                rects.add(QRect(pixelX(x[i]) - d / 2, pixelY(y[i]) - d / 2, d, d));
        }
    } else if (symbolstamps::paintsPointsAsRects(painter)) {
        const QPen pen = painter->pen();
        const QBrush brush = painter->brush();
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen.brush());
        {
            auto rects = makeRun<QRect>(n, [painter](const QRect* r, int count) { painter->drawRects(r, count); });
            for (int i = 0; i < n; ++i) {
                if (!isMissing(x[i], y[i]))
                    rects.add(QRect(pixelPoint(x[i], y[i]), QSize(1, 1)));
            }
        }
        painter->setBrush(brush);
        painter->setPen(pen);
    } else {
        auto points = makeRun<QPoint>(n, [painter](const QPoint* p, int count) { painter->drawPoints(p, count); });
        for (int i = 0; i < n; ++i) {
            if (!isMissing(x[i], y[i]))
                points.add(pixelPoint(x[i], y[i]));
        }
    }
}

namespace {
// Closed outlines about each point, from corner offsets in pixels.
template<int Corners>
void drawOutlines(QPainter* painter, const RWindow& window, const double* x, const double* y, int n,
                  const QPoint (&corners)[Corners])
{
    QPoint outline[Corners];
    for (int i = 0; i < n; ++i) {
        if (isMissing(x[i], y[i]))
            continue;
        const QPoint c = window.pixelPoint(x[i], y[i]);
        for (int k = 0; k < Corners; ++k)
            outline[k] = c + corners[k];
        painter->drawPolygon(outline, Corners, Qt::OddEvenFill);
    }
}

// Triangles with the apex up (up = 1, screen y grows downwards) or down (up = -1).
void drawTriangleOutlines(QPainter* painter, const RWindow& window, const double* x, const double* y, int n,
                          double size, int up)
{
    const double pixelsPerCm = window.xPixelsPerCm;
    const int b = atLeastOne(0.05 * size * pixelsPerCm);
    const int d = up * atLeastOne(0.04 * size * pixelsPerCm);
    const int a = up * atLeastOne(0.06 * size * pixelsPerCm);
    drawOutlines<4>(painter, window, x, y, n, {{-b, d}, {b, d}, {0, -a}, {-b, d}});
}

// Rays from each point to the given offsets in pixels.
template<int Rays>
void drawRays(QPainter* painter, const RWindow& window, const double* x, const double* y, int n,
              const QPoint (&ends)[Rays])
{
    auto lines = makeRun<QLine>(n * Rays, [painter](const QLine* l, int count) { painter->drawLines(l, count); });
    for (int i = 0; i < n; ++i) {
        if (isMissing(x[i], y[i]))
            continue;
        const QPoint c = window.pixelPoint(x[i], y[i]);
        for (const QPoint& end : ends)
            lines.add(QLine(c, c + end));
    }
}
} // namespace

void RWindow::drawSquares(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                          LineWidth width, LineStyle style, double fill) const
{
    if (!painter || !x || !y || size <= 0)
        return;
    RAaSwitcher antialiasing(painter, false);
    setBrushAndPen(painter, nullptr, fill, line, width, style);
    const int h = atLeastOne(0.038 * size * xPixelsPerCm);
    drawOutlines<5>(painter, *this, x, y, n, {{-h, h}, {h, h}, {h, -h}, {-h, -h}, {-h, h}});
}

void RWindow::drawDiamonds(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                           LineWidth width, LineStyle style, double fill) const
{
    if (!painter || !x || !y || size <= 0)
        return;
    setBrushAndPen(painter, nullptr, fill, line, width, style);
    const int w = atLeastOne(0.045 * size * xPixelsPerCm);
    // May be flat: the height has no minimum.
    const int v = extent(0.052 * size * xPixelsPerCm);
    drawOutlines<5>(painter, *this, x, y, n, {{0, v}, {w, 0}, {0, -v}, {-w, 0}, {0, v}});
}

void RWindow::drawTriangles(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                            LineWidth width, LineStyle style, double fill) const
{
    if (!painter || !x || !y || size <= 0)
        return;
    setBrushAndPen(painter, nullptr, fill, line, width, style);
    drawTriangleOutlines(painter, *this, x, y, n, size, 1);
}

void RWindow::drawInvTriangles(QPainter* painter, const double* x, const double* y, int n, double size,
                               double line, LineWidth width, LineStyle style, double fill) const
{
    if (!painter || !x || !y || size <= 0)
        return;
    setBrushAndPen(painter, nullptr, fill, line, width, style);
    drawTriangleOutlines(painter, *this, x, y, n, size, -1);
}

namespace {
// The pen of the line shapes; false (nothing to draw) for a negative line colour.
bool setLineShapePen(QPainter* painter, const RWindow& window, double line, LineWidth width, LineStyle style)
{
    if (line <= -1)
        return false;
    painter->setPen(QPen(QBrush(window.colorScale.colorf(line)), window.pixelLineWidth(width),
                         RWindow::qtPenStyle(style), Qt::SquareCap, Qt::BevelJoin));
    return true;
}
} // namespace

void RWindow::drawStars(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                        LineWidth width, LineStyle style) const
{
    if (!painter || !x || !y || size <= 0 || !setLineShapePen(painter, *this, line, width, style))
        return;
    const int a = atLeastOne(0.05 * size * xPixelsPerCm);
    const int d = atLeastOne(0.038 * size * xPixelsPerCm);
    drawRays<8>(painter, *this, x, y, n, {{a, 0}, {-a, 0}, {0, a}, {0, -a}, {d, d}, {-d, -d}, {d, -d}, {-d, d}});
}

void RWindow::drawCrosses(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                          LineWidth width, LineStyle style) const
{
    if (!painter || !x || !y || size <= 0 || !setLineShapePen(painter, *this, line, width, style))
        return;
    const int d = atLeastOne(0.04 * size * xPixelsPerCm);
    drawRays<4>(painter, *this, x, y, n, {{d, d}, {-d, -d}, {d, -d}, {-d, d}});
}

void RWindow::drawPluses(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                         LineWidth width, LineStyle style) const
{
    if (!painter || !x || !y || size <= 0)
        return;
    RAaSwitcher antialiasing(painter, false);
    if (!setLineShapePen(painter, *this, line, width, style))
        return;
    const int a = atLeastOne(0.05 * size * xPixelsPerCm);
    drawRays<4>(painter, *this, x, y, n, {{a, 0}, {-a, 0}, {0, a}, {0, -a}});
}

void RWindow::drawCurve(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n, double missing,
                        SymbolType type, double symbolSize, double symbolFill, double line, LineWidth width,
                        LineStyle style)
{
    if (!x || !y)
        n = 0;
    auto isSelected = [&](int i) { return x[i] != missing && y[i] != missing; };
    if (ps)
        psBeginClipped(ps, "Curve");
    if (n > 1 && line > -1 && width >= 0) {
        if (ps) {
            psSetLineWidth(ps, width);
            psSetLineStyle(ps, style);
            ps->setColor(colorScale.colorf(line));
            ps->writeC("np\n");
            bool first = true;
            for (int i = 0; i < n; ++i) {
                if (!isSelected(i))
                    continue;
                ps->write(first ? "%d %d M\n" : "%d %d L\n", psX(x[i]), psY(y[i]));
                first = false;
            }
            ps->writeC("stroke\n");
        }
        if (painter) {
            // Missing points are bridged: the curve stays one line.
            QPolygon pixels;
            pixels.reserve(n);
            for (int i = 0; i < n; ++i) {
                if (isSelected(i))
                    pixels << pixelPoint(x[i], y[i]);
            }
            if (pixels.size() >= 2) {
                setPen(painter, nullptr, line, width, style);
                painter->drawPolyline(pixels);
            }
        }
    }
    if (type >= 0 && type < sizeSymbols && symbolSize > 0) {
        const LineWidth thinner = width >= 1 ? LineWidth(width - 1) : width;
        drawSymbols(painter, ps, x, y, n, type, symbolSize, line, thinner, lsSolid, symbolFill);
    }
    if (ps)
        ps->objectEnd("Curve", true);
}

void RWindow::drawErrorBars(QPainter* painter, RPostscript*, int n, const double* x, const double* y,
                            const float* xError, const float* yError, double color, LineWidth width,
                            LineStyle style) const
{
    if (!x || !y || n < 2 || !painter || (!xError && !yError))
        return;
    setPen(painter, nullptr, color, width, style);
    auto lines = makeRun<QLine>(2 * n, [painter](const QLine* l, int count) { painter->drawLines(l, count); });
    for (int i = 0; i < n; ++i) {
        if (isMissing(x[i], y[i]))
            continue;
        if (xError && xError[i] != QEL::missFLOAT) {
            const double e = xError[i];
            lines.add(QLine(pixelPoint(x[i] - e, y[i]), pixelPoint(x[i] + e, y[i])));
        }
        if (yError && yError[i] != QEL::missFLOAT) {
            const double e = yError[i];
            lines.add(QLine(pixelPoint(x[i], y[i] - e), pixelPoint(x[i], y[i] + e)));
        }
    }
}
