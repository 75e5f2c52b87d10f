// Which commands may be chosen: the rules over one snapshot of the window's state, the snapshot
// read from the collection manager, the view and the canvas, and the states applied to the actions.

#include "app/RMainWindowEnabling.h"

#include "app/RCanvas.h"
#include "app/RMainWindow.h"
#include "app/RMenu.h"
#include "collection/PCruiseInfo.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RGObject.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QTabBar>

#include <algorithm>
#include <initializer_list>

namespace ActionEnabling {

States::States()
{
    enabledIds.fill(-1);
    visibleIds.fill(-1);
}

void States::enable(int id, bool on)
{
    if (id >= 0 && id < Commands::slotCount)
        enabledIds[id] = on ? 1 : 0;
}

void States::show(int id, bool on)
{
    if (id >= 0 && id < Commands::slotCount)
        visibleIds[id] = on ? 1 : 0;
}

void States::setText(int id, const QString& text)
{
    for (Text& t : texts)
        if (t.id == id) {
            t.text = text;
            return;
        }
    texts.append({id, text});
}

void States::setStatusTip(int id, const QString& tip)
{
    for (Text& t : tips)
        if (t.id == id) {
            t.text = tip;
            return;
        }
    tips.append({id, tip});
}

int States::enabled(int id) const
{
    return id >= 0 && id < Commands::slotCount ? enabledIds[id] : -1;
}

int States::visible(int id) const
{
    return id >= 0 && id < Commands::slotCount ? visibleIds[id] : -1;
}

const QString* States::text(int id) const
{
    for (const Text& t : texts)
        if (t.id == id)
            return &t.text;
    return nullptr;
}

const QString* States::statusTip(int id) const
{
    for (const Text& t : tips)
        if (t.id == id)
            return &t.text;
    return nullptr;
}

namespace {

constexpr int ready = AppStatus::Ready;
constexpr int layout = AppStatus::LayoutMode;
constexpr int busyFlags = AppStatus::Zooming | AppStatus::Working | AppStatus::Inspecting | AppStatus::PickingPoints
    | AppStatus::Printing;

void enableAll(States& s, std::initializer_list<int> ids, bool on)
{
    for (int id : ids)
        s.enable(id, on);
}

bool isText(int valueType)
{
    return valueType == QELVariable::TEXT || valueType == QELVariable::INDEXED_TEXT;
}

bool ownFormat(int format)
{
    return format == QELGENERIC || format == QELCF5 || format == QELCF6;
}

// The data window's Y axis holds the pressure or the depth key variable.
bool verticalKeyVarOnY(const Terms& t)
{
    return t.dwYVar >= 0 && (t.dwYVar == t.pressureVar || t.dwYVar == t.depthVar);
}

bool griddedPlotMode(int mode)
{
    return mode == RDataWindow::WeightedAverageMode || mode == RDataWindow::DivaMode;
}

const QString ellipsis(QChar(0x2026));

// The texts of 5 and 419 and the state of 11 for the current window.
void windowTexts(const Terms& t, bool canRedraw, bool visible, States& s)
{
    QString what;
    QString redraw;
    if (t.window > 0) {
        what = QStringLiteral("Plot");
        redraw = QStringLiteral("Redraw the current plot.");
        s.enable(11, canRedraw && visible && t.windowGeographic);
    } else if (t.window == 0) {
        what = QStringLiteral("Map");
        redraw = QStringLiteral("Redraw the map.");
        s.enable(11, canRedraw && visible);
    } else {
        what = QStringLiteral("Canvas");
        redraw = QStringLiteral("Redraw the canvas.");
    }
    s.setText(5, QStringLiteral("Save %1 As").arg(what) + ellipsis);
    s.setStatusTip(5, QStringLiteral("Save the %1 in a PNG, GIF, JPG, TIFF or PostScript file.").arg(what.toLower()));
    s.setStatusTip(419, redraw);
}

// The commands that need a window with data and a ready collection.
void windowDataRules(const Terms& t, States& s)
{
    static const int group[] = {414, 382, 182, 386, 296, 297, 400, 406, 391, 384, 183, 181, 394, 162};
    const QString notAvailable = QStringLiteral("Not available.");
    if (!(t.status & ready) || !t.open) {
        for (int id : group)
            s.enable(id, false);
        s.setStatusTip(391, notAvailable);
        return;
    }
    const bool dw = t.dataWindow;
    const bool dwData = dw && t.dwPointCount > 0;
    const bool sectionX = dw && t.dwXVar == sectionCoordinateId;
    s.enable(182, t.sectionImplemented);
    s.enable(386, dwData && t.dwGridding && t.dwDrawsContours && t.dwContourLevels > 0);
    s.enable(296, t.sectionImplemented && t.sectionBathymetryPoints >= 1 && (!dw || (sectionX && verticalKeyVarOnY(t))));
    s.enable(297, t.sectionImplemented && sectionX);
    s.enable(400, dw && t.dwScope != RDataWindow::SURFACE);
    s.enable(406, dw && t.dwIsopycnals);
    const bool estimation = dwData && t.dwScope != RDataWindow::SURFACE && t.dwXExists && t.dwYExists
        && (t.dwXPrimary || t.dwYPrimary);
    s.enable(391, estimation);
    if (estimation) {
        const QString& other = t.dwXPrimary ? t.dwYLabel : t.dwXLabel;
        s.setStatusTip(391, QStringLiteral("Estimates ") + other + QStringLiteral(" values at user-specified ")
                                + t.primaryLabel + QStringLiteral(" values, using piece-wise linear least squares."));
    } else {
        s.setStatusTip(391, notAvailable);
    }
    s.enable(384, dwData && griddedPlotMode(t.dwPlotMode));
    s.enable(183, (t.pressureVar >= 0 || t.depthVar >= 0) && t.validCount > 0);
    s.enable(181, t.depthVar >= 0 && t.validCount > 0);
    s.enable(414, t.window == 0 || dwData);
    s.enable(382, dwData);
    s.enable(394, dwData && griddedPlotMode(t.dwPlotMode)
                      && (t.dwScope == RDataWindow::SCATTER || t.dwScope == RDataWindow::SECTION));
    s.enable(162, dwData && sectionX && verticalKeyVarOnY(t));
    if (t.tabCount >= 0)
        s.enable(501, t.tabCount > 1);
}

} // namespace

void statusRules(const Terms& t, States& s)
{
    const int S = t.status;
    const bool isReady = S & ready;
    const bool isLayout = S & layout;
    const bool busy = S & busyFlags;
    const bool open = t.open;
    const bool own = open && ownFormat(t.format);
    const bool rw = open && t.readWrite;
    const bool sole = rw && t.userCount == 1;
    const bool readyOpen = isReady && open;
    const int w = t.window;
    const bool visible = t.view && t.windowVisible;
    const bool win = t.windowExists;
    const bool dw = t.dataWindow;
    const bool hasStations = open && t.stationCount > 0;

    s.enable(367, S & (AppStatus::Zooming | layout | AppStatus::Working | AppStatus::Inspecting
                       | AppStatus::PickingPoints));
    s.enable(366, isLayout);
    enableAll(s, {1, 2, 8, 417, 418, 410, 186, 4, 352}, !busy && !isLayout);
    const bool edit = !isLayout && sole && !busy;
    enableAll(s, {389, 392, 397}, edit);
    s.enable(393, edit && t.workSampleCount > 1);
    enableAll(s, {430, 431, 372}, edit && t.format == QELCF6);
    for (int id = 79; id <= 99; ++id)
        s.enable(id, open && !busy);
    s.enable(3, readyOpen);
    enableAll(s, {21, 40}, readyOpen && own);
    s.enable(270, readyOpen && win && visible && t.windowObjectCount > 0);
    enableAll(s, {241, 242, 247, 243, 244, 245, 246, 251}, readyOpen);
    enableAll(s, {252, 253}, readyOpen && win && t.windowGeographic);
    enableAll(s, {371, 51, 52, 53, 54, 55, 57, 58, 62, 59, 401, 402}, readyOpen);
    for (int id : {35, 34, 25, 38}) {
        s.show(id, t.format == QELCF6);
        s.enable(id, isReady && sole);
    }
    s.show(39, t.format == QELGENERIC || t.format == QELCF5);
    s.enable(39, isReady && sole);
    s.show(36, t.format == NETCDF && readyOpen);
    s.show(37, t.format == NETCDF && readyOpen && t.remote);
    enableAll(s, {33, 30}, readyOpen);
    s.enable(249, w >= 0 && readyOpen && visible);
    s.enable(5, readyOpen && visible);
    enableAll(s, {370, 188, 189}, readyOpen && own);
    s.enable(32, readyOpen && t.logFileExists);
    enableAll(s, {31, 41}, readyOpen && t.stationCount > 0);
    s.enable(63, t.sessionLogExists);
    const bool canRedraw = w > -2 && open && isReady;
    s.enable(419, canRedraw);
    s.enable(337, w != 0 && canRedraw && visible);
    s.enable(338, w > 0 && canRedraw && visible);
    s.enable(341, canRedraw && w == -1 && t.dataWindowCount > 0);
    enableAll(s, {64, 65}, (w > 0 && visible) || (w == -1 && t.dataWindowCount > 0));
    windowTexts(t, canRedraw, visible, s);
    enableAll(s, {22, 23}, isReady && sole);
    s.enable(61, (t.format == QELCF5 || t.format == QELCF6) && isReady && sole);
    s.enable(56, isReady && ((own && sole) || (t.format == NETCDF && open)));
    enableAll(s, {330, 331}, w > 0 && open && (isReady || isLayout));

    const bool importable = S == AppStatus::NoCollection || (isReady && sole);
    const bool generalField = t.dataField == 0 || t.dataField == 1;
    enableAll(s, {129, 125, 127, 128}, importable);
    enableAll(s, {130, 131, 132, 123, 121, 124, 126, 133, 134},
              !open ? importable : isReady && sole && generalField && (t.dataType == 0 || t.dataType == 1));
    s.enable(122, !open ? importable : isReady && sole && generalField && (t.dataType == 0 || t.dataType == 3));

    const bool exportable = t.validCount > 0 && isReady;
    enableAll(s, {165, 151, 152, 153, 154, 156, 157, 158, 160, 161, 155, 180, 187, 190}, exportable);
    s.enable(166, exportable && t.format == QELCF6);
    enableAll(s, {159, 167, 168}, exportable && t.vocabularyCoded);
    enableAll(s, {292, 293}, exportable && !t.remote);
    enableAll(s, {24, 29, 27, 28}, exportable && sole);
    enableAll(s, {381, 336, 358, 357}, w >= 0 && isReady && visible);
    enableAll(s, {294, 291, 295}, exportable && t.sectionDefined);
    s.enable(395, t.view && w == 0 && t.selectionPolygon);
    s.enable(396, w == 0);
    enableAll(s, {359, 356, 350, 349}, hasStations);
    s.show(346, hasStations && t.format == QELCF6);
    enableAll(s, {311, 312}, w >= 0 && open && t.lastDayKnown);
    s.enable(388, dw && t.dwHasZ);
    s.enable(313, dw && t.dwIsoSurface);
    s.enable(339, (isReady || isLayout) && w > 0 && visible && dw && t.dwColorBarType > 0);
    s.enable(26, readyOpen);
    s.enable(415, w == 0 && isReady && t.gazetteerExists);
    s.enable(314, dw && !t.dwIsoSurface);
    s.enable(380, (isReady || isLayout) && w >= 0);
    s.enable(344, isLayout);
    s.enable(342, w >= 0 && isLayout);
    s.enable(345, w > 0 && isLayout && dw && t.dwWindowType == RDataWindow::OrdinaryWindow);
    enableAll(s, {273, 271, 272, 274}, w > 0);
    s.undoRedoMenus = t.view && isReady ? 1 : 0;
    s.enable(800, isReady && t.view && t.viewModified);

    windowDataRules(t, s);
}

void scopeRule(int windowId, const Terms& t, States& s)
{
    s.enable(332, windowId >= 1 && t.view && (t.status & (ready | layout)) && t.open && t.dataWindowCount >= windowId
                      && t.dwScope != RDataWindow::STATION);
}

void objectRules(const Terms& t, States& s)
{
    const bool ready2 = t.status == ready && t.view;
    const bool legendOrArrow = t.objectType == otLegend || t.objectType == otUnitArrow;
    if (ready2 && t.objectWindow != -2 && t.objectFound) {
        s.enable(262, !legendOrArrow);
        s.enable(263, !legendOrArrow && t.objectType != otSymbolSet);
        enableAll(s, {264, 268, 266, 267, 269}, !t.objectAutomatic);
        s.enable(261, !t.objectAutomatic || legendOrArrow);
    } else {
        enableAll(s, {262, 263, 264, 268, 266, 267, 269, 261}, false);
    }
    const int iw = t.objectWindow != -2 ? t.objectWindow : t.window;
    s.enable(270, ready2 && t.objectWinVisible && t.objectWinHasObjects);
    s.enable(382, s.enabled(263) != 1 && ready2 && t.objectWinHasData);
    s.enable(380, s.enabled(261) != 1 && (t.status & (ready | layout)) && iw >= 0);
    deleteKeyRule(t, s.enabled(264) == 1, s.enabled(221) == 1, s);
}

void pickListRules(const Terms& t, bool deleteObject, States& s)
{
    if (t.view && t.map && t.status == ready) {
        s.enable(221, !t.currentPicked);
        s.enable(223, t.pickCount > 0);
        s.enable(222, t.currentPicked);
    } else {
        enableAll(s, {221, 222, 223}, false);
    }
    deleteKeyRule(t, deleteObject, s.enabled(221) == 1, s);
}

void deleteKeyRule(const Terms& t, bool deleteObject, bool addStation, States& s)
{
    if (deleteObject) {
        enableAll(s, {222, 343}, false);
    } else if (t.status == layout) {
        s.enable(343, t.window > 0);
        s.enable(222, false);
    } else {
        s.enable(343, false);
        s.enable(222, t.status == ready && t.view && t.map && !addStation);
    }
}

void currentVariableRules(const Terms& t, States& s)
{
    const bool ok = !(t.status & (layout | AppStatus::Working | AppStatus::Inspecting | AppStatus::Printing)) && t.open;
    if (t.varKind == RVarIdentifier::DataVar) {
        s.enable(421, ok && t.varExists && isText(t.varValueType));
        const bool e = ok && t.varExists && t.workHasData && t.readWriteNow;
        // A second run of the program may read the stations: only the sole user edits them.
        const bool sole = t.open && t.readWrite && t.userCount == 1;
        s.enable(390, e && sole);
        s.enable(398, e && sole && t.format == QELCF6 && t.workVarCount > 0);
        s.qualityFlagMenu = e ? 1 : 0;
    } else if (t.varKind == RVarIdentifier::MetaVar) {
        s.enable(420, t.open && t.varExists && ok && isText(t.varValueType));
    }
}

States allRules(const Terms& t)
{
    States s;
    statusRules(t, s);
    scopeRule(t.window, t, s);
    objectRules(t, s);
    pickListRules(t, s.enabled(264) == 1, s);
    currentVariableRules(t, s);
    return s;
}

} // namespace ActionEnabling

