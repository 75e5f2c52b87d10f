#include "ui/RPointGetter.h"

#include "drawing/RAaSwitcher.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "ui/RRubberShapePainter.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

RPointGetter* RPointGetter::instance(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints,
                                     int presetCount, QPixmap* picture, QPainter* painter, const QRect& area,
                                     QFlags<AppStatus::StatusID> status, bool closed, int colorIndex, int opacity)
{
    auto* getter = new RPointGetter(widget, window, x, y, maxPoints, presetCount, picture, painter, area, status,
                                    closed, colorIndex, opacity);
    RMainWindowServices* installed = RMainWindowServices::installed();
    if (installed && installed->scriptsCanvasTools())
        getter->answerFromScript(installed);
    return getter;
}

RPointGetter* RPointGetter::start(const RMainWindowServices::CanvasTool& tool, double* x, double* y, int maxPoints,
                                  const QRect& area, bool closed, int colorIndex, int opacity,
                                  const RMainWindowServices::PointsDone& done)
{
    RPointGetter* getter = instance(tool.widget, tool.window, x, y, maxPoints, 0, tool.picture, tool.painter, area,
                                    AppStatus::PickingPoints, closed, colorIndex, opacity);
    connect(getter, &RPointGetter::gotPoints, tool.receiver ? tool.receiver : getter,
            [done](RPointGetter* from, double* xs, double* ys, int n) { done(from, xs, ys, n); });
    getter->setNotifier(tool.instructions, tool.coordinates, tool.xDecimals, tool.yDecimals);
    return getter;
}

RPointGetter::RPointGetter(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints, int presetCount,
                           QPixmap* picture, QPainter* painter, const QRect& area, QFlags<AppStatus::StatusID> status,
                           bool closed, int colorIndex, int opacity)
    : QObject(widget), widget(widget), window(window), painter(painter), picture(picture)
{
    pixelRatio = widget ? double(widget->devicePixelRatio()) : 1.0;
    activeRect = area.isNull() && picture ? picture->rect() : area;
    if (picture)
        activeRect &= picture->rect();
    // A painter that never began cannot draw the shape; the tool then draws none.
    if (painter && !painter->isActive())
        this->painter = painter = nullptr;
    if (picture && painter) {
        // Shown pictures and explicit ends must not close the painter under the tool.
        surface = dynamic_cast<RDrawingSurface*>(widget);
        if (surface && surface->displayPixmap() == picture)
            surface->holdPainter(true);
        else
            surface = nullptr;
        rubberPainter = std::make_unique<RRubberShapePainter>(picture, painter);
        aaSwitch = std::make_unique<RAaSwitcher>(painter, false);
        clipSwitch = std::make_unique<RClipSwitcher>(window, painter, false, nullptr);
        setStyle(colorIndex, opacity, closed);
    }
    // Only now: the status change repaints the status bar and with it the canvas, whose paint
    // closes every painter not held.
    savedStatus = AppStatus::instance()->setAppStatus(status);
    maximum = std::max(0, maxPoints);
    initPoly(x, y, presetCount);
    if (presetCount > 0) {
        drawPolygon();
        updateWidget();
    }
    if (widget) {
        widget->setFocusPolicy(Qt::StrongFocus);
        widget->setFocus();
        // The shape follows the mouse also while no button is held.
        hadMouseTracking = widget->hasMouseTracking();
        widget->setMouseTracking(true);
    }
    QApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    cursorPushed = true;
    if (widget)
        widget->installEventFilter(this);
}

RPointGetter::~RPointGetter()
{
    if (!finished) {
        // Deleted with its widget before the input ended: nothing is reported, all else is undone.
        if (cursorPushed)
            QApplication::restoreOverrideCursor();
        rubberPainter.reset();
        if (widget)
            widget->setMouseTracking(hadMouseTracking);
        *AppStatus::instance() = savedStatus;
    }
    clipSwitch.reset();
    aaSwitch.reset();
    if (surface)
        surface->holdPainter(false);
    if (textSaved && statusLabel)
        statusLabel->setText(savedText);
}

void RPointGetter::setNotifier(QLabel* status, QLabel* live, int xDec, int yDec)
{
    statusLabel = status;
    liveLabel = live;
    xDecimals = xDec;
    yDecimals = yDec;
    if (status) {
        if (!textSaved)
            savedText = status->text();
        textSaved = true;
        status->setText(QString::fromLatin1(instructionText));
    }
}

void RPointGetter::setStyle(int colorIndex, int opacity, bool closedShape)
{
    closed = closedShape;
    if (!painter)
        return;
    const QColor color = window ? window->colorScale.colors[size_t(std::clamp(colorIndex, 0, 255))] : QColor(Qt::black);
    painter->setPen(QPen(color));
    QColor fill = color;
    fill.setAlpha(std::clamp(opacity, 0, 255));
    painter->setBrush(QBrush(fill, Qt::SolidPattern));
}

