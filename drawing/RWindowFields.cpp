/*
 * Draws gridded fields for a window as shaded cells, as cells blanked by quality and as contours,
 * on a painter, in PostScript or both; a null output is skipped. The cell routines first turn grid
 * nodes into cell edges, then visit values stored row by row with x running fastest. Contours go
 * through fills, then labels, then lines, because the labels cut holes in the painter's clip
 * region that the lines must respect. In the cell routines a failed PostScript write stops the
 * rest.
 */
#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"
#include "gobjects/RContourLabelSet.h"
#include "gobjects/RSegmentedPolygon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <vector>

namespace {
// Cell edges around nodes: halfway between neighbours, half a spacing beyond the outer nodes.
void cellEdges(const double* nodes, int n, std::vector<double>& edges)
{
    // Needs at least two nodes, because the outer edges use the spacing of the first and last
    // pair. Nodes 0, 2 and 6 give the edges -1, 1, 4 and 8.
    edges.resize(size_t(n) + 1);
    edges[0] = nodes[0] - (nodes[1] - nodes[0]) / 2;
    for (int i = 1; i < n; ++i)
        edges[size_t(i)] = (nodes[i - 1] + nodes[i]) / 2;
    edges[size_t(n)] = nodes[n - 1] + (nodes[n - 1] - nodes[n - 2]) / 2;
}

// Strictly above the limit: with a limit of 4, quality 4 is shaded and 4.5 erased, while a value
// that is not a number is neither, as both comparisons fail. The array must not be null here,
// unlike in isShaded; eraseField checks it first.
bool isErased(const float* quality, int index, float limit)
{
    return quality[index] > limit;
}

bool isShaded(const float* quality, int index, float limit)
{
    // A quality that is not a number is never within the limit.
    return !quality || limit >= quality[index];
}
} // namespace

void RWindow::fieldEdges(const double* x, int nx, const double* y, int ny, FieldEdges& edges) const
{
    cellEdges(x, nx, edges.x);
    cellEdges(y, ny, edges.y);
    edges.px.resize(edges.x.size());
    edges.py.resize(edges.y.size());
    for (size_t i = 0; i < edges.x.size(); ++i)
        edges.px[i] = pixelX(edges.x[i]);
    for (size_t j = 0; j < edges.y.size(); ++j)
        edges.py[j] = pixelY(edges.y[j]);
}

// Defines the PostScript array yg with ny + 1 row edges, so two rows write three numbers. The last
// one is written outside the loop because it also closes the array.
QEL::Status RWindow::psWriteFieldRows(RPostscript* ps, const FieldEdges& edges) const
{
    const size_t ny = edges.y.size() - 1;
    QEL::Status status = ps->write("/yg [\n%d\n", psY(edges.y[0]));
    for (size_t j = 1; j < ny && status == QEL::NoErr; ++j)
        status = ps->write("%d\n", psY(edges.y[j]));
    if (status == QEL::NoErr)
        status = ps->write("%d\n] def\n\n", psY(edges.y[ny]));
    return status;
}

void RWindow::drawShadedField(QPainter* painter, RPostscript* ps, double* x, int nx, double* y, int ny,
                              double* values, float* quality, float limit, QPolygonF* clipPolygon)
{
    if (nx <= 1 || ny <= 1 || !x || !y || !values)
        return;
    FieldEdges edges;
    fieldEdges(x, nx, y, ny, edges);
    if (painter) {
        RAaSwitcher aa(painter, false);
        RClipSwitcher clipSwitch(this, painter, true, clipPolygon);
        painter->setPen(Qt::NoPen);
        int lastColor = -1;
        // Marks the first shaded cell, since an index of -1 would otherwise match the starting
        // lastColor and leave the brush unset.
        bool brushSet = false;
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                const int k = i + j * nx;
                if (!isShaded(quality, k, limit))
                    continue;
                const int color = int(colorScale.colorfIndex(values[k]));
                if (!brushSet || color != lastColor) {
                    painter->setBrush(QBrush(colorScale.colorf(color)));
                    lastColor = color;
                    brushSet = true;
                }
                // QRect includes both corners, so the -1 ends this row one pixel above the start
                // of the row below it. The edge at j + 1 is the top because pixel rows count
                // downwards.
                painter->drawRect(QRect(QPoint(edges.px[size_t(i)], edges.py[size_t(j) + 1]),
                                        QPoint(edges.px[size_t(i) + 1], edges.py[size_t(j)] - 1)));
            }
        }
    }
    if (!ps)
        return;
    QEL::Status status = ps->objectBegin("ShadedField", true);
    if (status == QEL::NoErr)
        status = clipPS(ps, clipPolygon);
    if (status == QEL::NoErr)
        status = psWriteFieldRows(ps, edges);
    int lastColor = -1;
    // Columns are the outer loop here, so xll and xur are defined once per column. The 0 pushed
    // with them is matched by the pop after the cells; without one of the two the operand stack
    // would be unbalanced.
    for (int i = 0; i < nx && status == QEL::NoErr; ++i) {
        status = ps->write("/xll %d def /xur %d def 0\n", psX(edges.x[size_t(i)]), psX(edges.x[size_t(i) + 1]));
        for (int j = 0; j < ny && status == QEL::NoErr; ++j) {
            const int k = i + j * nx;
            // A skipped cell still writes its j, so a column has one entry per row and no entry
            // needs to name its row.
            if (!isShaded(quality, k, limit)) {
                status = ps->writeC("j\n");
                continue;
            }
            const int color = int(colorScale.colorfIndex(values[k]));
            // Colours 5, 5, skipped, 5, 7 come out as 5 G, g, j, g, 7 G. lastColor carries over
            // from one column to the next, so the columns depend on their order.
            status = color == lastColor ? ps->writeC("g\n") : ps->write("%d G\n", color);
            lastColor = color;
        }
        if (status == QEL::NoErr)
            status = ps->writeC("pop\n");
    }
    if (status == QEL::NoErr)
        ps->objectEnd("ShadedField", true);
}

