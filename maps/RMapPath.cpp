/*
 * Turns lines, rectangles and polygons in longitude and latitude into pieces that stop at the
 * 0/360 seam, and those pieces into pixel polygons for a window. The append calls lead to
 * appendPoly, which makes one piece as given, one ring closed over a pole, or two pieces that cut
 * fills in turn as the line changes sides. addGMSegment joins loose ends of a piece along the
 * seam. pieceList owns the pieces until clear or the destructor deletes them.
 */
#include "maps/RMapPath.h"

#include "util/QEL.h"
#include "drawing/RWindow.h"
#include "gobjects/RSegmentedPolygon.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"
#include "util/NumericRanges.h"

#include <cmath>
#include <vector>

RMapPath::RMapPath(double* lons, double* lats, int n, int strokeCount)
{
    appendPoly(lons, lats, n, strokeCount);
}

RMapPath::RMapPath(double west, double east, double south, double north)
{
    appendRect(west, east, south, north);
}

RMapPath::~RMapPath()
{
    clear();
}

void RMapPath::clear()
{
    for (RSegmentedPolygon* piece : pieceList)
        delete piece;
    pieceList.clear();
}

void RMapPath::addPiece(RSegmentedPolygon* piece)
{
    // A null piece is ignored, so the loops over pieceList can use its entries unchecked.
    if (piece)
        pieceList.push_back(piece);
}

RSegmentedPolygon* RMapPath::newPiece()
{
    auto* piece = new RSegmentedPolygon;
    // No node of a path may be merged away, also not where a line runs out and back.
    piece->setMergeTolerances(0, 0);
    piece->setCoincidenceTolerances(0, 0);
    return piece;
}

void RMapPath::appendRect(double west, double east, double south, double north)
{
    // The ring closes by repeating its south-west corner. The arrays are local because appendPoly
    // writes to the longitudes it gets. West -10, east 20, south 0, north 30 gives one piece from
    // 350 to 360 and one from 0 to 20.
    double lons[] = {west, east, east, west, west};
    double lats[] = {south, south, north, north, south};
    appendPoly(lons, lats, 5, -1);
}

void RMapPath::appendLine(double lon0, double lat0, double lon1, double lat1)
{
    double lons[] = {lon0, lon1};
    double lats[] = {lat0, lat1};
    appendPoly(lons, lats, 2, -1);
}

void RMapPath::addNode(RSegmentedPolygon* piece, double lon, double lat, bool stroke)
{
    piece->addNode(QPointF(lon < 0 ? lon + 360 : lon, lat), stroke);
}

// The line goes on in b after the cut, which is why appendPoly swaps its two pieces after a call.
void RMapPath::cut(RSegmentedPolygon* a, double lon0, double lat0, RSegmentedPolygon* b, double lon1, double lat1,
                   bool stroke)
{
    double gmLon = 0, gmLat = lat0;
    coordsOfGMCrossing(lon0, lat0, lon1, lat1, gmLon, gmLat);
    addNode(a, gmLon, gmLat, stroke);
    // When b already stopped on the seam at an earlier crossing, that gap is bridged first. For
    // the rectangle -10 to 20 by 0 to 30, the second crossing carries the western piece up
    // longitude 360 from latitude 0 to 30.
    if (!b->points.isEmpty())
        addGMSegment(b, QEL::missDOUBLE, gmLat);
    addNode(b, gmLon == 0 ? 360 : 0, gmLat, stroke);
    addNode(b, lon1, lat1, stroke);
}

void RMapPath::addGMSegment(RSegmentedPolygon* piece, double fromLat, double toLat)
{
    if (piece->points.isEmpty())
        return;
    const QPointF last = piece->points.last();
    const double lon = last.x();
    // A piece whose last node lies inland is left alone, so appendPoly can make this call for both
    // of its pieces.
    if (lon != 0 && lon != 360)
        return;
    bool closing = false;
    if (toLat == QEL::missDOUBLE) {
        if (lon != piece->points.first().x())
            return;
        toLat = piece->points.first().y();
        closing = true;
    }
    if (fromLat == QEL::missDOUBLE)
        fromLat = last.y();
    const double d = std::fabs(toLat - fromLat);
    // Beyond the globe's 180 degrees (latitudes off it) the seam takes no steps of a degree: a
    // gazetteer's polygon at 10^12 degrees made billions of them.
    if (d < 2 || !(d <= 180)) {
        // A short gap gets one node halfway. The negated test also sends a NaN distance here,
        // before it could be cast to a step count.
        piece->addNode(QPointF(lon, (fromLat + toLat) / 2), false);
    } else {
        const double sign = toLat > fromLat ? 1 : -1;
        // Steps are whole degrees from fromLat: 10 to 13.5 gives nodes at 11, 12 and 13. The end
        // latitude is added by cut, or by the closing node below.
        const int steps = int(d);
        for (int k = 1; k <= steps; ++k)
            piece->addNode(QPointF(lon, fromLat + k * sign), false);
    }
    if (closing)
        piece->addNode(QPointF(lon, toLat), false);
}

