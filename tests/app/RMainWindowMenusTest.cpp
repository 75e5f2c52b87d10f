/*
 * Drives the main window's menus, actions, shortcuts and navigation keys through the
 * MenuWindowTest fixture and compares the outcome with tables. A test takes its window from
 * start(), opens a collection where it needs data, and reads actions back as the ids kept in their
 * data(). Commands are judged by the ids that land in dispatched and context menus by what lands
 * in popups, so those lists are cleared before each step that counts them. The application status
 * is shared by the whole process, so the tests that change it end by setting Ready again.
 */
#include "MenuWindowFixture.h"
#include "app/RTextSize.h"

#include "KeyChords.h"
#include "TestGObjects.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RWindow.h"
#include "util/TextFiles.h"

#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Every menu of the table: its slot and title, then its entries (id and text, "---" for a
// separator, "> slot title" for a submenu); first the slots of the menu bar.
QString dumpMenus(const RMainWindow& w)
{
    // Finds a menu's slot by comparing pointers. The null check matters because an unfilled slot
    // also yields null: without it, an entry that has no submenu would match the first empty slot
    // instead of giving -1.
    const auto slotOf = [&w](const QMenu* m) {
        for (int i = 0; i < RMainWindow::menuSlots; ++i)
            if (m && w.menu(i) == m)
                return i;
        return -1;
    };
    QStringList bar;
    for (QAction* a : w.menuBar()->actions())
        bar << QString::number(slotOf(a->menu()));
    QStringList lines {"menu bar: " + bar.join(' ')};
    // Empty slots are left out of the dump, so the expected file lists filled slots only.
    for (int slot = 0; slot < RMainWindow::menuSlots; ++slot) {
        const RMenu* m = w.menu(slot);
        if (!m)
            continue;
        lines << QStringLiteral("menu %1 \"%2\"").arg(slot).arg(m->title());
        // A submenu is written as its slot and title and is not descended into, since its entries
        // appear under its own slot. A submenu that is not in the table shows up as slot -1.
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                lines << "  ---";
            else if (a->menu())
                lines << QStringLiteral("  > %1 \"%2\"").arg(slotOf(a->menu())).arg(a->menu()->title());
            else
                lines << QStringLiteral("  %1 \"%2\"").arg(a->data().toInt()).arg(a->text());
        }
    }
    return lines.join('\n') + '\n';
}

// Keeps the order in which the actions were added. An action that carries no data counts as 0.
QList<int> actionIds(const QWidget& w)
{
    QList<int> ids;
    for (QAction* a : w.actions())
        ids << a->data().toInt();
    return ids;
}

// Reports the first differing line only, because one missing entry shifts all lines after it. The
// ASSERT needs a void function and leaves just this helper, so the calling test goes on when the
// file cannot be opened.
void expectSameLines(const QString& actual, const QString& expectedFile)
{
    QFile file(expectedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << expectedFile.toStdString();
    const QStringList expected = QString::fromUtf8(file.readAll()).split('\n');
    const QStringList got = actual.split('\n');
    // Runs to the longer of the two lists. value() gives an empty string past the end, so a
    // missing line is reported as a difference, while extra blank lines at the end of either text
    // compare as equal.
    for (int i = 0; i < std::max(expected.size(), got.size()); ++i) {
        if (expected.value(i) != got.value(i)) {
            ADD_FAILURE() << "line " << i + 1 << ": expected \"" << expected.value(i).toStdString() << "\", got \""
                          << got.value(i).toStdString() << "\"";
            return;
        }
    }
}

} // namespace

// The menus as they are built at start, without and with the two optional parts.
TEST_F(MenuWindowTest, EveryMenuOfTheTable)
{
    MenuWindow* w = start(false);
    ASSERT_NE(w, nullptr);
    expectSameLines(dumpMenus(*w), testDataDir() + "app/menus.txt");
    // The first window is gone before the second one is started, so the two dumps cannot share
    // menus or actions.
    delete w;

    w = start(true);
    ASSERT_NE(w, nullptr);
    expectSameLines(dumpMenus(*w), testDataDir() + "app/menus-optional.txt");
}

