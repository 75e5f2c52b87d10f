#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RResourceIcon.h"

#include "ui/RDialog.h"
#include "util/AppStatus.h"
#include "views/RViewHistory.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QTabBar>

#include <functional>
#include <memory>

namespace {

// What a control shows: its icon drawn at a size where gray and black differ.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool shows(const QPushButton* button, const char* resource)
{
    return iconImage(button->icon()) == iconImage(QIcon(QLatin1String(resource)));
}

// The entries of a menu: "text | id | status tip | shortcut", "---" for a separator.
QStringList entries(const QMenu* menu)
{
    QStringList lines;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            lines << "---";
        else
            lines << QStringLiteral("%1 | %2 | %3 | %4")
                         .arg(a->text())
                         .arg(a->data().toInt())
                         .arg(a->statusTip(), a->shortcut().toString());
    }
    return lines;
}

// A dialog of the window that is only alive.
class OpenDialog : public RDialog
{
public:
    using RDialog::RDialog;
    QString dialogName() const override { return QStringLiteral("OpenDialog"); }
};

} // namespace

// The controls' icons read as PNG draw the pixels of icons made from their file names, in every
// mode and at sizes below, at and above the file's own; a missing resource gives the same empty
// icon.
TEST(ResourceIcon, DrawsThePixelsOfTheIconOfItsFile)
{
    for (const char* name :
         {":/black_grid.png", ":/dark_grid.png", ":/black_undo.png", ":/gray_undo.png", ":/black_redo.png",
          ":/gray_redo.png", ":/black_plus.png", ":/black_save.png", ":/red_save.png"}) {
        SCOPED_TRACE(name);
        const QIcon fromFile(QLatin1String {name});
        const QIcon read = resourceIcon(QLatin1String {name});
        ASSERT_FALSE(fromFile.isNull());
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.availableSizes(), fromFile.availableSizes());
        const QSize own = fromFile.availableSizes().value(0);
        for (const QSize size : {QSize(12, 12), QSize(24, 24), own, own * 2, QSize(30, 18)}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                const QImage expected = fromFile.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
                const QImage got = read.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
                EXPECT_EQ(got, expected) << size.width() << "x" << size.height() << " mode " << mode;
            }
        }
    }
    const QString missing = QStringLiteral(":/no_such_icon.png");
    EXPECT_EQ(resourceIcon(missing).isNull(), QIcon(missing).isNull());
    EXPECT_TRUE(resourceIcon(missing).pixmap(QSize(24, 24)).isNull());
}

class ViewControlsTest : public MenuWindowTest
{
protected:
    // A window with a collection of two stations and one view, ready; every view command
    // dispatched does nothing but the dispatcher's frame.
    MenuWindow* startReady()
    {
        MenuWindow* w = start();
        if (!w)
            return nullptr;
        if (!open(w, makeCollection("controls.qel", {3, 4})))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        for (CommandId id : {CommandId::WindowLayout, CommandId::SaveView, CommandId::SaveViewAs,
                             CommandId::AcceptLayout, CommandId::Cancel, CommandId::CloseView})
            w->setCommandHandler(id, {});
        return w;
    }

    // Clicks and right clicks on every control of the row, the tab bar on its first tab.
    static void useEveryControl(MenuWindow* w)
    {
        for (QPushButton* b : {w->plusButton(), w->undoButton(), w->redoButton(), w->gridButton(), w->saveButton()}) {
            b->click();
            emit b->customContextMenuRequested(QPoint(2, 2));
        }
        QTabBar* tabs = w->viewTabBar();
        emit tabs->tabBarClicked(0);
        emit tabs->tabCloseRequested(0);
        emit tabs->customContextMenuRequested(tabs->tabRect(0).center());
    }
};