namespace {

using ActionEnabling::States;
using ActionEnabling::Terms;

// The previous status of the main operation, for the whole process.
int previousStatus = AppStatus::NoCollection;

// What costs a look at the disk is read once per status (and collection): the files that may exist
// and the runs listed in the collection's access file.
struct DiskTerms
{
    int status = -1;
    const RCollection* collection = nullptr;
    QString logPath;
    QString sessionLogPath;
    QString gazetteerPath;
    bool logFileExists = false;
    bool sessionLogExists = false;
    bool gazetteerExists = false;
    int userCount = 0;
};

DiskTerms& diskTerms()
{
    static DiskTerms terms;
    return terms;
}

void readDiskTerms(RMainWindow& window, RCollection* coll, bool open, int status, Terms& t)
{
    DiskTerms& d = diskTerms();
    const QString log = open ? coll->logFilePath() : QString();
    const QString session = window.sessionLogPath();
    const QString gazetteer = window.userDirectory() + QStringLiteral("gazetteers/GazetteerGEBCO.gzt");
    if (d.status != status || d.collection != coll || d.logPath != log || d.sessionLogPath != session
        || d.gazetteerPath != gazetteer) {
        d.status = status;
        d.collection = coll;
        d.logPath = log;
        d.sessionLogPath = session;
        d.gazetteerPath = gazetteer;
        d.logFileExists = !log.isEmpty() && QFileInfo::exists(log);
        d.sessionLogExists = !session.isEmpty() && QFileInfo::exists(session);
        d.gazetteerExists = !window.userDirectory().isEmpty() && QFileInfo::exists(gazetteer);
        d.userCount = open ? coll->userCount() : 0;
    }
    t.logFileExists = d.logFileExists;
    t.sessionLogExists = d.sessionLogExists;
    t.gazetteerExists = d.gazetteerExists;
    t.userCount = d.userCount;
}

void readDataWindow(RDataWindow* dw, RCollection* coll, Terms& t)
{
    t.dataWindow = true;
    t.dwPointCount = dw->field.pointCount;
    t.dwScope = dw->scope;
    t.dwWindowType = dw->windowType;
    t.dwGridding = dw->isGridding();
    // After isGridding, which drops a gridding mode without Z variable.
    t.dwPlotMode = dw->plotMode;
    t.dwDrawsContours = dw->drawContours;
    t.dwContourLevels = dw->contourSpecs.size();
    t.dwXVar = dw->axisVarID(RProjector::X);
    t.dwYVar = dw->axisVarID(RProjector::Y);
    t.dwHasZ = dw->isValid(RProjector::Z);
    t.dwIsoSurface = dw->isoSurfaceVar() != nullptr;
    t.dwColorBarType = dw->colorBarType();
    t.dwIsopycnals = dw->allowsIsopycnals();
    if (!coll)
        return;
    const int primary = coll->primaryVarID();
    QELVariable* x = coll->dataVar(t.dwXVar);
    QELVariable* y = coll->dataVar(t.dwYVar);
    QELVariable* p = coll->primaryVar();
    t.dwXExists = x != nullptr;
    t.dwYExists = y != nullptr;
    t.dwXPrimary = x && t.dwXVar == primary;
    t.dwYPrimary = y && t.dwYVar == primary;
    if (x && y && p && (t.dwXPrimary || t.dwYPrimary)) {
        t.dwXLabel = x->nameLabel(false);
        t.dwYLabel = y->nameLabel(false);
        t.primaryLabel = p->nameLabel(false);
    }
}

bool lastDayKnown(RCollection* coll)
{
    RCollectionInventory* inventory = coll->collectionInventory();
    if (!inventory || !inventory->isLoaded())
        return false;
    QELCruiseInfo* summary = inventory->summaryCruiseInfo();
    if (!summary)
        return false;
    const int last = summary->maxGregorianDay();
    return last != PCruiseInfo::noMin && last != PCruiseInfo::noMax;
}

// The objects' terms for the canvas's current object, else its current window.
void readObjectTerms(RView* view, RCanvas* canvas, Terms& t)
{
    const GOIdentifier current = canvas ? canvas->currentGObject() : GOIdentifier(-2, -1, -1);
    t.objectWindow = current.windowNumber;
    if (!view)
        return;
    if (t.objectWindow != -2) {
        if (RGObject* object = view->gObject(current)) {
            t.objectFound = true;
            t.objectType = object->objType;
            t.objectAutomatic = object->automatic;
        }
    }
    const int iw = t.objectWindow != -2 ? t.objectWindow : t.window;
    t.objectWinVisible = view->isWindowVisible(iw);
    RWindow* w = view->window(iw, true);
    t.objectWinHasObjects = w && !w->gObjList.isEmpty();
    RDataWindow* dw = iw >= 1 && iw <= view->dataWins.size() ? view->dataWins.at(iw - 1) : nullptr;
    t.objectWinHasData = iw == 0 || (dw && dw->field.pointCount > 0);
}

void readVariableTerms(RCollection* coll, const RVarIdentifier& var, Terms& t)
{
    t.varKind = var.kind;
    if (!coll)
        return;
    t.readWriteNow = coll->currentAccessMode() == QEL::ReadWrite;
    QELVariable* v = nullptr;
    if (var.kind == RVarIdentifier::DataVar)
        v = coll->dataVar(var.id);
    else if (var.kind == RVarIdentifier::MetaVar)
        v = coll->metaVar(var.id);
    t.varExists = v != nullptr;
    t.varValueType = v ? int(v->valueType()) : 0;
    RStation* work = coll->station();
    QELVariable* primary = coll->primaryVar();
    t.workHasData = work && primary && work->data(primary, false) != nullptr;
    t.workVarCount = work && v && var.kind == RVarIdentifier::DataVar ? work->dataCount(v) : 0;
}

} // namespace

