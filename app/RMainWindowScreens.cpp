// What the canvas shows while no collection is open, the screen of an opened collection and the
// canvas size that fills the screen.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "app/RMenu.h"
#include "app/RResourceIcon.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RAaSwitcher.h"
#include "drawing/RProjector.h"
#include "drawing/RTextAlign.h"
#include "drawing/RWindow.h"
#include "maps/RMapWindow.h"
#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QWindow>

#include <algorithm>

void RMainWindow::drawStartScreen()
{
    if (!canvasPtr)
        return;
    const QPixmap* picture = canvasPtr->displayPixmap();
    const int W = picture->width() + statDockWidth;
    const int H = picture->height();
    const qreal r = screenPixelRatio();
    QPixmap logo(binaryDir + QStringLiteral("qel_logo.png"));
    if (!logo.isNull() && r != 1.0)
        logo = logo.scaled(int(logo.width() * r), int(logo.height() * r), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    canvasPtr->erase();
    if (!logo.isNull()) {
        const int x = (W - logo.width()) / 2;
        const int y = (H - logo.height()) / 2;
        canvasPtr->painter()->drawPixmap(x, y, logo);
        canvasPtr->endPainting();
    }
    setAppStatus(AppStatus::NoCollection, QString());
    setWindowTitle(applicationName);
    popupCtx = 0;
    canvasPtr->autoScroll(W / 2, H / 2);
    canvasPtr->repaint();
}

namespace {

const QString dockGroup = QStringLiteral("Application Window");
const QString dockKey = QStringLiteral("Status");

// Does the layouts asked for so far at once, so that a screen's first paint shows its widgets where
// they stay: a layout done after it (the status bar sized by the text size's font, a scroll bar the
// hidden controls made room for) would paint the window again. A layout's result can ask for one
// more (a scroll bar shown).
void settleLayouts()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

QDockWidget* RMainWindow::firstDockWindow() const
{
    const QList<QDockWidget*> docks = findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return docks.isEmpty() ? nullptr : docks.first();
}

void RMainWindow::setStartScreen(RCollection* closed)
{
    if (closed) {
        // The next opening of this collection finds its docks where they were.
        if (firstDockWindow()) {
            RConfig config(closed->settingsFilePath(), nullptr, dockGroup);
            config.setEntry(dockKey, saveState(0));
            config.write();
        }
        if (RMenu* m = menu(23)) {
            m->clear();
            disconnect(m, &QMenu::aboutToShow, this, &RMainWindow::setMenuWinPr);
        }
        if (RMenu* m = menu(10)) {
            m->clear();
            disconnect(m, &QMenu::aboutToShow, this, &RMainWindow::setMenuAssignQF);
        }
    }
    // After their layout was kept.
    deleteDockWindows();
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(saveBtn), static_cast<QWidget*>(gridBtn), static_cast<QWidget*>(tabBar)})
        if (w)
            w->hide();
    drawStartScreen();
    settleLayouts();
}

void RMainWindow::setCollectionScreen(RCollection* coll, RView* view)
{
    if (coll && canvasPtr) {
        RConfig config(coll->settingsFilePath(), nullptr, QStringLiteral("Window Settings"));
        canvasPtr->synchronizeAxisRanges = config.getIntEntry(QStringLiteral("SynchronizeAxisRanges"), 1);
    }
    if (RMenu* m = menu(23))
        connect(m, &QMenu::aboutToShow, this, &RMainWindow::setMenuWinPr, Qt::UniqueConnection);
    if (RMenu* m = menu(10))
        connect(m, &QMenu::aboutToShow, this, &RMainWindow::setMenuAssignQF, Qt::UniqueConnection);
    if (manager && view)
        manager->appendView(view, view->fileName());
    createDockWindows(coll, view ? view->isoVarCount() : 0);
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(gridBtn), static_cast<QWidget*>(saveBtn), static_cast<QWidget*>(tabBar)})
        if (w)
            w->show();
    if (coll) {
        RConfig config(coll->settingsFilePath(), nullptr, dockGroup);
        const QByteArray state = config.getByteArrayEntry(dockKey);
        if (!state.isEmpty())
            restoreState(state, 0);
    }
    showDockWindows();
    update();
}

