#pragma once

#include <QList>
#include <QPolygon>

#include <vector>

class QPolygonF;
class RGeographicMap;
class RSegmentedPolygon;
class RWindow;

// A geographic polyline or polygon prepared for maps whose longitudes wrap: stored in 0..360 and cut
// at the 0/360 seam into at most two pieces, closed along the seam by filled but unstroked nodes. A
// ring crossing the seam once encloses a pole and is closed through it.
class RMapPath
{
public:
    RMapPath() = default;
    // strokeCount: positions 1 .. strokeCount - 1 end stroked edges; negative strokes every edge.
    RMapPath(double* lons, double* lats, int n, int strokeCount);
    RMapPath(double west, double east, double south, double north);
    RMapPath(const RMapPath&) = delete;
    RMapPath& operator=(const RMapPath&) = delete;
    ~RMapPath();

    void appendRect(double west, double east, double south, double north);
    void appendLine(double lon0, double lat0, double lon1, double lat1);
    // Exact zeros in lons are replaced by a tiny positive longitude, so no position lies on the seam.
    // Returns the number of pieces added (1 or 2).
    int appendPoly(double* lons, double* lats, int n, int strokeCount);
    void clear();
    // Takes ownership.
    void addPiece(RSegmentedPolygon* piece);
    const std::vector<RSegmentedPolygon*>& pieces() const { return pieceList; }

    // Pixel polygons of the pieces on a geographic map window, each also 360 degrees west where the
    // map reaches west of 0; with clip only those with a point inside the window.
    QList<QPolygon> pixPolygons(RWindow* window, bool clip) const;
    // The piece's nodes as stored when they overlap the map, and their copy 360 degrees west when
    // the map reaches west of 0 and the copy overlaps it; longitude/latitude, not projected.
    static QList<QPolygonF> mapCopies(const RGeographicMap* map, const QPolygonF& nodes);

    // The node with its longitude in 0..360.
    static void addNode(RSegmentedPolygon* piece, double lon, double lat, bool stroke);
    // Splits the edge at the seam: a ends on it, b goes on from the other seam longitude.
    static void cut(RSegmentedPolygon* a, double lon0, double lat0, RSegmentedPolygon* b, double lon1, double lat1,
                    bool stroke);
    // Unstroked seam nodes from fromLat to toLat at the last node's seam longitude; a missing
    // toLat closes the piece to its first node when it starts on the same seam longitude, a missing
    // fromLat starts at the last node.
    static void addGMSegment(RSegmentedPolygon* piece, double fromLat, double toLat);

private:
    static RSegmentedPolygon* newPiece();

    std::vector<RSegmentedPolygon*> pieceList;
};