// While a dialog of the window is open, and outside the ready status, the controls do nothing;
// the grid button still acts in layout mode.
TEST_F(ViewControlsTest, ControlsIgnoreTheUserWhileBusyOrUnderADialog)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const QString viewName = w->collectionManager()->currentViewName();

    const auto expectNothing = [&](const char* what) {
        SCOPED_TRACE(what);
        w->dispatched.clear();
        w->popups.clear();
        w->setRememberedTabIndex(7);
        useEveryControl(w);
        EXPECT_TRUE(w->dispatched.isEmpty());
        EXPECT_TRUE(w->popups.isEmpty());
        EXPECT_EQ(w->plusMark(), 0);
        EXPECT_EQ(w->rememberedTabIndex(), 7);
        EXPECT_EQ(w->collection(), coll);
        EXPECT_EQ(w->collectionManager()->currentViewName(), viewName);
    };
    {
        OpenDialog dialog(w);
        ASSERT_EQ(w->openDialogCount(), 1);
        expectNothing("dialog open");
        AppStatus::instance()->setAppStatus(AppStatus::LayoutMode);
        expectNothing("dialog open in layout mode");
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
    }
    ASSERT_EQ(w->openDialogCount(), 0);
    for (int status : {int(AppStatus::Working), int(AppStatus::Zooming), int(AppStatus::Printing),
                       int(AppStatus::Ready | AppStatus::Inspecting)}) {
        AppStatus::instance()->setAppStatus(AppStatus::ID(AppStatus::StatusID(status)));
        expectNothing(qPrintable(QStringLiteral("status %1").arg(status)));
    }

    AppStatus::instance()->setAppStatus(AppStatus::LayoutMode);
    w->dispatched.clear();
    useEveryControl(w);
    EXPECT_EQ(w->dispatched, (QList<int> {366, 367}));
}

// In the ready status each button gives its command; the plus button marks the template and pops
// the templates up under itself.
TEST_F(ViewControlsTest, ButtonsDispatchTheirCommands)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    struct Row
    {
        const char* what;
        std::function<void()> use;
        QList<int> expected;
    };
    const Row rows[] = {
        {"grid click", [w] { w->gridButton()->click(); }, {57}},
        {"grid right click", [w] { emit w->gridButton()->customContextMenuRequested(QPoint()); }, {57}},
        {"save click", [w] { w->saveButton()->click(); }, {58}},
        {"save right click", [w] { emit w->saveButton()->customContextMenuRequested(QPoint()); }, {62}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        w->dispatched.clear();
        row.use();
        EXPECT_EQ(w->dispatched, row.expected);
    }

    w->dispatched.clear();
    w->plusButton()->click();
    EXPECT_EQ(w->plusMark(), 1);
    ASSERT_EQ(w->popups.size(), 1);
    EXPECT_EQ(w->popups[0].first, w->menu(22));
    EXPECT_EQ(w->popups[0].second, w->plusButton()->mapToGlobal(QPoint(10, 25)));
    EXPECT_TRUE(w->dispatched.isEmpty());
    // The next single-id command ends the mark.
    w->saveButton()->click();
    EXPECT_EQ(w->plusMark(), 0);
    EXPECT_EQ(w->plusButton()->toolTip(),
              "Opens a template view (left-click) or one or more additional view files (right-click).");
}

// One view: the tab's close button closes the collection without asking about the view's changes.
// Two views: it makes that tab's view current, remembers the tab and closes the view by 500.
TEST_F(ViewControlsTest, TabCloseButtonClosesTheViewOrTheCollection)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    w->currentView()->setModified(true);
    emit w->viewTabBar()->tabCloseRequested(0);
    EXPECT_EQ(w->collection(), nullptr);
    EXPECT_TRUE(w->asked.isEmpty()) << w->asked.join('\n').toStdString();
    EXPECT_TRUE(w->dispatched.isEmpty());

    ASSERT_NE(open(w, makeCollection("two views.qel", {3, 4})), nullptr);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    RCollectionManager* manager = w->collectionManager();
    ASSERT_NE(manager->appendView("$FullScreenMap$", "Second", true), nullptr);
    manager->selectView(w->viewTabBar()->tabText(0));
    ASSERT_EQ(w->viewTabBar()->count(), 2);
    w->dispatched.clear();
    emit w->viewTabBar()->tabCloseRequested(1);
    EXPECT_EQ(w->dispatched, QList<int> {500});
    EXPECT_EQ(w->lastCommandId(), 500);
    EXPECT_EQ(w->rememberedTabIndex(), 1);
    EXPECT_EQ(manager->currentViewName(), w->viewTabBar()->tabText(1));
    EXPECT_NE(w->collection(), nullptr);

    // A click selects the tab's view; beside every tab nothing is selected.
    emit w->viewTabBar()->tabBarClicked(0);
    EXPECT_EQ(manager->currentViewName(), w->viewTabBar()->tabText(0));
    emit w->viewTabBar()->tabBarClicked(-1);
    EXPECT_EQ(manager->currentViewName(), w->viewTabBar()->tabText(0));

    // A right click remembers the tab under the pointer, -1 beside every tab, and selects none.
    QTabBar* tabs = w->viewTabBar();
    emit tabs->customContextMenuRequested(tabs->tabRect(1).center());
    EXPECT_EQ(w->rememberedTabIndex(), 1);
    EXPECT_EQ(manager->currentViewName(), tabs->tabText(0));
    emit tabs->customContextMenuRequested(QPoint(tabs->width() + 50, 2));
    EXPECT_EQ(w->rememberedTabIndex(), -1);
    ASSERT_EQ(w->popups.size(), 2);
    EXPECT_EQ(w->popups.last().first, w->menu(36));
}