void RMainWindow::drawCanvas(bool redraw, int markModified)
{
    if (!redraw)
        return;
    if (canvasPtr) {
        canvasPtr->highlightCurrent = false;
        canvasPtr->update();
    }
    RView* view = currentView();
    if (!view)
        return;
    if (markModified != 0)
        view->setModified(true);
    const AppStatus::ID status = *AppStatus::instance();
    if (status & AppStatus::LayoutMode) {
        drawLayout(canvasPtr ? canvasPtr->painter() : nullptr, view);
        disconnect(view, &RView::paintToCanvasFinished, this, &RMainWindow::drawCanvasFinish);
        if (canvasPtr) {
            canvasPtr->highlightCurrent = true;
            canvasPtr->update();
        }
        if (view->currentStation >= 0)
            view->currentChanged(view->currentStation, view->currentSample, true);
        return;
    }
    if (status & AppStatus::NoCollection)
        return;
    // The view may finish later, after fetching map tiles.
    connect(view, &RView::paintToCanvasFinished, this, &RMainWindow::drawCanvasFinish, Qt::UniqueConnection);
    view->paint(-1, true);
}

void RMainWindow::drawCanvasFinish(RView* view)
{
    if (view)
        disconnect(view, &RView::paintToCanvasFinished, this, &RMainWindow::drawCanvasFinish);
    if (canvasPtr) {
        canvasPtr->highlightCurrent = true;
        canvasPtr->update();
    }
    reloadCurrent();
}

void RMainWindow::reloadCurrent()
{
    RView* view = currentView();
    if (view && view->currentStation >= 0)
        view->currentChanged(view->currentStation, view->currentSample, true);
}

void RMainWindow::drawLayout(QPainter* painter, RView* view)
{
    if (!painter || !view || !canvasPtr)
        return;
    // Erasing the picture must not close the painter drawn with.
    canvasPtr->holdPainter(true);
    {
        RAaSwitcher antialiasing(painter, false);
        RWindow* page = view->window(-1, true);
        if (page)
            page->unclip(painter);
        canvasPtr->erase();
        if (page)
            page->drawLayoutGrid(painter, 175);
        for (RDataWindow* data : qAsConst(view->dataWins))
            if (data)
                data->drawOutline(painter, layoutPictures.value(data), 0, LineWidth(2), -2);
        if (RMapWindow* map = view->mapWin) {
            RWindow* w = map;
            const QPixmap snapshot = layoutPictures.value(w);
            // The snapshot is of the plot area.
            if (!snapshot.isNull())
                painter->drawPixmap(w->plotRect, snapshot);
            double x1, x2, y1, y2;
            w->viewportDomain(x1, x2, y1, y2, true);
            const double fs = w->defaultFontSize() * 1.2 + 2;
            const double dx = 0.1 * w->xUnitsPerCm;
            const double dy = 0.1 * w->yUnitsPerCm;
            w->unclip(painter);
            const double xs[5] = {x1, x2, x2, x1, x1};
            const double ys[5] = {y1, y1, y2, y2, y1};
            w->drawPoly(painter, nullptr, xs, ys, 5, -1, 0, LineWidth(2), lsSolid);
            w->drawString(painter, nullptr, QStringLiteral("Longitude >>"), (x1 + x2) / 2, y1 - dy, 0, 0.8 * fs,
                          RTextAlign::CenterTop, 0, -1, -1, lwNone, lsSolid);
            w->drawString(painter, nullptr, QStringLiteral("Latitude >>"), x1 - dx, (y1 + y2) / 2, 90, 0.8 * fs,
                          RTextAlign::CenterBottom, 0, -1, -1, lwNone, lsSolid);
            w->drawString(painter, nullptr, QStringLiteral("Map"), x2 - dx, y2 - dy, 0, fs, RTextAlign::RightTop, 8,
                          30, -1, lwNone, lsSolid);
            // The hit test finds the map in layout mode by its box.
            w->setBoundingRect(true);
            w->drawn = true;
            map->painted = true;
        }
    }
    canvasPtr->holdPainter(false);
    canvasPtr->endPainting();
    canvasPtr->update();
}

