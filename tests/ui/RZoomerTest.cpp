/*
 * Drives the zoom tools with simulated mouse and key input and compares the rectangle they report
 * with one worked out from pixels. A zoomer is created through its class's instance() and hooked
 * up with collect(), which stores what the finishing signal brings; after that come the input and
 * finally settle(), which lets deferred deletion happen. Rectangles hold the left edge in x and
 * the upper edge in y, so their height is negative on an upward axis. The boards bundle a canvas,
 * a plot window and a zoomer, and keep the canvas picture from before the zoom to show that the
 * drawing is undone. Application status and override cursor are global, and the tests check that
 * they are put back.
 */
#include "ui/RZoomer.h"

#include "CanvasBoard.h"
#include "ScriptedWindow.h"
#include "drawing/RWindow.h"
#include "gobjects/RColorBar.h"
#include "util/Formatting.h"
#include "util/QEL.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives the corners it holds, or none.
class CornerWindow : public ScriptedWindow
{
public:
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        // Logs the request, so a test can tell that the corners were asked for once, or not at
        // all.
        asked << QStringLiteral("points %1").arg(maxPoints);
        *n = int(corners.size());
        // Reports the full number of corners in n but writes no more than maxPoints of them, which
        // keeps the caller's arrays from overflowing. No corners gives false.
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
    // A count rather than a flag, so that a signal sent twice is noticed.
    int calls = 0;
    RWindow* window = nullptr;
    QRectF rect;
};

void collect(RZoomer* zoomer, Finished& finished)
{
    // The lambda keeps a reference and the connection has no context object, so the Finished
    // object must still exist whenever the zoomer signals.
    QObject::connect(zoomer, &RZoomer::zoomFinished, [&finished](RWindow* w, QRectF rect) {
        ++finished.calls;
        finished.window = w;
        finished.rect = rect;
    });
}

void settle()
{
    // processEvents() alone does not carry out deleteLater() requests made outside a running event
    // loop, so these are sent explicitly afterwards.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<RWindow> plainWindow()
{
    return std::make_unique<RWindow>(nullptr, 0.0, 10.0, 20, 2, 0.0, 10.0, 15, 2, static_cast<QPaintDevice*>(nullptr));
}

Qt::CursorShape cursorShape()
{
    // The bitmap shape stands for "no override cursor"; no test expects it as a real shape.
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BitmapCursor;
}

// The user rectangle of two pixel corners as the tools report it: x the left edge, y the upper.
QRectF userRect(const RWindow& w, const QPoint& a, const QPoint& b)
{
    // Pixel rows grow downwards, so the smaller row is the upper edge. With y = 8 there and y = 3
    // at the lower row, the height comes out as 3 - 8 = -5.
    double left = 0, top = 0, right = 0, bottom = 0;
    w.projectedFromPixel(std::min(a.x(), b.x()), std::min(a.y(), b.y()), left, top);
    w.projectedFromPixel(std::max(a.x(), b.x()), std::max(a.y(), b.y()), right, bottom);
    return QRectF(left, top, right - left, bottom - top);
}

void expectRect(const QRectF& got, const QRectF& wanted, const char* what)
{
    EXPECT_DOUBLE_EQ(got.x(), wanted.x()) << what;
    EXPECT_DOUBLE_EQ(got.y(), wanted.y()) << what;
    EXPECT_DOUBLE_EQ(got.width(), wanted.width()) << what;
    EXPECT_DOUBLE_EQ(got.height(), wanted.height()) << what;
}

} // namespace

