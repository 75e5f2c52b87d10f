#pragma once

#include "datawindows/RDataWindow.h"
#include "datawindows/RVarIdentifier.h"
#include "drawing/RTextAlign.h"
#include "views/RViewDoc.h"

#include <QDomDocument>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

class DlgStationFilter;
class RCollection;
class RMainWindowServices;
class RDownloader;
class RDrawingSurface;
class RDrvdVarSet;
class RGeographicMap;
class GOIdentifier;
class RGObject;
class RGraphicsFile;
class RIsoVarSet;
class RMapTileDownload;
class RMapWindow;
class RProgress;
class RStationFilter;
class RSymbolSet;
class RViewHistory;
class RWindow;
enum RObjectType : int;

// One view of the open collection: the canvas window (id -1), the station map window (id 0) and
// the data windows (ids 1..n in drawing order, background first), with the station filter, the
// variable sets, the current station and sample and the undo history.
// An overlay data window (window type 1) draws over its parent: the first other normal window of
// equal bounding box; a parent has at most one overlay, and the two act as one group.
class RView : public QObject
{
    Q_OBJECT
public:
    // The main window (not owned) may be none, as in batch runs and tests; its progress reporter
    // becomes the view's. Loads the view of the specification (a template name in dollar signs,
    // a view file, or empty for the collection's last view) and gives it a fresh history.
    RView(RMainWindowServices* mainWindow, RCollection* collection, const QString& viewSpec = QString());
    // A new layout of the template for other's collection, keeping other's map, section,
    // variables, station filter and current station. Other must have a map window on a
    // geographic map.
    RView(RView* other, RViewDoc::ViewTemplateID templateID);
    // The view of a view-document text; without history when the text is no view document.
    RView(RCollection* collection, RMainWindowServices* mainWindow, const QString& documentText);
    ~RView() override;

    // Empties the view: no file, windows, filter or isosurface set; the derived set is emptied.
    void clear();

    // -1 the canvas window, 0 the map window, k > 0 data window k; any other id gives the canvas
    // window, or none when strict. None for a missing map or data window.
    RWindow* window(int id, bool strict) const;
    // -1, 0 or 1..n; QEL::missINT32 for a window that is not one of this view's.
    int windowID(const RWindow* window) const;
    // Long: "Canvas", "Map", "Window n"; short: "C", "M", "n". Positive ids are not checked.
    static QString windowName(int id, bool longForm);
    // The canvas always; the map while it holds captured pieces; a data window once drawn.
    bool isWindowVisible(int id) const;
    // AnyScope counts all.
    int dataWinCount(RDataWindow::WindowScope scope) const;
    // -1: all data windows; a data window: its group, parent first; 0: empty.
    QList<int> dataWinIdList(int id) const;
    // -1 when id is no data window or there is none.
    int parentWinID(int id) const;
    int overlayWinID(int id) const;
    // The main window's canvas widget; none without one.
    RDrawingSurface* canvas() const { return canvasWidget; }
    int isoVarCount() const;
    int validStatCount() const;
    // Also updates the main window's view controls.
    void setModified(bool modified);
    // Delete the member held so far and take ownership of the new one.
    void setCnvsWin(RWindow* window);
    void setMapWin(RMapWindow* mapWindow);
    void setIsoVarSet(RIsoVarSet* set);
    void setStationFilter(RStationFilter* filter);

    // A data window of the scope over the bounding box (cm) with its axis variables, drawing on the
    // geographic map when one is given; it becomes window n+1.
    RDataWindow* appendDataWindow(RGeographicMap* map, RDataWindow::WindowScope scope, double xLength,
                                  double xOffset, double yLength, double yOffset, int xVarId, bool xReversed,
                                  int yVarId, bool yReversed, int zVarId, bool zReversed);
    // Replaces data window id (1..n, deleting the old one) or appends; returns the window's id.
    int setDataWin(RDataWindow* dataWindow, int id);
    // 1..n: that data window (later ones move up), true; above n: false; 0: gazetteer, map window
    // and map, true; negative: canvas objects, data windows, gazetteer, map window and map,
    // returning the data windows deleted plus one.
    int deleteWindows(int id);
    // From the last to the first; how many there were.
    int deleteDataWindows();
    // Moves the group of id as a block: 273 to the foreground (end), 274 to the background
    // (start); true when the order changed.
    bool changeWindowOrder(int id, int command);

    // The stored data variables, then the derived ones.
    QList<int> defaultDataVarShowList() const;
    void setDefaultDataVarShowList();
    // Drops ids the collection lacks, appends those missing; the number removed plus appended.
    int dataVarShowListCheck();

