#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double degree = M_PI / 180;
// Arrows of this length in cm or less are not drawn.
constexpr double shortestArrow = 0.05;
constexpr double arrowWing = 0.35;
constexpr double layoutLineSpacing = 0.5;
constexpr double layoutLabelPosition = 0.75;
constexpr double layoutLabelSize = 8;
constexpr int layoutLabelFill = 15;

double pixelDistance(const QPoint& a, const QPoint& b)
{
    return std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
}

bool isNonPlainMap(const RGeographicMap* map)
{
    return map && map->mapType() != RGeographicMap::DefaultProjection;
}
} // namespace

void RWindow::drawPoly(QPainter* painter, RPostscript* ps, const QPolygonF& polygon, double fill, double line,
                       LineWidth width, LineStyle style)
{
    const int n = polygon.size();
    if (n < 2)
        return;
    if (painter) {
        QPolygonF pixels = matrix.map(polygon);
        if (fill > -1) {
            const QColor c = colorScale.colorf(fill);
            painter->setBrush(QBrush(c));
            painter->setPen(QPen(QBrush(c), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPolygon(pixels, Qt::OddEvenFill);
        }
        if (line > -1 && width >= 0) {
            // The closing corner is stroked as a join like the others, not as two line ends.
            if (pixels.last() == pixels.first())
                pixels.append(pixels.at(1));
            setPen(painter, nullptr, line, width, style);
            painter->drawPolyline(pixels);
        }
    }
    if (!ps)
        return;
    psBeginClipped(ps, "Polygon");
    int lastX = psX(polygon.first().x());
    int lastY = psY(polygon.first().y());
    ps->write("np\n%d %d M\n", lastX, lastY);
    for (int i = 1; i < n; ++i) {
        const int x = psX(polygon.at(i).x());
        const int y = psY(polygon.at(i).y());
        // A repeated position adds nothing, but the last point closes the path and always stays.
        if (x == lastX && y == lastY && i + 1 < n)
            continue;
        ps->write("%d %d R\n", x - lastX, y - lastY);
        lastX = x;
        lastY = y;
    }
    psFillAndStroke(ps, fill, line, width, style);
    ps->objectEnd("Polygon", true);
}

void RWindow::drawPoly(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n, double fill,
                       double line, LineWidth width, LineStyle style)
{
    QPolygonF polygon;
    if (x && y && n > 0) {
        polygon.reserve(n);
        for (int i = 0; i < n; ++i)
            polygon << QPointF(x[i], y[i]);
    }
    drawPoly(painter, ps, polygon, fill, line, width, style);
}

void RWindow::drawPoly(QPainter* painter, RPostscript* ps, const QPointF* points, int n, double fill, double line,
                       LineWidth width, LineStyle style)
{
    QPolygonF polygon;
    if (points && n > 0) {
        polygon.reserve(n);
        std::copy(points, points + n, std::back_inserter(polygon));
    }
    drawPoly(painter, ps, polygon, fill, line, width, style);
}

void RWindow::drawLine(QPainter* painter, RPostscript* ps, double x1, double y1, double x2, double y2, double color,
                       LineWidth width, LineStyle style)
{
    drawPoly(painter, ps, QPolygonF(QVector<QPointF>{QPointF(x1, y1), QPointF(x2, y2)}), -1, color, width, style);
}

void RWindow::drawArrowHead(QPainter* painter, RPostscript* ps, double x, double y, double length, double angle,
                            double color, LineWidth width, LineStyle style)
{
    const double a = angle * degree;
    const double baseX = x - length * std::cos(a) * xUnitsPerCm;
    const double baseY = y - length * std::sin(a) * yUnitsPerCm;
    const double wingX = -arrowWing * length * std::sin(a) * xUnitsPerCm;
    const double wingY = arrowWing * length * std::cos(a) * yUnitsPerCm;
    drawLine(painter, ps, x, y, baseX - wingX, baseY - wingY, color, width, style);
    drawLine(painter, ps, x, y, baseX + wingX, baseY + wingY, color, width, style);
}

void RWindow::drawArrows(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n,
                         const double* magnitude, const double* angle, double scale, double color, LineWidth width,
                         LineStyle style)
{
    if (!x || !y || !magnitude || !angle)
        n = 0;
    auto isDrawn = [&](int i) { return std::fabs(magnitude[i]) * scale > shortestArrow; };
    if (painter) {
        setPen(painter, nullptr, color, width, style);
        const int p = pixelLineWidth(width);
        for (int i = 0; i < n; ++i) {
            if (!isDrawn(i))
                continue;
            const double h = magnitude[i] * 0.5 * scale;
            const double a = angle[i] * degree;
            const double dx = h * std::cos(a) * xUnitsPerCm;
            const double dy = h * std::sin(a) * yUnitsPerCm;
            const QPoint tail = pixelPoint(x[i] - dx, y[i] - dy);
            const QPoint tip = pixelPoint(x[i] + dx, y[i] + dy);
            painter->drawLine(tail, tip);
            // Short arrows and thick pens get relatively longer and wider heads.
            const double length = pixelDistance(tail, tip);
            const double f = length > 0 ? std::clamp(50.0 * p * p / (length * length), 1.0, 10.0) : 10.0;
            const double g = std::max(0.4 * f, 1.0);
            const double baseX = x[i] + 0.2 * dx / f;
            const double baseY = y[i] + 0.2 * dy / f;
            const double ex = -0.2 * g * h * std::sin(a) * xUnitsPerCm;
            const double ey = 0.2 * g * h * std::cos(a) * yUnitsPerCm;
            const QPoint head[3] = {pixelPoint(baseX + ex, baseY + ey), tip, pixelPoint(baseX - ex, baseY - ey)};
            painter->drawPolyline(head, 3);
        }
    }
    if (!ps)
        return;
    psBeginClipped(ps, "Arrows");
    psSetLineStyle(ps, style);
    psSetLineWidth(ps, width);
    ps->setColor(colorScale.colorf(color));
    for (int i = 0; i < n; ++i) {
        if (isDrawn(i))
            ps->write("%g %g %d %d arrow\n", magnitude[i] * scale, angle[i], psX(x[i]), psY(y[i]));
    }
    ps->objectEnd("Arrows", true);
}

void RWindow::drawSegmentedPolygon(QPainter* painter, RPostscript* ps, const RSegmentedPolygon* polygon, double line,
                                   LineWidth width, LineStyle style)
{
    if (!polygon)
        return;
    const int segments = static_cast<int>(polygon->segmentStarts.size());
    for (int i = 0; i < segments; ++i) {
        const QPointF* points = polygon->strokeSegmentData(i);
        int count = i < static_cast<int>(polygon->segmentCounts.size()) ? polygon->segmentCounts[i] : 0;
        // A segment read from a damaged file may claim nodes beyond the polygon's.
        if (points)
            count = std::min(count, int(polygon->points.constData() + polygon->points.size() - points));
        drawPoly(painter, ps, points, count, -1, line, width, style);
    }
}

void RWindow::drawRect(QPainter* painter, RPostscript* ps, double x1, double y1, double x2, double y2, double fill,
                       double line, LineWidth width, LineStyle style)
{
    if (painter) {
        const QRectF rect = QRectF(matrix.map(QPointF(x1, y1)), matrix.map(QPointF(x2, y2))).normalized();
        if (fill > -1) {
            const QColor c = colorScale.colorf(fill);
            painter->setBrush(QBrush(c));
            painter->setPen(QPen(QBrush(c), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawRect(rect);
        }
        if (line > -1 && width >= 0) {
            painter->setBrush(Qt::NoBrush);
            setPen(painter, nullptr, line, width, style);
            painter->drawRect(rect);
        }
    }
    if (ps) {
        const QPolygonF corners(QVector<QPointF>{QPointF(x1, y1), QPointF(x2, y1), QPointF(x2, y2), QPointF(x1, y2), QPointF(x1, y1)});
        drawPoly(nullptr, ps, corners, fill, line, width, style);
    }
}

void RWindow::drawFrame(QPainter* painter, RPostscript* ps, bool boundingBox, double color, LineWidth width)
{
    RClipSwitcher unclipped(this, painter, false, nullptr);
    double x0, x1, y0, y1;
    viewportDomain(x0, x1, y0, y1, boundingBox);
    const QPolygonF frame(QVector<QPointF>{QPointF(x0, y1), QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)});
    drawPoly(painter, ps, frame, -1, color, width, lsSolid);
}

void RWindow::drawBackground(QPainter* painter, RPostscript* ps, double color)
{
    if (color < 0)
        return;
    if (isNonPlainMap(geographicMap())) {
        drawMapClipPath(painter, ps, -1, lwNone, lsSolid, color);
        return;
    }
    const QColor c = colorScale.colorf(color);
    if (painter)
        painter->fillRect(plotRect, c);
    if (!ps)
        return;
    ps->objectBegin("WindowBackground", true);
    ps->setColor(c);
    ps->writeC("np xmin ymin M xmax ymin L\nxmax ymax L xmin ymax L xmin ymin L fill\n");
    ps->objectEnd("WindowBackground", true);
}

void RWindow::drawMapClipPath(QPainter* painter, RPostscript* ps, double line, LineWidth width, LineStyle style,
                              double fill)
{
    if (!isNonPlainMap(geographicMap()))
        return;
    QPolygonF outline;
    clipPath(outline);
    if (painter) {
        RClipSwitcher unclipped(this, painter, false, nullptr);
        drawPoly(painter, nullptr, outline, fill, line, width, style);
    }
    if (!ps || outline.isEmpty())
        return;
    ps->objectBegin("MapClipPath", true);
    psWritePath(ps, outline);
    psFillAndStroke(ps, fill, line, width, style);
    ps->objectEnd("MapClipPath", true);
}

void RWindow::drawClipPath(QPainter* painter, RPostscript* ps, double color, LineWidth width)
{
    RClipSwitcher unclipped(this, painter, false, nullptr);
    QPolygonF outline;
    clipPath(outline);
    drawPoly(painter, ps, outline, -1, color, width, lsSolid);
}

void RWindow::drawLayoutGrid(QPainter* painter, int color)
{
    if (!painter)
        return;
    RClipSwitcher unclipped(this, painter, false, nullptr);
    RAaSwitcher antialiasing(painter, false);
    // The sheet in cm on this window's canvas.
    RWindow page(nullptr, canvasWidth, canvasHeight);
    page.colorScale = colorScale;
    const QColor c = colorScale.colors[std::clamp(color, 0, RColorScale::maxColors - 1)];
    painter->setPen(QPen(QBrush(c), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double width = page.xLength;
    const double height = page.yLength;
    for (int k = 1; k * layoutLineSpacing <= height; ++k)
        painter->drawLine(page.pixelPoint(0, k * layoutLineSpacing), page.pixelPoint(width, k * layoutLineSpacing));
    for (int k = 1; k * layoutLineSpacing <= width; ++k)
        painter->drawLine(page.pixelPoint(k * layoutLineSpacing, 0), page.pixelPoint(k * layoutLineSpacing, height));
    const RTextAlign centred;
    for (int k = 1; k <= height; ++k)
        page.drawString(painter, nullptr, QString::number(k), layoutLabelPosition, k, 0, layoutLabelSize, centred,
                        color, layoutLabelFill, -1, lwNone, lsSolid);
    for (int k = 1; k <= width; ++k)
        page.drawString(painter, nullptr, QString::number(k), k, layoutLabelPosition, 0, layoutLabelSize, centred,
                        color, layoutLabelFill, -1, lwNone, lsSolid);
}

void RWindow::drawMark(QPainter* painter, double x, double y, const QColor& color, int penWidth)
{
    if (!painter)
        return;
    painter->setPen(QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Unclamped, but kept where truncation to int is defined.
    const double rawY = (y - yMin) * yPixelsPerUnit + bottom;
    const QPoint c(pixelX(x), static_cast<int>(std::clamp(rawY, -1e9, 1e9)));
    const int h = static_cast<int>(0.3 * xPixelsPerCm);
    painter->drawLine(c.x(), c.y() + h, c.x(), c.y() - h - 1);
    painter->drawLine(c.x() + h, c.y(), c.x() - h - 1, c.y());
    painter->setBrush(QBrush(color));
    const int s = std::max(0, static_cast<int>(0.125 * xPixelsPerCm));
    painter->drawEllipse(QRect(c.x() - s / 2, c.y() - s / 2, s, s));
}

void RWindow::bandPolygon(const double* x, const double* y, int n, QPolygon& outline, double halfWidth, double* dx,
                          double* dy) const
{
    outline.clear();
    if (!x || !y || n < 2)
        return;
    std::vector<double> px(n);
    std::vector<double> py(n);
    for (int i = 0; i < n; ++i) {
        px[i] = pixelX(x[i]);
        py[i] = pixelY(y[i]);
    }
    ::bandPolygon(px.data(), py.data(), n, outline, halfWidth, dx, dy);
    if (!dx || !dy)
        return;
    for (int i = 0; i < n; ++i) {
        dx[i] = std::trunc(dx[i]) / xPixelsPerUnit;
        dy[i] = std::trunc(dy[i]) / yPixelsPerUnit;
    }
}

QEL::Status RWindow::psWritePath(RPostscript* ps, const QPolygonF& polygon) const
{
    if (polygon.isEmpty())
        return QEL::NoErr;
    int lastX = psX(polygon.first().x());
    int lastY = psY(polygon.first().y());
    QEL::Status status = ps->write("np %d %d M\n", lastX, lastY);
    for (int i = 1; i < polygon.size() && status == QEL::NoErr; ++i) {
        const int x = psX(polygon.at(i).x());
        const int y = psY(polygon.at(i).y());
        if (x == lastX && y == lastY)
            continue;
        status = ps->write("%d %d L\n", x, y);
        lastX = x;
        lastY = y;
    }
    return status;
}

QEL::Status RWindow::psBeginClipped(RPostscript* ps, const char* name) const
{
    QEL::Status status = ps->objectBegin(name, true);
    if (status == QEL::NoErr && clipping)
        status = clipPS(ps, nullptr);
    return status;
}

void RWindow::psFillAndStroke(RPostscript* ps, double fill, double line, LineWidth width, LineStyle style) const
{
    if (fill > -1) {
        ps->setColor(colorScale.colorf(fill));
        ps->writeC("Fill\n");
    }
    if (line > -1 && style >= 0 && width >= 0) {
        psSetLineWidth(ps, width);
        psSetLineStyle(ps, style);
        ps->setColor(colorScale.colorf(line));
        ps->writeC("stroke\n");
    }
}
