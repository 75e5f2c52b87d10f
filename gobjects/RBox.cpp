/*
 * Draws a framed rectangle at a projected anchor and gives its subclasses the shared steps for
 * measuring, drawing and picking a box with text. draw calls the virtual setGeometry first, which
 * fills the projected origin and, in subclasses, the box size; corners, bounding rectangle and
 * text position all follow from these. drawUnitBox puts text and a sign on top of that frame, and
 * capture uses the bounding rectangle that drawing leaves behind.
 */
#include "gobjects/RBox.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "drawing/RWindow.h"

#include <QPainter>
#include <QPolygonF>
#include <QString>

#include <cmath>

// The box size is not passed in: it stays 0 until a subclass's setGeometry sets it.
RBox::RBox(RWindow* owner, RObjectType type, double x, double y, int backgroundColor, int frameColor,
           LineWidth frameWidth, bool postData, bool clipping, bool dragging)
    : RGObject(owner, type, postData, clipping, dragging), backgroundColor(backgroundColor), frameColor(frameColor),
      frameWidth(frameWidth), x(x), y(y)
{
    automatic = true;
}

// Without a projector the origin is simply the mapped x and y. The box size is left untouched for
// the subclass to set.
void RBox::setGeometry(QPainter*)
{
    originX = mapLongitude(x, QEL::LonRelative);
    originY = y;
    if (window && window->projector)
        window->projector->project(originX, originY);
}

// Both results are zeroed first, so empty text returns 0 for each without reaching the renderer.
// The height comes from the font, not from the extent of this text.
void RBox::measureText(QPainter* painter, const QString& text, double size, double& width, double& height)
{
    width = 0;
    height = 0;
    if (text.isEmpty())
        return;
    DRAWLABELINFO info;
    RTextRenderer::instance()->scanString(painter, text, size, &info, 0);
    width = info.labelWidth;
    height = info.fontHeight;
}

QEL::Status RBox::draw(QPainter* painter, RPostscript* ps, RWindow*)
{
    if (!window)
        return QEL::NoErr;
    RClipSwitcher clip(window, painter, clipping, nullptr);
    // A virtual call, so the subclass's size is in place before the corners below are computed.
    setGeometry(painter);
    QEL::Status status = psObjectBegin(ps, "RBox");
    {
        // The block limits the switched-off antialiasing to the frame.
        RAaSwitcher antialiasing(painter, false);
        // Five points for four corners: the last repeats the first to close the outline.
        const QPolygonF box(QVector<QPointF> {{originX, originY},
                                              {originX + boxWidth, originY},
                                              {originX + boxWidth, originY + boxHeight},
                                              {originX, originY + boxHeight},
                                              {originX, originY}});
        window->drawPoly(painter, ps, box, backgroundColor, frameColor, frameWidth, lsSolid);
    }
    status = psObjectEnd(ps, "RBox", status);
    // Pixel y counts downwards, so the rectangle starts at the box's upper edge, originY +
    // boxHeight. A width of 2 units at 50 pixels per unit gives 100 pixels.
    const QRect pixels(window->pixelX(originX), window->pixelY(originY + boxHeight),
                       static_cast<int>(std::fabs(boxWidth * window->xPixelsPerUnit)),
                       static_cast<int>(std::fabs(boxHeight * window->yPixelsPerUnit)));
    setBoundingRect(pixels, 0.1 * window->xPixelsPerCm, false);
    return status;
}

void RBox::capture(QPixmap* pixmap, RWindow* target)
{
    drawForCapture(pixmap, target);
    // Tested after the drawing, which sets boundingRect. The margin is half the frame's pen plus 2
    // pixels, so a 4 pixel pen gives 4.
    if (window && boundingRect.isValid())
        captureRect(pixmap, boundingRect, window->pixelLineWidth(frameWidth) / 2 + 2, true, false);
}

// Reads window unchecked, so callers must have one. h is measured on "M" in both branches and so
// does not depend on the text, even when that is empty.
void RBox::measureUnitText(QPainter* painter, const QString& text, double fontSize, double painterShare,
                           double pageShare, double& t, double& e, double& h) const
{
    const double size = fontSize * window->fontSizeDeviceFactor;
    const double p = window->xPixelsPerCm;
    if (painter) {
        double th = 0, mw = 0;
        measureText(painter, text, size, t, th);
        measureText(painter, QStringLiteral("M"), size, mw, h);
        // With a share of 0.5 and an "M" 12 pixels wide the margin is 6 pixels.
        e = painterShare * mw;
        return;
    }
    double cw = 0, ch = 0;
    getStringBoxSize(text, size, cw, ch);
    // getStringBoxSize results are multiplied by pixels per centimetre to match the painter's
    // branch; empty text is set to 0 as measureText does.
    t = text.isEmpty() ? 0 : 0.9 * p * cw;
    getStringBoxSize(QStringLiteral("M"), size, cw, ch);
    e = pageShare * p * cw;
    h = 0.975 * p * ch;
}

// textX is a reference because RBox::draw runs setGeometry, which may change the subclass member
// behind it; passed by value it would hold the position from before.
QEL::Status RBox::drawUnitBox(QPainter* painter, RPostscript* ps, RWindow* target, const char* name,
                              const QString& text, const double& textX, int textColor, double fontSize,
                              const std::function<void(double)>& sign)
{
    if (!window)
        return QEL::NoErr;
    // Qualified so that it draws the plain frame; a virtual call would enter the subclass's own
    // draw.
    QEL::Status status = RBox::draw(painter, ps, target);
    // The clipping set inside RBox::draw ended with that call, so it is set again for the text and
    // sign.
    RClipSwitcher clip(window, painter, clipping, nullptr);
    const QEL::Status begin = psObjectBegin(ps, name);
    // The first error is kept: a failure while drawing the frame is not replaced by the result of
    // opening the object.
    status = status == QEL::NoErr ? begin : status;
    const double ym = originY + 0.5 * boxHeight;
    window->drawString(painter, ps, text, textX, ym, 0, fontSize, RTextAlign(RTextAlign::LeftCenter), textColor, -1, -1,
                       lwNone, lsSolid);
    sign(ym);
    return psObjectEnd(ps, name, status);
}

// When the points cannot be moved the template is left alone too, so both keep the same anchor.
bool RBox::translateBox(int dx, int dy, RBox* windowTemplate)
{
    if (!translatePoints(dx, dy, &x, &y, 1))
        return false;
    if (windowTemplate) {
        windowTemplate->x = x;
        windowTemplate->y = y;
    }
    return true;
}

void RBox::properties(int& backgroundColor, int& frameColor, LineWidth& frameWidth) const
{
    backgroundColor = this->backgroundColor;
    frameColor = this->frameColor;
    frameWidth = this->frameWidth;
}

void RBox::setProperties(int backgroundColor, int frameColor, LineWidth frameWidth)
{
    this->backgroundColor = backgroundColor;
    this->frameColor = frameColor;
    this->frameWidth = frameWidth;
}

// The projected origin and size are copied as well, so the other box has a geometry before its
// first drawing. Owner, clipping and dragging flags are not passed on.
void RBox::savePropertiesTo(RBox* other) const
{
    if (!other)
        return;
    other->setProperties(backgroundColor, frameColor, frameWidth);
    other->x = x;
    other->y = y;
    other->originX = originX;
    other->originY = originY;
    other->boxWidth = boxWidth;
    other->boxHeight = boxHeight;
}
