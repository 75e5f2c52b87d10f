/*
 * Draws the frame of a geographic map window: a band of alternating white and colored cells along
 * the edges, with optional parallels, meridians and degree labels. drawMapFrame is the entry
 * point; it derives tick spacings from the map domain and lets the projection decide between a
 * rectangular band, a curved band and a plain outline. The band routines cut the edges into cells
 * with bandSegments, clip them to the domain in degrees and only then project them. Painter and
 * PostScript output are produced side by side, and each pointer is tested before it is used
 * directly. Band width is in pixels while projected positions are in user units, so the code keeps
 * converting between the two.
 */
#include "drawing/AxisMarks.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "util/GeoHelpers.h"
#include "maps/RGeographicMap.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Color value passed as the fill of the uncolored cells in the curved band; the rectangular band
// uses Qt::white on the painter and the whitebox procedure in PostScript instead.
constexpr double curvedWhite = 15;
constexpr int graticulePoints = 150;
// Samples per cell edge in the curved band. It also fixes the array sizes and the point count
// expected from bandPolygon, 2 * 25 + 1 = 51.
constexpr int curvePoints = 25;
// More band segments than this along one edge mean spacings gone wrong; none are drawn then.
constexpr double maxSegments = 10000;

bool isPolarOrOblique(RGeographicMap::MapType type)
{
    return type == RGeographicMap::OrthographicNorthPolar || type == RGeographicMap::OrthographicSouthPolar ||
        type == RGeographicMap::OrthographicOblique;
}

// Guards the loops that step by s. Zero, negative, infinite and NaN spacings are refused, and so
// is a NaN range, because the last comparison is then false. A 360 degree range passes with s = 10
// (36 steps) but not with s = 0.03 (12000 steps).
bool usableSpacing(double from, double to, double s)
{
    return s > 0 && std::isfinite(s) && std::fabs(to - from) / s < maxSegments;
}

// Calls draw(a, b, colored) for the band segments of spacing s about first, white ones first, each
// forwards and then backwards, as long as they reach into from..to.
template<typename Draw> void bandSegments(double first, double s, double from, double to, Draw draw)
{
    if (!usableSpacing(from, to, s))
        return;
    for (int colored = 0; colored < 2; ++colored) {
        const double start = first + colored * s;
        // Segments are not clipped here, so callers must trim them to the range. With first = 0, s
        // = 10 and a range of -25..25, the white pass gives 0..10, 20..30 and -20..-10, and the
        // colored pass gives 10..20, -10..0 and -30..-20.
        for (double a = start; a < to; a += 2 * s)
            draw(a, a + s, colored);
        for (double a = start - 2 * s; a + s > from; a -= 2 * s)
            draw(a, a + s, colored);
    }
}
} // namespace

double RWindow::mapFrameBandWidth() const
{
    return xPixelsPerCm * std::max(0.03, std::min(0.1, 0.00325 * (xLength + yLength)));
}

