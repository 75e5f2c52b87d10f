#pragma once

#include <QPointF>
#include <QPolygonF>

#include <vector>

// A closed polygon that is filled as a whole but stroked only along some runs of its nodes: the
// pieces that close a contour along the grid border or undefined values are never drawn as lines.
class RSegmentedPolygon
{
public:
    // The first node of stroked segment k inside points, or null for k beyond the segment counts;
    // its node count is segmentCounts[k].
    const QPointF* strokeSegmentData(int k) const;

    // Every node, also those of unstroked pieces; a closed ring repeats its first node.
    QPolygonF points;
    // Index of the first node and node count of each stroked segment, in node order.
    std::vector<int> segmentStarts;
    std::vector<int> segmentCounts;
};