TEST_F(MenuWindowTest, ActionListsOfTheWindowAndTheDocks)
{
    // The order counts as well as the ids, because whole lists are compared.
    QList<int> expected {419, 5, 221, 222, 223, 224, 414, 382, 241, 244, 242, 246, 245, 243, 247, 249, 251, 252, 253,
                         270, 296, 297, 330, 331, 332, 311, 312, 314, 313, 336, 358, 357, 380, 338, 341, 54,  79,
                         80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,
                         99,  98,  359, 356, 381, 350, 346, 349, 51,  292, 293, 291, 295, 294, 415, 396, 395, 57,
                         62,  58,  59,  800, 339, 337, 391, 384, 394, 400, 406, 388, 386, 52,  64,  65};
    // Kept apart from the list above because the optional action 162 belongs between the two: with
    // the option on, the ids run 64, 65, 162, 262, 263.
    const QList<int> tail {262, 263, 264, 268, 266, 267, 269, 265, 261, 342, 343, 344, 345, 273, 271, 272, 274, 366, 367};
    for (const bool optional : {false, true}) {
        SCOPED_TRACE(optional);
        // Removes the window of the round before. If there is none in the first round, deleting
        // null does nothing.
        delete RMainWindow::existing();
        MenuWindow* w = start(optional);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(actionIds(*w), expected + (optional ? QList<int> {162} : QList<int> {}) + tail);
    }

    RMainWindow* w = RMainWindow::existing();
    QWidget station, sample, iso;
    // Filling the docks a second time must leave their lists as they are. The exact comparisons
    // below would fail on any id that came twice.
    for (int twice = 0; twice < 2; ++twice) {
        w->addActionsToCurrStationDockWin(&station);
        w->addActionsToCurrSampleDockWin(&sample);
        w->addActionsToIsoVarDockWin(&iso);
    }
    // A null dock must be accepted without a crash; there is nothing to compare afterwards.
    w->addActionsToCurrStationDockWin(nullptr);
    EXPECT_EQ(actionIds(station), (QList<int> {51, 371, 389, 61, 420}));
    EXPECT_EQ(actionIds(sample), (QList<int> {54, 370, 390, 398, 397, 392, 393, 402, 56, 421}));
    EXPECT_EQ(actionIds(iso), (QList<int> {52, 64, 65, 55}));
}

namespace {

// A menu's entries as one line: texts, "---" for a separator, "> title" for a submenu.
QString entryLine(const QMenu& m)
{
    // A menu "A" with an entry "B", a separator and a submenu "C" gives "A: B|---|> C". A menu
    // without entries gives a line that ends in ": ", which the test below looks for.
    QStringList entries;
    for (QAction* a : m.actions())
        entries << (a->isSeparator() ? QStringLiteral("---") : a->menu() ? "> " + a->menu()->title() : a->text());
    return m.title() + ": " + entries.join('|');
}

} // namespace

// A menu of the bar shown from the bar, never asked for before, holds the entries the table gives it.
TEST_F(MenuWindowTest, MenusOfTheBarHoldTheirEntriesWhenShown)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->show();
    QStringList shown;
    for (QAction* entry : w->menuBar()->actions()) {
        QMenu* m = entry->menu();
        ASSERT_NE(m, nullptr);
        // popup() returns at once, unlike exec(), so the entries can be read while the menu is
        // open. The menu is reached through its bar entry and not through menu(slot), so that
        // asking for it cannot be what fills it.
        m->popup(QPoint(10, 10));
        shown << entryLine(*m);
        m->hide();
    }
    delete w;

    // A fresh window is needed here: in the first one the menus have already been shown, so asking
    // for them would prove nothing.
    w = start();
    ASSERT_NE(w, nullptr);
    QStringList asked;
    // Slots 0 to 6 are the menus of the bar, in bar order. The comparison therefore also fixes
    // their number and sequence.
    for (int slot = 0; slot < 7; ++slot)
        asked << entryLine(*w->menu(slot));
    EXPECT_EQ(shown, asked);
    // Two sets of empty menus would compare as equal, so each line is also checked for entries.
    for (const QString& line : shown)
        EXPECT_FALSE(line.endsWith(": ")) << line.toStdString();
}

