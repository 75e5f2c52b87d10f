/*
 * Lays out and draws a box with a sample dot and a text beside it. setGeometry() turns the dot
 * size and the measured text into the box size and the X positions of dot and text, which draw()
 * uses later; the height at which the dot sits comes from the shared box routine. The positions
 * are 0 until they are computed or copied from another object.
 */
#include "gobjects/RUnitDot.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RWindow.h"

#include <QPainter>

#include <algorithm>

RUnitDot::RUnitDot(RWindow* owner, double x, double y, double dotSize, int dotColor, int dotBorderColor,
                   LineWidth dotBorderWidth, const QString& text, int textColor, double fontSize, int backgroundColor,
                   int frameColor, LineWidth frameWidth, bool postData, bool clipping, bool dragging)
    : RBox(owner, otUnitDot, x, y, backgroundColor, frameColor, frameWidth, postData, clipping, dragging),
      dotSize(dotSize), dotColor(dotColor), dotBorderColor(dotBorderColor), dotBorderWidth(dotBorderWidth), text(text),
      textColor(textColor), fontSize(fontSize)
{
}

RUnitDot* RUnitDot::createClone(RWindow* window)
{
    auto* clone
        = new RUnitDot(window ? window : this->window, x, y, dotSize, dotColor, dotBorderColor, dotBorderWidth, text,
                       textColor, fontSize, backgroundColor, frameColor, frameWidth, postData, clipping, dragging);
    // Not among the constructor's arguments, so a clone would otherwise start with both positions
    // at 0.
    clone->dotX = dotX;
    clone->textX = textX;
    RBox::savePropertiesTo(clone);
    return clone;
}

void RUnitDot::properties(double& dotSize, int& dotColor, int& dotBorderColor, int& textColor, double& fontSize,
                          int& backgroundColor, int& frameColor, LineWidth& frameWidth) const
{
    dotSize = this->dotSize;
    dotColor = this->dotColor;
    dotBorderColor = this->dotBorderColor;
    textColor = this->textColor;
    fontSize = this->fontSize;
    RBox::properties(backgroundColor, frameColor, frameWidth);
}

void RUnitDot::setProperties(double dotSize, int dotColor, int dotBorderColor, int textColor, double fontSize,
                             int backgroundColor, int frameColor, LineWidth frameWidth)
{
    this->dotSize = dotSize;
    this->dotColor = dotColor;
    this->dotBorderColor = dotBorderColor;
    this->textColor = textColor;
    this->fontSize = fontSize;
    RBox::setProperties(backgroundColor, frameColor, frameWidth);
}

void RUnitDot::savePropertiesTo(RUnitDot* other) const
{
    if (!other)
        return;
    // dotX and textX are not handed over; the other box gets them from its own setGeometry().
    other->setProperties(dotSize, dotColor, dotBorderColor, textColor, fontSize, backgroundColor, frameColor,
                         frameWidth);
    RBox::savePropertiesTo(other);
}

void RUnitDot::setGeometry(QPainter* painter)
{
    RBox::setGeometry(painter);
    if (!window)
        return;
    const double p = window->xPixelsPerCm;
    // The dot size counts in tenths of a cm: size 5 at 40 pixels per cm gives 20 pixels.
    const double d = 0.1 * dotSize * p;
    double t = 0, e = 0, h = 0;
    measureUnitText(painter, text, fontSize, 0.5, 0.8, t, e, h);
    const double px = window->xPixelsPerUnit;
    const double py = window->yPixelsPerUnit;
    // From left to right: gap e, dot d, gap e, text t, gap e. With e = 10, d = 20 and t = 50 the
    // box is 100 pixels wide, the dot's centre lies at 20 and the text at 40.
    boxWidth = static_cast<int>(3 * e + d + t) / px;
    // The taller of text and dot sets the height, so a large dot still fits: h = 15 and d = 20
    // give the larger of 18 and 22, thus 22 pixels.
    boxHeight = static_cast<int>(-std::max(1.2 * h, 1.1 * d)) / py;
    dotX = static_cast<int>(0.5 * d + e) / px + originX;
    textX = static_cast<int>(2 * e + d) / px + originX;
}

QEL::Status RUnitDot::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    // The dot is drawn through the same symbol routine as a symbol set, with one point at dotX and
    // the height handed to the callback.
    return drawUnitBox(painter, ps, target, "UnitDot", text, textX, textColor, fontSize, [&](double ym) {
        double dx = dotX;
        window->drawSymbols(painter, ps, &dx, &ym, 1, stDot, dotSize, dotBorderColor, lwVeryThin, lsSolid, dotColor);
    });
}

bool RUnitDot::translate(int dx, int dy, RWindow* target)
{
    // Falls back to the object's own window; without any window the box moves with no template.
    RWindow* w = target ? target : window;
    return translateBox(dx, dy, w ? w->unitDotTemplate.get() : nullptr);
}