// Draws the band first, then parallels with latitude labels, then meridians with longitude labels.
// The longitude labels need the latitude tick nearest the equator, which is found in the latitude
// loop, so that loop has to come first. A negative color draws nothing, and a font size of zero or
// less selects the default.
void RWindow::drawMapFrame(QPainter* painter, RPostscript* ps, double color, LineWidth lineWidth, bool graticule,
                           bool labels, double fontSize)
{
    RGeographicMap* map = geographicMap();
    if (!map || color < 0)
        return;
    if (fontSize <= 0)
        fontSize = defaultFontSize();
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    const RGeographicMap::MapType type = map->mapType();
    const bool fullCircle = lonE - lonW == 360 && isPolarOrOblique(type);
    // The band and its corners lie outside the plot rectangle, where clipping to that rectangle
    // would cut them away.
    RClipSwitcher clipOff(this, painter, false, nullptr);
    if (ps) {
        ps->objectBegin("MapFrame", true);
        ps->writeC("/fill? false def /stroke? false def\n");
        ps->setColor(colorScale.colorf(color));
    }
    double lonFirst = 0, lonMinor = 0, lonMajor = 0, latFirst = 0, latMinor = 0, latMajor = 0;
    // The ranges start out empty (0 to -1), so the tick loops do nothing unless real limits are
    // filled in.
    int lonI0 = 0, lonI1 = -1, latI0 = 0, latI1 = -1;
    autoTicMarkSpacings(lonW, lonE, xLength, 0, lonFirst, lonMinor, lonMajor, lonI0, lonI1);
    autoTicMarkSpacings(latS, latN, yLength, 1, latFirst, latMinor, latMajor, latI0, latI1);
    lonMinor = adjustedMapTicSpacing(std::fabs(lonMinor));
    latMinor = adjustedMapTicSpacing(std::fabs(latMinor));
    // Uses the finer spacing for both directions if that gives fewer than 38 cells along each. A
    // 60 by 40 degree domain with spacings 5 and 2 gets 2 for both (30 and 20 cells); a 360 degree
    // wide one would need 180 cells and keeps its two spacings. If m is zero the comparisons fail
    // and nothing changes.
    const double m = std::min(lonMinor, latMinor);
    if ((lonE - lonW) / m < 38 && (latN - latS) / m < 38)
        lonMinor = latMinor = m;
    const double w = mapFrameBandWidth();

    // Only these two projections take the rectangular band, whose cells are built from plain pixel
    // rectangles. An oblique map whose domain is partly hidden, or a map not bounded by its
    // outline, gets a line along the clip path instead of cells.
    if (type == RGeographicMap::DefaultProjection || type == RGeographicMap::Mercator)
        drawMapFrameRect(painter, ps, lonFirst, lonMinor, latFirst, latMinor, w, color, false, false, fontSize);
    else if ((type == RGeographicMap::OrthographicOblique && !map->isDomainFullyVisible()) || !map->outlineBoundsMap())
        drawMapClipPath(painter, ps, color, lineWidth, lsSolid, -1);
    else
        drawMapFrameCurved(painter, ps, lonFirst, lonMinor, latFirst, latMinor, w, lineWidth, color, false, false,
                           fontSize);
    if (painter) {
        // Rounds the band up to whole pixels so that the bounding rectangle covers it: a width of
        // 3.7 grows each side by 4.
        const int grow = int(w) + 1;
        boundingRect.adjust(-grow, -grow, grow, grow);
    }

    RTextAlign alignment;
    const double labelLon = map->latitudeLabelXPos(alignment);
    // Tracks the latitude tick closest to the equator; for ticks 20, 30 and 40 that is 20. On a
    // tie the first one found stays, and if no tick is nearer than 90 degrees, latFirst and 90 are
    // passed on.
    double nearest = latFirst;
    double absNearest = 90;
    const bool latUsable = usableSpacing(latS, latN, latMajor) && latI1 - latI0 < maxSegments;
    for (int i = latI0; latUsable && i <= latI1; ++i) {
        const double lat = latFirst + i * latMajor;
        if (labels)
            drawLatLabel(painter, ps, labelLon, lat, alignment, color, fontSize);
        if (graticule)
            drawParallel(painter, ps, lat, graticulePoints, color, lwVeryThin, lsSolid);
        if (std::fabs(lat) < absNearest) {
            absNearest = std::fabs(lat);
            nearest = lat;
        }
    }
    // The alignment variable is reused here for the longitude labels, so the latitude labels must
    // already have been drawn.
    const double labelLat = map->longitudeLabelYPos(nearest, absNearest, alignment);
    const bool lonUsable = usableSpacing(lonW, lonE, lonMajor) && lonI1 - lonI0 < maxSegments;
    if (lonUsable && lonE != lonW) {
        auto r = [&](double lon) { return (lon - lonW) / (lonE - lonW); };
        // Positions are fractions of the domain width, which is why equal limits are excluded
        // above. The margin of 0.01 keeps rounding from dropping the first tick.
        const double r0 = r(lonFirst + lonI0 * lonMajor) - 0.01;
        const bool wholeQuarter = std::fmod(lonW, 90) == 0;
        // On a full circle the last tick can fall on the same meridian as the first. For -180..180
        // with ticks every 30 degrees, r0 is -0.01 and the limit 0.97, so 150 (0.917) is drawn and
        // 180 (1.0) is skipped. With 1.02 the limit becomes 1.01 and a tick at the far edge is
        // kept.
        const double q = fullCircle && wholeQuarter ? 0.98 : 1.02;
        for (int j = lonI0; j <= lonI1; ++j) {
            const double lon = lonFirst + j * lonMajor;
            if (r(lon) < r0 || r(lon) > r0 + q)
                continue;
            if (labels)
                drawLonLabel(painter, ps, lon, labelLat, alignment, color, fontSize);
            if (graticule)
                drawMeridian(painter, ps, lon, graticulePoints, color, lwVeryThin, lsSolid);
        }
    }
    if (ps)
        ps->objectEnd("MapFrame", true);
}