// The keys of the bar's commands work before any menu was shown: those the window holds itself and
// those only the bar's menus hold.
TEST_F(MenuWindowTest, KeysOfTheBarsCommandsWorkBeforeTheirMenusShow)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    // Qt delivers window shortcuts only in the active window, so typing before this point could
    // trigger nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const QList<QAction*> own = w->actions();
    for (int id : {1, 2, 3, 201, 51, 57}) {
        SCOPED_TRACE(id);
        QAction* a = w->action(id);
        ASSERT_NE(a, nullptr);
        ASSERT_FALSE(a->shortcut().isEmpty());
        // Both kinds are among them.
        EXPECT_EQ(own.contains(a), id == 51 || id == 57);
        // With an empty handler in place the test observes just the dispatch. The action is then
        // enabled because a disabled one ignores its shortcut.
        w->setCommandHandler(CommandId(id), {});
        a->setEnabled(true);
        // The number holds key and modifiers together and the mask splits them: Ctrl+N is
        // 0x0400004E, which gives the key 0x4E and the modifier 0x04000000.
        const int key = a->shortcut()[0];
        w->dispatched.clear();
        QTest::keyClick(w, Qt::Key(key & ~Qt::KeyboardModifierMask), Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        EXPECT_EQ(w->dispatched, QList<int> {id});
    }
}

// The text size gives every widget of the window its size: the bar, its menus made at
// start and later, the context menus, the status panes and the row of view controls.
TEST_F(MenuWindowTest, TextSizeReachesEveryWidget)
{
    // The setting is written before start() so that it is in place while the window and its first
    // menus are built.
    writeSettings("[Font]\ntxtFontPtSize = 9\n");
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(RTextSize::pointSize(), 9);
    w->show();
    QCoreApplication::processEvents();
    // value(0) gives null when there are no status labels, and the null check in the loop then
    // reports it instead of the test crashing.
    QList<QWidget*> widgets {w->menuBar(), w->statusLabels().value(0), w->viewTabBar(), w->plusButton()};
    for (int slot : {0, 3, 6, 22, 50, 7, 30})
        widgets << w->menu(slot);
    for (QWidget* widget : widgets) {
        ASSERT_NE(widget, nullptr);
        // Qt puts off polishing until a widget is first shown. Most of these menus never are, so
        // their final font has to be forced before it is read.
        widget->ensurePolished();
        EXPECT_EQ(widget->font().pointSize(), 9) << widget->metaObject()->className();
    }
}

// A replaced action leaves every menu it was in; a replaced menu leaves the menus it was in.
TEST_F(MenuWindowTest, ReplacedActionsAndMenus)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    QAction* old = w->action(414);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(w->menu(31)->actions().contains(old));
    ASSERT_TRUE(w->menu(9)->actions().contains(old));
    // Using an id that is already taken replaces the action. The new one joins no menu by itself;
    // the test adds it to menu 9 only.
    QAction* fresh = w->newAction(414, "Statistics", "Shows statistics.");
    w->menu(9)->addAction(fresh);
    // Counts plain entries with id 414, leaving out separators and submenus. If the old action had
    // stayed in menu 9 the count would be 2.
    int inNine = 0;
    for (QAction* a : w->menu(9)->actions())
        inNine += a->data().toInt() == 414 && !a->isSeparator() && !a->menu();
    EXPECT_EQ(inNine, 1);
    for (QAction* a : w->menu(31)->actions())
        EXPECT_FALSE(a->data().toInt() == 414 && !a->menu() && !a->isSeparator());

    // Menu 26 is a submenu of menu 0. Replacing it takes the old entry out and does not insert the
    // new menu, so menu 0 ends up one entry shorter.
    const int before = w->menu(0)->actions().size();
    RMenu* recent = w->newMenu(26, "&Recent Files");
    EXPECT_EQ(w->menu(26), recent);
    EXPECT_EQ(w->menu(0)->actions().size(), before - 1);
    // Slots 81 and -1 are outside the table and must give null rather than a menu that belongs
    // nowhere.
    EXPECT_EQ(w->newMenu(81, "none"), nullptr);
    EXPECT_EQ(w->newMenu(-1, "none"), nullptr);
    EXPECT_EQ(w->menu(81), nullptr);
    EXPECT_EQ(recent->statusTip(), "...");
    EXPECT_TRUE(recent->testAttribute(Qt::WA_MouseTracking));
}

