// Painting a view: capture renders what holds no pieces into the capture picture, composition
// paints the kept pieces onto the canvas picture; missing map tiles are fetched first.

#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDivaManager.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RWindowRedirector.h"
#include "gobjects/RGazetteer.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapTileDownload.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/RProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// The work station of the one-pass scatter loading.
constexpr int workStationCapacity = 10000;
// Passed to updateMapLayerSeries as the series to use when a tile download has failed.
const char* const automaticSeries = "(automatic)";

} // namespace

// Without full, the pieces already held are painted again and nothing is loaded or rendered. With
// full, ids below 1 take in the map, so missing tiles are sought first. If a download is under
// way, this returns without painting, and onTilesDownloaded captures later.
void RView::paint(int id, bool full)
{
    lastPaintRequest = qMakePair(id, full);
    if (!full) {
        paintToCanvas(id);
        return;
    }
    if (id < 1 && downloadMissingTiles(id))
        return;
    capture(id);
}

// Returns true when a download is pending and the caller must leave the capture to
// onTilesDownloaded, false when the caller can capture at once.
bool RView::downloadMissingTiles(int id)
{
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    if (!map)
        return false;
    if (tileDownload && tileDownload->isRunning()) {
        // One download per view: the pending one captures the canvas when either asks for it.
        tileCaptureId = (tileCaptureId == -1 || id == -1) ? -1 : 0;
        return true;
    }
    // Created on first need and then kept, so the signal is connected once and each download ends
    // in a single capture.
    if (!tileDownload) {
        tileDownload = new RMapTileDownload(mainWindow ? mainWindow->windowServices() : nullptr, this);
        connect(tileDownload, &RMapTileDownload::finished, this, &RView::onTilesDownloaded);
    }
    // The capture id is set first: the download may end before start returns.
    const int previousId = tileCaptureId;
    tileCaptureId = id;
    if (tileDownload->start(map))
        return true;
    // Nothing was started, so the caller captures now and the id is put back as it was.
    tileCaptureId = previousId;
    return false;
}

void RView::useAutomaticLayerSeries()
{
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr;
    // No downloads: the choice must draw with what is here.
    if (map && map->updateMapLayerSeries(QString::fromLatin1(automaticSeries), family, false))
        mapWin->erase();
}

// Captures whether or not the download succeeded, since paint returned without drawing. The id is
// the merged one: if 0 was pending and -1 was asked for meanwhile, the whole canvas is captured.
void RView::onTilesDownloaded(bool ok)
{
    if (!ok)
        useAutomaticLayerSeries();
    capture(tileCaptureId);
}

