#pragma once

#include <QColor>

class QPainter;
class QPixmap;
class QRect;
class QWidget;
class RWindow;

// What views, map and data windows paint into: a display picture that is shown, a work picture
// of the same size for drawing off screen, and the flags that dialogs read and set. The main
// window's canvas implements it; tests and batch runs may have none.
class RDrawingSurface
{
public:
    virtual ~RDrawingSurface() = default;

    // The widget that shows the display picture: the parent of dialogs and mouse tools.
    virtual QWidget* widget() = 0;
    virtual QPixmap* displayPixmap() = 0;
    virtual QPixmap* workPixmap() = 0;
    // The picture windows and graphics objects capture themselves into.
    virtual QPixmap* capturePixmap() = 0;
    // A painter on the display picture, opened on first use and kept until endPainting.
    virtual QPainter* painter() = 0;
    // Closes the display painter, so that the picture can be shown or copied.
    virtual void endPainting() = 0;
    // Holds (counted) keep the display painter open when the picture is shown and through
    // endPainting: a mouse tool draws its rubber shape with it between events. A surface whose
    // painter lives on needs nothing.
    virtual void holdPainter(bool hold) { (void)hold; }
    // Fills the whole display picture with the background colour.
    virtual void erase() = 0;
    // Shows the display picture, or the part of it in the rectangle.
    virtual void refresh() = 0;
    virtual void refresh(const QRect& rect) = 0;
    // Scrolls so that the window's centre is visible.
    virtual void autoScroll(RWindow* window) = 0;
    // Finds the window and graphics object under the pointer.
    virtual void locateMouse() = 0;

    QColor backgroundColor = Qt::white;
    // The current station is highlighted when the surface shows its picture; off during exports,
    // dialogs and the set-up of a section.
    bool highlightCurrent = true;
    // While cleared the picture is not shown (the collection's files are being moved).
    bool paintingEnabled = true;

protected:
    RDrawingSurface() = default;
    RDrawingSurface(const RDrawingSurface&) = default;
    RDrawingSurface& operator=(const RDrawingSurface&) = default;
};
