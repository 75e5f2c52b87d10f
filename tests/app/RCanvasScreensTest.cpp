/*
 * Checks what the main window shows as a whole: redrawing, layout mode, moving windows on the
 * page, closing and reopening a collection, the room left for the canvas, and the start picture.
 * Tests with an open view call openTen(), set the status and then compare pixels, button
 * visibility, pane texts or window geometry. The status steers most of it: drawCanvas() paints
 * nothing without a collection, and layout mode saves status and text on entry so that leaving can
 * restore them. Sizes are checked against a pixel ratio that the tests set themselves.
 */
#include "MenuWindowFixture.h"
#include "Shots.h"

#include "datawindows/RDataWindow.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "ui/RZoomer.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>

namespace {

int appStatus()
{
    return int(AppStatus::ID(*AppStatus::instance()));
}

// Pane 0 shows the text given to setAppStatus(), so it tells whether a saved text was restored.
QString pane0(RMainWindow* w)
{
    return w->statusLabels().at(0)->text();
}

class CanvasScreensTest : public MenuWindowTest
{
protected:
    // Opens the view without drawing it; tests that need a picture call drawCanvas() themselves.
    // Exactly two data windows are required, because the tests address them as at(0) and at(1),
    // which are windows 1 and 2.
    bool openTen()
    {
        w = start();
        if (!w)
            return false;
        w->resize(900, 700);
        w->show();
        view = open(w, makeCollection("ten.qel", std::vector<int>(10, 3)));
        return view && view->mapWin && view->dataWins.size() == 2;
    }

    MenuWindow* w = nullptr;
    RView* view = nullptr;
};

} // namespace

TEST_F(CanvasScreensTest, RedrawConnectsOnceAndFinishesWithTheHighlightOn)
{
    ASSERT_TRUE(openTen());
    RCanvas* canvas = w->canvasWidget();

    // No collection: nothing is painted, nothing waits for the view.
    w->setAppStatus(AppStatus::NoCollection, QString());
    // A marker that a request reaching the view would overwrite, as the ready case below does with
    // (-1, true).
    view->lastPaintRequest = qMakePair(int(QEL::missINT32), false);
    w->drawCanvas(true, 0);
    EXPECT_EQ(view->lastPaintRequest.first, int(QEL::missINT32));
    EXPECT_FALSE(canvas->highlightCurrent);
    // Paints the view directly. If drawCanvas() had left its completion connected although nothing
    // was drawn, this would switch the highlight on.
    view->paintToCanvas(-1);
    EXPECT_FALSE(canvas->highlightCurrent);

    // Ready: the view paints, the completion switches the highlight on and lets go of the view.
    w->setAppStatus(AppStatus::Ready, QString());
    view->modified = false;
    w->drawCanvas(true, 0);
    EXPECT_EQ(view->lastPaintRequest, qMakePair(-1, true));
    EXPECT_TRUE(canvas->highlightCurrent);
    EXPECT_FALSE(view->modified);
    // Switched off by hand so that the direct painting that follows would reveal a completion
    // still connected from the finished redraw.
    canvas->highlightCurrent = false;
    view->paintToCanvas(-1);
    EXPECT_FALSE(canvas->highlightCurrent);

    // Marked modified first when asked; redraw false does nothing at all.
    w->drawCanvas(true, QEL::missINT32);
    // With 0 as second argument the flag stayed false above; missINT32 is the value that sets it.
    EXPECT_TRUE(view->modified);
    view->lastPaintRequest = qMakePair(int(QEL::missINT32), false);
    w->drawCanvas(false, 1);
    EXPECT_EQ(view->lastPaintRequest.first, int(QEL::missINT32));
}