void RMainWindow::enterLayoutMode(AppStatus::ID& savedStatus, QString& savedText, RView* view)
{
    AppStatus* status = AppStatus::instance();
    if (*status == AppStatus::ID(AppStatus::LayoutMode))
        return;
    if (gridBtn) {
        gridBtn->setIcon(resourceIcon(QStringLiteral(":/dark_grid.png")));
        gridBtn->setToolTip(ttGridButtonL);
    }
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(saveBtn)})
        if (w)
            w->hide();
    savedStatus = status->setAppStatus(AppStatus::LayoutMode);
    savedText = panes.isEmpty() ? QString() : panes[SBStatus]->text();
    layoutChangedFlag = false;
    if (canvasPtr) {
        canvasPtr->highlightCurrent = false;
        canvasPtr->update();
        canvasPtr->erase();
    }
    if (!panes.isEmpty())
        panes[SBStatus]->setText(QStringLiteral("Layout:     R-MSE-CLICK menu ..."));
    layoutPictures.clear();
    if (view) {
        if (view->mapWin)
            layoutPictures.insert(static_cast<RWindow*>(view->mapWin), view->mapWin->viewportPixMap());
        for (RDataWindow* data : qAsConst(view->dataWins))
            if (data)
                layoutPictures.insert(static_cast<RWindow*>(data), data->viewportPixMap());
    }
}

void RMainWindow::leaveLayoutMode(AppStatus::ID status, const QString& text)
{
    AppStatus::instance()->setAppStatus(status);
    if (!panes.isEmpty())
        panes[SBStatus]->setText(text);
    if (canvasPtr) {
        canvasPtr->highlightCurrent = true;
        canvasPtr->update();
        canvasPtr->erase();
    }
    if (gridBtn) {
        gridBtn->setIcon(resourceIcon(QStringLiteral(":/black_grid.png")));
        gridBtn->setToolTip(ttGridButtonN);
    }
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(saveBtn)})
        if (w)
            w->show();
    layoutPictures.clear();
}

void RMainWindow::layoutWidgets()
{
    if (!windowShown)
        return;
    // The progress bar is rebuilt inside the resized pane 1 there.
    layoutStatusPanes();
    const int m = statusBar()->height() * 75 / 100;
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(gridBtn), static_cast<QWidget*>(saveBtn)})
        if (w)
            w->setMaximumSize(m, m);
    if (canvasPtr)
        canvasPtr->setAllowDraggingFlag();
}

void RMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutWidgets();
}

int RMainWindow::scrollValue(int axis) const
{
    if (!scroll)
        return 0;
    if (axis == RProjector::X)
        return scroll->horizontalScrollBar()->value();
    if (axis == RProjector::Y)
        return scroll->verticalScrollBar()->value();
    return 0;
}

void RMainWindow::updateMW(QRect* rect)
{
    if (!canvasPtr)
        return;
    if (rect)
        canvasPtr->repaint(*rect);
    else
        canvasPtr->repaint();
}

int RMainWindow::fullCanvasWidth(bool* hasDock)
{
    QDockWidget* dock = windowShown ? firstDockWindow() : nullptr;
    const int d = dock ? dock->width() : 200;
    if (hasDock)
        *hasDock = dock != nullptr;
    statDockWidth = d;
    const QRect screen = screenGeometry();
    return int((screen.width() - 10 - d - 2 * leftFrameWidth()) * screenPixelRatio());
}

int RMainWindow::fullCanvasHeight(bool* shown)
{
    if (shown)
        *shown = windowShown;
    int h = availableScreenGeometry().height() - titleBarHeight();
    h -= std::max(menuBar()->height() + 2, 18);
    h -= std::max(statusBar()->height() + 2, 18);
    if (tabBar)
        h -= std::max(tabBar->height() + 2, 18);
    return int(h * screenPixelRatio());
}

namespace {

QScreen* screenOf(QWidget* widget)
{
    QWindow* handle = widget->windowHandle();
    QScreen* screen = handle ? handle->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QRect RMainWindow::screenGeometry()
{
    QScreen* screen = screenOf(this);
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect RMainWindow::availableScreenGeometry()
{
    QScreen* screen = screenOf(this);
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int RMainWindow::leftFrameWidth()
{
    return geometry().x() - frameGeometry().x();
}

int RMainWindow::titleBarHeight()
{
    return geometry().y() - frameGeometry().y();
}

qreal RMainWindow::screenPixelRatio()
{
    return devicePixelRatioF();
}

bool RMainWindow::canvasSynchronizesRanges()
{
    return !canvasPtr || canvasPtr->synchronizeAxisRanges != 0;
}

void RMainWindow::setCanvasSynchronizesRanges(bool on)
{
    if (canvasPtr)
        canvasPtr->synchronizeAxisRanges = on ? 1 : 0;
}
