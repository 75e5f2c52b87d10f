/*
 * Shows a picture kept in memory and turns the mouse over it into actions on the main window's
 * current view. Drawing goes through painter() into display; paintEvent copies that picture to the
 * widget and draws the highlight over the copy. Mouse positions are kept in picture pixels, which
 * are widget pixels times ratio. locateMouse sets currentWinId and objectsUnderMouse, and the
 * handlers for press, release, wheel and context menu act on them. A canvas drag lasts from
 * startCanvasMove to mouseReleaseEvent, which gives back the saved status.
 */
#include "app/RCanvas.h"

#include "app/RMainWindow.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RWindow.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

RCanvas::RCanvas(QWidget* parent, int width, int height) : QWidget(parent)
{
    resizeCanvas(width, height);
}

RCanvas::RCanvas(RMainWindow* mainWindow, QScrollArea* area, int width, int height, QColor background)
    : QWidget(nullptr), mainWin(mainWindow), scrollArea(area)
{
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Background and ratio must be set before resizeCanvas, which fills the picture with the one
    // and divides by the other.
    backgroundColor = background;
    ratio = devicePixelRatioF();
    currentWinId = -10;
    resizeCanvas(width, height);
    if (area)
        area->setWidget(this);
}

RCanvas::~RCanvas()
{
    // Mouse tools are children that draw into the picture with its painter: they go while both
    // still live.
    QList<QPointer<QObject>> tools;
    // The tools are collected first because deleting a child changes children(). A QPointer turns
    // null if the end of one tool takes another with it; child widgets are left to QWidget.
    for (QObject* child : children()) {
        if (!child->isWidgetType())
            tools.append(child);
    }
    for (const QPointer<QObject>& tool : tools)
        delete tool.data();
}

// The size is in picture pixels: 1000 by 800 at a ratio of 2 gives a widget of 500 by 400, and the
// resize event then finds the picture fitting and keeps it.
void RCanvas::resizeCanvas(int width, int height)
{
    createPixmapAndPainter(QSize(width, height), 1.0);
    resize(int(display.width() / ratio), int(display.height() / ratio));
    setAllowDraggingFlag();
}

void RCanvas::createPixmapAndPainter(const QSize& size, double r)
{
    // The painter cannot outlive the picture it paints.
    displayPainter.reset();
    // Holds end with the painter they were for, even if their holders have yet to let go.
    painterHolds = 0;
    const QSize pixels(std::max(1, qRound(size.width() * r)), std::max(1, qRound(size.height() * r)));
    display = QPixmap(pixels);
    display.fill(backgroundColor);
    work = QPixmap();
    // The colour is noted now, so a work picture made later matches display even if
    // backgroundColor has changed since.
    workFill = backgroundColor;
    workMade = false;
}

QPixmap& RCanvas::workPicture()
{
    if (!workMade) {
        work = QPixmap(display.size());
        work.fill(workFill);
        workMade = true;
    }
    return work;
}

void RCanvas::resizeEvent(QResizeEvent* event)
{
    const double r = devicePixelRatioF();
    const QSize pixels(std::max(1, qRound(event->size().width() * r)), std::max(1, qRound(event->size().height() * r)));
    // A resize to the size the picture has already (the one pending at the first show) keeps
    // what was painted.
    if (pixels != display.size())
        createPixmapAndPainter(event->size(), r);
    ratio = r;
    const QSize logical(int(display.width() / r), int(display.height() / r));
    // Rounding can leave the widget larger than the picture covers. At a ratio of 1.25 a width of
    // 401 gives 501 pixels, which cover 400, so the widget shrinks to 400; the resize event of
    // that gives 500 pixels and settles.
    if (logical != size())
        setGeometry(0, 0, logical.width(), logical.height());
    setAllowDraggingFlag();
    emit changedCanvasSize(display.width(), display.height());
}

void RCanvas::erase()
{
    endPainting();
    if (!displayPainter) {
        display.fill(backgroundColor);
        return;
    }
    // A picture cannot be filled while a held painter is open on it.
    displayPainter->save();
    // The holder's transform, clip or composition could leave parts unfilled or blend the colour
    // in; restore gives them back afterwards.
    displayPainter->setWorldTransform(QTransform());
    displayPainter->setClipping(false);
    displayPainter->setCompositionMode(QPainter::CompositionMode_Source);
    displayPainter->fillRect(display.rect(), backgroundColor);
    displayPainter->restore();
}

void RCanvas::refresh()
{
    update();
}

void RCanvas::refresh(const QRect& rect)
{
    update(rect);
}

