/*
 * Holds one view of a collection: its canvas window, map, data windows, derived and isosurface
 * variables, station filter and undo history. A window's id ties the methods together: -1 is the
 * canvas, 0 the map, and 1 to n the position in dataWins plus one, so inserting, moving or
 * deleting a data window renumbers others. The view owns its derived-variable set but lends it to
 * the collection, which has one such set at a time; the set must be lent before a document is
 * loaded and taken back before it is deleted. Edits end in addUndoStep(), which records in the
 * history and marks the view modified, while undo() and redo() read a whole document back through
 * RViewDoc.
 */
#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RIsoVariable.h"
#include "dialogs/views/DlgMapProperties.h"
#include "dialogs/views/DlgWinProperties.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/System.h"
#include "views/RViewHistory.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// Bounding boxes of a group agree to this many cm.
constexpr double groupTolerance = 0.01;
// The commands changeWindowOrder() accepts; it refuses other values.
constexpr int cmdStepForeground = 271;
constexpr int cmdStepBackground = 272;
constexpr int cmdToForeground = 273;
constexpr int cmdToBackground = 274;

bool isOverlay(const RDataWindow* w)
{
    return w->windowType == RDataWindow::OverlayWindow;
}

} // namespace

// Must run first in a constructor, since the later steps read collection, progress and
// canvasWidget. Both arguments may be null.
void RView::initMembers(RMainWindowServices* window, RCollection* coll)
{
    collection = coll;
    mainWindow = window;
    progress = mainWindow ? mainWindow->progressReporter() : nullptr;
    canvasWidget = mainWindow ? mainWindow->canvas() : nullptr;
    // Without a canvas a window of size 0 by 0 stands in, so that window(-1) still has something
    // to return in runs without a main window.
    cnvsWin = canvasWidget ? new RWindow(nullptr, static_cast<QPaintDevice*>(canvasWidget->displayPixmap()))
                           : new RWindow(nullptr, 0, 0);
    cnvsWin->drawn = true;
}

// The collection refers to the set without the view giving up ownership; the view deletes it
// itself.
void RView::lendDerivedVarSet()
{
    if (collection)
        collection->setDerivedVarSet(drvdVarSet);
}

void RView::takeBackDerivedVarSet()
{
    // The collection must not keep a set that goes; the collection manager lends the next one.
    if (collection && collection->derivedVarSet() == drvdVarSet)
        collection->setDerivedVarSet(nullptr);
}

// The set is made and lent before loading, so that the collection already has this view's set
// while the document is read.
RView::RView(RMainWindowServices* window, RCollection* coll, const QString& viewSpec) : QObject(nullptr)
{
    initMembers(window, coll);
    drvdVarSet = new RDrvdVarSet();
    lendDerivedVarSet();
    RViewDoc::loadView(this, viewSpec, true);
}

RView::RView(RCollection* coll, RMainWindowServices* window, const QString& documentText) : QObject(nullptr)
{
    initMembers(window, coll);
    drvdVarSet = new RDrvdVarSet();
    lendDerivedVarSet();
    RViewDoc::loadViewLiteral(this, documentText);
}

