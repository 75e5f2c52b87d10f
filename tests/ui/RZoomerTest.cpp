#include "ui/RZoomer.h"

#include "ScriptedWindow.h"
#include "util/QEL.h"
#include "drawing/RWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives the corners it holds, or none.
class CornerWindow : public ScriptedWindow
{
public:
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        asked << QStringLiteral("points %1").arg(maxPoints);
        *n = int(corners.size());
        for (int i = 0; i < *n && i < maxPoints; ++i) {
            x[i] = corners[size_t(i)].x();
            y[i] = corners[size_t(i)].y();
        }
        return *n > 0;
    }
    std::vector<QPointF> corners;
};

struct Finished
{
    int calls = 0;
    RWindow* window = nullptr;
    QRectF rect;
};

void collect(RZoomerNormal* zoomer, Finished& finished)
{
    QObject::connect(zoomer, &RZoomerNormal::zoomFinished, [&finished](RWindow* w, QRectF rect) {
        ++finished.calls;
        finished.window = w;
        finished.rect = rect;
    });
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(RZoomerNormal, TheInstalledWindowGivesTheCorners)
{
    RWindow plot(nullptr, 0.0, 10.0, 20, 2, 0.0, 10.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
    const double xPixel = 1 / std::fabs(plot.xPixelsPerUnit);
    const double yPixel = 1 / std::fabs(plot.yPixelsPerUnit);
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    const struct
    {
        const char* what;
        std::vector<QPointF> corners;
        bool batch;
        QRectF expected;
    } cases[] = {
        // Any two opposite corners give the upper edge in y and a downward (negative) height.
        {"upper left, lower right", {{2, 8}, {6, 3}}, false, QRectF(2, 8, 4, -5)},
        {"lower right, upper left", {{6, 3}, {2, 8}}, false, QRectF(2, 8, 4, -5)},
        {"one corner is no rectangle", {{2, 8}}, false, QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0)},
        {"batch runs give none", {{2, 8}, {6, 3}}, true, QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0)},
    };
    for (const auto& c : cases) {
        CornerWindow window;
        window.corners = c.corners;
        window.batch = c.batch;
        RMainWindowServices::install(&window);
        QLabel status("former text");
        QLabel live;
        Finished finished;
        RZoomerNormal* zoomer
            = RZoomerNormal::instance(nullptr, &plot, 4, 6, 6, 4, nullptr, nullptr, AppStatus::Zooming);
        collect(zoomer, finished);
        zoomer->setNotifyer(&status, &live);
        zoomer->setDecimalCounts(1, 1);
        EXPECT_EQ(status.text(), "Zooming:   L-MSE drag,  ENTER accept,  ESC abort") << c.what;
        EXPECT_EQ(live.text(), "LL: 4 / 4   UR: 6 / 6") << c.what;
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Zooming)) << c.what;
        settle();
        RMainWindowServices::install(nullptr);
        EXPECT_EQ(finished.calls, 1) << c.what;
        EXPECT_EQ(finished.window, &plot) << c.what;
        EXPECT_NEAR(finished.rect.x(), c.expected.x(), xPixel) << c.what;
        EXPECT_NEAR(finished.rect.y(), c.expected.y(), yPixel) << c.what;
        EXPECT_NEAR(finished.rect.width(), c.expected.width(), xPixel) << c.what;
        EXPECT_NEAR(finished.rect.height(), c.expected.height(), yPixel) << c.what;
        EXPECT_EQ(status.text(), "former text") << c.what;
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready)) << c.what;
        EXPECT_EQ(window.asked, c.batch ? QStringList() : QStringList {"points 2"}) << c.what;
    }
    *AppStatus::instance() = before;
}

TEST(RZoomerNormal, DragsAndKeysOnTheWidget)
{
    RWindow plot(nullptr, 0.0, 10.0, 20, 2, 0.0, 10.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
    QWidget canvas;
    canvas.resize(1000, 800);
    const auto press = [&canvas](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    const auto key = [&canvas](int code) {
        QKeyEvent event(QEvent::KeyRelease, code, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };
    const double xPixel = 1 / std::fabs(plot.xPixelsPerUnit);
    const double yPixel = 1 / std::fabs(plot.yPixelsPerUnit);

    // A drag inside moves the rectangle; Return accepts.
    Finished moved;
    RZoomerNormal* zoomer = RZoomerNormal::instance(&canvas, &plot, 4, 6, 6, 4, nullptr, nullptr, AppStatus::Zooming);
    collect(zoomer, moved);
    press(QEvent::MouseButtonPress, plot.pixelPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    press(QEvent::MouseMove, plot.pixelPoint(6, 7), Qt::NoButton, Qt::LeftButton);
    press(QEvent::MouseButtonRelease, plot.pixelPoint(6, 7), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(moved.calls, 0);
    key(Qt::Key_Return);
    EXPECT_EQ(moved.calls, 1);
    EXPECT_NEAR(moved.rect.x(), 5, 2 * xPixel);
    EXPECT_NEAR(moved.rect.y(), 8, 2 * yPixel);
    EXPECT_NEAR(moved.rect.width(), 2, 2 * xPixel);
    EXPECT_NEAR(moved.rect.height(), -2, 2 * yPixel);
    settle();

    // A drag outside spans a new one; Escape aborts.
    Finished aborted;
    zoomer = RZoomerNormal::instance(&canvas, &plot, 4, 6, 6, 4, nullptr, nullptr, AppStatus::Zooming);
    collect(zoomer, aborted);
    press(QEvent::MouseButtonPress, plot.pixelPoint(1, 9), Qt::LeftButton, Qt::LeftButton);
    press(QEvent::MouseMove, plot.pixelPoint(3, 2), Qt::NoButton, Qt::LeftButton);
    key(Qt::Key_Escape);
    EXPECT_EQ(aborted.calls, 1);
    EXPECT_EQ(aborted.rect, QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0));
    settle();
}