TEST_F(CanvasScreensTest, LayoutModeDrawsBoxesAndSnapshotsAndRestoresOnLeaving)
{
    ASSERT_TRUE(openTen());
    // Layout mode shows pictures of the windows as last drawn, so a normal drawing has to come
    // first.
    w->drawCanvas(true, 0);
    w->setAppStatus(AppStatus::Ready, "before layout");
    RCanvas* canvas = w->canvasWidget();
    RDataWindow* first = view->dataWins.at(0);
    // Copied before layout mode repaints the same pixmap, as the reference for the comparisons
    // below.
    const QImage drawn = canvas->displayPixmap()->toImage();

    // Filled by enterLayoutMode() and handed back to leaveLayoutMode(); they have no meaning
    // before the first entry.
    AppStatus::ID saved;
    QString savedText;
    w->enterLayoutMode(saved, savedText, view);
    EXPECT_EQ(appStatus(), int(AppStatus::LayoutMode));
    EXPECT_EQ(int(saved), int(AppStatus::Ready));
    EXPECT_EQ(savedText, "before layout");
    EXPECT_EQ(pane0(w), "Layout:     R-MSE-CLICK menu ...");
    EXPECT_EQ(w->gridButton()->toolTip(), RMainWindow::ttGridButtonL);
    EXPECT_TRUE(w->plusButton()->isHidden());
    EXPECT_TRUE(w->saveButton()->isHidden());
    EXPECT_FALSE(w->gridButton()->isHidden());
    EXPECT_FALSE(w->layoutChanged());
    EXPECT_FALSE(w->layoutSnapshots().value(view->mapWin).isNull());
    EXPECT_FALSE(w->layoutSnapshots().value(first).isNull());

    // A second entry keeps what the first saved.
    AppStatus::ID again = AppStatus::Ready;
    // Values that a second entry would visibly change: saving again would store LayoutMode and the
    // layout text, and leaving would then restore layout mode itself.
    QString againText = "untouched";
    w->enterLayoutMode(again, againText, view);
    EXPECT_EQ(int(again), int(AppStatus::Ready));
    EXPECT_EQ(againText, "untouched");

    // A window made in layout mode has no snapshot: only its box is drawn.
    RDataWindow* added = view->appendDataWindow(nullptr, RDataWindow::SCATTER, 6, 1, 4, 1, 0, false, 1, false,
                                                QEL::missINT32, false);
    ASSERT_TRUE(added);
    // The new window is given the picture's size in pixels before it is drawn for the first time.
    added->setCanvas(canvas->displayPixmap()->width(), canvas->displayPixmap()->height(), false);
    w->drawCanvas(true, 0);
    const QImage layout = canvas->displayPixmap()->toImage();
    saveShot(canvas, "layout-mode.png");

    // The data window's snapshot fills its box again; the new window's box holds no data.
    const QPixmap snapshot = w->layoutSnapshots().value(first);
    const QPoint inside = first->plotRect.center();
    // One pixel at the plot's centre is compared, away from the box's edge.
    EXPECT_EQ(layout.pixel(inside), drawn.pixel(inside));
    EXPECT_NE(layout, drawn);
    // Drawn in by 4 pixels on each side so that the box's frame does not count as a difference.
    const QRect box = added->plotRect.adjusted(4, 4, -4, -4);
    int differing = 0;
    // Every third pixel in both directions is enough, since a single differing sample proves that
    // the box covers what was drawn there before.
    for (int y = box.top(); y <= box.bottom(); y += 3)
        for (int x = box.left(); x <= box.right(); x += 3)
            differing += layout.pixel(x, y) != drawn.pixel(x, y);
    EXPECT_GT(differing, 0);
    // The map's box is found by the hit test in layout mode.
    EXPECT_TRUE(view->mapWin->drawn);
    // The qualified name reads the rectangle of RWindow itself, even where a derived class has a
    // member that hides it.
    EXPECT_TRUE(view->mapWin->RWindow::boundingRect.isValid());
    // "Map" on its fill colour in the box's upper right corner.
    RWindow* map = view->mapWin;
    // A window with a parent is filled from the parent's colour scale, any other from its own.
    const QColor fill = (map->parent ? map->parent->colorScale : map->colorScale).colorf(30);
    const QRect mapBox = map->RWindow::boundingRect;
    // The right quarter and the upper sixth of the box: for 400 by 300 pixels that is an area of
    // 100 by 50.
    const QRect corner(mapBox.right() - mapBox.width() / 4, mapBox.top(), mapBox.width() / 4, mapBox.height() / 6);
    int filled = 0;
    for (int y = corner.top(); y <= corner.bottom(); ++y)
        for (int x = corner.left(); x <= corner.right(); ++x)
            filled += layout.pixelColor(x, y) == fill;
    // Only exact matches count, and the letters cover part of the fill, so a modest minimum is
    // asked instead of the whole corner.
    EXPECT_GT(filled, 20);

    w->leaveLayoutMode(saved, savedText);
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    EXPECT_EQ(pane0(w), "before layout");
    EXPECT_EQ(w->gridButton()->toolTip(), RMainWindow::ttGridButtonN);
    EXPECT_FALSE(w->plusButton()->isHidden());
    // The snapshots are dropped on leaving, so the next entry has to take new ones.
    EXPECT_TRUE(w->layoutSnapshots().isEmpty());
    EXPECT_TRUE(canvas->highlightCurrent);
}

