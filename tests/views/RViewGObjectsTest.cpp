/*
 * Runs RView's graphics-object operations with no user present and checks their effect on the
 * window's object list, the undo memos and the application status. A scripted window supplies the
 * picked points, edits and answers the dialogs, and logs each request. A fixture puts that window
 * around a view holding a map and a scatter plot. Adding an object by picking has two halves: the
 * command sets the status and returns, then the queued input runs once events are processed, so
 * tests call settle between the command and the checks. New objects go to the front of the list,
 * which is why the checks look for them at first().
 */
#include "views/RView.h"

#include "ScriptedWindow.h"
#include "collops/FilterTestCollection.h"
#include "dialogs/selection/DlgSymbolSetSelect.h"
#include "dialogs/views/DlgGOAnnotation.h"
#include "dialogs/views/DlgGOPath.h"
#include "dialogs/views/DlgGOSymbol.h"
#include "dialogs/views/DlgGOSymbolSet.h"
#include "dialogs/views/DlgLegendText.h"
#include "drawing/GOIdentifier.h"
#include "gobjects/OgrFiles.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "views/MapViewSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives the scripted points (as many as the tool takes), answers the dialogs named as accepted
// and records what the tools and dialogs were asked.
class GObjectWindow : public ScriptedWindow
{
public:
    // Hands out at most maxPoints points and reports the number through n. With 6000 scripted
    // points and a limit of 4999, n is 4999. An empty script leaves n at 0 and returns false,
    // which the tools treat as a cancelled pick.
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        // Logs the limit together with the status in force at this moment, so a test can tell that
        // the status was still set while the tool was waiting for its points.
        asked
            << QStringLiteral("points %1 in status %2").arg(maxPoints).arg(int(AppStatus::ID(*AppStatus::instance())));
        *n = std::min(int(points.size()), maxPoints);
        for (int i = 0; i < *n; ++i) {
            x[i] = points[size_t(i)].x();
            y[i] = points[size_t(i)].y();
        }
        return *n > 0;
    }
    // Picks the handling by the dialog's dynamic type. Forms are inspected and changed before the
    // base class gives the scripted answer. The annotation and selection dialogs just get content
    // here and then fall through to that answer, as do kinds without a branch.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (auto* set = dynamic_cast<DlgGOSymbolSet*>(&dialog)) {
            // Read before changeSet runs, so it holds what the dialog opened with. Colour text
            // that is not a number reads as 0. The width list sits one ahead of the LineWidth
            // values, hence the minus one: index 0 reads as -1.
            seenLine = {set->findChild<QComboBox*>("LineColor")->currentText().toInt(),
                        set->findChild<QComboBox*>("LineWidthCB")->currentIndex() - 1,
                        set->findChild<QComboBox*>("LineTypeCB")->currentIndex()};
            return changeAndAnswer(dialog, *set, changeSet, "PBOK");
        }
        if (auto* annotation = dynamic_cast<DlgGOAnnotation*>(&dialog))
            annotation->form.leText->setText(typedText);
        // Two sets, of two points and one point, are put in whether or not the dialog is accepted.
        // An accepted selection therefore has two sets to hand on.
        if (auto* select = dynamic_cast<DlgSymbolSetSelect*>(&dialog)) {
            select->addSet({1, 2}, {3, 4}, "first");
            select->addSet({5}, {6}, "second");
        }
        // Handled here and not through changeAndAnswer, because changePath takes a DlgGOPath and
        // does not convert to a function taking a plain QDialog. The order is the same: mode,
        // change, answer, then the OK click.
        if (auto* path = dynamic_cast<DlgGOPath*>(&dialog)) {
            pathModes << path->mode();
            if (changePath)
                changePath(*path);
            const bool accept = ScriptedWindow::answerDialog(dialog);
            if (accept)
                clickButton(*path, "okButton");
            return accept;
        }
        if (auto* symbol = dynamic_cast<DlgGOSymbol*>(&dialog)) {
            // True stands for a disabled control, that is, something the user cannot alter in this
            // form. Both values are taken before changeSymbol touches the dialog.
            symbolFixed = {!symbol->findChild<QLineEdit*>("LEXPos")->isEnabled(),
                           !symbol->findChild<QCheckBox*>("CheckBox3")->isEnabled()};
            return changeAndAnswer(dialog, *symbol, changeSymbol, "PushButton5");
        }
        return ScriptedWindow::answerDialog(dialog);
    }
    // The change on the form, then the answer by name, accepted by the form's OK button.
    bool changeAndAnswer(RScriptedDialog& dialog, QDialog& form, const std::function<void(QDialog&)>& change,
                         const char* ok)
    {
        // An empty function means the form stays as it opened.
        if (change)
            change(form);
        const bool accept = ScriptedWindow::answerDialog(dialog);
        // The click runs the form's own OK handling, which takes over the edited values. The value
        // returned is the scripted answer, not the result the form ended with.
        if (accept)
            clickButton(form, ok);
        return accept;
    }
    // The view writes its prompts into these labels; the rubber rectangle test reads its prompt
    // back from the first one.
    QList<QLabel*> statusLabels() override { return {&first, &second}; }
    // Counts the calls, so a test can require exactly one after an object is made and none after a
    // cancelled input.
    void enableActionCurrGOChanged() override { ++objectActions; }

    std::vector<QPointF> points;
    std::function<void(QDialog&)> changeSet;
    std::function<void(DlgGOPath&)> changePath;
    std::function<void(QDialog&)> changeSymbol;
    QList<int> pathModes;
    // Two entries after a symbol dialog: the x position field disabled, then CheckBox3 disabled.
    QList<bool> symbolFixed;
    // Line colour, width and style as a symbol set dialog first showed them.
    QList<int> seenLine;
    QString typedText;
    int objectActions = 0;
    QLabel first;
    QLabel second;
};

// A view with the plain test map (window 0) and one scatter window (window 1) over 0..20 x 0..10.
struct GObjectView
{
    // The view keeps working with the window and the collection given here, so both must exist
    // before it is built; the member order below sees to that.
    GObjectView() : view(&window, &data.collection)
    {
        // The map has to come first: the tests address it as window 0 and the scatter window
        // appended next as window 1.
        installTestMap(view, data.collection);
        RDataWindow* w = view.appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 8, 2, 1, false, 0, false,
                                               QEL::missINT32, false);
        w->setDone(RDataWindow::EndOfSteps);
        // A fixed domain makes the expected coordinates independent of the data, and it encloses
        // the points that the tests pick.
        w->setUserDomain(0, 20, 0, 10);
        RMainWindowServices::install(&window);
        // Done after both windows are in place, so the undo memos a test reads come from its own
        // actions and not from this setup.
        view.resetHistory(false);
        // The status is one object for the whole process. The previous value is kept so that the
        // destructor can put it back for the next test.
        statusBefore = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    }
    ~GObjectView()
    {
        // The destructor body runs before the members go, so the services pointer is cleared while
        // the window it refers to is still alive.
        RMainWindowServices::install(nullptr);
        *AppStatus::instance() = statusBefore;
    }
    RWindow* plot() const { return view.window(1, true); }
    // Lets the input tool answer and end.
    static void settle()
    {
        // Runs the input that addGObject queued: the points are asked here, then the dialog is
        // answered and the object added.
        QCoreApplication::processEvents();
        // Objects released with deleteLater are not freed by processEvents when no event loop is
        // running, so their deletion is forced. Otherwise leftovers of one input could reach into
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declaration order matters: window and data are built before the view that points to them and
    // destroyed after it.
    GObjectWindow window;
    filtertest::Collection data;
    RView view;
    AppStatus::ID statusBefore;
};

