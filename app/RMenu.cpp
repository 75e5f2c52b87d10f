/*
 * Reports the menu's opening and closing to the window's level count, and sets the canvas's
 * trackingRestore before QMenu handles a press, release or Escape, since that handling may already
 * close the menu.
 */
#include "app/RMenu.h"

#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>

RMenu::RMenu(const QString& title, RMainWindow* window) : QMenu(title, window), window(window)
{
    // Without a window nothing is connected, and setTrackingRestore does nothing.
    if (!window)
        return;
    connect(this, &QMenu::aboutToShow, window, &RMainWindow::incrementMenuLevelCount);
    connect(this, &QMenu::aboutToHide, window, &RMainWindow::decrementMenuLevelCount);
}

void RMenu::setTrackingRestore(bool restore)
{
    if (window && window->canvasWidget())
        window->canvasWidget()->trackingRestore = restore;
}

void RMenu::mousePressEvent(QMouseEvent* event)
{
    setTrackingRestore(true);
    QMenu::mousePressEvent(event);
}

void RMenu::mouseReleaseEvent(QMouseEvent* event)
{
    setTrackingRestore(false);
    QMenu::mouseReleaseEvent(event);
}

void RMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        setTrackingRestore(true);
    QMenu::keyPressEvent(event);
}
