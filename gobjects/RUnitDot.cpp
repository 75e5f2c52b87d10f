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

void RUnitDot::setGeometry(QPainter* painter)
{
    RBox::setGeometry(painter);
    if (!window)
        return;
    const double p = window->xPixelsPerCm;
    const double d = 0.1 * dotSize * p;
    const double size = fontSize * window->fontSizeDeviceFactor;
    double t = 0, e = 0, h = 0;
    if (painter) {
        double th = 0, mw = 0;
        measureText(painter, text, size, t, th);
        measureText(painter, QStringLiteral("M"), size, mw, h);
        e = 0.5 * mw;
    } else {
        double cw = 0, ch = 0;
        getStringBoxSize(text, size, cw, ch);
        t = text.isEmpty() ? 0 : 0.9 * p * cw;
        getStringBoxSize(QStringLiteral("M"), size, cw, ch);
        e = 0.8 * p * cw;
        h = 0.975 * p * ch;
    }
    const double px = window->xPixelsPerUnit;
    const double py = window->yPixelsPerUnit;
    boxWidth = static_cast<int>(3 * e + d + t) / px;
    boxHeight = static_cast<int>(-std::max(1.2 * h, 1.1 * d)) / py;
    dotX = static_cast<int>(0.5 * d + e) / px + originX;
    textX = static_cast<int>(2 * e + d) / px + originX;
}

QEL::Status RUnitDot::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    if (!window)
        return QEL::NoErr;
    QEL::Status status = RBox::draw(painter, ps, target);
    RClipSwitcher clip(window, painter, clipping, nullptr);
    const QEL::Status begin = psObjectBegin(ps, "UnitDot");
    status = status == QEL::NoErr ? begin : status;
    double ym = originY + 0.5 * boxHeight;
    window->drawString(painter, ps, text, textX, ym, 0, fontSize, RTextAlign(RTextAlign::LeftCenter), textColor, -1, -1,
                       lwNone, lsSolid);
    double dx = dotX;
    window->drawSymbols(painter, ps, &dx, &ym, 1, stDot, dotSize, dotBorderColor, lwVeryThin, lsSolid, dotColor);
    return psObjectEnd(ps, "UnitDot", status);
}

bool RUnitDot::translate(int dx, int dy, RWindow* target)
{
    RWindow* w = target ? target : window;
    return translateBox(dx, dy, w ? w->unitDotTemplate.get() : nullptr);
}