// Works in stages whose order matters: canvas objects and map, bulk loading of scatter data,
// preparation of each data window, gridding, rendering, clip regions, and at last painting. Ids in
// the group count from 1, so window k is dataWins.at(k - 1).
void RView::capture(int id)
{
    QPixmap* pixmap = canvasWidget ? canvasWidget->capturePixmap() : nullptr;
    const QList<int> group = dataWinIdList(id);
    const bool withMap = id <= 0 && mapWin;

    // Progress only when no other operation reports.
    int level = 0;
    // Two steps for each data window, for preparation and gridding, and one for the map: 3 windows
    // with id -1 make 7. While level stays 0, progress may be null, so each later use of it is
    // guarded by level > 0.
    if (progress && progress->levelCount() == 0)
        level = progress->pushLevel(RProgress::UpdateWindow, 2 * group.size() + (id == -1 || id == 0 ? 1 : 0), 1.0);
    bool aborted = false;

    // Without a canvas (batch runs) there is nothing to render into; the data work still runs.
    if (id == -1 && cnvsWin && pixmap)
        cnvsWin->captureGObjects(pixmap);
    if (withMap) {
        mapWin->capture(pixmap, cnvsWin);
        if (level > 0 && (progress->increment(false) || progress->isAborted()))
            aborted = true;
        if (!aborted && pixmap) {
            if (!mapWin->gObjList.isEmpty())
                mapWin->captureGObjects(pixmap);
            if (gazetteer && gazetteer->pieces.isEmpty())
                gazetteer->capture(pixmap, mapWin);
        }
    }

    // netCDF-backed collections load in bulk, window by window, in their own preparation.
    if (collection && !collection->loadsInBulk()) {
        // Scatter windows that still need data are gathered so that one pass over the stations
        // serves them all, before prepare is called for each.
        QList<int> scatter;
        for (int k : group) {
            RDataWindow* w = dataWins.at(k - 1);
            if (w->scope == RDataWindow::SCATTER && w->isToDo(RDataWindow::LoadData))
                scatter.append(k);
        }
        if (!scatter.isEmpty())
            doScatterLoadData(scatter);
    }

    // Windows to be gridded. Where prepare hands back two auxiliary windows, those are gridded in
    // place of the window itself, which is kept in isopycnicList to be finished from them
    // afterwards.
    QList<RDataWindow*> divaList;
    QList<RDataWindow*> isopycnicList;
    if (!aborted) {
        for (int k : group) {
            RDataWindow* w = dataWins.at(k - 1);
            RDataWindow* auxY = nullptr;
            RDataWindow* auxZ = nullptr;
            // A window without points is left out of the gridding.
            if (w->prepare(&auxY, &auxZ) && w->field.pointCount > 0) {
                if (auxY && auxZ) {
                    divaList << auxY << auxZ;
                    isopycnicList << w;
                } else {
                    divaList << w;
                }
            }
            // An abort ends the preparation of further windows, but those already listed are still
            // gridded and finished below.
            if (level > 0 && (progress->isAborted() || progress->increment(false))) {
                aborted = true;
                break;
            }
        }
    }
    if (!divaList.isEmpty()) {
        if (RDivaManager* manager = mainWindow ? mainWindow->divaManager() : nullptr)
            manager->runDiva(&divaList);
        if (level > 0 && !aborted)
            progress->increment(divaList.size(), true);
    }
    // Must follow runDiva, which grids the auxiliary windows these depend on.
    for (RDataWindow* w : qAsConst(isopycnicList))
        w->finishIsopycnicGridding();
    // Removed after an abort too: a level left behind would keep levelCount above 0, and later
    // captures would report no progress.
    if (level > 0)
        progress->deleteLevel(level);

    // Also after an abort: what holds no pieces is drawn with what it has.
    for (int k : pixmap ? group : QList<int>()) {
        RDataWindow* w = dataWins.at(k - 1);
        // Pieces still held are reused; only the window's graphics objects are captured each time.
        if (w->pieces.isEmpty())
            w->capture(pixmap, cnvsWin);
        w->captureGObjects(pixmap);
    }

    // The regions depend on which windows hold pieces, and that may have changed in the rendering
    // above.
    setWindowClipRegions();
    paintToCanvas(id);
}

