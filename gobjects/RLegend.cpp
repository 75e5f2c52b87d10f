#include "gobjects/RLegend.h"

RLegend::RLegend(RWindow* owner, double x, double y, double fontSize, int textColor, int backgroundColor,
                 int frameColor, LineWidth frameWidth, bool postData, bool clipping, bool dragging)
    : RBox(owner, otLegend, x, y, backgroundColor, frameColor, frameWidth, postData, clipping, dragging),
      textColor(textColor),
      fontSize(fontSize)
{
}

RLegend* RLegend::createClone(RWindow* window)
{
    auto* clone = new RLegend(window ? window : this->window, x, y, fontSize, textColor, backgroundColor, frameColor,
                              frameWidth, postData, clipping, dragging);
    savePropertiesTo(clone);
    return clone;
}

void RLegend::properties(double& fontSize, int& textColor, int& backgroundColor, int& frameColor,
                         LineWidth& frameWidth) const
{
    fontSize = this->fontSize;
    textColor = this->textColor;
    RBox::properties(backgroundColor, frameColor, frameWidth);
}

void RLegend::setProperties(double fontSize, int textColor, int backgroundColor, int frameColor,
                            LineWidth frameWidth)
{
    this->fontSize = fontSize;
    this->textColor = textColor;
    RBox::setProperties(backgroundColor, frameColor, frameWidth);
}

void RLegend::savePropertiesTo(RLegend* other) const
{
    if (!other)
        return;
    other->textColor = textColor;
    other->fontSize = fontSize;
    other->symbolX = symbolX;
    other->textX = textX;
    other->symbolWidth = symbolWidth;
    other->lineSpacing = lineSpacing;
    RBox::savePropertiesTo(other);
}

bool RLegend::remove(RSymbolSet* set)
{
    return symbolSets.removeAll(set) > 0;
}