// Returns the stored vertices in order, including the repeated closing vertex of a closed path.
// The cast is unchecked, so the caller must already know that the object is an RPath.
QList<QPointF> pathPoints(const RGObject* object)
{
    QList<QPointF> list;
    const auto* path = static_cast<const RPath*>(object);
    for (size_t i = 0; i < path->x.size(); ++i)
        list << QPointF(path->x[i], path->y[i]);
    return list;
}

// Gives n distinct points inside the plot's domain. The first is (1, 2), the second (1.003, 3),
// and y keeps switching between 2 and 3. Even at n = 6000 the last x is 1 + 0.003 * 5999 = 18.997,
// still below the domain's 20.
std::vector<QPointF> zigzag(int n)
{
    std::vector<QPointF> list;
    for (int i = 0; i < n; ++i)
        list.emplace_back(1 + 0.003 * i, 2 + (i % 2));
    return list;
}

// A symbol set that reports its end.
class CountedSet : public RSymbolSet
{
public:
    // The same value serves as x and y, so the set holds the one point (x, x). The coordinate
    // address is that of a parameter and is valid just during construction. The counter must
    // outlive the set, because the destructor writes to it.
    CountedSet(RWindow* owner, double x, int symbolType, const QString& legend, int* deaths)
        : RSymbolSet(owner, &x, &x, 1, SymbolType(symbolType), 2, 1, 1, lwThin, lsSolid, 5, lwThin, lsSolid, true,
                     legend, false, false, false),
          deaths(deaths)
    {
    }
    ~CountedSet() override { ++*deaths; }
    int* deaths;
};

} // namespace

// Each row runs one input command from pick to stored object. It checks how many points the tool
// asks for, how few it accepts, what it stores, and that a failed input leaves neither object nor
// memo.
TEST(RViewGObjects, InputGeometryByKind)
{
    const struct
    {
        const char* what;
        int command;
        int points;
        // The limit the tool is expected to pass to getPoints. Polygons ask for one point fewer
        // than polylines, which leaves room for the closing vertex.
        int askedMax;
        // Zero means that no object may result.
        int type;
        // Vertices expected in the path. A polygon stores one more than was picked: 2 become 3,
        // and 4999 become 5000.
        int stored;
        bool closed;
    } cases[] = {
        {"a line of two points", 242, 2, 2, otPolyline, 2, false},
        {"a line needs both points", 242, 1, 2, 0, 0, false},
        {"a polyline of two points", 245, 2, 5000, otPolyline, 2, false},
        {"a polyline of one point is none", 245, 1, 5000, 0, 0, false},
        {"a polygon of two points closes with a third", 246, 2, 4999, otPolygon, 3, true},
        {"a polygon stops at 4999 points", 246, 6000, 4999, otPolygon, 5000, true},
        {"an annotation at one point", 241, 1, 1, otAnnotation, 1, false},
        {"a symbol at one point", 247, 1, 1, otSymbol, 1, false},
        {"a cancelled symbol", 247, 0, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each row keeps the memos, counters and object list from carrying
        // over.
        GObjectView v;
        v.window.points = zigzag(c.points);
        v.window.acceptedDialogs << "DlgGOPath"
                                 << "DlgGOAnnotation"
                                 << "DlgGOSymbol";
        EXPECT_EQ(v.view.addGObject(1, c.command), 0) << c.what;
        // The command has just armed the tool at this point; nothing has been picked yet.
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::PickingPoints)) << c.what;
        v.settle();
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready)) << c.what;
        ASSERT_FALSE(v.window.asked.isEmpty()) << c.what;
        EXPECT_EQ(v.window.asked.first(), QStringLiteral("points %1 in status 256").arg(c.askedMax)) << c.what;
        const QList<RGObject*>& list = v.plot()->gObjList;
        if (!c.type) {
            EXPECT_TRUE(list.isEmpty()) << c.what;
            // The point request is the sole entry, so no dialog was opened after too few points.
            EXPECT_EQ(v.window.asked.size(), 1) << c.what;
            EXPECT_TRUE(v.view.undoMemos().isEmpty()) << c.what;
            EXPECT_EQ(v.window.objectActions, 0) << c.what;
            continue;
        }
        ASSERT_EQ(list.size(), 1) << c.what;
        EXPECT_EQ(list.first()->objType, c.type) << c.what;
        EXPECT_EQ(v.view.undoMemos(), QStringList {"Add Graphics Object"}) << c.what;
        EXPECT_EQ(v.window.objectActions, 1) << c.what;
        if (c.type == otAnnotation) {
            const auto* a = static_cast<const RAnnotation*>(list.first());
            // The first zigzag point, which is also the one point these tools take.
            EXPECT_EQ(QPointF(a->x, a->y), QPointF(1, 2)) << c.what;
        } else if (c.type == otSymbol) {
            const auto* s = static_cast<const RSymbol*>(list.first());
            EXPECT_EQ(QPointF(s->x, s->y), QPointF(1, 2)) << c.what;
        } else {
            const QList<QPointF> stored = pathPoints(list.first());
            ASSERT_EQ(stored.size(), c.stored) << c.what;
            EXPECT_EQ(stored.first(), QPointF(1, 2)) << c.what;
            EXPECT_EQ(stored.last() == stored.first(), c.closed) << c.what;
            if (c.closed) {
                // The vertex before the closing one must be the last point picked. For the long
                // polygon that is entry 4998, at x = 1 + 0.003 * 4998 = 15.994, which shows that
                // the surplus points were cut off and not merged.
                EXPECT_EQ(stored.at(c.stored - 2), zigzag(c.stored - 1).back()) << c.what;
            }
        }
    }
}

// No dialog is accepted here, so each tool gets enough points, opens its dialog and must then drop
// what it built. The symbol already in the window has to survive untouched.
TEST(RViewGObjects, RejectedOrUnknownInputLeavesTheWindowAsItWas)
{
    GObjectView v;
    auto* kept = new RSymbol(v.plot(), 3, 3, stDot, 2, 0, 0, lwThin, lsSolid, true, true, true);
    v.plot()->gObjList.append(kept);
    // Three points satisfy even the tools that need two, so the rejection comes from the dialog
    // and not from the pick.
    v.window.points = zigzag(3);
    for (int command : {241, 242, 245, 246, 247}) {
        v.view.addGObject(1, command);
        v.settle();
    }
    EXPECT_EQ(v.plot()->gObjList, QList<RGObject*>({kept}));
    EXPECT_TRUE(v.view.undoMemos().isEmpty());
    // The filter removes the point requests and leaves the dialogs in command order: line,
    // polyline and polygon share the path dialog.
    EXPECT_EQ(v.window.asked.filter("Dlg"),
              QStringList({"DlgGOAnnotation", "DlgGOPath", "DlgGOPath", "DlgGOPath", "DlgGOSymbol"}));
    // 248 and other ids start nothing.
    v.window.asked.clear();
    for (int command : {248, 240, 250}) {
        EXPECT_EQ(v.view.addGObject(1, command), 0);
        v.settle();
    }
    EXPECT_TRUE(v.window.asked.isEmpty());
    EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready));
}