// "Goto View" lists the tabs from two on, at most thirty, and reuses its actions.
TEST_F(ViewControlsTest, GotoViewListsTheTabs)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    RMenu* gotoView = w->menu(37);
    w->setMenuGotoViews();
    EXPECT_TRUE(gotoView->actions().isEmpty()) << "one view";

    for (int i = 2; i <= 31; ++i)
        w->addTab(QStringLiteral("View %1").arg(i));
    ASSERT_EQ(w->viewTabBar()->count(), 31);
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    w->setMenuGotoViews();
    EXPECT_TRUE(gotoView->actions().isEmpty()) << "not ready";
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->setMenuGotoViews();
    const QList<QAction*> listed = gotoView->actions();
    ASSERT_EQ(listed.size(), 30);
    for (int i = 0; i < listed.size(); ++i) {
        const QString tab = w->viewTabBar()->tabText(i);
        EXPECT_EQ(listed[i]->data().toInt(), 510 + i);
        EXPECT_EQ(listed[i]->text(), tab);
        EXPECT_EQ(listed[i]->statusTip(), "Selects view " + tab);
    }
    QAction* first = w->action(510);
    w->renameTab(w->viewTabBar()->tabText(0), "Renamed");
    w->setMenuGotoViews();
    EXPECT_EQ(w->action(510), first);
    EXPECT_EQ(first->text(), "Renamed");
}

// Three changes of the view: the Undo menu lists them most recent first and undoes them all by its
// third entry; the Redo menu then lists the oldest change last, which the redo button redoes.
TEST_F(ViewControlsTest, UndoAndRedoMenusFollowTheHistory)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_NE(view->history, nullptr);
    for (const char* memo : {"First", "Second", "Third"})
        ASSERT_TRUE(view->addUndoStep(memo));
    const QString undoKey = QKeySequence(QKeySequence::Undo).toString();
    const QString redoKey = QKeySequence(QKeySequence::Redo).toString();
    EXPECT_EQ(entries(w->menu(27)), (QStringList {
                                         "Undo: Third | 801 | Undo: Third | " + undoKey,
                                         "Undo: Second | 802 | Undo: Second and all Undo above. | ",
                                         "Undo: First | 803 | Undo: First and all Undo above. | ",
                                         "---",
                                         "Undo All Changes | 800 | Undo All Changes | Alt+Z",
                                     }));
    EXPECT_TRUE(w->menu(28)->actions().isEmpty());
    EXPECT_TRUE(shows(w->undoButton(), ":/black_undo.png"));
    EXPECT_TRUE(shows(w->redoButton(), ":/gray_redo.png"));

    w->menu(27)->actions().at(2)->trigger();
    EXPECT_TRUE(view->history->undoList().isEmpty());
    EXPECT_EQ(entries(w->menu(28)), (QStringList {
                                         "Redo: Third | 832 | Redo: Third and all Redo below. | ",
                                         "Redo: Second | 831 | Redo: Second and all Redo below. | ",
                                         "Redo: First | 830 | Redo: First | " + redoKey,
                                     }));
    EXPECT_EQ(entries(w->menu(27)), QStringList {"Undo All Changes | 800 | Undo All Changes | Alt+Z"});
    EXPECT_TRUE(shows(w->redoButton(), ":/black_redo.png"));

    w->dispatched.clear();
    w->redoButton()->click();
    EXPECT_EQ(w->dispatched, QList<int> {830});
    ASSERT_EQ(view->history->undoList().size(), 1);
    EXPECT_EQ(view->history->undoList().first().first, "First");
    EXPECT_EQ(entries(w->menu(27)).first(), "Undo: First | 801 | Undo: First | " + undoKey);

    // The undo button takes the most recent step.
    w->dispatched.clear();
    w->undoButton()->click();
    EXPECT_EQ(w->dispatched, QList<int> {801});
    EXPECT_TRUE(view->history->undoList().isEmpty());
}