TEST(RZoomerNormal, TheInstalledScriptingWindowGivesTheCorners)
{
    auto plot = plainWindow();
    // One pixel in user units, the tolerance for corners that pass through whole pixels. The
    // absolute value is needed because the y scale is negative on an upward axis.
    const double xPixel = 1 / std::fabs(plot->xPixelsPerUnit);
    const double yPixel = 1 / std::fabs(plot->yPixelsPerUnit);
    // Ready is set first so that a return to the former status can be recognised; the returned
    // status is written back at the end of the test.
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
        // Has to be installed before the zoomer is made and stay so until settle() has run, since
        // the corners are fetched in between.
        RMainWindowServices::install(&window);
        QLabel status("former text");
        QLabel live;
        Finished finished;
        // There is no canvas here, so the corners come from the installed window instead of the
        // mouse. The given rectangle serves only as the first live text: left 4, upper 6, right 6,
        // lower 4 reads as LL 4 / 4 and UR 6 / 6.
        RZoomerNormal* zoomer
            = RZoomerNormal::instance(nullptr, plot.get(), 4, 6, 6, 4, nullptr, nullptr, AppStatus::Zooming);
        collect(zoomer, finished);
        zoomer->setNotifyer(&status, &live);
        zoomer->setDecimalCounts(1, 1);
        EXPECT_EQ(status.text(), "Zooming:   L-MSE drag,  ENTER accept,  ESC abort") << c.what;
        EXPECT_EQ(live.text(), "LL: 4 / 4   UR: 6 / 6") << c.what;
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Zooming)) << c.what;
        // The result arrives only once events are processed, which leaves time to connect the
        // signal and set the labels after instance() returns.
        settle();
        RMainWindowServices::install(nullptr);
        EXPECT_EQ(finished.calls, 1) << c.what;
        EXPECT_EQ(finished.window, plot.get()) << c.what;
        EXPECT_NEAR(finished.rect.x(), c.expected.x(), xPixel) << c.what;
        EXPECT_NEAR(finished.rect.y(), c.expected.y(), yPixel) << c.what;
        EXPECT_NEAR(finished.rect.width(), c.expected.width(), xPixel) << c.what;
        EXPECT_NEAR(finished.rect.height(), c.expected.height(), yPixel) << c.what;
        EXPECT_EQ(status.text(), "former text") << c.what;
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready)) << c.what;
        // In a batch run the window must not be asked at all; otherwise it is asked once, for two
        // points.
        EXPECT_EQ(window.asked, c.batch ? QStringList() : QStringList {"points 2"}) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
    }
    *AppStatus::instance() = before;
}

TEST(RZoomer, TheSecondCornerFollowsTheMouseUntilAButtonComesUp)
{
    auto plot = plainWindow();
    const struct
    {
        const char* what;
        std::vector<QPoint> moves;
        Qt::MouseButton button;
        QPoint second;
    } cases[] = {
        // A click without a move: one pixel wide and high, the height negative on an upward y axis.
        {"quick click", {}, Qt::LeftButton, QPoint(401, 299)},
        {"moved down and right", {QPoint(450, 380), QPoint(520, 410)}, Qt::LeftButton, QPoint(520, 410)},
        {"moved up and left, right button", {QPoint(300, 200)}, Qt::RightButton, QPoint(300, 200)},
    };
    for (const auto& c : cases) {
        CanvasBoard board;
        double ux = 0, uy = 0;
        // Starts from the centre of pixel (400, 300), so that rounding on the way back cannot land
        // on its neighbour.
        plot->projectedFromPixel(400.5, 300.5, ux, uy);
        Finished finished;
        // Both corners are the same point: the rectangle has no size until the mouse moves.
        RZoomer* zoomer = RZoomer::instance(&board.canvas, plot.get(), ux, uy, ux, uy, board.canvas.displayPixmap(),
                                            board.canvas.painter(), AppStatus::Zooming);
        collect(zoomer, finished);
        board.mouse(QEvent::MouseButtonPress, QPoint(400, 300), c.button, c.button);
        // A move event carries no button of its own; the pressed one is passed as the held state.
        for (const QPoint& p : c.moves)
            board.mouse(QEvent::MouseMove, p, Qt::NoButton, c.button);
        if (!c.moves.empty())
            EXPECT_NE(board.picture(), board.before) << c.what;
        EXPECT_EQ(finished.calls, 0) << c.what;
        // Releases where the last move ended. Without moves it releases on the pressed pixel, and
        // the second corner is expected at (401, 299), one pixel right and one up.
        board.mouse(QEvent::MouseButtonRelease, c.moves.empty() ? QPoint(400, 300) : c.moves.back(), c.button,
                    Qt::NoButton);
        EXPECT_EQ(finished.calls, 1) << c.what;
        // The corners may come in either order: a drag from (400, 300) to (300, 200) is reported
        // with (300, 200) as its upper left.
        expectRect(finished.rect, userRect(*plot, QPoint(400, 300), c.second), c.what);
        if (c.moves.empty()) {
            EXPECT_NEAR(finished.rect.width(), 1 / plot->xPixelsPerUnit, 1e-12);
            EXPECT_NEAR(finished.rect.height(), 1 / plot->yPixelsPerUnit, 1e-12);
            EXPECT_LT(finished.rect.height(), 0);
        }
        // The rubber rectangle has to be gone as soon as the zoom has finished, before any further
        // events run.
        EXPECT_EQ(board.picture(), board.before) << c.what;
        settle();
    }
}

