#pragma once

#include <QList>
#include <QPointF>

#include <algorithm>

// The points a test window gives the canvas tools through getPoints: the corners of a zoom, the
// vertices of a polygon. Counts the requests.
struct ScriptedPoints
{
    // As getPoints answers: at most maxPoints of them into x and y, their number into n; false for
    // none.
    bool give(double* x, double* y, int maxPoints, int* n)
    {
        ++requests;
        *n = std::min(int(points.size()), maxPoints);
        for (int i = 0; i < *n; ++i) {
            x[i] = points.at(i).x();
            y[i] = points.at(i).y();
        }
        return *n > 0;
    }

    QList<QPointF> points;
    int requests = 0;
};
