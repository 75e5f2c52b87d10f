#include "datawindows/RValidStatSet.h"

void RValidStatSet::clear()
{
    ids.clear();
    counts.clear();
    total = 0;
}

void RValidStatSet::append(int stationId, int sampleCount)
{
    ids.append(stationId);
    counts.append(sampleCount);
    total += sampleCount > 0 ? sampleCount : 0;
}

int RValidStatSet::stationId(int index) const
{
    return index >= 0 && index < ids.size() ? ids.at(index) : -1;
}

int RValidStatSet::sampleCount(int index) const
{
    if (index == -1)
        return total;
    return index >= 0 && index < counts.size() ? counts.at(index) : 0;
}
