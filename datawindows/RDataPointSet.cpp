/*
 * Keeps the points of a data window in parallel arrays and finds the station that owns a point
 * from the stations' first points. offSet and valID both build on stationIndex, so they rely on
 * firstPoint not decreasing apart from its -1 entries.
 */
#include "datawindows/RDataPointSet.h"

RDataPointSet::RDataPointSet(RDataWindow* window, int points, int stations) : window(window)
{
    reserve(points, stations);
}

void RDataPointSet::reserve(int points, int stations)
{
    px.reserve(points);
    py.reserve(points);
    sampleIndex.reserve(points);
    validIndex.reserve(stations);
    firstPoint.reserve(stations);
}

void RDataPointSet::resize(int points, int stations)
{
    px.resize(points);
    py.resize(points);
    sampleIndex.resize(points);
    validIndex.resize(stations);
    firstPoint.resize(stations);
}

void RDataPointSet::squeeze()
{
    px.squeeze();
    py.squeeze();
    sampleIndex.squeeze();
    validIndex.squeeze();
    firstPoint.squeeze();
}

int RDataPointSet::stationIndex(int point) const
{
    // Bisection over the non-decreasing first points: asked once per sample by the copy and
    // the outlier report, where a scan per sample would be quadratic.
    int lo = 0;
    int hi = firstPoint.size() - 1;
    int best = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        // Stations without points are stepped over to the left. With first points 0, -1, 5, -1 and
        // point 6, mid 1 falls back to station 0, mid 2 finds 5, and mid 3 has nothing left, so
        // the result is 2.
        int m = mid;
        while (m >= lo && firstPoint.at(m) == -1)
            --m;
        if (m < lo) {
            lo = mid + 1;
        } else if (firstPoint.at(m) <= point) {
            best = m;
            lo = mid + 1;
        } else {
            hi = m - 1;
        }
    }
    return best;
}

int RDataPointSet::offSet(int point) const
{
    const int s = stationIndex(point);
    return s < 0 ? -1 : firstPoint.at(s);
}

int RDataPointSet::valID(int point) const
{
    const int s = stationIndex(point);
    return s < 0 || s >= validIndex.size() ? -1 : validIndex.at(s);
}

int RDataPointSet::sampleCount(int stationPos) const
{
    if (stationPos < 0 || stationPos >= firstPoint.size() || firstPoint.at(stationPos) == -1)
        return 0;
    for (int s = stationPos + 1; s < firstPoint.size(); ++s)
        if (firstPoint.at(s) != -1)
            return firstPoint.at(s) - firstPoint.at(stationPos);
    // The last station with points runs to the end of the point list.
    return px.size() - firstPoint.at(stationPos);
}