// Builds a view from another one's parts and then lets a template lay it out. Map, section,
// derived variables and station filter are copied, not shared, so either view can be deleted
// first. The other view must have a map window, as its geometry and symbols are read unchecked.
RView::RView(RView* other, RViewDoc::ViewTemplateID templateID) : QObject(nullptr)
{
    initMembers(other->mainWindow, other->collection);
    progress = other->progress;
    RMapWindow* otherMap = other->mapWin;
    geoMap = new RGeographicMap(otherMap->geographicMap());
    double xLength, xOffset, yLength, yOffset;
    otherMap->geometryBB(xLength, xOffset, yLength, yOffset);
    mapWin = new RMapWindow(this, collection, progress, geoMap, xLength, xOffset, yLength, yOffset,
                            static_cast<QPaintDevice*>(canvasWidget ? canvasWidget->displayPixmap() : nullptr));
    SymbolType type;
    int color;
    double size, smallSize;
    otherMap->symbolProperties(type, color, size, smallSize);
    mapWin->setSymbolProperties(type, color, size, smallSize);
    if (otherMap->section.defined)
        mapWin->section.inheritFrom(&otherMap->section, mapWin);
    drvdVarSet = new RDrvdVarSet(other->drvdVarSet);
    lendDerivedVarSet();
    dataVarShowList = other->dataVarShowList;
    // Needs the new map window and the new geographic map, because the set is given the address of
    // this map's valid stations and not of the other view's.
    isoVarSet = new RIsoVarSet(collection, &mapWin->validStations, geoMap);
    if (other->isoVarSet) {
        const int count = other->isoVarSet->size();
        // Starts behind the basic variables, which are not copied from the other set. With
        // basicCount() 3 and size() 5, the variables 3 and 4 are copied.
        for (int id = other->isoVarSet->basicCount(); id < count; ++id) {
            if (const RIsoVariable* var = other->isoVarSet->var(id))
                isoVarSet->appendVar(new RIsoVariable(isoVarSet, var), QEL::missINT32);
        }
    }
    if (other->stationFilter)
        stationFilter = new RStationFilter(*other->stationFilter);
    currentSample = other->currentSample;
    currentStation = other->currentStation;
    // The view gets a path in the collection's view folder, though nothing is written here;
    // without a collection it is the bare file name.
    filePath = (collection ? collection->viewsDir() : QString()) + RViewDoc::viewTemplateName(templateID)
        + QStringLiteral(".xview");
    // Comes last, as the template is applied to a view that already has its map, variables, filter
    // and current station.
    RViewDoc::loadTemplateView(this, templateID);
}

// The station filter dialog is closed before clear() deletes the filter. The derived-variable set
// is taken back before it is deleted, as the collection would otherwise keep a dangling pointer.
RView::~RView()
{
    closeStationFilterDialog();
    clear();
    takeBackDerivedVarSet();
    delete drvdVarSet;
    delete gazetteer;
    delete cnvsWin;
    delete history;
}

// Empties the view but leaves it usable: the canvas window, the history and the emptied
// derived-variable set stay, so a document can be loaded into it again.
void RView::clear()
{
    filePath.clear();
    modified = false;
    // The collection may have another view's set on loan at this moment. This view's set is lent
    // just while the section is cleared, and then the earlier one is put back.
    if (mapWin) {
        // The section's coordinate variable lives in this view's set.
        RDrvdVarSet* lent = collection ? collection->derivedVarSet() : nullptr;
        if (collection)
            collection->setDerivedVarSet(drvdVarSet);
        mapWin->section.clear();
        if (collection)
            collection->setDerivedVarSet(lent);
    }
    // Goes before the windows, because it was built on the map window's valid stations and the
    // geographic map, which deleteWindows() destroys.
    delete isoVarSet;
    isoVarSet = nullptr;
    delete stationFilter;
    stationFilter = nullptr;
    deleteWindows(-1);
    // Last, since the window axes and isosurface variables deleted above may refer to derived
    // variables.
    if (drvdVarSet)
        drvdVarSet->clear(false);
}

// An id that matches nothing gives null when strict and the canvas window otherwise: with three
// data windows, id 4 gives the canvas. Id 0 gives the map pointer as it is, so it can be null in
// either mode.
RWindow* RView::window(int id, bool strict) const
{
    if (id == -1)
        return cnvsWin;
    if (id == 0)
        return mapWin;
    if (id >= 1 && id <= dataWins.size())
        return dataWins.at(id - 1);
    return strict ? nullptr : cnvsWin;
}

// The reverse of window(). An unknown or null window gives QEL::missINT32 rather than -1, because
// -1 is the canvas.
int RView::windowID(const RWindow* window) const
{
    if (!window)
        return QEL::missINT32;
    if (window == cnvsWin)
        return -1;
    if (mapWin && window == static_cast<const RWindow*>(mapWin))
        return 0;
    for (int i = 0; i < dataWins.size(); ++i) {
        if (window == static_cast<const RWindow*>(dataWins.at(i)))
            return i + 1;
    }
    return QEL::missINT32;
}

