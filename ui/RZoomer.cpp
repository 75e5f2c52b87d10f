/*
 * Lets the user adjust a rectangle over a canvas and reports it once through zoomFinished. The
 * object filters the widget's events: handlers change the corners, kept in picture pixels, and
 * clear active when the input is over, upon which finish restores painter and status, converts the
 * corners to projected coordinates, emits and schedules the object's deletion. The base tool drags
 * one corner after the mouse; RZoomerNormal moves edges, corners or the whole box by a numbered
 * spot; RZoomerZ limits this to a colour bar's direction and turns positions into values.
 * Installed scripting can answer in place of the mouse.
 */
#include "ui/RZoomer.h"

#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "ui/RRubberShapePainter.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

// ---- RZoomer ----

RZoomer* RZoomer::instance(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                           QPixmap* picture, QPainter* painter, QFlags<AppStatus::StatusID> status)
{
    auto* zoomer = new RZoomer(widget, window, x1, y1, x2, y2, picture, painter, status);
    RMainWindowServices* installed = RMainWindowServices::installed();
    if (installed && installed->scriptsCanvasTools())
        zoomer->answerFromScript(installed);
    return zoomer;
}

RZoomer::RZoomer(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2, QPixmap* picture,
                 QPainter* painter, QFlags<AppStatus::StatusID> status)
    : QObject(widget), window(window), widget(widget), painter(painter), picture(picture)
{
    pixelRatio = widget ? double(widget->devicePixelRatio()) : 1.0;
    savedStatus = AppStatus::instance()->setAppStatus(status);
    if (picture && painter) {
        // Shown pictures and explicit ends must not close the painter under the tool.
        surface = dynamic_cast<RDrawingSurface*>(widget);
        // Only a surface showing this very picture is held. Otherwise the pointer goes back to
        // null, so that release does not let go of a painter it never held.
        if (surface && surface->displayPixmap() == picture)
            surface->holdPainter(true);
        else
            surface = nullptr;
        rubberPainter = std::make_unique<RRubberShapePainter>(picture, painter);
        aaSwitch = std::make_unique<RAaSwitcher>(painter, false);
        clipSwitch = std::make_unique<RClipSwitcher>(window, painter, false, nullptr);
    }
    if (window)
        penWidth = window->defaultPixelLineWidth();
    initZoomRect(x1, y1, x2, y2);
    // A constructor reaches only its own class's version of this method, so each derived
    // constructor draws again for its own box style.
    drawZoomRect();
    if (widget) {
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setFocus();
        // Hovering shows the handles' cursors, and the quick zoom follows the mouse unpressed.
        hadMouseTracking = widget->hasMouseTracking();
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    updateWidget();
}

RZoomer::~RZoomer()
{
    if (!finished) {
        // Deleted with its widget before the input ended: nothing is reported, all else is undone.
        rubberPainter.reset();
        release();
        if (widget)
            widget->setMouseTracking(hadMouseTracking);
        *AppStatus::instance() = savedStatus;
    }
    if (textSaved && statusLabel)
        statusLabel->setText(savedText);
}

QRectF RZoomer::abortedRect()
{
    return QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0);
}

void RZoomer::setNotifyer(QLabel* status, QLabel* live)
{
    statusLabel = status;
    liveLabel = live;
    if (status) {
        // A second call must not save the instruction text as the text to restore.
        if (!textSaved)
            savedText = status->text();
        textSaved = true;
        status->setText(QString::fromLatin1(instructionText));
    }
    if (live && !isAborted())
        drawZoomRect();
}

void RZoomer::initZoomRect(double x1, double y1, double x2, double y2)
{
    if (!window)
        return;
    ax = window->pixelX(x1);
    bx = window->pixelX(x2);
    by = window->pixelY(y2);
    ay = window->pixelY(y1);
}

// Makes ax < bx and ay < by, with pixel y growing downwards. Equal sides are parted by one pixel
// first, so the rectangle always has an extent: 40 and 40 in x become 40 and 41, 70 and 70 in y
// become 69 and 70.
void RZoomer::validateZoomRect()
{
    if (ax == bx)
        bx = ax + 1;
    if (by == ay)
        ay = by - 1;
    if (bx < ax)
        std::swap(ax, bx);
    if (by < ay)
        std::swap(ay, by);
}

// isAborted asks only ax, so whatever else sets ax must keep it above missINT32.
void RZoomer::abort()
{
    ax = bx = by = ay = QEL::missINT32;
    active = false;
}