TEST_F(CanvasScreensTest, MovedWindowsAreRoundedAndOverlaysTakeTheirParentAlong)
{
    ASSERT_TRUE(openTen());
    RCanvas* canvas = w->canvasWidget();
    RDataWindow* parent = view->dataWins.at(0);
    RDataWindow* overlay = view->dataWins.at(1);
    // The overlay is laid exactly on its parent before it is declared an overlay; the assertion
    // below confirms that window 2 now belongs to window 1.
    overlay->setGeometry(parent->bbXLength, parent->bbXOffset, parent->bbYLength, parent->bbYOffset, true);
    overlay->windowType = RDataWindow::OverlayWindow;
    ASSERT_EQ(view->parentWinID(2), 1);
    AppStatus::ID saved;
    QString text;
    w->enterLayoutMode(saved, text, view);

    // The move tool starts on the overlay's box and reports page centimetres.
    canvas->setCurrentWinID(2);
    canvas->moveWindow();
    auto* tool = canvas->findChild<RZoomer*>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(appStatus(), int(AppStatus::Zooming));
    struct Case
    {
        QRectF rect;
        bool moves;
    };
    // Page coordinates run upwards, so the top edge is the bottom offset plus the height.
    const double l = overlay->bbXOffset, b = overlay->bbYOffset;
    const double r = l + overlay->bbXLength, t = b + overlay->bbYLength;
    // An empty rectangle and the unchanged box move nothing. The third has its edges at 1.04,
    // 9.96, 6.16 and 3.03. The negative heights come from running from the top edge down.
    const QList<Case> cases {{QRectF(-1e10, -1e10, 0, 0), false},
                             {QRectF(l, t, r - l, b - t), false},
                             {QRectF(1.04, 9.96, 5.12, -6.93), true}};
    for (const Case& c : cases) {
        w->setLayoutChanged(false);
        // The signal is emitted by hand in place of a mouse drag, and the same tool serves all
        // cases.
        emit tool->zoomFinished(view->cnvsWin, c.rect);
        EXPECT_EQ(w->layoutChanged(), c.moves) << c.rect.x();
    }
    // Removes the tool and its connections before layout mode is left.
    delete tool;
    // Left 1.0, right 6.2, top 10.0, bottom 3.0.
    for (RDataWindow* d : {overlay, parent}) {
        EXPECT_DOUBLE_EQ(d->bbXOffset, 1.0);
        // Edges are rounded, not lengths: 6.16 becomes 6.2, and 6.2 - 1.0 gives 5.2, while
        // rounding the width 5.12 would give 5.1. The tolerance covers the binary remainder of the
        // subtraction.
        EXPECT_NEAR(d->bbXLength, 5.2, 1e-9);
        EXPECT_DOUBLE_EQ(d->bbYOffset, 3.0);
        EXPECT_NEAR(d->bbYLength, 7.0, 1e-9);
    }
    // The overlay still has its parent because both took the same new geometry.
    EXPECT_EQ(view->parentWinID(2), 1);
    w->leaveLayoutMode(saved, text);
}