TEST(RViewGObjects, RectanglesAndEllipsesFromTheRubberRectangle)
{
    GObjectView v;
    v.window.acceptedDialogs << "DlgGOPath";
    // Width 4 and height 2 with y the upper edge, as the rubber rectangle reports it.
    v.view.addEllipse(v.plot(), QRectF(10, 6, 4, -2));
    ASSERT_EQ(v.plot()->gObjList.size(), 1);
    const QList<QPointF> ellipse = pathPoints(v.plot()->gObjList.first());
    // Fifty vertices with the last equal to the first make 49 steps round. The outline starts at
    // the leftmost point, (10, 5).
    ASSERT_EQ(ellipse.size(), 50);
    EXPECT_DOUBLE_EQ(ellipse.first().x(), 10);
    EXPECT_DOUBLE_EQ(ellipse.first().y(), 5);
    EXPECT_EQ(ellipse.last(), ellipse.first());
    // A quarter round: the centre's x, one radius off in y.
    EXPECT_NEAR(ellipse.at(12).x(), 12, 0.1);
    EXPECT_NEAR(std::fabs(ellipse.at(12).y() - 5), 1, 0.01);

    v.view.addRectangle(v.plot(), QRectF(1, 8, 3, -2));
    ASSERT_EQ(v.plot()->gObjList.size(), 2);
    // The later object is in front, so first() is the rectangle. Its path starts at the lower left
    // corner, runs counterclockwise and repeats the start: x from 1 to 1 + 3 and y from 8 - 2 to
    // 8.
    EXPECT_EQ(pathPoints(v.plot()->gObjList.first()), QList<QPointF>({{1, 6}, {4, 6}, {4, 8}, {1, 8}, {1, 6}}));
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Add Graphics Object", "Add Graphics Object"}));

    // On the map the corners come back as longitude and latitude.
    RWindow* map = v.view.window(0, true);
    // These start as degrees and are overwritten with projected coordinates by the two calls
    // below. After that they are fit for addRectangle, which takes the window's own coordinates,
    // but no longer for comparison.
    double west = 0, south = 20, east = 10, north = 30;
    map->projector->project(west, south);
    map->projector->project(east, north);
    v.view.addRectangle(map, QRectF(west, north, east - west, south - north));
    ASSERT_EQ(map->gObjList.size(), 1);
    const QList<QPointF> corners = pathPoints(map->gObjList.first());
    const QPointF expected[] = {{0, 20}, {10, 20}, {10, 30}, {0, 30}, {0, 20}};
    ASSERT_EQ(corners.size(), 5);
    // The corners have been projected and turned back again, so they are compared with a small
    // tolerance instead of exactly.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(corners.at(i).x(), expected[i].x(), 1e-6) << i;
        EXPECT_NEAR(corners.at(i).y(), expected[i].y(), 1e-6) << i;
    }

    // A cancelled rubber rectangle, or one for a window of no view, makes nothing.
    RWindow stranger(nullptr, 0.0, 1.0, 5, 1, 0.0, 1.0, 5, 1, static_cast<QPaintDevice*>(nullptr));
    // Missing values as the corner are the sign of a cancelled rubber rectangle.
    v.view.addRectangle(v.plot(), QRectF(QEL::missDOUBLE, QEL::missDOUBLE, 0, 0));
    v.view.addEllipse(&stranger, QRectF(0, 1, 1, -1));
    EXPECT_EQ(v.plot()->gObjList.size(), 2);
    EXPECT_TRUE(stranger.gObjList.isEmpty());
    // The three memos belong to the ellipse, the rectangle and the rectangle on the map; the two
    // refused calls added none.
    EXPECT_EQ(v.view.undoMemos().size(), 3);
}

// Rectangle and ellipse commands take two opposite corners through the rubber rectangle, under the
// Zooming status and with its prompt, where the other tools use PickingPoints.
TEST(RViewGObjects, RubberRectangleInputRunsInZoomingStatus)
{
    for (int command : {243, 244}) {
        GObjectView v;
        v.window.acceptedDialogs << "DlgGOPath";
        // Upper left and lower right corner of a box from x 2 to 6 and y 4 to 8.
        v.window.points = {{2, 8}, {6, 4}};
        v.view.addGObject(1, command);
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Zooming));
        EXPECT_EQ(v.window.first.text(), "Zooming:   L-MSE drag,  ENTER accept,  ESC abort");
        v.settle();
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready));
        EXPECT_EQ(v.window.asked.first(), "points 2 in status 4");
        ASSERT_EQ(v.plot()->gObjList.size(), 1);
        const QList<QPointF> stored = pathPoints(v.plot()->gObjList.first());
        // A rectangle stores four corners and the closing one; an ellipse stores its fifty outline
        // vertices.
        ASSERT_EQ(stored.size(), command == 243 ? 5 : 50);
        // The corners pass through canvas pixels: within a pixel of the given ones.
        const double xPixel = 1 / std::fabs(v.plot()->xPixelsPerUnit);
        // The scale can be negative when pixels run against the axis, so its absolute value gives
        // the size of one pixel in data units.
        const double yPixel = 1 / std::fabs(v.plot()->yPixelsPerUnit);
        if (command == 243) {
            // Vertex 0 is the lower left corner and vertex 2 the one diagonally opposite, although
            // the picked corners were the other two.
            EXPECT_NEAR(stored.at(0).x(), 2, xPixel);
            EXPECT_NEAR(stored.at(0).y(), 4, yPixel);
            EXPECT_NEAR(stored.at(2).x(), 6, xPixel);
            EXPECT_NEAR(stored.at(2).y(), 8, yPixel);
        } else {
            // The ellipse starts at its leftmost point, halfway up the box: y = (4 + 8) / 2 = 6.
            EXPECT_NEAR(stored.at(0).x(), 2, xPixel);
            EXPECT_NEAR(stored.at(0).y(), 6, yPixel);
        }
    }
}

