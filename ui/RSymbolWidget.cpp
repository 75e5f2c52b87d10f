/*
 * Draws a single plot symbol in the middle of a widget through a private RWindow that stands in
 * for a canvas. Setting up builds that window on the widget and derives the size factor; a paint
 * then fits the window's canvas to the widget and draws with the public fields as they stand, so a
 * changed field shows at the next repaint.
 */
#include "ui/RSymbolWidget.h"

#include "drawing/RColorScale.h"
#include "drawing/RWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// The preview window's extent in cm and in user units on both axes.
constexpr double windowLength = 30;

} // namespace

RSymbolWidget::RSymbolWidget(QWidget* parent, RColorScale* colorScale, double size, int color,
                             SymbolType symbolType, int secondColor, LineWidth lineWidth, LineStyle lineStyle)
    : QWidget(parent), size(size), color(color), symbolType(symbolType), secondColor(secondColor),
      lineWidth(lineWidth), lineStyle(lineStyle), parentWidget(parent), colScale(colorScale)
{
    setupWindow();
}

RSymbolWidget::~RSymbolWidget() = default;

// The factor belongs to the width at this moment: at 96 dpi and 225 pixels it is 2 * 96 * 30 /
// (2.56 * 225) = 10. A later change of width needs another call.
void RSymbolWidget::setupWindow()
{
    move(0, 0);
    win = std::make_unique<RWindow>(nullptr, 0, windowLength, windowLength, 0, 0, windowLength, windowLength, 0,
                                    static_cast<QPaintDevice*>(this));
    if (colScale)
        win->colorScale = *colScale;
    // The divisor is 2.56, not 2.54: the previews have always been drawn at this size.
    sizeFac = width() > 0 ? 2 * logicalDpiX() * windowLength / (2.56 * width()) : 1;
    centreX = windowLength / 2;
    centreY = windowLength / 2;
}

void RSymbolWidget::setColorScale(RColorScale* colorScale)
{
    colScale = colorScale;
    if (colScale && win)
        win->colorScale = *colScale;
}

void RSymbolWidget::paintEvent(QPaintEvent*)
{
    if (!win)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    win->setCanvas(width(), height(), false);
    const double x = centreX;
    const double y = centreY;
    win->drawSymbols(&painter, nullptr, &x, &y, 1, symbolType, size * sizeFac, secondColor, lineWidth, lineStyle,
                     color);
}