    // Moves the view, its variables and windows to other; true.
    bool changeCollectionTo(RCollection* other);
    // Edits the map (0) or a data window (1..n) in its properties dialog; true when accepted.
    bool setWinProperties(int id);
    // Records "Change Window Layout" when asked.
    void finishLayoutChange(bool record);

    // ---- Axis variables, ranges, zoom and domains (RViewAxes.cpp) ----
    // Commands 330, 331 and 332 choose the X, Y or Z variable of data window id and record the
    // step; false for other commands and ids.
    bool modifyAxisVar(int command, int id);
    // Lets the user choose the axis variable of data window id ("(none)" first for Z, which also
    // clears the contour levels); whether it changed. False for an id that names no data window.
    bool setAxisVar(int id, RProjector::AxisID axis, const QString& title);
    // The "Identify Variable" dialog for the label; id gets the chosen variable when accepted.
    bool identifyVariable(const QString& label, int& id);
    // Decimals of coordinates along a window axis (-1 the canvas in cm, 0 the map); 3 when none.
    int decimalCount(int id, RProjector::AxisID axis) const;
    // Replaces vanished axis variables in the windows of the scope; the windows changed.
    int dwCheckAxisVars(RDataWindow::WindowScope scope);
    // Invalidates every axis range showing the identifier and erases the windows concerned;
    // returns the number of axes invalidated.
    int dwInvalidateRanges(const RVarIdentifier& identifier);
    // The range on every window of dataWinIdList(id); the number of windows changed.
    int setRanges(const RVarIdentifier& identifier, double lo, double hi, int id, bool adjust);
    // Full data ranges for data window id or all (-1), united per variable; the windows changed.
    // 0 for an id that names no data window.
    int setFullRanges(int id);
    // The map domain fitted to the stations (mode 1: the inventory's; netCDF: the reader's, all
    // of them unless mode is 0); whether it changed.
    bool setFullDomain(int mode, bool record);
    // The globe about the pole longitude; the Ex form also erases the map and records the step.
    bool setGlobalDomain();
    bool setGlobalDomainEx();
    // Brings windows, netCDF subset, picks, section and filter in line with a changed map; the
    // ratios are the new projected extents over the old ones.
    void changedGeographicMap(double xRatio, double yRatio, bool clearPicks);
    // Zooms a window to a rectangle in its projected coordinates; the Z form the colour range.
    void zoom(RWindow* window, const QRectF& rect, int synchronise);
    void zZoom(RWindow* window, const QRectF& rect, int synchronise);
    // The collection's "Window Settings"/"SynchronizeAxisRanges", on when not set.
    bool synchronizedRanges() const;
    // Data window id, none for an id that names none.
    RDataWindow* dataWindow(int id) const;
    // ---- end of axis variables, ranges, zoom and domains ----

    // ---- Graphics-object input and editing (RViewGObjects.cpp) ----
    // Starts the input of a new object of the command in window id (241 annotation, 242 line, 243
    // rectangle, 244 ellipse, 245 polyline, 246 polygon, 247 symbol, 249 symbol sets); the object is
    // made by the add slot the input tool calls. The result of addSymbolSet for 249, else 0.
    int addGObject(int windowID, int commandID);
    // Puts the sets on top of the window after the dialog of the first, which gives the others its
    // looks; true when accepted. Rejected, every set is deleted and the list emptied.
    bool addSymbolSet(int windowID, QList<RSymbolSet*>& sets);
    // The property dialog of the object by its kind; true when accepted (the caller records the step).
    bool editGObject(const GOIdentifier& id);
    // The object commands 261 to 269 (edit, export, copy, delete, delete all, restack); true when
    // the view changed.
    bool setGObject(const GOIdentifier& id, int commandID);
    // None when the window id lies outside -1..n or names no object.
    RGObject* gObject(const GOIdentifier& id) const;
    // Moves the object by canvas pixels and records the step, except for automatic titles.
    void moveGraphicsObject(const GOIdentifier& id, const QPoint& delta);
    // The drawing properties of the graphics file at the identifier through a temporary object of
    // the kind its features need; true when the dialog was accepted.
    bool setGFileSymbolProps(const GOIdentifier& id, bool justCreated);
    bool setGFileSymbolSetProps(const GOIdentifier& id);
    bool setGFilePathProps(const GOIdentifier& id, RObjectType type);
    // Replaces the graphics file, the window's first object, by one symbol set per feature; the
    // features converted, 0 when the user cancelled, -1 when the file cannot be read.
    int convertToSymbolSet(int windowID, RGraphicsFile* file, int attributeIndex, const QString& legendText);
    // "Legend text": the own text (index -1) or an attribute of the file; true when confirmed, both
    // left untouched otherwise.
    bool askForGOText(const QString& what, const QStringList& attributes, int& attributeIndex, QString& text);

public slots:
    // The input tools end here. The arrays hold n points in the window's user coordinates and belong
    // to the caller.
    void addAnnotation(QObject* tool, double* x, double* y, int n);
    void addLine(QObject* tool, double* x, double* y, int n);
    void addPolyline(QObject* tool, double* x, double* y, int n);
    // The arrays have room for n + 1 points: the first is repeated after the last.
    void addPolygon(QObject* tool, double* x, double* y, int n);
    void addSymbol(QObject* tool, double* x, double* y, int n);
    // The rectangle in the window's projected coordinates; x -1e10 when the input was cancelled.
    void addRectangle(RWindow* window, QRectF rect);
    void addEllipse(RWindow* window, QRectF rect);

public:
    // ---- end of graphics-object input and editing ----

