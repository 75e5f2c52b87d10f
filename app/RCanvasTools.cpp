// The canvas's mouse tools: zooming the current window, moving or resizing it on the page, and
// dragging graphics objects.

#include "app/RCanvas.h"

#include "app/RMainWindow.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "ui/RZoomer.h"
#include "util/AppStatus.h"
#include "util/Formatting.h"
#include "views/RView.h"

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIODevice>
#include <QLabel>
#include <QMimeData>

// Entering, moving and dropping all refuse a drag that lacks this format.
const QString RCanvas::mimeDragGObject = QStringLiteral("application/x-qelpolygon");

namespace {

bool isGeographic(const RWindow* window)
{
    // False as well for a null window or one without a projector, so callers need not test first.
    return window && window->projector
        && window->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
}

} // namespace

QLabel* RCanvas::statusPane(int pane) const
{
    // Null without a main window or when it has fewer panes. Only the upper end is checked, so the
    // pane must not be negative.
    const QList<QLabel*> panes = mainWin ? mainWin->statusLabels() : QList<QLabel*>();
    return pane < panes.size() ? panes.at(pane) : nullptr;
}

void RCanvas::zoomCurrentWin()
{
    RView* view = currentView();
    if (!view || currentWinId < 0)
        return;
    RWindow* window = view->window(currentWinId, true);
    if (!window)
        return;
    double xMin, xMax, yMin, yMax;
    window->viewportDomain(xMin, xMax, yMin, yMax, false);
    // The rectangle starts as the whole visible domain, given by its upper left and lower right
    // corners.
    RZoomerNormal* zoomer
        = RZoomerNormal::instance(this, window, xMin, yMax, xMax, yMin, displayPixmap(), painter(), AppStatus::Zooming);
    zoomer->setNotifyer(statusPane(0), statusPane(1));
    zoomer->setDecimalCounts(view->decimalCount(currentWinId, RProjector::X),
                             view->decimalCount(currentWinId, RProjector::Y));
    // The tool goes on after this method returns; its result arrives through the signal.
    connect(zoomer, &RZoomer::zoomFinished, this, &RCanvas::zoomFinish);
}

void RCanvas::zoomQuickCurrentWin(const QPoint& pixel)
{
    RView* view = currentView();
    RWindow* window = view && currentWinId >= 0 ? view->window(currentWinId, true) : nullptr;
    if (!window)
        return;
    double x, y;
    window->projectedFromPixel(pixel.x(), pixel.y(), x, y);
    // Both corners start at the pressed pixel, an empty rectangle that the tool then opens.
    RZoomer* zoomer = RZoomer::instance(this, window, x, y, x, y, displayPixmap(), painter(), AppStatus::Zooming);
    zoomer->setNotifyer(statusPane(0), statusPane(1));
    connect(zoomer, &RZoomer::zoomFinished, this, &RCanvas::zoomFinish);
}

void RCanvas::zZoomCurrentWin()
{
    RView* view = currentView();
    RDataWindow* window = view && currentWinId >= 1 ? view->dataWindow(currentWinId) : nullptr;
    // This zoom works along the colour bar, so a window without one, or without a Z variable, is
    // left alone.
    if (!window || !window->colorBar || window->axisVarIdentifier(RProjector::Z).id == QEL::missINT32)
        return;
    double zMin, zMax;
    window->getRange(RProjector::Z, zMin, zMax);
    RZoomerZ* zoomer
        = RZoomerZ::instance(this, window->colorBar, zMin, zMax, displayPixmap(), painter(), AppStatus::Zooming);
    zoomer->setNotifyer(statusPane(0), statusPane(1));
    zoomer->setDecimalCounts(view->decimalCount(currentWinId, RProjector::Z));
    connect(zoomer, &RZoomer::zoomFinished, this, &RCanvas::zZoomFinish);
}

void RCanvas::finishZoom()
{
    // Switched on whatever it was before; unlike a canvas move, a zoom saves no earlier setting
    // here.
    highlightCurrent = true;
    update();
    if (mainWin)
        mainWin->setFocus(Qt::OtherFocusReason);
}

void RCanvas::zoomFinish(RWindow* window, QRectF rect)
{
    // The view ignores aborted and tiny rectangles.
    if (RView* view = currentView())
        view->zoom(window, rect, synchronizeAxisRanges);
    // Runs without a view too, so the focus still returns to the main window.
    finishZoom();
}

void RCanvas::zZoomFinish(RWindow* window, QRectF rect)
{
    if (RView* view = currentView())
        view->zZoom(window, rect, synchronizeAxisRanges);
    finishZoom();
}