// While menus are open the panes are hidden and the canvas does not track the mouse.
TEST_F(MenuWindowTest, OpenMenusAreCounted)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->show();
    RCanvas* canvas = w->canvasWidget();
    // Tracking starts switched on, so that both its loss while menus are open and its return
    // afterwards can be seen.
    canvas->setMouseTracking(true);
    const auto panesHidden = [w] {
        for (QLabel* pane : w->statusLabels())
            if (!pane->isHidden())
                return false;
        return true;
    };
    RMenu* file = w->menu(0);
    RMenu* recent = w->menu(26);
    // The signals are emitted by hand, so nested menus can be opened and closed in a chosen order
    // without real popups. The level goes 1, 2, 1, 0, and the panes must stay hidden until it is
    // back at 0.
    emit file->aboutToShow();
    emit recent->aboutToShow();
    EXPECT_EQ(w->menuLevelCount(), 2);
    EXPECT_TRUE(panesHidden());
    EXPECT_FALSE(canvas->hasMouseTracking());
    emit recent->aboutToHide();
    EXPECT_EQ(w->menuLevelCount(), 1);
    EXPECT_TRUE(panesHidden());
    emit file->aboutToHide();
    EXPECT_EQ(w->menuLevelCount(), 0);
    for (QLabel* pane : w->statusLabels())
        EXPECT_FALSE(pane->isHidden());
    EXPECT_TRUE(canvas->hasMouseTracking());
    // One hide too many must not take the level below 0, or the next menu to open would be counted
    // wrongly.
    emit file->aboutToHide();
    EXPECT_EQ(w->menuLevelCount(), 0);

    // An entry chosen with the mouse leaves the tracking to the command; Escape brings it back.
    emit file->aboutToShow();
    // The point (-5, -5) is outside the menu, so the release hits no entry and no command runs.
    // What is tested is the release itself, which clears trackingRestore.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-5, -5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(file, &release);
    EXPECT_FALSE(canvas->trackingRestore);
    emit file->aboutToHide();
    // With trackingRestore cleared, closing the last menu leaves tracking off.
    EXPECT_FALSE(canvas->hasMouseTracking());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(file, &escape);
    EXPECT_TRUE(canvas->trackingRestore);

    // The command of a chosen entry shows the panes again and tracks the mouse.
    emit file->aboutToShow();
    // Clears the flag by hand, as a mouse choice would. Tracking is still off from the step above,
    // so finding it on after the trigger shows that the command turned it on.
    canvas->trackingRestore = false;
    ASSERT_NE(w->action(419), nullptr);
    w->action(419)->trigger();
    EXPECT_EQ(w->dispatched, QList<int> {419});
    EXPECT_TRUE(canvas->hasMouseTracking());
    for (QLabel* pane : w->statusLabels())
        EXPECT_FALSE(pane->isHidden());
    // Pairs with the aboutToShow sent before the trigger.
    emit file->aboutToHide();
}

// Which menu a right click on the canvas pops up, by status, window, objects and keys.
TEST_F(MenuWindowTest, ContextMenusOfTheCanvas)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    QList<GOIdentifier> none;
    QList<GOIdentifier> one {GOIdentifier(1, 0, 0)};
    // Nothing may pop up before a collection is open, although the status and window would
    // otherwise allow a menu.
    w->contextMenu(0, none, QPoint(10, 10), false, false);
    EXPECT_TRUE(w->popups.isEmpty()) << "no collection";

    ASSERT_NE(open(w, makeCollection("three.qel", {3, 4, 5})), nullptr);
    struct Row
    {
        int status;
        int window;
        bool objects;
        bool shift;
        bool control;
        int menu;
    };
    const int R = AppStatus::Ready;
    const int L = AppStatus::LayoutMode;
    // A menu of -1 means that nothing pops up. In Ready, objects under the mouse win over window
    // and keys: window 0 with Control alone gives nothing, but with an object it gives 41. In
    // LayoutMode the menu is 21 even with objects and both keys.
    const Row rows[] = {
        {R, 0, false, false, false, 30},  {R, 0, false, true, false, 31},   {R, 0, false, false, true, -1},
        {R, 0, false, true, true, -1},    {R, 2, false, false, false, 8},   {R, 2, false, true, false, 9},
        {R, 1, false, false, true, -1},   {R, -1, false, false, false, 7},  {R, -1, false, true, false, 7},
        {R, -1, false, false, true, 7},   {R, -2, false, false, false, -1}, {R, 0, true, false, true, 41},
        {R, -1, true, true, false, 41},   {R, 2, true, false, false, 41},   {L, 0, false, false, false, 21},
        {L, 2, true, true, true, 21},     {L, -1, false, false, true, 21},  {AppStatus::Working, 0, false, false, false, -1},
        {AppStatus::Zooming, -1, false, false, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("status %1 window %2 objects %3 shift %4 control %5")
                         .arg(row.status)
                         .arg(row.window)
                         .arg(row.objects)
                         .arg(row.shift)
                         .arg(row.control)
                         .toStdString());
        AppStatus::instance()->setAppStatus(AppStatus::ID(AppStatus::StatusID(row.status)));
        w->popups.clear();
        // The context starts at 3, a value contextMenu() does not leave behind when it pops
        // something up. So 3 afterwards means untouched and 1 means that a menu was shown.
        w->setPopupContext(3);
        w->contextMenu(row.window, row.objects ? one : none, QPoint(40, 50), row.shift, row.control);
        if (row.menu < 0) {
            EXPECT_TRUE(w->popups.isEmpty());
            EXPECT_EQ(w->popupContext(), 3);
            continue;
        }
        ASSERT_EQ(w->popups.size(), 1);
        EXPECT_EQ(w->popups.first().first, w->menu(row.menu));
        EXPECT_EQ(w->popups.first().second, QPoint(40, 50));
        EXPECT_EQ(w->popupContext(), 1);
    }
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    // When execPopup() is called directly, its last argument becomes the popup context.
    w->execPopup(w->menu(70), QPoint(1, 2), 3);
    EXPECT_EQ(w->popupContext(), 3);
    EXPECT_EQ(w->popups.last().first, w->menu(70));
}

