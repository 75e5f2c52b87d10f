#include "drawing/RWindowRedirector.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"

#include <algorithm>

RWindowRedirector::RWindowRedirector(RWindow* window, int width, int height, double deviceFactor, bool offScreen,
                                     int margin)
    : window(window), requestedOffScreen(offScreen)
{
    if (!window)
        return;
    savedWidth = window->canvasWidth;
    savedHeight = window->canvasHeight;
    savedOffScreen = window->offScreen;
    savedDeviceFactor = window->fontSizeDeviceFactor;
    savedBoundingRect = window->boundingRect;
    savedMargin = window->canvasMargin;
    // An unset canvas draws at its effective width, which is never 0.
    if (deviceFactor == -1)
        deviceFactor = savedDeviceFactor * fontDeviceAdjustmentFactor(double(width) / window->effCanvasWidth);
    // Implicitly shared copies: whatever the redirected drawing changes detaches from them.
    objects.reserve(window->gObjList.size());
    for (const RGObject* object : qAsConst(window->gObjList))
        objects.append({object->painted, object->boundingRect, object->pickPolygons, object->pieces});
    window->canvasMargin = margin;
    window->setCanvas(width, height, offScreen);
    window->setFontSizeDeviceFactor(deviceFactor);
}

RWindowRedirector::~RWindowRedirector()
{
    if (!window)
        return;
    window->canvasMargin = savedMargin;
    window->setCanvas(savedWidth, savedHeight, requestedOffScreen);
    window->setFontSizeDeviceFactor(savedDeviceFactor);
    window->offScreen = savedOffScreen;
    window->setBoundingRect(savedBoundingRect, 0, false);
    const int n = std::min(objects.size(), window->gObjList.size());
    for (int i = 0; i < n; ++i) {
        RGObject* object = window->gObjList.at(i);
        const ObjectState& saved = objects.at(i);
        object->painted = saved.painted;
        // Assigned, not set: the object's own setter would clip the rectangle or turn a null one into (0, 0).
        object->boundingRect = saved.boundingRect;
        object->pickPolygons = saved.pickPolygons;
        object->pieces = saved.pieces;
    }
}
