// The menus of the main window: the menu bar, the context menus of the canvas, of layout mode,
// of the view tabs and of the dock tables, the menus rebuilt before they show, the count of open
// menus and the window's own keys.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "app/RMenu.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RGObject.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using Id = CommandId;

// An item of a menu's contents: a command, a separator or a submenu by its slot.
struct Item
{
    constexpr Item(CommandId id) : value(int(id)) { }
    constexpr explicit Item(int encoded) : value(encoded) { }
    constexpr bool isSeparator() const { return value == -1; }
    // The slot of a submenu; -1 for a command and a separator.
    constexpr int submenu() const { return value <= -1000 ? -1000 - value : -1; }
    constexpr CommandId command() const { return CommandId(value); }
    // A command id; -1 a separator; -1000 - slot a submenu.
    int value;
};

constexpr Item separator {-1};
constexpr Item sub(int slot)
{
    return Item(-1000 - slot);
}

// At most this many data windows are offered in the menus of windows.
constexpr int windowsInMenus = 50;

const QString windowPropertiesTip = QStringLiteral("Changes properties of the selected window.");

} // namespace

namespace {

const Item S = separator;

// A menu of the window: its slot, title and contents.
struct MenuRecipe
{
    int slot;
    const char* title;
    std::vector<Item> items;
};

// Every menu the window makes, by slot.
const std::vector<MenuRecipe>& menuRecipes()
{
    static const std::vector<MenuRecipe> recipes = {
        {0,
         "&File",
         {Id::New, Id::Open, Id::OpenRemote, Id::Close, S, Id::ExecuteBatchFile, S, Id::SaveCanvasAs, S, sub(26), S,
          Id::Exit}},
        {1,
         "&Collection",
         {Id::CopyCollection,
          Id::CreateSnapshot,
          Id::MoveCollection,
          Id::DeleteCollection,
          Id::SortAndCondense,
          S,
          Id::DeleteCurrentStation,
          Id::DeleteStationSubset,
          S,
          Id::BrowseInfoFile,
          Id::BrowseInventory,
          Id::BrowseLogFile,
          Id::AddLogFileComment,
          S,
          Id::CreateOverviewPlots,
          S,
          Id::IdentifyKeyVariables,
          Id::GoodCoverageCriteria,
          S,
          sub(25)}},
        {2,
         "&View",
         {sub(27),
          sub(28),
          S,
          Id::StationFilter,
          S,
          Id::DerivedVariables,
          Id::IsosurfaceVariables,
          S,
          sub(23),
          S,
          Id::WindowLayout,
          sub(22),
          S,
          Id::SaveViewAs,
          Id::SaveView,
          Id::LoadViews,
          S,
          Id::BrowseSessionLogFile,
          S,
          Id::Settings}},
        {3,
         "&Import",
         {Id::ImportSpreadsheet, Id::ImportCollection, S, sub(50), Id::ImportCora, Id::ImportGosud, Id::ImportMedAtlas,
          sub(51), Id::ImportSeaDataNet, Id::ImportSeaBirdCnv, sub(52)}},
        {4,
         "E&xport",
         {sub(11), Id::ExportStationMetadata, Id::ExportStationHistory, S, Id::ExportWindowData,
          Id::ExportWindowDataAsReference, S, Id::ExportIsosurfaceData}},
        {5,
         "&Tools",
         {Id::GeostrophicFlows, S, Id::Estimation3D, Id::BoxAveraging, S, sub(13), Id::FindDuplicateStations, S,
          sub(35), S, Id::MacroEditor, S, Id::ListFileGenerator, Id::GridFileGenerator, S, Id::OceanCalculator}},
        {6,
         "&Help",
         {Id::UsersGuide, Id::GettingStarted, Id::HowToGuide, S, Id::LicenseAgreement, Id::RecentChanges, Id::HowToCite,
          Id::SendBugReport, S, Id::VisitWebsite, Id::CheckForUpdates, S, Id::About}},
        {7,
         "Canvas",
         {Id::Redraw,
          Id::SaveCanvasAs,
          S,
          Id::FullRangeAllWindows,
          sub(14),
          S,
          sub(40),
          sub(44),
          Id::ManageGraphicsObjects,
          S,
          sub(23),
          S,
          Id::WindowLayout,
          sub(22),
          S,
          sub(27),
          sub(28),
          S,
          Id::SaveViewAs,
          Id::SaveView,
          Id::LoadViews}},
        {8,
         "Data Window",
         {Id::Redraw,
          Id::SaveCanvasAs,
          Id::SaveAsInterruptedMap,
          S,
          Id::Zoom,
          Id::ZZoom,
          S,
          Id::AutoZoomIn,
          Id::AutoZoomOut,
          S,
          Id::WindowToForeground,
          Id::WindowToBackground,
          S,
          Id::FullRange,
          Id::SetRanges,
          S,
          Id::XVariable,
          Id::YVariable,
          Id::ZVariable,
          S,
          sub(9),
          S,
          sub(12),
          Id::CurrentWindowProperties}},
        {9,
         "Extras",
         {Id::Statistics, Id::ClipboardCopy, S, Id::Estimation1D, Id::Estimation2D, S, Id::FindOutliers, S,
          Id::DefinePatch, Id::Isopycnals, S, sub(40), sub(44), Id::ManageGraphicsObjects, S, sub(42), S, sub(20)}},
        {10, "&Assign Quality Flag", {}},
        {11,
         "Station Data",
         {Id::ExportSpreadsheet, Id::ExportCollection, Id::ExportNetCdf, sub(57), S, Id::ExportSdnAggregatedCollection,
          Id::ExportSdnHarmonizedCollection}},
        {12, "Sample Filter", {Id::AcceptAllData, Id::RejectOutliers, S, Id::CustomizeSampleFilter}},
        {13, "Find Outliers", {Id::RangeCheck, Id::SpikeCheck}},
        {14, "Sample Filter All Windows", {Id::AcceptAllData, Id::RejectOutliers}},
        {20, "Animation", {Id::AnimateTime, Id::AnimateTimeOfYear, Id::AnimateVariableRange, Id::AnimateIsosurface}},
        {21,
         "Window Layout",
         {Id::MoveResizeWindow, Id::DeleteWindow, S, Id::CreateWindow, Id::CreateOverlayWindow, S,
          Id::WindowToForeground, Id::WindowToBackground, S, Id::CurrentWindowProperties, S, Id::XVariable,
          Id::YVariable, Id::ZVariable, S, Id::AcceptLayout, Id::Cancel}},
        {22, "Layout Templates", {}},
        {23, "Window Properties", {}},
        {25,
         "Properties",
         {Id::CollectionProperties, Id::CollectionMetaVariables, Id::CollectionDataVariables, Id::NetCdfSetup,
          Id::ClearNetCdfCache, S, Id::ConvertToQelcf6, S, Id::ChangePassword}},
        {26, "&Recent Files", {}},
        {27, "Undo", {}},
        {28, "Redo", {}},
        {30,
         "Map",
         {Id::Redraw,
          Id::SaveCanvasAs,
          Id::SaveAsInterruptedMap,
          S,
          Id::Zoom,
          S,
          Id::AutoZoomIn,
          Id::AutoZoomOut,
          S,
          Id::ValidDomain,
          Id::FullDomain,
          Id::GlobalMap,
          S,
          sub(34),
          S,
          Id::StationFilter,
          S,
          sub(33),
          sub(32),
          S,
          sub(31),
          S,
          Id::CurrentWindowProperties}},
        {31,
         "Extras",
         {Id::Statistics, Id::ClipboardCopy, S, Id::Gazetteer, S, sub(40), sub(44), Id::ManageGraphicsObjects, S,
          sub(43), S, sub(20)}},
        {32,
         "Manage Section",
         {Id::DefineSection, Id::LoadSection, Id::RemoveSection, S, Id::SaveSectionAs, S, Id::SectionProperties}},
        {33, "Manage Pick List", {Id::AddToPickList, Id::RemoveFromPickList, Id::ClearPickList, Id::EditPickList}},
        {34, "Current Station by", {Id::StationById, Id::StationByAccessionNumber, Id::StationByName}},
        {35, "Other Collection", {Id::CompareDataAvailability, Id::InheritViewFiles}},
        {36,
         "View Tabs",
         {Id::ReloadView, S, Id::SaveViewAs, Id::SaveView, S, Id::CloseView, Id::CloseOtherViews, S, sub(37)}},
        {37, "Goto View", {}},
        {40,
         "Add Graphics Object",
         {Id::AddAnnotation, Id::AddEllipse, Id::AddLine, Id::AddPolygon, Id::AddPolyline, Id::AddRectangle,
          Id::AddSymbol, Id::AddSymbolSet}},
        {41,
         "",
         {Id::ExportObject, Id::CopyObject, Id::DeleteObject, S, Id::ObjectToForeground, Id::ObjectUp, Id::ObjectDown,
          Id::ObjectToBackground, S, Id::DeleteAllObjects, Id::ManageGraphicsObjects, S, Id::ObjectProperties}},
        {42,
         "Export as Graphics Object",
         {Id::ExportSampleDots, Id::ExportContourLines, Id::ExportSectionBathymetry, Id::ExportSectionStationLabels}},
        {43,
         "Export as Graphics Object",
         {Id::ExportStationDots, Id::ExportSelectionPolygon, Id::ExportSectionBathymetry}},
        {44, "Add Graphics Object from File", {Id::AddGobFile, Id::AddCdtFile, Id::AddShapefile}},
        {50, "Argo Formats", {Id::ImportArgoProfiles, Id::ImportArgoTrajectories}},
        {51, "NOAA NCEI Formats", {Id::ImportGtspp, Id::ImportWorldOceanDatabase}},
        {52, "WHP Formats", {Id::ImportWhpBottle, Id::ImportWhpCtd}},
        {57, "WHP Exchange File", {Id::ExportWhpBottle, Id::ExportWhpCtd}},
        {60,
         "",
         {Id::StationFilter, S, Id::CruiseInformation, S, Id::EditMetadata, S, Id::CollectMetaStrings, S,
          Id::MetaVariableProperties}},
        {61, "", {sub(34), S, Id::BrowseStationHistory, S, Id::AssignStationQualityFlag}},
        {70,
         "",
         {Id::DerivedVariables, S, Id::AvailabilityInformation, S, Id::DataVariableDisplayOrder, S,
          Id::CollectDataStrings, S, Id::DataVariableProperties}},
        {71, "", {Id::EditData, Id::EditSampleData, S, sub(10)}},
        {72, "", {Id::EditInfoValue}},
        {73, "", {Id::SampleById, S, Id::AddSample, Id::DeleteSample, S, Id::AssignSampleQualityFlag}},
        {80, "", {sub(12), Id::IsosurfaceVariables}},
    };
    return recipes;
}

// The entries of the layout templates menu, which is filled again when asked.
const Item layoutTemplates[] = {
    Id::LayoutFullScreenMap,
    S,
    Id::LayoutOneStation,
    Id::LayoutTwoStation,
    Id::LayoutSixStation,
    S,
    Id::LayoutOneScatter,
    Id::LayoutTwoScatter,
    Id::LayoutSixScatter,
    S,
    Id::LayoutOneSection,
    Id::LayoutTwoSection,
    Id::LayoutThreeSection,
    Id::LayoutFiveSection,
    Id::LayoutSixSection,
    S,
    Id::LayoutOneSurface,
    Id::LayoutTwoSurface,
    Id::LayoutThreeSurface,
    Id::LayoutFiveSurface,
    Id::LayoutEightSurface,
    Id::LayoutElevenSurface,
    S,
    Id::LayoutSurfaceAndScatter,
    Id::LayoutFiveMixed,
    S,
    Id::LayoutFromViewFile,
};

const MenuRecipe* menuRecipe(int slot)
{
    for (const MenuRecipe& recipe : menuRecipes())
        if (recipe.slot == slot)
            return &recipe;
    return nullptr;
}

constexpr int barMenus = 7;

bool recipeHolds(const MenuRecipe& recipe, int slot)
{
    for (const Item& item : recipe.items)
        if (item.submenu() >= 0) {
            const MenuRecipe* s = menuRecipe(item.submenu());
            if (item.submenu() == slot || (s && recipeHolds(*s, slot)))
                return true;
        }
    return false;
}

// The menu bar's menu that holds slot, itself or below; -1 for the others.
int barMenuOf(int slot)
{
    for (int bar = 0; bar < barMenus; ++bar)
        if (bar == slot || recipeHolds(*menuRecipe(bar), slot))
            return bar;
    return -1;
}

} // namespace

