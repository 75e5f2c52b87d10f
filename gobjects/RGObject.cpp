#include "gobjects/RGObject.h"

#include "drawing/RWindow.h"
#include "util/PlaneGeometry.h"

RGObject::RGObject(RWindow* owner, RObjectType type, bool postData, bool clipping, bool dragging)
    : window(owner), objType(type), postData(postData), clipping(clipping), dragging(dragging)
{
}

bool RGObject::convertCoords(RWindow*)
{
    return false;
}

void RGObject::erase()
{
    pickPolygons.clear();
    pieces.clear();
    boundingRect = QRect();
    painted = false;
}

void RGObject::paint(QPainter* painter, QPixmap* capturePixmap, RWindow* window)
{
    if (capturePixmap && window && pieces.isEmpty())
        capture(capturePixmap, window);
    for (const RPixmap& piece : qAsConst(pieces))
        piece.paint(painter);
    painted = true;
}

int RGObject::pieceAt(int x, int y) const
{
    for (int i = pickPolygons.size() - 1; i >= 0; --i) {
        if (myPtInPolygonI(pickPolygons.at(i), x, y))
            return i;
    }
    return -1;
}

void RGObject::setBoundingRect(const QRect& rect, double margin, bool unite)
{
    QRect r = rect;
    if (clipping && window)
        r = r.intersected(window->plotRect);
    const int m = static_cast<int>(margin);
    if (unite && boundingRect.isValid()) {
        if (r.isValid())
            boundingRect = boundingRect.united(r.adjusted(-m, -m, m, m));
    } else {
        boundingRect = r.adjusted(-m, -m, m, m);
    }
    if (!boundingRect.isValid())
        boundingRect = QRect(QPoint(0, 0), QPoint(0, 0));
}

bool RGObject::isTemplate() const
{
    return objType == otLegend || objType == otUnitDot || objType == otUnitArrow;
}
