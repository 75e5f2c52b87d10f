/*
 * Chooses where contour lines get their value labels and writes a label out as an annotation
 * record. The constructor sorts the contours by line width, cuts each stroke segment into runs of
 * nodes and hands every run to addLabel, which scores candidate nodes and keeps at most one.
 * Accepted labels collect in one shared list that later runs are scored against, so the order of
 * the contours decides who gets a contested spot. Distances and angles are measured on the page
 * through the two scales, not in user units.
 */
#include "gobjects/RContourLabelSet.h"

#include "util/QEL.h"
#include "datawindows/RField.h"
#include "drawing/DrawingGeometry.h"
#include "gobjects/RSegmentedPolygon.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <algorithm>
#include <cmath>

void RContourLabel::saveAsGObj(FILE* file, RGeographicMap* map) const
{
    double lon = x, lat = y;
    if (map)
        map->unproject(lon, lat);
    std::fprintf(file,
                 ":ANNOTATION\nText=%g\ncoordinates=1\nclip=1\niOrder=1\nisFixed=1\nx=%g\ny=%g\nptSize=%d\n"
                 "Orientation=%g\ntextAlign=0\ntextColor=%d\nbckgrdColor=-1\nframeColor=-1\nframeWidth=0\n",
                 spec.level, lon, lat, int(spec.fontSize), angle, int(spec.labelColor));
}

RContourLabelSet::RContourLabelSet(const QList<RContour*>& contourList, double xScale, double yScale,
                                   QPolygonF* clip, RField* field, double maximumDistance)
    : field(field), maximumDistance(maximumDistance), clip(clip), xScale(xScale), yScale(yScale)
{
    // A grid with 250 nodes on its longer side gives 1; 500 by 300 gives 2, which doubles both
    // limits below.
    const double f = field ? std::max(field->nx, field->ny) / 250.0 : 1.0;
    for (RContour* contour : contourList) {
        if (!contour)
            continue;
        // Negation turns the map's ascending order into thickest first: width 3 gets key -3 and
        // comes before -1.
        const int key = -int(contour->spec().lineWidth);
        // Before the equal keys: a later contour of the same width is labelled first.
        contours.insert(contours.lower_bound(key), {key, contour});
    }
    const int shortest = int(20 * f);
    // At least 1, because a very small grid would otherwise round it to 0 and the division below
    // would fail.
    const int64_t divisor = std::max(1, int(250 * f));
    for (const auto& entry : contours) {
        const RContourSpec& spec = entry.second->spec();
        if (spec.labelCount < 1 || int(spec.lineColor) == -1)
            continue;
        for (const RSegmentedPolygon* polygon : entry.second->polygons()) {
            for (int s = 0; s < int(polygon->segmentCounts.size()); ++s) {
                const QPointF* segment = polygon->strokeSegmentData(s);
                if (!segment)
                    continue;
                // Caps the stated count at the nodes really left in the point array, so no run
                // reads past its end.
                const int available = int(polygon->points.constData() + polygon->points.size() - segment);
                const int m = std::min(polygon->segmentCounts[size_t(s)], available);
                if (m <= shortest)
                    continue;
                // The product is taken in 64 bits so that it cannot overflow. With 1200 nodes, a
                // label count of 2 and a divisor of 500 there are 4 pieces of 300 nodes.
                const int pieces = int(std::max<int64_t>(1, int64_t(m) * spec.labelCount / divisor));
                const int q = m / pieces;
                for (int k = 0; k < pieces; ++k)
                    addLabel(segment + int64_t(k) * q, q, spec);
            }
        }
    }
}

double RContourLabelSet::pageDistanceSquared(const QPointF& a, const QPointF& b) const
{
    const double dx = (b.x() - a.x()) * xScale;
    const double dy = (b.y() - a.y()) * yScale;
    return dx * dx + dy * dy;
}

double RContourLabelSet::angle(const QPointF* points, int n, int k) const
{
    // The chord around node k grows by one node each way until it spans 0.25 cm on the page
    // (0.0625 squared), in at most 10 steps, which evens out small kinks.
    int lo = k, hi = k;
    for (int step = 0; step < 10; ++step) {
        lo = std::max(0, lo - 1);
        hi = std::min(n - 1, hi + 1);
        if (pageDistanceSquared(points[lo], points[hi]) >= 0.0625)
            break;
    }
    double a = ::angle(points[lo].x(), points[lo].y(), points[hi].x(), points[hi].y(), xScale, yScale);
    // Text pointing left is turned by half a circle: 135 becomes 315.
    if (a > 90 && a < 270)
        a += 180;
    // A line running straight left turns to 360, which is 0.
    if (a >= 360)
        a -= 360;
    return a;
}

void RContourLabelSet::addLabel(const QPointF* points, int n, const RContourSpec& spec)
{
    if (!points || n < 3)
        return;
    const int t = std::min(n / 3, 50);
    // With 300 nodes there are 50 candidates, 5 apart, from node 1 to node 246; the end nodes are
    // never candidates.
    const int step = (n - 2) / t;
    const float* quality = field ? field->normDist : nullptr;
    double bestScore = 0;
    int best = -1;
    double bestAngle = 0;
    for (int c = 0; c < t; ++c) {
        const int k = c * step + 1;
        const QPointF& p = points[k];
        double penalty = 0;
        // Above the acceptance limit of 1000 by itself, so a node outside the clip polygon is
        // never labelled.
        if (clip && !myPtInPolygon(*clip, p.x(), p.y()))
            penalty += 2000;
        if (quality) {
            const int node = field->nearestFieldIndex(p.x(), p.y());
            // A distance of 3 above the maximum adds 300, while 10 or more rules the node out.
            if (node != QEL::missINT32 && quality[node] > maximumDistance)
                penalty += double(quality[node]) * 100;
        }
        for (const RContourLabel& label : labels) {
            const double d = std::sqrt(pageDistanceSquared(p, QPointF(label.x, label.y)));
            // A label 1 cm away adds 50 and one 5 cm away adds 10; the same spot is ruled out
            // without dividing by zero.
            penalty += d == 0 ? 1000 : 50 / d;
        }
        const double a = angle(points, n, k);
        // Level text near the middle of the run is preferred: vertical text costs 10 and each node
        // off the middle 0.2.
        const double score = penalty + 10 * std::fabs(std::sin(a * M_PI / 180)) + 0.2 * std::fabs(k - n / 2.0);
        if (best < 0 || score < bestScore) {
            best = k;
            bestScore = score;
            bestAngle = a;
        }
    }
    if (best < 0 || bestScore >= 1000)
        return;
    RContourLabel label;
    label.x = points[best].x();
    label.y = points[best].y();
    label.angle = bestAngle;
    label.spec = spec;
    labels.append(label);
}