// Draws the cells along the top and bottom, then those along the sides, then the corner squares.
// The pen and brush set here are what the two segment methods draw with, so those methods rely on
// this setup when a painter is given.
void RWindow::drawMapFrameRect(QPainter* painter, RPostscript* ps, double lonFirst, double lonMinor,
                               double latFirst, double latMinor, double bandWidth, double color, bool, bool,
                               double fontSize)
{
    RGeographicMap* map = geographicMap();
    if (!map || color < 0)
        return;
    RAaSwitcher aa(painter, false);
    if (ps) {
        // Switched to false for the box commands below and set back to true at the end, so every
        // exit after this point with a PostScript target has to pass the closing call.
        psSetUsrSys(ps, false);
        psSetLineWidth(ps, lwVeryThin);
        ps->write("%g SetMyFont\n", fontSize);
    }
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    const QColor frame = colorScale.colorf(color);
    auto brushFor = [&](int colored) {
        if (painter)
            painter->setBrush(colored ? QBrush(frame) : QBrush(Qt::white));
    };
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any transformation.
    if (painter)
        painter->setPen(QPen(frame, 0));
    // Matches neither 0 nor 1, so the first segment sets the brush. As bandSegments delivers all
    // white cells before the colored ones, the brush then changes at most once more per call.
    int lastBrush = -1;
    auto segment = [&](bool parallel) {
        // The flag is captured by value because it is a parameter of the outer lambda and is gone
        // once that returns; the variables captured by reference belong to the enclosing method
        // and outlive both bandSegments calls.
        return [&, parallel](double a, double b, int colored) {
            if (colored != lastBrush)
                brushFor(colored);
            lastBrush = colored;
            if (parallel)
                drawMapFrameRectParallelSegment(painter, ps, a, b, bandWidth, colored);
            else
                drawMapFrameRectMeridianSegment(painter, ps, a, b, bandWidth, colored);
        };
    };
    bandSegments(lonFirst, std::fabs(lonMinor), lonW, lonE, segment(true));
    lastBrush = -1;
    bandSegments(latFirst, std::fabs(latMinor), latS, latN, segment(false));

    // Truncated exactly as in the segment methods, so that corners and cells have the same
    // thickness. The four n by n squares fill the gaps left where the horizontal and vertical
    // bands meet.
    const int n = int(bandWidth);
    if (painter) {
        painter->setBrush(Qt::white);
        painter->drawRect(QRect(QPoint(left + 1 - n, bottom), QPoint(left, bottom + n - 1)));
        painter->drawRect(QRect(QPoint(left + 1 - n, top + 1 - n), QPoint(left, top)));
        painter->drawRect(QRect(QPoint(right, bottom), QPoint(right + n - 1, bottom + n - 1)));
        painter->drawRect(QRect(QPoint(right, top + 1 - n), QPoint(right + n - 1, top)));
    }
    if (!ps)
        return;
    const double bx = std::fabs(n / xPixelsPerUnit);
    const double by = std::fabs(n / yPixelsPerUnit);
    // Lower left point of each corner box in user units. Boxes on the left and bottom start one
    // band width outside the limits, those on the right and top start at the limits themselves.
    const double corners[4][2] = {{xMin - bx, yMin - by}, {xMax, yMin - by}, {xMin - bx, yMax}, {xMax, yMax}};
    for (const auto& c : corners) {
        ps->writeln(QString("%1 %2 hlp-dev %3 rxh-d abs %4 ryh-d abs whitebox")
                        .arg(c[0]).arg(c[1]).arg(bx).arg(by));
    }
    ps->writeC("/fill? false def /stroke? false def\n");
    psSetUsrSys(ps, true);
}

