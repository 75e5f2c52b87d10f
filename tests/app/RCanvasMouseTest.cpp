/*
 * Sends made-up mouse, wheel, drag and key events to the canvas of a real main window and checks
 * what they do to the application status, the current window, the selected station, the map's
 * domain and the graphic objects. The canvas tests first call setUpView(), which opens and draws a
 * collection of ten stations, because clicks are aimed at pixel positions read from the drawn map.
 * They then set the status themselves, since the same press selects, drags, zooms or does nothing
 * depending on it. Events are delivered synchronously, so each check sees the finished effect of
 * the line before it.
 */
#include "MenuWindowFixture.h"
#include "Shots.h"

#include "TestGObjects.h"
#include "ui/RZoomer.h"

#include "datawindows/RValidStatSet.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RPickStatSet.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolTip>
#include <QWheelEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>

namespace {

// The status comes from the one AppStatus instance shared by the application, not from a window.
// As an int it can be compared and printed by the test macros.
int appStatus()
{
    return int(AppStatus::ID(*AppStatus::instance()));
}

// Runs the widget's handler before it returns, so no event loop is needed between a step and its
// check. pos is in widget coordinates; the global position is derived from it.
void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // Qt reports the buttons held after the event, so a release leaves none and a press includes
    // its own button. For a move the argument decides: LeftButton makes it a move with the button
    // held, NoButton a plain hover.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(w, &event);
}

// The three pointers stay null until setUpView() has succeeded, so each test asserts its result
// before touching them.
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
        // The parentheses matter: they give ten elements of value 3, one per station, where braces
        // would give the two elements 10 and 3.
        view = open(w, makeCollection("ten.qel", std::vector<int>(10, 3)));
        if (!view || !view->mapWin)
            return false;
        w->drawCanvas(true, 0);
        canvas = w->canvasWidget();
        // Fewer than ten stations on the drawn map fail the set-up here, not as a puzzling miss in
        // a later click.
        return canvas && view->mapWin->validStations.size() == 10;
    }
    // The widget point of a station of the map with no other station within 10 pixels.
    int loneStation(QPoint& at) const
    {
        // The result is an index into validStations, not a station ID; callers convert it with
        // stationId(). On -1 the point passed in is left unchanged.
        const RValidStatSet& set = view->mapWin->validStations;
        for (int i = 0; i < set.size(); ++i) {
            const QPoint p(set.px[i], set.py[i]);
            // A station outside the canvas is ruled out at once, and the flag then also keeps the
            // inner loop from running.
            bool alone = QRect(QPoint(0, 0), canvas->size()).contains(p);
            // Distance is the sum of the x and y differences. A neighbour 5 and 5 pixels away
            // gives 10 and disqualifies the station; one 6 and 5 away gives 11 and does not.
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
    // Cleared so that a station already current after opening cannot make the check below pass.
    view->currentStation = -1;
    w->setAppStatus(AppStatus::Ready, QString());
    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    // No move was sent before, so the press itself has to locate the pointer and make window 0,
    // the map, current. Selecting is left to the release.
    EXPECT_EQ(canvas->currentWinId, 0);
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->currentStation, view->mapWin->validStations.stationId(index));
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    saveShot(canvas, "canvas-click.png");
}

