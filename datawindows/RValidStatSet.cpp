#include "datawindows/RValidStatSet.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "maps/RMapWindow.h"
#include "util/OrderChange.h"

RValidStatSet::RValidStatSet(int n)
{
    reserve(n);
}

void RValidStatSet::reserve(int n)
{
    px.reserve(n);
    py.reserve(n);
    stationIds.reserve(n);
}

void RValidStatSet::resize(int n)
{
    px.resize(n);
    py.resize(n);
    stationIds.resize(n);
}

void RValidStatSet::squeeze()
{
    px.squeeze();
    py.squeeze();
    stationIds.squeeze();
}

void RValidStatSet::clear()
{
    px.clear();
    py.clear();
    stationIds.clear();
}

void RValidStatSet::append(int stationId)
{
    px.append(noPosition);
    py.append(noPosition);
    stationIds.append(stationId);
}

int RValidStatSet::stationId(int index) const
{
    return index >= 0 && index < stationIds.size() ? stationIds.at(index) : -1;
}

void RValidStatSet::applyOrderChange(int from, int to)
{
    renumberAfterMove(stationIds, from, to);
}

int RValidStatSet::sampleCount(int validIndex) const
{
    const RCollectionInventory* inventory
        = mapWindow && mapWindow->collection ? mapWindow->collection->collectionInventory() : nullptr;
    if (!inventory)
        return 0;
    if (validIndex == -1)
        return inventory->sampleCount(stationIds.size(), stationIds.constData());
    return inventory->sampleCount(stationId(validIndex));
}

RTextAlign::TA RValidStatSet::textAlignFromStatID(int stationId, const QPoint& labelPos) const
{
    return textAlignFromValID(stationIds.indexOf(stationId), labelPos);
}

RTextAlign::TA RValidStatSet::textAlignFromValID(int validIndex, const QPoint& labelPos) const
{
    const bool inside = validIndex >= 0 && validIndex < px.size() && validIndex < py.size();
    const QPoint station = inside ? QPoint(px.at(validIndex), py.at(validIndex)) : QPoint(0, 0);
    return RTextAlign(station, labelPos).alignment();
}
