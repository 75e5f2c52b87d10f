#include "gobjects/RUnitDot.h"

RUnitDot::RUnitDot(RWindow* owner, double x, double y, double dotSize, int dotColor, int dotBorderColor,
                   LineWidth dotBorderWidth, const QString& text, int textColor, double fontSize, int backgroundColor,
                   int frameColor, LineWidth frameWidth, bool postData, bool clipping, bool dragging)
    : RBox(owner, otUnitDot, x, y, backgroundColor, frameColor, frameWidth, postData, clipping, dragging),
      dotSize(dotSize),
      dotColor(dotColor),
      dotBorderColor(dotBorderColor),
      dotBorderWidth(dotBorderWidth),
      text(text),
      textColor(textColor),
      fontSize(fontSize)
{
}

RUnitDot* RUnitDot::createClone(RWindow* window)
{
    auto* clone = new RUnitDot(window ? window : this->window, x, y, dotSize, dotColor, dotBorderColor,
                               dotBorderWidth, text, textColor, fontSize, backgroundColor, frameColor, frameWidth,
                               postData, clipping, dragging);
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
    other->setProperties(dotSize, dotColor, dotBorderColor, textColor, fontSize, backgroundColor, frameColor,
                         frameWidth);
    RBox::savePropertiesTo(other);
}