bool RZoomer::isAborted() const
{
    return ax <= QEL::missINT32;
}

void RZoomer::updateWidget()
{
    if (widget)
        widget->update();
}

QString RZoomer::liveNumber(double value, int decimals)
{
    // Six significant digits hide the noise of the float, such as 0.1 held as 0.100000001, and
    // turn 1234567 into 1.23457e+06.
    return QString::number(double(myroundf(float(value), decimals)), 'g', 6);
}

void RZoomer::drawBox(int boxStyle)
{
    if (rubberPainter)
        rubberPainter->drawBox(ax, ay, bx, by, boxStyle, penColor, penWidth);
}

void RZoomer::drawZoomRect()
{
    drawBox(0);
}

// Mouse events count in logical pixels, the picture in device pixels. The position is rounded
// first, then scaled and cut to int: 10.6 at a ratio of 1.5 gives 11, then 16.
QPoint RZoomer::picturePixel(const QMouseEvent* event) const
{
    const QPointF at = event->localPos();
    return QPoint(int(std::lround(at.x()) * pixelRatio), int(std::lround(at.y()) * pixelRatio));
}

void RZoomer::mseMoveEvent(QMouseEvent* event)
{
    const QPoint p = picturePixel(event);
    bx = p.x();
    by = p.y();
    drawZoomRect();
}

void RZoomer::msePressEvent(QMouseEvent*) { }

void RZoomer::mseReleaseEvent(QMouseEvent*)
{
    active = false;
}

void RZoomer::retrieveZoomRect(QRectF& rect)
{
    validateZoomRect();
    if (!window) {
        rect = abortedRect();
        return;
    }
    double left = 0, top = 0, right = 0, bottom = 0;
    window->projectedFromPixel(ax, ay, left, top);
    window->projectedFromPixel(bx, by, right, bottom);
    // The rectangle starts at the upper left corner. Projected y grows upwards while pixel y grows
    // downwards, so the height is negative: a top of 80 and a bottom of 20 give y = 80 and height
    // = -60. The lower edge is therefore read as y plus height.
    rect = QRectF(left, top, right - left, bottom - top);
}

// Returning true keeps an event from the widget, so its own handling of mouse, keys and context
// menu rests while the tool runs. The mouse handlers only clear active; the release branch then
// calls finish.
bool RZoomer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget || finished)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        msePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        // After a double click active is already false, so the handler is passed over and the
        // release goes straight to finish.
        if (active)
            mseReleaseEvent(static_cast<QMouseEvent*>(event));
        if (!active)
            finish();
        return true;
    case QEvent::MouseButtonDblClick:
        // The release that follows ends the input.
        active = false;
        return true;
    case QEvent::MouseMove:
        mseMoveEvent(static_cast<QMouseEvent*>(event));
        updateWidget();
        return true;
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        return true;
    case QEvent::KeyRelease:
        kyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void RZoomer::kyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        active = false;
        finish();
        break;
    case Qt::Key_Escape:
        abort();
        finish();
        break;
    default:
        if (!active)
            finish();
        break;
    }
}

// The timer is bound to this object, so it does not fire once the tool is deleted. In batch mode
// or without a window n stays 0 and the receiver gets the aborted rectangle.
void RZoomer::answerFromScript(RMainWindowServices* script)
{
    // The caller connects to the signal after this returns.
    QTimer::singleShot(0, this, [this, script] {
        if (finished)
            return;
        double x[2] = {0, 0};
        double y[2] = {0, 0};
        int n = 0;
        if (!script->isBatchMode() && window)
            script->getPoints(window, x, y, 2, &n);
        // The corners come in user coordinates; the tool works in pixels.
        bool ok = n == 2;
        // Two points imply a window, because getPoints is called only with one.
        if (ok && window->projector)
            ok = window->projector->project(2, x, y) == 2;
        if (ok) {
            initZoomRect(x[0], y[0], x[1], y[1]);
            active = false;
        } else {
            abort();
        }
        finish();
    });
}

void RZoomer::release()
{
    // The receiver draws with the painter as it found it.
    clipSwitch.reset();
    aaSwitch.reset();
    if (surface)
        surface->holdPainter(false);
    surface = nullptr;
}

