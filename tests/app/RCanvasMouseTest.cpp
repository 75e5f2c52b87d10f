#include "MenuWindowFixture.h"

#include "datawindows/RValidStatSet.h"
#include "drawing/RWindow.h"
#include "maps/RPickStatSet.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

int appStatus()
{
    return int(AppStatus::ID(*AppStatus::instance()));
}

void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(w, &event);
}

class CanvasMouseTest : public MenuWindowTest
{
protected:
    // A window over ten stations far apart, drawn, with the map's station pixels known.
    bool setUpView()
    {
        w = start();
        if (!w)
            return false;
        w->resize(900, 700);
        w->show();
        view = open(w, makeCollection("ten.qel", std::vector<int>(10, 3)));
        if (!view || !view->mapWin)
            return false;
        w->drawCanvas(true, 0);
        canvas = w->canvasWidget();
        return canvas && view->mapWin->validStations.size() == 10;
    }
    // The widget point of a station of the map with no other station within 10 pixels.
    int loneStation(QPoint& at) const
    {
        const RValidStatSet& set = view->mapWin->validStations;
        for (int i = 0; i < set.size(); ++i) {
            const QPoint p(set.px[i], set.py[i]);
            bool alone = QRect(QPoint(0, 0), canvas->size()).contains(p);
            for (int k = 0; k < set.size() && alone; ++k)
                if (k != i && std::abs(set.px[k] - p.x()) + std::abs(set.py[k] - p.y()) <= 10)
                    alone = false;
            if (alone) {
                at = p;
                return i;
            }
        }
        return -1;
    }

    MenuWindow* w = nullptr;
    RView* view = nullptr;
    RCanvas* canvas = nullptr;
};

} // namespace

TEST_F(CanvasMouseTest, ClickOnTheMapSelectsTheStation)
{
    ASSERT_TRUE(setUpView());
    QPoint at;
    const int index = loneStation(at);
    ASSERT_GE(index, 0);
    view->currentStation = -1;
    w->setAppStatus(AppStatus::Ready, QString());
    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(canvas->currentWinId, 0);
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->currentStation, view->mapWin->validStations.stationId(index));
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    canvas->grab().save("/tmp/i106-canvas-click.png");
}

TEST_F(CanvasMouseTest, CanvasMoveTravelDecidesBetweenClickAndMove)
{
    ASSERT_TRUE(setUpView());
    QPoint at;
    const int index = loneStation(at);
    ASSERT_GE(index, 0);
    ASSERT_TRUE(canvas->draggingAllowed()) << canvas->size().width() << " " << w->findChild<QScrollArea*>()->width();

    struct Case
    {
        QList<QPoint> moves;
        bool selects;
    };
    QList<QPoint> far;
    for (int k = 0; k < 40; ++k)
        far << QPoint(k % 2 ? 0 : 3000, 0);
    const QList<Case> cases {
        {{}, true},
        {{QPoint(2, 0)}, true}, // jitter: ignored
        {{QPoint(3, 3)}, true}, // 9 + 9
        {{QPoint(4, 2)}, false}, // 16 + 4
        {far, false}, // 60,000 pixels: beyond an int's square
    };
    for (const Case& c : cases) {
        view->currentStation = -1;
        w->setAppStatus(AppStatus::Ready, "pane text");
        // Jitter counts from the last move that was not ignored.
        send(canvas, QEvent::MouseMove, at + QPoint(50, 50), Qt::NoButton, Qt::NoModifier);
        send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
        send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(appStatus(), int(AppStatus::MovingCanvas));
        EXPECT_EQ(w->statusLabels().at(0)->text(), "Move Canvas...");
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        for (const QPoint& d : c.moves)
            send(canvas, QEvent::MouseMove, at + d, Qt::LeftButton, Qt::NoModifier);
        send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(appStatus(), int(AppStatus::Ready));
        EXPECT_EQ(w->statusLabels().at(0)->text(), "pane text");
        EXPECT_FALSE(QApplication::overrideCursor());
        EXPECT_EQ(view->currentStation >= 0, c.selects) << c.moves.size();
    }
}

TEST_F(CanvasMouseTest, JitterChangesNothingAndLeavingEmptiesThePositionPane)
{
    ASSERT_TRUE(setUpView());
    w->setAppStatus(AppStatus::Ready, QString());
    QPoint at;
    ASSERT_GE(loneStation(at), 0);
    send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(canvas->currentWinId, 0);
    EXPECT_EQ(w->popupContext(), 1);
    const QString shown = w->statusLabels().at(1)->text();
    EXPECT_FALSE(shown.isEmpty());
    // Far outside every window, but within 2 pixels of the last position: ignored.
    send(canvas, QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(canvas->mousePosition(), at);
    EXPECT_EQ(w->statusLabels().at(1)->text(), shown);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_TRUE(w->statusLabels().at(1)->text().isEmpty());
    EXPECT_EQ(w->popupContext(), 0);

    // Outside the ready and layout states nothing is located, and a press selects nothing.
    w->setAppStatus(AppStatus::Working, QString());
    view->currentStation = -1;
    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(appStatus(), int(AppStatus::Working));
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->currentStation, -1);
    EXPECT_EQ(canvas->currentWinId, -1);
    EXPECT_TRUE(canvas->objectsUnderMouse.isEmpty());
}

TEST_F(CanvasMouseTest, DoubleClickOnTheMapPicksTheCurrentStation)
{
    ASSERT_TRUE(setUpView());
    QPoint at;
    const int index = loneStation(at);
    ASSERT_GE(index, 0);
    w->setAppStatus(AppStatus::Ready, QString());
    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(view->currentStation, view->mapWin->validStations.stationId(index));

    view->modified = false;
    const int picked = view->mapWin->pickedStations.count();
    send(canvas, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->mapWin->pickedStations.count(), picked + 1);
    EXPECT_TRUE(view->modified);

    // Over a data window a double click does nothing.
    RWindow* data = view->window(1, true);
    ASSERT_TRUE(data);
    const QPoint inData = data->plotRect.center();
    send(canvas, QEvent::MouseMove, inData, Qt::NoButton, Qt::NoModifier);
    ASSERT_EQ(canvas->currentWinId, 1);
    send(canvas, QEvent::MouseButtonDblClick, inData, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->mapWin->pickedStations.count(), picked + 1);
}

TEST_F(MenuWindowTest, OpeningReadsTheAxisRangeSynchronization)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    const QString path = makeCollection("sync.qel", {2, 2});
    ASSERT_TRUE(open(w, path));
    // A missing key gives 1.
    EXPECT_EQ(w->canvasWidget()->synchronizeAxisRanges, 1);
    const QString settingsPath = w->collection()->settingsFilePath();
    ASSERT_TRUE(w->collectionManager()->closeCollection(true, false));
    {
        RConfig config(settingsPath, nullptr, "Window Settings");
        config.setEntry("SynchronizeAxisRanges", 0);
        config.write();
    }
    ASSERT_TRUE(open(w, path));
    EXPECT_EQ(w->canvasWidget()->synchronizeAxisRanges, 0);
    // The settings dialog reads and sets it through the window.
    EXPECT_FALSE(w->canvasSynchronizesRanges());
    w->setCanvasSynchronizesRanges(true);
    EXPECT_EQ(w->canvasWidget()->synchronizeAxisRanges, 1);
    EXPECT_TRUE(w->canvasSynchronizesRanges());
}