RMenu* RMainWindow::menu(int slot) const
{
    if (slot < 0 || slot >= menuTable.size())
        return nullptr;
    auto* self = const_cast<RMainWindow*>(this);
    // A menu of the bar is complete when asked for; a submenu of one still waiting is made with it,
    // so that it hangs in the bar and the keys of its commands work through it.
    if (!pendingMenus.isEmpty()) {
        const int bar = barMenuOf(slot);
        if (bar >= 0 && self->pendingMenus.removeOne(bar))
            self->addMenuEntries(bar);
    }
    if (menuTable[slot])
        return menuTable[slot];
    const MenuRecipe* recipe = menuRecipe(slot);
    if (!recipe)
        return nullptr;
    // A menu is made at its first use: most are context menus, whose commands' keys work through the
    // window's own actions, and making them all would cost a start half its time. The window is not
    // const; only the table of its menus fills.
    RMenu* m = self->newMenu(slot, QString::fromLatin1(recipe->title));
    self->addMenuEntries(slot);
    return m;
}

void RMainWindow::addMenuEntries(int slot)
{
    RMenu* m = slot >= 0 && slot < menuTable.size() ? menuTable[slot] : nullptr;
    const MenuRecipe* recipe = menuRecipe(slot);
    if (!m || !recipe)
        return;
    for (const Item& item : recipe->items) {
        if (item.isSeparator()) {
            m->addSeparator();
        } else if (item.submenu() >= 0) {
            if (RMenu* s = menu(item.submenu()))
                m->addMenu(s);
        } else if (QAction* a = action(item.command())) {
            m->addAction(a);
        }
    }
    switch (slot) {
    case 9:
        if (viewer3D) {
            m->addSeparator();
            if (QAction* a = action(Id::View3D))
                m->addAction(a);
        }
        break;
    case 11:
        if (transposedExport)
            if (QAction* a = action(Id::ExportSdnTransposedSpreadsheet))
                m->addAction(a);
        break;
    case 22:
        setMenuTmplt();
        break;
    case 26:
        connect(m, &QMenu::aboutToShow, this, &RMainWindow::setMenuRecentFiles);
        break;
    case 37:
        connect(m, &QMenu::aboutToShow, this, &RMainWindow::setMenuGotoViews);
        break;
    default:
        break;
    }
}

