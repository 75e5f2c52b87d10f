#pragma once

#include "collection/QEL.h"
#include "drawing/RPixmap.h"

#include <QList>
#include <QPolygon>
#include <QRect>

class QPainter;
class QPixmap;
class RPostscript;
class RWindow;

// Kinds of graphics objects; 10 is an older polyline, read wherever 11 is.
enum RObjectType : int {
    otAnnotation = 1,
    otSymbol = 5,
    otLine = 10,
    otPolyline = 11,
    otPolygon = 12,
    otGraphicsFile = 15,
    otSymbolSet = 30,
    otLegend = 40,
    otUnitDot = 41,
    otUnitArrow = 42,
    otDataWindow = 100,
    otMapWindow = 101,
    otGazetteer = 102
};

// Base of everything drawn on a window and kept there as an object. An object draws itself once
// into a capture pixmap and keeps the pixels it covered as pieces, with pick polygons in pixels
// that make it clickable; the canvas is repainted from the pieces until the object is erased.
class RGObject
{
public:
    // postData: drawn after the window's data (front layer); clipping: clipped to the owner's plot
    // rectangle; dragging: keeps its page position when the owner's domain changes.
    RGObject(RWindow* owner, RObjectType type, bool postData, bool clipping, bool dragging);
    RGObject(const RGObject&) = delete;
    RGObject& operator=(const RGObject&) = delete;
    virtual ~RGObject() = default;

    // Draws the object into the pixmap and keeps its pieces and pick polygons.
    virtual void capture(QPixmap* pixmap, RWindow* window) = 0;
    // Moves the object into another window keeping its page position; false for a null or the same
    // window and for kinds without coordinates.
    virtual bool convertCoords(RWindow* window);
    // The same kind with the same properties, owned by the window (the same owner when null).
    virtual RGObject* createClone(RWindow* window) = 0;
    // On screen and/or into PostScript; sets the bounding rectangle.
    virtual QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) = 0;
    // Drops pieces, pick polygons and bounding rectangle and clears the painted flag.
    virtual void erase();

    // Paints the kept pieces, capturing first when there are none and a pixmap and window are given.
    void paint(QPainter* painter, QPixmap* capturePixmap, RWindow* window);
    // The last pick polygon holding the pixel, or -1.
    int pieceAt(int x, int y) const;
    // The rectangle (clipped to the owner's plot rectangle for a clipped object) widened by the
    // margin; uniting with an invalid rectangle keeps a valid one. An empty result is (0, 0, 0, 0).
    void setBoundingRect(const QRect& rect, double margin, bool unite);
    // Legends, unit dots and unit arrows.
    bool isTemplate() const;

    RWindow* window = nullptr;
    RObjectType objType;
    bool postData = false;
    bool clipping = false;
    bool dragging = false;
    // Made by the program: axis titles, legends, unit boxes.
    bool automatic = false;
    bool painted = false;
    QRect boundingRect;
    QList<QPolygon> pickPolygons;
    QList<RPixmap> pieces;
};