void RPointGetter::initPoly(double* x, double* y, int presetCount)
{
    xs = x;
    ys = y;
    count = 0;
    polygon.clear();
    // Preset points enter as pixels; those the projector rejects are dropped, so that the count
    // and the polygon agree.
    const int n = std::min(std::max(0, presetCount), maximum);
    for (int i = 0; i < n && x && y && window; ++i) {
        QPoint pixel;
        if (pixelFromUser(x[i], y[i], pixel)) {
            polygon.append(pixel);
            ++count;
        }
    }
    if (count > 0)
        polygon.append(polygon.last());
}

bool RPointGetter::pixelFromUser(double x, double y, QPoint& pixel) const
{
    if (window->projector && !window->projector->project(x, y))
        return false;
    pixel = window->pixelPoint(x, y);
    return true;
}

void RPointGetter::userFromPixel(const QPoint& pixel, double& x, double& y) const
{
    window->projectedFromPixel(pixel.x(), pixel.y(), x, y);
    if (window->projector)
        window->projector->unproject(x, y);
}

QPoint RPointGetter::picturePixel(const QMouseEvent* event) const
{
    const QPointF at = event->localPos();
    const long x = std::lround(std::lround(at.x()) * pixelRatio);
    const long y = std::lround(std::lround(at.y()) * pixelRatio);
    return QPoint(int(x), int(y));
}

void RPointGetter::drawPolygon()
{
    if (rubberPainter)
        rubberPainter->drawPolygon(&polygon, closed, 5);
}

void RPointGetter::updateWidget()
{
    if (widget)
        widget->update();
}

bool RPointGetter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget || finished)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonRelease:
        if (active) {
            mseReleaseEvent(static_cast<QMouseEvent*>(event));
            updateWidget();
        }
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
    case QEvent::KeyRelease:
        kyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

void RPointGetter::kyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        active = false;
        finish();
        break;
    case Qt::Key_Escape:
        count = 0;
        active = false;
        finish();
        break;
    default:
        if (!active)
            finish();
        break;
    }
}

void RPointGetter::mseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = picturePixel(event);
    if (!rubberPainter || !activeRect.contains(p))
        return;
    if (event->button() == Qt::LeftButton) {
        if (count >= maximum)
            return;
        // The vertex that followed the mouse is fixed where the button came up, moved or not.
        if (count == 0)
            polygon = QPolygon(QVector<QPoint> {p});
        else
            polygon.last() = p;
        ++count;
        polygon.append(p);
        drawPolygon();
        if (count == maximum)
            active = false;
    } else if (event->button() == Qt::RightButton && count > 0) {
        // The nearest fixed vertex closer than 1000 pixels; the earlier one on a tie.
        int nearest = -1;
        qint64 best = 1000000;
        for (int i = 0; i < count; ++i) {
            const qint64 dx = polygon.at(i).x() - p.x();
            const qint64 dy = polygon.at(i).y() - p.y();
            const qint64 d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                nearest = i;
            }
        }
        if (nearest < 0)
            return;
        polygon.remove(nearest);
        --count;
        // Without fixed vertices there is no floating one either: the next click starts anew.
        if (count == 0)
            polygon.clear();
        drawPolygon();
    }
}

void RPointGetter::mseMoveEvent(QMouseEvent* event)
{
    const QPoint p = picturePixel(event);
    if (!rubberPainter || !activeRect.contains(p))
        return;
    if (count > 0) {
        polygon.last() = p;
        drawPolygon();
    }
    if (liveLabel && window) {
        double x = 0;
        double y = 0;
        userFromPixel(p, x, y);
        const auto number
            = [](double v, int decimals) { return QString::number(double(myroundf(float(v), decimals)), 'g', 6); };
        liveLabel->setText(QStringLiteral("%1 / %2:  %3 / %4")
                               .arg(count)
                               .arg(maximum)
                               .arg(number(x, xDecimals), number(y, yDecimals)));
    }
}

void RPointGetter::answerFromScript(RMainWindowServices* script)
{
    // The caller connects to the signal after this returns.
    QTimer::singleShot(0, this, [this, script] {
        if (finished)
            return;
        int n = 0;
        if (!script->isBatchMode() && xs && ys && maximum > 0)
            script->getPoints(window, xs, ys, maximum, &n);
        count = std::clamp(n, 0, maximum);
        deliver(false);
    });
}

void RPointGetter::finish()
{
    deliver(true);
}

void RPointGetter::deliver(bool convertPolygon)
{
    if (finished)
        return;
    finished = true;
    if (cursorPushed)
        QApplication::restoreOverrideCursor();
    cursorPushed = false;
    if (widget) {
        widget->removeEventFilter(this);
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setMouseTracking(hadMouseTracking);
    }
    if (rubberPainter) {
        rubberPainter.reset();
        updateWidget();
    }
    // The receiver draws with the painter as it found it.
    clipSwitch.reset();
    aaSwitch.reset();
    if (surface)
        surface->holdPainter(false);
    surface = nullptr;
    if (convertPolygon) {
        count = std::min(count, int(polygon.size()));
        for (int i = 0; i < count && xs && ys && window; ++i)
            userFromPixel(polygon.at(i), xs[i], ys[i]);
    }
    *AppStatus::instance() = savedStatus;
    emit gotPoints(this, xs, ys, count);
    deleteLater();
}
