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
#include "import/RImportDrivers.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcutEvent>
#include <QTabBar>

#include <algorithm>
#include <initializer_list>

namespace ActionEnabling {

// A new set says nothing about a command: -1 means that no rule spoke, and applyActionStates then
// leaves the action as it is. A narrow update can therefore fill a few ids without disturbing the
// rest.
States::States()
{
    enabledIds.fill(-1);
    visibleIds.fill(-1);
}

// The last call for an id wins, which the rules rely on when a later one corrects an earlier one.
// Ids outside the table are dropped without notice.
void States::enable(CommandId id, bool on)
{
    if (int(id) >= 0 && int(id) < Commands::slotCount)
        enabledIds[int(id)] = on ? 1 : 0;
}

void States::show(CommandId id, bool on)
{
    if (int(id) >= 0 && int(id) < Commands::slotCount)
        visibleIds[int(id)] = on ? 1 : 0;
}

// Holds at most one text per command: a second call replaces the first, so the lookup in text()
// can stop at its first match.
void States::setText(CommandId command, const QString& text)
{
    const int id = int(command);
    for (Text& t : texts)
        if (t.id == id) {
            t.text = text;
            return;
        }
    texts.append({id, text});
}

void States::setStatusTip(CommandId command, const QString& tip)
{
    const int id = int(command);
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

// Null means that no rule set a text. The pointer refers to the stored entry, so use it before the
// next setText, which may overwrite or move that entry.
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

using Id = CommandId;

constexpr int ready = AppStatus::Ready;
constexpr int layout = AppStatus::LayoutMode;
// Layout mode is not among these flags; the rules test it on its own, because some commands stay
// available, or become available, during a layout.
constexpr int busyFlags
    = AppStatus::Zooming | AppStatus::Working | AppStatus::Inspecting | AppStatus::PickingPoints | AppStatus::Printing;

void enableAll(States& s, std::initializer_list<CommandId> ids, bool on)
{
    for (CommandId id : ids)
        s.enable(id, on);
}

bool isText(int valueType)
{
    return valueType == QELVariable::TEXT || valueType == QELVariable::INDEXED_TEXT;
}

// The formats whose variables can be edited as the collection's own; a netCDF collection is not
// one of them and gets separate terms in the rules.
bool ownFormat(int format)
{
    return format == QELGENERIC || format == QELCF5 || format == QELCF6;
}

// The data window's Y axis holds the pressure or the depth key variable.
bool verticalKeyVarOnY(const Terms& t)
{
    // The first test matters when a key variable is missing, which is also a negative id: with
    // dwYVar and depthVar both -1 the comparison alone would report a match.
    return t.dwYVar >= 0 && (t.dwYVar == t.pressureVar || t.dwYVar == t.depthVar);
}

bool griddedPlotMode(int mode)
{
    return mode == RDataWindow::WeightedAverageMode || mode == RDataWindow::DivaMode;
}

const QString ellipsis(QChar(0x2026));

// The texts of Save As and Redraw and the state of Save As Interrupted Map for the current window.
void windowTexts(const Terms& t, bool canRedraw, bool visible, States& s)
{
    // The window number chooses the wording: above 0 a data window, 0 the map, below 0 the canvas
    // as a whole. For window 0 the menu reads "Save Map As…" and its tip begins "Save the map in a
    // PNG".
    QString what;
    QString redraw;
    if (t.window > 0) {
        what = QStringLiteral("Plot");
        redraw = QStringLiteral("Redraw the current plot.");
        s.enable(Id::SaveAsInterruptedMap, canRedraw && visible && t.windowGeographic);
    } else if (t.window == 0) {
        what = QStringLiteral("Map");
        redraw = QStringLiteral("Redraw the map.");
        s.enable(Id::SaveAsInterruptedMap, canRedraw && visible);
    } else {
        what = QStringLiteral("Canvas");
        redraw = QStringLiteral("Redraw the canvas.");
    }
    s.setText(Id::SaveCanvasAs, QStringLiteral("Save %1 As").arg(what) + ellipsis);
    s.setStatusTip(Id::SaveCanvasAs,
                   QStringLiteral("Save the %1 in a PNG, GIF, JPG, TIFF or PostScript file.").arg(what.toLower()));
    s.setStatusTip(Id::Redraw, redraw);
}

// The commands that need a window with data and a ready collection.
void windowDataRules(const Terms& t, States& s)
{
    // Lists the commands to switch off together when the collection is closed or not ready. A
    // command added to the rules below belongs here too, or it keeps its last state when the
    // collection closes.
    static const CommandId group[] = {Id::Statistics,
                                      Id::ClipboardCopy,
                                      Id::GeostrophicFlows,
                                      Id::ExportContourLines,
                                      Id::ExportSectionBathymetry,
                                      Id::ExportSectionStationLabels,
                                      Id::DefinePatch,
                                      Id::Isopycnals,
                                      Id::Estimation1D,
                                      Id::Estimation2D,
                                      Id::Estimation3D,
                                      Id::BoxAveraging,
                                      Id::FindOutliers,
                                      Id::View3D};
    const QString notAvailable = QStringLiteral("Not available.");
    if (!(t.status & ready) || !t.open) {
        for (CommandId id : group)
            s.enable(id, false);
        // The tip may still name the variables of an earlier plot, so it is reset together with
        // the state.
        s.setStatusTip(Id::Estimation1D, notAvailable);
        return;
    }
    const bool dw = t.dataWindow;
    const bool dwData = dw && t.dwPointCount > 0;
    const bool sectionX = dw && t.dwXVar == sectionCoordinateId;
    s.enable(Id::GeostrophicFlows, t.sectionImplemented);
    s.enable(Id::ExportContourLines, dwData && t.dwGridding && t.dwDrawsContours && t.dwContourLevels > 0);
    // Without a data window the section and its bathymetry suffice. With one, its X axis must be
    // the section coordinate and its Y axis pressure or depth.
    s.enable(Id::ExportSectionBathymetry,
             t.sectionImplemented && t.sectionBathymetryPoints >= 1 && (!dw || (sectionX && verticalKeyVarOnY(t))));
    s.enable(Id::ExportSectionStationLabels, t.sectionImplemented && sectionX);
    s.enable(Id::DefinePatch, dw && t.dwScope != RDataWindow::SURFACE);
    s.enable(Id::Isopycnals, dw && t.dwIsopycnals);
    // Estimation runs along the primary variable, so one axis must hold it and both axis variables
    // must exist. Surface windows are excluded.
    const bool estimation
        = dwData && t.dwScope != RDataWindow::SURFACE && t.dwXExists && t.dwYExists && (t.dwXPrimary || t.dwYPrimary);
    s.enable(Id::Estimation1D, estimation);
    if (estimation) {
        // The axis that is not primary is the one estimated: with the primary variable on X the
        // tip names Y's label first. If both axes are primary, X is taken as the primary one.
        const QString& other = t.dwXPrimary ? t.dwYLabel : t.dwXLabel;
        s.setStatusTip(Id::Estimation1D,
                       QStringLiteral("Estimates ") + other + QStringLiteral(" values at user-specified ")
                           + t.primaryLabel + QStringLiteral(" values, using piece-wise linear least squares."));
    } else {
        s.setStatusTip(Id::Estimation1D, notAvailable);
    }
    s.enable(Id::Estimation2D, dwData && griddedPlotMode(t.dwPlotMode));
    // Needs no data window: it depends on the collection's key variables and on the number of
    // valid stations in the map, as does box averaging.
    s.enable(Id::Estimation3D, (t.pressureVar >= 0 || t.depthVar >= 0) && t.validCount > 0);
    s.enable(Id::BoxAveraging, t.depthVar >= 0 && t.validCount > 0);
    // The map offers statistics without any plotted points; a data window must have some.
    s.enable(Id::Statistics, t.window == 0 || dwData);
    s.enable(Id::ClipboardCopy, dwData);
    s.enable(Id::FindOutliers,
             dwData && griddedPlotMode(t.dwPlotMode)
                 && (t.dwScope == RDataWindow::SCATTER || t.dwScope == RDataWindow::SECTION));
    s.enable(Id::View3D, dwData && sectionX && verticalKeyVarOnY(t));
    // A count of -1 means that there is no tab bar, and the command then keeps its state.
    if (t.tabCount >= 0)
        s.enable(Id::CloseOtherViews, t.tabCount > 1);
}

} // namespace

// Derives a handful of shared conditions from the terms, then sets the commands one by one, then
// those that follow their table row, and last those that depend on the window's data. It reads the
// terms alone, so the same terms give the same states.
void statusRules(const Terms& t, States& s)
{
    const int S = t.status;
    // A bit test, so ready passes here even when other flags are set beside it. The object and
    // pick list rules compare the whole status instead and are stricter.
    const bool isReady = S & ready;
    const bool isLayout = S & layout;
    const bool busy = S & busyFlags;
    const bool open = t.open;
    const bool own = open && ownFormat(t.format);
    const bool rw = open && t.readWrite;
    // Changing the collection's structure or stations needs write access and no second user: with
    // userCount 2 these commands are off although the collection is open read-write.
    const bool sole = rw && t.userCount == 1;
    const bool readyOpen = isReady && open;
    const int w = t.window;
    const bool visible = t.view && t.windowVisible;
    const bool win = t.windowExists;
    const bool dw = t.dataWindow;
    const bool hasStations = open && t.stationCount > 0;

    s.enable(Id::Cancel,
             S & (AppStatus::Zooming | layout | AppStatus::Working | AppStatus::Inspecting | AppStatus::PickingPoints));
    s.enable(Id::AcceptLayout, isLayout);
    // Asks for the absence of busy flags and layout mode, not for the ready flag itself.
    const bool edit = !isLayout && sole && !busy;
    // A station keeps at least one sample: with a single sample the command is off.
    s.enable(Id::DeleteSample, edit && t.workSampleCount > 1);
    enableAll(s, {Id::AssignSampleQualityFlag, Id::AssignStationQualityFlag, Id::BrowseStationHistory},
              edit && t.format == QELCF6);
    for (CommandId id : Commands::idsBetween(Id::LayoutFullScreenMap, Id::LayoutFromViewFile))
        s.enable(id, open && !busy);
    // A first value: objectRules sets this command again, and in allRules that later value is the
    // one applied.
    s.enable(Id::ManageGraphicsObjects, readyOpen && win && visible && t.windowObjectCount > 0);
    enableAll(s, {Id::AddCdtFile, Id::AddShapefile}, readyOpen && win && t.windowGeographic);
    for (CommandId id :
         {Id::CollectionProperties, Id::CollectionMetaVariables, Id::CollectionDataVariables, Id::ChangePassword}) {
        // Visibility follows the format and the enabled state follows access, so the commands stay
        // visible but greyed when a second user has such a collection open.
        s.show(id, t.format == QELCF6);
        s.enable(id, isReady && sole);
    }
    s.show(Id::ConvertToQelcf6, t.format == QELGENERIC || t.format == QELCF5);
    s.enable(Id::ConvertToQelcf6, isReady && sole);
    s.show(Id::NetCdfSetup, t.format == NETCDF && readyOpen);
    s.show(Id::ClearNetCdfCache, t.format == NETCDF && readyOpen && t.remote);
    s.enable(Id::AddSymbolSet, w >= 0 && readyOpen && visible);
    s.enable(Id::SaveCanvasAs, readyOpen && visible);
    s.enable(Id::BrowseLogFile, readyOpen && t.logFileExists);
    enableAll(s, {Id::BrowseInventory, Id::CreateOverviewPlots}, readyOpen && t.stationCount > 0);
    s.enable(Id::BrowseSessionLogFile, t.sessionLogExists);
    // Window -1, the canvas, may be redrawn; -2 may not.
    const bool canRedraw = w > -2 && open && isReady;
    s.enable(Id::Redraw, canRedraw);
    // The map alone is excluded by its number, so -1 passes here, whereas the full range of a
    // single window needs a number above 0.
    s.enable(Id::SetRanges, w != 0 && canRedraw && visible);
    s.enable(Id::FullRange, w > 0 && canRedraw && visible);
    s.enable(Id::FullRangeAllWindows, canRedraw && w == -1 && t.dataWindowCount > 0);
    enableAll(s, {Id::AcceptAllData, Id::RejectOutliers}, (w > 0 && visible) || (w == -1 && t.dataWindowCount > 0));
    windowTexts(t, canRedraw, visible, s);
    s.enable(Id::MetaVariableProperties, (t.format == QELCF5 || t.format == QELCF6) && isReady && sole);
    // A netCDF collection needs only to be open and ready; the own formats also need write access
    // and a single user.
    s.enable(Id::DataVariableProperties, isReady && ((own && sole) || (t.format == NETCDF && open)));
    enableAll(s, {Id::XVariable, Id::YVariable}, w > 0 && open && (isReady || isLayout));

    // Imports start either from no collection at all or from a ready one that this user alone may
    // write to.
    const bool importable = S == AppStatus::NoCollection || (isReady && sole);
    const bool generalField = t.dataField == QELCollection::GeneralField || t.dataField == QELCollection::Ocean;
    for (int command : RImporter::importMenuCommands()) {
        // Goes from the menu command to its import action, then to the driver, whose data type
        // decides below. A negative type ties the driver to no particular kind of collection.
        const int type = RImporter::importDriver(RImporter::importActionForMenuCommand(command))->dataType;
        // An open collection takes typed data if its field is general or ocean and its type is
        // general or the driver's own. With type A open, an import of type B is off, while a
        // general collection accepts both.
        const bool intoOpen = isReady && sole && generalField
                              && (t.dataType == QELCollection::GeneralType || t.dataType == type);
        s.enable(CommandId(command), type < 0 || !open ? importable : intoOpen);
    }

    // The valid count is read as 0 when the collection is closed, so this condition implies an
    // open collection without testing for one.
    const bool exportable = t.validCount > 0 && isReady;
    s.enable(Id::ExportStationHistory, exportable && t.format == QELCF6);
    enableAll(
        s, {Id::ExportSdnAggregatedCollection, Id::ExportSdnHarmonizedCollection, Id::ExportSdnTransposedSpreadsheet},
        exportable && t.vocabularyCoded);
    enableAll(s, {Id::DefineSection, Id::LoadSection}, exportable && !t.remote);
    enableAll(s, {Id::GlobalMap, Id::Zoom, Id::AutoZoomIn, Id::AutoZoomOut}, w >= 0 && isReady && visible);
    enableAll(s, {Id::SectionProperties, Id::RemoveSection, Id::SaveSectionAs}, exportable && t.sectionDefined);
    s.enable(Id::ExportSelectionPolygon, t.view && w == 0 && t.selectionPolygon);
    s.enable(Id::ExportStationDots, w == 0);
    s.show(Id::StationByAccessionNumber, hasStations && t.format == QELCF6);
    // Animation over time needs a known last day, which comes from the loaded inventory; until
    // that is loaded both commands stay off.
    enableAll(s, {Id::AnimateTime, Id::AnimateTimeOfYear}, w >= 0 && open && t.lastDayKnown);
    s.enable(Id::ExportSampleDots, dw && t.dwHasZ);
    s.enable(Id::AnimateIsosurface, dw && t.dwIsoSurface);
    s.enable(Id::ZZoom, (isReady || isLayout) && w > 0 && visible && dw && t.dwColorBarType > 0);
    s.enable(Id::Gazetteer, w == 0 && isReady && t.gazetteerExists);
    s.enable(Id::AnimateVariableRange, dw && !t.dwIsoSurface);
    s.enable(Id::CurrentWindowProperties, (isReady || isLayout) && w >= 0);
    s.enable(Id::CreateWindow, isLayout);
    s.enable(Id::MoveResizeWindow, w >= 0 && isLayout);
    s.enable(Id::CreateOverlayWindow, w > 0 && isLayout && dw && t.dwWindowType == RDataWindow::OrdinaryWindow);
    enableAll(s, {Id::WindowToForeground, Id::WindowUp, Id::WindowDown, Id::WindowToBackground}, w > 0);
    // Always 0 or 1 here, never the -1 of an unset rule, so a status change always updates the
    // entries of both menus.
    s.undoRedoMenus = t.view && isReady ? 1 : 0;
    s.enable(Id::UndoAll, isReady && t.view && t.viewModified);

    // The commands whose row names the state they need.
    bool meets[Commands::needsCount] = {};
    // Indexed by the need that a table row names. Entries left unset are false, so a new kind of
    // need keeps its commands disabled until it gets a condition here.
    meets[Commands::Idle] = !busy && !isLayout;
    meets[Commands::OpenCollection] = readyOpen;
    meets[Commands::OwnCollection] = readyOpen && own;
    meets[Commands::SoleUser] = isReady && sole;
    meets[Commands::Editing] = edit;
    meets[Commands::Stations] = hasStations;
    meets[Commands::ValidStations] = exportable;
    meets[Commands::ValidStationsSoleUser] = exportable && sole;
    for (const Commands::Row& row : Commands::rows())
        if (row.needs != Commands::OwnRule)
            s.enable(row.id, meets[row.needs]);

    windowDataRules(t, s);
}

// The window comes as an argument because it need not be the current one, but dwScope must then
// describe that same window. The count test rejects a number beyond the view's data windows, such
// as 4 with three windows.
void scopeRule(int windowId, const Terms& t, States& s)
{
    s.enable(Id::ZVariable,
             windowId >= 1 && t.view && (t.status & (ready | layout)) && t.open && t.dataWindowCount >= windowId
                 && t.dwScope != RDataWindow::STATION);
}

void objectRules(const Terms& t, States& s)
{
    // Compares the whole status, so any further flag beside ready disables the object commands.
    const bool ready2 = t.status == ready && t.view;
    // Legends and unit arrows cannot be exported or copied, yet their properties stay open to the
    // user even when they are automatic, unlike those of other automatic objects.
    const bool legendOrArrow = t.objectType == otLegend || t.objectType == otUnitArrow;
    if (ready2 && t.objectWindow != -2 && t.objectFound) {
        s.enable(Id::ExportObject, !legendOrArrow);
        s.enable(Id::CopyObject, !legendOrArrow && t.objectType != otSymbolSet);
        enableAll(s, {Id::DeleteObject, Id::ObjectToForeground, Id::ObjectUp, Id::ObjectDown, Id::ObjectToBackground},
                  !t.objectAutomatic);
        s.enable(Id::ObjectProperties, !t.objectAutomatic || legendOrArrow);
    } else {
        enableAll(s,
                  {Id::ExportObject, Id::CopyObject, Id::DeleteObject, Id::ObjectToForeground, Id::ObjectUp,
                   Id::ObjectDown, Id::ObjectToBackground, Id::ObjectProperties},
                  false);
    }
    // Without a current object, marked by window -2, the rules below fall back to the current
    // window.
    const int iw = t.objectWindow != -2 ? t.objectWindow : t.window;
    s.enable(Id::ManageGraphicsObjects, ready2 && t.objectWinVisible && t.objectWinHasObjects);
    // Must follow the object's own rules, since it reads their result: copying the window's data
    // is offered only while copying the object is not, so the two are never enabled together. The
    // properties of object and window exclude each other in the same way.
    s.enable(Id::ClipboardCopy, s.enabled(Id::CopyObject) != 1 && ready2 && t.objectWinHasData);
    s.enable(Id::CurrentWindowProperties,
             s.enabled(Id::ObjectProperties) != 1 && (t.status & (ready | layout)) && iw >= 0);
    // An id that nobody set reads as -1 and counts as disabled here. In allRules the station
    // command is still unset at this point, and pickListRules settles the matter again afterwards.
    deleteKeyRule(t, s.enabled(Id::DeleteObject) == 1, s.enabled(Id::AddToPickList) == 1, s);
}

// The state of Delete Object is passed in, because a caller that refreshes the pick list alone has
// no object rules in its states.
void pickListRules(const Terms& t, bool deleteObject, States& s)
{
    if (t.view && t.map && t.status == ready) {
        s.enable(Id::AddToPickList, !t.currentPicked);
        s.enable(Id::ClearPickList, t.pickCount > 0);
        s.enable(Id::RemoveFromPickList, t.currentPicked);
    } else {
        enableAll(s, {Id::AddToPickList, Id::RemoveFromPickList, Id::ClearPickList}, false);
    }
    // Runs last because it overwrites the state of Remove From Pick List set above: an object that
    // can be deleted takes precedence over a picked station.
    deleteKeyRule(t, deleteObject, s.enabled(Id::AddToPickList) == 1, s);
}

// Lets at most one of the three deletions be enabled: the object first, then the window in layout
// mode, then the station in the pick list. Each branch sets both other commands, so no state from
// an earlier call survives.
void deleteKeyRule(const Terms& t, bool deleteObject, bool addStation, States& s)
{
    if (deleteObject) {
        enableAll(s, {Id::RemoveFromPickList, Id::DeleteWindow}, false);
    } else if (t.status == layout) {
        s.enable(Id::DeleteWindow, t.window > 0);
        s.enable(Id::RemoveFromPickList, false);
    } else {
        s.enable(Id::DeleteWindow, false);
        // The station can be removed only when it cannot be added, which for a ready view with a
        // map means that it is already picked.
        s.enable(Id::RemoveFromPickList, t.status == ready && t.view && t.map && !addStation);
    }
}

void currentVariableRules(const Terms& t, States& s)
{
    // Zooming and point picking do not block these commands, unlike the editing conditions of the
    // status rules.
    const bool ok = !(t.status & (layout | AppStatus::Working | AppStatus::Inspecting | AppStatus::Printing)) && t.open;
    // Only the commands of the variable's own kind are set; those of the other kind keep their
    // states.
    if (t.varKind == RVarIdentifier::DataVar) {
        s.enable(Id::CollectDataStrings, ok && t.varExists && isText(t.varValueType));
        // Uses the access mode in force now, while the sole-user test below uses the mode of the
        // collection. The quality flag menu needs only the former, and the edit commands need
        // both.
        const bool e = ok && t.varExists && t.workHasData && t.readWriteNow;
        // A second run of the program may read the stations: only the sole user edits them.
        const bool sole = t.open && t.readWrite && t.userCount == 1;
        s.enable(Id::EditData, e && sole);
        s.enable(Id::EditInfoValue, e && sole && t.format == QELCF6 && t.workVarCount > 0);
        s.qualityFlagMenu = e ? 1 : 0;
    } else if (t.varKind == RVarIdentifier::MetaVar) {
        s.enable(Id::CollectMetaStrings, t.open && t.varExists && ok && isText(t.varValueType));
    }
}

// The order counts. The status rules give first values, the object rules replace some of them, and
// the pick list rules need the resulting state of Delete Object to decide who gets the Delete key.
States allRules(const Terms& t)
{
    States s;
    statusRules(t, s);
    scopeRule(t.window, t, s);
    objectRules(t, s);
    pickListRules(t, s.enabled(Id::DeleteObject) == 1, s);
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
    // Serves as a key only: it is compared and never followed, so it may outlive the collection it
    // pointed to.
    const RCollection* collection = nullptr;
    QString logPath;
    QString sessionLogPath;
    QString gazetteerPath;
    bool logFileExists = false;
    bool sessionLogExists = false;
    bool gazetteerExists = false;
    int userCount = 0;
};

// One instance for the whole process, shared by all calls of readDiskTerms.
DiskTerms& diskTerms()
{
    static DiskTerms terms;
    return terms;
}

// The collection is followed whenever open is true, so the caller must pass a valid pointer then;
// it may be null otherwise.
void readDiskTerms(RMainWindow& window, RCollection* coll, bool open, int status, Terms& t)
{
    DiskTerms& d = diskTerms();
    const QString log = open ? coll->logFilePath() : QString();
    const QString session = window.sessionLogPath();
    // The directory must end with a separator, since the relative path is appended directly.
    const QString gazetteer = window.userDirectory() + QStringLiteral("gazetteers/GazetteerGEBCO.gzt");
    // Any change of status, collection or path refreshes all four values together. While the keys
    // stay equal, as during mouse moves that change the current variable, no file is looked up and
    // the user count is the stored one.
    if (d.status != status || d.collection != coll || d.logPath != log || d.sessionLogPath != session
        || d.gazetteerPath != gazetteer) {
        d.status = status;
        d.collection = coll;
        d.logPath = log;
        d.sessionLogPath = session;
        d.gazetteerPath = gazetteer;
        d.logFileExists = !log.isEmpty() && QFileInfo::exists(log);
        d.sessionLogExists = !session.isEmpty() && QFileInfo::exists(session);
        // With an empty user directory the path would be relative to the working directory, so the
        // file counts as absent.
        d.gazetteerExists = !window.userDirectory().isEmpty() && QFileInfo::exists(gazetteer);
        d.userCount = open ? coll->userCount() : 0;
    }
    t.logFileExists = d.logFileExists;
    t.sessionLogExists = d.sessionLogExists;
    t.gazetteerExists = d.gazetteerExists;
    t.userCount = d.userCount;
}

// The window must not be null; the caller checks it. Without a collection the terms of the axis
// variables keep their defaults, and the rules that need them stay off.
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
    // The labels are made only when the tip for 1D estimation can use them, which needs both axis
    // variables and the primary one.
    if (x && y && p && (t.dwXPrimary || t.dwYPrimary)) {
        t.dwXLabel = x->nameLabel(false);
        t.dwYLabel = y->nameLabel(false);
        t.primaryLabel = p->nameLabel(false);
    }
}

