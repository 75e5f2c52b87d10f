/*
 * Lays out and draws a box with one row per listed symbol set: its symbol, its label and, where it
 * has one, a sample of its line. setGeometry measures the labels in pixels and stores the layout
 * in projected units. draw only reads those stored values, so they must be up to date with the
 * window's scale, the font size and the list before the rows are drawn. While no set is listed,
 * drawing and picking both stop early.
 */
#include "gobjects/RLegend.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RWindow.h"
#include "gobjects/RSymbolSet.h"

#include <QPainter>

#include <algorithm>

namespace {
// Text size in pixels: as drawn with a painter, else estimated from the page size.
void measure(const RWindow* window, QPainter* painter, const QString& text, double size, double& width, double& height)
{
    if (painter) {
        RBox::measureText(painter, text, size, width, height);
        return;
    }
    // The estimate comes in centimetres, so both sizes are scaled to pixels, the height by the
    // horizontal resolution too. Empty text counts as zero in both directions.
    getStringBoxSize(text, size, width, height);
    width = text.isEmpty() ? 0 : width * window->xPixelsPerCm;
    height = text.isEmpty() ? 0 : height * window->xPixelsPerCm;
}
} // namespace

RLegend::RLegend(RWindow* owner, double x, double y, double fontSize, int textColor, int backgroundColor,
                 int frameColor, LineWidth frameWidth, bool postData, bool clipping, bool dragging)
    : RBox(owner, otLegend, x, y, backgroundColor, frameColor, frameWidth, postData, clipping, dragging),
      textColor(textColor), fontSize(fontSize)
{
}

RLegend* RLegend::createClone(RWindow* window)
{
    auto* clone = new RLegend(window ? window : this->window, x, y, fontSize, textColor, backgroundColor, frameColor,
                              frameWidth, postData, clipping, dragging);
    // The layout values go along, but the clone's list of symbol sets stays empty, so it draws
    // nothing until sets are added to it.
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

void RLegend::setProperties(double fontSize, int textColor, int backgroundColor, int frameColor, LineWidth frameWidth)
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
    // Only the list entries go; the set itself is not deleted.
    return symbolSets.removeAll(set) > 0;
}

void RLegend::setGeometry(QPainter* painter)
{
    if (symbolSets.isEmpty() || !window)
        return;
    RBox::setGeometry(painter);
    const double size = fontSize * window->fontSizeDeviceFactor * window->fontSizeFactor;
    double w = 0, h = 0;
    measure(window, painter, QStringLiteral("M"), size, w, h);
    // All horizontal distances are multiples of e. If "M" is 16 pixels wide, e is 12: the line
    // sample is 30 pixels long and centred at 27, labels start at 54, and the box is 66 pixels
    // plus the widest label.
    const double e = 0.75 * w;
    double widest = 0;
    for (const RSymbolSet* set : qAsConst(symbolSets)) {
        double lw = 0, lh = 0;
        measure(window, painter, set->legendText, size, lw, lh);
        widest = std::max(widest, lw);
    }
    const double px = window->xPixelsPerUnit;
    const double py = window->yPixelsPerUnit;
    // Sizes are cut to whole pixels before they are divided into projected units.
    symbolWidth = static_cast<int>(2.5 * e) / px;
    lineSpacing = static_cast<int>(-1.1 * h) / py;
    boxWidth = static_cast<int>(5.5 * e + widest) / px;
    // Row centres lie at 0.65, 1.65 and so on, so the extra 0.3 leaves equal margins: three rows
    // give 3.3 spacings, with 0.65 beyond the last centre.
    boxHeight = (symbolSets.size() + 0.3) * lineSpacing;
    symbolX = static_cast<int>(2.25 * e) / px + originX;
    textX = static_cast<int>(4.5 * e) / px + originX;
}

QEL::Status RLegend::draw(QPainter* painter, RPostscript* ps, RWindow* target)
{
    if (symbolSets.isEmpty() || !window) {
        // An emptied legend must not keep the rectangle of its last drawing.
        boundingRect = QRect();
        return QEL::NoErr;
    }
    QEL::Status status = RBox::draw(painter, ps, target);
    RClipSwitcher clip(window, painter, clipping, nullptr);
    const QEL::Status begin = psObjectBegin(ps, "Legend");
    // The first failure is kept: an error from the box outranks one from the object's start.
    status = status == QEL::NoErr ? begin : status;
    for (int i = 0; i < symbolSets.size(); ++i) {
        const RSymbolSet* set = symbolSets.at(i);
        double rowY = originY + (0.65 + i) * lineSpacing;
        // A set with a single point has no line to show, so its row gets the symbol alone.
        if (set->lineWidth != lwNone && set->x.size() > 1)
            window->drawLine(painter, ps, symbolX - symbolWidth / 2, rowY, symbolX + symbolWidth / 2, rowY,
                             set->lineColor, set->lineWidth, set->lineStyle);
        double sx = symbolX;
        window->drawSymbols(painter, ps, &sx, &rowY, 1, set->symbolType, set->size, set->borderColor, set->borderWidth,
                            set->borderStyle, set->fillColor);
        window->drawString(painter, ps, set->legendText, textX, rowY, 0, fontSize, RTextAlign(RTextAlign::LeftCenter),
                           textColor, -1, -1, lwNone, lsSolid);
    }
    return psObjectEnd(ps, "Legend", status);
}

void RLegend::capture(QPixmap* pixmap, RWindow* target)
{
    if (symbolSets.isEmpty()) {
        erase();
        return;
    }
    RBox::capture(pixmap, target);
}

bool RLegend::translate(int dx, int dy, RWindow* target)
{
    RWindow* w = target ? target : window;
    return translateBox(dx, dy, w ? w->legendTemplate.get() : nullptr);
}
