#pragma once

#include "util/QEL.h"
#include "datawindows/RValidStatSet.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "maps/QELMapDomain.h"
#include "maps/RPickStatSet.h"
#include "maps/RSection.h"

#include <QBitArray>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <vector>

class QELCruiseInfo;
class QPaintDevice;
class QPainter;
class QWidget;
class R3VarStatistics;
class RDrawingSurface;
class RCollection;
class RMainWindowServices;
class RHistogram;
class RProgress;
class RStationFilter;
class RView;

// The station map window of a view: it draws the view's geographic map and one symbol per valid
// station (inside the map and passing the view's station filter), and keeps the list of valid
// stations with the pixel each was drawn at, which the data windows and mouse clicks read. It
// also owns the picked stations, the section and the map statistics, and it is the graphics
// object (type 101) that keeps the captured map as pieces.
class RMapWindow : public QObject, public RWindow, public RGObject
{
    Q_OBJECT
public:
    // Ordered update steps; requesting one also requests every later one.
    enum MapAction : int {
        SelectStations = 0, // the valid stations are selected anew and the whole map redrawn
        DrawLater = 1
    };
    enum AnnotationStyle : int { NoAnnotation = 0, StationLabel = 1, CruiseAndStationLabel = 2 };

    static constexpr int dfltAnnotationStyle = 0;
    static constexpr int dfltAxisColor = 0;
    static constexpr int dfltBackgroundColor = -1;
    static constexpr bool dfltCreateAxesLabels = true;
    static constexpr bool dfltDrawAxesGrid = true;
    static constexpr double dfltFontSize = 10.0;
    static constexpr int dfltSymbolColor = 1;
    static constexpr double dfltSymbolSize = 0.7;
    static constexpr double dfltSymbolSizeSmall = 0.2;
    static constexpr int dfltSymbolType = 0;