// Checks the looks a new object gets when its dialog is accepted unchanged: first with nothing to
// copy from, then with an earlier path of the same kind in the window, and last for symbols and
// annotations.
TEST(RViewGObjects, DefaultPropertiesOfNewObjects)
{
    struct Looks
    {
        // The field order must match the rows of the table below, which are filled by position.
        double lineColor, fillColor;
        int lineWidth, lineStyle;
        bool smoothing;
        int startType;
        double startSize;
        int endType;
        double endSize;
        bool postData, clipping, dragging;
    };
    const struct
    {
        const char* kind;
        int command;
        Looks looks;
    } paths[] = {
        {"line", 242, {12, -1, 3, 0, false, -1, 3, -1, 3, true, true, true}},
        {"rectangle", 243, {0, 15, 3, 0, false, -1, 3, -1, 3, true, true, true}},
        {"ellipse", 244, {0, 15, 3, 0, false, -1, 3, -1, 3, true, true, true}},
        {"polyline without a model", 245, {12, -1, 3, 0, false, -1, 3, -1, 3, true, true, true}},
        {"polygon without a model", 246, {12, -1, 3, 0, false, -1, 3, -1, 3, true, true, true}},
    };
    for (const auto& c : paths) {
        GObjectView v;
        v.window.acceptedDialogs << "DlgGOPath";
        v.window.points = zigzag(2);
        // These two commands need a real box. The two zigzag points would span a width of just
        // 0.003.
        if (c.command == 243 || c.command == 244)
            v.window.points = {{2, 8}, {6, 4}};
        v.view.addGObject(1, c.command);
        v.settle();
        ASSERT_EQ(v.plot()->gObjList.size(), 1) << c.kind;
        const auto* path = static_cast<const RPath*>(v.plot()->gObjList.first());
        const Looks& e = c.looks;
        EXPECT_EQ(path->pathType, ptDefault) << c.kind;
        // Every point is stroked.
        EXPECT_EQ(path->strokeCount, int(path->x.size())) << c.kind;
        EXPECT_EQ(path->lineColor, e.lineColor) << c.kind;
        EXPECT_EQ(path->fillColor, e.fillColor) << c.kind;
        EXPECT_EQ(path->lineWidth, e.lineWidth) << c.kind;
        EXPECT_EQ(path->lineStyle, e.lineStyle) << c.kind;
        EXPECT_EQ(path->smoothing, e.smoothing) << c.kind;
        EXPECT_EQ(path->startType, e.startType) << c.kind;
        EXPECT_EQ(path->startSize, e.startSize) << c.kind;
        EXPECT_EQ(path->endType, e.endType) << c.kind;
        EXPECT_EQ(path->endSize, e.endSize) << c.kind;
        EXPECT_EQ(path->postData, e.postData) << c.kind;
        EXPECT_EQ(path->clipping, e.clipping) << c.kind;
        EXPECT_EQ(path->dragging, e.dragging) << c.kind;
    }

    // Polylines and polygons take the looks of the first path of their kind.
    for (int command : {245, 246}) {
        GObjectView v;
        v.window.acceptedDialogs << "DlgGOPath";
        v.window.points = zigzag(3);
        const double xy[] = {0, 1};
        // The model must be of the same kind as the new object, since polylines and polygons each
        // look for their own.
        const RObjectType type = command == 245 ? otPolyline : otPolygon;
        v.plot()->gObjList << new RPath(v.plot(), type, ptDefault, xy, xy, 2, -1, 7, 4, lwThick, lsDotted, true, tmBar,
                                        5, tmArrowHead, 6, false, false, true);
        v.view.addGObject(1, command);
        v.settle();
        ASSERT_EQ(v.plot()->gObjList.size(), 2) << command;
        // The new path lies in front of its model, so first() is the one to examine.
        const auto* path = static_cast<const RPath*>(v.plot()->gObjList.first());
        EXPECT_EQ(QList<double>({path->lineColor, path->fillColor, double(path->lineWidth), double(path->lineStyle),
                                 double(path->startType), path->startSize, double(path->endType), path->endSize}),
                  QList<double>({4, 7, lwThick, lsDotted, tmBar, 5, tmArrowHead, 6}))
            << command;
        EXPECT_TRUE(path->smoothing) << command;
    }

    GObjectView v;
    v.window.acceptedDialogs << "DlgGOAnnotation"
                             << "DlgGOSymbol";
    v.window.points = zigzag(1);
    // Contains a text function, so that the stored text and the displayed text differ.
    v.window.typedText = "Created =date()";
    v.view.addGObject(1, 241);
    v.settle();
    v.view.addGObject(1, 247);
    v.settle();
    ASSERT_EQ(v.plot()->gObjList.size(), 2);
    // The symbol was added second and is therefore in front of the annotation.
    const auto* symbol = static_cast<const RSymbol*>(v.plot()->gObjList.at(0));
    EXPECT_EQ(QList<double>({double(symbol->symbolType), symbol->size, double(symbol->fillColor),
                             double(symbol->borderColor), double(symbol->borderWidth), double(symbol->borderStyle)}),
              QList<double>({stSquare, 4, 0, 0, 0, 0}));
    EXPECT_EQ(QList<bool>({symbol->postData, symbol->clipping, symbol->dragging}), QList<bool>({true, true, true}));
    const auto* annotation = static_cast<const RAnnotationEx*>(v.plot()->gObjList.at(1));
    EXPECT_EQ(annotation->fontSize, v.plot()->defaultFontSize());
    EXPECT_EQ(QList<double>({annotation->orientation, double(annotation->alignment.alignment()),
                             double(annotation->textColor), double(annotation->backgroundColor),
                             double(annotation->frameColor), double(annotation->frameWidth),
                             double(annotation->frameStyle), double(annotation->annotationType)}),
              QList<double>({0, 0, 0, -1, -1, -1, 0, -1}));
    EXPECT_EQ(QList<bool>({annotation->postData, annotation->clipping, annotation->dragging}),
              QList<bool>({true, false, true}));
    // The text typed into the dialog is kept; the shown one passes the text functions.
    EXPECT_EQ(annotation->text, "Created =date()");
    // The expected date is read from the scripted window, so the check does not depend on a date
    // written into the test.
    EXPECT_EQ(annotation->displayedText(), "Created " + v.window.currentDateTime().toString("yyyy-MM-dd"));
}

// One dialog, opened on the first set, decides the looks of the whole batch, while each set keeps
// its own points and legend text. The test then covers rejection, an empty batch, the map window
// and the command that builds the sets itself.
TEST(RViewGObjects, SymbolSetsTakeTheLooksOfTheFirst)
{
    // Declared before the fixture, so the counter still exists when sets are destroyed along with
    // the view.
    int deaths = 0;
    GObjectView v;
    v.window.acceptedDialogs << "DlgGOSymbolSet";
    v.window.changeSet = [](QDialog& d) {
        d.findChild<QComboBox*>("SymbolTypeCB")->setCurrentIndex(stTriangle);
        // The spin box counts in tenths: 50 here becomes a size of 5 in the check below.
        d.findChild<QSpinBox*>("symbolSize")->setValue(50);
        d.findChild<QComboBox*>("FillColor")->setCurrentText("9");
        d.findChild<QComboBox*>("BorderColor")->setCurrentText("8");
        // As in the line width list, entries are shifted by one against the enumeration, so the
        // value is set at index plus one.
        d.findChild<QComboBox*>("BorderWidth")->setCurrentIndex(lwThick + 1);
        d.findChild<QComboBox*>("LineColor")->setCurrentText("4");
        d.findChild<QComboBox*>("LineWidthCB")->setCurrentIndex(lwMedium + 1);
        d.findChild<QComboBox*>("LineTypeCB")->setCurrentIndex(lsDashed);
        // The sets start with their post-data and clipping flags off. Clearing this box and
        // ticking the next one must turn both on in all three sets.
        d.findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        d.findChild<QCheckBox*>("clipVwp")->setChecked(true);
    };
    RWindow* w = v.plot();
    QList<RSymbolSet*> sets
        = {new CountedSet(w, 1, stStar, "first", &deaths), new CountedSet(w, 2, stPlus, "second", &deaths),
           new CountedSet(w, 3, stX, "third", &deaths)};
    // The call below empties the list it is given, so the pointers are copied for the later
    // checks.
    const QList<RSymbolSet*> made = sets;
    EXPECT_TRUE(v.view.addSymbolSet(1, sets));
    EXPECT_TRUE(sets.isEmpty());
    ASSERT_EQ(w->gObjList.size(), 4);
    ASSERT_EQ(w->gObjList.first()->objType, otLegend);
    // Each set goes to the front in turn, which reverses the batch, and the new legend ends up
    // ahead of them all.
    EXPECT_EQ(w->gObjList.mid(1), QList<RGObject*>({made[2], made[1], made[0]}));
    const QStringList legends = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        const RSymbolSet* s = made[i];
        EXPECT_EQ(s->legendText, legends[i]);
        EXPECT_EQ(
            QList<double>({double(s->symbolType), s->size, double(s->fillColor), double(s->borderColor),
                           double(s->borderWidth), double(s->lineColor), double(s->lineWidth), double(s->lineStyle)}),
            QList<double>({stTriangle, 5, 9, 8, lwThick, 4, lwMedium, lsDashed}))
            << i;
        EXPECT_EQ(QList<bool>({s->postData, s->clipping, s->dragging, s->addToLegends}),
                  QList<bool>({true, true, false, true}))
            << i;
    }
    EXPECT_EQ(static_cast<RLegend*>(w->gObjList.first())->symbolSets.size(), 3);
    EXPECT_EQ(v.view.undoMemos(), QStringList {"Add Graphics Object"});
    // Acceptance hands the sets over to the window; none may be destroyed on the way.
    EXPECT_EQ(deaths, 0);

    // Rejected: all of them go.
    v.window.acceptedDialogs.clear();
    QList<RSymbolSet*> rejected
        = {new CountedSet(w, 1, stStar, "a", &deaths), new CountedSet(w, 2, stStar, "b", &deaths),
           new CountedSet(w, 3, stStar, "c", &deaths)};
    EXPECT_FALSE(v.view.addSymbolSet(1, rejected));
    EXPECT_TRUE(rejected.isEmpty());
    // The call owns the batch even when it fails, so the caller must not touch the rejected sets
    // again.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(w->gObjList.size(), 4);
    EXPECT_EQ(v.view.undoMemos().size(), 1);
    QList<RSymbolSet*> none;
    // An empty batch is refused and gives false, just as a rejected one does.
    EXPECT_FALSE(v.view.addSymbolSet(1, none));

    // On the map the dialog opens on a set without connecting line.
    QList<RSymbolSet*> onMap = {new CountedSet(v.view.window(0, true), 1, stStar, "m", &deaths)};
    v.window.changeSet = nullptr;
    EXPECT_FALSE(v.view.addSymbolSet(0, onMap));
    // The set was built with line colour 5 and a thin line, yet the dialog shows neither. The
    // connecting line is therefore removed before the dialog opens on a map.
    EXPECT_EQ(v.window.seenLine, QList<int>({0, -1, 0}));

    // The symbol-set command asks for the selection and adds the sets built in it, rejected or accepted.
    const int before = w->gObjList.size();
    v.window.asked.clear();
    EXPECT_EQ(v.view.addGObject(1, 249), 0);
    // With the selection rejected, the command ends there and the symbol set dialog is not
    // reached.
    EXPECT_EQ(v.window.asked, QStringList {"DlgSymbolSetSelect"});
    EXPECT_EQ(w->gObjList.size(), before);
    v.window.acceptedDialogs << "DlgSymbolSetSelect" << "DlgGOSymbolSet";
    EXPECT_EQ(v.view.addGObject(1, 249), 1);
    // The scripted selection holds two sets, so the list must grow by at least that many.
    EXPECT_GE(w->gObjList.size(), before + 2);
}

