#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;
class RWindow;

// The drawing canvas of the main window: the display picture the views' windows are painted
// into, a work picture of the same size for drawing off screen, and the widget that shows the
// display picture. It usually lies in a scroll area.
class RCanvas : public QWidget
{
public:
    explicit RCanvas(QWidget* parent = nullptr, int width = 1000, int height = 800);
    ~RCanvas() override;

    // Both pictures get the size, filled with the background colour.
    void resizeCanvas(int width, int height);
    // Fills the whole display picture with the background colour.
    void erase();
    // Shows the display picture, or the part of it in the rectangle.
    void refresh();
    void refresh(const QRect& rect);
    // Scrolls the surrounding scroll area so that the window's centre is visible.
    void autoScroll(RWindow* window);

    QPixmap* displayPixmap() { return &display; }
    QPixmap* workPixmap() { return &work; }
    // The picture windows and graphics objects capture themselves into: the work picture.
    QPixmap* capturePixmap() { return &work; }
    // Finds the window and graphics object under the pointer through the hook the main window
    // installs; nothing without one.
    void locateMouse();
    // A painter on the display picture, opened on first use and kept until the canvas repaints.
    QPainter* painter();
    // Closes the display painter, so that the picture can be shown or copied.
    void endPainting();

    QColor backgroundColor = Qt::white;
    // The current station is highlighted when the canvas repaints.
    bool highlightCurrent = true;
    std::function<void()> locateMouseHook;
    // The window the canvas last scrolled to; null before.
    RWindow* scrolledTo = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap display;
    QPixmap work;
    std::unique_ptr<QPainter> displayPainter;
};
