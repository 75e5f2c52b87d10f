#pragma once

#include "util/QEL.h"
#include "drawing/DrawingCodes.h"
#include "drawing/RColorScale.h"
#include "drawing/RProjector.h"
#include "drawing/RTextAlign.h"
#include "maps/RMapLayer.h"
#include "util/AppStatus.h"

#include <QList>
#include <QMap>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>
#include <vector>

class GOIdentifier;
class QColor;
class QPaintDevice;
class QPainter;
class QPixmap;
class RGeographicMap;
class RGObject;
class RLegend;
class RPixmap;
class RContour;
class RDateTime;
class RField;
class RMapPath;
struct RContourLabel;
struct RContourSpec;
struct FPoint;
class RPostscript;
class RProgress;
class RSegmentedPolygon;
class RUnitArrow;
class RUnitDot;
struct DRAWLABELINFO;
enum RObjectType : int;

struct LINESTYLEINFO
{
    int id;
    Qt::PenStyle penStyle;
    QString name;
    char psName[16];
};

struct LINEWIDTHINFO
{
    int id;
    QString name;
    char psName[24];
    double mm;
};

struct SYMBOLINFO
{
    int id;
    QString name;
    char psName[10];
};

// A rectangle on the page in which user coordinates are drawn. Projected coordinates map to canvas
// pixels per axis as pixel = (projected - domain minimum) * pixels per unit + plot pixel origin
// (left, bottom); y pixels per unit is negative because pixels grow downwards.
// Page geometry is in cm from the page's left and bottom edges; PostScript positions are
// hundredths of a cm from the plot area's lower-left corner.
class RWindow
{
public:
    static constexpr int dfltAxisAlignment = 1;
    static constexpr int dfltMapColorBarAlignment = 0;
    static constexpr double dfltFontSize = -1;
    static constexpr double dfltFontSizeFactor = 1;
    static constexpr int maxPathPoints = 1500;
    // Automatic tic spacing.
    static double dfltAxisTic;

    static constexpr quint8 sizeLStyles = 5;
    static constexpr quint8 sizeLWidths = 8;
    static constexpr quint8 sizeSymbols = 8;
    static const LINESTYLEINFO LineStyleI[sizeLStyles];
    static const LINEWIDTHINFO LineWidthI[sizeLWidths];
    static const SYMBOLINFO SymbolI[sizeSymbols];
    // Palette positions of station groups, by group mod 16.
    static const int stdColor[16];

    // Page-sized windows: user coordinates are cm on a landscape sheet. A missing device or
    // painter, or a 0 x 0 size, draws on 1000 x 800 pixels.
    explicit RWindow(RWindow* parent, QPaintDevice* device = nullptr);
    RWindow(RWindow* parent, QPainter* painter);
    RWindow(RWindow* parent, int width, int height);
    // A linear window over the domain at the given plot geometry (cm).
    RWindow(RWindow* parent, double xMin, double xMax, double xLength, double xOffset, double yMin, double yMax,
            double yLength, double yOffset, QPaintDevice* device);
    RWindow(RWindow* parent, double xMin, double xMax, double xLength, double xOffset, double yMin, double yMax,
            double yLength, double yOffset, QPainter* painter);
    // The map (borrowed) centred in the bounding box given in cm.
    RWindow(RWindow* parent, RGeographicMap* map, double xLength, double xOffset, double yLength, double yOffset,
            QPaintDevice* device);
    RWindow(RWindow* parent, RGeographicMap* map, double xLength, double xOffset, double yLength, double yOffset,
            QPainter* painter);
    RWindow(const RWindow&) = delete;
    RWindow& operator=(const RWindow&) = delete;
    // Deletes its own projector; a borrowed geographic map is not touched, so the map may go first.
    ~RWindow();

