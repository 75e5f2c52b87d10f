#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "drawing/SymbolStamps.h"
#include "maps/RGeographicMap.h"
#include "util/RProgress.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

const int RWindow::stdColor[16] = {4, 1, 3, 6, 8, 0, 12, 2, 9, 14, 5, 13, 10, 11, 7, 4};

namespace {
constexpr int progressInterval = 100000;
constexpr int markBatch = 1000000;
// PostScript dots take 1.15 times the size.
constexpr double psDotScale = 1.15;
// Degrees a map step takes to find the local east and north.
constexpr double mapStep = 0.1;

// Reports every progressInterval points of a long loop and tells when the user aborted.
class PointProgress
{
public:
    PointProgress(RProgress* progress, int n)
    {
        if (progress && n > progressInterval) {
            this->progress = progress;
            level = progress->pushLevel(RProgress::DrawingData, n / progressInterval, 1);
        }
    }
    ~PointProgress()
    {
        if (progress && level > 0)
            progress->deleteLevel(level);
    }
    PointProgress(const PointProgress&) = delete;
    PointProgress& operator=(const PointProgress&) = delete;

    // To be asked before point i.
    bool aborted(int i)
    {
        if (!progress || i % progressInterval != 0 || !progress->increment(false))
            return false;
        progress->deleteLevel(level);
        level = 0;
        progress = nullptr;
        return true;
    }

private:
    RProgress* progress = nullptr;
    int level = 0;
};

bool isMissing(double v)
{
    return v == QEL::missDOUBLE;
}

double valueAt(const double* values, int i)
{
    return values ? values[i] : QEL::missDOUBLE;
}

bool isSelected(const unsigned char* flags, int i, int mode)
{
    const unsigned char flag = flags ? flags[i] : 0;
    return mode == 0 ? flag == 0 : flag != 0;
}

// Fewer dots are drawn one by one.
constexpr int stampedDotsMinimum = 64;
constexpr qint64 maxOwnedPixels = qint64(1) << 25;

// Dots coloured by value, drawn one after another, each in its own opaque colour without outline and
// without antialiasing: every pixel ends in the colour of the last dot that covers it. That pixel colour
// is found first, and the pixels are then painted once, colour by colour, which spares a pen, a brush
// and a rasterised dot per point. Clipping decides per pixel for points as for the dots.
class DotsByValue
{
public:
    DotsByValue(QPainter* painter, const RWindow& window, double size) : painter(painter), window(window), size(size)
    {
    }

    // The stamp of the dot and the owner of every device pixel; false when the dots are to be drawn one
    // by one.
    bool prepare(int n, double firstColor)
    {
        if (n < stampedDotsMinimum || !painter->device() || !symbolstamps::paintsStamps(painter))
            return false;
        width = painter->device()->width();
        height = painter->device()->height();
        // An owner per pixel: beyond this a device is drawn on dot by dot rather than doubled in memory.
        if (width < 1 || height < 1 || qint64(width) * height > maxOwnedPixels)
            return false;
        // The pen and brush of a dot in its colour: one opaque colour is what a stamp needs.
        window.drawDots(painter, &dummy, &dummy, 0, size, -1, lwVeryThin, lsSolid, firstColor);
        if (painter->pen().color() != painter->brush().color() || !opaque(painter->brush().color()))
            return false;
        auto shape = [this, firstColor](QPainter* p, const double* x, const double* y, int count) {
            window.drawDots(p, x, y, count, size, -1, lwVeryThin, lsSolid, firstColor);
        };
        if (!symbolstamps::takeStamp(window, painter->renderHints(), shape, offsets))
            return false;
        owner.assign(size_t(width) * size_t(height), -1);
        return true;
    }

