// What the canvas shows while no collection is open, the screen of an opened collection and the
// canvas size that fills the screen.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QFileInfo>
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
    if (scroll) {
        scroll->horizontalScrollBar()->setValue((W / 2 - scroll->viewport()->width() / 2));
        scroll->verticalScrollBar()->setValue((H / 2 - scroll->viewport()->height() / 2));
    }
    canvasPtr->repaint();
}

void RMainWindow::setStartScreen(RCollection*)
{
    deleteDockWindows();
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(saveBtn), static_cast<QWidget*>(gridBtn), static_cast<QWidget*>(tabBar)})
        if (w)
            w->hide();
    drawStartScreen();
}

void RMainWindow::setCollectionScreen(RCollection* coll, RView* view)
{
    if (coll && canvasPtr) {
        RConfig config(coll->settingsFilePath(), nullptr, QStringLiteral("Window Settings"));
        canvasPtr->synchronizeAxisRanges = config.getIntEntry(QStringLiteral("SynchronizeAxisRanges"), 1);
    }
    if (manager && view)
        manager->appendView(view, view->fileName());
    createDockWindows(coll, view ? view->isoVarCount() : 0);
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn), static_cast<QWidget*>(redoBtn),
                       static_cast<QWidget*>(gridBtn), static_cast<QWidget*>(saveBtn), static_cast<QWidget*>(tabBar)})
        if (w)
            w->show();
    update();
}

void RMainWindow::drawCanvas(bool redraw, int markModified)
{
    RView* view = currentView();
    if (!redraw || !view)
        return;
    if (markModified != 0)
        view->setModified(true);
    if (*AppStatus::instance() & AppStatus::NoCollection)
        return;
    view->paint(-1, true);
}

int RMainWindow::fullCanvasWidth(bool* hasDock)
{
    // No dock windows yet: they come with the collection screen's docks.
    const int d = 200;
    if (hasDock)
        *hasDock = false;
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
