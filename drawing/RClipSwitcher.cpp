/*
 * Turns a window's clipping on or off while the object lives. doSwitch records the window's
 * clipping flag before changing anything, and the destructor clips or unclips by that flag.
 */
#include "drawing/RClipSwitcher.h"

#include "drawing/RWindow.h"

#include <QPainter>
#include <QPainterPath>

RClipSwitcher::RClipSwitcher(RWindow* window, QPainter* painter, bool on, const QPolygonF* polygon)
    : window(window), painter(painter), polygon(polygon)
{
    doSwitch(on, polygon);
}

RClipSwitcher::~RClipSwitcher()
{
    if (!window)
        return;
    if (savedClipping)
        window->clip(painter, -1, lwNone);
    else
        window->unclip(painter);
}

void RClipSwitcher::doSwitch(bool on, const QPolygonF* polygon)
{
    if (!window)
        return;
    this->polygon = polygon;
    savedClipping = window->clipping;
    if (!on) {
        window->unclip(painter);
        return;
    }
    // This clip must come first: the polygon below is intersected with it.
    window->clip(painter, -1, lwNone);
    if (polygon && painter) {
        QPainterPath path;
        path.addPolygon(window->matrix.map(*polygon));
        path.closeSubpath();
        painter->setClipPath(path, Qt::IntersectClip);
    }
}
