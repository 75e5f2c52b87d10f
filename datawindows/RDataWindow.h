#pragma once

#include "collection/QELSampleFilter.h"
#include "datawindows/RDataPointSet.h"
#include "datawindows/RField.h"
#include "datawindows/RVarIdentifier.h"
#include "drawing/DrawingCodes.h"
#include "drawing/RWindow.h"
#include "gobjects/RContour.h"
#include "gobjects/RGObject.h"
#include "science/R3VarStatistics.h"
#include "util/RDateTime.h"

#include <QBitArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QRegion>
#include <QString>

class QELVarPtrList;
class QELVariable;
class QPaintDevice;
class QPainter;
class RCollection;
class RColorBar;
class RDivaManager;
class RGeographicMap;
class RIsoVariable;
class RIsoVarSet;
class RProgress;
class RStation;
class RValidStatSet;
class RView;

// A data window of a view: one plot of the samples of a set of stations, X against Y, coloured,
// sized, labelled or gridded by Z. It is a drawing window and, on the canvas, a graphics object.
// Setters compare with the stored values, return whether anything changed and then request the
// first update step the change invalidates, so that only changed windows are drawn again.
class RDataWindow : public QObject, public RWindow, public RGObject
{
    Q_OBJECT
public:
    // Stored in view files as numbers; AnyScope only selects windows and is never a window's scope.
    enum WindowScope : int { STATION = 0, SCATTER = 1, SECTION = 2, SURFACE = 3, AnyScope = 4 };
    Q_ENUM(WindowScope)
    enum WindowType : int { OrdinaryWindow = 0, OverlayWindow = 1 };
    // 3 and 5 are not used; 1, 2 and 7 grid.
    enum WindowPlotMode : int {
        ColoredDots = 0,
        QuickGriddingMode = 1,
        WeightedAverageMode = 2,
        NumbersMode = 4,
        ArrowsMode = 6,
        DivaMode = 7,
        SizedDotsMode = 8
    };
    // How the data of the current station are highlighted.
    enum HighLightStyle : int { HighlightCurve = 0, HighlightDots = 1, HighlightCurveAndDots = 2, HighlightNone = 3 };
    // Ordered update steps: requesting one also requests every later one.
    enum WindowAction : int { LoadData = 0, Statistics = 1, GridSetup = 2, FieldEstimation = 3, EndOfSteps = 4 };

    // Pseudo variables: the station position and the position along the view's section.
    static constexpr int longitudeVarId = 100000;
    static constexpr int latitudeVarId = 100001;
    static constexpr int sectionCoordinateVarId = 200000;

    static constexpr bool dfltAutoLabel = true;
    static constexpr bool dfltDrawAxisGrid = true;
    static constexpr int dfltAxisColor = 0;
    static constexpr SymbolType dfltSymbolType = stDot;
    static constexpr int dfltSymbolColor = 0;
    // Sizes of every scope but SCATTER, which has 0.8 and 0.3.
    static constexpr double dfltSymbolSize = 1.8;
    static constexpr double dfltSymbolSizeSmall = 1.0;
    static constexpr double dfltScatterSymbolSize = 0.8;
    static constexpr double dfltScatterSymbolSizeSmall = 0.3;
    static constexpr int dfltLineColor = 0;
    static constexpr LineWidth dfltLineWidth = lwThin;
    static constexpr LineStyle dfltLineStyle = lsSolid;
    static constexpr int dfltMarkColor = 17;
    static constexpr double dfltMarkSize = 0.2;
    static constexpr bool dfltAutoScales = true;
    static constexpr double dfltScaleLen = 2.0;
    static constexpr bool dfltIsopycnicGridding = false;
    static constexpr double dfltMaxNormDist = 3.0;
    static constexpr bool dfltAutoContours = false;
    static constexpr int dfltBackgroundColor = -1;
    static constexpr HighLightStyle dfltHighlightStyle = HighlightCurveAndDots;