TEST_F(CanvasScreensTest, ClosingKeepsTheDockLayoutForTheNextOpening)
{
    ASSERT_TRUE(openTen());
    // Both paths are copied while the collection is open, as they are needed after it has been
    // closed.
    const QString settingsPath = w->collection()->settingsFilePath();
    const QString path = w->collection()->filePath();
    auto* dock = new QDockWidget("Station", w);
    // Qt recognizes docks by their object name when it saves and restores a window's state, so the
    // dock needs one.
    dock->setObjectName("stationDock");
    w->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // The window-properties menu fills itself before it shows while a collection is open (and the
    // window ready: started without its start screen it is still working).
    w->setAppStatus(AppStatus::Ready, QString());
    // Nobody opens the menu here, so the signal that makes it fill itself is emitted directly.
    emit w->menu(23)->aboutToShow();
    EXPECT_FALSE(w->menu(23)->actions().isEmpty());
    ASSERT_TRUE(w->collectionManager()->closeCollection(true, false));
    EXPECT_EQ(appStatus(), int(AppStatus::NoCollection));
    EXPECT_TRUE(w->menu(23)->actions().isEmpty());
    EXPECT_TRUE(w->menu(10)->actions().isEmpty());
    EXPECT_TRUE(w->viewTabBar()->isHidden());
    {
        RConfig config(settingsPath, nullptr, "Application Window");
        EXPECT_FALSE(config.getByteArrayEntry("Status").isEmpty());
    }
    // Elsewhere meanwhile; the opening puts it back.
    w->addDockWidget(Qt::RightDockWidgetArea, dock);
    // The dock is now on the side where it was not saved, so finding it on the left after opening
    // can only come from the stored layout.
    ASSERT_EQ(w->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    ASSERT_TRUE(open(w, path));
    EXPECT_EQ(w->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(w->viewTabBar()->isHidden());
    EXPECT_FALSE(w->plusButton()->isHidden());
    w->drawCanvas(true, 0);
    saveShot(w, "collection-screen.png");
}

TEST_F(MenuWindowTest, FullCanvasSizeLeavesRoomForTheDockAndTheBars)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    bool hasDock = true;
    // Before the first show the dock is not measured: 200 pixels.
    auto* dock = new QDockWidget("Station", w);
    dock->setObjectName("stationDock");
    w->addDockWidget(Qt::LeftDockWidgetArea, dock);
    // 1440 less 10 and less the assumed 200 for the dock leaves 1230. The flag, true beforehand,
    // has to be cleared as the dock is not yet shown.
    EXPECT_EQ(w->fullCanvasWidth(&hasDock), 1440 - 10 - 200);
    EXPECT_FALSE(hasDock);
    w->resize(1200, 800);
    dock->setFixedWidth(300);
    w->show();
    // Lets the main window carry out its layout, so that the dock has its fixed width when it is
    // measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(dock->width(), 300);
    // The casts give the list one element type, as a braced list of different pointer types would
    // not compile.
    for (QWidget* bar : {static_cast<QWidget*>(w->menuBar()), static_cast<QWidget*>(w->statusBar()),
                         static_cast<QWidget*>(w->viewTabBar())})
        bar->setFixedHeight(16);
    QCoreApplication::processEvents();
    struct Case
    {
        qreal ratio;
        int width;
    };
    // 1440 - 10 - 300 is 1130, which doubles to 2260 at ratio 2. The dock's own width below stays
    // at 300 whatever the ratio.
    for (const Case& c : QList<Case> {{1.0, 1130}, {2.0, 2260}}) {
        w->pixelRatio = c.ratio;
        EXPECT_EQ(w->fullCanvasWidth(&hasDock), c.width) << c.ratio;
        EXPECT_TRUE(hasDock);
        EXPECT_EQ(w->statusDockWidth(), 300);
        // Bars lower than 16 + 2 pixels count as 18.
        bool shown = false;
        // 900 less three bars of 18 is 846, or 1692 at ratio 2. With the real bar height of 16 it
        // would be 852.
        EXPECT_EQ(w->fullCanvasHeight(&shown), int((900 - 3 * 18) * c.ratio)) << c.ratio;
        EXPECT_TRUE(shown);
    }
}

TEST_F(MenuWindowTest, ViewButtonsFollowTheStatusBarHeight)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    w->show();
    w->statusBar()->setFixedHeight(40);
    w->resize(1000, 700);
    QCoreApplication::processEvents();
    // Called once the new size and bar height have taken effect, since the button size follows
    // from the bar: 40 pixels high gives buttons of 30.
    w->layoutWidgets();
    EXPECT_EQ(w->plusButton()->maximumSize(), QSize(30, 30));
    EXPECT_EQ(w->gridButton()->maximumSize(), QSize(30, 30));
    EXPECT_EQ(w->scrollValue(RProjector::Z), 0);
}

TEST_F(MenuWindowTest, StartPictureIsCentredAtTheScreensRatio)
{
    // A later start, of a window the user sized: the canvas has the screen's full size.
    writeSettings("[Geometry]\nWindow-Width = 1000\nWindow-Height = 700\n");
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    const QImage logo(w->programDirectory() + "qel_logo.png");
    // Without the picture all sizes below would be zero and the comparisons would mean nothing.
    ASSERT_FALSE(logo.isNull());
    w->resize(1000, 700);
    w->show();
    for (qreal ratio : {1.0, 2.0}) {
        w->pixelRatio = ratio;
        w->setStartScreen(nullptr);
        EXPECT_EQ(appStatus(), int(AppStatus::NoCollection));
        EXPECT_EQ(pane0(w), RMainWindow::noCollectionText);
        EXPECT_EQ(w->windowTitle(), RMainWindow::applicationName);
        EXPECT_TRUE(w->plusButton()->isHidden());
        // The drawn part of the picture: the logo at the ratio's size, centred in the picture
        // and the status dock's width.
        const QImage picture = w->canvasWidget()->displayPixmap()->toImage();
        // Starts as a null rectangle, which Qt's union ignores, and grows to the box around all
        // pixels that are not white.
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xffffff) != 0xffffff)
                    drawn |= QRect(x, y, 1, 1);
        const QSize size(int(logo.width() * ratio), int(logo.height() * ratio));
        // The dock's width counts as part of the area to centre in. With a picture of 1000, a dock
        // of 200 and a logo of 400 pixels the logo starts at 400, not at 300.
        const int W = picture.width() + w->statusDockWidth();
        const QRect expected(QPoint((W - size.width()) / 2, (picture.height() - size.height()) / 2), size);
        EXPECT_TRUE(expected.contains(drawn)) << ratio;
        // White margins inside the logo count as not drawn, so nine tenths of the width are
        // enough; the check above bounds it from outside.
        EXPECT_GE(drawn.width(), size.width() * 9 / 10) << ratio;
        if (ratio == 1.0)
            saveShot(w, "start-screen.png");
    }
}