// The menus rebuilt before they show: window properties and quality-flag assignment list the
// data windows, never more than 50.
TEST_F(MenuWindowTest, WindowPropertiesAndQualityFlagMenus)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("three.qel", {3, 4, 5}), "$FullScreenMap$");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mapWin, nullptr);
    // Window k shows Temp (1) on X when k is even, on Z when k is odd; Depth (0) on Y.
    for (int k = 1; k <= 52; ++k)
        view->appendDataWindow(nullptr, RDataWindow::SCATTER, 5, 1, 5, 1, k % 2 ? 0 : 1, false, 0, true,
                               k % 2 ? 1 : int(QEL::missINT32), false);
    // Two windows more than the limit of 50, so the cut-off can be seen.
    ASSERT_EQ(view->dataWins.size(), 52);
    const auto entries = [](const QMenu* m) {
        QList<int> ids;
        for (QAction* a : m->actions())
            ids << a->data().toInt();
        return ids;
    };

    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->setMenuWinPr();
    // The map has id 700 and window n has 700 + n, so the last entry is 750 for window 50. Windows
    // 51 and 52 get no entry and no action.
    QList<int> windows {700};
    for (int i = 0; i < 50; ++i)
        windows << 701 + i;
    EXPECT_EQ(entries(w->menu(23)), windows);
    EXPECT_EQ(w->action(700)->text(), QStringLiteral("Map") + QChar(0x2026));
    EXPECT_EQ(w->action(750)->text(), QStringLiteral("Window 50") + QChar(0x2026));
    EXPECT_EQ(w->action(750)->statusTip(), "Changes properties of the selected window.");
    EXPECT_EQ(w->action(751), nullptr);
    // The same pointer after a second rebuild shows that the action was reused, not replaced by an
    // equal one.
    QAction* map = w->action(700);
    w->setMenuWinPr();
    EXPECT_EQ(w->action(700), map) << "made once, then reused";
    AppStatus::instance()->setAppStatus(AppStatus::LayoutMode);
    w->setMenuWinPr();
    EXPECT_TRUE(w->menu(23)->actions().isEmpty());

    // Quality flags: only for a data variable, in the ready status.
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::MetaVar));
    w->setMenuAssignQF();
    EXPECT_TRUE(w->menu(10)->actions().isEmpty());
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::DataVar));
    w->setMenuAssignQF();
    // The id is 440 plus the zero-based window index, so window 2 has 441 and window 50 has 489.
    // Temp is on X in the even windows only, which makes 25 window entries between the two leading
    // and two trailing ones.
    QList<int> flags {432, 433};
    for (int i = 1; i < 50; i += 2)
        flags << 440 + i;
    flags << 434 << 435;
    EXPECT_EQ(entries(w->menu(10)), flags);
    const QString label = w->collection()->dataVar(1)->nameLabel(false);
    EXPECT_EQ(w->action(441)->text(), QStringLiteral("All Samples in Window 2") + QChar(0x2026));
    EXPECT_EQ(w->action(441)->statusTip(),
              QStringLiteral("Assign quality flag value to all %1 values shown in data window 2.").arg(label));
    EXPECT_EQ(w->action(432)->statusTip(), QStringLiteral("Assign quality flag value to current %1 value.").arg(label));
    EXPECT_EQ(w->action(435)->statusTip(),
              QStringLiteral("Assign quality flag value to all %1 values in collection.").arg(label));
    EXPECT_EQ(w->action(440), nullptr) << "window 1 shows the variable as Z only";
    // The ids between the fixed entries and the first window entry stay unused.
    for (int id = 436; id < 440; ++id)
        EXPECT_EQ(w->action(id), nullptr);

    // Depth is on the Y axis of every window; an unknown variable or another status keeps the menu.
    w->setCurrentVariable(RVarIdentifier(0, RVarIdentifier::DataVar));
    w->setMenuAssignQF();
    // Two leading entries, 50 windows and two trailing ones make 54.
    EXPECT_EQ(w->menu(10)->actions().size(), 54);
    EXPECT_EQ(w->action(432)->statusTip(),
              QStringLiteral("Assign quality flag value to current %1 value.")
                  .arg(w->collection()->dataVar(0)->nameLabel(false)));
    w->setCurrentVariable(RVarIdentifier(7, RVarIdentifier::DataVar));
    w->setMenuAssignQF();
    EXPECT_EQ(w->menu(10)->actions().size(), 54);
    // Variable 1 would give 2 + 25 + 2 = 29 entries if the menu were rebuilt. Finding 54 shows
    // that the Working status left it alone.
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::DataVar));
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    w->setMenuAssignQF();
    EXPECT_EQ(w->menu(10)->actions().size(), 54);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
}