RMenu* RMainWindow::newMenu(int slot, const QString& title)
{
    if (slot < 0 || slot >= menuSlots)
        return nullptr;
    if (menuTable.size() < menuSlots)
        menuTable.resize(menuSlots);
    auto* m = new RMenu(title, this);
    delete menuTable[slot];
    menuTable[slot] = nullptr;
    // A replaced menu of the bar is the caller's to fill.
    pendingMenus.removeOne(slot);
    m->setAttribute(Qt::WA_MouseTracking);
    m->setStatusTip(QStringLiteral("..."));
    menuTable[slot] = m;
    return m;
}

void RMainWindow::createMenus()
{
    menuTable.fill(nullptr, menuSlots);
    pendingMenus.clear();
    // The menu bar's menus, empty until first shown or asked for: their entries and submenus,
    // polished and styled with the window, were an eighth of a start.
    QMenuBar* bar = menuBar();
    for (int slot = 0; slot < barMenus; ++slot) {
        RMenu* m = newMenu(slot, QString::fromLatin1(menuRecipe(slot)->title));
        pendingMenus << slot;
        connect(m, &QMenu::aboutToShow, this, [this, slot] { menu(slot); });
        bar->addMenu(m);
    }
}

namespace {

// Whether a command of the recipe, or of its submenus, has a key and is not among the window's own actions.
bool hasKeysOutside(const RMainWindow& window, const MenuRecipe& recipe, const QList<QAction*>& own)
{
    for (const Item& item : recipe.items) {
        if (item.isSeparator())
            continue;
        if (item.submenu() >= 0) {
            const MenuRecipe* s = menuRecipe(item.submenu());
            if (s && hasKeysOutside(window, *s, own))
                return true;
        } else if (const QAction* a = window.action(item.command())) {
            if (!a->shortcuts().isEmpty() && !own.contains(const_cast<QAction*>(a)))
                return true;
        }
    }
    return false;
}

} // namespace