void RCanvas::zoomAutoCurrentWin(bool zoomIn)
{
    RView* view = currentView();
    RWindow* window = view && currentWinId >= 0 ? view->window(currentWinId, true) : nullptr;
    if (!window)
        return;
    double mx, my;
    window->projectedFromPixel(msePos.x(), msePos.y(), mx, my);
    double xMin, xMax, yMin, yMax;
    window->viewportDomain(xMin, xMax, yMin, yMax, false);
    const double hx = (xMax - xMin) * 0.5;
    const double hy = (yMax - yMin) * 0.5;
    // For a domain of 0 to 100 with the mouse at 40, hx is 50: zooming in gives 40 - 15 to 40 +
    // 15, or 25 to 55, and zooming out gives -110 to 190. The mouse position becomes the new
    // centre.
    const double f = zoomIn ? 0.3 : 3.0;
    double west = mx - hx * f;
    double east = mx + hx * f;
    double south = my - hy * f;
    double north = my + hy * f;
    // A map's domain has to suit the shape of its box; the height is tested because it is the
    // divisor.
    if (isGeographic(window) && window->bbYLength > 0)
        if (RGeographicMap* map = window->geographicMap())
            map->fitDomainToBBSize(west, east, south, north, window->bbXLength / window->bbYLength);
    // The rectangle starts at the north edge and its height leads to the south: 60 north and 20
    // south give y = 60 and a height of -40. moveWindowFinish reads its rectangle the same way,
    // with y as the top.
    view->zoom(window, QRectF(west, north, east - west, south - north), synchronizeAxisRanges);
    finishZoom();
}

void RCanvas::moveWindow()
{
    RView* view = currentView();
    // Only the map, 0, and the existing data windows can be moved, not the page.
    if (!view || currentWinId < 0 || currentWinId > view->dataWins.size())
        return;
    RWindow* window = view->window(currentWinId, true);
    RWindow* page = view->window(-1, true);
    if (!window || !page)
        return;
    double w, x, h, y;
    // The order is width, left, height, bottom, and setGeometry below takes the same.
    window->geometryBB(w, x, h, y);
    // The tool reports the page window; the window it moves is remembered.
    movingWinId = currentWinId;
    // Run on the page window, so the rectangle is in page coordinates; it starts on the window's
    // present box.
    RZoomerNormal* zoomer
        = RZoomerNormal::instance(this, page, x, y + h, x + w, y, displayPixmap(), painter(), AppStatus::Zooming);
    zoomer->setNotifyer(statusPane(0), statusPane(1));
    // One decimal is shown, matching the rounding in moveWindowFinish.
    zoomer->setDecimalCounts(1, 1);
    connect(zoomer, &RZoomer::zoomFinished, this, &RCanvas::moveWindowFinish);
}

void RCanvas::moveWindowFinish(RWindow* tool, QRectF rect)
{
    RView* view = currentView();
    const int id = movingWinId;
    RWindow* window = view ? view->window(id, true) : nullptr;
    // Written as a negated comparison so that NaN, like the missing value, leaves the window where
    // it is.
    if (!tool || !window || !(rect.x() > QEL::missDOUBLE)) {
        update();
        return;
    }
    const double left = rect.x();
    const double right = rect.x() + rect.width();
    const double top = rect.y();
    const double bottom = rect.y() + rect.height();
    // Compared before rounding, so that a tool closed without a change does not shift the window
    // to rounded edges.
    if (left == window->bbXOffset && right == window->bbXOffset + window->bbXLength && bottom == window->bbYOffset
        && top == window->bbYOffset + window->bbYLength) {
        update();
        return;
    }
    // The edges are rounded, and the size is then their difference, so all four edges land on
    // rounded values.
    const double l = myround(left, 1);
    const double r = myround(right, 1);
    const double b = myround(bottom, 1);
    const double t = myround(top, 1);
    // Null unless the map window itself has a geographic projection.
    RGeographicMap* mapOfMap = view->mapWin && isGeographic(view->mapWin) ? view->mapWin->geographicMap() : nullptr;
    // A geographic data window draws on the map window's map.
    const auto place = [&](RWindow* w) {
        w->setGeometry(r - l, l, t - b, b, true);
        if (isGeographic(w) && view->mapWin)
            w->setGeographicMap(mapOfMap);
    };
    if (id == 0) {
        window->setGeometry(r - l, l, t - b, b, true);
        // The map window brings its own map up to date; data windows are handed that map in place
        // instead.
        window->updateGeographicMap();
        view->mapWin->erase();
        view->mapWin->setToDo(RMapWindow::SelectStations);
    } else if (RDataWindow* data = view->dataWindow(id)) {
        // The parent is known by the geometry both share until the move.
        const int parentId = data->windowType == RDataWindow::OverlayWindow ? view->parentWinID(id) : -1;
        place(data);
        data->erase();
        // An overlay and its parent share one box, so the parent is given the same rectangle;
        // otherwise they would come apart.
        if (RDataWindow* parent = parentId > 0 ? view->dataWindow(parentId) : nullptr) {
            place(parent);
            parent->erase();
        }
    }
    if (mainWin) {
        // Painted into the picture first; the update below then brings it to the screen.
        mainWin->drawLayout(painter(), view);
        mainWin->setLayoutChanged(true);
    }
    update();
}