// The arrow, page, Home and End keys through the samples of the current station and the valid
// stations.
TEST_F(MenuWindowTest, KeysMoveThroughSamplesAndStations)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("keys.qel", {10, 40, 3}), "$FullScreenMap$");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->mapWin, nullptr);
    // The canvas is drawn before the valid stations are read from the map window; all three
    // stations are expected in the list by then.
    w->drawCanvas(true, 0);
    const QVector<int> valid = view->mapWin->validStations.stationIds;
    ASSERT_EQ(valid.size(), 3);
    // The event goes straight to the window's handler, so the window needs neither to be shown nor
    // to have the focus.
    const auto press = [w](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    };
    // Looks a station up by its number of samples instead of assuming that ids follow the order
    // given to makeCollection(). Gives -1 when none matches.
    const auto stationOf = [w](int samples) {
        RStation st(w->collection(), 1);
        for (int id = 0; id < w->collection()->stationCount(); ++id)
            if (st.readData(id) == QEL::NoErr && st.sampleCount() == samples)
                return id;
        return -1;
    };
    const int ten = stationOf(10);
    const int forty = stationOf(40);
    ASSERT_GE(ten, 0);
    ASSERT_GE(forty, 0);

    // Without a current station nothing moves.
    view->currentStation = -1;
    for (int key : {Qt::Key_Up, Qt::Key_Right, Qt::Key_Home, Qt::Key_PageDown}) {
        press(key);
        EXPECT_EQ(view->currentStation, -1);
    }

    struct Row
    {
        int station;
        int sample;
        int key;
        int expected;
    };
    // The page step depends on the station: 2 samples for the one with 10, 5 for the one with 40.
    // Running past an end lands on the opposite end and does not carry the remainder over: from 36
    // of 40, Page Down aims at 41 and gives 0, not 1.
    const Row rows[] = {
        {ten, 0, Qt::Key_Up, 9},         {ten, 4, Qt::Key_Up, 3},         {ten, 9, Qt::Key_Down, 0},
        {ten, 3, Qt::Key_Down, 4},       {ten, 6, Qt::Key_Home, 0},       {ten, 2, Qt::Key_End, 9},
        {ten, 5, Qt::Key_PageUp, 3},     {ten, 1, Qt::Key_PageUp, 9},     {ten, 7, Qt::Key_PageDown, 9},
        {ten, 8, Qt::Key_PageDown, 0},   {forty, 20, Qt::Key_PageUp, 15}, {forty, 20, Qt::Key_PageDown, 25},
        {forty, 36, Qt::Key_PageDown, 0}, {forty, 3, Qt::Key_PageUp, 39},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("station %1 sample %2 key %3").arg(row.station).arg(row.sample).arg(row.key).toStdString());
        view->currentChanged(row.station, row.sample, false);
        // Makes sure the row really starts at its sample, since a wrong start could still reach
        // the expected one.
        ASSERT_EQ(view->currentSample, row.sample);
        press(row.key);
        EXPECT_EQ(view->currentStation, row.station);
        EXPECT_EQ(view->currentSample, row.expected);
    }

    // Left and Right go round the valid stations.
    view->currentChanged(valid.last(), 1, false);
    press(Qt::Key_Right);
    EXPECT_EQ(view->currentStation, valid.first());
    press(Qt::Key_Right);
    EXPECT_EQ(view->currentStation, valid[1]);
    // The two steps left go from the second valid station to the first, and from there round to
    // the last.
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    EXPECT_EQ(view->currentStation, valid.last());
    // Moving through the data is done by the window itself and must not pass through command
    // dispatch.
    EXPECT_TRUE(w->dispatched.isEmpty());
}