int RMapPath::appendPoly(double* lons, double* lats, int n, int strokeCount)
{
    const int s = strokeCount < 0 ? n : strokeCount;
    // A negative n must not reach the vector, where it would turn into a huge size.
    std::vector<double> copy(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        if (lons[i] == 0)
            lons[i] = xeps;
        copy[size_t(i)] = lons[i];
    }
    adjustLongitudePositive(copy.data(), n);
    const QList<int> crossings = indexesOfGMCrossings(n, copy.data());

    // A closed ring that encloses no pole crosses the seam an even number of times, so a single
    // crossing means that it goes round one. An open line with one crossing fails the comparison
    // of its ends and becomes two pieces.
    if (n >= 2 && crossings.size() == 1 && !isDifferent(lons[0], lons[n - 1], 1e-9)
        && !isDifferent(lats[0], lats[n - 1], 1e-9)) {
        // A ring around a pole: round the ring from the seam, then back along the seam over the pole.
        const int e = crossings.first();
        double gmLon = copy[size_t(e)] > 180 ? 360 : 0, gmLat = lats[e];
        coordsOfGMCrossing(lons[e], lats[e], lons[e + 1], lats[e + 1], gmLon, gmLat);
        RSegmentedPolygon* piece = newPiece();
        addNode(piece, gmLon, gmLat, true);
        double latSum = 0;
        for (int k = 0; k < n; ++k) {
            const int at = (e + 1 + k) % n;
            addNode(piece, lons[at], lats[at], true);
            latSum += lats[at];
        }
        const double otherLon = gmLon == 0 ? 360 : 0;
        addNode(piece, otherLon, gmLat, true);
        // The mean latitude picks the pole: nodes at -70, -65 and -72 give -90.
        const double pole = latSum / n >= 0 ? 90 : -90;
        addNode(piece, otherLon, pole, false);
        addNode(piece, gmLon, pole, false);
        addNode(piece, gmLon, gmLat, false);
        piece->endPolygon();
        pieceList.push_back(piece);
        return 1;
    }

    if (crossings.isEmpty()) {
        RSegmentedPolygon* piece = newPiece();
        for (int i = 0; i < n; ++i)
            addNode(piece, lons[i], lats[i], i < s);
        piece->endPolygon();
        pieceList.push_back(piece);
        return 1;
    }

    RSegmentedPolygon* a = newPiece();
    RSegmentedPolygon* b = newPiece();
    RSegmentedPolygon* current = a;
    RSegmentedPolygon* other = b;
    addNode(a, lons[0], lats[0], true);
    for (int i = 1; i < n; ++i) {
        if (isCrossingGM(copy[size_t(i - 1)], copy[size_t(i)])) {
            cut(current, lons[i - 1], lats[i - 1], other, lons[i], lats[i], i < s);
            std::swap(current, other);
        } else {
            addNode(current, lons[i], lats[i], i < s);
        }
    }
    // The closing run serves a piece that starts and ends on the same seam side: the eastern part
    // of the rectangle -10 to 20 ends at latitude 30 on longitude 0 and runs back down to latitude
    // 0.
    for (RSegmentedPolygon* piece : {a, b}) {
        piece->endPolygon();
        addGMSegment(piece, QEL::missDOUBLE, QEL::missDOUBLE);
        pieceList.push_back(piece);
    }
    return 2;
}

QList<QPolygonF> RMapPath::mapCopies(const RGeographicMap* map, const QPolygonF& nodes)
{
    QList<QPolygonF> copies;
    double west = 0, east = 0, south = 0, north = 0;
    map->domain(west, east, south, north);
    if (map->isPolygonInMap(nodes.constData(), nodes.size(), 0, false))
        copies.append(nodes);
    // A map from -30 to 60 shows a piece stored at 340 to 350 as its copy at -20 to -10. The shift
    // is made on a copy, so the stored nodes keep their longitudes.
    if (west < 0 && map->isPolygonInMap(nodes.constData(), nodes.size(), 360, false)) {
        QPolygonF shifted = nodes;
        map->adjustLongitude(&shifted, QEL::LonNegative);
        copies.append(shifted);
    }
    return copies;
}

QList<QPolygon> RMapPath::pixPolygons(RWindow* window, bool clip) const
{
    QList<QPolygon> result;
    RGeographicMap* map = window ? window->geographicMap() : nullptr;
    if (pieceList.empty() || !map || map->projectionType(RProjector::X) != RProjector::GeographicMap)
        return result;
    for (const RSegmentedPolygon* piece : pieceList) {
        // The nodes are taken by value because project changes them in place.
        for (QPolygonF nodes : mapCopies(map, piece->points)) {
            map->project(nodes);
            QPolygon pixels(nodes.size());
            bool inside = false;
            for (int k = 0; k < nodes.size(); ++k) {
                pixels[k] = window->pixelPoint(nodes.at(k).x(), nodes.at(k).y());
                inside = inside || window->isInsideViewport(nodes.at(k).x(), nodes.at(k).y());
            }
            if (!clip || inside)
                result.append(pixels);
        }
    }
    return result;
}
