#include "ui/RZoomerNormal.h"

#include "util/host/RMainWindowServices.h"
#include "util/QEL.h"
#include "drawing/RProjector.h"
#include "drawing/RWindow.h"
#include "util/Formatting.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

RZoomerNormal* RZoomerNormal::instance(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                                       QPixmap*, QPainter*, QFlags<AppStatus::StatusID> status)
{
    auto* zoomer = new RZoomerNormal(widget, window, x1, y1, x2, y2, status);
    if (RMainWindowServices* answering = RMainWindowServices::installed()) {
        // The caller connects to the signal after this returns.
        QTimer::singleShot(0, zoomer, [zoomer, answering] {
            double x[2] = {0, 0};
            double y[2] = {0, 0};
            int n = 0;
            if (!answering->isBatchMode() && zoomer->window)
                answering->getPoints(zoomer->window, x, y, 2, &n);
            bool ok = n == 2;
            // The corners come in user coordinates; the tool works in pixels.
            if (ok && zoomer->window->projector)
                ok = zoomer->window->projector->project(2, x, y) == 2;
            if (ok) {
                zoomer->cornerA = zoomer->window->pixelPoint(x[0], y[0]);
                zoomer->cornerB = zoomer->window->pixelPoint(x[1], y[1]);
            }
            zoomer->finish(ok);
        });
    } else if (widget) {
        widget->installEventFilter(zoomer);
        widget->setFocus();
    }
    return zoomer;
}

RZoomerNormal* RZoomerNormal::start(const RMainWindowServices::CanvasTool& tool, double x1, double y1, double x2,
                                    double y2, const RMainWindowServices::RectDone& done)
{
    RZoomerNormal* zoomer
        = instance(tool.widget, tool.window, x1, y1, x2, y2, tool.picture, tool.painter, AppStatus::Zooming);
    zoomer->setNotifyer(tool.instructions, tool.coordinates);
    zoomer->setDecimalCounts(tool.xDecimals, tool.yDecimals);
    connect(zoomer, &RZoomerNormal::zoomFinished, tool.receiver ? tool.receiver : zoomer,
            [done](RWindow* window, QRectF rect) { done(window, rect); });
    return zoomer;
}

RZoomerNormal::RZoomerNormal(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                             QFlags<AppStatus::StatusID> status)
    : QObject(nullptr), widget(widget), window(window)
{
    if (window) {
        cornerA = window->pixelPoint(x1, y1);
        cornerB = window->pixelPoint(x2, y2);
    }
    statusBefore = AppStatus::instance()->setAppStatus(status);
}

void RZoomerNormal::setNotifyer(QLabel* status, QLabel* live)
{
    statusLabel = status;
    liveLabel = live;
    if (statusLabel) {
        savedText = statusLabel->text();
        statusLabel->setText(QString::fromLatin1(instructionText));
    }
    showCorners();
}

void RZoomerNormal::setDecimalCounts(int xDec, int yDec)
{
    xDecimals = xDec;
    yDecimals = yDec;
    showCorners();
}

void RZoomerNormal::normalise()
{
    normalised(cornerA, cornerB);
}

void RZoomerNormal::normalised(QPoint& a, QPoint& b)
{
    if (a.x() == b.x())
        b.setX(a.x() + 1);
    if (a.y() == b.y())
        a.setY(b.y() - 1);
    if (b.x() < a.x()) {
        const int x = a.x();
        a.setX(b.x());
        b.setX(x);
    }
    if (b.y() < a.y()) {
        const int y = a.y();
        a.setY(b.y());
        b.setY(y);
    }
}

QRectF RZoomerNormal::zoomRect() const
{
    if (!window)
        return QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0);
    QPoint a = cornerA;
    QPoint b = cornerB;
    normalised(a, b);
    double left = 0, top = 0, right = 0, bottom = 0;
    window->projectedFromPixel(a.x(), a.y(), left, top);
    window->projectedFromPixel(b.x(), b.y(), right, bottom);
    return QRectF(left, top, right - left, bottom - top);
}

void RZoomerNormal::showCorners()
{
    if (!liveLabel || !window)
        return;
    const QRectF rect = zoomRect();
    double llx = rect.x();
    double lly = rect.y() + rect.height();
    double urx = rect.x() + rect.width();
    double ury = rect.y();
    if (window->projector) {
        window->projector->unproject(llx, lly);
        window->projector->unproject(urx, ury);
    }
    const auto number = [](double v, int decimals) { return QString::number(myroundf(float(v), decimals), 'g', 6); };
    liveLabel->setText(
        QStringLiteral("LL: %1 / %2   UR: %3 / %4")
            .arg(number(llx, xDecimals), number(lly, yDecimals), number(urx, xDecimals), number(ury, yDecimals)));
}

void RZoomerNormal::finish(bool accepted)
{
    if (finished)
        return;
    finished = true;
    if (widget)
        widget->removeEventFilter(this);
    const QRectF rect = accepted ? zoomRect() : QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0);
    *AppStatus::instance() = statusBefore;
    if (statusLabel)
        statusLabel->setText(savedText);
    if (liveLabel)
        liveLabel->clear();
    emit zoomFinished(window, rect);
    deleteLater();
}

bool RZoomerNormal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget || finished)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            normalise();
            const QRect inside(cornerA, cornerB);
            moving = inside.contains(mouse->pos());
            lastDrag = mouse->pos();
            if (!moving)
                cornerA = cornerB = mouse->pos();
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            if (moving) {
                const QPoint shift = mouse->pos() - lastDrag;
                cornerA += shift;
                cornerB += shift;
                lastDrag = mouse->pos();
            } else {
                cornerB = mouse->pos();
            }
            showCorners();
            widget->update();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            finish(false);
        return true;
    case QEvent::MouseButtonDblClick:
        finish(true);
        return true;
    case QEvent::KeyPress:
        return true;
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            finish(true);
        else if (key == Qt::Key_Escape)
            finish(false);
        return true;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}