namespace {

// A normal zoom over the user rectangle (2, 8) - (6, 3) of a plain window on a canvas.
struct ZoomBoard : CanvasBoard
{
    ZoomBoard() : plot(plainWindow())
    {
        zoomer = RZoomerNormal::instance(&canvas, plot.get(), 2, 8, 6, 3, canvas.displayPixmap(), canvas.painter(),
                                         AppStatus::Zooming);
        collect(zoomer, finished);
        // The corners are kept as whole pixels, because the tool's result is compared with a
        // rectangle rebuilt from them and not with the user values 2, 8, 6 and 3.
        a = plot->pixelPoint(2, 8);
        b = plot->pixelPoint(6, 3);
    }
    QPoint middle() const { return (a + b) / 2; }

    std::unique_ptr<RWindow> plot;
    // Not owned here and not deleted by the tests. They end a zoom first and then call settle(),
    // which runs deferred deletes.
    RZoomerNormal* zoomer = nullptr;
    Finished finished;
    // Upper-left and lower-right pixels.
    QPoint a;
    QPoint b;
};

} // namespace

TEST(RZoomerNormal, EscapeAndTheRightButtonAbort)
{
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    for (bool byKey : {true, false}) {
        ZoomBoard board;
        QLabel status("former text");
        QLabel live;
        board.zoomer->setNotifyer(&status, &live);
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Zooming));
        // The move cursor shows from the start, before any mouse event reaches the tool.
        EXPECT_EQ(cursorShape(), Qt::SizeAllCursor);
        EXPECT_NE(board.picture(), board.before);
        if (byKey) {
            board.key(Qt::Key_Escape);
        } else {
            // A left button release only ends a drag.
            board.click(board.middle());
            EXPECT_EQ(board.finished.calls, 0);
            board.click(board.middle(), Qt::RightButton);
        }
        EXPECT_EQ(board.finished.calls, 1) << byKey;
        // An aborted zoom still signals, with this marker and a zero size, so the receiver can
        // tell it from a chosen rectangle.
        EXPECT_EQ(board.finished.rect, QRectF(-1e10, -1e10, 0, 0)) << byKey;
        EXPECT_EQ(board.picture(), board.before) << byKey;
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready)) << byKey;
        settle();
        // The label text and the cursor are looked at only after settle(), while the picture and
        // the status must be back right after the abort.
        EXPECT_EQ(status.text(), "former text") << byKey;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << byKey;
    }
    *AppStatus::instance() = before;
}