void RMainWindow::completeMenusWithOwnKeys()
{
    // The keys of an action work only through a widget shown in the window: the window itself or a
    // menu hanging in its bar.
    const QList<QAction*> own = actions();
    for (int slot = 0; slot < barMenus; ++slot)
        if (pendingMenus.contains(slot) && hasKeysOutside(*this, *menuRecipe(slot), own))
            menu(slot);
}

void RMainWindow::setMenuTmplt()
{
    RMenu* m = menu(22);
    if (!m)
        return;
    m->clear();
    for (const Item& item : layoutTemplates) {
        if (item.isSeparator())
            m->addSeparator();
        else if (QAction* a = action(item.command()))
            m->addAction(a);
    }
}

namespace {

void addActionsTo(QWidget* w, const RMainWindow& window, std::initializer_list<CommandId> ids)
{
    if (!w)
        return;
    for (CommandId id : ids) {
        QAction* a = window.action(id);
        // A widget holding the action already keeps it once.
        if (a && !w->actions().contains(a))
            w->addAction(a);
    }
}

} // namespace

void RMainWindow::addActions()
{
    std::vector<CommandId> ids = {Id::Redraw,
                                  Id::SaveCanvasAs,
                                  Id::AddToPickList,
                                  Id::RemoveFromPickList,
                                  Id::ClearPickList,
                                  Id::EditPickList,
                                  Id::Statistics,
                                  Id::ClipboardCopy,
                                  Id::AddAnnotation,
                                  Id::AddEllipse,
                                  Id::AddLine,
                                  Id::AddPolygon,
                                  Id::AddPolyline,
                                  Id::AddRectangle,
                                  Id::AddSymbol,
                                  Id::AddSymbolSet,
                                  Id::AddGobFile,
                                  Id::AddCdtFile,
                                  Id::AddShapefile,
                                  Id::ManageGraphicsObjects,
                                  Id::ExportSectionBathymetry,
                                  Id::ExportSectionStationLabels,
                                  Id::XVariable,
                                  Id::YVariable,
                                  Id::ZVariable,
                                  Id::AnimateTime,
                                  Id::AnimateTimeOfYear,
                                  Id::AnimateVariableRange,
                                  Id::AnimateIsosurface,
                                  Id::Zoom,
                                  Id::AutoZoomIn,
                                  Id::AutoZoomOut,
                                  Id::CurrentWindowProperties,
                                  Id::FullRange,
                                  Id::FullRangeAllWindows,
                                  Id::DerivedVariables};
    for (CommandId id : Commands::idsBetween(Id::LayoutFullScreenMap, Id::LayoutFiveMixed))
        ids.push_back(id);
    ids.insert(ids.end(),
               {Id::LayoutFromViewFile,
                Id::LayoutSurfaceAndScatter,
                Id::ValidDomain,
                Id::FullDomain,
                Id::GlobalMap,
                Id::StationById,
                Id::StationByAccessionNumber,
                Id::StationByName,
                Id::StationFilter,
                Id::DefineSection,
                Id::LoadSection,
                Id::RemoveSection,
                Id::SaveSectionAs,
                Id::SectionProperties,
                Id::Gazetteer,
                Id::ExportStationDots,
                Id::ExportSelectionPolygon,
                Id::WindowLayout,
                Id::SaveViewAs,
                Id::SaveView,
                Id::LoadViews,
                Id::UndoAll,
                Id::ZZoom,
                Id::SetRanges,
                Id::Estimation1D,
                Id::Estimation2D,
                Id::FindOutliers,
                Id::DefinePatch,
                Id::Isopycnals,
                Id::ExportSampleDots,
                Id::ExportContourLines,
                Id::CustomizeSampleFilter,
                Id::AcceptAllData,
                Id::RejectOutliers});
    if (viewer3D)
        ids.push_back(Id::View3D);
    ids.insert(ids.end(),
               {Id::ExportObject, Id::CopyObject, Id::DeleteObject, Id::ObjectToForeground, Id::ObjectUp,
                Id::ObjectDown, Id::ObjectToBackground, Id::DeleteAllObjects, Id::ObjectProperties,
                Id::MoveResizeWindow, Id::DeleteWindow, Id::CreateWindow, Id::CreateOverlayWindow,
                Id::WindowToForeground, Id::WindowUp, Id::WindowDown, Id::WindowToBackground, Id::AcceptLayout,
                Id::Cancel});
    for (CommandId id : ids) {
        QAction* a = action(id);
        if (a && !actions().contains(a))
            addAction(a);
    }
}

