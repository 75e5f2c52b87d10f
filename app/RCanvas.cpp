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
#include <QScrollBar>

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
    for (QObject* child : children()) {
        if (!child->isWidgetType())
            tools.append(child);
    }
    for (const QPointer<QObject>& tool : tools)
        delete tool.data();
}

void RCanvas::resizeCanvas(int width, int height)
{
    // The painter cannot outlive the picture it paints.
    displayPainter.reset();
    display = QPixmap(std::max(1, width), std::max(1, height));
    work = QPixmap(display.size());
    display.fill(backgroundColor);
    work.fill(backgroundColor);
    resize(int(display.width() / ratio), int(display.height() / ratio));
    setAllowDraggingFlag();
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

void RCanvas::autoScroll(RWindow* window)
{
    if (!window)
        return;
    scrolledTo = window;
    // The scroll area's viewport is the canvas's parent.
    QWidget* viewport = parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!area)
        return;
    const QPoint centre = window->plotRect.center();
    area->ensureVisible(centre.x(), centre.y(), area->viewport()->width() / 2, area->viewport()->height() / 2);
}

int RCanvas::appStatus() const
{
    return int(AppStatus::ID(*AppStatus::instance()));
}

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
    return view->window(currentWinId < 0 ? -1 : currentWinId, true);
}

void RCanvas::setCurrentWinID(int id)
{
    if (id == currentWinId)
        return;
    currentWinId = id;
    if (mainWin)
        mainWin->enableActionStatusChanged(appStatus());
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
    allowDragging = scrollArea && (scrollArea->width() < width() || scrollArea->height() < height());
}

QPoint RCanvas::toPicture(const QPointF& widgetPos) const
{
    const QPoint p = widgetPos.toPoint();
    return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio));
}

void RCanvas::locateMouse()
{
    if (!mainWin) {
        if (locateMouseHook)
            locateMouseHook();
        return;
    }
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
    locateMouse();
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::MetaModifier))
        return;
    const int status = appStatus();
    const bool ready = status == AppStatus::Ready && currentView();
    // Graphics objects are dragged by their own handling; the press does nothing else over one.
    if (!objectsUnderMouse.isEmpty())
        return;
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
}

void RCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = toPicture(event->localPos());
    if (std::abs(p.x() - lastMovePos.x()) + std::abs(p.y() - lastMovePos.y()) < 3)
        return;
    if (!mainWin) {
        lastMovePos = msePos = p;
        return;
    }
    const int status = appStatus();
    if (status == AppStatus::MovingCanvas) {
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
        moved = moveTotalX * moveTotalX + moveTotalY * moveTotalY;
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
    // The scroll area scrolls.
    event->ignore();
}

void RCanvas::enterEvent(QEvent* event)
{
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
    painterHolds = std::max(0, painterHolds + (hold ? 1 : -1));
}

void RCanvas::paintEvent(QPaintEvent* event)
{
    endPainting();
    if (!paintingEnabled)
        return;
    QPainter p(this);
    p.drawPixmap(event->rect(), display, event->rect());
    if (highlightCurrent)
        drawHighlight(&p);
}

void RCanvas::drawHighlight(QPainter* painter)
{
    RView* view = currentView();
    if (!view)
        return;
    // On the widget only: the picture keeps the view as painted.
    if (view->mapWin)
        view->mapWin->highlightCurrent(painter, size());
    for (int k = view->dataWins.size() - 1; k >= 0; --k)
        view->dataWins.at(k)->highlightCurrent(painter, size());
}