    // Geometry and domain. Setters return whether a value changed beyond a relative 1e-7 (geometry)
    // or 1e-9 (domains).
    bool setGeometry(double xLength, double xOffset, double yLength, double yOffset, bool alsoBoundingBox);
    // The bounding box only; the transformations stay.
    bool setGeometryBB(double xLength, double xOffset, double yLength, double yOffset);
    void geometry(double& xLength, double& xOffset, double& yLength, double& yOffset) const;
    void geometryBB(double& xLength, double& xOffset, double& yLength, double& yOffset) const;
    bool sameGeometryBB(const RWindow* other, double tolerance) const;
    // A new own projector; a geographic map is let go, never deleted.
    bool setProjector(double xMin, double xMax, double yMin, double yMax, RProjector::ProjectionType xType,
                      RProjector::ProjectionType yType);
    // Dragging objects keep their page position, all others their user coordinates.
    bool setUserDomain(double xMin, double xMax, double yMin, double yMax);
    void userDomain(double& xMin, double& xMax, double& yMin, double& yMax) const;
    // The projected domain directly.
    bool setViewportDomain(double xMin, double xMax, double yMin, double yMax);
    // Projected domain and plot geometry, unconditionally.
    void setViewport(double xMin, double xMax, double xLength, double xOffset, double yMin, double yMax,
                     double yLength, double yOffset);
    // With boundingBox the projected values at the bounding box's edges.
    void viewportDomain(double& xMin, double& xMax, double& yMin, double& yMax, bool boundingBox) const;
    void viewport(bool boundingBox, QRect& rect, double& xMin, double& xMax, double& xLength, double& xOffset,
                  double& yMin, double& yMax, double& yLength, double& yOffset) const;
    // Makes the map the window's projector (borrowed) and fits the plot area to it inside the bounding
    // box; without a map the plot area becomes the bounding box and the projector stays.
    bool setGeographicMap(RGeographicMap* map);
    void updateGeographicMap();
    // Whether the window deleted a projector of its own.
    bool deleteNonMapProjector();
    // The borrowed map, or null.
    RGeographicMap* geographicMap() const;
    void setColorScale(double zMin, double zMax, double nlLow, double nlHigh, const QString& paletteName);
    // X and Y from the user domain, Z from the colour scale, -1e10 .. 1e10 otherwise; ordered and
    // widened when degenerate.
    void getRange(RProjector::AxisID axis, double& low, double& high) const;
    // count along the longer side of the plot area (x on a tie), the proportional share along the other.
    void getXYBinCounts(int count, int& xCount, int& yCount) const;

    // Canvas and pixels.
    void setCanvas(int width, int height, bool offScreen);
    void setupPageMetrics(int width, int height);
    void setTransformations();
    // Projected coordinates; a missing coordinate is outside.
    bool isInsideViewport(double x, double y) const;
    bool isInsideUserDomain(double x, double y) const;
    bool isProjectedCoord(double px, double py, bool checkDomain) const;
    // The inverse of the pixel transformation.
    void projectedFromPixel(double px, double py, double& x, double& y) const;
    // Projected coordinates to pixels, truncated and clamped to -10000..10000.
    int pixelX(double x) const;
    int pixelY(double y) const;
    QPoint pixelPoint(double x, double y) const { return QPoint(pixelX(x), pixelY(y)); }
    // PostScript positions: hundredths of a cm from the plot area's lower-left corner.
    int psX(double x) const;
    int psY(double y) const;
    // Page cm to the window's projected coordinates.
    double projectedFromPageX(double cm) const;
    double projectedFromPageY(double cm) const;
    // The plot rectangle, or the bounding box's pixel rectangle.
    void setBoundingRect(bool useBoundingBox);
    // A valid rectangle, widened by the margin, replaces or extends the bounding rectangle within the
    // canvas; an invalid one replaces it as it is, and extends nothing.
    void setBoundingRect(const QRect& rect, double margin, bool extend);
    void setBoundingRect(const QPolygon& polygon, double margin, bool extend);
    static QRect scaledRect(const QRect& rect, double factor);

    // Fonts (points) and line widths. The setters return whether the value changed.
    double fontSize() const { return fontPoints; }
    bool setFontSize(double size);
    bool setFontSizeFactor(double factor);
    bool setFontSizeDeviceFactor(double factor);
    // A set size times the factor, otherwise a size that grows with the plot's share of the page.
    // The device factor is applied by the label drawing.
    double defaultFontSize() const;
    // One line downwards in projected y units (negative).
    double ryUsrLineSpacing(double points) const;
    LineWidth defaultLineWidth() const;
    int defaultPixelLineWidth() const;
    // At least 1; codes outside 0..7 are 1 pixel.
    int pixelLineWidth(LineWidth width) const;
    int pixelLineWidth(double mm) const;
    // Integer codes must say whether they are codes or millimetres.
    int pixelLineWidth(int) const = delete;
    // In cm; 0.05 for codes outside 0..7.
    static double cmLineWidth(LineWidth width);

