#include "ui/RPointGetter.h"

#include "util/host/RMainWindowServices.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

RPointGetter* RPointGetter::instance(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints, int,
                                     QPixmap*, QPainter*, const QRect& area, QFlags<AppStatus::StatusID> status,
                                     bool closed, int, int)
{
    auto* getter = new RPointGetter(widget, window, x, y, maxPoints, area, status, closed);
    if (RMainWindowServices* answering = RMainWindowServices::installed()) {
        // The caller connects to the signal after this returns.
        QTimer::singleShot(0, getter, [getter, answering] {
            int n = 0;
            if (!answering->isBatchMode())
                answering->getPoints(getter->window, getter->xs, getter->ys, getter->maxPoints, &n);
            getter->count = std::max(0, std::min(n, getter->maxPoints));
            getter->finish(true);
        });
    } else if (widget) {
        widget->installEventFilter(getter);
    }
    return getter;
}

RPointGetter* RPointGetter::start(const RMainWindowServices::CanvasTool& tool, double* x, double* y, int maxPoints,
                                  const QRect& area, bool closed, int color, int alpha,
                                  const RMainWindowServices::PointsDone& done)
{
    RPointGetter* getter = instance(tool.widget, tool.window, x, y, maxPoints, 0, tool.picture, tool.painter, area,
                                    AppStatus::PickingPoints, closed, color, alpha);
    connect(getter, &RPointGetter::gotPoints, tool.receiver ? tool.receiver : getter,
            [done](RPointGetter* from, double* xs, double* ys, int n) { done(from, xs, ys, n); });
    getter->setNotifier(tool.instructions, tool.coordinates, tool.xDecimals, tool.yDecimals);
    return getter;
}

RPointGetter::RPointGetter(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints, const QRect& area,
                           QFlags<AppStatus::StatusID> status, bool closed)
    : QObject(nullptr), widget(widget), window(window), xs(x), ys(y), maxPoints(std::max(0, maxPoints)), area(area),
      closed(closed)
{
    statusBefore = AppStatus::instance()->setAppStatus(status);
}

void RPointGetter::setNotifier(QLabel* instructions, QLabel* coordinates, int xDec, int yDec)
{
    instructionLabel = instructions;
    coordinateLabel = coordinates;
    xDecimals = xDec;
    yDecimals = yDec;
    if (instructionLabel)
        instructionLabel->setText(closed ? QStringLiteral("Click the polygon's corners; right-click closes it")
                                         : QStringLiteral("Click the points; right-click ends"));
    showCount();
}

void RPointGetter::showCount()
{
    if (!coordinateLabel)
        return;
    QString text = QStringLiteral("%1 points").arg(count);
    if (count > 0)
        text += QStringLiteral(": %1, %2").arg(xs[count - 1], 0, 'f', xDecimals).arg(ys[count - 1], 0, 'f', yDecimals);
    coordinateLabel->setText(text);
}

bool RPointGetter::addPixel(const QPoint& pixel)
{
    if (!window || count >= maxPoints || (area.isValid() && !area.contains(pixel)))
        return false;
    double x = 0;
    double y = 0;
    window->projectedFromPixel(pixel.x(), pixel.y(), x, y);
    if (window->projector && !window->projector->unproject(x, y))
        return false;
    xs[count] = x;
    ys[count] = y;
    ++count;
    showCount();
    return true;
}

void RPointGetter::finish(bool keepPoints)
{
    if (finished)
        return;
    finished = true;
    if (widget)
        widget->removeEventFilter(this);
    if (!keepPoints)
        count = 0;
    *AppStatus::instance() = statusBefore;
    if (instructionLabel)
        instructionLabel->clear();
    if (coordinateLabel)
        coordinateLabel->clear();
    emit gotPoints(this, xs, ys, count);
    deleteLater();
}

bool RPointGetter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget || finished)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (addPixel(mouse->pos()) && count == maxPoints)
                finish(true);
        } else if (mouse->button() == Qt::RightButton) {
            finish(true);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        finish(true);
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            finish(true);
        else if (key == Qt::Key_Escape)
            finish(false);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