// Names an id without checking that such a window exists: 2 gives "Window 2" or "2".
QString RView::windowName(int id, bool longForm)
{
    if (id < 0)
        return longForm ? QStringLiteral("Canvas") : QStringLiteral("C");
    if (id == 0)
        return longForm ? QStringLiteral("Map") : QStringLiteral("M");
    return longForm ? QStringLiteral("Window %1").arg(id) : QString::number(id);
}

// The canvas counts as visible at all times, the map once it has pieces, and a data window once it
// is drawn; an id beyond the last window gives false.
bool RView::isWindowVisible(int id) const
{
    if (id < 0)
        return true;
    if (id == 0)
        return mapWin && !mapWin->pieces.isEmpty();
    return id <= dataWins.size() && dataWins.at(id - 1)->drawn;
}

int RView::dataWinCount(RDataWindow::WindowScope scope) const
{
    if (scope == RDataWindow::AnyScope)
        return dataWins.size();
    int n = 0;
    for (const RDataWindow* w : dataWins)
        n += w->scope == scope ? 1 : 0;
    return n;
}

// For -1 the ids of all data windows, otherwise the group of the id. The map's id 0 belongs to no
// group and gives an empty list.
QList<int> RView::dataWinIdList(int id) const
{
    QList<int> ids;
    if (id == -1) {
        for (int i = 1; i <= dataWins.size(); ++i)
            ids.append(i);
        return ids;
    }
    return groupOf(id);
}

// A group is a normal window with its overlay, the normal window first whichever of the two is
// asked for. If window 3 overlays window 1, both ids give {1, 3}. A window without a partner is a
// group of its own.
QList<int> RView::groupOf(int id) const
{
    if (id < 1 || id > dataWins.size())
        return {};
    if (isOverlay(dataWins.at(id - 1))) {
        const int parent = parentWinID(id);
        return parent > 0 ? QList<int> {parent, id} : QList<int> {id};
    }
    const int overlay = overlayWinID(id);
    return overlay > 0 ? QList<int> {id, overlay} : QList<int> {id};
}

// No link between overlay and parent is stored: the parent is the first normal window whose
// bounding box agrees within groupTolerance. Moving or resizing one of the pair alone therefore
// breaks up the group. -1 means no parent.
int RView::parentWinID(int id) const
{
    if (id < 1 || id > dataWins.size())
        return -1;
    const RDataWindow* w = dataWins.at(id - 1);
    for (int i = 0; i < dataWins.size(); ++i) {
        const RDataWindow* candidate = dataWins.at(i);
        if (i != id - 1 && !isOverlay(candidate) && candidate->sameGeometryBB(w, groupTolerance))
            return i + 1;
    }
    return -1;
}

// Asks parentWinID() back for each overlay. If windows 1 and 2 have equal geometry and 3 overlays
// them, the parent of 3 is 1, so this gives 3 for id 1 and -1 for id 2.
int RView::overlayWinID(int id) const
{
    if (id < 1 || id > dataWins.size())
        return -1;
    // Only the overlay's own parent claims it: two normal windows of equal geometry would both
    // match it by geometry alone.
    for (int i = 0; i < dataWins.size(); ++i) {
        if (i != id - 1 && isOverlay(dataWins.at(i)) && parentWinID(i + 1) == id)
            return i + 1;
    }
    return -1;
}

int RView::isoVarCount() const
{
    return isoVarSet ? isoVarSet->size() : 0;
}

int RView::validStatCount() const
{
    return mapWin ? mapWin->validStations.size() : 0;
}

void RView::setModified(bool value)
{
    modified = value;
    if (mainWindow)
        mainWindow->updateCurrentViewControls(this);
}

// Takes ownership of the window and deletes the previous one. Passing the present window again is
// allowed and deletes nothing, which also holds for the setters below.
void RView::setCnvsWin(RWindow* window)
{
    if (window != cnvsWin) {
        delete cnvsWin;
        cnvsWin = window;
    }
    if (cnvsWin)
        cnvsWin->drawn = true;
}

void RView::setMapWin(RMapWindow* mapWindow)
{
    if (mapWindow == mapWin)
        return;
    delete mapWin;
    mapWin = mapWindow;
}

void RView::setIsoVarSet(RIsoVarSet* set)
{
    if (set == isoVarSet)
        return;
    delete isoVarSet;
    isoVarSet = set;
}