// Draws one cell twice, below the bottom edge and above the top edge. The interval is trimmed to
// the domain and dropped if it lies wholly outside. Projecting the southwest and northeast corners
// gives the x limits of the cell together with the y positions of both edges.
void RWindow::drawMapFrameRectParallelSegment(QPainter* painter, RPostscript* ps, double lon1, double lon2,
                                              double bandWidth, int filled)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    double x1 = std::max(lonW, lon1), y1 = latS, x2 = std::min(lonE, lon2), y2 = latN;
    if (x2 < x1)
        return;
    map->project(x1, y1);
    map->project(x2, y2);
    const int n = int(bandWidth);
    if (painter) {
        const int u1 = pixelX(x1);
        // Stops one pixel short of the next cell's start. For cells starting at pixels 100 and 140
        // the rectangle covers 100 to 139, and its right border, which Qt draws one pixel further
        // out, falls on 140, where the neighbor's left border is.
        const int u2 = pixelX(x2) - 1;
        painter->drawRect(QRect(QPoint(u1, bottom), QPoint(u2, bottom + n - 1)));
        painter->drawRect(QRect(QPoint(u1, top - n + 1), QPoint(u2, top)));
    }
    if (!ps)
        return;
    const double by = std::fabs(n / yPixelsPerUnit);
    const char* procedure = filled ? "blackbox" : "whitebox";
    const QString format = QStringLiteral("%1 %2 hlp-dev %3 rxh-d abs %4 ryh-d abs %5");
    ps->writeln(format.arg(x1).arg(y1 - by).arg(x2 - x1).arg(by).arg(procedure));
    ps->writeln(format.arg(x1).arg(y2).arg(x2 - x1).arg(by).arg(procedure));
}

// The counterpart for latitude intervals: one cell left of the west edge and one right of the east
// edge, trimmed to the domain in the same way.
void RWindow::drawMapFrameRectMeridianSegment(QPainter* painter, RPostscript* ps, double lat1, double lat2,
                                              double bandWidth, int filled)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    double x1 = lonW, y1 = std::max(latS, lat1), x2 = lonE, y2 = std::min(latN, lat2);
    if (y2 < y1)
        return;
    map->project(x1, y1);
    map->project(x2, y2);
    const int n = int(bandWidth);
    if (painter) {
        // Pixel rows count downwards, so the northern limit y2 gives the top row and the southern
        // limit y1 the bottom one.
        const int v = pixelY(y2);
        const int v2 = pixelY(y1) - 1;
        painter->drawRect(QRect(QPoint(left - n + 1, v), QPoint(left, v2)));
        painter->drawRect(QRect(QPoint(right, v), QPoint(right + n - 1, v2)));
    }
    if (!ps)
        return;
    const double bx = std::fabs(n / xPixelsPerUnit);
    const char* procedure = filled ? "blackbox" : "whitebox";
    const QString format = QStringLiteral("%1 %2 hlp-dev %3 rxh-d abs %4 ryh-d abs %5");
    ps->writeln(format.arg(x1 - bx).arg(y1).arg(bx).arg(y2 - y1).arg(procedure));
    ps->writeln(format.arg(x2).arg(y1).arg(bx).arg(y2 - y1).arg(procedure));
}

