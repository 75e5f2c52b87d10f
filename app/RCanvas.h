#pragma once

#include "drawing/GOIdentifier.h"
#include "drawing/RDrawingSurface.h"

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

// The drawing canvas of the main window: the display picture the views' windows are painted
// into, a work picture of the same size for drawing off screen, and the widget that shows the
// display picture. It usually lies in a scroll area.
class RCanvas : public QWidget, public RDrawingSurface
{
public:
    explicit RCanvas(QWidget* parent = nullptr, int width = 1000, int height = 800);
    ~RCanvas() override;

    // Both pictures get the size, filled with the background colour.
    void resizeCanvas(int width, int height);
    void erase() override;
    void refresh() override;
    void refresh(const QRect& rect) override;
    // Scrolls the surrounding scroll area so that the window's centre is visible.
    void autoScroll(RWindow* window) override;

    QWidget* widget() override { return this; }
    QPixmap* displayPixmap() override { return &display; }
    QPixmap* workPixmap() override { return &work; }
    // The work picture.
    QPixmap* capturePixmap() override { return &work; }
    // Through the hook the main window installs; nothing without one.
    void locateMouse() override;
    // Kept until the canvas repaints.
    QPainter* painter() override;
    // Nothing while the painter is held.
    void endPainting() override;
    void holdPainter(bool hold) override;

    std::function<void()> locateMouseHook;
    // The window the canvas last scrolled to; null before.
    RWindow* scrolledTo = nullptr;

    // Set and read by the main window's menus: whether mouse tracking comes back on when the last
    // open menu closes.
    bool trackingRestore = false;
    // The window under the pointer: 0 the map, k data window k, -1 none or the canvas itself; -10
    // until the pointer was first located.
    int currentWinId = -10;
    // The graphics objects under the pointer, the current one first.
    QList<GOIdentifier> objectsUnderMouse;
    // (-2, -1, -1) when no object is under the pointer.
    GOIdentifier currentGObject() const
    {
        return objectsUnderMouse.isEmpty() ? GOIdentifier(-2, -1, -1) : objectsUnderMouse.first();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap display;
    QPixmap work;
    std::unique_ptr<QPainter> displayPainter;
    int painterHolds = 0;
};
