// The row of view controls above the canvas: the plus, undo, redo, grid and save buttons and the
// view tab bar, and the "Undo" and "Redo" menus of the current view's history.

#include "app/RMainWindow.h"

#include "app/RMenu.h"
#include "app/RResourceIcon.h"
#include "manager/RCollectionManager.h"
#include "util/AppStatus.h"
#include "views/RView.h"
#include "views/RViewHistory.h"

#include <QAction>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace {

// Menus of the window's table that this row fills or pops up.
constexpr int layoutTemplatesMenu = 22;
// setupUndoRedoMenus fills this menu with the newest step first, so the next step to undo is its
// first command.
constexpr int undoMenu = 27;
// Filled the other way round: the next step to redo is the last command.
constexpr int redoMenu = 28;
constexpr int viewTabsMenu = 36;

// The first or the last entry of a menu that is a command; null when it has none.
QAction* commandEntry(RMenu* menu, bool last)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> entries = menu->actions();
    // Separators are skipped from either end, so a menu that is empty or holds nothing else falls
    // through to null.
    if (last) {
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            if (!(*it)->isSeparator())
                return *it;
    } else {
        for (QAction* a : entries)
            if (!a->isSeparator())
                return a;
    }
    return nullptr;
}

} // namespace

// Needs the buttons and tab bar to exist already: a null one is passed over and stays unconnected.
// Qt connections add up, so a second call would run each slot twice per click.
void RMainWindow::connectViewControls()
{
    const auto connectButton = [this](QPushButton* button, void (RMainWindow::*click)(),
                                      void (RMainWindow::*menuRequest)(const QPoint&)) {
        if (!button)
            return;
        // Without this policy Qt does not emit customContextMenuRequested, and the right-click
        // slot would stay silent.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, click);
        connect(button, &QWidget::customContextMenuRequested, this, menuRequest);
    };
    connectButton(plusBtn, &RMainWindow::onPlusButtonClicked, &RMainWindow::onPlusButtonContextMenuRequested);
    connectButton(undoBtn, &RMainWindow::onUndoButtonClicked, &RMainWindow::onUndoButtonContextMenuRequested);
    connectButton(redoBtn, &RMainWindow::onRedoButtonClicked, &RMainWindow::onRedoButtonContextMenuRequested);
    connectButton(gridBtn, &RMainWindow::onGridButtonClicked, &RMainWindow::onGridButtonContextMenuRequested);
    connectButton(saveBtn, &RMainWindow::onSaveButtonClicked, &RMainWindow::onSaveButtonContextMenuRequested);
    if (tabBar) {
        tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
        // tabBarClicked comes from the mouse alone, unlike currentChanged, so a tab made current
        // by code does not call back into selectView.
        connect(tabBar, &QTabBar::tabBarClicked, this, &RMainWindow::onTabBarClicked);
        connect(tabBar, &QTabBar::tabCloseRequested, this, &RMainWindow::onTabCloseRequested);
        connect(tabBar, &QWidget::customContextMenuRequested, this, &RMainWindow::onShowTabContextMenu);
    }
}

namespace {

// Every control of the row ignores the user while a dialog of the window is open; all but the
// grid button also outside the ready state.
bool ignoresUser(const RMainWindow& window, bool readyOnly)
{
    if (window.openDialogCount() > 0)
        return true;
    // With readyOnly false the open dialogs alone decide, and the grid handlers tell the states
    // apart themselves.
    return readyOnly && *AppStatus::instance() != AppStatus::Ready;
}

} // namespace

void RMainWindow::onPlusButtonClicked()
{
    if (ignoresUser(*this, true))
        return;
    // Set before the menu opens, so a command chosen there finds it at 1; it is set even when
    // there is no menu.
    plusMk = 1;
    if (RMenu* m = menu(layoutTemplatesMenu))
        popupMenu(m, plusBtn->mapToGlobal(QPoint(10, 25)));
}

void RMainWindow::onPlusButtonContextMenuRequested(const QPoint&)
{
    if (ignoresUser(*this, true))
        return;
    // The right click opens no menu here, unlike on undo and redo; it goes straight to the
    // manager.
    if (manager)
        manager->loadViews();
}