    // One dot more; false, with nothing done, when its colour is not opaque.
    bool add(double x, double y, double colorIndex)
    {
        if (isMissing(x) || isMissing(y))
            return true;
        const QRgb rgb = window.colorScale.colorf(colorIndex).rgba();
        if (qAlpha(rgb) != 255)
            return false;
        auto found = ids.find(rgb);
        if (found == ids.end()) {
            found = ids.emplace(rgb, int(colors.size())).first;
            colors.push_back(rgb);
        }
        const QPoint c = window.pixelPoint(x, y);
        for (const QPoint& offset : offsets) {
            const int px = c.x() + offset.x();
            const int py = c.y() + offset.y();
            if (px >= 0 && py >= 0 && px < width && py < height)
                owner[size_t(py) * size_t(width) + size_t(px)] = found->second;
        }
        lastColor = colorIndex;
        return true;
    }

    void paint()
    {
        // The owned pixels ordered by colour.
        std::vector<int> start(colors.size() + 1, 0);
        for (int id : owner)
            if (id >= 0)
                ++start[size_t(id) + 1];
        for (size_t k = 1; k < start.size(); ++k)
            start[k] += start[k - 1];
        std::vector<QPoint> points(size_t(start.back()));
        std::vector<int> next(start.begin(), start.end() - 1);
        for (int row = 0; row < height; ++row) {
            const int* line = owner.data() + size_t(row) * size_t(width);
            for (int column = 0; column < width; ++column)
                if (line[column] >= 0)
                    points[size_t(next[size_t(line[column])]++)] = QPoint(column, row);
        }
        {
            RAaSwitcher antialiasing(painter, false);
            for (size_t k = 0; k < colors.size(); ++k) {
                const int count = start[k + 1] - start[k];
                if (count == 0)
                    continue;
                painter->setPen(QPen(QBrush(QColor::fromRgba(colors[k])), 0));
                painter->drawPoints(points.data() + start[k], count);
            }
        }
        // The painter as the last dot left it.
        if (lastColor != QEL::missDOUBLE)
            window.drawDots(painter, &dummy, &dummy, 0, size, -1, lwVeryThin, lsSolid, lastColor);
    }

private:
    static bool opaque(const QColor& color) { return color.isValid() && color.alpha() == 255; }

    QPainter* painter;
    const RWindow& window;
    double size;
    double dummy = 0;
    int width = 0;
    int height = 0;
    std::vector<QPoint> offsets;
    std::vector<int> owner;
    std::vector<QRgb> colors;
    std::unordered_map<QRgb, int> ids;
    double lastColor = QEL::missDOUBLE;
};
} // namespace