TEST(RZoomerNormal, HandlesEdgesAndTheInsideAreDragged)
{
    using Corners = std::pair<QPoint, QPoint>;
    using Place = std::function<QPoint(const QPoint&, const QPoint&)>;
    // The grip point of the right edge, halfway down and so clear of the corner handles.
    const auto middleRight = [](const QPoint& a, const QPoint& b) { return QPoint(b.x(), (a.y() + b.y()) / 2); };
    // From the pixel corners a (upper left) and b (lower right): where the drag starts and ends
    // and the corners it leaves.
    const struct
    {
        const char* what;
        // Places are functions of a and b because the pixel corners are known only when a board
        // exists.
        Place from;
        Place to;
        std::function<Corners(const QPoint&, const QPoint&)> corners;
    } cases[] = {
        {"right edge: only its x", middleRight,
         [&](const QPoint& a, const QPoint& b) { return middleRight(a, b) + QPoint(50, 30); },
         [](const QPoint& a, const QPoint& b) { return Corners(a, b + QPoint(50, 0)); }},
        {"upper edge: only its y", [](const QPoint& a, const QPoint& b) { return QPoint((a.x() + b.x()) / 2, a.y()); },
         [](const QPoint& a, const QPoint& b) { return QPoint((a.x() + b.x()) / 2 - 40, a.y() - 25); },
         [](const QPoint& a, const QPoint& b) { return Corners(a + QPoint(0, -25), b); }},
        {"inside: the whole rectangle", [](const QPoint& a, const QPoint& b) { return (a + b) / 2; },
         [](const QPoint& a, const QPoint& b) { return (a + b) / 2 + QPoint(35, -20); },
         [](const QPoint& a, const QPoint& b) { return Corners(a + QPoint(35, -20), b + QPoint(35, -20)); }},
        {"lower-left corner", [](const QPoint& a, const QPoint& b) { return QPoint(a.x() - 3, b.y() + 3); },
         [](const QPoint& a, const QPoint& b) { return QPoint(a.x() - 23, b.y() + 18); },
         [](const QPoint& a, const QPoint& b) {
             // The drag starts 3 pixels off the corner and moves by (-20, 15), yet the corner ends
             // at a.x - 23 and b.y + 18: it goes to the mouse itself and does not keep the first
             // offset.
             return Corners(QPoint(a.x() - 23, a.y()), QPoint(b.x(), b.y() + 18));
         }},
        {"upper-right corner", [](const QPoint& a, const QPoint& b) { return QPoint(b.x(), a.y()); },
         [](const QPoint& a, const QPoint& b) { return QPoint(b.x() + 10, a.y() + 10); },
         [](const QPoint& a, const QPoint& b) {
             // This handle changes the upper and the right edge; the left and the lower one stay.
             return Corners(QPoint(a.x(), a.y() + 10), QPoint(b.x() + 10, b.y()));
         }},
        {"outside: nothing", [](const QPoint& a, const QPoint&) { return a - QPoint(30, 30); },
         [](const QPoint& a, const QPoint&) { return a + QPoint(30, 30); },
         [](const QPoint& a, const QPoint& b) { return Corners(a, b); }},
        // Pulled across the opposite edge the drag goes on with the edge under the mouse.
        {"right edge across the left one", middleRight,
         [&](const QPoint& a, const QPoint& b) { return QPoint(a.x() - 60, middleRight(a, b).y()); },
         [](const QPoint& a, const QPoint& b) { return Corners(QPoint(a.x() - 60, a.y()), QPoint(a.x(), b.y())); }},
        {"lower-right corner across both", [](const QPoint&, const QPoint& b) { return b; },
         [](const QPoint& a, const QPoint&) { return a - QPoint(25, 35); },
         [](const QPoint& a, const QPoint&) { return Corners(a - QPoint(25, 35), a); }},
    };
    for (const auto& c : cases) {
        ZoomBoard board;
        board.drag(c.from(board.a, board.b), c.to(board.a, board.b), 8);
        // Letting go of the button ends the drag but not the zoom; the rectangle can be dragged
        // again until it is accepted.
        EXPECT_EQ(board.finished.calls, 0) << c.what;
        board.key(Qt::Key_Return);
        ASSERT_EQ(board.finished.calls, 1) << c.what;
        const Corners corners = c.corners(board.a, board.b);
        // Compares through the same pixel conversion as the tool, so even one pixel off would
        // fail. For the right edge pulled 60 pixels past the left one, the new rectangle runs from
        // a.x - 60 to a.x: the former left edge has become the right one.
        expectRect(board.finished.rect, userRect(*board.plot, corners.first, corners.second), c.what);
        EXPECT_EQ(board.picture(), board.before) << c.what;
        settle();
    }
}