// Stations form the outer loop and windows the inner one, so each station is read once however
// many windows use it: 500 stations for 4 windows take 500 reads, not 2000.
void RView::doScatterLoadData(const QList<int>& ids)
{
    if (!collection || !mapWin)
        return;
    const QVector<int>& stations = mapWin->validStations.stationIds;
    const int stationCount = stations.size();
    const int varCount = collection->dataVarCount();
    const QBitArray withErrors = collection->varsWithErrorValues(stations.constData(), stationCount);
    // A variable carries errors if it names an error variable or if the collection has error
    // values for it. The bit is looked up only for ids within the data variables: with varCount 4,
    // id 5 depends on errorVarID alone.
    const auto carriesErrors = [&](QELVariable* var) {
        if (!var)
            return false;
        const int id = var->varID();
        return var->errorVarID() >= 0 || (id >= 0 && id < varCount && id < withErrors.size() && withErrors.testBit(id));
    };

    // What one window needs during the pass. The pointers are borrowed, and pointCount goes to
    // each loadStation call and finally to finishLoadData.
    struct Loading
    {
        RDataWindow* window;
        QELSampleFilter filter;
        QELVariable* x;
        QELVariable* y;
        QELVariable* z;
        QELVariable* u;
        QELVariable* v;
        int pointCount;
    };
    std::vector<Loading> loads;
    for (int k : ids) {
        RDataWindow* w = k >= 1 && k <= dataWins.size() ? dataWins.at(k - 1) : nullptr;
        if (!w)
            continue;
        QELVariable* x = w->axisVar(RProjector::X);
        QELVariable* y = w->axisVar(RProjector::Y);
        QELVariable* z = w->axisVar(RProjector::Z);
        int uId = -1;
        int vId = -1;
        w->arrowVarIDs(uId, vId);
        // Arrow arrays are needed as soon as one component is set; the other variable then stays
        // null, as with uId 3 and vId -1. A window whose arrays cannot be set up is left out of
        // the pass.
        if (!w->initDataArrays(w->maxDataCount(), stationCount, carriesErrors(x), carriesErrors(y), carriesErrors(z),
                               uId >= 0 || vId >= 0))
            continue;
        loads.push_back({w, w->sampleFilter, x, y, z, uId >= 0 ? collection->dataVar(uId) : nullptr,
                         vId >= 0 ? collection->dataVar(vId) : nullptr, 0});
    }
    if (loads.empty())
        return;

    RStation station(collection, workStationCapacity);
    for (int i = 0; i < stationCount; ++i) {
        station.readData(stations.at(i));
        // Taken before any window's filter is set, so all windows are given the same count for a
        // station.
        const int sampleCount = station.sampleCount();
        for (Loading& load : loads) {
            // Switching the filter drops only the converted values, not the read station.
            station.setSampleFilter(load.filter);
            load.window->loadStation(&station, sampleCount, i, i, load.pointCount, load.x, load.y, load.z, load.u,
                                     load.v);
        }
    }
    for (Loading& load : loads)
        load.window->finishLoadData(load.pointCount, stationCount);
}

// Gives each data window the part of its area that nothing in front hides. The map lies before all
// data windows, and a later data window before an earlier one, which matches the painting order in
// paintToCanvas.
void RView::setWindowClipRegions()
{
    QWidget* widget = canvasWidget ? canvasWidget->widget() : nullptr;
    const int width = widget ? widget->width() : (cnvsWin ? cnvsWin->effCanvasWidth : 0);
    const int height = widget ? widget->height() : (cnvsWin ? cnvsWin->effCanvasHeight : 0);
    const auto clipRegionOf = [width, height](RWindow* w) {
        // Needed only if the window is laid out for another canvas size; it lives until the lambda
        // returns, and so covers the clipPixelPath call.
        std::unique_ptr<RWindowRedirector> redirect;
        if (w->effCanvasWidth != width || w->effCanvasHeight != height)
            redirect = std::make_unique<RWindowRedirector>(w, width, height, -1, false);
        return QRegion(w->clipPixelPath(), Qt::OddEvenFill);
    };
    // From the front backwards, so that each window loses what lies in front of it.
    QRegion covered;
    if (mapWin && !mapWin->pieces.isEmpty())
        covered = clipRegionOf(mapWin);
    for (int i = dataWins.size() - 1; i >= 0; --i) {
        RDataWindow* w = dataWins.at(i);
        // A window that draws nothing must not hide those behind it, so it adds nothing to
        // covered.
        if (w->pieces.isEmpty()) {
            w->clipRegion = QRegion();
            continue;
        }
        const QRegion own = clipRegionOf(w);
        w->clipRegion = own.subtracted(covered);
        covered += own;
    }
}