// Builds the band from separately projected cells, so it can follow bent edges. The edges are
// traversed clockwise: north eastwards, east southwards, south westwards and west northwards. The
// swapped a and b for the south and east edges produce this order and keep the band on the outer
// side everywhere.
void RWindow::drawMapFrameCurved(QPainter* painter, RPostscript* ps, double lonFirst, double lonMinor,
                                 double latFirst, double latMinor, double bandWidth, LineWidth lineWidth,
                                 double color, bool, bool, double fontSize)
{
    RGeographicMap* map = geographicMap();
    if (!map || color < 0)
        return;
    if (ps) {
        psSetUsrSys(ps, true);
        psSetLineWidth(ps, lwVeryThin);
        ps->write("%g SetMyFont\n", fontSize);
    }
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    bandSegments(lonFirst, std::fabs(lonMinor), lonW, lonE, [&](double a, double b, int colored) {
        a = std::max(a, lonW);
        b = std::min(b, lonE);
        // Segments from bandSegments may reach past the domain or miss it; after trimming, an
        // empty one would have no direction along which to build a band.
        if (b <= a)
            return;
        const double fill = colored ? color : curvedWhite;
        // An edge within one degree of a pole shrinks to almost a point in a polar view, so it
        // gets no band.
        if (latN < 89)
            drawMapFrameCurvedParallelSingleSegment(painter, ps, a, b, latN, bandWidth, color, fill);
        if (latS > -89)
            drawMapFrameCurvedParallelSingleSegment(painter, ps, b, a, latS, bandWidth, color, fill);
    });
    const double span = lonE - lonW;
    // Wide polar and oblique maps get no band along their side meridians. A span of 300 degrees
    // gets two plain lines, while 359 or more counts as closed and gets neither; a span of 180
    // still has cells on both sides.
    if (!(span > 290 && isPolarOrOblique(map->mapType()))) {
        bandSegments(latFirst, std::fabs(latMinor), latS, latN, [&](double a, double b, int colored) {
            a = std::max(a, latS);
            b = std::min(b, latN);
            if (b <= a)
                return;
            const double fill = colored ? color : curvedWhite;
            drawMapFrameCurvedMeridianSingleSegment(painter, ps, lonW, a, b, bandWidth, color, fill);
            drawMapFrameCurvedMeridianSingleSegment(painter, ps, lonE, b, a, bandWidth, color, fill);
        });
    } else if (span < 359) {
        // The two straight sides of the gap in a polar map.
        for (double lon : {lonW, lonE}) {
            double x1 = lon, y1 = latS, x2 = lon, y2 = latN;
            map->project(x1, y1);
            map->project(x2, y2);
            drawLine(painter, ps, x1, y1, x2, y2, color, lineWidth, lsSolid);
        }
    }
    if (ps) {
        ps->writeC("/fill? false def /stroke? false def\n");
        psSetUsrSys(ps, true);
    }
}