void RMainWindow::onUndoButtonClicked()
{
    if (ignoresUser(*this, true))
        return;
    // With no steps in the menu, the first command is Undo All if that action exists, so the click
    // then runs it when it is enabled.
    QAction* first = commandEntry(menu(undoMenu), false);
    if (first && first->isEnabled())
        processMenuID(first->data().toInt());
}

void RMainWindow::onUndoButtonContextMenuRequested(const QPoint& pos)
{
    if (ignoresUser(*this, true))
        return;
    // pos is in the button's own coordinates, while the popup is placed in screen coordinates.
    if (RMenu* m = menu(undoMenu))
        popupMenu(m, undoBtn->mapToGlobal(pos));
}

void RMainWindow::onRedoButtonClicked()
{
    if (ignoresUser(*this, true))
        return;
    QAction* next = commandEntry(menu(redoMenu), true);
    if (next && next->isEnabled())
        processMenuID(next->data().toInt());
}

void RMainWindow::onRedoButtonContextMenuRequested(const QPoint& pos)
{
    if (ignoresUser(*this, true))
        return;
    if (RMenu* m = menu(redoMenu))
        popupMenu(m, redoBtn->mapToGlobal(pos));
}

void RMainWindow::onGridButtonClicked()
{
    // Ready is not demanded, because this button must also work in layout mode, where a click
    // accepts the layout. In other states neither branch below applies and the click does nothing.
    if (ignoresUser(*this, false))
        return;
    const AppStatus& status = *AppStatus::instance();
    if (status == AppStatus::LayoutMode)
        processMenuID(int(CommandId::AcceptLayout));
    else if (status == AppStatus::Ready)
        processMenuID(int(CommandId::WindowLayout));
}

void RMainWindow::onGridButtonContextMenuRequested(const QPoint&)
{
    if (ignoresUser(*this, false))
        return;
    const AppStatus& status = *AppStatus::instance();
    // The right click differs from the left in layout mode only, where it cancels instead of
    // accepting.
    if (status == AppStatus::LayoutMode)
        processMenuID(int(CommandId::Cancel));
    else if (status == AppStatus::Ready)
        processMenuID(int(CommandId::WindowLayout));
}

void RMainWindow::onSaveButtonClicked()
{
    if (ignoresUser(*this, true))
        return;
    processMenuID(int(CommandId::SaveView));
}

void RMainWindow::onSaveButtonContextMenuRequested(const QPoint&)
{
    if (ignoresUser(*this, true))
        return;
    processMenuID(int(CommandId::SaveViewAs));
}

void RMainWindow::onTabBarClicked(int index)
{
    if (ignoresUser(*this, true) || !manager)
        return;
    // Beside every tab the name is empty, which selects nothing.
    manager->selectView(index >= 0 && tabBar ? tabBar->tabText(index) : QString());
}

void RMainWindow::onTabCloseRequested(int index)
{
    if (ignoresUser(*this, true) || !manager || !tabBar || index < 0 || index >= tabBar->count())
        return;
    // The last view goes with its collection, unasked about its changes.
    if (tabBar->count() == 1) {
        // Returns without CloseView, since the collection's closing already takes the view along.
        manager->closeCollection(true, true);
        return;
    }
    // CloseView is sent as a bare command id, so the tab's view is selected and its index left in
    // tabMemo before the command runs. The manager is given the tab's text, not its index.
    manager->selectView(tabBar->tabText(index));
    tabMemo = index;
    processMenuID(int(CommandId::CloseView));
}

void RMainWindow::onShowTabContextMenu(const QPoint& pos)
{
    if (ignoresUser(*this, true) || !tabBar)
        return;
    // tabAt gives -1 beside the tabs, and the menu still opens, so readers of tabMemo must expect
    // that value.
    tabMemo = tabBar->tabAt(pos);
    if (RMenu* m = menu(viewTabsMenu))
        popupMenu(m, tabBar->mapToGlobal(pos));
}