void RWindow::eraseField(QPainter* painter, RPostscript* ps, double* x, int nx, double* y, int ny, float* quality,
                         float limit, double color, QPolygonF* clipPolygon)
{
    if (!quality || nx <= 1 || ny <= 1 || !x || !y)
        return;
    FieldEdges edges;
    fieldEdges(x, nx, y, ny, edges);
    if (painter) {
        RClipSwitcher clipSwitch(this, painter, true, clipPolygon);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(colorScale.colorf(color)));
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                if (isErased(quality, i + j * nx, limit))
                    painter->drawRect(QRect(QPoint(edges.px[size_t(i)], edges.py[size_t(j) + 1]),
                                            QPoint(edges.px[size_t(i) + 1], edges.py[size_t(j)] - 1)));
            }
        }
    }
    if (!ps)
        return;
    QEL::Status status = ps->objectBegin("ErasedField", true);
    if (status == QEL::NoErr)
        status = clipPS(ps, clipPolygon);
    if (status == QEL::NoErr)
        status = ps->setColor(colorScale.colorf(color));
    if (status == QEL::NoErr)
        status = psSetLineWidth(ps, lwThin);
    if (status == QEL::NoErr)
        status = ps->writeC("\n");
    if (status == QEL::NoErr)
        status = psWriteFieldRows(ps, edges);
    for (int i = 0; i < nx && status == QEL::NoErr; ++i) {
        status = ps->write("/xll %d def /xur %d def\n", psX(edges.x[size_t(i)]), psX(edges.x[size_t(i) + 1]));
        for (int j = 0; j < ny && status == QEL::NoErr; ++j) {
            // Kept cells write nothing, so each erased one must name its row: with rows 0 and 3
            // erased, the column holds 0 E and 3 E.
            if (isErased(quality, i + j * nx, limit))
                status = ps->write("%d E\n", j);
        }
    }
    if (status == QEL::NoErr)
        ps->objectEnd("ErasedField", true);
}

void RWindow::drawContouredField(QPainter* painter, RPostscript* ps, double* x, int nx, double* y, int ny,
                                 double* values, const QMap<double, RContourSpec>& specs, QPolygonF* clipPolygon,
                                 RField* field, float qualityLimit)
{
    RClipSwitcher clipSwitch(this, painter, true, clipPolygon);
    // Taken once clipSwitch exists; drawContourLabels replaces the region, and this copy puts it
    // back before clipSwitch goes out of scope.
    const QRegion savedRegion = painter ? painter->clipRegion() : QRegion();
    if (ps) {
        ps->objectBegin("ContourField", true);
        clipPS(ps, clipPolygon);
    }
    QList<RContour*> contours;
    // QMap runs through its keys in ascending order, so fills of higher keys are painted over
    // those of lower ones.
    for (auto it = specs.cbegin(); it != specs.cend(); ++it) {
        auto* contour = new RContour(x, nx, y, ny, values, it.value());
        drawContourFilled(painter, ps, contour);
        contours.append(contour);
    }
    const RContourLabelSet labels(contours, 1 / xUnitsPerCm, 1 / yUnitsPerCm, clipPolygon, field, qualityLimit);
    drawContourLabels(painter, ps, labels.labelList());
    if (ps)
        ps->objectBegin("ContourLines", false);
    // Lines wait until the last level is filled, or a later fill could cover them.
    for (RContour* contour : contours)
        drawContourStroked(painter, ps, contour);
    if (ps) {
        ps->objectEnd("ContourLines", false);
        ps->objectEnd("ContourField", true);
    }
    qDeleteAll(contours);
    if (painter)
        painter->setClipRegion(savedRegion);
}