    // Alignment and tics of the X, Y and Z axes; other axes are ignored.
    bool setAxisPropertiesEx(RProjector::AxisID axis, int alignment, double tic, double longTic);
    void axisPropertiesEx(RProjector::AxisID axis, int& alignment, double& tic, double& longTic) const;
    // Where the window's colour bar stands, the Z axis alignment: 0 none, 1 right, 2 bottom.
    int colorBarAlignment() const { return axisAlignment[RProjector::Z]; }
    void setColorBarAlignment(int alignment) { axisAlignment[RProjector::Z] = alignment; }

    // PostScript set-up; 10 (FileErr) without a writer.
    QEL::Status psSetWindow(RPostscript* ps) const;
    // With psSystem the PostScript positions of the plot area, otherwise the projected domain, so
    // that projected coordinates can be written directly.
    QEL::Status psSetUsrSys(RPostscript* ps, bool psSystem) const;

    void allocatePointArrays();

    // Vocabularies: names of codes beyond the tables are empty.
    static QString nameLineStyle(quint8 code);
    static QString nameLineWidth(quint8 code);
    static QString nameSymbol(quint8 code);
    // Codes read from files are kept inside the tables: styles into 0..4, widths above 7 become 7;
    // a negative width writes "0 setlinewidth".
    static QEL::Status psSetLineStyle(RPostscript* ps, LineStyle style);
    static QEL::Status psSetLineWidth(RPostscript* ps, LineWidth width);
    static Qt::PenStyle qtPenStyle(LineStyle style);
    // Painter and writer may each be absent; colours are palette positions of the colour scale.
    QEL::Status setPen(QPainter* painter, RPostscript* ps, double color, LineWidth width, LineStyle style) const;
    QEL::Status setBrush(QPainter* painter, RPostscript* ps, double color, bool noPen) const;
    // Screen only; without a line pen a filled shape is outlined one pixel wide in its fill colour.
    // A null colour scale means the window's own.
    void setBrushAndPen(QPainter* painter, const RColorScale* scale, double fill, double line, double widthMM,
                        LineStyle style) const;
    void setBrushAndPen(QPainter* painter, const RColorScale* scale, double fill, double line, LineWidth width,
                        LineStyle style) const;

    // The drawing primitives take projected coordinates. Colours are palette positions of the colour
    // scale, -1 or less none; painter and writer may each be absent, a missing one skips that output.
    // PostScript failures stay with the writer, which reports the first when it closes.

    // A label at (x, y): angle in degrees counter-clockwise, size in points (0 or less: the window's
    // font size, else the automatic one; the font size factor applies), the frame's width and style.
    // An empty text draws nothing. info, when given, receives the label's measured box.
    void drawString(QPainter* painter, RPostscript* ps, const QString& text, double x, double y, double angle,
                    double size, RTextAlign alignment, double textColor, double fillColor, double frameColor,
                    LineWidth frameWidth, LineStyle frameStyle, DRAWLABELINFO* info = nullptr);
    // Labels of several lines have no layout: nothing is drawn.
    void drawMultiLineString(QPainter* painter, RPostscript* ps, const QString& text, double x, double y,
                             double angle, double size, RTextAlign alignment, double textColor, double fillColor,
                             double frameColor, LineWidth frameWidth, LineStyle frameStyle, int lineCount,
                             DRAWLABELINFO* info = nullptr);
    // A text reading upwards beside the plot area's bottom: right of it, or left of it when the Y axis
    // alignment is 2. A negative size is 0.6 of the window's font size.
    void drawStamp(QPainter* painter, RPostscript* ps, const QString& text, double size, double color);