// A left press on the map may begin a click or a canvas move. Which one it was is known only at
// the release, from the distance travelled in between.
TEST_F(CanvasMouseTest, CanvasMoveTravelDecidesBetweenClickAndMove)
{
    ASSERT_TRUE(setUpView());
    QPoint at;
    const int index = loneStation(at);
    ASSERT_GE(index, 0);
    // The cases below need a canvas that may be dragged. On failure the widths of the canvas and
    // the scroll area are printed.
    ASSERT_TRUE(canvas->draggingAllowed()) << canvas->size().width() << " " << w->findChild<QScrollArea*>()->width();

    struct Case
    {
        // Offsets from the press point, not steps from one move to the next.
        QList<QPoint> moves;
        bool selects;
    };
    // Even k gives 3000 and odd k gives 0, so twenty offsets of 3000 add up to 60,000. Its square,
    // 3.6 billion, exceeds the int limit of 2,147,483,647 and would turn negative if it wrapped,
    // looking like a short travel. The last offset is 0, so the pointer ends where it was pressed.
    QList<QPoint> far;
    for (int k = 0; k < 40; ++k)
        far << QPoint(k % 2 ? 0 : 3000, 0);
    // The limit lies between the sums of squares 18, still a click, and 20, already a move.
    const QList<Case> cases {
        {{}, true},
        {{QPoint(2, 0)}, true}, // jitter: ignored
        {{QPoint(3, 3)}, true}, // 9 + 9
        {{QPoint(4, 2)}, false}, // 16 + 4
        {far, false}, // 60,000 pixels: beyond an int's square
    };
    for (const Case& c : cases) {
        view->currentStation = -1;
        // The pane text is set to something recognizable because the canvas move replaces it and
        // has to bring it back.
        w->setAppStatus(AppStatus::Ready, "pane text");
        // Jitter counts from the last move that was not ignored.
        send(canvas, QEvent::MouseMove, at + QPoint(50, 50), Qt::NoButton, Qt::NoModifier);
        // Coming from 50 pixels away in x and y, this move is sure to count, so the offsets of the
        // case are measured from the station.
        send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
        send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
        // The press switches to moving at once, even in the cases that turn out to be clicks. The
        // release must therefore restore status, text and cursor in both outcomes.
        EXPECT_EQ(appStatus(), int(AppStatus::MovingCanvas));
        EXPECT_EQ(w->statusLabels().at(0)->text(), "Move Canvas...");
        // Asserted, not just expected, because the next line dereferences the pointer.
        ASSERT_TRUE(QApplication::overrideCursor());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
        for (const QPoint& d : c.moves)
            send(canvas, QEvent::MouseMove, at + d, Qt::LeftButton, Qt::NoModifier);
        // The release is at the press point in each case, so comparing the two points could not
        // tell a move from a click; the travel in between has to.
        send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(appStatus(), int(AppStatus::Ready));
        EXPECT_EQ(w->statusLabels().at(0)->text(), "pane text");
        // Qt keeps override cursors on a stack. Null here means that setting and restoring were
        // balanced and nothing is carried into the next case.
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
    // Context 1 belongs to the map under the pointer; leaving the canvas below sets it back to 0.
    EXPECT_EQ(w->popupContext(), 1);
    const QString shown = w->statusLabels().at(1)->text();
    EXPECT_FALSE(shown.isEmpty());
    // Far outside every window, but within 2 pixels of the last position: ignored.
    send(canvas, QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton, Qt::NoModifier);
    // An ignored move does not replace the stored position. Slow movement in one-pixel steps
    // therefore adds up until a step counts, instead of being ignored for good.
    EXPECT_EQ(canvas->mousePosition(), at);
    EXPECT_EQ(w->statusLabels().at(1)->text(), shown);

    // A leave event carries no position that matters here, so a plain QEvent of that type is
    // enough.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(canvas, &leave);
    EXPECT_TRUE(w->statusLabels().at(1)->text().isEmpty());
    EXPECT_EQ(w->popupContext(), 0);

    // Outside the ready and layout states nothing is located, and a press selects nothing.
    w->setAppStatus(AppStatus::Working, QString());
    view->currentStation = -1;
    // The same press and release on the same station select it in the ready state, so only the
    // status can make the difference.
    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(appStatus(), int(AppStatus::Working));
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(view->currentStation, -1);
    // -1 is also the number of the canvas window, so the empty object list is checked as well.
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
    // The double click picks the station that is current, so the single click before it has to
    // have worked.
    ASSERT_EQ(view->currentStation, view->mapWin->validStations.stationId(index));

    // Reset so that the flag checked below can come only from the pick.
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
    // The move has to make data window 1 current first; otherwise the unchanged count below would
    // say nothing about data windows.
    ASSERT_EQ(canvas->currentWinId, 1);
    send(canvas, QEvent::MouseButtonDblClick, inData, Qt::LeftButton, Qt::NoModifier);
    // The count is still the one reached by the pick on the map, so this double click neither
    // added nor removed a station.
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
    // Closed before the settings file is edited, because closing writes settings too and the next
    // opening has to read the file afresh.
    ASSERT_TRUE(w->collectionManager()->closeCollection(true, false));
    {
        // The inner block ends the life of this object before the collection is opened again;
        // write() has put the entry into the file by then.
        RConfig config(settingsPath, nullptr, "Window Settings");
        config.setEntry("SynchronizeAxisRanges", 0);
        config.write();
    }
    ASSERT_TRUE(open(w, path));
    EXPECT_EQ(w->canvasWidget()->synchronizeAxisRanges, 0);
    // The settings dialog reads and sets it through the window.
    EXPECT_FALSE(w->canvasSynchronizesRanges());
    // The setter acts on the open canvas at once, without reopening the collection.
    w->setCanvasSynchronizesRanges(true);
    EXPECT_EQ(w->canvasWidget()->synchronizeAxisRanges, 1);
    EXPECT_TRUE(w->canvasSynchronizesRanges());
}

namespace {

// The object is appended to the window's list, so its index is the size the list had before the
// call. Callers that need the index read the size first.
PickObject* place(RWindow* w, const QRect& rect, bool front, QPixmap* picture)
{
    auto* object = new PickObject(w, rect, front);
    w->gObjList << object;
    object->capture(picture, w);
    return object;
}

} // namespace

TEST_F(CanvasMouseTest, HitTestListsObjectsTopmostFirstAndTheMapWinsOverDataWindows)
{
    ASSERT_TRUE(setUpView());
    w->setAppStatus(AppStatus::Ready, QString());
    RWindow* map = view->window(0, true);
    RWindow* d1 = view->window(1, true);
    RWindow* d2 = view->window(2, true);
    ASSERT_TRUE(map && d1 && d2);
    // One point that lies in all three windows once the data windows have been given the map's
    // rectangle.
    const QPoint at = map->plotRect.center();
    // The data windows made to overlap the map's centre.
    for (RWindow* d : {d1, d2}) {
        // Both rectangles are replaced, so that the plot area and the outer box of each data
        // window contain the point.
        d->plotRect = d->boundingRect = map->plotRect;
    }
    // 11 by 11 pixels reaching from 5 before to 5 after the point, which is thus the exact centre.
    const QRect hit(at - QPoint(5, 5), QSize(11, 11));
    QPixmap* picture = canvas->displayPixmap();
    struct Placed
    {
        RWindow* window;
        int number;
        bool front;
    };
    // Added in any order; the list comes out in the drawing's stacking order.
    const QList<Placed> placed {{view->cnvsWin, -1, false}, {d1, 1, true}, {d1, 1, false}, {map, 0, false},
                                {d2, 2, false}, {view->cnvsWin, -1, true}, {map, 0, true}, {d2, 2, true}};
    // Maps window number and front flag to the object's place in its window's list, from which the
    // expected identifiers are built.
    QHash<QPair<int, bool>, int> indexOf;
    for (const Placed& p : placed) {
        // Read before place() appends, so it is the index the new object will get, even if the
        // window already holds other objects.
        indexOf[qMakePair(p.number, p.front)] = p.window->gObjList.size();
        place(p.window, hit, p.front, picture);
    }
    // Front objects of the canvas window (-1) come first and its background objects last. Between
    // them the map precedes the data windows, the higher data window precedes the lower, and
    // within a window front precedes back.
    const QList<QPair<int, bool>> order {{-1, true}, {0, true}, {0, false}, {2, true},
                                         {2, false}, {1, true}, {1, false}, {-1, false}};
    QList<GOIdentifier> expected;
    for (const auto& key : order)
        expected << GOIdentifier(key.first, indexOf.value(key), 0);

    send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(canvas->objectsUnderMouse, expected);
    EXPECT_EQ(canvas->currentWinId, 0);
    // The current object is the head of the list, so the stacking order also decides what a press
    // acts on.
    EXPECT_EQ(canvas->currentGObject(), expected.first());

    // Without the map under the pointer the higher data window wins.
    const QRect mapBox = map->boundingRect;
    // An empty box contains no point, which takes the map out of the hit test without changing the
    // view's list of windows.
    map->boundingRect = QRect();
    canvas->setCurrentMousePressPosition(at);
    // Called directly because a second move to the same point would be ignored as jitter. The
    // position set just before is the one it tests.
    canvas->locateMouse();
    EXPECT_EQ(canvas->currentWinId, 2);
    // Only the map's two objects, front and back, drop out.
    EXPECT_EQ(canvas->objectsUnderMouse.size(), expected.size() - 2);
    map->boundingRect = mapBox;

    // Outside the ready and layout states the list empties.
    w->setAppStatus(AppStatus::Working, QString());
    canvas->locateMouse();
    EXPECT_TRUE(canvas->objectsUnderMouse.isEmpty());
    EXPECT_EQ(canvas->currentWinId, -1);
    // Window number -2 stands for no object, because -1 already names the canvas window.
    EXPECT_EQ(canvas->currentGObject(), GOIdentifier(-2, -1, -1));
}

TEST_F(CanvasMouseTest, ControlClickZoomsQuicklyAndShiftClickSelectsOnRelease)
{
    ASSERT_TRUE(setUpView());
    QPoint at;
    const int index = loneStation(at);
    ASSERT_GE(index, 0);
    w->setAppStatus(AppStatus::Ready, QString());
    double x0, x1, y0, y1;
    // The domain before the zoom, to compare with the one after the release.
    view->mapWin->viewportDomain(x0, x1, y0, y1, false);

    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(appStatus(), int(AppStatus::Zooming));
    // The zoomer is a child of the canvas while it works, which is how the tests find it and
    // notice that it is gone.
    EXPECT_TRUE(canvas->findChild<RZoomer*>());
    // A release at the press point gives a rectangle too small to zoom to.
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::ControlModifier);
    // The zoomer is removed by deferred deletion, which takes effect only when its posted event is
    // handled. No event loop runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(canvas->findChild<RZoomer*>());
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    double n0, n1, m0, m1;
    view->mapWin->viewportDomain(n0, n1, m0, m1, false);
    EXPECT_EQ(QRectF(QPointF(n0, m0), QPointF(n1, m1)), QRectF(QPointF(x0, y0), QPointF(x1, y1)));

    // Shift neither moves the canvas nor zooms; the release still selects.
    view->currentStation = -1;
    send(canvas, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ShiftModifier);
    // The status must stay ready during the press; otherwise the release would end a canvas move
    // or a zoom instead of making a plain click.
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    EXPECT_FALSE(canvas->findChild<RZoomer*>());
    send(canvas, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view->currentStation, view->mapWin->validStations.stationId(index));

    // A right press only locates.
    view->currentStation = -1;
    send(canvas, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    EXPECT_EQ(canvas->currentWinId, 0);
    send(canvas, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(view->currentStation, -1);
}

namespace {

// Turns the wheel by delta, where Qt counts 120 for one notch of a common mouse and positive
// values turn away from the user. Returns whether the event was accepted.
bool wheel(QWidget* w, QPoint pos, int delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent event(QPointF(pos), QPointF(w->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    // Qt creates events as accepted. Clearing the flag first means that a true result has to come
    // from the delivery.
    event.ignore();
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}

// Packs both ranges into one rectangle so that a single comparison covers all four ends. The width
// is x1 - x0 and the height y1 - y0, either of them negative if the range runs backwards.
QRectF domainOf(const RWindow* w)
{
    double x0, x1, y0, y1;
    w->viewportDomain(x0, x1, y0, y1, false);
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

} // namespace

TEST_F(CanvasMouseTest, ControlWheelZoomsTheMapAroundThePointer)
{
    ASSERT_TRUE(setUpView());
    w->setAppStatus(AppStatus::Ready, QString());
    RMapWindow* map = view->mapWin;
    // Off centre, so that centring on the pointer shows.
    const QPoint at = map->plotRect.center() + QPoint(map->plotRect.width() / 6, -map->plotRect.height() / 8);
    send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoModifier);
    // The zoom is expected on the map, so the pointer has to be located there before the wheel
    // turns.
    ASSERT_EQ(canvas->currentWinId, 0);
    const QRectF before = domainOf(map);
    double px, py;
    // Taken before the zoom, because afterwards the same pixel stands for other projected
    // coordinates.
    map->projectedFromPixel(at.x(), at.y(), px, py);

    // Without Control the scroll area gets the turn.
    EXPECT_FALSE(wheel(canvas, at, 120, Qt::NoModifier));
    EXPECT_EQ(domainOf(map), before);

    EXPECT_TRUE(wheel(canvas, at, 120, Qt::ControlModifier));
    const QRectF in = domainOf(map);
    // 0.3 of the ranges, one side widened towards the map's aspect.
    const double wx = in.width() / before.width();
    const double wy = in.height() / before.height();
    // The smaller ratio is the zoom factor itself, as the other side may have been widened. With
    // wx 0.3 and wy 0.45, for example, both this check and the limit of 0.6 below hold.
    EXPECT_NEAR(std::min(wx, wy), 0.3, 0.02) << wx << " " << wy;
    EXPECT_LT(std::max(wx, wy), 0.6);
    // Two pixels in projected units at the scale before the zoom, since the pointer position is
    // known only to whole pixels.
    const double tolerance = 2 * std::abs(before.width() / map->plotRect.width());
    EXPECT_NEAR(in.center().x(), px, tolerance);
    EXPECT_NEAR(in.center().y(), py, 2 * std::abs(before.height() / map->plotRect.height()));

    // Backwards zooms out again.
    canvas->setCurrentMousePressPosition(map->plotRect.center());
    // The press position was set to the centre by hand, so the hit test is run directly to make
    // the map current there.
    canvas->locateMouse();
    EXPECT_TRUE(wheel(canvas, map->plotRect.center(), -120, Qt::ControlModifier));
    // Undoing a factor of 0.3 would widen the range about 3.3 times; more than double is enough to
    // prove the direction.
    EXPECT_GT(domainOf(map).width(), in.width() * 2);

    // Outside the ready state nothing zooms.
    w->setAppStatus(AppStatus::Working, QString());
    const QRectF now = domainOf(map);
    EXPECT_FALSE(wheel(canvas, map->plotRect.center(), 120, Qt::ControlModifier));
    EXPECT_EQ(domainOf(map), now);
}

namespace {

// The caller owns the returned event. It only points to the mime data, which has to live at least
// as long.
QDragMoveEvent* dragMove(QPoint pos, QMimeData* mime)
{
    return new QDragMoveEvent(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
}

} // namespace

TEST_F(CanvasMouseTest, DraggedObjectsCarryTheirIdentifierAndStayInTheirWindow)
{
    ASSERT_TRUE(setUpView());
    w->setAppStatus(AppStatus::Ready, QString());
    RWindow* data = view->window(1, true);
    ASSERT_TRUE(data);
    // A clipped object of data window 1 and a free one on the canvas window.
    const QRect inData(data->plotRect.center() - QPoint(4, 4), QSize(9, 9));
    auto* clipped = new PickObject(data, inData, true, true);
    // Clipping is what ties the object to its window: the allowed drop area checked below is the
    // window's bounding box.
    clipped->clipping = true;
    data->gObjList << clipped;
    clipped->capture(canvas->displayPixmap(), data);

    const QPoint start = inData.center();
    QByteArray payload;
    QRect allowed;
    // Steps played while a drag is running; each press below runs the list set just before it.
    QList<std::function<void(QMimeData*)>> during;
    // Takes the place of the drag loop that would wait for a real mouse. It records the payload
    // and plays the steps inside the press, so the whole drag is over when send() returns. It
    // holds references to local variables and is usable only within this test.
    canvas->dragRunner = [&](QDrag* drag) {
        payload = drag->mimeData()->data(RCanvas::mimeDragGObject);
        allowed = canvas->dropRect();
        for (const auto& step : during)
            step(drag->mimeData());
    };
    // Entering with a drag payload switches the status to moving an object, so it has to come
    // before the moves and the drop.
    const auto enter = [&](QMimeData* mime) {
        QDragEnterEvent e(start, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
        EXPECT_TRUE(e.isAccepted());
        EXPECT_EQ(appStatus(), int(AppStatus::MovingGObject));
    };
    const auto moveAccepted = [&](QMimeData* mime, QPoint pos) {
        std::unique_ptr<QDragMoveEvent> e(dragMove(pos, mime));
        QApplication::sendEvent(canvas, e.get());
        return e->isAccepted();
    };
    const auto drop = [&](QMimeData* mime, QPoint pos) {
        QDropEvent e(pos, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
        return e.isAccepted();
    };

    // Dropped where it was picked up: nothing moves, the status is ready again.
    bool inside = false, outside = true, dropped = false;
    // Each flag starts as the opposite of what is expected, so a step that never ran fails its
    // check.
    during = {enter, [&](QMimeData* m) { inside = moveAccepted(m, start + QPoint(3, 0)); },
              [&](QMimeData* m) { outside = moveAccepted(m, data->boundingRect.bottomRight() + QPoint(40, 40)); },
              [&](QMimeData* m) { dropped = drop(m, start); }};
    const double x = clipped->x;
    const double y = clipped->y;
    view->modified = false;
    send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
    // Looked up in the list instead of assumed, because the window may hold other objects too.
    const int index = data->gObjList.indexOf(clipped);
    ASSERT_EQ(canvas->currentGObject(), GOIdentifier(1, index, 0));
    // The payload holds the press point and the object's identifier, which is what the drop needs
    // to find the object and the distance.
    EXPECT_EQ(payload, RCanvas::dragPayload(start, GOIdentifier(1, index, 0)));
    EXPECT_EQ(allowed, data->boundingRect);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    EXPECT_EQ(clipped->x, x);
    EXPECT_EQ(clipped->y, y);
    // A drop without displacement must not mark the view as changed.
    EXPECT_FALSE(view->modified);
    send(canvas, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoModifier);

    // Dropped 6 pixels to the right: the object moves by them.
    during = {enter, [&](QMimeData* m) { dropped = drop(m, start + QPoint(6, 0)); }};
    send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(dropped);
    EXPECT_GT(clipped->x, x);
    EXPECT_EQ(appStatus(), int(AppStatus::Ready));
    send(canvas, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoModifier);

    // Payloads cut short or naming no object are ignored.
    const double moved = clipped->x;
    // A full payload has 20 bytes, so 19 lack the last byte of the last number. Index 99 gives a
    // payload of the right length that points past the end of the window's list.
    for (const QByteArray& bad : {payload.left(19), RCanvas::dragPayload(start, GOIdentifier(1, 99, 0))}) {
        QMimeData mime;
        mime.setData(RCanvas::mimeDragGObject, bad);
        // The steps use the faulty mime data and ignore the one offered by the drag. It is
        // declared outside the lambda so that it lives through the press.
        during = {[&](QMimeData*) {
            enter(&mime);
            dropped = drop(&mime, start + QPoint(6, 0));
        }};
        send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
        // The flag is still true from the successful drop before the loop, so on the first pass
        // false proves that the drop was really refused.
        EXPECT_FALSE(dropped);
        EXPECT_EQ(clipped->x, moved);
        // A refused drop still has to end the moving state, or the canvas would stay stuck in it.
        EXPECT_EQ(appStatus(), int(AppStatus::Ready));
        send(canvas, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoModifier);
    }

    // In layout mode the press drags nothing.
    payload.clear();
    w->setAppStatus(AppStatus::LayoutMode, QString());
    send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(payload.isEmpty());
    EXPECT_EQ(appStatus(), int(AppStatus::LayoutMode));
}

TEST(RCanvas, DragPayloadIsBigEndianAndReadBack)
{
    const QByteArray data = RCanvas::dragPayload(QPoint(258, -2), GOIdentifier(-1, 3, 65536));
    // Five 32-bit numbers with the high byte first: 258 is 00000102, -2 is fffffffe, -1 is
    // ffffffff, 3 is 00000003 and 65536 is 00010000. Together they make 40 hex digits or 20 bytes.
    EXPECT_EQ(data.toHex(), QByteArray("00000102fffffffeffffffff0000000300010000"));
    QPoint pos;
    GOIdentifier id;
    ASSERT_TRUE(RCanvas::readDragPayload(data, pos, id));
    EXPECT_EQ(pos, QPoint(258, -2));
    EXPECT_EQ(id, GOIdentifier(-1, 3, 65536));
    // One byte short: the reader has to report failure instead of returning a partly read
    // identifier.
    EXPECT_FALSE(RCanvas::readDragPayload(data.left(19), pos, id));
}

TEST_F(CanvasMouseTest, GazetteerNamesComeOnlyAfterFivePixels)
{
    ASSERT_TRUE(setUpView());
    w->setAppStatus(AppStatus::Ready, QString());
    const QString file = dir + "names.gzt";
    {
        // The block closes the file, and so flushes it, before the view reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A title line, the column names and a units line come before the single entry, Cape at
        // longitude 33 and latitude 17.
        out.write("Names\nName;Type;Count;Lon;Lat;Feature;\n(units)\nCape;cape;1;33;17\n");
    }
    view->setGazetteer(file);
    ASSERT_TRUE(view->gazetteer);
    w->drawCanvas(true, 0);
    double x = 33, y = 17;
    // project() overwrites x and y with projected coordinates, the form pixelPoint() takes next.
    ASSERT_TRUE(view->mapWin->geographicMap()->project(x, y));
    const QPoint cape = view->mapWin->pixelPoint(x, y);
    // From far away, so that the first move is no jitter.
    send(canvas, QEvent::MouseMove, cape + QPoint(60, 60), Qt::NoButton, Qt::NoModifier);
    struct Move
    {
        QPoint offset;
        QString tip;
    };
    // Each after another tip: a move of 3 or 4 pixels from the last lookup asks nothing.
    const QList<Move> moves {{{3, 2}, "Cape"}, {{6, 1}, "other"}, {{3, 8}, "Cape"}};
    // From (60, 60) the first move to (3, 2) is far enough for a lookup. (6, 1) is 3 + 1 = 4
    // pixels from there, so nothing is asked. (3, 8) is 6 pixels from (3, 2), the last lookup and
    // not the last move, and asks again.
    for (const Move& m : moves) {
        // A foreign tip is put up before each move: if it survives, no lookup took place, and if
        // it turns into the name, one did.
        QToolTip::showText(canvas->mapToGlobal(QPoint(5, 5)), "other", canvas);
        send(canvas, QEvent::MouseMove, cape + m.offset, Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(QToolTip::text(), m.tip) << m.offset.x() << "," << m.offset.y();
    }
    // Tool tips belong to the whole application, so a visible one would outlast this test.
    QToolTip::hideText();
}

TEST_F(CanvasMouseTest, ZoomToolsStartOnlyOnWindowsThatCanBeZoomed)
{
    ASSERT_TRUE(setUpView());
    struct Case
    {
        int window;
        // Lambdas without captures convert to this plain function pointer.
        void (*start)(RCanvas*);
        bool starts;
    };
    // Plain functions rather than member pointers, which the sanitizers misread for virtual members.
    const auto zoom = [](RCanvas* c) { c->zoomCurrentWin(); };
    const auto zZoom = [](RCanvas* c) { c->zZoomCurrentWin(); };
    const auto move = [](RCanvas* c) { c->moveWindow(); };
    // The data windows have no Z variable: no colour-range zoom.
    const QList<Case> cases {{0, zoom, true},   {1, zoom, true},   {-1, zoom, false}, {9, zoom, false},
                             {1, zZoom, false}, {0, zZoom, false}, {2, move, true},   {3, move, false}};
    for (const Case& c : cases) {
        w->setAppStatus(AppStatus::Ready, QString());
        RWindow* window = view->window(c.window, true);
        // A number without a window yields null. The empty rectangle is then never compared, as no
        // tool may start in such a case.
        const QRectF before = window ? domainOf(window) : QRectF();
        canvas->setCurrentWinID(c.window);
        c.start(canvas);
        auto* tool = canvas->findChild<RZoomer*>();
        // Window 9 and window 3 do not exist, and -1 is the canvas window, which can be the
        // current one but has no domain to zoom.
        EXPECT_EQ(tool != nullptr, c.starts) << c.window;
        if (!tool)
            continue;
        EXPECT_EQ(appStatus(), int(AppStatus::Zooming));
        // Escape aborts: nothing changes, the status comes back.
        canvas->highlightCurrent = false;
        QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        // The key release is handed straight to the tool, so the test does not depend on keyboard
        // focus.
        tool->kyReleaseEvent(&escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The tool must be gone before the next case, whose search would otherwise find this one.
        EXPECT_FALSE(canvas->findChild<RZoomer*>());
        EXPECT_EQ(appStatus(), int(AppStatus::Ready));
        EXPECT_EQ(domainOf(window), before);
    }
}
