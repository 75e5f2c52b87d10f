#include "ui/RPointGetter.h"

#include "ScriptedWindow.h"
#include "drawing/RWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Gives two fixed points.
class PointWindow : public ScriptedWindow
{
public:
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        asked << QStringLiteral("points %1").arg(maxPoints);
        x[0] = 1;
        y[0] = 2;
        x[1] = 3;
        y[1] = 4;
        *n = 2;
        return true;
    }
};

struct Received
{
    int calls = 0;
    int n = -1;
    double x0 = 0;
};

void collect(RPointGetter* getter, Received& received)
{
    QObject::connect(getter, &RPointGetter::gotPoints, [&received](RPointGetter*, double* x, double*, int n) {
        ++received.calls;
        received.n = n;
        received.x0 = n > 0 ? x[0] : 0;
    });
}

} // namespace

TEST(RPointGetter, TheInstalledWindowGivesThePoints)
{
    PointWindow window;
    RMainWindowServices::install(&window);
    double x[5] = {};
    double y[5] = {};
    RWindow plot(nullptr, 0.0, 10.0, 20, 2, 0.0, 10.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
    Received received;
    RPointGetter* getter = RPointGetter::instance(nullptr, &plot, x, y, 5, 0, nullptr, nullptr, QRect(),
                                                  AppStatus::PickingPoints, false, 0, 255);
    collect(getter, received);
    EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::PickingPoints));
    QCoreApplication::processEvents();
    RMainWindowServices::install(nullptr);
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.n, 2);
    EXPECT_EQ(received.x0, 1);
    EXPECT_EQ(window.asked, QStringList({"points 5"}));
    EXPECT_NE(*AppStatus::instance(), AppStatus::ID(AppStatus::PickingPoints));
}

TEST(RPointGetter, ClicksOnTheWidgetBecomeUserCoordinates)
{
    RWindow plot(nullptr, 0.0, 10.0, 20, 2, 0.0, 10.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
    QWidget canvas;
    canvas.resize(1000, 800);
    QLabel instructions;
    QLabel coordinates;
    double x[2] = {};
    double y[2] = {};
    Received received;
    RPointGetter* getter = RPointGetter::instance(&canvas, &plot, x, y, 2, 0, nullptr, nullptr, QRect(),
                                                  AppStatus::PickingPoints, false, 0, 255);
    collect(getter, received);
    getter->setNotifier(&instructions, &coordinates, 1, 1);
    EXPECT_FALSE(instructions.text().isEmpty());
    const QPoint pixels[] = {plot.pixelPoint(2.5, 7.5), plot.pixelPoint(5, 5)};
    QMouseEvent first(QEvent::MouseButtonPress, pixels[0], Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &first);
    EXPECT_EQ(received.calls, 0);
    EXPECT_EQ(coordinates.text().left(8), "1 points");
    QMouseEvent second(QEvent::MouseButtonPress, pixels[1], Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &second);
    // The last allowed point ends the tool.
    EXPECT_EQ(received.calls, 1);
    EXPECT_EQ(received.n, 2);
    EXPECT_NEAR(x[0], 2.5, 0.1);
    EXPECT_NEAR(y[0], 7.5, 0.1);
    EXPECT_NEAR(x[1], 5, 0.1);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
