#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

#include <QList>
#include <QPoint>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class QPainter;
class RGazetteer;
class RMapWindow;

// One named geographic feature of a gazetteer file: its type and the pieces of its point groups,
// in longitude/latitude with longitudes in 0..360, each group cut at the 0/360 seam.
class RGazetteerItem
{
public:
    // One ";"-separated feature line: name, type, then groups of a point count and that many
    // longitude/latitude pairs. A line of fewer than 5 fields gives no name; a group that does not
    // fit into the fields ends the line, keeping the groups before it.
    explicit RGazetteerItem(const QString& line);

    // Whether the name contains nameFilter and the type equals typeFilter; empty filters pass all.
    bool isValid(const QString& nameFilter, const QString& typeFilter) const;
    // Every piece, and on a map reaching west of 0 also its copy 360 degrees west; the number of
    // marks recorded under index (none for a negative index).
    int draw(QPainter* painter, RGazetteer* gazetteer, int index);
    // One piece with its longitudes less shift: squares at the points inside the map domain, joined
    // by lines cut at the domain's edges.
    int drawPiece(QPainter* painter, RGazetteer* gazetteer, const QPolygonF* piece, double shift, int index);

    // At least one point was drawn in the last draw.
    bool drawn = false;
    QString name;
    QString type;
    QList<QPolygonF> polygons;
};

// The named features of a gazetteer file drawn over the station map: small squares in one colour
// joined by lines, the nearest feature to the pointer found from the marks of the last draw, the
// current feature highlighted in red. Owned by the view; its owner window is the map window.
class RGazetteer : public RGObject
{
public:
    // A font size of 0 or less becomes max(10, 0.9 times the map's default font size + 1). The file
    // is loaded at once.
    RGazetteer(RMapWindow* mapWindow, const QString& fileName, SymbolType symbolType, int color, double symbolSize,
               double fontSize);
    ~RGazetteer() override;

    // Replaces every feature by those of the file and clears both filters; the number of features,
    // 0 when the file cannot be read.
    int load(const QString& fileName);
    void attributes(QString& fileName, QString& nameFilter, QString& typeFilter, SymbolType& symbolType, int& color,
                    double& symbolSize) const;
    void setAttributes(const QString& nameFilter, const QString& typeFilter, SymbolType symbolType, int color,
                       double symbolSize);
    // The sorted feature types of a gazetteer file. For a file in the user's "gazetteers/" folder they
    // are kept in the file's path + ".types" and read from there until the gazetteer changes.
    static QStringList typeList(const QString& fileName);

    int size() const { return static_cast<int>(items.size()); }
    bool isEmpty() const { return items.empty(); }
    // None for an index outside the list.
    RGazetteerItem* itemAt(int index) const;
    // The highlighted feature, -1 none.
    int currentItem() const { return currentIndex; }
    // The feature of the mark nearest to the pixel within the search distance, -1 none; the pixel
    // becomes the last query.
    int nearestItem(const QPoint& point);
    // Removes the highlight of the current feature and highlights the feature at index when it
    // passes the filters; whether a feature is current afterwards.
    bool setCurrentItem(int index, QPainter* painter);
    // Forgets the marks; with a painter the map window is painted again without the gazetteer.
    void clear(QPainter* painter);
    // The number of marks of the feature, with their truncated means and extremes in pixels; all
    // six are 0 without marks.
    int boundingRect(int item, int& meanX, int& meanY, int& minX, int& minY, int& maxX, int& maxY) const;

    void capture(QPixmap* pixmap, RWindow* window) override;
    RGObject* createClone(RWindow*) override { return nullptr; }
    RGObject* createCopy(RWindow*) override { return nullptr; }
    // On screen only; nothing goes to PostScript.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    void save(FILE*, RWindow*) override { }
    bool translate(int, int, RWindow*) override { return false; }

    // The pixel side of a marker for one point.
    int markerSide() const;
    // Appends one mark of a drawn point.
    void appendMark(int x, int y, int item);

    RMapWindow* mapWindow = nullptr;
    QString fileName;
    QString nameFilter;
    QString typeFilter;
    // Kept with the attributes; the markers are always squares.
    SymbolType symbolType = stSquare;
    int color = 6;
    double symbolSize = 0.9;
    // Stored with the view; not used for drawing.
    double fontSize = -1;
    QPoint lastQuery {-100000, -100000};
    // One entry per point drawn in the last draw.
    QVector<int> markX;
    QVector<int> markY;
    QVector<int> markItem;
    std::vector<std::unique_ptr<RGazetteerItem>> items;

private:
    void drawItems(QPainter* painter);

    int currentIndex = -1;
};