QScrollArea* RCanvas::area() const
{
    if (scrollArea)
        return scrollArea;
    // The scroll area's viewport is the canvas's parent.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

void RCanvas::autoScroll(int x, int y)
{
    QScrollArea* a = area();
    if (!allowDragging || !a)
        return;
    // Canvas width less the scroll maximum is the visible width.
    QScrollBar* h = a->horizontalScrollBar();
    QScrollBar* v = a->verticalScrollBar();
    // Centres x in the visible part. With a width of 1000 and a maximum of 400, 600 are visible: x
    // = 650 gives 350, while x = 100 gives -200 and is held at 0.
    h->setValue(std::clamp(x - (width() - h->maximum()) / 2, 0, h->maximum()));
    v->setValue(std::clamp(y - (height() - v->maximum()) / 2, 0, v->maximum()));
}

QPoint RCanvas::pagePixel(double x, double y) const
{
    RView* view = currentView();
    RWindow* page = view ? view->window(-1, true) : nullptr;
    if (!page)
        return QPoint(std::clamp(int(x), -10000, 10000), std::clamp(int(y), -10000, 10000));
    return page->pixelPoint(page->projectedFromPageX(x), page->projectedFromPageY(y));
}

// The argument types choose the meaning: floats are positions on the page, ints are pixels.
void RCanvas::autoScroll(float x, float y)
{
    const QPoint p = pagePixel(x, y);
    autoScroll(p.x(), p.y());
}

void RCanvas::autoScroll(RWindow* window)
{
    if (!window)
        return;
    scrolledTo = window;
    // Without a view the window's pixels are the page's.
    const QPoint p = currentView()
        ? pagePixel(window->xOffset + window->xLength / 2, window->yOffset + window->yLength / 2)
        : window->plotRect.center();
    autoScroll(p.x(), p.y());
}

int RCanvas::appStatus() const
{
    return int(AppStatus::ID(*AppStatus::instance()));
}

// Asked for anew at each use; it is null without a main window or a collection manager, so callers
// test it.
RView* RCanvas::currentView() const
{
    RCollectionManager* manager = mainWin ? mainWin->collectionManager() : nullptr;
    return manager ? manager->currentView() : nullptr;
}

RWindow* RCanvas::currentWin() const
{
    RView* view = currentView();
    if (!view)
        return nullptr;
    // Window numbers: negative for the page, 0 for the map, 1 and up for the data windows.
    return view->window(currentWinId < 0 ? -1 : currentWinId, true);
}

void RCanvas::setCurrentWinID(int id)
{
    // locateMouse comes here with every search, so the actions are updated just when the pointer
    // changes windows.
    if (id == currentWinId)
        return;
    currentWinId = id;
    if (mainWin)
        mainWin->enableActionStatusChanged(appStatus());
}

void RCanvas::pointerLeftForDock()
{
    // Kept when the pointer only leaves for a context menu, whose entries act on the object; a dock
    // reached since would otherwise have its keys act on an object the pointer left long ago.
    const bool hadObject = !objectsUnderMouse.isEmpty();
    objectsUnderMouse.clear();
    setCurrentWinID(-10);
    if (hadObject && mainWin)
        mainWin->enableActionCurrGOChanged();
}

bool RCanvas::setCurrentWinProperties()
{
    RView* view = currentView();
    if (!view || currentWinId < 0)
        return false;
    return view->setWinProperties(currentWinId);
}

void RCanvas::setAllowDraggingFlag()
{
    QScrollArea* a = area();
    allowDragging = a && (a->width() < width() || a->height() < height());
}

QPoint RCanvas::toPicture(const QPointF& widgetPos) const
{
    // Rounded to a whole widget pixel before scaling: 10.4 at a ratio of 2 gives 20, not 21.
    const QPoint p = widgetPos.toPoint();
    return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio));
}

void RCanvas::locateMouse()
{
    if (!mainWin)
        return;
    const GOIdentifier before = currentGObject();
    objectsUnderMouse.clear();
    int found = -1;
    const int status = appStatus();
    RView* view = currentView();
    if ((status & (AppStatus::Ready | AppStatus::LayoutMode)) && view) {
        const AppStatus::ID id {AppStatus::StatusID(status)};
        RWindow* page = view->window(-1, true);
        // Every hit goes to the front: the last found is the topmost.
        if (page)
            page->locateGObjects(msePos, false, -1, objectsUnderMouse);
        for (int k = 1; k <= view->dataWins.size(); ++k) {
            RWindow* window = view->window(k, true);
            if (window && view->isWindowVisible(k))
                window->locate(msePos, k, id, found, objectsUnderMouse);
        }
        if (view->mapWin)
            if (RWindow* window = view->window(0, true))
                window->locate(msePos, 0, id, found, objectsUnderMouse);
        // The page is searched twice, with false before the windows and true after them, so the
        // hits of this second search lie in front.
        if (page)
            page->locateGObjects(msePos, true, -1, objectsUnderMouse);
        setCurrentWinID(found);
        mainWin->setSBMessage(RMainWindow::SBMouse, view->msePosInfo(msePos, found, objectsUnderMouse), QString());
        mainWin->setSBsampleFilterPane(1, found);
    } else {
        setCurrentWinID(-1);
    }
    if (!(currentGObject() == before))
        mainWin->enableActionCurrGOChanged();
}