ActionEnabling::Terms RMainWindow::enablingTerms(int status)
{
    Terms t;
    t.status = status;
    RCanvas* canvas = canvasPtr;
    t.window = canvas ? canvas->currentWinId : -1;
    RCollection* coll = manager ? manager->collection() : nullptr;
    t.open = manager && manager->isCollectionOpen();
    if (!t.open)
        coll = nullptr;
    readDiskTerms(*this, coll, t.open, status, t);
    t.tabCount = tabBar ? tabBar->count() : -1;
    if (coll) {
        t.format = coll->format();
        t.readWrite = coll->accessMode() == QEL::ReadWrite;
        t.stationCount = coll->stationCount();
        t.remote = manager->isCollectionRemote();
        t.vocabularyCoded = coll->isSdnCollection();
        QELCollection::DataField field = QELCollection::GeneralField;
        QELCollection::DataType type = QELCollection::GeneralType;
        coll->generalProperties(field, type);
        t.dataField = field;
        t.dataType = type;
        t.lastDayKnown = lastDayKnown(coll);
        if (RStation* work = coll->station())
            t.workSampleCount = work->sampleCount();
        if (RKeyVarInfo* keys = coll->keyVarInfo()) {
            const RKeyVarInfo::IdentifyCallback none;
            t.pressureVar = keys->varID(KVPressure, none);
            t.depthVar = keys->varID(KVDepth, none);
        }
    }

    RView* view = manager ? manager->currentView() : nullptr;
    if (view) {
        const int w = t.window;
        t.view = true;
        t.viewModified = view->modified;
        t.dataWindowCount = view->dataWins.size();
        t.windowVisible = view->isWindowVisible(w);
        if (RWindow* win = view->window(w, true)) {
            t.windowExists = true;
            t.windowObjectCount = win->gObjList.size();
            t.windowGeographic = win->projector && win->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
        }
        if (RMapWindow* map = view->mapWin) {
            t.map = true;
            t.validCount = t.open ? map->validStations.size() : 0;
            t.sectionDefined = map->section.defined;
            t.sectionImplemented = map->section.implemented;
            t.sectionBathymetryPoints = map->section.bathyCount;
            t.pickCount = map->pickedStations.count();
            t.currentPicked = view->currentStation >= 0 && map->pickedStations.stationIds.contains(view->currentStation);
        }
        t.selectionPolygon = view->stationFilter && view->stationFilter->polygon.size() > 2;
        if (w >= 1 && w <= view->dataWins.size() && view->dataWins.at(w - 1))
            readDataWindow(view->dataWins.at(w - 1), coll, t);
    }
    readObjectTerms(view, canvas, t);
    readVariableTerms(coll, currVar, t);
    return t;
}

