#pragma once

#include <QMenu>

class QKeyEvent;
class QMouseEvent;
class RMainWindow;

// A menu of the main window. The window counts the menus open at a time (its status panes are
// hidden and the canvas stops tracking the mouse meanwhile); the overrides tell the canvas
// whether its mouse tracking comes back when the menu closes.
class RMenu : public QMenu
{
    Q_OBJECT

public:
    // The window is also the menu's parent.
    RMenu(const QString& title, RMainWindow* window);

    RMainWindow* mainWindow() const { return window; }

protected:
    // A press keeps the tracking to come back; a release (an entry chosen) leaves that to the
    // command; Escape brings it back.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setTrackingRestore(bool restore);

    RMainWindow* window;
};
