#include "app/RCanvas.h"

#include "drawing/RWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

RCanvas::RCanvas(QWidget* parent, int width, int height) : QWidget(parent)
{
    resizeCanvas(width, height);
}

RCanvas::~RCanvas() = default;

void RCanvas::resizeCanvas(int width, int height)
{
    endPainting();
    display = QPixmap(std::max(1, width), std::max(1, height));
    work = QPixmap(display.size());
    display.fill(backgroundColor);
    work.fill(backgroundColor);
    resize(display.size());
}

void RCanvas::erase()
{
    endPainting();
    display.fill(backgroundColor);
}

void RCanvas::refresh()
{
    update();
}

void RCanvas::refresh(const QRect& rect)
{
    update(rect);
}

void RCanvas::autoScroll(RWindow* window)
{
    if (!window)
        return;
    scrolledTo = window;
    // The scroll area's viewport is the canvas's parent.
    QWidget* viewport = parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!area)
        return;
    const QPoint centre = window->plotRect.center();
    area->ensureVisible(centre.x(), centre.y(), area->viewport()->width() / 2, area->viewport()->height() / 2);
}

void RCanvas::locateMouse()
{
    if (locateMouseHook)
        locateMouseHook();
}

QPainter* RCanvas::painter()
{
    if (!displayPainter)
        displayPainter = std::make_unique<QPainter>(&display);
    return displayPainter.get();
}

void RCanvas::endPainting()
{
    displayPainter.reset();
}

void RCanvas::paintEvent(QPaintEvent* event)
{
    endPainting();
    if (!paintingEnabled)
        return;
    QPainter p(this);
    p.drawPixmap(event->rect(), display, event->rect());
}
