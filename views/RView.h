#pragma once

#include "datawindows/RDataWindow.h"
#include "datawindows/RVarIdentifier.h"
#include "drawing/RTextAlign.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>

class RCanvas;
class RCollection;
class RDerivedVarServices;
class RDrvdVarSet;
class RGeographicMap;
class RGObject;
class RIsoVarSet;
class RMapWindow;
class RProgress;
class RStationFilter;
class RWindow;

// One view of the open collection: the canvas window, the station map window and the data
// windows, with the station filter, the variable sets and the current station and sample.
// This form carries what the windows and graphics objects rely on; it records undo memos and
// paint requests, so that the drawing code can be driven without a main window.
class RView : public QObject
{
    Q_OBJECT
public:
    // The main window (not owned) may be none, as in batch runs and tests; its progress reporter
    // becomes the view's. The canvas window is created on a page of 1000 x 800 pixels, marked drawn.
    RView(RDerivedVarServices* mainWindow, RCollection* collection);
    ~RView() override;

    // -1 the canvas window, 0 the map window, k > 0 data window k; any other id gives the canvas
    // window, or none when strict. None for a missing map or data window.
    RWindow* window(int id, bool strict) const;
    // -1, 0 or 1..n; QEL::missINT32 for a window that is not one of this view's.
    int windowID(const RWindow* window) const;
    // The main window's canvas widget; none without one.
    RCanvas* canvas() const { return canvasWidget; }

    // Redraws the view (-1) or one window; with full, capturing first.
    void paint(int id, bool full);
    // Records an undo step and marks the view modified; false in window-layout mode.
    bool addUndoStep(const QString& memo);
    // Makes a station and sample current (-1 for the station keeps the current one). The station
    // stays current only among the map window's valid stations; a sample out of range is replaced
    // by the current one limited to the station's samples.
    void currentChanged(int stationId, int sample, bool force);
    // Position of the current station among the valid stations, -1 when absent.
    int currentValID() const;
    // The current label alignment from a click position relative to the current station's symbol.
    void setCurrentAlign(const QPoint& clickPos);

    // AnyScope counts all.
    int dataWinCount(RDataWindow::WindowScope scope) const;
    // Requests a step of the data windows of a scope (AnyScope: all); an identifier with id
    // QEL::missINT32 addresses every window, another only the windows showing it on an axis.
    void dwRequest(RDataWindow::WindowAction action, RDataWindow::WindowScope scope, const RVarIdentifier& identifier);
    void dwErase(RDataWindow::WindowScope scope);
    // Invalidates every axis range showing the identifier and erases the windows concerned;
    // returns the number of axes invalidated.
    int dwInvalidateRanges(const RVarIdentifier& identifier);
    // Requests reloading of the SECTION windows and a new station selection of the map as asked,
    // re-announces the current station, repaints, and records "Manage Section" when changed.
    void finishSectionAction(bool changed, bool reloadSectionWindows, bool redrawMap);
    // The text with every text function ("=date()", "=collection()", ...) replaced by its value.
    QString evaluateString(const QString& text) const;

    // Delete the member held so far and take ownership of the new one.
    void setMapWin(RMapWindow* mapWindow);
    void setIsoVarSet(RIsoVarSet* set);
    void setStationFilter(RStationFilter* filter);
    // Replaces data window id (1..n, deleting the old one) or appends; returns the window's id.
    int setDataWin(RDataWindow* dataWindow, int id);

    QString filePath;
    bool modified = false;
    // Not owned.
    RCollection* collection = nullptr;
    // Owned; lent to the collection.
    RDrvdVarSet* drvdVarSet = nullptr;
    // Owned, may be none.
    RIsoVarSet* isoVarSet = nullptr;
    RStationFilter* stationFilter = nullptr;
    // Owned: the page itself, window id -1.
    RWindow* cnvsWin = nullptr;
    // Owned, may be none: window id 0.
    RMapWindow* mapWin = nullptr;
    // Owned: window ids 1..n in drawing order.
    QList<RDataWindow*> dataWins;
    // Owned, may be none: the geographic names drawn on the map.
    RGObject* gazetteer = nullptr;
    // Owned, may be none; deleted after the map window, which draws with it.
    RGeographicMap* geoMap = nullptr;
    // Station id and sample index, -1 for none.
    int currentStation = -1;
    int currentSample = -1;
    RTextAlign currentAlign {RTextAlign::LeftTop};
    // Not owned, may be none.
    RDerivedVarServices* mainWindow = nullptr;
    RProgress* progress = nullptr;
    RCanvas* canvasWidget = nullptr;

    // The memos of the recorded undo steps, oldest first.
    QStringList undoMemos;
    // The paint requests (window id, full) in order.
    QList<QPair<int, bool>> paintRequests;

signals:
    void paintToCanvasFinished(RView* view);

private:
    // The collection's set before this view lent its own; given back when the view goes.
    RDrvdVarSet* collectionSetBefore = nullptr;
};