TEST(RZoomerNormal, ADoubleClickAccepts)
{
    ZoomBoard board;
    // The presses and releases within a double click must not shift the rectangle, although they
    // hit its inside where a drag would begin.
    board.doubleClick(board.middle());
    ASSERT_EQ(board.finished.calls, 1);
    expectRect(board.finished.rect, userRect(*board.plot, board.a, board.b), "double click");
    settle();
}

TEST(RZoomerNormal, HoverCursorsFollowTheParts)
{
    ZoomBoard board;
    const QPoint a = board.a;
    const QPoint b = board.b;
    // Grip tolerance in pixels: an eighth of a centimetre, cut to an integer but at least 4. At 20
    // pixels per cm that is 2, raised to 4; at 40 it is 5. A distance of s - 1 still grips and a
    // distance of s no longer does.
    const int s = std::max(4, int(board.plot->xPixelsPerCm * 0.125));
    const struct
    {
        const char* what;
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {"lower-left corner", QPoint(a.x(), b.y()), Qt::SizeBDiagCursor},
        {"upper-right corner", QPoint(b.x() + 2, a.y() - 2), Qt::SizeBDiagCursor},
        {"lower-right corner", b, Qt::SizeFDiagCursor},
        {"upper-left corner", a, Qt::SizeFDiagCursor},
        {"middle of the left edge", QPoint(a.x(), (a.y() + b.y()) / 2), Qt::SizeHorCursor},
        {"middle of the right edge", QPoint(b.x() + s - 1, (a.y() + b.y()) / 2), Qt::SizeHorCursor},
        {"middle of the upper edge", QPoint((a.x() + b.x()) / 2, a.y()), Qt::SizeVerCursor},
        {"middle of the lower edge", QPoint((a.x() + b.x()) / 2, b.y() - s + 1), Qt::SizeVerCursor},
        {"inside", (a + b) / 2, Qt::SizeAllCursor},
        {"outside", a - QPoint(2 * s, 2 * s), Qt::ArrowCursor},
        {"just beyond the tolerance of the left edge", QPoint(a.x() - s, (a.y() + b.y()) / 2), Qt::ArrowCursor},
        // Within the tolerance of the left edge and of the lower-left corner: the corner.
        {"near a corner and an edge", QPoint(a.x() + s - 1, b.y() - s + 1), Qt::SizeBDiagCursor},
    };
    for (const auto& c : cases) {
        // One board serves all the cases, which works because hovering changes the cursor and
        // leaves the rectangle alone.
        board.move(c.at);
        EXPECT_EQ(cursorShape(), c.shape) << c.what;
    }
    board.key(Qt::Key_Escape);
    settle();
}