    // Fewer than 2 points draw nothing. PostScript closes a polygon only by a repeated first point.
    void drawPoly(QPainter* painter, RPostscript* ps, const QPolygonF& polygon, double fill, double line,
                  LineWidth width, LineStyle style);
    void drawPoly(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n, double fill,
                  double line, LineWidth width, LineStyle style);
    void drawPoly(QPainter* painter, RPostscript* ps, const QPointF* points, int n, double fill, double line,
                  LineWidth width, LineStyle style);
    void drawLine(QPainter* painter, RPostscript* ps, double x1, double y1, double x2, double y2, double color,
                  LineWidth width, LineStyle style);
    // An open head with its tip at (x, y) pointing along the angle (degrees); length in cm.
    void drawArrowHead(QPainter* painter, RPostscript* ps, double x, double y, double length, double angle,
                       double color, LineWidth width, LineStyle style);
    // Vectors centred on their positions, magnitude times scale cm long; 0.05 cm or less is not drawn.
    void drawArrows(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n,
                    const double* magnitude, const double* angle, double scale, double color, LineWidth width,
                    LineStyle style);
    // Each stroked segment as its own polyline.
    void drawSegmentedPolygon(QPainter* painter, RPostscript* ps, const RSegmentedPolygon* polygon, double line,
                              LineWidth width, LineStyle style);
    void drawRect(QPainter* painter, RPostscript* ps, double x1, double y1, double x2, double y2, double fill,
                  double line, LineWidth width, LineStyle style);
    // The plot area's outline, or the bounding box's; never clipped.
    void drawFrame(QPainter* painter, RPostscript* ps, bool boundingBox, double color, LineWidth width);
    // The plot area, or on a map other than the plain one the map's outline.
    void drawBackground(QPainter* painter, RPostscript* ps, double color);
    // Only on maps other than the plain one.
    void drawMapClipPath(QPainter* painter, RPostscript* ps, double line, LineWidth width, LineStyle style,
                         double fill);
    void drawClipPath(QPainter* painter, RPostscript* ps, double color, LineWidth width);
    // The page's half-centimetre grid with a number every centimetre, in the palette entry color.
    void drawLayoutGrid(QPainter* painter, int color);
    // The highlight cross and dot; y is not clamped, so a mark far off the canvas stays there.
    void drawMark(QPainter* painter, double x, double y, const QColor& color, int penWidth);
    // The pixel outline of a band of halfWidth pixels around the projected polyline; dx and dy, when
    // given, receive each segment's offset in projected units.
    void bandPolygon(const double* x, const double* y, int n, QPolygon& outline, double halfWidth, double* dx,
                     double* dy) const;

    // Symbols of size s span about 0.08 s cm. Points at -1e10 are skipped. A negative type or a
    // size of 0 or less draws nothing.
    void drawSymbols(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n, SymbolType type,
                     double size, double line, LineWidth width, LineStyle style, double fill);
    // The screen shapes of the symbols. A line shape with a negative line colour draws nothing.
    void drawDots(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                  LineWidth width, LineStyle style, double fill) const;
    void drawSquares(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                     LineWidth width, LineStyle style, double fill) const;
    void drawDiamonds(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                      LineWidth width, LineStyle style, double fill) const;
    void drawTriangles(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                       LineWidth width, LineStyle style, double fill) const;
    void drawInvTriangles(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                          LineWidth width, LineStyle style, double fill) const;
    void drawStars(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                   LineWidth width, LineStyle style) const;
    void drawCrosses(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                     LineWidth width, LineStyle style) const;
    void drawPluses(QPainter* painter, const double* x, const double* y, int n, double size, double line,
                    LineWidth width, LineStyle style) const;
    // A polyline through the points that are not missing (gaps bridged), with symbols outlined one
    // width thinner in the line colour.
    void drawCurve(QPainter* painter, RPostscript* ps, const double* x, const double* y, int n, double missing,
                   SymbolType type, double symbolSize, double symbolFill, double line, LineWidth width,
                   LineStyle style);
    // Screen only; errors of -1e10 are missing. Nothing for fewer than 2 points.
    void drawErrorBars(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                       const float* xError, const float* yError, double color, LineWidth width,
                       LineStyle style) const;

    // Point data: a point is selected by its flag byte (mode 0: flag 0, otherwise flag not 0); colour
    // -2 colours each point by its value. More than 100,000 points report "Drawing data" and may be
    // aborted. Missing values are -1e10.
    // Dots at the points inside the projector's domain; valuesOnly leaves out points without value.
    void drawDataMarks(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                       const double* values, const unsigned char* flags, double size, double color,
                       double outlineColor, int selectionMode, bool valuesOnly, RProgress* progress, bool clip);
    // One arrow per point inside the plot area from the components u, v over the magnitude per cm.
    void drawDataArrows(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                        const double* values, const unsigned char* flags, const float* u, const float* v,
                        double magnitudePerCm, double color, LineWidth width, LineStyle style, int selectionMode,
                        RProgress* progress);
    // The values written with the given decimals at the points inside the plot area.
    void drawDataNumbers(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                         const double* values, const unsigned char* flags, double fontSize, double color,
                         int decimals, int selectionMode, RProgress* progress);
    // Dots of size factor times sqrt(value / colour scale maximum) at points with positive values.
    void drawDataSizedDots(QPainter* painter, RPostscript* ps, int n, const double* x, const double* y,
                           const double* values, const unsigned char* flags, double sizeFactor, double fill,
                           double line, LineWidth width, int selectionMode, RProgress* progress);
    // Station symbols on a geographic map only; lon and lat are projected in place. Colour -2 colours
    // runs of stations by group, a group -1 joining the run that follows.
    void drawMapStations(QPainter* painter, RPostscript* ps, int n, double* lon, double* lat, const int* group,
                         SymbolType type, double size, double color, LineWidth width, LineStyle style);

