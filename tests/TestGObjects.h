#pragma once

#include "drawing/RPixmap.h"
#include "drawing/RWindow.h"
#include "gobjects/RSymbol.h"

#include <QPixmap>
#include <QPolygon>
#include <QRect>

#include <vector>

// A graphics object of the tests: it captures a fixed pixel rectangle as one piece with one pick
// polygon, keeps one user position through window changes and records its draws in a shared log.
// It is a symbol, so that what reads a symbol's properties (the view's snapshots) finds them.
class PickObject : public RSymbol
{
public:
    PickObject(RWindow* owner, const QRect& rect, bool postData = true, bool dragging = false)
        : RSymbol(owner, 0, 0, stSquare, 1, -1, 0, lwThin, lsSolid, postData, false, dragging), rect(rect)
    {
    }

    void capture(QPixmap* pixmap, RWindow*) override
    {
        erase();
        ++captures;
        boundingRect = rect;
        pieces.append(RPixmap(pixmap, rect));
        pickPolygons.append(QPolygon(rect, true));
    }
    bool convertCoords(RWindow* target) override
    {
        if (!target || target == window)
            return false;
        target->convertCoords(window, &x, &y, 1, true);
        window = target;
        return true;
    }
    PickObject* createClone(RWindow* target) override
    {
        auto* clone = new PickObject(target ? target : window, rect, postData, dragging);
        clone->automatic = automatic;
        clone->x = x;
        clone->y = y;
        return clone;
    }
    RSymbol* createCopy(RWindow*) override { return nullptr; }
    void save(FILE*, RWindow*) override { }
    // Writes no file, as a graphics object without a format of its own.
    int saveInFile(const QString& path, DataForOGR* output) override { return RGObject::saveInFile(path, output); }
    bool translate(int dx, int dy, RWindow*) override { return translateBase(dx, dy, x, y); }
    QEL::Status draw(QPainter*, RPostscript*, RWindow*) override
    {
        boundingRect = rect;
        if (drawLog)
            drawLog->push_back(this);
        return drawStatus;
    }

    QRect rect;
    int captures = 0;
    std::vector<const RGObject*>* drawLog = nullptr;
    QEL::Status drawStatus = QEL::NoErr;
};
