#pragma once

#include <QString>

class QPainter;
class RPostscript;
class RWindow;

// A continuous colour bar of a window's colour scale with value labels, beside the window's plot
// area: position kind 1 right, 2 below, 3 left, 4 above (2 and 4 horizontal).
class RColorBar
{
public:
    RColorBar(RWindow* window, int position, bool flag);

    // Label size in points (0 or less: the window's default); a tick spacing of 1e10 is automatic.
    void draw(QPainter* painter, RPostscript* ps, double labelSize, double second, double tickSpacing);
    // The title centred beyond the bar's far end.
    void drawTitle(QPainter* painter, RPostscript* ps, const QString& title, double size, double second);

    bool isHorizontal() const { return position == 2 || position == 4; }

    // Bar geometry in cm on the page, as RWindow geometry.
    double xLength = 0;
    double xOffset = 0;
    double yLength = 0;
    double yOffset = 0;

private:
    RWindow* window;
    int position;
};