QByteArray RCanvas::dragPayload(const QPoint& widgetPos, const GOIdentifier& id)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Five integers of 4 bytes make the 20 bytes that readDragPayload asks for at least. It reads
    // them in this order, so the two must change together.
    out << qint32(widgetPos.x()) << qint32(widgetPos.y()) << qint32(id.windowNumber) << qint32(id.objectIndex)
        << qint32(id.pieceIndex);
    return data;
}

bool RCanvas::readDragPayload(const QByteArray& data, QPoint& widgetPos, GOIdentifier& id)
{
    // Returns before anything is written, so both outputs keep their values; bytes beyond the 20
    // are ignored.
    if (data.size() < 20)
        return false;
    QDataStream in(data);
    qint32 x, y, window, object, piece;
    in >> x >> y >> window >> object >> piece;
    widgetPos = QPoint(x, y);
    id = GOIdentifier(window, object, piece);
    return in.status() == QDataStream::Ok;
}

void RCanvas::dragGObject(const GOIdentifier& id, const QPoint& widgetPos)
{
    RView* view = currentView();
    RGObject* object = view ? view->gObject(id) : nullptr;
    if (!object || !object->dragging)
        return;
    QPoint offset;
    QPixmap picture = object->compositePixmap(offset);
    // Reduced to widget size, so that the dragged picture is as large as the object on the screen.
    if (ratio != 1.0 && !picture.isNull())
        picture = picture.scaled(qRound(picture.width() / ratio), qRound(picture.height() / ratio),
                                 Qt::IgnoreAspectRatio);
    auto* drag = new QDrag(this);
    drag->setPixmap(picture);
    // The pointer keeps its place on the object: pressed at widget x 120, with the object's
    // picture starting at pixel 200 and a ratio of 2, the hot spot is 120 - 100 = 20.
    drag->setHotSpot(QPoint(qRound(widgetPos.x() - offset.x() / ratio), qRound(widgetPos.y() - offset.y() / ratio)));
    auto* mime = new QMimeData;
    mime->setData(mimeDragGObject, dragPayload(widgetPos, id));
    drag->setMimeData(mime);

    // A clipped object stays inside its window; the others inside the page.
    RWindow* area = object->clipping ? view->window(id.windowNumber, true) : view->window(-1, true);
    QRect allowed = area ? area->boundingRect : rect();
    // The window's rectangle is in picture pixels, while dragMoveEvent compares in widget
    // coordinates.
    if (ratio != 1.0)
        allowed = RWindow::scaledRect(allowed, 1.0 / ratio);
    dropRectangle = allowed;

    // The drag runs inside this method and the canvas's own drag handlers are called meanwhile, so
    // the flag and dropRectangle must be set before it starts.
    ownDrag = true;
    if (dragRunner) {
        dragRunner(drag);
        // QDrag::exec leaves the deletion to Qt; a drag that does not go through it has to be
        // disposed of here.
        drag->deleteLater();
    } else if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        drag->exec(Qt::MoveAction);
    } else {
        // Nobody moves a pointer offscreen.
        drag->deleteLater();
    }
    ownDrag = false;
}

bool RCanvas::isOwnDrag(const QDropEvent* event) const
{
    // The flag covers a drag run by dragRunner, whose events need not name this canvas as their
    // source.
    return ownDrag || event->source() == this;
}

void RCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(mimeDragGObject)) {
        event->ignore();
        return;
    }
    if (isOwnDrag(event)) {
        if (mainWin)
            mainWin->setAppStatus(AppStatus::MovingGObject, QString());
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    // A drag of this format from elsewhere leaves the status alone, and dropEvent accepts it
    // without moving anything.
    event->acceptProposedAction();
}

void RCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    // A refusal holds for this position only; the next move event is judged afresh.
    if (event->mimeData()->hasFormat(mimeDragGObject) && event->answerRect().intersects(dropRectangle))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RCanvas::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (mainWin)
        mainWin->setAppStatus(AppStatus::Ready, QString());
    event->accept();
}

void RCanvas::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(mimeDragGObject)) {
        event->ignore();
        return;
    }
    if (!isOwnDrag(event) || objectsUnderMouse.isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    RView* view = currentView();
    QPoint start;
    GOIdentifier id;
    // A payload that is cut short or names no object of the view is dropped unread.
    if (!view || !readDragPayload(event->mimeData()->data(mimeDragGObject), start, id) || !view->gObject(id)) {
        if (mainWin)
            mainWin->setAppStatus(AppStatus::Ready, QString());
        event->ignore();
        return;
    }
    // Both positions are in widget pixels, and the view moves objects in picture pixels: 10 to the
    // right at a ratio of 2 is a move of 20. A drop on the press position moves nothing but still
    // restores the status.
    const QPoint d = event->posF().toPoint() - start;
    if (!d.isNull())
        view->moveGraphicsObject(id, QPoint(qRound(d.x() * ratio), qRound(d.y() * ratio)));
    if (mainWin)
        mainWin->setAppStatus(AppStatus::Ready, QString());
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