    // Gridded fields: nodes x[nx] and y[ny] increasing in projected coordinates, values x fastest,
    // an optional quality per node (larger is worse) against the limit. Every node is the centre of
    // a cell; the clip polygon (projected, may be null) narrows the window's clipping.
    // Grids of fewer than two nodes along either axis draw nothing.
    void drawShadedField(QPainter* painter, RPostscript* ps, double* x, int nx, double* y, int ny, double* values,
                         float* quality, float limit, QPolygonF* clipPolygon);
    // Covers the cells whose quality exceeds the limit.
    void eraseField(QPainter* painter, RPostscript* ps, double* x, int nx, double* y, int ny, float* quality,
                    float limit, double color, QPolygonF* clipPolygon);
    // Fills level by level from the lowest, then the value labels, then the lines, which on screen
    // leave the label boxes free.
    void drawContouredField(QPainter* painter, RPostscript* ps, double* x, int nx, double* y, int ny,
                            double* values, const QMap<double, RContourSpec>& specs, QPolygonF* clipPolygon,
                            RField* field, float qualityLimit);
    void drawContourFilled(QPainter* painter, RPostscript* ps, RContour* contour);
    // Rings in map coordinates filled with the level's colour as one path (odd-even).
    void drawRingsFilled(QPainter* painter, RPostscript* ps, const RContourSpec& spec,
                         const QVector<QPolygonF>& rings);
    void drawContourStroked(QPainter* painter, RPostscript* ps, RContour* contour);
    // On screen the label boxes are cut out of the painter's clip region.
    void drawContourLabels(QPainter* painter, RPostscript* ps, const QList<RContourLabel>& labels);

    // Map resources; nothing unless the projector is a geographic map. Colours, brush and pen are
    // set by the caller.
    // One index record of a ".cdi" file.
    struct CDIINFO
    {
        float west;
        float south;
        float east;
        float north;
        qint32 offset;
        qint32 unused;
    };
    // One ".cdt" file: its segments that reach into the map, also shifted by 360 degrees west when the
    // map reaches west of 0. A missing file draws nothing.
    void drawCdt(QPainter* painter, RPostscript* ps, const QString& path, bool fill);
    // The file in the folder of every listed tile.
    void drawCdt(QPainter* painter, RPostscript* ps, QList<int>* tiles, const QString& directory,
                 const QString& fileName, bool fill);
    // One segment with its longitudes less shift; only closed segments are filled.
    void drawCdtPass(QPainter* painter, RPostscript* ps, const FPoint* points, int count, bool fill, double shift);
    // Either byte order; 1 with the segment in points[0 .. n-1] (room for maxPathPoints), 0 at the end
    // or on a count outside 1 .. maxPathPoints.
    static int readCDTSegment(FILE* file, FPoint* points, int* n, int* m);
    static bool readCDIInfo(FILE* file, CDIINFO* info, bool swap);
    // The contour-polygon file of every listed tile; negative tiles are shifted by 360 degrees west.
    // A tile that cannot be read is skipped.
    void drawCsp(QPainter* painter, RPostscript* ps, QList<int>* tiles, const QString& directory,
                 const QString& fileName, double fill, double line, LineWidth width, LineStyle style);
    // The seven layer sets in order; false for a window without a geographic map.
    bool drawMapLayers(QPainter* painter, RPostscript* ps, bool flag);
    void drawMapLayerSet(QPainter* painter, RPostscript* ps, RMapLayerSet::ID id, bool flag);
    void drawCoastlines(QPainter* painter, RPostscript* ps, bool fill, bool lines);
    // The coastline lines onto a painter, laid from the strokes of an earlier call, in any window, when
    // they were made in the same state onto a picture of the same size: a small preview drawn again and
    // again strokes its coastline once. Only the last strokes are kept. A thinning above 0 strokes
    // through the points more than that many pixels apart (thinPolyline), for a small preview only.
    void drawCoastlinesKept(QPainter* painter, double thinning = 0);
    // Drops the strokes drawCoastlinesKept keeps, so that the next call strokes anew.
    static void forgetKeptCoastlines();
    // A longitude/latitude path, also from its copy 360 degrees west when the map reaches west of 0;
    // all fills before any line.
    void drawMapPath(QPainter* painter, RPostscript* ps, RMapPath* path, double line, LineWidth width,
                     LineStyle style, double fill);