void RView::setStationFilter(RStationFilter* filter)
{
    if (filter == stationFilter)
        return;
    delete stationFilter;
    stationFilter = filter;
}

// The view owns the new window through dataWins. It is placed at the end, so its id is the new
// dataWins.size().
RDataWindow* RView::appendDataWindow(RGeographicMap* map, RDataWindow::WindowScope scope, double xLength,
                                     double xOffset, double yLength, double yOffset, int xVarId, bool xReversed,
                                     int yVarId, bool yReversed, int zVarId, bool zReversed)
{
    auto* w = new RDataWindow(this, collection, progress,
                              static_cast<QPaintDevice*>(canvasWidget ? canvasWidget->displayPixmap() : nullptr),
                              scope, xLength, xOffset, yLength, yOffset, xVarId, xReversed, yVarId, yReversed,
                              zVarId, zReversed);
    if (map)
        w->setGeographicMap(map);
    dataWins.append(w);
    return w;
}

// Takes ownership. An id of an existing data window replaces that window, and any other id
// appends: with three windows, id 7 appends and returns 4. Callers must go on with the returned
// id.
int RView::setDataWin(RDataWindow* dataWindow, int id)
{
    if (id >= 1 && id <= dataWins.size()) {
        if (dataWins.at(id - 1) != dataWindow) {
            delete dataWins.at(id - 1);
            dataWins[id - 1] = dataWindow;
        }
        return id;
    }
    dataWins.append(dataWindow);
    return dataWins.size();
}

// A data window's id gives 1 when deleted and 0 when there is none, and lowers the ids of the
// windows behind it by one. Id 0 deletes the map with its gazetteer and geographic map. A negative
// id deletes all of these but keeps the canvas window, and returns the data windows plus one for
// the map: 4 for three.
int RView::deleteWindows(int id)
{
    const auto deleteMap = [this]() {
        delete gazetteer;
        gazetteer = nullptr;
        delete mapWin;
        mapWin = nullptr;
        // After the map window, which draws with it.
        delete geoMap;
        geoMap = nullptr;
    };
    if (id >= 1) {
        if (id > dataWins.size())
            return false;
        delete dataWins.takeAt(id - 1);
        return true;
    }
    if (id == 0) {
        deleteMap();
        return true;
    }
    if (cnvsWin)
        cnvsWin->deleteGObjects(-1);
    const int count = deleteDataWindows();
    deleteMap();
    return count + 1;
}

// Each window leaves the list before it is destroyed, so the list never holds a pointer to a
// window that is being deleted.
int RView::deleteDataWindows()
{
    const int count = dataWins.size();
    while (!dataWins.isEmpty())
        delete dataWins.takeLast();
    return count;
}

// Moves a window together with its overlay or parent through dataWins, whose end is the
// foreground. With windows A, B, O (overlay of B) and C, stepping A forward takes it out, finds B
// at position 0, passes B's whole group and inserts at 2, giving B, O, A, C. Returns true only
// when the order changed, so the foremost window sent to the foreground gives false.
bool RView::changeWindowOrder(int id, int command)
{
    if (command != cmdToForeground && command != cmdToBackground && command != cmdStepForeground
        && command != cmdStepBackground)
        return false;
    const QList<int> group = dataWinIdList(id);
    if (group.isEmpty() || id < 1)
        return false;
    // Kept to find the windows' old positions while the list is changing, and to tell at the end
    // whether anything moved.
    const QList<RDataWindow*> before = dataWins;
    // The groups of the other windows, taken before anything moves.
    QList<QList<RDataWindow*>> groupOfWindow;
    for (int i = 1; i <= dataWins.size(); ++i) {
        QList<RDataWindow*> members;
        for (int k : dataWinIdList(i))
            members << dataWins.at(k - 1);
        groupOfWindow << members;
    }
    const int first = group.first() - 1;
    QList<RDataWindow*> block;
    // From the last member on, so that the positions of the others stay valid.
    for (int k = group.size() - 1; k >= 0; --k)
        block.prepend(dataWins.takeAt(group.at(k) - 1));
    // Where the block's first window stood among the others.
    int at = 0;
    // Counts the windows that stood ahead of the block and are not part of it, which is the insert
    // position if the block stays where it was.
    for (int i = 0; i < first; ++i)
        at += block.contains(before.at(i)) ? 0 : 1;
    // One step passes the whole neighbouring group, so that groups stay together.
    auto groupIndexes = [&](RDataWindow* neighbour) {
        QList<int> indexes;
        for (RDataWindow* member : groupOfWindow.at(before.indexOf(neighbour)))
            indexes << dataWins.indexOf(member);
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    };
    // The position refers to the list without the block, so size() means behind all the others. A
    // step at either end leaves the position unchanged.
    if (command == cmdToForeground) {
        at = dataWins.size();
    } else if (command == cmdToBackground) {
        at = 0;
    } else if (command == cmdStepForeground) {
        if (at < dataWins.size())
            at = groupIndexes(dataWins.at(at)).last() + 1;
    } else if (at > 0) {
        at = groupIndexes(dataWins.at(at - 1)).first();
    }
    // The block is inserted in its own order, which keeps its members next to each other.
    for (int k = 0; k < block.size(); ++k)
        dataWins.insert(at + k, block.at(k));
    return dataWins != before;
}

