#include "ui/RRubberShapePainter.h"

#include "drawing/RPixmap.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>

RRubberShapePainter::RRubberShapePainter(QPixmap* picture, QPainter* painter) : picture(picture), painter(painter) { }

RRubberShapePainter::~RRubberShapePainter()
{
    erase();
}

QRegion RRubberShapePainter::coveredRegion() const
{
    QRegion region;
    for (const Pieces* list : {&pieces, &segmentPieces, &markPieces}) {
        for (const auto& piece : *list) {
            if (!piece->isEmpty())
                region += piece->rect();
        }
    }
    return region;
}

void RRubberShapePainter::save(Pieces& into, const QRect& rect)
{
    into.push_back(std::make_unique<RPixmap>(picture, rect));
}

void RRubberShapePainter::restore(const QRegion& clip)
{
    if (!painter)
        return;
    // The pieces are the picture's own pixels at its own positions: whatever the painter's clip,
    // transformation or blending, they go back unchanged.
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->setOpacity(1);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (clip.isEmpty())
        painter->setClipping(false);
    else
        painter->setClipRegion(clip);
    const QRect bounds = clip.boundingRect();
    for (const Pieces* list : {&pieces, &segmentPieces, &markPieces}) {
        for (const auto& piece : *list) {
            if (clip.isEmpty() || (bounds.intersects(piece->rect()) && clip.intersects(piece->rect())))
                piece->paint(painter);
        }
    }
    painter->restore();
}

void RRubberShapePainter::erase()
{
    restore(QRegion());
    pieces.clear();
    forgetPolyline();
}

void RRubberShapePainter::forgetPolyline()
{
    segmentPieces.clear();
    markPieces.clear();
    shownPolyline.clear();
    shownPolylineStyle = -1;
}