void RWindow::drawContourFilled(QPainter* painter, RPostscript* ps, RContour* contour)
{
    if (!contour)
        return;
    QVector<QPolygonF> rings;
    rings.reserve(int(contour->polygons().size()));
    for (const RSegmentedPolygon* polygon : contour->polygons())
        rings << polygon->points;
    drawRingsFilled(painter, ps, contour->spec(), rings);
}

void RWindow::drawRingsFilled(QPainter* painter, RPostscript* ps, const RContourSpec& spec,
                              const QVector<QPolygonF>& rings)
{
    double fill = spec.fillColor;
    // -2 asks for the colour the scale gives this level, and is tested first because it also lies
    // below -1. Other values at or below -1 mean no fill; 7 is used as colour index 7.
    if (fill == -2)
        fill = colorScale.colorfIndex(spec.level);
    else if (fill <= -1)
        return;
    if (painter) {
        // The rings share one path so that the odd-even rule sees them together: a point inside
        // two nested rings stays unfilled, which makes the inner ring a hole.
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const QPolygonF& ring : rings)
            path.addPolygon(matrix.map(ring));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(colorScale.colorf(fill)));
        painter->drawPath(path);
    }
    if (!ps)
        return;
    QEL::Status status = ps->setColor(colorScale.colorf(fill));
    if (status == QEL::NoErr)
        status = ps->writeC("np\n");
    for (const QPolygonF& ring : rings) {
        if (ring.isEmpty() || status != QEL::NoErr)
            continue;
        status = ps->write("%d %d M\n", psX(ring.first().x()), psY(ring.first().y()));
        for (int k = 1; k < ring.size() && status == QEL::NoErr; ++k)
            status = ps->write("%d %d L\n", psX(ring.at(k).x()), psY(ring.at(k).y()));
        if (status == QEL::NoErr)
            status = ps->writeC("fill\n");
    }
}

void RWindow::drawContourStroked(QPainter* painter, RPostscript* ps, RContour* contour)
{
    if (!contour)
        return;
    const RContourSpec& spec = contour->spec();
    const double line = contourColor(spec.lineColor, spec.level, &colorScale);
    for (const RSegmentedPolygon* polygon : contour->polygons())
        drawSegmentedPolygon(painter, ps, polygon, line, spec.lineWidth, spec.lineStyle);
}

// On the painter this returns with the label boxes cut out of the clip region, so the caller has
// to restore it after drawing the lines.
void RWindow::drawContourLabels(QPainter* painter, RPostscript* ps, const QList<RContourLabel>& labels)
{
    if (painter) {
        QRegion region = painter->hasClipping() ? painter->clipRegion()
                                                : QRegion(drawableArea());
        for (const RContourLabel& label : labels) {
            DRAWLABELINFO info;
            // Six significant digits match the default precision of %g in the PostScript branch,
            // so 0.1234567 reads 0.123457 in both. The call also fills info, from which the box is
            // built.
            drawString(painter, nullptr, QString::number(label.spec.level, 'g', 6), label.x, label.y, label.angle,
                       label.spec.fontSize, RTextAlign(), label.spec.labelColor, -1, -1, lwNone, lsSolid, &info);
            const QPolygon box = boundingPolygon(label.angle, pixelX(label.x), pixelY(label.y), info, 1.25, 0.5);
            region -= QRegion(box);
        }
        // Set only after the loop, so that one label's box cannot cut into a label drawn later.
        painter->setClipRegion(region);
    }
    if (!ps)
        return;
    QEL::Status status = ps->objectBegin("ContourLabels", false);
    for (const RContourLabel& label : labels) {
        if (status == QEL::NoErr)
            status = ps->setColor(colorScale.colorf(label.spec.labelColor));
        if (status == QEL::NoErr)
            status = ps->write("%g SetMyFont /lorg TA_CC def /fill? false def\n", label.spec.fontSize);
        // The text is a formatted number without parentheses or backslashes, so the PostScript
        // string needs no escaping.
        if (status == QEL::NoErr)
            status = ps->write("(%g) %g %d %d rotatedText\n", label.spec.level, label.angle, psX(label.x), psY(label.y));
        if (status == QEL::NoErr)
            status = ps->write("%g %d %d clipRotatedText\n\n", label.angle, psX(label.x), psY(label.y));
    }
    if (status == QEL::NoErr)
        status = ps->writeC("0 setgray\n");
    if (status == QEL::NoErr)
        ps->objectEnd("ContourLabels", false);
}
