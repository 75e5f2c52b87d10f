#pragma once

#include "drawing/RPixmap.h"

#include <QList>
#include <QPolygon>
#include <QRect>

class RWindow;

// Redirects a window to a canvas of another size (image export, highlighting) and restores the
// canvas, the font device factor and every graphics object's captured state when it ends. The
// window's object list must not change meanwhile.
class RWindowRedirector
{
public:
    // A device factor of -1 scales the current one with the width ratio of the new canvas; margin
    // is the border around the new canvas that the drawing may reach.
    RWindowRedirector(RWindow* window, int width, int height, double deviceFactor, bool offScreen, int margin = 0);
    RWindowRedirector(const RWindowRedirector&) = delete;
    RWindowRedirector& operator=(const RWindowRedirector&) = delete;
    ~RWindowRedirector();

private:
    struct ObjectState
    {
        bool painted;
        QRect boundingRect;
        QList<QPolygon> pickPolygons;
        QList<RPixmap> pieces;
    };

    RWindow* window = nullptr;
    int savedWidth = 0;
    int savedHeight = 0;
    int savedMargin = 0;
    bool savedOffScreen = false;
    bool requestedOffScreen = false;
    double savedDeviceFactor = 1;
    QRect savedBoundingRect;
    QList<ObjectState> objects;
};