void RWindow::drawDataMarks(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                            const double* values, const unsigned char* flags, double size, double color,
                            double outlineColor, int selectionMode, bool valuesOnly, RProgress* progress, bool clip)
{
    if (!x || !y || !projector)
        n = 0;
    auto isInside = [&](int i) {
        double ux = x[i];
        double uy = y[i];
        return projector->unproject(ux, uy) && projector->isInsideDomain(ux, uy, 0.0, 0.0);
    };
    const bool byValue = color == -2;
    const bool fixed = color > -1;
    if (painter && n > 0) {
        RClipSwitcher clipped(this, painter, clip, nullptr);
        PointProgress steps(progress, n);
        DotsByValue stamped(painter, *this, size);
        bool stamping = false;
        if (byValue && outlineColor <= -1 && values) {
            const double* first = std::find_if(values, values + n, [](double v) { return !isMissing(v); });
            stamping = first != values + n && stamped.prepare(n, colorScale.colorfIndex(*first));
        }
        // Only a fixed colour draws from the batch, so only then is it filled.
        const int capacity = fixed ? std::min(n, markBatch) : 0;
        // Left uninitialised: only the filled part is ever read.
        const std::unique_ptr<double[]> bx(new double[capacity]);
        const std::unique_ptr<double[]> by(new double[capacity]);
        int batched = 0;
        for (int i = 0; i < n; ++i) {
            if (steps.aborted(i))
                break;
            if (!isSelected(flags, i, selectionMode) || !isInside(i))
                continue;
            const double value = valueAt(values, i);
            if (byValue && !isMissing(value)) {
                const double position = colorScale.colorfIndex(value);
                if (!stamping || !stamped.add(x[i], y[i], position)) {
                    // A colour that cannot be stamped: the dots so far are painted, the rest one by one.
                    if (stamping)
                        stamped.paint();
                    stamping = false;
                    drawDots(painter, &x[i], &y[i], 1, size, outlineColor, lwVeryThin, lsSolid, position);
                }
            }
            if (!fixed || (valuesOnly && isMissing(value)))
                continue;
            bx[batched] = x[i];
            by[batched] = y[i];
            if (++batched == capacity) {
                drawDots(painter, bx.get(), by.get(), batched, size, outlineColor, lwVeryThin, lsSolid, color);
                batched = 0;
            }
        }
        if (batched > 0)
            drawDots(painter, bx.get(), by.get(), batched, size, outlineColor, lwVeryThin, lsSolid, color);
        if (stamping)
            stamped.paint();
    }
    if (!ps)
        return;
    ps->objectBegin("DataMarks", true);
    if (clip)
        clipPS(ps, nullptr);
    // A colour only for a position that exists; with -2 every point brings its own.
    if (fixed)
        ps->setColor(colorScale.colorf(color));
    ps->write("/d { %5.3f dotr } bind def /fill? true def 0.01 smul setlinewidth\n", size * psDotScale);
    int lastPosition = -1;
    for (int i = 0; i < n; ++i) {
        if (!isSelected(flags, i, selectionMode) || !isInside(i))
            continue;
        const double value = valueAt(values, i);
        if (byValue) {
            if (isMissing(value))
                continue;
            // Neighbouring points mostly share a colour: it is written when it changes.
            const int position = static_cast<int>(std::clamp(colorScale.colorfIndex(value), 0.0, 255.0));
            if (position != lastPosition)
                ps->setColor(colorScale.colorf(position));
            lastPosition = position;
        } else if (!fixed || (valuesOnly && isMissing(value))) {
            continue;
        }
        ps->write("%d %d d\n", psX(x[i]), psY(y[i]));
    }
    ps->writeC("0 setgray thin_line /fill? false def\n");
    ps->objectEnd("DataMarks", true);
}

void RWindow::drawDataArrows(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                             const double* values, const unsigned char* flags, const float* u, const float* v,
                             double magnitudePerCm, double color, LineWidth width, LineStyle style, int selectionMode,
                             RProgress* progress)
{
    RAaSwitcher antialiasing(painter, true);
    if (n < 1 || !x || !y || !u || !v)
        return;
    RGeographicMap* map = geographicMap();
    PointProgress steps(progress, n);
    for (int i = 0; i < n; ++i) {
        if (steps.aborted(i))
            break;
        const double value = valueAt(values, i);
        if (!isInsideViewport(x[i], y[i]) || u[i] == QEL::missFLOAT || v[i] == QEL::missFLOAT
            || !isSelected(flags, i, selectionMode) || (color == -2 && isMissing(value)))
            continue;
        const double ue = u[i] / magnitudePerCm;
        const double vn = v[i] / magnitudePerCm;
        double magnitude = std::sqrt(ue * ue + vn * vn);
        double dx = ue;
        double dy = vn;
        if (map) {
            // Equal components give equal projected lengths, whatever the map's local scales.
            double lon = x[i];
            double lat = y[i];
            map->unproject(lon, lat);
            double ex = lon + mapStep, ey = lat;
            double nx = lon, ny = lat + mapStep;
            map->project(ex, ey);
            map->project(nx, ny);
            const double dE = std::max(std::hypot(ex - x[i], ey - y[i]), 1e-6);
            const double dN = std::max(std::hypot(nx - x[i], ny - y[i]), 1e-6);
            const double kE = dN >= dE ? 1 : dN / dE;
            const double kN = dN >= dE ? dE / dN : 1;
            double endX = lon + mapStep * ue * kE;
            double endY = lat + mapStep * vn * kN;
            map->project(endX, endY);
            dx = endX - x[i];
            dy = endY - y[i];
        }
        double direction = angle(0, 0, dx, dy, 1000, 1000);
        drawArrows(painter, ps, &x[i], &y[i], 1, &magnitude, &direction, 1,
                   color == -2 ? colorScale.colorfIndex(value) : color, width, style);
    }
}

