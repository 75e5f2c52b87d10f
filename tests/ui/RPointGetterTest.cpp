/*
 * Drives the interactive point picker with simulated mouse and key events and checks the points it
 * reports and the state it leaves behind. A Board supplies the canvas, the coordinate arrays and a
 * record of the gotPoints signal. Tests create a getter on it, click at pixels, end the tool with
 * a key or the last allowed point, and compare the reported user coordinates. Since the tool
 * changes the application status, the cursor, the canvas picture and the painter, several tests
 * also check that these are put back. Finished getters are deleted through the event queue, so
 * most tests call settle() while the board still exists.
 */
#include "ui/RPointGetter.h"

#include "CanvasBoard.h"
#include "ScriptedWindow.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Gives two fixed points.
class PointWindow : public ScriptedWindow
{
public:
    // Stands in for a window that supplies points itself. It notes the maximum it was asked for,
    // then writes two points whatever that maximum is, so the arrays need room for at least two.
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

// Counting the calls separately shows a second report even if it brings the same points.
struct Received
{
    int calls = 0;
    std::vector<QPointF> points;
};

// Copies the points inside the signal, as the arrays belong to the getter's creator. The
// connection holds a reference, so the record has to outlive any report.
void collect(RPointGetter* getter, Received& received)
{
    QObject::connect(getter, &RPointGetter::gotPoints, [&received](RPointGetter*, double* x, double* y, int n) {
        ++received.calls;
        // Only the latest report is kept.
        received.points.clear();
        for (int i = 0; i < n; ++i)
            received.points.emplace_back(x[i], y[i]);
    });
}

void settle()
{
    // processEvents() alone doesn't carry out a deleteLater() requested outside a running event
    // loop, so the deferred deletions are sent explicitly afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The canvas with a point getter on it, the arrays it fills and what it reported.
struct Board : CanvasBoard
{
    using CanvasBoard::CanvasBoard;
    RPointGetter* getter(RWindow* window, int maximum, const QRect& area = QRect(), bool closed = true)
    {
        // At least one element, so that data() points to real storage. The getter keeps working on
        // these arrays, and assigning again may move them, so a running tool has to end before
        // this is called anew.
        xs.assign(size_t(std::max(1, maximum)), 0.0);
        ys.assign(size_t(std::max(1, maximum)), 0.0);
        RPointGetter* tool
            = RPointGetter::instance(&canvas, window, xs.data(), ys.data(), maximum, 0, canvas.displayPixmap(),
                                     canvas.painter(), area, AppStatus::PickingPoints, closed, 12, 90);
        collect(tool, received);
        return tool;
    }

    // The arrays and the record are destroyed before the base class with its canvas. A getter that
    // is still alive then must not report while it is being deleted.
    std::vector<double> xs;
    std::vector<double> ys;
    Received received;
};

// The exact (fractional) pixel of a user position.
QPointF exactPixel(const RWindow& window, double x, double y)
{
    // project() changes x and y in place. The pixel formula works in projected units, so on a map
    // it would be wrong for raw longitudes and latitudes.
    if (window.projector)
        window.projector->project(x, y);
    return QPointF((x - window.xMin) * window.xPixelsPerUnit + window.left,
                   (y - window.yMin) * window.yPixelsPerUnit + window.bottom);
}

std::unique_ptr<RWindow> plainWindow()
{
    // The cast gives the null pointer the paint device type, so the call resolves to the intended
    // constructor.
    return std::make_unique<RWindow>(nullptr, 0.0, 10.0, 20, 2, 0.0, 10.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
}

} // namespace

TEST(RPointGetter, TheInstalledScriptingWindowGivesThePoints)
{
    PointWindow window;
    RMainWindowServices::install(&window);
    double x[5] = {};
    double y[5] = {};
    auto plot = plainWindow();
    Received received;
    // Canvas, picture and painter are all null: the points come from the installed window, not
    // from the mouse.
    RPointGetter* getter = RPointGetter::instance(nullptr, plot.get(), x, y, 5, 0, nullptr, nullptr, QRect(),
                                                  AppStatus::PickingPoints, false, 0, 255);
    // Connecting after instance() has returned is still in time, because the report only comes
    // when events are processed in settle(). Until then the status shows the picking state.
    collect(getter, received);
    EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::PickingPoints));
    settle();
    RMainWindowServices::install(nullptr);
    EXPECT_EQ(received.calls, 1);
    // The window's own count is reported, 2, and not the 5 places offered.
    ASSERT_EQ(received.points.size(), 2u);
    EXPECT_EQ(received.points[0], QPointF(1, 2));
    EXPECT_EQ(window.asked, QStringList({"points 5"}));
    EXPECT_NE(*AppStatus::instance(), AppStatus::ID(AppStatus::PickingPoints));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RPointGetter, ClicksGiveTheirUserPositionsOnPlainWindowsAndMaps)
{
    RGeographicMap plain(-20.0, 40.0, 10.0, 50.0);
    RGeographicMap mercator(-20.0, 40.0, 10.0, 50.0, RMapLayerSeries(), true, RGeographicMap::Mercator);
    auto linear = plainWindow();
    RWindow plainMap(nullptr, &plain, 20, 2, 15, 2, static_cast<QPaintDevice*>(nullptr));
    RWindow mercatorMap(nullptr, &mercator, 20, 2, 15, 2, static_cast<QPaintDevice*>(nullptr));
    const std::vector<QPointF> targets = {{2.5, 3.5}, {7.25, 8.125}};
    const std::vector<QPointF> lonLats = {{-3.3, 21.7}, {31.1, 44.4}};
    const struct
    {
        const char* what;
        RWindow* window;
        // Refers to the vectors above, which live as long as the table.
        const std::vector<QPointF>& positions;
    } windows[] = {{"plain", linear.get(), targets}, {"map", &plainMap, lonLats}, {"Mercator", &mercatorMap, lonLats}};
    for (const auto& w : windows) {
        for (int maximum : {1, 2}) {
            Board board;
            board.getter(w.window, maximum);
            for (int i = 0; i < maximum; ++i) {
                // Checked before each click, so a tool that ended too early, say after the first
                // of two points, is caught.
                EXPECT_EQ(board.received.calls, 0) << w.what << " " << maximum;
                board.click(exactPixel(*w.window, w.positions[size_t(i)].x(), w.positions[size_t(i)].y()));
            }
            // The last allowed point ends the tool.
            EXPECT_EQ(board.received.calls, 1) << w.what << " " << maximum;
            ASSERT_EQ(board.received.points.size(), size_t(maximum)) << w.what;
            for (int i = 0; i < maximum; ++i) {
                // The nearest pixel: within half a pixel of the clicked position.
                const QPointF got = board.received.points[size_t(i)];
                // Compared in pixels because one pixel covers a different span of degrees at
                // different latitudes in Mercator. A click rounds to a whole pixel, so the error
                // is at most 0.5; the 1e-6 allows for floating-point noise.
                const QPointF at = exactPixel(*w.window, got.x(), got.y());
                const QPointF wanted = exactPixel(*w.window, w.positions[size_t(i)].x(), w.positions[size_t(i)].y());
                EXPECT_LE(std::fabs(at.x() - wanted.x()), 0.5 + 1e-6) << w.what << " " << i;
                EXPECT_LE(std::fabs(at.y() - wanted.y()), 0.5 + 1e-6) << w.what << " " << i;
            }
            // Lets the finished getter go while its canvas is still there.
            settle();
        }
    }
}

