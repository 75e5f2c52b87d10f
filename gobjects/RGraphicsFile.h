#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RGObject.h"

#include <QString>
#include <QStringList>

class GDALDataset;
class OGRCoordinateTransformation;
class OGRGeometry;
class OGRLayer;
class OGRLineString;
class OGRSpatialReference;
class RProgress;

// The contents of an outside file drawn on a window: a ".cdt" coastline file or a vector data source
// read through OGR (in practice a shape file). Nothing is kept in memory: every draw opens the source
// and streams its features. Graphics files cannot be dragged.
class RGraphicsFile : public RGObject
{
public:
    // dragging is ignored: the object is always fixed.
    RGraphicsFile(RWindow* owner, RProgress* progress, const QString& fileName, bool isCdt, SymbolType symbolType,
                  double symbolSize, double fillColor, int borderColor, LineWidth borderWidth, LineStyle borderStyle,
                  double lineColor, LineWidth lineWidth, LineStyle lineStyle, bool postData, bool clipping,
                  bool dragging);
    ~RGraphicsFile() override = default;

    // Pieces: the plot rectangle drawn for, without a pick polygon.
    void capture(QPixmap* pixmap, RWindow* window) override;
    bool convertCoords(RWindow*) override { return false; }
    // Learns the file's contents anew when asked.
    RGraphicsFile* createClone(RWindow* window) override;
    RGraphicsFile* createCopy(RWindow* window) override { return createClone(window); }
    // Always clipped to the plot area.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // The ":CDT-FILE" record; the symbol keys only for files that may hold points.
    void save(FILE* file, RWindow* window) override;
    // Copies the first layer's features; 6 for a ".cdt" file.
    int saveInFile(const QString& path, DataForOGR* output) override;
    bool translate(int, int, RWindow*) override { return false; }

    void properties(SymbolType& symbolType, double& symbolSize, double& fillColor, int& borderColor,
                    LineWidth& borderWidth, LineStyle& borderStyle, double& lineColor, LineWidth& lineWidth,
                    LineStyle& lineStyle) const;
    void setProperties(SymbolType symbolType, double symbolSize, double fillColor, int borderColor,
                       LineWidth borderWidth, LineStyle borderStyle, double lineColor, LineWidth lineWidth,
                       LineStyle lineStyle);

    // The contents' kind, attribute names and feature count of the first layer, learned once; each
    // output may be null, and all are left alone for a ".cdt" file. 0 success, 2 no or unreadable source, 6 a ".cdt" file, 7 an empty first layer or a first
    // feature outside geographic latitudes.
    int getRGFileInfo(RObjectType* type, const QStringList** names, int* count);
    // 1 point, 2 line string, 3 polygon, 4 multi-point give 5, 11, 12, 30; others change nothing.
    RObjectType getObjTypeEquiv(OGRLayer* layer);
    void readAttributeNames(OGRLayer* layer);
    // The layer's counted features, kept; without a layer the kept count.
    int getNumElems(OGRLayer* layer);
    // To the geographic reference; null without a source reference, for the geographic reference itself
    // or when none can be made. Owned by the caller.
    OGRCoordinateTransformation* getTransformation(const OGRSpatialReference* source) const;
    // With a map: into the map's longitude range and projected.
    static void adjustLonLat(double& lon, double& lat, RGeographicMap* map);
    // All coordinates of the first layer, one element per line, ring or multi-point, the points of a
    // points file together as one element; longitudes of points in 0..360, coordinates that are not
    // finite skipped. The arrays are made with new[] and owned by the caller. With a value list and a
    // field index below the attribute count, each feature's field is appended as text.
    // 0 success, 1 missing lists, 2 no or unreadable source.
    int getPoints(QList<int>* counts, QList<double*>* xs, QList<double*>* ys, int attributeIndex,
                  QStringList* attributeValues);
    // Appends the line's points as one element; nothing for none or an empty line.
    static void getPointsFromLine(const OGRLineString* line, QList<int>* counts, QList<double*>* xs,
                                  QList<double*>* ys);
    // 0 drawn, 2 no or unreadable source.
    int drawOGRFile(QPainter* painter, RPostscript* ps, RWindow* window);
    // One line string as a map path with the object's line and fill.
    void drawPolygon(const OGRLineString* line, QPainter* painter, RPostscript* ps, RWindow* window);
    bool isAutomatic() const { return false; }

    // An existing local regular file, not a "/vsi" or URL name: the only sources the object reads.
    static bool isLocalSource(const QString& path);
    // The source read-only as vectors, never through the virtual-format driver (whose files name other
    // files and network sources); null when it is not local or cannot be opened.
    static GDALDataset* openSource(const QString& path);
    // The one geographic reference ("WGS84", longitude first) of the process.
    static OGRSpatialReference* geographicReference();
    // Files above this size show progress while drawn.
    static constexpr qint64 progressFileSize = 2000000;

    bool isCdt;
    // Not owned; may be null.
    RProgress* progress;
    QString fileName;
    SymbolType symbolType;
    double symbolSize;
    // Palette positions; -1 none.
    double fillColor;
    int borderColor;
    LineWidth borderWidth;
    LineStyle borderStyle;
    double lineColor;
    LineStyle lineStyle;
    LineWidth lineWidth;
    // The shared geographic reference for OGR sources; not owned.
    OGRSpatialReference* spatialRef = nullptr;
    // 15 for ".cdt" files; 0 until known, then 5, 11, 12 or 30.
    RObjectType objTypeEquiv;
    // Of the first layer; -1 until read.
    int attributeCount = -1;
    int elementCount = -1;
    QStringList attributeNames;

private:
    void drawGeometry(const OGRGeometry* geometry, QPainter* painter, RPostscript* ps, RWindow* target,
                      RGeographicMap* map);
    // With a map and clipping, whether the geometry's envelope may overlap the map.
    bool envelopeInMap(const OGRGeometry* geometry, RGeographicMap* map) const;

    // The first failed PostScript write of the last draw.
    QEL::Status psStatus = QEL::NoErr;
};