    // History.
    // The view as a view document.
    QDomDocument toDomDocument();
    // A new history on this view's snapshots; the main window's menus follow it.
    void resetHistory(bool stepsLost);
    // Records an undo step and marks the view modified; false in window-layout mode.
    bool addUndoStep(const QString& memo);
    void undo(int n);
    void redo(int n);
    // Rebuilds the view from the history's current snapshot; the file path stays.
    void applyHistoryViewSnapshot();
    // The memos of the undo steps, oldest first; empty without history.
    QStringList undoMemos() const;
    // Writes the view file (path gets ".xview" in place of another suffix), remembers it as the
    // collection's last view when asked and starts a new history; false, nothing changed, when
    // the write fails, failure then telling why.
    bool saveView(QString& path, bool remember, QString* failure = nullptr);

    // ---- Graphics objects from files (RViewGObjectFiles.cpp) ----
    // Prepends every record of a graphics-object file (versions up to 4) to window windowID's list,
    // with a legend when symbol sets came, and records the step; the number of objects added. An
    // unsupported file shows "Unsupported GOB version!" and adds nothing. The caller repaints.
    int importGObjectsFromGobFile(const QString& path, int windowID);
    // Adds a contour file or a vector source as one graphics file after its property dialog and
    // records the step; false, nothing changed, when the dialog is rejected or the path names no
    // local file. The caller repaints.
    bool importGObjectsFromCdtFile(const QString& path, int windowID);
    bool importGObjectsFromShapeFile(const QString& path, int windowID);
    // ---- end of graphics objects from files ----

    // ---- Painting and capture (RViewPaint.cpp) ----
    // Composes the kept pieces of the canvas (-1), the map (0) or a data window group (1..n) onto the
    // canvas picture; with full, renders what needs it first, fetching missing map tiles in the
    // background for the canvas and the map (the capture then follows in the download's slot).
    void paint(int id, bool full);
    // Renders what holds no pieces of the canvas (-1), the map (0) or a data window group, with the
    // pending data work (one-pass scatter loading, preparation, DIVA runs), then composes.
    void capture(int id);
    // Composes kept pieces in drawing order and emits paintToCanvasFinished.
    void paintToCanvas(int id);
    // Every data window's clip region: its clip path less the later windows and the map holding pieces.
    void setWindowClipRegions();
    // Loads the SCATTER data windows of the ids reading every valid station once for all of them.
    void doScatterLoadData(const QList<int>& ids);
    // Drops the captured pieces of every window and graphics object; requests no update step.
    void erase();
    // With a painter, drops the gazetteer's drawn items; then updates the canvas over the map window.
    void clearGazetteer(QPainter* painter);
    // As clearGazetteer, then the view has no gazetteer.
    void deleteGazetteer(QPainter* painter);
    // Canvas pixels: the union of the windows of the id (-1 adds the canvas's graphics objects).
    QRect boundingRect(int id) const;
    // The last paint request (window id, full); (QEL::missINT32, false) before the first.
    QPair<int, bool> lastPaintRequest {QEL::missINT32, false};

public slots:
    // Every window takes the new canvas size and is erased; the next paint renders everything.
    void onCanvasSizeChanged(int newWidth, int newHeight);
    // The map's tile download ended; when it failed the map takes the automatic layer series. The
    // capture follows either way.
    void onTilesDownloaded(bool ok);

private:
    // Starts the download of the map's missing tiles, or widens the pending one to the id; false when
    // no tile is missing.
    bool downloadMissingTiles(int id);
    // The map falls back to the automatic layer series, as after a failed download.
    void useAutomaticLayerSeries();