void RMainWindow::applyActionStates(const ActionEnabling::States& states)
{
    if (states.undoRedoMenus >= 0) {
        // A menu not made yet has no entries.
        for (int slot : {27, 28})
            if (RMenu* m = slot < menuTable.size() ? menuTable[slot] : nullptr)
                for (QAction* a : m->actions())
                    if (!a->isSeparator())
                        a->setEnabled(states.undoRedoMenus == 1);
    }
    const int n = std::min(int(actionTable.size()), Commands::slotCount);
    for (int id = 0; id < n; ++id) {
        QAction* a = actionTable[id];
        if (!a)
            continue;
        const int on = states.enabled(id);
        if (on >= 0)
            a->setEnabled(on == 1);
        const int shown = states.visible(id);
        if (shown >= 0)
            a->setVisible(shown == 1);
        if (const QString* text = states.text(id))
            a->setText(*text);
        if (const QString* tip = states.statusTip(id))
            a->setStatusTip(*tip);
    }
    if (states.qualityFlagMenu >= 0)
        if (RMenu* m = menu(10))
            m->setEnabled(states.qualityFlagMenu == 1);
}

void RMainWindow::enableActionStatusChanged(int status)
{
    const bool repeated = (status & (AppStatus::Working | AppStatus::Inspecting)) && status == previousStatus;
    previousStatus = status;
    if (repeated || (status & AppStatus::MovingCanvas))
        return;
    const Terms t = enablingTerms(status);
    if (t.open && t.readWrite)
        setSBaccessPane(QEL::ReadWrite, t.userCount);
    applyActionStates(ActionEnabling::allRules(t));
}