void RWindow::drawDataNumbers(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                              const double* values, const unsigned char* flags, double fontSize, double color,
                              int decimals, int selectionMode, RProgress* progress)
{
    if (!x || !y || !values)
        n = 0;
    if (ps) {
        psBeginClipped(ps, "DataNumbers");
    }
    {
        PointProgress steps(progress, n);
        for (int i = 0; i < n; ++i) {
            if (steps.aborted(i))
                break;
            const double value = values[i];
            if (!isInsideViewport(x[i], y[i]) || isMissing(value) || !isSelected(flags, i, selectionMode))
                continue;
            drawString(painter, ps, QString::number(value, 'f', decimals), x[i], y[i], 0, fontSize, RTextAlign(),
                       color == -2 ? colorScale.colorfIndex(value) : color, -1, -1, lwNone, lsSolid);
        }
    }
    if (ps)
        ps->objectEnd("DataNumbers", true);
}

void RWindow::drawDataSizedDots(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                                const double* values, const unsigned char* flags, double sizeFactor, double fill,
                                double line, LineWidth width, int selectionMode, RProgress* progress)
{
    if (!x || !y || !values)
        n = 0;
    if (ps) {
        psBeginClipped(ps, "DataSizedDots");
        psSetLineWidth(ps, width);
    }
    {
        PointProgress steps(progress, n);
        const double zMax = colorScale.zMax;
        for (int i = 0; i < n; ++i) {
            if (steps.aborted(i))
                break;
            const double value = values[i];
            if (!isInsideViewport(x[i], y[i]) || isMissing(value) || !(value > 0)
                || !isSelected(flags, i, selectionMode))
                continue;
            const double size = std::sqrt(std::fabs(value / zMax)) * sizeFactor;
            // A range ending at 0 gives no size at all.
            if (size == 0 || !std::isfinite(size))
                continue;
            drawDots(painter, &x[i], &y[i], 1, size, line, width, lsSolid, fill);
            if (!ps)
                continue;
            const int px = psX(x[i]);
            const int py = psY(y[i]);
            // Colours only for palette positions that exist, as on screen.
            if (fill > -1) {
                ps->setColor(colorScale.colorf(fill));
                ps->write("/fill? true def\n%d %d %g dotr\n", px, py, size * psDotScale);
            }
            if (width >= 0 && line > -1) {
                ps->setColor(colorScale.colorf(line));
                ps->write("/fill? false def\n%d %d %g dotr\n", px, py, size * psDotScale);
            }
        }
    }
    if (ps)
        ps->objectEnd("DataSizedDots", true);
}

void RWindow::drawMapStations(QPainter* painter, RPostscript* ps, int n, double* lon, double* lat, const int* group,
                              SymbolType type, double size, double color, LineWidth width, LineStyle style)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    if (ps)
        ps->objectBegin("Valid Station Marks", false);
    if (lon && lat && n > 0) {
        map->project(n, lon, lat);
        if (color != -2 || !group) {
            const double c = std::max(0.0, color);
            drawSymbols(painter, ps, lon, lat, n, type, size, c, width, style, c);
        } else {
            double c = 0;
            int start = 0;
            for (int i = 1; i <= n; ++i) {
                // A station of group -1 joins the run that follows it.
                if (i < n && (group[i] == group[i - 1] || group[i - 1] == -1))
                    continue;
                const int g = group[i - 1];
                if (g >= 0)
                    c = stdColor[g % 16];
                drawSymbols(painter, ps, lon + start, lat + start, i - start, type, size, c, width, style, c);
                start = i;
            }
        }
    }
    if (ps)
        ps->objectEnd("Valid Station Marks", false);
}