namespace {

// The objects of the command tests in window 1, front to back: a user annotation, an automatic
// axis title, a user symbol, a unit dot, the legend and an automatic symbol set it lists.
struct Stack
{
    // Fills the list of window w and replaces whatever it held. The raw pointers serve for
    // comparison and are good just as long as the objects stay in the window.
    explicit Stack(RWindow* w)
    {
        const auto text = [w](const QString& t, RAnnotationType type) {
            auto* a
                = new RAnnotation(w, t, 5, 5, 10, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, type, true, false, true);
            // The automatic flag decides what the delete-all and move commands do with an
            // annotation, so it follows the type here.
            a->automatic = type != atUser;
            return a;
        };
        user = text("user", atUser);
        title = text("title", atXAxisTitle);
        symbol = new RSymbol(w, 4, 4, stDot, 2, 0, 0, lwThin, lsSolid, true, true, true);
        dot = new RUnitDot(w, 2, 2, 1, 7, 0, lwThin, QString(), 0, 10, 31, 0, lwVeryThin, true, false, true);
        const double xy = 3;
        // The constructor argument ahead of the text asks for a legend entry, so the legend made
        // below has something to list.
        listed = new RSymbolSet(w, &xy, &xy, 1, stDot, 2, 0, 0, lwThin, lsSolid, -1, lwNone, lsSolid, true, "auto",
                                true, true, false);
        listed->automatic = true;
        w->gObjList = {user, title, symbol, dot, listed};
        // Runs after the list is filled, because the legend is built from the sets found in the
        // window. It arrives at the front.
        legend = w->autoCreateLegend();
        // Takes the legend from the front to position 4, between the unit dot and the set, which
        // gives the order that the command table counts on.
        w->gObjList.move(0, 4);
    }
    RAnnotation* user;
    RAnnotation* title;
    RSymbol* symbol;
    RUnitDot* dot;
    RSymbolSet* listed;
    RLegend* legend;
};

} // namespace

