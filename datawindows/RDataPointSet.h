#pragma once

#include "datawindows/RPointSet.h"

class RDataWindow;

// The drawn points of a data window with the sample each shows and, per loaded station, where its
// points begin and which valid station it is.
class RDataPointSet : public RPointSet
{
public:
    explicit RDataPointSet(RDataWindow* window = nullptr, int points = 0, int stations = 0);

    void reserve(int points, int stations);
    void resize(int points, int stations);
    void squeeze();

    // Position of the station owning a point: the last station with points whose first point is
    // not beyond it; -1 when there is none.
    int stationIndex(int point) const;
    // That station's first point, or -1.
    int offSet(int point) const;
    // That station's valid index, or -1.
    int valID(int point) const;
    // Points of the station at a position; 0 for a station without points or outside the list.
    int sampleCount(int stationPos) const;

    RDataWindow* window;
    QVector<int> sampleIndex;
    QVector<int> validIndex;
    // Non-decreasing over the stations that have points; -1 for a station without any.
    QVector<int> firstPoint;
};
