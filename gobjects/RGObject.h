#pragma once

#include "util/QEL.h"
#include "drawing/RPixmap.h"
#include "util/GeoHelpers.h"

#include <QList>
#include <QPolygon>
#include <QRect>

#include <cstdio>
#include <memory>

class QPainter;
class QPixmap;
class QString;
class QWidget;
class RCollection;
class RGeographicMap;
class RPostscript;
class RWindow;
class RGobFile;
struct DataForOGR;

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

    // Brings longitudes into the map's convention; kinds without longitudes keep theirs.
    virtual void adjustLongitude(RGeographicMap* map, QEL::LonConversion conversion);
    // Draws the object into the pixmap and keeps its pieces and pick polygons.
    virtual void capture(QPixmap* pixmap, RWindow* window) = 0;
    // Moves the object into another window keeping its page position; false for a null or the same
    // window and for kinds without coordinates.
    virtual bool convertCoords(RWindow* window);
    // The same kind with the same properties, owned by the window (the same owner when null).
    virtual RGObject* createClone(RWindow* window) = 0;
    // A copy the user asked for; may differ from a clone, or be none for kinds the user cannot copy.
    virtual RGObject* createCopy(RWindow* window) = 0;
    // On screen and/or into PostScript; sets the bounding rectangle.
    virtual QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) = 0;
    // Drops pieces, pick polygons and bounding rectangle and clears the painted flag.
    virtual void erase();
    // Appends the object's record to a graphics-object file; coordinates are the owner's user
    // coordinates when the window is null or the owner.
    virtual void save(FILE* file, RWindow* window) = 0;
    // Export into a vector file; 6: the kind cannot be exported.
    virtual int saveInFile(const QString& path, DataForOGR* data);
    // Moves by a pixel offset; whether the object moved.
    virtual bool translate(int dx, int dy, RWindow* window) = 0;

    // A painter on the pixmap, owned by the caller: the object is erased, the pixmap made fully
    // transparent and antialiasing switched on.
    QPainter* initCapture(QPixmap* pixmap);
    // Keep the part of the capture pixmap under a region as a piece, widened by margin pixels; a
    // clipped object's region is cut to its owner's plot rectangle widened by 2 pixels. keepPick also
    // keeps the region as a pick polygon; replace drops everything kept first.
    void captureRect(QPixmap* pixmap, const QRect& rect, int margin, bool keepPick, bool replace);
    void capturePolygon(QPixmap* pixmap, const QPolygon& polygon, int margin, bool keepPick, bool replace);
    // The region is a band of half-width 6 pixels around the polyline.
    void capturePolyline(QPixmap* pixmap, const QPolygon& polyline, int margin, bool keepPick, bool replace);

    // Paints the kept pieces, capturing first when there are none and a pixmap and window are given.
    void paint(QPainter* painter, QPixmap* capturePixmap, RWindow* window);
    // The last pick polygon holding the pixel, or -1.
    int pieceAt(int x, int y) const;
    // The pixel coordinates of a pick polygon; both lists empty for an index out of range.
    void activePolygonCoordsAt(int index, QList<int>& xs, QList<int>& ys) const;
    // All pieces in one pixmap and its canvas origin; a null pixmap at (0, 0) without pieces.
    QPixmap compositePixmap(QPoint& origin) const;
    // The part of the first piece inside the rectangle, at its canvas position.
    RPixmap croppedRootPixmap(const QRect& rect) const;
    // Paints the part of the first piece inside the rectangle with the opacity.
    void drawTransparentRoot(QPainter* painter, const QRect& rect, double opacity) const;
    // The rectangle (clipped to the owner's plot rectangle for a clipped object) widened by the
    // margin; uniting with an invalid rectangle keeps a valid one. An empty result is (0, 0, 0, 0).
    void setBoundingRect(const QRect& rect, double margin, bool unite);
    void setBoundingRect(const QPolygon& polygon, double margin, bool unite);
    // The extent of the points, at least one pixel each way; missing values are skipped.
    void setBoundingRect(const int* xs, const int* ys, int n, double margin, bool unite);
    // Moves a user point by a pixel offset through the owner's projection; on a geographic map the
    // longitude comes out in 0..360. False for no offset, a fixed object or a failed unprojection.
    bool translateBase(int dx, int dy, double& x, double& y) const;
    // Legends, unit dots and unit arrows.
    bool isTemplate() const;
    // The kind written to files and exports; graphics files report their contents' kind.
    static int getObjType(const RGObject* object);

    // Exports the objects into a ".gob", ".shp" or ".kml" file the user chooses, starting in the
    // collection's last export folder; fileName brings a proposed name and takes the chosen path. The
    // window is the one whose coordinates ".gob" records are written for. The file dialog and the
    // boxes are the installed window's.
    static void saveInFormat(QList<RGObject*>* objects, RCollection* collection, QString& fileName, RWindow* window,
                             QWidget* parent);

    // Versions 3 and 4 can be appended to.
    static bool isValidGobFile(const QString& path);
    // Appends to a valid file unless overwrite is asked; otherwise a new file with the header of
    // version 4. None when the target cannot be opened.
    static std::unique_ptr<RGobFile> openGobForWrite(const QString& path, bool overwrite);
    // Positioned at the first record, the version stored; none for versions above 4 or a file
    // that names no version. The caller closes the file.
    static FILE* openGobForRead(const QString& path, int* version);

protected:
    // "coordinates", "clip", "iOrder" and "isFixed" of a record written for the window.
    void saveCommonKeys(FILE* file, RWindow* target) const;
    // Longitudes west of 0 are written east of 180 on a geographic map.
    double savedLongitude(double x) const;
    // translateBase on every point; whether any moved. The object is erased when one did.
    bool translatePoints(int dx, int dy, double* x, double* y, int n);
    // translateBase on copies of the points, taken only when every point moved: a point the
    // projection cannot carry refuses the whole move. The object is erased when it moved.
    bool translateAll(int dx, int dy, double* x, double* y, int n);
    // With a writer, a saved object of that name holding the owner's clip path when the object clips
    // and the owner's PostScript coordinate system; the end gives the first failure of both.
    QEL::Status psObjectBegin(RPostscript* ps, const char* name) const;
    QEL::Status psObjectEnd(RPostscript* ps, const char* name, QEL::Status status) const;
    // Draws the object on screen into the emptied capture pixmap.
    void drawForCapture(QPixmap* pixmap, RWindow* window);
    // Converts the points into the new owner's user coordinates, keeping their page positions, and
    // makes it the owner; false (nothing changed) for none or the present owner.
    bool takeOwner(RWindow* newOwner, double* x, double* y, int n);
    // Moves the points half a centimetre right and up, in the owner's user units per centimetre.
    void shiftHalfCentimetre(double* x, double* y, int n) const;
    // The longitude brought into the owner's map by the conversion; unchanged off maps.
    double mapLongitude(double lon, QEL::LonConversion conversion) const;

public:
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