// Each row applies one command to a fresh stack and compares the new order, the returned flag and
// the memo. A command without effect must return false and record nothing.
TEST(RViewGObjects, ObjectCommandsAndTheirSteps)
{
    const struct
    {
        const char* what;
        int window;
        // Position in the stack, front first. The rows also use windows and indexes that do not
        // exist.
        int index;
        int command;
        bool changed;
        // Null means that no undo step is expected.
        const char* memo;
        // The expected list as positions in the initial one. For example {0, 2, 1, 3, 4, 5} is the
        // symbol moved up past the title, and a missing number is a deleted object.
        QList<int> order;
    } cases[] = {
        // Order by position in the stack: 0 user, 1 title, 2 symbol, 3 dot, 4 legend, 5 listed set.
        {"move up the top object", 1, 0, 266, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"move down the bottom object", 1, 5, 267, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"move to the foreground from the top", 1, 0, 268, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"move to the background from the bottom", 1, 5, 269, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"move up", 1, 2, 266, true, "Move Up Graphics Object", {0, 2, 1, 3, 4, 5}},
        {"move down", 1, 2, 267, true, "Move Down Graphics Object", {0, 1, 3, 2, 4, 5}},
        {"to the foreground", 1, 3, 268, true, "Move To Foreground Graphics Object", {3, 0, 1, 2, 4, 5}},
        {"to the background", 1, 1, 269, true, "Move To Background Graphics Object", {0, 2, 3, 4, 5, 1}},
        {"delete one", 1, 2, 264, true, "Delete Graphics Object", {0, 1, 3, 4, 5}},
        {"delete all keeps the automatic ones", 1, 0, 265, true, "Delete All Graphics Objects", {1, 3, 4, 5}},
        {"copying a unit dot adds nothing", 1, 3, 263, true, "Copy Graphics Object", {0, 1, 2, 3, 4, 5}},
        {"editing a unit dot", 1, 3, 261, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"no current object", -2, 0, 266, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"an index beyond the list", 1, 6, 264, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"a window beyond the view", 7, 0, 264, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"an unknown command", 1, 1, 270, false, nullptr, {0, 1, 2, 3, 4, 5}},
        {"exporting an object changes nothing", 1, 0, 262, false, nullptr, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        GObjectView v;
        Stack stack(v.plot());
        // Copied before the command changes the list. Deleted objects remain in it as bare
        // addresses, so they must not be dereferenced; the expected list leaves them out.
        const QList<RGObject*> initial = v.plot()->gObjList;
        ASSERT_EQ(initial,
                  QList<RGObject*>({stack.user, stack.title, stack.symbol, stack.dot, stack.legend, stack.listed}));
        // The row for copying a unit dot is a special case: the call reports success and records a
        // step although the list stays the same.
        EXPECT_EQ(v.view.setGObject(GOIdentifier(c.window, c.index, -1), c.command), c.changed) << c.what;
        QList<RGObject*> expected;
        for (int k : c.order)
            expected << initial.at(k);
        EXPECT_EQ(v.plot()->gObjList, expected) << c.what;
        EXPECT_EQ(v.view.undoMemos(), c.memo ? QStringList {c.memo} : QStringList()) << c.what;
    }

    // A copy of a user object goes on top; editing records the step only when accepted.
    GObjectView v;
    Stack stack(v.plot());
    EXPECT_TRUE(v.view.setGObject(GOIdentifier(1, 0, -1), 263));
    ASSERT_EQ(v.plot()->gObjList.size(), 7);
    // The copy takes position 0 and pushes the original annotation to 1, which is the index the
    // edits below use.
    EXPECT_EQ(static_cast<RAnnotation*>(v.plot()->gObjList.first())->text, "user");
    // The dialog is not yet among the accepted ones, so this edit is refused and leaves no memo.
    EXPECT_FALSE(v.view.setGObject(GOIdentifier(1, 1, -1), 261));
    v.window.acceptedDialogs << "DlgGOAnnotation";
    v.window.typedText = "edited";
    EXPECT_TRUE(v.view.setGObject(GOIdentifier(1, 1, -1), 261));
    EXPECT_EQ(stack.user->text, "edited");
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Copy Graphics Object", "Edit Graphics Object"}));

    // In window-layout mode the objects change but nothing is recorded.
    *AppStatus::instance() = AppStatus::LayoutMode;
    // After the copy, index 2 is the axis title, which can still move up one place. The memo count
    // has to stay at the two steps recorded before.
    EXPECT_TRUE(v.view.setGObject(GOIdentifier(1, 2, -1), 266));
    EXPECT_EQ(v.view.undoMemos().size(), 2);
    *AppStatus::instance() = AppStatus::Ready;
}

// Calls editGObject directly and checks which dialog each kind of object opens. The unit dot at 3
// and the index past the end at 7 open none.
TEST(RViewGObjects, EditingGoesByKind)
{
    GObjectView v;
    Stack stack(v.plot());
    const double xy[] = {1, 2};
    auto* path = new RPath(v.plot(), otPolygon, ptDefault, xy, xy, 2, -1, 1, 2, lwThin, lsSolid, false, tmNone, 3,
                           tmNone, 3, true, true, true);
    // Appended behind the stack, so it becomes index 6 and the other positions stay valid.
    v.plot()->gObjList.append(path);
    v.window.acceptedDialogs << "DlgGOAnnotation"
                             << "DlgGOSymbol"
                             << "DlgGOPath"
                             << "DlgGOLegend"
                             << "DlgGOSymbolSet";
    // An unchanged path, symbol or symbol set would end rejected.
    v.window.changePath = [](DlgGOPath& d) { d.findChild<QCheckBox*>("smoothingCheck")->toggle(); };
    v.window.changeSymbol = [](QDialog& d) { d.findChild<QCheckBox*>("clipVwp")->toggle(); };
    v.window.changeSet = [](QDialog& d) { d.findChild<QCheckBox*>("clipVwp")->toggle(); };
    const struct
    {
        int index;
        bool accepted;
        const char* dialog;
    } cases[] = {
        {0, true, "DlgGOAnnotation"}, {2, true, "DlgGOSymbol"}, {3, false, nullptr}, {4, true, "DlgGOLegend"},
        {5, true, "DlgGOSymbolSet"},  {6, true, "DlgGOPath"},   {7, false, nullptr},
    };
    // The rows share one view, which works because editing changes neither the order nor the
    // length of the list.
    for (const auto& c : cases) {
        v.window.asked.clear();
        EXPECT_EQ(v.view.editGObject(GOIdentifier(1, c.index, -1)), c.accepted) << c.index;
        EXPECT_EQ(v.window.asked, c.dialog ? QStringList {c.dialog} : QStringList()) << c.index;
    }
    EXPECT_FALSE(v.view.editGObject(GOIdentifier(9, 0, -1)));
    // The caller records the step.
    EXPECT_TRUE(v.view.undoMemos().isEmpty());
}

// The rows run one after another on the same view, so the memo counts are running totals. The axis
// title moves without adding a step, while the annotation and the legend add one each.
TEST(RViewGObjects, MovingRecordsStepsExceptForAutomaticTitles)
{
    GObjectView v;
    Stack stack(v.plot());
    const struct
    {
        const char* what;
        int index;
        QPoint delta;
        bool moved;
        int memos;
    } cases[] = {
        {"a user annotation", 0, {10, -5}, true, 1}, {"an automatic axis title", 1, {10, 0}, true, 1},
        {"no offset", 0, {0, 0}, false, 1},          {"the legend", 4, {0, 10}, true, 2},
        {"no object there", 9, {5, 5}, false, 2},
    };
    for (const auto& c : cases) {
        // Gives null for an index past the end, which the position function below answers with a
        // default point.
        RGObject* object = v.plot()->gObjList.value(c.index, nullptr);
        const auto position = [object]() -> QPointF {
            if (!object)
                return {};
            if (object->objType == otAnnotation)
                return {static_cast<RAnnotation*>(object)->x, static_cast<RAnnotation*>(object)->y};
            // Anything but an annotation is read as a box. Of the rows here that have an object,
            // just the legend gets this far.
            return {static_cast<RBox*>(object)->x, static_cast<RBox*>(object)->y};
        };
        const QPointF before = position();
        v.view.moveGraphicsObject(GOIdentifier(1, c.index, -1), c.delta);
        // With a null object both readings are the same default point, so the row without an
        // object counts as not moved.
        EXPECT_EQ(position() != before, c.moved) << c.what;
        EXPECT_EQ(v.view.undoMemos().size(), c.memos) << c.what;
    }
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Move Graphics Object", "Move Graphics Object"}));
    EXPECT_EQ(v.view.gObject(GOIdentifier(1, 2, -1)), stack.symbol);
    EXPECT_EQ(v.view.gObject(GOIdentifier(2, 0, -1)), nullptr);
}

namespace {

// Looks through the application's top-level widgets, because the dialog is created inside the view
// and the test gets no pointer to it. Hidden ones are passed over, so a closed dialog from an
// earlier question is not taken for the current one.
QDialog* shownLegendDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = dynamic_cast<DlgLegendText*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

TEST(RViewGObjects, LegendTextDialogOffscreen)
{
    // Built without a scripted window, so askForGOText shows its real dialog and blocks in a modal
    // loop.
    RView view(nullptr, nullptr);
    QString seenTitle, seenLabel;
    QStringList seenItems;
    bool okRight = false;
    const auto answer = [&](const QString& typed, bool confirm) {
        // Must be queued before askForGOText is called: the timer fires inside the dialog's own
        // event loop. The text and the flag are captured by value because the lambda runs after
        // answer has returned and its arguments are gone.
        QTimer::singleShot(0, [&, typed, confirm] {
            QDialog* d = shownLegendDialog();
            if (!d) {
                ADD_FAILURE() << "no legend text dialog shown";
                // Whatever modal dialog did open is closed, since askForGOText would otherwise
                // wait for ever and hang the test run.
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    modal->reject();
                return;
            }
            seenTitle = d->windowTitle();
            auto* label = d->findChild<QLabel*>();
            // Stays empty unless the label wraps its text, so the comparison below also covers the
            // word wrap.
            seenLabel = label && label->wordWrap() ? label->text() : QString();
            auto* combo = d->findChild<QComboBox*>();
            seenItems.clear();
            for (int i = 0; i < combo->count(); ++i)
                seenItems << combo->itemText(i);
            auto* ok = d->findChild<QPushButton*>();
            if (!combo || !ok) {
                ADD_FAILURE() << "no list or button";
                d->reject();
                return;
            }
            auto* row = d->findChild<QHBoxLayout*>();
            // True when the button row holds a spacer followed by one other item, which pushes the
            // OK button to the right.
            okRight = ok->text() == "OK" && row && row->count() == 2 && row->itemAt(0)->spacerItem();
            // A dash stands for leaving the dialog's initial text alone.
            if (typed != QStringLiteral("-"))
                combo->setEditText(typed);
            if (confirm)
                ok->click();
            else
                d->close();
        });
    };
    // Start values that no answer would produce, so it shows whether the call wrote to them.
    int index = 7;
    QString text = "kept";
    answer("Depth contours", true);
    EXPECT_TRUE(view.askForGOText("polygons", {"NAME", "DEPTH"}, index, text));
    EXPECT_EQ(seenTitle, "Legend text");
    EXPECT_EQ(seenLabel,
              "Enter a text used for all polygons or choose an attribute from the file metadata to use "
              "for legend.");
    EXPECT_EQ(seenItems, QStringList({"<Your own legend text>", "NAME", "DEPTH"}));
    EXPECT_TRUE(okRight);
    // A text of one's own is reported as index -1; other values would name an attribute from the
    // list.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(text, "Depth contours");

    // Nothing typed: the placeholder is the text.
    answer("-", true);
    EXPECT_TRUE(view.askForGOText("lines", {"NAME"}, index, text));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(text, "<Your own legend text>");

    index = 7;
    text = "kept";
    answer("typed", false);
    EXPECT_FALSE(view.askForGOText("lines", {"NAME"}, index, text));
    // Closing the dialog without OK must leave both output arguments as they came in.
    EXPECT_EQ(index, 7);
    EXPECT_EQ(text, "kept");
}

// With the scripted window installed the same question goes through it. It is rejected, then
// accepted unchanged, and last asked in a batch run.
TEST(RViewGObjects, LegendTextChosenAttribute)
{
    GObjectView v;
    // Through the installed window; batch runs ask nothing.
    int index = 5;
    QString text = "kept";
    EXPECT_FALSE(v.view.askForGOText("points", {"A"}, index, text));
    EXPECT_EQ(v.window.asked, QStringList {"DlgLegendText"});
    v.window.acceptedDialogs << "DlgLegendText";
    EXPECT_TRUE(v.view.askForGOText("points", {"A"}, index, text));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(text, "<Your own legend text>");
    // The dialog is still among the accepted ones, so the false result below comes from batch mode
    // alone.
    v.window.batch = true;
    v.window.asked.clear();
    EXPECT_FALSE(v.view.askForGOText("points", {"A"}, index, text));
    EXPECT_TRUE(v.window.asked.isEmpty());
}

namespace {

RGraphicsFile* newFile(RWindow* w, const QString& path)
{
    // The looks are all distinctive, and the fill 5.5 and line colour 7.25 have fractions, so a
    // dialog that works in whole colours leaves a visible trace. The last three flags set
    // post-data on, clipping off and dragging off.
    return new RGraphicsFile(w, nullptr, path, false, stDiamond, 3, 5.5, 2, lwThin, lsDashed, 7.25, lwThick, lsDotted,
                             true, false, false);
}

// Flattens the nine properties into one list, in the order symbol type, size, fill, border colour,
// width and style, then line colour, width and style. The expected lists in the tests follow this
// order.
QList<double> looksOf(const RGraphicsFile* f)
{
    SymbolType type = stDot;
    double size = 0, fill = 0, line = 0;
    int border = 0;
    LineWidth borderWidth = lwNone, lineWidth = lwNone;
    LineStyle borderStyle = lsSolid, lineStyle = lsSolid;
    f->properties(type, size, fill, border, borderWidth, borderStyle, line, lineWidth, lineStyle);
    return {
        double(type),     size, fill, double(border), double(borderWidth), double(borderStyle), line, double(lineWidth),
        double(lineStyle)};
}

} // namespace

// A file object has no dialog for its looks, so the view edits a temporary path, symbol or symbol
// set and copies back what applies to that kind. Properties that do not apply must keep their
// original values.
TEST(RViewGObjects, GraphicsFilePropertiesThroughATemporaryObject)
{
    const QList<double> original = {stDiamond, 3, 5.5, 2, lwThin, lsDashed, 7.25, lwThick, lsDotted};
    const struct
    {
        const char* what;
        // Chooses both the call to make and the kind of temporary object the dialog works on.
        int kind;
        bool accept;
        const char* dialog;
        QList<double> looks;
    } cases[] = {
        {"polygons take line and fill",
         otPolygon,
         true,
         "DlgGOPath",
         {stDiamond, 3, 1, 2, lwThin, lsDashed, 4, lwMedium, lsSolid}},
        {"polylines likewise, without fill",
         otPolyline,
         true,
         "DlgGOPath",
         {stDiamond, 3, 5.5, 2, lwThin, lsDashed, 4, lwMedium, lsSolid}},
        {"points take the symbol, the fill whole",
         otSymbol,
         true,
         "DlgGOSymbol",
         {stStar, 6, 5, 2, lwThin, lsDashed, 7.25, lwThick, lsDotted}},
        {"multi-points take symbol and line",
         otSymbolSet,
         true,
         "DlgGOSymbolSet",
         {stDiamond, 3, 5, 2, lwThin, lsDashed, 9, lwThick, lsDotted}},
        {"rejected changes nothing", otPolygon, false, "DlgGOPath", original},
    };
    for (const auto& c : cases) {
        GObjectView v;
        // The named file does not exist: changing the looks works on the object and needs no data
        // from disk.
        RGraphicsFile* file = newFile(v.plot(), "missing.shp");
        v.plot()->gObjList << file;
        if (c.accept)
            v.window.acceptedDialogs << c.dialog;
        v.window.changePath = [](DlgGOPath& d) {
            d.findChild<QComboBox*>("lineColorCB")->setCurrentText("4");
            // Applied to polylines as well, where it must have no effect: their expected fill
            // stays at 5.5, while polygons take the 1.
            d.findChild<QComboBox*>("fillColorCB")->setCurrentText("1");
            d.findChild<QComboBox*>("lineWidthCB")->setCurrentIndex(lwMedium + 1);
            d.findChild<QComboBox*>("lineStyleCB")->setCurrentIndex(lsSolid);
            d.findChild<QComboBox*>("startTypeCB")->setCurrentText("bar");
            // Disabled for file objects: the file keeps its clipping.
            EXPECT_FALSE(d.findChild<QCheckBox*>("clipCheck")->isEnabled());
            // Ticking this is what turns post-data off in the file, and just for the two path
            // kinds, since the other dialogs are not changed in this respect.
            d.findChild<QCheckBox*>("preDataPlotCheck")->setChecked(true);
        };
        v.window.changeSymbol = [](QDialog& d) {
            d.findChild<QComboBox*>("CBType")->setCurrentIndex(stStar);
            // In tenths again, so the file ends with size 6.
            d.findChild<QSpinBox*>("symbolSize")->setValue(60);
        };
        // Just the line colour is altered, yet the fill is expected as 5 instead of 5.5, because
        // it passes through the dialog's list of whole colours.
        v.window.changeSet = [](QDialog& d) { d.findChild<QComboBox*>("LineColor")->setCurrentText("9"); };
        const GOIdentifier id(1, 0, -1);
        bool result = false;
        if (c.kind == otSymbol)
            result = v.view.setGFileSymbolProps(id, true);
        else if (c.kind == otSymbolSet)
            result = v.view.setGFileSymbolSetProps(id);
        else
            result = v.view.setGFilePathProps(id, RObjectType(c.kind));
        EXPECT_EQ(result, c.accept) << c.what;
        EXPECT_EQ(v.window.asked, QStringList {c.dialog}) << c.what;
        // The temporary object must not stay behind in the window.
        EXPECT_EQ(v.plot()->gObjList, QList<RGObject*>({file})) << c.what;
        EXPECT_EQ(looksOf(file), c.looks) << c.what;
        EXPECT_FALSE(file->clipping) << c.what;
        EXPECT_EQ(file->postData, !(c.accept && (c.kind == otPolygon || c.kind == otPolyline))) << c.what;
        if (c.kind == otPolygon || c.kind == otPolyline) {
            // The path dialog opens in mode 1 for polygons and 2 for polylines.
            EXPECT_EQ(v.window.pathModes, QList<int>({c.kind == otPolygon ? 1 : 2})) << c.what;
        }
        if (c.kind == otSymbol) {
            // A file has many points and no single position, so the position field is disabled,
            // along with CheckBox3.
            EXPECT_EQ(v.window.symbolFixed, QList<bool>({true, true})) << c.what;
        }
    }
    // Anything but a graphics file has no such properties.
    GObjectView v;
    v.plot()->gObjList << new RSymbol(v.plot(), 1, 1, stDot, 2, 0, 0, lwThin, lsSolid, true, true, true);
    EXPECT_FALSE(v.view.setGFilePathProps(GOIdentifier(1, 0, -1), otPolygon));
    EXPECT_TRUE(v.window.asked.isEmpty());
}

// Converts a file of two lines into one symbol set per line. The result is the number of sets, 0
// after a cancelled dialog and -1 for a file that cannot be read.
TEST(RViewGObjects, GraphicsFileBecomesSymbolSets)
{
    QTemporaryDir dir;
    const QString lines = dir.filePath("lines.shp");
    // Two features of three and two vertices. The strings are the attribute values which the first
    // row expects as legend texts.
    ASSERT_TRUE(ogrfiles::writeLayer(
        lines, wkbLineString,
        {{ogrfiles::line({{1, 2}, {3, 4}, {5, 6}}), "A"}, {ogrfiles::line({{7, 8}, {9, 10}}), "B"}}));
    const struct
    {
        const char* what;
        QString path;
        // Index of the attribute that supplies the legend texts, or -1 to use the given text for
        // each set.
        int attribute;
        QString legend;
        bool accept;
        int result;
        QStringList legends;
        // Whether the sets enter a legend, which is then created as well. An empty legend text
        // keeps them out.
        bool listed;
    } cases[] = {
        {"legends from the attribute", lines, 0, "", true, 2, {"A", "B"}, true},
        {"one legend text for all", lines, -1, "coast", true, 2, {"coast", "coast"}, true},
        {"no legend text, no legend", lines, -1, "", true, 2, {"", ""}, false},
        {"cancelled", lines, 0, "", false, 0, {}, false},
        {"unreadable file", dir.filePath("none.shp"), 0, "", true, -1, {}, false},
    };
    for (const auto& c : cases) {
        GObjectView v;
        RGraphicsFile* file = newFile(v.plot(), c.path);
        v.plot()->gObjList << file;
        if (c.accept)
            v.window.acceptedDialogs << "DlgGOSymbolSet";
        EXPECT_EQ(v.view.convertToSymbolSet(1, file, c.attribute, c.legend), c.result) << c.what;
        const QList<RGObject*>& list = v.plot()->gObjList;
        if (c.result <= 0) {
            // The file object leaves the window just when the conversion succeeds.
            ASSERT_EQ(list, QList<RGObject*>({file})) << c.what;
            if (c.result == 0) {
                // A cancelled conversion keeps the file object but not its looks: the values given
                // by newFile have been replaced by the plain dot looks the conversion starts from.
                EXPECT_EQ(looksOf(file), QList<double>({stDot, 2, 0, -1, lwNone, lsSolid, -1, lwNone, lsSolid}))
                    << c.what;
            }
            continue;
        }
        QList<RSymbolSet*> sets;
        for (RGObject* o : list) {
            if (o->objType == otSymbolSet)
                sets.prepend(static_cast<RSymbolSet*>(o));
        }
        ASSERT_EQ(sets.size(), 2) << c.what;
        EXPECT_EQ(list.first()->objType == otLegend, c.listed) << c.what;
        // Two sets, plus the legend if there is one; the count leaves no room for the converted
        // file object.
        EXPECT_EQ(list.size(), c.listed ? 3 : 2) << c.what;
        EXPECT_EQ(QStringList({sets[0]->legendText, sets[1]->legendText}), c.legends) << c.what;
        // The x values of the first line and the y values of the second show that the vertices
        // kept their order and were not mixed between features.
        EXPECT_EQ(sets[0]->x, std::vector<double>({1, 3, 5})) << c.what;
        EXPECT_EQ(sets[1]->y, std::vector<double>({8, 10})) << c.what;
        for (const RSymbolSet* s : sets) {
            // The diamond, dashes and colours of the file object are not passed on: the sets show
            // the dot looks that the conversion sets.
            EXPECT_EQ(QList<double>({double(s->symbolType), s->size, double(s->fillColor), double(s->borderColor),
                                     double(s->borderWidth), double(s->lineColor), double(s->lineWidth)}),
                      QList<double>({stDot, 2, 0, -1, lwNone, -1, lwNone}))
                << c.what;
            EXPECT_EQ(QList<bool>({s->postData, s->clipping, s->dragging, s->addToLegends}),
                      QList<bool>({true, true, false, c.listed}))
                << c.what;
        }
    }
}

// The dialog follows from the geometry found in the file: lines open the path dialog, points the
// symbol dialog, and a file that cannot be read the symbol set dialog.
TEST(RViewGObjects, EditingAGraphicsFileGoesByItsFeatures)
{
    QTemporaryDir dir;
    const QString lines = dir.filePath("lines.shp");
    const QString points = dir.filePath("points.shp");
    ASSERT_TRUE(ogrfiles::writeLayer(lines, wkbLineString, {{ogrfiles::line({{1, 2}, {3, 4}}), ""}}));
    ASSERT_TRUE(ogrfiles::writeLayer(points, wkbPoint, {{ogrfiles::fromWkt("POINT (1 2)"), ""}}));
    const struct
    {
        QString path;
        const char* dialog;
        // Empty when the path dialog is not expected; a line file opens it in the polyline mode 2.
        QList<int> modes;
    } cases[] = {
        {lines, "DlgGOPath", {2}},
        {points, "DlgGOSymbol", {}},
        {dir.filePath("none.shp"), "DlgGOSymbolSet", {}},
    };
    for (const auto& c : cases) {
        GObjectView v;
        v.plot()->gObjList << newFile(v.plot(), c.path);
        v.window.acceptedDialogs << c.dialog;
        // An unchanged symbol or symbol set would end rejected.
        v.window.changeSymbol = [](QDialog& d) { d.findChild<QComboBox*>("CBType")->setCurrentIndex(stX); };
        v.window.changeSet = [](QDialog& d) { d.findChild<QComboBox*>("SymbolTypeCB")->setCurrentIndex(stX); };
        EXPECT_TRUE(v.view.editGObject(GOIdentifier(1, 0, -1))) << c.dialog;
        EXPECT_EQ(v.window.asked, QStringList {c.dialog});
        EXPECT_EQ(v.window.pathModes, c.modes);
        EXPECT_EQ(v.plot()->gObjList.size(), 1);
    }
    // Contour files have a dialog of their own.
    GObjectView v;
    // The flag after the path marks the contour kind. The file is not created in the directory, so
    // the choice of dialog cannot rest on geometry read from it.
    v.plot()->gObjList << new RGraphicsFile(v.plot(), nullptr, dir.filePath("coast.cdt"), true, stDot, 0, -1, 0, lwNone,
                                            lsSolid, 0, lwThin, lsSolid, true, true, false);
    v.window.acceptedDialogs << "DlgGOCdtfile";
    EXPECT_TRUE(v.view.editGObject(GOIdentifier(1, 0, -1)));
    EXPECT_EQ(v.window.asked, QStringList {"DlgGOCdtfile"});
}