TEST(RZoomerNormal, LiveCornersWithTheDecimals)
{
    CanvasBoard board;
    auto plot = plainWindow();
    // The window's transformation puts the pixel column 300 at x = 12.3456.
    double px = 0, py = 0;
    plot->projectedFromPixel(300, 500, px, py);
    // Moving the axis start by the difference moves what each pixel stands for by the same amount.
    // If pixel 300 stood for x = 1, xMin would grow by 11.3456. This must precede the conversions
    // below, which rely on the shifted axes.
    plot->xMin += 12.3456 - px;
    plot->yMin += -5.5 - py;
    // Pixel centres, so that the corners come back on these pixels.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    plot->projectedFromPixel(300.5, 200.5, x1, y1);
    plot->projectedFromPixel(600.5, 500.5, x2, y2);
    QLabel status;
    QLabel live;
    RZoomerNormal* zoomer
        = RZoomerNormal::instance(&board.canvas, plot.get(), x1, y1, x2, y2, board.canvas.displayPixmap(),
                                  board.canvas.painter(), AppStatus::Zooming);
    zoomer->setNotifyer(&status, &live);
    zoomer->setDecimalCounts(2, 3);
    QRectF rect;
    zoomer->retrieveZoomRect(rect);
    // Rounds as a float and prints without trailing zeros, so 12.3456 with two decimals reads
    // 12.35, while -5.5 with three stays -5.5.
    const auto number = [](double v, int decimals) { return QString::number(double(myroundf(float(v), decimals))); };
    // The rectangle's y is already the upper edge, whereas the right edge has to be formed from x
    // plus width.
    const QString upper = number(rect.y(), 3);
    const QString right = number(rect.x() + rect.width(), 2);
    EXPECT_EQ(live.text(), QStringLiteral("LL: 12.35 / -5.5   UR: %1 / %2").arg(right, upper));
    // The live corners follow a drag.
    board.drag(QPoint(300, 350), QPoint(280, 350));
    // The drag takes the left edge 20 pixels to the left, from row 350 between the corner rows 200
    // and 500. Only the left value may change, so the lower one still reads -5.5.
    EXPECT_TRUE(live.text().startsWith("LL: " + number(12.3456 - 20 / plot->xPixelsPerUnit, 2) + " / -5.5"))
        << live.text().toStdString();
    board.key(Qt::Key_Escape);
    settle();
}

namespace {

// A value-range zoom over the colour range 0 .. 30 of a window's colour bar.
struct BarBoard : CanvasBoard
{
    explicit BarBoard(int kind) : plot(plainWindow())
    {
        // Set before the bar and the zoomer are made, so that both start from the range 0 to 30.
        plot->colorScale.setZRange(0, 30);
        bar = std::make_unique<RColorBar>(plot.get(), kind, false);
        zoomer = RZoomerZ::instance(&canvas, bar.get(), 0, 30, canvas.displayPixmap(), canvas.painter(),
                                    AppStatus::Zooming);
        zoomer->setNotifyer(&status, &live);
        zoomer->setDecimalCounts(1);
        collect(zoomer, finished);
        RColorBar::Orientation orientation;
        double x, y, length, width;
        bar->geometry(orientation, x, y, length, width);
        // The bar's ends and middle line in pixels.
        const auto pixel = [this](double cmX, double cmY) {
            // There is no direct step from page centimetres to pixels, so the point goes through
            // user coordinates.
            return plot->pixelPoint(plot->projectedFromPageX(cmX), plot->projectedFromPageY(cmY));
        };
        if (orientation == RColorBar::Vertical) {
            // The near end stands for the value 0 and the far end for 30; on a vertical bar the
            // far end is the upper one.
            nearEnd = pixel(x + 0.5 * width, y);
            farEnd = pixel(x + 0.5 * width, y + length);
        } else {
            nearEnd = pixel(x, y + 0.5 * width);
            farEnd = pixel(x + length, y + 0.5 * width);
        }
        // The straight distance serves both orientations. A bar 300 pixels long gives 0.1 per
        // pixel.
        valuesPerPixel = 30.0 / std::hypot(farEnd.x() - nearEnd.x(), farEnd.y() - nearEnd.y());
    }

    std::unique_ptr<RWindow> plot;
    // Declared after the plot window whose pointer it is given, so it is destroyed first.
    std::unique_ptr<RColorBar> bar;
    RZoomerZ* zoomer = nullptr;
    QLabel status;
    QLabel live;
    Finished finished;
    QPoint nearEnd;
    QPoint farEnd;
    double valuesPerPixel = 0;
};

} // namespace

