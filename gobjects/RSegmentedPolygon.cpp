#include "gobjects/RSegmentedPolygon.h"

const QPointF* RSegmentedPolygon::strokeSegmentData(int k) const
{
    if (k < 0 || k >= static_cast<int>(segmentCounts.size()) || k >= static_cast<int>(segmentStarts.size()))
        return nullptr;
    const int start = segmentStarts[k];
    if (start < 0 || start >= points.size())
        return nullptr;
    return points.constData() + start;
}