    // Made on the first paint that misses tiles; owned by the view.
    RMapTileDownload* tileDownload = nullptr;
    // The window id the pending tile download captures.
    int tileCaptureId = -1;

public:
    // ---- end of painting and capture ----

    // ---- Section, station filter, picked stations and pointer information (RViewSelection.cpp) ----
    // Makes a station and sample current (-1 for the station keeps the current one) and keeps the
    // dock windows in step. The station stays current only among the map window's valid stations;
    // a sample out of range is replaced by the current one limited to the station's samples.
    void currentChanged(int stationId, int sample, bool force);
    // Position of the current station among the valid stations, -1 when absent.
    int currentValID() const;
    // Picks the current station, its label placed after the click; false when it is picked already
    // or none is current.
    bool addCurrentStationToPickList(const QPoint& clickPos);
    // 221 picks the current station, 222 drops it, 223 drops all; true, with the undo step, only
    // when the pick list changed.
    bool editPickList(int command);
    // The current label alignment from a click position relative to the current station's symbol.
    void setCurrentAlign(const QPoint& clickPos);
    // The section commands: 291 remove, 292 define on the map, 293 load, 294 properties, 295 save.
    void setSection(int command);
    // The section's properties (width in 1/2500 units) and, with both pixel lists, a new spine
    // through those canvas pixels; false without a map window.
    bool setSection(const QString& name, int coordinateKind, const QString& bathymetryName, int bathymetryColor,
                    int widthCode, const QList<int>* xPixels, const QList<int>* yPixels);
    // Requests reloading of the SECTION windows and a new station selection of the map as asked,
    // re-announces the current station, repaints, and records "Manage Section" when changed.
    void finishSectionAction(bool changed, bool reloadSectionWindows, bool redrawMap);
    // Opens the modeless station filter dialog on the page last shown; returns at once.
    void setStationFilterSettings();
    // Replaces the map's gazetteer by the file's; none for an empty name or a file without items.
    void setGazetteer(const QString& file);
    // Data windows whose sample filter filters by quality flags, and by ranges or wildcards.
    int qfFilterCount() const;
    int rangeFilterCount() const;
    // The status-bar text for the mouse at a canvas pixel over window id with the graphics objects
    // under it; empty unless the program is ready or in window-layout mode.
    QString msePosInfo(const QPoint& pos, int id, const QList<GOIdentifier>& objects) const;
    // Chooses the sample under the mouse in the window of id's group nearest to it.
    void selectSample(const QPoint& pos, bool chooseAmongEqual, int id);
    // Of id's group, the window whose nearest plotted sample lies closest; the first on ties, -1
    // for an id that names no data window.
    int dataWinIdWithNearestSample(int id, const QPoint& pos) const;

public slots:
    // The station filter dialog ended with page * 10, plus 1 when it changed the filter.
    void finishSetStationFilterSettings(int result);

private:
    // Closes the open station filter dialog without its result.
    void closeStationFilterDialog();
    // The open station filter dialog; at most one per view.
    QPointer<DlgStationFilter> stationFilterDialog;

public:
    // ---- end of section, station filter, picked stations and pointer information ----

    // Requests a step of the data windows of a scope (AnyScope: all); an identifier with id
    // QEL::missINT32 addresses every window, another only the windows showing it on an axis.
    void dwRequest(RDataWindow::WindowAction action, RDataWindow::WindowScope scope, const RVarIdentifier& identifier);
    void dwErase(RDataWindow::WindowScope scope);
    // The text with every text function ("=date()", "=collection()", ...) replaced by its value;
    // the text callback of the view's annotations.
    QString evaluateString(const QString& text) const;
    // The base name of the view file; its suffix with a leading ".".
    QString fileName() const;
    QString fileExtension() const;

    QString filePath;
    bool modified = false;
    // Not owned.
    RCollection* collection = nullptr;
    // Owned; lent to the collection.
    RDrvdVarSet* drvdVarSet = nullptr;
    // Owned, may be none.
    RIsoVarSet* isoVarSet = nullptr;
    RStationFilter* stationFilter = nullptr;
    // Data-variable ids in the order lists show them.
    QList<int> dataVarShowList;
    // Owned: the page itself, window id -1.
    RWindow* cnvsWin = nullptr;
    // Owned, may be none: window id 0.
    RMapWindow* mapWin = nullptr;
    // Owned: window ids 1..n in drawing order.
    QList<RDataWindow*> dataWins;
    // Owned, may be none: the geographic names drawn on the map.
    RGObject* gazetteer = nullptr;
    // Station id and sample index, -1 for none.
    int currentStation = -1;
    int currentSample = -1;
    RTextAlign currentAlign {RTextAlign::LeftTop};
    // Owned; none until the first resetHistory.
    RViewHistory* history = nullptr;
    // Not owned, may be none.
    RMainWindowServices* mainWindow = nullptr;
    RProgress* progress = nullptr;
    RDrawingSurface* canvasWidget = nullptr;
    // Owned, may be none; deleted after the map window, which draws with it.
    RGeographicMap* geoMap = nullptr;