TEST(RPointGetter, DoubleClickReturnEscapeAndRightClicks)
{
    auto plot = plainWindow();
    const QPoint a(100, 100), b(300, 100), c(200, 400);
    const struct
    {
        const char* what;
        std::function<void(Board&)> user;
        // Expected points as pixels; they are converted to user coordinates in the loop below.
        std::vector<QPoint> delivered;
    } cases[] = {
        {"a double click adds its point once and ends",
         [&](Board& u) {
             u.click(a);
             u.doubleClick(b);
         },
         {a, b}},
        {"Return gives the fixed points without the one following the mouse",
         [&](Board& u) {
             u.click(a);
             u.click(b);
             // Leaves a loose point at the mouse position, which Return must not deliver.
             u.move(c);
             u.key(Qt::Key_Return);
         },
         {a, b}},
        {"Enter does too",
         [&](Board& u) {
             u.click(a);
             u.key(Qt::Key_Enter);
         },
         {a}},
        {"Escape gives none",
         [&](Board& u) {
             u.click(a);
             u.click(b);
             u.click(c);
             u.key(Qt::Key_Escape);
         },
         {}},
        {"a right click without points does nothing",
         [&](Board& u) {
             u.click(a, Qt::RightButton);
             u.click(b);
             u.key(Qt::Key_Return);
         },
         {b}},
        {"a right click removes the nearest fixed point",
         [&](Board& u) {
             u.click(a);
             u.click(b);
             u.click(c);
             // This is (320, 130), about 36 pixels from b, 222 from a and 295 from c. The click
             // needn't hit a point, the nearest one goes.
             u.click(b + QPoint(20, 30), Qt::RightButton);
             u.key(Qt::Key_Return);
         },
         {a, c}},
        {"of two at the same distance the earlier",
         [&](Board& u) {
             u.click(a);
             u.click(b);
             // Exactly 100 pixels from both a and b; a was set first, so it is removed.
             u.click(QPoint(200, 100), Qt::RightButton);
             u.key(Qt::Key_Return);
         },
         {b}},
        {"the last point removed, the next click is the first",
         [&](Board& u) {
             u.click(a);
             u.move(c);
             u.click(a, Qt::RightButton);
             // With no fixed point left, moving the mouse must not start a new one.
             u.move(QPoint(600, 600));
             u.click(b);
             u.key(Qt::Key_Return);
         },
         {b}},
        {"other keys and buttons do nothing",
         [&](Board& u) {
             u.click(a);
             u.key(Qt::Key_A);
             u.click(b, Qt::MiddleButton);
             u.key(Qt::Key_Return);
         },
         {a}},
        {"a click outside the area neither adds nor removes",
         [&](Board& u) {
             u.click(QPoint(150, 150));
             u.click(QPoint(20, 150));
             // Just above the area but only about 100 pixels from the fixed point at (150, 150).
             // It would remove that point if the area were ignored for right clicks.
             u.click(QPoint(149, 50), Qt::RightButton);
             u.click(QPoint(600, 600));
             u.key(Qt::Key_Return);
         },
         {QPoint(150, 150)}},
    };
    for (const auto& k : cases) {
        Board board;
        // The restricted area is chosen by the word "outside" in the case's text, so rewording
        // that text changes what is tested.
        const bool limited = std::string(k.what).find("outside") != std::string::npos;
        board.getter(plot.get(), 10, limited ? QRect(100, 100, 400, 400) : QRect());
        k.user(board);
        // Also holds for Escape: an aborted pick reports once, with no points, so a caller always
        // hears that the tool has ended.
        EXPECT_EQ(board.received.calls, 1) << k.what;
        ASSERT_EQ(board.received.points.size(), k.delivered.size()) << k.what;
        for (size_t i = 0; i < k.delivered.size(); ++i) {
            double x = 0, y = 0;
            // The window's own inverse transformation gives the expected value for the same whole
            // pixel, so no pixel tolerance is needed.
            plot->projectedFromPixel(k.delivered[i].x(), k.delivered[i].y(), x, y);
            EXPECT_DOUBLE_EQ(board.received.points[i].x(), x) << k.what << " " << i;
            EXPECT_DOUBLE_EQ(board.received.points[i].y(), y) << k.what << " " << i;
        }
        settle();
    }
}

