#pragma once

#include <QVector>

// Pixel positions of the marks a window has drawn, for finding the mark under the mouse.
class RPointSet
{
public:
    // No position: further than any search radius from every canvas position.
    static constexpr qint16 noPosition = -32768;

    explicit RPointSet(int n = 0) : px(n), py(n) { }

    // Index of the nearest point within 4999 pixels on both axes, ties to the highest index;
    // -1 when there is none.
    int nearestID(int x, int y) const;
    // Ascending indices of every point at exactly the nearest point's position.
    QVector<int> nearestIDs(int x, int y) const;

    QVector<qint16> px;
    QVector<qint16> py;
};
