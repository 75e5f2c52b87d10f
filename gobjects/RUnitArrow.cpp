/*
 * Lays out and draws a box with a horizontal arrow and a text beside it. setGeometry() measures
 * the text and derives the box size and the X positions of arrow and text; draw() then uses these
 * positions and leaves the vertical one to the shared box routine. The positions are 0 in a new
 * object, so they must be computed or copied before they mean anything.
 */
#include "gobjects/RUnitArrow.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RWindow.h"

#include <QPainter>

RUnitArrow::RUnitArrow(RWindow* owner, double x, double y, double arrowLength, const QString& text, int color,
                       double fontSize, int backgroundColor, int frameColor, LineWidth frameWidth, bool postData,
                       bool clipping, bool dragging)
    : RBox(owner, otUnitArrow, x, y, backgroundColor, frameColor, frameWidth, postData, clipping, dragging),
      arrowLength(arrowLength), arrowColor(color), text(text), textColor(color), fontSize(fontSize)
{
}

RUnitArrow* RUnitArrow::createClone(RWindow* window)
{
    auto* clone = new RUnitArrow(window ? window : this->window, x, y, arrowLength, text, textColor, fontSize,
                                 backgroundColor, frameColor, frameWidth, postData, clipping, dragging);
    // The constructor does not take the positions, so they are copied to let the clone match
    // without being measured again.
    clone->arrowX = arrowX;
    clone->textX = textX;
    RBox::savePropertiesTo(clone);
    return clone;
}

void RUnitArrow::properties(double& arrowLength, int& arrowColor, int& textColor, double& fontSize,
                            int& backgroundColor, int& frameColor, LineWidth& frameWidth) const
{
    arrowLength = this->arrowLength;
    arrowColor = this->arrowColor;
    textColor = this->textColor;
    fontSize = this->fontSize;
    RBox::properties(backgroundColor, frameColor, frameWidth);
}

void RUnitArrow::setProperties(double arrowLength, int arrowColor, int textColor, double fontSize, int backgroundColor,
                               int frameColor, LineWidth frameWidth)
{
    this->arrowLength = arrowLength;
    this->arrowColor = arrowColor;
    this->textColor = textColor;
    this->fontSize = fontSize;
    RBox::setProperties(backgroundColor, frameColor, frameWidth);
}

void RUnitArrow::savePropertiesTo(RUnitArrow* other) const
{
    if (!other)
        return;
    other->setProperties(arrowLength, arrowColor, textColor, fontSize, backgroundColor, frameColor, frameWidth);
    other->text = text;
    other->arrowX = arrowX;
    other->textX = textX;
    RBox::savePropertiesTo(other);
}

void RUnitArrow::setGeometry(QPainter* painter)
{
    RBox::setGeometry(painter);
    if (!window)
        return;
    const double p = window->xPixelsPerCm;
    // The arrow length goes from cm to pixels, the unit in which the whole layout is summed.
    const double a = p * arrowLength;
    double t = 0, e = 0, h = 0;
    measureUnitText(painter, text, fontSize, 0.75, 1.1, t, e, h);
    const double px = window->xPixelsPerUnit;
    const double py = window->yPixelsPerUnit;
    // From left to right: gap e, arrow a, gap e, text t, gap e. With e = 10, a = 40 and t = 50 the
    // box is 120 pixels wide, the arrow's centre lies at 30 and the text at 60. Sums are cut to
    // whole pixels first and then divided into window units.
    boxWidth = static_cast<int>(3 * e + a + t) / px;
    boxHeight = static_cast<int>(-1.2 * h) / py;
    arrowX = static_cast<int>(0.5 * a + e) / px + originX;
    textX = static_cast<int>(2 * e + a) / px + originX;
}

QEL::Status RUnitArrow::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    // The box routine calls back with the height ym for the arrow. The X position and the angle
    // are locals because drawArrows() takes addresses; angle 0 keeps the arrow level.
    return drawUnitBox(painter, ps, target, "UnitArrow", text, textX, textColor, fontSize, [&](double ym) {
        double ax = arrowX;
        const double angle = 0;
        window->drawArrows(painter, ps, &ax, &ym, 1, &arrowLength, &angle, 1, arrowColor, lwThin, lsSolid);
    });
}

bool RUnitArrow::translate(int dx, int dy, RWindow* target)
{
    // The window passed in has precedence over the object's own; with neither, no template is
    // moved along.
    RWindow* w = target ? target : window;
    return translateBox(dx, dy, w ? w->unitArrowTemplate.get() : nullptr);
}
