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

// Items of a menu's contents: a command id, a separator or a submenu by its slot.
constexpr int separator = -1;
constexpr int sub(int slot)
{
    return -1000 - slot;
}

// At most this many data windows are offered in the menus of windows.
constexpr int windowsInMenus = 50;

const QString windowPropertiesTip = QStringLiteral("Changes properties of the selected window.");

} // namespace

namespace {

const int S = separator;

// A menu of the window: its slot, title and contents.
struct MenuRecipe
{
    int slot;
    const char* title;
    std::vector<int> items;
};

// Every menu the window makes, by slot.
const std::vector<MenuRecipe>& menuRecipes()
{
    static const std::vector<MenuRecipe> recipes = {
        {0, "&File", {1, 2, 8, 3, S, 4, S, 5, S, sub(26), S, 10}},
        {1, "&Collection", {21, 40, 22, 23, 24, S, 27, 29, S, 30, 31, 32, 33, S, 41, S, 26, 53, S, sub(25)}},
        {2, "&View", {sub(27), sub(28), S, 51, S, 54, 55, S, sub(23), S, 57, sub(22), S, 62, 58, 59, S, 63, S, 60}},
        {3, "&Import", {129, 125, S, sub(50), 126, 133, 124, sub(51), 127, 128, sub(52)}},
        {4, "E&xport", {sub(11), 165, 166, S, 160, 161, S, 155}},
        {5, "&Tools", {182, S, 183, 181, S, sub(13), 180, S, sub(35), S, 417, S, 410, 186, S, 185}},
        {6, "&Help", {201, 206, 207, S, 208, 209, 202, 205, S, 204, 210, S, 203}},
        {7, "Canvas", {419, 5, S, 341, sub(14), S, sub(40), sub(44), 270, S, sub(23), S, 57, sub(22), S, sub(27),
                       sub(28), S, 62, 58, 59}},
        {8, "Data Window", {419, 5, 11, S, 336, 339, S, 358, 357, S, 273, 274, S, 338, 337, S, 330, 331, 332, S, sub(9),
                            S, sub(12), 380}},
        {9, "Extras", {414, 382, S, 391, 384, S, 394, S, 400, 406, S, sub(40), sub(44), 270, S, sub(42), S, sub(20)}},
        {10, "&Assign Quality Flag", {}},
        {11, "Station Data", {153, 154, 156, sub(57), S, 159, 167}},
        {12, "Sample Filter", {64, 65, S, 52}},
        {13, "Find Outliers", {187, 190}},
        {14, "Sample Filter All Windows", {64, 65}},
        {20, "Animation", {311, 312, 314, 313}},
        {21, "Window Layout", {342, 343, S, 344, 345, S, 273, 274, S, 380, S, 330, 331, 332, S, 366, 367}},
        {22, "Layout Templates", {}},
        {23, "Window Properties", {}},
        {25, "Properties", {35, 34, 25, 36, 37, S, 39, S, 38}},
        {26, "&Recent Files", {}},
        {27, "Undo", {}},
        {28, "Redo", {}},
        {30, "Map", {419, 5, 11, S, 336, S, 358, 357, S, 359, 356, 381, S, sub(34), S, 51, S, sub(33), sub(32), S,
                     sub(31), S, 380}},
        {31, "Extras", {414, 382, S, 415, S, sub(40), sub(44), 270, S, sub(43), S, sub(20)}},
        {32, "Manage Section", {292, 293, 291, S, 295, S, 294}},
        {33, "Manage Pick List", {221, 222, 223, 224}},
        {34, "Current Station by", {350, 346, 349}},
        {35, "Other Collection", {188, 189}},
        {36, "View Tabs", {502, S, 62, 58, S, 500, 501, S, sub(37)}},
        {37, "Goto View", {}},
        {40, "Add Graphics Object", {241, 244, 242, 246, 245, 243, 247, 249}},
        {41, "", {262, 263, 264, S, 268, 266, 267, 269, S, 265, 270, S, 261}},
        {42, "Export as Graphics Object", {388, 386, 296, 297}},
        {43, "Export as Graphics Object", {396, 395, 296}},
        {44, "Add Graphics Object from File", {251, 252, 253}},
        {50, "Argo Formats", {121, 122}},
        {51, "NOAA NCEI Formats", {123, 132}},
        {52, "WHP Formats", {130, 131}},
        {57, "WHP Exchange File", {157, 158}},
        {60, "", {51, S, 371, S, 389, S, 420, S, 61}},
        {61, "", {sub(34), S, 372, S, 431}},
        {70, "", {54, S, 370, S, 402, S, 421, S, 56}},
        {71, "", {390, 397, S, sub(10)}},
        {72, "", {398}},
        {73, "", {352, S, 392, 393, S, 430}},
        {80, "", {sub(12), 55}},
    };
    return recipes;
}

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
    for (int item : recipe.items)
        if (item <= sub(0)) {
            const MenuRecipe* s = menuRecipe(sub(0) - item);
            if (sub(0) - item == slot || (s && recipeHolds(*s, slot)))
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
    for (int item : recipe->items) {
        if (item == separator) {
            m->addSeparator();
        } else if (item <= sub(0)) {
            if (RMenu* s = menu(sub(0) - item))
                m->addMenu(s);
        } else if (QAction* a = action(item)) {
            m->addAction(a);
        }
    }
    switch (slot) {
    case 9:
        if (viewer3D) {
            m->addSeparator();
            if (QAction* a = action(162))
                m->addAction(a);
        }
        break;
    case 11:
        if (transposedExport)
            if (QAction* a = action(168))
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
    for (int item : recipe.items) {
        if (item == separator)
            continue;
        if (item <= sub(0)) {
            const MenuRecipe* s = menuRecipe(sub(0) - item);
            if (s && hasKeysOutside(window, *s, own))
                return true;
        } else if (const QAction* a = window.action(item)) {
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
    for (int id : {79, separator, 80, 81, 82, separator, 83, 84, 85, separator, 86, 87, 88, 89, 90, separator, 91, 92,
                   93, 94, 95, 96, separator, 98, 97, separator, 99}) {
        if (id == separator)
            m->addSeparator();
        else if (QAction* a = action(id))
            m->addAction(a);
    }
}

namespace {

void addActionsTo(QWidget* w, const RMainWindow& window, std::initializer_list<int> ids)
{
    if (!w)
        return;
    for (int id : ids) {
        QAction* a = window.action(id);
        // A widget holding the action already keeps it once.
        if (a && !w->actions().contains(a))
            w->addAction(a);
    }
}

} // namespace

void RMainWindow::addActions()
{
    QList<int> ids {419, 5, 221, 222, 223, 224, 414, 382, 241, 244, 242, 246, 245, 243, 247, 249, 251, 252,
                    253, 270, 296, 297, 330, 331, 332, 311, 312, 314, 313, 336, 358, 357, 380, 338, 341, 54};
    for (int id = 79; id <= 97; ++id)
        ids << id;
    ids << QList<int> {99, 98, 359, 356, 381, 350, 346, 349, 51, 292, 293, 291, 295, 294, 415, 396, 395, 57, 62,
                       58, 59, 800, 339, 337, 391, 384, 394, 400, 406, 388, 386, 52, 64, 65};
    if (viewer3D)
        ids << 162;
    ids << QList<int> {262, 263, 264, 268, 266, 267, 269, 265, 261, 342, 343, 344, 345, 273, 271, 272, 274, 366, 367};
    for (int id : ids) {
        QAction* a = action(id);
        if (a && !actions().contains(a))
            addAction(a);
    }
}

void RMainWindow::addActionsToCurrStationDockWin(QWidget* w)
{
    addActionsTo(w, *this, {51, 371, 389, 61, 420});
}

void RMainWindow::addActionsToCurrSampleDockWin(QWidget* w)
{
    addActionsTo(w, *this, {54, 370, 390, 398, 397, 392, 393, 402, 56, 421});
}

void RMainWindow::addActionsToIsoVarDockWin(QWidget* w)
{
    addActionsTo(w, *this, {52, 64, 65, 55});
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

void RMainWindow::runIfEnabled(int id)
{
    // A shared key's choice must not run a command its state has switched off.
    const QAction* a = action(id);
    if (a && a->isEnabled())
        processMenuID(id);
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
            runIfEnabled(popupCtx == 3 ? 56 : popupCtx == 2 ? 61 : 380);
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
        runIfEnabled(261);
        return;
    } else if (key == Qt::Key_F && (mods & Qt::ControlModifier)) {
        const int w = canvasPtr ? canvasPtr->currentWinId : -1;
        if (w > 0)
            runIfEnabled(338);
        else if (w < 0)
            runIfEnabled(341);
        return;
    } else if (key == Qt::Key_E && (mods & Qt::ShiftModifier)) {
        // The metadata editor over the map, the data editor over a data window.
        const int w = canvasPtr ? canvasPtr->currentWinId : -1;
        if (w > 0)
            runIfEnabled(390);
        else if (w == 0)
            runIfEnabled(389);
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}