void RMainWindow::enableActionCurrGOChanged()
{
    const Terms t = enablingTerms(int(AppStatus::ID(*AppStatus::instance())));
    States s;
    // The Delete key's rule reads what the pick list last set.
    if (QAction* add = action(221))
        s.enable(221, add->isEnabled());
    ActionEnabling::objectRules(t, s);
    applyActionStates(s);
}

void RMainWindow::solveDelKeyAmbiguity()
{
    const Terms t = enablingTerms(int(AppStatus::ID(*AppStatus::instance())));
    States s;
    QAction* del = action(264);
    QAction* add = action(221);
    ActionEnabling::deleteKeyRule(t, del && del->isEnabled(), add && add->isEnabled(), s);
    applyActionStates(s);
}

void RMainWindow::enableActionCurrVarChanged()
{
    States s;
    ActionEnabling::currentVariableRules(enablingTerms(int(AppStatus::ID(*AppStatus::instance()))), s);
    applyActionStates(s);
}

void RMainWindow::enableActionScopeChanged(int windowId)
{
    Terms t = enablingTerms(int(AppStatus::ID(*AppStatus::instance())));
    // The rule looks at the window given, which need not be the canvas's current one.
    RView* view = currentView();
    t.dwScope = view && windowId >= 1 && windowId <= view->dataWins.size() && view->dataWins.at(windowId - 1)
        ? int(view->dataWins.at(windowId - 1)->scope)
        : int(RDataWindow::STATION);
    States s;
    ActionEnabling::scopeRule(windowId, t, s);
    applyActionStates(s);
}