void RMainWindow::addActionsToCurrStationDockWin(QWidget* w)
{
    addActionsTo(w, *this,
                 {Id::StationFilter, Id::CruiseInformation, Id::EditMetadata, Id::MetaVariableProperties,
                  Id::CollectMetaStrings});
}

void RMainWindow::addActionsToCurrSampleDockWin(QWidget* w)
{
    addActionsTo(w, *this,
                 {Id::DerivedVariables, Id::AvailabilityInformation, Id::EditData, Id::EditInfoValue,
                  Id::EditSampleData, Id::AddSample, Id::DeleteSample, Id::DataVariableDisplayOrder,
                  Id::DataVariableProperties, Id::CollectDataStrings});
}

void RMainWindow::addActionsToIsoVarDockWin(QWidget* w)
{
    addActionsTo(w, *this, {Id::CustomizeSampleFilter, Id::AcceptAllData, Id::RejectOutliers, Id::IsosurfaceVariables});
}

void RMainWindow::contextMenu(int windowId, QList<GOIdentifier>& objects, QPoint globalPos, bool shift, bool control)
{
    if (!collection())
        return;
    const AppStatus& status = *AppStatus::instance();
    int slot = -1;
    if (status == AppStatus::Ready) {
        const int w = windowId;
        const bool none = objects.isEmpty();
        if (none && w == 0 && !shift && !control)
            slot = 30;
        else if (none && w == 0 && shift && !control)
            slot = 31;
        else if (none && w > 0 && !shift && !control)
            slot = 8;
        else if (none && w > 0 && shift && !control)
            slot = 9;
        else if (none && w == -1)
            slot = 7;
        else if (!none)
            slot = 41;
    } else if (status == AppStatus::LayoutMode) {
        slot = 21;
    }
    if (RMenu* m = menu(slot))
        execPopup(m, globalPos, 1);
}