    // ---- Graphics and window-data export (RViewExport.cpp) ----
    // The canvas (-1), the map (0) or data window windowID with its group as an image in the format
    // of the path's lower-case suffix, or as EPS for "eps". dpi is asked for (and written back) when
    // below 1 or when askResolution; in batch mode nothing is asked. A QEL::Status: 1 cancelled or no
    // picture to be had, 10 the image not written, or the status of saveAsPostScript. "ps" writes
    // PostScript too. documentName titles a PostScript document written aside under another name;
    // failure, when given, receives why the file could not be written, in the user's words.
    int exportGraphics(int windowID, const QString& path, int& dpi, bool askResolution, bool transparent,
                       const QString& documentName = QString(), QString* failure = nullptr);
    // The picture an image export draws on: the canvas size times dpi over the screen's, cut to whole
    // pixels; empty when there is none to be had.
    static QSize exportPictureSize(const QSize& canvasSize, int dpi, int screenDpi);
    // The windows of the id as an EPS file of their area widened by 0.35 cm; a data window with the
    // map's area too when includeMap. The writer's status (25 without the prolog), no file on failure.
    int saveAsPostScript(const QString& path, int windowID, bool portrait, bool fitToPage, bool includeMap,
                         bool showCollectionInfo, const QString& documentName = QString(),
                         QString* failure = nullptr);
    // The map (0) or a data window drawn on the geographic map as an interrupted world map. False when
    // the data window is missing or not on the map, or when the page's file was not written (failure
    // then telling why, when given); a negative id writes nothing and gives true.
    bool exportAsInterruptedMap(int windowID, const QString& path, const QString& title, const QString& label,
                                const QString& credit, double fontFactor, bool southCap, bool northCap,
                                bool transparent, int dpi, QString* failure = nullptr);
    // The stamp of an interrupted map of the window: the application name, with " / DIVA" for a
    // data window gridded by DIVA.
    QString interruptedMapStamp(int windowID) const;
    // Program, user, date and time and the collection, view and section paths around (x, y) in
    // the canvas window's cm; nothing unless both are positive. Painter and writer may be none.
    void drawPageStamp(QPainter* painter, RPostscript* ps, double x, double y);
    // The window's group composed alone and cut from the canvas picture (its bounding or plot
    // rectangles); left and top receive the cut's position. The canvas is composed again in full.
    QPixmap windowPixmap(int windowID, bool withBoundingBox, int& left, int& top);
    // Commands 160 (export), 161 (reference) and 162 (3-D view) for every data window (-1) or one:
    // the gridding files in the user folder's export folder of an identifier. The identifier file's
    // path, for 162 the last scene file's; empty when cancelled, when the folder cannot be had or
    // when a file cannot be written (said in a warning with the reason).
    QString exportWindowData(int command, int windowID, bool batch);
    // The isosurface values of the valid stations as one spreadsheet file; the station lines written,
    // 0 when the file could not be written (failure, when given, then telling why: never empty).
    int exportIsosurValuesAsSpreadsheet(const QString& path, RValidStatSet* validStations,
                                        QString* failure = nullptr);

private:
    // "Created by <application> on <date>" of image files.
    QString exportDescription() const;
    // No dialog may run: the main window runs a command file.
    bool isUnattended() const;
    // A section window of the section coordinate against depth or pressure.
    bool isDepthSectionWindow(RDataWindow* w);
    // Each false when the file could not be written, failure then telling why.
    bool writeSceneFile(RDataWindow* w, int k, const QString& path, QString* failure);
    bool writeSectionTrack(const QString& path, QString* failure);
    bool writeSectionLabels(const QString& path, QString* failure);
    // ---- end of graphics and window-data export ----

signals:
    void paintToCanvasFinished(RView* view);

private:
    // What every constructor does first.
    void initMembers(RMainWindowServices* window, RCollection* coll);
    void lendDerivedVarSet();
    void takeBackDerivedVarSet();
    // The group of a data window, parent first.
    QList<int> groupOf(int id) const;
};