void RZoomer::finish()
{
    if (finished)
        return;
    // Set before anything else, so that a receiver that runs events cannot start a second ending.
    finished = true;
    if (widget) {
        widget->removeEventFilter(this);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setMouseTracking(hadMouseTracking);
    }
    if (rubberPainter) {
        // The rubber box goes before release hands the painter back, as it is built on that
        // painter.
        rubberPainter.reset();
        updateWidget();
    }
    release();
    QRectF rect = abortedRect();
    if (!isAborted())
        retrieveZoomRect(rect);
    *AppStatus::instance() = savedStatus;
    emit zoomFinished(window, rect);
    // finish can run inside the object's own event filter or timer call, so the object must
    // outlive this call.
    deleteLater();
}

// ---- RZoomerNormal ----

namespace {

// By spot: none, the four corners, the four edges, the inside.
const QCursor& spotCursor(int spot)
{
    static const std::array<QCursor, 10> cursors
        = {QCursor(Qt::ArrowCursor),     QCursor(Qt::SizeBDiagCursor), QCursor(Qt::SizeBDiagCursor),
           QCursor(Qt::SizeFDiagCursor), QCursor(Qt::SizeFDiagCursor), QCursor(Qt::SizeVerCursor),
           QCursor(Qt::SizeHorCursor),   QCursor(Qt::SizeVerCursor),   QCursor(Qt::SizeHorCursor),
           QCursor(Qt::SizeAllCursor)};
    return cursors[size_t(std::clamp(spot, 0, 9))];
}

// The spot a dragged part becomes when it crosses the opposite edge, left-right and up-down.
constexpr int acrossX[10] = {0, 3, 4, 1, 2, 5, 8, 7, 6, 9};
// Spot 1, left and bottom, becomes 3, right and bottom, by acrossX and 4, left and top, by
// acrossY. An edge changes only along its own direction: 5 turns to 7 in y but stays 5 in x.
constexpr int acrossY[10] = {0, 4, 3, 2, 1, 7, 6, 5, 8, 9};

} // namespace

RZoomerNormal* RZoomerNormal::instance(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                                       QPixmap* picture, QPainter* painter, QFlags<AppStatus::StatusID> status)
{
    auto* zoomer = new RZoomerNormal(widget, window, x1, y1, x2, y2, picture, painter, status, 3);
    RMainWindowServices* installed = RMainWindowServices::installed();
    if (installed && installed->scriptsCanvasTools())
        zoomer->answerFromScript(installed);
    return zoomer;
}

RZoomerNormal* RZoomerNormal::start(const RMainWindowServices::CanvasTool& tool, double x1, double y1, double x2,
                                    double y2, const RMainWindowServices::RectDone& done)
{
    RZoomerNormal* zoomer
        = instance(tool.widget, tool.window, x1, y1, x2, y2, tool.picture, tool.painter, AppStatus::Zooming);
    zoomer->setNotifyer(tool.instructions, tool.coordinates);
    zoomer->setDecimalCounts(tool.xDecimals, tool.yDecimals);
    // The connection holds its own copy of done and ends with the receiver; without a receiver the
    // tool itself is the context. A scripted answer comes from the event loop and so finds the
    // connection made.
    connect(zoomer, &RZoomerNormal::zoomFinished, tool.receiver ? tool.receiver : zoomer,
            [done](RWindow* window, QRectF rect) { done(window, rect); });
    return zoomer;
}

RZoomerNormal::RZoomerNormal(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                             QPixmap* picture, QPainter* painter, QFlags<AppStatus::StatusID> status, int style)
    : RZoomer(widget, window, x1, y1, x2, y2, picture, painter, status), style(style)
{
    // The grab distance is an eighth of a centimetre but at least 4 pixels: 40 pixels per cm give
    // 5, while 24 would give 3 and are raised to 4.
    if (window)
        tolerance = std::max(4, int(window->xPixelsPerCm * 0.125));
    // The handles find their parts only on an ordered rectangle.
    validateZoomRect();
    drawZoomRect();
    // This pushes one cursor on Qt's override stack and the destructor pops it; in between the
    // cursor may only be changed, not pushed again.
    QApplication::setOverrideCursor(spotCursor(9));
    updateWidget();
}

RZoomerNormal::~RZoomerNormal()
{
    QApplication::restoreOverrideCursor();
}

void RZoomerNormal::setDecimalCounts(int xDec, int yDec)
{
    xDecimals = xDec;
    yDecimals = yDec;
    drawZoomRect();
    updateWidget();
}