// Reads the summary of the whole collection, so it must give up while the inventory is missing or
// not yet loaded.
bool lastDayKnown(RCollection* coll)
{
    RCollectionInventory* inventory = coll->collectionInventory();
    if (!inventory || !inventory->isLoaded())
        return false;
    QELCruiseInfo* summary = inventory->summaryCruiseInfo();
    if (!summary)
        return false;
    const int last = summary->maxGregorianDay();
    // Both constants mark a day that was never set.
    return last != PCruiseInfo::noMin && last != PCruiseInfo::noMax;
}

// The objects' terms for the canvas's current object, else its current window.
void readObjectTerms(RView* view, RCanvas* canvas, Terms& t)
{
    // Window -2 means that there is no current object, and it also stands in when there is no
    // canvas.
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
    // The same fallback as in objectRules; the two must agree, or the rules would judge one window
    // by the terms of another.
    const int iw = t.objectWindow != -2 ? t.objectWindow : t.window;
    t.objectWinVisible = view->isWindowVisible(iw);
    RWindow* w = view->window(iw, true);
    t.objectWinHasObjects = w && !w->gObjList.isEmpty();
    // Data windows count from 1 and the list from 0, so window 3 is entry 2. Window 0 is the map,
    // which counts as having data below.
    RDataWindow* dw = iw >= 1 && iw <= view->dataWins.size() ? view->dataWins.at(iw - 1) : nullptr;
    t.objectWinHasData = iw == 0 || (dw && dw->field.pointCount > 0);
}

