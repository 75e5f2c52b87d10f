#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>

class QPainter;

// A piece of a captured canvas: the pixels and the canvas position of their top-left pixel. Pieces
// are clipped to their source; a piece wholly outside it is empty and paints nothing.
class RPixmap
{
public:
    RPixmap() = default;
    // A negative width or height extends the rectangle to the left or upwards.
    RPixmap(const QPixmap* source, int x, int y, int width, int height);
    // The rectangle spanned by two points, widened by margin on every side.
    RPixmap(const QPixmap* source, const QPoint& a, const QPoint& b, int margin);
    RPixmap(const QPixmap* source, const QRect& rect);
    // The part of another piece inside the rectangle, at canvas positions; empty at (-1, -1)
    // without a piece.
    RPixmap(const QRect& rect, const RPixmap* piece);

    void setup(const QPixmap* source, int x, int y, int width, int height);
    void paint(QPainter* painter) const;
    bool isEmpty() const { return pixmap.isNull(); }
    QRect rect() const { return QRect(QPoint(x, y), pixmap.size()); }

    QPixmap pixmap;
    int x = 0;
    int y = 0;
};