void RZoomerNormal::drawZoomRect()
{
    if (isAborted())
        return;
    drawBox(3);
    if (!liveLabel || !window)
        return;
    QRectF rect;
    retrieveZoomRect(rect);
    double llx = rect.x();
    double lly = rect.y() + rect.height();
    double urx = rect.x() + rect.width();
    double ury = rect.y();
    if (window->projector) {
        window->projector->unproject(llx, lly);
        window->projector->unproject(urx, ury);
    }
    liveLabel->setText(QStringLiteral("LL: %1 / %2   UR: %3 / %4")
                           .arg(liveNumber(llx, xDecimals), liveNumber(lly, yDecimals), liveNumber(urx, xDecimals),
                                liveNumber(ury, yDecimals)));
}

// Finds the part under the mouse: 1 bottom left, 2 top right, 3 bottom right, 4 top left, 5 top, 6
// left, 7 bottom, 8 right, 9 inside, 0 none. Style 1 offers only inside, top and bottom, style 2
// only inside, left and right, style 3 all. With a tolerance of 5 and a box from 100 to 200 in x
// and 50 to 150 in y, the point 150, 52 gives 5 and the point 103, 148 gives 1.
void RZoomerNormal::setSpot(int x, int y)
{
    const int s = tolerance;
    const auto near = [s](int coordinate, int value) { return std::abs(coordinate - value) < s; };
    const bool betweenX = ax + s < x && x < bx - s;
    const bool betweenY = ay + s < y && y < by - s;
    spot = 0;
    if (betweenX && betweenY)
        spot = 9;
    if ((style == 1 || style == 3) && betweenX) {
        if (near(y, ay))
            spot = 5;
        else if (near(y, by))
            spot = 7;
    }
    if ((style == 2 || style == 3) && betweenY) {
        if (near(x, ax))
            spot = 6;
        else if (near(x, bx))
            spot = 8;
    }
    if (style == 3) {
        if (near(x, ax) && near(y, by))
            spot = 1;
        else if (near(x, bx) && near(y, ay))
            spot = 2;
        else if (near(x, bx) && near(y, by))
            spot = 3;
        else if (near(x, ax) && near(y, ay))
            spot = 4;
    }
    showSpotCursor();
}

void RZoomerNormal::showSpotCursor()
{
    QApplication::changeOverrideCursor(spotCursor(spot));
}

void RZoomerNormal::adjustRect(int x, int y)
{
    switch (spot) {
    case 1:
        ax = x;
        by = y;
        break;
    case 2:
        bx = x;
        ay = y;
        break;
    case 3:
        bx = x;
        by = y;
        break;
    case 4:
        ax = x;
        ay = y;
        break;
    case 5:
        ay = y;
        break;
    case 6:
        ax = x;
        break;
    case 7:
        by = y;
        break;
    case 8:
        bx = x;
        break;
    case 9:
        // Moving adds the step since the last event to both sides, so the box keeps its size and
        // the mouse its place in it.
        if (style == 2 || style == 3) {
            ax += x - lastX;
            bx += x - lastX;
        }
        if (style == 1 || style == 3) {
            ay += y - lastY;
            by += y - lastY;
        }
        lastX = x;
        lastY = y;
        break;
    default:
        return;
    }
    // Pulled across the opposite edge, the rectangle turns over and the drag goes on with the part
    // now under the mouse.
    const int before = spot;
    // With ax = 100 and bx = 200, dragging the right edge, spot 8, to 90 gives 90 and 100 and spot
    // 6, so the next move shifts ax.
    if (bx < ax) {
        std::swap(ax, bx);
        spot = acrossX[spot];
    }
    if (by < ay) {
        std::swap(ay, by);
        spot = acrossY[spot];
    }
    if (spot != before)
        showSpotCursor();
}

void RZoomerNormal::msePressEvent(QMouseEvent* event)
{
    const QPoint p = picturePixel(event);
    setSpot(p.x(), p.y());
    if (spot == 9) {
        lastX = p.x();
        lastY = p.y();
    }
}

void RZoomerNormal::mseMoveEvent(QMouseEvent* event)
{
    const QPoint p = picturePixel(event);
    if (event->buttons() & Qt::LeftButton) {
        adjustRect(p.x(), p.y());
        drawZoomRect();
    } else {
        setSpot(p.x(), p.y());
    }
}

void RZoomerNormal::mseReleaseEvent(QMouseEvent* event)
{
    // Other buttons leave the rectangle to further adjusting.
    if (event->button() == Qt::RightButton)
        abort();
}

// ---- RZoomerZ ----