void readVariableTerms(RCollection* coll, const RVarIdentifier& var, Terms& t)
{
    // Set before the return, so that currentVariableRules still picks the right branch without a
    // collection and switches that kind's commands off.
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
    // The 0 is a filler for a missing variable; the rules test varExists before they look at the
    // type.
    t.varValueType = v ? int(v->valueType()) : 0;
    RStation* work = coll->station();
    QELVariable* primary = coll->primaryVar();
    t.workHasData = work && primary && work->data(primary, false) != nullptr;
    t.workVarCount = work && v && var.kind == RVarIdentifier::DataVar ? work->dataCount(v) : 0;
}

} // namespace

// Takes the snapshot that all rules work on. The status is an argument, since a status change
// hands in the new one while the other callers ask for the present one. Whatever is missing, be it
// manager, collection, view or canvas, leaves its terms at their defaults.
ActionEnabling::Terms RMainWindow::enablingTerms(int status)
{
    Terms t;
    t.status = status;
    RCanvas* canvas = canvasPtr;
    t.window = canvas ? canvas->currentWinId : -1;
    RCollection* coll = manager ? manager->collection() : nullptr;
    t.open = manager && manager->isCollectionOpen();
    // A manager may hold a collection that is not open. Dropping the pointer keeps everything
    // below from reading it.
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
            // Decided by the projection of the window's X axis, so it is not tied to the map
            // window.
            t.windowGeographic
                = win->projector && win->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
        }
        if (RMapWindow* map = view->mapWin) {
            t.map = true;
            // A view may exist without an open collection; its stations then do not count, which
            // keeps the export commands off.
            t.validCount = t.open ? map->validStations.size() : 0;
            t.sectionDefined = map->section.defined;
            t.sectionImplemented = map->section.implemented;
            t.sectionBathymetryPoints = map->section.bathyCount;
            t.pickCount = map->pickedStations.count();
            // The first test rules out a negative number, which names no station.
            t.currentPicked
                = view->currentStation >= 0 && map->pickedStations.stationIds.contains(view->currentStation);
        }
        // A polygon needs at least three points to be exported.
        t.selectionPolygon = view->stationFilter && view->stationFilter->polygon.size() > 2;
        if (w >= 1 && w <= view->dataWins.size() && view->dataWins.at(w - 1))
            readDataWindow(view->dataWins.at(w - 1), coll, t);
    }
    // Comes after the window number is read, because it falls back to t.window when no object is
    // current.
    readObjectTerms(view, canvas, t);
    readVariableTerms(coll, currVar, t);
    return t;
}

