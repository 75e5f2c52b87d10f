#pragma once

#include <QVector>

// The stations that pass a view's station filter, in the map window's order, with their
// sample counts.
class RValidStatSet
{
public:
    RValidStatSet() = default;

    void clear();
    void append(int stationId, int sampleCount);

    int size() const { return ids.size(); }
    const QVector<int>& stationIds() const { return ids; }
    // -1 for a position at or beyond the size.
    int stationId(int index) const;
    // The sample count of the station at a position; -1 gives the total of all; 0 outside.
    int sampleCount(int index) const;

private:
    QVector<int> ids;
    QVector<int> counts;
    int total = 0;
};