// Turns a stretch of edge into a filled strip. Points are interpolated in degrees, projected, and
// mapped to pixels because bandWidth is in pixels; the finished polygon is mapped back because
// drawPoly is given user units. The order of the two end points decides on which side of the edge
// the strip lies.
void RWindow::drawMapFrameCurvedEdge(QPainter* painter, RPostscript* ps, double lon1, double lat1, double lon2,
                                     double lat2, double bandWidth, double lineColor, double fillColor)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    double px[curvePoints], py[curvePoints];
    for (int i = 0; i < curvePoints; ++i) {
        // Dividing by curvePoints - 1 makes the last sample land on the end point: from 0 to 12
        // degrees the step is 12 / 24 = 0.5.
        double x = lon1 + i * (lon2 - lon1) / (curvePoints - 1);
        double y = lat1 + i * (lat2 - lat1) / (curvePoints - 1);
        map->project(x, y);
        const QPointF p = matrix.map(QPointF(x, y));
        px[i] = p.x();
        py[i] = p.y();
    }
    double bx[2 * curvePoints + 1], by[2 * curvePoints + 1];
    // The code below relies on this exact layout: 25 points for one side, 25 for the other and one
    // that closes the outline. With any other count the cell is left out.
    if (::bandPolygon(px, py, curvePoints, bx, by, bandWidth) != 2 * curvePoints + 1)
        return;
    // The edge itself replaces one side, so the band lies outside the edge only.
    for (int i = 0; i < curvePoints; ++i) {
        bx[i] = px[i];
        by[i] = py[i];
    }
    // The closing point has to follow the replaced first point, or the outline would end on the
    // discarded side.
    bx[2 * curvePoints] = px[0];
    by[2 * curvePoints] = py[0];
    const QTransform inverse = matrix.inverted();
    QPolygonF polygon;
    for (int i = 0; i <= 2 * curvePoints; ++i)
        polygon << inverse.map(QPointF(bx[i], by[i]));
    drawPoly(painter, ps, polygon, fillColor, lineColor, lwVeryThin, lsSolid);
}

// Holds the latitude fixed. Pass lon1 and lon2 from west to east for a northern edge and reversed
// for a southern one, so that the strip falls outside the map.
void RWindow::drawMapFrameCurvedParallelSingleSegment(QPainter* painter, RPostscript* ps, double lon1, double lon2,
                                                      double lat, double bandWidth, double lineColor,
                                                      double fillColor)
{
    drawMapFrameCurvedEdge(painter, ps, lon1, lat, lon2, lat, bandWidth, lineColor, fillColor);
}

// Holds the longitude fixed. The west edge needs lat1 below lat2, the east edge the reverse.
void RWindow::drawMapFrameCurvedMeridianSingleSegment(QPainter* painter, RPostscript* ps, double lon, double lat1,
                                                      double lat2, double bandWidth, double lineColor,
                                                      double fillColor)
{
    drawMapFrameCurvedEdge(painter, ps, lon, lat1, lon, lat2, bandWidth, lineColor, fillColor);
}

// Trims one longitude interval and draws its cell on both the north and south edges, with the same
// pole limits and directions as drawMapFrameCurved.
void RWindow::drawMapFrameCurvedParallelSegment(QPainter* painter, RPostscript* ps, double lon1, double lon2,
                                                double bandWidth, double lineColor, double fillColor)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    const double a = std::max(lon1, lonW), b = std::min(lon2, lonE);
    if (b <= a)
        return;
    if (latN < 89)
        drawMapFrameCurvedParallelSingleSegment(painter, ps, a, b, latN, bandWidth, lineColor, fillColor);
    if (latS > -89)
        drawMapFrameCurvedParallelSingleSegment(painter, ps, b, a, latS, bandWidth, lineColor, fillColor);
}

// Trims one latitude interval and draws its cell on the west and east edges. There is no test for
// wide polar maps here, so the caller has to decide whether side bands are wanted.
void RWindow::drawMapFrameCurvedMeridianSegment(QPainter* painter, RPostscript* ps, double lat1, double lat2,
                                                double bandWidth, double lineColor, double fillColor)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    const double a = std::max(lat1, latS), b = std::min(lat2, latN);
    if (b <= a)
        return;
    drawMapFrameCurvedMeridianSingleSegment(painter, ps, lonW, a, b, bandWidth, lineColor, fillColor);
    drawMapFrameCurvedMeridianSingleSegment(painter, ps, lonE, b, a, bandWidth, lineColor, fillColor);
}