void RCanvas::startCanvasMove()
{
    const int status = appStatus();
    // A second press during a move would otherwise save MovingCanvas as the status to return to,
    // and stack a second override cursor that one release would not take off.
    if (status & AppStatus::MovingCanvas)
        return;
    savedHighlight = highlightCurrent;
    highlightCurrent = false;
    update();
    savedStatus = status;
    const QList<QLabel*> panes = mainWin->statusLabels();
    savedStatusText = panes.isEmpty() ? QString() : panes.first()->text();
    mainWin->setAppStatus(AppStatus::MovingCanvas, QString());
    moveTotalX = 0;
    moveTotalY = 0;
    QApplication::setOverrideCursor(Qt::OpenHandCursor);
}

void RCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = toPicture(event->localPos());
    msePos = pressPos = p;
    if (!mainWin)
        return;
    // mouseMoveEvent skips small steps, so the search is done anew for the exact point pressed. It
    // comes before the button test because the context menu uses its result too.
    locateMouse();
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::MetaModifier))
        return;
    const int status = appStatus();
    const bool ready = status == AppStatus::Ready && currentView();
    if (!objectsUnderMouse.isEmpty()) {
        if (ready)
            dragGObject(objectsUnderMouse.first(), event->pos());
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (allowDragging) {
        if (ready && !mods) {
            startCanvasMove();
            return;
        }
        if (!ready) {
            if (mods || !(status & (AppStatus::NoCollection | AppStatus::LayoutMode)))
                return;
            startCanvasMove();
            return;
        }
    }
    // Still reached on a canvas that can be dragged, as Ctrl keeps the move from starting; with
    // Shift held as well nothing is zoomed.
    if (mods == Qt::ControlModifier && ready && currentWinId >= 0)
        zoomQuickCurrentWin(p);
}

void RCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = toPicture(event->localPos());
    // lastMovePos stays as it is when a step is skipped, so slow movement adds up: 1 + 1 is
    // ignored, 2 + 1 from the same start is handled.
    if (std::abs(p.x() - lastMovePos.x()) + std::abs(p.y() - lastMovePos.y()) < 3)
        return;
    if (!mainWin) {
        lastMovePos = msePos = p;
        return;
    }
    const int status = appStatus();
    if (status == AppStatus::MovingCanvas) {
        // msePos keeps the point grabbed, since scrolling brings that point back under the
        // pointer. At a ratio of 1, grabbed at x = 300 and moved to 280, dx is 20; after scrolling
        // by 20 the pointer is at 300 again, and the next dx counts from there.
        const int dx = msePos.x() - p.x();
        const int dy = msePos.y() - p.y();
        moveTotalX += std::abs(dx);
        moveTotalY += std::abs(dy);
        if (scrollArea) {
            QScrollBar* h = scrollArea->horizontalScrollBar();
            QScrollBar* v = scrollArea->verticalScrollBar();
            h->setValue(int(h->value() + dx / ratio));
            v->setValue(int(v->value() + dy / ratio));
        }
        lastMovePos = p;
    } else {
        lastMovePos = msePos = p;
        if (status & (AppStatus::Ready | AppStatus::LayoutMode))
            locateMouse();
        RView* view = currentView();
        if (status == AppStatus::Ready && view && view->gazetteer && view->mapWin && currentWinId == 0) {
            // The map keeps where it last looked and answers only after 5 pixels.
            QString name;
            if (view->mapWin->gazetteerPointer(msePos, painter(), name)) {
                endPainting();
                repaint();
                QToolTip::showText(event->globalPos() + QPoint(4, 10), name, this);
            }
        }
    }
    mainWin->setPopupContext(1);
}

void RCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mainWin)
        return;
    qint64 moved = 0;
    if (appStatus() == AppStatus::MovingCanvas) {
        QApplication::restoreOverrideCursor();
        // The totals add up the steps in either direction, so returning to the start does not undo
        // a move. Totals of 3 and 3 give 18, still a click; 4 and 2 give 20, no click.
        moved = moveTotalX * moveTotalX + moveTotalY * moveTotalY;
        // Must come before the test for Ready below, which MovingCanvas would fail, so that a
        // click on a draggable canvas still selects.
        mainWin->setAppStatus(savedStatus, savedStatusText);
        highlightCurrent = savedHighlight;
        update();
    }
    RView* view = currentView();
    // A short canvas move still counts as a click.
    if (event->button() == Qt::LeftButton && moved <= 19 && !(event->modifiers() & Qt::MetaModifier)
        && appStatus() == AppStatus::Ready && view) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (currentWinId >= 1)
            view->selectSample(pressPos, shift, currentWinId);
        else if (currentWinId == 0 && view->mapWin)
            view->mapWin->selectStation(pressPos, shift);
    }
    msePos = toPicture(event->localPos());
}

void RCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    RView* view = currentView();
    if (view && appStatus() == AppStatus::Ready && currentWinId == 0) {
        if (view->addCurrentStationToPickList(event->pos()))
            mainWin->drawCanvas(true, QEL::missINT32);
        event->accept();
        return;
    }
    event->ignore();
}

void RCanvas::wheelEvent(QWheelEvent* event)
{
    if (mainWin && (event->modifiers() & Qt::ControlModifier) && currentWinId >= 0
        && appStatus() == AppStatus::Ready && currentView()) {
        // Forward turns zoom in.
        zoomAutoCurrentWin(event->angleDelta().y() * 0.125 > 0);
        mainWin->reloadCurrent();
        event->accept();
        return;
    }
    // The scroll area scrolls.
    event->ignore();
}

void RCanvas::enterEvent(QEvent* event)
{
    // The canvas takes no focus itself, so the main window gets it and with it the keys.
    if (mainWin && (appStatus() & (AppStatus::Ready | AppStatus::LayoutMode)))
        mainWin->setFocus(Qt::OtherFocusReason);
    QWidget::enterEvent(event);
}

void RCanvas::leaveEvent(QEvent* event)
{
    if (mainWin) {
        mainWin->setPopupContext(0);
        mainWin->setSBMessage(RMainWindow::SBMouse, QString(), QString());
    }
    QWidget::leaveEvent(event);
}

void RCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    if (!mainWin || !(appStatus() & (AppStatus::Ready | AppStatus::LayoutMode))) {
        event->ignore();
        return;
    }
    mainWin->contextMenu(currentWinId, objectsUnderMouse, mapToGlobal(event->pos()),
                         event->modifiers() & Qt::ShiftModifier, event->modifiers() & Qt::ControlModifier);
    event->accept();
}

QPainter* RCanvas::painter()
{
    // One that could not begin (the picture had another painter then) is no painter to keep.
    if (displayPainter && !displayPainter->isActive() && painterHolds == 0)
        displayPainter.reset();
    // Stays open for further callers until endPainting; the pointer must not be kept beyond that,
    // nor beyond a new picture, which closes even a held painter.
    if (!displayPainter)
        displayPainter = std::make_unique<QPainter>(&display);
    return displayPainter.get();
}

void RCanvas::endPainting()
{
    if (painterHolds == 0)
        displayPainter.reset();
}

void RCanvas::holdPainter(bool hold)
{
    // Holds are counted, so two need two releases. A release after createPixmapAndPainter has
    // cleared the count would take it below 0, where the tests for 0 fail. Letting go does not
    // close the painter; the next endPainting does.
    painterHolds = std::max(0, painterHolds + (hold ? 1 : -1));
}

void RCanvas::paintEvent(QPaintEvent*)
{
    const double r = devicePixelRatioF();
    // A move to a screen of another ratio leaves the picture as it is and refits the widget: 1000
    // pixels become 500 wide when the ratio goes from 1 to 2.
    if (r != ratio) {
        ratio = r;
        setGeometry(0, 0, int(display.width() / r), int(display.height() / r));
    }
    endPainting();
    if (!paintingEnabled)
        return;
    QPainter p(this);
    p.setClipping(false);
    // Scaled by the target rectangle: a held painter forbids changing the picture's ratio.
    p.drawPixmap(QRectF(0, 0, display.width() / r, display.height() / r), display, QRectF(display.rect()));
    const int status = appStatus();
    const bool current = mainWin ? mainWin->hasCurrentStation() : true;
    // Inspecting shows the highlight whatever highlightCurrent says; in Ready that flag and a
    // current station are both needed.
    if ((highlightCurrent && current && (status == AppStatus::Ready || !mainWin)) || status == AppStatus::Inspecting)
        drawHighlight(&p);
}

void RCanvas::drawHighlight(QPainter* painter)
{
    RView* view = currentView();
    if (!view)
        return;
    // On the widget only: the picture keeps the view as painted.
    if (RMapWindow* map = view->mapWin) {
        // The view composes the map from its pieces without marking it painted, and the map
        // highlights only when painted: a map holding pieces is on the canvas.
        if (!map->pieces.isEmpty())
            map->painted = true;
        map->highlightCurrent(painter, size());
    }
    // Backwards, so the highlight of the first data window is drawn last and lies on top.
    for (int k = view->dataWins.size() - 1; k >= 0; --k)
        view->dataWins.at(k)->highlightCurrent(painter, size());
}
