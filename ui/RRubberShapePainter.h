#pragma once

#include <QBrush>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QRegion>

#include <memory>
#include <vector>

class QColor;
class QPainter;
class QPixmap;
class RPixmap;

// Draws the shape that follows the mouse straight into the canvas picture: before drawing it saves
// the pieces of the picture the shape will cover, and paints them back to erase it, so that the
// view is never redrawn while the user drags. At most one shape is on the picture at a time.
//
// Styles (RubberShapeStyle): 0 plain box, 1 handles at the middles of the top and bottom edges,
// 2 at the middles of the left and right edges, 3 all eight handles, 5 vertex marks of polygons
// and polylines.
class RRubberShapePainter
{
public:
    // Both are borrowed and must outlive the rubber painter; the painter must be active on the
    // picture and draw in its pixels.
    RRubberShapePainter(QPixmap* picture, QPainter* painter);
    RRubberShapePainter(const RRubberShapePainter&) = delete;
    RRubberShapePainter& operator=(const RRubberShapePainter&) = delete;
    // Erases the shape still shown.
    ~RRubberShapePainter();

    // Paints the saved pieces back, so that the picture is as it was before the last drawing.
    void erase();
    // A rectangle through two corners in any order, in the colour with a solid pen of width
    // pixels, and the style's round handles. Leaves the painter's pen and brush changed.
    void drawBox(int x1, int y1, int x2, int y2, int style, const QColor& color, int width);
    // With the painter's pen.
    void drawLine(int x1, int y1, int x2, int y2);
    // Closed, filled with the painter's brush when fill is on and there are 3 points or more;
    // style 5 marks every vertex but the last, the one that follows the mouse.
    void drawPolygon(const QPolygon* polygon, bool fill, int style);
    // Open; style 5 marks every vertex.
    void drawPolyline(const QPolygon* polygon, int style);

    // The pixels the saved pieces cover.
    QRegion coveredRegion() const;
    int pieceCount() const { return int(pieces.size() + segmentPieces.size() + markPieces.size()); }

private:
    using Pieces = std::vector<std::unique_ptr<RPixmap>>;

    void save(Pieces& into, const QRect& rect);
    // Paints the pieces back inside the clip region, or everywhere for an empty one.
    void restore(const QRegion& clip);
    void forgetPolyline();
    // The open shapes kept part by part: polylines mark every vertex, polygons all but the last.
    enum ShapeKind { Polyline, OpenPolygon };
    // Polygons from this many points on are kept part by part when they are not filled.
    static constexpr int longPolyline = 64;
    static QRect segmentRect(const QPoint& a, const QPoint& b);
    // The saved rectangle of a vertex mark and the square its circle is drawn in.
    static QRect markRect(const QPoint& p, ShapeKind kind);
    static QRect markShape(const QPoint& p, ShapeKind kind);
    static int markCount(int n, int style, ShapeKind kind);
    void drawOpenShape(const QPolygon& polygon, int style, ShapeKind kind);
    // Only the parts after the first changed vertex of the shape shown are saved and drawn anew;
    // false when the shape shown is not of the kind or drawn otherwise.
    bool redrawTail(const QPolygon& polygon, int style, ShapeKind kind);

    QPixmap* picture;
    QPainter* painter;
    Pieces pieces;
    // A polyline, and a long open polygon, keep one piece per segment and per vertex mark, so that
    // a change at its end touches only the pieces there.
    Pieces segmentPieces;
    Pieces markPieces;
    QPolygon shownPolyline;
    int shownPolylineStyle = -1;
    ShapeKind shownKind = Polyline;
    QPen shownPen;
    QBrush shownBrush;
};