// Paints from back to front: one set of canvas objects, data windows in list order, map,
// gazetteer, then the other canvas objects. Without a canvas the painting is skipped, but the
// actions are still updated and the signal is still emitted.
void RView::paintToCanvas(int id)
{
    if (canvasWidget) {
        QPixmap* pixmap = canvasWidget->capturePixmap();
        // Only a paint of the whole canvas starts from an empty one; other ids paint over what is
        // there.
        if (id == -1)
            canvasWidget->erase();
        QPainter* painter = canvasWidget->painter();
        if (id == -1 && cnvsWin)
            cnvsWin->paintGObjects(painter, false, pixmap, cnvsWin);
        for (int k : dataWinIdList(id))
            dataWins.at(k - 1)->paintDW(painter, pixmap);
        if (id <= 0 && mapWin) {
            mapWin->paintMW(painter, pixmap);
            mapWin->paintGazetteer(painter, pixmap);
        }
        if (id == -1 && cnvsWin)
            cnvsWin->paintGObjects(painter, true, pixmap, cnvsWin);
        canvasWidget->endPainting();
        canvasWidget->refresh();
        canvasWidget->locateMouse();
    }
    // The commands of a window are offered once it is drawn: after an undo or a new layout the
    // current window may have been drawn only now.
    if (mainWindow)
        mainWindow->enableActionStatusChanged(int(AppStatus::ID(*AppStatus::instance())));
    emit paintToCanvasFinished(this);
}

// Drops what the windows hold without painting, so the next capture has to render them again.
void RView::erase()
{
    if (cnvsWin)
        cnvsWin->eraseGObjects();
    if (mapWin) {
        mapWin->erase();
        mapWin->eraseGObjects();
    }
    for (RDataWindow* w : qAsConst(dataWins)) {
        w->erase();
        w->eraseGObjects();
    }
}

void RView::dwErase(RDataWindow::WindowScope scope)
{
    for (RDataWindow* w : qAsConst(dataWins)) {
        if (scope == RDataWindow::AnyScope || w->scope == scope)
            w->erase();
    }
}

// Only marks the work; it is done when the windows are next prepared. With missINT32 as the
// identifier's id, every window in the scope is marked, otherwise only those that have the
// variable on an axis.
void RView::dwRequest(RDataWindow::WindowAction action, RDataWindow::WindowScope scope,
                      const RVarIdentifier& identifier)
{
    for (RDataWindow* w : qAsConst(dataWins)) {
        if (scope != RDataWindow::AnyScope && w->scope != scope)
            continue;
        if (identifier.id == QEL::missINT32 || w->axisID(identifier) != -1)
            w->setToDo(action);
    }
}

// What was rendered for the old size is dropped, and station selection and data loading are marked
// to run again. Nothing is painted here; that takes a later full paint.
void RView::onCanvasSizeChanged(int newWidth, int newHeight)
{
    if (cnvsWin) {
        cnvsWin->setCanvas(newWidth, newHeight, false);
        cnvsWin->eraseGObjects();
    }
    if (mapWin) {
        mapWin->setCanvas(newWidth, newHeight, false);
        mapWin->erase();
        mapWin->eraseGObjects();
        mapWin->setToDo(RMapWindow::SelectStations);
    }
    for (RDataWindow* w : qAsConst(dataWins)) {
        w->setCanvas(newWidth, newHeight, false);
        w->erase();
        w->eraseGObjects();
        w->setToDo(RDataWindow::LoadData);
    }
}

// A null painter skips the clearing, but the map's area of the canvas is still refreshed.
void RView::clearGazetteer(QPainter* painter)
{
    if (painter && gazetteer && gazetteer->objType == otGazetteer)
        static_cast<RGazetteer*>(gazetteer)->clear(painter);
    if (mapWin && canvasWidget)
        canvasWidget->refresh(mapWin->RWindow::boundingRect);
}

void RView::deleteGazetteer(QPainter* painter)
{
    clearGazetteer(painter);
    delete gazetteer;
    // capture and clearGazetteer test this pointer, so it must not outlive the object.
    gazetteer = nullptr;
}

// The smallest rectangle around all parts that the id covers, or a null one if none has an extent.
// Parts 20 wide at x 10 and 10 wide at x 40 give a width of 40 from x 10.
QRect RView::boundingRect(int id) const
{
    QRect united;
    const auto add = [&united](const QRect& r) {
        if (!r.isNull())
            united = united.isNull() ? r : united.united(r);
    };
    if (id <= 0 && mapWin)
        add(mapWin->RWindow::boundingRect);
    if (id == -1 && cnvsWin)
        add(cnvsWin->gObjectsBoundingRect());
    for (int k : dataWinIdList(id))
        add(dataWins.at(k - 1)->RWindow::boundingRect);
    return united;
}