    // Construction. Every window is a child of the view's canvas window and starts with no axis
    // variables and every update step pending; progress may be none.
    // A page-sized window of scope STATION.
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPaintDevice* device);
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPainter* painter);
    // A page-sized window of the scope, reporting through the view's progress reporter.
    RDataWindow(RView* view, RCollection* collection, WindowScope scope);
    // User X range, X geometry (length, offset in cm), user Y range, Y geometry; scope STATION.
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, double xMin, double xMax, double xLength,
                double xOffset, double yMin, double yMax, double yLength, double yOffset, QPaintDevice* device);
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, double xMin, double xMax, double xLength,
                double xOffset, double yMin, double yMax, double yLength, double yOffset, QPainter* painter);
    // A window over the geographic map (not owned) with its bounding-box geometry; scope STATION.
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map, double xLength,
                double xOffset, double yLength, double yOffset, QPaintDevice* device);
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map, double xLength,
                double xOffset, double yLength, double yOffset, QPainter* painter);
    // The window the add-window command makes: automatic ranges, the geometry, and the axes set
    // through setAxisVariable. Ids are isosurface variables in SURFACE scope and data variables
    // otherwise; a Y id of -1 is the primary variable (isosurface variable 1 in SURFACE scope,
    // then never reversed).
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPaintDevice* device, WindowScope scope,
                double xLength, double xOffset, double yLength, double yOffset, int xId, bool xReversed, int yId,
                bool yReversed, int zId, bool zReversed);
    // Scope STATION with the three identifiers set through setAxisVariable.
    RDataWindow(RView* view, RCollection* collection, RProgress* progress, QPaintDevice* device, double xLength,
                double xOffset, double yLength, double yOffset, const RVarIdentifier& x, const RVarIdentifier& y,
                const RVarIdentifier& z, bool xReversed, bool yReversed, bool zReversed);
    // An overlay (drawn over the parent, never shifted) or a copy shifted by dx, dy cm; a copy keeps
    // the parent's plot mode and general properties, neither takes graphics objects.
    RDataWindow(RDataWindow* parentWindow, RProgress* progress, bool overlay, double dx, double dy);
    ~RDataWindow() override;

    // Called once on a new overlay: contour lines over the parent at every minor step of the Z
    // range; false, without levels, when the Z range is undefined.
    bool initOverlayWindow(RDataWindow* parentWindow);

    // Update steps. -1 only erases; above 4 nothing. Steps action to 4 become pending and the
    // window is erased, except for step 4 alone.
    void setToDo(WindowAction action);
    // Clears steps 0 to action; a negative action does nothing.
    void setDone(WindowAction action);
    bool isToDo(WindowAction action) const;

    // Property groups.
    void generalProperties(int& background, HighLightStyle& style) const;
    bool setGeneralProperties(int background, HighLightStyle style);
    void axisProperties(bool& labels, bool& grid, int& color) const;
    bool setAxisProperties(bool labels, bool grid, int color);
    void arrowProperties(int& xVarId, int& yVarId, double& scale, int& color, LineWidth& width,
                         LineStyle& style) const;
    bool setArrowProperties(int xVarId, int yVarId, double scale, int color, LineWidth width, LineStyle style);
    void arrowVarIDs(int& xVarId, int& yVarId) const;
    void isopycnalProperties(bool& draw, double& refPressure, int& color, LineWidth& width, LineStyle& style) const;
    bool setIsopycnalProperties(bool draw, double refPressure, int color, LineWidth width, LineStyle style);
    void lineProperties(int& color, LineWidth& width, LineStyle& style) const;
    bool setLineProperties(int color, LineWidth width, LineStyle style);
    void symbolProperties(SymbolType& type, int& color, double& size, double& smallSize) const;
    bool setSymbolProperties(SymbolType type, int color, double size, double smallSize);
    // A null map keeps the levels.
    bool setContourProperties(const QMap<double, RContourSpec>* specs, bool draw, bool automatic);
    void dataMarkProperties(bool& draw, int& color, double& size) const;
    bool setDataMarkProperties(bool draw, int color, double size);
    void griddingProperties(bool& shaded, bool& autoScale, bool& isopycnic, double& xLength, double& yLength) const;
    // 0 to 3: 1 for a changed shading, 2 for new scale lengths or flags (grid set-up requested).
    int setGriddingProperties(bool shaded, bool autoScale, bool isopycnic, double xLength, double yLength);
    void divaProperties(double& signalToNoise, int& nonNegative, QString& bathymetryFile, double& bathymetryValue,
                        int& sectionPolygon) const;
    bool setDivaProperties(double signalToNoise, int nonNegative, const QString& bathymetryFile,
                           double bathymetryValue, int sectionPolygon);
    void hideBadProperties(bool& hide, double& maxDistance) const;
    void eraseProperties(bool& hide, double& maxDistance) const;
    bool setHideBadProperties(bool hide, double maxDistance);
    void outlierFilterProperties(bool& on, double& p1, double& p2, double& p3) const;
    bool setOutlierFilterProperties(bool on, double p1, double p2, double p3);
    bool setScope(WindowScope newScope);
    bool setPlotMode(WindowPlotMode mode);
    bool setWindowType(WindowType type);
    bool setSampleFilter(const QELSampleFilter& filter);
    // False for axes other than X, Y and Z.
    bool isReversed(RProjector::AxisID axis) const;
    bool setReversed(RProjector::AxisID axis, bool reversed);
    static int highlightColor() { return hlColorD; }
    // Positions outside 0..31 are ignored.
    static void setHighlightColor(int color);

    // Predicates; a window without Z that is set to a mode other than 0 and 6 falls back to 0
    // in every test of the gridding modes.
    bool hasDefaultAxisProperties() const;
    bool hasDefaultLineProperties() const;
    bool hasDefaultSymbolProperties() const;
    bool hasFilledContours() const;
    bool isGridding();
    // The GriddingMode of the plot mode, -1 for the modes that do not grid.
    int griddingMode() const;
    GridType gridType() const;
    bool isSectionWindow() const;
    // DIVA gridding of a section along the section coordinate with a neutral or potential density
    // variable, whose id goes into densityVar when there is one.
    bool allowsIsopycnicGridding(int mode, int* densityVar) const;
    bool allowsIsopycnals() const;
    // 0 none, 1 continuous, 2 filled contour levels.
    int colorBarType() const;
    void clipToClipRegion(QPainter* painter);

    // A fitted curve through the points (user coordinates, projected on maps) as a new polyline.
    void appendPolylineAsGraphicsObject(int n, const double* x, const double* y);

    // ---- Window data to the clipboard (RDataWindowClipboard.cpp) ----
    // The drawn samples or the gridded field as a text table, after the options dialog; the number
    // of characters copied, 0 when the dialog is cancelled.
    int clipboardCopy();
    // Highlighting (RDataWindowHighlight.cpp). The current sample of the view in projected
    // coordinates (-1e10 each when there is none), whether the current station is a bottle station
    // and, outside SURFACE scope, its profile as two new projected arrays of n points that the caller
    // deletes (n = 0 and none without a profile). Nothing before the window was drawn and painted.
    void getHighlightCurrentData(double& x, double& y, bool& bottle, double** xs, double** ys, int& n);
    // The current station's profile by the highlight style and the current sample's mark, drawn for a
    // target of size pixels (the canvas overlay).
    void highlightCurrent(QPainter* painter, QSize size);
    // ---- end of window data to the clipboard ----

    // Axis variables. Axes other than X, Y and Z give neutral answers.
    RVarIdentifier axisVarIdentifier(RProjector::AxisID axis) const;
    int axisVarID(RProjector::AxisID axis) const;
    // The first axis (X, Y, Z) showing the identifier, -1 when none does.
    int axisID(const RVarIdentifier& identifier) const;
    bool isValid(RProjector::AxisID axis) const;
    // The collection variable behind the axis; none for meta variables, basic isosurface variables
    // and missing ones.
    QELVariable* axisVar(RProjector::AxisID axis) const;
    RIsoVariable* axisIsoVar(RProjector::AxisID axis) const;
    // The isosurface variable a SURFACE window shows.
    RIsoVariable* isoSurfaceVar() const;
    static bool isLogicalMap(WindowScope scope, int xId, int yId, RCollection* collection);
    QString axisLabel(RProjector::AxisID axis) const;
    QString axisUnits(RProjector::AxisID axis) const;
    // "label [units]"; isosurface labels carry their units already.
    QString axisFullLabel(RProjector::AxisID axis) const;
    QString arrowUnits() const;
    int decimalCount(RProjector::AxisID axis) const;
    // -1 plain, 0 longitude, 1 latitude, 2 to 9 kinds of time; a given date-time receives the
    // reference of relative times.
    int axisType(QELVariable* var, RDateTime* reference) const;
    int axisType(RProjector::AxisID axis, RDateTime* reference) const;
    static int axisTypeFromTimeType(TimeType type);
    bool isTimeAxis(RProjector::AxisID axis) const;
    // 0 unchanged, 1 a new variable or a new direction, 2 both.
    int setAxisVariable(RProjector::AxisID axis, const RVarIdentifier& identifier, bool reversed);
    // Replaces axis variables that no longer exist; whether any was replaced.
    bool checkAxisVars();
    // Takes the axis ids and the sample filter over to the collection by variable label.
    bool changeCollectionTo(RCollection* newCollection);
    // The id in the list's collection of the variable of this id; QEL::missINT32 without a match.
    int mappedVarID(int id, const QELVarPtrList& list) const;

    // Ranges. Lower limits of -1e10 and upper limits of 1e10 are automatic.
    // The axis range is taken from the data again at the next drawing.
    void invalidateAxisRange(RProjector::AxisID axis);
    void getRange(RProjector::AxisID axis, double& lo, double& hi) const;
    // The loaded data's range of the axis; automatic without data or variable.
    void userMinMaxRange(RProjector::AxisID axis, double& lo, double& hi) const;
    bool userFullRange(RProjector::AxisID axis, double& lo, double& hi, bool enlarge) const;
    // Unites the axis's range into the map entry of its identifier; whether the map changed.
    bool userFullRange(RProjector::AxisID axis, QMap<RVarIdentifier, QPair<double, double>>& ranges,
                       bool enlarge) const;
    // The number of axes (0 to 3) whose range changed.
    int setRange(const RVarIdentifier& var, double a, double b, bool adjustScaleLengths);
    // Rescales a relative scale length from range a to range b; false when nothing applies.
    static bool adjustScaleLength(double a0, double a1, double b0, double b1, double& length);
    // Replaces automatic ranges by ranges from the data; false while loading is pending.
    bool checkAxisRanges();
    void setVarRange(RProjector::AxisID axis);
    bool calcStatistics();
    void setVarStatistics(RField* other);

    // The loading step: the number of points loaded.
    int loadData();

    // ---- Data loading and queries on the loaded points (RDataWindowLoad.cpp) ----
    // Upper bound of the points the scope's stations can give.
    int maxDataCount() const;
    // Ids of the stations the scope reads, in reading order.
    QVector<int> stationIDs() const;
    // Appends the accepted samples of one read station; the number of points added.
    int loadStation(RStation* station, int sampleCount, int stationPos, int validIndex, int& pointCount,
                    QELVariable* x, QELVariable* y, QELVariable* z, QELVariable* arrowX, QELVariable* arrowY);
    // Bulk load of a netCDF-backed collection with a fixed sample count per station; the slots filled.
    int ncLoadStations(int stationCount, int* stationIds, QELVariable* x, QELVariable* y, QELVariable* z,
                       QELVariable* arrowX, QELVariable* arrowY);
    // Loading done from outside (the view's one pass over the valid stations).
    bool initDataArrays(int pointCount, int stationCount, bool xErr, bool yErr, bool zErr, bool arrows);
    void finishLoadData(int pointCount, int stationCount);
    // Points inside the user X and Y limits.
    int viewportDataCount() const;
    // The user X and Y limits in the coordinates of the loaded points: through the axis
    // projections, on a map the extent of its projected domain. Automatic limits stay as they are.
    void windowDomain(double& xMin, double& xMax, double& yMin, double& yMax) const;
    // The gridded field's values at the positions into z; how many are defined.
    int retrieveValues(int n, double* x, double* y, double* z) const;
    static bool containsDerivedVars(QList<QELVariable*>* vars);
    bool containsDerivedVars(RIsoVarSet* set, QList<int>* keys) const;
    // Whether a sample was chosen.
    bool selectSample(const QPoint& pos, bool chooseAmongEqual);
    void selectSingleSample(int pointIndex);
    int distanceToNearestSample(const QPoint& pos) const;
    QString sampleFilterStatusString() const;
    // ---- end of data loading ----

    // ---- Contour levels, isopycnic gridding, outlier scan (RDataWindowContours.cpp) ----
    // Replaces the levels of specs (the window's own map when none is given) by levels from the
    // Z histogram: dashed ones around a dominant peak, solid minor ones, major ones 2 wide. A
    // negative font size is 0.8 x the default font size. Returns the number of levels written (a
    // level written twice counts twice); 0, with the map emptied, without a Z histogram.
    int autoContourLineSpecs(int labelCount, double color, double fontSize, double fillColor,
                             QMap<double, RContourSpec>* specs = nullptr);
    // Builds and loads the auxiliary windows of gridding along isopycnals: isoAuxY plots Z over
    // the stretched density, isoAuxZ the stretched density over the window's axes, both on grids
    // taken from the window's field. False, keeping none, unless the window is a section along
    // its coordinate with a density variable and data.
    bool prepareIsopycnicGridding();
    // The window's estimates from the two gridded auxiliary windows, which are then deleted;
    // nothing without them.
    void finishIsopycnicGridding();
    // Deletes the auxiliary windows, if any.
    void discardIsopycnicGridding();
    // Flags the samples that deviate from a smooth estimate and lists them in a report at path.
    // NoErr, UserAbort, FileOpenErr or FileWriteErr, with why through failure (when given); count
    // receives the samples listed (the flagged ones when no report could be written).
    QEL::Status findOutliers(RValidStatSet* stations, const QString& path, int& count, QString* failure = nullptr);
    // ---- end of contour levels, isopycnic gridding, outlier scan ----

    // ---- Update cycle (RDataWindowUpdate.cpp) ----
    // Whether loading, statistics, grid set-up and (unless DIVA grids it) estimation are done.
    bool isDataPrepared();
    // Performs the pending steps; true hands the window to the DIVA run of the capture. Both
    // out-pointers are always set.
    bool prepare(RDataWindow** auxY, RDataWindow** auxZ);
    // False for DIVA gridding (done elsewhere) and after an abort.
    bool estimateField(GriddingMode mode, double xLen, double yLen);
    // The window's kept pieces between its graphics objects behind and in front.
    void paintDW(QPainter* painter, QPixmap* canvasPixmap);
    // ---- end of update cycle ----

    // ---- Drawing (RDataWindowDraw.cpp) ----
    // Background, the map layers under the data and the frame.
    void drawPrepare(QPainter* painter, RPostscript* ps);
    // The data layer; false when the user aborted through the progress reporter.
    bool drawData(QPainter* painter, RPostscript* ps);
    // Stamp, the map layers over the data or the axes with their titles, colour bar, legend and unit boxes.
    void drawFinish(QPainter* painter, RPostscript* ps);
    // The frame alone: the map frame on geographic windows, the clip path on others.
    void drawFinalFrame(QPainter* painter, RPostscript* ps);
    // The outline and the explanation of an empty window; screen only.
    void drawNoDataWarning(QPainter* painter);
    // The first kept piece cut to the plot rectangle; empty without pieces.
    QPixmap viewportPixMap() const;
    // ---- end of drawing ----

    void capture(QPixmap* pixmap, RWindow* window) override;
    RGObject* createClone(RWindow* window) override;
    RGObject* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // Also clears the drawn flag, so that the current station is not highlighted over nothing.
    void erase() override;
    // Windows are stored in view files, not in graphics-object files.
    void save(FILE* file, RWindow* window) override;
    // Windows move by their geometry, never by dragging.
    bool translate(int dx, int dy, RWindow* window) override;

    // ---- Overlays (RDataWindowOverlays.cpp) ----
    // Fills, on a geographic surface window over a depth or pressure isosurface, the map's ocean
    // bathymetry layer closest to the isosurface value; color is a palette position.
    void drawBathyOverlay(QPainter* painter, RPostscript* ps, int color);
    // Density contours over a salinity (X) against potential or conservative temperature (Y)
    // domain, at most 50 levels, with the sigma label of the reference pressure.
    void drawIsopycnals(QPainter* painter, RPostscript* ps);
    // The levels lo, lo + step, ... up to hi, at most 50, in the isopycnal colour, style and width.
    QMap<double, RContourSpec> isopycnalLevels(double lo, double hi, double step) const;
    // Screen only: the pixmap (when not null) stretched into the plot rectangle, the frame, the
    // axis labels and, for a label colour of 0 or more (-2: automatic), the window number and scope.
    void drawOutline(QPainter* painter, const QPixmap& pixmap, int color, LineWidth width, int labelColor);
    // ---- end of overlays ----

    // Class-wide highlight colour of the current station's data.
    static int hlColorD;

    RView* view = nullptr;
    RCollection* collection = nullptr;
    // The main window's; none until DIVA runs are available.
    RDivaManager* divaManager = nullptr;
    WindowScope scope = STATION;
    WindowType windowType = OrdinaryWindow;
    WindowPlotMode plotMode = ColoredDots;
    // Owned.
    RColorBar* colorBar = nullptr;
    RVarIdentifier xVar;
    RVarIdentifier yVar;
    RVarIdentifier zVar;
    bool xReversed = false;
    bool yReversed = false;
    bool zReversed = false;
    // Its point arrays hold the loaded data.
    RField field;
    R3VarStatistics statistics;
    RDataPointSet dataPointSet;
    // The loaded X and Y values before projection, and Z.
    double dataXMin = QEL::missDOUBLE;
    double dataXMax = QEL::largeDOUBLE;
    double dataYMin = QEL::missDOUBLE;
    double dataYMax = QEL::largeDOUBLE;
    double dataZMin = QEL::missDOUBLE;
    double dataZMax = QEL::largeDOUBLE;
    bool autoLabel = dfltAutoLabel;
    bool drawGrid = dfltDrawAxisGrid;
    int axisColor = dfltAxisColor;
    // Label extents of the last screen drawing, for the PostScript axis titles.
    double yTitleOffset = QEL::missDOUBLE;
    double xTitleOffset = QEL::missDOUBLE;
    SymbolType symbolType = dfltSymbolType;
    int symbolColor = dfltSymbolColor;
    double symbolSize = dfltSymbolSize;
    double smallSymbolSize = dfltSymbolSizeSmall;
    int lineColor = dfltLineColor;
    LineWidth lineWidth = dfltLineWidth;
    LineStyle lineStyle = dfltLineStyle;
    bool drawDataMarks = true;
    int dataMarkColor = dfltMarkColor;
    double dataMarkSize = dfltMarkSize;
    bool drawShaded = true;
    bool autoScaleLengths = dfltAutoScales;
    // Per cent of the axis ranges.
    double xScaleLength = dfltScaleLen;
    double yScaleLength = dfltScaleLen;
    bool isopycnicGridding = dfltIsopycnicGridding;
    // Both set or both none, only during one capture.
    RDataWindow* isoAuxY = nullptr;
    RDataWindow* isoAuxZ = nullptr;
    double divaSignalToNoise = 50;
    int divaNonNegativity = 0;
    QString divaBathymetryFile;
    double divaBathymetryValue = QEL::missDOUBLE;
    int divaUseSectionPolygon = 1;
    bool hideBadEstimates = true;
    double maxNormDistance = dfltMaxNormDist;
    bool outlierFilterOn = false;
    double outlierParams[3] = {3.0, 1.5, 1.5};
    bool drawContours = false;
    bool autoContours = dfltAutoContours;
    QMap<double, RContourSpec> contourSpecs;
    // -1: none.
    int arrowXVar = -1;
    int arrowYVar = -1;
    // -2 colours each arrow by its Z value.
    int arrowColor = 0;
    double arrowScale = 1.0;
    LineWidth arrowLineWidth = lwThin;
    LineStyle arrowLineStyle = lsSolid;
    // The isopycnal flag ("draw_isopycnal"); named apart from the drawing it switches on.
    bool isopycnalsOn = false;
    double isopycnalRefPressure = 0.0;
    int isopycnalColor = 8;
    LineWidth isopycnalLineWidth = lwThin;
    LineStyle isopycnalLineStyle = lsSolid;
    int backgroundColor = dfltBackgroundColor;
    HighLightStyle highlightStyle = dfltHighlightStyle;
    // Empty: every sample.
    QELSampleFilter sampleFilter;
    // Bit n for WindowAction n; all pending at construction.
    QBitArray pendingSteps;
    // Where the window may draw when windows overlap; empty: the plot rectangle.
    QRegion clipRegion;
    RProgress* progress = nullptr;