    // The map frame: a band of alternating white and coloured segments on round longitudes and
    // latitudes, the labels and, when asked, the graticule. A negative colour draws nothing; a
    // font size of 0 or less is the default one.
    void drawMapFrame(QPainter* painter, RPostscript* ps, double color, LineWidth lineWidth, bool graticule,
                      bool labels, double fontSize);
    void drawMapFrameRect(QPainter* painter, RPostscript* ps, double lonFirst, double lonMinor, double latFirst,
                          double latMinor, double bandWidth, double color, bool, bool, double fontSize);
    void drawMapFrameRectParallelSegment(QPainter* painter, RPostscript* ps, double lon1, double lon2,
                                         double bandWidth, int filled);
    void drawMapFrameRectMeridianSegment(QPainter* painter, RPostscript* ps, double lat1, double lat2,
                                         double bandWidth, int filled);
    void drawMapFrameCurved(QPainter* painter, RPostscript* ps, double lonFirst, double lonMinor, double latFirst,
                            double latMinor, double bandWidth, LineWidth lineWidth, double color, bool, bool,
                            double fontSize);
    void drawMapFrameCurvedParallelSingleSegment(QPainter* painter, RPostscript* ps, double lon1, double lon2,
                                                 double lat, double bandWidth, double lineColor, double fillColor);
    void drawMapFrameCurvedMeridianSingleSegment(QPainter* painter, RPostscript* ps, double lon, double lat1,
                                                 double lat2, double bandWidth, double lineColor, double fillColor);
    void drawMapFrameCurvedParallelSegment(QPainter* painter, RPostscript* ps, double lon1, double lon2,
                                           double bandWidth, double lineColor, double fillColor);
    void drawMapFrameCurvedMeridianSegment(QPainter* painter, RPostscript* ps, double lat1, double lat2,
                                           double bandWidth, double lineColor, double fillColor);
    void drawParallel(QPainter* painter, RPostscript* ps, double lat, int pointCount, double color, LineWidth width,
                      LineStyle style);
    void drawMeridian(QPainter* painter, RPostscript* ps, double lon, int pointCount, double color, LineWidth width,
                      LineStyle style);
    // Labels never stand upside down: a parallel running westwards turns its label by 180 degrees.
    void drawLatLabel(QPainter* painter, RPostscript* ps, double lon, double lat, RTextAlign alignment, double color,
                      double fontSize);
    void drawLonLabel(QPainter* painter, RPostscript* ps, double lon, double lat, RTextAlign alignment, double color,
                      double fontSize);
    // The frame band's width in pixels.
    double mapFrameBandWidth() const;

    // Axes. Spacings of 1e10 are automatic, -1e10 none; the axis type comes back -1 for plain,
    // longitude and latitude labels. Side 0 draws only the line, the grid and the titles, side 2 the
    // top (X) or right (Y) form, any other side the bottom or left one. A font size of 0 or less is
    // the default one. Both return where the title belongs in cm from the axis; the Y axis returns
    // -1e10 without a painter, which alone measures labels.
    double drawXAxis(QPainter* painter, RPostscript* ps, double y, int& axisType, const QString& title,
                     const QString& plotTitle, double minorSetting, double majorSetting, double fontSize,
                     double color, bool grid, RDateTime* reference, int side);
    double drawYAxis(QPainter* painter, RPostscript* ps, double x, int& axisType, const QString& title,
                     double minorSetting, double majorSetting, double fontSize, double color, bool grid,
                     RDateTime* reference, int side, int rotate);
    // Removes labels until no two boxes overlap on the parent's page; anchors are (position,
    // otherCoordinate) on the X axis, else the reverse; swapSides turns the boxes by 90 degrees.
    void subsampleAxisMarkList(RProjector::AxisID axis, double fontSize, double otherCoordinate,
                               QList<double>* positions, QStringList* labels, int swapSides) const;