QList<int> RView::defaultDataVarShowList() const
{
    return collection ? collection->dataVarIdList(true, true) : QList<int>();
}

void RView::setDefaultDataVarShowList()
{
    dataVarShowList = defaultDataVarShowList();
}

// Brings the list in line with the collection's variables and keeps the order of those that stay.
// With {5, 9, 2} shown and {2, 5, 7} known, 9 goes and 7 is appended, giving {5, 2, 7} and the
// result 2. Zero means nothing changed.
int RView::dataVarShowListCheck()
{
    const QList<int> known = defaultDataVarShowList();
    int changes = 0;
    // Runs backwards, so that removing an entry does not shift the ones still to be checked.
    for (int i = dataVarShowList.size() - 1; i >= 0; --i) {
        if (!known.contains(dataVarShowList.at(i))) {
            dataVarShowList.removeAt(i);
            ++changes;
        }
    }
    for (int id : known) {
        if (!dataVarShowList.contains(id)) {
            dataVarShowList.append(id);
            ++changes;
        }
    }
    return changes;
}

// Moves the view to another collection, which must not be null. The new derived-variable set is
// lent to it and filled first, because isosurface variables and data windows are switched over
// afterwards and may refer to derived variables.
bool RView::changeCollectionTo(RCollection* other)
{
    auto* set = new RDrvdVarSet();
    other->setDerivedVarSet(set);
    if (RDrvdVarSet* current = collection ? collection->derivedVarSet() : nullptr) {
        // Under their own ids: inputs of other derived variables and window axes refer to them,
        // and the new set is empty, so every id is free.
        for (int id : current->varIdList())
            other->appendDerivedVar(new RDrvdVariable(*current->var(id), other), id);
    }
    if (isoVarSet)
        isoVarSet->changeCollectionTo(other);
    for (RDataWindow* w : qAsConst(dataWins))
        w->changeCollectionTo(other);

    const QELCollectionInventory* from = collection ? collection->collectionInventory() : nullptr;
    const QELCollectionInventory* to = other->collectionInventory();
    // When the old collection has a single cruise that the new one also contains, the filter is
    // narrowed to that cruise, so that the view does not pick up stations of the other cruises.
    // The filter's other names and ids are read and written back unchanged.
    if (stationFilter && from && to && from->cruiseCount() == 1) {
        const QString cruise = from->cruiseNames().value(0);
        if (to->cruiseNames().contains(cruise, Qt::CaseSensitive)) {
            QStringList cruises;
            QString type, first, last;
            int firstId = 0, lastId = 0;
            stationFilter->names(cruises, type, first, last, firstId, lastId);
            stationFilter->setNames(QStringList {cruise}, type, first, last, firstId, lastId);
        }
    }

    // Must come before the collection pointer changes, since it detaches the old set from the
    // collection the view still points to.
    takeBackDerivedVarSet();
    collection = other;
    drvdVarSet->clear(false);
    delete drvdVarSet;
    drvdVarSet = set;
    dataVarShowList = other->dataVarIdList(true, true);
    return true;
}