TEST(RPointGetter, RightClicksReachLessThanAThousandPixels)
{
    auto plot = plainWindow();
    const struct
    {
        QPoint rightClick;
        // Fixed points remaining after the right click. From (10, 10) the distances are 1000, 999,
        // 1000 (600 across, 800 down) and about 998.6. Exactly 1000 is already too far, and the
        // distance is the straight line, not the larger of the two offsets.
        size_t left;
    } cases[] = {{QPoint(1010, 10), 1}, {QPoint(1009, 10), 0}, {QPoint(610, 810), 1}, {QPoint(609, 809), 0}};
    for (const auto& c : cases) {
        // Larger than the other boards so that the distant right clicks still land on the canvas.
        Board board(1600, 1000);
        board.getter(plot.get(), 5);
        board.click(QPoint(10, 10));
        board.click(c.rightClick, Qt::RightButton);
        board.key(Qt::Key_Return);
        EXPECT_EQ(board.received.points.size(), c.left) << c.rightClick.x() << "," << c.rightClick.y();
        settle();
    }
}

TEST(RPointGetter, WhileItRunsAndAfter)
{
    auto plot = plainWindow();
    // The window's transformation puts the pixel (412, 333) at (12.3456, -5.5).
    const QPoint probe(412, 333);
    double px = 0, py = 0;
    plot->projectedFromPixel(probe.x(), probe.y(), px, py);
    // Moving xMin by the difference shifts the user position of every pixel equally and leaves the
    // scale alone, so the probe pixel lands exactly on 12.3456.
    plot->xMin += 12.3456 - px;
    plot->yMin += -5.5 - py;

    Board board;
    QLabel status("former text");
    QLabel live;
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    QPainter* painter = board.canvas.painter();
    // Switched on beforehand so that both the tool's switching it off and its restoring it can be
    // seen.
    painter->setRenderHint(QPainter::Antialiasing, true);
    RPointGetter* getter = board.getter(plot.get(), 20, QRect(), true);
    getter->setNotifier(&status, &live, 2, 2);
    EXPECT_EQ(status.text(), "Get Points:   L-MSE add point,  R-MSE delete point,  ENTER accept,  ESC abort");
    EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::PickingPoints));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    EXPECT_FALSE(painter->testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(board.canvas.focusPolicy(), Qt::StrongFocus);

    for (const QPoint& p : {QPoint(100, 100), QPoint(700, 120), QPoint(650, 600), QPoint(150, 500)})
        board.click(p);
    board.move(probe);
    // Four fixed points of twenty, then the mouse position: 12.3456 is rounded to two decimals,
    // while -5.5 gets no padding zero.
    EXPECT_EQ(live.text(), "4 / 20:  12.35 / -5.5");
    // The point following the mouse isn't counted.
    EXPECT_EQ(getter->pointCount(), 4);
    // The closed shape is drawn into the canvas picture: filled inside, outlined along the edges.
    const QImage running = board.picture();
    EXPECT_NE(running.pixel(400, 300), board.before.pixel(400, 300));
    // The edge from (100, 100) to (700, 120) passes through y = 100 + 300 * 20 / 600 = 110 at x =
    // 400, so this pixel lies on the outline.
    EXPECT_NE(running.pixel(400, 110), board.before.pixel(400, 110));
    // Showing the canvas leaves the tool's painter open.
    const QImage shown = board.canvas.grab().toImage();
    EXPECT_EQ(shown.convertToFormat(running.format()), running);
    EXPECT_TRUE(board.canvas.displayPixmap()->paintingActive());
    board.move(QPoint(412, 700));
    // The shape follows the mouse, so a move without a click already changes the picture.
    EXPECT_NE(board.picture(), running);

    board.key(Qt::Key_Return);
    EXPECT_EQ(board.received.calls, 1);
    EXPECT_EQ(board.received.points.size(), 4u);
    // The whole drawing is taken back pixel by pixel, including the last shape that followed the
    // mouse.
    EXPECT_EQ(board.picture(), board.before);
    EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(painter->testRenderHint(QPainter::Antialiasing));
    EXPECT_EQ(board.canvas.focusPolicy(), Qt::NoFocus);
    // Further events go to the canvas, and nothing is reported twice.
    board.click(QPoint(300, 300));
    board.key(Qt::Key_Escape);
    EXPECT_EQ(board.received.calls, 1);
    // The instructions stay until the tool is gone.
    EXPECT_NE(status.text(), "former text");
    settle();
    EXPECT_EQ(status.text(), "former text");
    // The canvas closes its painter again when asked.
    board.canvas.endPainting();
    EXPECT_FALSE(board.canvas.displayPixmap()->paintingActive());
    *AppStatus::instance() = before;
}

