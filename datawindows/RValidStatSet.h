#pragma once

#include "datawindows/RPointSet.h"
#include "drawing/RTextAlign.h"

#include <QPoint>
#include <QVector>

class RMapWindow;

// The stations that pass a view's station filter, in the map window's order, with the pixel
// position the map drew each at. The position in the list is a station's valid index.
class RValidStatSet : public RPointSet
{
public:
    explicit RValidStatSet(int n = 0);

    void reserve(int n);
    void resize(int n);
    void squeeze();
    void clear();
    // A station without a drawn position yet.
    void append(int stationId);

    int size() const { return stationIds.size(); }
    // -1 for a position outside the list.
    int stationId(int index) const;

    // A station of the collection moved from id from to id to.
    void applyOrderChange(int from, int to);

    // The inventory's sample count of the station at a position; -1 gives the total of the
    // list. 0 without a collection inventory.
    int sampleCount(int validIndex) const;

    RTextAlign::TA textAlignFromStatID(int stationId, const QPoint& labelPos) const;
    // Alignment of a label at labelPos relative to the station's position; (0, 0) stands in
    // outside the list.
    RTextAlign::TA textAlignFromValID(int validIndex, const QPoint& labelPos) const;

    RMapWindow* mapWindow = nullptr;
    QVector<int> stationIds;
};