void RMainWindow::enableMenuPickList()
{
    const Terms t = enablingTerms(int(AppStatus::ID(*AppStatus::instance())));
    States s;
    QAction* del = action(264);
    ActionEnabling::pickListRules(t, del && del->isEnabled(), s);
    applyActionStates(s);
}

namespace {

// Alt+P, Ctrl+F and Shift+E belong to several actions. Qt gives a press to the one enabled action that
// holds the key, or to none when several do, reporting the shortcut as ambiguous; only then does
// the window's key-release handling choose the command. The guard watches those actions'
// shortcut events and the window's releases of the three keys and lets a release through only
// after an ambiguous press, so that one press runs one command. Many type Alt+P letting Alt go
// first: the release of P then carries no Alt, and the guard hands it on as the release of the
// ambiguous Alt+P it ends.
class SharedKeyGuard : public QObject
{
public:
    SharedKeyGuard(QObject* window) : QObject(window), window(window) { }

    // Alt with P, Control with F, or Shift with E: the keys the release handling dispatches.
    enum Key { None, AltP, ControlF, ShiftE };
    static constexpr int keys[] = {0, Qt::Key_P, Qt::Key_F, Qt::Key_E};
    static constexpr Qt::KeyboardModifier modifiers[] = {Qt::NoModifier, Qt::AltModifier, Qt::ControlModifier,
                                                         Qt::ShiftModifier};
    static Key keyOf(int key, Qt::KeyboardModifiers mods)
    {
        for (const Key k : {AltP, ControlF, ShiftE})
            if (key == keys[k] && (mods & modifiers[k]))
                return k;
        return None;
    }
    static Key keyOf(const QKeySequence& sequence)
    {
        if (sequence.count() != 1)
            return None;
        const int combined = sequence[0];
        return keyOf(combined & ~int(Qt::KeyboardModifierMask),
                     Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask)));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            const auto* shortcut = static_cast<QShortcutEvent*>(event);
            const Key key = keyOf(shortcut->key());
            if (key != None)
                ambiguous[key] = shortcut->isAmbiguous();
            return false;
        }
        if (event->type() == QEvent::KeyRelease && watched == window) {
            const auto* release = static_cast<QKeyEvent*>(event);
            const Key key = keyOf(release->key(), release->modifiers());
            if (key == None)
                return resolveLateRelease(*release);
            const bool chooses = ambiguous[key];
            ambiguous[key] = false;
            return !chooses;
        }
        return false;
    }

private:
    // A release of P, F or E without its modifier that ends an ambiguous press: sent on with the
    // modifier, which this filter lets through to the window's release handling.
    bool resolveLateRelease(const QKeyEvent& release)
    {
        if (release.isAutoRepeat())
            return false;
        for (const Key k : {AltP, ControlF, ShiftE}) {
            if (release.key() != keys[k] || !ambiguous[k])
                continue;
            QKeyEvent resolved(QEvent::KeyRelease, release.key(), release.modifiers() | modifiers[k], release.text());
            QCoreApplication::sendEvent(window, &resolved);
            return true;
        }
        return false;
    }

    QObject* window;
    bool ambiguous[4] = {false, false, false, false};
};

} // namespace

void RMainWindow::guardSharedShortcuts()
{
    auto* guard = new SharedKeyGuard(this);
    installEventFilter(guard);
    for (QAction* a : actionTable) {
        if (!a)
            continue;
        const QList<QKeySequence> keys = a->shortcuts();
        if (std::any_of(keys.cbegin(), keys.cend(),
                        [](const QKeySequence& k) { return SharedKeyGuard::keyOf(k) != SharedKeyGuard::None; }))
            a->installEventFilter(guard);
    }
}