RZoomerZ* RZoomerZ::instance(QWidget* widget, RColorBar* bar, double z1, double z2, QPixmap* picture, QPainter* painter,
                             QFlags<AppStatus::StatusID> status)
{
    RWindow* window = bar ? bar->window : nullptr;
    RColorBar::Orientation orientation = RColorBar::Vertical;
    double x = 0, y = 0, length = 0, width = 0;
    double zMin = 0, zMax = 1;
    if (bar)
        bar->geometry(orientation, x, y, length, width);
    if (window)
        window->getRange(RProjector::Z, zMin, zMax);
    const bool vertical = orientation == RColorBar::Vertical;
    // Page cm along the bar of a value, and page cm to projected coordinates.
    const double start = vertical ? y : x;
    // A bar starting at 3 cm and 10 cm long over values 0 to 50 puts 20 at 3 + 20 / 50 * 10 = 7
    // cm.
    const auto along = [&](double z) { return start + (z - zMin) / (zMax - zMin) * length; };
    const auto userX = [window](double cm) { return window ? window->projectedFromPageX(cm) : 0.0; };
    const auto userY = [window](double cm) { return window ? window->projectedFromPageY(cm) : 0.0; };
    double x1, y1, x2, y2;
    if (vertical) {
        x1 = userX(x - 0.25 * width);
        y1 = userY(along(z2));
        x2 = userX(x + 1.25 * width);
        y2 = userY(along(z1));
    } else {
        x1 = userX(along(z1));
        y1 = userY(y + 1.25 * width);
        x2 = userX(along(z2));
        y2 = userY(y - 0.25 * width);
    }
    const double barStart = vertical ? userY(start) : userX(start);
    const double userLength = window ? length * (vertical ? window->yUnitsPerCm : window->xUnitsPerCm) : 0.0;
    // The inverse of along, in projected units: at 2 units per cm the same bar is 20 units long
    // and has 2.5 values per unit. A zero length, as without a window, gives 0 instead of a
    // division by zero.
    const double valuesPerUnit = userLength != 0 ? (zMax - zMin) / userLength : 0.0;
    auto* zoomer = new RZoomerZ(widget, window, vertical ? 0 : 1, x1, y1, x2, y2, barStart, zMin, valuesPerUnit,
                                picture, painter, status);
    RMainWindowServices* installed = RMainWindowServices::installed();
    if (installed && installed->scriptsCanvasTools())
        zoomer->answerFromScript(installed);
    return zoomer;
}

// A vertical bar, orientation 0, gets style 1 and a horizontal one style 2, so the box changes
// only along the bar.
RZoomerZ::RZoomerZ(QWidget* widget, RWindow* window, int orientation, double x1, double y1, double x2, double y2,
                   double barStart, double lowerValue, double valuesPerUnit, QPixmap* picture, QPainter* painter,
                   QFlags<AppStatus::StatusID> status)
    : RZoomerNormal(widget, window, x1, y1, x2, y2, picture, painter, status, orientation == 0 ? 1 : 2),
      orientation(orientation), barStart(barStart), lowerValue(lowerValue), valuesPerUnit(valuesPerUnit)
{
    drawZoomRect();
    updateWidget();
}

void RZoomerZ::setDecimalCounts(int decimals)
{
    RZoomerNormal::setDecimalCounts(decimals, 0);
}

void RZoomerZ::drawZoomRect()
{
    if (isAborted())
        return;
    drawBox(style);
    if (!liveLabel || !window)
        return;
    QRectF rect;
    retrieveZoomRect(rect);
    liveLabel->setText(QStringLiteral("Z-Range: %1 - %2")
                           .arg(liveNumber(rect.y() + rect.height(), xDecimals), liveNumber(rect.y(), xDecimals)));
}

void RZoomerZ::retrieveZoomRect(QRectF& rect)
{
    RZoomer::retrieveZoomRect(rect);
    if (!window)
        return;
    // With 2.5 values per unit and a lower value of 0, a point 8 units from the bar's start gives
    // 20.
    const auto value = [this](double u) { return (u - barStart) * valuesPerUnit + lowerValue; };
    // The far end's value in y, the near end's in y + height.
    const double upper = orientation == 1 ? value(rect.x() + rect.width()) : value(rect.y());
    const double lower = orientation == 1 ? value(rect.x()) : value(rect.y() + rect.height());
    // y and height now hold values while x and width stay projected. A range from 10 to 40 gives y
    // = 40 and height = -30, the same order as in the base tool.
    rect = QRectF(rect.x(), upper, rect.width(), lower - upper);
}