// The shared shortcuts on a shown window: Qt finds Alt+P and Ctrl+F ambiguous and triggers none;
// the key release chooses the command, whichever of the two keys is let go first.
TEST_F(MenuWindowTest, SharedShortcutsAreResolvedOnRelease)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    RView* view = open(w, makeCollection("keys.qel", {3, 4}), "$FullScreenMap$");
    ASSERT_NE(view, nullptr);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    RCanvas* canvas = w->canvasWidget();
    AppStatus::instance()->setAppStatus(AppStatus::Ready);

    // Only which id is dispatched counts here: the rows would run on the stand-in objects.
    for (CommandId id :
         {CommandId::DataVariableProperties, CommandId::MetaVariableProperties, CommandId::ObjectProperties,
          CommandId::FullRange, CommandId::FullRangeAllWindows, CommandId::CurrentWindowProperties})
        w->setCommandHandler(id, {});
    // The release chooses only when Qt found the press ambiguous: every action of the two keys
    // is enabled, whatever the window's state.
    for (int id : {56, 61, 261, 380, 338, 341, 356})
        w->action(id)->setEnabled(true);
    // Three objects for the rows below: number 0 is an automatic legend, 1 another automatic
    // object, 2 one that is not automatic.
    auto* legend = new PickObject(view->cnvsWin, QRect(10, 10, 20, 20));
    legend->objType = otLegend;
    legend->automatic = true;
    auto* title = new PickObject(view->cnvsWin, QRect(40, 10, 20, 20));
    title->automatic = true;
    auto* user = new PickObject(view->cnvsWin, QRect(70, 10, 20, 20));
    view->cnvsWin->gObjList << legend << title << user;
    // The canvas list may already hold objects, so the rows count from the place of the legend.
    // Object 9 becomes first + 9, which is past the end of the list and stands for an id with no
    // object behind it.
    const int first = view->cnvsWin->gObjList.size() - 3;

    struct Row
    {
        int key;
        Qt::KeyboardModifiers mods;
        int context;
        int object;
        int window;
        QList<int> expected;
    };
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // For Alt+P an object under the mouse decides before the popup context: context 3 alone gives
    // 56, with the legend or the user object it gives 261, and with the other automatic object
    // nothing. Ctrl+F goes by the window: 1 gives 338, -1 gives 341 and 0 nothing. Without the
    // modifier neither key runs anything.
    const Row rows[] = {
        {Qt::Key_P, alt, 3, -1, -1, {56}},   {Qt::Key_P, alt, 2, -1, -1, {61}},
        {Qt::Key_P, alt, 1, -1, -1, {380}},  {Qt::Key_P, alt, 0, -1, 2, {380}},
        {Qt::Key_P, alt, 3, 2, -1, {261}},   {Qt::Key_P, alt, 3, 0, -1, {261}},
        {Qt::Key_P, alt, 3, 1, -1, {}},      {Qt::Key_P, alt, 3, 9, -1, {}},
        {Qt::Key_P, Qt::NoModifier, 3, -1, -1, {}},
        {Qt::Key_F, ctrl, 0, -1, 1, {338}},  {Qt::Key_F, ctrl, 0, -1, -1, {341}},
        {Qt::Key_F, ctrl, 2, -1, 0, {}},     {Qt::Key_F, Qt::NoModifier, 0, -1, 1, {}},
    };
    for (const Row& row : rows)
        for (const bool modifierFirst : {false, true}) {
            SCOPED_TRACE(QStringLiteral("key %1 context %2 object %3 window %4%5")
                             .arg(row.key)
                             .arg(row.context)
                             .arg(row.object)
                             .arg(row.window)
                             .arg(modifierFirst ? ", modifier let go first" : "")
                             .toStdString());
            // The state is set anew for each chord, so no row depends on what the one before it
            // left in the window or the canvas.
            w->setPopupContext(row.context);
            canvas->currentWinId = row.window;
            canvas->objectsUnderMouse.clear();
            if (row.object >= 0)
                canvas->objectsUnderMouse << GOIdentifier(-1, first + row.object, 0);
            w->dispatched.clear();
            keychords::typeChord<QWidget>(w, row.key, row.mods, modifierFirst);
            EXPECT_EQ(w->dispatched, row.expected);
            // A row that runs nothing has no id of its own to compare with the last command.
            if (!row.expected.isEmpty()) {
                EXPECT_EQ(w->lastCommandId(), row.expected.last());
            }
        }
    // A P let go alone, with no ambiguous press before it, runs nothing.
    w->setPopupContext(3);
    canvas->currentWinId = -1;
    canvas->objectsUnderMouse.clear();
    w->dispatched.clear();
    // The context is 3 with nothing under the mouse, which gave 56 after a full chord. Only the
    // missing press can be the reason that nothing runs now.
    keychords::keyEvent(static_cast<QWidget*>(w), false, Qt::Key_P, Qt::NoModifier);
    EXPECT_TRUE(w->dispatched.isEmpty());

    // Escape goes to the canvas while a canvas tool runs.
    struct EscapeSpy : QObject
    {
        int releases = 0;
        // Counts the Escape releases that reach the canvas. Returning false lets each event
        // continue to the canvas as usual.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                ++releases;
            return false;
        }
    } spy;
    canvas->installEventFilter(&spy);
    for (AppStatus::StatusID status : {AppStatus::PickingPoints, AppStatus::Zooming, AppStatus::Ready}) {
        AppStatus::instance()->setAppStatus(status);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &release);
    }
    // One release each for PickingPoints and Zooming; in Ready the canvas gets none.
    EXPECT_EQ(spy.releases, 2);
    canvas->removeEventFilter(&spy);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    // The stand-ins leave before the view is closed, which would take the legend one for a legend.
    for (RGObject* object : {static_cast<RGObject*>(legend), static_cast<RGObject*>(title),
                             static_cast<RGObject*>(user)}) {
        // The pointer leaves the list before the object is deleted, so the canvas never holds a
        // dangling one.
        view->cnvsWin->gObjList.removeOne(object);
        delete object;
    }
}

