#include "drawing/RWindow.h"

#include "maps/RGeographicMap.h"

RWindow::RWindow(RWindow* parent) : parent(parent) { }

RWindow::~RWindow()
{
    releaseProjector();
}

void RWindow::releaseProjector()
{
    if (ownsProjector)
        delete projector;
    projector = nullptr;
    ownsProjector = false;
}

void RWindow::setGeographicMap(RGeographicMap* map)
{
    releaseProjector();
    projector = map;
    if (map)
        map->domain(xMin, xMax, yMin, yMax);
}

void RWindow::userDomain(double& xMin, double& xMax, double& yMin, double& yMax) const
{
    if (projector) {
        projector->domain(xMin, xMax, yMin, yMax);
        return;
    }
    xMin = this->xMin;
    xMax = this->xMax;
    yMin = this->yMin;
    yMax = this->yMax;
}

void RWindow::projectedFromPixel(double px, double py, double& x, double& y) const
{
    x = (px - left) / xPixelsPerUnit + xMin;
    y = (py - bottom) / yPixelsPerUnit + yMin;
}