    // Clipping. The clip path is in projected coordinates.
    int clipPath(QPolygonF& polygon) const;
    QPolygon clipPixelPath() const;
    // Sets the clipping flag; with a painter clips it, drawing the outline for a width of 0 or more.
    void clip(QPainter* painter, double color, LineWidth width);
    void unclip(QPainter* painter);
    // The clip path, and an extra projected polygon, as the PostScript object "ClipPath".
    QEL::Status clipPS(RPostscript* ps, const QPolygonF* extra) const;
    // Clips the painter to another window's clip path; the writer is not used.
    void clip(QPainter* painter, RPostscript* ps, const RWindow* other) const;
    // User coordinates of the other window into this window's, through their common canvas; returns
    // the number of points this window's projector unprojects.
    int convertCoords(const RWindow* other, double* x, double* y, int count, bool adjustLongitudes) const;
    void convertCoords(const RWindow* other, QPolygonF& polygon, bool adjustLongitudes) const;

    // Graphics objects; index 0 is the front.
    void createGObjectTemplates();
    void createLegendTemplate();
    void createUnitArrowTemplate();
    void createUnitDotTemplate();
    RGObject* firstGObjPtr(RObjectType type) const;
    RGObject* gObject(const GOIdentifier& id) const;
    // Polygons are matched by path type and annotations by annotation type; other types ignore key.
    QList<RGObject*> gObjects(RObjectType type, int key) const;
    QRect gObjectsBoundingRect() const;
    // Non-zero create makes a legend from the template when there is none; zero deletes it.
    RLegend* legend(int create);
    // The legend lists the marked symbol sets; without any there is no legend.
    RLegend* autoCreateLegend();
    // code >= 0 an index; -1 all, -2 automatic, -3 the user's, -4 those owned by another window.
    // Returns the number deleted; the first boxes' looks are kept in the templates first.
    int deleteGObjects(int code);
    void inheritGObjectsFrom(const RWindow* other);
    void captureGObjects(QPixmap* pixmap);
    // One piece per segment of the projected polyline; returns n - 1, 0 for fewer than 2 points.
    int appendPixmaps(const float* x, const float* y, int n, const QPixmap* pixmap, QList<RPixmap>& pieces,
                      int margin) const;
    int appendPixmaps(const double* x, const double* y, int n, const QPixmap* pixmap, QList<RPixmap>& pieces,
                      int margin) const;
    void paintGObjects(QPainter* painter, bool front, QPixmap* pixmap, RWindow* window);
    // Stops at the first failed write.
    QEL::Status drawGObjects(QPainter* painter, RPostscript* ps, bool front);
    // Redraws the objects in front of the identified one, and it, on screen.
    void redrawObjects(QPainter* painter, const GOIdentifier& id);
    void eraseGObjects();
    // Topmost object first: the front layer, each layer from index 0.
    void locate(const QPoint& point, int windowNumber, AppStatus::ID status, int& hitWindow,
                QList<GOIdentifier>& ids) const;
    void locateGObjects(const QPoint& point, bool front, int windowNumber, QList<GOIdentifier>& ids) const;