    // A free-standing window without view or collection (tests, tools).
    explicit RMapWindow(RWindow* parent, QObject* owner = nullptr);
    // The view's map window on the view's canvas window, over the bounding box in cm.
    RMapWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map, double xLength,
               double xOffset, double yLength, double yOffset, QPaintDevice* device);
    RMapWindow(RView* view, RCollection* collection, RProgress* progress, RGeographicMap* map, double xLength,
               double xOffset, double yLength, double yOffset, QPainter* painter);
    ~RMapWindow() override;

    // Display properties back to their defaults, both steps pending, no valid or picked stations.
    void init(RCollection* collection);

    // Values other than 0 and 1 are ignored; step 0 also erases the captured map.
    void setToDo(MapAction action);
    // -1 is ignored.
    void setDone(MapAction action);
    bool isToDo(MapAction action) const;

    // The graphics-object side.
    void capture(QPixmap* pixmap, RWindow* window) override;
    RGObject* createClone(RWindow* window) override;
    RGObject* createCopy(RWindow* window) override;
    // The whole map for PostScript and image output.
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // Drops the pieces of the window, of its graphics objects and of the gazetteer.
    void erase() override;
    void save(FILE* file, RWindow* window) override;
    bool translate(int dx, int dy, RWindow* window) override;

    // Background, layers, stations, frame, stamp and legend.
    void drawMap(QPainter* painter, RPostscript* ps);
    // With step 0 pending the valid stations are selected anew first; then they are drawn.
    void drawStations(QPainter* painter, RPostscript* ps);
    // Step 0 without drawing: the valid stations anew from the inventory, the station filter and the
    // map domain. Drops the statistics, asks every data window to reload, keeps the current station
    // while it stays valid and updates the status bar's mode pane.
    void selectStations();
    // The section band and the picked stations, clipped to the plot area.
    void drawExtras(QPainter* painter, RPostscript* ps);
    // Paints the window from its pieces.
    void paintMW(QPainter* painter, QPixmap* pixmap);
    // The view's gazetteer over the map, captured into the pixmap first when it holds no pieces;
    // nothing without one.
    void paintGazetteer(QPainter* painter, QPixmap* pixmap);
    // Pointer help: once the pixel lies 5 pixels or more (x plus y) from the gazetteer's last query,
    // the nearest feature becomes current, highlighted with the painter, and name gets its name (empty
    // when none is near). False without a gazetteer or while the pointer stays near the last query.
    bool gazetteerPointer(const QPoint& pixel, QPainter* painter, QString& name);
    // The part of the first piece under the plot rectangle; empty without pieces.
    QPixmap viewportPixMap() const;

    void highlightCurrent(QPainter* painter, QSize size);
    // A negative id removes any highlight.
    void highlightStation(int stationId);
    void highlightCruise(const QString& name, const QELCruiseInfo* cruise);
    static int highlightColor() { return hlColorM; }
    // Values outside 0..31 are ignored.
    static void setHighlightColor(int color);

    // Makes the valid station under the pixel current; with all, every station at the nearest
    // position is offered when there are several.
    void selectStation(const QPoint& pixel, bool all);

    // Whether the pole, the domain or the layer series changed.
    bool setDomain(double west, double east, double south, double north, bool movePole);
    QELMapDomain mapDomain() const;
    QELMapDomain validStatDomain() const;
    // "\" and "/" are removed; whether the stored name changed.
    bool setSeriesName(const QString& name);
    int decimalCount(RProjector::AxisID axis) const;

    void generalProperties(int& background) const;
    void setGeneralProperties(int background);
    void axisProperties(bool& labels, bool& grid, int& color) const;
    void setAxisProperties(bool labels, bool grid, int color);
    void symbolProperties(SymbolType& type, int& color, double& size, double& smallSize) const;
    void setSymbolProperties(SymbolType type, int color, double size, double smallSize);
    void annotationProperties(AnnotationStyle& style, double& fontSize) const;
    void setAnnotationProperties(AnnotationStyle style, double fontSize);
    bool hasDefaultAxisProperties() const;
    bool hasDefaultSymbolProperties() const;
    // The font size is not compared.
    bool hasDefaultAnnotationProperties() const;

    // Map statistics of the valid stations, computed on first request and kept until the next
    // full station redraw.
    void calcStatistics();
    void clearStatistics();
    R3VarStatistics* varStatistics(double& lonMin, double& lonMax, double& latMin, double& latMax);
    RHistogram* timeHistogram();
    RHistogram* seasonHistogram();
    // Copies the valid stations' positions (and metadata) to the clipboard as a table; the number
    // of characters copied, 0 when the options dialog is cancelled.
    int clipboardCopy();

    // What the map window asks of its view; nothing without one.
    // The STATION data windows are erased and/or asked to reload.
    void requestStationWindows(bool erase, bool reload);
    int stationWindowCount() const;
    // The view's main window, or the installed one.
    RMainWindowServices* mainWindow() const;
    RDrawingSurface* canvas() const;
    // The widget of the canvas, the parent of the window's dialogs; null without a canvas.
    QWidget* dialogParent() const;

    RView* view = nullptr;
    RCollection* collection = nullptr;
    RProgress* progress = nullptr;
    RValidStatSet validStations;
    RPickStatSet pickedStations;
    RSection section;
    R3VarStatistics* statistics = nullptr;
    RHistogram* timeHist = nullptr;
    RHistogram* seasonHist = nullptr;
    double lonMin = QEL::missDOUBLE;
    double lonMax = 1e10;
    double latMin = QEL::missDOUBLE;
    double latMax = 1e10;
    QString seriesName;
    int backgroundColor = dfltBackgroundColor;
    int axisColor = dfltAxisColor;
    bool createLabels = dfltCreateAxesLabels;
    bool drawGrid = dfltDrawAxesGrid;
    SymbolType symbolType = static_cast<SymbolType>(dfltSymbolType);
    int symbolColor = dfltSymbolColor;
    double symbolSize = dfltSymbolSize;
    double smallSymbolSize = dfltSymbolSizeSmall;
    AnnotationStyle annotationStyle = static_cast<AnnotationStyle>(dfltAnnotationStyle);
    double annotationFontSize = dfltFontSize;
    // Both steps are pending at construction.
    QBitArray pendingSteps;

signals:
    // The collection's station count at the start of every full station redraw.
    void infoMsg(const QString& text);

private:
    bool onScreen(QPainter* painter) const;
    // A defined section is implemented for the current valid stations when it is not yet.
    void implementSection();
    // The symbols of one run of stations in one colour; empties the buffer.
    void flushStations(QPainter* painter, RPostscript* ps, double* x, double* y, int& n, int cruise);
    // Draws the stations the last selection chose, in its runs, and lets go of their positions.
    void drawSelectedStations(QPainter* painter, RPostscript* ps);
    void quickStationRedraw(QPainter* painter, RPostscript* ps);
    // On screen the drawn area becomes the pieces and is shown on the canvas at once.
    void showProgressively(QPainter* painter, bool eraseCanvas);
    void showNoValidStationMessage();

    // View services.
    static RWindow* canvasWindowOf(RView* view);
    RStationFilter* stationFilter() const;
    void requestAllDataWindows();
    void rememberCurrent(int& stationId, int& sample) const;
    void makeCurrent(int stationId, int sample);
    void setCurrentAlign(const QPoint& pixel);
    void clearIsoValues();
    void repaintView();
    void eraseGazetteer();

    // The projected positions of the stations the last selection chose, kept for the drawing that
    // follows it, and the runs the drawing comes in: each ends at a count of valid stations, and a
    // run that ends a batch of the inventory is shown at once.
    struct SelectedMarks
    {
        std::vector<double> x;
        std::vector<double> y;
        std::vector<int> runEnds;
        std::vector<bool> batchEnds;
    };
    SelectedMarks selectedMarks;

    static int hlColorM;
};