// Rebuilds both menus from memo lists whose last entry is the nearest step. The redo list comes
// first; both parameters have the same type, so swapped arguments would compile unnoticed.
void RMainWindow::setupUndoRedoMenus(const QStringList& redoMemos, const QStringList& undoMemos)
{
    // An action that already exists for the id is reused, so it may carry an older step's text and
    // tip; the loops below therefore set every property anew.
    const auto stepAction = [this](int id) {
        QAction* a = action(id);
        return a ? a : newAction(id, QString(), QKeySequence(), QString(), Qt::WindowShortcut);
    };
    if (RMenu* redo = menu(redoMenu)) {
        redo->clear();
        const int n = redoMemos.size();
        // Ids count down as k goes up. For memos A, B, C they are first + 2, first + 1 and first,
        // so C, the next step, stands at the bottom.
        for (int k = 1; k <= n; ++k) {
            // The last memo is the next step to redo.
            const int id = Commands::redoSteps.first + n - k;
            // Ids beyond the range come first here, so the loop must go on; a break would lose the
            // nearer steps too. With three ids and five memos, k = 1 and 2 are skipped and k = 3
            // to 5 are kept.
            if (id > Commands::redoSteps.last)
                continue;
            const QString& memo = redoMemos[k - 1];
            QAction* a = stepAction(id);
            a->setText(QStringLiteral("Redo: ") + memo);
            a->setShortcutContext(Qt::WindowShortcut);
            if (id == Commands::redoSteps.first) {
                a->setStatusTip(QStringLiteral("Redo: ") + memo);
                a->setShortcut(QKeySequence(QKeySequence::Redo));
            } else {
                a->setStatusTip(QStringLiteral("Redo: ") + memo + QStringLiteral(" and all Redo below."));
                // The key belongs to the nearest step alone; Qt treats a shortcut shared by two
                // enabled actions of a window as ambiguous and triggers neither.
                a->setShortcut(QKeySequence());
            }
            redo->addAction(a);
        }
    }
    if (RMenu* undo = menu(undoMenu)) {
        undo->clear();
        const int n = undoMemos.size();
        // For memos A, B, C the entries are C with first, B with first + 1 and A with first + 2,
        // so running a step includes those above it.
        for (int j = 1; j <= n; ++j) {
            // The most recent step first.
            const int id = Commands::undoSteps.first + j - 1;
            // Ids rise here, so everything after the first one out of range is out as well; the
            // oldest steps are left off.
            if (id > Commands::undoSteps.last)
                break;
            const QString& memo = undoMemos[n - j];
            QAction* a = stepAction(id);
            a->setText(QStringLiteral("Undo: ") + memo);
            a->setShortcutContext(Qt::WindowShortcut);
            if (id == Commands::undoSteps.first) {
                a->setStatusTip(QStringLiteral("Undo: ") + memo);
                a->setShortcut(QKeySequence(QKeySequence::Undo));
            } else {
                a->setStatusTip(QStringLiteral("Undo: ") + memo + QStringLiteral(" and all Undo above."));
                a->setShortcut(QKeySequence());
            }
            undo->addAction(a);
        }
        if (n > 0)
            undo->addSeparator();
        // Added even when there are no steps, but not created here as the step actions are.
        if (QAction* all = action(int(CommandId::UndoAll)))
            undo->addAction(all);
    }
}

void RMainWindow::updateCurrentViewControls(RView* view)
{
    // Without a view the icons and the status bar keep what they last showed.
    if (!view)
        return;
    const RViewHistory* history = view->history;
    // A modified view counts as undoable even with an empty or null history. This sets the icon
    // only; whether a click acts depends on the menu entry being enabled.
    const bool undoable = view->modified || (history && !history->undoList().isEmpty());
    const bool redoable = history && !history->redoList().isEmpty();
    if (saveBtn)
        saveBtn->setIcon(
            resourceIcon(view->modified ? QStringLiteral(":/red_save.png") : QStringLiteral(":/black_save.png")));
    if (undoBtn)
        undoBtn->setIcon(
            resourceIcon(undoable ? QStringLiteral(":/black_undo.png") : QStringLiteral(":/gray_undo.png")));
    if (redoBtn)
        redoBtn->setIcon(
            resourceIcon(redoable ? QStringLiteral(":/black_redo.png") : QStringLiteral(":/gray_redo.png")));
    updateStatusBarModePane(view);
}

void RMainWindow::hideViewControls()
{
    // The casts give the braced list a single element type, which mixed button and tab bar
    // pointers would not.
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn),
                       static_cast<QWidget*>(redoBtn), static_cast<QWidget*>(saveBtn),
                       static_cast<QWidget*>(gridBtn), static_cast<QWidget*>(tabBar)})
        if (w)
            w->hide();
}