void RMainWindow::execPopup(RMenu* menu, QPoint globalPos, int context)
{
    popupCtx = context;
    if (menu)
        popupMenu(menu, globalPos);
}

void RMainWindow::popupMenu(RMenu* menu, const QPoint& globalPos)
{
    menu->popup(globalPos);
}

void RMainWindow::setMenuAssignQF()
{
    RMenu* m = menu(10);
    RCollection* coll = collection();
    if (!m || !coll || currVar.kind != RVarIdentifier::DataVar || *AppStatus::instance() != AppStatus::Ready)
        return;
    QELVariable* var = coll->dataVar(currVar.id);
    if (!var)
        return;
    m->clear();
    const QString label = var->nameLabel(false);
    const QString prefix = QStringLiteral("Assign quality flag value to ");
    const QString ellipsis(QChar(0x2026));
    const auto entry = [&](int id, const QString& text, const QString& tip) {
        QAction* a = action(id);
        if (!a)
            a = newAction(id, text + ellipsis, QKeySequence(), QString(), Qt::WindowShortcut);
        a->setStatusTip(tip);
        m->addAction(a);
    };
    entry(432, QStringLiteral("Current Sample"), prefix + QStringLiteral("current %1 value.").arg(label));
    entry(433, QStringLiteral("All Samples of Current Station"),
          prefix + QStringLiteral("all %1 values of current station.").arg(label));
    if (RView* view = currentView()) {
        const RVarIdentifier shown(currVar.id, RVarIdentifier::DataVar);
        const int n = std::min(int(view->dataWins.size()), windowsInMenus);
        for (int i = 0; i < n; ++i) {
            const int axis = view->dataWins[i] ? view->dataWins[i]->axisID(shown) : -1;
            if (axis != 0 && axis != 1)
                continue;
            entry(440 + i, QStringLiteral("All Samples in Window %1").arg(i + 1),
                  prefix + QStringLiteral("all %1 values shown in data window %2.").arg(label).arg(i + 1));
        }
    }
    entry(434, QStringLiteral("All Samples of Valid Stations"),
          prefix + QStringLiteral("all %1 values of all valid stations.").arg(label));
    entry(435, QStringLiteral("All Samples in Collection"),
          prefix + QStringLiteral("all %1 values in collection.").arg(label));
}