void RRubberShapePainter::drawBox(int x1, int y1, int x2, int y2, int style, const QColor& color, int width)
{
    erase();
    if (!picture || !painter)
        return;
    const int xmin = std::min(x1, x2);
    const int xmax = std::max(x1, x2);
    const int ymin = std::min(y1, y2);
    const int ymax = std::max(y1, y2);
    const int s = width > 0 ? 4 * width : 4;
    const int handlePen = std::max(1, width - 1);
    // From a width of 5 on the rims of the handles reach beyond the strips: those grow with them.
    const int beyond = std::max(0, handlePen / 2 - 1);
    const int h = s / 2 + 2 + beyond;
    const int t = 2 * (s / 2) + 5 + 2 * beyond;
    // Four strips instead of the whole area, so that a box on a large canvas stays cheap.
    save(pieces, QRect(xmin - h, ymin - h, (xmax - xmin) + t, t));
    save(pieces, QRect(xmin - h, ymax - h, (xmax - xmin) + t, t));
    save(pieces, QRect(xmin - h, ymin - h, t, (ymax - ymin) + t));
    save(pieces, QRect(xmax - h, ymin - h, t, (ymax - ymin) + t));

    painter->setPen(QPen(color, std::max(0, width), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(xmin, ymin, xmin, ymax);
    painter->drawLine(xmax, ymin, xmax, ymax);
    painter->drawLine(xmin, ymin, xmax, ymin);
    painter->drawLine(xmin, ymax, xmax, ymax);

    painter->setPen(QPen(Qt::gray, handlePen));
    painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
    const auto handle = [this, s](int cx, int cy) { painter->drawEllipse(QRect(cx - s / 2, cy - s / 2, s, s)); };
    const int xmid = (xmin + xmax) / 2;
    const int ymid = (ymin + ymax) / 2;
    if (style == 1 || style == 3) {
        handle(xmid, ymin);
        handle(xmid, ymax);
    }
    if (style == 2 || style == 3) {
        handle(xmin, ymid);
        handle(xmax, ymid);
    }
    if (style == 3) {
        handle(xmin, ymin);
        handle(xmax, ymin);
        handle(xmin, ymax);
        handle(xmax, ymax);
    }
}

void RRubberShapePainter::drawLine(int x1, int y1, int x2, int y2)
{
    erase();
    if (!picture || !painter)
        return;
    save(pieces, segmentRect(QPoint(x1, y1), QPoint(x2, y2)));
    painter->drawLine(x1, y1, x2, y2);
}

void RRubberShapePainter::drawPolygon(const QPolygon* polygon, bool fill, int style)
{
    const int n = polygon ? polygon->size() : 0;
    // A long open one is a polyline whose last vertex has no mark: its end alone changes.
    if (!fill && n >= longPolyline && picture && painter) {
        drawOpenShape(*polygon, style, OpenPolygon);
        return;
    }
    erase();
    if (n < 2 || !picture || !painter)
        return;
    save(pieces, polygon->boundingRect().adjusted(-4, -4, 4, 4));
    if (n >= 3 && fill)
        painter->drawPolygon(*polygon, Qt::OddEvenFill);
    painter->drawPolyline(*polygon);
    if (style == 5) {
        for (int i = 0; i < n - 1; ++i)
            painter->drawEllipse(markShape(polygon->at(i), OpenPolygon));
    }
}

QRect RRubberShapePainter::segmentRect(const QPoint& a, const QPoint& b)
{
    return QRect(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1, std::abs(b.x() - a.x()) + 2,
                 std::abs(b.y() - a.y()) + 2);
}

QRect RRubberShapePainter::markRect(const QPoint& p, ShapeKind kind)
{
    return kind == Polyline ? QRect(p.x() - 5, p.y() - 5, 10, 10) : QRect(p.x() - 4, p.y() - 4, 8, 8);
}

QRect RRubberShapePainter::markShape(const QPoint& p, ShapeKind kind)
{
    return kind == Polyline ? QRect(p.x() - 4, p.y() - 4, 8, 8) : QRect(p.x() - 2, p.y() - 2, 4, 4);
}

int RRubberShapePainter::markCount(int n, int style, ShapeKind kind)
{
    if (style != 5)
        return 0;
    return kind == Polyline ? n : std::max(0, n - 1);
}

void RRubberShapePainter::drawPolyline(const QPolygon* polygon, int style)
{
    if (!polygon || !picture || !painter) {
        erase();
        return;
    }
    drawOpenShape(*polygon, style, Polyline);
}

void RRubberShapePainter::drawOpenShape(const QPolygon& polygon, int style, ShapeKind kind)
{
    const int n = polygon.size();
    if (n >= 2 && redrawTail(polygon, style, kind))
        return;
    erase();
    if (n < 1)
        return;
    const int marks = markCount(n, style, kind);
    for (int i = 0; i + 1 < n; ++i)
        save(segmentPieces, segmentRect(polygon.at(i), polygon.at(i + 1)));
    for (int i = 0; i < marks; ++i)
        save(markPieces, markRect(polygon.at(i), kind));
    if (n >= 2)
        painter->drawPolyline(polygon);
    for (int i = 0; i < marks; ++i)
        painter->drawEllipse(markShape(polygon.at(i), kind));
    shownPolyline = polygon;
    shownPolylineStyle = style;
    shownKind = kind;
    shownPen = painter->pen();
    shownBrush = painter->brush();
}

bool RRubberShapePainter::redrawTail(const QPolygon& polygon, int style, ShapeKind kind)
{
    const int oldCount = shownPolyline.size();
    if (oldCount < 2 || style != shownPolylineStyle || kind != shownKind || !pieces.empty()
        || painter->pen() != shownPen || painter->brush() != shownBrush)
        return false;
    const int n = polygon.size();
    int same = 0;
    while (same < n && same < oldCount && polygon.at(same) == shownPolyline.at(same))
        ++same;
    if (same == 0)
        return false;
    if (same == n && same == oldCount)
        return true;
    // Segments from the vertex before the first changed one on; marks from the first changed
    // vertex on, and from the former last one when that had none.
    const int firstSegment = same - 1;
    const int oldMarks = markCount(oldCount, style, kind);
    const int marks = markCount(n, style, kind);
    const int firstMark = std::min(same, oldMarks);
    const QRect canvas = picture->rect();
    QRegion dirty;
    for (int i = firstSegment; i + 1 < oldCount; ++i)
        dirty += segmentRect(shownPolyline.at(i), shownPolyline.at(i + 1)) & canvas;
    for (int i = firstSegment; i + 1 < n; ++i)
        dirty += segmentRect(polygon.at(i), polygon.at(i + 1)) & canvas;
    for (int i = firstMark; i < oldMarks; ++i)
        dirty += markRect(shownPolyline.at(i), kind) & canvas;
    for (int i = firstMark; i < marks; ++i)
        dirty += markRect(polygon.at(i), kind) & canvas;

    // The pixels under the changed parts become the picture's own again; then the parts that end
    // there are drawn anew, clipped to them, so that nothing outside is touched.
    restore(dirty);
    segmentPieces.resize(size_t(firstSegment));
    markPieces.resize(size_t(firstMark));
    for (int i = firstSegment; i + 1 < n; ++i)
        save(segmentPieces, segmentRect(polygon.at(i), polygon.at(i + 1)));
    for (int i = firstMark; i < marks; ++i)
        save(markPieces, markRect(polygon.at(i), kind));

    painter->save();
    painter->setClipRegion(dirty, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    const QRect bounds = dirty.boundingRect();
    const auto touched
        = [&dirty, &bounds](const QRect& rect) { return bounds.intersects(rect) && dirty.intersects(rect); };
    // Runs of touched segments as polylines, as the whole line is drawn.
    int runStart = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const bool touches = touched(segmentRect(polygon.at(i), polygon.at(i + 1)));
        if (touches && runStart < 0)
            runStart = i;
        const bool ends = !touches || i + 2 == n;
        if (runStart >= 0 && ends) {
            const int last = touches ? i + 1 : i;
            painter->drawPolyline(polygon.constData() + runStart, last - runStart + 1);
            runStart = -1;
        }
    }
    for (int i = 0; i < marks; ++i) {
        if (touched(markRect(polygon.at(i), kind)))
            painter->drawEllipse(markShape(polygon.at(i), kind));
    }
    painter->restore();
    shownPolyline = polygon;
    return true;
}
