#include "app/RCanvas.h"

#include "drawing/RWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

RCanvas::RCanvas(QWidget* parent, int width, int height) : QWidget(parent)
{
    resizeCanvas(width, height);
}

RCanvas::~RCanvas()
{
    // Mouse tools are children that draw into the picture with its painter: they go while both
    // still live.
    QList<QPointer<QObject>> tools;
    for (QObject* child : children()) {
        if (!child->isWidgetType())
            tools.append(child);
    }
    for (const QPointer<QObject>& tool : tools)
        delete tool.data();
}

void RCanvas::resizeCanvas(int width, int height)
{
    // The painter cannot outlive the picture it paints.
    displayPainter.reset();
    display = QPixmap(std::max(1, width), std::max(1, height));
    work = QPixmap(display.size());
    display.fill(backgroundColor);
    work.fill(backgroundColor);
    resize(display.size());
}

void RCanvas::erase()
{
    endPainting();
    if (!displayPainter) {
        display.fill(backgroundColor);
        return;
    }
    // A picture cannot be filled while a held painter is open on it.
    displayPainter->save();
    displayPainter->setWorldTransform(QTransform());
    displayPainter->setClipping(false);
    displayPainter->setCompositionMode(QPainter::CompositionMode_Source);
    displayPainter->fillRect(display.rect(), backgroundColor);
    displayPainter->restore();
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
    if (painterHolds == 0)
        displayPainter.reset();
}

void RCanvas::holdPainter(bool hold)
{
    painterHolds = std::max(0, painterHolds + (hold ? 1 : -1));
}

void RCanvas::paintEvent(QPaintEvent* event)
{
    endPainting();
    if (!paintingEnabled)
        return;
    QPainter p(this);
    p.drawPixmap(event->rect(), display, event->rect());
}