void RMainWindow::setMenuWinPr()
{
    RMenu* m = menu(23);
    if (!m)
        return;
    m->clear();
    if (*AppStatus::instance() != AppStatus::Ready)
        return;
    const QString ellipsis(QChar(0x2026));
    const auto entry = [&](int id, const QString& text) {
        QAction* a = action(id);
        if (!a)
            a = newAction(id, text + ellipsis, QKeySequence(), windowPropertiesTip, Qt::WindowShortcut);
        m->addAction(a);
    };
    entry(Commands::windowProperties.first, QStringLiteral("Map"));
    RView* view = currentView();
    const int n = view ? std::min(view->dataWinCount(RDataWindow::AnyScope), windowsInMenus) : 0;
    for (int i = 0; i < n; ++i)
        entry(Commands::windowProperties.first + 1 + i, QStringLiteral("Window %1").arg(i + 1));
}

void RMainWindow::setMenuGotoViews()
{
    // One entry per view tab from two tabs on, one per id of the range.
    constexpr int firstId = Commands::viewTabs.first;
    constexpr int viewsMax = Commands::viewTabs.last - firstId + 1;
    RMenu* m = menu(37);
    if (!m)
        return;
    m->clear();
    if (*AppStatus::instance() != AppStatus::Ready)
        return;
    const QStringList tabs = tabTexts();
    const int n = std::min(int(tabs.size()), viewsMax);
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        QAction* a = action(firstId + i);
        if (!a)
            a = newAction(firstId + i, tabs[i], QKeySequence(), QString(), Qt::WindowShortcut);
        a->setText(tabs[i]);
        a->setStatusTip(QStringLiteral("Selects view %1").arg(tabs[i]));
        m->addAction(a);
    }
}

int RMainWindow::incrementMenuLevelCount()
{
    if (menuLevel == 0) {
        for (QLabel* pane : panes)
            pane->hide();
    }
    statusBar()->clearMessage();
    if (canvasPtr) {
        canvasPtr->trackingRestore = true;
        canvasPtr->setMouseTracking(false);
    }
    return ++menuLevel;
}

int RMainWindow::decrementMenuLevelCount()
{
    // A menu hidden that was never counted as shown leaves the count at 0.
    menuLevel = std::max(0, menuLevel - 1);
    if (menuLevel == 0) {
        statusBar()->clearMessage();
        for (QLabel* pane : panes)
            pane->show();
        statusBar()->repaint();
        if (canvasPtr && canvasPtr->trackingRestore)
            canvasPtr->setMouseTracking(true);
    }
    return menuLevel;
}