TEST(RPointGetter, WithoutPictureOrPainterOnlyKeysEnd)
{
    auto plot = plainWindow();
    QWidget widget;
    widget.resize(400, 300);
    double x[3] = {};
    double y[3] = {};
    Received received;
    RPointGetter* getter = RPointGetter::instance(&widget, plot.get(), x, y, 3, 0, nullptr, nullptr, QRect(),
                                                  AppStatus::PickingPoints, false, 12, 90);
    collect(getter, received);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
    // Without a picture and painter a complete click, press and release, adds no point.
    EXPECT_EQ(getter->pointCount(), 0);
    // Only the release is sent, without a press before it, so it is the key release that ends the
    // tool.
    QKeyEvent enter(QEvent::KeyRelease, Qt::Key_Enter, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    EXPECT_EQ(received.calls, 1);
    EXPECT_TRUE(received.points.empty());
    settle();
}

TEST(RPointGetter, PresetPointsTheProjectorAcceptsAreFixed)
{
    // Both axes start at 1, since a logarithmic axis can't include 0.
    RWindow window(nullptr, 1.0, 1000.0, 20, 2, 1.0, 100.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
    window.setProjector(1, 1000, 1, 100, RProjector::Logarithmic, RProjector::Logarithmic);
    window.setUserDomain(1, 1000, 1, 100);
    Board board;
    // A logarithmic axis has no place for the second point.
    double x[5] = {10, -5, 100, 0, 0};
    double y[5] = {10, 10, 50, 0, 0};
    // A separate record and arrays, because the board's getter() always starts with no preset
    // points.
    Received received;
    RPointGetter* getter
        = RPointGetter::instance(&board.canvas, &window, x, y, 5, 3, board.canvas.displayPixmap(),
                                 board.canvas.painter(), QRect(), AppStatus::PickingPoints, true, 12, 90);
    collect(getter, received);
    EXPECT_EQ(getter->pointCount(), 2);
    // The accepted presets are drawn at once, before any mouse event.
    EXPECT_NE(board.picture(), board.before);
    // The next click is the third point.
    board.click(exactPixel(window, 500, 2));
    board.key(Qt::Key_Return);
    ASSERT_EQ(received.points.size(), 3u);
    const QPointF expected[] = {{10, 10}, {100, 50}, {500, 2}};
    for (int i = 0; i < 3; ++i) {
        // The tolerance is relative because rounding to a pixel on a logarithmic axis changes a
        // value by a constant ratio, not by a constant amount.
        EXPECT_NEAR(received.points[size_t(i)].x(), expected[i].x(), 0.02 * expected[i].x()) << i;
        EXPECT_NEAR(received.points[size_t(i)].y(), expected[i].y(), 0.02 * expected[i].y()) << i;
    }
    EXPECT_EQ(board.picture(), board.before);
    settle();
}

TEST(RPointGetter, DeletedWithItsCanvasItUndoesEverything)
{
    auto plot = plainWindow();
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    // Declared outside the block so that it outlives the board, whose own record is gone before
    // the canvas.
    int calls = 0;
    {
        Board board;
        RPointGetter* getter = board.getter(plot.get(), 5);
        QObject::connect(getter, &RPointGetter::gotPoints, [&calls] { ++calls; });
        board.click(QPoint(100, 100));
        // The tool is left in the middle of a pick, with one fixed point and one following the
        // mouse, when the block ends.
        board.move(QPoint(300, 200));
    }
    // Deletion is not an ending the user chose: nothing is reported, yet the cursor and the status
    // are put back.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready));
    *AppStatus::instance() = before;
}
