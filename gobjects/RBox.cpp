#include "gobjects/RBox.h"

RBox::RBox(RWindow* owner, RObjectType type, double x, double y, int backgroundColor, int frameColor,
           LineWidth frameWidth, bool postData, bool clipping, bool dragging)
    : RGObject(owner, type, postData, clipping, dragging),
      backgroundColor(backgroundColor),
      frameColor(frameColor),
      frameWidth(frameWidth),
      x(x),
      y(y)
{
    automatic = true;
}

// The box's drawing comes with its layout; until then a box keeps no pieces.
void RBox::capture(QPixmap*, RWindow*)
{
    erase();
}

QEL::Status RBox::draw(QPainter*, RPostscript*, RWindow*)
{
    return QEL::NoErr;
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
