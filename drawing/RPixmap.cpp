#include "drawing/RPixmap.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

RPixmap::RPixmap(const QPixmap* source, int x, int y, int width, int height)
{
    setup(source, x, y, width, height);
}

RPixmap::RPixmap(const QPixmap* source, const QPoint& a, const QPoint& b, int margin)
{
    setup(source, std::min(a.x(), b.x()) - margin, std::min(a.y(), b.y()) - margin,
          std::abs(a.x() - b.x()) + 2 * margin, std::abs(a.y() - b.y()) + 2 * margin);
}

RPixmap::RPixmap(const QPixmap* source, const QRect& rect)
{
    setup(source, rect.x(), rect.y(), rect.width(), rect.height());
}

RPixmap::RPixmap(const QRect& rect, const RPixmap* piece)
{
    if (!piece) {
        x = y = -1;
        return;
    }
    x = std::max(rect.x(), piece->x);
    y = std::max(rect.y(), piece->y);
    // Both right and both bottom edges bound the overlap.
    const int width = std::min(rect.x() + rect.width(), piece->x + piece->pixmap.width()) - x;
    const int height = std::min(rect.y() + rect.height(), piece->y + piece->pixmap.height()) - y;
    if (width > 0 && height > 0)
        pixmap = piece->pixmap.copy(x - piece->x, y - piece->y, width, height);
}

void RPixmap::setup(const QPixmap* source, int x, int y, int width, int height)
{
    pixmap = QPixmap();
    const int sw = source ? source->width() : 0;
    const int sh = source ? source->height() : 0;
    const int x1 = std::clamp(width > 0 ? x : x + width, 0, sw);
    const int y1 = std::clamp(height > 0 ? y : y + height, 0, sh);
    const int x2 = std::clamp(width > 0 ? x + width : x, 0, sw);
    const int y2 = std::clamp(height > 0 ? y + height : y, 0, sh);
    this->x = x1;
    this->y = y1;
    if (source && x1 < x2 && y1 < y2)
        pixmap = source->copy(x1, y1, x2 - x1, y2 - y1);
}

void RPixmap::paint(QPainter* painter) const
{
    if (painter && !pixmap.isNull())
        painter->drawPixmap(x, y, pixmap);
}