// Edits a data window, or the map for id 0, in a modal dialog and returns whether it was accepted.
// The canvas is refused here, as are ids beyond the last window.
bool RView::setWinProperties(int id)
{
    if (id < 0 || id > dataWins.size())
        return false;
    if (canvasWidget) {
        // The current-station highlight is off while the dialog is open and is switched on again
        // below, whether or not the dialog was accepted.
        canvasWidget->highlightCurrent = false;
        canvasWidget->refresh();
    }
    bool accepted = false;
    {
        RConfig settings(collection ? collection->settingsFilePath() : QString(), nullptr, QStringLiteral("Recent"));
        if (id >= 1) {
            int page = settings.getIntEntry(QStringLiteral("WinProperties_Page"), 0);
            {
                // The dialog hands the page shown last over when it goes.
                DlgWinProperties dialog(mainWindow, collection, &dataWins, id - 1, &page);
                accepted = dialog.exec() == QDialog::Accepted;
            }
            // Stored after a cancelled dialog too, so the next one opens on the same page. It has
            // to follow the inner block, because the page is set only when the dialog is
            // destroyed.
            settings.setEntry(QStringLiteral("WinProperties_Page"), page);
            if (accepted) {
                dataWins.at(id - 1)->erase();
                addUndoStep(QStringLiteral("Edit Window %1 Properties").arg(id));
                if (mainWindow)
                    mainWindow->enableActionScopeChanged(id);
            }
        } else if (mapWin) {
            int page = settings.getIntEntry(QStringLiteral("MapProperties_Page"), 0);
            bool changed = false;
            {
                DlgMapProperties dialog(mainWindow, mapWin, stationFilter, &changed, &page);
                accepted = dialog.exec() == QDialog::Accepted;
            }
            settings.setEntry(QStringLiteral("MapProperties_Page"), page);
            if (accepted) {
                if (gazetteer)
                    gazetteer->erase();
                // The dialog also works on the station filter, so the map has to select its
                // stations again.
                mapWin->setToDo(RMapWindow::SelectStations);
                addUndoStep(QStringLiteral("Edit Map Properties"));
            }
        }
    }
    if (canvasWidget) {
        canvasWidget->highlightCurrent = true;
        canvasWidget->refresh();
    }
    return accepted;
}

// Steps are refused during layout mode, so the whole change is recorded here as one step. It must
// be called after the application status has left that mode, or nothing is recorded.
void RView::finishLayoutChange(bool record)
{
    if (record)
        addUndoStep(QStringLiteral("Change Window Layout"));
}

QDomDocument RView::toDomDocument()
{
    return RViewDoc::toDomDocument(this);
}

void RView::resetHistory(bool stepsLost)
{
    auto* fresh = new RViewHistory(RViewHistory::SnapshotCallback(this, &RView::toDomDocument), stepsLost);
    if (mainWindow)
        fresh->setMenuSetupCb(RViewHistory::MenuSetupCallback(mainWindow, &RMainWindowServices::setupUndoRedoMenus));
    delete history;
    history = fresh;
}

// To be called after the edit, as the history takes its snapshots from the view's present state.
// In layout mode it returns false and does not mark the view modified. Without a history the view
// is still marked.
bool RView::addUndoStep(const QString& memo)
{
    if (*AppStatus::instance() == AppStatus::ID(AppStatus::LayoutMode))
        return false;
    if (history)
        history->addUndoStep(memo);
    setModified(true);
    return true;
}

void RView::undo(int n)
{
    if (history)
        history->undo(n);
    applyHistoryViewSnapshot();
    // Set after the snapshot is read, because reading clears the modified flag. The history
    // decides, so undoing can lead back to an unmodified view.
    setModified(history && history->isModified());
}

void RView::redo(int n)
{
    if (history)
        history->redo(n);
    applyHistoryViewSnapshot();
    setModified(true);
}

// Restores the view from the history's current snapshot, which undo() or redo() has chosen just
// before.
void RView::applyHistoryViewSnapshot()
{
    if (!history)
        return;
    // Reading a whole document clears the view, file path included.
    const QString path = filePath;
    RViewDoc::fromDomDocument(this, history->getViewSnapshot(), false);
    filePath = path;
}

QStringList RView::undoMemos() const
{
    return history ? RViewHistory::memosFrom(history->undoList()) : QStringList();
}

