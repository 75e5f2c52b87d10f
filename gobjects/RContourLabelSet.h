#pragma once

#include "gobjects/RContour.h"

#include <QList>
#include <QPointF>
#include <QPolygonF>

#include <cstdio>
#include <map>

class RField;
class RGeographicMap;

// A value label centred on a contour line node, turned along the line; the text is the level ("%g").
struct RContourLabel
{
    double x = 0;
    double y = 0;
    // Degrees counter-clockwise from the page's X axis, in [0, 90] or [270, 360): never upside down.
    double angle = 0;
    RContourSpec spec;

    // One graphics-object annotation record; with a map the position is written as longitude/latitude.
    void saveAsGObj(FILE* file, RGeographicMap* map) const;
};

// Value labels for a list of contours, thick lines first, kept away from each other, from outside
// the clip polygon and from badly estimated nodes. Placement is deterministic.
class RContourLabelSet
{
public:
    // Scales in cm per user unit; clip and field may be null. Labels go where the field's normalised
    // distance is at most maximumDistance.
    RContourLabelSet(const QList<RContour*>& contours, double xScale, double yScale, QPolygonF* clip, RField* field,
                     double maximumDistance);

    QList<RContourLabel> labelList() const { return labels; }
    // Places one label on the polyline of n points when a good enough position exists.
    void addLabel(const QPointF* points, int n, const RContourSpec& spec);
    // The upright text angle of the line at node k.
    double angle(const QPointF* points, int n, int k) const;

private:
    double pageDistanceSquared(const QPointF& a, const QPointF& b) const;

    // Keyed by negated line width; equal keys run from the latest insertion.
    std::multimap<int, RContour*> contours;
    RField* field;
    double maximumDistance;
    QPolygonF* clip;
    double xScale;
    double yScale;
    QList<RContourLabel> labels;
};