// Draws a line that is straight in degrees by projecting pointCount evenly spaced samples, so it
// bends with the projection. The map must exist and pointCount must be at least 2, since the step
// divides by pointCount - 1; drawParallel and drawMeridian check both.
void RWindow::drawGraticuleLine(QPainter* painter, RPostscript* ps, double lon1, double lat1, double lon2,
                                double lat2, int pointCount, double color, LineWidth width, LineStyle style)
{
    RGeographicMap* map = geographicMap();
    // Declared outside the if so that the object lives on through the drawPoly calls below.
    RAaSwitcher aa(nullptr, false);
    if (map->mapType() == RGeographicMap::DefaultProjection)
        aa.doSwitch(painter, false);
    std::vector<DPoint> points;
    for (int i = 0; i < pointCount; ++i)
        points.push_back({lon1 + i * (lon2 - lon1) / (pointCount - 1), lat1 + i * (lat2 - lat1) / (pointCount - 1)});
    QVector<QPolygonF> pieces;
    // A line crossing a seam inside the map has to be drawn as separate pieces, or a stroke would
    // join its two ends across the map. If the call returns false, the points are projected as one
    // line instead.
    if (map->hasInteriorSeam() && map->projectAcrossSeam(points.data(), pointCount, false, pieces)) {
        for (const QPolygonF& piece : qAsConst(pieces))
            drawPoly(painter, ps, piece, -1, color, width, style);
        return;
    }
    QPolygonF line;
    for (const DPoint& p : points)
        line << QPointF(p.x, p.y);
    map->project(line);
    drawPoly(painter, ps, line, -1, color, width, style);
}

void RWindow::drawParallel(QPainter* painter, RPostscript* ps, double lat, int pointCount, double color,
                           LineWidth width, LineStyle style)
{
    RGeographicMap* map = geographicMap();
    if (!map || pointCount < 2)
        return;
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    double a = lonW, b = lonE;
    if (map->mapType() == RGeographicMap::OrthographicOblique) {
        double poleLon = 0, poleLat = 0;
        map->pole(poleLon, poleLat);
        // On an oblique map only the longitudes within v of the pole longitude are visible at this
        // latitude. With a domain of -180..180, a pole longitude of 30 and v = 80, the line runs
        // from -50 to 110.
        const double v = map->visibleLongitudeRange(lat);
        a = std::max(lonW, poleLon - v);
        b = std::min(lonE, poleLon + v);
    }
    drawGraticuleLine(painter, ps, a, lat, b, lat, pointCount, color, width, style);
}

// Runs over the full latitude range of the domain in every projection; unlike drawParallel, it
// does not narrow the range for oblique maps.
void RWindow::drawMeridian(QPainter* painter, RPostscript* ps, double lon, int pointCount, double color,
                           LineWidth width, LineStyle style)
{
    RGeographicMap* map = geographicMap();
    if (!map || pointCount < 2)
        return;
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    drawGraticuleLine(painter, ps, lon, latS, lon, latN, pointCount, color, width, style);
}

// Takes a position already projected to user units. Screen and PostScript get separate strings
// because the label functions format them differently. psText goes between the parentheses
// unchanged, so it must already be valid inside a PostScript string.
void RWindow::drawMapLabel(QPainter* painter, RPostscript* ps, const QString& screenText, const QByteArray& psText,
                           double x, double y, double angle, RTextAlign alignment, double color, double size)
{
    // The PostScript target is withheld here because the label is written to it separately below;
    // passing it would risk printing the label twice.
    drawString(painter, nullptr, screenText, x, y, angle, size, alignment, color, -1, -1, lwNone, lsSolid);
    if (!ps)
        return;
    ps->setColor(colorScale.colorf(color));
    ps->write("/lorg %d def %g SetMyFont\n", int(alignment.alignment()), size);
    ps->write("/labl [(%s)] def\n%g  %d %d rotlabl\n", psText.constData(), angle, int((x - xMin) * xPSUnitsPerUnit),
              int((y - yMin) * yPSUnitsPerUnit));
}