// Carries out what the rules decided and nothing else: a value of -1 or a null text leaves that
// property of the action untouched.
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
    // The action table may be shorter than the range of ids, and it may have empty slots.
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
    // Long operations report the same status again and again, and the snapshot is not worth
    // repeating. Working twice in a row is handled once; Working, Ready, Working is handled three
    // times.
    const bool repeated = (status & (AppStatus::Working | AppStatus::Inspecting)) && status == previousStatus;
    // Stored before the return, so that a skipped status also counts as the previous one of the
    // next call.
    previousStatus = status;
    if (repeated || (status & AppStatus::MovingCanvas))
        return;
    const Terms t = enablingTerms(status);
    // The user count shown is the one the rules are about to use.
    if (t.open && t.readWrite)
        setSBaccessPane(QEL::ReadWrite, t.userCount);
    applyActionStates(ActionEnabling::allRules(t));
}

void RMainWindow::enableActionCurrGOChanged()
{
    const Terms t = enablingTerms(int(AppStatus::ID(*AppStatus::instance())));
    States s;
    // The Delete key's rule reads what the pick list last set.
    if (QAction* add = action(CommandId::AddToPickList))
        s.enable(CommandId::AddToPickList, add->isEnabled());
    ActionEnabling::objectRules(t, s);
    applyActionStates(s);
}