// Two menus as the user sees them.
TEST_F(MenuWindowTest, MenuPictures)
{
    MenuWindow* w = start(true);
    ASSERT_NE(w, nullptr);
    w->show();
    for (int slot : {0, 30, 8, 9}) {
        RMenu* m = w->menu(slot);
        m->popup(QPoint(20, 20));
        // Lets the popup be laid out and painted before it is grabbed.
        QCoreApplication::processEvents();
        const QPixmap picture = m->grab();
        // A rough check that the entries take up room: a menu with 10 of them must be more than 50
        // pixels high.
        EXPECT_GT(picture.height(), 5 * m->actions().size());
        // For a look at them: QUELARA_SCREENSHOTS names a folder.
        const QString folder = qEnvironmentVariable("QUELARA_SCREENSHOTS");
        // With the variable unset the folder is empty and no picture is written.
        if (!folder.isEmpty())
            picture.save(QStringLiteral("%1/menu-%2.png").arg(folder).arg(slot));
        m->hide();
    }
    // A menu of the bar that gets its entries when it first shows.
    QMenu* import = w->menuBar()->actions().at(3)->menu();
    ASSERT_NE(import, nullptr);
    import->popup(QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_FALSE(import->actions().isEmpty());
    const QPixmap picture = import->grab();
    EXPECT_GT(picture.height(), 5 * import->actions().size());
    const QString folder = qEnvironmentVariable("QUELARA_SCREENSHOTS");
    if (!folder.isEmpty())
        picture.save(QStringLiteral("%1/menu-bar-3.png").arg(folder));
    import->hide();
    // Each real popup was hidden again, so the show and hide signals must have balanced out.
    EXPECT_EQ(w->menuLevelCount(), 0);
}