private:
    // Steps shared by the constructors before the initialisation.
    void construct(RView* ownerView, RCollection* coll, RProgress* reporter);
    void initFresh(RCollection* coll, WindowScope newScope);
    void initFromParent(RDataWindow* parentWindow, bool overlay);
    // The three axes set through setAxisVariable from plain ids, as the add-window command gives them.
    void setAxesFromIds(int xId, bool xRev, int yId, bool yRev, int zId, bool zRev);
    // A window without Z grids nothing: any mode but arrows falls back to dots.
    void normalizePlotMode();
    bool isGriddingMode(WindowPlotMode mode) const;
    // X or Y limits, or the colour range, become automatic; a geographic map keeps its domain.
    void makeAutomatic(RProjector::AxisID axis);
    // X and Y make the window a map.
    bool isMapWindow() const;
    // The isosurface variable of an id in the view's set.
    RIsoVariable* isoVar(int id) const;
    // The automatic range of a data-range request: the loaded range widened by 1 % for the
    // section coordinate, to round limits otherwise.
    void automaticRange(RProjector::AxisID axis, double& lo, double& hi) const;

    // ---- data loading helpers (RDataWindowLoad.cpp) ----
    bool carriesErrors(QELVariable* var, const QVector<int>& stations) const;
    bool isGeographicWindow() const;
    int loadSurface(int count);
    // Point p takes X and Y (into the data ranges, then projected) and Z, and becomes valid.
    void storePoint(int p, double x, double y, double z);
    // ---- end of data loading helpers ----
};