// The path is changed for the caller too: another extension is replaced by ".xview", while
// ".XVIEW" is accepted as it is. When writing fails, file path, history and modified flag stay as
// they were, though path may already carry the new extension.
bool RView::saveView(QString& path, bool remember, QString* failure)
{
    if (!path.endsWith(QLatin1String(".xview"), Qt::CaseInsensitive)) {
        QString dir, base, ext;
        decomposePathEx(path, dir, base, ext);
        path = dir + base + QStringLiteral(".xview");
    }
    if (!RViewDoc::writeView(this, path, failure))
        return false;
    if (remember && collection)
        collection->rememberViewFile(path);
    // Only after a successful write: the undo steps from before the save are dropped here.
    resetHistory(false);
    filePath = path;
    setModified(false);
    return true;
}

namespace {

// Paths go into annotations with forward slashes only.
QString slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

// Replaces the annotation functions in the text by their values, ignoring case. "=date()T=time()"
// becomes, for example, "2020-01-31T12:00:00": the date is inserted, the search goes on at
// position 7, the "T" is copied and the time follows.
QString RView::evaluateString(const QString& text) const
{
    // In the order they are searched; no name is the beginning of another.
    static const char* const functions[] = {"=cfg_file()", "=collection()", "=collectionName()",
                                            "=collectionStationCount()", "=date()", "=sec_file()",
                                            "=section()", "=time()", "=user()", "=validStationCount()",
                                            "=view()", "=viewName()"};
    if (!text.contains(QLatin1Char('=')))
        return text;
    // One instant for the whole text, so that "=date()T=time()" is one date-time.
    RMainWindowServices* clock = mainWindow ? mainWindow : RMainWindowServices::installed();
    const QDateTime now = clock ? clock->currentDateTime() : QDateTime::currentDateTime();
    // The index is the position in the functions table, so the cases must be renumbered when a
    // name is inserted there. Functions about a missing collection, map or section give an empty
    // text, and the counts give 0.
    const auto value = [&](int index) -> QString {
        switch (index) {
        case 0:
        case 10:
            return slashed(filePath);
        case 1:
            return collection ? slashed(collection->filePath()) : QString();
        case 2:
            return collection ? slashed(collection->name()) : QString();
        case 3:
            return QString::number(collection ? collection->stationCount() : 0);
        case 4:
            return now.date().toString(QStringLiteral("yyyy-MM-dd"));
        case 5:
        case 6:
            // A map without a section has no section file.
            return mapWin && mapWin->section.defined ? slashed(mapWin->section.filePath()) : QString();
        case 7:
            return now.time().toString(QStringLiteral("HH:mm:ss"));
        case 8:
            return userName() + QLatin1Char('@') + hostName();
        case 9:
            return QString::number(validStatCount());
        case 11:
            // Only the last extension is dropped: "leg.v2.xview" gives "leg.v2".
            return slashed(QFileInfo(slashed(filePath)).completeBaseName());
        }
        return QString();
    };
    // Left to right, and inserted values are not searched again: a value holding a function name
    // cannot expand without end.
    QString result;
    int from = 0;
    int pos = 0;
    while ((pos = text.indexOf(QLatin1Char('='), pos)) >= 0) {
        int found = -1;
        for (int i = 0; i < int(sizeof functions / sizeof *functions) && found < 0; ++i) {
            const QLatin1String name(functions[i]);
            if (text.midRef(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        // An equals sign that starts no known function stays in the text. Since from is not moved,
        // it is copied with the next stretch, so "x=5" comes out unchanged.
        if (found < 0) {
            ++pos;
            continue;
        }
        result += text.midRef(from, pos - from);
        result += value(found);
        pos += int(qstrlen(functions[found]));
        from = pos;
    }
    // Copies what follows the last function, or the whole text when none was found.
    result += text.midRef(from);
    return result;
}

QString RView::fileName() const
{
    return QFileInfo(filePath).completeBaseName();
}

// The extension with its dot, or an empty text without one, so that fileName() + fileExtension()
// gives the file's name without its folder.
QString RView::fileExtension() const
{
    const QString suffix = QFileInfo(filePath).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}