    RWindow* parent = nullptr;
    // Borrowed unless the window made it itself.
    RProjector* projector = nullptr;
    RColorScale colorScale;
    double pageWidth = 0;
    double pageHeight = 0;
    // The canvas the transformations use: the set one, or 1000 x 800.
    int effCanvasWidth = 1000;
    int effCanvasHeight = 800;
    // As set; 0 when not.
    int canvasWidth = 0;
    int canvasHeight = 0;
    // Pixels around the canvas that a drawing may reach: an image export draws labels beyond the
    // canvas's edges into a border of its picture. 0 on screen.
    int canvasMargin = 0;
    // The canvas with its margin: where drawing, clipping and bounding rectangles may reach.
    QRect drawableArea() const
    {
        return QRect(-canvasMargin, -canvasMargin, effCanvasWidth + 2 * canvasMargin,
                     effCanvasHeight + 2 * canvasMargin);
    }
    // Redirected off screen: transformation changes leave objects and templates alone.
    bool offScreen = false;
    bool clipping = false;
    bool drawn = false;
    // Plot geometry, cm.
    double xLength = 0;
    double xOffset = 0;
    double yLength = 0;
    double yOffset = 0;
    // Bounding-box geometry, cm.
    double bbXLength = 0;
    double bbXOffset = 0;
    double bbYLength = 0;
    double bbYOffset = 0;
    // Projected domain of the plot area.
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
    // Plot area in pixels.
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
    QRect plotRect;
    double xPixelsPerCm = 1;
    double xPixelsPerUnit = 1;
    double xPSUnitsPerUnit = 1;
    double xUnitsPerCm = 1;
    double yPixelsPerCm = 1;
    double yPixelsPerUnit = -1;
    double yPSUnitsPerUnit = 1;
    double yUnitsPerCm = 1;
    // Projected coordinates to pixels.
    QTransform matrix;
    // X, Y, Z.
    int axisAlignment[3] = {dfltAxisAlignment, dfltAxisAlignment, dfltAxisAlignment};
    // X tic, X long tic, Y tic, Y long tic, Z tic, Z long tic.
    double axisTic[6] = {QEL::largeDOUBLE, QEL::largeDOUBLE, QEL::largeDOUBLE,
                         QEL::largeDOUBLE, QEL::largeDOUBLE, QEL::largeDOUBLE};
    // 0 or less: automatic.
    double fontPoints = dfltFontSize;
    double fontSizeFactor = dfltFontSizeFactor;
    double fontSizeDeviceFactor = 1;
    // Owned.
    QList<RGObject*> gObjList;
    // The window's extent on the canvas.
    QRect boundingRect;
    std::unique_ptr<RLegend> legendTemplate;
    std::unique_ptr<RUnitArrow> unitArrowTemplate;
    std::unique_ptr<RUnitDot> unitDotTemplate;
    // Scratch room for maxPathPoints points of 8, 16 and 16 bytes; the first starts zeroed.
    std::vector<unsigned char> pointBuffer1;
    std::vector<unsigned char> pointBuffer2;
    std::vector<unsigned char> pointBuffer3;
    // Pixels within which drawCdt's lines drop points; 0 (all points) but while a preview strokes.
    double cdtLineThinning = 0;

private:
    // drawCoastlines, with shared the lines as drawCoastlinesKept lays them.
    void drawCoastlineLayer(QPainter* painter, RPostscript* ps, bool fill, bool lines, bool shared,
                            double thinning = 0);
    // One curved band segment along 25 points from (lon1, lat1) to (lon2, lat2), outside the edge.
    void drawMapFrameCurvedEdge(QPainter* painter, RPostscript* ps, double lon1, double lat1, double lon2,
                                double lat2, double bandWidth, double lineColor, double fillColor);
    // pointCount points evenly from (lon1, lat1) to (lon2, lat2), projected; the map must be there.
    void drawGraticuleLine(QPainter* painter, RPostscript* ps, double lon1, double lat1, double lon2, double lat2,
                           int pointCount, double color, LineWidth width, LineStyle style);
    void drawMapLabel(QPainter* painter, RPostscript* ps, const QString& screenText, const QByteArray& psText,
                      double x, double y, double angle, RTextAlign alignment, double color, double size);
    // Cell edges of a grid and their clamped pixels, sized to the grid.
    struct FieldEdges
    {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<int> px;
        std::vector<int> py;
    };
    void fieldEdges(const double* x, int nx, const double* y, int ny, FieldEdges& edges) const;
    // "/yg [ ... ] def" with the PostScript Y of every row edge.
    QEL::Status psWriteFieldRows(RPostscript* ps, const FieldEdges& edges) const;
    // The font size a label of the given size starts from, before the factor.
    double labelBaseSize(double size) const;
    double automaticFontSize() const;
    // "np x y M" and "x y L" for every point on a new PostScript position.
    QEL::Status psWritePath(RPostscript* ps, const QPolygonF& polygon) const;
    // Begins a saved object, with the clip path while the window clips.
    QEL::Status psBeginClipped(RPostscript* ps, const char* name) const;
    // Fills the current path when fill is a colour, then strokes it when line, width and style are.
    void psFillAndStroke(RPostscript* ps, double fill, double line, LineWidth width, LineStyle style) const;
    // Steps shared by every constructor after the geometry.
    void finishConstruction(int width, int height, int zAlignment);
    void initPageGeometry();
    void initDomainGeometry(double xMin, double xMax, double xLength, double xOffset, double yMin, double yMax,
                            double yLength, double yOffset);
    bool storeProjectedDomain(double xMin, double xMax, double yMin, double yMax);
    // The template's page position in its owner's projected coordinates.
    void anchorTemplates();
    void saveTemplateProperties();
    // A template's owner: the parent, or the window itself.
    RWindow* templateOwner();
    void applyBrushAndPen(QPainter* painter, const RColorScale* scale, double fill, double line, int pixelWidth,
                          LineStyle style) const;
    void releaseProjector();

    // Ownership is recorded, not asked of the projector: a borrowed map may already be gone.
    bool ownsProjector = false;
};
