#include "gobjects/RUnitArrow.h"

RUnitArrow::RUnitArrow(RWindow* owner, double x, double y, double arrowLength, const QString& text, int color,
                       double fontSize, int backgroundColor, int frameColor, LineWidth frameWidth, bool postData,
                       bool clipping, bool dragging)
    : RBox(owner, otUnitArrow, x, y, backgroundColor, frameColor, frameWidth, postData, clipping, dragging),
      arrowLength(arrowLength),
      arrowColor(color),
      text(text),
      textColor(color),
      fontSize(fontSize)
{
}

RUnitArrow* RUnitArrow::createClone(RWindow* window)
{
    auto* clone = new RUnitArrow(window ? window : this->window, x, y, arrowLength, text, textColor, fontSize,
                                 backgroundColor, frameColor, frameWidth, postData, clipping, dragging);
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

void RUnitArrow::setProperties(double arrowLength, int arrowColor, int textColor, double fontSize,
                               int backgroundColor, int frameColor, LineWidth frameWidth)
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

