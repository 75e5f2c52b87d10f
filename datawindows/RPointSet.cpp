#include "datawindows/RPointSet.h"

#include <cstdlib>

int RPointSet::nearestID(int x, int y) const
{
    const int n = std::min(px.size(), py.size());
    int best = -1;
    int bestDistance = 100000000;
    // From the end so that the highest index wins a tie.
    for (int i = n - 1; i >= 0; --i) {
        const int dx = std::abs(px.at(i) - x);
        const int dy = std::abs(py.at(i) - y);
        if (dx > 4999 || dy > 4999)
            continue;
        const int d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QVector<int> RPointSet::nearestIDs(int x, int y) const
{
    QVector<int> ids;
    const int found = nearestID(x, y);
    if (found < 0)
        return ids;
    const qint16 fx = px.at(found);
    const qint16 fy = py.at(found);
    const int n = std::min(px.size(), py.size());
    for (int i = 0; i < n; ++i)
        if (px.at(i) == fx && py.at(i) == fy)
            ids.append(i);
    return ids;
}
