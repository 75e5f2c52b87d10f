#pragma once

class QPainter;
class QPolygonF;
class RWindow;

// Switches a window's clipping for one drawing step and restores the state the last switch found.
class RClipSwitcher
{
public:
    // The polygon (projected coordinates, may be null) narrows the clip further when switching on.
    RClipSwitcher(RWindow* window, QPainter* painter, bool on, const QPolygonF* polygon);
    RClipSwitcher(const RClipSwitcher&) = delete;
    RClipSwitcher& operator=(const RClipSwitcher&) = delete;
    ~RClipSwitcher();

    void doSwitch(bool on, const QPolygonF* polygon);

private:
    RWindow* window = nullptr;
    QPainter* painter = nullptr;
    const QPolygonF* polygon = nullptr;
    bool savedClipping = false;
};