void RMainWindow::keyPressEvent(QKeyEvent* event)
{
    static const int keys[] = {Qt::Key_Home,   Qt::Key_End,      Qt::Key_Up,   Qt::Key_Down,
                               Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right};
    const int key = event->key();
    RView* view = currentView();
    RCollection* coll = collection();
    if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys) || !view || !coll || !view->mapWin
        || view->currentStation < 0 || view->mapWin->validStations.size() == 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const auto& valid = view->mapWin->validStations.stationIds;
    const int station = view->currentStation;
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int k = view->currentValID();
        const int m = valid.size();
        int i = key == Qt::Key_Left ? (k <= 0 ? m - 1 : k - 1) : (k + 1 >= m ? 0 : k + 1);
        view->currentChanged(i >= 0 && i < m ? valid[i] : -1, -1, false);
        return;
    }
    RStation* work = coll->station();
    if (work && work->stationID() != station)
        work->readData(station);
    const int count = work && work->stationID() == station ? work->sampleCount() : 0;
    const int c = view->currentSample;
    const int step = std::max(count / 8, 2);
    int sample = 0;
    switch (key) {
    case Qt::Key_Home:
        sample = 0;
        break;
    case Qt::Key_End:
        sample = count - 1;
        break;
    case Qt::Key_Up:
        sample = c <= 0 ? count - 1 : c - 1;
        break;
    case Qt::Key_Down:
        sample = c + 1 >= count ? 0 : c + 1;
        break;
    case Qt::Key_PageUp:
        sample = c - step < 0 ? count - 1 : c - step;
        break;
    default:
        sample = c + step >= count ? 0 : c + step;
        break;
    }
    view->currentChanged(station, sample, false);
}

void RMainWindow::runIfEnabled(CommandId id)
{
    // A shared key's choice must not run a command its state has switched off.
    const QAction* a = action(id);
    if (a && a->isEnabled())
        processMenuID(int(id));
}

void RMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (key == Qt::Key_Escape) {
        // A canvas that leaves the key to its parents hands it back here: it is sent once.
        static bool forwarding = false;
        if (canvasPtr && !forwarding && (*AppStatus::instance() & (AppStatus::PickingPoints | AppStatus::Zooming))) {
            forwarding = true;
            QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), false, 1);
            QCoreApplication::sendEvent(canvasPtr, &escape);
            forwarding = false;
            return;
        }
    } else if (key == Qt::Key_P && (mods & Qt::AltModifier)) {
        const GOIdentifier current = canvasPtr ? canvasPtr->currentGObject() : GOIdentifier(-2, -1, -1);
        if (current == GOIdentifier(-2, -1, -1)) {
            runIfEnabled(popupCtx == 3       ? Id::DataVariableProperties
                             : popupCtx == 2 ? Id::MetaVariableProperties
                                             : Id::CurrentWindowProperties);
            return;
        }
        RView* view = currentView();
        RGObject* object = view ? view->gObject(current) : nullptr;
        if (!object)
            return;
        // Automatic objects are drawn by their window; only its legend and unit arrow have
        // properties of their own.
        if (object->automatic && object->objType != otLegend && object->objType != otUnitArrow)
            return;
        runIfEnabled(Id::ObjectProperties);
        return;
    } else if (key == Qt::Key_F && (mods & Qt::ControlModifier)) {
        const int w = canvasPtr ? canvasPtr->currentWinId : -1;
        if (w > 0)
            runIfEnabled(Id::FullRange);
        else if (w < 0)
            runIfEnabled(Id::FullRangeAllWindows);
        return;
    } else if (key == Qt::Key_E && (mods & Qt::ShiftModifier)) {
        // The metadata editor over the map, the data editor over a data window.
        const int w = canvasPtr ? canvasPtr->currentWinId : -1;
        if (w > 0)
            runIfEnabled(Id::EditData);
        else if (w == 0)
            runIfEnabled(Id::EditMetadata);
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}