void RWindow::drawLatLabel(QPainter* painter, RPostscript* ps, double lon, double lat, RTextAlign alignment,
                           double color, double fontSize)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    if (fontSize <= 0)
        fontSize = defaultFontSize();
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    // A second point 1% of the domain width further east gives the local direction of the
    // parallel, and the label is turned to follow it.
    double x = lon, y = lat, x2 = lon + 0.01 * (lonE - lonW), y2 = lat;
    map->project(x, y);
    map->project(x2, y2);
    double a = angle(x, y, x2, y2, 1, 1);
    RTextAlign::TA code = alignment.alignment();
    // Text at these angles would be upside down, so it is turned by half a circle and its left and
    // right alignment swapped, which keeps it on the same side of the point. An angle of 200
    // becomes 380 and then 20.
    if (a > 90 && a < 270) {
        a += 180;
        if (code == RTextAlign::RightCenter)
            code = RTextAlign::LeftCenter;
        else if (code == RTextAlign::LeftCenter)
            code = RTextAlign::RightCenter;
    }
    if (a > 360)
        a -= 360;
    if (code == RTextAlign::RightCenter || code == RTextAlign::LeftCenter) {
        // Moves the label along its own baseline, away from the band. With a band of 4 pixels d is
        // 5, so right-aligned text at angle 0 moves 5 pixels left and left-aligned text 5 pixels
        // right. This must follow the flip, because it uses the final angle and alignment.
        const double d = 1.25 * mapFrameBandWidth() * (code == RTextAlign::LeftCenter ? -1 : 1);
        const double r = a * M_PI / 180;
        x -= int(std::cos(r) * d) / xPixelsPerUnit;
        y += int(std::sin(r) * d) / yPixelsPerUnit;
    }
    drawMapLabel(painter, ps, latLabel(lat, 0, 3), latLabel(lat, 1, 3).toLocal8Bit(), x, y, a, RTextAlign(code),
                 color, fontSize);
}

void RWindow::drawLonLabel(QPainter* painter, RPostscript* ps, double lon, double lat, RTextAlign alignment,
                           double color, double fontSize)
{
    RGeographicMap* map = geographicMap();
    if (!map)
        return;
    if (fontSize <= 0)
        fontSize = defaultFontSize();
    double lonW = 0, lonE = 0, latS = 0, latN = 0;
    map->domain(lonW, lonE, latS, latN);
    // Samples 1% of the domain width on both sides, so that the angle is centered on the label's
    // meridian.
    const double c = 0.01 * (lonE - lonW);
    double x = lon, y = lat, x1 = lon - c, y1 = lat, x2 = lon + c, y2 = lat;
    map->project(x, y);
    map->project(x1, y1);
    map->project(x2, y2);
    const double a = angle(x1, y1, x2, y2, 1, 1);
    const RTextAlign::TA code = alignment.alignment();
    if (code == RTextAlign::CenterTop || code == RTextAlign::CenterBottom) {
        // Shifts the label across its baseline, away from the band. At angle 0 with a band of 4
        // pixels, top-aligned text has d = -5 and moves 5 pixels down, bottom-aligned text 5
        // pixels up. Other alignments stay at the projected point.
        const double d = 1.25 * mapFrameBandWidth() * (code == RTextAlign::CenterTop ? -1 : 1);
        const double r = a * M_PI / 180;
        x -= int(std::sin(r) * d) / xPixelsPerUnit;
        y -= int(std::cos(r) * d) / yPixelsPerUnit;
    }
    drawMapLabel(painter, ps, lonLabel(lon, 0, 3, true), lonLabel(lon, 1, 3, true).toLocal8Bit(), x, y, a, alignment,
                 color, fontSize);
}
