#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "util/RProgress.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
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
            if (byValue && !isMissing(value))
                drawDots(painter, &x[i], &y[i], 1, size, outlineColor, lwVeryThin, lsSolid, colorScale.colorfIndex(value));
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