// Settles the Delete key alone, from the states that the two actions have now, without running the
// object or pick list rules again.
void RMainWindow::solveDelKeyAmbiguity()
{
    const Terms t = enablingTerms(int(AppStatus::ID(*AppStatus::instance())));
    States s;
    QAction* del = action(CommandId::DeleteObject);
    QAction* add = action(CommandId::AddToPickList);
    ActionEnabling::deleteKeyRule(t, del && del->isEnabled(), add && add->isEnabled(), s);
    applyActionStates(s);
}

void RMainWindow::enableActionCurrVarChanged()
{
    States s;
    ActionEnabling::currentVariableRules(enablingTerms(int(AppStatus::ID(*AppStatus::instance()))), s);
    applyActionStates(s);
}

// Replaces the scope in the snapshot by that of the given window. A missing window is given the
// station scope, for which scopeRule disables the command.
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
    // The object rules do not run here, so the state of Delete Object is read back from its
    // action.
    QAction* del = action(CommandId::DeleteObject);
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
    // The window is also the parent and deletes the guard with itself.
    SharedKeyGuard(QObject* window) : QObject(window), window(window) { }

    // Alt with P, Control with F, or Shift with E: the keys the release handling dispatches.
    enum Key { None, AltP, ControlF, ShiftE };
    static constexpr int keys[] = {0, Qt::Key_P, Qt::Key_F, Qt::Key_E};
    static constexpr Qt::KeyboardModifier modifiers[]
        = {Qt::NoModifier, Qt::AltModifier, Qt::ControlModifier, Qt::ShiftModifier};
    // Further modifiers do not matter: Alt+Shift+P is taken as Alt+P.
    static Key keyOf(int key, Qt::KeyboardModifiers mods)
    {
        for (const Key k : {AltP, ControlF, ShiftE})
            if (key == keys[k] && (mods & modifiers[k]))
                return k;
        return None;
    }
    // Sequences of several strokes are not shared keys. A single stroke holds key and modifiers in
    // one number: Alt+P is 0x08000050, which splits into 0x50 for P and 0x08000000 for Alt.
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
            // An unambiguous press also writes its flag, which clears one left by an earlier press
            // whose release never arrived.
            if (key != None)
                ambiguous[key] = shortcut->isAmbiguous();
            // The event goes on to its action, which must still run when the key is its own.
            return false;
        }
        if (event->type() == QEvent::KeyRelease && watched == window) {
            const auto* release = static_cast<QKeyEvent*>(event);
            const Key key = keyOf(release->key(), release->modifiers());
            if (key == None)
                return resolveLateRelease(*release);
            // The flag is used up by one release. With one enabled action holding Alt+P the flag
            // is false and the release is swallowed, since the action has already run; with two it
            // is true and the release passes, so the window chooses.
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
        // Such releases arrive while the key is still held; the flag must wait for the real one.
        if (release.isAutoRepeat())
            return false;
        for (const Key k : {AltP, ControlF, ShiftE}) {
            if (release.key() != keys[k] || !ambiguous[k])
                continue;
            // The new event passes through this filter again, now with its modifier: keyOf
            // recognises it, the flag is cleared, and it reaches the window.
            QKeyEvent resolved(QEvent::KeyRelease, release.key(), release.modifiers() | modifiers[k], release.text());
            QCoreApplication::sendEvent(window, &resolved);
            // Swallows the original release, which would otherwise reach the window as well.
            return true;
        }
        return false;
    }

    QObject* window;
    bool ambiguous[4] = {false, false, false, false};
};

} // namespace

// Call it once the action table is filled and the shortcuts are assigned: an action added or given
// one of these keys later is not watched. Each call installs a further guard.
void RMainWindow::guardSharedShortcuts()
{
    auto* guard = new SharedKeyGuard(this);
    installEventFilter(guard);
    for (QAction* a : actionTable) {
        if (!a)
            continue;
        const QList<QKeySequence> keys = a->shortcuts();
        // One matching shortcut among several is enough. Actions without a shared key are left
        // alone, so their events do not pass through the guard.
        if (std::any_of(keys.cbegin(), keys.cend(),
                        [](const QKeySequence& k) { return SharedKeyGuard::keyOf(k) != SharedKeyGuard::None; }))
            a->installEventFilter(guard);
    }
}