TEST(RZoomerZ, AVerticalBarGivesItsUpperAndLowerValue)
{
    {
        BarBoard board(1);
        const QPoint middle = (board.nearEnd + board.farEnd) / 2;
        // Only the upper and lower edges and the inside: no sideways parts.
        board.move(middle);
        EXPECT_EQ(cursorShape(), Qt::SizeAllCursor);
        board.move(board.farEnd);
        EXPECT_EQ(cursorShape(), Qt::SizeVerCursor);
        board.move(board.nearEnd);
        EXPECT_EQ(cursorShape(), Qt::SizeVerCursor);
        EXPECT_TRUE(board.live.text().startsWith("Z-Range: "));
        // The upper end is pulled down by a third, then the range moved down: sideways moves
        // are dropped.
        const int third = (board.nearEnd.y() - board.farEnd.y()) / 3;
        board.drag(board.farEnd, board.farEnd + QPoint(0, third));
        // The range is now 0 to 20 with its centre at 10, which lies half of that third below the
        // bar's middle, so the second drag grips the inside. Of its movement only the 20 pixels
        // downwards count.
        board.drag(middle + QPoint(0, third / 2), middle + QPoint(80, third / 2 + 20));
        board.key(Qt::Key_Return);
        ASSERT_EQ(board.finished.calls, 1);
        const double shift = 20 * board.valuesPerPixel;
        EXPECT_NEAR(board.finished.rect.y(), 20 - shift, 2 * board.valuesPerPixel);
        // The lower value may drop below 0: a moved range keeps its width and is not held at the
        // ends of the bar. At 0.1 per pixel the result would be 18 down to -2.
        EXPECT_NEAR(board.finished.rect.y() + board.finished.rect.height(), -shift, 2 * board.valuesPerPixel);
        EXPECT_EQ(board.picture(), board.before);
        settle();
    }
    {
        // Untouched, the range comes back within a pixel's worth; the live text holds it.
        BarBoard board(1);
        QRectF rect;
        board.zoomer->retrieveZoomRect(rect);
        const auto number = [](double v) { return QString::number(double(myroundf(float(v), 1))); };
        // The live text puts the lower value first, while the rectangle holds the upper one in y
        // and reaches the lower one by its negative height.
        EXPECT_EQ(board.live.text(),
                  QStringLiteral("Z-Range: %1 - %2").arg(number(rect.y() + rect.height()), number(rect.y())));
        board.key(Qt::Key_Return);
        EXPECT_NEAR(board.finished.rect.y(), 30, board.valuesPerPixel);
        EXPECT_NEAR(board.finished.rect.y() + board.finished.rect.height(), 0, board.valuesPerPixel);
        settle();
    }
}

TEST(RZoomerZ, AHorizontalBarGivesItsRightAndLeftValue)
{
    BarBoard board(2);
    const QPoint middle = (board.nearEnd + board.farEnd) / 2;
    board.move(board.farEnd);
    EXPECT_EQ(cursorShape(), Qt::SizeHorCursor);
    // The range moved left; vertical moves are dropped.
    board.drag(middle, middle + QPoint(-30, 40));
    // The keypad's Enter has to accept just as Return does in the other tests.
    board.key(Qt::Key_Enter);
    ASSERT_EQ(board.finished.calls, 1);
    const double shift = 30 * board.valuesPerPixel;
    // On a horizontal bar y still carries the larger value, here that of the right end. Moving 30
    // pixels left at 0.1 per pixel would turn 0 to 30 into -3 to 27.
    EXPECT_NEAR(board.finished.rect.y(), 30 - shift, 2 * board.valuesPerPixel);
    EXPECT_NEAR(board.finished.rect.y() + board.finished.rect.height(), -shift, 2 * board.valuesPerPixel);
    settle();
}