// A modified view without undo steps: black undo icon and red save icon; the undo button then
// runs "Undo All Changes". Unmodified and without steps the icons are gray and black.
TEST_F(ViewControlsTest, ModifiedViewWithoutStepsUndoesAllChanges)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    w->setCommandHandler(CommandId::UndoAll, {});
    RView* view = w->currentView();
    ASSERT_TRUE(view->history->undoList().isEmpty());
    w->updateCurrentViewControls(view);
    EXPECT_TRUE(shows(w->undoButton(), ":/gray_undo.png"));
    EXPECT_TRUE(shows(w->saveButton(), ":/black_save.png"));
    w->dispatched.clear();
    w->undoButton()->click();
    EXPECT_TRUE(w->dispatched.isEmpty()) << "nothing to undo";

    // The change ends as commands do, with the ready status.
    view->setModified(true);
    w->updateCurrentViewControls(view);
    w->enableActionStatusChanged(AppStatus::Ready);
    EXPECT_TRUE(shows(w->undoButton(), ":/black_undo.png"));
    EXPECT_TRUE(shows(w->saveButton(), ":/red_save.png"));
    EXPECT_TRUE(shows(w->redoButton(), ":/gray_redo.png"));
    w->undoButton()->click();
    EXPECT_EQ(w->dispatched, QList<int> {800});
}

// Rebuilding the menus again and again keeps one action per id.
TEST_F(ViewControlsTest, RebuiltMenusKeepOneActionPerId)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    for (int i = 2; i <= 5; ++i)
        w->addTab(QStringLiteral("View %1").arg(i));
    for (int round = 0; round < 40; ++round) {
        QStringList undo, redo;
        for (int k = 0; k < round % 21; ++k)
            undo << QStringLiteral("step %1").arg(k);
        for (int k = 0; k < (round * 5) % 21; ++k)
            redo << QStringLiteral("redo %1").arg(k);
        w->setupUndoRedoMenus(redo, undo);
        w->setMenuGotoViews();
    }
    QHash<int, int> perId;
    for (QAction* a : w->findChildren<QAction*>())
        if (!a->isSeparator() && !a->menu())
            ++perId[a->data().toInt()];
    for (int id : {800, 801, 810, 820, 830, 840, 849, 510, 513})
        EXPECT_EQ(perId.value(id), 1) << id;
    const QList<QAction*> undo = w->menu(27)->actions();
    EXPECT_EQ(QSet<QAction*>(undo.begin(), undo.end()).size(), undo.size());
    // Only the next step of each list carries the standard key.
    int withUndoKey = 0;
    for (int id = 801; id <= 820; ++id)
        withUndoKey += w->action(id) && w->action(id)->shortcut() == QKeySequence(QKeySequence::Undo) ? 1 : 0;
    EXPECT_EQ(withUndoKey, 1);
}

// The row above the canvas, for a look: the buttons with their icons and the view tabs.
TEST_F(ViewControlsTest, RowOfControlsIsShown)
{
    MenuWindow* w = startReady();
    ASSERT_NE(w, nullptr);
    w->collectionManager()->appendView("$FullScreenMap$", "Map only", true);
    w->currentView()->setModified(true);
    w->updateCurrentViewControls(w->currentView());
    w->resize(900, 500);
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(saveShot(w, QStringLiteral("view-controls.png")));
    for (QWidget* c : {static_cast<QWidget*>(w->plusButton()), static_cast<QWidget*>(w->viewTabBar())})
        EXPECT_TRUE(c->isVisible());
    RView* view = w->currentView();
    for (const char* memo : {"Zoom map", "Move window 1", "Change window 2 properties"})
        view->addUndoStep(memo);
    RMenu* undo = w->menu(27);
    undo->adjustSize();
    EXPECT_TRUE(saveShot(undo, QStringLiteral("undo-menu.png")));
    w->processMenuID(802);
    RMenu* redo = w->menu(28);
    redo->adjustSize();
    EXPECT_TRUE(saveShot(redo, QStringLiteral("redo-menu.png")));
    w->setMenuGotoViews();
    RMenu* gotoView = w->menu(37);
    gotoView->adjustSize();
    EXPECT_TRUE(saveShot(gotoView, QStringLiteral("goto-view-menu.png")));
    w->hideViewControls();
    for (QWidget* c : {static_cast<QWidget*>(w->plusButton()), static_cast<QWidget*>(w->undoButton()),
                       static_cast<QWidget*>(w->redoButton()), static_cast<QWidget*>(w->gridButton()),
                       static_cast<QWidget*>(w->saveButton()), static_cast<QWidget*>(w->viewTabBar())})
        EXPECT_FALSE(c->isVisible());
}
